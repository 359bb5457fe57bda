/*
 * Builds a dialog in which programs are ticked and given a type, one grid row per program. The
 * constructor fills two parallel arrays, so index i means the same program in both. The caller
 * runs the dialog and, once it is accepted, asks GetSelection, which reads the widgets directly,
 * as no separate copy of the choice is kept.
 */
#include "scheduler/TNewDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace scheduler {

TNewDlg::TNewDlg(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("NewDlg"));
    setWindowTitle(QStringLiteral("Uusi aikaohjelma"));

    ValitseGB = new QGroupBox(QStringLiteral("Valitse käytettävät ohjelmat"), this);
    ValitseGB->setObjectName(QStringLiteral("ValitseGB"));
    auto* grid = new QGridLayout(ValitseGB);
    grid->addWidget(new QLabel(QStringLiteral("Tunnus"), ValitseGB), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Aikaohjelman tyyppi"), ValitseGB), 0, 1);
    // The list's index + 1 is the type code.
    const QStringList typeNames = {QStringLiteral("2 tila (OFF,ON)"),
                                   QStringLiteral("3 tila (OFF,PUOLI,ON)"),
                                   QStringLiteral("Hälytyksen lähetys aikaohjelma")};
    // Row 0 holds the headings, so program i sits in row i + 1: i = 0 gives Q1 and ComboBox_state1
    // in row 1.
    for (int i = 0; i < kMaxPrograms; ++i) {
        CheckBoxes[i] = new QCheckBox(QStringLiteral("Q%1").arg(i + 1), ValitseGB);
        CheckBoxes[i]->setObjectName(QStringLiteral("Q%1").arg(i + 1));
        TypeLists[i] = new QComboBox(ValitseGB);
        TypeLists[i]->setObjectName(QStringLiteral("ComboBox_state%1").arg(i + 1));
        TypeLists[i]->addItems(typeNames);
        TypeLists[i]->setCurrentIndex(0);
        grid->addWidget(CheckBoxes[i], i + 1, 0);
        grid->addWidget(TypeLists[i], i + 1, 1);
    }
    grid->setColumnStretch(1, 1);

    Ok = new QPushButton(QStringLiteral("Ok"), this);
    Ok->setObjectName(QStringLiteral("Ok"));
    Ok->setDefault(true);
    Peruuta = new QPushButton(QStringLiteral("Peruuta"), this);
    Peruuta->setObjectName(QStringLiteral("Peruuta"));
    connect(Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(Peruuta, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ok);
    buttons->addWidget(Peruuta);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ValitseGB);
    layout->addLayout(buttons);
    // The window keeps the size its layout asks for and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int TNewDlg::GetSelection(std::array<uint8_t, kMaxPrograms>& chosen) const {
    int mask = 0;
    for (int i = 0; i < kMaxPrograms; ++i) {
        if (CheckBoxes[i]->isChecked())
            mask |= 1 << i;
        // The type is written for unticked programs too, so the mask decides which entries count.
        // With Q1 and Q3 ticked the mask is 1 | 4 = 5; the third type has index 2 and gives code
        // 3.
        chosen[i] = static_cast<uint8_t>(TypeLists[i]->currentIndex() + 1);
    }
    return mask;
}

} // namespace scheduler

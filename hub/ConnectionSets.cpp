/*
 * Lets the user pick a serial port by its COM number. The constructor builds the widgets and then
 * fills the list from its own copy of the ports, sorted by number. A caller may preselect a port
 * with SelectComNumber, runs the dialog, and reads ComNumber and Cancelled afterwards. The kept
 * number changes on OK, not while the user moves through the list.
 */
#include "hub/ConnectionSets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

TConnectionSetsForm::TConnectionSetsForm(std::vector<platform::SerialPortInfo> ports,
                                         QWidget* parent)
    : QDialog(parent), ports_(std::move(ports)) {
    setWindowTitle(QStringLiteral("Yhteysasetukset"));
    auto* group = new QGroupBox(QStringLiteral("COM-portti"), this);
    ComCB = new QComboBox(group);
    ComCB->setObjectName("ComCB");
    ComCB->setMinimumWidth(260);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(ComCB);

    HintLabel = new QLabel(
        QStringLiteral("Käännä kannen alla olevat liukukytkimet asentoihin PC ja BOTTOM, mikäli "
                       "PC on kytketty VX-310:n riviliittimelle tai PC ja TOP, mikäli PC on "
                       "kytketty VX-310:n D-liittimeen."),
        this);
    HintLabel->setWordWrap(true);
    HintLabel->setMaximumWidth(320);

    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Peruuta"), this);
    connect(OkBtn, &QPushButton::clicked, this, &TConnectionSetsForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TConnectionSetsForm::CancelBtnClick);
    // Closing the dialog without a button leaves the setting as it was, like Peruuta.
    connect(this, &QDialog::rejected, this, [this] { cancelled = true; });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(HintLabel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The list can be filled only now, since it needs the combo box created above.
    FillComList();
}

void TConnectionSetsForm::FillComList() {
    ComCB->clear();
    // A stable sort keeps ports with equal numbers in the order they were given.
    std::stable_sort(ports_.begin(), ports_.end(),
                     [](const auto& a, const auto& b) { return a.comNumber < b.comNumber; });
    for (const platform::SerialPortInfo& port : ports_) {
        ComCB->addItem(QString::fromStdString(platform::Describe(port)));
    }
    // The first port is preselected; an empty list gets index -1, which means no selection.
    ComCB->setCurrentIndex(ComCB->count() > 0 ? 0 : -1);
}

// The number is kept even when no listed port has it. The list then stays on its current entry,
// and a cancelled dialog still returns the given number.
void TConnectionSetsForm::SelectComNumber(int number) {
    comNumber = number;
    QString wanted = QStringLiteral("COM%1").arg(number);
    for (int i = 0; i < ComCB->count(); ++i) {
        // Comparing the whole first word keeps COM1 from matching an entry that begins with COM10.
        if (ComCB->itemText(i).section(' ', 0, 0).compare(wanted, Qt::CaseInsensitive) == 0) {
            ComCB->setCurrentIndex(i);
            return;
        }
    }
}

int TConnectionSetsForm::GetComNumber() const {
    return ComNumberIn(ComCB->currentText());
}

void TConnectionSetsForm::OkBtnClick() {
    comNumber = GetComNumber();
    accept();
}

void TConnectionSetsForm::CancelBtnClick() {
    // reject() emits rejected, whose handler sets the same flag, so the button and closing the
    // window end in the same state.
    cancelled = true;
    reject();
}

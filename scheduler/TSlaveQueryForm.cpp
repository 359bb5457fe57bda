/*
 * Asks one yes or no question through a check box. The caller runs the dialog and reads
 * ViaMaster() after it is accepted; the box keeps its state after a cancel too, so the dialog's
 * result has to be looked at first.
 */
#include "scheduler/TSlaveQueryForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace scheduler {

TSlaveQueryForm::TSlaveQueryForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TSlaveQueryForm"));
    setWindowTitle(QStringLiteral("Yhteys slave-laitteelle"));
    CBNetConnection =
        new QCheckBox(QStringLiteral("Yhteys slave-laitteelle masterin kautta"), this);
    CBNetConnection->setObjectName(QStringLiteral("CBNetConnection"));
    // Ticked from the start, so Enter on the default button answers yes.
    CBNetConnection->setChecked(true);
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setDefault(true);
    PeruutaButton = new QPushButton(QStringLiteral("Peruuta"), this);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(PeruutaButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(PeruutaButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CBNetConnection);
    layout->addLayout(buttons);
}

} // namespace scheduler

/*
 * Offers a choice of serial port and of the way the PC is cabled. The owner calls Init to preset
 * both, runs the dialog and, after it is accepted, calls ReadBack to turn the widgets into a COM
 * number and a bus address. The list holds texts only, so each entry's number is found again by
 * ComNameToNumber.
 */
#include "scheduler/TSettingsForm.h"

#include "scheduler/TSettings.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace scheduler {

// The machine is asked for its ports once, here; a port that appears while the dialog is open is
// not listed.
TSettingsForm::TSettingsForm(QWidget* owner) : TSettingsForm(owner, MachineComPorts()) {}

TSettingsForm::TSettingsForm(QWidget* owner, const QList<::ComPort>& ports) : QDialog(owner) {
    setObjectName(QStringLiteral("SettingsForm"));
    setWindowTitle(QStringLiteral("Yhteysasetukset"));

    GroupBox1 = new QGroupBox(QStringLiteral("COM-portti"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    ComPort = new QComboBox(GroupBox1);
    ComPort->setObjectName(QStringLiteral("ComPort"));
    ComPort->setMinimumContentsLength(18);
    (new QVBoxLayout(GroupBox1))->addWidget(ComPort);
    // Only the index of the choice is used, so the order of ConnectionWays() has to agree with
    // kViaMaster and kToSlave.
    YhteystapaRG = new RadioGroup(QStringLiteral("Yhteystapa"), RadioGroup::ConnectionWays(), this);
    YhteystapaRG->setObjectName(QStringLiteral("YhteystapaRG"));
    YhteystapaRG->SetItemIndex(kViaMaster);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonPeruuta = new QPushButton(QStringLiteral("Peruuta"), this);
    ButtonPeruuta->setObjectName(QStringLiteral("ButtonPeruuta"));
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonPeruuta, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonPeruuta);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(YhteystapaRG);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (const ::ComPort& port : SortedComPorts(ports))
        ComPort->addItem(ComPortText(port));
    ComPort->setCurrentIndex(ComPort->count() > 0 ? 0 : -1);
}

int TSettingsForm::SelectComNumber(int number) {
    // Searching from the end lets the later duplicate win: with COM3, COM5, COM5 the number 5
    // selects index 2.
    for (int i = ComPort->count() - 1; i >= 0; --i) {
        if (ComNameToNumber(ComPort->itemText(i)) == number) {
            ComPort->setCurrentIndex(i);
            return i;
        }
    }
    return ComPort->currentIndex();
}

void TSettingsForm::Init(const FileHeader& header, const TSettings& settings) {
    SelectComNumber(settings.ComPort);
    // Locked on kViaMaster, the choice cannot make ReadBack set a master's bus address to 0.
    if (header.Master) {
        YhteystapaRG->SetItemIndex(kViaMaster);
        YhteystapaRG->setEnabled(false);
        return;
    }
    YhteystapaRG->setEnabled(true);
    YhteystapaRG->SetItemIndex(header.BusAddress == 0 ? kToSlave : kViaMaster);
}

bool TSettingsForm::ReadBack(int& comNumber, FileHeader& header) const {
    // The other choice leaves the address as it came. This step precedes the port check, so the
    // header can change even when the result is false.
    if (YhteystapaRG->ItemIndex() == kToSlave)
        header.BusAddress = 0;
    // With no port listed there is no number to give the hub.
    if (ComPort->currentIndex() < 0)
        return false;
    comNumber = ComNameToNumber(ComPort->currentText());
    return true;
}

} // namespace scheduler

/*
 * Builds the settings dialog and moves values between its widgets and a TSettings. SetupDialog
 * fills the widgets, and ApplyDialog reads them back into the settings it is given. The COM list
 * steers the rest: while its shared modem entry is selected, the phone number shows, the link
 * choice is disabled and a different link type is stored. The constructor's link type decides what
 * is hidden, while SetupDialog and ApplyDialog go by the one in the settings passed to them, so
 * the two must agree.
 */
#include "textbench/TSettingsDlg.h"

#include "platform/ui/MessageBox.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace textbench {

TSettingsDlg::TSettingsDlg(QWidget* owner, const QList<ComPort>& ports,
                           const QString& programFolder, uint8_t linkType)
    : QDialog(owner), linkType_(linkType) {
    setObjectName(QStringLiteral("SettingsDlg"));
    setWindowTitle(QStringLiteral("Asetukset"));
    auto* column = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    column->addWidget(PageControl);

    auto* linkPage = new QWidget(PageControl);
    auto* linkLayout = new QVBoxLayout(linkPage);
    YhteysmuotoRG =
        new RadioGroup(QStringLiteral("Yhteysmuoto"),
                       {QStringLiteral("PC-yhteys"), QStringLiteral("SMS-yhteys")}, linkPage, 2);
    linkLayout->addWidget(YhteysmuotoRG);
    auto* comGroup = new QGroupBox(QStringLiteral("COM-portti"), linkPage);
    auto* comLayout = new QVBoxLayout(comGroup);
    ComSelect = new QComboBox(comGroup);
    ComSelect->setObjectName(QStringLiteral("ComSelect"));
    // The number is kept as item data too, but the methods below work it out from the entry's
    // text, so the text must stay a name that ComNameToNumber can read.
    for (const ComPort& p : SortedComPorts(ports))
        ComSelect->addItem(p.name, ComNameToNumber(p.name));
    // Only the client library beside the program is ever loaded, never one from elsewhere.
    if (QFileInfo(programFolder + QLatin1Char('/') + QLatin1String(ClientLibrary)).isFile())
        ComSelect->addItem(QLatin1String(SharedModemEntry), 0);
    // With neither a port nor the client library the list is empty and -1 leaves nothing selected;
    // currentText() is then empty, which does not count as the shared modem.
    ComSelect->setCurrentIndex(ComSelect->count() > 0 ? 0 : -1);
    comLayout->addWidget(ComSelect);
    linkLayout->addWidget(comGroup);
    PuhNroGB = new QGroupBox(QStringLiteral("Puhelinnumero"), linkPage);
    auto* phoneLayout = new QVBoxLayout(PuhNroGB);
    GSMNumberEdit = new QLineEdit(PuhNroGB);
    GSMNumberEdit->setObjectName(QStringLiteral("GSMNumberEdit"));
    phoneLayout->addWidget(GSMNumberEdit);
    linkLayout->addWidget(PuhNroGB);
    linkLayout->addStretch();
    PageControl->addTab(linkPage, QStringLiteral("Yhteysasetukset"));

    auto* devicePage = new QWidget(PageControl);
    auto* deviceLayout = new QVBoxLayout(devicePage);
    auto* guard = new QGroupBox(QStringLiteral("Master-laitteen suojaus"), devicePage);
    auto* form = new QFormLayout(guard);
    LaitetunnusEdit = new QLineEdit(QStringLiteral("VX01"), guard);
    LaitetunnusEdit->setObjectName(QStringLiteral("LaitetunnusEdit"));
    HuoltokoodiEdit = new QLineEdit(guard);
    HuoltokoodiEdit->setObjectName(QStringLiteral("HuoltokoodiEdit"));
    // This masks the code on the screen only; text() still returns it for ApplyDialog.
    HuoltokoodiEdit->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Laitetunnus:"), LaitetunnusEdit);
    form->addRow(QStringLiteral("Huoltokoodi:"), HuoltokoodiEdit);
    deviceLayout->addWidget(guard);
    deviceLayout->addStretch();
    PageControl->addTab(devicePage, QStringLiteral("Laitetiedot"));

    auto* logPage = new QWidget(PageControl);
    auto* logLayout = new QVBoxLayout(logPage);
    LogToFileCheckBox = new QCheckBox(QStringLiteral("Tallenna viestit tiedostoon"), logPage);
    LogToFileCheckBox->setChecked(true);
    LogFileEdit = new QLineEdit(QString::fromLatin1(DefaultLogFile), logPage);
    LogFileEdit->setObjectName(QStringLiteral("LogFileEdit"));
    logLayout->addWidget(LogToFileCheckBox);
    logLayout->addWidget(LogFileEdit);
    logLayout->addStretch();
    PageControl->addTab(logPage, QStringLiteral("Lokitiedosto"));

    auto* bottom = new QHBoxLayout;
    StartQuestionEnable =
        new QCheckBox(QStringLiteral("Älä näytä tätä ikkunaa aloitettaessa"), this);
    StartQuestionEnable->setChecked(true);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Peruuta"), this);
    bottom->addWidget(StartQuestionEnable, 1);
    bottom->addWidget(OKBtn);
    bottom->addWidget(CancelBtn);
    column->addLayout(bottom);
    connect(OKBtn, &QPushButton::clicked, this, &TSettingsDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ComSelect, &QComboBox::currentIndexChanged, this, &TSettingsDlg::ComSelectChange);
    if (linkType_ == HubLink)
        YhteysmuotoRG->hide();
    // The current index was set before the signal was connected, so the first state of the phone
    // box and the link choice has to be set by a direct call.
    ComSelectChange();
}

// Goes by the text, because the entry's position depends on how many ports were found.
bool TSettingsDlg::SharedModemSelected() const {
    return ComSelect->currentText() == QLatin1String(SharedModemEntry);
}

int TSettingsDlg::SelectedComNumber() const {
    return SharedModemSelected() ? 0 : ComNameToNumber(ComSelect->currentText());
}

// On the hub link the phone box stays hidden whatever is selected, and the constructor has already
// hidden the link choice. Otherwise the shared modem entry settles the link by itself, so the
// radio buttons are disabled while it is selected.
void TSettingsDlg::ComSelectChange() {
    if (linkType_ == HubLink) {
        PuhNroGB->hide();
        return;
    }
    PuhNroGB->setVisible(SharedModemSelected());
    YhteysmuotoRG->setEnabled(!SharedModemSelected());
}

void TSettingsDlg::SetupDialog(const TSettings& s) {
    LaitetunnusEdit->setText(s.deviceId);
    HuoltokoodiEdit->setText(s.serviceCode);
    LogToFileCheckBox->setChecked(s.logToFile);
    LogFileEdit->setText(s.logFileName);
    // Index 0 also stands for "not found": with ports 1 and 3 listed and 9 stored, the first entry
    // is selected, and ApplyDialog would then replace the 9. The shared modem entry is left out of
    // the match, as its text is no port name.
    int index = 0;
    for (int i = 0; i < ComSelect->count(); ++i)
        if (ComSelect->itemText(i) != QLatin1String(SharedModemEntry) &&
            ComNameToNumber(ComSelect->itemText(i)) == s.comNumber) {
            index = i;
            break;
        }
    ComSelect->setCurrentIndex(ComSelect->count() > 0 ? index : -1);
    StartQuestionEnable->setChecked(s.startInquiryOff);
    // Without the client library the list has no shared modem entry, findText() gives -1 and the
    // port chosen above stays selected. ApplyDialog then takes the link from the radio buttons.
    if (s.linkType == SharedModemLink) {
        const int modem = ComSelect->findText(QLatin1String(SharedModemEntry));
        if (modem >= 0)
            ComSelect->setCurrentIndex(modem);
    } else if (s.linkType == DirectLink || s.linkType == ModemLink) {
        // The buttons follow the enum from DirectLink on: link 1 is index 0 and link 2 is index 1.
        // ApplyDialog adds the 1 back.
        YhteysmuotoRG->SetItemIndex(s.linkType - 1);
    }
    // Qt sends currentIndexChanged only when the index really changes, so selecting the same entry
    // again would not refresh the phone box.
    ComSelectChange();
    GSMNumberEdit->setText(s.modem.gsmNumber);
}

void TSettingsDlg::OKBtnClick() {
    // Only the leading plus is tested, and only for the shared modem. On refusal the dialog stays
    // open with its entries intact.
    if (SharedModemSelected() && !GSMNumberEdit->text().startsWith(QLatin1Char('+'))) {
        platform::ui::ShowMessage(QStringLiteral("Puhelinnumeron pitää olla muodossa '+358...'"),
                                  this);
        return;
    }
    accept();
}

void TSettingsDlg::ApplyDialog(TSettings& s) const {
    s.deviceId = LaitetunnusEdit->text();
    s.serviceCode = HuoltokoodiEdit->text();
    s.logToFile = LogToFileCheckBox->isChecked();
    s.logFileName = LogFileEdit->text();
    s.comNumber = SelectedComNumber();
    s.startInquiryOff = StartQuestionEnable->isChecked();
    // A hub link came from the command line and must outlive the dialog; the radio buttons and the
    // phone number are not read then.
    if (s.linkType != HubLink) {
        // The shared modem entry outranks the radio buttons. An ItemIndex() of -1 is raised to 0,
        // so no choice gives DirectLink, 0 + 1.
        if (SharedModemSelected())
            s.linkType = SharedModemLink;
        else
            s.linkType = uint8_t(std::max(0, YhteysmuotoRG->ItemIndex()) + 1);
        // Stored for the other links as well, so a number in the hidden box is kept for a later
        // return to the shared modem.
        s.modem.gsmNumber = GSMNumberEdit->text();
    }
    // The dialog has no field for the address, so applying it drops one read from the file, and a
    // following WriteSettings stores 0.
    s.deviceAddress = 0;
}

} // namespace textbench

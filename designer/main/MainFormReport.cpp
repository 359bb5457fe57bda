// The main window's side of the configuration report: what it shows, and the print entry.

#include "designer/main/TMainForm.h"

#include <QDate>
#include <QLocale>
#include <QTreeWidgetItemIterator>

namespace designer {

// Takes the texts straight from the fields, so the report shows what is typed now even if the
// document has not taken it in yet.
ReportSnapshot TMainForm::ReportContents() const {
    ReportSnapshot s;
    s.master = CBMasterDev->isChecked();
    s.vxnet = CBVXnetDev->isChecked();
    s.deviceId = LaitetunnusEdit->text();
    s.address = AddressEdit->text();
    s.owner = OmistajaEdit->text();
    s.ownerAddress = OsoiteEdit->text();
    s.serial = NroEdit->text();
    s.version = VersionEdit->text();
    s.serviceCode = HuoltokoodiEdit->text();
    s.pin = PINEdit->text();
    s.smsCentre = SmsKeskusEdit->text();
    s.smsCentreNumber = SmsKeskusNroEdit->text();
    for (size_t i = 0; i < 4; ++i) {
        s.alarmNames[i] = HNNameEdit[i]->text();
        s.alarmNumbers[i] = HNNroEdit[i]->text();
    }
    // Slots not in use can come along here; EntityCodes, in contrast, filters them with inUse().
    s.entities = Doc.Entities.allSlots();
    s.filePath = Doc.FileName;
    for (QTreeWidgetItemIterator it(BictTreeView); *it; ++it)
        s.transferItems << (*it)->text(0);
    s.date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    return s;
}

void TMainForm::PrintReportClick() {
    if (!ReportShown)
        RaportBtnClick();
    // Tested again, since the report may still not be open after RaportBtnClick; printing then
    // does not take place.
    if (ReportShown && RaportForm)
        RaportForm->Print();
}

} // namespace designer

// The bus page of the main window: bus devices and measurement transfers, the add and edit
// dialogs, and the master/slave layouts of the connect-type buttons.

#include "designer/main/BusLists.h"
#include "designer/main/TAddDevForm.h"
#include "designer/main/TBindausForm.h"
#include "designer/main/TMainForm.h"

#include "platform/MessageAnswers.h"
#include "platform/ui/MessageBox.h"

namespace designer {

using platform::ui::Buttons;
using platform::ui::Icon;

namespace {
// Item data role for a row's bus address. The edit and delete buttons read the address from here,
// so they need not parse the row's text.
constexpr int AddressRole = Qt::UserRole + 1;
}

// Rebuilds the device tree from the tables; it stays empty unless the master button is checked.
// The rebuild deletes the old items, so an item pointer taken before this call must not be used
// after it.
void TMainForm::FillDeviceTree() {
    DeviceTree->clear();
    if (!CBMasterDev->isChecked())
        return;
    for (const DeviceNode& node : DeviceNodes(Doc.PointTables, LaitetunnusEdit->text())) {
        auto* top = new QTreeWidgetItem(DeviceTree, QStringList{node.text});
        top->setData(0, AddressRole, node.address);
        // The detail rows carry the address too, so that edit and delete work the same whether the
        // user selected the device or one of its details.
        for (const QString& child : node.children) {
            auto* item = new QTreeWidgetItem(top, QStringList{child});
            item->setData(0, AddressRole, node.address);
        }
    }
}

// Adds one top-level item per used transfer, in table order. NewBBtnClick counts these items and
// DeleteBBtnClick maps their position back to a slot, so both depend on this one-to-one order.
void TMainForm::FillTransferTree() {
    BictTreeView->clear();
    for (const QString& line : TransferLines(Doc.PointTables))
        (new QTreeWidgetItem(BictTreeView, QStringList{line}))->setToolTip(0, line);
}

// Sets visibility, enabled state and texts for the three connect types: master comes from the
// argument, and VXnet or slave from the VXnet button. The trees are not filled here;
// CBMasterDevClick does that afterwards.
void TMainForm::ApplyBusLayout(bool master) {
    const bool vxnet = CBVXnetDev->isChecked();
    InfoPages->setTabVisible(InfoPages->indexOf(NroTabSheet), !vxnet);
    InfoPages->setTabVisible(InfoPages->indexOf(TabSheet1), !vxnet);
    // The bus address can be edited for a slave alone: both the master and the VXnet layouts lock
    // it.
    AddressEdit->setEnabled(!master && !vxnet);
    UpDown1->setEnabled(!master && !vxnet);
    Label14->setEnabled(!master && !vxnet);
    if (master) {
        Label16->setWordWrap(false);
        Label16->setText(QString::fromUtf8("Väylässä olevat laitteet:"));
        NewBBtn->setToolTip(QStringLiteral("Luo mittauksen siirto"));
    } else {
        Label16->setWordWrap(true);
        NewBBtn->setToolTip(QString::fromUtf8("Väylämittausten asetukset"));
        Label16->setText(
            vxnet ? QString::fromUtf8(
                        "Jos laitteelle siirretään on/off -tietoja väylältä, on vastaanotettavien "
                        "pisteiden tyypit määritettävä. Määritykset tehdään painamalla yllä olevaa "
                        "kuvaketta \"Väylämittausten asetukset\".")
                  : QString::fromUtf8(
                        "Jos slave-laitteelle siirretään on/off -tietoja väylällä, on mittausten "
                        "siirrolle annettava oikeat asetukset. Asetukset annetaan painamalla yllä "
                        "olevaa kuvaketta \"Väylämittausten asetukset\"."));
    }
    Panel1->setVisible(master);
    for (QAction* a : {ToolButton10Action, DeleteBBtnAction, UpdateDevBtnAction, AddNewDevBtnAction,
                       EditDevBtnAction, DeleteDevBtnAction})
        a->setVisible(master);
}

// Applies the checked connect type to the document first, then to the controls, the trees and the
// picture. Leaving master with devices or transfers defined needs the user's consent, because the
// change destroys them.
void TMainForm::CBMasterDevClick() {
    // Changing the buttons or the document can lead back into this handler, for example from
    // SetConnectTypeChecked below. The flag makes such a nested call do nothing, so each way out
    // after it is set must clear it.
    if (cbMasterDevClickRunning_)
        return;
    cbMasterDevClickRunning_ = true;
    const bool master = CBMasterDev->isChecked();
    const ConnectType type = master                    ? ConnectType::Master
                             : CBVXnetDev->isChecked() ? ConnectType::VXnet
                                                       : ConnectType::Slave;
    // The master's own node is the first item of the tree, so one item means that no device is
    // defined. Coming from slave or VXnet the device tree is empty and the question is left out
    // unless transfers are listed.
    if (!master && (DeviceTree->topLevelItemCount() > 1 || BictTreeView->topLevelItemCount() > 0)) {
        const int answer = platform::ui::MessageBox(
            QString::fromUtf8("Olet määritellyt laitteita tai mittausten siirtoja. Muuttamalla "
                              "laite slaveksi, tuhotaan määritellyt laitteet ja mittausten "
                              "siirrot. Haluatko jatkaa?"),
            QStringLiteral("Master/Slave"), Buttons::OkCancel, Icon::Question, this);
        if (answer != platform::IDOK) {
            // Puts the button back to match the document, which has not been touched yet at this
            // point.
            SetConnectTypeChecked(ConnectType::Master);
            cbMasterDevClickRunning_ = false;
            return;
        }
    }
    Doc.device.deviceId = LaitetunnusEdit->text();
    Doc.ApplyConnectType(type);
    SetEditText(AddressEdit, QString::number(Doc.address));
    {
        // The edit shows the document's address as it is, while the spinner takes it limited to
        // 1..31: 0 becomes 1 and 255 becomes 31. Blocking the signals keeps that limited value
        // from being reported as a change made by the user.
        const QSignalBlocker block(UpDown1);
        UpDown1->setValue(std::clamp(Doc.address, 1, 31));
    }
    ApplyBusLayout(master);
    FillDeviceTree();
    FillTransferTree();
    ConfigurationChanged();
    RefreshPicture();
    cbMasterDevClickRunning_ = false;
}

// Asks for a new device and stores it under its address. The dialog opens again until the input is
// complete or the user cancels, and the trees are filled again in both cases.
void TMainForm::AddNewDevBtnClick() {
    Doc.BusChangesPending = true;
    if (Doc.PointTables.UsedBusDeviceCount() >= 32) {
        const bool english = LanguageSetting == 1;
        platform::ui::MessageBox(
            english ? QStringLiteral("Allready defines maximun number of devices.")
                    : QString::fromUtf8("Laitteita on jo määritelty maksimimäärä."),
            english ? QStringLiteral("Devices") : QStringLiteral("Laitteet"), Buttons::Ok,
            Icon::Warning, this);
        return;
    }
    TAddDevForm dialog(this, ProgramFolder());
    QString name;
    QString id;
    int type = 0;
    int address = TAddDevForm::NewDevice;
    // The loop reads the user's input from these four variables after exec, so SetDevice has to be
    // given the variables themselves and not temporaries. NewDevice marks an address that has not
    // been chosen.
    dialog.SetDevice(name, id, type, address);
    while (dialog.exec() == QDialog::Accepted) {
        ConfigurationChanged();
        if (id.isEmpty()) {
            platform::ui::MessageBox(QStringLiteral("Laitteelle ei ole annettu laitetunnusta."),
                                     QStringLiteral("Laite muokkaus"), Buttons::Ok, Icon::Error,
                                     this);
            continue;
        }
        if (address == TAddDevForm::NewDevice) {
            platform::ui::MessageBox(QStringLiteral("Laitteelle ei ole annettu osoitetta."),
                                     QStringLiteral("Laitteen muokkaus"), Buttons::Ok, Icon::Error,
                                     this);
            continue;
        }
        if (address < 1 || address >= MasterAddress)
            continue; // the dialog's check keeps it within 1..31
        // The address is the index into the table, so storing the device replaces the whole entry
        // at that address.
        Doc.PointTables.busdevice[static_cast<size_t>(address)] = {name, id, type};
        break;
    }
    FillDeviceTree();
    FillTransferTree();
}

// Edits the device of the selected row, which may also move it to another address. The master is
// this controller and has no entry in the table, so it is turned away first.
void TMainForm::EditDevBtnClick() {
    QTreeWidgetItem* item = DeviceTree->currentItem();
    if (!item)
        return;
    const int old = item->data(0, AddressRole).toInt();
    if (old == MasterAddress) {
        platform::ui::MessageBox(QStringLiteral("Master-laitteella ei ole muutettavia tietoja"),
                                 QStringLiteral("Laitteen tiedot"), Buttons::Ok, Icon::Warning,
                                 this);
        return;
    }
    if (old < 0 || old >= MasterAddress)
        return;
    // The dialog works on copies of the entry's fields, so a cancelled edit leaves the table as it
    // was.
    const Tables::BUSDEVICE entry = Doc.PointTables.busdevice[static_cast<size_t>(old)];
    QString name = entry.name;
    QString id = entry.deviceId;
    int type = entry.deviceType;
    int address = old;
    TAddDevForm dialog(this, ProgramFolder());
    dialog.SetDevice(name, id, type, address);
    if (dialog.exec() == QDialog::Accepted && address >= 0 && address < MasterAddress) {
        ConfigurationChanged();
        // The old entry must be cleared before the new one is written. Moving from 7 to 9 empties
        // 7 and fills 9; with the address kept at 7 the reverse order would erase the edit just
        // made.
        Doc.PointTables.busdevice[static_cast<size_t>(old)] = {QString(), QString(), 0};
        Doc.PointTables.busdevice[static_cast<size_t>(address)] = {name, id, type};
    }
    FillDeviceTree();
    FillTransferTree();
}

// Deletes the selected device unless it is the master or a transfer still uses it.
void TMainForm::DeleteDevBtnClick() {
    QTreeWidgetItem* item = DeviceTree->currentItem();
    if (item) {
        // The node carries its address, so a name holding another device's identifier
        // cannot lead to the wrong device; the master is this controller and stays.
        const int address = item->data(0, AddressRole).toInt();
        if (address == MasterAddress) {
            platform::ui::MessageBox(QStringLiteral("Master-laitetta ei voi poistaa."),
                                     QStringLiteral("Laitetta ei voi poistaa"), Buttons::Ok,
                                     Icon::Warning, this);
        } else if (address >= 0 && address < MasterAddress) {
            // Free transfers have to be skipped: DeleteBBtnClick sets the addresses of a removed
            // transfer to 0, which would otherwise look like a use of the device at address 0.
            bool used = false;
            for (const Tables::BICT& t : Doc.PointTables.bict)
                used = used ||
                       (!t.isFree() && (t.sourceAddress == address || t.targetAddress == address));
            if (used)
                platform::ui::MessageBox(
                    QString::fromUtf8("Laitte on käytössä mittausten siirroissa."),
                    QStringLiteral("Laitetta ei voi poistaa"), Buttons::Ok, Icon::Warning, this);
            else
                Doc.PointTables.busdevice[static_cast<size_t>(address)] = {QStringLiteral("???"),
                                                                           QString(), 0};
        }
    }
    FillDeviceTree();
    FillTransferTree();
    ConfigurationChanged();
}

// Opens the transfer dialog once there is room for a transfer and at least one bus device has an
// identifier.
void TMainForm::NewBBtnClick() {
    if (BictTreeView->topLevelItemCount() >= Tables::kBictCount) {
        platform::ui::MessageBox(QString::fromUtf8("Mittaustensiirtoja on jo luotu maksimimäärä"),
                                 QStringLiteral("Mittauksensiirto"), Buttons::Ok, Icon::Warning,
                                 this);
        return;
    }
    Doc.BusChangesPending = true;
    bool anyId = false;
    for (const Tables::BUSDEVICE& d : Doc.PointTables.busdevice)
        anyId = anyId || !d.deviceId.isEmpty();
    if (!anyId) {
        platform::ui::MessageBox(
            QStringLiteral("Verkoon on ensin haettava tai määritettävä laitteet."),
            QStringLiteral("Ei laitteita"), Buttons::Ok, Icon::None, this);
        return;
    }
    TBindausForm dialog(this, CBMasterDev->isChecked(), CBVXnetDev->isChecked(), ProgramFolder());
    dialog.Prepare(&Doc.PointTables, Doc.SlaveAddress);
    if (dialog.exec() == QDialog::Accepted) {
        // The dialog was handed the tables themselves, so it can be accepted without a new
        // transfer. The tree and the changed state are therefore updated in either case.
        if (dialog.HasTransfer()) {
            Tables::BICT transfer;
            dialog.GetTransfer(transfer);
            Doc.PointTables.AddBict(transfer);
        }
        FillTransferTree();
        ConfigurationChanged();
    }
}

// Removes the selected transfer by finding the table slot behind the row, since the row holds no
// slot number.
void TMainForm::DeleteBBtnClick() {
    QTreeWidgetItem* item = BictTreeView->currentItem();
    if (!item)
        return;
    const int n = BictTreeView->indexOfTopLevelItem(item);
    int used = 0;
    // Counts used slots in the order and with the isFree test of TransferLines. If slots 0 and 2
    // are used and 1 is free, row 1 leads to slot 2. A change to the filter or order there has to
    // be made here too.
    for (Tables::BICT& t : Doc.PointTables.bict) {
        if (t.isFree())
            continue;
        if (used++ == n) {
            // Zeroed fields mark the slot as free and the other transfers keep their slots. The
            // refill deletes the selected item, so the function returns right after it.
            t.sourceAddress = t.targetAddress = t.sourceNV = t.targetNV = 0;
            FillTransferTree();
            ConfigurationChanged();
            return;
        }
    }
}

} // namespace designer

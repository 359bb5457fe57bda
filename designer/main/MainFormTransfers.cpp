// The transfers between the main window's configuration and the controller, each through one
// connection window and the device conversations on it.

#include "designer/connection/ConnectFormCommands.h"
#include "designer/connection/TConnectForm.h"
#include "designer/connection/TConnectionSetsForm.h"
#include "designer/main/TMainForm.h"
#include "designer/model/TkTable.h"

#include "platform/MessageAnswers.h"
#include "platform/ui/MessageBox.h"

#include <QMenuBar>
#include <QTimer>

namespace designer {

using platform::ui::Buttons;
using platform::ui::Icon;

namespace {

// The pages of PageControl1.
constexpr int DevicePage = 0;
// These numbers are tab positions in PageControl1 and must follow its order; ToHwBtnClick and
// FromHwBtnClick use them to show the page being transferred.
constexpr int EntityPage = 1;
constexpr int BusPage = 2;

// Answers of TConnectForm::AskReplaceEntity.
constexpr int AnswerReplace = 1; // "Korvaa"; "Ohita" of the two-button question
constexpr int AnswerCancel = 3;  // "Peruuta"
constexpr int AnswerSkip = 4;    // "Ohita" of the three-button question

// Cuts at the first zero character, so "AB", zero, "C" gives "AB"; text without one is returned
// whole.
QString WithoutZero(const QString& text) {
    const qsizetype zero = text.indexOf(QChar(0));
    return zero >= 0 ? text.left(zero) : text;
}

// The mark travels as the first character in front of the line. The passes in
// WriteEntitiesToDevice therefore change a mark after the device has answered, not before.
QString EntityText(const CONFIGSTRING& e) {
    return QString(QChar::fromLatin1(e.mark)) + e.entityLine();
}

// True for Yes alone; any other way out of the question counts as keeping the edits.
bool AskToDestroyBusEdits(QWidget* parent) {
    return platform::ui::MessageBox(
               QString::fromUtf8("Tietojen hakeminen tuhoaa käsin muokatut laitteet ja mittausten "
                                 "siirrot! Haluatko jatkaa?"),
               QStringLiteral("Varoitus"), Buttons::YesNo, Icon::Question,
               parent) == platform::IDYES;
}

} // namespace

void TMainForm::ComSetupsMenuClick() {
    TConnectionSetsForm dialog(this, HubLink(), *this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    int com = 0;
    dialog.GetComNumber(com);
    if (com <= 0)
        return; // no port chosen: the hub's link stays where it is
    // Kept even when there is no hub link, because the next connection window is opened with this
    // number.
    ComNumber = com;
    if (HubLink())
        HubLink()->SetDATA(COM_PORT, std::to_string(com));
}

void TMainForm::SetCommandsEnabled(bool enabled) {
    // Menus, their shortcuts, the toolbars and the pages: nothing may start a second transfer,
    // open another file or change the document while the connection window talks to the device.
    std::function<void(const QList<QAction*>&)> setActions = [&](const QList<QAction*>& actions) {
        for (QAction* a : actions) {
            a->setEnabled(enabled);
            // Submenus are followed down, since their actions can have shortcuts that work without
            // the menu being opened.
            if (a->menu() != nullptr)
                setActions(a->menu()->actions());
        }
    };
    setActions(menuBar()->actions());
    menuBar()->setEnabled(enabled);
    MainToolBar->setEnabled(enabled);
    PageControl1->setEnabled(enabled);
}

// Asks and notes the wish, but does not close the form itself: WithConnectWindow does that once
// the connection window is gone.
void TMainForm::AskToEndConversation() {
    if (closeAfterConversation_)
        return; // already asked and ending
    const int answer = platform::ui::MessageBox(
        QString::fromUtf8("Yhteys laitteeseen on kesken. Jos ohjelma suljetaan nyt, siirto "
                          "keskeytetään eikä loppuja tietoja siirretä. Suljetaanko ohjelma?"),
        windowTitle(), Buttons::YesNo, Icon::Warning, this);
    if (answer != platform::IDYES)
        return;
    // Set before the window is told. While the connection window is still being constructed
    // conversation_ is null, and WithConnectWindow then finds the wish in this flag.
    closeAfterConversation_ = true;
    if (conversation_)
        conversation_->EndConversation();
}

// Runs work on one connection window with the main window locked. The result says whether the
// window opened, not whether the work succeeded; callers that need the latter carry it out through
// their lambda, as ReadWithConnectWindow does.
bool TMainForm::WithConnectWindow(const std::function<void(TConnectForm&, DeviceCommands&)>& work) {
    // The event loop can run during a transfer, so a second call may arrive before the first has
    // returned; it is turned away here.
    if (conversationRunning_)
        return false;
    // Typed but unsaved text goes into the document first, so that the transfer works on what the
    // screen shows.
    ReadEditsIntoDocument();
    conversationRunning_ = true;
    SetCommandsEnabled(false);
    bool opened = false;
    {
        // The braces end the window's life before the commands are enabled again. Its result is
        // therefore kept in opened, outside the block.
        TConnectForm window(this, ComNumber, HuoltokoodiEdit->text(), HubLink(), *this);
        conversation_ = &window;
        if (closeAfterConversation_)
            window.EndConversation(); // the close was asked for while the window opened
        opened = window.Opened();
        // A window that opened but was already told to end gets no work, yet the function still
        // returns true.
        if (opened && !window.ConversationEnded()) {
            DeviceCommands commands(ConversationOf(window));
            work(window, commands);
        }
        window.close();
    }
    // From here AskToEndConversation must not reach the destroyed window.
    conversation_ = nullptr;
    SetCommandsEnabled(true);
    conversationRunning_ = false;
    if (closeAfterConversation_) {
        // Cleared before closing; left set, it would end the next conversation as soon as its
        // window opened.
        closeAfterConversation_ = false;
        // Closing waits for the next turn of the event loop, so the callers still on the stack
        // finish with a living form. Passing this as context drops the call if the form is
        // destroyed first.
        QTimer::singleShot(0, this, [this] { close(); });
    }
    return opened;
}

// The fields are shown anew as well, because a read such as ReadDeviceInfo writes into them
// directly.
void TMainForm::RestoreDocument(const ConfigDocument& saved) {
    Doc = saved;
    ShowDocument();
}

bool TMainForm::ReadWithConnectWindow(
    const std::function<bool(TConnectForm&, DeviceCommands&)>& work) {
    // Has to come before the copy below, or a failed read would restore a document without the
    // latest typing.
    ReadEditsIntoDocument();
    const ConfigDocument saved = Doc;
    bool ok = false;
    const bool opened = WithConnectWindow([&](TConnectForm& window, DeviceCommands& commands) {
        // A conversation that was ended counts as failed even if work returned true, so partly
        // read data does not stay.
        ok = work(window, commands) && !window.ConversationEnded();
        if (!ok) {
            // Before the window waits for "Sulje": the engineer reads the lines over the
            // document as it was.
            RestoreDocument(saved);
            window.AddLine(QString::fromUtf8("Tiedot eivät tulleet kokonaan; konfiguraatio "
                                             "palautettiin ennalleen."));
        }
    });
    // Both are needed: if the window did not open, work never ran and ok kept its starting value.
    return opened && ok;
}

// ---------------------------------------------------------------------------------------------
// Function entities

void TMainForm::WriteEntitiesToDevice(TConnectForm& window, DeviceCommands& commands) {
    // The marks steer the work: deletions go first, then changes, then new entities together with
    // changes still pending. An accepted entity gets a new mark, which keeps later passes from
    // sending it again.
    EntityList& list = Doc.Entities;
    const int n = list.count();
    if (n == 0)
        return;
    // Deleted entities; the first refusal ends the step.
    for (int slot = 0; slot < n; ++slot) {
        CONFIGSTRING& e = list.at(slot);
        if (e.mark != Mark::Deleted)
            continue;
        // After a refusal the remaining entities keep the mark Deleted, so a later transfer tries
        // them again.
        if (commands.ProgramEntity(EntityText(e)) != DeviceCommands::EntityAccepted)
            break;
        // Just marked for now; taking it out here would disturb the slot numbers and the count n
        // that the passes below rely on.
        e.mark = Mark::RemovedFromDevice;
    }
    // Changed entities.
    for (int slot = 0; slot < n; ++slot) {
        CONFIGSTRING& e = list.at(slot);
        if (e.mark != Mark::Changed)
            continue;
        // On a refusal, answer 1 marks the entity Refused and the next pass leaves it alone. With
        // another answer it stays Changed, and the next pass sends it a second time.
        if (commands.ProgramEntity(EntityText(e)) == DeviceCommands::EntityAccepted)
            e.mark = Mark::OnDevice;
        else if (window.AskReplaceEntity(QStringLiteral(" ")) == AnswerReplace)
            e.mark = Mark::Refused;
    }
    // New entities and the changed ones still waiting.
    for (int slot = 0; slot < n; ++slot) {
        CONFIGSTRING& e = list.at(slot);
        if (e.mark != Mark::New && e.mark != Mark::Changed)
            continue;
        if (commands.ProgramEntity(EntityText(e)) == DeviceCommands::EntityAccepted) {
            e.mark = Mark::OnDevice;
            continue;
        }
        // Cancel stops the pass and leaves the rest marked for a later transfer. Other answers go
        // on to the next entity, and the refused one keeps its mark too.
        if (window.AskReplaceEntity(QStringLiteral(" ")) == AnswerCancel)
            break;
    }
    // Entities gone from the controller leave the list.
    for (int slot = 0; slot < EntityList::Size;) {
        // The search starts over after a removal, since the remaining entries may have moved.
        // Asking for inUse() as well keeps an emptied slot that still carried the mark from
        // restarting the loop forever.
        if (list.at(slot).mark == Mark::RemovedFromDevice && list.at(slot).inUse()) {
            list.RemoveSlot(slot);
            slot = 0;
        } else {
            ++slot;
        }
    }
    // Table entries count from 0 and the controller's measurements from 1: entry 0 is written as
    // number 1. Unnamed entries are not sent.
    for (int i = 0; i < Tables::kMeasureCount; ++i) {
        const QString& name = Doc.PointTables.measure[static_cast<size_t>(i)].name;
        if (!name.isEmpty())
            commands.WriteMeasurementName(i + 1, name);
    }
    commands.WriteStatusBindings(Doc.PointTables.switchbict);
    // Comes after the removals, so points that just a removed entity used are no longer counted.
    RebuildPointUsage();
    RefreshEntityTree();
}

bool TMainForm::ReadEntitiesFromDevice(TConnectForm& window, DeviceCommands& commands) {
    QStringList lines;
    bool complete = true;
    commands.FetchEntities(lines, &complete);
    if (!complete)
        return false; // a list cut short by a lost connection is not the controller's list
    if (!lines.isEmpty()) {
        TkTable model(true, true);
        model.SetTables(&Doc.PointTables);
        for (const QString& raw : lines) {
            // The answer's zero character ends the line; it never goes into the document.
            const QString line = WithoutZero(raw);
            const qsizetype eq = line.indexOf(u'=');
            // Skips a line that ends in its first equals sign and so has no code. An empty line is
            // caught too: eq is -1 and so is size minus one. A non-empty line without the sign
            // goes on.
            if (eq == line.size() - 1)
                continue;
            model.ParseEntityLine(line);
            QString shortName = model.shortName();
            QString longName = model.longName();
            // Fallback when the parser finds no short name. In "K1 Lamp=X5" the blank is at 2 and
            // the sign at 7, so the short name is "K1", the long name is the 4 characters from 3,
            // "Lamp", and the code is "X5". Without a blank the short name stays empty and the
            // line is dropped below.
            if (shortName.isEmpty()) {
                const qsizetype blank = line.indexOf(u' ');
                shortName = line.left(blank < 0 ? 0 : blank);
                longName = line.mid(blank + 1, eq < 0 ? -1 : eq - blank - 1);
            }
            // A line without an equals sign is taken whole as the code.
            const QString code = eq < 0 ? line : line.mid(eq + 1);
            if (shortName.isEmpty() || code.isEmpty())
                continue;
            int found = -1;
            // The short name is the key that ties a line to an entity in the document. It is not
            // empty here, so a slot without a name cannot match.
            for (int slot = 0; slot < EntityList::Size && found < 0; ++slot)
                if (Doc.Entities.at(slot).shortName == shortName)
                    found = slot;
            if (found >= 0) {
                CONFIGSTRING& e = Doc.Entities.at(found);
                // The question shows the document's own version of the entity. Cancel ends the
                // merging, but lines already taken in stay, and the names and bindings below are
                // still fetched.
                const int answer = window.AskReplaceEntity(e.entityLine());
                if (answer == AnswerCancel)
                    break;
                if (answer == AnswerReplace) {
                    e.shortName = shortName;
                    e.longName = longName;
                    e.code = code;
                    e.mark = Mark::OnDevice;
                } else if (answer == AnswerSkip) {
                    // The document's version was kept and differs in standing from the
                    // controller's, so it is marked to be sent at the next write.
                    e.mark = Mark::Changed;
                }
            } else {
                CONFIGSTRING e;
                e.mark = Mark::OnDevice;
                e.shortName = shortName;
                e.longName = longName;
                e.code = code;
                AddEntityRecord(e);
            }
        }
    }
    // Needed before the loop below, which fetches names just for measurements that have one: the
    // tables must first match the merged entities.
    RebuildPointUsage();
    RefreshEntityTree();
    bool ok = true;
    for (int i = 0; i < Tables::kMeasureCount; ++i) {
        QString& name = Doc.PointTables.measure[static_cast<size_t>(i)].name;
        if (name.isEmpty())
            continue;
        bool read = false;
        const QString fetched = commands.FetchMeasurementNames(i + 1, &read);
        // A failed read keeps the old name and turns the result false, but the remaining
        // measurements are still tried.
        if (read)
            name = fetched;
        ok = ok && read;
    }
    // The call stands before the && so that it runs even when a name could not be read.
    ok = commands.FetchStatusBindings(Doc.PointTables.switchbict, Doc.PointTables.bict,
                                      Doc.SlaveAddress) &&
         ok;
    RebuildPointUsage();
    RefreshEntityTree();
    return ok;
}

void TMainForm::ConfToHwBtnClick() {
    WithConnectWindow([this](TConnectForm& window, DeviceCommands& commands) {
        WriteEntitiesToDevice(window, commands);
    });
}

void TMainForm::ConfFromHwBtnClick() {
    const bool ok = ReadWithConnectWindow([this](TConnectForm& window, DeviceCommands& commands) {
        return ReadEntitiesFromDevice(window, commands);
    });
    // After a failure the earlier document is back in place, so there is no change to announce.
    if (ok) {
        ConfigurationChanged();
        RefreshPicture();
    }
}

// ---------------------------------------------------------------------------------------------
// Bus devices, transfers and status points

bool TMainForm::ReadBusData(TConnectForm&, DeviceCommands& commands) {
    Tables& t = Doc.PointTables;
    bool ok = commands.FetchBusDevices(t.busdevice, LaitetunnusEdit->text());
    // Written as call first, then ok, so one failed fetch does not keep the next from running
    // while the failure is still remembered.
    ok = commands.FetchBusTransfers(t.bict) && ok;
    ok = commands.FetchStatusBindings(t.switchbict, t.bict, Doc.SlaveAddress) && ok;
    FillDeviceTree();
    FillTransferTree();
    // The pending edits count as replaced just when all three fetches succeeded.
    if (ok)
        Doc.BusChangesPending = false;
    return ok;
}

void TMainForm::WriteBusData(TConnectForm&, DeviceCommands& commands) {
    const Tables& t = Doc.PointTables;
    bool ok = true;
    for (int address = 1; address < Tables::kBusDeviceCount; ++address) {
        const Tables::BUSDEVICE& d = t.busdevice[static_cast<size_t>(address)];
        if (!d.name.isEmpty() && d.name != u"???")
            ok = commands.NameBusDevice(d.deviceId, d.name) && ok;
    }
    ok = commands.WriteBusTransfers(t.bict) && ok;
    ok = commands.WriteStatusBindings(t.switchbict) && ok;
    // If a write failed the flag stays as it was, so pending edits still bring up the question
    // before a bus read overwrites them.
    if (ok)
        Doc.BusChangesPending = false;
}

void TMainForm::UpdateDevBtnClick() {
    if (Doc.BusChangesPending && !AskToDestroyBusEdits(this))
        return;
    const bool ok = ReadWithConnectWindow([this](TConnectForm&, DeviceCommands& commands) {
        return commands.FetchBusDevices(Doc.PointTables.busdevice, LaitetunnusEdit->text());
    });
    // Filled after a failure too, when the document is the restored one.
    FillDeviceTree();
    if (ok) {
        ConfigurationChanged();
        Doc.BusChangesPending = false;
    }
}

void TMainForm::BFromHwBtnClick() {
    if (Doc.BusChangesPending && !AskToDestroyBusEdits(this))
        return;
    // On failure BusChangesPending returns to its earlier value as well, since it belongs to the
    // document that is copied back.
    const bool ok = ReadWithConnectWindow([this](TConnectForm& window, DeviceCommands& commands) {
        return ReadBusData(window, commands);
    });
    if (ok) {
        RefreshPicture();
        ConfigurationChanged();
    }
}

void TMainForm::BToHwBtnClick() {
    WithConnectWindow(
        [this](TConnectForm& window, DeviceCommands& commands) { WriteBusData(window, commands); });
}

// ---------------------------------------------------------------------------------------------
// Device information

bool TMainForm::ReadDeviceInfo(TConnectForm& window, DeviceCommands& commands) {
    if (!window.Opened())
        return false;
    bool ok = true;
    switch (commands.ReadDipSwitch()) {
    case DeviceCommands::DipSwitch::Master:
        CBMasterDev->setChecked(true);
        break;
    case DeviceCommands::DipSwitch::Slave:
        CBSlaveDev->setChecked(true);
        break;
    case DeviceCommands::DipSwitch::Failed:
        // An unread switch is no reason to offer destroying a master's bus configuration.
        ok = false;
        break;
    }
    QString deviceId;
    QString ownerName;
    QString ownerAddress;
    const QString general =
        WithoutZero(commands.FetchDeviceInfo(deviceId, ownerName, ownerAddress));
    if (general.isEmpty()) {
        ok = false; // a failed read keeps the identifier the protection check relies on
    } else {
        // The text holds the version, a slash and the serial number. "2.1 / nro 123" gives version
        // "2.1"; the rest loses "nro", in either case, and its blanks, leaving "123". Without a
        // slash, or with nothing after it, both fields are emptied.
        const qsizetype slash = general.indexOf(u'/');
        if (slash >= 0 && general.size() > slash + 1) {
            SetEditText(VersionEdit, general.left(slash).trimmed());
            QString serial = general.mid(slash + 1);
            const qsizetype nro = serial.indexOf(QStringLiteral("nro"), 0, Qt::CaseInsensitive);
            if (nro >= 0)
                serial.remove(nro, 3);
            SetEditText(NroEdit, serial.trimmed());
        } else {
            SetEditText(VersionEdit, QString());
            SetEditText(NroEdit, QString());
        }
        SetEditText(OmistajaEdit, WithoutZero(ownerName));
        SetEditText(OsoiteEdit, WithoutZero(ownerAddress));
        // An empty identifier does not overwrite the field, because later commands take the device
        // identifier from there.
        if (!WithoutZero(deviceId).isEmpty())
            SetEditText(LaitetunnusEdit, WithoutZero(deviceId));
    }
    for (int n = 1; n <= AlarmNumberCount; ++n) {
        // The fetch starts from the present texts, and the fields change just when it succeeds.
        // One number that fails makes the result false but does not stop the others.
        QString number = HNNroEdit[static_cast<size_t>(n - 1)]->text();
        QString name = HNNameEdit[static_cast<size_t>(n - 1)]->text();
        if (commands.FetchAlarmNumber(n, number, name)) {
            SetEditText(HNNroEdit[static_cast<size_t>(n - 1)], number);
            SetEditText(HNNameEdit[static_cast<size_t>(n - 1)], name);
        } else {
            ok = false;
        }
    }
    QString centreName = SmsKeskusEdit->text();
    QString centreNumber = SmsKeskusNroEdit->text();
    QString pin = PINEdit->text();
    if (commands.FetchSmsSettings(centreName, centreNumber, pin)) {
        SetEditText(SmsKeskusEdit, centreName);
        SetEditText(SmsKeskusNroEdit, centreNumber);
        SetEditText(PINEdit, pin);
    } else {
        ok = false;
    }
    ConfigChange();
    FillDeviceTree();
    return ok;
}

void TMainForm::WriteDeviceInfo(TConnectForm&, DeviceCommands& commands) {
    // WriteGeneralInfo may change these copies; comparing them with the fields afterwards shows
    // whether it did.
    DeviceCommands::ProtectionEdits edits{LaitetunnusEdit->text(), HuoltokoodiEdit->text(),
                                          UusiLaitetunnusEdit->text(), UusiHuoltokoodiEdit->text()};
    commands.WriteGeneralInfo(edits, OmistajaEdit->text(), OsoiteEdit->text());
    if (edits.deviceId != LaitetunnusEdit->text() || edits.serviceCode != HuoltokoodiEdit->text() ||
        edits.newDeviceId != UusiLaitetunnusEdit->text() ||
        edits.newServiceCode != UusiHuoltokoodiEdit->text()) {
        // Must happen before WriteSmsCentre below, which reads the identifier and the service code
        // from these fields and would otherwise be given the old ones.
        SetEditText(LaitetunnusEdit, edits.deviceId);
        SetEditText(HuoltokoodiEdit, edits.serviceCode);
        SetEditText(UusiLaitetunnusEdit, edits.newDeviceId);
        SetEditText(UusiHuoltokoodiEdit, edits.newServiceCode);
        ConfigChange();
    }
    for (int n = 1; n <= AlarmNumberCount; ++n)
        commands.WriteAlarmNumber(n, HNNroEdit[static_cast<size_t>(n - 1)]->text(),
                                  HNNameEdit[static_cast<size_t>(n - 1)]->text());
    commands.WriteSmsCentre(SmsKeskusEdit->text(), SmsKeskusNroEdit->text(), PINEdit->text(),
                            LaitetunnusEdit->text(), HuoltokoodiEdit->text());
    // Read to compare the switch with the choice on the page. There is no comparison for a VXnet
    // device or when the switch could not be read, and a match passes without a message.
    const DeviceCommands::DipSwitch dip = commands.ReadDipSwitch();
    if (CBVXnetDev->isChecked() || dip == DeviceCommands::DipSwitch::Failed)
        return;
    if (CBMasterDev->isChecked() && dip == DeviceCommands::DipSwitch::Slave)
        platform::ui::MessageBox(
            QString::fromUtf8("Olet määrittänyt laitteen ohjelmassa master-laitteeksi, mutta "
                              "laitteen fyysinen kytkin on slave asennossa. Muuta DIP-kytkimen "
                              "kytkintä numero 8 toiseen asentoon."),
            QStringLiteral("DIP-kytkin"), Buttons::Ok, Icon::Warning, this);
    else if (!CBMasterDev->isChecked() && dip == DeviceCommands::DipSwitch::Master)
        platform::ui::MessageBox(
            QString::fromUtf8("Olet määrittänyt laitteen ohjelmassa slave-laitteeksi, mutta "
                              "laitteen fyysinen kytkin on master asennossa. Muuta DIP-kytkimen "
                              "kytkintä numero 8 toiseen asentoon."),
            QStringLiteral("DIP-kytkin"), Buttons::Ok, Icon::Warning, this);
}

void TMainForm::DevFromHwBtnClick() {
    // The result is not needed: on failure ReadWithConnectWindow has already restored the document
    // and told the user.
    ReadWithConnectWindow([this](TConnectForm& window, DeviceCommands& commands) {
        return ReadDeviceInfo(window, commands);
    });
}

void TMainForm::DevToHwBtnClick() {
    WithConnectWindow([this](TConnectForm& window, DeviceCommands& commands) {
        WriteDeviceInfo(window, commands);
    });
}

// ---------------------------------------------------------------------------------------------
// Everything

void TMainForm::ToHwBtnClick() {
    // One connection serves the three steps. The writers return nothing, so a refusal in one does
    // not stop the next. The page follows the step in progress, and the user's own page is shown
    // again at the end.
    WithConnectWindow([this](TConnectForm& window, DeviceCommands& commands) {
        const int page = PageControl1->currentIndex();
        PageControl1->setCurrentIndex(EntityPage);
        WriteEntitiesToDevice(window, commands);
        PageControl1->setCurrentIndex(BusPage);
        WriteBusData(window, commands);
        PageControl1->setCurrentIndex(DevicePage);
        WriteDeviceInfo(window, commands);
        PageControl1->setCurrentIndex(page);
    });
}

void TMainForm::FromHwBtnClick() {
    // No keeps the hand-made bus edits: only the bus read is left out.
    const bool readBus = !Doc.BusChangesPending || AskToDestroyBusEdits(this);
    // One saved copy covers the whole read: if the device information fails at the end, the
    // entities and bus data read before it are taken back too.
    const bool ok = ReadWithConnectWindow([&](TConnectForm& window, DeviceCommands& commands) {
        const int page = PageControl1->currentIndex();
        PageControl1->setCurrentIndex(EntityPage);
        bool all = ReadEntitiesFromDevice(window, commands);
        if (readBus) {
            PageControl1->setCurrentIndex(BusPage);
            // The read comes before && all, so a failure in an earlier step does not skip this
            // one.
            all = ReadBusData(window, commands) && all;
        }
        PageControl1->setCurrentIndex(DevicePage);
        all = ReadDeviceInfo(window, commands) && all;
        PageControl1->setCurrentIndex(page);
        return all;
    });
    if (ok) {
        ConfigurationChanged();
        RefreshPicture();
    }
}

} // namespace designer

// The function-entity page of the main window: the tree, creating with the wizard and the manual
// editor, editing, deleting, copy, cut and paste, and reordering by drag and drop.

#include "designer/main/TMainForm.h"

#include "platform/MessageAnswers.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>

namespace designer {

using platform::ui::Buttons;
using platform::ui::Icon;

// Returns true just when the document reports Added. A full list gets its message here, so callers
// need not show one; other refusals come back as false without a message. The tree is rebuilt on
// success, but point usage and the change notice are left to the caller, which lets
// WizardConfBtnClick add several records and settle both once at the end.
bool TMainForm::AddEntityRecord(const CONFIGSTRING& entity) {
    const EntityList::AddResult result = Doc.AddEntityRecord(entity);
    if (result == EntityList::AddResult::ListFull) {
        const DocumentMessage m = EntityListFullMessage(LanguageSetting);
        platform::ui::MessageBox(m.text, m.caption, Buttons::Ok, Icon::Error, this);
        return false;
    }
    if (result != EntityList::AddResult::Added)
        return false;
    RefreshEntityTree();
    return true;
}

// An empty string stands for "no name to give"; the create and wizard handlers test for it and
// show the list-full message.
QString TMainForm::NewEntityShortName() const {
    return Doc.NewEntityShortName().value_or(QString());
}

// Returns 1 when the device was added, 2 when it was there already and 0 when it could not be
// added. WizardConfBtnClick counts just 1 as a change to the document. A missing free time program
// gives 0 without a message.
int TMainForm::EnsureAlarmClockDevice() {
    switch (Doc.EnsureAlarmClockDevice()) {
    case ConfigDocument::AlarmClockResult::Added:
        RefreshEntityTree();
        return 1;
    case ConfigDocument::AlarmClockResult::AlreadyPresent:
        return 2;
    case ConfigDocument::AlarmClockResult::ListFull: {
        const DocumentMessage m = EntityListFullMessage(LanguageSetting);
        platform::ui::MessageBox(m.text, m.caption, Buttons::Ok, Icon::Error, this);
        return 0;
    }
    case ConfigDocument::AlarmClockResult::NoFreeTimeProgram:
        break;
    }
    return 0;
}

// Rebuilds the tree from the document so that the index of a top-level item equals the entity's
// slot. Selection, hover text and drag and drop turn an item into a slot by that index, so a
// filtered or sorted tree would make them act on the wrong entity.
void TMainForm::RefreshEntityTree() {
    if (!TreeRefreshEnabled)
        return;
    const bool fullView = ShowVoBtn->isChecked();
    // Read before clear(), which destroys the items. What is put back below is the position, not
    // the entity: after a move the same slot may hold another one, so DropEntity sets its own
    // selection afterwards.
    const int selected = SelectedEntitySlot();
    ConfigTreeView->clear();
    const int count = Doc.Entities.count();
    for (int slot = 0; slot < count; ++slot)
        new QTreeWidgetItem(ConfigTreeView, QStringList{Doc.EntityTreeText(slot, fullView)});
    if (selected >= 0 && selected < count)
        ConfigTreeView->setCurrentItem(ConfigTreeView->topLevelItem(selected));
}

void TMainForm::RebuildPointUsage() {
    Doc.RebuildPointUsage();
}

// Gives -1 when nothing is chosen. Qt can keep a current item that is not selected, so both are
// checked; otherwise a command could act on an entity that is not highlighted.
int TMainForm::SelectedEntitySlot() const {
    QTreeWidgetItem* item = ConfigTreeView->currentItem();
    if (!item || !item->isSelected())
        return -1;
    return ConfigTreeView->indexOfTopLevelItem(item);
}

// Numbers count from 1 and the edit fields from 0, so number 3 reads HNNameEdit[2]. Numbers
// outside 1 to 3 give an empty string instead of indexing the array.
QString TMainForm::AlarmNumberName(int number) const {
    if (number < 1 || number > 3)
        return QString();
    return HNNameEdit[static_cast<size_t>(number - 1)]->text();
}

QStringList TMainForm::EntityCodes() const {
    QStringList codes;
    for (const CONFIGSTRING& e : Doc.Entities.allSlots())
        if (e.inUse())
            codes << e.code;
    return codes;
}

// The wizard checked that its results and the alarm clock fit; its staged tables carry the
// names its pages wrote.
void TMainForm::WizardConfBtnClick() {
    if (!Services().createWizard) {
        ShowNotYetAvailable();
        return;
    }
    std::unique_ptr<EntityWizard> wizard = Services().createWizard(this, *this);
    if (!wizard)
        return;
    wizard->Init(NewEntityShortName(), &Doc.PointTables);
    WizardResults results{};
    int count = 0;
    // The order of the tests matters: results are asked for after the dialog was accepted, and
    // count is looked at once GetResults has succeeded. A cancelled or empty run skips to the
    // redraw at the end.
    if (wizard->exec() == 1 && wizard->GetResults(results, count) && count > 0) {
        // Keeps the index into results below WizardResultCount whatever count was reported.
        count = std::min(count, WizardResultCount);
        // Taken over before the records go in, so that the rebuild at the end works on the tables
        // that hold the new names.
        Doc.PointTables = wizard->StagedTables();
        bool added = false;
        if (wizard->AlarmClockRequested())
            added = EnsureAlarmClockDevice() == 1;
        for (int i = 0; i < count; ++i) {
            CONFIGSTRING entity = results[static_cast<size_t>(i)];
            // Asked for anew in each round, when the previous record is already in the list; one
            // name fetched before the loop would be given to several entities.
            entity.shortName = NewEntityShortName();
            entity.mark = Mark::New;
            // Running out of names ends the loop, but the records added so far stay, and added
            // still brings about the rebuild and the change notice for them.
            if (entity.shortName.isEmpty()) {
                const DocumentMessage m = EntityListFullMessage(LanguageSetting);
                platform::ui::MessageBox(m.text, m.caption, Buttons::Ok, Icon::Error, this);
                break;
            }
            if (!AddEntityRecord(entity))
                break;
            added = true;
        }
        // Once all are in: a rebuild between them would clear the names the wizard gave to
        // points that only a later record uses.
        if (added) {
            RebuildPointUsage();
            ConfigurationChanged();
        }
    }
    RefreshPicture();
}

void TMainForm::CreateConfBtnClick() {
    if (!Services().createEditor) {
        ShowNotYetAvailable();
        return;
    }
    std::unique_ptr<EntityEditor> editor = Services().createEditor(this);
    if (!editor)
        return;
    // Checked before the editor opens, so nobody fills in an entity that could not be named.
    const QString shortName = NewEntityShortName();
    if (shortName.isEmpty()) {
        const DocumentMessage m = EntityListFullMessage(LanguageSetting);
        platform::ui::MessageBox(m.text, m.caption, Buttons::Ok, Icon::Error, this);
        return;
    }
    editor->SetFirmwareVersion(GetDeviceVersion());
    // A new entity has no slot yet, hence -1 where EditConfBtnClick passes the selected slot.
    editor->LoadEntity(&Doc.PointTables, -1);
    // Seeds the editor with a line in the usual order of short name, long name, equals sign and
    // code; the code after the sign is still empty.
    editor->ParseEntityText(shortName + QStringLiteral(" Nimi ="));
    if (editor->exec() == 1) {
        CONFIGSTRING entity;
        editor->GetEntity(entity);
        entity.mark = Mark::New;
        AddEntityRecord(entity);
        RebuildPointUsage();
        ConfigurationChanged();
    }
    RefreshPicture();
}

void TMainForm::EditConfBtnClick() {
    const int slot = SelectedEntitySlot();
    if (slot < 0)
        return;
    if (!Services().createEditor) {
        ShowNotYetAvailable();
        return;
    }
    std::unique_ptr<EntityEditor> editor = Services().createEditor(this);
    if (!editor)
        return;
    editor->SetFirmwareVersion(GetDeviceVersion());
    editor->LoadEntity(&Doc.PointTables, slot);
    editor->ParseEntityText(Doc.Entities.at(slot).entityLine());
    if (editor->exec() == 1) {
        CONFIGSTRING edited;
        editor->GetEntity(edited);
        // The change notice depends on the document accepting the edit; a cancelled dialog or a
        // refused edit does not raise it.
        if (Doc.EditEntity(slot, edited))
            ConfigurationChanged();
    }
    // Done after a cancel too: the editor held a pointer to the live tables, so usage is worked
    // out again from the entities in either case.
    RebuildPointUsage();
    RefreshEntityTree();
    RefreshPicture();
}

// Also reached from the Delete key in EntityTreeEvent and from Leikkaa1Click, so the selection
// test and the question cover those paths as well.
void TMainForm::DeleteConfBtnClick() {
    const int slot = SelectedEntitySlot();
    if (slot < 0)
        return;
    const DocumentMessage m = DeleteEntityQuestion(LanguageSetting);
    if (platform::ui::MessageBox(m.text, m.caption, Buttons::OkCancel, Icon::Question, this) !=
        platform::IDOK)
        return;
    // The document changes first, then usage, then the views, because the tree and the picture are
    // drawn from what the document holds by then.
    Doc.DeleteEntity(slot);
    RebuildPointUsage();
    RefreshEntityTree();
    ConfigurationChanged();
    RefreshPicture();
}

void TMainForm::ShowVoBtnClick() {
    ShowVoMenu->setChecked(ShowVoBtn->isChecked());
    RefreshEntityTree();
}

void TMainForm::ShowVoMenuClick() {
    // The button must be set before the refresh, since RefreshEntityTree reads the view mode from
    // the button and not from the menu.
    ShowVoBtn->setChecked(ShowVoMenu->isChecked());
    RefreshEntityTree();
}

void TMainForm::Kopioi1Click() {
    const int slot = SelectedEntitySlot();
    if (slot < 0)
        return;
    // When the document gives no text, the clipboard keeps what it had.
    if (const std::optional<QString> text = Doc.CopyEntity(slot))
        QApplication::clipboard()->setText(*text);
}

void TMainForm::Liit1Click() {
    switch (Doc.PasteEntity(QApplication::clipboard()->text())) {
    case ConfigDocument::PasteResult::Pasted:
        RefreshEntityTree();
        RefreshPicture();
        ConfigurationChanged();
        break;
    case ConfigDocument::PasteResult::ListFull:
    case ConfigDocument::PasteResult::NoShortName: {
        const DocumentMessage m = EntityListFullMessage(LanguageSetting);
        platform::ui::MessageBox(m.text, m.caption, Buttons::Ok, Icon::Error, this);
        break;
    }
    case ConfigDocument::PasteResult::ClipboardChanged:
        break;
    }
}

void TMainForm::Leikkaa1Click() {
    // Copy comes first, while the entity is still selected and in place. If the delete question is
    // then declined, the entity stays and the clipboard holds its copy.
    Kopioi1Click();
    DeleteConfBtnClick();
}

void TMainForm::ShowEntityPopup(const QPoint& pos) {
    QTreeWidgetItem* item = ConfigTreeView->itemAt(pos);
    if (item) {
        // The item under the pointer is selected before the menu opens, because the menu's
        // commands find their entity through SelectedEntitySlot.
        ConfigTreeView->setCurrentItem(item);
        item->setSelected(true);
    } else {
        ConfigTreeView->clearSelection();
        ConfigTreeView->setCurrentItem(nullptr);
    }
    const bool onNode = SelectedEntitySlot() >= 0;
    Poista1->setEnabled(onNode);
    Muokkaa1->setEnabled(onNode);
    Leikkaa1->setEnabled(onNode);
    Kopioi1->setEnabled(onNode);
    // Pasting needs no entity under the pointer, so this depends on the document alone.
    Liit1->setEnabled(Doc.CanPaste());
    PopupMenu1->popup(ConfigTreeView->viewport()->mapToGlobal(pos));
}

// Target is the slot of the item dropped on, or -1 for the empty area, which moves the entity to
// the end. A move the document refuses changes nothing.
void TMainForm::DropEntity(int source, int target) {
    if (!Doc.MoveEntity(source, target))
        return;
    RebuildPointUsage();
    RefreshEntityTree();
    // Taking the source out shifts later slots down by one. Source 1 dropped on 4 lands at 3,
    // source 4 dropped on 1 lands at 1, and target -1 in a list of six lands at 5.
    const int landed =
        target < 0 ? Doc.Entities.count() - 1 : (target > source ? target - 1 : target);
    if (QTreeWidgetItem* item = ConfigTreeView->topLevelItem(landed))
        ConfigTreeView->setCurrentItem(item);
    ConfigurationChanged();
}

void TMainForm::BictTreeViewMouseMove(int node) {
    StatusBar1->showMessage(node < 0 ? QString() : Doc.TransferHoverText(node));
}

// Serves three sources: the transfer tree's viewport, the entity tree itself and, for whatever
// remains, the entity tree's viewport. False lets the widget go on with its own handling; the
// Delete key is the one event reported as consumed.
bool TMainForm::EntityTreeEvent(QObject* watched, QEvent* event) {
    if (watched == BictTreeView->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            QTreeWidgetItem* item = BictTreeView->itemAt(mouse->position().toPoint());
            BictTreeViewMouseMove(item ? BictTreeView->indexOfTopLevelItem(item) : -1);
        } else if (event->type() == QEvent::Leave) {
            StatusBar1->clearMessage();
        }
        return false;
    }
    if (watched == ConfigTreeView) {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            DeleteConfBtnClick();
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            StatusBar1->clearMessage();
            ConfigTreeView->viewport()->unsetCursor();
        }
        return false;
    }
    // The tree's viewport: hover text and drag and drop.
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        QTreeWidgetItem* item = ConfigTreeView->itemAt(mouse->position().toPoint());
        if (item) {
            const int slot = ConfigTreeView->indexOfTopLevelItem(item);
            // The item's index can be used as a slot because RefreshEntityTree adds one item per
            // slot in order.
            const QString line = Doc.Entities.at(slot).entityLine();
            StatusBar1->showMessage(line);
            item->setToolTip(0, line);
        } else {
            StatusBar1->clearMessage();
        }
        return false;
    }
    case QEvent::Leave:
        StatusBar1->clearMessage();
        return false;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        QTreeWidgetItem* item = ConfigTreeView->itemAt(mouse->position().toPoint());
        // A press on the empty area stores -1, which makes the matching release do nothing.
        dragSource_ = item ? ConfigTreeView->indexOfTopLevelItem(item) : -1;
        if (dragSource_ >= 0)
            ConfigTreeView->viewport()->setCursor(Qt::DragMoveCursor);
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || dragSource_ < 0)
            return false;
        const int source = dragSource_;
        // The drag is closed before DropEntity runs, as that call rebuilds the tree under the
        // pointer.
        dragSource_ = -1;
        ConfigTreeView->viewport()->unsetCursor();
        QTreeWidgetItem* item = ConfigTreeView->itemAt(mouse->position().toPoint());
        const int target = item ? ConfigTreeView->indexOfTopLevelItem(item) : -1;
        // Releasing on the item that was pressed is an ordinary click and moves nothing.
        if (target != source)
            DropEntity(source, target);
        return false;
    }
    default:
        return false;
    }
}

} // namespace designer

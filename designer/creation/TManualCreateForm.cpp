#include "designer/creation/TManualCreateForm.h"

#include "designer/creation/ManualCreateRules.h"
#include "designer/document/IniFile.h"
#include "designer/model/EntityText.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

#include <functional>

namespace designer {

using namespace manualcreate;

namespace {

const QString NewEntityLongName = QStringLiteral("Nimi");

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// A row's in-place edit hands the typed text to the form, which decides what the row shows.
class RowEditDelegate : public QStyledItemDelegate {
public:
    RowEditDelegate(QObject* parent, std::function<void(int, const QString&)> edited)
        : QStyledItemDelegate(parent), edited_(std::move(edited)) {}
    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edited_(index.data(Qt::UserRole).toInt(), edit->text());
    }

private:
    std::function<void(int, const QString&)> edited_;
};

// Leaves out what a long name cannot hold, typed and pasted alike, and from a loaded name at the
// first edit.
class LongNameValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        for (qsizetype i = input.size() - 1; i >= 0; --i) {
            if (IsRefusedLongNameChar(input[i])) {
                input.remove(i, 1);
                if (i < pos)
                    --pos;
            }
        }
        return Acceptable;
    }
};

QListWidgetItem* AddLine(QListWidget* list, const QString& text) {
    auto* item = new QListWidgetItem(text, list);
    item->setToolTip(text); // the hint follows the item under the mouse
    return item;
}

} // namespace

TManualCreateForm::TManualCreateForm(QWidget* owner, const QString& programPath)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      programPath_(programPath) {
    setObjectName(QStringLiteral("ManualCreateForm"));
    setWindowTitle(u("Toimintakokonaisuuden luonti"));
    BuildForm();
    Model = std::make_unique<TkTable>(VirtualPointsCB->isChecked(), false);
    Model->SetTables(&OwnTables);
    PlaceWindow();
}

TManualCreateForm::~TManualCreateForm() {
    hide(); // a row's open edit ends now, while the form is whole
    IniFile(programPath_).WriteManualCreatePosition(pos().x(), pos().y());
}

void TManualCreateForm::BuildForm() {
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu1"));
    OhjeMenu = MainMenu->addMenu(QStringLiteral("Ohje"));
    OhjeMenu->setObjectName(QStringLiteral("Ohje1"));
    OhjeMenu->addAction(QStringLiteral("Ohje"))->setObjectName(QStringLiteral("Ohje2"));

    GroupBox1 = new QGroupBox(u("Toimintakokonaisuus merkkijonona"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setToolTip(u("Toimintakokonaisuuden ohjelmointimerkkijono"));
    KonfigStringImage = new QLabel(GroupBox1);
    KonfigStringImage->setObjectName(QStringLiteral("KonfigStringImage"));
    KonfigStringImage->setTextFormat(Qt::RichText);
    KonfigStringImage->setWordWrap(false);
    // A long line is cut at the edge instead of widening the window.
    KonfigStringImage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* lineLayout = new QVBoxLayout(GroupBox1);
    lineLayout->addWidget(KonfigStringImage);

    EditGroupBox = new QGroupBox(u("Toimintalohkot"), this);
    EditGroupBox->setObjectName(QStringLiteral("EditGroupBox"));
    ConfigTree = new QTreeWidget(EditGroupBox);
    ConfigTree->setObjectName(QStringLiteral("ConfigTree"));
    ConfigTree->setHeaderHidden(true);
    ConfigTree->setColumnCount(1);
    ConfigTree->setIndentation(19);
    ConfigTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    ConfigTree->setSelectionMode(QAbstractItemView::SingleSelection);
    ConfigTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ConfigTree->setExpandsOnDoubleClick(false);
    ConfigTree->setItemsExpandable(false);
    ConfigTree->setContextMenuPolicy(Qt::NoContextMenu);
    ConfigTree->setItemDelegate(new RowEditDelegate(
        ConfigTree, [this](int row, const QString& typed) { ConfigTreeEdited(row, typed); }));
    ConfigTree->viewport()->installEventFilter(this);
    auto* treeLayout = new QVBoxLayout(EditGroupBox);
    treeLayout->addWidget(ConfigTree);

    PointMenu = new QMenu(this);
    PointMenu->setObjectName(QStringLiteral("PointMenu"));
    NewNameMenu = PointMenu->addAction(u("Nimeä uudelleen"));
    NewNameMenu->setObjectName(QStringLiteral("NewNameMenu"));
    DeleteMenu = PointMenu->addAction(QStringLiteral("Poista"));
    DeleteMenu->setObjectName(QStringLiteral("DeleteMenu"));
    ChangeMenu = PointMenu->addAction(QStringLiteral("Vaihda"));
    ChangeMenu->setObjectName(QStringLiteral("ChangeMenu"));

    GroupBox2 = new QGroupBox(u("Toimintakokonaisuuden nimet"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    Label1 = new QLabel(QStringLiteral("Lyhytnimi:"), GroupBox2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(u("Pitkänimi:"), GroupBox2);
    Label2->setObjectName(QStringLiteral("Label2"));
    ShortnameLabel = new QLineEdit(QStringLiteral("VO-01"), GroupBox2);
    ShortnameLabel->setObjectName(QStringLiteral("ShortnameLabel"));
    ShortnameLabel->setMaxLength(ShortNameLength);
    ShortnameLabel->setToolTip(u("Toimintakokonaisuuden lyhytnimi (5 merkkiä)"));
    ShortnameLabel->installEventFilter(this);
    LongnameEdit = new QLineEdit(NewEntityLongName, GroupBox2);
    LongnameEdit->setObjectName(QStringLiteral("LongnameEdit"));
    LongnameEdit->setMaxLength(LongNameMaxLength);
    LongnameEdit->setToolTip(u("Toimintakokonaisuuden nimi (max. 20 merkkiä)"));
    // "=" would end the name when the line is read again, "<" ">" move the selection marks.
    LongnameEdit->setValidator(new LongNameValidator(LongnameEdit));
    auto* namesLayout = new QGridLayout(GroupBox2);
    namesLayout->addWidget(Label1, 0, 0);
    namesLayout->addWidget(ShortnameLabel, 0, 1);
    namesLayout->addWidget(Label2, 1, 0);
    namesLayout->addWidget(LongnameEdit, 1, 1);
    namesLayout->setColumnStretch(1, 1);

    GroupBox3 = new QGroupBox(u("Valitse lisättävä toiminta"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    NextItemList = new QListWidget(GroupBox3);
    NextItemList->setObjectName(QStringLiteral("NextItemList"));
    NextPointList = new QListWidget(GroupBox3);
    NextPointList->setObjectName(QStringLiteral("NextPointList"));
    AddBtn = new QPushButton(u("Lisää"), GroupBox3);
    AddBtn->setObjectName(QStringLiteral("AddBtn"));
    AddBtn->setToolTip(u("Lisää piste"));
    DeleteBtn = new QPushButton(QStringLiteral("Poista"), GroupBox3);
    DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    DeleteBtn->setToolTip(QStringLiteral("Poista piste"));
    ChangeBtn = new QPushButton(QStringLiteral("Vaihda"), GroupBox3);
    ChangeBtn->setObjectName(QStringLiteral("ChangeBtn"));
    ChangeBtn->setToolTip(QStringLiteral("Vaihda piste"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(AddBtn);
    buttons->addWidget(DeleteBtn);
    buttons->addWidget(ChangeBtn);
    buttons->addStretch();
    auto* chooseLayout = new QGridLayout(GroupBox3);
    chooseLayout->addWidget(NextItemList, 0, 0, 1, 2);
    chooseLayout->addWidget(NextPointList, 1, 0);
    chooseLayout->addLayout(buttons, 1, 1);
    chooseLayout->setRowStretch(0, 3);
    chooseLayout->setRowStretch(1, 2);

    VirtualPointsCB = new QCheckBox(u("Näytä virtuaalipisteet"), this);
    VirtualPointsCB->setObjectName(QStringLiteral("VirtualPointsCB"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Peruuta"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter in an edit presses nothing; Escape is the dialog's own "Peruuta".
    for (QPushButton* b : {AddBtn, DeleteBtn, ChangeBtn, btnOK, btnCancel})
        b->setAutoDefault(false);

    auto* right = new QVBoxLayout;
    right->addWidget(GroupBox2);
    right->addWidget(GroupBox3, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(EditGroupBox, 4);
    middle->addLayout(right, 5);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(VirtualPointsCB);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto* top = new QVBoxLayout(this);
    top->setMenuBar(MainMenu);
    top->addWidget(GroupBox1);
    top->addLayout(middle, 1);
    top->addLayout(bottom);
    setFixedSize(655, 455 + MainMenu->sizeHint().height());

    connect(NewNameMenu, &QAction::triggered, this, &TManualCreateForm::NewNameMenuClick);
    connect(DeleteMenu, &QAction::triggered, this, &TManualCreateForm::DeleteMenuClick);
    connect(ChangeMenu, &QAction::triggered, this, &TManualCreateForm::ChangeMenuClick);
    connect(ConfigTree, &QTreeWidget::itemSelectionChanged, this,
            &TManualCreateForm::ConfigTreeGetSelectedIndex);
    connect(NextItemList, &QListWidget::currentRowChanged, this,
            &TManualCreateForm::NextItemListClick);
    connect(AddBtn, &QPushButton::clicked, this, &TManualCreateForm::AddBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TManualCreateForm::DeleteMenuClick);
    connect(ChangeBtn, &QPushButton::clicked, this, &TManualCreateForm::ChangeMenuClick);
    connect(LongnameEdit, &QLineEdit::textEdited, this, &TManualCreateForm::LongnameEditKeyUp);
    connect(VirtualPointsCB, &QCheckBox::clicked, this, &TManualCreateForm::VirtualPointsCBClick);
    connect(btnOK, &QPushButton::clicked, this, &TManualCreateForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TManualCreateForm::btnCancelClick);
}

void TManualCreateForm::PlaceWindow() {
    const WindowPlace place = IniFile(programPath_).ReadManualCreatePosition();
    if (place.left != -1 && place.top != -1) {
        move(place.left, place.top);
        return;
    }
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect desktop = screen->availableGeometry();
    move(desktop.center() - QPoint(width() / 2, height() / 2));
}

// --- the main window's calls ---------------------------------------------------------------

void TManualCreateForm::SetFirmwareVersion(int version) {
    Model->SetVersion(version);
}

void TManualCreateForm::LoadEntity(Tables* tables, int index) {
    EntityIndex = index;
    DocTables = tables;
    if (tables != nullptr)
        OwnTables = *tables;
    Model->SetTables(&OwnTables);
    UpdateNextItems();
}

void TManualCreateForm::ParseEntityText(const QString& line) {
    const bool read = Model->ParseEntityLine(line);
    ShortnameLabel->setText(Model->shortName());
    // A loaded name is shown as it is; the refused characters go at its first edit.
    const QValidator* validator = LongnameEdit->validator();
    LongnameEdit->setValidator(nullptr);
    LongnameEdit->setText(Model->longName());
    LongnameEdit->setValidator(validator);
    EntityLine = line;
    if (Model->longName() != NewEntityLongName)
        LongNameFixed = true;
    const qsizetype equals = line.indexOf(u'=');
    const QString code = equals >= 0 ? entitytext::trim(line.mid(equals + 1)) : QString();
    BuildConfigTree();
    UpdateNextItems();
    if (!read && code.size() >= 2) {
        // What was read of it would replace the whole code on OK.
        for (QWidget* w : std::initializer_list<QWidget*>{EditGroupBox, GroupBox3, btnOK})
            w->setEnabled(false);
        platform::ui::MessageBox(
            u("Toimintakokonaisuuden koodia ei voida lukea, joten sitä ei voi muokata:\n") + code,
            u("Virhe!"), platform::ui::Buttons::Ok, platform::ui::Icon::Error, this);
    }
}

void TManualCreateForm::GetEntity(CONFIGSTRING& entity) {
    entity.shortName = ShortnameLabel->text();
    entity.longName = EntityLongName(LongnameEdit->text());
    entity.code = entitytext::trim(EntityCode);
    if (DocTables != nullptr)
        *DocTables = OwnTables;
}

// --- the tree ------------------------------------------------------------------------------

QTreeWidgetItem* TManualCreateForm::row(int index) const {
    return index >= 0 && index < rowCount() ? Rows[static_cast<size_t>(index)] : nullptr;
}

int TManualCreateForm::RowOfItem(const QTreeWidgetItem* item) const {
    for (size_t i = 0; i < Rows.size(); ++i)
        if (Rows[i] == item)
            return static_cast<int>(i);
    return -1;
}

int TManualCreateForm::selectedRow() const {
    const QList<QTreeWidgetItem*> selected = ConfigTree->selectedItems();
    return selected.isEmpty() ? -1 : RowOfItem(selected.front());
}

void TManualCreateForm::selectRow(int index) {
    ChangeMode = false;
    {
        const QSignalBlocker block(ConfigTree);
        if (QTreeWidgetItem* item = row(index)) {
            ConfigTree->setCurrentItem(item);
            item->setSelected(true);
        } else {
            ConfigTree->clearSelection();
            ConfigTree->setCurrentItem(nullptr);
        }
    }
    ComposeEntityLine();
    UpdateNextItems();
}

void TManualCreateForm::BuildConfigTree() {
    {
        const QSignalBlocker block(ConfigTree);
        ConfigTree->clear();
        Rows.clear();
        NodeIds.clear();
        for (const Row& r : RowsOf(*Model)) {
            const PISTE node = Model->GetPiste(r.id);
            const bool top = r.parentRow < 0;
            const QStringList text{RowText(node, top)};
            auto* item = top ? new QTreeWidgetItem(ConfigTree, text)
                             : new QTreeWidgetItem(Rows[static_cast<size_t>(r.parentRow)], text);
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            item->setData(0, Qt::UserRole, static_cast<int>(Rows.size()));
            Rows.push_back(item);
            NodeIds.push_back(r.id);
        }
        ConfigTree->expandAll();
    }
    ComposeEntityLine();
}

void TManualCreateForm::ComposeEntityLine() {
    const int selected = selectedRow();
    LineHead = ShortnameLabel->text() + u' ' + LongnameEdit->text() + QStringLiteral(" = ");
    LineSelected.clear();
    LineTail.clear();
    EntityCode.clear();
    for (int r = 0; r < rowCount(); ++r) {
        const QString fragment = Model->GetPisteCode(NodeIds[static_cast<size_t>(r)]);
        EntityCode += fragment;
        if (r == selected)
            LineSelected = fragment;
        else if (selected >= 0 && r > selected)
            LineTail += fragment;
        else
            LineHead += fragment;
    }
    Model->SelectPiste(selected >= 0 ? NodeIds[static_cast<size_t>(selected)] : -1);
    EntityLine = selected >= 0 ? LineHead + u'<' + LineSelected + u'>' + LineTail : LineHead;
    DrawEntityLine();
}

void TManualCreateForm::DrawEntityLine() {
    QString html = QStringLiteral("<span style=\"white-space:pre\">") + LineHead.toHtmlEscaped();
    if (!LineSelected.isEmpty())
        html += QStringLiteral("<span style=\"color:#ff0000\">") + LineSelected.toHtmlEscaped() +
                QStringLiteral("</span>");
    html += LineTail.toHtmlEscaped() + QStringLiteral("</span>");
    KonfigStringImage->setText(html);
}

bool TManualCreateForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ConfigTree->viewport() && (event->type() == QEvent::MouseButtonPress ||
                                              event->type() == QEvent::MouseButtonDblClick)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        ConfigTreeMouseDown(mouse->button(), mouse->position().toPoint());
        return true;
    }
    if (watched == ShortnameLabel && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const QWidget* next = QApplication::focusWidget();
        // OK checks the name itself; "Peruuta" and other windows need no correct name.
        const bool checked = reason != Qt::ActiveWindowFocusReason &&
                             reason != Qt::PopupFocusReason && next != btnOK && next != btnCancel &&
                             next != nullptr;
        if (checked && !ShortNameValid())
            QTimer::singleShot(0, this, &TManualCreateForm::ShortnameLabelExit);
    }
    return QDialog::eventFilter(watched, event);
}

void TManualCreateForm::ConfigTreeMouseDown(Qt::MouseButton button, const QPoint& pos) {
    selectRow(RowOfItem(ConfigTree->itemAt(pos)));
    if (button == Qt::RightButton)
        PointMenu->popup(ConfigTree->viewport()->mapToGlobal(pos));
}

void TManualCreateForm::ConfigTreeGetSelectedIndex() {
    // A keyboard move: the new row is where the next point goes, as after a click.
    ChangeMode = false;
    ComposeEntityLine();
    UpdateNextItems();
}

bool TManualCreateForm::ConfigTreeEditing() {
    return selectedRow() >= 0;
}

void TManualCreateForm::ConfigTreeEdited(int rowIndex, const QString& typed) {
    QTreeWidgetItem* edited = row(rowIndex);
    if (edited == nullptr)
        return;
    const PISTE node = Model->GetPiste(NodeIds[static_cast<size_t>(rowIndex)]);
    const std::optional<QString> name = RenamedName(node.kind, typed);
    if (!name)
        return;
    const QString oldText = edited->text(0);
    Model->SetPisteName(node.id, *name);
    const QString newText = RenamedRowText(*name, node);
    for (QTreeWidgetItem* item : Rows)
        if (item->text(0) == oldText)
            item->setText(0, newText);
}

void TManualCreateForm::NewNameMenuClick() {
    if (!ConfigTreeEditing())
        return;
    ConfigTree->editItem(row(selectedRow()), 0);
}

// --- what may follow -----------------------------------------------------------------------

void TManualCreateForm::UpdateNextItems() {
    // New lists replace an exchange's list of points.
    ChangeMode = false;
    const int selected = selectedRow();
    NextItemsText =
        Model->ListNextItems(selected >= 0 ? NodeIds[static_cast<size_t>(selected)] : 0);
    SelectedRow = selected >= 0 ? selected : rowCount();
    FillNextItemList();
}

void TManualCreateForm::FillNextItemList() {
    const QSignalBlocker blockItems(NextItemList);
    NextItemList->clear();
    NextPointList->clear();
    if (!ReadItemList(NextItemsText, NextItems))
        NextItems.clear();
    for (const ListedItem& item : NextItems)
        AddLine(NextItemList, ItemLine(item));
}

void TManualCreateForm::NextItemListClick() {
    if (ChangeMode)
        return;
    FillNextPointList();
}

void TManualCreateForm::FillNextPointList() {
    NextPointList->clear();
    const int chosen = NextItemList->currentRow();
    if (chosen < 0 || chosen >= static_cast<int>(NextItems.size()))
        return;
    for (const ListedEntry& entry : NextItems[static_cast<size_t>(chosen)].entries)
        AddLine(NextPointList, entry.text);
}

QString TManualCreateForm::ParseLine() const {
    return ShortnameLabel->text().leftJustified(ShortNameLength, u' ', true) + u' ' +
           LongnameEdit->text() + QStringLiteral(" = ") + EntityCode;
}

void TManualCreateForm::AddBtnClick() {
    if (ChangeMode) {
        ApplyPointChange();
        return;
    }
    const int chosenItem = NextItemList->currentRow();
    const int chosenPoint = NextPointList->currentRow();
    if (chosenItem < 0 || chosenItem >= static_cast<int>(NextItems.size()))
        return;
    const ListedItem& item = NextItems[static_cast<size_t>(chosenItem)];
    if (chosenPoint < 0 || chosenPoint >= static_cast<int>(item.entries.size()))
        return;
    const ListedEntry& entry = item.entries[static_cast<size_t>(chosenPoint)];
    const QString fragment = AddedFragment(item, entry);
    if (fragment.size() < 2)
        return;

    QStringList before;
    for (const QTreeWidgetItem* r : Rows)
        before << r->text(0);
    const TkTable modelBefore = *Model;
    const Tables tablesBefore = OwnTables;
    const auto refuse = [&] {
        *Model = modelBefore;
        OwnTables = tablesBefore;
    };

    // Read the line back, so that the model's nodes follow the rows; the read numbers the
    // nodes anew, so the parent is found by its row.
    if (!Model->ParseEntityLine(ParseLine()) && !EntityCode.isEmpty()) {
        refuse();
        return;
    }
    const std::vector<Row> rows = RowsOf(*Model);
    const int parent =
        SelectedRow < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(SelectedRow)].id : 0;
    const QString line = Model->GenerateEntityCode(parent, fragment, entry.text);
    if (line.isEmpty()) {
        refuse();
        return;
    }
    EntityLine = line;
    BuildConfigTree();
    if (!LongNameFixed && !Rows.empty())
        SetLongName(LongNameFromPointName(Model->GetPiste(NodeIds.front()).name));

    int added = 0;
    while (added < rowCount() && added < before.size() &&
           Rows[static_cast<size_t>(added)]->text(0) == before[added])
        ++added;
    selectRow(added);
}

void TManualCreateForm::SetLongName(const QString& name) {
    LongnameEdit->setText(name);
    ComposeEntityLine();
}

// --- remove and exchange -------------------------------------------------------------------

void TManualCreateForm::RefreshTablesFromDocument(int removedId) {
    Model->CopyTables(removedId, DocTables);
    for (const PISTE& node : Model->nodes())
        if (Tables::PointRef entry = OwnTables.point(node.kind, node.number))
            *entry.name = node.name;
    Model->CommitNodesToTables();
}

void TManualCreateForm::DeleteMenuClick() {
    const int selected = selectedRow();
    if (selected < 0)
        return;
    RefreshTablesFromDocument(NodeIds[static_cast<size_t>(selected)]);
    BuildConfigTree();
    UpdateNextItems();
}

void TManualCreateForm::ChangeMenuClick() {
    const int selected = selectedRow();
    if (selected < 0 || ChangeMode)
        return;
    const PISTE node = Model->GetPiste(NodeIds[static_cast<size_t>(selected)]);
    ChangeMode = true;
    ChangeNodeId = node.id;
    NextItemsText.clear();
    NextItems.clear();
    {
        const QSignalBlocker block(NextItemList);
        NextItemList->clear();
        AddLine(NextItemList, QStringLiteral("Valitse uusi piste"));
    }
    NextPointList->clear();
    for (const QString& candidate : ExchangeCandidates(OwnTables, node))
        AddLine(NextPointList, candidate);
}

void TManualCreateForm::ApplyPointChange() {
    const QListWidgetItem* chosen = NextPointList->currentItem();
    if (chosen == nullptr)
        return;
    PISTE node = Model->GetPiste(ChangeNodeId);
    const QString code = ExchangedCode(node, chosen->text());
    if (node.id < 0 || code.isEmpty())
        return;
    const TkTable modelBefore = *Model;
    const Tables tablesBefore = OwnTables;
    node.code = code;
    int consumed = 0;
    node.number = TkTable::ReadTokenNumber(code, QString(node.kind), consumed);
    if (!Model->UpdatePiste(node)) {
        *Model = modelBefore;
        OwnTables = tablesBefore;
        return;
    }
    {
        const QSignalBlocker block(NextItemList);
        NextItemList->clear();
    }
    NextPointList->clear();
    RefreshTablesFromDocument(0);
    BuildConfigTree();
}

// --- names and closing ---------------------------------------------------------------------

bool TManualCreateForm::ShortNameValid() const {
    return ShortnameLabel->text().size() == ShortNameLength;
}

void TManualCreateForm::ShowShortNameMessage() {
    platform::ui::MessageBox(u("Lyhytnimi on 5 merkkiä pitkä."), u("Virhe!"),
                             platform::ui::Buttons::Ok, platform::ui::Icon::Information, this);
    ShortnameLabel->setFocus(Qt::OtherFocusReason);
}

void TManualCreateForm::ShortnameLabelExit() {
    if (isVisible() && !ShortNameValid())
        ShowShortNameMessage();
}

void TManualCreateForm::LongnameEditKeyUp() {
    LongNameFixed = true;
    ComposeEntityLine();
}

void TManualCreateForm::VirtualPointsCBClick() {
    Model->SetShowVirtual(VirtualPointsCB->isChecked());
    UpdateNextItems();
}

void TManualCreateForm::btnOKClick() {
    if (!ShortNameValid()) {
        ShowShortNameMessage();
        return;
    }
    accept();
}

void TManualCreateForm::btnCancelClick() {
    // Nothing of the edit has reached the document.
    reject();
}

void InstallManualCreateForm(const QString& programPath) {
    Services().createEditor = [programPath](QWidget* owner) -> std::unique_ptr<EntityEditor> {
        return std::make_unique<TManualCreateForm>(owner, programPath);
    };
}

} // namespace designer

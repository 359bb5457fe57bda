/*
 * Runs the dialog in which a pressed tree leaf becomes finished entities. The leaf's id leads to a
 * dispatch row and a page kind, and the page table turns that kind into a live page that works on
 * staging_, a copy of the document's tables. The step buttons are passed on to the live page, and
 * the finish button has it build, checks that the outcome fits and stores it in the result fields.
 * Init must come before a page is opened, since it supplies the short name and the tables to copy.
 * Closing the dialog frees the page but leaves the results and staging_ for the caller to read.
 */
#include "designer/creation/TWizardConfigForm.h"

#include "designer/blocks/TBinaarikytkinForm.h"
#include "designer/blocks/TErillispoistoForm.h"
#include "designer/blocks/TKompensaattoriForm.h"
#include "designer/blocks/TMittauksetForm.h"
#include "designer/blocks/TPID_SaatoForm.h"
#include "designer/blocks/TRistiriitaForm.h"
#include "designer/blocks/TSykaysReleForm.h"
#include "designer/creation/ClipboardNotice.h"
#include "designer/creation/TKaksireleohjausForm.h"
#include "designer/creation/TKosketinhalytysForm.h"
#include "designer/creation/TKosteusvalvontaForm.h"
#include "designer/creation/TMurtohalytysForm.h"
#include "designer/creation/TPulssimittausForm.h"
#include "designer/creation/TTermToimintoForm.h"
#include "designer/creation/TYksireleohjausForm.h"
#include "designer/creation/TYleisreleForm.h"
#include "designer/document/ConfigDocument.h"
#include "platform/ui/MessageBox.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

namespace designer {

namespace {

using PageFactory = std::unique_ptr<TFunctionPageForm> (*)(WizardButtons&, const DesignerContext&);
using PageSetup = void (*)(TFunctionPageForm&, const QString& shortName, Tables* tables,
                           const DispatchRow& row);

// The built page classes, how each is made and set up. A page made visible only after its
// set-up says so.
struct PageClass {
    PageKind kind;
    PageFactory create;
    // Takes the base type and casts down unchecked, so create and setup in one row must be
    // instances for the same class.
    PageSetup setup;
    // False shows the page and activates its first step before setup runs, true does both
    // afterwards. Rows that leave it out get false.
    bool visibleAfterSetup = false;
};

// Gives all page classes one creation signature. No parent is passed: the unique_ptr owns the
// page, and OpenPage's layout makes it a child of the host later.
template <typename Page>
std::unique_ptr<TFunctionPageForm> Make(WizardButtons& buttons, const DesignerContext& context) {
    return std::make_unique<Page>(buttons, context);
}

// (shortName, tables, title, defaultLongName)
template <typename Page>
void SetupWithTitleAndName(TFunctionPageForm& page, const QString& shortName, Tables* tables,
                           const DispatchRow& row) {
    static_cast<Page&>(page).SetupFunctionPages(shortName, tables, QString::fromUtf8(row.title),
                                                QString::fromUtf8(row.defaultLongName));
}

// (shortName, tables, title)
template <typename Page>
void SetupWithTitle(TFunctionPageForm& page, const QString& shortName, Tables* tables,
                    const DispatchRow& row) {
    static_cast<Page&>(page).SetupFunctionPages(shortName, tables, QString::fromUtf8(row.title));
}

// (shortName, tables, node id)
template <typename Page>
void SetupWithNodeId(TFunctionPageForm& page, const QString& shortName, Tables* tables,
                     const DispatchRow& row) {
    static_cast<Page&>(page).SetupFunctionPages(shortName, tables, row.id);
}

// (shortName, tables)
template <typename Page>
void SetupWithTables(TFunctionPageForm& page, const QString& shortName, Tables* tables,
                     const DispatchRow&) {
    static_cast<Page&>(page).SetupFunctionPages(shortName, tables);
}

// FindPageClass searches by kind, so the order of rows is free. A kind without a row makes
// OpenPage return false, and the user is told that the function is not available yet.
const PageClass kPageClasses[] = {
    {PageKind::Binaarikytkin, &Make<TBinaarikytkinForm>, &SetupWithTables<TBinaarikytkinForm>},
    {PageKind::Erillispoisto, &Make<TErillispoistoForm>,
     &SetupWithTitleAndName<TErillispoistoForm>},
    {PageKind::Kompensaattori, &Make<TKompensaattoriForm>, &SetupWithTitle<TKompensaattoriForm>},
    {PageKind::PKompensaattori, &Make<TPKompensaattoriForm>, &SetupWithTitle<TPKompensaattoriForm>},
    {PageKind::PID_Saato, &Make<TPID_SaatoForm>, &SetupWithTitle<TPID_SaatoForm>},
    {PageKind::Kaksireleohjaus, &Make<TKaksireleohjausForm>,
     &SetupWithTitleAndName<TKaksireleohjausForm>},
    {PageKind::Kosketinhalytys, &Make<TKosketinhalytysForm>,
     &SetupWithTitleAndName<TKosketinhalytysForm>},
    {PageKind::Kosteusvalvonta, &Make<TKosteusvalvontaForm>,
     &SetupWithTables<TKosteusvalvontaForm>},
    {PageKind::Mittaukset, &Make<TMittauksetForm>, &SetupWithTitleAndName<TMittauksetForm>},
    {PageKind::Murtohalytys, &Make<TMurtohalytysForm>, &SetupWithTables<TMurtohalytysForm>},
    {PageKind::Ristiriita, &Make<TRistiriitaForm>, &SetupWithTables<TRistiriitaForm>},
    {PageKind::Pulssimittaus, &Make<TPulssimittausForm>,
     &SetupWithTitleAndName<TPulssimittausForm>},
    {PageKind::SykaysRele, &Make<TSykaysReleForm>, &SetupWithTables<TSykaysReleForm>},
    {PageKind::TermToiminto, &Make<TTermToimintoForm>, &SetupWithNodeId<TTermToimintoForm>, true},
    {PageKind::Yksireleohjaus, &Make<TYksireleohjausForm>,
     &SetupWithTitleAndName<TYksireleohjausForm>},
    {PageKind::Yleisrele, &Make<TYleisreleForm>, &SetupWithTitleAndName<TYleisreleForm>},
};

const PageClass* FindPageClass(PageKind kind) {
    for (const PageClass& c : kPageClasses)
        if (c.kind == kind)
            return &c;
    return nullptr;
}

// Wide enough for the longest leaf in the suite's fonts.
constexpr int kLeftWidth = 240;
// Wide enough for the pages' longest choices ("Hälytysten määrä rajoitettu ...").
constexpr int kPageWidth = 490;
// A lower limit for the width. The panel, the page and 8 spare pixels come to 240 + 490 + 8 = 738
// as well, so a wider panel or page widens the window.
constexpr int kClientWidth = 738;
constexpr int kClientHeight = 383;
constexpr int kToolBarHeight = 30;

QPushButton* ToolButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setMinimumSize(75, 23);
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter in a page's name
    // field would then click one of them.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TWizardConfigForm::TWizardConfigForm(DesignerContext& context, QWidget* owner)
    : QDialog(owner), context_(context) {
    setObjectName(QStringLiteral("WizardConfigForm"));
    setWindowTitle(QStringLiteral("Ohjattu toiminnan luominen"));
    // CustomizeWindowHint drops the default title-bar buttons, so the window has a title but no
    // close button. Escape still ends it through reject.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // Qt scales the windows by the device pixel ratio, so the screen's font size is the logical
    // dots per inch before that scaling.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A logical 96 dpi at a ratio of 1.25 gives 120 and passes; at 1.5 it gives 144 and brings up
    // the notice. Without a screen 96 is assumed. The notice does not stop the dialog from being
    // built.
    const int dpi =
        screen ? static_cast<int>(screen->logicalDotsPerInch() * screen->devicePixelRatio()) : 96;
    if (dpi > 120)
        platform::ui::MessageBox(
            QStringLiteral("Tietokoneesi fonttikoko on suurempi kuin 120dbi. Tästä johtuen "
                           "ohjatut toiminnot eivät näy välttämättä oikein. Vaihda fonttikoko "
                           "kork. 120dbi:ksi valitsemalla ohjauspaneelista näyttö."),
            QStringLiteral("Näytön fonttikoko"), platform::ui::Buttons::Ok,
            platform::ui::Icon::None, this);
    // The panel's width is in scaled pixels already.
    const int leftWidth = kLeftWidth;

    auto* outer = new QVBoxLayout(this);
    // This top margin of 2 and the spacing of 2 below are the 4 pixels that OpenPage takes off the
    // page's height.
    outer->setContentsMargins(0, 2, 0, 0);
    outer->setSpacing(2);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    outer->addLayout(body, 1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->tabBar()->hide();
    PageControl1->setFixedWidth(leftWidth);
    RelayPage = new QWidget;
    RelayPage->setObjectName(QStringLiteral("RelayPage"));
    PageControl1->addTab(RelayPage, QStringLiteral("Reletoiminnot"));
    auto* left = new QVBoxLayout(RelayPage);
    left->setContentsMargins(4, 4, 4, 4);
    Label14 = new QLabel(QStringLiteral("Valitse toiminto:"), RelayPage);
    Label14->setObjectName(QStringLiteral("Label14"));
    left->addWidget(Label14);
    RxTreeView = new QTreeWidget(RelayPage);
    RxTreeView->setObjectName(QStringLiteral("RxTreeView"));
    RxTreeView->setHeaderHidden(true);
    RxTreeView->setIndentation(19);
    RxTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    left->addWidget(RxTreeView);
    for (const TreeGroup& group : FunctionTree()) {
        auto* node = new QTreeWidgetItem(RxTreeView, {QString::fromUtf8(group.text)});
        // Headings carry -1, the same value SelectedId gives when nothing is current, so one test
        // turns both away.
        node->setData(0, Qt::UserRole, -1);
        for (const TreeLeaf& leaf : group.leaves) {
            auto* item = new QTreeWidgetItem(node, {QString::fromUtf8(leaf.text)});
            item->setData(0, Qt::UserRole, leaf.id);
        }
    }
    RxTreeView->expandAll();
    // Makes a heading current, so no function counts as selected when the dialog opens.
    RxTreeView->setCurrentItem(RxTreeView->topLevelItem(0));
    body->addWidget(PageControl1);

    auto* pageHost = new QWidget(this);
    // OpenPage finds the host by this object name, so the two strings must stay equal.
    pageHost->setObjectName(QStringLiteral("PageHost"));
    pageHost->setFixedWidth(kPageWidth);
    pageHost->setLayout(new QVBoxLayout);
    pageHost->layout()->setContentsMargins(0, 0, 0, 0);
    body->addWidget(pageHost);
    body->addStretch(1);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(kToolBarHeight);
    auto* spacer = new QWidget(ToolBar1);
    // The expanding spacer takes up the free width and pushes the buttons to the right edge.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolBar1->addWidget(spacer);
    WizardHelpBtn = ToolButton(QString(), QStringLiteral("WizardHelpBtn"), ToolBar1);
    WizardCancelBtn =
        ToolButton(QStringLiteral("Peruuta"), QStringLiteral("WizardCancelBtn"), ToolBar1);
    PreviousBtn =
        ToolButton(QStringLiteral("< Edellinen"), QStringLiteral("PreviousBtn"), ToolBar1);
    NextBtn = ToolButton(QStringLiteral("Seuraava >"), QStringLiteral("NextBtn"), ToolBar1);
    WizardOKBtn = ToolButton(QStringLiteral("Valmis"), QStringLiteral("WizardOKBtn"), ToolBar1);
    // A widget in a QToolBar is shown and hidden through the action that addWidget returns; hiding
    // the button itself would not last.
    ToolBar1->addWidget(WizardHelpBtn)->setVisible(false);
    for (QPushButton* b : {WizardCancelBtn, PreviousBtn, NextBtn, WizardOKBtn})
        ToolBar1->addWidget(b);
    PreviousBtn->setEnabled(false);
    NextBtn->setEnabled(false);
    WizardOKBtn->setEnabled(false);
    outer->addWidget(ToolBar1);

    setFixedSize(std::max(kClientWidth, leftWidth + kPageWidth + 8), kClientHeight);

    // itemPressed comes from the mouse, so moving through the tree with the arrow keys opens no
    // page.
    connect(RxTreeView, &QTreeWidget::itemPressed, this, [this] { RxTreeViewMouseDown(); });
    connect(NextBtn, &QPushButton::clicked, this, &TWizardConfigForm::NextBtnClick);
    connect(PreviousBtn, &QPushButton::clicked, this, &TWizardConfigForm::PreviousBtnClick);
    connect(WizardOKBtn, &QPushButton::clicked, this, &TWizardConfigForm::WizardOKBtnClick);
    connect(WizardCancelBtn, &QPushButton::clicked, this, &TWizardConfigForm::WizardCancelBtnClick);
}

// page_ is a member and is deleted before the QDialog base deletes its child widgets, so the host
// does not delete a page that the unique_ptr still owns.
TWizardConfigForm::~TWizardConfigForm() = default;

// Keeps the pointer and copies the tables at once. The tables must outlive the dialog's use,
// because ResetStaging reads them again for each opened page and after each failed build.
void TWizardConfigForm::Init(const QString& shortName, Tables* tables) {
    ShortName = shortName;
    PointTables = tables;
    ResultValid = false;
    ResetStaging();
}

// Sets count even when it returns false, so the caller has to go by the return value. Entries of
// results from count upwards are left as they were.
bool TWizardConfigForm::GetResults(WizardResults& results, int& count) {
    count = ResultCount;
    for (int i = 0; i < ResultCount && i < WizardResultCount; ++i)
        results[static_cast<size_t>(i)] = Results[static_cast<size_t>(i)];
    return ResultValid;
}

// Compares leaves only, so the -1 of a heading is not found through it. An unknown id gives null.
QTreeWidgetItem* TWizardConfigForm::LeafItem(int id) const {
    for (int g = 0; g < RxTreeView->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = RxTreeView->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->data(0, Qt::UserRole).toInt() == id)
                return group->child(i);
    }
    return nullptr;
}

int TWizardConfigForm::SelectedId() const {
    const QTreeWidgetItem* item = RxTreeView->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

// Assigns into the same object, so the pointer a live page holds to staging_ stays valid and the
// page sees the restored tables. Without document tables the copy is an empty one.
void TWizardConfigForm::ResetStaging() {
    staging_ = PointTables ? *PointTables : Tables();
    alarmClock_ = false;
}

void TWizardConfigForm::RxTreeViewMouseDown() {
    if (SelectedId() == -1)
        return;
    NextBtn->setEnabled(true);
    ShowFunctionPage(true);
}

void TWizardConfigForm::ShowFunctionPage(bool show) {
    const int id = show ? SelectedId() : -5;
    // Pressing the leaf that is already open keeps the page and what was typed on it.
    if (show && (id == lastFunctionId_ || id == -1))
        return;
    // The old page goes before the checks, so a refused choice leaves the right side empty rather
    // than showing the former function.
    page_.reset();
    pageKind_.reset();
    if (!show) {
        lastFunctionId_ = -5;
        return;
    }
    // Stored before the checks, so a second press on a leaf that was just refused does not repeat
    // the message.
    lastFunctionId_ = id;
    int needed = 0;
    if (!IsFunctionSupported(id, context_.DeviceVersion(), needed)) {
        platform::ui::ShowMessage(UnsupportedFunctionMessage(needed), this);
        return;
    }
    NextBtn->setEnabled(true);
    const DispatchRow* row = FindDispatchRow(id);
    if (!row)
        return;
    const std::optional<PageKind> kind = DispatchedPage(id, context_.DeviceVersion());
    if (!OpenPage(*row, *kind))
        platform::ui::ShowMessage(NotYetAvailable, this);
}

bool TWizardConfigForm::OpenPage(const DispatchRow& row, PageKind kind) {
    const PageClass* pageClass = FindPageClass(kind);
    if (!pageClass)
        return false;
    // Off until the new page turns it on through WizardButtons, so a half-filled page cannot be
    // finished.
    WizardOKBtn->setEnabled(false);
    // Every page starts from the document's tables, whatever an earlier page staged.
    ResetStaging();
    page_ = pageClass->create(*this, context_);
    pageKind_ = kind;
    QWidget* host = findChild<QWidget*>(QStringLiteral("PageHost"));
    host->layout()->addWidget(page_.get());
    // The window's 383 less the 4 pixels of margin and spacing and the tool bar's 30 leaves 349.
    page_->setFixedSize(kPageWidth, height() - 4 - ToolBar1->height());
    if (!pageClass->visibleAfterSetup) {
        page_->show();
        page_->PageControl1->ActivateFirstStep();
    }
    // The page gets the staging copy, not the document's tables, so its writes can be dropped if
    // the build fails.
    pageClass->setup(*page_, ShortName, &staging_, row);
    if (pageClass->visibleAfterSetup) {
        page_->show();
        page_->PageControl1->ActivateFirstStep();
    }
    return true;
}

void TWizardConfigForm::NextBtnClick() {
    // The button can be enabled with no page open, for example after a function the device does
    // not support was pressed.
    if (page_)
        page_->NextWizardPage();
}

void TWizardConfigForm::PreviousBtnClick() {
    if (page_)
        page_->PrevWizardPage();
}

// Counts the slots the build will take. An alarm clock that is not yet present needs a free time
// program and one more slot: 2 entities plus a new clock make 3, which is refused with 2 slots
// free and accepted with 3.
bool TWizardConfigForm::CheckFits(const PageBuild& build) {
    int needed = build.count;
    if (build.alarmClock) {
        const AlarmClockPlace place = FindAlarmClockPlace(context_.EntityCodes(), staging_);
        if (!place.present && place.program == 0) {
            platform::ui::ShowMessage(NoTimeProgramForAlarmClock, this);
            return false;
        }
        if (!place.present)
            ++needed;
    }
    if (needed > context_.FreeEntitySlots()) {
        const DocumentMessage m = EntityListFullMessage(context_.MessageLanguage());
        platform::ui::MessageBox(m.text, m.caption, platform::ui::Buttons::Ok,
                                 platform::ui::Icon::Error, this);
        return false;
    }
    return true;
}

void TWizardConfigForm::WizardOKBtnClick() {
    // Cleared first, so none of the early returns below leaves the results of an earlier attempt
    // marked as valid.
    ResultValid = false;
    ResultCount = 0;
    // With no page the dialog still closes as accepted, but ResultValid stays false, so the caller
    // must ask GetResults as well as look at the exec code.
    if (!page_) {
        accept();
        return;
    }
    PageBuild build;
    const bool built = page_->BuildFunctionEntities(build);
    if (!built || build.count < 1) {
        if (!build.failure.isEmpty())
            platform::ui::ShowMessage(build.failure, this);
        // The page stays open for another try. Without the reset, whatever the failed build had
        // already put into the tables would still be there next time.
        ResetStaging();
        return;
    }
    if (!CheckFits(build)) {
        ResetStaging();
        return;
    }
    // Shown once the build is known to fit, so the user gets no advice about a function that was
    // refused.
    for (const QString& notice : build.notices)
        platform::ui::ShowMessage(notice, this);
    if (build.clipboardOffer)
        ShowClipboardNotice(*build.clipboardOffer, this);
    Results = build.results;
    ResultCount = std::min(build.count, WizardResultCount);
    alarmClock_ = build.alarmClock;
    ResultValid = true;
    // Must come last: accept runs done, which deletes the page.
    accept();
}

void TWizardConfigForm::WizardCancelBtnClick() {
    reject();
}

// QDialog's accept and reject both end here, so the page is freed however the dialog is closed.
void TWizardConfigForm::done(int result) {
    ShowFunctionPage(false);
    QDialog::done(result);
}

void InstallWizard() {
    // Each call makes a new dialog. The returned pointer owns it although owner is its Qt parent,
    // so the caller must let go of it before owner is destroyed.
    Services().createWizard = [](QWidget* owner, DesignerContext& context) {
        return std::unique_ptr<EntityWizard>(std::make_unique<TWizardConfigForm>(context, owner));
    };
}

} // namespace designer

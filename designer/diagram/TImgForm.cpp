/*
 * Shows a controller's wiring on two pages of one window, a terminal picture and a diagram with
 * drawing tools, and copies, prints or exports the page in front. The accessory switches live in
 * the diagram page's data: a click, a loaded file or a refresh changes them there, and
 * ApplyAccessories() then brings the buttons, both pages and the size limit into line.
 * RefreshFromConfiguration() supplies the tables and titles, which are kept by pointer. Titles
 * pass both ways between title block and configuration, with holdTitles_ keeping the window's own
 * changes from counting as edits.
 */
#include "designer/diagram/TImgForm.h"

#include "designer/diagram/AccessorySwitches.h"
#include "designer/diagram/TForm_IO_Names.h"
#include "designer/diagram/TKytk_KaavioForm.h"
#include "designer/diagram/TKytk_KuvaForm.h"

#include "designer/diagram/DiagramArt.h"
#include "designer/document/IniFile.h"
#include "platform/ui/MessageBox.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>

namespace designer {

namespace {

constexpr int kToolBarHeight = 32;
constexpr int kDefaultWidth = 466;

// The part of the terminal picture that is printed, copied and exported.
constexpr QSize kTerminalPictureSize(770, 494);

// The title block's edits, whose frames stay out of a captured diagram.
constexpr const char* kTitleEdits[] = {"CompanyEdit", "AddressEdit",       "Kohde1Edit",
                                       "Kohde2Edit",  "Sisalto1Edit",      "Sisalto2Edit",
                                       "PvmEdit",     "SuunnittelijaEdit", "PiirNroEdit"};

} // namespace

// The order matters. The toolbar and menus come before the pages, because CreateDiagramPage() ends
// in ApplyAccessories(), which sets the buttons, and the page handlers set the menu items. The
// picture page comes before the diagram page, as ApplyAccessories() also shows and hides panels on
// it. An empty program path means that no settings are read or written.
TImgForm::TImgForm(PictureWindowOwner* owner, const QString& programPath)
    : QMainWindow(nullptr), owner_(owner), programPath_(programPath) {
    setWindowTitle(QStringLiteral("VX-310 Kytkentäkuva"));
    buildToolBar();
    buildMenus();
    placeWindow();
    pages_ = new QStackedWidget(this);
    setCentralWidget(pages_);
    CreatePicturePage();
    CreateDiagramPage();
    const bool diagramPage =
        !programPath_.isEmpty() && IniFile(programPath_).ReadDrawingActivePage();
    if (diagramPage) {
        // setChecked() does not emit clicked, so the handler is called directly to bring the page,
        // menu marks and drawing tools into step.
        NaytaKaavioBtn->setChecked(true);
        NaytaKaavioBtnClick();
    } else {
        NaytaKuvaBtn->setChecked(true);
        NaytaKuvaBtnClick();
    }
}

// Stores the same values that placeWindow() gives to move() and resize(), so the window comes back
// where it was. The pages can still be asked here, since Qt deletes child widgets only after this
// body has run.
TImgForm::~TImgForm() {
    if (programPath_.isEmpty())
        return;
    IniFile settings(programPath_);
    settings.WriteDrawingFormPosition({x(), y(), width(), height()});
    settings.WriteDrawingActivePage(VisiblePage() == page_);
}

namespace {

// The usable area of the widget's screen, else of the primary screen. With no screen at all a
// fixed 1024 by 768 area stands in.
QRect desktop(const QWidget* near) {
    QScreen* screen = near && near->screen() ? near->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

// The stored place, else 466 wide beside the main window on its left; centred on the desktop
// when that puts the left or top edge off the screen.
void TImgForm::placeWindow() {
    WindowPlace place;
    if (!programPath_.isEmpty())
        place = IniFile(programPath_).ReadDrawingFormPosition();
    QRect wanted(place.left, place.top, place.width, place.height);
    // Only when neither stored size is positive does the default place apply. With the main window
    // at x = 300 the left edge would be 300 - 466 = -166, so the window is centred below instead.
    // Without an owner the left edge is -466, which always leads to centring, at a size of 466 by
    // 600.
    if (place.width <= 0 && place.height <= 0) {
        const QRect main = owner_ ? mainPlace() : QRect(0, 0, 0, 600);
        wanted = QRect(main.x() - kDefaultWidth, main.y(), kDefaultWidth, main.height());
    }
    if (wanted.left() < 0 || wanted.top() < 0) {
        const QRect area = desktop(owner_ ? owner_->MainWindow() : nullptr);
        wanted.moveTopLeft(area.center() - QPoint(wanted.width() / 2, wanted.height() / 2));
        // A window larger than the area would be centred with its corner outside it; the limits
        // keep the title bar and left edge reachable.
        wanted.moveTopLeft(
            {std::max(area.left(), wanted.left()), std::max(area.top(), wanted.top())});
    }
    resize(wanted.size());
    move(wanted.topLeft());
}

// No larger than the sheet shown, with room for the toolbar, menu and scroll bars.
void TImgForm::limitSize() {
    // Needs page_, so it can run only once the diagram page exists. It has to be called again
    // whenever battery backup changes, because the sheet's width changes with it; a window larger
    // than the new maximum is shrunk by Qt.
    const int sheetWidth = page_->BatteryBackupShown() ? kBatterySheetWidth : kSheetWidth;
    setMaximumSize(sheetWidth + 30, kSheetHeight + 100);
}

// The caller must have checked owner_. An owner without a main window gives an empty rectangle.
QRect TImgForm::mainPlace() const {
    const QWidget* main = owner_->MainWindow();
    return main ? QRect(main->x(), main->y(), main->width(), main->height()) : QRect();
}

void TImgForm::Palautaoletuskoko1Click() {
    const QRect main = owner_ ? mainPlace() : QRect();
    // Without a main window the present height is kept. The resize comes first because the move
    // uses the resulting width: the window is set against the left side of the main window, or at
    // x = 0 if there is too little room, as with the main window at x = 300 and a width of 466.
    resize(kDefaultWidth, main.height() > 0 ? main.height() : height());
    move(std::max(0, main.x() - width()), main.y());
}

void TImgForm::CreatePicturePage() {
    picture_ = new TKytk_KuvaForm(pages_);
    pages_->addWidget(picture_);
    // The panels are bound before ApplyAccessories() first uses them, which happens when the
    // diagram page is made.
    picture_->BindTerminalPanels();
    picturePageMade = true;
}

void TImgForm::CreateDiagramPage() {
    // page_ is assigned only after the page's constructor has returned, so accessories() and the
    // other methods that go through page_ cannot be used while that constructor runs.
    page_ = new TKytk_KaavioForm(*this, pages_);
    pages_->addWidget(page_);
    // The switches in their design states, battery backup off.
    accessories() = Accessories{};
    ApplyAccessories();
}

QWidget* TImgForm::VisiblePage() const {
    return pages_->currentWidget();
}

bool TImgForm::DrawingToolsShown() const {
    // The first tool can answer for all six, since showDrawingTools() always sets them alike.
    return toolActions_[0]->isVisible();
}

// A widget in a toolbar is shown or hidden through the action that addWidget() returned; setting
// the button's own visibility would not last.
void TImgForm::showDrawingTools(bool shown) {
    for (QAction* action : toolActions_)
        action->setVisible(shown);
}

// Leaves the two toolbar buttons alone: on a click they have already changed, and the menu
// handlers and the constructor set them themselves. The drawing tools are of use only on the
// diagram, so they are hidden here.
void TImgForm::NaytaKuvaBtnClick() {
    pages_->setCurrentWidget(picture_);
    Kytkentkuva1->setChecked(true);
    Kytkentkaavio1->setChecked(false);
    showDrawingTools(false);
}

void TImgForm::NaytaKaavioBtnClick() {
    pages_->setCurrentWidget(page_);
    Kytkentkaavio1->setChecked(true);
    Kytkentkuva1->setChecked(false);
    showDrawingTools(true);
}

// A checkable menu item toggles when it is chosen, so choosing the page already shown would clear
// its mark; the handler called here sets it again. The toolbar buttons are then set to match.
void TImgForm::Kytkentkuva1Click() {
    NaytaKuvaBtnClick();
    NaytaKuvaBtn->setChecked(true);
    NaytaKaavioBtn->setChecked(false);
}

void TImgForm::Kytkentkaavio1Click() {
    NaytaKaavioBtnClick();
    NaytaKuvaBtn->setChecked(false);
    NaytaKaavioBtn->setChecked(true);
}

void TImgForm::buildToolBar() {
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFixedHeight(kToolBarHeight);
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(9);
    QAction* added = nullptr;
    // Makes one button and leaves its toolbar action in added, from which the drawing tools'
    // actions are collected below. The glyph is used only when text is false; text buttons show
    // their caption in the small font.
    auto button = [this, &small, &added](const char* name, const QString& caption,
                                         const QString& hint, bool checkable, ToolGlyph glyph,
                                         bool text) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoRaise(true);
        b->setToolTip(hint);
        b->setCheckable(checkable);
        if (text) {
            b->setText(caption);
            b->setFont(small);
        } else {
            b->setIcon(QIcon(QPixmap::fromImage(ToolGlyphImage(glyph))));
        }
        added = ToolBar1->addWidget(b);
        return b;
    };
    PrintConfBtn = button("PrintConfBtn", {}, QStringLiteral("Tulosta kuva"), false,
                          ToolGlyph::Printer, false);
    KopioiBtn = button("KopioiBtn", {}, QStringLiteral("Kopioi kuva leikepöydälle"), false,
                       ToolGlyph::Copy, false);
    ToolBar1->addSeparator();
    NaytaKuvaBtn = button("NaytaKuvaBtn", {}, QStringLiteral("Näytä kytkentäkuva"), true,
                          ToolGlyph::TerminalPicture, false);
    NaytaKaavioBtn = button("NaytaKaavioBtn", {}, QStringLiteral("Näytä kytkentäkaavio"), true,
                            ToolGlyph::WiringDiagram, false);
    ToolBar1->addSeparator();
    Akkuvarmistus = button("Akkuvarmistus", QStringLiteral("AKKU"), QStringLiteral("Akkuvarmistus"),
                           true, {}, true);
    ModbusBtn = button("ModbusBtn", QStringLiteral("Modbus VÄYLÄ"), QStringLiteral("Väylä"), true,
                       {}, true);
    Vayla_Btn = button("Vayla_Btn", QStringLiteral("VX-470 VÄYLÄ"), QStringLiteral("Väylä"), true,
                       {}, true);
    MuuntajaBtn = button("MuuntajaBtn", QStringLiteral("MUUNTAJA"), QStringLiteral("Muuntaja"),
                         true, {}, true);
    GSM_Btn = button("GSM_Btn", QStringLiteral("MODEEMI"), QStringLiteral("GSM-modeemi "), true, {},
                     true);
    ToolBar1->addSeparator();
    SelectButton =
        button("SelectButton", {}, QStringLiteral("Valitse"), true, ToolGlyph::Select, false);
    // added still holds the action of the button just made, so it must be stored before the next
    // call to button().
    toolActions_[0] = added;
    TextButton =
        button("TextButton", QStringLiteral("A"), QStringLiteral("Teksti"), true, {}, true);
    toolActions_[1] = added;
    LineButton = button("LineButton", QStringLiteral("/"), QStringLiteral("Viiva"), true, {}, true);
    toolActions_[2] = added;
    BoxButton =
        button("BoxButton", QStringLiteral("□"), QStringLiteral("Suorakulmio"), true, {}, true);
    toolActions_[3] = added;
    PointButton =
        button("PointButton", QStringLiteral("Ø"), QStringLiteral("Ruuvi"), true, {}, true);
    toolActions_[4] = added;
    GroundButton =
        button("GroundButton", QStringLiteral("_|_"), QStringLiteral("Maa"), true, {}, true);
    toolActions_[5] = added;
    SelectButton->setChecked(true);
    // Connected to clicked and not to toggled: ApplyAccessories() sets these buttons with
    // setChecked(), which emits toggled only. Connected to toggled, the accessory handlers would
    // be called again from inside ApplyAccessories().
    connect(NaytaKuvaBtn, &QToolButton::clicked, this, [this] { NaytaKuvaBtnClick(); });
    connect(NaytaKaavioBtn, &QToolButton::clicked, this, [this] { NaytaKaavioBtnClick(); });
    connect(Akkuvarmistus, &QToolButton::clicked, this, [this] { AkkuvarmistusClick(); });
    connect(Vayla_Btn, &QToolButton::clicked, this, [this] { Vayla_BtnClick(); });
    connect(ModbusBtn, &QToolButton::clicked, this, [this] { ModbusBtnClick(); });
    connect(GSM_Btn, &QToolButton::clicked, this, [this] { GSM_BtnClick(); });
    connect(MuuntajaBtn, &QToolButton::clicked, this, [this] { MuuntajaBtnClick(); });
    connect(PrintConfBtn, &QToolButton::clicked, this, [this] { PrintConfBtnClick(); });
    connect(KopioiBtn, &QToolButton::clicked, this, [this] { KopioiBtnClick(); });

    // One group in which all may be up: pressing a button raises the others of the group.
    tools_ = {SelectButton, TextButton, LineButton, BoxButton, PointButton, GroundButton};
    for (QToolButton* tool : tools_) {
        // Raising the others makes each one that was down emit toggled(false), which returns at
        // once, so the handlers do not chase each other. A button released by the user raises
        // nothing, which is how all six can be up.
        connect(tool, &QToolButton::toggled, this, [this, tool](bool down) {
            if (!down)
                return;
            for (QToolButton* other : tools_)
                if (other != tool)
                    other->setChecked(false);
        });
    }
    // Links two buttons so that pressing either raises the other, whether by a click or by
    // setChecked().
    auto pair = [](QToolButton* a, QToolButton* b) {
        connect(a, &QToolButton::toggled, b, [b](bool down) {
            if (down)
                b->setChecked(false);
        });
        connect(b, &QToolButton::toggled, a, [a](bool down) {
            if (down)
                a->setChecked(false);
        });
    };
    pair(NaytaKuvaBtn, NaytaKaavioBtn);
}

// The print, close and view items go through the same handlers as the toolbar or the window's
// close button, so each action has one way through the code. The constructor sets the view marks
// afterwards to fit the stored page.
void TImgForm::buildMenus() {
    QMenu* tiedosto = menuBar()->addMenu(QStringLiteral("Tiedosto"));
    Viebmpmuodossa1 = tiedosto->addAction(QStringLiteral("Tallenna bmp-muodossa"));
    Viebmpmuodossa1->setObjectName(QStringLiteral("Viebmpmuodossa1"));
    connect(Viebmpmuodossa1, &QAction::triggered, this, [this] { Viebmpmuodossa1Click(); });
    tiedosto->addSeparator();
    Tulosta1 = tiedosto->addAction(QStringLiteral("Tulosta"));
    Tulosta1->setObjectName(QStringLiteral("Tulosta1"));
    connect(Tulosta1, &QAction::triggered, this, [this] { Tulosta1Click(); });
    tiedosto->addSeparator();
    Sulje1 = tiedosto->addAction(QStringLiteral("Sulje"));
    Sulje1->setObjectName(QStringLiteral("Sulje1"));
    connect(Sulje1, &QAction::triggered, this, [this] { Sulje1Click(); });
    QMenu* muokkaa = menuBar()->addMenu(QStringLiteral("Muokkaa"));
    IO_Names = muokkaa->addAction(QStringLiteral("IO-pisteiden nimet"));
    IO_Names->setObjectName(QStringLiteral("IO_Names"));
    connect(IO_Names, &QAction::triggered, this, [this] { IO_NamesClick(); });
    QMenu* nayta = menuBar()->addMenu(QStringLiteral("Näytä"));
    Kytkentkuva1 = nayta->addAction(QStringLiteral("Kytkentäkuva"));
    Kytkentkuva1->setObjectName(QStringLiteral("Kytkentkuva1"));
    Kytkentkuva1->setCheckable(true);
    Kytkentkuva1->setChecked(true);
    connect(Kytkentkuva1, &QAction::triggered, this, [this] { Kytkentkuva1Click(); });
    Kytkentkaavio1 = nayta->addAction(QStringLiteral("Kytkentäkaavio"));
    Kytkentkaavio1->setObjectName(QStringLiteral("Kytkentkaavio1"));
    Kytkentkaavio1->setCheckable(true);
    connect(Kytkentkaavio1, &QAction::triggered, this, [this] { Kytkentkaavio1Click(); });
    Palautaoletuskoko1 = nayta->addAction(QStringLiteral("Palauta oletuskoko"));
    Palautaoletuskoko1->setObjectName(QStringLiteral("Palautaoletuskoko1"));
    connect(Palautaoletuskoko1, &QAction::triggered, this, [this] { Palautaoletuskoko1Click(); });
    Pivit1 = nayta->addAction(QStringLiteral("Päivitä"));
    connect(Pivit1, &QAction::triggered, this, [this] { Pivit1Click(); });
}

// A null argument keeps the pointer from an earlier call, so (nullptr, nullptr) means "show the
// same data again". The pointers are kept and not copied, so the tables and titles must outlive
// their use here.
void TImgForm::RefreshFromConfiguration(Tables* newTables, IMGLABELS* newTitles) {
    if (newTables)
        tables = newTables;
    if (newTitles)
        titles = newTitles;
    if (owner_) {
        // The switches are fitted to how the device is reached before they are shown; without an
        // owner there is nothing to ask and they stay as they are.
        accessories() = ApplyConnectionRole(accessories(), owner_->ReachedThroughVXnet(),
                                            owner_->IsBusMaster());
        ApplyAccessories();
    }
    if (tables) {
        page_->SyncNameBoxes(*tables);
        picture_->FillTerminalPicture(*tables, DeviceIdentifier());
    }
    // From here on SetTitleData() passes titles on. Until the first refresh, it ignores them.
    refreshed = true;
}

void TImgForm::NewDiagram() {
    // While this is set SetTitleData() returns at once, so emptying the title block cannot mark
    // the configuration as changed. pushTitles() then copies the cleared titles over in one go.
    holdTitles_ = true;
    page_->ClearDiagram();
    holdTitles_ = false;
    pushTitles();
    accessories() = Accessories{};
    ApplyAccessories();
}

QString TImgForm::DeviceIdentifier() const {
    return owner_ ? owner_->DeviceIdentifier() : QString();
}

// A reference into the diagram's own data, so assigning to it changes the diagram. It needs page_,
// and each assignment has to be followed by ApplyAccessories() to become visible.
Accessories& TImgForm::accessories() {
    return page_->diagram().accessories;
}

// Shows the reason for a failure itself, so the caller needs only the result and should not show a
// second message.
bool TImgForm::SaveDiagramFile(const QString& path) {
    const DiagramFileResult result = page_->SaveDiagram(path);
    if (!result.ok)
        platform::ui::MessageBox(QStringLiteral("Kytkentäkaavion tallennus epäonnistui.\n\n") +
                                     result.error,
                                 QStringLiteral("Virhe"), platform::ui::Buttons::Ok,
                                 platform::ui::Icon::Error, messageParent());
    return result.ok;
}

// A hidden window would be a poor parent for a message, so the main window takes its place.
// Without an owner this window is used even when hidden.
QWidget* TImgForm::messageParent() {
    if (isVisible() || !owner_)
        return this;
    return owner_->MainWindow();
}

// A configuration without its diagram is normal: then an older diagram of the same name is
// looked for beside it. A file that is there and refused is shown.
bool TImgForm::LoadDiagramFile(const QString& path) {
    // Held from the clearing to the end of the load, so that neither the emptied nor the loaded
    // title block is taken for the user's edits.
    holdTitles_ = true;
    page_->ClearDiagram();
    // Bytes that an older file lacks keep the switches' design states, never the last file's.
    accessories() = Accessories{};
    QString file = path;
    if (!QFileInfo::exists(file)) {
        const QFileInfo drw(path);
        // Only the last suffix is replaced: "talo.v2.drw" gives "talo.v2.drv" in the same folder.
        // If that does not exist either, no message appears.
        file = drw.dir().filePath(drw.completeBaseName() + QStringLiteral(".drv"));
    }
    DiagramFileResult result;
    if (QFileInfo::exists(file)) {
        result = page_->LoadDiagram(file);
        if (!result.ok)
            platform::ui::MessageBox(result.error, QStringLiteral("Virhe"),
                                     platform::ui::Buttons::Ok, platform::ui::Icon::Error,
                                     messageParent());
    }
    holdTitles_ = false;
    // The side that has titles wins: a loaded diagram gives its own to the configuration,
    // otherwise the configuration's go into the emptied title block.
    if (result.ok)
        pushTitles();
    else
        takeTitles();
    // The switches may come straight from a file, so they are made consistent with each other
    // before anything is shown by them.
    accessories() = Consistent(accessories());
    ApplyAccessories();
    // The name boxes and the picture are filled from the tables, so a loaded diagram shows the
    // present point names. Before the first refresh there are no tables and this step is left out.
    if (result.ok && tables) {
        page_->SyncNameBoxes(*tables);
        picture_->FillTerminalPicture(*tables, DeviceIdentifier());
    }
    return result.ok;
}

// The diagram's titles as the configuration's, without counting as an edit.
void TImgForm::pushTitles() {
    if (!titles)
        return;
    const DiagramTitles& t = page_->diagram().titles;
    (*titles)[IMGLABELS::TargetRow1] = t.Kohde1;
    (*titles)[IMGLABELS::TargetRow2] = t.Kohde2;
    (*titles)[IMGLABELS::Date] = t.Pvm;
    (*titles)[IMGLABELS::Designer] = t.Suunnittelija;
    (*titles)[IMGLABELS::DrawNo] = t.PiirNro;
}

// The configuration's titles into the title block, when the diagram brought none.
void TImgForm::takeTitles() {
    if (!titles)
        return;
    // Setting the texts would otherwise count as an edit of the configuration they have just come
    // from.
    holdTitles_ = true;
    const std::pair<const char*, int> edits[] = {{"Kohde1Edit", IMGLABELS::TargetRow1},
                                                 {"Kohde2Edit", IMGLABELS::TargetRow2},
                                                 {"PvmEdit", IMGLABELS::Date},
                                                 {"SuunnittelijaEdit", IMGLABELS::Designer},
                                                 {"PiirNroEdit", IMGLABELS::DrawNo}};
    for (const auto& [name, field] : edits)
        if (QLineEdit* edit = page_->TitleEdit(QString::fromLatin1(name)))
            edit->setText((*titles)[field]);
    holdTitles_ = false;
}

// Unlike takeTitles(), this does not set holdTitles_, so a change reported to SetTitleData() from
// here is stored and counts as an edit.
void TImgForm::SetTargetRows(const QString& row1, const QString& row2) {
    if (QLineEdit* edit = page_->TitleEdit(QStringLiteral("Kohde1Edit")))
        edit->setText(row1);
    if (QLineEdit* edit = page_->TitleEdit(QStringLiteral("Kohde2Edit")))
        edit->setText(row2);
}

DiagramTool TImgForm::ToolDown() const {
    // Must list the kinds in the same order as tools_, since the index of the pressed button picks
    // the kind. With no button down the result is None.
    constexpr DiagramTool kinds[] = {DiagramTool::Select, DiagramTool::Text,  DiagramTool::Line,
                                     DiagramTool::Box,    DiagramTool::Point, DiagramTool::Ground};
    for (size_t i = 0; i < tools_.size(); ++i)
        if (tools_[i] && tools_[i]->isChecked())
            return kinds[i];
    return DiagramTool::None;
}

void TImgForm::SetTitleData(const QString& target1, const QString& target2, const QString& date,
                            const QString& designer, const QString& drawingNumber) {
    // Titles are taken only after the first refresh, with titles to write to, and while the window
    // is not changing the title block itself. Without the last condition, loading a file would
    // mark the configuration as changed.
    if (!refreshed || !titles || holdTitles_)
        return;
    (*titles)[IMGLABELS::TargetRow1] = target1;
    (*titles)[IMGLABELS::TargetRow2] = target2;
    (*titles)[IMGLABELS::Date] = date;
    (*titles)[IMGLABELS::Designer] = designer;
    (*titles)[IMGLABELS::DrawNo] = drawingNumber;
    ConfigurationChanged();
}

void TImgForm::ConfigurationChanged() {
    if (owner_)
        owner_->ConfigurationChanged();
}

QString TImgForm::OwnerName() const {
    return owner_ ? owner_->OwnerName() : QString();
}

QString TImgForm::OwnerAddress() const {
    return owner_ ? owner_->OwnerAddress() : QString();
}

// A name that the page does not know is skipped without a sign, so a misspelt one simply has no
// effect.
void TImgForm::showControls(std::initializer_list<const char*> names, bool shown) {
    for (const char* name : names)
        if (QWidget* control = page_->FixedControl(QString::fromLatin1(name)))
            control->setVisible(shown);
}

// Controls are children of the canvas, so these are diagram coordinates whatever the scroll.
void TImgForm::moveControl(const char* name, int left, int top) {
    // A negative coordinate keeps the present one: moveControl("Modb1", 133, -1) changes only the
    // left edge.
    if (QWidget* control = page_->FixedControl(QString::fromLatin1(name)))
        control->move(left < 0 ? control->x() : left, top < 0 ? control->y() : top);
}

// The new state is worked out as a whole and then shown on every button. So if the rules move
// another switch or turn the request down, the buttons still show what the diagram holds.
void TImgForm::setSwitch(AccessorySwitch which, bool down) {
    accessories() = SetAccessorySwitch(accessories(), which, down);
    ApplyAccessories();
}

void TImgForm::AkkuvarmistusClick() {
    // When clicked arrives, the button has already changed, so isChecked() is the state the user
    // asks for.
    setSwitch(AccessorySwitch::BatteryBackup, Akkuvarmistus->isChecked());
}

void TImgForm::Vayla_BtnClick() {
    setSwitch(AccessorySwitch::FieldBus, Vayla_Btn->isChecked());
}

void TImgForm::ModbusBtnClick() {
    setSwitch(AccessorySwitch::ModbusAdapter, ModbusBtn->isChecked());
}

void TImgForm::GSM_BtnClick() {
    setSwitch(AccessorySwitch::GsmModem, GSM_Btn->isChecked());
}

void TImgForm::MuuntajaBtnClick() {
    setSwitch(AccessorySwitch::Transformer, MuuntajaBtn->isChecked());
}

// The one place where the switch states become visible. It reads them and never changes them, so
// it can be repeated freely. Both pages, the toolbar and the menus' window must exist before the
// first call.
void TImgForm::ApplyAccessories() {
    const Accessories& a = accessories();
    Akkuvarmistus->setChecked(a.batteryBackup);
    Vayla_Btn->setChecked(a.fieldBus);
    GSM_Btn->setChecked(a.gsmModem);
    MuuntajaBtn->setChecked(a.transformer);
    ModbusBtn->setChecked(a.modbusAdapter);
    MuuntajaBtn->setEnabled(!a.batteryBackup);

    // Diagram page. The battery unit replaces the transformer and the mains labels.
    page_->ShowBatteryBackup(a.batteryBackup);
    // Shown only when there is neither a battery unit nor a transformer.
    showControls({"MuuntajaVek"}, !a.batteryBackup && !a.transformer);
    if (!a.batteryBackup) {
        showControls({"SyottoLabel", "Syotto_L_N"}, a.transformer);
        // The two labels have one place for each supply: (979, 349) and (979, 361) with a
        // transformer, (965, 465) and (965, 476) without. On battery they are not moved here, and
        // they get the right place again when battery backup is switched off.
        moveControl("Syotto2Label", a.transformer ? 979 : 965, a.transformer ? 349 : 465);
        moveControl("Syotto3Label", a.transformer ? 979 : 965, a.transformer ? 361 : 476);
    }
    showControls(
        {"VAYLA", "Label_Vayla1", "Label_Vayla3", "Label_Vayla4", "Label_Vayla5", "PaintBox2"},
        a.fieldBus);
    const std::pair<const char*, int> adapterLefts[] = {
        {"Modb1", 133}, {"Modb2", 144}, {"Modb3", 138}, {"Modb4", 146}, {"Modb5", 135}};
    // Only the left edges are set; the tops stay where the page put them.
    for (const auto& [name, left] : adapterLefts)
        moveControl(name, left, -1);
    showControls({"Modb1", "Modb2", "Modb3", "Modb4", "Modb5", "Modb6"}, a.modbusAdapter);
    showControls({"GSMModem", "ModemLabel", "Label9"}, a.gsmModem);
    // On battery the modem takes its supply from the unit, so the socket note goes.
    showControls({"Label_Modem2", "Label_Modem3", "Label_Modem4", "Label_Modem5"},
                 a.gsmModem && !a.batteryBackup);
    showControls({"GSMMod_Pow"}, a.gsmModem && a.batteryBackup);

    // Terminal picture: a panel for each accessory present, a cover where one is absent. The
    // modem and the adapter share one panel.
    picture_->Akku->setVisible(a.batteryBackup);
    picture_->BatHidden1->setVisible(!a.batteryBackup);
    picture_->BatHidden2->setVisible(!a.batteryBackup);
    picture_->RS485->setVisible(a.fieldBus);
    picture_->BusHidden1->setVisible(!a.fieldBus);
    picture_->BusHidden2->setVisible(!a.fieldBus);
    const bool serial = a.gsmModem || a.modbusAdapter;
    // With both present the modem's caption wins. With neither, the old caption stays, which does
    // not matter because the panel is hidden below.
    if (a.gsmModem)
        picture_->GsmModem->SetCaption(QStringLiteral("Modeemi"));
    else if (a.modbusAdapter)
        picture_->GsmModem->SetCaption(QStringLiteral("AD300 sovitin"));
    picture_->GsmModem->setVisible(serial);
    picture_->ModemHidden1->setVisible(!serial);
    picture_->ModemHidden2->setVisible(!serial);
    // Comes after ShowBatteryBackup(), since the limit depends on which sheet the page now shows.
    limitSize();
}

void TImgForm::IO_NamesClick() {
    if (!tables)
        return;
    TForm_IO_Names dialog(this);
    dialog.FillNames(tables);
    // By the time the dialog is accepted it has written the names into the tables. The refresh
    // with null pointers shows them on both pages, and only then is the change reported.
    // Cancelling does neither.
    if (page_->RunDialog(dialog) == QDialog::Accepted) {
        RefreshFromConfiguration(nullptr, nullptr);
        ConfigurationChanged();
    }
}

// The owner does the hiding when there is one, which lets it keep its own button in step.
void TImgForm::Sulje1Click() {
    if (owner_)
        owner_->ShowImageBtnClick();
    else
        hide();
}

void TImgForm::Pivit1Click() {
    // Hiding and showing the surface makes Qt paint it anew.
    QWidget* surface = page_->PaintBox1();
    surface->hide();
    surface->show();
}

bool TImgForm::pictureShown() const {
    return VisiblePage() == picture_;
}

// The page shown: the terminal picture or the diagram, for copy, export and print alike.
QImage TImgForm::shownPageImage() {
    return pictureShown() ? TerminalPictureImage() : CaptureDiagram();
}

QImage TImgForm::CaptureDiagram() {
    // Comes before the canvas size is read and the picture is drawn, so that both see the prepared
    // page.
    page_->PrepareForCapture();
    QWidget* canvas = page_->PaintBox1();
    QImage image(canvas->size(), QImage::Format_RGB888);
    // Returns before any frame or palette has been changed, so there is nothing to put back.
    // Callers have to expect a null image.
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    std::vector<std::pair<QLineEdit*, bool>> framed;
    for (const char* name : kTitleEdits) {
        if (QLineEdit* edit = page_->TitleEdit(QString::fromLatin1(name))) {
            // Each edit's own frame state is remembered and put back after drawing, so an edit
            // that had no frame does not gain one.
            framed.emplace_back(edit, edit->hasFrame());
            edit->setFrame(false);
        }
    }
    // The margin around the sheet, in the window colour on the screen, is paper in the picture.
    const bool ownPalette = page_->testAttribute(Qt::WA_SetPalette);
    const QPalette screen = page_->palette();
    QPalette paper = screen;
    paper.setColor(QPalette::Window, Qt::white);
    page_->setPalette(paper);
    // Rendered off the screen: the scroll position is not touched.
    canvas->render(&image);
    page_->setPalette(ownPalette ? screen : QPalette());
    for (const auto& [edit, frame] : framed)
        edit->setFrame(frame);
    return image;
}

QImage TImgForm::TerminalPictureImage() {
    // The size is fixed, so the picture is the same whatever the size of the window.
    QImage image(kTerminalPictureSize, QImage::Format_RGB888);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    // Rendered off the screen from the page's origin, whatever the scroll position; the
    // picture's right edge, past the relay names, is left out.
    picture_->Page()->render(&image, QPoint(), QRegion(QRect(QPoint(), kTerminalPictureSize)));
    return image;
}

void TImgForm::PrintConfBtnClick() {
    // The mode follows the page in front, so the toolbar button and the menu item both print what
    // the user sees.
    PrintPicture(pictureShown() ? PrintMode::TerminalPicture : PrintMode::WiringDiagram);
}

void TImgForm::Tulosta1Click() {
    PrintConfBtnClick();
}

void TImgForm::PrintPicture(PrintMode mode) {
    std::unique_ptr<QPrinter> printer;
    // When set, ChoosePrinter takes the place of the print dialog. Either way, a null printer
    // means that the user cancelled, and printing ends without a message.
    if (ChoosePrinter) {
        printer = ChoosePrinter(this);
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setPageOrientation(QPageLayout::Portrait);
        printer->setDocName(windowTitle());
        QPrintDialog dialog(printer.get(), this);
        // One page is printed, whatever a range or a selection would say.
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        dialog.setMinMax(1, 1);
        if (dialog.exec() != QDialog::Accepted)
            printer.reset();
    }
    if (!printer)
        return;
    // Set here again so that a printer from ChoosePrinter carries the window's title too.
    printer->setDocName(windowTitle());
    const QImage bitmap =
        mode == PrintMode::TerminalPicture ? TerminalPictureImage() : CaptureDiagram();
    // Without a configuration, empty titles are printed.
    if (!PrintPictureOn(*printer, mode, bitmap, titles ? *titles : IMGLABELS{}))
        platform::ui::MessageBox(QString::fromUtf8("Tulostaminen epäonnistui"),
                                 QStringLiteral("Virhe"), platform::ui::Buttons::Ok,
                                 platform::ui::Icon::Error, this);
}

void TImgForm::KopioiBtnClick() {
    const QImage image = shownPageImage();
    // The image is null when it could not be created; the clipboard then keeps what it had.
    if (image.isNull()) {
        platform::ui::ShowMessage(QStringLiteral("Not enough memory"), this);
        return;
    }
    QGuiApplication::clipboard()->setImage(image);
}

void TImgForm::Viebmpmuodossa1Click() {
    // ChooseBmpName, when set, replaces the file dialog. An empty name from either one means
    // cancelled and is not an error.
    const QString chosen =
        ChooseBmpName
            ? ChooseBmpName(this)
            : QFileDialog::getSaveFileName(this, QStringLiteral("Tallenna nimellä"), QString(),
                                           QStringLiteral("BMP-tiedosto (*.bmp)"));
    if (chosen.isEmpty())
        return;
    // The page is drawn only after a name has been chosen, so cancelling costs nothing.
    if (!SaveBmp(BmpFileName(chosen), shownPageImage()))
        platform::ui::MessageBox(QStringLiteral("Kuvan tallennus ei onnistunut"),
                                 QStringLiteral("Virhe"), platform::ui::Buttons::Ok,
                                 platform::ui::Icon::None, this);
}

void TImgForm::closeEvent(QCloseEvent* event) {
    // Closing only hides the window, through the main window so that its button follows.
    event->ignore();
    Sulje1Click();
}

// Registers the maker of the window and creates none yet. The path is captured by value because
// the maker is called after this function has returned. The window has no Qt parent, so the
// returned pointer is its only owner.
void InstallPictureWindow(const QString& programPath) {
    Services().createPictureWindow = [programPath](PictureWindowOwner& owner) {
        return std::unique_ptr<PictureWindow>(std::make_unique<TImgForm>(&owner, programPath));
    };
}

} // namespace designer

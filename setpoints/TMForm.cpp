/*
 * Runs the main window of a setpoint editor around one SetpointModel. The model comes from the
 * controller through SettingsPicker or from a file; ShowModel rebuilds the grids from it, and
 * CellEdited carries typed text back into it, which relies on FunctionTabs and Model.pages having
 * the same order. Fetching and sending first settle the bus address, then lock the commands, open
 * a log window and work over the hub's link while user input is held back. The role buttons, way_
 * and wayAnswered_ keep the user's answer about the cabling for later actions.
 */
#include "setpoints/TMForm.h"

#include "common/Debug.h"
#include "common/HubProtocol.h"
#include "common/ProgramSettings.h"
#include "common/TAboutForm.h"
#include "platform/ui/MessageBox.h"
#include "setpoints/SettingsPicker.h"
#include "setpoints/TConnectionSetupForm.h"
#include "setpoints/TLogForm.h"
#include "setpoints/TRaportForm.h"
#include "setpoints/TSlaveYhteysForm.h"
#include "setpoints/TTimeSettingsForm.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace setpoints {

namespace {

using platform::ui::Buttons;
using platform::ui::Icon;

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Waits while the window keeps painting.
void Pause(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QEventLoop loop;
        // Slices of at most 50 ms: Pause(120) waits about 50, 50 and 20. Timers still fire in the
        // loop, Timer1 among them; clicks and keys are not lost but wait in the queue until input
        // is allowed again.
        QTimer::singleShot(std::min<qint64>(50, ms - timer.elapsed()), &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

common::AboutContents AboutContents() {
    common::AboutContents c;
    c.programName = QStringLiteral("Asetusarvot");
    c.version = QStringLiteral("1.6.4.0");
    return c;
}

// Editable and selectable cells by column; the others only shown (or not even selectable).
void SetCell(QTableWidget* grid, int row, int column, const QString& text, bool editable,
             bool selectable) {
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (selectable || editable)
        flags |= Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    // The grid owns the item and deletes the one it replaces. Placing it emits cellChanged, which
    // is why the Show methods block the grid's signals.
    grid->setItem(row, column, item);
}

QTableWidget* NewGrid(QWidget* parent, const QStringList& header, const char* name) {
    auto* grid = new QTableWidget(0, static_cast<int>(header.size()), parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(header);
    grid->verticalHeader()->setVisible(false);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setStretchLastSection(false);
    return grid;
}

// The width inside the grid's frame (the viewport follows it only once the grid is shown).
int GridWidth(const QTableWidget* grid) {
    return grid->width() - 2 * grid->frameWidth();
}

const QStringList& FunctionHeader() {
    static const QStringList header = {QStringLiteral("Parametri"), QStringLiteral("Arvo"),
                                       Text("Yksikkö")};
    return header;
}

} // namespace

// The order matters: the widgets must exist before ClearAll fills them, and Host, Language and
// Port must be settled before the hub is contacted. A failed hub connection does not stop the
// start; the window then opens without the timer running.
TMForm::TMForm(TunerOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("MForm"));
    setWindowTitle(QStringLiteral("VX-310 Asetusarvot"));
    CreateComponents();
    CreateMenus();
    // PlaceWindow reads this minimum back, so it is set first.
    setMinimumSize(380, 470);

    // The relays are empty, no host, address 0, the way not yet answered, the template hidden.
    Host.clear();
    const bool splash = ParseCommandLine();

    // Made even when it is not shown; the splash flag decides about show() and the waits.
    std::unique_ptr<common::TAboutForm> splashForm =
        std::make_unique<common::TAboutForm>(nullptr, AboutContents());
    splashForm->MakeSplash();
    if (splash) {
        splashForm->show();
        QApplication::processEvents();
    }

    common::ProgramSettings ini(options_.programPath);
    ini.ReadHostPort(&Port, &IniHost);
    // Tests move the hub and its clients to a port of their own.
    if (std::getenv(kHubPortVariable) != nullptr)
        Port = HubPort();
    PlaceWindow();
    ClearAll();
    if (options_.connectToHub)
        ConnectOrStartHub();

    // The splash stands four seconds alone and one more over the open window.
    if (splash && options_.splashWaits)
        Pause(4000);
    show();
    QApplication::processEvents();
    if (splash && options_.splashWaits)
        Pause(1000);
    splashForm.reset();
    // ReleetPage has no layout manager, so its panel is placed by hand once the window has its
    // size.
    ReleetPageResize();
}

TMForm::~TMForm() {
    // Stopped first, so that no SendAlive can follow the logoff.
    Timer1->stop();
    common::ProgramSettings ini(options_.programPath);
    const QRect g = geometry();
    ini.WriteMainFormPosition({g.x(), g.y(), g.width(), g.height()});
    Hub.Logoff();
}

void TMForm::CreateComponents() {
    Timer1 = new QTimer(this);
    // Not started here: ConnectOrStartHub does that once the hub has registered this client.
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &TMForm::Timer1Timer);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);

    auto* buttons = new QHBoxLayout;
    TuoBtn = new QPushButton(QStringLiteral("Hae laitteelta"), central);
    TuoBtn->setObjectName(QStringLiteral("TuoBtn"));
    VieBtn = new QPushButton(QStringLiteral("Vie laitteelle"), central);
    VieBtn->setObjectName(QStringLiteral("VieBtn"));
    RaportBtn = new QPushButton(QStringLiteral("Avaa raportti"), central);
    RaportBtn->setObjectName(QStringLiteral("RaportBtn"));
    KelloBtn = new QPushButton(QStringLiteral("Kellonaika"), central);
    KelloBtn->setObjectName(QStringLiteral("KelloBtn"));
    for (QPushButton* b : {TuoBtn, VieBtn, RaportBtn, KelloBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);

    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    // "Laitteen tiedot"
    YleistiedotPage = new QWidget;
    YleistiedotPage->setObjectName(QStringLiteral("YleistiedotPage"));
    auto* device = new QVBoxLayout(YleistiedotPage);
    auto* form = new QFormLayout;
    LaitetunnusEdit = new QLineEdit(QStringLiteral("VX01"), YleistiedotPage);
    LaitetunnusEdit->setObjectName(QStringLiteral("LaitetunnusEdit"));
    LaitetunnusEdit->setMaxLength(4);
    HuoltokoodiEdit = new QLineEdit(QStringLiteral("4826"), YleistiedotPage);
    HuoltokoodiEdit->setObjectName(QStringLiteral("HuoltokoodiEdit"));
    HuoltokoodiEdit->setMaxLength(4);
    OmistajaEdit = new QLineEdit(YleistiedotPage);
    OmistajaEdit->setObjectName(QStringLiteral("OmistajaEdit"));
    OmistajaEdit->setReadOnly(true);
    OsoiteEdit = new QLineEdit(YleistiedotPage);
    OsoiteEdit->setObjectName(QStringLiteral("OsoiteEdit"));
    OsoiteEdit->setReadOnly(true);
    form->addRow(QStringLiteral("Laitetunnus"), LaitetunnusEdit);
    form->addRow(QStringLiteral("Huoltokoodi"), HuoltokoodiEdit);
    form->addRow(QStringLiteral("Omistaja"), OmistajaEdit);
    form->addRow(QStringLiteral("Osoite"), OsoiteEdit);
    device->addLayout(form);

    MasterSlaveGB = new QGroupBox(QStringLiteral("Master/Slave"), YleistiedotPage);
    MasterSlaveGB->setObjectName(QStringLiteral("MasterSlaveGB"));
    auto* roles = new QVBoxLayout(MasterSlaveGB);
    MasterRB = new QRadioButton(QStringLiteral("Master"), MasterSlaveGB);
    MasterRB->setObjectName(QStringLiteral("MasterRB"));
    SlaveRB = new QRadioButton(QStringLiteral("Slave"), MasterSlaveGB);
    SlaveRB->setObjectName(QStringLiteral("SlaveRB"));
    ModbusRB = new QRadioButton(QStringLiteral("Modbus / VX-Net"), MasterSlaveGB);
    ModbusRB->setObjectName(QStringLiteral("ModbusRB"));
    MasterRB->setChecked(true);
    for (QRadioButton* b : {MasterRB, SlaveRB, ModbusRB}) {
        roles->addWidget(b);
        // clicked comes from the user and not from setChecked. Code that changes the role has to
        // call MasterRBClick itself, as ShowFile and TuoBtnClick do.
        connect(b, &QRadioButton::clicked, this, &TMForm::MasterRBClick);
    }
    auto* addressRow = new QHBoxLayout;
    DevAddrLabel = new QLabel(QStringLiteral("Laiteosoite"), MasterSlaveGB);
    DevAddrLabel->setObjectName(QStringLiteral("DevAddrLabel"));
    DevAddrEdit = new QLineEdit(QStringLiteral("1"), MasterSlaveGB);
    DevAddrEdit->setObjectName(QStringLiteral("DevAddrEdit"));
    DevAddrEdit->setReadOnly(true);
    DevAddrEdit->setMaximumWidth(50);
    DevAddrUpDown = new QSpinBox(MasterSlaveGB);
    DevAddrUpDown->setObjectName(QStringLiteral("DevAddrUpDown"));
    // Address 0 is out of range here; for roles other than Slave MasterRBClick writes it into
    // DevAddrEdit and leaves this value alone.
    DevAddrUpDown->setRange(1, 31);
    DevAddrUpDown->setValue(1);
    DevAddrUpDown->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    connect(DevAddrUpDown, &QSpinBox::valueChanged, this,
            [this](int value) { DevAddrEdit->setText(QString::number(value)); });
    addressRow->addWidget(DevAddrLabel);
    addressRow->addWidget(DevAddrEdit);
    addressRow->addWidget(DevAddrUpDown);
    addressRow->addStretch();
    roles->addLayout(addressRow);
    device->addWidget(MasterSlaveGB);
    device->addStretch();
    PageControl1->addTab(YleistiedotPage, QStringLiteral("Laitteen tiedot"));

    // "Asetusarvot" with its hidden template page.
    AsetusarvotPage = new QWidget;
    AsetusarvotPage->setObjectName(QStringLiteral("AsetusarvotPage"));
    auto* setpointsLayout = new QVBoxLayout(AsetusarvotPage);
    PControl = new QTabWidget(AsetusarvotPage);
    PControl->setObjectName(QStringLiteral("PControl"));
    PControl->installEventFilter(this);
    // PControlResize sets the columns of the visible tab, so a tab change has to call it as well
    // as a resize.
    connect(PControl, &QTabWidget::currentChanged, this, &TMForm::PControlResize);
    setpointsLayout->addWidget(PControl);
    MalliTab = new QWidget;
    MalliTab->setObjectName(QStringLiteral("MalliTab"));
    auto* malli = new QVBoxLayout(MalliTab);
    TkGB = new QGroupBox(QStringLiteral("Toimintakokonaisuus"), MalliTab);
    TkGB->setObjectName(QStringLiteral("TkGB"));
    auto* tk = new QVBoxLayout(TkGB);
    TkLabel = new QLabel(QStringLiteral("VO-01 esimerkki=R1F01M1F47D1"), TkGB);
    TkLabel->setObjectName(QStringLiteral("TkLabel"));
    stgMalli = NewGrid(TkGB, FunctionHeader(), "stgMalli");
    tk->addWidget(TkLabel);
    tk->addWidget(stgMalli);
    malli->addWidget(TkGB);
    PControl->addTab(MalliTab, QStringLiteral("Malli"));
    // The hidden template keeps index 0, so the function tabs begin at 1. BuildFunctionTabs goes
    // by page pointers and not by numbers.
    PControl->setTabVisible(0, false);
    PageControl1->addTab(AsetusarvotPage, QStringLiteral("Asetusarvot"));

    // "Mittausten asettelu"
    MittauksetPage = new QWidget;
    MittauksetPage->setObjectName(QStringLiteral("MittauksetPage"));
    MittauksetPage->installEventFilter(this);
    auto* measurements = new QVBoxLayout(MittauksetPage);
    tsgME = NewGrid(MittauksetPage,
                    {QStringLiteral("Kanava"), QStringLiteral("Parametri"), QStringLiteral("Arvo"),
                     Text("Yksikkö")},
                    "tsgME");
    measurements->addWidget(tsgME);
    PageControl1->addTab(MittauksetPage, QStringLiteral("Mittausten asettelu"));

    // "Releet"
    ReleetPage = new QWidget;
    ReleetPage->setObjectName(QStringLiteral("ReleetPage"));
    ReleetPage->installEventFilter(this);
    RelayPanel = new QWidget(ReleetPage);
    RelayPanel->setObjectName(QStringLiteral("RelayPanel"));
    RelaySG =
        NewGrid(RelayPanel,
                {QStringLiteral("Rele"), Text("Päästöhidastus [s]"), QStringLiteral("Invertointi")},
                "RelaySG");
    // The count is fixed here; ShowRelays fills these rows and does not change it.
    RelaySG->setRowCount(RelayCount);
    RelaySG->installEventFilter(this);
    tsgME->installEventFilter(this);
    PageControl1->addTab(ReleetPage, QStringLiteral("Releet"));

    // These two grids live as long as the window and are connected once. The function grids are
    // made anew with the model and get the same connection in BuildFunctionTabs.
    for (QTableWidget* grid : {tsgME, RelaySG})
        connect(grid, &QTableWidget::cellChanged, this,
                [this, grid](int row, int column) { CellEdited(grid, row, column); });

    // Master at start: the address controls wait for Slave.
    for (QWidget* w : {static_cast<QWidget*>(DevAddrEdit), static_cast<QWidget*>(DevAddrUpDown),
                       static_cast<QWidget*>(DevAddrLabel)})
        w->setEnabled(false);

    connect(TuoBtn, &QPushButton::clicked, this, &TMForm::TuoBtnClick);
    connect(VieBtn, &QPushButton::clicked, this, &TMForm::VieBtnClick);
    connect(KelloBtn, &QPushButton::clicked, this, &TMForm::Kelloaika1Click);
    // A checkable button flips by itself on a click; RaportBtnClick then sets the state to match
    // RaportShown.
    RaportBtn->setCheckable(true);
    connect(RaportBtn, &QPushButton::clicked, this, &TMForm::RaportBtnClick);
}

void TMForm::CreateMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("Tiedosto"));
    // The actions are kept in members for SetCommandsEnabled, which has to lock them together with
    // the buttons that share their slots.
    Uusi1 = file->addAction(QStringLiteral("Uusi"), this, &TMForm::ClearAllMenuClick);
    Avaa1 = file->addAction(QStringLiteral("Avaa"), this, &TMForm::OpenBtnClick);
    Tallenna1 = file->addAction(QStringLiteral("Tallenna"), this, &TMForm::Tallenna1Click);
    TallennaNimell1 =
        file->addAction(Text("Tallenna nimellä..."), this, &TMForm::TallennaNimell1Click);
    Yhteysasetukset1 =
        file->addAction(QStringLiteral("Yhteysasetukset"), this, &TMForm::Yhteysasetukset1Click);
    file->addSeparator();
    Lopeta1 = file->addAction(QStringLiteral("Lopeta"), this, &TMForm::Lopeta1Click);
    QMenu* tools = menuBar()->addMenu(Text("Työkalut"));
    Vielaitteeseen1 =
        tools->addAction(QStringLiteral("Vie laitteeseen"), this, &TMForm::VieBtnClick);
    Haelaitteesta1 = tools->addAction(QStringLiteral("Hae laitteesta"), this, &TMForm::TuoBtnClick);
    Kelloaika1 = tools->addAction(QStringLiteral("Kellonaika"), this, &TMForm::Kelloaika1Click);
    QMenu* help = menuBar()->addMenu(QStringLiteral("Ohje"));
    Tietojaohjelmasta1 = help->addAction(QStringLiteral("Tietoja ohjelmasta"), this,
                                         &TMForm::Tietojaohjelmasta1Click);
}

// Fills Host and Language and returns whether to show the splash. A list of fewer than three
// entries is not read at all. The options are matched anywhere in an entry and without regard to
// case, so leading dashes or slashes do not matter.
bool TMForm::ParseCommandLine() {
    const QStringList& args = options_.arguments;
    if (args.size() < 3)
        return true;
    bool splash = true;
    for (const QString& arg : args) {
        const QString lower = arg.toLower();
        if (lower.contains(u"host=")) {
            // Cut from arg and not from lower, so the host keeps its spelling: "HOST=Hub1" gives
            // "Hub1".
            const QString value = arg.mid(arg.indexOf(u'=') + 1);
            // An empty host ends the reading: later entries are skipped and no splash is shown.
            if (value.isEmpty())
                return false;
            Host = value;
        }
        // "lang=eng" gives 1, "lang=swe" gives 2 and another language gives 0.
        if (lower.contains(u"lang="))
            Language = lower.contains(u"eng") ? 1 : lower.contains(u"swe") ? 2 : 0;
        if (lower.contains(u"launch=manager"))
            splash = false;
    }
    return splash;
}

bool TMForm::ConnectOrStartHub() {
    common::HubSession::Options o;
    // An empty host is this machine; the started hub is told so by name.
    o.host = Host.isEmpty() ? std::string("localhost") : Host.toStdString();
    o.port = Port;
    common::ProgramSettings ini(options_.programPath);
    o.serverPath = ini.ReadServerPath().toStdString();
    o.serverArguments = common::HubSession::HubArguments(o.host, Language);
    // Keeps the splash painting while the session waits for the hub, without taking clicks.
    o.whileWaiting = [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    DEBUG_Trace("MainForm", __LINE__, "TClientConnection luotu");
    std::string error;
    const auto result = Hub.ConnectOrStartHub(o, &error);
    if (result == common::HubSession::Result::NoHub) {
        DEBUG_Trace("MainForm", __LINE__, "YRITTÄÄ KÄYNNISTÄÄ SERVERIN: %s", error.c_str());
        platform::ui::MessageBox(QStringLiteral("Server not found"), QString(), Buttons::Ok,
                                 Icon::Error, this);
        return false;
    }
    DEBUG_Trace("MainForm", __LINE__, "Yhteys serverille luotu");
    DEBUG_Trace("MainForm", __LINE__, "ID haettu: %s", Hub.clientId().c_str());
    ComPort = Hub.comNumber();
    DEBUG_Trace("MainForm", __LINE__, "COM portti haettu: %d", ComPort);
    // A hub that answers without registering this client still counts as connected for the return
    // value, but Timer1 stays off and sends no alive messages.
    HubConnected = Hub.registered();
    if (HubConnected) {
        Timer1->start();
        DEBUG_Trace("MainForm", __LINE__, "Taimeri käynnistetty");
    }
    return true;
}

void TMForm::Timer1Timer() {
    Hub.SendAlive();
}

void TMForm::PlaceWindow() {
    common::ProgramSettings ini(options_.programPath);
    const common::WindowPlace place = ini.ReadMainFormPosition();
    // A stored size of 0 or less counts as missing. The default width of 340 is then raised to the
    // minimum of 380, while the default height of 612 is above its minimum of 470.
    const int width = std::max(place.width > 0 ? place.width : 340, minimumWidth());
    const int height = std::max(place.height > 0 ? place.height : 612, minimumHeight());
    resize(width, height);
    // -1 in either coordinate means no stored place and centres the window; availableGeometry
    // leaves out the taskbar.
    if (place.left == -1 || place.top == -1) {
        if (QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(width / 2, height / 2));
    } else {
        move(place.left, place.top);
    }
}

void TMForm::ClearAll() {
    // FileName, device id, service code and role are left as they are; just the model is emptied.
    Model = SetpointModel{};
    ShowModel();
}

void TMForm::ShowModel() {
    // Makes CellEdited ignore changes that come from filling. Otherwise text on its way into the
    // grids could be written back into Model.
    filling_ = true;
    OmistajaEdit->setText(Model.owner);
    OsoiteEdit->setText(Model.address);
    BuildFunctionTabs();
    ShowMeasurements();
    ShowRelays();
    filling_ = false;
    // A shown report follows the controller or file that the window now shows.
    if (RaportShown && RaportForm != nullptr)
        RaportForm->Fill();
}

void TMForm::BuildFunctionTabs() {
    // removeTab takes the page out without deleting it; the delete takes the box, label and grid
    // along as its children.
    for (const FunctionTab& tab : FunctionTabs) {
        PControl->removeTab(PControl->indexOf(tab.page));
        delete tab.page;
    }
    FunctionTabs.clear();
    for (size_t i = 0; i < Model.pages.size(); ++i) {
        const FunctionPage& page = Model.pages[i];
        FunctionTab tab;
        tab.page = new QWidget;
        auto* pageLayout = new QVBoxLayout(tab.page);
        tab.box = new QGroupBox(page.caption, tab.page);
        auto* boxLayout = new QVBoxLayout(tab.box);
        tab.label = new QLabel(page.definition, tab.box);
        tab.grid = NewGrid(tab.box, FunctionHeader(), "stgFunction");
        boxLayout->addWidget(tab.label);
        boxLayout->addWidget(tab.grid);
        pageLayout->addWidget(tab.box);
        PControl->addTab(tab.page, page.caption);
        ShowSettingsGrid(tab, page.rows);
        QTableWidget* grid = tab.grid;
        grid->installEventFilter(this);
        connect(grid, &QTableWidget::cellChanged, this,
                [this, grid](int row, int column) { CellEdited(grid, row, column); });
        // Pushed in the order of Model.pages, since CellEdited uses the tab's index to find the
        // page.
        FunctionTabs.push_back(tab);
    }
    // With no function page just the hidden template would be left, so the whole tab widget is
    // hidden.
    PControl->setVisible(!FunctionTabs.empty());
    if (!FunctionTabs.empty())
        PControl->setCurrentWidget(FunctionTabs.front().page);
    // A currentChanged sent during addTab comes before the tab is in FunctionTabs, so the widths
    // are set here once more.
    PControlResize();
}

void TMForm::ShowSettingsGrid(const FunctionTab& tab, const std::vector<Setting>& rows) {
    const QSignalBlocker block(tab.grid);
    // An empty list still gets one blank row. It has no setting behind it, and the row check in
    // CellEdited drops what is typed there.
    tab.grid->setRowCount(std::max<int>(1, static_cast<int>(rows.size())));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const Setting& s = rows[static_cast<size_t>(r)];
        SetCell(tab.grid, r, 0, s.Name, false, false);
        SetCell(tab.grid, r, 1, s.Value, true, true);
        SetCell(tab.grid, r, 2, s.Unit, false, false);
    }
}

void TMForm::ShowMeasurements() {
    const QSignalBlocker block(tsgME);
    // With no measurements one row remains, and without this it would keep the items of the
    // previous model.
    tsgME->clearContents();
    tsgME->setRowCount(std::max<int>(1, static_cast<int>(Model.measurements.size())));
    for (int r = 0; r < static_cast<int>(Model.measurements.size()); ++r) {
        const Setting& s = Model.measurements[static_cast<size_t>(r)];
        SetCell(tsgME, r, 0, s.Group, false, true);
        SetCell(tsgME, r, 1, s.Name, false, true);
        SetCell(tsgME, r, 2, s.Value, true, true);
        SetCell(tsgME, r, 3, s.Unit, false, true);
    }
    tsgME->setVisible(!Model.measurements.empty());
    // Comes after the fill, because the widths depend on the texts in the cells.
    MittauksetPageResize();
}

void TMForm::ShowRelays() {
    const QSignalBlocker block(RelaySG);
    for (int k = 0; k < RelayCount; ++k) {
        const RelaySetting& r = Model.relays[static_cast<size_t>(k)];
        SetCell(RelaySG, k, 0, QStringLiteral("R") + QString::number(k + 1), false, false);
        SetCell(RelaySG, k, 1, r.Delay, true, true);
        SetCell(RelaySG, k, 2, r.Invert, true, true);
    }
}

// Writes a typed text into the place of Model that the cell shows. The text goes in as typed; the
// relay values are checked later, when VieBtnClick calls RelayNumbers.
void TMForm::CellEdited(QTableWidget* grid, int row, int column) {
    if (filling_ || row < 0)
        return;
    const QString text = grid->item(row, column) ? grid->item(row, column)->text() : QString();
    if (grid == RelaySG && row < RelayCount) {
        // Column 0, the relay's name, is not editable, so a column other than 1 is Invert.
        RelaySetting& r = Model.relays[static_cast<size_t>(row)];
        (column == 1 ? r.Delay : r.Invert) = text;
        return;
    }
    if (grid == tsgME && column == 2 && row < static_cast<int>(Model.measurements.size())) {
        Model.measurements[static_cast<size_t>(row)].Value = text;
        return;
    }
    for (size_t i = 0; i < FunctionTabs.size(); ++i)
        if (FunctionTabs[i].grid == grid && column == 1 &&
            row < static_cast<int>(Model.pages[i].rows.size()))
            Model.pages[i].rows[static_cast<size_t>(row)].Value = text;
}

BusRole TMForm::Role() const {
    if (SlaveRB->isChecked())
        return BusRole::Slave;
    if (ModbusRB->isChecked())
        return BusRole::ModbusVxNet;
    return BusRole::Master;
}

void TMForm::MasterRBClick() {
    const bool slave = Role() == BusRole::Slave;
    DevAddrEdit->setEnabled(slave);
    DevAddrUpDown->setEnabled(slave);
    DevAddrLabel->setEnabled(slave);
    // The spin box keeps its number while another role is chosen: 7 becomes "0" under Master and
    // "7" again under Slave.
    DevAddrEdit->setText(slave ? QString::number(DevAddrUpDown->value()) : QStringLiteral("0"));
}

// Sets the bus address for the next action, or returns false when the user cancels the question
// about the cabling; the callers then stop before they open a connection. Master and Modbus /
// VX-Net use 0. For a slave with address 7, way 0 (cabled to the master) gives 7 and way 1 (cabled
// to the slave) gives 0.
bool TMForm::ActionBusAddress(int* address) {
    if (Role() != BusRole::Slave) {
        *address = 0;
        return true;
    }
    if (!wayAnswered_) {
        int way = -1;
        if (options_.connectionWay) {
            way = options_.connectionWay(way_);
        } else {
            TSlaveYhteysForm form(this);
            form.YhteystapaRG->SetItemIndex(way_);
            if (form.exec() == QDialog::Accepted)
                way = form.YhteystapaRG->ItemIndex();
        }
        // A negative way is a cancelled question. wayAnswered_ stays false, so the next action
        // asks again.
        if (way < 0)
            return false;
        way_ = way;
        wayAnswered_ = true;
    }
    *address = way_ == 0 ? DevAddrUpDown->value() : 0;
    return true;
}

// Locks what could start a second action or change the role and codes during a transfer, since
// events are processed inside it. RaportBtn is not in the list and stays enabled.
void TMForm::SetCommandsEnabled(bool enabled) {
    for (QPushButton* b : {TuoBtn, VieBtn})
        b->setEnabled(enabled);
    KelloBtn->setEnabled(enabled);
    for (QAction* a : {Uusi1, Avaa1, Tallenna1, TallennaNimell1, Yhteysasetukset1, Lopeta1,
                       Vielaitteeseen1, Haelaitteesta1, Kelloaika1, Tietojaohjelmasta1})
        a->setEnabled(enabled);
    LaitetunnusEdit->setEnabled(enabled);
    HuoltokoodiEdit->setEnabled(enabled);
    MasterSlaveGB->setEnabled(enabled);
}

void TMForm::ShowLogModally(TLogForm& log) {
    log.ShowOkButton();
    if (options_.modalLog) {
        options_.modalLog(log);
        return;
    }
    // exec() makes the dialog modal, and a change of modality has no effect on a window that is
    // already visible.
    log.hide();
    log.exec();
}

void TMForm::TuoBtnClick() {
    int address = 0;
    if (!ActionBusAddress(&address))
        return;
    SetCommandsEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        TLogForm log(this);
        log.show();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Filled apart from Model: when the link is lost half way, the shown values stay as they
        // were.
        SetpointModel scratch;
        bool whole = false;
        {
            // The results m_IdOk, m_Open and m_CodeOk are ready once the constructor returns. The
            // picker is given log.Lines(), so it is declared after log and destroyed before it;
            // the two callbacks let it paint and wait without taking input.
            SettingsPicker picker(
                Hub.link(), address, LaitetunnusEdit->text(), HuoltokoodiEdit->text(), log.Lines(),
                {[] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); },
                 [](int ms) { Pause(ms); }});
            LogLines& lines = log.Lines();
            // The order picks the message: a wrong device id is told first, and a session that did
            // not open gets no extra line here.
            if (!picker.m_IdOk) {
                lines.Add(QString());
                lines.Add(Text("Annettu laitetunnus on väärä."));
                lines.Add(QStringLiteral("Asetusarvoja ei voida hakea."));
                ShowLogModally(log);
            } else if (!picker.m_Open) {
                ShowLogModally(log);
            } else {
                FetchAll(picker, scratch);
                // Asked after FetchAll, as the link can be lost in the middle of it.
                whole = !picker.Lost();
                if (!whole) {
                    lines.Add(QString());
                    lines.Add(QStringLiteral("Asetusarvoja ei voida hakea."));
                    ShowLogModally(log);
                } else if (!picker.m_CodeOk) {
                    // whole is true here: a wrong service code costs the protected values, but
                    // what was read still replaces Model.
                    lines.Add(QString());
                    lines.Add(Text("Annettu huoltokoodi on väärä."));
                    lines.Add(Text("Huoltokoodilla suojattuja tietoja ei voitu hakea."));
                    ShowLogModally(log);
                }
            }
        }
        if (whole) {
            Model = std::move(scratch);
            ShowModel();
            // "Modbus / VX-Net" reads as a slave from now on, one that was reached at address 0:
            // as one cabled to the PC itself, so the next action reaches the same device.
            if (Role() == BusRole::ModbusVxNet) {
                SlaveRB->setChecked(true);
                MasterRBClick();
                way_ = 1;
                wayAnswered_ = true;
            }
        }
    }
    QApplication::restoreOverrideCursor();
    SetCommandsEnabled(true);
}

void TMForm::VieBtnClick() {
    Relays numbers{};
    // Checked before a question is asked or a connection is opened. numbers is what SendAll gets
    // for the relays, beside the text in Model.
    if (auto fault = RelayNumbers(Model.relays, &numbers)) {
        platform::ui::MessageBox(*fault, QStringLiteral("Virhe"), Buttons::Ok, Icon::Error, this);
        return;
    }
    int address = 0;
    if (!ActionBusAddress(&address))
        return;
    SetCommandsEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        TLogForm log(this);
        log.show();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        SettingsPicker picker(
            Hub.link(), address, LaitetunnusEdit->text(), HuoltokoodiEdit->text(), log.Lines(),
            {[] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); },
             [](int ms) { Pause(ms); }});
        LogLines& lines = log.Lines();
        if (!picker.m_IdOk) {
            lines.Add(QString());
            lines.Add(Text("Annettu laitetunnus on väärä."));
            lines.Add(QStringLiteral("Asetusarvoja ei voida hakea."));
            ShowLogModally(log);
        } else if (!picker.m_Open) {
            ShowLogModally(log);
        } else if (!picker.m_CodeOk) {
            // Sending stops at a wrong service code, whereas TuoBtnClick goes on and reads what is
            // not protected.
            lines.Add(QString());
            lines.Add(Text("Annettu huoltokoodi on väärä."));
            lines.Add(Text("Huoltokoodilla suojattuja tietoja ei voitu hakea."));
            ShowLogModally(log);
        } else if (!SendAll(picker, Model, numbers)) {
            // A complete transfer needs no answer: the log closes by itself at the end of the
            // block. After a failed one the errors are listed and the log waits for OK.
            picker.ReportErrors();
            ShowLogModally(log);
        }
    }
    QApplication::restoreOverrideCursor();
    SetCommandsEnabled(true);
}

void TMForm::ClearAllMenuClick() {
    ClearAll();
}

SetpointFile TMForm::CurrentFile() const {
    SetpointFile file;
    file.deviceId = LaitetunnusEdit->text();
    file.serviceCode = HuoltokoodiEdit->text();
    // Nonzero for Modbus / VX-Net as well, so ShowFile opens such a file as a slave.
    file.busAddress = Role() == BusRole::Master ? 0 : DevAddrUpDown->value();
    file.model = Model;
    file.model.owner = OmistajaEdit->text();
    file.model.address = OsoiteEdit->text();
    return file;
}

void TMForm::ShowFile(const SetpointFile& file) {
    LaitetunnusEdit->setText(file.deviceId);
    HuoltokoodiEdit->setText(file.serviceCode);
    if (file.busAddress != 0) {
        // Set before MasterRBClick, which copies the number into DevAddrEdit. The spin box limits
        // a number from the file to 1 to 31.
        DevAddrUpDown->setValue(file.busAddress);
        SlaveRB->setChecked(true);
    } else {
        MasterRB->setChecked(true);
    }
    MasterRBClick();
    Model = file.model;
    ShowModel();
}

// The callers take an empty text as cancelled. options_.fileDialog, if set, answers in place of
// the real dialog.
QString TMForm::AskFileName(bool save, const QString& preset) {
    if (options_.fileDialog)
        return options_.fileDialog(save, preset);
    const QString filter = QStringLiteral("VX-310 asetusarvotiedosto (*.SEV *.sev)");
    return save ? QFileDialog::getSaveFileName(this, Text("Tallenna nimellä"), preset, filter)
                : QFileDialog::getOpenFileName(this, QStringLiteral("Avaa"), preset, filter);
}

void TMForm::Tallenna1Click() {
    SaveSettingsFile(false);
}

void TMForm::TallennaNimell1Click() {
    SaveSettingsFile(true);
}

void TMForm::SaveSettingsFile(bool askName) {
    // Tallenna asks when there is no name yet; a cancelled dialog keeps the old name.
    if (askName || FileName.isEmpty()) {
        const QString chosen = AskFileName(true, FileName);
        if (chosen.isEmpty())
            return;
        FileName = WithSevExtension(chosen);
    }
    QString error;
    if (!setpoints::SaveSetpointFile(FileName, CurrentFile(), QDateTime::currentDateTime(),
                                     QLocale::system(), &error)) {
        // Forgotten after a failure, so the next Tallenna asks for a place instead of failing on
        // the same one.
        FileName.clear();
        platform::ui::MessageBox(Text("Tiedostoa ei voinut tallentaa! Tiedosto voi olla jonkun "
                                      "muun sovelluksen käytössä tai hakemistopolku "
                                      "kirjoitussuojattu."),
                                 QStringLiteral("Virhe"), Buttons::Ok, Icon::Warning, this);
    }
}

void TMForm::OpenBtnClick() {
    const QString chosen = AskFileName(false, FileName);
    if (chosen.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const std::optional<SetpointFile> file = ReadSetpointFile(chosen, &error);
    // Restored before the message box, which would show the wait cursor otherwise.
    QApplication::restoreOverrideCursor();
    if (!file) {
        platform::ui::MessageBox(Text("Tiedostoa ei voinut avata: ") + error,
                                 QStringLiteral("Virhe"), Buttons::Ok, Icon::Warning, this);
        return;
    }
    // Taken over after a successful read; until then the old name and model stay.
    FileName = chosen;
    ShowFile(*file);
}

ReportDevice TMForm::ReportContents() const {
    return {LaitetunnusEdit->text(), HuoltokoodiEdit->text(), Role() == BusRole::Master,
            DevAddrEdit->text()};
}

void TMForm::RaportBtnClick() {
    // The form is made at the first click and then reused, hidden or shown; as a child of the
    // window it is deleted with it. Fill runs at each opening, and ShowModel refills the form
    // while RaportShown is true.
    if (RaportShown) {
        RaportShown = false;
        RaportBtn->setChecked(false);
        RaportForm->hide();
        return;
    }
    if (RaportForm == nullptr)
        RaportForm = new TRaportForm(this, options_.programPath);
    RaportForm->show();
    RaportForm->Fill();
    RaportShown = true;
    RaportBtn->setChecked(true);
}

void TMForm::Kelloaika1Click() {
    int address = 0;
    if (!ActionBusAddress(&address))
        return;
    // This log is not shown; it is there to take the picker's lines and is declared first so that
    // it outlives the picker. The picker in turn stays alive until the time dialog that uses it is
    // done.
    TLogForm log(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SettingsPicker picker(Hub.link(), address, LaitetunnusEdit->text(), HuoltokoodiEdit->text(),
                          log.Lines(),
                          {[] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); },
                           [](int ms) { Pause(ms); }});
    QApplication::restoreOverrideCursor();
    TTimeSettingsForm form(this, picker);
    if (options_.clockDialog)
        options_.clockDialog(form);
    else
        form.exec();
}

void TMForm::Yhteysasetukset1Click() {
    const QList<::ComPort> ports =
        options_.listPorts ? SortedComPorts(options_.listPorts()) : MachineComPorts();
    int hubCom = 0;
    std::string com;
    // The answer is cut at its first NUL, if there is one. Without an answer hubCom stays 0, and
    // with no "COM0" in the list the dialog starts at the first port.
    if (Hub.link() != nullptr && Hub.link()->GetDATA(COM_PORT, com))
        hubCom = common::HubSession::DecimalOrZero(com.substr(0, com.find('\0')));
    const bool master = Role() == BusRole::Master;
    // The bus address is 0 until a slave's way was answered with "cabled to the master".
    const int way = Role() == BusRole::Slave && wayAnswered_ ? way_ : 1;
    TConnectionSetupForm form(this, ports, hubCom, master, way);
    if (options_.connectionSetupDialog)
        options_.connectionSetupDialog(form);
    else
        form.exec();
    // Peruuta too keeps the chosen way.
    if (!master)
        way_ = form.Way();
    // wayAnswered_ is left alone above: a slave whose way was not asked yet is still asked, with
    // this way preselected. A dialog run by connectionSetupDialog has to end through accept() to
    // get past here.
    if (form.result() != QDialog::Accepted)
        return;
    // With no port listed there is no number: the hub's link is left where it is.
    if (form.ComNumber() <= 0)
        return;
    if (Hub.link() == nullptr || !Hub.link()->SetDATA(COM_PORT, std::to_string(form.ComNumber()))) {
        platform::ui::MessageBox(Text("COM-porttia ei voitu vaihtaa: yhteyspalvelin ei vastaa."),
                                 QStringLiteral("Virhe"), Buttons::Ok, Icon::Error, this);
        return;
    }
    // Follows the hub: after a refused SetDATA the old number stays.
    ComPort = form.ComNumber();
}

void TMForm::Tietojaohjelmasta1Click() {
    common::TAboutForm about(this, AboutContents());
    about.exec();
}

void TMForm::Lopeta1Click() {
    close();
}

bool TMForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        // A table that is neither tsgME nor RelaySG must be a function grid, as the remaining one,
        // stgMalli, has no filter installed.
        const bool functionGrid =
            qobject_cast<QTableWidget*>(watched) && watched != tsgME && watched != RelaySG;
        if (watched == PControl || functionGrid)
            PControlResize();
        else if (watched == MittauksetPage || watched == tsgME)
            MittauksetPageResize();
        else if (watched == ReleetPage || watched == RelaySG)
            ReleetPageResize();
    }
    // The event is passed on, so the widget still handles its own resize.
    return QMainWindow::eventFilter(watched, event);
}

void TMForm::PControlResize() {
    for (const FunctionTab& tab : FunctionTabs) {
        if (tab.page != PControl->currentWidget())
            continue;
        // w = 400 gives 198, 99 and 98; the sum of 395 stays below the inner width of the grid.
        const int w = GridWidth(tab.grid);
        tab.grid->setColumnWidth(0, w / 2 - 2);
        tab.grid->setColumnWidth(1, w / 4 - 1);
        tab.grid->setColumnWidth(2, w / 4 - 2);
    }
}

void TMForm::MittauksetPageResize() {
    const int w = GridWidth(tsgME);
    // w = 600 gives 298, 99, 99 and 98. If the unit column needs 120, it grows by 22 and the
    // channel column shrinks to 276.
    int widths[4] = {w / 2 - 2, w / 6 - 1, w / 6 - 1, w / 6 - 2};
    // A narrow window or a large font would cut the headers and values of the three narrow
    // columns; the wide channel column, which only holds a point's name, gives them the room.
    auto need = [this](int c) {
        // Goes through the base class, where sizeHintForColumn is public; QTableView declares it
        // protected.
        const QAbstractItemView* view = tsgME;
        return std::max(tsgME->horizontalHeader()->sectionSizeHint(c), view->sizeHintForColumn(c));
    };
    for (int c = 1; c < 4; ++c) {
        const int missing = need(c) - widths[c];
        if (missing <= 0)
            continue;
        widths[c] += missing;
        // The channel column does not shrink below its own need; the sum can then exceed w, and
        // the grid scrolls.
        widths[0] = std::max(need(0), widths[0] - missing);
    }
    for (int c = 0; c < 4; ++c)
        tsgME->setColumnWidth(c, widths[c]);
}

void TMForm::ReleetPageResize() {
    RelayPanel->setGeometry(0, 0, ReleetPage->width() - 2, ReleetPage->height() - 9);
    // This sends RelaySG a resize event that can lead back here through eventFilter. The second
    // round sets the same geometry, which sends no event, and so it ends.
    RelaySG->setGeometry(8, 8, RelayPanel->width() - 16, RelayPanel->height() - 16);
    const int w = GridWidth(RelaySG);
    int widths[3] = {w / 3 - 2, w / 3 - 1, w / 3 - 2};
    // True when w divides by 3: 300 gives 98, 99 and 98, which with 6 makes 301, and the widths
    // become 97, 98 and 98. 301 gives the same first widths and fits.
    if (widths[0] + widths[1] + widths[2] + 6 > w) {
        widths[0] = w / 3 - 3;
        widths[1] = w / 3 - 2;
        widths[2] = w / 3 - 2;
    }
    for (int c = 0; c < 3; ++c)
        RelaySG->setColumnWidth(c, widths[c]);
}

} // namespace setpoints

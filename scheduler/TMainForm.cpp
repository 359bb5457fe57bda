/*
 * Keeps one set of time programs and its header and moves it between the tabs, a file and the
 * device. Before a save or a write the widgets' values are gathered into `programs` and `header`;
 * after a read or an open these two are replaced first and the tabs are then rebuilt from them.
 * Transfers share one hub link, whose condition is kept in `linkState` and which is renewed when
 * it is not fully up. `FillFileHeader` has to run before `ApplyBusAddressAnswer`, because the
 * first takes the bus address from the tab and the second may overrule it. While a transfer runs,
 * `busy` turns away commands that would touch the set or the link, and the closing of the window.
 */
#include "scheduler/TMainForm.h"

#include "common/ProgramSettings.h"
#include "common/TAboutForm.h"
#include "platform/TextCodec.h"
#include "platform/ui/MessageBox.h"
#include "scheduler/ConnectLayer.h"
#include "scheduler/TConnectionForm.h"
#include "scheduler/TNewDlg.h"
#include "scheduler/TSettingsForm.h"
#include "scheduler/TSlaveQueryForm.h"
#include "scheduler/TimeProgramFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>

namespace scheduler {

namespace {

// The records hold Windows-1252 bytes.
QString Text(const std::string& bytes) {
    return platform::FromWindows1252(bytes);
}
std::string Bytes(const QString& text) {
    return platform::ToWindows1252String(text);
}

// The scheduler's own keys on top of the suite's common ones.
class SchedulerSettings : public common::ProgramSettings {
public:
    using ProgramSettings::ProgramSettings;
    // The default -1 stands for "no position stored yet"; ReadFormPosition centres the window when
    // it sees a negative value.
    int formLeft() const { return readInt("Form", "Left", -1); }
    int formTop() const { return readInt("Form", "Top", -1); }
    void writeForm(int left, int top) {
        writeInt("Form", "Left", left);
        writeInt("Form", "Top", top);
    }
    // The hub program; when empty, VX310Hub in the folder above the program's, written back.
    QString hubProgram() {
        QString server = read("SERVER", "Directory", QString());
        if (!server.isEmpty())
            return server;
        // Two cuts take off the last name and then the folder that holds it:
        // /opt/suite/scheduler/prog becomes /opt/suite/scheduler, then /opt/suite, and the result
        // is /opt/suite/VX310Hub. With no slash left the loop stops and the name is added to what
        // remains.
        QString p = path();
        for (int cut = 0; cut < 2; ++cut) {
            const qsizetype slash = p.lastIndexOf(u'/');
            if (slash < 0)
                break;
            p.truncate(slash);
        }
        server = p + QStringLiteral("/VX310Hub");
        write("SERVER", "Directory", server);
        return server;
    }
};

// The splash and the about box both take their contents from here, so they show the same name and
// version.
common::AboutContents AboutContents() {
    common::AboutContents c;
    c.programName = QStringLiteral("Aikaohjelmat");
    c.version = QStringLiteral("1.6.4.1");
    return c;
}

// The write button's look: an arrow into the controller, in colour or in greys.
QIcon WriteGlyph(bool enabled) {
    QPixmap pixmap(24, 24);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor box = enabled ? QColor(0x2f, 0x4f, 0x7f) : QColor(0x9a, 0x9a, 0x9a);
    const QColor arrow = enabled ? QColor(0x1f, 0x9d, 0x3a) : QColor(0xb8, 0xb8, 0xb8);
    p.setPen(QPen(box, 1.5));
    p.setBrush(enabled ? QColor(0xdd, 0xe6, 0xf3) : QColor(0xee, 0xee, 0xee));
    p.drawRoundedRect(QRectF(11.5, 3.5, 11, 17), 2, 2);
    p.setBrush(box);
    p.drawRect(QRectF(14, 6, 6, 3));
    // The arrow is drawn after the box, so its tip at x = 14 lies over the box's left edge at x =
    // 11.5.
    QPainterPath path;
    path.moveTo(1, 9);
    path.lineTo(7, 9);
    path.lineTo(7, 5);
    path.lineTo(14, 12);
    path.lineTo(7, 19);
    path.lineTo(7, 15);
    path.lineTo(1, 15);
    path.closeSubpath();
    p.setPen(QPen(arrow.darker(130), 1));
    p.setBrush(arrow);
    p.drawPath(path);
    // The painter has to let go of the pixmap before the icon takes it.
    p.end();
    QIcon icon;
    // The same picture whatever state the button is in: the look is chosen by the window.
    icon.addPixmap(pixmap, QIcon::Normal);
    // Without a picture of its own for the disabled state, Qt would make a greyed one from the
    // normal picture.
    icon.addPixmap(pixmap, QIcon::Disabled);
    return icon;
}

// A new program's lists as their "Tyhjennä kaikki" buttons leave them: times 00:00, dates
// 00.00, no days, each state the first its list offers.
void ClearLists(TTimeProgram& p) {
    // The states offered depend on the program's type as well as on the list, so p.Type has to be
    // set before this function is called. A list that offers nothing gets kUnusedState.
    const auto first = [&p](uint8_t list) {
        const std::vector<StateEntry> offered = StatesOffered(p.Type, list);
        return offered.empty() ? kUnusedState : offered.front().Code;
    };
    for (int r = 0; r < kWeekRows; ++r) {
        p.WeekTimes[r] = "00:00";
        p.WeekDays[r] = 0;
        p.WeekStates[r] = first(kWeekList);
    }
    for (int r = 0; r < kSpecialRows; ++r) {
        p.SpecialTimes[r] = "00:00";
        p.SpecialStates[r] = first(kSpecialList);
    }
    for (int r = 0; r < kExceptionRows; ++r) {
        p.ExceptionDates[r] = "00.00";
        p.ExceptionTimes[r] = "00:00";
        p.ExceptionStates[r] = first(kExceptionList);
    }
}

// The file functions take std::string paths, so the name is turned into the bytes the file system
// uses. QFile::decodeName is the way back, as in SaveTimeProgramFile.
std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The first three texts serve both ReadFailureText and WriteFailureText; kValuesRefused belongs to
// writing alone.
const QString kComOpenFailed = QStringLiteral(
    "Com-portin avaaminen ei onnistunut, tarkista, että portti ei ole muiden ohjelmien käytössä.");
const QString kNoAnswer = QStringLiteral(
    "Laite ei vastaa. Tarkista laitetunnus, huoltokoodi ja com-portti! Yhteysmuodon valitsimen "
    "pitää laitteessa olla PC-asennossa.");
const QString kOldFirmware = QStringLiteral(
    "Laitteen ohjelmaversio on pienempi kuin 2.3.0. Sovellus tukee laitteita, joissa "
    "ohjelmaversio on suurempi kuin 2.3.0.");
const QString kValuesRefused = QStringLiteral(
    "Aikaohjelmissa on arvoja, joita ei voi viedä laitteelle. Laitteelle ei viety mitään.");

} // namespace

TMainForm::TMainForm(SchedulerOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("KELVO VX-310 Aikaohjelmat"));
    setFixedWidth(610);
    setMinimumHeight(507);
    resize(610, 515);

    // Menus.
    QMenu* file = menuBar()->addMenu(QStringLiteral("Tiedosto"));
    Uusi1 = file->addAction(QStringLiteral("Uusi"));
    Avaa1 = file->addAction(QStringLiteral("Avaa"));
    Sulje1 = file->addAction(QStringLiteral("Sulje aikaohjelmat"));
    file->addSeparator();
    Talleta1 = file->addAction(QStringLiteral("Tallenna"));
    Tallennanimella = file->addAction(QStringLiteral("Tallenna nimellä"));
    file->addSeparator();
    Yhteysasetukset1 = file->addAction(QStringLiteral("Yhteysasetukset"));
    file->addSeparator();
    Tulosta1 = file->addAction(QStringLiteral("Tulosta"));
    file->addSeparator();
    Lopeta1 = file->addAction(QStringLiteral("Lopeta"));
    QMenu* tools = menuBar()->addMenu(QStringLiteral("Työkalut"));
    Haelaitteelta1 = tools->addAction(QStringLiteral("Hae laitteelta"));
    Pivitlaitteelle1 = tools->addAction(QStringLiteral("Päivitä laitteelle"));
    tools->addSeparator();
    Aikaasetukset1 = tools->addAction(QStringLiteral("Kellonaika"));
    QMenu* help = menuBar()->addMenu(QStringLiteral("Ohje"));
    Tietojaohjelmasta1 = help->addAction(QStringLiteral("Tietoja ohjelmasta"));

    // Tool bar.
    QToolBar* bar = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1 = bar;
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Takes the member pointer by reference, so each call both creates the button and fills in the
    // member. The member must not be used before its call here.
    auto button = [this, bar](QToolButton*& b, const char* name, const QString& text) {
        b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(text);
        bar->addWidget(b);
    };
    button(SaveBtn, "SaveBtn", QStringLiteral("Tallenna"));
    button(OpenBtn, "OpenBtn", QStringLiteral("Avaa"));
    bar->addSeparator();
    button(FromHwBtn, "FromHwBtn", QStringLiteral("Hae laitteelta"));
    button(ToHwBtn, "ToHwBtn", QStringLiteral("Vie laitteelle"));
    bar->addSeparator();
    button(TimeSettingsBtn, "TimeSettingsBtn", QStringLiteral("Kellonaika"));
    bar->addSeparator();
    button(RaportBtn, "RaportBtn", QStringLiteral("Tulosta toiminnat"));
    RaportBtn->setCheckable(true);
    for (QToolButton* b : {SaveBtn})
        b->setEnabled(false);
    writeEnabledGlyph = WriteGlyph(true);
    writeDisabledGlyph = WriteGlyph(false);
    ToHwBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // First tab.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Laitteen tiedot"));
    auto* first = new QVBoxLayout(TabSheet1);

    auto* suojaus = new QGroupBox(QStringLiteral("Suojaus"), TabSheet1);
    auto* sl = new QGridLayout(suojaus);
    LaitetunnusEdit = new QLineEdit(suojaus);
    LaitetunnusEdit->setObjectName(QStringLiteral("LaitetunnusEdit"));
    LaitetunnusEdit->setMaxLength(4);
    HuoltokoodiEdit = new QLineEdit(suojaus);
    HuoltokoodiEdit->setObjectName(QStringLiteral("HuoltokoodiEdit"));
    HuoltokoodiEdit->setMaxLength(4);
    HuoltokoodiEdit->setEchoMode(QLineEdit::Password);
    sl->addWidget(new QLabel(QStringLiteral("Laitetunnus:"), suojaus), 0, 0);
    sl->addWidget(LaitetunnusEdit, 0, 1);
    sl->addWidget(new QLabel(QStringLiteral("Huoltokoodi:"), suojaus), 1, 0);
    sl->addWidget(HuoltokoodiEdit, 1, 1);
    sl->setColumnStretch(2, 1);
    first->addWidget(suojaus);

    auto* yleis = new QGroupBox(QStringLiteral("Laitteen yleistiedot"), TabSheet1);
    auto* yl = new QGridLayout(yleis);
    OmistajaEdit = new QLineEdit(yleis);
    OmistajaEdit->setObjectName(QStringLiteral("OmistajaEdit"));
    OmistajaEdit->setReadOnly(true);
    OsoiteEdit = new QLineEdit(yleis);
    OsoiteEdit->setObjectName(QStringLiteral("OsoiteEdit"));
    OsoiteEdit->setReadOnly(true);
    yl->addWidget(new QLabel(QStringLiteral("Omistaja:"), yleis), 0, 0);
    yl->addWidget(OmistajaEdit, 0, 1);
    yl->addWidget(new QLabel(QStringLiteral("Osoite:"), yleis), 1, 0);
    yl->addWidget(OsoiteEdit, 1, 1);
    first->addWidget(yleis);

    auto* ms = new QGroupBox(QStringLiteral("Master/Slave"), TabSheet1);
    auto* ml = new QGridLayout(ms);
    MasterRB = new QRadioButton(QStringLiteral("Master"), ms);
    MasterRB->setObjectName(QStringLiteral("MasterRB"));
    MasterRB->setChecked(true);
    SlaveRB = new QRadioButton(QStringLiteral("Slave"), ms);
    SlaveRB->setObjectName(QStringLiteral("SlaveRB"));
    CBVXnetDev = new QRadioButton(QStringLiteral("Modbus / VX-Net"), ms);
    CBVXnetDev->setObjectName(QStringLiteral("CBVXnetDev"));
    LabelLaiteosoite = new QLabel(QStringLiteral("Väyläosoite:"), ms);
    LabelLaiteosoite->setObjectName(QStringLiteral("LabelLaiteosoite"));
    EditLaiteosoite = new QSpinBox(ms);
    EditLaiteosoite->setObjectName(QStringLiteral("EditLaiteosoite"));
    // ShowFileHeader puts the header's address into this box, and a value outside 0 to 31 would be
    // clamped to the nearer end.
    EditLaiteosoite->setRange(0, 31);
    // A second name for the same spin box, not another widget.
    UpDown1 = EditLaiteosoite;
    ml->addWidget(MasterRB, 0, 0);
    ml->addWidget(SlaveRB, 1, 0);
    ml->addWidget(CBVXnetDev, 2, 0);
    ml->addWidget(LabelLaiteosoite, 1, 1);
    ml->addWidget(EditLaiteosoite, 1, 2);
    ml->setColumnStretch(3, 1);
    // Matches the Master choice checked above: an address can be edited just for a slave.
    for (QWidget* w : std::initializer_list<QWidget*>{LabelLaiteosoite, EditLaiteosoite})
        w->setEnabled(false);
    first->addWidget(ms);
    first->addStretch();

    // The tabs for the programs are made once and stay hidden until AddPage fills one. Tab 0 is
    // the device data, so program i sits at tab index i + 1, and its object name counts from 2:
    // program 0 is TabSheet2 at index 1. The layout is needed here because AddPage adds the page
    // to it.
    for (int i = 0; i < kMaxPrograms; ++i) {
        tabs[i] = new QWidget(PageControl1);
        tabs[i]->setObjectName(QStringLiteral("TabSheet%1").arg(i + 2));
        tabs[i]->setLayout(new QVBoxLayout);
        PageControl1->addTab(tabs[i], QString());
        PageControl1->setTabVisible(i + 1, false);
    }

    // `clicked` comes from the user and not from setChecked, so ShowFileHeader can choose a button
    // without MasterRBClick replacing the address that it is about to show.
    for (QRadioButton* rb : {MasterRB, SlaveRB, CBVXnetDev})
        connect(rb, &QRadioButton::clicked, this, &TMainForm::MasterRBClick);
    connect(Haelaitteelta1, &QAction::triggered, this, &TMainForm::Haelaitteelta1Click);
    connect(FromHwBtn, &QToolButton::clicked, this, &TMainForm::FromHwBtnClick);
    connect(Pivitlaitteelle1, &QAction::triggered, this, &TMainForm::Pivitlaitteelle1Click);
    connect(ToHwBtn, &QToolButton::clicked, this, &TMainForm::ToHwBtnClick);
    connect(Sulje1, &QAction::triggered, this, &TMainForm::Sulje1Click);
    connect(Uusi1, &QAction::triggered, this, &TMainForm::Uusi1Click);
    connect(Avaa1, &QAction::triggered, this, &TMainForm::Avaa1Click);
    connect(OpenBtn, &QToolButton::clicked, this, &TMainForm::OpenBtnClick);
    connect(Talleta1, &QAction::triggered, this, &TMainForm::Talleta1Click);
    connect(SaveBtn, &QToolButton::clicked, this, &TMainForm::SaveBtnClick);
    connect(Tallennanimella, &QAction::triggered, this, &TMainForm::TallennanimellaClick);
    connect(Yhteysasetukset1, &QAction::triggered, this, &TMainForm::Yhteysasetukset1Click);
    WatchEdits(TabSheet1);
    connect(Lopeta1, &QAction::triggered, this, &TMainForm::SuljeClick);
    connect(Tietojaohjelmasta1, &QAction::triggered, this, &TMainForm::Tietojaohjelmasta1Click);
    connect(Tulosta1, &QAction::triggered, this, &TMainForm::Tulosta1Click);
    connect(RaportBtn, &QToolButton::clicked, this, &TMainForm::RaportBtnClick);
    connect(Aikaasetukset1, &QAction::triggered, this, &TMainForm::Aikaasetukset1Click);
    connect(TimeSettingsBtn, &QToolButton::clicked, this, &TMainForm::TimeSettingsBtnClick);

    // Comes after the window has its size, since centring uses width() and height().
    ReadFormPosition();
    ParseCommandLine();
    std::unique_ptr<common::TAboutForm> splash;
    if (settings.ShowSplash) {
        splash = std::make_unique<common::TAboutForm>(nullptr, AboutContents());
        splash->MakeSplash();
        splash->show();
        // The event loop is not running yet, so the splash would stay unpainted without this call.
        QApplication::processEvents();
        if (options_.splashWaits)
            QThread::msleep(2000);
    }
    // Called for its side effect: on a first run it stores the default hub path in the settings.
    SchedulerSettings(options_.programPath).hubProgram();
    ConnectHub();
    SetDefaults();
    splash.reset();
    // No program exists yet, so the program tabs are hidden and saving and writing are off until a
    // set is made, opened or read.
    DisableProgramCommands();
}

// The child widgets still exist here, because Qt deletes them later in the base class's
// destructor. That is why the position can still be read and ClearPages can still use the tab
// widget.
TMainForm::~TMainForm() {
    WriteFormPosition();
    ClearPages();
    if (link)
        link->Close();
}

// Keywords are matched by the beginning of an argument, in capitals, and the value starts at index
// 5, so one separator is skipped whatever it is: HOST=pc1 gives the host "pc1". HOST and LAUNCH
// both turn the splash off; LANG leaves it on. If a keyword is repeated, the last one counts.
void TMainForm::ParseCommandLine() {
    settings.ShowSplash = 1;
    for (const QString& argument : options_.arguments) {
        if (argument.left(4) == QStringLiteral("HOST")) {
            settings.Host = argument.mid(5);
            settings.ShowSplash = 0;
        }
        if (argument.left(4) == QStringLiteral("LANG"))
            settings.Language = argument.mid(5);
        if (argument.left(6) == QStringLiteral("LAUNCH"))
            settings.ShowSplash = 0;
    }
}

void TMainForm::ReadFormPosition() {
    SchedulerSettings ini(options_.programPath);
    const int left = ini.formLeft();
    const int top = ini.formTop();
    // One negative coordinate is enough to have the window centred. With a free area of 1920 by
    // 1080 at the origin, the centre is (959, 539) and a 610 by 515 window goes to (654, 282).
    if (left < 0 || top < 0) {
        if (const QScreen* screen = QApplication::primaryScreen()) {
            const QRect r = screen->availableGeometry();
            move(r.center() - QPoint(width() / 2, height() / 2));
        }
    } else {
        move(left, top);
    }
}

void TMainForm::WriteFormPosition() {
    // x() and y() include the window frame, and move() counts the same way, so the window does not
    // creep between runs.
    SchedulerSettings(options_.programPath).writeForm(x(), y());
}

// Sets linkState to 1 when both hub and device are up, to 0 when the hub is there but the device
// link is not, and to -2 when no hub is found. The value -1 comes from a failed port change in
// Yhteysasetukset1Click. The function returns false just for the missing hub, and `link` is then
// null; true therefore does not promise that the device answers.
bool TMainForm::ConnectHub() {
    common::TPCConnection::Options o;
    o.serverPath = SchedulerSettings(options_.programPath).hubProgram().toStdString();
    // Open blocks while it waits for the hub; handling events meanwhile keeps the window and the
    // splash painted.
    o.whileWaiting = [] { QApplication::processEvents(); };
    link = std::make_unique<common::TPCConnection>(o);
    const int result = link->Open(common::kHubLinkMode);
    if (result == common::OPEN_NO_HUB) {
        link.reset();
        platform::ui::MessageBox(
            QStringLiteral("Serveriä ei löydy. Käynnistä VX310 manager ja yritä uudelleen."),
            QStringLiteral("Virhe"), platform::ui::Buttons::Ok, platform::ui::Icon::None, this);
        linkState = -2;
        return false;
    }
    // The hub holds the port in use, so the setting follows the hub and not the other way round.
    settings.ComPort = link->GetComPort();
    // A hub whose device did not connect is renewed at the next transfer.
    linkState = result == common::OPEN_DONE ? 1 : 0;
    return true;
}

// Any state but 1 leads to a fresh connection. The old link is closed and dropped first, so that
// two links to the hub are not open at once. As with ConnectHub, true means that there is a link
// to try, and a silent device shows up later as the transfer's result.
bool TMainForm::MakeSureOfLink() {
    if (linkState == 1)
        return true;
    if (link) {
        link->Close();
        link.reset();
    }
    return ConnectHub();
}

// An accepted answer is kept, and later transfers do not ask until a new, opened or closed set
// raises askBusAddress again. A cancelled question leaves the flag up and stops the transfer. The
// answer is applied here at once, because the caller's own ApplyBusAddressAnswer ran while the
// question was still open and did nothing.
bool TMainForm::AskBusAddress() {
    TSlaveQueryForm query(this);
    if (RunDialog(query) != QDialog::Accepted)
        return false;
    viaMaster = query.ViaMaster();
    askBusAddress = false;
    ApplyBusAddressAnswer();
    return true;
}

void TMainForm::ApplyBusAddressAnswer() {
    // FillFileHeader took the address from the first tab; "not through the master" stays 0 for
    // every later transfer too.
    if (!askBusAddress && !viaMaster)
        header.BusAddress = 0;
}

// Modal dialogs that need an answer go through here, so options_.runDialog can supply the result.
// Callers compare it with QDialog::Accepted.
int TMainForm::RunDialog(QDialog& dialog) {
    return options_.runDialog ? options_.runDialog(dialog) : dialog.exec();
}

// An empty result means cancelled, from the hook and from Qt's own dialogs alike; callers then
// stop without changing the set's file name.
QString TMainForm::AskFileName(bool save, const QString& preset) {
    if (options_.fileDialog)
        return options_.fileDialog(save, preset);
    const QString filter = QStringLiteral("VX-310 time program files (*.TPV *.tpv)");
    return save ? QFileDialog::getSaveFileName(this, QStringLiteral("Tallenna nimellä"), preset,
                                               filter)
                : QFileDialog::getOpenFileName(this, QStringLiteral("Avaa tiedosto"), preset,
                                               filter);
}

// Disabling the widgets keeps the user from starting commands, but the window can still be asked
// to close, so FormCloseQuery and the command slots look at the flag itself. Each call with true
// needs its call with false, or the window stays locked.
void TMainForm::SetBusy(bool on) {
    busy = on;
    menuBar()->setEnabled(!on);
    ToolBar1->setEnabled(!on);
    PageControl1->setEnabled(!on);
}

// Connects the widgets that exist at the time of the call, at any depth under the page, so the
// page has to be complete. Changes made by the program count as edits too: whoever fills watched
// widgets clears `edited` afterwards.
void TMainForm::WatchEdits(QWidget* page) {
    const auto mark = [this] { edited = true; };
    for (QLineEdit* e : page->findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textChanged, this, mark);
    for (QComboBox* c : page->findChildren<QComboBox*>())
        connect(c, &QComboBox::currentIndexChanged, this, mark);
    // A plain button sends just `clicked`, and a checkable one changed by the program sends just
    // `toggled`, so both are connected.
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
        connect(b, &QAbstractButton::toggled, this, mark);
        connect(b, &QAbstractButton::clicked, this, mark);
    }
    for (QSpinBox* b : page->findChildren<QSpinBox*>())
        connect(b, &QSpinBox::valueChanged, this, mark);
    for (QTableWidget* t : page->findChildren<QTableWidget*>())
        connect(t, &QTableWidget::itemChanged, this, mark);
}

// Starts from a copy of the set, so that whatever a page does not write keeps its value. On false
// the copy may be partly filled and has to be thrown away; `programs` itself is untouched, and the
// pages after the refusing one are not asked.
bool TMainForm::CollectPages(TProgramSet& set) {
    set = programs;
    for (int i = 0; i < programs.count; ++i)
        if (pages[i] && !pages[i]->Collect(set.programs[i]))
            return false;
    return true;
}

void TMainForm::SetDefaults() {
    // The qualifier is needed: inside the class the plain name finds this member function, not the
    // one in the namespace.
    scheduler::SetDefaults(programs, header);
    ShowFileHeader();
}

// Any Master value other than 1 shows as Slave. The header has no value for the third button,
// which FillFileHeader stores as 0, so it comes back as Slave as well. Setting the texts marks the
// set edited where they change.
void TMainForm::ShowFileHeader() {
    if (header.Master == 1)
        MasterRB->setChecked(true);
    else
        SlaveRB->setChecked(true);
    const bool slave = SlaveRB->isChecked();
    LabelLaiteosoite->setEnabled(slave);
    EditLaiteosoite->setEnabled(slave);
    EditLaiteosoite->setValue(header.BusAddress);
    OmistajaEdit->setText(Text(header.Owner));
    OsoiteEdit->setText(Text(header.Address));
    LaitetunnusEdit->setText(Text(header.DeviceId));
    HuoltokoodiEdit->setText(Text(header.ServiceCode));
}

// The header is brought up to date just here and not at each keystroke, so a command has to call
// this before it uses the device code, the service code or the address from the first tab.
void TMainForm::FillFileHeader() {
    header.Owner = Bytes(OmistajaEdit->text());
    header.Address = Bytes(OsoiteEdit->text());
    header.DeviceId = Bytes(LaitetunnusEdit->text());
    header.ServiceCode = Bytes(HuoltokoodiEdit->text());
    header.Master = MasterRB->isChecked() ? 1 : 0;
    header.BusAddress = static_cast<int16_t>(EditLaiteosoite->value());
}

void TMainForm::EnableProgramCommands() {
    // Ends the hiding that ShowSet begins; for other callers the tab widget is already visible.
    PageControl1->show();
    // Both glyphs look the same in every button state, so the picture has to be changed together
    // with the enabled flag.
    ToHwBtn->setIcon(writeEnabledGlyph);
    ToHwBtn->setEnabled(true);
    for (QAction* a : {Pivitlaitteelle1, Talleta1, Tallennanimella})
        a->setEnabled(true);
    SaveBtn->setEnabled(true);
}

// Hides the program tabs but leaves the pages and `programs` as they are; the device data tab
// stays in view.
void TMainForm::DisableProgramCommands() {
    for (int i = 0; i < kMaxPrograms; ++i)
        PageControl1->setTabVisible(i + 1, false);
    ToHwBtn->setIcon(writeDisabledGlyph);
    for (QAction* a : {Pivitlaitteelle1, Talleta1, Tallennanimella})
        a->setEnabled(false);
    ToHwBtn->setEnabled(false);
    SaveBtn->setEnabled(false);
}

// Deletes the pages, while their tabs remain for the next set. The pointers are set to null
// because programs.count may still name the old number of programs, and loops over it skip null
// pages. Calling this with no pages is harmless.
void TMainForm::ClearPages() {
    DisableProgramCommands();
    for (int i = 0; i < kMaxPrograms; ++i) {
        if (pages[i]) {
            delete pages[i];
            pages[i] = nullptr;
        }
        PageControl1->setTabVisible(i + 1, false);
    }
}

// A click sets the address anew: 1 for a slave, 0 for the other two choices. An address typed
// before is replaced even when Slave is clicked while already chosen.
void TMainForm::MasterRBClick() {
    const bool slave = SlaveRB->isChecked();
    LabelLaiteosoite->setEnabled(slave);
    EditLaiteosoite->setEnabled(slave);
    EditLaiteosoite->setValue(slave ? 1 : 0);
}

// The caption is written for each result, but an empty text means there is nothing to show.
// Results without a case here, success among them, end up in the default branch.
QString TMainForm::ReadFailureText(int result, QString* caption) {
    *caption = QStringLiteral("Yhteysvirhe");
    switch (result) {
    case TRANSFER_RESERVE_FAILED:
        return kComOpenFailed;
    case TRANSFER_NO_ANSWER:
        return kNoAnswer;
    case TRANSFER_OLD_FIRMWARE:
        *caption = QStringLiteral("Virhe");
        return kOldFirmware;
    default:
        return QString();
    }
}

// Differs from the read in having one caption for all failures and two more cases: programs that
// do not match the device's and values that cannot be sent.
QString TMainForm::WriteFailureText(int result, QString* caption) {
    *caption = QStringLiteral("Virhe");
    switch (result) {
    case TRANSFER_RESERVE_FAILED:
        return kComOpenFailed;
    case TRANSFER_NO_ANSWER:
        return kNoAnswer;
    case TRANSFER_INCOMPATIBLE:
        return QStringLiteral(
            "Laitteen aikaohjelmat eivät ole yhteensopivia lähetettäville ohjelmille.");
    case TRANSFER_OLD_FIRMWARE:
        return kOldFirmware;
    case TRANSFER_VALUES_REFUSED:
        return kValuesRefused;
    default:
        return QString();
    }
}

// Order matters here: the link first, then the header from the first tab, then the kept or newly
// asked bus answer, and only then the transfer, which uses the resulting address. The set shown is
// replaced near the end, once something has been read.
void TMainForm::Haelaitteelta1Click() {
    if (busy || !MakeSureOfLink())
        return;
    FillFileHeader();
    ApplyBusAddressAnswer();
    if (SlaveRB->isChecked() && askBusAddress && !AskBusAddress())
        return;
    // The read fills a scratch set, so a failed or empty read keeps the set shown.
    TProgramSet read;
    // A copy, so that the transfer starts from the codes on the first tab and a failure leaves
    // `header` without half-read data.
    FileHeader readHeader = header;
    int r;
    {
        // The block ends the life of the transfer window before a message appears. Override
        // cursors are stacked, so the one set here has to be restored exactly once.
        SetBusy(true);
        TConnectionForm transfer(this, static_cast<uint16_t>(header.BusAddress), link.get());
        transfer.show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        r = transfer.ReadAll(read, readHeader);
        QApplication::restoreOverrideCursor();
        SetBusy(false);
    }
    // A device without programs is not a failure; it goes on to the message for an empty set
    // below.
    if (r != TRANSFER_DONE && r != TRANSFER_NO_PROGRAMS) {
        QString caption;
        const QString text = ReadFailureText(r, &caption);
        if (!text.isEmpty())
            platform::ui::MessageBox(text, caption, platform::ui::Buttons::Ok,
                                     platform::ui::Icon::None, this);
        // A link whose device did not answer is renewed at the next transfer.
        if (r == TRANSFER_RESERVE_FAILED)
            linkState = 0;
        return;
    }
    if (read.count == 0) {
        platform::ui::MessageBox(QStringLiteral("Aikaohjelmia ei käytössä."),
                                 QStringLiteral("Aikaohjelmat"), platform::ui::Buttons::Ok,
                                 platform::ui::Icon::None, this);
        return;
    }
    KeepAsOnDevice(read);
    programs = read;
    header = readHeader;
    // A set read from the device belongs to no file. A plain save therefore asks for a name, and
    // closing the window asks to save even though `edited` is cleared below.
    fileName.clear();
    ShowSet();
    // Cleared last, because showing the header may have set it through the watched widgets.
    edited = false;
}

// The slot has to be empty, since the old pointer is overwritten without being deleted. The page
// is loaded before it is watched, so loading does not count as an edit, and its tab is shown once
// it is filled.
void TMainForm::AddPage(int slot, const TTimeProgram& program) {
    PageControl1->setTabText(slot + 1, Text(program.Id));
    pages[slot] = new TIFTimeProgram(tabs[slot]);
    tabs[slot]->layout()->addWidget(pages[slot]);
    pages[slot]->Load(program);
    WatchEdits(pages[slot]);
    PageControl1->setTabVisible(slot + 1, true);
}

// Expects `programs` and `header` to hold the new set already. The tab widget is hidden while
// pages are deleted and built, and EnableProgramCommands shows it again.
void TMainForm::ShowSet() {
    PageControl1->hide();
    ClearPages();
    ShowFileHeader();
    for (int i = 0; i < programs.count; ++i)
        AddPage(i, programs.programs[i]);
    EnableProgramCommands();
}

void TMainForm::Uusi1Click() {
    if (busy)
        return;
    // Raised before the dialog, so even a cancelled "new" makes the next slave transfer ask again.
    askBusAddress = true;
    TNewDlg dialog(this);
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    DisableProgramCommands();
    std::array<uint8_t, kMaxPrograms> types{};
    const int mask = dialog.GetSelection(types);
    SetDefaults();
    ClearPages();
    fileName.clear();
    // Bit n of the mask says whether program n + 1 was chosen. Chosen programs are packed into the
    // first slots but keep their own number: mask 5 (bits 0 and 2) gives Q1 in slot 0 and Q3 in
    // slot 1, with types[0] and types[2].
    for (int n = 0; n < kMaxPrograms; ++n) {
        if (!(mask & (1 << n)))
            continue;
        TTimeProgram& p = programs.programs[programs.count];
        p.Id = "Q" + std::to_string(n + 1);
        // Has to precede ClearLists, which picks the first states by type.
        p.Type = types[n];
        ClearLists(p);
        AddPage(programs.count, p);
        TIFTimeProgram* page = pages[programs.count];
        page->ClearWeekly();
        page->ClearSpecial();
        page->ClearExceptions();
        // Raised after the page is made, because until then the count is the index of the slot
        // being filled.
        ++programs.count;
    }
    EnableProgramCommands();
    // Clearing the lists above works on pages that are already watched and may have marked the set
    // edited.
    edited = false;
}

void TMainForm::Avaa1Click() {
    if (busy)
        return;
    askBusAddress = true;
    const QString chosen = AskFileName(false, fileName);
    if (chosen.isEmpty())
        return;
    // Reads into a separate result; the header and the programs are taken over together once the
    // file has proved whole.
    const TimeProgramFileContents file = ReadTimeProgramFile(LocalPath(chosen));
    if (!file.ok) {
        // Nothing of a file that is not whole reaches the set shown.
        platform::ui::MessageBox(QStringLiteral("Tiedoston lukeminen ei onnistunut\n") +
                                     QString::fromLocal8Bit(QByteArray::fromStdString(file.error)),
                                 QStringLiteral("Virhe"), platform::ui::Buttons::Ok,
                                 platform::ui::Icon::None, this);
        return;
    }
    header = file.header;
    programs = file.set;
    ShowSet();
    // The set now belongs to this file: a plain save writes it back there.
    fileName = chosen;
    edited = false;
}

// Asks for a name when saveAs is set or the set has no file yet. The collected values stay in
// `programs` even when the name dialog is cancelled.
void TMainForm::SaveTimeProgramFile(bool saveAs) {
    if (busy)
        return;
    // The whole file is made before anything is asked or written: a refused page or a failure
    // leaves the old file as it was.
    TProgramSet collected;
    if (!CollectPages(collected))
        return;
    programs = collected;
    FillFileHeader();
    QString target = fileName;
    if (target.isEmpty() || saveAs) {
        const QString chosen = AskFileName(true, fileName);
        if (chosen.isEmpty())
            return;
        // The extension is handled on the encoded path, so the name is encoded, completed and
        // decoded again. The name kept afterwards is thus the one really written.
        target = QFile::decodeName(QByteArray::fromStdString(WithTpvExtension(LocalPath(chosen))));
    }
    std::string error;
    if (!WriteTimeProgramFile(LocalPath(target), header, programs, &error)) {
        platform::ui::MessageBox(QStringLiteral("Tiedostoon kirjoitus ei onnistunut\n") +
                                     QString::fromLocal8Bit(QByteArray::fromStdString(error)),
                                 QStringLiteral("Virhe"), platform::ui::Buttons::Ok,
                                 platform::ui::Icon::None, this);
        return;
    }
    // Reached after a successful write only: a failed "save as" keeps the former file name and the
    // edited mark.
    fileName = target;
    edited = false;
}

// The menu action's state decides, so the button and the menu entry follow one rule.
void TMainForm::ToHwBtnClick() {
    if (Pivitlaitteelle1->isEnabled())
        Pivitlaitteelle1Click();
}

// Prepares link, header and bus answer as the read does, then collects the pages. A page that
// refuses stops the command before the transfer window opens.
void TMainForm::Pivitlaitteelle1Click() {
    if (busy || !MakeSureOfLink())
        return;
    FillFileHeader();
    ApplyBusAddressAnswer();
    if (!MasterRB->isChecked() && askBusAddress && !AskBusAddress())
        return;
    TProgramSet collected;
    if (!CollectPages(collected))
        return;
    // The collected values are kept whatever the transfer's result. `edited` is left alone, since
    // writing to the device does not save the set to its file.
    programs = collected;
    int r;
    {
        SetBusy(true);
        TConnectionForm transfer(this, static_cast<uint16_t>(header.BusAddress), link.get());
        transfer.show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        r = transfer.WriteAll(programs, header);
        QApplication::restoreOverrideCursor();
        SetBusy(false);
    }
    // A successful write has an empty failure text, so no message follows it.
    if (r == TRANSFER_DONE)
        KeepAsOnDevice(programs);
    QString caption;
    const QString text = WriteFailureText(r, &caption);
    if (!text.isEmpty())
        platform::ui::MessageBox(text, caption, platform::ui::Buttons::Ok, platform::ui::Icon::None,
                                 this);
    if (r == TRANSFER_RESERVE_FAILED)
        linkState = 0;
}

// Brings the window back to its state after start-up: default header, no pages, no file name, and
// the slave question open again.
void TMainForm::Sulje1Click() {
    if (busy)
        return;
    askBusAddress = true;
    SetDefaults();
    ClearPages();
    fileName.clear();
    edited = false;
}

void TMainForm::Yhteysasetukset1Click() {
    if (busy)
        return;
    // A missing hub is the one case that reconnects here; in the other states the settings can be
    // edited without a new connection.
    if (linkState == -2 && !ConnectHub())
        return;
    TSettingsForm form(this, options_.listPorts ? options_.listPorts() : MachineComPorts());
    FillFileHeader();
    // The port is asked again before the dialog opens, so that it shows the hub's present port and
    // not an older value.
    if (link)
        settings.ComPort = link->GetComPort();
    form.Init(header, settings);
    if (RunDialog(form) != QDialog::Accepted)
        return;
    // With no port listed there is no number to give the hub.
    if (form.ReadBack(settings.ComPort, header)) {
        if (link && link->SetComPort(settings.ComPort)) {
            // The device link on the new port shows at the next transfer: a link that was not
            // up is still renewed then.
            linkState = std::max(linkState, 0);
        } else {
            platform::ui::MessageBox(QStringLiteral("Com-portin vaihtaminen ei onnistunut"),
                                     QStringLiteral("Virhe"), platform::ui::Buttons::Ok,
                                     platform::ui::Icon::None, this);
            // Not 1, so the next transfer makes a new connection.
            linkState = -1;
        }
    }
    ShowFileHeader();
}

void TMainForm::Tietojaohjelmasta1Click() {
    common::TAboutForm about(this, AboutContents());
    about.exec();
}

void TMainForm::Tulosta1Click() {
    if (busy) {
        // A click has already toggled the checkable button, so it is set back to whether the
        // report is really in view.
        RaportBtn->setChecked(PrintForm && PrintForm->isVisible());
        return;
    }
    // A page that refuses says so and keeps its last collected program in the report.
    for (int i = 0; i < programs.count; ++i) {
        if (!pages[i])
            continue;
        // Collected into a copy, so a page that refuses halfway leaves its program as it was.
        // Unlike CollectPages, the loop goes on to the next page.
        TTimeProgram collected = programs.programs[i];
        if (pages[i]->Collect(collected))
            programs.programs[i] = collected;
    }
    if (!PrintForm)
        PrintForm = new TPrintForm(this, RaportBtn);
    // The form is kept between requests, but its contents are built anew each time.
    PrintForm->BuildReport(programs.programs, programs.count, header);
    RaportBtn->setChecked(true);
    PrintForm->show();
    PrintForm->raise();
}

// Qt toggles the button before it sends `clicked`, so "checked" here means that the report was
// just asked for.
void TMainForm::RaportBtnClick() {
    if (RaportBtn->isChecked())
        Tulosta1Click();
    else if (PrintForm)
        PrintForm->hide();
}

void TMainForm::Aikaasetukset1Click() {
    if (busy)
        return;
    // The clock goes to the device of the last transfer, on the link as it is.
    TConnectionForm transfer(this, static_cast<uint16_t>(header.BusAddress), link.get());
    TTimeSettingsForm clock(this, &transfer, LaitetunnusEdit);
    // Modal: nothing else starts meanwhile.
    RunDialog(clock);
}

// False keeps the window open. Without programs, or with a set unchanged since it was saved or
// opened, no question is asked. "No" lets the window close and "Cancel" does not.
bool TMainForm::FormCloseQuery() {
    if (busy)
        return false;
    if (!SetChangedSinceSaved())
        return true;
    const int answer = platform::ui::MessageBox(
        QStringLiteral("Talletetaanko aikaohjelmat?"), QStringLiteral("Tallennus"),
        platform::ui::Buttons::YesNoCancel, platform::ui::Icon::Information, this);
    if (answer == platform::IDYES) {
        // Saved under a name; the window stays for the user to close again.
        SaveTimeProgramFile(true);
        return false;
    }
    return answer == platform::IDNO;
}

// The window's own close button and the menu's exit command, which calls close(), both come
// through here.
void TMainForm::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

} // namespace scheduler

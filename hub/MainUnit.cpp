/*
 * Runs the main window: a launcher with five tool buttons and, when the host on the command line
 * is this machine, the hub server. The constructor builds the window and reads the settings; Start
 * then shows it, starts the server, asks for a missing COM number and, after a pause, lets the
 * timer run. Each tick passes on the COM number, sweeps the client table and drops ended tools.
 * The table is shared with the server, so the timer, the dialog and the client count use it under
 * WithHubLock. Closing is refused while clients are counted.
 */
#include "hub/MainUnit.h"

#include "common/Debug.h"
#include "hub/AboutUnit.h"
#include "hub/ConnectionSets.h"
#include "hub/HubLauncher.h"
#include "hub/HubSettings.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kWindowWidth = 541;
// These three values index a tool's pictures array; buttonPictures uses -1 for a button without a
// picture yet.
constexpr int kPictureHover = 0;
constexpr int kPictureNormal = 1;
constexpr int kPictureStarting = 2;

QIcon Picture(const char* name) {
    return QIcon(QStringLiteral(":/pictures/%1.png").arg(QLatin1String(name)));
}

// A missing ini file is read as empty; one that is there but cannot be read is a fault.
bool IniReadable(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return true;
    }
    // A folder of that name could pass the access test, so the type is tested as well.
    return S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    // A program started as "VX310Hub" gives "."; one directly under the root gives an empty
    // string, to which "/" and a name can still be added.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

TMainForm::TMainForm(hub::LinkFunctions& link, HubProgramOptions options_, QWidget* parent)
    : QMainWindow(parent), options(std::move(options_)), server(link) {
    // From here on the member options is used, as options_ has been moved from.
    iniPath = hub::IniPathFor(options.programPath);
    hubFolder = FolderOf(options.programPath);
    // A caller can supply its own port list and its own way of running the dialog; the usual ones
    // fill whatever was left empty.
    if (!options.listPorts) {
        options.listPorts = [] { return platform::ListSerialPorts(); };
    }
    if (!options.runComDialog) {
        options.runComDialog = [](TConnectionSetsForm& dialog) { dialog.exec(); };
    }
    // Must come before ParseCommandLine, which fills the buttons, and before Label1 is used.
    BuildWindow();

    // The settings and the command line come first: a hidden hub never shows its window.
    platform::Profile ini = hub::OpenIniFile(iniPath);
    port = options.port;
    ParseCommandLine();
    // The server is not running yet, so the table needs no lock here.
    table.ComNumber = hub::ReadConnectionSetups(ini).comNumber;
    table.SaveComNumber = [this](int comNumber) { hub::WriteConnectionSetups(iniPath, comNumber); };
    QString web = QString::fromStdString(hub::ReadWebAddress(ini));
    Label1->setText(web);
    Label1->setVisible(!web.isEmpty());
    PlaceWindow();
}

TMainForm::~TMainForm() {
    // The server works with the form's table, so it is stopped while the members still exist. It
    // was not started when the host is another machine or the start failed.
    if (serverStarted) {
        server.HubStopServer();
    }
    // The file is loaded again for this write, so a COM number saved while the hub ran is kept.
    hub::WriteFormPosition(iniPath, {x(), y()});
    // The programs started from the launcher go on running on their own.
    for (platform::Process& process : started) {
        process.detach();
    }
}

void TMainForm::BuildWindow() {
    setWindowTitle(QStringLiteral("VX-310 Manager"));
    QMenu* file = menuBar()->addMenu(QStringLiteral("Tiedosto"));
    Yhteysasetukset1 = file->addAction(QStringLiteral("Yhteysasetukset"));
    file->addSeparator();
    Lopeta1 = file->addAction(QStringLiteral("Lopeta"));
    QMenu* help = menuBar()->addMenu(QStringLiteral("Ohje"));
    Tietojaohjelmasta1 = help->addAction(QStringLiteral("Tietoja ohjelmasta"));
    Tietojaohjelmasta1->setShortcut(QKeySequence::HelpContents);
    help->menuAction()->setVisible(false);
    addAction(Tietojaohjelmasta1); // its shortcut works while the menu is not shown
    connect(Yhteysasetukset1, &QAction::triggered, this, &TMainForm::Yhteysasetukset1Click);
    connect(Lopeta1, &QAction::triggered, this, &TMainForm::Lopeta1Click);
    connect(Tietojaohjelmasta1, &QAction::triggered, this, &TMainForm::Tietojaohjelmasta1Click);

    BackGrdImg = new QWidget(this);
    BackGrdImg->setObjectName("BackGrdImg");
    BackGrdImg->setAttribute(Qt::WA_StyledBackground);
    BackGrdImg->setStyleSheet(
        "#BackGrdImg { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1d3f6e, "
        "stop:1 #6d9fd6); }"
        "QLabel { color: white; }"
        "QToolButton { color: white; border: none; background: transparent; }");
    // Without tracking, move events arrive just while a mouse button is held, and the hover
    // picture would not follow the pointer.
    BackGrdImg->setMouseTracking(true);
    BackGrdImg->installEventFilter(this);
    setCentralWidget(BackGrdImg);

    auto* title = new QLabel(QStringLiteral("VX-310 Manager"), BackGrdImg);
    QFont titleFont = title->font();
    titleFont.setPointSize(titleFont.pointSize() + 10);
    titleFont.setBold(true);
    title->setFont(titleFont);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    for (int i = 0; i < 5; ++i) {
        auto* button = new QToolButton(BackGrdImg);
        button->setObjectName(QStringLiteral("Btn%1").arg(i + 1));
        button->setIconSize(QSize(80, 80));
        button->setFixedSize(98, 116);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setMouseTracking(true);
        button->installEventFilter(this);
        // Stays disabled until ArrangeButtons finds a tool for it, which it does not try in a
        // hidden hub.
        button->setEnabled(false);
        // All five buttons share this slot, which finds out by sender() which one was clicked.
        connect(button, &QToolButton::clicked, this, &TMainForm::OpenConfigBtnClick);
        Btn[i] = button;
        buttons->addWidget(button);
    }

    VersionLabel = new QLabel(QStringLiteral("Versio %1").arg(kHubVersion), BackGrdImg);
    StartLabel = new QLabel(QStringLiteral("Sovellus käynnistyy..."), BackGrdImg);
    QFont startFont = StartLabel->font();
    startFont.setBold(true);
    StartLabel->setFont(startFont);
    Label1 = new QLabel(BackGrdImg);
    Label1->setObjectName("Label1");
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setStyleSheet("text-decoration: underline;");
    Label1->installEventFilter(this);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(VersionLabel);
    bottom->addStretch();
    bottom->addWidget(Label1);

    auto* layout = new QVBoxLayout(BackGrdImg);
    layout->setContentsMargins(12, 12, 12, 8);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->addWidget(StartLabel, 0, Qt::AlignHCenter);
    layout->addStretch();
    layout->addLayout(bottom);

    // Created without being started; StartupDone starts it, so no sweep runs during the start.
    Timer1 = new QTimer(this);
    connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);

    setFixedWidth(kWindowWidth);
    // The height comes from the finished layout, so this must follow the last widget added.
    setFixedHeight(sizeHint().height());
}

void TMainForm::PlaceWindow() {
    platform::Profile ini = hub::OpenIniFile(iniPath);
    hub::FormPosition position = hub::ReadFormPosition(ini);
    if (position.centred()) {
        QRect screen = QGuiApplication::primaryScreen()
                           ? QGuiApplication::primaryScreen()->availableGeometry()
                           : QRect(0, 0, 1024, 768);
        // rect() starts at 0,0, so its centre is half the window's size. On a screen 1920 wide the
        // centres are 959 and 270, which puts the left edge at 689.
        move(screen.center() - rect().center());
    } else {
        move(position.x, position.y);
    }
}

void TMainForm::ParseCommandLine() {
    hub::HubCommandLine line = hub::ParseCommandLine(options.arguments);
    hidden = line.hidden;
    host = line.host;
    language = line.language;
    // A hidden hub has no buttons to show and skips the search for tools.
    if (!hidden) {
        ArrangeButtons();
    }
}

void TMainForm::Start() {
    // While this is set, UpdateButtonPictures gives every tool its starting picture.
    loading = true;
    if (!hidden) {
        show();
        StartLabel->show();
        UpdateButtonPictures(nullptr);
        // Lets the window be drawn now; otherwise it could stay blank until the server start and
        // the dialog are over.
        QApplication::processEvents();
    }
    StartServer();
    // 0 is what the settings give without a "Com" key. The question comes after StartServer, so
    // that the choice reaches a running link as well as the file, and it is put in a hidden hub
    // too.
    if (table.ComNumber == 0) {
        Yhteysasetukset1Click();
    }
    QTimer::singleShot(options.startupPause, this, &TMainForm::StartupDone);
}

void TMainForm::StartupDone() {
    StartLabel->hide();
    // Must be cleared before the pictures are updated, or the starting ones would stay.
    loading = false;
    UpdateButtonPictures(nullptr);
    Timer1->start(options.tick);
}

void TMainForm::StartServer() {
    if (!hub::SOCKET_IsLocalHost(host)) {
        return; // a launcher for the tools of another machine's hub
    }
    if (server.HubStartServer(static_cast<uint16_t>(port), table)) {
        serverStarted = true;
        // The number is read under the lock and passed on after the lock has been given back.
        server.HubSetComNumber(server.WithHubLock([this] { return table.ComNumber; }));
    } else {
        platform::ui::MessageBox(QStringLiteral("Error in creating server"),
                                 QStringLiteral("Error"), platform::ui::Buttons::Ok,
                                 platform::ui::Icon::Error, this);
    }
}

void TMainForm::ArrangeButtons() {
    platform::Profile ini = hub::OpenIniFile(iniPath);
    buttonTools = hub::ArrangeButtons(hub::ToolsFolder(ini, hubFolder));
    // The icons are cleared below. Without -1 here, UpdateButtonPictures could find the picture
    // number unchanged and leave a button without its icon.
    buttonPictures.fill(-1);
    for (int i = 0; i < 5; ++i) {
        const hub::LauncherTool* tool = hub::FindTool(buttonTools[i]);
        Btn[i]->setEnabled(tool != nullptr);
        // The label drops the suite's prefix so that it fits under the picture.
        QString program = tool ? QString::fromLatin1(tool->program) : QString();
        // "VX310Tuner" is shown as "Tuner", while the tooltip keeps the full name. A blank button
        // gets empty texts.
        Btn[i]->setText(program.startsWith("VX310") ? program.mid(5) : program);
        Btn[i]->setToolTip(program);
        Btn[i]->setIcon(QIcon());
    }
    UpdateButtonPictures(nullptr);
}

void TMainForm::UpdateButtonPictures(QObject* underMouse) {
    for (int i = 0; i < 5; ++i) {
        const hub::LauncherTool* tool = hub::FindTool(buttonTools[i]);
        if (!tool) {
            continue;
        }
        // Starting goes before hover, and hover before normal. With nullptr as underMouse no
        // button matches, so none is shown as hovered.
        int picture =
            loading ? kPictureStarting : (Btn[i] == underMouse ? kPictureHover : kPictureNormal);
        // Mouse moves come in quick succession, so the icon is loaded again just when the picture
        // changes.
        if (picture != buttonPictures[i]) {
            buttonPictures[i] = picture;
            Btn[i]->setIcon(Picture(tool->pictures[picture]));
        }
    }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
        // The watched object can also be the background or Label1; no button equals it then, and
        // all go back to normal.
        UpdateButtonPictures(watched);
        break;
    case QEvent::Leave:
        UpdateButtonPictures(nullptr);
        break;
    // A QLabel has no clicked signal, so the release of the mouse button serves as its click.
    case QEvent::MouseButtonRelease:
        if (watched == Label1) {
            Label1Click();
        }
        break;
    default:
        break;
    }
    // The event is passed on, so that the buttons still get their own clicks.
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::OpenConfigBtnClick() {
    // sender() is valid while a signal runs this slot; in a direct call it is null and no tool
    // would start.
    auto* button = qobject_cast<QToolButton*>(sender());
    for (int i = 0; i < 5; ++i) {
        if (Btn[i] == button) {
            LaunchTool(buttonTools[i]);
        }
    }
}

void TMainForm::LaunchTool(int tool) {
    if (!hub::FindTool(tool)) {
        return; // a blank button starts nothing
    }
    if (!IniReadable(iniPath)) {
        DEBUG_Assert("MainUnit", 267, "Ini != NULL");
        return;
    }
    // Opened anew at each start, so a changed "Server" takes effect without restarting the hub.
    platform::Profile ini = hub::OpenIniFile(iniPath);
    std::string path = hub::GetApplicationPath(hub::ToolsFolder(ini, hubFolder), tool);
    platform::Process process;
    if (!process.start(path, hub::LaunchArguments(host, language))) {
        platform::ui::MessageBox(
            QStringLiteral("Error in starting application ") + QString::fromStdString(path),
            QStringLiteral("Error"), platform::ui::Buttons::Ok, platform::ui::Icon::Error, this);
        // A pid of -1 reports the failure, after the message box has been closed.
        emit ToolStarted(tool, -1);
        return;
    }
    // The pid must be fetched before process is moved into the list.
    int pid = process.pid();
    started.push_back(std::move(process));
    emit ToolStarted(tool, pid);
}

void TMainForm::Timer1Timer() {
    // One lock covers the COM number and the sweep, so both see the same state of the table. The
    // result is carried out and the closing done after the lock is given back.
    bool closeNow = server.WithHubLock([this] {
        if (serverStarted) {
            server.DeviceLink().HubSetComNumber(table.ComNumber);
        }
        return sweep.Tick(table, hidden);
    });
    // Programs that have ended are reaped; the others keep running.
    std::erase_if(started, [](platform::Process& p) { return !p.running(); });
    if (closeNow) {
        // Queued, so the window closes after this handler has returned. closeEvent counts the
        // clients again, and one that has joined meanwhile keeps the hub open.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

int TMainForm::ClientCount() {
    return server.WithHubLock([this] { return table.ClientCount; });
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // With a client connected the close is turned into minimising; a hidden hub just goes on
    // running.
    if (ClientCount() > 0) {
        event->ignore();
        if (!hidden) {
            showMinimized();
        }
        return;
    }
    event->accept();
    emit Closed();
}

void TMainForm::Lopeta1Click() {
    // Goes through closeEvent, so this menu item does not end the hub either while clients are
    // connected.
    close();
}

void TMainForm::Tietojaohjelmasta1Click() {
    TAboutForm about(ClientCount(), this);
    about.exec();
}

void TMainForm::Label1Click() {
    QUrl url(Label1->text());
    if (!Label1->text().isEmpty() && (url.scheme() == "http" || url.scheme() == "https")) {
        QDesktopServices::openUrl(url);
    }
}

void TMainForm::Yhteysasetukset1Click() {
    TConnectionSetsForm dialog(options.listPorts(), this);
    // The lock is held just for this read and not while the dialog is open, so the server can go
    // on working meanwhile.
    dialog.SelectComNumber(server.WithHubLock([this] { return table.ComNumber; }));
    options.runComDialog(dialog);
    int chosen = dialog.ComNumber();
    // Without a valid choice the table, the link and the file stay as they are.
    if (dialog.Cancelled() || chosen < 1) {
        return;
    }
    server.WithHubLock([this, chosen] {
        // Compared with the table's present number and not with the one shown at first, as it may
        // have changed while the dialog was open.
        if (chosen != table.ComNumber) {
            table.ComNumber = chosen;
            if (serverStarted) {
                server.DeviceLink().HubSetComNumber(chosen);
            }
        }
        // Saved even when the number is the same, which also empties "Connection type" in the
        // file.
        table.SaveComNumber(chosen);
    });
}

/*
 * Drives the main window of a test bench that sends text commands to a controller over one of four
 * links and shows and logs the messages. A command goes from the text box through SendButtonClick
 * and SendText to the link chosen in Settings, and scripts take the same path. Answers come from
 * the receive thread as queued calls, so the log, the history and the views are touched on the
 * window's thread. The receive thread holds plain pointers to the link objects and must be stopped
 * before one of them is destroyed or a slave fetch reads the channel.
 */
#include "textbench/TMainForm.h"

#include "common/MessageChannel.h"
#include "common/MessageFrame.h"
#include "common/TAboutForm.h"
#include "common/TextExchange.h"
#include "platform/MessageAnswers.h"
#include "platform/TextCodec.h"
#include "platform/ui/MessageBox.h"
#include "textbench/KvprotoLink.h"
#include "textbench/SMS.h"
#include "textbench/SharedModem/TSharedModem.h"
#include "textbench/TGetDevicesForm.h"
#include "textbench/TLokiForm.h"
#include "textbench/TSettingsDlg.h"
#include "textbench/TSkriptForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace textbench {

using platform::ui::Buttons;
using platform::ui::Icon;

namespace {

// The sender number of a command delivered to the controller through its modem cable.
const char* const kModemSender = "123456";
// A shared-modem send is confirmed by the server within this many steps of 200 ms.
constexpr int kConfirmSteps = 30;
// With kConfirmSteps this makes a limit of 30 * 200 = 6000 ms.
constexpr int kConfirmStepMs = 200;
const char* const kComBusy =
    "Virhe com-portin aukaisemisessa,tarkista ettei portti ole muiden ohjelmien käytössä!";
const char* const kComNotOpened = "Com-portin avaaminen ei onnistunut, tarkista, että portti ei "
                                  "ole muiden ohjelmien käytössä";

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Runs the event loop until `done` or `ms` have passed; true when done.
bool WaitUntil(const std::function<bool()>& done, int ms) {
    // The condition is tested before the clock, so one that already holds gives true even with a
    // limit of 0. The short event loops let calls queued by the receive thread run, which is what
    // the condition may depend on.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() >= ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return true;
}

void Pause(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QEventLoop loop;
        // Sleeps in steps of at most 50 ms and shortens the last one: 120 ms becomes about 50, 50
        // and 20.
        QTimer::singleShot(std::min<qint64>(50, ms - timer.elapsed()), &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

// Text leaves in Windows-1252, the same encoding the receive thread decodes on the message
// channel.
std::string Bytes(const QString& text) {
    return platform::ToWindows1252String(text);
}

} // namespace

// Line breaks are dropped and not replaced by a blank, so a command broken inside a word is joined
// again: "AB" and "21 X" on two lines give "AB21 X". Blanks are taken from the front alone,
// because SlaveIdOf expects the ID at the very start; those at the end are sent.
QString CommandText(const QString& sendBox) {
    QString text = sendBox;
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    qsizetype start = 0;
    while (start < text.size() && text[start] == QLatin1Char(' '))
        ++start;
    return text.mid(start);
}

// Judges by shape: four characters and then a blank. With master VX01, "AB21 4826 X" gives AB21,
// while "VX01 4826 X" and "HELLO X" give an empty ID, which means the master. A four-letter word
// that is no ID passes too; FindSlaveAddress then finds nothing and falls back to address 0.
QString SlaveIdOf(const QString& command, const QString& masterId) {
    if (command.size() < 5 || command[4] != QLatin1Char(' '))
        return {};
    const QString id = command.left(4);
    return id == masterId ? QString() : id;
}

TMainForm::TMainForm(TextBenchOptions options, QWidget* parent)
    : QMainWindow(parent), Script([this](const QString& command) {
          // A scripted command is put in the text box and sent as if typed, so it gets the same
          // checks, logging and counts. The box is created in BuildWindow, so the script must not
          // tick before that.
          TxMessageMemo->setPlainText(command);
          SendButtonClick();
      }),
      options_(std::move(options)) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Kelvo VX310TextBench"));
    BuildWindow();
    BuildMenus();
    setMinimumSize(658, 449);

    // Comes after the window and menus are built, because restoring the saved view shows and hides
    // widgets and sets menu checks. The command line is read after it and so works on top of the
    // stored settings.
    ReadSettings();
    textbench::ParseCommandLine(options_.arguments, Settings);
    std::unique_ptr<common::TAboutForm> splash =
        std::make_unique<common::TAboutForm>(nullptr, About());
    splash->MakeSplash();
    if (Settings.showSplash) {
        splash->show();
        QApplication::processEvents();
        if (options_.splashWaits)
            Pause(2000);
    }
    TextBenchSettings(options_.programPath).ReadServerPath();
    if (Settings.linkType == HubLink)
        ConnectHub();
    for (TDeviceInfo& d : Slaves)
        d = TDeviceInfo{};
    if (!Settings.startInquiryOff)
        Asetukset1Click();
    splash.reset();
}

TMainForm::~TMainForm() {
    // The thread goes first, since it may be polling the connection closed next.
    StopThread();
    if (PCConnection)
        PCConnection->Close();
}

QString TMainForm::SettingsPath() const {
    return TextBenchSettings(options_.programPath).path();
}

common::AboutContents TMainForm::About() const {
    common::AboutContents c;
    c.programName = QStringLiteral("VX310TextBench");
    c.version = QStringLiteral("1.6.4.0");
    return c;
}

void TMainForm::BuildWindow() {
    auto* tools = addToolBar(QStringLiteral("Työkalurivi"));
    tools->setMovable(false);
    ConnectBtn = new QToolButton(this);
    ConnectBtn->setObjectName(QStringLiteral("ConnectBtn"));
    ConnectBtn->setToolTip(QStringLiteral("Yhdistä"));
    ConnectBtn->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    DisconnectBtn = new QToolButton(this);
    DisconnectBtn->setObjectName(QStringLiteral("DisconnectBtn"));
    DisconnectBtn->setToolTip(QStringLiteral("Sulje yhteys"));
    DisconnectBtn->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    DisconnectBtn->setEnabled(false);
    tools->addWidget(ConnectBtn);
    tools->addWidget(DisconnectBtn);
    connect(ConnectBtn, &QToolButton::clicked, this, &TMainForm::ConnectBtnClick);
    connect(DisconnectBtn, &QToolButton::clicked, this, &TMainForm::DisconnectBtnClick);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);

    TxGroup = new QGroupBox(QStringLiteral("Lähetettävä viesti"), central);
    auto* txLayout = new QHBoxLayout(TxGroup);
    TxMessageMemo = new QPlainTextEdit(TxGroup);
    TxMessageMemo->setObjectName(QStringLiteral("TxMessageMemo"));
    TxMessageMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    TxMessageMemo->setFixedHeight(60);
    TxMessageMemo->installEventFilter(this);
    connect(TxMessageMemo, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = TxMessageMemo->toPlainText();
        // Cutting the text fires textChanged once more, but then the length fits and the handler
        // does nothing. The cursor is moved to the end because setPlainText puts it at the start.
        if (text.size() > static_cast<qsizetype>(common::MessageFrame::MaxText)) {
            TxMessageMemo->setPlainText(text.left(common::MessageFrame::MaxText));
            TxMessageMemo->moveCursor(QTextCursor::End);
        }
    });
    txLayout->addWidget(TxMessageMemo, 1);
    auto* buttons = new QVBoxLayout;
    SendButton = new QPushButton(QStringLiteral("Lähetä"), TxGroup);
    SendButton->setObjectName(QStringLiteral("SendButton"));
    connect(SendButton, &QPushButton::clicked, this, &TMainForm::SendButtonClick);
    KeywordsLabel = new QLabel(QStringLiteral("Lähetä avainsana:"), TxGroup);
    KeywordsCB = new QComboBox(TxGroup);
    KeywordsCB->setObjectName(QStringLiteral("KeywordsCB"));
    KeywordsCB->setPlaceholderText(QStringLiteral("Avainsanat:"));
    KeywordsCB->addItems(BuiltInKeywords());
    // Adding items to an empty box selects the first one; -1 takes that back, so the placeholder
    // shows.
    KeywordsCB->setCurrentIndex(-1);
    connect(KeywordsCB, &QComboBox::activated, this, &TMainForm::KeywordsCBClick);
    SkriptCommandsButton = new QPushButton(QStringLiteral("Aja skripti"), TxGroup);
    SkriptCommandsButton->setObjectName(QStringLiteral("SkriptCommandsButton"));
    LopetaSkriptiButton = new QPushButton(QStringLiteral("Lopeta skripti"), TxGroup);
    LopetaSkriptiButton->setObjectName(QStringLiteral("LopetaSkriptiButton"));
    LopetaSkriptiButton->setEnabled(false);
    connect(SkriptCommandsButton, &QPushButton::clicked, this,
            &TMainForm::SkriptCommandsButtonClick);
    connect(LopetaSkriptiButton, &QPushButton::clicked, this, &TMainForm::LopetaSkriptiButtonClick);
    TxNumberLabel = new QLabel(QStringLiteral("GSM number:"), TxGroup);
    TxNumberEdit = new QLineEdit(QStringLiteral("12345678"), TxGroup);
    TxNumberEdit->setObjectName(QStringLiteral("TxNumberEdit"));
    // The number field is hidden, yet its text still goes into the frames built by
    // SendByMessageChannel.
    TxNumberLabel->hide();
    TxNumberEdit->hide();
    buttons->addWidget(SendButton);
    buttons->addWidget(KeywordsLabel);
    buttons->addWidget(KeywordsCB);
    buttons->addWidget(TxNumberLabel);
    buttons->addWidget(TxNumberEdit);
    txLayout->addLayout(buttons);
    // Wide enough for "Lopeta skripti" in any style.
    for (QPushButton* b : {SkriptCommandsButton, LopetaSkriptiButton})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(LopetaSkriptiButton->text()) + 24);
    auto* scripts = new QVBoxLayout;
    scripts->addWidget(SkriptCommandsButton);
    scripts->addWidget(LopetaSkriptiButton);
    scripts->addStretch();
    txLayout->addLayout(scripts);
    column->addWidget(TxGroup);

    MessagesGroup = new QGroupBox(QStringLiteral("Lähetetyt ja vastaanotetut viestit"), central);
    auto* viewLayout = new QVBoxLayout(MessagesGroup);
    MessageMemoTV = new QTreeWidget(MessagesGroup);
    MessageMemoTV->setObjectName(QStringLiteral("MessageMemoTV"));
    MessageMemoTV->setHeaderHidden(true);
    MessageMemoTV->setToolTip(
        QStringLiteral("Voit kopioida haluamasi viestin lähetettäväksi kaksoisnapsautuksella"));
    MessageMemoTV->setContextMenuPolicy(Qt::ActionsContextMenu);
    Poistakaikki1 = new QAction(QStringLiteral("Poista kaikki"), MessageMemoTV);
    MessageMemoTV->addAction(Poistakaikki1);
    connect(Poistakaikki1, &QAction::triggered, this, &TMainForm::Poistakaikki1Click);
    connect(MessageMemoTV, &QTreeWidget::itemDoubleClicked, this,
            &TMainForm::MessageMemoTVDblClick);
    MessageMemo = new QPlainTextEdit(MessagesGroup);
    MessageMemo->setObjectName(QStringLiteral("MessageMemo"));
    MessageMemo->setReadOnly(true);
    MessageMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    MessageMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MessageMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MessageMemo->setContextMenuPolicy(Qt::ActionsContextMenu);
    Kopioilhetettvksi1 = new QAction(QStringLiteral("Kopioi lähetettäväksi"), MessageMemo);
    MessageMemo->addAction(Kopioilhetettvksi1);
    connect(Kopioilhetettvksi1, &QAction::triggered, this, &TMainForm::Kopioilhetettvksi1Click);
    viewLayout->addWidget(MessageMemoTV);
    viewLayout->addWidget(MessageMemo);
    MessageMemoTV->hide();
    column->addWidget(MessagesGroup, 1);
    setCentralWidget(central);

    // Each panel as wide as its longest text needs (at least its place in the layout); the event
    // panel takes what is left, so the counts stay readable at the window's default width.
    const int widths[5] = {150, 150, 300, 150, 50};
    const char* const longest[5] = {"Yhdistetty Com99 porttiin", "jaettu GSM-modeemi", "",
                                    "Lähetetyt viestit: 9999", "Vastaanotetut viestit: 9999"};
    for (int i = 0; i < 5; ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // The event panel ignores the width its text asks for and gets the stretch, so a long
        // event text cannot push the window wider.
        if (i == 2) {
            StatusPanels[i]->setMinimumWidth(1);
            StatusPanels[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        } else {
            const int needed =
                StatusPanels[i]->fontMetrics().horizontalAdvance(Utf8(longest[i])) + 8;
            StatusPanels[i]->setMinimumWidth(std::max(widths[i], needed));
        }
        statusBar()->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }

    LokiForm = new TLokiForm(this, options_.printDialog);
    SkriptTimer = new QTimer(this);
    SkriptTimer->setInterval(ScriptRunner::DefaultIntervalMs);
    connect(SkriptTimer, &QTimer::timeout, this, &TMainForm::SkriptTimerTimer);
    TerminateThreadTimer = new QTimer(this);
    TerminateThreadTimer->setInterval(1000);
    connect(TerminateThreadTimer, &QTimer::timeout, this, &TMainForm::TerminateThreadTimerTimer);
}

void TMainForm::BuildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("Tiedosto"));
    Lokitiedosto1 = file->addAction(QStringLiteral("Avaa loki-tiedosto"));
    Asetukset1 = file->addAction(QStringLiteral("Asetukset"));
    file->addSeparator();
    Sulje1 = file->addAction(QStringLiteral("Lopeta"));
    connect(Asetukset1, &QAction::triggered, this, &TMainForm::Asetukset1Click);
    connect(Lokitiedosto1, &QAction::triggered, this, &TMainForm::LokitiedostoClick);
    connect(Sulje1, &QAction::triggered, this, &TMainForm::Sulje1Click);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("Työkalut"));
    QMenu* views = tools->addMenu(QStringLiteral("Vastaanotetut viestit"));
    Puunkymikkuna1 = views->addAction(QStringLiteral("Puunäkymä-ikkunassa"));
    Tekstiikkunassa1 = views->addAction(QStringLiteral("Teksti-ikkunassa"));
    Puunkymikkuna1->setCheckable(true);
    Tekstiikkunassa1->setCheckable(true);
    Tekstiikkunassa1->setChecked(true);
    connect(Puunkymikkuna1, &QAction::triggered, this, &TMainForm::Puunkymikkuna1Click);
    connect(Tekstiikkunassa1, &QAction::triggered, this, &TMainForm::Tekstiikkunassa1Click);
    QMenu* keywords = tools->addMenu(QStringLiteral("Avainsanat"));
    VX3101 = keywords->addAction(QStringLiteral("VX-310"));
    VX2201 = keywords->addAction(QStringLiteral("VX-220"));
    VX1151 = keywords->addAction(QStringLiteral("VX-115"));
    for (QAction* a : {VX3101, VX2201, VX1151})
        a->setCheckable(true);
    VX3101->setChecked(true);
    connect(VX3101, &QAction::triggered, this, [this] { SelectModel(KeywordModel::VX310); });
    connect(VX2201, &QAction::triggered, this, [this] { SelectModel(KeywordModel::VX220); });
    connect(VX1151, &QAction::triggered, this, [this] { SelectModel(KeywordModel::VX115); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("Ohje"));
    Ohje2 = help->addAction(QStringLiteral("Ohje"));
    Tietojaohjelmasta1 = help->addAction(QStringLiteral("Tietoja ohjelmasta"));
    connect(Ohje2, &QAction::triggered, this, &TMainForm::Ohje2Click);
    connect(Tietojaohjelmasta1, &QAction::triggered, this, &TMainForm::Tietojaohjelmasta1Click);
}

// Loads the keyword file of the chosen model. If that fails, both the model and the words in the
// box stay as they were.
void TMainForm::SelectModel(KeywordModel model) {
    const QString folder = QFileInfo(options_.programPath).absolutePath();
    QString message;
    const std::optional<QStringList> words = LoadKeywordFile(folder, model, &message);
    if (!words) {
        platform::ui::MessageBox(message, QStringLiteral("Virhe"), Buttons::Ok, Icon::Error, this);
    } else {
        Model = model;
        KeywordsCB->clear();
        KeywordsCB->addItems(*words);
        KeywordsCB->setCurrentIndex(-1);
    }
    // Qt has already toggled the clicked entry by now, so the three checks are set again from
    // Model. After a failed load this puts the check back on the old model, and a click on the
    // current model does not leave it unchecked.
    VX3101->setChecked(Model == KeywordModel::VX310);
    VX2201->setChecked(Model == KeywordModel::VX220);
    VX1151->setChecked(Model == KeywordModel::VX115);
}

// Composes the command into the text box without sending it, so it can still be edited. The box
// being empty of a choice ends the call early.
void TMainForm::KeywordsCBClick() {
    const QString keyword = KeywordsCB->currentText();
    if (keyword.isEmpty())
        return;
    Composition c;
    c.model = Model;
    c.keyword = keyword;
    c.masterId = Settings.deviceId;
    c.serviceCode = Settings.serviceCode;
    // Some keywords need a program number or a device ID first. A cancelled question leaves the
    // answer empty, and the command is composed all the same.
    const KeywordQuestion question = QuestionFor(Model, keyword);
    if (question != KeywordQuestion::None) {
        const QString prompt = question == KeywordQuestion::ProgramNumber
                                   ? QStringLiteral("Anna aikaohjelman numero:")
                                   : QStringLiteral("Anna laitetunnus:");
        const QString caption = QStringLiteral("Avainsana");
        if (options_.askText) {
            c.answer = options_.askText(caption, prompt);
        } else {
            bool ok = false;
            c.answer = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, {}, &ok);
            if (!ok)
                c.answer.clear();
        }
    }
    TxMessageMemo->setPlainText(ComposeCommand(c));
}

void TMainForm::ReadSettings() {
    const TextBenchSettings ini(options_.programPath);
    Settings = ini.ReadSettings();
    SlavePollInterval = ini.ReadSlavePollInterval();
    const BenchWindowState place = ini.ReadWindowState();
    setGeometry(place.left, place.top, place.width, place.height);
    // Calls the menu handlers directly, so the visible view and the two checks are set together.
    if (place.treeView)
        Puunkymikkuna1Click();
    else
        Tekstiikkunassa1Click();
}

void TMainForm::WriteSettings() {
    TextBenchSettings ini(options_.programPath);
    BenchWindowState place;
    // geometry() leaves out the window frame, just as setGeometry does in ReadSettings; with the
    // outer frame the window would shift a little at each start.
    const QRect g = geometry();
    place.left = g.left();
    place.top = g.top();
    place.height = g.height();
    place.width = g.width();
    place.treeView = Puunkymikkuna1->isChecked();
    ini.WriteSettings(Settings, place);
}

// Opens the link to the hub and records the outcome in HubState: 1 when it is there, -2 when no
// hub was found. Asetukset1Click adds -1 for a port that was refused. Any value but 1 makes the
// next connect build the link anew.
bool TMainForm::ConnectHub() {
    common::TPCConnection::Options o;
    o.serverPath = TextBenchSettings(options_.programPath).ReadServerPath().toStdString();
    o.hubStartWait = options_.hubStartWait;
    o.rules = common::kTextBenchChannel;
    // Runs the event loop during the wait for the hub, so the window can still paint.
    o.whileWaiting = [] { QApplication::processEvents(); };
    PCConnection = std::make_unique<common::TPCConnection>(o);
    // A missing hub is the one result that counts as failure here. Whether the device can be used
    // is settled later by ReserveDevice.
    if (PCConnection->Open(common::kHubLinkMode) == common::OPEN_NO_HUB) {
        PCConnection.reset();
        platform::ui::MessageBox(QStringLiteral("Serveriä ei löydy"), QStringLiteral("Virhe"),
                                 Buttons::Ok, Icon::Error, this);
        HubState = -2;
        return false;
    }
    // The hub's own port replaces the stored number, so the status text and the settings dialog
    // show the one in use.
    Settings.comNumber = PCConnection->GetComPort();
    HubState = 1;
    return true;
}

void TMainForm::SetPanel(int panel, const QString& text) {
    StatusPanels[panel]->setText(text);
}

void TMainForm::ConnectedControls(bool connected) {
    ConnectBtn->setEnabled(!connected);
    DisconnectBtn->setEnabled(connected);
    // The settings are locked while connected because sending and disconnecting choose by
    // Settings.linkType: changed in between, the disconnect would look for the wrong link object.
    Asetukset1->setEnabled(!connected);
    Lokitiedosto1->setEnabled(!connected);
}

void TMainForm::StartThread() {
    // A thread object that still exists is used again; after StopThread there is none, and a new
    // one gets the callbacks.
    if (!GetMessageThread) {
        TGetMessageThread::Window w;
        w.receiver = this;
        w.showAndLog = [this](const QString& text) {
            LogMessage(text, false);
            ShowMessageText(text, false);
        };
        w.threadReport = [this](int32_t code) { ThreadReport(code); };
        GetMessageThread = std::make_unique<TGetMessageThread>(w, SlavePollInterval);
        GetMessageThread->second = options_.threadSecond;
    }
    GetMessageThread->linkType = Settings.linkType;
    // The thread gets its own copy of the list, so a newly fetched list reaches it through a stop
    // and a new start. These fields are read by the loop without a lock and must be set before
    // start().
    GetMessageThread->slaveList = Slaves;
    // The list is filled from the front, so an unused first entry means no slaves at all.
    GetMessageThread->slavesPresent = Slaves[0].address != 255;
    GetMessageThread->connection = PCConnection.get();
    GetMessageThread->sms = SMS.get();
    GetMessageThread->sharedModem = SharedModem.get();
    GetMessageThread->start();
}

// Blocks the window's thread until the loop has ended, which works because the thread posts its
// calls and does not wait for them. Calls posted before the stop can still run afterwards.
void TMainForm::StopThread() {
    if (!GetMessageThread)
        return;
    GetMessageThread->Stop();
    GetMessageThread->wait();
    GetMessageThread.reset();
}

void TMainForm::OpenLogFile() {
    if (!Settings.logToFile || Log.IsOpen())
        return;
    const QString folder = QFileInfo(options_.programPath).absolutePath();
    QString name = Settings.logFileName;
    // A relative name is taken from the program's folder, not from the current directory, which
    // may differ by how the program was started.
    if (QFileInfo(name).isRelative())
        name = folder + QLatin1Char('/') + name;
    Log.Open(name, Settings.serviceCode, QDateTime::currentDateTime(), QLocale());
}

// Opens the log and then the link chosen in Settings. A branch that succeeds sets Connected; one
// that fails tells the user and leaves it false, and the shared end then closes the log again and
// starts no thread.
void TMainForm::ConnectBtnClick() {
    if (Connected)
        return;
    OpenLogFile();
    const auto comBusy = [this] {
        platform::ui::MessageBox(Utf8(kComBusy), QStringLiteral("Virhe"), Buttons::Ok, Icon::Error,
                                 this);
        SetPanel(1, QStringLiteral("Yhteysvirhe"));
    };
    const QString onCom = QStringLiteral("Yhdistetty Com%1 porttiin").arg(Settings.comNumber);
    switch (Settings.linkType) {
    case DirectLink: {
        common::TPCConnection::Options o;
        o.rules = common::kTextBenchChannel;
        o.directLink = std::make_shared<KvprotoLink>();
        PCConnection = std::make_unique<common::TPCConnection>(o);
        // The port is counted from 0 here, so Com3 is passed as 2, while TSMS::Open takes the
        // number as it stands.
        if (PCConnection->Open(Settings.comNumber - 1) == common::OPEN_DONE) {
            Connected = true;
            SetPanel(0, onCom);
            SetPanel(1, QStringLiteral("PC-yhteys"));
        } else {
            PCConnection.reset();
            comBusy();
        }
        break;
    }
    case ModemLink:
        SMS = std::make_unique<TSMS>();
        if (SMS->Open(Settings.comNumber)) {
            Connected = true;
            SetPanel(0, onCom);
            SetPanel(1, QStringLiteral("SMS-yhteys"));
        } else {
            SMS.reset();
            comBusy();
        }
        break;
    case SharedModemLink:
        // The client library is taken from the program's folder only.
        SharedModem = std::make_unique<TSharedModem>(
            QFileInfo(options_.programPath).absolutePath().toStdString());
        if (SharedModem->Open(Settings.modem.gsmNumber, Settings.modem.address, Settings.modem.port,
                              Settings.modem.process)) {
            Connected = true;
            SetPanel(0, QStringLiteral("TCP/IP yhteys"));
            SetPanel(1, QStringLiteral("jaettu GSM-modeemi"));
        } else {
            SharedModem.reset();
            platform::ui::MessageBox(QStringLiteral("TCP/IP-yhteys ei auennut"),
                                     QStringLiteral("Virhe"), Buttons::Ok, Icon::Error, this);
        }
        break;
    case HubLink:
        // The hub link outlives a disconnect, so it is normally there already. If it is not usable
        // it is closed and built again; ConnectHub shows its own message when that fails, so the
        // branch just ends.
        if (HubState != 1) {
            if (PCConnection)
                PCConnection->Close();
            PCConnection.reset();
            if (!ConnectHub())
                break;
        }
        if (PCConnection->ReserveDevice()) {
            Connected = true;
            SetPanel(0, onCom);
            SetPanel(1, QStringLiteral("PC-yhteys"));
        } else {
            // The reservation is given back but the link object stays, so the next try can reserve
            // again without a new search for the hub.
            PCConnection->ReleaseDevice();
            platform::ui::MessageBox(Utf8(kComNotOpened), QStringLiteral("Yhteysvirhe"),
                                     Buttons::Ok, Icon::Error, this);
        }
        break;
    default:
        comBusy();
        break;
    }
    if (!Connected) {
        Log.Close();
        return;
    }
    ConnectedControls(true);
    StartThread();
}

// Takes the connection down in a fixed order: the receive thread first, as it uses the link, then
// the script, then the link, and the log last.
void TMainForm::DisconnectBtnClick() {
    StopThread();
    SetPanel(2, {});
    // A script left running would connect again at its next tick, because SendButtonClick connects
    // when there is no connection.
    LopetaSkriptiButtonClick();
    bool closed = true;
    // Whatever the close says, the link object goes (the hub link stays for the next connect):
    // nothing of a link is used again before a new connect.
    switch (Settings.linkType) {
    case DirectLink:
        if (PCConnection)
            closed = PCConnection->Close();
        PCConnection.reset();
        break;
    case ModemLink:
        if (SMS)
            closed = SMS->Close();
        SMS.reset();
        break;
    case SharedModemLink:
        if (SharedModem)
            closed = SharedModem->Close();
        SharedModem.reset();
        break;
    case HubLink:
        if (PCConnection)
            closed = PCConnection->ReleaseDevice();
        break;
    default:
        break;
    }
    // Cleared even when the close failed, so the buttons and later sends treat the link as gone.
    Connected = false;
    if (!closed) {
        platform::ui::MessageBox(QStringLiteral("Virhe yhteyden sulkemisessa"),
                                 QStringLiteral("Virhe"), Buttons::Ok, Icon::Error, this);
    } else {
        SetPanel(0, QStringLiteral("Yhteys suljettu"));
        SetPanel(1, {});
    }
    Log.Close();
    ConnectedControls(false);
}

// True means something different on each link. The modem send reports no result, so true says it
// was handed over; the shared modem has the server's confirmation; the message channel has the
// result of SendMessage.
bool TMainForm::SendText(const QString& text) {
    switch (Settings.linkType) {
    case ModemLink:
        if (!SMS)
            return false;
        SMS->SendToDevice(text, QString::fromLatin1(kModemSender));
        return true;
    case SharedModemLink:
        return SendBySharedModem(text);
    case DirectLink:
    case HubLink:
        return SendByMessageChannel(text);
    default:
        return false;
    }
}

bool TMainForm::SendByMessageChannel(const QString& text) {
    if (!PCConnection)
        return false;
    // The text is cut to the frame's limit here as well, so the frame does not depend on the limit
    // kept by the text box.
    common::MessageFrame frame = common::MessageFrame::Make(
        Bytes(TxNumberEdit->text()), Bytes(text.left(common::MessageFrame::MaxText)));
    int address = 0;
    const QString slave = SlaveIdOf(text, Settings.deviceId);
    if (!slave.isEmpty()) {
        // The address search may fetch the list and show a message box, which runs an event loop.
        // A script tick in that time would have its command dropped by the sending_ check, so the
        // timer rests until the address is known.
        const bool scriptRunning = SkriptTimer->isActive();
        SkriptTimer->stop();
        address = FindSlaveAddress(slave);
        if (scriptRunning)
            SkriptTimer->start();
    }
    // Set before the send, so the thread turns to this address as soon as an answer can come. It
    // has to follow the address search, which may have replaced the thread object.
    if (GetMessageThread)
        GetMessageThread->SetPendingAddress(address);
    if (PCConnection->SendMessage(frame, uint16_t(address)))
        return true;
    SetPanel(2, QStringLiteral("Viestin lähetys epäonnistui"));
    // Disconnects before the box opens, so no thread is polling the failed link while the box
    // waits for the user.
    DisconnectBtnClick();
    platform::ui::MessageBox(QStringLiteral("Viestin lähetys epäonnistui, yhteys suljetaan! "
                                            "Tarkista com-portin ja laitteen tila."),
                             QStringLiteral("Virhe"), Buttons::Ok, Icon::Error, this);
    return false;
}

bool TMainForm::SendBySharedModem(const QString& text) {
    if (!SharedModem || !GetMessageThread)
        return false;
    // Cleared before the send; cleared after it, a quick confirmation could be wiped out and the
    // wait would run to its limit.
    GetMessageThread->sendResult = 0;
    if (!SharedModem->Send(text))
        return false;
    // The receive thread hands over the server's confirmation. Meanwhile no script tick may
    // start another send.
    const bool scriptRunning = SkriptTimer->isActive();
    SkriptTimer->stop();
    // The thread object has to live through this wait. User input is held back, and
    // TerminateThreadTimerTimer puts off its disconnect while sending_ is set.
    const bool answered = WaitUntil([this] { return GetMessageThread->sendResult != 0; },
                                    kConfirmSteps * kConfirmStepMs);
    if (scriptRunning)
        SkriptTimer->start();
    if (!answered) {
        SharedModem->EndSendWait(); // a confirmation after this counts for nothing
        return false;
    }
    return GetMessageThread->sendResult == TSharedModem::kSendConfirmed;
}

// The one path for sending, used by the button, the Enter key and the script. It connects first if
// needed and, once the send has succeeded, logs, shows and counts the text.
void TMainForm::SendButtonClick() {
    // A send can run the event loop and so lead back here; the second call is dropped, not queued.
    if (sending_)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!Connected)
        ConnectBtnClick();
    // ConnectBtnClick has already told the user what failed, so there is no second message.
    if (!Connected) {
        QApplication::restoreOverrideCursor();
        return;
    }
    const QString text = CommandText(TxMessageMemo->toPlainText());
    SetPanel(2, QStringLiteral("Viestiä lähetetään"));
    // Lets the status text be painted before the send holds up the window.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    sending_ = true;
    const bool sent = SendText(text);
    sending_ = false;
    QApplication::restoreOverrideCursor();
    if (sent) {
        LogMessage(text, true);
        ShowMessageText(text, true);
        SetPanel(2, QStringLiteral("Viesti lähetetty"));
        History.CountSent();
        SetPanel(3, QStringLiteral("Lähetetyt viestit: %1").arg(History.SentCount()));
    } else {
        SetPanel(2, QStringLiteral("Viestin lähetys epäonnistui"));
    }
}

// Gives the bus address of a slave, from the known list if possible and otherwise after a new
// fetch. If the ID is still unknown it gives 0, the master's address, so the command is sent
// there.
int TMainForm::FindSlaveAddress(const QString& deviceId) {
    auto find = [&]() -> int {
        for (const TDeviceInfo& d : Slaves) {
            // 255 marks the first unused entry, and the list has no gaps before it.
            if (d.address == 255)
                break;
            if (d.id == deviceId)
                return d.address;
        }
        return -1;
    };
    if (const int address = find(); address >= 0)
        return address;
    // The thread polls the same channel the fetch reads its answers from.
    StopThread();
    int found = -1;
    if (PCConnection) {
        TGetDevicesForm form(this);
        found = form.FetchSlaveList(
            Slaves, Settings.deviceId + QLatin1Char(' ') + Settings.serviceCode, *PCConnection);
    }
    if (found < 0)
        platform::ui::MessageBox(QStringLiteral("Slave-laitteiden haku ei onnistunut, tarkista "
                                                "master-laitteen laitetunnus ja huoltokoodi"),
                                 QStringLiteral("Virhe"), Buttons::Ok, Icon::Error, this);
    // Starts the thread again with the new list, also after a failed fetch, or messages would no
    // longer be received. While Connected is false there is no thread to bring back.
    if (Connected)
        StartThread();
    const int address = find();
    return address >= 0 ? address : 0;
}

void TMainForm::LogMessage(const QString& text, bool sent) {
    if (!Log.IsOpen())
        return;
    if (sent)
        Log.Sent(text, QDateTime::currentDateTime());
    else
        Log.Received(text, QDateTime::currentDateTime());
}

QTreeWidgetItem* TMainForm::Node(const QString& text) const {
    // The visible text has the service code masked, while the real text is kept with the node, so
    // that a double-click copies a command that can be sent.
    auto* node = new QTreeWidgetItem({common::MaskWholeTokens(text, Settings.serviceCode)});
    node->setData(0, Qt::UserRole, text);
    return node;
}

void TMainForm::ShowHistory() {
    // Brings the tree in line with the history by the difference alone. With 3 nodes dropped from
    // the history and 1 from the view, two items are taken off the top, after which row i shows
    // node i again.
    for (; shownNodesDropped_ < History.DroppedNodes(); ++shownNodesDropped_)
        delete MessageMemoTV->takeTopLevelItem(0);
    const std::deque<MessageNode>& nodes = History.Nodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const int row = static_cast<int>(i);
        QTreeWidgetItem* item = MessageMemoTV->topLevelItem(row);
        if (item == nullptr) {
            item = Node(nodes[i].text);
            MessageMemoTV->addTopLevelItem(item);
        }
        // New parts are added at the end of a node, so the number of children already there tells
        // where to go on.
        for (int c = item->childCount(); c < nodes[i].children.size(); ++c)
            item->addChild(Node(nodes[i].children[c]));
    }

    QTextDocument* doc = MessageMemo->document();
    for (; shownLinesDropped_ < History.DroppedLines(); ++shownLinesDropped_) {
        --shownLines_;
        QTextCursor c(doc->firstBlock());
        // Selects the first line together with its line break, so no empty line is left at the
        // top. In a single block there is no next one to move to, and the selection ends with the
        // block.
        c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        if (c.position() == c.anchor()) // the only block
            c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    const QStringList& lines = History.Lines();
    for (; shownLines_ < lines.size(); ++shownLines_)
        MessageMemo->appendPlainText(
            common::MaskWholeTokens(lines[shownLines_], Settings.serviceCode));
}

void TMainForm::ShowMessageText(const QString& text, bool sent) {
    // The script learns from both sent and received texts whether more parts follow, and it learns
    // it before the message is shown.
    Script.MoreParts(MorePartsFollow(text));
    History.Add(text, sent);
    if (!sent) {
        SetPanel(2, QStringLiteral("Viesti vastaanotettu"));
        SetPanel(4, QStringLiteral("Vastaanotetut viestit: %1").arg(History.ReceivedCount()));
    }
    ShowHistory();
    const int count = MessageMemoTV->topLevelItemCount();
    // Keeps the last two nodes open and closes the others: of 5 nodes, those at index 3 and 4.
    for (int i = 0; i < count; ++i)
        MessageMemoTV->topLevelItem(i)->setExpanded(i >= count - 2);
    if (count > 0)
        MessageMemoTV->scrollToItem(MessageMemoTV->topLevelItem(count - 1),
                                    QAbstractItemView::PositionAtTop);
}

// Runs on the window's thread for a code the receive thread has queued. A lost link or modem is
// announced, a taken device leads to a disconnect without a message, and an unknown code changes
// nothing.
void TMainForm::ThreadReport(int32_t code) {
    if (code == kReportModemLost)
        platform::ui::MessageBox(QStringLiteral("TCP/IP-yhteys lopetettiin virheen vuoksi"),
                                 QStringLiteral("Virhe"), Buttons::Ok, Icon::Error, this);
    else if (code == kReportLinkLost)
        platform::ui::MessageBox(QStringLiteral("Laite ei vastaa! Yhteys suljetaan!"),
                                 QStringLiteral("Yhteysvirhe"), Buttons::Ok, Icon::Error, this);
    else if (code != kReportDeviceTaken)
        return;
    // The disconnect is left to the timer, which keeps ticking, so it can be tried again after a
    // send that is still under way.
    TerminateThreadTimer->start();
}

void TMainForm::TerminateThreadTimerTimer() {
    if (sending_)
        return; // the send in progress uses the link; the next tick disconnects
    TerminateThreadTimer->stop();
    // The user may have disconnected since the report came in, and then nothing is left to do.
    if (Connected)
        DisconnectBtnClick();
}

// Lets the user edit a dialog filled from Settings; a cancel leaves Settings as they are. For the
// hub link, the hub has to be found first, because the port shown is the hub's.
void TMainForm::Asetukset1Click() {
    if (Settings.linkType == HubLink) {
        if (HubState == -2) {
            if (PCConnection)
                PCConnection->Close();
            PCConnection.reset();
            if (!ConnectHub())
                return;
        } else if (PCConnection) {
            Settings.comNumber = PCConnection->GetComPort();
        }
    }
    TSettingsDlg dialog(this, options_.listPorts ? options_.listPorts() : MachineComPorts(),
                        QFileInfo(options_.programPath).absolutePath(), Settings.linkType);
    dialog.SetupDialog(Settings);
    const bool accepted = options_.settingsDialog ? options_.settingsDialog(dialog)
                                                  : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return;
    dialog.ApplyDialog(Settings);
    if (Settings.linkType == HubLink && PCConnection) {
        // A port the hub refuses sets HubState to -1, which makes the next ConnectBtnClick build
        // the hub link again instead of reserving on this one.
        if (PCConnection->SetComPort(Settings.comNumber)) {
            HubState = 1;
        } else {
            platform::ui::MessageBox(Utf8(kComNotOpened), QStringLiteral("Virhe"), Buttons::Ok,
                                     Icon::Error, this);
            HubState = -1;
        }
    }
}

void TMainForm::Sulje1Click() {
    close();
}

void TMainForm::MessageMemoTVDblClick() {
    QTreeWidgetItem* node = MessageMemoTV->currentItem();
    if (node == nullptr)
        return;
    TxMessageMemo->setPlainText(
        MessageHistory::CopyBackText(node->data(0, Qt::UserRole).toString()));
}

void TMainForm::Kopioilhetettvksi1Click() {
    // The action belongs to the text view, so nothing is copied while the tree is shown in its
    // place.
    if (!MessageMemo->isVisibleTo(this))
        return;
    // The real lines behind the selection: the list shows the service code masked.
    const QTextCursor cursor = MessageMemo->textCursor();
    const int first = MessageMemo->document()->findBlock(cursor.selectionStart()).blockNumber();
    const int last = MessageMemo->document()->findBlock(cursor.selectionEnd()).blockNumber();
    const QStringList& shown = History.Lines();
    QStringList lines;
    for (int i = first; i <= last && i < shown.size(); ++i)
        if (!shown[i].isEmpty())
            lines << shown[i];
    TxMessageMemo->setPlainText(MessageHistory::CopyBackText(lines.join(QLatin1Char(' '))));
}

void TMainForm::Poistakaikki1Click() {
    History.ClearTree();
    MessageMemoTV->clear();
    // Set back together with the tree, because ShowHistory takes items off the top until this
    // count has caught up with the history's.
    shownNodesDropped_ = 0;
}

void TMainForm::Puunkymikkuna1Click() {
    MessageMemoTV->show();
    MessageMemo->hide();
    // The two menu entries work as a pair without an action group, so both checks are set here.
    // This also restores the check Qt removes when the current view is clicked again.
    Puunkymikkuna1->setChecked(true);
    Tekstiikkunassa1->setChecked(false);
}

void TMainForm::Tekstiikkunassa1Click() {
    MessageMemo->show();
    MessageMemoTV->hide();
    Puunkymikkuna1->setChecked(false);
    Tekstiikkunassa1->setChecked(true);
}

void TMainForm::Ohje2Click() {
    const QString help = QFileInfo(options_.programPath).absolutePath() + "/HELP.hlp";
    if (!QFileInfo(help).isFile()) {
        platform::ui::MessageBox(QStringLiteral("Ohjetiedostoa %1 ei löydy.").arg(help),
                                 QStringLiteral("Virhe"), Buttons::Ok, Icon::Error, this);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(help));
}

void TMainForm::Tietojaohjelmasta1Click() {
    common::TAboutForm about(this, About());
    about.exec();
}

// One tick of the script, which may send a command and, if that fails, disconnect. The state is
// therefore read after the tick: a script that has ended, by itself or through the disconnect,
// stops the timer and frees the start button.
void TMainForm::SkriptTimerTimer() {
    Script.Tick(ScriptRunner::Clock::now());
    if (!Script.Running()) {
        SkriptTimer->stop();
        LopetaSkriptiButton->setEnabled(false);
        SkriptCommandsButton->setEnabled(true);
    }
}

// Called by the stop button and by each disconnect, so it must also work when no script is
// running.
void TMainForm::LopetaSkriptiButtonClick() {
    Script.Stop();
    SkriptTimer->stop();
    LopetaSkriptiButton->setEnabled(false);
    SkriptCommandsButton->setEnabled(true);
    SetPanel(2, {});
}

void TMainForm::SkriptCommandsButtonClick() {
    const QString folder = QFileInfo(options_.programPath).absolutePath();
    TSkriptForm form(this, folder, options_.fileDialog);
    // The dialog opens with the last script, so it can be run again or changed. The script holds
    // its interval in milliseconds and the dialog shows seconds: 5000 appears as 5.
    form.SkriptMemo->setPlainText(Script.Commands().join(QLatin1Char('\n')));
    form.LahetysvaliEdit->setValue(Script.IntervalMs() / 1000);
    form.JatkuvaLahetysCB->setChecked(Script.Repeat());
    const bool ok =
        options_.skriptDialog ? options_.skriptDialog(form) : form.exec() == QDialog::Accepted;
    if (!ok)
        return;
    if (!Connected)
        ConnectBtnClick();
    // If the script does not start, the timer and the buttons are left as they were.
    if (!Script.Start(form.Lines(), form.LahetysvaliEdit->value(),
                      form.JatkuvaLahetysCB->isChecked()))
        return;
    SkriptTimer->setInterval(Script.IntervalMs());
    SkriptTimer->start();
    LopetaSkriptiButton->setEnabled(true);
    SkriptCommandsButton->setEnabled(false);
    // The first tick comes at once; without it the first command would wait for a whole interval.
    SkriptTimerTimer();
}

void TMainForm::LokitiedostoClick() {
    // No log is opened for viewing during a connection, as the program may then be writing to it.
    if (Connected)
        return;
    const QString folder = QFileInfo(options_.programPath).absolutePath();
    const QString path =
        options_.fileDialog
            ? options_.fileDialog(false, folder)
            : QFileDialog::getOpenFileName(
                  this, {}, folder, QStringLiteral("Txt tiedostot (*.txt);;All files (*.*)"));
    if (path.isEmpty())
        return;
    if (!LokiForm->Load(path)) {
        platform::ui::ShowMessage(QStringLiteral("Tiedoston avaaminen ei onnistu. Jos yhteys on "
                                                 "auki, tiedostoon kirjoitetaan."),
                                  this);
        return;
    }
    LokiForm->show();
}

// Makes Return and the keypad's Enter send the command. Returning true consumes the key, so no
// line break gets into the text box.
bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TxMessageMemo && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            SendButtonClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // The settings and the window's place are saved first, before anything is closed, so a failing
    // close cannot keep them from being written.
    WriteSettings();
    if (Connected)
        DisconnectBtnClick();
    // A disconnect releases the device but keeps the hub link, so it is closed here. The thread is
    // stopped before the object it points to is destroyed.
    if (Settings.linkType == HubLink && PCConnection) {
        StopThread();
        PCConnection->Close();
        PCConnection.reset();
    }
    event->accept();
}

} // namespace textbench

/*
 * Reads a controller's configuration through the hub and turns it into a register grid, XML
 * description files and a printed listing. FromHwBtnClick fetches the point lists into lists;
 * ComboBox_LangChange builds the grid from them with the template of the chosen language, and Save
 * writes the description files from the same lists, while Listing copies the grid as it stands.
 * The constructor only builds the window: Start must follow to connect to the hub and start the
 * thread that keeps the session alive. That thread shares the session with the window's commands,
 * so traffic takes linkLock once it runs. Dialogs can be replaced by functions in options_.
 */
#include "schematool/TMainForm.h"

#include "common/TAboutForm.h"
#include "platform/ui/MessageBox.h"
#include "schematool/RegisterGridRows.h"
#include "schematool/ReplyText.h"
#include "schematool/TConfigurationReader.h"
#include "schematool/TConnection.h"
#include "schematool/TForm_Connection.h"
#include "schematool/TForm_Settings.h"
#include "schematool/TForm_ftp.h"
#include "schematool/TVersionQuery.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>

using schematool::ReadFailure;

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Handles the waiting events once, so the window is redrawn between blocking calls. User events
// are handled too, so other handlers can run in the middle of the caller.
void LetWindowRun() {
    QApplication::processEvents();
}

} // namespace

// settings is built from options_, not from the moved-from parameter, so options_ has to be
// declared before settings in the class. BuildMenus comes before the language list is filled
// because it creates the combo box, and BuildPages before FillRegisterGrid because it creates the
// grid.
TMainForm::TMainForm(SchemaToolOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)), settings(options_.programFolder) {
    setWindowTitle(U(Caption));
    BuildMenus();
    BuildPages();
    FillRegisterGrid(nullptr);
    for (const QString& language : settings.Languages())
        ComboBox_Lang->addItem(language);
    if (ComboBox_Lang->count() > 0)
        ComboBox_Lang->setCurrentIndex(0);
    // Connected only now: filling the list is no language change.
    connect(ComboBox_Lang, &QComboBox::currentIndexChanged, this,
            [this] { ComboBox_LangChange(); });
    resize(760, 520);
}

// The thread is stopped first because it uses session and linkLock, and because destroying a
// std::thread that is still joinable ends the program. Only then is the session logged off.
TMainForm::~TMainForm() {
    StopKeepAlive();
    {
        std::lock_guard<LinkLock> held(linkLock);
        session.Logoff();
    }
    ClearPointLists();
}

// Does its work once. A second run would assign a new thread to keepAlive while the old one is
// still running, which ends the program.
void TMainForm::Start() {
    if (started)
        return;
    started = true;
    if (settings.Languages().isEmpty())
        Message(U(SchemaToolSettings::NoLanguagesMessage) + "\n" + settings.Path());
    // The hub is connected before the thread exists, so the connecting itself needs no lock. The
    // thread is started even when no hub was found; its failed sends are ignored.
    ConnectHub();
    StartKeepAlive();
}

// Creates the actions, the toolbar and the language box, then connects them. A menu entry and its
// toolbar button lead to the same handler, so a change to a command is made in one place.
void TMainForm::BuildMenus() {
    auto* file = menuBar()->addMenu(U("Tiedosto"));
    Tallenna1 = file->addMenu(U("Tallenna..."));
    VXnetkuvaustiedosto1 = Tallenna1->addAction(U("VX-net kuvaustiedosto"));
    Kelnetmodbuskuvaustiedosto1 = Tallenna1->addAction(U("Kelnet modbus-kuvaustiedosto"));
    O1 = Tallenna1->addAction(U("Kelnet sms-kuvaustiedosto"));
    Avaakuvaustiedosto1 = file->addAction(U("Avaa kuvaustiedosto"));
    Avaakuvaustiedosto1->setVisible(false);
    Avaakuvaustiedosto1->setEnabled(false);
    Tulosta1 = file->addAction(U("Tulosta"));
    Yhteysasetukset1 = file->addAction(U("Yhteysasetukset"));
    file->addSeparator();
    Lopeta1 = file->addAction(U("Lopeta"));
    auto* tools = menuBar()->addMenu(U("Työkalut"));
    HaeLaitteenKonfiguraatio1 = tools->addAction(U("Hae laitteen konfiguraatio"));
    Kuvaustiedostonftpsiirto1 = tools->addAction(U("Kuvaustiedoston ftp-siirto"));
    Kuvaustiedostonftpsiirto1->setVisible(false);
    auto* help = menuBar()->addMenu(U("Ohje"));
    Tietojaohjelmasta1 = help->addAction(U("Tietoja ohjelmasta"));

    auto* bar = addToolBar(U("Työkalut"));
    bar->setMovable(false);
    FromHwBtn = bar->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QString());
    FromHwBtn->setToolTip(U("Hae laitteen konfiguraatio"));
    Print = bar->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QString());
    Print->setToolTip(U("Tulosta"));
    SaveBtn = bar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QString());
    SaveBtn->setToolTip(U("Tallenna kuvaustiedosto"));
    SaveBtn->setVisible(false);
    OpenBtn = bar->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QString());
    OpenBtn->setVisible(false);
    OpenBtn->setEnabled(false);
    bar->addSeparator();
    bar->addWidget(new QLabel(U("  Tulosteiden kieli: "), bar));
    ComboBox_Lang = new QComboBox(bar);
    ComboBox_Lang->setObjectName(QStringLiteral("ComboBox_Lang"));
    ComboBox_Lang->setMinimumWidth(120);
    bar->addWidget(ComboBox_Lang);
    // There is nothing to save before a complete fetch. Needs both Tallenna1 and SaveBtn, so it
    // must stay below the lines that create them.
    SetSavesEnabled(false);

    connect(FromHwBtn, &QAction::triggered, this, [this] { FromHwBtnClick(); });
    connect(HaeLaitteenKonfiguraatio1, &QAction::triggered, this, [this] { FromHwBtnClick(); });
    connect(VXnetkuvaustiedosto1, &QAction::triggered, this,
            [this] { VXnetkuvaustiedosto1Click(); });
    connect(Kelnetmodbuskuvaustiedosto1, &QAction::triggered, this,
            [this] { Kelnetmodbuskuvaustiedosto1Click(); });
    connect(O1, &QAction::triggered, this, [this] { O1Click(); });
    connect(Print, &QAction::triggered, this, [this] { Tulosta1Click(); });
    connect(Tulosta1, &QAction::triggered, this, [this] { Tulosta1Click(); });
    connect(Avaakuvaustiedosto1, &QAction::triggered, this, [this] { Avaakuvaustiedosto1Click(); });
    connect(OpenBtn, &QAction::triggered, this, [this] { Avaakuvaustiedosto1Click(); });
    connect(Tietojaohjelmasta1, &QAction::triggered, this, [this] { Tietojaohjelmasta1Click(); });
    connect(Yhteysasetukset1, &QAction::triggered, this, [this] { Yhteysasetukset1Click(); });
    connect(Kuvaustiedostonftpsiirto1, &QAction::triggered, this,
            [this] { Kuvaustiedostonftpsiirto1Click(); });
    connect(Lopeta1, &QAction::triggered, this, &QWidget::close);
}

// Takes the device id and service code from settings as start values. The fields are read again at
// each fetch, so what the user types here is what the login uses.
void TMainForm::BuildPages() {
    PageControl1 = new QTabWidget(this);
    TabSheet_Device = new QWidget(PageControl1);
    auto* general = new QGroupBox(U("Laitteen yleistiedot"), TabSheet_Device);
    // This is real text, not a placeholder: Listing prints it as the owner as long as neither a
    // fetch nor the user has replaced it.
    EditOwner = new QLineEdit(U("Omistaja"), general);
    // The limit also cuts text set by the program, so an owner of 45 characters from the
    // controller is shown and printed as its first 40.
    EditOwner->setMaxLength(40);
    EditAddress = new QLineEdit(U("Osoite"), general);
    EditAddress->setMaxLength(50);
    auto* generalForm = new QFormLayout(general);
    generalForm->addRow(U("Omistaja:"), EditOwner);
    generalForm->addRow(U("Osoite:"), EditAddress);
    auto* security = new QGroupBox(U("Suojaus"), TabSheet_Device);
    Edit_DeviceId = new QLineEdit(settings.DeviceId(), security);
    Edit_ServiceCode = new QLineEdit(settings.ServiceCode(), security);
    // The code shows only while it is being edited.
    Edit_ServiceCode->setEchoMode(QLineEdit::Password);
    Edit_ServiceCode->installEventFilter(this);
    auto* securityForm = new QFormLayout(security);
    securityForm->addRow(U("Laitetunnus:"), Edit_DeviceId);
    securityForm->addRow(U("Huoltokoodi:"), Edit_ServiceCode);
    auto* deviceLayout = new QVBoxLayout(TabSheet_Device);
    deviceLayout->addWidget(general);
    deviceLayout->addWidget(security);
    deviceLayout->addStretch();
    PageControl1->addTab(TabSheet_Device, U("Laitteen tiedot"));

    TabSheet_Modbus = new QWidget(PageControl1);
    StringGrid_ModbusRegisters = new QTableWidget(TabSheet_Modbus);
    StringGrid_ModbusRegisters->setObjectName(QStringLiteral("StringGrid_ModbusRegisters"));
    StringGrid_ModbusRegisters->setColumnCount(6);
    StringGrid_ModbusRegisters->verticalHeader()->setVisible(false);
    StringGrid_ModbusRegisters->verticalHeader()->setDefaultSectionSize(18);
    for (int c = 0; c < 6; ++c)
        StringGrid_ModbusRegisters->setColumnWidth(c, kColumnWidths[static_cast<size_t>(c)]);
    auto* modbusLayout = new QVBoxLayout(TabSheet_Modbus);
    modbusLayout->addWidget(StringGrid_ModbusRegisters);
    PageControl1->addTab(TabSheet_Modbus, U("Modbus rekisterit"));
    PageControl1->setCurrentIndex(0);
    setCentralWidget(PageControl1);
}

// Rebuilds the whole grid, so names edited by hand are lost at each call. A null groups stands for
// no description at all. The column widths are fitted last, because they depend on the new texts.
void TMainForm::FillRegisterGrid(const std::vector<TModbusGroup>* groups) {
    auto* grid = StringGrid_ModbusRegisters;
    grid->clearContents();
    grid->setHorizontalHeaderLabels({U("Ryhmä"), U("Rekisterin nimi"), U("Rekisteri"), U("Tyyppi"),
                                     U("Formaatti"), U("Jakaja")});
    const std::vector<RegisterGridRow> rows = RegisterGridRows(groups);
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        // Only a group's heading row has text in the first column; register rows leave it empty
        // and keep the normal look.
        const bool groupRow = !rows[static_cast<size_t>(r)][0].isEmpty();
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(rows[static_cast<size_t>(r)][static_cast<size_t>(c)]);
            // Only column 1, the register name, can be edited. An edited name reaches the printed
            // listing, which reads the cells, but not the saved files, which are built from lists.
            if (c != 1)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (groupRow) {
                item->setBackground(grid->palette().button());
                item->setForeground(Qt::black);
                item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            }
            // The grid takes ownership of the item, and clearContents above deletes those of the
            // previous filling.
            grid->setItem(r, c, item);
        }
    }
    FitColumns();
}

void TMainForm::FitColumns() {
    // The start widths were drawn for a small 8-point font: a type such as "HoldingRegister" or
    // the header "Formaatti" does not fit them here. A column grows to what its header and texts
    // need, and the register names give that room back as far as their own texts allow, so the
    // grid keeps its width.
    auto* grid = StringGrid_ModbusRegisters;
    // The view's own measure of a cell (the style's margins and the grid line), over every row.
    auto* view = static_cast<QAbstractItemView*>(grid);
    grid->horizontalHeader()->setResizeContentsPrecision(-1);
    std::array<int, 6> needed{};
    for (int c = 0; c < 6; ++c)
        needed[static_cast<size_t>(c)] =
            std::max(grid->horizontalHeader()->sectionSizeHint(c), view->sizeHintForColumn(c));
    std::array<int, 6> widths = kColumnWidths;
    int extra = 0;
    for (size_t c = 0; c < widths.size(); ++c) {
        // The name column gives room and does not ask for it, so it is handled after the loop.
        if (c == kNameColumn)
            continue;
        if (needed[c] > widths[c]) {
            extra += needed[c] - widths[c];
            widths[c] = needed[c];
        }
    }
    // With a name column of 200 that needs 120, 80 can be given away. If the others ask for 30, it
    // becomes 170 and the grid keeps its width; if they ask for 100, it stops at 120 and the grid
    // grows by 20. If the names need 250, nothing is spare and the column widens to 250.
    const int spare = std::max(0, widths[kNameColumn] - needed[kNameColumn]);
    widths[kNameColumn] =
        std::max(widths[kNameColumn] - std::min(extra, spare), needed[kNameColumn]);
    for (int c = 0; c < 6; ++c)
        grid->setColumnWidth(c, widths[static_cast<size_t>(c)]);
}

// Turned on only at the end of a complete fetch, and off at the start and when a file is opened
// into the grid. A failed fetch does not change it.
void TMainForm::SetSavesEnabled(bool enabled) {
    Tallenna1->setEnabled(enabled);
    Tallenna1->menuAction()->setEnabled(enabled);
    SaveBtn->setEnabled(enabled);
}

void TMainForm::Message(const QString& text) {
    platform::ui::ShowMessage(text, this);
}

void TMainForm::ConnectHub() {
    common::HubSession::Options hub;
    hub.host = options_.hubHost;
    hub.port = options_.hubPort;
    // No server path: this program never starts the hub.
    std::string why;
    const auto result = session.ConnectOrStartHub(hub, &why);
    // The window stays usable without a hub; only the toolbar's fetch button is turned off.
    // FromHwBtnClick tests the link itself, as the menu entry can still call it.
    if (result == common::HubSession::Result::NoHub) {
        FromHwBtn->setEnabled(false);
        Message(U(NoHubMessage));
        return;
    }
    clientId = QString::fromStdString(session.clientId());
}

void TMainForm::StartKeepAlive() {
    keepAlive = std::thread([this] {
        std::unique_lock<std::mutex> wait(aliveMutex);
        // wait_for returns the predicate's value: false when the interval has passed, which sends
        // one alive message, and true when aliveStop is set, which ends the thread without a last
        // send.
        while (!aliveWake.wait_for(wait, options_.aliveInterval, [this] { return aliveStop; })) {
            // aliveMutex is released while sending, so StopKeepAlive can set its flag during a
            // slow send. The thread therefore does not hold aliveMutex while it waits for
            // linkLock.
            wait.unlock();
            {
                std::lock_guard<LinkLock> held(linkLock);
                session.SendAlive(); // a failure is ignored
            }
            wait.lock();
        }
    });
}

// Must not be called with linkLock held: the thread may be waiting for that lock, and join would
// then wait forever. Calling it twice, or without a started thread, does no harm because of the
// joinable test.
void TMainForm::StopKeepAlive() {
    {
        // The flag is set under the mutex, so the change cannot fall between the thread's test of
        // it and its going to sleep, where the wake-up would be missed.
        std::lock_guard<std::mutex> held(aliveMutex);
        aliveStop = true;
    }
    aliveWake.notify_all();
    if (keepAlive.joinable())
        keepAlive.join();
}

void TMainForm::ClearPointLists() {
    lists.reset();
}

// Traced with "A/B/ Street 1/ Ann": the first cut leaves "B/ Street 1/ Ann", the second takes "B/"
// and the blank and leaves "Street 1/ Ann". The address is what stands before the next slash,
// "Street 1", and the last cut leaves "Ann" as the owner.
void TMainForm::SplitGeneralInfo(QString reply, QString* address, QString* owner) {
    // Positions as the controller's text is laid out: "<..>/<..>/ <address>/ <owner>".
    auto through = [&reply](qsizetype extra) {
        // With no slash left indexOf gives -1, the length to remove becomes 0 and the text stays
        // whole. A reply without slashes thus gives an empty address and ends up entirely as the
        // owner.
        const qsizetype slash = reply.indexOf('/');
        reply.remove(0, slash + 1 + (slash >= 0 ? extra : 0));
    };
    through(0);
    through(1);
    const qsizetype slash = reply.indexOf('/');
    *address = slash >= 0 ? reply.left(slash) : QString();
    through(1);
    *owner = reply;
}

// Hands over the same lock the keep-alive thread takes, so both sides can keep their exchanges on
// the link apart. The link may be null here; the caller tests it before opening the device.
std::unique_ptr<TConnection> TMainForm::MakeConnection() {
    auto connection = std::make_unique<TConnection>(session.link());
    connection->SetLinkLock(&linkLock);
    connection->SetRetryPause(options_.retryPause);
    return connection;
}

// Runs the whole fetch in the window's own thread. The old lists are dropped first, the new ones
// are collected in read, and lists gets them at the end, or as far as they came when a step fails.
void TMainForm::FromHwBtnClick() {
    ClearPointLists();
    auto progress = std::make_unique<TForm_Connection>(this);
    progress->Announce(U("Muodostetaan yhteyttä..."), false);
    progress->show();
    LetWindowRun();

    std::unique_ptr<TConnection> connection = MakeConnection();
    std::unique_ptr<TConfigurationReader> reader;
    // Declared outside the try block so that the handler can still reach what was read.
    TPointLists read;
    try {
        connection->SetLogin(Edit_DeviceId->text(), Edit_ServiceCode->text(), 0);
        // The link is tested first, so OpenDevice is not called without one. Both cases give the
        // user the same message.
        if (!session.link() || !connection->OpenDevice())
            throw ReadFailure(U(OpenFailedMessage));
        const QString general = connection->SendCommand(QStringLiteral("ACO YLEISTIEDOT"));
        if (general == TConnection::FAILURE_REPLY)
            throw ReadFailure(U(schematool::kConnectionError));
        QString address;
        QString owner;
        SplitGeneralInfo(general, &address, &owner);
        // Shown at once, so the address and owner stay in their fields even if a later step fails.
        EditAddress->setText(address);
        EditOwner->setText(owner);

        TConfigurationReader::Options readerOptions;
        readerOptions.programFolder = options_.programFolder;
        readerOptions.dataFolder = options_.dataFolder;
        readerOptions.message = [this](const QString& text) { Message(text); };
        reader = std::make_unique<TConfigurationReader>(connection.get(), readerOptions);
        bool first = true;
        auto step = [&](const char* text) {
            progress->Announce(U(text), !first);
            if (!first)
                LetWindowRun();
            first = false;
        };
        step("Haetaan analogiatulot");
        // Each list is stored as soon as it is read. If the relays fail, the analog and digital
        // inputs are kept and the lists after them stay empty.
        read.analogInputs = reader->ReadAnalogInputs();
        step("Haetaan digitaalitulot");
        read.digitalInputs = reader->ReadDigitalInputs();
        step("Haetaan releet");
        read.relays = reader->ReadRelays();
        step("Haetaan Y-lähdöt");
        read.analogOutputs = reader->ReadAnalogOutputs();
        step("Haetaan väylämittaukset");
        read.busMeasurements = reader->ReadBusMeasurements();
        step("Haetaan O-pisteet");
        read.programPoints = reader->ReadProgramPoints();
        step("Haetaan aikaohjelmat");
        read.timePrograms = reader->ReadTimePrograms();
        step("Haetaan hälytykset");
        read.alarms = reader->ReadAlarms();
        step("Haetaan asetusarvot");
        read.setpoints = reader->ReadSetpoints();

        const QString question =
            U("Mikäli laite liitetään VXnettiin tai Kelnettiin modbusyhteydellä, pitää laitteesta "
              "poistaa hälytysnumerot ja Kelvo485 väyläpisteiden siirrot. Mikäli laite liitetään "
              "Kelnettiin sms-yhteydellä näitä ei saa poistaa. ") +
            "\n\n" +
            U("Poistetaanko laitteelta hälytysnumerot ja Kelvo 485 väyläpisteiden siirrot?");
        // Asked while the device is still open, because both clearing calls work through the
        // reader and its connection. CloseDevice therefore has to come after them.
        if (platform::ui::MessageBox(question, U("Vahvistus"), platform::ui::Buttons::YesNo,
                                     platform::ui::Icon::Question, this) == platform::IDYES) {
            reader->ClearAlarmNumbers();
            reader->ClearBusTransfers();
        }
        progress->Announce(U("Valmis"), false);
        progress->ProgressBar1->setValue(TForm_Connection::Steps);
        LetWindowRun();
        connection->CloseDevice();
    } catch (const ReadFailure& failure) {
        // Lists read before the failure stay in the window.
        lists = std::move(read);
        // The failure may have come before the device was opened, and then there is nothing to
        // close.
        if (connection->IsOpen())
            connection->CloseDevice();
        // The reader holds a plain pointer to the connection and so goes first. The progress
        // window is gone before the message box appears.
        reader.reset();
        connection.reset();
        progress.reset();
        Message(failure.message() + U(FetchHint));
        // The grid, the shown page and the save commands stay as they were before this fetch.
        return;
    }
    reader.reset();
    connection.reset();
    progress.reset();

    lists = std::move(read);
    // Has to be set before the call below, which otherwise returns at once. It stays set from the
    // first complete fetch on, so later language changes rebuild the grid.
    languageUsable = true;
    ComboBox_LangChange();
    PageControl1->setCurrentWidget(TabSheet_Modbus);
    SetSavesEnabled(true);
}

// The languages are numbered from 1, as in the key Lang1, while the box counts from 0: the first
// entry gives 1. With an empty list the index is -1 and the result 0.
int TMainForm::LanguageNumber() const {
    return ComboBox_Lang->currentIndex() + 1;
}

// Builds the grid anew from the chosen language's template and strings together with the fetched
// lists. If the template is rejected or cannot be read, a message is shown and the old grid stays.
void TMainForm::ComboBox_LangChange() {
    if (!languageUsable)
        return;
    try {
        const int n = LanguageNumber();
        const QString templateFile = settings.RegisterTemplate(n);
        TXmlCreator creator(settings.StringsFile(n));
        const auto groups = creator.ReadModbusDescription(templateFile, lists ? &*lists : nullptr);
        if (!groups) {
            Message(U(TXmlCreator::WrongDeviceMessage));
            return;
        }
        FillRegisterGrid(&*groups);
    } catch (const ReadFailure& failure) {
        Message(failure.message());
    }
}

void TMainForm::VXnetkuvaustiedosto1Click() {
    Save(DescriptionKind::VXnet);
}

void TMainForm::Kelnetmodbuskuvaustiedosto1Click() {
    Save(DescriptionKind::KelnetModbus);
}

void TMainForm::O1Click() {
    Save(DescriptionKind::KelnetSms);
}

// Common path of the three save commands, which differ only in kind. The file is first written
// from the template and the lists, then gone over again by RewriteDescriptionFile, and last the
// remarks collected while writing are shown.
void TMainForm::Save(DescriptionKind kind) {
    QString chosen;
    if (options_.saveDialog)
        chosen = options_.saveDialog(kind);
    else
        chosen =
            QFileDialog::getSaveFileName(this, QString(), QString(), U("xml tiedostot (*.xml)"));
    if (chosen.isEmpty())
        return;
    const QString file = WithXmlExtension(chosen);
    const TPointLists none;
    // With no lists held, the file is written from empty ones. none is a named object that lives
    // as long as points, so the reference is bound without a copy.
    const TPointLists& points = lists ? *lists : none;
    TXmlWriteReport report;
    try {
        const int n = LanguageNumber();
        const QString templateFile = settings.DescriptionTemplate(kind, n);
        TXmlCreator creator(settings.StringsFile(n));
        switch (kind) {
        case DescriptionKind::VXnet:
            report =
                creator.WriteVXnetDescription(templateFile, file, points, Edit_DeviceId->text());
            break;
        case DescriptionKind::KelnetModbus:
            report = creator.WriteKelnetModbusDescription(templateFile, file, points,
                                                          Edit_DeviceId->text());
            break;
        case DescriptionKind::KelnetSms:
            report = creator.WriteKelnetSmsDescription(templateFile, file, points,
                                                       Edit_DeviceId->text());
            break;
        }
    } catch (const ReadFailure& failure) {
        Message(failure.message());
        return;
    }
    // Only a file that was written counts as saved.
    lastSavedFile = file;
    // Only a VXnet file asks which version it is for; the other kinds pass false to the rewrite.
    bool older = false;
    if (kind == DescriptionKind::VXnet) {
        if (options_.olderVXnet) {
            older = options_.olderVXnet();
        } else {
            TVersionQuery query(this);
            query.exec();
            older = query.OlderSelected();
        }
    }
    QString error;
    // The file already exists at this point. If the second pass fails, its error is shown in place
    // of the report.
    if (!RewriteDescriptionFile(file, kind, older, &error)) {
        Message(error);
        return;
    }
    if (!report.empty())
        Message(report.Message());
}

// Copies the cells as they are on the screen, including names edited by hand, and takes the
// heading from the fields of the device page.
RegisterListing TMainForm::Listing() const {
    RegisterListing::Title title;
    title.ownerAddress = EditAddress->text();
    title.deviceOwner = EditOwner->text();
    title.deviceId = Edit_DeviceId->text();
    title.date = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    std::vector<RegisterListing::Row> rows;
    const auto* grid = StringGrid_ModbusRegisters;
    for (int r = 0; r < grid->rowCount(); ++r) {
        RegisterListing::Row row;
        for (int c = 0; c < 6; ++c) {
            const QTableWidgetItem* item = grid->item(r, c);
            // item() returns null for a cell that was never filled, and such a cell is printed
            // empty.
            row[static_cast<size_t>(c)] = item ? item->text() : QString();
        }
        rows.push_back(row);
    }
    return RegisterListing(title, rows);
}

void TMainForm::Tulosta1Click() {
    const RegisterListing listing = Listing();
    if (options_.printPreview) {
        options_.printPreview(listing);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    RegisterListing::SetUpPrinter(printer);
    QPrintPreviewDialog preview(&printer, this);
    // The preview can ask for painting several times, for instance after a change of page setup.
    // The listing is captured by reference, which holds because it was made before the preview and
    // exec() returns before it goes.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&listing](QPrinter* target) { listing.Paint(*target); });
    preview.resize(1000, 700);
    preview.exec();
}

// Shows a description file in the grid in place of the fetched configuration. If the user cancels,
// or the file is rejected or cannot be read, the grid and the save commands are left alone.
void TMainForm::Avaakuvaustiedosto1Click() {
    const QString file =
        options_.openDialog
            ? options_.openDialog()
            : QFileDialog::getOpenFileName(this, U("Avaa kuvaustiedosto"), QString(),
                                           U("Modbus xml-kuvaustiedosto (*.xml)"));
    if (file.isEmpty())
        return;
    try {
        TXmlCreator creator{QString()};
        // Null because the fetched lists have no part in a file that the user opens.
        const auto groups = creator.ReadModbusDescription(file, nullptr);
        if (!groups) {
            Message(U(TXmlCreator::WrongDeviceMessage));
            return;
        }
        FillRegisterGrid(&*groups);
    } catch (const ReadFailure& failure) {
        Message(failure.message());
        return;
    }
    // The grid no longer shows the fetched configuration.
    SetSavesEnabled(false);
    PageControl1->setCurrentWidget(TabSheet_Modbus);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit_ServiceCode) {
        if (event->type() == QEvent::FocusIn)
            Edit_ServiceCode->setEchoMode(QLineEdit::Normal);
        else if (event->type() == QEvent::FocusOut)
            Edit_ServiceCode->setEchoMode(QLineEdit::Password);
    }
    // The event is always passed on. Returning true here would keep the focus change from the
    // field itself.
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::Tietojaohjelmasta1Click() {
    common::AboutContents contents;
    contents.programName = U("Kuvaustiedostotulkki");
    contents.version = QStringLiteral("1.6.4.1");
    common::TAboutForm about(this, contents);
    if (options_.aboutBox)
        options_.aboutBox(about);
    else
        about.exec();
}

// Reads the COM port number from the hub, lets the user change it and writes it back. The lock is
// held only for each of the two exchanges and not while the dialog is open, so the keep-alive
// thread can go on sending meanwhile.
void TMainForm::Yhteysasetukset1Click() {
    std::string text;
    bool read = false;
    if (session.link()) {
        std::lock_guard<LinkLock> held(linkLock);
        read = session.link()->GetDATA(COM_PORT, text);
    }
    // Also covers a missing link, since read is then still false. The write further down relies on
    // this and uses the link without testing it again.
    if (!read) {
        Message(U("Serveri virhe"));
        return;
    }
    // Trailing zero bytes are taken off before the number is read, so a reply of "3" followed by a
    // zero byte is read from "3" alone.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    const int current = common::HubSession::DecimalOrZero(text);
    const QList<ComPort> ports =
        options_.listPorts ? SortedComPorts(options_.listPorts()) : MachineComPorts();
    TForm_Settings dialog(ports, this);
    dialog.SetComNumber(current);
    const int result = options_.settingsDialog ? options_.settingsDialog(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    // An accepted dialog writes the number even when it is the same as before.
    const std::string number = std::to_string(dialog.GetComNumber(current));
    bool written = false;
    {
        std::lock_guard<LinkLock> held(linkLock);
        written = session.link()->SetDATA(COM_PORT, number);
    }
    if (!written)
        Message(U("Com-portin vaihto epäonnistui"));
}

void TMainForm::Kuvaustiedostonftpsiirto1Click() {
    // The file dialog of the form starts where the last description was saved: "/a/b/x.xml" gives
    // "/a/b". Before any save the start folder is left empty.
    const QString start = lastSavedFile.isEmpty() ? QString() : QFileInfo(lastSavedFile).path();
    TForm_ftp form(settings, start, options_.ftpHooks, this);
    if (options_.ftpDialog)
        options_.ftpDialog(form);
    else
        form.exec();
}

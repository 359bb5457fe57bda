/*
 * Builds the configurator's main window and keeps its fields, trees and title in step with the
 * configuration held in Doc. User edits go through ConfigChange, which reads the fields into Doc
 * and marks it changed; ShowDocument goes the other way, with signals blocked so that showing a
 * value does not count as an edit. Construction makes the widgets, then the menus, then the
 * connections, since the later steps use the earlier ones' pointers. Opening, saving, starting
 * afresh and closing share the Doc.Modified flag, which decides whether the user is asked first.
 * The picture and report windows are created on demand through Services().
 */
#include "designer/main/TMainForm.h"

#include "common/TAboutForm.h"
#include "designer/document/ConfigFile.h"
#include "designer/document/DeviceInfoChecks.h"
#include "designer/document/LanguageFile.h"
#include "designer/main/FieldWidth.h"
#include "designer/main/WidgetLanguage.h"
#include "platform/MessageAnswers.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtTranslations.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace designer {

using platform::ui::Buttons;
using platform::ui::Icon;

namespace {
// One language for the whole process, read and written through GetLanguage and SetLanguage, so
// that dialogs can ask for it without a pointer to the main window. It is 0 until the constructor
// has read the setting.
int g_Language = 0;

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Waits while the window keeps painting.
void Pause(int ms) {
    // Handles waiting events, then sleeps in a nested loop of at most 50 ms, so the wait does not
    // keep the processor busy. With little to handle, Pause(120) sleeps about 50, 50 and 20 ms.
    // User input is handled too, so slots can run before this returns.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        // Handling events takes time of its own, so the rest is measured again; without the test a
        // timer could be asked for a negative delay.
        if (ms - timer.elapsed() > 0) {
            QEventLoop loop;
            QTimer::singleShot(std::min<qint64>(50, ms - timer.elapsed()), &loop,
                               &QEventLoop::quit);
            loop.exec();
        }
    }
}

// The About box with the designer's version, firmware support line and language file.
common::AboutContents AboutContentsFor(const QString& supportText, const QString& folder) {
    common::AboutContents c;
    c.programName = QStringLiteral("Konfiguraattori");
    c.version = QStringLiteral("1.6.4.1");
    c.supportText = supportText;
    // The callbacks run later, when the box is built or its texts are saved, so they hold the
    // folder by value. The language is read at that moment, not when the contents are made.
    c.localise = [folder](QDialog* form) {
        const int language = GetLanguage();
        if (language == 1 || language == 2)
            LoadWidgetLanguage(LanguageFileName(folder, 2, language), form);
    };
    c.saveTemplate = [folder](QDialog* form) {
        SaveWidgetLanguage(LanguageFileName(folder, 2, TemplateLanguage), form);
    };
    return c;
}
} // namespace

int GetLanguage() {
    return g_Language;
}
void SetLanguage(int language) {
    g_Language = language;
}

// Row i here belongs to row i of OperatorCentreNumbers. GSMOperatorCBChange and
// SelectOperatorFromNumber go from one list to the other by index, so an operator has to be added
// to both at the same place.
const QStringList& TMainForm::OperatorNames() {
    static const QStringList names = {QStringLiteral("Saunalahti"), QStringLiteral("Sonera"),
                                      QStringLiteral("Elisa"), QStringLiteral("DNA")};
    return names;
}

const QStringList& TMainForm::OperatorCentreNumbers() {
    static const QStringList numbers = {
        QStringLiteral("+358505202000"), QStringLiteral("+358405202000"),
        QStringLiteral("+358508771010"), QStringLiteral("+358447983500")};
    return numbers;
}

// Used when the version file gives no list. The newest comes first, because row 0 is the version
// of a new configuration and the one named in the About box.
const QStringList& TMainForm::BuiltInVersions() {
    static const QStringList versions = {"2.4.9", "2.4.8", "2.4.7", "2.4.6", "2.4.5", "2.4.4",
                                         "2.4.3", "2.4.2", "2.4.1", "2.4.0", "2.3.0", "2.2.2",
                                         "2.2.1", "2.1.9", "1.1.1", "1.1.0", "1.0.6"};
    return versions;
}

// Keeps the lines made of digit groups joined by dots, up to 20 characters. Trimming removes the
// CR of Windows line ends, so "2.4.9\r" is kept as "2.4.9", while "2.4." and "v2.4" are dropped.
QStringList TMainForm::VersionLines(const QByteArray& text) {
    static const QRegularExpression version(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    QStringList lines;
    for (const QByteArray& raw : text.split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (version.match(line).hasMatch() && line.size() <= 20)
            lines << line;
    }
    return lines;
}

// Doc reads programPath from the parameter before options is moved from. Members are initialised
// in the order of their declaration, so the class has to declare Doc ahead of options_.
TMainForm::TMainForm(MainFormOptions options, QWidget* parent)
    : QMainWindow(parent), Doc(IniFile(options.programPath).ReadDocumentDefaults()),
      options_(std::move(options)) {
    setObjectName(QStringLiteral("MainForm"));
    CreateComponents();
    CreateMenus();
    ConnectHandlers();

    // The default comes before the command line is parsed, because a host= argument replaces it.
    Host = QStringLiteral("localhost");
    const bool splash = ParseCommandLine();

    // The setting is made global before the splash form is built, as that form's localise callback
    // asks GetLanguage.
    IniFile ini(options_.programPath);
    LanguageSetting = ini.ReadLanguage();
    SetLanguage(LanguageSetting);
    platform::ui::InstallQtTranslations(platform::ui::LanguageFromSetting(LanguageSetting));

    // Has to precede the splash form and NewConfiguration, which both take the first row of
    // VersioCB.
    ReadVersionList();

    // Built even when it is not to be seen; just the show call depends on the command line.
    auto splashForm = std::make_unique<common::TAboutForm>(
        nullptr, AboutContentsFor(VersioCB->itemText(0) + "/FIN",
                                  QFileInfo(options_.programPath).absolutePath()));
    splashForm->MakeSplash();
    if (splash) {
        splashForm->show();
        QApplication::processEvents();
    }

    if (LanguageSetting == 1 || LanguageSetting == 2)
        LoadLanguage(this, LanguageFileName(ProgramFolder(), 1, LanguageSetting));

    Doc.SlaveAddress = 0;
    Doc.ClipboardEntity = {};
    SplitterDragging = false;
    UpdateTitle();
    // Gives Doc its start values before ShowDocument copies them into the fields.
    NewConfiguration();
    PictureShown = false;
    ReportShown = false;

    TreeRefreshEnabled = true;
    ShowDocument();
    PlaceWindow();
    RebuildPointUsage();

    // Without a splash the window appears before the hub is contacted. With one, the contact is
    // made behind the splash and the window follows after the pause.
    if (!splash)
        show();
    if (options_.connectToHub)
        ConnectOrStartHub();
    if (splash) {
        if (options_.splashWaits)
            Pause(4000);
        show();
        QApplication::processEvents();
        if (options_.splashWaits)
            Pause(1000);
    }
    splashForm.reset();

    // Runs after ConnectOrStartHub, which sets ComNumber. A port number of 0 with a connected hub
    // means that no port has been chosen yet, so the settings dialog opens at once.
    if (ComNumber == 0 && options_.connectToHub && options_.openComSetupsWhenNoCom && HubLink() &&
        HubLink()->IsConnected())
        ComSetupsMenuClick();

    // Comes last, so that nothing done during start-up leaves the new configuration marked as
    // changed and closing it straight away asks nothing.
    Doc.Modified = false;
    UpdateTitle();
}

// The timer stops before the logoff so that no keep-alive follows it. The place is stored here,
// while the window still has its position and size.
TMainForm::~TMainForm() {
    Timer1->stop();
    Hub.Logoff();
    StoreWindowPlace();
}

QString TMainForm::ProgramFolder() const {
    return QFileInfo(options_.programPath).absolutePath();
}

bool TMainForm::ReadAutoLogClose() const {
    return IniFile(options_.programPath).ReadAutoLogClose();
}
void TMainForm::WriteAutoLogClose(bool close) {
    IniFile(options_.programPath).WriteAutoLogClose(close);
}
void TMainForm::WriteConnectionSetups(int com, int connectionType) {
    IniFile(options_.programPath).WriteConnectionSetups(com, connectionType);
}
void TMainForm::LoadLanguage(QWidget* form, const QString& path) {
    LoadWidgetLanguage(path, form);
}
// Unlike LoadLanguage, this reports a failure to the user, since a template that was not written
// would otherwise go unnoticed.
void TMainForm::SaveLanguage(QWidget* form, const QString& path) {
    QString error;
    if (!SaveWidgetLanguage(path, form, &error))
        platform::ui::MessageBox(error, QStringLiteral("Virhe"), Buttons::Ok, Icon::Error, this);
}

// ---------------------------------------------------------------------------------------------
// Components

void TMainForm::CreateComponents() {
    // The pages are made first, because the picture table further down needs the tool buttons that
    // they create. They start without a parent; addTab gives them to PageControl1.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    IdentTabSheet = CreateIdentPage();
    ConfTabSheet = CreateConfPage();
    TabSheet2 = CreateBusPage();
    PageControl1->addTab(IdentTabSheet, Text("Laitteen tiedot"));
    PageControl1->addTab(ConfTabSheet, Text("Toimintakokonaisuudet"));
    PageControl1->addTab(TabSheet2, Text("Väylämittaukset"));
    PageControl1->setCurrentIndex(0);
    setCentralWidget(PageControl1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    setStatusBar(StatusBar1);

    MainToolBar = new QToolBar(this);
    MainToolBar->setObjectName("MainToolBar");
    MainToolBar->setMovable(false);
    MainToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto tool = [this](QToolBar* bar, const char* name, const QString& text, const QString& hint,
                       bool checkable = false) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setCheckable(checkable);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    ToHwBtn =
        tool(MainToolBar, "ToHwBtn", Text("Vie kaikki"), Text("Vie kaikki tiedot VX-310:lle"));
    FromHwBtn =
        tool(MainToolBar, "FromHwBtn", Text("Tuo kaikki"), Text("Tuo kaikki VX-310:n tiedot"));
    MainToolBar->addSeparator();
    ShowImageBtn =
        tool(MainToolBar, "ShowImageBtn", Text("Kuva"), Text("Näytä kytkentäkuva"), true);
    RaportBtn = tool(MainToolBar, "RaportBtn", Text("Raportti"), Text("Näytä raportti"), true);
    HelpBtn = tool(MainToolBar, "HelpBtn", Text("?"), QString());
    SpeedButton1 = tool(MainToolBar, "SpeedButton1", QString(), QString());
    // A widget in a tool bar is shown and hidden through the action that wraps it, so the two
    // buttons are hidden by their actions and not directly.
    for (QAction* a : MainToolBar->actions()) {
        QWidget* w = MainToolBar->widgetForAction(a);
        if (w == HelpBtn || w == SpeedButton1)
            a->setVisible(false);
    }
    addToolBar(Qt::TopToolBarArea, MainToolBar);

    // Speed buttons: a picture each, the text in the hint.
    const std::pair<QToolButton*, QStyle::StandardPixmap> pictures[] = {
        {ToHwBtn, QStyle::SP_ArrowUp},
        {FromHwBtn, QStyle::SP_ArrowDown},
        {ShowImageBtn, QStyle::SP_DesktopIcon},
        {RaportBtn, QStyle::SP_FileDialogContentsView},
        {DevToHwBtn, QStyle::SP_ArrowUp},
        {DevFromHwBtn, QStyle::SP_ArrowDown},
        {WizardConfBtn, QStyle::SP_FileDialogNewFolder},
        {CreateConfBtn, QStyle::SP_FileIcon},
        {EditConfBtn, QStyle::SP_FileDialogInfoView},
        {DeleteConfBtn, QStyle::SP_TrashIcon},
        {ShowVoBtn, QStyle::SP_FileDialogDetailedView},
        {ConfToHwBtn, QStyle::SP_ArrowUp},
        {ConfFromHwBtn, QStyle::SP_ArrowDown},
        {NewBBtn, QStyle::SP_FileLinkIcon},
        {DeleteBBtn, QStyle::SP_TrashIcon},
        {UpdateDevBtn, QStyle::SP_BrowserReload},
        {AddNewDevBtn, QStyle::SP_ComputerIcon},
        {EditDevBtn, QStyle::SP_FileDialogInfoView},
        {DeleteDevBtn, QStyle::SP_DialogDiscardButton},
        {BFromHwBtn, QStyle::SP_ArrowDown},
        {BToHwBtn, QStyle::SP_ArrowUp},
    };
    // Icon-only style keeps the button's text without drawing it, so the hint is what tells the
    // user the button's purpose.
    for (const auto& [button, picture] : pictures) {
        button->setIcon(style()->standardIcon(picture));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    // Also finds the bars inside the pages, as these already belong to the tab widget and through
    // it to this window. Before the addTab calls they would be missed.
    for (QToolBar* bar : findChildren<QToolBar*>()) {
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->setIconSize(QSize(20, 20));
    }
    // The three page labels read whole: the window is never narrower than they are.
    PageControl1->setUsesScrollButtons(false);
    PageControl1->setElideMode(Qt::ElideNone);
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabToolTip(i, PageControl1->tabText(i));

    // Created but not started: ConnectOrStartHub starts it once the hub has registered this
    // program. A keep-alive then goes out every 5 seconds.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(5000);
}

QWidget* TMainForm::CreateIdentPage() {
    auto* page = new QWidget;
    page->setObjectName("IdentTabSheet");
    auto* layout = new QVBoxLayout(page);

    // A maxLength of 0 means that no limit is set; the two read-only fields use it, as their text
    // comes from the document and not from typing.
    auto edit = [](const char* name, int maxLength, QWidget* parent) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        return e;
    };
    auto label = [](const char* name, const QString& text, QWidget* parent) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };

    auto* bar = new QToolBar(page);
    bar->setObjectName("ToolBar1");
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    DevToHwBtn = new QToolButton(bar);
    DevToHwBtn->setObjectName("DevToHwBtn");
    DevToHwBtn->setText(Text("Vie tiedot"));
    DevToHwBtn->setToolTip(Text("Vie tiedot VX-310:lle"));
    bar->addWidget(DevToHwBtn);
    DevFromHwBtn = new QToolButton(bar);
    DevFromHwBtn->setObjectName("DevFromHwBtn");
    DevFromHwBtn->setText(Text("Tuo tiedot"));
    DevFromHwBtn->setToolTip(Text("Tuo tiedot VX-310:lta"));
    bar->addWidget(DevFromHwBtn);
    layout->addWidget(bar);

    SuojausGroup = new QGroupBox(Text("Suojaus"), page);
    SuojausGroup->setObjectName("GroupBox1");
    auto* protection = new QGridLayout(SuojausGroup);
    LaitetunnusEdit = edit("LaitetunnusEdit", 4, SuojausGroup);
    HuoltokoodiEdit = edit("HuoltokoodiEdit", 4, SuojausGroup);
    UusiLaitetunnusEdit = edit("UusiLaitetunnusEdit", 4, SuojausGroup);
    UusiHuoltokoodiEdit = edit("UusiHuoltokoodiEdit", 4, SuojausGroup);
    for (QLineEdit* e :
         {LaitetunnusEdit, HuoltokoodiEdit, UusiLaitetunnusEdit, UusiHuoltokoodiEdit})
        FitToCharacters(e, FieldLimit::DeviceId);
    // The codes are shown only while they are being typed.
    HuoltokoodiEdit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    UusiHuoltokoodiEdit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    protection->addWidget(label("Label1", Text("Laitetunnus:"), SuojausGroup), 0, 0);
    protection->addWidget(LaitetunnusEdit, 0, 1);
    protection->addWidget(label("Label2", Text("Huoltokoodi:"), SuojausGroup), 0, 2);
    protection->addWidget(HuoltokoodiEdit, 0, 3);
    protection->addWidget(label("Label3", Text("Uusi tunnus:"), SuojausGroup), 1, 0);
    protection->addWidget(UusiLaitetunnusEdit, 1, 1);
    protection->addWidget(label("Label4", Text("Uusi koodi:"), SuojausGroup), 1, 2);
    protection->addWidget(UusiHuoltokoodiEdit, 1, 3);
    protection->setColumnStretch(4, 1);
    layout->addWidget(SuojausGroup);

    auto* general = new QGroupBox(Text("Yleistiedot"), page);
    general->setObjectName("GroupBox2");
    auto* form = new QFormLayout(general);
    OmistajaEdit = edit("OmistajaEdit", FieldLimit::OwnerName, general);
    OsoiteEdit = edit("OsoiteEdit", FieldLimit::OwnerAddress, general);
    NroEdit = edit("NroEdit", 0, general);
    NroEdit->setReadOnly(true);
    // Holds the version text that ReadEditsIntoDocument reads, and stays hidden. The user sees
    // VersioCB instead, so a choice made there has to be copied here, as VersioCBChange does.
    VersionEdit = edit("VersionEdit", 0, general);
    VersionEdit->setReadOnly(true);
    VersionEdit->setVisible(false);
    VersioCB = new QComboBox(general);
    VersioCB->setObjectName("VersioCB");
    VersioCB->addItems(BuiltInVersions());
    // As wide as its longest item, in a narrow window and a maximised one alike.
    VersioCB->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    LimitToCharacters(OmistajaEdit, FieldLimit::OwnerName);
    LimitToCharacters(OsoiteEdit, FieldLimit::OwnerAddress);
    LimitToCharacters(NroEdit, FieldLimit::OwnerName);
    form->addRow(label("Label5", Text("Omistaja:"), general), OmistajaEdit);
    form->addRow(label("Label6", Text("Osoite:"), general), OsoiteEdit);
    form->addRow(label("Label7", Text("Sarjanumero:"), general), NroEdit);
    form->addRow(label("Label8", Text("Versio:"), general), VersioCB);
    layout->addWidget(general);

    ConnectTypeGroup = new QGroupBox(Text("Laitteen kytkentä"), page);
    ConnectTypeGroup->setObjectName("GroupBox3");
    auto* types = new QGridLayout(ConnectTypeGroup);
    CBMasterDev = new QRadioButton(Text("Master"), ConnectTypeGroup);
    CBMasterDev->setObjectName("CBMasterDev");
    CBSlaveDev = new QRadioButton(Text("Slave"), ConnectTypeGroup);
    CBSlaveDev->setObjectName("CBSlaveDev");
    CBVXnetDev = new QRadioButton(Text("Modbus / VXnet"), ConnectTypeGroup);
    CBVXnetDev->setObjectName("CBVXnetDev");
    CBMasterDev->setChecked(true);
    Label14 = label("Label14", Text("Osoite:"), ConnectTypeGroup);
    // Read-only, because the address is changed with the arrows of UpDown1, whose values are
    // copied here. What stands here is what the document reads.
    AddressEdit = edit("AddressEdit", 2, ConnectTypeGroup);
    AddressEdit->setReadOnly(true);
    FitToCharacters(AddressEdit, 2);
    UpDown1 = new QSpinBox(ConnectTypeGroup);
    UpDown1->setObjectName("UpDown1");
    // ShowDocument clamps to the same 1 to 31; the two ranges have to be changed together.
    UpDown1->setRange(1, 31);
    // Only its arrows show: as wide as a line of text is high.
    UpDown1->setFixedWidth(UpDown1->fontMetrics().height() + 6);
    UpDown1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Hides the spin box's own number field, since AddressEdit shows the number.
    if (auto* inner = UpDown1->findChild<QLineEdit*>())
        inner->setVisible(false);
    types->addWidget(CBMasterDev, 0, 0);
    types->addWidget(CBSlaveDev, 1, 0);
    types->addWidget(CBVXnetDev, 2, 0);
    auto* address = new QHBoxLayout;
    address->addWidget(Label14);
    address->addWidget(AddressEdit);
    address->addWidget(UpDown1);
    address->addStretch();
    types->addLayout(address, 1, 1);
    layout->addWidget(ConnectTypeGroup);

    InfoPages = new QTabWidget(page);
    InfoPages->setObjectName("PageControl2");
    NroTabSheet = new QWidget;
    NroTabSheet->setObjectName("NroTabSheet");
    auto* numbers = new QGridLayout(NroTabSheet);
    numbers->addWidget(label("Label9", Text("Nimi"), NroTabSheet), 0, 1);
    numbers->addWidget(label("Label10", Text("Numero"), NroTabSheet), 0, 2);
    // Index i becomes name suffix and grid row i + 1, so the first alarm number is HNNameEdit1 and
    // HNNroEdit1 under the headings in row 0. The temporary byte array lives until the end of the
    // statement, after edit has copied the name.
    for (int i = 0; i < 4; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        HNNameEdit[static_cast<size_t>(i)] =
            edit(("HNNameEdit" + n).constData(), FieldLimit::AlarmName, NroTabSheet);
        HNNroEdit[static_cast<size_t>(i)] =
            edit(("HNNroEdit" + n).constData(), FieldLimit::AlarmNumber, NroTabSheet);
        numbers->addWidget(new QLabel(QString::number(i + 1) + ".", NroTabSheet), i + 1, 0);
        numbers->addWidget(HNNameEdit[static_cast<size_t>(i)], i + 1, 1);
        numbers->addWidget(HNNroEdit[static_cast<size_t>(i)], i + 1, 2);
    }
    numbers->setRowStretch(5, 1);
    numbers->setColumnStretch(3, 1);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    auto* modem = new QFormLayout(TabSheet1);
    SmsKeskusEdit = edit("SmsKeskusEdit", FieldLimit::AlarmName, TabSheet1);
    SmsKeskusNroEdit = edit("SmsKeskusNroEdit", FieldLimit::AlarmNumber, TabSheet1);
    GSMOperatorCB = new QComboBox(TabSheet1);
    GSMOperatorCB->setObjectName("GSMOperatorCB");
    GSMOperatorCB->addItems(OperatorNames());
    // Nothing is selected until the centre's number matches an entry of the operator list.
    GSMOperatorCB->setCurrentIndex(-1);
    GSMOperatorCB->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    PINEdit = edit("PINEdit", FieldLimit::Pin, TabSheet1);
    PINEdit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    FitToCharacters(PINEdit, FieldLimit::Pin);
    modem->addRow(label("Label11", Text("Operaattori:"), TabSheet1), GSMOperatorCB);
    modem->addRow(label("Label12", Text("Sanomakeskus:"), TabSheet1), SmsKeskusEdit);
    modem->addRow(label("Label13", Text("Sanomakeskuksen numero:"), TabSheet1), SmsKeskusNroEdit);
    modem->addRow(label("Label15", Text("SIM-kortin PIN:"), TabSheet1), PINEdit);
    for (QLineEdit* field : std::initializer_list<QLineEdit*>{
             HNNameEdit[0], HNNameEdit[1], HNNameEdit[2], HNNameEdit[3], HNNroEdit[0], HNNroEdit[1],
             HNNroEdit[2], HNNroEdit[3], SmsKeskusEdit, SmsKeskusNroEdit})
        LimitToCharacters(field, FieldLimit::AlarmName);
    InfoPages->addTab(NroTabSheet, Text("Hälytysnumerot"));
    InfoPages->addTab(TabSheet1, Text("Modeemi"));
    layout->addWidget(InfoPages, 1);
    // A compact page, so that the alarm numbers keep their full height in the narrow window.
    layout->setSpacing(2);
    layout->setContentsMargins(4, 2, 4, 4);
    for (QGroupBox* box : {SuojausGroup, general, ConnectTypeGroup}) {
        box->layout()->setContentsMargins(6, 2, 6, 2);
        box->layout()->setSpacing(2);
    }
    numbers->setContentsMargins(4, 2, 4, 2);
    numbers->setVerticalSpacing(2);
    // Taken after the margins and spacings are set, because the size hint depends on them. It
    // stops the stretchable tab area from being squeezed below its content.
    InfoPages->setMinimumHeight(InfoPages->sizeHint().height());
    return page;
}

QWidget* TMainForm::CreateConfPage() {
    auto* page = new QWidget;
    page->setObjectName("ConfTabSheet");
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QToolBar(page);
    bar->setObjectName("ToolBar2");
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The bar itself can be captured by value because it is a pointer that the page owns; the tool
    // buttons become its children.
    auto tool = [bar](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    WizardConfBtn = tool("WizardConfBtn", Text("Ohjattu"), Text("Ohjattu toiminnan luominen"));
    CreateConfBtn = tool("CreateConfBtn", Text("Uusi"), Text("Luo uusi toiminta"));
    EditConfBtn = tool("EditConfBtn", Text("Muokkaa"), Text("Muokkaa toimintaa"));
    DeleteConfBtn = tool("DeleteConfBtn", Text("Poista"), Text("Poista toiminta"));
    ShowVoBtn = tool("ShowVoBtn", Text("Koodi"), Text("Näytä ohjelmointi"));
    ShowVoBtn->setCheckable(true);
    bar->addSeparator();
    ConfToHwBtn = tool("ConfToHwBtn", Text("Vie"), Text("Vie ohjelmointi VX-310:lle"));
    ConfFromHwBtn = tool("ConfFromHwBtn", Text("Tuo"), Text("Tuo ohjelmointi VX-310:lta"));
    layout->addWidget(bar);

    ConfigTreeView = new QTreeWidget(page);
    ConfigTreeView->setObjectName("ConfigTreeView");
    ConfigTreeView->setHeaderHidden(true);
    ConfigTreeView->setRootIsDecorated(false);
    // A double click is to open the entity for editing through EditConfBtnClick, so the tree's own
    // renaming in place is off.
    ConfigTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, mouse moves arrive just while a button is held down; the event filter gets
    // them all the time this way.
    ConfigTreeView->setMouseTracking(true);
    // Makes the tree emit customContextMenuRequested instead of showing a menu itself;
    // ShowEntityPopup answers it.
    ConfigTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Entity lines with their code scroll sideways instead of being cut.
    ConfigTreeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ConfigTreeView->header()->setStretchLastSection(false);
    // Mouse events of a scrolling view go to its viewport and key events to the view, so the
    // filter is needed on both.
    ConfigTreeView->viewport()->installEventFilter(this);
    ConfigTreeView->installEventFilter(this);
    layout->addWidget(ConfigTreeView, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    auto item = [this](const char* name, const QString& text) {
        auto* a = PopupMenu1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    LisaaUusi1 = item("Lisuusi1", Text("Lisää uusi"));
    Poista1 = item("Poista1", Text("Poista"));
    Muokkaa1 = item("Muokkaa1", Text("Muokkaa"));
    PopupMenu1->addSeparator();
    Leikkaa1 = item("Leikkaa1", Text("Leikkaa"));
    Kopioi1 = item("Kopioi1", Text("Kopioi"));
    Liit1 = item("Liit1", Text("Liitä"));
    return page;
}

QWidget* TMainForm::CreateBusPage() {
    auto* page = new QWidget;
    page->setObjectName("TabSheet2");
    auto* layout = new QVBoxLayout(page);
    ToolBar3 = new QToolBar(page);
    ToolBar3->setObjectName("ToolBar3");
    ToolBar3->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Written by the tool lambda on each call, so it has to be copied right after the button it
    // belongs to. The next call overwrites it.
    QAction* lastAction = nullptr;
    auto tool = [this, &lastAction](const char* name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(ToolBar3);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        lastAction = ToolBar3->addWidget(b);
        return b;
    };
    ToolButton12 = ToolBar3->addSeparator();
    ToolButton12->setObjectName("ToolButton12");
    NewBBtn = tool("NewBBtn", Text("Uusi siirto"), Text("Luo mittauksen siirto"));
    DeleteBBtn = tool("DeleteBBtn", Text("Poista siirto"), Text("Poista mittauksen siirto"));
    // The action is kept because hiding a tool bar button has to go through it, as in
    // CreateComponents.
    DeleteBBtnAction = lastAction;
    ToolButton9 = ToolBar3->addSeparator();
    ToolButton9->setObjectName("ToolButton9");
    UpdateDevBtn = tool("UpdateDevBtn", Text("Hae laitteet"), Text("Hae väylän laitteet"));
    UpdateDevBtnAction = lastAction;
    AddNewDevBtn = tool("AddNewDevBtn", Text("Lisää laite"), Text("Lisää laite"));
    AddNewDevBtnAction = lastAction;
    EditDevBtn = tool("EditDevBtn", Text("Muokkaa laitetta"), Text("Muokkaa laitteen tietoja"));
    EditDevBtnAction = lastAction;
    DeleteDevBtn = tool("DeleteDevBtn", Text("Poista laite"), Text("Poista laite"));
    DeleteDevBtnAction = lastAction;
    ToolButton10 = ToolBar3->addSeparator();
    ToolButton10->setObjectName("ToolButton10");
    ToolButton10Action = ToolButton10;
    BFromHwBtn = tool("BFromHwBtn", Text("Tuo"), Text("Tuo väylätiedot VX-310:lle"));
    BToHwBtn = tool("BToHwBtn", Text("Vie"), Text("Vie tehdyt väylämittaukset VX-310:lle"));
    layout->addWidget(ToolBar3);

    Label16 = new QLabel(Text("Väylässä olevat laitteet:"), page);
    Label16->setObjectName("Label16");
    layout->addWidget(Label16);

    Panel1 = new QSplitter(Qt::Vertical, page);
    Panel1->setObjectName("Panel1");
    // Neither half can be dragged down to nothing; the device tree keeps at least its 20 pixels.
    Panel1->setChildrenCollapsible(false);
    DeviceTree = new QTreeWidget(Panel1);
    DeviceTree->setObjectName("DeviceTree");
    DeviceTree->setHeaderHidden(true);
    DeviceTree->setMinimumHeight(20);
    DeviceTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    DeviceTree->header()->setStretchLastSection(false);
    auto* lower = new QWidget(Panel1);
    lower->setObjectName("Panel2");
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    Label17 = new QLabel(Text("Mittausten siirrot:"), lower);
    Label17->setObjectName("Label17");
    BictTreeView = new QTreeWidget(lower);
    BictTreeView->setObjectName("BictTreeView");
    BictTreeView->setHeaderHidden(true);
    BictTreeView->setRootIsDecorated(false);
    BictTreeView->setMouseTracking(true);
    // Long transfer lines scroll sideways instead of being cut.
    BictTreeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    BictTreeView->header()->setStretchLastSection(false);
    BictTreeView->viewport()->installEventFilter(this);
    lowerLayout->addWidget(Label17);
    lowerLayout->addWidget(BictTreeView, 1);
    // Adding the two in this order puts the devices above the transfers.
    Panel1->addWidget(DeviceTree);
    Panel1->addWidget(lower);
    layout->addWidget(Panel1, 1);
    connect(Panel1, &QSplitter::splitterMoved, this, [this] { SplitterDragging = false; });
    return page;
}

void TMainForm::CreateMenus() {
    auto action = [this](QMenu* menu, const char* name, const QString& text) {
        auto* a = menu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    // Without a parent menu the new one goes to the menu bar, otherwise it becomes a submenu of
    // the parent.
    auto menu = [this](QMenu* parentMenu, QMenuBar*, const char* name, const QString& title) {
        QMenu* m = parentMenu ? parentMenu->addMenu(title) : menuBar()->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    Tiedosto1 = menu(nullptr, menuBar(), "Tiedosto1", Text("Tiedosto"));
    UusiLaite1 = action(Tiedosto1, "UusiLaite1", Text("Uusi laite"));
    OpenMenu = action(Tiedosto1, "Avaa1", Text("Avaa..."));
    OpenMenu->setShortcut(QKeySequence::Open);
    SaveMenu = action(Tiedosto1, "Tallenna1", Text("Tallenna"));
    SaveMenu->setShortcut(QKeySequence::Save);
    Tallennanimell1 = action(Tiedosto1, "Tallennanimell1", Text("Tallenna nimellä..."));
    Tiedosto1->addSeparator();
    ComSetupsMenu = action(Tiedosto1, "ComSetupsMenu", Text("Yhteysasetukset..."));
    PrintMenu = action(Tiedosto1, "Tulosta1", Text("Tulosta"));
    Tiedosto1->addSeparator();
    LopetaMenu = action(Tiedosto1, "LopetaMenu", Text("Lopeta"));

    // Most entries here repeat a tool button, and ConnectHandlers ties both to the same slot, so a
    // change to the slot affects them together.
    Tyokalut1 = menu(nullptr, menuBar(), "Tykalut1", Text("Työkalut"));
    MenuShowImg = action(Tyokalut1, "MenuShowImg", Text("Näytä kytkentäkuva"));
    MenuShowImg->setCheckable(true);
    ShowReportMenu = action(Tyokalut1, "Nytraportti1", Text("Näytä raportti"));
    Tyokalut1->addSeparator();
    FromHwMenu = action(Tyokalut1, "Haekaikkilaitteelta1", Text("Hae kaikki laitteelta"));
    ToHwMenu = action(Tyokalut1, "Viekaikkilaitteelle1", Text("Vie kaikki laitteelle"));
    LaitteenTiedot1 = menu(Tyokalut1, nullptr, "Laitteentiedot1", Text("Laitteen tiedot"));
    DevToHwMenu =
        action(LaitteenTiedot1, "Vielaitteentiedot1", Text("Vie laitteen tiedot laitteeseen"));
    DevFromHwMenu =
        action(LaitteenTiedot1, "Tuolaitteentiedot1", Text("Tuo laitteen tiedot laitteesta"));
    Toimintakokonaisuudet1 =
        menu(Tyokalut1, nullptr, "Toimintakokonaisuudet1", Text("Toimintakokonaisuudet"));
    WizardConfigMenu =
        action(Toimintakokonaisuudet1, "WizardConfigMenu", Text("Ohjattu toiminnan luominen..."));
    CreateConfMenu =
        action(Toimintakokonaisuudet1, "Luouusitoiminta1", Text("Luo uusi toiminta..."));
    ShowVoMenu =
        action(Toimintakokonaisuudet1, "ShowVoMenu", Text("Näytä toimintakokonaisuuden koodi"));
    ShowVoMenu->setCheckable(true);
    Toimintakokonaisuudet1->addSeparator();
    ConfToHwMenu = action(Toimintakokonaisuudet1, "Vietoimintakokonaisuudet1",
                          Text("Vie toimintakokonaisuudet laitteeseen"));
    ConfFromHwMenu = action(Toimintakokonaisuudet1, "Tuotoimintakokonaisuudet1",
                            Text("Tuo toimintakokonaisuudet laitteesta"));
    Vaylamittaukset1 = menu(Tyokalut1, nullptr, "Vylmittaukset1", Text("Väylämittaukset"));
    UpdateDevMenu = action(Vaylamittaukset1, "Haevylnlaitteet1", Text("Hae väylän laitteet"));
    Lislaite1 = action(Vaylamittaukset1, "Lislaite1", Text("Lisää laite..."));
    Lismittauksensiirto1 =
        action(Vaylamittaukset1, "Lismittauksensiirto1", Text("Lisää mittauksen siirto..."));
    BToHwMenu = action(Vaylamittaukset1, "Viemittaustensiirrot1",
                       Text("Vie mittausten siirrot laitteeseen"));
    BFromHwMenu = action(Vaylamittaukset1, "Tuomittaustensiirrot1",
                         Text("Tuo mittausten siirrot laitteesta"));

    Ohje1 = menu(nullptr, menuBar(), "Ohje1", Text("Ohje"));
    Ohje2 = action(Ohje1, "Ohje2", Text("Ohje"));
    Ohje2->setShortcut(Qt::Key_F1);
    Ohje2->setVisible(false);
    addAction(Ohje2); // the shortcut works while the item is hidden
    AboutMenu = action(Ohje1, "AboutMenu", Text("Tietoja ohjelmasta"));
}

void TMainForm::ConnectHandlers() {
    // textEdited reports typing but not setText, so values put in by code do not come through
    // here. Handlers that fill a field themselves have to call ConfigChange. The read-only fields
    // are left out.
    for (QLineEdit* e : {OmistajaEdit, OsoiteEdit, LaitetunnusEdit, HuoltokoodiEdit,
                         UusiLaitetunnusEdit, UusiHuoltokoodiEdit, PINEdit, SmsKeskusEdit,
                         SmsKeskusNroEdit, HNNameEdit[0], HNNameEdit[1], HNNameEdit[2],
                         HNNameEdit[3], HNNroEdit[0], HNNroEdit[1], HNNroEdit[2], HNNroEdit[3]})
        connect(e, &QLineEdit::textEdited, this, &TMainForm::ConfigChange);
    // A typed blank becomes '-' in the numbers and the new device identifier.
    for (QLineEdit* e : {UusiLaitetunnusEdit, HNNroEdit[0], HNNroEdit[1], HNNroEdit[2],
                         HNNroEdit[3], SmsKeskusNroEdit})
        e->installEventFilter(this);
    // These fields are checked when the focus leaves them; the filter passes their FocusOut to
    // CheckLeavingEdit.
    for (QLineEdit* e : {HuoltokoodiEdit, UusiHuoltokoodiEdit, PINEdit})
        e->installEventFilter(this);

    // activated reports a choice by the user and not a setCurrentIndex from code, so showing a
    // document does not run these handlers.
    connect(VersioCB, &QComboBox::activated, this, &TMainForm::VersioCBChange);
    connect(GSMOperatorCB, &QComboBox::activated, this, &TMainForm::GSMOperatorCBChange);
    // valueChanged also fires for setValue, which is why ShowDocument blocks it. The text is
    // written first because UpDown1Click reads the address from AddressEdit.
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int value) {
        AddressEdit->setText(QString::number(value));
        UpDown1Click();
    });
    // Changing the choice toggles two buttons, the one going off and the one coming on. Acting on
    // the checked one runs the handler once for a change.
    for (QRadioButton* b : {CBMasterDev, CBSlaveDev, CBVXnetDev})
        connect(b, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                CBMasterDevClick();
        });
    connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TMainForm::PageControl1Change);

    connect(RaportBtn, &QToolButton::clicked, this, &TMainForm::RaportBtnClick);
    connect(PrintMenu, &QAction::triggered, this, &TMainForm::PrintReportClick);
    connect(ShowReportMenu, &QAction::triggered, this, &TMainForm::RaportBtnClick);
    connect(ShowImageBtn, &QToolButton::clicked, this, &TMainForm::ShowImageBtnClick);
    connect(MenuShowImg, &QAction::triggered, this, &TMainForm::MenuShowImgClick);
    connect(UusiLaite1, &QAction::triggered, this, &TMainForm::UusiLaite1Click);
    connect(OpenMenu, &QAction::triggered, this, &TMainForm::OpenBtnClick);
    connect(SaveMenu, &QAction::triggered, this, &TMainForm::SaveBtnClick);
    connect(Tallennanimell1, &QAction::triggered, this, &TMainForm::Tallennanimell1Click);
    connect(LopetaMenu, &QAction::triggered, this, &TMainForm::LopetaMenuClick);
    connect(AboutMenu, &QAction::triggered, this, &TMainForm::AboutMenuClick);
    connect(Ohje2, &QAction::triggered, this, &TMainForm::Ohje2Click);
    connect(HelpBtn, &QToolButton::clicked, this, &TMainForm::HelpBtnClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TMainForm::SpeedButton1Click);
    connect(Toimintakokonaisuudet1->menuAction(), &QAction::triggered, this,
            &TMainForm::Toimintakokonaisuudet1Click);

    connect(WizardConfBtn, &QToolButton::clicked, this, &TMainForm::WizardConfBtnClick);
    connect(LisaaUusi1, &QAction::triggered, this, &TMainForm::WizardConfBtnClick);
    connect(WizardConfigMenu, &QAction::triggered, this, &TMainForm::WizardConfigMenuClick);
    connect(CreateConfBtn, &QToolButton::clicked, this, &TMainForm::CreateConfBtnClick);
    connect(CreateConfMenu, &QAction::triggered, this, &TMainForm::CreateConfBtnClick);
    connect(EditConfBtn, &QToolButton::clicked, this, &TMainForm::EditConfBtnClick);
    connect(Muokkaa1, &QAction::triggered, this, &TMainForm::EditConfBtnClick);
    connect(DeleteConfBtn, &QToolButton::clicked, this, &TMainForm::DeleteConfBtnClick);
    connect(Poista1, &QAction::triggered, this, &TMainForm::DeleteConfBtnClick);
    connect(ShowVoBtn, &QToolButton::clicked, this, &TMainForm::ShowVoBtnClick);
    connect(ShowVoMenu, &QAction::triggered, this, &TMainForm::ShowVoMenuClick);
    connect(Kopioi1, &QAction::triggered, this, &TMainForm::Kopioi1Click);
    connect(Liit1, &QAction::triggered, this, &TMainForm::Liit1Click);
    connect(Leikkaa1, &QAction::triggered, this, &TMainForm::Leikkaa1Click);
    connect(ConfigTreeView, &QTreeWidget::customContextMenuRequested, this,
            &TMainForm::ShowEntityPopup);
    connect(ConfigTreeView, &QTreeWidget::itemDoubleClicked, this, &TMainForm::EditConfBtnClick);

    connect(EditDevBtn, &QToolButton::clicked, this, &TMainForm::EditDevBtnClick);
    connect(AddNewDevBtn, &QToolButton::clicked, this, &TMainForm::AddNewDevBtnClick);
    connect(Lislaite1, &QAction::triggered, this, &TMainForm::AddNewDevBtnClick);
    connect(DeleteDevBtn, &QToolButton::clicked, this, &TMainForm::DeleteDevBtnClick);
    connect(NewBBtn, &QToolButton::clicked, this, &TMainForm::NewBBtnClick);
    connect(Lismittauksensiirto1, &QAction::triggered, this, &TMainForm::NewBBtnClick);
    connect(DeleteBBtn, &QToolButton::clicked, this, &TMainForm::DeleteBBtnClick);

    connect(ComSetupsMenu, &QAction::triggered, this, &TMainForm::ComSetupsMenuClick);
    connect(ConfToHwBtn, &QToolButton::clicked, this, &TMainForm::ConfToHwBtnClick);
    connect(ConfToHwMenu, &QAction::triggered, this, &TMainForm::ConfToHwBtnClick);
    connect(ConfFromHwBtn, &QToolButton::clicked, this, &TMainForm::ConfFromHwBtnClick);
    connect(ConfFromHwMenu, &QAction::triggered, this, &TMainForm::ConfFromHwBtnClick);
    connect(UpdateDevBtn, &QToolButton::clicked, this, &TMainForm::UpdateDevBtnClick);
    connect(UpdateDevMenu, &QAction::triggered, this, &TMainForm::UpdateDevBtnClick);
    connect(BFromHwBtn, &QToolButton::clicked, this, &TMainForm::BFromHwBtnClick);
    connect(BFromHwMenu, &QAction::triggered, this, &TMainForm::BFromHwBtnClick);
    connect(BToHwBtn, &QToolButton::clicked, this, &TMainForm::BToHwBtnClick);
    connect(BToHwMenu, &QAction::triggered, this, &TMainForm::BToHwBtnClick);
    connect(DevFromHwBtn, &QToolButton::clicked, this, &TMainForm::DevFromHwBtnClick);
    connect(DevFromHwMenu, &QAction::triggered, this, &TMainForm::DevFromHwBtnClick);
    connect(DevToHwBtn, &QToolButton::clicked, this, &TMainForm::DevToHwBtnClick);
    connect(DevToHwMenu, &QAction::triggered, this, &TMainForm::DevToHwBtnClick);
    connect(ToHwBtn, &QToolButton::clicked, this, &TMainForm::ToHwBtnClick);
    connect(ToHwMenu, &QAction::triggered, this, &TMainForm::ToHwBtnClick);
    connect(FromHwBtn, &QToolButton::clicked, this, &TMainForm::FromHwBtnClick);
    connect(FromHwMenu, &QAction::triggered, this, &TMainForm::FromHwBtnClick);
}

// ---------------------------------------------------------------------------------------------
// Start-up and shut-down

bool TMainForm::ParseCommandLine() {
    // The program's path comes first; a single argument after it is not parsed.
    const QStringList& args = options_.arguments;
    // The result says whether to show the splash. Fewer than three entries means the path and at
    // most one argument, and the splash is shown.
    if (args.size() < 3)
        return true;
    bool splash = true;
    for (const QString& arg : args) {
        // The whole argument is lowered before matching, so "Host=MyPC" works and gives "mypc".
        // The value is what follows the first equals sign.
        const QString p = arg.toLower();
        if (p.contains(u"host=")) {
            const QString host = p.mid(p.indexOf(u'=') + 1);
            // An empty host ends the parsing at once, without a splash and with Host as it was.
            if (host.isEmpty())
                return false;
            Host = host;
        }
        if (p.contains(u"launch=manager"))
            splash = false;
    }
    return splash;
}

void TMainForm::ReadVersionList() {
    // Only the program's own folder is trusted, and only lines that are version numbers.
    QFile file(ProgramFolder() + QStringLiteral("/HWVersions.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Reads 64 KB at most, however large the file is. A missing file or one without a version line
    // leaves the built-in list in place, so row 0 of VersioCB is there for the code that relies on
    // it.
    const QStringList versions = VersionLines(file.read(64 * 1024));
    if (versions.isEmpty())
        return;
    const QSignalBlocker block(VersioCB);
    VersioCB->clear();
    VersioCB->addItems(versions);
}

// Returns false when no hub could be reached or started, after telling the user. Otherwise it
// takes over the hub's port number.
bool TMainForm::ConnectOrStartHub() {
    common::HubSession::Options o;
    o.host = Host.toStdString();
    o.port = options_.hubPort;
    IniFile ini(options_.programPath);
    o.serverPath = ini.ReadServerPath().toStdString();
    o.serverArguments = common::HubSession::HubArguments(o.host, LanguageSetting);
    // Lets the window go on painting during the wait. Other slots can run then too.
    o.whileWaiting = [] { QApplication::processEvents(); };
    std::string error;
    // Stopped before the attempt, so that no keep-alive is sent while the session is being set up.
    // It starts again below only if the hub registered this program.
    Timer1->stop();
    const common::HubSession::Result result = Hub.ConnectOrStartHub(o, &error);
    if (result == common::HubSession::Result::NoHub) {
        // Zero stands for no port, so a number from an earlier connection does not linger.
        ComNumber = 0;
        platform::ui::MessageBox(Text("Serveriä ei löydy."), Text("Yhteysvirhe"), Buttons::Ok,
                                 Icon::Error, this);
        return false;
    }
    ComNumber = Hub.comNumber();
    if (Hub.registered())
        Timer1->start();
    return true;
}

void TMainForm::Timer1Timer() {
    Hub.SendAlive();
}

void TMainForm::PlaceWindow() {
    IniFile ini(options_.programPath);
    const WindowPlace place = ini.ReadMainFormPosition();
    // The form's size on Windows, widened to what this font needs, and never past the screen.
    int width = place.width > 0 ? place.width : 340;
    int height = place.height > 0 ? place.height : 612;
    const QSize needed = minimumSizeHint().expandedTo(minimumSize());
    width = std::max(width, needed.width());
    height = std::max(height, needed.height());
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QSize room = screen->availableGeometry().size();
        width = std::min(width, room.width());
        height = std::min(height, room.height());
    }
    resize(width, height);
    // A -1 in either coordinate means no stored place, and the window is centred. On a free area
    // of 1920 by 1040 starting at 0,0 a window of 340 by 612 goes to 789,213.
    if (place.left == -1 || place.top == -1) {
        if (QScreen* screen = QApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.center() - QPoint(width / 2, height / 2));
        }
    } else {
        move(place.left, place.top);
    }
}

void TMainForm::StoreWindowPlace() {
    IniFile ini(options_.programPath);
    ini.WriteMainFormPosition({x(), y(), width(), height()});
}

void TMainForm::FormCloseQuery(bool& canClose) {
    // An unmodified document closes without a question. After a question, No alone lets the window
    // close; Yes saves and keeps it open, and cancelling keeps it open too.
    canClose = true;
    if (!Doc.Modified)
        return;
    const int answer =
        platform::ui::MessageBox(Text("Haluatko tallentaa muokatun konfiguraation"), windowTitle(),
                                 Buttons::YesNoCancel, Icon::Question, this);
    if (answer == platform::IDYES) {
        SaveConfigFile(false);
        canClose = false;
    } else if (answer != platform::IDNO) {
        canClose = false;
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Tested before the question about saving: while a conversation is running the window stays
    // open, and the user is asked about ending that first.
    if (ConversationRunning()) {
        event->ignore();
        AskToEndConversation();
        return;
    }
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    if (ImgForm)
        ImgForm->hide();
    if (RaportForm)
        RaportForm->hide();
    // Both windows are released here, while the main window they were created with is still
    // complete. They go after the close is certain, so a cancelled close leaves them alone.
    ImgForm.reset();
    RaportForm.reset();
    event->accept();
}

bool TMainForm::ConfirmDiscardChanges() {
    // True means that the caller may replace the document. Yes counts just when the save
    // succeeded, so a failed or cancelled save keeps the changes; closing the question without an
    // answer keeps them as well.
    if (!Doc.Modified)
        return true;
    const int answer =
        platform::ui::MessageBox(Text("Haluatko tallentaa muokatun konfiguraation"), windowTitle(),
                                 Buttons::YesNoCancel, Icon::Question, this);
    if (answer == platform::IDYES)
        return SaveConfigFile(false);
    return answer == platform::IDNO;
}

// ---------------------------------------------------------------------------------------------
// Title, changes and the device-information edits

void TMainForm::UpdateTitle() {
    setWindowTitle(Doc.WindowTitle());
}

// Common path for changes: the report is redrawn if it exists, Doc records the change, and the
// title follows because it is made from Doc's state.
void TMainForm::ConfigurationChanged() {
    if (RaportForm)
        RaportForm->ShowReport(&Doc.PointTables);
    Doc.ConfigurationChanged();
    UpdateTitle();
    SelectOperatorFromNumber();
}

void TMainForm::SelectOperatorFromNumber() {
    // The whole number has to match, so a centre number typed by hand picks its operator too. A
    // number outside the list leaves the selection as it is.
    const int index = OperatorCentreNumbers().indexOf(SmsKeskusNroEdit->text());
    if (index >= 0) {
        const QSignalBlocker block(GSMOperatorCB);
        GSMOperatorCB->setCurrentIndex(index);
    }
}

// The reverse of ShowDocument: a field added to one belongs in the other as well, or its value is
// lost on the next save or display. The version comes from VersionEdit, not from VersioCB.
void TMainForm::ReadEditsIntoDocument() {
    DeviceInfo& d = Doc.device;
    d.deviceId = LaitetunnusEdit->text();
    d.serviceCode = HuoltokoodiEdit->text();
    d.newDeviceId = UusiLaitetunnusEdit->text();
    d.newServiceCode = UusiHuoltokoodiEdit->text();
    d.ownerName = OmistajaEdit->text();
    d.ownerAddress = OsoiteEdit->text();
    d.serialCode = NroEdit->text();
    d.versionText = VersionEdit->text();
    d.pin = PINEdit->text();
    for (int i = 0; i < AlarmNumberCount; ++i)
        Doc.alarmFields[static_cast<size_t>(i)] = {HNNameEdit[static_cast<size_t>(i)]->text(),
                                                   HNNroEdit[static_cast<size_t>(i)]->text()};
    // The message centre shares the array with the alarm numbers and has an index of its own.
    Doc.alarmFields[SmsCentreIndex] = {SmsKeskusEdit->text(), SmsKeskusNroEdit->text()};
    Doc.address = AddressEdit->text().toInt();
}

void TMainForm::SetEditText(QLineEdit* edit, const QString& text) {
    // Blocking covers slots tied to the field's signals, so that showing a document does not mark
    // it as changed.
    const QSignalBlocker block(edit);
    // An edit shows its text up to its first zero character.
    const qsizetype zero = text.indexOf(QChar(0));
    edit->setText(zero >= 0 ? text.left(zero) : text);
}

// Copies Doc into the widgets and rebuilds the trees. It is called whenever Doc has been replaced
// as a whole, at start-up, for a new device and after opening a file.
void TMainForm::ShowDocument() {
    const DeviceInfo& d = Doc.device;
    SetEditText(LaitetunnusEdit, d.deviceId);
    SetEditText(HuoltokoodiEdit, d.serviceCode);
    SetEditText(UusiLaitetunnusEdit, d.newDeviceId);
    SetEditText(UusiHuoltokoodiEdit, d.newServiceCode);
    SetEditText(OmistajaEdit, d.ownerName);
    SetEditText(OsoiteEdit, d.ownerAddress);
    SetEditText(NroEdit, d.serialCode);
    SetEditText(VersionEdit, d.versionText);
    SetEditText(PINEdit, d.pin);
    for (int i = 0; i < AlarmNumberCount; ++i) {
        SetEditText(HNNameEdit[static_cast<size_t>(i)],
                    Doc.alarmFields[static_cast<size_t>(i)].name);
        SetEditText(HNNroEdit[static_cast<size_t>(i)],
                    Doc.alarmFields[static_cast<size_t>(i)].number);
    }
    SetEditText(SmsKeskusEdit, Doc.alarmFields[SmsCentreIndex].name);
    SetEditText(SmsKeskusNroEdit, Doc.alarmFields[SmsCentreIndex].number);
    SelectOperatorFromNumber();
    {
        // The version text may hold more than the number: "2.4.7/FIN" selects the row "2.4.7". If
        // several rows fit, the last one wins; if none fits or the text is empty, the selection
        // stays.
        const QSignalBlocker block(VersioCB);
        for (int i = 0; i < VersioCB->count(); ++i)
            if (!d.versionText.isEmpty() && d.versionText.contains(VersioCB->itemText(i)))
                VersioCB->setCurrentIndex(i);
    }
    SetConnectTypeChecked(Doc.connectType);
    SetEditText(AddressEdit, QString::number(Doc.address));
    {
        // Without the block, setValue would run UpDown1Click and mark the document as changed. An
        // address of 0 is outside the arrows' range, so they start from 1 while AddressEdit still
        // shows 0.
        const QSignalBlocker block(UpDown1);
        UpDown1->setValue(std::clamp(Doc.address, 1, 31));
    }
    // A document without a connection type gets the same layout as a master.
    ApplyBusLayout(Doc.connectType == ConnectType::Master || Doc.connectType == ConnectType::None);
    RefreshEntityTree();
    FillDeviceTree();
    FillTransferTree();
    UpdateTitle();
    // Emitted at the end, when fields, trees and title agree with the document.
    emit documentShown();
}

void TMainForm::SetConnectTypeChecked(ConnectType type) {
    // The blocked signals keep the toggled handlers from treating this as the user's choice.
    const QSignalBlocker b1(CBMasterDev), b2(CBSlaveDev), b3(CBVXnetDev);
    // Radio buttons of one parent exclude each other even with their signals blocked.
    CBMasterDev->setAutoExclusive(false);
    CBSlaveDev->setAutoExclusive(false);
    CBVXnetDev->setAutoExclusive(false);
    // With exclusion off, all three can be unchecked, which ConnectType::None needs. An exclusive
    // group would refuse to clear its checked button.
    CBMasterDev->setChecked(type == ConnectType::Master);
    CBSlaveDev->setChecked(type == ConnectType::Slave);
    CBVXnetDev->setChecked(type == ConnectType::VXnet);
    CBMasterDev->setAutoExclusive(true);
    CBSlaveDev->setAutoExclusive(true);
    CBVXnetDev->setAutoExclusive(true);
}

// Runs for typing in a field, and from the handlers that fill a field by code. The fields are read
// into Doc first, because the report, the title and the master entry below are made from it.
void TMainForm::ConfigChange() {
    ReadEditsIntoDocument();
    ConfigurationChanged();
    {
        const QSignalBlocker block(VersioCB);
        for (int i = 0; i < VersioCB->count(); ++i)
            if (VersionEdit->text().contains(VersioCB->itemText(i)))
                VersioCB->setCurrentIndex(i);
    }
    Doc.UpdateMasterEntry();
    if (ImgForm)
        ImgForm->SetTargetRows(OmistajaEdit->text(), OsoiteEdit->text());
}

// Expects AddressEdit to hold the new value already, as the valueChanged lambda sees to.
// SlaveAddress and address are kept equal here.
void TMainForm::UpDown1Click() {
    Doc.SlaveMethodChosen = false;
    Doc.SlaveAddress = AddressEdit->text().toInt();
    Doc.address = Doc.SlaveAddress;
    ConfigurationChanged();
}

void TMainForm::VersioCBChange() {
    // The hidden field has to change first: ConfigChange reads the version from it and then
    // selects the matching row again.
    VersionEdit->setText(VersioCB->currentText());
    ConfigChange();
}

void TMainForm::GSMOperatorCBChange() {
    const int index = GSMOperatorCB->currentIndex();
    // No selection gives -1, and the upper test protects the lookup if the name list were longer
    // than the number list.
    if (index < 0 || index >= OperatorCentreNumbers().size())
        return;
    // setText does not emit textEdited, so ConfigChange is called by hand to bring the number into
    // the document.
    SmsKeskusNroEdit->setText(OperatorCentreNumbers()[index]);
    ConfigChange();
}

// Checks one of the three code fields and returns true if it is in order; another field passes
// unchecked. On a fault it shows the message in the set language and brings the user back to the
// field.
bool TMainForm::CheckLeavingEdit(QLineEdit* edit) {
    QString message;
    QString caption;
    Icon icon = Icon::Information; // a service code to correct; a wrong PIN is a stop
    if (edit == HuoltokoodiEdit && !IsValidServiceCode(edit->text())) {
        const CheckMessage m = ServiceCodeMessage(LanguageSetting);
        message = m.text;
        caption = m.caption;
    } else if (edit == UusiHuoltokoodiEdit && !IsValidNewServiceCode(edit->text())) {
        const CheckMessage m = ServiceCodeMessage(LanguageSetting);
        message = m.text;
        caption = m.caption;
    } else if (edit == PINEdit) {
        const PinFault fault = CheckPin(edit->text());
        if (fault != PinFault::None) {
            const CheckMessage m = PinMessage(fault, LanguageSetting);
            message = m.text;
            caption = m.caption;
            icon = Icon::Error;
        }
    }
    if (message.isEmpty())
        return true;
    platform::ui::MessageBox(message, caption, Buttons::Ok, icon, this);
    // This runs while the focus is still moving, so setting it at once could be undone by the
    // move. The zero timer waits until control is back in the event loop; with edit as its context
    // it is dropped if the field is gone by then.
    QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
    return false;
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // Gives null for a watched object that is not a line edit, and the two blocks for fields are
    // then skipped.
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::KeyPress &&
        (edit == UusiLaitetunnusEdit || edit == SmsKeskusNroEdit ||
         std::find(HNNroEdit.begin(), HNNroEdit.end(), edit) != HNNroEdit.end())) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            // A real key event is sent instead of changing the text, so cursor, selection, length
            // limit and textEdited work as for a typed dash. It passes through this filter again,
            // but its key is Minus, so it goes on to the field. Returning true swallows the blank.
            QKeyEvent dash(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
            QApplication::sendEvent(edit, &dash);
            return true;
        }
    }
    if (edit && event->type() == QEvent::FocusOut &&
        (edit == HuoltokoodiEdit || edit == UusiHuoltokoodiEdit || edit == PINEdit)) {
        CheckLeavingEdit(edit);
        // The field still has to handle the loss of focus itself, so the event is passed on
        // whatever the check said.
        return false;
    }
    // Both trees are dereferenced here, so they must exist before the fields get this filter.
    // ConnectHandlers runs after CreateComponents for that reason.
    if (watched == ConfigTreeView->viewport() || watched == ConfigTreeView ||
        watched == BictTreeView->viewport())
        return EntityTreeEvent(watched, event);
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Other commands

void TMainForm::NewConfiguration() {
    // Resets the document, then sets the version, which would be overwritten in the opposite
    // order. It shows nothing itself; callers follow it with ShowDocument.
    Doc.NewConfiguration();
    // A new configuration starts with the newest firmware version of the list.
    Doc.device.versionText = VersioCB->count() > 0 ? VersioCB->itemText(0) : QString();
    if (ImgForm)
        ImgForm->NewDiagram();
}

void TMainForm::UusiLaite1Click() {
    // Has to come before the reset, since it may still save the old document.
    if (!ConfirmDiscardChanges())
        return;
    NewConfiguration();
    // With an empty name the next save asks for one instead of writing over the previous
    // configuration's file.
    Doc.FileName.clear();
    Doc.Modified = false;
    Doc.BusChangesPending = false;
    ShowDocument();
    RebuildPointUsage();
    UpdateTitle();
    if (PictureShown)
        RefreshPicture();
}

void TMainForm::LopetaMenuClick() {
    close();
}

void TMainForm::AboutMenuClick() {
    common::TAboutForm about(this,
                             AboutContentsFor(VersioCB->itemText(0) + "/FIN", ProgramFolder()));
    about.exec();
}

void TMainForm::Ohje2Click() {
    const QString help = IniFile(options_.programPath).ReadHelpFile();
    if (help.isEmpty())
        return;
    // Only a local file or a web page is opened, never a program or another scheme.
    const QUrl url(help);
    if (url.scheme() == u"http" || url.scheme() == u"https") {
        QDesktopServices::openUrl(url);
        return;
    }
    const QFileInfo file(help);
    if (file.isFile() && !file.isExecutable())
        QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

void TMainForm::HelpBtnClick() {
    // Despite the button's name this writes the main window's texts as a language template.
    // CreateComponents hides the button.
    SaveLanguage(this, LanguageFileName(ProgramFolder(), 1, TemplateLanguage));
}

void TMainForm::PageControl1Change() {
    FillDeviceTree();
}

void TMainForm::ShowNotYetAvailable() {
    platform::ui::MessageBox(Text("Tämä toiminto ei ole vielä käytettävissä."),
                             Text("Ei käytettävissä"), Buttons::Ok, Icon::Information, this);
}

// Redraws a picture that is on show and does nothing otherwise. It passes no labels, while the
// calls made when opening the window or a file pass those of the document.
void TMainForm::RefreshPicture() {
    if (PictureShown && ImgForm)
        ImgForm->RefreshFromConfiguration(&Doc.PointTables, nullptr);
}

void TMainForm::ShowImageBtnClick() {
    // PictureShown decides, not the check mark, because clicking has already flipped the mark of
    // the button or menu item that was used. Both marks are therefore set outright in each branch.
    if (PictureShown) {
        if (ImgForm)
            ImgForm->hide();
        ShowImageBtn->setChecked(false);
        MenuShowImg->setChecked(false);
        PictureShown = false;
        return;
    }
    // Created at the first use and then kept: hiding it leaves the window and its diagram in
    // memory for the next time.
    if (!ImgForm && Services().createPictureWindow)
        ImgForm = Services().createPictureWindow(*this);
    if (!ImgForm) {
        // The click may have checked the button or menu item although no window came up, so both
        // marks are taken back.
        ShowImageBtn->setChecked(false);
        MenuShowImg->setChecked(false);
        ShowNotYetAvailable();
        return;
    }
    ImgForm->show();
    ImgForm->RefreshFromConfiguration(&Doc.PointTables, &Doc.ImgLabels);
    PictureShown = true;
    ShowImageBtn->setChecked(true);
    MenuShowImg->setChecked(true);
}

void TMainForm::MenuShowImgClick() {
    ShowImageBtnClick();
}

void TMainForm::RaportBtnClick() {
    // Works like the picture toggle, with ReportShown as the state. The menu entry has no check
    // mark, so the button's is the one to keep right.
    if (ReportShown) {
        RaportBtn->setChecked(false);
        if (RaportForm)
            RaportForm->hide();
        ReportShown = false;
        return;
    }
    if (!RaportForm && Services().createReportWindow)
        RaportForm = Services().createReportWindow(this, *this);
    if (!RaportForm) {
        RaportBtn->setChecked(false);
        ShowNotYetAvailable();
        return;
    }
    RaportForm->show();
    // Filled at each opening, and afterwards by ConfigurationChanged as long as the window exists.
    RaportForm->ShowReport(&Doc.PointTables);
    ReportShown = true;
    RaportBtn->setChecked(true);
}

// ---------------------------------------------------------------------------------------------
// File

bool TMainForm::SaveConfigFile(bool saveAs) {
    // Returns true when both the configuration and its diagram are written; ConfirmDiscardChanges
    // relies on this before it lets the document go. The fields are read first so that the file
    // holds what is on screen.
    ReadEditsIntoDocument();
    QString path = Doc.FileName;
    if (saveAs || path.isEmpty()) {
        QString chosen;
        bool configFilter = true;
        // If ChooseFile is set, it supplies the path in place of the dialog, and the configuration
        // filter is assumed.
        if (ChooseFile) {
            chosen = ChooseFile(this, true);
        } else {
            QString filter;
            chosen = QFileDialog::getSaveFileName(
                this, Text("Tallenna nimellä"), Doc.FileName,
                Text("Konfiguraatiotiedosto (*.310);;Kaikki tiedostot (*)"), &filter);
            // False once the user has picked the filter for all files. ConfigFileNameForSave is
            // told, as it makes the final name from the chosen one.
            configFilter = filter.isEmpty() || filter.contains(u"*.310");
        }
        if (chosen.isEmpty())
            return false;
        path = ConfigFileNameForSave(chosen, configFilter);
    }
    // The qualification is needed: inside the class the plain name finds this member function, not
    // the one in the namespace.
    const SaveResult result = designer::SaveConfigFile(Doc, path, LanguageSetting);
    if (!result.ok) {
        const DocumentMessage m = SaveFailedMessage(LanguageSetting);
        platform::ui::MessageBox(m.text + "\n\n" + result.error, m.caption, Buttons::Ok,
                                 Icon::Error, this);
        UpdateTitle();
        return false;
    }
    // The picture window writes the diagram, so it is created for saving even if the user has not
    // opened it. It is filled from the document but not shown.
    if (!ImgForm && Services().createPictureWindow) {
        ImgForm = Services().createPictureWindow(*this);
        if (ImgForm)
            ImgForm->RefreshFromConfiguration(&Doc.PointTables, &Doc.ImgLabels);
    }
    // The .310 is written; a diagram that is not keeps the configuration unsaved, so that
    // closing still asks.
    const bool diagramSaved = !ImgForm || ImgForm->SaveDiagramFile(Doc.DiagramFileName());
    if (!diagramSaved)
        Doc.Modified = true;
    UpdateTitle();
    return diagramSaved;
}

void TMainForm::SaveBtnClick() {
    SaveConfigFile(false);
}

void TMainForm::Tallennanimell1Click() {
    SaveConfigFile(true);
}

void TMainForm::OpenBtnClick() {
    // Asked before the file dialog, so changes are settled before another path is chosen.
    if (!ConfirmDiscardChanges())
        return;
    QString path;
    if (ChooseFile)
        path = ChooseFile(this, false);
    else
        path = QFileDialog::getOpenFileName(
            this, Text("Avaa"), QFileInfo(Doc.FileName).absolutePath(),
            Text("Konfiguraatiotiedosto (*.310);;Kaikki tiedostot (*)"));
    if (!path.isEmpty())
        OpenConfigFile(path);
}

// Replaces the document with the file's content and refreshes everything that shows it. On failure
// it reports the error and returns before the refresh.
bool TMainForm::OpenConfigFile(const QString& path) {
    auto* progress = new QProgressBar(StatusBar1);
    progress->setRange(0, OpenProgressSteps);
    StatusBar1->addWidget(progress, 1);
    const LoadResult result = designer::OpenConfigFile(
        Doc, path, LanguageSetting, [progress](int step) { progress->setValue(step); });
    // Removing a widget from the status bar does not destroy it, so it is deleted separately. The
    // callback that uses it is done once the load has returned.
    StatusBar1->removeWidget(progress);
    delete progress;
    if (!result.ok) {
        platform::ui::MessageBox(result.error, Text("Virhe"), Buttons::Ok, Icon::Error, this);
        return false;
    }
    TreeRefreshEnabled = true;
    ShowDocument();
    RebuildPointUsage();
    // Notices do not stop the opening; they are shown together in one box, after the fields
    // already have the new values.
    if (!result.notices.isEmpty())
        platform::ui::MessageBox(result.notices.join(u'\n'), QFileInfo(path).fileName(),
                                 Buttons::Ok, Icon::Warning, this);
    if (!ImgForm && Services().createPictureWindow)
        ImgForm = Services().createPictureWindow(*this);
    if (ImgForm) {
        // The picture is drawn from the configuration first, and the stored diagram is loaded over
        // it. If that fails, it is drawn from the configuration again, so the window does not
        // depend on the diagram file.
        ImgForm->RefreshFromConfiguration(&Doc.PointTables, &Doc.ImgLabels);
        if (!ImgForm->LoadDiagramFile(Doc.DiagramFileName()))
            ImgForm->RefreshFromConfiguration(&Doc.PointTables, &Doc.ImgLabels);
    }
    // Set after the refresh steps, so that a freshly opened file counts as unchanged whatever they
    // did to the flag, and the title shows it that way.
    Doc.Modified = false;
    UpdateTitle();
    return true;
}

} // namespace designer

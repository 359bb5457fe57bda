#include "scheduler/TMainForm.h"

#include "common/ProgramSettings.h"
#include "common/TAboutForm.h"
#include "platform/ui/MessageBox.h"
#include "scheduler/ConnectLayer.h"
#include "scheduler/TConnectionForm.h"
#include "scheduler/TSlaveQueryForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QMenuBar>
#include <QScreen>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>

namespace scheduler {

namespace {

// Texts are Windows-1252 bytes; the window shows them as Latin-1, which agrees on every letter
// the controller uses.
QString Text(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
std::string Bytes(const QString& text) {
    return text.toLatin1().toStdString();
}

// The scheduler's own keys on top of the suite's common ones.
class SchedulerSettings : public common::ProgramSettings {
public:
    using ProgramSettings::ProgramSettings;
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

common::AboutContents AboutContents() {
    common::AboutContents c;
    c.programName = QStringLiteral("Aikaohjelmat");
    c.version = QStringLiteral("1.6.4.1");
    return c;
}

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
    // Commands whose windows are still to come stay off rather than pretend.
    for (QAction* a :
         {Uusi1, Avaa1, Talleta1, Tallennanimella, Yhteysasetukset1, Tulosta1, Aikaasetukset1})
        a->setEnabled(false);

    // Tool bar.
    QToolBar* bar = addToolBar(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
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
    for (QToolButton* b : {SaveBtn, OpenBtn, TimeSettingsBtn, RaportBtn})
        b->setEnabled(false);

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
    EditLaiteosoite->setRange(0, 31);
    UpDown1 = EditLaiteosoite;
    ml->addWidget(MasterRB, 0, 0);
    ml->addWidget(SlaveRB, 1, 0);
    ml->addWidget(CBVXnetDev, 2, 0);
    ml->addWidget(LabelLaiteosoite, 1, 1);
    ml->addWidget(EditLaiteosoite, 1, 2);
    ml->setColumnStretch(3, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{LabelLaiteosoite, EditLaiteosoite})
        w->setEnabled(false);
    first->addWidget(ms);
    first->addStretch();

    for (int i = 0; i < kMaxPrograms; ++i) {
        tabs[i] = new QWidget(PageControl1);
        tabs[i]->setObjectName(QStringLiteral("TabSheet%1").arg(i + 2));
        tabs[i]->setLayout(new QVBoxLayout);
        PageControl1->addTab(tabs[i], QString());
        PageControl1->setTabVisible(i + 1, false);
    }

    for (QRadioButton* rb : {MasterRB, SlaveRB, CBVXnetDev})
        connect(rb, &QRadioButton::clicked, this, &TMainForm::MasterRBClick);
    connect(Haelaitteelta1, &QAction::triggered, this, &TMainForm::Haelaitteelta1Click);
    connect(FromHwBtn, &QToolButton::clicked, this, &TMainForm::FromHwBtnClick);
    connect(Pivitlaitteelle1, &QAction::triggered, this, &TMainForm::Pivitlaitteelle1Click);
    connect(ToHwBtn, &QToolButton::clicked, this, &TMainForm::ToHwBtnClick);
    connect(Sulje1, &QAction::triggered, this, &TMainForm::Sulje1Click);
    connect(Lopeta1, &QAction::triggered, this, &TMainForm::SuljeClick);
    connect(Tietojaohjelmasta1, &QAction::triggered, this, &TMainForm::Tietojaohjelmasta1Click);

    ReadFormPosition();
    ParseCommandLine();
    std::unique_ptr<common::TAboutForm> splash;
    if (settings.ShowSplash) {
        splash = std::make_unique<common::TAboutForm>(nullptr, AboutContents());
        splash->MakeSplash();
        splash->show();
        QApplication::processEvents();
        if (options_.splashWaits)
            QThread::msleep(2000);
    }
    SchedulerSettings(options_.programPath).hubProgram();
    ConnectHub();
    SetDefaults();
    splash.reset();
    DisableProgramCommands();
}

TMainForm::~TMainForm() {
    WriteFormPosition();
    ClearPages();
    if (link)
        link->Close();
}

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
    SchedulerSettings(options_.programPath).writeForm(x(), y());
}

bool TMainForm::ConnectHub() {
    common::TPCConnection::Options o;
    o.serverPath = SchedulerSettings(options_.programPath).hubProgram().toStdString();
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
    settings.ComPort = link->GetComPort();
    // A hub whose device did not connect is renewed at the next transfer.
    linkState = result == common::OPEN_DONE ? 1 : 0;
    return true;
}

bool TMainForm::MakeSureOfLink() {
    if (linkState == 1)
        return true;
    if (link) {
        link->Close();
        link.reset();
    }
    return ConnectHub();
}

bool TMainForm::AskBusAddress() {
    TSlaveQueryForm query(this);
    if (query.exec() != QDialog::Accepted)
        return false;
    header.BusAddress = query.ViaMaster() ? static_cast<int16_t>(EditLaiteosoite->value()) : 0;
    askBusAddress = false;
    return true;
}

void TMainForm::SetDefaults() {
    scheduler::SetDefaults(programs, header);
    ShowFileHeader();
}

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

void TMainForm::FillFileHeader() {
    header.Owner = Bytes(OmistajaEdit->text());
    header.Address = Bytes(OsoiteEdit->text());
    header.DeviceId = Bytes(LaitetunnusEdit->text());
    header.ServiceCode = Bytes(HuoltokoodiEdit->text());
    header.Master = MasterRB->isChecked() ? 1 : 0;
    header.BusAddress = static_cast<int16_t>(EditLaiteosoite->value());
}

void TMainForm::EnableProgramCommands() {
    PageControl1->show();
    for (QAction* a : {Pivitlaitteelle1})
        a->setEnabled(true);
    ToHwBtn->setEnabled(true);
}

void TMainForm::DisableProgramCommands() {
    for (int i = 0; i < kMaxPrograms; ++i)
        PageControl1->setTabVisible(i + 1, false);
    for (QAction* a : {Pivitlaitteelle1, Talleta1, Tallennanimella})
        a->setEnabled(false);
    ToHwBtn->setEnabled(false);
    SaveBtn->setEnabled(false);
}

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

void TMainForm::MasterRBClick() {
    const bool slave = SlaveRB->isChecked();
    LabelLaiteosoite->setEnabled(slave);
    EditLaiteosoite->setEnabled(slave);
    EditLaiteosoite->setValue(slave ? 1 : 0);
}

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

void TMainForm::Haelaitteelta1Click() {
    if (busy || !MakeSureOfLink())
        return;
    FillFileHeader();
    if (SlaveRB->isChecked() && askBusAddress && !AskBusAddress())
        return;
    // The read fills a scratch set, so a failed or empty read keeps the set shown.
    TProgramSet read;
    FileHeader readHeader = header;
    int r;
    {
        busy = true;
        TConnectionForm transfer(this, static_cast<uint16_t>(header.BusAddress), link.get());
        transfer.show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        r = transfer.ReadAll(read, readHeader);
        QApplication::restoreOverrideCursor();
        busy = false;
    }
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
    programs = read;
    header = readHeader;
    fileName.clear();
    ShowSet();
}

void TMainForm::ShowSet() {
    PageControl1->hide();
    ClearPages();
    ShowFileHeader();
    for (int i = 0; i < programs.count; ++i) {
        PageControl1->setTabText(i + 1, Text(programs.programs[i].Id));
        pages[i] = new TIFTimeProgram(tabs[i]);
        tabs[i]->layout()->addWidget(pages[i]);
        pages[i]->Load(programs.programs[i]);
        PageControl1->setTabVisible(i + 1, true);
    }
    EnableProgramCommands();
}

void TMainForm::ToHwBtnClick() {
    if (Pivitlaitteelle1->isEnabled())
        Pivitlaitteelle1Click();
}

void TMainForm::Pivitlaitteelle1Click() {
    if (busy || !MakeSureOfLink())
        return;
    FillFileHeader();
    if (!MasterRB->isChecked() && askBusAddress && !AskBusAddress())
        return;
    for (int i = 0; i < programs.count; ++i)
        if (pages[i] && !pages[i]->Collect(programs.programs[i]))
            return;
    int r;
    {
        busy = true;
        TConnectionForm transfer(this, static_cast<uint16_t>(header.BusAddress), link.get());
        transfer.show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        r = transfer.WriteAll(programs, header);
        QApplication::restoreOverrideCursor();
        busy = false;
    }
    QString caption;
    const QString text = WriteFailureText(r, &caption);
    if (!text.isEmpty())
        platform::ui::MessageBox(text, caption, platform::ui::Buttons::Ok, platform::ui::Icon::None,
                                 this);
    if (r == TRANSFER_RESERVE_FAILED)
        linkState = 0;
}

void TMainForm::Sulje1Click() {
    askBusAddress = true;
    SetDefaults();
    ClearPages();
    fileName.clear();
}

void TMainForm::Tietojaohjelmasta1Click() {
    common::TAboutForm about(this, AboutContents());
    about.exec();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (busy) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace scheduler

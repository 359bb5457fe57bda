#include "designer/diagram/TImgForm.h"

#include "designer/diagram/TKytk_KaavioForm.h"
#include "designer/main/TMainForm.h"
#include "platform/ui/MessageBox.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFont>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace designer {

namespace {

constexpr int kToolBarHeight = 32;
constexpr int kDefaultWidth = 466;

// The title block's edits, whose frames stay out of a captured diagram.
constexpr const char* kTitleEdits[] = {"CompanyEdit", "AddressEdit",       "Kohde1Edit",
                                       "Kohde2Edit",  "Sisalto1Edit",      "Sisalto2Edit",
                                       "PvmEdit",     "SuunnittelijaEdit", "PiirNroEdit"};

} // namespace

TImgForm::TImgForm(TMainForm* owner) : QMainWindow(nullptr), owner_(owner) {
    setWindowTitle(QStringLiteral("VX-310 Kytkentäkuva"));
    buildToolBar();
    buildMenus();
    page_ = new TKytk_KaavioForm(*this, this);
    setCentralWidget(page_);
    // Battery backup off at start.
    Akkuvarmistus->setChecked(false);
    AkkuvarmistusClick();
    if (owner_)
        setGeometry(owner_->x() - kDefaultWidth, owner_->y(), kDefaultWidth, owner_->height());
    else
        resize(kDefaultWidth, 600);
}

TImgForm::~TImgForm() = default;

void TImgForm::buildToolBar() {
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFixedHeight(kToolBarHeight);
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(9);
    auto button = [this, &small](const char* name, const QString& caption, const QString& hint,
                                 bool checkable, QStyle::StandardPixmap glyph, bool text) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoRaise(true);
        b->setToolTip(hint);
        b->setCheckable(checkable);
        if (text) {
            b->setText(caption);
            b->setFont(small);
        } else {
            b->setIcon(style()->standardIcon(glyph));
        }
        ToolBar1->addWidget(b);
        return b;
    };
    using SP = QStyle::StandardPixmap;
    PrintConfBtn = button("PrintConfBtn", {}, QStringLiteral("Tulosta kuva"), false,
                          SP::SP_DialogSaveButton, false);
    KopioiBtn = button("KopioiBtn", {}, QStringLiteral("Kopioi kuva leikepöydälle"), false,
                       SP::SP_FileDialogDetailedView, false);
    ToolBar1->addSeparator();
    NaytaKuvaBtn = button("NaytaKuvaBtn", {}, QStringLiteral("Näytä kytkentäkuva"), true,
                          SP::SP_FileDialogInfoView, false);
    NaytaKaavioBtn = button("NaytaKaavioBtn", {}, QStringLiteral("Näytä kytkentäkaavio"), true,
                            SP::SP_FileDialogContentsView, false);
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
        button("SelectButton", {}, QStringLiteral("Valitse"), true, SP::SP_ArrowUp, false);
    TextButton =
        button("TextButton", QStringLiteral("A"), QStringLiteral("Teksti"), true, {}, true);
    LineButton = button("LineButton", QStringLiteral("/"), QStringLiteral("Viiva"), true, {}, true);
    BoxButton =
        button("BoxButton", QStringLiteral("□"), QStringLiteral("Suorakulmio"), true, {}, true);
    PointButton =
        button("PointButton", QStringLiteral("Ø"), QStringLiteral("Ruuvi"), true, {}, true);
    GroundButton =
        button("GroundButton", QStringLiteral("_|_"), QStringLiteral("Maa"), true, {}, true);
    Vayla_Btn->setChecked(true);
    MuuntajaBtn->setChecked(true);
    GSM_Btn->setChecked(true);
    SelectButton->setChecked(true);
    NaytaKaavioBtn->setChecked(true);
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
        connect(tool, &QToolButton::toggled, this, [this, tool](bool down) {
            if (!down)
                return;
            for (QToolButton* other : tools_)
                if (other != tool)
                    other->setChecked(false);
        });
    }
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
    QMenu* nayta = menuBar()->addMenu(QStringLiteral("Näytä"));
    Kytkentkuva1 = nayta->addAction(QStringLiteral("Kytkentäkuva"));
    Kytkentkuva1->setCheckable(true);
    Kytkentkaavio1 = nayta->addAction(QStringLiteral("Kytkentäkaavio"));
    Kytkentkaavio1->setCheckable(true);
    Kytkentkaavio1->setChecked(true);
    Pivit1 = nayta->addAction(QStringLiteral("Päivitä"));
    connect(Pivit1, &QAction::triggered, this, [this] { Pivit1Click(); });
}

void TImgForm::RefreshFromConfiguration(Tables* newTables, IMGLABELS* newTitles) {
    if (newTables)
        tables = newTables;
    if (newTitles)
        titles = newTitles;
    if (owner_ && owner_->CBVXnetDev->isChecked()) {
        ModbusBtn->setChecked(true);
        ModbusBtnClick();
    } else if (owner_) {
        GSM_Btn->setChecked(owner_->CBMasterDev->isChecked());
        GSM_BtnClick();
    }
    if (tables)
        page_->SyncNameBoxes(*tables);
    refreshed = true;
}

void TImgForm::NewDiagram() {
    page_->ClearDiagram();
}

void TImgForm::storeSwitches() {
    Accessories& a = page_->diagram().accessories;
    a.batteryBackup = Akkuvarmistus->isChecked();
    a.fieldBus = Vayla_Btn->isChecked();
    a.gsmModem = GSM_Btn->isChecked();
    a.transformer = MuuntajaBtn->isChecked();
    a.modbusAdapter = ModbusBtn->isChecked();
}

bool TImgForm::SaveDiagramFile(const QString& path) {
    storeSwitches();
    return page_->SaveDiagram(path).ok;
}

bool TImgForm::LoadDiagramFile(const QString& path) {
    page_->ClearDiagram();
    // Switches that the file does not hold stay as they are.
    storeSwitches();
    const bool ok = page_->LoadDiagram(path).ok;
    if (ok) {
        const Accessories& a = page_->diagram().accessories;
        Akkuvarmistus->setChecked(a.batteryBackup);
        Vayla_Btn->setChecked(a.fieldBus);
        GSM_Btn->setChecked(a.gsmModem);
        MuuntajaBtn->setChecked(a.transformer);
        ModbusBtn->setChecked(a.modbusAdapter);
        AkkuvarmistusClick();
        Vayla_BtnClick();
        GSM_BtnClick();
        MuuntajaBtnClick();
        ModbusBtnClick();
    }
    return ok;
}

void TImgForm::SetTargetRows(const QString& row1, const QString& row2) {
    if (QLineEdit* edit = page_->TitleEdit(QStringLiteral("Kohde1Edit")))
        edit->setText(row1);
    if (QLineEdit* edit = page_->TitleEdit(QStringLiteral("Kohde2Edit")))
        edit->setText(row2);
}

DiagramTool TImgForm::ToolDown() const {
    constexpr DiagramTool kinds[] = {DiagramTool::Select, DiagramTool::Text,  DiagramTool::Line,
                                     DiagramTool::Box,    DiagramTool::Point, DiagramTool::Ground};
    for (size_t i = 0; i < tools_.size(); ++i)
        if (tools_[i] && tools_[i]->isChecked())
            return kinds[i];
    return DiagramTool::None;
}

void TImgForm::SetTitleData(const QString& target1, const QString& target2, const QString& date,
                            const QString& designer, const QString& drawingNumber) {
    if (!refreshed || !titles)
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
    return owner_ ? owner_->OmistajaEdit->text() : QString();
}

QString TImgForm::OwnerAddress() const {
    return owner_ ? owner_->OsoiteEdit->text() : QString();
}

void TImgForm::showControls(std::initializer_list<const char*> names, bool shown) {
    for (const char* name : names)
        if (QWidget* control = page_->FixedControl(QString::fromLatin1(name)))
            control->setVisible(shown);
}

// Controls are children of the canvas, so these are diagram coordinates whatever the scroll.
void TImgForm::moveControl(const char* name, int left, int top) {
    if (QWidget* control = page_->FixedControl(QString::fromLatin1(name)))
        control->move(left < 0 ? control->x() : left, top < 0 ? control->y() : top);
}

void TImgForm::AkkuvarmistusClick() {
    const bool down = Akkuvarmistus->isChecked();
    const bool modem = GSM_Btn->isChecked();
    if (down) {
        showControls({"MuuntajaVek"}, false);
        MuuntajaBtn->setChecked(true);
        MuuntajaBtn->setEnabled(false);
        page_->ShowBatteryBackup(true);
        if (modem) {
            showControls({"GSMMod_Pow"}, true);
            showControls({"Label_Modem2", "Label_Modem3", "Label_Modem4", "Label_Modem5"}, false);
        }
    } else {
        page_->ShowBatteryBackup(false);
        MuuntajaBtn->setEnabled(true);
        showControls({"GSMMod_Pow"}, false);
        if (modem)
            showControls({"Label_Modem2", "Label_Modem3", "Label_Modem4", "Label_Modem5"}, true);
    }
}

void TImgForm::Vayla_BtnClick() {
    const bool down = Vayla_Btn->isChecked();
    if (down) {
        ModbusBtn->setChecked(false);
        ModbusBtnClick();
    }
    showControls(
        {"VAYLA", "Label_Vayla1", "Label_Vayla3", "Label_Vayla4", "Label_Vayla5", "PaintBox2"},
        down);
}

void TImgForm::ModbusBtnClick() {
    if (ModbusBtn->isChecked()) {
        if (GSM_Btn->isChecked()) {
            GSM_Btn->setChecked(false);
            GSM_BtnClick();
        }
        Vayla_Btn->setChecked(false);
        Vayla_BtnClick();
        const std::pair<const char*, int> lefts[] = {
            {"Modb1", 133}, {"Modb2", 144}, {"Modb3", 138}, {"Modb4", 146}, {"Modb5", 135}};
        for (const auto& [name, left] : lefts)
            moveControl(name, left, -1);
        showControls({"Modb1", "Modb2", "Modb3", "Modb4", "Modb5", "Modb6"}, true);
    } else {
        showControls({"Modb1", "Modb2", "Modb3", "Modb4", "Modb5", "Modb6"}, false);
    }
}

void TImgForm::GSM_BtnClick() {
    if (GSM_Btn->isChecked()) {
        if (ModbusBtn->isChecked()) {
            ModbusBtn->setChecked(false);
            ModbusBtnClick();
        }
        showControls({"GSMModem", "ModemLabel", "Label_Modem2", "Label_Modem3", "Label_Modem4",
                      "Label_Modem5", "Label9"},
                     true);
        if (Akkuvarmistus->isChecked()) {
            showControls({"GSMMod_Pow"}, true);
            showControls({"Label_Modem2", "Label_Modem3", "Label_Modem4", "Label_Modem5"}, false);
        }
    } else {
        showControls({"GSMModem", "ModemLabel", "Label_Modem2", "Label_Modem3", "Label_Modem4",
                      "Label_Modem5", "Label9", "GSMMod_Pow"},
                     false);
    }
}

void TImgForm::MuuntajaBtnClick() {
    if (Akkuvarmistus->isChecked())
        return;
    const bool down = MuuntajaBtn->isChecked();
    showControls({"MuuntajaVek"}, !down);
    showControls({"SyottoLabel", "Syotto_L_N"}, down);
    moveControl("Syotto2Label", down ? 979 : 965, down ? 349 : 465);
    moveControl("Syotto3Label", down ? 979 : 965, down ? 361 : 476);
}

void TImgForm::Sulje1Click() {
    if (owner_)
        owner_->ShowImageBtnClick();
    else
        hide();
}

void TImgForm::Pivit1Click() {
    QWidget* surface = page_->PaintBox1();
    surface->hide();
    surface->show();
}

bool TImgForm::pictureShown() const {
    return false;
}

// The page shown: the terminal picture or the diagram, for copy, export and print alike.
QImage TImgForm::shownPageImage() {
    return pictureShown() ? TerminalPictureImage() : CaptureDiagram();
}

QImage TImgForm::CaptureDiagram() {
    page_->PrepareForCapture();
    QWidget* canvas = page_->PaintBox1();
    QImage image(canvas->size(), QImage::Format_RGB888);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    std::vector<std::pair<QLineEdit*, bool>> framed;
    for (const char* name : kTitleEdits) {
        if (QLineEdit* edit = page_->TitleEdit(QString::fromLatin1(name))) {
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
    return {};
}

void TImgForm::PrintConfBtnClick() {
    PrintPicture(pictureShown() ? PrintMode::TerminalPicture : PrintMode::WiringDiagram);
}

void TImgForm::Tulosta1Click() {
    PrintConfBtnClick();
}

void TImgForm::PrintPicture(PrintMode mode) {
    std::unique_ptr<QPrinter> printer;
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
    printer->setDocName(windowTitle());
    const QImage bitmap =
        mode == PrintMode::TerminalPicture ? TerminalPictureImage() : CaptureDiagram();
    if (!PrintPictureOn(*printer, mode, bitmap, titles ? *titles : IMGLABELS{}))
        platform::ui::MessageBox(QString::fromUtf8("Tulostaminen epäonnistui"),
                                 QStringLiteral("Virhe"), platform::ui::Buttons::Ok,
                                 platform::ui::Icon::Error, this);
}

void TImgForm::KopioiBtnClick() {
    const QImage image = shownPageImage();
    if (image.isNull()) {
        platform::ui::ShowMessage(QStringLiteral("Not enough memory"), this);
        return;
    }
    QGuiApplication::clipboard()->setImage(image);
}

void TImgForm::Viebmpmuodossa1Click() {
    const QString chosen =
        ChooseBmpName
            ? ChooseBmpName(this)
            : QFileDialog::getSaveFileName(this, QStringLiteral("Tallenna nimellä"), QString(),
                                           QStringLiteral("BMP-tiedosto (*.bmp)"));
    if (chosen.isEmpty())
        return;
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

void InstallPictureWindow() {
    Services().createPictureWindow = [](QWidget* owner) {
        return std::unique_ptr<PictureWindow>(
            std::make_unique<TImgForm>(qobject_cast<TMainForm*>(owner)));
    };
}

} // namespace designer

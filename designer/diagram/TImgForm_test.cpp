#include "designer/diagram/TImgForm.h"
#include "designer/diagram/TKytk_KaavioForm.h"
#include "designer/main/TMainForm.h"
#include "tests/support/QtTestApplication.h"

#include "platform/MessageAnswers.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

using namespace designer;

struct PictureWindowFixture : ::testing::Test {
    QTemporaryDir folder;
    int messages = 0;
    std::vector<QString> said; // caption|text of each box
    std::unique_ptr<platform::ui::ScopedAnswerer> answerer;
    std::unique_ptr<TMainForm> main;

    void SetUp() override {
        QDir(folder.path()).mkpath("Configurator");
        answerer = std::make_unique<platform::ui::ScopedAnswerer>(
            platform::ui::Answerer([this](const platform::ui::MessageRequest& r) {
                ++messages;
                said.push_back(r.caption + u'|' + r.text);
                return platform::IDOK;
            }));
        InstallPictureWindow();
        MainFormOptions o;
        const QString programPath = folder.path() + "/Configurator/VX310Designer";
        o.arguments = {programPath};
        o.programPath = programPath;
        o.connectToHub = false;
        o.splashWaits = false;
        main = std::make_unique<TMainForm>(o);
    }
    void TearDown() override {
        main.reset();
        Services() = {};
    }
    TImgForm* Window() const { return dynamic_cast<TImgForm*>(main->ImgForm.get()); }
};

TEST_F(PictureWindowFixture, ThePictureCommandOpensTheWindowHoldingTheDiagramPage) {
    main->ShowImageBtnClick();
    EXPECT_EQ(messages, 0);
    TImgForm* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(main->PictureShown);
    EXPECT_TRUE(main->ShowImageBtn->isChecked());
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("VX-310 Kytkentäkuva"));
    ASSERT_NE(w->Kytk_KaavioForm(), nullptr);
    EXPECT_TRUE(w->Kytk_KaavioForm()->isVisible());
    EXPECT_TRUE(w->Refreshed());

    // Closing the window hides it through the main window; showing it again keeps it.
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(main->PictureShown);
    EXPECT_FALSE(main->ShowImageBtn->isChecked());
    main->ShowImageBtnClick();
    EXPECT_EQ(Window(), w);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(PictureWindowFixture, ToolButtonsSetThePagesToolAndAllMayBeUp) {
    main->ShowImageBtnClick();
    TImgForm* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ToolDown(), DiagramTool::Select);
    const std::pair<QToolButton*, DiagramTool> cases[] = {
        {w->TextButton, DiagramTool::Text},     {w->LineButton, DiagramTool::Line},
        {w->BoxButton, DiagramTool::Box},       {w->PointButton, DiagramTool::Point},
        {w->GroundButton, DiagramTool::Ground}, {w->SelectButton, DiagramTool::Select}};
    for (const auto& [button, tool] : cases) {
        button->click();
        EXPECT_EQ(w->ToolDown(), tool) << button->objectName().toStdString();
        int down = 0;
        for (QToolButton* b : {w->SelectButton, w->TextButton, w->LineButton, w->BoxButton,
                               w->PointButton, w->GroundButton})
            down += b->isChecked() ? 1 : 0;
        EXPECT_EQ(down, 1);
    }
    // Pressing the button that is down raises it: no tool.
    w->SelectButton->click();
    EXPECT_EQ(w->ToolDown(), DiagramTool::None);
}

TEST_F(PictureWindowFixture, TitleEditsReachTheDrawingTitlesOnlyAfterTheFirstRefresh) {
    TImgForm w(main.get());
    main->Doc.Modified = false;
    QLineEdit* date = w.Kytk_KaavioForm()->TitleEdit("PvmEdit");
    ASSERT_NE(date, nullptr);
    date->setText("1.2.2026");
    EXPECT_FALSE(main->Doc.Modified);
    EXPECT_TRUE(main->Doc.ImgLabels[IMGLABELS::Date].isEmpty());

    w.RefreshFromConfiguration(&main->Doc.PointTables, &main->Doc.ImgLabels);
    date->setText("2.3.2026");
    EXPECT_TRUE(main->Doc.Modified);
    EXPECT_EQ(main->Doc.ImgLabels[IMGLABELS::Date], "2.3.2026");
    EXPECT_TRUE(main->Doc.ImgLabels[IMGLABELS::Designer].isEmpty());
}

TEST_F(PictureWindowFixture, BatteryBackupPressesAndLocksTheTransformer) {
    TImgForm w(main.get());
    EXPECT_FALSE(w.Kytk_KaavioForm()->BatteryBackupShown());
    w.MuuntajaBtn->setChecked(false);
    w.Akkuvarmistus->click();
    EXPECT_TRUE(w.Kytk_KaavioForm()->BatteryBackupShown());
    EXPECT_TRUE(w.MuuntajaBtn->isChecked());
    EXPECT_FALSE(w.MuuntajaBtn->isEnabled());
    w.Akkuvarmistus->click();
    EXPECT_FALSE(w.Kytk_KaavioForm()->BatteryBackupShown());
    EXPECT_TRUE(w.MuuntajaBtn->isChecked());
    EXPECT_TRUE(w.MuuntajaBtn->isEnabled());
}

TEST_F(PictureWindowFixture, TheConnectionRoleDecidesModemOrAdapter) {
    TImgForm w(main.get());
    auto shown = [&w](const char* name) {
        return !w.Kytk_KaavioForm()->FixedControl(QString::fromLatin1(name))->isHidden();
    };
    main->CBVXnetDev->setChecked(true);
    w.RefreshFromConfiguration(&main->Doc.PointTables, &main->Doc.ImgLabels);
    EXPECT_TRUE(w.ModbusBtn->isChecked());
    EXPECT_FALSE(w.Vayla_Btn->isChecked());
    EXPECT_FALSE(w.GSM_Btn->isChecked());
    EXPECT_TRUE(shown("Modb1"));
    EXPECT_FALSE(shown("VAYLA"));
    EXPECT_FALSE(shown("GSMModem"));
    EXPECT_EQ(w.Kytk_KaavioForm()->FixedControl("Modb2")->x(), 144);

    main->CBMasterDev->setChecked(true);
    w.RefreshFromConfiguration(nullptr, nullptr);
    EXPECT_TRUE(w.GSM_Btn->isChecked());
    EXPECT_FALSE(w.ModbusBtn->isChecked());
    EXPECT_TRUE(shown("GSMModem"));
    EXPECT_FALSE(shown("Modb1"));

    // Neither role: the modem goes, an adapter pressed before stays.
    w.ModbusBtn->click();
    main->CBSlaveDev->setChecked(true);
    w.RefreshFromConfiguration(nullptr, nullptr);
    EXPECT_FALSE(w.GSM_Btn->isChecked());
    EXPECT_TRUE(w.ModbusBtn->isChecked());
    EXPECT_TRUE(shown("Modb1"));
}

TEST_F(PictureWindowFixture, TheSwitchesGoThroughTheDiagramFile) {
    const QString path = folder.path() + "/kohde.drw";
    {
        TImgForm w(main.get());
        w.Akkuvarmistus->click();
        w.ModbusBtn->click();
        ASSERT_TRUE(w.SaveDiagramFile(path));
    }
    TImgForm w(main.get());
    EXPECT_FALSE(w.Akkuvarmistus->isChecked());
    ASSERT_TRUE(w.LoadDiagramFile(path));
    EXPECT_TRUE(w.Akkuvarmistus->isChecked());
    EXPECT_TRUE(w.Kytk_KaavioForm()->BatteryBackupShown());
    EXPECT_FALSE(w.MuuntajaBtn->isEnabled());
    EXPECT_TRUE(w.ModbusBtn->isChecked());
    EXPECT_FALSE(w.Vayla_Btn->isChecked());
    EXPECT_FALSE(w.GSM_Btn->isChecked());
    EXPECT_FALSE(w.LoadDiagramFile(folder.path() + "/missing.drw"));
}

// The window as a user sees it; VX_SCREENSHOT_DIR keeps the picture for a look.
TEST_F(PictureWindowFixture, WindowPaints) {
    main->OmistajaEdit->setText("As Oy Koivurinne");
    main->ShowImageBtnClick();
    TImgForm* w = Window();
    ASSERT_NE(w, nullptr);
    w->resize(1000, 700);
    w->LineButton->click();
    QApplication::processEvents();
    const QImage image = w->grab().toImage();
    EXPECT_FALSE(image.isNull());
    const QString dir = qEnvironmentVariable("VX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        image.save(dir + "/picture-window.png");
}

namespace {

// The window shown smaller than the diagram, so that the page scrolls.
TImgForm* ShownSmall(TMainForm& main) {
    main.ShowImageBtnClick();
    auto* w = dynamic_cast<TImgForm*>(main.ImgForm.get());
    if (w) {
        w->resize(466, 500);
        QApplication::processEvents();
    }
    return w;
}

std::unique_ptr<QPrinter> PdfPrinter(const QString& path) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setResolution(150);
    printer->setPageSize(QPageSize(QPageSize::A4));
    return printer;
}

QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("%1 failed").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST_F(PictureWindowFixture, DiagramCaptureIsWholeFromItsOriginWhateverTheScroll) {
    TImgForm* w = ShownSmall(*main);
    ASSERT_NE(w, nullptr);
    TKytk_KaavioForm* page = w->Kytk_KaavioForm();
    page->diagram().figures.push_back(std::make_unique<TLine>(900, 772, 1200, 772));
    w->Akkuvarmistus->click(); // the wider sheet with the battery unit
    QApplication::processEvents();
    const QImage unscrolled = w->CaptureDiagram();
    ASSERT_FALSE(unscrolled.isNull());
    EXPECT_EQ(unscrolled.format(), QImage::Format_RGB888);
    EXPECT_EQ(unscrolled.devicePixelRatio(), 1.0);
    EXPECT_EQ(unscrolled.size(), page->PaintBox1()->size());
    EXPECT_EQ(unscrolled.width(), 1182 + TKytk_KaavioForm::kMargin);
    // The line's far end, beyond the sheet without the battery unit, and the unit itself.
    EXPECT_LT(qGray(unscrolled.pixel(1195, 772)), 64);
    int inkOfTheUnit = 0;
    for (int y = 100; y < 700; ++y)
        for (int x = 1070; x < 1180; ++x)
            inkOfTheUnit += qGray(unscrolled.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(inkOfTheUnit, 500);

    page->horizontalScrollBar()->setValue(300);
    page->verticalScrollBar()->setValue(120);
    ASSERT_EQ(page->horizontalScrollBar()->value(), 300);
    ASSERT_EQ(page->verticalScrollBar()->value(), 120);
    const QImage scrolled = w->CaptureDiagram();
    EXPECT_EQ(scrolled, unscrolled);
    EXPECT_EQ(page->horizontalScrollBar()->value(), 300);
    EXPECT_EQ(page->verticalScrollBar()->value(), 120);
}

TEST_F(PictureWindowFixture, CaptureLeavesOutSelectionMarksAndTitleEditFrames) {
    TImgForm* w = ShownSmall(*main);
    ASSERT_NE(w, nullptr);
    TKytk_KaavioForm* page = w->Kytk_KaavioForm();
    page->diagram().figures.push_back(std::make_unique<TLine>(100, 450, 300, 450));
    TGraphicBase& line = *page->diagram().figures.back();
    const QImage plain = w->CaptureDiagram();

    line.Select();
    QLineEdit* designer = page->TitleEdit("SuunnittelijaEdit");
    ASSERT_NE(designer, nullptr);
    designer->setFrame(true);
    const QImage image = w->CaptureDiagram();
    EXPECT_EQ(image, plain);
    EXPECT_FALSE(line.IsSelected());
    // The frame is back for the screen.
    EXPECT_TRUE(designer->hasFrame());
    EXPECT_FALSE(page->TitleEdit("PvmEdit")->hasFrame());
    // The margin around the sheet is paper in the picture, the window colour on the screen.
    EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3), QColor(Qt::white));
    EXPECT_EQ(page->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Window));
    EXPECT_FALSE(page->testAttribute(Qt::WA_SetPalette));
    EXPECT_NE(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
}

TEST_F(PictureWindowFixture, CopyPutsTheDiagramOnTheClipboard) {
    TImgForm* w = ShownSmall(*main);
    ASSERT_NE(w, nullptr);
    QGuiApplication::clipboard()->clear();
    w->KopioiBtn->click();
    EXPECT_EQ(messages, 0);
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB888), w->CaptureDiagram());
}

TEST_F(PictureWindowFixture, ExportWritesTheCaptureAsBmpUnderTheNameRule) {
    TImgForm* w = ShownSmall(*main);
    ASSERT_NE(w, nullptr);
    QAction* save = w->Viebmpmuodossa1;
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), "Tallenna bmp-muodossa");
    const QString chosen = folder.path() + "/kuva";
    w->ChooseBmpName = [&](QWidget*) { return chosen; };
    save->trigger();
    EXPECT_EQ(messages, 0);
    const QString path = folder.path() + "/kuva.bmp";
    ASSERT_TRUE(QFile::exists(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(30);
    EXPECT_EQ(quint8(header[28]), 24);
    const QImage back(path, "BMP");
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB888), w->CaptureDiagram());
    EXPECT_FALSE(QFile::exists(chosen));

    // Cancelled: nothing written, nothing said.
    w->ChooseBmpName = [](QWidget*) { return QString(); };
    save->trigger();
    EXPECT_EQ(messages, 0);
}

TEST_F(PictureWindowFixture, FailedExportSaysSo) {
    TImgForm* w = ShownSmall(*main);
    ASSERT_NE(w, nullptr);
    w->ChooseBmpName = [&](QWidget*) { return folder.path() + "/no/such/folder/kuva.bmp"; };
    w->Viebmpmuodossa1->trigger();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "Virhe|Kuvan tallennus ei onnistunut");
}

TEST_F(PictureWindowFixture, PrintsTheDiagramShownLandscapeWithoutCodeOrPin) {
    main->HuoltokoodiEdit->setText("5823");
    main->PINEdit->setText("6491");
    main->OmistajaEdit->setText("As Oy Koivurinne");
    TImgForm* w = ShownSmall(*main);
    ASSERT_NE(w, nullptr);
    const QString pdf = folder.path() + "/kaavio.pdf";
    w->ChoosePrinter = [&](QWidget*) { return PdfPrinter(pdf); };
    // Menu and button alike; the menu's order as the user sees it.
    QStringList entries;
    for (QAction* a : w->menuBar()->actions().first()->menu()->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(entries.join(u'|'), "Tallenna bmp-muodossa|-|Tulosta|-|Sulje");
    w->Tulosta1->trigger();
    EXPECT_EQ(messages, 0);
    ASSERT_TRUE(QFile::exists(pdf));
    const QString info = RunTool("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QString::fromUtf8("VX-310 Kytkentäkuva"))) << info.toStdString();
    EXPECT_TRUE(info.contains("842 x 595 pts")) << info.toStdString(); // A4 landscape
    const QString text = RunTool("pdftotext", {pdf, "-"});
    EXPECT_FALSE(text.contains("failed"));
    EXPECT_FALSE(text.contains("5823"));
    EXPECT_FALSE(text.contains("6491"));
    QFile bytes(pdf);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    EXPECT_FALSE(bytes.readAll().contains("5823"));

    // The page in the PDF: not blank where the layout puts the picture.
    const QString png = folder.path() + "/kaavio";
    RunTool("pdftoppm", {"-r", "150", "-png", "-singlefile", pdf, png});
    const QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), page.height());
    auto printer = PdfPrinter(pdf);
    printer->setPageOrientation(QPageLayout::Landscape);
    const QRect paint = printer->pageLayout().paintRectPixels(150);
    const QImage capture = w->CaptureDiagram();
    const PicturePrintLayout layout =
        LayoutPicturePrint(PrintMode::WiringDiagram, paint.size(), capture.size(), {});
    ASSERT_EQ(layout.k, 1);
    // The sheet's frame lines are dark in the capture; the same spots are dark on paper.
    int darkInCapture = 0, darkOnPaper = 0;
    for (int y = 0; y < capture.height(); y += 7)
        for (int x = 0; x < capture.width(); x += 7)
            if (qGray(capture.pixel(x, y)) < 100) {
                ++darkInCapture;
                const QPoint at = paint.topLeft() + layout.picture.topLeft() + QPoint(x, y);
                // Where the paint rectangle falls between pixels, a line spreads over two.
                int darkest = 255;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        darkest = std::min(darkest, qGray(page.pixel(at + QPoint(dx, dy))));
                darkOnPaper += darkest < 160 ? 1 : 0;
            }
    EXPECT_GT(darkInCapture, 100);
    EXPECT_GT(darkOnPaper, darkInCapture * 9 / 10);
    const QString dir = qEnvironmentVariable("VX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        page.save(dir + "/kytkentakaavio-ikkunasta.png");
}

TEST_F(PictureWindowFixture, PrintFailureAndCancelledPrint) {
    TImgForm* w = ShownSmall(*main);
    ASSERT_NE(w, nullptr);
    w->ChoosePrinter = [](QWidget*) { return std::unique_ptr<QPrinter>(); };
    w->PrintConfBtn->click();
    EXPECT_EQ(messages, 0);
    w->ChoosePrinter = [&](QWidget*) {
        return PdfPrinter(folder.path() + "/no/such/folder/kaavio.pdf");
    };
    w->PrintConfBtn->click();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], QString::fromUtf8("Virhe|Tulostaminen epäonnistui"));
}

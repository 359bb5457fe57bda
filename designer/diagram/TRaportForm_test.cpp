/*
 * Drives the report window with a fake source and through the real main window, covering its text,
 * hiding, stored place, printing and painting. The fixture gives each test its own temporary
 * folder, a filled snapshot and tables, and a recorder for messages. Printing goes through
 * ChoosePrinter to a PDF file, whose text is then searched, so no dialog opens. Tests of the
 * stored place rely on scopes, because the form writes its position when it is destroyed.
 */
#include "designer/diagram/TRaportForm.h"

#include "designer/document/IniFile.h"
#include "designer/main/TMainForm.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/PdfText.h"
#include "tests/support/QtTestApplication.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <set>

namespace designer {
namespace {

// Tests change snapshot directly, and the form sees the change at its next ShowReport; closed
// counts how often the form reported its closing.
struct FakeSource : ReportSource {
    ReportSnapshot snapshot;
    int closed = 0;
    ReportSnapshot ReportContents() const override { return snapshot; }
    void ReportClosed() override { ++closed; }
};

struct RaportFormFixture : ::testing::Test {
    QTemporaryDir folder;
    QString programPath;
    FakeSource source;
    Tables tables;
    std::vector<QString> messages;
    std::unique_ptr<platform::ui::ScopedAnswerer> answerer;

    void SetUp() override {
        QDir(folder.path()).mkpath("Configurator");
        programPath = folder.path() + "/Configurator/VX310Designer";
        // Each message is kept as caption|text and answered with OK, so nothing waits for a user
        // and tests can check what was said.
        answerer = std::make_unique<platform::ui::ScopedAnswerer>(
            platform::ui::Answerer([this](const platform::ui::MessageRequest& r) {
                messages.push_back(r.caption + u'|' + r.text);
                return platform::IDOK;
            }));
        source.snapshot.master = true;
        source.snapshot.deviceId = QStringLiteral("K1");
        // This code and the pin below have values found nowhere else in the data, so a search of
        // the report shows whether either leaks into it.
        source.snapshot.serviceCode = QStringLiteral("5823");
        source.snapshot.pin = QStringLiteral("6491");
        source.snapshot.date = QStringLiteral("19.12.2026");
        source.snapshot.filePath = QStringLiteral("/tmp/kohde.310");
        for (int i = 0; i < 60; ++i) {
            source.snapshot.entities[size_t(i)].shortName = QStringLiteral("F%1").arg(i + 1);
            source.snapshot.entities[size_t(i)].longName = QStringLiteral("Toiminto");
            // The last row becomes F60 with code M60R1B13, which the print test looks for.
            source.snapshot.entities[size_t(i)].code = QStringLiteral("M%1R1B13").arg(i + 1);
        }
        // So many names make the report run over several pages, and the last one, Mittaus 120,
        // shows whether its list is cut short.
        for (size_t i = 0; i < 120; ++i)
            tables.measure[i].name = QStringLiteral("Mittaus %1").arg(i + 1);
        tables.led[0].name = QStringLiteral("Vikavalo");
        tables.busdevice[5] = {QStringLiteral("Piha"), QStringLiteral("K5"), 1};
        tables.switchbict[0] = {{1, 0, 5, 0, 0}, 64, 0, 2, 0};
    }
    // The services are shared by the whole program, so a report factory installed by one test
    // would otherwise still point to its deleted folder in the next.
    void TearDown() override { Services() = {}; }
};

TEST_F(RaportFormFixture, WindowShowsTheReportReadOnly) {
    TRaportForm form(nullptr, source, programPath);
    EXPECT_EQ(form.windowTitle(), "KELVO VX-310 Raportti");
    EXPECT_EQ(form.size(), QSize(570, 700));
    EXPECT_EQ(form.PrintBtn->toolTip(), "Tulosta raportti");
    EXPECT_EQ(form.CloseBtn->text(), "Sulje");
    EXPECT_TRUE(form.ReportEdit->isReadOnly());
    EXPECT_EQ(form.ReportEdit->lineWrapMode(), QTextEdit::NoWrap);
    form.ShowReport(&tables);
    const QString text = form.ReportEdit->toPlainText();
    // The whole report, well past the form's old 2000-character limit.
    EXPECT_GT(text.size(), 2000);
    // Compares the window with the text built directly, so a line lost or altered on the way into
    // the editor is caught.
    EXPECT_EQ(text, ReportText(BuildReport(source.snapshot, tables)));
    EXPECT_FALSE(text.contains(QStringLiteral("5823")));
    // One block per line, each in its size.
    const QTextBlock title = form.ReportEdit->document()->findBlockByNumber(1);
    EXPECT_EQ(title.text(), "\tKELVO VX-310");
    EXPECT_EQ(title.charFormat().font().pointSize(), 19);
    EXPECT_EQ(form.ReportEdit->document()->findBlockByNumber(5).charFormat().font().pointSize(),
              14);
    // Rebuilt from empty, never added to.
    source.snapshot.deviceId = QStringLiteral("K9");
    form.ShowReport(&tables);
    EXPECT_TRUE(form.ReportEdit->toPlainText().contains(QStringLiteral("LAITETUNNUS:     K9")));
    // Appending instead of replacing would give two titles.
    EXPECT_EQ(form.ReportEdit->toPlainText().count(QStringLiteral("KELVO VX-310")), 1);
}

TEST_F(RaportFormFixture, CloseButtonAndCloseBoxHideThroughTheMainWindow) {
    TRaportForm form(nullptr, source, programPath);
    form.show();
    form.CloseBtn->click();
    EXPECT_EQ(source.closed, 1);
    EXPECT_TRUE(form.isHidden());
    form.show();
    EXPECT_FALSE(form.close()); // hidden, not closed for good
    // Each way of closing tells the source once, so the count goes from 1 to 2.
    EXPECT_EQ(source.closed, 2);
    EXPECT_TRUE(form.isHidden());
}

TEST_F(RaportFormFixture, PlaceIsSavedAndRestored) {
    // The available area may start away from 0, 0, for instance beside a task bar, so the places
    // are offsets from its corner.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        TRaportForm form(nullptr, source, programPath);
        form.move(screen.x() + 30, screen.y() + 20);
    }
    const WindowPlace saved = IniFile(programPath).ReadRaportPosition();
    EXPECT_EQ(saved.left, screen.x() + 30);
    EXPECT_EQ(saved.top, screen.y() + 20);
    QFile ini(IniFile(programPath).path());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray contents = ini.readAll();
    // The keys are looked up in the raw file, since reader and writer would still agree with each
    // other if both used a different spelling.
    EXPECT_TRUE(contents.contains("Raport form Position X="));
    EXPECT_TRUE(contents.contains("Raport form Position Y="));
    TRaportForm again(nullptr, source, programPath);
    EXPECT_EQ(again.pos(), QPoint(screen.x() + 30, screen.y() + 20));
}

TEST_F(RaportFormFixture, PlaceOffTheScreenOrMissingCentres) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint centre(screen.x() + std::max(0, (screen.width() - 570) / 2),
                        screen.y() + std::max(0, (screen.height() - 700) / 2));
    // right() and bottom() are the last pixels inside, so adding 1 leaves no overlap. In the last
    // case x alone is negative, and that is enough to centre.
    struct Case {
        int x, y;
    } cases[] = {{-1, -1}, {screen.right() + 1, 10}, {10, screen.bottom() + 1}, {-1, 10}};
    for (const Case& c : cases) {
        IniFile(programPath).WriteRaportPosition(c.x, c.y);
        TRaportForm form(nullptr, source, programPath);
        EXPECT_EQ(form.pos(), centre) << c.x << "," << c.y;
        // On a screen lower than 700 plain centring would go above its top; this checks the limit
        // apart from the formula.
        EXPECT_GE(form.y(), screen.y());
        form.move(centre); // the destructor writes it back
    }
}

using vxtest::PdfPages;
using vxtest::PdfText;

TEST_F(RaportFormFixture, PrintsEveryPageToPdfWithoutSecrets) {
    TRaportForm form(nullptr, source, programPath);
    form.ShowReport(&tables);
    const QString pdf = folder.path() + "/raportti.pdf";
    QString docName;
    form.ChoosePrinter = [&](QWidget*) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setResolution(300);
        return printer;
    };
    form.PrintBtn->click();
    EXPECT_TRUE(messages.empty());
    const QString text = PdfText(pdf);
    EXPECT_GT(PdfPages(text), 1) << text.left(200).toStdString();
    // The section headings show that each part was printed, and the last rows, such as Mittaus 120
    // and F60, that long lists run on to their end.
    for (const char* heading :
         {"KELVO VX-310", "KONFIGURAATIO", "kohde.310", "LAITTEEN TIEDOT", "HÄLYTYSNUMEROASETUKSET",
          "TOIMINTAKOKONAISUUDET", "MITTAUSKANAVAT", "RELELÄHDÖT", "JÄNNITELÄHDÖT",
          "TULEVAT VÄYLÄMITTAUKSET", "OHJELMALLISET PISTEET", "LEDIT", "VÄYLÄN LAITTEET",
          "BINDAUKSET", "KYTKINTIETOJEN ASETUKSET", "Mittaus 120", "F60 Toiminto=M60R1B13",
          "Laitetunnus: K5", "Vikavalo"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(heading))) << heading;
    EXPECT_FALSE(text.contains(QStringLiteral("5823")));
    EXPECT_FALSE(text.contains(QStringLiteral("6491")));
    // Something must stand in place of the hidden values: leaving them out altogether would also
    // pass the two checks above.
    EXPECT_TRUE(text.contains(QStringLiteral("****")));
    // The labels and values stand in their columns: tab stops survive the printer's resolution.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("LAITETUNNUS: +K1")).match(text).hasMatch());
}

TEST_F(RaportFormFixture, PrinterThatCannotStartSaysSo) {
    TRaportForm form(nullptr, source, programPath);
    form.ShowReport(&tables);
    form.ChoosePrinter = [&](QWidget*) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        // The folder does not exist, so the PDF file cannot be created and printing cannot begin.
        printer->setOutputFileName(folder.path() + "/no/such/folder/r.pdf");
        return printer;
    };
    form.PrintBtn->click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], QString::fromUtf8("Virhe|Tulostaminen epäonnistui"));
}

TEST_F(RaportFormFixture, CancelledDialogPrintsNothing) {
    TRaportForm form(nullptr, source, programPath);
    form.ShowReport(&tables);
    // An empty pointer means the user cancelled, which must not be reported as a failed print.
    form.ChoosePrinter = [](QWidget*) { return std::unique_ptr<QPrinter>(); };
    form.PrintBtn->click();
    EXPECT_TRUE(messages.empty());
}

// Through the main window: shown, rebuilt on every change also when hidden, printed from the
// menu without hiding it.
TEST_F(RaportFormFixture, MainWindowShowsRebuildsAndPrintsTheReport) {
    // The main window takes its report window from the services, so the factory has to be there
    // before it is asked for.
    InstallRaportForm(programPath);
    MainFormOptions o;
    o.arguments = {programPath};
    o.programPath = programPath;
    o.connectToHub = false;
    o.splashWaits = false;
    TMainForm w(o);
    w.RaportBtnClick();
    ASSERT_TRUE(w.ReportShown);
    // The handle holds the form, but the main window is its Qt parent, which is how this search
    // finds it.
    auto* form = w.findChild<TRaportForm*>();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(w.RaportBtn->isChecked());

    w.OmistajaEdit->clear();
    // Typing goes through the field's own change handling, key by key; the report must follow
    // without a call to ShowReport from the test.
    QTest::keyClicks(w.OmistajaEdit, "Omistaja Oy");
    EXPECT_TRUE(form->ReportEdit->toPlainText().contains(
        QStringLiteral("\t\tOMISTAJA:        Omistaja Oy")));

    form->CloseBtn->click();
    // The form only calls ReportClosed; the main window must then clear its flag and release the
    // button.
    EXPECT_FALSE(w.ReportShown);
    EXPECT_FALSE(w.RaportBtn->isChecked());
    EXPECT_TRUE(form->isHidden());
    w.OsoiteEdit->clear();
    QTest::keyClicks(w.OsoiteEdit, "Katu 5");
    EXPECT_TRUE(
        form->ReportEdit->toPlainText().contains(QStringLiteral("\t\tOSOITE:          Katu 5")));

    const QString pdf = folder.path() + "/menu.pdf";
    form->ChoosePrinter = [&](QWidget*) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    };
    w.PrintReportClick(); // hidden: shown, then printed
    EXPECT_TRUE(w.ReportShown);
    EXPECT_TRUE(form->isVisible());
    // The address was typed while the window was hidden, so finding it proves that the print used
    // the refreshed text.
    const QString printed = PdfText(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("Katu 5"))) << printed.left(600).toStdString();
    w.PrintReportClick(); // shown: stays shown
    EXPECT_TRUE(w.ReportShown);
}

} // namespace
} // namespace designer

namespace designer {
namespace {

// The window as the user sees it; VX_SCREENSHOT_DIR keeps the picture for looking at.
TEST_F(RaportFormFixture, PaintsTheReportInTheWindow) {
    source.snapshot.owner = QStringLiteral("As Oy Esimerkki");
    source.snapshot.ownerAddress = QString::fromUtf8("Mäkikatu 3, Tampere");
    source.snapshot.smsCentre = QStringLiteral("Elisa");
    source.snapshot.smsCentreNumber = QStringLiteral("+358405202000");
    source.snapshot.alarmNames[0] = QStringLiteral("Huolto");
    source.snapshot.alarmNumbers[0] = QStringLiteral("0401234567");
    tables.measure[0].position = QStringLiteral("X1:1");
    InstallRaportForm(programPath); // the font mapping
    TRaportForm form(nullptr, source, programPath);
    form.ShowReport(&tables);
    form.show();
    QApplication::processEvents();
    const QImage image = form.grab().toImage();
    // The picture is in device pixels: at a ratio of 2 it measures 1140 x 1400.
    EXPECT_EQ(image.size(), QSize(570, 700) * image.devicePixelRatio());
    // Text is drawn: the report area is not one colour.
    const QRect area = form.ReportEdit->viewport()->geometry().translated(form.ReportEdit->pos());
    std::set<QRgb> colours;
    for (int y = area.top(); y < area.bottom(); y += 3)
        for (int x = area.left(); x < area.right(); x += 3)
            colours.insert(image.pixel(x, y));
    // Background and one text colour would make two; smoothed letter edges add further shades.
    EXPECT_GT(colours.size(), 2u);
    const QByteArray dir = qgetenv("VX_SCREENSHOT_DIR");
    // The picture is saved only when the variable is set, so an ordinary run leaves no file.
    if (!dir.isEmpty()) {
        EXPECT_TRUE(image.save(QString::fromLocal8Bit(dir) + "/raportti.png"));
    }
}

} // namespace
} // namespace designer

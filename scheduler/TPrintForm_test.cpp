// The report window: the set's report shown in pixel heights, printed to a PDF under the form's
// caption with the service code hidden, and closing releases the main window's button.
// VX_SCREENSHOT_DIR keeps a picture of it for a look.

#include "scheduler/TPrintForm.h"

#include "platform/ui/MessageBox.h"
#include "tests/support/PdfText.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTextBlock>

using namespace scheduler;

namespace {

// Q1 gets two weekly switch times and one exception date, Q2 only its identifier and name. The
// state slots are all marked unused first, so only those set below hold a program's data.
std::array<TTimeProgram, kMaxPrograms> TwoPrograms() {
    std::array<TTimeProgram, kMaxPrograms> p{};
    for (TTimeProgram& program : p) {
        program.WeekStates.fill(kUnusedState);
        program.SpecialStates.fill(kUnusedState);
        program.ExceptionStates.fill(kUnusedState);
    }
    p[0].Id = "Q1";
    // \xE4 is the letter ä in Windows-1252, the single-byte form of the program names, while the
    // expected texts below are UTF-8. The escape ends at the m, which is no hexadecimal digit.
    p[0].Name = "L\xE4mmitys";
    p[0].Mode = 356;
    // Bit 0 is Monday: 0x1F sets bits 0 to 4 and is expected in the report as MA - PE, and 0x60
    // sets bits 5 and 6 and is expected as LA - SU.
    p[0].WeekDays[0] = 0x1F;
    p[0].WeekTimes[0] = "06:00";
    p[0].WeekStates[0] = 100;
    p[0].WeekDays[1] = 0x60;
    p[0].WeekTimes[1] = "08:00";
    p[0].WeekStates[1] = 100;
    p[0].ExceptionDates[0] = "24.12";
    // The report is expected to show this state as EP after the date.
    p[0].ExceptionStates[0] = 253;
    p[1].Id = "Q2";
    p[1].Name = "Valot";
    return p;
}

// Takes one form through build, show, rebuild, print, cancelled print, failed print and close. The
// order matters: seen collects messages over the whole test and must stay empty until the print
// that fails.
TEST(TPrintForm, ShowsPrintsAndHidesTheReport) {
    vxtest::SuiteCopy copy("scheduler-print");
    QStringList seen;
    // Each message box is noted as "caption: text" and answered at once, so that none waits for a
    // user.
    platform::ui::ScopedAnswerer answerer([&](const platform::ui::MessageRequest& r) {
        seen << r.caption + ": " + r.text;
        return platform::ui::NeutralAnswer(r.buttons);
    });
    QToolButton raportBtn;
    raportBtn.setCheckable(true);
    raportBtn.setChecked(true);
    TPrintForm form(nullptr, &raportBtn);
    EXPECT_EQ(form.windowTitle(), u"KELVO VX-310 Aikaohjelmaraportti");
    EXPECT_EQ(form.size(), QSize(716, 556));
    EXPECT_EQ(form.PrintConfBtn->toolTip(), u"Tulosta kuva");
    EXPECT_EQ(form.SpeedButton1->text(), u"Sulje");
    EXPECT_TRUE(form.ReportEdit->isReadOnly());
    EXPECT_EQ(form.ReportEdit->lineWrapMode(), QTextEdit::NoWrap);

    FileHeader header;
    // The defaults come first, as the owner set afterwards has to survive them.
    SetHeaderDefaults(header);
    header.Owner = "As Oy Koivukumpu";
    form.BuildReport(TwoPrograms(), 2, header);
    form.show();
    const QString shown = form.ReportEdit->toPlainText();
    for (const char* expected :
         {"\tKELVO VX-310", "\t\tOMISTAJA:\t\tAs Oy Koivukumpu", "\tQ1:LÄMMITYS", "\t\tAjastin ON",
          "\t\tMA - PE  06:00 ON / LA - SU  08:00 ON ", "\t\t24.12 EP ", "\tQ2:VALOT"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(expected))) << expected;
    // The heights are pixels: the title 19, the device data 10.
    auto pixels = [&](const QString& start) {
        // Gives the height of the first block that begins with the text. The result is -1 when no
        // block does, and pixelSize() is also -1 for a font sized in points, so both cases fail
        // the comparisons below.
        for (QTextBlock b = form.ReportEdit->document()->begin(); b.isValid(); b = b.next())
            if (b.text().startsWith(start))
                return b.charFormat().font().pixelSize();
        return -1;
    };
    EXPECT_EQ(pixels("\tKELVO VX-310"), 19);
    EXPECT_EQ(pixels("\tQ1:"), 14);
    EXPECT_EQ(pixels("\tViikko-ohjelma:"), 12);
    EXPECT_EQ(pixels("\t\tLAITETUNNUS:"), 10);
    const QString dir = qEnvironmentVariable("VX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        form.grab().toImage().save(dir + "/scheduler-report.png");

    // A second build replaces the text.
    form.BuildReport(TwoPrograms(), 1, header);
    // The second build passes a count of 1 with the same two programs, so Q2 must go although its
    // data is still in the array. The title found once shows that the new text was not appended to
    // the old.
    EXPECT_FALSE(form.ReportEdit->toPlainText().contains(u"Q2:VALOT"));
    EXPECT_EQ(form.ReportEdit->toPlainText().count(u"KELVO VX-310"), 1);

    const QString pdf = QString::fromStdString(copy.path("raportti.pdf"));
    // Stands in for the print dialog and hands over a new printer that writes to the PDF file; the
    // caller of the chooser owns it.
    form.ChoosePrinter = [&](QWidget*) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    };
    form.PrintConfBtn->click();
    EXPECT_TRUE(seen.isEmpty()) << seen.join('\n').toStdString();
    const QString printed = vxtest::PdfText(pdf);
    EXPECT_EQ(vxtest::PdfPages(printed), 1) << printed.toStdString();
    for (const char* expected :
         {"KELVO VX-310", "AIKAOHJELMAT", "LAITTEEN TIEDOT", "As Oy Koivukumpu", "****",
          "Q1:LÄMMITYS", "Ohjaustapa:", "Ajastin ON",
          "Viikko-ohjelma:", "Erikoispäiväohjelma:", "Poikkeuskalenteri:", "24.12 EP"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected;
    // Text taken out of a PDF need not keep the exact spacing, so one or more blanks are accepted
    // before each time.
    EXPECT_TRUE(printed.contains(QRegularExpression("MA - PE +06:00 ON / LA - SU +08:00 ON")))
        << printed.toStdString();
    EXPECT_FALSE(printed.contains(u"4826")) << "the service code stays hidden";
    QProcess info;
    // pdfinfo is an external program that prints a PDF's metadata, where the title has to be the
    // window caption. If it cannot be started, waitForFinished returns false and the test ends
    // there.
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression("Title: +KELVO VX-310 Aikaohjelmaraportti")));

    // Cancelled: nothing printed, nothing said.
    form.ChoosePrinter = [](QWidget*) { return std::unique_ptr<QPrinter>(); };
    form.PrintConfBtn->click();
    EXPECT_TRUE(seen.isEmpty());
    // A print that cannot be written says so.
    form.ChoosePrinter = [&](QWidget*) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        // Nothing in this test creates the folders no/such, so the printer has no place to write
        // its file.
        printer->setOutputFileName(QString::fromStdString(copy.path("no/such/r.pdf")));
        return printer;
    };
    form.PrintConfBtn->click();
    // Comparing with a list of one entry also checks that the failure is reported just once and
    // that the earlier prints added nothing.
    EXPECT_EQ(seen, QStringList{"Virhe: Tulostaminen epäonnistui"});

    // "Sulje" hides the form and releases the main window's button.
    form.SpeedButton1->click();
    // The form was shown and the button checked near the start, so both values are the result of
    // the close.
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(raportBtn.isChecked());
}

} // namespace

// The fetch's progress window, offscreen.

#include "schematool/TForm_Connection.h"

#include "tests/support/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>

#include <cstdlib>

namespace {

// The fetch's announcements: the first does not move the bar, each later one does.
const char* const kSteps[] = {"Muodostetaan yhteyttä...",
                              "Haetaan analogiatulot",
                              "Haetaan digitaalitulot",
                              "Haetaan releet",
                              "Haetaan Y-lähdöt",
                              "Haetaan väylämittaukset",
                              "Haetaan O-pisteet",
                              "Haetaan aikaohjelmat",
                              "Haetaan hälytykset",
                              "Haetaan asetusarvot",
                              "Valmis"};

// Plays all eleven texts in order. The first two leave the bar at 0 and the other nine move it by
// one each, which is how it ends exactly at 9.
TEST(TForm_Connection, TheBarRunsFromZeroToNineOverTheFetch) {
    TForm_Connection form;
    EXPECT_EQ(form.windowTitle(), "Yhteys");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.ProgressBar1->minimum(), 0);
    EXPECT_EQ(form.ProgressBar1->maximum(), 9);
    int expected = 0;
    for (const char* step : kSteps) {
        // Compares pointers, not texts. That works because step is copied from the same array it
        // is compared with.
        const bool advance = step != kSteps[0] && step != kSteps[1];
        form.Announce(QString::fromUtf8(step), advance);
        expected += advance ? 1 : 0;
        EXPECT_EQ(form.Label1->text(), QString::fromUtf8(step));
        EXPECT_EQ(form.ProgressBar1->value(), expected) << step;
    }
    EXPECT_EQ(form.ProgressBar1->value(), 9);
    form.Announce("x", true); // never past the end
    EXPECT_EQ(form.ProgressBar1->value(), 9);
}

// Makes a picture for people to look at and is skipped unless the environment variable names a
// folder, which must already exist for the save to succeed.
TEST(TForm_Connection, Screenshot) {
    const char* out = std::getenv("VX_SCREENSHOT_DIR");
    if (!out)
        GTEST_SKIP() << "set VX_SCREENSHOT_DIR to save the picture";
    TForm_Connection form;
    form.show();
    // Six texts with the first two not advancing leave the bar at 4 of 9, so the picture shows a
    // partly filled bar.
    for (int i = 0; i < 6; ++i)
        form.Announce(QString::fromUtf8(kSteps[i]), i >= 2);
    // Lets pending layout and paint events run before the window is grabbed.
    QApplication::processEvents();
    EXPECT_TRUE(form.grab().save(QString::fromUtf8(out) + "/TForm_Connection.png"));
}

} // namespace

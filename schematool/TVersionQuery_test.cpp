// The VXnet version question, offscreen.

#include "schematool/TVersionQuery.h"

#include "common/RadioGroup.h"
#include "tests/support/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdlib>

namespace {

// Each row clicks one entry or none, then ends the dialog with OK or the close button. Row {0,
// true, true} shows that closing after a click on the older version still counts as that choice;
// {-1, true, false} shows that closing untouched leaves the newer one.
TEST(TVersionQuery, StartsAtTheNewerVersionAndClosingKeepsTheChoice) {
    const struct {
        int click;  // -1: none
        bool close; // the close button instead of OK
        bool older;
    } table[] = {{-1, false, false},
                 {0, false, true},
                 {0, true, true},
                 {-1, true, false},
                 {1, false, false}};
    for (const auto& row : table) {
        TVersionQuery query;
        EXPECT_EQ(query.windowTitle(), "VX-net versio");
        EXPECT_EQ(query.RadioGroup_Version->Item(0)->text(), "3.23.1 tai vanhempi ");
        EXPECT_EQ(query.RadioGroup_Version->Item(1)->text(),
                  QString::fromUtf8("3.25.14 tai uudempi (11/2012 lähtien)"));
        EXPECT_FALSE(query.OlderSelected());
        // exec() blocks until the dialog ends, so the clicks are queued first and run once its
        // event loop has started. Without them the test would hang there.
        QTimer::singleShot(0, &query, [&] {
            if (row.click >= 0)
                query.RadioGroup_Version->Item(row.click)->click();
            if (row.close)
                query.close();
            else
                query.Button_OK->click();
        });
        query.exec();
        EXPECT_EQ(query.OlderSelected(), row.older) << row.click << row.close;
    }
    // A new question starts at the newer version again.
    EXPECT_FALSE(TVersionQuery().OlderSelected());
}

TEST(TVersionQuery, Screenshot) {
    const char* out = std::getenv("VX_SCREENSHOT_DIR");
    if (!out)
        GTEST_SKIP() << "set VX_SCREENSHOT_DIR to save the picture";
    TVersionQuery query;
    query.show();
    // Handles the pending show and layout events before the picture is taken.
    QApplication::processEvents();
    EXPECT_TRUE(query.grab().save(QString::fromUtf8(out) + "/TVersionQuery.png"));
}

} // namespace

/*
 * Tests the naming dialog against real tables, by calling its save handler, clicking its cancel
 * button and sending key presses. The main test runs a list of edits, each on a fresh dialog and
 * fresh tables, and compares all the points with a copy taken beforehand. Message boxes are
 * answered by a scoped answerer, which also counts them, so nothing waits for a user. The other
 * tests cover the page texts, the typing limit and cancelling.
 */
#include "designer/diagram/TForm_IO_Names.h"
#include "designer/model/Tables.h"
#include "tests/support/QtTestApplication.h"

#include "platform/MessageAnswers.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>

using namespace designer;

namespace {

// Fills position and usage as well for the measuring points, so that a save which disturbed more
// than the names would show up in Points().
Tables Named() {
    Tables t;
    for (int i = 0; i < 8; ++i) {
        t.measure[i].name = QStringLiteral("Mittaus %1").arg(i + 1);
        t.measure[i].position = QStringLiteral("P%1").arg(i);
        t.measure[i].usage = 40 + i;
        t.led[i].name = QStringLiteral("Led %1").arg(i + 1);
    }
    for (int i = 0; i < 6; ++i)
        t.relay[i].name = QStringLiteral("Rele %1").arg(i + 1);
    t.ysignal[0].name = QStringLiteral("Venttiili");
    return t; // Y2 has no name
}

// Every field of the 24 points, so that a change anywhere shows.
QStringList Points(const Tables& t) {
    // Each point becomes one string, in the order M, R, Y, D. For the leds only the name and usage
    // are compared.
    QStringList out;
    for (const auto& m : t.measure)
        out << m.name + '|' + m.position + '|' + QString::number(m.usage);
    for (const auto& r : t.relay)
        out << r.name + '|' + r.position + '|' + QString::number(r.usage);
    for (const auto& y : t.ysignal)
        out << y.name + '|' + y.position + '|' + QString::number(y.usage);
    for (const auto& d : t.led)
        out << d.name + '|' + QString::number(d.usage);
    return out;
}

} // namespace

// Each case starts from the same named tables and changes only what its edit function does.
// Refused cases state where the focus must land, accepted ones how the tables must differ from the
// start.
TEST(IoNamesDialog, ChecksInOrderAndWritesBackUnchanged) {
    struct Case {
        const char* name;
        std::function<void(TForm_IO_Names&)> edit;
        bool accepted;
        const char* focused;                   // when refused: the edit with the focus
        int page;                              // and the page in front
        std::function<void(Tables&)> expected; // when accepted: the tables then
    };
    const Case cases[] = {
        {"M5 emptied", [](TForm_IO_Names& d) { d.editM[4]->clear(); }, false, "Edit_M5", 0, {}},
        {"D2 comes before M3",
         [](TForm_IO_Names& d) {
             // Both are empty, but the check runs M1, D1, M2, D2, M3, so D2, the fourth, is
             // reported before M3, the fifth.
             d.editM[2]->clear();
             d.editD[1]->clear();
         },
         false,
         "Edit_D2",
         2,
         {}},
        {"M8 and D8 before the relays",
         [](TForm_IO_Names& d) {
             // D8 is the sixteenth edit checked and R1 the seventeenth.
             d.editR[0]->clear();
             d.editD[7]->clear();
         },
         false,
         "Edit_D8",
         2,
         {}},
        {"relays before the outputs",
         [](TForm_IO_Names& d) {
             // Cleared in the opposite order to the check: R6 is the twenty-second edit checked
             // and Y1 the twenty-third.
             d.editY[0]->clear();
             d.editR[5]->clear();
         },
         false,
         "Edit_R6",
         1,
         {}},
        {"Y1 emptied", [](TForm_IO_Names& d) { d.editY[0]->clear(); }, false, "Edit_Y1", 1, {}},
        {"an unnamed point may stay empty", [](TForm_IO_Names&) {}, true, "", 0, [](Tables&) {}},
        {"blanks count as a name and are kept",
         [](TForm_IO_Names& d) {
             d.editM[0]->setText("   ");
             d.editY[1]->setText(" Pelti ");
         },
         true, "", 0,
         [](Tables& t) {
             t.measure[0].name = "   ";
             t.ysignal[1].name = " Pelti ";
         }},
        {"every kind renamed",
         [](TForm_IO_Names& d) {
             d.editM[7]->setText("Ulko");
             d.editD[0]->setText("Hälytys");
             d.editR[3]->setText("Pumppu");
             d.editY[0]->setText("Sekoitus");
         },
         true, "", 0,
         [](Tables& t) {
             t.measure[7].name = "Ulko";
             t.led[0].name = QString::fromUtf8("Hälytys");
             t.relay[3].name = "Pumppu";
             t.ysignal[0].name = "Sekoitus";
         }},
    };
    for (const Case& c : cases) {
        int messages = 0;
        QString text;
        // Lives for one turn of the loop, so the count and text belong to this case alone.
        platform::ui::ScopedAnswerer answerer(
            platform::ui::Answerer([&](const platform::ui::MessageRequest& r) {
                ++messages;
                text = r.text;
                return platform::IDOK;
            }));
        Tables tables = Named();
        const Tables before = tables;
        TForm_IO_Names dialog;
        dialog.FillNames(&tables);
        dialog.show();
        // The middle page is put in front, so cases that expect page 0 or 2 prove that the save
        // handler switched pages.
        dialog.PageControl1->setCurrentIndex(1);
        c.edit(dialog);
        dialog.Button_SaveClick();
        // A refusal never calls reject(), and result() starts out as Rejected; the visibility
        // check below is what shows that the dialog stayed open.
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(messages, 1) << c.name;
            EXPECT_EQ(text, "Anna nimi!") << c.name;
            ASSERT_NE(dialog.focusWidget(), nullptr) << c.name;
            // focusWidget() names the child that has the focus within the dialog, even if the
            // test's window is not the active one.
            EXPECT_EQ(dialog.focusWidget()->objectName(), c.focused) << c.name;
            EXPECT_EQ(dialog.PageControl1->currentIndex(), c.page) << c.name;
            EXPECT_TRUE(dialog.isVisible()) << c.name;
            EXPECT_EQ(Points(tables), Points(before)) << c.name;
        } else {
            EXPECT_EQ(messages, 0) << c.name;
            // The expected tables are the starting ones plus the case's own changes, so an
            // unwanted change to another point fails too.
            Tables expected = before;
            c.expected(expected);
            EXPECT_EQ(Points(tables), Points(expected)) << c.name;
        }
    }
}

TEST(IoNamesDialog, PagesAndTexts) {
    TForm_IO_Names dialog;
    EXPECT_EQ(dialog.windowTitle(), "IO-pisteiden nimet");
    ASSERT_EQ(dialog.PageControl1->count(), 3);
    EXPECT_EQ(dialog.PageControl1->tabText(0), "Mittaustulot");
    EXPECT_EQ(dialog.PageControl1->tabText(1), QString::fromUtf8("Lähdöt"));
    EXPECT_EQ(dialog.PageControl1->tabText(2), "Ledit");
    // 8 measuring points, 6 relays, 2 Y outputs and 8 leds.
    EXPECT_EQ(dialog.findChildren<QLineEdit*>().size(), 24);
}

TEST(IoNamesDialog, ALongStoredNameShowsWholeAndTypingStopsAtTwenty) {
    Tables tables;
    const QString stored = QStringLiteral("Lämmönsiirtimen paluuvesi"); // 25 characters
    tables.measure[0].name = stored;
    TForm_IO_Names dialog;
    dialog.FillNames(&tables);
    dialog.show();
    QLineEdit* m1 = dialog.editM[0];
    EXPECT_EQ(m1->text(), stored);
    // It cannot grow, but can be shortened.
    m1->end(false);
    // 26 characters would be over 20 and longer than the 25 already there, so the key is refused.
    QTest::keyClicks(m1, "x");
    EXPECT_EQ(m1->text(), stored);
    // 24 is still over the limit but shorter than before, so it is taken.
    QTest::keyClick(m1, Qt::Key_Backspace);
    EXPECT_EQ(m1->text(), stored.left(24));

    QLineEdit* m2 = dialog.editM[1];
    // The edit starts empty, so "t", the twentieth letter, is the last one taken; "u" would make
    // 21.
    QTest::keyClicks(m2, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(m2->text(), "abcdefghijklmnopqrst");
}

TEST(IoNamesDialog, CancelWritesNothing) {
    Tables tables = Named();
    const Tables before = tables;
    TForm_IO_Names dialog;
    dialog.FillNames(&tables);
    // A valid new name, so only the cancel button can be the reason that it is not stored.
    dialog.editM[0]->setText("Muutettu");
    dialog.Button1->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Points(tables), Points(before));
}

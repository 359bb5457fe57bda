/*
 * Exercises the entity editor by driving its widgets and comparing the tree rows, the composed
 * line, the lists and the point tables with expected values. The first fixture opens the dialog
 * directly on tables it owns and records the message boxes; a line is handed over after the
 * firmware version and the tables. The second fixture opens the editor from a main window, so that
 * what OK or "Peruuta" does to the document can be checked there. Helpers find rows by point code
 * and points by the start of their text, and a table comparison that returns an empty list means
 * that nothing changed.
 */
#include "designer/creation/TManualCreateForm.h"

#include "designer/main/TMainForm.h"
#include "designer/model/TestPrinting.h"
#include "platform/Profile.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace designer;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Every entry that differs between two sets of tables, as "R1 name", "M3 usage" ...
template <typename Entry> QString Position(const Entry& e) {
    // The test is made at compile time for each entry type: kinds without a position field yield
    // an empty string, so one comparison serves them all and never reports a position for such a
    // kind.
    if constexpr (requires { e.position; })
        return e.position;
    else
        return QString();
}
// An empty result means equal, and otherwise the list doubles as the failure text. The loops run
// over the sizes of a and index b alike, so both sets must have tables of the same length.
QStringList TableDifferences(const Tables& a, const Tables& b) {
    QStringList out;
    const auto points = [&](char kind, const auto& x, const auto& y) {
        for (size_t i = 0; i < x.size(); ++i) {
            // Index 0 is point 1: a changed relay[2] is reported as "R3 name ...". Bus devices and
            // switch transfers further down are reported by their plain index instead.
            const QString point = QLatin1Char(kind) + QString::number(i + 1);
            if (x[i].name != y[i].name)
                out << point + " name " + x[i].name + " / " + y[i].name;
            if (x[i].usage != y[i].usage)
                out << point + QStringLiteral(" usage %1 / %2").arg(x[i].usage).arg(y[i].usage);
            if (Position(x[i]) != Position(y[i]))
                out << point + " position";
        }
    };
    points('M', a.measure, b.measure);
    points('Y', a.ysignal, b.ysignal);
    points('R', a.relay, b.relay);
    points('O', a.opoint, b.opoint);
    points('B', a.b, b.b);
    points('C', a.c, b.c);
    points('Q', a.timeprogram, b.timeprogram);
    points('D', a.led, b.led);
    for (size_t i = 0; i < a.busdevice.size(); ++i)
        if (a.busdevice[i].name != b.busdevice[i].name ||
            a.busdevice[i].deviceId != b.busdevice[i].deviceId ||
            a.busdevice[i].deviceType != b.busdevice[i].deviceType)
            out << QStringLiteral("bus device %1").arg(i);
    // The transfers are compared as a whole, so one entry here stands for a difference in any of
    // them.
    if (a.bict != b.bict)
        out << "transfers";
    for (size_t i = 0; i < a.switchbict.size(); ++i) {
        const Tables::SWITCHBICT& x = a.switchbict[i];
        const Tables::SWITCHBICT& y = b.switchbict[i];
        if (!(x.inBict == y.inBict) || x.fCode != y.fCode || x.nvIndex != y.nvIndex ||
            x.bitNumber != y.bitNumber || x.invert != y.invert)
            out << QStringLiteral("switch transfer %1").arg(i);
    }
    return out;
}

// One message box the form asked for, kept in order of appearance so that tests can check both the
// wording and how many times the user was disturbed.
struct Message {
    QString text;
    QString caption;
    platform::ui::Icon icon;
};

// A document's tables with some named and used points: the entity "VO-01 Valot=M1F01R1F29"
// uses M1 and R1; R2 is named but free; M2 is named; the time program Q1 is named and used.
Tables DocumentTables() {
    Tables t;
    // The last value is the usage, the number of the function the point serves: 1 goes with M1F01
    // and 29 with R1F29. A point that is named but has usage 0 is not in use, and the lists treat
    // it differently from an unnamed one.
    t.measure[0] = {u("Ulko"), u("X1"), 1};
    t.measure[1] = {u("Huone"), {}, 0};
    t.relay[0] = {u("Valot"), u("K1"), 29};
    t.relay[1] = {u("Pumppu"), {}, 0};
    t.timeprogram[0] = {u("Viikko"), 1};
    t.led[1] = {u("Hälytys"), 0};
    // With a bus device and a transfer filled in, an editor copy that lost either of them would
    // show up in TableDifferences instead of comparing equal as two empty entries.
    t.busdevice[3] = {u("Ilmanvaihto"), u("CD34"), 2};
    t.bict[0] = {3, 0, 18, 19, 0};
    return t;
}

QStringList Lines(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList RowTexts(const TManualCreateForm& f) {
    QStringList out;
    for (int r = 0; r < f.rowCount(); ++r)
        out << f.row(r)->text(0);
    return out;
}

// The node of each row: the model's nodes walked parent before children, in node order.
PISTE NodeOfRow(const TManualCreateForm& f, int r) {
    const TkTable& m = f.model();
    // Position in this list is the row number, which holds as long as the form shows its nodes in
    // the same depth-first order. Ids are collected instead of counted because a removal can leave
    // gaps in them.
    std::vector<int> ids;
    // The walk calls itself, which a lambda held in an auto variable could not do by name; hence
    // std::function. Parent 0 is the root above the top rows.
    std::function<void(int)> walk = [&](int parent) {
        for (int i = 0; i < m.ChildCount(parent); ++i) {
            const PISTE c = m.GetChild(parent, i);
            ids.push_back(c.id);
            walk(c.id);
        }
    };
    walk(0);
    // A row out of range, such as the -1 of a failed indexOf, gives an empty node instead of
    // reading outside the list.
    return r >= 0 && r < static_cast<int>(ids.size()) ? m.GetPiste(ids[static_cast<size_t>(r)])
                                                      : PISTE{};
}

// Tests look rows up with indexOf on this list, which returns the first match or -1. For "R1F01R1"
// the codes are R1F01 and R1, two separate rows for the same relay.
QStringList RowCodes(const TManualCreateForm& f) {
    QStringList out;
    for (int r = 0; r < f.rowCount(); ++r)
        out << NodeOfRow(f, r).code;
    return out;
}

// Picks the item whose line starts with item and its point whose text starts with point.
bool Choose(TManualCreateForm& f, const char* item, const char* point) {
    // The item must be chosen before the point, because the point list depends on the current
    // item. Matching is by prefix and the first hit wins: "Rele R3" finds R3 ahead of any R30
    // because the points are listed in ascending order.
    bool found = false;
    for (int i = 0; i < f.NextItemList->count() && !found; ++i)
        if (f.NextItemList->item(i)->text().startsWith(u(item))) {
            f.NextItemList->setCurrentRow(i);
            found = true;
        }
    if (!found) {
        // The failure is recorded without ending the test and shows what was offered; the false
        // return lets the caller decide whether to go on.
        ADD_FAILURE() << "no item " << item << " in "
                      << Lines(f.NextItemList).join('|').toStdString();
        return false;
    }
    for (int i = 0; i < f.NextPointList->count(); ++i)
        if (f.NextPointList->item(i)->text().startsWith(u(point))) {
            f.NextPointList->setCurrentRow(i);
            return true;
        }
    ADD_FAILURE() << "no point " << point << " in "
                  << Lines(f.NextPointList).join('|').toStdString();
    return false;
}

// True means that the choice was found and the button clicked, not that the model accepted the
// point. After a successful add the new row is selected, so a second call puts its point under the
// first.
bool Add(TManualCreateForm& f, const char* item, const char* point) {
    if (!Choose(f, item, point))
        return false;
    f.AddBtn->click();
    return true;
}

// The order of the members matters. The path is built from the folder, the answerer writes into
// messages, and the form keeps a pointer to doc. Being declared last, the form is destroyed first,
// while the tables and the folder, where it saves its window place, still exist.
struct FormFixture : ::testing::Test {
    vxtest::TempFolder folder{"manualcreate"};
    QString programPath = QString::fromStdString(folder.file("VX310Designer"));
    Tables doc = DocumentTables();
    std::vector<Message> messages;
    // Every message box is answered with OK at once; without an answerer a modal box would stop
    // the test run.
    platform::ui::ScopedAnswerer answerer{[this](const platform::ui::MessageRequest& r) {
        messages.push_back({r.text, r.caption, r.icon});
        return platform::IDOK;
    }};
    std::unique_ptr<TManualCreateForm> form;

    // Each call replaces the form, so a reference from an earlier call dangles afterwards; use the
    // returned one or the form member. The new dialog is constructed before the old one is
    // destroyed. Index -1 stands for a new entity.
    TManualCreateForm& Open(const QString& line, int index = -1) {
        form = std::make_unique<TManualCreateForm>(nullptr, programPath);
        form->SetFirmwareVersion(0);
        form->LoadEntity(&doc, index);
        // Parsed last, since the rows take their names from the tables loaded above: R1 appears as
        // "Valot  (R1)".
        form->ParseEntityText(line);
        return *form;
    }
    // The leading :: is needed in these wrappers, because inside the class the plain name finds
    // the member, which hides the free function.
    QStringList RowTexts() const { return ::RowTexts(*form); }
    QStringList RowCodes() const { return ::RowCodes(*form); }
    PISTE NodeOfRow(int r) const { return ::NodeOfRow(*form, r); }
    bool Choose(const char* item, const char* point) { return ::Choose(*form, item, point); }
    bool Add(const char* item, const char* point) { return ::Add(*form, item, point); }
    // The entity as OK hands it over; the document's tables are left as they were.
    CONFIGSTRING Result() {
        const Tables kept = doc;
        CONFIGSTRING e;
        form->GetEntity(e);
        // GetEntity has just copied the editor's tables into doc. Assigning the old content back
        // keeps the address the form points to, so a test may ask for the result in the middle of
        // an edit and still compare doc afterwards.
        doc = kept;
        return e;
    }
};

// --- a new entity --------------------------------------------------------------------------

TEST_F(FormFixture, NewEntityGrowsByChosenPointsAndItsLongNameFollowsTheFirstPoint) {
    TManualCreateForm& f = Open("VO-07 Nimi =");
    EXPECT_EQ(f.windowTitle(), u("Toimintakokonaisuuden luonti"));
    EXPECT_EQ(f.ShortnameLabel->text(), "VO-07");
    EXPECT_EQ(f.LongnameEdit->text(), "Nimi");
    // "Nimi" is the placeholder of a new entity and does not count as a name given by the user, so
    // the first point added may still replace it.
    EXPECT_FALSE(f.longNameFixed());
    EXPECT_EQ(f.rowCount(), 0);
    EXPECT_TRUE(Lines(f.NextItemList).contains(u("Yleisrele <RxF01>")));
    // Named relays (R1, R2) are not offered for a new function.
    ASSERT_TRUE(Choose("Yleisrele", "Rele R3"));
    EXPECT_EQ(Lines(f.NextPointList).mid(0, 2), (QStringList{"Rele R3", "Rele R4"}));
    EXPECT_EQ(f.NextPointList->item(0)->toolTip(), "Rele R3");

    // The first point: a top row, selected, and the long name. The model names an unnamed
    // point after its function.
    f.AddBtn->click();
    EXPECT_EQ(RowTexts(), QStringList{"Yleisrele  (R3)"});
    EXPECT_EQ(f.selectedRow(), 0);
    EXPECT_EQ(f.LongnameEdit->text(), "Yleisrele");
    EXPECT_EQ(f.entityLine(), "VO-07 Yleisrele = <R3F01>");
    EXPECT_EQ(f.ownTables().relay[2].name, "Yleisrele");
    // R3 is relay[2], and the usage 1 comes from the F01 of the chosen function. Name and usage
    // are set in the editor's copy while doc stays untouched, as checked next.
    EXPECT_EQ(f.ownTables().relay[2].usage, 1);
    EXPECT_TRUE(TableDifferences(doc, DocumentTables()).isEmpty()) << "nothing written yet";

    // With the row selected, a child of it; it is selected afterwards.
    ASSERT_TRUE(Add("Indikointi", "Led 1"));
    ASSERT_EQ(f.rowCount(), 2);
    EXPECT_EQ(f.row(1)->parent(), f.row(0));
    EXPECT_EQ(f.selectedRow(), 1);
    EXPECT_EQ(f.entityLine(), "VO-07 Yleisrele = R3F01<D1>");

    // A typed long name stays from now on.
    QTest::keyClicks(f.LongnameEdit, " A");
    EXPECT_TRUE(f.longNameFixed());
    EXPECT_EQ(f.entityLine(), "VO-07 Yleisrele A = R3F01<D1>");

    // With no row selected, a new top row.
    f.selectRow(-1);
    EXPECT_EQ(f.selectedRow(), -1);
    ASSERT_TRUE(Add("Lämpötilan NTC-mittaus", "Mittaustulo M5"));
    ASSERT_EQ(f.rowCount(), 3);
    EXPECT_EQ(f.row(2)->parent(), nullptr);
    EXPECT_EQ(NodeOfRow(2).code, "M5F01");
    EXPECT_EQ(f.selectedRow(), 2);
    EXPECT_EQ(f.LongnameEdit->text(), "Yleisrele A");

    const CONFIGSTRING e = Result();
    EXPECT_EQ(e.shortName, "VO-07");
    EXPECT_EQ(e.longName, "Yleisrele A");
    // Parents come before their children: R3F01 with its D1, then the second top row M5F01. The
    // marks around the selected point are not part of the code.
    EXPECT_EQ(e.code, "R3F01D1M5F01");
}

TEST_F(FormFixture, LoadedLongNameOtherThanNimiStays) {
    TManualCreateForm& f = Open(u("VO-02 Lämmitys=M2F01"), 1);
    // Compare with the test above, where adding the same relay replaced "Nimi". Here the loaded
    // name already counts as chosen, so it survives an add to the top level.
    EXPECT_TRUE(f.longNameFixed());
    f.selectRow(-1);
    ASSERT_TRUE(Add("Yleisrele", "Rele R3"));
    EXPECT_EQ(f.LongnameEdit->text(), u("Lämmitys"));
}

TEST_F(FormFixture, RemovingANewPointGivesItBackToTheLists) {
    TManualCreateForm& f = Open("VO-07 Nimi =");
    ASSERT_TRUE(Add("Yleisrele", "Rele R3"));
    ASSERT_EQ(f.selectedRow(), 0);
    f.DeleteBtn->click();
    EXPECT_EQ(f.rowCount(), 0);
    // The long name taken from the first point remains after that point is gone; the relay's own
    // name and usage are what must be reset. Otherwise R3 would count as named and no longer be
    // offered, which the last step of this test checks.
    EXPECT_EQ(f.entityLine(), "VO-07 Yleisrele = ");
    EXPECT_TRUE(TableDifferences(f.ownTables(), doc).isEmpty())
        << TableDifferences(f.ownTables(), doc).join(", ").toStdString();
    ASSERT_TRUE(Choose("Yleisrele", "Rele R3"));
}

TEST_F(FormFixture, AfterARemovalTheNewPointGoesUnderTheSelectedRow) {
    // Removing Q1 leaves the nodes numbered 1 and 3; reading the line back numbers them anew.
    TManualCreateForm& f = Open("VO-03 Kello=R1F21Q1F01M1F01");
    ASSERT_EQ(RowCodes(), (QStringList{"R1F21", "Q1F01", "M1F01"}));
    f.selectRow(1);
    f.DeleteBtn->click();
    ASSERT_EQ(RowCodes(), (QStringList{"R1F21", "M1F01"}));
    // The same row number as before the removal, but now it is M1F01. The add has to find its
    // parent by the node's new number; with the old one A1F04 would not end up under this row.
    f.selectRow(1);
    ASSERT_GT(f.NextItemList->count(), 0);
    ASSERT_TRUE(Add("Alarajahälytys", "Numero 1, rajoitettu"));
    ASSERT_EQ(f.rowCount(), 3);
    EXPECT_EQ(f.row(2)->parent(), f.row(1));
    EXPECT_EQ(NodeOfRow(2).code, "A1F04");
    EXPECT_EQ(Result().code, "R1F21M1F01A1F04");
}

// --- the line and its red part -------------------------------------------------------------

TEST_F(FormFixture, SelectedPointIsDrawnRedBetweenBlackParts) {
    TManualCreateForm& f = Open(u("VO-01 Valot & \"ulko\"=M1F01R1F29"), 0);
    const int relay = RowCodes().indexOf("R1F29");
    ASSERT_GE(relay, 0);
    f.selectRow(relay);
    EXPECT_EQ(f.entityLine(), u("VO-01 Valot & \"ulko\" = M1F01<R1F29>"));
    // The label shows rich text, so "&" and quotes in the name must be escaped, and
    // white-space:pre keeps its spaces as typed. The < and > around the selected point in the
    // entity line become the red span.
    const QString head = "<span style=\"white-space:pre\">VO-01 Valot &amp; &quot;ulko&quot; = ";
    EXPECT_EQ(f.KonfigStringImage->text(),
              head + "M1F01<span style=\"color:#ff0000\">R1F29</span></span>");
    EXPECT_TRUE(f.model().GetPiste(NodeOfRow(relay).id).selected);

    f.selectRow(RowCodes().indexOf("M1F01"));
    EXPECT_EQ(f.KonfigStringImage->text(),
              head + "<span style=\"color:#ff0000\">M1F01</span>R1F29</span>");
    // Without a selection there is no inner span, and the code is one unbroken black run.
    f.selectRow(-1);
    EXPECT_EQ(f.KonfigStringImage->text(), head + "M1F01R1F29</span>");
}

TEST_F(FormFixture, MarksInALoadedLongNameNeverReachTheCode) {
    // The brackets in this name are the same characters that mark the selected point in the
    // composed line. Cutting the line at the first "<" would take the name for the point, so the
    // code is checked with a row selected.
    TManualCreateForm& f = Open(u("VO-01 <Valot>=M1F01R1F29"), 0);
    EXPECT_EQ(f.LongnameEdit->text(), "<Valot>") << "shown as loaded";
    f.selectRow(1);
    const CONFIGSTRING e = Result();
    EXPECT_EQ(e.longName, "<Valot>");
    EXPECT_EQ(e.code, "M1F01R1F29");
    // The first edit leaves out what a long name cannot hold.
    f.LongnameEdit->setFocus();
    // The cursor goes to the end without selecting anything, so "2" is appended and not typed over
    // the name: "<Valot>2" is then reduced to "Valot2".
    f.LongnameEdit->end(false);
    QTest::keyClicks(f.LongnameEdit, "2");
    EXPECT_EQ(f.LongnameEdit->text(), "Valot2");
}

TEST_F(FormFixture, KeyboardMovesInTheTreeMoveTheRedPartAndTheLists) {
    TManualCreateForm& f = Open("VO-03 Kello=R1F21Q1F01M1F01", 2);
    f.show();
    f.selectRow(0);
    // Taken before the key press, because the list is refilled for whichever row is selected: a
    // time program has other followers than a relay.
    const QString underRelay = Lines(f.NextItemList).join('|');
    f.ConfigTree->setFocus();
    QTest::keyClick(f.ConfigTree, Qt::Key_Down);
    EXPECT_EQ(f.selectedRow(), 1);
    EXPECT_EQ(f.entityLine(), "VO-03 Kello = R1F21<Q1F01>M1F01");
    EXPECT_NE(Lines(f.NextItemList).join('|'), underRelay);
}

TEST_F(FormFixture, MouseInTheTreeSelectsOrClearsAndTheRightButtonOpensThePointMenu) {
    TManualCreateForm& f = Open("VO-03 Kello=R1F21Q1F01M1F01", 2);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QWidget* viewport = f.ConfigTree->viewport();
    // Row rectangles are in viewport coordinates, which is why the clicks go to the viewport and
    // not to the tree itself. The window must be exposed first so that the rows have been laid
    // out.
    const auto centre = [&](int r) { return f.ConfigTree->visualItemRect(f.row(r)).center(); };
    QTest::mouseClick(viewport, Qt::LeftButton, {}, centre(1));
    EXPECT_EQ(f.selectedRow(), 1);
    EXPECT_EQ(f.entityLine(), "VO-03 Kello = R1F21<Q1F01>M1F01");
    f.ChangeBtn->click();
    ASSERT_TRUE(f.changeMode());
    QTest::mouseClick(viewport, Qt::RightButton, {}, centre(2));
    EXPECT_EQ(f.selectedRow(), 2);
    EXPECT_FALSE(f.changeMode());
    // Checked straight after the click, so the menu has to be opened without blocking; a menu run
    // in its own event loop would keep mouseClick from returning.
    EXPECT_TRUE(f.PointMenu->isVisible());
    f.PointMenu->close();
    // Below the last row: nothing selected, and the lists start an entity's next function.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() - 5));
    EXPECT_EQ(f.selectedRow(), -1);
    EXPECT_EQ(f.entityLine(), "VO-03 Kello = R1F21Q1F01M1F01");
    EXPECT_TRUE(Lines(f.NextItemList).contains(u("Yleisrele <RxF01>")));
}

TEST_F(FormFixture, FirmwareVersionGatesWhatIsOffered) {
    TManualCreateForm& f = Open("VO-07 Nimi =");
    EXPECT_FALSE(Lines(f.NextItemList).contains("Releohjaus <RxF21>"));
    // Built by hand because Open sets version 0. The version limits what is offered, not what can
    // be read: other tests load R1F21 under version 0, although "Releohjaus <RxF21>" is missing
    // from the list here. The reference f is invalid from this line on.
    form = std::make_unique<TManualCreateForm>(nullptr, programPath);
    form->SetFirmwareVersion(229);
    form->LoadEntity(&doc, -1);
    form->ParseEntityText("VO-07 Nimi =");
    EXPECT_TRUE(Lines(form->NextItemList).contains("Releohjaus <RxF21>"));
}

// Forty relays, each with its eight LEDs: 360 rows, all of them in the tree and in the code.
TEST_F(FormFixture, AnEntityOfMoreThan255PointsKeepsThemAll) {
    QString code;
    for (int r = 1; r <= 40; ++r) {
        code += QStringLiteral("R%1F01").arg(r);
        for (int d = 1; d <= 8; ++d)
            code += QStringLiteral("D%1").arg(d);
    }
    TManualCreateForm& f = Open("VO-08 Paljon=" + code, 7);
    EXPECT_EQ(f.rowCount(), 360);
    EXPECT_EQ(f.row(359)->text(0).right(4), "(D8)");
    // Each relay takes nine rows, so 33 relays fill rows 0 to 296, R34 is row 297 and row 300 is
    // its D3. Removing it shortens the code by the two characters "D3" and leaves every other
    // point as it was.
    f.selectRow(300);
    EXPECT_EQ(f.selectedRow(), 300);
    EXPECT_EQ(Result().code, code);
    f.DeleteBtn->click(); // an LED of relay 34
    EXPECT_EQ(f.rowCount(), 359);
    EXPECT_EQ(Result().code.size(), code.size() - 2);
}

// --- rename --------------------------------------------------------------------------------

TEST_F(FormFixture, RenameKeepsAlarmsAndTimeProgramsAndRenamesEqualRows) {
    // One rename: the row with the given code gets the typed text, then all rows and one table
    // entry are compared. A null rows field means that no row may change.
    struct Case {
        const char* line;
        const char* code; // the row edited
        const char* typed;
        const char* rows; // every row afterwards, joined by "|"
        char kind;
        int number;
        const char* tableName; // the point's name in the editor's tables
    };
    // The suffix is added when missing and not doubled when typed; outer blanks are trimmed and an
    // empty text is refused. Both rows of R1 change together, since they share one table entry.
    // Names read from the tables have two blanks before the bracket, typed ones have one. For the
    // alarm A1F01 the measurement above it, M2, must keep its name.
    const Case cases[] = {
        {"VO-01 Valot=R1F01R1", "R1F01", "Ulkovalot", "Ulkovalot (R1)|Ulkovalot (R1)", 'R', 1,
         "Ulkovalot"},
        {"VO-01 Valot=R1F01R1", "R1F01", "Ulkovalot  (R1)", "Ulkovalot (R1)|Ulkovalot (R1)", 'R', 1,
         "Ulkovalot"},
        {"VO-01 Valot=R1F01R1", "R1F01", "", "Valot  (R1)|Valot  (R1)", 'R', 1, "Valot"},
        {"VO-03 Kello=R1F21Q1F01M1F01", "Q1F01", "Uusi", "Valot  (R1)|Viikko  (Q1)|Ulko  (M1)", 'Q',
         1, "Viikko"},
        {"VO-03 Kello=R1F21Q1F01M1F01", "M1F01", " Ulkoilma ",
         "Valot  (R1)|Viikko  (Q1)|Ulkoilma (M1)", 'M', 1, "Ulkoilma"},
        {"VO-04 Hälytys=M2F60A1F01", "A1F01", "Uusi", nullptr, 'M', 2, "Huone"},
    };
    for (const Case& c : cases) {
        TManualCreateForm& f = Open(u(c.line), 0);
        const QStringList before = RowTexts();
        const int r = RowCodes().indexOf(c.code);
        ASSERT_GE(r, 0) << c.code;
        f.ConfigTreeEdited(r, u(c.typed));
        const QString expected = c.rows ? u(c.rows) : before.join('|');
        EXPECT_EQ(RowTexts().join('|'), expected) << c.line << " " << c.typed;
        Tables own = f.ownTables();
        EXPECT_EQ(*own.point(QLatin1Char(c.kind), c.number).name, u(c.tableName)) << c.typed;
        EXPECT_TRUE(TableDifferences(doc, DocumentTables()).isEmpty());
    }
}

TEST_F(FormFixture, RenameThroughTheRowsEditAndThePointMenu) {
    TManualCreateForm& f = Open(u("VO-01 Valot=M1F01R1F29"), 0);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(f.PointMenu->actions().size(), 3);
    EXPECT_EQ(f.NewNameMenu->text(), u("Nimeä uudelleen"));
    f.NewNameMenu->trigger(); // no row selected: nothing
    // The row's inline editor is a QLineEdit created inside the tree while editing, so finding
    // none proves that no edit was started.
    EXPECT_EQ(f.ConfigTree->findChild<QLineEdit*>(), nullptr);
    f.selectRow(0);
    f.NewNameMenu->trigger();
    auto* edit = f.ConfigTree->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "Ulko  (M1)");
    edit->selectAll();
    QTest::keyClicks(edit, "Ulkoilma (M1)");
    QTest::keyClick(edit, Qt::Key_Return);
    // Polled, because the view's delegate commits the text through the event loop after Return;
    // reading the row at once could still give the old name.
    QTRY_COMPARE_WITH_TIMEOUT(f.row(0)->text(0), QString("Ulkoilma (M1)"), 2000);
    EXPECT_EQ(f.ownTables().measure[0].name, "Ulkoilma");
}

// --- exchange ------------------------------------------------------------------------------

TEST_F(FormFixture, ExchangeOffersPointsOfTheKindAndKeepsTheFunctionCode) {
    // Set before Open, because the editor copies the tables when it loads. R5 is named but already
    // used with function 29, the same as the relay to be exchanged, so it is offered; R2 is named
    // with usage 0 and is not.
    doc.relay[4] = {u("Varalla"), {}, 29};
    TManualCreateForm& f = Open(u("VO-01 Valot=M1F01R1F29"), 0);
    f.ChangeBtn->click(); // no row selected: nothing
    EXPECT_FALSE(f.changeMode());
    const int relay = RowCodes().indexOf("R1F29");
    f.selectRow(relay);
    f.ChangeBtn->click();
    EXPECT_TRUE(f.changeMode());
    EXPECT_EQ(Lines(f.NextItemList), QStringList{"Valitse uusi piste"});
    const QStringList offered = Lines(f.NextPointList);
    // Each line is the point, a blank and its name, so unnamed points end in a blank. The lookups
    // further down need that blank as well.
    EXPECT_EQ(offered.mid(0, 3), (QStringList{"R3 ", "R4 ", "R5 Varalla"}));
    EXPECT_FALSE(offered.contains("R1 Valot"));
    EXPECT_FALSE(offered.contains("R2 Pumppu")); // named, and used by nothing with F29

    // A click in the item list changes nothing while exchanging; "Lisää" without a point neither.
    f.NextItemList->setCurrentRow(0);
    EXPECT_EQ(Lines(f.NextPointList), offered);
    f.AddBtn->click();
    EXPECT_EQ(Result().code, "M1F01R1F29");

    f.NextPointList->setCurrentRow(offered.indexOf("R5 Varalla"));
    const Tables before = doc;
    // In exchange mode the add button confirms the exchange: no row is added, R1 is replaced by R5
    // and the function stays, so R1F29 becomes R5F29.
    f.AddBtn->click();
    EXPECT_TRUE(TableDifferences(doc, before).isEmpty()) << "nothing written before OK";
    EXPECT_EQ(f.NextPointList->count(), 0);
    EXPECT_EQ(f.ownTables().relay[4].usage, 29);
    EXPECT_EQ(f.ownTables().relay[4].name, "Varalla");
    EXPECT_EQ(Result().code, "M1F01R5F29");

    // A click in the tree ends the exchange.
    f.selectRow(0);
    EXPECT_FALSE(f.changeMode());
    EXPECT_NE(Lines(f.NextItemList), QStringList{"Valitse uusi piste"});
}

TEST_F(FormFixture, ExchangeOfAnLedKeepsItsBareCode) {
    TManualCreateForm& f = Open(u("VO-01 Valot=R1F01D3"), 0);
    f.selectRow(RowCodes().indexOf("D3"));
    f.ChangeMenu->trigger();
    const QStringList offered = Lines(f.NextPointList);
    // Eight LEDs less the D3 being exchanged. D2 is named and unused yet still offered, unlike the
    // named relay R2 in the test above.
    EXPECT_EQ(offered.size(), 7);
    EXPECT_TRUE(offered.contains(u("D2 Hälytys")));
    EXPECT_FALSE(offered.contains("D3 "));
    f.NextPointList->setCurrentRow(offered.indexOf("D5 "));
    f.AddBtn->click();
    // An LED has no function part, so the exchange must not append one: D3 becomes D5.
    EXPECT_EQ(Result().code, "R1F01D5");
}

// --- refusals and errors -------------------------------------------------------------------

TEST_F(FormFixture, AnAddTheModelRefusesLeavesEverythingAsItWas) {
    TManualCreateForm& f = Open(u("VO-01 Valot=M1F01R1F29"), 0);
    f.selectRow(1);
    // A long name ending in "=" cannot be typed; set from code, the line no longer reads back.
    f.LongnameEdit->setValidator(nullptr);
    f.LongnameEdit->setText("Valot=");
    f.selectRow(1);
    // The expected state is recorded after the name was altered, and the lists after Choose, which
    // refills them itself. What differs later can then come from the refused add alone.
    const QStringList rows = RowTexts();
    const QString line = f.entityLine();
    const Tables tables = f.ownTables();
    ASSERT_TRUE(Choose("Indikointi", "Led 1"));
    const QStringList items = Lines(f.NextItemList);
    const QStringList points = Lines(f.NextPointList);
    f.AddBtn->click();
    EXPECT_EQ(RowTexts(), rows);
    EXPECT_EQ(f.entityLine(), line);
    EXPECT_EQ(Lines(f.NextItemList), items);
    EXPECT_EQ(Lines(f.NextPointList), points);
    EXPECT_TRUE(TableDifferences(f.ownTables(), tables).isEmpty());
    EXPECT_EQ(f.model().count(), 2);
}

TEST_F(FormFixture, AnEntityTheModelCannotReadIsNotOfferedForEditing) {
    // A bare R1 at the start of the code cannot be read, although the same R1 is accepted after
    // R1F01. The message ends with the offending text, and with OK disabled the dialog can be left
    // but not confirmed.
    TManualCreateForm& f = Open("VO-05 Outo=R1", 4);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.endsWith("R1"));
    EXPECT_EQ(messages[0].caption, "Virhe!");
    EXPECT_FALSE(f.btnOK->isEnabled());
    EXPECT_TRUE(f.btnCancel->isEnabled());
    // A new entity has no code yet: no message.
    messages.clear();
    Open("VO-06 Nimi =");
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(form->btnOK->isEnabled());
}

TEST_F(FormFixture, ShortNameOfWrongLengthIsReportedAndKeepsTheFocus) {
    TManualCreateForm& f = Open("VO-07 Nimi =");
    f.show();
    // Focus changes are delivered to the active window, and the length check runs when the field
    // loses focus; hence the activation and the wait.
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.ShortnameLabel->setFocus(Qt::TabFocusReason);
    f.ShortnameLabel->setText("VO-1");
    f.LongnameEdit->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), size_t{1}, 2000);
    EXPECT_EQ(messages[0].text, u("Lyhytnimi on 5 merkkiä pitkä."));
    EXPECT_EQ(messages[0].caption, "Virhe!");
    EXPECT_EQ(messages[0].icon, platform::ui::Icon::Information);
    EXPECT_EQ(QApplication::focusWidget(), f.ShortnameLabel);

    // OK checks too, and stays open.
    f.btnOK->click();
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_TRUE(f.isVisible());
    // Leaving for "Peruuta" asks nothing.
    f.btnCancel->setFocus(Qt::TabFocusReason);
    // Gives a check postponed to the event loop time to run, so that the unchanged count really
    // shows that leaving for "Peruuta" asks nothing.
    QTest::qWait(20);
    EXPECT_EQ(messages.size(), 2u);

    f.ShortnameLabel->setText("VO-12");
    f.btnOK->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(Result().shortName, "VO-12");
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(FormFixture, LongNameRefusesMarksAndReturnsSlashesAsUnderscores) {
    TManualCreateForm& f = Open("VO-07 Nimi =");
    f.LongnameEdit->clear();
    QTest::keyClicks(f.LongnameEdit, "A/B=<>/");
    EXPECT_EQ(f.LongnameEdit->text(), "A/B/");
    // Pasting takes another way in than typing, so it is tried too: "x=y" arrives as "xy". Slashes
    // are accepted in the field and replaced when the entity is handed over, giving "A_B_".
    QApplication::clipboard()->setText("x=y");
    f.LongnameEdit->paste();
    EXPECT_EQ(f.LongnameEdit->text(), "A/B/xy");
    f.LongnameEdit->setText("A/B/");
    EXPECT_EQ(Result().longName, "A_B_");
    EXPECT_EQ(f.LongnameEdit->maxLength(), 20);
    EXPECT_EQ(f.ShortnameLabel->maxLength(), 5);
}

TEST_F(FormFixture, EscapeIsPeruuta) {
    TManualCreateForm& f = Open("VO-07 Nimi =");
    // Queued before exec, which blocks until the dialog closes; the key press then arrives from
    // inside the dialog's own event loop. The 0 returned is QDialog::Rejected.
    QTimer::singleShot(0, &f, [&f] { QTest::keyClick(&f, Qt::Key_Escape); });
    EXPECT_EQ(f.exec(), 0);
    EXPECT_EQ(f.btnCancel->text(), "Peruuta");
}

TEST_F(FormFixture, VirtualPointsAreOfferedWhenTicked) {
    TManualCreateForm& f = Open("VO-07 Nimi =");
    ASSERT_TRUE(Choose("Yleisrele", "Rele R3"));
    const int physical = f.NextPointList->count();
    f.VirtualPointsCB->click();
    // The item is chosen again because ticking the box changes what is offered. R3 must still be
    // found, so the virtual points are added to the physical ones and do not replace them.
    ASSERT_TRUE(Choose("Yleisrele", "Rele R3"));
    EXPECT_GT(f.NextPointList->count(), physical);
    EXPECT_TRUE(Lines(f.NextPointList).contains("Rele R185"));
}

// --- the window's place --------------------------------------------------------------------

TEST_F(FormFixture, WindowPlaceIsKeptInTheSettingsFileUnderEitherSpelling) {
    const std::string ini = folder.file("VX310Designer.INI");
    // The two keys are spelled differently on purpose of this check: names in the settings file
    // are compared without regard to case, both when reading and when writing.
    vxtest::writeFile(ini, "[PROGRAM SETUPS]\r\nLanguage=FIN\r\n"
                           "ManualCreate form Position X=120\r\n"
                           "manualcreate FORM position y=80\r\n");
    {
        TManualCreateForm f(nullptr, programPath);
        EXPECT_EQ(f.pos(), QPoint(120, 80));
        f.move(210, 150);
    }
    EXPECT_EQ(platform::GetPrivateProfileString("PROGRAM SETUPS", "ManualCreate form Position X",
                                                "", ini),
              "210");
    EXPECT_EQ(platform::GetPrivateProfileString("program setups", "MANUALCREATE FORM POSITION Y",
                                                "", ini),
              "150");
    EXPECT_EQ(platform::GetPrivateProfileString("PROGRAM SETUPS", "Language", "", ini), "FIN");
    const QString written = QString::fromStdString(vxtest::readFile(ini)).toLower();
    // Saving must overwrite the line that is there, even under the other spelling. Appending a
    // second one would leave two values for the same key.
    EXPECT_EQ(written.count("manualcreate form position y"), 1) << "one key, written once";
    EXPECT_EQ(written.count("manualcreate form position x"), 1);
    {
        TManualCreateForm f(nullptr, programPath);
        EXPECT_EQ(f.pos(), QPoint(210, 150));
    }
    // -1 centres the window on the desktop.
    vxtest::writeFile(ini, "[PROGRAM SETUPS]\r\nManualCreate form Position X=-1\r\n"
                           "ManualCreate form Position Y=300\r\n");
    TManualCreateForm f(nullptr, programPath);
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    // Halving both sides absorbs the pixel lost when an odd width is divided: 640 and 641 both
    // give 320. One coordinate of -1 is enough to centre, whatever the other one says.
    EXPECT_EQ(f.geometry().center().x() / 2, desktop.center().x() / 2);
}

TEST_F(FormFixture, ComponentsCarryTheirTextsAndHints) {
    TManualCreateForm& f = Open("VO-07 Nimi =");
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(f.GroupBox1->title(), "Toimintakokonaisuus merkkijonona");
    EXPECT_EQ(f.GroupBox1->toolTip(), "Toimintakokonaisuuden ohjelmointimerkkijono");
    EXPECT_EQ(f.EditGroupBox->title(), "Toimintalohkot");
    EXPECT_EQ(f.GroupBox2->title(), "Toimintakokonaisuuden nimet");
    EXPECT_EQ(f.GroupBox3->title(), u("Valitse lisättävä toiminta"));
    EXPECT_EQ(f.ShortnameLabel->toolTip(), u("Toimintakokonaisuuden lyhytnimi (5 merkkiä)"));
    EXPECT_EQ(f.LongnameEdit->toolTip(), u("Toimintakokonaisuuden nimi (max. 20 merkkiä)"));
    EXPECT_EQ(f.AddBtn->toolTip(), u("Lisää piste"));
    EXPECT_EQ(f.DeleteBtn->toolTip(), "Poista piste");
    EXPECT_EQ(f.ChangeBtn->toolTip(), "Vaihda piste");
    EXPECT_EQ(f.VirtualPointsCB->text(), u("Näytä virtuaalipisteet"));
    EXPECT_EQ(f.OhjeMenu->title(), "Ohje");
    ASSERT_EQ(f.OhjeMenu->actions().size(), 1);
    EXPECT_EQ(f.OhjeMenu->actions()[0]->text(), "Ohje");
    EXPECT_EQ(f.ConfigTree->indentation(), 19);
    EXPECT_EQ(f.NextItemList->item(0)->toolTip(), f.NextItemList->item(0)->text());
    // Nothing cut: every button and label has the room its text asks for.
    for (QWidget* w :
         std::initializer_list<QWidget*>{f.AddBtn, f.DeleteBtn, f.ChangeBtn, f.btnOK, f.btnCancel,
                                         f.VirtualPointsCB, f.Label1, f.Label2})
        EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
    // Five of the widest letter, so that every short name of the permitted length is visible in
    // full.
    EXPECT_GE(f.ShortnameLabel->width(),
              f.ShortnameLabel->fontMetrics().horizontalAdvance("WWWWW"));
    // A picture of a loaded entity with its relay selected, for a person to look at.
    if (const QByteArray dir = qgetenv("VX_SCREENSHOT_DIR"); !dir.isEmpty()) {
        f.grab().save(QString::fromLocal8Bit(dir) + "/manualcreate-new.png");
        TManualCreateForm& g = Open(u("VO-01 Ulkovalot=M1F01R1F29"), 0);
        g.selectRow(RowCodes().indexOf("R1F29"));
        ASSERT_TRUE(Add("Indikointi", "Led 2"));
        // Adding the LED moved the selection to it; the relay is selected again so that the
        // picture shows the relay in red and its followers in the list.
        g.selectRow(RowCodes().indexOf("R1F29"));
        ASSERT_TRUE(Choose("Aikaohjaus", "Q"));
        g.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
        QTest::qWait(200);
        g.grab().save(QString::fromLocal8Bit(dir) + "/manualcreate-edit.png");
    }
}

// --- through the main window ---------------------------------------------------------------

CONFIGSTRING Entity(const char* shortName, const char* longName, const char* code, char mark) {
    CONFIGSTRING e;
    e.mark = mark;
    e.shortName = shortName;
    e.longName = u(longName);
    e.code = code;
    return e;
}

// The document holds two entities with different points, so a test can change the first and see
// that the second keeps its code and its usage.
struct MainWindowFixture : ::testing::Test {
    vxtest::TempFolder folder{"manualcreate-main"};
    platform::ui::ScopedAnswerer answerer{
        [](const platform::ui::MessageRequest&) { return platform::IDOK; }};
    std::unique_ptr<TMainForm> w;

    void SetUp() override {
        QDir().mkpath(QString::fromStdString(folder.file("Configurator")));
        MainFormOptions o;
        o.programPath = QString::fromStdString(folder.file("Configurator/VX310Designer"));
        o.arguments = {o.programPath};
        o.connectToHub = false;
        o.splashWaits = false;
        // Installed before the main window is created, so that the editor is in place by the time
        // a button asks for it.
        InstallManualCreateForm(o.programPath);
        w = std::make_unique<TMainForm>(o);
        w->Doc.Entities.at(0) = Entity("VO-01", "Valot", "M1F01R1F29", Mark::OnDevice);
        w->Doc.Entities.at(1) = Entity("VO-02", "Lämmitys", "M2F01R2F29", Mark::New);
        w->Doc.PointTables.measure[0].name = "Ulko";
        w->Doc.PointTables.relay[0].name = "Valot";
        w->Doc.PointTables.measure[1].name = "Huone";
        w->Doc.PointTables.relay[1].name = "Pumppu";
        // Usage is worked out from the entity codes, so this has to follow the assignments above;
        // R1F29 is what gives relay[0] its usage of 29. The Modified flag is cleared last, so that
        // the tests see changes made by the editor and not by this preparation.
        w->RebuildPointUsage();
        w->RefreshEntityTree();
        w->Doc.Modified = false;
    }
    // The services are shared by the whole process; emptying them keeps this editor from being
    // found by tests that run later.
    void TearDown() override { Services() = {}; }

    // Runs act on the editor once the main window has opened it.
    static void WhileOpen(std::function<void(TManualCreateForm&)> act) {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<TManualCreateForm*>(top); f && f->isVisible()) {
                    // Stopped before the action runs, since the action may process events and
                    // another tick would start it a second time.
                    timer->stop();
                    timer->deleteLater();
                    act(*f);
                    return;
                }
        });
        timer->start(5);
    }

    // Renames M1, removes R1F29 and leaves with the button given.
    void EditFirstEntity(QPushButton* TManualCreateForm::*button) {
        w->ConfigTreeView->setCurrentItem(w->ConfigTreeView->topLevelItem(0));
        WhileOpen([button](TManualCreateForm& f) {
            f.ConfigTreeEdited(RowCodes(f).indexOf("M1F01"), "Ulkoilma");
            f.selectRow(RowCodes(f).indexOf("R1F29"));
            f.DeleteBtn->click();
            EXPECT_EQ(RowCodes(f), QStringList{"M1F01"});
            (f.*button)->click();
        });
        w->EditConfBtnClick();
    }
};

TEST_F(MainWindowFixture, PeruutaLeavesTheRecordAndEveryTableAsTheyWere) {
    // Copies, not references: they have to hold the state from before the edit for the comparison
    // below.
    const CONFIGSTRING record = w->Doc.Entities.at(0);
    const Tables tables = w->Doc.PointTables;
    EditFirstEntity(&TManualCreateForm::btnCancel);
    EXPECT_EQ(w->Doc.Entities.at(0), record);
    EXPECT_TRUE(TableDifferences(w->Doc.PointTables, tables).isEmpty())
        << TableDifferences(w->Doc.PointTables, tables).join(", ").toStdString();
    EXPECT_FALSE(w->Doc.Modified);
}

TEST_F(MainWindowFixture, OkStoresTheEditedEntityMarkedChangedWithItsTables) {
    // Makes sure that R1 is in use to begin with; otherwise the usage of 0 after the edit would
    // prove nothing.
    ASSERT_EQ(w->Doc.PointTables.relay[0].usage, 29);
    EditFirstEntity(&TManualCreateForm::btnOK);
    // The mark goes from OnDevice to Changed. R2 keeps usage 29 because the second entity still
    // uses it, so the usage must be counted over all entities and not just the edited one.
    EXPECT_EQ(w->Doc.Entities.at(0), Entity("VO-01", "Valot", "M1F01", Mark::Changed));
    EXPECT_EQ(w->Doc.Entities.at(1).code, "M2F01R2F29");
    EXPECT_EQ(w->Doc.PointTables.measure[0].name, "Ulkoilma");
    EXPECT_EQ(w->Doc.PointTables.measure[0].usage, 1);
    EXPECT_EQ(w->Doc.PointTables.relay[0].usage, 0) << "no entity uses R1 any more";
    EXPECT_EQ(w->Doc.PointTables.relay[1].usage, 29);
    EXPECT_TRUE(w->Doc.Modified);
}

TEST_F(MainWindowFixture, NewEntityIsAddedMarkedNew) {
    WhileOpen([](TManualCreateForm& f) {
        // VO-01 and VO-02 are taken, so the proposed short name is the next number, and the entity
        // lands in slot 2 right after them.
        EXPECT_EQ(f.ShortnameLabel->text(), "VO-03");
        EXPECT_EQ(f.LongnameEdit->text(), "Nimi");
        ASSERT_TRUE(Add(f, "Yleisrele", "Rele R3"));
        f.btnOK->click();
    });
    w->CreateConfBtnClick();
    EXPECT_EQ(w->Doc.Entities.at(2), Entity("VO-03", "Yleisrele", "R3F01", Mark::New));
    EXPECT_EQ(w->Doc.PointTables.relay[2].name, "Yleisrele");
    EXPECT_EQ(w->Doc.PointTables.relay[2].usage, 1);
    EXPECT_TRUE(w->Doc.Modified);
}

} // namespace

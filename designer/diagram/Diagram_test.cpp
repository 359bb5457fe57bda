/*
 * Tests how a diagram reacts to presses, deletion, clearing and synchronising its name boxes with
 * the tables. The press and delete tests build a Fixture of overlapping objects and compare names
 * instead of pointers, so a failure shows which object was hit. The sync tests fill rows of the
 * tables, call SyncNameBoxes, and often change something and call it again, since much of what
 * they check is what a second call leaves alone. Dates come from a callback, so no result depends
 * on the day of the run.
 */
#include "designer/diagram/Diagram.h"

#include "designer/model/Tables.h"
#include "designer/model/TestPrinting.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <map>
#include <string>

namespace {

using designer::Diagram;
using designer::SelectPressResult;
using designer::TitleDate;

// A text's size in pixels depends on this: 12 points are 12 * 96 / 72 = 16 pixels, the height of
// the label's box in Fixture. Another value would move the label's edges away from the points the
// press cases use.
constexpr int kPpi = 96;

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The Finnish locale is given explicitly because the tests expect the day.month.year form
// "19.12.2026" whatever the machine's own locale is.
TitleDate fixedDate(QDate date = QDate(2026, 12, 19)) {
    return TitleDate([date] { return date; }, QLocale(QLocale::Finnish, QLocale::Finland));
}

// A diagram whose objects overlap at known points, each object with a name.
//   sign1   ground at (100,100): box 90..110 x 90..110
//   sign2   screw terminal at (105,100): box 95..115 x 90..110
//   label   "Teksti" 12 pt at (95,105): box 95..149 x 95..111
//   rect    (0,0)-(300,300), first in the figure list
//   line    (120,100)-(250,100)
//   line2   (200,200)-(260,260)
struct Fixture {
    Diagram diagram;
    std::map<std::string, const void*> objects;

    Fixture() {
        add("sign1", diagram.symbols, std::make_unique<designer::TSymbol>(1, 100, 100));
        add("sign2", diagram.symbols, std::make_unique<designer::TSymbol>(2, 105, 100));
        add("label", diagram.textBoxes, std::make_unique<designer::TTextBox>(95, 105));
        add("rect", diagram.figures, std::make_unique<designer::TRectObj>(0, 0, 300, 300));
        add("line", diagram.figures, std::make_unique<designer::TLine>(120, 100, 250, 100));
        add("line2", diagram.figures, std::make_unique<designer::TLine>(200, 200, 260, 260));
    }

    template <typename List, typename Object>
    void add(const std::string& name, List& list, std::unique_ptr<Object> object) {
        // The address must be read before the move empties the pointer; the object itself stays
        // where it is. It is stored as the concrete type while nameOf is later given base pointers
        // from the figure list, so lookups rely on the base part lying at the start of the object.
        objects[name] = object.get();
        list.push_back(std::move(object));
    }

    // Compares addresses without following them, so entries of deleted objects may stay in the
    // map. Null gives an empty name, and an object that was not added through add gives "?".
    std::string nameOf(const void* object) const {
        for (const auto& [name, pointer] : objects)
            if (pointer == object)
                return name;
        return object ? "?" : "";
    }

    // Adds to the current selection: objects not named keep their state. An empty string selects
    // nothing.
    void select(const std::string& names) {
        for (const QString& name : QString::fromStdString(names).split(u' ', Qt::SkipEmptyParts))
            setSelected(name.toStdString(), true);
    }

    void setSelected(const std::string& name, bool on) {
        // A name belongs to one object, so at most one of the three loops finds a match. A
        // misspelt name makes objects.at throw instead of passing unnoticed.
        for (auto& s : diagram.symbols)
            if (s.get() == objects.at(name))
                s->selected = on;
        for (auto& t : diagram.textBoxes)
            if (t.get() == objects.at(name))
                t->selected = on;
        for (auto& f : diagram.figures)
            if (f.get() == objects.at(name))
                f->selected = on;
    }

    // Names of the selected objects: signs, labels, figures, each in list order.
    std::string selected() const {
        QStringList names;
        for (const auto& s : diagram.symbols)
            if (s->selected)
                names << QString::fromStdString(nameOf(s.get()));
        for (const auto& t : diagram.textBoxes)
            if (t->selected)
                names << QString::fromStdString(nameOf(t.get()));
        for (const auto& f : diagram.figures)
            if (f->selected)
                names << QString::fromStdString(nameOf(f.get()));
        return names.join(u' ').toStdString();
    }

    std::string all() const {
        QStringList names;
        for (const auto& s : diagram.symbols)
            names << QString::fromStdString(nameOf(s.get()));
        for (const auto& t : diagram.textBoxes)
            names << QString::fromStdString(nameOf(t.get()));
        for (const auto& f : diagram.figures)
            names << QString::fromStdString(nameOf(f.get()));
        return names.join(u' ').toStdString();
    }
};

using Hit = SelectPressResult::Hit;

// One press: the selection before it, the point, and the state expected after it. Empty strings
// stand for no object or no selection.
struct PressCase {
    const char* what;
    const char* selectedBefore;
    int x, y;
    Hit hit;
    const char* reacted; // the object that reacted
    const char* selectedAfter;
    const char* grabbed; // "" for none
    bool onHandle;
};

// The points follow from the boxes listed at Fixture. At (112,100) the first sign has ended at
// 110, and the second, which reaches 115, wins over the label. At (130,100) label, line and
// rectangle overlap and the label wins; at (160,100) the label has ended at 149, leaving the line
// and the rectangle. (203,197) is 3 away from line2's start in both directions. At (90,100) the
// press is exactly on the first sign's left edge, and the rectangle below takes it.
const PressCase kPresses[] = {
    {"sign over everything; the first sign wins", "label line rect", 100, 100, Hit::Sign, "sign1",
     "sign1", "", false},
    {"second sign where only it is hit", "", 112, 100, Hit::Sign, "sign2", "sign2", "", false},
    {"label over a line and a rectangle", "sign1", 130, 100, Hit::Label, "label", "label", "",
     false},
    {"line over a rectangle listed before it", "rect", 160, 100, Hit::Figure, "line", "line",
     "line", false},
    {"rectangle alone, anywhere inside", "line", 150, 150, Hit::Figure, "rect", "rect", "rect",
     false},
    {"line end handle", "", 260, 260, Hit::Figure, "line2", "line2", "line2", true},
    {"line start handle within 4", "", 203, 197, Hit::Figure, "line2", "line2", "line2", true},
    {"selected line pressed in the middle: deselected, still grabbed", "line2", 230, 230,
     Hit::Figure, "line2", "", "line2", false},
    {"selected line pressed on a handle: the handle grab selects it again", "line2", 260, 260,
     Hit::Figure, "line2", "line2", "line2", true},
    {"selected sign pressed: deselected", "sign1", 100, 100, Hit::Sign, "sign1", "", "", false},
    {"nothing hit: everything deselected", "sign1 label line2", 400, 400, Hit::Nothing, "", "", "",
     false},
    {"sign border does not count", "", 90, 100, Hit::Figure, "rect", "rect", "rect", false},
};

TEST(DiagramSelectPress, FirstHitByKindTogglesAndAllOthersAreDeselected) {
    for (const PressCase& c : kPresses) {
        // A press changes both selection and grab, so each case starts from a fresh diagram.
        Fixture f;
        f.select(c.selectedBefore);
        const SelectPressResult result = f.diagram.SelectPress(c.x, c.y, kPpi);
        // The casts bring the three pointer types to the one nameOf takes. When nothing is hit the
        // last branch yields a null figure, which becomes the empty name the table expects.
        const void* reacted = result.sign    ? static_cast<const void*>(result.sign)
                              : result.label ? static_cast<const void*>(result.label)
                                             : static_cast<const void*>(result.figure);
        EXPECT_EQ(result.hit, c.hit) << c.what;
        EXPECT_EQ(f.nameOf(reacted), c.reacted) << c.what;
        EXPECT_EQ(f.selected(), c.selectedAfter) << c.what;
        EXPECT_EQ(f.nameOf(f.diagram.Grabbed()), c.grabbed) << c.what;
        EXPECT_EQ(f.diagram.GrabbedOnHandle(), c.onHandle) << c.what;
        EXPECT_EQ(result.onHandle, c.onHandle) << c.what;
    }
}

TEST(DiagramSelectPress, ReleaseDropsTheGrab) {
    Fixture f;
    f.diagram.SelectPress(160, 100, kPpi);
    // Without this check the test would also pass if the press had grabbed nothing.
    ASSERT_NE(f.diagram.Grabbed(), nullptr);
    f.diagram.ReleaseGrab();
    EXPECT_EQ(f.diagram.Grabbed(), nullptr);
    EXPECT_FALSE(f.diagram.GrabbedOnHandle());
}

TEST(DiagramDelete, DeletesEverySelectedObjectOfEachKind) {
    Fixture f;
    // One object of each kind is selected, so the returned count of 3 covers signs, labels and
    // figures together. The second call finds nothing selected and returns 0.
    f.select("sign2 label line");
    EXPECT_EQ(f.diagram.DeleteSelected(), 3);
    EXPECT_EQ(f.all(), "sign1 rect line2");
    EXPECT_EQ(f.diagram.DeleteSelected(), 0);
}

TEST(DiagramDelete, DeletingTheGrabbedFigureDropsTheGrab) {
    Fixture f;
    f.diagram.SelectPress(160, 100, kPpi); // grabs and selects "line"
    ASSERT_EQ(f.nameOf(f.diagram.Grabbed()), "line");
    EXPECT_EQ(f.diagram.DeleteSelected(), 1);
    // The grabbed figure no longer exists here, so a grab kept past the deletion would point at
    // freed memory.
    EXPECT_EQ(f.diagram.Grabbed(), nullptr);
}

TEST(DiagramDelete, AnotherFigureKeepsItsGrab) {
    Fixture f;
    f.select("line2");
    // (230,230) is the middle of line2, away from its handles. As line2 was selected, the press
    // deselects it, which keeps it out of the deletion below while it is still grabbed.
    f.diagram.SelectPress(230, 230, kPpi); // deselects line2, still grabbed
    f.select("line");
    EXPECT_EQ(f.diagram.DeleteSelected(), 1);
    EXPECT_EQ(f.nameOf(f.diagram.Grabbed()), "line2");
    // Moving the figure shows that the grab still refers to a living object: x1 goes from 200 to
    // 201. Deleting "line", which stands before line2 in the list, must not disturb it.
    f.diagram.Grabbed()->MoveBy(1, 1);
    EXPECT_EQ(f.diagram.Grabbed()->x1, 201);
}

// The places run in different directions: M 0 is rightmost at 776 and M 7 is at 360, while R 0 is
// at 159 and R 5 at 714. Slots exist without a box, and an unknown kind or an index out of range
// gives null.
TEST(DiagramSlots, StandAtTheirPlaces) {
    const Diagram diagram;
    const struct {
        char kind;
        int index;
        int x, y;
    } places[] = {{'M', 0, 776, 8},   {'M', 7, 360, 8},   {'Y', 0, 270, 8}, {'Y', 1, 219, 8},
                  {'R', 0, 159, 360}, {'R', 5, 714, 360}, {'M', 2, 654, 8}, {'R', 3, 492, 360}};
    for (const auto& p : places) {
        const designer::NameBoxSlot* slot = diagram.Slot(QLatin1Char(p.kind), p.index);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->x, p.x) << p.kind << p.index;
        EXPECT_EQ(slot->y, p.y) << p.kind << p.index;
        EXPECT_EQ(slot->box, nullptr);
    }
    EXPECT_EQ(diagram.Slot(QLatin1Char('M'), 8), nullptr);
    EXPECT_EQ(diagram.Slot(QLatin1Char('Y'), 2), nullptr);
    EXPECT_EQ(diagram.Slot(QLatin1Char('R'), -1), nullptr);
    EXPECT_EQ(diagram.Slot(QLatin1Char('D'), 0), nullptr);
}

TEST(DiagramClear, DeletesEverythingAndSetsTheTitleDefaults) {
    Fixture f;
    // Grabs a figure first, so that the clearing has a grab to drop along with the figures.
    f.diagram.SelectPress(160, 100, kPpi);
    f.diagram.mSlots[0].box = std::make_unique<designer::TNameBox>(1, 2, u("M1"), true);
    f.diagram.titles.Kohde1 = u("Kohde");
    f.diagram.titles.Suunnittelija = u("MV");
    f.diagram.accessories.batteryBackup = true;
    f.diagram.ClearDiagram(fixedDate());
    EXPECT_TRUE(f.diagram.figures.empty());
    EXPECT_TRUE(f.diagram.textBoxes.empty());
    EXPECT_TRUE(f.diagram.symbols.empty());
    EXPECT_EQ(f.diagram.NameBoxCount(), 0);
    EXPECT_EQ(f.diagram.Grabbed(), nullptr);
    // The titles are compared as a whole: fields not set here must equal a newly made
    // DiagramTitles, so the Kohde1 and Suunnittelija values set above have to be gone.
    designer::DiagramTitles expected;
    expected.Company = u("KELVO");
    expected.Sisalto1 = u("KELVO VX-310 KYTKENTÄKAAVIO");
    expected.Pvm = u("19.12.2026");
    EXPECT_EQ(f.diagram.titles, expected);
    EXPECT_TRUE(f.diagram.titles.Address.isEmpty());
    EXPECT_TRUE(f.diagram.accessories.batteryBackup); // the switches stay
}

// The date callback reads today when it is called, so a test can move the clock by assigning to
// today.
class DiagramSync : public ::testing::Test {
protected:
    Tables tables;
    Diagram diagram;
    QDate today{2026, 12, 19};
    TitleDate date{[this] { return today; }, QLocale(QLocale::Finnish, QLocale::Finland)};

    // Gives null while the slot has no box. The slot itself must exist, because the result of Slot
    // is followed unchecked.
    designer::TNameBox* box(char kind, int index) {
        return diagram.Slot(QLatin1Char(kind), index)->box.get();
    }
};

TEST_F(DiagramSync, TransmitterCodeGivesAFourTerminalBoxThatStaysSo) {
    // The name has 13 characters, so it is split after the tenth: "Ulkolämpöt" and "ila". Code 25
    // gives four terminals, code 65 two.
    tables.measure[0] = {u("Ulkolämpötila"), QString(), 25};
    tables.measure[1] = {u("Hälytys"), QString(), 65};
    diagram.SyncNameBoxes(tables, date);
    ASSERT_NE(box('M', 0), nullptr);
    EXPECT_EQ(box('M', 0)->id, u("M1"));
    EXPECT_FALSE(box('M', 0)->twoWire);
    EXPECT_EQ(box('M', 0)->cableType, u("KLM 4 x 0,8"));
    EXPECT_EQ(box('M', 0)->left, 776);
    EXPECT_EQ(box('M', 0)->top, 8);
    EXPECT_EQ(box('M', 0)->nameLine1, u("Ulkolämpöt"));
    EXPECT_EQ(box('M', 0)->nameLine2, u("ila"));
    EXPECT_TRUE(box('M', 1)->twoWire);
    EXPECT_EQ(box('M', 1)->cableType, u("KLM 2 x 0,8"));

    // Code 1 would give a new box two terminals, but the existing box keeps its four and its
    // cable.
    tables.measure[0].usage = 1;
    diagram.SyncNameBoxes(tables, date);
    EXPECT_FALSE(box('M', 0)->twoWire);
    EXPECT_EQ(box('M', 0)->cableType, u("KLM 4 x 0,8"));
}

TEST_F(DiagramSync, CodesTwentyToTwentyNineAreTheTransmitters) {
    const struct {
        int code;
        bool twoWire;
    } cases[] = {{19, true}, {20, false}, {29, false}, {30, true}, {0, true}};
    for (const auto& c : cases) {
        // Needs a new diagram for each code: a box with four terminals stays so, and code 30
        // following 29 would otherwise fail.
        Diagram fresh;
        tables.measure[4] = {u("Piste"), QString(), c.code};
        fresh.SyncNameBoxes(tables, date);
        ASSERT_NE(fresh.mSlots[4].box, nullptr);
        EXPECT_EQ(fresh.mSlots[4].box->twoWire, c.twoWire) << c.code;
    }
}

TEST_F(DiagramSync, RelaysAndOutputsGetTheirBoxes) {
    // Code 21 lies in the range that gives a measurement four terminals, yet the relay's box has
    // two. The number in an id is the index plus one, so index 5 becomes R6.
    tables.relay[5] = {u("Pumppu"), QString(), 21};
    tables.ysignal[1] = {u("Venttiili"), QString(), 28};
    diagram.SyncNameBoxes(tables, date);
    ASSERT_NE(box('R', 5), nullptr);
    EXPECT_EQ(box('R', 5)->id, u("R6"));
    EXPECT_TRUE(box('R', 5)->twoWire);
    EXPECT_EQ(box('R', 5)->cableType, u("MMJ 2 x 1,5"));
    EXPECT_EQ(box('R', 5)->top, 360);
    ASSERT_NE(box('Y', 1), nullptr);
    EXPECT_EQ(box('Y', 1)->id, u("Y2"));
    EXPECT_FALSE(box('Y', 1)->twoWire);
    // The rows left without a name got no box.
    EXPECT_EQ(diagram.NameBoxCount(), 2);
}

TEST_F(DiagramSync, UnchangedNameKeepsTheUsersLinesAndPositions) {
    tables.measure[2] = {u("Lämpötila ulkona"), QString(), 20};
    diagram.SyncNameBoxes(tables, date);
    designer::TNameBox* b = box('M', 2);
    ASSERT_NE(b, nullptr);
    // Differs from the automatic split, which would cut after ten characters and leave a blank at
    // the end of the first line. An unwanted rewrite therefore shows up in the comparison below.
    b->nameLine1 = u("Lämpötila");
    b->nameLine2 = u("ulkona");
    b->posLine1 = u("TE01");
    b->posLine2 = u("A");
    b->terminalTexts[0] = u("1");
    diagram.SyncNameBoxes(tables, date);
    EXPECT_EQ(b->nameLine1, u("Lämpötila"));
    EXPECT_EQ(b->nameLine2, u("ulkona"));
    EXPECT_EQ(b->posLine1, u("TE01"));
    EXPECT_EQ(b->posLine2, u("A"));
    EXPECT_EQ(b->terminalTexts[0], u("1"));

    b->nameLine1 = u("Lämpötila");
    b->nameLine2 = u("ulkona"); // also joined without the blank
    // Joined directly, the two lines equal this name, so they count as unchanged. A rewrite would
    // have given "Lämpötilau" as the first line.
    tables.measure[2].name = u("Lämpötilaulkona");
    diagram.SyncNameBoxes(tables, date);
    EXPECT_EQ(b->nameLine1, u("Lämpötila"));
}

TEST_F(DiagramSync, RenameRewritesTheNameLinesAndKeepsThePositions) {
    tables.measure[0] = {u("Meno"), QString(), 20};
    diagram.SyncNameBoxes(tables, date);
    designer::TNameBox* b = box('M', 0);
    b->posLine1 = u("TE01");
    b->posLine2 = u("B");
    // The tenth character is the blank, which stays at the end of the first line.
    tables.measure[0].name = u("Menoveden lämpötila");
    diagram.SyncNameBoxes(tables, date);
    EXPECT_EQ(box('M', 0), b); // the same box
    EXPECT_EQ(b->nameLine1, u("Menoveden "));
    EXPECT_EQ(b->nameLine2, u("lämpötila"));
    EXPECT_EQ(b->posLine1, u("TE01"));
    EXPECT_EQ(b->posLine2, u("B"));
}

TEST_F(DiagramSync, EmptiedNameDeletesTheBox) {
    tables.relay[0] = {u("Pumppu"), QString(), 21};
    diagram.SyncNameBoxes(tables, date);
    ASSERT_NE(box('R', 0), nullptr);
    tables.relay[0].name.clear();
    diagram.SyncNameBoxes(tables, date);
    EXPECT_EQ(box('R', 0), nullptr);
}

TEST_F(DiagramSync, SetsTheDateOnlyOnTheFirstCallOfTheRun) {
    diagram.titles.Pvm = u("1.1.2020");
    diagram.SyncNameBoxes(tables, date);
    EXPECT_EQ(diagram.titles.Pvm, u("19.12.2026"));
    // A text that is no date, together with the changed day, exposes any second writing of the
    // field.
    diagram.titles.Pvm = u("käsin");
    today = QDate(2027, 1, 2);
    diagram.SyncNameBoxes(tables, date);
    EXPECT_EQ(diagram.titles.Pvm, u("käsin"));
    // Clearing still sets today's date, and a later sync leaves it alone.
    diagram.ClearDiagram(date);
    EXPECT_EQ(diagram.titles.Pvm, u("2.1.2027"));
    Diagram loaded; // as a load hands over a fresh diagram
    // The diagram is new but the TitleDate is the same one, so the memory of having set the date
    // must lie there and not in the diagram.
    loaded.titles.Pvm = u("tiedostosta");
    loaded.SyncNameBoxes(tables, date);
    EXPECT_EQ(loaded.titles.Pvm, u("tiedostosta"));
}

} // namespace

/*
 * Checks the slot rules of the entity list: naming, adding, deleting, editing, moving and
 * clearing. Small helpers build entities, fill a list through AddEntityRecord and read the short
 * names back in slot order, so the tests can state a whole list as names. Each test builds its own
 * lists and depends on no other.
 */
#include "designer/document/EntityList.h"
#include "designer/document/TestPrint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace designer;

namespace {

// The long name is derived from the short one, so a test has to set it only when it matters. The
// default mark makes a new entity, which deletion removes outright.
CONFIGSTRING entity(const char* shortName, const char* code, char mark = '+') {
    return CONFIGSTRING{mark, QString::fromUtf8(shortName),
                        QStringLiteral("Nimi ") + QString::fromUtf8(shortName),
                        QString::fromUtf8(code)};
}

EntityList listOf(const std::vector<std::string>& shortNames, char mark = '+') {
    EntityList list;
    // EXPECT and not ASSERT, because a fatal assertion can only stand in a function that returns
    // void.
    for (const std::string& s : shortNames)
        EXPECT_EQ(list.AddEntityRecord(entity(s.c_str(), "R1F01", mark)),
                  EntityList::AddResult::Added);
    return list;
}

std::vector<std::string> shortNames(const EntityList& list) {
    std::vector<std::string> out;
    // Reads no further than count(), so entities behind a gap would be missing from the result.
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list.at(i).shortName.toStdString());
    return out;
}

} // namespace

TEST(EntityList, NewShortNameTakesFirstFreeTwoDigits) {
    struct Case {
        std::vector<std::string> used;
        const char* expected;
    };
    // Only the last two characters of a name count, whatever stands before them: "VX-03" takes 3
    // just as "VO-03" does, and "12345" takes 45 alone.
    const Case cases[] = {
        {{}, "VO-01"},
        {{"VO-01", "VO-03"}, "VO-02"},
        {{"VO-01", "VO-02", "VO-03"}, "VO-04"},
        // Digits are compared exactly: 12345 no longer blocks 12, 23 or 34.
        {{"12345", "VO-01"}, "VO-02"},
        {{"VO-01", "VO-02", "VX-03"}, "VO-04"},
        // A name that does not end in two digits blocks nothing.
        {{"VO-1a"}, "VO-01"},
    };
    for (const Case& c : cases) {
        EntityList list = listOf(c.used);
        // Stops the test here if there is no name, since the next line dereferences the optional.
        ASSERT_TRUE(list.NewEntityShortName().has_value());
        EXPECT_EQ(*list.NewEntityShortName(), QString::fromUtf8(c.expected))
            << "used: " << c.used.size();
    }
}

TEST(EntityList, AlarmClockNameBlocksItsNumber) {
    std::vector<std::string> names;
    for (int n = 1; n <= 94; ++n)
        names.push_back(QStringLiteral("VO-%1").arg(n, 2, 10, QChar('0')).toStdString());
    // The loop takes 1 to 94 and this name takes 95 in spite of its other prefix, so 96 is the
    // first free number.
    names.push_back("TQ-95");
    EntityList list = listOf(names);
    EXPECT_EQ(*list.NewEntityShortName(), QStringLiteral("VO-96"));
}

TEST(EntityList, NoShortNameWhenAllNinetyNineAreTaken) {
    std::vector<std::string> names;
    // These names take every number from 01 to 99 and also fill every slot of the list.
    for (int n = 1; n <= 99; ++n)
        names.push_back(QStringLiteral("VO-%1").arg(n, 2, 10, QChar('0')).toStdString());
    EntityList list = listOf(names);
    EXPECT_FALSE(list.NewEntityShortName().has_value());
}

TEST(EntityList, AddStoresInFirstFreeSlotAndReplacesSlashes) {
    EntityList list;
    CONFIGSTRING e = entity("VO-01", "R1F01");
    e.longName = QStringLiteral("Pumppu 1/2");
    ASSERT_EQ(list.AddEntityRecord(e), EntityList::AddResult::Added);
    EXPECT_EQ(list.at(0).longName, QStringLiteral("Pumppu 1_2"));
    EXPECT_EQ(list.count(), 1);
}

TEST(EntityList, RefusesEmptyCodeText) {
    EntityList list;
    EXPECT_EQ(list.AddEntityRecord(entity("VO-01", "")), EntityList::AddResult::EmptyCode);
    EXPECT_EQ(list.count(), 0);
    // The refusal comes before a slot is touched, so slot 0 is still blank.
    EXPECT_TRUE(list.at(0).shortName.isEmpty());
}

TEST(EntityList, ReportsFullList) {
    EntityList list;
    // The same short name is added each time, which shows that the list accepts duplicates.
    for (int i = 0; i < EntityList::Size; ++i)
        ASSERT_EQ(list.AddEntityRecord(entity("VO-01", "X")), EntityList::AddResult::Added);
    EXPECT_TRUE(list.isFull());
    EXPECT_EQ(list.AddEntityRecord(entity("VO-02", "Y")), EntityList::AddResult::ListFull);
    // The refused entity has not overwritten the last slot.
    EXPECT_EQ(list.at(98).code, QStringLiteral("X"));
}

TEST(EntityList, DeleteRemovesNewEntitiesAndMarksOthers) {
    EntityList list;
    for (int i = 1; i <= EntityList::Size; ++i)
        list.AddEntityRecord(entity(
            QStringLiteral("VO-%1").arg(i, 2, 10, QChar('0')).toUtf8().constData(), "R1F01"));
    // Slot 50 holds VO-51, a new entity, so it leaves the list. Slot 49 below it stays, VO-52 to
    // VO-99 each move up by one, and slot 98 becomes a default entity with a blank mark.
    ASSERT_TRUE(list.DeleteEntity(50));
    EXPECT_EQ(list.count(), 98);
    EXPECT_EQ(list.at(49).shortName, QStringLiteral("VO-50"));
    EXPECT_EQ(list.at(50).shortName, QStringLiteral("VO-52"));
    EXPECT_EQ(list.at(97).shortName, QStringLiteral("VO-99"));
    EXPECT_EQ(list.at(98), CONFIGSTRING{});

    // With a blank mark the same call keeps the entity in its slot and only changes the mark.
    EntityList fromDevice = listOf({"VO-01", "VO-02"}, ' ');
    ASSERT_TRUE(fromDevice.DeleteEntity(0));
    EXPECT_EQ(fromDevice.count(), 2);
    EXPECT_EQ(fromDevice.at(0).mark, '-');

    // Two slots are in use, so 2 is the first index past the run.
    EXPECT_FALSE(fromDevice.DeleteEntity(2)); // not in use
    EXPECT_FALSE(fromDevice.DeleteEntity(-1));
}

TEST(EntityList, MarkAfterEdit) {
    const std::pair<char, char> cases[] = {{' ', '#'}, {'#', '#'}, {'-', '#'},
                                           {'!', '#'}, {'+', '+'}, {'D', '+'}};
    for (auto [before, after] : cases)
        EXPECT_EQ(EntityList::MarkAfterEdit(before), after) << "mark '" << before << "'";

    // An edit turns a deletion mark into a change mark, so the entity is no longer marked as
    // deleted.
    EntityList list = listOf({"VO-01"}, '-');
    // The '?' shows that the mark of the edit is ignored; the stored mark follows from the old
    // one.
    CONFIGSTRING edited = entity("VO-01", "R2F01", '?');
    ASSERT_TRUE(list.ReplaceEntity(0, edited));
    EXPECT_EQ(list.at(0).mark, '#');
    EXPECT_EQ(list.at(0).code, QStringLiteral("R2F01"));
    // Without a code text the edit is refused as a whole, and the slot keeps the code of the
    // earlier edit.
    edited.code.clear();
    EXPECT_FALSE(list.ReplaceEntity(0, edited));
    EXPECT_EQ(list.at(0).code, QStringLiteral("R2F01"));
}

TEST(EntityList, DragAndDropReorders) {
    struct Case {
        int source;
        int target; // -1: below the list
        std::vector<std::string> expected;
    };
    // The number in each name equals its starting slot, so the expected lists can be read as slot
    // orders.
    const std::vector<std::string> start = {"VO-00", "VO-01", "VO-02", "VO-03",
                                            "VO-04", "VO-05", "VO-06"};
    // The target names the entity to land above, counted before the move. In 2 to 5, VO-02 lands
    // above VO-05 and so ends in slot 4. In 3 to 4 it already stands there, so nothing changes.
    const Case cases[] = {
        {5, 2, {"VO-00", "VO-01", "VO-05", "VO-02", "VO-03", "VO-04", "VO-06"}},
        {2, 5, {"VO-00", "VO-01", "VO-03", "VO-04", "VO-02", "VO-05", "VO-06"}},
        {1, -1, {"VO-00", "VO-02", "VO-03", "VO-04", "VO-05", "VO-06", "VO-01"}},
        {0, 0, start},
        {3, 4, start}, // just above the next node: stays
        {6, 0, {"VO-06", "VO-00", "VO-01", "VO-02", "VO-03", "VO-04", "VO-05"}},
    };
    for (const Case& c : cases) {
        EntityList list = listOf(start);
        // The return value is not looked at; the order alone decides.
        list.MoveEntity(c.source, c.target);
        EXPECT_EQ(shortNames(list), c.expected) << c.source << " -> " << c.target;
    }
}

TEST(EntityList, ClearTextsKeepsMarks) {
    EntityList list = listOf({"VO-01"}, '-');
    list.clearTexts();
    // The code text is what makes a slot count as used, so a mark left behind does not keep it in
    // the list.
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.at(0).mark, '-');
}

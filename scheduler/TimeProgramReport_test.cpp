/*
 * Compares the lines the report code returns with texts written out by hand, first one list at a
 * time, then a whole report with the height of each line. The list tests start from a program with
 * no row in use, switch on the rows they need and pass it to one list function, so the expected
 * text holds just those rows. The whole-report test puts its expected lines together from blocks
 * in printing order: the title and device data, then one block for each program within the count.
 * The tests share helpers but no state.
 */
#include "scheduler/TimeProgramReport.h"

#include <gtest/gtest.h>

using namespace scheduler;
using common::ReportLine;
using common::ReportSizeUnit;

namespace {

// These are state codes as the report reads them: 0 prints as OFF, 100 as ON and 50 as PUOLI.
constexpr uint8_t kOff = 0, kOn = 100, kPuoli = 50;
// Bit 0 is Monday and bit 6 is Sunday: 0x1F sets bits 0 to 4, MA to PE, and 0x60 sets bits 5 and
// 6, LA and SU.
constexpr uint8_t kMondayToFriday = 0x1F, kWeekend = 0x60;

// A program with every row unused.
TTimeProgram Unused(const std::string& id = "Q1", const std::string& name = "Valot") {
    // The state is what marks a row as unused. The zero times and dates stay in place, and the
    // lists must still come out empty.
    TTimeProgram p;
    p.Id = id;
    p.Name = name;
    p.Type = kThreeStateProgram;
    p.WeekStates.fill(kUnusedState);
    p.SpecialStates.fill(kUnusedState);
    p.ExceptionStates.fill(kUnusedState);
    p.WeekTimes.fill("00:00");
    p.SpecialTimes.fill("00:00");
    p.ExceptionDates.fill("00.00");
    p.ExceptionTimes.fill("00:00");
    return p;
}

// The row comes into use through a state other than kUnusedState; with days 0 it is still printed,
// just without a day.
void Week(TTimeProgram& p, int row, uint8_t days, const char* time, uint8_t state) {
    p.WeekDays[row] = days;
    p.WeekTimes[row] = time;
    p.WeekStates[row] = state;
}

QStringList L(std::initializer_list<const char*> texts) {
    QStringList out;
    for (const char* t : texts)
        out << QString::fromUtf8(t);
    return out;
}

// Days print as runs: 0x05 sets bits 0 and 2, which do not touch, and gives "MA KE", while 0x03
// sets bits 0 and 1 and gives "MA - TI". 0x71 sets bits 0, 4, 5 and 6: Sunday and Monday are both
// ticked, yet the text is "MA PE - SU" because a run stops at bit 6.
TEST(TimeProgramReport, WeeklyDayRunsAndJoining) {
    struct Case {
        const char* what;
        std::function<void(TTimeProgram&)> rows;
        QStringList lines;
    };
    // A finished line loses the "/ " after its last entry but keeps the blank before it, so the
    // expected texts end in a space. The length test is "more than 80": four entries of 20
    // characters make exactly 80 and leave the line open for a fifth.
    const Case cases[] = {
        {"nothing used", [](TTimeProgram&) {}, {}},
        {"weekdays and the weekend join into one line",
         [](TTimeProgram& p) {
             Week(p, 0, kMondayToFriday, "06:00", kOn);
             Week(p, 1, kWeekend, "08:00", kOn);
         },
         L({"\t\tMA - PE  06:00 ON / LA - SU  08:00 ON "})},
        {"single days apart", [](TTimeProgram& p) { Week(p, 0, 0x05, "07:15", kOff); },
         L({"\t\tMA KE  07:15 OFF "})},
        {"two days in a row are a run", [](TTimeProgram& p) { Week(p, 0, 0x03, "07:15", kPuoli); },
         L({"\t\tMA - TI  07:15 PUOLI "})},
        {"Sunday ends a run, no wrap to Monday",
         [](TTimeProgram& p) { Week(p, 0, 0x71, "22:00", kOff); },
         L({"\t\tMA PE - SU  22:00 OFF "})},
        {"no day ticked", [](TTimeProgram& p) { Week(p, 2, 0, "12:00", kOn); },
         L({"\t\t 12:00 ON "})},
        {"unused rows between, used last row flushes",
         [](TTimeProgram& p) {
             // The unused rows 4 to 12 leave no gap or extra separator between the two entries,
             // and the line is far below 80 characters, so it comes out because the rows end, not
             // because it is full.
             Week(p, 3, 0x7F, "05:00", kOn);
             Week(p, 13, 0x40, "23:00", kOff);
         },
         L({"\t\tMA - SU  05:00 ON / SU  23:00 OFF "})},
        {"a line closes once past 80 characters",
         [](TTimeProgram& p) {
             // "MA - PE  06:00 ON / " is 20 characters: the fifth entry makes 100.
             for (int r = 0; r < 6; ++r)
                 Week(p, r, kMondayToFriday, "06:00", kOn);
         },
         L({"\t\tMA - PE  06:00 ON / MA - PE  06:00 ON / MA - PE  06:00 ON / MA - PE  06:00 ON / "
            "MA - PE  06:00 ON ",
            "\t\tMA - PE  06:00 ON "})},
    };
    for (const Case& c : cases) {
        // A fresh program for each case keeps the rows of one case out of the next.
        TTimeProgram p = Unused();
        c.rows(p);
        EXPECT_EQ(report::WeeklyLines(p), c.lines) << c.what;
    }
}

// An entry "06:00 ON / " has 11 characters: seven make 77 and leave the line open, the eighth
// makes 88 and closes it. The two entries left over form the second line.
TEST(TimeProgramReport, TenSpecialDaysMakeAFullLineOfEightAndOneOfTwo) {
    TTimeProgram p = Unused();
    p.SpecialStates.fill(kOn);
    p.SpecialTimes.fill("06:00");
    const QString eight = QString("06:00 ON / ").repeated(8);
    EXPECT_EQ(report::SpecialLines(p),
              (QStringList{"\t\t" + eight.chopped(2), "\t\t06:00 ON / 06:00 ON "}));
}

// The length is checked after an entry is added, not before. Seven entries make 77 characters, so
// the eighth still goes on the same line and brings it to 91, although it does not fit within 80.
TEST(TimeProgramReport, AnEntryIsNeverSplit) {
    TTimeProgram p = Unused();
    p.Type = kAlarmProgram;
    // Seven entries of 11 characters and one of 14: the one line is 91 long.
    for (int r = 0; r < 7; ++r) {
        p.SpecialStates[r] = kOn;
        p.SpecialTimes[r] = "06:00";
    }
    p.SpecialStates[7] = 175; // "1,2,3"
    p.SpecialTimes[7] = "07:00";
    const QStringList lines = report::SpecialLines(p);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith("07:00 1,2,3 ")) << lines[0].toStdString();
    // 82 is the limit of 80 plus the two tabs in front, so a greater size proves that the line ran
    // past the limit.
    EXPECT_GT(lines[0].size(), 82);
}

// A day code replaces the whole day's program, so the time stored in its row is left out of the
// text: row 0 holds 06:00 but prints "24.12 KE". An ordinary state and AUTO keep the time. Rows 2
// and 3 are unused and skipped.
TEST(TimeProgramReport, ExceptionDaysPrintNoTime) {
    TTimeProgram p = Unused();
    p.ExceptionDates[0] = "24.12";
    p.ExceptionTimes[0] = "06:00";
    p.ExceptionStates[0] = 248; // KE
    p.ExceptionDates[1] = "31.12";
    p.ExceptionTimes[1] = "18:30";
    p.ExceptionStates[1] = 25; // 1
    p.ExceptionDates[4] = "01.01";
    p.ExceptionTimes[4] = "00:00";
    p.ExceptionStates[4] = 253; // EP
    p.ExceptionDates[5] = "06.01";
    p.ExceptionTimes[5] = "09:00";
    p.ExceptionStates[5] = 254; // AUTO keeps its time
    EXPECT_EQ(report::ExceptionLines(p),
              (QStringList{"\t\t24.12 KE / 31.12 18:30 1 / 01.01 EP / 06.01 09:00 AUTO "}));
}

TEST(TimeProgramReport, StateAndModeTexts) {
    const auto& names = report::StateNames();
    const std::pair<int, const char*> states[] = {
        {0, "OFF"},    {50, "PUOLI"},  {100, "ON"}, {246, "MA"}, {252, "SU"}, {253, "EP"},
        {254, "AUTO"}, {25, "1"},      {51, "2"},   {101, "3"},  {75, "1,2"}, {125, "1,3"},
        {150, "2,3"},  {175, "1,2,3"}, {255, ""},   {1, ""},     {99, ""},
    };
    for (const auto& [code, text] : states)
        EXPECT_EQ(names[static_cast<size_t>(code)], QString::fromLatin1(text)) << code;
    // Counting the codes that have a word catches a stray entry the list above does not name: 3
    // for OFF, PUOLI and ON, 7 weekdays, EP and AUTO, and 7 number combinations make 19.
    int named = 0;
    for (const QString& n : names)
        named += n.isEmpty() ? 0 : 1;
    EXPECT_EQ(named, 19);

    // A timed or continuous mode is a base plus a state code: 256 + 50 = 306 is Ajastin PUOLI and
    // 512 + 100 = 612 is Jatkuva ON. A sum with another state, such as 257, has no text.
    const std::pair<int, const char*> modes[] = {
        {0, "Auto"},
        {256, "Ajastin OFF"},
        {306, "Ajastin PUOLI"},
        {356, "Ajastin ON"},
        {512, "Jatkuva OFF"},
        {562, "Jatkuva PUOLI"},
        {612, "Jatkuva ON"},
        {3, ""},
        {257, ""},
        {65535, ""},
    };
    for (const auto& [code, text] : modes)
        EXPECT_EQ(report::ModeText(static_cast<uint16_t>(code)), QString::fromLatin1(text)) << code;
}

std::vector<ReportLine> Px(std::initializer_list<std::pair<const char*, int>> lines) {
    std::vector<ReportLine> out;
    for (const auto& [text, height] : lines)
        out.push_back({QString::fromUtf8(text), height, ReportSizeUnit::Pixels});
    return out;
}

// Runs two programs through the report, one with a row in each list and one with none, so both the
// filled and the empty form of a program block are compared.
TEST(TimeProgramReport, LinesAndHeightsOfAWholeReport) {
    std::array<TTimeProgram, kMaxPrograms> programs{};
    // The name is held as single-byte text, where \xE4 is "ä". The title expects "LÄMMITYS", so
    // the text has to be decoded before it is put in capitals.
    programs[0] = Unused("Q1", "L\xE4mmitys");
    programs[0].Mode = 3; // shown as "Auto" on the page, printed as nothing
    Week(programs[0], 0, kMondayToFriday, "06:00", kOn);
    Week(programs[0], 1, kWeekend, "08:00", kOn);
    programs[0].SpecialStates[0] = kOff;
    programs[0].SpecialTimes[0] = "22:00";
    programs[0].ExceptionDates[9] = "24.12";
    programs[0].ExceptionStates[9] = 248;
    programs[1] = Unused("Q3", "Valot");
    programs[1].Mode = 356;
    // This program lies past the count of 2 given to BuildReport and must leave no line.
    programs[2] = Unused("Q4", "never printed");
    FileHeader header;
    SetHeaderDefaults(header);
    header.Owner = "As Oy \xC4ij\xE4";
    header.Address = "Koivukuja 3";

    const auto lines = report::BuildReport(programs, 2, header, "19.12.2026");
    // Builds the expected block of one program. The headings and blank lines are there even when a
    // list is empty; an empty list just adds no rows between them.
    auto program = [](const char* title, const char* mode, std::vector<ReportLine> week,
                      std::vector<ReportLine> special, std::vector<ReportLine> exceptions) {
        std::vector<ReportLine> out = Px({{title, 14},
                                          {"", 14},
                                          {"\tOhjaustapa:", 12},
                                          {"", 12},
                                          {mode, 12},
                                          {"", 12},
                                          {"\tViikko-ohjelma:", 12},
                                          {"", 12}});
        auto add = [&out](const std::vector<ReportLine>& more) {
            out.insert(out.end(), more.begin(), more.end());
        };
        add(week);
        add(Px({{"", 10}, {"\tErikoispäiväohjelma:", 12}, {"", 12}}));
        add(special);
        add(Px({{"", 10}, {"\tPoikkeuskalenteri:", 12}, {"", 12}}));
        add(exceptions);
        add(Px({{"", 10}, {"", 10}}));
        return out;
    };
    std::vector<ReportLine> expected = Px({
        {"", 11},
        {"\tKELVO VX-310", 19},
        {"\tAIKAOHJELMAT                  19.12.2026", 11},
        {"", 11},
        {"", 11},
        {"", 11},
        {"\tLAITTEEN TIEDOT", 14},
        {"", 14},
        {"\t\tLAITETUNNUS:\t\tVX01", 10},
        {"\t\tVÄYLÄOSOITE:\t\tMaster", 10},
        {"\t\tOMISTAJA:\t\tAs Oy Äijä", 10},
        {"\t\tOSOITE: \t\tKoivukuja 3", 10},
        {"\t\tHUOLTOKOODI:\t\t****", 10},
        {"", 10},
    });
    for (const auto& part :
         {program("\tQ1:LÄMMITYS", "\t\t", Px({{"\t\tMA - PE  06:00 ON / LA - SU  08:00 ON ", 10}}),
                  Px({{"\t\t22:00 OFF ", 10}}), Px({{"\t\t24.12 KE ", 10}})),
          program("\tQ3:VALOT", "\t\tAjastin ON", {}, {}, {})})
        expected.insert(expected.end(), part.begin(), part.end());
    // The sizes must match before the loop, which indexes both vectors; ASSERT ends the test here
    // and prints the whole report instead.
    ASSERT_EQ(lines.size(), expected.size()) << common::ReportText(lines).toStdString();
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << i << ": " << lines[i].text.toStdString();
}

// With Master at 0 the bus address line shows the number in place of the word "Master".
TEST(TimeProgramReport, ASlavePrintsItsBusAddress) {
    std::array<TTimeProgram, kMaxPrograms> programs{};
    FileHeader header;
    SetHeaderDefaults(header);
    header.Master = 0;
    header.BusAddress = 7;
    // The code prints as one asterisk for each character, two here. The date 1.1.2027 has no "12"
    // in it, so finding "12" in the text would mean that the code itself was printed.
    header.ServiceCode = "12";
    const QString text = common::ReportText(report::BuildReport(programs, 0, header, "1.1.2027"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("\t\tVÄYLÄOSOITE:\t\t7\n")));
    EXPECT_TRUE(text.contains("\t\tHUOLTOKOODI:\t\t**\n"));
    EXPECT_FALSE(text.contains("12"));
    EXPECT_FALSE(text.contains("Ohjaustapa")) << "no programs, no program part";
}

} // namespace

/*
 * Checks the report line by line, first as one whole report built from the Koivu model, then
 * through small cases that each look at one rule. The whole report fixes order, spacing and text
 * sizes; the cases state only which lines must appear and which text must not.
 */
#include "setpoints/SetpointReport.h"

#include <gtest/gtest.h>

using namespace setpoints;
using common::ReportLine;

namespace {

// Holds one example of each thing the report leaves out: a nameless row between two named ones, a
// page with only an empty row, and a measurement after an empty one. The three filled relays have
// both cells, only the inversion, and only the delay.
SetpointModel Koivu() {
    SetpointModel m;
    m.owner = QStringLiteral("As Oy Koivu");
    m.address = QStringLiteral("Koivukuja 3");
    m.pages = {
        {QStringLiteral("TK-01"),
         QString::fromUtf8("TK-01 Lämmitys=M1F01R1F29"),
         {{"T1", "21.5", QString::fromUtf8("°C"), ""}, {"", "7", "x", ""}, {"TILA", "ON", "", ""}}},
        {QStringLiteral("VA-01"), QStringLiteral("VA-01 Valot 50%=M2F27"), {{"", "", "", ""}}},
    };
    m.measurements = {{"ALARAJA", "-20", QString::fromUtf8("°C"), "M1"},
                      {"", "", "", ""},
                      {"YLARAJA", "50", "C", "M1"}};
    m.relays[0] = {"12", "1"};
    m.relays[2] = {"", "0"};
    m.relays[4] = {"5", ""};
    return m;
}

} // namespace

TEST(SetpointReport, LinesAndSizesOfAWholeReport) {
    const ReportDevice device{"VX01", "4826", true, "0"};
    const std::vector<ReportLine> lines = BuildSetpointReport(device, Koivu(), "7.3.2026");
    // The sizes are written as numbers, not taken from the report's constants, so changing a
    // constant fails here. YLARAJA is absent because the empty row before it ends the
    // measurements, and R2, R4 and R6 because both their cells are empty.
    const std::vector<ReportLine> expected = {
        {"", 11},
        {"\tKELVO VX-310", 19},
        {"\tASETUSARVOT                   7.3.2026", 11},
        {"", 11},
        {"\tLAITTEEN TIEDOT", 14},
        {"\t\tLAITETUNNUS:     VX01", 11},
        {QString::fromUtf8("\t\tVÄYLÄOSOITE:     Master"), 11},
        {"\t\tOMISTAJA:        As Oy Koivu", 11},
        {"\t\tOSOITE:          Koivukuja 3", 11},
        {"\t\tHUOLTOKOODI:     ****", 11},
        {"", 11},
        {"\tASETUSARVOT", 14},
        {"", 11},
        {QString::fromUtf8("\tTK-01 Lämmitys=M1F01R1F29"), 11},
        {QString::fromUtf8("\t\tT1 = 21.5 °C"), 11},
        {"\t\tTILA = ON ", 11},
        {"", 11},
        {"\tVA-01 Valot 50%=M2F27", 11},
        {"", 11},
        {"\tASETELTAVAT MITTAUKSET", 14},
        {QString::fromUtf8("\t\tM1: ALARAJA = -20 °C"), 11},
        {"", 11},
        {"\tRELEIDEN ASETUKSET", 14},
        {"\t\tRele R1:", 11},
        {QString::fromUtf8("\t\tPäästöhidastus = 12 s"), 11},
        {"\t\tInvertointi = 1", 11},
        {"", 11},
        {"\t\tRele R3:", 11},
        {"", 11},
        {"\t\tInvertointi = 0", 11},
        {"", 11},
        {"\t\tRele R5:", 11},
        {QString::fromUtf8("\t\tPäästöhidastus = 5 s"), 11},
        {"", 11},
        {"", 11},
    };
    // Compared as text first, because a failure then prints readable lines. The check after it
    // compares the report lines themselves.
    EXPECT_EQ(common::ReportText(lines).toStdString(), common::ReportText(expected).toStdString());
    EXPECT_EQ(lines, expected);
}

TEST(SetpointReport, EdgeCases) {
    struct Case {
        const char* what;
        ReportDevice device;
        SetpointModel model;
        std::vector<QString> present;
        std::vector<QString> absent;
    };
    SetpointModel twoLines;
    // CR LF and a lone LF in one definition must each give one blank.
    twoLines.pages = {{"AB-01", "AB-01 kaksi\r\nriviä=M1\nR2", {}}};
    SetpointModel emptyFirstMeasurement;
    emptyFirstMeasurement.measurements = {{"", "", "", ""}, {"N", "1", "", "M2"}};
    SetpointModel nothing;
    // A case that leaves its device empty gets the defaults, so it prints as a master without a
    // service code.
    const Case cases[] = {
        {"a slave prints its address",
         {"VX02", "1", false, "3"},
         nothing,
         {QString::fromUtf8("\t\tVÄYLÄOSOITE:     3"), "\t\tHUOLTOKOODI:     *"},
         {"Master"}},
        {"the code never prints",
         {"VX01", "98765", true, "0"},
         nothing,
         {"\t\tHUOLTOKOODI:     *****"},
         {"98765"}},
        {"no code, no stars", {"VX01", "", true, "0"}, nothing, {"\t\tHUOLTOKOODI:     "}, {"*"}},
        {"a line end in a definition is a blank",
         {},
         twoLines,
         {QString::fromUtf8("\tAB-01 kaksi riviä=M1 R2")},
         {}},
        {"measurements stop at the first empty row", {}, emptyFirstMeasurement, {}, {"M2: N"}},
        {"no relay with a cell prints no relay", {}, nothing, {"\tRELEIDEN ASETUKSET"}, {"Rele R"}},
    };
    for (const Case& c : cases) {
        const QString text = common::ReportText(BuildSetpointReport(c.device, c.model, "1.1.2026"));
        const QStringList lines = text.split(u'\n');
        // A wanted line must match in full, so a second star after "HUOLTOKOODI:     *" would
        // fail.
        for (const QString& line : c.present)
            EXPECT_TRUE(lines.contains(line)) << c.what << ": " << line.toStdString();
        // Unwanted text is searched for in the whole report, so it is found in the middle of a
        // line too.
        for (const QString& part : c.absent)
            EXPECT_FALSE(text.contains(part)) << c.what << ": " << part.toStdString();
    }
}

/*
 * Checks the text helpers against fixed inputs and results. For the exchange, each table row
 * scripts what the writes and reads return, and the callbacks each add a letter to a trace, so one
 * string comparison proves both which steps ran and in what order. The masking rows go through the
 * byte and the QString overload alike, with one more QString check for letters beyond ASCII.
 */
#include "common/TextExchange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace common {
namespace {

// Each row: what each write and read attempt gives, in order, and the steps that must run.
struct PassCase {
    const char* name;
    // Results are used up from the front, and an attempt past the end of the list counts as
    // failed.
    std::vector<bool> writes;
    std::vector<bool> reads;
    bool succeeds;
    std::string trace; // W write, R read, r after a failed read, w after a failed write, G give up
};

class ExchangePasses : public ::testing::TestWithParam<PassCase> {};

TEST_P(ExchangePasses, FollowTheThreePassRule) {
    const PassCase& c = GetParam();
    std::string trace;
    // Writes and reads are counted apart, because a failed write uses up no read result.
    size_t w = 0, r = 0;
    ExchangeSteps steps;
    steps.write = [&] {
        trace += 'W';
        // The size test comes first, so an extra attempt returns false instead of reading past the
        // vector.
        return w < c.writes.size() && c.writes[w++];
    };
    steps.read = [&] {
        trace += 'R';
        return r < c.reads.size() && c.reads[r++];
    };
    steps.afterFailedRead = [&] { trace += 'r'; };
    steps.afterFailedWrite = [&] { trace += 'w'; };
    steps.giveUp = [&] { trace += 'G'; };
    EXPECT_EQ(ExchangeInPasses(steps), c.succeeds) << c.name;
    EXPECT_EQ(trace, c.trace) << c.name;
}

// In "write fails then read fails", the failed write moves pass 0 to 1 and the failed read moves 1
// to 3. The loop then ends without giveUp, so the trace has no G. With three failed writes the
// last one falls on pass 2 and gives G instead of w.
INSTANTIATE_TEST_SUITE_P(
    Table, ExchangePasses,
    ::testing::Values(PassCase{"first pass answers", {true}, {true}, true, "WR"},
                      // A failed read counts twice: the second pass is the last one.
                      PassCase{"read fails once", {true, true}, {false, true}, true, "WRrWR"},
                      PassCase{"read fails twice", {true, true}, {false, false}, false, "WRrWRr"},
                      PassCase{"writes fail", {false, false, false}, {}, false, "WwWwWG"},
                      PassCase{
                          "write fails then read fails", {false, true}, {false}, false, "WwWRr"},
                      PassCase{"write fails then answers", {false, true}, {true}, true, "WwWR"}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "first pass
        // answers" becomes "first_pass_answers".
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(TextExchange, PositionsAreOneBased) {
    EXPECT_EQ(pos1("Virhe! x", "Virhe!"), 1);
    EXPECT_EQ(pos1("A: Virhe!", "Virhe!"), 4);
    EXPECT_EQ(pos1("abc", "x"), 0);
    // The start at 2 skips the match at 1 and finds the next one at 4.
    EXPECT_EQ(pos1("abcabc", "abc", 2), 4);
    EXPECT_EQ(pos1("abc", "abc", 0), 1);
}

TEST(TextExchange, PagesAreNumberedAfterTheFirst) {
    EXPECT_EQ(PageCommand(0, "TOIMINNOT", false), "ACO TOIMINNOT");
    EXPECT_EQ(PageCommand(3, "TOIMINNOT", false), "ACO 3 TOIMINNOT");
    EXPECT_EQ(PageCommand(0, "4826 MITT", true), "ACO 0 4826 MITT");
}

TEST(TextExchange, FunctionNamesWithOrWithoutABlankAfterEachSlash) {
    using Names = QList<QByteArray>;
    // The row with length 23 has 22 visible characters and a trailing zero byte. The length must
    // be given, since a plain literal would end at the zero byte and leave the trimming untested.
    const struct {
        QByteArray page;
        Names names;
    } table[] = {
        {"TOIMINNOT: VO-01/VO-02/TK-01", {"VO-01", "VO-02", "TK-01"}},
        {"TOIMINNOT: VO-01/ VO-02/ TK-01", {"VO-01", "VO-02", "TK-01"}},
        {QByteArray("TOIMINNOT: VO-01/VO-02\0", 23), {"VO-01", "VO-02"}},
        {"ACO 1 TOIMINNOT: VO-01/ TK-", {"VO-01"}}, // a last name cut short is none
        {"TOIMINNOT: ", {}},
        {"Ei toimintoja", {}},
    };
    for (const auto& row : table)
        EXPECT_EQ(FunctionNames(row.page), row.names) << row.page.constData();
}

} // namespace
} // namespace common

TEST(TextExchange, SecretsAreMaskedOnlyAsWholeTokens) {
    struct Case {
        const char* text;
        const char* secret;
        const char* masked;
    };
    // In "48264826 4826" the first match has a digit after it and the second a digit before it, so
    // just the last one is masked. A slash is neither letter nor digit, so both halves of
    // "4826/4826" are masked.
    const Case cases[] = {
        {"VX01 4826 ASETUSARVOT", "4826", "VX01 **** ASETUSARVOT"},
        {"4826", "4826", "****"},
        {"SARJA 148261 KOODI 4826.", "4826", "SARJA 148261 KOODI ****."},
        {"A4826 4826B 4826/4826", "4826", "A4826 4826B ****/****"},
        {"ei koodia", "", "ei koodia"},
        {"48264826 4826", "4826", "48264826 ****"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(common::MaskWholeTokens(QByteArray(c.text), QByteArray(c.secret)),
                  QByteArray(c.masked))
            << c.text;
        EXPECT_EQ(common::MaskWholeTokens(QString::fromUtf8(c.text), QString::fromUtf8(c.secret)),
                  QString::fromUtf8(c.masked))
            << c.text;
    }
    // Letters beyond ASCII border a token in a text as well.
    EXPECT_EQ(common::MaskWholeTokens(QStringLiteral("Ä4826 ö 4826"), QStringLiteral("4826")),
              QStringLiteral("Ä4826 ö ****"));
}

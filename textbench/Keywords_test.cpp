/*
 * Checks how keywords become commands and how keyword files are read. The table-driven test feeds
 * one row at a time through QuestionFor and ComposeCommand; the single tests cover the repair of a
 * doubled Q, the order of the built-in list, and loading from a temporary folder and from the
 * shipped one.
 */
#include "textbench/Keywords.h"

#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace textbench;

namespace {

// One row holds what is picked and typed, then the question and the command that must follow. The
// strings are UTF-8 and have to go through fromUtf8, or a keyword with Ä would not match.
struct ComposeCase {
    KeywordModel model;
    const char* keyword;
    const char* answer;
    KeywordQuestion question;
    const char* command;
};

class Composing : public ::testing::TestWithParam<ComposeCase> {};

} // namespace

TEST_P(Composing, GivesTheCommandTheControllerExpects) {
    const ComposeCase& c = GetParam();
    const QString keyword = QString::fromUtf8(c.keyword);
    // The question is checked apart from the command: ComposeCommand takes the answer as given and
    // does not look at whether it was asked for.
    EXPECT_EQ(QuestionFor(c.model, keyword), c.question);
    Composition composition;
    composition.model = c.model;
    composition.keyword = keyword;
    // The same identifier and code serve all rows, including the slave rows, whose commands must
    // contain neither.
    composition.masterId = QStringLiteral("VX01");
    composition.serviceCode = QStringLiteral("4826");
    composition.answer = QString::fromUtf8(c.answer);
    EXPECT_EQ(ComposeCommand(composition), QString::fromUtf8(c.command));
}

// The VX310 rows cross two independent rules: code and number (VIIKKO-OHJELMA), number alone
// (POIK.KALENTERI), code alone (ASETUSARVOT) and neither (TILATIETO). Near misses such as
// HÄLYTYKSET beside HÄL.NUMEROT, or AIKAOHJAUKSET beside OHJELMOINTI, pin down which part of a
// word calls for the code.
INSTANTIATE_TEST_SUITE_P(
    Keywords, Composing,
    ::testing::Values(
        ComposeCase{KeywordModel::VX310, "TILATIETO", "", KeywordQuestion::None, "VX01 TILATIETO"},
        ComposeCase{KeywordModel::VX310, "ASETUSARVOT", "", KeywordQuestion::None,
                    "VX01 4826 ASETUSARVOT"},
        ComposeCase{KeywordModel::VX310, "VIIKKO-OHJELMA", "1", KeywordQuestion::ProgramNumber,
                    "VX01 4826 VIIKKO-OHJELMA Q1"},
        ComposeCase{KeywordModel::VX310, "POIK.KALENTERI", "q2", KeywordQuestion::ProgramNumber,
                    "VX01 POIK.KALENTERI Q2"},
        ComposeCase{KeywordModel::VX310, "OHJAUSTAPA", "Q3", KeywordQuestion::ProgramNumber,
                    "VX01 OHJAUSTAPA Q3"},
        ComposeCase{KeywordModel::VX310, "EP-OHJELMA", "4", KeywordQuestion::ProgramNumber,
                    "VX01 4826 EP-OHJELMA Q4"},
        // A cancelled number still ends in " Q".
        ComposeCase{KeywordModel::VX310, "VIIKKO-OHJELMA", "", KeywordQuestion::ProgramNumber,
                    "VX01 4826 VIIKKO-OHJELMA Q"},
        ComposeCase{KeywordModel::VX310, "HÄL.NUMEROT", "", KeywordQuestion::None,
                    "VX01 4826 HÄL.NUMEROT"},
        ComposeCase{KeywordModel::VX310, "HÄLYTYKSET", "", KeywordQuestion::None,
                    "VX01 HÄLYTYKSET"},
        ComposeCase{KeywordModel::VX310, "AIKAOHJAUKSET", "", KeywordQuestion::None,
                    "VX01 AIKAOHJAUKSET"},
        ComposeCase{KeywordModel::VX310, "OHJELMOINTI", "", KeywordQuestion::None,
                    "VX01 4826 OHJELMOINTI"},
        ComposeCase{KeywordModel::VX310, "SUOJAUS", "", KeywordQuestion::None, "VX01 4826 SUOJAUS"},
        ComposeCase{KeywordModel::VX115, "KELLONAIKA", "AB 12", KeywordQuestion::SlaveId,
                    "AB12 KELLONAIKA"},
        // Slaves get no code and no upper-casing.
        ComposeCase{KeywordModel::VX220, "ASETUSARVOT", " cd 34 ", KeywordQuestion::SlaveId,
                    "cd34 ASETUSARVOT"}));

TEST(Keywords, TheDoubledQIsRepairedInTheNumberNotInTheIdentifier) {
    Composition c;
    c.keyword = QStringLiteral("VIIKKO-OHJELMA");
    // This identifier stands before the number, so a repair over the whole command would hit it
    // first and give "Q01" with "QQ5" left at the end.
    c.masterId = QStringLiteral("QQ01");
    c.serviceCode = QStringLiteral("4826");
    c.answer = QStringLiteral("q5");
    EXPECT_EQ(ComposeCommand(c), QStringLiteral("QQ01 4826 VIIKKO-OHJELMA Q5"));
    // The small letters come out as VX01, because a command with a program number is upper-cased
    // as a whole.
    c.masterId = QStringLiteral("vx01");
    c.answer = QStringLiteral("qq5");
    // Only the first Q of the first pair goes, as when one Q too many was typed.
    EXPECT_EQ(ComposeCommand(c), QStringLiteral("VX01 4826 VIIKKO-OHJELMA QQ5"));
}

TEST(Keywords, TheBuiltInListComesInItsOrder) {
    const QStringList list = BuiltInKeywords();
    // Only the size and three places are sampled here; the comparison with the VX310 file in the
    // last test covers the whole order.
    ASSERT_EQ(list.size(), 16);
    EXPECT_EQ(list.first(), QStringLiteral("YLEISTIEDOT"));
    EXPECT_EQ(list.at(8), QStringLiteral("HÄLYTYKSET"));
    EXPECT_EQ(list.last(), QStringLiteral("SUOJAUS"));
}

TEST(Keywords, AFileIsReadAsWindows1252LinesAndAMissingOneIsNamed) {
    vxtest::TempFolder folder("keywords");
    // The byte C4 is Ä in Windows-1252 but no valid UTF-8 before an L, so the keyword comes out
    // right only with the proper decoding. The same file also tries a blank line, outer spaces and
    // a last line without a line end.
    vxtest::writeFile(folder.file("VX-220 keywords.txt"),
                      "YLEISTIEDOT\r\nH\xC4LYTYKSET\r\n\r\n  TILATIETO \r\nMITTAUKSET");
    QString message;
    const auto list =
        LoadKeywordFile(QString::fromStdString(folder.path()), KeywordModel::VX220, &message);
    ASSERT_TRUE(list.has_value()) << message.toStdString();
    EXPECT_EQ(*list, (QStringList{QStringLiteral("YLEISTIEDOT"), QStringLiteral("HÄLYTYKSET"),
                                  QStringLiteral("TILATIETO"), QStringLiteral("MITTAUKSET")}));

    EXPECT_FALSE(
        LoadKeywordFile(QString::fromStdString(folder.path()), KeywordModel::VX115, &message));
    EXPECT_EQ(message, QStringLiteral("Tiedostoa 'VX-115 keywords.txt' ei löydy"));
}

TEST(Keywords, TheShippedFilesLoad) {
    const QString folder = QString::fromStdString(vxtest::binFolder() + "/VX310TextBench");
    for (KeywordModel model : {KeywordModel::VX310, KeywordModel::VX220, KeywordModel::VX115}) {
        QString message;
        const auto list = LoadKeywordFile(folder, model, &message);
        ASSERT_TRUE(list.has_value()) << message.toStdString();
        EXPECT_TRUE(list->contains(QStringLiteral("TILATIETO")));
        EXPECT_TRUE(list->contains(QStringLiteral("HÄLYTYKSET")));
    }
    // Dereferenced without a check because the loop above has already ended the test if this file
    // does not load. It also shows that `message` may be null.
    EXPECT_EQ(*LoadKeywordFile(folder, KeywordModel::VX310, nullptr), BuiltInKeywords());
}

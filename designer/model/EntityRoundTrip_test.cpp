// Whatever the parser accepts, the generator writes back whole: random runs of valid tokens (every
// point letter, function code and block type), and for every line that parses, the regenerated
// line parses to the same tree of nodes. A line the generator cannot write back must be refused
// by the parser instead.

#include "designer/model/TestPrinting.h"
#include "designer/model/TkTable.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

// The function codes of each kind of token.
const std::vector<int> kInputCodes = {1,  2,  3,  4,  5,  10, 19, 20, 21, 22, 23, 24, 27, 28,
                                      29, 31, 32, 33, 41, 42, 43, 44, 45, 46, 47, 60, 61, 62,
                                      63, 64, 65, 66, 70, 71, 72, 73, 80, 81, 82, 83};
const std::vector<int> kRelayCodes = {1,  4,  5,  14, 15, 17, 21, 22, 23,
                                      24, 25, 26, 27, 28, 29, 30, 31};
const std::vector<int> kOutputCodes = {1, 10, 28, 29};
const std::vector<int> kTimeProgramCodes = {1, 2, 3};
const std::vector<int> kAlarmCodes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
const std::vector<int> kBlockCodes = {1,  2,  3,  4,  5,  6,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                      19, 20, 25, 26, 27, 28, 30, 32, 40, 41, 42, 43, 70, 75};

class TokenSource {
public:
    explicit TokenSource(unsigned seed) : rng_(seed) {}

    QString token() {
        switch (pick(11)) {
        case 0:
        case 1:
            return point('R', 185, kRelayCodes);
        case 2:
            return point('M', 228, kInputCodes);
        case 3:
            return point('B', 247, kInputCodes);
        case 4:
            return point('O', 15, kInputCodes);
        case 5:
            return point('Y', 160, kOutputCodes);
        case 6:
            return point('A', 99, kAlarmCodes);
        case 7:
            return point('Q', 9, kTimeProgramCodes);
        case 8:
            return QStringLiteral("D%1").arg(1 + pick(8));
        case 9:
            return QStringLiteral("R%1").arg(number(185)); // a relay indication
        default:
            return QStringLiteral("CF%1").arg(code(kBlockCodes));
        }
    }

    QString code(int tokens) {
        QString out;
        for (int i = 0; i < tokens; ++i)
            out += token();
        return out;
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

private:
    // Mostly the first few points, so that points repeat as in real entities.
    int number(int count) { return pick(4) == 0 ? 1 + pick(count) : 1 + pick(3); }
    int code(const std::vector<int>& codes) {
        return codes[static_cast<size_t>(pick(static_cast<int>(codes.size())))];
    }
    QString point(char letter, int count, const std::vector<int>& codes) {
        return QStringLiteral("%1%2F%3")
            .arg(QLatin1Char(letter))
            .arg(number(count))
            .arg(code(codes), 2, 10, QLatin1Char('0'));
    }

    std::mt19937 rng_;
};

// The tree as text, siblings sorted, so that two parses compare whatever order the tokens took.
QString subtree(const TkTable& model, int id) {
    QStringList children;
    for (const PISTE& n : model.nodes())
        if (n.parentId == id)
            children << subtree(model, n.id);
    children.sort();
    const PISTE self = model.GetPiste(id);
    // Names are left out: a point used twice takes the name its first use gave the tables.
    const QString head = id == 0 ? QString()
                                 : QStringLiteral("%1[%2,%3,%4]")
                                       .arg(self.code, QString(self.kind))
                                       .arg(self.type)
                                       .arg(self.number);
    return children.isEmpty() ? head : head + u'(' + children.join(u' ') + u')';
}

QString tree(const TkTable& model) {
    return subtree(model, 0);
}

} // namespace

TEST(EntityRoundTrip, EveryLineThatParsesIsWrittenBackWhole) {
    TokenSource source(310);
    constexpr int kLines = 60000;
    int parsed = 0;
    std::map<int, int> parsedByLength;
    QStringList failures;
    for (int i = 0; i < kLines && failures.size() < 20; ++i) {
        const int tokens = 1 + source.pick(7);
        const QString line = QStringLiteral("VO-81 X = ") + source.code(tokens);
        Tables tables;
        TkTable model(false, false);
        model.SetTables(&tables);
        if (!model.ParseEntityLine(line))
            continue;
        ++parsed;
        ++parsedByLength[tokens];
        const QString before = tree(model);
        const int nodes = model.count();
        const QString regenerated = model.GenerateEntityCode(-1, QString(), QString());
        if (regenerated.isEmpty()) {
            failures << line + QStringLiteral("  parses but is not written back");
            continue;
        }
        Tables again;
        TkTable back(false, false);
        back.SetTables(&again);
        if (!back.ParseEntityLine(regenerated)) {
            failures << line + QStringLiteral("  gives ") + regenerated +
                            QStringLiteral(", which does not parse");
            continue;
        }
        if (back.count() != nodes || tree(back) != before)
            failures << line + QStringLiteral("  gives ") + regenerated + QStringLiteral(": ") +
                            before + QStringLiteral("  became  ") + tree(back);
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    // Enough lines of every length parse for the test to mean something.
    EXPECT_GT(parsed, 3000);
    for (int tokens = 1; tokens <= 5; ++tokens)
        EXPECT_GT(parsedByLength[tokens], 50) << tokens << " tokens";
}

// Lines whose nodes the generator cannot write whole are not accepted in the first place; their
// neighbours that it can write still are.
TEST(EntityRoundTrip, ALineThatWouldLoseANodeIsRefused) {
    struct Case {
        const char* line;
        bool parses;
    };
    const Case cases[] = {
        {"VO-81 X = M1F04A1F04Y1F28", false}, // an output after an alarm, under the measurement
        {"VO-81 X = M1F04A1F04", true},
        {"VO-81 X = M1F02D1O1F66", false}, // a program point after an LED indication
        {"VO-81 X = M1F02D1", true},
        {"VO-81 X = R1F24M16F10Q1F02R3F31M3F22", false}, // a time program under an input
        {"VO-81 X = R1F24M16F10R3F31M3F22", true},
        {"VO-81 X = CF30R3R3F04R3F26B1F72", false}, // relays of a block read as one token
        {"VO-81 X = CF30B1F72", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Tables tables;
        TkTable model(false, false);
        model.SetTables(&tables);
        const bool parsed = model.ParseEntityLine(QString::fromLatin1(c.line));
        EXPECT_EQ(parsed, c.parses);
        if (parsed) {
            EXPECT_EQ(model.GenerateEntityCode(-1, QString(), QString()),
                      QString::fromLatin1(c.line));
        } else {
            // Nothing of a refused line reaches the point tables.
            EXPECT_EQ(tables.measure[0].usage, 0);
            EXPECT_TRUE(tables.relay[0].name.isEmpty());
        }
    }
}

/*
 * Runs the slave-list fetch against a master played from tables, so no device or link is needed.
 * TableMaster answers the list command from deviceParts and the address questions from info, and
 * it records the commands in the order they came. The tests then compare both the resulting list
 * and the recorded commands, since the number of commands shows whether a cached address was used
 * or an ID beyond the limit was asked for.
 */
#include "textbench/SlaveList.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace textbench;

namespace {

// A master that answers from a table: the "LAITTEET" parts and one "*SYS 485 INFO" answer per ID.
class TableMaster : public SlaveChannel {
public:
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end: 1 + 4 + 3 + 3 = 11 bytes. The literal is split before 310 since "\0310" in one piece
    // would be read as the octal escape \031 and a "0".
    QByteArray model = QByteArray("\0VX01\0\0\0"
                                  "310",
                                  11);
    bool modelReadable = true;
    QStringList deviceParts;
    std::map<QString, QString> info;
    std::vector<QString> commands;

    bool ReadModelVariable(QByteArray* value) override {
        *value = model;
        // The value is filled in even when the read is reported as failed, so a caller that looks
        // at the value alone would be caught.
        return modelReadable;
    }
    int SendAndCollect(const QString& command, QStringList* parts, const QString& filter) override {
        commands.push_back(command);
        if (command.endsWith(QStringLiteral(" LAITTEET"))) {
            EXPECT_EQ(filter, QStringLiteral("LAITTEET"));
            // An empty list stands for a failed conversation. A master without slaves is played by
            // a part that says so, as in NoDevices.
            if (deviceParts.isEmpty())
                return -2;
            *parts = deviceParts;
            return 1;
        }
        EXPECT_EQ(filter, QStringLiteral("*SYS: 485"));
        // The ID is the last four characters of an address question; an ID that is not in the
        // table makes the question fail.
        const auto it = info.find(command.right(4));
        if (it == info.end())
            return -2;
        *parts = QStringList{it->second};
        return 1;
    }
};

const QString kPrefix = QStringLiteral("VX01 4826");

struct ListCase {
    const char* name;
    QStringList parts;
    std::vector<std::pair<const char*, int>> expected; // ID, address
};

class SlaveAnswers : public ::testing::TestWithParam<ListCase> {};

} // namespace

TEST_P(SlaveAnswers, FillTheListInOrder) {
    TableMaster master;
    master.deviceParts = GetParam().parts;
    master.info = {{"AB21", "*SYS: 485 INFO AB21 Addr=3 Tyyppi=VX-221"},
                   {"EF45", "*SYS: 485 INFO EF45 Addr= 5"},
                   {"CD34", "*SYS: 485 INFO CD34 Addr=124"},
                   {"GH67", "*SYS: 485 INFO GH67 Addr=7"},
                   {"XX99", "*SYS: 485 INFO XX99 ei osoitetta"},
                   {"ZZ00", "*SYS: 485 INFO ZZ00 Addr=255"}};
    SlaveList list;
    list[10] = {QStringLiteral("OLD1"), 9}; // emptied by the fetch
    const auto& expected = GetParam().expected;
    EXPECT_EQ(FetchSlaveList(list, kPrefix, master), static_cast<int>(expected.size()));
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(list[k].id, QString::fromUtf8(expected[k].first)) << k;
        EXPECT_EQ(list[k].address, expected[k].second) << k;
    }
    // The entry set at index 10 lies beyond the longest expected list, so this loop also shows
    // that leftovers are emptied.
    for (size_t k = expected.size(); k < list.size(); ++k) {
        EXPECT_TRUE(list[k].id.isEmpty()) << k;
        EXPECT_EQ(list[k].address, 255) << k;
    }
    EXPECT_EQ(master.commands.front(), QStringLiteral("VX01 4826 LAITTEET"));
}

// In ContinuedOverParts the continuation mark is removed before the IDs are cut, so the first part
// reads "AB21/EF45/" and its last slash leaves nothing to read. Address255 expects no entry
// although AB21 is known: ZZ00 comes first, its 255 is out of range, and that ends the part.
INSTANTIATE_TEST_SUITE_P(
    Answers, SlaveAnswers,
    ::testing::Values(
        ListCase{"TwoIds", {"LAITTEET: AB21/EF45"}, {{"AB21", 3}, {"EF45", 5}}},
        ListCase{"BlankAfterSlash", {"LAITTEET: AB21/ EF45 "}, {{"AB21", 3}, {"EF45", 5}}},
        ListCase{"ThreeDigitAddress", {"LAITTEET: CD34"}, {{"CD34", 124}}},
        ListCase{"ContinuedOverParts",
                 {"LAITTEET: AB21/EF45/...jatkuu...", "ACO 1 LAITTEET: ...JATKUU... CD34/GH67"},
                 {{"AB21", 3}, {"EF45", 5}, {"CD34", 124}, {"GH67", 7}}},
        ListCase{"NoDevices", {"LAITTEET: Ei laitteita"}, {}},
        ListCase{"NothingAfterTheColon", {"LAITTEET:"}, {}},
        ListCase{"NoColon", {"AB21/EF45"}, {{"AB21", 3}, {"EF45", 5}}},
        // An answer without a usable address ends its part; the entries before it stay.
        ListCase{"AddressMissing", {"LAITTEET: AB21/XX99/EF45"}, {{"AB21", 3}}},
        ListCase{"Address255", {"LAITTEET: ZZ00/AB21"}, {}},
        ListCase{"ShortTail", {"LAITTEET: AB21/EF"}, {{"AB21", 3}}}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(SlaveList, ASecondFetchWithTheSameIdsAsksNoAddress) {
    TableMaster master;
    master.deviceParts = {"LAITTEET: AB21/EF45"};
    master.info = {{"AB21", "*SYS: 485 Addr=3"}, {"EF45", "*SYS: 485 Addr=5"}};
    SlaveList list;
    ASSERT_EQ(FetchSlaveList(list, kPrefix, master), 2);
    // One list command and two address questions.
    ASSERT_EQ(master.commands.size(), 3u);
    EXPECT_EQ(master.commands[1], QStringLiteral("VX01 4826 *SYS 485 INFO AB21"));
    master.commands.clear();
    ASSERT_EQ(FetchSlaveList(list, kPrefix, master), 2);
    // The list itself is asked for again, but both IDs still stand at their places, so no address
    // question follows.
    EXPECT_EQ(master.commands.size(), 1u);
    EXPECT_EQ(list[1].address, 5);
}

TEST(SlaveList, AMasterThatIsNoVx310LeavesTheListEmpty) {
    TableMaster master;
    master.model = QByteArray("\0VX01\0\0\0"
                              "220",
                              11);
    master.deviceParts = {"LAITTEET: AB21"};
    SlaveList list;
    list[0] = {QStringLiteral("AB21"), 3};
    EXPECT_EQ(FetchSlaveList(list, kPrefix, master), 0);
    // The model is checked before the first command, so the command record stays empty.
    EXPECT_TRUE(master.commands.empty());
    master.model = QByteArray("\0VX01\0\0\0"
                              "310",
                              11);
    master.modelReadable = false;
    EXPECT_EQ(FetchSlaveList(list, kPrefix, master), 0);
    EXPECT_TRUE(master.commands.empty());
}

TEST(SlaveList, AFailedConversationGivesMinusOne) {
    TableMaster master;
    SlaveList list;
    EXPECT_EQ(FetchSlaveList(list, kPrefix, master), -1); // "LAITTEET" unanswered
    // AB21 gets its address, then QQ11 has no answer in the table; one failed question is enough
    // for -1.
    master.deviceParts = {"LAITTEET: AB21/QQ11"};
    master.info = {{"AB21", "*SYS: 485 Addr=3"}};
    EXPECT_EQ(FetchSlaveList(list, kPrefix, master), -1); // QQ11's question fails
}

TEST(SlaveList, AtMostThirtyOneSlaves) {
    TableMaster master;
    QString ids;
    // Forty IDs, S000 to S039, with address k + 1, so that the last one that fits, at index 30, is
    // S030 with address 31.
    for (int k = 0; k < 40; ++k) {
        const QString id = QStringLiteral("S%1").arg(k, 3, 10, QLatin1Char('0'));
        ids += (k ? "/" : "") + id;
        master.info[id] = QStringLiteral("*SYS: 485 Addr=%1").arg(k + 1);
    }
    master.deviceParts = {"LAITTEET: " + ids};
    SlaveList list;
    EXPECT_EQ(FetchSlaveList(list, kPrefix, master), MaxSlaves);
    EXPECT_EQ(list[30].id, QStringLiteral("S030"));
    EXPECT_EQ(list[30].address, 31);
    // One list command and 31 address questions, 32 in all: S031 and later are not asked.
    EXPECT_EQ(master.commands.size(), 1u + MaxSlaves);
}

TEST(SlaveList, AddressesTakeAllTheirDigits) {
    EXPECT_EQ(SlaveAddress(QStringLiteral("*SYS: 485 Addr=124 X")), 124);
    EXPECT_EQ(SlaveAddress(QStringLiteral("Addr=7")), 7);
    EXPECT_EQ(SlaveAddress(QStringLiteral("Addr=0")), 0);
    EXPECT_EQ(SlaveAddress(QStringLiteral("Addr=255")), 0);
    EXPECT_EQ(SlaveAddress(QStringLiteral("Addr=x1")), 0);
    EXPECT_EQ(SlaveAddress(QStringLiteral("Osoite=3")), 0);
}

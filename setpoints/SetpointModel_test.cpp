/*
 * Tests the steps between the model and the device without a device: reading relay cells, grouping
 * measurements, splitting items into commands and building pages. Each test calls one function
 * with values made in place and shares nothing with the others.
 */
#include "setpoints/SetpointModel.h"
#include "setpoints/SettingsPicker.h"

#include <gtest/gtest.h>

using namespace setpoints;

namespace {

TEST(SetpointModel, RelayCellsAreWholeNumbersWithAnOptionalUnit) {
    const struct {
        RelaySetting cell;
        std::optional<RelaySetting> sent; // nothing: refused
    } table[] = {
        {{"12 s", "1"}, RelaySetting{"12", "1"}},
        {{"12s", ""}, RelaySetting{"12", "0"}},
        {{"", "1"}, RelaySetting{"0", "1"}},
        {{"", ""}, RelaySetting{"", ""}}, // not written
        {{"1.5", "0"}, std::nullopt},
        {{"-2", "0"}, std::nullopt},
        {{"3", "x1"}, std::nullopt},
        {{"99999999999", "0"}, std::nullopt},
    };
    for (const auto& row : table) {
        Relays cells{};
        // Index 2 is relay R3, the name the refusal message must begin with.
        cells[2] = row.cell;
        Relays numbers{};
        auto fault = RelayNumbers(cells, &numbers);
        if (row.sent) {
            EXPECT_FALSE(fault) << row.cell.Delay.toStdString();
            EXPECT_EQ(numbers[2], *row.sent) << row.cell.Delay.toStdString();
        } else {
            // Must stop the test on failure, since the next line dereferences the message.
            ASSERT_TRUE(fault) << row.cell.Delay.toStdString();
            EXPECT_TRUE(fault->startsWith(u"Rele R3")) << fault->toStdString();
        }
    }
}

// Rows are grouped only with their neighbours. E has no channel but follows one that has, so it
// forms a run of its own, and F opens a second M1 run instead of joining B and C.
TEST(SetpointModel, MeasurementsGoByRunsOfOneChannel) {
    const std::vector<Setting> rows = {
        {"A", "1", "", ""}, // no channel before any: not sent
        {"B", "2", "", "M1"}, {"C", "3", "", "M1"}, {"D", "4", "", "M2"},
        {"E", "5", "", ""},   {"F", "6", "", "M1"},
    };
    const auto writes = MeasurementWrites(rows);
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[0], (std::pair<QString, QStringList>{"M1", {"B=2", "C=3"}}));
    EXPECT_EQ(writes[1].first, u"M2");
    EXPECT_EQ(writes[2], (std::pair<QString, QStringList>{"", {"E=5"}}));
    EXPECT_EQ(writes[3].first, u"M1");
}

TEST(SetpointModel, CommandsCarryWholeItemsAndRefuseOneThatCannotFit) {
    const QString head = "ACO 4826 ASET: TK-01: ";
    QStringList items;
    for (int i = 0; i < 30; ++i)
        items << QStringLiteral("ASETUS%1=%2").arg(i).arg(i * 10);
    // The 30 items come to 369 characters with a blank after each, which has to take more than one
    // command.
    const QStringList commands = SettingsPicker::SplitCommands(head, items);
    ASSERT_GT(commands.size(), 1);
    QString joined;
    for (const QString& c : commands) {
        EXPECT_LE(c.size(), SettingsPicker::MaxCommandLength);
        ASSERT_TRUE(c.startsWith(head));
        joined += c.mid(head.size());
    }
    // Every item is followed by a blank, the last one too. Putting the parts together again shows
    // that no item was lost, repeated, reordered or cut in two.
    EXPECT_EQ(joined, items.join(u' ') + u' ');
    int tooLong = -1;
    EXPECT_TRUE(SettingsPicker::SplitCommands(head, {"A=1", "B=" + QString(240, u'9')}, &tooLong)
                    .isEmpty());
    // The index counts from 0 and points at the "B=" item. The result is empty although "A=1"
    // alone would fit, so no part of such a list is sent.
    EXPECT_EQ(tooLong, 1);
}

TEST(SetpointModel, PagesTakeTheirCaptionsFromTheDefinitionLines) {
    SetpointModel model;
    model.BuildFunctionPages({"TK-01 Lämmitys=M1F01", "VA-01 Valot=M2F27", "XX"});
    ASSERT_EQ(model.pages.size(), 3u);
    EXPECT_EQ(model.pages[1].caption, u"VA-01");
    EXPECT_EQ(model.pages[2].caption, u"VA-01") << "a short line keeps the caption before it";
}

} // namespace

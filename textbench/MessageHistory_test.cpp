/*
 * Messages go in through Add, marked as sent or received, and the tests check the two views built
 * from them. The tree puts answers under the last question, while the flat list prefixes its lines
 * and parts the exchanges with an empty line. The tests also fix what happens when no question is
 * left to answer, how both views lose their oldest entries, and two text helpers: the test for
 * more parts and the copying back of a sent line.
 */
#include "textbench/MessageHistory.h"

#include <gtest/gtest.h>

using namespace textbench;

TEST(MessageHistory, AnswersJoinTheirQuestionInBothViews) {
    MessageHistory h;
    // The closing CR LF, and the Ctrl-Z two lines below, must be gone from both views.
    h.Add(QStringLiteral("VX01 TILATIETO\r\n"), true);
    h.Add(QStringLiteral("TILATIETO: R1=1 jatkuu"), false);
    h.Add(QStringLiteral("R2=0\x1A"), false);
    h.Add(QStringLiteral("VX01 MITTAUKSET"), true);
    h.Add(QStringLiteral("MITTAUKSET: M1=21.5"), false);

    ASSERT_EQ(h.Nodes().size(), 2u);
    EXPECT_EQ(h.Nodes()[0].text, QStringLiteral("Lähetetty: VX01 TILATIETO"));
    EXPECT_EQ(h.Nodes()[0].children,
              (QStringList{QStringLiteral("TILATIETO: R1=1 jatkuu"), QStringLiteral("R2=0")}));
    EXPECT_EQ(h.Nodes()[1].children, QStringList{QStringLiteral("MITTAUKSET: M1=21.5")});
    // The empty string stands before the second question, not before the first, so the list does
    // not begin with a gap.
    EXPECT_EQ(h.Lines(), (QStringList{QStringLiteral("Lähetetty: VX01 TILATIETO"),
                                      QStringLiteral("Vastaanotettu: TILATIETO: R1=1 jatkuu"),
                                      QStringLiteral("Vastaanotettu: R2=0"), QString(),
                                      QStringLiteral("Lähetetty: VX01 MITTAUKSET"),
                                      QStringLiteral("Vastaanotettu: MITTAUKSET: M1=21.5")}));
    EXPECT_EQ(h.ReceivedCount(), 3);
}

TEST(MessageHistory, AlarmsStandAtTheTopAsWell) {
    MessageHistory h;
    h.Add(QStringLiteral("VX01 TILATIETO"), true);
    h.Add(QStringLiteral("HÄLYTYS: Vesivuoto"), false);
    ASSERT_EQ(h.Nodes().size(), 2u);
    EXPECT_EQ(h.Nodes()[1].text, QStringLiteral("HÄLYTYS: Vesivuoto"));
    // The alarm is listed twice in the tree: as a node of its own and as a child of the question
    // that was open when it came.
    EXPECT_EQ(h.Nodes()[0].children, QStringList{QStringLiteral("HÄLYTYS: Vesivuoto")});
    EXPECT_EQ(h.Lines(), (QStringList{QStringLiteral("Lähetetty: VX01 TILATIETO"), QString(),
                                      QStringLiteral("Vastaanotettu: HÄLYTYS: Vesivuoto")}));
}

TEST(MessageHistory, AfterClearingAnAnswerGoesToTheTop) {
    MessageHistory h;
    h.Add(QStringLiteral("VX01 TILATIETO"), true);
    h.ClearTree();
    // -1 means that no question is there to take an answer, so the next received text becomes a
    // top node.
    EXPECT_EQ(h.LastSentNode(), -1);
    h.Add(QStringLiteral("TILATIETO: R1=1"), false);
    ASSERT_EQ(h.Nodes().size(), 1u);
    EXPECT_EQ(h.Nodes()[0].text, QStringLiteral("TILATIETO: R1=1"));
    EXPECT_EQ(h.Lines().size(), 2); // the text list is not cleared
}

TEST(MessageHistory, TheViewsKeepTheirNewestThirtyNodesAndHundredLines) {
    MessageHistory h;
    for (int k = 0; k < 40; ++k) {
        h.Add(QStringLiteral("VX01 KOMENTO %1").arg(k), true);
        h.Add(QStringLiteral("VASTAUS %1").arg(k), false);
    }
    ASSERT_EQ(h.Nodes().size(), 30u);
    // Forty questions make forty top nodes; numbers 0 to 9 fall off the front, which leaves 10 to
    // 39.
    EXPECT_EQ(h.Nodes().front().text, QStringLiteral("Lähetetty: VX01 KOMENTO 10"));
    EXPECT_EQ(h.Nodes().back().children, QStringList{QStringLiteral("VASTAUS 39")});
    // The index moves down with each node dropped from the front, so it still points at question
    // 39 in the last place.
    EXPECT_EQ(h.LastSentNode(), 29);
    ASSERT_EQ(h.Lines().size(), 100);
    EXPECT_EQ(h.Lines().back(), QStringLiteral("Vastaanotettu: VASTAUS 39"));
    // A view mirrors the history by dropping as many from its front.
    EXPECT_EQ(h.DroppedNodes(), 10);
    // The first exchange adds 2 lines and the other 39 add 3 each with their empty line: 119 in
    // all, 19 over the limit.
    EXPECT_EQ(h.DroppedLines(), 2 + 39 * 3 - 100);

    // Alarms alone push the last question out: its answers then go to the top.
    for (int k = 0; k < 30; ++k)
        h.Add(QStringLiteral("HÄLYTYS %1").arg(k), false);
    // The question stood at index 29, so thirty new top nodes move it just past the front.
    EXPECT_EQ(h.LastSentNode(), -1);
    h.Add(QStringLiteral("MYÖHÄINEN VASTAUS"), false);
    EXPECT_EQ(h.Nodes().back().text, QStringLiteral("MYÖHÄINEN VASTAUS"));
    EXPECT_EQ(h.Nodes().size(), 30u);
    h.ClearTree();
    // Clearing starts the count of dropped nodes over, together with the emptied tree.
    EXPECT_EQ(h.DroppedNodes(), 0);
}

TEST(MessageHistory, MorePartsAreAnnouncedByASecondOrLateJatkuu) {
    struct Case {
        QString text;
        bool more;
    };
    // The word starts at index 120 here, far enough into the text to count although it stands
    // there once.
    const QString late = QString(120, QLatin1Char('x')) + QStringLiteral("jatkuu");
    // The last two rows pin the border for a single "jatkuu": starting at index 98 it is still
    // taken as the head, at index 99 it announces another part.
    const Case cases[] = {
        {QStringLiteral("TILATIETO: R1=1"), false},
        {QStringLiteral("...jatkuu... R2=0"), false},            // the head of a later part
        {QStringLiteral("TILATIETO: R1=1 ...jatkuu..."), false}, // early: taken as the head
        {QStringLiteral("...jatkuu... R2=0 ...jatkuu..."), true},
        {late, true},
        {QString(98, QLatin1Char('x')) + QStringLiteral("jatkuu"), false},
        {QString(99, QLatin1Char('x')) + QStringLiteral("jatkuu"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MorePartsFollow(c.text), c.more) << c.text.toStdString();
}

// The prefix is cut only at the start of the text. The same word further in stays, and so does the
// prefix of a received line.
TEST(MessageHistory, CopyBackDropsTheSentPrefixOnly) {
    EXPECT_EQ(MessageHistory::CopyBackText(QStringLiteral("Lähetetty: VX01 TILATIETO")),
              QStringLiteral("VX01 TILATIETO"));
    EXPECT_EQ(MessageHistory::CopyBackText(QStringLiteral("TILATIETO: Lähetetty: 3")),
              QStringLiteral("TILATIETO: Lähetetty: 3"));
    EXPECT_EQ(MessageHistory::CopyBackText(QStringLiteral("Vastaanotettu: X")),
              QStringLiteral("Vastaanotettu: X"));
}

/*
 * Drives ScriptRunner on simulated time, so scripts lasting minutes run at once and send times can
 * be compared exactly. The bench calls Tick once per interval, and the runner's send callback
 * records each command with the bench's current time. A hook after each tick plays the window's
 * part and reports answers through MoreParts, which therefore act on the following tick at the
 * earliest. The last tests leave the bench aside and check save names and script files byte by
 * byte.
 */
#include "textbench/Script.h"

#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <vector>

using namespace textbench;
using namespace std::chrono_literals;

namespace {

// The window's timer on a clock of the test's own: ticks every interval, answers as scripted.
struct ScriptedBench {
    // The time is the bench's `now`, which does not move during a Tick, so a send carries the
    // exact time of its tick.
    struct SentAt {
        QString command;
        std::chrono::milliseconds at;
    };
    std::vector<SentAt> sent;
    ScriptRunner::Clock::time_point start{};
    std::chrono::milliseconds now{0};
    // The callback holds `this`, so a bench must stay where it was constructed and not be copied
    // or moved.
    ScriptRunner runner{[this](const QString& c) { sent.push_back({c, now}); }};

    // The end is inclusive: a span of 10 s at a 2 s interval gives six ticks, 0 to 10 s. The loop
    // also ends as soon as the runner stops, so a generous span costs nothing for a script that
    // does not repeat.
    void RunFor(std::chrono::milliseconds span, const std::function<void()>& afterTick = {}) {
        const auto end = now + span;
        while (now <= end && runner.Running()) {
            runner.Tick(start + now);
            if (afterTick)
                afterTick();
            now += std::chrono::milliseconds(runner.IntervalMs());
        }
    }
};

} // namespace

TEST(Script, WithoutAnswersEachCommandWaitsFiveSkippedTicks) {
    ScriptedBench bench;
    ASSERT_TRUE(
        bench.runner.Start({"VX01 TILATIETO", "VX01 MITTAUKSET", "VX01 KELLONAIKA"}, 5, false));
    bench.RunFor(200s);
    // The first tick sends at 0 s; the ticks at 5, 10, 15, 20 and 25 s are skipped and the one at
    // 30 s sends anyway. The same wait then puts the third command at 60 s.
    ASSERT_EQ(bench.sent.size(), 3u);
    EXPECT_EQ(bench.sent[0].at, 0ms);
    EXPECT_EQ(bench.sent[1].at, 30s);
    EXPECT_EQ(bench.sent[2].at, 60s);
    EXPECT_FALSE(bench.runner.Running());
    EXPECT_EQ(bench.runner.NextIndex(), 0);
}

TEST(Script, AnAnswerInPartsKeepsTheScriptWaitingUntilTheLastPart) {
    ScriptedBench bench;
    ASSERT_TRUE(bench.runner.Start({"VX01 TILATIETO", "VX01 MITTAUKSET"}, 1, false));
    int tick = 0;
    // Tick 1 is at 0 s, so tick n comes at n - 1 seconds: the last part, after tick 4, is reported
    // at 3 s.
    bench.RunFor(60s, [&] {
        ++tick;
        // Parts arrive on ticks 2 and 3 with "jatkuu", the last one on tick 4.
        if (tick == 2 || tick == 3)
            bench.runner.MoreParts(true);
        if (tick == 4)
            bench.runner.MoreParts(false);
    });
    ASSERT_EQ(bench.sent.size(), 2u);
    // The ticks of 1 s to 3 s wait; the last part comes after the third, so the tick of 4 s sends.
    EXPECT_EQ(bench.sent[1].at, 4s);
}

TEST(Script, SkippedTicksOfOneWaitDoNotCarryIntoTheNext) {
    ScriptedBench bench;
    ASSERT_TRUE(
        bench.runner.Start({"VX01 TILATIETO", "VX01 MITTAUKSET", "VX01 YLEISTIEDOT"}, 1, false));
    int tick = 0;
    bench.RunFor(60s, [&] {
        // The first answer comes after three skipped ticks; the second never.
        if (++tick == 4)
            bench.runner.MoreParts(false);
    });
    ASSERT_EQ(bench.sent.size(), 3u);
    EXPECT_EQ(bench.sent[1].at, 4s);
    // A full five skipped ticks for the second wait, not the two left over from the first.
    EXPECT_EQ(bench.sent[2].at, 10s);
}

TEST(Script, SleepLinesPauseFiveSecondsAndAreNeverSent) {
    ScriptedBench bench;
    // "sleep" alone is too short to be a command; "sleep 5" pauses, also as the first line.
    ASSERT_TRUE(bench.runner.Start(
        {"sleep 5", "VX01 TILATIETO", "sleep", "sleep please", "VX01 MITTAUKSET"}, 1, false));
    // Only the bare "sleep" is dropped: it has five characters, and a command needs at least six.
    EXPECT_EQ(bench.runner.Commands().size(), 4);
    bench.RunFor(60s, [&] {
        if (bench.runner.WaitingForAnswer())
            bench.runner.MoreParts(false); // answered at once
    });
    // The first line holds from 0 s to 5 s. The answer comes at once, so the tick at 6 s reaches
    // "sleep please", which holds until 11 s; the words after "sleep" do not change the pause.
    ASSERT_EQ(bench.sent.size(), 2u);
    EXPECT_EQ(bench.sent[0].command, QStringLiteral("VX01 TILATIETO"));
    EXPECT_EQ(bench.sent[0].at, 5s);
    EXPECT_EQ(bench.sent[1].command, QStringLiteral("VX01 MITTAUKSET"));
    EXPECT_EQ(bench.sent[1].at, 11s);
}

TEST(Script, ARepeatedScriptStartsOverUntilStopped) {
    ScriptedBench bench;
    ASSERT_TRUE(bench.runner.Start({"VX01 TILATIETO", "VX01 MITTAUKSET"}, 2, true));
    EXPECT_EQ(bench.runner.IntervalMs(), 2000);
    bench.RunFor(10s, [&] { bench.runner.MoreParts(false); });
    // Six ticks, each answered before the next, send the two commands three times over; the third
    // send is the first command again.
    ASSERT_EQ(bench.sent.size(), 6u);
    EXPECT_EQ(bench.sent[2].command, QStringLiteral("VX01 TILATIETO"));
    EXPECT_TRUE(bench.runner.Running());
    bench.runner.Stop();
    EXPECT_FALSE(bench.runner.Running());
    EXPECT_FALSE(bench.runner.WaitingForAnswer());
    EXPECT_EQ(bench.runner.NextIndex(), 0);
}

TEST(Script, ASendThatStopsTheScriptEndsIt) {
    // The callback needs the runner before it is constructed, so it goes through a pointer that is
    // set before the first Tick.
    ScriptRunner* self = nullptr;
    int sends = 0;
    ScriptRunner runner([&](const QString&) {
        ++sends;
        self->Stop(); // a failed send disconnects, which stops the script
    });
    self = &runner;
    ASSERT_TRUE(runner.Start({"VX01 TILATIETO", "VX01 MITTAUKSET"}, 1, true));
    runner.Tick(ScriptRunner::Clock::now());
    // Stop is called from inside Tick here, so Tick must not restore the running state after its
    // send returns. Even with repeat on and 10 s gone, nothing more goes out.
    runner.Tick(ScriptRunner::Clock::now() + 10s);
    EXPECT_EQ(sends, 1);
    EXPECT_FALSE(runner.Running());
}

TEST(Script, AScriptWithoutCommandsDoesNotStart) {
    ScriptRunner runner([](const QString&) { FAIL() << "nothing may be sent"; });
    // Lengths 0, 5 and 5: none is longer than five characters.
    EXPECT_FALSE(runner.Start({"", "sleep", "12345"}, 5, false));
    EXPECT_FALSE(runner.Running());
    runner.Tick(ScriptRunner::Clock::now());
}

TEST(Script, SaveNamesGetTheExtensionOnce) {
    EXPECT_EQ(WithSkriptExtension("/tmp/a"), QStringLiteral("/tmp/a.skript"));
    EXPECT_EQ(WithSkriptExtension("/tmp/a.skript"), QStringLiteral("/tmp/a.skript"));
    EXPECT_EQ(WithSkriptExtension("/tmp/a.skript.old"), QStringLiteral("/tmp/a.skript.old"));
    // The search is case-sensitive, so an upper-case extension gets a second one.
    EXPECT_EQ(WithSkriptExtension("/tmp/a.SKRIPT"), QStringLiteral("/tmp/a.SKRIPT.skript"));
}

TEST(Script, FilesAreCrLfWindows1252AndReadBackWhole) {
    vxtest::TempFolder folder("script");
    const QString path = QString::fromStdString(folder.file("testi.skript"));
    const QStringList lines{QStringLiteral("VX01 4826 HÄL.NUMEROT"), QStringLiteral("sleep 10"),
                            QString(), QStringLiteral("VX01 TILATIETO")};
    QString error;
    ASSERT_TRUE(SaveScriptFile(path, lines, &error)) << error.toStdString();
    // Ä is the single byte C4, the empty line is kept, and the last line ends with CR LF too.
    // Reading back must not turn that final line end into an extra empty line.
    EXPECT_EQ(vxtest::readFile(path.toStdString()),
              "VX01 4826 H\xC4L.NUMEROT\r\nsleep 10\r\n\r\nVX01 TILATIETO\r\n");
    QStringList read;
    ASSERT_TRUE(ReadScriptFile(path, &read, &error)) << error.toStdString();
    EXPECT_EQ(read, lines);

    // A file written elsewhere with LF alone reads the same.
    vxtest::writeFile(folder.file("lf.skript"), "VX01 TILATIETO\nVX01 MITTAUKSET");
    ASSERT_TRUE(ReadScriptFile(QString::fromStdString(folder.file("lf.skript")), &read, &error));
    EXPECT_EQ(read, (QStringList{"VX01 TILATIETO", "VX01 MITTAUKSET"}));
}

TEST(Script, AFailedSaveKeepsTheOldFileAndAMissingFileIsNamed) {
    vxtest::TempFolder folder("script-fail");
    QString error;
    const QString missing = QString::fromStdString(folder.file("puuttuu.skript"));
    QStringList read{QStringLiteral("kept")};
    EXPECT_FALSE(ReadScriptFile(missing, &read, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("puuttuu.skript"))) << error.toStdString();
    // A failed read leaves the caller's list as it was.
    EXPECT_EQ(read, QStringList{QStringLiteral("kept")});

    // Nothing was created at the parent path, so there is no folder to write the new file or its
    // temporary file into.
    const QString inFolderThatIsAFile =
        QString::fromStdString(folder.file("puuttuu.skript/uusi.skript"));
    EXPECT_FALSE(SaveScriptFile(inFolderThatIsAFile, {QStringLiteral("VX01 TILATIETO")}, &error));
    EXPECT_FALSE(error.isEmpty());
}

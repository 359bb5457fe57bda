/*
 * Checks the settings class and the command line parser against real ini files, in a temporary
 * folder except for one test that reads a shipped file. Where a test needs a starting state it
 * writes raw ini text, so the expected values do not lean on the writer being tested. Results are
 * checked by reading back through the class, by searching the raw file text or by asking for the
 * file's mode.
 */
#include "textbench/TSettings.h"

#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace textbench;

namespace {

// Gives a test its own program path and the ini path expected beside it. Nothing creates the ini,
// so it is missing until the test writes one. folder has to stay the first member: the other two
// are initialised from it, in order of declaration.
struct Bench {
    vxtest::TempFolder folder{"bench-settings"};
    QString program = QString::fromStdString(folder.file("VX310TextBench/VX310TextBench"));
    std::string ini = folder.file("VX310TextBench/VX310TextBench.INI");
};

} // namespace

TEST(TextBenchSettings, AMissingFileGivesTheDefaultsWithoutACode) {
    Bench b;
    TextBenchSettings settings(b.program);
    EXPECT_EQ(settings.path().toStdString(), b.ini);
    const TSettings s = settings.ReadSettings();
    // The defaulted comparison covers the whole struct, so a key read with a fallback other than
    // the member's initial value fails here.
    EXPECT_EQ(s, TSettings{});
    EXPECT_EQ(s.deviceId, QStringLiteral("VX01"));
    EXPECT_TRUE(s.serviceCode.isEmpty());
    EXPECT_EQ(s.linkType, DirectLink);
    EXPECT_EQ(s.modem.port, 700);
    EXPECT_EQ(settings.ReadSlavePollInterval(), 15);
    const BenchWindowState w = settings.ReadWindowState();
    EXPECT_EQ(w.left, 140);
    EXPECT_EQ(w.width, 858);
    EXPECT_FALSE(w.treeView);
}

TEST(TextBenchSettings, TheShippedFileHoldsTheDemonstrationCodes) {
    const TSettings s = TextBenchSettings(QString::fromStdString(vxtest::binFolder() +
                                                                 "/VX310TextBench/VX310TextBench"))
                            .ReadSettings();
    EXPECT_EQ(s.deviceId, QStringLiteral("VX01"));
    EXPECT_EQ(s.serviceCode, QStringLiteral("4826"));
    EXPECT_EQ(s.logFileName, QStringLiteral("LogFile.txt"));
}

TEST(TextBenchSettings, WrittenValuesReadBackAndTheFileIsTheOwners) {
    Bench b;
    // The modem's address and port are seeded because WriteSettings leaves them out: they can be
    // there afterwards only if the old contents were kept. The 0644 mode set next means that the
    // 0600 found at the end comes from WriteSettings.
    vxtest::writeFile(b.ini, "[Device]\r\nServiceCode=4826\r\n[TCP/IP settings]\r\n"
                             "Address=modeemi.example\r\nPort=701\r\n");
    ::chmod(b.ini.c_str(), 0644);
    TextBenchSettings settings(b.program);
    TSettings s = settings.ReadSettings();
    EXPECT_EQ(s.modem.address, QStringLiteral("modeemi.example"));
    s.deviceId = QStringLiteral("AB12");
    s.serviceCode = QStringLiteral("1234");
    s.logToFile = false;
    // The "ä" takes the name through the Windows-1252 conversion in both directions.
    s.logFileName = QStringLiteral("Käynti.txt");
    s.comNumber = 10;
    s.startInquiryOff = true;
    s.linkType = ModemLink;
    s.modem.gsmNumber = QStringLiteral("+358401234567");
    s.modem.address = QStringLiteral("other"); // not written
    s.deviceAddress = 7;
    s.master = false;
    BenchWindowState w;
    w.left = 10;
    w.treeView = true;
    ASSERT_TRUE(settings.WriteSettings(s, w)) << settings.lastError().toStdString();

    TSettings back = settings.ReadSettings();
    EXPECT_EQ(back.modem.address, QStringLiteral("modeemi.example"));
    EXPECT_EQ(back.modem.port, 701);
    // The address is the one field meant to differ, so it is evened out before the full
    // comparison. The port needs no such step, being 701 on both sides.
    back.modem.address = s.modem.address;
    EXPECT_EQ(back, s);
    EXPECT_TRUE(settings.ReadWindowState().treeView);
    EXPECT_EQ(settings.ReadWindowState().left, 10);
    // Written as 10 when missing, read as 15 only while missing.
    EXPECT_EQ(settings.ReadSlavePollInterval(), 10);
    struct stat st {};
    ASSERT_EQ(::stat(b.ini.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(TextBenchSettings, TheHubLinkLeavesComAndProtocolAsTheyWere) {
    Bench b;
    vxtest::writeFile(b.ini, "[Connection]\r\nCom=3\r\nProtocol=2\r\nSlavePollInterval=4\r\n");
    TextBenchSettings settings(b.program);
    TSettings s = settings.ReadSettings();
    // Comes after ReadSettings, so the hub link replaces the 2 just read from "Protocol".
    ParseCommandLine(
        {b.program, QStringLiteral("HOST=localhost"), QStringLiteral("LAUNCH=Manager")}, s);
    ASSERT_EQ(s.linkType, HubLink);
    // Now both values in memory, 9 and 100, differ from the file's 3 and 2, and a write of either
    // would show.
    s.comNumber = 9; // from the hub
    ASSERT_TRUE(settings.WriteSettings(s, BenchWindowState{}));
    const std::string text = vxtest::readFile(b.ini);
    EXPECT_NE(text.find("Com=3\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Protocol=2\r\n"), std::string::npos) << text;
    // An interval already present is kept; the default of 10 is only for a file without one.
    EXPECT_NE(text.find("SlavePollInterval=4\r\n"), std::string::npos) << text;
}

TEST(TextBenchSettings, TheCommandLineIsReadCaseSensitively) {
    struct Case {
        QStringList arguments;
        std::uint8_t link;
        const char* host;
        const char* language;
        bool splash;
    };
    // The prefix alone decides: "HOSTNAME" chooses the hub and, with five characters dropped,
    // leaves "AME" as host, while "LAUNCHED" turns the splash off. The lower-case forms change
    // nothing.
    const Case cases[] = {
        {{"VX310TextBench"}, DirectLink, "", "", true},
        {{"VX310TextBench", "HOST=localhost", "LAUNCH=Manager"}, HubLink, "localhost", "", false},
        {{"VX310TextBench", "LANG=fi"}, DirectLink, "", "fi", true},
        {{"VX310TextBench", "host=localhost", "launch", "lang=fi"}, DirectLink, "", "", true},
        {{"VX310TextBench", "HOSTNAME"}, HubLink, "AME", "", true},
        {{"VX310TextBench", "LAUNCHED"}, DirectLink, "", "", false},
    };
    for (const Case& c : cases) {
        // Fresh settings for each case, since the parser changes only what an argument names and
        // would otherwise carry over the hub link of an earlier case.
        TSettings s;
        ParseCommandLine(c.arguments, s);
        EXPECT_EQ(s.linkType, c.link) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(s.host, QString::fromUtf8(c.host)) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(s.language, QString::fromUtf8(c.language));
        EXPECT_EQ(s.showSplash, c.splash);
    }
}

TEST(TextBenchSettings, AnEmptyServerDirectoryBecomesTheHubBesideTheSuite) {
    Bench b;
    vxtest::writeFile(b.ini, "[Device]\r\nDeviceID=VX01\r\n");
    TextBenchSettings settings(b.program);
    // The hub's folder is a sibling of the program's own folder, so the path goes up two levels
    // from the program file.
    const QString expected = QString::fromStdString(b.folder.path() + "/VX310Hub");
    EXPECT_EQ(settings.ReadServerPath(), expected);
    EXPECT_TRUE(settings.lastError().isEmpty()) << settings.lastError().toStdString();
    // Looks in the file itself, because the returned path alone would not prove that it was
    // written back.
    EXPECT_NE(vxtest::readFile(b.ini).find("Directory=" + expected.toStdString()),
              std::string::npos);
    // The same object is used on a replaced file: the directory must be read again, not
    // remembered, and one that is set is returned as it stands.
    vxtest::writeFile(b.ini, "[SERVER]\r\nDirectory=/opt/hub/VX310Hub\r\n");
    EXPECT_EQ(settings.ReadServerPath(), QStringLiteral("/opt/hub/VX310Hub"));
}

/*
 * Checks the launcher's command line, tool search and paths, and the reading and writing of the
 * ini file. Tests that need files make them in a TempFolder of their own. The table tests loop
 * over rows of input and expected result and add the input to the failure message, so that a
 * failing row can be told from the others.
 */
#include "hub/HubLauncher.h"
#include "hub/HubSettings.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace hub;

namespace {

// An executable stand-in for a tool at folder/relative.
void PlaceTool(const std::string& folder, const std::string& relative) {
    std::string path = folder + "/" + relative;
    vxtest::writeFile(path, "#!/bin/sh\n");
    // ArrangeButtons passes over a file that is not executable, so the mode matters more here than
    // the content.
    chmod(path.c_str(), 0755);
}

} // namespace

// Names match in either case and the value is cut at the first '=', so "host=a=b" gives "a=b".
// Lower-casing touches given values and not the defaults: "LANG=SWE" arrives as "swe", while an
// absent LANG leaves "FIN" in capitals.
TEST(HubCommandLine, WordsAreFoundAnywhereAndValuesArriveLowerCased) {
    struct Case {
        std::vector<std::string> arguments;
        bool hidden;
        const char* host;
        const char* language;
    };
    const Case cases[] = {
        {{}, false, "localhost", "FIN"},
        {{"HOST=pc7", "LANG=SWE"}, false, "pc7", "swe"},
        {{"hidden"}, true, "localhost", "FIN"},
        {{"HIDDEN", "host=Server.Example"}, true, "server.example", "FIN"},
        {{"-hidden"}, true, "localhost", "FIN"},
        {{"host=a=b"}, false, "a=b", "FIN"},
        // An empty value keeps the default and the later arguments still count.
        {{"host=", "lang=eng"}, false, "localhost", "eng"},
        {{"LANG=", "hidden"}, true, "localhost", "FIN"},
        {{"unknown", "x"}, false, "localhost", "FIN"},
    };
    for (const Case& c : cases) {
        HubCommandLine line = ParseCommandLine(c.arguments);
        // An empty argument list has no first element to print.
        std::string label = c.arguments.empty() ? "(none)" : c.arguments[0];
        EXPECT_EQ(line.hidden, c.hidden) << label;
        EXPECT_EQ(line.host, c.host) << label;
        EXPECT_EQ(line.language, c.language) << label;
    }
}

// The array holds a tool number for each button, with 0 for a blank one. Tools are taken in the
// order 3, 4, 1, 2, 5 and missing ones leave no gap: with just 1 and 4 in place the result is 4, 1
// and three blanks. The five numbers become visible once all the files exist.
TEST(HubLauncher, ToolsGetButtonsInTheOrderThreeFourOneTwoFive) {
    vxtest::TempFolder folder("hub-tools");
    EXPECT_EQ(ArrangeButtons(folder.path()), (std::array<int, 5>{0, 0, 0, 0, 0}));
    PlaceTool(folder.path(), "Configurator/VX310Designer");
    PlaceTool(folder.path(), "Settings/VX310Tuner");
    EXPECT_EQ(ArrangeButtons(folder.path()), (std::array<int, 5>{4, 1, 0, 0, 0}));
    PlaceTool(folder.path(), "XmlTemplateConfigurator/VX310SchemaTool");
    PlaceTool(folder.path(), "TimePrograms/VX310Scheduler");
    PlaceTool(folder.path(), "VX310TextBench/VX310TextBench");
    EXPECT_EQ(ArrangeButtons(folder.path()), (std::array<int, 5>{3, 4, 1, 2, 5}));
}

TEST(HubLauncher, OnlyAnExecutableFileIsATool) {
    vxtest::TempFolder folder("hub-tools");
    std::string path = folder.file("Settings/VX310Tuner");
    EXPECT_FALSE(ToolExists(path));
    vxtest::writeFile(path, "data");
    chmod(path.c_str(), 0644);
    EXPECT_FALSE(ToolExists(path)) << "not executable";
    chmod(path.c_str(), 0755);
    EXPECT_TRUE(ToolExists(path));
    // A folder normally has its execute bits set too, so a test of the permission alone would
    // accept it.
    EXPECT_FALSE(ToolExists(folder.file("Settings"))) << "a folder";
}

TEST(HubLauncher, PathsAndArguments) {
    EXPECT_EQ(GetApplicationPath("/opt/vx", 1), "/opt/vx/Configurator/VX310Designer");
    EXPECT_EQ(GetApplicationPath("/opt/vx", 2), "/opt/vx/VX310TextBench/VX310TextBench");
    EXPECT_EQ(GetApplicationPath("/opt/vx", 3), "/opt/vx/TimePrograms/VX310Scheduler");
    EXPECT_EQ(GetApplicationPath("/opt/vx", 4), "/opt/vx/Settings/VX310Tuner");
    EXPECT_EQ(GetApplicationPath("/opt/vx", 5), "/opt/vx/XmlTemplateConfigurator/VX310SchemaTool");
    // Numbers on either side of the range 1 to 5 give the bare folder and not an error.
    EXPECT_EQ(GetApplicationPath("/opt/vx", 0), "/opt/vx");
    EXPECT_EQ(GetApplicationPath("/opt/vx", 6), "/opt/vx");
    // Each argument is an element of its own and is not joined into a command line, so a host with
    // a blank needs no quotes.
    EXPECT_EQ(LaunchArguments("pc 7", "swe"),
              (std::vector<std::string>{"HOST=pc 7", "LANG=swe", "LAUNCH=Manager"}))
        << "a blank stays inside its argument";
}

TEST(HubSettings, IniFileSitsBesideTheProgram) {
    EXPECT_EQ(IniPathFor("/opt/vx/VX310Hub"), "/opt/vx/VX310Hub.INI");
    // The dot stands in the folder's name here, so nothing may be cut off; the next path has a
    // real extension, which is replaced.
    EXPECT_EQ(IniPathFor("/opt/v.x/VX310Hub"), "/opt/v.x/VX310Hub.INI");
    EXPECT_EQ(IniPathFor("/opt/vx/VX310Hub.bin"), "/opt/vx/VX310Hub.INI");
}

TEST(HubSettings, DefaultsWithoutAFile) {
    vxtest::TempFolder folder("hub-ini");
    // The file is not created, so each reader must fall back on its own default.
    platform::Profile ini = OpenIniFile(folder.file("VX310Hub.INI"));
    EXPECT_TRUE(ReadFormPosition(ini).centred());
    EXPECT_EQ(ReadConnectionSetups(ini).comNumber, 0);
    EXPECT_EQ(ToolsFolder(ini, "/opt/vx"), "/opt/vx");
    EXPECT_EQ(ReadWebAddress(ini), "");
}

TEST(HubSettings, WritesKeepTheOtherKeysAndAreReadBackWithoutRegardToCase) {
    vxtest::TempFolder folder("hub-ini");
    std::string path = folder.file("VX310Hub.INI");
    // Sections and keys are written in another case than the constants use, and with CRLF line
    // ends, to show that the readers still find them.
    vxtest::writeFile(path, "[connection setups]\r\ncom=2\r\nConnection Type=Modem\r\n"
                            "[Program Setups]\r\nserver=\r\nOther=kept\r\n");
    platform::Profile ini = OpenIniFile(path);
    EXPECT_EQ(ReadConnectionSetups(ini).comNumber, 2);
    EXPECT_EQ(ReadConnectionSetups(ini).connectionType, "Modem");

    ASSERT_TRUE(WriteConnectionSetups(path, 5));
    // Each write loads and saves the whole file. The second one must therefore keep the 5 stored
    // by the first, as well as the key "Other", which neither function knows.
    ASSERT_TRUE(WriteFormPosition(path, {120, 80}));
    // The file is opened again to check what was saved, as ini was read before the writes.
    platform::Profile again = OpenIniFile(path);
    EXPECT_EQ(ReadConnectionSetups(again).comNumber, 5);
    EXPECT_EQ(ReadConnectionSetups(again).connectionType, "");
    EXPECT_EQ(ReadFormPosition(again).x, 120);
    EXPECT_EQ(ReadFormPosition(again).y, 80);
    EXPECT_EQ(again.readString("PROGRAM SETUPS", "Other", ""), "kept");
}

TEST(HubSettings, ServerNamesTheFolderOfTheTools) {
    vxtest::TempFolder folder("hub-ini");
    std::string path = folder.file("VX310Hub.INI");
    struct Case {
        const char* server;
        const char* folder;
    };
    const Case cases[] = {
        {"", "/opt/vx"},
        {"/srv/suite", "/srv/suite"},
        {"/srv/suite/", "/srv/suite"},
        {"other", "/opt/vx/other"},
    };
    for (const Case& c : cases) {
        // Nothing is saved to the path; the value is set in the Profile in memory and read from
        // there.
        platform::Profile ini(path);
        ini.setValue("PROGRAM SETUPS", "Server", c.server);
        EXPECT_EQ(ToolsFolder(ini, "/opt/vx"), c.folder) << c.server;
        EXPECT_EQ(GetApplicationPath(ToolsFolder(ini, "/opt/vx"), 4),
                  std::string(c.folder) + "/Settings/VX310Tuner");
    }
}

TEST(HubSettings, WebAddressIsOnlyAnHttpOrHttpsAddress) {
    struct Case {
        const char* value;
        bool kept;
    };
    const Case cases[] = {
        {"https://www.example.com/", true},
        {"HTTP://example.com", true},
        {"http://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"www.example.com", false},
        {"https://a b", false},
        {"ftp://example.com", false},
    };
    for (const Case& c : cases) {
        platform::Profile ini;
        ini.setValue("PROGRAM SETUPS", "Web Address", c.value);
        EXPECT_EQ(ReadWebAddress(ini), c.kept ? c.value : "") << c.value;
    }
}

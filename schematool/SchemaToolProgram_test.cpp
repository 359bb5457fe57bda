// VX310SchemaTool with the real VX310Hub of a private copy of the suite: started as the hub's
// launcher starts it, started with no hub, and a fetch that a slow controller keeps going for
// longer than two of the hub's liveness windows while the hub, started hidden, has this program
// as its only client.

#include "common/testing/HubProbe.h"
#include "platform/TextCodec.h"
#include "platform/ui/MessageBox.h"
#include "schematool/TMainForm.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <csignal>
#include <functional>
#include <thread>

using namespace std::chrono_literals;

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

const char* kTool = "XmlTemplateConfigurator/VX310SchemaTool";

TEST(SchemaToolProgram, ALauncherStartRegistersWithTheRunningHubAndASecondStartEnds) {
    vxtest::SuiteCopy copy("schema-launch");
    vxtest::RunningProgram hub;
    std::string error;
    ASSERT_TRUE(hub.start(copy.program("VX310Hub"), {}, vxtest::OffscreenTraced(), &error))
        << error;
    ASSERT_TRUE(vxtest::WaitUntil([&] { return vxtest::HubClientCount(copy.hubPort()) == 0; }, 20s))
        << hub.transcript();

    // As the launcher starts it; the arguments are not read.
    vxtest::RunningProgram tool;
    ASSERT_TRUE(tool.start(copy.program(kTool), {"HOST=localhost", "LANG=FIN", "LAUNCH=Manager"},
                           vxtest::OffscreenTraced(), &error))
        << error;
    ASSERT_TRUE(vxtest::WaitUntil([&] { return vxtest::HubClientCount(copy.hubPort()) == 1; }, 20s))
        << tool.transcript();
    EXPECT_FALSE(tool.errorLineContains("MessageBox")) << tool.transcript();

    vxtest::RunningProgram second;
    ASSERT_TRUE(second.start(copy.program(kTool), {"HOST=localhost", "LANG=FIN", "LAUNCH=Manager"},
                             vxtest::OffscreenTraced(), &error))
        << error;
    const auto status = second.wait(20s);
    ASSERT_TRUE(status) << second.transcript();
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 1);
    EXPECT_TRUE(tool.running());
    EXPECT_EQ(vxtest::HubClientCount(copy.hubPort()), 1) << "the second start never registered";

    tool.signal(SIGTERM);
    ASSERT_TRUE(tool.wait(20s));
    EXPECT_TRUE(hub.running()) << "a hub that was running stays";
}

TEST(SchemaToolProgram, WithoutAHubItSaysSoAndStartsNone) {
    vxtest::SuiteCopy copy("schema-nohub");
    vxtest::RunningProgram tool;
    std::string error;
    ASSERT_TRUE(tool.start(copy.program(kTool), {"HOST=localhost", "LANG=FIN", "LAUNCH=Manager"},
                           vxtest::OffscreenTraced(), &error))
        << error;
    ASSERT_TRUE(vxtest::WaitUntil(
        [&] { return tool.errorLineContains("Serveriyhteyden muodostaminen"); }, 30s))
        << tool.transcript();
    EXPECT_TRUE(tool.running()) << "no error ends the program";
    EXPECT_EQ(vxtest::HubClientCount(copy.hubPort()), -1) << "the tool never starts the hub";
}

// The controller answers each read of the program points (variables 71 to 85) 1.6 s late, so
// the step "Haetaan O-pisteet" alone takes 24 s, longer than one of the hub's liveness windows.
// The hub's sweep counts ticks of a timer that waits for the hub's lock while a request is
// served, so here the hub's windows stretch too: this test shows a hidden hub staying up and the
// fetch completing; the window test that samples the hub's liveness marks shows the liveness
// texts going out during such a step.
std::string SlowScenario() {
    std::string text = "[Controller]\nDeviceId=VX01\nServiceCode=4826\n\n"
                       "[Values]\n0.27=hex:00 00 00 00 05\n\n"
                       "[Entities]\n1=VA-01 Ulkovalot=M1F27R1F29\n\n";
    for (int variable = 71; variable <= 85; ++variable)
        text += "[Fault O" + std::to_string(variable - 70) +
                "]\nKind=Delay\nVariable=" + std::to_string(variable) +
                "\nCommand=read\nMilliseconds=1600\n\n";
    return text;
}

TEST(SchemaToolKeepAlive, AFetchLongerThanTheHubsWindowsKeepsAHiddenHubUp) {
    vxtest::SuiteCopy copy("schema-alive");
    // A late answer is still an answer.
    copy.setIni("KVCOM.INI", "Direct", "PollTimeOut", "8000");
    copy.writeFile("scenario.ini", platform::ToWindows1252String(U(SlowScenario().c_str())));
    vxtest::SimulatorProcess controller;
    vxtest::SimulatorProcessOptions simulator = vxtest::SimulatorOptionsFor(copy, "scenario.ini");
    std::string error;
    ASSERT_TRUE(controller.start(simulator, &error)) << error;

    vxtest::RunningProgram hub;
    ASSERT_TRUE(hub.start(copy.program("VX310Hub"), {"hidden"}, vxtest::OffscreenTraced(), &error))
        << error;
    ASSERT_TRUE(vxtest::WaitUntil([&] { return vxtest::HubClientCount(copy.hubPort()) == 0; }, 20s))
        << hub.transcript();

    std::vector<QString> messages;
    platform::ui::ScopedAnswerer recorder([&](const platform::ui::MessageRequest& r) {
        messages.push_back(r.text);
        return r.buttons == platform::ui::Buttons::YesNo ? platform::IDNO : platform::IDOK;
    });
    SchemaToolOptions options;
    options.programFolder = QString::fromStdString(copy.path("XmlTemplateConfigurator"));
    options.dataFolder = QString::fromStdString(copy.path("data"));
    options.hubPort = copy.hubPort();
    TMainForm window(options);
    window.Start();
    ASSERT_FALSE(window.clientId.isEmpty());
    ASSERT_EQ(vxtest::HubClientCount(copy.hubPort()), 1);

    const auto started = std::chrono::steady_clock::now();
    window.FromHwBtnClick();
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, 24s);
    ASSERT_EQ(messages.size(), 1u) << messages.back().toStdString();
    EXPECT_TRUE(messages[0].endsWith(
        U("Poistetaanko laitteelta hälytysnumerot ja Kelvo 485 väyläpisteiden siirrot?")));
    ASSERT_TRUE(window.lists);
    EXPECT_EQ(window.lists->analogInputs.size(), 1u);
    EXPECT_EQ(window.PageControl1->currentWidget(), window.TabSheet_Modbus);
    EXPECT_TRUE(window.Tallenna1->isEnabled());
    EXPECT_TRUE(hub.running()) << hub.transcript();
    EXPECT_EQ(vxtest::HubClientCount(copy.hubPort()), 1) << "still registered";
}

} // namespace

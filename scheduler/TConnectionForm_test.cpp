// The transfer window against the demonstration controller through the hub and kvcom: its lines
// grow as ReadAll runs. VX_SCREENSHOT_DIR keeps a picture of it for a look.

#include "scheduler/TConnectionForm.h"

#include "tests/support/QtTestApplication.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QImage>

#include <thread>

using namespace scheduler;
using namespace std::chrono_literals;

namespace {

TEST(TConnectionForm, ShowsEveryStepOfAReadOfTheDemonstrationController) {
    vxtest::SuiteCopy copy("scheduler-form");
    vxtest::SimulatorProcess controller;
    vxtest::SimulatorProcessOptions o = vxtest::SimulatorOptionsFor(copy, "DemoController.ini");
    std::string error;
    ASSERT_TRUE(controller.start(o, &error)) << error;
    vxtest::RunningProgram hub;
    ASSERT_TRUE(hub.start(copy.program("VX310Hub"), {}, {}, &error)) << error;
    common::TPCConnection::Options options;
    options.serverPath = copy.program("VX310Hub");
    std::unique_ptr<common::TPCConnection> link;
    // The hub may not accept links right after it starts, so a fresh connection is tried up to 100
    // times, 50 ms apart. That allows about five seconds before the assertion below fails and
    // prints the hub's transcript.
    for (int i = 0; i < 100; ++i) {
        link = std::make_unique<common::TPCConnection>(options);
        if (link->Open(common::kHubLinkMode) == common::OPEN_DONE)
            break;
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(link->isOpen()) << hub.transcript();

    // The form is given a bare pointer. link is declared earlier, so it is destroyed after the
    // form.
    TConnectionForm form(nullptr, 0, link.get());
    form.show();
    EXPECT_EQ(form.windowTitle(), "Yhteys laitteelle");
    TProgramSet set;
    FileHeader header;
    SetHeaderDefaults(header);
    ASSERT_EQ(form.ReadAll(set, header), TRANSFER_DONE);
    EXPECT_EQ(set.count, 3);
    // The name is compared as Windows-1252 bytes, where E4 is the letter ä. The l after it is no
    // hex digit, so the escape ends there.
    EXPECT_EQ(set.programs[2].Name, "H\xE4lytykset");
    const QStringList lines = form.Info->toPlainText().split('\n');
    // Two opening lines and three lines for each of the three programs make 11, so lines.last() is
    // index 10 and belongs to Q3.
    ASSERT_EQ(lines.size(), 2 + 3 * 3);
    EXPECT_EQ(lines[1], QString::fromUtf8("Haetaan aikaohjelmien nimiä..."));
    EXPECT_EQ(lines.last(), QString::fromUtf8("Haetaan Q3 poikkeuskalenteria..."));

    const QImage image = form.grab().toImage();
    EXPECT_EQ(image.width(), 330);
    const QString dir = qEnvironmentVariable("VX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        image.save(dir + "/scheduler-connection-form.png");
}

} // namespace

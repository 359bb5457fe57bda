// The device conversations against the suite's own programs: VX310Hub on the test's port and the
// vx310sim program with a scenario file for its starting state; what reached the controller is
// read back from the simulator's state file.

#include "designer/connection/DeviceCommands.h"

#include "common/ClientConnection.h"
#include "platform/Profile.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {

// Reads the scenario's starting state through the hub, changes entities and a measurement name,
// then checks the state file for both the changes and the values that had to survive them.
TEST(ConversationsWithThePrograms, ScenarioStateWrittenAndReadBack) {
    vxtest::SuiteCopy copy{"convo-program"};
    // "Kiinteistö" and "Ulkolämpö" in Windows-1252, as scenario files are.
    copy.writeFile("scenario.ini", "[Device]\r\nFirmware=VX-310 2.5.1\r\n"
                                   "[Controller]\r\nServiceCode=4711\r\nDeviceId=CD34\r\n"
                                   "OwnerName=Kiinteist\xF6 Oy\r\nDip=127\r\n"
                                   "[Entities]\r\n1=VO-01 Valot=M1F01R1F29\r\n"
                                   "[MeasurementNames]\r\nM1=Ulkol\xE4mp\xF6\r\n"
                                   "[BusDevices]\r\nEF56=7 VX-222 Pumppu\r\n");
    vxtest::SimulatorProcess controller;
    vxtest::SimulatorProcessOptions options =
        vxtest::SimulatorOptionsFor(copy, "scenario.ini", "state.ini");
    std::string error;
    ASSERT_TRUE(controller.start(options, &error)) << error;

    vxtest::RunningProgram hub;
    ASSERT_TRUE(hub.start(copy.program("VX310Hub"), {}, {}, &error)) << error;
    TClientConnection link("localhost", copy.hubPort());
    // Up to 500 tries with 20 ms between them give the hub about ten seconds to start listening.
    for (int i = 0; i < 500 && !link.Connect(); ++i)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(link.IsConnected()) << hub.transcript();

    // The identifier here and the code 4711 below are the ones in the scenario's Controller
    // section.
    DeviceFieldsRecord fields;
    fields.deviceId = "CD34";
    fields.slaveMethodChosen = true;
    // Declared before the dialogue and the commands because their callbacks hold a reference to
    // it.
    QStringList progress;
    TextDialogue dialogue(&link, fields, "4711",
                          {[&](const QString& line) { progress << line; }, {}, {}});
    ASSERT_TRUE(dialogue.OpenKvproto()) << progress.join('\n').toStdString();
    DeviceCommands commands({dialogue, [&](const QString& line) { progress << line; }});

    QString id, name, address;
    EXPECT_EQ(commands.FetchDeviceInfo(id, name, address), "VX-310 2.5.1/  nro 12345");
    EXPECT_EQ(name, QString::fromUtf8("Kiinteistö Oy"));
    // The scenario's Dip=127 is what makes this controller a slave.
    EXPECT_EQ(commands.ReadDipSwitch(), DeviceCommands::DipSwitch::Slave);
    EXPECT_EQ(commands.FetchMeasurementNames(1), QString::fromUtf8("Ulkolämpö"));
    DeviceCommands::BusDeviceTable devices{};
    ASSERT_TRUE(commands.FetchBusDevices(devices, "CD34"));
    // EF56 is listed at address 7, which is its index in the table, and its model VX-222 gives
    // type 3.
    EXPECT_EQ(devices[7].deviceType, 3);

    EXPECT_EQ(commands.ProgramEntity("+HA-01 " + QString::fromUtf8("Hälytys") + "=M2F60"), 1);
    // Removes the scenario's own entity, so the fetch below counts 1, the HA-01 just added.
    EXPECT_EQ(commands.ProgramEntity("-VO-01 Valot=M1F01R1F29"), 1);
    EXPECT_TRUE(commands.WriteMeasurementName(12, QString::fromUtf8("Sisä")));
    QStringList lines;
    EXPECT_EQ(commands.FetchEntities(lines), 1);
    EXPECT_EQ(lines.value(0), QString::fromUtf8("HA-01 Hälytys=M2F60") + QChar(0));
    EXPECT_TRUE(dialogue.CloseKvproto());
    // The simulator is stopped before its state file is read.
    controller.stop();

    platform::Profile state(copy.path("state.ini"));
    EXPECT_EQ(state.keys("Entities").size(), 1u);
    // The remaining entity stands under key 1, the key VO-01 had in the scenario, and its ä is the
    // Windows-1252 byte E4.
    EXPECT_EQ(state.readString("Entities", "1", ""), "HA-01 H\xE4lytys=M2F60");
    EXPECT_EQ(state.readString("MeasurementNames", "M12", ""), "Sis\xE4");
    // Writing M12 must leave the scenario's M1 in place.
    EXPECT_EQ(state.readString("MeasurementNames", "M1", ""), "Ulkol\xE4mp\xF6");
    EXPECT_EQ(state.readString("Controller", "ServiceCode", ""), "4711");
}

} // namespace

// The setpoint dialogue and model against the suite's own programs: VX310Hub on the test's port,
// the real kvcom, and vx310sim with a scenario; what reached the controller is read back from the
// simulator's state file.

#include "setpoints/SetpointModel.h"
#include "setpoints/SettingsPicker.h"

#include "common/ClientConnection.h"
#include "platform/Profile.h"
#include "tests/support/CapturedStderr.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <thread>

using namespace setpoints;
using namespace std::chrono_literals;

namespace {

// Device 0 answers as VX01 with code 4826, while the 3.* values give address 3 its own identifier
// SL03 and code 5555. The tests compare against these exact values, so a change here has to be
// followed in their expectations. The text is in Windows-1252 bytes: \xE4 is the ä that comes back
// as "Lämmitys".
const char* const kScenario = "[Device]\r\nAddresses=0 3\r\n"
                              "[Values]\r\n3.120=SL03\r\n3.7=5555\r\n"
                              "[Controller]\r\nServiceCode=4826\r\nDeviceId=VX01\r\n"
                              "OwnerName=As Oy Koivu\r\nOwnerAddress=Koivukuja 3\r\n"
                              "[Entities]\r\n1=TK-01 L\xE4mmitys=M1F01R1F29\r\n"
                              "2=VA-01 Valot=M2F27R2F29\r\n"
                              "[Settings]\r\nTK-01=T1=21.5C T10=3 TILA=ON\r\nVA-01=VIIVE=30s\r\n"
                              "[AdjustableMeasurements]\r\nM1=ALARAJA=-20C YLARAJA=50C\r\n"
                              "M2=VIIVE=5s\r\n"
                              "[Relays]\r\nR1=12 1\r\n";

// Members are destroyed in reverse order, so the link goes before the hub, the hub before the
// simulator, and the suite's copy last. Keep the declarations in this order.
struct SetpointsEndToEnd : ::testing::Test {
    vxtest::SuiteCopy copy{"tuner-e2e"};
    vxtest::SimulatorProcess controller;
    vxtest::RunningProgram hub;
    std::unique_ptr<TClientConnection> link;
    LogLines log;

    // The simulator must be up before the hub, and the hub before the link. The ASSERT macros only
    // return from this function, so each test wraps the call in ASSERT_NO_FATAL_FAILURE to stop as
    // well.
    void Start(const std::string& scenario = kScenario) {
        copy.writeFile("scenario.ini", scenario);
        vxtest::SimulatorProcessOptions o =
            vxtest::SimulatorOptionsFor(copy, "scenario.ini", "state.ini");
        std::string error;
        ASSERT_TRUE(controller.start(o, &error)) << error;
        ASSERT_TRUE(hub.start(copy.program("VX310Hub"), {}, {}, &error)) << error;
        link = Connected();
        ASSERT_TRUE(link) << hub.transcript();
    }
    // The hub may not be listening yet when its start returns, so the connect is repeated up to
    // 500 times with 20 ms between, about 10 s of waiting. Null means it never succeeded.
    std::unique_ptr<TClientConnection> Connected() {
        auto c = std::make_unique<TClientConnection>("localhost", copy.hubPort());
        for (int i = 0; i < 500 && !c->Connect(); ++i)
            std::this_thread::sleep_for(20ms);
        return c->IsConnected() ? std::move(c) : nullptr;
    }
    // The constructor already runs the opening dialogue and the destructor the closing one, so a
    // picker's scope decides how long the device is held. All pickers of a test share one link and
    // one log.
    std::unique_ptr<SettingsPicker> Picker(int address, const char* id, const char* code) {
        return std::make_unique<SettingsPicker>(link.get(), address, id, code, log);
    }
    // Reads the state file afresh on each call; a missing key gives an empty string, which a
    // comparison then shows as a mismatch.
    std::string State(const std::string& section, const std::string& key) const {
        return platform::GetPrivateProfileString(section, key, "", copy.path("state.ini"));
    }
    std::string Log() const { return log.text().toStdString(); }
};

const QString degrees = QString::fromUtf8("°C");

TEST_F(SetpointsEndToEnd, FetchEditSendAndFetchAgain) {
    ASSERT_NO_FATAL_FAILURE(Start());
    SetpointModel model;
    {
        auto picker = Picker(0, "VX01", "4826");
        ASSERT_TRUE(picker->Accepted()) << Log();
        FetchAll(*picker, model);
        EXPECT_FALSE(picker->Lost()) << Log();
    }
    EXPECT_EQ(model.owner, u"As Oy Koivu");
    EXPECT_EQ(model.address, u"Koivukuja 3");
    ASSERT_EQ(model.pages.size(), 2u) << Log();
    EXPECT_EQ(model.pages[0].caption, u"TK-01");
    EXPECT_EQ(model.pages[0].definition, QString::fromUtf8("TK-01 Lämmitys=M1F01R1F29"));
    ASSERT_EQ(model.pages[0].rows.size(), 3u) << Log();
    EXPECT_EQ(model.pages[0].rows[0], (Setting{"T1", "21.5", degrees, ""}));
    EXPECT_EQ(model.pages[0].rows[1].Name, u"T10");
    EXPECT_EQ(model.pages[0].rows[2].Value, u"ON");
    ASSERT_EQ(model.pages[1].rows.size(), 1u);
    ASSERT_EQ(model.measurements.size(), 3u);
    EXPECT_EQ(model.measurements[1], (Setting{"YLARAJA", "50", degrees, "M1"}));
    EXPECT_EQ(model.measurements[2].Group, u"M2");
    EXPECT_EQ(model.relays[0], (RelaySetting{"12", "1"}));
    EXPECT_EQ(model.relays[5], (RelaySetting{"0", "0"}));

    model.pages[0].rows[0].Value = "19.5";
    model.pages[0].rows[2].Value = "OFF";
    model.measurements[0].Value = "-25";
    // Relay fields are free text until RelayNumbers converts them: "30 s" becomes 30 and the empty
    // inversion becomes 0, hence "30 0" in the state file. A false result means that the
    // conversion succeeded.
    model.relays[1] = {"30 s", ""};
    Relays numbers{};
    ASSERT_FALSE(RelayNumbers(model.relays, &numbers));
    {
        auto picker = Picker(0, "VX01", "4826");
        EXPECT_TRUE(SendAll(*picker, model, numbers)) << Log();
    }
    // T10 was not edited and must keep its 3, and the units survive although only values were
    // changed in the model.
    EXPECT_EQ(State("Settings", "TK-01"), "T1=19.5C T10=3 TILA=OFF");
    EXPECT_EQ(State("AdjustableMeasurements", "M1"), "ALARAJA=-25C YLARAJA=50C");
    EXPECT_EQ(State("Relays", "R2"), "30 0");

    // A fresh model proves that the values come from the controller and not from the edited copy.
    SetpointModel again;
    {
        auto picker = Picker(0, "VX01", "4826");
        FetchAll(*picker, again);
    }
    EXPECT_EQ(again.pages.at(0).rows.at(0).Value, u"19.5");
    EXPECT_EQ(again.measurements.at(0).Value, u"-25");
    EXPECT_EQ(again.relays[1], (RelaySetting{"30", "0"}));
}

TEST_F(SetpointsEndToEnd, ASlaveAtAddressThreeHasItsOwnIdentifierAndCode) {
    ASSERT_NO_FATAL_FAILURE(Start());
    {
        // The code is right for address 3 but the identifier belongs to address 0, so OpenDevice
        // stops at the identifier check and leaves the dialogue closed.
        auto picker = Picker(3, "VX01", "5555");
        EXPECT_FALSE(picker->m_IdOk) << "the slave's identifier is SL03";
        EXPECT_FALSE(picker->m_Open);
    }
    EXPECT_NE(Log().find("osoitteeseen 3"), std::string::npos);
    {
        // A slave costs the hub a bus read per answer: a page and the relays are enough here.
        auto picker = Picker(3, "SL03", "5555");
        ASSERT_TRUE(picker->Accepted()) << Log();
        std::vector<Setting> rows;
        EXPECT_EQ(picker->FetchSettings("TK-01", rows), 3) << Log();
        // Only index 3 is filled. The other relays have both fields empty and are skipped, so one
        // command goes out, for R4.
        Relays numbers{};
        numbers[3] = {"7", "1"};
        EXPECT_TRUE(picker->WriteRelays(numbers)) << Log();
        EXPECT_FALSE(picker->Lost());
    }
    EXPECT_EQ(State("Relays", "R4"), "7 1");
}

TEST_F(SetpointsEndToEnd, AWrongCodeFetchesWhatIsOpenAndSendsNothing) {
    ASSERT_NO_FATAL_FAILURE(Start());
    SetpointModel model;
    // A wrong code still opens the dialogue for reading; only Accepted() turns false, and that is
    // what blocks the writes below.
    auto picker = Picker(0, "VX01", "1111");
    EXPECT_TRUE(picker->m_Open);
    EXPECT_FALSE(picker->m_CodeOk);
    FetchAll(*picker, model);
    // The settings read without the code; the measurements need it.
    ASSERT_EQ(model.pages.size(), 0u) << "the definition lines need the code: " << Log();
    EXPECT_TRUE(model.measurements.empty());
    EXPECT_NE(Log().find("HUOLTOKOODI ON V\xC3\x84\xC3\x84R\xC3\x84!"), std::string::npos) << Log();
    // Asked directly, the page gives its three rows through the pass that sends no code; the pass
    // with the code is then given up.
    std::vector<Setting> rows;
    EXPECT_EQ(picker->FetchSettings("TK-01", rows), 3);
    model.relays[0] = {"99", "0"};
    Relays numbers{};
    ASSERT_FALSE(RelayNumbers(model.relays, &numbers));
    EXPECT_FALSE(picker->WriteSettings("TK-01", {"T1=30"}));
    EXPECT_FALSE(picker->WriteRelays(numbers));
    // Destroying the picker ends the dialogue before the state file is read.
    picker.reset();
    EXPECT_EQ(State("Settings", "TK-01"), "T1=21.5C T10=3 TILA=ON");
    EXPECT_EQ(State("Relays", "R1"), "12 1");
}

TEST_F(SetpointsEndToEnd, NoAnswerFailsTheOpenAndCountsAsLost) {
    // The fault sits on variable 252, where answers are read, so the protection check at opening
    // gets no answer. SendString then marks the dialogue as lost and OpenDevice reports the
    // failure.
    ASSERT_NO_FATAL_FAILURE(
        Start(std::string(kScenario) + "[Fault silent]\r\nKind=NoAnswer\r\nVariable=252\r\n"));
    auto picker = Picker(0, "VX01", "4826");
    EXPECT_FALSE(picker->m_Open);
    EXPECT_TRUE(picker->Lost());
    EXPECT_NE(Log().find("Virhe yhteyden avaamisessa!"), std::string::npos) << Log();
    EXPECT_FALSE(picker->WriteSettings("TK-01", {"T1=30"}));
}

TEST_F(SetpointsEndToEnd, ALongPageGoesInSeveralCommandsOfWholeItems) {
    // Forty settings take 502 characters, more than one 255-byte answer can carry, so the fetch
    // must join several parts too.
    std::string settings = "TK-01=";
    for (int i = 1; i <= 40; ++i)
        settings += "ASETUS" + std::to_string(i) + "=" + std::to_string(i) + "C ";
    std::string scenario = kScenario;
    // "TK-01=T1" occurs only in the [Settings] section, so the [Entities] line that also names
    // TK-01 stays as it is.
    scenario.replace(scenario.find("TK-01=T1"), std::string("TK-01=T1=21.5C T10=3 TILA=ON").size(),
                     settings);
    ASSERT_NO_FATAL_FAILURE(Start(scenario));
    SetpointModel model;
    auto picker = Picker(0, "VX01", "4826");
    FetchAll(*picker, model);
    ASSERT_EQ(model.pages.at(0).rows.size(), 40u) << Log();
    QStringList items;
    for (Setting& row : model.pages[0].rows) {
        // Values 1 to 40 become 101 to 140, which makes every item differ from what was fetched.
        row.Value = QString::number(row.Value.toInt() + 100);
        items << row.Name + "=" + row.Value;
    }
    // The head takes 22 of the 249 characters, which leaves 227. Items 1 to 18 need 9 × 12 + 9 ×
    // 13 = 225 with their blanks, items 19 to 35 need 221, and the last five go in a third
    // command.
    EXPECT_GT(SettingsPicker::SplitCommands("ACO 4826 ASET: TK-01: ", items).size(), 1);
    EXPECT_TRUE(picker->WriteSettings("TK-01", items)) << Log();
    picker.reset();
    const std::string state = State("Settings", "TK-01");
    // The first and the last item travel in different commands, so finding both shows that the
    // later commands arrived too. The items were sent without a unit, yet the stored values keep
    // their C.
    EXPECT_NE(state.find("ASETUS1=101C "), std::string::npos) << state;
    EXPECT_NE(state.find("ASETUS40=140C"), std::string::npos) << state;
}

TEST_F(SetpointsEndToEnd, RefusedWritesAndRelayRepliesFailTheSend) {
    ASSERT_NO_FATAL_FAILURE(Start());
    auto picker = Picker(0, "VX01", "4826");
    ASSERT_TRUE(picker->Accepted()) << Log();
    // An unknown name and a value that is no number are refused by the controller, not by the
    // picker, so these commands do go out, and are repeated before the write gives up.
    EXPECT_FALSE(picker->WriteSettings("TK-01", {"EIOLE=1"}));
    EXPECT_FALSE(picker->WriteMeasurements("M1", {"ALARAJA=abc"}));
    Relays numbers{};
    numbers[0] = {"5", "2"}; // the controller takes 0 or 1
    EXPECT_FALSE(picker->WriteRelays(numbers));
    EXPECT_TRUE(picker->WriteSettings("TK-01", {"T10=4"})) << "the dialogue stays usable";
    picker.reset();
    // The delay of 5 was valid by itself, but it was not stored either: the refused command
    // changed nothing.
    EXPECT_EQ(State("Relays", "R1"), "12 1");
    EXPECT_EQ(State("Settings", "TK-01"), "T1=21.5C T10=4 TILA=ON");
}

TEST_F(SetpointsEndToEnd, TracesMaskTheServiceCodeInCommandsAndAnswers) {
    ASSERT_NO_FATAL_FAILURE(Start());
    vxtest::ScopedDebugSwitch traces;
    // The picker lives and dies inside the lambda, so the traces of opening and closing are
    // captured as well.
    const std::string text = vxtest::capturedStderr([&] {
        auto picker = Picker(0, "VX01", "4826");
        QStringList definitions;
        picker->FetchFunctions(definitions); // answers "ACO <code> OHJELMOINTI: ..."
    });
    EXPECT_NE(text.find("SendString: ACO **** SUOJA"), std::string::npos) << text;
    EXPECT_NE(text.find("Response: ACO **** OHJELMOINTI: TK-01"), std::string::npos) << text;
    EXPECT_EQ(text.find("4826"), std::string::npos) << text;
}

TEST_F(SetpointsEndToEnd, AnotherClientsDeviceLinkSurvivesAFetch) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // A second client opens the device through the same hub before the picker does, so the
    // picker's closing must give back only its own open.
    auto other = Connected();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->DeviceConnect());
    {
        SetpointModel model;
        auto picker = Picker(0, "VX01", "4826");
        FetchAll(*picker, model);
        EXPECT_FALSE(picker->Lost());
    }
    // The other client's link is still open: its own exchange goes through.
    std::string command = "ACO 4826 SUOJA";
    command.push_back('\0');
    command.push_back('\0');
    ASSERT_TRUE(other->SetSNVT(251, command.data(), static_cast<int>(command.size())));
    uint8_t buffer[256] = {};
    int length = 0;
    // Offering 255 of the 256 zeroed bytes keeps a zero at the end, so the buffer can be read as a
    // C string.
    ASSERT_TRUE(other->GetSNVT(252, std::span<uint8_t>(buffer, 255), length));
    EXPECT_NE(std::string(reinterpret_cast<char*>(buffer)).find("LAITETUNNUS=VX01"),
              std::string::npos);
    EXPECT_TRUE(other->DeviceDisconnect());
}

} // namespace

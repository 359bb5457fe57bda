// The controller's commands on the message channel: the keywords the text bench offers, with and
// without the service code, and the alarms a scenario sends.

#include "sim/vx310sim/ChannelCommands.h"
#include "sim/vx310sim/Device.h"
#include "sim/vx310sim/MessageChannel.h"

#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vxsim;
using namespace std::chrono_literals;

namespace {

// Windows-1252 text.
const char* const kScenario =
    "[Device]\r\nAddresses=0 7\r\nFirmware=VX-310 2.4.9\r\n"
    "[Controller]\r\nDeviceId=VX01\r\nServiceCode=4826\r\nSerial=31000\r\n"
    "OwnerName=As Oy Koivu\r\nOwnerAddress=Koivukuja 3\r\n"
    "SmsCentreName=SANOMAKESKUS\r\nSmsCentreNumber=+358405202999\r\n"
    "[Entities]\r\n1=VA-01 Ulkovalot=M1F27R1F29\r\n2=LV-01 L\xE4mmitys=CF01Y1F28M2F04\r\n"
    "[MeasurementNames]\r\nM1=Valoisuus\r\nM2=Ulkol\xE4mp\xF6\r\n"
    "[Settings]\r\nVA-01=KYTKENTA=20lx VIIVE=60s\r\n"
    "[AlarmNumbers]\r\n1=HUOLTO +358401234567\r\n"
    "[Relays]\r\nR5=0 1\r\n"
    "[BusDevices]\r\nCD34=7 VX-221 Pumppu\r\n"
    "[TimeProgram Q1]\r\nName=Ulkovalot\r\nType=1\r\nState=ON\r\nMode=356\r\nTimer=90\r\n"
    "Week1=06:30 100 1F\r\nWeek2=22:00 0 55\r\nSpecial1=07:00 50\r\n"
    "Exception1=24.12 06:00 100\r\nException2=25.12 00:00 253\r\n"
    "[TimeProgram Q2]\r\nName=Ilmanvaihto\r\nMode=512\r\n"
    "[Alarms]\r\n1=7 0 H\xC4LYTYS: Pumpun h\xE4iri\xF6\r\n2=0 3600 H\xC4LYTYS: My\xF6hemmin\r\n";

// Writes the text to a file in a temporary folder and reads it back through Scenario::load, so a
// test also exercises the scenario parser. A load failure is recorded with its error text but does
// not stop the test; it goes on with an empty scenario.
Scenario Loaded(const std::string& text) {
    vxtest::TempFolder folder("sim-commands");
    vxtest::writeFile(folder.file("s.ini"), text);
    std::string error;
    auto s = Scenario::load(folder.file("s.ini"), &error);
    EXPECT_TRUE(s) << error;
    return s ? *s : Scenario{};
}

// Makes one comparable string of the parts: "A" and "B" give "A|B", a single part stays as it is.
// No parts give an empty string, so a command that went unanswered cannot match an expected
// answer.
std::string Joined(const std::vector<std::string>& parts) {
    std::string all;
    for (const std::string& p : parts)
        all += (all.empty() ? "" : "|") + p;
    return all;
}

// Runs the whole table against one device, so the cases share its state and their order could
// matter once a case writes. The table's one writing command carries no code and is expected to be
// refused.
TEST(ChannelCommands, TheKeywordsOfTheBenchsList) {
    Device device(Loaded(kScenario));
    struct Case {
        const char* command;
        const char* answer; // parts joined by '|'
    };
    // The expected texts follow from kScenario. The last field of a week row is a hexadecimal day
    // mask with Monday in the lowest bit: 1F sets bits 0 to 4 and reads MA-PE, 55 sets bits 0, 2,
    // 4 and 6 and reads MA,KE,PE,SU. HÄLYTYKSET is empty here because the scenario's due alarm
    // belongs to address 7 and the master's own is an hour away.
    const Case cases[] = {
        {"VX01 YLEISTIEDOT", "YLEISTIEDOT: VX-310 2.4.9/ 31000/ Koivukuja 3/ As Oy Koivu"},
        {"VX01 LAITTEET", "LAITTEET: CD34"},
        {"VX01 TOIMINNOT", "TOIMINNOT: VA-01/ LV-01"},
        {"VX01 4826 OHJELMOINTI", "OHJELMOINTI: VA-01 Ulkovalot=M1F27R1F29/ LV-01 "
                                  "L\xE4mmitys=CF01Y1F28M2F04"},
        {"VX01 4826 OHJELMOINTI VA-01", "OHJELMOINTI: VA-01 Ulkovalot=M1F27R1F29"},
        {"VX01 4826 OHJELMOINTI XX-99", "Virhe! OHJELMOINTI: XX-99: Ei k\xE4yt\xF6ss\xE4"},
        {"VX01 MITTAUKSET", "MITTAUKSET: M1 Valoisuus=0/ M2 Ulkol\xE4mp\xF6=0"},
        {"VX01 4826 ASETUSARVOT", "ASETUSARVOT: VA-01: KYTKENTA=20lx VIIVE=60s"},
        {"VX01 4826 ASETUSARVOT VA-01", "ASETUSARVOT VA-01: KYTKENTA=20lx VIIVE=60s"},
        {"VX01 4826 ASETUSARVOT LV-01", "ASETUSARVOT LV-01: Ei asetusarvoja"},
        {"VX01 TILATIETO", "TILATIETO: R1=OFF R2=OFF R3=OFF R4=OFF R5=ON R6=OFF Y1=0% Y2=0%"},
        {"VX01 H\xC4LYTYKSET", "H\xC4LYTYKSET: Ei h\xE4lytyksi\xE4"},
        {"VX01 4826 H\xC4L.NUMEROT", "H\xC4L.NUMEROT: nro1: HUOLTO +358401234567/ nro2:  / nro3:  "
                                     "/ nro4:  / nro5: SANOMAKESKUS +358405202999"},
        {"VX01 AIKAOHJAUKSET", "AIKAOHJAUKSET: Q1 Ulkovalot=ON Q2 Ilmanvaihto=OFF"},
        {"VX01 4826 VIIKKO-OHJELMA Q1", "VIIKKO-OHJELMA Q1: MA-PE 06:30 ON/ MA,KE,PE,SU 22:00 OFF"},
        {"VX01 4826 VIIKKO-OHJELMA Q2", "VIIKKO-OHJELMA Q2: Ei rivej\xE4"},
        {"VX01 4826 VIIKKO-OHJELMA Q7", "Virhe! VIIKKO-OHJELMA: Q7"},
        {"VX01 OHJAUSTAPA Q1", "OHJAUSTAPA Q1: AJASTIN ON 90 min"},
        {"VX01 OHJAUSTAPA Q2", "OHJAUSTAPA Q2: JATKUVA OFF"},
        {"VX01 4826 EP-OHJELMA Q1", "EP-OHJELMA Q1: 07:00 PUOLI"},
        {"VX01 POIK.KALENTERI Q1", "POIK.KALENTERI Q1: 24.12 06:00 ON/ 25.12 EP"},
        {"VX01 4826 SUOJAUS", "SUOJAUS: LAITETUNNUS=VX01"},
        // Keywords in small letters, the service code where it is not needed.
        {"VX01 4826 yleistiedot", "YLEISTIEDOT: VX-310 2.4.9/ 31000/ Koivukuja 3/ As Oy Koivu"},
        {"VX01 h\xE4lytykset", "H\xC4LYTYKSET: Ei h\xE4lytyksi\xE4"},
        // The code where the words change or reveal the setup.
        {"VX01 OHJELMOINTI", "Virhe! Huoltokoodi"},
        {"VX01 ASETUSARVOT", "Virhe! Huoltokoodi"},
        {"VX01 H\xC4L.NUMEROT", "Virhe! Huoltokoodi"},
        {"VX01 VIIKKO-OHJELMA Q1", "Virhe! Huoltokoodi"},
        {"VX01 EP-OHJELMA Q1", "Virhe! Huoltokoodi"},
        {"VX01 SUOJAUS", "Virhe! Huoltokoodi"},
        {"VX01 POIK.KALENTERI: (#1) Q1 24.12 EP/", "Virhe! Huoltokoodi"},
        {"VX01 1111 TILATIETO", "Virhe! Huoltokoodi"},
        {"VX01 TILA", "Virhe! Tuntematon komento"},
    };
    // withState lends the device's state to the lambda for one call. The failure message names the
    // command, since the loop would otherwise not tell which row failed.
    for (const Case& c : cases) {
        const auto parts =
            device.withState([&](DeviceState& d) { return channelCommandAnswer(d, 0, c.command); });
        EXPECT_EQ(Joined(parts), c.answer) << c.command;
    }
    // The slave: its own identifier, the same language, no code asked.
    const auto slave =
        device.withState([](DeviceState& d) { return channelCommandAnswer(d, 7, "CD34 SUOJAUS"); });
    // The identifier is the slave's own from BusDevices, not the controller's VX01, although both
    // addresses share one device state.
    EXPECT_EQ(Joined(slave), "SUOJAUS: LAITETUNNUS=CD34");
    const auto ohjaus = device.withState(
        [](DeviceState& d) { return channelCommandAnswer(d, 7, "CD34 OHJAUSTAPA Q1"); });
    EXPECT_EQ(Joined(ohjaus), "OHJAUSTAPA Q1: AJASTIN ON 90 min");
}

// Fifty functions force long answers: the short names alone take 50 * 5 characters plus 49
// separators of two, 348 in all, which cannot fit in fewer than three parts of 160.
TEST(ChannelCommands, LongListsGoInPartsOfAtMost160WithTheirMarkerAfterCharacter100) {
    std::string scenario = "[Controller]\r\nDeviceId=VX01\r\nServiceCode=4826\r\n[Entities]\r\n";
    for (int n = 10; n < 60; ++n)
        scenario += std::to_string(n) + "=VA-" + std::to_string(n) +
                    " Valaistus porrask\xE4yt\xE4v\xE4 " + std::to_string(n) + "=M1F27R1F29\r\n";
    Device device(Loaded(scenario));
    for (const char* command : {"VX01 TOIMINNOT", "VX01 4826 OHJELMOINTI"}) {
        const auto parts =
            device.withState([&](DeviceState& d) { return channelCommandAnswer(d, 0, command); });
        // An assertion that ends the test, because a single part would make the marker checks
        // below pass without testing a continuation.
        ASSERT_GE(parts.size(), 2u) << command;
        std::string all;
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_LE(parts[i].size(), 160u) << parts[i];
            const size_t marker = parts[i].find("jatkuu");
            if (i + 1 < parts.size()) {
                // npos is the largest size_t and would satisfy this check, so the next one is
                // needed too: it demands the 13-character marker at the very end. Together they
                // mean that a continued part is at least 109 characters long.
                EXPECT_GE(marker, 100u) << parts[i];
                EXPECT_EQ(parts[i].substr(parts[i].size() - 13), " ...jatkuu...");
            } else {
                // The last part must not carry the marker, or a reader would wait for a part that
                // does not come.
                EXPECT_EQ(marker, std::string::npos) << parts[i];
            }
            all += parts[i];
        }
        // A name split over two parts, or dropped at a boundary, would not be found in the joined
        // text.
        for (int n = 10; n < 60; ++n)
            EXPECT_NE(all.find("VA-" + std::to_string(n)), std::string::npos) << command << n;
    }
}

// Reads one variable as a bus master does, with a request frame. The answer is dereferenced
// unchecked, so the address must be one the device answers at.
Bytes Read(Device& device, uint8_t address, uint8_t variable) {
    return device.answer(Frame{kReadRequest, dataIndex(address, variable), {}})->data;
}

// Follows one alarm through the message variables: the status shows it waiting, the outgoing frame
// carries its text, and the command lists it.
TEST(ChannelAlarms, AScenariosAlarmIsQueuedAtItsAddressOnceDueAndListed) {
    Device device(Loaded(kScenario));
    // Due at once at the slave; the master's comes in an hour.
    EXPECT_EQ(Read(device, 0, kMessageStatusVariable), Bytes{0x00});
    const auto status =
        device.answer(Frame{kReadRequest, dataIndex(7, kMessageStatusVariable), {}});
    EXPECT_EQ(status->data, Bytes{0x10});
    EXPECT_TRUE(holdsMessage(status->command));
    // The frame has a fixed size: a sender field first, then the text, closed by a zero byte. The
    // comparison therefore starts after kMessageSenderSize and stops at the first zero.
    const Bytes frame = Read(device, 7, kMessageOutVariable);
    ASSERT_EQ(frame.size(), kMessageFrameSize);
    const auto text = frame.begin() + kMessageSenderSize;
    // In the controller's letters: Ä [, ä {, ö |.
    EXPECT_EQ(std::string(text, std::find(text, frame.end(), uint8_t{0})),
              "H[LYTYS: Pumpun h{iri|");
    // The command's answer keeps the Windows-1252 letters, while the frame above has them mapped;
    // the two expectations differ for that reason alone.
    const auto listed = device.withState(
        [](DeviceState& d) { return channelCommandAnswer(d, 7, "CD34 H\xC4LYTYKSET"); });
    EXPECT_EQ(Joined(listed), "H\xC4LYTYKSET: H\xC4LYTYS: Pumpun h\xE4iri\xF6");

    // One posted now goes after it.
    device.postMessage(7, "H\xC4LYTYS: Toinen");
    // The first alarm has to be cleared before the next can be read from the same variable; until
    // then the posted one stays behind it.
    device.answer(Frame{kWriteRequest, dataIndex(7, kMessageClearVariable), {255}});
    const Bytes second = Read(device, 7, kMessageOutVariable);
    const auto secondText = second.begin() + kMessageSenderSize;
    EXPECT_EQ(std::string(secondText, std::find(secondText, second.end(), uint8_t{0})),
              "H[LYTYS: Toinen");
}

TEST(ChannelAlarms, AnAlarmWaitsForItsTime) {
    // The alarm is for address 0 with a delay of one second. The status is read before and after a
    // wait of 1.1 s, which leaves a tenth of a second over.
    Device device(Loaded("[Controller]\r\nDeviceId=VX01\r\n[Alarms]\r\n1=0 1 H\xC4LYTYS: Ovi\r\n"));
    EXPECT_EQ(Read(device, 0, kMessageStatusVariable), Bytes{0x00});
    std::this_thread::sleep_for(1100ms);
    EXPECT_EQ(Read(device, 0, kMessageStatusVariable), Bytes{0x10});
}

} // namespace

#include "links/include/ProtocolDll.h"
#include "links/testsupport/LinkTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using linktest::Library;
using linktest::TempFolder;
using testing::HasSubstr;

namespace {

// One MSG line of the companion's record: length, word count, a posted mark and the bytes in hex.
struct Recorded {
    size_t length = 0;
    // DATA words of the transfer, (length + 4) / 4 in whole numbers: 36 for 142 bytes, 2 for 5
    // bytes.
    size_t words = 0;
    bool posted = false;
    std::vector<uint8_t> bytes;

    // Little-endian like the messages. The offset may be odd, as with the index at byte 3.
    unsigned at16(size_t i) const { return bytes[i] | bytes[i + 1] << 8; }
    unsigned type() const { return at16(0); }
};

// kvbus and the stand-in companion (as kvlcs160 and kvlcs161) in a private folder, which is also
// the current folder, where kvbus writes its log.
class KvBus : public testing::Test, protected linktest::LinkFunctions {
protected:
    // Both companion names link to one program, so channels 0 and 1 can be opened and any other
    // channel has no companion.
    KvBus() : folder("kvbus") {
        folder.copy("libkvbus.so");
        for (const char* name : {"kvlcs160", "kvlcs161"})
            std::filesystem::create_symlink(std::string(VX_BIN_DIR) + "/kvlcs16",
                                            folder.file(name));
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
    }
    // The library goes first, so its link ends while the folder is still the current one. The
    // folder member is destroyed after this body, when the process has already left it.
    ~KvBus() override {
        lib.reset();
        std::filesystem::current_path(previous);
    }

    // Call it after writing the ini files. A failed ASSERT leaves only this function, not the test
    // that called it.
    void load() {
        lib = std::make_unique<Library>(folder.file("libkvbus.so"));
        bind(*lib, "KVB_");
        ASSERT_EQ(module_open(), 0);
    }

    // What the companion of the channel received.
    std::vector<Recorded> received(unsigned channel = 0) const {
        std::vector<Recorded> messages;
        std::istringstream in(
            vxtest::readFile(folder.file("kvlcs16-" + std::to_string(channel) + ".record")));
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string tag, posted;
            Recorded r;
            // Skips lines of other kinds, such as the final CLOSE; recordText() is there for
            // those.
            if (!(words >> tag) || tag != "MSG")
                continue;
            words >> r.length >> r.words >> posted;
            r.posted = posted == "P";
            // The hex setting starts here, after the two counts were read as decimal. The loop
            // ends when the line has no more numbers.
            for (unsigned byte; words >> std::hex >> byte;)
                r.bytes.push_back(static_cast<uint8_t>(byte));
            messages.push_back(r);
        }
        return messages;
    }
    std::string recordText(unsigned channel = 0) const {
        return vxtest::readFile(folder.file("kvlcs16-" + std::to_string(channel) + ".record"));
    }

    // Type 0 without texts, which gives the open the short limit of 15 s.
    uint16_t openChannel(uint8_t channel = 0) {
        return Open(1, channel, 0, nullptr, nullptr, nullptr, nullptr);
    }

    TempFolder folder;
    std::filesystem::path previous;
    std::unique_ptr<Library> lib;
};

TEST_F(KvBus, OpensWritesReadsAndClosesThroughTheCompanion) {
    load();
    ASSERT_EQ(Open(1, 0, 0, "ATZ", nullptr, nullptr, "secret"), 0);
    const uint8_t abc[] = {'A', 'B', 'C'};
    ASSERT_EQ(Write(1, 0, 0x01FB, DEVICE_WRITE, abc, 3), 0);

    // 200 is more than the data field holds, so the request must show the cut to 64.
    uint16_t index = 0x01FB, len = 200;
    uint8_t cmd = DEVICE_READ, resp = 0, data[254] = {};
    ASSERT_EQ(Read(1, 0, &index, &cmd, &resp, data, &len), 0);
    EXPECT_EQ(index, 0x01FB);
    EXPECT_EQ(cmd, 0x80);
    EXPECT_EQ(resp, 1);
    EXPECT_EQ(len, 3);
    // The array started as zeros, so the three copied bytes end as a C string.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data)), "ABC");
    ASSERT_EQ(Close(1, 0), 0);
    // Close has cleared the open flag, so this write is refused and adds no seventh message.
    EXPECT_EQ(Write(1, 0, 0x01FB, DEVICE_WRITE, abc, 3), LINK_REFUSED);

    const std::vector<Recorded> m = received();
    // An ASSERT, because the checks below index up to m[5].
    ASSERT_EQ(m.size(), 6u);
    for (const Recorded& r : m) {
        EXPECT_EQ(r.length, 142u);
        EXPECT_EQ(r.words, 36u); // (142 + 4) / 4
    }
    // module open, open, write, read request, close, module close
    EXPECT_EQ(m[0].type(), 1u);
    EXPECT_EQ(m[0].bytes[3], 1);
    EXPECT_EQ(m[1].type(), 10u);
    EXPECT_TRUE(m[1].posted); // only the open's END is posted
    EXPECT_EQ(std::string(m[1].bytes.begin() + 4, m[1].bytes.begin() + 7), "ATZ");
    EXPECT_EQ(std::string(m[1].bytes.begin() + 124, m[1].bytes.begin() + 130), "secret");
    EXPECT_EQ(m[2].type(), 11u);
    EXPECT_EQ(m[2].at16(3), 0x01FBu);
    EXPECT_EQ(m[2].bytes[5], DEVICE_WRITE);
    EXPECT_EQ(m[2].at16(6), 3u);
    EXPECT_EQ(m[2].bytes[8], 'A');
    EXPECT_EQ(m[3].type(), 12u);
    EXPECT_EQ(m[3].at16(3), 0x01FBu);
    EXPECT_EQ(m[3].bytes[5], DEVICE_READ);
    EXPECT_EQ(m[3].at16(7), 64u); // 200 asked for, cut to the data field
    EXPECT_EQ(m[4].type(), 13u);
    EXPECT_EQ(m[5].type(), 1u);
    EXPECT_EQ(m[5].bytes[3], 2);
    for (size_t i = 1; i < m.size(); ++i)
        EXPECT_FALSE(i != 1 && m[i].posted);
    // The record is complete here because closing the module gives the companion time to end
    // before it returns.
    EXPECT_THAT(recordText(), testing::EndsWith("CLOSE\n"));
}

TEST_F(KvBus, CutsTheOpenTextsToTheirFields) {
    load();
    // Longer than the 40-byte text fields and the 16-byte password field, so each of them is
    // filled with no zero at its end.
    const std::string longText(50, 'x');
    // Type 2 keeps the short limit although texts are given.
    ASSERT_EQ(Open(1, 0, 2, longText.c_str(), "ATDT123", longText.c_str(), longText.c_str()), 0);
    ASSERT_EQ(Close(1, 0), 0);
    // Taken as a copy, since received() returns a temporary.
    const Recorded open = received()[1];
    EXPECT_EQ(open.bytes[3], 2);
    EXPECT_EQ(std::string(open.bytes.begin() + 4, open.bytes.begin() + 44), std::string(40, 'x'));
    EXPECT_EQ(std::string(open.bytes.begin() + 44, open.bytes.begin() + 51), "ATDT123");
    // The shorter dial text is followed by the zeros of its field.
    EXPECT_EQ(open.bytes[51], 0);
    EXPECT_EQ(std::string(open.bytes.begin() + 84, open.bytes.begin() + 124), std::string(40, 'x'));
    EXPECT_EQ(std::string(open.bytes.begin() + 124, open.bytes.begin() + 140),
              std::string(16, 'x'));
    // The password field covers bytes 124 to 139; the next byte must not be touched by the long
    // text.
    EXPECT_EQ(open.bytes[140], 0);
}

TEST_F(KvBus, ChecksWhatItWrites) {
    load();
    ASSERT_EQ(openChannel(), 0);
    const std::vector<uint8_t> bytes(200, 0x55);
    // One byte more than the data field holds. The transparent write below is likewise one over,
    // 143 against 142.
    EXPECT_EQ(Write(1, 0, 0x00FB, 0x82, bytes.data(), 65), LINK_REFUSED);
    EXPECT_EQ(Write(1, 0, 0x00FB, 0x82, nullptr, 3), LINK_REFUSED);
    EXPECT_EQ(Write(1, 0, 0x00FB, 255, nullptr, 10), LINK_REFUSED);
    EXPECT_EQ(Write(1, 0, 0x00FB, 254, bytes.data(), 143), LINK_REFUSED);
    EXPECT_EQ(Write(1, 0, 0x00FB, 254, nullptr, 3), LINK_REFUSED);
    const size_t before = received().size();
    EXPECT_EQ(before, 2u); // none of the refused writes went out

    EXPECT_EQ(Write(1, 0, 0x00FB, 0x82, bytes.data(), 64), 0);
    EXPECT_EQ(Write(1, 0, 0, 254, bytes.data(), 142), 0);
    // Type 0x63 is none of the MessageType values: command 255 passes on whatever bytes it gets.
    const uint8_t raw[] = {0x63, 0x00, 0x07, 0x01, 0x02};
    EXPECT_EQ(Write(1, 0, 0, 255, raw, sizeof raw), 0);
    const std::vector<Recorded> m = received();
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[2].at16(6), 64u);
    EXPECT_EQ(m[3].type(), 21u); // type and channel written over the caller's first bytes
    EXPECT_EQ(m[3].bytes[2], 0);
    // Byte 3 is the first of the caller's bytes that survives, after two for the type and one for
    // the channel.
    EXPECT_EQ(m[3].bytes[3], 0x55);
    EXPECT_EQ(m[4].length, 5u); // the caller's bytes as they are
    EXPECT_EQ(m[4].words, 2u);
    EXPECT_EQ(m[4].bytes, std::vector<uint8_t>(raw, raw + 5));
}

TEST_F(KvBus, RefusesEverythingWhileNoChannelIsOpen) {
    load();
    uint16_t index = 1, len = 10;
    uint8_t cmd = 0x81, data[64] = {};
    // The arguments of these calls are in order, so the refusals come from the closed channel
    // alone.
    EXPECT_EQ(Write(1, 0, 1, 0x82, data, 1), LINK_REFUSED);
    EXPECT_EQ(Read(1, 0, &index, &cmd, nullptr, data, &len), LINK_REFUSED);
    EXPECT_EQ(Close(1, 0), LINK_REFUSED);
    ASSERT_EQ(openChannel(), 0);
    EXPECT_EQ(Read(1, 0, nullptr, &cmd, nullptr, data, &len), LINK_REFUSED); // inputs missing
    EXPECT_EQ(Read(1, 0, &index, &cmd, nullptr, nullptr, &len), 0);          // data may be null
}

TEST_F(KvBus, CapsTheReplyAtTheDataFieldAndTheCallersBuffer) {
    // The companion announces more bytes than the data field has, so the library has to limit the
    // length itself.
    folder.write("kvlcs16.ini", "[Companion]\nReplyLength=200\n");
    load();
    ASSERT_EQ(openChannel(), 0);
    uint16_t index = 5, len = 254;
    uint8_t cmd = 0x81, data[254];
    // The filler shows any byte written past the reported length.
    std::fill(std::begin(data), std::end(data), 0xEE);
    ASSERT_EQ(Read(1, 0, &index, &cmd, nullptr, data, &len), 0);
    EXPECT_EQ(len, 64);
    // 63 % 26 is 11, so the last byte of the field is 'l'.
    EXPECT_EQ(data[63], 'a' + 63 % 26);
    EXPECT_EQ(data[64], 0xEE);

    uint8_t small[11];
    std::fill(std::begin(small), std::end(small), 0xEE);
    // Set again because the first read stored 64 in it. The array has one byte more than this
    // capacity, to catch an overrun.
    len = 10;
    ASSERT_EQ(Read(1, 0, &index, &cmd, nullptr, small, &len), 0);
    EXPECT_EQ(len, 10);
    EXPECT_EQ(small[9], 'j');
    EXPECT_EQ(small[10], 0xEE);
}

TEST_F(KvBus, AMissingCompanionFailsTheOpenWithAMessage) {
    // Removes only the link for channel 0. The start then fails with 2, the system's number for a
    // file that does not exist, and the message must show it.
    std::filesystem::remove(folder.file("kvlcs160"));
    load();
    linktest::StderrCapture capture(folder.file("stderr.txt"));
    EXPECT_EQ(openChannel(), LINK_REFUSED);
    const std::string text = capture.text();
    capture.restore();
    EXPECT_THAT(text, HasSubstr("KVBUS.DLL Failed to start: WinAPI: WinExec(\"" +
                                folder.file("kvlcs160") + "\",SW_HIDE) returned=2"));
}

TEST_F(KvBus, ACompanionThatNeverShowsItsWindowFailsTheOpen) {
    // The program does start, so the number in the message is 0; only the wait for its window
    // fails.
    folder.write("kvlcs16.ini", "[Companion]\nWindow=0\n");
    load();
    linktest::StderrCapture capture(folder.file("stderr.txt"));
    EXPECT_EQ(openChannel(), LINK_REFUSED);
    const std::string text = capture.text();
    capture.restore();
    EXPECT_THAT(text, HasSubstr("KVBUS.DLL Failed to start:"));
    EXPECT_THAT(text, HasSubstr("returned=0"));
}

TEST_F(KvBus, AnOpenStatusOtherThanZeroIsReturnedAndClosesTheModule) {
    folder.write("kvlcs16.ini", "[Companion]\nOpenStatus=7\n");
    load();
    EXPECT_EQ(openChannel(), 7);
    const std::vector<Recorded> m = received();
    // Module open, open and module close. No MSG_CLOSE is sent, because the channel never counted
    // as open.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[2].type(), 1u); // module close
    EXPECT_EQ(m[2].bytes[3], 2);
    uint8_t data[1] = {};
    EXPECT_EQ(Write(1, 0, 1, 0x82, data, 1), LINK_REFUSED);
}

TEST_F(KvBus, ARefusedStartShowsAMessageAndFailsTheOpen) {
    // The 5 answers the module-open message, the first one sent, so KVB_Open returns before it
    // sends the open itself.
    folder.write("kvlcs16.ini", "[Companion]\nStartAnswer=5\n");
    load();
    linktest::StderrCapture capture(folder.file("stderr.txt"));
    EXPECT_EQ(openChannel(), 5);
    const std::string text = capture.text();
    capture.restore();
    EXPECT_THAT(text,
                HasSubstr("Error in ComWin/SendAppMessage (1): Cannot SendMessage(hWnd,...)"));
}

TEST_F(KvBus, AReadWithoutReplyFailsAndLeavesTheArgumentsAlone) {
    folder.write("kvlcs16.ini", "[Companion]\nAnswerRead=0\n");
    load();
    ASSERT_EQ(openChannel(), 0);
    uint16_t index = 0x0203, len = 9;
    // Start values unlike anything a reply would be expected to bring, so a change would show.
    uint8_t cmd = 0x81, resp = 7, data[64] = {};
    EXPECT_EQ(Read(1, 0, &index, &cmd, &resp, data, &len), LINK_REFUSED); // after 10 s
    EXPECT_EQ(index, 0x0203);
    EXPECT_EQ(cmd, 0x81);
    EXPECT_EQ(resp, 7);
    EXPECT_EQ(len, 9);
}

TEST_F(KvBus, AnOpenWithoutStatusFailsAfterItsWait) {
    folder.write("kvlcs16.ini", "[Companion]\nAnswerOpen=0\n");
    load();
    EXPECT_EQ(openChannel(), LINK_REFUSED); // open type 0 without texts: 15 s
    // The failed open has closed the module, so the companion was ended as well.
    EXPECT_THAT(recordText(), testing::EndsWith("CLOSE\n"));
}

TEST_F(KvBus, ASecondOpenOnAnotherChannelStartsThatChannelsCompanion) {
    load();
    ASSERT_EQ(openChannel(0), 0);
    // No Close comes between the two opens: the second one drops the window of channel 0 itself,
    // which ends that companion.
    ASSERT_EQ(openChannel(1), 0);
    EXPECT_THAT(recordText(0), testing::EndsWith("CLOSE\n"));
    // Module open and open; nothing meant for channel 0 lands here.
    EXPECT_EQ(received(1).size(), 2u);
    ASSERT_EQ(Close(1, 1), 0);
}

TEST_F(KvBus, LogsTheRepliesWhenMakeLogIsOn) {
    // This file has CR LF line ends and the one in the same-channel test plain LF; the setting
    // must be read from both.
    folder.write("kvbus.ini", "[General]\r\nMakeLog=1\r\n");
    load();
    ASSERT_EQ(openChannel(1), 0);
    // 0x0102 is the 258 expected in the log line, which shows the index in decimal.
    uint16_t index = 0x0102, len = 64;
    uint8_t cmd = 0x81, data[64];
    ASSERT_EQ(Read(1, 1, &index, &cmd, nullptr, data, &len), 0);
    ASSERT_EQ(Close(1, 1), 0);
    const std::string log = vxtest::readFile(folder.file("kvbuswin1.log"));
    EXPECT_THAT(log, testing::ContainsRegex("^[0-9]{9}: I Win32app-1 rcvd OPEN \\(idx=0, "
                                            "dlen=0\\) \n"));
    EXPECT_THAT(log, HasSubstr(": I Win32app-1 rcvd READ (idx=258, dlen=0) \n"));
    EXPECT_THAT(log, HasSubstr(": ComWin thread terminating\n"));
}

} // namespace

namespace {

TEST_F(KvBus, ASecondOpenOnTheSameChannelUsesTheRunningCompanion) {
    folder.write("kvbus.ini", "[General]\nMakeLog=1\n");
    load();
    ASSERT_EQ(openChannel(0), 0);
    // The second open deletes the log before it writes the warning, so the warning is still there
    // to be found.
    ASSERT_EQ(openChannel(0), 0);
    const std::vector<Recorded> m = received(0);
    ASSERT_EQ(m.size(), 4u); // module open and open, twice, to one companion
    EXPECT_EQ(m[2].type(), 1u);
    EXPECT_EQ(m[3].type(), 10u);
    EXPECT_THAT(
        vxtest::readFile(folder.file("kvbuswin0.log")),
        HasSubstr("W 16-bit side window was ALREADY running (POSSIBLY ERROR CONDITION!!!)"));
    ASSERT_EQ(Close(1, 0), 0);
}

} // namespace

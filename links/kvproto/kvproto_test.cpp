/*
 * Drives kvproto through its exported functions, with real libraries copied into a temporary
 * folder. A test writes KVPROTO.ini where it needs one, calls load() and then module_open, because
 * the table is built from the ini file at that moment. Two recording libraries log the calls they
 * get to calls.log, which shows where a call went, and captured stderr shows the trace. The last
 * fixture puts kvcom and a simulated controller behind kvproto to check a whole round trip.
 */
#include "links/include/ProtocolDll.h"
#include "links/testsupport/LinkTestSupport.h"
#include "sim/vx310sim/Simulator.h"
#include "tests/support/CapturedStderr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

using linktest::Library;
using linktest::TempFolder;
using testing::HasSubstr;
using testing::Not;

namespace {

const std::string kTestLinks = VX_KVPROTO_TESTLINKS;

// kvproto and the two test libraries (channel types 2 and 3) in a private folder.
class KvProto : public testing::Test, protected linktest::LinkFunctions {
protected:
    // The ini file and the call log both lie beside the libraries, so private copies keep one
    // test's settings and log away from another's.
    KvProto() : folder("kvproto") {
        folder.copy("libkvproto.so");
        folder.copy(kTestLinks + "/libKVPROTOChnType02.so");
        folder.copy(kTestLinks + "/libKVPROTOChnType03.so");
    }

    // Loads kvproto after the test has written its ini file.
    void load() {
        lib = std::make_unique<Library>(folder.file("libkvproto.so"));
        bind(*lib, "KVPROTO_");
        // Fetched separately because its name starts with KVPROTO2_, which the prefix given to
        // bind does not cover.
        Open2 = lib->symbol<uint16_t (*)(uint8_t, uint8_t, const char*, const char*, const char*,
                                         const char*)>("KVPROTO2_Open");
    }

    // The number before the colon in a log line is that of the library that was called; the
    // channel type the caller passed follows the operation's name.
    std::string calls() const { return vxtest::readFile(folder.file("calls.log")); }
    // The channel is fixed at 7, and the three null strings appear as "-" in the log.
    uint16_t open(uint8_t type) { return Open(type, 7, 0, "init", nullptr, nullptr, nullptr); }

    // Declared before lib, so the library object is destroyed first and the folder after it.
    TempFolder folder;
    std::unique_ptr<Library> lib;
    uint16_t (*Open2)(uint8_t, uint8_t, const char*, const char*, const char*,
                      const char*) = nullptr;
};

TEST_F(KvProto, DefaultsBindTheTestLibraryOfChannelType2ByTheExpPrefix) {
    load();
    ASSERT_EQ(module_open(), 0);
    // The test library answers Open with 0x0100 plus its own number, so the status tells which
    // library served the call.
    EXPECT_EQ(open(2), 0x0102); // the test library's own status, passed on unchanged
    EXPECT_EQ(calls(), "2:module_open\n2:Open 2 7 0 init - - -\n");
}

TEST_F(KvProto, ReportsItsOwnStatusCodes) {
    load();
    const uint8_t data[] = {1, 2};
    // Comes before module_open on purpose: the missing initialisation is reported although type 2
    // would have a library.
    EXPECT_EQ(Write(2, 0, 0x00FB, 0x82, data, 2), LINK_NOT_INITIALISED);
    ASSERT_EQ(module_open(), 0);
    // 10 is the first value past the table and 255 the largest a uint8_t holds, so both ends of
    // the refused range are tried.
    EXPECT_EQ(Write(10, 0, 0x00FB, 0x82, data, 2), LINK_BAD_CHANNEL_TYPE);
    EXPECT_EQ(Write(255, 0, 0x00FB, 0x82, data, 2), LINK_BAD_CHANNEL_TYPE);
    EXPECT_EQ(Write(4, 0, 0x00FB, 0x82, data, 2), LINK_NOT_BOUND); // no library for type 4
    // Type 3's library has an "EXP_" set without EXP_Close: not bound.
    EXPECT_EQ(open(3), LINK_NOT_BOUND);
    EXPECT_EQ(Open2(2, 0, nullptr, nullptr, nullptr, nullptr), LINK_NOT_BOUND);
    EXPECT_EQ(Open2(10, 0, nullptr, nullptr, nullptr, nullptr), LINK_BAD_CHANNEL_TYPE);
    EXPECT_EQ(calls(), "2:module_open\n"); // none of the refused calls reached a library
    ASSERT_EQ(module_close(), 0);
    // Type 2 was bound a moment ago, so this shows that module_close puts the module back to its
    // uninitialised state.
    EXPECT_EQ(open(2), LINK_NOT_INITIALISED);
}

TEST_F(KvProto, BindsTheExportsOfTheConfiguredPrefix) {
    // The library of type 3 has a complete set of exports under ALT_, so this prefix alone makes
    // it usable. The lines end in CR LF to show that the prefix is read without the CR.
    folder.write("KVPROTO.ini", "[FUNCPREFIX]\r\nCHNTYPE03=ALT_\r\n");
    load();
    ASSERT_EQ(module_open(), 0);
    EXPECT_EQ(open(3), 0x0103);
    uint16_t index = 0, len = 0;
    uint8_t cmd = 0, resp = 0, data[254] = {};
    EXPECT_EQ(Read(3, 1, &index, &cmd, &resp, data, &len), 0);
    // The test library copies seven bytes, the text and its closing zero, so the buffer can be
    // read as a C string.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data)), "ANSWER");
    EXPECT_EQ(calls(), "2:module_open\n3:module_open\n3:Open 3 7 0 init - - -\n3:Read 3 1\n");
}

TEST_F(KvProto, RemapSendsAChannelTypeToAnotherTypesLibrary) {
    // Type 0 is bound to the type-2 library so that a text remapped as 0 shows where it went.
    folder.write("KVPROTO.ini", "[DLLNAMES]\nCHNTYPE00=libKVPROTOChnType02.so\n"
                                "[FUNCPREFIX]\nCHNTYPE00=EXP_\n"
                                "[REMAP]\n3=2\n4=12\n5=abc\n6=-1\n");
    load();
    ASSERT_EQ(module_open(), 0);
    // The library sees type 3 in the call, as the log line "2:Open 3" below shows; the remap
    // changes the library, not the argument.
    EXPECT_EQ(open(3), 0x0102);         // served by the type-2 library
    EXPECT_EQ(open(4), LINK_NOT_BOUND); // 12 is no channel type: nothing remapped
    // The text "abc" is read as 0, so type 5 takes over the entry of type 0, which the ini file
    // binds to the type-2 library.
    EXPECT_EQ(open(5), 0x0102);         // not a number: counts as 0
    // -1 is outside 0 to 9 and is ignored like 12, so type 6 keeps its own entry, for which no
    // library exists.
    EXPECT_EQ(open(6), LINK_NOT_BOUND);
    // The two lines must follow each other directly, which also proves that the Open for type 4
    // between them reached no library.
    EXPECT_THAT(calls(), HasSubstr("2:Open 3 7 0 init - - -\n2:Open 5 7 0 init - - -\n"));
}

TEST_F(KvProto, ModuleCloseClosesEachDistinctLibraryOnceAndUnloadsIt) {
    // Type 4 names the same file as type 2; type 3's own library is left without a channel type
    // by the remap.
    folder.write("KVPROTO.ini", "[DLLNAMES]\nCHNTYPE04=libKVPROTOChnType02.so\n"
                                "[FUNCPREFIX]\nCHNTYPE03=ALT_\n[REMAP]\n3=2\n");
    load();
    ASSERT_EQ(module_open(), 0);
    // The remap took type 3 away from this library, yet it stays loaded and still has to be closed
    // later.
    EXPECT_TRUE(linktest::IsLoaded(folder.file("libKVPROTOChnType03.so")));
    ASSERT_EQ(module_close(), 0);
    // module_open runs once for each channel type bound, 2, 3 and 4, but module_close once per
    // library: types 2 and 4 share one handle, so three opens are followed by two closes.
    EXPECT_EQ(calls(), "2:module_open\n3:module_open\n2:module_open\n"
                       "2:module_close\n3:module_close\n");
    // The loader counts how often a file was opened. Types 2 and 4 each opened this one, so it
    // disappears only when both loads are undone.
    EXPECT_FALSE(linktest::IsLoaded(folder.file("libKVPROTOChnType02.so")));
    EXPECT_FALSE(linktest::IsLoaded(folder.file("libKVPROTOChnType03.so")));
}

TEST_F(KvProto, ASecondModuleOpenClosesWhatTheFirstOpened) {
    load();
    ASSERT_EQ(module_open(), 0);
    ASSERT_EQ(module_open(), 0);
    // The close stands between the two opens: the old libraries are let go before the new ones are
    // bound, not after.
    EXPECT_EQ(calls(), "2:module_open\n2:module_close\n2:module_open\n");
    EXPECT_EQ(open(2), 0x0102);
}

TEST_F(KvProto, FindsLibrariesOnlyInItsOwnFolder) {
    TempFolder other("kvproto-other");
    // The copy gets another name and another folder, so only the full path in the ini file can
    // lead to it.
    const std::string elsewhere = other.copy(kTestLinks + "/libKVPROTOChnType02.so", "libx.so");
    folder.write("KVPROTO.ini", "[DLLNAMES]\n"
                                "CHNTYPE04=libm.so.6\n" // on the search path only
                                "CHNTYPE05=" +
                                    elsewhere +
                                    "\n"                               // a path
                                    "CHNTYPE06=KVPROTOChnType02.dll\n" // the Windows form of a name
                                    "CHNTYPE07=KVPROTOChnType02\n"
                                    "[FUNCPREFIX]\nCHNTYPE04=\n");
    load();
    ASSERT_EQ(module_open(), 0);
    // The loader would find libm.so.6 by its bare name, but kvproto looks for it in its own
    // folder, where it does not exist.
    EXPECT_EQ(open(4), LINK_NOT_BOUND);
    EXPECT_EQ(open(5), 0x0102);
    // The ".dll" is dropped and "lib" and ".so" are added, which gives libKVPROTOChnType02.so;
    // type 7 gets there without an ending to drop.
    EXPECT_EQ(open(6), 0x0102);
    EXPECT_EQ(open(7), 0x0102);
    // A test library logs beside its own file, so this line proves that the copy in the other
    // folder served type 5.
    EXPECT_THAT(vxtest::readFile(other.file("calls.log")), HasSubstr("2:Open 5 7"));
}

// The trace goes to the debug output; the text between the time and the end is exact.
class KvProtoTrace : public KvProto {
protected:
    // Keeps the lines that start with a time and cuts the time off, since it differs from run to
    // run. Other output, such as the line with the ini path, is dropped.
    std::vector<std::string> traceLines(const std::string& text) {
        std::vector<std::string> lines;
        static const std::regex time("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d (.*)$");
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_match(line, m, time))
                lines.push_back(m[1]);
        }
        return lines;
    }
};

TEST_F(KvProtoTrace, TracesMarkersAndCallsInTheirExactFormat) {
    vxtest::ScopedDebugSwitch debugOn; // the ini path line is a developer trace
    folder.write("KVPROTO.ini", "[General]\nDoDebug=1\n[FUNCPREFIX]\nCHNTYPE03=ALT_\n"
                                "[REMAP]\n5=2\n");
    load();
    // Capturing starts before module_open, because the binding markers are written during that
    // call.
    linktest::StderrCapture capture(folder.file("stderr.txt"));
    ASSERT_EQ(module_open(), 0);
    const uint8_t abc[] = {'A', 'B', 'C'};
    EXPECT_EQ(Write(2, 1, 0x0105, 0x82, abc, 3), 0);
    uint16_t index = 0, len = 0;
    uint8_t cmd = 0, resp = 0, data[254] = {};
    EXPECT_EQ(Read(2, 1, &index, &cmd, &resp, data, &len), 0);
    // With null outputs the trace shows zeros and no bytes, even though the library did write its
    // answer into data.
    EXPECT_EQ(Read(2, 1, nullptr, nullptr, nullptr, data, nullptr), 0);
    EXPECT_EQ(open(2), 0x0102);
    EXPECT_EQ(Close(2, 1), 0);
    EXPECT_EQ(Open2(2, 1, nullptr, nullptr, nullptr, nullptr), LINK_NOT_BOUND);
    ASSERT_EQ(module_close(), 0);
    const std::string text = capture.text();
    capture.restore();

    EXPECT_THAT(text, HasSubstr("KVPROTO.ini: " + folder.file("KVPROTO.ini")));
    // Markers come first in channel type order, and the remap follows once all ten types are
    // handled. Names longer than their column are not cut. In the REMAPPED line [5:2 gives the
    // remapped type and its target, and the name is already that of the target's library. The
    // lines of the calls follow in the order they were made.
    const std::vector<std::string> expected = {
        "libkvcom.so  module_open [0:0 00.00] C00 S0000 Le= 11 : DLLNOTFOUND",
        "libkvbus.so  module_open [1:0 00.00] C00 S0000 Le= 11 : DLLNOTFOUND",
        "libKVPROTOChnType02.so module_open [2:0 00.00] C00 S0000 Le=  8 : DLLFOUND",
        "libKVPROTOChnType02.so module_open [2:0 00.00] C00 S0000 Le=  9 : FUNCFOUND",
        "libKVPROTOChnType03.so module_open [3:0 00.00] C00 S0000 Le=  8 : DLLFOUND",
        "libKVPROTOChnType03.so module_open [3:0 00.00] C00 S0000 Le=  9 : FUNCFOUND",
        "libKVPROTOChnType04.so module_open [4:0 00.00] C00 S0000 Le= 11 : DLLNOTFOUND",
        "libKVPROTOChnType05.so module_open [5:0 00.00] C00 S0000 Le= 11 : DLLNOTFOUND",
        "libKVPROTOChnType06.so module_open [6:0 00.00] C00 S0000 Le= 11 : DLLNOTFOUND",
        "libKVPROTOChnType07.so module_open [7:0 00.00] C00 S0000 Le= 11 : DLLNOTFOUND",
        "libKVPROTOChnType08.so module_open [8:0 00.00] C00 S0000 Le= 11 : DLLNOTFOUND",
        "libKVPROTOChnType09.so module_open [9:0 00.00] C00 S0000 Le= 11 : DLLNOTFOUND",
        "libKVPROTOChnType02.so module_open [5:2 00.00] C00 S0000 Le= 10 : REMAPPED",
        "libKVPROTOChnType02.so Write   [2:1 01.05] C82 S0000 Le=  3 :  41 42 43",
        "libKVPROTOChnType02.so Read    [2:1 01.06] C80 S0000 Le=  6 :  41 4e 53 57 45 52",
        "libKVPROTOChnType02.so Read    [2:1 00.00] C00 S0000 Le=  0 :",
        "libKVPROTOChnType02.so Open    [2:7 00.00] C00 S0102 Le=  0 :",
        "libKVPROTOChnType02.so Close   [2:1 00.00] C00 S0000 Le=  0 :",
        "libKVPROTOChnType02.so Open2   [2:1 00.00] C00 S0000 Le=  0 :",
        "libKVPROTOChnType02.so module_close [2:0 00.00] C00 S0000 Le=  0 :",
        "libKVPROTOChnType03.so module_close [3:0 00.00] C00 S0000 Le=  0 :",
    };
    EXPECT_EQ(traceLines(text), expected);
}

TEST_F(KvProtoTrace, ShowsOnlyTheLengthOfTextCommandsAndTheirAnswers) {
    folder.write("KVPROTO.ini", "[General]\nDoDebug=1\n");
    load();
    ASSERT_EQ(module_open(), 0);
    linktest::StderrCapture capture(folder.file("stderr.txt"));
    const std::string command = "ACO 1234 SUOJA";
    // 0x02FB has the low byte 251, so this is a text command despite the 2 in its high byte. Its
    // 14 characters must show up as Le= 14 and nowhere else.
    EXPECT_EQ(Write(2, 0, 0x02FB, 0x82, reinterpret_cast<const uint8_t*>(command.data()),
                    uint16_t(command.size())),
              0);
    uint16_t index = 0, len = 0;
    uint8_t cmd = 0, resp = 0, data[254] = {};
    // The test library answers from the index after the last one written, here 0x02FC, whose low
    // byte 252 hides the answer too.
    EXPECT_EQ(Read(2, 0, &index, &cmd, &resp, data, &len), 0); // answers from 0x02FC
    const std::string text = capture.text();
    capture.restore();
    const std::vector<std::string> expected = {
        "libKVPROTOChnType02.so Write   [2:0 02.251] C82 S0000 Le= 14 :",
        "libKVPROTOChnType02.so Read    [2:0 02.252] C80 S0000 Le=  6 :",
    };
    EXPECT_EQ(traceLines(text), expected);
    // These are the digits 1234 of the command in the form the trace would give them.
    EXPECT_THAT(text, Not(HasSubstr("31 32 33 34")));
}

TEST_F(KvProtoTrace, DoDebugSwitchedOnWhileRunningTakesEffectAtTheNextWrite) {
    load();
    ASSERT_EQ(module_open(), 0);
    linktest::StderrCapture capture(folder.file("stderr.txt"));
    uint16_t index = 0, len = 0;
    uint8_t cmd = 0, resp = 0, data[254] = {};
    // There is no ini file yet, so tracing is off and this call leaves no line.
    EXPECT_EQ(Write(2, 0, 0x0001, 0x81, nullptr, 0), 0);
    folder.write("KVPROTO.ini", "[General]\nDoDebug=1\n");
    EXPECT_EQ(Read(2, 0, &index, &cmd, &resp, data, &len), 0); // Read does not look again
    // Write reads the ini file before it forwards, so this very call is already traced.
    EXPECT_EQ(Write(2, 0, 0x0003, 0x81, nullptr, 0), 0);
    folder.write("KVPROTO.ini", "[General]\nDoDebug=0\n");
    // Close reads the setting too and finds it switched off, so the Write above remains the one
    // traced call.
    EXPECT_EQ(Close(2, 0), 0);
    const std::string text = capture.text();
    capture.restore();
    const std::vector<std::string> expected = {
        "libKVPROTOChnType02.so Write   [2:0 00.03] C81 S0000 Le=  0 :",
    };
    EXPECT_EQ(traceLines(text), expected);
}

} // namespace

// kvproto in front of kvcom, with the controller simulator on the serial line.
class KvProtoKvCom : public KvProto {
protected:
    // COM numbers start at 1 and channels at 0, so the simulator gets 6 and the calls use channel
    // 5.
    static constexpr int kCom = 6;

    KvProtoKvCom() {
        // The default library of channel type 0 is libkvcom.so, so the copy alone is enough to
        // bind it. The device folder is set in the environment here, before a test opens a port.
        folder.copy("libkvcom.so");
        ::setenv("VX310_DEVICE_DIR", folder.file("devices").c_str(), 1);
        simulator.device().setValue(0x0010, {'O', 'K'});
        vxsim::SimulatorOptions options;
        options.comNumber = kCom;
        options.deviceFolder = folder.file("devices");
        std::string error;
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(simulator.start(options, &error)) << error;
    }

    // Asks for variable 16 with an empty read command and then fetches the answer in a second
    // call. A failure comes back as text, so the comparison in the test prints the reason.
    std::string readVariable16(uint8_t channelType) {
        if (Write(channelType, kCom - 1, 0x0010, DEVICE_READ, nullptr, 0) != 0)
            return "write failed";
        uint16_t index = 0, len = 0;
        uint8_t cmd = 0, resp = 0, data[LINK_READ_BUFFER_SIZE] = {};
        const uint16_t status = Read(channelType, kCom - 1, &index, &cmd, &resp, data, &len);
        // The string is built from the reported length, so the answer needs no closing zero.
        return status == 0 ? std::string(reinterpret_cast<char*>(data), len)
                           : "status " + std::to_string(status);
    }

    // As a member of the derived fixture it is destroyed before lib, so the simulator goes while
    // kvcom's host library is still held.
    vxsim::Simulator simulator;
};

TEST_F(KvProtoKvCom, ChannelType0IsKvcomByDefault) {
    load();
    ASSERT_EQ(module_open(), 0);
    ASSERT_EQ(Open(0, kCom - 1, 0, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(readVariable16(0), "OK");
    EXPECT_EQ(Close(0, kCom - 1), 0);
    // This status comes from kvcom: kvproto keeps no record of open channels and forwards the call
    // even after Close.
    EXPECT_EQ(Write(0, kCom - 1, 0x00FC, DEVICE_READ, nullptr, 0), LINK_PORT_NOT_OPEN);
    ASSERT_EQ(module_close(), 0);
}

TEST_F(KvProtoKvCom, ARemapToZeroSendsAChannelTypeToKvcom) {
    folder.write("KVPROTO.ini", "[REMAP]\n3=0\n");
    load();
    ASSERT_EQ(module_open(), 0);
    // kvcom is called with channel type 3 here and still opens the port, as the type is passed on
    // unchanged.
    ASSERT_EQ(Open(3, kCom - 1, 0, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(readVariable16(3), "OK");
    EXPECT_EQ(Close(3, kCom - 1), 0);
    // The one entry is the type-2 library being opened along with the rest; the traffic of type 3
    // went to kvcom.
    EXPECT_EQ(calls(), "2:module_open\n"); // no test library served anything
    ASSERT_EQ(module_close(), 0);
}

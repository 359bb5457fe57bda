// The shared modem on the stand-in client library and the stand-in modem server.

#include "textbench/SharedModem/TSharedModem.h"

#include "tests/support/RunningProgram.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Both folders come from the build: kWhole holds a library with all the functions, kPartial one
// that lacks some.
const std::string kWhole = NACLIENT_WHOLE_DIR;
const std::string kPartial = NACLIENT_PARTIAL_DIR;
const QString kNumber = "+358401234567";
const QString kProcess = "SMSModemProcess";

// Asks the loaded library how many handed-out texts were not released. Call it while a modem is
// still in scope: once the library is unloaded the result is 0 whatever happened before.
int unfreedTexts() {
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so the count comes
    // from the copy the modems use. It still adds a reference, which the dlclose below gives back.
    void* handle = ::dlopen(SNDll::LibraryPath(kWhole).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return 0; // not loaded: nothing handed out
    }
    using Count = int (*)();
    auto count = reinterpret_cast<Count>(::dlsym(handle, "NAClientStandInUnfreedTexts"));
    // -1 when the counter function is absent, so that a comparison with 0 fails instead of passing
    // unnoticed.
    const int n = count != nullptr ? count() : -1;
    ::dlclose(handle);
    return n;
}

TEST(SNDllTest, LoadTellsFoundMissingAndIncomplete) {
    vxtest::TempFolder empty("naclient-none");
    struct Case {
        std::string folder;
        int result;
    };
    const Case table[] = {{kWhole, SNDll::kLoaded},
                          {kPartial, SNDll::kFunctionMissing},
                          {empty.path(), SNDll::kNotFound}};
    for (const Case& c : table) {
        // A new object for each case, so no state carries over from the case before.
        SNDll dll(c.folder);
        EXPECT_EQ(dll.Load(), c.result) << c.folder << ": " << dll.LoadError();
        EXPECT_EQ(dll.IsLoaded(), c.result == SNDll::kLoaded) << c.folder;
        // Loaded stays loaded.
        EXPECT_EQ(dll.Load(), c.result) << c.folder;
    }
    SNDll partial(kPartial);
    partial.Load();
    // The error must name the absent function, not just report a failure.
    EXPECT_NE(partial.LoadError().find("TCPIPCFree"), std::string::npos) << partial.LoadError();
}

// Load finds a library here but releases it again, so this covers the state after a failed load:
// the pointers that did bind must be null again too.
TEST(SNDllTest, EveryCallWithoutTheLibraryGivesMinusTen) {
    SNDll dll(kPartial);
    ASSERT_EQ(dll.Load(), SNDll::kFunctionMissing);
    char* text = nullptr;
    int32_t a = 0, b = 0;
    char process[NACLIENT_PROCESS_NAME_SIZE] = {};
    EXPECT_EQ(dll.TCPIPCOpen("127.0.0.1", 1, "u"), SNDll::kNotLoaded);
    EXPECT_EQ(dll.TCPIPCWrite("x", 1, "p", NACLIENT_WRITE_FLAGS), SNDll::kNotLoaded);
    EXPECT_EQ(dll.TCPIPCRead(&text, &a, process, &b), SNDll::kNotLoaded);
    EXPECT_EQ(dll.TCPIPCClose(), SNDll::kNotLoaded);
    EXPECT_EQ(dll.TCPIPCFree(nullptr), SNDll::kNotLoaded);
    TSharedModem modem(kPartial);
    EXPECT_FALSE(modem.Open(kNumber, "127.0.0.1", 1, kProcess));
    // Close is false because no library is loaded; it does not reach the library's close function.
    EXPECT_FALSE(modem.Close());
}

TEST(SNDllTest, ALibraryOnlyInTheCurrentFolderIsNotLoaded) {
    char before[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    // Makes the folder with the complete library the current one, so a search there would succeed
    // and show up as kLoaded.
    ASSERT_EQ(::chdir(kWhole.c_str()), 0);
    SNDll dll; // the program's folder, which has none
    const int result = dll.Load();
    TSharedModem modem;
    const bool opened = modem.Open(kNumber, "127.0.0.1", 1, kProcess);
    // Goes back before the results are checked, so a failed expectation does not leave later tests
    // in the wrong folder.
    ASSERT_EQ(::chdir(before), 0);
    EXPECT_EQ(result, SNDll::kNotFound);
    EXPECT_FALSE(opened);
}

TEST(SharedModemTest, ReceivedTextsLoseTheirFirstThreeFields) {
    // Covers more, fewer and no fields. "a/b/" loses "a/" and "b/" and ends empty, as no third
    // slash is left; the first text keeps its fourth slash because only three fields go.
    const std::pair<QString, QString> table[] = {
        {"TRECV/7/+358401234567/VX01 OK/jatkuu", "VX01 OK/jatkuu"},
        {"a/b/", ""},
        {"a/b", "b"},
        {"a/rest", "rest"},
        {"plain", "plain"},
    };
    for (const auto& [received, kept] : table) {
        EXPECT_EQ(StripMessageFields(received), kept) << received.toStdString();
    }
}

// Starts a fresh modem server for each test and offers helpers that poll a modem or read the
// server's output.
class SharedModemServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server_.start(SHAREDMODEM_SERVER, {}, {}, &error)) << error;
        const auto line = server_.waitForLineContaining("listening on ", 10s);
        ASSERT_TRUE(line) << server_.transcript();
        // The server announces its port in its output; the number starts three characters after
        // the place where "on " is found.
        port_ = std::stoi(line->substr(line->find("on ") + 3));
    }

    // Receive until `want` comes (texts of kind 1 collected), or give up after `limit`.
    int receiveUntil(TSharedModem& modem, int want, std::vector<QString>* texts = nullptr,
                     std::chrono::milliseconds limit = 5s) {
        // Results other than `want` are passed over, and texts among them are lost unless `texts`
        // is given. On a timeout the last result is returned, which cannot be `want`, so callers
        // only need to compare the return value. The pause comes only when nothing waits, so
        // queued messages are taken without delay.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int last = TSharedModem::kNothing;
        while (std::chrono::steady_clock::now() < deadline) {
            QString text;
            last = modem.Receive(text);
            if (last == TSharedModem::kMessage && texts != nullptr) {
                texts->push_back(text);
            }
            if (last == want || last == TSharedModem::kConnectionLost) {
                return last;
            }
            if (last == TSharedModem::kNothing) {
                std::this_thread::sleep_for(10ms);
            }
        }
        return last;
    }
    // Every result other than 0 within `span`.
    std::vector<int> drain(TSharedModem& modem, std::chrono::milliseconds span = 500ms) {
        std::vector<int> results;
        // Runs for the whole span even when results come early, so an empty list means that
        // nothing arrived in all that time.
        const auto deadline = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < deadline) {
            QString text;
            const int r = modem.Receive(text);
            if (r != TSharedModem::kNothing) {
                results.push_back(r);
            } else {
                std::this_thread::sleep_for(10ms);
            }
        }
        return results;
    }
    // Number in the nth request the server has logged, or nothing after 200 tries 10 ms apart,
    // about two seconds. Each try counts from the first line again. From
    // "TSEND/7/+358401234567/..." it takes the 7 between the first two slashes.
    std::optional<long> requestNumber(int nth) {
        int seen = 0;
        for (int tries = 0; tries < 200; ++tries) {
            seen = 0;
            for (const std::string& line : server_.outputLines()) {
                if (line.rfind("REQUEST ", 0) == 0 && ++seen == nth) {
                    const size_t at = line.find("TSEND/") + 6;
                    return std::stol(line.substr(at, line.find('/', at) - at));
                }
            }
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

    vxtest::RunningProgram server_;
    int port_ = 0;
};

TEST_F(SharedModemServerTest, LogsInSendsConfirmsAndReceivesTheAnswer) {
    TSharedModem modem(kWhole);
    ASSERT_TRUE(modem.Open(kNumber, "127.0.0.1", port_, kProcess));
    const std::string login = "LOGIN SMS_USER-" + TSharedModem::UserName().toStdString();
    EXPECT_TRUE(server_.waitForLineContaining(login, 5s)) << server_.transcript();

    ASSERT_TRUE(modem.Send("AB12 KELLONAIKA"));
    EXPECT_TRUE(server_.waitForLine(
        [](const std::string& line) {
            return line.rfind("REQUEST SMSModemProcess TSEND/", 0) == 0 &&
                   line.find("/+358401234567/AB12 KELLONAIKA") != std::string::npos;
        },
        5s))
        << server_.transcript();
    // Relies on the confirmation coming before the answer: a text that came first would be passed
    // over here, and the next wait would time out.
    EXPECT_EQ(receiveUntil(modem, TSharedModem::kSendConfirmed), TSharedModem::kSendConfirmed);
    std::vector<QString> texts;
    ASSERT_EQ(receiveUntil(modem, TSharedModem::kMessage, &texts), TSharedModem::kMessage);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].startsWith("KELLONAIKA: ")) << texts[0].toStdString();
    EXPECT_TRUE(modem.Close());
    EXPECT_EQ(unfreedTexts(), 0);
}

TEST_F(SharedModemServerTest, RequestsAreNumberedOnAcrossDisconnects) {
    TSharedModem modem(kWhole);
    ASSERT_TRUE(modem.Open(kNumber, "127.0.0.1", port_, kProcess));
    ASSERT_TRUE(modem.Send("AB12 KELLONAIKA"));
    // Waits until the server has logged the first request before the connection is closed.
    const auto first = requestNumber(1);
    ASSERT_TRUE(modem.Close());
    TSharedModem again(kWhole);
    ASSERT_TRUE(again.Open(kNumber, "127.0.0.1", port_, kProcess));
    ASSERT_TRUE(again.Send("AB12 KELLONAIKA"));
    const auto second = requestNumber(2);
    ASSERT_TRUE(first && second) << server_.transcript();
    EXPECT_GE(*first, 1);
    // Compared with the first number rather than a fixed one, because the counter belongs to the
    // process and earlier tests may have raised it.
    EXPECT_EQ(*second, *first + 1);
    // Takes the messages still on their way, so that the count below covers their release as well.
    drain(again);
    EXPECT_EQ(unfreedTexts(), 0);
}

TEST_F(SharedModemServerTest, RefusedNumberIsAFailedSend) {
    TSharedModem modem(kWhole);
    ASSERT_TRUE(modem.Open("0401234567", "127.0.0.1", port_, kProcess));
    // Send is still true: the server took the request, and the refusal comes later as a
    // confirmation starting with "C-".
    ASSERT_TRUE(modem.Send("AB12 KELLONAIKA"));
    EXPECT_EQ(receiveUntil(modem, TSharedModem::kSendFailed), TSharedModem::kSendFailed);
    EXPECT_EQ(unfreedTexts(), 0);
}

TEST_F(SharedModemServerTest, OtherProcessesTextsAndLateConfirmationsAreDropped) {
    TSharedModem mine(kWhole);
    TSharedModem other(kWhole);
    ASSERT_TRUE(mine.Open(kNumber, "127.0.0.1", port_, kProcess));
    ASSERT_TRUE(other.Open(kNumber, "127.0.0.1", port_, "OtherProcess"));
    ASSERT_TRUE(mine.Send("AB12 KELLONAIKA"));
    // Both modems use the same library but have their own contexts, so draining this one takes
    // nothing away from `mine`.
    EXPECT_TRUE(drain(other).empty()); // its confirmation and answer are mine
    EXPECT_EQ(receiveUntil(mine, TSharedModem::kSendConfirmed), TSharedModem::kSendConfirmed);

    // A confirmation that comes after the send gave up confirms nothing.
    ASSERT_TRUE(mine.Send("AB12 KELLONAIKA"));
    // No Receive runs between the two calls, so the confirmation cannot have been counted before
    // the send gives up.
    mine.EndSendWait();
    const std::vector<int> late = drain(mine);
    // Texts are allowed because the answers to both sends may arrive here: the wait above stopped
    // at the first confirmation. A kSendConfirmed or kSendFailed would mean that the late
    // confirmation still counted.
    for (int r : late) {
        EXPECT_EQ(r, TSharedModem::kMessage);
    }
    EXPECT_EQ(unfreedTexts(), 0);
}

TEST_F(SharedModemServerTest, LostServerIsALostConnection) {
    TSharedModem modem(kWhole);
    ASSERT_TRUE(modem.Open(kNumber, "127.0.0.1", port_, kProcess));
    // Stopped after a successful Open, so the loss has to show through Receive.
    server_.stop();
    EXPECT_EQ(receiveUntil(modem, TSharedModem::kConnectionLost), TSharedModem::kConnectionLost);
}

TEST(SharedModemTest, NoServerDoesNotOpen) {
    vxtest::HubPortReservation unused;
    TSharedModem modem(kWhole);
    // The library in kWhole loads, so false here comes from the connection attempt and not from
    // Load.
    EXPECT_FALSE(modem.Open(kNumber, "127.0.0.1", unused.port(), kProcess));
}

} // namespace

// kvbus: the LON link. The exports talk to no device; they exchange 142-byte messages with the
// companion program kvlcs16<N> of the LON channel N, started beside this library.

#include "links/include/ProtocolDll.h"
#include "links/kvbus/ComWin.h"
#include "links/kvbus/LonMessages.h"

#include "platform/DebugOutput.h"
#include "platform/ModuleFolder.h"
#include "platform/Profile.h"

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace kvbus;
using std::chrono::milliseconds;

// The answer for failures found on this side. Non-zero answers from the companion are passed on
// unchanged.
constexpr uint16_t kRefused = LINK_REFUSED;

// Waits of the link.
constexpr milliseconds kWindowPoll{50};
// 60 polls of 50 ms give the companion 3 s to announce its window.
constexpr int kWindowPolls = 60;
constexpr milliseconds kOpenPoll{50};
constexpr int kShortOpenPolls = 300; // 15 s
constexpr int kLongOpenPolls = 1200; // 60 s
constexpr milliseconds kReadPoll{5};
constexpr int kReadPolls = 2000; // 10 s

struct Module {
    // Must stay declared before window: CommWindow holds a reference to the log, and members are
    // destroyed in reverse order.
    ComLog log;
    // True only while window is set, so the exports that check this flag first may use window
    // without a test of their own.
    bool channelOpen = false; // ChannelOpen
    std::string myWindowName = "Win32app";
    std::string otherWindowName = "Win16app";
    std::string logName = "kvbuswin.log";
    unsigned channel = 0;
    std::string folder;
    std::unique_ptr<CommWindow> window; // kvbus's window with its thread, and the companion

    Module() { log.setPath(logName); }
    ~Module() {
        // Unloaded or the process ends: close both windows.
        window.reset();
    }
};

// Built by the first export that runs and destroyed when the library is unloaded or the process
// ends.
Module& State() {
    static Module module;
    return module;
}

// Passes the address of a function of this library, so the folder found is the library's own and
// not the host program's. It is looked up once; the added slash lets callers append a file name.
void FindFolder(Module& m) {
    if (m.folder.empty())
        m.folder = platform::ModuleFolder(reinterpret_cast<const void*>(&FindFolder)) + "/";
}

// Runs again at each open, so a changed kvbus.ini takes effect without reloading the library.
// Without a MakeLog entry the log is off.
void ReadMakeLog(Module& m) {
    FindFolder(m);
    m.log.setOn(platform::GetPrivateProfileInt("General", "MakeLog", 0, m.folder + "kvbus.ini") !=
                0);
}

void SetNames(Module& m, unsigned channel) {
    m.channel = channel;
    m.myWindowName = "Win32app-" + std::to_string(channel);
    m.otherWindowName = "Win16app-" + std::to_string(channel);
    m.logName = "kvbuswin" + std::to_string(channel) + ".log";
    m.log.setPath(m.logName);
}

// Takes a separate length because raw writes may be shorter or longer than a LonMessage. With no
// window it logs a line and refuses.
uint16_t Send(Module& m, const uint8_t* message, size_t length) {
    if (!m.window) {
        m.log.write("CW_SendAppMessage: Could not find target window:");
        return kRefused;
    }
    return m.window->sendAppMessage(message, length);
}

uint16_t Send(Module& m, const LonMessage& message) {
    return Send(m, message.data(), message.size());
}

// The close message has to go out while the window still exists. Its answer is ignored, so the
// module is taken down even when the companion cannot be reached.
void DoModuleClosing(Module& m) {
    Send(m, GeneralMessage(LONSTREAM_GEN_MODULE_CLOSE));
    m.channelOpen = false;
    m.window.reset(); // closes both windows and ends the thread and the companion
}

uint16_t DoModuleInitializing(Module& m, unsigned channel) {
    m.channelOpen = false;
    ReadMakeLog(m);
    // One link per process: a window of another channel goes first.
    if (m.window && (m.channel != channel || !m.window->companionWindow()))
        m.window.reset();
    // Comes after the channel comparison, which needs the old number, and before the removal,
    // which deletes the log under its new name.
    SetNames(m, channel);
    m.log.remove();

    if (m.window) {
        m.log.write("W 16-bit side window was ALREADY running (POSSIBLY ERROR CONDITION!!!)");
    } else {
        // Held in a local until the companion has answered: an early return then destroys the
        // window, its thread and the companion, and m.window stays empty.
        auto window = std::make_unique<CommWindow>(m.myWindowName, m.log);
        if (!window->create()) {
            ShowMessageBox("KVBUS (kvbus-32) Thread Window", "Error in CW_WindowCreate");
            return kRefused;
        }
        const std::string program = m.folder + "kvlcs16" + std::to_string(channel);
        // A failed start does not return at once. The wait below then fails, and the message box
        // shows rc, for example 2 when the program is missing.
        const int rc = window->startCompanion(program, channel);
        if (rc != 0)
            m.log.write("*WinExec(\"" + program + "\") failed, returned=" + std::to_string(rc));
        if (!window->waitForCompanionWindow(kWindowPoll * kWindowPolls)) {
            char text[600];
            std::snprintf(text, sizeof text, "WinAPI: WinExec(\"%s\",SW_HIDE) returned=%u",
                          program.c_str(), unsigned(rc));
            ShowMessageBox("KVBUS.DLL Failed to start:", text);
            return kRefused;
        }
        m.window = std::move(window);
    }
    // The companion's answer to this first message decides the whole initialization; a non-zero
    // one becomes the result of KVB_Open.
    return Send(m, GeneralMessage(LONSTREAM_GEN_MODULE_OPEN));
}

bool Empty(const char* text) {
    return !text || text[0] == '\0';
}

// Types 1, 2 and 3 have a fixed wait. For other types the texts decide: type 0 with "ATZ" waits up
// to 1200 * 50 ms = 60 s, with null or empty texts 15 s.
int OpenPolls(uint8_t open_type, const char* ini, const char* dial) {
    if (open_type == 2)
        return kShortOpenPolls;
    if (open_type == 1 || open_type == 3)
        return kLongOpenPolls;
    return Empty(ini) && Empty(dial) ? kShortOpenPolls : kLongOpenPolls;
}

} // namespace

extern "C" {

// Starts no companion; that is left to KVB_Open, which knows the channel.
VX_LINK_EXPORT int KVB_module_open(void) {
    Module& m = State();
    ReadMakeLog(m);
    m.log.remove();
    return 0;
}

VX_LINK_EXPORT uint16_t KVB_Open(uint8_t, uint8_t channel, uint8_t open_type,
                                 const char* ini_string, const char* dial_string,
                                 const char* hangup_string, const char* password_string) {
    Module& m = State();
    if (const uint16_t failed = DoModuleInitializing(m, channel))
        return failed;
    const LonMessage open =
        OpenMessage(open_type, ini_string, dial_string, hangup_string, password_string);
    // Cleared before sending: an old reply would pass for the new status, and clearing afterwards
    // could drop a quick answer.
    m.window->clearNew();
    // The transfer's answer is not used. The END of an open is posted, and the outcome arrives
    // later as a status reply.
    Send(m, open);
    const auto status =
        m.window->waitForReply(kOpenPoll * OpenPolls(open_type, ini_string, dial_string));
    const uint16_t result = status ? Get16(status->data(), field::openStatus) : kRefused;
    // A missing reply counts as refused and ends here too, so a failed open leaves no companion
    // behind.
    if (result != 0)
        DoModuleClosing(m);
    else
        m.channelOpen = true;
    return result;
}

VX_LINK_EXPORT uint16_t KVB_Write(uint8_t, uint8_t, uint16_t index, uint8_t m_cmd,
                                  const uint8_t* data, uint16_t data_len) {
    Module& m = State();
    if (!m.channelOpen)
        return kRefused;
    if (m_cmd == 254) {
        // TransparentWrite copies without a null check, so null is refused here even with length
        // 0.
        if (!data || data_len > kMessageSize)
            return kRefused;
        return Send(m, TransparentWrite(data, data_len));
    }
    if (m_cmd == 255) {
        if (!data)
            return kRefused;
        // Sent with the caller's own length, neither padded to 142 bytes nor given a header.
        return Send(m, data, data_len);
    }
    if (data_len > kMaxData || (!data && data_len > 0))
        return kRefused;
    return Send(m, WriteMessage(index, m_cmd, data, data_len));
}

// index, s_cmd and data_len carry the request in and the reply out. They are written only once a
// reply has arrived, so a failed read leaves them as they were.
VX_LINK_EXPORT uint16_t KVB_Read(uint8_t, uint8_t, uint16_t* index, uint8_t* s_cmd,
                                 uint8_t* is_resp, uint8_t* data, uint16_t* data_len) {
    Module& m = State();
    if (!m.channelOpen || !index || !s_cmd || !data_len)
        return kRefused;
    // Kept as the limit for the copy: a reply that announces 200 bytes gives 10 for a capacity of
    // 10, and 64 for a capacity of 254.
    const uint16_t capacity = *data_len;
    m.window->clearNew();
    if (const uint16_t failed = Send(m, ReadRequest(*index, *s_cmd, *data_len)))
        return failed;
    const auto reply = m.window->waitForReply(kReadPoll * kReadPolls);
    if (!reply)
        return kRefused;
    const uint8_t* r = reply->data();
    *index = Get16(r, field::readIndex);
    *s_cmd = r[field::readCommand];
    if (is_resp)
        *is_resp = r[field::readIsResp];
    // The data field holds 64 bytes, and the caller's buffer what it asked for.
    const uint16_t length =
        std::min<uint16_t>({Get16(r, field::readLength), uint16_t(kMaxData), capacity});
    *data_len = length;
    if (data)
        std::copy(r + field::readData, r + field::readData + length, data);
    return 0;
}

VX_LINK_EXPORT uint16_t KVB_Close(uint8_t, uint8_t) {
    Module& m = State();
    if (!m.channelOpen)
        return kRefused;
    // This answer is what the caller gets, but the module is closed whatever it is.
    const uint16_t result = Send(m, MakeMessage(MSG_CLOSE));
    m.channelOpen = false;
    DoModuleClosing(m);
    return result;
}

VX_LINK_EXPORT int KVB_module_close(void) {
    DoModuleClosing(State());
    return 0;
}

} // extern "C"

/*
 * Runs kvbus's side of the conversation with its companion process: it starts the process, cuts
 * outgoing messages into packets and puts incoming ones together again. One thread per CommWindow
 * receives all packets; callers send from their own threads and sleep on changed_ until that
 * thread has stored a reply, a message or the end of the conversation under mutex_. The order of
 * calls is create, startCompanion, waitForCompanionWindow, then for a request clearNew,
 * sendAppMessage and waitForReply. Once gone_ is set, nothing here resets it: waits end and sends
 * fail.
 */
#include "links/kvbus/ComWin.h"

#include "platform/DebugOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kvbus {

namespace {

// Messages announced longer than this are refused: no message of the link comes near it.
constexpr size_t kMaxAnnounced = 65536;

// CLOCK_BOOTTIME also counts time spent suspended. Nanoseconds are cut to whole milliseconds: 5 s
// and 250900000 ns give 5250.
unsigned long MillisecondsSinceBoot() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<unsigned long>(now.tv_sec) * 1000UL +
           static_cast<unsigned long>(now.tv_nsec / 1000000);
}

} // namespace

void ComLog::setPath(const std::string& path) {
    std::lock_guard lock(mutex_);
    path_ = path;
}

// The file is opened and closed for each entry, so setPath and remove take effect with the next
// one; if it cannot be opened, the entry is dropped. At 12.345 s after boot a line starts with
// "000012345: ", and its text is cut at 256 bytes.
void ComLog::write(const std::string& text) {
    if (!on_)
        return;
    std::lock_guard lock(mutex_);
    // A text starting with '*' also beeped on a desktop; a log file has no bell.
    FILE* file = std::fopen(path_.c_str(), "a");
    if (!file)
        return;
    if (text == "\n" || text == "\r\n")
        std::fputs("\n", file);
    else
        std::fprintf(file, "%09lu: %.256s\n", MillisecondsSinceBoot(), text.c_str());
    std::fclose(file);
}

void ComLog::remove() {
    std::lock_guard lock(mutex_);
    ::unlink(path_.c_str());
}

void ShowMessageBox(const std::string& caption, const std::string& text) {
    // "Error" and "Error:" both come out as "Error: text".
    const bool colon = !caption.empty() && caption.back() == ':';
    platform::StandardErrorOutput(caption + (colon ? " " : ": ") + text);
}

// Waits about one second at most (100 tries of 10 ms) before the kill; either way waitpid collects
// the process, so no zombie is left.
CompanionProcess::~CompanionProcess() {
    if (pid_ <= 0)
        return;
    // The companion ends when its end of the pair closes; give it a moment, then make sure.
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_)
            return;
        ::usleep(10000);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

int CompanionProcess::start(const std::string& program, int socketFd, unsigned channel) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The copy to descriptor 3 must come before the sweep from 4 upwards, which normally closes
    // the original socketFd too. The copy does not inherit close-on-exec, so it survives into the
    // companion.
    posix_spawn_file_actions_adddup2(&actions, socketFd, kCompanionFd);
    posix_spawn_file_actions_addclosefrom_np(&actions, kCompanionFd + 1);
    const std::string channelText = std::to_string(channel);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(channelText.c_str()),
                    nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return rc;
    pid_ = pid;
    return 0;
}

CommWindow::CommWindow(const std::string& myWindowName, ComLog& log)
    : myWindowName_(myWindowName), log_(log) {}

CommWindow::~CommWindow() {
    closeDown();
}

bool CommWindow::create() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        state_ = FAILED;
        return false;
    }
    fd_ = ends[0];
    companionFd_ = ends[1];
    if (companionFd_ == kCompanionFd) {
        // dup2 onto itself would keep close-on-exec set.
        companionFd_ = ::fcntl(ends[1], F_DUPFD_CLOEXEC, kCompanionFd + 1);
        ::close(ends[1]);
    }
    thread_ = std::thread([this] { run(); });
    // The thread reports running at once; poll as the caller of a window thread would.
    while (state_ == STARTING)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return state_ == RUNNING;
}

// Our copy of the companion's end is closed even when the start failed. If it stayed open, the
// receiving thread would not notice the companion's death, and sendStep could wait forever. A
// second call finds -1 and returns EBADF.
int CommWindow::startCompanion(const std::string& program, unsigned channel) {
    const int rc = companionFd_ >= 0 ? companion_.start(program, companionFd_, channel) : EBADF;
    if (companionFd_ >= 0) {
        ::close(companionFd_); // the companion holds its own copy now
        companionFd_ = -1;
    }
    return rc;
}

bool CommWindow::companionWindow() const {
    std::lock_guard lock(mutex_);
    return companionWindow_ && !gone_;
}

bool CommWindow::waitForCompanionWindow(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [this] { return companionWindow_ || gone_; });
    return companionWindow_ && !gone_;
}

// mutex_ is held from the reset until the wait releases it, so the receiving thread cannot store
// the reply too early. There is no time limit: only a reply or gone_ ends the wait. Never call
// this on the receiving thread, which would then wait for itself.
std::optional<uint32_t> CommWindow::sendStep(uint32_t wParam, uint32_t lParam) {
    std::unique_lock lock(mutex_);
    if (gone_ || !companionWindow_)
        return std::nullopt;
    reply_.reset();
    if (!SendPacket(fd_, Packet{PACKET_SEND, wParam, lParam}))
        return std::nullopt;
    changed_.wait(lock, [this] { return reply_.has_value() || gone_; });
    return reply_;
}

bool CommWindow::postStep(uint32_t wParam, uint32_t lParam) {
    std::lock_guard lock(mutex_);
    return !gone_ && SendPacket(fd_, Packet{PACKET_POST, wParam, lParam});
}

uint16_t CommWindow::sendAppMessage(const uint8_t* message, size_t length) {
    // Held for the whole message: steps of two callers must not mix, and a REPLY does not say
    // which step it answers, so only one may be outstanding.
    std::lock_guard sending(sendMutex_);
    if (!companionWindow()) {
        log_.write("CW_SendAppMessage: Could not find target window:");
        return 0x8000;
    }
    if (length > kMaxAnnounced)
        return 0x8000;
    // The zero bytes after the message let the type and the last word be read even when the
    // message is empty or ends inside a word.
    std::vector<uint8_t> buffer(length + 128, 0);
    if (length > 0)
        std::memcpy(buffer.data(), message, length);
    const uint16_t type = Get16(buffer.data(), field::type);
    if (length >= 3 && type == MSG_GENERAL) {
        if (buffer[field::generalCode] == LONSTREAM_GEN_TRACE_HIDDEN ||
            buffer[field::generalCode] == LONSTREAM_GEN_TRACE_SHOWN)
            log_.setOn(true); // kvbus has no window to hide or show
    }

    const auto start = sendStep(STEP_START, uint32_t(length));
    if (!start)
        return 0x8000;
    if (*start != 0) {
        ShowMessageBox("Error in ComWin/SendAppMessage (1):", "Cannot SendMessage(hWnd,...)");
        return static_cast<uint16_t>(*start);
    }
    // At least one padding byte always goes along: 10 bytes take 3 words, and 8 bytes also take 3,
    // the last one zero.
    const size_t words = (length + 4) / 4;
    for (size_t i = 0; i < words; ++i) {
        const auto answer = sendStep(STEP_DATA, MessageWord(buffer.data(), i));
        if (!answer)
            return 0x8000;
        if (*answer != 0) {
            ShowMessageBox("Error in ComWin/SendAppMessage (2):", "Cannot SendMessage(hWnd,...)");
            return static_cast<uint16_t>(*answer);
        }
    }
    // For an OPEN, 0 means only that END was sent, not that the companion has handled it.
    if (length >= 2 && type == MSG_OPEN)
        return postStep(STEP_END, uint32_t(length)) ? 0 : 0x8000;
    const auto end = sendStep(STEP_END, uint32_t(length));
    return end ? static_cast<uint16_t>(*end) : 0x8000;
}

// Call this before sending a request: waitForReply leaves new_ set, so an earlier message would be
// returned at once as the answer.
void CommWindow::clearNew() {
    std::lock_guard lock(mutex_);
    new_ = false;
}

std::optional<LonMessage> CommWindow::waitForReply(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [this] { return new_ || gone_; });
    // Tests new_ rather than gone_, so a message that came just before the end is still delivered.
    if (!new_)
        return std::nullopt;
    return lastRead_;
}

void CommWindow::run() {
    state_ = RUNNING;
    Packet packet;
    while (ReceivePacket(fd_, packet)) {
        if (packet.kind == PACKET_REPLY) {
            std::lock_guard lock(mutex_);
            reply_ = packet.lParam;
            changed_.notify_all();
        } else if (packet.kind == PACKET_SEND) {
            // Runs without mutex_, which handleIpcMessage takes itself. The reply to END leaves
            // only after the message is stored.
            const uint32_t answer = windowProc(packet.wParam, packet.lParam);
            SendPacket(fd_, Packet{PACKET_REPLY, 0, answer});
        } else if (packet.kind == PACKET_POST) {
            windowProc(packet.wParam, packet.lParam);
        } else if (packet.kind == PACKET_WINDOW) {
            std::lock_guard lock(mutex_);
            companionWindow_ = true;
            changed_.notify_all();
        } else if (packet.kind == PACKET_CLOSE) {
            // Our window is closed: tell the companion to close its own and stop.
            SendPacket(fd_, Packet{PACKET_CLOSE, 0, 0});
            break;
        }
    }
    log_.write("ComWin thread terminating");
    std::lock_guard lock(mutex_);
    gone_ = true;
    changed_.notify_all();
}

uint32_t CommWindow::windowProc(uint32_t wParam, uint32_t lParam) {
    ++received_;
    switch (wParam) {
    case STEP_START:
        if (lParam > kMaxAnnounced) {
            assemblingStarted_ = false;
            return 0x8000;
        }
        announced_ = lParam;
        assembling_.assign(announced_ + 128, 0);
        words_ = 0;
        assemblingStarted_ = true;
        return 0;
    case STEP_DATA:
        if (!assemblingStarted_)
            return 0x8000;
        // Surplus words are counted but not stored: 8 announced bytes give a 136-byte buffer, room
        // for 34 words.
        if (4 * (words_ + 1) <= assembling_.size())
            PutMessageWord(assembling_.data(), words_, lParam);
        ++words_;
        return 0;
    case STEP_END: {
        if (!assemblingStarted_)
            return 0x8000;
        assemblingStarted_ = false;
        // The length is the one START announced; END's own lParam is not used.
        const uint32_t result = handleIpcMessage(assembling_, announced_);
        assembling_.clear();
        return result;
    }
    default:
        return 0x8000;
    }
}

// Keeps only the latest OPEN or READ message; other types are answered with 0 and dropped.
uint32_t CommWindow::handleIpcMessage(const std::vector<uint8_t>& message, size_t length) {
    const uint16_t type = Get16(message.data(), field::type);
    if (type != MSG_OPEN && type != MSG_READ)
        return 0;
    {
        std::lock_guard lock(mutex_);
        // Clears what a longer earlier message would leave behind a shorter one.
        lastRead_.fill(0);
        const size_t n = std::min({length, kMessageSize, message.size()});
        if (n > 0)
            std::memcpy(lastRead_.data(), message.data(), n);
        new_ = true;
        changed_.notify_all();
    }
    char text[160];
    std::snprintf(text, sizeof text, "I %s rcvd %s (idx=%u, dlen=%u) ", myWindowName_.c_str(),
                  type == MSG_OPEN ? "OPEN" : "READ", unsigned(Get16(message.data(), 3)),
                  unsigned(Get16(message.data(), 7)));
    log_.write(text);
    return 0;
}

// The descriptor is closed only after the join, so the thread never reads from a number already
// reused. Fields go back to -1, which makes a second call harmless.
void CommWindow::closeDown() {
    if (fd_ >= 0) {
        {
            std::lock_guard lock(mutex_);
            if (!gone_)
                SendPacket(fd_, Packet{PACKET_CLOSE, 0, 0});
        }
        ::shutdown(fd_, SHUT_RDWR); // wakes the receiving thread
    }
    if (thread_.joinable())
        thread_.join();
    if (companionFd_ >= 0)
        ::close(companionFd_);
    companionFd_ = -1;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

} // namespace kvbus

// atmodem: a scripted AT modem on a pseudo-terminal, linked as COM<N> in a device folder, for
// the modem mode of kvcom. In command mode it reads commands ending in a carriage return (the
// command is what follows the last "AT" before it) and answers them from its script; after an
// answer marked [data] it carries the data line: bytes from the PC go to the --relay device
// (the controller simulator's pseudo-terminal, say) and back, until "+++" returns it to command
// mode.
//
// Every command and every stretch of data is appended to the --record file:
//   CMD <command, \r shown as \r>      DATA <hex bytes>      ESCAPE

#include "sim/modem/ModemScript.h"
#include "sim/vx310sim/Pty.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <sstream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

const char* const kUsage =
    "usage: atmodem --script FILE [--com N] [--devices DIR] [--record FILE] [--relay DEVICE]\n";

// The handler only sets this flag, since little else is allowed inside a signal handler; run()
// tests it before each round and leaves its loop when it is set.
volatile sig_atomic_t stopping = 0;

void OnSignal(int) {
    stopping = 1;
}

// Takes bytes from two descriptors and keeps the line's mode. dataMode_ decides where a byte from
// the PC goes: into line_ until a carriage return completes a command, or into pendingData_ until
// flushData() records and forwards it. The class closes neither descriptor: main() closes the
// relay, and the master descriptor comes from its PseudoTerminal, which must outlive run().
class Modem {
public:
    Modem(atmodem::Script script, int master, std::string recordPath, int relay)
        : script_(std::move(script)), master_(master), record_(std::move(recordPath)),
          relay_(relay) {}

    void run() {
        while (!stopping) {
            pollfd fds[2] = {{master_, POLLIN, 0}, {relay_, POLLIN, 0}};
            // The second entry is left out when there is no relay. The 100 ms limit lets the loop
            // look at the stop flag on a quiet line; a timeout and an interrupted poll both just
            // start the next round.
            const int n = ::poll(fds, relay_ >= 0 ? 2 : 1, 100);
            if (n <= 0)
                continue;
            // Input is taken before a hang-up is considered, so bytes written just before the
            // other side closed are still read. A hang-up alone makes poll return at once, and the
            // 10 ms sleep keeps the loop from spinning until somebody opens the line.
            if (fds[0].revents & POLLIN)
                fromPc();
            else if (fds[0].revents & POLLHUP)
                ::usleep(10000); // nobody holds the line open
            if (relay_ >= 0 && (fds[1].revents & POLLIN))
                fromRelay();
        }
    }

private:
    void fromPc() {
        char buffer[512];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0)
            return;
        // The mode is tested for each byte because one read can hold both a command and data:
        // after "ATD1\rabc", with a [data] rule for the command, the "abc" already belongs to the
        // data line.
        for (ssize_t i = 0; i < n; ++i) {
            if (dataMode_)
                dataByte(buffer[i]);
            else
                commandByte(buffer[i]);
        }
        // Data gathered in this read goes out now, so bytes do not wait for a later read to be
        // recorded and relayed.
        flushData();
    }

    void fromRelay() {
        char buffer[512];
        // The relay is read in command mode too and the bytes are dropped, otherwise old output
        // would pile up and appear at the start of the next data call.
        const ssize_t n = ::read(relay_, buffer, sizeof buffer);
        if (n > 0 && dataMode_)
            send(std::string(buffer, size_t(n)));
    }

    void commandByte(char c) {
        if (script_.echo)
            send(std::string(1, c));
        line_ += c;
        if (c != '\r')
            return;
        // The command is what follows the last "AT" of the line.
        std::string command = line_.substr(0, line_.size() - 1);
        // The line is emptied before the answer, so the byte after the carriage return starts a
        // new command.
        line_.clear();
        // Searches from the end, with i at the 'T' and i - 1 at the 'A'. The test comes before the
        // decrement, so i stops at 1 and i - 1 stays in range; commands of zero or one byte skip
        // the loop. "xxATZ" matches at i = 3 and becomes "ATZ". A line without "AT" is kept whole.
        for (size_t i = command.size(); i-- > 1;) {
            if (std::toupper(static_cast<unsigned char>(command[i - 1])) == 'A' &&
                std::toupper(static_cast<unsigned char>(command[i])) == 'T') {
                command = command.substr(i - 1);
                break;
            }
        }
        record("CMD " + command + "\\r");
        const atmodem::Rule* rule = script_.find(command);
        if (!rule) {
            send("ERROR\r\n");
            return;
        }
        if (!rule->silent)
            send(rule->answer);
        // The mode changes after the answer has been written, so "CONNECT" precedes any relayed
        // data. A silent rule may switch as well, while an unmatched command has returned above
        // and leaves the mode alone.
        dataMode_ = rule->data;
    }

    void dataByte(char c) {
        pendingData_ += c;
        escape_ = c == '+' ? escape_ + 1 : 0;
        if (escape_ < 3)
            return;
        pendingData_.resize(pendingData_.size() - 3);
        flushData();
        record("ESCAPE");
        dataMode_ = false;
        escape_ = 0;
        const atmodem::Rule* rule = script_.find("+++");
        if (!rule)
            send("OK\r\n");
        else if (!rule->silent)
            send(rule->answer);
    }

    // Writes the gathered bytes as one DATA line and then to the relay; "A\r" is recorded as "DATA
    // 41 0d". Without a relay the bytes are only recorded. An empty buffer leaves no line.
    void flushData() {
        if (pendingData_.empty())
            return;
        std::ostringstream hex;
        hex << "DATA";
        // The unsigned type matters: a signed byte such as 0xE4 would be widened to a negative int
        // and print as more than two digits, which the four-byte buffer would cut.
        for (const unsigned char b : pendingData_) {
            char text[4];
            std::snprintf(text, sizeof text, " %02x", b);
            hex << text;
        }
        record(hex.str());
        if (relay_ >= 0)
            writeAll(relay_, pendingData_);
        pendingData_.clear();
    }

    void send(const std::string& bytes) { writeAll(master_, bytes); }

    // Goes on after partial writes until all bytes are out. A full descriptor gives EAGAIN, and
    // the loop waits for room and tries again with no overall limit; on another error the rest of
    // the bytes is dropped without notice.
    static void writeAll(int fd, const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += size_t(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd pfd{fd, POLLOUT, 0};
                ::poll(&pfd, 1, 100);
            } else {
                return;
            }
        }
    }

    void record(const std::string& line) {
        if (record_.empty())
            return;
        // The file is opened for appending and closed again for each line, so a reader sees an
        // entry as soon as this call returns.
        std::ofstream out(record_, std::ios::app);
        std::string shown;
        for (const char c : line)
            shown += c == '\r' ? std::string("\\r") : std::string(1, c);
        out << shown << "\n";
    }

    atmodem::Script script_;
    int master_;
    std::string record_;
    int relay_;
    bool dataMode_ = false;
    std::string line_;
    std::string pendingData_;
    int escape_ = 0;
};

int OpenRelay(const std::string& path) {
    // O_NOCTTY keeps the relay from becoming the process's controlling terminal, and O_NONBLOCK
    // makes a full device return EAGAIN, which writeAll() handles. On failure errno is left for
    // main() to print.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    termios tio{};
    // Raw mode stops the terminal driver from echoing, translating or line-buffering the relayed
    // bytes. A path that is no terminal fails here and is used as it is.
    if (::tcgetattr(fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    return fd;
}

} // namespace

int main(int argc, char** argv) {
    int com = 1;
    std::string devices, scriptPath, recordPath, relayPath;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i], value = argv[i + 1];
        if (arg == "--com")
            com = std::atoi(value.c_str());
        else if (arg == "--devices")
            devices = value;
        else if (arg == "--script")
            scriptPath = value;
        else if (arg == "--record")
            recordPath = value;
        else if (arg == "--relay")
            relayPath = value;
        else {
            std::cerr << "atmodem: unknown option " << arg << "\n" << kUsage;
            return 2;
        }
    }
    // atoi gives 0 for text that is no number, so "--com x" is refused here along with zero and
    // negative numbers. Usage errors exit with 2, later failures with 1.
    if (scriptPath.empty() || com < 1) {
        std::cerr << kUsage;
        return 2;
    }
    if (devices.empty()) {
        const char* env = std::getenv("VX310_DEVICE_DIR");
        devices = env && *env ? env : "devices";
    }
    std::ifstream in(scriptPath);
    if (!in) {
        std::cerr << "atmodem: cannot read the script " << scriptPath << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    auto script = atmodem::Script::parse(text.str(), &error);
    if (!script) {
        std::cerr << "atmodem: " << scriptPath << ": " << error << "\n";
        return 1;
    }
    int relay = -1;
    // The device is opened only when a path was given; otherwise relay stays -1, which Modem takes
    // as having no relay.
    if (!relayPath.empty() && (relay = OpenRelay(relayPath)) < 0) {
        std::cerr << "atmodem: cannot open " << relayPath << ": " << std::strerror(errno) << "\n";
        return 1;
    }

    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    // With SIGPIPE ignored, writing to a closed pipe returns an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    vxsim::PseudoTerminal pty;
    vxsim::ComLink link;
    // The terminal must be open before the link is made, because the link points to its slave
    // path. Both objects live until main() returns, and the link, declared later, is destroyed
    // first.
    if (!pty.open(&error) || !link.create(devices, com, pty.slavePath(), &error)) {
        std::cerr << "atmodem: " << error << "\n";
        return 1;
    }
    // This comes after the link exists, and std::endl flushes it, so a process waiting for this
    // line on a pipe can open the port at once.
    std::cout << "atmodem: serving " << pty.slavePath() << " as COM" << com << std::endl;
    Modem(std::move(*script), pty.masterFd(), recordPath, relay).run();
    if (relay >= 0)
        ::close(relay);
    return 0;
}

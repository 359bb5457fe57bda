#include "links/kvcom/Modem.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace kvcom {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Result words, tried in this order at each position of the answer.
struct ResultWord {
    const char* text;
    int result;
};
constexpr ResultWord kResultWords[] = {
    {"OK\r", MODEM_OK},       {"NO CARRIER\r", MODEM_NO_CARRIER},
    {"ERROR\r", MODEM_ERROR}, {"NO DIAL\r", MODEM_NO_DIAL},
    {"BUSY\r", MODEM_BUSY},   {"NO ANSWER\r", MODEM_NO_ANSWER},
    {"RING\r", MODEM_RING},
};
constexpr char kConnect[] = "CONNECT";

constexpr int kListCommandSeconds = 10;

std::atomic<bool> modemCommandBusy{false};

void Pause(int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(milliseconds(ms));
}

std::vector<std::string> SplitCommands(const std::string& list) {
    std::vector<std::string> commands;
    size_t start = 0;
    for (;;) {
        const size_t semicolon = list.find(';', start);
        commands.push_back(list.substr(start, semicolon - start));
        if (semicolon == std::string::npos)
            return commands;
        start = semicolon + 1;
    }
}

// Runs a command list; the result of its last command (0 when it had none). A command waits
// `middleSeconds` when a ';' follows it, `lastSeconds` when it is the last.
int RunCommandList(SerialPort& port, const std::string& list, int middleSeconds, int lastSeconds) {
    const std::vector<std::string> commands = SplitCommands(list);
    int result = 0;
    for (size_t i = 0; i < commands.size(); ++i) {
        const std::string& command = commands[i];
        const bool followed = i + 1 < commands.size();
        port.Purge();
        if (command.empty()) {
            Pause(port.commandDelay);
            continue;
        }
        char answer[256];
        if (command.find('\r') != std::string::npos) {
            result = SendModemCommand(port, command, answer, sizeof answer,
                                      followed ? middleSeconds : lastSeconds);
        } else {
            // No result word is expected: the answer gets a moment, and the command counts as OK.
            SendModemCommand(port, command, answer, sizeof answer, 0);
            result = MODEM_OK;
        }
        if (followed)
            Pause(port.commandDelay);
        if (result != MODEM_OK)
            break;
    }
    return result;
}

} // namespace

int FindModemResult(const char* answer, size_t length) {
    for (size_t p = 0; p < length; ++p) {
        for (const ResultWord& word : kResultWords) {
            const size_t n = std::strlen(word.text);
            if (p + n <= length && std::memcmp(answer + p, word.text, n) == 0)
                return word.result;
        }
        const size_t n = sizeof kConnect - 1;
        if (p + n <= length && std::memcmp(answer + p, kConnect, n) == 0 &&
            std::memchr(answer + p + n, '\r', length - p - n) != nullptr)
            return MODEM_CONNECT;
    }
    return 0;
}

int SendModemCommand(SerialPort& port, const std::string& command, char* answer, size_t size,
                     int limitSeconds) {
    bool expected = false;
    if (!modemCommandBusy.compare_exchange_strong(expected, true))
        return MODEM_BUSY_LOCAL;

    port.Purge();
    port.WriteBytes(reinterpret_cast<const uint8_t*>(command.data()), command.size());
    std::memset(answer, 0, size);
    size_t stored = 0;

    // A limit of 0 or less is one second; expired once more than the limit has passed.
    const auto limit = seconds(limitSeconds > 0 ? limitSeconds : 1);
    const auto started = Clock::now();
    int result = 0;
    while (result == 0) {
        const bool waiting = port.InputCount() > 0;
        if (waiting) {
            uint8_t byte = 0;
            if (port.ReadBytes(&byte, 1) == 1 && stored + 1 < size)
                answer[stored++] = static_cast<char>(byte);
            result = FindModemResult(answer, stored);
            if (result != 0)
                break;
        }
        // Checked after every byte too: a line that never falls quiet must not hold the
        // command past its limit.
        if (Clock::now() - started > limit) {
            result = MODEM_TIMEOUT;
            break;
        }
        if (!waiting)
            port.WaitForInput(10);
    }
    modemCommandBusy = false;
    return result;
}

int DialModem(SerialPort& port, const std::string& initCommands, const std::string& dialCommand,
              int limitSeconds) {
    if (!initCommands.empty() &&
        RunCommandList(port, initCommands, kListCommandSeconds, kListCommandSeconds) != MODEM_OK)
        return 1;
    if (!dialCommand.empty()) {
        char answer[256];
        if (SendModemCommand(port, dialCommand, answer, sizeof answer, limitSeconds) !=
            MODEM_CONNECT)
            return 1;
        port.connected = 1;
    }
    return 0;
}

int HangUpModem(SerialPort& port, const std::string& hangUpCommands, int limitSeconds) {
    port.Purge();
    if (hangUpCommands.empty())
        return 1;
    if (RunCommandList(port, hangUpCommands, kListCommandSeconds, limitSeconds) != MODEM_OK)
        return 1;
    port.connected = 0;
    return 0;
}

} // namespace kvcom

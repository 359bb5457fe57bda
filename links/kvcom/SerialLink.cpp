#include "links/kvcom/SerialLink.h"

#include "links/kvcom/Frame.h"
#include "links/kvcom/Modem.h"

#include "platform/Profile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace kvcom {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kPollStep{10};
constexpr milliseconds kBeforeDial{500};
constexpr int kHangUpSeconds = 10;

struct IniValue {
    const char* key;
    long defaultValue;
    long minimum;
};

long ReadLimited(const platform::Profile& ini, const char* section, const IniValue& v) {
    return std::max(ini.readInt(section, v.key, v.defaultValue), v.minimum);
}

// The time a frame of the longest kind takes on the wire at the baud rate (10 bit times per
// byte, as on an 8N1 line).
milliseconds LongestFrameTime(int baudRate) {
    const long baud = std::max(baudRate, 50);
    return milliseconds((long(kMaxFrameSize) * 10 * 1000 + baud - 1) / baud);
}

} // namespace

void ReadKvcomIni(const std::string& iniPath, LinkSettings& s) {
    const platform::Profile ini(iniPath);
    constexpr long none = -2147483647L;
    if (s.mode == 1) {
        s.baudRate = int(ReadLimited(ini, "Modem", {"BaudRate", 9600, none}));
        s.connTimeOut = int(ReadLimited(ini, "Modem", {"ConnTimeOut", 30, 10}));
        s.pollTimeOut = int(ReadLimited(ini, "Modem", {"PollTimeOut", 1000, 750}));
        s.commandDelay = int(ReadLimited(ini, "Modem", {"CommandDelay", 250, none}));
    } else {
        s.baudRate = int(ReadLimited(ini, "Direct", {"BaudRate", 4800, none}));
        s.pollTimeOut = int(ReadLimited(ini, "Direct", {"PollTimeOut", 500, 250}));
        s.connTimeOut = 0;
        s.commandDelay = 0;
    }
}

int SerialLink::Open(const LinkSettings& settings) {
    Close(); // under the previous settings: a port left open is closed (and hung up) first
    settings_ = settings;
    if (settings_.mode != 0 && settings_.mode != 1)
        return 9;

    char portText[64];
    std::snprintf(portText, sizeof portText, "%d,%d,n,8,1", settings_.portNumber,
                  settings_.baudRate);
    if (port_->Open(portText) != SerialPort::OPENED)
        return 3;

    if (settings_.mode == 1) {
        port_->commandDelay = settings_.commandDelay;
        if (settings_.preConnected) {
            port_->connected = 1;
            if (!settings_.dialCommand.empty()) {
                char answer[256];
                SendModemCommand(*port_, settings_.dialCommand, answer, sizeof answer,
                                 settings_.connTimeOut);
            }
        } else {
            // Fails harmlessly on a device without modem-control lines.
            port_->SetRts(true);
            port_->SetDtr(true);
            std::this_thread::sleep_for(kBeforeDial);
            if (DialModem(*port_, settings_.initCommands, settings_.dialCommand,
                          settings_.connTimeOut) != 0) {
                port_->Close();
                return 4;
            }
        }
        port_->Purge();
    }
    pollTimeOut_ = settings_.pollTimeOut;
    return 0;
}

int SerialLink::Close() {
    if (settings_.mode == 0) {
        port_->Close();
        return 0;
    }
    if (settings_.mode == 1) {
        const int result =
            port_->connected ? HangUpModem(*port_, settings_.hangUpCommands, kHangUpSeconds) : 1;
        port_->Close();
        return result;
    }
    return 1;
}

uint16_t SerialLink::WriteFrame(uint8_t command, uint16_t index, const uint8_t* data, size_t n) {
    if (!port_)
        return 0xFFFF;
    if (!port_->IsOpen())
        return 2;
    uint8_t frame[kWriteBufferSize] = {};
    const size_t length = BuildFrame(command, index, data, std::min(n, kMaxFrameData), frame);
    // A short write is not reported: the answer's absence will tell.
    port_->WriteBytes(frame, length);
    return 0;
}

uint16_t SerialLink::ReadFrame(Answer& answer, uint8_t* data) {
    answer = Answer{};
    if (!port_)
        return 0xFFFF;
    if (!port_->IsOpen())
        return 2;

    int countdown = pollTimeOut_ / 10;
    uint8_t buffer[kReadBufferSize] = {};
    size_t position = 0;
    size_t expected = 0; // 0: not yet known
    // Silence alone ends the wait only on a quiet line; noise or a wrong baud rate never falls
    // silent, so the whole read also has a deadline.
    const auto deadline =
        Clock::now() + milliseconds(pollTimeOut_) + LongestFrameTime(settings_.baudRate);

    for (;;) {
        if (Clock::now() > deadline)
            return 3;
        if (port_->InputCount() > 0) {
            if (port_->ReadBytes(buffer + position, 1) != 1)
                continue;
            if (buffer[0] != kFrameStart)
                continue; // everything before the 0x02 is skipped
            if (position == 2 && expected == 0)
                expected = size_t(buffer[2]) + 4;
            ++position;
            if (expected != 0 && position >= expected)
                break;
        } else {
            // An empty poll is a step in which nothing arrived: the wait ends with the first
            // byte, so a frame that trickles in at a low baud rate never counts down.
            if (port_->WaitForInput(int(kPollStep.count())))
                continue;
            if (countdown == 0)
                return 3;
            --countdown;
        }
    }

    answer.command = buffer[1];
    answer.indexHigh = buffer[3];
    answer.indexLow = buffer[4];
    if (buffer[2] < 2) {
        // Shorter than its own index bytes: no data, and no frame to check.
        data[0] = 0;
        return 4;
    }
    const size_t n = size_t(buffer[2]) - 2;
    answer.length = static_cast<uint16_t>(n);
    std::memcpy(data, buffer + 5, n);
    data[n] = 0;
    if (FrameSum(buffer + 1, n + 4) != buffer[n + 5])
        return 4;
    if (answer.command & 0x01)
        return 5;
    return 0;
}

} // namespace kvcom

/*
 * Turns a comma-separated text into port settings, opens the platform port with them and moves raw
 * bytes over it. Open parses the text, translates the parity letter into the platform's enum and
 * maps the platform's status to its own result codes. The other methods pass straight to the same
 * device object, so they depend on a successful Open before them. Failed reads and queue counts
 * come back as 0 rather than as negative numbers, which lets the polling callers treat them as
 * nothing received.
 */
#include "links/kvcom/SerialPort.h"

#include "links/kvcom/ExtractField.h"

#include <cctype>
#include <chrono>
#include <thread>

namespace kvcom {

namespace {

// Skips leading blanks, then reads digits up to the first other character: " 19200x" gives 19200.
// A field that is empty or starts with a sign gives the fallback.
int DecimalDigits(const std::string& text, int fallback) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        return fallback;
    long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping here keeps the value within int: at most 100000000 goes into another round,
        // which yields 1000000009 at the largest.
        if (value > 100000000)
            break;
    }
    return static_cast<int>(value);
}

char ParityLetter(const std::string& field) {
    for (const char c : field) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        switch (c) {
        case 'E':
        case 'e':
            return 'e';
        case 'O':
        case 'o':
            return 'o';
        case 'M':
        case 'm':
            return 'm';
        case 'S':
        case 's':
            return 's';
        default:
            return 'n';
        }
    }
    return 'n';
}

platform::Parity ToParity(char letter) {
    switch (letter) {
    case 'e':
        return platform::Parity::Even;
    case 'o':
        return platform::Parity::Odd;
    case 'm':
        return platform::Parity::Mark;
    case 's':
        return platform::Parity::Space;
    default:
        return platform::Parity::None;
    }
}

} // namespace

PortSpecification ParsePortSpecification(const std::string& text) {
    PortSpecification s;
    // Each field's own default serves as its fallback, so a field that is present but empty counts
    // as absent: "3,,n" keeps 9600 baud.
    std::string field;
    if (ExtractField(',', 0, text.c_str(), &field))
        s.port = DecimalDigits(field, s.port);
    if (ExtractField(',', 1, text.c_str(), &field))
        s.baudRate = DecimalDigits(field, s.baudRate);
    if (ExtractField(',', 2, text.c_str(), &field))
        s.parity = ParityLetter(field);
    if (ExtractField(',', 3, text.c_str(), &field))
        s.dataBits = DecimalDigits(field, s.dataBits);
    if (ExtractField(',', 4, text.c_str(), &field))
        s.stopBits = DecimalDigits(field, s.stopBits);
    return s;
}

int SerialPort::Open(const std::string& text) {
    portText_ = text;
    // The old device goes first, even when the text names the same port, so after a failed Open
    // the previous line is not left in use.
    Close();
    settings_ = ParsePortSpecification(text);
    platform::SerialSettings settings;
    settings.baudRate = settings_.baudRate;
    settings.parity = ToParity(settings_.parity);
    settings.dataBits = settings_.dataBits;
    settings.stopBits = settings_.stopBits;
    switch (port_.openCom(settings_.port, settings)) {
    case platform::SerialStatus::Ok:
        return OPENED;
    case platform::SerialStatus::OpenFailed:
        return OPEN_FAILED;
    case platform::SerialStatus::ReadSettingsFailed:
        return SETTINGS_UNREADABLE;
    case platform::SerialStatus::SettingsRejected:
        return SETTINGS_REJECTED;
    case platform::SerialStatus::ApplyFailed:
        return SETTINGS_NOT_APPLIED;
    }
    // Reached only by a status outside the cases above.
    return OPEN_FAILED;
}

void SerialPort::Close() {
    port_.close();
}

long SerialPort::ReadBytes(uint8_t* buffer, size_t count) {
    const long n = port_.read(buffer, count);
    return n < 0 ? 0 : n;
}

bool SerialPort::WriteBytes(const uint8_t* bytes, size_t count) {
    // Bytes left over from an earlier exchange would otherwise be read as the start of the answer
    // to this request.
    Purge();
    // A synchronous write: the caller's answer time-out starts once the request is on the wire,
    // not while a long request is still being sent at a low baud rate.
    return port_.writeAll(bytes, count) && port_.drain();
}

long SerialPort::InputCount() {
    const long n = port_.inputCount();
    return n < 0 ? 0 : n;
}

bool SerialPort::WaitForInput(int milliseconds) {
    const auto limit = std::chrono::milliseconds(milliseconds);
    const auto started = std::chrono::steady_clock::now();
    if (port_.isOpen() && port_.waitForInput(limit))
        return true;
    // A closed port, or one whose other end has gone, answers at once: wait out the time.
    const auto left = limit - (std::chrono::steady_clock::now() - started);
    // ReadFrame counts empty polls as elapsed time: a 500 ms time-out is 50 steps of 10 ms, which
    // would be used up at once if such a port returned immediately.
    if (left > std::chrono::steady_clock::duration::zero())
        std::this_thread::sleep_for(left);
    return false;
}

void SerialPort::Purge() {
    port_.purge();
}

int SerialPort::SetDtr(bool on) {
    return port_.setDtr(on) ? 0 : 1;
}

int SerialPort::SetRts(bool on) {
    return port_.setRts(on) ? 0 : 1;
}

} // namespace kvcom

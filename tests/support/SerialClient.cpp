/*
 * Lets a test act as the PC on a serial line, sending raw bytes or encoded frames and reading back
 * what the device answers. Both reading loops fix a deadline at the start and give each port read
 * the time still left, so many small reads cannot stretch the total wait. Neither takes more from
 * the port than it returns or decodes, so calls can follow one another without losing bytes in
 * between.
 */
#include "tests/support/SerialClient.h"

#include <gtest/gtest.h>

namespace vxtest {

using Clock = std::chrono::steady_clock;

bool SerialClient::open(const std::string& path, int baud) {
    platform::SerialSettings settings;
    settings.baudRate = baud;
    if (port_.open(path, settings) != platform::SerialStatus::Ok) {
        ADD_FAILURE() << "cannot open " << path << ": " << port_.error();
        return false;
    }
    return true;
}

bool SerialClient::send(const vxsim::Bytes& bytes) {
    return port_.writeAll(bytes.data(), bytes.size());
}

bool SerialClient::sendFrame(uint8_t command, uint16_t index, const vxsim::Bytes& data) {
    return send(vxsim::encodeFrame({command, index, data}));
}

vxsim::Bytes SerialClient::receive(size_t count, std::chrono::milliseconds timeout) {
    vxsim::Bytes out;
    const auto deadline = Clock::now() + timeout;
    while (out.size() < count) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            break;
        }
        uint8_t buffer[512];
        // Asks for no more than is still missing: with a count of 8 and 3 bytes in hand, at most
        // 5. What follows stays in the port for the next call.
        const long n = port_.read(buffer, std::min(sizeof buffer, count - out.size()), left);
        // A read error ends the wait early; the bytes received before it are still returned.
        if (n < 0) {
            break;
        }
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

vxsim::Bytes SerialClient::receiveFor(std::chrono::milliseconds duration) {
    // A count that cannot be reached makes receive() run until its deadline or a read error.
    return receive(SIZE_MAX, duration);
}

std::optional<vxsim::Frame> SerialClient::receiveFrame(std::chrono::milliseconds timeout,
                                                       vxsim::Bytes* raw) {
    vxsim::FrameDecoder decoder;
    const auto deadline = Clock::now() + timeout;
    while (true) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        uint8_t byte = 0;
        // Reads one byte at a time so that nothing after the frame's last byte is taken from the
        // port.
        const long n = port_.read(&byte, 1, left);
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            continue;
        }
        // Appended to what `raw` already holds, and includes bytes that end up in no frame; after
        // a time-out it shows what did come.
        if (raw) {
            raw->push_back(byte);
        }
        if (auto r = decoder.feed(byte)) {
            // Any other outcome is passed over, and the same decoder goes on with the next byte.
            if (r->outcome == vxsim::FrameDecoder::Outcome::Frame) {
                return r->frame;
            }
        }
    }
}

} // namespace vxtest

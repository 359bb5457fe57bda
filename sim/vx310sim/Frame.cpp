/*
 * Turns frames into wire bytes and back, and bytes into hex text and back. encodeFrame and
 * FrameDecoder::feed take frameSum over the same bytes, command to last data byte, so an encoded
 * frame passes the decoder. The decoder gets one byte at a time and keeps the unfinished frame in
 * buffer_; while that is empty it is looking for a start byte.
 */
#include "sim/vx310sim/Frame.h"

#include <cctype>
#include <cstdio>

namespace vxsim {

uint8_t frameSum(const uint8_t* bytes, size_t count) {
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i) {
        sum += bytes[i];
    }
    return static_cast<uint8_t>(sum & 0xFF);
}

Bytes encodeFrame(const Frame& frame) {
    // At most 253, so that the length byte n + 2 stays within 255.
    const size_t n = std::min(frame.data.size(), kMaxFrameData);
    Bytes out;
    out.reserve(n + kFrameOverhead);
    out.push_back(kFrameStart);
    out.push_back(frame.command);
    out.push_back(static_cast<uint8_t>(n + kMinLengthByte));
    out.push_back(static_cast<uint8_t>(frame.index >> 8));
    out.push_back(static_cast<uint8_t>(frame.index & 0xFF));
    out.insert(out.end(), frame.data.begin(), frame.data.begin() + static_cast<long>(n));
    // Skips the start byte; the sum itself is not in `out` yet.
    out.push_back(frameSum(out.data() + 1, out.size() - 1));
    return out;
}

std::string hexText(const Bytes& bytes) {
    std::string text;
    char two[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(two, sizeof two, "%02X", bytes[i]);
        if (i > 0) {
            text += ' ';
        }
        text += two;
    }
    return text;
}

std::optional<Bytes> parseHex(const std::string& text) {
    Bytes out;
    std::string digits;
    // Turns the run of digits gathered so far into bytes, two digits each: "0281" gives 02 81,
    // while an odd run such as "123" is refused.
    auto flush = [&]() -> bool {
        if (digits.empty()) {
            return true;
        }
        if (digits.size() % 2 != 0) {
            return false;
        }
        for (size_t i = 0; i < digits.size(); i += 2) {
            out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
        }
        digits.clear();
        return true;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == ',' || c == '\t') {
            if (!flush()) {
                return std::nullopt;
            }
        } else if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
                   digits.empty()) {
            // Steps over the x. The prefix counts only at the start of a run, so "10x2" fails.
            ++i;
        } else if (std::isxdigit(c)) {
            digits += static_cast<char>(c);
        } else {
            return std::nullopt;
        }
    }
    // The last run has no separator behind it.
    if (!flush()) {
        return std::nullopt;
    }
    return out;
}

std::optional<FrameDecoder::Result> FrameDecoder::feed(uint8_t byte) {
    if (buffer_.empty()) {
        if (byte != kFrameStart) {
            ++skipped_;
            return std::nullopt;
        }
        buffer_.push_back(byte);
        return std::nullopt;
    }
    buffer_.push_back(byte);
    // Checked at once, since such a length could not even hold the index; the index has not
    // arrived and is reported as 0.
    if (buffer_.size() == 3 && buffer_[2] < kMinLengthByte) {
        Result bad{Outcome::BadLength, Frame{buffer_[1], 0, {}}};
        reset();
        return bad;
    }
    // Start, command, length byte and sum are not counted in L, hence the 4: L = 2 makes a frame
    // of 6 bytes.
    if (buffer_.size() < 3 || buffer_.size() < size_t(buffer_[2]) + 4) {
        return std::nullopt;
    }
    // Complete: start, command, L, L bytes (index and data), sum.
    Result result;
    result.frame.command = buffer_[1];
    result.frame.index = static_cast<uint16_t>(buffer_[3] << 8 | buffer_[4]);
    result.frame.data.assign(buffer_.begin() + 5, buffer_.end() - 1);
    // Leaves out the start byte and the received sum.
    const uint8_t sum = frameSum(buffer_.data() + 1, buffer_.size() - 2);
    result.outcome = sum == buffer_.back() ? Outcome::Frame : Outcome::BadSum;
    reset();
    return result;
}

void FrameDecoder::reset() {
    // skipped_ stays, as it counts over the decoder's whole life.
    buffer_.clear();
}

} // namespace vxsim

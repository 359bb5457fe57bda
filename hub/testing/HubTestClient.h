#pragma once

// A raw client of the hub protocol for tests: it sends exactly the bytes a test gives (whole
// messages, parts of them, malformed ones) over loopback and hands back the reply's bytes.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace hub::testing {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(std::string_view text);
// A request message (no length prefix): command, index, status 0xFF, data.
Bytes Request(uint16_t command, uint16_t index, const Bytes& data = {});
// A read request as clients send it: its first 4 bytes only.
Bytes ShortRequest(uint16_t command, uint16_t index);
// A reply message as the hub sends it: command, index, status, data.
Bytes Reply(uint16_t command, uint16_t index, uint8_t status, const Bytes& data = {});
// The data of a reply message (after its 5-byte head).
Bytes ReplyData(const Bytes& reply);

class HubTestClient {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

    explicit HubTestClient(uint16_t port);
    ~HubTestClient();
    HubTestClient(const HubTestClient&) = delete;
    HubTestClient& operator=(const HubTestClient&) = delete;

    bool Connected() const { return socket_ != -1; }

    // Sends bytes as they are; false when the send failed.
    bool SendRaw(const Bytes& bytes);
    // Sends the length prefix and the message.
    bool SendMessage(const Bytes& message);
    // One reply message without its prefix; nothing when the hub closed the connection or sent
    // nothing within the time-out.
    std::optional<Bytes> ReceiveMessage(std::chrono::milliseconds timeout = kDefaultTimeout);
    // SendMessage, then ReceiveMessage.
    std::optional<Bytes> Exchange(const Bytes& message,
                                  std::chrono::milliseconds timeout = kDefaultTimeout);
    // The hub closed the connection within the time-out (any bytes before that are dropped).
    bool WaitClosed(std::chrono::milliseconds timeout = kDefaultTimeout);
    // Nothing at all arrives within the time (the connection stays open and silent).
    bool StaysSilent(std::chrono::milliseconds time);

private:
    // Reads exactly size bytes before the deadline.
    bool ReadExactly(uint8_t* into, size_t size, std::chrono::steady_clock::time_point deadline);

    int socket_ = -1;
};

} // namespace hub::testing

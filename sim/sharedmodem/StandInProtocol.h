#pragma once

// How the stand-in client library and the stand-in modem server talk: frames of a four-byte
// big-endian length and a payload of one kind byte and fields separated by zero bytes.
//   'L' user                 the client's login
//   'W' process, text        a text from the client for the server
//   'M' process, text        a text from the server for the clients of that process

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vxsim::sharedmodem {

struct Message {
    char kind = 0;
    std::vector<std::string> fields;
};

std::string encode(const Message& message);
// Sends a whole frame; false when the peer has gone.
bool sendMessage(int fd, const Message& message);
// Reads one whole frame, waiting at most `timeoutMs` for its first byte (-1: for ever); nothing
// when none came in time; `closed` is set when the peer has gone.
std::optional<Message> receiveMessage(int fd, int timeoutMs, bool* closed);

} // namespace vxsim::sharedmodem

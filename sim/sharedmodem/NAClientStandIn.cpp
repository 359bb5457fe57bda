// A stand-in for the shared modem's client library, for tests: it speaks the stand-in server's
// protocol and counts the texts it handed out that were not released yet
// (NAClientStandInUnfreedTexts). Built once whole and once without TCPIPCFree, to be found
// incomplete.

#include "sim/sharedmodem/StandInProtocol.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr uint32_t kMagic = 0x4E41434Cu; // "NACL"
constexpr size_t kProcessNameSize = 268;

// The caller's 44-byte context: our socket and a mark that it is ours.
struct Context {
    uint32_t magic;
    int32_t fd;
};
// The context is stored inside the caller's own block, so a larger struct would write past the end
// of that block.
static_assert(sizeof(Context) <= 44);

std::atomic<int> unfreedTexts{0};

Context* contextOf(void* block) {
    return static_cast<Context*>(block);
}

// Both tests are needed: the mark shows that TCPIPCOpen has filled the block, and the descriptor
// is -1 after a close or a failed open. A block of zeros fails on the mark although 0 is a valid
// descriptor.
bool isOpen(const Context* c) {
    return c->magic == kMagic && c->fd >= 0;
}

int connectTo(const char* host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, std::to_string(port).c_str(), &hints, &found) != 0) {
        return -1;
    }
    int fd = -1;
    // Tries the resolved addresses in order and stops at the first that accepts. Setting fd back
    // to -1 after a refused connection keeps the loop going, and is also the result when none
    // accepts.
    for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

} // namespace

extern "C" {

// Reads the block before filling it, so the caller must hand in initialised memory. Opening an
// open context closes its former socket first. Returns 1 when no connection is made and 2 when the
// login cannot be sent; both leave fd at -1, so later calls are refused.
int TCPIPCOpen(void* context, const char* serverAddress, int serverPort, const char* userName) {
    Context* c = contextOf(context);
    if (c->magic == kMagic && c->fd >= 0) {
        ::close(c->fd);
    }
    c->magic = kMagic;
    c->fd = connectTo(serverAddress, serverPort);
    if (c->fd < 0) {
        return 1;
    }
    if (!vxsim::sharedmodem::sendMessage(c->fd, {'L', {userName}})) {
        ::close(c->fd);
        c->fd = -1;
        return 2;
    }
    return 0;
}

int TCPIPCWrite(void* context, const char* text, int length, const char* processName, int flags) {
    Context* c = contextOf(context);
    // The length is checked before it is cast to size_t, where a negative one would become huge.
    // The text is taken by length and needs no closing zero.
    if (!isOpen(c) || length < 0 || flags != 24576) {
        return 1;
    }
    return vxsim::sharedmodem::sendMessage(
               c->fd, {'W', {processName, std::string(text, static_cast<size_t>(length))}})
               ? 0
               : 2;
}

int TCPIPCRead(void* context, char** text, int32_t* reserved1, char* processName,
               int32_t* reserved2) {
    Context* c = contextOf(context);
    *text = nullptr;
    *reserved1 = 0;
    *reserved2 = 0;
    if (!isOpen(c)) {
        return 1;
    }
    bool closed = false;
    // The zero timeout makes this a poll: with nothing waiting, the function returns 0 and leaves
    // *text null, so callers must test the pointer as well as the result.
    const auto message = vxsim::sharedmodem::receiveMessage(c->fd, 0, &closed);
    if (closed) {
        return 2;
    }
    if (!message || message->kind != 'M' || message->fields.size() != 2) {
        return 0;
    }
    const std::string& name = message->fields[0];
    // Leaves room for the closing zero: the caller's buffer must hold 268 bytes, and a longer name
    // is cut to 267.
    const size_t n = std::min(name.size(), kProcessNameSize - 1);
    std::memcpy(processName, name.data(), n);
    processName[n] = '\0';
    const std::string& body = message->fields[1];
    // The block must come from malloc because TCPIPCFree gives it to free. The caller owns it from
    // here on.
    char* block = static_cast<char*>(std::malloc(body.size() + 1));
    if (block == nullptr) {
        return 3;
    }
    // Copies one byte more than the body, the zero that c_str() guarantees.
    std::memcpy(block, body.c_str(), body.size() + 1);
    *text = block;
    ++unfreedTexts;
    return 0;
}

int TCPIPCClose(void* context) {
    Context* c = contextOf(context);
    if (!isOpen(c)) {
        return 1;
    }
    ::close(c->fd);
    c->fd = -1;
    return 0;
}

#ifndef NACLIENT_WITHOUT_FREE
int TCPIPCFree(void*, char* text) {
    // Null is refused before the count is touched, so the counter drops only for a block that is
    // really released.
    if (text == nullptr) {
        return 1;
    }
    std::free(text);
    --unfreedTexts;
    return 0;
}
#endif

int NAClientStandInUnfreedTexts() {
    return unfreedTexts;
}
}

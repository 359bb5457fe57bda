/*
 * Accepts connections on a loopback port and answers framed messages from a background thread that
 * the constructor starts. For each message the thread reads a four-byte length and the body,
 * records the body, asks Answer what to do, and then sends bytes, closes or stays silent. Waiting
 * is done in short polls that recheck stop_, which lets the destructor join the thread. The mutex
 * guards the script and the recorded messages, which the test's thread also touches.
 */
#include "common/testing/ScriptedHub.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

namespace {

// Waits for input on fd until it arrives or the hub stops; false when stopping.
bool WaitReadable(int fd, const std::atomic<bool>& stop) {
    while (!stop.load()) {
        pollfd p{fd, POLLIN, 0};
        // The 50 ms limit bounds how long a stop request goes unnoticed. A timeout or an error
        // from poll just leads to another round.
        int rc = poll(&p, 1, 50);
        if (rc > 0)
            return true;
    }
    return false;
}

bool ReadExactly(int fd, uint8_t* into, size_t length, const std::atomic<bool>& stop) {
    size_t done = 0;
    while (done < length) {
        if (!WaitReadable(fd, stop))
            return false;
        // TCP may deliver a message in pieces, so reading goes on until the full length is there.
        ssize_t n = recv(fd, into + done, length - done, 0);
        // Zero means the client closed the connection and a negative value is an error; both end
        // the read.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

HubReply HubReply::Message(const Bytes& message) {
    Bytes raw;
    uint32_t n = static_cast<uint32_t>(message.size());
    // The length goes out with the highest byte first, so 300 bytes give 0, 0, 1, 44.
    raw.push_back(static_cast<uint8_t>(n >> 24));
    raw.push_back(static_cast<uint8_t>(n >> 16));
    raw.push_back(static_cast<uint8_t>(n >> 8));
    raw.push_back(static_cast<uint8_t>(n));
    raw.insert(raw.end(), message.begin(), message.end());
    return {Send, raw};
}

HubReply HubReply::To(const Bytes& request, uint8_t status, const Bytes& data) {
    Bytes message(5, 0);
    // A request shorter than four bytes leaves the rest of the header zero.
    for (size_t i = 0; i < 4 && i < request.size(); ++i)
        message[i] = request[i];
    message[4] = status;
    message.insert(message.end(), data.begin(), data.end());
    return Message(message);
}

ScriptedHub::ScriptedHub(Handler handler) : handler_(std::move(handler)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0)
        throw std::runtime_error("socket");
    int yes = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    addr.sin_port = 0;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listener_, 5) != 0) {
        // The destructor does not run when a constructor throws, so the socket is closed here.
        close(listener_);
        throw std::runtime_error("bind/listen");
    }
    socklen_t len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The thread starts last, because Run uses the listener at once.
    thread_ = std::thread([this] { Run(); });
}

ScriptedHub::~ScriptedHub() {
    stop_ = true;
    // The join comes before the close, so the thread never polls a closed descriptor.
    thread_.join();
    close(listener_);
}

void ScriptedHub::Script(HubReply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_.push_back(std::move(reply));
}

std::vector<Bytes> ScriptedHub::Received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

HubReply ScriptedHub::Answer(const Bytes& message) {
    // A handler takes precedence over the script. It runs on the hub's thread without the mutex
    // held, so it may call Received() or Script() itself.
    if (handler_)
        return handler_(message);
    std::lock_guard<std::mutex> lock(mutex_);
    if (script_.empty())
        return HubReply::Hangup();
    HubReply reply = std::move(script_.front());
    script_.pop_front();
    return reply;
}

void ScriptedHub::Run() {
    while (WaitReadable(listener_, stop_)) {
        int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        ++connections_;
        Serve(client);
        close(client);
    }
}

void ScriptedHub::Serve(int client) {
    for (;;) {
        uint8_t head[4];
        if (!ReadExactly(client, head, 4, stop_))
            return;
        uint32_t n = (uint32_t(head[0]) << 24) | (uint32_t(head[1]) << 16) |
                     (uint32_t(head[2]) << 8) | uint32_t(head[3]);
        // A longer length ends the connection before any memory is set aside for it.
        if (n > 65536)
            return;
        Bytes message(n);
        if (n > 0 && !ReadExactly(client, message.data(), n, stop_))
            return;
        {
            // The lock ends with this block, because Answer may take the same non-recursive mutex.
            std::lock_guard<std::mutex> lock(mutex_);
            received_.push_back(message);
        }
        HubReply reply = Answer(message);
        if (reply.kind == HubReply::Close)
            return;
        if (reply.kind == HubReply::Silent) {
            // Keep the connection open and unanswered until the client gives up.
            while (!stop_.load()) {
                uint8_t scratch[256];
                if (!WaitReadable(client, stop_))
                    return;
                if (recv(client, scratch, sizeof scratch, 0) <= 0)
                    return;
            }
            return;
        }
        // One send may take part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that
        // has gone into an error return instead of a SIGPIPE that would end the process.
        size_t done = 0;
        while (done < reply.raw.size()) {
            ssize_t s =
                send(client, reply.raw.data() + done, reply.raw.size() - done, MSG_NOSIGNAL);
            if (s <= 0)
                return;
            done += static_cast<size_t>(s);
        }
    }
}

Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

} // namespace testing_support

#include "hub/HubServer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace hub {

namespace {

constexpr auto kAcceptRetryPause = std::chrono::milliseconds(10);
constexpr auto kStartPause = std::chrono::milliseconds(100);
constexpr int kIdleWaitMs = 10;

void SetSendTimeout(int socket, std::chrono::seconds timeout) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count());
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

} // namespace

HubServer::HubServer(LinkFunctions& link, HubDeviceLink::Pause pause)
    : device_(link, std::move(pause)), buffer_(kBufferSize + 1, 0) {}

HubServer::~HubServer() {
    HubStopServer();
}

bool HubServer::HubStartServer(uint16_t port, HubClientTable& table) {
    if (servingThread_.joinable()) {
        return false;
    }
    {
        std::lock_guard lock(hubLock_);
        table_ = &table;
        device_.SetClientTable(&table);
        device_.Reset();
    }
    port_ = port;
    {
        std::lock_guard lock(socketListMutex_);
        sockets_.clear();
    }
    SetListening(Listening::Pending, 0);
    wake_.reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wake_.get() == -1) {
        return false;
    }
    stop_ = false;
    try {
        servingThread_ = std::thread(&HubServer::HubServeLoop, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool HubServer::HubStopServer() {
    if (servingThread_.joinable()) {
        stop_ = true;
        Wake();
        servingThread_.join();
    }
    std::lock_guard lock(hubLock_);
    if (device_.IsOpen()) {
        device_.HubForceDeviceClose();
    }
    return true;
}

bool HubServer::HubSetComNumber(int comNumber) {
    std::lock_guard lock(hubLock_);
    return device_.HubSetComNumber(comNumber);
}

uint16_t HubServer::WaitUntilListening(std::chrono::milliseconds timeout) {
    std::unique_lock lock(listeningMutex_);
    listeningChanged_.wait_for(lock, timeout, [this] { return listening_ != Listening::Pending; });
    return listening_ == Listening::Yes ? listeningPort_ : 0;
}

size_t HubServer::SocketCount() {
    std::lock_guard lock(socketListMutex_);
    return sockets_.size();
}

void HubServer::SetListening(Listening state, uint16_t port) {
    {
        std::lock_guard lock(listeningMutex_);
        listening_ = state;
        listeningPort_ = port;
    }
    listeningChanged_.notify_all();
}

void HubServer::Wake() {
    uint64_t one = 1;
    if (write(wake_.get(), &one, sizeof one) < 0) {
        // The counter is already non-zero: the serving thread wakes anyway.
    }
}

void HubServer::HubAcceptLoop(int listenSocket) {
    while (!stop_) {
        int client = accept4(listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client == -1) {
            if (stop_) {
                break;
            }
            std::this_thread::sleep_for(kAcceptRetryPause);
            continue;
        }
        SocketHandle connection(client);
        SetSendTimeout(client, kSendTimeout);
        {
            std::lock_guard lock(socketListMutex_);
            bool listed =
                std::any_of(sockets_.begin(), sockets_.end(),
                            [client](const SocketHandle& s) { return s.get() == client; });
            if (!listed && sockets_.size() < kMaxSockets) {
                sockets_.push_back(std::move(connection));
            }
        }
        // A connection that found the list full is closed here, at once.
        connection.reset();
        Wake();
    }
}

void HubServer::HubServeLoop() {
    SocketHandle listener(SOCKET_CreateServer(port_));
    if (listener.get() == -1) {
        SetListening(Listening::Failed, 0);
        return;
    }
    std::thread acceptThread;
    try {
        acceptThread = std::thread(&HubServer::HubAcceptLoop, this, listener.get());
    } catch (const std::system_error&) {
        SOCKET_CloseServer(listener.release());
        SetListening(Listening::Failed, 0);
        return;
    }
    SetListening(Listening::Yes, SOCKET_LocalPort(listener.get()));
    std::this_thread::sleep_for(kStartPause);

    bool idle = false;
    while (!stop_) {
        ServePass(idle);
    }

    // The accept thread is blocked in accept: shutting the socket down wakes it.
    shutdown(listener.get(), SHUT_RDWR);
    acceptThread.join();
    SOCKET_CloseServer(listener.release());
    {
        std::lock_guard lock(socketListMutex_);
        sockets_.clear();
    }
    connections_.clear();
}

void HubServer::ServePass(bool& idle) {
    std::vector<pollfd> polled;
    polled.push_back({wake_.get(), POLLIN, 0});
    {
        std::lock_guard lock(socketListMutex_);
        for (const SocketHandle& s : sockets_) {
            polled.push_back({s.get(), POLLIN, 0});
        }
    }
    // Forget the readers of connections that are no longer listed, meet the new ones.
    std::erase_if(connections_, [&polled](const Connection& c) {
        return std::none_of(polled.begin() + 1, polled.end(),
                            [&c](const pollfd& p) { return p.fd == c.socket; });
    });
    for (size_t i = 1; i < polled.size(); ++i) {
        int fd = polled[i].fd;
        if (std::none_of(connections_.begin(), connections_.end(),
                         [fd](const Connection& c) { return c.socket == fd; })) {
            connections_.push_back({fd, MessageReader{}});
        }
    }

    int ready = poll(polled.data(), polled.size(), idle ? kIdleWaitMs : 0);
    idle = true;
    if (ready <= 0) {
        DropStalledSockets();
        return;
    }
    if (polled[0].revents & POLLIN) {
        uint64_t count;
        if (read(wake_.get(), &count, sizeof count) < 0) {
            // Nothing to drain.
        }
    }
    for (size_t i = 1; i < polled.size() && !stop_; ++i) {
        if (polled[i].revents == 0) {
            continue;
        }
        idle = false;
        if (!ServeSocket(polled[i].fd)) {
            DropSocket(polled[i].fd);
        }
    }
    DropStalledSockets();
}

bool HubServer::ServeSocket(int socket) {
    auto it = std::find_if(connections_.begin(), connections_.end(),
                           [socket](const Connection& c) { return c.socket == socket; });
    if (it == connections_.end()) {
        return false;
    }
    MessageReader& reader = it->reader;
    switch (reader.ReadAvailable(socket)) {
    case MessageReader::Result::Incomplete:
        return true;
    case MessageReader::Result::Complete:
        break;
    default:
        return false;
    }
    std::span<const uint8_t> message = reader.Message();
    std::copy(message.begin(), message.end(), buffer_.begin());
    int length = static_cast<int>(message.size());
    std::fill(buffer_.begin() + length, buffer_.end(), 0);
    reader.Reset();
    int replyLength = Dispatch(length);
    return SOCKET_Send(socket, buffer_.data(), replyLength) >= 0;
}

int HubServer::Dispatch(int length) {
    std::lock_guard lock(hubLock_);
    uint8_t* b = buffer_.data();
    uint16_t command = static_cast<uint16_t>(b[0] << 8 | b[1]);
    uint16_t index = static_cast<uint16_t>(b[2] << 8 | b[3]);
    uint8_t* data = b + kHubHeadSize;
    int dataLength = std::max(0, length - kHubHeadSize);
    switch (command) {
    case DEVICE_CONNECT:
        b[4] = device_.HubDeviceConnect() ? HUB_OK : HUB_ERROR;
        return kHubHeadSize;
    case DEVICE_DISCONNECT:
        b[4] = device_.HubDeviceDisconnect() ? HUB_OK : HUB_ERROR;
        return kHubHeadSize;
    case SNVT_READ: {
        uint16_t answerLength = 0;
        if (device_.HubSnvtRead(index, data, &answerLength) && answerLength <= LINK_MAX_DATA) {
            b[4] = HUB_OK;
            return kHubHeadSize + answerLength;
        }
        b[4] = HUB_ERROR;
        return kHubHeadSize;
    }
    case SNVT_WRITE:
        b[4] = device_.HubSnvtWrite(index, data, static_cast<uint16_t>(dataLength)) ? HUB_OK
                                                                                    : HUB_ERROR;
        return kHubHeadSize;
    case DATA_READ: {
        std::string text;
        if (table_) {
            ReadHubData(*table_, index, text);
        }
        std::copy(text.begin(), text.end(), data);
        b[4] = HUB_OK;
        return kHubHeadSize + static_cast<int>(text.size());
    }
    case DATA_WRITE:
        if (table_) {
            WriteHubData(*table_, index,
                         std::string_view(reinterpret_cast<const char*>(data), dataLength));
        }
        b[4] = HUB_OK;
        return kHubHeadSize;
    default:
        // An unknown command gets back its own bytes up to the first zero byte.
        return static_cast<int>(std::find(b, b + length, 0) - b);
    }
}

void HubServer::DropSocket(int socket) {
    SocketHandle dropped;
    {
        std::lock_guard lock(socketListMutex_);
        auto it = std::find_if(sockets_.begin(), sockets_.end(),
                               [socket](const SocketHandle& s) { return s.get() == socket; });
        if (it != sockets_.end()) {
            dropped = std::move(*it);
            sockets_.erase(it);
        }
    }
    std::erase_if(connections_, [socket](const Connection& c) { return c.socket == socket; });
    // `dropped` closes the socket here, outside the mutex.
}

void HubServer::DropStalledSockets() {
    auto now = std::chrono::steady_clock::now();
    std::vector<int> stalled;
    for (const Connection& c : connections_) {
        if (c.reader.Partial() && now - c.reader.PartialSince() > kMessageTimeout) {
            stalled.push_back(c.socket);
        }
    }
    for (int socket : stalled) {
        DropSocket(socket);
    }
}

} // namespace hub

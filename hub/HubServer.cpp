/*
 * Accepts client connections on one thread and serves them on another. The accept thread adds
 * sockets to a shared list and wakes the serving thread through an eventfd. Each serving pass
 * copies that list, polls the connections, lets a ready one have its message dispatched to the
 * client table or the device link under the hub lock, and sends the framed reply. Connection
 * records belong to the serving thread alone, so they need no mutex. Once a start has created its
 * thread, a stop must come before the next start, because the thread stays joinable until it is
 * joined.
 */
#include "hub/HubServer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hub {

namespace {

// Keeps an accept that fails again and again, for instance when the process is out of descriptors,
// from spinning.
constexpr auto kAcceptRetryPause = std::chrono::milliseconds(10);
constexpr auto kStartPause = std::chrono::milliseconds(100);
// Also bounds how late a time-out is noticed: even without traffic, an idle pass ends after 10 ms
// and looks for stalled connections.
constexpr int kIdleWaitMs = 10;

// These four commands go to the device link; the others need only the client table or the message
// itself.
bool IsDeviceCommand(uint16_t command) {
    return command == DEVICE_CONNECT || command == DEVICE_DISCONNECT || command == SNVT_READ ||
           command == SNVT_WRITE;
}

// Bytes from the client wait to be read.
bool HasInput(int socket) {
    // The zero time-out makes this a look, not a wait. End of stream also sets POLLIN, so a closed
    // peer counts as input here.
    pollfd p{socket, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

// The client has closed its side: nothing it asks for now is waited for.
bool PeerClosed(int socket) {
    // POLLRDHUP has to be requested, while POLLHUP and POLLERR are reported unasked. Unread bytes
    // do not hide the close, which a plain read would meet only after them.
    pollfd p{socket, POLLRDHUP, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

} // namespace

// The extra byte leaves room for a zero after a message of kBufferSize bytes.
HubServer::HubServer(LinkFunctions& link, HubDeviceLink::Pause pause)
    : device_(link, std::move(pause)), buffer_(kBufferSize + 1, 0) {}

HubServer::~HubServer() {
    HubStopServer();
}

bool HubServer::HubStartServer(uint16_t port, HubClientTable& table) {
    // Also refuses a restart after the listening socket failed: that thread has ended but is
    // joinable until HubStopServer joins it.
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
    // Set before the thread exists; a state left from an earlier run would let WaitUntilListening
    // return the old port at once.
    SetListening(Listening::Pending, 0);
    wake_.reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wake_.get() == -1) {
        return false;
    }
    // Must be false before the thread starts, since both loops test it first and a leftover true
    // would end them.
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
        // The flag goes before the wake: a thread woken earlier could see false and wait again.
        stop_ = true;
        Wake();
        // Joined before the hub lock is taken, because the serving thread may need that lock in
        // Dispatch to finish its pass.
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
    // The predicate covers a state that was set before the wait began. A time-out leaves Pending,
    // which also returns 0.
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

// An eventfd adds up what is written, so several wakes before the next read merge into one.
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
            // The shutdown in HubServeLoop makes accept fail; with the flag set, that failure is
            // the signal to end.
            if (stop_) {
                break;
            }
            std::this_thread::sleep_for(kAcceptRetryPause);
            continue;
        }
        SocketHandle connection(client);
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
        // The accept thread borrows the bare descriptor; the ownership stays with `listener` here.
        acceptThread = std::thread(&HubServer::HubAcceptLoop, this, listener.get());
    } catch (const std::system_error&) {
        SOCKET_CloseServer(listener.release());
        SetListening(Listening::Failed, 0);
        return;
    }
    // Asks the socket for its port, since port_ may be 0 and the system then picks one.
    SetListening(Listening::Yes, SOCKET_LocalPort(listener.get()));
    std::this_thread::sleep_for(kStartPause);

    bool idle = false;
    while (!stop_) {
        ServePass(idle);
    }

    // The accept thread is blocked in accept: shutting the socket down wakes it.
    shutdown(listener.get(), SHUT_RDWR);
    // Joined before the close, so that the accept thread cannot call accept on a descriptor number
    // already given to something else.
    acceptThread.join();
    SOCKET_CloseServer(listener.release());
    {
        std::lock_guard lock(socketListMutex_);
        sockets_.clear();
    }
    connections_.clear();
}

void HubServer::ServePass(bool& idle) {
    // A copy of the numbers, so that the accept thread is not kept off the list while this pass
    // polls and serves.
    std::vector<int> listed;
    {
        std::lock_guard lock(socketListMutex_);
        for (const SocketHandle& s : sockets_) {
            listed.push_back(s.get());
        }
    }
    // Forget the connections that are no longer listed, meet the new ones.
    std::erase_if(connections_, [&listed](const Connection& c) {
        return std::find(listed.begin(), listed.end(), c.socket) == listed.end();
    });
    const Clock::time_point now = Clock::now();
    for (int fd : listed) {
        if (Find(fd) == nullptr) {
            Connection met;
            met.socket = fd;
            // Gives a new connection the full idle time before it counts as silent.
            met.lastMessage = now;
            connections_.push_back(std::move(met));
        }
    }

    // A connection with a reply still going out waits to send; the others wait for a message.
    std::vector<pollfd> polled;
    polled.push_back({wake_.get(), POLLIN, 0});
    for (const Connection& c : connections_) {
        polled.push_back({c.socket, static_cast<short>(c.output.empty() ? POLLIN : POLLOUT), 0});
    }
    int ready = poll(polled.data(), polled.size(), idle ? kIdleWaitMs : 0);
    // Stays true unless a client socket was ready. After a pass with work the next poll does not
    // wait, and only a pass without work leads to a wait of up to 10 ms.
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
    // Looked up again by descriptor at each step, because DropSocket erases from connections_ and
    // so invalidates pointers into it.
    for (size_t i = 1; i < polled.size() && !stop_; ++i) {
        if (polled[i].revents == 0) {
            continue;
        }
        idle = false;
        Connection* connection = Find(polled[i].fd);
        if (connection == nullptr) {
            continue;
        }
        bool keep =
            connection->output.empty() ? ServeSocket(*connection) : FlushOutput(*connection);
        if (!keep) {
            DropSocket(polled[i].fd);
        }
    }
    DropStalledSockets();
}

bool HubServer::ServeSocket(Connection& connection) {
    MessageReader& reader = connection.reader;
    // An incomplete message stays in the connection's reader and is continued in a later pass;
    // results other than these two drop the connection.
    switch (reader.ReadAvailable(connection.socket)) {
    case MessageReader::Result::Incomplete:
        return true;
    case MessageReader::Result::Complete:
        break;
    default:
        return false;
    }
    connection.lastMessage = Clock::now();
    std::span<const uint8_t> message = reader.Message();
    std::copy(message.begin(), message.end(), buffer_.begin());
    int length = static_cast<int>(message.size());
    // Clears what an earlier message or reply left behind, so that a short message cannot pick up
    // old bytes as its own.
    std::fill(buffer_.begin() + length, buffer_.end(), 0);
    reader.Reset();
    // A client that has gone no longer waits for the device; its request is not sent there.
    if (IsDeviceCommand(static_cast<uint16_t>(buffer_[0] << 8 | buffer_[1])) &&
        PeerClosed(connection.socket)) {
        return false;
    }
    int replyLength = Dispatch(connection, length);
    connection.output =
        FrameMessage({buffer_.data(), static_cast<size_t>(std::max(replyLength, 0))});
    connection.sent = 0;
    // Set once per reply and not renewed by partial sends, so kSendTimeout limits the whole reply.
    connection.outputSince = Clock::now();
    return FlushOutput(connection);
}

bool HubServer::FlushOutput(Connection& connection) {
    while (connection.sent < connection.output.size()) {
        ssize_t n = send(connection.socket, connection.output.data() + connection.sent,
                         connection.output.size() - connection.sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A full socket buffer is no failure: the rest stays in `output`, and ServePass polls
            // for POLLOUT until it has gone.
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        connection.sent += static_cast<size_t>(n);
    }
    connection.output.clear();
    connection.sent = 0;
    return true;
}

int HubServer::Dispatch(Connection& connection, int length) {
    std::lock_guard lock(hubLock_);
    uint8_t* b = buffer_.data();
    uint16_t command = static_cast<uint16_t>(b[0] << 8 | b[1]);
    uint16_t index = static_cast<uint16_t>(b[2] << 8 | b[3]);
    uint8_t* data = b + kHubHeadSize;
    // A message shorter than the head gives 0 here, not a negative length.
    int dataLength = std::max(0, length - kHubHeadSize);
    switch (command) {
    case DEVICE_CONNECT: {
        bool connected = device_.HubDeviceConnect();
        // Noted after the call, so the hold is counted in the generation that the link has once
        // the connect is done.
        NoteDeviceHolds(connection, command, connected);
        b[4] = connected ? HUB_OK : HUB_ERROR;
        return kHubHeadSize;
    }
    case DEVICE_DISCONNECT:
        // Noted before the call, so the hold is taken off in the generation it was counted in,
        // whatever the disconnect does to the link.
        NoteDeviceHolds(connection, command, true);
        b[4] = device_.HubDeviceDisconnect() ? HUB_OK : HUB_ERROR;
        return kHubHeadSize;
    case SNVT_READ: {
        uint16_t answerLength = 0;
        // The answer is written straight into the reply's place behind the head.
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
        // Without a table, or for an item that yields no text, the reply is the bare head with
        // HUB_OK.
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

void HubServer::NoteDeviceHolds(Connection& connection, uint16_t command, bool succeeded) {
    // Holds of an older generation no longer stand for anything in the link's open count, so
    // counting begins again at zero.
    if (connection.holdsGeneration != device_.Generation()) {
        connection.deviceHolds = 0;
        connection.holdsGeneration = device_.Generation();
    }
    if (command == DEVICE_CONNECT && succeeded) {
        ++connection.deviceHolds;
    } else if (command == DEVICE_DISCONNECT && connection.deviceHolds > 0) {
        --connection.deviceHolds;
    }
}

HubServer::Connection* HubServer::Find(int socket) {
    auto it = std::find_if(connections_.begin(), connections_.end(),
                           [socket](const Connection& c) { return c.socket == socket; });
    return it == connections_.end() ? nullptr : &*it;
}

void HubServer::DropSocket(int socket) {
    SocketHandle dropped;
    {
        std::lock_guard lock(socketListMutex_);
        auto it = std::find_if(sockets_.begin(), sockets_.end(),
                               [socket](const SocketHandle& s) { return s.get() == socket; });
        if (it != sockets_.end()) {
            // Moved out, not closed yet: while the descriptor is open, accept cannot hand out its
            // number again, so a new client never meets the old record in connections_.
            dropped = std::move(*it);
            sockets_.erase(it);
        }
    }
    if (Connection* gone = Find(socket); gone != nullptr && gone->deviceHolds > 0) {
        // A client that vanished without its disconnects must not keep the link open; what the
        // other connections hold stays held.
        std::lock_guard lock(hubLock_);
        if (gone->holdsGeneration == device_.Generation()) {
            int heldByOthers = 0;
            for (const Connection& c : connections_) {
                if (&c != gone && c.holdsGeneration == device_.Generation()) {
                    heldByOthers += c.deviceHolds;
                }
            }
            // Never gives back more than the others leave over. With 2 holds here, 1 elsewhere and
            // an open count of 3, it disconnects twice and leaves 1; with an open count of 2 it
            // disconnects once.
            int release = std::min(gone->deviceHolds, device_.OpenCount() - heldByOthers);
            for (int i = 0; i < release; ++i) {
                device_.HubDeviceDisconnect();
            }
        }
    }
    std::erase_if(connections_, [socket](const Connection& c) { return c.socket == socket; });
    // `dropped` closes the socket here, outside the mutex.
}

void HubServer::DropStalledSockets() {
    auto now = Clock::now();
    // Collected first, because DropSocket erases from the vector being walked.
    std::vector<int> stalled;
    for (const Connection& c : connections_) {
        bool halfSent = c.reader.Partial() && now - c.reader.PartialSince() > kMessageTimeout;
        bool replyLeft = !c.output.empty() && now - c.outputSince > kSendTimeout;
        // A message that waits while others are served is no silence.
        bool silent = now - c.lastMessage > idleTimeout_ && !HasInput(c.socket);
        if (halfSent || replyLeft || silent) {
            stalled.push_back(c.socket);
        }
    }
    for (int socket : stalled) {
        DropSocket(socket);
    }
}

} // namespace hub

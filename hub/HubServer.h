#pragma once

// The hub's TCP server: the serving thread opens the listening socket on every address of the
// machine and starts the accept thread, which lists up to 64 client connections; the serving
// thread answers one message of each ready connection per pass, one at a time, under the hub
// lock. The hub lock also guards the client table and the device link for the window thread.
//
// The serving thread never blocks on a client: a reply goes to the connection's output buffer
// and out as fast as the client takes it, and the connection's next message is read only once
// its reply has gone. A client that lets a reply lie, leaves a message half sent or falls silent
// for good is dropped; a dropped connection's connects no longer hold the device link.

#include "hub/HubClientTable.h"
#include "hub/HubDeviceLink.h"
#include "hub/HubMessage.h"
#include "hub/HubSockets.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace hub {

class HubServer {
public:
    static constexpr size_t kMaxSockets = 64;
    // A connection whose message does not complete within this time is dropped.
    static constexpr std::chrono::seconds kMessageTimeout{5};
    // A reply that the client does not take within this time drops the connection.
    static constexpr std::chrono::seconds kSendTimeout{5};
    // A connection that sends no message for as long as a silent client takes to be counted out
    // (two sweep windows of one-second ticks) is closed, so idle connections cannot fill the
    // list for good.
    static constexpr std::chrono::seconds kIdleTimeout{2 * LivenessSweep::kTicksPerSweep};

    explicit HubServer(LinkFunctions& link, HubDeviceLink::Pause pause = {});
    ~HubServer();
    HubServer(const HubServer&) = delete;
    HubServer& operator=(const HubServer&) = delete;

    // Keeps the port (0: any free port) and the table, resets the device link and the socket
    // list and starts the serving thread; true when the thread was created.
    bool HubStartServer(uint16_t port, HubClientTable& table);
    // Stops the serving thread (which ends the accept thread and closes every socket), then
    // closes the device link when it is open. Not to be called under the hub lock.
    bool HubStopServer();
    // Applies a COM number to the device link under the hub lock.
    bool HubSetComNumber(int comNumber);

    // Tests shorten the idle time-out; set before the start.
    void SetIdleTimeout(std::chrono::milliseconds timeout) { idleTimeout_ = timeout; }

    // Waits until the serving thread has its listening socket: the port it listens on, or 0 when
    // the socket could not be created (the serving thread has ended then).
    uint16_t WaitUntilListening(std::chrono::milliseconds timeout);

    // Runs f under the hub lock (the window's sweep, COM changes and reads of the table).
    template <class F> auto WithHubLock(F&& f) {
        std::lock_guard lock(hubLock_);
        return f();
    }

    // Under the hub lock only.
    HubDeviceLink& DeviceLink() { return device_; }
    // The listed client connections.
    size_t SocketCount();

private:
    enum class Listening { Pending, Yes, Failed };
    using Clock = std::chrono::steady_clock;

    struct Connection {
        int socket = -1;
        MessageReader reader;
        Clock::time_point lastMessage; // or the time the connection was met
        std::vector<uint8_t> output;   // the framed reply not yet taken by the client
        size_t sent = 0;
        Clock::time_point outputSince{};
        // The device connects of this connection not matched by its disconnects, counted in
        // the link's generation `holdsGeneration`.
        int deviceHolds = 0;
        unsigned holdsGeneration = 0;
    };

    void HubServeLoop();
    void HubAcceptLoop(int listenSocket);
    void ServePass(bool& idle);
    // Reads and serves one message of a ready connection; false when it is to be dropped.
    bool ServeSocket(Connection& connection);
    // Sends what the client takes of the pending reply; false when the connection failed.
    static bool FlushOutput(Connection& connection);
    // Builds the reply in buffer_ from the message of `length` bytes there; the reply's length.
    int Dispatch(Connection& connection, int length);
    void NoteDeviceHolds(Connection& connection, uint16_t command, bool succeeded);
    Connection* Find(int socket);
    void DropSocket(int socket);
    void DropStalledSockets();
    void SetListening(Listening state, uint16_t port);
    void Wake();

    HubDeviceLink device_;
    HubClientTable* table_ = nullptr;
    uint16_t port_ = 0;
    std::chrono::milliseconds idleTimeout_{kIdleTimeout};

    std::mutex hubLock_;

    std::mutex socketListMutex_;
    std::vector<SocketHandle> sockets_; // under socketListMutex_

    std::thread servingThread_;
    std::atomic<bool> stop_{false};
    SocketHandle wake_; // an eventfd that ends the serving thread's wait

    std::mutex listeningMutex_;
    std::condition_variable listeningChanged_;
    Listening listening_ = Listening::Pending;
    uint16_t listeningPort_ = 0;

    // Serving thread only.
    std::vector<uint8_t> buffer_;
    std::vector<Connection> connections_;
};

} // namespace hub

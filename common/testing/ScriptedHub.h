#pragma once

// A small real TCP server on 127.0.0.1 that plays a hub for client tests: it reads each framed
// message, records it, and answers what the test's handler says (exact bytes, a close, or
// silence). Connections are served one after another on one thread.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

using Bytes = std::vector<uint8_t>;

struct HubReply {
    enum Kind { Send, Close, Silent } kind = Send;
    Bytes raw; // sent as is (length prefix included) when kind is Send

    // A well-formed reply: length prefix, then the message.
    static HubReply Message(const Bytes& message);
    // A reply to a request: its command and index, the status, then the data.
    static HubReply To(const Bytes& request, uint8_t status, const Bytes& data = {});
    static HubReply Raw(Bytes bytes) { return {Send, std::move(bytes)}; }
    static HubReply Hangup() { return {Close, {}}; }
    static HubReply NoAnswer() { return {Silent, {}}; }
};

class ScriptedHub {
public:
    using Handler = std::function<HubReply(const Bytes& message)>;

    // With no handler the hub answers from the queue of Script(); an empty queue hangs up.
    explicit ScriptedHub(Handler handler = nullptr);
    ~ScriptedHub();
    ScriptedHub(const ScriptedHub&) = delete;
    ScriptedHub& operator=(const ScriptedHub&) = delete;

    int port() const { return port_; }
    void Script(HubReply reply);

    // Every message received so far (without length prefix), in order, over all connections.
    std::vector<Bytes> Received() const;
    int Connections() const { return connections_.load(); }

private:
    void Run();
    void Serve(int client);
    HubReply Answer(const Bytes& message);

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::vector<Bytes> received_;
    std::deque<HubReply> script_;
    std::thread thread_;
};

Bytes ToBytes(const std::string& text);

} // namespace testing_support

#pragma once

// A program's life with VX310Hub: connect, start the hub hidden when nothing answers,
// register for a client id, read the hub's COM number, send the liveness text, and at the end
// log off and end a hub this program started once the hub reports no client left.

#include "common/ClientConnection.h"
#include "platform/Process.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace common {

class HubSession {
public:
    struct Options {
        std::string host = "localhost";
        int port = HubPort();
        // The hub program (an absolute path) and its arguments after the program name.
        std::string serverPath;
        std::vector<std::string> serverArguments;
        // How long a hub that was just started gets to open its port.
        std::chrono::milliseconds startWait{8000};
        std::chrono::milliseconds retryPause{200};
        // Runs between the attempts (the window keeps painting).
        std::function<void()> whileWaiting;
    };

    enum class Result { Registered, Unregistered, NoHub };

    HubSession() = default;
    ~HubSession();
    HubSession(const HubSession&) = delete;
    HubSession& operator=(const HubSession&) = delete;

    // Connects (starting the hub when needed) and registers. NoHub: nothing could be reached
    // and a hub started for it has been ended again; error says why.
    Result ConnectOrStartHub(const Options& options, std::string* error = nullptr);

    // The arguments the hub is started with: hidden, HOST= and LANG= with FIN, ENG or SWE.
    static std::vector<std::string> HubArguments(const std::string& host, int language);

    TClientConnection* link() const { return link_.get(); }
    const std::string& clientId() const { return clientId_; }
    bool registered() const { return !clientId_.empty(); }
    int comNumber() const { return comNumber_; }
    bool startedHub() const { return hub_ != nullptr; }
    pid_t hubPid() const { return hub_ ? hub_->pid() : -1; }

    // "Alive <id>" to the client count item; nothing when unregistered.
    bool SendAlive();
    // "Logoff <id>"; then a hub this program started is ended when it reads a client count of
    // 0, and otherwise left running on its own (it closes when its last client leaves).
    void Logoff();

    // Decimal text to a number; 0 for anything else.
    static int DecimalOrZero(const std::string& text);

private:
    bool TryConnect();
    void Register();

    std::unique_ptr<TClientConnection> link_;
    std::unique_ptr<platform::Process> hub_;
    std::string clientId_;
    int comNumber_ = 0;
    bool loggedOff_ = false;
};

} // namespace common

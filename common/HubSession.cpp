#include "common/HubSession.h"

#include "common/Debug.h"

#include <cctype>
#include <thread>

namespace common {
namespace {
std::string WithoutZeros(std::string text) {
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}
} // namespace

HubSession::~HubSession() {
    Logoff();
}

std::vector<std::string> HubSession::HubArguments(const std::string& host, int language) {
    const char* lang = language == 1 ? "ENG" : language == 2 ? "SWE" : "FIN";
    return {"hidden", "HOST=" + host, std::string("LANG=") + lang};
}

int HubSession::DecimalOrZero(const std::string& text) {
    if (text.empty() || text.size() > 9)
        return 0;
    int value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool HubSession::TryConnect() {
    return link_->Connect();
}

HubSession::Result HubSession::ConnectOrStartHub(const Options& options, std::string* error) {
    hub_.reset();
    clientId_.clear();
    comNumber_ = 0;
    loggedOff_ = false;
    link_ = std::make_unique<TClientConnection>(options.host, options.port);
    if (!TryConnect()) {
        if (options.serverPath.empty() || options.serverPath.front() != '/') {
            if (error)
                *error = "the hub program is not an absolute path: " + options.serverPath;
            return Result::NoHub;
        }
        auto hub = std::make_unique<platform::Process>();
        std::string why;
        // The hub listens where this session connects, also on a port other than its own.
        platform::ProcessOptions start;
        if (options.port != HubPort())
            start.environment = {std::string(kHubPortVariable) + "=" +
                                 std::to_string(options.port)};
        if (!hub->start(options.serverPath, options.serverArguments, start, &why)) {
            if (error)
                *error = why;
            return Result::NoHub;
        }
        hub_ = std::move(hub);
        // The hub needs a moment to open its port; a single attempt at once would nearly always
        // fail and leave the hidden hub running with no client.
        const auto until = std::chrono::steady_clock::now() + options.startWait;
        bool connected = false;
        while (!connected && std::chrono::steady_clock::now() < until) {
            if (!hub_->running())
                break;
            if (options.whileWaiting)
                options.whileWaiting();
            std::this_thread::sleep_for(options.retryPause);
            connected = TryConnect();
        }
        if (!connected) {
            if (error)
                *error = hub_->running() ? "the hub did not answer" : "the hub ended at start";
            hub_->terminate();
            hub_.reset();
            return Result::NoHub;
        }
    }
    Register();
    return registered() ? Result::Registered : Result::Unregistered;
}

void HubSession::Register() {
    std::string id;
    // "full": the hub had no free slot; such a program stays unregistered instead of sending
    // liveness texts for an id it does not have.
    const bool gotId = link_->GetDATA(CLIENT_ID, id);
    id = WithoutZeros(id);
    if (gotId && id.size() == 4 && id.compare(0, 2, "ID") == 0)
        clientId_ = id;
    std::string com;
    if (link_->GetDATA(COM_PORT, com))
        comNumber_ = DecimalOrZero(WithoutZeros(com));
}

bool HubSession::SendAlive() {
    if (!registered() || !link_)
        return false;
    DEBUG_Trace("MainModule", __LINE__, "CONFIG: Timer1");
    return link_->SetDATA(CLIENTS, "Alive " + clientId_);
}

void HubSession::Logoff() {
    if (loggedOff_ || !link_)
        return;
    loggedOff_ = true;
    if (registered())
        link_->SetDATA(CLIENTS, "Logoff " + clientId_);
    if (hub_) {
        std::string count;
        if (link_->GetDATA(CLIENTS, count) && WithoutZeros(count) == "0") {
            hub_->terminate();
        } else {
            // Other programs still use it (or it can't be asked): it closes by itself when its
            // last client leaves.
            hub_->detach();
        }
        hub_.reset();
    }
    link_.reset();
}

} // namespace common

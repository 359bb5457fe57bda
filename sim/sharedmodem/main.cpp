// sharedmodemserver: a stand-in for the server that shares a GSM modem over TCP/IP, for tests.
// It takes "TSEND/<n>/<number>/<text>" requests from the stand-in client library, confirms each
// with "C+" (or "C-" when the number is not '+' and digits), and sends the controller's answer
// parts back as "TRECV/<n>/<controller's number>/<part>", each for the process that sent the
// request, to every client (a client keeps what is for its own process).
//
//   sharedmodemserver [--scenario FILE]
// It listens on a free loopback port and says so on standard output ("listening on <port>"),
// then writes one line per login ("LOGIN <user>") and per request ("REQUEST <process> <text>").

#include "sim/sharedmodem/StandInProtocol.h"
#include "sim/vx310sim/ChannelCommands.h"
#include "sim/vx310sim/Device.h"
#include "sim/vx310sim/MessageChannel.h"
#include "sim/vx310sim/Scenario.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using vxsim::sharedmodem::Message;

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) {
    stopRequested = 1;
}

struct Options {
    std::string scenarioFile;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--scenario") {
            options.scenarioFile = argv[i + 1];
        } else {
            return false;
        }
    }
    // The program name and whole option pairs make argc odd. With "--scenario" alone argc is 2:
    // the loop does not run, and the missing value is caught here.
    return (argc % 2) == 1;
}

bool isNumber(const std::string& number) {
    if (number.size() < 2 || number[0] != '+') {
        return false;
    }
    // The search starts behind the '+', and the size test above has already refused a '+' with no
    // digits: "+358" passes, "+" and "+35 8" do not.
    return number.find_first_not_of("0123456789", 1) == std::string::npos;
}

// "TSEND/<n>/<number>/<text>" split; false when it is not one.
bool splitRequest(const std::string& request, std::string& counter, std::string& number,
                  std::string& text) {
    const std::string head = "TSEND/";
    if (request.compare(0, head.size(), head) != 0) {
        return false;
    }
    const size_t second = request.find('/', head.size());
    if (second == std::string::npos) {
        return false;
    }
    const size_t third = request.find('/', second + 1);
    if (third == std::string::npos) {
        return false;
    }
    counter = request.substr(head.size(), second - head.size());
    number = request.substr(second + 1, third - second - 1);
    // Only the first three slashes separate, so the text keeps its own: "TSEND/7/+358/A/B" gives
    // "7", "+358" and "A/B". Commands that carry lists divided by '/' depend on this.
    text = request.substr(third + 1);
    return true;
}

// Serves all clients from one thread with poll. clients_ holds the accepted sockets, and
// serveClient() closes and removes one when its stream ends. The device is held by reference and
// must outlive the server.
class Server {
public:
    explicit Server(vxsim::Device& device) : device_(device) {}

    bool listenOnLoopback(int& port) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port is left at zero, so the system picks a free one at bind, and getsockname then
        // tells which. Binding to the loopback address keeps other machines out.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return false;
        }
        port = ntohs(address.sin_port);
        return true;
    }

    void serve() {
        while (!stopRequested) {
            // The list is built anew each round because accepting and closing change clients_.
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (int client : clients_) {
                fds.push_back({client, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 100) <= 0) {
                continue;
            }
            if (fds[0].revents & POLLIN) {
                const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    clients_.push_back(client);
                }
            }
            // Walks the list of this round, not clients_, so serveClient() can erase a client
            // without disturbing the loop. A client accepted just above is first polled in the
            // next round.
            for (size_t i = 1; i < fds.size(); ++i) {
                // Any event counts, not just input: a hang-up or an error must reach
                // receiveMessage too, which then reports the stream as closed.
                if (fds[i].revents != 0) {
                    serveClient(fds[i].fd);
                }
            }
        }
    }

private:
    void serveClient(int client) {
        bool closed = false;
        // Poll has already reported the socket ready, so no wait for the first byte is needed. A
        // frame that has only partly arrived is still waited for, and the other clients wait
        // meanwhile.
        const auto message = vxsim::sharedmodem::receiveMessage(client, 0, &closed);
        if (closed) {
            ::close(client);
            std::erase(clients_, client);
            return;
        }
        if (!message || message->fields.empty()) {
            return;
        }
        if (message->kind == 'L') {
            note("LOGIN " + message->fields[0]);
        } else if (message->kind == 'W' && message->fields.size() == 2) {
            request(message->fields[0], message->fields[1]);
        }
    }

    void request(const std::string& process, const std::string& text) {
        note("REQUEST " + process + " " + text);
        std::string counter, number, command;
        if (!splitRequest(text, counter, number, command) || !isNumber(number)) {
            broadcast(process, "C-");
            return;
        }
        // The confirmation goes out before the command is run and speaks only for the form and the
        // number. A command with an empty answer list gets "C+" and nothing more.
        broadcast(process, "C+");
        // The answer is worked out as a finished list inside withState, so the sending below needs
        // no access to the device state.
        const std::vector<std::string> parts = device_.withState([&](vxsim::DeviceState& state) {
            return vxsim::channelCommandAnswer(state, 0, command);
        });
        for (const std::string& part : parts) {
            broadcast(process, "TRECV/" + counter + "/" + vxsim::kControllerSender + "/" + part);
        }
    }

    void broadcast(const std::string& process, const std::string& text) {
        for (int client : clients_) {
            // A failed send is ignored here; the broken socket is removed when serveClient() next
            // reads it. Erasing it at this point would upset the loop over clients_.
            vxsim::sharedmodem::sendMessage(client, {'M', {process, text}});
        }
    }

    // std::endl flushes each line, so a test that reads the output through a pipe sees it at once.
    void note(const std::string& line) { std::cout << line << std::endl; }

    vxsim::Device& device_;
    int listener_ = -1;
    std::vector<int> clients_;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::cerr << "usage: sharedmodemserver [--scenario FILE]\n";
        return 2;
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    std::signal(SIGPIPE, SIG_IGN);

    vxsim::Scenario scenario;
    if (!options.scenarioFile.empty()) {
        std::string error;
        const std::optional<vxsim::Scenario> loaded =
            vxsim::Scenario::load(options.scenarioFile, &error);
        if (!loaded) {
            std::cerr << "sharedmodemserver: " << error << '\n';
            return 2;
        }
        scenario = *loaded;
    }
    vxsim::Device device(scenario);
    Server server(device);
    int port = 0;
    if (!server.listenOnLoopback(port)) {
        std::cerr << "sharedmodemserver: cannot listen: " << std::strerror(errno) << '\n';
        return 1;
    }
    // Printed only once the socket listens, so a client that takes the port from this line can
    // connect straight away.
    std::cout << "listening on " << port << std::endl;
    server.serve();
    return 0;
}

// An SNVT_READ through the hub (a loopback client, the serving thread, kvcom, the simulated
// controller) against the same read through kvcom directly. Besides the two round trips, the
// comparison takes them in turns and reports the medians, their ratio and the hub's added median
// latency (the goal: under 1 ms).

#include "hub/HubServer.h"
#include "hub/KvcomLink.h"
#include "sim/vx310sim/Simulator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kCom = 8;
constexpr uint16_t kIndex = 0x0010;

// The simulator as COM8 in a private device folder and the hub on a free port, for the run.
class Bench {
public:
    Bench() : server_(kvcom_) {
        std::filesystem::create_directories(std::string(VX_BUILD_DIR) + "/tmp");
        std::string folder = std::string(VX_BUILD_DIR) + "/tmp/hub-bench-XXXXXX";
        if (!::mkdtemp(folder.data())) {
            throw std::runtime_error("mkdtemp");
        }
        folder_ = folder;
        std::string devices = folder_ + "/devices";
        ::setenv("VX310_DEVICE_DIR", devices.c_str(), 1);
        simulator_.device().setValue(kIndex, {'2', '1', '.', '5'});
        vxsim::SimulatorOptions options;
        options.comNumber = kCom;
        options.deviceFolder = devices;
        std::string error;
        if (!simulator_.start(options, &error)) {
            throw std::runtime_error(error);
        }
        table_.ComNumber = kCom;
        if (!server_.HubStartServer(0, table_)) {
            throw std::runtime_error("HubStartServer");
        }
        port_ = server_.WaitUntilListening(std::chrono::seconds(5));
        if (port_ == 0 || !server_.HubSetComNumber(kCom)) {
            throw std::runtime_error("the hub does not listen");
        }
    }
    ~Bench() {
        server_.HubStopServer();
        simulator_.stop();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    uint16_t port() const { return port_; }

private:
    std::string folder_;
    vxsim::Simulator simulator_;
    hub::BoundLinkFunctions kvcom_{hub::KvcomDll()};
    hub::HubClientTable table_;
    hub::HubServer server_;
    uint16_t port_ = 0;
};

Bench& TheBench() {
    static Bench bench;
    return bench;
}

// A client of the hub speaking through the hub's own socket functions.
class Client {
public:
    explicit Client(uint16_t port) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("connect");
        }
        int on = 1;
        ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    ~Client() { ::close(socket_); }

    // The reply's status byte, or -1 when the exchange failed.
    int Ask(uint16_t command, uint16_t index) {
        uint8_t request[5] = {0, static_cast<uint8_t>(command), static_cast<uint8_t>(index >> 8),
                              static_cast<uint8_t>(index), 0xFF};
        if (hub::SOCKET_Send(socket_, request, 4) < 0) {
            return -1;
        }
        int n = hub::SOCKET_Receive(socket_, reply_, sizeof reply_);
        return n >= 5 ? reply_[4] : -1;
    }

private:
    int socket_ = -1;
    uint8_t reply_[hub::kBufferSize];
};

bool DirectRead() {
    uint8_t data[LINK_READ_BUFFER_SIZE];
    uint16_t index = 0, length = 0;
    uint8_t command = 0, response = 0;
    return KVC_Write(0, kCom - 1, kIndex, DEVICE_READ, nullptr, 0) == LINK_OK &&
           KVC_Read(0, kCom - 1, &index, &command, &response, data, &length) == LINK_OK;
}

void KvcomDirectSnvtRead(benchmark::State& state) {
    TheBench();
    KVC_module_open();
    if (KVC_Open(0, kCom - 1, 0, nullptr, nullptr, nullptr, nullptr) != LINK_OK) {
        state.SkipWithError("KVC_Open failed");
        return;
    }
    for (auto _ : state) {
        if (!DirectRead()) {
            state.SkipWithError("read failed");
            break;
        }
    }
    KVC_Close(0, kCom - 1);
    KVC_module_close();
}

void HubSnvtRead(benchmark::State& state) {
    Client client(TheBench().port());
    if (client.Ask(DEVICE_CONNECT, 0) != 0) {
        state.SkipWithError("DEVICE_CONNECT failed");
        return;
    }
    for (auto _ : state) {
        if (client.Ask(SNVT_READ, kIndex) != 0) {
            state.SkipWithError("SNVT_READ failed");
            break;
        }
    }
    client.Ask(DEVICE_DISCONNECT, 0);
}

double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

// Direct and hub reads in turns, so both see the same line and the same load. kvcom holds one
// link per process: the hub opens it, and the direct reads use it between the hub's requests
// (never at the same time, since each hub request is awaited).
void HubAddedLatency(benchmark::State& state) {
    Client client(TheBench().port());
    if (client.Ask(DEVICE_CONNECT, 0) != 0) {
        state.SkipWithError("DEVICE_CONNECT failed");
        return;
    }
    std::vector<double> direct, through;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto start = Clock::now();
        int status = client.Ask(SNVT_READ, kIndex);
        through.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        start = Clock::now();
        bool ok = DirectRead();
        direct.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (status != 0 || !ok) {
            state.SkipWithError("a read failed");
            break;
        }
    }
    client.Ask(DEVICE_DISCONNECT, 0);
    double d = Median(direct), h = Median(through);
    state.counters["direct_median_us"] = d;
    state.counters["hub_median_us"] = h;
    state.counters["added_median_us"] = h - d;
    state.counters["ratio"] = d > 0 ? h / d : 0;
}

} // namespace

BENCHMARK(KvcomDirectSnvtRead)->Unit(benchmark::kMillisecond);
BENCHMARK(HubSnvtRead)->Unit(benchmark::kMillisecond);
BENCHMARK(HubAddedLatency)->Unit(benchmark::kMillisecond)->Iterations(500);

BENCHMARK_MAIN();

// Round trips per second of one read request and its answer against the controller simulator:
// through kvcom (linked as the hub links it), and the same bytes exchanged with raw reads and
// writes on the pseudo-terminal. kvcom's read waits on the line and takes each byte as it
// comes, so the goal is that kvcom adds under 0.5 ms to the raw round trip.

#include "links/include/ProtocolDll.h"
#include "platform/SerialPort.h"
#include "sim/vx310sim/Simulator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kCom = 9;

// A simulator linked as COM9 in a private device folder, for the whole run.
class Bench {
public:
    Bench() {
        std::filesystem::create_directories(std::string(VX_BUILD_DIR) + "/tmp");
        std::string folder = std::string(VX_BUILD_DIR) + "/tmp/links-bench-XXXXXX";
        if (!::mkdtemp(folder.data()))
            throw std::runtime_error("mkdtemp");
        folder_ = folder;
        devices_ = folder_ + "/devices";
        ::setenv("VX310_DEVICE_DIR", devices_.c_str(), 1);
        simulator_.device().setValue(0x0010, {'2', '1', '.', '5'});
        vxsim::SimulatorOptions options;
        options.comNumber = kCom;
        options.deviceFolder = devices_;
        std::string error;
        if (!simulator_.start(options, &error))
            throw std::runtime_error(error);
    }
    ~Bench() {
        simulator_.stop();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::string folder_;
    std::string devices_;
    vxsim::Simulator simulator_;
};

Bench& TheBench() {
    static Bench bench;
    return bench;
}

void KvcomReadRoundTrip(benchmark::State& state) {
    TheBench();
    KVC_module_open();
    if (KVC_Open(0, kCom - 1, 0, nullptr, nullptr, nullptr, nullptr) != LINK_OK) {
        state.SkipWithError("KVC_Open failed");
        return;
    }
    uint8_t data[LINK_READ_BUFFER_SIZE];
    for (auto _ : state) {
        uint16_t index = 0, len = 0;
        uint8_t cmd = 0, resp = 0;
        KVC_Write(0, kCom - 1, 0x0010, DEVICE_READ, nullptr, 0);
        if (KVC_Read(0, kCom - 1, &index, &cmd, &resp, data, &len) != LINK_OK) {
            state.SkipWithError("KVC_Read failed");
            break;
        }
        benchmark::DoNotOptimize(data);
    }
    state.SetItemsProcessed(state.iterations());
    KVC_Close(0, kCom - 1);
    KVC_module_close();
}

void RawPtyReadRoundTrip(benchmark::State& state) {
    TheBench();
    platform::SerialPort port;
    platform::SerialSettings settings;
    settings.baudRate = 4800;
    if (port.openCom(kCom, settings) != platform::SerialStatus::Ok) {
        state.SkipWithError("cannot open the port");
        return;
    }
    const uint8_t request[] = {0x02, 0x81, 0x02, 0x00, 0x10, 0x93};
    const size_t answerSize = 6 + 4;
    uint8_t answer[64];
    for (auto _ : state) {
        port.writeAll(request, sizeof request);
        size_t got = 0;
        while (got < answerSize) {
            const long n = port.read(answer + got, answerSize - got, std::chrono::seconds(1));
            if (n <= 0)
                break;
            got += size_t(n);
        }
        if (got != answerSize) {
            state.SkipWithError("no answer");
            break;
        }
        benchmark::DoNotOptimize(answer);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(KvcomReadRoundTrip)->UseRealTime()->MinTime(2.0);
BENCHMARK(RawPtyReadRoundTrip)->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();

// One command with a one-part answer on the text bench's direct link: SendMessage, then receive
// polls until the answer is read and its acknowledgement (254 to 55, 255 to 96) is written,
// through TPCConnection, kvproto, kvcom and the simulated controller at 9600 baud. The counters
// give the time, the time of the frames' bytes on the wire (10 bit times a byte, requests and
// answers), the link's own pause (10 ms after the out-status poll that found room; a master's
// variables get no wait of their own), and the ratio of the time to the wire time plus the
// pause. The simulator delays only its answers' bytes (the requests reach it at once over the
// pseudo-terminal), so the answer ratio, against the answers' wire time plus the pause, is the
// one that shows the link's own overhead; the goal is 1.25 at most.

#include "common/MessageChannel.h"
#include "common/TPCConnection.h"
#include "sim/vx310sim/Simulator.h"
#include "tests/support/TestFolders.h"
#include "textbench/KvprotoLink.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace {

constexpr unsigned kBaud = 9600;
constexpr int kCom = 1;
// A frame is 0x02, the command, the length, two index bytes, the data and the sum.
constexpr double kFrameBytes = 6;

// The direct link with the bytes of every request and answer frame counted.
class CountingLink final : public common::DirectSnvtLink {
public:
    bool OpenLink(int channel) override { return link_.OpenLink(channel); }
    bool CloseLink() override { return link_.CloseLink(); }
    bool GetSNVT(int index, std::span<uint8_t> buffer, int& length) override {
        const bool ok = link_.GetSNVT(index, buffer, length);
        requestBytes += kFrameBytes;
        answerBytes += kFrameBytes + (ok ? length : 0);
        return ok;
    }
    bool SetSNVT(int index, const void* data, int length) override {
        requestBytes += kFrameBytes + length;
        answerBytes += kFrameBytes;
        return link_.SetSNVT(index, data, length);
    }

    double requestBytes = 0;
    double answerBytes = 0;

private:
    KvprotoLink link_;
};

vxsim::Scenario Controller() {
    vxsim::Scenario scenario;
    scenario.baud = kBaud;
    scenario.controller.deviceId = "VX01";
    scenario.controller.serviceCode = "4826";
    return scenario;
}

void CommandWithOnePartAnswer(benchmark::State& state) {
    vxtest::SuiteCopy copy("textbench-bench");
    ::setenv("VX310_DEVICE_DIR", copy.devices().c_str(), 1);
    vxsim::Simulator sim(Controller());
    std::string error;
    if (!sim.start({kCom, copy.devices(), ""}, &error))
        throw std::runtime_error(error);
    auto link = std::make_shared<CountingLink>();
    common::TPCConnection::Options options;
    options.rules = common::kTextBenchChannel;
    options.directLink = link;
    common::TPCConnection connection(options);
    if (connection.Open(kCom - 1) != common::OPEN_DONE)
        throw std::runtime_error("the direct link did not open");
    const double pause = std::chrono::duration<double>(connection.rules().readyPause).count();

    double time = 0;
    double wire = 0;
    double answers = 0;
    for (auto _ : state) {
        link->requestBytes = 0;
        link->answerBytes = 0;
        const size_t acknowledged =
            sim.device().withState([](vxsim::DeviceState& d) { return d.writeLog.size(); });
        const auto start = std::chrono::steady_clock::now();
        common::MessageFrame frame = common::MessageFrame::Make(common::MessageFrame::ToolSender,
                                                                "VX01 4826 *SYS PAR RD 10");
        if (!connection.SendMessage(frame, 0))
            state.SkipWithError("the send failed");
        std::string text;
        int result = common::RECEIVE_NONE;
        for (int polls = 0; result != common::RECEIVE_MESSAGE && polls < 100; ++polls)
            result = connection.GetSNVT(text, 0);
        time += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result != common::RECEIVE_MESSAGE || text.rfind("PAR 10: ", 0) != 0)
            state.SkipWithError("no answer");
        // The frame, then 254 to 55 and 255 to 96.
        const size_t writes =
            sim.device().withState([](vxsim::DeviceState& d) { return d.writeLog.size(); });
        if (writes - acknowledged != 3)
            state.SkipWithError("the answer was not acknowledged once");
        wire += (link->requestBytes + link->answerBytes) * 10.0 / kBaud;
        answers += link->answerBytes * 10.0 / kBaud;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["time_s"] = time / n;
    state.counters["wire_s"] = wire / n;
    state.counters["answer_wire_s"] = answers / n;
    state.counters["pause_s"] = pause;
    state.counters["ratio"] = time / (wire + pause * n);
    state.counters["answer_ratio"] = time / (answers + pause * n);
    connection.Close();
    sim.stop();
    ::unsetenv("VX310_DEVICE_DIR");
}
BENCHMARK(CommandWithOnePartAnswer)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

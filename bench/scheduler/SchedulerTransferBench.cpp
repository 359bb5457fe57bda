// ReadAll and WriteAll of nine time programs with every row in use, through ConnectLayer,
// TPCConnection, a hub server in this process, kvcom and the simulated controller at 4800 baud.
// The counters give the whole time of each, the time of the frames' bytes on the wire (10 bit
// times a byte, requests and answers), the transfer's own pauses (the exchanges' 100 ms receive
// polls and the channel's 10 ms before each frame), and the ratio of the time to the wire time
// plus the pauses; the simulator delays only its answers' bytes (the requests reach it at once
// over the pseudo-terminal), so the answer ratio, against the answers' wire time plus the
// pauses, is the one that shows the program's own overhead.

#include "hub/testing/CountingLink.h"
#include "hub/testing/InProcessHub.h"
#include "scheduler/ConnectLayer.h"
#include "tests/support/TestFolders.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

constexpr unsigned kBaud = 4800;

using hub::testing::CountingLink;

vxsim::Scenario NinePrograms() {
    vxsim::Scenario scenario;
    scenario.baud = kBaud;
    scenario.firmwareText = "VX-310 2.4.0";
    vxsim::ControllerState& c = scenario.controller;
    c.serviceCode = "4826";
    c.deviceId = "VX01";
    c.ownerName = "As Oy Koivu";
    c.ownerAddress = "Koivukuja 3";
    for (int n = 1; n <= 9; ++n) {
        vxsim::SimTimeProgram p;
        p.number = n;
        p.name = "Ohjelma " + std::to_string(n);
        p.type = 2;
        p.mode = 356;
        p.timer = 90;
        for (size_t k = 0; k < p.week.size(); ++k)
            p.week[k] = {uint8_t(k), 30, 100, 0x1F, 0xFF, 0xFF};
        for (size_t k = 0; k < p.special.size(); ++k)
            p.special[k] = {uint8_t(k + 8), 0, 50, 0, 0xFF, 0xFF};
        for (size_t k = 0; k < p.exceptions.size(); ++k)
            p.exceptions[k] = {7, 15, 0, 0, uint8_t(k + 1), 12};
        c.timePrograms.push_back(p);
    }
    return scenario;
}

void ReadAndWriteAll(benchmark::State& state) {
    vxtest::SuiteCopy copy("scheduler-bench");
    hub::testing::InProcessHub rig(copy, NinePrograms(), static_cast<uint16_t>(copy.hubPort()));
    CountingLink& link = rig.link();

    double readTime = 0, readWire = 0, readAnswers = 0, readPauses = 0;
    double writeTime = 0, writeWire = 0, writeAnswers = 0, writePauses = 0;
    for (auto _ : state) {
        common::TPCConnection connection;
        if (connection.Open(common::kHubLinkMode) != common::OPEN_DONE)
            throw std::runtime_error("the link did not open");
        double pauses = 0;
        scheduler::ConnectLayer layer(0, &connection);
        scheduler::ConnectLayer::Timing timing;
        timing.pause = [&](std::chrono::milliseconds ms) {
            pauses += ms.count() / 1000.0;
            std::this_thread::sleep_for(ms);
        };
        layer.setTiming(timing);
        auto commands = [&] { return rig.sim().device().textLog().size(); };
        const double framePause =
            std::chrono::duration<double>(connection.rules().readyPause).count();

        scheduler::TProgramSet set;
        scheduler::FileHeader header;
        scheduler::SetHeaderDefaults(header);
        link.bytes = 0;
        link.answerBytes = 0;
        size_t before = commands();
        auto start = std::chrono::steady_clock::now();
        if (layer.ReadAll(set, header) != scheduler::TRANSFER_DONE || set.count != 9)
            state.SkipWithError("the read failed");
        readTime += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        readWire += static_cast<double>(link.bytes.load()) * 10.0 / kBaud;
        readAnswers += static_cast<double>(link.answerBytes.load()) * 10.0 / kBaud;
        readPauses += pauses + framePause * static_cast<double>(commands() - before);

        for (int i = 0; i < set.count; ++i) {
            auto& p = set.programs[static_cast<size_t>(i)];
            p.Changed = 1;
            p.TimerMinutes = 45;
        }
        link.bytes = 0;
        link.answerBytes = 0;
        pauses = 0;
        before = commands();
        start = std::chrono::steady_clock::now();
        if (layer.WriteAll(set, header) != scheduler::TRANSFER_DONE)
            state.SkipWithError("the write failed");
        writeTime +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        writeWire += static_cast<double>(link.bytes.load()) * 10.0 / kBaud;
        writeAnswers += static_cast<double>(link.answerBytes.load()) * 10.0 / kBaud;
        writePauses += pauses + framePause * static_cast<double>(commands() - before);
        connection.Close();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["read_s"] = readTime / n;
    state.counters["read_wire_s"] = readWire / n;
    state.counters["read_pauses_s"] = readPauses / n;
    state.counters["read_ratio"] = readTime / (readWire + readPauses);
    state.counters["read_answer_ratio"] = readTime / (readAnswers + readPauses);
    state.counters["write_s"] = writeTime / n;
    state.counters["write_wire_s"] = writeWire / n;
    state.counters["write_pauses_s"] = writePauses / n;
    state.counters["write_ratio"] = writeTime / (writeWire + writePauses);
    state.counters["write_answer_ratio"] = writeTime / (writeAnswers + writePauses);
    rig.stop();
}
BENCHMARK(ReadAndWriteAll)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();

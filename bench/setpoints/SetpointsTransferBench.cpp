// A full fetch (owner, functions, their settings, measurements, relays) and a full send of a
// controller with 10 functions of 10 settings, through SettingsPicker, a hub server in this
// process, kvcom and the simulated controller at 4800 baud. The counters give the whole time of
// each, the time of the frames' bytes on the wire (10 bit times a byte, requests and answers),
// the dialogue's own pauses, and the ratio of the time to the wire time plus the pauses; the
// simulator delays only its answers' bytes, so the answer ratio is the one that shows the
// program's own overhead.

#include "hub/testing/CountingLink.h"
#include "hub/testing/InProcessHub.h"
#include "setpoints/SetpointModel.h"
#include "setpoints/SettingsPicker.h"
#include "tests/support/TestFolders.h"

#include "common/ClientConnection.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

constexpr unsigned kBaud = 4800;

using hub::testing::CountingLink;

vxsim::Scenario TenFunctions() {
    vxsim::Scenario scenario;
    scenario.baud = kBaud;
    vxsim::ControllerState& c = scenario.controller;
    c.serviceCode = "4826";
    c.deviceId = "VX01";
    c.ownerName = "As Oy Koivu";
    c.ownerAddress = "Koivukuja 3";
    for (int f = 1; f <= 10; ++f) {
        char name[6];
        std::snprintf(name, sizeof name, "TK-%02d", f);
        c.entities.push_back({name, "Toiminto " + std::to_string(f), "M1F01R1F29"});
        vxsim::SimSettingGroup group{name, {}};
        for (int s = 1; s <= 10; ++s)
            group.settings.push_back({"ASETUS" + std::to_string(s), std::to_string(s * 3), "C"});
        c.settings.push_back(group);
    }
    c.measurements = {{"M1", {{"ALARAJA", "-20", "C"}, {"YLARAJA", "50", "C"}}}};
    return scenario;
}

void FetchAndSend(benchmark::State& state) {
    vxtest::SuiteCopy copy("setpoints-bench");
    hub::testing::InProcessHub rig(copy, TenFunctions());
    CountingLink& link = rig.link();
    const uint16_t port = rig.port();
    TClientConnection client("localhost", port);
    if (!client.Connect())
        throw std::runtime_error("no hub");

    double pauses = 0;
    setpoints::SettingsPicker::Waits waits;
    waits.pause = [&](int ms) {
        pauses += ms / 1000.0;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    double fetchTime = 0, fetchWire = 0, fetchAnswers = 0, fetchPauses = 0;
    double sendTime = 0, sendWire = 0, sendAnswers = 0, sendPauses = 0;
    for (auto _ : state) {
        setpoints::LogLines log;
        setpoints::SettingsPicker picker(&client, 0, "VX01", "4826", log, waits);
        setpoints::SetpointModel model;
        link.bytes = 0;
        link.answerBytes = 0;
        pauses = 0;
        auto start = std::chrono::steady_clock::now();
        setpoints::FetchAll(picker, model);
        fetchTime +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fetchWire += static_cast<double>(link.bytes.load()) * 10.0 / kBaud;
        fetchAnswers += static_cast<double>(link.answerBytes.load()) * 10.0 / kBaud;
        fetchPauses += pauses;
        size_t rows = 0;
        for (const auto& page : model.pages)
            rows += page.rows.size();
        if (rows != 100 || picker.Lost())
            state.SkipWithError("the fetch did not bring 100 settings");
        for (auto& page : model.pages)
            for (auto& row : page.rows)
                row.Value = QString::number(row.Value.toInt() + 1);
        setpoints::Relays numbers{};
        setpoints::RelayNumbers(model.relays, &numbers);
        link.bytes = 0;
        link.answerBytes = 0;
        pauses = 0;
        start = std::chrono::steady_clock::now();
        if (!setpoints::SendAll(picker, model, numbers))
            state.SkipWithError("the send failed");
        sendTime += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sendWire += static_cast<double>(link.bytes.load()) * 10.0 / kBaud;
        sendAnswers += static_cast<double>(link.answerBytes.load()) * 10.0 / kBaud;
        sendPauses += pauses;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["fetch_s"] = fetchTime / n;
    state.counters["fetch_wire_s"] = fetchWire / n;
    state.counters["fetch_pauses_s"] = fetchPauses / n;
    state.counters["fetch_ratio"] = fetchTime / (fetchWire + fetchPauses);
    state.counters["fetch_answer_ratio"] = fetchTime / (fetchAnswers + fetchPauses);
    state.counters["send_s"] = sendTime / n;
    state.counters["send_wire_s"] = sendWire / n;
    state.counters["send_pauses_s"] = sendPauses / n;
    state.counters["send_ratio"] = sendTime / (sendWire + sendPauses);
    state.counters["send_answer_ratio"] = sendTime / (sendAnswers + sendPauses);
    client.Disconnect();
    rig.stop();
}
BENCHMARK(FetchAndSend)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();

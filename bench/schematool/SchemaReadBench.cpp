// A whole configuration read (inputs, relays, outputs, bus measurements with their bindings,
// program points, time programs, alarms, setpoints) of a controller with 99 functions, through
// TConfigurationReader, a hub server in this process, kvcom and the simulated controller at
// 9600 baud. The counters give the whole time, the time of the frames' bytes on the wire (10 bit
// times a byte, requests and answers) and their ratio; the simulator delays only its answers'
// bytes, so the answer ratio is the one that shows the program's own overhead.

#include "common/ClientConnection.h"
#include "hub/testing/CountingLink.h"
#include "hub/testing/InProcessHub.h"
#include "schematool/TConfigurationReader.h"
#include "schematool/TConnection.h"
#include "tests/support/TestFolders.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <stdexcept>

namespace {

constexpr unsigned kBaud = 9600;

using hub::testing::CountingLink;

vxsim::Scenario NinetyNineFunctions() {
    vxsim::Scenario scenario;
    scenario.baud = kBaud;
    for (uint16_t variable = 27; variable <= 30; ++variable)
        scenario.values.emplace_back(variable, vxsim::Bytes{0, 0, 0, 0, 5});
    scenario.values.emplace_back(71, vxsim::Bytes{0, 0, 0, 0, 20});
    vxsim::ControllerState& c = scenario.controller;
    c.serviceCode = "4826";
    c.deviceId = "VX01";
    for (int n = 1; n <= 8; ++n)
        c.measurementNames[n] = "Mittaus " + std::to_string(n);
    for (int n = 13; n <= 16; ++n)
        c.busPointNames[n] = "Tila " + std::to_string(n);
    for (int f = 1; f <= 99; ++f) {
        char name[6];
        std::snprintf(name, sizeof name, "TK-%02d", f);
        const int point = (f - 1) % 8 + 1;
        c.entities.push_back({name, "Toiminto " + std::to_string(f),
                              "M" + std::to_string(point) + "F60A" + std::to_string(f) + "F01R" +
                                  std::to_string((f - 1) % 6 + 1) + "F29B" +
                                  std::to_string(13 + f % 4) + "F60Q" +
                                  std::to_string((f - 1) % 10 + 1) + "F01"});
        vxsim::SimSettingGroup group{name, {}};
        for (int s = 1; s <= 4; ++s)
            group.settings.push_back({"ASETUS" + std::to_string(s), std::to_string(s * 3), "C"});
        c.settings.push_back(group);
    }
    return scenario;
}

void WholeRead(benchmark::State& state) {
    vxtest::SuiteCopy copy("schema-bench");
    hub::testing::InProcessHub rig(copy, NinetyNineFunctions());
    CountingLink& link = rig.link();
    const uint16_t port = rig.port();
    TClientConnection client("localhost", port);
    if (!client.Connect())
        throw std::runtime_error("no hub");

    double time = 0, wire = 0, answers = 0;
    for (auto _ : state) {
        TConnection connection(&client);
        connection.SetLogin("VX01", "4826", 0);
        if (!connection.OpenDevice())
            state.SkipWithError("the device did not open");
        TConfigurationReader::Options options;
        options.programFolder = QString::fromStdString(copy.path("XmlTemplateConfigurator"));
        TConfigurationReader reader(&connection, options);
        link.bytes = 0;
        link.answerBytes = 0;
        const auto start = std::chrono::steady_clock::now();
        try {
            reader.ReadAnalogInputs();
            reader.ReadDigitalInputs();
            reader.ReadRelays();
            reader.ReadAnalogOutputs();
            reader.ReadBusMeasurements();
            reader.ReadProgramPoints();
            reader.ReadTimePrograms();
            if (reader.ReadAlarms().size() != 99 || reader.ReadSetpoints().size() != 99)
                state.SkipWithError("the read did not bring 99 functions");
        } catch (const schematool::ReadFailure& e) {
            state.SkipWithError(e.what());
        }
        time += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        wire += static_cast<double>(link.bytes.load()) * 10.0 / kBaud;
        answers += static_cast<double>(link.answerBytes.load()) * 10.0 / kBaud;
        connection.CloseDevice();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["read_s"] = time / n;
    state.counters["wire_s"] = wire / n;
    state.counters["ratio"] = time / wire;
    state.counters["answer_ratio"] = time / answers;
    client.Disconnect();
    rig.stop();
}
BENCHMARK(WholeRead)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();

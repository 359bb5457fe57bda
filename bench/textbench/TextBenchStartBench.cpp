// VX310TextBench started as the hub's launcher starts it ("LAUNCH=Manager", so no splash), from a
// private copy of the suite, until its main window is shown (its "main window shown" trace at the
// first turn of the event loop), against a minimal Qt Widgets program started and measured the
// same way in the same run. The comparison takes them in turns and reports the medians and the
// text bench's extra time (the goal: the whole start under 1 s). Both run on the platform the
// environment names (offscreen when none).

#include "tests/support/RunningProgram.h"
#include "tests/support/TestFolders.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> Environment() {
    std::vector<std::string> env{"VX310_DEBUG=1"};
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    env.push_back(std::string("QT_QPA_PLATFORM=") + (platform ? platform : "offscreen"));
    return env;
}

// Seconds from the start to the program's "main window shown" line; the program is then ended.
double StartUntilShown(const std::string& program, const std::vector<std::string>& arguments) {
    platform::ProcessOptions options;
    options.environment = Environment();
    vxtest::RunningProgram p;
    std::string error;
    const Clock::time_point start = Clock::now();
    if (!p.start(program, arguments, options, &error))
        throw std::runtime_error(error);
    for (;;) {
        if (p.errorLineContains("main window shown")) {
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            p.stop();
            return seconds;
        }
        if (Clock::now() - start > std::chrono::seconds(30) || !p.running())
            throw std::runtime_error(program + " showed no window:\n" + p.transcript());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

struct Programs {
    Programs() {
        copy.setIni("VX310TextBench/VX310TextBench.INI", "Settings", "StartInquiry", "1");
    }
    double TextBench() {
        return StartUntilShown(copy.program("VX310TextBench/VX310TextBench"), {"LAUNCH=Manager"});
    }
    static double Minimal() { return StartUntilShown(MINIMAL_QT_WINDOW, {}); }
    vxtest::SuiteCopy copy{"textbench-start-bench"};
};

Programs& Run() {
    static Programs programs;
    return programs;
}

void BM_MinimalQtWindowStart(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(Programs::Minimal());
}
BENCHMARK(BM_MinimalQtWindowStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_TextBenchStart(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(Run().TextBench());
}
BENCHMARK(BM_TextBenchStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// In turns, so that both see the same load of the machine.
void BM_TextBenchAgainstMinimal(benchmark::State& state) {
    std::vector<double> bench, minimal;
    for (auto _ : state) {
        minimal.push_back(Programs::Minimal());
        bench.push_back(Run().TextBench());
        state.SetIterationTime(bench.back());
    }
    state.counters["textbench_ms"] = Median(bench) * 1000;
    state.counters["minimal_ms"] = Median(minimal) * 1000;
    state.counters["extra_ms"] = (Median(bench) - Median(minimal)) * 1000;
    state.counters["under_1s"] = Median(bench) < 1.0 ? 1 : 0;
}
BENCHMARK(BM_TextBenchAgainstMinimal)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

} // namespace

BENCHMARK_MAIN();

// Parsing and regenerating the 99 entity lines of a full configuration, as the point-usage
// rebuild and the entity editor do. Reports lines per second; a full configuration should take
// well under a millisecond.

#include "designer/model/TkTable.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <cstdlib>

namespace {

// Entity codes of the kinds a configuration holds; the 99 lines cycle through them with their
// points moved along so that every line has its own (%4 is an LED or program point).
const char* const kCodes[] = {
    "R%1F21M%2F01M%3F70",
    "R%1F22R%4F23Q1F02D%4M%3F04M%2F44M%3F45",
    "R%1F24M%2F41M%3F43R%4F25",
    "R%1F30M%2F41M%3F70R%4F31M%3F71",
    "CF70M%2F20M%3F21Y%1F28",
    "CF01Y%1F28M%2F04M%3F05",
    "CF06M%2F80A1F05M%3F80Q1F01M%2F64",
    "CF40M%2F28Y%1F28Y%1F29M%3F65R%1F01",
    "M%2F60A%1F01M%3F61D%4",
    "M%2F41D%4A2F01",
    "CF14M%2F41M%3F41M%2F43O%4F41",
    "R%1F01D%4Q1F03",
};

QStringList fullConfiguration() {
    QStringList lines;
    for (int i = 0; i < 99; ++i) {
        QString code = QString::fromLatin1(kCodes[i % std::size(kCodes)]);
        code.replace(QStringLiteral("%1"), QString::number(1 + i % 160))
            .replace(QStringLiteral("%2"), QString::number(1 + (2 * i) % 228))
            .replace(QStringLiteral("%3"), QString::number(1 + (2 * i + 1) % 228))
            .replace(QStringLiteral("%4"), QString::number(1 + i % 8));
        lines << QStringLiteral("VO-%1 Toiminto %2 = %3")
                     .arg(i + 1, 2, 10, QLatin1Char('0'))
                     .arg(i + 1)
                     .arg(code);
    }
    return lines;
}

void ParseAndRegenerateConfiguration(benchmark::State& state) {
    const QStringList lines = fullConfiguration();
    for (auto _ : state) {
        Tables tables;
        TkTable model(true, false);
        model.SetTables(&tables);
        for (const QString& line : lines) {
            if (!model.ParseEntityLine(line)) {
                state.SkipWithError("a line of the configuration does not parse");
                return;
            }
            QString generated = model.GenerateEntityCode(-1, QString(), QString());
            benchmark::DoNotOptimize(generated);
        }
    }
    state.counters["lines/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * lines.size(), benchmark::Counter::kIsRate);
    state.counters["configurations/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ParseAndRegenerateConfiguration)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

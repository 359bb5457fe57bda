// Milliseconds per open and per save of a full configuration: 99 entities and every point
// table, bus device, transfer and switch entry filled.

#include "designer/document/ConfigFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace designer;

namespace {

// Each point's name ends in a non-ASCII word. The requires test compiles the position line only
// for point types that have that member, so one template serves all the tables. Index 12 gets
// number 13 in its name and position "X1:2".
template <typename Array> void nameAll(Array& points, const QString& prefix) {
    for (size_t i = 0; i < points.size(); ++i) {
        points[i].name = QStringLiteral("%1 %2 lämpö").arg(prefix).arg(i + 1);
        if constexpr (requires { points[i].position; })
            points[i].position = QStringLiteral("X%1:%2").arg(i / 10).arg(i % 10);
    }
}

ConfigDocument fullConfiguration() {
    ConfigDocument doc;
    // Both %1 marks in the code take the same number, so n = 7 gives "VO-07" with code
    // "R7F21M7F01".
    for (int n = 1; n <= EntityList::Size; ++n)
        doc.AddEntityRecord({'+', QStringLiteral("VO-%1").arg(n, 2, 10, QChar(u'0')),
                             QStringLiteral("Toiminta %1 Ä").arg(n),
                             QStringLiteral("R%1F21M%1F01").arg(n)});
    Tables& t = doc.PointTables;
    nameAll(t.measure, QStringLiteral("Mittaus"));
    nameAll(t.relay, QStringLiteral("Rele"));
    nameAll(t.ysignal, QStringLiteral("Y"));
    nameAll(t.led, QStringLiteral("LED"));
    nameAll(t.opoint, QStringLiteral("O"));
    nameAll(t.b, QStringLiteral("B"));
    // Bus devices are filled from index 1, so element 0 keeps its default. The last value cycles
    // through 2 to 7: a = 5 gives 7 and a = 6 gives 2.
    for (int a = 1; a <= 31; ++a)
        t.busdevice[static_cast<size_t>(a)] = {QStringLiteral("Laite %1").arg(a),
                                               QStringLiteral("D%1").arg(a, 3, 10, QChar(u'0')),
                                               2 + a % 6};
    for (int i = 0; i < Tables::kBictCount; ++i)
        t.AddBict({i + 1, 255, 18, 19, i});
    // The bit number and the fourth inBict value move together: i = 33 gives bit 5, first value 1
    // and fourth value 61.
    for (int i = 0; i < Tables::kSwitchBictCount; ++i) {
        Tables::SWITCHBICT& s = t.switchbict[static_cast<size_t>(i)];
        s.fCode = 62;
        s.bitNumber = i % 7;
        s.invert = 1;
        s.inBict = {i % 32, 255, 44, 56 + i % 7, 0};
    }
    for (int i = 0; i < IMGLABELS::Count; ++i)
        doc.ImgLabels[i] = QStringLiteral("Otsikko %1").arg(i);
    return doc;
}

void SaveFullConfiguration(benchmark::State& state) {
    QTemporaryDir dir;
    ConfigDocument doc = fullConfiguration();
    const QString file = dir.filePath(QStringLiteral("full.310"));
    // The document is built before the loop, so only saving is timed. Every pass writes to the
    // same path.
    for (auto _ : state) {
        SaveResult r = SaveConfigFile(doc, file);
        if (!r.ok)
            state.SkipWithError(r.error.toStdString().c_str());
    }
}

void OpenFullConfiguration(benchmark::State& state) {
    QTemporaryDir dir;
    ConfigDocument doc = fullConfiguration();
    const QString file = dir.filePath(QStringLiteral("full.310"));
    // The file is written once, untimed, because each pass of the loop reads it.
    if (!SaveConfigFile(doc, file).ok) {
        state.SkipWithError("cannot write the configuration");
        return;
    }
    for (auto _ : state) {
        // A new document per pass keeps earlier contents out of the count check; its construction
        // and destruction are part of the measured time.
        ConfigDocument opened;
        LoadResult r = OpenConfigFile(opened, file);
        if (!r.ok || opened.Entities.count() != EntityList::Size)
            state.SkipWithError("the configuration did not read back");
        benchmark::DoNotOptimize(opened);
    }
}

} // namespace

BENCHMARK(SaveFullConfiguration)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenFullConfiguration)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

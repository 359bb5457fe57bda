// Each description writer on its shipped Finnish template with every position of a controller in
// use, against pugixml's own load and save of the same template in the same run. The counter
// "ratio" is the writer's time over that baseline; "durable_ratio" compares with the baseline's
// save made through the suite's atomic save (with its flush), which every writer uses; and
// "cpu_ratio" compares the processor time of the writer and of the plain baseline, which leaves
// out the wait for the disk.

#include "platform/Profile.h"
#include "schematool/TXmlCreator.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <QDir>
#include <QString>

#include <chrono>
#include <ctime>
#include <sstream>

namespace {

const QString kTemplates = QStringLiteral(VX_SOURCE_DIR "/schematool/templates/");

TIoPoint Point(int number, const QString& name, const QString& unit = {},
               const QString& code = {}) {
    TIoPoint p;
    p.number = number;
    p.name = name;
    p.unit = unit;
    p.functionCode = code;
    return p;
}

TPointLists FullConfiguration() {
    TPointLists l;
    for (int n = 1; n <= 8; ++n) {
        l.analogInputs.push_back(Point(n, "Anturi " + QString::number(n), "°C"));
        l.digitalInputs.push_back(Point(n, "Tulo", {}, n == 1 ? "F47" : n == 2 ? "F62" : "F61"));
        TBusMeasurement m;
        m.point = Point(n, "Väylä", "°C");
        l.busMeasurements.push_back(m);
    }
    for (int n = 9; n <= 18; ++n) {
        TBusMeasurement m;
        m.point = Point(n, "Kytkin");
        m.nvIndex = n - 9 + (n <= 11 ? 51 : 53);
        m.bitNumber = n % 8;
        l.busMeasurements.push_back(m);
    }
    TBusMeasurement b20;
    b20.point = Point(20, "Väylä 20", "°C");
    l.busMeasurements.push_back(b20);
    for (int n = 1; n <= 6; ++n)
        l.relays.push_back(Point(n, "Rele", {}, "F04"));
    for (int n = 1; n <= 2; ++n)
        l.analogOutputs.push_back(Point(n, "Lähtö", "%"));
    for (int n = 1; n <= 9; ++n)
        l.timePrograms.push_back(Point(n, "Ohjelma"));
    for (int n = 1; n <= 15; ++n)
        l.programPoints.push_back(Point(n, "Piste", "kWh"));
    const auto alarm = [&](char letter, int n, const QString& token) {
        TAlarm a;
        a.point = Point(n, QString(QChar::fromLatin1(letter)) + QString::number(n), {}, token);
        a.alarmFunction = "F05";
        l.alarms.push_back(a);
    };
    for (int n = 1; n <= 9; ++n)
        alarm('M', n, QString("M%1F05").arg(n));
    for (int n = 1; n <= 19; ++n)
        alarm('B', n, QString("B%1F05").arg(n));
    for (int n = 1; n <= 15; ++n)
        alarm('O', n, QString("O%1F05").arg(n));
    alarm('B', 20, "B20F27");
    for (int f = 0; f < 20; ++f) {
        TFunctionSettings s;
        s.name = "Toiminto " + QString::number(f + 1);
        for (int k = 0; k < 14; ++k)
            s.settings.push_back(Point(0, "Asetus " + QString::number(k + 1)));
        l.setpoints.push_back(s);
    }
    return l;
}

using Writer = TXmlWriteReport (TXmlCreator::*)(const QString&, const QString&, const TPointLists&,
                                                const QString&);

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// pugixml alone: load the template, save it indented (to a file, or through the atomic save).
// The wall time of one round; cpu (when given) gets its processor time.
double Baseline(const QString& templateFile, const std::string& out, bool durable, int rounds,
                double* cpu = nullptr) {
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        pugi::xml_document d;
        d.load_file(templateFile.toLocal8Bit().constData());
        if (durable) {
            std::ostringstream s;
            d.save(s, "  ");
            platform::ReplaceFileAtomically(out, s.str());
        } else {
            d.save_file(out.c_str(), "  ");
        }
    }
    if (cpu)
        *cpu = (CpuSeconds() - cpuStart) / rounds;
    return Seconds(std::chrono::steady_clock::now() - start) / rounds;
}

void WriteDescription(benchmark::State& state, Writer write, const char* templateName) {
    const QString folder = QDir::tempPath() + "/vx-xml-bench";
    QDir().mkpath(folder);
    const QString templateFile = kTemplates + templateName;
    const QString out = folder + "/" + templateName;
    const std::string baselineOut = (folder + "/baseline.xml").toStdString();
    const TPointLists lists = FullConfiguration();
    TXmlCreator creator(kTemplates + "Strings_fi.ini");
    double plainCpu = 0;
    const double plain = Baseline(templateFile, baselineOut, false, 50, &plainCpu);
    const double durable = Baseline(templateFile, baselineOut, true, 20);
    std::chrono::steady_clock::duration total{};
    const double cpuStart = CpuSeconds();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const TXmlWriteReport report = (creator.*write)(templateFile, out, lists, "VX01");
        total += std::chrono::steady_clock::now() - start;
        if (!report.empty())
            state.SkipWithError(report.Message().toStdString().c_str());
    }
    const double iterations = static_cast<double>(state.iterations());
    const double each = Seconds(total) / iterations;
    state.counters["cpu_ratio"] = (CpuSeconds() - cpuStart) / iterations / plainCpu;
    state.counters["ratio"] = each / plain;
    state.counters["durable_ratio"] = each / durable;
}

} // namespace

BENCHMARK_CAPTURE(WriteDescription, VXnet, &TXmlCreator::WriteVXnetDescription, "VXnet_fi.xml")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WriteDescription, KelnetModbus, &TXmlCreator::WriteKelnetModbusDescription,
                  "KelnetModbus_fi.xml")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WriteDescription, KelnetSms, &TXmlCreator::WriteKelnetSmsDescription,
                  "KelnetSms_fi.xml")
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

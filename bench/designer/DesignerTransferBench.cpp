// "Vie kaikki" and "Hae kaikki laitteelta" of a configuration with 99 entities, from the main
// window through a hub server (in this process), kvcom and the simulated controller at 4800
// baud. The counters give the whole time, the time of the frames' bytes on the wire (10 bit
// times a byte, requests and answers) and their ratio; the rest is the program's own waits
// (the hub's pauses for slaves, the dialogue's page loop).

#include "designer/connection/TConnectForm.h"
#include "designer/main/TMainForm.h"
#include "hub/testing/CountingLink.h"
#include "hub/testing/InProcessHub.h"
#include "platform/MessageAnswers.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/TestFolders.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr unsigned kBaud = 4800;

// kvcom as the hub binds it, counting the bytes of every frame it sends and receives.
using hub::testing::CountingLink;

void FullTransfer(benchmark::State& state) {
    int argc = 1;
    char name[] = "designer_transfer_bench";
    char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::ui::ScopedAnswerer answerer([](const platform::ui::MessageRequest& r) {
        return r.buttons == platform::ui::Buttons::YesNoCancel ? platform::IDNO : platform::IDOK;
    });

    vxtest::SuiteCopy copy("designer-bench");
    copy.setIni("Configurator/VX310Designer.INI", "CONNECTION SETUPS", "Automatic logform close",
                "1");
    // kvcom keeps its shipped settings (PollTimeOut=500), though a full list page takes
    // 0.53 s on the wire at 4800 baud.
    vxsim::Scenario scenario;
    scenario.baud = kBaud;
    hub::testing::InProcessHub rig(copy, scenario);
    CountingLink& link = rig.link();
    const uint16_t port = rig.port();

    designer::MainFormOptions options;
    options.programPath = QString::fromStdString(copy.program("Configurator/VX310Designer"));
    options.arguments = {options.programPath};
    options.hubPort = port;
    options.splashWaits = false;
    // A connection window that waits for "Sulje" (after a refusal) is closed as a user would.
    QTimer sulje;
    QObject::connect(&sulje, &QTimer::timeout, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TConnectForm*>(widget);
                f && f->isVisible() && f->Button1->isVisible() && f->Button1->text() == "Sulje")
                f->Button1->click();
    });
    sulje.start(100);
    double total = 0;
    double wire = 0;
    int refused = 0;
    for (auto _ : state) {
        designer::TMainForm w(options);
        w.Doc.device.deviceId = "AB12";
        w.Doc.device.serviceCode = "1234";
        for (int slot = 0; slot < designer::EntityList::Size; ++slot) {
            designer::CONFIGSTRING& e = w.Doc.Entities.at(slot);
            e.mark = designer::Mark::New;
            e.shortName = QStringLiteral("VO-%1").arg(slot + 1, 2, 10, QChar(u'0'));
            e.longName = QStringLiteral("Rele %1").arg(slot + 1);
            e.code = QStringLiteral("M%1F01R%2F29").arg(slot % 8 + 1).arg(slot % 6 + 1);
        }
        w.ShowDocument();
        link.bytes = 0;
        const auto start = std::chrono::steady_clock::now();
        w.ToHwBtnClick();
        for (int slot = 0; slot < w.Doc.Entities.count(); ++slot)
            refused += w.Doc.Entities.at(slot).mark != designer::Mark::OnDevice;
        w.UusiLaite1Click();
        w.Doc.device.deviceId = "AB12";
        w.Doc.device.serviceCode = "1234";
        w.ShowDocument();
        w.FromHwBtnClick();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        wire += static_cast<double>(link.bytes.load()) * 10.0 / kBaud;
        if (w.Doc.Entities.count() != designer::EntityList::Size) {
            const std::string log = copy.readFile("Configurator/Kv_DCon.log");
            std::fprintf(stderr, "%d entities back; the end of the log:\n%s\n",
                         w.Doc.Entities.count(),
                         log.substr(log.size() > 3000 ? log.size() - 3000 : 0).c_str());
            state.SkipWithError("the entities did not come back");
        }
    }
    state.counters["total_s"] = total / static_cast<double>(state.iterations());
    state.counters["wire_s"] = wire / static_cast<double>(state.iterations());
    state.counters["ratio"] = wire > 0 ? total / wire : 0;
    state.counters["refused"] = refused;
    rig.stop();
}
BENCHMARK(FullTransfer)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();

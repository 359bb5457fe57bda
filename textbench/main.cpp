// VX310TextBench: one running copy per user and install folder; a second start brings the first
// to the front and ends.

#include "common/ClientConnection.h"
#include "common/Debug.h"
#include "platform/SingleInstance.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/RaiseWindow.h"
#include "textbench/TMainForm.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VX310TextBench"));
    platform::SingleInstance instance;
    if (!instance.claim())
        return 0; // the running copy was asked to come to the front
    debug::SetBreakOnAssert(true);
    TClientConnection::TraceSnvtReads(true);
    platform::ui::InstallQtTranslations(platform::ui::Language::Finnish);
    textbench::TextBenchOptions options;
    options.arguments = QApplication::arguments();
    options.programPath = QApplication::applicationFilePath();
    textbench::TMainForm window(options);
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &window,
                     [&window] { platform::ui::RestoreAndRaise(&window); });
    window.show();
    // The first turn of the event loop: the window is up and answers (the start-up benchmark
    // waits for this line).
    QTimer::singleShot(0, &window, [] { DEBUG_Trace(__FILE__, __LINE__, "main window shown"); });
    return app.exec();
}

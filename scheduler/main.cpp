// VX310Scheduler: one running copy per user and install folder; a second start brings the first
// to the front and ends with status 1.

#include "common/Debug.h"
#include "platform/SingleInstance.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/RaiseWindow.h"
#include "scheduler/TMainForm.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VX-310 Aikaohjelmat"));
    platform::SingleInstance instance;
    if (!instance.claim())
        return 1;
    debug::SetBreakOnAssert(true);
    platform::ui::InstallQtTranslations(platform::ui::Language::Finnish);
    scheduler::SchedulerOptions options;
    options.arguments = QApplication::arguments();
    options.programPath = QApplication::applicationFilePath();
    scheduler::TMainForm window(options);
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &window,
                     [&window] { platform::ui::RestoreAndRaise(&window); });
    window.show();
    return app.exec();
}

// VX310Tuner: one running copy per user and install folder; a second start brings the first to
// the front and ends with status 1.

#include "common/Debug.h"
#include "platform/SingleInstance.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/RaiseWindow.h"
#include "setpoints/TMForm.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VX-310 Asetusarvot"));
    platform::SingleInstance instance;
    if (!instance.claim())
        return 1;
    debug::SetBreakOnAssert(true);
    platform::ui::InstallQtTranslations(platform::ui::Language::Finnish);
    setpoints::TunerOptions options;
    options.arguments = QApplication::arguments();
    options.programPath = QApplication::applicationFilePath();
    setpoints::TMForm window(options);
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &window,
                     [&window] { platform::ui::RestoreAndRaise(&window); });
    window.show();
    return app.exec();
}

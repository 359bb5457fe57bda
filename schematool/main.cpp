// VX310SchemaTool: one running copy per user and install folder; a second start brings the first
// to the front. The command line is not read: the hub's launcher passes its own arguments.

#include "platform/SingleInstance.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/RaiseWindow.h"
#include "schematool/TMainForm.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VX-310 Kuvaustiedostotulkki"));
    platform::SingleInstance instance;
    if (!instance.claim())
        return 1;
    platform::ui::InstallQtTranslations(platform::ui::Language::Finnish);
    SchemaToolOptions options;
    options.programFolder = QApplication::applicationDirPath();
    options.dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    TMainForm window(options);
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &window,
                     [&window] { platform::ui::RestoreAndRaise(&window); });
    window.show();
    window.Start();
    return app.exec();
}

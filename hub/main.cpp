// VX310Hub: the suite's connection hub and launcher.

#include "hub/KvcomLink.h"
#include "hub/MainUnit.h"
#include "platform/ModuleFolder.h"
#include "platform/SingleInstance.h"
#include "platform/ui/RaiseWindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("VX310Hub"));
    app.setQuitOnLastWindowClosed(false);

    platform::SingleInstance instance;
    if (!instance.claim()) {
        return 0; // the running hub was asked to come to the front
    }

    HubProgramOptions options;
    options.programPath = platform::ProgramPath();
    for (int i = 1; i < argc; ++i) {
        options.arguments.emplace_back(argv[i]);
    }
    hub::BoundLinkFunctions kvcom(hub::KvcomDll());
    TMainForm form(kvcom, options);
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &form, [&form] {
        // A hub started hidden for a client program never shows its window.
        if (!form.Hidden()) {
            platform::ui::RestoreAndRaise(&form);
        }
    });
    QObject::connect(&form, &TMainForm::Closed, &app, &QApplication::quit, Qt::QueuedConnection);
    form.Start();
    return app.exec();
}

// VX310Designer: one running copy per user and install folder; a second start brings the first
// to the front and ends with status 1.

#include "designer/creation/TManualCreateForm.h"
#include "designer/creation/TWizardConfigForm.h"
#include "designer/diagram/TImgForm.h"
#include "designer/diagram/TRaportForm.h"
#include "designer/main/TMainForm.h"
#include "platform/SingleInstance.h"
#include "platform/ui/RaiseWindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VX-310 Konfiguraattori"));
    // The claim comes before any form is installed or window built, so a start that fails to get
    // it leaves at once. The object lives until main returns and, being declared before the
    // window, is destroyed after it.
    platform::SingleInstance instance;
    if (!instance.claim())
        return 1;
    designer::MainFormOptions options;
    options.arguments = QApplication::arguments();
    options.programPath = QApplication::applicationFilePath();
    designer::InstallManualCreateForm(options.programPath);
    designer::InstallWizard();
    designer::InstallRaportForm(options.programPath);
    designer::InstallPictureWindow(options.programPath);
    designer::TMainForm window(options);
    // With the window as context the connection ends when the window is destroyed, so the captured
    // reference is not used after that.
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &window,
                     [&window] { platform::ui::RestoreAndRaise(&window); });
    window.show();
    return app.exec();
}

// Fetches from the demonstration controller (vx310sim with DemoController.ini, through the hub
// that the window starts) and saves the Tuner's windows as PNGs into the folder given on the
// command line, for a look at them as a user sees them. Run under xvfb-run.

#include "common/TAboutForm.h"
#include "setpoints/TConnectionSetupForm.h"
#include "setpoints/TLogForm.h"
#include "setpoints/TMForm.h"
#include "setpoints/TRaportForm.h"
#include "setpoints/TSlaveYhteysForm.h"
#include "setpoints/TTimeSettingsForm.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <filesystem>

namespace {

void Settle() {
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

void Save(QWidget& w, const QString& folder, const QString& name) {
    w.show();
    Settle();
    w.grab().save(QDir(folder).filePath(name + ".png"));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    vxtest::SuiteCopy copy("tuner-screenshots");
    vxtest::SimulatorProcess controller;
    vxtest::SimulatorProcessOptions o = vxtest::SimulatorOptionsFor(copy, "DemoController.ini");
    std::string error;
    if (!controller.start(o, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    setpoints::TunerOptions options;
    options.programPath = QString::fromStdString(copy.program("Settings/VX310Tuner"));
    options.arguments = {options.programPath};
    options.splashWaits = false;
    QStringList log;
    options.modalLog = [&](setpoints::TLogForm& form) { log = form.Lines().lines(); };
    const QString sev = QString::fromStdString(copy.path("demo.SEV"));
    options.fileDialog = [&](bool, const QString&) { return sev; };
    options.clockDialog = [&](setpoints::TTimeSettingsForm& form) {
        form.GetButtonClick();
        Save(form, folder, "tuner-clock");
    };
    setpoints::TMForm window(options);
    window.show();
    Settle();
    window.TuoBtnClick();
    Save(window, folder, "tuner-device");
    window.PageControl1->setCurrentWidget(window.AsetusarvotPage);
    window.PControl->setCurrentIndex(2);
    Save(window, folder, "tuner-setpoints");
    window.PageControl1->setCurrentWidget(window.MittauksetPage);
    Save(window, folder, "tuner-measurements");
    window.PageControl1->setCurrentWidget(window.ReleetPage);
    Save(window, folder, "tuner-relays");
    window.RaportBtnClick();
    Save(*window.RaportForm, folder, "tuner-report");
    window.RaportBtnClick();
    window.Kelloaika1Click();

    // The fetch saved, the window cleared and the file opened again, with its report.
    window.TallennaNimell1Click();
    window.ClearAll();
    window.OpenBtnClick();
    window.PageControl1->setCurrentWidget(window.ReleetPage);
    Save(window, folder, "tuner-opened-file");
    window.RaportBtnClick();
    window.RaportForm->ReportEdit->moveCursor(QTextCursor::End);
    Save(*window.RaportForm, folder, "tuner-opened-file-report");
    window.RaportBtnClick();

    // The log of a fetch with a refused identifier, as it stays up with its OK button.
    window.LaitetunnusEdit->setText("XX99");
    window.PageControl1->setCurrentWidget(window.YleistiedotPage);
    window.TuoBtnClick();
    setpoints::TLogForm logForm(&window);
    for (const QString& line : log)
        logForm.Lines().Add(line);
    logForm.ShowOkButton();
    Save(logForm, folder, "tuner-log");

    common::AboutContents about;
    about.programName = QStringLiteral("Asetusarvot");
    about.version = QStringLiteral("1.6.4.0");
    common::TAboutForm aboutForm(&window, about);
    Save(aboutForm, folder, "tuner-about");
    setpoints::TSlaveYhteysForm way(&window);
    Save(way, folder, "tuner-connection-way");

    // The connection settings with the controller's COM1 and two more links in the device folder.
    for (const char* name : {"COM3", "COM10"}) {
        copy.writeFile(std::string("ports/") + name, "");
        std::filesystem::create_symlink(copy.path(std::string("ports/") + name),
                                        copy.devices() + "/" + name);
    }
    platform::SerialPortsFolders ports;
    ports.deviceFolder = copy.devices();
    setpoints::TConnectionSetupForm sets(&window, SortedComPorts(platform::ListSerialPorts(ports)),
                                         window.ComPort, false, 1);
    Save(sets, folder, "tuner-connection-settings");
    return 0;
}

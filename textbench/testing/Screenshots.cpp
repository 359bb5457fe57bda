// The text bench's windows as a user sees them, for looking at (run under Xvfb):
//   textbench_screenshots OUT-FOLDER
// The main window after a conversation with the simulated controller on the direct link, in
// both views; the settings dialog's pages (with the shared modem's client library present), the
// script dialog, the log viewer and the slave search window.

#include "textbench/TGetDevicesForm.h"
#include "textbench/TLokiForm.h"
#include "textbench/TMainForm.h"
#include "textbench/TSettingsDlg.h"
#include "textbench/TSkriptForm.h"

#include "platform/MessageAnswers.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace textbench;

namespace {

QString out;

// Runs the event loop for at least the given time, since main never calls exec(): without this,
// repaints, timers and queued signals would not be handled between the steps.
void Settle(int ms = 200) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        Settle(20);
    // Asked once more after the time is up, so a condition that came true during the last short
    // wait still counts.
    return done();
}

// Lets the window finish its layout and painting before it is grabbed. A picture that cannot be
// saved is reported on stderr and the run goes on to the next one; saved paths go to stdout.
void Shot(QWidget* w, const char* name) {
    Settle();
    const QString path = out + QLatin1Char('/') + QLatin1String(name) + ".png";
    if (!w->grab().save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

// The commands sent in main use this device id and service code, so they must be changed together.
const char* const kScenario = "[Controller]\r\nServiceCode=4826\r\nDeviceId=VX01\r\n"
                              "[Channel]\r\nPartLength=100\r\n"
                              "[TimeProgram Q1]\r\nName=Ulkovalaistus etupiha\r\nState=ON\r\n"
                              "[TimeProgram Q2]\r\nName=Ilmanvaihto porrashuone\r\nState=OFF\r\n"
                              "[TimeProgram Q3]\r\nName=Autol\xE4mmitys paikat 1-6\r\nState=ON\r\n"
                              "[TimeProgram Q4]\r\nName=Saunan l\xE4mmitys\r\nState=OFF\r\n";

} // namespace

// Sets up the controller and the settings first, then drives one main window through its states,
// and last opens the other windows with it as their parent. It ends with 2 for a missing argument
// and 1 when the simulator does not start.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: textbench_screenshots OUT-FOLDER\n");
        return 2;
    }
    out = QString::fromLocal8Bit(argv[1]);
    std::filesystem::create_directories(argv[1]);
    // Message boxes are printed and answered with OK, as nobody is there to close them and an open
    // one would stop the run.
    platform::ui::ScopedAnswerer answerer{[](const platform::ui::MessageRequest& r) {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return platform::IDOK;
    }};

    // Declared before the controller and the main window, so it is destroyed after them: the
    // window goes first, then the simulator, then the folder.
    vxtest::SuiteCopy copy("textbench-shots");
    ::setenv("VX310_DEVICE_DIR", copy.devices().c_str(), 1);
    const std::string ini = "VX310TextBench/VX310TextBench.INI";
    copy.setIni(ini, "Settings", "StartInquiry", "1");
    copy.setIni(ini, "Connection", "Protocol", "1");
    copy.setIni(ini, "Connection", "Com", "1");
    copy.writeFile("scenario.ini", kScenario);
    vxtest::SimulatorProcess controller;
    vxtest::SimulatorProcessOptions so = vxtest::SimulatorOptionsFor(copy, "scenario.ini");
    std::string error;
    if (!controller.start(so, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    TextBenchOptions o;
    o.programPath = QString::fromStdString(copy.program("VX310TextBench/VX310TextBench"));
    o.arguments = {o.programPath, QStringLiteral("LAUNCH=Manager")};
    o.splashWaits = false;
    o.threadSecond = std::chrono::milliseconds(200);
    // The settings dialog below gets this fixed list, so its pictures do not depend on the ports
    // of the machine.
    o.listPorts = [] {
        return QList<ComPort>{{QStringLiteral("COM1"), {}}, {QStringLiteral("COM3"), {}}};
    };
    TMainForm w(o);
    w.show();
    w.ConnectBtnClick();
    for (const char* command : {"VX01 KELLONAIKA", "VX01 4826 AIKAOHJAUKSET"}) {
        // Taken before the command is sent, so that an answer arriving at once is still counted as
        // new.
        const int before = w.History.ReceivedCount();
        w.TxMessageMemo->setPlainText(QString::fromLatin1(command));
        w.SendButtonClick();
        const int parts = QByteArray(command).contains("AIKA") ? 2 : 1;
        WaitFor([&] { return w.History.ReceivedCount() >= before + parts; }, 20000);
    }
    // Only put in the box for the pictures; this command is not sent.
    w.TxMessageMemo->setPlainText(QStringLiteral("VX01 TILATIETO"));
    w.Tekstiikkunassa1Click();
    Shot(&w, "main-memo");
    w.Puunkymikkuna1Click();
    Shot(&w, "main-tree");
    w.DisconnectBtnClick();
    Shot(&w, "main-disconnected");
    w.resize(658, 449);
    Shot(&w, "main-smallest");
    w.resize(858, 457);

    // Has to exist before the settings dialog is built. The file is empty, so nothing but its
    // presence can matter.
    copy.writeFile("VX310TextBench/libNAClient.so", "");
    {
        TSettingsDlg d(&w, o.listPorts(), QFileInfo(o.programPath).absolutePath(), DirectLink);
        d.SetupDialog(w.Settings);
        d.show();
        // One name for each page, in page order; a page added to the dialog needs a name here, or
        // the loop would index past the end.
        const char* names[] = {"settings-page1", "settings-page2", "settings-page3"};
        for (int page = 0; page < d.PageControl->count(); ++page) {
            d.PageControl->setCurrentIndex(page);
            Shot(&d, names[page]);
        }
        // The loop has left the last page showing, and the port choice is to be pictured on the
        // first.
        d.PageControl->setCurrentIndex(0);
        d.ComSelect->setCurrentIndex(d.ComSelect->count() - 1);
        d.GSMNumberEdit->setText(QStringLiteral("+358401234567"));
        Shot(&d, "settings-shared-modem");
    }
    {
        TSkriptForm f(&w, QFileInfo(o.programPath).absolutePath());
        f.SkriptMemo->setPlainText(
            QStringLiteral("VX01 4826 AIKAOHJAUKSET\nsleep 5 sekuntia\nVX01 KELLONAIKA"));
        f.show();
        Shot(&f, "script-dialog");
    }
    {
        w.LokiForm->Load(QString::fromStdString(copy.path("VX310TextBench/LogFile.txt")));
        w.LokiForm->show();
        Shot(w.LokiForm, "log-viewer");
        // Hidden rather than destroyed, because this form belongs to the main window, unlike the
        // dialogs made in their own blocks here.
        w.LokiForm->hide();
    }
    {
        TGetDevicesForm g(&w);
        g.show();
        Shot(&g, "slave-search");
    }
    return 0;
}

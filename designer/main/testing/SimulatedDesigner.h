#pragma once

// For end-to-end tests of the designer: a private copy of the suite with the simulated
// controller on COM1, the designer's main window on it (which starts the real hub), every
// message box answered and recorded, and a driver that closes the connection windows and works
// the one window the test is waiting for.

#include "designer/connection/TConnectForm.h"
#include "designer/main/TMainForm.h"
#include "platform/MessageAnswers.h"
#include "platform/Profile.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace designer::testing {

inline const std::string kDefaultScenario = "[Controller]\r\nServiceCode=1234\r\nDeviceId=AB12\r\n";

class SimulatedDesigner {
public:
    struct Options {
        std::string name = "designer-e2e"; // the copy's folder
        std::string scenario = kDefaultScenario;
        // "Automatic logform close": whether a connection window closes itself when done.
        bool closeLogWindow = true;
    };

    explicit SimulatedDesigner(Options options) : options_(std::move(options)) {}
    ~SimulatedDesigner() {
        driver_.stop();
        main_.reset();
        Services() = {};
    }
    SimulatedDesigner(const SimulatedDesigner&) = delete;
    SimulatedDesigner& operator=(const SimulatedDesigner&) = delete;

    // Starts the controller and the driver, installs what the test needs in the services (the
    // wizard, the manual editor: install gets the designer's program path) and opens the main
    // window on a new configuration of the controller.
    void Start(const std::function<void(const QString& programPath)>& install) {
        copy_.writeFile("scenario.ini", options_.scenario);
        vxtest::SimulatorProcessOptions o;
        o.com = 1;
        o.devices = copy_.devices();
        o.scenario = copy_.path("scenario.ini");
        o.state = statePath_;
        std::string error;
        ASSERT_TRUE(controller_.start(o, &error)) << error;
        copy_.setIni("Configurator/VX310Designer.INI", "CONNECTION SETUPS",
                     "Automatic logform close", options_.closeLogWindow ? "1" : "0");
        QObject::connect(&driver_, &QTimer::timeout, [this] { Drive(); });
        driver_.start(20);
        MainFormOptions main;
        main.programPath = QString::fromStdString(copy_.program("Configurator/VX310Designer"));
        main.arguments = {main.programPath};
        main.splashWaits = false;
        install(main.programPath);
        main_ = std::make_unique<TMainForm>(main);
        ASSERT_TRUE(main_->Hub.registered());
        NewConfiguration();
    }

    TMainForm& Main() { return *main_; }
    const vxtest::SuiteCopy& Copy() const { return copy_; }

    // The device of the scenario in the main window's configuration.
    void NewConfiguration() {
        main_->Doc.device.deviceId = "AB12";
        main_->Doc.device.serviceCode = "1234";
        main_->ShowDocument();
    }
    // Everything back from the controller into a new configuration ("Hae kaikki").
    void ReadBackIntoNewConfiguration() {
        main_->UusiLaite1Click();
        NewConfiguration();
        main_->FromHwBtnClick();
    }

    QStringList EntityLines() const {
        QStringList lines;
        for (int slot = 0; slot < main_->Doc.Entities.count(); ++slot)
            lines << main_->Doc.Entities.at(slot).entityLine();
        return lines;
    }
    // A value of the controller's saved state (Windows-1252 bytes).
    std::string State(const char* section, const char* key) const {
        return platform::GetPrivateProfileString(section, key, "", statePath_);
    }

    // The next visible window of the type goes to act, once. Pending() tells whether it came.
    template <typename Window> void WhenShown(std::function<void(Window&)> act) {
        pending_ = Pending_{[](QWidget* w) { return qobject_cast<Window*>(w) != nullptr; },
                            [act = std::move(act)](QWidget* w) { act(*qobject_cast<Window*>(w)); }};
    }
    bool Pending() const { return pending_.has_value(); }

    // Every message box's text, in order.
    QStringList messages;
    // The log of each connection window as it finished.
    QStringList logs;

private:
    void Drive() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            if (auto* f = qobject_cast<TConnectForm*>(w)) {
                // A refused entity: "Ohita" goes on with the next.
                if (f->ContinueBtn->isVisible() && f->ContinueBtn->text() == "Ohita") {
                    logs << f->LogMemo->toPlainText();
                    f->ContinueBtn->click();
                } else if (f->Button1->isVisible() && f->Button1->text() == "Sulje") {
                    logs << f->LogMemo->toPlainText();
                    f->Button1->click();
                }
            }
            if (pending_ && pending_->matches(w)) {
                auto act = std::move(pending_->act);
                pending_.reset();
                act(w);
            }
        }
    }

    struct Pending_ {
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> act;
    };

    Options options_;
    vxtest::SuiteCopy copy_{options_.name};
    std::string statePath_ = copy_.path("state.ini");
    vxtest::SimulatorProcess controller_;
    platform::ui::ScopedAnswerer answerer_{[this](const platform::ui::MessageRequest& r) {
        messages << r.text;
        return r.buttons == platform::ui::Buttons::YesNoCancel ? platform::IDNO
               : r.buttons == platform::ui::Buttons::YesNo     ? platform::IDYES
                                                               : platform::IDOK;
    }};
    QTimer driver_;
    std::optional<Pending_> pending_;
    std::unique_ptr<TMainForm> main_;
};

} // namespace designer::testing

// Relay controls with lock blocks made with the guided-creation wizard (a lighting control with an
// OFF block, a two-speed fan with a half-power block), written to the simulated controller
// through the real hub and kvcom, and read back, all from a private copy of the suite.

#include "designer/connection/TConnectForm.h"
#include "designer/creation/TKaksireleohjausForm.h"
#include "designer/creation/TTermToimintoForm.h"
#include "designer/creation/TWizardConfigForm.h"
#include "designer/creation/TYksireleohjausForm.h"
#include "designer/main/TMainForm.h"
#include "tests/support/QtTestApplication.h"

#include "platform/MessageAnswers.h"
#include "platform/Profile.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QTimer>

#include <functional>
#include <memory>

using namespace designer;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

QStringList EntityLines(const TMainForm& w) {
    QStringList lines;
    for (int slot = 0; slot < w.Doc.Entities.count(); ++slot)
        lines << w.Doc.Entities.at(slot).entityLine();
    return lines;
}

void Choose(QComboBox* combo, const char* text) {
    const int index = combo->findText(u(text));
    ASSERT_GE(index, 0) << text;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// The simulated controller, the designer's main window with the real hub, and the wizard driven
// once through a leaf by drive, which walks the page to its summary.
class WizardToController {
public:
    explicit WizardToController(const char* name) : copy_{name} {
        copy_.writeFile("scenario.ini", "[Controller]\r\nServiceCode=1234\r\nDeviceId=AB12\r\n");
        statePath_ = copy_.path("state.ini");
        vxtest::SimulatorProcessOptions o;
        o.com = 1;
        o.devices = copy_.devices();
        o.scenario = copy_.path("scenario.ini");
        o.state = statePath_;
        std::string error;
        started_ = controller_.start(o, &error);
        EXPECT_TRUE(started_) << error;
        copy_.setIni("Configurator/VX310Designer.INI", "CONNECTION SETUPS",
                     "Automatic logform close", "0");
    }
    ~WizardToController() { Services() = {}; }

    // Adds the leaf's records through the wizard; false when the page never opened.
    bool Add(int leaf, const std::function<void(TWizardConfigForm&, TFunctionPageForm&)>& drive) {
        if (!started_)
            return false;
        // The timer also closes the connection windows of the later transfers.
        QObject::connect(&driver_, &QTimer::timeout, [this, leaf, drive] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* f = qobject_cast<TConnectForm*>(widget);
                    f && f->isVisible() && f->Button1->isVisible() && f->Button1->text() == "Sulje")
                    f->Button1->click();
                auto* wizard = qobject_cast<TWizardConfigForm*>(widget);
                if (!wizard || !wizard->isVisible() || made_)
                    continue;
                made_ = true;
                wizard->RxTreeView->setCurrentItem(wizard->LeafItem(leaf));
                wizard->RxTreeViewMouseDown();
                if (TFunctionPageForm* page = wizard->LivePage())
                    drive(*wizard, *page);
                wizard->WizardOKBtn->click();
            }
        });
        driver_.start(20);

        MainFormOptions options;
        options.programPath = QString::fromStdString(copy_.program("Configurator/VX310Designer"));
        options.arguments = {options.programPath};
        options.splashWaits = false;
        InstallWizard();
        w = std::make_unique<TMainForm>(options);
        EXPECT_TRUE(w->Hub.registered());
        SameDevice();
        w->WizardConfBtnClick();
        return made_;
    }
    // "Uusi laite" with the controller's identity, so that the next read fills it.
    void SameDevice() {
        w->Doc.device.deviceId = "AB12";
        w->Doc.device.serviceCode = "1234";
        w->ShowDocument();
    }
    std::string State(const char* section, const char* key) const {
        return platform::GetPrivateProfileString(section, key, "", statePath_);
    }

    // Every file of the suite copy with that name, wherever it is.
    QStringList FilesNamed(const QString& name) const {
        QStringList found;
        QDirIterator it(QString::fromStdString(copy_.root()), {name}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }

    std::unique_ptr<TMainForm> w;
    QStringList messages;

private:
    vxtest::SuiteCopy copy_;
    std::string statePath_;
    vxtest::SimulatorProcess controller_;
    bool started_ = false;
    bool made_ = false;
    QTimer driver_;
    platform::ui::ScopedAnswerer answerer_{[this](const platform::ui::MessageRequest& r) {
        messages << r.text;
        return r.buttons == platform::ui::Buttons::YesNoCancel ? platform::IDNO
               : r.buttons == platform::ui::Buttons::YesNo     ? platform::IDYES
                                                               : platform::IDOK;
    }};
};

// "Seuraava >" until the summary step, with act on each step first.
void WalkToSummary(TWizardConfigForm& wizard, TFunctionPageForm& page, QWidget* summary,
                   const std::function<void(QWidget*)>& act) {
    for (int i = 0; i < 20 && page.PageControl1->ActivePage() != summary; ++i) {
        act(page.PageControl1->ActivePage());
        wizard.NextBtn->click();
    }
}

TEST(RelayEndToEnd, LightingWithALockBlockReachesTheControllerAndComesBackEqual) {
    WizardToController run{"relay-e2e"};
    const bool made = run.Add(102, [](TWizardConfigForm& wizard, TFunctionPageForm& f) {
        auto& page = static_cast<TYksireleohjausForm&>(f);
        WalkToSummary(wizard, page, page.Sivu16, [&](QWidget* step) {
            if (step == page.Sivu3)
                page.RelayLedBoxes->Box(2)->click();
            if (step == page.Sivu12) {
                Choose(page.Lukituskytkin1InputCB, "M5");
                Choose(page.Lukituskytkin1InputCB2, "M6");
            }
            if (step == page.Sivu13)
                Choose(page.Lukituskytkin2InputCB, "M7");
        });
    });
    ASSERT_TRUE(made);
    TMainForm& w = *run.w;
    // The block comes first, each with a short name of its own.
    const QStringList lines = {u("VO-01 Valojen ohjaus0=CF14R131F43M5F43M6F43"),
                               u("VO-02 Valojen ohjaus=R1F29Q1F01D2O1F43M7F41")};
    EXPECT_EQ(EntityLines(w), lines);
    EXPECT_EQ(w.Doc.PointTables.opoint[0].name, "OFF-kytkin");
    EXPECT_GT(w.Doc.PointTables.opoint[0].usage, 0); // the rebuild's usage from the lines
    EXPECT_EQ(w.Doc.PointTables.measure[4].name, "OFF-kytkin");
    EXPECT_EQ(w.Doc.PointTables.measure[5].name, "OFF-kytkin2");
    EXPECT_EQ(w.Doc.PointTables.relay[0].name, "Valojen ohjaus");
    EXPECT_EQ(w.Doc.PointTables.led[1].name, "Valojen ohjaus");
    EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join('|').toStdString();

    // "Vie kaikki laitteelle".
    w.ToHwBtnClick();
    for (int slot = 0; slot < 2; ++slot)
        EXPECT_EQ(w.Doc.Entities.at(slot).mark, Mark::OnDevice) << slot;
    EXPECT_EQ(run.State("Entities", "1"), "VO-01 Valojen ohjaus0=CF14R131F43M5F43M6F43");
    EXPECT_EQ(run.State("Entities", "2"), "VO-02 Valojen ohjaus=R1F29Q1F01D2O1F43M7F41");
    EXPECT_EQ(run.State("MeasurementNames", "M5"), "OFF-kytkin");

    // Everything back from the controller into a new configuration.
    w.UusiLaite1Click();
    run.SameDevice();
    w.FromHwBtnClick();
    EXPECT_EQ(EntityLines(w), lines);
    EXPECT_GT(w.Doc.PointTables.opoint[0].usage, 0);
    EXPECT_EQ(w.Doc.PointTables.measure[4].name, "OFF-kytkin");
}

TEST(RelayEndToEnd, TwoSpeedFanWithALockLevelReachesTheControllerAndComesBackEqual) {
    WizardToController run{"two-relay-e2e"};
    const bool made = run.Add(109, [](TWizardConfigForm& wizard, TFunctionPageForm& f) {
        auto& page = static_cast<TKaksireleohjausForm&>(f);
        WalkToSummary(wizard, page, page.Sivu19, [&](QWidget* step) {
            if (step == page.Sivu3)
                page.HalfRelayLedBoxes->Box(3)->click();
            if (step == page.Sivu16) {
                Choose(page.Lukituskytkin2InputCB, "M4");
                Choose(page.Lukituskytkin2InputCB2, "M5");
            }
        });
    });
    ASSERT_TRUE(made);
    TMainForm& w = *run.w;
    // The level's block comes first; its program point carries the first switch's name.
    const QStringList lines = {u("VO-01 Kaksiteho-ohjaus1=CF14R131F42M4F42M5F42"),
                               u("VO-02 Kaksiteho-ohjaus=R1F24Q1F02D3O1F42R2F25")};
    EXPECT_EQ(EntityLines(w), lines);
    EXPECT_EQ(w.Doc.PointTables.opoint[0].name, "Puolen tehon kytkin");
    EXPECT_GT(w.Doc.PointTables.opoint[0].usage, 0);
    EXPECT_EQ(w.Doc.PointTables.relay[0].name, "Puolitehon rele");
    EXPECT_EQ(w.Doc.PointTables.relay[1].name, u("Täystehon rele"));
    EXPECT_EQ(w.Doc.PointTables.timeprogram[0].name, "Kaksiteho-ohjaus");
    EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join('|').toStdString();

    w.ToHwBtnClick();
    for (int slot = 0; slot < 2; ++slot)
        EXPECT_EQ(w.Doc.Entities.at(slot).mark, Mark::OnDevice) << slot;
    EXPECT_EQ(run.State("Entities", "1"), "VO-01 Kaksiteho-ohjaus1=CF14R131F42M4F42M5F42");
    EXPECT_EQ(run.State("Entities", "2"), "VO-02 Kaksiteho-ohjaus=R1F24Q1F02D3O1F42R2F25");
    EXPECT_EQ(run.State("MeasurementNames", "M4"), "Puolen tehon kytkin");

    w.UusiLaite1Click();
    run.SameDevice();
    w.FromHwBtnClick();
    EXPECT_EQ(EntityLines(w), lines);
    EXPECT_GT(w.Doc.PointTables.opoint[0].usage, 0);
    EXPECT_EQ(w.Doc.PointTables.measure[3].name, "Puolen tehon kytkin");
}

TEST(RelayEndToEnd, ThermostatsReachTheControllerAndWriteNoLanguageFile) {
    WizardToController run{"thermostat-e2e"};
    const bool made = run.Add(202, [](TWizardConfigForm& wizard, TFunctionPageForm& f) {
        auto& page = static_cast<TTermToimintoForm&>(f);
        WalkToSummary(wizard, page, page.Sivu12, [&](QWidget* step) {
            if (step == page.Sivu5)
                Choose(page.MittausInputCB, "M7");
            if (step == page.Sivu9)
                Choose(page.KP_KytkinCB, "M3");
            if (step == page.Sivu10) {
                Choose(page.AikaohjelmatCB, "Q1 - Uusi ohjelma");
                page.RadioButton2->click();
            }
        });
    });
    ASSERT_TRUE(made);
    TMainForm& w = *run.w;
    const QStringList lines = {u("VO-01 Termostaattitoiminto=R1F15Q1F01M7F05M3F47")};
    EXPECT_EQ(EntityLines(w), lines);
    EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join('|').toStdString();
    // Opening the page wrote nothing beside the programs.
    EXPECT_EQ(run.FilesNamed("TermToiminto.ENG"), QStringList{});

    w.ToHwBtnClick();
    EXPECT_EQ(w.Doc.Entities.at(0).mark, Mark::OnDevice);
    EXPECT_EQ(run.State("Entities", "1"), "VO-01 Termostaattitoiminto=R1F15Q1F01M7F05M3F47");
    EXPECT_EQ(run.State("MeasurementNames", "M3"), "Kotona-poissa kytkin");
    w.UusiLaite1Click();
    run.SameDevice();
    w.FromHwBtnClick();
    EXPECT_EQ(EntityLines(w), lines);
    EXPECT_EQ(w.Doc.PointTables.measure[6].name, u("Lämpötilan NTC-mittaus"));
}

} // namespace

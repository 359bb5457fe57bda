// Control modules made with the guided-creation wizard, written to the simulated controller
// through the real hub and kvcom, and read back, all from a private copy of the suite.

#include "designer/blocks/TKompensaattoriForm.h"
#include "designer/blocks/TPID_SaatoForm.h"
#include "designer/connection/TConnectForm.h"
#include "designer/creation/TWizardConfigForm.h"
#include "designer/main/TMainForm.h"
#include "tests/support/QtTestApplication.h"

#include "platform/MessageAnswers.h"
#include "platform/Profile.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <functional>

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

// A simulated controller, a main window with the wizard installed and a driver that presses
// "Sulje" on each finished connection window and hands the wizard, when it opens, to the user's
// next act.
struct ControlPagesEndToEnd : ::testing::Test {
    vxtest::SuiteCopy copy{"control-pages-e2e"};
    std::string statePath = copy.path("state.ini");
    vxtest::SimulatorProcess controller;
    QStringList messages;
    platform::ui::ScopedAnswerer answerer{[this](const platform::ui::MessageRequest& r) {
        messages << r.text;
        return r.buttons == platform::ui::Buttons::YesNoCancel ? platform::IDNO
               : r.buttons == platform::ui::Buttons::YesNo     ? platform::IDYES
                                                               : platform::IDOK;
    }};
    std::function<void(TWizardConfigForm&)> user;
    QTimer driver;
    std::unique_ptr<TMainForm> w;

    void SetUp() override {
        copy.writeFile("scenario.ini", "[Controller]\r\nServiceCode=1234\r\nDeviceId=AB12\r\n");
        vxtest::SimulatorProcessOptions o;
        o.com = 1;
        o.devices = copy.devices();
        o.scenario = copy.path("scenario.ini");
        o.state = statePath;
        std::string error;
        ASSERT_TRUE(controller.start(o, &error)) << error;
        copy.setIni("Configurator/VX310Designer.INI", "CONNECTION SETUPS",
                    "Automatic logform close", "1");
        QObject::connect(&driver, &QTimer::timeout, [this] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* f = qobject_cast<TConnectForm*>(top);
                    f && f->isVisible() && f->Button1->isVisible() && f->Button1->text() == "Sulje")
                    f->Button1->click();
                if (auto* wizard = qobject_cast<TWizardConfigForm*>(top);
                    wizard && wizard->isVisible() && user) {
                    auto act = std::move(user);
                    user = nullptr;
                    act(*wizard);
                }
            }
        });
        driver.start(20);
        MainFormOptions options;
        options.programPath = QString::fromStdString(copy.program("Configurator/VX310Designer"));
        options.arguments = {options.programPath};
        options.splashWaits = false;
        InstallWizard();
        w = std::make_unique<TMainForm>(options);
        ASSERT_TRUE(w->Hub.registered());
        NewConfiguration();
    }
    void TearDown() override {
        driver.stop();
        w.reset();
        Services() = {};
    }
    void NewConfiguration() {
        w->Doc.device.deviceId = "AB12";
        w->Doc.device.serviceCode = "1234";
        w->ShowDocument();
    }
    // Opens the wizard, lets act work it, and checks that act ran.
    void Make(std::function<void(TWizardConfigForm&)> act) {
        user = std::move(act);
        w->WizardConfBtnClick();
        ASSERT_EQ(user, nullptr);
    }
    std::string State(const char* section, const char* key) const {
        return platform::GetPrivateProfileString(section, key, "", statePath);
    }
    static void Open(TWizardConfigForm& f, int id) {
        f.RxTreeView->setCurrentItem(f.LeafItem(id));
        f.RxTreeViewMouseDown();
    }
    static void Choose(QComboBox* combo, const QString& text) {
        const int index = combo->findText(text, Qt::MatchStartsWith);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // "Seuraava >" up to the finish step, then "Valmis".
    static void Finish(TWizardConfigForm& f, const TFunctionPageForm& page, const QWidget* last) {
        for (int i = 0; i < 25 && page.PageControl1->ActivePage() != last; ++i)
            f.NextBtn->click();
        ASSERT_TRUE(f.WizardOKBtn->isEnabled());
        f.WizardOKBtn->click();
    }
    // "Vie kaikki laitteelle", then everything back into a new configuration.
    void WriteAndReadBack(const QStringList& made) {
        w->ToHwBtnClick();
        for (int slot = 0; slot < made.size(); ++slot)
            EXPECT_EQ(w->Doc.Entities.at(slot).mark, Mark::OnDevice) << slot;
        w->UusiLaite1Click();
        NewConfiguration();
        w->FromHwBtnClick();
        EXPECT_EQ(EntityLines(*w), made);
    }
};

TEST_F(ControlPagesEndToEnd, CompensatorAndPControllerReachTheControllerAndComeBackEqual) {
    // A compensator with the defaults: Y1 from the outdoor sensor, which only M5 measures.
    Make([&](TWizardConfigForm& f) {
        Open(f, 601);
        auto* page = qobject_cast<TKompensaattoriForm*>(f.LivePage());
        ASSERT_NE(page, nullptr);
        Finish(f, *page, page->Sivu10);
    });
    // A cooling P controller on the other voltage output from a 0-10 V input, with a
    // potentiometer and no zero switch.
    Make([&](TWizardConfigForm& f) {
        Open(f, 604);
        auto* page = qobject_cast<TPKompensaattoriForm*>(f.LivePage());
        ASSERT_NE(page, nullptr);
        for (int i = 0; i < 4; ++i)
            f.NextBtn->click();
        Choose(page->MittaustyypitCB, "0-10V");
        f.NextBtn->click();
        f.NextBtn->click();
        ASSERT_EQ(page->PageControl1->ActivePage(), page->Sivu6);
        Choose(page->PotentiometriCB, "M4");
        f.NextBtn->click();
        f.NextBtn->click();
        ASSERT_EQ(page->PageControl1->ActivePage(), page->Sivu11);
        Choose(page->NollakytkinCB, NotInUse);
        Finish(f, *page, page->Sivu10);
    });
    const QStringList made = {u("VO-01 Kompensaattori=CF01Y1F28M5F04"),
                              u("VO-02 P-säädin, jäähdytys=CF32Y2F28M1F28M4F02")};
    EXPECT_EQ(EntityLines(*w), made);
    EXPECT_EQ(w->Doc.PointTables.measure[4].name, u("Ulkolämpötila"));
    EXPECT_EQ(w->Doc.PointTables.ysignal[1].name, u("P-säädin"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    w->ToHwBtnClick();
    EXPECT_EQ(State("Entities", "1"), "VO-01 Kompensaattori=CF01Y1F28M5F04");
    EXPECT_EQ(State("Entities", "2"), "VO-02 P-s\xe4\xe4"
                                      "din, j\xe4\xe4hdytys=CF32Y2F28M1F28M4F02");
    WriteAndReadBack(made);
    EXPECT_EQ(w->Doc.PointTables.measure[4].name, u("Ulkolämpötila"));
    EXPECT_EQ(w->Doc.PointTables.measure[3].name, u("Suuntaissiirtopot."));
}

TEST_F(ControlPagesEndToEnd, PidLoopOnACompensatorsPointReachesTheControllerAndComesBackEqual) {
    // A compensator that writes its curve into program point O1 as a temperature.
    Make([&](TWizardConfigForm& f) {
        Open(f, 601);
        auto* page = qobject_cast<TKompensaattoriForm*>(f.LivePage());
        ASSERT_NE(page, nullptr);
        f.NextBtn->click();
        f.NextBtn->click();
        page->LahdonTyyppiRG->Item(1)->click();
        Finish(f, *page, page->Sivu10);
    });
    // A PID loop on Y1 whose setpoint the compensator gives, with the deviation alarm, an offset
    // by time program and switch, and a closing zero-power switch.
    Make([&](TWizardConfigForm& f) {
        Open(f, 602);
        auto* page = qobject_cast<TPID_SaatoForm*>(f.LivePage());
        ASSERT_NE(page, nullptr);
        for (int i = 0; i < 30 && page->PageControl1->ActivePage() != page->Sivu12; ++i) {
            QWidget* s = page->PageControl1->ActivePage();
            if (s == page->Sivu3)
                Choose(page->MittaustyypitCB, u("Lämpötila, NTC10"));
            if (s == page->Sivu4)
                Choose(page->MittausInputCB, "M6");
            if (s == page->Sivu5)
                page->HalytysCB->click();
            if (s == page->Sivu7)
                page->AlarmLedBoxes->Box(2)->click();
            if (s == page->Sivu8)
                Choose(page->HalKuittausInputCB, "M3");
            if (s == page->Sivu9)
                page->KompensointiRB->click();
            if (s == page->Sivu10)
                Choose(page->KompensaattoriCB, "O1");
            if (s == page->Sivu16)
                page->SuuntaissiirtoRG->Item(3)->click();
            if (s == page->Sivu18)
                Choose(page->SSKytkinCB, "M2");
            if (s == page->Sivu11)
                Choose(page->PotentiometriCB, "M4");
            if (s == page->Sivu14 && page->RadioGroup1->ItemIndex() != 1) {
                // The list follows the switch type as the step is shown.
                page->RadioGroup1->Item(1)->click();
                f.PreviousBtn->click();
                continue;
            }
            if (s == page->Sivu14)
                Choose(page->NollakytkinCB, "M7");
            f.NextBtn->click();
        }
        Finish(f, *page, page->Sivu12);
    });
    const QStringList made = {u("VO-01 Kompensaattori=CF01O1F05M5F04"),
                              u("VO-02 PID-säätö=CF03Y1F28M6F05A5F09D2M3F61O1F05M4F02Q1F01"
                                "M2F65M7F43")};
    EXPECT_EQ(EntityLines(*w), made);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_EQ(w->Doc.PointTables.ysignal[0].name, u("PID-säätö"));
    EXPECT_EQ(w->Doc.PointTables.timeprogram[0].name, u("PID poikkeutus"));

    w->ToHwBtnClick();
    EXPECT_EQ(State("Entities", "2"), "VO-02 PID-s\xe4\xe4t\xf6=CF03Y1F28M6F05A5F09D2M3F61O1F05"
                                      "M4F02Q1F01M2F65M7F43");
    EXPECT_EQ(State("MeasurementNames", "M7"), "PID nollakytkin");
    WriteAndReadBack(made);
    EXPECT_EQ(w->Doc.PointTables.measure[5].name, u("Lämpötila, NTC10 (0..+150C)"));
    EXPECT_EQ(w->Doc.PointTables.measure[2].name, u("Poikkhäl.kuittaus"));
    EXPECT_EQ(w->Doc.PointTables.measure[6].name, u("PID nollakytkin"));
}

} // namespace

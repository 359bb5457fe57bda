// The demonstration controller that ./run starts, met as a new user meets it: the designer's
// first "Hae kaikki" with a new document, through the real hub, kvcom and the simulator started
// from the shipped scenario, fills the document and the tree without a refusal.

#include "designer/connection/TConnectForm.h"
#include "designer/main/TMainForm.h"
#include "tests/support/QtTestApplication.h"

#include "platform/MessageAnswers.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/SimulatorProcess.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <filesystem>

using namespace designer;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

struct DemoController : ::testing::Test {
    vxtest::SuiteCopy copy{"demo-controller"};
    vxtest::SimulatorProcess controller;
    std::vector<QString> messages;
    std::unique_ptr<platform::ui::ScopedAnswerer> answerer;
    QTimer sulje;            // presses "Sulje" of a connection window that waits for it
    QStringList stoppedLogs; // what such a window showed: it waits only after a failure

    void SetUp() override {
        // The scenario as shipped beside the simulator, the one ./run gives it.
        const std::string scenario = copy.path("DemoController.ini");
        ASSERT_TRUE(std::filesystem::exists(scenario)) << scenario;
        vxtest::SimulatorProcessOptions o = vxtest::SimulatorOptionsFor(copy);
        o.scenario = scenario;
        std::string error;
        ASSERT_TRUE(controller.start(o, &error)) << error;
        copy.setIni("Configurator/VX310Designer.INI", "CONNECTION SETUPS",
                    "Automatic logform close", "1");
        answerer = std::make_unique<platform::ui::ScopedAnswerer>(
            platform::ui::Answerer([this](const platform::ui::MessageRequest& r) {
                messages.push_back(r.text);
                // "Yes" to reading the bus as well, "No" to saving anything.
                return r.buttons == platform::ui::Buttons::YesNoCancel ? platform::IDNO
                       : r.buttons == platform::ui::Buttons::YesNo     ? platform::IDYES
                                                                       : platform::IDOK;
            }));
        QObject::connect(&sulje, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<TConnectForm*>(w); f && f->isVisible() &&
                                                              f->Button1->isVisible() &&
                                                              f->Button1->text() == "Sulje") {
                    stoppedLogs << f->LogMemo->toPlainText();
                    f->Button1->click();
                }
        });
        sulje.start(50);
    }

    MainFormOptions Options() const {
        MainFormOptions o;
        o.programPath = QString::fromStdString(copy.program("Configurator/VX310Designer"));
        o.arguments = {o.programPath};
        o.splashWaits = false;
        return o;
    }
};

TEST_F(DemoController, FirstReadAllWithANewDocumentFillsTheTree) {
    TMainForm w(Options());
    ASSERT_TRUE(w.Hub.registered());
    // Nothing is set up: the codes are those of a new document.
    EXPECT_EQ(w.Doc.device.deviceId, "VX01");
    EXPECT_EQ(w.Doc.device.serviceCode, "4826");
    EXPECT_EQ(w.ConfigTreeView->topLevelItemCount(), 0);

    w.FromHwBtnClick();

    EXPECT_EQ(stoppedLogs.join("\n---\n").toStdString(), "") << "the read stopped at a failure";
    for (const QString& m : messages)
        EXPECT_FALSE(m.contains(u("väärä"))) << m.toStdString();
    const QStringList expected = {
        u("VA-01 Ulkovalot=M1F27R1F29"),
        u("LV-01 Lämmitysverkosto=CF01Y1F28M2F04"),
        u("KP-01 Kastepiste=CF70M3F20M4F21Y2F28"),
        u("IV-01 Ilmanvaihdon tehostus=CF40M5F28R2F01"),
        u("PU-01 Kaksinopeuksinen puhallin=R3F24M6F41M7F43R4F25"),
        u("HA-01 Palohälytys=M8F60A1F01M9F61D1"),
        u("HA-02 Murtohälytys=M10F60A2F01Q1F03"),
        u("EN-01 Energiankulutus=CF06M11F80A3F05Q2F01"),
        u("HA-03 Yhteishälytys=CF14M12F60B20F04"),
        u("SV-01 Sulatusvastus=CF42R5F01D2M13F28"),
        u("VA-02 Pihavalot=M14F01R6F30"),
        u("PU-02 Kiertovesipumppu=R7F01M15F41"),
        u("HA-04 Pumpun häiriö=B13F60A4F01"),
    };
    QStringList lines;
    for (int slot = 0; slot < w.Doc.Entities.count(); ++slot) {
        EXPECT_EQ(w.Doc.Entities.at(slot).mark, Mark::OnDevice) << slot;
        lines << w.Doc.Entities.at(slot).entityLine();
    }
    EXPECT_EQ(lines.join("\n").toStdString(), expected.join("\n").toStdString());
    EXPECT_EQ(w.ConfigTreeView->topLevelItemCount(), expected.size());

    EXPECT_EQ(w.Doc.PointTables.measure[1].name.toStdString(), "Ulkolämpötila");
    EXPECT_EQ(w.Doc.PointTables.measure[14].name.toStdString(), "Pumpun kytkin");
    EXPECT_EQ(w.Doc.PointTables.busdevice[3].deviceId, "AB21");
    EXPECT_EQ(w.Doc.PointTables.busdevice[3].name.toStdString(), "Lämmönjako");
    EXPECT_EQ(w.Doc.PointTables.busdevice[3].deviceType, 2);
    EXPECT_EQ(w.Doc.PointTables.busdevice[5].deviceId, "EF45");
    EXPECT_EQ(w.Doc.PointTables.busdevice[5].deviceType, 3);
    EXPECT_EQ(w.Doc.PointTables.bict[0], (Tables::BICT{3, 255, 5, 56, 0}));
    EXPECT_EQ(w.OmistajaEdit->text().toStdString(), "As Oy Koivukumpu");
    EXPECT_EQ(w.HNNroEdit[0]->text(), "+358401234567");
    EXPECT_EQ(w.HNNroEdit[1]->text(), "+358409876543");
    EXPECT_EQ(w.LaitetunnusEdit->text(), "VX01");
}

} // namespace

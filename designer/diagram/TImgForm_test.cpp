#include "designer/diagram/TImgForm.h"
#include "designer/diagram/TKytk_KaavioForm.h"
#include "designer/main/TMainForm.h"
#include "tests/support/QtTestApplication.h"

#include "platform/MessageAnswers.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

using namespace designer;

struct PictureWindowFixture : ::testing::Test {
    QTemporaryDir folder;
    int messages = 0;
    std::unique_ptr<platform::ui::ScopedAnswerer> answerer;
    std::unique_ptr<TMainForm> main;

    void SetUp() override {
        QDir(folder.path()).mkpath("Configurator");
        answerer = std::make_unique<platform::ui::ScopedAnswerer>(
            platform::ui::Answerer([this](const platform::ui::MessageRequest&) {
                ++messages;
                return platform::IDOK;
            }));
        InstallPictureWindow();
        MainFormOptions o;
        const QString programPath = folder.path() + "/Configurator/VX310Designer";
        o.arguments = {programPath};
        o.programPath = programPath;
        o.connectToHub = false;
        o.splashWaits = false;
        main = std::make_unique<TMainForm>(o);
    }
    void TearDown() override {
        main.reset();
        Services() = {};
    }
    TImgForm* Window() const { return dynamic_cast<TImgForm*>(main->ImgForm.get()); }
};

TEST_F(PictureWindowFixture, ThePictureCommandOpensTheWindowHoldingTheDiagramPage) {
    main->ShowImageBtnClick();
    EXPECT_EQ(messages, 0);
    TImgForm* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(main->PictureShown);
    EXPECT_TRUE(main->ShowImageBtn->isChecked());
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("VX-310 Kytkentäkuva"));
    ASSERT_NE(w->Kytk_KaavioForm(), nullptr);
    EXPECT_TRUE(w->Kytk_KaavioForm()->isVisible());
    EXPECT_TRUE(w->Refreshed());

    // Closing the window hides it through the main window; showing it again keeps it.
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(main->PictureShown);
    EXPECT_FALSE(main->ShowImageBtn->isChecked());
    main->ShowImageBtnClick();
    EXPECT_EQ(Window(), w);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(PictureWindowFixture, ToolButtonsSetThePagesToolAndAllMayBeUp) {
    main->ShowImageBtnClick();
    TImgForm* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ToolDown(), DiagramTool::Select);
    const std::pair<QToolButton*, DiagramTool> cases[] = {
        {w->TextButton, DiagramTool::Text},     {w->LineButton, DiagramTool::Line},
        {w->BoxButton, DiagramTool::Box},       {w->PointButton, DiagramTool::Point},
        {w->GroundButton, DiagramTool::Ground}, {w->SelectButton, DiagramTool::Select}};
    for (const auto& [button, tool] : cases) {
        button->click();
        EXPECT_EQ(w->ToolDown(), tool) << button->objectName().toStdString();
        int down = 0;
        for (QToolButton* b : {w->SelectButton, w->TextButton, w->LineButton, w->BoxButton,
                               w->PointButton, w->GroundButton})
            down += b->isChecked() ? 1 : 0;
        EXPECT_EQ(down, 1);
    }
    // Pressing the button that is down raises it: no tool.
    w->SelectButton->click();
    EXPECT_EQ(w->ToolDown(), DiagramTool::None);
}

TEST_F(PictureWindowFixture, TitleEditsReachTheDrawingTitlesOnlyAfterTheFirstRefresh) {
    TImgForm w(main.get());
    main->Doc.Modified = false;
    QLineEdit* date = w.Kytk_KaavioForm()->TitleEdit("PvmEdit");
    ASSERT_NE(date, nullptr);
    date->setText("1.2.2026");
    EXPECT_FALSE(main->Doc.Modified);
    EXPECT_TRUE(main->Doc.ImgLabels[IMGLABELS::Date].isEmpty());

    w.RefreshFromConfiguration(&main->Doc.PointTables, &main->Doc.ImgLabels);
    date->setText("2.3.2026");
    EXPECT_TRUE(main->Doc.Modified);
    EXPECT_EQ(main->Doc.ImgLabels[IMGLABELS::Date], "2.3.2026");
    EXPECT_TRUE(main->Doc.ImgLabels[IMGLABELS::Designer].isEmpty());
}

TEST_F(PictureWindowFixture, BatteryBackupPressesAndLocksTheTransformer) {
    TImgForm w(main.get());
    EXPECT_FALSE(w.Kytk_KaavioForm()->BatteryBackupShown());
    w.MuuntajaBtn->setChecked(false);
    w.Akkuvarmistus->click();
    EXPECT_TRUE(w.Kytk_KaavioForm()->BatteryBackupShown());
    EXPECT_TRUE(w.MuuntajaBtn->isChecked());
    EXPECT_FALSE(w.MuuntajaBtn->isEnabled());
    w.Akkuvarmistus->click();
    EXPECT_FALSE(w.Kytk_KaavioForm()->BatteryBackupShown());
    EXPECT_TRUE(w.MuuntajaBtn->isChecked());
    EXPECT_TRUE(w.MuuntajaBtn->isEnabled());
}

TEST_F(PictureWindowFixture, TheConnectionRoleDecidesModemOrAdapter) {
    TImgForm w(main.get());
    auto shown = [&w](const char* name) {
        return !w.Kytk_KaavioForm()->FixedControl(QString::fromLatin1(name))->isHidden();
    };
    main->CBVXnetDev->setChecked(true);
    w.RefreshFromConfiguration(&main->Doc.PointTables, &main->Doc.ImgLabels);
    EXPECT_TRUE(w.ModbusBtn->isChecked());
    EXPECT_FALSE(w.Vayla_Btn->isChecked());
    EXPECT_FALSE(w.GSM_Btn->isChecked());
    EXPECT_TRUE(shown("Modb1"));
    EXPECT_FALSE(shown("VAYLA"));
    EXPECT_FALSE(shown("GSMModem"));
    EXPECT_EQ(w.Kytk_KaavioForm()->FixedControl("Modb2")->x(), 144);

    main->CBMasterDev->setChecked(true);
    w.RefreshFromConfiguration(nullptr, nullptr);
    EXPECT_TRUE(w.GSM_Btn->isChecked());
    EXPECT_FALSE(w.ModbusBtn->isChecked());
    EXPECT_TRUE(shown("GSMModem"));
    EXPECT_FALSE(shown("Modb1"));

    // Neither role: the modem goes, an adapter pressed before stays.
    w.ModbusBtn->click();
    main->CBSlaveDev->setChecked(true);
    w.RefreshFromConfiguration(nullptr, nullptr);
    EXPECT_FALSE(w.GSM_Btn->isChecked());
    EXPECT_TRUE(w.ModbusBtn->isChecked());
    EXPECT_TRUE(shown("Modb1"));
}

TEST_F(PictureWindowFixture, TheSwitchesGoThroughTheDiagramFile) {
    const QString path = folder.path() + "/kohde.drw";
    {
        TImgForm w(main.get());
        w.Akkuvarmistus->click();
        w.ModbusBtn->click();
        ASSERT_TRUE(w.SaveDiagramFile(path));
    }
    TImgForm w(main.get());
    EXPECT_FALSE(w.Akkuvarmistus->isChecked());
    ASSERT_TRUE(w.LoadDiagramFile(path));
    EXPECT_TRUE(w.Akkuvarmistus->isChecked());
    EXPECT_TRUE(w.Kytk_KaavioForm()->BatteryBackupShown());
    EXPECT_FALSE(w.MuuntajaBtn->isEnabled());
    EXPECT_TRUE(w.ModbusBtn->isChecked());
    EXPECT_FALSE(w.Vayla_Btn->isChecked());
    EXPECT_FALSE(w.GSM_Btn->isChecked());
    EXPECT_FALSE(w.LoadDiagramFile(folder.path() + "/missing.drw"));
}

// The window as a user sees it; VX_SCREENSHOT_DIR keeps the picture for a look.
TEST_F(PictureWindowFixture, WindowPaints) {
    main->OmistajaEdit->setText("As Oy Koivurinne");
    main->ShowImageBtnClick();
    TImgForm* w = Window();
    ASSERT_NE(w, nullptr);
    w->resize(1000, 700);
    w->LineButton->click();
    QApplication::processEvents();
    const QImage image = w->grab().toImage();
    EXPECT_FALSE(image.isNull());
    const QString dir = qEnvironmentVariable("VX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        image.save(dir + "/picture-window.png");
}

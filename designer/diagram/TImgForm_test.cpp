/*
 * Drives the picture window through its buttons, menu entries and files, and checks what its two
 * pages, the document and the written output then hold. Every test but the last runs in a fixture
 * that builds a main window over a temporary folder and answers message boxes itself; some use the
 * window that main window made, others construct their own TImgForm on it. Names and titles reach
 * the window through RefreshFromConfiguration, and edits travel back into main->Doc. The last test
 * replaces the main window with a small PictureWindowOwner. The print tests call PDF command-line
 * tools and compare pixels.
 */
#include "designer/diagram/Figures.h"
#include "designer/diagram/TForm_IO_Names.h"
#include "designer/diagram/TImgForm.h"
#include "designer/diagram/TKytk_KaavioForm.h"
#include "designer/diagram/TKytk_KuvaForm.h"
#include "designer/document/IniFile.h"
#include "designer/main/TMainForm.h"
#include "tests/support/QtTestApplication.h"

#include "platform/MessageAnswers.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace designer;

// Gives each test its own folder, main window and record of messages. Members are destroyed in
// reverse order, so the answerer, whose lambda writes to messages and said, goes before them, and
// the folder goes last, after the windows that may write settings into it.
struct PictureWindowFixture : ::testing::Test {
    QTemporaryDir folder;
    int messages = 0;
    std::vector<QString> said; // caption|text of each box
    std::unique_ptr<platform::ui::ScopedAnswerer> answerer;
    std::unique_ptr<TMainForm> main;

    void SetUp() override {
        // The program path used below lies in this folder, and the settings file VX310Designer.INI
        // is placed beside that path, so the folder has to exist before a window is built.
        QDir(folder.path()).mkpath("Configurator");
        // Installed before the main window is built, so that a box raised during its construction
        // is recorded too. Each box gets OK at once; a test that expects silence checks that
        // messages is still 0.
        answerer = std::make_unique<platform::ui::ScopedAnswerer>(
            platform::ui::Answerer([this](const platform::ui::MessageRequest& r) {
                ++messages;
                said.push_back(r.caption + u'|' + r.text);
                return platform::IDOK;
            }));
        // Called without a program path, so the window the main window makes keeps no place or
        // page between tests and starts on the terminal picture. Tests about settings construct
        // their own TImgForm with a path instead.
        InstallPictureWindow();
        MainFormOptions o;
        const QString programPath = folder.path() + "/Configurator/VX310Designer";
        o.arguments = {programPath};
        o.programPath = programPath;
        o.connectToHub = false;
        o.splashWaits = false;
        main = std::make_unique<TMainForm>(o);
    }
    // The main window, and the picture window it owns, must go while the services are still in
    // place. Services() is shared by the whole process, so it is emptied afterwards and the next
    // test starts from its own installation.
    void TearDown() override {
        main.reset();
        Services() = {};
    }
    // Gives null both when the main window holds no picture window and when it holds one of
    // another type, which is why the tests assert on the result before using it.
    TImgForm* Window() const { return dynamic_cast<TImgForm*>(main->ImgForm.get()); }
};

// Follows one window through opening, closing and reopening. The button's checked state and
// PictureShown must agree with the window's visibility after each step, because the same button
// both opens and closes it.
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
    ASSERT_NE(w->Kytk_KuvaForm(), nullptr);
    // The terminal picture is the page shown first.
    EXPECT_TRUE(w->Kytk_KuvaForm()->isVisible());
    EXPECT_FALSE(w->Kytk_KaavioForm()->isVisible());
    EXPECT_TRUE(w->Refreshed());
    // Moves away from the page shown first. Without this step the last check could not tell a
    // window that kept its page from one that went back to its starting page.
    w->NaytaKaavioBtn->click();

    // Closing the window hides it through the main window; showing it again keeps it.
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(main->PictureShown);
    EXPECT_FALSE(main->ShowImageBtn->isChecked());
    main->ShowImageBtnClick();
    // The same pointer proves that closing hid the window and did not destroy it, so the page, the
    // diagram and the switches survive a close.
    EXPECT_EQ(Window(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->VisiblePage(), w->Kytk_KaavioForm());
}

TEST_F(PictureWindowFixture, ToolButtonsSetThePagesToolAndAllMayBeUp) {
    main->ShowImageBtnClick();
    TImgForm* w = Window();
    ASSERT_NE(w, nullptr);
    w->NaytaKaavioBtn->click(); // the tools belong to the diagram page
    EXPECT_EQ(w->ToolDown(), DiagramTool::Select);
    // Select stands last on purpose. It is down at the start, and a click on a button that is down
    // raises it, so clicking it first would give DiagramTool::None and not Select.
    const std::pair<QToolButton*, DiagramTool> cases[] = {
        {w->TextButton, DiagramTool::Text},     {w->LineButton, DiagramTool::Line},
        {w->BoxButton, DiagramTool::Box},       {w->PointButton, DiagramTool::Point},
        {w->GroundButton, DiagramTool::Ground}, {w->SelectButton, DiagramTool::Select}};
    for (const auto& [button, tool] : cases) {
        button->click();
        EXPECT_EQ(w->ToolDown(), tool) << button->objectName().toStdString();
        // ToolDown alone could hide a second pressed button, so the pressed ones are counted as
        // well: after a click on a raised tool exactly one of the six may be down.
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
    // This window is separate from the one the main window owns. It has had no refresh, so its
    // tables and titles pointers are still null and a title edit has nowhere to go.
    TImgForm w(main.get());
    main->Doc.Modified = false;
    QLineEdit* date = w.Kytk_KaavioForm()->TitleEdit("PvmEdit");
    ASSERT_NE(date, nullptr);
    date->setText("1.2.2026");
    EXPECT_FALSE(main->Doc.Modified);
    EXPECT_TRUE(main->Doc.ImgLabels[IMGLABELS::Date].isEmpty());

    // Hands over addresses, not copies: the window writes later edits straight into this ImgLabels
    // object, so the labels must live as long as the window uses them.
    w.RefreshFromConfiguration(&main->Doc.PointTables, &main->Doc.ImgLabels);
    date->setText("2.3.2026");
    EXPECT_TRUE(main->Doc.Modified);
    EXPECT_EQ(main->Doc.ImgLabels[IMGLABELS::Date], "2.3.2026");
    EXPECT_TRUE(main->Doc.ImgLabels[IMGLABELS::Designer].isEmpty());
}

TEST_F(PictureWindowFixture, BatteryBackupPressesAndLocksTheTransformer) {
    TImgForm w(main.get());
    EXPECT_FALSE(w.Kytk_KaavioForm()->BatteryBackupShown());
    // The transformer is down in the design state. It is raised first, so that finding it down
    // after the battery click shows that the battery pressed it. setChecked emits no clicked
    // signal, so only the button's own state changes here.
    w.MuuntajaBtn->setChecked(false);
    w.Akkuvarmistus->click();
    EXPECT_TRUE(w.Kytk_KaavioForm()->BatteryBackupShown());
    EXPECT_TRUE(w.MuuntajaBtn->isChecked());
    EXPECT_FALSE(w.MuuntajaBtn->isEnabled());
    w.Akkuvarmistus->click();
    EXPECT_FALSE(w.Kytk_KaavioForm()->BatteryBackupShown());
    // Raising the battery backup unlocks the transformer but does not bring back its earlier
    // state: it was up before the battery was pressed and is down now.
    EXPECT_TRUE(w.MuuntajaBtn->isChecked());
    EXPECT_TRUE(w.MuuntajaBtn->isEnabled());
}

TEST_F(PictureWindowFixture, TheConnectionRoleDecidesModemOrAdapter) {
    TImgForm w(main.get());
    // Asks isHidden and not isVisible, because this window is never shown. Children of a window
    // that is not shown report isVisible false whatever their state, while isHidden tells whether
    // the control itself was hidden.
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

    // A VXnet connection outranks the master role when both are reported, so this check can bring
    // the modem back only if it also clears the VXnet choice.
    main->CBMasterDev->setChecked(true);
    // Null pointers mean that the tables and titles from the previous refresh stay in use; only
    // the role and the names are read again.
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
        // The saving window lives in its own block and is gone before the second one is built, so
        // whatever the second window shows can only come from the file or from the design state.
        TImgForm w(main.get());
        w.Akkuvarmistus->click();
        w.ModbusBtn->click();
        ASSERT_TRUE(w.SaveDiagramFile(path));
    }
    TImgForm w(main.get());
    // Confirms that a new window starts with the battery up, so the checks after loading measure
    // the file and not a state that was there already.
    EXPECT_FALSE(w.Akkuvarmistus->isChecked());
    ASSERT_TRUE(w.LoadDiagramFile(path));
    EXPECT_TRUE(w.Akkuvarmistus->isChecked());
    EXPECT_TRUE(w.Kytk_KaavioForm()->BatteryBackupShown());
    EXPECT_FALSE(w.MuuntajaBtn->isEnabled());
    EXPECT_TRUE(w.ModbusBtn->isChecked());
    EXPECT_FALSE(w.Vayla_Btn->isChecked());
    EXPECT_FALSE(w.GSM_Btn->isChecked());
    EXPECT_TRUE(w.MuuntajaBtn->isChecked());
    // The saved file has the battery and the adapter down, and loading has to carry that through
    // to both pages: the battery locks the transformer, and the adapter gives the shared modem
    // panel its own caption.
    EXPECT_TRUE(w.Kytk_KaavioForm()->FixedControl("MuuntajaVek")->isHidden());
    EXPECT_FALSE(w.Kytk_KuvaForm()->Akku->isHidden());
    EXPECT_TRUE(w.Kytk_KuvaForm()->BatHidden1->isHidden());
    EXPECT_EQ(w.Kytk_KuvaForm()->GsmModem->Caption(), "AD300 sovitin");

    // A missing file leaves the design states, not the last file's.
    EXPECT_FALSE(w.LoadDiagramFile(folder.path() + "/missing.drw"));
    // Loading has failed here, yet the switches have changed: battery and adapter are up, bus,
    // modem and transformer down. A caller must not take a false result to mean that the window
    // was left as it was.
    EXPECT_FALSE(w.Akkuvarmistus->isChecked());
    EXPECT_TRUE(w.MuuntajaBtn->isEnabled());
    EXPECT_FALSE(w.ModbusBtn->isChecked());
    EXPECT_TRUE(w.Vayla_Btn->isChecked());
    EXPECT_TRUE(w.GSM_Btn->isChecked());
    EXPECT_TRUE(w.Kytk_KuvaForm()->Akku->isHidden());

    // So does a new diagram.
    ASSERT_TRUE(w.LoadDiagramFile(path));
    w.NewDiagram();
    EXPECT_FALSE(w.Akkuvarmistus->isChecked());
    EXPECT_TRUE(w.Vayla_Btn->isChecked());
    EXPECT_FALSE(w.ModbusBtn->isChecked());
}

TEST_F(PictureWindowFixture, PageButtonsAndMenuSwitchPagesAndBothButtonsMayBeUp) {
    TImgForm w(main.get());
    w.resize(1000, 600); // room for every button of the toolbar
    w.show();
    auto toolsShown = [&w] { return w.DrawingToolsShown(); };
    // The page shown and the two page buttons are separate states, since the buttons do not form
    // an exclusive pair. That is why each step below checks VisiblePage as well as the checked
    // flags.
    EXPECT_EQ(w.VisiblePage(), w.Kytk_KuvaForm());
    EXPECT_TRUE(w.NaytaKuvaBtn->isChecked());
    EXPECT_TRUE(w.Kytkentkuva1->isChecked());
    EXPECT_FALSE(toolsShown());
    // The accessory switches are never hidden.
    EXPECT_TRUE(w.Akkuvarmistus->isVisible());
    EXPECT_TRUE(w.GSM_Btn->isVisible());

    w.NaytaKaavioBtn->click();
    EXPECT_EQ(w.VisiblePage(), w.Kytk_KaavioForm());
    EXPECT_FALSE(w.NaytaKuvaBtn->isChecked());
    EXPECT_TRUE(w.Kytkentkaavio1->isChecked());
    EXPECT_FALSE(w.Kytkentkuva1->isChecked());
    EXPECT_TRUE(toolsShown());

    // Pressing the button that is down raises it and still shows its page.
    w.NaytaKaavioBtn->click();
    EXPECT_FALSE(w.NaytaKuvaBtn->isChecked());
    EXPECT_FALSE(w.NaytaKaavioBtn->isChecked());
    EXPECT_EQ(w.VisiblePage(), w.Kytk_KaavioForm());
    EXPECT_TRUE(toolsShown());

    // The menu entries press their page's button and raise the other.
    w.Kytkentkuva1->trigger();
    EXPECT_EQ(w.VisiblePage(), w.Kytk_KuvaForm());
    EXPECT_TRUE(w.NaytaKuvaBtn->isChecked());
    EXPECT_FALSE(w.NaytaKaavioBtn->isChecked());
    EXPECT_TRUE(w.Kytkentkuva1->isChecked());
    EXPECT_FALSE(w.Kytkentkaavio1->isChecked());
    w.Kytkentkaavio1->trigger();
    EXPECT_EQ(w.VisiblePage(), w.Kytk_KaavioForm());
    EXPECT_TRUE(w.NaytaKaavioBtn->isChecked());
    EXPECT_FALSE(w.NaytaKuvaBtn->isChecked());
    EXPECT_TRUE(w.Kytkentkaavio1->isChecked());
}

TEST_F(PictureWindowFixture, TheTerminalPictureShowsTheConfiguredNames) {
    TImgForm w(main.get());
    TKytk_KuvaForm& k = *w.Kytk_KuvaForm();
    EXPECT_EQ(k.Page()->size(), QSize(810, 494));
    // Before the first refresh the panels still carry their design caption. The pointer check also
    // shows that every slot of the array was filled when the page was built.
    for (TerminalPanel* panel : k.terminalPanels) {
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->Caption(), " 24 VAC") << panel->objectName().toStdString();
    }
    // Samples of the fixed layout, in page coordinates. They guard the places that the background
    // picture expects: a panel that moves would no longer sit on its terminal.
    EXPECT_EQ(k.Panel_M[0]->geometry(), QRect(14, 140, 250, 18));
    EXPECT_EQ(k.Panel_R[5]->geometry(), QRect(522, 111, 240, 18));
    EXPECT_EQ(k.Panel_D[4]->geometry(), QRect(364, 99, 15, 79));
    EXPECT_EQ(k.Panel_D[3]->geometry(), QRect(417, 202, 15, 79));

    Tables& t = main->Doc.PointTables;
    struct Case {
        int input;
        int code;
        const char* caption;
    };
    // The usage code picks the suffix after the name. Codes 64, 70 and 72 give "(avautuva)", 65,
    // 71 and 73 give "(sulkeutuva)", and code 1 leaves the bare name. For input 3 with code 65 the
    // caption becomes " Ovi (sulkeutuva)".
    const Case cases[] = {{0, 64, " Ovi (avautuva)"},
                          {1, 70, " Ovi (avautuva)"},
                          {2, 72, " Ovi (avautuva)"},
                          {3, 65, " Ovi (sulkeutuva)"},
                          {4, 71, " Ovi (sulkeutuva)"},
                          {5, 73, " Ovi (sulkeutuva)"},
                          {6, 1, " Ovi"}};
    for (const Case& c : cases) {
        t.measure[c.input].name = "Ovi";
        t.measure[c.input].usage = c.code;
    }
    t.ysignal[1].name = "Venttiili";
    t.relay[2].name = "Pumppu";
    t.led[1].name = "Hälytys";
    main->LaitetunnusEdit->setText("");
    w.RefreshFromConfiguration(&t, &main->Doc.ImgLabels);
    for (const Case& c : cases)
        EXPECT_EQ(k.Panel_M[c.input]->Caption(), QString::fromUtf8(c.caption)) << c.input;
    // An input without a name gets the single leading space and no suffix. Relay captions start
    // with five spaces, and an unnamed relay panel stays visible, unlike an unnamed LED panel.
    EXPECT_EQ(k.Panel_M[7]->Caption(), " ");
    EXPECT_EQ(k.Panel_Y[0]->Caption(), " ");
    EXPECT_EQ(k.Panel_Y[1]->Caption(), " Venttiili");
    EXPECT_EQ(k.Panel_R[2]->Caption(), "     Pumppu");
    EXPECT_EQ(k.Panel_R[0]->Caption(), "     ");
    EXPECT_FALSE(k.Panel_R[0]->isHidden());
    EXPECT_EQ(k.LaitetunnusLbl->text(), "Laitetunnus: ");
    // Only LED 1 has a name at this point, so of the eight LED panels just Panel_D[1] may be
    // visible.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(k.Panel_D[i]->isHidden(), i != 1) << i;
    EXPECT_EQ(k.PaintBox[1]->LedName(), QString::fromUtf8("Hälytys"));

    // Naming a LED and refreshing shows its panel; the identifier follows the edit.
    t.led[6].name = "Kesä";
    main->LaitetunnusEdit->setText("AB12");
    w.RefreshFromConfiguration(nullptr, nullptr);
    EXPECT_FALSE(k.Panel_D[6]->isHidden());
    EXPECT_EQ(k.LaitetunnusLbl->text(), "Laitetunnus: AB12");

    // The name is painted upwards inside its box.
    const QImage led = k.PaintBox[1]->grab().toImage();
    int dark = 0;
    for (int y = 0; y < led.height(); ++y)
        for (int x = 0; x < led.width(); ++x)
            dark += qGray(led.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(dark, 20);
}

namespace {

// What both pages show of the accessories.
struct Seen {
    // Seen is filled by position, so the order of these fields is a contract: the rows of the case
    // table, the list in SeenIn and the flags printed by operator<< all follow it. A new field has
    // to be added in each of them and in SameSeen.
    bool battery, bus, gsm, transformer, modbus, transformerEnabled;
    // Diagram page.
    bool muuntajaVek, gsmPicture, socketNote, modemPower, busPicture, adapter, mains;
    // Terminal picture.
    bool akku, batCovers, rs485, busCovers, modemPanel, modemCovers;
    // Points at bytes owned elsewhere: a string literal in the case table, or the static buffer in
    // SeenIn.
    const char* modemCaption;
};

// Prints the flags as a row of digits in field order, so a failed row can be laid over the
// expected one digit by digit. The design state comes out as "0111010110101011010 Modeemi".
std::ostream& operator<<(std::ostream& o, const Seen& s) {
    const bool flags[] = {s.battery,     s.bus,        s.gsm,
                          s.transformer, s.modbus,     s.transformerEnabled,
                          s.muuntajaVek, s.gsmPicture, s.socketNote,
                          s.modemPower,  s.busPicture, s.adapter,
                          s.mains,       s.akku,       s.batCovers,
                          s.rs485,       s.busCovers,  s.modemPanel,
                          s.modemCovers};
    for (bool f : flags)
        o << (f ? '1' : '0');
    return o << ' ' << s.modemCaption;
}

// Reads both pages into one flat record. Controls that must change together are compared with each
// other first, so that one flag can stand for the pair. The window need not be shown, because the
// state is taken from isHidden.
Seen SeenIn(TImgForm& w) {
    TKytk_KaavioForm& d = *w.Kytk_KaavioForm();
    TKytk_KuvaForm& k = *w.Kytk_KuvaForm();
    auto shown = [&d](const char* name) {
        return !d.FixedControl(QString::fromLatin1(name))->isHidden();
    };
    // Static, so that the caption's bytes outlive the call. The next call overwrites them, so a
    // Seen returned from here must be used before SeenIn runs again.
    static QByteArray caption;
    caption = k.GsmModem->Caption().toUtf8();
    const bool note = shown("Label_Modem2");
    // If a pair falls apart the test fails here, before the comparison: the flag recorded for the
    // pair would otherwise hide the half that went wrong.
    EXPECT_EQ(shown("Label_Modem5"), note);
    EXPECT_EQ(k.BatHidden1->isHidden(), k.BatHidden2->isHidden());
    EXPECT_EQ(k.BusHidden1->isHidden(), k.BusHidden2->isHidden());
    EXPECT_EQ(k.ModemHidden1->isHidden(), k.ModemHidden2->isHidden());
    EXPECT_EQ(shown("Modb1"), shown("Modb6"));
    EXPECT_EQ(shown("VAYLA"), shown("PaintBox2"));
    return {w.Akkuvarmistus->isChecked(),
            w.Vayla_Btn->isChecked(),
            w.GSM_Btn->isChecked(),
            w.MuuntajaBtn->isChecked(),
            w.ModbusBtn->isChecked(),
            w.MuuntajaBtn->isEnabled(),
            shown("MuuntajaVek"),
            shown("GSMModem"),
            note,
            shown("GSMMod_Pow"),
            shown("VAYLA"),
            shown("Modb1"),
            shown("SyottoLabel"),
            !k.Akku->isHidden(),
            !k.BatHidden1->isHidden(),
            !k.RS485->isHidden(),
            !k.BusHidden1->isHidden(),
            !k.GsmModem->isHidden(),
            !k.ModemHidden1->isHidden(),
            caption.constData()};
}

// Compares field by field and turns the captions into QByteArray, because comparing the const char
// pointers would compare addresses and not text.
bool SameSeen(const Seen& a, const Seen& b) {
    return std::tie(a.battery, a.bus, a.gsm, a.transformer, a.modbus, a.transformerEnabled,
                    a.muuntajaVek, a.gsmPicture, a.socketNote, a.modemPower, a.busPicture,
                    a.adapter, a.mains, a.akku, a.batCovers, a.rs485, a.busCovers, a.modemPanel,
                    a.modemCovers) == std::tie(b.battery, b.bus, b.gsm, b.transformer, b.modbus,
                                               b.transformerEnabled, b.muuntajaVek, b.gsmPicture,
                                               b.socketNote, b.modemPower, b.busPicture, b.adapter,
                                               b.mains, b.akku, b.batCovers, b.rs485, b.busCovers,
                                               b.modemPanel, b.modemCovers) &&
           QByteArray(a.modemCaption) == QByteArray(b.modemCaption);
}

} // namespace

// Clicks from the design state, one row per sequence, and what both pages then show.
TEST_F(PictureWindowFixture, AccessorySwitchesShowOnBothPages) {
    // The clicks are object names of toolbar buttons, pressed in order. In the row "battery down"
    // the transformer stays down but is disabled, the socket note gives way to the modem's power
    // picture, the mains label goes and the battery shows with its covers off. In "adapter, then
    // bus" the panel is hidden but keeps the caption "AD300 sovitin", since nothing wrote a new
    // one.
    struct Case {
        const char* name;
        std::vector<const char*> clicks;
        Seen seen;
    };
    //  battery bus gsm transformer modbus enabled | vek gsmPic note power busPic adapter mains |
    //  akku batCovers rs485 busCovers modemPanel modemCovers caption
    const Case cases[] = {
        {"design state", {}, {0, 1, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, "Modeemi"}},
        {"battery down", {"Akkuvarmistus"}, {1, 1, 1, 1, 0, 0, 0, 1, 0, 1,
                                             1, 0, 0, 1, 0, 1, 0, 1, 0, "Modeemi"}},
        {"battery down and up again",
         {"Akkuvarmistus", "Akkuvarmistus"},
         {0, 1, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, "Modeemi"}},
        {"transformer up", {"MuuntajaBtn"}, {0, 1, 1, 0, 0, 1, 1, 1, 1, 0,
                                             1, 0, 0, 0, 1, 1, 0, 1, 0, "Modeemi"}},
        {"transformer up, then battery",
         {"MuuntajaBtn", "Akkuvarmistus"},
         {1, 1, 1, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0, "Modeemi"}},
        {"transformer up, battery down and up: the transformer stays down",
         {"MuuntajaBtn", "Akkuvarmistus", "Akkuvarmistus"},
         {0, 1, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, "Modeemi"}},
        {"bus up", {"Vayla_Btn"}, {0, 0, 1, 1, 0, 1, 0, 1, 1, 0,
                                   0, 0, 1, 0, 1, 0, 1, 1, 0, "Modeemi"}},
        {"modem up", {"GSM_Btn"}, {0, 1, 0, 1, 0, 1, 0, 0, 0, 0,
                                   1, 0, 1, 0, 1, 1, 0, 0, 1, "Modeemi"}},
        {"adapter down: modem and bus go",
         {"ModbusBtn"},
         {0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 0, "AD300 sovitin"}},
        {"adapter, then modem", {"ModbusBtn", "GSM_Btn"}, {0, 0, 1, 1, 0, 1, 0, 1, 1, 0,
                                                           0, 0, 1, 0, 1, 0, 1, 1, 0, "Modeemi"}},
        {"adapter, then bus",
         {"ModbusBtn", "Vayla_Btn"},
         {0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, "AD300 sovitin"}},
        {"adapter down and up",
         {"ModbusBtn", "ModbusBtn"},
         {0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, "AD300 sovitin"}},
        // The shared panel stays while the modem is down (the adapter raised by the bus).
        {"modem up, adapter down, modem down, bus down",
         {"GSM_Btn", "ModbusBtn", "GSM_Btn", "Vayla_Btn"},
         {0, 1, 1, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, "Modeemi"}},
        {"battery with the modem up, then the modem down",
         {"GSM_Btn", "Akkuvarmistus", "GSM_Btn"},
         {1, 1, 1, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0, "Modeemi"}},
    };
    // A new window for every row, so each sequence starts from the design state and a row can be
    // moved or removed without touching the others.
    for (const Case& c : cases) {
        TImgForm w(main.get());
        for (const char* click : c.clicks) {
            // Looked up by object name, so renaming a button's object breaks the row here with the
            // name in the message, and not later with a null pointer.
            auto* button = w.findChild<QToolButton*>(QString::fromLatin1(click));
            ASSERT_NE(button, nullptr) << click;
            button->click();
        }
        // A click on the disabled transformer does nothing.
        if (!w.MuuntajaBtn->isEnabled())
            w.MuuntajaBtn->click();
        const Seen seen = SeenIn(w);
        EXPECT_TRUE(SameSeen(seen, c.seen))
            << c.name << "\n  got      " << seen << "\n  expected " << c.seen;
    }
}

TEST_F(PictureWindowFixture, TheConnectionRoleOnBothPages) {
    // A check of the terminal picture, where modem and adapter share one panel and differ only by
    // its caption. With neither role reported the panel is hidden and the covers take its place.
    TImgForm w(main.get());
    main->CBVXnetDev->setChecked(true);
    w.RefreshFromConfiguration(&main->Doc.PointTables, &main->Doc.ImgLabels);
    EXPECT_EQ(w.Kytk_KuvaForm()->GsmModem->Caption(), "AD300 sovitin");
    EXPECT_FALSE(w.Kytk_KuvaForm()->GsmModem->isHidden());
    EXPECT_TRUE(w.Kytk_KuvaForm()->RS485->isHidden());
    main->CBMasterDev->setChecked(true);
    w.RefreshFromConfiguration(nullptr, nullptr);
    EXPECT_EQ(w.Kytk_KuvaForm()->GsmModem->Caption(), "Modeemi");
    EXPECT_FALSE(w.Kytk_KuvaForm()->GsmModem->isHidden());
    main->CBSlaveDev->setChecked(true);
    w.RefreshFromConfiguration(nullptr, nullptr);
    EXPECT_TRUE(w.Kytk_KuvaForm()->GsmModem->isHidden());
    EXPECT_FALSE(w.Kytk_KuvaForm()->ModemHidden1->isHidden());
}

TEST_F(PictureWindowFixture, WindowPlaceFromTheSettingsOrBesideTheMainWindow) {
    const QString programPath = folder.path() + "/Configurator/VX310Designer";
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    main->move(area.left() + 500, area.top() + 40);
    main->resize(340, 500);
    // Read back after the resize, because the main window may refuse a height below its minimum.
    // The picture window copies the height it really has.
    const int h = main->height(); // no lower than its font allows
    // Allows one pixel each way, since halving an odd width or height rounds.
    auto centred = [&area](const QRect& r) {
        return std::abs(r.center().x() - area.center().x()) <= 1 &&
               std::abs(r.center().y() - area.center().y()) <= 1;
    };
    struct Case {
        const char* name;
        std::optional<WindowPlace> stored;
        int mainLeft;
        QRect expected; // empty: centred, with the size given
        QSize size;
    };
    // A new window is 466 wide, as high as the main window, and stands against its left side: with
    // the main window 500 from the left edge it starts at 500 - 466 = 34. At 100 there is no room,
    // as 100 - 466 is negative, and it is centred. A stored size of 0 counts as nothing stored,
    // and a negative stored corner keeps the size but centres the window.
    const Case cases[] = {
        {"no settings: beside the main window",
         std::nullopt,
         500,
         QRect(area.left() + 34, area.top() + 40, 466, h),
         {}},
        {"width and height 0",
         WindowPlace{200, 300, 0, 0},
         500,
         QRect(area.left() + 34, area.top() + 40, 466, h),
         {}},
        {"main window near the left edge: centred", std::nullopt, 100, {}, QSize(466, h)},
        {"stored place",
         WindowPlace{area.left() + 10, area.top() + 20, 400, 300},
         500,
         QRect(area.left() + 10, area.top() + 20, 400, 300),
         {}},
        {"stored negative left: centred", WindowPlace{-20, 20, 400, 300}, 500, {}, QSize(400, 300)},
        {"stored negative top: centred", WindowPlace{20, -5, 400, 300}, 500, {}, QSize(400, 300)},
    };
    const QString ini = folder.path() + "/Configurator/VX310Designer.INI";
    for (const Case& c : cases) {
        // Each row starts without a settings file, so a place stored by the row before cannot
        // stand in for the computed one.
        QFile::remove(ini);
        if (c.stored)
            IniFile(programPath).WriteDrawingFormPosition(*c.stored);
        // Moved before the window is constructed, because the constructor reads the main window's
        // place and does not follow it later.
        main->move(area.left() + c.mainLeft, area.top() + 40);
        auto w = std::make_unique<TImgForm>(main.get(), programPath);
        const QRect got(w->x(), w->y(), w->width(), w->height());
        if (c.expected.isEmpty()) {
            EXPECT_EQ(got.size(), c.size) << c.name;
            EXPECT_TRUE(centred(got)) << c.name << " at " << got.x() << "," << got.y();
        } else {
            EXPECT_EQ(got, c.expected) << c.name;
        }
        // Destroyed before the file is removed: a window with a program path leaves its place in
        // the settings when it goes, which would bring the file back after the removal.
        w.reset();
        QFile::remove(ini);
    }
}

// The default place is computed as for a new window, 600 - 466 = 134 from the left, but with too
// little room the rule differs: a new window is centred, while the menu command puts it at x 0 and
// keeps the main window's top.
TEST_F(PictureWindowFixture, RestoringTheDefaultSizeNearTheLeftEdgeGoesToLeftZero) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    main->move(area.left() + 600, area.top() + 30);
    main->resize(340, 520);
    const int h = main->height();
    TImgForm w(main.get());
    w.resize(700, 400);
    // Puts the window somewhere plainly different first, so the command has both a place and a
    // size to restore.
    w.move(10, 10);
    w.Palautaoletuskoko1->trigger();
    EXPECT_EQ(QRect(w.x(), w.y(), w.width(), w.height()),
              QRect(area.left() + 134, area.top() + 30, 466, h));
    main->move(area.left() + 100, area.top() + 30);
    w.Palautaoletuskoko1->trigger();
    EXPECT_EQ(w.x(), 0);
    EXPECT_EQ(w.y(), area.top() + 30);
    EXPECT_EQ(w.width(), 466);
}

TEST_F(PictureWindowFixture, MaximumSizeFollowsTheSheetShown) {
    TImgForm w(main.get());
    // The limit is the diagram sheet plus 30 across and 100 down, here 1084 by 857, and it holds
    // although the terminal picture is the page shown. The battery backup widens the sheet from
    // 1054 to 1182, so the limit grows to 1212 and shrinks again when it is raised.
    EXPECT_EQ(w.maximumSize(), QSize(1054 + 30, 757 + 100));
    w.Akkuvarmistus->click();
    EXPECT_EQ(w.maximumSize(), QSize(1182 + 30, 757 + 100));
    w.Akkuvarmistus->click();
    EXPECT_EQ(w.maximumSize(), QSize(1054 + 30, 757 + 100));
}

TEST_F(PictureWindowFixture, PlaceAndPageAreKeptInTheSettings) {
    const QString programPath = folder.path() + "/Configurator/VX310Designer";
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        TImgForm w(main.get(), programPath);
        EXPECT_EQ(w.VisiblePage(), w.Kytk_KuvaForm());
        w.move(area.left() + 15, area.top() + 25);
        w.resize(480, 350);
        w.NaytaKaavioBtn->click();
    }
    // Read after the block has ended, because the settings are complete only once the window has
    // been destroyed. The active page flag is true for the diagram and false for the terminal
    // picture.
    IniFile settings(programPath);
    EXPECT_EQ(settings.ReadDrawingFormPosition(),
              WindowPlace({area.left() + 15, area.top() + 25, 480, 350}));
    EXPECT_TRUE(settings.ReadDrawingActivePage());
    {
        TImgForm w(main.get(), programPath);
        EXPECT_EQ(w.VisiblePage(), w.Kytk_KaavioForm());
        EXPECT_TRUE(w.NaytaKaavioBtn->isChecked());
        EXPECT_TRUE(w.Kytkentkaavio1->isChecked());
        EXPECT_EQ(w.pos(), QPoint(area.left() + 15, area.top() + 25));
        w.NaytaKuvaBtn->click();
    }
    // Opens the settings anew, so the value comes from what the second window stored and not from
    // the object read above.
    EXPECT_FALSE(IniFile(programPath).ReadDrawingActivePage());
    // The section and keys as they stand in the file.
    QFile file(folder.path() + "/Configurator/VX310Designer.INI");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Reading and writing through the same class would agree even if a key were renamed, so the
    // section and key texts are checked in the file itself. The page value is 0 because the second
    // window was left on the terminal picture.
    EXPECT_TRUE(text.contains("[DRAWING FORM]"));
    EXPECT_TRUE(text.contains("Active Page kytkentakaavio=0"));
    EXPECT_TRUE(text.contains("Form width=480"));
}

TEST_F(PictureWindowFixture, TheIoNamesDialogRenamesAndRefreshes) {
    main->ShowImageBtnClick();
    TImgForm* w = Window();
    ASSERT_NE(w, nullptr);
    main->Doc.Modified = false;
    bool shown = false;
    // Takes the place of running the dialog modally: the page hands the dialog over, the lambda
    // fills it in and its result is returned. The cast to a reference throws if some other dialog
    // arrives.
    w->Kytk_KaavioForm()->SetDialogRunner([&shown](QDialog& dialog) {
        auto& names = dynamic_cast<TForm_IO_Names&>(dialog);
        shown = true;
        names.editM[1]->setText("Ulkolämpö");
        names.editD[2]->setText("Vika");
        names.Button_SaveClick();
        return dialog.result();
    });
    w->IO_Names->trigger();
    EXPECT_TRUE(shown);
    // Saving has to reach three places: the document's table, the captions of the terminal
    // picture, where the leading space is added, and the Modified flag. LED 2 gets its first name,
    // so its panel appears.
    EXPECT_EQ(main->Doc.PointTables.measure[1].name, QString::fromUtf8("Ulkolämpö"));
    EXPECT_EQ(w->Kytk_KuvaForm()->Panel_M[1]->Caption(), QString::fromUtf8(" Ulkolämpö"));
    EXPECT_FALSE(w->Kytk_KuvaForm()->Panel_D[2]->isHidden());
    EXPECT_TRUE(main->Doc.Modified);

    // Cancelled: nothing changes.
    main->Doc.Modified = false;
    w->Kytk_KaavioForm()->SetDialogRunner([](QDialog& dialog) {
        auto& names = dynamic_cast<TForm_IO_Names&>(dialog);
        // Changes an edit before rejecting, so the checks below show that edits stay in the dialog
        // until it is saved and do not go straight into the table.
        names.editM[1]->setText("Toinen");
        dialog.reject();
        return dialog.result();
    });
    w->IO_Names->trigger();
    EXPECT_EQ(main->Doc.PointTables.measure[1].name, QString::fromUtf8("Ulkolämpö"));
    EXPECT_FALSE(main->Doc.Modified);
}

namespace {

// Writes the labels directly and not through the title edits, so Modified is not set on the way
// and the test decides itself when to save.
void SetTitles(IMGLABELS& t) {
    t[IMGLABELS::TargetRow1] = "As Oy Koivurinne";
    t[IMGLABELS::TargetRow2] = "Koivutie 3";
    t[IMGLABELS::Date] = "4.5.2026";
    t[IMGLABELS::Designer] = "MV";
    t[IMGLABELS::DrawNo] = "K-17";
    t[IMGLABELS::Text] = "Lisätieto";
}

// The names stand in the order of IMGLABELS from TargetRow1 to DrawNo, so the list can be compared
// with one read by index from the labels.
QStringList TitleTexts(TImgForm& w) {
    QStringList out;
    for (const char* name :
         {"Kohde1Edit", "Kohde2Edit", "PvmEdit", "SuunnittelijaEdit", "PiirNroEdit"})
        out << w.Kytk_KaavioForm()->TitleEdit(QString::fromLatin1(name))->text();
    return out;
}

// A file that cannot be opened gives the same empty array as an empty file. Where that difference
// matters the caller first checks that the result is not empty.
QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(PictureWindowFixture, SaveAndOpenKeepTheDiagramItsTitlesAndSwitches) {
    const QString path = folder.path() + "/kohde.310";
    main->ShowImageBtnClick();
    TImgForm* w = Window();
    ASSERT_NE(w, nullptr);
    TKytk_KaavioForm& page = *w->Kytk_KaavioForm();
    // One object of every kind: a line, a rectangle, a text label, a sign and a name box.
    Diagram& d = page.diagram();
    // The figures are put straight into the page's diagram, without the mouse, so their
    // coordinates and pens are known exactly. The label and the sign below are placed through the
    // tools, because that path also runs their dialogs.
    d.figures.push_back(std::make_unique<TLine>(10, 20, 300, 40));
    d.figures.back()->SetPen(0, 2);
    d.figures.push_back(std::make_unique<TRectObj>(50, 60, 150, 160));
    d.figures.back()->SetPen(1, 1);
    main->RefreshPicture();
    w->NaytaKaavioBtn->click();
    for (const char* tool : {"TextButton", "PointButton"}) {
        w->findChild<QToolButton*>(tool)->click();
        page.SetDialogRunner([](QDialog& dialog) {
            dialog.accept();
            return int(QDialog::Accepted);
        });
        // Press and release at the same point make a plain click. The tool chosen above decides
        // what is placed, and the runner set just before accepts a dialog opened on the way with
        // its fields as they stand.
        page.PaintBox1MouseDown(Qt::LeftButton, QPoint(400, 500));
        page.PaintBox1MouseUp(Qt::LeftButton, QPoint(400, 500));
    }
    ASSERT_EQ(d.textBoxes.size(), 1u);
    ASSERT_EQ(d.symbols.size(), 1u);
    page.TitleEdit("SuunnittelijaEdit")->setText("MV");
    page.TitleEdit("PiirNroEdit")->setText("K-17");
    w->Akkuvarmistus->click();
    w->ModbusBtn->click();
    // The configuration goes to this path and the diagram to the same name with the ending drw, so
    // one save writes two files.
    main->Doc.FileName = path;
    ASSERT_TRUE(main->SaveConfigFile(false));
    EXPECT_FALSE(main->Doc.Modified);
    const QString drw = folder.path() + "/kohde.drw";
    const QByteArray written = FileBytes(drw);
    ASSERT_FALSE(written.isEmpty());
    // Checks bytes at a fixed offset in the file. Saving and loading could both move to another
    // layout and still agree with each other, and then only this line would notice.
    EXPECT_EQ(written.mid(909, 5), QByteArray("\x01\x00\x00\x01\x01", 5));

    // Open it again after a new configuration; the diagram comes back as it was.
    main->UusiLaite1Click();
    EXPECT_FALSE(main->Doc.Modified);
    EXPECT_TRUE(d.figures.empty());
    EXPECT_FALSE(w->Akkuvarmistus->isChecked());
    ASSERT_TRUE(main->OpenConfigFile(path));
    EXPECT_EQ(messages, 0);
    EXPECT_FALSE(main->Doc.Modified);
    EXPECT_EQ(d.figures.size(), 2u);
    EXPECT_EQ(d.textBoxes.size(), 1u);
    EXPECT_EQ(d.symbols.size(), 1u);
    EXPECT_TRUE(w->Akkuvarmistus->isChecked());
    EXPECT_TRUE(w->ModbusBtn->isChecked());
    EXPECT_FALSE(w->MuuntajaBtn->isEnabled());
    EXPECT_EQ(main->Doc.ImgLabels[IMGLABELS::Designer], "MV");
    EXPECT_EQ(main->Doc.ImgLabels[IMGLABELS::DrawNo], "K-17");
    EXPECT_EQ(page.TitleEdit("PiirNroEdit")->text(), "K-17");
    EXPECT_EQ(w->Kytk_KuvaForm()->Panel_M[0]->Caption(),
              " " + main->Doc.PointTables.measure[0].name);
    // Saved again unchanged, the diagram's bytes are the same.
    ASSERT_TRUE(main->SaveConfigFile(false));
    // Loading and saving again must not lose, reorder or round anything, so the bytes are compared
    // and not just the numbers of objects.
    EXPECT_EQ(FileBytes(drw), written);
}

TEST_F(PictureWindowFixture, OpenWithoutItsDiagramKeepsTheConfigurationsTitles) {
    const QString path = folder.path() + "/kohde.310";
    const QString drw = folder.path() + "/kohde.drw";
    SetTitles(main->Doc.ImgLabels);
    main->Doc.FileName = path;
    ASSERT_TRUE(main->SaveConfigFile(false));
    const QStringList expected = {"As Oy Koivurinne", "Koivutie 3", "4.5.2026", "MV", "K-17"};
    struct Case {
        const char* name;
        QByteArray drw; // empty: no file
        int messages;
    };
    // A missing diagram is normal and passes without a word, while a file that cannot be read as
    // one gives a single message. In both cases the configuration still opens and keeps its own
    // titles.
    const Case cases[] = {{"no diagram", {}, 0}, {"a file that is not a diagram", "roskaa", 1}};
    for (const Case& c : cases) {
        // The save at the end of the previous pass wrote a diagram here again, so it is removed
        // for each case.
        QFile::remove(drw);
        if (!c.drw.isEmpty()) {
            QFile f(drw);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.drw);
        }
        main->UusiLaite1Click();
        // Starts the count anew, so that only boxes raised by opening the file are counted.
        messages = 0;
        ASSERT_TRUE(main->OpenConfigFile(path)) << c.name;
        EXPECT_EQ(messages, c.messages) << c.name;
        EXPECT_FALSE(main->Doc.Modified) << c.name;
        QStringList labels;
        // Walks the labels by index, which relies on the five title rows having consecutive values
        // from TargetRow1 to DrawNo.
        for (int i = IMGLABELS::TargetRow1; i <= IMGLABELS::DrawNo; ++i)
            labels << main->Doc.ImgLabels[i];
        EXPECT_EQ(labels, expected) << c.name;
        ASSERT_NE(Window(), nullptr);
        EXPECT_EQ(TitleTexts(*Window()), expected) << c.name;
        // The next save writes the titles back, not wiped ones.
        ASSERT_TRUE(main->SaveConfigFile(false)) << c.name;
        const QByteArray config = FileBytes(path);
        EXPECT_TRUE(config.contains("K-17")) << c.name;
        EXPECT_TRUE(config.contains("4.5.2026")) << c.name;
    }
}

TEST_F(PictureWindowFixture, AnOlderDiagramBesideTheConfigurationIsRead) {
    const QString path = folder.path() + "/vanha.310";
    main->Doc.FileName = path;
    ASSERT_TRUE(main->SaveConfigFile(false));
    // Saving has just written a diagram of the new kind. It is removed so that the older file made
    // below is the only diagram beside the configuration.
    QFile::remove(folder.path() + "/vanha.drw");
    // The headerless layout: seven 100-byte title fields, three empty lists, three masks.
    QByteArray drv(715, '\0');
    const char* texts[] = {"Vanha kohde", "Vanha katu", "1.2.1999", "AB", "7", "FIRMA", "Tie 2"};
    // Each text overwrites as many bytes as it is long, so the array stays at 715 bytes and the
    // zero fill ends every string. Text number 2 starts at byte 200.
    for (int i = 0; i < 7; ++i)
        drv.replace(i * 100, qsizetype(strlen(texts[i])), texts[i]);
    {
        QFile f(folder.path() + "/vanha.drv");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(drv);
    }
    main->UusiLaite1Click();
    ASSERT_TRUE(main->OpenConfigFile(path));
    EXPECT_EQ(messages, 0);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(TitleTexts(*Window()),
              QStringList({"Vanha kohde", "Vanha katu", "1.2.1999", "AB", "7"}));
    // Titles found in the diagram replace those of the configuration, which was saved without
    // them, and this counts as loading, so Modified stays false.
    EXPECT_EQ(main->Doc.ImgLabels[IMGLABELS::TargetRow1], "Vanha kohde");
    EXPECT_FALSE(main->Doc.Modified);
    // The next save writes the new file and leaves the old one alone.
    ASSERT_TRUE(main->SaveConfigFile(false));
    EXPECT_TRUE(QFileInfo::exists(folder.path() + "/vanha.drw"));
    EXPECT_EQ(FileBytes(folder.path() + "/vanha.drv"), drv);
}

TEST_F(PictureWindowFixture, AFailedDiagramSaveIsShownAndKeepsTheConfigurationUnsaved) {
    const QString sub = folder.path() + "/lukittu";
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString path = sub + "/kohde.310";
    main->Doc.FileName = path;
    // A first save that succeeds shows that folder and path are fine, so the failure below can
    // only come from the obstacle put in the diagram's place.
    ASSERT_TRUE(main->SaveConfigFile(false));
    // The diagram's place is taken by a folder, so its file cannot be written.
    ASSERT_TRUE(QFile::remove(sub + "/kohde.drw"));
    // The inner folder x keeps kohde.drw from being empty, so it cannot simply be removed as an
    // empty folder to make room for the file.
    ASSERT_TRUE(QDir().mkpath(sub + "/kohde.drw/x"));
    QString shown;
    // Takes over from the fixture's answerer until the end of the test and keeps the text, since
    // the message must name the file that failed. It is declared after shown, so it is gone before
    // the string it writes to.
    platform::ui::ScopedAnswerer answers(
        platform::ui::Answerer([&shown](const platform::ui::MessageRequest& r) {
            shown = r.text;
            return platform::IDOK;
        }));
    main->Doc.Modified = true;
    // The configuration file itself is written, as the last check shows, but the save as a whole
    // counts as failed: Modified and the star in the title must stay, so that the user still sees
    // unsaved work.
    EXPECT_FALSE(main->SaveConfigFile(false));
    EXPECT_TRUE(shown.contains("kohde.drw")) << shown.toStdString();
    EXPECT_TRUE(main->Doc.Modified);
    EXPECT_TRUE(main->windowTitle().contains('*'));
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(PictureWindowFixture, ANewConfigurationIsNotMarkedModifiedByItsDiagram) {
    main->ShowImageBtnClick();
    ASSERT_NE(Window(), nullptr);
    main->Doc.Modified = false;
    main->UusiLaite1Click();
    EXPECT_FALSE(main->Doc.Modified);
    // The user's title edit and the owner copy still count.
    Window()->Kytk_KaavioForm()->TitleEdit("SuunnittelijaEdit")->setText("KL");
    EXPECT_TRUE(main->Doc.Modified);
    EXPECT_EQ(main->Doc.ImgLabels[IMGLABELS::Designer], "KL");
    main->Doc.Modified = false;
    main->OmistajaEdit->clear();
    // Sends key presses and does not use setText, because a line edit reports textEdited only for
    // typing. The owner's name is then copied into the first target row.
    QTest::keyClicks(main->OmistajaEdit, "Uusi omistaja");
    EXPECT_TRUE(main->Doc.Modified);
    EXPECT_EQ(main->Doc.ImgLabels[IMGLABELS::TargetRow1], "Uusi omistaja");
}

// The window as a user sees it; VX_SCREENSHOT_DIR keeps the picture for a look.
TEST_F(PictureWindowFixture, WindowPaints) {
    const QString dir = qEnvironmentVariable("VX_SCREENSHOT_DIR");
    // With the variable unset dir is empty and nothing is saved, but each picture is still checked
    // for having been made.
    auto keep = [&dir](const QImage& image, const char* name) {
        EXPECT_FALSE(image.isNull()) << name;
        if (!dir.isEmpty())
            image.save(dir + "/" + name);
    };
    Tables& t = main->Doc.PointTables;
    const char* inputs[] = {"Ulkolämpötila", "Menovesi", "Paluuvesi",  "Huonelämpö",
                            "Ovi",           "",         "Käyttövesi", "Pumppuhälytys"};
    for (int i = 0; i < 8; ++i)
        t.measure[i].name = QString::fromUtf8(inputs[i]);
    t.measure[4].usage = 64;
    t.measure[7].usage = 73;
    t.ysignal[0].name = "Lämmitysventtiili";
    t.relay[0].name = "Lämmityspumppu";
    t.relay[3].name = "Ilmanvaihto";
    t.led[0].name = "Hälytys";
    t.led[5].name = "Kesä";
    main->LaitetunnusEdit->setText("AB12");
    main->OmistajaEdit->setText("As Oy Koivurinne");
    main->ShowImageBtnClick();
    TImgForm* w = Window();
    ASSERT_NE(w, nullptr);
    w->resize(900, 640);
    // Layout and paint events wait in the queue after a resize or click. They are handled before
    // each grab, so that the picture shows the new state and not the one before.
    QApplication::processEvents();
    const QImage on = w->grab().toImage();
    keep(on, "terminal-picture-accessories-on.png");
    const QImage pageOn = w->Kytk_KuvaForm()->Page()->grab().toImage();

    w->Akkuvarmistus->click();
    w->ModbusBtn->click();
    QApplication::processEvents();
    keep(w->grab().toImage(), "terminal-picture-battery-modbus.png");
    // The adapter's first click raised the modem and the bus, and this second one raises the
    // adapter itself. With all three up, both places are covered.
    w->ModbusBtn->click();
    QApplication::processEvents();
    const QImage pageOff = w->Kytk_KuvaForm()->Page()->grab().toImage();
    keep(w->grab().toImage(), "terminal-picture-accessories-off.png");
    // The modem and bus places show the picture without their terminals: the covers paint.
    EXPECT_NE(pageOn.copy(QRect(254, 336, 35, 33)), pageOff.copy(QRect(254, 336, 35, 33)));
    EXPECT_NE(pageOn.copy(QRect(254, 373, 35, 31)), pageOff.copy(QRect(254, 373, 35, 31)));

    w->NaytaKaavioBtn->click();
    w->Kytk_KaavioForm()->horizontalScrollBar()->setValue(0);
    QApplication::processEvents();
    keep(w->grab().toImage(), "diagram-battery-no-accessories.png");
    // Raises the battery again and presses the bus and the modem, which were up, so the diagram
    // now has its accessories and the socket note, which is shown only without the battery backup.
    w->Akkuvarmistus->click();
    w->Vayla_Btn->click();
    w->GSM_Btn->click();
    QApplication::processEvents();
    keep(w->grab().toImage(), "diagram-accessories-on.png");
    // The socket note, as far as its labels show it, stays inside the modem's picture.
    const QWidget* modem = w->Kytk_KaavioForm()->FixedControl("GSMModem");
    for (const char* name : {"Label_Modem2", "Label_Modem3", "Label_Modem4", "Label_Modem5"}) {
        const auto* label = qobject_cast<const QLabel*>(w->Kytk_KaavioForm()->FixedControl(name));
        ASSERT_NE(label, nullptr) << name;
        // A label cuts its text at its own width, so the visible length is the smaller of the
        // label's width and the text's. The right end must stay more than two pixels inside the
        // edge of the modem's picture.
        const int shown =
            std::min(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        EXPECT_LT(label->x() + shown, modem->x() + modem->width() - 2) << name;
    }

    // The dialog is filled by hand and shown without running it modally, so the test goes on and
    // can grab both of its tabs.
    TForm_IO_Names names(w);
    names.FillNames(&t);
    names.show();
    QApplication::processEvents();
    keep(names.grab().toImage(), "io-names.png");
    names.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    keep(names.grab().toImage(), "io-names-outputs.png");
}

namespace {

// The window on its diagram page, shown smaller than the diagram, so that the page scrolls.
TImgForm* ShownSmall(TMainForm& main) {
    main.ShowImageBtnClick();
    auto* w = dynamic_cast<TImgForm*>(main.ImgForm.get());
    if (w) {
        w->NaytaKaavioBtn->click();
        // Narrower than the terminal picture and far smaller than the 1054 by 757 sheet, so both
        // scroll bars get a range to move in.
        w->resize(466, 500);
        QApplication::processEvents();
    }
    return w;
}

// Makes a printer that writes a PDF at 150 dots per inch, the same resolution at which the tests
// turn the page back into a picture, so printed and read pixels match one to one. The orientation
// is not set: choosing it is the window's task. The caller owns the printer.
std::unique_ptr<QPrinter> PdfPrinter(const QString& path) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setResolution(150);
    printer->setPageSize(QPageSize(QPageSize::A4));
    return printer;
}

// Returns a text ending in "failed" when the program is missing, runs over 60 seconds or ends with
// an error. An empty string would let a check that some text is absent pass without anything
// having been read.
QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("%1 failed").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST_F(PictureWindowFixture, DiagramCaptureIsWholeFromItsOriginWhateverTheScroll) {
    TImgForm* w = ShownSmall(*main);
    ASSERT_NE(w, nullptr);
    TKytk_KaavioForm* page = w->Kytk_KaavioForm();
    // The line ends at x 1200, past the 1182 of the wide sheet, and lies at y 772, below the
    // sheet's 757. It is seen whole only if the picture includes the margin that kMargin adds.
    page->diagram().figures.push_back(std::make_unique<TLine>(900, 772, 1200, 772));
    w->Akkuvarmistus->click(); // the wider sheet with the battery unit
    QApplication::processEvents();
    const QImage unscrolled = w->CaptureDiagram();
    ASSERT_FALSE(unscrolled.isNull());
    EXPECT_EQ(unscrolled.format(), QImage::Format_RGB888);
    // With a ratio of 1 a widget coordinate is also a pixel coordinate, whatever the scaling of
    // the screen, and the positions used below depend on that.
    EXPECT_EQ(unscrolled.devicePixelRatio(), 1.0);
    EXPECT_EQ(unscrolled.size(), page->PaintBox1()->size());
    EXPECT_EQ(unscrolled.width(), 1182 + TKytk_KaavioForm::kMargin);
    // The line's far end, beyond the sheet without the battery unit, and the unit itself.
    EXPECT_LT(qGray(unscrolled.pixel(1195, 772)), 64);
    int inkOfTheUnit = 0;
    for (int y = 100; y < 700; ++y)
        for (int x = 1070; x < 1180; ++x)
            inkOfTheUnit += qGray(unscrolled.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(inkOfTheUnit, 500);

    page->horizontalScrollBar()->setValue(300);
    page->verticalScrollBar()->setValue(120);
    // A scroll bar limits the value to its range. If the page had not really scrolled, the
    // comparison of the two pictures would prove nothing, so the values are asserted first.
    ASSERT_EQ(page->horizontalScrollBar()->value(), 300);
    ASSERT_EQ(page->verticalScrollBar()->value(), 120);
    const QImage scrolled = w->CaptureDiagram();
    EXPECT_EQ(scrolled, unscrolled);
    EXPECT_EQ(page->horizontalScrollBar()->value(), 300);
    EXPECT_EQ(page->verticalScrollBar()->value(), 120);
}

TEST_F(PictureWindowFixture, CaptureLeavesOutSelectionMarksAndTitleEditFrames) {
    TImgForm* w = ShownSmall(*main);
    ASSERT_NE(w, nullptr);
    TKytk_KaavioForm* page = w->Kytk_KaavioForm();
    page->diagram().figures.push_back(std::make_unique<TLine>(100, 450, 300, 450));
    TGraphicBase& line = *page->diagram().figures.back();
    // Taken before anything is selected or framed; it is the picture the second capture must equal
    // pixel for pixel.
    const QImage plain = w->CaptureDiagram();

    line.Select();
    QLineEdit* designer = page->TitleEdit("SuunnittelijaEdit");
    ASSERT_NE(designer, nullptr);
    designer->setFrame(true);
    const QImage image = w->CaptureDiagram();
    EXPECT_EQ(image, plain);
    // Capturing really drops the selection and does not restore it, while the edit's frame is put
    // back. Code that captures must not count on the selection afterwards.
    EXPECT_FALSE(line.IsSelected());
    // The frame is back for the screen.
    EXPECT_TRUE(designer->hasFrame());
    EXPECT_FALSE(page->TitleEdit("PvmEdit")->hasFrame());
    // The margin around the sheet is paper in the picture, the window colour on the screen.
    EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3), QColor(Qt::white));
    EXPECT_EQ(page->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Window));
    // The page must be left without a palette of its own, so that it goes on following the
    // application's colours after the white paper used for the picture.
    EXPECT_FALSE(page->testAttribute(Qt::WA_SetPalette));
    // If the application's window colour were white too, the check of the white margin could not
    // tell paper from window background.
    EXPECT_NE(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
}

TEST_F(PictureWindowFixture, CopyPutsTheDiagramOnTheClipboard) {
    TImgForm* w = ShownSmall(*main);
    ASSERT_NE(w, nullptr);
    // Emptied first, so that a picture left by another test cannot pass for the copy made here.
    QGuiApplication::clipboard()->clear();
    w->KopioiBtn->click();
    EXPECT_EQ(messages, 0);
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    // Converted before comparing, because the clipboard may give the image back in another pixel
    // format, and images of different formats are not equal even when they look alike.
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB888), w->CaptureDiagram());
}

TEST_F(PictureWindowFixture, ExportWritesTheCaptureAsBmpUnderTheNameRule) {
    TImgForm* w = ShownSmall(*main);
    ASSERT_NE(w, nullptr);
    QAction* save = w->Viebmpmuodossa1;
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), "Tallenna bmp-muodossa");
    const QString chosen = folder.path() + "/kuva";
    // The chosen name has no ending. The export must add .bmp and leave no file under the bare
    // name, which is checked further down.
    w->ChooseBmpName = [&](QWidget*) { return chosen; };
    save->trigger();
    EXPECT_EQ(messages, 0);
    const QString path = folder.path() + "/kuva.bmp";
    ASSERT_TRUE(QFile::exists(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(30);
    // Byte 28 of a BMP file holds the bits per pixel; 24 means full colour without a palette.
    EXPECT_EQ(quint8(header[28]), 24);
    const QImage back(path, "BMP");
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB888), w->CaptureDiagram());
    EXPECT_FALSE(QFile::exists(chosen));

    // Cancelled: nothing written, nothing said.
    w->ChooseBmpName = [](QWidget*) { return QString(); };
    save->trigger();
    EXPECT_EQ(messages, 0);
}

TEST_F(PictureWindowFixture, FailedExportSaysSo) {
    TImgForm* w = ShownSmall(*main);
    ASSERT_NE(w, nullptr);
    // The folder does not exist, so the name is accepted but the write fails, and exactly one box
    // with this caption and text must follow.
    w->ChooseBmpName = [&](QWidget*) { return folder.path() + "/no/such/folder/kuva.bmp"; };
    w->Viebmpmuodossa1->trigger();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "Virhe|Kuvan tallennus ei onnistunut");
}

TEST_F(PictureWindowFixture, PrintsTheDiagramShownLandscapeWithoutCodeOrPin) {
    // The service code and the PIN are filled in with known digits, so that their absence from the
    // printed page is a real finding and not the result of empty edits.
    main->HuoltokoodiEdit->setText("5823");
    main->PINEdit->setText("6491");
    main->OmistajaEdit->setText("As Oy Koivurinne");
    TImgForm* w = ShownSmall(*main);
    ASSERT_NE(w, nullptr);
    const QString pdf = folder.path() + "/kaavio.pdf";
    w->ChoosePrinter = [&](QWidget*) { return PdfPrinter(pdf); };
    // Menu and button alike; the menu's order as the user sees it.
    QStringList entries;
    for (QAction* a : w->menuBar()->actions().first()->menu()->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(entries.join(u'|'), "Tallenna bmp-muodossa|-|Tulosta|-|Sulje");
    w->Tulosta1->trigger();
    EXPECT_EQ(messages, 0);
    ASSERT_TRUE(QFile::exists(pdf));
    const QString info = RunTool("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QString::fromUtf8("VX-310 Kytkentäkuva"))) << info.toStdString();
    // The printer was made without an orientation, so the landscape size shows that the window
    // turned the page for the diagram.
    EXPECT_TRUE(info.contains("842 x 595 pts")) << info.toStdString(); // A4 landscape
    const QString text = RunTool("pdftotext", {pdf, "-"});
    EXPECT_FALSE(text.contains("failed"));
    EXPECT_FALSE(text.contains("5823"));
    EXPECT_FALSE(text.contains("6491"));
    // Also searches the raw file, which takes in document information that pdftotext does not
    // print.
    QFile bytes(pdf);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    EXPECT_FALSE(bytes.readAll().contains("5823"));

    // The page in the PDF: not blank where the layout puts the picture.
    const QString png = folder.path() + "/kaavio";
    RunTool("pdftoppm", {"-r", "150", "-png", "-singlefile", pdf, png});
    const QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), page.height());
    // A second printer, never painted on, only tells where the printable area lies. The window's
    // printer is gone by now, so the landscape orientation has to be set again by hand.
    auto printer = PdfPrinter(pdf);
    printer->setPageOrientation(QPageLayout::Landscape);
    const QRect paint = printer->pageLayout().paintRectPixels(150);
    const QImage capture = w->CaptureDiagram();
    const PicturePrintLayout layout =
        LayoutPicturePrint(PrintMode::WiringDiagram, paint.size(), capture.size(), {});
    // The comparison adds x and y of the capture to the picture's corner without scaling them,
    // which is right only when the layout's factor is 1.
    ASSERT_EQ(layout.k, 1);
    // The sheet's frame lines are dark in the capture; the same spots are dark on paper.
    int darkInCapture = 0, darkOnPaper = 0;
    // Samples every seventh pixel and takes the darkest of the 3 by 3 pixels around the same spot
    // on paper. The limit on paper is looser, 160 against 100, because a line spread over two
    // pixels turns grey.
    for (int y = 0; y < capture.height(); y += 7)
        for (int x = 0; x < capture.width(); x += 7)
            if (qGray(capture.pixel(x, y)) < 100) {
                ++darkInCapture;
                const QPoint at = paint.topLeft() + layout.picture.topLeft() + QPoint(x, y);
                // Where the paint rectangle falls between pixels, a line spreads over two.
                int darkest = 255;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        darkest = std::min(darkest, qGray(page.pixel(at + QPoint(dx, dy))));
                darkOnPaper += darkest < 160 ? 1 : 0;
            }
    EXPECT_GT(darkInCapture, 100);
    // Nine tenths must be found again: with 200 dark samples in the capture, more than 180 have to
    // be dark on paper. The check before it makes sure that there was ink to compare.
    EXPECT_GT(darkOnPaper, darkInCapture * 9 / 10);
    const QString dir = qEnvironmentVariable("VX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        page.save(dir + "/kytkentakaavio-ikkunasta.png");
}

TEST_F(PictureWindowFixture, PrintFailureAndCancelledPrint) {
    TImgForm* w = ShownSmall(*main);
    ASSERT_NE(w, nullptr);
    // A null printer means that the dialog was cancelled, which is not an error and brings no
    // message. A printer whose file cannot be created is one, and the single entry in said belongs
    // to it.
    w->ChoosePrinter = [](QWidget*) { return std::unique_ptr<QPrinter>(); };
    w->PrintConfBtn->click();
    EXPECT_EQ(messages, 0);
    w->ChoosePrinter = [&](QWidget*) {
        return PdfPrinter(folder.path() + "/no/such/folder/kaavio.pdf");
    };
    w->PrintConfBtn->click();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], QString::fromUtf8("Virhe|Tulostaminen epäonnistui"));
}

TEST_F(PictureWindowFixture, TheTerminalPictureIsCapturedWholeAndCopiedWhenShown) {
    main->ShowImageBtnClick();
    TImgForm* w = Window();
    ASSERT_NE(w, nullptr);
    w->resize(466, 400);
    QApplication::processEvents();
    ASSERT_EQ(w->VisiblePage(), w->Kytk_KuvaForm());
    const QImage unscrolled = w->TerminalPictureImage();
    // The page is 810 wide, but the picture takes 770 of it, in full height.
    EXPECT_EQ(unscrolled.size(), QSize(770, 494));
    w->Kytk_KuvaForm()->horizontalScrollBar()->setValue(200);
    w->Kytk_KuvaForm()->verticalScrollBar()->setValue(60);
    EXPECT_EQ(w->TerminalPictureImage(), unscrolled);
    QGuiApplication::clipboard()->clear();
    w->KopioiBtn->click();
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888),
              unscrolled);
}

namespace {

// The window on its terminal picture, scrolled away from the origin.
TImgForm* PictureShownScrolled(TMainForm& main) {
    main.ShowImageBtnClick();
    auto* w = dynamic_cast<TImgForm*>(main.ImgForm.get());
    if (!w)
        return nullptr;
    // Sets the state and then calls the handler. click() would toggle, and since this button is
    // normally down already it would come up; setChecked alone does not run the click handler.
    w->NaytaKuvaBtn->setChecked(true);
    w->NaytaKuvaBtnClick();
    w->resize(466, 400);
    QApplication::processEvents();
    TKytk_KuvaForm* k = w->Kytk_KuvaForm();
    k->horizontalScrollBar()->setValue(250);
    k->verticalScrollBar()->setValue(60);
    return w;
}

} // namespace

TEST_F(PictureWindowFixture, TerminalPictureIsTakenWholeFromItsOriginWhateverTheScroll) {
    // The two names lie far apart: the input panel starts at x 14 and the relay panel reaches 522
    // + 240 = 762. A view 466 wide cannot hold both, so they test that the whole picture is taken.
    main->Doc.PointTables.relay[5].name = "Pumppu";
    main->Doc.PointTables.measure[0].name = "Ulkolämpö";
    TImgForm* w = PictureShownScrolled(*main);
    ASSERT_NE(w, nullptr);
    TKytk_KuvaForm* k = w->Kytk_KuvaForm();
    ASSERT_EQ(k->horizontalScrollBar()->value(), 250);
    ASSERT_EQ(k->verticalScrollBar()->value(), 60);
    const QImage scrolled = w->TerminalPictureImage();
    EXPECT_EQ(scrolled.size(), QSize(770, 494));
    EXPECT_EQ(scrolled.format(), QImage::Format_RGB888);
    EXPECT_EQ(k->horizontalScrollBar()->value(), 250);
    EXPECT_EQ(k->verticalScrollBar()->value(), 60);
    k->horizontalScrollBar()->setValue(0);
    k->verticalScrollBar()->setValue(0);
    EXPECT_EQ(w->TerminalPictureImage(), scrolled);
    // The page as it is drawn, from its origin: the left names and the relay names both in it.
    const QImage page = k->Page()->grab().toImage().convertToFormat(QImage::Format_RGB888);
    // Cuts the page to the captured 770 by 494 from its origin; the remaining 40 pixels on the
    // right are not part of the picture.
    EXPECT_EQ(page.copy(0, 0, 770, 494), scrolled);

    // Copy and export take the picture shown.
    QGuiApplication::clipboard()->clear();
    w->KopioiBtn->click();
    EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888),
              scrolled);
    // The ending is given in capitals. It must be accepted as it is, without a second .bmp added,
    // or the file would not be found under this name.
    w->ChooseBmpName = [this](QWidget*) { return folder.path() + "/liittimet.BMP"; };
    w->Viebmpmuodossa1->trigger();
    EXPECT_EQ(
        QImage(folder.path() + "/liittimet.BMP", "BMP").convertToFormat(QImage::Format_RGB888),
        scrolled);
    EXPECT_EQ(messages, 0);
}

// Both page buttons up while the terminal picture is shown: the picture is what is printed.
TEST_F(PictureWindowFixture, PrintsTheTerminalPictureShownPortraitWithItsTitleBlock) {
    main->HuoltokoodiEdit->setText("5823");
    main->PINEdit->setText("6491");
    main->Doc.PointTables.relay[0].name = "Pumppu";
    TImgForm* w = PictureShownScrolled(*main);
    ASSERT_NE(w, nullptr);
    // The button was down, so the click raises it and neither page button is down. Printing must
    // therefore go by the page shown and not by the buttons.
    w->NaytaKuvaBtn->click(); // raised, the picture stays
    ASSERT_FALSE(w->NaytaKuvaBtn->isChecked());
    ASSERT_FALSE(w->NaytaKaavioBtn->isChecked());
    ASSERT_EQ(w->VisiblePage(), w->Kytk_KuvaForm());
    // Written after the window was refreshed. They still reach the print, because the window holds
    // the address of these labels and reads them when it prints.
    IMGLABELS& titles = main->Doc.ImgLabels;
    titles[IMGLABELS::TargetRow1] = "As Oy Koivurinne";
    titles[IMGLABELS::TargetRow2] = "Katu 5";
    titles[IMGLABELS::Designer] = "Matti Meikäläinen";
    titles[IMGLABELS::Date] = "19.12.2026";
    const QString pdf = folder.path() + "/kuva.pdf";
    w->ChoosePrinter = [&](QWidget*) { return PdfPrinter(pdf); };
    w->PrintConfBtn->click();
    EXPECT_EQ(messages, 0);
    const QString info = RunTool("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains("595 x 842 pts")) << info.toStdString(); // A4 portrait
    // A failed tool needs no separate check here, because the texts that must be present would
    // then be missing.
    const QString text = RunTool("pdftotext", {pdf, "-"});
    for (const char* expected :
         {"KELVO", "VX-310", "KYTKENTÄKUVA", "KOHDE", "SUUNNITTELIJA", "PÄIVÄYS",
          "As Oy Koivurinne, Katu 5", "Matti Meikäläinen", "19.12.2026"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_FALSE(text.contains("5823"));
    EXPECT_FALSE(text.contains("6491"));

    const QString png = folder.path() + "/kuva";
    RunTool("pdftoppm", {"-r", "150", "-png", "-singlefile", pdf, png});
    const QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    auto printer = PdfPrinter(pdf);
    const QRect paint = printer->pageLayout().paintRectPixels(150);
    const QImage picture = w->TerminalPictureImage();
    // The titles are passed this time, since they belong to the title block that is printed with
    // the terminal picture.
    const PicturePrintLayout layout =
        LayoutPicturePrint(PrintMode::TerminalPicture, paint.size(), picture.size(), titles);
    ASSERT_EQ(layout.k, 1);
    // The title block's line across, 47u from the bottom, is where the layout puts it.
    const QLine across = layout.lines.front().translated(paint.topLeft());
    int dark = 0;
    for (int x = across.x1() + 10; x < across.x2() - 10; x += 10) {
        int darkest = 255;
        for (int dy = -1; dy <= 1; ++dy)
            darkest = std::min(darkest, qGray(page.pixel(x, across.y1() + dy)));
        dark += darkest < 128 ? 1 : 0;
    }
    // The line is sampled every 10 pixels, leaving out 10 at each end. One running from 0 to 620
    // gives 60 samples, of which at least 59 must be dark.
    EXPECT_GE(dark, (across.x2() - across.x1() - 20) / 10 - 1);
    // The picture: dark where the captured picture is dark.
    int darkInPicture = 0, darkOnPaper = 0;
    for (int y = 0; y < picture.height(); y += 5)
        for (int x = 0; x < picture.width(); x += 5)
            if (qGray(picture.pixel(x, y)) < 100) {
                ++darkInPicture;
                const QPoint at = paint.topLeft() + layout.picture.topLeft() + QPoint(x, y);
                int darkest = 255;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        darkest = std::min(darkest, qGray(page.pixel(at + QPoint(dx, dy))));
                darkOnPaper += darkest < 160 ? 1 : 0;
            }
    EXPECT_GT(darkInPicture, 100);
    EXPECT_GT(darkOnPaper, darkInPicture * 9 / 10);
    const QString dir = qEnvironmentVariable("VX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        page.save(dir + "/kytkentakuva-ikkunasta.png");
}

namespace {

// The main window as the picture window sees it.
struct StandInOwner : PictureWindowOwner {
    // A plain widget is enough, because its place is what the picture window asks of it when
    // placing itself beside it.
    QWidget window;
    bool vxnet = false;
    bool master = false;
    QString id = "CD34";
    // Counts the reports of a changed configuration, so a test can see both that an edit was
    // reported once and that a refresh was not reported.
    int changes = 0;
    int closes = 0;
    QWidget* MainWindow() override { return &window; }
    bool ReachedThroughVXnet() const override { return vxnet; }
    bool IsBusMaster() const override { return master; }
    QString DeviceIdentifier() const override { return id; }
    QString OwnerName() const override { return "Omistaja Oy"; }
    QString OwnerAddress() const override { return "Tie 1"; }
    void ConfigurationChanged() override { ++changes; }
    // The picture window does not close by itself: it asks the owner through this call, the same
    // one that opens it. Here the call is only counted, so the window's state is not changed from
    // this side.
    void ShowImageBtnClick() override { ++closes; }
};

} // namespace

TEST(PictureWindowAlone, WorksWithAStandInForTheMainWindow) {
    // Declared before the window, so it is destroyed after it; the window keeps the pointer it was
    // given. No fixture is used, so the window is shown to need nothing but the owner's interface.
    StandInOwner owner;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    owner.window.setGeometry(area.left() + 520, area.top() + 10, 300, 450);
    TImgForm w(&owner);
    // The left side is 520 - 466 = 54, and top and height are the owner's own.
    EXPECT_EQ(QRect(w.x(), w.y(), w.width(), w.height()),
              QRect(area.left() + 54, area.top() + 10, 466, 450));
    // The owner's texts fill the target rows when the page is built.
    EXPECT_EQ(w.Kytk_KaavioForm()->TitleEdit("Kohde1Edit")->text(), "Omistaja Oy");
    EXPECT_EQ(w.Kytk_KaavioForm()->TitleEdit("Kohde2Edit")->text(), "Tie 1");

    Tables tables;
    tables.relay[0].name = "Pumppu";
    IMGLABELS titles;
    owner.master = true;
    w.RefreshFromConfiguration(&tables, &titles);
    EXPECT_TRUE(w.GSM_Btn->isChecked());
    EXPECT_EQ(w.Kytk_KuvaForm()->LaitetunnusLbl->text(), "Laitetunnus: CD34");
    EXPECT_EQ(w.Kytk_KuvaForm()->Panel_R[0]->Caption(), "     Pumppu");
    EXPECT_EQ(owner.changes, 0);
    // Now both roles are reported, and the adapter must win over the modem.
    owner.vxnet = true;
    w.RefreshFromConfiguration(nullptr, nullptr);
    EXPECT_TRUE(w.ModbusBtn->isChecked());
    EXPECT_FALSE(w.GSM_Btn->isChecked());

    w.Kytk_KaavioForm()->TitleEdit("PiirNroEdit")->setText("7");
    // Of everything done so far only this edit counts as a change; the two refreshes filled the
    // pages without reporting one.
    EXPECT_EQ(owner.changes, 1);
    EXPECT_EQ(titles[IMGLABELS::DrawNo], "7");
    w.show();
    // The close event and the menu entry must lead to the same request to the owner, so the count
    // goes up by one for each.
    w.close();
    EXPECT_EQ(owner.closes, 1);
    w.Sulje1->trigger();
    EXPECT_EQ(owner.closes, 2);
}

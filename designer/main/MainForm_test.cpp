/*
 * Exercises the designer's main window and its bus dialogs through public widgets and handlers,
 * mostly without a user, a real hub or a controller. The base fixture puts the program in a
 * temporary folder, answers message boxes from a queue and records what they said, so a test
 * usually sets the document, acts on the window and then checks document, tree texts and messages.
 * Handlers that open a modal dialog block until it closes, so a test arms a polled action first
 * and then calls the handler. Services, the language and the application font are shared by the
 * whole process, and tests that change them put them back. Transfer tests add a scripted hub and a
 * fake controller, whose received commands show what the window really sent.
 */
#include "designer/main/BusLists.h"
#include "designer/main/TAddDevForm.h"
#include "designer/main/TBindausForm.h"
#include "designer/main/TMainForm.h"
#include "tests/support/QtTestApplication.h"

#include "common/testing/ScriptedHub.h"
#include "designer/connection/TConnectForm.h"
#include "designer/connection/testing/FakeDevice.h"
#include "platform/MessageAnswers.h"
#include "platform/Profile.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <map>

using namespace designer;
using testing_support::Bytes;
using testing_support::HubReply;
using testing_support::ScriptedHub;

namespace {

// Runs action from the event loop once ready() holds (inside a modal dialog).
void When(std::function<bool()> ready, std::function<void()> action) {
    // The timer lives on the heap because the function returns long before the action runs. Arm it
    // before the call that opens the dialog: that call blocks, and the dialog's own event loop
    // then delivers the ticks. What the action captures by reference must stay alive until it has
    // run.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, ready, action] {
        if (!ready())
            return;
        // Stopping comes before the action, because the action may open another modal box whose
        // event loop would otherwise fire this timer again and run the action a second time.
        timer->stop();
        // The timer is still emitting its signal here, so it is deleted later and not at once.
        timer->deleteLater();
        action();
    });
    // Polls every 5 ms until the condition holds.
    timer->start(5);
}

// Finds a dialog by type among the top-level windows. The visibility check keeps out one that
// exists but is hidden, and null means none is open yet, which is what the polled conditions test
// for.
template <typename Dialog> Dialog* OpenDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<Dialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// A copy of one message request, kept so that a test can check wording, caption, buttons and icon
// after the box has been answered.
struct Message {
    QString text;
    QString caption;
    platform::ui::Buttons buttons;
    platform::ui::Icon icon = platform::ui::Icon::None;
};

// Base of the window tests. Nothing here makes the window itself, so a test can write files or
// install services before the constructor reads them.
struct MainFormFixture : ::testing::Test {
    QTemporaryDir folder;
    QString programPath;
    // Grows with every box answered. Tests clear it before the step they want to judge, otherwise
    // earlier messages count too.
    std::vector<Message> messages;
    std::deque<int> answers; // answers to questions, in order; IDOK/IDYES when empty
    // Declared after the lists its callback uses through this, so it is destroyed before them.
    std::unique_ptr<platform::ui::ScopedAnswerer> answerer;

    void SetUp() override {
        // The directory must exist before a test writes the INI, version or language file into it;
        // the window looks for them beside programPath.
        QDir(folder.path()).mkpath("Configurator");
        programPath = folder.path() + "/Configurator/VX310Designer";
        answerer = std::make_unique<platform::ui::ScopedAnswerer>(
            platform::ui::Answerer([this](const platform::ui::MessageRequest& r) {
                // Recorded before any answer is chosen, so plain OK boxes are found here as well
                // as questions.
                messages.push_back({r.text, r.caption, r.buttons, r.icon});
                // A box with just OK takes nothing from the queue. Thus answers = {IDNO} meets the
                // first real question even if a notice comes before it.
                if (r.buttons == platform::ui::Buttons::Ok)
                    return platform::IDOK;
                if (!answers.empty()) {
                    const int a = answers.front();
                    answers.pop_front();
                    return a;
                }
                // With an empty queue every question is agreed to: OK for OkCancel, Yes for the
                // other button sets. A test that wants refusal has to queue it.
                return r.buttons == platform::ui::Buttons::OkCancel ? platform::IDOK
                                                                    : platform::IDYES;
            }));
    }
    // The services are global and the factories installed by tests capture locals by reference.
    // Clearing them keeps the next test from calling a factory whose locals are gone.
    void TearDown() override { Services() = {}; }

    // Defaults for a window that stands alone: no hub connection, no waiting splash and no
    // switches after the program path. Hub and command line tests change the copy they get.
    MainFormOptions Options() const {
        MainFormOptions o;
        o.arguments = {programPath};
        o.programPath = programPath;
        o.connectToHub = false;
        o.splashWaits = false;
        return o;
    }
    std::unique_ptr<TMainForm> Make() { return std::make_unique<TMainForm>(Options()); }

    // Looks for a part of the text in any message since the last clear, so it proves that
    // something was said but not how often or in what order.
    bool Said(const QString& part) const {
        for (const Message& m : messages)
            if (m.text.contains(part))
                return true;
        return false;
    }
};

// --- window shell --------------------------------------------------------------------------

TEST_F(MainFormFixture, StartsAsANewUnmodifiedConfigurationWithTheFormsNames) {
    auto w = Make();
    // The title ends in a blank when there is neither a change nor a file name; other tests see
    // "*" or "- other.310" follow it.
    EXPECT_EQ(w->windowTitle(), "KELVO VX-310 Konfiguraattori ");
    EXPECT_FALSE(w->Doc.Modified);
    EXPECT_EQ(w->objectName(), "MainForm");
    EXPECT_EQ(w->LaitetunnusEdit->text(), "VX01");
    EXPECT_EQ(w->VersionEdit->text(), "2.4.9");
    EXPECT_TRUE(w->CBMasterDev->isChecked());
    EXPECT_EQ(w->PageControl1->tabText(2), QString::fromUtf8("Väylämittaukset"));
    // Object names matter beyond this test: language files address widgets by them, so a renamed
    // widget would lose its translation.
    for (const char* name : {"ConfigTreeView", "DeviceTree", "BictTreeView", "HuoltokoodiEdit",
                             "HNNroEdit4", "SmsKeskusNroEdit", "GSMOperatorCB", "PINEdit",
                             "ToolButton10", "UpDown1", "Lislaite1", "ShowVoMenu"})
        EXPECT_NE(w->findChild<QObject*>(name), nullptr) << name;
    // The master node with its three lines.
    ASSERT_EQ(w->DeviceTree->topLevelItemCount(), 1);
    EXPECT_EQ(w->DeviceTree->topLevelItem(0)->text(0), "\"VX01\"  Master");
    EXPECT_EQ(w->DeviceTree->topLevelItem(0)->childCount(), 3);
}

TEST_F(MainFormFixture, TypingMarksModifiedButCodeFillingDoesNot) {
    auto w = Make();
    // Writes the document directly and lets ShowDocument fill the edits. Filling must not count as
    // typing, or every opened file would look changed at once.
    w->Doc.device.ownerName = "Koulu";
    w->ShowDocument();
    EXPECT_FALSE(w->Doc.Modified);
    w->OmistajaEdit->setFocus();
    // The key goes in after the filled text, so "Koulu" becomes "KouluX", and the document follows
    // at once without leaving the field.
    QTest::keyClicks(w->OmistajaEdit, "X");
    EXPECT_TRUE(w->Doc.Modified);
    EXPECT_EQ(w->Doc.device.ownerName, "KouluX");
    EXPECT_EQ(w->windowTitle(), "KELVO VX-310 Konfiguraattori *");
}

TEST_F(MainFormFixture, TypedBlankInANumberBecomesDash) {
    auto w = Make();
    w->HNNroEdit[0]->clear();
    // Typed key by key because the blank is replaced during typing: "040 1" ends as "040-1".
    QTest::keyClicks(w->HNNroEdit[0], "040 1");
    EXPECT_EQ(w->HNNroEdit[0]->text(), "040-1");
}

TEST_F(MainFormFixture, CodesAndPinShowTheirTextOnlyWhileEdited) {
    auto w = Make();
    for (QLineEdit* e : {w->HuoltokoodiEdit, w->UusiHuoltokoodiEdit, w->PINEdit})
        EXPECT_EQ(e->echoMode(), QLineEdit::PasswordEchoOnEdit) << e->objectName().toStdString();
}

TEST_F(MainFormFixture, LeavingAWrongCodeOrPinSaysWhyWithItsIcon) {
    using platform::ui::Icon;
    // One leave-the-field case. The rows show the rule: a service code is four letters or digits,
    // so "12a" is too short and "12-4" has a wrong character, while a PIN takes four digits, so
    // "12a4" fails there.
    struct Case {
        const char* edit;
        const char* text;
        const char* caption; // empty: no message
        Icon icon;
    };
    const Case cases[] = {
        {"HuoltokoodiEdit", "12a", "Huoltokoodi", Icon::Information},
        {"HuoltokoodiEdit", "12-4", "Huoltokoodi", Icon::Information},
        {"HuoltokoodiEdit", "12aB", "", Icon::None},
        {"PINEdit", "123", "PIN", Icon::Error},
        {"PINEdit", "12a4", "PIN", Icon::Error},
        {"PINEdit", "1234", "", Icon::None},
    };
    auto w = Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.text);
        auto* edit = w->findChild<QLineEdit*>(c.edit);
        ASSERT_NE(edit, nullptr);
        // Set by code, since the check under test belongs to leaving the field and not to typing.
        edit->setText(c.text);
        messages.clear();
        // The window is never shown, so focus cannot really move. Sending the event by hand runs
        // the same handler.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &out);
        // An accepted value must pass silently, so the case ends before the message checks.
        if (*c.caption == '\0') {
            EXPECT_TRUE(messages.empty());
            continue;
        }
        // Asserted and not just expected, because the next lines index the first message.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, c.caption);
        EXPECT_EQ(messages[0].icon, c.icon);
    }
}

TEST_F(MainFormFixture, OperatorChoiceSetsTheCentreAndATypedNumberSelectsIt) {
    auto w = Make();
    w->GSMOperatorCB->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user. The
    // test emits it to reach the handler.
    emit w->GSMOperatorCB->activated(2);
    EXPECT_EQ(w->SmsKeskusNroEdit->text(), TMainForm::OperatorCentreNumbers()[2]);
    w->SmsKeskusNroEdit->clear();
    // The other direction: once the whole number stands in the edit, the list jumps to the
    // operator at the same index in the number table, here from 2 to 0.
    QTest::keyClicks(w->SmsKeskusNroEdit, TMainForm::OperatorCentreNumbers()[0]);
    EXPECT_EQ(w->GSMOperatorCB->currentIndex(), 0);
}

// One answer to the save question, with what close() must return and whether the file must exist
// afterwards.
struct CloseCase {
    int answer;
    bool closes;
    bool saved;
};

// Yes saves but leaves the window open, so the user closes once more. No closes without a file,
// and Cancel does neither.
TEST_F(MainFormFixture, CloseQuestionYesSavesAndStaysNoClosesCancelStays) {
    for (const CloseCase c :
         {CloseCase{platform::IDYES, false, true}, CloseCase{platform::IDNO, true, false},
          CloseCase{platform::IDCANCEL, false, false}}) {
        auto w = Make();
        // A path for each answer keeps a file saved in one round from passing as the result of
        // another.
        const QString path = folder.path() + QString("/close%1.310").arg(c.answer);
        // Stands in for the file dialog, which would otherwise block the test.
        w->ChooseFile = [path](QWidget*, bool) { return path; };
        w->show();
        QTest::keyClicks(w->OmistajaEdit, "x");
        messages.clear();
        // Queued after the typing and just before close(), so the close question is what takes it.
        answers = {c.answer};
        const bool closed = w->close();
        EXPECT_EQ(closed, c.closes) << c.answer;
        EXPECT_EQ(QFile::exists(path), c.saved) << c.answer;
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "Haluatko tallentaa muokatun konfiguraation");
        EXPECT_EQ(messages[0].buttons, platform::ui::Buttons::YesNoCancel);
        if (c.saved) {
            EXPECT_FALSE(w->Doc.Modified);
            // Were the question asked again, the empty queue would answer Yes, and Yes keeps the
            // window open. True therefore shows that it was not asked.
            EXPECT_TRUE(w->close()); // nothing left to ask
        }
    }
}

TEST_F(MainFormFixture, OpeningOrNewDeviceAsksToSaveUnsavedChanges) {
    const QString path = folder.path() + "/other.310";
    {
        // A first window writes the file that the second one opens. Its scope ends before the
        // second is made, so the two share nothing but the file.
        auto w = Make();
        w->Doc.device.ownerName = "Toinen";
        w->ShowDocument();
        w->ChooseFile = [path](QWidget*, bool) { return path; };
        ASSERT_TRUE(w->SaveConfigFile(true));
    }
    auto w = Make();
    w->ChooseFile = [path](QWidget*, bool) { return path; };
    QTest::keyClicks(w->OmistajaEdit, "Oma");
    // Cancel keeps both the typed text and the document: "Omistaja" is the text of a new
    // configuration, and "Oma" was typed after it.
    answers = {platform::IDCANCEL};
    w->OpenBtnClick();
    EXPECT_EQ(w->OmistajaEdit->text(), "OmistajaOma");
    // No discards the change and goes on to open the file, after which the document counts as
    // unmodified and the title shows the file name without its folder.
    answers = {platform::IDNO};
    w->OpenBtnClick();
    EXPECT_EQ(w->OmistajaEdit->text(), "Toinen");
    EXPECT_FALSE(w->Doc.Modified);
    EXPECT_EQ(w->windowTitle(), "KELVO VX-310 Konfiguraattori - other.310");

    QTest::keyClicks(w->OmistajaEdit, "2");
    answers = {platform::IDCANCEL};
    // A new device follows the same rule as opening: Cancel leaves "Toinen2", No brings back the
    // starting text.
    w->UusiLaite1Click();
    EXPECT_EQ(w->OmistajaEdit->text(), "Toinen2");
    answers = {platform::IDNO};
    w->UusiLaite1Click();
    EXPECT_EQ(w->OmistajaEdit->text(), "Omistaja");
    EXPECT_FALSE(w->Doc.Modified);
}

TEST_F(MainFormFixture, AFileThatCannotBeReadLeavesTheDocument) {
    auto w = Make();
    QTest::keyClicks(w->OmistajaEdit, "Oma");
    // A failed open must not touch what the user has typed, nor clear the modified flag, or the
    // change could later be lost without a question.
    EXPECT_FALSE(w->OpenConfigFile(folder.path() + "/missing.310"));
    EXPECT_EQ(w->OmistajaEdit->text(), "OmistajaOma");
    EXPECT_TRUE(w->Doc.Modified);
    EXPECT_FALSE(messages.empty());
}

TEST_F(MainFormFixture, AFileWithManyRefusedLinesGivesABoxThatFitsTheScreen) {
    QByteArray text = "[CONFIG]\r\n";
    // Makes 150 lines, V1000 to V1149, with nothing after the equals sign, so each one is refused.
    for (int i = 0; i < 150; ++i)
        text += "V" + QByteArray::number(1000 + i) + " Ilman koodia =\r\n";
    const QString path = folder.path() + "/many.310";
    {
        // The inner scope closes the file, which puts the whole text on disk before the window
        // reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    answerer.reset(); // the real box
    auto w = Make();
    w->show();
    QString shown;
    QString details;
    int boxHeight = 0;
    // Armed before OpenConfigFile, which does not return until the box is closed.
    When([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
         [&] {
             auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
             shown = box->text();
             details = box->detailedText();
             // Text and height are read before the click, while the box is still laid out on the
             // screen.
             boxHeight = box->frameGeometry().height();
             box->button(QMessageBox::Ok)->click();
         });
    ASSERT_TRUE(w->OpenConfigFile(path));
    const int screenHeight = QApplication::primaryScreen()->availableGeometry().height();
    // Also proves that the action ran, since the height starts at 0.
    EXPECT_GT(boxHeight, 0);
    EXPECT_LE(boxHeight, screenHeight);
    EXPECT_LE(shown.count(u'\n'), 20) << shown.toStdString();
    // The text names 15 lines and counts the rest: 150 - 15 = 135. The detailed text still holds
    // all 150.
    EXPECT_TRUE(shown.contains(QStringLiteral("135"))) << "the count of the lines left out";
    EXPECT_EQ(details.count(QStringLiteral("Ilman koodia")), 150);
}

TEST_F(MainFormFixture, MissingWindowsSayTheyAreNotAvailableYet) {
    auto w = Make();
    // No services are installed in this test, so the wizard handler has no factory to call and
    // gives the same notice as the others.
    for (auto handler : {&TMainForm::WizardConfBtnClick, &TMainForm::CreateConfBtnClick,
                         &TMainForm::ShowImageBtnClick, &TMainForm::RaportBtnClick}) {
        messages.clear();
        (w.get()->*handler)();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.contains(QString::fromUtf8("ei ole vielä käytettävissä")));
    }
    // The picture button must not stay pressed when there is no picture window to show.
    EXPECT_FALSE(w->PictureShown);
    EXPECT_FALSE(w->ShowImageBtn->isChecked());
}

TEST_F(MainFormFixture, CommandLine) {
    struct Case {
        QStringList args;
        bool splash;
        QString host;
    };
    // Names count with their case: "host=server" changes nothing, while "HOST=Server" sets the
    // host, in small letters. The last two rows return false and keep localhost. LANG=ENG leaves
    // the language at 0 in the rows that have it.
    for (const Case& c :
         {Case{{"prog"}, true, "localhost"}, Case{{"prog", "host=server"}, true, "localhost"},
          Case{{"prog", "launch=manager"}, true, "localhost"},
          Case{{"prog", "HOST=Server", "LANG=ENG"}, true, "server"},
          Case{{"prog", "host=", "host=other"}, false, "localhost"},
          Case{{"prog", "LAUNCH=Manager", "LANG=ENG"}, false, "localhost"}}) {
        MainFormOptions o = Options();
        o.arguments = c.args;
        TMainForm w(o);
        // Checked before the test's own ParseCommandLine call, so this is what the constructor
        // took from the arguments.
        EXPECT_EQ(w.Host, c.host) << c.args.join(' ').toStdString();
        EXPECT_EQ(w.ParseCommandLine(), c.splash) << c.args.join(' ').toStdString();
        EXPECT_EQ(w.LanguageSetting, 0);
    }
}

TEST_F(MainFormFixture, VersionFileGivesOnlyVersionLines) {
    // Lines may end in CR LF or LF. Each is trimmed, so " 1.0 " becomes "1.0", and empty lines or
    // lines that are not version numbers are dropped.
    EXPECT_EQ(TMainForm::VersionLines("2.5.0\r\n2.4.9\nrm -rf /\n\n 1.0 \n"),
              (QStringList{"2.5.0", "2.4.9", "1.0"}));
    QFile file(folder.path() + "/Configurator/HWVersions.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("2.6.1\r\nx\r\n2.6.0\r\n");
    // Closed before the window is made, because the constructor fills the version list from this
    // file.
    file.close();
    auto w = Make();
    // The line "x" is dropped, which leaves two entries, and the first of them becomes the shown
    // version.
    EXPECT_EQ(w->VersioCB->count(), 2);
    EXPECT_EQ(w->VersionEdit->text(), "2.6.1");
}

TEST_F(MainFormFixture, EnglishLanguageFileAppliesByObjectNameAndTemplateHoldsNoCodes) {
    // The language choice comes from the INI file and has to be there before the constructor runs.
    platform::WritePrivateProfileString("PROGRAM SETUPS", "Language", "ENG",
                                        folder.path().toStdString() +
                                            "/Configurator/VX310Designer.INI");
    QFile file(folder.path() + "/Configurator/VX-310_F1.ENG");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Sections are object names. Caption ends up as a tab text, a menu title or a button text
    // depending on the kind of object, and Hint becomes the tooltip.
    file.write("[ConfTabSheet]\r\nCaption=Functions\r\n[Tiedosto1]\r\nCaption=File\r\n"
               "[CBSlaveDev]\r\nCaption=Slave device\r\n[ToHwBtn]\r\nHint=Send all\r\n");
    file.close();
    auto w = Make();
    EXPECT_EQ(w->LanguageSetting, 1);
    EXPECT_EQ(GetLanguage(), 1);
    EXPECT_EQ(w->PageControl1->tabText(1), "Functions");
    EXPECT_EQ(w->Tiedosto1->title(), "File");
    EXPECT_EQ(w->CBSlaveDev->text(), "Slave device");
    EXPECT_EQ(w->ToHwBtn->toolTip(), "Send all");

    // Puts recognisable codes in the secret fields first, so that their absence from the written
    // template means something.
    w->HuoltokoodiEdit->setText("7Q3z");
    w->PINEdit->setText("9182");
    // The handler writes the template that a translator starts from. It lists objects by name, so
    // it must not carry over what was typed into a code or PIN field.
    w->HelpBtnClick();
    QFile alp(folder.path() + "/Configurator/VX-310_F1.ALP");
    ASSERT_TRUE(alp.open(QIODevice::ReadOnly));
    const QByteArray text = alp.readAll();
    EXPECT_TRUE(text.contains("[CBMasterDev]"));
    EXPECT_FALSE(text.contains("7Q3z"));
    EXPECT_FALSE(text.contains("9182"));
    // The language is global; left at English, it would change the texts that later tests compare.
    SetLanguage(0);
}

// --- entities ------------------------------------------------------------------------------

struct FakeWizard : EntityWizard {
    // What the wizard claims to have built. Tests leave the short names empty, since giving them
    // is the window's job.
    std::vector<CONFIGSTRING> results;
    QString offered;
    // A private copy of the document's tables. The window has to fetch it through StagedTables, so
    // a test can tell staged changes from accepted ones.
    Tables staged;
    bool alarmClock = false;
    std::function<void(Tables&)> build; // what the pages write into the staged tables
    // Copies first and builds on the copy, so the tables passed in are never written to here.
    void Init(const QString& shortName, Tables* tables) override {
        offered = shortName;
        staged = *tables;
        if (build)
            build(staged);
    }
    // Returns 1, the accepted code of a dialog, at once and without an event loop.
    int exec() override { return 1; }
    // The number of results travels in count; the return value is true even with none. The caller
    // must therefore treat a count of 0 as nothing built. There is no bounds check, so the list
    // must fit the caller's array.
    bool GetResults(WizardResults& out, int& count) override {
        count = static_cast<int>(results.size());
        for (size_t i = 0; i < results.size(); ++i)
            out[i] = results[i];
        return true;
    }
    const Tables& StagedTables() const override { return staged; }
    bool AlarmClockRequested() const override { return alarmClock; }
};

// Stands in for the entity editor: it notes what it is given and hands back a prepared entity
// whatever was loaded.
struct FakeEditor : EntityEditor {
    CONFIGSTRING result;
    QString parsed;
    // Stays at -2 until LoadEntity is called.
    int loadedIndex = -2;
    int version = 0;
    void SetFirmwareVersion(int v) override { version = v; }
    void LoadEntity(Tables*, int index) override { loadedIndex = index; }
    void ParseEntityText(const QString& line) override { parsed = line; }
    int exec() override { return 1; }
    void GetEntity(CONFIGSTRING& e) override { e = result; }
};

// Builds an entity for the tests. The mark gives its state against the controller: blank for one
// that is there, '+' for a new one, '#' for a changed one and '-' for one to be deleted.
CONFIGSTRING Entity(const char* shortName, const char* longName, const char* code, char mark) {
    CONFIGSTRING e;
    e.mark = mark;
    e.shortName = shortName;
    e.longName = QString::fromUtf8(longName);
    e.code = code;
    return e;
}

// Reads just the top level, first column, in display order, so one comparison covers both texts
// and sequence.
QStringList TreeTexts(QTreeWidget* tree) {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

TEST_F(MainFormFixture, WizardResultsGetFreshShortNamesAndMarkPlus) {
    auto w = Make();
    QString offered;
    Services().createWizard = [&offered](QWidget*, DesignerContext&) {
        auto wizard = std::make_unique<FakeWizard>();
        // Blank marks and empty short names go in, so the "+" and the VO numbers checked below can
        // come only from the window.
        wizard->results = {Entity("", "Pumppu/1", "R1=M1", ' '), Entity("", "Valo", "R2=M2", ' ')};
        return std::unique_ptr<EntityWizard>(std::move(wizard));
    };
    w->WizardConfBtnClick();
    // The slash in "Pumppu/1" is replaced by an underscore when the result is taken.
    EXPECT_EQ(TreeTexts(w->ConfigTreeView), (QStringList{"+ Pumppu_1", "+ Valo"}));
    EXPECT_EQ(w->Doc.Entities.at(0).shortName, "VO-01");
    EXPECT_EQ(w->Doc.Entities.at(1).shortName, "VO-02");
    EXPECT_TRUE(w->Doc.Modified);
    w->ShowVoBtn->click();
    // The full view runs mark, short name, long name and code together. The first "=" ends the
    // name; the second belongs to the code R2=M2.
    EXPECT_EQ(TreeTexts(w->ConfigTreeView)[1], "+VO-02 Valo=R2=M2");
    EXPECT_TRUE(w->ShowVoMenu->isChecked());
}

TEST_F(MainFormFixture, WizardTablesAndAlarmClockAreTakenOnlyWithResults) {
    auto w = Make();
    bool withResults = false;
    // One factory serves both rounds. It reads withResults through the reference, so switching the
    // variable is enough to change the second wizard.
    Services().createWizard = [&withResults](QWidget*, DesignerContext& context) {
        // Holds in both rounds, because the first one leaves the document without entities.
        EXPECT_EQ(context.FreeEntitySlots(), 99);
        auto wizard = std::make_unique<FakeWizard>();
        wizard->build = [](Tables& t) {
            t.measure[0].name = "Energian kulutus";
            // Naming index 8 leaves index 7 as the highest unnamed program, which the expected
            // code below writes as Q8. This only works out if the staged names are taken before
            // the alarm clock is placed.
            t.timeprogram[8].name = "Oma";
        };
        wizard->alarmClock = true;
        if (withResults)
            wizard->results = {Entity("", "Kosketinh", "M1F64A7F01", ' ')};
        return std::unique_ptr<EntityWizard>(std::move(wizard));
    };
    // Nothing built: the document keeps its tables and stays unmodified.
    w->WizardConfBtnClick();
    EXPECT_TRUE(w->Doc.PointTables.measure[0].name.isEmpty());
    EXPECT_EQ(w->Doc.Entities.count(), 0);
    EXPECT_FALSE(w->Doc.Modified);

    // Built: the staged names, then the alarm clock on the highest unnamed program, then the
    // result, each with a fresh short name.
    withResults = true;
    w->WizardConfBtnClick();
    EXPECT_EQ(w->Doc.PointTables.measure[0].name, "Energian kulutus");
    ASSERT_EQ(w->Doc.Entities.count(), 2);
    EXPECT_EQ(w->Doc.Entities.at(0).entityLine(), QString::fromUtf8("TQ-95 Hälytyskello=Q8F03"));
    EXPECT_EQ(w->Doc.Entities.at(1).entityLine(), "VO-01 Kosketinh=M1F64A7F01");
    EXPECT_TRUE(w->Doc.Modified);
    // The codes come in list order, alarm clock first.
    EXPECT_EQ(w->EntityCodes(), (QStringList{"Q8F03", "M1F64A7F01"}));
}

TEST_F(MainFormFixture, EditDeleteCopyPasteAndReorder) {
    auto w = Make();
    // A blank mark for an entity known to the controller and '+' for two that are not, because
    // editing and deleting treat them differently.
    w->Doc.Entities.at(0) = Entity("VO-01", "Yksi", "R1=M1", ' ');
    w->Doc.Entities.at(1) = Entity("VO-02", "Kaksi", "R2=M2", '+');
    w->Doc.Entities.at(2) = Entity("VO-03", "Kolme", "R3=M3", '+');
    w->RefreshEntityTree();
    // The key press, the item rectangles and the drag at the end need a visible, laid out tree.
    w->show();

    // Edit: an entity from the controller becomes '#'.
    FakeEditor* editor = nullptr;
    Services().createEditor = [&editor](QWidget*) {
        auto e = std::make_unique<FakeEditor>();
        // The odd mark '?' shows that the window sets the mark itself and does not take over the
        // editor's.
        e->result = Entity("VO-01", "Yksi uusi", "R1=M2", '?');
        editor = e.get();
        return std::unique_ptr<EntityEditor>(std::move(e));
    };
    w->ConfigTreeView->setCurrentItem(w->ConfigTreeView->topLevelItem(0));
    w->EditConfBtnClick();
    EXPECT_EQ(w->Doc.Entities.at(0).mark, '#');
    EXPECT_EQ(w->Doc.Entities.at(0).longName, "Yksi uusi");

    // Delete: '+' leaves, ' '/'#' gets '-'.
    w->ConfigTreeView->setCurrentItem(w->ConfigTreeView->topLevelItem(1));
    // Nothing is queued, so the confirming question is answered OK. An entity with '+' was never
    // in the controller and can simply be removed.
    w->DeleteConfBtnClick();
    EXPECT_EQ(TreeTexts(w->ConfigTreeView), (QStringList{"# Yksi uusi", "+ Kolme"}));
    w->ConfigTreeView->setCurrentItem(w->ConfigTreeView->topLevelItem(0));
    // The Delete key takes the same way as the button. The entity is now '#', so it stays in the
    // list with '-' until the controller has been told, and the count remains 2.
    QTest::keyClick(w->ConfigTreeView, Qt::Key_Delete);
    EXPECT_EQ(w->Doc.Entities.at(0).mark, '-');
    EXPECT_EQ(w->Doc.Entities.count(), 2);

    // Copy and paste while the clipboard still holds the line.
    w->ConfigTreeView->setCurrentItem(w->ConfigTreeView->topLevelItem(1));
    w->Kopioi1Click();
    // The copied line leaves out the mark, which belongs to the entity's state and not to its
    // content.
    EXPECT_EQ(QApplication::clipboard()->text(), "VO-03 Kolme=R3=M3");
    w->Liit1Click();
    ASSERT_EQ(w->Doc.Entities.count(), 3);
    // VO-03 is taken by the source of the copy, so the paste gets VO-02, freed by the deletion
    // above, and counts as new.
    EXPECT_EQ(w->Doc.Entities.at(2).shortName, "VO-02");
    EXPECT_EQ(w->Doc.Entities.at(2).mark, '+');
    // Pasting depends on the clipboard still holding the copied line; foreign text adds nothing.
    QApplication::clipboard()->setText("something else");
    w->Liit1Click();
    EXPECT_EQ(w->Doc.Entities.count(), 3);

    // Drag the last entity onto the first node.
    QTreeWidget* tree = w->ConfigTreeView;
    // Both points are taken before the press and are relative to the viewport, which is where an
    // item view receives its mouse events.
    const QPoint from = tree->visualItemRect(tree->topLevelItem(2)).center();
    const QPoint to = tree->visualItemRect(tree->topLevelItem(0)).center();
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, to);
    // The dragged entity takes the place of the one it is dropped on and the others move down one:
    // 0, 1, 2 becomes 2, 0, 1.
    EXPECT_EQ(w->Doc.Entities.at(0).shortName, "VO-02");
    EXPECT_EQ(w->Doc.Entities.at(1).longName, "Yksi uusi");
    EXPECT_EQ(w->Doc.Entities.at(2).shortName, "VO-03");
    EXPECT_TRUE(w->Doc.Modified);
}

TEST_F(MainFormFixture, DeleteNeedsOkAndASelection) {
    auto w = Make();
    w->Doc.Entities.at(0) = Entity("VO-01", "Yksi", "R1=M1", '+');
    w->RefreshEntityTree();
    w->DeleteConfBtnClick(); // nothing selected: nothing asked
    EXPECT_TRUE(messages.empty());
    w->ConfigTreeView->setCurrentItem(w->ConfigTreeView->topLevelItem(0));
    // Cancel keeps the entity even though its '+' would let it be removed outright.
    answers = {platform::IDCANCEL};
    w->DeleteConfBtnClick();
    EXPECT_EQ(w->Doc.Entities.count(), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].buttons, platform::ui::Buttons::OkCancel);
}

// --- bus page ------------------------------------------------------------------------------

TEST(BusLists, AddressNameAndIdChecks) {
    // The check functions answer true for a fault. Addresses run from 1 to 31, and a leading zero
    // is accepted.
    for (const char* ok : {"1", "07", "31"})
        EXPECT_FALSE(CheckBusAddress(ok)) << ok;
    for (const char* bad : {"", "0", "32", "3a", "99", "-1"})
        EXPECT_TRUE(CheckBusAddress(bad)) << bad;
    EXPECT_TRUE(CheckBusDeviceName("a/b"));
    EXPECT_FALSE(CheckBusDeviceName("Pumppaamo"));
    // An identifier has exactly four characters, and neither a blank nor a slash may be among
    // them.
    for (const char* bad : {"", "AB1", "AB 1", "A/12", "ABCDE"})
        EXPECT_TRUE(CheckBusDeviceId(bad)) << bad;
    EXPECT_FALSE(CheckBusDeviceId("AB12"));
}

TEST(BusLists, TransferLinesNameDevicesAndMeasurements) {
    Tables t;
    // Index is bus address: 0 is the broadcast entry, 5 a named device, and 6 has type 0, which
    // marks a slot without a device.
    t.busdevice[0].deviceId = "Kaikki laitteet (broadcast)";
    t.busdevice[5] = {"Pumppaamo", "AB12", 2};
    t.busdevice[6] = {"???", "", 0};
    // The first four fields are source address, target address, source NV and target NV. This one
    // reads as NV 18 of device 5 sent to NV 19 of address 0.
    t.bict[0] = {5, 0, 18, 19, 0};
    t.bict[2] = {6, 5, 57, 58, 0};
    const QStringList lines = TransferLines(t);
    // bict[1] is left unused between two transfers and must give no line.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QString::fromUtf8("\"AB12\" Pumppaamo - Ulkolämpötila --> \"Kaikki "
                                          "laitteet (broadcast)\" - Ulkolämpötila"));
    // What has no name falls back to its number: address 6 has no device and NV 57 no known
    // measurement.
    EXPECT_TRUE(lines[1].startsWith("Laiteosoite 6 - NV-index 57 --> \"AB12\" Pumppaamo"));
}

TEST_F(MainFormFixture, AddDeviceChecksOnOkAndStoresAtTheAddress) {
    auto w = Make();
    w->show();
    int step = 0;
    std::function<void()> fill = [&] {
        auto* d = OpenDialog<TAddDevForm>();
        if (step == 0) {
            d->NameEdit->setText("Pumppaamo");
            d->DevIDEdit->setText("AB12");
            // Sets up a refusal first, so that one opening of the dialog covers both the fault and
            // the accepted input.
            d->AddressEdit->setText("0"); // refused on OK, the dialog stays
            ++step;
            d->OK->click();
            // click() returns after the message has been answered, so the dialog's state can be
            // checked right away.
            EXPECT_TRUE(d->isVisible());
            d->AddressEdit->setText("07");
            d->OK->click();
        }
    };
    // The dialog runs inside AddNewDevBtnClick, so the filling has to be armed before that call.
    When([] { return OpenDialog<TAddDevForm>() != nullptr; }, fill);
    w->AddNewDevBtnClick();
    EXPECT_TRUE(Said(QString::fromUtf8("Osoitteen täytyy olla numero väliltä 1...31")));
    // The typed "07" is stored as the number 7, which is also the index of the slot.
    const Tables::BUSDEVICE& d = w->Doc.PointTables.busdevice[7];
    EXPECT_EQ(d.name, "Pumppaamo");
    EXPECT_EQ(d.deviceId, "AB12");
    EXPECT_EQ(d.deviceType, 5); // the untouched type list: VX-115
    EXPECT_TRUE(w->Doc.BusChangesPending);
    // One node for the master and one for the new device.
    ASSERT_EQ(w->DeviceTree->topLevelItemCount(), 2);
    EXPECT_EQ(w->DeviceTree->topLevelItem(1)->text(0), "\"AB12\"  Pumppaamo");
    EXPECT_EQ(w->DeviceTree->topLevelItem(1)->child(0)->text(0),
              QString::fromUtf8("Väyläosoite: 7"));
}

// Real boxes: the focus they take is what made a second box.
TEST_F(MainFormFixture, AddDeviceGivesOneBoxForOneMoveOfTheUser) {
    answerer.reset();
    QStringList boxes;
    QTimer closer;
    // Unlike a one-time action, this timer keeps running and closes every box it meets. That is
    // what lets the test notice a second one.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    closer.start(10);
    TAddDevForm d(nullptr, folder.path());
    d.show();
    d.activateWindow();
    // Widgets get real focus events only in an active window, and the checks on leaving a field
    // depend on them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.NameEdit->setText("Pumppaamo");
    d.DevIDEdit->setText("AB");   // too short
    d.AddressEdit->setText("40"); // out of range

    // Leaving the identifier for the address: the identifier's box only.
    d.DevIDEdit->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // The box takes focus from the address field in turn. Its value 40 is also wrong, so its own
    // check on leaving would add a second box if it were not held back.
    d.AddressEdit->setFocus(Qt::MouseFocusReason);
    // Gives the 10 ms timer time to close the box and any that might follow it.
    QTest::qWait(100);
    ASSERT_EQ(boxes.size(), 1) << boxes.join(" | ").toStdString();
    EXPECT_TRUE(boxes[0].startsWith("Laitetunnus ei voi"));

    // Enter on the default button: the first fault's box only, and the dialog stays.
    boxes.clear();
    QTest::qWait(50);
    d.AddressEdit->setFocus(Qt::TabFocusReason);
    // Return in a line edit presses the default button. Both fields are still wrong, yet one
    // message is enough for one key press.
    QTest::keyClick(d.AddressEdit, Qt::Key_Return);
    QTest::qWait(100);
    EXPECT_EQ(boxes.size(), 1) << boxes.join(" | ").toStdString();
    EXPECT_TRUE(d.isVisible());
    closer.stop();
}

TEST_F(MainFormFixture, EditMovesADeviceDeleteRefusesMasterAndUsedDevices) {
    auto w = Make();
    w->show();
    // The name holds the identifier of the device at address 4, so code that found the selected
    // device by searching its text could pick the wrong one.
    w->Doc.PointTables.busdevice[3] = {"Nimi AB12", "CD34", 2};
    w->Doc.PointTables.busdevice[4] = {"Toinen", "AB12", 3};
    w->FillDeviceTree();

    // Edit the first device (child line selected) and move it to address 9.
    w->DeviceTree->setCurrentItem(w->DeviceTree->topLevelItem(1)->child(1));
    When([] { return OpenDialog<TAddDevForm>() != nullptr; },
         [] {
             auto* d = OpenDialog<TAddDevForm>();
             EXPECT_EQ(d->AddressEdit->text(), "3");
             EXPECT_EQ(d->TypeCBox->currentText(), "VX-221");
             d->AddressEdit->setText("9");
             d->OK->click();
         });
    w->EditDevBtnClick();
    // Moving clears the old slot; type 0 means free. Otherwise the device would stand at both 3
    // and 9.
    EXPECT_EQ(w->Doc.PointTables.busdevice[3].deviceType, 0);
    EXPECT_EQ(w->Doc.PointTables.busdevice[9].deviceId, "CD34");

    // The device whose name holds another's identifier: the selected one goes.
    w->Doc.PointTables.bict[0] = {4, 0, 18, 19, 0};
    w->FillDeviceTree();
    w->FillTransferTree();
    w->DeviceTree->setCurrentItem(w->DeviceTree->topLevelItem(1)); // address 4, in a transfer
    w->DeleteDevBtnClick();
    EXPECT_TRUE(Said(QString::fromUtf8("Laitte on käytössä mittausten siirroissa.")));
    EXPECT_EQ(w->Doc.PointTables.busdevice[4].deviceType, 3);
    // Address 9, whose name holds the identifier of the device at 4.
    w->DeviceTree->setCurrentItem(w->DeviceTree->topLevelItem(2));
    w->DeleteDevBtnClick();
    EXPECT_EQ(w->Doc.PointTables.busdevice[9].deviceType, 0);
    EXPECT_EQ(w->Doc.PointTables.busdevice[9].name, "???");
    EXPECT_EQ(w->Doc.PointTables.busdevice[4].deviceType, 3);

    messages.clear();
    w->DeviceTree->setCurrentItem(w->DeviceTree->topLevelItem(0));
    // The master has nothing to edit, and the delete that follows leaves its entry at index 255.
    w->EditDevBtnClick();
    EXPECT_TRUE(Said("Master-laitteella ei ole muutettavia tietoja"));
    w->DeleteDevBtnClick();
    EXPECT_EQ(w->Doc.PointTables.busdevice[255].name, "Master");
}

TEST_F(MainFormFixture, SlaveQuestionAndLayouts) {
    auto w = Make();
    w->show();
    w->Doc.PointTables.busdevice[3] = {"Laite", "CD34", 2};
    w->FillDeviceTree();
    // Becoming a slave drops the defined devices, so the window asks. Cancel must put the choice
    // back to master as well as keep the device.
    answers = {platform::IDCANCEL};
    w->CBSlaveDev->click();
    EXPECT_TRUE(w->CBMasterDev->isChecked());
    EXPECT_EQ(w->Doc.PointTables.busdevice[3].deviceType, 2);
    // The queue is empty again, so this question gets OK.
    w->CBSlaveDev->click(); // answered OK
    EXPECT_TRUE(w->CBSlaveDev->isChecked());
    EXPECT_EQ(w->Doc.PointTables.busdevice[3].deviceType, 0);
    EXPECT_EQ(w->AddressEdit->text(), "1");
    EXPECT_EQ(w->Doc.SlaveAddress, 1);
    // isHidden asks about the widget's own state. isVisible would also be false just because
    // another page is in front.
    EXPECT_TRUE(w->Panel1->isHidden());
    EXPECT_TRUE(w->DeviceTree->topLevelItemCount() == 0);
    EXPECT_EQ(w->NewBBtn->toolTip(), QString::fromUtf8("Väylämittausten asetukset"));
    // In this mode the address is fixed at 0 and cannot be edited, and the numbers page goes away.
    w->CBVXnetDev->click();
    EXPECT_EQ(w->AddressEdit->text(), "0");
    EXPECT_FALSE(w->AddressEdit->isEnabled());
    EXPECT_FALSE(w->InfoPages->isTabVisible(w->InfoPages->indexOf(w->NroTabSheet)));
    // Going back to master must undo what both other layouts hid.
    w->CBMasterDev->click();
    EXPECT_FALSE(w->Panel1->isHidden());
    EXPECT_TRUE(w->InfoPages->isTabVisible(w->InfoPages->indexOf(w->NroTabSheet)));
}

TEST_F(MainFormFixture, TransferDialogAppliesOnOkOnlyAndTypedNumbers) {
    auto w = Make();
    w->show();
    w->Doc.PointTables.busdevice[5] = {"Pumppaamo", "AB12", 2};
    // A copy taken before the dialog opens, since the dialog edits these settings too and must not
    // write them on "Sulje".
    const auto before = w->Doc.PointTables.switchbict;

    // "Sulje" after changing the target measurement: the document stays as it was.
    When([] { return OpenDialog<TBindausForm>() != nullptr; },
         [] {
             auto* d = OpenDialog<TBindausForm>();
             d->DeviceCBox2->setCurrentIndex(1);
             // Emitted by hand, because a changed index alone does not count as a user's choice
             // and the dialog would not react.
             emit d->DeviceCBox2->activated(1);
             d->MeasureCBox2->setCurrentIndex(1);
             emit d->MeasureCBox2->activated(1);
             d->CancelBtn->click();
         });
    w->NewBBtnClick();
    EXPECT_EQ(w->BictTreeView->topLevelItemCount(), 0);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(w->Doc.PointTables.switchbict[i].inBict, before[i].inBict);

    // OK with a typed target NV number.
    When([] { return OpenDialog<TBindausForm>() != nullptr; },
         [] {
             auto* d = OpenDialog<TBindausForm>();
             // The entry is found by the same text the device tree shows, with two blanks after
             // the identifier.
             const int pumppu = d->DeviceCBox->findText("\"AB12\"  Pumppaamo");
             d->DeviceCBox->setCurrentIndex(pumppu);
             emit d->DeviceCBox->activated(pumppu);
             d->MeasureCBox->setCurrentIndex(
                 d->MeasureCBox->findText(QString::fromUtf8("Ulkolämpötila")));
             // The target list is editable; a plain number in it stands for an NV without a known
             // name.
             d->MeasureCBox2->setEditText("57");
             d->OkBtn->click();
         });
    w->NewBBtnClick();
    // The target device was left alone and gives address 0. The source is the chosen device 5,
    // with NV 18 for the outdoor temperature.
    ASSERT_EQ(w->BictTreeView->topLevelItemCount(), 1);
    const Tables::BICT& t = w->Doc.PointTables.bict[0];
    EXPECT_EQ(t.sourceAddress, 5);
    EXPECT_EQ(t.targetAddress, 0);
    EXPECT_EQ(t.sourceNV, 18);
    EXPECT_EQ(t.targetNV, 57);
    EXPECT_TRUE(w->Doc.Modified);
}

TEST_F(MainFormFixture, TransferDialogRefusesATargetWithoutNumber) {
    auto w = Make();
    w->show();
    w->Doc.PointTables.busdevice[5] = {"Pumppaamo", "AB12", 2};
    When([] { return OpenDialog<TBindausForm>() != nullptr; },
         [this] {
             auto* d = OpenDialog<TBindausForm>();
             // Picks the entry that asks for a number and types none, so there is no target NV to
             // store.
             d->MeasureCBox2->setCurrentIndex(d->MeasureCBox2->count() -
                                              1); // "Anna uusi NV-numero"
             d->OkBtn->click();
             EXPECT_TRUE(d->isVisible());
             EXPECT_FALSE(messages.empty());
             // The refused dialog is still open, and NewBBtnClick returns only when it closes.
             d->CancelBtn->click();
         });
    w->NewBBtnClick();
    EXPECT_EQ(w->BictTreeView->topLevelItemCount(), 0);
}

TEST_F(MainFormFixture, TransferDialogOfASlaveShowsOnlyTheSettingsAndAppliesThemOnOk) {
    auto w = Make();
    w->show();
    // With no devices or transfers to lose, the change to slave goes through without asking.
    w->CBSlaveDev->click(); // nothing defined: no question
    EXPECT_TRUE(messages.empty());
    When([] { return OpenDialog<TBindausForm>() != nullptr; },
         [] {
             auto* d = OpenDialog<TBindausForm>();
             EXPECT_TRUE(d->GroupBox1->isHidden());
             EXPECT_TRUE(d->ExpandBtn->isHidden());
             EXPECT_FALSE(d->ChannelEdit[0]->isHidden());
             // Matched by its ending, so the descriptive text before the code may vary.
             const int f71 = d->FunctionCB[0]->findText("(F71)", Qt::MatchEndsWith);
             ASSERT_GE(f71, 0);
             d->FunctionCB[0]->setCurrentIndex(f71);
             // Channels are counted from 1 on screen and from 0 in the table, so 3 is stored as
             // bit 2, and an empty field as -1.
             d->ChannelEdit[0]->setText("3");
             d->ChannelEdit[1]->clear();
             d->OkBtn->click();
         });
    w->NewBBtnClick();
    const Tables::SWITCHBICT& s = w->Doc.PointTables.switchbict[0];
    EXPECT_EQ(s.fCode, 71);
    EXPECT_EQ(s.invert, 1);
    EXPECT_EQ(s.bitNumber, 2);
    EXPECT_EQ(w->Doc.PointTables.switchbict[1].bitNumber, -1); // an empty channel
    // These settings are no transfers, so the transfer tree stays empty.
    EXPECT_EQ(w->BictTreeView->topLevelItemCount(), 0);
}

TEST_F(MainFormFixture, TransferHoverShowsTheNthUsedTransfer) {
    auto w = Make();
    w->Doc.PointTables.bict[0] = {1, 2, 3, 4, 0};
    w->Doc.PointTables.bict[2] = {5, 6, 7, 8, 0};
    w->FillTransferTree();
    // Rows count used transfers only. Row 1 is thus bict[2], because bict[1] is unused, and it
    // reads source 5 NV 7 to target 6 NV 8.
    w->BictTreeViewMouseMove(1);
    EXPECT_EQ(w->StatusBar1->currentMessage(), "5.7:6.8");
    // -1 stands for no row under the pointer and clears the text.
    w->BictTreeViewMouseMove(-1);
    EXPECT_TRUE(w->StatusBar1->currentMessage().isEmpty());
}

// --- hub -----------------------------------------------------------------------------------

TEST_F(MainFormFixture, RegistersWithARunningHubSendsAliveAndLogsOff) {
    // The script looks at byte 1 for the operation and byte 3 for the item. It gives an identifier
    // and a port number, and answers other requests without data.
    ScriptedHub hub([](const Bytes& m) {
        if (m[1] == DATA_READ && m[3] == CLIENT_ID)
            return HubReply::To(m, 0, {'I', 'D', '0', '4'});
        if (m[1] == DATA_READ && m[3] == COM_PORT)
            return HubReply::To(m, 0, {'3'});
        return HubReply::To(m, 0);
    });
    MainFormOptions o = Options();
    o.connectToHub = true;
    o.hubPort = hub.port();
    {
        // The window's scope is part of the test: its destructor logs off, and that must have
        // happened before the received messages are read.
        TMainForm w(o);
        EXPECT_EQ(w.ClientId(), "ID04");
        EXPECT_EQ(w.ComNumber, 3);
        EXPECT_TRUE(w.Timer1->isActive());
        EXPECT_EQ(w.Timer1->interval(), 5000);
        // Called directly instead of waiting five seconds for a tick.
        w.Timer1Timer();
        // A hub was already answering on the port, so the window had no reason to start one.
        EXPECT_FALSE(w.Hub.startedHub());
    }
    std::vector<std::string> writes;
    for (const Bytes& m : hub.Received())
        if (m[1] == DATA_WRITE && m[3] == CLIENTS)
            writes.emplace_back(m.begin() + 5, m.end());
    EXPECT_EQ(writes, (std::vector<std::string>{"Alive ID04", "Logoff ID04"}));
    EXPECT_TRUE(messages.empty());
}

// --- transfers against a scripted controller ---------------------------------------------

struct ScriptedController : MainFormFixture {
    // Declared before the hub, whose callback uses it, so the hub is destroyed first and cannot
    // call a device that is gone.
    testing_support::FakeDevice device;
    ScriptedHub hub{[this](const Bytes& m) { return device.Handle(m); }};
    std::map<std::string, std::string> replies; // by command; "OK" otherwise
    QTimer sulje; // presses "Sulje" of a connection window that waits for it

    void SetUp() override {
        // The base comes first: it makes the folder and installs the answerer.
        MainFormFixture::SetUp();
        // Keys are complete commands. The 1234 in them and the AB12 in the replies belong together
        // with the service code and identifier set in MakeConnected, so changing one side means
        // changing the other.
        replies = {{"ACO 1234 SUOJA", "SUOJAUS: LAITETUNNUS=AB12"},
                   {"ACO TOIMINNOT", "#NA"},
                   {"ACO 1234 MITTAUKSET B", "#NA"},
                   {"ACO LAITTEET", "#NA"},
                   {"485 BICT", "485 BICT:"},
                   {"485 STAT", "485 STAT: DIP=128 ADDR=0"},
                   {"ACO YLEISTIEDOT", "YLEISTIEDOT: VX-310 2.4.9/ Tie 1/ Uusi omistaja"},
                   {"PAR RD 120", "PAR AB12"},
                   {"ACO 1 1234 h\x7Bl.num", "HÄL.NUMEROT: nro5: KESKUS +358401"}};
        // Looks for an exact match, so a command that differs by one character gets "OK" and not
        // its scripted reply.
        device.answerFor = [this](const std::string& command) {
            auto it = replies.find(command);
            return testing_support::Text0(it != replies.end() ? it->second : "OK");
        };
        // The same button can carry other texts while the window works, so it is pressed only when
        // it reads "Sulje". Without this a finished transfer would wait for a user.
        QObject::connect(&sulje, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<TConnectForm*>(w);
                    f && f->isVisible() && f->Button1->isVisible() && f->Button1->text() == "Sulje")
                    f->Button1->click();
        });
        sulje.start(20);
    }
    // Makes a window registered with the scripted hub and holding the identifier and service code
    // the controller expects.
    std::unique_ptr<TMainForm> MakeConnected() {
        MainFormOptions o = Options();
        o.connectToHub = true;
        o.hubPort = hub.port();
        auto w = std::make_unique<TMainForm>(o);
        w->Doc.device.deviceId = "AB12";
        w->Doc.device.serviceCode = "1234";
        w->ShowDocument();
        return w;
    }
    // Counts commands that begin with the prefix, since device numbers and parameters may follow.
    // The list keeps growing through a test, so later counts include earlier transfers.
    size_t Sent(const std::string& prefix) {
        size_t n = 0;
        for (const std::string& c : device.Commands())
            n += c.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST_F(ScriptedController, ReadAllWithNoToTheBusWarningSkipsOnlyTheBusRead) {
    auto w = MakeConnected();
    w->Doc.PointTables.busdevice[7] = {"Pumppu", "CD34", 2};
    w->Doc.PointTables.bict[0] = {7, 0, 18, 19, 0};
    // Bus data not yet sent is what makes the window warn that reading would destroy it.
    w->Doc.BusChangesPending = true;
    answers = {platform::IDNO};
    w->FromHwBtnClick();
    EXPECT_TRUE(Said(QString::fromUtf8("Tietojen hakeminen tuhoaa")));
    // No skips the bus part and not the whole transfer: functions and general data are still read
    // once.
    EXPECT_EQ(Sent("ACO TOIMINNOT"), 1u);
    EXPECT_EQ(Sent("ACO YLEISTIEDOT"), 1u);
    EXPECT_EQ(Sent("ACO LAITTEET"), 0u);
    EXPECT_EQ(Sent("485 BICT"), 0u);
    EXPECT_EQ(w->Doc.PointTables.busdevice[7].name, "Pumppu");
    EXPECT_EQ(w->Doc.PointTables.bict[0], (Tables::BICT{7, 0, 18, 19, 0}));
    // The bus data was neither read nor sent, so it still counts as pending and the next read
    // warns again.
    EXPECT_TRUE(w->Doc.BusChangesPending);

    // Yes reads the bus as well.
    answers = {platform::IDYES};
    w->FromHwBtnClick();
    // Still 1 in total, so this read is the first that asked for the bus data.
    EXPECT_EQ(Sent("ACO LAITTEET"), 1u);
    EXPECT_EQ(Sent("485 BICT"), 1u);
}

TEST_F(MainFormFixture, HubFullStaysUnregistered) {
    // This hub answers "full" where an identifier is expected and "x" where a port number is
    // expected.
    ScriptedHub hub([](const Bytes& m) {
        if (m[1] == DATA_READ && m[3] == CLIENT_ID)
            return HubReply::To(m, 0, {'f', 'u', 'l', 'l'});
        if (m[1] == DATA_READ && m[3] == COM_PORT)
            return HubReply::To(m, 0, {'x'});
        return HubReply::To(m, 0);
    });
    MainFormOptions o = Options();
    o.connectToHub = true;
    o.hubPort = hub.port();
    // Without a port the window could open the port settings, a dialog nobody would close here.
    o.openComSetupsWhenNoCom = false;
    TMainForm w(o);
    EXPECT_TRUE(w.ClientId().isEmpty());
    // "x" is not a number and reads as 0, meaning no port.
    EXPECT_EQ(w.ComNumber, 0);
    EXPECT_FALSE(w.Timer1->isActive());
    // Without an identifier there is nothing to report as alive, so the call fails instead of
    // sending.
    EXPECT_FALSE(w.Hub.SendAlive());
}

TEST_F(MainFormFixture, NoHubAndNoProgramSaysServerNotFound) {
    MainFormOptions o = Options();
    o.connectToHub = true;
    o.hubPort = 1; // nothing listens there
    // A relative program path in the INI file, written before the constructor looks for a hub to
    // start. It must end in the message and not in a started process.
    platform::WritePrivateProfileString("PROGRAM SETUPS", "Server", "relative/VX310Hub",
                                        folder.path().toStdString() +
                                            "/Configurator/VX310Designer.INI");
    TMainForm w(o);
    EXPECT_TRUE(Said(QString::fromUtf8("Serveriä ei löydy.")));
    EXPECT_FALSE(w.Hub.startedHub());
}

} // namespace

namespace {

// The pages as a user sees them; VX_SCREENSHOT_DIR keeps the pictures for a look.
TEST_F(MainFormFixture, AtItsDefaultSizeEveryPageLabelReadsWhole) {
    // A font larger than the one the form was drawn for.
    const QFont before = QApplication::font();
    QFont larger = before;
    // Half as large again, so widths fixed for the usual font would cut the texts.
    larger.setPointSizeF(before.pointSizeF() * 1.5);
    QApplication::setFont(larger);
    // Restores the font on leaving the test by any way. It is declared before the window, so the
    // window is destroyed first and the font changes back after that.
    struct Restore {
        QFont font;
        ~Restore() { QApplication::setFont(font); }
    } restore{before};
    auto w = Make(); // no place stored: the default size
    w->show();
    // Lets the layout settle; before that the tab and field widths mean little.
    QApplication::processEvents();
    QTabBar* tabs = w->PageControl1->tabBar();
    const QFontMetrics metrics(tabs->font());
    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        // Each tab must be at least as wide as its text and must end inside the control, otherwise
        // it would be cut or scrolled out of view.
        EXPECT_GE(tabs->tabRect(i).width(), metrics.horizontalAdvance(tabs->tabText(i)));
        EXPECT_LE(tabs->tabRect(i).right(), w->PageControl1->width());
    }
    for (QComboBox* combo : {w->VersioCB, w->GSMOperatorCB}) {
        SCOPED_TRACE(combo->objectName().toStdString());
        // Goes through every entry, because any of them may become the current one.
        for (int i = 0; i < combo->count(); ++i)
            EXPECT_GE(combo->width(), metrics.horizontalAdvance(combo->itemText(i)));
    }
    // An identifier has four characters, and W is among the widest letters.
    EXPECT_GE(w->LaitetunnusEdit->width(), w->fontMetrics().horizontalAdvance("WWWW"));
}

TEST_F(MainFormFixture, ShortFieldsKeepTheirWidthInAMaximisedWindow) {
    auto w = Make();
    w->show();
    QApplication::processEvents();
    const std::vector<QWidget*> fields = {
        w->LaitetunnusEdit,     w->HuoltokoodiEdit, w->UusiLaitetunnusEdit,
        w->UusiHuoltokoodiEdit, w->PINEdit,         w->AddressEdit};
    // Widths at the default size, kept in the order of the fields so that the same index compares
    // them later.
    std::vector<int> before;
    for (QWidget* f : fields)
        before.push_back(f->width());
    const int addressBefore = w->OsoiteEdit->width();
    // A fixed size in place of real maximising, which depends on the window system.
    w->resize(1366, 740);
    QApplication::processEvents();
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(fields[i]->width(), before[i]) << fields[i]->objectName().toStdString();
    EXPECT_GT(w->OsoiteEdit->width(), addressBefore) << "the longer texts take the room";
    // 683 is half of 1366.
    EXPECT_LT(w->HNNameEdit[0]->width(), 683) << "but not the whole screen";
}

TEST_F(MainFormFixture, TheFullCodeViewScrollsSidewaysInsteadOfCuttingLines) {
    auto w = Make();
    // Ten characters repeated 12 times give a code of 120, meant to be wider than the tree.
    const QByteArray code = QByteArray("M1F01R1F29").repeated(12);
    w->Doc.Entities.at(0) = Entity("VO-01", "Pumppu 1", code.constData(), ' ');
    w->ShowDocument();
    w->show();
    w->PageControl1->setCurrentIndex(1);
    // The code is part of the line only in this view, so without the click there would be nothing
    // long to scroll.
    w->ShowVoBtn->click();
    QApplication::processEvents();
    QTreeWidgetItem* line = w->ConfigTreeView->topLevelItem(0);
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->text(0).contains(QString::fromLatin1(code)));
    // The column must grow to the text. At the width of the view the end would be cut and no
    // scroll bar would appear.
    EXPECT_GE(w->ConfigTreeView->columnWidth(0),
              w->ConfigTreeView->fontMetrics().horizontalAdvance(line->text(0)));
    // A maximum above 0 means the column is wider than the visible part.
    EXPECT_GT(w->ConfigTreeView->horizontalScrollBar()->maximum(), 0);
}

TEST_F(MainFormFixture, PagesPaint) {
    auto w = Make();
    w->Doc.Entities.at(0) = Entity("VO-01", "Pumppu 1", "R1=M1", ' ');
    w->Doc.Entities.at(1) = Entity("VO-02", "Lämmitys", "Y1=M2", '+');
    w->Doc.PointTables.busdevice[5] = {"Pumppaamo", "AB12", 2};
    w->Doc.PointTables.bict[0] = {5, 0, 18, 19, 0};
    w->ShowDocument();
    w->show();
    // Empty when the variable is not set, and then the pages are painted and checked but not
    // saved.
    const QString dir = qEnvironmentVariable("VX_SCREENSHOT_DIR");
    for (int page = 0; page < 3; ++page) {
        w->PageControl1->setCurrentIndex(page);
        // The newly chosen page is laid out here, before it is grabbed.
        QApplication::processEvents();
        const QImage image = w->grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_GE(image.width(), 342);
        if (!dir.isEmpty())
            image.save(dir + QString("/mainwin-page%1.png").arg(page));
    }
}

} // namespace

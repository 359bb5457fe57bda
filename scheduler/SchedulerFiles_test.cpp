// The main window's set commands without a controller: a new set, saving and opening .TPV files
// in a temporary folder, and the close question. The hub is absent; message boxes are answered
// and recorded, the file and new-set dialogs answered by the test.

#include "scheduler/TMainForm.h"

#include "platform/ui/MessageBox.h"
#include "scheduler/TNewDlg.h"
#include "scheduler/TimeProgramFile.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QImage>

#include <deque>
#include <filesystem>

#include <sys/stat.h>

using namespace scheduler;

namespace {

// The message in the form the recorder gives it: caption, colon, text.
const QString kNoHub =
    QStringLiteral("Virhe: Serveriä ei löydy. Käynnistä VX310 manager ja yritä uudelleen.");

void Save(QWidget& window, const QString& name) {
    const QString dir = qEnvironmentVariable("VX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        window.grab().toImage().save(dir + "/" + name);
}

// A window of a suite copy without a hub, whose dialogs the test answers.
class SchedulerFiles : public ::testing::Test {
public:
    // Makes the window meet a missing hub. The hub folder must be written to the INI before the
    // window is built, because the search already happens during construction and leaves one
    // message.
    SchedulerFiles() {
        copy.setIni("TimePrograms/VX310Scheduler.INI", "SERVER", "Directory",
                    copy.path("missing/VX310Hub"));
        SchedulerOptions o;
        o.programPath = QString::fromStdString(copy.program("TimePrograms/VX310Scheduler"));
        o.arguments = {o.programPath, QStringLiteral("LAUNCH=manager")};
        o.splashWaits = false;
        // Stands in for the file dialog and notes each request as the mode and the preset. An
        // empty preset leaves the trailing space, which is why tests expect "save " and "open ".
        // With no path queued it returns an empty name, which means Peruuta.
        o.fileDialog = [this](bool save, const QString& preset) {
            dialogs << QStringLiteral("%1 %2").arg(save ? "save" : "open", preset);
            if (chosen.empty())
                return QString();
            // Each dialog takes one path from the front, so a test queues paths in the order the
            // commands will ask.
            const QString next = chosen.front();
            chosen.pop_front();
            return next;
        };
        // Only the new-set dialog is expected here. Another one fails the test and is rejected, so
        // the run goes on without waiting for a user.
        o.runDialog = [this](QDialog& dialog) {
            if (auto* n = qobject_cast<TNewDlg*>(&dialog)) {
                for (int i = 0; i < kMaxPrograms; ++i) {
                    // Program numbers start at 1 and boxes at 0: {2, 5} ticks boxes 1 and 4. The
                    // other boxes are unticked explicitly, so the dialog's own starting ticks do
                    // not matter.
                    n->CheckBoxes[i]->setChecked(newPrograms.contains(i + 1));
                    // Types start at 1 and list indexes at 0, so type 3 selects index 2. A program
                    // without an entry keeps the dialog's own choice.
                    if (newTypes.contains(i + 1))
                        n->TypeLists[i]->setCurrentIndex(newTypes[i + 1] - 1);
                }
                // Rejects only after the boxes are filled, so a test can show that the ticks of a
                // cancelled dialog have no effect.
                if (!newAccepted)
                    return int(QDialog::Rejected);
                // Goes through the real button, so the dialog's own handling of Ok sets the result
                // that is returned.
                n->Ok->click();
                return n->result();
            }
            ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
            return int(QDialog::Rejected);
        };
        window = std::make_unique<TMainForm>(o);
        // The missing hub must be the only message at start. It is then cleared, so each test sees
        // only what its own commands cause.
        EXPECT_EQ(answers, QStringList{kNoHub});
        answers.clear();
    }

    QString Path(const std::string& relative) const {
        return QString::fromStdString(folder.file(relative));
    }
    void NewSet(QList<int> ids, QMap<int, int> types = {}) {
        newPrograms = std::move(ids);
        newTypes = std::move(types);
        window->Uusi1Click();
    }
    // The path must be queued before the click. If the command stops before its dialog, the path
    // stays in the queue for the next one.
    void OpenFile(const QString& path) {
        chosen.push_back(path);
        window->Avaa1Click();
    }
    // The strings hold raw Windows-1252 bytes as the file does, not UTF-8: 0xF6 is ö, and the
    // window must show "Kiinteistö Oy". The firmware version is set so that a test can see it
    // survive a save.
    static FileHeader Header(const std::string& id) {
        FileHeader h;
        SetHeaderDefaults(h);
        h.DeviceId = id;
        h.Owner = "Kiinteist\xF6 Oy"; // Windows-1252
        h.FirmwareVersion = 230;
        return h;
    }
    // Builds Q2 and Q3 with different names, types and modes, so a mix-up of the two shows. Their
    // numbers differ from their slots 0 and 1, so using one for the other shows too.
    static TProgramSet TwoPrograms() {
        TProgramSet set;
        for (int i = 0; i < 2; ++i) {
            TTimeProgram& p = set.programs[i];
            p.Id = "Q" + std::to_string(i + 2);
            p.Name = i == 0 ? "Ilmanvaihto" : "Valaistus";
            p.Type = static_cast<uint8_t>(i + 1);
            p.Mode = i == 0 ? 256 : 562;
            p.TimerMinutes = 90;
            // Only row 0 is in use, with 06:30, state 100 and the five lowest day bits. The rest
            // get the same empty values that a new set has.
            for (int r = 0; r < kWeekRows; ++r) {
                p.WeekTimes[r] = r == 0 ? "06:30" : "00:00";
                p.WeekStates[r] = r == 0 ? 100 : kUnusedState;
                p.WeekDays[r] = r == 0 ? 0x1F : 0;
            }
            for (int r = 0; r < kSpecialRows; ++r) {
                p.SpecialTimes[r] = "00:00";
                p.SpecialStates[r] = kUnusedState;
            }
            for (int r = 0; r < kExceptionRows; ++r) {
                p.ExceptionDates[r] = r == 0 ? "24.12" : "00.00";
                p.ExceptionTimes[r] = "00:00";
                p.ExceptionStates[r] = r == 0 ? 0 : kUnusedState;
            }
        }
        // The count tells how many slots from the front are in use; the remaining slots keep their
        // defaults.
        set.count = 2;
        return set;
    }
    // A file of two programs for the window to open.
    QString PlaceFile(const std::string& name, const std::string& id) {
        std::string error;
        // Written with the program's own writer, so the tests that open the file also rely on its
        // format. A failure is reported, but the path is still returned.
        EXPECT_TRUE(WriteTimeProgramFile(folder.file(name), Header(id), TwoPrograms(), &error))
            << error;
        return Path(name);
    }
    // Reads from the disk, so the checks see what was really written and not what the window
    // holds.
    TimeProgramFileContents Read(const QString& path) const {
        return ReadTimeProgramFile(path.toStdString());
    }
    // Starts at 1 because tab 0 is the device page. Program tabs are hidden rather than removed,
    // so only the visible ones count.
    QStringList TabTexts() const {
        QStringList texts;
        for (int i = 1; i <= kMaxPrograms; ++i)
            if (window->PageControl1->isTabVisible(i))
                texts << window->PageControl1->tabText(i);
        return texts;
    }

    vxtest::SuiteCopy copy{"scheduler-files"};
    vxtest::TempFolder folder{"scheduler-files"};
    QStringList answers;
    // The default answer is the neutral one for the buttons shown. Tests replace this member, and
    // the answerer below calls through it, so a replacement works from the next message on.
    std::function<int(const platform::ui::MessageRequest&)> answer =
        [](const platform::ui::MessageRequest& r) {
            return platform::ui::NeutralAnswer(r.buttons);
        };
    // Records the message before answering it, so the question is noted whatever the answer is.
    platform::ui::ScopedAnswerer answerer{[this](const platform::ui::MessageRequest& r) {
        answers << r.caption + ": " + r.text;
        return answer(r);
    }};
    QStringList dialogs;
    std::deque<QString> chosen;
    QList<int> newPrograms;
    QMap<int, int> newTypes;
    bool newAccepted = true;
    // Declared last, so it is destroyed first, while the queues, answers and folders its callbacks
    // use still exist.
    std::unique_ptr<TMainForm> window;
};

// Without a set, only the commands that can bring one in and the connection settings are on.
// Saving and writing to the device wait for a set.
TEST_F(SchedulerFiles, StartsWithTheFileCommandsThatNeedNoSet) {
    window->show();
    Save(*window, "scheduler-start.png");
    EXPECT_TRUE(window->Uusi1->isEnabled());
    EXPECT_TRUE(window->Avaa1->isEnabled());
    EXPECT_TRUE(window->OpenBtn->isEnabled());
    EXPECT_TRUE(window->Yhteysasetukset1->isEnabled());
    EXPECT_FALSE(window->Talleta1->isEnabled());
    EXPECT_FALSE(window->Tallennanimella->isEnabled());
    EXPECT_FALSE(window->SaveBtn->isEnabled());
    EXPECT_FALSE(window->ToHwBtn->isEnabled());
    // The write button's disabled look is our own glyph, not Qt's greying of the enabled one.
    EXPECT_EQ(window->ToHwBtn->icon().pixmap(24).toImage(),
              window->writeDisabledGlyph.pixmap(24).toImage());
    // The two glyphs must differ, or the comparison above would hold with the wrong one shown.
    EXPECT_NE(window->writeDisabledGlyph.pixmap(24).toImage(),
              window->writeEnabledGlyph.pixmap(24).toImage());
}

TEST_F(SchedulerFiles, NewSetHasTheChosenProgramsOnTheFirstTabsWithClearedLists) {
    // Program 5 gets type 3, the alarm type, and program 2 stays two-state. They fill slots 0 and
    // 1 in order, not the slots of their numbers.
    NewSet({2, 5}, {{5, 3}});
    EXPECT_EQ(window->programs.count, 2);
    EXPECT_EQ(TabTexts(), (QStringList{"Q2", "Q5"}));
    EXPECT_EQ(window->programs.programs[0].Type, kTwoStateProgram);
    EXPECT_EQ(window->programs.programs[1].Type, kAlarmProgram);
    for (int i = 0; i < 2; ++i) {
        const TTimeProgram& p = window->programs.programs[i];
        for (int r = 0; r < kWeekRows; ++r) {
            EXPECT_EQ(p.WeekTimes[r], "00:00");
            EXPECT_EQ(p.WeekStates[r], kUnusedState);
            EXPECT_EQ(p.WeekDays[r], 0);
        }
        for (int r = 0; r < kExceptionRows; ++r)
            EXPECT_EQ(p.ExceptionDates[r], "00.00");
    }
    EXPECT_TRUE(window->Talleta1->isEnabled());
    EXPECT_TRUE(window->Tallennanimella->isEnabled());
    EXPECT_TRUE(window->Pivitlaitteelle1->isEnabled());
    // With a set present the button changes to its enabled glyph.
    EXPECT_EQ(window->ToHwBtn->icon().pixmap(24).toImage(),
              window->writeEnabledGlyph.pixmap(24).toImage());
    EXPECT_TRUE(window->fileName.isEmpty());
    EXPECT_TRUE(answers.isEmpty()) << answers.join('\n').toStdString();

    // Peruuta keeps the set.
    newAccepted = false;
    NewSet({7});
    EXPECT_EQ(TabTexts(), (QStringList{"Q2", "Q5"}));

    // A new set after an opened file no longer belongs to that file.
    newAccepted = true;
    OpenFile(PlaceFile("a.tpv", "VXA1"));
    EXPECT_EQ(window->fileName, Path("a.tpv"));
    NewSet({1});
    // If the name stayed, the next plain save would overwrite a.tpv with the new set. The device
    // ID goes back from VXA1 to the default as well.
    EXPECT_TRUE(window->fileName.isEmpty());
    EXPECT_EQ(window->LaitetunnusEdit->text(), "VX01");
    EXPECT_TRUE(window->askBusAddress);
}

TEST_F(SchedulerFiles, SaveAsksOnceThenWritesTheSameFileOwnerOnly) {
    NewSet({1, 3}, {{3, 2}});
    std::filesystem::create_directories(folder.file("TPV"));
    // Given without an extension; the window must add ".tpv" itself.
    chosen.push_back(Path("TPV/prog"));
    window->SaveBtnClick();
    EXPECT_TRUE(answers.isEmpty()) << answers.join('\n').toStdString();
    const QString saved = Path("TPV/prog.tpv");
    ASSERT_EQ(window->fileName, saved);
    ASSERT_TRUE(std::filesystem::exists(saved.toStdString()));
    // A header of 532 bytes and two programs of 286 bytes each: 1104 in all.
    EXPECT_EQ(std::filesystem::file_size(saved.toStdString()), 532u + 2 * 286u);
    // The word struct is needed because a function of the same name hides the type.
    struct stat info {};
    ASSERT_EQ(stat(saved.toStdString().c_str(), &info), 0);
    // The mask keeps the permission bits only; 0600 lets the owner read and write and gives others
    // nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "the file holds the service code";
    TimeProgramFileContents c = Read(saved);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.set.programs[1].Id, "Q3");
    EXPECT_EQ(c.set.programs[1].Type, kThreeStateProgram);
    // One dialog, with an empty preset because the set had no file yet.
    EXPECT_EQ(dialogs, QStringList{"save "});

    // The second plain save writes there again without a dialog, with the first tab's data.
    window->LaitetunnusEdit->setText("VX07");
    window->Talleta1Click();
    EXPECT_EQ(dialogs, QStringList{"save "});
    c = Read(saved);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.header.DeviceId, "VX07");

    // "Tallenna nimellä" asks again, starting from the current file.
    chosen.push_back(Path("other.TPV"));
    window->TallennanimellaClick();
    EXPECT_EQ(dialogs.last(), "save " + saved);
    // The capital extension is accepted as it is, with no second ".tpv" added.
    EXPECT_EQ(window->fileName, Path("other.TPV"));
    EXPECT_TRUE(std::filesystem::exists(folder.file("other.TPV")));
    // Peruuta in the dialog writes nothing.
    window->TallennanimellaClick();
    EXPECT_EQ(window->fileName, Path("other.TPV"));
}

TEST_F(SchedulerFiles, APlainSaveAfterAnOpenWritesTheOpenedFile) {
    const QString a = PlaceFile("a.tpv", "VXA1");
    const QString b = PlaceFile("b.tpv", "VXB1");
    // The second file is a control: its bytes are compared after the save, so a write to the wrong
    // file shows.
    const std::string bBefore = vxtest::readFile(b.toStdString());
    OpenFile(a);
    EXPECT_TRUE(answers.isEmpty()) << answers.join('\n').toStdString();
    EXPECT_EQ(window->fileName, a);
    EXPECT_EQ(TabTexts(), (QStringList{"Q2", "Q3"}));
    EXPECT_EQ(window->LaitetunnusEdit->text(), "VXA1");
    EXPECT_EQ(window->OmistajaEdit->text(), QStringLiteral("Kiinteistö Oy"));
    EXPECT_TRUE(window->Talleta1->isEnabled());
    EXPECT_TRUE(window->askBusAddress);

    window->LaitetunnusEdit->setText("VXA2");
    window->SaveBtnClick();
    EXPECT_EQ(dialogs, QStringList{"open "}) << "no save dialog";
    const TimeProgramFileContents c = Read(a);
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.header.DeviceId, "VXA2");
    // The save changes only the edited ID. The values from here on are not edited in this test and
    // must come through the open and the save intact.
    EXPECT_EQ(c.header.FirmwareVersion, 230);
    EXPECT_EQ(c.set.count, 2);
    EXPECT_EQ(c.set.programs[0].Name, "Ilmanvaihto");
    EXPECT_EQ(c.set.programs[1].Mode, 562);
    EXPECT_EQ(c.set.programs[0].WeekDays[0], 0x1F);
    EXPECT_EQ(vxtest::readFile(b.toStdString()), bBefore);

    // "Sulje aikaohjelmat" lets go of the file too.
    window->Sulje1Click();
    EXPECT_TRUE(window->fileName.isEmpty());
}

TEST_F(SchedulerFiles, WindowsLettersOutsideLatin1ShowAndSaveUnchanged) {
    // 0x80 and 0x8A are the euro sign and S with caron in Windows-1252, control codes in Latin-1.
    FileHeader h = Header("VXA1");
    h.Owner = "\x80uro Oy";
    // The literal is split because the letter a is a hex digit and would otherwise be read as part
    // of the escape.
    h.Address = "\x8A" "akkikuja 1";
    std::string error;
    ASSERT_TRUE(WriteTimeProgramFile(folder.file("w.tpv"), h, TwoPrograms(), &error)) << error;
    OpenFile(Path("w.tpv"));
    ASSERT_TRUE(answers.isEmpty()) << answers.join('\n').toStdString();
    EXPECT_EQ(window->OmistajaEdit->text(), QStringLiteral("\u20ACuro Oy"));
    EXPECT_EQ(window->OsoiteEdit->text(), QStringLiteral("\u0160akkikuja 1"));
    // Saved without an edit, so the text must turn back into the same single bytes that were read.
    window->SaveBtnClick();
    const TimeProgramFileContents c = Read(Path("w.tpv"));
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.header.Owner, h.Owner);
    EXPECT_EQ(c.header.Address, h.Address);
}

TEST_F(SchedulerFiles, ADamagedFileLeavesTheSetAsItWas) {
    const QString a = PlaceFile("a.tpv", "VXA1");
    OpenFile(a);
    ASSERT_TRUE(answers.isEmpty());
    const std::string good = vxtest::readFile(a.toStdString());
    std::string badId = good;
    // Skips the header and the first program, then one more byte: 532 + 286 + 1 = 819 is the
    // second character of the second program's ID, so Q3 becomes Qx.
    badId[532 + 286 + 1] = 'x';
    // Each case breaks the good file in one way. The cut one has 1104 - 10 = 1094 bytes, which
    // leaves 1094 - 532 - 286 = 276 of the second program's 286.
    struct Case {
        const char* name;
        std::optional<std::string> bytes; // none: no such file
        const char* reason;
    } cases[] = {
        {"cut.tpv", good.substr(0, good.size() - 10), "ohjelma on vajaa (276/286 tavua)"},
        {"header.tpv", good.substr(0, 100), "vähemmän kuin 532 tavun otsikko"},
        {"qx.tpv", badId, "tunnus on \"Qx\""},
        {"missing.tpv", std::nullopt, "No such file"},
    };
    // Copies, not references, so that a change inside the window shows in the comparisons below.
    const TProgramSet before = window->programs;
    const FileHeader headerBefore = window->header;
    for (const Case& c : cases) {
        if (c.bytes)
            vxtest::writeFile(folder.file(c.name), *c.bytes);
        answers.clear();
        window->LaitetunnusEdit->setText("VXA3"); // an edit on screen survives too
        OpenFile(Path(c.name));
        ASSERT_EQ(answers.size(), 1) << c.name;
        // The message has two lines: the general error, then the path and the reason. The path is
        // checked as a prefix, and the reason only has to appear in the rest.
        const QStringList lines = answers[0].split(u'\n');
        ASSERT_EQ(lines.size(), 2) << answers[0].toStdString();
        EXPECT_EQ(lines[0], "Virhe: Tiedoston lukeminen ei onnistunut");
        EXPECT_TRUE(lines[1].startsWith(Path(c.name) + ": ")) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].contains(QString::fromUtf8(c.reason))) << lines[1].toStdString();
        EXPECT_EQ(window->programs, before) << c.name;
        EXPECT_EQ(window->header, headerBefore) << c.name;
        EXPECT_EQ(window->fileName, a) << c.name;
        EXPECT_EQ(TabTexts(), (QStringList{"Q2", "Q3"})) << c.name;
        EXPECT_EQ(window->LaitetunnusEdit->text(), "VXA3") << c.name;
    }
    // An empty set opens with the set commands on.
    window->Sulje1Click();
    // The header alone is a valid file with no programs. It still counts as an open set, so a
    // count of 0 must not switch the commands off.
    vxtest::writeFile(folder.file("empty.tpv"), good.substr(0, 532));
    answers.clear();
    OpenFile(Path("empty.tpv"));
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_EQ(window->programs.count, 0);
    EXPECT_TRUE(window->Talleta1->isEnabled());
    EXPECT_TRUE(window->Pivitlaitteelle1->isEnabled());
}

TEST_F(SchedulerFiles, ARefusedPageLeavesTheFileUntouchedAndAsksForNoName) {
    const QString a = PlaceFile("a.tpv", "VXA1");
    OpenFile(a);
    const std::string before = vxtest::readFile(a.toStdString());
    window->LaitetunnusEdit->setText("VXA5");
    // Page 1 belongs to the second program, Q3. The time 24:00 is refused, while 23:59 further
    // down is accepted.
    window->pages[1]->weekTimeEdits[3]->setText("24:00");
    window->SaveBtnClick();
    EXPECT_EQ(answers, QStringList{"Virhe: Virhearvo viikko-ohjelman ajassa"});
    EXPECT_EQ(vxtest::readFile(a.toStdString()), before);
    // Queued so that a save that got past the check would create b.tpv. The pages are checked
    // before the name is asked for, so the path is not taken.
    chosen.push_back(Path("b.tpv"));
    window->TallennanimellaClick();
    EXPECT_EQ(dialogs, QStringList{"open "}) << "refused before the dialog";
    EXPECT_FALSE(std::filesystem::exists(folder.file("b.tpv")));
    EXPECT_EQ(window->fileName, a);
    // Mended, the same save goes through.
    window->pages[1]->weekTimeEdits[3]->setText("23:59");
    window->SaveBtnClick();
    const TimeProgramFileContents c = Read(a);
    ASSERT_TRUE(c.ok) << c.error;
    // The ID typed before the refusals is still on screen and is saved now.
    EXPECT_EQ(c.header.DeviceId, "VXA5");
    EXPECT_EQ(c.set.programs[1].WeekTimes[3], "23:59");
}

TEST_F(SchedulerFiles, AFailedSaveSaysWhyAndKeepsTheOldFile) {
    const QString a = PlaceFile("a.tpv", "VXA1");
    OpenFile(a);
    const std::string before = vxtest::readFile(a.toStdString());
    // A folder stands where the new file would go.
    std::filesystem::create_directories(folder.file("taken.tpv"));
    chosen.push_back(Path("taken.tpv"));
    // Makes the set differ from a.tpv, so a save that went to the old file by mistake would change
    // its bytes.
    window->LaitetunnusEdit->setText("VXA9");
    window->TallennanimellaClick();
    ASSERT_EQ(answers.size(), 1);
    const QStringList lines = answers[0].split(u'\n');
    ASSERT_EQ(lines.size(), 2) << answers[0].toStdString();
    EXPECT_EQ(lines[0], "Virhe: Tiedostoon kirjoitus ei onnistunut");
    EXPECT_TRUE(lines[1].startsWith(Path("taken.tpv"))) << lines[1].toStdString();
    EXPECT_EQ(window->fileName, a) << "the set still belongs to its own file";
    EXPECT_EQ(vxtest::readFile(a.toStdString()), before);
    EXPECT_EQ(window->programs.count, 2);
}

TEST_F(SchedulerFiles, TheCloseQuestionComesWhenTheSetChangedSinceItWasSavedOrOpened) {
    // The set-up gets the fixture as an argument, so the table needs no captures. When no question
    // is expected, the answer is not used.
    struct Case {
        const char* what;
        std::function<void(SchedulerFiles&)> setUp;
        bool asked;
        int answer;  // to the question
        bool closes; // the window
    } cases[] = {
        {"nothing shown", [](SchedulerFiles&) {}, false, 0, true},
        {"a new set, No", [](SchedulerFiles& t) { t.NewSet({1}); }, true, platform::IDNO, true},
        {"a new set, Peruuta", [](SchedulerFiles& t) { t.NewSet({1}); }, true, platform::IDCANCEL,
         false},
        {"an opened file", [](SchedulerFiles& t) { t.OpenFile(t.PlaceFile("o.tpv", "VXO1")); },
         false, 0, true},
        {"an opened file, edited",
         [](SchedulerFiles& t) {
             t.OpenFile(t.PlaceFile("o.tpv", "VXO1"));
             // An edit on the device page counts as a change even before a save has collected it.
             t.window->HuoltokoodiEdit->setText("1111");
         },
         true, platform::IDNO, true},
        {"saved, then edited",
         [](SchedulerFiles& t) {
             t.NewSet({4});
             t.chosen.push_back(t.Path("s.tpv"));
             t.window->SaveBtnClick();
             // Choosing the slave role with the button is a change too, just like typed text.
             t.window->SlaveRB->click();
         },
         true, platform::IDCANCEL, false},
        {"saved",
         [](SchedulerFiles& t) {
             t.NewSet({4});
             t.chosen.push_back(t.Path("s.tpv"));
             t.window->SaveBtnClick();
         },
         false, 0, true},
        {"closed programs",
         [](SchedulerFiles& t) {
             t.NewSet({4});
             t.window->Sulje1Click();
         },
         false, 0, true},
    };
    // All the cases share one window. Closing only hides it, so each round shows it again.
    for (const Case& c : cases) {
        c.setUp(*this);
        window->show();
        // Cleared after the set-up, so that only messages from the close are compared.
        answers.clear();
        answer = [&c](const platform::ui::MessageRequest& r) {
            EXPECT_EQ(r.buttons, platform::ui::Buttons::YesNoCancel);
            EXPECT_EQ(r.icon, platform::ui::Icon::Information);
            return c.answer;
        };
        EXPECT_EQ(window->close(), c.closes) << c.what;
        EXPECT_EQ(answers,
                  c.asked ? QStringList{"Tallennus: Talletetaanko aikaohjelmat?"} : QStringList{})
            << c.what;
        // Drops the set and its file, also after a refused close, so the next case starts with no
        // programs.
        window->Sulje1Click();
    }
}

TEST_F(SchedulerFiles, YesToTheCloseQuestionSavesUnderANameAndStaysOpen) {
    NewSet({1, 2});
    window->show();
    answer = [](const platform::ui::MessageRequest&) { return platform::IDYES; };
    chosen.push_back(Path("kept"));
    // The save succeeds, yet this close is refused. The user closes again, and the second time
    // there is nothing left to ask.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(dialogs, QStringList{"save "});
    EXPECT_EQ(window->fileName, Path("kept.tpv"));
    ASSERT_TRUE(Read(Path("kept.tpv")).ok);
    answers.clear();
    EXPECT_TRUE(window->close()) << "saved: no question";
    EXPECT_TRUE(answers.isEmpty());
}

TEST_F(SchedulerFiles, NoCommandAndNoCloseWhileATransferRuns) {
    NewSet({1});
    window->show();
    // Set by hand in place of a real transfer. The window must refuse the close without asking,
    // and each command must stop before its dialog.
    window->busy = true;
    EXPECT_FALSE(window->close());
    window->Uusi1Click();
    // Gives a save that was not stopped a name to write to, so the check for x.tpv means
    // something.
    chosen.push_back(Path("x.tpv"));
    window->SaveBtnClick();
    window->Avaa1Click();
    EXPECT_TRUE(dialogs.isEmpty());
    EXPECT_FALSE(std::filesystem::exists(folder.file("x.tpv")));
    window->busy = false;
    // The new set is still unsaved, so the close asks and gets No. That it now closes shows that
    // the busy flag was what held it.
    answer = [](const platform::ui::MessageRequest&) { return platform::IDNO; };
    EXPECT_TRUE(window->close());
}

TEST_F(SchedulerFiles, ConnectionSettingsWithoutAHubLookForItAndStop) {
    window->Yhteysasetukset1Click();
    // The message from the start was cleared, so this one comes from a second search, made by the
    // command itself.
    EXPECT_EQ(answers, QStringList{kNoHub}) << "no dialog without a hub to write the port to";
    EXPECT_EQ(window->linkState, -2);
}

TEST_F(SchedulerFiles, Pictures) {
    OpenFile(PlaceFile("a.tpv", "VXA1"));
    window->show();
    Save(*window, "scheduler-opened-device.png");
    // Tab 1 is the first program, Q2; the picture before it shows the device page.
    window->PageControl1->setCurrentIndex(1);
    Save(*window, "scheduler-opened-q2.png");
    TNewDlg dialog(window.get());
    dialog.show();
    Save(dialog, "scheduler-new-dialog.png");
}

} // namespace

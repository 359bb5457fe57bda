// The program page on its own: the lists each type offers, the entry of times and dates, every
// refusal of Collect with its message and focus, the exception states, the timer fields, codes
// the type does not offer, and Changed against what the controller holds. Message boxes are
// answered and recorded.

#include "scheduler/TIFTimeProgram.h"

#include "platform/ui/MessageBox.h"
#include "tests/support/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QTest>

#include <functional>

using namespace scheduler;

namespace {

struct Answers {
    QStringList seen;
    platform::ui::ScopedAnswerer answerer{[this](const platform::ui::MessageRequest& r) {
        seen << r.caption + ": " + r.text;
        return platform::ui::NeutralAnswer(r.buttons);
    }};
};

QStringList Items(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

QStringList Split(const char* texts) {
    return QString::fromLatin1(texts).split(u'|');
}

// A program as a read from the controller gives it: rows unused (both bytes 0xFF), the mode and
// timer known to be on the device.
TTimeProgram DeviceRecord(uint8_t type) {
    TTimeProgram p;
    p.Id = "Q1";
    p.Name = "Ulkovalot";
    p.Type = type;
    p.WeekTimes.fill("255:255");
    p.WeekStates.fill(kUnusedState);
    p.SpecialTimes.fill("255:255");
    p.SpecialStates.fill(kUnusedState);
    p.ExceptionDates.fill("255.255");
    p.ExceptionTimes.fill("255:255");
    p.ExceptionStates.fill(kUnusedState);
    p.OnDevice = ModeAndTimer{p.Mode, p.TimerMinutes};
    return p;
}

// What a page gives back for a device record whose unused rows came as 0xFF.
TTimeProgram AsCollected(TTimeProgram p) {
    auto zero = [](auto& times) {
        for (std::string& t : times)
            if (t == "255:255")
                t = "00:00";
    };
    zero(p.WeekTimes);
    zero(p.SpecialTimes);
    for (size_t r = 0; r < p.ExceptionTimes.size(); ++r) {
        if (p.ExceptionTimes[r] == "255:255")
            p.ExceptionTimes[r] = "00:00";
        if (p.ExceptionDates[r] == "255.255")
            p.ExceptionDates[r] = "00.00";
    }
    return p;
}

struct Page : ::testing::Test {
    QWidget tab;
    TIFTimeProgram* page = new TIFTimeProgram(&tab);
    Answers answers;

    void SetUp() override {
        tab.resize(600, 420);
        tab.show();
        page->show();
    }
    // A new page, as the main window makes one for each record it shows.
    void Fresh() {
        delete page;
        page = new TIFTimeProgram(&tab);
        page->show();
    }
    void Type(QLineEdit* edit, int caret, const char* keys) {
        edit->setFocus();
        edit->setCursorPosition(caret);
        QTest::keyClicks(edit, QString::fromLatin1(keys));
    }
};

TEST_F(Page, OffersTheStatesAndModesOfEachType) {
    struct Case {
        uint8_t type;
        const char* week; // also the special-day lists
        const char* exceptions;
        const char* modes;
    } cases[] = {
        {1, "--|OFF|ON", "--|OFF|ON|MA|TI|KE|TO|PE|LA|SU|EP|AUTO",
         "Auto|Ajastin OFF|Ajastin ON|Jatkuva OFF|Jatkuva ON"},
        {2, "--|OFF|PUOLI|ON", "--|OFF|PUOLI|ON|MA|TI|KE|TO|PE|LA|SU|EP|AUTO",
         "Auto|Ajastin OFF|Ajastin PUOLI|Ajastin ON|Jatkuva OFF|Jatkuva PUOLI|Jatkuva ON"},
        {3, "--|Nro 1|Nro 2|Nro 3|Nro 1 ja 2|Nro 1 ja 3|Nro 2 ja 3|Nro 1,2 ja 3",
         "--|MA|TI|KE|TO|PE|LA|SU|EP|AUTO|Nro 1|Nro 2|Nro 3|Nro 1 ja 2|Nro 1 ja 3|Nro 2 ja 3|"
         "Nro 1,2 ja 3",
         "Auto|Ajastin OFF|Ajastin PUOLI|Ajastin ON|Jatkuva OFF|Jatkuva PUOLI|Jatkuva ON"},
        {0, "--|OFF|PUOLI|ON", "--|OFF|PUOLI|ON|MA|TI|KE|TO|PE|LA|SU|EP|AUTO",
         "Auto|Ajastin OFF|Ajastin PUOLI|Ajastin ON|Jatkuva OFF|Jatkuva PUOLI|Jatkuva ON"},
        {7, "--|OFF|PUOLI|ON", "--|OFF|PUOLI|ON|MA|TI|KE|TO|PE|LA|SU|EP|AUTO",
         "Auto|Ajastin OFF|Ajastin PUOLI|Ajastin ON|Jatkuva OFF|Jatkuva PUOLI|Jatkuva ON"},
    };
    for (const Case& c : cases) {
        Fresh();
        page->Load(DeviceRecord(c.type));
        for (QComboBox* list : page->weekStateBoxes)
            EXPECT_EQ(Items(list), Split(c.week)) << int(c.type);
        for (QComboBox* list : page->specialStateBoxes)
            EXPECT_EQ(Items(list), Split(c.week)) << int(c.type);
        for (QComboBox* list : page->exceptionStateBoxes)
            EXPECT_EQ(Items(list), Split(c.exceptions)) << int(c.type);
        EXPECT_EQ(Items(page->modeBox), Split(c.modes)) << int(c.type);
        EXPECT_EQ(page->modeGroup->isVisible(), c.type != kAlarmProgram) << int(c.type);
    }
}

TEST_F(Page, StateAndModeCodesByText) {
    EXPECT_EQ(TIFTimeProgram::StateCode("--"), 255);
    EXPECT_EQ(TIFTimeProgram::StateCode("PUOLI"), 50);
    EXPECT_EQ(TIFTimeProgram::StateCode("Nro 2"), 51);
    EXPECT_EQ(TIFTimeProgram::StateCode("Nro 1,2 ja 3"), 175);
    EXPECT_EQ(TIFTimeProgram::StateCode("EP"), 253);
    EXPECT_EQ(TIFTimeProgram::StateCode("ei tila"), 0);
    EXPECT_EQ(page->ModeCode("Jatkuva PUOLI"), 562);
    EXPECT_EQ(page->ModeCode(""), 0) << "an empty selection";
    page->SelectMode(3);
    EXPECT_EQ(page->modeBox->currentText(), "Auto");
    EXPECT_EQ(page->ModeCode("Auto"), 3) << "the device's automatic value is kept";
}

TEST_F(Page, TypesDigitsOverInPlace) {
    struct Case {
        bool date;
        const char* start;
        int caret;
        const char* keys;
        const char* text;
        int caretAfter;
    } cases[] = {
        {false, "00:00", 0, "1230", "12:30", 5},
        {false, "00:00", 0, "a", "00:00", 0},   // letters change nothing
        {false, "00:00", 0, "1a2", "12:00", 3}, // nor in between
        {false, "00:00", 2, "5", "00:00", 3},   // a digit on ':' only moves on
        {false, "00:00", 1, "7", "07:00", 3},   // the second digit jumps the ':'
        {false, "12:30", 5, "9", "12:30", 5},   // nothing after the last digit
        {false, "12:30", 3, ":", "12:30", 3},   // separators are swallowed
        {false, "12:30", 3, "\b", "12:30", 3},  // so is Backspace
        {false, "00:0", 4, "5", "00:05", 5},    // a shortened text is filled up
        {true, "00.00", 0, "2412", "24.12", 5},
        {true, "00.00", 2, "1", "00.00", 3},
        {true, "00.00", 3, "x", "00.00", 3},
    };
    for (const Case& c : cases) {
        QLineEdit* edit = c.date ? page->exceptionDateEdits[0] : page->weekTimeEdits[0];
        edit->setText(QString::fromLatin1(c.start));
        Type(edit, c.caret, c.keys);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.text)) << c.start << " " << c.keys;
        EXPECT_EQ(edit->cursorPosition(), c.caretAfter) << c.start << " " << c.keys;
    }
}

TEST_F(Page, KeysThatTypeNothingKeepTheirEffect) {
    QLineEdit* edit = page->specialTimeEdits[3];
    edit->setText("12:34");
    edit->setFocus();
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Right);
    EXPECT_EQ(edit->cursorPosition(), 1);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), "1:34");
    QTest::keyClick(edit, Qt::Key_End);
    EXPECT_EQ(edit->cursorPosition(), 4);
}

TEST_F(Page, PastingPutsNothingIn) {
    QLineEdit* edit = page->exceptionTimeEdits[0];
    edit->setText("12:34");
    QApplication::clipboard()->setText("ab:cd");
    edit->setFocus();
    edit->setCursorPosition(0);
    QTest::keySequence(edit, QKeySequence::Paste);
    EXPECT_EQ(edit->text(), "12:34");
}

struct Refusal {
    const char* what;
    std::function<void(TIFTimeProgram&)> edit;
    const char* message; // empty: collected
    std::function<QWidget*(TIFTimeProgram&)> focus;
};

TEST_F(Page, RefusesWhatCannotBeCollectedWithItsMessageAndFocus) {
    auto week = [](int r) { return [r](TIFTimeProgram& p) { return p.weekTimeEdits[r]; }; };
    auto special = [](int r) { return [r](TIFTimeProgram& p) { return p.specialTimeEdits[r]; }; };
    auto date = [](int r) { return [r](TIFTimeProgram& p) { return p.exceptionDateEdits[r]; }; };
    auto time = [](int r) { return [r](TIFTimeProgram& p) { return p.exceptionTimeEdits[r]; }; };
    auto none = [](TIFTimeProgram&) -> QWidget* { return nullptr; };
    auto state = [](QComboBox* b, const char* text) { b->setCurrentText(text); };
    const char* kWeek = "Virhe: Virhearvo viikko-ohjelman ajassa";
    const char* kSpecial = "Virhe: Virhearvo erikoispäiväohjelman ajassa";
    const char* kDays = "Virhe: Virhearvo poikkeuskalenterin päivissä";
    const char* kTime = "Virhe: Virhearvo poikkeuskalenterin ajassa";
    const char* kTimer = "Virhe: Ajastimen arvoissa merkkejä, ei voida jatkaa";
    const Refusal cases[] = {
        {"week 24:00", [](TIFTimeProgram& p) { p.weekTimeEdits[0]->setText("24:00"); }, kWeek,
         week(0)},
        {"week 23:60", [](TIFTimeProgram& p) { p.weekTimeEdits[13]->setText("23:60"); }, kWeek,
         week(13)},
        {"week 23:59", [](TIFTimeProgram& p) { p.weekTimeEdits[13]->setText("23:59"); }, "", none},
        {"week not digits", [](TIFTimeProgram& p) { p.weekTimeEdits[4]->setText("ab:cd"); }, kWeek,
         week(4)},
        {"week shortened", [](TIFTimeProgram& p) { p.weekTimeEdits[2]->setText("1:30"); }, kWeek,
         week(2)},
        {"special 99:00", [](TIFTimeProgram& p) { p.specialTimeEdits[9]->setText("99:00"); },
         kSpecial, special(9)},
        {"special 12:75", [](TIFTimeProgram& p) { p.specialTimeEdits[0]->setText("12:75"); },
         kSpecial, special(0)},
        {"unused calendar row 00.00", [](TIFTimeProgram&) {}, "", none},
        {"unused calendar row 45.99",
         [](TIFTimeProgram& p) { p.exceptionDateEdits[1]->setText("45.99"); }, "", none},
        {"used calendar row 00.00",
         [&](TIFTimeProgram& p) { state(p.exceptionStateBoxes[2], "ON"); }, kDays, date(2)},
        {"used calendar row 32.01",
         [&](TIFTimeProgram& p) {
             state(p.exceptionStateBoxes[0], "AUTO");
             p.exceptionDateEdits[0]->setText("32.01");
         },
         kDays, date(0)},
        {"used calendar row 01.13",
         [&](TIFTimeProgram& p) {
             state(p.exceptionStateBoxes[0], "MA");
             p.exceptionDateEdits[0]->setText("01.13");
         },
         kDays, date(0)},
        {"used calendar row 31.12",
         [&](TIFTimeProgram& p) {
             state(p.exceptionStateBoxes[9], "OFF");
             p.exceptionDateEdits[9]->setText("31.12");
         },
         "", none},
        {"unused calendar time 24:00",
         [](TIFTimeProgram& p) { p.exceptionTimeEdits[5]->setText("24:00"); }, kTime, time(5)},
        // A weekday row takes no time and its edit is off: the focus goes to its state.
        {"weekday row's time 24:00",
         [&](TIFTimeProgram& p) {
             p.exceptionTimeEdits[6]->setText("24:00");
             p.exceptionDateEdits[6]->setText("01.05");
             state(p.exceptionStateBoxes[6], "PE");
         },
         kTime, [](TIFTimeProgram& p) { return p.exceptionStateBoxes[6]; }},
        // The mask keeps all but digits out; without it the check still holds.
        {"timer letters",
         [](TIFTimeProgram& p) {
             p.hoursEdit->setInputMask(QString());
             p.hoursEdit->setText("1x");
         },
         kTimer, none},
    };
    for (const Refusal& c : cases) {
        Fresh();
        page->Load(DeviceRecord(kThreeStateProgram));
        tab.setFocus();
        answers.seen.clear();
        c.edit(*page);
        TTimeProgram record = DeviceRecord(kThreeStateProgram);
        const bool collected = page->Collect(record);
        const QString message = QString::fromUtf8(c.message);
        EXPECT_EQ(collected, message.isEmpty()) << c.what;
        EXPECT_EQ(answers.seen, message.isEmpty() ? QStringList{} : QStringList{message}) << c.what;
        if (QWidget* field = c.focus(*page)) {
            EXPECT_EQ(tab.focusWidget(), field) << c.what;
        }
    }
}

TEST_F(Page, ARefusalStopsWithTheRowsCollectedSoFar) {
    page->Load(DeviceRecord(kTwoStateProgram));
    page->weekTimeEdits[0]->setText("06:30");
    page->weekTimeEdits[1]->setText("30:00");
    page->weekTimeEdits[2]->setText("07:00");
    TTimeProgram record = DeviceRecord(kTwoStateProgram);
    EXPECT_FALSE(page->Collect(record));
    EXPECT_EQ(record.WeekTimes[0], "06:30");
    EXPECT_EQ(record.WeekTimes[2], "255:255") << "not reached";
}

TEST_F(Page, AWeeklyRowWithoutDaysIsCollectedAsUnused) {
    page->Load(DeviceRecord(kTwoStateProgram));
    page->weekStateBoxes[0]->setCurrentText("ON");
    page->weekStateBoxes[1]->setCurrentText("ON");
    page->weekDayChecks[1][0]->setChecked(true);
    page->weekDayChecks[1][6]->setChecked(true);
    TTimeProgram record = DeviceRecord(kTwoStateProgram);
    ASSERT_TRUE(page->Collect(record));
    EXPECT_EQ(record.WeekStates[0], kUnusedState);
    EXPECT_EQ(page->weekStateBoxes[0]->currentText(), "--");
    EXPECT_EQ(record.WeekStates[1], 100);
    EXPECT_EQ(record.WeekDays[1], 0x41) << "Monday and Sunday";
}

TEST_F(Page, ExceptionStatesThatTakeNoTimeDisableIt) {
    page->Load(DeviceRecord(kThreeStateProgram));
    struct Case {
        const char* state;
        bool timeEnabled;
    } cases[] = {{"MA", false}, {"SU", false}, {"EP", false}, {"AUTO", true},
                 {"ON", true},  {"--", true},  {"LA", false}, {"OFF", true}};
    for (const Case& c : cases) {
        page->exceptionStateBoxes[3]->setCurrentText(c.state);
        EXPECT_EQ(page->exceptionTimeEdits[3]->isEnabled(), c.timeEnabled) << c.state;
    }
    TTimeProgram record = DeviceRecord(kThreeStateProgram);
    record.ExceptionDates[4] = "25.12";
    record.ExceptionTimes[4] = "06:00";
    record.ExceptionStates[4] = 248;
    page->Load(record);
    EXPECT_EQ(page->exceptionStateBoxes[4]->currentText(), "KE");
    EXPECT_EQ(page->exceptionTimeEdits[4]->text(), "00:00");
    EXPECT_FALSE(page->exceptionTimeEdits[4]->isEnabled());
    page->ClearExceptions();
    EXPECT_TRUE(page->exceptionTimeEdits[4]->isEnabled());
    EXPECT_EQ(page->exceptionDateEdits[4]->text(), "00.00");
    EXPECT_EQ(page->exceptionStateBoxes[4]->currentText(), "--");
}

TEST_F(Page, LoadsUnsetTimesAndDatesAsZeros) {
    TTimeProgram record = DeviceRecord(kTwoStateProgram);
    record.WeekTimes[0] = "06:30";
    page->Load(record);
    EXPECT_EQ(page->weekTimeEdits[0]->text(), "06:30");
    EXPECT_EQ(page->weekTimeEdits[1]->text(), "00:00");
    EXPECT_EQ(page->specialTimeEdits[0]->text(), "00:00");
    EXPECT_EQ(page->exceptionTimeEdits[0]->text(), "00:00");
    EXPECT_EQ(page->exceptionDateEdits[0]->text(), "00.00");
    // So a state chosen on such a row can be collected.
    page->exceptionStateBoxes[0]->setCurrentText("ON");
    page->exceptionDateEdits[0]->setText("24.12");
    ASSERT_TRUE(page->Collect(record));
    EXPECT_EQ(record.ExceptionDates[0], "24.12");
    EXPECT_EQ(record.ExceptionDates[1], "00.00");
    EXPECT_EQ(record.ExceptionStates[0], 100);
}

TEST_F(Page, TimerFields) {
    struct Case {
        uint16_t loaded;
        const char* hours; // nullptr: as loaded
        const char* minutes;
        const char* shownHours;
        const char* shownMinutes;
        uint16_t collected;
    } cases[] = {
        {0, "01", "30", "00", "00", 90},
        {0, "", "", "00", "00", 0},
        {0, "99", "99", "00", "00", 6039},
        {90, nullptr, nullptr, "01", "30", 90},
        {125, nullptr, nullptr, "02", "05", 125},
        {6039, nullptr, nullptr, "99", "99", 6039}, // 100 h 39 min fits as 99 h 99 min
        {7000, nullptr, nullptr, "99", "99", 7000}, // too long to show: kept while not edited
        {7000, "99", "98", "99", "99", 6038},
        {0, "5", "", "00", "00", 300},
    };
    for (const Case& c : cases) {
        TTimeProgram record = DeviceRecord(kTwoStateProgram);
        record.TimerMinutes = c.loaded;
        Fresh();
        page->Load(record);
        EXPECT_EQ(page->hoursEdit->text(), c.shownHours) << c.loaded;
        EXPECT_EQ(page->minutesEdit->text(), c.shownMinutes) << c.loaded;
        if (c.hours) {
            page->hoursEdit->setText(c.hours);
            page->minutesEdit->setText(c.minutes);
        }
        ASSERT_TRUE(page->Collect(record)) << c.loaded;
        EXPECT_EQ(record.TimerMinutes, c.collected) << c.loaded;
    }
    // The mask takes digits only, two at most.
    page->hoursEdit->clear();
    page->hoursEdit->setFocus();
    page->hoursEdit->setCursorPosition(0);
    QTest::keyClicks(page->hoursEdit, "a7x45");
    EXPECT_EQ(page->hoursEdit->text(), "74");
}

TEST_F(Page, CollectsWhatItCannotOfferUnchanged) {
    // A read and a write with no edits change nothing: every odd code comes back.
    TTimeProgram record = DeviceRecord(kTwoStateProgram);
    record.Mode = 306; // "Ajastin PUOLI" is not for two-state programs
    record.TimerMinutes = 45;
    record.OnDevice = ModeAndTimer{306, 45};
    record.WeekTimes[0] = "06:30";
    record.WeekStates[0] = 50; // PUOLI
    record.WeekDays[0] = 0x1F;
    record.WeekTimes[1] = "07:00";
    record.WeekStates[1] = 77; // in no table
    record.WeekDays[1] = 0x60;
    record.SpecialTimes[0] = "08:00";
    record.SpecialStates[0] = 25; // an alarm number
    record.ExceptionDates[0] = "24.12";
    record.ExceptionTimes[0] = "06:00";
    record.ExceptionStates[0] = 50;
    page->Load(record);
    EXPECT_EQ(page->modeBox->currentText(), "Ajastin PUOLI");
    EXPECT_EQ(page->weekStateBoxes[0]->currentText(), "PUOLI");
    EXPECT_EQ(page->weekStateBoxes[1]->currentText(), "(77)");
    EXPECT_EQ(page->specialStateBoxes[0]->currentText(), "Nro 1");
    EXPECT_EQ(Items(page->weekStateBoxes[2]), Split("--|OFF|ON")) << "only its own row";
    TTimeProgram collected = record;
    ASSERT_TRUE(page->Collect(collected));
    EXPECT_EQ(collected, AsCollected(record));
    EXPECT_EQ(collected.Changed, 0);

    // An alarm-sending program shows no mode, and its mode and timer go back as they came.
    TTimeProgram alarm = DeviceRecord(kAlarmProgram);
    alarm.Mode = 256;
    alarm.TimerMinutes = 15;
    alarm.OnDevice = ModeAndTimer{256, 15};
    alarm.ExceptionDates[0] = "01.05";
    alarm.ExceptionTimes[0] = "00:00";
    alarm.ExceptionStates[0] = 100; // ON
    Fresh();
    page->Load(alarm);
    EXPECT_FALSE(page->modeGroup->isVisible());
    EXPECT_EQ(page->exceptionStateBoxes[0]->currentText(), "ON");
    collected = alarm;
    ASSERT_TRUE(page->Collect(collected));
    EXPECT_EQ(collected, AsCollected(alarm));

    // The automatic mode keeps its low byte.
    TTimeProgram automatic = DeviceRecord(kThreeStateProgram);
    automatic.Mode = 3;
    automatic.OnDevice = ModeAndTimer{3, 0};
    Fresh();
    page->Load(automatic);
    EXPECT_EQ(page->modeBox->currentText(), "Auto");
    ASSERT_TRUE(page->Collect(collected = automatic));
    EXPECT_EQ(collected.Mode, 3);
    EXPECT_EQ(collected.Changed, 0);

    // A mode code in no table.
    automatic.Mode = 300;
    Fresh();
    page->Load(automatic);
    EXPECT_EQ(page->modeBox->currentText(), "(300)");
    ASSERT_TRUE(page->Collect(collected = automatic));
    EXPECT_EQ(collected.Mode, 300);
}

TEST_F(Page, ClearingDropsTheLoadedExtraItems) {
    TTimeProgram record = DeviceRecord(kAlarmProgram);
    record.WeekStates.fill(0); // as a new, empty record holds them: OFF, not offered here
    record.SpecialStates.fill(0);
    record.ExceptionStates.fill(0);
    page->Load(record);
    EXPECT_EQ(page->weekStateBoxes[0]->currentText(), "OFF");
    page->weekClearButton->click();
    page->specialClearButton->click();
    page->exceptionClearButton->click();
    const QStringList week = Split("--|Nro 1|Nro 2|Nro 3|Nro 1 ja 2|Nro 1 ja 3|Nro 2 ja 3|"
                                   "Nro 1,2 ja 3");
    for (QComboBox* list : page->weekStateBoxes)
        EXPECT_EQ(Items(list), week);
    for (QComboBox* list : page->specialStateBoxes)
        EXPECT_EQ(Items(list), week);
    for (QComboBox* list : page->exceptionStateBoxes)
        EXPECT_EQ(list->count(), 17);
    ASSERT_TRUE(page->Collect(record));
    for (int r = 0; r < kWeekRows; ++r) {
        EXPECT_EQ(record.WeekStates[r], kUnusedState);
        EXPECT_EQ(record.WeekTimes[r], "00:00");
        EXPECT_EQ(record.WeekDays[r], 0);
    }
    for (int r = 0; r < kExceptionRows; ++r) {
        EXPECT_EQ(record.ExceptionStates[r], kUnusedState);
        EXPECT_EQ(record.ExceptionDates[r], "00.00");
    }
}

TEST_F(Page, ChangedAgainstWhatTheControllerHolds) {
    struct Case {
        const char* what;
        std::optional<ModeAndTimer> onDevice;
        std::function<void(TIFTimeProgram&)> edit;
        uint8_t changed;
    } cases[] = {
        {"no edit", ModeAndTimer{356, 90}, [](TIFTimeProgram&) {}, 0},
        {"mode edited", ModeAndTimer{356, 90},
         [](TIFTimeProgram& p) { p.modeBox->setCurrentText("Jatkuva ON"); }, 1},
        {"timer edited", ModeAndTimer{356, 90},
         [](TIFTimeProgram& p) { p.minutesEdit->setText("31"); }, 1},
        {"timer edited and back", ModeAndTimer{356, 90},
         [](TIFTimeProgram& p) {
             p.minutesEdit->setText("31");
             p.minutesEdit->setText("30");
         },
         0},
        {"mode edited back", ModeAndTimer{356, 90},
         [](TIFTimeProgram& p) {
             p.modeBox->setCurrentText("Auto");
             p.modeBox->setCurrentText("Ajastin ON");
         },
         0},
        // A record of a new set or a file: the controller may hold anything.
        {"not known", std::nullopt, [](TIFTimeProgram&) {}, 1},
        // The controller already holds the edited mode.
        {"edited to the device's", ModeAndTimer{612, 90},
         [](TIFTimeProgram& p) { p.modeBox->setCurrentText("Jatkuva ON"); }, 0},
    };
    for (const Case& c : cases) {
        TTimeProgram record = DeviceRecord(kThreeStateProgram);
        record.Mode = 356;
        record.TimerMinutes = 90;
        record.OnDevice = c.onDevice;
        Fresh();
        page->Load(record);
        c.edit(*page);
        ASSERT_TRUE(page->Collect(record)) << c.what;
        EXPECT_EQ(record.Changed, c.changed) << c.what;
        // A second collection, as for a save or the report before the write, hides nothing.
        ASSERT_TRUE(page->Collect(record)) << c.what;
        EXPECT_EQ(record.Changed, c.changed) << c.what << ", collected again";
    }

    // After a successful write the controller holds it.
    TProgramSet set;
    set.count = 1;
    set.programs[0] = DeviceRecord(kThreeStateProgram);
    set.programs[0].OnDevice.reset();
    page->Load(set.programs[0]);
    page->modeBox->setCurrentText("Jatkuva OFF");
    ASSERT_TRUE(page->Collect(set.programs[0]));
    EXPECT_EQ(set.programs[0].Changed, 1);
    KeepAsOnDevice(set);
    ASSERT_TRUE(page->Collect(set.programs[0]));
    EXPECT_EQ(set.programs[0].Changed, 0);
    EXPECT_EQ(set.programs[0].OnDevice, (ModeAndTimer{512, 0}));
}

} // namespace

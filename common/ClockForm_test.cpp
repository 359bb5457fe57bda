/*
 * Tests the shared clock dialog through a small derived form whose buttons succeed or fail as the
 * test sets ok and reply, without a device. ClockFields is checked on its own first. The second
 * test then walks one form through a good reply, an unusable one, two failures and a successful
 * write, so its steps depend on their order.
 */
#include "common/ClockForm.h"

#include "platform/ui/MessageBox.h"
#include "tests/support/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// Answers each button with a reply given by the test.
class ScriptedClock : public common::ClockForm {
public:
    ScriptedClock() : ClockForm(nullptr) {}
    QString reply;
    bool ok = true;
    void GetButtonClick() override {
        ReadingStarts();
        // Takes back the cursor set by ReadingStarts before the outcome is reported, so a
        // failure's message box does not appear under the wait cursor.
        QApplication::restoreOverrideCursor();
        ok ? ReadDone(reply) : ReadFailed();
    }
    void SetButtonClick() override {
        WritingStarts();
        QApplication::restoreOverrideCursor();
        ok ? WriteDone() : WriteFailed();
    }
};

TEST(ClockForm, ReplyFields) {
    struct Case {
        const char* reply;
        const char* date;
        const char* time;
    };
    // The rest is cut by position and not parsed: a reply that ends after the date gives an empty
    // time, and a cut-off date is returned as it is.
    const Case cases[] = {
        {"KELLONAIKA: 01.02.2011 12:30", "01.02.2011", "12:30"},
        {"ACO KELLO: 07.03.2026 09:05", "07.03.2026", "09:05"},
        {"KELLONAIKA: 01.02.2011", "01.02.2011", ""},
        {"KELLONAIKA: 01.02", "01.02", ""},
        // No colon: the first character goes, as the reply's reader always did.
        {"X01.02.2011 12.30", "01.02.2011", "12.30"},
    };
    for (const Case& c : cases) {
        const auto [date, time] = common::ClockForm::ClockFields(c.reply);
        EXPECT_EQ(date, QString::fromLatin1(c.date)) << c.reply;
        EXPECT_EQ(time, QString::fromLatin1(c.time)) << c.reply;
    }
}

TEST(ClockForm, TheEditsTakeTheControllersFormWhateverTheLocale) {
    // United States English writes the month first, so a form that followed the locale would fail
    // the checks below. The default is process-wide and is set back at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ScriptedClock f;
    EXPECT_EQ(f.windowTitle(), u"Kellonaika");
    EXPECT_EQ(f.GetButton->text(), u"Hae");
    EXPECT_EQ(f.SetButton->text(), u"Vie");
    EXPECT_EQ(f.DateEdit->displayText(), u"__.__.____");
    EXPECT_EQ(f.TimeEdit->displayText(), u"__:__");

    f.reply = "KELLONAIKA: 01.02.2011 12:30";
    f.GetButton->click();
    EXPECT_EQ(f.DateEdit->text(), u"01.02.2011");
    EXPECT_EQ(f.TimeEdit->text(), u"12:30");
    EXPECT_EQ(f.StatusBar1->currentMessage(), u"Kellonaika haettu");

    // What does not fit the masks stays out.
    f.reply = "KELLONAIKA: Virhe! x";
    // The date field becomes "Virhe! x", whose letters the mask rejects, so required digits stay
    // empty and the input is not acceptable.
    f.GetButton->click();
    EXPECT_FALSE(f.DateEdit->hasAcceptableInput());
    EXPECT_FALSE(f.DateEdit->text().contains(u'V'));

    QStringList seen;
    // Answers the message boxes while it lives, so the failures below need no user, and records
    // caption and text for comparison.
    platform::ui::ScopedAnswerer answerer([&](const platform::ui::MessageRequest& r) {
        seen << r.caption + ": " + r.text;
        return platform::ui::NeutralAnswer(r.buttons);
    });
    f.DateEdit->setText("24.12.2026");
    f.ok = false;
    f.GetButton->click();
    f.SetButton->click();
    EXPECT_EQ(seen, (QStringList{"Yhteysvirhe: Ajan lukeminen laitteelta ei onnistunut",
                                 "Yhteysvirhe: Ajan vieminen laitteelle ei onnistunut"}));
    EXPECT_TRUE(f.StatusBar1->currentMessage().isEmpty());
    EXPECT_EQ(f.DateEdit->text(), u"24.12.2026") << "a failure leaves the edits";
    f.ok = true;
    f.SetButton->click();
    EXPECT_EQ(f.StatusBar1->currentMessage(), u"Kellonaika viety laitteelle");
    QLocale::setDefault(QLocale::system());
}

} // namespace

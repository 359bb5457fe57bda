/*
 * Drives the connection window and the connection settings window against a fake device, through a
 * real client connection to a scripted hub on the local machine. A test sets up the fields record
 * and the device's answers first and then builds the form, because the constructors already talk
 * to the hub. Closing or asking may block in an event loop of its own, so the clicks are planned
 * beforehand with When(). Results are read from the memo lines, the recorded messages, the
 * device's traffic and the fields record.
 */
#include "designer/connection/ConnectFormCommands.h"
#include "designer/connection/DeviceCommands.h"
#include "designer/connection/TConnectForm.h"
#include "designer/connection/TConnectionSetsForm.h"
#include "designer/connection/TYhteystapa.h"
#include "designer/connection/testing/FakeDevice.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

using testing_support::Bytes;
using testing_support::FakeDevice;
using testing_support::ScriptedHub;
using testing_support::Text0;

namespace {

QStringList Lines(QPlainTextEdit* memo) {
    return memo->toPlainText().split('\n');
}

// Runs action from the event loop once ready() holds, as a user acts on what the screen shows
// (inside a modal dialog or a wait of the window).
void When(std::function<bool()> ready, std::function<void()> action) {
    // Polls every 5 ms until ready() holds. It has to be called before the blocking call whose
    // event loop will run the timer, and locals captured by reference must live until the action
    // has run.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, ready, action] {
        if (!ready())
            return;
        // Stopped before the action, since the action may run an event loop of its own and would
        // otherwise be started again. deleteLater is used because this code runs inside the
        // timer's own signal.
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start(5);
}

// The order of the members matters: the hub's handler uses device, and the link needs the hub's
// port at construction.
struct FormsFixture : ::testing::Test {
    FakeDevice device;
    ScriptedHub hub{[this](const Bytes& m) { return device.Handle(m); }};
    TClientConnection link{"127.0.0.1", hub.port()};
    DeviceFieldsRecord fields;
    QTemporaryDir folder;
    std::vector<std::pair<QString, QString>> messages;
    std::unique_ptr<platform::ui::ScopedAnswerer> answerer;

    void SetUp() override {
        ASSERT_TRUE(link.Connect());
        fields.deviceId = "AB12";
        fields.slaveMethodChosen = true;
        fields.programFolder = folder.path();
        // Only the protection command with code 1234 gets an answer naming the identifier, which
        // must match fields.deviceId for the open to succeed. Other commands get a plain "OK".
        device.answerFor = [](const std::string& command) {
            return Text0(command == "ACO 1234 SUOJA" ? "SUOJAUS: LAITETUNNUS=AB12" : "OK");
        };
        answerer = std::make_unique<platform::ui::ScopedAnswerer>(
            platform::ui::Answerer([this](const platform::ui::MessageRequest& r) {
                // Records each message box and answers it with OK, so no test waits for a user. It
                // also checks that the box offers nothing but OK.
                messages.emplace_back(r.caption, r.text);
                EXPECT_EQ(r.buttons, platform::ui::Buttons::Ok);
                return platform::IDOK;
            }));
    }
    // The window connects while it is being built, so fields and device must be ready before this
    // call.
    std::unique_ptr<TConnectForm> Open() {
        return std::make_unique<TConnectForm>(nullptr, 9, "1234", &link, fields);
    }
};

} // namespace

TEST_F(FormsFixture, OpensTheDeviceAndClosesByItselfWhenAsked) {
    fields.autoLogClose = true;
    auto form = Open();
    EXPECT_TRUE(form->Opened());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), "Yhteys");
    // A question asked meanwhile must be able to come in front of it.
    EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form->isModal());
    EXPECT_TRUE(form->AutomaticCloseCB->isChecked());
    EXPECT_EQ(Lines(form->LogMemo),
              (QStringList{"Avataan yhteyttä portista COM3...", "Tarkistetaan yhteyttä..."}));
    EXPECT_FALSE(form->Button1->isVisible());

    form->close(); // no click needed
    EXPECT_FALSE(form->isVisible());
    // The first two lines come from opening; the rest were added during close().
    EXPECT_EQ(Lines(form->LogMemo).mid(2),
              (QStringList{"Suljetaan yhteyttä...", "Yhteys suljettu"}));
    auto reads = device.Commands(DATA_READ);
    // Opening reads exactly these two hub items, in this order.
    EXPECT_EQ(reads, (std::vector<int>{COM_PORT, DEVICE_TAKEN}));
    EXPECT_EQ(device.Commands(DEVICE_DISCONNECT).size(), 1u);
    EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath("Kv_DCon.log")));
    EXPECT_TRUE(messages.empty());
}

TEST_F(FormsFixture, FailedOpenWaitsForSuljeEvenWhenSetToCloseByItself) {
    fields.autoLogClose = true;
    device.connectOk = false;
    auto form = Open();
    EXPECT_FALSE(form->Opened());
    // The failed open has switched the automatic closing off, although the setting asked for it.
    // The reason would otherwise vanish with the window.
    EXPECT_FALSE(form->AutoClose);
    QString caption;
    bool visible = false;
    // Planned before close(), which does not return until the button has been clicked.
    When([&] { return form->Button1->isVisible(); },
         [&] {
             caption = form->Button1->text();
             visible = form->Button1->isVisible();
             form->Button1->click();
         });
    form->close();
    EXPECT_TRUE(visible);
    EXPECT_EQ(caption, "Sulje");
    EXPECT_TRUE(form->ClosePressed);
    // Nothing was connected, so there is nothing to release at the device.
    EXPECT_TRUE(device.Commands(DEVICE_DISCONNECT).empty());
    EXPECT_TRUE(Lines(form->LogMemo).contains("Virhe yhteyden avaamisessa!"));
}

TEST_F(FormsFixture, CommandsOnAClosedDialogueJoinTheLineBefore) {
    fields.autoLogClose = true;
    device.connectOk = false;
    auto form = Open();
    ASSERT_FALSE(form->Opened());
    DeviceCommands commands(ConversationOf(*form));
    commands.WriteMeasurementName(1, "Ulko");
    commands.FetchMeasurementNames(1);
    commands.ReadDipSwitch();
    form->AddLine("Valmis");
    form->AddLine("...");
    const QStringList lines = Lines(form->LogMemo);
    // Text "..." is added to the end of the line before it, so no memo line may consist of it
    // alone: "Valmis" followed by "..." reads "Valmis...".
    EXPECT_FALSE(lines.contains("...")) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.last(), "Valmis...");
    EXPECT_EQ(lines.at(lines.size() - 2), " - ovatko liukukytkimet oikeissa asennoissa?...");
    // A failed open waits for "Sulje", so the click is needed even with the automatic closing set.
    When([&] { return form->Button1->isVisible(); }, [&] { form->Button1->click(); });
    form->close();
}

TEST_F(FormsFixture, ConnectionMethodIsAskedOnceWhenNotKnown) {
    struct Case {
        int item;
        int slaveAddress;
    };
    // Item 1 must give address 0, and item 0 the address from addressEdit, here 7.
    for (Case c : {Case{1, 0}, Case{0, 7}}) {
        SCOPED_TRACE(c.item);
        // The previous round has set this flag, and the question would not come again.
        fields.slaveMethodChosen = false;
        fields.addressEdit = 7;
        // A value neither round expects, so the checks below show that the answer replaced it.
        fields.slaveAddress = 99;
        fields.autoLogClose = true;
        device.traffic.clear();
        bool asked = false;
        // The question is modal and blocks inside Open(), so its answer has to be planned first.
        When([] { return QApplication::activeModalWidget() != nullptr; },
             [&] {
                 auto* question = qobject_cast<TYhteystapa*>(QApplication::activeModalWidget());
                 ASSERT_NE(question, nullptr);
                 asked = true;
                 EXPECT_EQ(question->RadioGroup1->ItemIndex(), 0);
                 question->RadioGroup1->Item(c.item)->click();
                 question->Button1->click();
             });
        device.answerFor = [](const std::string&) { return Text0("LAITETUNNUS=AB12"); };
        auto form = Open();
        EXPECT_TRUE(asked);
        EXPECT_TRUE(fields.slaveMethodChosen);
        EXPECT_EQ(fields.slaveAddress, c.slaveAddress);
        EXPECT_EQ(form->BusAddress(), c.slaveAddress);
        auto writes = device.Commands(SNVT_WRITE);
        ASSERT_FALSE(writes.empty());
        // The address forms the upper part of the index: 7 * 256 + 251 = 2043 in the second round,
        // and plain 251 with address 0. The traffic was cleared above, so entry 0 belongs to this
        // round.
        EXPECT_EQ(writes[0], c.slaveAddress * 256 + 251);
        form->close();
    }
}

TEST_F(FormsFixture, RemoteAccessDeviceTalksToAddressZeroWithoutAsking) {
    fields.slaveMethodChosen = false;
    fields.vxnetDevice = true;
    fields.slaveAddress = 5;
    fields.autoLogClose = true;
    auto form = Open(); // a question would block here
    // The stored address 5 is replaced by 0, yet the method does not count as chosen.
    EXPECT_EQ(fields.slaveAddress, 0);
    EXPECT_FALSE(fields.slaveMethodChosen);
    form->close();
}

TEST_F(FormsFixture, DeviceTypeIsCheckedOnClose) {
    struct Case {
        const char* serial;
        const char* caption; // nullptr: no message
    };
    // Nine characters ending in a letter bring the VX-20 message, nine digits the wrong type
    // message, and eight digits none.
    const Case cases[] = {
        {"12345678A", "VX-20 löydetty"},
        {"123456789", "Väärä laitetyyppi"},
        {"12345678", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        messages.clear();
        fields.serialText = c.serial;
        fields.autoLogClose = true;
        auto form = Open();
        form->close();
        if (c.caption == nullptr) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].first, QString::fromUtf8(c.caption));
        }
    }
}

TEST_F(FormsFixture, ReplaceQuestionOffersTwoOrThreeButtons) {
    fields.autoLogClose = true;
    auto form = Open();
    QStringList shown;
    // Plans a click and notes the visible captions just before it. The button pointer is captured
    // by value because the parameter is gone when the timer fires.
    auto clickLater = [&](QPushButton* button) {
        When([button] { return button->isVisible(); },
             [&, button] {
                 shown.clear();
                 for (QPushButton* b : {form->ContinueBtn, form->RetryBtn, form->Button1})
                     if (b->isVisible())
                         shown << b->text();
                 button->click();
             });
    };
    clickLater(form->ContinueBtn);
    // Without a fetched list there is nothing to replace. ContinueBtn then carries "Ohita" and
    // gives 1.
    EXPECT_EQ(form->AskReplaceEntity("VO-01 Nimi"), 1);
    EXPECT_EQ(shown, (QStringList{"Ohita", "Peruuta"}));

    form->EntityListFetched = true;
    clickLater(form->RetryBtn);
    // With a fetched list ContinueBtn turns into "Korvaa" and "Ohita" moves to RetryBtn, where it
    // gives 4 and not 1.
    EXPECT_EQ(form->AskReplaceEntity("VO-01 Nimi"), 4);
    EXPECT_EQ(shown, (QStringList{"Korvaa", "Ohita", "Peruuta"}));
    EXPECT_TRUE(
        Lines(form->LogMemo)
            .join('|')
            .contains("Varoitus!|VO-01 Nimi|Saman niminen toimintakokonaisuus on jo listalla!|"
                      "Valitse haluatko korvata toimintakokonaisuuden."));

    clickLater(form->Button1);
    // Cancelling gives 3. Afterwards the three buttons are hidden and Button1 has its "Sulje" text
    // back, which closing relies on.
    EXPECT_EQ(form->AskReplaceEntity("VO-02"), 3);
    EXPECT_FALSE(form->ContinueBtn->isVisible());
    EXPECT_FALSE(form->RetryBtn->isVisible());
    EXPECT_FALSE(form->Button1->isVisible());
    EXPECT_EQ(form->Button1->text(), "Sulje");
    form->close();
}

TEST_F(FormsFixture, EndedConversationSendsNothingMoreAndWaitsForNoButton) {
    fields.autoLogClose = false;
    auto form = Open();
    ASSERT_TRUE(form->Opened());
    // Ended while the replace question waits: the question answers "Peruuta".
    When([&] { return form->Button1->isVisible(); }, [&] { form->EndConversation(); });
    EXPECT_EQ(form->AskReplaceEntity("VO-01 Nimi"), 3);
    EXPECT_TRUE(form->ConversationEnded());
    // The count is taken after the end, so the equal count below shows that neither the command
    // nor the second question reached the device.
    const size_t before = device.Commands().size();
    EXPECT_TRUE(form->SendString("ACO TOIMINNOT").isEmpty());
    // No click is planned here, so a question that still waited would hang the test.
    EXPECT_EQ(form->AskReplaceEntity("VO-02 Nimi"), 3) << "no wait after the end";
    EXPECT_EQ(device.Commands().size(), before);
    // Closing still releases the device, without waiting for "Sulje".
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(device.Commands(DEVICE_DISCONNECT).empty());
}

TEST_F(FormsFixture, CheckBoxAndLanguageButtonUseTheDesignersFiles) {
    fields.autoLogClose = true;
    auto form = Open();
    form->AutomaticCloseCB->click();
    // The click changes both the stored setting and this window's own behaviour.
    EXPECT_FALSE(fields.autoLogClose);
    EXPECT_FALSE(form->AutoClose);
    form->KielitallennusClick();
    EXPECT_EQ(fields.savedLanguage, QDir(folder.path()).filePath("VX-310_F5.ALP"));
    // Switches the automatic closing on again, so that close() does not wait for a click.
    form->AutomaticCloseCB->click();
    form->close();

    fields.language = 2;
    auto swedish = Open();
    // The language chooses the file ending, and the file is already loaded while the window is
    // being built.
    EXPECT_EQ(fields.loadedLanguage, QDir(folder.path()).filePath("VX-310_F5.SWE"));
    swedish->close();
}

TEST(ConnectionSettings, PortNamesAndNumbers) {
    // A blank before the number is accepted, but the capitals are required. A name that does not
    // fit gives 0.
    EXPECT_EQ(ComNameToNumber("COM12"), 12);
    EXPECT_EQ(ComNameToNumber("COM 3"), 3);
    EXPECT_EQ(ComNameToNumber("com3"), 0);
    EXPECT_EQ(ComNameToNumber("ttyUSB"), 0);
}

struct SettingsFixture : FormsFixture {
    void SetUp() override {
        FormsFixture::SetUp();
        // ListPorts belongs to the class, not to one form, so it is replaced before a form is
        // built. The list is out of order on purpose and holds a name without a number and one
        // with a blank.
        TConnectionSetsForm::ListPorts = [] {
            return QList<TConnectionSetsForm::Port>{{"COM10", "/dev/ttyUSB0"},
                                                    {"COM2", "/dev/ttyS1"},
                                                    {"COM1", "/dev/ttyS0"},
                                                    {"COM 4", ""},
                                                    {"PORT", ""}};
        };
    }
};

TEST_F(SettingsFixture, PortsAreListedByNumberAndTheHubsOneIsSelected) {
    device.comText = {'2'};
    TConnectionSetsForm form(nullptr, &link, fields);
    QStringList names;
    for (int i = 0; i < form.ComCB->count(); ++i)
        names << form.ComCB->itemData(i).toString();
    // Sorted by number, not by text, which would put COM10 before COM2. "PORT" counts as 0 and so
    // comes first.
    EXPECT_EQ(names, (QStringList{"PORT", "COM1", "COM2", "COM 4", "COM10"}));
    // The hub reports its port as the text "2", which selects COM2.
    EXPECT_EQ(form.ComCB->currentData().toString(), "COM2");
    int com = -1;
    form.GetComNumber(com);
    EXPECT_EQ(com, 2);

    form.ComCB->setCurrentIndex(3);
    form.GetComNumber(com);
    EXPECT_EQ(com, 4);
    form.ComCB->setCurrentIndex(0);
    form.GetComNumber(com);
    EXPECT_EQ(com, 0);
}

TEST_F(SettingsFixture, NoPortSelectedWhenTheHubsIsNotListedAndOkWritesNoComNumber) {
    device.comText = {'4'}; // only "COM 4" is listed, which is not "COM4"
    TConnectionSetsForm form(nullptr, &link, fields);
    EXPECT_EQ(form.ComCB->currentIndex(), -1);
    form.OkBtn->click();
    // Forgets what the form read while it was built, so that only the writing is checked.
    device.traffic.clear();
    // With no port selected the call reports false and leaves the hub's number alone.
    EXPECT_FALSE(form.WriteHubComNumber(&link));
    EXPECT_TRUE(device.Commands(DATA_WRITE).empty());

    form.ComCB->setCurrentIndex(2);
    EXPECT_TRUE(form.WriteHubComNumber(&link));
    ASSERT_EQ(device.traffic.size(), 1u);
    EXPECT_EQ(device.traffic[0].index, COM_PORT);
    // The number goes out as the character '2', not as the value 2.
    EXPECT_EQ(device.traffic[0].data, (Bytes{'2'}));
}

TEST_F(SettingsFixture, ConnectionMethodFollowsTheMasterSetting) {
    fields.masterDevice = true;
    // The three addresses 5, 8 and 6 differ, so the results show which field was used.
    fields.slaveAddress = 5;
    fields.addressEdit = 8;
    {
        TConnectionSetsForm form(nullptr, &link, fields);
        EXPECT_EQ(form.YhteystapaRG->ItemIndex(), 0);
        EXPECT_FALSE(form.YhteystapaRG->isEnabled());
        form.OkBtn->click();
        // For a master the choice is locked and OK keeps the address that was there.
        EXPECT_EQ(fields.slaveAddress, 5);
    }
    fields.masterDevice = false;
    fields.upDown = 6;
    TConnectionSetsForm form(nullptr, &link, fields);
    EXPECT_EQ(form.YhteystapaRG->ItemIndex(), 0);
    EXPECT_TRUE(form.YhteystapaRG->isEnabled());
    form.YhteystapaRG->Item(1)->click();
    // The radio buttons change the address at once, before OK. Item 1 sets 0, and item 0 takes the
    // value of upDown, not that of addressEdit.
    EXPECT_EQ(fields.slaveAddress, 0);
    form.YhteystapaRG->Item(0)->click();
    EXPECT_EQ(fields.slaveAddress, 6);
    form.YhteystapaRG->Item(1)->click();
    form.OkBtn->click();
    EXPECT_EQ(fields.slaveAddress, 0);
}

TEST_F(SettingsFixture, OkWritesTheSettingsAndCancelWritesNothing) {
    fields.autoLogClose = false;
    {
        TConnectionSetsForm form(nullptr, &link, fields);
        form.LogFormCB->setChecked(true);
        form.OkBtn->click();
    }
    EXPECT_TRUE(fields.autoLogClose);
    EXPECT_EQ(fields.writtenCom, 0);
    EXPECT_EQ(fields.writtenConnectionType, 0);
    // Remembered so that the cancelled form below can be shown to add no further write.
    int writes = fields.settingsWrites;
    {
        TConnectionSetsForm form(nullptr, &link, fields);
        // Changed before cancelling; if Cancel stored anything, the setting checked at the end
        // would turn false.
        form.LogFormCB->setChecked(false);
        form.CancelBtn->click();
        EXPECT_TRUE(form.Cancelled());
    }
    EXPECT_EQ(fields.settingsWrites, writes);
    EXPECT_TRUE(fields.autoLogClose);
}

// The "FTP" form under the offscreen platform against a real FTP server (pyftpdlib) on loopback:
// the field checks, the upload with its log and progress, the login kept and renewed, a refused
// login and its retry question, a missing server folder, and [FTP] written back on close with
// the password nowhere on disk, in the log or in the debug output.

#include "platform/ui/MessageBox.h"
#include "schematool/TForm_ftp.h"
#include "tests/support/CapturedStderr.h"
#include "tests/support/QtTestApplication.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>
#include <deque>
#include <thread>

using namespace std::chrono_literals;

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// One call of the input hook. The value is stored as it came in, before any answer replaces it, so
// prefilled shows what the form offered the user.
struct Prompt {
    QString title;
    QString prompt;
    QString prefilled;
};

// Gives each test its own server process, server folder, program folder with a Settings.ini, and
// local file to send. Message boxes and input boxes are answered from the fields below and
// recorded there, so a test sets the answers first, runs the command and then looks at what was
// asked. Members are destroyed in reverse order, so the server object goes before the folder it
// serves.
class FtpForm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(Q(root.file("kuvaus"))));
        std::string error;
        ASSERT_TRUE(server.start("/usr/bin/python3",
                                 {VX_SOURCE_DIR "/schematool/testing/ftp_server.py", root.path()},
                                 {}, &error))
            << error;
        // The port is known only from the server's own output. The line is expected to begin with
        // "serving ", which is 8 characters, so "serving 2121" leaves "2121" as the port.
        const auto line = server.waitForLineContaining("serving ", 20s);
        ASSERT_TRUE(line) << server.transcript();
        port = line->substr(8);
        // Written before any form exists, because Open() builds its settings from this folder. The
        // [FTP] section holds no password, and [Langs] is there to show later that closing the
        // form keeps other sections.
        vxtest::writeFile(program.file("Settings.ini"),
                          "[Langs]\r\nLang1=Suomi\r\n\r\n[FTP]\r\nHost=127.0.0.1:" + port +
                              "\r\nUser=vx\r\nDirectory=kuvaus\r\n");
        vxtest::writeFile(local, "<?xml version=\"1.0\"?>\n<Device name=\"VX-310 VX01\">\n"
                                 "  <Text>Ulkolämpö</Text>\n</Device>\n");
    }

    // The hooks capture the fixture, so a form must not outlive the test body. Each call reads the
    // settings anew from the program folder, which is how a second form sees what the first one
    // wrote.
    std::unique_ptr<TForm_ftp> Open() {
        TForm_ftp::Hooks hooks;
        hooks.openDialog = [this](const QString& start) {
            startFolders << start;
            return Q(local);
        };
        // Records the request before answering it. With no queued text left it returns false and
        // leaves value alone, which stands for a cancelled box.
        hooks.input = [this](const QString& title, const QString& prompt, QString& value) {
            prompts.push_back({title, prompt, value});
            if (inputs.empty())
                return false;
            value = inputs.front();
            inputs.pop_front();
            return true;
        };
        return std::make_unique<TForm_ftp>(SchemaToolSettings(Q(program.path())), "/alku",
                                           std::move(hooks));
    }

    // Counts the server lines that begin with start; rfind at position 0 is a prefix test. "login"
    // therefore counts both "login vx" and "login toinen". It looks only at the output that has
    // arrived so far, so wait with Received() before counting.
    int Count(const std::string& start) const {
        const auto lines = server.outputLines();
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [&](const auto& l) { return l.rfind(start, 0) == 0; }));
    }

    // The server is another process and its output arrives later than the form's own result, so
    // this waits up to 10 seconds for a "received" line with the name anywhere in it.
    bool Received(const std::string& name) {
        return server
            .waitForLine(
                [&](const std::string& l) {
                    return l.rfind("received", 0) == 0 && l.find(name) != std::string::npos;
                },
                10s)
            .has_value();
    }

    QStringList Log(const TForm_ftp& form) const {
        return form.Memo1->toPlainText().split('\n', Qt::SkipEmptyParts);
    }

    vxtest::TempFolder root{"ftp-server"};
    vxtest::TempFolder program{"ftp-program"};
    vxtest::TempFolder work{"ftp-local"};
    // Initialised from work, so it has to stay declared after it.
    std::string local = work.file("laite.xml");
    vxtest::RunningProgram server;
    std::string port;

    std::vector<platform::ui::MessageRequest> boxes;
    // The reply to Yes/No boxes only; others get OK. No is the default, so a retry question a test
    // did not expect ends the command instead of repeating it.
    int answer = platform::IDNO;
    // Uses boxes and answer, which are declared above it and so exist before the answerer is
    // installed and after it is removed.
    platform::ui::ScopedAnswerer answerer{[this](const platform::ui::MessageRequest& r) {
        boxes.push_back(r);
        return r.buttons == platform::ui::Buttons::YesNo ? answer : platform::IDOK;
    }};
    std::vector<Prompt> prompts;
    std::deque<QString> inputs;
    QStringList startFolders;
};

TEST_F(FtpForm, OpensWithTheStoredFieldsAndTheTransferOff) {
    auto form = Open();
    EXPECT_EQ(form->windowTitle(), "FTP");
    EXPECT_EQ(form->Edit_Host->text(), Q("127.0.0.1:" + port));
    EXPECT_EQ(form->Edit_UserName->text(), "vx");
    EXPECT_EQ(form->Edit_Directory->text(), "kuvaus");
    EXPECT_TRUE(form->Edit_Password->text().isEmpty());
    EXPECT_EQ(form->Edit_Password->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(form->Button_Transfer->isEnabled());
    // Choosing a file does three things at once: the full path goes to the source field, its last
    // part to the server name, and the transfer button is enabled.
    form->Button_Open->click();
    EXPECT_EQ(startFolders, QStringList{"/alku"});
    EXPECT_EQ(form->Edit_SourceFile->text(), Q(local));
    EXPECT_EQ(form->Edit_RemoteFile->text(), "laite.xml");
    EXPECT_TRUE(form->Button_Transfer->isEnabled());
}

// Each case leaves one field fewer empty than the one before, which fixes the order of the checks:
// source, server name, host, user, password. In the third case host, user and password are all
// empty, yet only "Palvelin?" may appear.
TEST_F(FtpForm, TheFirstEmptyFieldGetsItsQuestionAndTheFocusAndNothingIsSent) {
    struct Case {
        std::vector<const char*> empty; // the fields left empty
        const char* message;
        const char* focus;
    };
    const Case cases[] = {
        {{"source", "remote", "host", "user", "password"}, "Lähde tiedosto?", "source"},
        {{"remote", "host", "user", "password"}, "Tiedoston nimi palvelimella?", "remote"},
        {{"host", "user", "password"}, "Palvelin?", "host"},
        {{"user", "password"}, "Käyttäjätunnus?", "user"},
        {{"password"}, "Salasana?", "password"},
    };
    for (const Case& c : cases) {
        auto form = Open();
        const std::pair<const char*, QLineEdit*> fields[] = {
            {"source", form->Edit_SourceFile}, {"remote", form->Edit_RemoteFile},
            {"host", form->Edit_Host},         {"user", form->Edit_UserName},
            {"password", form->Edit_Password},
        };
        // Every field filled first (the previous form wrote its cleared ones back on close).
        form->Button_OpenClick();
        form->Edit_Host->setText(Q("127.0.0.1:" + port));
        form->Edit_UserName->setText("vx");
        form->Edit_Password->setText("salasana");
        QLineEdit* expectedFocus = nullptr;
        for (const auto& [name, field] : fields) {
            if (std::find_if(c.empty.begin(), c.empty.end(), [&](const char* e) {
                    return std::string(e) == name;
                }) != c.empty.end())
                field->clear();
            if (std::string(name) == c.focus)
                expectedFocus = field;
        }
        // The focus is parked on another control, so finding it in the expected field afterwards
        // proves that the check moved it.
        form->Button_Cancel->setFocus();
        boxes.clear();
        // The handler is called directly, since click() does nothing on a disabled button.
        form->Button_TransferClick();
        ASSERT_EQ(boxes.size(), 1u) << c.message;
        EXPECT_EQ(boxes[0].text, U(c.message));
        EXPECT_EQ(form->focusWidget(), expectedFocus) << c.message;
        EXPECT_TRUE(form->Memo1->toPlainText().isEmpty()) << c.message;
    }
    // There is no line to wait for when nothing should happen, so a connection opened by mistake
    // gets a moment to show up in the server's output before the count.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(Count("connect"), 0) << server.transcript();
}

TEST_F(FtpForm, AnUploadArrivesAsTextAndASecondReusesTheLoginUntilALoginFieldChanges) {
    auto form = Open();
    form->Button_OpenClick();
    form->Edit_Password->setText("salasana");
    form->Button_TransferClick();
    // The text after << is evaluated only when the check fails, so front() is not reached while
    // boxes is empty.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    ASSERT_TRUE(Received("laite.xml")) << server.transcript();
    // The transfer runs in text mode, yet the files are compared byte for byte: line ends and the
    // UTF-8 letters must arrive unchanged.
    EXPECT_EQ(vxtest::readFile(root.file("kuvaus/laite.xml")), vxtest::readFile(local));
    EXPECT_EQ(Count("TYPE A"), 1) << server.transcript();
    EXPECT_EQ(Log(*form), (QStringList{U("Yhdistetään..."), "Yhdistetty",
                                       U("Siirretään tiedostoa..."), "Tiedoston siirto valmis"}));
    // The status bar counts bytes, not characters: the ä and the two ö in the test file take two
    // bytes each.
    const QString size = QString::number(vxtest::readFile(local).size());
    EXPECT_EQ(form->StatusBar1->currentMessage(),
              U("Lähetetty ") + size + U(" tavua kokonaismäärästä ") + size);
    // Runs only when the variable names a folder, and saves a picture of the form there. The event
    // rounds let the window draw itself before it is grabbed.
    if (const char* folder = std::getenv("VX_SCHEMA_SHOTS")) {
        form->show();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        form->grab().save(QString::fromUtf8(folder) + "/ftp.png");
    }

    // The same login: the open connection carries the second file.
    form->Edit_RemoteFile->setText("toinen.xml");
    form->Button_TransferClick();
    ASSERT_TRUE(Received("toinen.xml")) << server.transcript();
    EXPECT_EQ(Count("login"), 1) << server.transcript();
    EXPECT_EQ(Count("connect"), 1) << server.transcript();

    // Each changed login field logs in anew on a new connection.
    struct Change {
        QLineEdit* field;
        QString value;
        const char* file;
    };
    const Change changes[] = {
        {form->Edit_Host, Q("localhost:" + port), "host.xml"},
        {form->Edit_Password, "salasana2", "password.xml"},
        {form->Edit_UserName, "toinen", "user.xml"},
    };
    int logins = 1;
    for (const Change& c : changes) {
        c.field->setText(c.value);
        form->Edit_RemoteFile->setText(c.file);
        form->Button_TransferClick();
        ASSERT_TRUE(Received(c.file)) << c.file << server.transcript();
        ++logins;
        EXPECT_EQ(Count("login"), logins) << c.file << server.transcript();
        EXPECT_EQ(Count("connect"), logins) << c.file;
    }
    // The first login, the changed host and the changed password all log in as vx, and the last
    // change as toinen: 3 + 1 makes the 4 logins. Three connections were cut to make way for the
    // next one, while the fourth is still open, so the log has three such lines.
    EXPECT_EQ(Count("login vx"), 3);
    EXPECT_EQ(Count("login toinen"), 1);
    EXPECT_EQ(Log(*form).count("Yhteys katkaistu"), 3);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
}

TEST_F(FtpForm, ARefusedLoginAsksAgainWithoutShowingThePassword) {
    vxtest::ScopedDebugSwitch debug;
    // The form is made, used and closed inside the captured block, so its traces are all caught. A
    // failed ASSERT leaves only this lambda, and the checks on traces and ini below still run.
    const std::string traces = vxtest::capturedStderr([&] {
        auto form = Open();
        form->Button_OpenClick();
        form->Edit_Password->setText(U("väärä"));
        answer = platform::IDYES;
        // Taken in the order the form asks: the user name first, then the password.
        inputs = {"vx", "salasana"};
        form->Button_TransferClick();
        ASSERT_EQ(boxes.size(), 1u) << boxes.back().text.toStdString();
        EXPECT_EQ(boxes[0].text, U("Käyttäjän tunnistus epäonnistui. Yritätkö uudelleen?"));
        EXPECT_EQ(boxes[0].buttons, platform::ui::Buttons::YesNo);
        ASSERT_EQ(prompts.size(), 2u);
        EXPECT_EQ(prompts[0].title, U("Käyttäjätunnus"));
        EXPECT_EQ(prompts[0].prompt, U("Anna käyttäjätunnus"));
        EXPECT_EQ(prompts[0].prefilled, "vx");
        EXPECT_EQ(prompts[1].title, U("Salasana"));
        EXPECT_EQ(prompts[1].prompt, U("Anna salasana"));
        EXPECT_TRUE(prompts[1].prefilled.isEmpty()) << "never prefilled with the password";
        EXPECT_EQ(form->Edit_Password->text(), "salasana");
        ASSERT_TRUE(Received("laite.xml")) << server.transcript();
        // One line after a refusal and a success: the server reports only the accepted login here.
        EXPECT_EQ(Count("login vx"), 1);

        // No: the command ends with the refusal shown, nothing sent.
        form->Edit_Host->setText(Q("localhost:" + port));
        form->Edit_Password->setText(U("väärä"));
        form->Edit_RemoteFile->setText("ei.xml");
        answer = platform::IDNO;
        boxes.clear();
        prompts.clear();
        form->Button_TransferClick();
        // The first box is the retry question, answered No; the second reports the refusal and
        // must not repeat the password typed.
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text, U("Käyttäjän tunnistus epäonnistui. Yritätkö uudelleen?"));
        EXPECT_FALSE(boxes[1].text.isEmpty());
        EXPECT_FALSE(boxes[1].text.contains(U("väärä")));
        EXPECT_TRUE(prompts.empty());

        // A cancelled password box keeps the typed one.
        answer = platform::IDYES;
        boxes.clear();
        inputs = {"vx"};
        form->Edit_RemoteFile->setText("peruttu.xml");
        form->Edit_Password->setText(U("väärä"));
        // Yes, the user box kept, the password box cancelled: the same refusal again, then No.
        int asked = 0;
        // Takes over from the fixture's answerer until the block ends. The counter sits behind the
        // && and so rises only for Yes/No boxes: the first gets Yes, the second No.
        platform::ui::ScopedAnswerer twice([&](const platform::ui::MessageRequest& r) {
            boxes.push_back(r);
            return r.buttons == platform::ui::Buttons::YesNo && ++asked == 1 ? platform::IDYES
                                                                             : platform::IDNO;
        });
        form->Button_TransferClick();
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(form->Edit_Password->text(), U("väärä"));

        const QString log = form->Memo1->toPlainText();
        EXPECT_FALSE(log.contains("salasana") || log.contains(U("väärä"))) << log.toStdString();
        form->FormClose();
    });
    // Without this the two searches below would also pass if nothing had been traced at all.
    EXPECT_NE(traces.find("MessageBox"), std::string::npos) << "the traces were on";
    EXPECT_EQ(traces.find("salasana"), std::string::npos) << traces;
    EXPECT_EQ(traces.find(U("väärä").toStdString()), std::string::npos) << traces;
    const std::string ini = vxtest::readFile(program.file("Settings.ini"));
    EXPECT_EQ(ini.find("salasana"), std::string::npos) << ini;
    // The settings file holds ä as the single byte E4, so the password is searched for in that
    // form and not as UTF-8.
    EXPECT_EQ(ini.find("v\xe4\xe4r\xe4"), std::string::npos) << ini;
}

// The folder change fails after the login, so the log must stop before the transfer line. The same
// form is then used again to show that the failure leaves it working.
TEST_F(FtpForm, AMissingServerFolderGivesItsMessageAndTheNextUploadWorks) {
    auto form = Open();
    form->Button_OpenClick();
    form->Edit_Password->setText("salasana");
    form->Edit_Directory->setText("puuttuu");
    form->Button_TransferClick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains("puuttuu")) << boxes[0].text.toStdString();
    EXPECT_TRUE(Log(*form).contains("ChangeDir failed")) << Log(*form).join('|').toStdString();
    EXPECT_FALSE(Log(*form).contains(U("Siirretään tiedostoa...")));

    // An empty folder: the file goes where the server starts.
    boxes.clear();
    form->Edit_Directory->clear();
    form->Button_TransferClick();
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    ASSERT_TRUE(Received("laite.xml")) << server.transcript();
    EXPECT_TRUE(QFile::exists(Q(root.file("laite.xml"))));
}

TEST_F(FtpForm, ClosingWritesTheThreeKeysAndNeverThePassword) {
    {
        // The form is gone before the file is read, so whatever it writes up to its destruction is
        // covered by the checks.
        auto form = Open();
        form->Edit_Host->setText("ftp.example.invalid");
        form->Edit_UserName->setText(U("käyttäjä"));
        form->Edit_Directory->setText("/vx/kuvaukset");
        form->Edit_Password->setText("salasana");
        form->show();
        form->Button_Cancel->click(); // closes without a transfer
        EXPECT_FALSE(form->isVisible());
    }
    const std::string ini = vxtest::readFile(program.file("Settings.ini"));
    EXPECT_NE(ini.find("Host=ftp.example.invalid"), std::string::npos) << ini;
    // Each ä is one byte in the file, and the second form below must turn the bytes back into the
    // same name.
    EXPECT_NE(ini.find("User=k\xe4ytt\xe4j\xe4"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Directory=/vx/kuvaukset"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Lang1=Suomi"), std::string::npos) << "the rest stays";
    EXPECT_EQ(ini.find("salasana"), std::string::npos) << ini;
    // Leaves out the first letter, so a key spelled Password or password would both be found.
    EXPECT_EQ(ini.find("assword"), std::string::npos) << ini;

    // The next form starts with them.
    auto again = Open();
    EXPECT_EQ(again->Edit_Host->text(), "ftp.example.invalid");
    EXPECT_EQ(again->Edit_UserName->text(), U("käyttäjä"));
    EXPECT_EQ(again->Edit_Directory->text(), "/vx/kuvaukset");
    EXPECT_TRUE(again->Edit_Password->text().isEmpty());
}

} // namespace

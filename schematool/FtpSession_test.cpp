// FtpSession against a real FTP server (pyftpdlib) on loopback, in a temporary folder.

#include "schematool/FtpSession.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Gives each test its own server process and two folders: root is what the server serves, work
// holds the file to send, so an uploaded file cannot be mistaken for its source. log and progress
// collect what the sessions report and are not emptied between two sessions of one test.
class FtpUpload : public ::testing::Test {
protected:
    void SetUp() override {
        // Without Python the test is skipped, not failed; the skip in SetUp also keeps the test
        // body from running.
        if (access("/usr/bin/python3", X_OK) != 0)
            GTEST_SKIP() << "no /usr/bin/python3";
        ASSERT_TRUE(QDir().mkpath(Q(root.file("kuvaus"))));
        std::string error;
        ASSERT_TRUE(server.start("/usr/bin/python3",
                                 {VX_SOURCE_DIR "/schematool/testing/ftp_server.py", root.path()},
                                 {}, &error))
            << error;
        const auto line = server.waitForLineContaining("serving ", 20s);
        ASSERT_TRUE(line) << server.transcript();
        // Takes what follows the 8 characters of "serving " as the port.
        port = line->substr(8);
        vxtest::writeFile(local, "<?xml version=\"1.0\"?>\n<Device name=\"VX-310 VX01\"/>\n");
    }

    // Counts output lines that begin with start, so "login" also counts "login toinen".
    int Count(const std::string& start) {
        const auto lines = server.outputLines();
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [&](const auto& l) { return l.rfind(start, 0) == 0; }));
    }

    FtpSession::Events Events() {
        return {[this](const QString& line) { log << line; },
                [this](int64_t sent, int64_t total) {
                    progress.push_back({sent, total});
                }};
    }

    QString Host() const { return Q("127.0.0.1:" + port); }

    vxtest::TempFolder root{"ftp"};
    vxtest::TempFolder work{"ftplocal"};
    // Initialized from work, so it has to stay below it.
    std::string local = work.file("laite.xml");
    vxtest::RunningProgram server;
    std::string port;
    QStringList log;
    std::vector<std::pair<int64_t, int64_t>> progress;
};

TEST_F(FtpUpload, TheFileArrivesAsTextAndASecondUploadReusesTheLogin) {
    FtpSession ftp(Events());
    ftp.SetLogin(Host(), "vx", "salasana");
    ftp.Connect();
    EXPECT_TRUE(ftp.Connected());
    ftp.ChangeDir("kuvaus");
    ftp.Upload(Q(local), "laite.xml");
    // The client can be done before the server has reported the file, so the test waits before it
    // compares.
    ASSERT_TRUE(server.waitForLineContaining("received", 10s)) << server.transcript();
    EXPECT_EQ(vxtest::readFile(root.file("kuvaus/laite.xml")), vxtest::readFile(local));
    EXPECT_GE(Count("TYPE A"), 1) << server.transcript();

    ftp.Upload(Q(local), "toinen.xml");
    ASSERT_TRUE(server.waitForLine(
        [](const std::string& l) { return l.find("toinen.xml") != std::string::npos; }, 10s));
    // One login for two uploads shows that the second used the kept connection.
    EXPECT_EQ(Count("login"), 1) << server.transcript();
    EXPECT_EQ(log, (QStringList{"Yhdistetty", "Siirretään tiedostoa...", "Tiedoston siirto valmis",
                                "Siirretään tiedostoa...", "Tiedoston siirto valmis"}));
    ASSERT_FALSE(progress.empty());
    const auto size = static_cast<int64_t>(vxtest::readFile(local).size());
    // The file has two LFs, so text mode sends two bytes more than its size; the last report still
    // equals the size.
    EXPECT_EQ(progress.back(), std::make_pair(size, size));
    EXPECT_EQ(FtpSession::ProgressText(12, 34), "Lähetetty 12 tavua kokonaismäärästä 34");

    // Another user logs in anew.
    ftp.SetLogin(Host(), "toinen", "toinen2");
    // SetLogin has closed the connection, and Upload opens the new one without a call to Connect.
    ftp.Upload(Q(local), "kolmas.xml");
    ASSERT_TRUE(server.waitForLine(
        [](const std::string& l) { return l.find("kolmas.xml") != std::string::npos; }, 10s));
    EXPECT_EQ(Count("login toinen"), 1) << server.transcript();
    EXPECT_TRUE(log.contains("Yhteys katkaistu"));
    for (const QString& line : log)
        EXPECT_FALSE(line.contains("salasana") || line.contains("toinen2")) << line.toStdString();
}

// Each block uses a session of its own, so a failure in one leaves no connection to the next.
TEST_F(FtpUpload, FailuresGiveTheirKindAndText) {
    {
        FtpSession ftp(Events());
        ftp.SetLogin(Host(), "vx", "väärä");
        try {
            ftp.Connect();
            ADD_FAILURE() << "no failure";
        } catch (const FtpError& e) {
            EXPECT_EQ(e.kind(), FtpError::Kind::AuthenticationFailed) << e.what();
        }
        EXPECT_FALSE(ftp.Connected());
    }
    {
        FtpSession ftp(Events());
        ftp.SetLogin(Host(), "vx", "salasana");
        try {
            // No Connect before it: ChangeDir logs in itself, and the missing folder is refused
            // only after that, which gives Other and not AuthenticationFailed.
            ftp.ChangeDir("puuttuu");
            ADD_FAILURE() << "no failure";
        } catch (const FtpError& e) {
            EXPECT_EQ(e.kind(), FtpError::Kind::Other) << e.what();
        }
        EXPECT_TRUE(log.contains("ChangeDir failed")) << log.join('|').toStdString();
        // The folder stays as it was: the upload goes to the starting folder.
        ftp.Upload(Q(local), "juureen.xml");
        EXPECT_TRUE(server.waitForLine(
            [](const std::string& l) { return l.find("juureen.xml") != std::string::npos; }, 10s));
        EXPECT_TRUE(QFile::exists(Q(root.file("juureen.xml"))));
    }
    {
        // A port where nothing listens.
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        // Port 0 in the zeroed address lets the system pick a free port; getsockname tells which.
        // Once the socket is closed, a connection to that port is refused.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), n), 0);
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
        const int closedPort = ntohs(a.sin_port);
        close(s);
        FtpSession ftp(Events());
        ftp.SetLogin("127.0.0.1:" + QString::number(closedPort), "vx", "salasana");
        try {
            ftp.Connect();
            ADD_FAILURE() << "no failure";
        } catch (const FtpError& e) {
            // This kind carries a fixed text instead of curl's, so it can be compared whole.
            EXPECT_EQ(e.kind(), FtpError::Kind::ConnectionFailed);
            EXPECT_EQ(e.message(), "Connection failed");
        }
    }
}

} // namespace

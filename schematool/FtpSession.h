#pragma once

// The upload of a description file by FTP, on one libcurl handle kept between uploads so that
// a second upload reuses the login. Passive mode, ASCII transfers (TYPE A), a 60-second connect
// time-out. The password goes to curl only as the login's password: never into a URL, a log line
// or curl's verbose output (which stays off).
//
// Events arrive on the calling thread while an operation runs: log lines and the transfer's
// progress. Failures throw FtpError with the text the form shows.

#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>

class FtpError : public std::runtime_error {
public:
    enum class Kind { Other, InvalidHost, ConnectionFailed, AuthenticationFailed };
    FtpError(Kind kind, const QString& message);
    Kind kind() const { return m_Kind; }
    const QString& message() const { return m_Message; }

private:
    Kind m_Kind;
    QString m_Message;
};

class FtpSession {
public:
    struct Events {
        std::function<void(const QString&)> log;
        std::function<void(int64_t sent, int64_t total)> progress;
    };
    static constexpr int DefaultPort = 21;
    static constexpr long ConnectTimeoutSeconds = 60;

    explicit FtpSession(Events events);
    ~FtpSession();
    FtpSession(const FtpSession&) = delete;
    FtpSession& operator=(const FtpSession&) = delete;

    // The server may carry ":port". A changed host, user or password logs in anew.
    void SetLogin(const QString& host, const QString& user, const QString& password);
    bool Connected() const { return connected; }

    void Connect();
    // The folder of the next uploads, relative to the folder the server starts in ("/..." from
    // the root); checked on the server now. Empty: the starting folder.
    void ChangeDir(const QString& folder);
    void Upload(const QString& localFile, const QString& remoteName);
    void Disconnect();

    // "Lähetetty X tavua kokonaismäärästä Y"
    static QString ProgressText(int64_t sent, int64_t total);

private:
    QString BaseUrl() const;
    QString FolderUrl() const;
    void Perform(const char* operation);
    void Log(const QString& line) const;

    Events events;
    void* curl = nullptr; // CURL*
    QString host;
    QString user;
    QString password;
    QString folder;
    bool connected = false;
    char errorBuffer[256] = {};
};

/*
 * Sends files to an FTP server through one libcurl handle that keeps its control connection from
 * one operation to the next. Connect, ChangeDir and Upload each clear the handle's options, set
 * their own and end in Perform, which adds the login and the time-out, runs the transfer and turns
 * a curl error into an FtpError. SetLogin must come first, as the address is built from the stored
 * host; Connect is optional, because curl logs in whenever no connection is open. The connected
 * flag decides whether Disconnect has work to do and whether a success is logged as a new
 * connection.
 */
#include "schematool/FtpSession.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

CURL* Handle(void* curl) {
    return static_cast<CURL*>(curl);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

int TransferInfo(void* clientp, curl_off_t, curl_off_t, curl_off_t uploadTotal,
                 curl_off_t uploaded) {
    // clientp is the session's own events member, set in Upload. A 60-byte file with two LFs sends
    // 62 bytes and is reported as 60 of 60.
    const auto* events = static_cast<const FtpSession::Events*>(clientp);
    // Text mode sends CR LF for each LF, more bytes than the file holds: the progress counts
    // the file's bytes.
    if (events->progress && uploadTotal > 0)
        events->progress(std::min(uploaded, uploadTotal), uploadTotal);
    return 0;
}

// Each segment of a folder percent-coded; a leading "/" names the server's root.
QString FolderPath(const QString& folder) {
    // An unescaped first slash in an FTP URL only separates the host from the path, hence "%2F"
    // for the root. "/a//b c" gives "%2Fa/b%20c/", and an empty folder gives an empty path.
    QString path;
    const QStringList parts = folder.split('/', Qt::SkipEmptyParts);
    if (folder.startsWith('/'))
        path = "%2F";
    for (const QString& part : parts)
        path += QString::fromLatin1(QUrl::toPercentEncoding(part)) + "/";
    return path;
}

} // namespace

FtpError::FtpError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), m_Kind(kind), m_Message(message) {}

FtpSession::FtpSession(Events events) : events(std::move(events)) {
    // Runs once per process; the stored result makes later sessions fail too when it failed.
    static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (global != CURLE_OK)
        throw FtpError(FtpError::Kind::Other, curl_easy_strerror(global));
    curl = curl_easy_init();
    if (!curl)
        throw FtpError(FtpError::Kind::Other, "curl_easy_init failed");
}

FtpSession::~FtpSession() {
    // Null after a Disconnect that could not make a new handle.
    if (curl)
        curl_easy_cleanup(Handle(curl)); // closes the control connection
}

void FtpSession::Log(const QString& line) const {
    if (events.log)
        events.log(line);
}

void FtpSession::SetLogin(const QString& newHost, const QString& newUser,
                          const QString& newPassword) {
    if (connected && (newHost != host || newUser != user || newPassword != password))
        Disconnect();
    host = newHost.trimmed();
    user = newUser;
    password = newPassword;
}

QString FtpSession::BaseUrl() const {
    QString server = host;
    if (!server.contains(':'))
        server += ":" + QString::number(DefaultPort);
    return "ftp://" + server + "/";
}

QString FtpSession::FolderUrl() const {
    return BaseUrl() + FolderPath(folder);
}

void FtpSession::Perform(const char* operation) {
    CURL* h = Handle(curl);
    // The callers reset the handle, so these options are set for each run. curl copies the
    // strings, so the temporaries may go.
    curl_easy_setopt(h, CURLOPT_USERNAME, user.toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 1L); // passive
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // curl may fail without writing a message; the empty buffer then selects curl_easy_strerror
    // below.
    errorBuffer[0] = '\0';
    const CURLcode result = curl_easy_perform(h);
    if (result == CURLE_OK) {
        if (!connected)
            Log("Yhdistetty");
        connected = true;
        return;
    }
    const QString text =
        QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(result));
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_URL_MALFORMAT:
        connected = false;
        throw FtpError(FtpError::Kind::InvalidHost, "invalid Hostname");
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_WEIRD_SERVER_REPLY:
        connected = false;
        throw FtpError(FtpError::Kind::ConnectionFailed, "Connection failed");
    case CURLE_LOGIN_DENIED:
        connected = false;
        throw FtpError(FtpError::Kind::AuthenticationFailed, text);
    default:
        // Other failures, such as a folder the server refuses, leave connected as it was.
        if (operation)
            Log(QString::fromLatin1(operation) + " failed");
        throw FtpError(FtpError::Kind::Other, text);
    }
}

void FtpSession::Connect() {
    CURL* h = Handle(curl);
    // Clears the options of the last operation, such as the upload mode, but keeps the open
    // connection.
    curl_easy_reset(h);
    curl_easy_setopt(h, CURLOPT_URL, BaseUrl().toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L); // log in, transfer nothing
    Perform(nullptr);
}

void FtpSession::ChangeDir(const QString& newFolder) {
    const QString previous = folder;
    // FolderUrl reads the member, so it is set before the check and put back on failure.
    folder = newFolder.trimmed();
    CURL* h = Handle(curl);
    curl_easy_reset(h);
    curl_easy_setopt(h, CURLOPT_URL, FolderUrl().toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    try {
        Perform("ChangeDir");
    } catch (const FtpError& error) {
        folder = previous;
        // curl's text does not say which folder it was.
        if (error.kind() != FtpError::Kind::Other)
            throw;
        throw FtpError(error.kind(), error.message() + ": \"" + newFolder.trimmed() + "\"");
    }
}

void FtpSession::Upload(const QString& localFile, const QString& remoteName) {
    // Held until Perform returns or throws, as curl's default read function reads from this FILE
    // pointer. The next operation's reset removes the stale pointer from the handle.
    std::unique_ptr<std::FILE, FileCloser> file(
        std::fopen(QFile::encodeName(localFile).constData(), "rb"));
    if (!file)
        throw FtpError(FtpError::Kind::Other, "Tiedostoa " + localFile + " ei voi avata");
    const qint64 size = QFile(localFile).size();
    CURL* h = Handle(curl);
    curl_easy_reset(h);
    const QString url = FolderUrl() + QString::fromLatin1(QUrl::toPercentEncoding(remoteName));
    curl_easy_setopt(h, CURLOPT_URL, url.toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 1L); // TYPE A
    curl_easy_setopt(h, CURLOPT_READDATA, file.get());
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    // curl calls the progress function only with this option off.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, TransferInfo);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &events);
    Log("Siirretään tiedostoa...");
    Perform("Upload");
    Log("Tiedoston siirto valmis");
}

void FtpSession::Disconnect() {
    if (!connected)
        return;
    // A fresh handle drops the cached control connection (curl sends QUIT).
    curl_easy_cleanup(Handle(curl));
    curl = curl_easy_init();
    // The state is settled before the check, so it also holds when the throw below ends the call.
    connected = false;
    Log("Yhteys katkaistu");
    if (!curl)
        throw FtpError(FtpError::Kind::Other, "curl_easy_init failed");
}

QString FtpSession::ProgressText(int64_t sent, int64_t total) {
    return "Lähetetty " + QString::number(sent) + " tavua kokonaismäärästä " +
           QString::number(total);
}

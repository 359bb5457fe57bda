#include "platform/SingleInstance.h"

#include "platform/ModuleFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kRaise[] = "raise\n";
constexpr int kConnectTries = 30; // the first copy may be between its lock and its listen
constexpr int kWaitMs = 2000;

QString userName() {
    if (const passwd* pw = ::getpwuid(::getuid())) {
        return QString::fromLocal8Bit(pw->pw_name);
    }
    return QString::number(::getuid());
}

// A socket name that fits the socket path limit and holds no '/': readable parts and a hash of
// the whole key.
QString serverNameFor(const QString& key) {
    QString readable;
    for (QChar c : key.left(40)) {
        readable += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QChar('_');
    }
    const QByteArray hash =
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStringLiteral("vx310-%1-%2").arg(readable, QString::fromLatin1(hash));
}

} // namespace

SingleInstance::SingleInstance(QObject* parent) : SingleInstance(DefaultKey(), parent) {}

SingleInstance::SingleInstance(const QString& key, QObject* parent)
    : QObject(parent), key_(key), serverName_(serverNameFor(key)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::DefaultKey() {
    const QString program = QString::fromStdString(ProgramPath());
    const QFileInfo info(program);
    return userName() + "/" + info.fileName() + "@" + info.absolutePath();
}

bool SingleInstance::claim() {
    if (server_) {
        return true;
    }
    // The lock decides who is first; QLockFile takes over a lock whose owner has died.
    auto lock = std::make_unique<QLockFile>(QDir::temp().absoluteFilePath(serverName_ + ".lock"));
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        askFirstToRaise();
        return false;
    }
    // A socket left by a copy that crashed would make listen() fail.
    QLocalServer::removeServer(serverName_);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(serverName_)) {
        qWarning("Single instance: cannot listen on %s: %s", qPrintable(serverName_),
                 qPrintable(server->errorString()));
        // Still the first copy: run without answering later starts rather than not at all.
    }
    connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    lock_ = std::move(lock);
    server_ = std::move(server);
    return true;
}

void SingleInstance::onNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                return;
            }
            const QByteArray line = socket->readLine();
            if (line == kRaise) {
                socket->write("ok\n");
                socket->flush();
                emit activationRequested();
            }
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::askFirstToRaise() {
    for (int attempt = 0; attempt < kConnectTries; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(serverName_);
        if (!socket.waitForConnected(kWaitMs / 10)) {
            QThread::msleep(100);
            continue;
        }
        socket.write(kRaise);
        if (!socket.waitForBytesWritten(kWaitMs)) {
            return false;
        }
        // Wait for the answer, so the request is handled before this copy exits.
        QElapsedTimer timer;
        timer.start();
        while (!socket.canReadLine() && timer.elapsed() < kWaitMs &&
               socket.state() == QLocalSocket::ConnectedState) {
            socket.waitForReadyRead(kWaitMs);
        }
        return socket.canReadLine() && socket.readLine() == "ok\n";
    }
    return false;
}

} // namespace platform

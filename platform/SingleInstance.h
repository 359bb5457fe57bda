#pragma once

// One running copy of a program per user and install folder. The first start listens on a local
// socket; a later start asks it to restore and raise its window and then exits. Copies of the
// suite in other folders (as tests make them) have other keys and run side by side.
//
//     platform::SingleInstance instance;
//     if (!instance.claim())
//         return 0; // the running copy was asked to come to the front
//     QObject::connect(&instance, &platform::SingleInstance::activationRequested, &window,
//                      [&] { platform::ui::RestoreAndRaise(&window); });

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The key of the running program: DefaultKey().
    explicit SingleInstance(QObject* parent = nullptr);
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The user, the program's file name and its folder.
    static QString DefaultKey();

    // True when this is the first copy (it now answers later starts). False when another copy
    // runs; it has been asked to raise its window (as far as it could be reached).
    bool claim();
    bool isFirst() const { return server_ != nullptr; }
    const QString& key() const { return key_; }
    // The local socket name derived from the key.
    const QString& serverName() const { return serverName_; }

signals:
    // A later start asked this copy to restore and raise its window.
    void activationRequested();

private:
    void onNewConnection();
    bool askFirstToRaise();

    QString key_;
    QString serverName_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace platform

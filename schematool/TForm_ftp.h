#pragma once

// "FTP": uploads a description file to the remote-access service's FTP server. The login and
// the server folder come from Settings.ini [FTP] and go back there on close; the password is
// never stored. The connection stays open between uploads until the form closes.

#include "schematool/FtpSession.h"
#include "schematool/SchemaToolSettings.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

class TForm_ftp : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        // Answers the file dialog (tests): the chosen file, empty for cancel.
        std::function<QString(const QString& startFolder)> openDialog;
        // Answers an input box (tests): false for cancel; value holds the prefilled text.
        std::function<bool(const QString& title, const QString& prompt, QString& value)> input;
    };

    TForm_ftp(const SchemaToolSettings& settings, QString startFolder, Hooks hooks = {},
              QWidget* parent = nullptr);
    ~TForm_ftp() override;

    void Button_OpenClick();
    void Button_TransferClick();
    // Disconnects and writes [FTP] (not the password).
    void FormClose();

    QLineEdit* Edit_Host = nullptr;
    QLineEdit* Edit_UserName = nullptr;
    QLineEdit* Edit_Password = nullptr;
    QLineEdit* Edit_SourceFile = nullptr;
    QPushButton* Button_Open = nullptr;
    QLineEdit* Edit_Directory = nullptr;
    QLineEdit* Edit_RemoteFile = nullptr;
    QPushButton* Button_Transfer = nullptr;
    QPushButton* Button_Cancel = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

protected:
    void done(int result) override;

private:
    bool Input(const QString& title, const QString& prompt, QString& value, bool secret);
    // The retry question after a refused login; true when new values were given.
    bool AuthenticationFailed();
    void Log(const QString& line);

    SchemaToolSettings settings;
    QString startFolder;
    Hooks hooks;
    FtpSession ftp;
    bool closed = false;
};

/*
 * Uploads a chosen description file to an FTP server from a dialog. Choosing a file enables the
 * transfer button; a transfer then checks the fields, connects if needed, changes to the server
 * folder and uploads. The session reports back through two callbacks that fill the log and the
 * status bar. Closing by any route ends in FormClose, which disconnects and saves the login fields
 * other than the password.
 */
#include "schematool/TForm_ftp.h"

#include "platform/ui/MessageBox.h"

#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}
} // namespace

// The session's callbacks use Memo1 and StatusBar1, which are still null while the members are
// initialised. The session must therefore not be used before the widgets below exist.
TForm_ftp::TForm_ftp(const SchemaToolSettings& settings_, QString startFolder_, Hooks hooks_,
                     QWidget* parent)
    : QDialog(parent), settings(settings_), startFolder(std::move(startFolder_)),
      hooks(std::move(hooks_)),
      ftp(FtpSession::Events{[this](const QString& line) { Log(line); },
                             [this](int64_t sent, int64_t total) {
                                 StatusBar1->showMessage(FtpSession::ProgressText(sent, total));
                             }}) {
    setWindowTitle(QStringLiteral("FTP"));
    const SchemaToolSettings::Ftp stored = settings.ReadFtp();

    auto* login = new QGroupBox(U("Käyttäjätunnukset"), this);
    Edit_Host = new QLineEdit(stored.host, login);
    Edit_UserName = new QLineEdit(stored.user, login);
    // Starts empty, unlike the other login fields, because there is no stored password to fill in.
    Edit_Password = new QLineEdit(login);
    Edit_Password->setEchoMode(QLineEdit::Password);
    auto* loginForm = new QFormLayout(login);
    loginForm->addRow(U("Palvelin:"), Edit_Host);
    loginForm->addRow(U("Käyttäjätunnus:"), Edit_UserName);
    loginForm->addRow(U("Salasana:"), Edit_Password);

    auto* file = new QGroupBox(U("Kuvaustiedosto"), this);
    Edit_SourceFile = new QLineEdit(file);
    Button_Open = new QPushButton(U("Hae"), file);
    auto* source = new QHBoxLayout;
    source->addWidget(Edit_SourceFile);
    source->addWidget(Button_Open);
    Edit_Directory = new QLineEdit(stored.directory, file);
    Edit_RemoteFile = new QLineEdit(file);
    auto* fileForm = new QFormLayout(file);
    fileForm->addRow(U("Lähde tiedosto:"), source);
    fileForm->addRow(U("Palvelimen hakemisto:"), Edit_Directory);
    fileForm->addRow(U("Tiedostonimi palvelimella:"), Edit_RemoteFile);

    Button_Transfer = new QPushButton(U("Siirrä tiedosto"), this);
    // Enabled by Button_OpenClick once a file has been chosen; typing a path into the field does
    // not enable it.
    Button_Transfer->setEnabled(false);
    Button_Cancel = new QPushButton(U("Sulje"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_Transfer);
    buttons->addWidget(Button_Cancel);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setMinimumHeight(120);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(login);
    layout->addWidget(file);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(U("FTP-yhteys loki:"), this));
    layout->addWidget(Memo1);
    layout->addWidget(StatusBar1);
    resize(460, 520);

    connect(Button_Open, &QPushButton::clicked, this, [this] { Button_OpenClick(); });
    connect(Button_Transfer, &QPushButton::clicked, this, [this] { Button_TransferClick(); });
    // QDialog::reject calls done, so this button closes through FormClose as well.
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Covers a form destroyed without having been closed. The edit fields FormClose reads are still
// alive here, since child widgets are deleted later, in the base class destructor.
TForm_ftp::~TForm_ftp() {
    FormClose();
}

// Accepting, rejecting and closing the window all pass through here, so the clean-up needs no
// handler of its own for each.
void TForm_ftp::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TForm_ftp::FormClose() {
    if (closed)
        return;
    // Set before the work starts, because done and the destructor both call this and the message
    // box below runs its own event loop. A second call then does nothing.
    closed = true;
    if (ftp.Connected())
        ftp.Disconnect();
    QString error;
    // A failed write is reported but does not stop the form from closing.
    if (!settings.WriteFtp({Edit_Host->text(), Edit_UserName->text(), Edit_Directory->text()},
                           &error))
        platform::ui::ShowMessage(error, this);
}

void TForm_ftp::Log(const QString& line) {
    Memo1->appendPlainText(line);
}

// Cancelling keeps the earlier choice. The name on the server is suggested from the part after the
// last slash: "/work/map.xml" gives "map.xml". Without a slash lastIndexOf gives -1, so the text
// is taken from position 0, which is all of it.
void TForm_ftp::Button_OpenClick() {
    const QString file =
        hooks.openDialog ? hooks.openDialog(startFolder)
                         : QFileDialog::getOpenFileName(this, U("Avaa kuvaustiedosto"), startFolder,
                                                        U("Modbus xml-kuvaustiedosto (*.xml)"));
    if (file.isEmpty())
        return;
    Edit_SourceFile->setText(file);
    Edit_RemoteFile->setText(file.mid(file.lastIndexOf('/') + 1));
    Button_Transfer->setEnabled(true);
}

// In the dialog, value changes only on OK, so callers can go on with what they passed in after a
// cancel. The hook is not told whether the input is secret.
bool TForm_ftp::Input(const QString& title, const QString& prompt, QString& value, bool secret) {
    if (hooks.input)
        return hooks.input(title, prompt, value);
    bool ok = false;
    const QString text = QInputDialog::getText(
        this, title, prompt, secret ? QLineEdit::Password : QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}

// Only the first question can end the retry. A cancelled user name box keeps the present name and
// a cancelled password box falls back to the password in the form, so the login may be repeated
// with the same values.
bool TForm_ftp::AuthenticationFailed() {
    if (platform::ui::MessageBox(U("Käyttäjän tunnistus epäonnistui. Yritätkö uudelleen?"),
                                 windowTitle(), platform::ui::Buttons::YesNo,
                                 platform::ui::Icon::Question, this) != platform::IDYES)
        return false;
    QString user = Edit_UserName->text();
    // The result can be ignored because user already holds the text from the form.
    Input(U("Käyttäjätunnus"), U("Anna käyttäjätunnus"), user, false);
    // The retry prompt is never prefilled with the password.
    QString password;
    if (!Input(U("Salasana"), U("Anna salasana"), password, true))
        password = Edit_Password->text();
    Edit_UserName->setText(user);
    Edit_Password->setText(password);
    return true;
}

// The fields are checked in the order listed, and the first empty one gets a message and the
// focus. The server folder is not in the list, so it may be left empty.
void TForm_ftp::Button_TransferClick() {
    const std::pair<QLineEdit*, const char*> required[] = {
        {Edit_SourceFile, "Lähde tiedosto?"},
        {Edit_RemoteFile, "Tiedoston nimi palvelimella?"},
        {Edit_Host, "Palvelin?"},
        {Edit_UserName, "Käyttäjätunnus?"},
        {Edit_Password, "Salasana?"},
    };
    for (const auto& [field, message] : required) {
        if (field->text().isEmpty()) {
            platform::ui::ShowMessage(U(message), this);
            field->setFocus();
            return;
        }
    }
    for (;;) {
        // Done again on each round, since AuthenticationFailed puts its new values into the edit
        // fields.
        ftp.SetLogin(Edit_Host->text(), Edit_UserName->text(), Edit_Password->text());
        Log(U("Yhdistetään..."));
        try {
            // A connection left open by an earlier upload is used again.
            if (!ftp.Connected())
                ftp.Connect();
            break;
        } catch (const FtpError& error) {
            // The question is asked only for a refused login. When the user declines it, or for
            // another kind of error, the error's own message is shown and the transfer ends.
            if (error.kind() == FtpError::Kind::AuthenticationFailed && AuthenticationFailed())
                continue;
            platform::ui::ShowMessage(error.message(), this);
            return;
        }
    }
    // Runs for each transfer, also on a kept connection, so a folder edited between uploads takes
    // effect. On failure the upload is not started, which keeps the file out of the wrong folder.
    try {
        ftp.ChangeDir(Edit_Directory->text());
    } catch (const FtpError& error) {
        platform::ui::ShowMessage(error.message(), this);
        return;
    }
    // A failed upload is reported and the form stays open, so the user can try again.
    try {
        ftp.Upload(Edit_SourceFile->text(), Edit_RemoteFile->text());
    } catch (const FtpError& error) {
        platform::ui::ShowMessage(error.message(), this);
    }
}

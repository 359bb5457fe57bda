/*
 * Runs the conversation window: it decides the bus address, opens the device through m_Dialogue
 * and shows each line of progress in the log. Questions and the final close share one mechanism:
 * WaitForButton runs a local event loop that m_Wait points to, and the button handlers set a flag
 * and quit that loop. A non-null m_Wait therefore means that somebody is waiting, and the close
 * and Escape handlers act on it. EndConversation sets m_Ended, after which no wait starts. Adding
 * a log line also handles pending events, so handlers can run in the middle of other methods.
 */
#include "designer/connection/TConnectForm.h"

#include "designer/connection/TYhteystapa.h"
#include "designer/document/LanguageFile.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter in the window
    // could then press one.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The callbacks given to m_Dialogue use the widgets, AddLine above all, so they must not run
// before LogMemo has been created in the body. The rest follows in a fixed order: widgets, bus
// address, log file, then opening the device.
TConnectForm::TConnectForm(QWidget* owner, int /*comNumber*/, const QString& serviceCode,
                           TClientConnection* link, DeviceFields& fields)
    : QDialog(owner), m_Fields(fields),
      m_Dialogue(link, fields, serviceCode,
                 TextDialogue::Callbacks{[this](const QString& line) { AddLine(line); },
                                         [this](bool on) { SetBusy(on); },
                                         [this] {
                                             show();
                                             raise();
                                         }}) {
    setObjectName("ConnectForm");
    setWindowTitle("Yhteys");
    // Not kept on top: a question asked during the conversation must be able to come in front.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);

    LogMemo = new QPlainTextEdit(this);
    LogMemo->setObjectName("LogMemo");
    LogMemo->setReadOnly(true);
    LogMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AutomaticCloseCB = new QCheckBox("Sulje automaattisesti", this);
    AutomaticCloseCB->setObjectName("AutomaticCloseCB");
    ContinueBtn = MakeButton("ContinueBtn", "Korvaa", this);
    RetryBtn = MakeButton("RetryBtn", "Ohita", this);
    Button1 = MakeButton("Button1", "Peruuta", this);
    Kielitallennus = MakeButton("Kielitallennus", "Kielitallennus", this);
    // AskReplaceEntity shows these two for the length of a question.
    ContinueBtn->hide();
    RetryBtn->hide();
    Kielitallennus->hide();

    auto* row = new QHBoxLayout;
    row->addWidget(AutomaticCloseCB);
    row->addStretch();
    row->addWidget(Kielitallennus);
    row->addWidget(ContinueBtn);
    row->addWidget(RetryBtn);
    row->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LogMemo, 1);
    layout->addLayout(row);
    resize(460, 320);

    connect(AutomaticCloseCB, &QCheckBox::clicked, this, &TConnectForm::AutomaticCloseCBClick);
    connect(LogMemo, &QPlainTextEdit::textChanged, this, &TConnectForm::LogMemoChange);
    connect(Kielitallennus, &QPushButton::clicked, this, &TConnectForm::KielitallennusClick);
    connect(Button1, &QPushButton::clicked, this, &TConnectForm::Button1Click);
    connect(ContinueBtn, &QPushButton::clicked, this, &TConnectForm::ContinueBtnClick);
    connect(RetryBtn, &QPushButton::clicked, this, &TConnectForm::RetryBtnClick);

    // How the PC is cabled decides the bus address of every command.
    if (fields.VXnetDevice()) {
        // A VXnet device gets address 0 without a question.
        fields.SetSlaveAddress(0);
    } else if (!fields.SlaveMethodChosen() && !fields.MasterDevice()) {
        // Asked only while no method has been chosen and the device is not a master. The second
        // choice gives address 0, and anything else, no choice included, gives the number in the
        // address field.
        TYhteystapa question(this);
        if (question.exec() == 1)
            fields.SetSlaveAddress(
                question.RadioGroup1->ItemIndex() == 1 ? 0 : fields.AddressEditNumber());
        // Set even when the question was cancelled, so it is not asked again; the slave address
        // then stays as it was.
        fields.SetSlaveMethodChosen(true);
    }
    // Must come after the choice above, which may have changed the slave address.
    m_Dialogue.SetBusAddress(fields.SlaveAddress());
    bool comKnown = m_Dialogue.ReadComNumber();

    int language = fields.Language();
    if (language == 1 || language == 2)
        fields.LoadLanguage(this, designer::LanguageFileName(fields.ProgramFolder(), 5, language));

    // A missing log file is only reported, and the conversation goes on without it.
    if (!m_Dialogue.CreateLog(fields.ProgramFolder()))
        AddLine("Lokitiedostoa " + m_Dialogue.LogPath() + " ei voitu luoda.");
    if (comKnown)
        AddLine("Avataan yhteyttä portista COM" + QString::number(m_Dialogue.ComNumber()) + "...");
    else
        AddLine("Avataan yhteyttä (VX310Hub ei kertonut COM-porttia)...");

    Button1->setText("Sulje");
    Button1->hide();
    ClosePressed = SkipPressed = ReplacePressed = false;

    AutoClose = fields.ReadAutoLogClose();
    AutomaticCloseCB->setChecked(AutoClose);

    // When opening fails, automatic closing is turned off for this window so that the messages can
    // be read. The check box was set before this and still shows the stored setting.
    if (!m_Dialogue.OpenKvproto()) {
        AutoClose = false;
        m_Dialogue.SetOpened(false);
    }
    show();
    // Lets the window be drawn before the caller goes on with its commands.
    QCoreApplication::processEvents();
}

// Lets go of a wait still running and takes back the wait cursor, which belongs to the whole
// application and would outlive the window.
TConnectForm::~TConnectForm() {
    if (m_Wait != nullptr)
        m_Wait->quit();
    SetBusy(false);
}

void TConnectForm::AddLine(const QString& line) {
    // A command that finds the dialogue closed says only "...": a run of them would push the
    // lines that say what happened out of sight, so they join the line before.
    if (line == QLatin1String("...") && !LogMemo->document()->isEmpty()) {
        const QString last = LogMemo->document()->lastBlock().text();
        // The dots are added once: "Valmis" becomes "Valmis...", and further "..." lines change
        // nothing.
        if (!last.endsWith(line)) {
            QTextCursor end(LogMemo->document());
            end.movePosition(QTextCursor::End);
            end.insertText(line);
        }
        return;
    }
    // The change signal leads to LogMemoChange, which handles pending events. A button click may
    // thus be served before this call returns.
    LogMemo->appendPlainText(line);
}

// Override cursors are stacked by Qt, one for each set call. m_BusyCursor keeps this window to one
// at most, so repeated calls with the same value do no harm.
void TConnectForm::SetBusy(bool on) {
    if (on && !m_BusyCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_BusyCursor = true;
    } else if (!on && m_BusyCursor) {
        QApplication::restoreOverrideCursor();
        m_BusyCursor = false;
    }
}

// Returns when one of the three flags is set; the caller reads the flags to learn which button it
// was. Stale flags must be cleared before the call.
void TConnectForm::WaitForButton() {
    // After EndConversation nobody is going to answer, so the wait counts as closed at once.
    if (m_Ended) {
        ClosePressed = true;
        return;
    }
    QEventLoop loop;
    m_Wait = &loop;
    // A press that came before the loop started has only left its flag, so the flags are tested
    // first; the loop would not hear of it.
    if (!(ClosePressed || SkipPressed || ReplacePressed))
        loop.exec();
    // The loop is a local object, and the handlers must not reach it after this method returns.
    m_Wait = nullptr;
}

// Shows the question's buttons, waits, and hides them again. The warning text is written only when
// the entity list has been fetched, and that also sets QuestionMode to the three-button form,
// where it stays for later questions.
int TConnectForm::AskReplaceEntity(const QString& text) {
    if (EntityListFetched) {
        AddLine("Varoitus!");
        AddLine(text);
        AddLine("Saman niminen toimintakokonaisuus on jo listalla!");
        AddLine("Valitse haluatko korvata toimintakokonaisuuden.");
        QuestionMode = -1;
    }
    hide();
    if (QuestionMode == 0) {
        ContinueBtn->setText("Ohita");
        Button1->setText("Peruuta");
        ContinueBtn->show();
        Button1->show();
    } else {
        ContinueBtn->setText("Korvaa");
        RetryBtn->setText("Ohita");
        Button1->setText("Peruuta");
        ContinueBtn->show();
        RetryBtn->show();
        Button1->show();
    }
    show();
    // A flag left from an earlier press would answer this question before the user has seen it.
    ClosePressed = SkipPressed = ReplacePressed = false;
    // The wait cursor is off while the user chooses and comes back on for the commands that
    // follow.
    SetBusy(false);
    WaitForButton();
    SetBusy(true);
    ContinueBtn->hide();
    RetryBtn->hide();
    Button1->hide();
    Button1->setText("Sulje");
    // Closing is tested first, so it wins if another button was pressed too. In the two-button
    // form "Ohita" is ContinueBtn and gives 1, not 4.
    if (ClosePressed)
        return 3;
    if (ReplacePressed)
        return 1;
    return 4;
}

// Releases the device and closes the log before any waiting, so an open window does not hold the
// device. Returns false when it closes without waiting.
bool TConnectForm::CloseAndWait() {
    // Done while the dialogue is still open, ahead of CloseKvproto.
    m_Dialogue.ReadDeviceTaken();
    m_Dialogue.CloseKvproto();
    m_Dialogue.CloseLog();
    if (AutoClose || m_Ended) {
        SetBusy(false);
        return false;
    }
    Button1->setText("Sulje");
    Button1->show();
    SetBusy(false);
    ClosePressed = false;
    show();
    WaitForButton();
    return true;
}

void TConnectForm::CheckDeviceType() {
    QString serial = m_Fields.SerialText();
    // True when the first 'A' is the ninth character, as in "12345678A1". In "1234567A9" it is the
    // eighth, and the length of 9 leads to the second message. A serial text of eight characters
    // or fewer gives no message.
    if (serial.indexOf('A') + 1 == 9)
        platform::ui::MessageBox(
            QString::fromUtf8("Tiedot haettiin VX-20-laitteesta. Tämän ohjelman avulla voidaan "
                              "muokata vain VX-310:n toimintakokonaisuuksia."),
            QString::fromUtf8("VX-20 löydetty"), platform::ui::Buttons::Ok,
            platform::ui::Icon::Information, this);
    else if (serial.size() > 8)
        platform::ui::MessageBox(
            QString::fromUtf8("Tämän ohjelman avulla voidaan muokata vain VX-310:n "
                              "toimintakokonaisuuksia."),
            QString::fromUtf8("Väärä laitetyyppi"), platform::ui::Buttons::Ok,
            platform::ui::Icon::Warning, this);
}

void TConnectForm::FormClose() {
    if (m_Closed)
        return;
    // Set before the wait, because events are handled during it: a second close request must find
    // the work already taken.
    m_Closed = true;
    CloseAndWait();
    // Read after CloseAndWait, since the conversation may have been ended during the wait. A
    // message box would then hold up the closing program.
    if (!m_Ended)
        CheckDeviceType();
}

void TConnectForm::EndConversation() {
    if (m_Ended)
        return;
    // Set before AddLine, which handles events: a wait that begins meanwhile sees it and returns
    // at once.
    m_Ended = true;
    m_Dialogue.Interrupt();
    AddLine("Yhteys keskeytetään, ohjelma suljetaan.");
    // With this flag an open question returns 3, the same as "Peruuta".
    ClosePressed = true;
    if (m_Wait != nullptr)
        m_Wait->quit();
}

void TConnectForm::closeEvent(QCloseEvent* event) {
    if (m_Wait != nullptr) {
        // Closed by the window manager while waiting: take it as "Sulje".
        event->ignore();
        Button1Click();
        return;
    }
    // Nobody is waiting here, so the window runs the whole close, its own wait included, before
    // the event is accepted.
    FormClose();
    event->accept();
}

// QDialog's own reject is not called, as it would hide the window while the conversation goes on.
void TConnectForm::reject() {
    // Escape: the window ends only through the conversation's own close.
    if (m_Wait != nullptr && Button1->isVisible())
        Button1Click();
}

// Connected to clicked, which setChecked does not emit, so the constructor's setting of the box is
// not written back.
void TConnectForm::AutomaticCloseCBClick() {
    m_Fields.WriteAutoLogClose(AutomaticCloseCB->isChecked());
    AutoClose = AutomaticCloseCB->isChecked();
}

void TConnectForm::LogMemoChange() {
    // Keeps the log and the buttons alive while commands run one after another on this thread.
    QCoreApplication::processEvents();
}

void TConnectForm::KielitallennusClick() {
    m_Fields.SaveLanguage(
        this, designer::LanguageFileName(m_Fields.ProgramFolder(), 5, designer::TemplateLanguage));
}

void TConnectForm::Button1Click() {
    // The flag stays set when no loop is running, and the next WaitForButton returns at once
    // unless its caller clears it.
    ClosePressed = true;
    if (m_Wait != nullptr)
        m_Wait->quit();
}

void TConnectForm::ContinueBtnClick() {
    // The flag follows the button, not its caption, which is "Korvaa" or "Ohita" depending on the
    // question.
    ReplacePressed = true;
    if (m_Wait != nullptr)
        m_Wait->quit();
}

void TConnectForm::RetryBtnClick() {
    SkipPressed = true;
    if (m_Wait != nullptr)
        m_Wait->quit();
}

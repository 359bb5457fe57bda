#pragma once

// The connection window: it owns one conversation with the controller from start to end. Its
// constructor opens the device and checks the protection answer; the main window's transfer then
// runs its commands through SendString; closing the window releases the device and, unless it
// closes by itself, waits for "Sulje". Not modal, always on top; the waits run the event loop so
// other windows stay responsive (the main window turns its own commands off meanwhile).

#include "designer/connection/DeviceFields.h"
#include "designer/connection/TextDialogue.h"

#include <QCheckBox>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

class TClientConnection;
class QEventLoop;

class TConnectForm : public QDialog {
    Q_OBJECT
public:
    // The COM number is not used: the hub's own (data item 5) is shown.
    TConnectForm(QWidget* owner, int comNumber, const QString& serviceCode, TClientConnection* link,
                 DeviceFields& fields);
    ~TConnectForm() override;

    QPlainTextEdit* LogMemo;
    QCheckBox* AutomaticCloseCB;
    QPushButton* ContinueBtn;
    QPushButton* RetryBtn;
    QPushButton* Button1;
    QPushButton* Kielitallennus;

    TextDialogue& Dialogue() { return m_Dialogue; }
    bool Opened() const { return m_Dialogue.Opened(); }
    int BusAddress() const { return m_Dialogue.BusAddress(); }
    int ComNumber() const { return m_Dialogue.ComNumber(); }
    const QString& ServiceCode() const { return m_Dialogue.ServiceCode(); }

    QByteArray SendString(const QString& text) { return m_Dialogue.SendString(text); }
    void WriteLog(const QString& text) { m_Dialogue.WriteLog(text); }
    void AddLine(const QString& line);

    // Asks whether a refused entity replaces the device's one: 1 replace ("Korvaa", or "Ohita"
    // in the two-button form), 4 skip ("Ohita" of the three-button form), 3 cancel ("Peruuta").
    int AskReplaceEntity(const QString& text);
    bool CloseAndWait();
    // Ends the conversation as closing the window does; safe to call more than once.
    void FormClose();
    // Cuts the conversation short (the program is closing): the command under way finishes, no
    // further command is sent, a question answers "Peruuta" and closing waits for no "Sulje".
    void EndConversation();
    bool ConversationEnded() const { return m_Ended; }

    bool EntityListFetched = false;
    int QuestionMode = 0;
    bool ClosePressed = false;
    bool SkipPressed = false;
    bool ReplacePressed = false;
    bool AutoClose = false;

public slots:
    void AutomaticCloseCBClick();
    void LogMemoChange();
    void KielitallennusClick();
    void Button1Click();
    void ContinueBtnClick();
    void RetryBtnClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void SetBusy(bool on);
    void WaitForButton();
    void CheckDeviceType();

    DeviceFields& m_Fields;
    TextDialogue m_Dialogue;
    QEventLoop* m_Wait = nullptr;
    bool m_BusyCursor = false;
    bool m_Closed = false;
    bool m_Ended = false;
};

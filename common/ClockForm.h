#pragma once

// "Kellonaika": the controller's clock as a date and a time edit, read with "Hae" and set with
// "Vie". Each program's own form (TTimeSettingsForm) holds its device conversation and uses the
// texts and the reply reading here.

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

namespace common {

class ClockForm : public QDialog {
    Q_OBJECT
public:
    explicit ClockForm(QWidget* owner);

    // Every digit is required: the controller takes only "dd.mm.yyyy" and "hh:mm", whatever
    // the locale's own date form.
    QLineEdit* DateEdit;
    QLineEdit* TimeEdit;
    QPushButton* GetButton;
    QPushButton* SetButton;
    QStatusBar* StatusBar1;

    // The date and the time of a clock reply such as "KELLONAIKA: 01.02.2011 12:30": after the
    // first ':' and the character after it, the first 10 characters and the 5 from the 12th.
    static std::pair<QString, QString> ClockFields(const QString& reply);

public slots:
    virtual void GetButtonClick() = 0;
    virtual void SetButtonClick() = 0;

protected:
    void Status(const QString& text);
    void ReadingStarts();
    void WritingStarts();
    // The reply's clock into the edits, status "Kellonaika haettu".
    void ReadDone(const QString& reply);
    void WriteDone();
    // The message box, and an empty status; the edits keep their texts.
    void ReadFailed();
    void WriteFailed();
};

} // namespace common

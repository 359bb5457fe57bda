#pragma once

// "Yhteys": the progress of one device action, line by line as the dialogue writes it. Shown
// while the action runs; afterwards, when there is something to read, with its OK button and
// modally.

#include "setpoints/LogLines.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

namespace setpoints {

class TLogForm : public QDialog {
    Q_OBJECT
public:
    explicit TLogForm(QWidget* owner);

    void ShowOkButton();

    LogLines& Lines() { return lines_; }
    bool closed() const { return closed_; }

    QPlainTextEdit* LogMemo;
    QPushButton* OkBtn;

public slots:
    void OkBtnClick();

private:
    void Refresh();

    LogLines lines_;
    bool closed_ = false;
};

} // namespace setpoints

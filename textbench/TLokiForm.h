#pragma once

// The log viewer: a log file read back, and printed with its name as the document's title.

#include <QPrinter>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

#include <functional>

namespace textbench {

class TLokiForm : public QWidget {
    Q_OBJECT
public:
    // Runs instead of Qt's print dialog (tests): true when the user confirmed.
    using PrintDialog = std::function<bool(QPrinter&)>;

    explicit TLokiForm(QWidget* owner, PrintDialog printDialog = {});

    // False when the file cannot be read; the caption then stays.
    bool Load(const QString& path);

    QTextEdit* LokiMemo;
    QToolButton* PrintConfBtn;
    QToolButton* SpeedButton1;

public slots:
    void PrintConfBtnClick();

private:
    PrintDialog printDialog_;
};

} // namespace textbench

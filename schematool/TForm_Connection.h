#pragma once

// The progress window of a configuration fetch: the step being read and a bar of the nine steps.
// Shown without waiting while the fetch goes on; it stays on top of the main window.

#include <QDialog>

class QLabel;
class QProgressBar;

class TForm_Connection : public QDialog {
    Q_OBJECT
public:
    static constexpr int Steps = 9;

    explicit TForm_Connection(QWidget* parent = nullptr);

    // Shows the step's text; advance moves the bar on by one.
    void Announce(const QString& text, bool advance);

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
};

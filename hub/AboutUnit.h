#pragma once

#include <QDialog>
#include <QLabel>

// The About box: the version and the number of connected clients.
class TAboutForm : public QDialog {
    Q_OBJECT
public:
    TAboutForm(int clientCount, QWidget* parent = nullptr);

    QLabel* VersionLabel;
    QLabel* ClientsLabel;
    QLabel* ClientCountLabel;
};

#pragma once

// "Asetukset": the COM port of the hub's device link, chosen from this machine's serial ports
// (as "COM<N>", in the order of their numbers) or typed.

#include "common/ComPorts.h"

#include <QDialog>

class QComboBox;
class QPushButton;

class TForm_Settings : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Settings(const QList<ComPort>& ports, QWidget* parent = nullptr);

    void SetComNumber(int number);
    // The text with every "COM" removed, as a decimal number; unchanged when it is not one.
    int GetComNumber(int unchanged) const;

    QComboBox* ComPort = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;
};

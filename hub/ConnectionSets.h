#pragma once

// The COM dialog: the serial ports of the machine in a drop-down list, OK and Peruuta.

#include "common/ComPorts.h"
#include "platform/SerialPorts.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <vector>

class TConnectionSetsForm : public QDialog {
    Q_OBJECT
public:
    explicit TConnectionSetsForm(std::vector<platform::SerialPortInfo> ports,
                                 QWidget* parent = nullptr);

    void FillComList();
    void SelectComNumber(int number);
    int GetComNumber() const;
    bool Cancelled() const { return cancelled; }
    // The number the dialog keeps: the selected one after OK, the given one otherwise.
    int ComNumber() const { return comNumber; }

    QComboBox* ComCB;
    QLabel* HintLabel;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

public slots:
    void OkBtnClick();
    void CancelBtnClick();

private:
    std::vector<platform::SerialPortInfo> ports_;
    int comNumber = 0;
    bool cancelled = false;
};

#pragma once

// "Yhteysasetukset": the serial port that the hub uses and how the PC is cabled to a slave. The
// dialog only chooses; the main window writes the port to the hub and applies the way.

#include "common/ComPorts.h"
#include "common/RadioGroup.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>

namespace setpoints {

class TConnectionSetupForm : public QDialog {
    Q_OBJECT
public:
    // ports: listed as given (in COM order); hubComNumber: the hub's port, selected when listed;
    // master: the device is the bus master (the way is then fixed to the first one); way: the
    // way to preselect otherwise (0: cabled to the master, 1: to the slave).
    TConnectionSetupForm(QWidget* owner, const QList<ComPort>& ports, int hubComNumber, bool master,
                         int way);

    QGroupBox* GroupBox1;
    QComboBox* ComCB;
    RadioGroup* YhteystapaRG;
    QPushButton* OkBtn;
    QPushButton* CancelBtn;

    // The COM number chosen, 0 when none (no port listed).
    int ComNumber() const { return comNumber_; }
    // The connection way chosen.
    int Way() const { return way_; }

public slots:
    void OkBtnClick();
    void ComCBChange();
    void YhteystapaRGClick();

private:
    int comNumber_ = 0;
    int way_ = 0;
};

} // namespace setpoints

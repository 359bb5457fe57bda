#pragma once

// "Yhteysasetukset": the serial port of the hub's device link and, for a slave, whether the PC
// is cabled to the master or to the slave itself. The dialog only chooses; the main window
// writes the port to the hub.

#include "common/ComPorts.h"
#include "common/RadioGroup.h"
#include "scheduler/TSettings.h"
#include "scheduler/TimeProgram.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>

namespace scheduler {

class TSettingsForm : public QDialog {
    Q_OBJECT
public:
    // The machine's serial ports.
    explicit TSettingsForm(QWidget* owner);
    // The ports given, listed in the order of their numbers.
    TSettingsForm(QWidget* owner, const QList<ComPort>& ports);

    void Init(const FileHeader& header, const TSettings& settings);
    // The chosen COM number into comNumber and, for "PC on kytkettynä slaveen", bus address 0.
    // False, with comNumber untouched, when no port is listed.
    bool ReadBack(int& comNumber, FileHeader& header) const;

    static int ComNameToNumber(const QString& text) { return ::ComNameToNumber(text); }
    // The last entry of that number, selected; the selection stays when no entry has it.
    int SelectComNumber(int number);

    QGroupBox* GroupBox1;
    QComboBox* ComPort;
    RadioGroup* YhteystapaRG;
    QPushButton* ButtonOK;
    QPushButton* ButtonPeruuta;

    static constexpr int kViaMaster = 0;
    static constexpr int kToSlave = 1;
};

} // namespace scheduler

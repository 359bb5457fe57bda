#pragma once

// "Yhteysasetukset": the serial port that the hub uses, how the PC is cabled (to the master or
// to the slave) and whether the connection window closes by itself.

#include "common/ComPorts.h"
#include "common/RadioGroup.h"
#include "designer/connection/DeviceFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <functional>

class TClientConnection;

class TConnectionSetsForm : public QDialog {
    Q_OBJECT
public:
    using Port = ComPort;
    // The serial ports to offer; the platform's port list unless a test sets another.
    static std::function<QList<Port>()> ListPorts;

    TConnectionSetsForm(QWidget* owner, TClientConnection* hubLink, DeviceFields& fields);
    ~TConnectionSetsForm() override;

    QPushButton* CancelBtn;
    QPushButton* OkBtn;
    RadioGroup* YhteystapaRG;
    QGroupBox* GroupBox2;
    QCheckBox* LogFormCB;
    QLabel* Label1;
    QPushButton* Kielitallennus;
    QGroupBox* GroupBox1;
    QComboBox* ComCB;

    // The number chosen in ComCB: its text's first run of digits, 0 when it has none.
    void GetComNumber(int& comNumber) const;
    void FillComList();
    // Writes the chosen COM number to the hub (data item 5); with no port chosen nothing is
    // written and the result is false, so the hub's link never moves to "COM0".
    bool WriteHubComNumber(TClientConnection* hubLink) const;
    bool Cancelled() const { return m_Cancelled; }

public slots:
    void OkBtnClick();
    void CancelBtnClick();
    void YhteystapaRGClick();
    void KielitallennusClick();

protected:
    void reject() override;

private:
    DeviceFields& m_Fields;
    int m_RecordedCom = 0;
    int m_RecordedConnectionType = 0;
    bool m_Cancelled = false;
};

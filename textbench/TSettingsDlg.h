#pragma once

// "Asetukset": the link and its COM port, the master's device ID and service code, the shared
// modem's phone number and the log file, on a copy of the main window's settings.

#include "common/ComPorts.h"
#include "common/RadioGroup.h"
#include "textbench/TMainForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace textbench {

class TSettingsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* SharedModemEntry = "TCP/IP/JAETTU";
    static constexpr const char* ClientLibrary = "libNAClient.so";

    // `programFolder`: the shared-modem entry is offered only when the client library is there.
    TSettingsDlg(QWidget* owner, const QList<ComPort>& ports, const QString& programFolder,
                 uint8_t linkType);

    void SetupDialog(const TSettings& s);
    void ApplyDialog(TSettings& s) const;

    QTabWidget* PageControl;
    RadioGroup* YhteysmuotoRG;
    QComboBox* ComSelect;
    QGroupBox* PuhNroGB;
    QLineEdit* GSMNumberEdit;
    QLineEdit* LaitetunnusEdit;
    QLineEdit* HuoltokoodiEdit;
    QCheckBox* LogToFileCheckBox;
    QLineEdit* LogFileEdit;
    QCheckBox* StartQuestionEnable;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

public slots:
    void ComSelectChange();
    void OKBtnClick();

private:
    bool SharedModemSelected() const;
    int SelectedComNumber() const;
    uint8_t linkType_;
};

} // namespace textbench

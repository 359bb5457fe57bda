#pragma once

// The thermostat page, for heating or for cooling: one relay switched by a temperature so that it
// stays at its setpoint, with its parallel relays and LEDs; a time program and a home/away
// switch that choose between the night and the day setpoint; a temperature alarm with its
// indication and acknowledgement button; and a setpoint-shift potentiometer.

#include "common/RadioGroup.h"
#include "designer/creation/FunctionPage.h"
#include "designer/creation/PageKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace designer {

class TTermToimintoForm : public TFunctionPageForm {
    Q_OBJECT
public:
    TTermToimintoForm(WizardButtons& buttons, const DesignerContext& context,
                      QWidget* parent = nullptr);

    static constexpr int HeatingId = 200;
    static constexpr int CoolingId = 202;

    void SetupFunctionPages(const QString& shortName, Tables* tables, int nodeId);
    void NextWizardPage() override;
    void PrevWizardPage() override;
    bool BuildFunctionEntities(PageBuild& build) override;

    // The steps, in the form's order: the index is the step flow's.
    QWidget *Sivu1, *Sivu2, *Sivu3, *Sivu4, *Sivu5, *Sivu6, *Sivu7, *Sivu8, *Sivu9, *Sivu10,
        *Sivu11, *Sivu12, *TabSheet1;
    // The title labels; Sivu2 and Sivu11 keep the design title.
    QLabel *TermOtsikko1Lbl, *TermOtsikko2Lbl, *TermOtsikko3Lbl, *TermOtsikko4Lbl, *TermOtsikko5Lbl,
        *TermOtsikko6Lbl, *TermOtsikko7Lbl, *TermOtsikko8Lbl, *TermOtsikko9Lbl, *TermOtsikko10Lbl,
        *TermOtsikko11Lbl, *Otsikko11Lbl, *Label6;

    // Sivu1
    QLabel *ToimintoOtsikko, *ToimintonimiLbl;
    QPlainTextEdit* TermToimInfo;
    NameEdit* ToimintakokEdit;
    // Sivu2
    QLabel* LamJaahdOtsikko;
    RadioGroup* LamJaahdRG;
    // Sivu3
    QLabel* ReleOtsikko;
    QGroupBox *PaareleGB, *OrjareleGB;
    NameEdit *ReleEdit, *OrjareleEdit;
    QComboBox* ReleCB;
    QPlainTextEdit *OrjaReleInfo, *Memo1, *TermReleInfo;
    QLabel* Image1;
    // Sivu4
    QLabel* ReleIndOtsikko;
    QGroupBox* ReleLedIndGB;
    NameEdit* ReleIndEdit;
    QPlainTextEdit* ReleLedInfo;
    // Sivu5
    QLabel *MittaustuloOtsikko, *YAHalKysLbl;
    RadioGroup* MittaustyypitRG;
    QGroupBox* MittaustuloGB;
    NameEdit* MittausInputEdit;
    QComboBox* MittausInputCB;
    QCheckBox* NTCMittausHalytysCB; // the alarm flag, hidden
    // TabSheet1
    QLabel* Label7;
    RadioGroup* RadioGroup1;
    QGroupBox* HalTyyppiGB;
    QComboBox* HalTyyppiCB;
    // Sivu6
    QLabel* HalTyyppiOtsikko;
    RadioGroup *HalytysPrioriteettiRG, *RajoitusRG;
    // Sivu7
    QLabel* HalytysIndOtsikko;
    QGroupBox* HalIndGB;
    NameEdit* NTCHalIndEdit;
    QPlainTextEdit* RLInfo;
    // Sivu8
    QLabel* HalKuitOtsikko;
    QGroupBox* HalKuittausGB;
    NameEdit* HalKuittausInputEdit;
    QComboBox* HalKuittausInputCB;
    // Sivu9
    QLabel* KP_Otsikko;
    QGroupBox *KP_MittaustuloGB, *KPLedIndGB;
    NameEdit *KP_KytkinEdit, *KPIndEdit;
    QComboBox* KP_KytkinCB;
    QPlainTextEdit *KPLedInfo, *TermKP_Info;
    // Sivu10
    QLabel* AikaohjOtsikko;
    QGroupBox *AikaohjelmaGB, *AikaohjelmaToimintaGB;
    QComboBox* AikaohjelmatCB;
    NameEdit* AikaohjelmatEdit;
    QRadioButton *RadioButton1, *RadioButton2;
    QLabel *Label8, *Label9;
    QPlainTextEdit* AikaohjelmaInfo;
    // Sivu11
    QLabel* Label1;
    QPlainTextEdit* Memo2;
    QGroupBox* PotentiometriGB;
    NameEdit* PotentiometriEdit;
    QComboBox* PotentiometriCB;
    // Sivu12
    QLabel* ValmisOtsikko;
    QPlainTextEdit* YhteenvetoInfo;

    IndicationUsage Usage; // LedUse and RelayUse
    IndicationGrid *RelayLedBoxes, *SlaveRelayBoxes, *AlarmLedBoxes, *AlarmRelayBoxes,
        *HomeAwayLedBoxes;

    Tables* PointTables = nullptr;
    QString ShortName;

    // The remembered choices.
    QString RelayChoice() const { return relay_->Remembered; }
    QString MeasurementChoice() const { return measurement_->Remembered; }
    QString AckChoice() const { return ack_->Remembered; }
    QString HomeAwayChoice() const { return homeAway_->Remembered; }
    QString PotentiometerChoice() const { return potentiometer_->Remembered; }

    // The handlers that the page's rules also run from code.
    void FillFreeRelays();
    void ReleCBChange() { relay_->Changed(); }
    void MittaustyypitRGClick();
    void RadioGroup1Click();
    void AikaohjelmatCBChange();
    bool Heating() const { return LamJaahdRG->ItemIndex() != 1; }
    // The day setpoint counts only while a time program is chosen.
    bool DaySetpoint() const { return RadioButton2->isChecked() && TimeProgramChosen(); }
    bool TimeProgramChosen() const { return AikaohjelmatCB->currentIndex() > 0; }
    // The relay's function code: 4 or 5, or 14 or 15 with the day setpoint.
    int RelayCode() const;
    // Whether the device is known to be older than the potentiometer step.
    bool OldDevice() const;

private:
    void WriteTexts(int nodeId);
    void LamJaahdRGClick();
    void AlarmFlagChanged();
    void FillAckButtonInputs();

    RelayChooser* relay_;
    InputChooser* measurement_;
    InputChooser* ack_;
    InputChooser* homeAway_;
    InputChooser* potentiometer_;
    AlarmRoutingBox* routing_;
};

} // namespace designer

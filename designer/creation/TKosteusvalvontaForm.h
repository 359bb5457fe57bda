#pragma once

// The water-leak supervision page: a leak sensor watched on an input, an optional valve relay
// that closes the water supply on a leak or while a home/away switch is away, and an alarm with
// its routing, LEDs, relays and acknowledgement button. One entity.

#include "common/RadioGroup.h"
#include "designer/creation/FunctionPage.h"
#include "designer/creation/PageKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace designer {

class TKosteusvalvontaForm : public TFunctionPageForm {
    Q_OBJECT
public:
    TKosteusvalvontaForm(WizardButtons& buttons, const DesignerContext& context,
                         QWidget* parent = nullptr);

    void SetupFunctionPages(const QString& shortName, Tables* tables);
    void NextWizardPage() override;
    void PrevWizardPage() override;
    bool BuildFunctionEntities(PageBuild& build) override;

    static inline const QString Title = QStringLiteral("VESIVUOTOVALVONTA");
    static inline const QString NameTheRelay = QStringLiteral("Anna releelle nimi!");

    QWidget *Sivu1, *Sivu2, *Sivu3, *Sivu4, *Sivu5, *Sivu6, *Sivu7, *Sivu8, *Sivu9, *Sivu10;
    QLabel *ToimintoOtsikko, *ReleOtsikko, *ReleIndOtsikko, *KostAntOtsikko, *KP_Otsikko,
        *HalValOtsikko, *HalytysNroOtsikko, *HalytysIndOtsikko, *HalKuitOtsikko, *ValmisOtsikko;
    NameEdit* ToimintakokEdit;
    QPlainTextEdit* KosteusInfo;
    QGroupBox* PaareleGB;
    NameEdit* ReleEdit;
    QComboBox* ReleCB;
    QGroupBox* OrjareleGB;
    NameEdit* OrjareleEdit;
    QPlainTextEdit *OReleInfo, *Memo1, *KostReleInfo;
    QGroupBox* RLedIndGB;
    NameEdit* ReleIndEdit;
    QPlainTextEdit* RILedInfo;
    QGroupBox* MittaustuloGB;
    NameEdit* KosteusanturiEdit;
    QComboBox* KosteusanturiCB;
    QLabel* KostKP_Info;
    QGroupBox* KPMittaustuloGB;
    NameEdit* KP_KytkinEdit;
    QComboBox* KP_KytkinCB;
    QGroupBox* KPLedIndGB;
    NameEdit* KPIndEdit;
    QPlainTextEdit* KPLedInfo;
    QLabel* KostHalKyselyLbl;
    QCheckBox* KosteusHalytysCB;
    RadioGroup* HalytysPrioriteettiRG;
    RadioGroup* RajoitusRG;
    QGroupBox* HalIndGB;
    NameEdit* KostHalIndEdit;
    QPlainTextEdit* RLInfo;
    QGroupBox* KuitMittaustuloGB;
    NameEdit* HalKuittausInputEdit;
    QComboBox* HalKuittausInputCB;
    QPlainTextEdit* YhteenvetoInfo;

    IndicationUsage Usage; // LedUse and RelayUse
    IndicationGrid* RelayLedBoxes;
    IndicationGrid* SlaveRelayBoxes;
    IndicationGrid* SwitchLedBoxes;
    IndicationGrid* AlarmLedBoxes;
    IndicationGrid* AlarmRelayBoxes;

    Tables* PointTables = nullptr;
    QString ShortName;
    QString SelectedMeasurement() const { return sensorInput_->Remembered; }
    QString SelectedSwitch() const { return switchInput_->Remembered; }
    QString SelectedAck() const { return ackInput_->Remembered; }
    QString SelectedRelay() const { return valve_->Remembered; }

private:
    bool WithoutValve() const { return ReleCB->currentText() == NotInUse; }
    void BoxChanged();

    RelayChooser* valve_;
    InputChooser* sensorInput_;
    InputChooser* switchInput_;
    InputChooser* ackInput_;
    AlarmRoutingBox* routing_;
};

} // namespace designer

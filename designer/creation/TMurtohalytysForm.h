#pragma once

// The burglar-alarm page: a delayed, resistive alarm loop on one input, a bypass contact on
// another that switches the supervision off while closed, and the alarm with its routing, LEDs
// and siren relays. One entity.

#include "common/RadioGroup.h"
#include "designer/creation/FunctionPage.h"
#include "designer/creation/PageKit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace designer {

class TMurtohalytysForm : public TFunctionPageForm {
    Q_OBJECT
public:
    TMurtohalytysForm(WizardButtons& buttons, const DesignerContext& context,
                      QWidget* parent = nullptr);

    void SetupFunctionPages(const QString& shortName, Tables* tables);
    void NextWizardPage() override;
    void PrevWizardPage() override;
    bool BuildFunctionEntities(PageBuild& build) override;

    static inline const QString Title = QStringLiteral("MURTOHÄLYTYS");

    QWidget *Sivu1, *Sivu2, *Sivu3, *Sivu4, *Sivu5, *Sivu6;
    QLabel *ToimintoOtsikko, *AnturiOtsikko, *HalytysNroOtsikko, *HalytysIndOtsikko,
        *MHOnOffOtsikko, *ValmisOtsikko;
    NameEdit* ToimintakokEdit;
    QPlainTextEdit* MurtoInfo;
    QGroupBox* MittaustuloGB;
    NameEdit* MurtohAnturiEdit;
    QComboBox* MurtohAnturiCB;
    RadioGroup* HalytysPrioriteettiRG;
    RadioGroup* RajoitusRG;
    QGroupBox* HalIndGB;
    NameEdit* HalIndEdit;
    QPlainTextEdit* RLInfo;
    QGroupBox* ReleIndGB;
    QPlainTextEdit* ReleInfo;
    QGroupBox* OFMittaustuloGB;
    NameEdit* MurtohOnOffEdit;
    QComboBox* MurtohOnOffCB;
    QGroupBox* OFLedIndGB;
    NameEdit* KytkinIndEdit;
    QPlainTextEdit* OFLedInfo;
    QPlainTextEdit* YhteenvetoInfo;

    IndicationUsage Usage; // LedUse and RelayUse
    IndicationGrid* AlarmLedBoxes;
    IndicationGrid* AlarmRelayBoxes;
    IndicationGrid* SwitchLedBoxes;

    Tables* PointTables = nullptr;
    QString ShortName;
    QString SelectedMeasurement() const { return loopInput_->Remembered; }
    QString SelectedSwitch() const { return bypassInput_->Remembered; }

private:
    InputChooser* loopInput_;
    InputChooser* bypassInput_;
    AlarmRoutingBox* routing_;
};

} // namespace designer

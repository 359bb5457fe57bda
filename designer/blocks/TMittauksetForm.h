#pragma once

// The measurement page: one measurement input read as it is (general measurement), a contact or
// run status shown on LEDs (status information), or a measurement with a low and/or high limit
// alarm, its routing, LEDs, relays and acknowledgement button (limit alarm). The title passed by
// the wizard chooses the variant. One entity.

#include "common/RadioGroup.h"
#include "designer/creation/FunctionPage.h"
#include "designer/creation/PageKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

#include <array>

namespace designer {

class TMittauksetForm : public TFunctionPageForm {
    Q_OBJECT
public:
    TMittauksetForm(WizardButtons& buttons, const DesignerContext& context,
                    QWidget* parent = nullptr);

    void SetupFunctionPages(const QString& shortName, Tables* tables, const QString& title,
                            const QString& defaultLongName);
    void NextWizardPage() override;
    void PrevWizardPage() override;
    bool BuildFunctionEntities(PageBuild& build) override;

    static inline const QString GeneralTitle = QStringLiteral("YLEISMITTAUS");
    static inline const QString StatusTitle = QStringLiteral("TILATIETO");
    static inline const QString LimitAlarmTitle = QStringLiteral("ALA-YLÄRAJAHÄLYTYS");

    QWidget *Sivu1, *Sivu2, *Sivu3, *Sivu4, *Sivu5, *Sivu6, *Sivu7;
    std::array<QLabel*, 7> TitleLabels{}; // Otsikko1Lbl ... Otsikko7Lbl
    QLabel *ToimintoOtsikko, *MittaustyyppiOtsikko, *HalTyyppiOtsikko, *HalytysIndOtsikko,
        *HalKuitOtsikko;
    NameEdit* ToimintakokEdit;
    QPlainTextEdit* MittausInfo;
    QComboBox* MittaustyypitCB;
    NameEdit* MittausInputEdit;
    QComboBox* MittausInputCB;
    QGroupBox* KytkinLedIndGB;
    NameEdit* OnIndEdit;
    QCheckBox* HalytysCB;
    QComboBox* HalTyyppiCB;
    RadioGroup* HalytysPrioriteettiRG;
    RadioGroup* RajoitusRG;
    QGroupBox* HalIndGB;
    NameEdit* HalIndEdit;
    QPlainTextEdit* RLInfo;
    NameEdit* HalKuittausInputEdit;
    QComboBox* HalKuittausInputCB;

    IndicationUsage Usage; // LedUse and RelayUse
    IndicationGrid* AlarmLedBoxes;
    IndicationGrid* AlarmRelayBoxes;
    IndicationGrid* SwitchLedBoxes;

    Tables* PointTables = nullptr;
    QString ShortName;
    QString SelectedMeasurement() const { return measurement_->Remembered; }
    QString SelectedAck() const { return ack_->Remembered; }

    void MittaustyypitCBChange();

private:
    QString Title() const { return TitleLabels[0]->text(); }
    bool IsStatus() const { return Title() == StatusTitle; }
    bool IsLimitAlarm() const { return Title() == LimitAlarmTitle; }
    void FillMeasurementInputs();
    void SetVariantTexts(const QString& title);

    MeasurementTypeCombo* types_ = nullptr; // made at set-up, for the variant's types
    InputChooser* measurement_;
    InputChooser* ack_;
    AlarmRoutingBox* routing_;
};

} // namespace designer

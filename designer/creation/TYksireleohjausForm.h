#pragma once

// The one-relay control page: lighting, car heating, general control, a one-speed fan and a
// sauna, told apart by the title. One relay with up to two parallel relays and its LEDs, a
// controlling or limiting measurement, the fan's conflict alarm, OFF and ON lock switches
// (timer buttons for car heating) and a time program. Two switches of one kind are joined by a
// lock block, which comes before the relay's own record.

#include "common/RadioGroup.h"
#include "designer/creation/FunctionPage.h"
#include "designer/creation/LockBlocks.h"
#include "designer/creation/PageKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace designer {

class TYksireleohjausForm : public TFunctionPageForm {
    Q_OBJECT
public:
    TYksireleohjausForm(WizardButtons& buttons, const DesignerContext& context,
                        QWidget* parent = nullptr);

    void SetupFunctionPages(const QString& shortName, Tables* tables, const QString& title,
                            const QString& defaultLongName);
    void NextWizardPage() override;
    void PrevWizardPage() override;
    bool BuildFunctionEntities(PageBuild& build) override;

    static inline const QString Lighting = QStringLiteral("VALOJEN OHJAUS");
    static inline const QString CarHeating = QStringLiteral("AUTOLÄMMITYS");
    static inline const QString General = QStringLiteral("YLEISOHJAUS");
    static inline const QString Fan = QStringLiteral("PUHALLINOHJAUS 1-TEHO");
    static inline const QString Sauna = QStringLiteral("SAUNAN OHJAUS");

    // The steps, in the form's order.
    QWidget *Sivu1, *Sivu2, *Sivu3, *Sivu4, *Sivu5, *Sivu6, *Sivu7, *Sivu8, *Sivu9, *Sivu10,
        *Sivu11, *Sivu12, *Sivu13, *Sivu14, *Sivu16;
    QLabel *Otsikko1Lbl, *Otsikko2Lbl, *Otsikko3Lbl, *Otsikko4Lbl, *Otsikko5Lbl, *Otsikko6Lbl,
        *Otsikko7Lbl, *Otsikko8Lbl, *Otsikko9Lbl, *Otsikko9_1lbl, *Otsikko10Lbl, *Otsikko11Lbl,
        *Otsikko12Lbl, *Otsikko13Lbl, *Otsikko15Lbl;

    // Sivu1
    QLabel* ToimintoOtsikko;
    QLabel* ToimintonimiLbl;
    NameEdit* ToimintakokEdit;
    QPlainTextEdit* Info;
    // Sivu2
    QLabel* ReleOtsikko;
    QGroupBox* PaareleGB;
    NameEdit* ReleEdit;
    QComboBox* ReleCB;
    QGroupBox* OrjareleGB;
    NameEdit* OrjareleEdit;
    QPlainTextEdit* OrjaReleInfo;
    QPlainTextEdit* Memo1;
    // Sivu3
    QLabel* ReleIndOtsikko;
    QGroupBox* ReleLedIndGB;
    NameEdit* ReleIndEdit;
    QPlainTextEdit* OrjaLedInfo;
    // Sivu4
    QLabel* MittaustyyppiOtsikko;
    QPlainTextEdit* MittaustyyppiInfo;
    QGroupBox* MittaustyyppiGB;
    QComboBox* MittaustyypitCB;
    // Sivu5
    QLabel* MittaustuloOtsikko;
    QGroupBox* MittaustuloGB;
    NameEdit* MittausInputEdit;
    QComboBox* MittausInputCB;
    // Sivu6
    QLabel* RistirOtsikko;
    QPlainTextEdit* RistirInfo;
    RadioGroup* RistiriitaHRG;
    QCheckBox* RistiriitaHalytysCB;
    // Sivu7
    QLabel* KayntiOtsikko;
    QGroupBox* KTMittaustuloGB;
    NameEdit* KayntimittausInputEdit;
    QComboBox* KayntimittausInputCB;
    QGroupBox* KayntiLedIndGB;
    NameEdit* KayntimittausIndEdit;
    QPlainTextEdit* KayntiLedInfo;
    // Sivu8
    QLabel* HalytysNroOtsikko;
    RadioGroup* HalytysPrioriteettiRG;
    RadioGroup* RajoitusRG;
    // Sivu9
    QLabel* HalytysIndOtsikko;
    QGroupBox* HalIndGB;
    NameEdit* RistirHalIndEdit;
    QPlainTextEdit* HalRLInfo;
    // Sivu10
    QLabel* HalKuitOtsikko;
    QGroupBox* HalKuittausGB;
    NameEdit* HalKuittausInputEdit;
    QComboBox* HalKuittausInputCB;
    // Sivu11
    QLabel* LukitusOtsikko;
    QPlainTextEdit* Rele1LukInfo;
    RadioGroup* LukitusKytkinRG;
    // Sivu12 and Sivu13: per step two switches, each with its type, input and LEDs.
    QLabel *L1Otsikko, *Lukitus1Otsikko3, *EkaLukituskytkin1, *TokaLukituskytkin1;
    RadioGroup *L1KytkinTyyppiRG, *L1KytkinTyyppiRG2;
    QGroupBox *L1MittaustuloGB, *GroupBox18, *L1LedIndGB, *GroupBox17;
    NameEdit *Lukituskytkin1InputEdit, *Lukituskytkin1InputEdit2, *Lukituskytkin1IndEdit,
        *Lukituskytkin1IndEdit2;
    QComboBox *Lukituskytkin1InputCB, *Lukituskytkin1InputCB2;
    QLabel *L2Otsikko, *Lukitus2Otsikko3, *EkaLukituskytkin2, *TokaLukituskytkin2;
    RadioGroup *L2KytkinTyyppiRG, *L2KytkinTyyppiRG2;
    QGroupBox *L2MittaustuloGB, *GroupBox19, *L2LedIndGB, *GroupBox20;
    NameEdit *Lukituskytkin2InputEdit, *Lukituskytkin2InputEdit2, *Lukituskytkin2IndEdit,
        *Lukituskytkin2IndEdit2;
    QComboBox *Lukituskytkin2InputCB, *Lukituskytkin2InputCB2;
    // Sivu14
    QLabel* AikaohjOtsikko;
    QPlainTextEdit* Rele1AikohjInfo;
    QGroupBox* AikaohjelmaGB;
    QComboBox* AikaohjelmatCB;
    NameEdit* AikaohjelmatEdit;
    // Sivu16
    QLabel* ValmisOtsikko;
    QPlainTextEdit* YhteenvetoInfo;

    IndicationUsage Usage; // LedUse and RelayUse
    IndicationGrid *RelayLedBoxes, *SlaveRelayBoxes, *RunInfoLedBoxes, *AlarmLedBoxes,
        *AlarmRelayBoxes, *Lock1ALedBoxes, *Lock1BLedBoxes, *Lock2ALedBoxes, *Lock2BLedBoxes;
    OfferedTypes AllowedTypes{};

    Tables* PointTables = nullptr;
    QString ShortName;

    // The remembered choices.
    QString SelectedRelay() const { return relay_->Remembered; }
    QString SelectedMeasurement() const { return measurement_->Remembered; }
    QString SelectedRunInfo() const { return runInfo_->Remembered; }
    QString SelectedAck() const { return ack_->Remembered; }

    // The relay lists and the handlers that the page's rules also run from code.
    void FillFreeRelays() { relay_->Refill(); }
    void ReleCBChange() { relay_->Changed(); }
    void MittaustyypitCBChange();
    void RistiriitaHRGClick();

    // The settings text for an SMS, when the variant and firmware need one; empty otherwise.
    QString SettingsText(bool maskServiceCode) const;

private:
    enum class Variant { Lighting, CarHeating, General, Fan, Sauna, Other };
    Variant Kind() const;
    bool NewFirmware() const;
    // The chosen measurement type's row; 0 is no measurement.
    int MeasurementRow() const;
    bool LockSwitchesInUse() const { return LukitusKytkinRG->ItemIndex() > 0; }
    int OffSwitchCode(const RadioGroup* type) const;
    int OnSwitchCode(const RadioGroup* type) const;
    void WriteVariantTexts(Variant v);
    void SlaveRelayChanged(int n);
    void AlarmStateChanged(bool on);

    RelayChooser* relay_;
    InputChooser* measurement_;
    InputChooser* runInfo_;
    InputChooser* lock1A_;
    InputChooser* lock1B_;
    InputChooser* lock2A_;
    InputChooser* lock2B_;
    InputChooser* ack_;
    AlarmRoutingBox* routing_;
};

} // namespace designer

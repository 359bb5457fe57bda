#pragma once

// The two-relay control page, typically a two-speed fan: a half-power and a full-power relay,
// each with up to two parallel relays and its LEDs, switched by a time program; a limiting
// measurement that holds full power back to half power; a conflict alarm that compares each
// relay with the fan's run information; and lock switches that force 0, half or full power.
// Two switches of one lock level are joined by a lock block, which comes before the main record.

#include "common/RadioGroup.h"
#include "designer/creation/FunctionPage.h"
#include "designer/creation/LockBlocks.h"
#include "designer/creation/PageKit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

#include <array>
#include <vector>

namespace designer {

class TKaksireleohjausForm : public TFunctionPageForm {
    Q_OBJECT
public:
    TKaksireleohjausForm(WizardButtons& buttons, const DesignerContext& context,
                         QWidget* parent = nullptr);

    void SetupFunctionPages(const QString& shortName, Tables* tables, const QString& title,
                            const QString& defaultLongName);
    void NextWizardPage() override;
    void PrevWizardPage() override;
    bool BuildFunctionEntities(PageBuild& build) override;

    static inline const QString Fan = QStringLiteral("PUHALLINOHJAUS 2-TEHO");

    // The steps, in the form's order.
    QWidget *Sivu1, *Sivu2, *Sivu3, *Sivu4, *Sivu5, *Sivu6, *Sivu7, *Sivu8, *Sivu9, *Sivu10,
        *Sivu11, *Sivu12, *Sivu13, *Sivu15, *Sivu16, *Sivu20, *Sivu17, *Sivu19;
    QLabel *Otsikko1Lbl, *Otsikko2Lbl, *Otsikko3Lbl, *Otsikko4Lbl, *Otsikko5Lbl, *Otsikko6Lbl,
        *Otsikko7Lbl, *Otsikko8Lbl, *Otsikko9Lbl, *Otsikko9_1lbl, *Otsikko10Lbl, *Otsikko11Lbl,
        *Otsikko12Lbl, *Otsikko13Lbl, *Otsikko14Lbl, *Label13, *Otsikko16Lbl, *Otsikko17Lbl;

    // Sivu1
    QLabel *ToimintoOtsikko, *ToimintonimiLbl;
    QPlainTextEdit* KaksireleInfo;
    NameEdit* ToimintakokEdit;
    // Sivu2 and Sivu4: a main relay with its parallel relays.
    QLabel *Rele1Otsikko, *Rele2Otsikko;
    QGroupBox *PTPaareleGB, *R1OrjareleGB, *TTPaareleGB, *R2OrjareleGB;
    NameEdit *Rele1Edit, *R1OrjareleEdit, *Rele2Edit, *R2OrjareleEdit;
    QComboBox *Rele1CB, *Rele2CB;
    QPlainTextEdit *PTReleInfo, *Memo1, *TTReleInfo;
    QLabel* Image1;
    // Sivu3 and Sivu5: the main relays' LEDs.
    QLabel *xxReleIndOtsikko, *TTReleIndOtsikko;
    QGroupBox *R1LedIndGB, *R2LedIndGB;
    NameEdit *Rele1IndEdit, *Rele2IndEdit;
    QPlainTextEdit *PTLedInfo, *TTLedInfo;
    // Sivu6 and Sivu7: the limiting measurement.
    QLabel *MittaustyyppiOtsikko, *MittaustuloOtsikko;
    QPlainTextEdit* KaksireleMittaustyyppiInfo;
    QGroupBox *MittaustyyppiGB, *MittaustuloGB;
    QComboBox *MittaustyypitCB, *MittausInputCB;
    NameEdit* MittausInputEdit;
    // Sivu8: the conflict alarm on or off.
    QLabel* RistirOtsikko;
    QPlainTextEdit* KaksirRistiriitaInfo;
    RadioGroup* RistiriitaRG;
    // Sivu9 and Sivu10: the run information of each power.
    QLabel *Kayntimittaus1Otsikko, *Kayntimittaus2Otsikko;
    QGroupBox *Rele1KayntiMittaustuloCB, *K1LedIndGB, *K2MittaustuloGB, *K2LedIndGB;
    NameEdit *Kayntimittaus1InputEdit, *Kayntimittaus1IndEdit, *Kayntimittaus2InputEdit,
        *Kayntimittaus2IndEdit;
    QComboBox *Kayntimittaus1InputCB, *Kayntimittaus2InputCB;
    QPlainTextEdit *K1LedInfo, *KTInfo, *K2LedInfo, *KT2Info;
    // Sivu11: who gets the alarm.
    QLabel* HalytysNroOtsikko;
    RadioGroup *HalytysPrioriteettiRG, *RajoitusRG;
    // Sivu12: the alarm's LEDs and relays.
    QLabel* HalytysIndOtsikko;
    QGroupBox* HalIndGB;
    NameEdit* RistirHalIndEdit;
    QPlainTextEdit* RLInfo;
    // Sivu13: the acknowledgement button.
    QLabel* HalKuitOtsikko;
    QGroupBox* KuitMittaustuloGB;
    NameEdit* HalKuittausInputEdit;
    QComboBox* HalKuittausInputCB;

    // Sivu15, Sivu16 and Sivu20: per lock level two switches, each with its type, input and
    // LEDs.
    struct LockSwitchControls {
        QLabel* label;
        RadioGroup* type;
        QGroupBox* inputGroup;
        NameEdit* input;
        QComboBox* combo;
        QGroupBox* ledGroup;
        NameEdit* ledName;
        IndicationGrid* leds;
    };
    struct LockLevelControls {
        QLabel* heading;
        LockSwitchControls first, second;
    };
    std::array<LockLevelControls, 3> Locks{};
    // The form's names for them.
    QLabel *L1Otsikko, *L2Otsikko, *Label14;
    QLabel *Kytkin11, *Kytkin21, *Label22, *Label21, *Label23, *Label24;
    RadioGroup *L1KytkinTyyppiRG, *L1KytkinTyyppiRG2, *L2KytkinTyyppiRG, *L2KytkinTyyppiRG2,
        *L3KytkinTyyppiRG, *L3KytkinTyyppiRG2;
    NameEdit *Lukituskytkin1InputEdit, *Lukituskytkin1InputEdit2, *Lukituskytkin2InputEdit,
        *Lukituskytkin2InputEdit2, *Lukituskytkin3InputEdit, *Lukituskytkin3InputEdit2;
    NameEdit *Lukituskytkin1IndEdit, *Lukituskytkin1IndEdit2, *Lukituskytkin2IndEdit,
        *Lukituskytkin2IndEdit2, *Lukituskytkin3IndEdit, *Lukituskytkin3IndEdit2;
    QComboBox *Lukituskytkin1InputCB, *Lukituskytkin1InputCB2, *Lukituskytkin2InputCB,
        *Lukituskytkin2InputCB2, *Lukituskytkin3InputCB, *Lukituskytkin3InputCB2;

    // Sivu17: the time program.
    QLabel* AikaohjelmaOtsikko;
    QPlainTextEdit* Memo5;
    QGroupBox* AikaohjelmaGB;
    NameEdit* AikaohjelmatEdit;
    QComboBox* AikaohjelmatCB;
    // Sivu19: done.
    QLabel* ValmisOtsikko;
    QPlainTextEdit *Memo4, *YhteenvetoInfo;

    IndicationUsage Usage; // LedUse and RelayUse
    IndicationGrid *HalfRelayLedBoxes, *FullRelayLedBoxes, *HalfRunInfoLedBoxes,
        *FullRunInfoLedBoxes, *AlarmLedBoxes, *Lock1ALedBoxes, *Lock1BLedBoxes, *Lock2ALedBoxes,
        *Lock2BLedBoxes, *Lock3ALedBoxes, *Lock3BLedBoxes, *HalfSlaveRelayBoxes,
        *FullSlaveRelayBoxes, *AlarmRelayBoxes;
    OfferedTypes AllowedTypes{};

    Tables* PointTables = nullptr;
    QString ShortName;
    // Fixed when the page is made: version 0 or 244 and up.
    const bool NewFirmware;

    // The remembered choices.
    QString SelectedHalfRelay() const { return halfRelay_->Remembered; }
    QString SelectedFullRelay() const { return fullRelay_->Remembered; }
    QString SelectedMeasurement() const { return measurement_->Remembered; }
    QString SelectedHalfRunInfo() const { return halfRun_->Remembered; }
    QString SelectedFullRunInfo() const { return fullRun_->Remembered; }
    QString SelectedAck() const { return ack_->Remembered; }

    // The handlers that the page's rules also run from code.
    void FillFreeRelays();
    void Rele1CBChange() { halfRelay_->Changed(); }
    void Rele2CBChange() { fullRelay_->Changed(); }
    void MittaustyypitCBChange();
    void RistiriitaRGClick();
    bool ConflictAlarmOn() const { return RistiriitaRG->ItemIndex() == 1; }

private:
    int LevelCount() const { return NewFirmware ? 3 : 2; }
    std::vector<InputChooser*> Choosers() const;
    // The input function code of a lock switch of level 1-3 by its type group.
    int LockCode(int level, const RadioGroup* type) const;
    int ClosingCode(int level) const;
    void WriteFanTexts();
    void SlaveRelayChanged(IndicationGrid* grid, int n);

    RelayChooser* halfRelay_;
    RelayChooser* fullRelay_;
    InputChooser* measurement_;
    InputChooser* halfRun_;
    InputChooser* fullRun_;
    InputChooser* ack_;
    std::array<InputChooser*, 3> lockA_{};
    std::array<InputChooser*, 3> lockB_{};
    AlarmRoutingBox* routing_;
};

} // namespace designer

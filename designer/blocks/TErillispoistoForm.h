#pragma once

// The separate exhaust fan: a relay (two for the two-speed fan, half and full speed) switched by
// a digital control input each, optionally a conflict alarm when a run indication disagrees with
// its relay, and optionally one or two lock switches that force the relay into a state set by
// setpoints. One entity.

#include "common/RadioGroup.h"
#include "designer/creation/FunctionPage.h"
#include "designer/creation/PageKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

#include <array>
#include <functional>

namespace designer {

class TErillispoistoForm : public TFunctionPageForm {
    Q_OBJECT
public:
    TErillispoistoForm(WizardButtons& buttons, const DesignerContext& context,
                       QWidget* parent = nullptr);

    // The default long name "ERILLISPOISTO 1-TEHO" gives the one-speed variant.
    void SetupFunctionPages(const QString& shortName, Tables* tables, const QString& title,
                            const QString& defaultLongName);
    void NextWizardPage() override;
    void PrevWizardPage() override;
    bool BuildFunctionEntities(PageBuild& build) override;

    static inline const QString Title = QStringLiteral("ERILLISPOISTO");
    static inline const QString OneSpeedName = QStringLiteral("ERILLISPOISTO 1-TEHO");
    static inline const QString NameTheRelay = QStringLiteral("Anna releelle nimi!");
    static constexpr int StepCount = 15;

    QWidget *Sivu1, *Sivu2, *Sivu3, *Sivu4, *Sivu5, *Sivu6, *Sivu7, *Sivu8, *Sivu9, *Sivu10,
        *Sivu11, *Sivu12, *Sivu13, *Sivu14, *Sivu15;
    std::vector<QLabel*> TitleLabels;
    QLabel *Rele1Otsikko, *TTReleIndOtsikko, *Kayntimittaus1Otsikko, *MilleRelRistir;
    NameEdit* ToimintakokEdit;
    QPlainTextEdit *KaksireleInfo, *PT_OhjausInfo, *PT_OhjausInfo2, *KaksirRistiriitaInfo, *RLInfo,
        *KaksLukitusInfo;
    QGroupBox* PTPaareleGB;
    NameEdit *Rele1Edit, *Rele1IndEdit, *Rele2Edit, *Rele2IndEdit;
    QComboBox *Rele1CB, *Rele2CB;
    NameEdit *R1OhjaustuloEdit, *R2OhjaustuloEdit;
    QComboBox *R1OhjaustuloCB, *R2OhjaustuloCB;
    RadioGroup *R1OhjKoskTyyppiRG, *R2OhjKoskTyyppiRG; // hidden
    QCheckBox* RistiriitaHalytysCB;
    QComboBox* RistirHalReleCB;
    NameEdit *Kayntimittaus1InputEdit, *Kayntimittaus1IndEdit, *Kayntimittaus2InputEdit,
        *Kayntimittaus2IndEdit;
    QComboBox *Kayntimittaus1InputCB, *Kayntimittaus2InputCB;
    RadioGroup* HalytysPrioriteettiRG;
    NameEdit* RistirHalIndEdit;
    QComboBox* HalKuittausInputCB;
    NameEdit* HalKuittausInputEdit;
    QCheckBox* LukitusohjausCB;
    QComboBox* LukituskytkMaaraCB;
    RadioGroup *L1KytkinTyyppiRG, *L2KytkinTyyppiRG;
    NameEdit *Lukituskytkin1InputEdit, *Lukituskytkin1IndEdit, *Lukituskytkin2InputEdit,
        *Lukituskytkin2IndEdit;
    QComboBox *Lukituskytkin1InputCB, *Lukituskytkin2InputCB;

    IndicationUsage Usage; // LedUse and RelayUse
    IndicationGrid *Relay1LedBoxes, *Relay2LedBoxes, *Run1LedBoxes, *Run2LedBoxes, *AlarmLedBoxes,
        *AlarmRelayBoxes, *Lock1LedBoxes, *Lock2LedBoxes;
    // Per physical input M1-M8, the combo of this page that has chosen it.
    std::array<QComboBox*, 8> InputOwner{};
    std::array<bool, StepCount> PageEnabled{};
    bool OneSpeed = false;

    Tables* PointTables = nullptr;
    QString ShortName;
    QString Relay1Choice() const { return relay1_->Remembered; }
    QString Relay2Choice() const { return relay2_->Remembered; }

    void MeasureCBChange(QComboBox* sender);
    void RistiriitaHalytysCBClick();
    void RistirHalReleCBChange();
    void LukitusohjausCBClick();
    void LukituskytkMaaraCBChange();

private:
    // One of the page's input combos and how its list is made.
    struct InputList {
        enum Kind { Control, Run, Ack, Lock };
        QComboBox* combo;
        NameEdit* edit;
        std::function<int()> code;
        bool bus;
        QString marker; // the word of its bus items
        Kind kind;
    };
    void AdaptToOneSpeed();
    void FillInputList(const InputList& list);
    const InputList* ListOf(const QComboBox* combo) const;
    void Release(const QComboBox* owner);
    // The bus point code, or "M", the input and the code with the input named; empty with the
    // failure set when the item gives no input.
    QString InputPart(const QComboBox* combo, int code, const NameEdit* name, bool& bus,
                      QString& failure);
    QString LedPart(const IndicationGrid* grid, const QString& name);

    RelayChooser* relay1_;
    RelayChooser* relay2_;
    std::vector<InputList> inputs_;
};

} // namespace designer

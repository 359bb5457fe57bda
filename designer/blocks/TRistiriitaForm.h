#pragma once

// The parallel-use (conflict) alarm: two status inputs are watched and an alarm is raised when
// one is ON and the other OFF. A comparison block on a free program point, the alarm with its
// routing, LEDs and relays, and the two inputs with their LEDs. One entity.

#include "common/RadioGroup.h"
#include "designer/creation/FunctionPage.h"
#include "designer/creation/PageKit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

#include <array>

namespace designer {

class TRistiriitaForm : public TFunctionPageForm {
    Q_OBJECT
public:
    TRistiriitaForm(WizardButtons& buttons, const DesignerContext& context,
                    QWidget* parent = nullptr);

    void SetupFunctionPages(const QString& shortName, Tables* tables);
    void NextWizardPage() override;
    void PrevWizardPage() override;
    bool BuildFunctionEntities(PageBuild& build) override;

    static inline const QString Title = QStringLiteral("RINNANKÄYTTÖHÄLYTYS");
    static inline const QString BlockName = QStringLiteral("Ristiriitahälytys");
    static inline const QString NoFreeProgramPoint =
        QStringLiteral("Vapaata ohjelmallista pistettä ei ole, toimintoa ei voida tehdä");

    QWidget *Sivu1, *Sivu2, *Sivu3, *Sivu4, *Sivu5, *Sivu6, *Sivu7, *TabSheet1;
    std::vector<QLabel*> TitleLabels; // Otsikko1Lbl ... Otsikko7Lbl
    QLabel *ToimintoOtsikko, *MittaustyyppiOtsikko, *MittaustuloOtsikko, *HalTyyppiOtsikko,
        *HalytysIndOtsikko, *HalKuitOtsikko;
    NameEdit* ToimintakokEdit;
    QPlainTextEdit* MittausInfo;
    QComboBox* Mittaustyypit1CB;
    NameEdit* MittausInput1Edit;
    QComboBox* MittausInput1CB;
    NameEdit* Ind1Edit;
    QComboBox* Mittaustyypit2CB;
    NameEdit* MittausInput2Edit;
    QComboBox* MittausInput2CB;
    NameEdit* Ind2Edit;
    RadioGroup* HalytysPrioriteettiRG;
    RadioGroup* RajoitusRG;
    QGroupBox* HalIndGB;
    NameEdit* HalIndEdit;
    QPlainTextEdit* RLInfo;
    QComboBox* HalKuittausInputCB;
    NameEdit* HalKuittausInputEdit;

    IndicationUsage Usage; // LedUse and RelayUse
    IndicationGrid* AlarmLedBoxes;
    IndicationGrid* AlarmRelayBoxes;
    IndicationGrid* Input1LedBoxes;
    IndicationGrid* Input2LedBoxes;
    std::array<bool, 8> PageEnabled{};

    Tables* PointTables = nullptr;
    QString ShortName;
    QString Input1Choice() const { return input1_->Remembered; }
    QString Input2Choice() const { return input2_->Remembered; }

    void Mittaustyypit1CBChange();
    void Mittaustyypit2CBChange();

private:
    MeasurementTypeCombo* types1_;
    MeasurementTypeCombo* types2_;
    InputChooser* input1_;
    InputChooser* input2_;
    AlarmRoutingBox* routing_;
};

} // namespace designer

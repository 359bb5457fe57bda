#pragma once

// The binary switch: an electric power control in 2 to 6 blocks switched in binary
// combinations, from a 0-10 V input, a bus measurement or a program point in per cent. Each
// block is a relay; the smallest may instead be a voltage output driven as PWM or 0-10 V.
// An optional OFF switch forces the power to zero.

#include "common/RadioGroup.h"
#include "designer/creation/FunctionPage.h"
#include "designer/creation/PageHelpers.h"
#include "designer/creation/PageKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <array>

namespace designer {

class TBinaarikytkinForm : public TFunctionPageForm {
    Q_OBJECT
public:
    TBinaarikytkinForm(WizardButtons& buttons, const DesignerContext& context,
                       QWidget* parent = nullptr);

    void SetupFunctionPages(const QString& shortName, Tables* tables);
    void NextWizardPage() override;
    void PrevWizardPage() override;
    bool BuildFunctionEntities(PageBuild& build) override;

    // Ticked relays plus the output when one is chosen.
    int BlockCount() const;

    static inline const QString Title = QStringLiteral("BINÄÄRIKYTKIN");
    static inline const QString TooManyBlocks =
        QStringLiteral("Lohkoja voi olla enintään 6, 0-10V lähtö on yksi lohko");
    static inline const QString TooFewBlocks =
        QStringLiteral("Toimintoon pitää valita joko PWM tai 0-10V lähtö ja vähintään 1 rele TAI "
                       "kaksi relettä! (4 porrasta)");
    static inline const QString NoProgramPoints = QStringLiteral("Ei sopivia O-pisteitä käytössä");

    QWidget *Sivu1, *Sivu4, *Sivu6, *Sivu7, *Sivu16, *TabSheet1;
    std::vector<QLabel*> TitleLabels;
    QLabel* Sivu1Otsikko;
    QPlainTextEdit* Info;
    NameEdit* ToimintakokEdit;
    QComboBox* MittaustyypitCB;
    NameEdit* MittausInputEdit;
    QComboBox* MittausInputCB;
    RadioGroup* RadioGroup_Ohjaustapa;
    NameEdit* Y_Edit;
    QComboBox* Y_CB;
    std::array<QCheckBox*, 6> RelayBoxes{};
    std::array<std::array<QCheckBox*, 8>, 6> RelayLedBoxes{};
    QLabel* Label_Portaat;
    QPlainTextEdit* Memo2;
    RadioGroup* KosketintyyppiRG;
    NameEdit* HataseisInputEdit;
    QComboBox* HataseisInputCB;

    Tables* PointTables = nullptr;
    QString ShortName;
    std::array<std::int8_t, 8> InputRoles{};
    IndicationFlags LedUse{};
    IndicationFlags RelayUse{};

    void MittaustyypitCBChange();
    void MittausInputCBChange();
    void KosketintyyppiRGClick();
    void HataseisInputCBChange();
    void RadioGroup_OhjaustapaClick();
    void Y_CBChange();
    // The box just ticked, or null when the count is made on showing the relay step.
    void ReleClick(QCheckBox* box);

private:
    void FillControlInputs();
    void FillOffSwitchInputs();
    void ClearRoles(int role);
    void ShowSteps(int blocks);
};

} // namespace designer

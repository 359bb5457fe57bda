#pragma once

// The pulse relay: a relay that changes its state at every pulse of a contact input (a push
// button driving an impulse relay), the relay and the contact each optionally shown on LEDs. One
// calculation-block entity.

#include "designer/creation/FunctionPage.h"
#include "designer/creation/PageKit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace designer {

class TSykaysReleForm : public TFunctionPageForm {
    Q_OBJECT
public:
    TSykaysReleForm(WizardButtons& buttons, const DesignerContext& context,
                    QWidget* parent = nullptr);

    void SetupFunctionPages(const QString& shortName, Tables* tables);
    void NextWizardPage() override;
    void PrevWizardPage() override;
    bool BuildFunctionEntities(PageBuild& build) override;

    static inline const QString Title = QStringLiteral("SYSÄYSRELE");
    static inline const QString NameTheRelay = QStringLiteral("Anna releelle nimi!");
    // The contact is coded as a closing contact whatever type the hidden combo holds.
    static constexpr int ContactCode = 65;

    QWidget *Sivu1, *Sivu2, *Sivu3, *TabSheet1;
    std::vector<QLabel*> TitleLabels;
    QLabel *ToimintoOtsikko, *ReleOtsikko, *MittausOtsikko;
    QPlainTextEdit* MittausInfo;
    NameEdit* ToimintakokEdit;
    NameEdit* ReleEdit;
    QComboBox* ReleCB;
    NameEdit* ReleIndEdit;
    QPlainTextEdit* PTLedInfo;
    NameEdit* MittausInputEdit;
    QComboBox* MittausInputCB;
    NameEdit* IndEdit;
    QGroupBox* MittaustyyppiGB; // hidden
    QComboBox* MittaustyypitCB;

    IndicationUsage Usage;           // LedUse and RelayUse
    IndicationGrid* RelayLedBoxes;   // R1D1 ... R1D8
    IndicationGrid* ContactLedBoxes; // M1D1 ... M1D8

    Tables* PointTables = nullptr;
    QString ShortName;
    QString SelectedRelay() const { return relay_->Remembered; }

private:
    RelayChooser* relay_;
    InputChooser* contact_;
    MeasurementTypeCombo* types_;
};

} // namespace designer

#pragma once

// The pulse-counter page: the pulses of an energy, water or electricity meter counted on one
// free input. One entity of one token, "M", the input and the counter's code.

#include "common/RadioGroup.h"
#include "designer/creation/FunctionPage.h"
#include "designer/creation/PageKit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace designer {

class TPulssimittausForm : public TFunctionPageForm {
    Q_OBJECT
public:
    TPulssimittausForm(WizardButtons& buttons, const DesignerContext& context,
                       QWidget* parent = nullptr);

    void SetupFunctionPages(const QString& shortName, Tables* tables, const QString& title,
                            const QString& defaultLongName);
    void NextWizardPage() override;
    void PrevWizardPage() override;
    bool BuildFunctionEntities(PageBuild& build) override;

    // The counter's input code of a title; 0 for another title.
    static int CounterCode(const QString& title);

    QWidget* Sivu1;
    QWidget* Sivu2;
    QWidget* Sivu6;
    QLabel* Otsikko1Lbl;
    QLabel* Otsikko2Lbl;
    QLabel* Otsikko3Lbl;
    QLabel* ToimintoOtsikko;
    QLabel* MittaustuloOtsikko;
    QLabel* ValmisOtsikko;
    NameEdit* ToimintakokEdit;
    QPlainTextEdit* PulssimittausInfo;
    QGroupBox* MittaustuloGB;
    NameEdit* MittausInputEdit;
    QComboBox* MittausInputCB;
    QPlainTextEdit* YhteenvetoInfo;

    Tables* PointTables = nullptr;
    QString ShortName;
};

} // namespace designer

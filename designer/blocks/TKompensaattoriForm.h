#pragma once

// The compensator and the P controller: one calculation block that drives one output (a voltage
// output or a program point with its unit) from one measurement along a characteristic set later
// in the setpoints, with an optional parallel shift (potentiometer, time program and/or switch)
// and a zero-power switch. Both pages share one design, TCompensatorPages; the two classes only
// say which variant they are.

#include "common/RadioGroup.h"
#include "designer/creation/FunctionPage.h"
#include "designer/creation/PageKit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace designer {

// The block diagram above the steps: the measurement, the shift (and on the P controller its
// P band) and the output around the characteristic, with the element that the step sets in bold
// red.
class CompensatorDiagram : public QWidget {
    Q_OBJECT
public:
    enum Element { Measurement, PBand, Shift, Output, ElementCount };
    CompensatorDiagram(bool pControl, QWidget* parent = nullptr);

    void Reset(); // every label black, the captions kept
    void SetText(Element e, const QString& text) { texts_[e] = text; }
    QString Text(Element e) const { return texts_[e]; }
    void Highlight(Element e) { highlighted_ = e; }
    Element Highlighted() const { return highlighted_; }
    void SetBoldArrow(bool bold) { boldArrow_ = bold; }
    bool BoldArrow() const { return boldArrow_; }
    void SetCooling(bool cooling) { cooling_ = cooling; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool pControl_;
    bool cooling_ = false;
    bool boldArrow_ = false;
    Element highlighted_ = ElementCount;
    QString texts_[ElementCount];
};

class TCompensatorPages : public TFunctionPageForm {
    Q_OBJECT
public:
    void SetupFunctionPages(const QString& shortName, Tables* tables, const QString& title);
    void NextWizardPage() override;
    void PrevWizardPage() override;
    bool BuildFunctionEntities(PageBuild& build) override;

    bool IsPControl() const { return pControl_; }

    QWidget *Sivu0, *Sivu1, *Sivu2, *Sivu2p1, *Sivu3, *Sivu4, *Sivu5p1, *Sivu5, *Sivu6, *Sivu7,
        *Sivu8, *Sivu9, *Sivu9p1, *Sivu10, *Sivu11, *Sivu12;
    std::vector<QLabel*> TitleLabels;
    std::map<QWidget*, QLabel*> Headings;
    CompensatorDiagram* Diagram;
    QPlainTextEdit* Memo1;
    NameEdit* ToimintakokEdit;
    RadioGroup* LahdonTyyppiRG;
    NameEdit* OutputEdit;
    QComboBox* OutputCB;
    RadioGroup* OutputFunktioRG;
    QComboBox* MittaustyypitCB;
    NameEdit* MittausInputEdit;
    QComboBox* MittausInputCB;
    NameEdit* PotentiometriEdit;
    QComboBox* PotentiometriCB;
    RadioGroup* SuuntaissiirtoRG;
    QComboBox* AikaohjelmatCB;
    NameEdit* AikaohjelmatEdit;
    NameEdit* SSKytkinEdit;
    QComboBox* SSKytkinCB;
    QGroupBox* SSLedIndGB;
    NameEdit* SSIndEdit;
    IndicationGrid* SwitchLedBoxes;
    NameEdit* NollakytkinEdit;
    QComboBox* NollakytkinCB;
    RadioGroup* RadioGroup1;
    QGroupBox* GroupBox4;
    NameEdit* Edit1;
    IndicationGrid* ZeroLedBoxes;

    Tables* PointTables = nullptr;
    QString ShortName;
    OfferedTypes AllowedTypes{};
    // The compensator colours its two grids once (each on counters of its own); the P
    // controller's grids share one set, so a tick recolours the other grid.
    IndicationUsage SwitchUsage;
    IndicationUsage ZeroUsage;
    InputChooser* measurement;
    InputChooser* shiftPot;
    InputChooser* shiftSwitch;
    InputChooser* zeroSwitch;

    static const QStringList OutputUnits;
    static const QStringList OutputUnitCodes;

protected:
    TCompensatorPages(bool pControl, WizardButtons& buttons, const DesignerContext& context,
                      QWidget* parent);

private:
    void UpdateBlockDiagram(QWidget* step);
    void FillFreeOutputs();
    bool ZeroSwitchChosen() const;
    bool PotentiometerChosen() const;
    bool BelowPotentiometerVersion() const;
    bool CurrentFirmware() const;
    // The step after the shift for the P controller: the zero switch on current firmware.
    QWidget* AfterShift() const;
    // The shift step that leads to the zero switch (or the finish) by the shift's mode.
    QWidget* LastShiftStep() const;
    QString Chosen(const QLineEdit* edit, const QComboBox* combo) const;

    bool pControl_;
};

class TKompensaattoriForm : public TCompensatorPages {
    Q_OBJECT
public:
    TKompensaattoriForm(WizardButtons& buttons, const DesignerContext& context,
                        QWidget* parent = nullptr);
};

class TPKompensaattoriForm : public TCompensatorPages {
    Q_OBJECT
public:
    TPKompensaattoriForm(WizardButtons& buttons, const DesignerContext& context,
                         QWidget* parent = nullptr);

    static inline const QString Heating = QStringLiteral("P-SÄÄDIN, LÄMMITYS");
    static inline const QString Cooling = QStringLiteral("P-SÄÄDIN, JÄÄHDYTYS");
};

} // namespace designer

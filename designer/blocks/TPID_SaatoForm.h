#pragma once

// The PID controller: one calculation block that drives a voltage output from one measurement
// towards a setpoint that is fixed, comes from a compensator's program point or is set with a
// potentiometer, with an optional deviation alarm. Current firmware (0, or 244 and up) adds the
// block code, an offset of the setpoint by time program and/or switch with its potentiometer,
// and a zero-power switch; older firmware writes the output as F01 without a block code.

#include "common/RadioGroup.h"
#include "designer/creation/FunctionPage.h"
#include "designer/creation/PageKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <array>

namespace designer {

// The block diagram above the steps: the inputs around the PID block and its output, each with
// its arrow. The element that the step sets has a bold arrow and a red caption; elements still
// to be decided have dashed arrows, elements left out grey ones and grey captions.
class PidDiagram : public QWidget {
    Q_OBJECT
public:
    enum Element {
        Measurement,
        SetpointPoint,
        SetpointPot,
        OffsetPot,
        OffsetSwitch,
        Acknowledge,
        ZeroSwitch,
        Output,
        ElementCount
    };
    enum State { Pending, Included, LeftOut };
    explicit PidDiagram(QWidget* parent = nullptr);

    void SetText(Element e, const QString& text) { texts_[e] = text; }
    QString Text(Element e) const { return texts_[e]; }
    void SetState(Element e, State s) { states_[e] = s; }
    State StateOf(Element e) const { return states_[e]; }
    // The element whose arrow is bold; ElementCount for none.
    void SetBold(Element e) { bold_ = e; }
    Element Bold() const { return bold_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<QString, ElementCount> texts_;
    std::array<State, ElementCount> states_{};
    Element bold_ = ElementCount;
};

class TPID_SaatoForm : public TFunctionPageForm {
    Q_OBJECT
public:
    TPID_SaatoForm(WizardButtons& buttons, const DesignerContext& context,
                   QWidget* parent = nullptr);

    void SetupFunctionPages(const QString& shortName, Tables* tables, const QString& title);
    void NextWizardPage() override;
    void PrevWizardPage() override;
    bool BuildFunctionEntities(PageBuild& build) override;

    static inline const QString Heating = QStringLiteral("PID-SÄÄDIN, LÄMMITYS");
    static inline const QString Cooling = QStringLiteral("PID-SÄÄDIN, JÄÄHDYTYS");

    // Current firmware: version 0 (not given) or 244 and up.
    bool CurrentFirmware() const;

    QWidget *Sivu0, *Sivu1, *Sivu2, *Sivu3, *Sivu4, *Sivu5, *Sivu6, *Sivu7, *Sivu8, *Sivu9, *Sivu10,
        *Sivu11, *Sivu12, *Sivu13, *Sivu14, *Sivu15, *Sivu16, *Sivu17, *Sivu18, *Sivu19;
    std::vector<QLabel*> TitleLabels; // Label7 (Sivu0) first
    std::map<QWidget*, QLabel*> Headings;
    PidDiagram* Diagram;
    QPlainTextEdit* Memo3;
    NameEdit* ToimintakokEdit;
    NameEdit* OutputEdit;
    QComboBox* OutputCB;
    QComboBox* MittaustyypitCB;
    NameEdit* MittausInputEdit;
    QComboBox* MittausInputCB;
    QCheckBox* HalytysCB;
    RadioGroup* HalytysPrioriteettiRG;
    RadioGroup* RajoitusRG;
    QGroupBox* HalIndGB;
    NameEdit* HalIndEdit;
    IndicationGrid* AlarmLedBoxes;
    IndicationGrid* AlarmRelayBoxes;
    NameEdit* HalKuittausInputEdit;
    QComboBox* HalKuittausInputCB;
    QRadioButton* KiinteaRB;
    QRadioButton* KompensointiRB;
    QRadioButton* PotentiometriRB;
    NameEdit* KompensaattoriEdit;
    QComboBox* KompensaattoriCB;
    NameEdit* PotentiometriEdit;
    QComboBox* PotentiometriCB;
    NameEdit* ASPotentiometriEdit;
    QComboBox* ASPotentiometriCB;
    NameEdit* NollakytkinEdit;
    QComboBox* NollakytkinCB;
    RadioGroup* RadioGroup1;
    QGroupBox* GroupBox5;
    NameEdit* Edit2;
    IndicationGrid* ZeroLedBoxes;
    RadioGroup* SuuntaissiirtoRG;
    QComboBox* AikaohjelmatCB;
    NameEdit* AikaohjelmatEdit;
    NameEdit* SSKytkinEdit;
    QComboBox* SSKytkinCB;
    QGroupBox* SSLedIndGB;
    NameEdit* SSIndEdit;
    IndicationGrid* SwitchLedBoxes;

    Tables* PointTables = nullptr;
    QString ShortName;
    QString SelectedCompensator;
    OfferedTypes AllowedTypes{};
    // One set of counters for every grid: a LED ticked on one grid turns red on the others.
    IndicationUsage Usage;
    InputChooser* measurement;
    InputChooser* acknowledge;
    InputChooser* offsetPot;
    InputChooser* setpointPot;
    InputChooser* zeroSwitch;
    InputChooser* offsetSwitch;

private:
    void FillFreeOutputs();
    void FillCompensatorPoints();
    void KompensaattoriCBChange();
    void KiinteaRBClick();
    void UpdateBlockDiagram(QWidget* page);
    int OffsetMode() const { return SuuntaissiirtoRG->ItemIndex(); }
    bool ZeroSwitchChosen() const { return NollakytkinCB->currentIndex() > 0; }
    bool WithTimeProgram() const { return OffsetMode() == 1 || OffsetMode() == 3; }
    bool WithSwitch() const { return OffsetMode() == 2 || OffsetMode() == 3; }
    // The step where setpoint choice leads on: the compensator's point, the potentiometer, or
    // (fixed) the offset control or, on old firmware, the finish.
    QWidget* SetpointStep() const;
    // Where each step stands in the walk, for telling decided elements from those still to come.
    int Rank(QWidget* page) const;

    AlarmRoutingBox* routing_;
    TimeProgramChooser* timeProgram_;
};

} // namespace designer

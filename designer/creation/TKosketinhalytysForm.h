#pragma once

// The contact-alarm page: an alarm from one opening or closing contact, fire supervision on a
// smoke detector's contact, power-cut supervision on the device's own supply, and the
// door/window supervision that only lights LEDs. The title chooses the variant. One entity:
// the input, its LEDs, the alarm with its routing, the alarm's LEDs and relays, and the
// acknowledgement button.

#include "common/RadioGroup.h"
#include "designer/creation/FunctionPage.h"
#include "designer/creation/PageKit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace designer {

class TKosketinhalytysForm : public TFunctionPageForm {
    Q_OBJECT
public:
    TKosketinhalytysForm(WizardButtons& buttons, const DesignerContext& context,
                         QWidget* parent = nullptr);

    void SetupFunctionPages(const QString& shortName, Tables* tables, const QString& title,
                            const QString& defaultLongName);
    void NextWizardPage() override;
    void PrevWizardPage() override;
    bool BuildFunctionEntities(PageBuild& build) override;

    static inline const QString ContactAlarm = QStringLiteral("KOSKETINHÄLYTYS");
    static inline const QString FireSupervision = QStringLiteral("PALOVALVONTA");
    static inline const QString PowerCutSupervision = QStringLiteral("SÄHKÖKATKOVALVONTA");
    static inline const QString DoorWindowSupervision =
        QStringLiteral("'OVI/IKKUNA AUKI'-VALVONTA");

    QWidget *Sivu1, *Sivu2, *Sivu3, *Sivu4, *Sivu5, *Sivu6, *Sivu7;
    QLabel *Otsikko1Lbl, *Otsikko2Lbl, *Otsikko3Lbl, *Otsikko5Lbl, *Otsikko6Lbl, *Otsikko7Lbl,
        *Otsikko8Lbl;
    QLabel *ToimintoOtsikko, *KoskTyypOtsikko, *MittaustuloOtsikko, *HalytysNroOtsikko,
        *HalytysIndOtsikko, *HalKuitOtsikko, *ValmisOtsikko;
    QPlainTextEdit* KosketinInfo;
    NameEdit* ToimintakokEdit;
    RadioGroup* KosketintyyppiRG;
    QGroupBox* MittaustuloGB;
    NameEdit* MittausInputEdit;
    QComboBox* MittausInputCB;
    QGroupBox* KoskLedIndGB;
    NameEdit* KytkinIndEdit;
    QPlainTextEdit* KoskLedInfo;
    RadioGroup* HalytysPrioriteettiRG;
    RadioGroup* RajoitusRG;
    QGroupBox* HalIndGB;
    NameEdit* HalIndEdit;
    QPlainTextEdit* RLInfo;
    QGroupBox* KuitMittaustuloGB;
    NameEdit* HalKuittausInputEdit;
    QComboBox* HalKuittausInputCB;
    QPlainTextEdit* YhteenvetoInfo;

    IndicationUsage Usage; // LedUse and RelayUse
    IndicationGrid* ContactLedBoxes;
    IndicationGrid* AlarmLedBoxes;
    IndicationGrid* AlarmRelayBoxes;

    Tables* PointTables = nullptr;
    QString ShortName;
    // The remembered choices of the contact and button lists.
    QString SelectedMeasurement() const { return contactInput_->Remembered; }
    QString SelectedAck() const { return ackInput_->Remembered; }

    void KosketintyyppiRGClick();

private:
    QString Variant() const { return Otsikko1Lbl->text(); }
    // 64 for "Avautuva", 65 for "Sulkeutuva".
    int ContactCode() const;
    bool HasAlarm() const;
    void WriteVariantTexts(const QString& title, const QString& defaultLongName);

    InputChooser* contactInput_;
    InputChooser* ackInput_;
    AlarmRoutingBox* routing_;
};

} // namespace designer

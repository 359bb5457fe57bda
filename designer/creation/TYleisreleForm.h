#pragma once

// The general relay page: one relay (with parallel relays and LEDs) driven by a time program and
// by an ON, an OFF and a home/away switch, each with its LEDs. The title chooses which switches
// are asked for (door lock and lighting: ON; sauna and general control: ON and OFF; heat drop:
// home/away) and the step texts.

#include "designer/creation/FunctionPage.h"
#include "designer/creation/PageKit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace designer {

class TYleisreleForm : public TFunctionPageForm {
    Q_OBJECT
public:
    TYleisreleForm(WizardButtons& buttons, const DesignerContext& context,
                   QWidget* parent = nullptr);

    void SetupFunctionPages(const QString& shortName, Tables* tables, const QString& title,
                            const QString& defaultLongName);
    void NextWizardPage() override;
    void PrevWizardPage() override;
    bool BuildFunctionEntities(PageBuild& build) override;

    static inline const QString Lighting = QStringLiteral("VALOJEN OHJAUS");
    static inline const QString CarHeating = QStringLiteral("AUTOLÄMMITYS");
    static inline const QString DoorLock = QStringLiteral("OVILUKITUKSEN OHJAUS");
    static inline const QString Sauna = QStringLiteral("SAUNAN OHJAUS");
    static inline const QString General = QStringLiteral("YLEISOHJAUS");
    static inline const QString HeatDrop = QStringLiteral("LÄMMÖNPUDOTUKSEN OHJAUS");

    QWidget *Sivu1, *Sivu2, *Sivu3, *Sivu4, *Sivu5, *Sivu6, *Sivu7, *Sivu8;
    QLabel *Otsikko1Lbl, *Otsikko2Lbl, *Otsikko3Lbl, *Otsikko4Lbl, *Otsikko5Lbl, *Otsikko6Lbl,
        *Otsikko7Lbl, *Otsikko8Lbl;
    QLabel *ToimintoOtsikko, *ReleOtsikko, *ReleIndOtsikko, *OnKytkinOtsikko, *OffKytkinOtsikko,
        *KPOtsikko, *AikaohjOtsikko, *ValmisOtsikko;
    QPlainTextEdit* Info;
    QLabel* ToimintoLbl;
    NameEdit* ToimintakokEdit;
    NameEdit* ReleEdit;
    QComboBox* ReleCB;
    QGroupBox* OrjareleGB;
    NameEdit* OrjareleEdit;
    QPlainTextEdit *OrjaReleInfo, *Memo1;
    QGroupBox* ReleLedIndGB;
    NameEdit* ReleIndEdit;
    QPlainTextEdit* ReleLedInfo;
    NameEdit *OnKytkinEdit, *OnIndEdit;
    QComboBox* OnKytkinCB;
    QGroupBox* OnLedIndGB;
    QPlainTextEdit *OnKytkinIndInfo, *PaallakytkinInfo;
    NameEdit *OffKytkinEdit, *OffIndEdit;
    QComboBox* OffKytkinCB;
    QGroupBox* OffLedIndGB;
    QPlainTextEdit *OffLedInfo, *PoiskytkinInfo;
    NameEdit *KP_KytkinEdit, *KPIndEdit;
    QComboBox* KP_KytkinCB;
    QGroupBox* KPLedIndGB;
    QPlainTextEdit *KPLedInfo, *KP_Info;
    QComboBox* AikaohjelmatCB;
    NameEdit* AikaohjelmatEdit;
    QPlainTextEdit *AikaohjInfo, *YhteenvetoInfo;

    IndicationUsage Usage; // LedUse and RelayUse
    IndicationGrid *RelayLedBoxes, *SlaveRelayBoxes, *OnSwitchLedBoxes, *OffSwitchLedBoxes,
        *HomeAwayLedBoxes;

    Tables* PointTables = nullptr;
    QString ShortName;
    QString RelayChoice() const { return relay_->Remembered; }

    void FillFreeRelays() { relay_->Refill(); }
    void ReleCBChange() { relay_->Changed(); }
    // Fills the home/away, ON and OFF switch lists in this order.
    void FillSwitchInputs();

private:
    enum class TitleSet { A, B, C, Other };
    TitleSet TitleGroup() const;
    void WriteVariantTexts(const QString& title);

    RelayChooser* relay_;
    InputChooser* homeAway_;
    InputChooser* onSwitch_;
    InputChooser* offSwitch_;
};

} // namespace designer

/*
 * Builds a wizard page whose steps collect one measurement input and, in one of three variants, a
 * limit alarm, then turns the choices into a single configuration record. The constructor creates
 * the widgets; SetupFunctionPages must run before the steps are walked, since it supplies the
 * point tables and the type list that later methods dereference. The title labels double as state:
 * the first one is read back to tell the variants apart. NextWizardPage and PrevWizardPage choose
 * the path, and BuildFunctionEntities joins tokens in a fixed order while writing LED and relay
 * names into the shared tables.
 */
#include "designer/blocks/TMittauksetForm.h"

#include "designer/creation/InputToken.h"
#include "designer/creation/PageWidgets.h"
#include "platform/ui/MessageBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace designer {

using namespace pagewidgets;

namespace {

constexpr int kDefaultRouting = 5;    // immediately to alarm number 3
constexpr int kLowLimitAlarmCode = 4; // then 5 high, 6 both, in the order of HalTyyppiCB

// Marks the measurement type rows that the variant offers: 11 to 18 for a status, 1 to 10
// otherwise. The row number is used directly as the index, so entry 0 stays 0 in both cases.
OfferedTypes TypesOf(bool status) {
    OfferedTypes offered{};
    const int first = status ? 11 : 1;
    const int last = status ? 18 : 10;
    for (int row = first; row <= last; ++row)
        offered[static_cast<size_t>(row)] = 1;
    return offered;
}

// The title refers to the class's static string and makes no copy. In info, null and an empty text
// differ: null hides the memo, while an empty text leaves it visible but blank, as in the status
// row.
struct VariantTexts {
    const QString& title;
    const char* intro;
    const char* longName;
    const char* info; // null: the memo is hidden
    const char* typeHeading;
};

const VariantTexts kVariants[] = {
    {TMittauksetForm::GeneralTitle,
     "Toimintoon voidaan liittää analogisia mittaustietoja (NTC ja lähetin 0-10V) sekä "
     "väylämittaustietoja.",
     "Yleismittaus", nullptr, "Mittaustyypin valinta sekä mittauskanavan nimeäminen ja valinta"},
    {TMittauksetForm::StatusTitle,
     "Toimintoon voidaan liittää avautuva tai sulkeutuva kosketintieto, jonka tila voidaan lukea "
     "led indikoinnista tai etäluennalla.",
     "Tilatieto", "", "Mittaustulon valinta"},
    {TMittauksetForm::LimitAlarmTitle,
     "Hälytys voidaan antaa analogisista mittaustiedoista (NTC, 0-5V, 0-10V) tai "
     "väylämittaustiedoista. Hälytystä voidaan indikoida myös releellä (esim. merkkilamppu). "
     "Hälytys voidaan kuitata tekstiviestillä tai toimintoon liitetyllä kuittauspainikkeella.",
     "Ala-ylärajahälytys",
     "Huom! Jos halutaan käyttää väylämittausta, pitää ensin olla luotuna väylämittauksen siirto.",
     "Mittaustyypin valinta sekä mittauskanavan nimeäminen ja valinta"},
};

} // namespace

// Creates the seven steps in order. The order matters beyond appearance, because PrevWizardPage
// falls back on the page index minus one for steps it does not name. Headings that depend on the
// variant start empty and are filled by SetVariantTexts.
TMittauksetForm::TMittauksetForm(WizardButtons& buttons, const DesignerContext& context,
                                 QWidget* parent)
    : TFunctionPageForm(buttons, context, parent) {
    setObjectName(QStringLiteral("MittauksetForm"));
    int titleNumber = 0;
    // Names the title labels from one but stores them from zero: the first call makes Otsikko1Lbl
    // and puts it in slot 0. The seven calls below exactly fill TitleLabels, so an eighth step
    // would need a larger array.
    auto step = [&](const QString& name, const QString& headingName, const QString& heading) {
        StepParts parts = AddStep(name, QStringLiteral("Otsikko%1Lbl").arg(titleNumber + 1),
                                  headingName, heading);
        TitleLabels[static_cast<size_t>(titleNumber++)] = parts.title;
        return parts;
    };

    // Sivu1: the function's name.
    StepParts s1 = step(QStringLiteral("Sivu1"), QStringLiteral("ToimintoOtsikko"), QString());
    Sivu1 = s1.step;
    ToimintoOtsikko = s1.heading;
    s1.layout->addWidget(
        new QLabel(QStringLiteral("Anna toiminnolle nimi (enintään 20 merkkiä):"), Sivu1));
    ToimintakokEdit = Edit(Sivu1, QStringLiteral("ToimintakokEdit"));
    s1.layout->addWidget(ToimintakokEdit);
    MittausInfo = Memo(Sivu1, QStringLiteral("MittausInfo"));
    s1.layout->addWidget(MittausInfo, 1);
    s1.layout->addStretch(0);

    // Sivu2: the measurement's type and input, and for a status its LEDs.
    StepParts s2 = step(QStringLiteral("Sivu2"), QStringLiteral("MittaustyyppiOtsikko"),
                        QStringLiteral("Mittaustulon valinta"));
    Sivu2 = s2.step;
    MittaustyyppiOtsikko = s2.heading;
    QGroupBox* typeGroup =
        Group(Sivu2, QStringLiteral("MittaustyyppiGB"), QStringLiteral("Mittaustyyppi"));
    MittaustyypitCB = Combo(typeGroup, QStringLiteral("MittaustyypitCB"));
    Tight(new QVBoxLayout(typeGroup))->addWidget(MittaustyypitCB);
    s2.layout->addWidget(typeGroup);
    s2.layout->addWidget(InputGroup(Sivu2, QStringLiteral("MittaustuloGB"), MittausInputEdit,
                                    QStringLiteral("MittausInputEdit"), MittausInputCB,
                                    QStringLiteral("MittausInputCB")));
    // Created for all variants, since the variant is not known until SetupFunctionPages, which
    // shows the group for a status. The grid shares Usage with the alarm grids.
    KytkinLedIndGB =
        GridGroup(Sivu2, QStringLiteral("KytkinLedIndGB"),
                  QStringLiteral("Kytkimen led-indikointi"), OnIndEdit, QStringLiteral("OnIndEdit"),
                  SwitchLedBoxes, QStringLiteral("SwitchLedBoxes"), IndicationGrid::Leds, Usage);
    KytkinLedIndGB->hide();
    s2.layout->addWidget(KytkinLedIndGB);
    s2.layout->addStretch(1);

    // Sivu3: whether the measurement has an alarm; never shown, the variant decides.
    StepParts s3 =
        step(QStringLiteral("Sivu3"), QStringLiteral("HalytysOtsikko"), u8("Hälytyksen valinta"));
    Sivu3 = s3.step;
    s3.layout->addWidget(new QLabel(u8("Liitetäänkö mittaukseen ylä- tai alarajahälytys?"), Sivu3));
    // The box works as a flag: its step is skipped, the limit alarm variant ticks it in code, and
    // BuildFunctionEntities reads it to decide whether the alarm tokens are added.
    HalytysCB = new QCheckBox(QStringLiteral("Kyllä"), Sivu3);
    HalytysCB->setObjectName(QStringLiteral("HalytysCB"));
    s3.layout->addWidget(HalytysCB);
    s3.layout->addStretch(1);

    // Sivu4: the alarm's type and who gets it.
    StepParts s4 = step(QStringLiteral("Sivu4"), QStringLiteral("HalTyyppiOtsikko"), QString());
    Sivu4 = s4.step;
    HalTyyppiOtsikko = s4.heading;
    QGroupBox* alarmType = Group(Sivu4, QStringLiteral("HalTyyppiGB"), u8("Hälytyksen tyyppi"));
    auto* alarmTypeForm = Tight(new QFormLayout(alarmType));
    HalTyyppiCB = Combo(alarmType, QStringLiteral("HalTyyppiCB"));
    HalTyyppiCB->addItems(
        {u8("Alarajahälytys"), u8("Ylärajahälytys"), u8("Ala- ja ylärajahälytys")});
    alarmTypeForm->addRow(QStringLiteral("Tyyppi:"), HalTyyppiCB);
    s4.layout->addWidget(alarmType);
    routing_ = RoutingGroups(Sivu4, s4.layout, u8("Hälytysnumero"), HalytysPrioriteettiRG,
                             RajoitusRG, this);
    s4.layout->setSpacing(1);

    // Sivu5: the alarm's LEDs and relays.
    StepParts s5 = step(QStringLiteral("Sivu5"), QStringLiteral("HalytysIndOtsikko"), QString());
    Sivu5 = s5.step;
    HalytysIndOtsikko = s5.heading;
    HalIndGB = Group(Sivu5, QStringLiteral("HalIndGB"), u8("Hälytyksen indikointi"));
    HalIndEdit = Edit(HalIndGB, QStringLiteral("HalIndEdit"));
    AlarmGrids(HalIndGB, HalIndEdit, AlarmLedBoxes, AlarmRelayBoxes, Usage);
    s5.layout->addWidget(HalIndGB);
    RLInfo = Memo(Sivu5, QStringLiteral("RLInfo"));
    s5.layout->addWidget(RLInfo, 1);

    // Sivu6: the acknowledgement button.
    StepParts s6 = step(QStringLiteral("Sivu6"), QStringLiteral("HalKuitOtsikko"), QString());
    Sivu6 = s6.step;
    HalKuitOtsikko = s6.heading;
    s6.layout->addWidget(InputGroup(Sivu6, QStringLiteral("KuitMittaustuloGB"),
                                    HalKuittausInputEdit, QStringLiteral("HalKuittausInputEdit"),
                                    HalKuittausInputCB, QStringLiteral("HalKuittausInputCB")));
    s6.layout->addStretch(1);

    // Sivu7: done.
    StepParts s7 =
        step(QStringLiteral("Sivu7"), QStringLiteral("ValmisOtsikko"), u8("Toiminto valmis!"));
    Sivu7 = s7.step;
    s7.layout->addWidget(Memo(Sivu7, QStringLiteral("YhteenvetoInfo"),
                              {u8("Ota mittaus käyttöön valitsemalla Valmis."),
                               u8("Voit myös selata tekemiäsi valintoja valitsemalla Edellinen.")}),
                         1);

    InputChooser::Options measurement;
    measurement.twoCharacterFallback = true;
    measurement_ = new InputChooser(MittausInputCB, MittausInputEdit, measurement, Context, this);
    InputChooser::Options ack;
    ack.firstItem = NotInUse;
    ack.code = Tables::kAckInputCode;
    ack_ = new InputChooser(HalKuittausInputCB, HalKuittausInputEdit, ack, Context, this);
    // Set in both directions, so that an input taken as the measurement is not offered for the
    // acknowledgement button, nor the other way round.
    measurement_->Exclude(ack_);
    ack_->Exclude(measurement_);

    // Qt emits activated for a choice by the user, not for a change made in code, which is why
    // SetupFunctionPages sets the measurement code itself.
    connect(MittaustyypitCB, &QComboBox::activated, this, [this] { MittaustyypitCBChange(); });

    MarkFirstStep(Sivu1);
    // Refilling on show, not once at set-up, lets the list follow what the acknowledgement step
    // has taken in the meantime.
    PageControl1->OnShow(Sivu2, [this] {
        MittausInputEdit->setFocus();
        FillMeasurementInputs();
    });
    PageControl1->OnShow(Sivu6, [this] {
        HalKuittausInputEdit->setFocus();
        ack_->Refill();
    });
    MarkSummaryStep(Sivu7);
}

// Turns the blank page into one variant. The type list is filled first, because the measurement
// chooser needs its code; both choosers get the tables before their steps are shown;
// SetVariantTexts comes last, so that its texts win over the defaults set here.
void TMittauksetForm::SetupFunctionPages(const QString& shortName, Tables* tables,
                                         const QString& title, const QString& defaultLongName) {
    const bool status = title == StatusTitle;
    types_ = new MeasurementTypeCombo(MittaustyypitCB, TypesOf(status), this);
    types_->Fill(Context.DeviceVersion());
    measurement_->SetCode(types_->Code());
    KytkinLedIndGB->setVisible(status);
    // Title() reads this text back from the first label, so IsStatus and IsLimitAlarm give a
    // meaningful answer only after this loop has run.
    for (QLabel* label : TitleLabels)
        label->setText(title);

    ShortName = shortName;
    PointTables = tables;
    measurement_->SetTables(tables);
    ack_->SetTables(tables);
    Usage.Load(*tables);

    // A starting value: when the title matches a row of kVariants, SetVariantTexts replaces it
    // with that row's own name.
    ToimintakokEdit->setText(defaultLongName);
    MittausInputEdit->setText(u8("Lämpötilan NTC-mittaus"));
    HalKuittausInputEdit->setText(u8("Hälytyksen kuittauspainike"));
    Usage.Recolour();
    HalTyyppiCB->setCurrentIndex(0);
    routing_->Fill(Context, kDefaultRouting);
    SetVariantTexts(title);
}

// Copies the matching row's texts into the first steps, then stops unless the variant is the limit
// alarm. Sivu4 to Sivu6 are reached in that variant alone, so their headings are set just for it.
void TMittauksetForm::SetVariantTexts(const QString& title) {
    for (const VariantTexts& v : kVariants) {
        if (v.title != title)
            continue;
        ToimintoOtsikko->setText(u8(v.intro));
        ToimintakokEdit->setText(u8(v.longName));
        MittausInfo->setVisible(v.info != nullptr);
        // The test keeps a null pointer from reaching u8.
        MittausInfo->setPlainText(v.info ? u8(v.info) : QString());
        MittaustyyppiOtsikko->setText(u8(v.typeHeading));
    }
    if (title != LimitAlarmTitle)
        return;
    HalTyyppiOtsikko->setText(u8("Hälytyksen saajan valinta ala- ja/tai ylärajahälytykselle"));
    HalytysIndOtsikko->setText(
        u8("Ala- ja/tai ylärajahälytyksen led- ja releindikoinnin nimeäminen ja valinta"));
    RLInfo->setPlainText(u8("Musta = Rele tai led vapaasti käytettävissä\n"
                            "Punainen = Rele tai led indikointikäytössä, voidaan ottaa "
                            "rinnakkaisindikointiin\n"
                            "Harmaa = Rele tai led muussa käytössä, käyttö estetty"));
    HalKuitOtsikko->setText(
        u8("Hälytysten kuittauspainikkeen nimeäminen ja mittauskanavan valinta. Samaa "
           "kuittauspainiketta voidaan käyttää myös muiden hälytysten kuittaamiseen."));
    HalytysCB->setChecked(true);
    HalTyyppiCB->setCurrentIndex(0);
}

void TMittauksetForm::FillMeasurementInputs() {
    measurement_->Refill();
    OnIndEdit->setText(MittausInputEdit->text());
}

// Answers a new measurement type by renaming the input and switching the chooser to the type's
// code. BuildFunctionEntities asks types_ for the code again, so the list and the record follow
// the same choice.
void TMittauksetForm::MittaustyypitCBChange() {
    MittausInputEdit->setText(types_->Name());
    measurement_->SetCode(types_->Code());
    OnIndEdit->setText(MittausInputEdit->text());
}

// Walks Sivu1, Sivu2, then for the limit alarm Sivu4, Sivu5 and Sivu6, and ends at Sivu7. An empty
// required name shows a message and leaves the step as it is. Sivu7 has no branch, so a call there
// does nothing.
void TMittauksetForm::NextWizardPage() {
    QWidget* step = PageControl1->ActivePage();
    const auto refuse = [this](const QString& text) { platform::ui::ShowMessage(text, this); };
    if (step == Sivu1) {
        if (ToimintakokEdit->text().isEmpty())
            return refuse(NameTheFunction);
        HalIndEdit->setText(ToimintakokEdit->text());
        PageControl1->ShowStep(Sivu2);
    } else if (step == Sivu2) {
        if (MittausInputEdit->text().isEmpty())
            return refuse(NameTheInput);
        if (IsLimitAlarm()) {
            HalytysCB->setChecked(true);
            PageControl1->ShowStep(Sivu4);
        } else {
            PageControl1->ShowStep(Sivu7);
        }
    } else if (step == Sivu4) {
        PageControl1->ShowStep(Sivu5);
    } else if (step == Sivu5) {
        PageControl1->ShowStep(Sivu6);
    } else if (step == Sivu6) {
        // The name is required just when a button is chosen; with the first item, not in use, the
        // edit may be empty.
        if (HalKuittausInputCB->currentText() != NotInUse && HalKuittausInputEdit->text().isEmpty())
            return refuse(NameTheInput);
        PageControl1->ShowStep(Sivu7);
    }
}

// The reverse of NextWizardPage. Sivu4 is named because the page before it by index is the skipped
// Sivu3, and Sivu7 because its predecessor depends on the variant. On the first step the index is
// 0 and nothing happens.
void TMittauksetForm::PrevWizardPage() {
    QWidget* step = PageControl1->ActivePage();
    if (step == Sivu7) {
        PageControl1->ShowStep(IsLimitAlarm() ? Sivu6 : Sivu2);
    } else if (step == Sivu4) {
        PageControl1->ShowStep(Sivu2);
    } else {
        const int index = PageControl1->ActivePageIndex();
        if (index > 0)
            PageControl1->ShowStep(PageControl1->widget(index - 1));
    }
}

// Appends tokens in this order: measurement, switch LEDs for a status, then for an alarm the
// routing, its LEDs, its relays and the acknowledgement button. False means that an input gave no
// token, and no record has been filled in then; InputToken is handed build.failure for the reason.
bool TMittauksetForm::BuildFunctionEntities(PageBuild& build) {
    bool bus = false;
    QString code = InputToken(MittausInputCB->currentText(), types_->Code(),
                              MittausInputEdit->text(), *PointTables, bus, build.failure);
    if (code.isEmpty())
        return false;
    // Adds one token per ticked box and names the point in the tables. Box numbers start at one
    // and table slots at zero: LED 3 adds D3 and names led[2], relay 3 adds R3 and names relay[2].
    const auto indicate = [this, &code](const IndicationGrid* grid, const QString& name) {
        for (int n : grid->Checked()) {
            const size_t i = static_cast<size_t>(n - 1);
            if (grid->kind() == IndicationGrid::Leds) {
                code += QStringLiteral("D%1").arg(n);
                PointTables->led[i].name = name;
            } else {
                code += QStringLiteral("R%1").arg(n);
                PointTables->relay[i].name = name;
            }
        }
    };
    if (IsStatus())
        indicate(SwitchLedBoxes,
                 OnIndEdit->text().isEmpty() ? u8("Led-indikointi") : OnIndEdit->text());
    if (HalytysCB->isChecked()) {
        build.alarmClock = routing_->RequestsAlarmClock();
        // The list index is added to the base code: low gives 4 + 0 = 4, high 5 and both 6. An
        // index of -1, no selection, is raised to 0 and so counts as the low limit.
        code += routing_->Token(kLowLimitAlarmCode + std::max(0, HalTyyppiCB->currentIndex()));
        const QString alarmName =
            HalIndEdit->text().isEmpty() ? u8("Lämpötilahälytys") : HalIndEdit->text();
        indicate(AlarmLedBoxes, alarmName);
        indicate(AlarmRelayBoxes, alarmName);
        // A list never filled counts as no button.
        const QString button = HalKuittausInputCB->currentText();
        if (!button.isEmpty() && button != NotInUse && button != NoFreeInputs) {
            const QString token =
                InputToken(button, Tables::kAckInputCode, HalKuittausInputEdit->text(),
                           *PointTables, bus, build.failure);
            if (token.isEmpty())
                return false;
            code += token;
        }
    }
    // The reminder is a notice and not a failure: the record is still built.
    if (bus && !Context.ReachedThroughVXnet())
        build.notices << BusReminder;
    CONFIGSTRING& record = build.results[0];
    record.shortName = ShortName;
    record.longName = ToimintakokEdit->text();
    record.code = code;
    build.count = 1;
    return true;
}

} // namespace designer

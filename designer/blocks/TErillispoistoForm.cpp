/*
 * Builds a wizard for controlling one or two relays from digital inputs, with an optional conflict
 * alarm and lock switches, and writes the result as one configuration record. The constructor
 * creates the steps in a fixed order and wires them, and SetupFunctionPages then loads the point
 * tables, the default texts and the choice between one and two speeds. Next and Prev walk over
 * PageEnabled, which the check boxes and count lists rewrite. The input lists share InputOwner, so
 * a local input taken in one list disappears from the others when they are refilled.
 * BuildFunctionEntities finally joins the choices into a code string and names the chosen points
 * in the tables.
 */
#include "designer/blocks/TErillispoistoForm.h"

#include "designer/creation/InputToken.h"
#include "designer/creation/PageWidgets.h"
#include "platform/ui/MessageBox.h"

#include <QFormLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace designer {

using namespace pagewidgets;

namespace {

constexpr int kDefaultRouting = 5; // immediately to alarm number 3
// Written after the F in a relay's token: relay 2 as the half-speed relay gives R2F30.
constexpr int kHalfSpeedRelayCode = 30;
constexpr int kFullSpeedRelayCode = 31;
// The control input and the run indication of a relay both use this relay's control code: 44 goes
// with relay code 30, 45 with relay code 31.
constexpr int kControl1Code = 44;
constexpr int kControl2Code = 45;
// Handed to AlarmRoutingBox::Token, one for each relay's conflict alarm, so that both can be in
// the record at once.
constexpr int kConflict1AlarmCode = 7;
constexpr int kConflict2AlarmCode = 8;

// Steps by index.
enum Step {
    // These values index PageEnabled and are compared with the active page index. Their order must
    // therefore match the order of the step() calls in the constructor: kRun1 is 6, the seventh
    // step, Sivu7. A step added in one place only would shift the checks and enabling of all steps
    // after it.
    kName,
    kRelay1,
    kRelay2,
    kControl1,
    kControl2,
    kConflict,
    kRun1,
    kRun2,
    kRouting,
    kAlarmIndication,
    kAck,
    kLock,
    kLock1,
    kLock2,
    kDone
};

// RLInfo takes these lines by index 0 and 1, so the list has to keep at least two entries.
const QStringList kLedInfo = {QStringLiteral("Punainen ledi = ledi myös jonkin toisen releen, "),
                              QStringLiteral("kytkimen tai hälytyksen indikoijana")};

// The two control steps differ only in the last line, the name of the bus transfer setting to
// pick.
QStringList ControlInfo(const QString& lastLine) {
    return {QStringLiteral("Valitse digitaalitulo (mittaustulo tai väylä), joka ohjaa relettä. "),
            QStringLiteral("Jos ohjaus tulee väylältä, luo ensin valikosta Työkalut->"),
            QStringLiteral("Väylämittaukset->Lisää mittauksen siirto->Erikoisasetukset->"),
            lastLine};
}

} // namespace

// Runs in a strict order: widgets first, then the tables that copy their pointers, then the
// connections. No point tables exist yet, so the lists stay empty until SetupFunctionPages has run
// and a step is shown.
TErillispoistoForm::TErillispoistoForm(WizardButtons& buttons, const DesignerContext& context,
                                       QWidget* parent)
    : TFunctionPageForm(buttons, context, parent) {
    setObjectName(QStringLiteral("ErillispoistoForm"));
    // The step number comes from how many titles are stored so far, so the first call gives Sivu1
    // and the fifteenth Sivu15. Each call has to push its title, or the next step would get the
    // same number. headingName replaces the usual SivuNOtsikko object name when given.
    auto step = [&](const QString& heading, const QString& headingName = QString()) {
        const int n = static_cast<int>(TitleLabels.size()) + 1;
        StepParts parts = AddStep(
            QStringLiteral("Sivu%1").arg(n), QStringLiteral("Otsikko%1Lbl").arg(n),
            headingName.isEmpty() ? QStringLiteral("Sivu%1Otsikko").arg(n) : headingName, heading);
        TitleLabels.push_back(parts.title);
        return parts;
    };
    // A LED group with its name edit, and the legend under it.
    auto ledGroup = [&](const StepParts& s, const QString& name, const QString& title,
                        NameEdit*& edit, const QString& editName, IndicationGrid*& grid,
                        const QString& gridName) {
        QGroupBox* group = Group(s.step, name, title);
        // edit and grid are references to the form's own pointers, so this call is what gives
        // those members their value.
        edit = SlashEdit(group, editName);
        // All the LED grids get the same Usage object, which SetupFunctionPages loads from the
        // tables.
        grid = new IndicationGrid(IndicationGrid::Leds, Usage, group);
        grid->setObjectName(gridName);
        NamedGrid(group, edit)->addWidget(grid);
        s.layout->addWidget(group);
        QPlainTextEdit* legend = Memo(s.step, name + QStringLiteral("Info"), kLedInfo);
        legend->setMaximumHeight(40);
        s.layout->addWidget(legend);
    };
    // Sets the member pointers behind edit and combo. It has to run for an input before inputs_
    // and the other tables further down copy those pointers by value.
    auto inputGroup = [&](const StepParts& s, const QString& name, NameEdit*& edit,
                          const QString& editName, QComboBox*& combo, const QString& comboName) {
        QGroupBox* group = Group(s.step, name, QStringLiteral("Mittaustulo"));
        auto* form = Tight(new QFormLayout(group));
        edit = SlashEdit(group, editName);
        combo = Combo(group, comboName);
        form->addRow(QStringLiteral("Nimi:"), edit);
        form->addRow(QStringLiteral("Mittaustulo:"), combo);
        s.layout->addWidget(group);
    };
    auto relayGroup = [&](const StepParts& s, const QString& name, const QString& title,
                          NameEdit*& edit, const QString& editName, QComboBox*& combo,
                          const QString& comboName) {
        QGroupBox* group = Group(s.step, name, title);
        auto* form = Tight(new QFormLayout(group));
        edit = SlashEdit(group, editName);
        combo = Combo(group, comboName);
        form->addRow(QStringLiteral("Nimi:"), edit);
        form->addRow(QStringLiteral("Rele:"), combo);
        s.layout->addWidget(group);
        // Only the half-speed group is kept by the caller, because AdaptToOneSpeed changes its
        // title.
        return group;
    };
    const QStringList contactTypes = {QStringLiteral("Avautuva"), QStringLiteral("Sulkeutuva")};

    // Sivu1: the function's name.
    StepParts s1 = step(QStringLiteral("Toiminnon nimi"));
    Sivu1 = s1.step;
    s1.layout->addWidget(new QLabel(u8("Anna toiminnolle nimi (enintään 20 merkkiä):"), Sivu1));
    ToimintakokEdit = SlashEdit(Sivu1, QStringLiteral("ToimintakokEdit"));
    ToimintakokEdit->setText(QStringLiteral("Erillispoisto 2-teho"));
    s1.layout->addWidget(ToimintakokEdit);
    KaksireleInfo = Memo(Sivu1, QStringLiteral("KaksireleInfo"));
    s1.layout->addWidget(KaksireleInfo, 1);
    QPlainTextEdit* groupWarning =
        Memo(Sivu1, QStringLiteral("RyhmaInfo"),
             {QStringLiteral("Samassa 3 releen ryhmässä (R1-R3 ja R4-R6) ei saa "),
              QStringLiteral("käyttää vahva- ja heikkovirtaohjausta yhtäaikaa.")});
    groupWarning->setMaximumHeight(44);
    s1.layout->addWidget(groupWarning);

    // Sivu2 and Sivu3: the relays and their LEDs.
    StepParts s2 =
        step(QStringLiteral("Puolitehon releen valinta"), QStringLiteral("Rele1Otsikko"));
    Sivu2 = s2.step;
    // Kept so that AdaptToOneSpeed can replace the heading; the same goes for the headings stored
    // on Sivu4 and Sivu7.
    Rele1Otsikko = s2.heading;
    PTPaareleGB =
        relayGroup(s2, QStringLiteral("PTPaareleGB"), QStringLiteral("Puolitehon rele"), Rele1Edit,
                   QStringLiteral("Rele1Edit"), Rele1CB, QStringLiteral("Rele1CB"));
    ledGroup(s2, QStringLiteral("R1LedIndGB"), u8("Releen led-indikointi"), Rele1IndEdit,
             QStringLiteral("Rele1IndEdit"), Relay1LedBoxes, QStringLiteral("Relay1LedBoxes"));
    s2.layout->addStretch(1);
    StepParts s3 = step(u8("Täystehon releen valinta"));
    Sivu3 = s3.step;
    relayGroup(s3, QStringLiteral("TTPaareleGB"), u8("Täystehon rele"), Rele2Edit,
               QStringLiteral("Rele2Edit"), Rele2CB, QStringLiteral("Rele2CB"));
    ledGroup(s3, QStringLiteral("R2LedIndGB"), u8("Releen led-indikointi"), Rele2IndEdit,
             QStringLiteral("Rele2IndEdit"), Relay2LedBoxes, QStringLiteral("Relay2LedBoxes"));
    s3.layout->addStretch(1);

    // Sivu4 and Sivu5: the control inputs.
    StepParts s4 = step(QStringLiteral("Puolitehon releen ohjauksen valinta"),
                        QStringLiteral("TTReleIndOtsikko"));
    Sivu4 = s4.step;
    TTReleIndOtsikko = s4.heading;
    inputGroup(s4, QStringLiteral("R1OhjausGB"), R1OhjaustuloEdit,
               QStringLiteral("R1OhjaustuloEdit"), R1OhjaustuloCB,
               QStringLiteral("R1OhjaustuloCB"));
    R1OhjKoskTyyppiRG = new RadioGroup(QStringLiteral("Kosketintyyppi"), contactTypes, Sivu4, 2);
    R1OhjKoskTyyppiRG->setObjectName(QStringLiteral("R1OhjKoskTyyppiRG"));
    R1OhjKoskTyyppiRG->hide();
    // Left empty here, since its text depends on the number of speeds and is set in
    // SetupFunctionPages or AdaptToOneSpeed.
    PT_OhjausInfo = Memo(Sivu4, QStringLiteral("PT_OhjausInfo"));
    s4.layout->addWidget(PT_OhjausInfo, 1);
    StepParts s5 = step(u8("Täystehon releen ohjauksen valinta"));
    Sivu5 = s5.step;
    inputGroup(s5, QStringLiteral("R2OhjausGB"), R2OhjaustuloEdit,
               QStringLiteral("R2OhjaustuloEdit"), R2OhjaustuloCB,
               QStringLiteral("R2OhjaustuloCB"));
    R2OhjKoskTyyppiRG = new RadioGroup(QStringLiteral("Kosketintyyppi"), contactTypes, Sivu5, 2);
    R2OhjKoskTyyppiRG->setObjectName(QStringLiteral("R2OhjKoskTyyppiRG"));
    R2OhjKoskTyyppiRG->hide();
    PT_OhjausInfo2 =
        Memo(Sivu5, QStringLiteral("TT_OhjausInfo"), ControlInfo(u8("\"Täystehon käyntitieto'\"")));
    s5.layout->addWidget(PT_OhjausInfo2, 1);

    // Sivu6: whether a conflict alarm is made, and for which relay.
    StepParts s6 = step(u8("Ristiriitahälytyksen valinta"));
    Sivu6 = s6.step;
    s6.layout->addWidget(new QLabel(u8("Otetaanko ristiriitahälytys käyttöön?"), Sivu6));
    RistiriitaHalytysCB = new QCheckBox(QStringLiteral("Kyllä"), Sivu6);
    RistiriitaHalytysCB->setObjectName(QStringLiteral("RistiriitaHalytysCB"));
    s6.layout->addWidget(RistiriitaHalytysCB);
    MilleRelRistir = Label(Sivu6, QStringLiteral("MilleRelRistir"),
                           u8("Valitse, mille releelle ristiriitahälytys!"));
    s6.layout->addWidget(MilleRelRistir);
    RistirHalReleCB = Combo(Sivu6, QStringLiteral("RistirHalReleCB"));
    RistirHalReleCB->addItems({QStringLiteral("Puolitehon releelle"), u8("Täystehon releelle"),
                               QStringLiteral("Molemmille")});
    RistirHalReleCB->setCurrentIndex(2);
    // The enabled state doubles as the alarm's on/off state: RistirHalReleCBChange reads it to
    // decide whether the alarm steps are in use. It must start disabled to agree with the unticked
    // box.
    RistirHalReleCB->setEnabled(false);
    s6.layout->addWidget(RistirHalReleCB);
    KaksirRistiriitaInfo = Memo(Sivu6, QStringLiteral("KaksirRistiriitaInfo"));
    s6.layout->addWidget(KaksirRistiriitaInfo, 1);

    // Sivu7 and Sivu8: the run indications.
    StepParts s7 = step(u8("Puolitehon releen käyntitietomittauksen valinta"),
                        QStringLiteral("Kayntimittaus1Otsikko"));
    Sivu7 = s7.step;
    Kayntimittaus1Otsikko = s7.heading;
    inputGroup(s7, QStringLiteral("KT1MittaustuloGB"), Kayntimittaus1InputEdit,
               QStringLiteral("Kayntimittaus1InputEdit"), Kayntimittaus1InputCB,
               QStringLiteral("Kayntimittaus1InputCB"));
    ledGroup(s7, QStringLiteral("KT1LedIndGB"), u8("Käyntitiedon led-indikointi"),
             Kayntimittaus1IndEdit, QStringLiteral("Kayntimittaus1IndEdit"), Run1LedBoxes,
             QStringLiteral("Run1LedBoxes"));
    s7.layout->addStretch(1);
    StepParts s8 = step(u8("Täystehon releen käyntitietomittauksen valinta"));
    Sivu8 = s8.step;
    inputGroup(s8, QStringLiteral("KT2MittaustuloGB"), Kayntimittaus2InputEdit,
               QStringLiteral("Kayntimittaus2InputEdit"), Kayntimittaus2InputCB,
               QStringLiteral("Kayntimittaus2InputCB"));
    ledGroup(s8, QStringLiteral("KT2LedIndGB"), u8("Käyntitiedon led-indikointi"),
             Kayntimittaus2IndEdit, QStringLiteral("Kayntimittaus2IndEdit"), Run2LedBoxes,
             QStringLiteral("Run2LedBoxes"));
    s8.layout->addStretch(1);

    // Sivu9: who gets the alarm.
    StepParts s9 = step(u8("Ristiriitahälytyksen numeron valinta"));
    Sivu9 = s9.step;
    // Created without items, because the alarm number names come from Context and are filled in by
    // SetupFunctionPages.
    HalytysPrioriteettiRG = new RadioGroup(u8("Hälytysnumero"), {}, Sivu9);
    HalytysPrioriteettiRG->setObjectName(QStringLiteral("HalytysPrioriteettiRG"));
    HalytysPrioriteettiRG->layout()->setSpacing(0);
    s9.layout->addWidget(HalytysPrioriteettiRG);
    s9.layout->addStretch(1);

    // Sivu10: the alarm's LEDs and relays.
    StepParts s10 = step(u8("Ristiriitahälytyksen indikointi"));
    Sivu10 = s10.step;
    QGroupBox* alarmGroup = Group(Sivu10, QStringLiteral("HalIndGB"), u8("Hälytyksen indikointi"));
    RistirHalIndEdit = SlashEdit(alarmGroup, QStringLiteral("RistirHalIndEdit"));
    AlarmGrids(alarmGroup, RistirHalIndEdit, AlarmLedBoxes, AlarmRelayBoxes, Usage);
    s10.layout->addWidget(alarmGroup);
    RLInfo =
        Memo(Sivu10, QStringLiteral("RLInfo"),
             {QStringLiteral("Punainen rele = rele myös jonkin toisen releen "),
              QStringLiteral("orjareleenä tai hälytyksen indikoijana"), kLedInfo[0], kLedInfo[1]});
    s10.layout->addWidget(RLInfo, 1);

    // Sivu11: an acknowledgement button that nothing enables and the build does not read.
    StepParts s11 = step(u8("Hälytyksen kuittauspainikkeen valinta"));
    Sivu11 = s11.step;
    inputGroup(s11, QStringLiteral("KuitMittaustuloGB"), HalKuittausInputEdit,
               QStringLiteral("HalKuittausInputEdit"), HalKuittausInputCB,
               QStringLiteral("HalKuittausInputCB"));
    s11.layout->addStretch(1);

    // Sivu12: whether lock switches are used, and how many.
    StepParts s12 = step(QStringLiteral("Lukitusohjauksen valinta"));
    Sivu12 = s12.step;
    s12.layout->addWidget(new QLabel(u8("Otetaanko lukitusohjaus käyttöön?"), Sivu12));
    LukitusohjausCB = new QCheckBox(QStringLiteral("Kyllä"), Sivu12);
    LukitusohjausCB->setObjectName(QStringLiteral("LukitusohjausCB"));
    s12.layout->addWidget(LukitusohjausCB);
    s12.layout->addWidget(new QLabel(u8("Valitse lukituskytkinten määrä!"), Sivu12));
    LukituskytkMaaraCB = Combo(Sivu12, QStringLiteral("LukituskytkMaaraCB"));
    // The position and the text both matter: LukituskytkMaaraCBChange tests index 1, while
    // BuildFunctionEntities tests the text "2". Change the items and both tests together.
    LukituskytkMaaraCB->addItems({QStringLiteral("1"), QStringLiteral("2")});
    LukituskytkMaaraCB->setCurrentIndex(0);
    // Read back as the on/off state of the locks in LukituskytkMaaraCBChange, so it must match the
    // unticked box.
    LukituskytkMaaraCB->setEnabled(false);
    s12.layout->addWidget(LukituskytkMaaraCB);
    KaksLukitusInfo = Memo(Sivu12, QStringLiteral("KaksLukitusInfo"));
    s12.layout->addWidget(KaksLukitusInfo, 1);

    // Sivu13 and Sivu14: the lock switches.
    struct LockStep {
        // References, not copies: the loop below creates the widgets and stores them straight into
        // the form's members for lock 1 and lock 2.
        RadioGroup*& type;
        NameEdit*& edit;
        QComboBox*& combo;
        NameEdit*& indication;
        IndicationGrid*& leds;
    };
    const LockStep locks[] = {{L1KytkinTyyppiRG, Lukituskytkin1InputEdit, Lukituskytkin1InputCB,
                               Lukituskytkin1IndEdit, Lock1LedBoxes},
                              {L2KytkinTyyppiRG, Lukituskytkin2InputEdit, Lukituskytkin2InputCB,
                               Lukituskytkin2IndEdit, Lock2LedBoxes}};
    for (int i = 0; i < 2; ++i) {
        const LockStep& lock = locks[i];
        const QString n = QString::number(i + 1);
        StepParts s = step(QStringLiteral("Lukituskytkimen %1 valinta").arg(n));
        (i == 0 ? Sivu13 : Sivu14) = s.step;
        lock.type = new RadioGroup(QStringLiteral("Kytkimen tyyppi"), contactTypes, s.step, 2);
        lock.type->setObjectName(QStringLiteral("L%1KytkinTyyppiRG").arg(n));
        // Closing contact by default, which makes the input code 71 for the first lock and 73 for
        // the second. It is set before ItemClicked is connected, so it starts no refill here.
        lock.type->SetItemIndex(1);
        s.layout->addWidget(lock.type);
        inputGroup(s, QStringLiteral("L%1MittaustuloGB").arg(n), lock.edit,
                   QStringLiteral("Lukituskytkin%1InputEdit").arg(n), lock.combo,
                   QStringLiteral("Lukituskytkin%1InputCB").arg(n));
        ledGroup(s, QStringLiteral("L%1LedIndGB").arg(n), QStringLiteral("Kytkimen led-indikointi"),
                 lock.indication, QStringLiteral("Lukituskytkin%1IndEdit").arg(n), lock.leds,
                 QStringLiteral("Lock%1LedBoxes").arg(n));
        s.layout->addStretch(1);
        s.layout->setSpacing(1);
    }

    // Sivu15: done.
    StepParts s15 = step(QStringLiteral("Toimintokokonaisuus valmis!"));
    Sivu15 = s15.step;
    s15.layout->addWidget(
        Memo(Sivu15, QStringLiteral("YhteenvetoInfo"),
             {u8("Ota toimintakokonaisuus käytöön valitsemalla Valmis."),
              u8("Voit myös selata tekemiäsi valintoja valitsemalla Edellinen.")}),
        1);

    // Done after the last step() call, when TitleLabels holds the title of every step.
    for (QLabel* label : TitleLabels)
        label->setText(Title);

    RelayChooser::Options relay;
    relay.shareableCodes = {kHalfSpeedRelayCode};
    relay1_ = new RelayChooser(Rele1CB, Usage, relay, this);
    relay2_ = new RelayChooser(Rele2CB, Usage, relay, this);

    using L = InputList;
    const QString run = u8("Käyntitieto");
    const QString lock = QStringLiteral("Lukituskytkin");
    // One row per input list: combo, name edit, input code, whether bus inputs are asked for, the
    // word that marks a bus item, and the kind. The code is a function because a lock's code
    // depends on the contact type at the moment the list is filled. BuildFunctionEntities writes
    // the same codes on its own, so a change here must be made there too. The rows are set once,
    // which keeps the pointers from ListOf valid.
    inputs_ = {
        {R1OhjaustuloCB, R1OhjaustuloEdit, [] { return kControl1Code; }, true, run, L::Control},
        {R2OhjaustuloCB, R2OhjaustuloEdit, [] { return kControl2Code; }, true, run, L::Control},
        {Kayntimittaus1InputCB, Kayntimittaus1InputEdit, [] { return kControl1Code; }, false, run,
         L::Run},
        {Kayntimittaus2InputCB, Kayntimittaus2InputEdit, [] { return kControl2Code; }, false, run,
         L::Run},
        {HalKuittausInputCB, HalKuittausInputEdit, [] { return Tables::kAckInputCode; }, false,
         QString(), L::Ack},
        {Lukituskytkin1InputCB, Lukituskytkin1InputEdit,
         [this] { return L1KytkinTyyppiRG->ItemIndex() == 0 ? 70 : 71; }, true, lock, L::Lock},
        {Lukituskytkin2InputCB, Lukituskytkin2InputEdit,
         [this] { return L2KytkinTyyppiRG->ItemIndex() == 0 ? 72 : 73; }, true, lock, L::Lock},
    };
    // QComboBox::activated comes only from a choice by the user. Changes made in code do not reach
    // MeasureCBChange this way, which is why FillInputList calls it itself.
    for (const InputList& list : inputs_)
        connect(list.combo, &QComboBox::activated, this,
                [this, combo = list.combo] { MeasureCBChange(combo); });

    // These lists are refilled each time their step is shown, because a visit to another step may
    // have taken or released an input since the last time. Each combo here must have a row in
    // inputs_, as the lambdas use the result of ListOf without a null check.
    const struct {
        QWidget* step;
        QComboBox* combo;
    } filledOnShow[] = {{Sivu4, R1OhjaustuloCB},        {Sivu5, R2OhjaustuloCB},
                        {Sivu7, Kayntimittaus1InputCB}, {Sivu8, Kayntimittaus2InputCB},
                        {Sivu11, HalKuittausInputCB},   {Sivu13, Lukituskytkin1InputCB},
                        {Sivu14, Lukituskytkin2InputCB}};
    // The combo pointer is captured by value; filledOnShow is local and gone by the time the step
    // is shown.
    for (const auto& f : filledOnShow)
        PageControl1->OnShow(f.step, [this, combo = f.combo] { FillInputList(*ListOf(combo)); });
    // The contact type changes the input code, 70 for opening and 71 for closing, and
    // FillFreeInputs is given that code, so the list has to be fetched again.
    connect(L1KytkinTyyppiRG, &RadioGroup::ItemClicked, this,
            [this] { FillInputList(*ListOf(Lukituskytkin1InputCB)); });
    connect(L2KytkinTyyppiRG, &RadioGroup::ItemClicked, this,
            [this] { FillInputList(*ListOf(Lukituskytkin2InputCB)); });
    connect(R1OhjKoskTyyppiRG, &RadioGroup::ItemClicked, this,
            [this] { FillInputList(*ListOf(R1OhjaustuloCB)); });
    connect(R2OhjKoskTyyppiRG, &RadioGroup::ItemClicked, this,
            [this] { FillInputList(*ListOf(R2OhjaustuloCB)); });

    // The indication names follow the names they indicate.
    const std::pair<NameEdit*, NameEdit*> copies[] = {
        {Rele1Edit, Rele1IndEdit},
        {Rele2Edit, Rele2IndEdit},
        {Kayntimittaus1InputEdit, Kayntimittaus1IndEdit},
        {Kayntimittaus2InputEdit, Kayntimittaus2IndEdit},
        {Lukituskytkin1InputEdit, Lukituskytkin1IndEdit},
        {Lukituskytkin2InputEdit, Lukituskytkin2IndEdit}};
    // One way only: a name typed into the indication edit stays until the source name is next
    // changed, which overwrites it. The connections are made before SetupFunctionPages, so the
    // default names set there are copied as well.
    for (const auto& [from, to] : copies)
        connect(from, &QLineEdit::textChanged, to, &NameEdit::setText);

    connect(RistiriitaHalytysCB, &QCheckBox::toggled, this, [this] { RistiriitaHalytysCBClick(); });
    connect(RistirHalReleCB, &QComboBox::activated, this, [this] { RistirHalReleCBChange(); });
    connect(LukitusohjausCB, &QCheckBox::toggled, this, [this] { LukitusohjausCBClick(); });
    connect(LukituskytkMaaraCB, &QComboBox::activated, this,
            [this] { LukituskytkMaaraCBChange(); });

    MarkFirstStep(Sivu1);
    PageControl1->OnShow(Sivu2, [this] {
        // The list is rebuilt on each visit, and Changed then takes in whatever selection the
        // rebuilt list ended up with.
        relay1_->Refill();
        relay1_->Changed();
    });
    PageControl1->OnShow(Sivu3, [this] {
        relay2_->Refill();
        relay2_->Changed();
    });
    MarkSummaryStep(Sivu15);
}

void TErillispoistoForm::SetupFunctionPages(const QString& shortName, Tables* tables,
                                            const QString&, const QString& defaultLongName) {
    ShortName = shortName;
    PointTables = tables;
    relay1_->SetTables(tables);
    relay2_->SetTables(tables);
    Usage.Load(*tables);
    // Setting these names also fills the matching indication edits through the textChanged
    // connections. RistirHalIndEdit has no source edit, so it gets its own text below.
    Rele1Edit->setText(QStringLiteral("Puolitehon rele"));
    Rele2Edit->setText(u8("Täystehon rele"));
    R1OhjaustuloEdit->setText(QStringLiteral("Puolit releen ohjaus"));
    R2OhjaustuloEdit->setText(u8("Täyst. releen ohjaus"));
    Kayntimittaus1InputEdit->setText(u8("Puolit. käyntitieto"));
    Kayntimittaus2InputEdit->setText(u8("Täyst. käyntitieto"));
    RistirHalIndEdit->setText(u8("Ristir.hälytys"));
    HalKuittausInputEdit->setText(u8("Ristir.häl.kuittaus"));
    Lukituskytkin1InputEdit->setText(QStringLiteral("Lukituskytkin 1"));
    Lukituskytkin2InputEdit->setText(QStringLiteral("Lukituskytkin 2"));
    // setCurrentIndex does not emit activated, so these two calls do not touch PageEnabled; it is
    // set as a whole further down.
    LukituskytkMaaraCB->setCurrentIndex(0);
    RistirHalReleCB->setCurrentIndex(2);
    HalytysPrioriteettiRG->SetItems(AlarmRoutingItems(
        Context.AlarmNumberName(1), Context.AlarmNumberName(2), Context.AlarmNumberName(3)));
    HalytysPrioriteettiRG->SetItemIndex(kDefaultRouting);
    if (Context.ReachedThroughVXnet()) {
        // Over VXnet the routing is fixed to the first choice. This must come after the default
        // above, which would otherwise win, and the group is disabled so that the user cannot
        // change it.
        HalytysPrioriteettiRG->SetItemIndex(0);
        HalytysPrioriteettiRG->setEnabled(false);
    }
    // In the order of Step. Off at the start are the two run indications, routing, alarm
    // indication, acknowledgement and both lock switches; the click handlers turn on those that
    // belong to a ticked option.
    PageEnabled = {true,  true,  true,  true, true,  true,  false, false,
                   false, false, false, true, false, false, true};
    KaksireleInfo->setPlainText(
        u8("Toiminnolla voidaan toteuttaa esim. erillispoiston ohjaus. \n"
           "Releitä ohjaa digitaalitulot, jotka voivat olla joko paikallisia\n"
           "tai väylältä. Toimintoon voidaan liittää myös ristiriitahälytys, \n"
           "joka annetaan,  kun käyntitietomittaus ja releen ohjaustieto ovat \n"
           "ristiriidassa keskenään. Lukitusohjauksilla releet voidaan \n"
           "pakko-ohjata haluttuun tilaan."));
    PT_OhjausInfo->setPlainText(ControlInfo(u8("\"'Puolitehon käyntitieto'\"")).join(u'\n'));
    KaksirRistiriitaInfo->setPlainText(
        u8("Ristiriitahälytys annetaan, jos käyntitietomittaus ja releen ohjaustieto \n"
           "ovat ristiriidassa keskenään. Ristiriitahälytys voidaan antaa vain \n"
           "toiselle releelle tai molemmille."));
    KaksLukitusInfo->setPlainText(
        u8("Lukitusohjauksella voidaan releet pakko-ohjata nolla-, puoli- ja\n"
           "täysteholle siten, että P1-lukitusohjaus on prioriteetiltään korkein.\n"
           "Määrittele asetusarvoilla, mihin tilaan kytkin pakko-ohjaa releen!\n"
           "Lukitusohjaus voidaan tuoda myös väylältä."));
    // An exact match with OneSpeedName is needed; any other name leaves the two-speed form.
    OneSpeed = defaultLongName == OneSpeedName;
    // Has to be last, since it overwrites texts, the alarm relay choice and PageEnabled as set
    // above.
    if (OneSpeed)
        AdaptToOneSpeed();
}

// Turns the two-speed form into a one-speed form by rewording the half-speed steps and switching
// the full-speed ones off. The single relay is thus handled by the half-speed widgets and gets
// codes 30, 44 and 7.
void TErillispoistoForm::AdaptToOneSpeed() {
    KaksireleInfo->setPlainText(
        u8("Toiminnolla voidaan toteuttaa esim. erillispoiston ohjaus. Relettä ohjaa "
           "digitaalitulo, joka voi olla joko paikallinen tai väylältä. Toimintoon voidaan liittää "
           "myös ristiriitahälytys, joka annetaan,  kun käyntitietomittaus ja releen ohjaustieto "
           "ovat ristiriidassa keskenään. Lukitusohjauksilla rele voidaan pakko-ohjata haluttuun "
           "tilaan."));
    Rele1Otsikko->setText(QStringLiteral("Releen valinta"));
    PTPaareleGB->setTitle(QStringLiteral("Rele"));
    TTReleIndOtsikko->setText(QStringLiteral("Releen ohjauksen valinta"));
    Kayntimittaus1Otsikko->setText(u8("Releen käyntitietomittauksen valinta"));
    PT_OhjausInfo->setPlainText(
        u8("Valitse digitaalitulo (mittaustulo tai väylä), joka ohjaa relettä. Jos ohjaus tulee "
           "väylältä, luo ensin valikosta Työkalut->Väylämittaukset->Lisää mittauksen "
           "siirto->Erikoisasetukset->'Puolitehon käyntitieto'"));
    KaksirRistiriitaInfo->setPlainText(
        u8("Ristiriitahälytys annetaan, jos käyntitietomittaus ja releen ohjaustieto ovat "
           "ristiriidassa keskenään."));
    KaksLukitusInfo->setPlainText(
        u8("Lukitusohjauksella voidaan rele pakko-ohjata haluttuun tilaan. Jos pakko-ohjaus "
           "halutaan sekä ON- että OFF -tilaan, tarvitaan kaksi lukituskytkintä. Huom! Määrittele "
           "asetusarvoilla, kumpaan tilaan kytkin pakko-ohjaa releen!"));
    RistirHalReleCB->hide();
    MilleRelRistir->hide();
    // With the list hidden, index 0 fixes the alarm to the first relay. Ticking the alarm box then
    // enables kRun1 but not kRun2, and the build takes the alarm branch of the first relay.
    RistirHalReleCB->setCurrentIndex(0);
    Rele1Edit->setText(QStringLiteral("Erillisp. ohjaus"));
    R1OhjaustuloEdit->setText(QStringLiteral("Releen ohjaus"));
    Kayntimittaus1InputEdit->setText(u8("Releen käyntitieto"));
    ToimintakokEdit->setText(QStringLiteral("Erillispoisto 1-teho"));
    // Differs from the two-speed set only in kRelay2 and kControl2, which are off.
    PageEnabled = {true,  true,  false, true, false, true,  false, false,
                   false, false, false, true, false, false, true};
}

// Gives null for a combo without a row in inputs_.
const TErillispoistoForm::InputList* TErillispoistoForm::ListOf(const QComboBox* combo) const {
    for (const InputList& list : inputs_)
        if (list.combo == combo)
            return &list;
    return nullptr;
}

// Clears every slot the combo holds, so its input can be offered in the other lists when they are
// next filled. Does nothing if it holds none.
void TErillispoistoForm::Release(const QComboBox* owner) {
    for (QComboBox*& o : InputOwner)
        if (o == owner)
            o = nullptr;
}

// Rebuilds one list from the free inputs, leaves out those owned by other lists and restores the
// earlier choice where it is still there. A local choice is found again through InputOwner, a bus
// choice by its text. It ends in MeasureCBChange, so ownership always matches what the combo
// shows.
void TErillispoistoForm::FillInputList(const InputList& list) {
    if (!PointTables)
        return;
    QComboBox* combo = list.combo;
    const bool control = list.kind == InputList::Control || list.kind == InputList::Lock;
    // -1 means the combo's own input has not been found. Control and lock lists start there and
    // fall back to the first item below; the other kinds start at the first item directly.
    int selected = control ? -1 : 0;
    QString busChoice;
    // Bus items have no slot in InputOwner, so the text must be saved before clear() wipes it.
    if (!list.marker.isEmpty() && combo->currentText().contains(list.marker))
        busChoice = combo->currentText();
    QStringList found;
    FillFreeInputs(found, *PointTables, false, list.code(), list.bus, Context.DeviceVersion());
    QStringList items;
    for (const QString& item : found) {
        // Bus items skip the ownership test, so several lists can offer the same one.
        if (!list.marker.isEmpty() && item.contains(list.marker)) {
            items << item;
            continue;
        }
        const std::optional<int> n = ExtractPointNumber(item);
        if (!n) {
            // Items with neither a marker nor a point number are kept, except in the
            // acknowledgement list, which takes numbered points only.
            if (list.kind != InputList::Ack)
                items << item;
            continue;
        }
        // Slots are zero-based: point 1 is in slot 0 and point 8 in slot 7. A number outside 1 to
        // 8 counts as having no owner and is always offered.
        const QComboBox* owner =
            *n >= 1 && *n <= 8 ? InputOwner[static_cast<size_t>(*n - 1)] : nullptr;
        if (owner && owner != combo)
            continue;
        // Taken before the item is appended, so the size is its index to be. With points 1, 2 and
        // 3 found, 1 owned by another list and 3 by this one, 1 is skipped, 2 gets index 0 and
        // selected becomes 1.
        if (owner == combo)
            selected = static_cast<int>(items.size());
        items << item;
    }
    {
        // Keeps listeners from seeing the passing states while the list is emptied and refilled.
        // The final choice is taken in by the MeasureCBChange call after the block.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(items);
        if (!busChoice.isEmpty()) {
            SelectComboItem(combo, busChoice, true);
        } else {
            // The earlier input is no longer on offer, so its slot is given up and the first item
            // is proposed.
            if (selected < 0) {
                Release(combo);
                selected = 0;
            }
            // An empty list gives -1, no selection, instead of an index past the end.
            combo->setCurrentIndex(selected < combo->count() ? selected : -1);
        }
    }
    // Needed also when the user touches nothing: the item preselected here must be claimed, or
    // another list could offer the same input.
    MeasureCBChange(combo);
}

// Records the combo's present choice in InputOwner. Called both for a user's choice and after each
// refill.
void TErillispoistoForm::MeasureCBChange(QComboBox* sender) {
    // Released first so that a combo owns at most one input. Changing from input 2 to input 4
    // clears slot 1 before slot 3 is set.
    Release(sender);
    const QString text = sender->currentText();
    // Bus items are known by these words, which include the markers used in inputs_. Without the
    // test, a number in a bus item's text could be taken for a local input and block it in the
    // other lists.
    const bool bus = text.contains(QStringLiteral("Tilatieto")) ||
                     text.contains(u8("Käyntitieto")) ||
                     text.contains(QStringLiteral("Lukituskytkin"));
    if (!bus)
        if (const std::optional<int> n = ExtractPointNumber(text); n && *n >= 1 && *n <= 8)
            InputOwner[static_cast<size_t>(*n - 1)] = sender;
    if (PointTables)
        if (const InputList* list = ListOf(sender))
            ShowBusInputName(*PointTables, list->edit, text);
}

// Switching the alarm off frees the run indication inputs for the other lists. The list is enabled
// or disabled before RistirHalReleCBChange is called, because that method reads the enabled state.
void TErillispoistoForm::RistiriitaHalytysCBClick() {
    const bool on = RistiriitaHalytysCB->isChecked();
    if (!on) {
        Release(Kayntimittaus1InputCB);
        Release(Kayntimittaus2InputCB);
    }
    RistirHalReleCB->setEnabled(on);
    RistirHalReleCBChange();
}

// Clears the four alarm steps first and then turns on those needed, so the result does not depend
// on the earlier choice.
void TErillispoistoForm::RistirHalReleCBChange() {
    for (int s : {kRun1, kRun2, kRouting, kAlarmIndication})
        PageEnabled[static_cast<size_t>(s)] = false;
    if (!RistirHalReleCB->isEnabled())
        return;
    const int index = RistirHalReleCB->currentIndex();
    // Index 0 is the half-speed relay, 1 the full-speed relay and 2 both. Index 2 therefore opens
    // both run steps, index 1 only kRun2.
    PageEnabled[kRun1] = index == 0 || index == 2;
    PageEnabled[kRun2] = index == 1 || index == 2;
    PageEnabled[kRouting] = true;
    PageEnabled[kAlarmIndication] = true;
}

// Works like the alarm box: the lock inputs are freed when the locks are switched off, and the
// enabled state is set before the method that reads it.
void TErillispoistoForm::LukitusohjausCBClick() {
    const bool on = LukitusohjausCB->isChecked();
    if (!on) {
        Release(Lukituskytkin1InputCB);
        Release(Lukituskytkin2InputCB);
    }
    LukituskytkMaaraCB->setEnabled(on);
    LukituskytkMaaraCBChange();
}

void TErillispoistoForm::LukituskytkMaaraCBChange() {
    PageEnabled[kLock1] = false;
    PageEnabled[kLock2] = false;
    if (!LukituskytkMaaraCB->isEnabled())
        return;
    PageEnabled[kLock1] = true;
    // The second lock step is used only when the count is 2, which is index 1.
    PageEnabled[kLock2] = LukituskytkMaaraCB->currentIndex() == 1;
}

// Stops with a message if the name on the current step is empty; otherwise moves to the next
// enabled step. Steps missing from the table, such as kConflict and kRouting, have no name to
// check.
void TErillispoistoForm::NextWizardPage() {
    const int index = PageControl1->ActivePageIndex();
    const struct {
        int step;
        const NameEdit* edit;
        const QString& message;
    } checks[] = {{kName, ToimintakokEdit, NameTheFunction},
                  {kRelay1, Rele1Edit, NameTheRelay},
                  {kRelay2, Rele2Edit, NameTheRelay},
                  {kControl1, R1OhjaustuloEdit, NameTheInput},
                  {kControl2, R2OhjaustuloEdit, NameTheInput},
                  {kRun1, Kayntimittaus1InputEdit, NameTheInput},
                  {kRun2, Kayntimittaus2InputEdit, NameTheInput},
                  {kAck, HalKuittausInputEdit, NameTheInput},
                  {kLock1, Lukituskytkin1InputEdit, NameTheInput},
                  {kLock2, Lukituskytkin2InputEdit, NameTheInput}};
    for (const auto& check : checks)
        if (check.step == index && check.edit->text().isEmpty()) {
            platform::ui::ShowMessage(check.message, this);
            return;
        }
    const int next = NearestEnabledStep(PageEnabled, index, 1);
    // A result at or past the page count means there is no enabled step ahead, and the page stays
    // as it is.
    if (next < PageControl1->count())
        PageControl1->ShowStep(PageControl1->widget(next));
}

// Going back checks no names, so a step can be left with an empty one in this direction. A
// negative result means there is no enabled step before this one.
void TErillispoistoForm::PrevWizardPage() {
    const int index = PageControl1->ActivePageIndex();
    const int previous = NearestEnabledStep(PageEnabled, index, -1);
    if (previous >= 0)
        PageControl1->ShowStep(PageControl1->widget(previous));
}

// PointTables is dereferenced, so SetupFunctionPages must have run. BuildFunctionEntities treats
// an empty result as failure.
QString TErillispoistoForm::InputPart(const QComboBox* combo, int code, const NameEdit* name,
                                      bool& bus, QString& failure) {
    return InputToken(combo->currentText(), code, name->text(), *PointTables, bus, failure);
}

// Besides returning the token, this names each ticked LED in the tables. LEDs 3 and 5 give D3D5
// and set the names in led[2] and led[4]. No ticks give an empty string, which adds nothing to the
// record.
QString TErillispoistoForm::LedPart(const IndicationGrid* grid, const QString& name) {
    QString part;
    for (int n : grid->Checked()) {
        part += QStringLiteral("D%1").arg(n);
        PointTables->led[static_cast<size_t>(n - 1)].name = name;
    }
    return part;
}

// Joins the code in a fixed order: the first relay with its LEDs, control and alarm, then the
// locks, then the second relay with its own. It stops at the first relay or input that gives no
// token and returns false; results and count are filled only after everything has passed.
bool TErillispoistoForm::BuildFunctionEntities(PageBuild& build) {
    // An indication name left empty falls back to the name of the point it indicates.
    const auto orElse = [](const NameEdit* edit, const NameEdit* fallback) {
        return edit->text().isEmpty() ? fallback->text() : edit->text();
    };
    const auto relayPart = [this, &build](const RelayChooser* chooser, const QComboBox* combo,
                                          int code, const NameEdit* name) {
        const std::optional<int> n = chooser->Relay();
        // Checked before the number is used as an index into the relay table: only 1 to 6 pass,
        // and they become slots 0 to 5. A missing relay sets the failure message and gives an
        // empty token.
        if (!n || *n < 1 || *n > 6) {
            build.failure = MissingPointMessage(combo->currentText());
            return QString();
        }
        PointTables->relay[static_cast<size_t>(*n - 1)].name = name->text();
        return QStringLiteral("R%1F%2").arg(*n).arg(code);
    };
    const bool alarm = RistiriitaHalytysCB->isChecked();
    const int alarmRelay = RistirHalReleCB->currentIndex();
    const int routing = HalytysPrioriteettiRG->ItemIndex();
    const QString alarmName =
        RistirHalIndEdit->text().isEmpty() ? u8("Ristiriitahälytys") : RistirHalIndEdit->text();
    // Makes the routing token with the given alarm code, then the ticked LEDs and relays. LED 3
    // and relay 5 add D3R5 after the routing token. These relays carry no F code, unlike the
    // controlled ones. When both relays have an alarm it runs twice, with the same indications but
    // a different code.
    const auto alarmPart = [&](int alarmCode) {
        QString part =
            AlarmRoutingBox::Token(routing, true, alarmCode) + LedPart(AlarmLedBoxes, alarmName);
        for (int n : AlarmRelayBoxes->Checked()) {
            part += QStringLiteral("R%1").arg(n);
            PointTables->relay[static_cast<size_t>(n - 1)].name = alarmName;
        }
        return part;
    };
    // Passed by reference to every input and read once at the end, to decide on the bus reminder.
    bool bus = false;
    struct Input {
        const QComboBox* combo;
        int code;
        const NameEdit* name;
    };
    // Appends the input's token; false when the item gives no input.
    QString code;
    const auto input = [&](const Input& in) {
        const QString token = InputPart(in.combo, in.code, in.name, bus, build.failure);
        code += token;
        return !token.isEmpty();
    };

    const QString relay1 = relayPart(relay1_, Rele1CB, kHalfSpeedRelayCode, Rele1Edit);
    if (relay1.isEmpty())
        return false;
    // Assigned, not appended, so it must come before the first input() call, which adds to code.
    // Relay 2 with LEDs 3 and 5 starts the record as R2F30D3D5.
    code = relay1 + LedPart(Relay1LedBoxes, orElse(Rele1IndEdit, Rele1Edit));
    if (!input({R1OhjaustuloCB, kControl1Code, R1OhjaustuloEdit}))
        return false;
    // Uses the same rule as RistirHalReleCBChange, so the run input is read only when its step was
    // open to the user.
    if (alarm && (alarmRelay == 0 || alarmRelay == 2)) {
        // Carries the same code 44 as the control input, which is already in the string by now.
        // Keep that order.
        if (!input({Kayntimittaus1InputCB, kControl1Code, Kayntimittaus1InputEdit}))
            return false;
        code += LedPart(Run1LedBoxes, orElse(Kayntimittaus1IndEdit, Kayntimittaus1InputEdit));
        code += alarmPart(kConflict1AlarmCode);
    }
    if (LukitusohjausCB->isChecked()) {
        // The number must agree with the lock's row in inputs_: the list was filled for that code,
        // and the token should carry the same one.
        if (!input({Lukituskytkin1InputCB, L1KytkinTyyppiRG->ItemIndex() == 0 ? 70 : 71,
                    Lukituskytkin1InputEdit}))
            return false;
        code += LedPart(Lock1LedBoxes, orElse(Lukituskytkin1IndEdit, Lukituskytkin1InputEdit));
        // The second lock counts only inside the ticked branch, since the list keeps its value
        // when the box is cleared.
        if (LukituskytkMaaraCB->currentText() == QStringLiteral("2")) {
            if (!input({Lukituskytkin2InputCB, L2KytkinTyyppiRG->ItemIndex() == 0 ? 72 : 73,
                        Lukituskytkin2InputEdit}))
                return false;
            code += LedPart(Lock2LedBoxes, orElse(Lukituskytkin2IndEdit, Lukituskytkin2InputEdit));
        }
    }
    // In the one-speed form the second relay's steps are never enabled, so its lists are left out
    // of the build; reading them would make it fail on a missing relay.
    if (!OneSpeed) {
        const QString relay2 = relayPart(relay2_, Rele2CB, kFullSpeedRelayCode, Rele2Edit);
        if (relay2.isEmpty())
            return false;
        code += relay2 + LedPart(Relay2LedBoxes, orElse(Rele2IndEdit, Rele2Edit));
        if (!input({R2OhjaustuloCB, kControl2Code, R2OhjaustuloEdit}))
            return false;
        // Index 2 satisfies this test and the one for the first relay, so with both relays chosen
        // the record holds alarm codes 7 and 8.
        if (alarm && (alarmRelay == 1 || alarmRelay == 2)) {
            if (!input({Kayntimittaus2InputCB, kControl2Code, Kayntimittaus2InputEdit}))
                return false;
            code += LedPart(Run2LedBoxes, orElse(Kayntimittaus2IndEdit, Kayntimittaus2InputEdit));
            code += alarmPart(kConflict2AlarmCode);
        }
    }
    // Routed to the alarm clock, as the other alarm pages do.
    build.alarmClock = alarm && routing == AlarmClockRouting;
    // The reminder is added only when an input came from the bus and the device is not reached
    // through VXnet.
    if (bus && !Context.ReachedThroughVXnet())
        build.notices << BusReminder;
    // The whole function fits in one record, so only the first result is filled and count is 1.
    CONFIGSTRING& record = build.results[0];
    record.shortName = ShortName;
    record.longName = ToimintakokEdit->text();
    record.code = code;
    build.count = 1;
    return true;
}

} // namespace designer

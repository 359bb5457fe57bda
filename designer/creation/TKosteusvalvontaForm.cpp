/*
 * Runs the wizard page for water-leak supervision: a leak sensor that is required, and an optional
 * shut-off valve, home/away switch and alarm. The constructor builds ten steps and ties the input
 * lists together, and SetupFunctionPages then brings in the point tables, default names and texts.
 * NextWizardPage and PrevWizardPage skip steps according to two choices, whether there is a valve
 * and whether an alarm is wanted. BuildFunctionEntities tests the same two choices and writes
 * everything as one entity; it needs the tables from the set-up.
 */
#include "designer/creation/TKosteusvalvontaForm.h"

#include "designer/creation/EntityCode.h"
#include "designer/creation/PageWidgets.h"

#include "platform/ui/MessageBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace designer {

using namespace pagewidgets;

namespace {

constexpr int kDefaultRouting = 5; // immediately to alarm number 3
// The input codes and the relay code below are used twice, to fill a list and to write the entity.
// Sharing the constant keeps the offered points and the written code in step.
constexpr int kSensorCode = 10;
constexpr int kSwitchCode = 47;
// Also the code by which the valve list recognises a relay that may be shared.
constexpr int kValveRelayCode = 17;

} // namespace

// The headings are left empty here and written by SetupFunctionPages. The steps are added in
// running order, which the moves by one index in the wizard buttons depend on. The choosers come
// last because they need the finished combo boxes, name fields and grids.
TKosteusvalvontaForm::TKosteusvalvontaForm(WizardButtons& buttons, const DesignerContext& context,
                                           QWidget* parent)
    : TFunctionPageForm(buttons, context, parent) {
    setObjectName(QStringLiteral("KosteusvalvontaForm"));

    // Sivu1: the function's name.
    StepParts s1 = AddStep(QStringLiteral("Sivu1"), QStringLiteral("Label3"),
                           QStringLiteral("ToimintoOtsikko"), QString());
    Sivu1 = s1.step;
    ToimintoOtsikko = s1.heading;
    s1.layout->addWidget(
        new QLabel(QStringLiteral("Anna toiminnolle nimi (enintään 20 merkkiä):"), Sivu1));
    ToimintakokEdit = Edit(Sivu1, QStringLiteral("ToimintakokEdit"));
    s1.layout->addWidget(ToimintakokEdit);
    KosteusInfo = Memo(Sivu1, QStringLiteral("KosteusInfo"), {});
    KosteusInfo->hide();
    s1.layout->addWidget(KosteusInfo);
    s1.layout->addStretch(1);

    // Sivu2: the valve relay and the relays in parallel with it.
    StepParts s2 = AddStep(QStringLiteral("Sivu2"), QStringLiteral("Label7"),
                           QStringLiteral("ReleOtsikko"), QString());
    Sivu2 = s2.step;
    ReleOtsikko = s2.heading;
    auto* relayRow = new QHBoxLayout;
    // The helper for inputs is reused for a relay, so the row label is passed in and the title is
    // set afterwards.
    PaareleGB = InputGroup(Sivu2, QStringLiteral("PaareleGB"), ReleEdit, QStringLiteral("ReleEdit"),
                           ReleCB, QStringLiteral("ReleCB"), QStringLiteral("Rele:"));
    PaareleGB->setTitle(QStringLiteral("Päärele"));
    relayRow->addWidget(PaareleGB, 1);
    // This grid and the four other grids on the page share one Usage object, so a box ticked in
    // one can be taken into account in the others.
    OrjareleGB = GridGroup(Sivu2, QStringLiteral("OrjareleGB"), QStringLiteral("Rinnakkaisrele"),
                           OrjareleEdit, QStringLiteral("OrjareleEdit"), SlaveRelayBoxes,
                           QStringLiteral("SlaveRelayBoxes"), IndicationGrid::Relays, Usage);
    relayRow->addWidget(OrjareleGB, 1);
    s2.layout->addLayout(relayRow);
    OReleInfo = Memo(Sivu2, QStringLiteral("OReleInfo"), {});
    s2.layout->addWidget(OReleInfo, 1);
    auto* warningRow = new QHBoxLayout;
    auto* Image1 = new QLabel(Sivu2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    warningRow->addWidget(Image1, 0, Qt::AlignTop);
    Memo1 = Memo(Sivu2, QStringLiteral("Memo1"), {u8(kGroupWarning)});
    Memo1->setMaximumHeight(44);
    warningRow->addWidget(Memo1, 1);
    s2.layout->addLayout(warningRow);
    KostReleInfo = Memo(Sivu2, QStringLiteral("KostReleInfo"), {});
    KostReleInfo->hide();
    s2.layout->addWidget(KostReleInfo);

    // Sivu3: the valve relay's LEDs.
    StepParts s3 = AddStep(QStringLiteral("Sivu3"), QStringLiteral("Label10"),
                           QStringLiteral("ReleIndOtsikko"), QString());
    Sivu3 = s3.step;
    ReleIndOtsikko = s3.heading;
    RLedIndGB =
        GridGroup(Sivu3, QStringLiteral("RLedIndGB"), QStringLiteral("Releen led-indikointi"),
                  ReleIndEdit, QStringLiteral("ReleIndEdit"), RelayLedBoxes,
                  QStringLiteral("RelayLedBoxes"), IndicationGrid::Leds, Usage);
    s3.layout->addWidget(RLedIndGB);
    RILedInfo = Memo(Sivu3, QStringLiteral("RILedInfo"), {});
    s3.layout->addWidget(RILedInfo, 1);

    // Sivu4: the leak sensor.
    StepParts s4 = AddStep(QStringLiteral("Sivu4"), QStringLiteral("Label15"),
                           QStringLiteral("KostAntOtsikko"), QString());
    Sivu4 = s4.step;
    KostAntOtsikko = s4.heading;
    MittaustuloGB = InputGroup(Sivu4, QStringLiteral("MittaustuloGB"), KosteusanturiEdit,
                               QStringLiteral("KosteusanturiEdit"), KosteusanturiCB,
                               QStringLiteral("KosteusanturiCB"));
    s4.layout->addWidget(MittaustuloGB);
    s4.layout->addStretch(1);

    // Sivu5: the home/away switch and its LEDs.
    StepParts s5 = AddStep(QStringLiteral("Sivu5"), QStringLiteral("Label21"),
                           QStringLiteral("KP_Otsikko"), QString());
    Sivu5 = s5.step;
    KP_Otsikko = s5.heading;
    KostKP_Info = new QLabel(Sivu5);
    KostKP_Info->setObjectName(QStringLiteral("KostKP_Info"));
    s5.layout->addWidget(KostKP_Info);
    KPMittaustuloGB =
        InputGroup(Sivu5, QStringLiteral("KPMittaustuloGB"), KP_KytkinEdit,
                   QStringLiteral("KP_KytkinEdit"), KP_KytkinCB, QStringLiteral("KP_KytkinCB"));
    s5.layout->addWidget(KPMittaustuloGB);
    KPLedIndGB =
        GridGroup(Sivu5, QStringLiteral("KPLedIndGB"), QStringLiteral("Kytkimen led-indikointi"),
                  KPIndEdit, QStringLiteral("KPIndEdit"), SwitchLedBoxes,
                  QStringLiteral("SwitchLedBoxes"), IndicationGrid::Leds, Usage);
    s5.layout->addWidget(KPLedIndGB);
    KPLedInfo = Memo(Sivu5, QStringLiteral("KPLedInfo"), {});
    s5.layout->addWidget(KPLedInfo, 1);

    // Sivu6: whether an alarm is made.
    StepParts s6 = AddStep(QStringLiteral("Sivu6"), QStringLiteral("Label13"),
                           QStringLiteral("HalValOtsikko"), QString());
    Sivu6 = s6.step;
    HalValOtsikko = s6.heading;
    KostHalKyselyLbl =
        new QLabel(QStringLiteral("Liitetäänkö vesivuotovalvontaan hälytystoiminto?"), Sivu6);
    KostHalKyselyLbl->setObjectName(QStringLiteral("KostHalKyselyLbl"));
    s6.layout->addWidget(KostHalKyselyLbl);
    KosteusHalytysCB = new QCheckBox(QStringLiteral("Kyllä"), Sivu6);
    KosteusHalytysCB->setObjectName(QStringLiteral("KosteusHalytysCB"));
    // The alarm is on unless the user turns it off on this step. NextWizardPage ticks the box
    // again when there is no valve.
    KosteusHalytysCB->setChecked(true);
    s6.layout->addWidget(KosteusHalytysCB);
    s6.layout->addStretch(1);

    // Sivu7: who gets the alarm.
    StepParts s7 = AddStep(QStringLiteral("Sivu7"), QStringLiteral("Label2"),
                           QStringLiteral("HalytysNroOtsikko"), QString());
    Sivu7 = s7.step;
    HalytysNroOtsikko = s7.heading;
    // Fills in the two radio groups and returns the box that the build asks for the routing token.
    routing_ = RoutingGroups(Sivu7, s7.layout, QStringLiteral("Hälytysnumero"),
                             HalytysPrioriteettiRG, RajoitusRG, this);

    // Sivu8: the alarm's LEDs and relays.
    StepParts s8 = AddStep(QStringLiteral("Sivu8"), QStringLiteral("Label9"),
                           QStringLiteral("HalytysIndOtsikko"), QString());
    Sivu8 = s8.step;
    HalytysIndOtsikko = s8.heading;
    HalIndGB = AlarmIndicationGroup(Sivu8, QStringLiteral("Hälytyksen indikointi"), KostHalIndEdit,
                                    QStringLiteral("KostHalIndEdit"), AlarmLedBoxes,
                                    AlarmRelayBoxes, Usage);
    s8.layout->addWidget(HalIndGB);
    RLInfo = Memo(Sivu8, QStringLiteral("RLInfo"), {});
    s8.layout->addWidget(RLInfo, 1);

    // Sivu9: the acknowledgement button.
    StepParts s9 = AddStep(QStringLiteral("Sivu9"), QStringLiteral("Label8"),
                           QStringLiteral("HalKuitOtsikko"), QString());
    Sivu9 = s9.step;
    HalKuitOtsikko = s9.heading;
    KuitMittaustuloGB = InputGroup(Sivu9, QStringLiteral("KuitMittaustuloGB"), HalKuittausInputEdit,
                                   QStringLiteral("HalKuittausInputEdit"), HalKuittausInputCB,
                                   QStringLiteral("HalKuittausInputCB"));
    s9.layout->addWidget(KuitMittaustuloGB);
    s9.layout->addStretch(1);

    // Sivu10: done.
    StepParts s10 = AddStep(QStringLiteral("Sivu10"), QStringLiteral("Label16"),
                            QStringLiteral("ValmisOtsikko"), QString());
    Sivu10 = s10.step;
    ValmisOtsikko = s10.heading;
    YhteenvetoInfo = Memo(Sivu10, QStringLiteral("YhteenvetoInfo"),
                          {QStringLiteral("Ota toimintakokonaisuus käyttöön valitsemalla Valmis."),
                           QStringLiteral("Voit myös selata tekemiäsi valintoja valitsemalla "
                                          "Edellinen.")});
    s10.layout->addWidget(YhteenvetoInfo, 1);

    // Has to follow the last AddStep, so that all ten steps exist when they get the title.
    TitleSteps(*PageControl1, Title);

    // NotInUse as the first item is what lets the function be made without a valve.
    RelayChooser::Options valve;
    valve.firstItem = NotInUse;
    valve.shareableCodes = {kValveRelayCode}; // another supervision's valve may be shared
    valve_ = new RelayChooser(ReleCB, Usage, valve, this);

    // No "not in use" item here: the sensor is the one part the build always writes. The bus
    // option is turned off for this list alone; the switch and button lists keep its default.
    InputChooser::Options sensor;
    sensor.code = kSensorCode;
    sensor.withBus = false;
    sensor.twoCharacterFallback = true;
    sensorInput_ = new InputChooser(KosteusanturiCB, KosteusanturiEdit, sensor, Context, this);
    InputChooser::Options homeAway;
    homeAway.firstItem = NotInUse;
    homeAway.code = kSwitchCode;
    switchInput_ = new InputChooser(KP_KytkinCB, KP_KytkinEdit, homeAway, Context, this);
    InputChooser::Options ack;
    ack.firstItem = NotInUse;
    ack.code = Tables::kAckInputCode;
    ackInput_ = new InputChooser(HalKuittausInputCB, HalKuittausInputEdit, ack, Context, this);
    // Evaluated when needed, not stored, so it follows the check box as it changes.
    const auto alarmOn = [this] { return KosteusHalytysCB->isChecked(); };
    sensorInput_->Exclude(switchInput_);
    // The button counts as taken only while the alarm is on. If the user picks a button, goes back
    // and unticks the alarm, that input is free again for the sensor and the switch.
    sensorInput_->Exclude(ackInput_, alarmOn);
    switchInput_->Exclude(sensorInput_);
    switchInput_->Exclude(ackInput_, alarmOn);
    // No condition is needed in this direction: the button's step is reached only with the alarm
    // on, and the sensor and switch then count in full.
    ackInput_->Exclude(sensorInput_);
    ackInput_->Exclude(switchInput_);

    // A relay taken for indication leaves the valve list.
    for (IndicationGrid* grid :
         {RelayLedBoxes, SlaveRelayBoxes, SwitchLedBoxes, AlarmLedBoxes, AlarmRelayBoxes})
        grid->onChanged = [this](int) { BoxChanged(); };
    // The parallel relays take over the valve relay's name at each change, including the default
    // set in SetupFunctionPages. The link runs one way, so a separate name typed for them lasts
    // until the valve relay's name changes again.
    connect(ReleEdit, &QLineEdit::textChanged, OrjareleEdit, &NameEdit::setText);

    MarkFirstStep(Sivu1);
    // The valve list is not refilled here. The set-up fills it, and BoxChanged keeps it current
    // whenever an indication box changes.
    PageControl1->OnShow(Sivu2, [this] { ReleEdit->setFocus(); });
    // The three input lists are refilled when their steps open, so each sees the choices made on
    // the others. The button list is filled nowhere else in this file, so it can still be empty
    // when the build runs.
    RefillOnShow(*PageControl1, Sivu4, KosteusanturiEdit, {sensorInput_});
    RefillOnShow(*PageControl1, Sivu5, KP_KytkinEdit, {switchInput_});
    RefillOnShow(*PageControl1, Sivu9, HalKuittausInputEdit, {ackInput_});
    MarkSummaryStep(Sivu10);
}

// Handler for all five grids. The box number is ignored because the whole valve list is rebuilt,
// whichever box changed.
void TKosteusvalvontaForm::BoxChanged() {
    valve_->Refill();
    Usage.Recolour();
}

// The choosers and Usage get the tables first, since the refills below read from them. The pointer
// is dereferenced, so null is not allowed.
void TKosteusvalvontaForm::SetupFunctionPages(const QString& shortName, Tables* tables) {
    ShortName = shortName;
    PointTables = tables;
    valve_->SetTables(tables);
    sensorInput_->SetTables(tables);
    switchInput_->SetTables(tables);
    ackInput_->SetTables(tables);
    Usage.Load(*tables);
    // Usage must be loaded by now, because the valve chooser was created on it.
    valve_->Refill();
    // Called by hand so that the handler for a changed selection also runs for the one the refill
    // has just made.
    valve_->Changed();
    Usage.Recolour();
    // Setting this text also names the parallel relays, through the connection made in the
    // constructor.
    ReleEdit->setText(QStringLiteral("Magneettiventtiili"));
    KosteusanturiEdit->setText(QStringLiteral("Vesivuotoanturi"));
    KP_KytkinEdit->setText(QStringLiteral("Kotona-poissa kytkin"));
    HalKuittausInputEdit->setText(QStringLiteral("Hälytyksen kuittauspainike"));
    ToimintakokEdit->setText(QStringLiteral("Vesivuotovalvonta"));
    // The LED names are copied from the fields set above, so these lines must stay below them. The
    // relay's LED name is copied again on leaving Sivu2; the switch's LED name is copied only
    // here.
    ReleIndEdit->setText(ReleEdit->text());
    KPIndEdit->setText(KP_KytkinEdit->text());
    KostHalIndEdit->setText(QStringLiteral("Vesivuotohälytys"));
    // Starts the routing at item 5 and takes the context into account when offering the choices.
    routing_->Fill(Context, kDefaultRouting);
    // Opening Sivu5 refills this list, but the route without a valve skips that step. Filling it
    // here gives the list its contents on that route too.
    switchInput_->Refill();

    ToimintoOtsikko->setText(QStringLiteral(
        "Valvonta suoritetaan vuotoanturilla (resistanssimittaus, esim. teippianturi). "
        "Toimintoon voidaan liittää myös kotona-poissa kytkin ja vesijohtoventtiili. Jos "
        "vesijohtoventtiili on otettu käyttöön, menee venttiili kiinni (ohjausrele päästää) "
        "vesivuodon hälyttäessä tai kotona-poissa kytkimen ollessa poissa-tilassa. Hälytys "
        "voidaan kuitata tekstiviestillä tai toimintoon liitetyllä kuittauspainikkeella, jolloin "
        "hälytystä ei lähetetä varanumeroon."));
    ReleOtsikko->setText(
        QStringLiteral("Vesijohtoventtiilin toimilaitetta ohjaavan releen nimeäminen ja valinta"));
    OReleInfo->setPlainText(kRelayLegend.join(u'\n'));
    ReleIndOtsikko->setText(QStringLiteral("Ohjaavan releen led-indikoinnin nimeäminen valinta"));
    RILedInfo->setPlainText(kLedLegend.join(u'\n'));
    KostAntOtsikko->setText(QStringLiteral("Mittauskanavan nimeäminen ja valinta. "));
    KP_Otsikko->setText(QStringLiteral("Kotona-poissa kytkimen käyttöönotto, nimeäminen ja "
                                       "mittauskanavan valinta"));
    KostKP_Info->clear();
    KPLedInfo->setPlainText(kLedLegend.join(u'\n'));
    HalValOtsikko->setText(QStringLiteral("Vesivuotohälytyksen käyttöönotto"));
    HalytysNroOtsikko->setText(QStringLiteral("Hälytyksen saajan valinta vesivuotohälytykselle"));
    HalytysIndOtsikko->setText(
        QStringLiteral("Vesivuotohälytyksen led- ja releindikoinnin nimeäminen ja valinta"));
    RLInfo->setPlainText(kIndicationLegend.join(u'\n'));
    HalKuitOtsikko->setText(
        QStringLiteral("Hälytysten kuittauspainikkeen nimeäminen ja mittauskanavan valinta. Samaa "
                       "kuittauspainiketta voidaan käyttää myös muiden hälytysten "
                       "kuittaamiseen."));
    ValmisOtsikko->setText(QStringLiteral("Toimintokokonaisuus valmis!"));
}

// With a valve and an alarm the route is 1 to 10 in order. With a valve but no alarm it jumps from
// 6 to 10. Without a valve it is 1, 2, 4, 7, 8, 9, 10. A missing name shows a message and keeps
// the user on the step.
void TKosteusvalvontaForm::NextWizardPage() {
    QWidget* step = PageControl1->ActivePage();
    // Returns nothing, which allows "return refuse(...)" to show the message and leave the method
    // in one statement.
    const auto refuse = [this](const QString& text) { platform::ui::ShowMessage(text, this); };
    if (step == Sivu1) {
        if (ToimintakokEdit->text().isEmpty())
            return refuse(NameTheFunction);
        PageControl1->ShowStep(Sivu2);
    } else if (step == Sivu2) {
        // With no relay chosen there is nothing to name and no LED to pick, so both the name check
        // and Sivu3 are skipped.
        if (WithoutValve()) {
            PageControl1->ShowStep(Sivu4);
            return;
        }
        if (ReleEdit->text().isEmpty())
            return refuse(NameTheRelay);
        // Done on each pass forwards, so the LED name follows a renamed relay and replaces a name
        // typed earlier on Sivu3.
        ReleIndEdit->setText(ReleEdit->text());
        PageControl1->ShowStep(Sivu3);
    } else if (step == Sivu4) {
        if (KosteusanturiEdit->text().isEmpty())
            return refuse(NameTheInput);
        // This route bypasses Sivu6, where the alarm is chosen. If the user had unticked it there
        // and then gone back to remove the valve, the box would stay off and the function would
        // have no alarm, hence the forced tick.
        if (WithoutValve()) {
            // Without a valve the alarm is the whole function.
            KosteusHalytysCB->setChecked(true);
            PageControl1->ShowStep(Sivu7);
        } else {
            PageControl1->ShowStep(Sivu5);
        }
    } else if (step == Sivu5) {
        // A switch that is not in use needs no name.
        if (KP_KytkinCB->currentText() != NotInUse && KP_KytkinEdit->text().isEmpty())
            return refuse(NameTheInput);
        PageControl1->ShowStep(Sivu6);
    } else if (step == Sivu6) {
        // Without an alarm there is no receiver, indication or button to ask about, so the three
        // alarm steps are passed over.
        PageControl1->ShowStep(KosteusHalytysCB->isChecked() ? Sivu7 : Sivu10);
    } else if (step == Sivu9) {
        if (HalKuittausInputCB->currentText() != NotInUse && HalKuittausInputEdit->text().isEmpty())
            return refuse(NameTheInput);
        PageControl1->ShowStep(Sivu10);
    } else {
        // Sivu3, Sivu7 and Sivu8 move on by one index without checks; on Sivu10 the bound stops
        // the move.
        const int index = PageControl1->ActivePageIndex();
        if (index + 1 < PageControl1->count())
            PageControl1->ShowStep(PageControl1->widget(index + 1));
    }
}

// Follows the routes of NextWizardPage backwards with the same two conditions, so any change there
// must be repeated here. Names are not checked on the way back.
void TKosteusvalvontaForm::PrevWizardPage() {
    QWidget* step = PageControl1->ActivePage();
    if (step == Sivu4) {
        PageControl1->ShowStep(WithoutValve() ? Sivu2 : Sivu3);
    } else if (step == Sivu7) {
        // Sivu7 has two ways in: from the sensor step without a valve, or from the alarm question
        // with one.
        PageControl1->ShowStep(WithoutValve() ? Sivu4 : Sivu6);
    } else if (step == Sivu10) {
        // Without a valve the box was ticked on the way forward, so this leads to Sivu9, the step
        // that route came from.
        PageControl1->ShowStep(KosteusHalytysCB->isChecked() ? Sivu9 : Sivu6);
    } else {
        const int index = PageControl1->ActivePageIndex();
        if (index > 0)
            PageControl1->ShowStep(PageControl1->widget(index - 1));
    }
}

// Appends the parts in a fixed order: valve relay, its LEDs and parallel relays, switch and its
// LEDs, sensor, alarm. Each point that cannot be written ends the build with false before Record,
// so nothing incomplete is recorded.
bool TKosteusvalvontaForm::BuildFunctionEntities(PageBuild& build) {
    EntityCode code(*PointTables, build.failure);
    // Tested again here because boxes on the valve's steps may still be ticked from an earlier
    // choice; without a valve they are not written.
    if (!WithoutValve()) {
        if (!code.Relay(ReleCB->currentText(), kValveRelayCode, ReleEdit->text()))
            return false;
        // An emptied LED name falls back to the relay's name, which NextWizardPage has required to
        // be filled.
        code.Leds(RelayLedBoxes->Checked(), TextOr(ReleIndEdit, ReleEdit->text()));
        code.Relays(SlaveRelayBoxes->Checked(), OrjareleEdit->text());
    }
    // A list never filled chooses no switch either.
    if (EntityCode::Chosen(KP_KytkinCB->currentText())) {
        if (!code.Input(KP_KytkinCB->currentText(), kSwitchCode, KP_KytkinEdit->text()))
            return false;
        code.Leds(SwitchLedBoxes->Checked(), TextOr(KPIndEdit, KP_KytkinEdit->text()));
    }
    // Written without any condition, since there is no supervision without the sensor.
    if (!code.Input(KosteusanturiCB->currentText(), kSensorCode, KosteusanturiEdit->text()))
        return false;
    // With the alarm off the clock request is left as it was, and a button chosen earlier is not
    // written.
    if (KosteusHalytysCB->isChecked()) {
        build.alarmClock = routing_->RequestsAlarmClock();
        code.Append(routing_->Token(1));
        // The LEDs and relays of the alarm share this name; the fixed text is used when the field
        // is empty.
        const QString name = TextOr(KostHalIndEdit, QStringLiteral("Vesivuotohälytys"));
        code.Leds(AlarmLedBoxes->Checked(), name);
        code.Relays(AlarmRelayBoxes->Checked(), name);
        const QString button = HalKuittausInputCB->currentText();
        if (button.isEmpty()) {
            // The button's step was never shown: its list holds nothing to build from.
            build.failure = MissingPointMessage(button);
            return false;
        }
        // NotInUse is a valid answer here and adds no button, unlike the empty text handled above.
        if (!code.OptionalInput(button, Tables::kAckInputCode, HalKuittausInputEdit->text()))
            return false;
    }
    // Comes after the last input, so the reminder can cover all the points appended.
    code.RemindOfBus(build, Context);
    code.Record(build, 0, ShortName, ToimintakokEdit->text());
    return true;
}

} // namespace designer

/*
 * Leads the user through the parts of a control built around one main relay and turns the choices
 * into a function code, with lock blocks beside it where two switches of a kind are used. The
 * constructor makes the steps for all variants; SetupFunctionPages then brings in the tables and
 * writes the title, from which Kind tells the variant. The step methods choose the route by that
 * variant and by the answers so far. The input choosers exclude each other's choices and the grids
 * share Usage, so what one step takes affects what another offers. BuildFunctionEntities reads the
 * widgets again and writes to the tables given at set-up; when it fails they may be partly
 * changed, and its caller has to restore them.
 */
#include "designer/creation/TYksireleohjausForm.h"

#include "designer/creation/EntityCode.h"
#include "designer/creation/PageWidgets.h"
#include "platform/ui/MessageBox.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace designer {

using namespace pagewidgets;

namespace {

// The long texts of the variants.
const char* const kL1 =
    "Voimakkain ohjaus on lukituspiste 1 (OFF-käsky), seuraavaksi voimakkain on lukituspiste 2 "
    "(ON-käsky) ja viimeisenä hämäräkytkin ja aikaohjaus. Jos on valittu aikaohjaus ja "
    "hämäräkytkin, hämäräkytkin rajoittaa aikaohjausta.  Jos on valittu ainoastaan toinen "
    "(aikaohjaus tai hämäräkytkin), ohjaa se valoja päälle ja pois. Hämäräkytkin voidaan "
    "toteuttaa joko ON/OFF -tiedolla tai lähetinmittauksella.";
// The texts ending in 1 go to the memo of step 1. General control has none, so its memo stays
// empty.
const char* const kA1 =
    "Valinnalla aikaohjaus ja lämpötilaohjaus, autolämmitys ohjataan päälle aikaohjauksen "
    "mukaan, mikäli lämpötilaohjaus sen sallii. Jos valitaan käyttöön vain toinen (aikaohjaus "
    "tai lämpötilaohjaus), ohjaa se autolämmityksen päälle ja pois.  Valitsemalla käyttöön "
    "ajastinpainike, saa sillä aina autolämmityksen päälle (esim. auton imurointi kesällä).";
const char* const kS1 =
    "Saunan ohjauksessa voidaan käyttää aikaohjausta sekä käsiohjausta (ON- ja OFF-ohjaus). "
    "Käsiohjauksen ON-ohjaus suositellaan toteutettavaksi joko kytkemällä säätimen "
    "ohjauspainike, jolloin säätimen asetusarvoista asetetaan päälläoloaika tai ulkopuolinen "
    "ajastin (munakello).";
const char* const kP1 =
    "Valinnalla aikaohjaus ja rajoittava mittaus (termostaattiohjaus), puhallinta ohjataan "
    "päälle aikaohjauksen mukaan, mikäli rajoittava mittaus sen sallii. Jos valitaan käyttöön "
    "vain toinen (aikaohjaus tai rajoittava mittaus), ohjaa se puhallinta päälle ja pois. "
    "Käyttöön voidaan ottaa myös lukituspiste 1 (OFF-käsky) ja lukituspiste 2 (ON-käsky). "
    "Voimakkain ohjaus on OFF-käsky, sitten ON-käsky ja heikoimpia ovat aikaohjaus ja "
    "rajoittava mittaus.";
// The texts ending in 2 explain the measurement type on step 4, for the three variants whose route
// goes there.
const char* const kL2 =
    "Hämäräkytkintoimintoa voidaan ohjata mittaukseen kytkettävällä ON/OFF -tiedolla "
    "(ulkopuolinen hämäräkytkin) tai lähetintiedolla. Jos käytetään lähetintietoa, säätimelle "
    "pitää antaa raja-arvo asetusarvona.";
const char* const kA2 =
    "Lämpötilaohjaus otetaan käyttöön valitsemalla mittaustyyppi ja kanava (valitaan "
    "seuraavalla sivulla). Lämpötilarajaa voidaan muuttaa asetusarvoista.";
const char* const kP2 =
    "Rajoittava mittaus otetaan käyttöön valitsemalla mittaustyyppi ja kanava (valitaan "
    "seuraavalla sivulla). Raja-arvoa voidaan muuttaa asetusarvoista.";
// Added after each of the step 4 texts on a line of its own.
const char* const kH =
    "Huom! Jos ohjaavaa tietoa halutaan käyttää väylältä, pitää ensin olla luotuna "
    "väylämittauksen siirto. Väylätiedot siirretään prosentteina tai kosketintietona.";

// The relay's function codes.
constexpr int kFanRelayCode = 28;
// Used by the variants other than the fan when NewFirmware holds.
constexpr int kRelayCode = 29;
// Used by all variants, the fan included, when NewFirmware does not hold.
constexpr int kOldRelayCode = 21;
// Serves both to fill the run-status list and to write the chosen input, so the two cannot drift
// apart.
constexpr int kRunInfoCode = 46;
constexpr int kConflictAlarmCode = 7;
constexpr int kDefaultRouting = 5;
constexpr int kSharedRelayUsage = 21; // relays of other one-relay controls stay offered

// Offered measurement-type rows per variant.
OfferedTypes Offered(std::initializer_list<int> rows) {
    // Turns row numbers into a table of flags: {0, 8} sets entries 0 and 8 to 1 and leaves the
    // rest 0. The numbers index MeasurementTypes too and are not range-checked, so they must lie
    // within the table.
    OfferedTypes offered{};
    for (int r : rows)
        offered[static_cast<size_t>(r)] = 1;
    return offered;
}

} // namespace

// Steps are added in the order of their tabs, and PrevWizardPage relies on it: where it has no
// rule of its own it goes to the tab before. A step added in between changes that route.
TYksireleohjausForm::TYksireleohjausForm(WizardButtons& buttons, const DesignerContext& context,
                                         QWidget* parent)
    : TFunctionPageForm(buttons, context, parent) {
    setObjectName(QStringLiteral("YksireleohjausForm"));

    // Sivu1: the function's name.
    StepParts s1 = AddStep(QStringLiteral("Sivu1"), QStringLiteral("Otsikko1Lbl"),
                           QStringLiteral("ToimintoOtsikko"), QStringLiteral("Toiminnon nimi"));
    Sivu1 = s1.step;
    Otsikko1Lbl = s1.title;
    ToimintoOtsikko = s1.heading;
    ToimintonimiLbl = Label(Sivu1, QStringLiteral("ToimintonimiLbl"),
                            QStringLiteral("Anna toiminnolle nimi (enintään 20 merkkiä):"));
    s1.layout->addWidget(ToimintonimiLbl);
    ToimintakokEdit = Edit(Sivu1, QStringLiteral("ToimintakokEdit"));
    s1.layout->addWidget(ToimintakokEdit);
    Info = Memo(Sivu1, QStringLiteral("Info"));
    s1.layout->addWidget(Info, 1);

    // Sivu2: the controlling relay and its parallel relays.
    StepParts s2 = AddStep(QStringLiteral("Sivu2"), QStringLiteral("Otsikko2Lbl"),
                           QStringLiteral("ReleOtsikko"), QStringLiteral("Releen valinta"));
    Sivu2 = s2.step;
    Otsikko2Lbl = s2.title;
    ReleOtsikko = s2.heading;
    // The helper creates the edit and the combo and hands them back through the members passed to
    // it, so they can be used only after this call.
    PaareleGB = InputGroup(Sivu2, QStringLiteral("PaareleGB"), ReleEdit, QStringLiteral("ReleEdit"),
                           ReleCB, QStringLiteral("ReleCB"), QStringLiteral("Rele:"));
    PaareleGB->setTitle(QStringLiteral("Päärele"));
    s2.layout->addWidget(PaareleGB);
    // The grids on all the steps are given the same Usage object, which is how a LED or relay
    // taken on one step is known on another.
    OrjareleGB = GridGroup(Sivu2, QStringLiteral("OrjareleGB"), QStringLiteral("Rinnakkaisrele"),
                           OrjareleEdit, QStringLiteral("OrjareleEdit"), SlaveRelayBoxes,
                           QStringLiteral("SlaveRelayBoxes"), IndicationGrid::Relays, Usage);
    OrjaReleInfo = Memo(OrjareleGB, QStringLiteral("OrjaReleInfo"));
    OrjaReleInfo->setMaximumHeight(52);
    OrjareleGB->layout()->addWidget(OrjaReleInfo);
    s2.layout->addWidget(OrjareleGB);
    Memo1 = Memo(Sivu2, QStringLiteral("Memo1"),
                 {QStringLiteral("Samassa 3 releen ryhmässä (R1-R3 ja R4-R6) ei saa "),
                  QStringLiteral("käyttää vahva- ja heikkovirtaohjausta yhtäaikaa.")});
    s2.layout->addWidget(Memo1, 1);

    // Sivu3: the relay's LEDs.
    StepParts s3 = AddStep(QStringLiteral("Sivu3"), QStringLiteral("Otsikko3Lbl"),
                           QStringLiteral("ReleIndOtsikko"), QStringLiteral("Releen indikointi"));
    Sivu3 = s3.step;
    Otsikko3Lbl = s3.title;
    ReleIndOtsikko = s3.heading;
    ReleLedIndGB =
        GridGroup(Sivu3, QStringLiteral("ReleLedIndGB"), QStringLiteral("Releen led-indikointi"),
                  ReleIndEdit, QStringLiteral("ReleIndEdit"), RelayLedBoxes,
                  QStringLiteral("RelayLedBoxes"), IndicationGrid::Leds, Usage);
    s3.layout->addWidget(ReleLedIndGB);
    OrjaLedInfo = Memo(Sivu3, QStringLiteral("OrjaLedInfo"));
    s3.layout->addWidget(OrjaLedInfo, 1);

    // Sivu4: the measurement's type.
    StepParts s4 =
        AddStep(QStringLiteral("Sivu4"), QStringLiteral("Otsikko4Lbl"),
                QStringLiteral("MittaustyyppiOtsikko"), QStringLiteral("Mittaustyypin valinta"));
    Sivu4 = s4.step;
    Otsikko4Lbl = s4.title;
    MittaustyyppiOtsikko = s4.heading;
    MittaustyyppiInfo = Memo(Sivu4, QStringLiteral("MittaustyyppiInfo"));
    s4.layout->addWidget(MittaustyyppiInfo, 1);
    MittaustyyppiGB =
        Group(Sivu4, QStringLiteral("MittaustyyppiGB"), QStringLiteral("Mittaustyyppi"));
    auto* typeLayout = Tight(new QVBoxLayout(MittaustyyppiGB));
    MittaustyypitCB = Combo(MittaustyyppiGB, QStringLiteral("MittaustyypitCB"));
    typeLayout->addWidget(MittaustyypitCB);
    s4.layout->addWidget(MittaustyyppiGB);

    // Sivu5: the measurement's input.
    StepParts s5 =
        AddStep(QStringLiteral("Sivu5"), QStringLiteral("Otsikko5Lbl"),
                QStringLiteral("MittaustuloOtsikko"), QStringLiteral("Mittaustulon valinta"));
    Sivu5 = s5.step;
    Otsikko5Lbl = s5.title;
    MittaustuloOtsikko = s5.heading;
    MittaustuloGB = InputGroup(Sivu5, QStringLiteral("MittaustuloGB"), MittausInputEdit,
                               QStringLiteral("MittausInputEdit"), MittausInputCB,
                               QStringLiteral("MittausInputCB"));
    s5.layout->addWidget(MittaustuloGB);
    s5.layout->addStretch(1);

    // Sivu6: the conflict alarm on or off.
    StepParts s6 = AddStep(QStringLiteral("Sivu6"), QStringLiteral("Otsikko6Lbl"),
                           QStringLiteral("RistirOtsikko"), QStringLiteral("Ristiriitahälytys"));
    Sivu6 = s6.step;
    Otsikko6Lbl = s6.title;
    RistirOtsikko = s6.heading;
    RistirInfo = Memo(Sivu6, QStringLiteral("RistirInfo"));
    RistirInfo->setMaximumHeight(70);
    s6.layout->addWidget(RistirInfo);
    RistiriitaHRG = new RadioGroup(
        QStringLiteral("Ristiriitahälytyksen käyttöönotto"),
        {QStringLiteral("Ei ristiriitahälytystä"), QStringLiteral("Ristiriitahälytys käytössä")},
        Sivu6);
    RistiriitaHRG->setObjectName(QStringLiteral("RistiriitaHRG"));
    RistiriitaHRG->SetItemIndex(0);
    s6.layout->addWidget(RistiriitaHRG);
    // Holds the alarm's state out of sight. The radio group writes it, and the step methods and
    // the build read it. It starts unchecked, which agrees with item 0 above.
    RistiriitaHalytysCB = new QCheckBox(Sivu6);
    RistiriitaHalytysCB->setObjectName(QStringLiteral("RistiriitaHalytysCB"));
    RistiriitaHalytysCB->hide();
    s6.layout->addStretch(1);

    // Sivu7: the fan's run status with its LEDs.
    StepParts s7 = AddStep(QStringLiteral("Sivu7"), QStringLiteral("Otsikko7Lbl"),
                           QStringLiteral("KayntiOtsikko"), QStringLiteral("Käyntitieto"));
    Sivu7 = s7.step;
    Otsikko7Lbl = s7.title;
    KayntiOtsikko = s7.heading;
    KTMittaustuloGB = InputGroup(Sivu7, QStringLiteral("KTMittaustuloGB"), KayntimittausInputEdit,
                                 QStringLiteral("KayntimittausInputEdit"), KayntimittausInputCB,
                                 QStringLiteral("KayntimittausInputCB"));
    s7.layout->addWidget(KTMittaustuloGB);
    KayntiLedIndGB = GridGroup(Sivu7, QStringLiteral("KayntiLedIndGB"),
                               QStringLiteral("Kytkimen led-indikointi"), KayntimittausIndEdit,
                               QStringLiteral("KayntimittausIndEdit"), RunInfoLedBoxes,
                               QStringLiteral("RunInfoLedBoxes"), IndicationGrid::Leds, Usage);
    s7.layout->addWidget(KayntiLedIndGB);
    KayntiLedInfo = Memo(Sivu7, QStringLiteral("KayntiLedInfo"));
    s7.layout->addWidget(KayntiLedInfo, 1);

    // Sivu8: who gets the alarm.
    StepParts s8 = AddStep(QStringLiteral("Sivu8"), QStringLiteral("Otsikko8Lbl"),
                           QStringLiteral("HalytysNroOtsikko"), QStringLiteral("Hälytysnumero"));
    Sivu8 = s8.step;
    Otsikko8Lbl = s8.title;
    HalytysNroOtsikko = s8.heading;
    // The helper creates the two radio groups as well and returns the object that later fills them
    // and gives the routing token.
    routing_ =
        RoutingGroups(Sivu8, s8.layout, QStringLiteral("Valitse numero, johon hälytys tehdään!"),
                      HalytysPrioriteettiRG, RajoitusRG, this);

    // Sivu9: the alarm's LEDs and relays.
    StepParts s9 =
        AddStep(QStringLiteral("Sivu9"), QStringLiteral("Otsikko9Lbl"),
                QStringLiteral("HalytysIndOtsikko"), QStringLiteral("Hälytyksen indikointi"));
    Sivu9 = s9.step;
    Otsikko9Lbl = s9.title;
    HalytysIndOtsikko = s9.heading;
    HalIndGB = AlarmIndicationGroup(Sivu9, QStringLiteral("Hälytyksen indikointi"),
                                    RistirHalIndEdit, QStringLiteral("RistirHalIndEdit"),
                                    AlarmLedBoxes, AlarmRelayBoxes, Usage);
    s9.layout->addWidget(HalIndGB);
    HalRLInfo = Memo(Sivu9, QStringLiteral("HalRLInfo"));
    s9.layout->addWidget(HalRLInfo, 1);

    // Sivu10: the alarm's acknowledgement button.
    StepParts s10 =
        AddStep(QStringLiteral("Sivu10"), QStringLiteral("Otsikko9_1lbl"),
                QStringLiteral("HalKuitOtsikko"), QStringLiteral("Hälytyksen kuittaus"));
    Sivu10 = s10.step;
    // From here the number in the title label's name runs one behind that of its step: Sivu11 has
    // Otsikko10Lbl, Sivu12 has Otsikko11Lbl and so on.
    Otsikko9_1lbl = s10.title;
    HalKuitOtsikko = s10.heading;
    HalKuittausGB = InputGroup(Sivu10, QStringLiteral("HalKuittausGB"), HalKuittausInputEdit,
                               QStringLiteral("HalKuittausInputEdit"), HalKuittausInputCB,
                               QStringLiteral("HalKuittausInputCB"));
    s10.layout->addWidget(HalKuittausGB);
    s10.layout->addStretch(1);

    // Sivu11: car heating's timer buttons on or off.
    StepParts s11 = AddStep(QStringLiteral("Sivu11"), QStringLiteral("Otsikko10Lbl"),
                            QStringLiteral("LukitusOtsikko"), QStringLiteral("Lukituskytkimet"));
    Sivu11 = s11.step;
    Otsikko10Lbl = s11.title;
    LukitusOtsikko = s11.heading;
    Rele1LukInfo = Memo(Sivu11, QStringLiteral("Rele1LukInfo"));
    Rele1LukInfo->setMaximumHeight(70);
    s11.layout->addWidget(Rele1LukInfo);
    // Starts with three items, but WriteVariantTexts cuts them to two for car heating, the one
    // variant whose route shows this step. For the others the index still counts, as step 12 reads
    // it to find the next step.
    LukitusKytkinRG =
        new RadioGroup(QStringLiteral("Lukituskytkinten määrä"),
                       {QStringLiteral("Ei lukituskytkimiä"), QStringLiteral("Yksi lukituskytkin"),
                        QStringLiteral("Kaksi lukituskytkintä")},
                       Sivu11);
    LukitusKytkinRG->setObjectName(QStringLiteral("LukitusKytkinRG"));
    s11.layout->addWidget(LukitusKytkinRG);
    s11.layout->addStretch(1);

    // Sivu12 and Sivu13: two switches side by side.
    StepParts s12 = AddStep(QStringLiteral("Sivu12"), QStringLiteral("Otsikko11Lbl"),
                            QStringLiteral("L1Otsikko"), QStringLiteral("OFF-lukituskytkimet"));
    Sivu12 = s12.step;
    Otsikko11Lbl = s12.title;
    L1Otsikko = s12.heading;
    Lukitus1Otsikko3 = Label(Sivu12, QStringLiteral("Lukitus1Otsikko3"));
    s12.layout->addWidget(Lukitus1Otsikko3);
    auto* offRow = new QHBoxLayout;
    // The first list takes the members to be filled and the second their object names, in the same
    // order. Move an entry in one and the other must follow.
    LockSwitchColumn(Sivu12, offRow,
                     {EkaLukituskytkin1, L1KytkinTyyppiRG, L1MittaustuloGB, Lukituskytkin1InputEdit,
                      Lukituskytkin1InputCB, L1LedIndGB, Lukituskytkin1IndEdit, Lock1ALedBoxes},
                     {"EkaLukituskytkin1", "L1KytkinTyyppiRG", "L1MittaustuloGB",
                      "Lukituskytkin1InputEdit", "Lukituskytkin1InputCB", "L1LedIndGB",
                      "Lukituskytkin1IndEdit", "Lock1ALedBoxes"},
                     Usage);
    LockSwitchColumn(Sivu12, offRow,
                     {TokaLukituskytkin1, L1KytkinTyyppiRG2, GroupBox18, Lukituskytkin1InputEdit2,
                      Lukituskytkin1InputCB2, GroupBox17, Lukituskytkin1IndEdit2, Lock1BLedBoxes},
                     {"TokaLukituskytkin1", "L1KytkinTyyppiRG2", "GroupBox18",
                      "Lukituskytkin1InputEdit2", "Lukituskytkin1InputCB2", "GroupBox17",
                      "Lukituskytkin1IndEdit2", "Lock1BLedBoxes"},
                     Usage);
    s12.layout->addLayout(offRow, 1);

    // This step serves two purposes: the ON switches in the other variants and the timer buttons
    // in car heating, where step 12 is passed by.
    StepParts s13 = AddStep(QStringLiteral("Sivu13"), QStringLiteral("Otsikko12Lbl"),
                            QStringLiteral("L2Otsikko"), QStringLiteral("ON-lukituskytkimet"));
    Sivu13 = s13.step;
    Otsikko12Lbl = s13.title;
    L2Otsikko = s13.heading;
    Lukitus2Otsikko3 = Label(Sivu13, QStringLiteral("Lukitus2Otsikko3"));
    s13.layout->addWidget(Lukitus2Otsikko3);
    auto* onRow = new QHBoxLayout;
    LockSwitchColumn(Sivu13, onRow,
                     {EkaLukituskytkin2, L2KytkinTyyppiRG, L2MittaustuloGB, Lukituskytkin2InputEdit,
                      Lukituskytkin2InputCB, L2LedIndGB, Lukituskytkin2IndEdit, Lock2ALedBoxes},
                     {"EkaLukituskytkin2", "L2KytkinTyyppiRG", "L2MittaustuloGB",
                      "Lukituskytkin2InputEdit", "Lukituskytkin2InputCB", "L2LedIndGB",
                      "Lukituskytkin2IndEdit", "Lock2ALedBoxes"},
                     Usage);
    LockSwitchColumn(Sivu13, onRow,
                     {TokaLukituskytkin2, L2KytkinTyyppiRG2, GroupBox19, Lukituskytkin2InputEdit2,
                      Lukituskytkin2InputCB2, GroupBox20, Lukituskytkin2IndEdit2, Lock2BLedBoxes},
                     {"TokaLukituskytkin2", "L2KytkinTyyppiRG2", "GroupBox19",
                      "Lukituskytkin2InputEdit2", "Lukituskytkin2InputCB2", "GroupBox20",
                      "Lukituskytkin2IndEdit2", "Lock2BLedBoxes"},
                     Usage);
    s13.layout->addLayout(onRow, 1);

    // Sivu14: the time program.
    StepParts s14 =
        AddStep(QStringLiteral("Sivu14"), QStringLiteral("Otsikko13Lbl"),
                QStringLiteral("AikaohjOtsikko"), QStringLiteral("Aikaohjelman valinta"));
    Sivu14 = s14.step;
    Otsikko13Lbl = s14.title;
    AikaohjOtsikko = s14.heading;
    Rele1AikohjInfo = Memo(Sivu14, QStringLiteral("Rele1AikohjInfo"));
    Rele1AikohjInfo->setMaximumHeight(52);
    s14.layout->addWidget(Rele1AikohjInfo);
    AikaohjelmaGB = TimeProgramGroup(Sivu14, AikaohjelmatCB, AikaohjelmatEdit);
    s14.layout->addWidget(AikaohjelmaGB);
    s14.layout->addStretch(1);

    // Sivu16: done.
    StepParts s16 =
        AddStep(QStringLiteral("Sivu16"), QStringLiteral("Otsikko15Lbl"),
                QStringLiteral("ValmisOtsikko"), QStringLiteral("Toimintokokonaisuus valmis!"));
    Sivu16 = s16.step;
    Otsikko15Lbl = s16.title;
    ValmisOtsikko = s16.heading;
    YhteenvetoInfo =
        Memo(Sivu16, QStringLiteral("YhteenvetoInfo"),
             {QStringLiteral("Ota toimintakokonaisuus käyttöön valitsemalla Valmis."),
              QStringLiteral("Voit myös selata tekemiäsi valintoja valitsemalla Edellinen.")});
    s16.layout->addWidget(YhteenvetoInfo, 1);

    // The choosers: no input is chosen twice on the page.
    relay_ = new RelayChooser(ReleCB, Usage, {QString(), {kSharedRelayUsage}}, this);
    // The three flags are, in order, whether the input may be left out, whether bus inputs are
    // offered and the fallback. The lock switches and the acknowledgement may be left out; the
    // measurement and the run status may not, as their steps are reached only when they are
    // wanted.
    auto chooser = [this](QComboBox* combo, NameEdit* edit, bool optional, bool withBus,
                          bool fallback) {
        return MakeInputChooser(combo, edit, optional, withBus, fallback, Context, this);
    };
    measurement_ = chooser(MittausInputCB, MittausInputEdit, false, true, true);
    // The run status is the one chooser here that is made without bus inputs.
    runInfo_ = chooser(KayntimittausInputCB, KayntimittausInputEdit, false, false, true);
    lock1A_ = chooser(Lukituskytkin1InputCB, Lukituskytkin1InputEdit, true, true, false);
    lock1B_ = chooser(Lukituskytkin1InputCB2, Lukituskytkin1InputEdit2, true, true, false);
    lock2A_ = chooser(Lukituskytkin2InputCB, Lukituskytkin2InputEdit, true, true, false);
    lock2B_ = chooser(Lukituskytkin2InputCB2, Lukituskytkin2InputEdit2, true, true, false);
    ack_ = chooser(HalKuittausInputCB, HalKuittausInputEdit, true, true, false);
    // Covers inputs on different steps as well, so an input taken for the measurement is not
    // offered for a lock switch or the acknowledgement.
    InputChooser::ExcludeEachOther(
        {measurement_, runInfo_, lock1A_, lock1B_, lock2A_, lock2B_, ack_});

    // Handlers.
    connect(ReleEdit, &QLineEdit::textChanged, OrjareleEdit, &NameEdit::setText);
    // A tick in one of these grids can take or free a relay, so the list of free relays is made
    // again each time.
    for (IndicationGrid* grid : {RelayLedBoxes, RunInfoLedBoxes, AlarmLedBoxes, AlarmRelayBoxes,
                                 Lock1ALedBoxes, Lock1BLedBoxes, Lock2ALedBoxes, Lock2BLedBoxes})
        grid->onChanged = [this](int) { FillFreeRelays(); };
    // Has a handler of its own because a tick here can be refused.
    SlaveRelayBoxes->onChanged = [this](int n) { SlaveRelayChanged(n); };
    // activated is sent for the user's choice and not when code fills the combo, so
    // SetupFunctionPages has to set the first code itself.
    connect(MittaustyypitCB, &QComboBox::activated, this, [this] { MittaustyypitCBChange(); });
    connect(RistiriitaHRG, &RadioGroup::ItemClicked, this, [this] { RistiriitaHRGClick(); });
    // toggled, unlike clicked, is also sent when code changes the box. That is needed here, since
    // the hidden box is changed by RistiriitaHRGClick alone.
    connect(RistiriitaHalytysCB, &QCheckBox::toggled, this,
            [this](bool on) { AlarmStateChanged(on); });
    // The switch type decides the function code the input is listed under, so a new type calls for
    // a new code. The four groups work alike; the first two use the OFF codes and the last two the
    // ON codes.
    connect(L1KytkinTyyppiRG, &RadioGroup::ItemClicked, this,
            [this] { lock1A_->SetCode(OffSwitchCode(L1KytkinTyyppiRG)); });
    connect(L1KytkinTyyppiRG2, &RadioGroup::ItemClicked, this,
            [this] { lock1B_->SetCode(OffSwitchCode(L1KytkinTyyppiRG2)); });
    connect(L2KytkinTyyppiRG, &RadioGroup::ItemClicked, this,
            [this] { lock2A_->SetCode(OnSwitchCode(L2KytkinTyyppiRG)); });
    connect(L2KytkinTyyppiRG2, &RadioGroup::ItemClicked, this,
            [this] { lock2B_->SetCode(OnSwitchCode(L2KytkinTyyppiRG2)); });
    // A switch chosen on a step is taken from its partner's list.
    connect(Lukituskytkin1InputCB, &QComboBox::activated, this, [this] { lock1B_->Refill(); });
    connect(Lukituskytkin1InputCB2, &QComboBox::activated, this, [this] { lock1A_->Refill(); });
    connect(Lukituskytkin2InputCB, &QComboBox::activated, this, [this] { lock2B_->Refill(); });
    connect(Lukituskytkin2InputCB2, &QComboBox::activated, this, [this] { lock2A_->Refill(); });

    MarkFirstStep(Sivu1);
    PageControl1->OnShow(Sivu2, [this] { ReleEdit->setFocus(); });
    // The lists are filled as late as this so that they reflect the choices made on the steps
    // before.
    RefillOnShow(*PageControl1, Sivu5, MittausInputEdit, {measurement_});
    RefillOnShow(*PageControl1, Sivu7, KayntimittausInputEdit, {runInfo_});
    RefillOnShow(*PageControl1, Sivu10, HalKuittausInputEdit, {ack_});
    // Both switches of the step are refilled together, since each one's choice is kept out of the
    // other's list.
    RefillOnShow(*PageControl1, Sivu12, Lukituskytkin1InputEdit, {lock1A_, lock1B_});
    RefillOnShow(*PageControl1, Sivu13, Lukituskytkin2InputEdit, {lock2A_, lock2B_});
    PageControl1->OnShow(Sivu14, [this] { AikaohjelmatEdit->setFocus(); });
    MarkSummaryStep(Sivu16);
}

// The variant is not stored anywhere but read back from the title on step 1. Changing that label's
// text therefore changes the route through the steps and the code that is built. A text that
// matches none of the five gives Other.
TYksireleohjausForm::Variant TYksireleohjausForm::Kind() const {
    const QString t = Otsikko1Lbl->text();
    if (t == Lighting)
        return Variant::Lighting;
    if (t == CarHeating)
        return Variant::CarHeating;
    if (t == General)
        return Variant::General;
    if (t == Fan)
        return Variant::Fan;
    if (t == Sauna)
        return Variant::Sauna;
    return Variant::Other;
}

// Chooses between the two sets of function codes. Version 243 gets the older set and 244 the
// newer, and 0 counts as new.
bool TYksireleohjausForm::NewFirmware() const {
    const int v = Context.DeviceVersion();
    return v == 0 || v >= 244;
}

// The combo holds just the offered types, so its index is not the row. With rows 0, 8, 9, 11 and
// 12 offered, index 1 stands for row 8. No match gives 0, which the step methods and the build
// treat as no measurement.
int TYksireleohjausForm::MeasurementRow() const {
    return OfferedTypeRow(AllowedTypes, MittaustyypitCB->currentIndex()).value_or(0);
}

// Item 0 is the opening switch. Newer firmware takes 33 for it and 43 for the other type, older
// firmware 70 and 71. The build calls this again, so the written code agrees with the one the list
// was filled by.
int TYksireleohjausForm::OffSwitchCode(const RadioGroup* type) const {
    const bool opening = type->ItemIndex() == 0;
    if (NewFirmware())
        return opening ? 33 : 43;
    return opening ? 70 : 71;
}

// The ON counterpart: 31 and 41 on newer firmware, 72 and 73 on older, the opening type first.
int TYksireleohjausForm::OnSwitchCode(const RadioGroup* type) const {
    const bool opening = type->ItemIndex() == 0;
    if (NewFirmware())
        return opening ? 31 : 41;
    return opening ? 72 : 73;
}

// Must run before the steps are used and before a build, because the choosers and PointTables have
// no tables until then. The order inside counts too: the allowed types come before the combo is
// filled, the title before the variant's texts, and the codes after both.
void TYksireleohjausForm::SetupFunctionPages(const QString& shortName, Tables* tables,
                                             const QString& title, const QString& defaultLongName) {
    ShortName = shortName;
    // Kept as a plain pointer and written to by BuildFunctionEntities, so the tables must live as
    // long as the page is in use.
    PointTables = tables;
    relay_->SetTables(tables);
    for (InputChooser* c : {measurement_, runInfo_, lock1A_, lock1B_, lock2A_, lock2B_, ack_})
        c->SetTables(tables);
    const int version = Context.DeviceVersion();
    // Row 0 is the choice of no measurement. Lighting and car heating keep it for all versions.
    if (title == Lighting) {
        AllowedTypes = Offered({0, 8, 9, 11, 12});
    } else if (title == CarHeating) {
        AllowedTypes = Offered({0, 1, 3, 11, 12});
    } else {
        AllowedTypes = Offered({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        // On versions 1 to 230 the remaining variants lose row 0, so the fan is offered no way to
        // do without a measurement there. General and sauna do not visit the type step. Version 0
        // is left out of the range and keeps the row.
        if (version >= 1 && version <= 230)
            AllowedTypes[0] = 0;
    }
    FillMeasurementTypes(MittaustyypitCB, AllowedTypes, version);
    FillTimePrograms(AikaohjelmatCB, *tables, title == Lighting || title == CarHeating, true, 1);

    // The default name is only a start. On leaving step 1 the name as it then stands is copied to
    // the relay and the time program.
    ToimintakokEdit->setText(defaultLongName);
    KayntimittausInputEdit->setText(QStringLiteral("Käyntitieto"));
    KayntimittausIndEdit->setText(QStringLiteral("Käyntitieto"));
    // These numbered names come first, and WriteVariantTexts below replaces those its variant
    // calls something else. Set after it, they would undo the variant's names.
    const QString off1 = QStringLiteral("OFF-kytkin1"), off2 = QStringLiteral("OFF-kytkin2"),
                  on1 = QStringLiteral("ON-kytkin1"), on2 = QStringLiteral("ON-kytkin2");
    EkaLukituskytkin1->setText(off1);
    TokaLukituskytkin1->setText(off2);
    EkaLukituskytkin2->setText(on1);
    TokaLukituskytkin2->setText(on2);
    Lukituskytkin1InputEdit->setText(off1);
    Lukituskytkin1InputEdit2->setText(off2);
    Lukituskytkin2InputEdit->setText(on1);
    Lukituskytkin2InputEdit2->setText(on2);
    Lukituskytkin1IndEdit->setText(off1);
    Lukituskytkin1IndEdit2->setText(off2);
    Lukituskytkin2IndEdit->setText(on1);
    Lukituskytkin2IndEdit2->setText(on2);
    HalKuittausInputEdit->setText(QStringLiteral("Ristir.häl.kuittaus"));
    RistirHalIndEdit->setText(QStringLiteral("Ristiriitahälytys"));
    // Makes step 12 lead on to step 13, which it skips for index 0. Car heating sets the index
    // back to 0 in WriteVariantTexts.
    LukitusKytkinRG->SetItemIndex(2);

    // For a title outside these five the labels and the variant texts are left as they are.
    if (title == Lighting || title == CarHeating || title == General || title == Fan ||
        title == Sauna) {
        // The labels must be written before the call below, as Kind reads the variant from the
        // first of them.
        for (QLabel* label : {Otsikko1Lbl, Otsikko2Lbl, Otsikko3Lbl, Otsikko4Lbl, Otsikko5Lbl,
                              Otsikko6Lbl, Otsikko7Lbl, Otsikko8Lbl, Otsikko9Lbl, Otsikko9_1lbl,
                              Otsikko10Lbl, Otsikko11Lbl, Otsikko12Lbl, Otsikko13Lbl, Otsikko15Lbl})
            label->setText(title);
        WriteVariantTexts(Kind());
    }

    // The input lists take the codes of the chosen types and firmware.
    measurement_->SetCode(MeasurementTypeCode(MittaustyypitCB, AllowedTypes));
    runInfo_->SetCode(kRunInfoCode);
    ack_->SetCode(Tables::kAckInputCode);
    lock1A_->SetCode(OffSwitchCode(L1KytkinTyyppiRG));
    lock1B_->SetCode(OffSwitchCode(L1KytkinTyyppiRG2));
    lock2A_->SetCode(OnSwitchCode(L2KytkinTyyppiRG));
    lock2B_->SetCode(OnSwitchCode(L2KytkinTyyppiRG2));
    // Lists are filled when their step is shown.
    for (InputChooser* c : {measurement_, runInfo_, lock1A_, lock1B_, lock2A_, lock2B_, ack_})
        c->Forget();
    // An empty combo has index -1, which the build takes as not chosen. Switches on a step that is
    // never shown are thus left out of the code.
    for (QComboBox* combo :
         {MittausInputCB, KayntimittausInputCB, HalKuittausInputCB, Lukituskytkin1InputCB,
          Lukituskytkin1InputCB2, Lukituskytkin2InputCB, Lukituskytkin2InputCB2})
        combo->clear();

    // Comes first because the relay chooser and the grids work from Usage; filling or colouring
    // them earlier would show the state before these tables.
    Usage.Load(*tables);
    FillFreeRelays();
    ReleCBChange();
    Usage.Recolour();

    routing_->Fill(Context, kDefaultRouting);
}

// Writes the texts that depend on the variant. At most one of the flags below is true, and for
// Other none is, so that variant gets the shared texts and an empty memo on step 1.
void TYksireleohjausForm::WriteVariantTexts(Variant v) {
    OrjaReleInfo->setPlainText(kRelayLegend.join(u'\n'));
    OrjaLedInfo->setPlainText(kLedLegend.join(u'\n'));
    ReleOtsikko->setText(QStringLiteral("Ohjaavan releen nimeäminen ja valinta"));
    Rele1AikohjInfo->clear();

    const bool lighting = v == Variant::Lighting, car = v == Variant::CarHeating,
               general = v == Variant::General, sauna = v == Variant::Sauna,
               fan = v == Variant::Fan;
    // Steps 1-5 and 14.
    if (lighting)
        ToimintoOtsikko->setText(
            QStringLiteral("Valojen ohjauksessa voidaan käyttää "
                           "lukituspisteitä, aikaohjausta ja hämäräkytkintä."));
    else if (car)
        ToimintoOtsikko->setText(
            QStringLiteral("Autolämmityksen ohjauksessa voidaan käyttää aikaohjausta, "
                           "lämpötilaohjausta ja erillistä ajastinpainiketta"));
    else if (general)
        ToimintoOtsikko->setText(QStringLiteral(
            "Yleisohjauksen relettä voidaan ohjata aikaohjelmalla, ON-kytkimellä (1/1-teho) ja "
            "OFF-kytkimellä (0-teho). Ohjauksista voimakkain on OFF-kytkin (0-teho), muut "
            "ohjaukset ovat keskenään tasavertaisia."));
    else if (sauna)
        ToimintoOtsikko->setText(QStringLiteral(
            "Saunan ohjauksessa voidaan käyttää aikaohjausta ja käsiohjauspainikkeita (ON/OFF)"));
    else if (fan)
        ToimintoOtsikko->setText(QStringLiteral(
            "Puhallinohjauksessa voidaan käyttää aikaohjausta, rajoittavaa mittausta ja "
            "lukitusohjauksia sekä aktivoida käyttöön ristiriitahälytykset"));
    Info->setPlainText(lighting ? u8(kL1)
                       : car    ? u8(kA1)
                       : sauna  ? u8(kS1)
                       : fan    ? u8(kP1)
                                : QString());
    // General and sauna keep the text given to this memo in the constructor.
    if (lighting || car || fan)
        Memo1->setPlainText(u8(kGroupWarning));
    ReleIndOtsikko->setText(lighting || fan
                                ? QStringLiteral("Ohjaavan releen led-indikoinnin nimeäminen ja "
                                                 "valinta")
                                : QStringLiteral("Ohjaavan releen led-indikoinnin valinta"));
    // These three variants are the ones routed through steps 4 and 5. For the others the time
    // program's heading is all that is set here.
    if (lighting || car || fan) {
        MittaustyyppiOtsikko->setText(
            lighting ? QStringLiteral("Hämäräkytkimen toteuttaminen")
            : car    ? QStringLiteral("Lämpötilaohjauksen toteuttaminen")
                     : QStringLiteral("Rajoittavan mittauksen (termostaattiohjaus) toteuttaminen"));
        MittaustyyppiInfo->setPlainText((lighting ? u8(kL2)
                                         : car    ? u8(kA2)
                                                  : u8(kP2)) +
                                        u'\n' + u8(kH));
        MittaustuloOtsikko->setText(QStringLiteral("Mittauskanavan nimeäminen ja valinta"));
        AikaohjOtsikko->setText(fan ? QStringLiteral("Aikaohjauksen nimeäminen ja käyttöönotto")
                                    : QStringLiteral("Aikaohjauksen nimeäminen ja valinta"));
    } else {
        AikaohjOtsikko->setText(QStringLiteral("Aikaohjauksen nimeäminen ja käyttöönotto"));
    }
    // The name for car heating is a first value: leaving step 4 with a measurement puts the type's
    // name in its place, in all variants but lighting.
    if (lighting)
        MittausInputEdit->setText(QStringLiteral("Hämäräkytkin"));
    else if (car)
        MittausInputEdit->setText(QStringLiteral("Lämpötilamittaus"));

    // The conflict alarm's steps.
    RistirOtsikko->setText(QStringLiteral("Ristiriitahälytyksen käyttöönotto"));
    // The alarm's texts are set for all variants, though the route reaches steps 6 to 10 for the
    // fan alone.
    RistirInfo->setPlainText(QStringLiteral("Ristiriitahälytys annetaan, jos ohjaavan releen tila "
                                            "on eri kuin puhaltimelta mitattava käyntitieto."));
    KayntiOtsikko->setText(QStringLiteral("Käyntitiedon nimeäminen ja mittauskanavan valinta"));
    KayntiLedInfo->setPlainText(kLedLegend.join(u'\n'));
    HalytysNroOtsikko->setText(QStringLiteral("Hälytyksen saajan valinta ristiriitahälytykselle"));
    HalytysIndOtsikko->setText(
        QStringLiteral("Ristiriitahälytyksen led- ja releindikoinnin nimeäminen ja valinta"));
    HalRLInfo->setPlainText(kIndicationLegend.join(u'\n'));
    HalKuitOtsikko->setText(
        QStringLiteral("Hälytysten kuittauspainikkeen nimeäminen ja mittauskanavan valinta. Samaa "
                       "kuittauspainiketta voidaan käyttää myös muiden hälytysten kuittaamiseen."));

    // The lock-switch steps.
    auto names = [](std::initializer_list<NameEdit*> edits, const QString& text) {
        for (NameEdit* e : edits)
            e->setText(text);
    };
    if (car) {
        LukitusKytkinRG->setTitle(QStringLiteral("Ajastinpainike"));
        // With two items, index 0 means no buttons and 1 means buttons. Both timer buttons are
        // then chosen on step 13, so the group does not give their number.
        LukitusKytkinRG->SetItems(
            {QStringLiteral("Ei ajastinpainiketta"), QStringLiteral("Ajastinpainike")});
        // Replaces the index 2 from SetupFunctionPages, which has no item in the shorter list.
        // Index 0 makes step 11 skip step 13 until the user asks for buttons.
        LukitusKytkinRG->SetItemIndex(0);
        LukitusOtsikko->setText(QStringLiteral("Ajastinpainikkeen käyttöönotto"));
        Rele1LukInfo->setPlainText(QStringLiteral(
            "Ajastinpainikkeita voi olla kaksi (valinta seuraavalla sivulla), joista kumpi "
            "tahansa voi ohjata autolämmityksen päälle (esim. fyysinen mittaus ja "
            "väylämittaus)."));
        L2Otsikko->clear();
        Lukitus2Otsikko3->clear();
        EkaLukituskytkin2->setText(QStringLiteral("1. Ajastinpainikkeen valinta"));
        TokaLukituskytkin2->setText(QStringLiteral("2. Ajastinpainikkeen valinta"));
        // The OFF fields get the name too, although car heating does not visit their step.
        names({Lukituskytkin1InputEdit, Lukituskytkin1InputEdit2, Lukituskytkin2InputEdit,
               Lukituskytkin2InputEdit2, Lukituskytkin1IndEdit, Lukituskytkin1IndEdit2,
               Lukituskytkin2IndEdit, Lukituskytkin2IndEdit2},
              QStringLiteral("Ajastinpainike"));
    } else if (lighting || fan) {
        L1Otsikko->setText(QStringLiteral("OFF-lukituskytkimen käyttöönotto"));
        Lukitus1Otsikko3->setText(
            QStringLiteral("(Ohjaus pois päältä käsi- tai väyläohjauksella)"));
        EkaLukituskytkin1->setText(QStringLiteral("1. OFF-kytkimen valinta"));
        TokaLukituskytkin1->setText(QStringLiteral("2. OFF-kytkimen valinta"));
        L2Otsikko->setText(QStringLiteral("ON-lukituskytkimen käyttöönotto"));
        Lukitus2Otsikko3->setText(QStringLiteral("(Ohjaus päälle käsi- tai väyläohjauksella)"));
        EkaLukituskytkin2->setText(QStringLiteral("1. ON-kytkimen valinta"));
        TokaLukituskytkin2->setText(QStringLiteral("2. ON-kytkimen valinta"));
        // Lighting renames the first switch of each step and leaves the second as OFF-kytkin2 or
        // ON-kytkin2. The fan keeps all the numbered names.
        if (lighting) {
            names({Lukituskytkin1InputEdit, Lukituskytkin1IndEdit}, QStringLiteral("OFF-kytkin"));
            names({Lukituskytkin2InputEdit, Lukituskytkin2IndEdit}, QStringLiteral("ON-kytkin"));
        }
    } else if (general || sauna) {
        L1Otsikko->setText(general ? QStringLiteral("OFF-lukituskytkimen käyttöönotto")
                                   : QStringLiteral("OFF-lukituskytkimen käyttöönotto "
                                                    "(OFF-ohjaus laittaa kiukaan pois päältä)"));
        Lukitus1Otsikko3->clear();
        // Emptied in both variants, but general keeps the label's place in the layout while sauna
        // gives it up.
        Lukitus1Otsikko3->setVisible(general);
        EkaLukituskytkin1->setText(QStringLiteral("1. OFF-kytkin"));
        TokaLukituskytkin1->setText(QStringLiteral("2. OFF-kytkin"));
        L2Otsikko->setText(general ? QStringLiteral("ON-lukituskytkimen käyttöönotto")
                                   : QStringLiteral("ON-lukituskytkimen käyttöönotto (ON-ohjaus "
                                                    "laittaa kiukaan päälle)"));
        Lukitus2Otsikko3->clear();
        Lukitus2Otsikko3->setVisible(general);
        EkaLukituskytkin2->setText(QStringLiteral("1. ON-kytkin"));
        TokaLukituskytkin2->setText(QStringLiteral("2. ON-Kytkin"));
        names({Lukituskytkin1InputEdit, Lukituskytkin1InputEdit2, Lukituskytkin1IndEdit,
               Lukituskytkin1IndEdit2},
              QStringLiteral("OFF-kytkin"));
        names({Lukituskytkin2InputEdit, Lukituskytkin2InputEdit2, Lukituskytkin2IndEdit,
               Lukituskytkin2IndEdit2},
              QStringLiteral("ON-kytkin"));
    }
}

// Asks the helper first. A refused tick leaves the choice of parallel relays as it was, so the
// free relays are listed again only after an accepted one.
void TYksireleohjausForm::SlaveRelayChanged(int n) {
    if (!RefuseThirdSlaveRelay(*SlaveRelayBoxes, n, this))
        FillFreeRelays();
}

void TYksireleohjausForm::MittaustyypitCBChange() {
    // Sets the code alone; the list of inputs follows when step 5 is shown.
    measurement_->SetCode(MeasurementTypeCode(MittaustyypitCB, AllowedTypes));
}

void TYksireleohjausForm::RistiriitaHRGClick() {
    // Clicking the item already chosen changes nothing in the box, so no toggled signal follows
    // and AlarmStateChanged does not run again.
    RistiriitaHalytysCB->setChecked(RistiriitaHRG->ItemIndex() == 1);
}

// Switching the alarm on needs no work here, since its lists are filled when their steps are
// shown. Switching it off lets go of the run-status and acknowledgement inputs, which would
// otherwise stay kept out of the lock switches' lists.
void TYksireleohjausForm::AlarmStateChanged(bool on) {
    if (on)
        return;
    // The inputs the alarm held are offered to the first switches again.
    runInfo_->Forget();
    ack_->Forget();
    KayntimittausInputCB->clear();
    HalKuittausInputCB->clear();
    // Must follow the two Forget calls, or the lists would be made while the alarm's inputs still
    // counted as taken.
    lock1A_->Refill();
    lock2A_->Refill();
}

// Moves on from the current step. Lighting goes 1-2-3-4-5-12-13-14-16 and car heating
// 1-2-3-4-5-11-13-14-16. The fan goes 1 to 5, then 6 to 10, 12, 13, 14 and 16, while general and
// sauna go 1-2-3-12-13-14-16. Step 5 is left out without a measurement, steps 7 to 10 without the
// alarm, and car heating's step 13 without timer buttons. PrevWizardPage mirrors these routes, so
// change both together.
void TYksireleohjausForm::NextWizardPage() {
    QWidget* step = PageControl1->ActivePage();
    const Variant v = Kind();
    // Returned from the branches below, so a missing name gives a message and the step stays where
    // it is.
    auto fail = [this](const QString& text) { platform::ui::ShowMessage(text, this); };
    // Shared by steps 4 and 5, because step 4 comes straight here when there is no measurement to
    // choose an input for.
    auto afterMeasurement = [&] {
        PageControl1->ShowStep(v == Variant::CarHeating ? Sivu11
                               : v == Variant::Fan      ? Sivu6
                                                        : Sivu12);
    };
    if (step == Sivu1) {
        if (ToimintakokEdit->text().isEmpty())
            return fail(NameTheFunction);
        // Copied on each pass, so going back to step 1 and on again replaces a relay or time
        // program name edited in between. The parallel relays' name follows through ReleEdit's
        // textChanged signal.
        ReleEdit->setText(ToimintakokEdit->text());
        AikaohjelmatEdit->setText(ToimintakokEdit->text());
        PageControl1->ShowStep(Sivu2);
    } else if (step == Sivu2) {
        if (ReleEdit->text().isEmpty())
            return fail(QStringLiteral("Anna releelle nimi!"));
        // The LED's name is taken over from the relay in the same way each time step 2 is left.
        ReleIndEdit->setText(ReleEdit->text());
        PageControl1->ShowStep(Sivu3);
    } else if (step == Sivu3) {
        // General and sauna have no measurement, so they pass over steps 4 to 11 at once.
        PageControl1->ShowStep(v == Variant::General || v == Variant::Sauna ? Sivu12 : Sivu4);
    } else if (step == Sivu4) {
        if (MeasurementRow() == 0)
            return afterMeasurement();
        // Lighting keeps its own input name whatever the type; the others take the name of the
        // type just chosen.
        if (v != Variant::Lighting)
            MittausInputEdit->setText(MeasurementTypeName(MittaustyypitCB, AllowedTypes));
        PageControl1->ShowStep(Sivu5);
    } else if (step == Sivu5) {
        if (MittausInputEdit->text().isEmpty())
            return fail(NameTheInput);
        afterMeasurement();
    } else if (step == Sivu6) {
        // Read from the hidden box, not from the radio group, so it agrees with what the build
        // will do.
        PageControl1->ShowStep(RistiriitaHalytysCB->isChecked() ? Sivu7 : Sivu12);
    } else if (step == Sivu7) {
        if (KayntimittausInputEdit->text().isEmpty())
            return fail(NameTheInput);
        PageControl1->ShowStep(Sivu8);
    } else if (step == Sivu8) {
        PageControl1->ShowStep(Sivu9);
    } else if (step == Sivu9) {
        PageControl1->ShowStep(Sivu10);
    } else if (step == Sivu10) {
        PageControl1->ShowStep(Sivu12);
    } else if (step == Sivu11) {
        PageControl1->ShowStep(LukitusKytkinRG->ItemIndex() == 0 ? Sivu14 : Sivu13);
    } else if (step == Sivu12) {
        // The name is required even when no switch is chosen on the step. It starts filled in, so
        // this stops only a user who has emptied it.
        if (Lukituskytkin1InputEdit->text().isEmpty())
            return fail(NameTheInput);
        // The variants that come this way still have index 2 from the set-up, so they go to step
        // 13.
        PageControl1->ShowStep(LukitusKytkinRG->ItemIndex() == 0 ? Sivu14 : Sivu13);
    } else if (step == Sivu13) {
        if (Lukituskytkin2InputEdit->text().isEmpty())
            return fail(NameTheInput);
        PageControl1->ShowStep(Sivu14);
    } else if (step == Sivu14) {
        PageControl1->ShowStep(Sivu16);
    }
}

// Works out the way back from the variant and the present answers, not from a record of the steps
// visited. If an answer on an earlier step changes, the way back changes with it.
void TYksireleohjausForm::PrevWizardPage() {
    QWidget* step = PageControl1->ActivePage();
    const Variant v = Kind();
    // Step 5 was passed over when row 0 was chosen, so the way back must pass over it too.
    QWidget* measurementStep = MeasurementRow() == 0 ? Sivu4 : Sivu5;
    if (step == Sivu6 || step == Sivu11) {
        PageControl1->ShowStep(measurementStep);
    } else if (step == Sivu12) {
        // The fan comes here from step 10 with the alarm and from step 6 without it.
        if (v == Variant::Fan)
            PageControl1->ShowStep(RistiriitaHalytysCB->isChecked() ? Sivu10 : Sivu6);
        else if (v == Variant::General || v == Variant::Sauna)
            PageControl1->ShowStep(Sivu3);
        else
            PageControl1->ShowStep(measurementStep);
    } else if (step == Sivu13) {
        PageControl1->ShowStep(v == Variant::CarHeating ? Sivu11 : Sivu12);
    } else if (step == Sivu14) {
        // Without timer buttons step 13 was skipped, so the way back leads to the question itself.
        if (v == Variant::CarHeating)
            PageControl1->ShowStep(LukitusKytkinRG->ItemIndex() == 0 ? Sivu11 : Sivu13);
        else
            PageControl1->ShowStep(Sivu13);
    } else if (step == Sivu16) {
        PageControl1->ShowStep(Sivu14);
    } else if (step != Sivu1) {
        // Covers steps 2 to 5 and 7 to 10, where the previous tab is also the previous step: from
        // Sivu8 the way leads to Sivu7.
        const int index = PageControl1->ActivePageIndex();
        if (index > 0)
            PageControl1->ShowStep(PageControl1->widget(index - 1));
    }
}

// Gives the settings message to be sent to the device, or an empty text when none is called for.
// It needs lighting or car heating, a device version below 230 and combo index 1, the first type
// offered after row 0. For lighting with short name K1 and long name Piha it ends in "ASETUSARVOT:
// K1 Piha: ASARVO=21.0% EROALUE=1.0% TOIMINTA=4". The flag puts asterisks in place of the service
// code and changes nothing else.
QString TYksireleohjausForm::SettingsText(bool maskServiceCode) const {
    const Variant v = Kind();
    if (v != Variant::Lighting && v != Variant::CarHeating)
        return QString();
    if (Context.DeviceVersion() >= 230 || MittaustyypitCB->currentIndex() != 1)
        return QString();
    return Context.DeviceIdentifier() + u' ' +
           (maskServiceCode ? QStringLiteral("****") : Context.ServiceCode()) +
           QStringLiteral(" ASETUSARVOT: ") + ShortName + u' ' + ToimintakokEdit->text() +
           (v == Variant::CarHeating ? QStringLiteral(": ASARVO=5.0C EROALUE=1.0C TOIMINTA=4")
                                     : QStringLiteral(": ASARVO=21.0% EROALUE=1.0% TOIMINTA=4"));
}

// Adds the parts to one function code in a fixed order: relay, time program, LEDs, parallel
// relays, measurement, alarm and locks. Each step that can fail ends the build at once with false,
// and the text in build.failure is shown by the wizard if there is one. The tables written so far
// are not put back here.
bool TYksireleohjausForm::BuildFunctionEntities(PageBuild& build) {
    const Variant v = Kind();
    const QString longName = ToimintakokEdit->text();
    Tables& tables = *PointTables;
    int count = 0;
    // Index 0 of these lists means no switch, and an empty list has index -1, so both count as not
    // chosen.
    auto chosen = [](const QComboBox* combo) { return combo->currentIndex() > 0; };

    // Lock blocks need their program points; refuse before anything is written.
    const bool locks = LockSwitchesInUse();
    if (locks) {
        // A kind needs a block only when both its switches are chosen; a single switch goes into
        // the code directly. Two OFF switches and one ON switch make 1 block, two of each make 2.
        const int blocks =
            (chosen(Lukituskytkin1InputCB) && chosen(Lukituskytkin1InputCB2) ? 1 : 0) +
            (chosen(Lukituskytkin2InputCB) && chosen(Lukituskytkin2InputCB2) ? 1 : 0);
        if (!LockPointsAvailable(tables, blocks)) {
            build.failure = NoFreeProgramPoint;
            return false;
        }
    }

    // The controlling relay, its time program, LEDs and parallel relays.
    EntityCode code(tables, build.failure);
    // The firmware is tested first: below 244, except for 0, even the fan gets 21. On newer
    // firmware the fan gets 28 and the others 29.
    const int relayCode = !NewFirmware()      ? kOldRelayCode
                          : v == Variant::Fan ? kFanRelayCode
                                              : kRelayCode;
    if (!code.Relay(ReleCB->currentText(), relayCode, ReleEdit->text()))
        return false;
    // The combo's text decides. With NotInUse the code gets no time program part, and that is not
    // an error.
    if (AikaohjelmatCB->currentText() != NotInUse &&
        !code.TimeProgram(AikaohjelmatCB->currentText(), 1, AikaohjelmatEdit->text()))
        return false;
    const QString ledFallback = QStringLiteral("Led indikointi");
    // An emptied name field falls back to a general LED name, so the indication is not left
    // nameless. The grids further down do the same with their own fallbacks.
    code.Leds(RelayLedBoxes->Checked(), TextOr(ReleIndEdit, ledFallback));
    code.Relays(SlaveRelayBoxes->Checked(), OrjareleEdit->text());

    // The measurement.
    const int row = MeasurementRow();
    // Row 0 adds nothing. Otherwise the row, not the combo's index, picks the code from
    // MeasurementTypes.
    if (row > 0 &&
        !code.Input(MittausInputCB->currentText(), MeasurementTypes[static_cast<size_t>(row)].code,
                    MittausInputEdit->text()))
        return false;

    // The fan's conflict alarm.
    if (v == Variant::Fan && RistiriitaHalytysCB->isChecked()) {
        // Fails the build, since an alarm without its run status would have nothing to compare the
        // relay with.
        if (!code.Input(KayntimittausInputCB->currentText(), kRunInfoCode,
                        KayntimittausInputEdit->text()))
            return false;
        code.Leds(RunInfoLedBoxes->Checked(), TextOr(KayntimittausIndEdit, ledFallback));
        // Passed on to the wizard, whose CheckFits then counts a slot for an alarm clock that is
        // not there yet.
        build.alarmClock = routing_->RequestsAlarmClock();
        // The run status's LEDs were added after its input, and the alarm's LEDs and relays come
        // after this token. Keep the order, so that each indication follows the part it belongs
        // to.
        code.Append(routing_->Token(kConflictAlarmCode));
        const QString alarmName = TextOr(RistirHalIndEdit, QStringLiteral("Ristiriitahälytys"));
        code.Leds(AlarmLedBoxes->Checked(), alarmName);
        code.Relays(AlarmRelayBoxes->Checked(), alarmName);
        // The acknowledgement may be left unchosen; the build then goes on without it.
        if (!code.OptionalInput(HalKuittausInputCB->currentText(), Tables::kAckInputCode,
                                HalKuittausInputEdit->text()))
            return false;
    }

    // The lock parts: a placeholder per kind, replaced by the single switch or the block.
    if (locks) {
        const QString lockName1 = QStringLiteral("Lukituskytkin 1"),
                      lockName2 = QStringLiteral("Lukituskytkin 2");
        // The block takes the same number as the OFF switch of the second type: 43 on newer
        // firmware, 71 on older. The two empty lists are the switches, filled in by part below.
        LockKind off{QStringLiteral("lukitus1"),
                     NewFirmware() ? QStringLiteral("F43") : QStringLiteral("F71"),
                     {},
                     {},
                     Lukituskytkin1InputEdit->text()};
        // Likewise 41 or 73, the numbers OnSwitchCode gives for the second type.
        LockKind on{QStringLiteral("lukitus2"),
                    NewFirmware() ? QStringLiteral("F41") : QStringLiteral("F73"),
                    {},
                    {},
                    Lukituskytkin2InputEdit->text()};
        // Fills one switch of a kind from its combo, names and LEDs. It is also called for a
        // switch that is not chosen and passes that on, so both switches of a kind are dealt with
        // in the same way.
        auto part = [&](const QComboBox* combo, const NameEdit* name, const NameEdit* ledName,
                        const IndicationGrid* leds, const QString& ledFallback, int switchCode,
                        LockSwitch& result) {
            return code.LockSwitchPart(chosen(combo), combo->currentText(), switchCode,
                                       name->text(), leds->Checked(), TextOr(ledName, ledFallback),
                                       result);
        };
        // Takes the first switch of both kinds before the second of either, and stops at the first
        // failure.
        if (!part(Lukituskytkin1InputCB, Lukituskytkin1InputEdit, Lukituskytkin1IndEdit,
                  Lock1ALedBoxes, lockName1, OffSwitchCode(L1KytkinTyyppiRG), off.first) ||
            !part(Lukituskytkin2InputCB, Lukituskytkin2InputEdit, Lukituskytkin2IndEdit,
                  Lock2ALedBoxes, lockName2, OnSwitchCode(L2KytkinTyyppiRG), on.first) ||
            !part(Lukituskytkin1InputCB2, Lukituskytkin1InputEdit2, Lukituskytkin1IndEdit2,
                  Lock1BLedBoxes, lockName1, OffSwitchCode(L1KytkinTyyppiRG2), off.second) ||
            !part(Lukituskytkin2InputCB2, Lukituskytkin2InputEdit2, Lukituskytkin2IndEdit2,
                  Lock2BLedBoxes, lockName2, OnSwitchCode(L2KytkinTyyppiRG2), on.second))
            return false;
        // Both placeholders go in before either is replaced, which fixes the place of the OFF part
        // ahead of the ON part. A kind with no switch chosen leaves none.
        if (off.Chosen())
            code.Append(off.placeholder);
        if (on.Chosen())
            code.Append(on.placeholder);
        // Both calls work on the same results and count, so entities made for the OFF kind come
        // before those for the ON kind.
        if (!BuildLockKind(off, longName, 0, tables, code.Code(), build.results, count,
                           build.failure) ||
            !BuildLockKind(on, longName, 0, tables, code.Code(), build.results, count,
                           build.failure))
            return false;
    }

    // Comes after the last part has been added, so that the inputs of the locks and the alarm are
    // covered as well.
    code.RemindOfBus(build, Context);
    // Closes the build with the count reached so far. Nothing else in this method sets build.count
    // directly, and the wizard takes a count below 1 as a failed build.
    code.Record(build, count, ShortName, longName);

    const QString settings = SettingsText(false);
    if (!settings.isEmpty()) {
        // The same message is made twice: the masked one is for reading in the notice, and the one
        // with the service code is what the clipboard offer carries.
        const QString shown = SettingsText(true);
        const QString tip = QStringLiteral(
            "VINKKI: Asetusarvo on kopioitu leikepöydälle. Avaa VX310TextBench ja liitä "
            "asetusarvo lähetettäväksi painamalla hiiren oikeaa näppäintä lähetyskentässä "
            "ja valitsemalla liitä. Lähetä viesti, kun olet konfiguroinut laitteen.");
        const QString notice =
            v == Variant::CarHeating
                ? QStringLiteral("HUOM!!! Kun olet konfiguroinut laitteen, muuta autolämmityksen "
                                 "asetusarvot lähettämällä laitteelle seuraava tekstiviesti: ") +
                      shown + QStringLiteral(". Muuten autolämmitys ei toimi oikein. \r\n\r\n")
                : QStringLiteral("HUOM! Kun olet konfiguroinut laitteen, muuta valojenohjauksen "
                                 "asetusarvot lähettämällä laitteelle seuraava tekstiviesti: ") +
                      shown +
                      QStringLiteral(". Aseta 'ASARVO':n arvoksi se valoisuusmittauksen arvo, "
                                     "jonka alapuolella valot sytytetään. \r\n\r\n");
        // Only an offer at this point. The wizard acts on it after the size check, so a function
        // that is refused for lack of room shows no such notice.
        build.clipboardOffer = PageBuild::ClipboardOffer{notice, settings, tip};
    }
    return true;
}

} // namespace designer

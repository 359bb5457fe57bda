/*
 * Builds a six-step wizard page for a burglar alarm and turns the answers into one record. The
 * constructor creates the widgets and input choosers but leaves most headings and all names blank;
 * SetupFunctionPages has to run next, because it supplies the point tables that the choosers and
 * BuildFunctionEntities work on. NextWizardPage and PrevWizardPage then move through the steps by
 * index, with Next holding the user on a step whose required name is empty. BuildFunctionEntities
 * reads the widgets directly, collects the pieces in an EntityCode and records them in slot 0,
 * giving up at the first input that is refused.
 */
#include "designer/creation/TMurtohalytysForm.h"

#include "designer/creation/EntityCode.h"
#include "designer/creation/PageWidgets.h"

#include "platform/ui/MessageBox.h"

#include <QFormLayout>
#include <QVBoxLayout>

namespace designer {

using namespace pagewidgets;

namespace {

constexpr int kDefaultRouting = 4; // immediately to alarm numbers 2 and 3
// Used twice for the loop input: in the chooser's options and again in BuildFunctionEntities. Both
// places have to agree, or the list would be offered for one function and the entity built for
// another. kBypassCode is paired in the same way.
constexpr int kLoopCode = 63;
constexpr int kBypassCode = 62;
constexpr int kBurglarAlarmCode = 3;

} // namespace

// AddStep fixes the order of the steps, and navigation relies on it: Next from index 1 shows
// whichever step was added third. A new step therefore belongs at its place in this sequence. The
// headings get an empty text here and their real one in SetupFunctionPages.
TMurtohalytysForm::TMurtohalytysForm(WizardButtons& buttons, const DesignerContext& context,
                                     QWidget* parent)
    : TFunctionPageForm(buttons, context, parent) {
    setObjectName(QStringLiteral("MurtohalytysForm"));

    StepParts s1 = AddStep(QStringLiteral("Sivu1"), QStringLiteral("Label13"),
                           QStringLiteral("ToimintoOtsikko"), QString());
    Sivu1 = s1.step;
    ToimintoOtsikko = s1.heading;
    s1.layout->addWidget(
        new QLabel(QStringLiteral("Anna toiminnolle nimi (enintään 20 merkkiä):"), Sivu1));
    ToimintakokEdit = Edit(Sivu1, QStringLiteral("ToimintakokEdit"));
    s1.layout->addWidget(ToimintakokEdit);
    MurtoInfo = Memo(Sivu1, QStringLiteral("MurtoInfo"), {});
    s1.layout->addWidget(MurtoInfo, 1);

    // Sivu2: the alarm loop.
    StepParts s2 = AddStep(QStringLiteral("Sivu2"), QStringLiteral("Label3"),
                           QStringLiteral("AnturiOtsikko"), QString());
    Sivu2 = s2.step;
    AnturiOtsikko = s2.heading;
    // InputGroup creates the edit and the combo and hands them back through the two member
    // arguments. These pointers have no value before this call, so nothing may use them earlier.
    MittaustuloGB = InputGroup(Sivu2, QStringLiteral("MittaustuloGB"), MurtohAnturiEdit,
                               QStringLiteral("MurtohAnturiEdit"), MurtohAnturiCB,
                               QStringLiteral("MurtohAnturiCB"));
    s2.layout->addWidget(MittaustuloGB);
    s2.layout->addStretch(1);

    // Sivu3: who gets the alarm.
    StepParts s3 = AddStep(QStringLiteral("Sivu3"), QStringLiteral("Label4"),
                           QStringLiteral("HalytysNroOtsikko"), QString());
    Sivu3 = s3.step;
    HalytysNroOtsikko = s3.heading;
    // The two radio groups come back through the arguments, while the returned box is what the
    // rest of the class talks to: it is filled in SetupFunctionPages and asked for its token in
    // BuildFunctionEntities.
    routing_ = RoutingGroups(Sivu3, s3.layout, QStringLiteral("Hälytysnumero"),
                             HalytysPrioriteettiRG, RajoitusRG, this);

    // Sivu4: the alarm's LEDs and siren relays.
    StepParts s4 = AddStep(QStringLiteral("Sivu4"), QStringLiteral("Label6"),
                           QStringLiteral("HalytysIndOtsikko"), QString());
    Sivu4 = s4.step;
    HalytysIndOtsikko = s4.heading;
    // All three indication grids on this page are built with the same Usage object. It is still
    // unloaded at this point; SetupFunctionPages loads it from the tables.
    HalIndGB =
        GridGroup(Sivu4, QStringLiteral("HalIndGB"), QStringLiteral("Hälytyksen LED-indikointi"),
                  HalIndEdit, QStringLiteral("HalIndEdit"), AlarmLedBoxes,
                  QStringLiteral("AlarmLedBoxes"), IndicationGrid::Leds, Usage);
    s4.layout->addWidget(HalIndGB);
    RLInfo = Memo(Sivu4, QStringLiteral("RLInfo"), {});
    RLInfo->setFixedHeight(50);
    s4.layout->addWidget(RLInfo);
    ReleIndGB =
        Group(Sivu4, QStringLiteral("ReleIndGB"), QStringLiteral("Hälytyksen releindikointi"));
    auto* relays = Tight(new QVBoxLayout(ReleIndGB));
    // The relay grid is created by hand because its group also holds a legend memo beneath it, so
    // the group needs a layout of its own.
    AlarmRelayBoxes = new IndicationGrid(IndicationGrid::Relays, Usage, ReleIndGB);
    AlarmRelayBoxes->setObjectName(QStringLiteral("AlarmRelayBoxes"));
    relays->addWidget(AlarmRelayBoxes);
    ReleInfo = Memo(ReleIndGB, QStringLiteral("ReleInfo"), {});
    ReleInfo->setFixedHeight(50);
    relays->addWidget(ReleInfo);
    s4.layout->addWidget(ReleIndGB);
    s4.layout->setSpacing(2);

    // Sivu5: the bypass switch and its LEDs.
    StepParts s5 = AddStep(QStringLiteral("Sivu5"), QStringLiteral("Label8"),
                           QStringLiteral("MHOnOffOtsikko"), QString());
    Sivu5 = s5.step;
    MHOnOffOtsikko = s5.heading;
    OFMittaustuloGB = InputGroup(Sivu5, QStringLiteral("OFMittaustuloGB"), MurtohOnOffEdit,
                                 QStringLiteral("MurtohOnOffEdit"), MurtohOnOffCB,
                                 QStringLiteral("MurtohOnOffCB"));
    s5.layout->addWidget(OFMittaustuloGB);
    OFLedIndGB =
        GridGroup(Sivu5, QStringLiteral("OFLedIndGB"), QStringLiteral("Kytkimen led-indikointi"),
                  KytkinIndEdit, QStringLiteral("KytkinIndEdit"), SwitchLedBoxes,
                  QStringLiteral("SwitchLedBoxes"), IndicationGrid::Leds, Usage);
    s5.layout->addWidget(OFLedIndGB);
    OFLedInfo = Memo(Sivu5, QStringLiteral("OFLedInfo"), {});
    s5.layout->addWidget(OFLedInfo, 1);

    // Sivu6: done.
    StepParts s6 = AddStep(QStringLiteral("Sivu6"), QStringLiteral("Label9"),
                           QStringLiteral("ValmisOtsikko"), QString());
    Sivu6 = s6.step;
    ValmisOtsikko = s6.heading;
    YhteenvetoInfo = Memo(Sivu6, QStringLiteral("YhteenvetoInfo"),
                          {QStringLiteral("Ota toiminto käyttöön valitsemalla Valmis."),
                           QStringLiteral("Voit myös selata tekemiäsi valintoja valitsemalla "
                                          "Edellinen.")});
    s6.layout->addWidget(YhteenvetoInfo, 1);

    TitleSteps(*PageControl1, Title);

    // The choosers attach to combos and edits that already exist, so this part has to stay below
    // the steps that create them.
    InputChooser::Options loop;
    loop.code = kLoopCode;
    loop.twoCharacterFallback = true;
    loopInput_ = new InputChooser(MurtohAnturiCB, MurtohAnturiEdit, loop, Context, this);
    InputChooser::Options bypass;
    bypass.code = kBypassCode;
    bypass.twoCharacterFallback = true;
    bypassInput_ = new InputChooser(MurtohOnOffCB, MurtohOnOffEdit, bypass, Context, this);
    // Registers the loop and the bypass as a pair, so that one measuring channel is not picked for
    // both. Both choosers must have been created by now.
    InputChooser::ExcludeEachOther({loopInput_, bypassInput_});

    MarkFirstStep(Sivu1);
    // Each input step is tied to its own chooser and name edit, so the free channels are listed
    // anew when the step is shown. This is what lets a choice made on one step affect the list on
    // the other.
    RefillOnShow(*PageControl1, Sivu2, MurtohAnturiEdit, {loopInput_});
    RefillOnShow(*PageControl1, Sivu5, MurtohOnOffEdit, {bypassInput_});
    MarkSummaryStep(Sivu6);
}

// Gives the page its tables, default names and texts. The tables pointer is dereferenced here and
// kept for BuildFunctionEntities, so it must not be null and must outlive the page's use of it.
void TMurtohalytysForm::SetupFunctionPages(const QString& shortName, Tables* tables) {
    ShortName = shortName;
    PointTables = tables;
    // The choosers get their tables before the steps can be browsed, since showing Sivu2 or Sivu5
    // refills their lists.
    loopInput_->SetTables(tables);
    bypassInput_->SetTables(tables);
    Usage.Load(*tables);
    MurtohOnOffEdit->setText(QStringLiteral("Ohisulkija"));
    ToimintakokEdit->setText(QStringLiteral("Murtovalvonta"));
    HalIndEdit->setText(QStringLiteral("Murtovalvonta"));
    KytkinIndEdit->setText(QStringLiteral("Ohisulkija"));
    routing_->Fill(Context, kDefaultRouting);
    ToimintoOtsikko->setText(QStringLiteral(
        "Murtovalvonnan silmukka on viiveellinen (tulo- ja poistumisviive) ja resistiivinen, eli "
        "silmukkaan on asennettava päätevastus (n. 5k). Valvontaa ohjataan päälle ja pois päältä "
        "ohisulkijalla (kosketin kiinni = murtovalvonta pois päältä). Valvontaan voidaan lisätä "
        "myös sireenin ohjaus, tämä tehdään valitsemalla rele hälytyksen indikoinnista."));
    AnturiOtsikko->setText(
        QStringLiteral("Murtovalvontasilmukan nimeäminen ja mittauskanavan valinta"));
    HalytysNroOtsikko->setText(QStringLiteral("Hälytyksen saajan valinta murtohälytykselle"));
    HalytysIndOtsikko->setText(QStringLiteral(
        "Murtohälytyksen led-indikoinnin sekä sireenin ohjausreleen nimeäminen ja valinta"));
    RLInfo->setPlainText(kLedLegend.join(u'\n'));
    ReleInfo->setPlainText(kRelayLegend.join(u'\n'));
    MHOnOffOtsikko->setText(QStringLiteral("Ohisulkijan nimeäminen ja mittauskanavan valinta "
                                           "(ohisulkijan kosketin kiinni = murtovalvonta pois "
                                           "päältä)"));
    OFLedInfo->setPlainText(kLedLegend.join(u'\n'));
    ValmisOtsikko->setText(QStringLiteral("Toiminto valmis!"));
    MurtoInfo->clear();
    MurtohAnturiEdit->setText(QStringLiteral("Murtohälytyssilmukka"));
}

// Checks only the step being left, then advances by one. The routing and indication steps have no
// check, as their choices may stay at the defaults or empty.
void TMurtohalytysForm::NextWizardPage() {
    QWidget* step = PageControl1->ActivePage();
    const auto refuse = [this](const QString& text) { platform::ui::ShowMessage(text, this); };
    if (step == Sivu1 && ToimintakokEdit->text().isEmpty())
        return refuse(NameTheFunction);
    if ((step == Sivu2 && MurtohAnturiEdit->text().isEmpty()) ||
        (step == Sivu5 && MurtohOnOffEdit->text().isEmpty()))
        return refuse(NameTheInput);
    // On the last step index is 5 and count 6, so 5 + 1 < 6 fails and the page stays where it is.
    const int index = PageControl1->ActivePageIndex();
    if (index + 1 < PageControl1->count())
        PageControl1->ShowStep(PageControl1->widget(index + 1));
}

// Going back checks nothing, so a user can leave a step with an empty name; Next will stop there
// again. At index 0 the call does nothing.
void TMurtohalytysForm::PrevWizardPage() {
    const int index = PageControl1->ActivePageIndex();
    if (index > 0)
        PageControl1->ShowStep(PageControl1->widget(index - 1));
}

// The order of the calls on code sets the order of the pieces in the entity: loop input, alarm
// routing, alarm LEDs, relays, bypass input, bypass LEDs. Keep it when adding a piece. EntityCode
// is given build.failure, so a refused input can leave its reason there before false is returned.
bool TMurtohalytysForm::BuildFunctionEntities(PageBuild& build) {
    EntityCode code(*PointTables, build.failure);
    if (!code.Input(MurtohAnturiCB->currentText(), kLoopCode, MurtohAnturiEdit->text()))
        return false;
    // Set before the bypass input is checked, so it can already hold a value when the build
    // returns false.
    build.alarmClock = routing_->RequestsAlarmClock();
    code.Append(routing_->Token(kBurglarAlarmCode));
    // NextWizardPage does not demand an indication name, hence the fallback. LEDs and siren relays
    // share this one name.
    const QString alarmName = TextOr(HalIndEdit, QStringLiteral("Murtovalvonta"));
    code.Leds(AlarmLedBoxes->Checked(), alarmName);
    code.Relays(AlarmRelayBoxes->Checked(), alarmName);
    if (!code.Input(MurtohOnOffCB->currentText(), kBypassCode, MurtohOnOffEdit->text()))
        return false;
    code.Leds(SwitchLedBoxes->Checked(), TextOr(KytkinIndEdit, QStringLiteral("Ohisulkija")));
    code.RemindOfBus(build, Context);
    // Comes last because it stores what has been gathered so far; an early return above leaves
    // slot 0 unrecorded.
    code.Record(build, 0, ShortName, ToimintakokEdit->text());
    return true;
}

} // namespace designer

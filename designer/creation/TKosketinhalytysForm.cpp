/*
 * Runs a wizard page that collects one alarm or LED indication and turns it into a single entity.
 * The constructor builds the steps and couples the input lists; SetupFunctionPages then supplies
 * the point tables, the texts and the title. That title is kept in the step labels and read back
 * through Variant(), which picks the route in NextWizardPage and PrevWizardPage and the parts
 * written by BuildFunctionEntities. Set-up has to come before building, because the build
 * dereferences PointTables, which is null until then.
 */
#include "designer/creation/TKosketinhalytysForm.h"

#include "designer/creation/EntityCode.h"
#include "designer/creation/PageWidgets.h"

#include "platform/ui/MessageBox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace designer {

using namespace pagewidgets;

namespace {

// First line of the design text of KosketinInfo. WriteVariantTexts clears or replaces that memo
// for the titles in the table, so this text stays only for a title without a row.
const QString kFirstLineContact = QStringLiteral("Hälytys annetaan, kun kosketintieto (avautuva "
                                                 "tai sulkeutuva) ");

// Texts that the set-up writes per variant; null keeps the design text.
struct VariantTexts {
    // Key of the row: compared as a whole with the page title, so it must stay equal to the
    // matching title constant of the class.
    const char* title;
    const char* description;  // ToimintoOtsikko
    const char* longName;     // ToimintakokEdit; null: the default long name
    const char* inputHeading; // MittaustuloOtsikko
    const char* routingHeading;
    const char* indicationHeading;
    // True writes kAckHeading over the design heading of the acknowledgement step; false leaves
    // that heading alone.
    bool ackHeading;
    bool contactLeds; // KoskLedIndGB and KoskLedInfo shown
    // Item for the routing box, applied after its Fill and only when it differs from
    // kDefaultRouting.
    int routing;
};

// SetupFunctionPages passes this to Fill for each title; a row with the same number needs no
// second call.
constexpr int kDefaultRouting = 5; // immediately to alarm number 3

const char* const kAckHeading =
    "Hälytysten kuittauspainikkeen nimeäminen ja mittauskanavan valinta. Samaa "
    "kuittauspainiketta voidaan käyttää myös muiden hälytysten kuittaamiseen.";

// One row per variant, filled by position, so a new field in VariantTexts must be added at the
// same place in each row. The door/window row is mostly null because that variant has no alarm
// steps and takes its long name from the caller. Fire supervision is the row with its own routing,
// 2 instead of 5.
const VariantTexts kVariants[] = {
    {"KOSKETINHÄLYTYS",
     "Hälytys tapahtuu joko avautuvalla tai sulkeutuvalla koskettimella. Hälytystä voidaan "
     "indikoida myös releellä (esim. merkkilamppuohjaus). Hälytys voidaan kuitata "
     "tekstiviestillä tai toimintoon liitetyllä kuittauspainikkeella. Huom! Tässä annettavaa "
     "toiminnon nimeä käytetään myös hälytyksen nimenä.",
     "Kosketinhälytys", "Kosketintyypin valinta sekä mittauskanavan nimeäminen ja valinta",
     "Hälytyksen saajan valinta kosketinhälytykselle",
     "Kosketinhälytyksen led- ja releindikoinnin nimeäminen ja valinta", true, false, 5},
    {"PALOVALVONTA",
     "Valvonta tapahtuu avautuvalla (tai poikkeustapauksissa sulkeutuvalla) koskettimella. "
     "Hälytystä voidaan indikoida myös releellä (esim. sireenin ohjaus). Hälytys voidaan kuitata "
     "tekstiviestillä tai toimintoon liitetyllä kuittauspainikkeella, jolloin indikointirele "
     "päästää (esim. sireeni hiljenee), eikä hälytystä lähetetä varanumeroon.",
     "Palovalvonta",
     "Palovaroittimen kosketintyypin valinta sekä mittauskanavan nimeäminen ja valinta",
     "Hälytyksen saajan valinta palohälytykselle",
     "Palohälytyksen led- ja releindikoinnin nimeäminen ja valinta", true, false, 2},
    {"SÄHKÖKATKOVALVONTA",
     "Valvonta tapahtuu laitteen sisäisesti, eli mittauskanavaa ei tarvitse erikseen "
     "määrittää. Hälytys annetaan, kun laitteen käyttöjännite laskee tietyn rajan alle. "
     "Toimintoon voidaan liittää hälytyksenkuittauspainike, jolloin hälytys voidaan kuitata "
     "myös painikkeella, tekstiviestin lisäksi.",
     "Sähkökatko", nullptr, "Hälytyksen saajan valinta sähkökatkohälytykselle",
     "Sähkökatkohälytyksen led-indikoinnin nimeäminen ja valinta", true, true, 5},
    {"'OVI/IKKUNA AUKI'-VALVONTA", nullptr, nullptr, nullptr, nullptr, nullptr, false, true, 5},
};

// Returns a pointer into the static table, so the caller neither owns nor frees it. A title
// without a row gives null, and WriteVariantTexts then leaves the page as it is.
const VariantTexts* FindVariant(const QString& title) {
    for (const VariantTexts& v : kVariants)
        if (title == QString::fromUtf8(v.title))
            return &v;
    return nullptr;
}

// Null means that the design text stays, which lets a row name just the headings it changes.
void SetIf(QLabel* label, const char* text) {
    if (text)
        label->setText(QString::fromUtf8(text));
}

} // namespace

// Creates the widgets first, then the choosers that work on them, then the hooks that run when a
// step is shown. The steps are added in running order, and the wizard buttons' fallback moves by
// one index, so inserting or moving a step changes the route.
TKosketinhalytysForm::TKosketinhalytysForm(WizardButtons& buttons, const DesignerContext& context,
                                           QWidget* parent)
    : TFunctionPageForm(buttons, context, parent) {
    setObjectName(QStringLiteral("KosketinhalytysForm"));

    // Sivu1: the function's name.
    StepParts s1 = AddStep(QStringLiteral("Sivu1"), QStringLiteral("Otsikko1Lbl"),
                           QStringLiteral("ToimintoOtsikko"), QStringLiteral("Toiminnon nimi"));
    Sivu1 = s1.step;
    Otsikko1Lbl = s1.title;
    ToimintoOtsikko = s1.heading;
    KosketinInfo = Memo(Sivu1, QStringLiteral("KosketinInfo"),
                        {kFirstLineContact,
                         QStringLiteral("sitä vaatii. Hälytys lähtee tekstiviestinä "
                                        "määritteltyihin numeroihin. "),
                         QStringLiteral("Kun hälytyksen indikoinniksi valitaan rele, voidaan "
                                        "siihen kytkeä "),
                         QStringLiteral("myös sireeni.")});
    s1.layout->addWidget(
        new QLabel(QStringLiteral("Anna toiminnolle nimi (enintään 20 merkkiä):"), Sivu1));
    ToimintakokEdit = Edit(Sivu1, QStringLiteral("ToimintakokEdit"));
    s1.layout->addWidget(ToimintakokEdit);
    s1.layout->addWidget(KosketinInfo, 1);

    // Sivu2: part of the form, never shown.
    StepParts s2 =
        AddStep(QStringLiteral("Sivu2"), QStringLiteral("Otsikko2Lbl"),
                QStringLiteral("KoskTyypOtsikko"), QStringLiteral("Kosketintyypin valinta"));
    Sivu2 = s2.step;
    Otsikko2Lbl = s2.title;
    KoskTyypOtsikko = s2.heading;
    s2.layout->addStretch(1);

    // Sivu3: the contact's type, input and LEDs.
    StepParts s3 =
        AddStep(QStringLiteral("Sivu3"), QStringLiteral("Otsikko3Lbl"),
                QStringLiteral("MittaustuloOtsikko"), QStringLiteral("Mittaustulon valinta"));
    Sivu3 = s3.step;
    Otsikko3Lbl = s3.title;
    MittaustuloOtsikko = s3.heading;
    KosketintyyppiRG =
        new RadioGroup(QStringLiteral("Kosketintyyppi"),
                       {QStringLiteral("Avautuva"), QStringLiteral("Sulkeutuva")}, Sivu3, 2);
    KosketintyyppiRG->setObjectName(QStringLiteral("KosketintyyppiRG"));
    // Item 0 gives code 64, the same code the contact chooser is created with below, so the two
    // agree before the first click.
    KosketintyyppiRG->SetItemIndex(0);
    Tight(KosketintyyppiRG->layout());
    s3.layout->addWidget(KosketintyyppiRG);
    MittaustuloGB = InputGroup(Sivu3, QStringLiteral("MittaustuloGB"), MittausInputEdit,
                               QStringLiteral("MittausInputEdit"), MittausInputCB,
                               QStringLiteral("MittausInputCB"));
    s3.layout->addWidget(MittaustuloGB);
    // Whether this group is hidden also decides the build: BuildFunctionEntities writes the
    // contact's LEDs unless the group is hidden.
    KoskLedIndGB = GridGroup(Sivu3, QStringLiteral("KoskLedIndGB"),
                             QStringLiteral("Koskettimen led-indikointi"), KytkinIndEdit,
                             QStringLiteral("KytkinIndEdit"), ContactLedBoxes,
                             QStringLiteral("ContactLedBoxes"), IndicationGrid::Leds, Usage);
    s3.layout->addWidget(KoskLedIndGB);
    KoskLedInfo = Memo(Sivu3, QStringLiteral("KoskLedInfo"),
                       {QStringLiteral("Punainen ledi = ledi myös jonkin toisen releen, "),
                        QStringLiteral("kytkimen tai hälytyksen indikoijana")});
    KoskLedInfo->setMaximumHeight(44);
    s3.layout->addWidget(KoskLedInfo);
    s3.layout->addStretch(1);

    // Sivu4: who gets the alarm.
    StepParts s4 =
        AddStep(QStringLiteral("Sivu4"), QStringLiteral("Otsikko5Lbl"),
                QStringLiteral("HalytysNroOtsikko"), QStringLiteral("Hälytysnumeron valinta"));
    Sivu4 = s4.step;
    Otsikko5Lbl = s4.title;
    HalytysNroOtsikko = s4.heading;
    // Fills in both radio group pointers and returns the box that later gives the routing token
    // and tells whether the alarm clock is needed.
    routing_ = RoutingGroups(Sivu4, s4.layout, QStringLiteral("Hälytysnumero"),
                             HalytysPrioriteettiRG, RajoitusRG, this);

    // Sivu5: the alarm's LEDs and relays.
    StepParts s5 = AddStep(QStringLiteral("Sivu5"), QStringLiteral("Otsikko6Lbl"),
                           QStringLiteral("HalytysIndOtsikko"),
                           QStringLiteral("Hälytyksen indikointi ja jatkohälytykset releellä"));
    Sivu5 = s5.step;
    Otsikko6Lbl = s5.title;
    HalytysIndOtsikko = s5.heading;
    // One name field serves both grids, so the alarm's LEDs and relays are written under the same
    // name.
    HalIndGB =
        AlarmIndicationGroup(Sivu5, QStringLiteral("Hälytyksen indikointi"), HalIndEdit,
                             QStringLiteral("HalIndEdit"), AlarmLedBoxes, AlarmRelayBoxes, Usage);
    s5.layout->addWidget(HalIndGB);
    RLInfo = Memo(Sivu5, QStringLiteral("RLInfo"), {});
    s5.layout->addWidget(RLInfo, 1);

    // Sivu6: the acknowledgement button.
    StepParts s6 = AddStep(QStringLiteral("Sivu6"), QStringLiteral("Otsikko7Lbl"),
                           QStringLiteral("HalKuitOtsikko"),
                           QStringLiteral("Hälytyksen kuittauspainikkeen valinta"));
    Sivu6 = s6.step;
    Otsikko7Lbl = s6.title;
    HalKuitOtsikko = s6.heading;
    KuitMittaustuloGB =
        Group(Sivu6, QStringLiteral("KuitMittaustuloGB"), QStringLiteral("Mittaustulo"));
    auto* ackForm = new QFormLayout(KuitMittaustuloGB);
    HalKuittausInputEdit = Edit(KuitMittaustuloGB, QStringLiteral("HalKuittausInputEdit"));
    HalKuittausInputCB = Combo(KuitMittaustuloGB, QStringLiteral("HalKuittausInputCB"));
    ackForm->addRow(QStringLiteral("Nimi:"), HalKuittausInputEdit);
    ackForm->addRow(QStringLiteral("Mittaustulo:"), HalKuittausInputCB);
    s6.layout->addWidget(KuitMittaustuloGB);
    s6.layout->addStretch(1);

    // Sivu7: done.
    StepParts s7 = AddStep(QStringLiteral("Sivu7"), QStringLiteral("Otsikko8Lbl"),
                           QStringLiteral("ValmisOtsikko"), QStringLiteral("Toiminto valmis!"));
    Sivu7 = s7.step;
    Otsikko8Lbl = s7.title;
    ValmisOtsikko = s7.heading;
    YhteenvetoInfo = Memo(Sivu7, QStringLiteral("YhteenvetoInfo"),
                          {QStringLiteral("Ota toiminto käyttöön valitsemalla Valmis."),
                           QStringLiteral("Voit myös selata tekemiäsi valintoja valitsemalla "
                                          "Edellinen.")});
    s7.layout->addWidget(YhteenvetoInfo, 1);

    // The contact list has no "not in use" item, since a variant that shows it needs an input. The
    // acknowledgement list starts with NotInUse, which makes leaving the button out a valid
    // choice.
    InputChooser::Options contact;
    contact.code = 64;
    contact.twoCharacterFallback = true;
    contactInput_ = new InputChooser(MittausInputCB, MittausInputEdit, contact, Context, this);
    InputChooser::Options ack;
    ack.firstItem = NotInUse;
    ack.code = Tables::kAckInputCode;
    ackInput_ = new InputChooser(HalKuittausInputCB, HalKuittausInputEdit, ack, Context, this);
    // The contact and the button are picked from the device's inputs, so each list has to take
    // account of what the other has chosen.
    InputChooser::ExcludeEachOther({contactInput_, ackInput_});

    MarkFirstStep(Sivu1);
    // Both input lists are refilled when their step opens, so they reflect choices made on other
    // steps. A step that is never opened does not get this refill, which the build has to allow
    // for.
    RefillOnShow(*PageControl1, Sivu3, MittausInputEdit, {contactInput_});
    RefillOnShow(*PageControl1, Sivu6, HalKuittausInputEdit, {ackInput_});
    MarkSummaryStep(Sivu7);
    // A click on the type already chosen changes nothing.
    connect(KosketintyyppiRG, &RadioGroup::ItemClicked, this, [this] {
        // SetCode drops the chosen input, so it runs only when the type really changes. With
        // "Avautuva" chosen, a second click on it compares 64 with 64 and the input is kept.
        if (ContactCode() != contactInput_->code())
            KosketintyyppiRGClick();
    });
}

// Decides whether the build writes an alarm and whether going back from Sivu7 leads to the
// acknowledgement step. Door/window supervision gives false, and so does a title that matches none
// of the three.
bool TKosketinhalytysForm::HasAlarm() const {
    const QString v = Variant();
    return v == ContactAlarm || v == FireSupervision || v == PowerCutSupervision;
}

// Item 1 gives 65; any other index, including no selection, gives 64. The chooser and the build
// both take the code from here, so the list offered and the code written follow the same choice.
int TKosketinhalytysForm::ContactCode() const {
    return KosketintyyppiRG->ItemIndex() == 1 ? 65 : 64;
}

void TKosketinhalytysForm::KosketintyyppiRGClick() {
    // A new contact type forgets the chosen input and offers those of its code.
    contactInput_->SetCode(ContactCode());
}

// The order matters. The choosers need the tables before the contact list is rebuilt, and the
// routing box must be filled before WriteVariantTexts may override its item. The tables pointer is
// dereferenced here, so it must not be null.
void TKosketinhalytysForm::SetupFunctionPages(const QString& shortName, Tables* tables,
                                              const QString& title,
                                              const QString& defaultLongName) {
    if (title == ContactAlarm || title == FireSupervision)
        KoskLedIndGB->hide();
    // These labels are more than decoration: Variant() reads Otsikko1Lbl, so changing its text
    // later would change the route and the entity that is built.
    for (QLabel* label : {Otsikko1Lbl, Otsikko2Lbl, Otsikko3Lbl, Otsikko5Lbl, Otsikko6Lbl,
                          Otsikko7Lbl, Otsikko8Lbl})
        label->setText(title);
    ShortName = shortName;
    PointTables = tables;
    contactInput_->SetTables(tables);
    ackInput_->SetTables(tables);
    Usage.Load(*tables);
    // Holds for a title without a table row; WriteVariantTexts overwrites it for the known ones.
    ToimintakokEdit->setText(defaultLongName);
    // Run from code to bring the contact list in line with the new tables and the type now
    // selected.
    KosketintyyppiRGClick();
    routing_->Fill(Context, kDefaultRouting);
    HalKuittausInputEdit->setText(QStringLiteral("Hälytyksen kuittaus"));
    WriteVariantTexts(title, defaultLongName);
    RLInfo->setPlainText(kIndicationLegend.join(u'\n'));
    // Hiding the grid does two jobs: the user cannot tick a relay, and the build skips the relays
    // because it tests the same hidden state.
    if (title == PowerCutSupervision)
        AlarmRelayBoxes->hide(); // power cuts are shown on LEDs only
}

// Lays the table row over the design texts. It runs late in the set-up because it replaces the
// default long name and routing written there.
void TKosketinhalytysForm::WriteVariantTexts(const QString& title, const QString& defaultLongName) {
    const VariantTexts* v = FindVariant(title);
    if (!v)
        return;
    SetIf(ToimintoOtsikko, v->description);
    if (title == DoorWindowSupervision)
        KosketinInfo->setPlainText(QStringLiteral("Toimintoon määritelty ledi palaa, kun "
                                                  "ikkunoihin ja\noviin asennetut kytkimet "
                                                  "ovat aktiivisia."));
    else
        KosketinInfo->clear();
    // Fire supervision gets "Palovalvonta" whatever default was passed in, while door/window
    // supervision has null here and keeps the caller's name.
    ToimintakokEdit->setText(v->longName ? QString::fromUtf8(v->longName) : defaultLongName);
    SetIf(MittaustuloOtsikko, v->inputHeading);
    SetIf(HalytysNroOtsikko, v->routingHeading);
    SetIf(HalytysIndOtsikko, v->indicationHeading);
    if (v->ackHeading)
        HalKuitOtsikko->setText(QString::fromUtf8(kAckHeading));
    KoskLedIndGB->setVisible(v->contactLeds);
    KoskLedInfo->setVisible(v->contactLeds);
    // After the routing's own default and its VXnet lock: fire supervision keeps item 2.
    if (v->routing != kDefaultRouting)
        routing_->SetRouting(v->routing);
    // Power-cut supervision measures the device's own supply, so no contact may be left chosen.
    // Its route skips Sivu3, which would fill the list again.
    if (title == PowerCutSupervision)
        MittausInputCB->clear();
}

// Checks the step being left and stays on it when a name is missing. Contact alarm and fire
// supervision go 1, 3, 4, 5, 6, 7; power-cut supervision goes 1, 4, 5, 6, 7; door/window
// supervision goes 1, 3, 7.
void TKosketinhalytysForm::NextWizardPage() {
    QWidget* step = PageControl1->ActivePage();
    const QString v = Variant();
    if (step == Sivu1) {
        if (ToimintakokEdit->text().isEmpty()) {
            platform::ui::ShowMessage(NameTheFunction, this);
            return;
        }
        // The function's name becomes the name of the input, the contact's LEDs and the alarm's
        // indication. This happens each time the user leaves Sivu1 forwards, so it replaces names
        // typed on later steps.
        for (NameEdit* edit : {MittausInputEdit, KytkinIndEdit, HalIndEdit})
            edit->setText(ToimintakokEdit->text());
        PageControl1->ShowStep(v == PowerCutSupervision ? Sivu4 : Sivu3);
    } else if (step == Sivu3) {
        if (MittausInputEdit->text().isEmpty()) {
            platform::ui::ShowMessage(NameTheInput, this);
            return;
        }
        // Door/window supervision makes no alarm, so it goes straight from the contact to the
        // closing step.
        PageControl1->ShowStep(v == FireSupervision || v == ContactAlarm ? Sivu4 : Sivu7);
    } else if (step == Sivu6) {
        // The name is needed only when a button is really chosen; with NotInUse an empty name is
        // accepted.
        if (HalKuittausInputCB->currentText() != NotInUse &&
            HalKuittausInputEdit->text().isEmpty()) {
            platform::ui::ShowMessage(NameTheInput, this);
            return;
        }
        PageControl1->ShowStep(Sivu7);
    } else {
        // Sivu4 and Sivu5 have nothing to check and move on by one index. On the last step the
        // bound makes the call do nothing.
        const int index = PageControl1->ActivePageIndex();
        if (index + 1 < PageControl1->count())
            PageControl1->ShowStep(PageControl1->widget(index + 1));
    }
}

// Mirrors the routes of NextWizardPage without checking names, so an unfinished step can be left
// backwards. A change to one route needs the same change in the other.
void TKosketinhalytysForm::PrevWizardPage() {
    QWidget* step = PageControl1->ActivePage();
    const QString v = Variant();
    // Named explicitly because one index back would open Sivu2, which is not part of any route.
    if (step == Sivu3) {
        PageControl1->ShowStep(Sivu1);
    } else if (step == Sivu4) {
        PageControl1->ShowStep(v == PowerCutSupervision ? Sivu1 : Sivu3);
    } else if (step == Sivu7) {
        PageControl1->ShowStep(HasAlarm() ? Sivu6 : Sivu3);
    } else {
        // Sivu5 and Sivu6 go back by one index; on Sivu1 the index is 0 and nothing happens.
        const int index = PageControl1->ActivePageIndex();
        if (index > 0)
            PageControl1->ShowStep(PageControl1->widget(index - 1));
    }
}

// Appends the parts in the entity's order: input, contact LEDs, alarm routing, alarm LEDs and
// relays, acknowledgement button. An input that cannot be written ends the build with false before
// Record is reached, so no half-made entity is recorded.
bool TKosketinhalytysForm::BuildFunctionEntities(PageBuild& build) {
    const QString v = Variant();
    EntityCode code(*PointTables, build.failure);
    if (v == PowerCutSupervision) {
        code.Append(QStringLiteral("M9F66")); // the device's own supply voltage; no name
    } else {
        if (!code.Input(MittausInputCB->currentText(), ContactCode(), MittausInputEdit->text()))
            return false;
        // isHidden looks at the group's own state. isVisible would not do here, because it is also
        // false whenever another step is on screen, and the LEDs would be lost.
        if (!KoskLedIndGB->isHidden())
            code.Leds(ContactLedBoxes->Checked(),
                      TextOr(KytkinIndEdit, QStringLiteral("Kosketin")));
    }
    // Door/window supervision stops at this point and consists of the input and its LEDs.
    if (HasAlarm()) {
        build.alarmClock = routing_->RequestsAlarmClock();
        code.Append(routing_->Token(1));
        // The name normally comes from Sivu1; the fixed text covers a field that the user has
        // emptied.
        const QString name = TextOr(HalIndEdit, QStringLiteral("Kosketinhälytys"));
        code.Leds(AlarmLedBoxes->Checked(), name);
        if (!AlarmRelayBoxes->isHidden())
            code.Relays(AlarmRelayBoxes->Checked(), name);
        // A list never filled (its step not shown) chooses no button either.
        if (!code.OptionalInput(HalKuittausInputCB->currentText(), Tables::kAckInputCode,
                                HalKuittausInputEdit->text()))
            return false;
    }
    // Both calls come after the last part has been appended, since they deal with the finished
    // code.
    code.RemindOfBus(build, Context);
    code.Record(build, 0, ShortName, ToimintakokEdit->text());
    return true;
}

} // namespace designer

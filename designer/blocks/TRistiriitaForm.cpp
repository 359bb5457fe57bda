/*
 * Assembles a wizard page that gathers two status inputs, an alarm routing and their LEDs and
 * relays, and turns the choices into one coded configuration entity. The constructor only builds
 * widgets and wires signals. SetupFunctionPages must run next, because it supplies the tables, the
 * usage counters, the default texts and the enabled steps that navigation and building rely on.
 * The Next and Previous handlers walk the steps through PageEnabled, and BuildFunctionEntities
 * finally reads the widgets, writes names into the shared tables and appends tokens to the code
 * string in a fixed order.
 */
#include "designer/blocks/TRistiriitaForm.h"

#include "designer/creation/InputToken.h"
#include "designer/creation/PageWidgets.h"
#include "platform/ui/MessageBox.h"

#include <QFormLayout>
#include <QVBoxLayout>

namespace designer {

using namespace pagewidgets;

namespace {

constexpr int kDefaultRouting = 5; // immediately to alarm number 3
constexpr int kConflictAlarmCode = 1;

// The run and contact states that can be compared.
constexpr OfferedTypes kStatusTypes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1};

} // namespace

TRistiriitaForm::TRistiriitaForm(WizardButtons& buttons, const DesignerContext& context,
                                 QWidget* parent)
    : TFunctionPageForm(buttons, context, parent) {
    setObjectName(QStringLiteral("RistiriitaForm"));
    // The title label is numbered from how many titles exist already, so the order of these calls
    // decides the object names. Sivu2 is added without this helper and takes no number: Sivu3 gets
    // Otsikko2Lbl and TabSheet1 gets Otsikko7Lbl.
    auto step = [&](const QString& name, const QString& headingName, const QString& heading) {
        StepParts parts = AddStep(name, QStringLiteral("Otsikko%1Lbl").arg(TitleLabels.size() + 1),
                                  headingName, heading);
        TitleLabels.push_back(parts.title);
        return parts;
    };

    // Sivu1: what the alarm watches, and its name.
    StepParts s1 = step(QStringLiteral("Sivu1"), QStringLiteral("ToimintoOtsikko"), QString());
    Sivu1 = s1.step;
    ToimintoOtsikko = s1.heading;
    s1.layout->addWidget(new QLabel(u8("Anna toiminnolle nimi (enintään 20 merkkiä):"), Sivu1));
    ToimintakokEdit = SlashEdit(Sivu1, QStringLiteral("ToimintakokEdit"));
    s1.layout->addWidget(ToimintakokEdit);
    MittausInfo = Memo(Sivu1, QStringLiteral("MittausInfo"));
    s1.layout->addWidget(MittausInfo, 1);

    // Sivu2: an empty step that is never shown.
    Sivu2 = PageControl1->AddStep(QStringLiteral("Sivu2"));

    // Sivu3 and Sivu4: the two status inputs.
    struct InputStep {
        // References to the form's pointer members, so that what the loop below assigns lands in
        // the members themselves and not in a copy held by this table.
        QWidget*& step;
        QLabel*& heading;
        const char* headingName;
        QComboBox*& types;
        NameEdit*& edit;
        QComboBox*& combo;
        NameEdit*& indication;
        IndicationGrid*& leds;
        int number;
    };
    const InputStep inputs[] = {
        {Sivu3, MittaustyyppiOtsikko, "MittaustyyppiOtsikko", Mittaustyypit1CB, MittausInput1Edit,
         MittausInput1CB, Ind1Edit, Input1LedBoxes, 1},
        {Sivu4, MittaustuloOtsikko, "MittaustuloOtsikko", Mittaustyypit2CB, MittausInput2Edit,
         MittausInput2CB, Ind2Edit, Input2LedBoxes, 2},
    };
    for (const InputStep& in : inputs) {
        const QString n = QString::number(in.number);
        // Input numbers run two behind the step names: input 1 builds Sivu3 and input 2 builds
        // Sivu4.
        StepParts s = step(QStringLiteral("Sivu%1").arg(in.number + 2),
                           QString::fromLatin1(in.headingName), QString());
        in.step = s.step;
        in.heading = s.heading;
        QGroupBox* typeGroup = Group(in.step, QStringLiteral("Mittaustyyppi%1GB").arg(n),
                                     QStringLiteral("Mittaustyyppi"));
        in.types = Combo(typeGroup, QStringLiteral("Mittaustyypit%1CB").arg(n));
        Tight(new QVBoxLayout(typeGroup))->addWidget(in.types);
        QGroupBox* inputGroup =
            Group(in.step, QStringLiteral("Mittaustulo%1GB").arg(n), QStringLiteral("Mittaustulo"));
        auto* form = Tight(new QFormLayout(inputGroup));
        in.edit = SlashEdit(inputGroup, QStringLiteral("MittausInput%1Edit").arg(n));
        in.combo = Combo(inputGroup, QStringLiteral("MittausInput%1CB").arg(n));
        form->addRow(QStringLiteral("Nimi:"), in.edit);
        form->addRow(QStringLiteral("Mittaustulo:"), in.combo);
        s.layout->addWidget(typeGroup);
        s.layout->addWidget(inputGroup);
        QGroupBox* ledGroup =
            Group(in.step, QStringLiteral("LedInd%1GB").arg(n), u8("Koskettimen led-indikointi"));
        in.indication = SlashEdit(ledGroup, QStringLiteral("Ind%1Edit").arg(n));
        // The grid takes the form's single Usage object, as the alarm grids do, so LED use is
        // counted across all of them together.
        in.leds = new IndicationGrid(IndicationGrid::Leds, Usage, ledGroup);
        in.leds->setObjectName(QStringLiteral("Input%1LedBoxes").arg(n));
        NamedGrid(ledGroup, in.indication)->addWidget(in.leds);
        s.layout->addWidget(ledGroup);
        s.layout->addStretch(1);
        // The LED name follows the input name on every change, including the defaults set in
        // SetupFunctionPages. A separate LED name therefore lasts only until the input name is
        // changed again.
        connect(in.edit, &QLineEdit::textChanged, in.indication, &NameEdit::setText);
    }

    // Sivu5: who gets the alarm.
    StepParts s5 = step(QStringLiteral("Sivu5"), QStringLiteral("HalTyyppiOtsikko"), QString());
    Sivu5 = s5.step;
    HalTyyppiOtsikko = s5.heading;
    // Besides returning the routing object, the call receives the two radio group members to set
    // up; RajoitusRG is used directly later, when the page is set up.
    routing_ = RoutingGroups(Sivu5, s5.layout, u8("Hälytysnumero"), HalytysPrioriteettiRG,
                             RajoitusRG, this);

    // Sivu6: the alarm's LEDs and relays.
    StepParts s6 = step(QStringLiteral("Sivu6"), QStringLiteral("HalytysIndOtsikko"), QString());
    Sivu6 = s6.step;
    HalytysIndOtsikko = s6.heading;
    HalIndGB = Group(Sivu6, QStringLiteral("HalIndGB"), u8("Hälytyksen indikointi"));
    HalIndEdit = SlashEdit(HalIndGB, QStringLiteral("HalIndEdit"));
    AlarmGrids(HalIndGB, HalIndEdit, AlarmLedBoxes, AlarmRelayBoxes, Usage);
    s6.layout->addWidget(HalIndGB);
    RLInfo = Memo(Sivu6, QStringLiteral("RLInfo"));
    s6.layout->addWidget(RLInfo, 1);

    // Sivu7: an acknowledgement button that nothing enables and the build does not read.
    StepParts s7 = step(QStringLiteral("Sivu7"), QStringLiteral("HalKuitOtsikko"),
                        u8("Hälytyksen kuittauspainikkeen valinta"));
    Sivu7 = s7.step;
    HalKuitOtsikko = s7.heading;
    s7.layout->addWidget(InputGroup(Sivu7, QStringLiteral("KuitMittaustuloGB"),
                                    HalKuittausInputEdit, QStringLiteral("HalKuittausInputEdit"),
                                    HalKuittausInputCB, QStringLiteral("HalKuittausInputCB")));
    s7.layout->addStretch(1);

    // TabSheet1: done.
    StepParts t1 =
        step(QStringLiteral("TabSheet1"), QStringLiteral("ValmisOtsikko"), u8("Toiminto valmis!"));
    TabSheet1 = t1.step;
    t1.layout->addWidget(Memo(TabSheet1, QStringLiteral("YhteenvetoInfo"),
                              {u8("Ota mittaus käyttöön valitsemalla Valmis."),
                               u8("Voit myös selata tekemiäsi valintoja valitsemalla Edellinen.")}),
                         1);

    // Both type combos get the same list of offered types, so either input may be any of the
    // comparable states, independently of the other.
    types1_ = new MeasurementTypeCombo(Mittaustyypit1CB, kStatusTypes, this);
    types2_ = new MeasurementTypeCombo(Mittaustyypit2CB, kStatusTypes, this);
    InputChooser::Options status;
    status.twoCharacterFallback = true;
    input1_ = new InputChooser(MittausInput1CB, MittausInput1Edit, status, Context, this);
    input2_ = new InputChooser(MittausInput2CB, MittausInput2Edit, status, Context, this);
    // The exclusion is registered in both directions because each call covers one chooser only,
    // and the user can go back and change either input.
    input1_->Exclude(input2_);
    input2_->Exclude(input1_);
    // QComboBox emits activated only for a choice made by the user, not when the list is filled
    // from code. SetupFunctionPages therefore passes the initial codes on itself.
    connect(Mittaustyypit1CB, &QComboBox::activated, this, [this] { Mittaustyypit1CBChange(); });
    connect(Mittaustyypit2CB, &QComboBox::activated, this, [this] { Mittaustyypit2CBChange(); });

    MarkFirstStep(Sivu1);
    // Refilling at each showing lets a list reflect what was chosen on the other input's step in
    // the meantime.
    PageControl1->OnShow(Sivu3, [this] { input1_->Refill(); });
    PageControl1->OnShow(Sivu4, [this] { input2_->Refill(); });
    MarkSummaryStep(TabSheet1);
}

// Prepares the page for one use. The tables must not be null: they are dereferenced here, and the
// pointer is kept for the build, so they have to outlive it.
void TRistiriitaForm::SetupFunctionPages(const QString& shortName, Tables* tables) {
    ShortName = shortName;
    PointTables = tables;
    // The type combos are filled before their codes are read below, so that each chooser starts
    // from the type that is really selected.
    types1_->Fill(Context.DeviceVersion());
    types2_->Fill(Context.DeviceVersion());
    // The lists are filled when their steps are shown.
    input1_->SetCode(types1_->Code());
    input2_->SetCode(types2_->Code());
    input1_->SetTables(tables);
    input2_->SetTables(tables);
    Usage.Load(*tables);
    routing_->Fill(Context, kDefaultRouting);
    RajoitusRG->show();
    // Indexed by step position, in the order the constructor added the steps. Entries 1 and 6 are
    // false, which leaves out Sivu2 and Sivu7: the walk goes from 0 to 2 and from 5 to 7. A step
    // added or moved in the constructor needs the same change here.
    PageEnabled = {true, false, true, true, true, true, false, true};
    // Setting these texts also fills Ind1Edit and Ind2Edit through the textChanged connections.
    MittausInput1Edit->setText(QStringLiteral("Tilatieto 1"));
    MittausInput2Edit->setText(QStringLiteral("Tilatieto 2"));
    for (QLabel* label : TitleLabels)
        label->setText(Title);
    ToimintakokEdit->setText(u8("Rinnankäyttöhälytys"));
    // The alarm's indication name is not connected to the function name, so it gets its default
    // separately and stays as it is when the function is renamed.
    HalIndEdit->setText(u8("Rinnankäyttöhälytys"));
    ToimintoOtsikko->setText(
        u8("Valvonta tapahtuu kahden tilatiedon perusteella. Hälytys annetaan, jos molemmat  "
           "tilatiedot eivät ole samassa tilassa (ON tai OFF). Tilatiedot voidaan kytkeä "
           "mittauskanaviin tai hakea väylältä."));
    MittausInfo->setPlainText(u8("Huom! Jos tilatiedot halutaan väylältä, pitää ensin olla "
                                 "luotuna väylämittauksen siirto."));
    MittaustyyppiOtsikko->setText(
        u8("1. tilatiedon käyttöönotto, mittauskanavan nimeäminen ja valinta"));
    MittaustuloOtsikko->setText(
        u8("2. tilatiedon käyttöönotto, mittauskanavan nimeäminen ja valinta"));
    HalTyyppiOtsikko->setText(u8("Hälytyksen saajan valinta rinnankäyttöhälytykselle"));
    HalytysIndOtsikko->setText(
        u8("Rinnankäyttöhälytyksen led- ja releindikoinnin nimeäminen ja valinta"));
    RLInfo->setPlainText(u8("Musta = Rele tai led vapaasti käytettävissä\n"
                            "Punainen = Rele tai led indikointikäytössä, voidaan ottaa "
                            "rinnakkaisindikointiin\n"
                            "Harmaa = Rele tai led muussa käytössä, käyttö estetty"));
}

// Only the chooser is told of the new type. The build asks the type combo for its code directly,
// so nothing else has to be kept in step.
void TRistiriitaForm::Mittaustyypit1CBChange() {
    input1_->SetCode(types1_->Code());
}

void TRistiriitaForm::Mittaustyypit2CBChange() {
    input2_->SetCode(types2_->Code());
}

void TRistiriitaForm::NextWizardPage() {
    // The function name is the only entry checked on the way forward; a missing input shows up
    // first in the build.
    if (PageControl1->ActivePage() == Sivu1 && ToimintakokEdit->text().isEmpty()) {
        platform::ui::ShowMessage(NameTheFunction, this);
        return;
    }
    const int index = PageControl1->ActivePageIndex();
    const int next = NearestEnabledStep(PageEnabled, index, 1);
    // A result at or past the step count means that no enabled step follows, and the page stays
    // where it is.
    if (next < PageControl1->count())
        PageControl1->ShowStep(PageControl1->widget(next));
}

void TRistiriitaForm::PrevWizardPage() {
    const int index = PageControl1->ActivePageIndex();
    const int previous = NearestEnabledStep(PageEnabled, index, -1);
    // A negative result means that no enabled step precedes this one.
    if (previous >= 0)
        PageControl1->ShowStep(PageControl1->widget(previous));
}

// Returns false with no record stored when there is no free program point or an input yields no
// token. Names go into the tables while the code string grows, not in one go at the end.
bool TRistiriitaForm::BuildFunctionEntities(PageBuild& build) {
    // Takes the lowest free program point. Points are numbered from 1 while the array starts at 0,
    // which leaves 0 to mean that none was found. With points 1 and 2 in use and 3 free, point
    // becomes 3, opoint[2] gets the name and the code begins with CF25O3F65.
    int point = 0;
    for (int n = 1; n <= Tables::kOPointCount && point == 0; ++n)
        if (PointTables->opoint[static_cast<size_t>(n - 1)].usage == 0)
            point = n;
    if (point == 0) {
        build.failure = NoFreeProgramPoint;
        return false;
    }
    PointTables->opoint[static_cast<size_t>(point - 1)].name = BlockName;
    QString code = QStringLiteral("CF25O%1F65").arg(point);
    build.alarmClock = routing_->RequestsAlarmClock();
    code += routing_->Token(kConflictAlarmCode);
    // Appends one token per ticked box and names the matching table entry. LEDs 2 and 5 give D2D5
    // and name led[1] and led[4]; relay 3 gives R3 and names relay[2].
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
    const QString alarmName = HalIndEdit->text().isEmpty() ? BlockName : HalIndEdit->text();
    indicate(AlarmLedBoxes, alarmName);
    indicate(AlarmRelayBoxes, alarmName);
    // One flag serves both inputs, so the bus reminder is added at most once, after the loop.
    bool bus = false;
    const struct {
        QComboBox* combo;
        const MeasurementTypeCombo* type;
        NameEdit* name;
        NameEdit* indication;
        IndicationGrid* leds;
    } inputs[] = {{MittausInput1CB, types1_, MittausInput1Edit, Ind1Edit, Input1LedBoxes},
                  {MittausInput2CB, types2_, MittausInput2Edit, Ind2Edit, Input2LedBoxes}};
    // Each input's token is followed at once by its own LED tokens, before the next input begins.
    // Collecting all LEDs at the end would detach them from their input.
    for (const auto& in : inputs) {
        const QString token = InputToken(in.combo->currentText(), in.type->Code(), in.name->text(),
                                         *PointTables, bus, build.failure);
        // An empty token ends the build. InputToken was handed build.failure for the reason, so no
        // text is set here.
        if (token.isEmpty())
            return false;
        code += token;
        indicate(in.leds,
                 in.indication->text().isEmpty() ? u8("Led-indikointi") : in.indication->text());
    }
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

#include "designer/creation/TMurtohalytysForm.h"
#include "designer/creation/PageWidgets.h"

#include "platform/ui/MessageBox.h"

#include <QFormLayout>
#include <QVBoxLayout>

namespace designer {

using namespace pagewidgets;

namespace {

constexpr int kDefaultRouting = 4; // immediately to alarm numbers 2 and 3
constexpr int kLoopCode = 63;
constexpr int kBypassCode = 62;
constexpr int kBurglarAlarmCode = 3;

} // namespace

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
    MittaustuloGB = Group(Sivu2, QStringLiteral("MittaustuloGB"), QStringLiteral("Mittaustulo"));
    auto* loopForm = Tight(new QFormLayout(MittaustuloGB));
    MurtohAnturiEdit = Edit(MittaustuloGB, QStringLiteral("MurtohAnturiEdit"));
    MurtohAnturiCB = Combo(MittaustuloGB, QStringLiteral("MurtohAnturiCB"));
    loopForm->addRow(QStringLiteral("Nimi:"), MurtohAnturiEdit);
    loopForm->addRow(QStringLiteral("Mittaustulo:"), MurtohAnturiCB);
    s2.layout->addWidget(MittaustuloGB);
    s2.layout->addStretch(1);

    // Sivu3: who gets the alarm.
    StepParts s3 = AddStep(QStringLiteral("Sivu3"), QStringLiteral("Label4"),
                           QStringLiteral("HalytysNroOtsikko"), QString());
    Sivu3 = s3.step;
    HalytysNroOtsikko = s3.heading;
    HalytysPrioriteettiRG = new RadioGroup(QStringLiteral("Hälytysnumero"), {}, Sivu3);
    HalytysPrioriteettiRG->setObjectName(QStringLiteral("HalytysPrioriteettiRG"));
    HalytysPrioriteettiRG->layout()->setSpacing(0);
    s3.layout->addWidget(HalytysPrioriteettiRG);
    RajoitusRG = new RadioGroup(QStringLiteral("Rajoitukset"), RestrictionItems(), Sivu3);
    RajoitusRG->setObjectName(QStringLiteral("RajoitusRG"));
    RajoitusRG->layout()->setSpacing(0);
    RajoitusRG->SetItemIndex(0);
    s3.layout->addWidget(RajoitusRG);
    s3.layout->addStretch(1);
    routing_ = new AlarmRoutingBox(HalytysPrioriteettiRG, RajoitusRG, this);

    // Sivu4: the alarm's LEDs and siren relays.
    StepParts s4 = AddStep(QStringLiteral("Sivu4"), QStringLiteral("Label6"),
                           QStringLiteral("HalytysIndOtsikko"), QString());
    Sivu4 = s4.step;
    HalytysIndOtsikko = s4.heading;
    HalIndGB =
        Group(Sivu4, QStringLiteral("HalIndGB"), QStringLiteral("Hälytyksen LED-indikointi"));
    HalIndEdit = Edit(HalIndGB, QStringLiteral("HalIndEdit"));
    AlarmLedBoxes = new IndicationGrid(IndicationGrid::Leds, Usage, HalIndGB);
    AlarmLedBoxes->setObjectName(QStringLiteral("AlarmLedBoxes"));
    NamedGrid(HalIndGB, HalIndEdit)->addWidget(AlarmLedBoxes);
    s4.layout->addWidget(HalIndGB);
    RLInfo = Memo(Sivu4, QStringLiteral("RLInfo"), {});
    RLInfo->setFixedHeight(50);
    s4.layout->addWidget(RLInfo);
    ReleIndGB =
        Group(Sivu4, QStringLiteral("ReleIndGB"), QStringLiteral("Hälytyksen releindikointi"));
    auto* relays = Tight(new QVBoxLayout(ReleIndGB));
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
    OFMittaustuloGB =
        Group(Sivu5, QStringLiteral("OFMittaustuloGB"), QStringLiteral("Mittaustulo"));
    auto* bypassForm = Tight(new QFormLayout(OFMittaustuloGB));
    MurtohOnOffEdit = Edit(OFMittaustuloGB, QStringLiteral("MurtohOnOffEdit"));
    MurtohOnOffCB = Combo(OFMittaustuloGB, QStringLiteral("MurtohOnOffCB"));
    bypassForm->addRow(QStringLiteral("Nimi:"), MurtohOnOffEdit);
    bypassForm->addRow(QStringLiteral("Mittaustulo:"), MurtohOnOffCB);
    s5.layout->addWidget(OFMittaustuloGB);
    OFLedIndGB =
        Group(Sivu5, QStringLiteral("OFLedIndGB"), QStringLiteral("Kytkimen led-indikointi"));
    KytkinIndEdit = Edit(OFLedIndGB, QStringLiteral("KytkinIndEdit"));
    SwitchLedBoxes = new IndicationGrid(IndicationGrid::Leds, Usage, OFLedIndGB);
    SwitchLedBoxes->setObjectName(QStringLiteral("SwitchLedBoxes"));
    NamedGrid(OFLedIndGB, KytkinIndEdit)->addWidget(SwitchLedBoxes);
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

    for (QWidget* step : {Sivu1, Sivu2, Sivu3, Sivu4, Sivu5, Sivu6})
        for (QLabel* label : step->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->objectName().startsWith(QStringLiteral("Label")))
                label->setText(Title);

    InputChooser::Options loop;
    loop.code = kLoopCode;
    loop.twoCharacterFallback = true;
    loopInput_ = new InputChooser(MurtohAnturiCB, MurtohAnturiEdit, loop, Context, this);
    InputChooser::Options bypass;
    bypass.code = kBypassCode;
    bypass.twoCharacterFallback = true;
    bypassInput_ = new InputChooser(MurtohOnOffCB, MurtohOnOffEdit, bypass, Context, this);
    loopInput_->Exclude(bypassInput_);
    bypassInput_->Exclude(loopInput_);

    MarkFirstStep(Sivu1);
    PageControl1->OnShow(Sivu2, [this] {
        MurtohAnturiEdit->setFocus();
        loopInput_->Refill();
    });
    PageControl1->OnShow(Sivu5, [this] {
        MurtohOnOffEdit->setFocus();
        bypassInput_->Refill();
    });
    MarkSummaryStep(Sivu6);
}

void TMurtohalytysForm::SetupFunctionPages(const QString& shortName, Tables* tables) {
    ShortName = shortName;
    PointTables = tables;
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
    ReleInfo->setPlainText(
        QStringLiteral("Musta = Rele vapaasti käytettävissä\n"
                       "Punainen = Rele indikointikäytössä, voidaan ottaa rinnakkaisindikointiin\n"
                       "Harmaa = Rele muussa käytössä, käyttö estetty"));
    MHOnOffOtsikko->setText(QStringLiteral("Ohisulkijan nimeäminen ja mittauskanavan valinta "
                                           "(ohisulkijan kosketin kiinni = murtovalvonta pois "
                                           "päältä)"));
    OFLedInfo->setPlainText(kLedLegend.join(u'\n'));
    ValmisOtsikko->setText(QStringLiteral("Toiminto valmis!"));
    MurtoInfo->clear();
    MurtohAnturiEdit->setText(QStringLiteral("Murtohälytyssilmukka"));
}

void TMurtohalytysForm::NextWizardPage() {
    QWidget* step = PageControl1->ActivePage();
    const auto refuse = [this](const QString& text) { platform::ui::ShowMessage(text, this); };
    if (step == Sivu1 && ToimintakokEdit->text().isEmpty())
        return refuse(NameTheFunction);
    if ((step == Sivu2 && MurtohAnturiEdit->text().isEmpty()) ||
        (step == Sivu5 && MurtohOnOffEdit->text().isEmpty()))
        return refuse(NameTheInput);
    const int index = PageControl1->ActivePageIndex();
    if (index + 1 < PageControl1->count())
        PageControl1->ShowStep(PageControl1->widget(index + 1));
}

void TMurtohalytysForm::PrevWizardPage() {
    const int index = PageControl1->ActivePageIndex();
    if (index > 0)
        PageControl1->ShowStep(PageControl1->widget(index - 1));
}

QString TMurtohalytysForm::InputToken(const QString& item, int code, const QString& name, bool& bus,
                                      QString& failure) {
    const QString busCode = BusPointCode(item, code, *PointTables, name);
    if (busCode != NotBus) {
        bus = true;
        return busCode;
    }
    const std::optional<int> n = ExtractPointNumber(item);
    if (!n || *n < 1 || *n > 8 || !Tables::IsInputFunctionAllowed(code, *n)) {
        failure = MissingPointMessage(item);
        return QString();
    }
    PointTables->measure[static_cast<size_t>(*n - 1)].name = name;
    return QStringLiteral("M%1F%2").arg(*n).arg(code);
}

bool TMurtohalytysForm::BuildFunctionEntities(PageBuild& build) {
    bool bus = false;
    QString code = InputToken(MurtohAnturiCB->currentText(), kLoopCode, MurtohAnturiEdit->text(),
                              bus, build.failure);
    if (code.isEmpty())
        return false;
    build.alarmClock = routing_->RequestsAlarmClock();
    code += routing_->Token(kBurglarAlarmCode);
    const QString alarmName =
        HalIndEdit->text().isEmpty() ? QStringLiteral("Murtovalvonta") : HalIndEdit->text();
    for (int n : AlarmLedBoxes->Checked()) {
        code += QStringLiteral("D%1").arg(n);
        PointTables->led[static_cast<size_t>(n - 1)].name = alarmName;
    }
    for (int n : AlarmRelayBoxes->Checked()) {
        code += QStringLiteral("R%1").arg(n);
        PointTables->relay[static_cast<size_t>(n - 1)].name = alarmName;
    }
    const QString bypass = InputToken(MurtohOnOffCB->currentText(), kBypassCode,
                                      MurtohOnOffEdit->text(), bus, build.failure);
    if (bypass.isEmpty())
        return false;
    code += bypass;
    const QString switchName =
        KytkinIndEdit->text().isEmpty() ? QStringLiteral("Ohisulkija") : KytkinIndEdit->text();
    for (int n : SwitchLedBoxes->Checked()) {
        code += QStringLiteral("D%1").arg(n);
        PointTables->led[static_cast<size_t>(n - 1)].name = switchName;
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

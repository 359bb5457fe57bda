#include "designer/creation/TKosteusvalvontaForm.h"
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
constexpr int kSensorCode = 10;
constexpr int kSwitchCode = 47;
constexpr int kValveRelayCode = 17;

} // namespace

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
    PaareleGB = Group(Sivu2, QStringLiteral("PaareleGB"), QStringLiteral("Päärele"));
    auto* mainForm = Tight(new QFormLayout(PaareleGB));
    ReleEdit = Edit(PaareleGB, QStringLiteral("ReleEdit"));
    ReleCB = Combo(PaareleGB, QStringLiteral("ReleCB"));
    mainForm->addRow(QStringLiteral("Nimi:"), ReleEdit);
    mainForm->addRow(QStringLiteral("Rele:"), ReleCB);
    relayRow->addWidget(PaareleGB, 1);
    OrjareleGB = Group(Sivu2, QStringLiteral("OrjareleGB"), QStringLiteral("Rinnakkaisrele"));
    OrjareleEdit = Edit(OrjareleGB, QStringLiteral("OrjareleEdit"));
    auto* slaves = NamedGrid(OrjareleGB, OrjareleEdit);
    SlaveRelayBoxes = new IndicationGrid(IndicationGrid::Relays, Usage, OrjareleGB);
    SlaveRelayBoxes->setObjectName(QStringLiteral("SlaveRelayBoxes"));
    slaves->addWidget(SlaveRelayBoxes);
    relayRow->addWidget(OrjareleGB, 1);
    s2.layout->addLayout(relayRow);
    OReleInfo = Memo(Sivu2, QStringLiteral("OReleInfo"), {});
    s2.layout->addWidget(OReleInfo, 1);
    auto* warningRow = new QHBoxLayout;
    auto* Image1 = new QLabel(Sivu2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    warningRow->addWidget(Image1, 0, Qt::AlignTop);
    Memo1 = Memo(Sivu2, QStringLiteral("Memo1"),
                 {QStringLiteral("Samaan kolmen releen ryhmään (R1-R3 tai R4-R6) ei saa kytkeä "
                                 "sekaisin heikko- ja vahvavirtaa!")});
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
    RLedIndGB = Group(Sivu3, QStringLiteral("RLedIndGB"), QStringLiteral("Releen led-indikointi"));
    ReleIndEdit = Edit(RLedIndGB, QStringLiteral("ReleIndEdit"));
    RelayLedBoxes = new IndicationGrid(IndicationGrid::Leds, Usage, RLedIndGB);
    RelayLedBoxes->setObjectName(QStringLiteral("RelayLedBoxes"));
    NamedGrid(RLedIndGB, ReleIndEdit)->addWidget(RelayLedBoxes);
    s3.layout->addWidget(RLedIndGB);
    RILedInfo = Memo(Sivu3, QStringLiteral("RILedInfo"), {});
    s3.layout->addWidget(RILedInfo, 1);

    // Sivu4: the leak sensor.
    StepParts s4 = AddStep(QStringLiteral("Sivu4"), QStringLiteral("Label15"),
                           QStringLiteral("KostAntOtsikko"), QString());
    Sivu4 = s4.step;
    KostAntOtsikko = s4.heading;
    MittaustuloGB = Group(Sivu4, QStringLiteral("MittaustuloGB"), QStringLiteral("Mittaustulo"));
    auto* sensorForm = Tight(new QFormLayout(MittaustuloGB));
    KosteusanturiEdit = Edit(MittaustuloGB, QStringLiteral("KosteusanturiEdit"));
    KosteusanturiCB = Combo(MittaustuloGB, QStringLiteral("KosteusanturiCB"));
    sensorForm->addRow(QStringLiteral("Nimi:"), KosteusanturiEdit);
    sensorForm->addRow(QStringLiteral("Mittaustulo:"), KosteusanturiCB);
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
        Group(Sivu5, QStringLiteral("KPMittaustuloGB"), QStringLiteral("Mittaustulo"));
    auto* switchForm = Tight(new QFormLayout(KPMittaustuloGB));
    KP_KytkinEdit = Edit(KPMittaustuloGB, QStringLiteral("KP_KytkinEdit"));
    KP_KytkinCB = Combo(KPMittaustuloGB, QStringLiteral("KP_KytkinCB"));
    switchForm->addRow(QStringLiteral("Nimi:"), KP_KytkinEdit);
    switchForm->addRow(QStringLiteral("Mittaustulo:"), KP_KytkinCB);
    s5.layout->addWidget(KPMittaustuloGB);
    KPLedIndGB =
        Group(Sivu5, QStringLiteral("KPLedIndGB"), QStringLiteral("Kytkimen led-indikointi"));
    KPIndEdit = Edit(KPLedIndGB, QStringLiteral("KPIndEdit"));
    SwitchLedBoxes = new IndicationGrid(IndicationGrid::Leds, Usage, KPLedIndGB);
    SwitchLedBoxes->setObjectName(QStringLiteral("SwitchLedBoxes"));
    NamedGrid(KPLedIndGB, KPIndEdit)->addWidget(SwitchLedBoxes);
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
    KosteusHalytysCB->setChecked(true);
    s6.layout->addWidget(KosteusHalytysCB);
    s6.layout->addStretch(1);

    // Sivu7: who gets the alarm.
    StepParts s7 = AddStep(QStringLiteral("Sivu7"), QStringLiteral("Label2"),
                           QStringLiteral("HalytysNroOtsikko"), QString());
    Sivu7 = s7.step;
    HalytysNroOtsikko = s7.heading;
    HalytysPrioriteettiRG = new RadioGroup(QStringLiteral("Hälytysnumero"), {}, Sivu7);
    HalytysPrioriteettiRG->setObjectName(QStringLiteral("HalytysPrioriteettiRG"));
    HalytysPrioriteettiRG->layout()->setSpacing(0);
    s7.layout->addWidget(HalytysPrioriteettiRG);
    RajoitusRG = new RadioGroup(QStringLiteral("Rajoitukset"), RestrictionItems(), Sivu7);
    RajoitusRG->setObjectName(QStringLiteral("RajoitusRG"));
    RajoitusRG->layout()->setSpacing(0);
    RajoitusRG->SetItemIndex(0);
    s7.layout->addWidget(RajoitusRG);
    s7.layout->addStretch(1);
    routing_ = new AlarmRoutingBox(HalytysPrioriteettiRG, RajoitusRG, this);

    // Sivu8: the alarm's LEDs and relays.
    StepParts s8 = AddStep(QStringLiteral("Sivu8"), QStringLiteral("Label9"),
                           QStringLiteral("HalytysIndOtsikko"), QString());
    Sivu8 = s8.step;
    HalytysIndOtsikko = s8.heading;
    HalIndGB = Group(Sivu8, QStringLiteral("HalIndGB"), QStringLiteral("Hälytyksen indikointi"));
    KostHalIndEdit = Edit(HalIndGB, QStringLiteral("KostHalIndEdit"));
    auto* alarmBoxes = NamedGrid(HalIndGB, KostHalIndEdit);
    AlarmLedBoxes = new IndicationGrid(IndicationGrid::Leds, Usage, HalIndGB);
    AlarmLedBoxes->setObjectName(QStringLiteral("AlarmLedBoxes"));
    alarmBoxes->addWidget(AlarmLedBoxes);
    AlarmRelayBoxes = new IndicationGrid(IndicationGrid::Relays, Usage, HalIndGB);
    AlarmRelayBoxes->setObjectName(QStringLiteral("AlarmRelayBoxes"));
    alarmBoxes->addWidget(AlarmRelayBoxes);
    s8.layout->addWidget(HalIndGB);
    RLInfo = Memo(Sivu8, QStringLiteral("RLInfo"), {});
    s8.layout->addWidget(RLInfo, 1);

    // Sivu9: the acknowledgement button.
    StepParts s9 = AddStep(QStringLiteral("Sivu9"), QStringLiteral("Label8"),
                           QStringLiteral("HalKuitOtsikko"), QString());
    Sivu9 = s9.step;
    HalKuitOtsikko = s9.heading;
    KuitMittaustuloGB =
        Group(Sivu9, QStringLiteral("KuitMittaustuloGB"), QStringLiteral("Mittaustulo"));
    auto* ackForm = Tight(new QFormLayout(KuitMittaustuloGB));
    HalKuittausInputEdit = Edit(KuitMittaustuloGB, QStringLiteral("HalKuittausInputEdit"));
    HalKuittausInputCB = Combo(KuitMittaustuloGB, QStringLiteral("HalKuittausInputCB"));
    ackForm->addRow(QStringLiteral("Nimi:"), HalKuittausInputEdit);
    ackForm->addRow(QStringLiteral("Mittaustulo:"), HalKuittausInputCB);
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

    for (QWidget* step : {Sivu1, Sivu2, Sivu3, Sivu4, Sivu5, Sivu6, Sivu7, Sivu8, Sivu9, Sivu10})
        for (QLabel* label : step->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->objectName().startsWith(QStringLiteral("Label")))
                label->setText(Title);

    RelayChooser::Options valve;
    valve.firstItem = NotInUse;
    valve.shareableCodes = {kValveRelayCode}; // another supervision's valve may be shared
    valve_ = new RelayChooser(ReleCB, Usage, valve, this);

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
    const auto alarmOn = [this] { return KosteusHalytysCB->isChecked(); };
    sensorInput_->Exclude(switchInput_);
    sensorInput_->Exclude(ackInput_, alarmOn);
    switchInput_->Exclude(sensorInput_);
    switchInput_->Exclude(ackInput_, alarmOn);
    ackInput_->Exclude(sensorInput_);
    ackInput_->Exclude(switchInput_);

    // A relay taken for indication leaves the valve list.
    for (IndicationGrid* grid :
         {RelayLedBoxes, SlaveRelayBoxes, SwitchLedBoxes, AlarmLedBoxes, AlarmRelayBoxes})
        grid->onChanged = [this](int) { BoxChanged(); };
    connect(ReleEdit, &QLineEdit::textChanged, OrjareleEdit, &NameEdit::setText);

    MarkFirstStep(Sivu1);
    PageControl1->OnShow(Sivu2, [this] { ReleEdit->setFocus(); });
    PageControl1->OnShow(Sivu4, [this] {
        KosteusanturiEdit->setFocus();
        sensorInput_->Refill();
    });
    PageControl1->OnShow(Sivu5, [this] {
        KP_KytkinEdit->setFocus();
        switchInput_->Refill();
    });
    PageControl1->OnShow(Sivu9, [this] {
        HalKuittausInputEdit->setFocus();
        ackInput_->Refill();
    });
    MarkSummaryStep(Sivu10);
}

void TKosteusvalvontaForm::BoxChanged() {
    valve_->Refill();
    Usage.Recolour();
}

void TKosteusvalvontaForm::SetupFunctionPages(const QString& shortName, Tables* tables) {
    ShortName = shortName;
    PointTables = tables;
    valve_->SetTables(tables);
    sensorInput_->SetTables(tables);
    switchInput_->SetTables(tables);
    ackInput_->SetTables(tables);
    Usage.Load(*tables);
    valve_->Refill();
    valve_->Changed();
    Usage.Recolour();
    ReleEdit->setText(QStringLiteral("Magneettiventtiili"));
    KosteusanturiEdit->setText(QStringLiteral("Vesivuotoanturi"));
    KP_KytkinEdit->setText(QStringLiteral("Kotona-poissa kytkin"));
    HalKuittausInputEdit->setText(QStringLiteral("Hälytyksen kuittauspainike"));
    ToimintakokEdit->setText(QStringLiteral("Vesivuotovalvonta"));
    ReleIndEdit->setText(ReleEdit->text());
    KPIndEdit->setText(KP_KytkinEdit->text());
    KostHalIndEdit->setText(QStringLiteral("Vesivuotohälytys"));
    routing_->Fill(Context, kDefaultRouting);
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
    OReleInfo->setPlainText(
        QStringLiteral("Musta = Rele vapaasti käytettävissä\n"
                       "Punainen = Rele indikointikäytössä, voidaan ottaa rinnakkaisindikointiin\n"
                       "Harmaa = Rele muussa käytössä, käyttö estetty"));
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
    RLInfo->setPlainText(QStringLiteral("Musta = Rele tai led vapaasti käytettävissä\n"
                                        "Punainen = Rele tai led indikointikäytössä, voidaan ottaa "
                                        "rinnakkaisindikointiin\n"
                                        "Harmaa = Rele tai led muussa käytössä, käyttö estetty"));
    HalKuitOtsikko->setText(
        QStringLiteral("Hälytysten kuittauspainikkeen nimeäminen ja mittauskanavan valinta. Samaa "
                       "kuittauspainiketta voidaan käyttää myös muiden hälytysten "
                       "kuittaamiseen."));
    ValmisOtsikko->setText(QStringLiteral("Toimintokokonaisuus valmis!"));
}

void TKosteusvalvontaForm::NextWizardPage() {
    QWidget* step = PageControl1->ActivePage();
    const auto refuse = [this](const QString& text) { platform::ui::ShowMessage(text, this); };
    if (step == Sivu1) {
        if (ToimintakokEdit->text().isEmpty())
            return refuse(NameTheFunction);
        PageControl1->ShowStep(Sivu2);
    } else if (step == Sivu2) {
        if (WithoutValve()) {
            PageControl1->ShowStep(Sivu4);
            return;
        }
        if (ReleEdit->text().isEmpty())
            return refuse(NameTheRelay);
        ReleIndEdit->setText(ReleEdit->text());
        PageControl1->ShowStep(Sivu3);
    } else if (step == Sivu4) {
        if (KosteusanturiEdit->text().isEmpty())
            return refuse(NameTheInput);
        if (WithoutValve()) {
            // Without a valve the alarm is the whole function.
            KosteusHalytysCB->setChecked(true);
            PageControl1->ShowStep(Sivu7);
        } else {
            PageControl1->ShowStep(Sivu5);
        }
    } else if (step == Sivu5) {
        if (KP_KytkinCB->currentText() != NotInUse && KP_KytkinEdit->text().isEmpty())
            return refuse(NameTheInput);
        PageControl1->ShowStep(Sivu6);
    } else if (step == Sivu6) {
        PageControl1->ShowStep(KosteusHalytysCB->isChecked() ? Sivu7 : Sivu10);
    } else if (step == Sivu9) {
        if (HalKuittausInputCB->currentText() != NotInUse && HalKuittausInputEdit->text().isEmpty())
            return refuse(NameTheInput);
        PageControl1->ShowStep(Sivu10);
    } else {
        const int index = PageControl1->ActivePageIndex();
        if (index + 1 < PageControl1->count())
            PageControl1->ShowStep(PageControl1->widget(index + 1));
    }
}

void TKosteusvalvontaForm::PrevWizardPage() {
    QWidget* step = PageControl1->ActivePage();
    if (step == Sivu4) {
        PageControl1->ShowStep(WithoutValve() ? Sivu2 : Sivu3);
    } else if (step == Sivu7) {
        PageControl1->ShowStep(WithoutValve() ? Sivu4 : Sivu6);
    } else if (step == Sivu10) {
        PageControl1->ShowStep(KosteusHalytysCB->isChecked() ? Sivu9 : Sivu6);
    } else {
        const int index = PageControl1->ActivePageIndex();
        if (index > 0)
            PageControl1->ShowStep(PageControl1->widget(index - 1));
    }
}

QString TKosteusvalvontaForm::InputToken(const QString& item, int code, const QString& name,
                                         bool& bus, QString& failure) {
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

bool TKosteusvalvontaForm::BuildFunctionEntities(PageBuild& build) {
    QString code;
    bool bus = false;
    const auto nameLeds = [&](const IndicationGrid* grid, const QString& name) {
        for (int n : grid->Checked()) {
            code += QStringLiteral("D%1").arg(n);
            PointTables->led[static_cast<size_t>(n - 1)].name = name;
        }
    };
    const auto nameRelays = [&](const IndicationGrid* grid, const QString& name) {
        for (int n : grid->Checked()) {
            code += QStringLiteral("R%1").arg(n);
            PointTables->relay[static_cast<size_t>(n - 1)].name = name;
        }
    };
    if (!WithoutValve()) {
        const std::optional<int> relay = valve_->Relay();
        if (!relay || *relay < 1 || *relay > 6) {
            build.failure = MissingPointMessage(ReleCB->currentText());
            return false;
        }
        code += QStringLiteral("R%1F%2").arg(*relay).arg(kValveRelayCode);
        PointTables->relay[static_cast<size_t>(*relay - 1)].name = ReleEdit->text();
        nameLeds(RelayLedBoxes,
                 ReleIndEdit->text().isEmpty() ? ReleEdit->text() : ReleIndEdit->text());
        nameRelays(SlaveRelayBoxes, OrjareleEdit->text());
    }
    const QString homeAway = KP_KytkinCB->currentText();
    // A list never filled chooses no switch either.
    if (!homeAway.isEmpty() && homeAway != NotInUse && homeAway != NoFreeInputs) {
        const QString token =
            InputToken(homeAway, kSwitchCode, KP_KytkinEdit->text(), bus, build.failure);
        if (token.isEmpty())
            return false;
        code += token;
        nameLeds(SwitchLedBoxes,
                 KPIndEdit->text().isEmpty() ? KP_KytkinEdit->text() : KPIndEdit->text());
    }
    {
        const QString token = InputToken(KosteusanturiCB->currentText(), kSensorCode,
                                         KosteusanturiEdit->text(), bus, build.failure);
        if (token.isEmpty())
            return false;
        code += token;
    }
    if (KosteusHalytysCB->isChecked()) {
        build.alarmClock = routing_->RequestsAlarmClock();
        code += routing_->Token(1);
        const QString name = KostHalIndEdit->text().isEmpty() ? QStringLiteral("Vesivuotohälytys")
                                                              : KostHalIndEdit->text();
        nameLeds(AlarmLedBoxes, name);
        nameRelays(AlarmRelayBoxes, name);
        const QString button = HalKuittausInputCB->currentText();
        if (button.isEmpty()) {
            // The button's step was never shown: its list holds nothing to build from.
            build.failure = MissingPointMessage(button);
            return false;
        }
        if (button != NotInUse && button != NoFreeInputs) {
            const QString token = InputToken(button, Tables::kAckInputCode,
                                             HalKuittausInputEdit->text(), bus, build.failure);
            if (token.isEmpty())
                return false;
            code += token;
        }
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

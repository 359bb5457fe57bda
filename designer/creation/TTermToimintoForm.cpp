/*
 * Builds the thermostat wizard page and turns the user's choices into one function entity. The
 * constructor creates the steps, choosers and handlers; SetupFunctionPages must then supply the
 * tables before a build, which dereferences them. NextWizardPage checks the step on show and picks
 * the following one, PrevWizardPage walks the same path backwards, and both branch on the alarm
 * choice and the device version. Usage holds the LED and relay reservations shared by the grids
 * and the relay list. BuildFunctionEntities finally reads the widgets and records the result, or
 * returns false at the first part that fails.
 */
#include "designer/creation/TTermToimintoForm.h"

#include "designer/creation/EntityCode.h"
#include "designer/creation/PageWidgets.h"
#include "platform/ui/MessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace designer {

using namespace pagewidgets;

namespace {

const char* const kHeatingTitle = "TERMOSTAATTITOIMINTA, LÄMMITYS";
const char* const kCoolingTitle = "TERMOSTAATTITOIMINTA, JÄÄHDYTYS";
// Only Sivu2 and Sivu11 carry this title; WriteTexts gives the other steps the heating or cooling
// title.
const char* const kDesignTitle = "TERMOSTAATTITOIMINTO ";
const char* const kInfo =
    "Mikäli toimintaan on liitetty myös aikaohjelma ja / tai kotona-poissa kytkin, on "
    "käytettävissä kaksi asetusarvoa (yö- ja päiväasetusarvo). Tällöin aikaohjelmalla tai "
    "kotona-poissa kytkimellä valitaan kulloinkin käytössä oleva asetusarvo. Yöasetus on päällä, "
    "mikäli toinen (aikaohjelma tai kotona-poissa kytkin) sitä vaatii. Lisäksi toimintoon "
    "voidaan liittää lämpötilahälytys (ala- ja/tai yläraja) ja kuittauspainike. Hälytys voidaan "
    "kuitata tekstiviestillä tai toimintoon liitetyllä kuittauspainikkeella.";
const char* const kHomeAwayHeating =
    "Kotona-poissa kytkimen käyttöönotto, nimeäminen ja mittauskanavan valinta (Kosketin auki = "
    "poissa tila, jolloin lämpötilan pudotus on päällä)";
const char* const kHomeAwayCooling =
    "Kotona-poissa kytkimen käyttöönotto, nimeäminen ja mittauskanavan valinta (Kosketin auki = "
    "poissa tila, jolloin lämpötilan ohjaus tapahtuu yöasetusarvon mukaan)";

// The input codes serve twice: SetCode passes them to the chooser that lists the inputs, and
// BuildFunctionEntities passes them on with the chosen input. Both places must use the same
// constant. The numbers have meaning only for inputs: 4 and 5 also occur in RelayCode and in
// kAlarmCodes with other roles, so they must not be merged by value.
constexpr int kRoomCode = 5;
constexpr int kOutdoorCode = 4;
constexpr int kHomeAwayCode = 47;
constexpr int kPotentiometerCode = 2;
// The usage goes to FillTimePrograms when the list is filled, the code to EntityCode when the
// entity is built. They are equal but have separate roles.
constexpr int kTimeProgramUsage = 1;
constexpr int kTimeProgramCode = 1;
constexpr int kDefaultRouting = 5;
// The lowest device version that gets the potentiometer step; see OldDevice.
constexpr int kPotentiometerVersion = 240;
// The alarm codes by HalTyyppiCB: low limit, high limit, both.
constexpr int kAlarmCodes[] = {4, 5, 6};

// A relay switched by a thermometer.
QPixmap ThermostatPicture() {
    QPixmap picture(64, 64);
    // A new QPixmap has undefined contents, so the background must be filled before anything is
    // drawn.
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(30, 8, 26, 20);
    p.drawLine(36, 18, 50, 18);
    p.drawRoundedRect(8, 6, 10, 40, 5, 5);
    // The brush is set only now, so that the relay box and the thermometer tube stay hollow and
    // just the bulb is filled. The bulb starts at y = 40 and the tube ends at y = 46, so the bulb
    // covers the tube's lower end.
    p.setBrush(Qt::red);
    p.drawEllipse(5, 40, 16, 16);
    // Joins the tube's right edge, x = 8 + 10 = 18, to the relay box's left edge at x = 30.
    p.drawLine(18, 30, 30, 22);
    return picture;
}

} // namespace

// Creates widgets and connections only. PointTables is still null here, and the input lists stay
// empty until SetupFunctionPages has run and their steps are shown.
TTermToimintoForm::TTermToimintoForm(WizardButtons& buttons, const DesignerContext& context,
                                     QWidget* parent)
    : TFunctionPageForm(buttons, context, parent) {
    setObjectName(QStringLiteral("TermToimintoForm"));

    // Sivu1: the function's name.
    StepParts s1 =
        AddStep(QStringLiteral("Sivu1"), QStringLiteral("TermOtsikko1Lbl"),
                QStringLiteral("ToimintoOtsikko"), QStringLiteral("Termostaattitoiminto"));
    Sivu1 = s1.step;
    TermOtsikko1Lbl = s1.title;
    ToimintoOtsikko = s1.heading;
    TermToimInfo = Memo(Sivu1, QStringLiteral("TermToimInfo"));
    s1.layout->addWidget(TermToimInfo, 1);
    ToimintonimiLbl = Label(Sivu1, QStringLiteral("ToimintonimiLbl"),
                            QStringLiteral("Anna toiminnolle nimi (enintään 20 merkkiä):"));
    s1.layout->addWidget(ToimintonimiLbl);
    ToimintakokEdit = Edit(Sivu1, QStringLiteral("ToimintakokEdit"));
    ToimintakokEdit->setText(QStringLiteral("Termostaattitoiminto"));
    s1.layout->addWidget(ToimintakokEdit);

    // Sivu2: heating or cooling, set by the leaf.
    StepParts s2 =
        AddStep(QStringLiteral("Sivu2"), QStringLiteral("TermOtsikko2Lbl"),
                QStringLiteral("LamJaahdOtsikko"), QStringLiteral("Lämmitys vai jäähdytys?"));
    Sivu2 = s2.step;
    TermOtsikko2Lbl = s2.title;
    // WriteTexts leaves this label out, so its text has to be set here.
    TermOtsikko2Lbl->setText(u8(kDesignTitle));
    LamJaahdOtsikko = s2.heading;
    LamJaahdRG =
        new RadioGroup(QString(), {QStringLiteral("Lämmitys"), QStringLiteral("Jäähdytys")}, Sivu2);
    LamJaahdRG->setObjectName(QStringLiteral("LamJaahdRG"));
    LamJaahdRG->SetItemIndex(0);
    s2.layout->addWidget(LamJaahdRG);
    s2.layout->addStretch(1);

    // Sivu3: the relay and its parallel relays.
    StepParts s3 = AddStep(QStringLiteral("Sivu3"), QStringLiteral("TermOtsikko3Lbl"),
                           QStringLiteral("ReleOtsikko"), QStringLiteral("Releen valinta"));
    Sivu3 = s3.step;
    TermOtsikko3Lbl = s3.title;
    ReleOtsikko = s3.heading;
    // InputGroup creates the name field and the combo box as well and hands them back through
    // ReleEdit and ReleCB. Those members are unset before this call, so nothing may use them
    // earlier. The other InputGroup calls work the same way.
    PaareleGB = InputGroup(Sivu3, QStringLiteral("PaareleGB"), ReleEdit, QStringLiteral("ReleEdit"),
                           ReleCB, QStringLiteral("ReleCB"), QStringLiteral("Rele:"));
    PaareleGB->setTitle(QStringLiteral("Päärele"));
    s3.layout->addWidget(PaareleGB);
    OrjareleGB = GridGroup(Sivu3, QStringLiteral("OrjareleGB"), QStringLiteral("Rinnakkaisrele"),
                           OrjareleEdit, QStringLiteral("OrjareleEdit"), SlaveRelayBoxes,
                           QStringLiteral("SlaveRelayBoxes"), IndicationGrid::Relays, Usage);
    s3.layout->addWidget(OrjareleGB);
    OrjaReleInfo = Memo(Sivu3, QStringLiteral("OrjaReleInfo"));
    OrjaReleInfo->setMaximumHeight(56);
    s3.layout->addWidget(OrjaReleInfo);
    auto* warning = new QHBoxLayout;
    Memo1 = Memo(Sivu3, QStringLiteral("Memo1"));
    warning->addWidget(Memo1, 1);
    Image1 = new QLabel(Sivu3);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(ThermostatPicture());
    warning->addWidget(Image1);
    s3.layout->addLayout(warning, 1);
    TermReleInfo = Memo(Sivu3, QStringLiteral("TermReleInfo"));
    // This memo is in no layout. Left visible, it would lie over the step's other widgets in the
    // top left corner.
    TermReleInfo->hide();

    // Sivu4: the relay's LEDs.
    StepParts s4 = AddStep(QStringLiteral("Sivu4"), QStringLiteral("TermOtsikko4Lbl"),
                           QStringLiteral("ReleIndOtsikko"), QStringLiteral("Releen indikointi"));
    Sivu4 = s4.step;
    TermOtsikko4Lbl = s4.title;
    ReleIndOtsikko = s4.heading;
    ReleLedIndGB =
        GridGroup(Sivu4, QStringLiteral("ReleLedIndGB"), QStringLiteral("Releen led-indikointi"),
                  ReleIndEdit, QStringLiteral("ReleIndEdit"), RelayLedBoxes,
                  QStringLiteral("RelayLedBoxes"), IndicationGrid::Leds, Usage);
    s4.layout->addWidget(ReleLedIndGB);
    ReleLedInfo = Memo(Sivu4, QStringLiteral("ReleLedInfo"));
    s4.layout->addWidget(ReleLedInfo, 1);

    // Sivu5: the temperature's range and input.
    StepParts s5 = AddStep(QStringLiteral("Sivu5"), QStringLiteral("TermOtsikko5Lbl"),
                           QStringLiteral("MittaustuloOtsikko"), QStringLiteral("Mittaustulo"));
    Sivu5 = s5.step;
    TermOtsikko5Lbl = s5.title;
    MittaustuloOtsikko = s5.heading;
    MittaustyypitRG = new RadioGroup(QStringLiteral("Mittaustyyppi"),
                                     {QStringLiteral("Huonelämpötila (-10...+150°C)"),
                                      QStringLiteral("Ulkolämpötila (-50...+50°C)")},
                                     Sivu5);
    MittaustyypitRG->setObjectName(QStringLiteral("MittaustyypitRG"));
    MittaustyypitRG->SetItemIndex(0);
    s5.layout->addWidget(MittaustyypitRG);
    MittaustuloGB = InputGroup(Sivu5, QStringLiteral("MittaustuloGB"), MittausInputEdit,
                               QStringLiteral("MittausInputEdit"), MittausInputCB,
                               QStringLiteral("MittausInputCB"));
    s5.layout->addWidget(MittaustuloGB);
    YAHalKysLbl = Label(Sivu5, QStringLiteral("YAHalKysLbl"));
    YAHalKysLbl->hide();
    NTCMittausHalytysCB = new QCheckBox(QStringLiteral("Kyllä"), Sivu5);
    NTCMittausHalytysCB->setObjectName(QStringLiteral("NTCMittausHalytysCB"));
    // The box is never put in a layout, but its checked state is the page's alarm flag:
    // RadioGroup1Click sets it, and PrevWizardPage and BuildFunctionEntities read it.
    NTCMittausHalytysCB->hide();
    s5.layout->addStretch(1);

    // Sivu6: who gets the alarm.
    StepParts s6 = AddStep(QStringLiteral("Sivu6"), QStringLiteral("TermOtsikko6Lbl"),
                           QStringLiteral("HalTyyppiOtsikko"), QStringLiteral("Hälytysnumero"));
    Sivu6 = s6.step;
    TermOtsikko6Lbl = s6.title;
    HalTyyppiOtsikko = s6.heading;
    // Fills the two radio group members and returns the box that later supplies the alarm's token
    // and tells whether an alarm clock is requested.
    routing_ = RoutingGroups(Sivu6, s6.layout, QStringLiteral("Hälytysnumero"),
                             HalytysPrioriteettiRG, RajoitusRG, this);

    // Sivu7: the alarm's LEDs and relays.
    StepParts s7 =
        AddStep(QStringLiteral("Sivu7"), QStringLiteral("TermOtsikko7Lbl"),
                QStringLiteral("HalytysIndOtsikko"), QStringLiteral("Hälytyksen indikointi"));
    Sivu7 = s7.step;
    TermOtsikko7Lbl = s7.title;
    HalytysIndOtsikko = s7.heading;
    HalIndGB = AlarmIndicationGroup(Sivu7, QStringLiteral("Hälytyksen led-indikointi"),
                                    NTCHalIndEdit, QStringLiteral("NTCHalIndEdit"), AlarmLedBoxes,
                                    AlarmRelayBoxes, Usage);
    s7.layout->addWidget(HalIndGB);
    RLInfo = Memo(Sivu7, QStringLiteral("RLInfo"));
    s7.layout->addWidget(RLInfo, 1);

    // Sivu8: the acknowledgement button.
    StepParts s8 = AddStep(QStringLiteral("Sivu8"), QStringLiteral("TermOtsikko8Lbl"),
                           QStringLiteral("HalKuitOtsikko"), QStringLiteral("Hälytyksen kuittaus"));
    Sivu8 = s8.step;
    TermOtsikko8Lbl = s8.title;
    HalKuitOtsikko = s8.heading;
    HalKuittausGB = InputGroup(Sivu8, QStringLiteral("HalKuittausGB"), HalKuittausInputEdit,
                               QStringLiteral("HalKuittausInputEdit"), HalKuittausInputCB,
                               QStringLiteral("HalKuittausInputCB"));
    HalKuittausGB->setTitle(QStringLiteral("Hälytyksen kuittauspainike"));
    s8.layout->addWidget(HalKuittausGB);
    s8.layout->addStretch(1);

    // Sivu9: the home/away switch with its LEDs.
    StepParts s9 = AddStep(QStringLiteral("Sivu9"), QStringLiteral("TermOtsikko9Lbl"),
                           QStringLiteral("KP_Otsikko"), QStringLiteral("Kotona-poissa kytkin"));
    Sivu9 = s9.step;
    TermOtsikko9Lbl = s9.title;
    KP_Otsikko = s9.heading;
    KP_MittaustuloGB =
        InputGroup(Sivu9, QStringLiteral("KP_MittaustuloGB"), KP_KytkinEdit,
                   QStringLiteral("KP_KytkinEdit"), KP_KytkinCB, QStringLiteral("KP_KytkinCB"));
    s9.layout->addWidget(KP_MittaustuloGB);
    KPLedIndGB =
        GridGroup(Sivu9, QStringLiteral("KPLedIndGB"), QStringLiteral("Kytkimen led-indikointi"),
                  KPIndEdit, QStringLiteral("KPIndEdit"), HomeAwayLedBoxes,
                  QStringLiteral("HomeAwayLedBoxes"), IndicationGrid::Leds, Usage);
    s9.layout->addWidget(KPLedIndGB);
    KPLedInfo =
        Memo(Sivu9, QStringLiteral("KPLedInfo"),
             {QStringLiteral("Punainen ledi = ledi myös jonkin toisen "),
              QStringLiteral("releen, "), QStringLiteral("kytkimen tai hälytyksen indikoijana")});
    s9.layout->addWidget(KPLedInfo, 1);
    TermKP_Info = Memo(Sivu9, QStringLiteral("TermKP_Info"));
    TermKP_Info->hide();

    // Sivu10: the time program and which setpoint its ON state selects.
    StepParts s10 =
        AddStep(QStringLiteral("Sivu10"), QStringLiteral("TermOtsikko10Lbl"),
                QStringLiteral("AikaohjOtsikko"), QStringLiteral("Aikaohjelman valinta"));
    Sivu10 = s10.step;
    TermOtsikko10Lbl = s10.title;
    AikaohjOtsikko = s10.heading;
    AikaohjelmaGB = TimeProgramGroup(Sivu10, AikaohjelmatCB, AikaohjelmatEdit);
    s10.layout->addWidget(AikaohjelmaGB);
    AikaohjelmaToimintaGB = Group(Sivu10, QStringLiteral("AikaohjelmaToimintaGB"),
                                  QStringLiteral("Aikaohjelman toiminnan valinta"));
    auto* setpoints = Tight(new QGridLayout(AikaohjelmaToimintaGB));
    // Both buttons have the same parent, so Qt makes them exclusive: checking one clears the
    // other. Neither is checked at the start, which is why NextWizardPage asks for a choice when a
    // time program is used.
    RadioButton1 = new QRadioButton(AikaohjelmaToimintaGB);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(AikaohjelmaToimintaGB);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    Label8 = Label(AikaohjelmaToimintaGB, QStringLiteral("Label8"),
                   QStringLiteral("Aikaohjelman ON-tilassa lämpötilaa ohjataan yöasetusarvon "
                                  "mukaan"));
    Label9 = Label(AikaohjelmaToimintaGB, QStringLiteral("Label9"),
                   QStringLiteral("Aikaohjelman ON-tilassa lämpötilaa ohjataan päiväasetusarvon "
                                  "mukaan"));
    setpoints->addWidget(RadioButton1, 0, 0);
    setpoints->addWidget(Label8, 0, 1);
    setpoints->addWidget(RadioButton2, 1, 0);
    setpoints->addWidget(Label9, 1, 1);
    setpoints->setColumnStretch(1, 1);
    // The list's type is written out because radio buttons and labels have different pointer
    // types, from which no common type can be deduced. The four widgets stay disabled until
    // AikaohjelmatCBChange finds a chosen program.
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton2, Label8, Label9})
        w->setEnabled(false);
    s10.layout->addWidget(AikaohjelmaToimintaGB);
    AikaohjelmaInfo = Memo(Sivu10, QStringLiteral("AikaohjelmaInfo"));
    AikaohjelmaInfo->hide();
    s10.layout->addStretch(1);

    // Sivu11: the setpoint-shift potentiometer.
    StepParts s11 =
        AddStep(QStringLiteral("Sivu11"), QStringLiteral("TermOtsikko11Lbl"),
                QStringLiteral("Label1"), QStringLiteral("Potentiometrin nimeäminen ja valinta"));
    Sivu11 = s11.step;
    TermOtsikko11Lbl = s11.title;
    // Like Sivu2's title, this one is not touched by WriteTexts.
    TermOtsikko11Lbl->setText(u8(kDesignTitle));
    Label1 = s11.heading;
    Memo2 = Memo(Sivu11, QStringLiteral("Memo2"),
                 {QStringLiteral("Potentiometrillä voidaan muuttaa päivälämpötilan asetusarvoa."),
                  QStringLiteral("Yölämpötilan asetukseen se ei vaikuta.")});
    Memo2->setMaximumHeight(52);
    s11.layout->addWidget(Memo2);
    PotentiometriGB = InputGroup(Sivu11, QStringLiteral("PotentiometriGB"), PotentiometriEdit,
                                 QStringLiteral("PotentiometriEdit"), PotentiometriCB,
                                 QStringLiteral("PotentiometriCB"));
    s11.layout->addWidget(PotentiometriGB);
    s11.layout->addStretch(1);

    // Sivu12: done.
    StepParts s12 =
        AddStep(QStringLiteral("Sivu12"), QStringLiteral("Otsikko11Lbl"),
                QStringLiteral("ValmisOtsikko"), QStringLiteral("Toimintokokonaisuus valmis!"));
    Sivu12 = s12.step;
    // Despite its number this label belongs to Sivu12; the title of Sivu11 is TermOtsikko11Lbl.
    Otsikko11Lbl = s12.title;
    ValmisOtsikko = s12.heading;
    YhteenvetoInfo =
        Memo(Sivu12, QStringLiteral("YhteenvetoInfo"),
             {QStringLiteral("Ota toimintakokonaisuus käyttöön valitsemalla Valmis."),
              QStringLiteral("Voit myös selata tekemiäsi valintoja valitsemalla Edellinen.")});
    s12.layout->addWidget(YhteenvetoInfo, 1);

    // TabSheet1: the alarm, last in the form's order.
    StepParts t1 = AddStep(QStringLiteral("TabSheet1"), QStringLiteral("Label6"),
                           QStringLiteral("Label7"), QStringLiteral("Hälytytystoiminnan valinta"));
    // Created last but visited between Sivu5 and Sivu6 or Sivu9. The order of the visits is
    // decided by NextWizardPage and PrevWizardPage, which name the steps by pointer, and not by
    // the order of creation.
    TabSheet1 = t1.step;
    Label6 = t1.title;
    Label7 = t1.heading;
    // The items run none, high, low, both, which differs from the order in HalTyyppiCB.
    // RadioGroup1Click translates between the two, so a change to either list needs a change to
    // its table.
    RadioGroup1 =
        new RadioGroup(QStringLiteral("Valitse hälytyksen toiminta"),
                       {QStringLiteral("Ei hälytystä"), QStringLiteral("Ylärajahälytys"),
                        QStringLiteral("Alarajahälytys"), QStringLiteral("Ylä- ja alarajahälytys")},
                       TabSheet1);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->SetItemIndex(0);
    t1.layout->addWidget(RadioGroup1);
    HalTyyppiGB =
        Group(TabSheet1, QStringLiteral("HalTyyppiGB"), QStringLiteral("Hälytyksen tyyppi"));
    auto* typeLayout = Tight(new QVBoxLayout(HalTyyppiGB));
    HalTyyppiCB = Combo(HalTyyppiGB, QStringLiteral("HalTyyppiCB"));
    // The order must match kAlarmCodes, which is indexed by this combo box's row.
    HalTyyppiCB->addItems({QStringLiteral("Alarajahälytys"), QStringLiteral("Ylärajahälytys"),
                           QStringLiteral("Ala- ja ylärajahälytys")});
    typeLayout->addWidget(HalTyyppiCB);
    // The user never sees this group; its combo box only stores the alarm type that RadioGroup1
    // selects.
    HalTyyppiGB->hide();
    t1.layout->addStretch(1);

    // The choosers: no input is chosen on two steps.
    relay_ = new RelayChooser(ReleCB, Usage, {QString(), {}}, this);
    // Binds the context and the parent, so that the calls below differ only in the combo box, the
    // name field and the three flags: optional, withBus, fallback.
    auto chooser = [this](QComboBox* combo, NameEdit* edit, bool optional, bool withBus,
                          bool fallback) {
        return MakeInputChooser(combo, edit, optional, withBus, fallback, Context, this);
    };
    // The temperature is the one input the function cannot do without, so this chooser alone is
    // not optional.
    measurement_ = chooser(MittausInputCB, MittausInputEdit, false, true, true);
    ack_ = chooser(HalKuittausInputCB, HalKuittausInputEdit, true, true, false);
    homeAway_ = chooser(KP_KytkinCB, KP_KytkinEdit, true, true, false);
    potentiometer_ = chooser(PotentiometriCB, PotentiometriEdit, true, false, false);
    // All four choosers must exist by now, and a new input step has to be added to this list to
    // take part in the exclusion.
    InputChooser::ExcludeEachOther({measurement_, ack_, homeAway_, potentiometer_});

    // Handlers.
    connect(ReleEdit, &QLineEdit::textChanged, OrjareleEdit, &NameEdit::setText);
    // A tick in any of these grids can change which relays are free, so the main relay's list is
    // rebuilt at once. The LED grids share the same handler.
    for (IndicationGrid* grid :
         {RelayLedBoxes, SlaveRelayBoxes, AlarmLedBoxes, AlarmRelayBoxes, HomeAwayLedBoxes})
        grid->onChanged = [this](int) { FillFreeRelays(); };
    connect(LamJaahdRG, &RadioGroup::ItemClicked, this, [this] { LamJaahdRGClick(); });
    connect(MittaustyypitRG, &RadioGroup::ItemClicked, this, [this] { MittaustyypitRGClick(); });
    connect(RadioGroup1, &RadioGroup::ItemClicked, this, [this] { RadioGroup1Click(); });
    // toggled fires only when the state really changes. Going from a high limit to both limits
    // leaves the flag checked and keeps the chosen button, while going to no alarm clears it and
    // resets the button.
    connect(NTCMittausHalytysCB, &QCheckBox::toggled, this, [this] { AlarmFlagChanged(); });
    // activated is emitted for the user's choices only, not for setCurrentIndex, so code that sets
    // the index must call AikaohjelmatCBChange itself, as SetupFunctionPages does.
    connect(AikaohjelmatCB, &QComboBox::activated, this, [this] { AikaohjelmatCBChange(); });

    MarkFirstStep(Sivu1);
    PageControl1->OnShow(Sivu3, [this] {
        ReleEdit->setFocus();
        FillFreeRelays();
    });
    RefillOnShow(*PageControl1, Sivu5, MittausInputEdit, {measurement_});
    // Sivu8 has its own handler in place of RefillOnShow because FillAckButtonInputs also has to
    // relabel the list when nothing is free.
    PageControl1->OnShow(Sivu8, [this] {
        HalKuittausInputEdit->setFocus();
        FillAckButtonInputs();
    });
    RefillOnShow(*PageControl1, Sivu9, KP_KytkinEdit, {homeAway_});
    PageControl1->OnShow(Sivu10, [this] { AikaohjelmatEdit->setFocus(); });
    RefillOnShow(*PageControl1, Sivu11, PotentiometriEdit, {potentiometer_});
    MarkSummaryStep(Sivu12);
}

// Prepares the page for one function. The order matters: the choosers get the tables and the
// heating or cooling choice is set before FillFreeRelays runs, since that refills the relay list
// for the code RelayCode returns. The tables are kept by pointer and must outlive the page's use
// of them.
void TTermToimintoForm::SetupFunctionPages(const QString& shortName, Tables* tables, int nodeId) {
    // The form's texts are not written to a language file: nothing reads it, and the program's
    // folder need not be writable.
    ShortName = shortName;
    PointTables = tables;
    relay_->SetTables(tables);
    for (InputChooser* c : {measurement_, ack_, homeAway_, potentiometer_})
        c->SetTables(tables);
    // Every id other than CoolingId gives heating, here as in WriteTexts.
    LamJaahdRG->SetItemIndex(nodeId == CoolingId ? 1 : 0);

    Usage.Load(*tables);
    FillFreeRelays();
    Usage.Recolour();

    {
        // Clearing a filled combo box changes its index and emits currentIndexChanged. The blocker
        // keeps that signal back and ends with this inner block, before the new programs are
        // added.
        const QSignalBlocker block(AikaohjelmatCB);
        AikaohjelmatCB->clear();
    }
    FillTimePrograms(AikaohjelmatCB, *tables, false, true, kTimeProgramUsage);
    // Row 0 stands for no time program: TimeProgramChosen accepts only rows above it.
    AikaohjelmatCB->setCurrentIndex(0);
    AikaohjelmatCBChange();

    ToimintakokEdit->setText(QStringLiteral("Termostaattitoiminto"));
    MittausInputEdit->setText(QStringLiteral("Lämpötilan NTC-mittaus"));
    HalKuittausInputEdit->setText(QStringLiteral("Hälytyksen kuittauspainike"));
    KP_KytkinEdit->setText(QStringLiteral("Kotona-poissa kytkin"));
    PotentiometriEdit->setText(QStringLiteral("Suuntaissiirtopot."));
    NTCHalIndEdit->setText(QStringLiteral("Lämpötilahälytys"));
    // A copy made once, so it has to follow the line that names the switch. Later edits of the
    // switch's name do not reach the LED's name.
    KPIndEdit->setText(KP_KytkinEdit->text());
    HalTyyppiCB->setCurrentIndex(0);

    routing_->Fill(Context, kDefaultRouting);
    WriteTexts(nodeId);

    // The lists are filled when their step is shown.
    measurement_->SetCode(MittaustyypitRG->ItemIndex() == 1 ? kOutdoorCode : kRoomCode);
    ack_->SetCode(Tables::kAckInputCode);
    homeAway_->SetCode(kHomeAwayCode);
    potentiometer_->SetCode(kPotentiometerCode);
    // Removes the rows of an earlier setup. Until Sivu8 is shown its combo box therefore has no
    // rows, a case that AlarmFlagChanged checks for.
    for (QComboBox* combo : {MittausInputCB, HalKuittausInputCB, KP_KytkinCB, PotentiometriCB})
        combo->clear();
}

// Sets every text that depends on heating or cooling together with the fixed headings and legends.
// It overwrites the headings given in the constructor, so a heading changed there alone would not
// show.
void TTermToimintoForm::WriteTexts(int nodeId) {
    const bool cooling = nodeId == CoolingId;
    const QString title = u8(cooling ? kCoolingTitle : kHeatingTitle);
    for (QLabel* label : {TermOtsikko1Lbl, TermOtsikko3Lbl, TermOtsikko4Lbl, TermOtsikko5Lbl,
                          TermOtsikko6Lbl, TermOtsikko7Lbl, TermOtsikko8Lbl, TermOtsikko9Lbl,
                          TermOtsikko10Lbl, Otsikko11Lbl, Label6})
        label->setText(title);
    ToimintoOtsikko->setText(QStringLiteral("Termostaattitoimintaa ohjataan lämpötilan mukaan. "));
    TermToimInfo->setPlainText(u8(kInfo));
    ReleOtsikko->setText(QStringLiteral("Ohjaavan releen nimeäminen ja valinta"));
    ReleIndOtsikko->setText(QStringLiteral("Ohjaavan releen led-indikoinnin nimeäminen valinta"));
    MittaustuloOtsikko->setText(
        QStringLiteral("Lämpötila-alueen valinta sekä mittauskanavan nimeäminen ja valinta"));
    Label7->setText(QStringLiteral("Hälytytystoiminnan valinta"));
    HalTyyppiOtsikko->setText(QStringLiteral("Hälytyksen saajan valinta lämpötilahälytykselle"));
    HalytysIndOtsikko->setText(
        QStringLiteral("Lämpötilahälytyksen led- ja releindikoinnin nimeäminen ja valinta"));
    HalKuitOtsikko->setText(
        QStringLiteral("Hälytysten kuittauspainikkeen nimeäminen ja mittauskanavan valinta. Samaa "
                       "kuittauspainiketta voidaan käyttää myös muiden hälytysten kuittaamiseen."));
    // The two texts differ in what an open contact, meaning away, does: with heating the
    // temperature is lowered, with cooling the night setpoint applies.
    KP_Otsikko->setText(u8(cooling ? kHomeAwayCooling : kHomeAwayHeating));
    AikaohjOtsikko->setText(QStringLiteral("Aikaohjauksen nimeäminen ja käyttöönotto"));
    ValmisOtsikko->setText(QStringLiteral("Toimintokokonaisuus valmis!"));

    OrjaReleInfo->setPlainText(kRelayLegend.join(u'\n'));
    ReleLedInfo->setPlainText(kIndicationLegend.join(u'\n'));
    RLInfo->setPlainText(kIndicationLegend.join(u'\n'));
    Memo1->setPlainText(u8(kGroupWarning));
}

// Combines the mode with the setpoint chosen on Sivu10. Heating without a time program gives 4;
// with a program and RadioButton2 checked it gives 14. Cooling gives 5 and 15 in the same cases.
int TTermToimintoForm::RelayCode() const {
    if (DaySetpoint())
        return Heating() ? 14 : 15;
    return Heating() ? 4 : 5;
}

bool TTermToimintoForm::OldDevice() const {
    const int version = Context.DeviceVersion();
    // A version below 1 does not count as old, so the potentiometer step is then offered. Version
    // 239 skips the step and version 240 shows it.
    return version >= 1 && version < kPotentiometerVersion;
}

// Rebuilds the main relay's list from the current reservations. It runs at setup, when Sivu3 is
// shown and after each change in a grid, so it must cope with being called repeatedly without
// losing the user's choice.
void TTermToimintoForm::FillFreeRelays() {
    // Relays of other thermostats with the same code stay offered; the remembered relay is kept.
    const QString remembered = relay_->Remembered;
    // The code is read anew on every call, because it changes with the setpoint chosen on Sivu10.
    // Remembered is saved before this call and put back after it, ahead of the refill.
    relay_->SetShareableCodes({RelayCode()});
    relay_->Remembered = remembered;
    relay_->Refill();
    // The shown relay is the main relay: reserved.
    relay_->Changed();
}

// Drops the relay choice when the mode changes, since the relay's code changes with it. The
// reservation is released only if the tables show no use of the relay; one that is already used
// elsewhere keeps its mark. Relay numbers start at 1 and the arrays at 0, so relay 3 is element 2.
void TTermToimintoForm::LamJaahdRGClick() {
    if (const std::optional<int> n = relay_->Relay();
        n && PointTables && PointTables->relay[static_cast<size_t>(*n - 1)].usage == 0)
        Usage.RelayUse[static_cast<size_t>(*n - 1)] = 0;
    relay_->Remembered.clear();
}

void TTermToimintoForm::MittaustyypitRGClick() {
    measurement_->SetCode(MittaustyypitRG->ItemIndex() == 1 ? kOutdoorCode : kRoomCode);
}

void TTermToimintoForm::RadioGroup1Click() {
    // The alarm's kind by the item: none, high limit, low limit, both.
    static constexpr int kTypes[] = {0, 1, 0, 2};
    // With no item selected the index is negative. It is raised to 0, which means no alarm and
    // keeps the table lookup in range.
    const int item = std::max(0, RadioGroup1->ItemIndex());
    // For example item 2, the low limit, selects row 0, which BuildFunctionEntities turns into
    // alarm code 4; item 3 selects row 2 and code 6. Item 0 also selects row 0, but the type is
    // then not read because the flag below is unchecked.
    HalTyyppiCB->setCurrentIndex(kTypes[item]);
    NTCMittausHalytysCB->setChecked(item != 0);
}

// Takes back the acknowledgement button whenever the alarm is switched on or off. The remembered
// choice is updated last, from the text then shown, so that AckChoice() agrees with the combo box;
// with an empty list it becomes empty.
void TTermToimintoForm::AlarmFlagChanged() {
    if (HalKuittausInputCB->count() > 0)
        HalKuittausInputCB->setCurrentIndex(0);
    if (PointTables)
        ShowBusInputName(*PointTables, HalKuittausInputEdit, HalKuittausInputCB->currentText());
    ack_->Remembered = HalKuittausInputCB->currentText();
}

void TTermToimintoForm::FillAckButtonInputs() {
    // The refill comes first because the test below counts the rows of the new list. A single row
    // means that only the entry for no input is left, and its text is then replaced to tell the
    // user why.
    ack_->Refill();
    // Every input went to the other steps.
    if (HalKuittausInputCB->count() == 1)
        HalKuittausInputCB->setItemText(0, NoFreeInputs);
}

// Only enables or disables the setpoint buttons and leaves their checked state alone. RadioButton2
// can thus stay checked after the program is removed, which is why DaySetpoint also asks
// TimeProgramChosen.
void TTermToimintoForm::AikaohjelmatCBChange() {
    const bool program = TimeProgramChosen();
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton2, Label8, Label9})
        w->setEnabled(program);
}

// Checks the step on show, carries names over to later steps and shows the next one. A failed
// check displays a message and returns with the step unchanged. The path is Sivu1, 3, 4, 5,
// TabSheet1, then 6, 7 and 8 only with an alarm, then 9, 10, 11 and 12, where 11 is left out for
// an old device.
void TTermToimintoForm::NextWizardPage() {
    QWidget* step = PageControl1->ActivePage();
    auto fail = [this](const QString& text) { platform::ui::ShowMessage(text, this); };
    // An empty list and the entry for no input both count as unused, so no name is demanded for
    // them.
    auto used = [](const QComboBox* combo) {
        return !combo->currentText().isEmpty() && combo->currentText() != NotInUse;
    };
    if (step == Sivu1) {
        if (ToimintakokEdit->text().isEmpty())
            return fail(NameTheFunction);
        // The function's name becomes the default for the relay and the time program, and through
        // ReleEdit's textChanged for the parallel relays too. This happens each time the user
        // leaves Sivu1 forwards, so names typed on the later steps are replaced.
        ReleEdit->setText(ToimintakokEdit->text());
        AikaohjelmatEdit->setText(ToimintakokEdit->text());
        // Sivu2 is passed over, as its choice was already made from the node id in
        // SetupFunctionPages.
        PageControl1->ShowStep(Sivu3);
    } else if (step == Sivu3) {
        if (ReleEdit->text().isEmpty())
            return fail(QStringLiteral("Anna releelle nimi!"));
        ReleIndEdit->setText(ReleEdit->text());
        PageControl1->ShowStep(Sivu4);
    } else if (step == Sivu4) {
        PageControl1->ShowStep(Sivu5);
    } else if (step == Sivu5) {
        if (MittausInputEdit->text().isEmpty())
            return fail(NameTheInput);
        PageControl1->ShowStep(TabSheet1);
    } else if (step == TabSheet1) {
        // Without an alarm the steps for its receiver, indication and button are skipped.
        // PrevWizardPage makes the same decision from the hidden flag, so RadioGroup1 and that
        // flag must agree.
        PageControl1->ShowStep(RadioGroup1->ItemIndex() <= 0 ? Sivu9 : Sivu6);
    } else if (step == Sivu6) {
        PageControl1->ShowStep(Sivu7);
    } else if (step == Sivu7) {
        PageControl1->ShowStep(Sivu8);
    } else if (step == Sivu8) {
        if (used(HalKuittausInputCB) && HalKuittausInputEdit->text().isEmpty())
            return fail(NameTheInput);
        PageControl1->ShowStep(Sivu9);
    } else if (step == Sivu9) {
        if (used(KP_KytkinCB) && KP_KytkinEdit->text().isEmpty())
            return fail(NameTheInput);
        PageControl1->ShowStep(Sivu10);
    } else if (step == Sivu10) {
        if (TimeProgramChosen() && AikaohjelmatEdit->text().isEmpty())
            return fail(QStringLiteral("Anna aikaohjelmalle nimi!"));
        // BuildFunctionEntities needs this answer: RelayCode tells the day setpoint from the night
        // setpoint by RadioButton2.
        if (TimeProgramChosen() && !RadioButton1->isChecked() && !RadioButton2->isChecked()) {
            platform::ui::MessageBox(QStringLiteral("Valitse aikaohjelman toiminta"), QString(),
                                     platform::ui::Buttons::Ok, platform::ui::Icon::None, this);
            return;
        }
        PageControl1->ShowStep(OldDevice() ? Sivu12 : Sivu11);
    } else if (step == Sivu11) {
        if (PotentiometriEdit->text().isEmpty())
            return fail(NameTheInput);
        PageControl1->ShowStep(Sivu12);
    }
}

// Retraces NextWizardPage without checking any field, so the user can go back from an incomplete
// step. A change to the path there has to be made here too. Sivu1 has no branch, which leaves the
// target null.
void TTermToimintoForm::PrevWizardPage() {
    QWidget* step = PageControl1->ActivePage();
    QWidget* back = nullptr;
    if (step == Sivu3)
        back = Sivu1;
    else if (step == Sivu4)
        back = Sivu3;
    else if (step == Sivu5)
        back = Sivu4;
    else if (step == TabSheet1)
        back = Sivu5;
    else if (step == Sivu6)
        back = TabSheet1;
    else if (step == Sivu7)
        back = Sivu6;
    else if (step == Sivu8)
        back = Sivu7;
    else if (step == Sivu9)
        back = NTCMittausHalytysCB->isChecked() ? Sivu8 : TabSheet1;
    else if (step == Sivu10)
        back = Sivu9;
    else if (step == Sivu11)
        back = Sivu10;
    else if (step == Sivu12)
        back = OldDevice() ? Sivu10 : Sivu11;
    PageControl1->ShowStep(back);
}

// Collects the parts one by one and records the entity only at the end, so a part that fails
// leaves nothing recorded by this method. EntityCode is given build.failure for reporting the
// reason.
bool TTermToimintoForm::BuildFunctionEntities(PageBuild& build) {
    EntityCode code(*PointTables, build.failure);

    // The relay, its time program, LEDs and parallel relays.
    if (!code.Relay(ReleCB->currentText(), RelayCode(), ReleEdit->text()))
        return false;
    // The program is coded only when one is chosen; the condition stops before the call otherwise,
    // so a missing program is no failure.
    if (TimeProgramChosen() && !code.TimeProgram(AikaohjelmatCB->currentText(), kTimeProgramCode,
                                                 AikaohjelmatEdit->text()))
        return false;
    // An emptied LED name falls back to the relay's name.
    code.Leds(RelayLedBoxes->Checked(), TextOr(ReleIndEdit, ReleEdit->text()));
    code.Relays(SlaveRelayBoxes->Checked(), OrjareleEdit->text());

    // The temperature.
    if (!code.Input(MittausInputCB->currentText(),
                    MittaustyypitRG->ItemIndex() == 1 ? kOutdoorCode : kRoomCode,
                    MittausInputEdit->text()))
        return false;

    // The alarm with its indication and button.
    if (NTCMittausHalytysCB->isChecked()) {
        build.alarmClock = routing_->RequestsAlarmClock();
        // The index is -1 when the combo box has no current row. Clamping it to 0 to 2 keeps the
        // lookup inside the three codes, so -1 gives code 4, the low limit.
        code.Append(routing_->Token(kAlarmCodes[std::clamp(HalTyyppiCB->currentIndex(), 0, 2)]));
        // One name serves both the alarm's LEDs and its relays, with a default if the field was
        // emptied.
        const QString name = TextOr(NTCHalIndEdit, QStringLiteral("Lämpötilahälytys"));
        code.Leds(AlarmLedBoxes->Checked(), name);
        code.Relays(AlarmRelayBoxes->Checked(), name);
        if (!code.OptionalInput(HalKuittausInputCB->currentText(), Tables::kAckInputCode,
                                HalKuittausInputEdit->text()))
            return false;
    }

    // The home/away switch with its LEDs.
    if (EntityCode::Chosen(KP_KytkinCB->currentText())) {
        // The test above has already ruled out an unused switch, so the plain Input is called here
        // and a failure ends the build.
        if (!code.Input(KP_KytkinCB->currentText(), kHomeAwayCode, KP_KytkinEdit->text()))
            return false;
        // Inside the condition on purpose: LEDs ticked for the switch are left out when no switch
        // is chosen.
        code.Leds(HomeAwayLedBoxes->Checked(), TextOr(KPIndEdit, KP_KytkinEdit->text()));
    }

    // The potentiometer, only when the user chose one.
    if (!PotentiometerChoice().isEmpty() &&
        !code.OptionalInput(PotentiometriCB->currentText(), kPotentiometerCode,
                            PotentiometriEdit->text()))
        return false;

    code.RemindOfBus(build, Context);
    // Reached only when every required and chosen part was accepted.
    code.Record(build, 0, ShortName, ToimintakokEdit->text());
    return true;
}

} // namespace designer

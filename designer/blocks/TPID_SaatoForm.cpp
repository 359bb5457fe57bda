/*
 * Builds the wizard page of a PID controller, with a small block diagram that follows the choices.
 * SetupFunctionPages must supply the tables and the title before the steps are walked.
 * NextWizardPage and PrevWizardPage branch on the firmware version, the alarm box, the setpoint
 * buttons and the offset mode; showing a step refreshes its widgets and redraws the diagram
 * through UpdateBlockDiagram. Rank puts the steps in walking order, which differs from page order,
 * so that the diagram knows which decisions lie behind. BuildFunctionEntities reads the widgets
 * again and composes one record.
 */
#include "designer/blocks/TPID_SaatoForm.h"

#include "designer/creation/EntityCode.h"
#include "designer/creation/PageWidgets.h"
#include "platform/ui/MessageBox.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace designer {

using namespace pagewidgets;

namespace {

// The single item of the output list when neither Y1 nor Y2 is free.
const QString kNoFreeY = QStringLiteral("Ei vapaita Y-lähtöjä");
const QString kAlarmName = QStringLiteral("Poikkeamahälytys");
const QString kLedName = QStringLiteral("Led indikointi");
constexpr int kDeviationAlarmCode = 9;
// The five codes from here on are used twice: a chooser gets its code for its list, and
// BuildFunctionEntities passes the same constant when it makes the token. One constant for both
// keeps the record in step with the list that the user chose from.
constexpr int kSetpointPotCode = 3;
constexpr int kOffsetPotCode = 2;
constexpr int kOffsetSwitchCode = 65;
constexpr int kOpeningZeroCode = 33;
constexpr int kClosingZeroCode = 43;

const QStringList kIntro = {
    QStringLiteral("PID-säädin ohjaa 0-10V jännitelähtöä niin, että mittaus pysyy asetusarvossa. "
                   "Asetusarvo voi olla kiinteä (tekstiviestillä asetettava), kompensaattorilta "
                   "tuleva ohjelmallinen piste tai potentiometrillä aseteltava. Säätöön voidaan "
                   "liittää poikkeamahälytys kuittauspainikkeineen."),
    QStringLiteral("Uusissa laitteissa asetusarvoa voidaan poikkeuttaa aikaohjelman tai kytkimen "
                   "ohjaamana, ja säätö voidaan pysäyttää 0-tehon kytkimellä."),
    QStringLiteral("Säätimen P-alue, I- ja D-aika asetellaan asetusarvoissa.")};

// The order in which the steps are walked on current firmware; old firmware walks the same
// steps up to Sivu10 and then finishes.
constexpr std::array<int, 20> kWalkOrder = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                            10, 13, 16, 17, 18, 19, 11, 14, 15, 12};

// The chosen item where it says more than a point's number, else the typed name.
QString Shown(const QLineEdit* edit, const QComboBox* combo) {
    const QString item = combo->currentText();
    // Three characters is the limit between a bare point number and an item with a name: for O12
    // the typed name is shown, for O5 - Heat the item itself. An empty list gives the typed name
    // too.
    return item.size() > 3 ? item : edit->text();
}

} // namespace

// --- PidDiagram ---

PidDiagram::PidDiagram(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BlockDiagram"));
    // The paint code relies on this height: with the block 60 pixels high from y 32, 124 leaves 32
    // pixels above and 32 below for the vertical arrows and their labels.
    setFixedHeight(124);
}

// Draws everything anew from the states, texts and bold element that UpdateBlockDiagram has set.
// Horizontal positions follow the width, vertical ones are fixed. The block covers y 32 to 91,
// because QRect's bottom is top plus height minus one.
void PidDiagram::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().window());
    const int w = width();
    // Right of the middle: the inputs on the left have the longer captions.
    const QRect block(w / 2 - 15, 32, 80, 60);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(block);
    QFont blockFont = font();
    blockFont.setBold(true);
    p.setFont(blockFont);
    p.drawText(block, Qt::AlignCenter, QStringLiteral("PID"));

    // The pen tells the state: grey for left out, dashed for pending, solid black for included.
    // The element being set is three pixels wide and stays solid even while pending, so the two
    // signals do not mix.
    auto arrow = [&](Element e, QPoint from, QPoint to) {
        QPen pen(states_[e] == LeftOut ? Qt::gray : Qt::black, bold_ == e ? 3 : 1);
        if (states_[e] == Pending && bold_ != e)
            pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.drawLine(from, to);
        // d is the unit vector along the arrow and n is perpendicular to it; the lower bound of
        // 1.0 prevents a division by zero. For an arrow from (205, 6) down to (205, 32), d is (0,
        // 1) and n is (-1, 0), so the base corners of the head are (201, 25) and (209, 25).
        const QPointF d = QPointF(to - from) / std::max(1.0, QLineF(from, to).length());
        const QPointF n(-d.y(), d.x());
        const QPointF tip(to);
        // The head gets a thin solid outline in the line's colour; the line's own pen may be
        // dashed or three pixels wide, which would distort so small a shape.
        p.setPen(QPen(pen.color(), 1));
        p.setBrush(pen.color());
        p.drawPolygon(QPolygonF{tip, tip - d * 7 + n * 4, tip - d * 7 - n * 4});
        p.setBrush(Qt::NoBrush);
    };
    auto label = [&](Element e, const QRect& box, int flags) {
        QFont f = font();
        f.setBold(bold_ == e);
        p.setFont(f);
        // Bold outranks the state: red is chosen before grey is considered.
        p.setPen(bold_ == e ? Qt::red : states_[e] == LeftOut ? Qt::gray : Qt::black);
        // One line: a long chosen item is cut rather than run into the next label.
        p.drawText(box, flags, p.fontMetrics().elidedText(texts_[e], Qt::ElideRight, box.width()));
    };

    // The measurement and the setpoint's two sources from the left.
    const int leftEnd = block.left() - 44;
    // With the block at y 32 to 91 the rows lie at 42, 61 and 81. The array of elements below runs
    // parallel to this one, so an element's place in it decides its row.
    const int rows[] = {block.top() + 10, block.center().y(), block.bottom() - 10};
    const Element left[] = {Measurement, SetpointPoint, SetpointPot};
    for (int i = 0; i < 3; ++i) {
        arrow(left[i], QPoint(block.left() - 40, rows[i]), QPoint(block.left(), rows[i]));
        label(left[i], QRect(2, rows[i] - 10, leftEnd - 2, 20), Qt::AlignRight | Qt::AlignVCenter);
    }
    // The offset from above, the acknowledgement and the zero switch from below.
    const int inner = block.left() + 20, outer = block.right() - 20;
    arrow(OffsetPot, QPoint(inner, 6), QPoint(inner, block.top()));
    label(OffsetPot, QRect(2, 0, inner - 8, 28), Qt::AlignRight | Qt::AlignVCenter);
    arrow(OffsetSwitch, QPoint(outer, 6), QPoint(outer, block.top()));
    // The box starts at outer + 8 and is w - outer - 10 wide, so it ends at w - 2, just inside the
    // right edge. The output's label uses the same margin.
    label(OffsetSwitch, QRect(outer + 8, 0, w - outer - 10, 28), Qt::AlignLeft | Qt::AlignVCenter);
    arrow(Acknowledge, QPoint(inner, height() - 6), QPoint(inner, block.bottom()));
    label(Acknowledge, QRect(2, block.bottom() + 4, inner - 8, height() - block.bottom() - 4),
          Qt::AlignRight | Qt::AlignVCenter);
    arrow(ZeroSwitch, QPoint(outer, height() - 6), QPoint(outer, block.bottom()));
    label(ZeroSwitch,
          QRect(outer + 8, block.bottom() + 4, w - outer - 10, height() - block.bottom() - 4),
          Qt::AlignLeft | Qt::AlignVCenter);
    // The output to the right.
    const int mid = block.center().y();
    arrow(Output, QPoint(block.right(), mid), QPoint(block.right() + 40, mid));
    label(Output, QRect(block.right() + 44, mid - 20, w - block.right() - 46, 40),
          Qt::AlignLeft | Qt::AlignVCenter);
}

// --- TPID_SaatoForm ---

TPID_SaatoForm::TPID_SaatoForm(WizardButtons& buttons, const DesignerContext& context,
                               QWidget* parent)
    : TFunctionPageForm(buttons, context, parent) {
    setObjectName(QStringLiteral("PID_SaatoForm"));
    Diagram = new PidDiagram(this);
    // Requires the base class to lay itself out in a QVBoxLayout; index 0 puts the diagram above
    // the steps.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, Diagram);

    int titleNumber = 1;
    // Sivu0 gets Label7 and leaves the counter alone, because the increment sits in the other arm
    // of the conditional. Sivu1 thus gets Otsikko1Lbl, and label and step numbers agree up to
    // Sivu19. The steps have to be created in number order, since kWalkOrder and the fallback in
    // PrevWizardPage work with page indices.
    auto step = [&](const QString& name, const QString& heading) {
        const QString titleName = name == QStringLiteral("Sivu0")
                                      ? QStringLiteral("Label7")
                                      : QStringLiteral("Otsikko%1Lbl").arg(titleNumber++);
        StepParts parts = AddStep(name, titleName, name + QStringLiteral("Otsikko"), heading);
        TitleLabels.push_back(parts.title);
        Headings[parts.step] = parts.heading;
        return parts;
    };
    // The name-and-list groups are packed tight to leave the diagram its room.
    const QString input = QStringLiteral("Mittaustulo:");

    StepParts s0 = step(QStringLiteral("Sivu0"), QString());
    Sivu0 = s0.step;
    Memo3 = Memo(Sivu0, QStringLiteral("Memo3"), kIntro);
    s0.layout->addWidget(Memo3, 1);

    StepParts s1 = step(QStringLiteral("Sivu1"), QStringLiteral("Toiminnon nimeäminen"));
    Sivu1 = s1.step;
    s1.layout->addWidget(Label(Sivu1, QStringLiteral("Label1"),
                               QStringLiteral("Anna toiminnolle nimi (enintään 20 merkkiä):")));
    ToimintakokEdit = Edit(Sivu1, QStringLiteral("ToimintakokEdit"));
    s1.layout->addWidget(ToimintakokEdit);
    s1.layout->addStretch(1);

    StepParts s2 =
        step(QStringLiteral("Sivu2"), QStringLiteral("PID-säädön lähdön nimeäminen ja valinta. "));
    Sivu2 = s2.step;
    AddNamedList(Sivu2, s2.layout, QStringLiteral("Lähtö"), OutputEdit,
                 QStringLiteral("OutputEdit"), OutputCB, QStringLiteral("OutputCB"),
                 QStringLiteral("Lähtö:"), true);
    s2.layout->addStretch(1);

    StepParts s3 = step(QStringLiteral("Sivu3"), QStringLiteral("Säädön mittaustyypin valinta"));
    Sivu3 = s3.step;
    QGroupBox* typeGroup =
        Group(Sivu3, QStringLiteral("GroupBox3"), QStringLiteral("Mittaustyyppi"));
    MittaustyypitCB = Combo(typeGroup, QStringLiteral("MittaustyypitCB"));
    Tight(new QVBoxLayout(typeGroup))->addWidget(MittaustyypitCB);
    s3.layout->addWidget(typeGroup);
    s3.layout->addStretch(1);

    StepParts s4 = step(QStringLiteral("Sivu4"),
                        QStringLiteral("Säädön mittauskanavan nimeäminen ja valinta"));
    Sivu4 = s4.step;
    AddNamedList(Sivu4, s4.layout, QStringLiteral("Mittaustulo"), MittausInputEdit,
                 QStringLiteral("MittausInputEdit"), MittausInputCB,
                 QStringLiteral("MittausInputCB"), input, true);
    s4.layout->addWidget(Label(Sivu4, QStringLiteral("Label4"),
                               QStringLiteral("Väylämittausta ei suositella nopeisiin "
                                              "PID-säätöihin: väylältä tuleva mittaus päivittyy "
                                              "hitaasti.")));
    s4.layout->addStretch(1);

    StepParts s5 =
        step(QStringLiteral("Sivu5"), QStringLiteral("Poikkeamahälytyksen käyttöönotto"));
    Sivu5 = s5.step;
    s5.layout->addWidget(Label(Sivu5, QStringLiteral("Label5"),
                               QStringLiteral("Liitetäänkö säätöön poikkeamahälytys?")));
    HalytysCB = new QCheckBox(QStringLiteral("Kyllä"), Sivu5);
    HalytysCB->setObjectName(QStringLiteral("HalytysCB"));
    s5.layout->addWidget(HalytysCB);
    s5.layout->addStretch(1);

    StepParts s6 = step(QStringLiteral("Sivu6"),
                        QStringLiteral("Hälytyksen saajan valinta poikkeamahälytykselle"));
    Sivu6 = s6.step;
    // SetupFunctionPages fills the box, and BuildFunctionEntities asks it for the alarm's token if
    // the alarm is ticked.
    routing_ = RoutingGroups(Sivu6, s6.layout, QStringLiteral("Hälytysnumero"),
                             HalytysPrioriteettiRG, RajoitusRG, this);

    StepParts s7 = step(QStringLiteral("Sivu7"), QStringLiteral("Poikkeamahälytyksen led- ja "
                                                                "releindikoinnin nimeäminen ja "
                                                                "valinta"));
    Sivu7 = s7.step;
    // The alarm grids and the two switch grids made by ledStep are given the same Usage, so they
    // work from one set of counts for LEDs and relays.
    HalIndGB =
        AlarmIndicationGroup(Sivu7, QStringLiteral("Hälytyksen indikointi"), HalIndEdit,
                             QStringLiteral("HalIndEdit"), AlarmLedBoxes, AlarmRelayBoxes, Usage);
    s7.layout->addWidget(HalIndGB);
    s7.layout->addStretch(1);

    StepParts s8 = step(QStringLiteral("Sivu8"),
                        QStringLiteral("Hälytysten kuittauspainikkeen nimeäminen ja "
                                       "mittauskanavan valinta. Samaa kuittauspainiketta "
                                       "voidaan käyttää myös muiden hälytysten kuittaamiseen."));
    Sivu8 = s8.step;
    AddNamedList(Sivu8, s8.layout, QStringLiteral("Mittaustulo"), HalKuittausInputEdit,
                 QStringLiteral("HalKuittausInputEdit"), HalKuittausInputCB,
                 QStringLiteral("HalKuittausInputCB"), input, true);
    s8.layout->addStretch(1);

    StepParts s9 = step(
        QStringLiteral("Sivu9"),
        QStringLiteral("Säädön asetusarvon valinta. Asetusarvo voi olla kiinteä, asetusarvoissa "
                       "aseteltava arvo tai muuttuva, kompensaattorilta tuleva tai "
                       "potentiometrillä aseteltava arvo."));
    Sivu9 = s9.step;
    QGroupBox* setpoint = Group(Sivu9, QStringLiteral("GroupBox9"), QStringLiteral("Asetusarvo"));
    auto* setpointLayout = Tight(new QVBoxLayout(setpoint));
    // The buttons share the group box as their parent, which is what makes Qt treat them as
    // exclusive. A button with another parent could be checked at the same time as one of these.
    auto radio = [&](const QString& name, const QString& text) {
        auto* b = new QRadioButton(text, setpoint);
        b->setObjectName(name);
        setpointLayout->addWidget(b);
        return b;
    };
    KiinteaRB = radio(QStringLiteral("KiinteaRB"), QStringLiteral("Tekstiviestillä asetettava"));
    KompensointiRB = radio(QStringLiteral("KompensointiRB"),
                           QStringLiteral("Kompensaattorilta tuleva (Ohjelmallinen piste)"));
    PotentiometriRB =
        radio(QStringLiteral("PotentiometriRB"), QStringLiteral("Potentiometrillä asetettava"));
    // Gives SetpointStep and the diagram a defined answer before the user has seen Sivu9.
    KiinteaRB->setChecked(true);
    s9.layout->addWidget(setpoint);
    s9.layout->addStretch(1);

    StepParts s10 = step(QStringLiteral("Sivu10"),
                         QStringLiteral("Kompensaattorin tulon käyttöönotto ja nimeäminen"));
    Sivu10 = s10.step;
    AddNamedList(Sivu10, s10.layout, QStringLiteral("Kompensointi"), KompensaattoriEdit,
                 QStringLiteral("KompensaattoriEdit"), KompensaattoriCB,
                 QStringLiteral("KompensaattoriCB"), QStringLiteral("Ohjelmallinen piste:"), true);
    s10.layout->addStretch(1);

    StepParts s11 =
        step(QStringLiteral("Sivu11"), QStringLiteral("Potentiometrin käyttöönotto ja nimeäminen"));
    Sivu11 = s11.step;
    AddNamedList(Sivu11, s11.layout, QStringLiteral("Mittaustulo"), PotentiometriEdit,
                 QStringLiteral("PotentiometriEdit"), PotentiometriCB,
                 QStringLiteral("PotentiometriCB"), input, true);
    s11.layout->addStretch(1);

    StepParts s12 = step(QStringLiteral("Sivu12"), QStringLiteral("Toimintokokonaisuus valmis!"));
    Sivu12 = s12.step;
    s12.layout->addWidget(
        Memo(Sivu12, QStringLiteral("YhteenvetoInfo"),
             {QStringLiteral("Ota toimintakokonaisuus käyttöön valitsemalla Valmis."),
              QStringLiteral("Voit myös selata tekemiäsi valintoja valitsemalla Edellinen.")}),
        1);

    StepParts s13 = step(QStringLiteral("Sivu13"),
                         QStringLiteral("Asetusarvopotentiometrin nimeäminen ja valinta. "
                                        "Potentiometrillä asetetaan PID-säätimen asetusarvo."));
    Sivu13 = s13.step;
    AddNamedList(Sivu13, s13.layout, QStringLiteral("Mittaustulo"), ASPotentiometriEdit,
                 QStringLiteral("ASPotentiometriEdit"), ASPotentiometriCB,
                 QStringLiteral("ASPotentiometriCB"), input, true);
    s13.layout->addStretch(1);

    StepParts s14 = step(QStringLiteral("Sivu14"),
                         QStringLiteral("0-tehon kytkimen käyttöönotto ja nimeäminen "));
    Sivu14 = s14.step;
    AddNamedList(Sivu14, s14.layout, QStringLiteral("Mittaustulo"), NollakytkinEdit,
                 QStringLiteral("NollakytkinEdit"), NollakytkinCB, QStringLiteral("NollakytkinCB"),
                 input, true);
    // Index 0 is the opening switch and index 1 the closing one. Sivu14's show handler and
    // BuildFunctionEntities translate the index into a code, and the zero switch chooser starts
    // with the opening code to match the initial index 0.
    RadioGroup1 = new RadioGroup(
        QStringLiteral("Kytkimen tyyppi"),
        {QStringLiteral("Avautuva kytkin"), QStringLiteral("Sulkeutuva kytkin")}, Sivu14);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->layout()->setSpacing(0);
    RadioGroup1->SetItemIndex(0);
    s14.layout->addWidget(RadioGroup1);
    s14.layout->addStretch(1);

    // Shared by the two switch indication steps. The edit and the grid come in as references to
    // pointers, so that the members themselves are set; the group box is returned for the caller
    // to store.
    auto ledStep = [&](QWidget* page, StepParts& parts, const QString& groupName, NameEdit*& edit,
                       const QString& editName, IndicationGrid*& grid, const QString& gridName,
                       const QString& memoName) {
        QGroupBox* group = GridGroup(page, groupName, QStringLiteral("Kytkimen led-indikointi"),
                                     edit, editName, grid, gridName, IndicationGrid::Leds, Usage);
        parts.layout->addWidget(group);
        parts.layout->addWidget(Memo(page, memoName, kIndicationLegend), 1);
        return group;
    };

    StepParts s15 =
        step(QStringLiteral("Sivu15"), QStringLiteral("0-tehon kytkimen indikoinnin valinta"));
    Sivu15 = s15.step;
    GroupBox5 = ledStep(Sivu15, s15, QStringLiteral("GroupBox5"), Edit2, QStringLiteral("Edit2"),
                        ZeroLedBoxes, QStringLiteral("ZeroLedBoxes"), QStringLiteral("Memo1"));

    StepParts s16 = step(QStringLiteral("Sivu16"),
                         QStringLiteral("Poikkeutuksen sallivan aikaohjelman ja kytkimen "
                                        "käyttöönotto. Poikkeutuksen suuruus annetaan "
                                        "poikkeutuspotentiometrillä"));
    Sivu16 = s16.step;
    // The order of the items carries meaning, because NextWizardPage tells the modes by number: 1
    // and 3 lead to the time program, 2 and 3 to the switch, and 0 goes past both.
    SuuntaissiirtoRG =
        new RadioGroup(QStringLiteral("Poikkeutuksen ohjaustapa"),
                       {QStringLiteral("ei ulkoista ohjausta"), QStringLiteral("aikaohjelma"),
                        QStringLiteral("kytkin"), QStringLiteral("aikaohjelma ja kytkin")},
                       Sivu16);
    SuuntaissiirtoRG->setObjectName(QStringLiteral("SuuntaissiirtoRG"));
    SuuntaissiirtoRG->layout()->setSpacing(0);
    SuuntaissiirtoRG->SetItemIndex(0);
    s16.layout->addWidget(SuuntaissiirtoRG);
    s16.layout->addStretch(1);

    StepParts s17 = step(QStringLiteral("Sivu17"),
                         QStringLiteral("Poikkeutuksen sallivan aikaohjelman valinta ja "
                                        "nimeäminen"));
    Sivu17 = s17.step;
    QGroupBox* programGroup =
        Group(Sivu17, QStringLiteral("GroupBox17"), QStringLiteral("Aikaohjelma"));
    auto* programForm = Tight(new QFormLayout(programGroup));
    AikaohjelmatCB = Combo(programGroup, QStringLiteral("AikaohjelmatCB"));
    AikaohjelmatEdit = Edit(programGroup, QStringLiteral("AikaohjelmatEdit"), 32767);
    programForm->addRow(QStringLiteral("Aikaohjelma:"), AikaohjelmatCB);
    programForm->addRow(QStringLiteral("Nimi:"), AikaohjelmatEdit);
    s17.layout->addWidget(programGroup);
    s17.layout->addStretch(1);

    StepParts s18 = step(QStringLiteral("Sivu18"),
                         QStringLiteral("Poikkeutuksen sallivan kytkimen valinta ja nimeäminen"));
    Sivu18 = s18.step;
    AddNamedList(Sivu18, s18.layout, QStringLiteral("Mittaustulo"), SSKytkinEdit,
                 QStringLiteral("SSKytkinEdit"), SSKytkinCB, QStringLiteral("SSKytkinCB"), input,
                 true);
    s18.layout->addStretch(1);

    StepParts s19 = step(QStringLiteral("Sivu19"),
                         QStringLiteral("Poikkeutuksen sallivan kytkimen indikoinnin valinta"));
    Sivu19 = s19.step;
    SSLedIndGB =
        ledStep(Sivu19, s19, QStringLiteral("SSLedIndGB"), SSIndEdit, QStringLiteral("SSIndEdit"),
                SwitchLedBoxes, QStringLiteral("SwitchLedBoxes"), QStringLiteral("Memo2"));

    // The six inputs of the page exclude one another.
    InputChooser::Options m;
    m.twoCharacterFallback = true;
    measurement = new InputChooser(MittausInputCB, MittausInputEdit, m, Context, this);
    InputChooser::Options ack;
    ack.firstItem = NotInUse;
    ack.code = Tables::kAckInputCode;
    acknowledge = new InputChooser(HalKuittausInputCB, HalKuittausInputEdit, ack, Context, this);
    // The two potentiometers differ in their code alone, so one set of options serves both; the
    // code is changed after the offset's chooser has been made.
    InputChooser::Options pot;
    pot.code = kOffsetPotCode;
    pot.withBus = false;
    offsetPot = new InputChooser(PotentiometriCB, PotentiometriEdit, pot, Context, this);
    pot.code = kSetpointPotCode;
    setpointPot = new InputChooser(ASPotentiometriCB, ASPotentiometriEdit, pot, Context, this);
    // Like the acknowledgement button, the zero switch can be declined through its first item. The
    // potentiometers and the offset switch have no such item, because the user reaches their steps
    // after already asking for them.
    InputChooser::Options zero;
    zero.firstItem = NotInUse;
    zero.code = kOpeningZeroCode;
    zero.withBus = false;
    zeroSwitch = new InputChooser(NollakytkinCB, NollakytkinEdit, zero, Context, this);
    InputChooser::Options sw;
    sw.code = kOffsetSwitchCode;
    sw.withBus = false;
    offsetSwitch = new InputChooser(SSKytkinCB, SSKytkinEdit, sw, Context, this);
    InputChooser::ExcludeEachOther(
        {measurement, acknowledge, offsetPot, setpointPot, zeroSwitch, offsetSwitch});

    TimeProgramChooser::Options programs;
    // The same usage code, 1, is passed to Take when the record is built.
    programs.usageCode = 1;
    timeProgram_ = new TimeProgramChooser(AikaohjelmatCB, programs, this);

    for (int i = 0; i < PageControl1->count(); ++i) {
        QWidget* page = PageControl1->widget(i);
        // One handler per step; page is captured by value because the loop variable is gone when
        // the handler runs. The diagram is updated after the branches, so that its labels see the
        // refilled lists and the adjusted buttons.
        PageControl1->OnShow(page, [this, page] {
            if (page == Sivu0)
                Buttons.SetPreviousEnabled(false);
            else if (page == Sivu1)
                Buttons.SetPreviousEnabled(true);
            else if (page == Sivu2) {
                OutputEdit->setFocus();
                FillFreeOutputs();
            } else if (page == Sivu4) {
                MittausInputEdit->setFocus();
                measurement->Refill();
            } else if (page == Sivu8) {
                HalKuittausInputEdit->setFocus();
                acknowledge->Refill();
            } else if (page == Sivu9) {
                // Two version limits apply. The button can be used from 244 and is visible from
                // 240, and version 0 passes both tests. On 242 it is therefore visible but
                // disabled, on 239 hidden.
                PotentiometriRB->setEnabled(CurrentFirmware());
                const int v = Context.DeviceVersion();
                PotentiometriRB->setVisible(v == 0 || v >= 240);
                // The list holds the program points that were in use at set-up. With none, a
                // setpoint from a point cannot be chosen.
                KompensointiRB->setEnabled(KompensaattoriCB->count() > 0);
            } else if (page == Sivu10)
                KompensaattoriEdit->setFocus();
            else if (page == Sivu11) {
                PotentiometriEdit->setFocus();
                offsetPot->Refill();
            } else if (page == Sivu12) {
                // The last step has nothing after it, so OK takes over from Next. The OnHide
                // handler for this step enables Next again when the user goes back.
                Buttons.SetNextEnabled(false);
                Buttons.SetOkEnabled(true);
            } else if (page == Sivu13)
                setpointPot->Refill();
            else if (page == Sivu14) {
                // The list follows the switch type as it is when the step is shown; the choice
                // is kept where the new list has it.
                const int code =
                    RadioGroup1->ItemIndex() == 1 ? kClosingZeroCode : kOpeningZeroCode;
                if (zeroSwitch->code() != code) {
                    // The remembered point is saved before SetCode and put back before Refill, so
                    // that it is in place when the new list is made. Nothing is switched while the
                    // code stays the same.
                    const QString kept = zeroSwitch->Remembered;
                    zeroSwitch->SetCode(code);
                    zeroSwitch->Remembered = kept;
                }
                zeroSwitch->Refill();
            } else if (page == Sivu15)
                Edit2->setText(NollakytkinEdit->text());
            else if (page == Sivu18)
                offsetSwitch->Refill();
            else if (page == Sivu19)
                SSIndEdit->setText(SSKytkinEdit->text());
            UpdateBlockDiagram(page);
        });
    }
    PageControl1->OnHide(Sivu12, [this] { Buttons.SetNextEnabled(true); });

    // Qt emits activated for the user's choice, not for changes made in code, so
    // SetupFunctionPages sets the measurement code itself after filling the list.
    connect(MittaustyypitCB, &QComboBox::activated, this, [this] {
        MittausInputEdit->setText(MeasurementTypeName(MittaustyypitCB, AllowedTypes));
        measurement->SetCode(MeasurementTypeCode(MittaustyypitCB, AllowedTypes));
    });
    connect(KompensaattoriCB, &QComboBox::activated, this, [this] { KompensaattoriCBChange(); });
    // The potentiometer button needs no connection here: choosing it unchecks one of the other
    // two, and the handler then finds neither checked and keeps the input. A change between these
    // two runs the handler twice, with the same result as once.
    connect(KiinteaRB, &QRadioButton::toggled, this, [this] { KiinteaRBClick(); });
    connect(KompensointiRB, &QRadioButton::toggled, this, [this] { KiinteaRBClick(); });
}

// Decides whether the potentiometer setpoint, the offset and the zero switch are available: from
// version 244 on. Version 0 counts as current too.
bool TPID_SaatoForm::CurrentFirmware() const {
    const int v = Context.DeviceVersion();
    return v == 0 || v >= 244;
}

// Prepares the page for one controller. The choosers and FillCompensatorPoints need the tables, so
// these are stored first; the allowed types are set before the type list is filled and read; the
// diagram comes last and draws on the finished names and lists.
void TPID_SaatoForm::SetupFunctionPages(const QString& shortName, Tables* tables,
                                        const QString& title) {
    ShortName = shortName;
    PointTables = tables;
    for (InputChooser* c :
         {measurement, acknowledge, offsetPot, setpointPot, zeroSwitch, offsetSwitch})
        c->SetTables(tables);

    AllowedTypes.fill(0);
    // The row is the index, so entry 0 stays 0 and rows 1 to 10 are offered. The same array has to
    // go along wherever the list's choice is turned into a name or a code.
    for (int row = 1; row <= 10; ++row)
        AllowedTypes[static_cast<size_t>(row)] = 1;
    FillMeasurementTypes(MittaustyypitCB, AllowedTypes, Context.DeviceVersion());
    measurement->SetCode(MeasurementTypeCode(MittaustyypitCB, AllowedTypes));
    ToimintakokEdit->setText(QStringLiteral("PID-säätö"));
    Usage.Load(*tables);
    timeProgram_->Fill(*tables);
    routing_->Fill(Context, 5);

    HalIndEdit->setText(kAlarmName);
    HalKuittausInputEdit->setText(QStringLiteral("Poikkhäl.kuittaus"));
    PotentiometriEdit->setText(QStringLiteral("Suuntaissiirtopot."));
    MittausInputEdit->setText(QStringLiteral("Ulkolämpötila"));
    ASPotentiometriEdit->setText(QStringLiteral("PID asetusarvopot."));
    NollakytkinEdit->setText(QStringLiteral("PID nollakytkin"));
    AikaohjelmatEdit->setText(QStringLiteral("PID poikkeutus"));
    SSKytkinEdit->setText(QStringLiteral("PID poikkeutus"));

    // Besides being displayed, the first label is read back in BuildFunctionEntities and compared
    // with Cooling, so this text also selects the record's prefix.
    for (QLabel* label : TitleLabels)
        label->setText(title);
    FillCompensatorPoints();
    UpdateBlockDiagram(PageControl1->ActivePage());
}

// Lists those of Y1 and Y2 whose usage is 0. With Y1 taken the list holds just Y2; with both
// taken, or without tables, it holds kNoFreeY, so it is never left empty.
void TPID_SaatoForm::FillFreeOutputs() {
    QStringList items;
    for (int n = 1; n <= 2; ++n)
        if (PointTables && PointTables->ysignal[static_cast<size_t>(n - 1)].usage == 0)
            items << QStringLiteral("Y%1").arg(n);
    if (items.isEmpty())
        items << kNoFreeY;
    // Keeps listeners from reacting to the emptied list and to the first item while the list is
    // being rebuilt.
    const QSignalBlocker block(OutputCB);
    OutputCB->clear();
    OutputCB->addItems(items);
    OutputCB->setCurrentIndex(0);
}

// Lists the program points whose usage is above 0, in the form O3 - Name. The number at the front
// matters, because ExtractPointNumber later gets the point back from the item's text. The change
// handler is called directly at the end, since activated is not emitted for changes made in code.
void TPID_SaatoForm::FillCompensatorPoints() {
    {
        const QSignalBlocker block(KompensaattoriCB);
        KompensaattoriCB->clear();
        for (int n = 1; n <= Tables::kOPointCount; ++n) {
            const Tables::OPOINT& point = PointTables->opoint[static_cast<size_t>(n - 1)];
            if (point.usage > 0)
                KompensaattoriCB->addItem(QStringLiteral("O%1 - ").arg(n) + point.name);
        }
        // Without items the index stays at -1 and the current text is empty, so the call below
        // ends at its number check.
        KompensaattoriCB->setCurrentIndex(0);
    }
    KompensaattoriCBChange();
}

// Remembers the chosen item and offers the point's own name as the name of the input. It returns
// early when the text gives no number from 1 to kOPointCount, which covers the empty list and
// guards the table index.
void TPID_SaatoForm::KompensaattoriCBChange() {
    SelectedCompensator = KompensaattoriCB->currentText();
    const std::optional<int> n = ExtractPointNumber(SelectedCompensator);
    if (!n || *n < 1 || *n > Tables::kOPointCount || !PointTables)
        return;
    const QString& name = PointTables->opoint[static_cast<size_t>(*n - 1)].name;
    // This compares strings, not numbers. An empty name, or the name 0, is not greater than 0 and
    // leaves the edit as it was, while a name that begins with a letter is copied.
    if (name > QStringLiteral("0"))
        KompensaattoriEdit->setText(name);
}

void TPID_SaatoForm::KiinteaRBClick() {
    // Leaving the potentiometer setpoint forgets its input; the offset's potentiometer stays.
    if (!KiinteaRB->isChecked() && !KompensointiRB->isChecked())
        return;
    setpointPot->Forget();
    const QSignalBlocker block(ASPotentiometriCB);
    // Refill fills the list again when Sivu13 is next shown.
    ASPotentiometriCB->clear();
}

// Gives the step that follows the choice of setpoint. A fixed setpoint has no input to name, so it
// goes straight to the offset step, or to the finish on older firmware.
QWidget* TPID_SaatoForm::SetpointStep() const {
    if (KompensointiRB->isChecked())
        return Sivu10;
    if (PotentiometriRB->isChecked())
        return Sivu13;
    return CurrentFirmware() ? Sivu16 : Sivu12;
}

// Works out the step that follows the current one and shows it; an empty required name shows a
// message and stops the move. With offset mode 3 the path from Sivu16 runs through 17, 18, 19 and
// 11 to 14, with mode 0 it goes to 14 at once. Sivu12 has no branch, so next stays null there. A
// new branch needs its counterpart in PrevWizardPage.
void TPID_SaatoForm::NextWizardPage() {
    QWidget* s = PageControl1->ActivePage();
    // True means refused: the name was empty and the message has been shown, so the caller has to
    // return at once.
    auto refuse = [this](const QLineEdit* edit, const QString& message) {
        if (!edit->text().isEmpty())
            return false;
        platform::ui::ShowMessage(message, this);
        return true;
    };
    const bool current = CurrentFirmware();
    QWidget* next = nullptr;
    if (s == Sivu0) {
        next = Sivu1;
    } else if (s == Sivu1) {
        if (refuse(ToimintakokEdit, NameTheFunction))
            return;
        OutputEdit->setText(ToimintakokEdit->text());
        next = Sivu2;
    } else if (s == Sivu2) {
        if (refuse(OutputEdit, QStringLiteral("Anna lähdölle nimi!")))
            return;
        next = Sivu3;
    } else if (s == Sivu3) {
        // Going forward from the type step gives the input the type's name, replacing the default
        // from SetupFunctionPages even if the type was not touched.
        MittausInputEdit->setText(MeasurementTypeName(MittaustyypitCB, AllowedTypes));
        next = Sivu4;
    } else if (s == Sivu4) {
        if (refuse(MittausInputEdit, NameTheInput))
            return;
        next = Sivu5;
    } else if (s == Sivu5) {
        next = HalytysCB->isChecked() ? Sivu6 : Sivu9;
    } else if (s == Sivu6) {
        next = Sivu7;
    } else if (s == Sivu7) {
        next = Sivu8;
    } else if (s == Sivu8) {
        next = Sivu9;
    } else if (s == Sivu9) {
        next = SetpointStep();
    } else if (s == Sivu10) {
        if (refuse(KompensaattoriEdit, NameTheInput))
            return;
        next = current ? Sivu16 : Sivu12;
    } else if (s == Sivu11) {
        if (refuse(PotentiometriEdit, NameTheInput))
            return;
        next = Sivu14;
    } else if (s == Sivu13) {
        // No firmware test is needed here, because Sivu13 is reached through the potentiometer
        // button, which Sivu9 disables on older firmware.
        next = Sivu16;
    } else if (s == Sivu14) {
        next = ZeroSwitchChosen() ? Sivu15 : Sivu12;
    } else if (s == Sivu15) {
        next = Sivu12;
    } else if (s == Sivu16) {
        // The test for 0 or less covers a group without a selection as well as mode 0. Mode 2
        // skips the time program; modes 1 and 3 begin with it, and mode 3 goes on to the switch
        // from there.
        next = OffsetMode() <= 0 ? Sivu14 : OffsetMode() == 2 ? Sivu18 : Sivu17;
    } else if (s == Sivu17) {
        next = OffsetMode() == 3 ? Sivu18 : Sivu11;
    } else if (s == Sivu18) {
        next = Sivu19;
    } else if (s == Sivu19) {
        next = Sivu11;
    }
    if (next)
        PageControl1->ShowStep(next);
}

// Reverses NextWizardPage by reading the same choices again, as no path is recorded. The steps
// named here have a predecessor that depends on a choice or is not the page before them. The
// others, such as Sivu10, Sivu15, Sivu17 and Sivu19, use the page index minus one.
void TPID_SaatoForm::PrevWizardPage() {
    QWidget* s = PageControl1->ActivePage();
    QWidget* prev = nullptr;
    if (s == Sivu0)
        return;
    if (s == Sivu9)
        prev = HalytysCB->isChecked() ? Sivu8 : Sivu5;
    else if (s == Sivu11)
        prev = OffsetMode() == 1 ? Sivu17 : Sivu19;
    else if (s == Sivu12 && CurrentFirmware())
        prev = ZeroSwitchChosen() ? Sivu15 : Sivu14;
    else if (s == Sivu12)
        prev = KompensointiRB->isChecked() ? Sivu10 : Sivu9;
    else if (s == Sivu13)
        prev = Sivu9;
    else if (s == Sivu14)
        prev = OffsetMode() > 0 ? Sivu11 : Sivu16;
    else if (s == Sivu16)
        prev = KompensointiRB->isChecked() ? Sivu10 : PotentiometriRB->isChecked() ? Sivu13 : Sivu9;
    else if (s == Sivu18)
        prev = WithTimeProgram() ? Sivu17 : Sivu16;
    else
        prev = PageControl1->widget(PageControl1->ActivePageIndex() - 1);
    if (prev)
        PageControl1->ShowStep(prev);
}

// Gives a page's position in the walk by finding its index in kWalkOrder. Sivu13 has rank 11 and
// Sivu11 has rank 16, so 13 counts as earlier although its number is higher. A page that is not in
// the table gives -1.
int TPID_SaatoForm::Rank(QWidget* page) const {
    const int index = PageControl1->indexOf(page);
    for (size_t i = 0; i < kWalkOrder.size(); ++i)
        if (kWalkOrder[i] == index)
            return static_cast<int>(i);
    return -1;
}

// Derives the diagram from the widgets and the step being shown. An element is pending until the
// step that decides it lies behind, and is then included or left out as the choices stand. Going
// back makes it pending again, because the current step's rank is what counts.
void TPID_SaatoForm::UpdateBlockDiagram(QWidget* page) {
    using D = PidDiagram;
    // The routing and indication steps need the room.
    Diagram->setVisible(page != Sivu6 && page != Sivu7);
    const int at = Rank(page);
    const bool current = CurrentFirmware();
    // Whether the user has left the step that decides an element behind.
    auto past = [&](QWidget* step) { return at > Rank(step); };
    // The deciding step varies with the choices: a declined option is settled where it is asked,
    // an accepted one where its input is named. With a fixed setpoint the O point is decided on
    // Sivu9 and is grey on Sivu16, as rank 12 is above 9. With the compensator chosen it is
    // decided on Sivu10 and stays pending while that step is shown.
    struct Row {
        D::Element element;
        QString caption;
        QWidget* decidedOn; // the step that sets it
        bool included;      // as the choices stand
        QString chosen;     // what the label shows once decided
        bool leftOutEarly;  // left out before its step is reached
        std::vector<QWidget*> bold;
    };
    const bool alarm = HalytysCB->isChecked();
    const Row rows[] = {
        {D::Measurement,
         QStringLiteral("Mittaus"),
         Sivu4,
         true,
         Shown(MittausInputEdit, MittausInputCB),
         false,
         {Sivu3, Sivu4}},
        {D::SetpointPoint,
         QStringLiteral("Asetusarvo O-pisteeltä"),
         KompensointiRB->isChecked() ? Sivu10 : Sivu9,
         KompensointiRB->isChecked(),
         Shown(KompensaattoriEdit, KompensaattoriCB),
         false,
         {Sivu10}},
        {D::SetpointPot,
         QStringLiteral("Asetusarvopotentiometri"),
         PotentiometriRB->isChecked() ? Sivu13 : Sivu9,
         current && PotentiometriRB->isChecked(),
         Shown(ASPotentiometriEdit, ASPotentiometriCB),
         !current,
         {Sivu13}},
        {D::ZeroSwitch,
         QStringLiteral("0-tehon kytkin"),
         Sivu14,
         current && ZeroSwitchChosen(),
         NollakytkinEdit->text(),
         !current,
         {Sivu14}},
        {D::Acknowledge,
         QStringLiteral("Hälytyksen kuittaus"),
         alarm ? Sivu8 : Sivu5,
         alarm && EntityCode::Chosen(HalKuittausInputCB->currentText()),
         Shown(HalKuittausInputEdit, HalKuittausInputCB),
         false,
         {Sivu8}},
        {D::OffsetPot,
         QStringLiteral("Poikkeutuspotentiometri"),
         OffsetMode() > 0 ? Sivu11 : Sivu16,
         current && OffsetMode() > 0,
         Shown(PotentiometriEdit, PotentiometriCB),
         !current,
         {Sivu11}},
        {D::Output, QStringLiteral("Lähtö"), Sivu2, true, OutputEdit->text(), false, {Sivu2}},
        {D::OffsetSwitch,
         QStringLiteral("Poikkeutuskytkin"),
         WithSwitch() ? Sivu18 : Sivu16,
         current && WithSwitch(),
         SSKytkinEdit->text(),
         !current,
         {Sivu18, Sivu19}},
    };
    // ElementCount matches no element, so nothing is bold unless a row below lists the current
    // page.
    Diagram->SetBold(D::ElementCount);
    for (const Row& r : rows) {
        const bool decided = past(r.decidedOn);
        D::State state = D::Pending;
        // What older firmware rules out is grey from the first step on. For the rest, the choices
        // count only once the deciding step has been passed, so a default setting is not shown as
        // the user's decision.
        if (r.leftOutEarly || (decided && !r.included))
            state = D::LeftOut;
        else if (decided)
            state = D::Included;
        Diagram->SetState(r.element, state);
        // The chosen name appears once the element is included; pending and left-out elements show
        // their caption.
        Diagram->SetText(r.element, state == D::Included ? r.chosen : r.caption);
        if (std::find(r.bold.begin(), r.bold.end(), page) != r.bold.end())
            Diagram->SetBold(r.element);
    }
    Diagram->update();
}

// Appends the parts in a fixed order: prefix, output, measurement, alarm and compensator point,
// then on current firmware the setpoint potentiometer, offset potentiometer, time program, offset
// switch and zero switch. A part that cannot be resolved ends the build with false before Record
// is called.
bool TPID_SaatoForm::BuildFunctionEntities(PageBuild& build) {
    Tables& tables = *PointTables;
    const bool current = CurrentFirmware();
    EntityCode code(tables, build.failure);
    // Only current firmware gets a prefix, and the title decides between its two forms.
    if (current)
        code.Append(TitleLabels.front()->text() == Cooling ? QStringLiteral("CF30")
                                                           : QStringLiteral("CF03"));
    // Returns false so that a caller can set the reason and fail in one statement.
    auto missing = [&build](const QComboBox* combo) {
        build.failure = MissingPointMessage(combo->currentText());
        return false;
    };
    auto input = [&](const QComboBox* combo, int functionCode, const QLineEdit* name) {
        return code.Input(combo->currentText(), functionCode, name->text());
    };

    if (!code.VoltageOutput(OutputCB->currentText(),
                            current ? QStringLiteral("F28") : QStringLiteral("F01"),
                            OutputEdit->text()) ||
        !code.PointInput(MittausInputCB->currentText(), 0,
                         MeasurementTypeCodeText(MittaustyypitCB, AllowedTypes),
                         MittausInputEdit->text()))
        return false;

    // The alarm's widgets count only while the box is ticked. Choices made on its steps before the
    // box was cleared stay out of the record.
    if (HalytysCB->isChecked()) {
        build.alarmClock = routing_->RequestsAlarmClock();
        code.Append(routing_->Token(kDeviationAlarmCode));
        const QString alarmName = TextOr(HalIndEdit, kAlarmName);
        code.Leds(AlarmLedBoxes->Checked(), alarmName);
        code.Relays(AlarmRelayBoxes->Checked(), alarmName);
        if (!code.OptionalInput(HalKuittausInputCB->currentText(), Tables::kAckInputCode,
                                HalKuittausInputEdit->text()))
            return false;
    }
    if (KompensointiRB->isChecked()) {
        // An empty list yields no number and ends in the failure message. The range test has to
        // come before the number is used as a table index.
        const std::optional<int> o = ExtractPointNumber(KompensaattoriCB->currentText());
        if (!o || *o < 1 || *o > Tables::kOPointCount)
            return missing(KompensaattoriCB);
        // The usage is padded to two digits: point 5 with usage 3 gives O5F03, with usage 12 it
        // gives O5F12.
        code.Append(QStringLiteral("O%1F%2").arg(*o).arg(
            tables.opoint[static_cast<size_t>(*o - 1)].usage, 2, 10, QLatin1Char('0')));
    }
    // The parts below belong to steps that older firmware does not walk, so their widgets are not
    // read for it.
    if (current) {
        if (PotentiometriRB->isChecked() &&
            !input(ASPotentiometriCB, kSetpointPotCode, ASPotentiometriEdit))
            return false;
        if (OffsetMode() > 0 && !input(PotentiometriCB, kOffsetPotCode, PotentiometriEdit))
            return false;
        if (WithTimeProgram()) {
            // A new program is named even when its name was emptied, so that the alarm clock,
            // which takes an unnamed program, cannot take this one too.
            const QString q = timeProgram_->Take(
                tables, TextOr(AikaohjelmatEdit, QStringLiteral("PID poikkeutus")), 1);
            // An empty result means that no program could be taken, and the list's text explains
            // why through the message.
            if (q.isEmpty())
                return missing(AikaohjelmatCB);
            code.Append(q);
        }
        if (WithSwitch()) {
            if (!input(SSKytkinCB, kOffsetSwitchCode, SSKytkinEdit))
                return false;
            code.Leds(SwitchLedBoxes->Checked(), TextOr(SSIndEdit, kLedName));
        }
        if (ZeroSwitchChosen()) {
            // The type comes from the radio group and not from the chooser's code. That code is
            // brought up to date when Sivu14 is shown, so it lags behind if the user changes the
            // switch type on that step afterwards.
            const int type = RadioGroup1->ItemIndex() == 1 ? kClosingZeroCode : kOpeningZeroCode;
            if (!input(NollakytkinCB, type, NollakytkinEdit))
                return false;
            code.Leds(ZeroLedBoxes->Checked(), TextOr(Edit2, kLedName));
        }
    }
    // Reached once the chosen parts have been accepted; the page yields one record, in slot 0.
    code.Record(build, 0, ShortName, ToimintakokEdit->text());
    return true;
}

} // namespace designer

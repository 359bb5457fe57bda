/*
 * Drives the wizard for a compensator and for a P controller, which share one set of steps and
 * differ by pControl_. SetupFunctionPages has to run first: it hands over the point tables and
 * fills in titles, names and measurement types. After that NextWizardPage and PrevWizardPage
 * choose the step to show, and each step's show handler refills its list and redraws the diagram
 * above the steps. The widgets themselves hold the choices until BuildFunctionEntities reads them
 * back, appends them as one entity code and records it.
 */
#include "designer/blocks/TKompensaattoriForm.h"

#include "designer/creation/EntityCode.h"
#include "designer/creation/PageWidgets.h"
#include "platform/ui/MessageBox.h"

#include <QFormLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace designer {

using namespace pagewidgets;

namespace {

// Stands as the single list item when FillFreeOutputs finds nothing free. It is longer than three
// characters, so Chosen shows it as it is, without a name in front.
const QString kNoFreeY = QStringLiteral("Ei vapaita Y-lähtöjä");
const QString kNoFreeO = QStringLiteral("Ei vapaita O-lähtöjä");

const QString kCompensatorIntro = QStringLiteral(
    "Kompensaattorin lähtö seuraa mittausta (yleensä ulkolämpötilaa) neljän "
    "kompensointipisteen muodostaman käyrän mukaan. Käyrää voidaan siirtää suuntaissiirrolla "
    "aikaohjelman, kytkimen tai potentiometrin ohjaamana. Pisteet asetellaan asetusarvoissa.");
// With a setpoint of 20 and a P band of 4, the text means 100 % at 18 and 0 % at 22.
const QString kHeatingIntro = QStringLiteral(
    "P-säätimen lähtö on 100 %, kun mittaus on puolen P-alueen verran asetusarvon alapuolella, "
    "ja 0 %, kun se on puolen P-alueen verran yläpuolella. Asetusarvo ja P-alue asetellaan "
    "asetusarvoissa.");
// The mirror of heating: with a setpoint of 20 and a P band of 4, the output is 0 % at 18 and 100
// % at 22. SetupFunctionPages puts this text in place of the heating one.
const QString kCoolingIntro = QStringLiteral(
    "P-säätimen lähtö on 0 %, kun mittaus on puolen P-alueen verran asetusarvon alapuolella, "
    "ja 100 %, kun se on puolen P-alueen verran yläpuolella. Asetusarvo ja P-alue asetellaan "
    "asetusarvoissa.");

} // namespace

// The item index of OutputFunktioRG is also the index into OutputUnitCodes, so both lists must
// keep the same length and order. Choosing "CO2 (ppm)", index 3, gives F23.
const QStringList TCompensatorPages::OutputUnits = {
    QStringLiteral("lämpötila (C) "), QStringLiteral("paine (bar)"),
    QStringLiteral("paine (pascal)"), QStringLiteral("CO2 (ppm)"),
    QStringLiteral("virtaus (m/s)"),  QStringLiteral("valoisuus (lux)"),
    QStringLiteral("jännite (%)")};
const QStringList TCompensatorPages::OutputUnitCodes = {"F05", "F21", "F22", "F23",
                                                        "F24", "F27", "F28"};

// --- CompensatorDiagram ---

CompensatorDiagram::CompensatorDiagram(bool pControl, QWidget* parent)
    : QWidget(parent), pControl_(pControl) {
    setObjectName(QStringLiteral("BlockDiagram"));
    // paintEvent uses fixed vertical positions, with the block reaching from 26 down to 82, so a
    // lower widget would cut it off. Only the width may vary.
    setFixedHeight(92);
}

// ElementCount equals no drawable element, so nothing is highlighted afterwards. The texts and the
// cooling flag are kept on purpose of use: steps that set only some labels show the others as an
// earlier step left them.
void CompensatorDiagram::Reset() {
    highlighted_ = ElementCount;
    boldArrow_ = false;
}

// Everything is placed relative to the block, which is centred horizontally. In a widget 400 wide
// the block spans x 145 to 254, and the curve inside it keeps a margin of 10 on each side.
void CompensatorDiagram::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().window());
    const int w = width();
    // The characteristic in the middle.
    const QRect block(w / 2 - 55, 26, 110, 56);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(block);
    QPainterPath curve;
    const int l = block.left() + 10, r = block.right() - 10, t = block.top() + 10,
              b = block.bottom() - 10;
    // The curve shows how the output follows the measurement, which grows to the right. The
    // compensator and heating curves fall, the cooling curve rises, and both P curves are flat for
    // 30 pixels at each end, where the output has reached its limit.
    if (!pControl_) {
        // Four compensation points.
        curve.moveTo(l, t);
        curve.lineTo(l + 25, t + 8);
        curve.lineTo(r - 30, b - 14);
        curve.lineTo(r, b);
    } else if (cooling_) {
        curve.moveTo(l, b);
        curve.lineTo(l + 30, b);
        curve.lineTo(r - 30, t);
        curve.lineTo(r, t);
    } else {
        curve.moveTo(l, t);
        curve.lineTo(l + 30, t);
        curve.lineTo(r - 30, b);
        curve.lineTo(r, b);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::darkBlue, 2));
    p.drawPath(curve);

    // The highlighted element is drawn bold and red, the others in the plain black font. Font and
    // pen are set on each call, so the order in which labels and arrows are drawn does not matter.
    auto label = [&](Element e, const QRect& box, int flags) {
        QFont f = font();
        f.setBold(highlighted_ == e);
        p.setFont(f);
        p.setPen(highlighted_ == e ? Qt::red : Qt::black);
        p.drawText(box, flags | Qt::TextWordWrap, texts_[e]);
    };
    auto arrow = [&](QPoint from, QPoint to, bool bold) {
        p.setPen(QPen(Qt::black, bold ? 3 : 1));
        p.drawLine(from, to);
        // d is the unit vector along the arrow and n is perpendicular to it. The lower bound of
        // 1.0 prevents a division by zero when both ends coincide. For an arrow to the right d is
        // (1, 0), so the head's back corners lie 8 pixels behind the tip, 4 above and 4 below the
        // line.
        const QPointF d = QPointF(to - from) / std::max(1.0, QLineF(from, to).length());
        const QPointF n(-d.y(), d.x());
        const QPointF tip(to);
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygonF{tip, tip - d * 8 + n * 4, tip - d * 8 - n * 4});
        p.setBrush(Qt::NoBrush);
    };
    const int mid = block.center().y() + (pControl_ && cooling_ ? 3 : 0);
    arrow(QPoint(block.left() - 40, mid), QPoint(block.left(), mid), false);
    // The text box ends just short of the arrow, which starts 40 pixels left of the block. On a
    // narrow widget the box shrinks and the text wraps inside it.
    label(Measurement, QRect(2, mid - 30, block.left() - 44, 60),
          Qt::AlignRight | Qt::AlignVCenter);
    arrow(QPoint(block.right(), mid), QPoint(block.right() + 40, mid), false);
    label(Output, QRect(block.right() + 44, mid - 30, w - block.right() - 46, 60),
          Qt::AlignLeft | Qt::AlignVCenter);
    // The P controller has two arrows from above, for the shift and the P band. The compensator
    // has one centred shift arrow, so a PBand text set for it is not drawn.
    if (pControl_) {
        arrow(QPoint(block.left() + 25, 14), QPoint(block.left() + 25, block.top()), boldArrow_);
        label(Shift, QRect(2, 0, block.left() + 20, 28), Qt::AlignRight | Qt::AlignVCenter);
        arrow(QPoint(block.right() - 25, 14), QPoint(block.right() - 25, block.top()), false);
        label(PBand, QRect(block.right() - 20, 0, w - block.right() + 18, 28),
              Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        arrow(QPoint(block.center().x(), 14), QPoint(block.center().x(), block.top()), boldArrow_);
        label(Shift, QRect(block.center().x() + 8, 0, w / 2 - 10, 28),
              Qt::AlignLeft | Qt::AlignVCenter);
    }
}

// --- TCompensatorPages ---

TCompensatorPages::TCompensatorPages(bool pControl, WizardButtons& buttons,
                                     const DesignerContext& context, QWidget* parent)
    : TFunctionPageForm(buttons, context, parent), pControl_(pControl) {
    Diagram = new CompensatorDiagram(pControl, this);
    // The cast is unchecked and relies on the base form's layout being a QVBoxLayout. Index 0 puts
    // the diagram above the steps, where it stays visible whichever step is shown.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, Diagram);

    int titleNumber = 1;
    // The order of these calls matters, because PrevWizardPage falls back on the page with the
    // next lower index. Title labels are numbered by the running count, not by the step's name:
    // Sivu2p1 is the fourth step and gets Otsikko4Lbl.
    auto step = [&](const QString& name, const QString& heading) {
        StepParts parts = AddStep(name, QStringLiteral("Otsikko%1Lbl").arg(titleNumber++),
                                  name + QStringLiteral("Otsikko"), heading);
        TitleLabels.push_back(parts.title);
        Headings[parts.step] = parts.heading;
        return parts;
    };

    StepParts s0 = step(QStringLiteral("Sivu0"), QString());
    Sivu0 = s0.step;
    // At this point a P controller is taken to be a heating one, since the title that tells the
    // two apart arrives only in SetupFunctionPages.
    Memo1 = Memo(Sivu0, QStringLiteral("Memo1"), {pControl ? kHeatingIntro : kCompensatorIntro});
    s0.layout->addWidget(Memo1, 1);

    StepParts s1 = step(QStringLiteral("Sivu1"), QStringLiteral("Toiminnon nimi"));
    Sivu1 = s1.step;
    s1.layout->addWidget(
        new QLabel(QStringLiteral("Anna toiminnolle nimi (enintään 20 merkkiä):"), Sivu1));
    ToimintakokEdit = Edit(Sivu1, QStringLiteral("ToimintakokEdit"));
    s1.layout->addWidget(ToimintakokEdit);
    s1.layout->addStretch(1);

    StepParts s2 = step(QStringLiteral("Sivu2"),
                        QStringLiteral("Kompensaattorin lähdön valinta. Kompensaattorin lähtö voi "
                                       "olla 0-10V jännitelähtö tai ohjelmallinen piste "
                                       "(O-piste)."));
    Sivu2 = s2.step;
    // Index 1 is the programmatic point everywhere this group is read. Any other index is handled
    // as a physical voltage output.
    LahdonTyyppiRG = new RadioGroup(
        pControl ? QString() : QStringLiteral("Lähdön tyyppi"),
        {QStringLiteral("Fyysinen piste"), QStringLiteral("Ohjelmallinen piste")}, Sivu2);
    LahdonTyyppiRG->setObjectName(QStringLiteral("LahdonTyyppiRG"));
    LahdonTyyppiRG->SetItemIndex(0);
    s2.layout->addWidget(LahdonTyyppiRG);
    s2.layout->addStretch(1);

    StepParts s2p1 =
        step(QStringLiteral("Sivu2p1"), QStringLiteral("Lähdön valinta ja nimeäminen"));
    Sivu2p1 = s2p1.step;
    AddNamedList(Sivu2p1, s2p1.layout, QStringLiteral("Lähtö"), OutputEdit,
                 QStringLiteral("OutputEdit"), OutputCB, QStringLiteral("OutputCB"),
                 QStringLiteral("Lähtö:"));
    s2p1.layout->addStretch(1);

    StepParts s3 = step(QStringLiteral("Sivu3"), QStringLiteral("Ohjelmallisen pisteen yksikkö"));
    Sivu3 = s3.step;
    OutputFunktioRG = new RadioGroup(QStringLiteral("Lähdön yksikkö"), OutputUnits, Sivu3, 2);
    OutputFunktioRG->setObjectName(QStringLiteral("OutputFunktioRG"));
    OutputFunktioRG->SetItemIndex(0);
    s3.layout->addWidget(OutputFunktioRG);
    s3.layout->addStretch(1);

    StepParts s4 = step(QStringLiteral("Sivu4"), QString());
    Sivu4 = s4.step;
    s4.layout->addStretch(1);

    StepParts s5p1 =
        step(QStringLiteral("Sivu5p1"), QStringLiteral("Kompensoitavan mittaustyypin valinta"));
    Sivu5p1 = s5p1.step;
    auto* typeGroup = new QGroupBox(QStringLiteral("Mittaustyyppi"), Sivu5p1);
    MittaustyypitCB = Combo(typeGroup, QStringLiteral("MittaustyypitCB"));
    (new QVBoxLayout(typeGroup))->addWidget(MittaustyypitCB);
    s5p1.layout->addWidget(typeGroup);
    s5p1.layout->addStretch(1);

    StepParts s5 = step(QStringLiteral("Sivu5"),
                        QStringLiteral("Kompensoitavan mittauksen kanavan nimeäminen ja valinta"));
    Sivu5 = s5.step;
    AddNamedList(Sivu5, s5.layout, QStringLiteral("Mittaustulo"), MittausInputEdit,
                 QStringLiteral("MittausInputEdit"), MittausInputCB,
                 QStringLiteral("MittausInputCB"), QStringLiteral("Mittaustulo:"));
    s5.layout->addStretch(1);

    StepParts s6 = step(
        QStringLiteral("Sivu6"),
        QStringLiteral("Potentiometrin käyttöönotto ja nimeäminen suuntaissiirrolle. "
                       "Suuntaissiirron määrä asetellaan asetusarvoissa tai mikäli käyttöön on "
                       "otettu potentiometri, asetetaan suuntaissiirron määrä sillä."));
    Sivu6 = s6.step;
    AddNamedList(Sivu6, s6.layout, QStringLiteral("Mittaustulo"), PotentiometriEdit,
                 QStringLiteral("PotentiometriEdit"), PotentiometriCB,
                 QStringLiteral("PotentiometriCB"), QStringLiteral("Mittaustulo:"));
    s6.layout->addStretch(1);

    StepParts s7 = step(QStringLiteral("Sivu7"),
                        QStringLiteral("Aikaohjelman ja käsikäyttökytkimen käyttöönotto "
                                       "suuntaissiirrolle"));
    Sivu7 = s7.step;
    // The item index is the mode used by navigation and by BuildFunctionEntities: 0 no control, 1
    // time program, 2 switch, 3 both. Reordering the items would change what each branch does.
    SuuntaissiirtoRG =
        new RadioGroup(QStringLiteral("Suuntaissiirron ohjaustapa"),
                       {QStringLiteral("ei ulkoista ohjausta"), QStringLiteral("aikaohjelma"),
                        QStringLiteral("kytkin"), QStringLiteral("aikaohjelma ja kytkin")},
                       Sivu7);
    SuuntaissiirtoRG->setObjectName(QStringLiteral("SuuntaissiirtoRG"));
    SuuntaissiirtoRG->SetItemIndex(0);
    s7.layout->addWidget(SuuntaissiirtoRG);
    s7.layout->addStretch(1);

    StepParts s8 = step(QStringLiteral("Sivu8"), QStringLiteral("Aikaohjelman nimeäminen"));
    Sivu8 = s8.step;
    AikaohjelmatEdit = Edit(Sivu8, QStringLiteral("AikaohjelmatEdit"), 32767);
    AikaohjelmatCB = Combo(Sivu8, QStringLiteral("AikaohjelmatCB"));
    s8.layout->addWidget(NamedList(Sivu8, QStringLiteral("Aikaohjelma"), AikaohjelmatEdit,
                                   AikaohjelmatCB, QStringLiteral("Aikaohjelma:"), true));
    s8.layout->addStretch(1);

    StepParts s9 =
        step(QStringLiteral("Sivu9"), QStringLiteral("Käsikäyttökytkimen nimeäminen ja valinta "
                                                     "suuntaissiirrolle"));
    Sivu9 = s9.step;
    AddNamedList(Sivu9, s9.layout, QStringLiteral("Mittaustulo"), SSKytkinEdit,
                 QStringLiteral("SSKytkinEdit"), SSKytkinCB, QStringLiteral("SSKytkinCB"),
                 QStringLiteral("Mittaustulo:"));
    s9.layout->addStretch(1);

    // Returns the group box and gives the name edit and the LED grid back through the reference
    // parameters. The caller supplies the usage object, which lets two grids work from the same
    // one.
    auto ledGroup = [&](QWidget* page, const QString& name, NameEdit*& edit,
                        const QString& editName, IndicationUsage& usage, IndicationGrid*& grid) {
        auto* group = new QGroupBox(QStringLiteral("Kytkimen led-indikointi"), page);
        group->setObjectName(name);
        auto* v = new QVBoxLayout(group);
        auto* form = new QFormLayout;
        edit = Edit(group, editName);
        form->addRow(QStringLiteral("Nimi:"), edit);
        v->addLayout(form);
        grid = new IndicationGrid(IndicationGrid::Leds, usage, group);
        v->addWidget(grid);
        return group;
    };

    StepParts s9p1 =
        step(QStringLiteral("Sivu9p1"), QStringLiteral("Käsikäyttökytkimen indikoinnin valinta"));
    Sivu9p1 = s9p1.step;
    SSLedIndGB = ledGroup(Sivu9p1, QStringLiteral("SSLedIndGB"), SSIndEdit,
                          QStringLiteral("SSIndEdit"), SwitchUsage, SwitchLedBoxes);
    s9p1.layout->addWidget(SSLedIndGB);
    s9p1.layout->addWidget(Memo(Sivu9p1, QStringLiteral("Memo2"), kIndicationLegend), 1);

    StepParts s10 = step(QStringLiteral("Sivu10"), QStringLiteral("Toimintokokonaisuus valmis!"));
    Sivu10 = s10.step;
    s10.layout->addWidget(
        Memo(Sivu10, QStringLiteral("YhteenvetoInfo"),
             {QStringLiteral("Ota toimintakokonaisuus käyttöön valitsemalla Valmis."),
              QStringLiteral("Voit myös selata tekemiäsi valintoja valitsemalla Edellinen.")}),
        1);

    StepParts s11 =
        step(QStringLiteral("Sivu11"), QStringLiteral("0-tehon kytkimen valinta ja nimeäminen"));
    Sivu11 = s11.step;
    AddNamedList(Sivu11, s11.layout, QStringLiteral("Mittaustulo"), NollakytkinEdit,
                 QStringLiteral("NollakytkinEdit"), NollakytkinCB, QStringLiteral("NollakytkinCB"),
                 QStringLiteral("Mittaustulo:"));
    // Index 0, the opening contact, goes with code 33 and index 1, the closing contact, with code
    // 43. The click handler and BuildFunctionEntities both depend on this order.
    RadioGroup1 = new RadioGroup(
        QStringLiteral("Kytkimen tyyppi"),
        {QStringLiteral("Avautuva kytkin"), QStringLiteral("Sulkeutuva kytkin")}, Sivu11);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->SetItemIndex(0);
    s11.layout->addWidget(RadioGroup1);
    s11.layout->addStretch(1);

    StepParts s12 =
        step(QStringLiteral("Sivu12"), QStringLiteral("0-tehon kytkimen indikoinnin valinta"));
    Sivu12 = s12.step;
    // In a P controller both LED grids are built on SwitchUsage, while in a compensator the zero
    // switch has a usage object of its own.
    IndicationUsage& zeroUsage = pControl ? SwitchUsage : ZeroUsage;
    GroupBox4 = ledGroup(Sivu12, QStringLiteral("GroupBox4"), Edit1, QStringLiteral("Edit1"),
                         zeroUsage, ZeroLedBoxes);
    s12.layout->addWidget(GroupBox4);
    s12.layout->addWidget(Memo(Sivu12, QStringLiteral("Memo3"), kIndicationLegend), 1);

    if (pControl) {
        // These headings replace the compensator wording set while the steps were built. Each page
        // listed has already gone through step, which stored its heading label; a page added here
        // without that would have no label to write to.
        const std::pair<QWidget*, const char*> headings[] = {
            {Sivu1, "Toiminnon nimeäminen"},
            {Sivu2, "Lähdön tyypin valinta"},
            {Sivu2p1, "Lähdön nimeäminen ja valinta"},
            {Sivu3, "Ohjelmallisen pisteen yksikön valinta"},
            {Sivu5p1, "Mittaustyypin valinta"},
            {Sivu5, "Mittauksen nimeäminen ja valinta"},
            {Sivu6, "Suuntaissiirron potentiometrin käyttöönotto ja nimeäminen"},
            {Sivu7, "Suuntaissiirron sallivan aikaohjelman ja kytkimen käyttöönotto "},
            {Sivu8, "Suuntaissiirron sallivan aikaohjelman nimeäminen ja valinta"},
            {Sivu9, "Suuntaissiirron sallivan kytkimen nimeäminen ja valinta"},
            {Sivu9p1, "Suuntaissiirron sallivan kytkimen indikoinnin valinta"},
            {Sivu11, "0-tehon kytkimen nimeäminen ja valinta"},
        };
        for (const auto& [page, text] : headings)
            Headings[page]->setText(QString::fromUtf8(text));
    }

    // The four inputs of the page exclude one another.
    InputChooser::Options m;
    // No code is set here because it depends on the measurement type. SetupFunctionPages and the
    // type combo's handler supply it through SetCode.
    m.twoCharacterFallback = true;
    measurement = new InputChooser(MittausInputCB, MittausInputEdit, m, Context, this);
    InputChooser::Options pot;
    // The potentiometer is optional, so its list starts with the not-in-use item. Its code 2 has
    // to agree with the 2 and F02 that BuildFunctionEntities passes for the same input.
    pot.firstItem = NotInUse;
    pot.code = 2;
    pot.withBus = false;
    shiftPot = new InputChooser(PotentiometriCB, PotentiometriEdit, pot, Context, this);
    InputChooser::Options sw;
    // Must match the 65 and F65 used for this switch in BuildFunctionEntities. There is no
    // not-in-use item, because the switch is taken into use by the mode chosen on Sivu7.
    sw.code = 65;
    sw.twoCharacterFallback = true;
    shiftSwitch = new InputChooser(SSKytkinCB, SSKytkinEdit, sw, Context, this);
    InputChooser::Options zero;
    // ZeroSwitchChosen relies on the not-in-use item being at index 0. The starting code 33
    // belongs to the contact type that RadioGroup1 has selected at first.
    zero.firstItem = NotInUse;
    zero.code = 33;
    zero.twoCharacterFallback = pControl;
    zeroSwitch = new InputChooser(NollakytkinCB, NollakytkinEdit, zero, Context, this);
    InputChooser::ExcludeEachOther({measurement, shiftPot, shiftSwitch, zeroSwitch});

    for (int i = 0; i < PageControl1->count(); ++i) {
        QWidget* page = PageControl1->widget(i);
        // The lists are refilled each time their step is shown, because a choice made on another
        // step can change which inputs are on offer. The diagram is updated first, so it still
        // reads the combos as they were before the refill.
        PageControl1->OnShow(page, [this, page] {
            UpdateBlockDiagram(page);
            if (page == Sivu0)
                Buttons.SetPreviousEnabled(false);
            else if (page == Sivu1)
                Buttons.SetPreviousEnabled(true);
            else if (page == Sivu10) {
                // The summary is the last step, so Next is switched off and OK on. The hide
                // handler below gives Next back when the user leaves with Previous.
                Buttons.SetNextEnabled(false);
                Buttons.SetOkEnabled(true);
            } else if (page == Sivu7 || page == Sivu9p1)
                Buttons.SetNextEnabled(true);
            else if (page == Sivu2p1) {
                OutputEdit->setFocus();
                FillFreeOutputs();
            } else if (page == Sivu5) {
                MittausInputEdit->setFocus();
                measurement->Refill();
            } else if (page == Sivu6) {
                PotentiometriEdit->setFocus();
                shiftPot->Refill();
            } else if (page == Sivu8)
                AikaohjelmatEdit->setFocus();
            else if (page == Sivu9) {
                SSKytkinEdit->setFocus();
                shiftSwitch->Refill();
            } else if (page == Sivu11) {
                if (!pControl_)
                    NollakytkinEdit->setFocus();
                zeroSwitch->Refill();
            }
        });
    }
    PageControl1->OnHide(Sivu10, [this] { Buttons.SetNextEnabled(true); });

    // Qt emits activated only when the user picks an item, so filling the combo in
    // SetupFunctionPages does not come here and the code is set there separately. A pick also
    // replaces the measurement's name with the name of the type.
    connect(MittaustyypitCB, &QComboBox::activated, this, [this] {
        MittausInputEdit->setText(MeasurementTypeName(MittaustyypitCB, AllowedTypes));
        measurement->SetCode(MeasurementTypeCode(MittaustyypitCB, AllowedTypes));
    });
    // This also serves the P controller with a programmatic point: it goes forward from Sivu2
    // straight to Sivu3, past the step whose show handler would fill OutputCB. The click has by
    // then put the free O points in the list, with the first one selected.
    connect(LahdonTyyppiRG, &RadioGroup::ItemClicked, this, [this] { FillFreeOutputs(); });
    // Modes 0 and 1 use no switch, so the earlier choice is dropped and the list emptied. If a
    // switch mode is chosen later, showing Sivu9 fills the list again.
    connect(SuuntaissiirtoRG, &RadioGroup::ItemClicked, this, [this](int mode) {
        if (mode == 0 || mode == 1) {
            shiftSwitch->Forget();
            SSKytkinCB->clear();
        }
    });
    // A new contact type offers the inputs of its code.
    connect(RadioGroup1, &RadioGroup::ItemClicked, this,
            [this](int type) { zeroSwitch->SetCode(type == 1 ? 43 : 33); });
}

TKompensaattoriForm::TKompensaattoriForm(WizardButtons& buttons, const DesignerContext& context,
                                         QWidget* parent)
    : TCompensatorPages(false, buttons, context, parent) {
    setObjectName(QStringLiteral("KompensaattoriForm"));
}

TPKompensaattoriForm::TPKompensaattoriForm(WizardButtons& buttons, const DesignerContext& context,
                                           QWidget* parent)
    : TCompensatorPages(true, buttons, context, parent) {
    setObjectName(QStringLiteral("PKompensaattoriForm"));
    // These names stay as the defaults, since SetupFunctionPages rewrites them only for the
    // compensator. The output needs one early: NextWizardPage refuses to leave Sivu2 with an empty
    // OutputEdit, before the step where the name is typed.
    OutputEdit->setText(QStringLiteral("P-säädin"));
    AikaohjelmatEdit->setText(QStringLiteral("Suuntaissiirron aikaohj."));
    SSKytkinEdit->setText(QStringLiteral("Suuntaissiirron kytkin"));
    SSIndEdit->setText(QStringLiteral("Suuntaissiirron kytkin"));
    NollakytkinEdit->setText(QStringLiteral("0-tehon kytkin"));
    Edit1->setText(QStringLiteral("0-tehon kytkin"));
}

// Must be called with a valid tables pointer before the steps are used; the pointer is kept, so
// the tables have to outlive the form's use of them. For a P controller any title other than
// Heating gives the cooling texts and curve.
void TCompensatorPages::SetupFunctionPages(const QString& shortName, Tables* tables,
                                           const QString& title) {
    ShortName = shortName;
    PointTables = tables;
    for (InputChooser* c : {measurement, shiftPot, shiftSwitch, zeroSwitch})
        c->SetTables(tables);
    if (!pControl_)
        ToimintakokEdit->setText(QStringLiteral("Kompensaattori"));
    else if (title == TPKompensaattoriForm::Heating)
        ToimintakokEdit->setText(QStringLiteral("P-säädin, lämmitys"));
    else {
        ToimintakokEdit->setText(QStringLiteral("P-säädin, jäähdytys"));
        Diagram->SetCooling(true);
        Memo1->setPlainText(kCoolingIntro);
    }
    // The title is more than decoration: BuildFunctionEntities reads it back from the first label
    // to choose the entity's CF code.
    for (QLabel* label : TitleLabels)
        label->setText(title);

    // Rows 1 to 10 are allowed and the rest stay 0. The flags must be ready before the combo is
    // filled, and the combo filled before its type code is read for the measurement list.
    AllowedTypes.fill(0);
    for (int row = 1; row <= 10; ++row)
        AllowedTypes[static_cast<size_t>(row)] = 1;
    FillMeasurementTypes(MittaustyypitCB, AllowedTypes, Context.DeviceVersion());
    measurement->SetCode(MeasurementTypeCode(MittaustyypitCB, AllowedTypes));

    SwitchUsage.Load(*tables);
    ZeroUsage.Load(*tables);
    FillTimePrograms(AikaohjelmatCB, *tables, true, false, 1);

    PotentiometriEdit->setText(QStringLiteral("Suuntaissiirtopot."));
    MittausInputEdit->setText(QStringLiteral("Ulkolämpötila"));
    // The compensator reuses the function's own name for its output and for both LED indications.
    // The P controller keeps the names given in its constructor.
    if (!pControl_) {
        const QString longName = ToimintakokEdit->text();
        OutputEdit->setText(longName);
        AikaohjelmatEdit->setText(QStringLiteral("Suuntaissiirto"));
        SSKytkinEdit->setText(QStringLiteral("Suuntaissiirto"));
        NollakytkinEdit->setText(QStringLiteral("0-tehon kytkin"));
        Edit1->setText(longName);
        SSIndEdit->setText(longName);
    }
    // Redraws the step already on view, which may have been painted before the title and the
    // cooling flag were known.
    UpdateBlockDiagram(PageControl1->ActivePage());
}

// Lists the outputs whose usage is 0: O points up to kOPointCount, or Y1 and Y2. Point numbers
// start at 1 and the arrays at 0, so O3 is looked up at index 2. If O1 and O3 are taken, the list
// begins O2, O4. Without tables nothing counts as free and the placeholder is shown.
void TCompensatorPages::FillFreeOutputs() {
    QStringList items;
    if (LahdonTyyppiRG->ItemIndex() == 1) {
        for (int n = 1; n <= Tables::kOPointCount; ++n)
            if (PointTables && PointTables->opoint[static_cast<size_t>(n - 1)].usage == 0)
                items << QStringLiteral("O%1").arg(n);
        if (items.isEmpty())
            items << kNoFreeO;
    } else {
        for (int n = 1; n <= 2; ++n)
            if (PointTables && PointTables->ysignal[static_cast<size_t>(n - 1)].usage == 0)
                items << QStringLiteral("Y%1").arg(n);
        if (items.isEmpty())
            items << kNoFreeY;
    }
    // Keeps the combo from signalling a change for each step of the rebuild. The first free output
    // is then selected, so showing Sivu2p1 again replaces an earlier choice.
    const QSignalBlocker block(OutputCB);
    OutputCB->clear();
    OutputCB->addItems(items);
    OutputCB->setCurrentIndex(0);
}

bool TCompensatorPages::ZeroSwitchChosen() const {
    // Index 0 is the not-in-use item and an empty list gives -1, so both count as not chosen.
    return NollakytkinCB->currentIndex() > 0;
}

bool TCompensatorPages::PotentiometerChosen() const {
    return EntityCode::Chosen(PotentiometriCB->currentText());
}

// Version 0 passes as neither old nor limited: it is not below 240 here, and CurrentFirmware
// accepts it. Version 239 is below the limit, while 240 to 243 have the potentiometer step but are
// not current.
bool TCompensatorPages::BelowPotentiometerVersion() const {
    const int v = Context.DeviceVersion();
    return v != 0 && v < 240;
}

bool TCompensatorPages::CurrentFirmware() const {
    const int v = Context.DeviceVersion();
    return v == 0 || v >= 244;
}

// The zero switch step follows the shift steps in every compensator, but in a P controller only on
// current firmware. A P controller on version 242 goes straight to the summary.
QWidget* TCompensatorPages::AfterShift() const {
    return !pControl_ || CurrentFirmware() ? Sivu11 : Sivu10;
}

// The backward counterpart of the path NextWizardPage takes from Sivu7, so the two must change
// together. Mode 3 ends on Sivu9p1 like mode 2, because the switch is asked after the time
// program.
QWidget* TCompensatorPages::LastShiftStep() const {
    switch (SuuntaissiirtoRG->ItemIndex()) {
    case 1:
        return Sivu8;
    case 2:
    case 3:
        return Sivu9p1;
    default:
        return Sivu7;
    }
}

// Picks the next step from the current one and the choices made so far. A refused name returns at
// once and leaves the step on view; on the summary no branch applies, next stays null and nothing
// happens.
void TCompensatorPages::NextWizardPage() {
    QWidget* s = PageControl1->ActivePage();
    const int mode = SuuntaissiirtoRG->ItemIndex();
    // Returns true when the step must not be left, after showing the message. Only a completely
    // empty text is refused; a single space passes.
    auto refuse = [this](const QLineEdit* edit, const QString& message) {
        if (!edit->text().isEmpty())
            return false;
        platform::ui::ShowMessage(message, this);
        return true;
    };
    QWidget* next = nullptr;
    if (s == Sivu0) {
        next = Sivu1;
    } else if (s == Sivu1) {
        if (refuse(ToimintakokEdit, NameTheFunction))
            return;
        next = Sivu2;
    } else if (s == Sivu2) {
        if (refuse(OutputEdit, QStringLiteral("Anna lähdölle nimi!")))
            return;
        // A P controller asks the unit of a programmatic point directly after the output type. A
        // compensator asks it after the output has been chosen, from the branch for Sivu2p1.
        next = pControl_ && LahdonTyyppiRG->ItemIndex() == 1 ? Sivu3 : Sivu2p1;
    } else if (s == Sivu2p1) {
        next = !pControl_ && LahdonTyyppiRG->ItemIndex() == 1 ? Sivu3 : Sivu5p1;
    } else if (s == Sivu3) {
        // Leaving the unit step overwrites the measurement's name with that of the selected type.
        // The path with a physical output does not pass here, so there the name stays as it was.
        MittausInputEdit->setText(MeasurementTypeName(MittaustyypitCB, AllowedTypes));
        next = Sivu5p1;
    } else if (s == Sivu5p1) {
        next = Sivu5;
    } else if (s == Sivu5) {
        if (refuse(MittausInputEdit, NameTheInput))
            return;
        // A compensator below version 240 has no potentiometer step. Its list is refilled here
        // because the show handler of Sivu6 will not run. Version 239 continues to Sivu7, version
        // 240 to Sivu6.
        if (!pControl_ && BelowPotentiometerVersion()) {
            shiftPot->Refill();
            next = Sivu7;
        } else {
            if (pControl_)
                shiftPot->Refill();
            next = Sivu6;
        }
    } else if (s == Sivu6) {
        // The potentiometer's name is asked where it is typed.
        if (PotentiometerChosen() && refuse(PotentiometriEdit, NameTheInput))
            return;
        // In a P controller the shift steps appear only when a potentiometer is chosen; otherwise
        // they are passed over. A compensator can shift without one, so it goes on to Sivu7 in
        // either case.
        next = !pControl_ || PotentiometerChosen() ? Sivu7 : AfterShift();
    } else if (s == Sivu7) {
        // Mode 3 takes the longest path: Sivu7, Sivu8, Sivu9, Sivu9p1 and then AfterShift. Mode 1
        // leaves after Sivu8, and mode 2 goes to Sivu9 without it.
        next = mode == 0 ? AfterShift() : mode == 2 ? Sivu9 : Sivu8;
    } else if (s == Sivu8) {
        if (refuse(AikaohjelmatEdit, QStringLiteral("Anna aikaohjelmalle nimi!")))
            return;
        next = mode == 3 ? Sivu9 : AfterShift();
    } else if (s == Sivu9) {
        if (refuse(SSKytkinEdit, NameTheInput))
            return;
        next = Sivu9p1;
    } else if (s == Sivu9p1) {
        next = AfterShift();
    } else if (s == Sivu11) {
        next = ZeroSwitchChosen() ? Sivu12 : Sivu10;
    } else if (s == Sivu12) {
        next = Sivu10;
    }
    if (next)
        PageControl1->ShowStep(next);
}

// Retraces the forward path from the current choices, not from a stored history. Steps that can be
// passed over need a branch of their own, as does Sivu11, which stands after the summary in the
// page order; the others use the next lower index. A P controller on version 242 with a
// potentiometer and mode 1 goes back from Sivu10 to Sivu8.
void TCompensatorPages::PrevWizardPage() {
    QWidget* s = PageControl1->ActivePage();
    QWidget* prev = nullptr;
    if (s == Sivu5p1)
        prev = LahdonTyyppiRG->ItemIndex() == 1 ? Sivu3 : Sivu2p1;
    else if (s == Sivu7)
        prev = !pControl_ && BelowPotentiometerVersion() ? Sivu5 : Sivu6;
    else if (s == Sivu9)
        prev = SuuntaissiirtoRG->ItemIndex() == 3 ? Sivu8 : Sivu7;
    else if (s == Sivu10 && (!pControl_ || CurrentFirmware()))
        prev = ZeroSwitchChosen() ? Sivu12 : Sivu11;
    else if (s == Sivu10 || (s == Sivu11 && pControl_))
        prev = pControl_ && !PotentiometerChosen() ? Sivu6 : LastShiftStep();
    else if (s == Sivu11)
        prev = LastShiftStep();
    else if (s == Sivu3 && pControl_)
        prev = Sivu2p1;
    else if (const int index = PageControl1->ActivePageIndex(); index > 0)
        prev = PageControl1->widget(index - 1);
    if (prev)
        PageControl1->ShowStep(prev);
}

QString TCompensatorPages::Chosen(const QLineEdit* edit, const QComboBox* combo) const {
    const QString item = combo->currentText();
    // A bare point number has at most three characters and gets the name in front:
    // "Kompensaattori" with "Y1" becomes "Kompensaattori (Y1)", and "O12" is still joined. Longer
    // items are shown alone.
    if (item.size() > 3)
        return item;
    return edit->text() + QStringLiteral(" (") + item + u')';
}

void TCompensatorPages::UpdateBlockDiagram(QWidget* page) {
    using D = CompensatorDiagram;
    // Clears the highlight and the bold arrow but not the texts. Each branch therefore sets only
    // what changes: on Sivu6 the output still reads as it did on Sivu5.
    Diagram->Reset();
    const QString measurementCaption = QStringLiteral("Kompensoitava mittaus");
    const QString shiftCaption = QStringLiteral("Suuntaissiirto");
    const QString outputCaption =
        pControl_ ? QStringLiteral("Lähtö")
                  : QStringLiteral("Lähtö (jänniteviesti tai ohjelmallinen piste)");
    const QString pBand = QStringLiteral("P-alue");
    QLineEdit* const switchLabelEdit = SSKytkinEdit;
    const D::Element switchElement = pControl_ ? D::PBand : D::Shift;
    if (page == Sivu0) {
        Diagram->SetText(D::Measurement, measurementCaption);
        Diagram->SetText(D::Shift, shiftCaption);
        Diagram->SetText(D::Output, outputCaption);
        Diagram->SetText(D::PBand, pBand);
    } else if (page == Sivu2 || page == Sivu2p1) {
        Diagram->Highlight(D::Output);
        Diagram->SetText(D::Output, outputCaption);
    } else if (page == Sivu3 || page == Sivu5p1 || page == Sivu5) {
        Diagram->Highlight(page == Sivu3 ? D::Output : D::Measurement);
        Diagram->SetText(D::Output, Chosen(OutputEdit, OutputCB));
        Diagram->SetText(D::Measurement, measurementCaption);
    } else if (page == Sivu6) {
        Diagram->Highlight(D::Shift);
        Diagram->SetBoldArrow(true);
        Diagram->SetText(D::Measurement, Chosen(MittausInputEdit, MittausInputCB));
    } else if (page == Sivu7 || page == Sivu8 || page == Sivu9) {
        Diagram->Highlight(D::Shift);
        Diagram->SetBoldArrow(true);
        Diagram->SetText(D::Shift, shiftCaption);
        if (pControl_) {
            Diagram->SetText(D::PBand, pBand);
            if (page == Sivu7)
                Diagram->SetText(D::Shift, PotentiometerChosen()
                                               ? Chosen(PotentiometriEdit, PotentiometriCB)
                                               : shiftCaption);
        }
    } else if (page == Sivu9p1) {
        Diagram->Highlight(D::Shift);
        Diagram->SetBoldArrow(true);
        Diagram->SetText(switchElement, Chosen(switchLabelEdit, SSKytkinCB));
    } else if (page == Sivu10) {
        const int mode = SuuntaissiirtoRG->ItemIndex();
        // Modes 0 and 1 have no switch, so a fixed caption is shown instead of a switch name and
        // input.
        Diagram->SetText(switchElement, mode <= 1 ? (pControl_ ? pBand : shiftCaption)
                                                  : Chosen(switchLabelEdit, SSKytkinCB));
    }
    Diagram->update();
}

// Appends the parts in a fixed order: function code, output, measurement, time program, switch,
// potentiometer, zero switch. A part that cannot be formed ends the method with false, and nothing
// is recorded. Needs the tables from SetupFunctionPages, which it uses without a null check.
bool TCompensatorPages::BuildFunctionEntities(PageBuild& build) {
    const QString title = TitleLabels.front()->text();
    EntityCode code(*PointTables, build.failure);
    // Exact title matches decide the code. A P controller gets CF32 only with the Cooling title
    // and otherwise CF02; a compensator gets CF01 only with "KOMPENSAATTORI" and otherwise CF02.
    if (pControl_)
        code.Append(title == TPKompensaattoriForm::Cooling ? QStringLiteral("CF32")
                                                           : QStringLiteral("CF02"));
    else
        code.Append(title == QStringLiteral("KOMPENSAATTORI") ? QStringLiteral("CF01")
                                                              : QStringLiteral("CF02"));

    if (LahdonTyyppiRG->ItemIndex() == 1) {
        const std::optional<int> out = ExtractPointNumber(OutputCB->currentText());
        // Guards the array index below and also catches an item without a usable number. "O7"
        // passes and is stored at index 6.
        if (!out || *out < 1 || *out > Tables::kOPointCount) {
            build.failure = MissingPointMessage(OutputCB->currentText());
            return false;
        }
        PointTables->opoint[static_cast<size_t>(*out - 1)].name = OutputEdit->text();
        // With the first unit selected, O7 becomes "O7F05". A group with no selection has index
        // -1, which is raised to 0 and so also gives F05. The chosen unit applies to O points
        // only; a voltage output is passed F28.
        code.Append(QStringLiteral("O%1").arg(*out) +
                    OutputUnitCodes.value(std::max(0, OutputFunktioRG->ItemIndex())));
    } else if (!code.VoltageOutput(OutputCB->currentText(), QStringLiteral("F28"),
                                   OutputEdit->text())) {
        return false;
    }

    if (!code.PointInput(MittausInputCB->currentText(), 0,
                         MeasurementTypeCodeText(MittaustyypitCB, AllowedTypes),
                         MittausInputEdit->text()))
        return false;

    const int mode = SuuntaissiirtoRG->ItemIndex();
    // The time program belongs to modes 1 and 3, the switch to 2 and 3. In mode 3 both are
    // appended, the program first.
    if ((mode == 1 || mode == 3) &&
        !code.TimeProgram(AikaohjelmatCB->currentText(), 1, AikaohjelmatEdit->text()))
        return false;
    const QString ledName = QStringLiteral("Led indikointi");
    if (mode == 2 || mode == 3) {
        if (!code.PointInput(SSKytkinCB->currentText(), 65, QStringLiteral("F65"),
                             SSKytkinEdit->text()))
            return false;
        // The LEDs follow directly after the input they indicate, and ledName is the fallback for
        // the indication's name.
        code.Leds(SwitchLedBoxes->Checked(), TextOr(SSIndEdit, ledName));
    }
    // The potentiometer's list offers no bus inputs.
    if (PotentiometerChosen() && !shiftPot->Remembered.isEmpty() &&
        !code.PointInput(PotentiometriCB->currentText(), 2, QStringLiteral("F02"),
                         PotentiometriEdit->text()))
        return false;
    if (ZeroSwitchChosen()) {
        // The same pairing of contact type and code as in the RadioGroup1 handler, so the code
        // written fits the inputs that were offered. A closing contact gives 43 and "F43"; an
        // opening one, or no selection, gives 33 and "F33".
        const int type = RadioGroup1->ItemIndex() == 1 ? 43 : 33;
        if (!code.PointInput(NollakytkinCB->currentText(), type, QStringLiteral("F%1").arg(type),
                             NollakytkinEdit->text()))
            return false;
        code.Leds(ZeroLedBoxes->Checked(), TextOr(Edit1, ledName));
    }
    code.RemindOfBus(build, Context);
    // Comes last, so the entity is recorded only after every part has been accepted.
    code.Record(build, 0, ShortName, ToimintakokEdit->text());
    return true;
}

} // namespace designer

/*
 * Builds the wizard steps of a function page in which one relay follows an ON switch, an OFF
 * switch, a home-away switch and a time program, then turns the answers into entities and one
 * record. The constructor lays out all eight steps and joins lists and name fields to chooser
 * objects; SetupFunctionPages must then supply the tables and the title before the pages are used.
 * The title, read back from the first step's label, decides which switch steps Next and Previous
 * pass through. The LED and relay grids and the relay list share one usage object, so a tick in a
 * grid refills the relay list. BuildFunctionEntities finally reads the widgets directly, whichever
 * path was taken.
 */
#include "designer/creation/TYleisreleForm.h"

#include "designer/creation/EntityCode.h"
#include "designer/creation/PageWidgets.h"
#include "platform/ui/MessageBox.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace designer {

using namespace pagewidgets;

namespace {

constexpr int kSharedRelayUsage = 1; // relays of other general relays stay offered
// These three codes are used twice: the choosers get them in the constructor, and
// BuildFunctionEntities passes them on with the chosen input. Both places must use the same
// constant, or a switch would be listed under one code and built under another.
constexpr int kHomeAwayCode = 47;
constexpr int kOnCode = 41;
constexpr int kOffCode = 43;

// Joined by SetLines this becomes a single newline, which is two empty paragraphs. The switch
// steps' explanation memos measure their own text, so they stay two lines tall, where clear()
// would leave them one line tall.
const QStringList kTwoEmptyLines = {QString(), QString()};

void SetLines(QPlainTextEdit* memo, const QStringList& lines) {
    memo->setPlainText(lines.join(u'\n'));
}

// Starting text for the LED legends of the relay step and the three switch steps.
// WriteVariantTexts replaces it with kLedLegend for some titles; lighting and car heating do not
// touch it.
const QStringList kLedInfo = {QStringLiteral("Punainen ledi = ledi myös jonkin toisen releen, "),
                              QStringLiteral("kytkimen tai hälytyksen indikoijana")};

// A read-only memo as tall as its text at the width it is given, so that a layout short of
// room never cuts it or squashes what stands above it.
class WholeMemo : public QPlainTextEdit {
public:
    WholeMemo(QWidget* parent, const QString& name, const QStringList& lines)
        : QPlainTextEdit(lines.join(u'\n'), parent) {
        setObjectName(name);
        setReadOnly(true);
        // With the bar off, nothing would show that text continues below the edge, so the height
        // from heightForWidth has to cover the whole text.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Tells the layouts that the height depends on the width, in agreement with
        // hasHeightForWidth below. The layout then asks heightForWidth for the width it really
        // gives.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // The texts change after construction, when WriteVariantTexts runs. Without this the
        // layout would go on using the height of the old text.
        connect(this, &QPlainTextEdit::textChanged, this, [this] { updateGeometry(); });
    }

    bool hasHeightForWidth() const override { return true; }

    // Lays the text out a second time, paragraph by paragraph, and adds up the line heights, since
    // the widget's present size says nothing about another width. With a frame of 1 and a document
    // margin of 4, a width of 300 leaves 290 for text; if that wraps to lines totalling 30, the
    // result is 30 + 2 + 8 + 2 = 42.
    int heightForWidth(int width) const override {
        const int margin = static_cast<int>(std::ceil(document()->documentMargin()));
        // Frame and margin count on both sides. The floor of 1 keeps the line width positive when
        // a layout asks about a width narrower than the borders.
        const int inner = std::max(1, width - 2 * frameWidth() - 2 * margin);
        // Using the document's own option, with its wrap mode, keeps this measurement close to
        // what the memo draws.
        QTextOption option = document()->defaultTextOption();
        qreal text = 0;
        // The split keeps empty paragraphs, so blank lines are measured too. The inner loop then
        // creates lines until the paragraph is used up, and a long paragraph adds one height for
        // each wrapped line.
        for (const QString& paragraph : toPlainText().split(u'\n')) {
            QTextLayout layout(paragraph, font());
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(inner);
                text += line.height();
            }
            layout.endLayout();
        }
        // Two pixels over the text: the memo keeps a scroll step for a last line that touches
        // its lower edge.
        return static_cast<int>(std::ceil(text)) + 2 * frameWidth() + 2 * margin + 2;
    }

    QSize sizeHint() const override {
        const QSize base = QPlainTextEdit::sizeHint();
        // The hint follows the current width, so it changes when the memo is resized; the base
        // width serves only when the widget has none yet.
        return {base.width(), heightForWidth(width() > 0 ? width() : base.width())};
    }
    // The layouts take the height from heightForWidth; a minimum from a stale width would only
    // make the step scroll for nothing.
    QSize minimumSizeHint() const override {
        // One text line plus borders, whatever the text: a font height of 16 with a frame of 1 and
        // a margin of 4 gives 26. The zero width lets the layout narrow the memo freely and wrap
        // its text.
        const int margin = static_cast<int>(std::ceil(document()->documentMargin()));
        return {0, fontMetrics().height() + 2 * frameWidth() + 2 * margin};
    }
};

} // namespace

// The order matters: the steps come first because they create the combos, edits and grids, then
// the choosers that take those widgets, and last the handlers that use the choosers. Texts written
// here are starting values; SetupFunctionPages writes the title and replaces many of them.
TYleisreleForm::TYleisreleForm(WizardButtons& buttons, const DesignerContext& context,
                               QWidget* parent)
    : TFunctionPageForm(buttons, context, parent) {
    setObjectName(QStringLiteral("YleisreleForm"));

    StepParts s1 = AddStep(QStringLiteral("Sivu1"), QStringLiteral("Otsikko1Lbl"),
                           QStringLiteral("ToimintoOtsikko"), QStringLiteral("Toiminnon nimi"));
    Sivu1 = s1.step;
    Otsikko1Lbl = s1.title;
    ToimintoOtsikko = s1.heading;
    Info = Memo(Sivu1, QStringLiteral("Info"),
                {QStringLiteral("Toiminnossa relettä voidaan ohjata Päällä-, Pois- tai"),
                 QStringLiteral("Kotona-poissa- kytkimillä ja aikaohjelmalla.Rele menee "),
                 QStringLiteral("ON- tai OFF -tilaan, kun toimintoon määritelty kytkin tai "),
                 QStringLiteral("aikaohjelma sitä vaativat.")});
    ToimintoLbl = Label(Sivu1, QStringLiteral("ToimintoLbl"),
                        QStringLiteral("Anna toiminnolle nimi (enintään 20 merkkiä):"));
    s1.layout->addWidget(ToimintoLbl);
    ToimintakokEdit = Edit(Sivu1, QStringLiteral("ToimintakokEdit"));
    s1.layout->addWidget(ToimintakokEdit);
    s1.layout->addWidget(Info, 1);

    StepParts s2 = AddStep(QStringLiteral("Sivu2"), QStringLiteral("Otsikko2Lbl"),
                           QStringLiteral("ReleOtsikko"), QStringLiteral("Releen valinta"));
    Sivu2 = s2.step;
    Otsikko2Lbl = s2.title;
    ReleOtsikko = s2.heading;
    QGroupBox* main =
        InputGroup(Sivu2, QStringLiteral("PaareleGB"), ReleEdit, QStringLiteral("ReleEdit"), ReleCB,
                   QStringLiteral("ReleCB"), QStringLiteral("Rele:"));
    main->setTitle(QStringLiteral("Päärele"));
    s2.layout->addWidget(main);
    // GridGroup fills in both the name field and the grid pointer. The grid gets the same Usage
    // object as the LED grids and the relay chooser, which is how they learn of each other's
    // relays and LEDs.
    OrjareleGB = GridGroup(Sivu2, QStringLiteral("OrjareleGB"), QStringLiteral("Rinnakkaisrele"),
                           OrjareleEdit, QStringLiteral("OrjareleEdit"), SlaveRelayBoxes,
                           QStringLiteral("SlaveRelayBoxes"), IndicationGrid::Relays, Usage);
    OrjaReleInfo = Memo(OrjareleGB, QStringLiteral("OrjaReleInfo"),
                        {QStringLiteral("Punainen rele = rele myös jonkin toisen releen "),
                         QStringLiteral("orjareleenä tai hälytyksen indikoijana")});
    OrjaReleInfo->setMaximumHeight(52);
    OrjareleGB->layout()->addWidget(OrjaReleInfo);
    s2.layout->addWidget(OrjareleGB);
    Memo1 = Memo(Sivu2, QStringLiteral("Memo1"),
                 {QStringLiteral("Samassa 3 releen ryhmässä (R1-R3 ja R4-R6) ei saa "),
                  QStringLiteral("käyttää vahva- ja heikkovirtaohjausta yhtäaikaa.")});
    s2.layout->addWidget(Memo1, 1);

    StepParts s3 =
        AddStep(QStringLiteral("Sivu3"), QStringLiteral("Otsikko3Lbl"),
                QStringLiteral("ReleIndOtsikko"), QStringLiteral("Pääreleen indikointi"));
    Sivu3 = s3.step;
    Otsikko3Lbl = s3.title;
    ReleIndOtsikko = s3.heading;
    ReleLedIndGB =
        GridGroup(Sivu3, QStringLiteral("ReleLedIndGB"), QStringLiteral("Releen led-indikointi"),
                  ReleIndEdit, QStringLiteral("ReleIndEdit"), RelayLedBoxes,
                  QStringLiteral("RelayLedBoxes"), IndicationGrid::Leds, Usage);
    s3.layout->addWidget(ReleLedIndGB);
    ReleLedInfo = Memo(Sivu3, QStringLiteral("ReleLedInfo"), kLedInfo);
    s3.layout->addWidget(ReleLedInfo, 1);

    // The three switch steps share one layout: input, LEDs, legend, explanation.
    struct SwitchStep {
        // These are references to the form's own pointer members, so addSwitchStep fills the
        // members themselves although it receives the struct as const. The initialisers below go
        // by position: two swapped members of the same type would compile and connect the wrong
        // widgets.
        QWidget*& step;
        QLabel*& title;
        QLabel*& heading;
        NameEdit*& edit;
        QComboBox*& combo;
        QGroupBox*& ledGroup;
        NameEdit*& ledEdit;
        IndicationGrid*& leds;
        QPlainTextEdit*& legend;
        QPlainTextEdit*& info;
    };
    auto addSwitchStep = [this](const SwitchStep& p, const char* step, const char* title,
                                const char* heading, const char* headingText, const char* edit,
                                const char* combo, const char* ledGroup, const char* ledEdit,
                                const char* leds, const char* legend, const char* info,
                                const QStringList& infoLines) {
        StepParts s = AddStep(u8(step), u8(title), u8(heading), u8(headingText));
        p.step = s.step;
        p.title = s.title;
        p.heading = s.heading;
        // Everything below the heading keeps the height it needs; a larger font scrolls the
        // step instead of squashing the LED boxes under the memos.
        auto* scroll = new QScrollArea(s.step);
        scroll->setObjectName(u8(step) + QStringLiteral("Scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        // The body has to follow the viewport's width. The horizontal bar is off, so a body wider
        // than the view could not be reached, and the memos work out their height from the width
        // they get.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* body = new QWidget(scroll);
        auto* layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        // With zero margins and the step's own spacing, the scrolled contents line up with the
        // steps that have no scroll area.
        layout->setSpacing(s.layout->spacing());
        layout->addWidget(InputGroup(body, u8(step) + QStringLiteral("GB"), p.edit, u8(edit),
                                     p.combo, u8(combo)));
        p.ledGroup =
            GridGroup(body, u8(ledGroup), QStringLiteral("Kytkimen led-indikointi"), p.ledEdit,
                      u8(ledEdit), p.leds, u8(leds), IndicationGrid::Leds, Usage);
        // The colours' legend stands beside the boxes it explains.
        auto* ledLayout = static_cast<QVBoxLayout*>(p.ledGroup->layout());
        // Removing the grid from the layout leaves it a child of the group box, so it can go
        // straight into the row. It must leave the column first, because a widget belongs in one
        // layout at a time.
        ledLayout->removeWidget(p.leds);
        auto* ledRow = new QHBoxLayout;
        // The grid keeps its own width and the legend, with stretch 1, takes the rest. Top
        // alignment keeps the two level when their heights differ.
        ledRow->addWidget(p.leds, 0, Qt::AlignTop);
        p.legend = new WholeMemo(p.ledGroup, u8(legend), kLedInfo);
        ledRow->addWidget(p.legend, 1, Qt::AlignTop);
        ledLayout->addLayout(ledRow);
        layout->addWidget(p.ledGroup);
        p.info = new WholeMemo(body, u8(info), infoLines);
        layout->addWidget(p.info);
        // Takes up spare height at the bottom, so that the boxes and memos above are not pulled
        // apart in a tall window.
        layout->addStretch(1);
        // Set last, once the body has its layout: QScrollArea expects the layout to be in place
        // before setWidget. From here the scroll area owns the body.
        scroll->setWidget(body);
        s.layout->addWidget(scroll, 1);
    };
    addSwitchStep({Sivu4, Otsikko4Lbl, OnKytkinOtsikko, OnKytkinEdit, OnKytkinCB, OnLedIndGB,
                   OnIndEdit, OnSwitchLedBoxes, OnKytkinIndInfo, PaallakytkinInfo},
                  "Sivu4", "Otsikko4Lbl", "OnKytkinOtsikko", "Päällä-kytkimen valinta",
                  "OnKytkinEdit", "OnKytkinCB", "OnLedIndGB", "OnIndEdit", "OnSwitchLedBoxes",
                  "OnKytkinIndInfo", "PaallakytkinInfo",
                  {QStringLiteral("Päällä-kytkimellä rele lukitaan ON-tilaan. Kytkimelle voidaan "
                                  "asettaa"),
                   QStringLiteral("myös päästöhidastus.")});
    addSwitchStep({Sivu5, Otsikko5Lbl, OffKytkinOtsikko, OffKytkinEdit, OffKytkinCB, OffLedIndGB,
                   OffIndEdit, OffSwitchLedBoxes, OffLedInfo, PoiskytkinInfo},
                  "Sivu5", "Otsikko5Lbl", "OffKytkinOtsikko", "Pois-kytkimen valinta",
                  "OffKytkinEdit", "OffKytkinCB", "OffLedIndGB", "OffIndEdit", "OffSwitchLedBoxes",
                  "OffLedInfo", "PoiskytkinInfo",
                  {QStringLiteral("Pois-kytkimellä rele lukitaan OFF-tilaan. Kytkimelle voidaan "
                                  "asettaa"),
                   QStringLiteral("myös päästöhidastus.")});
    addSwitchStep({Sivu6, Otsikko6Lbl, KPOtsikko, KP_KytkinEdit, KP_KytkinCB, KPLedIndGB, KPIndEdit,
                   HomeAwayLedBoxes, KPLedInfo, KP_Info},
                  "Sivu6", "Otsikko6Lbl", "KPOtsikko", "Kotona-poissa kytkimen valinta",
                  "KP_KytkinEdit", "KP_KytkinCB", "KPLedIndGB", "KPIndEdit", "HomeAwayLedBoxes",
                  "KPLedInfo", "KP_Info",
                  {QStringLiteral("Valitsemaasi relettä voidaan ohjata myös Kotona-Poissa "),
                   QStringLiteral("kytkimellä.")});

    StepParts s7 =
        AddStep(QStringLiteral("Sivu7"), QStringLiteral("Otsikko7Lbl"),
                QStringLiteral("AikaohjOtsikko"), QStringLiteral("Aikaohjelman valinta"));
    Sivu7 = s7.step;
    Otsikko7Lbl = s7.title;
    AikaohjOtsikko = s7.heading;
    s7.layout->addWidget(TimeProgramGroup(Sivu7, AikaohjelmatCB, AikaohjelmatEdit));
    AikaohjInfo = Memo(Sivu7, QStringLiteral("AikaohjInfo"),
                       {QStringLiteral("Voit asetella viikko-vuorokausi kello-ohjelman."),
                        QStringLiteral("Lisäksi laitteessa on vuosikalenteritoiminta, jonka "
                                       "avulla voit tehdä"),
                        QStringLiteral("normaalista viikkorytmistä poikkeavia jaksoja.")});
    s7.layout->addWidget(AikaohjInfo, 1);

    StepParts s8 =
        AddStep(QStringLiteral("Sivu8"), QStringLiteral("Otsikko8Lbl"),
                QStringLiteral("ValmisOtsikko"), QStringLiteral("Toimintokokonaisuus valmis!"));
    Sivu8 = s8.step;
    Otsikko8Lbl = s8.title;
    ValmisOtsikko = s8.heading;
    YhteenvetoInfo =
        Memo(Sivu8, QStringLiteral("YhteenvetoInfo"),
             {QStringLiteral("Ota toimintakokonaisuus käyttöön valitsemalla Valmis."),
              QStringLiteral("Voit myös selata tekemiäsi valintoja valitsemalla Edellinen.")});
    s8.layout->addWidget(YhteenvetoInfo, 1);

    relay_ = new RelayChooser(ReleCB, Usage, {QString(), {kSharedRelayUsage}}, this);
    auto chooser = [this](QComboBox* combo, NameEdit* edit, int code) {
        InputChooser::Options o;
        // NextWizardPage and BuildFunctionEntities recognise an unused list by its text, so the
        // first item has to be this same NotInUse string.
        o.firstItem = NotInUse;
        o.code = code;
        return new InputChooser(combo, edit, o, Context, this);
    };
    homeAway_ = chooser(KP_KytkinCB, KP_KytkinEdit, kHomeAwayCode);
    onSwitch_ = chooser(OnKytkinCB, OnKytkinEdit, kOnCode);
    offSwitch_ = chooser(OffKytkinCB, OffKytkinEdit, kOffCode);
    // The three choosers are linked as one group, which needs them all to exist already. A further
    // switch would also have to be added to the table loop in SetupFunctionPages, to
    // FillSwitchInputs and to the list in BuildFunctionEntities.
    InputChooser::ExcludeEachOther({homeAway_, onSwitch_, offSwitch_});

    // The parallel relay takes over the main relay's name at each change, including the one
    // NextWizardPage makes when step 1 is left. A name typed for the parallel relay therefore
    // lasts only until the main name changes again.
    connect(ReleEdit, &QLineEdit::textChanged, OrjareleEdit, &NameEdit::setText);
    // Ticking a relay or LED changes what Usage holds, so the relay list has to be filled again.
    // The box number is ignored because the whole list is rebuilt, and a new grid needs the same
    // handler.
    for (IndicationGrid* grid :
         {RelayLedBoxes, SlaveRelayBoxes, OnSwitchLedBoxes, OffSwitchLedBoxes, HomeAwayLedBoxes})
        grid->onChanged = [this](int) { FillFreeRelays(); };

    MarkFirstStep(Sivu1);
    PageControl1->OnShow(Sivu2, [this] { ReleEdit->setFocus(); });
    // Each switch step hands over its own chooser to be refilled when shown, so that its list can
    // reflect choices made in the other switch steps. The relay step only sets the focus; its list
    // is refilled by the grid handlers above.
    RefillOnShow(*PageControl1, Sivu4, OnKytkinEdit, {onSwitch_});
    RefillOnShow(*PageControl1, Sivu5, OffKytkinEdit, {offSwitch_});
    RefillOnShow(*PageControl1, Sivu6, KP_KytkinEdit, {homeAway_});
    PageControl1->OnShow(Sivu7, [this] { AikaohjelmatEdit->setFocus(); });
    MarkSummaryStep(Sivu8);
}

// Chooses the route by exact comparison with the title on step 1, so the answer is meaningful only
// after SetupFunctionPages. A goes 1, 2, 3, 4, 7, 8 (ON switch only); B goes 1, 2, 3, 4, 5, 7, 8
// (ON and OFF); C goes 1, 2, 3, 6, 7, 8 (home-away only). Other titles visit all eight steps.
TYleisreleForm::TitleSet TYleisreleForm::TitleGroup() const {
    const QString t = Otsikko1Lbl->text();
    if (t == Lighting || t == CarHeating || t == DoorLock)
        return TitleSet::A;
    if (t == Sauna || t == General)
        return TitleSet::B;
    if (t == HeatDrop)
        return TitleSet::C;
    return TitleSet::Other;
}

// SetupFunctionPages calls this after SetTables has given the choosers their tables and after the
// switch names have been written.
void TYleisreleForm::FillSwitchInputs() {
    homeAway_->Refill();
    onSwitch_->Refill();
    offSwitch_->Refill();
}

// The tables must not be null, since they are dereferenced here. The form keeps the pointer
// without owning it and BuildFunctionEntities reads through it later, so the tables must outlive
// the wizard run.
void TYleisreleForm::SetupFunctionPages(const QString& shortName, Tables* tables,
                                        const QString& title, const QString& defaultLongName) {
    ShortName = shortName;
    PointTables = tables;
    relay_->SetTables(tables);
    for (InputChooser* c : {homeAway_, onSwitch_, offSwitch_})
        c->SetTables(tables);
    // NextWizardPage and PrevWizardPage take the route from the first of these labels, so the
    // title is working data here and not just decoration.
    for (QLabel* label : {Otsikko1Lbl, Otsikko2Lbl, Otsikko3Lbl, Otsikko4Lbl, Otsikko5Lbl,
                          Otsikko6Lbl, Otsikko7Lbl, Otsikko8Lbl})
        label->setText(title);
    // Usage is loaded before the relay list is filled, because the chooser works from it; in the
    // opposite order the list would be based on the previous usage. Recolouring also needs the
    // loaded data.
    Usage.Load(*tables);
    FillFreeRelays();
    Usage.Recolour();
    FillTimePrograms(AikaohjelmatCB, *tables,
                     title == Sauna || title == DoorLock || title == HeatDrop, true, 1);
    ToimintakokEdit->setText(defaultLongName);
    // Writes the switch names that the lines below copy into the LED names, so it has to come
    // first. For lighting, OnKytkinEdit becomes "Valot päälle" and OnIndEdit then gets the same
    // text. Called later, it would leave the LED names with the old texts.
    WriteVariantTexts(title);
    KP_KytkinEdit->setText(QStringLiteral("Kotona-poissa kytkin"));
    OnIndEdit->setText(OnKytkinEdit->text());
    OffIndEdit->setText(OffKytkinEdit->text());
    KPIndEdit->setText(KP_KytkinEdit->text());
    FillSwitchInputs();
    // Runs the relay handler from code, so that the form's state matches the freshly filled list
    // before the user touches it.
    ReleCBChange();
}

// Each branch writes only the widgets it names; the others keep the text they already have. The
// branches compare the same titles as TitleGroup, so a new title needs a place in both, or it gets
// the general names and the full route.
void TYleisreleForm::WriteVariantTexts(const QString& title) {
    const QString relayLegend = kRelayLegend.join(u'\n');
    const QString ledLegend = kLedLegend.join(u'\n');
    // Holds the texts shared by sauna, door lock, heat drop and general control; the branches pass
    // in what differs. The legends of the OFF and home-away steps are left out, because those
    // steps are not on every route: sauna and general control write OffLedInfo themselves, and
    // heat drop writes KPLedInfo.
    auto common = [&](const char* heading, const char* relayIndication) {
        ToimintoOtsikko->setText(u8(heading));
        ReleOtsikko->setText(QStringLiteral("Ohjaavan releen nimeäminen ja valinta"));
        Memo1->setPlainText(u8(kGroupWarning));
        OrjaReleInfo->setPlainText(relayLegend);
        ReleIndOtsikko->setText(u8(relayIndication));
        ReleLedInfo->setPlainText(ledLegend);
        OnKytkinIndInfo->setPlainText(ledLegend);
    };
    const char* const relayIndication = "Ohjaavan releen led-indikoinnin nimeäminen ja valinta";
    if (title == Lighting) {
        OnKytkinEdit->setText(QStringLiteral("Valot päälle"));
        OffKytkinEdit->setText(QStringLiteral("Valot pois"));
    } else if (title == CarHeating) {
        OnKytkinEdit->setText(QStringLiteral("Autonläm. päälle"));
        OffKytkinEdit->setText(QStringLiteral("Autonläm. pois"));
    } else if (title == Sauna) {
        OnKytkinEdit->setText(QStringLiteral("ON-kytkin"));
        OffKytkinEdit->setText(QStringLiteral("OFF-kytkin"));
        common("Saunan ohjauksessa voidaan käyttää aikaohjausta ja käsiohjauspainikkeita (ON/OFF)",
               relayIndication);
        Info->setPlainText(QStringLiteral(
            "Saunan ohjauksessa voidaan käyttää aikaohjausta sekä käsiohjausta (ON- ja "
            "OFF-ohjaus). Käsiohjauksen ON-ohjaus suositellaan toteutettavaksi joko kytkemällä "
            "säätimen ohjauspainike, jolloin säätimen asetusarvoista asetetaan päälläoloaika tai "
            "ulkopuolinen ajastin (munakello)."));
        OffLedInfo->setPlainText(ledLegend);
        OnKytkinOtsikko->setText(QStringLiteral("ON-kytkimen nimeäminen ja mittauskanavan valinta "
                                                "(ON-ohjaus laittaa kiukaan päälle)."));
        OffKytkinOtsikko->setText(QStringLiteral("OFF-kytkimen nimeäminen ja mittauskanavan "
                                                 "valinta (OFF-ohjaus sammuttaa kiukaan)."));
        SetLines(PaallakytkinInfo, kTwoEmptyLines);
        SetLines(PoiskytkinInfo, kTwoEmptyLines);
        AikaohjOtsikko->setText(QStringLiteral("Aikaohjauksen nimeäminen ja käyttöönotto"));
        AikaohjInfo->clear();
    } else if (title == DoorLock) {
        OnKytkinEdit->setText(QStringLiteral("ON-kytkin"));
        common("Ovilukitusta voidaan ohjata aikaohjauksella (ON-tila = rele vetää) ja "
               "käsiohjauksella (ON-ohjaus = rele vetää). Ovet avautuvat kun ohjausrele vetää. "
               "Sähkökatkon aikana ovet ovat lukittuna.",
               relayIndication);
        Info->clear();
        OnKytkinOtsikko->setText(QStringLiteral("ON-kytkimen nimeäminen ja mittauskanavan valinta "
                                                "(ON-ohjaus avaa lukituksen)."));
        SetLines(PaallakytkinInfo, kTwoEmptyLines);
        AikaohjOtsikko->setText(QStringLiteral("Aikaohjauksen nimeäminen ja käyttöönotto "
                                               "(aikaohjauksen ON-tila avaa lukituksen)."));
        AikaohjInfo->clear();
    } else if (title == HeatDrop) {
        common("Lämmönpudotusta ohjataan kotona-poissa kytkimellä ja / tai aikaohjelmalla. "
               "Pudotus on päällä (rele vetää) mikäli toinen (aikaohjelma tai kotona-poissa "
               "kytkin) sitä vaatii.",
               "Ohjaavan releen led-indikoinnin nimeäminen valinta");
        Info->setPlainText(QStringLiteral(" "));
        KPLedInfo->setPlainText(ledLegend);
        KPOtsikko->setText(QStringLiteral(
            "Kotona-poissa kytkimen käyttöönotto, nimeäminen ja mittauskanavan valinta "
            "(Kosketin auki = poissa tila, jolloin lämpötilan pudotus on päällä)"));
        AikaohjOtsikko->setText(QStringLiteral("Aikaohjauksen nimeäminen ja käyttöönotto"));
        AikaohjInfo->setPlainText(QStringLiteral(" "));
    } else if (title == General) {
        OnKytkinEdit->setText(QStringLiteral("ON-kytkin"));
        OffKytkinEdit->setText(QStringLiteral("OFF-kytkin"));
        common("Yleisohjauksen relettä voidaan ohjata aikaohjelmalla, ON-kytkimellä (1/1-teho) ja "
               "OFF-kytkimellä (0-teho). Ohjauksista voimakkain on OFF-kytkin (0-teho), muut "
               "ohjaukset ovat keskenään tasavertaisia.",
               relayIndication);
        Info->clear();
        OffLedInfo->setPlainText(ledLegend);
        OnKytkinOtsikko->setText(
            QStringLiteral("ON-kytkimen nimeäminen ja mittauskanavan valinta."));
        OffKytkinOtsikko->setText(
            QStringLiteral("OFF-kytkimen nimeäminen ja mittauskanavan valinta."));
        SetLines(PaallakytkinInfo, kTwoEmptyLines);
        SetLines(PoiskytkinInfo, kTwoEmptyLines);
        AikaohjOtsikko->setText(QStringLiteral("Aikaohjauksen nimeäminen ja käyttöönotto"));
    } else {
        // Reached for titles not named above. They take the full route with all three switches, so
        // the names are neutral.
        OnKytkinEdit->setText(QStringLiteral("Päälle-kytkin"));
        OffKytkinEdit->setText(QStringLiteral("Pois-kytkin"));
    }
}

// Checks the current step, carries names forward and then shows the next step. A failed check
// shows a message and returns before anything is copied or shown, so the user stays on the step.
// The summary step has no branch, so Next does nothing there.
void TYleisreleForm::NextWizardPage() {
    QWidget* step = PageControl1->ActivePage();
    const TitleSet g = TitleGroup();
    auto fail = [this](const QString& text) { platform::ui::ShowMessage(text, this); };
    // A missing name matters only when an input has been chosen: an empty field with the list at
    // NotInUse passes, while the same field with an input selected stops the user.
    auto unnamed = [](const NameEdit* edit, const QComboBox* combo) {
        return edit->text().isEmpty() && combo->currentText() != NotInUse;
    };
    if (step == Sivu1) {
        if (ToimintakokEdit->text().isEmpty())
            return fail(NameTheFunction);
        // Each forward move from step 1 writes the function name over the relay and time program
        // names, including ones edited earlier. Through the textChanged connection the parallel
        // relay is renamed as well.
        ReleEdit->setText(ToimintakokEdit->text());
        AikaohjelmatEdit->setText(ToimintakokEdit->text());
        PageControl1->ShowStep(Sivu2);
    } else if (step == Sivu2) {
        // Only the name is tested here. Whether the relay itself is acceptable is settled in
        // BuildFunctionEntities, where code.Relay can refuse it.
        if (ReleEdit->text().isEmpty())
            return fail(QStringLiteral("Anna releelle nimi!"));
        ReleIndEdit->setText(ReleEdit->text());
        PageControl1->ShowStep(Sivu3);
    } else if (step == Sivu3) {
        PageControl1->ShowStep(g == TitleSet::C ? Sivu6 : Sivu4);
    } else if (step == Sivu4) {
        if (unnamed(OnKytkinEdit, OnKytkinCB))
            return fail(NameTheInput);
        PageControl1->ShowStep(g == TitleSet::A ? Sivu7 : Sivu5);
    } else if (step == Sivu5) {
        if (unnamed(OffKytkinEdit, OffKytkinCB))
            return fail(NameTheInput);
        // Only B and the other titles come this far: A has already gone from Sivu4 to Sivu7, and C
        // went from Sivu3 to Sivu6.
        PageControl1->ShowStep(g == TitleSet::B ? Sivu7 : Sivu6);
    } else if (step == Sivu6) {
        if (unnamed(KP_KytkinEdit, KP_KytkinCB))
            return fail(NameTheInput);
        PageControl1->ShowStep(Sivu7);
    } else if (step == Sivu7) {
        if (AikaohjelmatEdit->text().isEmpty() && AikaohjelmatCB->currentText() != NotInUse)
            return fail(QStringLiteral("Anna aikaohjelmalle nimi!"));
        PageControl1->ShowStep(Sivu8);
    }
}

// Must mirror the jumps of NextWizardPage, or going back would show a step that the route left
// out. Heat drop, for example, returns from Sivu7 to Sivu6 and then to Sivu3, while lighting
// returns from Sivu7 to Sivu4. Nothing is checked or copied on the way back, and the first step
// has no branch.
void TYleisreleForm::PrevWizardPage() {
    QWidget* step = PageControl1->ActivePage();
    const TitleSet g = TitleGroup();
    if (step == Sivu2)
        PageControl1->ShowStep(Sivu1);
    else if (step == Sivu3)
        PageControl1->ShowStep(Sivu2);
    else if (step == Sivu4)
        PageControl1->ShowStep(Sivu3);
    else if (step == Sivu5)
        PageControl1->ShowStep(Sivu4);
    else if (step == Sivu6)
        PageControl1->ShowStep(g == TitleSet::C ? Sivu3 : Sivu5);
    else if (step == Sivu7)
        PageControl1->ShowStep(g == TitleSet::A ? Sivu4 : g == TitleSet::B ? Sivu5 : Sivu6);
    else if (step == Sivu8)
        PageControl1->ShowStep(Sivu7);
}

// Collects the entities first and writes the record last, so a refused relay, time program or
// input returns false before any record is made, with the reason going to build.failure. With just
// an ON switch chosen, the calls run Relay, Leds, Relays, Input with code 41, Leds, RemindOfBus,
// Record.
bool TYleisreleForm::BuildFunctionEntities(PageBuild& build) {
    EntityCode code(*PointTables, build.failure);
    if (!code.Relay(ReleCB->currentText(), 1, ReleEdit->text()))
        return false;
    // The time program is optional: at NotInUse the second test is not evaluated, so TimeProgram
    // is not called and cannot fail the build.
    if (AikaohjelmatCB->currentText() != NotInUse &&
        !code.TimeProgram(AikaohjelmatCB->currentText(), 1, AikaohjelmatEdit->text()))
        return false;
    // The wizard does not insist on names for the LEDs, so an empty name field gets this text
    // instead.
    const QString ledFallback = QStringLiteral("Led indikointi");
    code.Leds(RelayLedBoxes->Checked(), TextOr(ReleIndEdit, ledFallback));
    code.Relays(SlaveRelayBoxes->Checked(), OrjareleEdit->text());
    // One row per switch lets a single loop handle all three. The rows below are filled by
    // position, and the two NameEdit fields are easily swapped: the input's name comes first, then
    // the LEDs' name.
    struct Switch {
        QComboBox* combo;
        int code;
        NameEdit* name;
        NameEdit* ledName;
        IndicationGrid* leds;
    };
    for (const Switch& s :
         {Switch{KP_KytkinCB, kHomeAwayCode, KP_KytkinEdit, KPIndEdit, HomeAwayLedBoxes},
          Switch{OnKytkinCB, kOnCode, OnKytkinEdit, OnIndEdit, OnSwitchLedBoxes},
          Switch{OffKytkinCB, kOffCode, OffKytkinEdit, OffIndEdit, OffSwitchLedBoxes}}) {
        // The title is not consulted, so a switch step that the route skipped adds nothing as long
        // as its list has no input chosen. The jump also passes over the LEDs: boxes ticked for a
        // switch without an input are not built.
        if (!EntityCode::Chosen(s.combo->currentText()))
            continue;
        // The input goes in before its LEDs, and a refusal ends the whole build instead of leaving
        // out one switch.
        if (!code.Input(s.combo->currentText(), s.code, s.name->text()))
            return false;
        code.Leds(s.leds->Checked(), TextOr(s.ledName, ledFallback));
    }
    code.RemindOfBus(build, Context);
    // Comes after every step that can fail. The short name is the one stored by
    // SetupFunctionPages, and the long name is read from step 1 as the user left it.
    code.Record(build, 0, ShortName, ToimintakokEdit->text());
    return true;
}

} // namespace designer

/*
 * Builds the wizard page for a function that switches two relays, one for half power and one for
 * full power, and turns the user's choices into the function's code. The constructor creates the
 * steps, choosers and handlers; SetupFunctionPages then binds them to the point tables and sets
 * default texts and codes. NextWizardPage and PrevWizardPage walk the steps, skipping those that
 * the measurement type, conflict alarm or firmware makes needless. The choosers and tick-box grids
 * share Usage, so a choice in one place affects what another offers. BuildFunctionEntities finally
 * reads the widgets in a fixed order, and needs the tables that SetupFunctionPages stored.
 */
#include "designer/creation/TKaksireleohjausForm.h"

#include "designer/creation/EntityCode.h"
#include "designer/creation/PageWidgets.h"
#include "platform/ui/MessageBox.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace designer {

using namespace pagewidgets;

namespace {

// WriteFanTexts puts this long text into the first step's heading and empties the memo below it,
// so it is seen only when the page is set up with the fan title.
const char* const kFanInfo =
    "Puhallinohjauksessa voidaan käyttää aikaohjausta (0-, 1/2-, 1/1-teho), lukitusohjauksia "
    "(0-, 1/2-, 1/1-teho) ja rajoittavaa mittausta, joka rajoittaa aika- tai lukitusohjauksen "
    "1/1-tehon ohjauksen 1/2-tehoksi. Lisäksi käyttöön voidaan  aktivoida ristiriitahälytykset";

// The relays' function codes, and the codes of relays that each list may share.
constexpr int kHalfPowerCode = 24;
constexpr int kFullPowerCode = 25;
// BuildFunctionEntities writes these two codes when NewFirmware is false, and 24 and 25 otherwise.
constexpr int kOldHalfPowerCode = 22;
constexpr int kOldFullPowerCode = 23;
// The relay choosers get these codes on both firmware generations. They equal the old relay codes
// in number but serve another purpose, so a change to one pair need not apply to the other.
constexpr int kHalfPowerShared = 22;
constexpr int kFullPowerShared = 23;
// Each run information code is used twice: SetupFunctionPages gives it to the chooser that fills
// the list, and BuildFunctionEntities writes it with the chosen input. Sharing the constant keeps
// the offered inputs and the written code in step.
constexpr int kHalfRunInfoCode = 44;
constexpr int kFullRunInfoCode = 45;
// These go to the routing object, which makes one alarm token for each power from the same
// recipient choice.
constexpr int kHalfConflictCode = 7;
constexpr int kFullConflictCode = 8;
// The usage selects what FillTimePrograms lists, while the code below is written with the chosen
// program. They are separate arguments that happen to have the same value.
constexpr int kTimeProgramUsage = 2;
constexpr int kTimeProgramCode = 2;
constexpr int kDefaultRouting = 5;
// SetupFunctionPages allows the rows 0 to 12 of AllowedTypes and leaves the later ones at 0.
constexpr int kMeasurementRows = 13; // "Mittaus ei käytössä" up to "Sulkeutuva kosketin"

// Lock codes per level: opening and closing switch, on new and on old firmware.
struct LockCodes {
    int opening, closing, oldOpening, oldClosing;
};
// Indexed by level minus one, in the order 0, 1/2 and 1/1 power. Level 2 with a closing switch
// gives 42 on new firmware and 73 on old. The last row has no old codes because old firmware has
// no 1/1-power lock step: NextWizardPage goes from Sivu16 straight to Sivu17 there.
constexpr LockCodes kLockCodes[3] = {{33, 43, 70, 71}, {32, 42, 72, 73}, {31, 41, 0, 0}};

// Two relays side by side, each switching its speed of the fan.
QPixmap TwoRelayPicture() {
    QPixmap picture(96, 64);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setPen(QPen(Qt::black, 2));
    for (int i = 0; i < 2; ++i) {
        // The boxes start at x 12 and 56, and the line below each one ends at x 26 and 70, y 44.
        // The two slanting lines drawn after the loop start at those same points, so moving a box
        // means moving them too.
        const int x = 12 + i * 44;
        p.drawRect(x, 8, 28, 20);
        p.drawLine(x + 6, 18, x + 22, 18);
        p.drawLine(x + 14, 28, x + 14, 44);
    }
    p.drawEllipse(34, 40, 28, 20);
    p.drawLine(26, 44, 36, 48);
    p.drawLine(70, 44, 60, 48);
    return picture;
}

} // namespace

// Version 0 counts as new firmware, as does 244 or later; 243 is old. The answer is fixed here for
// the life of the form and decides the relay and lock codes, the default lock names and whether
// Sivu20 is visited. The body must keep its order: widgets first, then the choosers that hold
// them, then the handlers that use both.
TKaksireleohjausForm::TKaksireleohjausForm(WizardButtons& buttons, const DesignerContext& context,
                                           QWidget* parent)
    : TFunctionPageForm(buttons, context, parent),
      NewFirmware(context.DeviceVersion() == 0 || context.DeviceVersion() >= 244) {
    setObjectName(QStringLiteral("KaksireleohjausForm"));

    // Sivu1: the function's name.
    StepParts s1 = AddStep(QStringLiteral("Sivu1"), QStringLiteral("Otsikko1Lbl"),
                           QStringLiteral("ToimintoOtsikko"), QStringLiteral("Kaksireleohjaus"));
    Sivu1 = s1.step;
    Otsikko1Lbl = s1.title;
    ToimintoOtsikko = s1.heading;
    KaksireleInfo =
        Memo(Sivu1, QStringLiteral("KaksireleInfo"),
             {QStringLiteral("Kaksi relettä ohjataan aikaohjelmalla, rajoittavalla mittauksella "
                             "ja lukituskytkimillä.")});
    s1.layout->addWidget(KaksireleInfo, 1);
    ToimintonimiLbl = Label(Sivu1, QStringLiteral("ToimintonimiLbl"),
                            QStringLiteral("Anna toiminnolle nimi (enintään 20 merkkiä):"));
    s1.layout->addWidget(ToimintonimiLbl);
    ToimintakokEdit = Edit(Sivu1, QStringLiteral("ToimintakokEdit"));
    s1.layout->addWidget(ToimintakokEdit);
    s1.layout->addStretch(1);

    // Sivu2 and Sivu4: a main relay over its parallel relays.
    auto relayStep =
        [this](const char* step, const char* title, const char* heading, const char* headingText,
               QGroupBox*& mainGroup, const char* groupName, const char* groupTitle,
               NameEdit*& edit, const char* editName, QComboBox*& combo, const char* comboName,
               QGroupBox*& slaveGroup, const char* slaveGroupName, NameEdit*& slaveEdit,
               const char* slaveEditName, IndicationGrid*& slaves, const char* slavesName,
               QPlainTextEdit*& legend, const char* legendName) {
            StepParts s = AddStep(u8(step), u8(title), u8(heading), u8(headingText));
            // The reference parameters are the form's own pointer members, which the group helpers
            // fill in. One lambda can thus create the Rele1 widgets for Sivu2 and the Rele2
            // widgets for Sivu4. The members can be used only after the call.
            mainGroup = InputGroup(s.step, u8(groupName), edit, u8(editName), combo, u8(comboName),
                                   QStringLiteral("Rele:"));
            mainGroup->setTitle(u8(groupTitle));
            // The row is returned along with the step so that Sivu2 can set its picture beside the
            // relay group. Sivu4 adds nothing to its row.
            auto* top = new QHBoxLayout;
            top->addWidget(mainGroup, 1);
            s.layout->addLayout(top);
            slaveGroup =
                GridGroup(s.step, u8(slaveGroupName), QStringLiteral("Rinnakkaisrele"), slaveEdit,
                          u8(slaveEditName), slaves, u8(slavesName), IndicationGrid::Relays, Usage);
            // The legend gets no text here. WriteFanTexts fills it, as it does the LED legends and
            // several information memos below.
            legend = Memo(s.step, u8(legendName));
            legend->setMaximumHeight(56);
            s.layout->addWidget(slaveGroup);
            s.layout->addWidget(legend);
            return std::make_pair(s, top);
        };
    auto [s2, s2top] =
        relayStep("Sivu2", "Otsikko2Lbl", "Rele1Otsikko", "Puolitehon rele", PTPaareleGB,
                  "PTPaareleGB", "Puolitehon rele", Rele1Edit, "Rele1Edit", Rele1CB, "Rele1CB",
                  R1OrjareleGB, "R1OrjareleGB", R1OrjareleEdit, "R1OrjareleEdit",
                  HalfSlaveRelayBoxes, "HalfSlaveRelayBoxes", PTReleInfo, "PTReleInfo");
    Sivu2 = s2.step;
    Otsikko2Lbl = s2.title;
    Rele1Otsikko = s2.heading;
    Image1 = new QLabel(Sivu2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(TwoRelayPicture());
    s2top->addWidget(Image1);
    Memo1 = Memo(Sivu2, QStringLiteral("Memo1"), {u8(kGroupWarning)});
    s2.layout->addWidget(Memo1, 1);

    // Sivu3 and Sivu5: a main relay's LEDs.
    auto ledStep = [this](const char* step, const char* title, const char* heading,
                          const char* headingText, QGroupBox*& group, const char* groupName,
                          NameEdit*& edit, const char* editName, IndicationGrid*& leds,
                          const char* ledsName, QPlainTextEdit*& legend, const char* legendName) {
        StepParts s = AddStep(u8(step), u8(title), u8(heading), u8(headingText));
        // Works like relayStep: group, edit, leds and legend are members of the form, set through
        // the references.
        group = GridGroup(s.step, u8(groupName), QStringLiteral("Releen led-indikointi"), edit,
                          u8(editName), leds, u8(ledsName), IndicationGrid::Leds, Usage);
        s.layout->addWidget(group);
        legend = Memo(s.step, u8(legendName));
        s.layout->addWidget(legend, 1);
        return s;
    };
    StepParts s3 =
        ledStep("Sivu3", "Otsikko3Lbl", "xxReleIndOtsikko", "Puolitehon releen indikointi",
                R1LedIndGB, "R1LedIndGB", Rele1IndEdit, "Rele1IndEdit", HalfRelayLedBoxes,
                "HalfRelayLedBoxes", PTLedInfo, "PTLedInfo");
    Sivu3 = s3.step;
    Otsikko3Lbl = s3.title;
    xxReleIndOtsikko = s3.heading;

    auto [s4, s4top] =
        relayStep("Sivu4", "Otsikko4Lbl", "Rele2Otsikko", "Täystehon rele", TTPaareleGB,
                  "TTPaareleGB", "Täystehon rele", Rele2Edit, "Rele2Edit", Rele2CB, "Rele2CB",
                  R2OrjareleGB, "R2OrjareleGB", R2OrjareleEdit, "R2OrjareleEdit",
                  FullSlaveRelayBoxes, "FullSlaveRelayBoxes", TTReleInfo, "TTReleInfo");
    Sivu4 = s4.step;
    Otsikko4Lbl = s4.title;
    Rele2Otsikko = s4.heading;
    s4.layout->addStretch(1);

    StepParts s5 =
        ledStep("Sivu5", "Otsikko5Lbl", "TTReleIndOtsikko", "Täystehon releen indikointi",
                R2LedIndGB, "R2LedIndGB", Rele2IndEdit, "Rele2IndEdit", FullRelayLedBoxes,
                "FullRelayLedBoxes", TTLedInfo, "TTLedInfo");
    Sivu5 = s5.step;
    Otsikko5Lbl = s5.title;
    TTReleIndOtsikko = s5.heading;

    // Sivu6: the limiting measurement's type.
    StepParts s6 =
        AddStep(QStringLiteral("Sivu6"), QStringLiteral("Otsikko6Lbl"),
                QStringLiteral("MittaustyyppiOtsikko"), QStringLiteral("Täystehon rajoitus"));
    Sivu6 = s6.step;
    Otsikko6Lbl = s6.title;
    MittaustyyppiOtsikko = s6.heading;
    KaksireleMittaustyyppiInfo = Memo(Sivu6, QStringLiteral("KaksireleMittaustyyppiInfo"));
    s6.layout->addWidget(KaksireleMittaustyyppiInfo, 1);
    MittaustyyppiGB =
        Group(Sivu6, QStringLiteral("MittaustyyppiGB"), QStringLiteral("Mittaustyyppi"));
    auto* typeLayout = Tight(new QVBoxLayout(MittaustyyppiGB));
    MittaustyypitCB = Combo(MittaustyyppiGB, QStringLiteral("MittaustyypitCB"));
    typeLayout->addWidget(MittaustyypitCB);
    s6.layout->addWidget(MittaustyyppiGB);
    s6.layout->addStretch(1);

    // Sivu7: the limiting measurement's input.
    StepParts s7 =
        AddStep(QStringLiteral("Sivu7"), QStringLiteral("Otsikko7Lbl"),
                QStringLiteral("MittaustuloOtsikko"), QStringLiteral("Mittaustulon valinta"));
    Sivu7 = s7.step;
    Otsikko7Lbl = s7.title;
    MittaustuloOtsikko = s7.heading;
    MittaustuloGB = InputGroup(Sivu7, QStringLiteral("MittaustuloGB"), MittausInputEdit,
                               QStringLiteral("MittausInputEdit"), MittausInputCB,
                               QStringLiteral("MittausInputCB"));
    s7.layout->addWidget(MittaustuloGB);
    s7.layout->addStretch(1);

    // Sivu8: the conflict alarm on or off.
    StepParts s8 = AddStep(QStringLiteral("Sivu8"), QStringLiteral("Otsikko8Lbl"),
                           QStringLiteral("RistirOtsikko"), QStringLiteral("Ristiriitahälytys"));
    Sivu8 = s8.step;
    Otsikko8Lbl = s8.title;
    RistirOtsikko = s8.heading;
    KaksirRistiriitaInfo = Memo(Sivu8, QStringLiteral("KaksirRistiriitaInfo"));
    KaksirRistiriitaInfo->setMaximumHeight(70);
    s8.layout->addWidget(KaksirRistiriitaInfo);
    RistiriitaRG = new RadioGroup(
        QStringLiteral("Ristiriitahälytyksen käyttöönotto"),
        {QStringLiteral("Ei ristiriitahälytystä"), QStringLiteral("Ristiriitahälytys käytössä")},
        Sivu8);
    RistiriitaRG->setObjectName(QStringLiteral("RistiriitaRG"));
    // Row 0 means no conflict alarm, so by default the wizard goes from Sivu8 directly to the lock
    // switches.
    RistiriitaRG->SetItemIndex(0);
    s8.layout->addWidget(RistiriitaRG);
    s8.layout->addStretch(1);

    // Sivu9 and Sivu10: the run information of each power with its LEDs.
    auto runStep = [this](const char* step, const char* title, const char* heading,
                          const char* headingText, QGroupBox*& inputGroup,
                          const char* inputGroupName, NameEdit*& input, const char* inputName,
                          QComboBox*& combo, const char* comboName, QGroupBox*& ledGroup,
                          const char* ledGroupName, NameEdit*& ledName, const char* ledNameName,
                          IndicationGrid*& leds, const char* ledsName, QPlainTextEdit*& legend,
                          const char* legendName, QPlainTextEdit*& info, const char* infoName) {
        StepParts s = AddStep(u8(step), u8(title), u8(heading), u8(headingText));
        inputGroup =
            InputGroup(s.step, u8(inputGroupName), input, u8(inputName), combo, u8(comboName));
        s.layout->addWidget(inputGroup);
        ledGroup =
            GridGroup(s.step, u8(ledGroupName), QStringLiteral("Käyntitiedon led-indikointi"),
                      ledName, u8(ledNameName), leds, u8(ledsName), IndicationGrid::Leds, Usage);
        s.layout->addWidget(ledGroup);
        auto* memos = new QHBoxLayout;
        legend = Memo(s.step, u8(legendName));
        info = Memo(s.step, u8(infoName));
        memos->addWidget(legend, 3);
        memos->addWidget(info, 2);
        s.layout->addLayout(memos, 1);
        return s;
    };
    StepParts s9 = runStep(
        "Sivu9", "Otsikko9Lbl", "Kayntimittaus1Otsikko", "Puolitehon käyntitieto",
        Rele1KayntiMittaustuloCB, "Rele1KayntiMittaustuloCB", Kayntimittaus1InputEdit,
        "Kayntimittaus1InputEdit", Kayntimittaus1InputCB, "Kayntimittaus1InputCB", K1LedIndGB,
        "K1LedIndGB", Kayntimittaus1IndEdit, "Kayntimittaus1IndEdit", HalfRunInfoLedBoxes,
        "HalfRunInfoLedBoxes", K1LedInfo, "K1LedInfo", KTInfo, "KTInfo");
    Sivu9 = s9.step;
    Otsikko9Lbl = s9.title;
    Kayntimittaus1Otsikko = s9.heading;
    StepParts s10 = runStep(
        "Sivu10", "Otsikko9_1lbl", "Kayntimittaus2Otsikko", "Täystehon käyntitieto",
        K2MittaustuloGB, "K2MittaustuloGB", Kayntimittaus2InputEdit, "Kayntimittaus2InputEdit",
        Kayntimittaus2InputCB, "Kayntimittaus2InputCB", K2LedIndGB, "K2LedIndGB",
        Kayntimittaus2IndEdit, "Kayntimittaus2IndEdit", FullRunInfoLedBoxes, "FullRunInfoLedBoxes",
        K2LedInfo, "K2LedInfo", KT2Info, "KT2Info");
    Sivu10 = s10.step;
    Otsikko9_1lbl = s10.title;
    Kayntimittaus2Otsikko = s10.heading;

    // Sivu11: who gets the alarm.
    StepParts s11 = AddStep(QStringLiteral("Sivu11"), QStringLiteral("Otsikko10Lbl"),
                            QStringLiteral("HalytysNroOtsikko"), QStringLiteral("Hälytysnumero"));
    Sivu11 = s11.step;
    Otsikko10Lbl = s11.title;
    HalytysNroOtsikko = s11.heading;
    // The returned object reads the two radio groups created here. It is filled in
    // SetupFunctionPages and asked for the alarm tokens in BuildFunctionEntities.
    routing_ = RoutingGroups(Sivu11, s11.layout, QStringLiteral("Hälytysnumero"),
                             HalytysPrioriteettiRG, RajoitusRG, this);

    // Sivu12: the alarm's LEDs and relays.
    StepParts s12 =
        AddStep(QStringLiteral("Sivu12"), QStringLiteral("Otsikko11Lbl"),
                QStringLiteral("HalytysIndOtsikko"), QStringLiteral("Hälytyksen indikointi"));
    Sivu12 = s12.step;
    Otsikko11Lbl = s12.title;
    HalytysIndOtsikko = s12.heading;
    // There is one set of alarm LEDs and relays for both powers; BuildFunctionEntities writes it
    // after each of the two alarm tokens.
    HalIndGB = AlarmIndicationGroup(Sivu12, QStringLiteral("Hälytyksen indikointi"),
                                    RistirHalIndEdit, QStringLiteral("RistirHalIndEdit"),
                                    AlarmLedBoxes, AlarmRelayBoxes, Usage);
    s12.layout->addWidget(HalIndGB);
    RLInfo = Memo(Sivu12, QStringLiteral("RLInfo"));
    s12.layout->addWidget(RLInfo, 1);

    // Sivu13: the acknowledgement button.
    StepParts s13 =
        AddStep(QStringLiteral("Sivu13"), QStringLiteral("Otsikko12Lbl"),
                QStringLiteral("HalKuitOtsikko"), QStringLiteral("Hälytyksen kuittaus"));
    Sivu13 = s13.step;
    Otsikko12Lbl = s13.title;
    HalKuitOtsikko = s13.heading;
    KuitMittaustuloGB = InputGroup(Sivu13, QStringLiteral("KuitMittaustuloGB"),
                                   HalKuittausInputEdit, QStringLiteral("HalKuittausInputEdit"),
                                   HalKuittausInputCB, QStringLiteral("HalKuittausInputCB"));
    s13.layout->addWidget(KuitMittaustuloGB);
    s13.layout->addStretch(1);

    // Sivu15, Sivu16 and Sivu20: the lock levels, two switches side by side.
    struct LevelNames {
        const char *step, *title, *heading, *headingText;
        LockSwitchNames first, second;
    };
    // The row order is the level order, shared with Locks, kLockCodes and the default names in
    // SetupFunctionPages. Swapping rows here alone would pair a step with another level's codes.
    // The object names follow no pattern, so they are spelled out rather than built from the level
    // number.
    static const LevelNames kLevels[3] = {
        {"Sivu15",
         "Otsikko13Lbl",
         "L1Otsikko",
         "0-tehon lukituskytkimet",
         {"Kytkin11", "L1KytkinTyyppiRG", "L1MittaustuloGB", "Lukituskytkin1InputEdit",
          "Lukituskytkin1InputCB", "L1LedIndGB", "Lukituskytkin1IndEdit", "Lock1ALedBoxes"},
         {"Kytkin21", "L1KytkinTyyppiRG2", "GroupBox2", "Lukituskytkin1InputEdit2",
          "Lukituskytkin1InputCB2", "L1LedIndGB2", "Lukituskytkin1IndEdit2", "Lock1BLedBoxes"}},
        {"Sivu16",
         "Otsikko14Lbl",
         "L2Otsikko",
         "1/2-tehon lukituskytkimet",
         {"Label22", "L2KytkinTyyppiRG", "L2MittaustuloGB", "Lukituskytkin2InputEdit",
          "Lukituskytkin2InputCB", "L2LedIndGB", "Lukituskytkin2IndEdit", "Lock2ALedBoxes"},
         {"Label21", "L2KytkinTyyppiRG2", "GroupBox3", "Lukituskytkin2InputEdit2",
          "Lukituskytkin2InputCB2", "L2LedIndGB2", "Lukituskytkin2IndEdit2", "Lock2BLedBoxes"}},
        {"Sivu20",
         "Label13",
         "Label14",
         "1/1-tehon lukituskytkimet",
         {"Label23", "L3KytkinTyyppiRG", "GroupBox4", "Lukituskytkin3InputEdit",
          "Lukituskytkin3InputCB", "L3LedIndGB", "Lukituskytkin3IndEdit", "Lock3ALedBoxes"},
         {"Label24", "L3KytkinTyyppiRG2", "GroupBox5", "Lukituskytkin3InputEdit2",
          "Lukituskytkin3InputCB2", "L3LedIndGB2", "Lukituskytkin3IndEdit2", "Lock3BLedBoxes"}},
    };
    auto addSwitch = [this](QWidget* step, QHBoxLayout* row, const LockSwitchNames& n,
                            LockSwitchControls& c) {
        // The braces pass the members of c as the places where the created widgets are stored, so
        // each entry of Locks is complete once its column has been added.
        LockSwitchColumn(
            step, row,
            {c.label, c.type, c.inputGroup, c.input, c.combo, c.ledGroup, c.ledName, c.leds}, n,
            Usage);
    };
    QWidget* levelSteps[3] = {};
    QLabel* levelTitles[3] = {};
    // The steps and titles are kept in arrays because the loop cannot name the members. They are
    // handed to the named members below, and levelSteps is used once more when the show handlers
    // are attached.
    for (int l = 0; l < 3; ++l) {
        const LevelNames& n = kLevels[l];
        StepParts s = AddStep(u8(n.step), u8(n.title), u8(n.heading), u8(n.headingText));
        levelSteps[l] = s.step;
        levelTitles[l] = s.title;
        Locks[static_cast<size_t>(l)].heading = s.heading;
        auto* row = new QHBoxLayout;
        addSwitch(s.step, row, n.first, Locks[static_cast<size_t>(l)].first);
        addSwitch(s.step, row, n.second, Locks[static_cast<size_t>(l)].second);
        s.layout->addLayout(row, 1);
    }
    Sivu15 = levelSteps[0];
    Sivu16 = levelSteps[1];
    Sivu20 = levelSteps[2];
    Otsikko13Lbl = levelTitles[0];
    Otsikko14Lbl = levelTitles[1];
    Label13 = levelTitles[2];
    // From here on the named members are second pointers to the widgets in Locks, not further
    // widgets. Both ways of access are used: loops go through Locks, while NextWizardPage and
    // WriteFanTexts use the names. A control replaced in one place must be replaced in the other.
    L1Otsikko = Locks[0].heading;
    L2Otsikko = Locks[1].heading;
    Label14 = Locks[2].heading;
    Kytkin11 = Locks[0].first.label;
    Kytkin21 = Locks[0].second.label;
    Label22 = Locks[1].first.label;
    Label21 = Locks[1].second.label;
    Label23 = Locks[2].first.label;
    Label24 = Locks[2].second.label;
    L1KytkinTyyppiRG = Locks[0].first.type;
    L1KytkinTyyppiRG2 = Locks[0].second.type;
    L2KytkinTyyppiRG = Locks[1].first.type;
    L2KytkinTyyppiRG2 = Locks[1].second.type;
    L3KytkinTyyppiRG = Locks[2].first.type;
    L3KytkinTyyppiRG2 = Locks[2].second.type;
    Lukituskytkin1InputEdit = Locks[0].first.input;
    Lukituskytkin1InputEdit2 = Locks[0].second.input;
    Lukituskytkin2InputEdit = Locks[1].first.input;
    Lukituskytkin2InputEdit2 = Locks[1].second.input;
    Lukituskytkin3InputEdit = Locks[2].first.input;
    Lukituskytkin3InputEdit2 = Locks[2].second.input;
    Lukituskytkin1IndEdit = Locks[0].first.ledName;
    Lukituskytkin1IndEdit2 = Locks[0].second.ledName;
    Lukituskytkin2IndEdit = Locks[1].first.ledName;
    Lukituskytkin2IndEdit2 = Locks[1].second.ledName;
    Lukituskytkin3IndEdit = Locks[2].first.ledName;
    Lukituskytkin3IndEdit2 = Locks[2].second.ledName;
    Lukituskytkin1InputCB = Locks[0].first.combo;
    Lukituskytkin1InputCB2 = Locks[0].second.combo;
    Lukituskytkin2InputCB = Locks[1].first.combo;
    Lukituskytkin2InputCB2 = Locks[1].second.combo;
    Lukituskytkin3InputCB = Locks[2].first.combo;
    Lukituskytkin3InputCB2 = Locks[2].second.combo;
    Lock1ALedBoxes = Locks[0].first.leds;
    Lock1BLedBoxes = Locks[0].second.leds;
    Lock2ALedBoxes = Locks[1].first.leds;
    Lock2BLedBoxes = Locks[1].second.leds;
    Lock3ALedBoxes = Locks[2].first.leds;
    Lock3BLedBoxes = Locks[2].second.leds;

    // Sivu17: the time program.
    StepParts s17 =
        AddStep(QStringLiteral("Sivu17"), QStringLiteral("Otsikko16Lbl"),
                QStringLiteral("AikaohjelmaOtsikko"), QStringLiteral("Aikaohjelman valinta"));
    Sivu17 = s17.step;
    Otsikko16Lbl = s17.title;
    AikaohjelmaOtsikko = s17.heading;
    Memo5 = Memo(Sivu17, QStringLiteral("Memo5"),
                 {QStringLiteral("Aikaohjelma ohjaa puoli- ja täystehoa.")});
    Memo5->setMaximumHeight(52);
    s17.layout->addWidget(Memo5);
    AikaohjelmaGB = TimeProgramGroup(Sivu17, AikaohjelmatCB, AikaohjelmatEdit, true);
    s17.layout->addWidget(AikaohjelmaGB);
    s17.layout->addStretch(1);

    // Sivu19: done.
    StepParts s19 =
        AddStep(QStringLiteral("Sivu19"), QStringLiteral("Otsikko17Lbl"),
                QStringLiteral("ValmisOtsikko"), QStringLiteral("Toimintokokonaisuus valmis!"));
    Sivu19 = s19.step;
    Otsikko17Lbl = s19.title;
    ValmisOtsikko = s19.heading;
    Memo4 = Memo(Sivu19, QStringLiteral("Memo4"),
                 {QStringLiteral("Ota toimintakokonaisuus käyttöön valitsemalla Valmis."),
                  QStringLiteral("Voit myös selata tekemiäsi valintoja valitsemalla Edellinen.")});
    Memo4->setMaximumHeight(52);
    s19.layout->addWidget(Memo4);
    YhteenvetoInfo = Memo(Sivu19, QStringLiteral("YhteenvetoInfo"));
    s19.layout->addWidget(YhteenvetoInfo, 1);

    // The choosers: no input is chosen twice on the page.
    halfRelay_ = new RelayChooser(Rele1CB, Usage, {QString(), {kHalfPowerShared}}, this);
    // Both relay choosers work on the same Usage, which is how a relay taken for one power is kept
    // out of the other's list.
    fullRelay_ = new RelayChooser(Rele2CB, Usage, {QString(), {kFullPowerShared}}, this);
    // The three flags are, in order, whether the input may be left out, whether bus inputs are
    // listed, and the fallback. The acknowledgement button and lock switches are optional; the two
    // run information inputs are the ones that leave out the bus.
    auto chooser = [this](QComboBox* combo, NameEdit* edit, bool optional, bool withBus,
                          bool fallback) {
        return MakeInputChooser(combo, edit, optional, withBus, fallback, Context, this);
    };
    measurement_ = chooser(MittausInputCB, MittausInputEdit, false, true, true);
    halfRun_ = chooser(Kayntimittaus1InputCB, Kayntimittaus1InputEdit, false, false, true);
    fullRun_ = chooser(Kayntimittaus2InputCB, Kayntimittaus2InputEdit, false, false, true);
    ack_ = chooser(HalKuittausInputCB, HalKuittausInputEdit, true, true, false);
    for (size_t l = 0; l < 3; ++l) {
        lockA_[l] = chooser(Locks[l].first.combo, Locks[l].first.input, true, true, false);
        lockB_[l] = chooser(Locks[l].second.combo, Locks[l].second.input, true, true, false);
    }
    // This has to follow the creation of all ten input choosers, since Choosers() returns the
    // member pointers as they are at that moment.
    InputChooser::ExcludeEachOther(Choosers());

    // Handlers.
    connect(Rele1Edit, &QLineEdit::textChanged, R1OrjareleEdit, &NameEdit::setText);
    // A parallel relay's name follows its main relay's name. The link goes one way: a name typed
    // for the parallel relays stays until the main name changes again, and is then overwritten.
    connect(Rele2Edit, &QLineEdit::textChanged, R2OrjareleEdit, &NameEdit::setText);
    for (IndicationGrid* grid :
         {HalfRelayLedBoxes, FullRelayLedBoxes, HalfRunInfoLedBoxes, FullRunInfoLedBoxes,
          AlarmLedBoxes, Lock1ALedBoxes, Lock1BLedBoxes, Lock2ALedBoxes, Lock2BLedBoxes,
          Lock3ALedBoxes, Lock3BLedBoxes, AlarmRelayBoxes})
        grid->onChanged = [this](int) { FillFreeRelays(); };
    // Ticks for parallel relays take a path of their own, because SlaveRelayChanged may refuse one
    // before the free relays are worked out again. The grid is captured by value, as the loop
    // variable is gone when the handler runs.
    for (IndicationGrid* grid : {HalfSlaveRelayBoxes, FullSlaveRelayBoxes})
        grid->onChanged = [this, grid](int n) { SlaveRelayChanged(grid, n); };
    // Qt emits activated only when the user picks a row, not when code sets the index. Code that
    // selects a type must therefore call MittaustyypitCBChange itself, or the input list keeps the
    // code of the former type.
    connect(MittaustyypitCB, &QComboBox::activated, this, [this] { MittaustyypitCBChange(); });
    connect(RistiriitaRG, &RadioGroup::ItemClicked, this, [this] { RistiriitaRGClick(); });
    for (size_t l = 0; l < 3; ++l) {
        // Levels are counted from 1 in LockCode and the code table, while the arrays start at 0.
        // The lambdas capture l and level by value and look the control up in Locks when they run,
        // so they do not depend on the local reference c.
        const int level = static_cast<int>(l) + 1;
        LockLevelControls& c = Locks[l];
        connect(c.first.type, &RadioGroup::ItemClicked, this,
                [this, l, level] { lockA_[l]->SetCode(LockCode(level, Locks[l].first.type)); });
        connect(c.second.type, &RadioGroup::ItemClicked, this,
                [this, l, level] { lockB_[l]->SetCode(LockCode(level, Locks[l].second.type)); });
        // A switch chosen on a step is taken from its partner's list.
        connect(c.first.combo, &QComboBox::activated, this, [this, l] { lockB_[l]->Refill(); });
        // The pair sits on one step, so the refill that happens when a step is shown comes too
        // late for the partner. Both lists are therefore also refreshed while the step is open.
        connect(c.second.combo, &QComboBox::activated, this, [this, l] { lockA_[l]->Refill(); });
    }

    MarkFirstStep(Sivu1);
    PageControl1->OnShow(Sivu2, [this] {
        Rele1Edit->setFocus();
        Buttons.SetPreviousEnabled(true);
        // The full-power relay taken since the list was filled is not offered again.
        halfRelay_->Refill();
    });
    PageControl1->OnShow(Sivu4, [this] { Rele2Edit->setFocus(); });
    // An input list is filled each time its step is shown, so that inputs taken on other steps in
    // the meantime are left out.
    RefillOnShow(*PageControl1, Sivu7, MittausInputEdit, {measurement_});
    RefillOnShow(*PageControl1, Sivu9, Kayntimittaus1InputEdit, {halfRun_});
    RefillOnShow(*PageControl1, Sivu10, Kayntimittaus2InputEdit, {fullRun_});
    RefillOnShow(*PageControl1, Sivu13, HalKuittausInputEdit, {ack_});
    for (size_t l = 0; l < 3; ++l)
        RefillOnShow(*PageControl1, levelSteps[l], Locks[l].first.input, {lockA_[l], lockB_[l]});
    PageControl1->OnShow(Sivu17, [this] { AikaohjelmatEdit->setFocus(); });
    MarkSummaryStep(Sivu19);
}

// Gives the code for a lock switch of the level, which must be 1 to 3. Row 0 of the radio group is
// the opening switch; any other index, including -1 for no selection, counts as closing. Level 1
// with row 0 gives 33 on new firmware and 70 on old. Level 3 gives 0 on old firmware, where its
// step is not reached.
int TKaksireleohjausForm::LockCode(int level, const RadioGroup* type) const {
    const LockCodes& c = kLockCodes[level - 1];
    const bool opening = type->ItemIndex() == 0;
    if (NewFirmware)
        return opening ? c.opening : c.closing;
    return opening ? c.oldOpening : c.oldClosing;
}

// Unlike LockCode, this ignores the chosen switch type. BuildFunctionEntities uses it for the
// level's own F code, so level 2 on new firmware gives F42 even when both switches are opening
// ones.
int TKaksireleohjausForm::ClosingCode(int level) const {
    const LockCodes& c = kLockCodes[level - 1];
    return NewFirmware ? c.closing : c.oldClosing;
}

// Prepares the page for one function and must run before the steps are used or the code is built.
// The order matters: the tables reach the choosers before a list is filled, Usage is loaded before
// the relays are offered, and input names are set before the LED names copied from them.
void TKaksireleohjausForm::SetupFunctionPages(const QString& shortName, Tables* tables,
                                              const QString& title,
                                              const QString& defaultLongName) {
    // The same title stands on all the steps. Label13 is the title of Sivu20 despite its name. A
    // new step needs its title label added here.
    for (QLabel* label :
         {Otsikko1Lbl, Otsikko2Lbl, Otsikko3Lbl, Otsikko4Lbl, Otsikko5Lbl, Otsikko6Lbl, Otsikko7Lbl,
          Otsikko8Lbl, Otsikko9Lbl, Otsikko9_1lbl, Otsikko10Lbl, Otsikko11Lbl, Otsikko12Lbl,
          Otsikko13Lbl, Otsikko14Lbl, Label13, Otsikko16Lbl, Otsikko17Lbl})
        label->setText(title);

    ShortName = shortName;
    // Only the pointer is kept, and BuildFunctionEntities works on the tables through it, so they
    // must live as long as the page is in use.
    PointTables = tables;
    halfRelay_->SetTables(tables);
    fullRelay_->SetTables(tables);
    for (InputChooser* c : {measurement_, halfRun_, fullRun_, ack_})
        c->SetTables(tables);
    for (size_t l = 0; l < 3; ++l) {
        lockA_[l]->SetTables(tables);
        lockB_[l]->SetTables(tables);
    }
    // The array is cleared first so that no type stays allowed from an earlier setup. The same
    // array must be passed when the list is filled and when its selection is read back.
    AllowedTypes.fill(0);
    for (int r = 0; r < kMeasurementRows; ++r)
        AllowedTypes[static_cast<size_t>(r)] = 1;
    FillMeasurementTypes(MittaustyypitCB, AllowedTypes, Context.DeviceVersion());

    // The half-power list is filled from the freshly loaded Usage, and the grids are recoloured
    // once its relay is settled. The full-power list is left alone here; NextWizardPage fills it
    // on leaving Sivu3, when the half-power relay is known.
    Usage.Load(*tables);
    halfRelay_->Refill();
    Rele1CBChange();
    Usage.Recolour();

    FillTimePrograms(AikaohjelmatCB, *tables, true, false, kTimeProgramUsage);

    ToimintakokEdit->setText(defaultLongName);
    // Setting a line edit from code does emit textChanged when the text differs, so the parallel
    // relays' name is filled in by this line too.
    Rele1Edit->setText(QStringLiteral("Puolitehon rele"));
    Rele2Edit->setText(QStringLiteral("Täystehon rele"));
    MittausInputEdit->setText(QStringLiteral("Lämpötilan NTC-mittaus"));
    Kayntimittaus1InputEdit->setText(QStringLiteral("Puolitehon käyntitieto"));
    Kayntimittaus2InputEdit->setText(QStringLiteral("Täystehon käyntitieto"));

    // For another title the short headings from the constructor remain, and the memos created
    // without text get none here.
    if (title == Fan)
        WriteFanTexts();

    const QString lockNames[3] = {QStringLiteral("0-tehon kytkin"),
                                  QStringLiteral("Puolen tehon kytkin"),
                                  QStringLiteral("Täyden tehon kytkin")};
    // Both switches of a level start with the same name. Old firmware gets Luk1, Luk2 and Luk3
    // instead of names that tell the power.
    for (size_t l = 0; l < 3; ++l) {
        const QString name =
            NewFirmware ? lockNames[l] : QStringLiteral("Luk%1").arg(static_cast<int>(l) + 1);
        Locks[l].first.input->setText(name);
        Locks[l].second.input->setText(name);
    }
    HalKuittausInputEdit->setText(QStringLiteral("Ristir.häl.kuittaus"));
    Kayntimittaus1IndEdit->setText(Kayntimittaus1InputEdit->text());
    Kayntimittaus2IndEdit->setText(Kayntimittaus2InputEdit->text());
    RistirHalIndEdit->setText(QStringLiteral("Ristiriitahälytys"));
    for (size_t l = 0; l < 3; ++l) {
        // On old firmware the LED name starts empty. BuildFunctionEntities then uses the switch's
        // input name for the LEDs, such as Luk1 for the first level.
        const QString name = NewFirmware ? lockNames[l] : QString();
        Locks[l].first.ledName->setText(name);
        Locks[l].second.ledName->setText(name);
    }

    routing_->Fill(Context, kDefaultRouting);

    // The input lists take the codes of the chosen types and firmware; they are filled when
    // their step is shown.
    measurement_->SetCode(MeasurementTypeCode(MittaustyypitCB, AllowedTypes));
    halfRun_->SetCode(kHalfRunInfoCode);
    fullRun_->SetCode(kFullRunInfoCode);
    ack_->SetCode(Tables::kAckInputCode);
    for (size_t l = 0; l < 3; ++l) {
        const int level = static_cast<int>(l) + 1;
        // The radio groups are not reset here, so the code is taken from the type each one shows
        // now rather than from a fixed default.
        lockA_[l]->SetCode(LockCode(level, Locks[l].first.type));
        lockB_[l]->SetCode(LockCode(level, Locks[l].second.type));
    }
    // The lists and the remembered choices are dropped together, so that nothing chosen under an
    // earlier setup holds an input. An emptied combo box has index -1, which the wizard and
    // BuildFunctionEntities treat as no choice.
    for (QComboBox* combo :
         {MittausInputCB, Kayntimittaus1InputCB, Kayntimittaus2InputCB, HalKuittausInputCB,
          Lukituskytkin1InputCB, Lukituskytkin1InputCB2, Lukituskytkin2InputCB,
          Lukituskytkin2InputCB2, Lukituskytkin3InputCB, Lukituskytkin3InputCB2})
        combo->clear();
    for (InputChooser* c : Choosers())
        c->Forget();
}

// Lists the ten input choosers: four single ones and two for each of the three lock levels. The
// constructor uses the list to make them exclude each other and SetupFunctionPages to reset them,
// so a new input chooser belongs here. The relay choosers are of another type and are handled
// separately.
std::vector<InputChooser*> TKaksireleohjausForm::Choosers() const {
    std::vector<InputChooser*> choosers = {measurement_, halfRun_, fullRun_, ack_};
    for (size_t l = 0; l < 3; ++l) {
        choosers.push_back(lockA_[l]);
        choosers.push_back(lockB_[l]);
    }
    return choosers;
}

// Replaces the constructor's short headings with fuller ones for the fan and fills the information
// memos and legends. It changes texts only: the default names in the edit fields, which end up in
// the built code, are set by SetupFunctionPages.
void TKaksireleohjausForm::WriteFanTexts() {
    ToimintoOtsikko->setText(u8(kFanInfo));
    // The heading above now carries the whole explanation, so the general description is removed.
    KaksireleInfo->clear();
    Rele1Otsikko->setText(QStringLiteral("Ohjaavan puolitehon releen nimeäminen ja valinta"));
    xxReleIndOtsikko->setText(
        QStringLiteral("Ohjaavan puolitehon releen led-indikoinnin nimeäminen ja valinta"));
    Rele2Otsikko->setText(QStringLiteral("Ohjaavan täystehon releen nimeäminen ja valinta"));
    TTReleIndOtsikko->setText(QStringLiteral("Ohjaavan täystehon releen led-indikoinnin valinta"));
    MittaustyyppiOtsikko->setText(QStringLiteral("Täystehon ohjauksen rajoituksen käyttöönotto"));
    KaksireleMittaustyyppiInfo->setPlainText(
        QStringLiteral("Täystehon ohjaus rajoitetaan puolitehoon kun mittaus alittaa annetun "
                       "asetusarvon. Asetusarvoa ei ole, mikäli rajoituksen ohjaukseen valitaan "
                       "kosketintieto.\nHuom! Jos mittaustietoa halutaan käyttää väylältä, pitää "
                       "ensin olla luotuna väylämittauksen siirto. Väylätiedot siirretään "
                       "prosentteina tai kosketintietona."));
    MittaustuloOtsikko->setText(
        QStringLiteral("Mittauskanavan nimeäminen ja valinta täystehon rajoitukselle"));
    RistirOtsikko->setText(QStringLiteral("Ristiriitahälytyksen käyttöönotto"));
    KaksirRistiriitaInfo->setPlainText(
        QStringLiteral("Ristiriitahälytys annetaan, jos ohjaavan releen tila on eri kuin "
                       "puhaltimelta mitattava käyntitieto."));
    Kayntimittaus1Otsikko->setText(
        QStringLiteral("Puolitehon käyntitiedon nimeäminen ja mittauskanavan valinta"));
    KTInfo->setPlainText(QStringLiteral("Käyntitietokoskettimen ollessa sulkeutuneena, katsotaan "
                                        "puolitehon puhaltimen olevan käynnissä."));
    Kayntimittaus2Otsikko->setText(
        QStringLiteral("Täystehon käyntitiedon nimeäminen ja mittauskanavan valinta"));
    KT2Info->setPlainText(QStringLiteral("Käyntitietokoskettimen ollessa sulkeutuneena, katsotaan "
                                         "täystehon puhaltimen olevan käynnissä."));
    HalytysNroOtsikko->setText(QStringLiteral("Hälytyksen saajan valinta ristiriitahälytykselle"));
    HalytysIndOtsikko->setText(
        QStringLiteral("Ristiriitahälytyksen led- ja releindikoinnin nimeäminen ja valinta"));
    HalKuitOtsikko->setText(
        QStringLiteral("Hälytysten kuittauspainikkeen nimeäminen ja mittauskanavan valinta. Samaa "
                       "kuittauspainiketta voidaan käyttää myös muiden hälytysten kuittaamiseen."));
    L1Otsikko->setText(QStringLiteral("0-tehon lukituskytkimen käyttöönotto (Ohjaus pois päältä "
                                      "käsi- tai väyläohjauksella, voimakkain ohjaus)"));
    Kytkin11->setText(QStringLiteral("1. 0-tehon kytkimen valinta"));
    Kytkin21->setText(QStringLiteral("2. 0-tehon kytkimen valinta"));
    L2Otsikko->setText(
        QStringLiteral("1/2-tehon lukituskytkimen käyttöönotto (Ohjaus puoliteholla käsi- tai "
                       "väyläohjauksella, ohjaus ohittaa vain aikaohjauksen)"));
    Label22->setText(QStringLiteral("1. 1/2-tehon kytkimen valinta"));
    Label21->setText(QStringLiteral("2. 1/2-tehon kytkimen valinta"));
    // Label14 is the heading of Sivu20, the counterpart of L1Otsikko and L2Otsikko.
    Label14->setText(QStringLiteral(
        "1/1-tehon lukituskytkimen käyttöönotto (Ohjaus täysteholla käsi- tai väyläohjauksella, "
        "ohjaus ohittaa aikaohjauksen ja 1/2-tehon lukituskytkimen)"));
    Label23->setText(QStringLiteral("1. 1/1-tehon kytkimen valinta"));
    Label24->setText(QStringLiteral("2. 1/1-tehon kytkimen valinta"));
    AikaohjelmaOtsikko->setText(QStringLiteral("Aikaohjauksen nimeäminen ja käyttöönotto"));
    Memo5->clear();
    ValmisOtsikko->setText(QStringLiteral("Toimintokokonaisuus valmis!"));

    for (QPlainTextEdit* legend : {PTReleInfo, TTReleInfo})
        legend->setPlainText(kRelayLegend.join(u'\n'));
    for (QPlainTextEdit* legend : {PTLedInfo, TTLedInfo, K1LedInfo, K2LedInfo})
        legend->setPlainText(kLedLegend.join(u'\n'));
    RLInfo->setPlainText(kIndicationLegend.join(u'\n'));
}

// Runs after a tick in any of the page's grids, since that can take or release an output. The
// relay lists are refilled first and the grids recoloured last, so that the colours show the final
// state.
void TKaksireleohjausForm::FillFreeRelays() {
    halfRelay_->Refill();
    // The full-power list is first filled when its step is reached, so that the relay it keeps
    // showing is always one it reserved.
    if (!fullRelay_->Remembered.isEmpty())
        fullRelay_->Refill();
    Usage.Recolour();
}

// A true result means that the tick was refused. Nothing is refilled then, as the set of relays in
// use has not grown.
void TKaksireleohjausForm::SlaveRelayChanged(IndicationGrid* grid, int n) {
    if (!RefuseThirdSlaveRelay(*grid, n, this))
        FillFreeRelays();
}

// Only the code changes here. The list of inputs is on the next step, Sivu7, and is refilled when
// that step is shown.
void TKaksireleohjausForm::MittaustyypitCBChange() {
    measurement_->SetCode(MeasurementTypeCode(MittaustyypitCB, AllowedTypes));
}

void TKaksireleohjausForm::RistiriitaRGClick() {
    // Switching the alarm on needs no work, because Sivu9, Sivu10 and Sivu13 fill their lists when
    // shown. Only switching it off has something to release.
    if (ConflictAlarmOn())
        return;
    // The inputs the alarm held are offered to the other lists again.
    for (InputChooser* c : {halfRun_, fullRun_, ack_})
        c->Forget();
    for (QComboBox* combo : {Kayntimittaus1InputCB, Kayntimittaus2InputCB, HalKuittausInputCB})
        combo->clear();
}

// Checks the current step and moves on, or shows a message and stays. The full path is Sivu1 to
// Sivu13, then Sivu15, Sivu16, Sivu20, Sivu17 and Sivu19. Sivu7 is left out without a measurement,
// Sivu9 to Sivu13 without the conflict alarm, and Sivu20 on old firmware. Sivu19 has no branch, so
// the page stays there. A changed condition must be changed in PrevWizardPage as well.
void TKaksireleohjausForm::NextWizardPage() {
    QWidget* step = PageControl1->ActivePage();
    auto fail = [this](const QString& text) { platform::ui::ShowMessage(text, this); };
    // Returns true if the field has text; otherwise it shows the message and returns false, and
    // the caller must not change the step.
    auto named = [&](const NameEdit* edit, const QString& message) {
        if (!edit->text().isEmpty())
            return true;
        fail(message);
        return false;
    };
    const QString nameTheRelay = QStringLiteral("Anna releelle nimi!");
    if (step == Sivu1) {
        if (!named(ToimintakokEdit, NameTheFunction))
            return;
        // The time program takes the function's name as its suggestion. This happens whenever
        // Sivu1 is left forwards, so going back that far and on again replaces a name typed on
        // Sivu17.
        AikaohjelmatEdit->setText(ToimintakokEdit->text());
        PageControl1->ShowStep(Sivu2);
    } else if (step == Sivu2) {
        if (!named(Rele1Edit, nameTheRelay))
            return;
        Rele1IndEdit->setText(Rele1Edit->text());
        PageControl1->ShowStep(Sivu3);
    } else if (step == Sivu3) {
        // The full-power list is filled only now, after the half-power relay has been chosen, so
        // that relay is not offered twice. Rele2CBChange must follow the refill, as filling a list
        // from code does not count as a user's choice.
        fullRelay_->Refill();
        Rele2CBChange();
        PageControl1->ShowStep(Sivu4);
    } else if (step == Sivu4) {
        if (!named(Rele2Edit, nameTheRelay))
            return;
        Rele2IndEdit->setText(Rele2Edit->text());
        PageControl1->ShowStep(Sivu5);
    } else if (step == Sivu5) {
        PageControl1->ShowStep(Sivu6);
    } else if (step == Sivu6) {
        // Index 0 is the row for no measurement, and -1 means that nothing is selected; both skip
        // Sivu7.
        if (MittaustyypitCB->currentIndex() <= 0) {
            // No limit: the input chosen before is offered to the other lists again.
            measurement_->Forget();
            MittausInputCB->clear();
            PageControl1->ShowStep(Sivu8);
            return;
        }
        // The input is named after the measurement type each time Sivu6 is passed, so a name typed
        // on Sivu7 is replaced when the user goes back and comes through again.
        MittausInputEdit->setText(MeasurementTypeName(MittaustyypitCB, AllowedTypes));
        PageControl1->ShowStep(Sivu7);
    } else if (step == Sivu7) {
        if (named(MittausInputEdit, NameTheInput))
            PageControl1->ShowStep(Sivu8);
    } else if (step == Sivu8) {
        // Without the alarm, the run information, recipient, indication and acknowledgement steps
        // have nothing to ask, so the five steps Sivu9 to Sivu13 are passed over.
        PageControl1->ShowStep(ConflictAlarmOn() ? Sivu9 : Sivu15);
    } else if (step == Sivu9) {
        if (named(Kayntimittaus1InputEdit, NameTheInput))
            PageControl1->ShowStep(Sivu10);
    } else if (step == Sivu10) {
        if (named(Kayntimittaus2InputEdit, NameTheInput))
            PageControl1->ShowStep(Sivu11);
    } else if (step == Sivu11) {
        PageControl1->ShowStep(Sivu12);
    } else if (step == Sivu12) {
        PageControl1->ShowStep(Sivu13);
    } else if (step == Sivu13) {
        PageControl1->ShowStep(Sivu15);
    } else if (step == Sivu15) {
        // The first switch's name is required even if no switch is chosen, because
        // BuildFunctionEntities uses it as the name of the whole lock level.
        if (named(Lukituskytkin1InputEdit, NameTheInput))
            PageControl1->ShowStep(Sivu16);
    } else if (step == Sivu16) {
        // The 1/1-power lock level exists on new firmware only.
        if (named(Lukituskytkin2InputEdit, NameTheInput))
            PageControl1->ShowStep(NewFirmware ? Sivu20 : Sivu17);
    } else if (step == Sivu20) {
        if (named(Lukituskytkin3InputEdit, NameTheInput))
            PageControl1->ShowStep(Sivu17);
    } else if (step == Sivu17) {
        if (named(AikaohjelmatEdit, QStringLiteral("Anna aikaohjelmalle nimi!")))
            PageControl1->ShowStep(Sivu19);
    }
}

// Goes back along the path that NextWizardPage took, testing the same three conditions:
// measurement type, conflict alarm and firmware. Nothing is checked or released on the way back,
// so a half-filled step can always be left in this direction.
void TKaksireleohjausForm::PrevWizardPage() {
    QWidget* step = PageControl1->ActivePage();
    QWidget* back = nullptr;
    if (step == Sivu2)
        back = Sivu1;
    else if (step == Sivu3)
        back = Sivu2;
    else if (step == Sivu4)
        back = Sivu3;
    else if (step == Sivu5)
        back = Sivu4;
    else if (step == Sivu6)
        back = Sivu5;
    else if (step == Sivu7)
        back = Sivu6;
    else if (step == Sivu8)
        back = MittaustyypitCB->currentIndex() <= 0 ? Sivu6 : Sivu7;
    else if (step == Sivu9)
        back = Sivu8;
    else if (step == Sivu10)
        back = Sivu9;
    else if (step == Sivu11)
        back = Sivu10;
    else if (step == Sivu12)
        back = Sivu11;
    else if (step == Sivu13)
        back = Sivu12;
    else if (step == Sivu15)
        back = ConflictAlarmOn() ? Sivu13 : Sivu8;
    else if (step == Sivu16)
        back = Sivu15;
    else if (step == Sivu20)
        back = Sivu16;
    else if (step == Sivu17)
        back = NewFirmware ? Sivu20 : Sivu16;
    else if (step == Sivu19)
        back = Sivu17;
    PageControl1->ShowStep(back);
}

// Writes the function's code from the choices and returns false as soon as a part fails, with the
// reason in build.failure. The parts follow each other in a fixed order: half-power relay and time
// program, measurement, conflict alarms, lock levels, full-power relay. Lock placeholders are
// resolved last, before the result is recorded.
bool TKaksireleohjausForm::BuildFunctionEntities(PageBuild& build) {
    const QString longName = ToimintakokEdit->text();
    Tables& tables = *PointTables;
    // The optional lists have a row for no choice at index 0, and an unfilled list has index -1,
    // so only an index above 0 is a real switch.
    auto chosen = [](const QComboBox* combo) { return combo->currentIndex() > 0; };

    // Lock blocks need their program points; refuse before anything is written.
    int blocks = 0;
    // A level needs a block only when both of its switches are chosen; a single switch is written
    // without one. With two switches on level 1, one on level 2 and two on level 3, blocks becomes
    // 2.
    for (int l = 0; l < LevelCount(); ++l)
        if (chosen(Locks[static_cast<size_t>(l)].first.combo) &&
            chosen(Locks[static_cast<size_t>(l)].second.combo))
            ++blocks;
    if (!LockPointsAvailable(tables, blocks)) {
        build.failure = NoFreeProgramPoint;
        return false;
    }

    // The builder is given build.failure, so the parts below can simply return false when one of
    // its calls fails.
    EntityCode code(tables, build.failure);
    auto input = [&](const QComboBox* combo, int inputCode, const NameEdit* name) {
        return code.Input(combo->currentText(), inputCode, name->text());
    };

    // The half-power relay with its time program, LEDs and parallel relays.
    if (!code.Relay(Rele1CB->currentText(), NewFirmware ? kHalfPowerCode : kOldHalfPowerCode,
                    Rele1Edit->text()) ||
        !code.TimeProgram(AikaohjelmatCB->currentText(), kTimeProgramCode,
                          AikaohjelmatEdit->text()))
        return false;
    // An emptied LED name falls back on the relay's name, so the LEDs are still named.
    code.Leds(HalfRelayLedBoxes->Checked(), TextOr(Rele1IndEdit, Rele1Edit->text()));
    code.Relays(HalfSlaveRelayBoxes->Checked(), R1OrjareleEdit->text());

    // The limiting measurement.
    if (MittaustyypitCB->currentIndex() > 0 &&
        !input(MittausInputCB, MeasurementTypeCode(MittaustyypitCB, AllowedTypes),
               MittausInputEdit))
        return false;

    // The conflict alarm of each power.
    if (ConflictAlarmOn()) {
        // Each power contributes its run information, that input's LEDs, the alarm token and the
        // shared indication, half power first. The acknowledgement input is written once, after
        // the half-power alarm.
        if (!input(Kayntimittaus1InputCB, kHalfRunInfoCode, Kayntimittaus1InputEdit))
            return false;
        code.Leds(HalfRunInfoLedBoxes->Checked(),
                  TextOr(Kayntimittaus1IndEdit, Kayntimittaus1InputEdit->text()));
        // Set only inside this branch, since the recipient choice matters only when the alarm is
        // in use.
        build.alarmClock = routing_->RequestsAlarmClock();
        const QString alarmName = TextOr(RistirHalIndEdit, QStringLiteral("Ristiriitahälytys"));
        // Called once after each token, so both alarms light the same LEDs and drive the same
        // relays under one name.
        auto indication = [&] {
            code.Leds(AlarmLedBoxes->Checked(), alarmName);
            code.Relays(AlarmRelayBoxes->Checked(), alarmName);
        };
        code.Append(routing_->Token(kHalfConflictCode));
        indication();
        if (!code.OptionalInput(HalKuittausInputCB->currentText(), Tables::kAckInputCode,
                                HalKuittausInputEdit->text()) ||
            !input(Kayntimittaus2InputCB, kFullRunInfoCode, Kayntimittaus2InputEdit))
            return false;
        code.Leds(FullRunInfoLedBoxes->Checked(),
                  TextOr(Kayntimittaus2IndEdit, Kayntimittaus2InputEdit->text()));
        code.Append(routing_->Token(kFullConflictCode));
        indication();
    }

    // The lock levels: a placeholder per level, replaced by the single switch or the block.
    std::vector<LockKind> levels;
    for (int l = 0; l < LevelCount(); ++l) {
        const LockLevelControls& c = Locks[static_cast<size_t>(l)];
        const int level = l + 1;
        // For level 1 on new firmware the placeholder is _lukitus1_ and the code F43; on old
        // firmware the code is F71. The two empty members are the switches, which part fills in
        // below.
        LockKind kind{QStringLiteral("_lukitus%1_").arg(level),
                      QStringLiteral("F%1").arg(ClosingCode(level)),
                      {},
                      {},
                      c.first.input->text()};
        // Gathers one switch into result without placing it in the code; its place is marked by
        // the placeholder. It is called for unchosen switches too, with the first argument telling
        // them apart.
        auto part = [&](const LockSwitchControls& s, LockSwitch& result) {
            return code.LockSwitchPart(chosen(s.combo), s.combo->currentText(),
                                       LockCode(level, s.type), s.input->text(), s.leds->Checked(),
                                       TextOr(s.ledName, s.input->text()), result);
        };
        if (!part(c.first, kind.first) || !part(c.second, kind.second))
            return false;
        // Only a level with a switch leaves a placeholder in the code, but each level is stored,
        // so the vector keeps one entry per level.
        if (kind.Chosen())
            code.Append(kind.placeholder);
        levels.push_back(kind);
    }

    // The full-power relay with its LEDs and parallel relays.
    if (!code.Relay(Rele2CB->currentText(), NewFirmware ? kFullPowerCode : kOldFullPowerCode,
                    TextOr(Rele2Edit, QStringLiteral("Kaksireleohjaus täysteho"))))
        return false;
    // The full-power relay comes after the lock levels in the code, although its steps come before
    // them in the wizard.
    code.Leds(FullRelayLedBoxes->Checked(), TextOr(Rele2IndEdit, Rele2Edit->text()));
    code.Relays(FullSlaveRelayBoxes->Checked(), R2OrjareleEdit->text());

    code.RemindOfBus(build, Context);
    // The count is handed through the calls for all levels and then to Record. This loop works on
    // the code collected so far, so it must come after the last placeholder is appended and before
    // the code is recorded.
    int count = 0;
    for (const LockKind& kind : levels)
        if (!BuildLockKind(kind, longName, 1, tables, code.Code(), build.results, count,
                           build.failure))
            return false;
    code.Record(build, count, ShortName, longName);
    return true;
}

} // namespace designer

/*
 * Builds the wizard page for a power control of two to six binary-weighted blocks and turns the
 * choices into one function code starting with CF40. The constructor creates the steps and
 * connects the signals; SetupFunctionPages must follow, since it supplies the point tables that
 * the lists and the build work on. The control input and the off switch draw on the same M inputs,
 * so InputRoles marks which one holds an input (1 for control, 2 for off switch) and each list
 * leaves out what the other has taken. BuildFunctionEntities finally reads the widgets, writes
 * point names into the tables and assembles the code.
 */
#include "designer/blocks/TBinaarikytkinForm.h"

#include "designer/creation/PageWidgets.h"
#include "platform/ui/MessageBox.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace designer {

using namespace pagewidgets;

namespace {

// These three texts are the entries of MittaustyypitCB, in this order. FillControlInputs compares
// the text, while other methods test the index (0 for physical, 1 for bus), so changing the order
// changes their meaning.
const QString kPhysical = QStringLiteral("Mittaustulo (M1-M4)");
const QString kBus = QStringLiteral("Väylämittaus");
const QString kProgramPoint = QStringLiteral("Ohjelmallinen piste");
// Looked for inside list entries to recognise status items, which are not M inputs and so hold no
// role.
const QString kStatus = QStringLiteral("Tilatieto");

const QString kIntro = QStringLiteral(
    "Toiminnolla voidaan toteuttaa 2-6 lohkoinen sähkötehon ohjaus, jossa pienimmän tehon ohjaus "
    "voi olla rele-, portaaton 0-10V analogia- tai PWM pulssiohjaus (ohjaus puolijohdereleelle). "
    "Ohjaus binäärikytkimelle voi olla 0-10V tai ohjelmallinen piste (%-yksiköllä). "
    "Ohjelmallinen piste voidaan muodostaa esim. PID-säätimellä lämpötilamittauksesta. ");

} // namespace

TBinaarikytkinForm::TBinaarikytkinForm(WizardButtons& buttons, const DesignerContext& context,
                                       QWidget* parent)
    : TFunctionPageForm(buttons, context, parent) {
    setObjectName(QStringLiteral("BinaarikytkinForm"));
    int titleNumber = 1;
    // Numbers the title labels in order of creation, Otsikko1Lbl for Sivu1 up to Otsikko6Lbl for
    // TabSheet1. The heading is named after its step plus "Otsikko", and SetupFunctionPages finds
    // it again by that rule.
    auto step = [&](const QString& name, const QString& heading) {
        StepParts parts = AddStep(name, QStringLiteral("Otsikko%1Lbl").arg(titleNumber++),
                                  name + QStringLiteral("Otsikko"), heading);
        TitleLabels.push_back(parts.title);
        return parts;
    };

    StepParts s1 = step(QStringLiteral("Sivu1"), QString());
    Sivu1 = s1.step;
    Sivu1Otsikko = s1.heading;
    s1.layout->addWidget(
        new QLabel(QStringLiteral("Anna toiminnolle nimi (enintään 20 merkkiä):"), Sivu1));
    ToimintakokEdit = SlashEdit(Sivu1, QStringLiteral("ToimintakokEdit"));
    ToimintakokEdit->setText(QStringLiteral("Binäärikytkin"));
    s1.layout->addWidget(ToimintakokEdit);
    Info = Memo(Sivu1, QStringLiteral("Info"));
    s1.layout->addWidget(Info, 1);

    StepParts s4 = step(QStringLiteral("Sivu4"), QString());
    Sivu4 = s4.step;
    auto* typeGroup = new QGroupBox(QStringLiteral("Mittaustyyppi"), Sivu4);
    MittaustyypitCB = Combo(typeGroup, QStringLiteral("MittaustyypitCB"));
    MittaustyypitCB->addItems({kPhysical, kBus, kProgramPoint});
    MittaustyypitCB->setCurrentIndex(0);
    (new QVBoxLayout(typeGroup))->addWidget(MittaustyypitCB);
    s4.layout->addWidget(typeGroup);
    MittausInputEdit = SlashEdit(Sivu4, QStringLiteral("MittausInputEdit"));
    MittausInputEdit->setText(QStringLiteral("Bin.kytkimen tulo"));
    MittausInputCB = Combo(Sivu4, QStringLiteral("MittausInputCB"));
    s4.layout->addWidget(NamedList(Sivu4, QStringLiteral("Mittaustulo"), MittausInputEdit,
                                   MittausInputCB, QStringLiteral("Mittaustulo:")));
    s4.layout->addStretch(1);

    StepParts s6 = step(QStringLiteral("Sivu6"), QString());
    Sivu6 = s6.step;
    RadioGroup_Ohjaustapa =
        new RadioGroup(QStringLiteral("Ohjaustapa"),
                       {NotInUse, QStringLiteral("PWM"), QStringLiteral("0-10 V")}, Sivu6);
    RadioGroup_Ohjaustapa->setObjectName(QStringLiteral("RadioGroup_Ohjaustapa"));
    RadioGroup_Ohjaustapa->SetItemIndex(0);
    s6.layout->addWidget(RadioGroup_Ohjaustapa);
    Y_Edit = SlashEdit(Sivu6, QStringLiteral("Y_Edit"));
    Y_Edit->setText(QStringLiteral("Binäärikytk. lohko 1"));
    Y_CB = Combo(Sivu6, QStringLiteral("Y_CB"));
    s6.layout->addWidget(
        NamedList(Sivu6, QStringLiteral("Lähtö"), Y_Edit, Y_CB, QStringLiteral("Lähtö:")));
    // Matches the initial "not in use" choice of the radio group; RadioGroup_OhjaustapaClick
    // enables both fields once an output type is chosen.
    Y_Edit->setEnabled(false);
    Y_CB->setEnabled(false);
    s6.layout->addStretch(1);

    StepParts s7 = step(QStringLiteral("Sivu7"), QString());
    Sivu7 = s7.step;
    auto* relays = new QGridLayout;
    relays->setSpacing(2);
    for (int r = 0; r < 6; ++r) {
        auto* group = new QGroupBox(QStringLiteral("R%1:n Led-indikointi").arg(r + 1), Sivu7);
        // A smaller font, so that a relay and its eight LEDs fit one row.
        QFont small = group->font();
        small.setPointSizeF(small.pointSizeF() * 0.8);
        auto* grid = new QGridLayout(group);
        grid->setContentsMargins(2, 0, 2, 0);
        grid->setHorizontalSpacing(2);
        grid->setVerticalSpacing(0);
        auto* relay = new QCheckBox(QStringLiteral("R%1").arg(r + 1), group);
        relay->setObjectName(QStringLiteral("R%1").arg(r + 1));
        relay->setToolTip(QStringLiteral("Rele %1").arg(r + 1));
        grid->addWidget(relay, 0, 0);
        RelayBoxes[static_cast<size_t>(r)] = relay;
        // The LED boxes have no click handler. Their state is read when the code is built, and
        // then only for rows whose relay is ticked.
        for (int l = 0; l < 8; ++l) {
            auto* led = new QCheckBox(QStringLiteral("LED %1").arg(l + 1), group);
            led->setObjectName(QStringLiteral("R%1D%2").arg(r + 1).arg(l + 1));
            led->setFont(small);
            grid->addWidget(led, 0, 1 + l);
            RelayLedBoxes[static_cast<size_t>(r)][static_cast<size_t>(l)] = led;
        }
        relays->addWidget(group, r, 0);
        // clicked comes from the user and not from setChecked(), so ReleClick can untick the box
        // without calling itself again.
        connect(relay, &QCheckBox::clicked, this, [this, relay] { ReleClick(relay); });
    }
    s7.layout->addLayout(relays);
    Label_Portaat = new QLabel(QStringLiteral("Tehoportaiden lukumäärä: 0"), Sivu7);
    Label_Portaat->setObjectName(QStringLiteral("Label_Portaat"));
    Memo2 = Memo(Sivu7, QStringLiteral("Memo2"));
    Memo2->setMaximumHeight(26);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label_Portaat);
    bottom->addWidget(Memo2, 1);
    s7.layout->addLayout(bottom);

    StepParts s16 = step(QStringLiteral("Sivu16"), QString());
    Sivu16 = s16.step;
    KosketintyyppiRG =
        new RadioGroup(QStringLiteral("Kosketintyyppi"),
                       {QStringLiteral("Avautuva"), QStringLiteral("Sulkeutuva")}, Sivu16, 2);
    KosketintyyppiRG->setObjectName(QStringLiteral("KosketintyyppiRG"));
    KosketintyyppiRG->SetItemIndex(0);
    s16.layout->addWidget(KosketintyyppiRG);
    HataseisInputEdit = SlashEdit(Sivu16, QStringLiteral("HataseisInputEdit"));
    HataseisInputEdit->setText(QStringLiteral("0-tehon kytkin"));
    HataseisInputCB = Combo(Sivu16, QStringLiteral("HataseisInputCB"));
    s16.layout->addWidget(NamedList(Sivu16, QStringLiteral("Mittaustulo"), HataseisInputEdit,
                                    HataseisInputCB, QStringLiteral("Mittaustulo:")));
    s16.layout->addStretch(1);

    StepParts t1 = step(QStringLiteral("TabSheet1"), QStringLiteral("Toimintokokonaisuus valmis!"));
    TabSheet1 = t1.step;
    auto* done = new QPlainTextEdit(QStringLiteral("Ota toimintakokonaisuus käyttöön valitsemalla "
                                                   "Valmis.\nVoit myös selata tekemiäsi "
                                                   "valintoja valitsemalla Edellinen."),
                                    TabSheet1);
    done->setReadOnly(true);
    t1.layout->addWidget(done, 1);

    MarkFirstStep(Sivu1);
    MarkSummaryStep(TabSheet1);
    // The physical list is rebuilt on each visit because the off switch may have taken or released
    // an input since. The other two types do not depend on the roles, so their lists and
    // selections are left alone.
    PageControl1->OnShow(Sivu4, [this] {
        if (MittaustyypitCB->currentIndex() == 0)
            FillControlInputs();
    });
    // An analogue or PWM output counts as one block, so a single relay then reaches the minimum of
    // two. The null argument refreshes the step count for an output changed on the previous step,
    // with no box to untick.
    PageControl1->OnShow(Sivu7, [this] {
        Memo2->setPlainText(RadioGroup_Ohjaustapa->ItemIndex() == 0
                                ? QStringLiteral("Valitse vähintään kaksi relettä")
                                : QStringLiteral("Valitse vähintään yksi rele"));
        ReleClick(nullptr);
    });
    PageControl1->OnShow(Sivu16, [this] { FillOffSwitchInputs(); });

    // QComboBox::activated reports user choices only. The methods that refill a list therefore
    // call the matching change handler themselves.
    connect(MittaustyypitCB, &QComboBox::activated, this, [this] { MittaustyypitCBChange(); });
    connect(MittausInputCB, &QComboBox::activated, this, [this] { MittausInputCBChange(); });
    connect(KosketintyyppiRG, &RadioGroup::ItemClicked, this, [this] { KosketintyyppiRGClick(); });
    connect(HataseisInputCB, &QComboBox::activated, this, [this] { HataseisInputCBChange(); });
    connect(RadioGroup_Ohjaustapa, &RadioGroup::ItemClicked, this,
            [this] { RadioGroup_OhjaustapaClick(); });
    connect(Y_CB, &QComboBox::activated, this, [this] { Y_CBChange(); });
}

// Keeps the pointer to the tables for later list filling and for the build, so they must outlive
// the use of this page.
void TBinaarikytkinForm::SetupFunctionPages(const QString& shortName, Tables* tables) {
    ShortName = shortName;
    PointTables = tables;
    LedUse.fill(0);
    RelayUse.fill(0);
    GetIndicationUsage(LedUse, RelayUse, *tables);
    for (size_t r = 0; r < 6; ++r) {
        // A relay that is already in use is locked together with its whole LED row. For a free
        // relay, LEDs used elsewhere are merely shown in red and can still be ticked.
        if (RelayUse[r] != 0) {
            RelayBoxes[r]->setEnabled(false);
            for (QCheckBox* led : RelayLedBoxes[r])
                led->setEnabled(false);
            continue;
        }
        for (size_t l = 0; l < 8; ++l)
            RelayLedBoxes[r][l]->setStyleSheet(
                LedUse[l] > 0 ? QStringLiteral("QCheckBox { color: red; }") : QString());
    }
    {
        const QSignalBlocker block(Y_CB);
        Y_CB->clear();
        Y_CB->addItem(NotInUse);
        // Taken outputs are left out, so position and number can differ: with Y1 in use, index 1
        // is Y2. The build therefore reads the number from the text.
        for (int n = 1; n <= 2; ++n)
            if (tables->ysignal[static_cast<size_t>(n - 1)].usage == 0)
                Y_CB->addItem(QStringLiteral("Y%1").arg(n));
        Y_CB->setCurrentIndex(0);
    }
    for (QLabel* label : TitleLabels)
        label->setText(Title);
    Sivu1Otsikko->setText(kIntro);
    Info->setPlainText(QStringLiteral(
        "Portaiden välinen viiveasetus yms. asetukset muutetaan asetusarvoissa. Jos ohjaustulon "
        "signaali binäärikytkimelle putoaa nollaan, muuttuu sähkötehon ohjauslähdöt sekunnin "
        "viiveellä nollaksi."));
    // Depends on the object names given in the constructor. A step renamed in one place only would
    // give a null label here.
    auto heading = [](QWidget* step) {
        return step->findChild<QLabel*>(step->objectName() + QStringLiteral("Otsikko"));
    };
    heading(Sivu4)->setText(
        QStringLiteral("Ohjaustulon valinta sekä mittauskanavan nimeäminen ja valinta"));
    heading(Sivu6)->setText(QStringLiteral("PWM tai 0-10V lähdön käyttöönotto"));
    heading(Sivu7)->setText(QStringLiteral("Ohjaavien releiden valinta"));
    heading(Sivu16)->setText(
        QStringLiteral("OFF-kytkimen käyttöönotto ja mittauskanavan nimeäminen. Väylältä tuleva "
                       "ohjaus vaatii ensin mittausten siirron erikoisasetuksella "
                       "'Sulkeutuva kosketin'."));
}

// Called before a role is assigned, which keeps each role on at most one input.
void TBinaarikytkinForm::ClearRoles(int role) {
    for (std::int8_t& r : InputRoles)
        if (r == role)
            r = 0;
}

// Rebuilds the control input list for the chosen type and preselects the input that already holds
// role 1, or else the first entry.
void TBinaarikytkinForm::FillControlInputs() {
    if (!PointTables)
        return;
    QStringList items;
    int selected = 0;
    const QString type = MittaustyypitCB->currentText();
    if (type == kPhysical) {
        QStringList found;
        FillFreeInputs(found, *PointTables, false, 28, false, Context.DeviceVersion());
        for (const QString& item : found) {
            const std::optional<int> n = ExtractPointNumber(item);
            // An entry without a point number is a plain text, so it is passed on with no role to
            // check.
            if (!n) {
                items << item;
                continue;
            }
            if (*n < 1 || *n > 8)
                continue;
            const int role = InputRoles[static_cast<size_t>(*n - 1)];
            // Read before the append, so the size is the index the entry is about to get. With M1
            // free, M2 held by the off switch and M3 as control input, M2 is dropped and M3 is
            // selected at index 1.
            if (role == 1)
                selected = static_cast<int>(items.size());
            if (role == 0 || role == 1)
                items << item;
        }
    } else if (type == kBus) {
        items << QStringLiteral("0-100% tulo1 väylältä") << QStringLiteral("0-100% tulo2 väylältä");
    } else {
        for (int n = 1; n <= Tables::kOPointCount; ++n) {
            const Tables::OPOINT& o = PointTables->opoint[static_cast<size_t>(n - 1)];
            // Offers the program points whose usage is 28, the same number that the build writes
            // after F for this input.
            if (o.usage == 28)
                items << QStringLiteral("O%1 - %2").arg(n).arg(o.name);
        }
        // NextWizardPage recognises this placeholder and refuses to leave the step while it is
        // selected.
        if (items.isEmpty())
            items << NoProgramPoints;
    }
    {
        const QSignalBlocker block(MittausInputCB);
        MittausInputCB->clear();
        MittausInputCB->addItems(items);
        MittausInputCB->setCurrentIndex(selected);
    }
    // Run once after the list is complete, so that the preselected input is reserved even if the
    // user never touches the list.
    MittausInputCBChange();
}

void TBinaarikytkinForm::MittaustyypitCBChange() {
    // Gives up the old input first, so that the refilled list starts from its first entry instead
    // of returning to it.
    ClearRoles(1);
    FillControlInputs();
}

void TBinaarikytkinForm::MittausInputCBChange() {
    ClearRoles(1);
    const QString item = MittausInputCB->currentText();
    // Program points carry numbers too. Without the type check, choosing O3 would reserve M3.
    if (MittaustyypitCB->currentIndex() == 0)
        if (const std::optional<int> n = ExtractPointNumber(item); n && *n >= 1 && *n <= 8)
            InputRoles[static_cast<size_t>(*n - 1)] = 1;
    if (PointTables)
        ShowBusInputName(*PointTables, MittausInputEdit, item);
}

// Rebuilds the off switch list while trying to keep the earlier choice. An M input is found again
// through role 2; a status item or "not in use" has no role, so its text is remembered before the
// list is cleared.
void TBinaarikytkinForm::FillOffSwitchInputs() {
    if (!PointTables)
        return;
    QString remembered;
    const QString current = HataseisInputCB->currentText();
    if (current.contains(kStatus) || current.contains(NotInUse))
        remembered = current;
    QStringList items{NotInUse};
    QStringList found;
    // Index 1, the closing contact, gives 65 and the opening one 64. BuildFunctionEntities derives
    // its code by the same rule, and the two must agree or the list would offer inputs for another
    // contact type.
    const int code = KosketintyyppiRG->ItemIndex() == 1 ? 65 : 64;
    FillFreeInputs(found, *PointTables, false, code, true, Context.DeviceVersion());
    int roleTwo = -1;
    for (const QString& item : found) {
        const std::optional<int> n = ExtractPointNumber(item);
        if (item.contains(kStatus) || !n) {
            items << item;
            continue;
        }
        if (*n < 1 || *n > 8)
            continue;
        const int role = InputRoles[static_cast<size_t>(*n - 1)];
        if (role == 2)
            roleTwo = static_cast<int>(items.size());
        if (role == 0 || role == 2)
            items << item;
    }
    {
        const QSignalBlocker block(HataseisInputCB);
        HataseisInputCB->clear();
        HataseisInputCB->addItems(items);
        // The remembered text wins, then the input with role 2. If neither is in the new list, the
        // selection falls back to entry 0, which is "not in use".
        const int index = remembered.isEmpty() ? -1 : static_cast<int>(items.indexOf(remembered));
        if (index >= 0) {
            HataseisInputCB->setCurrentIndex(index);
        } else if (roleTwo >= 0) {
            HataseisInputCB->setCurrentIndex(roleTwo);
        } else {
            ClearRoles(2);
            HataseisInputCB->setCurrentIndex(0);
        }
    }
    HataseisInputCBChange();
}

// Releasing the role first means that an M input chosen for the old contact type is not carried
// over, and the list returns to "not in use". A status item stays selected if the new list still
// has the same text.
void TBinaarikytkinForm::KosketintyyppiRGClick() {
    ClearRoles(2);
    FillOffSwitchInputs();
}

void TBinaarikytkinForm::HataseisInputCBChange() {
    ClearRoles(2);
    const QString item = HataseisInputCB->currentText();
    // Reserves an input only for entries that begin with M, so a number inside another kind of
    // entry cannot block an M input.
    if (item.size() >= 2 && item[0] == u'M')
        if (const std::optional<int> n = ExtractPointNumber(item); n && *n >= 1 && *n <= 8)
            InputRoles[static_cast<size_t>(*n - 1)] = 2;
    if (PointTables)
        ShowBusInputName(*PointTables, HataseisInputEdit, item);
}

// Keeps the radio group and the output list in step: "not in use" resets the list to entry 0, and
// choosing a type moves it on to the first free output.
void TBinaarikytkinForm::RadioGroup_OhjaustapaClick() {
    const bool used = RadioGroup_Ohjaustapa->ItemIndex() > 0;
    Y_Edit->setEnabled(used);
    Y_CB->setEnabled(used);
    const QSignalBlocker block(Y_CB);
    if (!used)
        Y_CB->setCurrentIndex(0);
    else if (Y_CB->currentIndex() == 0)
        Y_CB->setCurrentIndex(1); // none when no output is free
}

// The reverse direction: picking "not in use" in the list also resets the radio group, and the
// handler is then called directly to disable the fields.
void TBinaarikytkinForm::Y_CBChange() {
    if (Y_CB->currentIndex() == 0) {
        RadioGroup_Ohjaustapa->SetItemIndex(0);
        RadioGroup_OhjaustapaClick();
    }
}

// Counts the output and the ticked relays, one block each. Y1 with R1 and R2 gives 3, and the
// output with all six relays gives 7, one more than is allowed.
int TBinaarikytkinForm::BlockCount() const {
    int blocks = Y_CB->currentIndex() != 0 ? 1 : 0;
    for (const QCheckBox* box : RelayBoxes)
        blocks += box->isChecked() ? 1 : 0;
    return blocks;
}

void TBinaarikytkinForm::ShowSteps(int blocks) {
    // Each block doubles the number of on/off combinations, with all off included: 2 blocks give 4
    // steps, 3 give 8 and 6 give 64. Below the minimum of two the label shows 0.
    const int steps = blocks < 2 ? 0 : 1 << blocks;
    Label_Portaat->setText(QStringLiteral("Tehoportaiden lukumäärä: %1").arg(steps));
}

// Runs on a relay click, and with a null box when the step is shown. Over the limit, the click is
// undone and the label keeps its old number, which fits again once the box is unticked.
void TBinaarikytkinForm::ReleClick(QCheckBox* box) {
    const int blocks = BlockCount();
    if (blocks > 6) {
        if (box && box->isChecked())
            box->setChecked(false);
        platform::ui::ShowMessage(TooManyBlocks, this);
        return;
    }
    ShowSteps(blocks);
}

// Moves forward in a fixed order after checking the current step. A refusal shows its message and
// leaves the step open; on the summary step next stays null and nothing happens.
void TBinaarikytkinForm::NextWizardPage() {
    QWidget* s = PageControl1->ActivePage();
    auto refuse = [this](const QString& message) { platform::ui::ShowMessage(message, this); };
    QWidget* next = nullptr;
    if (s == Sivu1) {
        if (ToimintakokEdit->text().isEmpty())
            return refuse(NameTheFunction);
        next = Sivu4;
    } else if (s == Sivu4) {
        if (MittausInputEdit->text().isEmpty())
            return refuse(NameTheInput);
        if (MittausInputCB->currentText() == NoProgramPoints)
            return refuse(QStringLiteral("Valitse muu mittaustyyppi"));
        next = Sivu6;
    } else if (s == Sivu6) {
        // The name is required only when an output is selected; the off switch step treats its
        // name the same way.
        if (Y_CB->currentIndex() != 0 && Y_Edit->text().isEmpty())
            return refuse(QStringLiteral("Anna lähdölle nimi!"));
        next = Sivu7;
    } else if (s == Sivu7) {
        const int blocks = BlockCount();
        if (blocks < 2)
            return refuse(TooFewBlocks);
        // An output chosen after six relays would make a seventh block.
        if (blocks > 6)
            return refuse(TooManyBlocks);
        next = Sivu16;
    } else if (s == Sivu16) {
        if (HataseisInputCB->currentText() != NotInUse && HataseisInputEdit->text().isEmpty())
            return refuse(NameTheInput);
        next = TabSheet1;
    }
    if (next)
        PageControl1->ShowStep(next);
}

// Goes back by page index and without checks, so the constructor must add the steps in the same
// order in which NextWizardPage visits them.
void TBinaarikytkinForm::PrevWizardPage() {
    const int index = PageControl1->ActivePageIndex();
    if (index > 0)
        PageControl1->ShowStep(PageControl1->widget(index - 1));
}

// Needs the tables from SetupFunctionPages. The order in the code is control input, output, relays
// with their LEDs, off switch. For example, M1, Y1 as PWM, R1 with LED 2, R3 and a closing off
// switch on M5 give CF40M1F28Y1F29R1F01D2R3F01M5F65.
bool TBinaarikytkinForm::BuildFunctionEntities(PageBuild& build) {
    if (BlockCount() > 6) {
        build.failure = TooManyBlocks;
        return false;
    }
    QString code = QStringLiteral("CF40");
    bool bus = false;
    // Reads the number from a list entry and accepts 1 up to limit. A placeholder text without a
    // number fails here, and the failure message names that entry.
    auto number = [&](const QString& item, int limit) -> std::optional<int> {
        const std::optional<int> n = ExtractPointNumber(item);
        if (!n || *n < 1 || *n > limit) {
            build.failure = MissingPointMessage(item);
            return std::nullopt;
        }
        return n;
    };
    const QString input = MittausInputCB->currentText();
    const int type = MittaustyypitCB->currentIndex();
    if (type == 1) {
        const QString busCode = BusPointCode(input, 0, *PointTables, MittausInputEdit->text());
        if (busCode == NotBus) {
            build.failure = MissingPointMessage(input);
            return false;
        }
        code += busCode;
        bus = true;
    } else {
        const std::optional<int> n = number(input, type == 0 ? 8 : Tables::kOPointCount);
        if (!n)
            return false;
        // A physical input gets the name typed on the page. A program point keeps the name it
        // already has in the table.
        if (type == 0)
            PointTables->measure[static_cast<size_t>(*n - 1)].name = MittausInputEdit->text();
        code += (type == 0 ? QStringLiteral("M%1F28") : QStringLiteral("O%1F28")).arg(*n);
    }
    // Numbers the blocks for the default names. An output is block 1, so with Y1, R1 and R3 the
    // relays are named lohko 2 and lohko 3; without an output they would be 1 and 2.
    int block = 1;
    if (Y_CB->currentIndex() != 0) {
        const std::optional<int> n = number(Y_CB->currentText(), 2);
        if (!n)
            return false;
        PointTables->ysignal[static_cast<size_t>(*n - 1)].name = Y_Edit->text();
        code +=
            QStringLiteral("Y%1F%2").arg(*n).arg(RadioGroup_Ohjaustapa->ItemIndex() == 1 ? 29 : 28);
        ++block;
    }
    for (size_t r = 0; r < 6; ++r) {
        if (!RelayBoxes[r]->isChecked())
            continue;
        const QString name = QStringLiteral("Binäärikytk. lohko %1").arg(block);
        code += QStringLiteral("R%1F01").arg(r + 1);
        PointTables->relay[r].name = name;
        // LEDs are appended directly after their relay, which ties them to it in the code. A LED
        // ticked under two relays appears after both, and its table name comes from the later one.
        for (size_t l = 0; l < 8; ++l)
            if (RelayLedBoxes[r][l]->isChecked()) {
                code += QStringLiteral("D%1").arg(l + 1);
                PointTables->led[l].name = name;
            }
        ++block;
    }
    // The off switch is optional. An empty list, "not in use" or the placeholder for no free
    // inputs simply leaves this part out of the code.
    const QString off = HataseisInputCB->currentText();
    if (!off.isEmpty() && off != NotInUse && off != NoFreeInputs) {
        const int fCode = KosketintyyppiRG->ItemIndex() == 1 ? 65 : 64;
        // Bus and physical entries share one list here, so the bus lookup is tried first and
        // NotBus means that the entry must be an M input.
        const QString busCode = BusPointCode(off, fCode, *PointTables, HataseisInputEdit->text());
        if (busCode != NotBus) {
            code += busCode;
            bus = true;
        } else {
            const std::optional<int> n = number(off, 8);
            if (!n)
                return false;
            PointTables->measure[static_cast<size_t>(*n - 1)].name = HataseisInputEdit->text();
            code += QStringLiteral("M%1F%2").arg(*n).arg(fCode);
        }
    }
    // Added once even when both inputs come from the bus, and left out when the device is reached
    // through VXnet.
    if (bus && !Context.ReachedThroughVXnet())
        build.notices << BusReminder;
    CONFIGSTRING& record = build.results[0];
    record.shortName = ShortName;
    record.longName = ToimintakokEdit->text();
    record.code = code;
    // Set last, so the failure returns above leave the count as the caller passed it in.
    build.count = 1;
    return true;
}

} // namespace designer

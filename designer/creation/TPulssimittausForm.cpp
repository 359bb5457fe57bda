/*
 * Runs a three-step wizard that sets up a pulse counter on one measuring input. The title given to
 * SetupFunctionPages decides which counter it is: it is shown on all three steps, and
 * BuildFunctionEntities reads it back from the first label to find the function code.
 * SetupFunctionPages must therefore run before the build, which also needs the tables it stores.
 * The build names the chosen input in those tables and writes one record.
 */
#include "designer/creation/TPulssimittausForm.h"

#include "designer/creation/PageWidgets.h"
#include "platform/ui/MessageBox.h"

#include <QFormLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace designer {

using namespace pagewidgets;

namespace {

struct Counter {
    const char* title; // UTF-8
    int code;
};
// The titles double as lookup keys, so changing one here means changing it at the caller of
// SetupFunctionPages too.
const Counter kCounters[] = {
    {"ENERGIALASKURI", 80},
    {"VESIMÄÄRÄLASKURI", 81},
    {"SÄHKÖN KÄYTTÖLASKURI", 82},
};

} // namespace

// Looks for an exact, case-sensitive match: "VESIMÄÄRÄLASKURI" gives 81. An unknown title gives 0,
// which callers treat as no counter, so 0 can't be used as a real code in the table.
int TPulssimittausForm::CounterCode(const QString& title) {
    for (const Counter& c : kCounters)
        if (title == QString::fromUtf8(c.title))
            return c.code;
    return 0;
}

TPulssimittausForm::TPulssimittausForm(WizardButtons& buttons, const DesignerContext& context,
                                       QWidget* parent)
    : TFunctionPageForm(buttons, context, parent) {
    setObjectName(QStringLiteral("PulssimittausForm"));

    StepParts one = AddStep(QStringLiteral("Sivu1"), QStringLiteral("Otsikko1Lbl"),
                            QStringLiteral("ToimintoOtsikko"), QString());
    Sivu1 = one.step;
    Otsikko1Lbl = one.title;
    ToimintoOtsikko = one.heading;
    one.layout->addWidget(
        new QLabel(QStringLiteral("Anna toiminnolle nimi (enintään 20 merkkiä):"), Sivu1));
    ToimintakokEdit = Edit(Sivu1, QStringLiteral("ToimintakokEdit"));
    one.layout->addWidget(ToimintakokEdit);
    PulssimittausInfo = Memo(Sivu1, QStringLiteral("PulssimittausInfo"), {});
    one.layout->addWidget(PulssimittausInfo);

    StepParts two = AddStep(QStringLiteral("Sivu2"), QStringLiteral("Otsikko2Lbl"),
                            QStringLiteral("MittaustuloOtsikko"), QString());
    Sivu2 = two.step;
    Otsikko2Lbl = two.title;
    MittaustuloOtsikko = two.heading;
    MittaustuloGB = Group(Sivu2, QStringLiteral("MittaustuloGB"), QStringLiteral("Mittaustulo"));
    auto* form = new QFormLayout(MittaustuloGB);
    MittausInputEdit = Edit(MittaustuloGB, QStringLiteral("MittausInputEdit"));
    MittausInputCB = Combo(MittaustuloGB, QStringLiteral("MittausInputCB"));
    form->addRow(QStringLiteral("Nimi:"), MittausInputEdit);
    form->addRow(QStringLiteral("Mittaustulo:"), MittausInputCB);
    two.layout->addWidget(MittaustuloGB);
    two.layout->addStretch(1);

    // Third and last step despite its name; its index is 2. NextWizardPage reaches it by pointer,
    // PrevWizardPage leaves it by index.
    StepParts six = AddStep(QStringLiteral("Sivu6"), QStringLiteral("Otsikko3Lbl"),
                            QStringLiteral("ValmisOtsikko"), QStringLiteral("Toiminto valmis!"));
    Sivu6 = six.step;
    Otsikko3Lbl = six.title;
    ValmisOtsikko = six.heading;
    YhteenvetoInfo = Memo(Sivu6, QStringLiteral("YhteenvetoInfo"),
                          {QStringLiteral("Ota toiminto käyttöön valitsemalla Valmis."),
                           QStringLiteral("Voit myös selata tekemiäsi valintoja valitsemalla "
                                          "Edellinen.")});
    six.layout->addWidget(YhteenvetoInfo);

    MarkFirstStep(Sivu1);
    PageControl1->OnShow(Sivu2, [this] { MittausInputEdit->setFocus(); });
    // Next is switched off while the last step is visible and on again when it is left, so the two
    // hooks must stay together; without the second, going back would leave Next disabled.
    PageControl1->OnShow(Sivu6, [this] { Buttons.SetNextEnabled(false); });
    PageControl1->OnHide(Sivu6, [this] { Buttons.SetNextEnabled(true); });
}

// Call once per page: addItems appends to what the combo already holds. The tables must not be
// null, as they are dereferenced at once.
void TPulssimittausForm::SetupFunctionPages(const QString& shortName, Tables* tables,
                                            const QString& title, const QString& defaultLongName) {
    ShortName = shortName;
    PointTables = tables;
    for (QLabel* label : {Otsikko1Lbl, Otsikko2Lbl, Otsikko3Lbl})
        label->setText(title);

    // The inputs free when the page opens; no bus inputs count pulses.
    QStringList inputs;
    FillFreeInputs(inputs, *PointTables, true, 0, false, Context.DeviceVersion());
    {
        // Keeps the combo from emitting change signals while it is filled. With no free inputs,
        // index 0 selects nothing and the current text stays empty.
        const QSignalBlocker block(MittausInputCB);
        MittausInputCB->addItems(inputs);
        MittausInputCB->setCurrentIndex(0);
    }
    MittausInputEdit->setText(defaultLongName);
    ToimintakokEdit->setText(defaultLongName);

    // The pulse instructions are shown for known counters only. With another title the heading
    // stays empty, and the build later refuses the page.
    if (CounterCode(title) != 0) {
        ToimintoOtsikko->setText(
            QStringLiteral("Kulutuksen seuranta perustuu pulsseihin (DIN 43864, S01 standardin "
                           "mukaiset pulssit). Pulssin arvo on muutettavissa asetusarvoissa."));
        PulssimittausInfo->clear();
        MittaustuloOtsikko->setText(QStringLiteral("Mittauskanavan nimeäminen ja valinta"));
    }
}

void TPulssimittausForm::NextWizardPage() {
    QWidget* step = PageControl1->ActivePage();
    if (step == Sivu1) {
        if (ToimintakokEdit->text().isEmpty()) {
            platform::ui::ShowMessage(NameTheFunction, this);
            return;
        }
        // Carries the function name over as the input's name, replacing the default set at setup.
        // The user can still change it on the next step.
        MittausInputEdit->setText(ToimintakokEdit->text());
        PageControl1->ShowStep(Sivu2);
    } else if (step == Sivu2) {
        if (MittausInputEdit->text().isEmpty()) {
            platform::ui::ShowMessage(NameTheInput, this);
            return;
        }
        // Finishing is allowed only once both names have passed their checks.
        Buttons.SetOkEnabled(true);
        PageControl1->ShowStep(Sivu6);
    }
}

void TPulssimittausForm::PrevWizardPage() {
    const int index = PageControl1->ActivePageIndex();
    if (index > 0)
        PageControl1->ShowStep(PageControl1->widget(index - 1));
}

// Everything is checked before anything is written, so a false return leaves both the tables and
// the record untouched.
bool TPulssimittausForm::BuildFunctionEntities(PageBuild& build) {
    const int code = CounterCode(Otsikko1Lbl->text());
    const std::optional<int> n = ExtractPointNumber(MittausInputCB->currentText());
    // The test for a missing number comes before *n is read, and the range 1 to 8 before n is used
    // as an index. An unknown title ends in the same message as a bad input.
    if (code == 0 || !n || *n < 1 || *n > 8 || !Tables::IsInputFunctionAllowed(code, *n)) {
        build.failure = MissingPointMessage(MittausInputCB->currentText());
        return false;
    }
    // Channels count from 1 and the array from 0, so channel 3 is measure[2]. This changes the
    // shared tables directly, not a copy in build.
    PointTables->measure[static_cast<size_t>(*n - 1)].name = MittausInputEdit->text();
    CONFIGSTRING& record = build.results[0];
    record.shortName = ShortName;
    record.longName = ToimintakokEdit->text();
    // Channel 3 with code 82 gives "M3F82". Chaining arg is harmless here because the first value
    // inserts only digits and can't form a new place marker.
    record.code = QStringLiteral("M%1F%2").arg(*n).arg(code);
    build.count = 1;
    return true;
}

} // namespace designer

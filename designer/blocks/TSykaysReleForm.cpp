/*
 * Builds a wizard page that pairs one relay with one contact input and codes them as a single
 * entity. The constructor creates the widgets and choosers, after which SetupFunctionPages has to
 * supply the tables, fill the lists and set the default names before the steps are used. Moving
 * forward checks that each step's name is filled in, while the relay and contact choices
 * themselves are checked only in BuildFunctionEntities. That method joins the relay, its LEDs, the
 * contact and its LEDs into the code, in that order, and writes their names into the shared tables
 * as it goes.
 */
#include "designer/blocks/TSykaysReleForm.h"

#include "designer/creation/InputToken.h"
#include "designer/creation/PageWidgets.h"
#include "platform/ui/MessageBox.h"

#include <QFormLayout>
#include <QVBoxLayout>

namespace designer {

using namespace pagewidgets;

namespace {

constexpr int kRelayCode = 1;
// The contact and run states the hidden type combo holds.
constexpr OfferedTypes kContactTypes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 1, 1};

} // namespace

TSykaysReleForm::TSykaysReleForm(WizardButtons& buttons, const DesignerContext& context,
                                 QWidget* parent)
    : TFunctionPageForm(buttons, context, parent) {
    setObjectName(QStringLiteral("SykaysReleForm"));
    // Titles are numbered by the count so far, so the four calls below produce Otsikko1Lbl to
    // Otsikko4Lbl in step order.
    auto step = [&](const QString& name, const QString& headingName) {
        StepParts parts = AddStep(name, QStringLiteral("Otsikko%1Lbl").arg(TitleLabels.size() + 1),
                                  headingName, QString());
        TitleLabels.push_back(parts.title);
        return parts;
    };

    // Sivu1: what the function does, and its name.
    StepParts s1 = step(QStringLiteral("Sivu1"), QStringLiteral("ToimintoOtsikko"));
    Sivu1 = s1.step;
    ToimintoOtsikko = s1.heading;
    s1.layout->addWidget(new QLabel(u8("Anna toiminnolle nimi (enintään 20 merkkiä):"), Sivu1));
    ToimintakokEdit = SlashEdit(Sivu1, QStringLiteral("ToimintakokEdit"));
    s1.layout->addWidget(ToimintakokEdit);
    MittausInfo = Memo(Sivu1, QStringLiteral("MittausInfo"));
    s1.layout->addWidget(MittausInfo, 1);

    // Sivu2: the relay and its LEDs.
    StepParts s2 = step(QStringLiteral("Sivu2"), QStringLiteral("ReleOtsikko"));
    Sivu2 = s2.step;
    ReleOtsikko = s2.heading;
    QGroupBox* relayGroup = Group(Sivu2, QStringLiteral("ReleGB"), QStringLiteral("Rele"));
    auto* relayForm = Tight(new QFormLayout(relayGroup));
    ReleEdit = SlashEdit(relayGroup, QStringLiteral("ReleEdit"));
    ReleCB = Combo(relayGroup, QStringLiteral("ReleCB"));
    relayForm->addRow(QStringLiteral("Nimi:"), ReleEdit);
    relayForm->addRow(QStringLiteral("Rele:"), ReleCB);
    s2.layout->addWidget(relayGroup);
    QGroupBox* relayLeds =
        Group(Sivu2, QStringLiteral("ReleLedIndGB"), u8("Releen led-indikointi"));
    ReleIndEdit = SlashEdit(relayLeds, QStringLiteral("ReleIndEdit"));
    // Both LED grids and the relay chooser work on the same Usage object, so a LED taken for the
    // relay is also counted on the contact's grid.
    RelayLedBoxes = new IndicationGrid(IndicationGrid::Leds, Usage, relayLeds);
    RelayLedBoxes->setObjectName(QStringLiteral("RelayLedBoxes"));
    NamedGrid(relayLeds, ReleIndEdit)->addWidget(RelayLedBoxes);
    s2.layout->addWidget(relayLeds);
    PTLedInfo = Memo(Sivu2, QStringLiteral("PTLedInfo"));
    s2.layout->addWidget(PTLedInfo, 1);

    // Sivu3: the contact and its LEDs.
    StepParts s3 = step(QStringLiteral("Sivu3"), QStringLiteral("MittausOtsikko"));
    Sivu3 = s3.step;
    MittausOtsikko = s3.heading;
    QGroupBox* contactGroup =
        Group(Sivu3, QStringLiteral("MittaustuloGB"), QStringLiteral("Mittaustulo"));
    auto* contactForm = Tight(new QFormLayout(contactGroup));
    MittausInputEdit = SlashEdit(contactGroup, QStringLiteral("MittausInputEdit"));
    MittausInputCB = Combo(contactGroup, QStringLiteral("MittausInputCB"));
    contactForm->addRow(QStringLiteral("Nimi:"), MittausInputEdit);
    contactForm->addRow(QStringLiteral("Mittaustulo:"), MittausInputCB);
    s3.layout->addWidget(contactGroup);
    QGroupBox* contactLeds =
        Group(Sivu3, QStringLiteral("KoskLedIndGB"), u8("Koskettimen led-indikointi"));
    IndEdit = SlashEdit(contactLeds, QStringLiteral("IndEdit"));
    ContactLedBoxes = new IndicationGrid(IndicationGrid::Leds, Usage, contactLeds);
    ContactLedBoxes->setObjectName(QStringLiteral("ContactLedBoxes"));
    NamedGrid(contactLeds, IndEdit)->addWidget(ContactLedBoxes);
    s3.layout->addWidget(contactLeds);
    MittaustyyppiGB =
        Group(Sivu3, QStringLiteral("MittaustyyppiGB"), QStringLiteral("Mittaustyyppi"));
    MittaustyypitCB = Combo(MittaustyyppiGB, QStringLiteral("MittaustyypitCB"));
    Tight(new QVBoxLayout(MittaustyyppiGB))->addWidget(MittaustyypitCB);
    // Hiding the group hides the combo inside it as well; the contact's code comes from
    // ContactCode instead.
    MittaustyyppiGB->hide();
    s3.layout->addWidget(MittaustyyppiGB);
    s3.layout->addStretch(1);

    // TabSheet1: done.
    StepParts t1 = step(QStringLiteral("TabSheet1"), QStringLiteral("ValmisOtsikko"));
    TabSheet1 = t1.step;
    t1.heading->setText(u8("Toiminto valmis!"));
    t1.layout->addWidget(Memo(TabSheet1, QStringLiteral("YhteenvetoInfo"),
                              {u8("Ota mittaus käyttöön valitsemalla Valmis."),
                               u8("Voit myös selata tekemiäsi valintoja valitsemalla Edellinen.")}),
                         1);

    RelayChooser::Options relay;
    relay.shareableCodes = {kRelayCode};
    relay_ = new RelayChooser(ReleCB, Usage, relay, this);
    InputChooser::Options contact;
    contact.code = ContactCode;
    // Bus status items have no coding in this entity.
    contact.withBus = false;
    contact.twoCharacterFallback = true;
    contact_ = new InputChooser(MittausInputCB, MittausInputEdit, contact, Context, this);
    types_ = new MeasurementTypeCombo(MittaustyypitCB, kContactTypes, this);
    // Connected before SetupFunctionPages sets the default names, so those reach the LED name
    // fields too. Any later change of the relay or contact name overwrites its LED name.
    connect(ReleEdit, &QLineEdit::textChanged, ReleIndEdit, &NameEdit::setText);
    connect(MittausInputEdit, &QLineEdit::textChanged, IndEdit, &NameEdit::setText);
    connect(MittaustyypitCB, &QComboBox::activated, this, [this] { contact_->Refill(); });

    MarkFirstStep(Sivu1);
    MarkSummaryStep(TabSheet1);
}

// The tables must not be null and must outlive the page's use, since the pointer is kept for the
// build.
void TSykaysReleForm::SetupFunctionPages(const QString& shortName, Tables* tables) {
    ShortName = shortName;
    PointTables = tables;
    relay_->SetTables(tables);
    contact_->SetTables(tables);
    ReleEdit->setText(u8("Sysäysrele"));
    MittausInputEdit->setText(u8("Sysäyskosketin"));
    // The counters are loaded before the relay list is filled below, because the relay chooser was
    // constructed on them.
    Usage.Load(*tables);
    types_->Fill(Context.DeviceVersion());
    // Both lists are filled once: moving between the steps keeps the choices.
    contact_->Refill();
    relay_->Refill();
    relay_->Changed();
    for (QLabel* label : TitleLabels)
        label->setText(Title);
    ToimintoOtsikko->setText(u8("Sysäysrelettä ohjataan kosketintiedolla. Rele vaihtaa tilaansa "
                                "jokaisella kosketintiedolla."));
    MittausInfo->clear();
    ToimintakokEdit->setText(u8("Sysäysrele"));
    ReleOtsikko->setText(u8("Ohjaavan releen nimeäminen ja valinta"));
    PTLedInfo->setPlainText(kLedLegend.join(u'\n'));
    MittausOtsikko->setText(u8("Mittauskanavan nimeäminen ja valinta"));
}

void TSykaysReleForm::NextWizardPage() {
    QWidget* step = PageControl1->ActivePage();
    // The lambda returns nothing, so each check can show its message and leave the handler in one
    // statement, with the page still on the same step.
    const auto refuse = [this](const QString& text) { platform::ui::ShowMessage(text, this); };
    if (step == Sivu1 && ToimintakokEdit->text().isEmpty())
        return refuse(NameTheFunction);
    if (step == Sivu2 && ReleEdit->text().isEmpty())
        return refuse(NameTheRelay);
    if (step == Sivu3 && MittausInputEdit->text().isEmpty())
        return refuse(NameTheInput);
    const int index = PageControl1->ActivePageIndex();
    // Every step is shown in turn, with none skipped. On the last of the four, index 3, the
    // condition fails and the page stays.
    if (index + 1 < PageControl1->count())
        PageControl1->ShowStep(PageControl1->widget(index + 1));
}

void TSykaysReleForm::PrevWizardPage() {
    const int index = PageControl1->ActivePageIndex();
    if (index > 0)
        PageControl1->ShowStep(PageControl1->widget(index - 1));
}

// Returns false without a record when the relay or the contact is unusable. The relay is checked
// before any table is written, the contact only after the relay and its LEDs have been named.
bool TSykaysReleForm::BuildFunctionEntities(PageBuild& build) {
    const std::optional<int> relay = relay_->Relay();
    // Covers both no relay at all and a number outside 1 to 6. It has to come before the number is
    // used as an index: relay 0 would otherwise give index -1.
    if (!relay || *relay < 1 || *relay > 6) {
        build.failure = MissingPointMessage(ReleCB->currentText());
        return false;
    }
    // Relay 3 gives CF75R3F01 and names relay[2]; with LEDs 1 and 4 ticked for it, the code grows
    // to CF75R3F01D1D4.
    QString code = QStringLiteral("CF75R%1F01").arg(*relay);
    PointTables->relay[static_cast<size_t>(*relay - 1)].name = ReleEdit->text();
    const auto leds = [this, &code](const IndicationGrid* grid, const QString& name) {
        for (int n : grid->Checked()) {
            code += QStringLiteral("D%1").arg(n);
            PointTables->led[static_cast<size_t>(n - 1)].name = name;
        }
    };
    // With no LED name of their own, the relay's LEDs take the relay's name, while the contact's
    // LEDs further down fall back to a fixed text.
    leds(RelayLedBoxes, ReleIndEdit->text().isEmpty() ? ReleEdit->text() : ReleIndEdit->text());
    // InputToken needs this argument, but the result is not read afterwards: the contact list was
    // set up without bus items, so there is no bus reminder to add.
    bool bus = false;
    // The fixed ContactCode is passed, not the type combo's code, matching the code the chooser
    // was given in the constructor.
    const QString contact = InputToken(MittausInputCB->currentText(), ContactCode,
                                       MittausInputEdit->text(), *PointTables, bus, build.failure);
    if (contact.isEmpty())
        return false;
    code += contact;
    // The contact's LED tokens must come after the contact's own token, just as the relay's follow
    // the relay, since both use the same letter D and differ only by position.
    leds(ContactLedBoxes, IndEdit->text().isEmpty() ? u8("Led-indikointi") : IndEdit->text());
    CONFIGSTRING& record = build.results[0];
    record.shortName = ShortName;
    record.longName = ToimintakokEdit->text();
    record.code = code;
    build.count = 1;
    return true;
}

} // namespace designer

/*
 * Ties plain Qt widgets to the design tables: typed text is filtered, combos are filled from the
 * tables, and choices come back as remembered items, tokens or counter changes. The relay combo
 * and the box grids meet in one IndicationUsage, whose Recolour updates its grids after a change.
 * For input and relay choosers, Refill does nothing until SetTables has been called; a user's
 * choice then updates Remembered, which the next Refill looks for. Refilling a relay list reserves
 * nothing: only Changed does.
 */
#include "designer/creation/PageKit.h"

#include "designer/creation/FunctionPage.h"
#include "platform/ui/MessageBox.h"

#include <QGridLayout>
#include <QSignalBlocker>
#include <QTimer>
#include <QValidator>

#include <algorithm>

namespace designer {

// --- NameEdit ---

// Every change of the text passes here before it is taken, from the keyboard, a paste or an
// undo alike.
class NameEdit::Guard : public QValidator {
public:
    Guard(NameEdit* edit, int limit, NameEdit::SlashRule slash)
        : QValidator(edit), edit_(edit), limit_(limit), slash_(slash) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { taken_ = t; });
    }
    bool setByCode = false;

    // No input is rejected: the text and cursor are edited in place, so a paste keeps the part
    // that fits.
    State validate(QString& input, int& pos) const override {
        if (setByCode)
            return Acceptable;
        if (slash_ == NameEdit::RefuseSlash && input.count(u'/') > taken_.count(u'/')) {
            // Slashes before the cursor are counted while still in the text: "c/d" pasted after
            // "ab" gives "abc/d" with the cursor at 5, which become "abcd" and 4.
            pos -= static_cast<int>(input.left(pos).count(u'/'));
            input.remove(u'/');
            // This runs inside the edit's own text change, so the message waits for the event
            // loop; it is dropped if the edit is destroyed first.
            QTimer::singleShot(0, edit_,
                               [edit = edit_] { platform::ui::ShowMessage(SlashRefused, edit); });
        }
        // What the user added beyond the limit is cut at the insertion point.
        const qsizetype allowed = std::max<qsizetype>(limit_, taken_.size());
        // With a limit of 20 and 25 characters set by code, 25 are allowed: typing one more
        // removes the character before the cursor. Deletions pass even while the text is over the
        // limit.
        if (input.size() > allowed && input.size() > taken_.size()) {
            const int excess = static_cast<int>(input.size() - allowed);
            const int from = std::max(0, pos - excess);
            input.remove(from, pos - from);
            pos = from;
        }
        return Acceptable;
    }

private:
    NameEdit* edit_;
    int limit_;
    NameEdit::SlashRule slash_;
    QString taken_; // the text before this change
};

NameEdit::NameEdit(QWidget* parent, int maxLength, SlashRule slash)
    : QLineEdit(parent), guard_(new Guard(this, maxLength, slash)) {
    setValidator(guard_);
}

// QLineEdit::setText is not virtual, so a call through a QLineEdit pointer bypasses this one and
// meets the guard's rules.
void NameEdit::setText(const QString& text) {
    guard_->setByCode = true;
    QLineEdit::setText(text);
    guard_->setByCode = false;
}

// --- Indication ---

void IndicationUsage::Load(const Tables& tables) {
    LedUse.fill(0);
    RelayUse.fill(0);
    GetIndicationUsage(LedUse, RelayUse, tables);
    Recolour();
}

void IndicationUsage::Recolour() {
    for (const QPointer<IndicationGrid>& grid : grids_)
        if (grid)
            grid->Recolour();
}

IndicationGrid::IndicationGrid(Kind kind, IndicationUsage& usage, QWidget* parent)
    : QWidget(parent), kind_(kind), usage_(usage) {
    const int count = kind == Leds ? 8 : 6;
    const int perColumn = count / 2;
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(0);
    for (int n = 1; n <= count; ++n) {
        const QString caption =
            kind == Leds ? QStringLiteral("LED D%1").arg(n) : QStringLiteral("Rele R%1").arg(n);
        auto* box = new QCheckBox(caption, this);
        box->setMinimumWidth(80);
        // Numbers run down the first column, then the second: D5 and R4 both land in row 0, column
        // 1.
        layout->addWidget(box, (n - 1) % perColumn, (n - 1) / perColumn);
        connect(box, &QCheckBox::toggled, this, [this, n](bool checked) { Toggled(n, checked); });
        boxes_.push_back(box);
        counted_.push_back(false);
    }
    layout->setColumnStretch(2, 1);
    usage_.grids_.push_back(this);
}

std::vector<int> IndicationGrid::Checked() const {
    std::vector<int> numbers;
    for (int n = 1; n <= count(); ++n)
        if (Box(n)->isChecked())
            numbers.push_back(n);
    return numbers;
}

bool IndicationGrid::IsRed(int n) const {
    return !Box(n)->styleSheet().isEmpty();
}

void IndicationGrid::Toggled(int n, bool checked) {
    const size_t i = static_cast<size_t>(n - 1);
    // A box changed while its signals were blocked leaves counted_ behind; when it changes back,
    // the counters already match and must not move.
    if (counted_[i] == checked)
        return;
    counted_[i] = checked;
    // An LED counts its users; a relay counts down from free as it is taken for indication.
    const int step = checked ? 1 : -1;
    if (kind_ == Leds)
        usage_.LedUse[i] = static_cast<std::int8_t>(usage_.LedUse[i] + step);
    else
        usage_.RelayUse[i] = static_cast<std::int8_t>(usage_.RelayUse[i] - step);
    usage_.Recolour();
    if (onChanged)
        onChanged(n);
}

// A checked box is not turned red for its own use: checking a free D3 raises its counter to 1 and
// leaves it plain, while an unchecked D3 in another grid becomes red.
void IndicationGrid::Recolour() {
    static const QString red = QStringLiteral("QCheckBox { color: red; }");
    for (int n = 1; n <= count(); ++n) {
        QCheckBox* box = Box(n);
        const size_t i = static_cast<size_t>(n - 1);
        if (kind_ == Leds) {
            if (usage_.LedUse[i] > 0) {
                if (!box->isChecked())
                    box->setStyleSheet(red);
            } else {
                box->setStyleSheet(QString());
            }
            continue;
        }
        const int entry = usage_.RelayUse[i];
        // A relay reserved by RelayChooser has 1 here and greys out; a box already checked meets
        // no branch and keeps its state.
        if (entry == 1 && !box->isChecked()) {
            box->setEnabled(false);
            box->setStyleSheet(QString());
        } else if (entry < 0 && !box->isChecked()) {
            box->setEnabled(true);
            box->setStyleSheet(red);
        } else if (entry == 0 || entry > 1) {
            box->setEnabled(true);
            box->setStyleSheet(QString());
        }
    }
}

// With R1 and R2 checked, a click on R3 makes three and is refused. Unchecking runs onChanged once
// more; a nested call from there finds the box unchecked and returns false at once.
bool RefuseThirdSlaveRelay(IndicationGrid& grid, int n, QWidget* parent) {
    if (!grid.Box(n)->isChecked() || grid.Checked().size() <= 2)
        return false;
    platform::ui::MessageBox(QStringLiteral("Voit valita enintään 2 orjarelettä!"),
                             QStringLiteral("Orjarele"), platform::ui::Buttons::Ok,
                             platform::ui::Icon::None, parent);
    grid.Box(n)->setChecked(false);
    return true;
}

// --- InputChooser ---

InputChooser::InputChooser(QComboBox* combo, QLineEdit* nameEdit, Options options,
                           const DesignerContext& context, QObject* parent)
    : QObject(parent), combo_(combo), nameEdit_(nameEdit), options_(std::move(options)),
      context_(context) {
    // Qt emits activated for a user's choice, not for an index set by code, so Refill leaves
    // Remembered alone.
    connect(combo_, &QComboBox::activated, this, &InputChooser::Activated);
}

void InputChooser::ExcludeEachOther(const std::vector<InputChooser*>& choosers) {
    for (InputChooser* a : choosers)
        for (InputChooser* b : choosers)
            if (a != b)
                a->Exclude(b);
}

void RefillOnShow(StepStack& steps, QWidget* step, QWidget* focus,
                  std::vector<InputChooser*> choosers) {
    // Choosers refill in the given order, and each reads its siblings' current text, so a later
    // one sees the new choice of an earlier one.
    steps.OnShow(step, [focus, choosers = std::move(choosers)] {
        focus->setFocus();
        for (InputChooser* c : choosers)
            c->Refill();
    });
}

InputChooser* MakeInputChooser(QComboBox* combo, QLineEdit* nameEdit, bool optional, bool withBus,
                               bool twoCharacterFallback, const DesignerContext& context,
                               QObject* parent) {
    InputChooser::Options o;
    o.firstItem = optional ? NotInUse : QString();
    o.withBus = withBus;
    o.twoCharacterFallback = twoCharacterFallback;
    return new InputChooser(combo, nameEdit, o, context, parent);
}

void InputChooser::SetCode(int code) {
    options_.code = code;
    // Otherwise an input remembered for the old code would be chosen again if the new list has it.
    Forget();
    Refill();
}

void InputChooser::Refill() {
    if (!tables_)
        return;
    QStringList found;
    FillFreeInputs(found, *tables_, options_.freeOnly, options_.code, options_.withBus,
                   context_.DeviceVersion());
    QStringList items;
    // Added outside the sibling filter, so several choosers can show this item at the same time.
    if (!options_.firstItem.isEmpty())
        items << options_.firstItem;
    for (const QString& item : found) {
        const bool shownBySibling =
            std::any_of(siblings_.begin(), siblings_.end(), [&](const Sibling& s) {
                return (!s.when || s.when()) && s.chooser->Text() == item;
            });
        if (!shownBySibling)
            items << item;
    }
    {
        const QSignalBlocker block(combo_);
        combo_->clear();
        combo_->addItems(items);
    }
    SelectComboItem(combo_, Remembered, options_.twoCharacterFallback);
    ShowBusInputName(*tables_, nameEdit_, combo_->currentText());
}

void InputChooser::Activated(int index) {
    if (!tables_ || index < 0)
        return;
    const QString text = combo_->itemText(index);
    ShowBusInputName(*tables_, nameEdit_, text);
    Remembered = text;
}

// --- AlarmRoutingBox ---

QStringList RestrictionItems() {
    // The order matters: Token takes item 0 as the restricted choice.
    return {QStringLiteral("Hälytysten määrä rajoitettu (max. 5 samaa hälytystä vuorokaudessa)"),
            QStringLiteral("Ei rajoitusta")};
}

AlarmRoutingBox::AlarmRoutingBox(RadioGroup* routing, RadioGroup* restriction, QObject* parent)
    : QObject(parent), routing_(routing), restriction_(restriction) {}

void AlarmRoutingBox::Fill(const DesignerContext& context, int defaultItem) {
    routing_->SetItems(AlarmRoutingItems(context.AlarmNumberName(1), context.AlarmNumberName(2),
                                         context.AlarmNumberName(3)));
    // Each fill resets the routing to the default, while a restriction already chosen is kept.
    routing_->SetItemIndex(defaultItem);
    if (restriction_->ItemIndex() < 0)
        restriction_->SetItemIndex(0);
    if (context.ReachedThroughVXnet()) {
        routing_->SetItemIndex(0);
        routing_->setEnabled(false);
        restriction_->setEnabled(false);
    }
}

QString AlarmRoutingBox::Token(int alarmCode) const {
    return Token(Routing(), restriction_->ItemIndex() == 0, alarmCode);
}

// Routing 5 with code 1 gives A5F01 restricted and A15F01 unrestricted; routing 0 gives A0F01
// either way.
QString AlarmRoutingBox::Token(int routing, bool restricted, int alarmCode) {
    const int number = restricted || routing == 0 ? routing : routing + 10;
    return QStringLiteral("A%1F%2").arg(number).arg(alarmCode, 2, 10, QLatin1Char('0'));
}

// --- RelayChooser ---

RelayChooser::RelayChooser(QComboBox* combo, IndicationUsage& usage, Options options,
                           QObject* parent)
    : QObject(parent), combo_(combo), usage_(usage), options_(std::move(options)) {
    connect(combo_, &QComboBox::activated, this, [this] { Changed(); });
}

void RelayChooser::SetShareableCodes(std::vector<int> codes) {
    options_.shareableCodes = std::move(codes);
    Remembered.clear();
}

void RelayChooser::Refill() {
    if (!tables_)
        return;
    const std::optional<int> shown = Relay();
    QStringList items;
    if (!options_.firstItem.isEmpty())
        items << options_.firstItem;
    bool anyRelay = false;
    for (int n = 1; n <= 6; ++n) {
        const Tables::RELAY& relay = tables_->relay[static_cast<size_t>(n - 1)];
        const bool shareable =
            std::find(options_.shareableCodes.begin(), options_.shareableCodes.end(),
                      relay.usage) != options_.shareableCodes.end();
        // The relay this chooser reserved has a nonzero counter too; without the test against
        // shown it would vanish from its own list on a refill.
        if (usage_.RelayUse[static_cast<size_t>(n - 1)] != 0 && !shareable && shown != n)
            continue;
        QString item = QStringLiteral("R%1").arg(n);
        if (!relay.name.isEmpty())
            item += QStringLiteral(" - ") + relay.name;
        items << item;
        anyRelay = true;
    }
    if (!anyRelay && options_.firstItem.isEmpty())
        items << NoFreeRelays;
    {
        const QSignalBlocker block(combo_);
        combo_->clear();
        combo_->addItems(items);
    }
    // When the remembered item is gone, a bare "R4", a relay without a name, is preferred to a
    // named one.
    SelectComboItem(combo_, Remembered, true);
}

void RelayChooser::Changed() {
    if (tables_) {
        // The release comes before the reservation: picking the same relay again takes its counter
        // to 0 and back to 1, where the reverse order would leave it free. Remembered must still
        // hold the previous choice here, so it is updated last.
        if (const std::optional<int> before = ExtractPointNumber(Remembered);
            before && *before >= 1 && *before <= 8 &&
            tables_->relay[static_cast<size_t>(*before - 1)].usage == 0)
            usage_.RelayUse[static_cast<size_t>(*before - 1)] = 0;
        if (const std::optional<int> now = Relay(); now && *now >= 1 && *now <= 8)
            usage_.RelayUse[static_cast<size_t>(*now - 1)] = 1;
    }
    Remembered = combo_->currentText();
    usage_.Recolour();
}

// --- TimeProgramChooser ---

TimeProgramChooser::TimeProgramChooser(QComboBox* combo, Options options, QObject* parent)
    : QObject(parent), combo_(combo), options_(options) {}

void TimeProgramChooser::Fill(const Tables& tables) {
    {
        const QSignalBlocker block(combo_);
        combo_->clear();
    }
    FillTimePrograms(combo_, tables, options_.selectNew, options_.addNotInUse, options_.usageCode);
}

std::optional<int> TimeProgramChooser::Program() const {
    const QString text = combo_->currentText();
    // Turns away "Ei käytössä" and an empty combo; the range check below keeps the array index in
    // Take valid.
    if (!text.startsWith(u'Q'))
        return std::nullopt;
    const std::optional<int> n = ExtractPointNumber(text);
    if (!n || *n < 1 || *n > Tables::kTimeProgramCount)
        return std::nullopt;
    return n;
}

// Changes the caller's tables: an unnamed Q2 takes the name and, with code 1, gives "Q2F01"; a
// later call keeps that name.
QString TimeProgramChooser::Take(Tables& tables, const QString& name, int functionCode) const {
    const std::optional<int> n = Program();
    if (!n)
        return QString();
    QString& programName = tables.timeprogram[static_cast<size_t>(*n - 1)].name;
    if (programName.isEmpty())
        programName = name;
    return QStringLiteral("Q%1F%2").arg(*n).arg(functionCode, 2, 10, QLatin1Char('0'));
}

// --- MeasurementTypeCombo ---

MeasurementTypeCombo::MeasurementTypeCombo(QComboBox* combo, OfferedTypes offered, QObject* parent)
    : QObject(parent), combo_(combo), offered_(offered) {}

void MeasurementTypeCombo::Fill(int version) {
    {
        const QSignalBlocker block(combo_);
        combo_->clear();
    }
    // offered_ also turns the combo's index into a row, so it has to match the list. Rows dropped
    // for one version stay dropped in later fills.
    FillMeasurementTypes(combo_, offered_, version);
}

} // namespace designer

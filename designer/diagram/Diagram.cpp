/*
 * Keeps the diagram's objects and carries out the edits on them: clearing, matching the name boxes
 * to the point tables, selecting and deleting. One table of places drives construction, clearing
 * and counting, so all three visit the same 16 terminals. A select press leaves a plain pointer to
 * the figure it hit, which the object lists own; clearing and deleting therefore drop that pointer
 * before the figure is destroyed.
 */
#include "designer/diagram/Diagram.h"

#include "designer/model/Tables.h"

#include <algorithm>

namespace designer {

// Each row is kind, 0-based index, left and top. The constructor uses the slot found for a row
// without a null check, so an index here must stay below the slot count of its kind.
const std::array<SlotPlace, 16> kSlotPlaces = {{
    {'M', 0, 776, 8},
    {'M', 1, 705, 8},
    {'M', 2, 654, 8},
    {'M', 3, 563, 8},
    {'M', 4, 513, 8},
    {'M', 5, 463, 8},
    {'M', 6, 412, 8},
    {'M', 7, 360, 8},
    {'Y', 0, 270, 8},
    {'Y', 1, 219, 8},
    {'R', 0, 159, 360},
    {'R', 1, 270, 360},
    {'R', 2, 381, 360},
    {'R', 3, 492, 360},
    {'R', 4, 603, 360},
    {'R', 5, 714, 360},
}};

namespace {

// Transmitters (function codes 20-29) are powered four-terminal devices.
constexpr int kFirstTransmitterCode = 20;
constexpr int kLastTransmitterCode = 29;

// Objects that stay keep their order, which for figures is the order in the file.
template <typename List> bool eraseSelected(List& list) {
    const auto end = std::remove_if(list.begin(), list.end(),
                                    [](const auto& object) { return object->selected; });
    // Has to be read before the erase, which invalidates the iterator.
    const bool any = end != list.end();
    list.erase(end, list.end());
    return any;
}

// One pass of the select press over objects of one kind: the first one hit (while nothing has
// been hit in this press) toggles, every other one is deselected.
template <typename List, typename Hit> auto* toggleFirstHit(List& list, bool& anyHit, Hit hits) {
    // The expression only supplies the pointer type and is not evaluated, so an empty list is
    // fine.
    decltype(list.front().get()) found = nullptr;
    for (auto& object : list) {
        // The flag is shared between the passes of one press. Once it is set, no further hit test
        // runs and everything that follows is deselected.
        if (!anyHit && hits(*object)) {
            anyHit = true;
            found = object.get();
            if (object->selected)
                object->Deselect();
            else
                object->Select();
        } else {
            object->Deselect();
        }
    }
    return found;
}

} // namespace

DiagramTitles DiagramTitles::Defaults(const QString& today) {
    DiagramTitles t;
    t.Company = QString::fromLatin1(Diagram::kDefaultCompany);
    t.Sisalto1 = QString::fromUtf8(Diagram::kDefaultContent);
    t.Pvm = today;
    return t;
}

TitleDate::TitleDate(Clock clock, QLocale locale)
    : clock_(std::move(clock)), locale_(std::move(locale)) {}

QString TitleDate::Today() const {
    return locale_.toString(clock_(), QLocale::ShortFormat);
}

std::optional<QString> TitleDate::TakeFirstSyncDate() {
    if (synced_)
        return std::nullopt;
    // Set on the first call and not reset, so one TitleDate gives out its date once.
    synced_ = true;
    return Today();
}

Diagram::Diagram() {
    for (const SlotPlace& place : kSlotPlaces) {
        NameBoxSlot* slot = Slot(QLatin1Char(place.kind), place.index);
        slot->x = place.x;
        slot->y = place.y;
    }
}

NameBoxSlot* Diagram::Slot(QChar kind, int index) {
    // The lookup lives in the const overload. Casting the const away is allowed because this
    // object is not const here.
    return const_cast<NameBoxSlot*>(std::as_const(*this).Slot(kind, index));
}

const NameBoxSlot* Diagram::Slot(QChar kind, int index) const {
    auto pick = [index](const auto& list) -> const NameBoxSlot* {
        // The range is checked on the signed value, since a negative index would become a huge one
        // after the cast.
        if (index < 0 || index >= static_cast<int>(list.size()))
            return nullptr;
        return &list[static_cast<size_t>(index)];
    };
    if (kind == QLatin1Char('M'))
        return pick(mSlots);
    if (kind == QLatin1Char('R'))
        return pick(rSlots);
    if (kind == QLatin1Char('Y'))
        return pick(ySlots);
    return nullptr;
}

int Diagram::NameBoxCount() const {
    int count = 0;
    for (const SlotPlace& place : kSlotPlaces)
        if (Slot(QLatin1Char(place.kind), place.index)->box)
            ++count;
    return count;
}

void Diagram::ClearDiagram(const TitleDate& date) {
    // Must come before the figures are cleared, or the grab would point to a destroyed figure.
    ReleaseGrab();
    figures.clear();
    textBoxes.clear();
    symbols.clear();
    for (const SlotPlace& place : kSlotPlaces)
        Slot(QLatin1Char(place.kind), place.index)->box.reset();
    titles = DiagramTitles::Defaults(date.Today());
}

void Diagram::SyncNameBoxes(const Tables& tables, TitleDate& date) {
    // Replaces whatever date the title block holds, on the first synchronisation only.
    if (const std::optional<QString> today = date.TakeFirstSyncDate())
        titles.Pvm = *today;

    auto sync = [this](QChar kind, int index, const QString& name, bool twoWire) {
        // The slot is used without a null check, so callers must keep to the slot counts, as the
        // loops below do.
        NameBoxSlot& slot = *Slot(kind, index);
        if (name.isEmpty()) {
            slot.box.reset();
            return;
        }
        if (!slot.box) {
            // The label counts from one: kind M with index 2 gives M3. The twoWire value matters
            // only here, when the box is made.
            slot.box = std::make_unique<TNameBox>(
                slot.x, slot.y, QString(kind) + QString::number(index + 1), twoWire);
            slot.box->SetText(name, QString());
        } else if (!slot.box->NameLinesSpell(name)) {
            slot.box->SetNameLines(name);
        }
    };
    for (int i = 0; i < kMeasureSlots; ++i) {
        const Tables::MEASURE& point = tables.measure[static_cast<size_t>(i)];
        const bool transmitter =
            point.usage >= kFirstTransmitterCode && point.usage <= kLastTransmitterCode;
        sync(QLatin1Char('M'), i, point.name, !transmitter);
    }
    for (int i = 0; i < kRelaySlots; ++i)
        sync(QLatin1Char('R'), i, tables.relay[static_cast<size_t>(i)].name, true);
    for (int i = 0; i < kOutputSlots; ++i)
        sync(QLatin1Char('Y'), i, tables.ysignal[static_cast<size_t>(i)].name, true);
}

SelectPressResult Diagram::SelectPress(std::int32_t x, std::int32_t y, int pixelsPerInch) {
    SelectPressResult result;
    bool anyHit = false;
    // The old grab ends first, so a press that hits no figure leaves none.
    ReleaseGrab();

    // The passes for labels and figures run even after a sign was hit, because they also deselect.
    if (TSymbol* sign =
            toggleFirstHit(symbols, anyHit, [&](const TSymbol& s) { return s.HitTest(x, y); })) {
        result.hit = SelectPressResult::Hit::Sign;
        result.sign = sign;
    }
    if (TTextBox* label = toggleFirstHit(
            textBoxes, anyHit, [&](const TTextBox& t) { return t.HitTest(x, y, pixelsPerInch); })) {
        result.hit = SelectPressResult::Hit::Label;
        result.label = label;
    }
    // Lines before rectangles, whatever their order in the list.
    for (FigureKind kind : {FigureKind::Line, FigureKind::Rectangle}) {
        // Each figure is handled in the pass of its own kind only; otherwise the second pass would
        // deselect the line that the first one selected.
        for (auto& figure : figures) {
            if (figure->Kind() != kind)
                continue;
            if (!anyHit && figure->HitTest(x, y)) {
                anyHit = true;
                if (figure->IsSelected())
                    figure->Deselect();
                else
                    figure->Select();
                // The figure is grabbed even if this press has just deselected it.
                grabbed_ = figure.get();
                grabbedOnHandle_ = figure->HitHandle(x, y);
                result.hit = SelectPressResult::Hit::Figure;
                result.figure = grabbed_;
                result.onHandle = grabbedOnHandle_;
            } else {
                figure->Deselect();
            }
        }
    }
    return result;
}

void Diagram::ReleaseGrab() {
    grabbed_ = nullptr;
    grabbedOnHandle_ = false;
}

int Diagram::DeleteSelected() {
    const auto before = figures.size() + textBoxes.size() + symbols.size();
    // Reads the grabbed figure, so it has to run before the erasing. A grabbed figure that is not
    // selected survives and stays grabbed.
    if (grabbed_ && grabbed_->selected)
        ReleaseGrab();
    eraseSelected(figures);
    eraseSelected(textBoxes);
    eraseSelected(symbols);
    return static_cast<int>(before - (figures.size() + textBoxes.size() + symbols.size()));
}

} // namespace designer

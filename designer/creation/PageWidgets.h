#pragma once

// The widgets the wizard's pages are made of: memos, name edits, combos and the titled groups of a
// name over a list or over an indication grid, laid out tight enough for the wizard's page.

#include "designer/creation/FunctionPage.h"
#include "designer/creation/PageKit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <array>

namespace designer::pagewidgets {

inline QString u8(const char* text) {
    return QString::fromUtf8(text);
}

inline QPlainTextEdit* Memo(QWidget* parent, const QString& name, const QStringList& lines = {},
                            bool readOnly = true) {
    auto* memo = new QPlainTextEdit(lines.join(u'\n'), parent);
    memo->setObjectName(name);
    memo->setReadOnly(readOnly);
    return memo;
}

inline NameEdit* Edit(QWidget* parent, const QString& name,
                      int maxLength = NameEdit::MaxNameLength) {
    auto* edit = new NameEdit(parent, maxLength);
    edit->setObjectName(name);
    return edit;
}

// A name edit without the '/' guard, for the pages whose names may hold one; otherwise the same
// as a NameEdit: typed text held to the limit, text set by code kept whole.
inline NameEdit* SlashEdit(QWidget* parent, const QString& name) {
    auto* edit = new NameEdit(parent, NameEdit::MaxNameLength, NameEdit::AllowSlash);
    edit->setObjectName(name);
    return edit;
}

inline QComboBox* Combo(QWidget* parent, const QString& name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    return combo;
}

inline QGroupBox* Group(QWidget* parent, const QString& name, const QString& title) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    return group;
}

template <typename Layout> Layout* Tight(Layout* layout) {
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(2);
    return layout;
}

// A group with a name edit over an indication grid (or two).
inline QVBoxLayout* NamedGrid(QGroupBox* group, NameEdit* edit) {
    auto* layout = Tight(new QVBoxLayout(group));
    auto* name = new QFormLayout;
    name->addRow(QStringLiteral("Nimi:"), edit);
    layout->addLayout(name);
    return layout;
}

// An alarm's LED and relay grids (AlarmLedBoxes, AlarmRelayBoxes) beside the group's name edit.
inline void AlarmGrids(QGroupBox* group, NameEdit* edit, IndicationGrid*& leds,
                       IndicationGrid*& relays, IndicationUsage& usage) {
    QVBoxLayout* layout = NamedGrid(group, edit);
    leds = new IndicationGrid(IndicationGrid::Leds, usage, group);
    leds->setObjectName(QStringLiteral("AlarmLedBoxes"));
    layout->addWidget(leds);
    relays = new IndicationGrid(IndicationGrid::Relays, usage, group);
    relays->setObjectName(QStringLiteral("AlarmRelayBoxes"));
    layout->addWidget(relays);
}

// The step a wizard's "Seuraava >" (step 1) or "< Edellinen" (step -1) shows from `index`: the
// nearest enabled one that way, else the neighbour.
template <size_t N>
int NearestEnabledStep(const std::array<bool, N>& enabled, int index, int step) {
    for (int i = index + step; i >= 0 && i < static_cast<int>(N); i += step)
        if (enabled[static_cast<size_t>(i)])
            return i;
    return index + step;
}

inline QLabel* Label(QWidget* parent, const QString& name, const QString& text = QString()) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

// A name edit over its combo ("Nimi:", "Mittaustulo:") in a titled group.
inline QGroupBox* InputGroup(QWidget* parent, const QString& name, NameEdit*& edit,
                             const QString& editName, QComboBox*& combo, const QString& comboName,
                             const QString& comboLabel = QStringLiteral("Mittaustulo:")) {
    QGroupBox* group = Group(parent, name, QStringLiteral("Mittaustulo"));
    auto* form = Tight(new QFormLayout(group));
    edit = Edit(group, editName);
    combo = Combo(group, comboName);
    form->addRow(QStringLiteral("Nimi:"), edit);
    form->addRow(comboLabel, combo);
    return group;
}

// A name edit and its list ("Nimi:" and the list's caption, the list first when asked) in a
// titled group with the style's own spacing.
inline QGroupBox* NamedList(QWidget* parent, const QString& title, QLineEdit* edit,
                            QComboBox* combo, const QString& listCaption, bool listFirst = false) {
    auto* group = new QGroupBox(title, parent);
    auto* form = new QFormLayout(group);
    edit->setParent(group);
    combo->setParent(group);
    if (listFirst)
        form->addRow(listCaption, combo);
    form->addRow(QStringLiteral("Nimi:"), edit);
    if (!listFirst)
        form->addRow(listCaption, combo);
    return group;
}

// A name edit and its list (NamedList) put on a step; packed tight when asked.
inline QGroupBox* AddNamedList(QWidget* step, QVBoxLayout* layout, const QString& title,
                               NameEdit*& edit, const QString& editName, QComboBox*& combo,
                               const QString& comboName, const QString& caption,
                               bool tight = false) {
    edit = Edit(step, editName);
    combo = Combo(step, comboName);
    QGroupBox* group = NamedList(step, title, edit, combo, caption);
    if (tight)
        Tight(group->layout());
    layout->addWidget(group);
    return group;
}

// A name edit over an indication grid in a titled group.
inline QGroupBox* GridGroup(QWidget* parent, const QString& name, const QString& title,
                            NameEdit*& edit, const QString& editName, IndicationGrid*& grid,
                            const QString& gridName, IndicationGrid::Kind kind,
                            IndicationUsage& usage) {
    QGroupBox* group = Group(parent, name, title);
    auto* layout = Tight(new QVBoxLayout(group));
    auto* form = new QFormLayout;
    edit = Edit(group, editName);
    form->addRow(QStringLiteral("Nimi:"), edit);
    layout->addLayout(form);
    grid = new IndicationGrid(kind, usage, group);
    grid->setObjectName(gridName);
    layout->addWidget(grid);
    return group;
}

// The LED and the relay grids of an alarm (AlarmLedBoxes, AlarmRelayBoxes) under a name edit
// in the group HalIndGB.
inline QGroupBox* AlarmIndicationGroup(QWidget* parent, const QString& title, NameEdit*& edit,
                                       const QString& editName, IndicationGrid*& leds,
                                       IndicationGrid*& relays, IndicationUsage& usage) {
    QGroupBox* group = GridGroup(parent, QStringLiteral("HalIndGB"), title, edit, editName, leds,
                                 QStringLiteral("AlarmLedBoxes"), IndicationGrid::Leds, usage);
    relays = new IndicationGrid(IndicationGrid::Relays, usage, group);
    relays->setObjectName(QStringLiteral("AlarmRelayBoxes"));
    group->layout()->addWidget(relays);
    return group;
}

// The alarm's routing (HalytysPrioriteettiRG, under the title) and its restriction
// (RajoitusRG) down a step, and the box that drives them.
inline AlarmRoutingBox* RoutingGroups(QWidget* step, QVBoxLayout* layout, const QString& title,
                                      RadioGroup*& routing, RadioGroup*& restriction,
                                      QObject* owner) {
    routing = new RadioGroup(title, {}, step);
    routing->setObjectName(QStringLiteral("HalytysPrioriteettiRG"));
    routing->layout()->setSpacing(0);
    layout->addWidget(routing);
    restriction = new RadioGroup(QStringLiteral("Rajoitukset"), RestrictionItems(), step);
    restriction->setObjectName(QStringLiteral("RajoitusRG"));
    restriction->layout()->setSpacing(0);
    restriction->SetItemIndex(0);
    layout->addWidget(restriction);
    layout->addStretch(1);
    return new AlarmRoutingBox(routing, restriction, owner);
}

// The time program's list and the program's name in the group AikaohjelmaGB; the name first
// when asked.
inline QGroupBox* TimeProgramGroup(QWidget* parent, QComboBox*& combo, NameEdit*& edit,
                                   bool nameFirst = false) {
    QGroupBox* group =
        Group(parent, QStringLiteral("AikaohjelmaGB"), QStringLiteral("Aikaohjelma"));
    auto* form = Tight(new QFormLayout(group));
    auto makeCombo = [&] { combo = Combo(group, QStringLiteral("AikaohjelmatCB")); };
    auto makeEdit = [&] { edit = Edit(group, QStringLiteral("AikaohjelmatEdit"), 32767); };
    if (nameFirst) {
        makeEdit();
        makeCombo();
        form->addRow(QStringLiteral("Nimi:"), edit);
        form->addRow(QStringLiteral("Aikaohjelma:"), combo);
    } else {
        makeCombo();
        makeEdit();
        form->addRow(QStringLiteral("Aikaohjelma:"), combo);
        form->addRow(QStringLiteral("Nimi:"), edit);
    }
    return group;
}

// One lock switch in a column of its step's row: its label, its type ("Avautuva",
// "Sulkeutuva"), its input and its LEDs.
struct LockSwitchWidgets {
    QLabel*& label;
    RadioGroup*& type;
    QGroupBox*& inputGroup;
    NameEdit*& input;
    QComboBox*& combo;
    QGroupBox*& ledGroup;
    NameEdit*& ledName;
    IndicationGrid*& leds;
};
struct LockSwitchNames {
    const char *label, *type, *inputGroup, *input, *combo, *ledGroup, *ledName, *leds;
};
inline void LockSwitchColumn(QWidget* step, QHBoxLayout* row, const LockSwitchWidgets& w,
                             const LockSwitchNames& n, IndicationUsage& usage) {
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    w.label = Label(step, u8(n.label));
    column->addWidget(w.label);
    w.type = new RadioGroup(QStringLiteral("Kytkimen tyyppi"),
                            {QStringLiteral("Avautuva"), QStringLiteral("Sulkeutuva")}, step, 2);
    w.type->setObjectName(u8(n.type));
    Tight(w.type->layout());
    w.type->SetItemIndex(1);
    column->addWidget(w.type);
    w.inputGroup = InputGroup(step, u8(n.inputGroup), w.input, u8(n.input), w.combo, u8(n.combo),
                              QStringLiteral("Tulo:"));
    column->addWidget(w.inputGroup);
    w.ledGroup =
        GridGroup(step, u8(n.ledGroup), QStringLiteral("Kytkimen led-indikointi"), w.ledName,
                  u8(n.ledName), w.leds, u8(n.leds), IndicationGrid::Leds, usage);
    column->addWidget(w.ledGroup);
    column->addStretch(1);
    row->addLayout(column);
}

// The title labels of every step (the form's labels named "Label...") show the title.
inline void TitleSteps(const StepStack& steps, const QString& title) {
    for (int i = 0; i < steps.count(); ++i)
        for (QLabel* label : steps.widget(i)->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->objectName().startsWith(QStringLiteral("Label")))
                label->setText(title);
}

// The edit's text, or the fallback when the edit is empty.
inline QString TextOr(const QLineEdit* edit, const QString& fallback) {
    return edit->text().isEmpty() ? fallback : edit->text();
}

// The legends of the grids' colours and the warning on mixed currents.
inline const QStringList kRelayLegend = {
    QStringLiteral("Musta = Rele vapaasti käytettävissä"),
    QStringLiteral("Punainen = Rele indikointikäytössä, voidaan ottaa rinnakkaisindikointiin"),
    QStringLiteral("Harmaa = Rele muussa käytössä, käyttö estetty")};
inline const QStringList kLedLegend = {
    QStringLiteral("Musta = Led vapaasti käytettävissä"),
    QStringLiteral("Punainen = Led indikointikäytössä, voidaan ottaa rinnakkaisindikointiin"),
    QStringLiteral("Harmaa = Led muussa käytössä, käyttö estetty")};
// The legend of a page whose grids hold relays and LEDs alike.
inline const QStringList kIndicationLegend = {
    QStringLiteral("Musta = Rele tai led vapaasti käytettävissä"),
    QStringLiteral("Punainen = Rele tai led indikointikäytössä, voidaan ottaa "
                   "rinnakkaisindikointiin"),
    QStringLiteral("Harmaa = Rele tai led muussa käytössä, käyttö estetty")};
inline const char* const kGroupWarning =
    "Samaan kolmen releen ryhmään (R1-R3 tai R4-R6) ei saa kytkeä sekaisin heikko- ja "
    "vahvavirtaa!";

} // namespace designer::pagewidgets

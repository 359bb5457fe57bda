#pragma once

// The widgets the wizard's pages are made of: memos, name edits, combos and the titled groups of a
// name over a list or over an indication grid, laid out tight enough for the wizard's page.

#include "designer/creation/PageKit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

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

// A name edit without the '/' guard, for the pages whose names may hold one.
inline QLineEdit* PlainEdit(QWidget* parent, const QString& name,
                            int maxLength = NameEdit::MaxNameLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

// The same as a NameEdit: typed text held to the limit, text set by code kept whole.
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

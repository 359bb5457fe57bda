/*
 * Lays out radio buttons in a grid inside a titled box and numbers them in a button group, so that
 * an item's index is its button id.
 */
#include "common/RadioGroup.h"

#include <QGridLayout>

#include <algorithm>

RadioGroup::RadioGroup(const QString& title, const QStringList& items, QWidget* parent, int columns)
    : QGroupBox(title, parent), columns_(std::max(columns, 1)) {
    new QGridLayout(this);
    SetItems(items);
    connect(&buttons_, &QButtonGroup::idClicked, this, &RadioGroup::ItemClicked);
}

void RadioGroup::SetItems(const QStringList& items) {
    for (QAbstractButton* b : buttons_.buttons()) {
        buttons_.removeButton(b);
        delete b;
    }
    auto* grid = static_cast<QGridLayout*>(layout());
    // Rounded up: 5 items in 2 columns give (5 + 1) / 2 = 3 per column, so items 3 and 4 start the
    // second.
    const int perColumn = std::max(1, static_cast<int>((items.size() + columns_ - 1) / columns_));
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        buttons_.addButton(button, i);
        grid->addWidget(button, i % perColumn, i / perColumn);
    }
}

#pragma once

// A titled group of radio buttons with an item index, as the forms' radio groups are used:
// ItemIndex is -1 when nothing is chosen; ItemClicked comes only from the user's clicks.

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr)
        : QGroupBox(title, parent) {
        auto* layout = new QVBoxLayout(this);
        for (int i = 0; i < items.size(); ++i) {
            auto* button = new QRadioButton(items[i], this);
            buttons_.addButton(button, i);
            layout->addWidget(button);
        }
        connect(&buttons_, &QButtonGroup::idClicked, this, &RadioGroup::ItemClicked);
    }

    int ItemIndex() const { return buttons_.checkedId(); }
    void SetItemIndex(int index) {
        if (QAbstractButton* b = buttons_.button(index))
            b->setChecked(true);
    }
    QRadioButton* Item(int index) const {
        return qobject_cast<QRadioButton*>(buttons_.button(index));
    }

signals:
    void ItemClicked(int index);

private:
    QButtonGroup buttons_{this};
};

#pragma once

// A titled group of radio buttons with an item index, as the forms' radio groups are used:
// ItemIndex is -1 when nothing is chosen; ItemClicked comes only from the user's clicks. The
// items run down the columns, as many columns as asked.

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr,
               int columns = 1);

    // Replaces the items; none is chosen afterwards.
    void SetItems(const QStringList& items);
    int count() const { return static_cast<int>(buttons_.buttons().size()); }

    int ItemIndex() const { return buttons_.checkedId(); }
    void SetItemIndex(int index) {
        if (QAbstractButton* b = buttons_.button(index))
            b->setChecked(true);
    }
    QRadioButton* Item(int index) const {
        return qobject_cast<QRadioButton*>(buttons_.button(index));
    }

    // The two ways a PC is cabled to a slave: to the master (item 0) or to the slave itself.
    static QStringList ConnectionWays() {
        return {QStringLiteral("PC on kytkettynä masteriin"),
                QStringLiteral("PC on kytkettynä slaveen")};
    }

signals:
    void ItemClicked(int index);

private:
    int columns_ = 1;
    QButtonGroup buttons_{this};
};

/*
 * One cursor moves through the list from left to right, and the same field reader takes an item's
 * head and then its entries, so nesting needs no recursion and nothing is read twice.
 */
#pragma once

// Reads the text of an item list back into items and entries, as the entity editor does.

#include <QString>

#include <vector>

struct ListedEntry {
    QString text;
    QString tag;
};
struct ListedItem {
    QString text;
    QString tag;
    std::vector<ListedEntry> entries;
};

// Items "[text<tag>entries]", entries "text<tag>". Returns false on a malformed list.
inline bool ReadItemList(const QString& list, std::vector<ListedItem>& items) {
    items.clear();
    qsizetype i = 0;
    // Reads "text<tag>" at the cursor and moves past the '>'. A bracket in the text means the '<'
    // found lies beyond an item's edge, as in "[a]<1>", so the field is refused.
    const auto field = [&](QString& text, QString& tag) {
        const qsizetype open = list.indexOf(QLatin1Char('<'), i);
        const qsizetype close = open < 0 ? -1 : list.indexOf(QLatin1Char('>'), open);
        if (close < 0) {
            return false;
        }
        text = list.mid(i, open - i);
        tag = list.mid(open + 1, close - open - 1);
        i = close + 1;
        return !text.contains(QLatin1Char('[')) && !text.contains(QLatin1Char(']'));
    };
    while (i < list.size()) {
        if (list[i] != QLatin1Char('[')) {
            return false;
        }
        ++i;
        ListedItem item;
        if (!field(item.text, item.tag)) {
            return false;
        }
        while (i < list.size() && list[i] != QLatin1Char(']')) {
            ListedEntry e;
            if (!field(e.text, e.tag)) {
                return false;
            }
            item.entries.push_back(e);
        }
        // The text ran out before the closing ']'; items completed earlier stay in the vector.
        if (i >= list.size()) {
            return false;
        }
        ++i;
        items.push_back(item);
    }
    return true;
}

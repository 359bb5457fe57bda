#pragma once

// The records of a configuration document: one function entity, one alarm number and the
// drawing's title block.

#include <QString>

#include <array>

namespace designer {

// One function entity. A slot is in use when its code text is not empty.
struct CONFIGSTRING {
    char mark = ' ';
    QString shortName;
    QString longName;
    QString code;

    bool inUse() const { return !code.isEmpty(); }
    // Short name, a blank, long name, "=" and code text.
    QString entityLine() const { return shortName + u' ' + longName + u'=' + code; }
    void clearTexts() {
        shortName.clear();
        longName.clear();
        code.clear();
    }
    friend bool operator==(const CONFIGSTRING&, const CONFIGSTRING&) = default;
};

// Marks of an entity against the controller.
namespace Mark {
inline constexpr char OnDevice = ' ';
inline constexpr char New = '+';
inline constexpr char Changed = '#';
inline constexpr char Deleted = '-';
inline constexpr char RemovedFromDevice = 'D';
inline constexpr char Refused = '!';
} // namespace Mark

// An alarm number or the SMS centre: a name and a telephone number.
struct GSM_NBRS {
    QString name;
    QString number;
    friend bool operator==(const GSM_NBRS&, const GSM_NBRS&) = default;
};

// Entries 0..3 of the alarm numbers are alarm numbers 1..4, entry 4 the SMS centre.
inline constexpr int AlarmNumberCount = 4;
inline constexpr int SmsCentreIndex = 4;
using GsmNumbers = std::array<GSM_NBRS, 5>;

// The six title-block texts of the wiring diagram.
struct IMGLABELS {
    enum Field { TargetRow1, TargetRow2, Date, Designer, DrawNo, Text, Count };
    std::array<QString, Count> texts;

    QString& operator[](int field) { return texts.at(static_cast<size_t>(field)); }
    const QString& operator[](int field) const { return texts.at(static_cast<size_t>(field)); }
    void clear() { texts.fill(QString()); }
    friend bool operator==(const IMGLABELS&, const IMGLABELS&) = default;
};

} // namespace designer

#pragma once

// What every block page of the wizard asks of the point tables: the measurement types by
// firmware version, the lists of free inputs, time programs and alarm-routing choices, the usage
// flags of LEDs and relays, the bus point code of a bus list item, the existing name of a point
// and the choice of a list item by its text.
//
// The functions keep no state and return lists and indices; the combo and edit adapters at the
// end only put those results into widgets (with the widgets' signals blocked, so that filling a
// list never runs a page's handler). The device version is an argument where a rule depends on
// it: 0 stands for a device whose version the configuration does not give.

#include "designer/model/Tables.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

class QComboBox;
class QLineEdit;

namespace designer {

// --- Measurement types ---

struct MeasurementType {
    const char* name; // UTF-8
    int code;
    const char* codeText;
    int lowestVersion;
};
inline constexpr int MeasurementTypeCount = 19;
extern const std::array<MeasurementType, MeasurementTypeCount> MeasurementTypes;

// One flag per row of MeasurementTypes: 1 when a page offers the row.
using OfferedTypes = std::array<std::uint8_t, MeasurementTypeCount>;
inline constexpr OfferedTypes AllTypesOffered = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                 1, 1, 1, 1, 1, 1, 1, 1, 1};

// Clears the flag of every row that the device's firmware lacks (version 0 keeps all) and gives
// the names of the offered rows in table order.
QStringList OfferMeasurementTypes(OfferedTypes& offered, int version);
// The row that combo index k stands for: the (k+1)-th offered row; none for an index outside.
std::optional<int> OfferedTypeRow(const OfferedTypes& offered, int comboIndex);

// --- Inputs ---

// The capability bit of the physical inputs' masks (Tables::MapTypeCode) that a measurement or
// function code needs; 0 for a code that no input takes.
int CapabilityBitOf(int code);

inline const QString NoFreeInputs = QStringLiteral("Ei vapaita mittaustuloja");

// The digits of the first run of digits in an item ("M3 - Ulko" 3, "Q12 - ..." 12, "... (B13)"
// 13); false when the item has none.
bool ExtractPointNumber(const QString& item, QString& digits);
std::optional<int> ExtractPointNumber(const QString& item);

// Appends the physical inputs M1-M8 usable with the code (free, or already used with the same
// code unless freeOnly) and, with withBus, the bus items that the version and the bus switch
// transfers offer for it; "Ei vapaita mittaustuloja" when the list is still empty.
void FillFreeInputs(QStringList& list, const Tables& tables, bool freeOnly, int code, bool withBus,
                    int version);

// --- Time programs ---

struct TimeProgramList {
    QStringList items;
    int selected = -1; // -1: leave the selection as it was
};
inline const QString NotInUse = QStringLiteral("Ei käytössä");
inline const QString NewTimeProgram = QStringLiteral("Uusi ohjelma");
// The programs already used with the usage code and the first unused one as "Uusi ohjelma";
// "Ei käytössä" first when asked.
TimeProgramList TimeProgramItems(const Tables& tables, bool selectNew, bool addNotInUse,
                                 int usageCode);

// --- Indication ---

// Per LED D1-D8 and relay R1-R8 (R1-R6 used); signed, so that 255 reads as -1.
using IndicationFlags = std::array<std::int8_t, 8>;
// Raises the flags (the caller zeroes them): LED named 1; relay named and used 1, named but
// free -1.
void GetIndicationUsage(IndicationFlags& led, IndicationFlags& relay, const Tables& tables);

// --- Alarm routing ---

inline constexpr int AlarmRoutingCount = 8;
inline constexpr int AlarmClockRouting = 7;
// The eight routing texts from the names of alarm numbers 1-3.
QStringList AlarmRoutingItems(const QString& name1, const QString& name2, const QString& name3);

// --- Bus points ---

inline const QString NotBus = QStringLiteral("Not bus");
// The bus point code of a bus list item, or "Not bus". A fixed bus measurement names its bus
// input in tables; a switch or status item (B13-B19) names nothing.
QString BusPointCode(const QString& item, int fCode, Tables& tables, const QString& name);
// The existing name of the point an item stands for, when it counts as a name; none otherwise.
std::optional<QString> ExistingPointName(const Tables& tables, const QString& item);

// --- Choosing by text ---

// The index SelectComboItem chooses among items for the text; -1 for an empty list.
int ChooseItemIndex(const QStringList& items, const QString& text, bool twoCharacterFallback);

// --- Widget adapters ---

// Appends the offered types' names to the combo and selects item 0.
void FillMeasurementTypes(QComboBox* combo, OfferedTypes& offered, int version);
QString MeasurementTypeCodeText(const QComboBox* combo, const OfferedTypes& offered);
int MeasurementTypeCode(const QComboBox* combo, const OfferedTypes& offered);
QString MeasurementTypeName(const QComboBox* combo, const OfferedTypes& offered);
// Appends the time-program lines and selects as TimeProgramItems says; always true.
bool FillTimePrograms(QComboBox* combo, const Tables& tables, bool selectNew, bool addNotInUse,
                      int usageCode);
// Puts the existing name of the item's point into the edit; the edit keeps its text otherwise.
void ShowBusInputName(const Tables& tables, QLineEdit* edit, const QString& item);
// Selects the item equal to text, else (the text then becomes the chosen item's text) the first
// two-character item with the fallback, else item 0. An empty combo is left alone.
void SelectComboItem(QComboBox* combo, QString& text, bool twoCharacterFallback);

} // namespace designer

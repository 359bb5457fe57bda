#pragma once

// The schema tool's reading of the controller's answer texts, as pure functions that tests drive
// with reply texts. Positions are 1-based and 0 means "not found", as the controller's pages are
// described; the few operations below are the only place where that arithmetic is done.

#include "schematool/PointRecords.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

namespace schematool {

// --- 1-based text arithmetic ---------------------------------------------------------------

// Position of needle in text at or after from; 0 when not found.
int Pos(const QString& needle, const QString& text, int from = 1);
// Removes characters 1 .. count (all of them when count reaches past the end).
void DeleteFirst(QString& text, int count);
// Position of token where no digit follows it (the end of the text counts as no digit).
int PosOfWholeNumber(const QString& token, const QString& text, int from = 1);
// The digits that start text (empty when it starts with none).
QString LeadingDigits(const QString& text);

// --- failures ------------------------------------------------------------------------------

// Every failure of a read: its message is what the window shows.
class ReadFailure : public std::runtime_error {
public:
    explicit ReadFailure(const QString& message);
    const QString& message() const { return m_Message; }

private:
    QString m_Message;
};

inline constexpr const char* kConnectionError = "Yhteysvirhe";
inline constexpr const char* kPageError = "Virhe";
inline constexpr const char* kAlarmScanError = "Hälytysten purkaminen epäonnistui";

// The text of a number-conversion failure.
QString NotAnIntegerMessage(const QString& text);
// All leading digits as a number; a ReadFailure with the conversion message when there are none.
int LeadingNumber(const QString& text);

// --- function list and function texts --------------------------------------------------------

// The short names of one page of the "TOIMINNOT" list.
QStringList FunctionShortNames(QString page);
// Whether a reply is the controller's empty function list.
bool IsEmptyFunctionList(const QString& reply);

// A function text "SSSSS Long name=CODE": characters 1 to 5, 7 up to the first '=', and what
// follows that '=' (the whole text when it has none).
QString ShortName(const QString& functionText);
QString LongName(const QString& functionText);
QString FunctionCode(const QString& functionText);

// What an OHJELMOINTI answer is: a function text, the end of the list, or a refusal.
struct ProgrammingReply {
    enum class Kind { FunctionText, End, Refused } kind = Kind::End;
    QString text;
};
ProgrammingReply ReadProgrammingReply(const QString& reply, const QString& serviceCode);

// --- measurement pages and names -----------------------------------------------------------

// Page `page` of the measurement list without its "ACO [i] MITTAUKSET: [...jatkuu... ]" head.
QString MeasurementPageText(const QString& reply, int page);
// 'M' and 'B' names from the measurement pages: the token, a blank and the entry's name.
QString MeasurementName(const QStringList& pages, char letter, int n);
// 'Q', 'Y' and 'R' names from the function texts: the token, a blank and the function's long
// name, for the first text whose code holds the token with no digit after it.
QString FunctionPointName(const QStringList& functionTexts, char letter, int n);
// "F" and the digits after token + "F" in the first text whose code holds it; "" when none.
QString FindFunctionCodeIn(const QStringList& functionTexts, const QString& token);

// --- bus bindings --------------------------------------------------------------------------

struct BusBinding {
    bool found = false; // the point stands in the pages
    int nvIndex = 0;
    int bitNumber = 0;
};
// The NV index and bit number of B<n> in the collected binding pages.
BusBinding ReadBinding(const QString& pages, int n);

// --- alarms and settings -------------------------------------------------------------------

// Scans the alarm tokens of the function texts; lookup names a point (letter, number).
// A ReadFailure with kAlarmScanError when a token cannot be read.
std::vector<TAlarm> ScanAlarms(const QStringList& functionTexts,
                               const std::function<QString(char, int)>& lookup);

// The settings' display names of a function's collected setpoint pages.
std::vector<TIoPoint> ScanSettings(QString pages);

// --- clearing ------------------------------------------------------------------------------

inline constexpr const char* kPlaceholderNumber = "+358---";

// The number of entry nro<n> of the collected alarm-number pages (its last word); nothing when
// the entry is not there.
std::optional<QString> AlarmEntryNumber(const QString& pages, int n);
// Whether one of entries 1 to 4 holds a number other than the placeholder.
bool HasRealAlarmNumbers(const QString& pages);
// The two commands that set entries 1 to 4 to the placeholder and write back the centre number.
QStringList AlarmClearingCommands(const QString& serviceCode, const QString& centreNumber);
// Whether the collected bus-transfer pages hold any transfer.
bool HasBusTransfers(const QString& pages);

// Whether a write was refused (or never answered).
bool WriteRefused(const QString& reply, const QString& failureReply);

} // namespace schematool

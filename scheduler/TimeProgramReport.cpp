/*
 * Builds the printed report of the time programs as a list of text lines, each with a height in
 * pixels. BuildReport writes the title, the device data and then a section per program, all
 * through one Lines object whose current height applies to what is added until it is changed. The
 * rows of a program's three lists become short entries, which RowJoiner packs several to a line.
 * The tables of words are separate from those in TimeProgram.cpp and have shorter texts for some
 * states.
 */
#include "scheduler/TimeProgramReport.h"

#include "platform/TextCodec.h"

#include <algorithm>

namespace scheduler::report {

namespace {

using common::ReportLine;
using common::ReportSizeUnit;

// A threshold, not a maximum: a line is closed once its text has grown past 80 characters, so it
// can be longer by part of an entry.
constexpr qsizetype kJoinedLength = 80;
constexpr uint8_t kFirstWeekdayState = 246; // "MA"
constexpr uint8_t kLastDayState = 253;      // "EP"

QString Text(const std::string& bytes) {
    return platform::FromWindows1252(bytes);
}

// Collects the entries of one list and cuts them into lines.
class RowJoiner {
public:
    // The last row's index tells Row when to put out what is left.
    explicit RowJoiner(int rows) : last_(rows - 1) {}

    // After each row, used or not; an unused row adds no entry.
    void Row(int row, const QString& entry) {
        // The caller passes an empty entry for an unused row and must still call for the last row,
        // or the entries collected since the previous line would be lost.
        collected_ += entry;
        if (collected_.isEmpty() || (collected_.size() <= kJoinedLength && row != last_))
            return;
        QString line = QStringLiteral("\t\t") + collected_;
        // The last separator goes; the blank before it stays.
        line.truncate(line.lastIndexOf(u'/'));
        // An entry ends in " / ", so "06:30 ON / " is printed as "06:30 ON ".
        lines_ << line;
        collected_.clear();
    }

    QStringList Take() { return std::move(lines_); }

private:
    int last_;
    QString collected_;
    QStringList lines_;
};

// Monday to Sunday; a run of two or more ticked days as its first and last day.
QString DaysText(uint8_t days) {
    static const char* const names[] = {"MA", "TI", "KE", "TO", "PE", "LA", "SU"};
    // The range test lets the loop ask about day -1 and day 7, which count as not ticked.
    auto ticked = [days](int d) { return d >= 0 && d < 7 && (days & (1 << d)) != 0; };
    QString text;
    for (int d = 0; d < 7; ++d) {
        // Only the first day of a run gets past this test.
        if (!ticked(d) || ticked(d - 1))
            continue;
        text += QString::fromLatin1(names[d]) + u' ';
        if (!ticked(d + 1))
            continue;
        int end = d + 1;
        while (ticked(end + 1))
            ++end;
        // 0x1F gives "MA - PE ", 0x03 gives "MA - TI " and 0x05, with no neighbours, gives "MA KE
        // ".
        text += QStringLiteral("- ") + QString::fromLatin1(names[end]) + u' ';
        // Skips the days the run has covered; the loop goes on after its last day.
        d = end;
    }
    return text;
}

QString StateWord(uint8_t state) {
    // A code without a word gives an empty text. The table has 256 places, so no uint8_t value
    // falls outside it.
    return StateNames()[state];
}

class Lines {
public:
    void Height(int pixels) { height_ = pixels; }
    // The height is copied into the line here, so Height has to be called before the lines it is
    // meant for.
    void Add(const QString& text) {
        lines_.push_back(ReportLine{text, height_, ReportSizeUnit::Pixels});
    }
    void Add(const QStringList& texts) {
        for (const QString& text : texts)
            Add(text);
    }
    std::vector<ReportLine> Take() { return std::move(lines_); }

private:
    int height_ = kDateHeight; // the text box's own height
    std::vector<ReportLine> lines_;
};

void AddDevice(Lines& out, const FileHeader& header) {
    out.Height(kHeadingHeight);
    out.Add(QStringLiteral("\tLAITTEEN TIEDOT"));
    out.Add(QString());
    out.Height(kRowHeight);
    out.Add(QStringLiteral("\t\tLAITETUNNUS:\t\t") + Text(header.DeviceId));
    // A master is printed as such in place of its bus address, which then does not appear.
    out.Add(QStringLiteral("\t\tVÄYLÄOSOITE:\t\t") +
            (header.Master != 0 ? QStringLiteral("Master") : QString::number(header.BusAddress)));
    out.Add(QStringLiteral("\t\tOMISTAJA:\t\t") + Text(header.Owner));
    out.Add(QStringLiteral("\t\tOSOITE: \t\t") + Text(header.Address));
    // Never printed in the clear.
    out.Add(QStringLiteral("\t\tHUOLTOKOODI:\t\t") +
            QString(Text(header.ServiceCode).size(), u'*'));
    out.Add(QString());
}

void AddList(Lines& out, const QString& heading, const QStringList& rows) {
    out.Height(kListHeadingHeight);
    out.Add(heading);
    out.Add(QString());
    out.Height(kRowHeight);
    // A list with no rows in use adds nothing here, and its heading is followed by the two blank
    // lines alone.
    out.Add(rows);
    out.Add(QString());
}

void AddProgram(Lines& out, const TTimeProgram& program) {
    out.Height(kHeadingHeight);
    out.Add(QStringLiteral("\t") + Text(program.Id) + u':' + Text(program.Name).toUpper());
    out.Add(QString());
    out.Height(kListHeadingHeight);
    out.Add(QStringLiteral("\tOhjaustapa:"));
    out.Add(QString());
    // The ModeText of this namespace, which gives a QString, hides the one in scheduler, which
    // gives an optional string.
    out.Add(QStringLiteral("\t\t") + ModeText(program.Mode));
    out.Add(QString());
    AddList(out, QStringLiteral("\tViikko-ohjelma:"), WeeklyLines(program));
    AddList(out, QStringLiteral("\tErikoispäiväohjelma:"), SpecialLines(program));
    AddList(out, QStringLiteral("\tPoikkeuskalenteri:"), ExceptionLines(program));
    // This blank line has the row height that AddList left behind.
    out.Add(QString());
}

} // namespace

const std::array<QString, 256>& StateNames() {
    // Built at the first call and kept for the program's run, so the returned reference stays
    // valid.
    static const std::array<QString, 256> names = [] {
        std::array<QString, 256> n{};
        const std::pair<uint8_t, const char*> words[] = {
            {0, "OFF"},  {50, "PUOLI"}, {100, "ON"},  {246, "MA"},    {247, "TI"},
            {248, "KE"}, {249, "TO"},   {250, "PE"},  {251, "LA"},    {252, "SU"},
            {253, "EP"}, {254, "AUTO"}, {25, "1"},    {51, "2"},      {101, "3"},
            {75, "1,2"}, {125, "1,3"},  {150, "2,3"}, {175, "1,2,3"},
        };
        for (const auto& [code, word] : words)
            n[code] = QString::fromLatin1(word);
        return n;
    }();
    return names;
}

// Matches the whole code: 5 gives an empty text, while scheduler::ModeText gives "Auto" for codes
// below 256.
QString ModeText(uint16_t code) {
    static const std::pair<uint16_t, const char*> modes[] = {
        {0, "Auto"},          {256, "Ajastin OFF"},   {306, "Ajastin PUOLI"}, {356, "Ajastin ON"},
        {512, "Jatkuva OFF"}, {562, "Jatkuva PUOLI"}, {612, "Jatkuva ON"},
    };
    const auto* found = std::find_if(std::begin(modes), std::end(modes),
                                     [code](const auto& m) { return m.first == code; });
    return found == std::end(modes) ? QString() : QString::fromLatin1(found->second);
}

QStringList WeeklyLines(const TTimeProgram& program) {
    RowJoiner joiner(kWeekRows);
    for (int r = 0; r < kWeekRows; ++r) {
        const uint8_t state = program.WeekStates[r];
        // DaysText ends in a blank and another follows, so an entry reads "MA - PE  06:30 ON / "
        // with two blanks before the time.
        QString entry;
        if (state != kUnusedState)
            entry = DaysText(program.WeekDays[r]) + u' ' + Text(program.WeekTimes[r]) + u' ' +
                    StateWord(state) + QStringLiteral(" / ");
        // Called for unused rows too, since row 13 may be unused and still has to close the last
        // line.
        joiner.Row(r, entry);
    }
    return joiner.Take();
}

QStringList SpecialLines(const TTimeProgram& program) {
    RowJoiner joiner(kSpecialRows);
    for (int r = 0; r < kSpecialRows; ++r) {
        const uint8_t state = program.SpecialStates[r];
        QString entry;
        if (state != kUnusedState)
            entry = Text(program.SpecialTimes[r]) + u' ' + StateWord(state) + QStringLiteral(" / ");
        joiner.Row(r, entry);
    }
    return joiner.Take();
}

QStringList ExceptionLines(const TTimeProgram& program) {
    RowJoiner joiner(kExceptionRows);
    for (int r = 0; r < kExceptionRows; ++r) {
        const uint8_t state = program.ExceptionStates[r];
        QString entry;
        if (state != kUnusedState) {
            entry = Text(program.ExceptionDates[r]);
            // A day state stands for the whole day: no time.
            if (state < kFirstWeekdayState || state > kLastDayState)
                entry += u' ' + Text(program.ExceptionTimes[r]);
            entry += u' ' + StateWord(state) + QStringLiteral(" / ");
        }
        joiner.Row(r, entry);
    }
    return joiner.Take();
}

std::vector<ReportLine> BuildReport(const std::array<TTimeProgram, kMaxPrograms>& programs,
                                    int count, const FileHeader& header, const QString& date) {
    // The first blank line is added before a Height call and so takes the starting height,
    // kDateHeight.
    Lines out;
    out.Add(QString());
    out.Height(kTitleHeight);
    out.Add(QStringLiteral("\tKELVO VX-310"));
    out.Height(kDateHeight);
    out.Add(QStringLiteral("\tAIKAOHJELMAT                  ") + date);
    for (int i = 0; i < 3; ++i)
        out.Add(QString());
    AddDevice(out, header);
    // The clamp keeps count within the nine records; with 0 the report ends after the device data.
    for (int i = 0; i < std::clamp(count, 0, kMaxPrograms); ++i)
        AddProgram(out, programs[static_cast<size_t>(i)]);
    return out.Take();
}

} // namespace scheduler::report

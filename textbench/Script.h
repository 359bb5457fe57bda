#pragma once

// Command scripts: a list of commands sent one after the other at a fixed interval, each waiting
// for its answer; and the ".skript" files they are kept in.

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace textbench {

// The engine behind the main window's script timer. The window calls Tick on every timer tick
// with the time of its clock, and MoreParts when an answer shows whether another part follows;
// the engine sends through the callback and never waits itself, so a "sleep" line holds the
// following ticks instead of blocking the window.
class ScriptRunner {
public:
    using Clock = std::chrono::steady_clock;
    using Send = std::function<void(const QString& command)>;

    static constexpr int DefaultIntervalMs = 5000;
    // Ticks skipped while an answer is awaited before the next command goes anyway.
    static constexpr int SkipLimit = 5;
    static constexpr std::chrono::seconds SleepPause{5};

    explicit ScriptRunner(Send send);

    // Takes the lines longer than five characters; false (nothing starts) when none is left.
    bool Start(const QStringList& lines, int intervalSeconds, bool repeat);
    void Stop();
    void Tick(Clock::time_point now);
    // An answer was shown: `more` when it still announces "jatkuu".
    void MoreParts(bool more);

    bool Running() const { return m_Running; }
    int IntervalMs() const { return m_IntervalMs; }
    bool Repeat() const { return m_Repeat; }
    const QStringList& Commands() const { return m_Commands; }
    int NextIndex() const { return m_Next; }
    bool WaitingForAnswer() const { return m_MoreParts; }

private:
    Send m_Send;
    QStringList m_Commands;
    int m_Next = 0;
    int m_IntervalMs = DefaultIntervalMs;
    bool m_Repeat = false;
    bool m_Running = false;
    bool m_MoreParts = false;
    int m_Skipped = 0;
    Clock::time_point m_HoldUntil{};
};

// Commands of a script text: its lines longer than five characters.
QStringList ScriptCommands(const QStringList& lines);

// A save name: ".skript" appended unless the name holds it anywhere.
QString WithSkriptExtension(const QString& path);

// Lines of a script file (CR LF or LF, Windows-1252); false with `error` naming the file.
bool ReadScriptFile(const QString& path, QStringList* lines, QString* error);
// The lines with CR LF, saved whole through a temporary file; the old file stays on failure.
bool SaveScriptFile(const QString& path, const QStringList& lines, QString* error);

inline constexpr char ScriptFilter[] = "Skripti tiedostot (*.skript)|*.skript|All files (*.*)|*.*";

} // namespace textbench

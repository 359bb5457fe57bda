/*
 * Runs a list of commands one Tick at a time and reads and writes the files that hold them. After
 * a command is sent, further ticks are skipped until MoreParts(false) reports the answer complete
 * or SkipLimit ticks have gone by. Time comes in only through Tick, so the caller's timer sets the
 * pace.
 */
#include "textbench/Script.h"

#include "platform/TextCodec.h"

namespace textbench {

ScriptRunner::ScriptRunner(Send send) : m_Send(std::move(send)) {}

QStringList ScriptCommands(const QStringList& lines) {
    QStringList commands;
    for (const QString& line : lines) {
        // The shortest line kept has six characters, so empty lines drop out here.
        if (line.size() > 5)
            commands.append(line);
    }
    return commands;
}

bool ScriptRunner::Start(const QStringList& lines, int intervalSeconds, bool repeat) {
    // Built aside first, so a refused Start leaves a running script as it was.
    QStringList commands = ScriptCommands(lines);
    if (commands.isEmpty())
        return false;
    m_Commands = std::move(commands);
    // At least one second: an interval of 0 gives 1000 ms.
    m_IntervalMs = std::max(1, intervalSeconds) * 1000;
    m_Repeat = repeat;
    m_Next = 0;
    m_MoreParts = false;
    m_Skipped = 0;
    m_HoldUntil = {};
    m_Running = true;
    return true;
}

void ScriptRunner::Stop() {
    m_Running = false;
    m_Next = 0;
    m_MoreParts = false;
    m_Skipped = 0;
    m_HoldUntil = {};
}

void ScriptRunner::MoreParts(bool more) {
    m_MoreParts = more;
}

void ScriptRunner::Tick(Clock::time_point now) {
    if (!m_Running || now < m_HoldUntil)
        return;
    if (m_MoreParts) {
        // The tick that reaches the limit only ends the wait; the next command goes out on the
        // tick after it.
        if (++m_Skipped >= SkipLimit) {
            m_Skipped = 0;
            m_MoreParts = false;
        }
        return;
    }
    const QString command = m_Commands.at(m_Next++);
    if (command.contains(QStringLiteral("sleep"))) {
        // The length of the pause is fixed and not read from the line.
        m_HoldUntil = now + SleepPause;
    } else {
        // Each wait for an answer counts its own skipped ticks.
        m_Skipped = 0;
        // Set before the send, so that a MoreParts(false) made during it is not overwritten.
        m_MoreParts = true;
        m_Send(command);
    }
    // The send may have stopped the script (a failed link disconnects).
    if (!m_Running)
        return;
    // Without repeat the script ends as soon as the last command is sent. With repeat the wait
    // stays on, so the first command follows the last answer or the skip limit.
    if (m_Next >= m_Commands.size()) {
        m_Next = 0;
        if (!m_Repeat) {
            m_Running = false;
            m_MoreParts = false;
        }
    }
}

QString WithSkriptExtension(const QString& path) {
    return path.contains(QStringLiteral(".skript")) ? path : path + QStringLiteral(".skript");
}

bool ReadScriptFile(const QString& path, QStringList* lines, QString* error) {
    const platform::TextFile file = platform::ReadWindows1252File(path);
    if (!file.ok) {
        if (error)
            *error = file.error;
        return false;
    }
    QString text = file.text;
    text.remove(QLatin1Char('\r'));
    QStringList read = text.split(QLatin1Char('\n'));
    // A file that ends in a line break splits into one empty line too many: "A\r\nB\r\n" gives A,
    // B and an empty string.
    if (!read.isEmpty() && read.last().isEmpty())
        read.removeLast();
    *lines = read;
    return true;
}

bool SaveScriptFile(const QString& path, const QStringList& lines, QString* error) {
    QString text;
    // The last line gets a line break too, which ReadScriptFile takes off again.
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return platform::WriteWindows1252File(path, text, error);
}

} // namespace textbench

#pragma once

// The keyword list of the main window and how a picked keyword becomes a whole command.

#include <QString>
#include <QStringList>

#include <optional>

namespace textbench {

// The rule a picked keyword is composed by, after the model checked in "Työkalut" → "Avainsanat".
enum class KeywordModel { VX310, VX220, VX115 };

// The list before any keyword file is loaded.
QStringList BuiltInKeywords();

struct KeywordFileEntry {
    KeywordModel model;
    const char* fileName;
    const char* missingMessage;
};
const KeywordFileEntry& KeywordFileOf(KeywordModel model);

// One keyword per line of the model's file in `folder` (Windows-1252), blank lines skipped.
// Nothing when the file cannot be read; `message` then holds the text to show.
std::optional<QStringList> LoadKeywordFile(const QString& folder, KeywordModel model,
                                           QString* message);

// What the window must ask before a keyword can be composed.
enum class KeywordQuestion { None, ProgramNumber, SlaveId };
KeywordQuestion QuestionFor(KeywordModel model, const QString& keyword);

struct Composition {
    KeywordModel model = KeywordModel::VX310;
    QString keyword;
    QString masterId;
    QString serviceCode;
    // The answer to QuestionFor's question; empty when it was cancelled.
    QString answer;
};
QString ComposeCommand(const Composition& c);

} // namespace textbench

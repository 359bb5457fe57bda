/*
 * Moves translatable texts between an ini-style language file and a tree of components. Loading
 * and saving are two recursive walks that share the property keys, the list key format and the
 * section naming, so a change to one side has to be matched on the other. Loading overlays the
 * tree: only keys present in the file change anything. Saving starts from an empty profile, leaves
 * out empty properties and secret edit texts, and hands the finished text to an atomic file
 * replacement.
 */
#include "designer/document/LanguageFile.h"

#include "platform/Profile.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFile>

namespace designer {

namespace {

const char* const PropertyKeys[] = {"Caption", "Text", "Hint"};

enum class ListKind { None, Items, Lines };

ListKind listKindOf(const LanguageComponent& c) {
    const QString cls = c.className();
    if (cls == u"TComboBox" || cls == u"TListBox")
        return ListKind::Items;
    if (cls == u"TMemo")
        return ListKind::Lines;
    return ListKind::None;
}

// Any kind other than Items gives the Lines form, so callers rule out None first. Items with i = 3
// gives "Items->Strings(3)".
std::string listKey(ListKind kind, int i) {
    return (kind == ListKind::Items ? "Items->Strings(" : "Lines->Strings(") + std::to_string(i) +
           ")";
}

// Profile trims values as the private-profile functions do; quotes keep outer blanks.
std::string encodeValue(const QString& value) {
    std::string bytes = platform::ToWindows1252String(value);
    const bool outerBlank = !bytes.empty() && (bytes.front() == ' ' || bytes.front() == '\t' ||
                                               bytes.back() == ' ' || bytes.back() == '\t');
    // A value that already begins and ends with the same quote gets an extra pair, so that
    // stripping one pair on reading leaves its own quotes in place. A lone quote character is
    // shorter than two bytes and is written as it is.
    const bool quoted = bytes.size() >= 2 && (bytes.front() == '"' || bytes.front() == '\'') &&
                        bytes.back() == bytes.front();
    return outerBlank || quoted ? '"' + bytes + '"' : bytes;
}

// Either source is enough: a binding that leaves holdsSecret() false still keeps DevIDEdit out,
// because its name is in the list.
bool isSecret(const LanguageComponent& c) {
    return c.holdsSecret() || SecretComponentNames().contains(c.name());
}

void loadComponent(const platform::Profile& file, LanguageComponent& c) {
    const QString name = c.name();
    if (!name.isEmpty()) {
        const std::string section = platform::ToWindows1252String(name);
        for (const char* key : PropertyKeys) {
            const QString property = QString::fromLatin1(key);
            if (!c.hasProperty(property))
                continue;
            // A key with an empty value is applied and clears the property; only an absent key
            // keeps the current text.
            if (auto v = file.value(section, key))
                c.setProperty(property, platform::FromWindows1252(*v));
        }
        const ListKind kind = listKindOf(c);
        if (kind != ListKind::None) {
            QStringList lines = c.lines();
            bool changed = false;
            // The file gives no count, so the first absent index ends the list, and entries
            // numbered after a gap are not read.
            for (int i = 0;; ++i) {
                auto v = file.value(section, listKey(kind, i));
                if (!v)
                    break;
                // Extends a list that is shorter than the file's. With six current lines, indexes
                // 6 and 7 each append one; lines beyond the last index read stay as they were.
                while (lines.size() <= i)
                    lines.append(QString());
                lines[i] = platform::FromWindows1252(*v);
                changed = true;
            }
            if (changed)
                c.setLines(lines);
        }
    }
    // Stands outside the name check so that named components inside a nameless container are still
    // reached.
    for (LanguageComponent* child : c.ownedComponents())
        if (child)
            loadComponent(file, *child);
}

void saveComponent(platform::Profile& file, const LanguageComponent& c) {
    const QString name = c.name();
    if (!name.isEmpty()) {
        const std::string section = platform::ToWindows1252String(name);
        for (const char* key : PropertyKeys) {
            const QString property = QString::fromLatin1(key);
            if (!c.hasProperty(property))
                continue;
            // Only Text is withheld; the Caption and Hint of a secret edit are still written.
            if (property == u"Text" && isSecret(c))
                continue;
            const QString value = c.property(property);
            if (!value.isEmpty())
                file.setValue(section, key, encodeValue(value));
        }
        const ListKind kind = listKindOf(c);
        if (kind != ListKind::None) {
            const QStringList lines = c.lines();
            // Unlike properties, empty lines are written too: loading stops at the first absent
            // index, so a skipped one would cut off the lines after it.
            for (int i = 0; i < lines.size(); ++i)
                file.setValue(section, listKey(kind, i), encodeValue(lines[i]));
        }
    }
    for (const LanguageComponent* child : c.ownedComponents())
        if (child)
            saveComponent(file, *child);
}

} // namespace

const QStringList& SecretComponentNames() {
    static const QStringList names = {QStringLiteral("LaitetunnusEdit"),
                                      QStringLiteral("HuoltokoodiEdit"),
                                      QStringLiteral("UusiLaitetunnusEdit"),
                                      QStringLiteral("UusiHuoltokoodiEdit"),
                                      QStringLiteral("PINEdit"),
                                      QStringLiteral("DevIDEdit")};
    return names;
}

void LoadLanguage(const QString& fileName, LanguageComponent& root) {
    const platform::Profile file(QFile::encodeName(fileName).toStdString());
    loadComponent(file, root);
}

bool SaveLanguage(const QString& fileName, const LanguageComponent& root, QString* error) {
    platform::Profile file;
    saveComponent(file, root);
    std::string message;
    if (platform::ReplaceFileAtomically(QFile::encodeName(fileName).toStdString(), file.text(),
                                        &message))
        return true;
    // The two-argument arg() fills both places in one pass, so a percent sequence in the file name
    // is not taken for a placeholder.
    if (error)
        *error = QStringLiteral("%1: %2").arg(fileName, QString::fromLocal8Bit(message));
    return false;
}

// Form 3 with language 2 gives "VX-310_F3.SWE" inside the folder. Any language without a case
// gives a null string, which callers must check before using it as a path.
QString LanguageFileName(const QString& folder, int formNumber, int language) {
    const char* ext = nullptr;
    switch (language) {
    case 1:
        ext = ".ENG";
        break;
    case 2:
        ext = ".SWE";
        break;
    case TemplateLanguage:
        ext = ".ALP";
        break;
    default:
        return QString();
    }
    return QDir(folder).filePath(
        QStringLiteral("VX-310_F%1%2").arg(formNumber).arg(QString::fromLatin1(ext)));
}

} // namespace designer

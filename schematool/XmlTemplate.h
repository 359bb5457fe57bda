#pragma once

// The parts of TXmlCreator that its writers and its reader share: loading a template with its
// declared encoding, saving it atomically, setting attributes and texts, required children, and
// the strings file.

#include "schematool/PointRecords.h"

#include <pugixml.hpp>

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

#include "platform/Profile.h"

namespace schematool {

// A template that does not have the layout a writer needs, or a write that failed: the detail
// says what and where; the writer turns it into its own message.
struct LayoutError {
    QString detail;
};

inline std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}
inline QString FromUtf8(const char* text) {
    return QString::fromUtf8(text);
}

// Loads a file as XML with its comments and declaration. Returns an empty text on success,
// otherwise what is wrong (the parser's description and the place), also for a declared encoding
// that the parser cannot read.
QString LoadXml(const QString& path, pugi::xml_document& document, pugi::xml_encoding& encoding);
// Writes the document indented, in the given encoding, through a temporary file renamed over the
// target. Throws LayoutError naming the file when that fails.
void SaveXml(const pugi::xml_document& document, pugi::xml_encoding encoding, const QString& path);

void SetAttribute(pugi::xml_node node, const char* name, const QString& value);
// Replaces the element's text by one new text node.
void SetText(pugi::xml_node node, const QString& text);
QString Attribute(pugi::xml_node node, const char* name);
QString Text(pugi::xml_node node);
// A whole decimal number, or none.
std::optional<long long> Decimal(const QString& text);

// Child element k of parent, which the layout requires: a LayoutError saying what is missing
// (what names the parent) when there is none.
pugi::xml_node RequireChild(pugi::xml_node parent, int k, const QString& what);
pugi::xml_node RequireNamed(pugi::xml_node parent, const char* name, const QString& what);

// The strings file of one language, read with its defaults.
class StringsFile {
public:
    explicit StringsFile(const QString& path);
    bool Found() const { return profile.existed(); }
    const QString& Path() const { return path; }

    QString NotUsing() const;
    QString DigitalInputEnum(const QString& functionCode) const;
    QString RelayEnum(const QString& functionCode) const;
    QString AlarmFunction(const QString& alarmFunction) const;

private:
    QString Read(const char* section, const QString& key, const char* defaultValue) const;
    QString path;
    platform::Profile profile;
};

} // namespace schematool

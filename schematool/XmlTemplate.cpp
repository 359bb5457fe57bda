/*
 * Loads an XML template into a pugixml document, reads and edits its attributes and texts, and
 * writes it back. LoadXml hands out the encoding the parser used, and passing that value to
 * SaveXml keeps the file in its encoding. Parse problems come back as a returned text, whereas
 * failed writes and missing required children are thrown as LayoutError. StringsFile is separate
 * from this path and looks up texts in a Windows-1252 profile.
 */
#include "schematool/XmlTemplate.h"

#include "platform/TextCodec.h"
#include "schematool/XmlAddressing.h"

#include <QFile>

#include <sstream>

namespace schematool {

namespace {

std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The encodings the parser reads and writes; anything else would be read as UTF-8 and come out
// garbled.
bool ReadableEncoding(const QString& declared) {
    // A declaration without an encoding attribute gives an empty text and passes; "windows-1252"
    // is refused.
    const QString e = declared.trimmed().toLower();
    return e.isEmpty() || e == "utf-8" || e == "utf8" || e == "utf-16" || e == "utf-32" ||
           e == "iso-8859-1" || e == "latin1";
}

} // namespace

QString LoadXml(const QString& path, pugi::xml_document& document, pugi::xml_encoding& encoding) {
    // parse_default drops the declaration and the comments, so without the two extra flags a saved
    // template would lose both.
    const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments;
    const pugi::xml_parse_result result =
        document.load_file(LocalPath(path).c_str(), options, pugi::encoding_auto);
    if (!result) {
        if (result.status == pugi::status_file_not_found ||
            result.status == pugi::status_io_error ||
            result.status == pugi::status_no_document_element)
            return FromUtf8(result.description());
        return QString("%1 (kohta %2)").arg(FromUtf8(result.description())).arg(result.offset);
    }
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_declaration)
            continue;
        const QString declared = Attribute(node, "encoding");
        if (!ReadableEncoding(declared))
            return QString("merkistöä %1 ei tueta").arg(declared);
        break;
    }
    // Set on success only; the caller must not rely on it after an error text.
    encoding = result.encoding;
    return {};
}

void SaveXml(const pugi::xml_document& document, pugi::xml_encoding encoding, const QString& path) {
    // The text is built in memory first, so the target is replaced only once the whole document
    // has been serialised.
    std::ostringstream out;
    document.save(out, "  ", pugi::format_indent, encoding);
    std::string error;
    if (!out || !platform::ReplaceFileAtomically(LocalPath(path), out.str(), &error))
        throw LayoutError{QString("tiedostoa %1 ei voitu kirjoittaa: %2")
                              .arg(path, QString::fromLocal8Bit(error.c_str()))};
}

void SetAttribute(pugi::xml_node node, const char* name, const QString& value) {
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        attribute = node.append_attribute(name);
    attribute.set_value(Utf8(value).c_str());
}

void SetText(pugi::xml_node node, const QString& text) {
    // The successor is taken before the removal, because remove_child destroys the node. Elements
    // and comments stay, and the new text goes last: the children text, element, text become
    // element, new text.
    for (pugi::xml_node child = node.first_child(); child;) {
        const pugi::xml_node next = child.next_sibling();
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            node.remove_child(child);
        child = next;
    }
    node.append_child(pugi::node_pcdata).set_value(Utf8(text).c_str());
}

QString Attribute(pugi::xml_node node, const char* name) {
    return FromUtf8(node.attribute(name).value());
}

// Gives the first text or CDATA child only, or an empty text when there is none.
QString Text(pugi::xml_node node) {
    return FromUtf8(node.child_value());
}

std::optional<long long> Decimal(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < t.size(); ++i) {
        // A sign counts only in first place and with something after it: "-5" passes, "-" and
        // "1-2" do not.
        const bool sign = i == 0 && (t[i] == '-' || t[i] == '+') && t.size() > 1;
        if (!sign && (t[i] < '0' || t[i] > '9'))
            return std::nullopt;
    }
    bool ok = false;
    const long long value = t.toLongLong(&ok, 10);
    // Digits alone can still overflow: 9223372036854775808 is one above the long long maximum and
    // gives none.
    if (!ok)
        return std::nullopt;
    return value;
}

pugi::xml_node RequireChild(pugi::xml_node parent, int k, const QString& what) {
    const pugi::xml_node child = ChildElement(parent, k);
    if (!child)
        throw LayoutError{QString("%1: lapsielementti %2 puuttuu").arg(what).arg(k)};
    return child;
}

pugi::xml_node RequireNamed(pugi::xml_node parent, const char* name, const QString& what) {
    const pugi::xml_node child = FirstChildNamed(parent, name);
    if (!child)
        throw LayoutError{QString("%1: elementti %2 puuttuu").arg(what, FromUtf8(name))};
    return child;
}

StringsFile::StringsFile(const QString& path)
    : path(path), profile(path.isEmpty() ? std::string() : LocalPath(path)) {}

QString StringsFile::Read(const char* section, const QString& key, const char* defaultValue) const {
    // With no path set, the built-in default is returned without a lookup. This branch decodes it
    // as UTF-8 and the other one as Windows-1252; the defaults passed in below are ASCII, so both
    // readings agree.
    if (path.isEmpty())
        return FromUtf8(defaultValue);
    const std::string value =
        profile.readString(section, platform::ToWindows1252String(key), defaultValue);
    return platform::FromWindows1252(value);
}

QString StringsFile::NotUsing() const {
    return Read("General", "NotUsing", "-");
}

QString StringsFile::DigitalInputEnum(const QString& functionCode) const {
    return Read("DigitalInputEnums", functionCode, "0=Off;1=On");
}

QString StringsFile::RelayEnum(const QString& functionCode) const {
    return Read("RelayEnums", functionCode, "0=Off;1=On");
}

QString StringsFile::AlarmFunction(const QString& alarmFunction) const {
    return Read("AlarmFunctions", alarmFunction, "");
}

} // namespace schematool

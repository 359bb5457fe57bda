/*
 * Maps the designer's settings to sections and keys of its INI file, using the read and write
 * helpers of ProgramSettings. Readers turn the stored text into a small set of results, with a
 * fallback for absent or unknown values, so callers need no checks of their own for those. Codes,
 * PINs and the SMS number also pass the device-information rules before they are handed out. A
 * reader and its writer must use the same section and key, or a saved value is not found again.
 */
#include "designer/document/IniFile.h"

#include "designer/document/DeviceInfoChecks.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>

namespace designer {

namespace {

constexpr const char* ConnectionSetups = "CONNECTION SETUPS";
constexpr const char* DrawingForm = "DRAWING FORM";
constexpr const char* NewConfiguration = "NEW CONFIGURATION";
constexpr const char* FileDefaults = "FILE DEFAULTS";

} // namespace

// Qt knows this path only while a QCoreApplication exists, so one must be created first.
IniFile::IniFile() : IniFile(QCoreApplication::applicationFilePath()) {}

IniFile::IniFile(const QString& programPath) : ProgramSettings(programPath) {}

WindowPlace IniFile::ReadManualCreatePosition() const {
    // The prefix ends in a blank because the keys written below have one before "Position".
    return readPlace(ProgramSetups, "ManualCreate form ", -1);
}

void IniFile::WriteManualCreatePosition(int left, int top) {
    writeInt(ProgramSetups, "ManualCreate form Position X", left);
    writeInt(ProgramSetups, "ManualCreate form Position Y", top);
}

int IniFile::ReadLanguage() const {
    // A missing key reads as "FIN", which matches neither test below and gives 0, as an unknown
    // language does.
    const QString language = read(ProgramSetups, "Language", QStringLiteral("FIN"));
    if (language == u"ENG")
        return 1;
    if (language == u"SWE")
        return 2;
    return 0;
}

QString IniFile::ReadHelpFile() const {
    return read(ProgramSetups, "Help File", QString());
}

void IniFile::WriteConnectionSetups(int com, int connectionType) {
    writeInt(ConnectionSetups, "Com", com);
    QString type;
    if (connectionType == 1)
        type = QStringLiteral("Direct");
    else if (connectionType == 2)
        type = QStringLiteral("Modem");
    // Written for other connection types too, with an empty text, so an earlier "Direct" or
    // "Modem" does not remain.
    write(ConnectionSetups, "Connection type", type);
}

bool IniFile::ReadAutoLogClose() const {
    // Only 1 switches this on; a stored 2 counts as off, unlike the active page below, where
    // anything but 0 is true.
    return readInt(ConnectionSetups, "Automatic logform close", 0) == 1;
}

void IniFile::WriteAutoLogClose(bool closeAutomatically) {
    writeInt(ConnectionSetups, "Automatic logform close", closeAutomatically ? 1 : 0);
}

WindowPlace IniFile::ReadDrawingFormPosition() const {
    return readFormPlace(DrawingForm, 0, 0, 0);
}

void IniFile::WriteDrawingFormPosition(const WindowPlace& place) {
    writeFormPlace(DrawingForm, place);
}

bool IniFile::ReadDrawingActivePage() const {
    return readInt(DrawingForm, "Active Page kytkentakaavio", 0) != 0;
}

void IniFile::WriteDrawingActivePage(bool value) {
    writeInt(DrawingForm, "Active Page kytkentakaavio", value ? 1 : 0);
}

DocumentDefaults IniFile::ReadDocumentDefaults() const {
    const DocumentDefaults builtIn;
    DocumentDefaults d;
    // The fallback serves both a missing key and a value that breaks the rule. Each value is
    // judged alone, so one bad code does not discard the others.
    auto code = [&](const char* section, const QString& fallback) {
        const QString v = read(section, "Service code", fallback);
        return IsValidServiceCode(v) ? v : fallback;
    };
    auto pin = [&](const char* section, const QString& fallback) {
        const QString v = read(section, "PIN", fallback);
        return CheckPin(v) == PinFault::None ? v : fallback;
    };
    d.newServiceCode = code(NewConfiguration, builtIn.newServiceCode);
    d.newPin = pin(NewConfiguration, builtIn.newPin);
    d.fileServiceCode = code(FileDefaults, builtIn.fileServiceCode);
    d.filePin = pin(FileDefaults, builtIn.filePin);
    const QString sms = read(NewConfiguration, "SMS center number", builtIn.smsCentreNumber);
    // The test is made on the filtered number: "+358 40 000" becomes "+35840000", while a text
    // without digits or '+' filters to nothing and gives way to the built-in number. The unset
    // number "+358---" is not empty and stands.
    d.smsCentreNumber =
        NormalisePhoneNumber(sms).isEmpty() ? builtIn.smsCentreNumber : NormalisePhoneNumber(sms);
    return d;
}

} // namespace designer

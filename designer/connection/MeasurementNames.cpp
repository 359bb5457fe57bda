// Measurement names and the DIP switch on the controller.

#include "designer/connection/AnswerChecks.h"
#include "designer/connection/DeviceCommands.h"

using namespace answerchecks;

namespace {

constexpr int kMeasurementPages = 99;
constexpr int kMeasurementCount = 228;
// As a number 128, the highest bit of an eight-bit value.
constexpr int kMasterSwitch = 0x80; // switch 8

// The first place where marker stands for the whole point number, or -1. One character follows
// the number before the name: its ':' ("M1: Ulko =0") or a blank ("M1 Ulko=21.5").
qsizetype FindPoint(const QByteArray& answer, const QByteArray& marker) {
    // After a rejected hit the search goes on one byte further. Looking for ": M1", the hit in ":
    // M12:" is followed by '2' and passed over, and a later ": M1:" is still found.
    for (qsizetype at = answer.indexOf(marker); at >= 0; at = answer.indexOf(marker, at + 1)) {
        qsizetype after = at + marker.size();
        if (after < answer.size() && (answer[after] == ':' || answer[after] == ' '))
            return at;
    }
    return -1;
}

} // namespace

// Names one point, n from 1 to 228. The checks run in turn and the first reason stops the command.
// For n 5 and name "Ulko" the command is "ACO MITTAUKSET: M5: Ulko =0".
bool DeviceCommands::WriteMeasurementName(int n, const QString& name) {
    if (!m_Dialogue.Opened()) {
        AddLine("...");
        return false;
    }
    QString reason;
    if (n < 1 || n > kMeasurementCount)
        reason = "Mittauspisteitä on M1-M" + QString::number(kMeasurementCount) + ".";
    const QString what = "Mittauksen M" + QString::number(n) + " nimi";
    const QString command = "ACO MITTAUKSET: M" + QString::number(n) + ": " + name + " =0";
    if (reason.isEmpty())
        reason = CheckCommandText(what, name);
    if (reason.isEmpty())
        reason = CheckFits(what, name, command);
    if (!reason.isEmpty())
        return Refuse(reason);
    AddLine("Nimetään M" + QString::number(n) + ": " + name);
    QByteArray answer = Send(command);
    // Failed is asked again to choose the message: the connection text, or one that names the
    // point.
    if (Failed(answer) || answer.contains("Virhe"))
        return Refuse(Failed(answer)
                          ? QString(TextDialogue::ConnectionError)
                          : "Mittauksen M" + QString::number(n) + " nimeäminen epäonnistui!");
    return true;
}

// An empty result has two meanings, told apart by ok: false when the dialogue is closed or an
// answer failed, true when the list was read and gave no name for the point.
QString DeviceCommands::FetchMeasurementNames(int n, bool* ok) {
    bool okValue = false;
    bool& success = ok ? *ok : okValue;
    success = false;
    if (!m_Dialogue.Opened()) {
        AddLine("...");
        return QString();
    }
    AddLine("Haetaan nimeä M" + QString::number(n));
    const QByteArray point = "M" + QByteArray::number(n);
    // The point counts only after one of these lead-ins, so the same letters and digits inside a
    // name are not taken for it.
    const QByteArray markers[] = {": " + point, "/ " + point, "...jatkuu... " + point};
    for (int page = 0; page < kMeasurementPages; ++page) {
        QByteArray answer = Send(TextDialogue::PageCommand(page, "MITTAUKSET", true));
        if (Failed(answer)) {
            Refuse(TextDialogue::ConnectionError);
            return QString();
        }
        // The order of the markers decides, not the position in the answer: the first marker that
        // is found on the page is used.
        for (const QByteArray& marker : markers) {
            qsizetype at = FindPoint(answer, marker);
            if (at < 0)
                continue;
            success = true;
            // With a four-byte marker ": M1" at 10, the skipped character is at 14 and the name
            // starts at 15.
            qsizetype start = at + marker.size() + 1; // after the one character
            if (answer.size() < start)
                return QString();
            // The last two bytes are left out. The lower limit of 0 matters because mid takes a
            // length of -1 as "to the end".
            QByteArray text = answer.mid(start, std::max<qsizetype>(0, answer.size() - start - 2));
            qsizetype equals = text.indexOf('=');
            if (equals < 0)
                return QString();
            // The name is what stands before the first '=', without outer blanks: " Ulko =0" gives
            // "Ulko".
            return TextDialogue::Decode(text.left(equals)).trimmed();
        }
        // Looked at only after the markers, so a point on the last page is still found.
        if (answer.contains("#NA")) {
            success = true;
            return QString();
        }
    }
    success = true;
    return QString();
}

DeviceCommands::DipSwitch DeviceCommands::ReadDipSwitch() {
    if (!m_Dialogue.Opened()) {
        AddLine("...");
        return DipSwitch::Failed;
    }
    AddLine("Luetaan DIP-kytkintä...");
    QByteArray answer = Send("485 STAT");
    if (Failed(answer)) {
        Refuse(TextDialogue::ConnectionError);
        return DipSwitch::Failed;
    }
    qsizetype at = answer.indexOf("DIP=");
    if (at < 0) {
        Refuse("DIP-kytkimen luku epäonnistui!");
        return DipSwitch::Failed;
    }
    // The number ends at a blank among the five characters after "DIP="; without one (the
    // answer's end or its zero character comes first) the value is not known to be whole.
    const QByteArray field = answer.mid(at + 4, 5);
    const qsizetype blank = field.indexOf(' ');
    bool number = false;
    // Without a blank no conversion is tried and number stays false, which leads to the refusal
    // below. "DIP=128 " gives the field "128 " and the value 128.
    const int value = blank < 0 ? 0 : Trimmed(field.left(blank)).toInt(&number, 10);
    if (!number) {
        Refuse("DIP-kytkimen luku epäonnistui!");
        return DipSwitch::Failed;
    }
    // Only this bit decides: 130 is Master, while 127, with all the lower switches on, is Slave.
    if (value & kMasterSwitch) {
        AddLine("Master");
        return DipSwitch::Master;
    }
    AddLine("Slave");
    return DipSwitch::Slave;
}

// General information, alarm numbers, SMS centre and protection on the controller.

#include "designer/connection/AnswerChecks.h"
#include "designer/connection/DeviceCommands.h"

#include <QRegularExpression>

using namespace answerchecks;

namespace {

constexpr int kSerialNumber = 5;
constexpr int kServiceCode = 7;
constexpr int kOwnerAddress = 8;
constexpr int kOwnerName = 10;
// With n from 1 to 4 this gives parameters 90 to 93; 89 itself is never read as an alarm number.
constexpr int kFirstAlarmNumber = 89; // + n
constexpr int kDeviceId = 120;
constexpr int kSimPin = 154;
constexpr int kAlarmEchoSends = 5;
constexpr int kLongestAnswerWithoutNumber = 10;
// Bounds the protection command's tries in WriteGeneralInfo; a PIN read that fails uses up a try
// as well.
constexpr int kProtectionTries = 5;

// Indexed by n - 1, so the range check on n in FetchAlarmNumber must come before any use.
const char* const kDefaultAlarmNames[4] = {"PALOLAITOS", "VARTIOINTILIIKE", "KIINT.HOITAJA",
                                           "VARANUMERO"};
const char* const kDefaultAlarmNumber = "+358---";

// Works on its own copy, so the caller's answer keeps its zero characters. FetchAlarmNumber
// depends on that: it compares the stripped text with the echo but measures the length of the raw
// answer.
QByteArray WithoutTerminator(QByteArray text) {
    while (text.endsWith('\0'))
        text.chop(1);
    return text;
}

} // namespace

// "PAR " in front of the value, in any case; a "par " inside a name stays.
QByteArray DeviceCommands::ParameterValue(const QByteArray& answer) {
    QByteArray value = Trimmed(answer);
    // The loop also strips a repeated prefix: "par PAR 123" becomes "123". Trimming can leave a
    // bare "PAR" without its blank, hence the second test; mid(4) then gives an empty value and
    // the loop ends. "PARK 5" stays whole, as its fourth character is not a blank.
    while (value.left(4).toUpper() == "PAR " || value.toUpper() == "PAR")
        value = Trimmed(value.mid(4));
    return value;
}

namespace {

// Returns an empty string for an acceptable PIN and otherwise the text to show. An empty PIN is
// not acceptable.
QString CheckPin(const QString& pin) {
    static const QRegularExpression digits("^[0-9]{4,8}$");
    if (!digits.match(pin).hasMatch())
        return "PIN-koodi on 4-8 numeroa.";
    return QString();
}

} // namespace

// Returns the line describing the device, or an empty string on failure. The three output strings
// are set only after all four parameters have been read, so a connection lost halfway leaves the
// caller's values as they were, although the description may already be in the log.
QString DeviceCommands::FetchDeviceInfo(QString& deviceId, QString& ownerName,
                                        QString& ownerAddress) {
    if (!m_Dialogue.Opened()) {
        AddLine("...");
        return QString();
    }
    AddLine("Haetaan laitteen tietoja...");
    QByteArray answer = Send("ACO YLEISTIEDOT");
    if (Failed(answer)) {
        Refuse(TextDialogue::ConnectionError);
        return QString();
    }
    qsizetype colon = answer.indexOf(':');
    // An answer with nothing after the colon ends the fetch without a refusal message; the caller
    // sees only the empty result.
    if (colon < 0 || Trimmed(answer.mid(colon + 1)).isEmpty())
        return QString();
    // The slice keeps the colon as its first character and drops the last two of the answer. The
    // check above guarantees at least one character after the colon, so the length cannot go below
    // zero; mid would take -1 as "to the end".
    QByteArray general = Trimmed(answer.mid(colon, answer.size() - colon - 2));
    qsizetype slash = general.indexOf('/');
    QByteArray first = slash < 0 ? QByteArray() : general.mid(1, slash + 1);

    QByteArray serial;
    QByteArray name;
    QByteArray address;
    QByteArray id;
    if (!ReadParameter(kSerialNumber, serial)) {
        Refuse(TextDialogue::ConnectionError);
        return QString();
    }
    QString result = TextDialogue::Decode(Trimmed(first + " nro " + serial));
    AddLine(result);
    if (!ReadParameter(kOwnerName, name) || !ReadParameter(kOwnerAddress, address) ||
        !ReadParameter(kDeviceId, id)) {
        Refuse(TextDialogue::ConnectionError);
        return QString();
    }
    ownerName = TextDialogue::Decode(name);
    AddLine(ownerName);
    ownerAddress = TextDialogue::Decode(address);
    AddLine(ownerAddress);
    // Device identifiers are four characters long, the same length WriteGeneralInfo requires of a
    // new one.
    deviceId = TextDialogue::Decode(id.left(4));
    AddLine(deviceId);
    AddLine("Laitteen tiedot haettu.");
    return result;
}

// Writes number and name only on success. They come from two reads of the same parameter, the
// second with " 21" added for the name, and if that one fails neither output changes.
bool DeviceCommands::FetchAlarmNumber(int n, QString& number, QString& name) {
    if (!m_Dialogue.Opened()) {
        AddLine("...");
        return false;
    }
    if (n < 1 || n > 4)
        return Refuse("Hälytysnumeroita on neljä (1-4).");
    AddLine("Haetaan hälytysnumeroa " + QString::number(n) + "...");
    const QString command = "PAR RD " + QString::number(kFirstAlarmNumber + n);
    const QByteArray echo = TextDialogue::Encode(command);
    QByteArray answer;
    // A busy controller echoes the command until it has carried it out.
    for (int send = 0; send < kAlarmEchoSends; ++send) {
        // An answer that differs from the echo ends the loop, a connection error included. Only
        // when all five sends come back as echoes does the code below report that the device did
        // not answer.
        answer = Send(command);
        if (WithoutTerminator(answer) != echo)
            break;
    }
    if (Failed(answer))
        return Refuse(TextDialogue::ConnectionError);
    if (WithoutTerminator(answer) == echo)
        return Refuse("Laite ei vastannut hälytysnumeron " + QString::number(n) + " kyselyyn.");
    // An answer of ten characters or fewer, its zero character counted, holds no number.
    QString newNumber = kDefaultAlarmNumber;
    QString newName = kDefaultAlarmNames[n - 1];
    // The raw size counts here: "PAR ", five characters and the zero make 10, so the defaults
    // stay; with a sixth character the size is 11 and the value is used.
    if (answer.size() > kLongestAnswerWithoutNumber) {
        const QByteArray value = ParameterValue(answer);
        QByteArray nameValue;
        if (!ReadParameter(kFirstAlarmNumber + n, nameValue, " 21"))
            return Refuse(TextDialogue::ConnectionError);
        newNumber = TextDialogue::Decode(value);
        newName = TextDialogue::Decode(nameValue);
    }
    number = newNumber;
    name = newName;
    AddLine(name);
    AddLine(number);
    return true;
}

bool DeviceCommands::FetchSmsSettings(QString& centreName, QString& centreNumber, QString& pin) {
    if (!m_Dialogue.Opened()) {
        AddLine("...");
        return false;
    }
    AddLine("Haetaan SMS-asetuksia...");
    QByteArray answer = Send("ACO 1 " + m_Dialogue.ServiceCode() + " häl.num");
    // The second form of the query is sent only when the first got through but brought no "nro5:"
    // entry.
    if (!Failed(answer) && !answer.contains("nro5:"))
        answer = Send("ACO 2 " + m_Dialogue.ServiceCode() + " häl.num");
    if (Failed(answer))
        return Refuse(TextDialogue::ConnectionError);
    // "Virhe" counts as an error only when the entry is missing. An answer with neither is
    // accepted, and the centre's name and number come back empty.
    if (!answer.contains("nro5:") && answer.contains("Virhe"))
        return Refuse("SMS-asetusten luku epäonnistui!");
    QString name;
    QString number;
    qsizetype marker = answer.indexOf("nro5:");
    // The marker is five characters long. Requiring one more after it keeps the length below from
    // going negative; that length leaves out the answer's last character.
    if (marker >= 0 && marker + 5 < answer.size()) {
        QByteArray entry = Trimmed(answer.mid(marker + 5, answer.size() - marker - 6));
        qsizetype blank = entry.lastIndexOf(' ');
        // Splitting at the last blank lets the name contain blanks: "OMA KESKUS +35840" gives "OMA
        // KESKUS" and "+35840". An entry without a blank is a number if CheckPhoneNumber finds
        // nothing wrong with it, otherwise a name.
        if (blank >= 0) {
            name = TextDialogue::Decode(Trimmed(entry.left(blank)));
            number = TextDialogue::Decode(Trimmed(entry.mid(blank + 1)));
        } else if (CheckPhoneNumber(QString(), TextDialogue::Decode(entry)).isEmpty()) {
            number = TextDialogue::Decode(entry); // a number without a name
        } else {
            name = TextDialogue::Decode(entry);
        }
    }
    QByteArray pinValue;
    if (!ReadParameter(kSimPin, pinValue))
        return Refuse(TextDialogue::ConnectionError);
    centreName = name;
    centreNumber = number;
    pin = TextDialogue::Decode(pinValue);
    return true;
}

// Checks every text before the first send, then runs up to three independent writes: service code,
// owner, device identifier. A refused write does not stop the later ones, so false can mean that
// some were carried out. Each accepted code or identifier moves from its new field to the current
// one in edits, and a repeated call does not send it again.
bool DeviceCommands::WriteGeneralInfo(ProtectionEdits& edits, const QString& ownerName,
                                      const QString& ownerAddress) {
    if (!m_Dialogue.Opened()) {
        AddLine("...");
        return false;
    }
    // A new code of any length but four, or one equal to the current code, means no change and is
    // not reported.
    const bool newCode =
        edits.newServiceCode.size() == 4 && edits.newServiceCode != edits.serviceCode;
    const bool newId = edits.newDeviceId.size() == 4 && edits.newDeviceId != edits.deviceId;
    QString reason = CheckCommandText("Omistajan osoite", ownerAddress);
    if (reason.isEmpty())
        reason = CheckCommandText("Omistajan nimi", ownerName);
    if (reason.isEmpty())
        reason = CheckFourCharacters("Huoltokoodi", edits.serviceCode);
    if (reason.isEmpty() && newCode)
        reason = CheckFourCharacters("Uusi huoltokoodi", edits.newServiceCode);
    if (reason.isEmpty() && newId)
        reason = CheckFourCharacters("Uusi laitetunnus", edits.newDeviceId);
    if (!reason.isEmpty())
        return Refuse(reason);

    bool ok = true;
    // Follows the code the device holds at each moment. If 1234 is changed to 5678, the protection
    // command below carries 5678; if the change is refused, it still carries 1234.
    QString code = edits.serviceCode;
    if (newCode) {
        // The 7 is the parameter kServiceCode names; the two must stay the same.
        QByteArray answer = Send("PAR WR 7 " + edits.newServiceCode);
        if (Refused(answer)) {
            ok = Refuse(Failed(answer) ? QString(TextDialogue::ConnectionError)
                                       : "Huoltokoodin vaihto epäonnistui!");
        } else {
            edits.serviceCode = edits.newServiceCode;
            edits.newServiceCode.clear();
            code = edits.serviceCode;
        }
    }

    QByteArray answer = Send("ACO YLEISTIEDOT: / / " + ownerAddress + "/" + ownerName);
    if (Refused(answer))
        ok = Refuse(Failed(answer) ? QString(TextDialogue::ConnectionError)
                                   : "Omistajan tietojen kirjoitus epäonnistui!");

    if (newId) {
        QByteArray reply;
        for (int attempt = 0; attempt < kProtectionTries; ++attempt) {
            // The protection command restates the PIN along with the identifier and code, so the
            // current PIN is read from the device first, again on each try.
            QByteArray pinValue;
            if (!ReadParameter(kSimPin, pinValue)) {
                // Keeps the failure in reply, so that if no try gets past the PIN read, the check
                // after the loop reports a connection error.
                reply = TextDialogue::ConnectionError;
                continue;
            }
            reply = Send("ACO " + code + " SUOJAUS: LAITETUNNUS=" + edits.newDeviceId +
                         "/ HUOLTOKOODI=" + code + "/ PIN=" + TextDialogue::Decode(pinValue));
            // Only a failed connection is tried again. An answer that arrives ends the loop even
            // if it is a refusal, which is handled below.
            if (!Failed(reply))
                break;
        }
        if (Refused(reply)) {
            ok = Refuse(Failed(reply) ? QString(TextDialogue::ConnectionError)
                                      : "Laitetunnuksen vaihto epäonnistui!");
        } else {
            edits.deviceId = edits.newDeviceId;
            edits.newDeviceId.clear();
        }
    }
    return ok;
}

// The first check that fails gives the message, and nothing is sent until all have passed. An
// empty number is refused here with its own text.
bool DeviceCommands::WriteAlarmNumber(int n, const QString& number, const QString& name) {
    if (!m_Dialogue.Opened()) {
        AddLine("...");
        return false;
    }
    QString reason;
    if (n < 1 || n > 4)
        reason = "Hälytysnumeroita on neljä (1-4).";
    if (reason.isEmpty())
        reason = CheckCommandText("Hälytysnumeron nimi", name);
    if (reason.isEmpty())
        reason = number.isEmpty() ? QString("Hälytysnumero puuttuu.")
                                  : CheckPhoneNumber("Hälytysnumero", number);
    if (!reason.isEmpty())
        return Refuse(reason);
    // The code may have just changed in this conversation: the device knows the current one.
    QByteArray code;
    if (!ReadParameter(kServiceCode, code) || code.size() != 4)
        return Refuse(TextDialogue::ConnectionError);
    // The name comes before the number, separated by a blank, for example "ACO 1234 HÄL.NUMEROT:
    // nro2: HUOLTO +35840".
    QByteArray answer = Send("ACO " + TextDialogue::Decode(code) + " HÄL.NUMEROT: nro" +
                             QString::number(n) + ": " + name + " " + number);
    if (Refused(answer))
        return Refuse(Failed(answer) ? QString(TextDialogue::ConnectionError)
                                     : "Hälytysnumeron kirjoitus epäonnistui!");
    AddLine(name);
    AddLine(number);
    return true;
}

// Sends two commands, the centre entry and then the protection settings. If the second is refused
// the result is false, but the centre has already been written.
bool DeviceCommands::WriteSmsCentre(const QString& centreName, const QString& centreNumber,
                                    const QString& pin, const QString& deviceId,
                                    const QString& serviceCode) {
    if (!m_Dialogue.Opened()) {
        AddLine("...");
        return false;
    }
    QString reason = CheckCommandText("Viestikeskuksen nimi", centreName);
    if (reason.isEmpty())
        reason = CheckPhoneNumber("Viestikeskuksen numero", centreNumber);
    if (reason.isEmpty())
        reason = CheckPin(pin);
    if (reason.isEmpty())
        reason = CheckFourCharacters("Laitetunnus", deviceId);
    if (reason.isEmpty())
        reason = CheckFourCharacters("Huoltokoodi", serviceCode);
    if (!reason.isEmpty())
        return Refuse(reason);
    // The name is logged before anything is sent and the number only after the centre is accepted,
    // so a name alone in the log means the write did not get that far.
    AddLine(centreName);
    QByteArray code;
    if (!ReadParameter(kServiceCode, code) || code.size() != 4)
        return Refuse(TextDialogue::ConnectionError);
    // Holds the service code just read from the device, not the device identifier. It opens both
    // commands, while the serviceCode argument goes only into the Huoltokoodi field of the second.
    QString device = TextDialogue::Decode(code);
    QByteArray answer =
        Send("ACO " + device + " HÄL.NUM: nro5: " + centreName + " " + centreNumber);
    if (Refused(answer))
        return Refuse(Failed(answer) ? QString(TextDialogue::ConnectionError)
                                     : "Viestikeskuksen kirjoitus epäonnistui!");
    AddLine(centreNumber);
    answer = Send("ACO " + device + " SUOJAUS: LAITETUNNUS=" + deviceId +
                  "/ Huoltokoodi=" + serviceCode + "/ PIN=" + pin);
    if (Refused(answer))
        return Refuse(Failed(answer) ? QString(TextDialogue::ConnectionError)
                                     : "Suojauksen kirjoitus epäonnistui!");
    return true;
}

/*
 * Carries on a text dialogue with a controller over a borrowed hub connection, from opening to
 * release. Each fetch and write builds command texts and passes them to SendString, which does the
 * exchange with retries and unlocking and returns either the answer or the "Yhteysvirhe" text.
 * OpenDevice must run first, as the constructor does, because it sets the flags for openness,
 * identifier and code that most later calls test. A lost exchange stays recorded until the object
 * ends, so callers check Lost() after a fetch instead of relying on its return value alone.
 */
#include "setpoints/SettingsPicker.h"

#include "common/ClientConnection.h"
#include "common/Debug.h"
#include "common/TextExchange.h"
#include "platform/TextCodec.h"
#include "setpoints/SettingsReplies.h"

#include <chrono>
#include <span>
#include <thread>

namespace setpoints {

using common::pos1;

namespace {

constexpr int TextCommandVariable = 251;
constexpr int TextReplyVariable = 252;
constexpr int ReplyBufferSize = 256;

QByteArray Bytes(const QString& text) {
    return platform::ToWindows1252(text);
}

QString Text(const QByteArray& bytes) {
    return platform::FromWindows1252(bytes);
}

bool Holds(const QByteArray& text, const char* needle) {
    return text.contains(needle);
}

} // namespace

// Opening happens here, so a failure shows in the flags and the log, not as an exception. The
// connection and the log are kept by pointer and reference and must outlive the object; a null
// connection gives a dialogue that fails to open.
SettingsPicker::SettingsPicker(TClientConnection* connection, int busAddress, QString deviceId,
                               QString serviceCode, LogLines& log, Waits waits)
    : m_Log(log), m_Connection(connection), m_BusAddress(busAddress),
      m_ServiceCode(std::move(serviceCode)), m_DeviceId(std::move(deviceId)),
      m_Waits(std::move(waits)) {
    m_Open = OpenDevice();
}

// Works after an explicit CloseDevice too: the connected flag is then false and no second
// disconnect is sent.
SettingsPicker::~SettingsPicker() {
    std::string ignored;
    if (m_Connection != nullptr)
        m_Connection->GetDATA(DEVICE_TAKEN, ignored);
    CloseDevice();
}

void SettingsPicker::Pause(int ms) {
    if (m_Waits.pause)
        m_Waits.pause(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// SendString passes its command and answer through this before tracing, because both can contain
// the service code.
QByteArray SettingsPicker::Masked(const QByteArray& text) const {
    return common::MaskWholeTokens(text, Bytes(m_ServiceCode));
}

// Only m_Open is cleared. If the device did connect, m_DeviceConnected stays true and the
// destructor still releases it.
void SettingsPicker::FailureLines() {
    m_Open = false;
    Log(QStringLiteral("Virhe yhteyden avaamisessa!"));
    Log(QStringLiteral(" "));
    Log(QStringLiteral("Tarkista"));
    Log(QStringLiteral(" - onko Master/Slave ja laiteosoite valittu oikein?"));
    Log(QStringLiteral(" - varaako jokin muu sovellus COM-portin?"));
    Log(QStringLiteral(" - onvatko liukukytkimet oikeissa asennoissa?"));
}

bool SettingsPicker::OpenDevice() {
    QString line = QString::fromUtf8("Avataan yhteyttä laitteelle ") + m_DeviceId;
    if (m_BusAddress != 0)
        line += QStringLiteral(" osoitteeseen ") + QString::number(m_BusAddress);
    Log(line + QStringLiteral("..."));
    if (m_Connection != nullptr)
        m_Connection->SetDATA(DEVICE_TAKEN, "true");
    m_CodeOk = true;
    // The loop also tests the flag at its start, so calling this again on a connected object does
    // not add a second open to the hub's count.
    for (int attempt = 0; attempt < 2 && !m_DeviceConnected; ++attempt) {
        m_DeviceConnected = m_Connection != nullptr && m_Connection->DeviceConnect();
        if (!m_DeviceConnected)
            Log(QStringLiteral("..."));
    }
    if (!m_DeviceConnected) {
        FailureLines();
        return false;
    }
    // Set before the check, because the wrong-code branch below returns with the dialogue open;
    // the failing branches clear it again.
    m_Open = true;
    Log(QString::fromUtf8("Tarkistetaan yhteyttä..."));
    const QString command = QStringLiteral("ACO ") + m_ServiceCode + QStringLiteral(" SUOJA");
    const QByteArray reply = SendString(command);
    // An echo of the command, an empty answer and a lost exchange all mean that the controller did
    // not process the check.
    if (reply == Bytes(command) || reply.isEmpty() || reply == ConnectionError) {
        FailureLines();
        return false;
    }
    // A refused code leaves the dialogue open for reading and returns true. The identifier is not
    // compared in this case, so m_IdOk keeps its earlier value.
    if (pos1(reply, "Virhe!") >= 2) {
        m_CodeOk = false;
        return true;
    }
    // The code was accepted but the answer names another device, for instance SL03 when VX01 was
    // asked for. Closing the dialogue here keeps settings from being written to the wrong
    // controller.
    if (pos1(reply, "LAITETUNNUS=" + Bytes(m_DeviceId)) == 0) {
        m_IdOk = false;
        m_Open = false;
        return false;
    }
    m_IdOk = true;
    m_LastCode = m_ServiceCode;
    m_LastId = m_DeviceId;
    m_Open = true;
    Log(QStringLiteral("Yhteys avattu"));
    return true;
}

bool SettingsPicker::CloseDevice() {
    Log(QStringLiteral("Suljetaan yhteyttä..."));
    // Only the connect that succeeded is released: the hub counts the opens of every client, and
    // one release too many closes the serial link under another program.
    bool released = !m_DeviceConnected;
    for (int attempt = 0; attempt < 5 && !released; ++attempt)
        released = m_Connection != nullptr && m_Connection->DeviceDisconnect();
    // The connected flag stays set on failure, so a later call, such as the destructor's, tries
    // the release again.
    if (!released) {
        Log(QStringLiteral("Yhteyden sulkeminen epäonnistui!"));
        return false;
    }
    m_DeviceConnected = false;
    m_Open = false;
    Log(QStringLiteral("Yhteys suljettu"));
    return true;
}

// The bytes must already end with one zero; this adds the second. The index is the bus address
// times 256, so for address 3 the text goes to 768 + 251 = 1019.
bool SettingsPicker::WriteCommand(uint16_t index, const QByteArray& bytes) {
    if (m_Connection == nullptr)
        return false;
    QByteArray data = bytes;
    data.append('\0'); // the text's zero byte and one more
    bool written = false;
    for (int attempt = 0; attempt < 5 && !written; ++attempt)
        written = m_Connection->SetSNVT(index + TextCommandVariable, data.constData(),
                                        static_cast<int>(data.size()));
    return written;
}

// The buffer must hold ReplyBufferSize bytes. Its last byte is never offered for reading, so a
// zeroed buffer stays terminated. *length is the received size, which may run past the text's
// zero, and is left untouched when the read fails.
bool SettingsPicker::ReadReply(uint16_t index, uint8_t* buffer, int* length) {
    if (m_Connection == nullptr)
        return false;
    int got = 0;
    if (!m_Connection->GetSNVT(index + TextReplyVariable,
                               std::span<uint8_t>(buffer, ReplyBufferSize - 1), got))
        return false;
    *length = got;
    int chars = 0;
    while (chars < got && buffer[chars] != 0)
        ++chars;
    // An answer shorter than two characters counts as no answer, which makes the exchange recover
    // and try again.
    return chars >= 2;
}

// A best effort between tries: the answer is read and dropped and the result is true even if no
// write succeeded. Whether it helped shows only in the next try of the exchange.
bool SettingsPicker::UnlockDevice(uint16_t index) {
    QByteArray command = Bytes(QStringLiteral("UNLOCK ") + m_DeviceId + " " + m_ServiceCode);
    command.append('\0');
    for (int attempt = 0; attempt < 3; ++attempt)
        if (WriteCommand(index, command))
            break;
    uint8_t buffer[ReplyBufferSize] = {};
    int length = 0;
    ReadReply(index, buffer, &length);
    return true;
}

QByteArray SettingsPicker::SendString(const QString& command) {
    const QByteArray plain = Bytes(command);
    DEBUG_Trace(__FILE__, __LINE__, "SendString: %s", Masked(plain).constData());
    // Nothing is written for a command that is too long, but it counts as lost so that callers do
    // not take it for a success. The limit is checked in Windows-1252 bytes.
    if (plain.size() > MaxCommandLength) {
        m_Lost = true;
        DEBUG_Trace(__FILE__, __LINE__, "Response: %s (command too long)", ConnectionError);
        return ConnectionError;
    }
    QByteArray buffer = platform::ToDeviceLetters(plain);
    buffer.append('\0');
    const uint16_t index = static_cast<uint16_t>(m_BusAddress * 256);
    uint8_t reply[ReplyBufferSize] = {};
    int length = 0;
    // The steps refer to local variables of this call, which holds because the exchange finishes
    // before the function returns.
    common::ExchangeSteps steps;
    steps.write = [&] { return WriteCommand(index, buffer); };
    steps.read = [&] {
        // Each read starts from an empty buffer and length, so a failed try leaves nothing behind
        // that could pass for the next answer.
        std::fill(std::begin(reply), std::end(reply), 0);
        length = 0;
        return ReadReply(index, reply, &length) && reply[0] != 0;
    };
    auto recover = [&] {
        UnlockDevice(index);
        Pause(10);
    };
    steps.afterFailedRead = recover;
    steps.afterFailedWrite = recover;
    QByteArray result;
    if (common::ExchangeInPasses(steps)) {
        QByteArray raw;
        // The answer is cut at its first zero before the letters are mapped back, so trailing
        // bytes never reach the callers.
        for (int i = 0; i < length && i < ReplyBufferSize && reply[i] != 0; ++i)
            raw.append(static_cast<char>(reply[i]));
        result = platform::FromDeviceLetters(raw);
    } else {
        m_Lost = true;
        result = ConnectionError;
    }
    DEBUG_Trace(__FILE__, __LINE__, "Response: %s", Masked(result).constData());
    return result;
}

// Two tests are needed: the search is case-sensitive, and "Yhteysvirhe" has a small v, so looking
// for "Virhe" does not find it.
bool SettingsPicker::IsFailed(const QByteArray& reply) const {
    return Holds(reply, "Virhe") || reply == ConnectionError;
}

// Works in two rounds: first the function names, page by page, then one definition line for each
// name. The return value counts names, so it can be larger than the number of lines added to out
// when a definition is refused or lost.
int SettingsPicker::FetchFunctions(QStringList& out) {
    if (!m_Open)
        return 0;
    Log(QStringLiteral("Tarkistetaan laitteen ohjelmointi..."));
    QList<QByteArray> names;
    for (int page = 0; page <= 98; ++page) {
        QByteArray reply = SendString(common::PageCommand(page, "TOIMINNOT", false));
        Dot();
        if (Holds(reply, "#NA") || Holds(reply, "Ei toimintoja") || Holds(reply, "Virhe"))
            break;
        if (reply == ConnectionError) {
            Log(ConnectionError);
            break;
        }
        // The continuation mark and "(#)" are removed first, so that they cannot be taken for
        // parts of a name.
        reply.replace(" ...jatkuu...", "");
        reply.replace("(#)", "");
        names.append(common::FunctionNames(reply));
    }
    const QByteArray prefix = Bytes("ACO " + m_ServiceCode + " OHJELMOINTI: ");
    for (const QByteArray& name : names) {
        QByteArray reply = SendString("ACO " + m_ServiceCode + " OHJELMOINTI " + Text(name));
        Dot();
        if (Holds(reply, "#NA") || Holds(reply, "Virhe"))
            break;
        if (reply == ConnectionError) {
            Log(ConnectionError);
            break;
        }
        // With code 4826, "ACO 4826 OHJELMOINTI: TK-01 Lämmitys=M1F01R1F29" is reduced to "TK-01
        // Lämmitys=M1F01R1F29".
        reply.replace(prefix, "");
        reply.replace("(#)", "");
        out.append(Text(reply));
    }
    return static_cast<int>(names.size());
}

// Returns the size of rows, which includes whatever the caller left in it. A lost exchange returns
// 0 even though rows may already hold earlier parts, so the count and the vector can disagree.
int SettingsPicker::FetchSettings(const QString& page, std::vector<Setting>& rows) {
    if (!m_Open)
        return 0;
    Log(QStringLiteral("Haetaan asetusarvoja..."));
    const QByteArray pageBytes = Bytes(page);
    // With an accepted code p jumps to 1 and only the pass with the code runs. With a wrong code,
    // pass 0 reads without the code, then pass 1 logs the wrong code and ends.
    for (int p = 0; p < 2; ++p) {
        if (m_CodeOk)
            p = 1;
        QString base;
        if (p == 0) {
            base = QStringLiteral("ASET ") + page;
        } else if (m_CodeOk) {
            base = m_ServiceCode + QStringLiteral(" ASET ") + page;
        } else {
            Log(QString::fromUtf8("HUOLTOKOODI ON VÄÄRÄ!"));
            break;
        }
        QByteArray previous;
        for (int part = 0; part < 50; ++part) {
            // Part 0 has no number and leaves two blanks, "ACO  4826 ASET TK-01"; the next part is
            // "ACO 1 4826 ASET TK-01". Parts are asked for until one says that there is nothing
            // more.
            const QString command = QStringLiteral("ACO ") +
                                    (part >= 1 ? QString::number(part) : QString()) +
                                    QStringLiteral(" ") + base;
            QByteArray reply = SendString(command);
            if (Holds(reply, "Virhe! Huoltokoodi"))
                reply = SendString(command); // asked once more
            if (Holds(reply, ": Ei asetuksia") || Holds(reply, "#NA") || Holds(reply, "Virhe!"))
                break;
            if (Holds(reply, ConnectionError)) {
                Log(ConnectionError);
                return 0;
            }
            Dot();
            ReadSettingsPart(reply, pageBytes, rows);
            previous = reply;
        }
        if (m_CodeOk)
            break;
    }
    NormalizeUnits(rows);
    return static_cast<int>(rows.size());
}

// Fills each command greedily in item order and repeats the head in every one. An empty item list
// also gives an empty result but leaves *tooLong alone, so callers must filter out empty lists
// before they read an empty result as an item that does not fit.
QStringList SettingsPicker::SplitCommands(const QString& head, const QStringList& items,
                                          int* tooLong) {
    QStringList commands;
    QString current = head;
    bool holdsItems = false;
    for (int i = 0; i < items.size(); ++i) {
        const QString piece = items[i] + u' ';
        // Checked against the head alone, since a new command cannot give the item more room. With
        // a 20-character head, an item may have 228 characters plus its blank. One misfit refuses
        // the whole list, so nothing is sent in part.
        if (head.size() + piece.size() > MaxCommandLength) {
            if (tooLong)
                *tooLong = i;
            return {};
        }
        if (current.size() + piece.size() > MaxCommandLength) {
            commands.append(current);
            current = head;
        }
        current += piece;
        holdsItems = true;
    }
    if (holdsItems)
        commands.append(current);
    return commands;
}

// Stops at the first command that still fails after maxSends tries. Earlier commands have taken
// effect by then, so false can mean a partly changed page.
bool SettingsPicker::WriteAll(const QStringList& commands, int maxSends) {
    for (const QString& command : commands) {
        bool done = false;
        for (int send = 0; send < maxSends && !done; ++send) {
            done = !IsFailed(SendString(command));
            Dot();
        }
        if (!done)
            return false;
    }
    return true;
}

bool SettingsPicker::WriteSettings(const QString& page, const QStringList& items) {
    // Nothing to send is a success even on a closed dialogue, because this comes before the
    // Accepted() test.
    if (items.isEmpty())
        return true;
    if (!Accepted())
        return false;
    Log(QStringLiteral("Muutetaan asetusarvoja..."));
    QStringList real;
    for (const QString& item : items)
        if (item != u"=")
            real.append(item);
    if (real.isEmpty())
        return true;
    int tooLong = -1;
    const QStringList commands =
        SplitCommands("ACO " + m_ServiceCode + " ASET: " + page + ": ", real, &tooLong);
    // The list is not empty here, so an empty result can only come from an item that is too long,
    // and tooLong is a valid index.
    if (commands.isEmpty()) {
        Log(page + QString::fromUtf8(": asetus ") + real[tooLong] +
            QString::fromUtf8(" on liian pitkä lähetettäväksi."));
        return false;
    }
    return WriteAll(commands, 4);
}

int SettingsPicker::FetchMeasurements(std::vector<Setting>& rows) {
    if (!m_Open)
        return 0;
    Log(QStringLiteral("Haetaan muutettavia mittauksia..."));
    // The wrong code is only reported; the request still goes out and the controller's refusal
    // ends the loop.
    if (!m_CodeOk)
        Log(QString::fromUtf8("HUOLTOKOODI ON VÄÄRÄ!"));
    for (int part = 0; part < 50; ++part) {
        const QByteArray reply = SendString(QStringLiteral("ACO ") + QString::number(part) + " " +
                                            m_ServiceCode + QStringLiteral(" MITT"));
        if (Holds(reply, "#NA") || Holds(reply, "Virhe!"))
            break;
        if (Holds(reply, ConnectionError))
            return 0;
        Dot();
        if (!ReadMeasurementsPart(reply, rows))
            break;
    }
    NormalizeUnits(rows);
    return static_cast<int>(rows.size());
}

bool SettingsPicker::WriteMeasurements(const QString& group, const QStringList& items) {
    if (!Accepted())
        return false;
    Log(QStringLiteral("Muutetaan mittauksia..."));
    QStringList real;
    for (const QString& item : items) {
        const qsizetype equals = item.indexOf(u'=');
        // Items without "=" or with nothing after it are dropped, so a cleared field such as
        // "ALARAJA=" leaves the controller's value unchanged.
        if (equals >= 0 && equals != item.size() - 1)
            real.append(item);
    }
    if (real.isEmpty())
        return true;
    int tooLong = -1;
    const QStringList commands =
        SplitCommands("ACO " + m_ServiceCode + " MITTA: " + group + ": ", real, &tooLong);
    if (commands.isEmpty()) {
        Log(group + QString::fromUtf8(": arvo ") + real[tooLong] +
            QString::fromUtf8(" on liian pitkä lähetettäväksi."));
        return false;
    }
    return WriteAll(commands, 5);
}

bool SettingsPicker::FetchOwner(QString* owner, QString* address) {
    Log(QStringLiteral("Haetaan omistajaa..."));
    const QByteArray ownerCommand = "PAR RD 10";
    QByteArray ownerReply;
    // A busy controller echoes the command until it has the answer.
    for (int attempt = 0; attempt < 5; ++attempt) {
        ownerReply = SendString(QString::fromLatin1(ownerCommand));
        Dot();
        if (m_Waits.whileWaiting)
            m_Waits.whileWaiting();
        if (ownerReply != ownerCommand)
            break;
        // No pause follows the last try, so an echoing controller costs at most four waits of one
        // second.
        if (attempt < 4)
            Pause(1000);
    }
    Log(QStringLiteral("Haetaan osoitetta..."));
    const QByteArray addressCommand = "PAR RD 8";
    const QByteArray addressReply = SendString(QString::fromLatin1(addressCommand));
    Dot();
    if (owner)
        *owner = OwnerText(ownerReply, ownerCommand, QStringLiteral("Omistaja"));
    if (address)
        *address = OwnerText(addressReply, addressCommand, QStringLiteral("Osoite"));
    // True whatever the answers were; a lost exchange shows only in Lost(). Either pointer may be
    // null when that text is not wanted.
    return true;
}

// Relays that no answer mentions are left to what the caller passed in, and the result is true
// even when the exchange was lost.
bool SettingsPicker::FetchRelays(Relays& relays) {
    Log(QStringLiteral("Haetaan releiden asetuksia..."));
    for (int part = 0; part <= 3; ++part) {
        const QString command =
            part == 0 ? "ACO " + m_ServiceCode + " MITT R"
                      : "ACO " + QString::number(part) + " " + m_ServiceCode + " MITT R";
        const QByteArray reply = SendString(command);
        if (Holds(reply, "#NA") || reply == ConnectionError)
            break;
        for (int k = 0; k < RelayCount; ++k)
            Dot();
        ReadRelaysPart(reply, relays);
    }
    return true;
}

bool SettingsPicker::WriteRelays(const Relays& relays) {
    if (!Accepted())
        return false;
    Log(QString::fromUtf8("Viedään releiden asetukset..."));
    bool ok = true;
    // Relays are numbered from 1 on the wire and from 0 in the array: index 3 with {"7", "1"} is
    // sent as R4 with delay 7 and inversion 1.
    for (int k = 1; k <= RelayCount; ++k) {
        const RelaySetting& relay = relays[static_cast<size_t>(k - 1)];
        if (relay.Delay.isEmpty() && relay.Invert.isEmpty())
            continue;
        Dot();
        const QByteArray reply =
            SendString("ACO " + m_ServiceCode + " MITTA: R" + QString::number(k) +
                       QString::fromUtf8(" : PÄÄSTÖHID=") + relay.Delay +
                       QStringLiteral(" INVERTOINTI=") + relay.Invert);
        // A refused relay is logged with the controller's answer and the rest are still sent, each
        // just once, so false means that at least one failed.
        if (IsFailed(reply)) {
            Log(QStringLiteral("R") + QString::number(k) + QStringLiteral(": ") + Text(reply));
            ok = false;
        }
    }
    return ok;
}

// Clearing m_Open blocks further writes and the fetches that test it, while the device stays
// connected until CloseDevice or the destructor releases it.
void SettingsPicker::ReportErrors() {
    m_Open = false;
    Log(QString());
    Log(QString::fromUtf8("Yhteydessä esiintyi virheitä."));
    Log(QStringLiteral("Tarkista muuttuivatko arvot."));
}

} // namespace setpoints

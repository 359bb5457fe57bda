/*
 * Carries text commands to a controller through the hub link and brings back its answers, keeping
 * a masked log on the way. OpenKvproto connects the device and checks the service code and
 * identifier, SendString does each exchange, FetchPages repeats it for lists, and CloseKvproto
 * releases the device. A command goes from QString to Windows-1252 to the controller's letters,
 * and an answer comes back the opposite way. Codes seen in either direction are collected in
 * m_Secrets before the text is logged, so that order must be kept.
 */
#include "designer/connection/TextDialogue.h"

#include "common/ClientConnection.h"
#include "common/TextExchange.h"
#include "platform/TextCodec.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Changes only ASCII letters and leaves other Windows-1252 bytes alone. The length stays the same,
// so a position found in the result is valid in the original too.
QByteArray Upper(const QByteArray& bytes) {
    QByteArray upper = bytes;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// Replaces every occurrence of keyword, in any letter case, by token.
void ReplaceNoCase(QByteArray& text, const QByteArray& keyword, const QByteArray& token) {
    // The upper-case copy is searched and gets the same replacements as the text, which keeps
    // positions equal in both. The search goes on after the inserted token, so a token is never
    // replaced again.
    QByteArray upper = Upper(text);
    QByteArray key = Upper(keyword);
    qsizetype at = upper.indexOf(key);
    while (at >= 0) {
        text.replace(at, key.size(), token);
        upper.replace(at, key.size(), token);
        at = upper.indexOf(key, at + token.size());
    }
}

QByteArray WithoutNuls(QByteArray bytes) {
    bytes.replace(QByteArray(1, '\0'), QByteArray());
    return bytes;
}

} // namespace

// Order matters: SUOJAUS must come before SUOJA, or "SUOJAUS" would turn into "$SJUS" instead of
// "$SJS".
const TextDialogue::LogToken TextDialogue::LogTokens[6] = {
    {"SUOJAUS", "$SJS"},    {"SUOJA", "$SJ"},  {"HUOLTOKOODI", "$HK"},
    {"LAITETUNNUS", "$LT"}, {"UNLOCK", "$UL"}, {"OHJELMOINTI", "$OH"},
};

// The link is not owned and may be null; the methods that use it check for that. The fields are
// held by reference and read anew at each use, so they must outlive the dialogue, while the
// service code is fixed here.
TextDialogue::TextDialogue(TClientConnection* link, DeviceFields& fields, QString serviceCode,
                           Callbacks callbacks)
    : m_Link(link), m_Fields(fields), m_ServiceCode(std::move(serviceCode)),
      m_Callbacks(std::move(callbacks)) {}

TextDialogue::~TextDialogue() = default;

void TextDialogue::Progress(const QString& line) {
    if (m_Callbacks.progress)
        m_Callbacks.progress(line);
}

void TextDialogue::Busy(bool on) {
    if (m_Callbacks.busy)
        m_Callbacks.busy(on);
}

QByteArray TextDialogue::Encode(const QString& text) {
    return platform::ToWindows1252(text);
}

QString TextDialogue::Decode(const QByteArray& bytes) {
    return platform::FromWindows1252(bytes);
}

QByteArray TextDialogue::ToDevice(const QByteArray& windows1252) {
    return platform::ToDeviceLetters(windows1252);
}

QByteArray TextDialogue::FromDevice(const QByteArray& device) {
    return platform::FromDeviceLetters(device);
}

bool TextDialogue::IsConnectionError(const QByteArray& answer) {
    return answer.startsWith(ConnectionError);
}

// The number is set to 0 first, so a failed read leaves 0 and not the number of an earlier read.
bool TextDialogue::ReadComNumber() {
    std::string text;
    m_ComNumber = 0;
    if (m_Link == nullptr || !m_Link->GetDATA(COM_PORT, text))
        return false;
    bool ok = false;
    int n = QString::fromStdString(text).trimmed().toInt(&ok);
    if (!ok)
        return false;
    m_ComNumber = n;
    return true;
}

// An earlier log is closed before the file is truncated. The mode given to open counts only when
// the file is created, so fchmod sets it on a file that already exists. m_LogPath is set even when
// this fails.
bool TextDialogue::CreateLog(const QString& folder) {
    CloseLog();
    m_LogPath = QDir(folder).filePath(LogFileName);
    QByteArray path = QFile::encodeName(m_LogPath);
    // The log quotes the conversation with the controller: only its owner may read it.
    int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        return false;
    }
    // From here the FILE owns the descriptor and closes it; that is why only the failed fdopen
    // above needs an explicit close.
    m_LogFile.reset(file);
    return true;
}

void TextDialogue::CloseLog() {
    m_LogFile.reset();
}

// Zero bytes and outer blanks are dropped, so the code matches wherever it appears in a text.
// Empty values are ignored, as they would give an empty search text.
void TextDialogue::AddSecret(QByteArray secret) {
    secret = WithoutNuls(secret).trimmed();
    if (secret.isEmpty() || m_Secrets.contains(secret))
        return;
    m_Secrets.append(secret);
}

// Codes and PINs travel in protection commands and answers, in writes of variables 7 (service
// code) and 154 (SIM PIN) and in the answers to their reads; each one seen is masked from then on.
void TextDialogue::LearnSecrets(const QByteArray& command, const QByteArray& answer) {
    // Trimmed the same way as the command itself below, so the prefix length cuts both at the same
    // place. The blank at the end of each prefix keeps "PAR WR 70 1" from counting as variable 7.
    QByteArray upperCommand = Upper(WithoutNuls(command)).trimmed();
    for (const char* prefix : {"PAR WR 7 ", "PAR WR 154 "})
        if (upperCommand.startsWith(prefix))
            AddSecret(WithoutNuls(command).trimmed().mid(qsizetype(strlen(prefix))));
    // The answer may be the bare value or have words before it, so both the whole text and its
    // last word are kept: "PAR 5678" gives 5678.
    if (!answer.isEmpty() && (upperCommand == "PAR RD 7" || upperCommand == "PAR RD 154")) {
        QByteArray value = WithoutNuls(answer);
        value.replace("PAR ", "");
        value = value.trimmed();
        AddSecret(value);
        qsizetype blank = value.lastIndexOf(' ');
        if (blank >= 0)
            AddSecret(value.mid(blank + 1));
    }
    // Finds each "key=value" in both texts, in any letter case. The value ends at a slash, blank,
    // zero byte or the end: "HUOLTOKOODI=1234/ PIN=2468" gives 1234 and 2468.
    for (const QByteArray& text : {command, answer}) {
        QByteArray upper = Upper(text);
        for (const char* key : {"HUOLTOKOODI=", "PIN="}) {
            qsizetype at = upper.indexOf(key);
            while (at >= 0) {
                qsizetype start = at + qsizetype(strlen(key));
                qsizetype end = start;
                while (end < text.size() && text[end] != '/' && text[end] != ' ' &&
                       text[end] != '\0')
                    ++end;
                AddSecret(text.mid(start, end - start));
                at = upper.indexOf(key, end);
            }
        }
    }
}

// Cuts the text at its first zero byte, masks the codes, then shortens the keywords. The codes
// held in the fields are added at each call, so one changed during the conversation is masked from
// the next entry on.
QByteArray TextDialogue::LogText(const QByteArray& text) {
    QByteArray entry = text;
    qsizetype nul = entry.indexOf('\0');
    if (nul >= 0)
        entry.truncate(nul);
    QList<QByteArray> needles = m_Secrets;
    for (const QString& s : {m_ServiceCode, m_Fields.NewServiceCode(), m_Fields.Pin()}) {
        QByteArray b = Encode(s);
        if (!b.isEmpty())
            needles.append(b);
    }
    // Longest first, so that a secret holding another is masked whole.
    std::sort(needles.begin(), needles.end(),
              [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
    for (const QByteArray& needle : needles)
        entry = common::MaskWholeTokens(entry, needle);
    for (const LogToken& t : LogTokens)
        ReplaceNoCase(entry, t.keyword, t.token);
    return entry;
}

// Does nothing without an open log, so callers need not check. Numbers are written without leading
// zeros, and the last part of the time is hundredths: 987 ms gives 98.
void TextDialogue::WriteLog(const QByteArray& text) {
    if (!m_LogFile)
        return;
    QDateTime now = QDateTime::currentDateTime();
    QDate d = now.date();
    QTime t = now.time();
    QByteArray line = QByteArray::number(d.day()) + '.' + QByteArray::number(d.month()) + '.' +
                      QByteArray::number(d.year()) + '\t' + QByteArray::number(t.hour()) + ':' +
                      QByteArray::number(t.minute()) + '.' + QByteArray::number(t.second()) + '.' +
                      QByteArray::number(t.msec() / 10) + '\t' + LogText(text) + "\r\n";
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), m_LogFile.get());
    // Flushed after each entry, so that the entries so far reach the file even if the program ends
    // abruptly.
    std::fflush(m_LogFile.get());
}

bool TextDialogue::WriteCommand(uint16_t indexBase, const QByteArray& bytes) {
    if (m_Link == nullptr)
        return false;
    return m_Link->SetSNVT(indexBase + 251, bytes.constData(), static_cast<int>(bytes.size()));
}

// On entry length need not be set by the rule here, but callers pass the buffer size; on return it
// is what the link reported. An answer counts only with at least two characters before its zero
// byte, so "x" is a failure and "OK" is not.
bool TextDialogue::ReadReply(uint16_t indexBase, uint8_t* buffer, int& length) {
    if (m_Link == nullptr)
        return false;
    if (!m_Link->GetSNVT(indexBase + 252, std::span<uint8_t>(buffer, AnswerBufferSize), length))
        return false;
    int chars = 0;
    while (chars < length && buffer[chars] != 0)
        ++chars;
    return chars >= 2;
}

// Goes straight to WriteCommand, not through SendString, so an unlock during a retry cannot start
// another retry. The answer is read but not judged, and the result is always true. Only a failed
// write leaves a log entry.
bool TextDialogue::UnlockDevice(uint16_t indexBase) {
    QString text = "UNLOCK " + m_Fields.DeviceId() + " " + m_ServiceCode;
    QByteArray command = ToDevice(Encode(text));
    command.append('\0');
    if (!WriteCommand(indexBase, command))
        WriteLog(QByteArray("UL"));
    uint8_t answer[AnswerBufferSize] = {};
    int length = AnswerBufferSize;
    ReadReply(indexBase, answer, length);
    return true;
}

// Order of the checks: an interrupted dialogue returns at once, then the window is shown, then the
// length is tested in Windows-1252 bytes. An empty result therefore means that nothing was sent,
// while a failed exchange gives ConnectionError without a zero byte.
QByteArray TextDialogue::SendString(const QString& text) {
    if (m_Interrupted)
        return QByteArray();
    if (m_Callbacks.show)
        m_Callbacks.show();
    QByteArray plain = Encode(text);
    if (plain.size() > MaxCommandLength) {
        Progress(QString("Komento on liian pitkä (%1 merkkiä, enintään %2), sitä ei lähetetty!")
                     .arg(plain.size())
                     .arg(MaxCommandLength));
        WriteLog(QByteArray("Command too long (") + QByteArray::number(plain.size()) +
                 " characters), not sent");
        return QByteArray();
    }
    QByteArray command = ToDevice(plain);
    command.append('\0');
    // Before the TX entry, so that a code first seen in this command is already masked there.
    LearnSecrets(plain, QByteArray());
    WriteLog(QByteArray("TX: ") + plain);

    // Each bus address has a block of 256 variables: address 3 gives base 768, so commands go to
    // 1019 and answers come from 1020.
    const uint16_t indexBase = static_cast<uint16_t>(m_BusAddress * 256);
    uint8_t answer[AnswerBufferSize] = {};
    int length = 0;
    common::ExchangeSteps steps;
    steps.write = [&] { return WriteCommand(indexBase, command); };
    steps.read = [&] {
        // The buffer and length are reset for each attempt, so nothing of a rejected answer is
        // left over in the next one.
        std::fill(std::begin(answer), std::end(answer), 0);
        length = AnswerBufferSize;
        return ReadReply(indexBase, answer, length) && answer[0] != 0;
    };
    steps.afterFailedRead = [&] {
        UnlockDevice(indexBase);
        Pause(10);
    };
    steps.afterFailedWrite = [&] {
        WriteLog(QByteArray("Error in reading data. Re try!"));
        UnlockDevice(indexBase);
        Pause(100);
    };
    steps.giveUp = [&] { WriteLog(QByteArray("Error in reading data")); };
    if (!common::ExchangeInPasses(steps))
        return QByteArray(ConnectionError);

    QByteArray result;
    // Copies up to and including the first zero byte and drops whatever follows it: "OK", 0, "xy"
    // gives three bytes.
    for (int i = 0; i < length && i < AnswerBufferSize; ++i) {
        result.append(static_cast<char>(answer[i]));
        if (answer[i] == 0)
            break;
    }
    result = FromDevice(result);
    LearnSecrets(plain, result);
    WriteLog(QByteArray("RX: ") + result);
    return result;
}

// The COM number in the entry is the one from the last ReadComNumber, or 0 if it was not called.
void TextDialogue::FailureLines() {
    m_Opened = false;
    Progress("Virhe yhteyden avaamisessa!");
    Progress(" ");
    Progress("Tarkista");
    Progress(" - onko Master/Slave ja laiteosoite valittu oikein?");
    Progress(" - varaako jokin muu sovellus COM-portin?");
    Progress(" - ovatko liukukytkimet oikeissa asennoissa?");
    WriteLog(QByteArray("kvproto open failed, COM") + QByteArray::number(m_ComNumber));
}

// Busy is turned on here and off only in CloseKvproto, so a failed open must be followed by
// CloseKvproto as well.
bool TextDialogue::OpenKvproto() {
    Busy(true);
    if (m_Link != nullptr)
        m_Link->SetDATA(DEVICE_TAKEN, "true");
    Progress("...");
    if (m_Link == nullptr || !m_Link->DeviceConnect()) {
        FailureLines();
        return false;
    }
    // Stays set when a check below fails, which makes CloseKvproto release the device in that case
    // too.
    m_DeviceConnected = true;
    m_Opened = true;
    Progress("Tarkistetaan yhteyttä...");
    QByteArray answer = SendString("ACO " + m_ServiceCode + " SUOJA");
    // The size includes the zero byte, so an answer needs at least three characters; "OK" has size
    // 3 and is rejected.
    if (IsConnectionError(answer) || answer.size() < 4) {
        WriteLog(QByteArray("Connection error"));
        FailureLines();
        return false;
    }
    // Only an error text after the first position means a wrong code. An answer that begins with
    // "Virhe!" goes on to the identifier check.
    if (pos1(answer, "Virhe!") > 1) {
        Progress("Huoltokoodi on väärä!");
        WriteLog(QByteArray("Service code error"));
        return false;
    }
    if (pos1(answer, "LAITETUNNUS=" + Encode(m_Fields.DeviceId())) == 0) {
        Progress("Laitetunnus on väärä!");
        WriteLog(QByteArray("Device ID error"));
        return false;
    }
    m_Opened = true;
    return true;
}

void TextDialogue::ReadDeviceTaken() {
    std::string ignored;
    if (m_Link != nullptr)
        m_Link->GetDATA(DEVICE_TAKEN, ignored);
}

bool TextDialogue::CloseKvproto() {
    Progress("Suljetaan yhteyttä...");
    // A device that was never connected counts as closed at once. Otherwise up to five attempts
    // are made; if all fail, m_DeviceConnected stays set and a later call tries again.
    bool closed = !m_DeviceConnected;
    for (int i = 0; i < 5 && !closed; ++i)
        closed = m_Link != nullptr && m_Link->DeviceDisconnect();
    if (closed) {
        m_DeviceConnected = false;
        m_Opened = false;
        Progress("Yhteys suljettu");
        WriteLog(QByteArray("kvproto closed"));
    } else {
        Progress("Yhteyden sulkeminen epäonnistui!");
        WriteLog(QByteArray("kvproto close failed"));
    }
    Busy(false);
    return closed;
}

TextDialogue::Pages TextDialogue::FetchPages(const QString& request, int maxPages, PageEnd end,
                                             bool numberFirstPage) {
    Pages result;
    for (int page = 0; page < maxPages; ++page) {
        QByteArray answer = SendString(PageCommand(page, request, numberFirstPage));
        // Tested before the connection error: an empty answer means a command that was too long or
        // an interrupted dialogue.
        if (answer.isEmpty()) {
            result.refused = true;
            return result;
        }
        if (IsConnectionError(answer)) {
            // A lost link answers no later page either: stop instead of trying them all.
            Progress(ConnectionError);
            result.connectionError = true;
            return result;
        }
        // The page holding "#NA" only marks the end and is not added to the result.
        if (pos1(answer, "#NA") > 0) {
            result.complete = true;
            return result;
        }
        // Must be read before the marker is removed from the answer below.
        bool continues = pos1(answer, " ...jatkuu...") > 0;
        answer.replace(" ...jatkuu...", "");
        answer.replace("(#)", "");
        result.pages.append(answer);
        // With NotAvailable a missing marker does not end the list; pages are asked for until
        // "#NA" or maxPages.
        if (!continues && end == PageEnd::NoContinuation) {
            result.complete = true;
            return result;
        }
    }
    // Reached when maxPages ran out: the pages are returned with complete false, so the caller can
    // tell that the list was cut.
    return result;
}

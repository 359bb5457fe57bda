// Bus devices, measurement transfers and the receiving status points B13-B19 on the controller.

#include "designer/connection/AnswerChecks.h"
#include "designer/connection/DeviceCommands.h"

#include <QRegularExpression>

using namespace answerchecks;

namespace {

// An upper bound on the pages asked for; the loop normally ends earlier, at a "#NA" answer or an
// empty list.
constexpr int kDeviceListPages = 99;
constexpr int kStatusPointPages = 20;
// Index k in the switch table stands for point B(13 + k), so index 0 is B13.
constexpr int kFirstStatusPoint = 13;
// Also an index into the device table, which must therefore have an entry at 255.
// FetchStatusBindings uses it as the receiver when the address given is 0.
constexpr int kMasterAddress = 255;

struct ModelType {
    const char* model;
    int type;
};
// Looked for in this order: "VX-20" would also match the start of longer model texts.
constexpr ModelType kModels[] = {{"VX-223", 4}, {"VX-221", 2}, {"VX-222", 3},
                                 {"VX-115", 5}, {"VX-310", 6}, {"VX-20", 7}};

// The run of decimal digits at position at (after blanks); -1 when there is none.
int DigitsAt(const QByteArray& text, qsizetype at, qsizetype* end = nullptr) {
    // Blanks are skipped here, so a caller may point straight behind a marker such as "Addr=".
    while (at < text.size() && text[at] == ' ')
        ++at;
    qsizetype stop = at;
    // At most nine digits are taken: 999999999 still fits an int, so toInt cannot overflow on a
    // long run.
    while (stop < text.size() && stop - at < 9 && text[stop] >= '0' && text[stop] <= '9')
        ++stop;
    // Set even when no digit was found; it then points behind the blanks.
    if (end)
        *end = stop;
    return stop == at ? -1 : text.mid(at, stop - at).toInt();
}

} // namespace

// Reads the paged identifier list and asks each listed device for its bus address, name and model.
// The work is done on a copy, so a lost connection half way leaves the caller's table as it was.
bool DeviceCommands::FetchBusDevices(BusDeviceTable& devices, const QString& masterId) {
    if (!m_Dialogue.Opened()) {
        AddLine("...");
        return false;
    }
    BusDeviceTable table = devices;
    // Names are kept on purpose of the later steps: an address that no device answers for loses
    // its identifier and type but not its name.
    for (auto& device : table) {
        device.deviceId.clear();
        device.deviceType = 0;
    }
    table[0].name.clear();
    table[0].deviceId = "Yhteislähetys (broadcast)";
    table[kMasterAddress] = {"Master", masterId, 6};
    AddLine("Haetaan laitteita...");

    static const QRegularExpression continues("\\.\\.\\.jatkuu\\.\\.\\.",
                                              QRegularExpression::CaseInsensitiveOption);
    for (int page = 0; page < kDeviceListPages; ++page) {
        QByteArray answer = Send(TextDialogue::PageCommand(page, "LAITTEET", false));
        // Failed and not Refused: an answer containing "Virhe" does not stop the reading here, a
        // missing one does.
        if (Failed(answer))
            return Refuse(TextDialogue::ConnectionError);
        if (answer.contains("#NA") || answer.contains("Ei laitteita"))
            break;
        // The continuation marker has to go before the text is cut into identifiers, or its
        // letters would be read as one.
        QString text = TextDialogue::Decode(answer).remove(continues);
        qsizetype colon = text.indexOf(':');
        if (colon >= 0 && Trimmed(TextDialogue::Encode(text.mid(colon + 1))).isEmpty())
            break;
        // Without a colon the index is -1 and mid(0) takes the whole text as the list.
        QByteArray list = Trimmed(TextDialogue::Encode(text.mid(colon + 1)));
        // Each round handles the identifier in the first four characters and then moves behind the
        // next '/'. A break in here ends this page's list; the outer loop still asks for the next
        // page.
        while (list.size() >= 4) {
            QByteArray id = list.left(4);
            QByteArray info = Send("485 INFO " + TextDialogue::Decode(id));
            if (Failed(info))
                return Refuse(TextDialogue::ConnectionError);
            qsizetype addr = info.indexOf("Addr=");
            if (addr < 0)
                break;
            int address = DigitsAt(info, addr + 5);
            if (address < 0)
                break;
            qsizetype slash = list.indexOf('/');
            QByteArray next = slash < 0 ? QByteArray() : list.mid(slash + 1);
            // The range check also guards the index into the table below: entries 0 and 255 were
            // filled in above and must not be overwritten by a device.
            if (address < 1 || address >= kMasterAddress) {
                // 0 and 255 are the broadcast and master entries, not devices.
                AddLine("Laitteen " + TextDialogue::Decode(id) + " väyläosoite " +
                        QString::number(address) + " ei kelpaa (1-254).");
            } else {
                // The marker has six characters, so for "Name=<Ulko>" from lands on the U and the
                // name becomes "Ulko". Without a closing '>' the name stays empty.
                QByteArray name;
                qsizetype open = info.indexOf("Name=<");
                qsizetype from = open >= 0 ? open + 6 : 5;
                qsizetype close = info.indexOf('>', from);
                if (close >= 0)
                    name = info.mid(from, close - from);
                int type = 0;
                for (const ModelType& m : kModels) {
                    if (info.contains(m.model)) {
                        type = m.type;
                        break;
                    }
                }
                // Type 0 means that no known model text was found. Such a device is reported in
                // the log but gets no entry in the table.
                if (type == 0) {
                    AddLine("Laitteen " + TextDialogue::Decode(id) + " tyyppi on tuntematon.");
                } else {
                    // The bus address is the index, so if two devices report the same address, the
                    // one listed later wins.
                    table[address] = {TextDialogue::Decode(name), TextDialogue::Decode(id), type};
                    AddLine(TextDialogue::Decode(id));
                }
            }
            // next still has its leading blank here: "AB12/ CD34" leaves " CD34", five characters,
            // and the trimming below drops the blank. A list ending in '/' leaves nothing and
            // stops.
            if (slash < 0 || next.size() < 5)
                break;
            list = Trimmed(next);
        }
    }
    devices = table;
    return true;
}

// Fills the table from the single answer to "485 BICT". For a device behind a bus address it
// returns true and leaves the transfers alone, so true does not prove that something was read.
bool DeviceCommands::FetchBusTransfers(BictTable& transfers) {
    // Transfers are kept by the device on the PC's cable only.
    if (m_Dialogue.BusAddress() != 0)
        return true;
    if (!m_Dialogue.Opened()) {
        AddLine("...");
        return false;
    }
    AddLine("Haetaan siirrettyjä mittauksia...");
    QByteArray answer = Send("485 BICT");
    if (Refused(answer))
        return Refuse(Failed(answer) ? QString(TextDialogue::ConnectionError)
                                     : "Mittausten siirtojen luku epäonnistui!");
    BictTable table = transfers;
    // A source address of 0 marks a free slot. switchIndex is carried over because the
    // controller's answer does not contain it.
    for (auto& t : table)
        t = {0, 0, 0, 0, t.switchIndex};
    answer = Trimmed(answer);
    // An answer that is too short or has no dot counts as an empty list: the caller gets a table
    // of free slots, not an error.
    if (answer.size() >= 13 && answer.contains('.')) {
        static const QRegularExpression entry("^(\\d{1,5})\\.(\\d{1,5}):(\\d{1,5})\\.(\\d{1,5})$");
        // The answer's first nine characters ("485 BICT:") are skipped whatever they hold.
        const QList<QByteArray> words = Trimmed(answer.mid(9)).split(' ');
        int k = 0;
        for (const QByteArray& word : words) {
            // Two blanks in a row make an empty word, which must not use up a slot.
            if (word.isEmpty())
                continue;
            if (k >= Tables::kBictCount)
                break;
            auto m = entry.match(QString::fromLatin1(word));
            // One malformed word rejects the whole answer, and the caller's table stays untouched.
            // A good one such as "12.3:4.56" gives source 12, variable 3, target 4, variable 56.
            if (!m.hasMatch())
                return Refuse("Mittausten siirtojen luku epäonnistui!");
            table[k].sourceAddress = m.captured(1).toInt();
            table[k].sourceNV = m.captured(2).toInt();
            table[k].targetAddress = m.captured(3).toInt();
            table[k].targetNV = m.captured(4).toInt();
            AddLine("...");
            ++k;
        }
    }
    transfers = table;
    return true;
}

// Joins the pages into one text, picks each point's entry out of it, asks separately for the
// point's function code and links the point to the transfer feeding it. The transfers passed in
// are searched for that link, so they have to be read first. A point with no entry keeps its
// previous values.
bool DeviceCommands::FetchStatusBindings(SwitchBictTable& switches, BictTable& transfers,
                                         int receivingAddress) {
    if (!m_Dialogue.Opened()) {
        AddLine("...");
        return false;
    }
    AddLine("Haetaan tilatietojen bindausten asetukset");
    QByteArray all;
    for (int page = 0; page < kStatusPointPages; ++page) {
        QByteArray answer = Send(
            TextDialogue::PageCommand(page, m_Dialogue.ServiceCode() + " MITTAUKSET B", false));
        if (Failed(answer))
            return Refuse(TextDialogue::ConnectionError);
        if (answer.contains("#NA"))
            break;
        qsizetype colon = answer.indexOf(':');
        if (colon < 0 || colon + 1 >= answer.size() - 1)
            continue;
        // Takes what lies between the colon and the answer's last character, which is dropped. The
        // check above skips pages where nothing would be left.
        QByteArray text = answer.mid(colon + 1, answer.size() - colon - 2);
        // A continued page begins with the marker; its first entry keeps its key.
        text.replace("...jatkuu...", "");
        text.replace("(#)", "");
        // The added separator closes the page's last entry; otherwise it would run into the first
        // entry of the next page.
        all += text + "/ ";
    }

    const int receiver = receivingAddress == 0 ? kMasterAddress : receivingAddress;
    SwitchBictTable newSwitches = switches;
    BictTable newTransfers = transfers;
    static const QRegularExpression asPos("asPos", QRegularExpression::CaseInsensitiveOption);
    for (int k = 0; k < Tables::kSwitchPointsPerBlock; ++k) {
        const int number = kFirstStatusPoint + k;
        // The key as a whole word: B13 must not be found inside B130.
        QRegularExpression key("(^|[\\s/])B" + QString::number(number) + "[\\s:]");
        QString allText = QString::fromLatin1(all);
        auto found = key.match(allText);
        if (!found.hasMatch())
            continue;
        QString pointText = allText.mid(found.capturedStart());
        // The match may begin on the '/' before the key, so the search for the closing one starts
        // at position 1.
        qsizetype slash = pointText.indexOf('/', 1);
        if (slash >= 0)
            pointText.truncate(slash);
        pointText.replace(asPos, " ");
        qsizetype inv = pointText.indexOf("INVERTOINTI=");
        if (inv < 0)
            break;
        QByteArray numbers = pointText.mid(inv + 12).toLatin1();
        int values[3] = {0, 0, 0};
        qsizetype at = 0;
        // The values are taken by position, not by label: "INVERTOINTI=1 NV-INDEKSI=42 BIT-NRO=3"
        // gives 1, 42 and 3. When the digits run out, DigitsAt returns -1 and the value becomes 0.
        for (int& value : values) {
            while (at < numbers.size() && !(numbers[at] >= '0' && numbers[at] <= '9'))
                ++at;
            value = std::max(0, DigitsAt(numbers, at, &at));
        }
        QByteArray qv = Send("IARC QV B" + QString::number(number));
        if (Failed(qv))
            return Refuse(TextDialogue::ConnectionError);
        qsizetype f = qv.indexOf(" F=");
        if (f < 0)
            continue;
        int fCode = std::max(0, DigitsAt(qv, f + 3));

        Tables::SWITCHBICT& sw = newSwitches[static_cast<size_t>(k)];
        sw.nvIndex = values[1];
        sw.bitNumber = values[2];
        sw.invert = values[0] != 0 ? 1 : 0;
        sw.fCode = fCode;
        // Cleared first, so a point without a matching transfer does not keep an old one. The
        // first matching slot wins.
        sw.inBict = Tables::BICT{};
        for (auto& t : newTransfers) {
            // A free slot feeds nothing, whatever its zero network variable.
            if (t.sourceAddress != 0 && (t.targetAddress == receiver || t.targetAddress == 0) &&
                t.targetNV == sw.nvIndex) {
                sw.inBict = t;
                t.switchIndex = k;
                break;
            }
        }
    }
    switches = newSwitches;
    transfers = newTransfers;
    return true;
}

// The checks run in order and the first reason found is the one shown. Nothing is sent until
// identifier, name and command length have passed.
bool DeviceCommands::NameBusDevice(const QString& deviceId, const QString& name) {
    if (!m_Dialogue.Opened()) {
        AddLine("...");
        return false;
    }
    QString reason = CheckFourCharacters("Laitetunnus", deviceId);
    const QString what = "Laitteen " + deviceId + " nimi";
    const QString command = "ACO LAITTEET: " + deviceId + " =" + name;
    if (reason.isEmpty())
        reason = CheckCommandText(what, name);
    if (reason.isEmpty())
        reason = CheckFits(what, name, command);
    if (!reason.isEmpty())
        return Refuse(reason);
    AddLine("Nimetään laitetta " + deviceId + "...");
    QByteArray answer = Send(command);
    // Refused covers both cases, so Failed is asked again to tell a lost connection from the
    // controller's own refusal.
    if (Refused(answer))
        return Refuse(Failed(answer) ? QString(TextDialogue::ConnectionError)
                                     : "Laitteen nimeäminen epäonnistui!");
    AddLine("Nimetty");
    return true;
}

// Puts the used slots into one command, each as "12.3:4.56 ", and leaves free slots out. Gaps are
// thus lost: reading the transfers back fills the table from index 0 without them.
bool DeviceCommands::WriteBusTransfers(const BictTable& transfers) {
    if (!m_Dialogue.Opened()) {
        AddLine("...");
        return false;
    }
    AddLine("Luodaan mittausten siirrot...");
    QString command = "485 BICT: ";
    for (const auto& t : transfers) {
        if (t.sourceAddress <= 0)
            continue;
        AddLine("...");
        command += QString("%1.%2:%3.%4 ")
                       .arg(t.sourceAddress)
                       .arg(t.sourceNV)
                       .arg(t.targetAddress)
                       .arg(t.targetNV);
    }
    // Checked before sending, so a list that is too long changes nothing on the controller.
    if (command.size() > TextDialogue::MaxCommandLength)
        return Refuse("Mittausten siirrot eivät mahdu yhteen komentoon (" +
                      QString::number(command.size()) + " merkkiä, enintään " +
                      QString::number(TextDialogue::MaxCommandLength) +
                      "): siirtoja ei kirjoitettu.");
    QByteArray answer = Send(command);
    if (Refused(answer))
        return Refuse(Failed(answer) ? QString(TextDialogue::ConnectionError)
                                     : "Mittausten siirtojen kirjoitus epäonnistui!");
    AddLine("Mittauksen siirrot valmiit.");
    return true;
}

// Sends one command for each point. A refusal stops the loop, but the points before it are already
// written. fCode and inBict are not sent.
bool DeviceCommands::WriteStatusBindings(const SwitchBictTable& switches) {
    if (!m_Dialogue.Opened()) {
        AddLine("...");
        return false;
    }
    AddLine("Asetetaan tilatietojen bindausten asetukset...");
    // The callback is optional; calling an empty std::function would throw.
    if (m_Conversation.processEvents)
        m_Conversation.processEvents();
    for (int k = 0; k < Tables::kSwitchPointsPerBlock; ++k) {
        AddLine("...");
        if (m_Conversation.processEvents)
            m_Conversation.processEvents();
        const Tables::SWITCHBICT& sw = switches[static_cast<size_t>(k)];
        QByteArray answer = Send("ACO " + m_Dialogue.ServiceCode() + " MITTA: B" +
                                 QString::number(kFirstStatusPoint + k) + " : " +
                                 "INVERTOINTI=" + QString::number(sw.invert ? 1 : 0) + " " +
                                 "NV-INDEKSI=" + QString::number(sw.nvIndex) + " " +
                                 "BIT-NRO=" + QString::number(sw.bitNumber) + " ");
        if (Refused(answer))
            return Refuse(Failed(answer) ? QString(TextDialogue::ConnectionError)
                                         : "Tilatiedon B" + QString::number(kFirstStatusPoint + k) +
                                               " asetusten kirjoitus epäonnistui!");
    }
    return true;
}

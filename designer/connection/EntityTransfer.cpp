// Function entities on the controller: writing one and fetching the whole list.

#include "common/TextExchange.h"
#include "designer/connection/DeviceCommands.h"

#include <QThread>

namespace {

QByteArray Bytes(const QString& text) {
    return TextDialogue::Encode(text);
}

// Positions count from 1 in the tests below, and a value below 1 means the needle is absent.
int pos1(const QByteArray& text, const QByteArray& needle) {
    return TextDialogue::pos1(text, needle);
}

bool Holds(const QByteArray& text, const QByteArray& needle) {
    return pos1(text, needle) > 0;
}

// Only the first occurrence is judged: a marker that first stands at position 19 does not count,
// even though the answer holds it.
bool AtPosition1To18(const QByteArray& text, const QByteArray& needle) {
    int p = pos1(text, needle);
    return p >= 1 && p <= 18;
}

// Works on its own copy of the text, so the caller's bytes keep their zeros.
QByteArray WithoutNuls(QByteArray text) {
    text.replace('\0', QByteArray());
    return text;
}

// These page counts bound the loops, so a list that never sends its "#NA" end mark still comes to
// an end.
constexpr int kProgramListPages = 50;
constexpr int kEntityListPages = 99;
// Counted over the whole search, not in a row: three pages with "Virhe" are passed over and the
// fourth ends it.
constexpr int kProgramListErrorPages = 4;
// The controller needs a moment between entity commands.
constexpr int kEntityPauseMs = 500;

} // namespace

// Turns the answer's text into one of the Entity codes. The first test that matches decides, so
// the particular refusals must stay ahead of the general "Virhe!" tests at the end.
int DeviceCommands::ClassifyEntityAnswer(const QByteArray& answer) {
    int lis = pos1(answer, "Lis");
    // Exactly one byte, whatever it is, may stand between "Lis" and "tty:". With "Lis" at 5, that
    // byte is at 8 and "tty:" must be at 9.
    if (lis > 0 && pos1(answer, "tty:") == lis + 4)
        return EntityAccepted;
    if (Holds(answer, Bytes("Virhe! OHJELMOINTI: Epäkelpo tarkenne:")))
        return EntityNameInvalid;
    if (AtPosition1To18(answer, "Muutettu:") || AtPosition1To18(answer, "Poistettu:"))
        return EntityAccepted;
    // A connection error shares this code with a taken name, so that ProgramEntity looks at the
    // program list in both cases. It tells the two apart by its own connectionError flag.
    if (Holds(answer, "Virhe! OHJELMOINTI: Tunnus varattu:") ||
        Holds(answer, TextDialogue::ConnectionError))
        return EntityNameTaken;
    if (Holds(answer, "Virhe! Huoltokoodi:"))
        return EntityCodeRefused;
    bool error = Holds(answer, "Virhe!");
    int equals = pos1(answer, "=");
    // The first '#' must come after the first '='. With '=' at 30, a '#' at 42 gives
    // EntityInvalid, while a first '#' at 10 does not.
    if (error && equals > 0 && pos1(answer, "#") > equals)
        return EntityInvalid;
    // This answer holds "Virhe!" and still counts as accepted, but only after none of the refusals
    // above has matched.
    if (error && Holds(answer, Bytes(": Ei käytössä")))
        return EntityAccepted;
    return EntityUnexpected;
}

// Reads the program list page by page until the entity turns up. connectionError must point to a
// bool: it is set to true on a connection error and otherwise left as the caller had it.
bool DeviceCommands::SearchProgramList(const QByteArray& entity, bool* connectionError) {
    int errorPages = 0;
    for (int page = 0; page < kProgramListPages; ++page) {
        QByteArray answer =
            Send(TextDialogue::PageCommand(page, m_Dialogue.ServiceCode() + "  OHJELMAT", false));
        if (answer.isEmpty())
            return false;
        if (TextDialogue::IsConnectionError(answer)) {
            // No later page will answer either.
            *connectionError = true;
            return false;
        }
        // Tested before the end mark, so the page that holds "#NA" is searched too. An entity of
        // one or two bytes is never looked for, as it would match unrelated text too easily.
        if (entity.size() > 2 && Holds(answer, entity))
            return true;
        if (Holds(answer, "#NA"))
            return false;
        if (Holds(answer, "Virhe") && ++errorPages >= kProgramListErrorPages)
            return false;
    }
    return false;
}

// Sends one entity command and returns its Entity code. The first character of entityText is a
// sign, '-' for a delete, and the names run from there to the first '=': "-AB = M1" is named "AB"
// in the messages.
int DeviceCommands::ProgramEntity(const QString& entityText) {
    if (!m_Dialogue.Opened()) {
        AddLine("...");
        return EntityNotOpen;
    }
    // The line names the entity by its names: the code text may be what is wrong.
    const QString what = "Toimintokokonaisuus " + entityText.mid(1).section('=', 0, 0).trimmed();
    const QString command = "ACO " + m_Dialogue.ServiceCode() + " " + entityText;
    // Both checks give an empty string when they have no objection. The second runs only if the
    // first passed, and nothing is sent once there is a reason.
    QString reason = CheckCommandText(what, entityText, true);
    if (reason.isEmpty())
        reason = CheckFits(what, entityText, command);
    if (!reason.isEmpty()) {
        Refuse(reason);
        return EntityUnexpected;
    }
    AddLine("Lähetetään: " + entityText + " ...");
    // Blocks the calling thread, so no events are handled during the pause.
    QThread::msleep(kEntityPauseMs);
    QByteArray answer = Send(command);
    int code = answer.isEmpty() ? EntityUnexpected : ClassifyEntityAnswer(answer);
    // Taken from the first answer. The list search may also set it later, and then the user sees
    // the connection text instead of the one about a taken name.
    bool connectionError = TextDialogue::IsConnectionError(answer);
    bool deleting = entityText.startsWith('-');
    // The answer may have been lost after the controller carried the command out: the entity
    // on the program list proves it, except for a delete, where it proves the opposite.
    if (code == EntityNameTaken && !deleting &&
        SearchProgramList(Bytes(entityText.mid(1)), &connectionError))
        code = EntityAccepted;

    if (code == EntityAccepted) {
        AddLine("Lähetetty");
        return code;
    }
    // Too short to be the controller's answer to this command (nothing, or nothing beyond its
    // "ACO"): no verdict is shown.
    if (answer.size() < pos1(answer, "ACO") + 4)
        return EntityUnexpected;
    // An answer that gets here has at least 5 bytes when "ACO" is at position 1, and at least 4
    // when "ACO" is absent.
    AddLine("Virhe!");
    switch (code) {
    case EntityNameTaken:
        AddLine(connectionError ? TextDialogue::ConnectionError : "Lyhytnimi on varattu!");
        break;
    case EntityCodeRefused:
        AddLine("Huoltokoodi on väärä!");
        break;
    case EntityInvalid: {
        // EntityInvalid is given only when the answer has a '=', so indexOf cannot return -1 here.
        // The part from '=' on is shown to the user.
        QByteArray rest = WithoutNuls(answer.mid(answer.indexOf('=')));
        AddLine("Konfiguraatio on virheellinen!" + TextDialogue::Decode(rest));
        break;
    }
    case EntityNameInvalid:
        AddLine("Lyhytnimi on epäkelpo!");
        break;
    default:
        AddLine("Odottamaton virhe!");
        break;
    }
    // Reached only when a failure has been shown: accepted commands and answers too short to judge
    // have already returned.
    if (m_Conversation.keepWindowOpen)
        m_Conversation.keepWindowOpen();
    return code;
}

// Works in two rounds: the list pages give the names, then one command per name fetches its line.
// Lines are appended to what the caller already has. The result counts the names listed, which is
// more than the lines added if the second round stops early.
int DeviceCommands::FetchEntities(QStringList& lines, bool* complete) {
    if (complete)
        *complete = true;
    if (!m_Dialogue.Opened()) {
        AddLine("...");
        return 0;
    }
    if (m_Conversation.entityListFetched)
        m_Conversation.entityListFetched();
    AddLine("Haetaan toimintakokonaisuuksia...");

    // Shared by both rounds. It is the one place where complete turns false, and complete may be
    // null.
    auto connectionLost = [this, complete] {
        if (complete)
            *complete = false;
        m_Dialogue.WriteLog(QByteArray(TextDialogue::ConnectionError));
        AddLine(TextDialogue::ConnectionError);
    };

    QList<QByteArray> names;
    bool listing = true;
    for (int page = 0; page < kEntityListPages && listing; ++page) {
        QByteArray answer = Send(TextDialogue::PageCommand(page, "TOIMINNOT", false));
        if (Holds(answer, "#NA"))
            break;
        if (Holds(answer, "Ei toimintoja")) {
            AddLine("Ei ohjelmia");
            break;
        }
        if (TextDialogue::IsConnectionError(answer)) {
            // No entity would answer either.
            connectionLost();
            return static_cast<int>(names.size());
        }
        if (answer.isEmpty() || Holds(answer, "Virhe"))
            break;
        // The continuation mark and "(#)" are taken out first, or they would reach FunctionNames
        // as part of the list.
        answer.replace(" ...jatkuu...", "");
        answer.replace("(#)", "");
        names.append(common::FunctionNames(answer)); // nothing on a page that is not the list
    }

    // Encoded once, because it is compared with the raw answer. It serves both to recognise an
    // entity's line and to strip its start.
    const QByteArray prefix = Bytes("ACO " + m_Dialogue.ServiceCode() + " OHJELMOINTI: ");
    for (const QByteArray& name : names) {
        QByteArray answer =
            Send("ACO " + m_Dialogue.ServiceCode() + " OHJELMOINTI " + TextDialogue::Decode(name));
        if (TextDialogue::IsConnectionError(answer)) {
            connectionLost();
            break;
        }
        // The entity's own long name may hold the markers: they count only in an answer that
        // is not the entity's line.
        if (answer.isEmpty() ||
            (!answer.startsWith(prefix) && (Holds(answer, "#NA") || Holds(answer, "Virhe"))))
            break;
        answer.replace(prefix, "");
        answer.replace("(#)", "");
        // The caller's line keeps any zero bytes of the answer; only the text shown in the log is
        // freed of them.
        QString line = TextDialogue::Decode(answer);
        lines.append(line);
        AddLine("Haettu: " + TextDialogue::Decode(WithoutNuls(answer)));
    }
    return static_cast<int>(names.size());
}

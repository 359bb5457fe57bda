/*
 * Holds a command session on a dialogue owned by the caller and vets the texts that go into
 * commands. The four checks share one convention: an empty string means accepted, and anything
 * else is a finished line that Refuse can show. They are static and need no connection, while
 * ReadParameter sends through the dialogue and reports failure with false.
 */
#include "designer/connection/DeviceCommands.h"

#include <algorithm>

// m_Dialogue is bound from the member because the parameter has been moved from, so m_Conversation
// must stay declared first in the class. The dialogue must outlive this object.
DeviceCommands::DeviceCommands(DeviceConversation conversation)
    : m_Conversation(std::move(conversation)), m_Dialogue(m_Conversation.dialogue) {}

void DeviceCommands::AddLine(const QString& line) {
    if (m_Conversation.addLine)
        m_Conversation.addLine(line);
}

bool DeviceCommands::Refuse(const QString& reason) {
    AddLine(reason);
    if (m_Conversation.keepWindowOpen)
        m_Conversation.keepWindowOpen();
    return false;
}

bool DeviceCommands::ReadParameter(int number, QByteArray& value, const QString& suffix) {
    QByteArray answer = Send("PAR RD " + QString::number(number) + suffix);
    if (answer.isEmpty() || TextDialogue::IsConnectionError(answer))
        return false;
    value = ParameterValue(answer);
    return true;
}

QString DeviceCommands::CheckCommandText(const QString& what, const QString& text,
                                         bool allowEquals) {
    QString separators = allowEquals ? QStringLiteral("/:") : QStringLiteral("/:=");
    // These arrive on the device as Ä Ö ä ö.
    const QString lettersOnDevice = QStringLiteral("[\\{|");
    for (QChar c : text) {
        if (c == QChar(0))
            return what + ": nollamerkki ei ole sallittu.";
        if (separators.contains(c) || lettersOnDevice.contains(c))
            return what + ": merkki '" + QString(c) + "' ei ole sallittu.";
        // A character outside Windows-1252 comes back changed from the round trip and is refused.
        if (c.unicode() < 0x20 || TextDialogue::Decode(TextDialogue::Encode(QString(c))) != c)
            return what + ": merkkiä '" + QString(c) + "' ei voi lähettää laitteelle.";
    }
    return QString();
}

QString DeviceCommands::CheckFits(const QString& what, const QString& text,
                                  const QString& command) {
    if (command.size() <= TextDialogue::MaxCommandLength)
        return QString();
    // A 251-character command holding a 231-character text has 20 characters around it, which
    // leaves room for 230. The max below covers fixed parts that alone exceed the limit.
    const qsizetype room = TextDialogue::MaxCommandLength - (command.size() - text.size());
    return what + " on liian pitkä (" + QString::number(text.size()) + " merkkiä, enintään " +
           QString::number(std::max<qsizetype>(0, room)) + " merkkiä).";
}

QString DeviceCommands::CheckPhoneNumber(const QString& what, const QString& number) {
    if (number.size() > MaxPhoneNumberLength)
        return what + " on liian pitkä (enintään " + QString::number(MaxPhoneNumberLength) +
               " merkkiä).";
    // The controller takes the number as the last blank-separated word of its entry.
    for (int i = 0; i < number.size(); ++i) {
        QChar c = number[i];
        // isDigit also holds for the digits of other scripts, hence the bound to ASCII.
        if (!(c.isDigit() && c.unicode() < 0x80) && c != '-' && !(c == '+' && i == 0))
            return what + ": puhelinnumerossa voi olla vain numeroita, '+' alussa ja '-'.";
    }
    return QString();
}

QString DeviceCommands::CheckFourCharacters(const QString& what, const QString& text) {
    // Runs first so that "12/4", which is four characters long, is refused for its separator.
    QString reason = CheckCommandText(what, text);
    if (!reason.isEmpty())
        return reason;
    if (text.size() != 4 || text.contains(' '))
        return what + " on neljä merkkiä ilman välilyöntejä.";
    return QString();
}

/*
 * Files each message in a tree and a text list. Add cleans the text, places it and ends with Trim,
 * which keeps both within their limits. m_LastSent is an index into m_Nodes, so whatever removes
 * nodes has to adjust it.
 */
#include "textbench/MessageHistory.h"

namespace textbench {

namespace {

const QString kMore = QStringLiteral("jatkuu");
const QString kSentPrefix = QStringLiteral("Lähetetty: ");
const QString kReceivedPrefix = QStringLiteral("Vastaanotettu: ");

QString Shown(const QString& text) {
    QString s = text;
    s.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QChar(0x1A));
    return s;
}

} // namespace

bool MorePartsFollow(const QString& text) {
    // One early "jatkuu" gives false and two give true; a single one at index 99 or later is not
    // removed and gives true.
    QString copy = text;
    const qsizetype first = copy.indexOf(kMore);
    if (first >= 0 && first < 99)
        copy.remove(first, kMore.size());
    return copy.contains(kMore);
}

QString MessageHistory::CopyBackText(const QString& shown) {
    return shown.startsWith(kSentPrefix) ? shown.mid(kSentPrefix.size()) : shown;
}

void MessageHistory::AddNode(const QString& text) {
    m_Nodes.push_back(MessageNode{text, {}});
}

void MessageHistory::AddLine(const QString& line) {
    m_Lines.append(line);
}

void MessageHistory::Add(const QString& text, bool sent) {
    if (!sent)
        ++m_Received;
    const QString s = Shown(text);
    // An alarm gets a node of its own at the top, besides its normal place below.
    if (s.contains(QStringLiteral("HÄLYTYS"))) {
        AddNode(s);
        if (!sent && !m_Lines.isEmpty())
            AddLine(QString());
    }
    if (sent) {
        AddNode(kSentPrefix + s);
        m_LastSent = static_cast<int>(m_Nodes.size()) - 1;
        if (!m_Lines.isEmpty())
            AddLine(QString());
        AddLine(kSentPrefix + s);
    } else {
        if (m_LastSent >= 0)
            m_Nodes[static_cast<size_t>(m_LastSent)].children.append(s);
        else
            AddNode(s); // no question to answer: at the top
        AddLine(kReceivedPrefix + s);
    }
    Trim();
}

void MessageHistory::Trim() {
    while (static_cast<int>(m_Nodes.size()) > MaxNodes) {
        m_Nodes.pop_front();
        ++m_DroppedNodes;
        // With 31 nodes and the last sent one at index 0, the drop leaves -1, and later answers go
        // to the top.
        if (m_LastSent >= 0)
            --m_LastSent; // -1 once the node itself went
    }
    while (m_Lines.size() > MaxLines) {
        m_Lines.removeFirst();
        ++m_DroppedLines;
    }
}

void MessageHistory::ClearTree() {
    m_Nodes.clear();
    // The old index would point into an empty deque. The text list and its count stay.
    m_LastSent = -1;
    m_DroppedNodes = 0;
}

} // namespace textbench

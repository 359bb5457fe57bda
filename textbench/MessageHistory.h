#pragma once

// What the main window's two message views hold: a tree of sent messages with their answers, and
// a text list of both. The window only shows it.

#include <QString>
#include <QStringList>

#include <deque>

namespace textbench {

// True when another part follows: "jatkuu" still occurs once its first occurrence is removed
// (that one only when it starts before character 100; an answer's own "...jatkuu..." head).
bool MorePartsFollow(const QString& text);

struct MessageNode {
    QString text;
    QStringList children;
};

class MessageHistory {
public:
    static constexpr int MaxNodes = 30;
    static constexpr int MaxLines = 100;

    // Adds a message as the views show it.
    void Add(const QString& text, bool sent);
    // "Poista kaikki": the tree is emptied and answers go to the top until the next send.
    void ClearTree();

    const std::deque<MessageNode>& Nodes() const { return m_Nodes; }
    const QStringList& Lines() const { return m_Lines; }
    // The node the next answer joins; -1 when there is none.
    int LastSentNode() const { return m_LastSent; }
    // How many nodes left the front of the tree since it was last cleared, and lines the front
    // of the list in all: a view that shows the history drops as many of its own.
    int DroppedNodes() const { return m_DroppedNodes; }
    int DroppedLines() const { return m_DroppedLines; }
    int SentCount() const { return m_Sent; }
    int ReceivedCount() const { return m_Received; }
    void CountSent() { ++m_Sent; }

    // The text a node or line puts back into the send box: a sent one without "Lähetetty: ".
    static QString CopyBackText(const QString& shown);

private:
    void AddNode(const QString& text);
    void AddLine(const QString& line);
    void Trim();

    std::deque<MessageNode> m_Nodes;
    QStringList m_Lines;
    int m_LastSent = -1;
    int m_DroppedNodes = 0;
    int m_DroppedLines = 0;
    int m_Sent = 0;
    int m_Received = 0;
};

} // namespace textbench

#pragma once

// The parsed form of one function entity: its short name, long name and prefix mark, and a flat
// list of nodes (one per token of the code text) linked into trees by parent ids. The model
// parses an entity line, generates it back after edits, lists what may follow a node and
// writes the names and usage of its points into the point tables it is bound to.

#include "designer/model/Tables.h"

#include <QChar>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

struct PISTE {
    std::int32_t id = -1; // 1, 2, 3 ... in parse order; -1 stands for no node
    QString name;
    QChar kind = QLatin1Char(' '); // A B C D M O Q R Y
    std::int32_t type = -1;        // function code; 0 for LED and relay indications
    std::int32_t number = 0;       // 1-based point number; 1 for calculation blocks
    std::int32_t parentId = 0;     // 0 for a root
    QString code;                  // the node's own token, as R1F29, M3F01, CF14, D2
    std::uint8_t selected = 0;

    friend bool operator==(const PISTE&, const PISTE&) = default;
};

class TkTable {
public:
    TkTable(bool showVirtual, bool longNameForOutputs);

    // The tables that commits write into; not owned, and must outlive the model's use of them.
    void SetTables(Tables* tables) { tables_ = tables; }
    Tables* tables() const { return tables_; }
    void SetVersion(int version) { version_ = version; }
    int version() const { return version_; }
    void SetShowVirtual(bool show) { showVirtual_ = show; }
    bool showVirtual() const { return showVirtual_; }
    bool longNameForOutputs() const { return longNameForOutputs_; }

    const QString& shortName() const { return shortName_; }
    const QString& longName() const { return longName_; }
    // "(#)" when the last parsed line began with that mark, else empty.
    const QString& prefixMark() const { return prefixMark_; }

    int count() const { return static_cast<int>(nodes_.size()); }
    const std::vector<PISTE>& nodes() const { return nodes_; }

    // Node list.
    void AddPiste(PISTE node);
    int NextFreeId() const;
    int ChildCount(int parentId) const;
    // The n-th (0-based) child of parentId in list order; id -1 when there is none.
    PISTE GetChild(int parentId, int n) const;
    // The first node with that id; id -1 when there is none.
    PISTE GetPiste(int id) const;
    QString GetPisteCode(int id) const;
    // Only the nodes with that id stay selected (none for an absent id).
    void SelectPiste(int id);
    // Writes the names and usage of all nodes into the bound tables.
    void CommitNodesToTables();

    // Parser. True when the whole code text was read; the nodes are then committed. A number
    // outside its point array or one too long for 32 bits fails the parse, and so does a line
    // whose nodes the generator would not write back whole (an edit would lose a node).
    bool ParseEntityLine(const QString& line);
    // The number after the first occurrence of token in code, or -1; consumed is the length of
    // code up to and including the number's last digit.
    static int ReadTokenNumber(const QString& code, const QString& token, int& consumed);

    // Generator. With parentId -1 only regenerates; otherwise first adds a node for fragment
    // under parentId (0: a new root). Returns the generated line, after which the node list is
    // its parse. Returns an empty string, leaving the model as it was, when the fragment is
    // shorter than 2 characters, when the long name holds '=' or when the generated line does
    // not parse.
    QString GenerateEntityCode(int parentId, const QString& fragment, const QString& name);
    // Replaces the node with the same id and regenerates; false (model unchanged) when no node
    // has that id or the regenerated line does not parse.
    bool UpdatePiste(const PISTE& node);
    // Renames the node and its point in the tables (not alarms or time programs).
    void SetPisteName(int id, const QString& name);
    // Makes the bound tables a copy of source, removes node id with what depends on it and
    // enters the remaining nodes into the free entries of the tables.
    void CopyTables(int id, const Tables* source);

    // Connection rules: the items that may be added under node id, or the function types that
    // start an entity for id 0; empty for an id no node has.
    QString ListNextItems(int id) const;

private:
    struct ParseRun;
    class ItemBuilder;
    struct Snapshot {
        std::vector<PISTE> nodes;
        QString shortName;
        QString longName;
        QString prefixMark;
    };

    static int readNumber(QStringView code, QStringView token, int& consumed);
    // Reads a code text into nodes_; false when some of it could not be read.
    bool parseCode(const QString& code);
    // Whether the generator writes nodes_ back as a code text that reads as the same tree.
    bool writesBackWhole();
    // The tree under id as text, siblings sorted: equal for the same nodes in any order.
    QString treeText(int id) const;
    const PISTE* find(int id) const;
    PISTE* find(int id);
    void commitNode(PISTE& node);
    // An indication shows a point that a function may drive: it never lowers a usage.
    static void setUsage(const PISTE& node, std::int32_t& usage);

    Snapshot snapshot() const;
    void restore(const Snapshot& before);
    // Writes the code text, re-parses the line; on failure restores `before`, returns "".
    QString regenerate(const Snapshot& before);
    QString emitCode();
    void emitNode(std::size_t index, bool root, QString& out);
    void emitGroup(const PISTE& parent, char kind, int codes, QString& out);
    void emitInIdOrder(const PISTE& parent, QString& out);
    void removeWithDependents(int id);

    Tables* tables_ = nullptr;
    std::vector<PISTE> nodes_;
    std::int32_t version_ = 0;
    bool showVirtual_ = false;
    bool longNameForOutputs_ = false;
    QString shortName_;
    QString longName_;
    QString prefixMark_;
};

// An entity line: the five-character short name, a blank, the long name, " = " and the code.
// The long name may not hold '=', which separates it from the code; such a name is refused.
bool IsValidEntityLongName(const QString& longName);
// The line, or an empty string when the long name is refused.
QString ComposeEntityLine(const QString& shortName, const QString& longName, const QString& code);

/*
 * Holds one entity's nodes in a flat list, finds them by linear search on id or parent id, and
 * moves names and usage between the nodes and the bound point tables. A commit visits the nodes in
 * list order and resolves each by kind and number to a table entry; the name is settled first,
 * then the usage. Without bound tables a commit does nothing.
 */
#include "designer/model/TkTable.h"

TkTable::TkTable(bool showVirtual, bool longNameForOutputs)
    : showVirtual_(showVirtual), longNameForOutputs_(longNameForOutputs) {}

const PISTE* TkTable::find(int id) const {
    for (const PISTE& node : nodes_) {
        if (node.id == id) {
            return &node;
        }
    }
    return nullptr;
}

PISTE* TkTable::find(int id) {
    return const_cast<PISTE*>(static_cast<const TkTable*>(this)->find(id));
}

void TkTable::AddPiste(PISTE node) {
    nodes_.push_back(std::move(node));
}

// Tries ids upward from 1, so a gap is filled first: ids 1 and 3 give 2.
int TkTable::NextFreeId() const {
    int candidate = 1;
    while (find(candidate) != nullptr) {
        ++candidate;
    }
    return candidate;
}

int TkTable::ChildCount(int parentId) const {
    int children = 0;
    for (const PISTE& node : nodes_) {
        if (node.parentId == parentId) {
            ++children;
        }
    }
    return children;
}

PISTE TkTable::GetChild(int parentId, int n) const {
    for (const PISTE& node : nodes_) {
        // The countdown runs only for children of parentId, because && tests the parent first:
        // with n = 1 the first child lowers n to 0 and the second is returned.
        if (node.parentId == parentId && n-- == 0) {
            return node;
        }
    }
    return PISTE{};
}

PISTE TkTable::GetPiste(int id) const {
    const PISTE* node = find(id);
    return node ? *node : PISTE{};
}

QString TkTable::GetPisteCode(int id) const {
    const PISTE* node = find(id);
    return node ? node->code : QString();
}

void TkTable::SelectPiste(int id) {
    for (PISTE& node : nodes_) {
        node.selected = node.id == id ? 1 : 0;
    }
}

void TkTable::CommitNodesToTables() {
    if (tables_ == nullptr) {
        return;
    }
    for (PISTE& node : nodes_) {
        commitNode(node);
    }
}

void TkTable::commitNode(PISTE& node) {
    const QChar kind = node.kind;
    Tables::PointRef entry = tables_->point(kind, node.number);
    if (!entry) {
        return; // alarms, and numbers the parser already refuses
    }
    // A block overwrites the name in its entry. Other points fill an empty entry, and a name
    // already in the table wins over the node's.
    if (kind == QLatin1Char('C')) {
        *entry.name = node.name;
    } else if (entry.name->isEmpty()) {
        const bool output = kind == QLatin1Char('R') || kind == QLatin1Char('D');
        if (output && longNameForOutputs_) {
            node.name = longName_;
        }
        *entry.name = node.name;
    } else {
        node.name = *entry.name;
    }
    setUsage(node, *entry.usage);
}

void TkTable::setUsage(const PISTE& node, std::int32_t& usage) {
    const bool indication =
        node.type == 0 && (node.kind == QLatin1Char('R') || node.kind == QLatin1Char('D'));
    // A relay with usage 1 keeps it when an indication of type 0 shows it, while a function of
    // type 21 replaces the 1.
    if (!indication || usage == 0) {
        usage = node.type;
    }
}

bool IsValidEntityLongName(const QString& longName) {
    return !longName.contains(QLatin1Char('='));
}

QString ComposeEntityLine(const QString& shortName, const QString& longName, const QString& code) {
    if (!IsValidEntityLongName(longName)) {
        return QString();
    }
    return shortName + QLatin1Char(' ') + longName + QStringLiteral(" = ") + code;
}

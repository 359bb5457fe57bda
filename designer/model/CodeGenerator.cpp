// Writing the node tree back as an entity line, and the edits around it. Every node's token is
// written in a fixed order of child groups that depends on the kinds and function codes, so that
// the parser reads the same tree back from the text.

#include "designer/model/CodeRange.h"
#include "designer/model/TkTable.h"

#include <algorithm>
#include <span>

namespace {

using entitycodes::CodeRange;
using entitycodes::inRanges;

// A group of children: every child of one kind, optionally only those whose function code lies
// inside (or outside) the lock-input range 70-73.
enum class Codes { Any, Lock, NotLock, Indication, Function };
struct Group {
    char kind;
    Codes codes = Codes::Any;
};

struct EmissionRule {
    bool root;
    const char* kinds;
    std::span<const CodeRange> types; // empty: any function code
    bool idOrder;                     // children by ascending id instead of groups
    std::span<const Group> groups;
};

constexpr CodeRange kRelayControls[] = {{21, 22}};
constexpr CodeRange kExtractRelay[] = {{30, 30}};
// The MIN-MAX limiter (4) takes its points in any order like the other logic blocks.
constexpr CodeRange kIdOrderBlocks[] = {{2, 2},   {4, 4},   {6, 6},   {10, 20},
                                        {25, 28}, {40, 43}, {70, 70}, {75, 75}};

constexpr Group kRDA[] = {{'R'}, {'D'}, {'A'}};
constexpr Group kQRDAMB[] = {{'Q'}, {'R'}, {'D'}, {'A'}, {'M'}, {'B'}};
// A second relay function of an entity (the full-power relay of a two-stage control, the
// second relay of a differential or extract control) is read back as a root of its own: it is
// written after every other point of its relay, so that none of them moves under it.
constexpr Group kRelayControlGroups[] = {{'Q'},
                                         {'R', Codes::Indication},
                                         {'D'},
                                         {'M', Codes::NotLock},
                                         {'B', Codes::NotLock},
                                         {'M', Codes::Lock},
                                         {'B', Codes::Lock},
                                         {'O'},
                                         {'R', Codes::Function}};
constexpr Group kRelayGroups[] = {{'Q'}, {'R', Codes::Indication}, {'D'}, {'M'}, {'B'},
                                  {'O'}, {'R', Codes::Function}};
constexpr Group kQRDMBO[] = {{'Q'}, {'R'}, {'D'}, {'M'}, {'B'}, {'O'}};
constexpr Group kYOMBQ[] = {{'Y'}, {'O'}, {'M'}, {'B'}, {'Q'}};
constexpr Group kRD[] = {{'R'}, {'D'}};
constexpr Group kRDM[] = {{'R'}, {'D'}, {'M'}};
constexpr Group kQRDMBA[] = {{'Q'}, {'R'}, {'D'}, {'M'}, {'B'}, {'A'}};

// First matching row wins; a node that matches no row writes only its own code.
constexpr EmissionRule kEmissionRules[] = {
    {true, "BM", {}, false, kRDA},
    {true, "O", {}, false, kQRDAMB},
    {true, "R", kRelayControls, false, kRelayControlGroups},
    {true, "R", kExtractRelay, true, {}},
    {true, "R", {}, false, kRelayGroups},
    {true, "Y", {}, false, kQRDMBO},
    {true, "C", kIdOrderBlocks, true, {}},
    {true, "C", {}, false, kYOMBQ},
    {false, "Q", {}, false, kRD},
    {false, "MBY", {}, false, kRDA},
    {false, "A", {}, false, kRDM},
    {false, "O", {}, false, kQRDMBA},
};

// Under the id-order rule these kinds bring their own R, D and A groups (a program point its
// indications and alarms too); the rest only their own code.
constexpr const char* kIdOrderKindsWithGroups = "MARBO";
constexpr int kCounterAlarmBlock = 6;

bool kindIn(const char* kinds, QChar kind) {
    for (const char* c = kinds; *c != 0; ++c) {
        if (kind == QLatin1Char(*c)) {
            return true;
        }
    }
    return false;
}

const EmissionRule* emissionRule(const PISTE& node, bool root) {
    for (const EmissionRule& rule : kEmissionRules) {
        if (rule.root == root && kindIn(rule.kinds, node.kind) &&
            (rule.types.empty() || inRanges(rule.types, node.type))) {
            return &rule;
        }
    }
    return nullptr;
}

bool inGroup(const PISTE& node, const Group& group) {
    if (node.kind != QLatin1Char(group.kind)) {
        return false;
    }
    const bool lock = Tables::IsLockInputCode(node.type);
    switch (group.codes) {
    // A node just added has no function code of its own yet; its token tells.
    case Codes::Indication:
        return !node.code.contains(QLatin1Char('F'));
    case Codes::Function:
        return node.code.contains(QLatin1Char('F'));
    case Codes::Lock:
        return lock;
    case Codes::NotLock:
        return !lock;
    case Codes::Any:
        break;
    }
    return true;
}

} // namespace

QString TkTable::emitCode() {
    QString out;
    for (PISTE& node : nodes_) {
        node.selected = 0;
    }
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].parentId == 0 && nodes_[i].selected == 0) {
            emitNode(i, true, out);
        }
    }
    return out;
}

// Writes the node at index i: its code, its mark, then what its rule names.
void TkTable::emitNode(std::size_t i, bool root, QString& out) {
    nodes_[i].selected = 1;
    out += nodes_[i].code;
    const PISTE node = nodes_[i];
    const EmissionRule* rule = emissionRule(node, root);
    if (rule == nullptr) {
        return;
    }
    if (rule->idOrder) {
        emitInIdOrder(node, out);
        return;
    }
    for (const Group& group : rule->groups) {
        emitGroup(node, group.kind, static_cast<int>(group.codes), out);
    }
}

void TkTable::emitGroup(const PISTE& parent, char kind, int codes, QString& out) {
    const Group group{kind, static_cast<Codes>(codes)};
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const PISTE& child = nodes_[i];
        if (child.parentId == parent.id && child.selected == 0 && inGroup(child, group)) {
            emitNode(i, false, out);
        }
    }
}

void TkTable::emitInIdOrder(const PISTE& parent, QString& out) {
    int highest = 0;
    for (const PISTE& n : nodes_) {
        highest = std::max(highest, static_cast<int>(n.id));
    }
    const bool alarmsAllowed = parent.kind == QLatin1Char('C') && parent.type == kCounterAlarmBlock;
    for (int id = 0; id <= highest; ++id) {
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            const PISTE child = nodes_[i];
            if (child.parentId != parent.id || child.id != id || child.selected != 0) {
                continue;
            }
            if (child.kind == QLatin1Char('A') && !alarmsAllowed) {
                break;
            }
            nodes_[i].selected = 1;
            out += child.code;
            if (kindIn(kIdOrderKindsWithGroups, child.kind)) {
                for (const Group& group : kRDA) {
                    emitGroup(child, group.kind, static_cast<int>(group.codes), out);
                }
            }
            break;
        }
    }
}

QString TkTable::GenerateEntityCode(int parentId, const QString& fragment, const QString& name) {
    if (parentId != -1 && fragment.size() < 2) {
        return QString();
    }
    const Snapshot before = snapshot();
    if (parentId != -1) {
        PISTE added;
        added.id = NextFreeId();
        added.name = name;
        added.kind = fragment[0];
        int consumed = 0;
        added.type = fragment.contains(QLatin1Char('F'))
                         ? ReadTokenNumber(fragment, QStringLiteral("F"), consumed)
                         : 1;
        added.number = 0;
        added.parentId = parentId;
        added.code = fragment;
        added.selected = 0;
        AddPiste(added);
    }
    return regenerate(before);
}

QString TkTable::regenerate(const Snapshot& before) {
    const QString code = emitCode();
    nodes_.clear();
    const QString line = ComposeEntityLine(shortName_, longName_, code);
    if (line.isEmpty() || !ParseEntityLine(line)) {
        restore(before);
        return QString();
    }
    return line;
}

TkTable::Snapshot TkTable::snapshot() const {
    return Snapshot{nodes_, shortName_, longName_, prefixMark_};
}

void TkTable::restore(const Snapshot& s) {
    nodes_ = s.nodes;
    shortName_ = s.shortName;
    longName_ = s.longName;
    prefixMark_ = s.prefixMark;
}

bool TkTable::UpdatePiste(const PISTE& node) {
    PISTE* target = find(node.id);
    if (target == nullptr) {
        return false;
    }
    const Snapshot before = snapshot();
    *target = node;
    return !regenerate(before).isEmpty();
}

void TkTable::SetPisteName(int id, const QString& name) {
    PISTE* node = find(id);
    if (node == nullptr || node->kind == QLatin1Char('A') || node->kind == QLatin1Char('Q')) {
        return;
    }
    node->name = name;
    if (tables_ != nullptr) {
        if (Tables::PointRef entry = tables_->point(node->kind, node->number)) {
            *entry.name = name;
        }
    }
}

void TkTable::CopyTables(int id, const Tables* source) {
    if (tables_ != nullptr && source != nullptr && source != tables_) {
        *tables_ = *source;
    }
    removeWithDependents(id);
    if (tables_ == nullptr) {
        return;
    }
    for (const PISTE& node : nodes_) {
        Tables::PointRef entry = tables_->point(node.kind, node.number);
        if (!entry || !entry.name->isEmpty()) {
            continue;
        }
        *entry.name = node.name;
        if (node.kind != QLatin1Char('Q')) {
            setUsage(node, *entry.usage);
        }
    }
}

void TkTable::removeWithDependents(int id) {
    std::vector<bool> removed(nodes_.size(), false);
    const PISTE* target = find(id);
    if (target != nullptr) {
        const PISTE* parent = find(target->parentId);
        const bool laterBlockInputsGo = parent != nullptr && parent->kind == QLatin1Char('C');
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            const PISTE& n = nodes_[i];
            removed[i] =
                n.id == id || (laterBlockInputsGo && n.parentId == target->parentId && n.id > id);
        }
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            if (removed[i]) {
                continue;
            }
            for (std::size_t j = 0; j < nodes_.size(); ++j) {
                if (removed[j] && nodes_[j].id == nodes_[i].parentId) {
                    removed[i] = grew = true;
                    break;
                }
            }
        }
    }
    std::vector<PISTE> kept;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (!removed[i]) {
            kept.push_back(nodes_[i]);
            kept.back().selected = 0;
        }
    }
    nodes_ = std::move(kept);
}

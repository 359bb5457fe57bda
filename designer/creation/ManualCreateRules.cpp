/*
 * Turns the nodes of an entity's code into tree rows and works out the texts and codes that follow
 * from editing them. RowsOf fixes the order in which node codes are joined back into a line.
 * ExchangeCandidates produces lines of point and name, and ExchangedCode reads the point number
 * back out of such a line, so the two must agree on that format. Nothing is stored between calls;
 * the results depend on the arguments and the fixed rule table.
 */
#include "designer/creation/ManualCreateRules.h"

#include "designer/model/EntityText.h"

#include <algorithm>

namespace designer::manualcreate {

namespace {

QString PointText(const PISTE& node) {
    return QString(node.kind) + QString::number(node.number);
}

bool KindIn(const char* kinds, QChar kind) {
    for (const char* c = kinds; *c != 0; ++c)
        if (kind == QLatin1Char(*c))
            return true;
    return false;
}

// Which points of a kind may take a node's place, by their usage and name.
enum class Offer {
    UsageOrNoName, // used with the node's function code, or not named
    Always,
    UsageOnly, // used with the node's function code
    // function code 0: neither named nor used; otherwise as UsageOrNoName
    FreeOrUsage,
};
struct ExchangeRule {
    char kind;
    int count; // points 1 ... count are looked at
    Offer offer;
};
// A kind without a row here, such as A or C, gets no exchange candidates at all.
constexpr ExchangeRule ExchangeRules[] = {
    {'B', 20, Offer::UsageOrNoName},  {'D', 8, Offer::Always},    {'M', 228, Offer::UsageOrNoName},
    {'O', 15, Offer::FreeOrUsage},    {'Q', 9, Offer::UsageOnly}, {'R', 185, Offer::FreeOrUsage},
    {'Y', 160, Offer::UsageOrNoName},
};

bool Offered(Offer offer, const QString& name, int usage, int code) {
    switch (offer) {
    case Offer::Always:
        return true;
    case Offer::UsageOnly:
        return usage == code;
    case Offer::FreeOrUsage:
        // A node without a function code may take just a wholly free point; a named point with
        // usage 0 is refused although its usage equals the code.
        if (code == 0)
            return name.isEmpty() && usage == 0;
        return usage == code || name.isEmpty();
    case Offer::UsageOrNoName:
        break;
    }
    return usage == code || name.isEmpty();
}

} // namespace

std::vector<Row> RowsOf(const TkTable& model) {
    const std::vector<PISTE>& nodes = model.nodes();
    std::vector<Row> rows;
    std::vector<bool> shown(nodes.size(), false);
    // Children go directly below their parent, in node order, and then their own children.
    const auto addWithChildren = [&](auto& self, std::size_t index, int parentRow) -> void {
        // Marked before the recursion, so nodes that name each other as parents cannot make it run
        // forever.
        shown[index] = true;
        // The row number is taken before the children are pushed, because they refer to it as
        // their parent row.
        const int row = static_cast<int>(rows.size());
        rows.push_back({nodes[index].id, parentRow});
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (!shown[i] && nodes[i].parentId == nodes[index].id)
                self(self, i, row);
    };
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (!shown[i] && nodes[i].parentId == 0)
            addWithChildren(addWithChildren, i, -1);
    // What is left has no path up to a node with parent 0. Each such node starts a top row, and
    // its own unshown children still go below it.
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (!shown[i])
            addWithChildren(addWithChildren, i, -1);
    return rows;
}

QString RowText(const PISTE& node, bool topRow) {
    if (topRow || KindIn("RDMBQYO", node.kind))
        return node.name + QStringLiteral("  (") + PointText(node) + u')';
    return node.name;
}

QString RenamedRowText(const QString& name, const PISTE& node) {
    return name + QStringLiteral(" (") + PointText(node) + u')';
}

std::optional<QString> RenamedName(QChar kind, const QString& typed) {
    if (kind == u'A' || kind == u'Q' || typed.isEmpty())
        return std::nullopt;
    QString name = entitytext::trim(typed);
    // The edit starts from the row's text, so the point shown after the name comes along.
    if (name.endsWith(u')')) {
        // The search runs back from the closing parenthesis, so just the last group is cut: "a (b)
        // (R1)" becomes "a (b)". The group needs at least one character inside, and the ")" must
        // be the fourth character or later: "ab(c)" has open 2 and close 4 and gives "ab", while
        // "(a)" has close 2 and stays whole.
        const qsizetype close = name.size() - 1;
        const qsizetype open = name.lastIndexOf(u'(', close);
        if (open >= 0 && close - open >= 2 && close >= 3)
            name = entitytext::trim(name.left(open));
    }
    // Checked again after the cut, since "(R1)" passes the tests above and leaves nothing; the row
    // then keeps its old text.
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QString ItemLine(const ListedItem& item) {
    if (item.tag.isEmpty())
        return item.text + u' ';
    // The first entry stands for all the item's points, so a first tag M12 shows as Mxx. Digits
    // are masked before the item's own tag is joined on, which keeps F61 readable in "MxxF61".
    QString pattern = item.entries.empty() ? QString() : item.entries.front().tag;
    for (QChar& c : pattern)
        if (entitytext::isDigit(c))
            c = u'x';
    return item.text + QStringLiteral(" <") + pattern + item.tag + u'>';
}

QString AddedFragment(const ListedItem& item, const ListedEntry& entry) {
    return entry.tag + item.tag;
}

QStringList ExchangeCandidates(const Tables& tables, const PISTE& node) {
    QStringList out;
    const auto rule = std::find_if(std::begin(ExchangeRules), std::end(ExchangeRules),
                                   [&](const ExchangeRule& r) { return node.kind == r.kind; });
    if (rule == std::end(ExchangeRules))
        return out;
    Tables& readable = const_cast<Tables&>(tables); // point() hands out writable references
    // The smaller limit wins, so the loop stays within both the rule and the point count of the
    // tables.
    const int count = std::min(rule->count, Tables::pointCount(node.kind));
    for (int n = 1; n <= count; ++n) {
        if (n == node.number)
            continue;
        const Tables::PointRef entry = readable.point(node.kind, n);
        if (entry && Offered(rule->offer, *entry.name, *entry.usage, node.type))
            out << QString(node.kind) + QString::number(n) + u' ' + *entry.name;
    }
    return out;
}

QString ExchangedCode(const PISTE& node, const QString& candidate) {
    // Takes the first run of digits and stops there, so "M12 Kuittaus 2" yields 12 and digits in
    // the name do no harm.
    qsizetype first = 0;
    while (first < candidate.size() && !entitytext::isDigit(candidate[first]))
        ++first;
    qsizetype end = first;
    while (end < candidate.size() && entitytext::isDigit(candidate[end]))
        ++end;
    if (end == first)
        return QString();
    // The function part runs from the first F to the end: in "R2F29" that is position 2, giving
    // "F29". A code without F, such as "D3", has no tail to carry over.
    const qsizetype f = node.code.indexOf(u'F');
    return QString(node.kind) + candidate.mid(first, end - first) +
           (f >= 0 ? node.code.mid(f) : QString());
}

bool IsRefusedLongNameChar(QChar c) {
    return c == u'=' || c == u'<' || c == u'>';
}

QString LongNameFromPointName(const QString& name) {
    QString out;
    for (QChar c : name)
        if (!IsRefusedLongNameChar(c))
            out += c;
    // Cut after the filtering, so refused characters do not use up any of the 20 places.
    return out.left(LongNameMaxLength);
}

QString EntityLongName(const QString& typed) {
    QString name = entitytext::trim(typed);
    name.replace(u'/', u'_');
    return name;
}

} // namespace designer::manualcreate

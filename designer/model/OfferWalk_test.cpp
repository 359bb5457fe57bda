// Walks what the connection rules offer, from the empty entity a few levels deep: every offered
// item, added under the node it was offered for, must come back from the regenerated line in
// place, with every earlier node where it was.

#include "designer/model/ItemListText.h"
#include "designer/model/TestPrinting.h"
#include "designer/model/TkTable.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <map>
#include <set>

namespace {

// Each node as its code under its parent's code, sorted: the shape of the entity.
std::multiset<std::pair<QString, QString>> shape(const TkTable& model) {
    std::multiset<std::pair<QString, QString>> out;
    for (const PISTE& n : model.nodes()) {
        out.insert({n.code, model.GetPisteCode(n.parentId)});
    }
    return out;
}

struct Offer {
    int nodeId;
    QString fragment;
    QString text;
};

// Every item under a node, with one entry of each point kind it offers.
std::vector<Offer> offersFor(const TkTable& model, int id) {
    std::vector<ListedItem> items;
    const QString list = model.ListNextItems(id);
    EXPECT_TRUE(ReadItemList(list, items)) << list.toStdString();
    std::vector<Offer> offers;
    for (const ListedItem& item : items) {
        std::set<QChar> kinds;
        for (const ListedEntry& e : item.entries) {
            if (!e.tag.isEmpty() && kinds.insert(e.tag[0]).second) {
                offers.push_back({id, e.tag + item.tag, e.text});
            }
        }
    }
    return offers;
}

struct Walk {
    int version;
    int depth;
    std::set<QString> seen;
    QStringList failures;
    int checked = 0;

    void from(const QString& line, int level) {
        if (level > depth || !seen.insert(line).second) {
            return;
        }
        Tables tables;
        TkTable model(false, false);
        model.SetTables(&tables);
        model.SetVersion(version);
        std::vector<Offer> offers;
        if (line.isEmpty()) {
            offers = offersFor(model, 0);
        } else {
            if (!model.ParseEntityLine(line)) {
                failures << QStringLiteral("does not parse: ") + line;
                return;
            }
            for (const PISTE& n : model.nodes()) {
                for (const Offer& o : offersFor(model, n.id)) {
                    offers.push_back(o);
                }
            }
        }
        for (const Offer& offer : offers) {
            const QString next = tryOffer(line, offer);
            if (!next.isEmpty()) {
                from(next, level + 1);
            }
        }
    }

    QString tryOffer(const QString& line, const Offer& offer) {
        ++checked;
        Tables tables;
        TkTable model(false, false);
        model.SetTables(&tables);
        model.SetVersion(version);
        QString parentCode;
        if (!line.isEmpty()) {
            model.ParseEntityLine(line);
            parentCode = model.GetPisteCode(offer.nodeId);
        } else {
            model.ParseEntityLine(QStringLiteral("VO-01 X = R1F01")); // names only
            const Tables empty;
            model.CopyTables(1, &empty);
        }
        // A second relay function of an entity is read back as a root of its own.
        const PISTE selected = model.GetPiste(offer.nodeId);
        const bool secondRelay = offer.fragment.startsWith(QLatin1Char('R')) &&
                                 offer.fragment.contains(QLatin1Char('F')) &&
                                 selected.kind == QLatin1Char('R') && selected.parentId == 0;
        auto expected = shape(model);
        expected.insert({offer.fragment, secondRelay ? QString() : parentCode});
        const QString generated =
            model.GenerateEntityCode(line.isEmpty() ? 0 : offer.nodeId, offer.fragment, offer.text);
        const QString where =
            QStringLiteral("%1 + %2 under %3")
                .arg(line.isEmpty() ? QStringLiteral("(empty)") : line, offer.fragment,
                     parentCode.isEmpty() ? QStringLiteral("top") : parentCode);
        if (generated.isEmpty()) {
            failures << QStringLiteral("not parsed: ") + where;
            return QString();
        }
        if (shape(model) != expected) {
            failures << QStringLiteral("moved: ") + where + QStringLiteral(" -> ") + generated;
            return QString();
        }
        return generated;
    }
};

struct WalkCase {
    int version;
    int depth;
};

class OfferWalk : public ::testing::TestWithParam<WalkCase> {};

// OFFER_WALK_DEPTH walks deeper by hand (depth 4 at version 0 takes minutes).
TEST_P(OfferWalk, EveryOfferSurvivesTheRegeneration) {
    const int depth = qEnvironmentVariableIntValue("OFFER_WALK_DEPTH");
    Walk walk{GetParam().version, depth > 0 ? depth : GetParam().depth, {}, {}};
    walk.from(QString(), 1);
    EXPECT_GT(walk.checked, 1000);
    EXPECT_TRUE(walk.failures.isEmpty())
        << walk.failures.size() << " of " << walk.checked << ":\n"
        << walk.failures.mid(0, 40).join(QLatin1Char('\n')).toStdString();
}

// Version 0 opens every gate but the relay controls' window; 229 has the window without the
// 230 items; 235 has both.
INSTANTIATE_TEST_SUITE_P(Versions, OfferWalk,
                         ::testing::Values(WalkCase{0, 3}, WalkCase{229, 4}, WalkCase{235, 4},
                                           WalkCase{246, 3}));

} // namespace

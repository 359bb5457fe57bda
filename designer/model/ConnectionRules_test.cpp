/*
 * Checks which items TkTable::ListNextItems offers next, either for one node or, with id 0, at the
 * top level, as the firmware version, the use of the points and the entity line change. Each test
 * builds a Model, which binds a set of tables, sets the version and may parse one line. The
 * bracketed text that comes back goes through read and is compared word for word, as headers or as
 * a short summary. The parser numbers its nodes from 1 in token order, so id 1 is the first token
 * of the line. Table fields changed after the Model is built still count, because the lists look
 * at the bound tables when they are asked for.
 */
#include "designer/model/ItemListText.h"
#include "designer/model/TestPrinting.h"
#include "designer/model/TkTable.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// The literals contain letters such as ä, so they are decoded as UTF-8 before they meet a QString.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

std::vector<ListedItem> read(const QString& list) {
    std::vector<ListedItem> items;
    // A list that cannot be read marks the test as failed but does not stop it; the caller goes on
    // with the items stored so far.
    EXPECT_TRUE(ReadItemList(list, items)) << list.toStdString();
    return items;
}

// Each item as the kind of its points and its function code ("M41", "R23", "A4" for an alarm
// item of function 4), "Ind" for the indication item and "-" for a separator.
QString summary(const QString& list) {
    QStringList parts;
    for (const ListedItem& item : read(list)) {
        // The separator is tested before the empty tag, because a separator has an empty tag too
        // ("[-----<>]") and would otherwise be reported as "Ind".
        if (item.text.startsWith(QLatin1Char('-'))) {
            parts << QStringLiteral("-");
        } else if (item.tag.isEmpty()) {
            parts << QStringLiteral("Ind");
        } else {
            // The kind is taken from the first entry, since the item's own tag holds just the
            // function. An item whose points are all taken has no entries and shows as "?", for
            // example "?4".
            const QChar kind = item.entries.empty() ? QLatin1Char('?') : item.entries[0].tag[0];
            // The number conversion drops the leading zero: tag "F01" with first entry "R1"
            // becomes "R1", and "F41" with "M1" becomes "M41".
            parts << QString(kind) + QString::number(item.tag.mid(1).toInt());
        }
    }
    return parts.join(QLatin1Char(' '));
}

QStringList headers(const QString& list) {
    QStringList out;
    for (const ListedItem& item : read(list)) {
        // Text and tag are joined because neither is enough to tell items apart: F01 alone is the
        // tag of a relay, a controller, the compensator and a measurement.
        out << item.text + QLatin1Char('<') + item.tag + QLatin1Char('>');
    }
    return out;
}

// The tables are declared before the model that points to them, so they are built first and
// destroyed last.
struct Model {
    Tables tables;
    TkTable model;
    explicit Model(int version = 0, bool showVirtual = false, const char* line = nullptr)
        : model(showVirtual, false) {
        // The tables and the version are set before the line is parsed, because a successful parse
        // also commits its nodes to the tables.
        model.SetTables(&tables);
        model.SetVersion(version);
        // Without a line the model has no nodes, which stands for an empty configuration.
        if (line != nullptr) {
            EXPECT_TRUE(model.ParseEntityLine(u(line))) << line;
        }
    }
    // Returns the first node with exactly this code text. A missing code fails the test and gives
    // -1, an id that the parser does not hand out.
    int idOf(const char* code) const {
        for (const PISTE& n : model.nodes()) {
            if (n.code == QLatin1String(code)) {
                return n.id;
            }
        }
        ADD_FAILURE() << "no node " << code;
        return -1;
    }
};

TEST(ConnectionRules, TopLevelItemsFollowTheFirmwareVersion) {
    struct Case {
        const char* header;
        bool at0, at229, at230, at240, at245, at246;
    };
    // The columns stand in the same order as the versions array below. In these rows version 0
    // gives the same answers as 246, so it acts like the newest version and not like the oldest.
    const Case cases[] = {
        {"Yleisrele<F01>", 1, 1, 1, 1, 1, 1},
        {"Releohjaus<F21>", 0, 1, 1, 1, 0, 0},
        {"Kaksiteho-ohjaus<F22>", 0, 1, 1, 1, 0, 0},
        {"Term.lämmitykselle invQ<F14>", 1, 0, 0, 1, 1, 1},
        {"Kaksireleohjaus puoliteho<F24>", 1, 0, 0, 0, 1, 1},
        {"Releohjaus, asetusarvon alapuolella<F29>", 1, 0, 0, 0, 1, 1},
        {"Erillispoisto-ohjaus<F30>", 1, 0, 0, 0, 1, 1},
        {"PID-säädin<F01>", 1, 0, 1, 1, 1, 1},
        {"Kompensaattori<F01>", 1, 0, 1, 1, 1, 1},
        {"P-säädin lämmitykselle<F02>", 1, 0, 0, 1, 1, 1},
        {"P-säädin jäähdytykselle<F32>", 1, 0, 0, 0, 1, 1},
        {"Binäärikytkin<F40>", 1, 0, 0, 0, 1, 1},
        {"PWM-ohjaus(min)<F42>", 1, 0, 0, 0, 0, 1},
        {"PWM-ohjaus(s)<F41>", 0, 0, 0, 0, 0, 0},
        {"MIN-MAX rajoittaja<F04>", 1, 0, 0, 1, 1, 1},
        {"Looginen XOR<F25>", 1, 0, 0, 0, 1, 1},
        {"Jakaja<F20>", 1, 0, 0, 1, 1, 1},
        {"Lämpötilan NTC-mittaus<F01>", 1, 1, 1, 1, 1, 1},
        {"Suuntaissiirtopot.<F02>", 1, 0, 0, 1, 1, 1},
        {"Asetusarvopot.<F03>", 1, 0, 0, 0, 1, 1},
        {"Resistanssi<F19>", 1, 0, 0, 0, 1, 1},
        {"Lämpötilalähetin<F20>", 1, 0, 1, 1, 1, 1},
        {"0-10V jännitelähetin<F28>", 1, 1, 1, 1, 1, 1},
        {"0-tehon avautuva kytkin<F33>", 1, 0, 0, 0, 1, 1},
        {"Pulssilaskuri<F83>", 1, 0, 0, 1, 1, 1},
        {"Hälytysaika<F03>", 1, 0, 0, 0, 0, 1},
    };
    const int versions[] = {0, 229, 230, 240, 245, 246};
    // The expectations are the same for both settings: virtual points may change the entries of an
    // item, but not whether these items are listed.
    for (bool showVirtual : {false, true}) {
        for (int v = 0; v < 6; ++v) {
            Model m(versions[v], showVirtual);
            const QStringList listed = headers(m.model.ListNextItems(0));
            for (const Case& c : cases) {
                // Index v picks the column for versions[v]; adding a version means extending the
                // struct, the rows, this array and both loop bounds together.
                const bool expected[] = {c.at0, c.at229, c.at230, c.at240, c.at245, c.at246};
                EXPECT_EQ(listed.contains(u(c.header)), expected[v])
                    << c.header << " at " << versions[v];
            }
        }
    }
}

TEST(ConnectionRules, TopLevelListOfAnEmptyConfiguration) {
    Model m;
    const QString list = m.model.ListNextItems(0);
    // With nothing in use, the first item offers all six relays, in number order.
    EXPECT_TRUE(list.startsWith(u("[Yleisrele<F01>Rele R1<R1>Rele R2<R2>Rele R3<R3>Rele R4<R4>"
                                  "Rele R5<R5>Rele R6<R6>][Term.lämmitykselle<F04>")));
    // An input item can join three kinds of entry, in this order: the measurement input that fits
    // the function, the first free program point and a bus input.
    EXPECT_TRUE(list.contains(u("[Ulkolämpötilan NTC-mittaus<F04>Mittaustulo M5   <M5>"
                                "Vapaa ohj.piste O1<O1>Ulkolämpötila väylältä<B1>]")));
    EXPECT_TRUE(list.contains(u("[Kompensaattori<F01>Kompensaattori<C>]")));
    EXPECT_TRUE(list.contains(u("[1.lukp.sulk.kosketin<F71>")));
    EXPECT_TRUE(list.contains(u("Vapaa ohj.piste O1<O1>Lukituspiste P1<B13>]")));
    EXPECT_TRUE(list.contains(u("Tilatieto Dig1<B16>Tilatieto Dig2<B17>Tilatieto Dig3<B18>"
                                "Tilatieto Dig4<B19>]")));
    EXPECT_TRUE(list.endsWith(u("[---------------------------------<>][Hälytysaika<F03>"
                                "Q1 vapaana<Q1>]")));
    // Version 230: relays, the separator, the PID output, its separator, the compensator and
    // straight on to the measurements.
    Model old(230);
    // In the summary the compensator shows as C1, from its single entry tag "C" and its item tag
    // "F01".
    const QString at230 = summary(old.model.ListNextItems(0));
    EXPECT_TRUE(at230.startsWith(u("R1 R4 R5 R17 R21 R22 - Y1 - C1 - M1 M4 M5 M10 M20 M21 M22 "
                                   "M23 M24 M27 M29 M28 M41")))
        << at230.toStdString();
    EXPECT_TRUE(at230.endsWith(u("M73 M80 M81 M82"))) << at230.toStdString();
}

TEST(ConnectionRules, VirtualPointsWidenTheEntries) {
    for (bool showVirtual : {false, true}) {
        Model m(0, showVirtual);
        const std::vector<ListedItem> items = read(m.model.ListNextItems(0));
        // A header that is not in the list gives an item without entries, so the size checks below
        // fail instead of passing by accident.
        const auto find = [&](const QString& header) {
            for (const ListedItem& item : items) {
                if (item.text + QLatin1Char('<') + item.tag + QLatin1Char('>') == header) {
                    return item;
                }
            }
            return ListedItem{};
        };
        // Without virtual points these are the six relays, and on the next line the two outputs.
        EXPECT_EQ(find(u("Yleisrele<F01>")).entries.size(), showVirtual ? 185u : 6u);
        EXPECT_EQ(find(u("PID-säädin<F01>")).entries.size(), showVirtual ? 160u : 2u);
        // M5-M8 and, with virtual points, M10-M228; then the free program point.
        EXPECT_EQ(find(u("Lämpötilan NTC-mittaus<F01>")).entries.size(),
                  showVirtual ? 4u + 219u + 1u : 5u);
        // M9 is left out of the measurement count above, which jumps from M8 to M10, and appears
        // here as the first entry of its own item.
        EXPECT_EQ(find(u("Sähkönsyöttö<F66>")).entries[0].tag, "M9");
    }
}

TEST(ConnectionRules, EntriesFollowTheUseOfThePoints) {
    // Array indexes are one less than point numbers: relay[1] is R2, measure[4] is M5 and
    // opoint[0] is O1. Name and usage are set separately because the lists below react to them
    // differently.
    Model m;
    m.tables.relay[1].name = "Valot"; // named: no longer offered for a function
    m.tables.relay[2].usage = 21;     // used: not offered for indication
    m.tables.led[3].name = "Vika";    // LEDs are always offered
    m.tables.ysignal[0].usage = 10;   // used by another function
    m.tables.opoint[0].usage = 4;     // used with the function
    m.tables.opoint[1].usage = 5;
    m.tables.measure[5].usage = 5;             // M6 used with another function
    m.tables.measure[4].name = u("Ulko<[x]>"); // brackets of the list format are left out
    const QString list = m.model.ListNextItems(0);
    // R2 is missing because it has a name, while R3 stays although its usage is 21: for a relay
    // function the name decides.
    EXPECT_TRUE(list.contains(
        u("[Yleisrele<F01>Rele R1<R1>Rele R3<R3>Rele R4<R4>Rele R5<R5>Rele R6<R6>]")));
    // Y1 is missing because its usage, 10, is not the function of this item, which is 1.
    EXPECT_TRUE(list.contains(u("[PID-säädin<F01>Jännitelähtö Y2   <Y2>]")));
    // O1 is already used with function 4, so it is listed without the word for free. O2 belongs to
    // function 5 and is skipped, which makes O3 the first free point. The name "Ulko<[x]>" arrives
    // as "Ulkox".
    EXPECT_TRUE(list.contains(u("[Ulkolämpötilan NTC-mittaus<F04>Mittaustulo M5   Ulkox<M5>"
                                "Ohj.piste  O1<O1>Vapaa ohj.piste O3<O3>Ulkolämpötila väylältä"
                                "<B1>]")));
    // M6 has usage 5 and is offered here, under function 5, but is missing from the function 1
    // item checked next.
    EXPECT_TRUE(list.contains(u("[Huonelämpötilan NTC-mittaus<F05>Mittaustulo M6   <M6>"
                                "Mittaustulo M7   <M7>")));
    EXPECT_TRUE(list.contains(u("[Lämpötilan NTC-mittaus<F01>Mittaustulo M5   Ulkox<M5>"
                                "Mittaustulo M7   <M7>")));

    Model withAlarm(0, false, "VO-01 X = M1F60A1F01");
    // The assignment replaces the contents of the tables the model already points to, including
    // what parsing committed, so the next list sees the new values.
    withAlarm.tables = m.tables;
    const QString indication = withAlarm.model.ListNextItems(withAlarm.idOf("A1F01"));
    // For an indication the rule is turned round: the named R2 is offered with its name, and the
    // used R3 is left out. D4 stays in spite of its name.
    EXPECT_EQ(indication, u("[Indikointi<>Rele 1   <R1>Rele 2   Valot<R2>Rele 4   <R4>"
                            "Rele 5   <R5>Rele 6   <R6>Led 1   <D1>Led 2   <D2>Led 3   <D3>"
                            "Led 4   Vika<D4>Led 5   <D5>Led 6   <D6>Led 7   <D7>Led 8   <D8>]"));
}

TEST(ConnectionRules, TakenPointsLeaveTheItemWithoutEntries) {
    Model m;
    for (int i = 0; i < 6; ++i) {
        m.tables.relay[i].name = "x";
    }
    // Usage 28 differs from function 1 of the PID item, so both outputs count as taken there.
    m.tables.ysignal[0].usage = m.tables.ysignal[1].usage = 28;
    const QString list = m.model.ListNextItems(0);
    // Items whose points have run out stay in the list with a header and no entries; they are not
    // dropped.
    EXPECT_TRUE(list.startsWith(u("[Yleisrele<F01>][Term.lämmitykselle<F04>]")));
    EXPECT_TRUE(list.contains(u("[PID-säädin<F01>]")));
}

TEST(ConnectionRules, ProgramPointItemShowsPointsOfTheFunctionAndTheFirstFree) {
    Model m(0, false, "VO-01 X = CF26");
    m.tables.opoint[0].usage = 28;
    m.tables.opoint[0].name = "Eka";
    m.tables.opoint[2].usage = 28;
    m.tables.opoint[3].usage = 5;
    // O1 and O3 are used with function 28 and O2 is the first free point, so all three appear, in
    // number order. O4 belongs to function 5 and is left out. Id 1 is the block CF26.
    const QString list = m.model.ListNextItems(1);
    EXPECT_TRUE(
        list.contains(u("[Ohj.piste 0-10V jännitelähetin<F28>Ohjelmallinen piste O1   Eka"
                        "<O1>Ohjelmallinen piste O2   <O2>Ohjelmallinen piste O3   <O3>]")));
}

TEST(ConnectionRules, TimeProgramItems) {
    Model m(0, false, "VO-01 X = R1F22");
    m.tables.timeprogram[0].usage = 2;
    m.tables.timeprogram[0].name = "Kesä";
    m.tables.timeprogram[1].usage = 1;
    // The first free program, Q3, comes before those already used with the function. Q2 runs
    // function 1 and is therefore missing from this function 2 item.
    EXPECT_TRUE(m.model.ListNextItems(1).contains(
        u("[Aikaohjaus, 2-teho<F02>Q3 vapaana<Q3>Q01 Kesä<Q1>]")));
    Model one(0, false, "VO-01 X = R1F01");
    one.tables.timeprogram[0].usage = 1;
    one.tables.timeprogram[0].name = "Arki";
    EXPECT_TRUE(one.model.ListNextItems(1).contains(
        u("[Aikaohjaus, 1-teho<F01>Q2 vapaana<Q2>Q1 Arki<Q1>]")));
    // With every program in use there is no free one to put first.
    for (auto& q : one.tables.timeprogram) {
        q.usage = 1;
    }
    // The whole time program item disappears, even though all programs run the very function it
    // stands for; compare "Ind Q1 M41 M43 M47" for the same relay with free programs. The alarm
    // time item at the top level goes the same way.
    EXPECT_EQ(summary(one.model.ListNextItems(1)), "Ind M41 M43 M47");
    EXPECT_FALSE(one.model.ListNextItems(0).contains(u("Hälytysaika")));
}

TEST(ConnectionRules, AlarmRoutingsFollowTheVersion) {
    Model at245(245, false, "VO-01 X = M1F41");
    const std::vector<ListedItem> items = read(at245.model.ListNextItems(1));
    // This check has to stop the test, since items[1] is read right after it.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].text, u("Kosketinhälytys"));
    QStringList tags;
    for (const ListedEntry& e : items[1].entries) {
        tags << e.tag;
    }
    EXPECT_EQ(tags.join(' '), "A0 A1 A2 A3 A4 A5 A6");

    Model at246(246, false, "VO-01 X = M1F41");
    tags.clear();
    const std::vector<ListedItem> items246 = read(at246.model.ListNextItems(1));
    ASSERT_EQ(items246.size(), 2u);
    for (const ListedEntry& e : items246[1].entries) {
        tags << e.tag;
    }
    // Version 246 adds A7 and A11 to A16 to the seven routings of 245, fourteen in all.
    EXPECT_EQ(tags.join(' '), "A0 A1 A2 A3 A4 A5 A6 A7 A11 A12 A13 A14 A15 A16");
    EXPECT_TRUE(at246.model.ListNextItems(1).contains(
        u("Numero 3 työaikana QxF03:lla rajoitettu<A7>Numero 1<A11>")));

    Model limits(0, false, "VO-01 X = M5F04");
    for (const ListedItem& item : read(limits.model.ListNextItems(1))) {
        // Version 0 has the same routings as 246, and the limit alarms go without A7, which leaves
        // 14 - 1 = 13 for each item.
        EXPECT_EQ(item.entries.size(), 13u) << item.text.toStdString(); // no A7
    }
}

TEST(ConnectionRules, SelectedNodeLists) {
    // ANA, DIG and PPL stand for the analog and digital measurement blocks and the program-point
    // list at version 0.
    const QString ana = "M1 M2 M4 M5 M19 M20 M21 M22 M23 M24 M27 M28 M80 M81 M82";
    const QString dig = "M41 M42 M43 M31 M32 M33 M44 M45 M46 M47 M60 M61 M62 M63 M64 M65 M66 "
                        "M70 M71 M72 M73";
    // At version 235 the same block lacks M31, M32 and M33.
    const QString dig235 = "M41 M42 M43 M44 M45 M46 M47 M60 M61 M62 M63 M64 M65 M66 M70 M71 "
                           "M72 M73";
    const QString ppl = "O1 O4 O5 O20 O21 O22 O23 O24 O27 O28 O80 O81 O82 O83 O41 O42 O43 O31 "
                        "O32 O33 O44 O45 O46 O47 O60 O61 O62 O63 O64 O65 O66 O70 O71 O72 O73";
    // line is the code after "=", node is the code text of the node that is asked about, and
    // expected is written like the result of summary with the block names still in it.
    struct Case {
        const char* line;
        int version;
        const char* node;
        const char* expected;
    };
    // An empty expectation means that nothing may be added. Separators can outlive their groups:
    // when the inputs and the time program of R1F26 are all in place, "Ind - -" is what remains.
    const Case cases[] = {
        // Relays.
        {"R1F01", 0, "R1F01", "Ind Q1 M41 M43 M47"},
        {"CF40M1F28R1F01", 0, "R1F01", "Ind"},
        {"R1F04", 235, "R1F04", "Ind Q1 M1 M5 M47"},
        {"R1F17", 0, "R1F17", "Ind M10 M47"},
        {"R1F22", 235, "R1F22",
         "R23 Q2 Ind - M1 M4 M5 M20 M21 M22 M23 M24 M27 - DIG235 M28 M29 M70 M71 M72 M73 M44 "
         "M45"},
        {"R1F21", 229, "R1F21", "Q1 Ind - M1 M4 M5 M28 M70 M71 M72 M73 M46"},
        // The digital block offers only the lock inputs that may still come.
        {"R1F21M1F70", 235, "R1F21",
         "Q1 Ind - M1 M4 M5 M20 M21 M22 M23 M24 M27 - M41 M42 M43 M44 M45 M46 M47 M60 M61 M62 "
         "M63 M64 M65 M66 M72 M73 M28 M29 M72 M73 M46"},
        {"R1F21M1F70M2F72", 235, "R1F21",
         "Q1 Ind - M1 M4 M5 M20 M21 M22 M23 M24 M27 - M41 M42 M43 M44 M45 M46 M47 M60 M61 M62 "
         "M63 M64 M65 M66 M28 M29 M46"},
        {"R1F22R2F23", 235, "R2F23", "Ind"},
        {"R1F24", 0, "R1F24",
         "Ind - Q2 - R25 - M43 M33 M42 M32 M41 M31 M44 M45 - M1 M2 M4 M5 M20 M21 M22 M23 M24 "
         "M27 M28 M29"},
        {"R1F24B1F32", 0, "R1F24",
         "Ind - Q2 - R25 - M43 M33 M41 M31 M44 M45 - M1 M2 M4 M5 M20 M21 M22 M23 M24 M27 M28 "
         "M29"},
        {"R1F24B1F33", 0, "R1F24",
         "Ind - Q2 - R25 - M43 M33 M42 M32 M41 M31 M44 M45 - M1 M2 M4 M5 M20 M21 M22 M23 M24 "
         "M27 M28 M29"},
        {"R1F26Q1F01M1F43M2F41M3F46M4F04", 0, "R1F26", "Ind - -"},
        {"R1F30", 0, "R1F30", "R31 - M41 M43 M44 M45 M46 M47 M61 M62 M64 M65 - M70 M71 M72 M73"},
        {"R1F30M1F41M2F43", 0, "R1F30", "R31 - M70 M71 M72 M73"},
        {"R1F30M1F41M2F43R2F31", 0, "R1F30",
         "R31 - M41 M43 M44 M45 M46 M47 M61 M62 M64 M65 - M70 M71 M72 M73"},
        {"R1F30M1F70M2F71R2F31", 0, "R1F30", "R31 - M41 M43 M44 M45 M46 M47 M61 M62 M64 M65"},
        {"R1F30M1F70M2F71R2F31", 0, "R2F31",
         "- M41 M43 M44 M45 M46 M47 M61 M62 M64 M65 - M70 M71 M72 M73"},
        {"R1F25", 0, "R1F25", "Ind"},
        {"R1F02", 0, "R1F02", ""},
        // Measurement-like nodes.
        {"M5F04", 0, "M5F04", "A4 A5 A6"},
        {"Y1F01M5F04", 0, "M5F04", "A9"},
        {"M1F41", 0, "M1F41", "Ind A1"},
        {"O1F41", 0, "O1F41", "Ind A1"},
        {"M1F44", 0, "M1F44", "Ind - A7 A1"},
        {"CF25M1F44", 0, "M1F44", "Ind - A1"},
        {"M1F45", 0, "M1F45", "Ind - A8 A1"},
        {"M1F46", 0, "M1F46", "Ind - A7 A8 A1"},
        {"R1F21M1F46", 235, "M1F46", "Ind - A8 A1"},
        {"M1F63", 0, "M1F63", "Ind A1 A3"},
        {"M9F66", 0, "M9F66", "A1"},
        {"M1F80", 0, "M1F80", "Ind"},
        {"M1F03", 0, "M1F03", ""},
        // Alarms: one per entity, two under a relay of type 22, 24 or 30.
        {"M1F60A1F01", 0, "M1F60", "Ind"},
        {"M1F60A1F01", 0, "A1F01", "Ind"},
        {"R1F22M1F04A1F04M2F04", 235, "M2F04", "A4 A5 A6"},
        {"R1F22M1F04A1F04M2F04", 235, "M1F04", ""}, // one alarm per point
        {"R1F24M1F04A1F04M2F04A2F05", 0, "M2F04", ""},
        {"R1F21M1F04A1F04", 235, "M1F04", ""},
        // Blocks.
        {"CF01", 0, "CF01",
         "M1 M2 M4 M5 M20 M21 M22 M23 M24 M27 M28 M29 - Y28 - Q1 - M33 M43 - DIG"},
        {"CF01Y1F28", 235, "CF01",
         "M1 M4 M5 M20 M21 M22 M23 M24 M27 M28 M29 - Q1 - M33 M43 - DIG235"},
        {"CF03", 0, "CF03", "Y28 O28"},
        {"CF32", 0, "CF32", "- O1 O4 O5 O20 O21 O22 O23 O24 O27 O28 O29"},
        {"CF03Y1F28", 0, "CF03", "M33 M43 - M1 M2 M3 M4 M5 M20 M21 M22 M23 M24 M27 M28 M29 -"},
        {"CF30Y1F28", 240, "CF30", "M1 M2 M4 M5 M20 M21 M22 M23 M24 M27 M28 M29 -"},
        {"CF05", 0, "CF05", "O1 O4 O5 O20 O21 O22 O23 O24 O27 O28 O29"},
        {"CF05O1F01", 0, "CF05", ""},
        {"CF06", 0, "CF06", "M80 M81 M82 M83"},
        {"CF06M1F80", 0, "CF06", "A5"},
        {"CF06M1F80A1F05", 0, "CF06", "M80 M81 M82 M83"},
        {"CF06M1F80A1F05M2F80", 0, "CF06", "Q1 - M64 M65"},
        {"CF26", 0, "CF26", "Y28 - R1 - PPL -"},
        {"CF04", 0, "CF04", "Y28 - R1 - PPL -"},
        {"CF14M1F41", 0, "CF14", "ANA DIG - PPL"},
        {"CF26M1F28M2F28M3F28", 0, "CF26", ""},
        {"CF14M1F28M2F28M3F28", 0, "CF14", "ANA DIG - PPL"},
        {"CF40", 0, "CF40", "M28 O28"},
        {"CF40M1F28", 0, "CF40", "Y28 Y29 M65 - R1"},
        {"CF40M1F28Y1F28M2F65", 0, "CF40", "R1"},
        {"CF40M1F28Y1F28R1F01R2F01R3F01R4F01R5F01", 0, "CF40", "M65 -"},
        {"CF41", 0, "CF41", "R1"},
        {"CF41R1F01", 0, "CF41", "M28"},
        {"CF41R1F01R2", 0, "CF41", "M28"},
        {"CF42R1F01M1F28", 0, "CF42", "M33 M43"},
        {"CF43R1F01M1F28M2F33", 0, "CF43", ""},
        {"CF70", 0, "CF70", "O5"},
        {"CF70O1F05", 0, "CF70", "M1 M4 M5 M20 M29"},
        {"CF70O1F05M1F20", 0, "CF70", "M28"},
        {"CF70O1F05M1F20M2F28", 0, "CF70", "M2"},
        {"CF70O1F05M1F20M2F28M3F02", 0, "CF70", ""},
        {"CF75", 0, "CF75", "R1"},
        {"CF75R1F01", 0, "CF75", "DIG"},
        {"CF75R1F01M1F41", 0, "CF75", ""},
        // Outputs, LEDs and time programs.
        {"Y1F01", 0, "Y1F01", "M1 M4 M5 M20 M21 M22 M23 M24 M27 M28 M29"},
        {"Y1F01M5F04", 0, "Y1F01", ""},
        {"Y1F10", 0, "Y1F10", ""},
        {"R1F01D1", 0, "D1", ""},
        {"R1F01Q1F01", 0, "Q1F01", ""},
    };
    for (const Case& c : cases) {
        Model m(c.version, false, (QByteArray("VO-01 X = ") + c.line).constData());
        QString expected = u(c.expected);
        // DIG235 has to be replaced before DIG. The other way round, DIG would match inside DIG235
        // and leave "M73235" at the end of the list.
        expected.replace("DIG235", dig235).replace("DIG", dig).replace("ANA", ana);
        expected.replace("PPL", ppl);
        // idOf is given the node's code and not its position, so a row can ask about any token of
        // its line.
        EXPECT_EQ(summary(m.model.ListNextItems(m.idOf(c.node))), expected)
            << c.line << " at " << c.version << ", " << c.node;
    }
}

// What the code text could not hold where it was added is not offered.
TEST(ConnectionRules, OffersOnlyWhatTheCodeTextCanHold) {
    // A second time program.
    Model q(0, false, "VO-01 X = R1F01Q1F01");
    // After a time program the parser has no transition for another Q, so a line with a second one
    // could not be read back.
    EXPECT_EQ(summary(q.model.ListNextItems(1)), "Ind M41 M43 M47");
    // An acknowledgement input after an alarm, and an alarm before a free-standing one.
    Model ack(0, false, "VO-01 X = R1F30M1F46A0F07");
    // Placed after the alarm, an input with code 61 would be read as the alarm's acknowledgement
    // and end up under A0F07, not under the relay.
    EXPECT_FALSE(summary(ack.model.ListNextItems(1)).contains("M61"));
    Model before(0, false, "VO-01 X = R1F30M1F46M2F61");
    // An alarm added to M1F46 would stand in front of M2F61 in the text and take it as its
    // acknowledgement input, so the usual A7, A8 and A1 are missing.
    EXPECT_EQ(summary(before.model.ListNextItems(before.idOf("M1F46"))), "Ind -");
    // M2F61 is the last token, so an alarm after it changes the meaning of nothing and is still
    // offered.
    EXPECT_EQ(summary(before.model.ListNextItems(before.idOf("M2F61"))), "Ind A1");
    // A third lock input of a relay control, bus inputs counted.
    Model locks(235, false, "VO-01 X = R1F21M1F70B14F73");
    const QString list = summary(locks.model.ListNextItems(1));
    // M70 and B73 already make two lock inputs, so none of the four may be offered again.
    for (const char* lock : {"M70", "M71", "M72", "M73"}) {
        EXPECT_FALSE(list.contains(lock)) << lock;
    }
}

TEST(ConnectionRules, AbsentNodeGivesAnEmptyList) {
    Model m(0, false, "VO-01 X = R1F01");
    // The line has a single node with id 1, so id 5 does not exist.
    EXPECT_TRUE(m.model.ListNextItems(5).isEmpty());
    TkTable unbound(false, false);
    EXPECT_FALSE(unbound.ListNextItems(0).isEmpty()); // without tables every point is free
}

} // namespace

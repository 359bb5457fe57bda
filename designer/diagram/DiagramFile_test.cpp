/*
 * Checks the diagram file format against bytes laid out by hand. FileBuilder assembles expected
 * and input files field by field, so the writer is compared with a layout it had no part in, and
 * the reader is fed old versions, cut files and damaged bytes that the writer does not produce.
 * describe() turns the stored content of a diagram into text, and tests compare that text before
 * and after a call to see that a refused file changed nothing. Tests that need real files get a
 * folder from the fixture; several others work on bytes in memory.
 */
#include "designer/diagram/DiagramFile.h"

#include "designer/model/TestPrinting.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>
#include <initializer_list>
#include <limits>
#include <optional>

namespace {

using designer::Diagram;
using designer::DiagramFileResult;

QString u(const char* text) {
    return QString::fromUtf8(text);
}

// The file's bytes laid out by hand from the format's offset table, independent of the writer.
class FileBuilder {
public:
    // Nine bytes: six letters, the zero byte and the version, so the first title starts at offset
    // 9.
    FileBuilder& header(int version) {
        raw("VX-310", 6).u8(0);
        return i16(static_cast<std::int16_t>(version));
    }
    FileBuilder& u8(int v) {
        bytes_.append(static_cast<char>(v));
        return *this;
    }
    // Low byte first. The unsigned copy keeps the shifted high byte within 0 to 255: version -1
    // gives FF FF, 12 gives 0C 00.
    FileBuilder& i16(std::int16_t v) {
        const auto w = static_cast<std::uint16_t>(v);
        return u8(w & 0xFF).u8(w >> 8);
    }
    // The cast keeps the value modulo 2^32, so -1 is written as FF FF FF FF and -2147483648 as 00
    // 00 00 80.
    FileBuilder& i32(std::int64_t v) {
        const auto w = static_cast<std::uint32_t>(v);
        return u8(w & 0xFF).u8((w >> 8) & 0xFF).u8((w >> 16) & 0xFF).u8(w >> 24);
    }
    FileBuilder& ints(std::initializer_list<std::int64_t> values) {
        for (std::int64_t v : values)
            i32(v);
        return *this;
    }
    FileBuilder& raw(const char* data, int size) {
        bytes_.append(data, size);
        return *this;
    }
    // Windows-1252 bytes as given, then zeros to the field's width.
    FileBuilder& field(const char* text, int width) {
        // The text has to fit the width, since nothing is cut here. strlen counts bytes, which is
        // right because the accented letters are given as single-byte escapes such as \xe4.
        const int length = static_cast<int>(std::strlen(text));
        bytes_.append(text, length);
        bytes_.append(width - length, '\0');
        return *this;
    }
    FileBuilder& titles(std::initializer_list<const char*> texts) {
        for (const char* t : texts)
            field(t, 100);
        return *this;
    }
    // A record is 92 bytes: 15 + 15 + 10 + 10, four terminals of 5, the cable's 20 and two flag
    // bytes. The caller has to pass exactly four terminals, or everything after them shifts. There
    // is no id or position in it; the mask bit tells the slot.
    FileBuilder& nameBox(const char* name1, const char* name2, const char* pos1, const char* pos2,
                         std::initializer_list<const char*> terminals, const char* cable,
                         int twoWire, int shown) {
        field(name1, 15).field(name2, 15).field(pos1, 10).field(pos2, 10);
        for (const char* t : terminals)
            field(t, 5);
        return field(cable, 20).u8(twoWire).u8(shown);
    }
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// The size is 9 header bytes, 900 of titles, 5 switches, three counts of 4 and three masks, 929 in
// all. The switches 0 1 1 1 0 are the defaults of a new Diagram, not zeros.
QByteArray emptyDiagramFile() {
    return FileBuilder()
        .header(12)
        .titles({"", "", "", "", "", "", "", "", ""})
        .u8(0)
        .u8(1)
        .u8(1)
        .u8(1)
        .u8(0)
        .ints({0, 0, 0})
        .u8(0)
        .u8(0)
        .u8(0)
        .bytes();
}

// One of everything, as written: a line, a rectangle, a label, a sign, a box in each mask.
QByteArray fullDiagramFile() {
    // The objects start at 914: two figures of 25 bytes, one label of 272, one sign of 20 and
    // three boxes of 92, each list after its count and each box group after its mask.
    // TruncationNamesTheFieldAndItsOffset depends on these places, so a change here moves its
    // offsets too.
    return FileBuilder()
        .header(12)
        .titles({"Kohde 1", "Kohde 2", "Sis\xe4lt\xf6", "", "19.12.2026", "MV", "K-1", "KELVO", ""})
        .u8(1)
        .u8(0)
        .u8(1)
        .u8(0)
        .u8(1)
        .i32(2)
        .u8(1)
        .ints({10, 20, 30, 40, 0, 1})
        .u8(2)
        .ints({500, 300, 100, 200, 1, 2})
        .i32(1)
        .ints({150, 90})
        .field("\xc4ly", 256)
        .ints({8, 90})
        .i32(1)
        .ints({190, 390, 20, 20, 1})
        .u8(0x04) // M3
        .nameBox("Ulkol\xe4mp\xf6t", "ila", "TE01", "", {"1", "2", "3", "4"}, "KLM 4 x 0,8", 0, 1)
        .u8(0x01) // R1
        .nameBox("Pumppu", "", "", "", {"", "", "", ""}, "MMJ 2 x 1,5", 1, 0)
        .u8(0x02) // Y2
        .nameBox("Venttiili", "", "", "", {"", "", "", ""}, "KLM 4 x 0,8", 0, 1)
        .bytes();
}

// The diagram that fullDiagramFile() holds.
void fillFullDiagram(Diagram& d) {
    d.titles = {};
    d.titles.Kohde1 = u("Kohde 1");
    d.titles.Kohde2 = u("Kohde 2");
    d.titles.Sisalto1 = u("Sisältö");
    d.titles.Pvm = u("19.12.2026");
    d.titles.Suunnittelija = u("MV");
    d.titles.PiirNro = u("K-1");
    d.titles.Company = u("KELVO");
    d.accessories = {true, false, true, false, true};
    // The pen is not set, so the 0 and 1 after the four coordinates in the expected bytes are the
    // figure's defaults.
    auto line = std::make_unique<designer::TLine>(10, 20, 30, 40);
    d.figures.push_back(std::move(line));
    auto rect = std::make_unique<designer::TRectObj>(500, 300, 100, 200);
    rect->SetPen(1, 2);
    d.figures.push_back(std::move(rect));
    // The label is built at 150,100 but stored at 150,90: the stored top is ten less than the y
    // given here.
    auto label = std::make_unique<designer::TTextBox>(150, 100);
    label->text = u("Äly");
    label->fontSize = 8;
    label->angle = 90;
    d.textBoxes.push_back(std::move(label));
    // The sign is given by its centre: 200,400 with a size of 20 x 20 is stored as left 190, top
    // 390.
    d.symbols.push_back(std::make_unique<designer::TSymbol>(1, 200, 400));
    auto& m3 = d.mSlots[2].box =
        std::make_unique<designer::TNameBox>(d.mSlots[2].x, d.mSlots[2].y, u("M3"), false);
    m3->SetText(u("Ulkolämpötila"), u("TE01"));
    m3->terminalTexts = {u("1"), u("2"), u("3"), u("4")};
    auto& r1 = d.rSlots[0].box =
        std::make_unique<designer::TNameBox>(d.rSlots[0].x, d.rSlots[0].y, u("R1"), true);
    // Neither cable type nor wire flag is set for any of the three boxes; the expected "MMJ 2 x
    // 1,5" with flag 1 here, and "KLM 4 x 0,8" with 0 for M3 and Y2, are what TNameBox supplies
    // itself.
    r1->SetText(u("Pumppu"), QString());
    r1->shown = false;
    auto& y2 = d.ySlots[1].box =
        std::make_unique<designer::TNameBox>(d.ySlots[1].x, d.ySlots[1].y, u("Y2"), true);
    y2->SetText(u("Venttiili"), QString());
}

// Everything a file stores, as text, to compare two diagrams.
QString describe(const Diagram& d) {
    // Selection is left out because the file does not store it;
    // LoadedBoxesStandAtTheirSlotsAndStartUnselected looks at it instead. A stored field missing
    // here would go unnoticed when two descriptions are compared, so a new one has to be added.
    QStringList parts;
    const auto& t = d.titles;
    parts << QStringList{t.Kohde1,        t.Kohde2,  t.Sisalto1, t.Sisalto2, t.Pvm,
                         t.Suunnittelija, t.PiirNro, t.Company,  t.Address}
                 .join(u'|');
    const auto& a = d.accessories;
    parts << QStringLiteral("acc %1%2%3%4%5")
                 .arg(int(a.batteryBackup))
                 .arg(int(a.fieldBus))
                 .arg(int(a.gsmModem))
                 .arg(int(a.transformer))
                 .arg(int(a.modbusAdapter));
    for (const auto& f : d.figures)
        parts << QStringLiteral("%1 %2,%3 %4,%5 pen %6/%7")
                     .arg(f->Kind() == designer::FigureKind::Line ? "line" : "rect")
                     .arg(f->x1)
                     .arg(f->y1)
                     .arg(f->x2)
                     .arg(f->y2)
                     .arg(f->lineStyle)
                     .arg(f->lineWidth);
    for (const auto& l : d.textBoxes)
        parts << QStringLiteral("label %1,%2 %3 %4pt %5°")
                     .arg(l->left)
                     .arg(l->top)
                     .arg(l->text)
                     .arg(l->fontSize)
                     .arg(l->angle);
    for (const auto& s : d.symbols)
        parts << QStringLiteral("sign %1,%2 %3x%4 type %5")
                     .arg(s->left)
                     .arg(s->top)
                     .arg(s->width)
                     .arg(s->height)
                     .arg(s->symbolType);
    // Goes through the fixed slots, so boxes come in slot order whatever order they were made in;
    // empty slots add no line.
    for (const auto& place : designer::kSlotPlaces) {
        const auto& box = d.Slot(QLatin1Char(place.kind), place.index)->box;
        if (!box)
            continue;
        parts << QStringLiteral("%1 at %2,%3 [%4|%5|%6|%7] [%8] %9 wire2=%10 shown=%11")
                     .arg(box->id)
                     .arg(box->left)
                     .arg(box->top)
                     .arg(box->nameLine1, box->nameLine2, box->posLine1, box->posLine2,
                          QStringList(box->terminalTexts.begin(), box->terminalTexts.end())
                              .join(u','),
                          box->cableType)
                     .arg(int(box->twoWire))
                     .arg(int(box->shown));
    }
    return parts.join(u'\n');
}

class DiagramFileTest : public ::testing::Test {
protected:
    vxtest::TempFolder folder{"diagram"};

    QString path(const char* name) const { return QString::fromStdString(folder.file(name)); }
    QString write(const char* name, const QByteArray& bytes) const {
        vxtest::writeFile(folder.file(name), bytes.toStdString());
        return path(name);
    }
    QByteArray read(const QString& file) const {
        return QByteArray::fromStdString(vxtest::readFile(file.toStdString()));
    }
};

TEST_F(DiagramFileTest, EmptyDiagramIs929BytesAsLaidOut) {
    const Diagram empty;
    // Starts false, so the check below also proves that DiagramBytes sets it.
    bool lossless = false;
    const QByteArray bytes = designer::DiagramBytes(empty, &lossless);
    EXPECT_EQ(bytes.size(), 929);
    EXPECT_EQ(bytes, emptyDiagramFile());
    EXPECT_TRUE(lossless);
}

TEST_F(DiagramFileTest, FullDiagramIsWrittenAsLaidOut) {
    Diagram d;
    fillFullDiagram(d);
    bool lossless = false;
    const QByteArray bytes = designer::DiagramBytes(d, &lossless);
    // The empty file plus two figures, a label, a sign and three boxes: 929 + 50 + 272 + 20 + 276
    // = 1547 bytes.
    EXPECT_EQ(bytes.size(), 929 + 2 * 25 + 272 + 20 + 3 * 92);
    EXPECT_EQ(bytes, fullDiagramFile());
    EXPECT_TRUE(lossless);
    // Offset 209 is the third title, 9 + 2 * 100, and index 3 its fourth letter.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes.at(209 + 3)), 0xE4); // "Sisältö": ä in 1252
}

TEST_F(DiagramFileTest, SaveOpenSaveGivesTheSameBytes) {
    Diagram d;
    fillFullDiagram(d);
    const QString first = path("kaavio.drw");
    ASSERT_TRUE(designer::SaveDiagram(d, first).ok);
    // The first file is checked against the hand-made bytes before it is loaded, so an error that
    // writer and reader share cannot hide in the round trip.
    EXPECT_EQ(read(first), fullDiagramFile());

    Diagram loaded;
    const DiagramFileResult result = designer::LoadDiagram(loaded, first);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.version, 12);
    EXPECT_EQ(result.accessoriesRead, 5);
    EXPECT_EQ(describe(loaded), describe(d));

    const QString second = path("toinen.drw");
    ASSERT_TRUE(designer::SaveDiagram(loaded, second).ok);
    EXPECT_EQ(read(second), read(first));
}

TEST_F(DiagramFileTest, SaveReplacesTheOldFile) {
    // The old file is longer than the 929 new bytes, so a save that wrote over it without cutting
    // it would leave x's at the end.
    const QString file = write("kaavio.drw", QByteArray(5000, 'x'));
    const Diagram empty;
    const DiagramFileResult result = designer::SaveDiagram(empty, file);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(read(file), emptyDiagramFile());
}

TEST_F(DiagramFileTest, FailedSaveSaysSoAndNamesTheFile) {
    const QString file = path("puuttuva/kaavio.drw");
    const DiagramFileResult result = designer::SaveDiagram(Diagram(), file);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(file)) << result.error.toStdString();
    EXPECT_TRUE(result.error.startsWith(u("Kytkentäkaaviota"))) << result.error.toStdString();
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(DiagramFileTest, FailedSaveLeavesTheOldFileWhole) {
    // The target is a folder: nothing can be renamed over it, and it stays as it was.
    const QString file = path("kaavio.drw");
    vxtest::writeFile(folder.file("kaavio.drw/vanha.txt"), "old");
    const DiagramFileResult result = designer::SaveDiagram(Diagram(), file);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(file)) << result.error.toStdString();
    EXPECT_EQ(vxtest::readFile(folder.file("kaavio.drw/vanha.txt")), "old");
}

TEST_F(DiagramFileTest, TooLongTextsAreCutToTheirFieldsAndUnknownCharactersBecomeQuestionMarks) {
    Diagram d;
    // A field of 100 bytes holds 99 characters and a zero: 120 letters are cut to 99, and the 99
    // of the next row just fit.
    d.titles.Kohde1 = QString(120, u'a');
    d.titles.Kohde2 = QString(99, u'b');
    // Windows-1252 has no Ω, which becomes '?', but it has €, stored as 0x80.
    d.titles.PiirNro = u("Ω-1 €");
    auto box = std::make_unique<designer::TNameBox>(0, 0, u("M1"), true);
    // 17 letters against a field of 15 leave 14; 25 against the cable's 20 leave 19.
    box->nameLine1 = u("ABCDEFGHIJKLMNOPQ");
    box->cableType = QString(25, u'c');
    d.mSlots[0].box = std::move(box);
    const QString file = path("pitka.drw");
    const DiagramFileResult saved = designer::SaveDiagram(d, file);
    ASSERT_TRUE(saved.ok);
    EXPECT_FALSE(saved.lossless);
    const QByteArray bytes = read(file);
    EXPECT_EQ(bytes.mid(9, 100), QByteArray(99, 'a') + QByteArray(1, '\0'));
    // The seventh title starts at 9 + 6 * 100 = 609; the sixth byte checked is the zero that ends
    // the text.
    EXPECT_EQ(bytes.mid(609, 6), QByteArray("?-1 \x80\0", 6));

    Diagram loaded;
    ASSERT_TRUE(designer::LoadDiagram(loaded, file).ok);
    EXPECT_EQ(loaded.titles.Kohde1, QString(99, u'a'));
    EXPECT_EQ(loaded.titles.Kohde2, QString(99, u'b')); // 99 characters fit whole
    EXPECT_EQ(loaded.titles.PiirNro, u("?-1 €"));
    EXPECT_EQ(loaded.mSlots[0].box->nameLine1, u("ABCDEFGHIJKLMN"));
    EXPECT_EQ(loaded.mSlots[0].box->cableType, QString(19, u'c'));
}

// A file of the given version (none: no header) with every field that version holds: the
// content rows "uusi 1"/"uusi 2", the switches 1 0 0 0 1, then one line.
QByteArray versionFile(std::optional<int> version) {
    FileBuilder b;
    const int v = version.value_or(0);
    if (version)
        b.header(v);
    b.titles({"K1", "K2"});
    // The gates are written as plain numbers instead of being shared with the reader, so a gate
    // changed there makes VersionsDecideWhichFieldsAreRead fail.
    if (v >= 10)
        b.titles({"uusi 1", "uusi 2"});
    b.titles({"pvm", "suun", "nro", "yritys", "osoite"});
    if (v >= 10)
        b.u8(1).u8(0).u8(0);
    if (v >= 11)
        b.u8(0);
    if (v >= 12)
        b.u8(1);
    // The line's x2 is 3, the value the version test looks for: a field too many or too few before
    // it would put another number there.
    return b.i32(1).u8(1).ints({1, 2, 3, 4, 0, 1}).ints({0, 0}).u8(0).u8(0).u8(0).bytes();
}

struct VersionCase {
    const char* name;
    std::optional<int> version;
    int versionRead;
    const char* sisalto1;
    const char* sisalto2;
    designer::Accessories after; // from the defaults 0 1 1 1 0
    int accessoriesRead;
};

// A file without header and versions 9 and -1 leave the switches at their defaults and empty the
// second content row while keeping the first. Version 10 sets three switches: 0 1 1 1 0 becomes 1
// 0 0 1 0, with the transformer still at its default. Versions 13 and 32767 are read like 12, as
// the reader has no upper limit.
const VersionCase kVersions[] = {
    {"vanha.drv", std::nullopt, 0, "vanha 1", "", {false, true, true, true, false}, 0},
    {"v9.drw", 9, 9, "vanha 1", "", {false, true, true, true, false}, 0},
    {"v10.drw", 10, 10, "uusi 1", "uusi 2", {true, false, false, true, false}, 3},
    {"v11.drw", 11, 11, "uusi 1", "uusi 2", {true, false, false, false, false}, 4},
    {"v12.drw", 12, 12, "uusi 1", "uusi 2", {true, false, false, false, true}, 5},
    {"v13.drw", 13, 13, "uusi 1", "uusi 2", {true, false, false, false, true}, 5},
    {"v32767.drw", 32767, 32767, "uusi 1", "uusi 2", {true, false, false, false, true}, 5},
    {"negatiivinen.drw", -1, -1, "vanha 1", "", {false, true, true, true, false}, 0},
};

TEST_F(DiagramFileTest, VersionsDecideWhichFieldsAreRead) {
    for (const VersionCase& c : kVersions) {
        const QString file = write(c.name, versionFile(c.version));
        Diagram d;
        // Values put in beforehand show which rows the file replaced, kept or cleared.
        d.titles.Sisalto1 = u("vanha 1");
        d.titles.Sisalto2 = u("vanha 2");
        d.titles.Kohde1 = u("pois");
        const DiagramFileResult result = designer::LoadDiagram(d, file);
        ASSERT_TRUE(result.ok) << c.name << ": " << result.error.toStdString();
        EXPECT_EQ(result.version, c.versionRead) << c.name;
        EXPECT_EQ(result.accessoriesRead, c.accessoriesRead) << c.name;
        EXPECT_EQ(d.titles.Kohde1, u("K1")) << c.name;
        EXPECT_EQ(d.titles.Sisalto1, u(c.sisalto1)) << c.name;
        EXPECT_EQ(d.titles.Sisalto2, u(c.sisalto2)) << c.name;
        EXPECT_EQ(d.titles.Pvm, u("pvm")) << c.name;
        EXPECT_EQ(d.titles.Address, u("osoite")) << c.name;
        EXPECT_EQ(d.accessories, c.after) << c.name;
        // The fields after the gated ones are found where that version puts them.
        ASSERT_EQ(d.figures.size(), 1u) << c.name;
        EXPECT_EQ(d.figures[0]->Kind(), designer::FigureKind::Line) << c.name;
        EXPECT_EQ(d.figures[0]->x2, 3) << c.name;
    }
}

TEST_F(DiagramFileTest, OlderFileWithoutHeaderReadsWithItsOwnOffsets) {
    QByteArray drv = FileBuilder()
                         .titles({"Koulu", "Katu 1", "1.2.1999", "AB", "7", "FIRMA", "Tie 2"})
                         .ints({1})
                         .u8(2)
                         .ints({5, 6, 7, 8, 0, 1})
                         .ints({1, 30, 40})
                         .field("vanha", 256)
                         .ints({12, 270})
                         .ints({1, 50, 60, 20, 20, 2})
                         .u8(0x80)
                         .nameBox("M8", "", "", "", {"", "", "", ""}, "KLM 2 x 0,8", 1, 1)
                         .u8(0)
                         .u8(0)
                         .bytes();
    ASSERT_EQ(drv.mid(700, 4), QByteArray("\x01\0\0\0", 4)); // the figure count at 700
    const QString file = write("vanha.drv", drv);
    Diagram d;
    // The old format has no content rows, so this text has to come through the load unchanged; it
    // appears third in the expected titles.
    d.titles.Sisalto1 = u("jää");
    const DiagramFileResult result = designer::LoadDiagram(d, file);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // M8 comes from bit 7 of the mask 0x80, and its place 360,8 from the slot. The switches 01110
    // are the defaults the Diagram had before the load.
    EXPECT_EQ(describe(d), u("Koulu|Katu 1|jää||1.2.1999|AB|7|FIRMA|Tie 2\n"
                             "acc 01110\n"
                             "rect 5,6 7,8 pen 0/1\n"
                             "label 30,40 vanha 12pt 270°\n"
                             "sign 50,60 20x20 type 2\n"
                             "M8 at 360,8 [M8|||] [,,,] KLM 2 x 0,8 wire2=1 shown=1"));
}

struct HeaderCase {
    const char* name;
    const char* start; // first bytes of the file
    // The length is given because the magic's zero byte would end a strlen count at 6.
    int startSize;
    bool header;
};

// For a name ending in .drw the content does not matter. Otherwise all seven bytes count:
// "VX-310X" and "VX-310 " have the six letters but not the zero. The suffix has to end the file
// name itself, so neither a.drw.bak nor a folder x.DRW qualifies.
const HeaderCase kHeaders[] = {
    {"a.drw", "VX-310\0", 7, true},     {"a.DrW", "VX-310\0", 7, true},
    {"a.drw", "Kohde", 5, true}, // refused: no magic
    {"a.drv", "VX-310\0", 7, true},     {"a.drv", "Kohde", 5, false},
    {"a", "VX-310\0", 7, true},         {"a.drw.bak", "VX-310\0", 7, true},
    {"a.drw.bak", "VX-310X", 7, false}, {"x.DRW/a.drv", "Kohde", 5, false},
    {"a.310", "VX-310 ", 7, false},
};

TEST(DiagramHeader, FoundByTheFilesNameAndContent) {
    for (const HeaderCase& c : kHeaders)
        EXPECT_EQ(designer::DiagramFileHasHeader(u(c.name), QByteArrayView(c.start, c.startSize)),
                  c.header)
            << c.name << " " << c.start;
}

TEST_F(DiagramFileTest, FileSavedUnderAnyNameReadsBack) {
    Diagram d;
    fillFullDiagram(d);
    // The writer puts the magic in front whatever the name, so files not ending in .drw are
    // recognised by content.
    for (const char* name : {"kaavio", "kaavio.drv", "kaavio.310.bak", "KAAVIO.DRW"}) {
        const QString file = path(name);
        ASSERT_TRUE(designer::SaveDiagram(d, file).ok) << name;
        Diagram loaded;
        const DiagramFileResult result = designer::LoadDiagram(loaded, file);
        ASSERT_TRUE(result.ok) << name << ": " << result.error.toStdString();
        EXPECT_EQ(describe(loaded), describe(d)) << name;
    }
}

TEST_F(DiagramFileTest, DrwFileWithoutMagicIsRefused) {
    // The content is a whole file of the older format; it is the name that gets it refused.
    const QString file = write("kaavio.drw", versionFile(std::nullopt));
    Diagram d;
    fillFullDiagram(d);
    const QString before = describe(d);
    const DiagramFileResult result = designer::LoadDiagram(d, file);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(file)) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains(u("\"VX-310\""))) << result.error.toStdString();
    EXPECT_EQ(describe(d), before);
}

TEST_F(DiagramFileTest, OnlyTheSixLettersOfTheMagicAreChecked) {
    QByteArray bytes = emptyDiagramFile();
    // Index 6 is the zero byte. Under a name other than .drw this file would count as one without
    // header, since DiagramFileHasHeader compares that byte too.
    bytes[6] = 'Z';
    const QString file = write("kaavio.drw", bytes);
    Diagram d;
    EXPECT_TRUE(designer::LoadDiagram(d, file).ok);
}

TEST_F(DiagramFileTest, MissingFileIsRefusedWithItsName) {
    Diagram d;
    fillFullDiagram(d);
    const QString before = describe(d);
    const QString file = path("ei-ole.drw");
    const DiagramFileResult result = designer::LoadDiagram(d, file);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(file)) << result.error.toStdString();
    EXPECT_EQ(describe(d), before);
}

TEST_F(DiagramFileTest, EveryTruncationIsRefusedAndLeavesTheDiagramAsItWas) {
    const QByteArray full = fullDiagramFile();
    Diagram d;
    // The diagram starts with a title, a figure and a changed switch, so a partly applied read
    // would show in each of these kinds of content.
    d.titles.Kohde1 = u("muistissa");
    d.figures.push_back(std::make_unique<designer::TLine>(1, 1, 2, 2));
    d.accessories.batteryBackup = true;
    const QString before = describe(d);
    // The loop stops one short of the full size, so at least one byte is missing each time.
    for (qsizetype size = 0; size < full.size(); ++size) {
        const DiagramFileResult result =
            designer::ReadDiagram(d, u("/tmp/katkennut.drw"), QByteArrayView(full).first(size));
        ASSERT_FALSE(result.ok) << size;
        ASSERT_TRUE(result.error.contains(u("/tmp/katkennut.drw"))) << size;
        ASSERT_EQ(describe(d), before) << size;
    }
    // The same for a file without header.
    const QByteArray drv = versionFile(std::nullopt);
    for (qsizetype size = 0; size < drv.size(); ++size)
        ASSERT_FALSE(designer::ReadDiagram(d, u("k.drv"), QByteArrayView(drv).first(size)).ok)
            << size;
    EXPECT_EQ(describe(d), before);
    EXPECT_TRUE(designer::ReadDiagram(d, u("k.drw"), full).ok);
}

TEST_F(DiagramFileTest, CorruptedBytesAreReadOrRefusedButNeverReadPastTheEnd) {
    const QByteArray full = fullDiagramFile();
    for (qsizetype at = 0; at < full.size(); ++at) {
        // In the top byte of a count, 0x7f makes it at least 2130706432, while 0xff makes it
        // negative, which reads as no records. In a mask, 0xff asks for every box of the group.
        for (char value : {'\x00', '\x7f', '\xff'}) {
            QByteArray bytes = full;
            bytes[at] = value;
            Diagram d;
            d.titles.Kohde1 = u("muistissa");
            const DiagramFileResult result = designer::ReadDiagram(d, u("k.drw"), bytes);
            if (!result.ok) {
                ASSERT_EQ(d.titles.Kohde1, u("muistissa")) << at;
                ASSERT_TRUE(d.figures.empty()) << at;
                continue;
            }
            // Objects that were made must have had their bytes in the file: 25, 272, 20 and 92 for
            // each, together no more than the file's size.
            const qsizetype records = qsizetype(d.figures.size()) * 25 +
                                      qsizetype(d.textBoxes.size()) * 272 +
                                      qsizetype(d.symbols.size()) * 20 + d.NameBoxCount() * 92;
            ASSERT_LE(records, bytes.size()) << at;
        }
    }
}

TEST_F(DiagramFileTest, TruncationNamesTheFieldAndItsOffset) {
    const QByteArray full = fullDiagramFile();
    // Each size cuts at a chosen place. 8 leaves one of the version's two bytes; 150 ends within
    // the second title, 109 to 208; 916 splits the figure count at 914. 948 leaves 30 bytes after
    // that count, where two figures need 50. The last loses one byte of the Y2 record, which is
    // reported at the mask, 1547 - 92 - 1 = 1454.
    const struct {
        qsizetype size;
        const char* message;
    } cases[] = {
        {8, "versio kohdassa 7: tiedosto loppuu kesken (tarvitaan 2 tavua, jäljellä 1)"},
        {150, "kohde, rivi 2 kohdassa 109"},
        {916, "kuvio (lukumäärä) kohdassa 914"},
        {918 + 30, "kuvio (lukumäärä) kohdassa 914: lukumäärä 2 ei mahdu tiedostoon (25 tavun "
                   "tietueita, jäljellä 30 tavua)"},
        {full.size() - 1, "Y-nimikenttien maski kohdassa 1454: lukumäärä 1 ei mahdu"},
    };
    for (const auto& c : cases) {
        Diagram d;
        const DiagramFileResult result =
            designer::ReadDiagram(d, u("k.drw"), QByteArrayView(full).first(c.size));
        EXPECT_EQ(result.error.left(result.error.indexOf(u':')),
                  u("Kytkentäkaaviota k.drw ei voi lukea"));
        EXPECT_TRUE(result.error.contains(u(c.message))) << result.error.toStdString();
    }
}

// The empty file with its counts and masks replaced: figure count, label count, sign count, then
// the three masks, followed by `tail` bytes of zeros.
QByteArray hostile(std::int64_t figures, std::int64_t labels, std::int64_t signs, int mMask,
                   int rMask, int yMask, int tail = 0) {
    // The first 914 bytes are header, titles and switches; the counts and masks are written again
    // after them, at 914, 918, 922 and 926 to 928.
    QByteArray bytes = emptyDiagramFile().left(914);
    bytes += FileBuilder().ints({figures, labels, signs}).u8(mMask).u8(rMask).u8(yMask).bytes();
    bytes.append(tail, '\0');
    return bytes;
}

struct HostileCase {
    const char* what;
    QByteArray bytes;
    bool ok;
    const char* message;
};

TEST_F(DiagramFileTest, HostileCountsAndMasksAreRefusedBeforeAnythingIsMade) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    // In the second case 8 bytes of counts, 3 masks and a tail of 13 make 24 bytes after the
    // figure count, one short of a record. Negative counts pass and read nothing. 0x10000000 signs
    // of 20 bytes come to 5368709120, a product that needs 64 bits. R has six slots and Y two, so
    // 0xC0 and 0xFC hold unused bits only, while 0x41 asks for R1 and finds just the Y mask byte
    // behind it.
    const HostileCase cases[] = {
        {"huge figure count", hostile(kMax, 0, 0, 0, 0, 0), false,
         "kuvio (lukumäärä) kohdassa 914: lukumäärä 2147483647 ei mahdu"},
        {"figure count one past the end", hostile(1, 0, 0, 0, 0, 0, 13), false,
         "lukumäärä 1 ei mahdu tiedostoon (25 tavun tietueita, jäljellä 24 tavua)"},
        {"negative figure count reads none", hostile(-1, 0, 0, 0, 0, 0), true, ""},
        {"most negative count reads none", hostile(-kMax - 1, -5, -1, 0, 0, 0), true, ""},
        {"huge label count", hostile(0, kMax, 0, 0, 0, 0), false,
         "teksti (lukumäärä) kohdassa 918"},
        {"huge sign count", hostile(0, 0, 0x10000000, 0, 0, 0), false,
         "merkki (lukumäärä) kohdassa 922"},
        {"M mask without records", hostile(0, 0, 0, 0xFF, 0, 0), false,
         "M-nimikenttien maski kohdassa 926: lukumäärä 8 ei mahdu"},
        {"R mask bits 6 and 7 carry nothing", hostile(0, 0, 0, 0, 0xC0, 0), true, ""},
        {"Y mask bits 2-7 carry nothing", hostile(0, 0, 0, 0, 0, 0xFC), true, ""},
        {"R mask bit 0 without its record", hostile(0, 0, 0, 0, 0x41, 0), false,
         "R-nimikenttien maski kohdassa 927"},
    };
    for (const HostileCase& c : cases) {
        Diagram d;
        d.titles.Kohde1 = u("ennallaan");
        const DiagramFileResult result = designer::ReadDiagram(d, u("h.drw"), c.bytes);
        EXPECT_EQ(result.ok, c.ok) << c.what << ": " << result.error.toStdString();
        if (!c.ok) {
            EXPECT_TRUE(result.error.contains(u(c.message)))
                << c.what << ": " << result.error.toStdString();
            EXPECT_EQ(d.titles.Kohde1, u("ennallaan")) << c.what;
        }
        // Holds for the accepted files too, as their counts and masks ask for nothing.
        EXPECT_TRUE(d.figures.empty() && d.textBoxes.empty() && d.symbols.empty()) << c.what;
        EXPECT_EQ(d.NameBoxCount(), 0) << c.what;
    }
}

TEST_F(DiagramFileTest, KindBytesOtherThanOneAreRectangles) {
    for (int kind : {0, 1, 2, 3, 255}) {
        // Cut right after the figure count of 1, so the record can be put in by hand, followed by
        // two empty lists and three empty masks.
        QByteArray bytes = hostile(1, 0, 0, 0, 0, 0).left(918);
        bytes += FileBuilder().u8(kind).ints({1, 2, 3, 4, 0, 1}).ints({0, 0}).bytes();
        bytes += QByteArray(3, '\0');
        Diagram d;
        const DiagramFileResult result = designer::ReadDiagram(d, u("k.drw"), bytes);
        ASSERT_TRUE(result.ok) << kind << ": " << result.error.toStdString();
        ASSERT_EQ(d.figures.size(), 1u);
        EXPECT_EQ(d.figures[0]->Kind(),
                  kind == 1 ? designer::FigureKind::Line : designer::FigureKind::Rectangle)
            << kind;
    }
}

TEST_F(DiagramFileTest, LoadedBoxesStandAtTheirSlotsAndStartUnselected) {
    const QString file = write("k.drw", fullDiagramFile());
    Diagram d;
    ASSERT_TRUE(designer::LoadDiagram(d, file).ok);
    EXPECT_EQ(d.mSlots[2].box->id, u("M3"));
    // 654 is the x of the third M slot: the record stores no position, so it can only come from
    // there.
    EXPECT_EQ(d.mSlots[2].box->left, 654);
    EXPECT_FALSE(d.mSlots[2].box->twoWire);
    EXPECT_FALSE(d.rSlots[0].box->shown);
    EXPECT_EQ(d.ySlots[1].box->id, u("Y2"));
    for (const auto& f : d.figures)
        EXPECT_FALSE(f->IsSelected());
    EXPECT_FALSE(d.textBoxes[0]->selected);
    EXPECT_FALSE(d.symbols[0]->selected);
}

} // namespace

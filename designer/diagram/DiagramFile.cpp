/*
 * Turns a wiring diagram into the bytes of its file and back. The same tables give the writer and
 * the reader the order of titles, switches and name-box groups, so an edit there moves the layout
 * on both sides at once. Loading goes from the path to the bytes, from there into a fresh diagram,
 * and only then into the caller's. The reader remembers its first failure, so the fixed fields are
 * read without a check after each; saving builds the whole file in memory before it touches the
 * disk.
 */
#include "designer/diagram/DiagramFile.h"

#include "designer/diagram/DiagramStream.h"
#include "platform/Profile.h"

#include <QFile>
#include <QFileInfo>

#include <bit>
#include <limits>

namespace designer {

namespace {

// Fields of every version, also of a negative one.
constexpr std::int16_t kEveryVersion = std::numeric_limits<std::int16_t>::min();
constexpr std::int16_t kFirstVersionWithContent = 10; // content rows, three switches
constexpr std::int16_t kFirstVersionWithTransformer = 11;
constexpr std::int16_t kFirstVersionWithModbus = 12;

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The title fields in the file's order, with the version from which each one is stored.
struct TitleField {
    QString DiagramTitles::*text;
    const char* name;
    std::int16_t sinceVersion;
};
// Just the two content rows depend on the version, so a file below version 10 holds seven fields,
// 700 bytes, and a newer one nine, 900 bytes. Changing the order here changes the file's layout.
const TitleField kTitleFields[] = {
    {&DiagramTitles::Kohde1, "kohde, rivi 1", kEveryVersion},
    {&DiagramTitles::Kohde2, "kohde, rivi 2", kEveryVersion},
    {&DiagramTitles::Sisalto1, "sisältö, rivi 1", kFirstVersionWithContent},
    {&DiagramTitles::Sisalto2, "sisältö, rivi 2", kFirstVersionWithContent},
    {&DiagramTitles::Pvm, "päivämäärä", kEveryVersion},
    {&DiagramTitles::Suunnittelija, "suunnittelija", kEveryVersion},
    {&DiagramTitles::PiirNro, "piirustusnumero", kEveryVersion},
    {&DiagramTitles::Company, "yritys", kEveryVersion},
    {&DiagramTitles::Address, "osoite", kEveryVersion},
};

struct AccessoryField {
    bool Accessories::*on;
    const char* name;
    std::int16_t sinceVersion;
};
const AccessoryField kAccessoryFields[] = {
    {&Accessories::batteryBackup, "akkuvarmistus", kFirstVersionWithContent},
    {&Accessories::fieldBus, "väylä", kFirstVersionWithContent},
    {&Accessories::gsmModem, "GSM-modeemi", kFirstVersionWithContent},
    {&Accessories::transformer, "muuntaja", kFirstVersionWithTransformer},
    {&Accessories::modbusAdapter, "Modbus-sovitin", kFirstVersionWithModbus},
};

// The name-box groups in the file's order, with the mask bits that carry boxes.
struct SlotGroup {
    char kind;
    // At most 8, since each slot needs a bit of the one-byte mask.
    int slotCount;
};
constexpr SlotGroup kSlotGroups[] = {
    {'M', Diagram::kMeasureSlots}, {'R', Diagram::kRelaySlots}, {'Y', Diagram::kOutputSlots}};

// Bit i stands for slot i, so boxes in slots M1 and M3 give 0x05.
std::uint8_t maskOf(const Diagram& diagram, const SlotGroup& group) {
    std::uint8_t mask = 0;
    for (int i = 0; i < group.slotCount; ++i)
        if (diagram.Slot(QLatin1Char(group.kind), i)->box)
            mask |= static_cast<std::uint8_t>(1u << i);
    return mask;
}

// Reads `count` records after checking that they fit; `make` appends and loads one record.
template <typename Make>
bool readRecords(DiagramReader& in, const char* what, std::int64_t recordSize, Make make) {
    // Taken before the count is read, so that a count that does not fit is reported at its own
    // place, not after it.
    const std::int64_t countOffset = in.offset();
    in.setField(utf8("%1 (lukumäärä)").arg(utf8(what)));
    const std::int32_t count = in.i32();
    if (!in.requireRecords(count, recordSize, countOffset))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        in.setField(utf8("%1 %2").arg(utf8(what)).arg(i + 1));
        make(in);
    }
    return !in.failed();
}

// The mask comes first, then one record for each used bit, lowest bit first. With six R slots the
// used bits are 0x3F, so a mask of 0x41 asks for one record, R1.
bool readNameBoxes(DiagramReader& in, Diagram& fresh, const SlotGroup& group) {
    const std::int64_t maskOffset = in.offset();
    in.setField(utf8("%1-nimikenttien maski").arg(QLatin1Char(group.kind)));
    const std::uint8_t mask = in.u8();
    // Higher bits carry no record.
    const std::uint8_t used = mask & static_cast<std::uint8_t>((1u << group.slotCount) - 1);
    if (!in.requireRecords(std::popcount(used), TNameBox::kRecordSize, maskOffset))
        return false;
    for (int i = 0; i < group.slotCount; ++i) {
        if (!(used & (1u << i)))
            continue;
        NameBoxSlot& slot = *fresh.Slot(QLatin1Char(group.kind), i);
        const QString id = QLatin1Char(group.kind) + QString::number(i + 1);
        in.setField(utf8("nimikenttä %1").arg(id));
        // The record has neither id nor position: both come from the slot, so the box is built
        // from them before Load fills in the rest.
        slot.box = std::make_unique<TNameBox>(slot.x, slot.y, id, false);
        slot.box->Load(in);
    }
    return !in.failed();
}

// Figures, then text labels, then signs.
bool readObjects(DiagramReader& in, Diagram& fresh) {
    // The three lists follow each other without stored offsets, so && must stop at the first that
    // fails: the next count would be read from the wrong place.
    return readRecords(in, "kuvio", kFigureRecordSize,
                       [&](DiagramReader& r) {
                           std::unique_ptr<TGraphicBase> figure;
                           // This byte belongs to the 25-byte record and must be consumed before
                           // Load, which reads the other 24. Every value but 1 makes a rectangle.
                           if (r.u8() == kLineKind)
                               figure = std::make_unique<TLine>();
                           else
                               figure = std::make_unique<TRectObj>();
                           figure->Load(r);
                           fresh.figures.push_back(std::move(figure));
                       }) &&
           readRecords(in, "teksti", TTextBox::kRecordSize,
                       [&](DiagramReader& r) {
                           fresh.textBoxes.push_back(std::make_unique<TTextBox>());
                           fresh.textBoxes.back()->Load(r);
                       }) &&
           readRecords(in, "merkki", TSymbol::kRecordSize, [&](DiagramReader& r) {
               fresh.symbols.push_back(std::make_unique<TSymbol>());
               fresh.symbols.back()->Load(r);
           });
}

// Both values go into one arg call, so a path that itself contains "%2" is not filled in a second
// time.
QString readError(const QString& path, const QString& what) {
    return utf8("Kytkentäkaaviota %1 ei voi lukea: %2").arg(path, what);
}

} // namespace

QByteArray DiagramBytes(const Diagram& diagram, bool* lossless) {
    DiagramWriter out;
    for (int i = 0; i < kDiagramMagicSize - 1; ++i)
        out.u8(static_cast<std::uint8_t>(kDiagramMagic[i]));
    // The zero byte is part of the magic: without it a file not named .drw would be read as one
    // without header.
    out.u8(0);
    out.i16(kDiagramVersion);
    for (const TitleField& field : kTitleFields)
        out.text(diagram.titles.*field.text, kDiagramTitleField);
    for (const AccessoryField& field : kAccessoryFields)
        out.u8(diagram.accessories.*field.on ? 1 : 0);

    out.i32(static_cast<std::int32_t>(diagram.figures.size()));
    for (const auto& figure : diagram.figures) {
        out.u8(figure->Kind() == FigureKind::Line ? kLineKind : kRectangleKind);
        figure->Save(out);
    }
    out.i32(static_cast<std::int32_t>(diagram.textBoxes.size()));
    for (const auto& label : diagram.textBoxes)
        label->Save(out);
    out.i32(static_cast<std::int32_t>(diagram.symbols.size()));
    for (const auto& sign : diagram.symbols)
        sign->Save(out);

    // Boxes follow their group's mask in ascending slot order, as readNameBoxes takes them; maskOf
    // tests the same pointers, so bits and records agree.
    for (const SlotGroup& group : kSlotGroups) {
        out.u8(maskOf(diagram, group));
        for (int i = 0; i < group.slotCount; ++i)
            if (const auto& box = diagram.Slot(QLatin1Char(group.kind), i)->box)
                box->Save(out);
    }
    if (lossless)
        *lossless = out.lossless();
    return out.bytes();
}

bool DiagramFileHasHeader(const QString& path, QByteArrayView bytes) {
    if (QFileInfo(path).fileName().endsWith(QStringLiteral(".drw"), Qt::CaseInsensitive))
        return true;
    return bytes.startsWith(QByteArrayView(kDiagramMagic, kDiagramMagicSize));
}

DiagramFileResult SaveDiagram(const Diagram& diagram, const QString& path) {
    DiagramFileResult result;
    // Cut texts do not stop the save: the result can be ok with lossless false, and the caller has
    // to look at both.
    const QByteArray bytes = DiagramBytes(diagram, &result.lossless);
    std::string reason;
    if (!platform::ReplaceFileAtomically(QFile::encodeName(path).toStdString(), bytes.toStdString(),
                                         &reason)) {
        result.error = utf8("Kytkentäkaaviota %1 ei voi tallentaa: %2")
                           .arg(path, QString::fromLocal8Bit(reason));
        return result;
    }
    result.ok = true;
    return result;
}

DiagramFileResult LoadDiagram(Diagram& diagram, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        DiagramFileResult result;
        result.error = readError(path, file.errorString());
        return result;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even after a read error, so the error has to be asked for
    // separately.
    if (file.error() != QFileDevice::NoError) {
        DiagramFileResult result;
        result.error = readError(path, file.errorString());
        return result;
    }
    return ReadDiagram(diagram, path, bytes);
}

DiagramFileResult ReadDiagram(Diagram& diagram, const QString& path, QByteArrayView bytes) {
    DiagramFileResult result;
    DiagramReader in(bytes);

    // Stays 0 for a file without header, so the comparisons below treat it like any version under
    // 10.
    std::int16_t version = 0;
    if (DiagramFileHasHeader(path, bytes)) {
        // Only the six letters are compared; the zero byte after them is not.
        if (!in.startsWith(QByteArrayView(kDiagramMagic, kDiagramMagicSize - 1))) {
            result.error = utf8("Tiedosto %1 ei ole kytkentäkaavio: sen alussa ei ole "
                                "tunnistetta \"VX-310\".")
                               .arg(path);
            return result;
        }
        in.setField(utf8("tunniste"));
        in.text(kDiagramMagicSize);
        in.setField(utf8("versio"));
        version = in.i16();
    }

    Diagram fresh;
    fresh.titles = diagram.titles;
    fresh.accessories = diagram.accessories;
    // An older file has no content rows: the first keeps the caller's text while the second is
    // emptied, so "vanha 1" and "vanha 2" become "vanha 1" and "".
    if (version < kFirstVersionWithContent)
        fresh.titles.Sisalto2.clear();
    for (const TitleField& field : kTitleFields) {
        if (version < field.sinceVersion)
            continue;
        in.setField(utf8(field.name));
        fresh.titles.*field.text = in.text(kDiagramTitleField);
    }
    for (const AccessoryField& field : kAccessoryFields) {
        if (version < field.sinceVersion)
            continue;
        in.setField(utf8(field.name));
        fresh.accessories.*field.on = in.u8() != 0;
        ++result.accessoriesRead;
    }

    const bool read = readObjects(in, fresh) && readNameBoxes(in, fresh, kSlotGroups[0]) &&
                      readNameBoxes(in, fresh, kSlotGroups[1]) &&
                      readNameBoxes(in, fresh, kSlotGroups[2]);
    if (!read || in.failed()) {
        result.error = readError(path, in.error());
        // Some switches may have been read before the failure, but none reach the caller, so the
        // count goes back to 0.
        result.accessoriesRead = 0;
        return result;
    }

    // The only write to the caller's diagram, after the last check; every earlier return leaves it
    // alone.
    diagram = std::move(fresh);
    result.ok = true;
    result.version = version;
    return result;
}

} // namespace designer

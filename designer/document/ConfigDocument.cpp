/*
 * Holds the state of one configuration and keeps its derived parts in step. The entity list is the
 * source for point usage: edits go to the list, then RebuildPointUsage parses the entities into
 * fresh tables and merges these into PointTables. Bus devices and transfers lie outside that merge
 * and are reset by ApplyConnectType. Alarm numbers exist twice, as shown in the edits and as
 * stored, and StoreAlarmNumbers copies the first to the second.
 */
#include "designer/document/ConfigDocument.h"

#include "designer/document/ConfigFileLines.h"
#include "designer/document/DeviceInfoChecks.h"
#include "designer/model/TkTable.h"

#include <QFileInfo>

namespace designer {

namespace {

const QString& broadcastId() {
    static const QString text = QStringLiteral("Kaikki laitteet (broadcast)");
    return text;
}

constexpr int MasterEntry = 255;
constexpr int Vx310Type = 6;

// One point of the merge: a point no entity uses loses its name, position and usage; a used
// point keeps a name it has, or takes the entity's, and always takes the entity's usage.
template <typename Point> void mergePoint(Point& doc, const Point& fresh) {
    // Evaluated at compile time, so one template serves point types with and without a position;
    // the branches that touch it are dropped for the latter.
    constexpr bool hasPosition = requires {
        doc.position;
    };
    if (fresh.name.isEmpty()) {
        doc.name.clear();
        if constexpr (hasPosition)
            doc.position.clear();
        doc.usage = 0;
        return;
    }
    // Name and position go together: a point that already has a name keeps its position too, even
    // when the entity gives another.
    if (doc.name.isEmpty()) {
        doc.name = fresh.name;
        if constexpr (hasPosition)
            doc.position = fresh.position;
    }
    doc.usage = fresh.usage;
}

// Points are paired by index, so both arrays must number the same points and have the same length.
template <typename Array> void mergeArray(Array& doc, const Array& fresh) {
    for (size_t i = 0; i < doc.size(); ++i)
        mergePoint(doc[i], fresh[i]);
}

} // namespace

ConfigDocument::ConfigDocument(DocumentDefaults defaults) : defaults_(std::move(defaults)) {
    // Reads defaults_, which the initialiser has filled by now.
    NewConfiguration();
}

void ConfigDocument::NewConfiguration() {
    FileName.clear();
    BusChangesPending = false;
    ImgLabels.clear();
    Entities.clearTexts();
    PointTables = Tables();
    RebuildPointUsage();

    device.ownerName = QStringLiteral("Omistaja");
    device.ownerAddress = QStringLiteral("Osoite");
    // Must be set before ApplyConnectType below, which copies it into the master's bus entry.
    device.deviceId = QStringLiteral("VX01");
    device.serviceCode = defaults_.newServiceCode;
    device.versionText.clear();
    device.serialCode.clear();
    device.pin = defaults_.newPin;

    ApplyConnectType(ConnectType::Master);
    SlaveAddress = 0;
    address = 0;
    SlaveMethodChosen = false;

    static const char* const alarmNames[AlarmNumberCount] = {"PALOLAITOS", "VARTIOINTILIIKE",
                                                             "KIINT.HOITAJA", "VARANUMERO"};
    // Fills the edits only; GsmNbrs follows when StoreAlarmNumbers is called.
    for (int i = 0; i < AlarmNumberCount; ++i)
        alarmFields[static_cast<size_t>(i)] = {QString::fromLatin1(alarmNames[i]),
                                               UnsetPhoneNumber()};
    alarmFields[SmsCentreIndex] = {QStringLiteral("SANOMAKESKUS"), defaults_.smsCentreNumber};
}

// A slave gets 1 in both address fields, VXnet gets address 0 with SlaveAddress 1, and None leaves
// both as they were. The bus tables are reset for every type, also when the current type is
// applied again, so a call discards the transfers.
void ConfigDocument::ApplyConnectType(ConnectType type) {
    connectType = type;
    if (type == ConnectType::Master) {
        address = 0;
        SlaveAddress = 0;
    } else if (type != ConnectType::None) {
        address = 1;
        SlaveAddress = 1;
        if (type == ConnectType::VXnet)
            address = 0;
    }
    for (Tables::BUSDEVICE& d : PointTables.busdevice) {
        d.deviceType = 0;
        d.name = QStringLiteral("???");
    }
    PointTables.busdevice[0].name.clear();
    PointTables.busdevice[0].deviceId = broadcastId();
    PointTables.busdevice[MasterEntry] = {QStringLiteral("Master"), device.deviceId, Vx310Type};
    for (Tables::BICT& t : PointTables.bict) {
        t.sourceAddress = 0;
        t.targetAddress = 0;
        t.sourceNV = 0;
        t.targetNV = 0;
    }
}

// The entry holds a copy of the device identifier, so this has to be called after the identifier
// changes. For other connect types the entry is left alone.
void ConfigDocument::UpdateMasterEntry() {
    if (connectType == ConnectType::Master)
        PointTables.busdevice[MasterEntry] = {QStringLiteral("Master"), device.deviceId, Vx310Type};
}

int ConfigDocument::GetDeviceVersion() const {
    // The qualifier selects the free function; without it the name would find this member, which
    // takes no argument.
    return designer::GetDeviceVersion(device.versionText);
}

void ConfigDocument::StoreAlarmNumbers() {
    // Rewrites every entry from the edits, so a value put directly into GsmNbrs does not survive
    // this call.
    for (size_t i = 0; i < GsmNbrs.size(); ++i)
        GsmNbrs[i] = {alarmFields[i].name, NormalisePhoneNumber(alarmFields[i].number)};
}

void ConfigDocument::SetAlarmNumberFromLine(int index, const QString& text) {
    if (index < 0 || index > SmsCentreIndex)
        return;
    // A text that cannot be split leaves both the edits and GsmNbrs untouched, as does an index
    // out of range.
    auto split = SplitAlarmNumber(text);
    if (!split)
        return;
    alarmFields[static_cast<size_t>(index)] = *split;
    StoreAlarmNumbers();
}

// Only adds to the list: point usage and Modified stay as they are, so PasteEntity updates both
// itself afterwards.
EntityList::AddResult ConfigDocument::AddEntityRecord(const CONFIGSTRING& entity) {
    return Entities.AddEntityRecord(entity);
}

bool ConfigDocument::DeleteEntity(int slot) {
    if (!Entities.DeleteEntity(slot))
        return false;
    // Points that only this entity used lose their name and usage here. An entity that stays
    // listed with the deleted mark is skipped by the rebuild as well.
    RebuildPointUsage();
    ConfigurationChanged();
    return true;
}

bool ConfigDocument::EditEntity(int slot, const CONFIGSTRING& edited) {
    const bool stored = Entities.ReplaceEntity(slot, edited);
    if (stored)
        ConfigurationChanged();
    // Runs even when the list refused the edit, whereas Modified is set only for a stored one.
    RebuildPointUsage();
    return stored;
}

bool ConfigDocument::MoveEntity(int source, int target) {
    if (!Entities.MoveEntity(source, target))
        return false;
    RebuildPointUsage();
    ConfigurationChanged();
    return true;
}

std::optional<QString> ConfigDocument::CopyEntity(int slot) {
    if (slot < 0 || slot >= Entities.count())
        return std::nullopt;
    // Replaced only for a valid slot; a bad slot keeps the entity copied earlier.
    ClipboardEntity = Entities.at(slot);
    return ClipboardEntity.entityLine();
}

ConfigDocument::PasteResult ConfigDocument::PasteEntity(const QString& clipboardText) {
    // The text only proves that the clipboard still matches; what gets pasted is ClipboardEntity,
    // not anything parsed from the text. An empty code is found in any text, so then the long name
    // alone decides.
    if (!CanPaste() || !clipboardText.contains(ClipboardEntity.code) ||
        !clipboardText.contains(ClipboardEntity.longName))
        return PasteResult::ClipboardChanged;
    auto shortName = NewEntityShortName();
    if (!shortName)
        return PasteResult::NoShortName;
    // The kept copy itself is changed, before the list is asked. A later paste starts from it and
    // takes another short name.
    ClipboardEntity.shortName = *shortName;
    ClipboardEntity.mark = Mark::New;
    if (AddEntityRecord(ClipboardEntity) != EntityList::AddResult::Added)
        return PasteResult::ListFull;
    RebuildPointUsage();
    ConfigurationChanged();
    return PasteResult::Pasted;
}

QString ConfigDocument::EntityTreeText(int slot, bool fullView) const {
    if (slot < 0 || slot >= Entities.count())
        return QString();
    const CONFIGSTRING& e = Entities.at(slot);
    return fullView ? QChar::fromLatin1(e.mark) + e.entityLine()
                    : QChar::fromLatin1(e.mark) + u' ' + e.longName;
}

QString ConfigDocument::TransferHoverText(int node) const {
    int k = 0;
    for (const Tables::BICT& t : PointTables.bict) {
        if (t.isFree())
            continue;
        // Free transfers do not advance k, since the tree numbers only used ones. With entries 0
        // and 3 in use, node 1 is entry 3.
        if (k++ == node)
            return QStringLiteral("%1.%2:%3.%4")
                .arg(t.sourceAddress)
                .arg(t.sourceNV)
                .arg(t.targetAddress)
                .arg(t.targetNV);
    }
    return QString();
}

// Parsing into empty tables is what reveals unused points: whatever no entity names stays empty
// there, and the merge then clears it in PointTables. The model works on fresh through a pointer,
// so fresh is declared first and outlives it.
void ConfigDocument::RebuildPointUsage() {
    Tables fresh;
    TkTable model(true, false);
    model.SetTables(&fresh);
    for (const CONFIGSTRING& e : Entities.allSlots())
        if (e.inUse() && e.mark != Mark::Deleted)
            model.ParseEntityLine(e.entityLine());
    MergePointUsage(fresh);
}

// The bus devices and transfers are left out on purpose of the merge's rule: an empty name in
// fresh would wipe them.
void ConfigDocument::MergePointUsage(const Tables& fresh) {
    mergeArray(PointTables.relay, fresh.relay);
    mergeArray(PointTables.measure, fresh.measure);
    mergeArray(PointTables.b, fresh.b);
    mergeArray(PointTables.timeprogram, fresh.timeprogram);
    mergeArray(PointTables.ysignal, fresh.ysignal);
    mergeArray(PointTables.led, fresh.led);
    mergeArray(PointTables.opoint, fresh.opoint);
}

AlarmClockPlace FindAlarmClockPlace(const QStringList& entityCodes, const Tables& tables) {
    AlarmClockPlace place;
    for (const QString& code : entityCodes)
        for (int n = 9; n >= 1; --n)
            if (code.contains(QStringLiteral("Q%1F03").arg(n))) {
                // Leaves program at 0, so callers must look at present first.
                place.present = true;
                return place;
            }
    // Programs count from 1 and the array from 0. The search goes downward and stops at the first
    // unnamed one: if the highest is named and the next is not, the next is taken.
    for (int n = Tables::kTimeProgramCount; n >= 1 && place.program == 0; --n)
        if (tables.timeprogram[static_cast<size_t>(n - 1)].name.isEmpty())
            place.program = n;
    return place;
}

ConfigDocument::AlarmClockResult ConfigDocument::EnsureAlarmClockDevice() {
    QStringList codes;
    // Every slot's code counts, without a look at its mark, unlike in RebuildPointUsage.
    for (const CONFIGSTRING& e : Entities.allSlots())
        codes << e.code;
    const AlarmClockPlace place = FindAlarmClockPlace(codes, PointTables);
    if (place.present)
        return AlarmClockResult::AlreadyPresent;
    if (place.program == 0)
        return AlarmClockResult::NoFreeTimeProgram;
    // The program number goes into the code: program 7 gives Q7F03, the pattern
    // FindAlarmClockPlace looks for, so a second call reports AlreadyPresent.
    const CONFIGSTRING clock{Mark::New, QStringLiteral("TQ-95"), QStringLiteral("Hälytyskello"),
                             QStringLiteral("Q%1F03").arg(place.program)};
    return AddEntityRecord(clock) == EntityList::AddResult::Added ? AlarmClockResult::Added
                                                                  : AlarmClockResult::ListFull;
}

QString ConfigDocument::WindowTitle() const {
    QString title = QStringLiteral("KELVO VX-310 Konfiguraattori ");
    // Only the last part of the path is shown. Without a file name the star follows the blank that
    // ends the fixed text.
    if (!FileName.isEmpty())
        title += QStringLiteral("- ") + QFileInfo(FileName).fileName();
    if (Modified)
        title += u'*';
    return title;
}

QString ConfigDocument::DiagramFileName() const {
    return FileName.isEmpty() ? QString() : DiagramPath(FileName);
}

DocumentMessage EntityListFullMessage(int language) {
    switch (language) {
    case 1:
        return {QStringLiteral("full"), QStringLiteral("ERROR")};
    case 2:
        return {QStringLiteral("Det går inte att lägga till fler funktionshelheter i enheten!"),
                QStringLiteral("FEL")};
    // Finnish also serves any number that has no case of its own.
    default:
        return {QStringLiteral("Laitteeseen ei voi lisätä enempää toimintakokonaisuuksia!"),
                QStringLiteral("VIRHE")};
    }
}

DocumentMessage DeleteEntityQuestion(int language) {
    switch (language) {
    case 1:
        return {QStringLiteral("Really?"), QString()};
    case 2:
        return {QStringLiteral("Haluatko poistaa toimintakokonaisuuden?"), QString()};
    default:
        return {QStringLiteral("Haluatko poistaa toimintakokonaisuuden? Jos toimintakokonaisuus on "
                               "haettu laitteelta, poistuu se listalta vasta kun viet "
                               "toimintakokonaisuudet laitteelle."),
                QString()};
    }
}

DocumentMessage SaveFailedMessage(int language) {
    // Only 1 is tested; any other number gets the Finnish text.
    if (language == 1)
        return {QStringLiteral("File can not be saved."), QStringLiteral("Error")};
    return {QStringLiteral("Tiedostoa ei voinut tallentaa! Tiedosto voi olla jonkun muun "
                           "sovelluksen käytössä tai hakemistopolku kirjoitussuojattu."),
            QStringLiteral("Virhe")};
}

} // namespace designer

/*
 * Checks the configuration document through its public calls: each test builds its own
 * ConfigDocument, changes fields or calls a method, and compares the state left behind. Point
 * arrays count from 0 while entity codes count from 1, so R1 in a code is relay[0] in the tables.
 * Several tests run their steps on one document in sequence, and the later expectations there
 * depend on what the earlier steps left.
 */
#include "designer/document/ConfigDocument.h"
#include "designer/document/TestPrint.h"

#include <gtest/gtest.h>

using namespace designer;

namespace {

// Builds a record whose long name is fixed, so tests differ only in short name, code and mark. The
// default mark '+' is also the one a pasted entity carries; tests that pass ' ' start from an
// entity that came from the controller.
CONFIGSTRING entity(const QString& shortName, const QString& code, char mark = '+') {
    return CONFIGSTRING{mark, shortName, QStringLiteral("Nimi"), code};
}

} // namespace

// A new document takes its service code and PIN from the "new" pair in DocumentDefaults, while
// opening a file falls back on a separate "file" pair. Bus entry 255 describes the device itself,
// so its id must equal device.deviceId from the start.
TEST(ConfigDocument, NewConfigurationDefaults) {
    DocumentDefaults defaults;
    defaults.newServiceCode = QStringLiteral("Zz99");
    defaults.newPin = QStringLiteral("1212");
    ConfigDocument doc(defaults);
    EXPECT_EQ(doc.device.ownerName, QStringLiteral("Omistaja"));
    EXPECT_EQ(doc.device.ownerAddress, QStringLiteral("Osoite"));
    EXPECT_EQ(doc.device.deviceId, QStringLiteral("VX01"));
    EXPECT_EQ(doc.device.serviceCode, QStringLiteral("Zz99"));
    EXPECT_EQ(doc.device.pin, QStringLiteral("1212"));
    EXPECT_EQ(doc.alarmFields[1], (GSM_NBRS{QStringLiteral("VARTIOINTILIIKE"), "+358---"}));
    EXPECT_EQ(doc.alarmFields[4].name, QStringLiteral("SANOMAKESKUS"));
    EXPECT_EQ(doc.alarmFields[4].number, defaults.smsCentreNumber);
    EXPECT_EQ(doc.connectType, ConnectType::Master);
    EXPECT_EQ(doc.PointTables.busdevice[255].name, QStringLiteral("Master"));
    EXPECT_EQ(doc.PointTables.busdevice[255].deviceId, QStringLiteral("VX01"));
    EXPECT_EQ(doc.PointTables.busdevice[255].deviceType, 6);
    EXPECT_EQ(doc.PointTables.busdevice[0].deviceId, QStringLiteral("Kaikki laitteet (broadcast)"));
    EXPECT_FALSE(doc.Modified);
    EXPECT_EQ(doc.WindowTitle(), QStringLiteral("KELVO VX-310 Konfiguraattori "));
}

// NewConfiguration has to clear the tables in place: the address taken before the call must still
// be that of the tables afterwards. The copied entity survives the reset, so it can be carried
// from one configuration to the next.
TEST(ConfigDocument, NewConfigurationKeepsTheTablesObject) {
    ConfigDocument doc;
    const Tables* before = &doc.PointTables;
    doc.PointTables.measure[0].name = QStringLiteral("Ulko");
    doc.ClipboardEntity = entity("VO-01", "R1F01");
    doc.NewConfiguration();
    EXPECT_EQ(&doc.PointTables, before);
    EXPECT_TRUE(doc.PointTables.measure[0].name.isEmpty());
    EXPECT_EQ(doc.ClipboardEntity.shortName, QStringLiteral("VO-01"));
}

// The title shows the file name without its folder and adds '*' once the document is modified. The
// diagram name keeps the folder and swaps the ending, so koulu.310 goes with koulu.drw.
TEST(ConfigDocument, TitleShowsFileAndModifiedMark) {
    ConfigDocument doc;
    doc.FileName = QStringLiteral("/kohteet/koulu.310");
    doc.ConfigurationChanged();
    EXPECT_EQ(doc.WindowTitle(), QStringLiteral("KELVO VX-310 Konfiguraattori - koulu.310*"));
    EXPECT_EQ(doc.DiagramFileName(), QStringLiteral("/kohteet/koulu.drw"));
}

TEST(ConfigDocument, RebuildPointUsageFollowsEntities) {
    ConfigDocument doc;
    // The code reads as point and function pairs: R1F21M1F01 gives relay 1 the usage 21 and
    // measuring point 1 the usage 1. Relay 6 is named below but appears in no code, which makes it
    // the unused case.
    ASSERT_EQ(doc.AddEntityRecord(entity("VO-01", "R1F21M1F01", ' ')),
              EntityList::AddResult::Added);
    doc.PointTables.relay[0].name = QStringLiteral("Pumppu");
    doc.PointTables.relay[0].position = QStringLiteral("X1");
    doc.PointTables.relay[5].name = QStringLiteral("Ei käytössä");
    doc.RebuildPointUsage();
    // A name the user gave stays while an entity uses the point; an unused point loses it.
    EXPECT_EQ(doc.PointTables.relay[0].name, QStringLiteral("Pumppu"));
    EXPECT_EQ(doc.PointTables.relay[0].position, QStringLiteral("X1"));
    EXPECT_EQ(doc.PointTables.relay[0].usage, 21);
    // This point had no name before the rebuild, so it receives a default text for its function.
    // Relay 1 already had one and kept it.
    EXPECT_EQ(doc.PointTables.measure[0].name, QStringLiteral("Lämpötilan NTC-mittaus"));
    EXPECT_EQ(doc.PointTables.measure[0].usage, 1);
    EXPECT_TRUE(doc.PointTables.relay[5].name.isEmpty());

    // Deleting the only user (an entity from the controller: it becomes '-') clears R1.
    ASSERT_TRUE(doc.DeleteEntity(0));
    EXPECT_EQ(doc.Entities.at(0).mark, '-');
    EXPECT_TRUE(doc.PointTables.relay[0].name.isEmpty());
    EXPECT_TRUE(doc.PointTables.relay[0].position.isEmpty());
    EXPECT_EQ(doc.PointTables.relay[0].usage, 0);
    EXPECT_TRUE(doc.Modified);

    // Editing the '-' entity revives it as '#'.
    ASSERT_TRUE(doc.EditEntity(0, entity("VO-01", "R2F21M1F01")));
    EXPECT_EQ(doc.Entities.at(0).mark, '#');
    EXPECT_EQ(doc.PointTables.relay[1].usage, 21);
}

// Copying keeps the record inside the document and also returns it as text. Pasting compares the
// text it is given with that copy, so anything else on the clipboard yields ClipboardChanged and
// adds nothing.
TEST(ConfigDocument, CopyAndPaste) {
    ConfigDocument doc;
    doc.AddEntityRecord(entity("VO-01", "R1F21M1F01", ' '));
    EXPECT_FALSE(doc.CanPaste());
    auto text = doc.CopyEntity(0);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, QStringLiteral("VO-01 Nimi=R1F21M1F01"));
    EXPECT_TRUE(doc.CanPaste());
    EXPECT_EQ(doc.PasteEntity(QStringLiteral("something else")),
              ConfigDocument::PasteResult::ClipboardChanged);
    EXPECT_EQ(doc.Entities.count(), 1);
    EXPECT_EQ(doc.PasteEntity(*text), ConfigDocument::PasteResult::Pasted);
    ASSERT_EQ(doc.Entities.count(), 2);
    // The pasted record gets a new short name because VO-01 is taken, and the mark '+' in place of
    // the source's blank. An index past the end gives no text on copying.
    EXPECT_EQ(doc.Entities.at(1).shortName, QStringLiteral("VO-02"));
    EXPECT_EQ(doc.Entities.at(1).mark, '+');
    EXPECT_FALSE(doc.CopyEntity(5).has_value());
}

TEST(ConfigDocument, AlarmClock) {
    {
        ConfigDocument doc;
        // With Q9 and Q8 named, the clock lands on Q7 and not on Q1, so the search for a free time
        // program runs from the top down. A program counts as taken when it has a name.
        doc.PointTables.timeprogram[8].name = QStringLiteral("Q9");
        doc.PointTables.timeprogram[7].name = QStringLiteral("Q8");
        EXPECT_EQ(doc.EnsureAlarmClockDevice(), ConfigDocument::AlarmClockResult::Added);
        EXPECT_EQ(doc.Entities.at(0),
                  (CONFIGSTRING{'+', "TQ-95", QStringLiteral("Hälytyskello"), "Q7F03"}));
        EXPECT_EQ(doc.EnsureAlarmClockDevice(), ConfigDocument::AlarmClockResult::AlreadyPresent);
    }
    {
        ConfigDocument doc;
        for (auto& q : doc.PointTables.timeprogram)
            q.name = QStringLiteral("käytössä");
        EXPECT_EQ(doc.EnsureAlarmClockDevice(),
                  ConfigDocument::AlarmClockResult::NoFreeTimeProgram);
        EXPECT_EQ(doc.Entities.count(), 0);
    }
    {
        ConfigDocument doc;
        // Presence is judged by the code: the pair Q2F03 is enough, although the short name is
        // VO-04 and not TQ-95.
        doc.AddEntityRecord(entity("VO-04", "Q2F03R1F01"));
        EXPECT_EQ(doc.EnsureAlarmClockDevice(), ConfigDocument::AlarmClockResult::AlreadyPresent);
    }
    {
        ConfigDocument doc;
        // The same short name goes in repeatedly, so AddEntityRecord does not refuse duplicates
        // and the list really fills up. Time programs are still free here, which leaves the full
        // list as the cause of the result.
        for (int i = 0; i < EntityList::Size; ++i)
            doc.AddEntityRecord(entity("VO-01", "R1F01"));
        EXPECT_EQ(doc.EnsureAlarmClockDevice(), ConfigDocument::AlarmClockResult::ListFull);
    }
}

// Changing the connection type resets device types, names and transfers on the bus, but keeps the
// device id and the switch index of a freed transfer. Code that loads these tables must therefore
// set the connection type first.
TEST(ConfigDocument, ConnectTypeResetsTheBus) {
    ConfigDocument doc;
    doc.PointTables.busdevice[5] = {QStringLiteral("Pumppaamo"), QStringLiteral("AB12"), 2};
    doc.PointTables.AddBict({5, 0, 18, 19, 3});
    doc.ApplyConnectType(ConnectType::Slave);
    EXPECT_EQ(doc.address, 1);
    EXPECT_EQ(doc.SlaveAddress, 1);
    EXPECT_EQ(doc.PointTables.busdevice[5].deviceType, 0);
    EXPECT_EQ(doc.PointTables.busdevice[5].name, QStringLiteral("???"));
    EXPECT_EQ(doc.PointTables.busdevice[5].deviceId, QStringLiteral("AB12"));
    EXPECT_TRUE(doc.PointTables.bict[0].isFree());
    EXPECT_EQ(doc.PointTables.bict[0].switchIndex, 3);
    doc.ApplyConnectType(ConnectType::VXnet);
    EXPECT_EQ(doc.address, 0);
    // Switching from Slave to VXnet clears address but leaves SlaveAddress at 1; only the later
    // switch to Master brings it to 0.
    EXPECT_EQ(doc.SlaveAddress, 1);
    doc.ApplyConnectType(ConnectType::Master);
    EXPECT_EQ(doc.SlaveAddress, 0);

    doc.device.deviceId = QStringLiteral("KX22");
    doc.UpdateMasterEntry();
    EXPECT_EQ(doc.PointTables.busdevice[255].deviceId, QStringLiteral("KX22"));
}

TEST(ConfigDocument, AlarmNumbersFromStoredValues) {
    ConfigDocument doc;
    // The line is cut at its last blank, so digits and blanks earlier in the text stay in the name
    // and only "1" becomes the number.
    doc.SetAlarmNumberFromLine(2, QStringLiteral("Huolto 2 +358 40 1"));
    EXPECT_EQ(doc.alarmFields[2].name, QStringLiteral("Huolto 2 +358 40"));
    EXPECT_EQ(doc.alarmFields[2].number, QStringLiteral("1"));
    doc.alarmFields[3] = {QStringLiteral(" Vara "), QStringLiteral("+358 40-123")};
    doc.StoreAlarmNumbers();
    // Storing strips blanks and hyphens from the number but leaves the name as typed, outer blanks
    // included.
    EXPECT_EQ(doc.GsmNbrs[3], (GSM_NBRS{QStringLiteral(" Vara "), QStringLiteral("+35840123")}));
    const GSM_NBRS before = doc.alarmFields[0];
    // An empty line leaves the field as it was and does not clear it. The version below is formed
    // from the digits of its last part, 2.4.9 giving 249, and is 0 while there is no version text.
    doc.SetAlarmNumberFromLine(0, QString());
    EXPECT_EQ(doc.alarmFields[0], before);
    EXPECT_EQ(doc.GetDeviceVersion(), 0);
    doc.device.versionText = QStringLiteral("VX-310 2.4.9");
    EXPECT_EQ(doc.GetDeviceVersion(), 249);
}

// Language 1 selects English and 0 Finnish.
TEST(ConfigDocument, Messages) {
    EXPECT_EQ(EntityListFullMessage(0).text,
              QStringLiteral("Laitteeseen ei voi lisätä enempää toimintakokonaisuuksia!"));
    EXPECT_EQ(EntityListFullMessage(0).caption, QStringLiteral("VIRHE"));
    EXPECT_EQ(EntityListFullMessage(1).text, QStringLiteral("full"));
    EXPECT_EQ(DeleteEntityQuestion(1).text, QStringLiteral("Really?"));
    EXPECT_EQ(SaveFailedMessage(1).caption, QStringLiteral("Error"));
}

TEST(ConfigDocument, TreeAndHoverTexts) {
    ConfigDocument doc;
    doc.AddEntityRecord({'#', "VO-01", QStringLiteral("Lämmitys"), "R1F21M1F01"});
    EXPECT_EQ(doc.EntityTreeText(0, false), QStringLiteral("# Lämmitys"));
    EXPECT_EQ(doc.EntityTreeText(0, true), QStringLiteral("#VO-01 Lämmitys=R1F21M1F01"));
    EXPECT_TRUE(doc.EntityTreeText(1, true).isEmpty());

    doc.PointTables.bict[0] = {1, 5, 21, 33, 7};
    // Slot 1 stays free, so hover index 1 must find slot 2: the index counts transfers in use, not
    // slots. The text pairs each address with its own NV, so {1, 5, 21, 33, 7} reads 1.21:5.33.
    doc.PointTables.bict[2] = {2, 255, 18, 19, 0};
    EXPECT_EQ(doc.TransferHoverText(0), QStringLiteral("1.21:5.33"));
    EXPECT_EQ(doc.TransferHoverText(1), QStringLiteral("2.18:255.19"));
    EXPECT_TRUE(doc.TransferHoverText(2).isEmpty());
}

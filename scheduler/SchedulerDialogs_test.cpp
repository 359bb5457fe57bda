// The scheduler's small dialogs: the connection settings' port list and choices, the new-set
// choice and the slave question. VX_SCREENSHOT_DIR keeps a picture of each.

#include "scheduler/TNewDlg.h"
#include "scheduler/TSettingsForm.h"
#include "scheduler/TSlaveQueryForm.h"
#include "tests/support/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace scheduler;

namespace {

// Takes a picture only when the variable names a folder, so an ordinary run writes nothing. The
// folder must exist already, because QImage::save does not create it.
void Save(QWidget& window, const QString& name) {
    const QString dir = qEnvironmentVariable("VX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        window.grab().toImage().save(dir + "/" + name);
}

// Reads the list back in display order, so a test can compare the sorting with one expected list.
QStringList Entries(const TSettingsForm& form) {
    QStringList list;
    for (int i = 0; i < form.ComPort->count(); ++i)
        list << form.ComPort->itemText(i);
    return list;
}

// Starts from the defaults and sets only the two fields the cases vary: the device role and the
// bus address.
FileHeader Header(uint8_t master, int16_t busAddress) {
    FileHeader h;
    SetHeaderDefaults(h);
    h.Master = master;
    h.BusAddress = busAddress;
    return h;
}

// The order goes by number, not by text: as text, COM10 would come before COM2.
TEST(TSettingsForm, ListsThePortsInTheOrderOfTheirNumbers) {
    struct Case {
        QStringList names;
        QStringList listed;
    } cases[] = {
        {{"COM10", "COM2", "COM1"}, {"COM1", "COM2", "COM10"}},
        // No digits: number 0, first; equal numbers keep their order.
        {{"COM3", "Modem", "COM03"}, {"Modem", "COM3", "COM03"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        QList<ComPort> ports;
        for (const QString& n : c.names)
            ports.append({n, QString()});
        TSettingsForm form(nullptr, ports);
        EXPECT_EQ(Entries(form), c.listed) << c.names.join(',').toStdString();
        // The first entry is selected in a new form. With no ports the index is -1, the combo
        // box's value for no selection.
        EXPECT_EQ(form.ComPort->currentIndex(), c.listed.isEmpty() ? -1 : 0);
    }
}

// The match on COM is case sensitive, so "com3" gives 0. Digits after the name do not count: "COM4
// (/dev/pts/3)" gives 4, not 43.
TEST(TSettingsForm, ComNameToNumberStripsComAndBlanks) {
    struct Case {
        const char* text;
        int number;
    } cases[] = {{"COM3", 3}, {"COM 12", 12}, {"com3", 0},
                 {"", 0},     {"COMCOM7", 7}, {"COM4  (/dev/pts/3)", 4}};
    for (const Case& c : cases)
        EXPECT_EQ(TSettingsForm::ComNameToNumber(QString::fromLatin1(c.text)), c.number) << c.text;
}

TEST(TSettingsForm, SelectComNumberTakesTheLastMatchAndKeepsTheSelectionOtherwise) {
    // The ports are given in number order already, so the indexes below are the positions in this
    // list. Two entries share the number 3, at indexes 1 and 2.
    TSettingsForm form(
        nullptr,
        {{"COM1", "/dev/ttyS0"}, {"COM3", "/dev/pts/4"}, {"COM3", "/dev/pts/5"}, {"COM7", ""}});
    EXPECT_EQ(form.SelectComNumber(3), 2);
    EXPECT_EQ(form.ComPort->currentIndex(), 2);
    EXPECT_EQ(form.SelectComNumber(7), 3);
    // Not listed: what was selected stays.
    EXPECT_EQ(form.SelectComNumber(9), 3);
    EXPECT_EQ(form.ComPort->currentIndex(), 3);
}

// A master has no choice of route, so the group is disabled and shows the way via the master. For
// a slave the bus address decides: 0 means cabled to the slave, 5 means reached via the master.
// Reading back without a change must leave the address as it was.
TEST(TSettingsForm, InitAndReadBackFollowTheDeviceRole) {
    struct Case {
        const char* what;
        FileHeader header;
        bool wayEnabled;
        int way;
        int16_t busAfterOk;
    } cases[] = {
        {"master", Header(1, 0), false, TSettingsForm::kViaMaster, 0},
        {"slave at 0", Header(0, 0), true, TSettingsForm::kToSlave, 0},
        {"slave at 5", Header(0, 5), true, TSettingsForm::kViaMaster, 5},
    };
    for (const Case& c : cases) {
        TSettingsForm form(nullptr, {{"COM1", ""}, {"COM2", ""}, {"COM10", ""}});
        TSettings settings;
        // Number 10 stands at index 2, so the check on the text fails if the number is taken for a
        // position.
        settings.ComPort = 10;
        form.Init(c.header, settings);
        EXPECT_EQ(form.YhteystapaRG->isEnabled(), c.wayEnabled) << c.what;
        EXPECT_EQ(form.YhteystapaRG->ItemIndex(), c.way) << c.what;
        EXPECT_EQ(form.ComPort->currentText(), "COM10") << c.what;
        // Starts at a value that no port has, so the 10 below must come from ReadBack.
        int com = -1;
        FileHeader h = c.header;
        ASSERT_TRUE(form.ReadBack(com, h)) << c.what;
        EXPECT_EQ(com, 10) << c.what;
        EXPECT_EQ(h.BusAddress, c.busAfterOk) << c.what;
    }
    // Choosing "cabled to the slave" for a slave at 5 gives bus address 0.
    TSettingsForm form(nullptr, {{"COM2", ""}});
    // The port setting stays at its default. COM2 is the only entry, so it is selected whether or
    // not the default matches it.
    TSettings settings;
    FileHeader h = Header(0, 5);
    form.Init(h, settings);
    form.YhteystapaRG->SetItemIndex(TSettingsForm::kToSlave);
    int com = 0;
    ASSERT_TRUE(form.ReadBack(com, h));
    EXPECT_EQ(com, 2);
    EXPECT_EQ(h.BusAddress, 0);
}

// With nothing selected, ReadBack returns false and leaves the caller's number alone, so the 4
// survives.
TEST(TSettingsForm, WithNoPortListedReadBackGivesNoNumber) {
    TSettingsForm form(nullptr, {});
    TSettings settings;
    settings.ComPort = 4;
    FileHeader h = Header(1, 0);
    form.Init(h, settings);
    int com = 4;
    EXPECT_FALSE(form.ReadBack(com, h));
    EXPECT_EQ(com, 4);
}

// The mask has one bit for each ticked box, bit i for box i: boxes 0 and 2 give 1 + 4 = 5, and box
// 8 adds 256. The types come from the lists whether the box is ticked or not.
TEST(TNewDlg, GetSelectionGivesTheMaskAndEveryType) {
    TNewDlg dialog(nullptr);
    std::array<uint8_t, kMaxPrograms> types{};
    EXPECT_EQ(dialog.GetSelection(types), 0);
    for (uint8_t t : types)
        EXPECT_EQ(t, kTwoStateProgram);
    dialog.CheckBoxes[0]->setChecked(true);
    dialog.CheckBoxes[2]->setChecked(true);
    // The list index picks the type: 0 is two-state, 1 three-state and 2 alarm.
    dialog.TypeLists[2]->setCurrentIndex(2);
    dialog.TypeLists[5]->setCurrentIndex(1);
    EXPECT_EQ(dialog.GetSelection(types), 5);
    EXPECT_EQ(types[0], kTwoStateProgram);
    EXPECT_EQ(types[2], kAlarmProgram);
    EXPECT_EQ(types[5], kThreeStateProgram) << "filled for unticked programs too";
    dialog.CheckBoxes[8]->setChecked(true);
    EXPECT_EQ(dialog.GetSelection(types), 5 | 256);
    EXPECT_EQ(dialog.TypeLists[0]->itemText(2), QStringLiteral("Hälytyksen lähetys aikaohjelma"));
    dialog.show();
    Save(dialog, "scheduler-new.png");
}

TEST(TSlaveQueryForm, AsksWithTheBoxTicked) {
    TSlaveQueryForm query(nullptr);
    EXPECT_EQ(query.windowTitle(), "Yhteys slave-laitteelle");
    EXPECT_TRUE(query.ViaMaster());
    query.CBNetConnection->setChecked(false);
    EXPECT_FALSE(query.ViaMaster());
    // Ticked again so that the picture shows the dialog as it opens.
    query.CBNetConnection->setChecked(true);
    query.show();
    Save(query, "scheduler-slave-query.png");
}

TEST(TSettingsForm, Picture) {
    TSettingsForm form(nullptr, {{"COM1", "/dev/ttyS0"}, {"COM3", "/dev/pts/4"}});
    TSettings settings;
    settings.ComPort = 3;
    // A slave at address 0 leaves the route choice enabled, and port 3 selects the second entry,
    // so the picture shows both in use.
    form.Init(Header(0, 0), settings);
    form.show();
    Save(form, "scheduler-settings.png");
}

} // namespace

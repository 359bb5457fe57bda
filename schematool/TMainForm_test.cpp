// The main window through the hub core, the real kvcom and the simulated controller: a whole
// fetch, the clearing question, a failed fetch, and the saves read back from disk.

#include "platform/ui/MessageBox.h"
#include "schematool/TForm_Connection.h"
#include "schematool/TForm_Settings.h"
#include "schematool/TMainForm.h"
#include "schematool/TVersionQuery.h"
#include "schematool/testing/SchemaEndToEnd.h"
#include "tests/support/PdfText.h"
#include "tests/support/QtTestApplication.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <QStyle>
#include <atomic>
#include <thread>

using schematest::SchemaEndToEnd;

namespace {

// The form's messages are const char* constants, which cannot be joined with +. Wrapped here, two
// of them can be added and compared with a box's text, and their Finnish letters are read as
// UTF-8.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// What the simulated controller holds. The tests repeat these values in their expectations: the id
// and code in "UNLOCK VX01 4826", the owner and address in the edit fields, PALOLAITOS in the
// backup. The measurement names are chosen for their letters: "ä" and "ö" are coded in the older
// VXnet file while "ü" is not, so a changed name needs its checks changed too.
const char* kScenario = R"([Controller]
DeviceId=VX01
ServiceCode=4826
OwnerName=As Oy Esimerkki
OwnerAddress=Kauppakatu 1
SmsCentreName=SANOMAKESKUS
SmsCentreNumber=+358405202999

[Values]
0.27=hex:00 00 00 00 05
0.28=hex:00 00 00 00 01

[Entities]
1=VA-01 Ulkovalot=M1F27R1F29
2=LV-01 Lämmitys=M2F60A3F07Q1F01Y1F28

[MeasurementNames]
M1=Ulkolämpö
M2=Meno%vesi Müller

[Settings]
LV-01=T1=21.5C T2=-5C TILA=ON

[AlarmNumbers]
1=PALOLAITOS +358401111111
2=VARTIOINTILIIKE +358---
3=KIINT.HOITAJA +358---
4=VARANUMERO +358---
)";

// With VX_SCHEMA_SHOTS set to a folder, the windows are saved there as PNGs as the tests reach
// them (run under xvfb-run with QT_QPA_PLATFORM=xcb to look at them).
void Shot(QWidget* widget, const char* name) {
    const char* folder = std::getenv("VX_SCHEMA_SHOTS");
    // In an ordinary run the variable is unset and the call ends here, so a test must not rely on
    // Shot to show a window or to process events.
    if (!folder)
        return;
    widget->show();
    // Showing a widget only queues its layout and paint events. Several rounds let these run, and
    // the events they cause in turn, before the picture is taken.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    widget->grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

// Runs a real main window without a user: message boxes are answered and recorded, and the dialogs
// are replaced through SchemaToolOptions. A test that needs the hub calls Start(kScenario) first
// and then Open(port), because Open connects at once.
struct MainWindow : SchemaEndToEnd {
    // Every box shown since Open or since the last clear(), in order. Tests clear it before a step
    // so that the count and the indexes concern that step alone.
    std::vector<platform::ui::MessageRequest> boxes;
    // Used for Yes/No questions only. It is read when the box appears, so a test may set it after
    // Open. With the default No, a fetch leaves the controller's alarm numbers alone.
    int answer = platform::IDNO;
    // Declared before the window so that it is destroyed after it: a box shown while the window
    // closes would still be answered.
    std::unique_ptr<platform::ui::ScopedAnswerer> answerer;
    std::unique_ptr<TMainForm> window;
    // The name the save dialog gives back, read at each save. Empty stands for a cancelled dialog.
    QString saveAs;
    bool older = false;

    void Open(int port) {
        // Must be in place before the window starts, since Start itself may show a box, such as
        // the one about the missing hub. A box without an answerer would wait for a user.
        answerer = std::make_unique<platform::ui::ScopedAnswerer>(
            [this](const platform::ui::MessageRequest& r) {
                boxes.push_back(r);
                return r.buttons == platform::ui::Buttons::YesNo ? answer : platform::IDOK;
            });
        SchemaToolOptions options;
        options.programFolder = QString::fromStdString(copy.path("XmlTemplateConfigurator"));
        options.dataFolder = QString::fromStdString(copy.path("data"));
        options.hubPort = port;
        options.retryPause = std::chrono::milliseconds(1);
        options.saveDialog = [this](DescriptionKind) { return saveAs; };
        options.olderVXnet = [this] { return older; };
        window = std::make_unique<TMainForm>(options);
        // Connecting is a step apart from construction, so boxes and clientId describe the outcome
        // of the connection only after this call.
        window->Start();
    }

    void TearDown() override {
        // The window holds a hub link and a keep-alive thread, so it goes before the base class
        // tears down what the test started.
        window.reset();
        SchemaEndToEnd::TearDown();
    }

    // Judges by the commands recorded in the test, not by what the window says: the clearing
    // counts as done once a command holding "HÄL.NUMEROT:" is among them.
    bool Cleared() const {
        for (const QString& c : Commands())
            if (c.contains(U("HÄL.NUMEROT:")))
                return true;
        return false;
    }
};

TEST_F(MainWindow, WithoutAHubTheFetchButtonIsOffAndAFetchFails) {
    // Holds a port number where no hub answers. It has to live until the end of the test, as the
    // fetch below tries to connect again.
    vxtest::HubPortReservation unused;
    Open(unused.port());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text, U(TMainForm::NoHubMessage));
    EXPECT_FALSE(window->FromHwBtn->isEnabled());
    // Only the toolbar button is turned off. The menu command stays on, so a user can still reach
    // the handler without a hub, which is the case tried next.
    EXPECT_TRUE(window->HaeLaitteenKonfiguraatio1->isEnabled());
    boxes.clear();
    window->FromHwBtnClick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, U(TMainForm::OpenFailedMessage) + U(TMainForm::FetchHint));
    EXPECT_FALSE(window->Tallenna1->isEnabled());
}

TEST_F(MainWindow, AFetchFillsTheWindowAndTheSavesWriteTheDescriptions) {
    Start(kScenario);
    Open(port);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(window->clientId.startsWith("ID")) << window->clientId.toStdString();
    EXPECT_FALSE(window->Tallenna1->isEnabled());
    window->FromHwBtnClick();
    // One box means the question alone. A failure in any step of the fetch would have added its
    // own message or taken the question's place.
    ASSERT_EQ(boxes.size(), 1u) << boxes.back().text.toStdString();
    EXPECT_EQ(boxes[0].caption, U("Vahvistus"));
    EXPECT_TRUE(boxes[0].text.endsWith(
        U(" \n\nPoistetaanko laitteelta hälytysnumerot ja Kelvo 485 väyläpisteiden siirrot?")));
    EXPECT_FALSE(Cleared()); // answered No
    ASSERT_TRUE(window->lists);
    EXPECT_EQ(window->lists->analogInputs.size(), 1u);
    EXPECT_EQ(window->PageControl1->currentWidget(), window->TabSheet_Modbus);
    EXPECT_TRUE(window->Tallenna1->isEnabled());
    EXPECT_GT(window->StringGrid_ModbusRegisters->rowCount(), 2);
    EXPECT_EQ(window->EditOwner->text(), "As Oy Esimerkki");
    EXPECT_EQ(window->EditAddress->text(), "Kauppakatu 1");
    EXPECT_FALSE(window->StringGrid_ModbusRegisters->item(0, 0)->text().isEmpty());

    Shot(window.get(), "main-modbus");
    window->PageControl1->setCurrentIndex(0);
    Shot(window.get(), "main-device");
    {
        // Nothing is checked about these two dialogs. Without the picture folder the block only
        // shows that they can be built and that the same step can be announced twice.
        TForm_Connection progress;
        progress.Announce(U("Haetaan releet"), true);
        progress.Announce(U("Haetaan releet"), true);
        Shot(&progress, "progress");
        TVersionQuery query;
        Shot(&query, "version");
    }
    // The hook stands in for the modal loop, which would otherwise wait here for someone to close
    // the box.
    window->options().aboutBox = [](QDialog& about) { Shot(&about, "about"); };
    window->Tietojaohjelmasta1Click();

    // A language change rebuilds the grid in the other language.
    const QString finnishGroup = window->StringGrid_ModbusRegisters->item(0, 0)->text();
    // Changing the index sends the combo box's signal, so the handler runs as it does for a user.
    // The earlier text was copied first because the rebuild replaces the grid's contents.
    window->ComboBox_Lang->setCurrentIndex(1);
    EXPECT_NE(window->StringGrid_ModbusRegisters->item(0, 0)->text(), finnishGroup);
    window->ComboBox_Lang->setCurrentIndex(0);

    // The VXnet file, older version: ".xml" appended, no blanks around "=", the letters coded.
    boxes.clear();
    // The capitals are deliberate. The check for the ending tells ".XML" from ".xml", so
    // "laite.XML" is saved as "laite.XML.xml", while "modbus.xml" further down keeps its name.
    saveAs = QString::fromStdString(copy.path("laite.XML"));
    older = true;
    window->VXnetkuvaustiedosto1Click();
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    EXPECT_EQ(window->lastSavedFile, saveAs + ".xml");
    const std::string vxnet = vxtest::readFile(copy.path("laite.XML.xml"));
    EXPECT_NE(vxnet.find("VX01"), std::string::npos);
    EXPECT_EQ(vxnet.find(" ="), std::string::npos);
    EXPECT_EQ(vxnet.find("= "), std::string::npos);
    // The code is "%" and the letter's Latin-1 value in hex: "ä" is E4 and "ö" is F6, so
    // "Ulkolämpö" becomes "Ulkol%E4mp%F6".
    EXPECT_NE(vxnet.find("Ulkol%E4mp%F6"), std::string::npos) << vxnet;
    // "ü" has no code of its own: it stays a letter (UTF-8, as the file declares).
    EXPECT_NE(vxnet.find("M\xc3\xbcller"), std::string::npos) << vxnet;
    EXPECT_EQ(vxnet.find("%FC"), std::string::npos);

    // Kelnet Modbus keeps its letters.
    saveAs = QString::fromStdString(copy.path("modbus.xml"));
    window->Kelnetmodbuskuvaustiedosto1Click();
    const QString modbus = QString::fromUtf8(vxtest::readFile(copy.path("modbus.xml")));
    EXPECT_TRUE(modbus.contains(U("Ulkolämpö"))) << modbus.left(400).toStdString();
    EXPECT_TRUE(modbus.contains(U("Müller")));
    EXPECT_EQ(window->lastSavedFile, saveAs);

    // An edited name is printed as edited but never reaches a saved file.
    auto* grid = window->StringGrid_ModbusRegisters;
    int nameRow = -1;
    // Finds the first row with a name. The null test comes first because a table widget returns no
    // item for a cell that was never filled.
    for (int r = 0; r < grid->rowCount() && nameRow < 0; ++r)
        if (grid->item(r, 1) && !grid->item(r, 1)->text().isEmpty())
            nameRow = r;
    ASSERT_GE(nameRow, 0);
    // setText below works on any cell, whatever its flags, so the flags are checked on their own
    // to show that a user can edit the name column and not the one beside it.
    EXPECT_TRUE(grid->item(nameRow, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(grid->item(nameRow, 2)->flags() & Qt::ItemIsEditable);
    grid->item(nameRow, 1)->setText("Muokattu nimi");
    const QString pdf = QString::fromStdString(copy.path("listing.pdf"));
    // Paints the listing into a PDF, whose text can then be searched. The printer is set up before
    // Paint, in the same order as for the preview below.
    window->options().printPreview = [&pdf](const RegisterListing& listing) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        RegisterListing::SetUpPrinter(printer);
        listing.Paint(printer);
    };
    window->Tulosta1Click();
    if (std::getenv("VX_SCHEMA_SHOTS")) {
        QPrinter printer(QPrinter::HighResolution);
        RegisterListing::SetUpPrinter(printer);
        // Kept in a variable of its own because the preview asks for its pages later, from inside
        // Shot, and the handler holds the listing by reference.
        const RegisterListing listing = window->Listing();
        QPrintPreviewDialog preview(&printer);
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                         [&listing](QPrinter* target) { listing.Paint(*target); });
        preview.resize(1000, 700);
        Shot(&preview, "preview");
    }
    const QString printed = vxtest::PdfText(pdf);
    EXPECT_TRUE(printed.contains("MODUS REKISTERIT")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Muokattu nimi"));
    saveAs = QString::fromStdString(copy.path("modbus2.xml"));
    window->Kelnetmodbuskuvaustiedosto1Click();
    // The save is made from the fetched lists and not from the grid, so the edit made above leaves
    // no trace in it.
    EXPECT_EQ(vxtest::readFile(copy.path("modbus2.xml")).find("Muokattu nimi"), std::string::npos);

    // A description file opened shows its registers and turns the saves off.
    boxes.clear();
    window->options().openDialog = [this] {
        return QString::fromStdString(copy.path("XmlTemplateConfigurator/ModbusRegisters_fi.xml"));
    };
    window->Avaakuvaustiedosto1Click();
    EXPECT_TRUE(boxes.empty()) << boxes.front().text.toStdString();
    // An opened file gives registers to look at but no fetched configuration to save. The fetch
    // made earlier in this test does not keep the saves on.
    EXPECT_FALSE(window->Tallenna1->isEnabled());
    EXPECT_FALSE(window->Avaakuvaustiedosto1->isVisible());
    EXPECT_GT(grid->rowCount(), 2);

    // A cancelled dialog saves nothing.
    saveAs.clear();
    window->O1Click();
    // Still the name of the save before this one: a cancel leaves the last saved file as it was,
    // and with it the folder where the FTP form would start.
    EXPECT_EQ(window->lastSavedFile, QString::fromStdString(copy.path("modbus2.xml")));
}

TEST_F(MainWindow, AnsweringYesClearsAndAFailedFetchKeepsTheSaves) {
    Start(kScenario);
    Open(port);
    answer = platform::IDYES;
    window->FromHwBtnClick();
    // The text after << is built only when the check fails. It then lists all the commands, which
    // shows how far the fetch came.
    EXPECT_TRUE(Cleared()) << [&] {
        QStringList all;
        for (const QString& c : Commands())
            all << c;
        return all.join(" | ").toStdString();
    }();
    ASSERT_TRUE(window->Tallenna1->isEnabled());

    boxes.clear();
    // The simulated controller is VX01, so this id gets no connection. The lists of the first
    // fetch remain, which is why the saves must stay on.
    window->Edit_DeviceId->setText("VX02");
    window->FromHwBtnClick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, U(TMainForm::OpenFailedMessage) + U(TMainForm::FetchHint));
    EXPECT_TRUE(window->Tallenna1->isEnabled());
}

TEST_F(MainWindow, TheComDialogShowsAndWritesTheHubsPort) {
    Start(kScenario);
    Open(port);
    // Given out of order on purpose. The dialog sorts by number, giving COM2 before COM10, where
    // sorting by text would put COM10 first.
    window->options().listPorts = [] {
        return std::vector<platform::SerialPortInfo>{{10, "/dev/a", "/dev/a"},
                                                     {2, "/dev/b", "/dev/b"}};
    };
    QStringList shown;
    QString typed = "COM3";
    int result = QDialog::Rejected;
    window->options().settingsDialog = [&](TForm_Settings& dialog) {
        for (int i = 0; i < dialog.ComPort->count(); ++i)
            shown << dialog.ComPort->itemText(i);
        // The last entry is the text in the box, not an offered port. COM1 comes from the hub's
        // setting and is shown even though the machine lists only ports 2 and 10.
        shown << dialog.ComPort->currentText();
        Shot(&dialog, "com");
        dialog.ComPort->setEditText(typed);
        return result;
    };
    window->Yhteysasetukset1Click();
    EXPECT_EQ(shown, QStringList({"COM2", "COM10", "COM1"}));
    std::string number;
    ASSERT_TRUE(link->GetDATA(5, number));
    EXPECT_EQ(number.substr(0, 1), "1"); // Peruuta writes nothing

    // The hook holds result by reference, so the second click types the same "COM3" but accepts
    // it. The two runs differ in nothing else, which ties the write to the acceptance.
    result = QDialog::Accepted;
    window->Yhteysasetukset1Click();
    ASSERT_TRUE(link->GetDATA(5, number));
    EXPECT_EQ(number.substr(0, 1), "3");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindow, TheComDialogWithoutAHubSaysServeriVirhe) {
    vxtest::HubPortReservation unused;
    Open(unused.port());
    boxes.clear();
    bool opened = false;
    window->options().settingsDialog = [&](TForm_Settings&) {
        opened = true;
        return int(QDialog::Rejected);
    };
    window->Yhteysasetukset1Click();
    // The missing hub is noticed before the dialog is made, as there is no port setting to show in
    // it.
    EXPECT_FALSE(opened);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Serveri virhe");
}

TEST_F(MainWindow, TheLivenessTextKeepsGoingWhileOneStepBlocksTheWindowForLong) {
    // Each read of the program points (variables 71 to 85) answered 1.3 s late: the step
    // "Haetaan O-pisteet" blocks the window for about 20 s without a pause.
    copy.setIni("KVCOM.INI", "Direct", "PollTimeOut", "5000");
    Start(kScenario);
    // Fifteen variables at 1.3 s each make 19.5 s, hence the lower bound of 19 s below. The poll
    // time-out was raised to 5 s so that a late answer still counts as an answer.
    for (uint8_t variable = 71; variable <= 85; ++variable) {
        vxsim::Fault slow = Fault(vxsim::FaultKind::Delay, variable, 0, 0, vxsim::kReadRequest);
        slow.duration = std::chrono::milliseconds(1300);
        sim->addFault(slow);
    }
    Open(port);
    // The sampler reads slot 0 of the hub's table, so the window must have been given the first
    // client number.
    ASSERT_EQ(window->clientId, "ID01");

    // The hub's liveness mark of the slot, taken and cleared every 100 ms.
    using Clock = std::chrono::steady_clock;
    // Filled by the sampler thread alone until join() and used by the test only after it, so it
    // needs no lock.
    std::vector<Clock::time_point> marks;
    std::atomic<bool> sampling{true};
    std::thread sampler([&] {
        while (sampling) {
            // Reading and clearing happen under one hold of the hub's lock. Otherwise a mark set
            // between the two would be wiped without being counted.
            const bool marked = server->WithHubLock([&] {
                const bool alive = table.Alive[0] != 0;
                table.Alive[0] = 0;
                return alive;
            });
            if (marked)
                marks.push_back(Clock::now());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    const Clock::time_point started = Clock::now();
    window->FromHwBtnClick();
    const Clock::time_point ended = Clock::now();
    sampling = false;
    // Joined before the first ASSERT: a failed ASSERT leaves the function, and destroying a thread
    // that is still joinable ends the whole program.
    sampler.join();

    ASSERT_EQ(boxes.size(), 1u) << boxes.back().text.toStdString();
    EXPECT_EQ(boxes[0].caption, U("Vahvistus"));
    EXPECT_TRUE(window->Tallenna1->isEnabled());
    EXPECT_GE(ended - started, std::chrono::seconds(19));
    // Every 5 s, give or take a request in progress and a loaded machine: never a gap as long
    // as the blocking step.
    Clock::time_point previous = started;
    // The end counts as a last mark, so silence between the final keep-alive and the end of the
    // fetch is measured too.
    marks.push_back(ended);
    for (const Clock::time_point& mark : marks) {
        // Nine seconds allow one 5 s interval and some delay. A keep-alive that waited for the
        // window would leave a gap of about 19.5 s and fail here.
        EXPECT_LE(mark - previous, std::chrono::seconds(9))
            << std::chrono::duration_cast<std::chrono::milliseconds>(previous - started).count()
            << " ms into the fetch";
        // The sampler may have added a mark just after the end was timed, so the list can step
        // backwards once. Taking the later time keeps the comparison from moving back.
        previous = std::max(previous, mark);
    }
}

TEST_F(MainWindow, GroupRowsAreShadedInEveryColumnAndTheTextsFitTheirColumns) {
    Start(kScenario);
    Open(port);
    window->FromHwBtnClick();
    auto* grid = window->StringGrid_ModbusRegisters;
    ASSERT_GT(grid->rowCount(), 3);
    int groupRow = -1;
    int registerRow = -1;
    for (int r = 0; r < grid->rowCount(); ++r) {
        // A group row carries its text in the first column and a register row leaves it empty.
        // That is the only mark by which the test tells them apart.
        const bool group = !grid->item(r, 0)->text().isEmpty();
        if (group && groupRow < 0)
            groupRow = r;
        if (!group && registerRow < 0)
            registerRow = r;
    }
    ASSERT_GE(groupRow, 0);
    ASSERT_GE(registerRow, 0);
    // The start widths add up to 697, so 1000 leaves room for the widened name column. All six
    // columns must be in view, as the colours are read from a picture of the visible area.
    window->resize(1000, 600);
    window->show();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const QImage image = grid->viewport()->grab().toImage();
    const QColor buttonFace = grid->palette().color(QPalette::Button);
    const QColor base = grid->palette().color(QPalette::Base);
    // If the style used one colour for both, the shading checks below would say nothing, so the
    // test stops here.
    ASSERT_NE(buttonFace, base);
    for (int c = 0; c < 6; ++c) {
        // A pixel near the cell's right edge, where no text reaches.
        auto pixel = [&](int row) {
            // visualRect counts from the viewport's corner, and so does the picture, which was
            // taken of the viewport and not of the whole grid.
            const QRect cell = grid->visualRect(grid->model()->index(row, c));
            return QColor(image.pixel(cell.right() - 3, cell.center().y()));
        };
        EXPECT_EQ(pixel(groupRow), buttonFace) << "column " << c;
        EXPECT_NE(pixel(registerRow), buttonFace) << "column " << c;
    }
    EXPECT_EQ(grid->item(groupRow, 0)->foreground().color(), QColor(Qt::black));

    // Every text fits its column. The start widths hold where they are wide enough; a long
    // alarm name widens the name column.
    const int startWidths[] = {186, 253, 88, 58, 56, 56};
    auto textsFit = [&] {
        // What the view itself says a column's cells need, over every row.
        auto* view = static_cast<QAbstractItemView*>(grid);
        // The call goes through the base class pointer because sizeHintForColumn is public in
        // QAbstractItemView but protected in QTableView.
        for (int c = 0; c < 6; ++c) {
            EXPECT_LE(grid->horizontalHeader()->sectionSizeHint(c), grid->columnWidth(c))
                << "header " << c;
            EXPECT_LE(view->sizeHintForColumn(c), grid->columnWidth(c)) << "column " << c;
        }
    };
    textsFit();
    // The type and format columns, 3 and 4, are left out because their texts may need more than
    // the start width.
    for (int c : {0, 2, 5})
        EXPECT_EQ(grid->columnWidth(c), startWidths[c]) << "column " << c;
    EXPECT_GT(grid->columnWidth(1), 253);

    // Shorter names give the room that the type and format columns take, so the grid keeps its
    // width.
    window->options().openDialog = [this] {
        return QString::fromStdString(copy.path("XmlTemplateConfigurator/ModbusRegisters_fi.xml"));
    };
    window->Avaakuvaustiedosto1Click();
    textsFit();
    int total = 0;
    for (int c = 0; c < 6; ++c)
        total += grid->columnWidth(c);
    // The total is again 697: what the type and format columns gain, the name column gives up. The
    // two checks below show both sides of that exchange.
    EXPECT_EQ(total, 186 + 253 + 88 + 58 + 56 + 56);
    EXPECT_LT(grid->columnWidth(1), 253);
    EXPECT_GT(grid->columnWidth(3), 58) << "\"HoldingRegister\" needs more than 58 px";
}

TEST_F(MainWindow, AFailedAnswerToTheGeneralInfoFailsWithYhteysvirhe) {
    Start(kScenario);
    // Every answer on the reply variable after the unlock's is an error answer.
    sim->addFault(Fault(vxsim::FaultKind::ErrorAnswer, 252, 0, 1, vxsim::kReadRequest));
    Open(port);
    window->FromHwBtnClick();
    // The single box is the error. The clearing question is never reached, so a fetch that broke
    // off cannot lead to the alarm numbers being removed.
    ASSERT_EQ(boxes.size(), 1u) << boxes.back().text.toStdString();
    EXPECT_EQ(boxes[0].text, U("Yhteysvirhe") + U(TMainForm::FetchHint));
    // The two fields still hold their starting texts, so a failed answer is not split up and shown
    // as an owner and an address.
    EXPECT_EQ(window->EditOwner->text(), "Omistaja");
    EXPECT_EQ(window->EditAddress->text(), "Osoite");
    EXPECT_FALSE(window->Tallenna1->isEnabled());
    EXPECT_EQ(window->PageControl1->currentWidget(), window->TabSheet_Device);
    const std::vector<QString> commands = Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), "UNLOCK VX01 4826") << "nothing read after the failure";
    for (const QString& c : commands)
        EXPECT_FALSE(c.contains("MITTAUKSET") || c.contains("TOIMINNOT")) << c.toStdString();
}

TEST_F(MainWindow, YesBacksUpTheAlarmNumbersBeforeClearingThem) {
    Start(kScenario);
    Open(port);
    answer = platform::IDYES;
    window->FromHwBtnClick();
    ASSERT_TRUE(Cleared());
    const QString folder = QString::fromStdString(copy.path("XmlTemplateConfigurator/backups"));
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << folder.toStdString();
    EXPECT_TRUE(files[0].startsWith("VX01-")) << files[0].toStdString();
    const QString path = folder + "/" + files[0];
    // The file is stored as Windows-1252, so its bytes are converted before the text is searched.
    const QString text = platform::FromWindows1252(vxtest::readFile(path.toStdString()));
    EXPECT_TRUE(text.contains("PALOLAITOS +358401111111")) << text.toStdString();
    EXPECT_FALSE(text.contains("4826")) << "the service code stays out of the file";
    bool told = false;
    // Searches all the boxes, so the test does not depend on when the notice appears. The notice
    // must give the full path, since that tells the user where the removed numbers can be found.
    for (const auto& box : boxes)
        told = told || (box.text.startsWith(U("Hälytysnumerot poistetaan laitteelta.")) &&
                        box.text.contains(path));
    EXPECT_TRUE(told);
}

TEST_F(MainWindow, WithoutLang1TheStartSaysSoAndTheGridCannotBeBuilt) {
    // Changed before Open because the window reads the languages while it starts.
    copy.setIni("XmlTemplateConfigurator/Settings.ini", "Langs", "Lang1", "");
    Start(kScenario);
    Open(port);
    const QString settings =
        QString::fromStdString(copy.path("XmlTemplateConfigurator/Settings.ini"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              U("Settings.ini tiedosto puuttuu, ohjelma ei voi toimia oikein!\n") + settings);
    EXPECT_EQ(window->ComboBox_Lang->count(), 0);
    boxes.clear();
    window->FromHwBtnClick();
    // The question comes first and the complaint about the grid second: missing language data
    // stops only the register list, after the controller has been read.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, U("Vahvistus"));
    EXPECT_EQ(boxes[1].text, settings + U(" tiedostoa ei löydy tai sen sisältö on vahingoittunut, "
                                          "modbus-rekistereiden muodostaminen ei onnistu!"));
    // The fetch itself succeeded.
    EXPECT_TRUE(window->Tallenna1->isEnabled());
    EXPECT_EQ(window->StringGrid_ModbusRegisters->rowCount(), 1) << "one empty row";
}

TEST_F(MainWindow, TheFtpFormStartsInTheFolderOfTheLastSave) {
    Start(kScenario);
    Open(port);
    window->FromHwBtnClick();
    QStringList starts;
    window->options().ftpHooks.openDialog = [&](const QString& start) {
        // Returning an empty name cancels the dialog, so the test learns the starting folder
        // without any file being opened.
        starts << start;
        return QString();
    };
    bool shown = false;
    window->options().ftpDialog = [&](TForm_ftp& form) {
        shown = true;
        form.Button_OpenClick();
    };
    window->Kuvaustiedostonftpsiirto1Click();
    ASSERT_TRUE(shown);
    saveAs = QString::fromStdString(copy.path("tallennetut/laite"));
    // The folder is made first so that the save has somewhere to go. Only a save can give the form
    // a folder to start in.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(copy.path("tallennetut"))));
    window->Kelnetmodbuskuvaustiedosto1Click();
    window->Kuvaustiedostonftpsiirto1Click();
    // Before any save the start is empty. After saving "tallennetut/laite" it is the folder part
    // alone, without the file name.
    EXPECT_EQ(starts, (QStringList{QString(), QString::fromStdString(copy.path("tallennetut"))}));
    EXPECT_FALSE(window->Kuvaustiedostonftpsiirto1->isVisible());
}

TEST(GeneralInfo, AddressAndOwnerComeFromTheirPlaces) {
    QString address;
    QString owner;
    // The reply is cut at "/": the third part is the address and the fourth the owner, each
    // without its leading blank. The function is static, so neither a window nor a hub is needed.
    TMainForm::SplitGeneralInfo("VX-310/V3.25/ Kauppakatu 1/ As Oy Esimerkki", &address, &owner);
    EXPECT_EQ(address, "Kauppakatu 1");
    EXPECT_EQ(owner, "As Oy Esimerkki");
}

} // namespace

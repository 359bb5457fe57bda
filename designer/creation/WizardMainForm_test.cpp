// The wizard opened from the main window: what reaches the document after a failed build, a
// list without room, and a successful one.

#include "designer/creation/PageTesting.h"
#include "designer/creation/TKosketinhalytysForm.h"
#include "designer/main/TMainForm.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace designer;

namespace {

// WizardConfBtnClick returns only once the wizard has closed, so the test cannot act on the form
// after calling it. The actions are left in user instead, and a timer hands them the wizard as
// soon as it is visible.
struct WizardMainFormFixture : ::testing::Test {
    QTemporaryDir folder;
    designer::testing::Messages messages;
    std::unique_ptr<TMainForm> w;
    std::function<void(TWizardConfigForm&)> user;
    QTimer driver;

    void SetUp() override {
        QDir(folder.path()).mkpath("Configurator");
        MainFormOptions o;
        o.programPath = folder.path() + "/Configurator/VX310Designer";
        o.arguments = {o.programPath};
        o.connectToHub = false;
        o.splashWaits = false;
        InstallWizard();
        w = std::make_unique<TMainForm>(o);
        QObject::connect(&driver, &QTimer::timeout, [this] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<TWizardConfigForm*>(top); f && f->isVisible() && user) {
                    // Taken out and cleared before the call: if the actions let the timer fire
                    // again, they must not start twice. The empty user also shows afterwards that
                    // they ran.
                    auto act = std::move(user);
                    user = nullptr;
                    act(*f);
                }
        });
        driver.start(10);
    }
    // Services() outlives the fixture, so it is emptied rather than left to the next test.
    void TearDown() override { Services() = {}; }

    static void Open(TWizardConfigForm& f, int id) {
        f.RxTreeView->setCurrentItem(f.LeafItem(id));
        f.RxTreeViewMouseDown();
    }
    // Valmis on the summary of the leaf's page; then, if the wizard is still open, Peruuta.
    void FinishOrCancel(int id, int steps, std::function<void(TWizardConfigForm&)> choose = {}) {
        user = [=](TWizardConfigForm& f) {
            Open(f, id);
            if (choose)
                choose(f);
            for (int i = 0; i < steps; ++i)
                f.NextBtn->click();
            f.WizardOKBtn->click();
            // A refused build keeps the wizard open, and without this click WizardConfBtnClick
            // would not return.
            if (f.isVisible())
                f.WizardCancelBtn->click();
        };
        w->WizardConfBtnClick();
        ASSERT_EQ(user, nullptr);
    }
};

TEST_F(WizardMainFormFixture, AFailedBuildChangesNothing) {
    // Marks all eight inputs as used, so the counter finds none. The name on M4 gives the
    // comparison something that a stray write could change.
    for (int i = 0; i < 8; ++i)
        w->Doc.PointTables.measure[static_cast<size_t>(i)].usage = 64;
    w->Doc.PointTables.measure[3].name = "Ovi";
    const Tables before = w->Doc.PointTables;
    FinishOrCancel(501, 2);
    EXPECT_EQ(messages.texts, QStringList{"Ei vapaita mittaustuloja, toimintoa ei voida tehdä"});
    EXPECT_TRUE(designer::testing::SamePoints(w->Doc.PointTables, before));
    EXPECT_EQ(w->Doc.Entities.count(), 0);
    EXPECT_FALSE(w->Doc.Modified);
}

TEST_F(WizardMainFormFixture, NoRoomForTheAlarmClockAddsNothing) {
    // Fills 98 places. The alarm and its alarm clock need two more, but only one is left, so
    // neither may be added.
    for (int slot = 0; slot < 98; ++slot) {
        CONFIGSTRING e;
        e.shortName = QStringLiteral("X%1").arg(slot, 2, 10, QLatin1Char('0')).left(5);
        e.longName = "Vanha";
        // The numbers run from R10 to R107, so these entities take none of the points the wizard
        // offers.
        e.code = QStringLiteral("R%1F01").arg(slot + 10); // relays beyond the six outputs
        w->Doc.Entities.at(slot) = e;
    }
    // The entities were written straight into their slots, so the usage is brought in line before
    // the copy is taken for comparison.
    w->RebuildPointUsage();
    const Tables before = w->Doc.PointTables;
    const auto routeToClock = [](TWizardConfigForm& f) {
        auto* page = qobject_cast<TKosketinhalytysForm*>(f.LivePage());
        ASSERT_NE(page, nullptr);
        page->HalytysPrioriteettiRG->Item(7)->click();
    };
    FinishOrCancel(302, 5, routeToClock);
    EXPECT_EQ(messages.texts,
              QStringList{"Laitteeseen ei voi lisätä enempää toimintakokonaisuuksia!"});
    EXPECT_EQ(w->Doc.Entities.count(), 98);
    EXPECT_TRUE(designer::testing::SamePoints(w->Doc.PointTables, before));
    EXPECT_FALSE(w->Doc.Modified);

    // Routed to a number instead, the one entity fits.
    messages.texts.clear();
    FinishOrCancel(302, 5);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join('|').toStdString();
    ASSERT_EQ(w->Doc.Entities.count(), 99);
    // M1 is still free because the refused attempt took nothing, and the preset routing 5 needs no
    // clock entity.
    EXPECT_EQ(w->Doc.Entities.at(98).code, "M1F64A5F01");
    EXPECT_EQ(w->Doc.Entities.at(98).mark, Mark::New);
    EXPECT_EQ(w->Doc.PointTables.measure[0].name, QString::fromUtf8("Kosketinhälytys"));
    EXPECT_TRUE(w->Doc.Modified);
}

} // namespace

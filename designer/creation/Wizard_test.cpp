/*
 * Drives the real wizard form with mouse and button clicks against a fake context, and checks the
 * page, buttons, messages and results that follow. A test first sets up the context and document,
 * then opens the wizard, clicks a leaf and steps on to the finish button. The table functions are
 * also tested directly, without a window. Messages are collected as texts, so most tests compare
 * the list to show both what was said and that nothing else was.
 */
#include "designer/creation/PageTesting.h"
#include "designer/creation/TKosketinhalytysForm.h"
#include "designer/creation/TPulssimittausForm.h"
#include "designer/creation/TWizardConfigForm.h"
#include "designer/creation/WizardTables.h"

#include <QScreen>
#include <QTest>

using namespace designer;
using namespace designer::testing;

namespace {

// The wizard is declared last and so destroyed first, while the context and the document that it
// was given still exist.
struct WizardFixture : ::testing::Test {
    FakeContext context;
    Messages messages;
    Tables document;
    std::unique_ptr<TWizardConfigForm> wizard;

    // Whatever a test changes in the context or the document beforehand is in place when the
    // wizard starts. A second call replaces the wizard of the first, which the alarm clock test
    // uses to start afresh.
    void Open() {
        wizard = std::make_unique<TWizardConfigForm>(context);
        wizard->Init("VO-01", &document);
        wizard->show();
    }
    // A negative id stands for the first group, which is no leaf. The ASSERT lines leave only this
    // helper when they fail, so the calling test runs on with the failure recorded.
    void Click(int id) {
        QTreeWidgetItem* item = id < 0 ? wizard->RxTreeView->topLevelItem(0) : wizard->LeafItem(id);
        ASSERT_NE(item, nullptr) << id;
        // The rectangle read next is relative to the viewport, so an item further down must be
        // scrolled into view first or the click would miss it.
        wizard->RxTreeView->scrollToItem(item);
        const QRect rect = wizard->RxTreeView->visualItemRect(item);
        QTest::mouseClick(wizard->RxTreeView->viewport(), Qt::LeftButton, {}, rect.center());
        // Confirms that the click landed on the intended item, so that a later failure can't come
        // from a missed click.
        ASSERT_EQ(wizard->RxTreeView->currentItem(), item);
    }
    // One character for each button in the order previous, next, finish, with "-" for a disabled
    // one. "PN-" means that both steps are possible but finishing is not.
    std::string Buttons() const {
        return std::string(wizard->PreviousBtn->isEnabled() ? "P" : "-") +
               (wizard->NextBtn->isEnabled() ? "N" : "-") +
               (wizard->WizardOKBtn->isEnabled() ? "V" : "-");
    }
};

// Gives one string for each group, such as "Mittaukset: Yleismittaus, Tilatieto". A leaf text can
// hold a comma itself, as "PID-säädin, lämmitys" does, so the joined string can't be split back
// into leaves.
QStringList TreeTexts(QTreeWidget* tree) {
    QStringList texts;
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = tree->topLevelItem(g);
        QStringList leaves;
        for (int i = 0; i < group->childCount(); ++i)
            leaves << group->child(i)->text(0);
        texts << group->text(0) + ": " + leaves.join(", ");
    }
    return texts;
}

TEST_F(WizardFixture, TreeOfGroupsAndLeaves) {
    Open();
    EXPECT_EQ(wizard->windowTitle(), "Ohjattu toiminnan luominen");
    EXPECT_EQ(wizard->Label14->text(), "Valitse toiminto:");
    EXPECT_EQ(TreeTexts(wizard->RxTreeView),
              (QStringList{"Releohjaukset: Valojen ohjaus, Autolämmitys, Saunan ohjaus, "
                           "Ovilukituksen ohjaus, Yleisohjaus, Puhallinohjaus 1-teho, "
                           "Puhallinohjaus 2-teho, Binäärikytkin, Sysäysrele, "
                           "Erillispoisto 2-teho, Erillispoisto 1-teho",
                           "Termostaattitoiminnat: Lämmitys, Jäähdytys, Lämmönpudotuksen ohjaus",
                           "Hälytystoiminnot: Vesivuotovalvonta, Murtovalvonta, Kosketinhälytys, "
                           "Palovalvonta, Ala-ylärajahälytys, Sähkökatkovalvonta, "
                           "Rinnankäyttöhälytys",
                           "Mittaukset: Yleismittaus, Tilatieto",
                           "Pulssilaskurit: Energialaskuri, Vesimäärälaskuri, Sähkön käyttölaskuri",
                           "Säätömodulit: Kompensaattori, PID-säädin, lämmitys, PID-säädin, "
                           "jäähdytys, P-Säädin lämmitys, P-Säädin jäähdytys"}));
    // The first group is current from the start, yet it opens no page and leaves all three buttons
    // disabled.
    EXPECT_EQ(wizard->RxTreeView->currentItem(), wizard->RxTreeView->topLevelItem(0));
    EXPECT_EQ(Buttons(), "---");
    EXPECT_EQ(wizard->LivePage(), nullptr);
    // -5 stands for no function chosen. The finish and cancel tests expect the same value once the
    // wizard has closed.
    EXPECT_EQ(wizard->LastFunctionId(), -5);
    EXPECT_TRUE(messages.texts.isEmpty());
}

// "pulse" and "contact" open those pages; "-" says that the page is not built yet; a version text
// is the refusal naming it.
struct RefusalCase {
    int version;
    int id;
    // Either a word for the expected page or a version such as "2.4.1", which goes into the
    // refusal text as it stands.
    const char* outcome;
};

class RefusalTest : public WizardFixture, public ::testing::WithParamInterface<RefusalCase> {};

// Clicks one leaf on a device of the given version and expects either a live page of the right
// kind and no message, or one refusal and no page.
TEST_P(RefusalTest, VersionDecides) {
    const RefusalCase& c = GetParam();
    context.version = c.version;
    Open();
    Click(c.id);
    const std::string outcome = c.outcome;
    // A new word must be added here and to the choice of the kind below. Left out here, it would
    // be taken for a version text. Left out below, it would be taken for Murtohalytys, the last
    // alternative.
    if (outcome == "pulse" || outcome == "contact" || outcome == "leak" || outcome == "burglar" ||
        outcome == "general" || outcome == "onerelay" || outcome == "thermostat" ||
        outcome == "tworelay") {
        EXPECT_TRUE(messages.texts.isEmpty());
        const PageKind kind = outcome == "pulse"        ? PageKind::Pulssimittaus
                              : outcome == "contact"    ? PageKind::Kosketinhalytys
                              : outcome == "leak"       ? PageKind::Kosteusvalvonta
                              : outcome == "general"    ? PageKind::Yleisrele
                              : outcome == "onerelay"   ? PageKind::Yksireleohjaus
                              : outcome == "tworelay"   ? PageKind::Kaksireleohjaus
                              : outcome == "thermostat" ? PageKind::TermToiminto
                                                        : PageKind::Murtohalytys;
        EXPECT_EQ(wizard->LivePageKind(), kind);
        EXPECT_NE(wizard->LivePage(), nullptr);
    } else if (outcome == "compensator" || outcome == "pcontrol" || outcome == "binary" ||
               outcome == "pid") {
        EXPECT_TRUE(messages.texts.isEmpty());
        // "pcontrol" has no comparison of its own and is what remains after the other three.
        EXPECT_EQ(wizard->LivePageKind(), outcome == "compensator" ? PageKind::Kompensaattori
                                          : outcome == "binary"    ? PageKind::Binaarikytkin
                                          : outcome == "pid"       ? PageKind::PID_Saato
                                                                   : PageKind::PKompensaattori);
        EXPECT_NE(wizard->LivePage(), nullptr);
    } else if (outcome == "measurement" || outcome == "pulserelay" || outcome == "conflict" ||
               outcome == "exhaust") {
        EXPECT_TRUE(messages.texts.isEmpty());
        // "exhaust" is the remaining case here and covers both 111 and 112, which share a page.
        EXPECT_EQ(wizard->LivePageKind(), outcome == "measurement"  ? PageKind::Mittaukset
                                          : outcome == "pulserelay" ? PageKind::SykaysRele
                                          : outcome == "conflict"   ? PageKind::Ristiriita
                                                                    : PageKind::Erillispoisto);
        EXPECT_NE(wizard->LivePage(), nullptr);
    } else if (outcome == "-") {
        EXPECT_EQ(messages.texts, QStringList{NotYetAvailable});
        EXPECT_EQ(wizard->LivePage(), nullptr);
    } else {
        // Must stop the test on failure, since the next check reads element 0.
        ASSERT_EQ(messages.texts.size(), 1);
        EXPECT_EQ(messages.texts[0],
                  "Laite, jota konfiguroit ei tue kyseistä toimintoa. Toiminto on tuettu "
                  "laiteversiosta " +
                      QString::fromStdString(outcome) + " eteenpäin");
        EXPECT_EQ(wizard->LivePage(), nullptr);
    }
}

// Many functions appear on both sides of their limit: 109 is refused on 219 and opens on 220, and
// 605 is refused on 243 and opens on 244. Version 0 lets everything through. 114 and 202 have no
// version slot and so open on 218, where 114 takes its page for old firmware.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusalTest,
    ::testing::Values(RefusalCase{218, 113, "2.4.2"}, RefusalCase{218, 110, "2.4.1"},
                      RefusalCase{218, 604, "2.4.4"}, RefusalCase{218, 102, "2.2.0"},
                      RefusalCase{218, 601, "2.3.0"}, RefusalCase{218, 603, "2.4.0"},
                      RefusalCase{218, 501, "2.1.9"}, RefusalCase{218, 107, "2.1.9"},
                      RefusalCase{218, 307, "2.4.1"}, RefusalCase{240, 112, "2.4.1"},
                      RefusalCase{243, 605, "2.4.4"}, RefusalCase{218, 114, "general"},
                      RefusalCase{218, 202, "thermostat"}, RefusalCase{219, 200, "thermostat"},
                      RefusalCase{218, 200, "2.1.9"}, RefusalCase{220, 109, "tworelay"},
                      RefusalCase{219, 109, "2.2.0"}, RefusalCase{0, 604, "pcontrol"},
                      RefusalCase{242, 113, "pulserelay"}, RefusalCase{244, 605, "pid"},
                      RefusalCase{219, 501, "pulse"}, RefusalCase{219, 502, "pulse"},
                      RefusalCase{0, 503, "pulse"}, RefusalCase{220, 102, "onerelay"},
                      RefusalCase{218, 302, "2.1.9"}, RefusalCase{219, 302, "contact"},
                      RefusalCase{219, 303, "contact"}, RefusalCase{0, 306, "contact"},
                      RefusalCase{218, 306, "2.1.9"}, RefusalCase{219, 300, "leak"},
                      RefusalCase{0, 301, "burglar"}, RefusalCase{230, 601, "compensator"},
                      RefusalCase{240, 603, "pcontrol"}, RefusalCase{239, 603, "2.4.0"},
                      RefusalCase{229, 601, "2.3.0"}, RefusalCase{241, 110, "binary"},
                      RefusalCase{240, 110, "2.4.1"}, RefusalCase{230, 602, "pid"},
                      RefusalCase{229, 602, "2.3.0"}, RefusalCase{0, 605, "pid"},
                      RefusalCase{219, 305, "measurement"}, RefusalCase{0, 400, "measurement"},
                      RefusalCase{219, 402, "measurement"}, RefusalCase{218, 400, "2.1.9"},
                      RefusalCase{241, 307, "conflict"}, RefusalCase{241, 111, "exhaust"},
                      RefusalCase{0, 112, "exhaust"}, RefusalCase{240, 111, "2.4.1"}));

// Checks both ends of the range for old firmware, 1 and 243, and the nearest values outside it, 0
// and 244.
TEST(WizardDispatch, GeneralOrSaunaByVersionAtEachUse) {
    for (int id : {107, 114}) {
        EXPECT_EQ(DispatchedPage(id, 243), PageKind::Yleisrele) << id;
        EXPECT_EQ(DispatchedPage(id, 1), PageKind::Yleisrele) << id;
        EXPECT_EQ(DispatchedPage(id, 244), PageKind::Yksireleohjaus) << id;
        EXPECT_EQ(DispatchedPage(id, 0), PageKind::Yksireleohjaus) << id;
    }
    EXPECT_EQ(DispatchedPage(200, 0), PageKind::TermToiminto);
    EXPECT_EQ(DispatchedPage(202, 0), PageKind::TermToiminto);
    // 304 has a version slot but no dispatch row, so it passes the version check and still has no
    // page.
    EXPECT_FALSE(DispatchedPage(304, 0).has_value());
    int needed = 0;
    // None of these three ids has a slot, so even version 1 is enough. 999 is in none of the
    // tables.
    EXPECT_TRUE(IsFunctionSupported(114, 1, needed));
    EXPECT_TRUE(IsFunctionSupported(202, 1, needed));
    EXPECT_TRUE(IsFunctionSupported(999, 1, needed));
    EXPECT_TRUE(IsFunctionSupported(604, 244, needed));
    EXPECT_FALSE(IsFunctionSupported(604, 243, needed));
    // The successful calls before left the variable alone, so 244 comes from the refusal just
    // above.
    EXPECT_EQ(needed, 244);
    EXPECT_TRUE(UnsupportedFunctionMessage(220).endsWith("laiteversiosta 2.2.0 eteenpäin"));
    // Slots 0-38 hold the functions, 39-49 are empty.
    EXPECT_EQ(FunctionVersionTable()[38].id, 701);
    EXPECT_EQ(FunctionVersionTable()[39].id, 0);
}

// The version check speaks once for each change of leaf. Clicking 113 twice gives one message, 501
// gives the second, and going back to 113 gives the third.
TEST_F(WizardFixture, RefusedLeafClickedAgainSaysNothingUntilAnotherLeafWasClicked) {
    context.version = 218;
    Open();
    Click(113);
    Click(113);
    EXPECT_EQ(messages.texts.size(), 1);
    // After the refusal nothing is live: the step buttons do nothing.
    wizard->NextBtn->click();
    wizard->PreviousBtn->click();
    Click(501);
    // Still two in all: the first refusal of 113 and the one for 501. The step buttons clicked in
    // between added none.
    EXPECT_EQ(messages.texts.size(), 2);
    Click(113);
    EXPECT_EQ(messages.texts.size(), 3);
    EXPECT_EQ(wizard->LivePage(), nullptr);
}

// Follows the three steps of the pulse page forward and back. Finishing becomes possible on the
// last step and stays so on the way back, giving "PNV" and "-NV", until another leaf brings a new
// page.
TEST_F(WizardFixture, ButtonStatesAlongThePulseSteps) {
    document.measure[0].usage = 0;
    Open();
    Click(501);
    auto* page = qobject_cast<TPulssimittausForm*>(wizard->LivePage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageControl1->ActivePage(), page->Sivu1);
    EXPECT_EQ(Buttons(), "-N-");
    wizard->NextBtn->click();
    EXPECT_EQ(page->PageControl1->ActivePage(), page->Sivu2);
    EXPECT_EQ(Buttons(), "PN-");
    wizard->NextBtn->click();
    EXPECT_EQ(page->PageControl1->ActivePage(), page->Sivu6);
    EXPECT_EQ(Buttons(), "P-V");
    wizard->PreviousBtn->click();
    EXPECT_EQ(Buttons(), "PNV");
    wizard->PreviousBtn->click();
    EXPECT_EQ(page->PageControl1->ActivePage(), page->Sivu1);
    EXPECT_EQ(Buttons(), "-NV");

    // The same leaf again keeps the page; another leaf replaces it and disables "Valmis".
    page->ToimintakokEdit->setText("Lämpö");
    Click(501);
    // The pointer is compared, not just the kind, because a rebuilt page of the same kind would
    // have lost the text typed above.
    EXPECT_EQ(wizard->LivePage(), page);
    Click(502);
    EXPECT_NE(wizard->LivePage(), nullptr);
    EXPECT_EQ(Buttons(), "-N-");
    EXPECT_TRUE(messages.texts.isEmpty());
}

// Shows that the finish button works on the page that is open, not on the tree's selection: a
// group is selected when it is clicked, yet the result belongs to 502.
TEST_F(WizardFixture, ValmisBuildsTheLivePageWhateverTheTreeSelects) {
    Open();
    Click(502);
    wizard->NextBtn->click();
    wizard->NextBtn->click();
    Click(-1); // the group "Releohjaukset"
    EXPECT_NE(wizard->LivePage(), nullptr);
    wizard->WizardOKBtn->click();
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(wizard->result(), QDialog::Accepted);
    WizardResults results{};
    int count = 0;
    // The results can be fetched after the dialog has closed, although the page that made them is
    // gone by then.
    ASSERT_TRUE(wizard->GetResults(results, count));
    ASSERT_EQ(count, 1);
    // "VO-01" is the name handed to Init in Open, and "Veden kulutus" is the default long name in
    // the dispatch row of 502.
    EXPECT_EQ(results[0].entityLine(), "VO-01 Veden kulutus=M1F81");
    ExpectParsesBack(results[0]);
    EXPECT_EQ(wizard->StagedTables().measure[0].name, "Veden kulutus");
    EXPECT_TRUE(document.measure[0].name.isEmpty()); // the main window takes the staged copy
    EXPECT_FALSE(wizard->AlarmClockRequested());
    EXPECT_EQ(wizard->LivePage(), nullptr);
    EXPECT_EQ(wizard->LastFunctionId(), -5);
}

// A build that fails must cost the user nothing: the wizard stays open on the same page and step,
// and neither the staged tables nor the document differ from the copy taken at the start.
TEST_F(WizardFixture, FailedBuildStaysOpenOnTheStepWithTheTablesAsTheyWere) {
    // Every measuring input is marked as taken, which leaves the page none to offer.
    for (auto& input : document.measure)
        input.usage = 64;
    const Tables before = document;
    Open();
    Click(501);
    auto* page = qobject_cast<TPulssimittausForm*>(wizard->LivePage());
    ASSERT_NE(page, nullptr);
    // The page shows the shortage at once but still lets the user step on. The refusal comes only
    // with the finish button.
    EXPECT_EQ(page->MittausInputCB->currentText(), "Ei vapaita mittaustuloja");
    wizard->NextBtn->click();
    wizard->NextBtn->click();
    wizard->WizardOKBtn->click();
    EXPECT_EQ(messages.texts, QStringList{"Ei vapaita mittaustuloja, toimintoa ei voida tehdä"});
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->LivePage(), page);
    EXPECT_EQ(page->PageControl1->ActivePage(), page->Sivu6);
    WizardResults results{};
    int count = 0;
    EXPECT_FALSE(wizard->GetResults(results, count));
    EXPECT_EQ(count, 0);
    // Both are compared with the copy, since a half-done build could show in the staged tables
    // while the document stayed untouched.
    EXPECT_TRUE(SamePoints(wizard->StagedTables(), before));
    EXPECT_TRUE(SamePoints(document, before));
}

// Here the page itself has what it needs, but the device has no room for the result.
TEST_F(WizardFixture, ResultsThatDoNotFitStayInTheWizard) {
    context.freeSlots = 0;
    Open();
    Click(503);
    wizard->NextBtn->click();
    wizard->NextBtn->click();
    wizard->WizardOKBtn->click();
    EXPECT_EQ(messages.texts,
              QStringList{"Laitteeseen ei voi lisätä enempää toimintakokonaisuuksia!"});
    EXPECT_TRUE(wizard->isVisible());
    // The name would be set if the build had been kept, so an empty one shows that the staged
    // tables were put back.
    EXPECT_TRUE(wizard->StagedTables().measure[0].name.isEmpty());
    WizardResults results{};
    int count = 0;
    EXPECT_FALSE(wizard->GetResults(results, count));
}

// After a cancel the page is gone, the chosen function is reset and there are no results to fetch.
TEST_F(WizardFixture, CancelDropsThePage) {
    Open();
    Click(501);
    wizard->WizardCancelBtn->click();
    EXPECT_EQ(wizard->result(), QDialog::Rejected);
    EXPECT_EQ(wizard->LivePage(), nullptr);
    EXPECT_EQ(wizard->LastFunctionId(), -5);
    WizardResults results{};
    int count = 0;
    EXPECT_FALSE(wizard->GetResults(results, count));
}

// The contact page on the summary with the alarm routed to the alarm clock.
TKosketinhalytysForm* OpenAlarmClockContact(WizardFixture& f) {
    f.Open();
    f.Click(302);
    auto* page = qobject_cast<TKosketinhalytysForm*>(f.wizard->LivePage());
    // ASSERT_NE can't be used in a function that returns a value, so the check is followed by a
    // plain test and a null return, which the callers assert on.
    EXPECT_NE(page, nullptr);
    if (!page)
        return nullptr;
    page->HalytysPrioriteettiRG->Item(7)->click();
    // Five steps lead from the first step to the summary, and the check after the loop fails if a
    // step is added or removed.
    for (int i = 0; i < 5; ++i)
        f.wizard->NextBtn->click();
    EXPECT_EQ(page->PageControl1->ActivePage(), page->Sivu7);
    return page;
}

// Runs three rounds, each with a new wizard: no free time program, too few slots, and an alarm
// clock that is already there. The first two must leave the wizard open and the staged tables
// unchanged.
TEST_F(WizardFixture, AlarmClockNeedsAProgramAndASlot) {
    // A time program with a name counts as taken, and nine names leave none for the alarm clock.
    for (int i = 0; i < 9; ++i)
        document.timeprogram[static_cast<size_t>(i)].name = QStringLiteral("P%1").arg(i + 1);
    ASSERT_NE(OpenAlarmClockContact(*this), nullptr);
    wizard->WizardOKBtn->click();
    EXPECT_EQ(messages.texts,
              QStringList{"Vapaata aikaohjelmaa ei ole hälytyskellolle, toimintoa ei voida tehdä"});
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_TRUE(SamePoints(wizard->StagedTables(), document));
    EXPECT_FALSE(wizard->AlarmClockRequested());

    // 98 entities: the result would fit, the result and the alarm clock do not.
    document = Tables();
    context.freeSlots = 1;
    messages.texts.clear();
    ASSERT_NE(OpenAlarmClockContact(*this), nullptr);
    wizard->WizardOKBtn->click();
    EXPECT_EQ(messages.texts,
              QStringList{"Laitteeseen ei voi lisätä enempää toimintakokonaisuuksia!"});
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_TRUE(wizard->StagedTables().measure[0].name.isEmpty());

    // An alarm clock that exists already takes no slot.
    context.codes = {"Q4F03"};
    messages.texts.clear();
    ASSERT_NE(OpenAlarmClockContact(*this), nullptr);
    wizard->WizardOKBtn->click();
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_TRUE(wizard->AlarmClockRequested());
    WizardResults results{};
    int count = 0;
    ASSERT_TRUE(wizard->GetResults(results, count));
    EXPECT_EQ(results[0].code, "M1F64A7F01");
    EXPECT_EQ(wizard->StagedTables().measure[0].name, "Kosketinhälytys");
}

TEST_F(WizardFixture, BusReminderAfterTheBuild) {
    document.switchbict[0].fCode = 64;
    Open();
    Click(302);
    auto* page = qobject_cast<TKosketinhalytysForm*>(wizard->LivePage());
    ASSERT_NE(page, nullptr);
    wizard->NextBtn->click();
    const int bus = page->MittausInputCB->findText("Tilatieto väylältä (B13)");
    // findText gives -1 when the entry is missing, and the test must not go on with that index.
    ASSERT_GE(bus, 0);
    page->MittausInputCB->setCurrentIndex(bus);
    // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the test
    // sends the signal itself.
    emit page->MittausInputCB->activated(bus);
    // With the step taken before the input was chosen, this makes five, the same way to the
    // summary as in OpenAlarmClockContact.
    for (int i = 0; i < 4; ++i)
        wizard->NextBtn->click();
    wizard->WizardOKBtn->click();
    // The reminder is information and not a refusal: the wizard closes all the same.
    EXPECT_EQ(messages.texts, QStringList{BusReminder});
    EXPECT_FALSE(wizard->isVisible());
}

// Run a second time by CTest with QT_FONT_DPI=144.
TEST_F(WizardFixture, WarnsAboutLargeFontsAbove120Dpi) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Scaling can show up in the logical resolution or in the pixel ratio, depending on platform
    // and settings. The product covers both.
    const qreal dpi = screen->logicalDotsPerInch() * screen->devicePixelRatio();
    const bool large = qgetenv("QT_FONT_DPI") == "144";
    // Makes sure that the run really has the resolution that its environment variable promises.
    // Otherwise the branch below would check the wrong expectation.
    EXPECT_EQ(dpi > 120, large) << dpi;
    Open();
    if (large) {
        EXPECT_EQ(messages.texts,
                  QStringList{"Tietokoneesi fonttikoko on suurempi kuin 120dbi. Tästä johtuen "
                              "ohjatut toiminnot eivät näy välttämättä oikein. Vaihda fonttikoko "
                              "kork. 120dbi:ksi valitsemalla ohjauspaneelista näyttö."});
    } else {
        EXPECT_TRUE(messages.texts.isEmpty());
    }
    // The width must be the same in both runs, so large fonts don't stretch the page area.
    EXPECT_EQ(wizard->PageControl1->width(), 240);
    // The wizard works on.
    Click(501);
    EXPECT_NE(wizard->LivePage(), nullptr);
}

} // namespace

// Saves a picture of the wizard at every step of the measurement, conflict-alarm, pulse-relay and
// separate-exhaust pages into the folder given as the first argument; for looking at the pages
// as a user sees them (run under Xvfb).

#include "designer/blocks/TErillispoistoForm.h"
#include "designer/blocks/TMittauksetForm.h"
#include "designer/blocks/TRistiriitaForm.h"
#include "designer/blocks/TSykaysReleForm.h"
#include "designer/creation/PageTesting.h"
#include "designer/creation/TWizardConfigForm.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <functional>

using namespace designer;

namespace {

void Save(QWidget* w, const QString& folder, const QString& name) {
    // Pending show, layout and paint events run first, so the grab shows the step as it looks
    // after the latest clicks.
    QApplication::processEvents();
    const QString path = folder + u'/' + name + QStringLiteral(".png");
    // The ".png" ending picks the image format; a failed save is only reported, and the walk goes
    // on.
    if (!w->grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Opens the leaf and saves each step reached with "Seuraava >", acting on a step before it is
// saved.
void Walk(designer::testing::FakeContext& context, Tables& tables, int id, const QString& folder,
          const QString& name, const std::function<void(TFunctionPageForm&)>& act) {
    // Each leaf gets a wizard of its own, so no page or step carries over from the walk before.
    TWizardConfigForm wizard(context);
    wizard.Init("VO-01", &tables);
    wizard.show();
    wizard.RxTreeView->setCurrentItem(wizard.LeafItem(id));
    // The handler is called directly in place of a mouse press; it works on the item selected
    // above, and the live page is asked for only after it.
    wizard.RxTreeViewMouseDown();
    TFunctionPageForm* page = wizard.LivePage();
    // Twenty rounds is a ceiling in case Next never greys out. The picture is taken before that
    // test, so the last step is saved too. With name "general", round 3 on a step called Sivu4
    // gives "general-03-Sivu4.png"; the two-digit number keeps the files in step order.
    for (int i = 1; i <= 20; ++i) {
        act(*page);
        Save(&wizard, folder,
             QStringLiteral("%1-%2-%3")
                 .arg(name)
                 .arg(i, 2, 10, QChar(u'0'))
                 .arg(page->PageControl1->ActivePage()->objectName()));
        if (!wizard.NextBtn->isEnabled())
            break;
        wizard.NextBtnClick();
    }
}

void Nothing(TFunctionPageForm&) {}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    // Message requests are answered with OK as long as this object lives, so it must outlast the
    // walks or a box could wait for a user.
    platform::ui::ScopedAnswerer quiet(
        [](const platform::ui::MessageRequest&) { return platform::IDOK; });
    designer::testing::FakeContext context;
    Tables tables;
    // Table indexes are one below the point number: relay[1] is R2, led[2] is D3 and measure[0] is
    // M1.
    tables.relay[1] = {"Pumppu", "", 21};
    tables.relay[2].name = "Merkkivalo";
    tables.led[2].name = "Hälytys";
    tables.measure[0] = {"Ulkolämpö", "", 4};
    Walk(context, tables, 400, folder, QStringLiteral("general"), Nothing);
    Walk(context, tables, 402, folder, QStringLiteral("status"), [](TFunctionPageForm& form) {
        auto& p = static_cast<TMittauksetForm&>(form);
        // A click toggles the box, and the action runs again if Next stays on the step, so a
        // ticked box is left alone.
        if (p.PageControl1->ActivePage() == p.Sivu2 && !p.SwitchLedBoxes->Box(2)->isChecked())
            p.SwitchLedBoxes->Box(2)->click();
    });
    Walk(context, tables, 305, folder, QStringLiteral("limitalarm"), [](TFunctionPageForm& form) {
        auto& p = static_cast<TMittauksetForm&>(form);
        if (p.PageControl1->ActivePage() == p.Sivu5 && !p.AlarmRelayBoxes->Box(1)->isChecked())
            p.AlarmRelayBoxes->Box(1)->click();
    });
    Walk(context, tables, 307, folder, QStringLiteral("conflict"), Nothing);
    Walk(context, tables, 113, folder, QStringLiteral("pulserelay"), [](TFunctionPageForm& form) {
        auto& p = static_cast<TSykaysReleForm&>(form);
        if (p.PageControl1->ActivePage() == p.Sivu2 && !p.RelayLedBoxes->Box(1)->isChecked())
            p.RelayLedBoxes->Box(1)->click();
    });
    // Every step: the conflict alarm for both relays and two lock switches.
    const auto everyStep = [](TFunctionPageForm& form) {
        auto& p = static_cast<TErillispoistoForm&>(form);
        QWidget* s = p.PageControl1->ActivePage();
        if (s == p.Sivu6 && !p.RistiriitaHalytysCB->isChecked())
            p.RistiriitaHalytysCB->click();
        if (s == p.Sivu12 && !p.LukitusohjausCB->isChecked()) {
            p.LukitusohjausCB->click();
            p.LukituskytkMaaraCB->setCurrentIndex(1);
            // setCurrentIndex() does not send the activated signal a user's choice would, so the
            // handler is called by hand.
            p.LukituskytkMaaraCBChange();
        }
    };
    Walk(context, tables, 111, folder, QStringLiteral("exhaust2"), everyStep);
    Walk(context, tables, 112, folder, QStringLiteral("exhaust1"), everyStep);
    return 0;
}

// Saves a picture of the wizard at every step of the control-module pages into the folder given
// as the first argument; for looking at the pages as a user sees them (run under Xvfb).

#include "designer/blocks/TBinaarikytkinForm.h"
#include "designer/blocks/TKompensaattoriForm.h"
#include "designer/blocks/TPID_SaatoForm.h"
#include "designer/creation/PageTesting.h"
#include "designer/creation/TWizardConfigForm.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <functional>

using namespace designer;

namespace {

void Save(QWidget* w, const QString& folder, const QString& name) {
    // The clicks just made may have queued layout and paint work, which has to run before the
    // picture is taken.
    QApplication::processEvents();
    const QString path = folder + u'/' + name + QStringLiteral(".png");
    if (!w->grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Opens the leaf and saves each step reached with "Seuraava >", acting on a step before it is
// saved.
void Walk(designer::testing::FakeContext& context, Tables& tables, int id, const QString& folder,
          const QString& name, const std::function<void(TFunctionPageForm&)>& act) {
    // The wizard lives for one walk, while the context and tables belong to main() and are shared
    // by the walks, so a change made there between two calls reaches the next wizard.
    TWizardConfigForm wizard(context);
    wizard.Init("VO-01", &tables);
    wizard.show();
    wizard.RxTreeView->setCurrentItem(wizard.LeafItem(id));
    wizard.RxTreeViewMouseDown();
    TFunctionPageForm* page = wizard.LivePage();
    // The loop normally ends when Next is disabled, after that step has been saved; the limit of
    // 20 ends it otherwise.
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

// Matches by the start of the text, so "M4" also finds an entry that has a name after the point.
// The activated signal is sent by hand because setCurrentIndex() does not send it.
void Choose(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text, Qt::MatchStartsWith);
    // findText() gives -1 when nothing matches; the combo then keeps its selection and the walk
    // goes on.
    if (index < 0)
        return;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Program-point output, both shift controls and a zero switch: every step the page has.
void EveryStep(TFunctionPageForm& form) {
    // The cast is unchecked, so this action may only be passed with a leaf whose page derives from
    // TCompensatorPages.
    auto& p = static_cast<TCompensatorPages&>(form);
    // The step is read once, so at most one of the branches below acts in a call, and branches for
    // steps the page skips do nothing.
    QWidget* s = p.PageControl1->ActivePage();
    if (s == p.Sivu2 && p.LahdonTyyppiRG->ItemIndex() != 1)
        p.LahdonTyyppiRG->Item(1)->click();
    if (s == p.Sivu6)
        Choose(p.PotentiometriCB, QStringLiteral("M4"));
    if (s == p.Sivu7)
        p.SuuntaissiirtoRG->Item(3)->click();
    if (s == p.Sivu9p1 && !p.SwitchLedBoxes->Box(1)->isChecked())
        p.SwitchLedBoxes->Box(1)->click();
    if (s == p.Sivu11)
        Choose(p.NollakytkinCB, QStringLiteral("M6"));
}

// The PID page with the alarm, the compensator's setpoint, both offset controls and a zero
// switch; or, with potentiometer, the setpoint from a potentiometer and no alarm.
void PidSteps(TFunctionPageForm& form, bool potentiometer) {
    auto& p = static_cast<TPID_SaatoForm&>(form);
    QWidget* s = p.PageControl1->ActivePage();
    if (s == p.Sivu4)
        Choose(p.MittausInputCB, QStringLiteral("M5"));
    // The box should end up as the opposite of potentiometer. With false, an unticked box equals
    // it and is clicked on; with true, a ticked box equals it and is clicked off; otherwise
    // nothing is clicked.
    if (s == p.Sivu5 && p.HalytysCB->isChecked() == potentiometer)
        p.HalytysCB->click();
    if (s == p.Sivu7 && !p.AlarmLedBoxes->Box(2)->isChecked())
        p.AlarmLedBoxes->Box(2)->click();
    if (s == p.Sivu8)
        Choose(p.HalKuittausInputCB, QStringLiteral("M3"));
    // This choice separates the two variants: the setpoint comes either from a potentiometer or
    // from the compensator.
    if (s == p.Sivu9)
        (potentiometer ? p.PotentiometriRB : p.KompensointiRB)->click();
    if (s == p.Sivu13)
        Choose(p.ASPotentiometriCB, QStringLiteral("M4"));
    if (s == p.Sivu16)
        p.SuuntaissiirtoRG->Item(potentiometer ? 0 : 3)->click();
    if (s == p.Sivu18)
        Choose(p.SSKytkinCB, QStringLiteral("M2"));
    if (s == p.Sivu19 && !p.SwitchLedBoxes->Box(1)->isChecked())
        p.SwitchLedBoxes->Box(1)->click();
    if (s == p.Sivu11)
        Choose(p.PotentiometriCB, QStringLiteral("M4"));
    if (s == p.Sivu14)
        Choose(p.NollakytkinCB, QStringLiteral("M6"));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    platform::ui::ScopedAnswerer quiet(
        [](const platform::ui::MessageRequest&) { return platform::IDOK; });
    designer::testing::FakeContext context;
    Tables tables;
    // This is program point O1 with function code 5, the code a compensator's temperature output
    // carries in an entity (O1F05), so the PID page has a compensator point to offer.
    tables.opoint[0] = {"Menoveden as.arvo", 5};
    tables.led[2].name = "Hälytys";
    tables.measure[0] = {"Ulkolämpö", "", 4};
    Walk(context, tables, 601, folder, QStringLiteral("compensator"), EveryStep);
    Walk(context, tables, 603, folder, QStringLiteral("pheating"), EveryStep);
    Walk(context, tables, 604, folder, QStringLiteral("pcooling"), [](TFunctionPageForm&) {});
    Walk(context, tables, 602, folder, QStringLiteral("pid"),
         [](TFunctionPageForm& form) { PidSteps(form, false); });
    Walk(context, tables, 605, folder, QStringLiteral("pidcooling"),
         [](TFunctionPageForm& form) { PidSteps(form, true); });
    // The version is set before the walk because the wizard is built from the context inside it;
    // it is put to 0 again for the binary page.
    context.version = 243;
    Walk(context, tables, 602, folder, QStringLiteral("pid243"),
         [](TFunctionPageForm& form) { PidSteps(form, false); });
    context.version = 0;
    // Relay R2 is filled in only here, so the earlier walks run without it.
    tables.relay[1] = {"Pumppu", "", 21};
    Walk(context, tables, 110, folder, QStringLiteral("binary"), [](TFunctionPageForm& form) {
        auto& p = static_cast<TBinaarikytkinForm&>(form);
        QWidget* s = p.PageControl1->ActivePage();
        if (s == p.Sivu6 && p.RadioGroup_Ohjaustapa->ItemIndex() != 1)
            p.RadioGroup_Ohjaustapa->Item(1)->click();
        // The first relay box stands guard for all three clicks, so a repeated visit to the step
        // cannot toggle them back. The indication box is clicked after the box of its relay, both
        // at index 2.
        if (s == p.Sivu7 && !p.RelayBoxes[0]->isChecked()) {
            p.RelayBoxes[0]->click();
            p.RelayBoxes[2]->click();
            p.RelayLedBoxes[2][3]->click();
        }
    });
    return 0;
}

// Saves a picture of the wizard at every step of each built page into the folder given as the
// first argument; for looking at the pages as a user sees them (run under Xvfb).

#include "designer/creation/PageTesting.h"
#include "designer/creation/TKosketinhalytysForm.h"
#include "designer/creation/TWizardConfigForm.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>

using namespace designer;

namespace {

void Save(QWidget* w, const QString& folder, const QString& name) {
    QApplication::processEvents();
    const QString path = folder + u'/' + name + QStringLiteral(".png");
    if (!w->grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Opens the leaf and saves each step reached with "Seuraava >".
void Walk(designer::testing::FakeContext& context, Tables& tables, int id, const QString& folder,
          const QString& name, int steps,
          const std::function<void(TWizardConfigForm&)>& prepare = {}) {
    TWizardConfigForm wizard(context);
    wizard.Init("VO-01", &tables);
    wizard.show();
    QTreeWidgetItem* item = wizard.LeafItem(id);
    wizard.RxTreeView->setCurrentItem(item);
    wizard.RxTreeViewMouseDown();
    if (prepare)
        prepare(wizard);
    for (int i = 1; i <= steps; ++i) {
        Save(&wizard, folder, QStringLiteral("%1-%2").arg(name).arg(i));
        wizard.NextBtnClick();
    }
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
    tables.measure[1] = {"Ovikosketin", "", 64};
    tables.led[2].name = "Hälytys";
    tables.relay[0] = {"Pumppu", "", 21};
    tables.relay[1] = {"Sireeni", "", 0};
    {
        TWizardConfigForm wizard(context);
        wizard.Init("VO-01", &tables);
        wizard.show();
        Save(&wizard, folder, QStringLiteral("wizard"));
    }
    Walk(context, tables, 501, folder, QStringLiteral("pulse"), 3);
    Walk(context, tables, 302, folder, QStringLiteral("contact"), 6);
    Walk(context, tables, 303, folder, QStringLiteral("fire"), 6);
    Walk(context, tables, 306, folder, QStringLiteral("powercut"), 5);
    Walk(context, tables, 300, folder, QStringLiteral("waterleak"), 10);
    Walk(context, tables, 301, folder, QStringLiteral("burglar"), 6);
    {
        // No leaf opens the door/window supervision: its page alone, on its input step.
        designer::testing::FlagButtons buttons;
        TKosketinhalytysForm page(buttons, context);
        page.resize(490, 349);
        page.show();
        page.PageControl1->ActivateFirstStep();
        page.SetupFunctionPages("VO-01", &tables, TKosketinhalytysForm::DoorWindowSupervision,
                                "Ikkunat");
        page.NextWizardPage();
        Save(&page, folder, QStringLiteral("doorwindow-2"));
    }
    return 0;
}

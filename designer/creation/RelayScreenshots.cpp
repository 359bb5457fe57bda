// Saves a picture of the wizard at every step of each variant of the relay pages, and of the
// settings notice, into the folder given as the first argument (run under Xvfb). A second
// argument scales the application's font (1.5 for a font half as large again).

#include "designer/creation/ClipboardNotice.h"
#include "designer/creation/PageTesting.h"
#include "designer/creation/TKaksireleohjausForm.h"
#include "designer/creation/TTermToimintoForm.h"
#include "designer/creation/TWizardConfigForm.h"
#include "designer/creation/TYksireleohjausForm.h"
#include "designer/creation/TYleisreleForm.h"

#include <QApplication>
#include <QDir>
#include <QFont>

#include <cstdio>

using namespace designer;

namespace {

void Save(QWidget* w, const QString& folder, const QString& name) {
    QApplication::processEvents();
    const QString path = folder + u'/' + name + QStringLiteral(".png");
    if (!w->grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Opens the leaf and saves each step that "Seuraava >" reaches; act runs on each step first.
void Walk(designer::testing::FakeContext& context, Tables& tables, int id, const QString& folder,
          const QString& name, const std::function<void(TFunctionPageForm&)>& act = {}) {
    TWizardConfigForm wizard(context);
    wizard.Init("VO-01", &tables);
    wizard.show();
    wizard.RxTreeView->setCurrentItem(wizard.LeafItem(id));
    wizard.RxTreeViewMouseDown();
    TFunctionPageForm* page = wizard.LivePage();
    if (!page)
        return;
    for (int i = 1; i <= 20; ++i) {
        if (act)
            act(*page);
        QWidget* step = page->PageControl1->ActivePage();
        Save(&wizard, folder, QStringLiteral("%1-%2-%3").arg(name).arg(i).arg(step->objectName()));
        wizard.NextBtnClick();
        if (page->PageControl1->ActivePage() == step)
            break;
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);
    if (argc > 2) {
        QFont font = QApplication::font();
        font.setPointSizeF(font.pointSizeF() * QString::fromLocal8Bit(argv[2]).toDouble());
        QApplication::setFont(font);
    }
    platform::ui::ScopedAnswerer quiet(
        [](const platform::ui::MessageRequest&) { return platform::IDOK; });
    designer::testing::FakeContext context;
    Tables tables;
    tables.relay[0] = {"Pumppu", "", 17};
    tables.relay[1] = {"Merkkivalo", "", 0};
    tables.led[2].name = "Hälytys";
    tables.switchbict[0].fCode = 43;

    // The one-relay page, with the choices that open its optional steps.
    auto oneRelay = [](int type, int alarm, int timer) {
        return [=](TFunctionPageForm& f) {
            auto& p = static_cast<TYksireleohjausForm&>(f);
            QWidget* step = p.PageControl1->ActivePage();
            if (step == p.Sivu4 && type >= 0) {
                p.MittaustyypitCB->setCurrentIndex(type);
                p.MittaustyypitCBChange();
            }
            if (step == p.Sivu6 && alarm >= 0 && p.RistiriitaHRG->ItemIndex() != alarm) {
                p.RistiriitaHRG->SetItemIndex(alarm);
                p.RistiriitaHRGClick();
            }
            if (step == p.Sivu11 && timer >= 0)
                p.LukitusKytkinRG->SetItemIndex(timer);
        };
    };
    Walk(context, tables, 102, folder, QStringLiteral("lighting"), oneRelay(1, -1, -1));
    Walk(context, tables, 105, folder, QStringLiteral("carheating"), oneRelay(1, -1, 1));
    Walk(context, tables, 108, folder, QStringLiteral("fan"), oneRelay(2, 1, -1));
    Walk(context, tables, 107, folder, QStringLiteral("general"));
    Walk(context, tables, 114, folder, QStringLiteral("sauna"));
    // The two-relay page with the limit and the conflict alarm, so that every step is shown.
    auto twoRelay = [](TFunctionPageForm& f) {
        auto& p = static_cast<TKaksireleohjausForm&>(f);
        QWidget* step = p.PageControl1->ActivePage();
        if (step == p.Sivu6 && p.MittaustyypitCB->currentIndex() != 1) {
            p.MittaustyypitCB->setCurrentIndex(1);
            p.MittaustyypitCBChange();
        }
        if (step == p.Sivu8)
            p.RistiriitaRG->SetItemIndex(1);
    };
    Walk(context, tables, 109, folder, QStringLiteral("tworelay"), twoRelay);
    // The thermostats with the alarm and a time program, so that every step is shown.
    auto thermostat = [](TFunctionPageForm& f) {
        auto& p = static_cast<TTermToimintoForm&>(f);
        QWidget* step = p.PageControl1->ActivePage();
        if (step == p.TabSheet1 && p.RadioGroup1->ItemIndex() != 3) {
            p.RadioGroup1->SetItemIndex(3);
            p.RadioGroup1Click();
        }
        if (step == p.Sivu10 && p.AikaohjelmatCB->currentIndex() != 1) {
            p.AikaohjelmatCB->setCurrentIndex(1);
            p.AikaohjelmatCBChange();
            p.RadioButton2->setChecked(true);
        }
    };
    Walk(context, tables, 200, folder, QStringLiteral("thermostat-heating"), thermostat);
    Walk(context, tables, 202, folder, QStringLiteral("thermostat-cooling"), thermostat);
    // The general relay page: title groups A, B and C.
    Walk(context, tables, 106, folder, QStringLiteral("doorlock"));
    Walk(context, tables, 201, folder, QStringLiteral("heatdrop"));
    context.version = 243;
    Walk(context, tables, 107, folder, QStringLiteral("general243"));
    Walk(context, tables, 114, folder, QStringLiteral("sauna243"));
    Walk(context, tables, 109, folder, QStringLiteral("tworelay243"));
    {
        ClipboardNotice notice(
            {QStringLiteral("HUOM!!! Kun olet konfiguroinut laitteen, muuta autolämmityksen "
                            "asetusarvot lähettämällä laitteelle seuraava tekstiviesti: KOHDE1 "
                            "**** ASETUSARVOT: VO-01 Autolämmitys: ASARVO=5.0C EROALUE=1.0C "
                            "TOIMINTA=4. Muuten autolämmitys ei toimi oikein. \r\n\r\n"),
             QString(), QString()});
        notice.show();
        Save(&notice, folder, QStringLiteral("settings-notice"));
    }
    return 0;
}

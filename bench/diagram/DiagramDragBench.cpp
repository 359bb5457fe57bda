// One step of a figure drag on a page of 16 name boxes, 100 labels and 500 figures: the figure
// moves by one pixel and the rectangle it touches is rendered from the page (sheet, figures,
// the controls over them, handles) into an offscreen image. The copy benchmark copies the same
// rectangle of the bare sheet; the step's counters give its time against that copy.

#include "designer/diagram/DiagramArt.h"
#include "designer/diagram/TKytk_KaavioForm.h"
#include "designer/model/Tables.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPainter>

#include <chrono>
#include <memory>

namespace {

using namespace designer;

struct BenchHost : DiagramPageHost {
    DiagramTool ToolDown() const override { return DiagramTool::Select; }
    void SetTitleData(const QString&, const QString&, const QString&, const QString&,
                      const QString&) override {}
    void ConfigurationChanged() override {}
    QString OwnerName() const override { return {}; }
    QString OwnerAddress() const override { return {}; }
};

struct Page {
    BenchHost host;
    TKytk_KaavioForm page{host};
    Page() {
        Tables tables;
        for (auto& m : tables.measure)
            m.name = QStringLiteral("Mittaus");
        for (auto& r : tables.relay)
            r.name = QStringLiteral("Rele");
        for (auto& y : tables.ysignal)
            y.name = QStringLiteral("Ohjaus");
        page.SyncNameBoxes(tables);
        Diagram& d = page.diagram();
        for (int i = 0; i < 500; ++i) {
            const int x = 20 + (i * 37) % 1000;
            const int y = 20 + (i * 53) % 700;
            if (i % 2)
                d.figures.push_back(std::make_unique<TLine>(x, y, x + 60, y + 25));
            else
                d.figures.push_back(std::make_unique<TRectObj>(x, y, x + 40, y + 30));
        }
        for (int i = 0; i < 100; ++i) {
            auto label = std::make_unique<TTextBox>(20 + (i * 71) % 1000, 30 + (i * 29) % 680);
            label->text = QStringLiteral("Teksti %1").arg(i);
            d.textBoxes.push_back(std::move(label));
        }
        // Through the file, so the page has a view for every label.
        const QString path = QStringLiteral("%1/diagram-bench.drw").arg(VX_BUILD_DIR);
        page.SaveDiagram(path);
        page.LoadDiagram(path);
        QFile::remove(path);
        page.resize(1064, 753);
    }
};

std::unique_ptr<Page> thePage;
Page& page() {
    if (!thePage)
        thePage = std::make_unique<Page>();
    return *thePage;
}

QRect touched(const TGraphicBase& f) {
    return QRect(QPoint(f.x1, f.y1), QPoint(f.x2, f.y2)).normalized().adjusted(-8, -8, 8, 8);
}

void DragStep(benchmark::State& state) {
    Page& p = page();
    TGraphicBase& figure = *p.page.diagram().figures[250];
    figure.Select();
    QImage image(p.page.PaintBox1()->size(), QImage::Format_RGB32);
    int dx = 1;
    for (auto _ : state) {
        const QRect before = touched(figure);
        figure.MoveBy(dx, 0);
        dx = -dx;
        const QRect area = before.united(touched(figure));
        p.page.PaintBox1()->render(&image, area.topLeft(), QRegion(area));
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["area_px"] = touched(figure).width() * touched(figure).height();
}

void SheetCopy(benchmark::State& state) {
    Page& p = page();
    const TGraphicBase& figure = *p.page.diagram().figures[250];
    const QRect area = touched(figure).adjusted(-1, 0, 1, 0);
    QImage image(p.page.PaintBox1()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.drawImage(area.topLeft(), DiagramSheet(false), area);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(DragStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(SheetCopy)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    thePage.reset(); // before the application goes
    return 0;
}

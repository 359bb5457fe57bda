// Shows the diagram page on its own with a filled diagram, for looking at it: several name
// boxes, signs, labels, lines and rectangles, one line selected. "--battery" shows the battery
// sheet; "--scroll X Y" scrolls the page.

#include "designer/diagram/DiagramDialogs.h"
#include "designer/diagram/TKytk_KaavioForm.h"
#include "designer/model/Tables.h"

#include <QApplication>
#include <QDialog>
#include <QFile>

#include <QScrollBar>
#include <memory>
#include <vector>

namespace {

struct DemoHost : designer::DiagramPageHost {
    designer::DiagramTool ToolDown() const override { return designer::DiagramTool::Select; }
    void SetTitleData(const QString&, const QString&, const QString&, const QString&,
                      const QString&) override {}
    void ConfigurationChanged() override {}
    QString OwnerName() const override { return QStringLiteral("As Oy Koivurinne"); }
    QString OwnerAddress() const override { return QStringLiteral("Koivutie 3, Tampere"); }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    using namespace designer;
    // The host is declared before the page that takes it by reference, so it is destroyed after
    // the page.
    DemoHost host;
    TKytk_KaavioForm page(host);
    page.setWindowTitle(QStringLiteral("Kytkentäkaavio"));
    const QStringList args = app.arguments();
    page.ShowBatteryBackup(args.contains(QStringLiteral("--battery")));

    Tables tables;
    // An empty string leaves that channel without a name, here indexes 3, 5 and 7, so named and
    // unnamed boxes can be compared side by side.
    const char* measures[] = {"Ulkolämpötila", "Menovesi", "Paluuvesi", "",
                              "Huonelämpö",    "",         "Paine",     ""};
    for (int i = 0; i < 8; ++i)
        tables.measure[static_cast<size_t>(i)].name = QString::fromUtf8(measures[i]);
    tables.measure[2].usage = 25;
    tables.relay[0].name = QStringLiteral("Pumppu P1");
    tables.relay[2].name = QStringLiteral("Hälytys");
    tables.ysignal[0].name = QStringLiteral("Venttiili TV1");
    // The tables must be filled before this call, as they are not handed to the page again.
    page.SyncNameBoxes(tables);
    // The runner returns Rejected without showing the dialog, so a dialog the page runs through it
    // ends at once as cancelled.
    page.SetDialogRunner([](QDialog&) { return int(QDialog::Rejected); });

    Diagram& d = page.diagram();
    // Slots count from 0 while the titles count from 1: slot 2 of 'M' is the box titled M3 further
    // down.
    d.Slot('M', 0)->box->SetText(QString::fromUtf8("Ulkolämpötila"), QStringLiteral("TE01"));
    d.Slot('M', 0)->box->terminalTexts = {"1", "2", "", ""};
    d.Slot('M', 2)->box->terminalTexts = {"+", "-", "G", "0"};
    // The first two lines share the point (420, 560) and so form a corner.
    d.figures.push_back(std::make_unique<TLine>(120, 560, 420, 560));
    d.figures.push_back(std::make_unique<TLine>(420, 560, 420, 640));
    d.figures.push_back(std::make_unique<TRectObj>(560, 520, 760, 620));
    d.figures.push_back(std::make_unique<TRectObj>(600, 540, 700, 600));
    // SetPen goes to the figure added last, so it must directly follow its own push_back.
    d.figures.back()->SetPen(1, 1);
    d.figures.push_back(std::make_unique<TLine>(150, 600, 380, 660));
    d.figures.back()->SetPen(0, 3);
    d.figures[0]->Select();
    d.textBoxes.push_back(std::make_unique<TTextBox>(130, 545));
    d.textBoxes.back()->text = QStringLiteral("Syöttökaapeli");
    d.textBoxes.back()->fontSize = 10;
    d.textBoxes.push_back(std::make_unique<TTextBox>(780, 600));
    d.textBoxes.back()->text = QStringLiteral("Keskus K1");
    d.textBoxes.back()->angle = 90;
    d.textBoxes.back()->selected = true;
    d.symbols.push_back(std::make_unique<TSymbol>(TSymbol::kGround, 430, 650));
    d.symbols.push_back(std::make_unique<TSymbol>(TSymbol::kScrewTerminal, 420, 560));
    // Through the file, so the page builds the views as it does on opening a diagram.
    const QString path =
        QStringLiteral("/tmp/diagram-demo-%1.drw").arg(QCoreApplication::applicationPid());
    // The process id in the path keeps two demos running at once from using the same file.
    page.SaveDiagram(path);
    page.LoadDiagram(path);
    QFile::remove(path);
    // Selects again on the objects present after loading, fetched anew through the page, so the
    // picture does not depend on what the load did with the flags set earlier.
    page.diagram().figures[0]->Select();
    page.diagram().textBoxes.back()->selected = true;

    page.resize(1064, 753);
    page.show();
    // indexOf gives -1 when the option is absent, and index 0 is the program name, so a real
    // option is above 0. With "--scroll 100 50" alone, scroll is 1 and 3 < 4 holds; with one
    // number missing, 3 < 3 fails and the page stays where it is.
    const int scroll = static_cast<int>(args.indexOf(QStringLiteral("--scroll")));
    if (scroll > 0 && scroll + 2 < args.size()) {
        // A scroll bar clamps the value to its current range, so this comes after the page is
        // sized and shown. Text that is not a number counts as 0.
        page.horizontalScrollBar()->setValue(args[scroll + 1].toInt());
        page.verticalScrollBar()->setValue(args[scroll + 2].toInt());
    }
    // "--dialogs": the property dialogs filled from the diagram, beside the page.
    std::vector<std::unique_ptr<QDialog>> dialogs;
    if (args.contains(QStringLiteral("--dialogs"))) {
        auto boxForm = std::make_unique<TNameBoxPropForm>();
        boxForm->setWindowTitle(QStringLiteral("M3 Ominaisuudet"));
        boxForm->SetValues(*page.diagram().Slot('M', 2)->box);
        auto relayForm = std::make_unique<TNameBoxPropForm>();
        relayForm->setWindowTitle(QStringLiteral("R1 Ominaisuudet"));
        relayForm->SetValues(*page.diagram().Slot('R', 0)->box);
        auto textForm = std::make_unique<TTextPropForm>();
        textForm->SetValues(QStringLiteral("Keskus K1"), 12, 90);
        auto lineForm = std::make_unique<TLinePropForm>();
        lineForm->SetValues(1, 3);
        boxForm->move(20, 20);
        relayForm->move(370, 20);
        textForm->move(720, 20);
        lineForm->move(720, 220);
        // The pointers are empty once moved, so all calls on the forms come before this. The
        // vector keeps the dialogs alive until main returns.
        dialogs.push_back(std::move(boxForm));
        dialogs.push_back(std::move(relayForm));
        dialogs.push_back(std::move(textForm));
        dialogs.push_back(std::move(lineForm));
        for (auto& dialog : dialogs)
            dialog->show();
    }
    // Locals are destroyed in reverse order on return: dialogs first, then page and host, and the
    // QApplication last, as widgets must not outlive it.
    return app.exec();
}

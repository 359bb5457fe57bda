/*
 * Shows the report in a window of its own, prints it and keeps the window's place between runs.
 * The constructor reads the stored place and the destructor writes it, while closing merely tells
 * the source and hides the form, so ShowReport can go on refreshing it unseen. Through the
 * services the form is reached as a ReportWindow, made by the factory that InstallRaportForm sets.
 */
#include "designer/diagram/TRaportForm.h"

#include "common/ReportDocument.h"
#include "designer/document/IniFile.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace designer {

namespace {

constexpr int FormWidth = 570;
constexpr int FormHeight = 700;

// Where the window goes: its stored place when that shows it on the screen, else centred,
// never above the top of the screen.
QPoint PlaceOnScreen(int left, int top, const QRect& available) {
    // One shared pixel is enough to keep the stored place, but a negative coordinate rejects it
    // even when part of the window would show.
    const QRect wanted(left, top, FormWidth, FormHeight);
    if (left >= 0 && top >= 0 && available.intersects(wanted))
        return wanted.topLeft();
    // A 1920 x 1080 area at 0, 0 gives 675, 190. With a height of 600 the difference is -100, and
    // max turns the offset into 0.
    return {available.x() + std::max(0, (available.width() - FormWidth) / 2),
            available.y() + std::max(0, (available.height() - FormHeight) / 2)};
}

// Holds the form by value, so it must be destroyed before the owner widget, which deletes the
// children it still has.
class ReportWindowHandle : public ReportWindow {
public:
    ReportWindowHandle(QWidget* owner, ReportSource& source, const QString& programPath)
        : form_(owner, source, programPath) {}
    void show() override { form_.show(); }
    void hide() override { form_.hide(); }
    void ShowReport(Tables* tables) override { form_.ShowReport(tables); }
    void Print() override { form_.PrintBtnClick(); }

private:
    TRaportForm form_;
};

} // namespace

TRaportForm::TRaportForm(QWidget* owner, ReportSource& source, const QString& programPath)
    : QWidget(owner, Qt::Window), source_(source), programPath_(programPath) {
    setObjectName(QStringLiteral("RaportForm"));
    setWindowTitle(QStringLiteral("KELVO VX-310 Raportti"));

    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setMovable(false);
    ToolBar2->addSeparator();
    PrintBtn = new QToolButton(ToolBar2);
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    PrintBtn->setAutoRaise(true);
    PrintBtn->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    PrintBtn->setToolTip(QStringLiteral("Tulosta raportti"));
    ToolBar2->addWidget(PrintBtn);
    ToolBar2->addSeparator();
    CloseBtn = new QToolButton(ToolBar2);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setAutoRaise(true);
    CloseBtn->setText(QStringLiteral("Sulje"));
    CloseBtn->setFixedWidth(64);
    ToolBar2->addWidget(CloseBtn);
    ToolBar2->addSeparator();

    ReportEdit = common::NewReportEdit(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar2);
    layout->addWidget(ReportEdit, 1);

    connect(PrintBtn, &QToolButton::clicked, this, &TRaportForm::PrintBtnClick);
    connect(CloseBtn, &QToolButton::clicked, this, &TRaportForm::CloseBtnClick);

    const WindowPlace stored = IniFile(programPath_).ReadRaportPosition();
    QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    resize(FormWidth, FormHeight);
    move(PlaceOnScreen(stored.left, stored.top, available));
}

TRaportForm::~TRaportForm() {
    // x() and y() give the corner of the window frame, as move() takes it, so the place does not
    // drift from run to run.
    IniFile(programPath_).WriteRaportPosition(x(), y());
}

void TRaportForm::ShowReport(Tables* tables) {
    tables_ = tables;
    ReportEdit->clear();
    // Null tables leave the window empty, as the old text is already cleared.
    if (!tables_)
        return;
    common::ShowReportLines(*ReportEdit, BuildReport(source_.ReportContents(), *tables_));
}

bool TRaportForm::PrintTo(QPrinter& printer) {
    return common::PrintReport(*ReportEdit->document(), printer, windowTitle());
}

void TRaportForm::PrintBtnClick() {
    // Prints the text as ShowReport last left it, without building it anew.
    common::PrintReportAsked(this, *ReportEdit->document(), windowTitle(), ChoosePrinter);
}

void TRaportForm::CloseBtnClick() {
    source_.ReportClosed();
    hide();
}

void TRaportForm::closeEvent(QCloseEvent* event) {
    source_.ReportClosed();
    hide();
    // An accepted event would let Qt finish the close; ignoring it makes close() return false.
    event->ignore();
}

void InstallRaportForm(const QString& programPath) {
    // The path is captured by copy because the factory runs after this function has returned; the
    // source is held by reference and must outlive the window.
    Services().createReportWindow = [programPath](QWidget* owner, ReportSource& source) {
        return std::unique_ptr<ReportWindow>(new ReportWindowHandle(owner, source, programPath));
    };
}

} // namespace designer

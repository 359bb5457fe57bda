/*
 * Shows the setpoint report in a window that is hidden rather than closed, so one form can be
 * filled and shown repeatedly. Its place is read from the settings in the constructor and written
 * back in the destructor. The text is a snapshot: Fill pulls contents and model from the owner,
 * and later changes there appear only after another Fill. Both ways of closing first bring the
 * owner's RaportShown state into line.
 */
#include "setpoints/TRaportForm.h"

#include "common/ProgramSettings.h"
#include "setpoints/SetpointReport.h"
#include "setpoints/TMForm.h"

#include <QCloseEvent>
#include <QDate>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace setpoints {

namespace {

constexpr int FormWidth = 570;
constexpr int FormHeight = 700;

} // namespace

TRaportForm::TRaportForm(TMForm* owner, const QString& programPath)
    : QWidget(owner, Qt::Window), owner_(owner), programPath_(programPath) {
    setObjectName(QStringLiteral("RaportForm"));
    setWindowTitle(QStringLiteral("KELVO VX-310 Asetusarvoraportti"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    PrintBtn = new QToolButton(ToolBar1);
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    PrintBtn->setText(QStringLiteral("Tulosta raportti"));
    ToolBar1->addWidget(PrintBtn);
    ToolBar1->addSeparator();
    CloseBtn = new QToolButton(ToolBar1);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setText(QStringLiteral("Sulje"));
    ToolBar1->addWidget(CloseBtn);

    ReportEdit = common::NewReportEdit(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(ReportEdit, 1);

    connect(PrintBtn, &QToolButton::clicked, this, &TRaportForm::PrintBtnClick);
    connect(CloseBtn, &QToolButton::clicked, this, &TRaportForm::CloseBtnClick);

    const common::WindowPlace stored = common::ProgramSettings(programPath_).ReadRaportPosition();
    // The owner's screen decides whether the stored place is usable; with no screen at all, 1024 x
    // 768 is assumed.
    QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->geometry().size() : QSize(1024, 768);
    resize(FormWidth, FormHeight);
    move(Place(stored.left, stored.top, size));
}

TRaportForm::~TRaportForm() {
    // Hiding the window saves nothing; the place is written once, when the form is destroyed.
    common::ProgramSettings(programPath_).WriteRaportPosition(x(), y());
}

QPoint TRaportForm::Place(int left, int top, const QSize& screen) {
    if (left < 0 || top < 0 || left > screen.width() || top > screen.height())
        // Never above the screen's top, where the title bar could not be reached.
        return {std::max(0, (screen.width() - 569) / 2), std::max(0, (screen.height() - 755) / 2)};
    return {left, top};
}

void TRaportForm::Fill() {
    const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    common::ShowReportLines(*ReportEdit,
                            BuildSetpointReport(owner_->ReportContents(), owner_->Model, date));
}

void TRaportForm::PrintBtnClick() {
    common::PrintReportAsked(this, *ReportEdit->document(), windowTitle(), ChoosePrinter);
}

void TRaportForm::CloseBtnClick() {
    // The owner's handler runs only while the report counts as shown; hide() then works whatever
    // the flag was.
    if (owner_->RaportShown)
        owner_->RaportBtnClick();
    hide();
}

void TRaportForm::closeEvent(QCloseEvent* event) {
    if (owner_->RaportShown)
        owner_->RaportBtnClick();
    // Ignoring the event stops Qt from closing the widget itself, so hide() alone takes it off the
    // screen.
    event->ignore();
    hide();
}

} // namespace setpoints

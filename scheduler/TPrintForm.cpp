/*
 * Shows a report in a window of its own and prints it. BuildReport turns the program data into
 * lines that replace the content of ReportEdit, and printing takes that same document, so it
 * prints what the last build left there. The close button and the window frame both end in
 * closeEvent, which releases the toggle button and keeps the object for the next showing.
 */
#include "scheduler/TPrintForm.h"

#include "scheduler/TimeProgramReport.h"

#include <QCloseEvent>
#include <QDate>
#include <QLocale>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace scheduler {

namespace {

constexpr int FormWidth = 716;
constexpr int FormHeight = 556;

} // namespace

// Qt::Window gives the form its own frame although it has a parent; the parent still deletes it.
TPrintForm::TPrintForm(QWidget* owner, QToolButton* raportBtn)
    : QWidget(owner, Qt::Window), raportBtn_(raportBtn) {
    setObjectName(QStringLiteral("PrintForm"));
    setWindowTitle(QStringLiteral("KELVO VX-310 Aikaohjelmaraportti"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    PrintConfBtn = new QToolButton(ToolBar1);
    PrintConfBtn->setObjectName(QStringLiteral("PrintConfBtn"));
    PrintConfBtn->setText(QStringLiteral("Tulosta"));
    PrintConfBtn->setToolTip(QStringLiteral("Tulosta kuva"));
    ToolBar1->addWidget(PrintConfBtn);
    ToolBar1->addSeparator();
    SpeedButton1 = new QToolButton(ToolBar1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("Sulje"));
    ToolBar1->addWidget(SpeedButton1);
    ToolBar1->addSeparator();

    ReportEdit = common::NewReportEdit(this);
    ReportEdit->setFont(common::ReportFont(11, common::ReportSizeUnit::Pixels));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(ReportEdit, 1);

    connect(PrintConfBtn, &QToolButton::clicked, this, &TPrintForm::PrintConfBtnClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TPrintForm::SpeedButton1Click);

    resize(FormWidth, FormHeight);
    // Beside the owner, on its right, as far as the screen allows.
    if (owner) {
        // QRect::right() is left + width - 1, hence the + 1: an owner frame at x 100 and 800 wide
        // has right() 899, and the form starts at 900.
        const QRect main = owner->frameGeometry();
        QPoint place(main.right() + 1, main.top());
        if (const QScreen* screen = owner->screen()) {
            const QRect room = screen->availableGeometry();
            // std::clamp requires an upper bound no lower than the lower one, which the inner max
            // ensures on a screen narrower than the form. With a room of 0 to 1919 the largest x
            // is 1919 - 716 = 1203.
            place.setX(std::clamp(place.x(), room.left(),
                                  std::max(room.left(), room.right() - FormWidth)));
            place.setY(std::clamp(place.y(), room.top(),
                                  std::max(room.top(), room.bottom() - FormHeight)));
        }
        move(place);
    }
}

void TPrintForm::BuildReport(const std::array<TTimeProgram, kMaxPrograms>& programs, int count,
                             FileHeader header) {
    // The date is taken at each build, so a report left open past midnight keeps the earlier one.
    const QString date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    common::ShowReportLines(*ReportEdit, report::BuildReport(programs, count, header, date));
}

void TPrintForm::PrintConfBtnClick() {
    common::PrintReportAsked(this, *ReportEdit->document(), windowTitle(), ChoosePrinter);
}

void TPrintForm::SpeedButton1Click() {
    close();
}

void TPrintForm::closeEvent(QCloseEvent* event) {
    // setChecked emits toggled() but not clicked(), so a slot on toggled() runs here while the
    // form is not yet hidden.
    if (raportBtn_)
        raportBtn_->setChecked(false);
    hide();
    event->accept();
}

} // namespace scheduler

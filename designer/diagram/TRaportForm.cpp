#include "designer/diagram/TRaportForm.h"

#include "designer/document/IniFile.h"
#include "platform/ui/MessageBox.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace designer {

namespace {

constexpr int FormWidth = 570;
constexpr int FormHeight = 700;

// Where the window goes: its stored place when that shows it on the screen, else centred,
// never above the top of the screen.
QPoint PlaceOnScreen(int left, int top, const QRect& available) {
    const QRect wanted(left, top, FormWidth, FormHeight);
    if (left >= 0 && top >= 0 && available.intersects(wanted))
        return wanted.topLeft();
    return {available.x() + std::max(0, (available.width() - FormWidth) / 2),
            available.y() + std::max(0, (available.height() - FormHeight) / 2)};
}

QFont ReportFont(int pointSize) {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(pointSize);
    return font;
}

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

    ReportEdit = new QTextEdit(this);
    ReportEdit->setObjectName(QStringLiteral("ReportEdit"));
    ReportEdit->setReadOnly(true);
    ReportEdit->setLineWrapMode(QTextEdit::NoWrap);
    ReportEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ReportEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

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
    IniFile(programPath_).WriteRaportPosition(x(), y());
}

void TRaportForm::ShowReport(Tables* tables) {
    tables_ = tables;
    ReportEdit->clear();
    if (!tables_)
        return;
    const std::vector<ReportLine> lines = BuildReport(source_.ReportContents(), *tables_);
    QTextDocument* doc = ReportEdit->document();
    QTextOption option = doc->defaultTextOption();
    option.setTabStopDistance(ReportEdit->logicalDpiX() / 2.0); // every half inch
    option.setWrapMode(QTextOption::NoWrap);
    doc->setDefaultTextOption(option);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    bool first = true;
    for (const ReportLine& line : lines) {
        QTextCharFormat format;
        format.setFont(ReportFont(line.pointSize));
        if (!first)
            cursor.insertBlock(QTextBlockFormat(), format);
        else
            cursor.setBlockCharFormat(format);
        cursor.setCharFormat(format);
        cursor.insertText(line.text, format);
        first = false;
    }
    cursor.endEditBlock();
    ReportEdit->moveCursor(QTextCursor::Start);
}

bool TRaportForm::PrintTo(QPrinter& printer) {
    printer.setDocName(windowTitle());
    // Laid out in screen units on pages of the printer's size, then scaled to the printer: a
    // layout made at the printer's own resolution gives wrong font sizes at high resolutions.
    std::unique_ptr<QTextDocument> copy(ReportEdit->document()->clone());
    QScreen* screen = QGuiApplication::primaryScreen();
    const double dpiX = screen ? screen->logicalDotsPerInchX() : 96.0;
    const double dpiY = screen ? screen->logicalDotsPerInchY() : 96.0;
    QTextOption option = copy->defaultTextOption();
    option.setTabStopDistance(dpiX / 2.0);
    copy->setDefaultTextOption(option);
    const QRectF page = printer.pageRect(QPrinter::Inch);
    copy->setPageSize(QSizeF(page.width() * dpiX, page.height() * dpiY));
    copy->print(&printer);
    return printer.printerState() != QPrinter::Error;
}

void TRaportForm::PrintBtnClick() {
    std::unique_ptr<QPrinter> printer;
    if (ChoosePrinter) {
        printer = ChoosePrinter(this);
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dialog(printer.get(), this);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        dialog.setMinMax(1, 9999);
        if (dialog.exec() != QDialog::Accepted)
            printer.reset();
    }
    if (!printer)
        return;
    if (!PrintTo(*printer))
        platform::ui::MessageBox(QStringLiteral("Tulostaminen epäonnistui"),
                                 QStringLiteral("Virhe"), platform::ui::Buttons::Ok,
                                 platform::ui::Icon::Error, this);
}

void TRaportForm::CloseBtnClick() {
    source_.ReportClosed();
    hide();
}

void TRaportForm::closeEvent(QCloseEvent* event) {
    source_.ReportClosed();
    hide();
    event->ignore();
}

void InstallRaportForm(const QString& programPath) {
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    Services().createReportWindow = [programPath](QWidget* owner, ReportSource& source) {
        return std::unique_ptr<ReportWindow>(new ReportWindowHandle(owner, source, programPath));
    };
}

} // namespace designer

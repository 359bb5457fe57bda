#pragma once

// "KELVO VX-310 Asetusarvoraportti": the setpoint report of the main window as read-only text,
// and its printing. The main window shows and hides it (TMForm::RaportBtnClick).

#include "common/ReportDocument.h"

#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace setpoints {

class TMForm;

class TRaportForm : public QWidget {
    Q_OBJECT
public:
    // programPath names the settings file that keeps the window's place.
    TRaportForm(TMForm* owner, const QString& programPath);
    ~TRaportForm() override;

    QToolBar* ToolBar1;
    QToolButton* PrintBtn;
    QToolButton* CloseBtn;
    QTextEdit* ReportEdit;

    // Rebuilds the text from the main window.
    void Fill();

    // Chooses the printer in place of the print dialog (tests); null: cancelled.
    common::PrinterChooser ChoosePrinter;

    // Where a window goes whose stored place is (left, top) on a screen of that size.
    static QPoint Place(int left, int top, const QSize& screen);

public slots:
    void PrintBtnClick();
    void CloseBtnClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TMForm* owner_;
    QString programPath_;
};

} // namespace setpoints

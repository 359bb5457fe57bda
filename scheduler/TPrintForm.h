#pragma once

// "KELVO VX-310 Aikaohjelmaraportti": the set's report as read-only text beside the main window,
// and its printing. The main window builds it on request and shows or hides it with RaportBtn;
// closing it only hides it.

#include "common/ReportDocument.h"
#include "scheduler/TimeProgram.h"

#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <array>

namespace scheduler {

class TPrintForm : public QWidget {
    Q_OBJECT
public:
    // raportBtn: the main window's toggle, released when the form is closed (may be null).
    TPrintForm(QWidget* owner, QToolButton* raportBtn);

    // Replaces the text by the report of the first `count` programs, dated today.
    void BuildReport(const std::array<TTimeProgram, kMaxPrograms>& programs, int count,
                     FileHeader header);

    QToolBar* ToolBar1;
    QToolButton* PrintConfBtn;
    QToolButton* SpeedButton1;
    QTextEdit* ReportEdit;

    // Chooses the printer in place of the print dialog (tests); null: cancelled.
    common::PrinterChooser ChoosePrinter;

public slots:
    void PrintConfBtnClick();
    void SpeedButton1Click();

protected:
    // FormClose: the main window's button comes up and the form hides.
    void closeEvent(QCloseEvent* event) override;

private:
    QToolButton* raportBtn_;
};

} // namespace scheduler

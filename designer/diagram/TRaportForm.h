#pragma once

// The configuration report window: the report of the main window's configuration as read-only
// text, rebuilt on every change, and its printing.

#include "designer/diagram/ConfigurationReport.h"
#include "designer/main/DesignerServices.h"

#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <memory>

class QPrinter;

namespace designer {

class TRaportForm : public QWidget {
    Q_OBJECT
public:
    // programPath names the settings file that keeps the window's place.
    TRaportForm(QWidget* owner, ReportSource& source, const QString& programPath);
    ~TRaportForm() override;

    QToolBar* ToolBar2;
    QToolButton* PrintBtn;
    QToolButton* CloseBtn;
    QTextEdit* ReportEdit;

    void ShowReport(Tables* tables);
    // The report to a printer that is set up already; false when it could not print.
    bool PrintTo(QPrinter& printer);

    // Chooses the printer in place of the print dialog (tests); null: cancelled.
    std::function<std::unique_ptr<QPrinter>(QWidget* parent)> ChoosePrinter;

public slots:
    void PrintBtnClick();
    void CloseBtnClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ReportSource& source_;
    QString programPath_;
    Tables* tables_ = nullptr;
};

// Installs the report window in the designer's services.
void InstallRaportForm(const QString& programPath);

} // namespace designer

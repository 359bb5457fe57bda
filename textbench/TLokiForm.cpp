/*
 * Shows a log file in a read-only window and prints what is shown. Load fills the text and takes
 * the path as the caption, which PrintConfBtnClick then uses as the document name, so a file is
 * loaded before it is printed.
 */
#include "textbench/TLokiForm.h"

#include "platform/TextCodec.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace textbench {

TLokiForm::TLokiForm(QWidget* owner, PrintDialog printDialog)
    : QWidget(owner, Qt::Window), printDialog_(std::move(printDialog)) {
    setObjectName(QStringLiteral("LokiForm"));
    resize(700, 450);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QToolBar(this);
    PrintConfBtn = new QToolButton(this);
    PrintConfBtn->setToolTip(QStringLiteral("Tulosta kuva"));
    PrintConfBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(QStringLiteral("Sulje"));
    tools->addWidget(PrintConfBtn);
    tools->addWidget(SpeedButton1);
    column->addWidget(tools);
    LokiMemo = new QTextEdit(this);
    LokiMemo->setObjectName(QStringLiteral("LokiMemo"));
    LokiMemo->setReadOnly(true);
    LokiMemo->setLineWrapMode(QTextEdit::NoWrap);
    LokiMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LokiMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(LokiMemo, 1);
    connect(PrintConfBtn, &QToolButton::clicked, this, &TLokiForm::PrintConfBtnClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &QWidget::close);
}

bool TLokiForm::Load(const QString& path) {
    const platform::TextFile file = platform::ReadWindows1252File(path);
    // Leaves before either the text or the caption is touched, so both still belong to the file
    // shown before.
    if (!file.ok)
        return false;
    // Set as plain text, so log lines that look like HTML appear as they are.
    LokiMemo->setPlainText(file.text);
    setWindowTitle(path);
    return true;
}

void TLokiForm::PrintConfBtnClick() {
    QPrinter printer;
    printer.setFromTo(1, 0);
    printer.setDocName(windowTitle());
    bool confirmed = false;
    // A print function handed to the constructor replaces the dialog and gets the same printer
    // object.
    if (printDialog_) {
        confirmed = printDialog_(printer);
    } else {
        QPrintDialog dialog(&printer, this);
        // Clears the dialog's options, so it offers no page range or selection.
        dialog.setOptions({});
        confirmed = dialog.exec() == QDialog::Accepted;
    }
    if (confirmed) {
        printer.setDocName(windowTitle());
        LokiMemo->print(&printer);
    }
}

} // namespace textbench

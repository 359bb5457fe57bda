/*
 * Shows the lines of a running action in a read-only window. A change in lines_ calls Refresh,
 * which repaints at once, so the text moves on although the action holds the thread. OkBtn stays
 * hidden until ShowOkButton.
 */
#include "setpoints/TLogForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QVBoxLayout>

namespace setpoints {

TLogForm::TLogForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("LogForm"));
    setWindowTitle(QStringLiteral("Yhteys"));
    LogMemo = new QPlainTextEdit(this);
    LogMemo->setObjectName(QStringLiteral("LogMemo"));
    LogMemo->setReadOnly(true);
    LogMemo->setFixedHeight(313);
    LogMemo->setMinimumWidth(340);
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setVisible(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LogMemo);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(OkBtn, &QPushButton::clicked, this, &TLogForm::OkBtnClick);
    // Set last, when LogMemo exists for Refresh to write to.
    lines_.changed = [this] { Refresh(); };
}

void TLogForm::Refresh() {
    LogMemo->setPlainText(lines_.text());
    // Replacing the text puts the view back at the top, so it is scrolled to the newest line.
    LogMemo->verticalScrollBar()->setValue(LogMemo->verticalScrollBar()->maximum());
    // The action runs on this thread: let the lines paint, but take no input meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TLogForm::ShowOkButton() {
    OkBtn->setVisible(true);
    OkBtn->setDefault(true);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TLogForm::OkBtnClick() {
    // Esc or the window's frame closes through reject and leaves closed_ false.
    closed_ = true;
    accept();
}

} // namespace setpoints

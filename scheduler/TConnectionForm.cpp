/*
 * Lays out a caption-only dialog around one read-only text box and hands layer two callbacks:
 * AddLine, which appends each reported step, and an event pump that lets the window repaint
 * between steps while user input stays queued.
 */
#include "scheduler/TConnectionForm.h"

#include "platform/TextCodec.h"

#include <QApplication>
#include <QVBoxLayout>

namespace scheduler {

TConnectionForm::TConnectionForm(QWidget* owner, uint16_t busAddress,
                                 common::TPCConnection* connection)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      layer(
          busAddress, connection, [this](const std::string& line) { AddLine(line); },
          [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }) {
    setObjectName(QStringLiteral("ConnectionForm"));
    setWindowTitle(QStringLiteral("Yhteys laitteelle"));
    // AddLine writes through Info, so the box has to exist before layer reports its first line;
    // the callback given to layer above only captures this.
    Info = new QPlainTextEdit(this);
    Info->setObjectName(QStringLiteral("Info"));
    Info->setReadOnly(true);
    // The memo has the colour of the window, not of an edit.
    QPalette palette = Info->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    Info->setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Info);
    resize(330, 240);
}

void TConnectionForm::AddLine(const std::string& line) {
    Info->appendPlainText(platform::FromWindows1252(line));
}

} // namespace scheduler

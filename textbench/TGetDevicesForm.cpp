/*
 * Shows a small notice centred over its owner while the slave list is read through the given link,
 * and hides it whatever the result is. The fetch runs on the calling thread, so the call returns
 * when the conversation is over.
 */
#include "textbench/TGetDevicesForm.h"

#include "textbench/PCSlaveChannel.h"

#include <QApplication>
#include <QVBoxLayout>

namespace textbench {

TGetDevicesForm::TGetDevicesForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("GetDevicesForm"));
    setFixedSize(336, 89);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0, 0, 255));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Haetaan slave-laitteita..."), this);
    Label1->setAlignment(Qt::AlignCenter);
    QFont f = Label1->font();
    f.setPointSize(f.pointSize() + 2);
    f.setBold(true);
    Label1->setFont(f);
    layout->addWidget(Label1);
}

int TGetDevicesForm::FetchSlaveList(SlaveList& list, const QString& prefix,
                                    common::TPCConnection& link) {
    if (QWidget* owner = parentWidget()) {
        const QRect o = owner->frameGeometry();
        move(o.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    // Gives the window a chance to be painted before the fetch holds up this thread. User input is
    // left out, so a waiting click cannot start another action here.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    PCSlaveChannel channel(link);
    const int found = textbench::FetchSlaveList(list, prefix, channel);
    hide();
    return found;
}

} // namespace textbench

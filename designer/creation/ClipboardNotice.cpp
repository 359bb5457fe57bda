/*
 * Builds a small modal dialog around one clipboard offer, which carries three texts: the one
 * displayed, the one copied and the one told after copying. Both buttons end in accept(), so the
 * dialog's result does not tell whether anything was copied.
 */
#include "designer/creation/ClipboardNotice.h"

#include "platform/ui/MessageBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace designer {

// The offer is moved into offer_, so the body must read offer_ and not the emptied parameter.
ClipboardNotice::ClipboardNotice(PageBuild::ClipboardOffer offer, QWidget* parent)
    : QDialog(parent), offer_(std::move(offer)) {
    setObjectName(QStringLiteral("ClipboardNotice"));
    setWindowTitle(QStringLiteral("VX310Designer"));
    auto* layout = new QVBoxLayout(this);
    NoticeText = new QPlainTextEdit(offer_.shown, this);
    NoticeText->setObjectName(QStringLiteral("NoticeText"));
    NoticeText->setReadOnly(true);
    layout->addWidget(NoticeText);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CopyBtn = new QPushButton(QStringLiteral("Kopioi leikepöydälle"), this);
    CopyBtn->setObjectName(QStringLiteral("CopyBtn"));
    OkBtn = new QPushButton(QStringLiteral("OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    buttons->addWidget(CopyBtn);
    buttons->addWidget(OkBtn);
    layout->addLayout(buttons);
    resize(460, 220);
    connect(CopyBtn, &QPushButton::clicked, this, &ClipboardNotice::Copy);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
}

void ClipboardNotice::Copy() {
    // Takes offer_.copied rather than the text in NoticeText, which may be masked.
    QGuiApplication::clipboard()->setText(offer_.copied);
    platform::ui::ShowMessage(offer_.afterCopy, this);
    accept();
}

void ShowClipboardNotice(const PageBuild::ClipboardOffer& offer, QWidget* parent) {
    ClipboardNotice notice(offer, parent);
    // exec() returns only when the dialog is closed, so it can live on the stack.
    notice.exec();
}

} // namespace designer

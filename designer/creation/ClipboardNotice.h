#pragma once

// A notice whose text the user may put on the clipboard: the text shown (a secret in it
// masked), "Kopioi leikepöydälle", which copies the real text and then tells where it went, and
// "OK", which leaves the clipboard alone.

#include "designer/creation/FunctionPage.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

namespace designer {

class ClipboardNotice : public QDialog {
    Q_OBJECT
public:
    ClipboardNotice(PageBuild::ClipboardOffer offer, QWidget* parent = nullptr);

    QPlainTextEdit* NoticeText;
    QPushButton* CopyBtn;
    QPushButton* OkBtn;

private:
    void Copy();
    PageBuild::ClipboardOffer offer_;
};

// Shows the notice modally.
void ShowClipboardNotice(const PageBuild::ClipboardOffer& offer, QWidget* parent);

} // namespace designer

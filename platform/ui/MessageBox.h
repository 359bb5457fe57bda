#pragma once

// Every message box of the suite goes through here, in the manner of Application->MessageBox and
// ShowMessage: a text, a caption, a set of buttons and an icon; the answer is the button's
// Windows value (IDOK, IDCANCEL, IDYES, IDNO). The text is shown as plain text, never as markup.
// Each question and its answer are also written to the debug output.
//
// Tests install an answerer, which is asked instead of showing a box, so no modal box ever blocks
// a test; it sees every request.
//
// The box may be asked for from any thread: it is shown on the window thread while the caller
// waits. Without a QApplication no box can be shown, and the answer is the one that leaves
// things as they are: OK for an OK box, Cancel or No otherwise.

#include "platform/MessageAnswers.h"

#include <QString>

#include <functional>

class QWidget;

namespace platform::ui {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Question, Warning, Error };

struct MessageRequest {
    QString text;
    QString caption;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
    QWidget* parent = nullptr;
};

// Returns IDOK, IDCANCEL, IDYES or IDNO.
int MessageBox(const QString& text, const QString& caption, Buttons buttons = Buttons::Ok,
               Icon icon = Icon::None, QWidget* parent = nullptr);
// An OK box with the program's name as its caption.
void ShowMessage(const QString& text, QWidget* parent = nullptr);

using Answerer = std::function<int(const MessageRequest&)>;
// Installs (or, with an empty function, removes) the answerer; returns the previous one.
Answerer SetAnswerer(Answerer answerer);

// Installs an answerer for the lifetime of the object and restores the previous one after.
class ScopedAnswerer {
public:
    explicit ScopedAnswerer(Answerer answerer) : previous_(SetAnswerer(std::move(answerer))) {}
    ~ScopedAnswerer() { SetAnswerer(std::move(previous_)); }
    ScopedAnswerer(const ScopedAnswerer&) = delete;
    ScopedAnswerer& operator=(const ScopedAnswerer&) = delete;

private:
    Answerer previous_;
};

// The answer a box gives when it can't be shown, or is closed without a button.
int NeutralAnswer(Buttons buttons);

} // namespace platform::ui

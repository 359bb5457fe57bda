/*
 * Turns a request for a message into a button's value. MessageBox logs the request, passes it to
 * ask and logs the answer; ask takes the first that applies of the installed answerer, the neutral
 * answer when there is no QApplication, and a real box built by showBox. The box runs on the
 * application's thread, and a caller on another thread blocks until it is answered. The installed
 * answerer is shared between threads and guarded by one mutex.
 */
#include "platform/ui/MessageBox.h"

#include "platform/DebugOutput.h"
#include "platform/ui/QtTranslations.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QStringList>
#include <QThread>

#include <mutex>

namespace platform::ui {

namespace {

std::mutex& answererMutex() {
    static std::mutex m;
    return m;
}

// Touch this only with answererMutex held, as ask and SetAnswerer do.
Answerer& installedAnswerer() {
    static Answerer a;
    return a;
}

const char* buttonsName(Buttons b) {
    switch (b) {
    case Buttons::Ok:
        return "Ok";
    case Buttons::OkCancel:
        return "OkCancel";
    case Buttons::YesNo:
        return "YesNo";
    case Buttons::YesNoCancel:
        return "YesNoCancel";
    }
    // Reached only by a value outside the enumeration; with no default case, a compiler can warn
    // when a new enumerator is left out of the switch.
    return "?";
}

const char* iconName(Icon i) {
    switch (i) {
    case Icon::None:
        return "no icon";
    case Icon::Information:
        return "information";
    case Icon::Question:
        return "question";
    case Icon::Warning:
        return "warning";
    case Icon::Error:
        return "error";
    }
    return "?";
}

// An answerer may return any number, so an unknown one is named "?"; the log line carries the
// number too.
const char* answerName(int answer) {
    switch (answer) {
    case IDOK:
        return "OK";
    case IDCANCEL:
        return "Cancel";
    case IDYES:
        return "Yes";
    case IDNO:
        return "No";
    }
    return "?";
}

QMessageBox::StandardButtons standardButtons(Buttons b) {
    switch (b) {
    case Buttons::Ok:
        return QMessageBox::Ok;
    case Buttons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon messageIcon(Icon i) {
    switch (i) {
    case Icon::None:
        return QMessageBox::NoIcon;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Error:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

int answerFor(int clicked, Buttons buttons) {
    switch (clicked) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    }
    return NeutralAnswer(buttons);
}

// A box never taller than the screen: a long list shows its first lines and how many more there
// are; the whole text is in the box's scrollable details.
constexpr int kMostLinesShown = 20;
// Being lower than the limit, this makes a shortened box hide at least six lines: 20 lines are
// shown whole, 21 become 15 and "6 more".
constexpr int kLinesShownOfALongText = 15;

QString moreLinesText(int count) {
    switch (QtTranslationsLanguage()) {
    case Language::English:
        return QStringLiteral("(and %1 more lines: see the details)").arg(count);
    case Language::Swedish:
        return QStringLiteral("(och %1 rader till: se detaljerna)").arg(count);
    case Language::Finnish:
        break;
    }
    return QStringLiteral("(ja %1 riviä lisää: katso lisätiedot)").arg(count);
}

// The window the box belongs to is the one the user is looking at, so that a question asked
// while another window of the program is in front is never hidden under it.
QWidget* ownerWindow(QWidget* requested) {
    // A modal window comes first because it blocks input to the others. The requested parent is
    // only the last resort and may be null.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    return requested;
}

// On the window thread.
int showBox(const MessageRequest& r) {
    QWidget* owner = ownerWindow(r.parent);
    // The box starts without text so that the plain format is set before any text arrives.
    QMessageBox box(messageIcon(r.icon), r.caption, QString(), standardButtons(r.buttons), owner);
    box.setTextFormat(Qt::PlainText);
    // Empty parts are kept, so blank lines count, and so does the empty part after a final
    // newline.
    const QStringList lines = r.text.split(QLatin1Char('\n'));
    if (lines.size() > kMostLinesShown) {
        box.setText(lines.mid(0, kLinesShownOfALongText).join(QLatin1Char('\n')) +
                    QStringLiteral("\n\n") +
                    moreLinesText(static_cast<int>(lines.size()) - kLinesShownOfALongText));
        box.setDetailedText(r.text);
    } else {
        box.setText(r.text);
    }
    // Set before show(), because Qt ignores a change of modality on a visible window.
    if (owner == nullptr) {
        box.setWindowModality(Qt::ApplicationModal);
    }
    // The first button is the default, as on Windows.
    box.setDefaultButton(r.buttons == Buttons::YesNo || r.buttons == Buttons::YesNoCancel
                             ? QMessageBox::Yes
                             : QMessageBox::Ok);
    // Escape or the window's close button counts as a click on this button. An OK box needs no
    // setting, since Qt uses a lone button for it.
    if (r.buttons == Buttons::YesNo) {
        box.setEscapeButton(QMessageBox::No);
    } else if (r.buttons != Buttons::Ok) {
        box.setEscapeButton(QMessageBox::Cancel);
    }
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    return clicked ? answerFor(box.standardButton(clicked), r.buttons) : NeutralAnswer(r.buttons);
}

int ask(const MessageRequest& r) {
    // The answerer is copied under the lock and called after its release, so it may itself call
    // MessageBox or SetAnswerer without deadlock.
    Answerer answerer;
    {
        std::lock_guard lock(answererMutex());
        answerer = installedAnswerer();
    }
    if (answerer) {
        return answerer(r);
    }
    // The cast gives null both without an application and with a plain QCoreApplication, which
    // can't show widgets.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr) {
        return NeutralAnswer(r.buttons);
    }
    // A blocking queued call to the caller's own thread would deadlock, so the box is shown
    // directly here.
    if (QThread::currentThread() == app->thread()) {
        return showBox(r);
    }
    int answer = NeutralAnswer(r.buttons);
    // Capturing locals by reference is sound because this call returns only after the lambda has
    // run. The application's thread must be processing events, or the caller keeps waiting.
    QMetaObject::invokeMethod(
        app, [&] { answer = showBox(r); }, Qt::BlockingQueuedConnection);
    return answer;
}

} // namespace

int NeutralAnswer(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return IDOK;
    case Buttons::YesNo:
        return IDNO;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
        return IDCANCEL;
    }
    return IDCANCEL;
}

int MessageBox(const QString& text, const QString& caption, Buttons buttons, Icon icon,
               QWidget* parent) {
    const MessageRequest request{text, caption, buttons, icon, parent};
    // Logged before asking, so the question is on record while the box is still open. One arg call
    // fills all four places, so a "%1" inside the text is left alone.
    DebugOutput(QStringLiteral("MessageBox \"%1\" (%2, %3): %4")
                    .arg(caption, buttonsName(buttons), iconName(icon), text)
                    .toStdString());
    const int answer = ask(request);
    DebugOutput(QStringLiteral("MessageBox \"%1\" answered %2 (%3)")
                    .arg(caption, answerName(answer))
                    .arg(answer)
                    .toStdString());
    return answer;
}

void ShowMessage(const QString& text, QWidget* parent) {
    MessageBox(text, QCoreApplication::applicationName(), Buttons::Ok, Icon::None, parent);
}

Answerer SetAnswerer(Answerer answerer) {
    // Reading the old answerer and storing the new one happen under one lock, so two threads can't
    // both get the same previous one.
    std::lock_guard lock(answererMutex());
    return std::exchange(installedAnswerer(), std::move(answerer));
}

} // namespace platform::ui

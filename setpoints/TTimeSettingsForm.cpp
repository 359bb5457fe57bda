/*
 * Reads and sets the device clock through the shared picker, one command per opened connection.
 * Both handlers announce the start, call Open, send, then release the device and cursor before
 * judging the reply.
 */
#include "setpoints/TTimeSettingsForm.h"

#include "platform/ui/MessageBox.h"
#include "setpoints/SettingsPicker.h"

#include <QApplication>

namespace setpoints {

TTimeSettingsForm::TTimeSettingsForm(QWidget* owner, SettingsPicker& picker)
    : ClockForm(owner), picker_(picker) {}

bool TTimeSettingsForm::Open() {
    if (picker_.OpenDevice())
        return true;
    // A failed open is cleaned up here, so callers just return; after success they must close the
    // device and restore the cursor themselves.
    picker_.CloseDevice();
    QApplication::restoreOverrideCursor();
    if (!picker_.m_IdOk) {
        platform::ui::MessageBox(QStringLiteral("Tarkista laitetunnus"),
                                 QStringLiteral("Yhteysvirhe"), platform::ui::Buttons::Ok,
                                 platform::ui::Icon::Warning, this);
        Status(QString());
    }
    return false;
}

void TTimeSettingsForm::GetButtonClick() {
    ReadingStarts();
    if (!Open())
        return;
    const QByteArray reply = picker_.SendString(QStringLiteral("ACO KELLO"));
    picker_.CloseDevice();
    QApplication::restoreOverrideCursor();
    // The colon matters: the command sent has none, so its bare echo does not pass as an answer.
    if (!reply.contains("ACO KELLO:")) {
        ReadFailed();
        return;
    }
    ReadDone(QString::fromLatin1(reply));
}

void TTimeSettingsForm::SetButtonClick() {
    WritingStarts();
    if (!Open())
        return;
    const QByteArray reply = picker_.SendString(QStringLiteral("ACO KELLO: ") + DateEdit->text() +
                                                u' ' + TimeEdit->text());
    picker_.CloseDevice();
    QApplication::restoreOverrideCursor();
    // Success is judged by this word anywhere in the reply; an empty reply counts as failure.
    if (reply.contains("Muutettu")) {
        WriteDone();
        return;
    }
    WriteFailed();
}

} // namespace setpoints

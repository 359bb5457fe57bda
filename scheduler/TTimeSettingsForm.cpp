/*
 * Reads and sets the controller's clock by text commands. Each button builds a command from the
 * current device identifier, sends it through Exchange and waits for the replies, then hands the
 * outcome to the base class, which reports it. Failure reaches the buttons as an empty reply list.
 */
#include "scheduler/TTimeSettingsForm.h"

#include "platform/TextCodec.h"
#include "scheduler/ConnectLayer.h"
#include "scheduler/TConnectionForm.h"

#include <QApplication>

#include <algorithm>

namespace scheduler {

namespace {

const std::string kMarker = "KELLONAIKA";

} // namespace

TTimeSettingsForm::TTimeSettingsForm(QWidget* owner, TConnectionForm* connection,
                                     const QLineEdit* laitetunnusEdit)
    : ClockForm(owner), connection_(connection), laitetunnusEdit_(laitetunnusEdit) {}

std::vector<QString> TTimeSettingsForm::Exchange(const QString& command) {
    std::vector<std::string> list;
    // A missing connection takes the same path as a failed transfer.
    const int r = connection_
                      ? connection_->Exchange(platform::ToWindows1252String(command), list, kMarker)
                      : TRANSFER_RESERVE_FAILED;
    std::vector<QString> replies;
    if (r == TRANSFER_DONE)
        for (const std::string& reply : list)
            replies.push_back(platform::FromWindows1252(reply));
    return replies;
}

void TTimeSettingsForm::GetButtonClick() {
    ReadingStarts();
    const auto replies = Exchange(laitetunnusEdit_->text() + QStringLiteral(" KELLONAIKA"));
    // The override cursor is removed before ReadFailed can put up its message box.
    QApplication::restoreOverrideCursor();
    if (replies.empty())
        ReadFailed();
    else
        ReadDone(replies.front());
}

void TTimeSettingsForm::SetButtonClick() {
    WritingStarts();
    // With identifier VX01 this sends, for example, "VX01 KELLONAIKA: 24.12.2026 18:30".
    const auto replies = Exchange(laitetunnusEdit_->text() + QStringLiteral(" KELLONAIKA: ") +
                                  DateEdit->text() + u' ' + TimeEdit->text());
    QApplication::restoreOverrideCursor();
    // The controller answers a clock it refused with its marker too.
    const bool refused = std::any_of(replies.begin(), replies.end(), [](const QString& reply) {
        return reply.contains(QStringLiteral("Virhe"));
    });
    if (replies.empty() || refused)
        WriteFailed();
    else
        WriteDone();
}

} // namespace scheduler

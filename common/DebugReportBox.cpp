// The report box of the debug module on the suite's message box; installs itself when linked
// into a program.

#include "common/Debug.h"

#include "platform/ui/MessageBox.h"

namespace {

int askWithMessageBox(const std::string& caption, const std::string& message) {
    return platform::ui::MessageBox(QString::fromLocal8Bit(message.c_str()),
                                    QString::fromLocal8Bit(caption.c_str()),
                                    platform::ui::Buttons::YesNo, platform::ui::Icon::Error);
}

[[maybe_unused]] const bool installed = [] {
    debug::SetReportBox(&askWithMessageBox);
    return true;
}();

} // namespace

/*
 * Restores a minimised window with its other state bits kept, then shows, raises and activates it;
 * null does nothing.
 */
#include "platform/ui/RaiseWindow.h"

#include <QWidget>

namespace platform::ui {

void RestoreAndRaise(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace platform::ui

#pragma once

class QWidget;

namespace platform::ui {

// Brings a program's main window back: un-minimised, shown, in front and active (what a second
// start of the program asks of the first).
void RestoreAndRaise(QWidget* window);

} // namespace platform::ui

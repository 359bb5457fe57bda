/*
 * Checks that one call brings back a minimised window and a hidden one, and that null is accepted.
 */
#include "platform/ui/RaiseWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

TEST(RaiseWindowTest, BringsBackAMinimisedOrHiddenWindow) {
    // QApplication keeps using argc and argv, so both must outlive it.
    int argc = 1;
    char name[] = "RaiseWindow_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    QWidget window;
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    platform::ui::RestoreAndRaise(&window);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());

    window.hide();
    platform::ui::RestoreAndRaise(&window);
    EXPECT_TRUE(window.isVisible());
    platform::ui::RestoreAndRaise(nullptr);
}

#pragma once

// Included by a test program whose tests need widgets: one QApplication for the whole run,
// made before the first test and destroyed after the last.

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace vxtest {

class QtTestApplication : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "vx_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] inline auto* const qtTestApplication =
    ::testing::AddGlobalTestEnvironment(new QtTestApplication);

} // namespace vxtest

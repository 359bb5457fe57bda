/*
 * Checks HubSession's two static helpers, which need neither a hub nor a connection.
 */
#include "common/HubSession.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(HubSession, Arguments) {
    EXPECT_EQ(HubSession::HubArguments("localhost", 0),
              (std::vector<std::string>{"hidden", "HOST=localhost", "LANG=FIN"}));
    // Index 2 is the language; 0 gave FIN above.
    EXPECT_EQ(HubSession::HubArguments("srv", 1)[2], "LANG=ENG");
    EXPECT_EQ(HubSession::HubArguments("srv", 2)[2], "LANG=SWE");
    EXPECT_EQ(HubSession::DecimalOrZero("12"), 12);
    // One non-digit makes the whole text 0, not 1.
    EXPECT_EQ(HubSession::DecimalOrZero("1a"), 0);
    EXPECT_EQ(HubSession::DecimalOrZero(""), 0);
}

} // namespace
} // namespace common

/*
 * Checks the device-information rules, mostly with tables that pair an input with its expected
 * result. A loop runs each table and adds the input to the failure message, which tells the rows
 * apart. The tests share no data and can run in any order.
 */
#include "designer/document/DeviceInfoChecks.h"
#include "designer/document/TestPrint.h"

#include <gtest/gtest.h>

using namespace designer;

TEST(DeviceInfoChecks, DeviceVersion) {
    // In the last row the expected value works out as 567890123, the last nine digits of the text.
    const std::pair<const char*, int> cases[] = {
        {"", 0},
        {"2.4.9", 249},
        {"VX-310 2.4.9", 249},
        {"1.0.6", 106},
        {"VX-310", 0},      // nothing after the model number
        {"VX-310 beta", 0}, // no digit after it
        {"abc", 0},
        {"VX-310 2.4.9/FIN", 249},
        {"VX-310 1234567890123", 234567890123 % 1000000000}, // only the last nine digits
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ(GetDeviceVersion(QString::fromUtf8(text)), expected) << text;
}

TEST(DeviceInfoChecks, NumberField) {
    struct Case {
        const char* text;
        char separator;
        int n;
        int expected;
    };
    // In "41/73/65/" the last '/' is not read, so the walk ends in field 3: asking for 3 gives 65
    // and asking for 4 gives 0 instead of 65 again. "4x1/" shows that a letter inside a field is
    // skipped without ending it, and "/7/" that a leading separator makes field 1 empty.
    const Case cases[] = {
        {"41/73/65/", '/', 1, 41}, {"41/73/65/", '/', 2, 73},
        {"41/73/65/", '/', 3, 65}, {"41/73/65/", '/', 4, 0},
        {"4x1/", '/', 1, 41},      {"/7/", '/', 1, 0},
        {"2/", '/', 1, 2},         {"5.33(7)", '(', 2, 7},
        {"5.33(17)", '(', 2, 17},  {"-1/", '/', 1, 1}, // the minus sign is not a digit
        {"", '/', 1, 0},           {"99999999999999/", '/', 1, 999999999},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetNumberField(QString::fromUtf8(c.text), QChar(c.separator), c.n), c.expected)
            << c.text << " field " << c.n;
}

TEST(DeviceInfoChecks, ServiceCode) {
    // The row with the two byte escapes is four characters once decoded, so it fails for its
    // non-ASCII letter and not for its length. Its literal is split because a hex escape would
    // otherwise take in the following 1.
    const std::pair<const char*, bool> cases[] = {
        {"a1Z9", true},
        {"4826", true},
        {"abc", false},
        {"abcde", false},
        {"ab\xc3\xa4"
         "1",
         false},
        {"ab-1", false},
        {"", false},
        {"12 4", false},
    };
    for (auto [code, valid] : cases)
        EXPECT_EQ(IsValidServiceCode(QString::fromUtf8(code)), valid) << code;
}

TEST(DeviceInfoChecks, Pin) {
    // "12a4" and "12 4" have the right length and so reach the digit test.
    const std::pair<const char*, PinFault> cases[] = {
        {"1234", PinFault::None},    {"123", PinFault::Length},  {"", PinFault::Length},
        {"12345", PinFault::Length}, {"12a4", PinFault::Digits}, {"12 4", PinFault::Digits},
    };
    for (auto [pin, fault] : cases)
        EXPECT_EQ(CheckPin(QString::fromUtf8(pin)), fault) << pin;
}

TEST(DeviceInfoChecks, PhoneNumbers) {
    // One character after the unset number makes it an ordinary one: "+358---1" loses its dashes.
    // The 25-digit row is cut to its first 20.
    const std::pair<const char*, const char*> cases[] = {
        {"+358---", "+358---"},
        {"+358---1", "+3581"},
        {"+358 40 123-4567", "+358401234567"},
        {"1234567890123456789012345", "12345678901234567890"},
        {"abc", ""},
        {"", ""},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(NormalisePhoneNumber(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(DeviceInfoChecks, MessagesFollowTheLanguage) {
    EXPECT_EQ(ServiceCodeMessage(1).caption, QStringLiteral("Service code"));
    // Languages 0 and 2 both get the Finnish texts; 1 alone selects English.
    EXPECT_EQ(ServiceCodeMessage(0).text,
              QStringLiteral("Huoltokoodi on 4 merkkiä pitkä ja sisältää merkkejä a...z, A...Z "
                             "ja 0...9"));
    EXPECT_EQ(ServiceCodeMessage(2).caption, QStringLiteral("Huoltokoodi"));
    EXPECT_EQ(PinMessage(PinFault::Length, 0).text,
              QStringLiteral("Koodi on neljä merkkiä pitkä!"));
    EXPECT_EQ(PinMessage(PinFault::Digits, 2).text, QStringLiteral("Koodi on neljä numeroa!"));
    EXPECT_EQ(PinMessage(PinFault::Digits, 1).text, QStringLiteral("Code includes four numbers!"));
    EXPECT_EQ(PinMessage(PinFault::Length, 1).caption, QStringLiteral("PIN"));
}

TEST(DeviceInfoChecks, DeviceIdsAndNames) {
    EXPECT_TRUE(IsValidDeviceId(QStringLiteral("AB12")));
    EXPECT_FALSE(IsValidDeviceId(QStringLiteral("AB1")));
    // This text and the next have four characters, so the blank and the '/' are what fails them.
    EXPECT_FALSE(IsValidDeviceId(QStringLiteral("AB 1")));
    EXPECT_FALSE(IsValidDeviceId(QStringLiteral("AB/1")));
    EXPECT_TRUE(IsValidBusDeviceName(QStringLiteral("Pumppaamo")));
    EXPECT_FALSE(IsValidBusDeviceName(QStringLiteral("Pumppu/2")));
    // One character over the limit of 20.
    EXPECT_FALSE(IsValidBusDeviceName(QString(21, u'x')));
}

TEST(DeviceInfoChecks, NewServiceCodeMayStayEmpty) {
    EXPECT_TRUE(IsValidNewServiceCode(QString()));
    EXPECT_TRUE(IsValidNewServiceCode(QStringLiteral("Qw12")));
    // Being empty is the only exemption; a code that is too short still fails.
    EXPECT_FALSE(IsValidNewServiceCode(QStringLiteral("Qw1")));
}

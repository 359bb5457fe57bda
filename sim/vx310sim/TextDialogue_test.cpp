/*
 * Drives the dialogue through a simulated Device: each command is written to variable 251 and its
 * answer read from 252. Say does both steps and returns the raw bytes, for checks of length, final
 * zero and device codes, while Text decodes them for comparison with UTF-8 literals. The tests
 * cover the protection check, unlocking, paging and lists that need a code.
 */
#include "sim/vx310sim/Device.h"

#include "platform/TextCodec.h"

#include <gtest/gtest.h>

using namespace vxsim;

namespace {

Bytes w1252(const char* utf8) {
    QByteArray b = platform::ToWindows1252(QString::fromUtf8(utf8));
    return Bytes(b.begin(), b.end());
}

std::string AsString(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Writes the command (UTF-8 here, Windows-1252 and device letters on the wire) to 251 of the
// address and returns what 252 reads, its zero byte included.
Bytes Say(Device& device, const char* command, uint8_t address = 0) {
    QByteArray wire = platform::EncodeForDevice(QString::fromUtf8(command));
    Bytes data(wire.begin(), wire.end());
    data.push_back(0);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(device.answer({kWriteRequest, dataIndex(address, 251), data}));
    auto read = device.answer({kReadRequest, dataIndex(address, 252), {}});
    EXPECT_TRUE(read);
    return read ? read->data : Bytes{};
}

std::string Text(const Bytes& answer) {
    QString s = platform::DecodeFromDevice(QByteArrayView(
        reinterpret_cast<const char*>(answer.data()), static_cast<qsizetype>(answer.size())));
    std::string out = s.toStdString();
    return out.substr(0, out.find('\0'));
}

} // namespace

TEST(SimTextDialogue, ProtectionCheckNamesTheDeviceForTheRightCodeOnly) {
    Scenario s;
    s.busAddresses = {0, 3};
    // Only address 3 gets its own code and identifier; address 0 keeps the defaults, which the
    // checks on it below rely on.
    s.values.emplace_back(dataIndex(3, 7), w1252("4ö_1"));
    s.values.emplace_back(dataIndex(3, 120), w1252("ÄB12"));
    Device device(s);
    EXPECT_EQ(Text(Say(device, "ACO 4ö_1 SUOJA", 3)).rfind("SUOJAUS: LAITETUNNUS=ÄB12/", 0), 0u);
    // 1234 is the default code, and it must stop working once variable 7 holds another.
    EXPECT_EQ(Text(Say(device, "ACO 1234 SUOJA", 3)), "SUOJA: Virhe! Huoltokoodi");
    EXPECT_EQ(Text(Say(device, "aco 1234 suoja", 0)).rfind("SUOJAUS: LAITETUNNUS=AB12/", 0), 0u);
    EXPECT_EQ(Text(Say(device, "ACO SUOJA", 0)), "SUOJA: Virhe! Huoltokoodi");
    // The letters go back in the controller's codes, with one zero byte at the end.
    Bytes raw = Say(device, "ACO 4ö_1 SUOJA", 3);
    EXPECT_EQ(raw.back(), 0);
    std::string wire(raw.begin(), raw.end());
    // The literal is split because B, 1 and 2 are hex digits and would otherwise be read as part
    // of the \x5B escape.
    EXPECT_NE(wire.find("LAITETUNNUS=\x5B"
                        "B12"),
              std::string::npos);
}

TEST(SimTextDialogue, UnlockNeedsTheIdentifierAndTheCode) {
    Device device;
    EXPECT_EQ(Text(Say(device, "UNLOCK AB12 1234")), "UNLOCK OK");
    EXPECT_EQ(Text(Say(device, "UNLOCK AB12 9999")), "UNLOCK: Virhe!");
    EXPECT_EQ(Text(Say(device, "UNLOCK AB12")), "UNLOCK: Virhe!");
}

TEST(SimTextDialogue, ListsComeInPagesThatFitTheAnswer) {
    Device device;
    std::vector<std::string> names;
    // Entries of 5 characters, 539 in all once joined with separators, so one answer cannot hold
    // them.
    for (int i = 1; i <= 90; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "VO-%02d", i);
        names.push_back(name);
    }
    device.withState([&](DeviceState& state) {
        state.pagedLists[0]["TOIMINNOT"] = PagedList{names, "/", "Ei toimintoja", false};
        return 0;
    });
    std::string all;
    int page = 0;
    for (;; ++page) {
        std::string command =
            page == 0 ? "ACO TOIMINNOT" : "ACO " + std::to_string(page) + " TOIMINNOT";
        Bytes raw = Say(device, command.c_str());
        ASSERT_LE(raw.size(), 250u);
        ASSERT_EQ(raw.back(), 0);
        std::string text = Text(raw);
        if (text == "#NA")
            break;
        ASSERT_EQ(text.rfind("TOIMINNOT: ", 0), 0u) << text;
        // 11 is the length of "TOIMINNOT: "; the 13 below is that of the marker.
        text = text.substr(11);
        bool continues = text.size() > 13 && text.substr(text.size() - 13) == " ...jatkuu...";
        if (continues)
            text.resize(text.size() - 13);
        // A page break swallows the separator, so it is put back before the comparison with the
        // full list.
        all += (all.empty() ? "" : "/") + text;
        if (!continues) {
            std::string next = "ACO " + std::to_string(page + 1) + " TOIMINNOT";
            EXPECT_EQ(Text(Say(device, next.c_str())), "#NA");
        }
        ASSERT_LT(page, 20);
    }
    // page now equals the number of pages with text. 37 entries fit on one (11 + 5 + 36 * 6 = 232
    // characters), so 90 fill three: 37, 37 and 16.
    EXPECT_GE(page, 3);
    std::string expected;
    for (const std::string& n : names)
        expected += (expected.empty() ? "" : "/") + n;
    EXPECT_EQ(all, expected);

    device.withState([](DeviceState& state) {
        state.pagedLists[0]["TOIMINNOT"].entries.clear();
        return 0;
    });
    EXPECT_EQ(Text(Say(device, "ACO TOIMINNOT")), "Ei toimintoja");
    EXPECT_EQ(Text(Say(device, "ACO 1 TOIMINNOT")), "#NA");
}

TEST(SimTextDialogue, ListEntriesKeepTheirLettersAndListsCanNeedTheCode) {
    Device device;
    device.withState([](DeviceState& state) {
        state.pagedLists[0]["OHJELMAT"] =
            PagedList{{AsString(w1252("VO-01 Vähän_öljyä=M1F01"))}, "/ ", "", true};
        return 0;
    });
    EXPECT_EQ(Text(Say(device, "ACO 1234  OHJELMAT")), "OHJELMAT: VO-01 Vähän_öljyä=M1F01");
    EXPECT_EQ(Text(Say(device, "ACO 1 1234  OHJELMAT")), "#NA");
    EXPECT_EQ(Text(Say(device, "ACO 9999 OHJELMAT")), "OHJELMAT: Virhe! Huoltokoodi");
    EXPECT_EQ(Text(Say(device, "ACO OHJELMAT")), "OHJELMAT: Virhe! Huoltokoodi");
    // TUNTEMATON is read as a wrong code here, but with no request after it the answer is the
    // unknown-command one.
    EXPECT_EQ(Text(Say(device, "ACO TUNTEMATON")), std::string(kUnknownCommandAnswer));
}

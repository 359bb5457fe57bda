/*
 * Sends literal command texts to the controller's command interpreter, compares the answers with
 * the expected text and then looks into the state to see whether a command was carried out or left
 * no trace. The fixture tests work on a state filled in by hand, and the steps inside one test
 * build on each other, so their order matters. The later tests start the state from a scenario
 * file, and one talks through a whole Device, which adds the letter conversion and the closing
 * zero byte. The clock is tested last, with checks that allow for real time passing.
 */
#include "sim/vx310sim/ControllerLanguage.h"
#include "sim/vx310sim/Device.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace vxsim;

namespace {

// Windows-1252 letters in test texts.
const std::string ae = "\xE4";
const std::string AE = "\xC4";

std::string ask(ControllerState& state, const std::string& command) {
    auto answer = answerControllerCommand(state, command);
    return answer ? answer->text : std::string("<none>");
}

class ControllerLanguageTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each one starts from a default
    // state and nothing carries over between tests.
    ControllerState state;
};

// One entity goes through its whole life here: "+" adds it, "#" changes it and "-" removes it.
// Each step needs the state left by the step before, and the repeated add and the repeated delete
// show the two refusals.
TEST_F(ControllerLanguageTest, EntityAddChangeDeleteAnswerWithTheirMarkers) {
    EXPECT_EQ(ask(state, "ACO 1234 +VO-01 Valot=M1F01R1F29"), "Lis" + ae + "tty: VO-01");
    EXPECT_EQ(state.entities.size(), 1u);
    EXPECT_EQ(ask(state, "ACO 1234 +VO-01 Valot=M1F01R1F29"),
              "Virhe! OHJELMOINTI: Tunnus varattu: VO-01");
    EXPECT_EQ(ask(state, "ACO 1234 #VO-01 Uudet=M2F01R1F29"), "Muutettu: VO-01");
    EXPECT_EQ(state.entities[0], (SimEntity{"VO-01", "Uudet", "M2F01R1F29"}));
    EXPECT_EQ(ask(state, "ACO 1234 -VO-01 Uudet=M2F01R1F29"), "Poistettu: VO-01");
    EXPECT_TRUE(state.entities.empty());
    EXPECT_EQ(ask(state, "ACO 1234 -VO-01 Uudet=M2F01R1F29"),
              "Virhe! POISTO: VO-01: Ei k" + ae + "yt\xF6ss" + ae);
}

TEST_F(ControllerLanguageTest, EntityRefusals) {
    // A wrong service code puts the keyword before "Virhe!", while the other programming refusals
    // put "Virhe!" first. The two orders are part of the expected text.
    EXPECT_EQ(ask(state, "ACO 9999 +VO-01 Valot=M1F01"),
              "OHJELMOINTI: Virhe! Huoltokoodi: v" + ae + ae + "r" + ae);
    EXPECT_EQ(ask(state, "ACO 1234 +vo-1x Valot=M1F01"),
              "Virhe! OHJELMOINTI: Ep" + ae + "kelpo tarkenne: vo-1x");
    // The refused text comes back with "#" in front of the first character that does not belong to
    // the code: M1F01 is read, the colon is not.
    EXPECT_EQ(ask(state, "ACO 1234 +VO-01 Valot=M1F01:R1"),
              "Virhe! OHJELMOINTI: VO-01 Valot=M1F01#:R1");
    // Only a run of tokens is code; "#" stands before the first character that is not.
    const std::pair<const char*, const char*> codes[] = {
        {"M1F64A7F01lukitus1R2", "M1F64A7F01#lukitus1R2"},
        {"M1F64 A7F01", "M1F64# A7F01"},
        {"M1F6A7F01", "M1F6#A7F01"},
        {"MF64", "M#F64"},
        {"CF1R131F43", "CF1#R131F43"},
        {"X1", "#X1"},
        {"M1F01/R1", "M1F01#/R1"},
    };
    // The same short name serves each round, and the expected answer is the marked code, not the
    // one for a taken name. In "M1F6A7F01" the mark stands after the 6, so a single digit after F
    // is not enough, and in "MF64" it stands where the number after M should begin.
    for (const auto& [code, marked] : codes) {
        EXPECT_EQ(ask(state, std::string("ACO 1234 +VO-01 Valot=") + code),
                  std::string("Virhe! OHJELMOINTI: VO-01 Valot=") + marked)
            << code;
    }
    // Codes that must be accepted whole. They show that one or two digits may follow a letter such
    // as M, B or Q, and that several groups may follow each other without a separator.
    for (const char* code : {"CF14R131F43M5F43M6F43", "B13F64A5F01M2F61", "M9F66A17F01D2R1",
                             "Q9F03", "R1F29Q2F01D3M4F27O1F43M7F41", "B9Y1F28"}) {
        // An accepted entity stays in the list, so without this the second round would be refused
        // because VO-01 is taken.
        state.entities.clear();
        EXPECT_EQ(ask(state, std::string("ACO 1234 +VO-01 Valot=") + code),
                  "Lis" + ae + "tty: VO-01")
            << code;
    }
    EXPECT_EQ(state.entities.size(), 1u);
    state.entities.clear();
    // The refusal is planted for a name that is not in the list, so the answer comes from the
    // refusals table and not from a real clash.
    state.refusals["VO-02"] = EntityRefusal::Taken;
    EXPECT_EQ(ask(state, "ACO 1234 +VO-02 Valot=M1F01"),
              "Virhe! OHJELMOINTI: Tunnus varattu: VO-02");
    EXPECT_TRUE(state.entities.empty());
    // Lost differs from the other refusals: the entity is stored and only the answer stays empty.
    // The second add then finds the name taken although the Lost entry is still in the table, so
    // the check for a taken name comes first.
    state.refusals["VO-03"] = EntityRefusal::Lost;
    EXPECT_EQ(ask(state, "ACO 1234 +VO-03 Valot=M1F01"), "");
    ASSERT_EQ(state.entities.size(), 1u) << "a lost answer still carries the command out";
    EXPECT_EQ(ask(state, "ACO 1234 +VO-03 Valot=M1F01"),
              "Virhe! OHJELMOINTI: Tunnus varattu: VO-03");
}

TEST_F(ControllerLanguageTest, EntityListAndProgramListArePagedWithNaPastTheEnd) {
    // 41 is exactly one full page: the head "TOIMINNOT: " has 11 characters, three names with
    // their slashes 17 and " ...jatkuu..." 13. A fourth name would need 6 more.
    state.pageLength = 41;
    for (int i = 1; i <= 8; ++i) {
        state.entities.push_back({"VO-0" + std::to_string(i), "Nimi", "M1F01"});
    }
    EXPECT_EQ(ask(state, "ACO TOIMINNOT"), "TOIMINNOT: VO-01/VO-02/VO-03 ...jatkuu...");
    EXPECT_EQ(ask(state, "ACO 1 TOIMINNOT"), "TOIMINNOT: VO-04/VO-05/VO-06 ...jatkuu...");
    EXPECT_EQ(ask(state, "ACO 2 TOIMINNOT"), "TOIMINNOT: VO-07/VO-08");
    EXPECT_EQ(ask(state, "ACO 3 TOIMINNOT"), "TOIMINNOT: #NA");
    EXPECT_EQ(ask(state, "ACO 1234  OHJELMAT"), "OHJELMAT: VO-01 Nimi=M1F01 ...jatkuu...");
    EXPECT_EQ(ask(state, "ACO 7 1234  OHJELMAT"), "OHJELMAT: VO-08 Nimi=M1F01");
    EXPECT_EQ(ask(state, "ACO 8 1234  OHJELMAT"), "OHJELMAT: #NA");
    // With a short name after the keyword the answer is that one entity, unpaged, and it repeats
    // the command's start, service code included.
    EXPECT_EQ(ask(state, "ACO 1234 OHJELMOINTI VO-02"), "ACO 1234 OHJELMOINTI: VO-02 Nimi=M1F01");
    state.entities.clear();
    // An empty list is a page with a text of its own, which a client can tell from "#NA" for a
    // page past the end.
    EXPECT_EQ(ask(state, "ACO TOIMINNOT"), "TOIMINNOT: Ei toimintoja");
}

TEST_F(ControllerLanguageTest, PagesNeverExceedTheirLength) {
    std::vector<std::string> entries;
    for (int i = 0; i < 60; ++i) {
        entries.push_back("M" + std::to_string(i + 1) + ": Nimi numero " + std::to_string(i) +
                          " =0");
    }
    auto pages = controllerPages("MITTAUKSET: ", entries, "/ ", 249, true, "");
    ASSERT_GT(pages.size(), 2u);
    std::string all;
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_LE(pages[i].size(), 249u);
        // The head "MITTAUKSET: " is 12 characters long, so a continued page has its mark at
        // offset 12. The first page may end in the mark but without a trailing blank, so the
        // search with the blank finds nothing there.
        EXPECT_EQ(pages[i].find("...jatkuu... ") == 12, i > 0) << pages[i];
        EXPECT_EQ(pages[i].ends_with(" ...jatkuu..."), i + 1 < pages.size()) << pages[i];
        all += pages[i];
    }
    // The pages were joined with their heads and marks in place, so an entry split over two pages
    // would have a mark in its middle and would not be found.
    for (const auto& e : entries) {
        EXPECT_NE(all.find(e), std::string::npos) << e;
    }
}

TEST_F(ControllerLanguageTest, BusDevicesInfoNamesAndTransfers) {
    state.busDevices = {{"AB12", 7, "VX-221", "Pumppu"}, {"CD34", 123, "VX-223", "Kattila"}};
    EXPECT_EQ(ask(state, "ACO LAITTEET"), "LAITTEET: AB12/ CD34");
    EXPECT_EQ(ask(state, "ACO 1 LAITTEET"), "LAITTEET: #NA");
    // The address is padded to at least two digits, so 7 is shown as 07, while 123 keeps its
    // three.
    EXPECT_EQ(ask(state, "485 INFO AB12"), "485 INFO AB12: Addr=07 Name=<Pumppu> VX-221");
    EXPECT_EQ(ask(state, "485 INFO CD34"), "485 INFO CD34: Addr=123 Name=<Kattila> VX-223");
    // A write to the device list renames the device with that id. The id must be known, as the
    // ZZ99 case below shows.
    EXPECT_EQ(ask(state, "ACO LAITTEET: AB12 =Ilmanvaihto"), "LAITTEET: AB12 =Ilmanvaihto");
    EXPECT_EQ(state.busDevices[0].name, "Ilmanvaihto");
    EXPECT_NE(ask(state, "ACO LAITTEET: ZZ99 =X").find("Virhe!"), std::string::npos);

    EXPECT_EQ(ask(state, "485 BICT"), "485 BICT:");
    // The numbers are source address, source variable, target address and target variable, so
    // 2.7:0.57 becomes {2, 7, 0, 57}. The trailing blank of the command is not repeated in the
    // answer.
    EXPECT_EQ(ask(state, "485 BICT: 1.5:255.56 2.7:0.57 "), "485 BICT: 1.5:255.56 2.7:0.57");
    EXPECT_EQ(state.transfers[1], (SimTransfer{2, 7, 0, 57}));
    // The target variable is left out here, which makes the whole write invalid. The two transfers
    // of the write before must survive it.
    EXPECT_NE(ask(state, "485 BICT: 1.5:255").find("Virhe!"), std::string::npos);
    EXPECT_EQ(state.transfers.size(), 2u) << "a refused write changes nothing";
    state.dip = 127;
    EXPECT_EQ(ask(state, "485 STAT"), "485 STAT: DIP=127 ADDR=0");
}

TEST_F(ControllerLanguageTest, StatusPointsListWriteAndFunctionCode) {
    // The shortened keyword and the stray blanks are accepted, but the answer uses the full
    // keyword and tidy spacing.
    EXPECT_EQ(ask(state, "ACO 1234 MITTA: B13 : INVERTOINTI=1 NV-INDEKSI=58 BIT-NRO=2 "),
              "MITTAUKSET: B13: INVERTOINTI=1 NV-INDEKSI=58 BIT-NRO=2");
    // Index 0 is point B13. The function code is not part of the MITTAUKSET write, so the test
    // sets it directly and reads it back below with IARC QV.
    state.statusPoints[0].fCode = 71;
    std::string page = ask(state, "ACO 1234 MITTAUKSET B");
    EXPECT_EQ(page.rfind("MITTAUKSET B: B13: INVERTOINTI=1 NV-INDEKSI=58 BIT-NRO=2/ B14: ", 0), 0u)
        << page;
    // Holds for any page length: page 1 exists exactly when page 0 says that the list goes on.
    EXPECT_EQ(ask(state, "ACO 1 1234 MITTAUKSET B").find("#NA") == std::string::npos,
              page.ends_with("...jatkuu..."));
    EXPECT_EQ(ask(state, "IARC QV B13"), "IARC QV B13: F=71");
    EXPECT_NE(ask(state, "ACO 9999 MITTAUKSET B").find("Huoltokoodi"), std::string::npos);
}

TEST_F(ControllerLanguageTest, MeasurementNamesWriteAndList) {
    EXPECT_EQ(ask(state, "ACO MITTAUKSET: M3: Ulkol" + ae + "mp\xF6 =0"),
              "MITTAUKSET: M3: Ulkol" + ae + "mp\xF6 =0");
    // Device letter codes arrive for ä and ö.
    EXPECT_EQ(ask(state, "ACO MITTAUKSET: M12: Sis\x7B =0"), "MITTAUKSET: M12: Sis" + ae + " =0");
    // The list writes an entry as "M3 name=0", without the colon and the blank that the write
    // command uses. Entries follow the point number, and the unnamed points between M3 and M12 are
    // left out.
    EXPECT_EQ(ask(state, "ACO 0 MITTAUKSET"),
              "ACO MITTAUKSET: M3 Ulkol" + ae + "mp\xF6=0/ M12 Sis" + ae + "=0");
    EXPECT_EQ(ask(state, "ACO 1 MITTAUKSET"), "MITTAUKSET: #NA");
}

TEST_F(ControllerLanguageTest, MeasurementPagesNameBusPointsAndCarryTheirPageNumber) {
    EXPECT_EQ(ask(state, "ACO MITTAUKSET"), "OHJELMAT: Ei mittauksia");
    state.pageLength = 60;
    for (int n = 1; n <= 8; ++n)
        state.measurementNames[n] = "Mittaus " + std::to_string(n);
    // A bus point shares the list with the measurements and comes after them, which is why it is
    // looked for on the last page below.
    state.busPointNames[12] = "Paluu";
    std::vector<std::string> pages;
    // The number of pages is not fixed, so they are read until "#NA". The limit of 99 ends the
    // loop should that answer never come.
    for (int page = 0; page < 99; ++page) {
        std::string answer = ask(state, "ACO " + std::to_string(page) + " MITTAUKSET");
        if (answer == "MITTAUKSET: #NA")
            break;
        pages.push_back(answer);
    }
    ASSERT_GE(pages.size(), 3u);
    EXPECT_EQ(pages[0].rfind("ACO MITTAUKSET: M1 Mittaus 1=0", 0), 0u) << pages[0];
    // From page 1 on the head carries the page number, which makes it two characters longer and
    // leaves less room for entries than on page 0.
    EXPECT_EQ(pages[1].rfind("ACO 1 MITTAUKSET: ...jatkuu... ", 0), 0u) << pages[1];
    EXPECT_NE(pages.back().find("B12 Paluu=0"), std::string::npos) << pages.back();
    for (const auto& page : pages)
        EXPECT_LE(page.size(), 60u) << page;

    // An entry longer than a page's room is not cut: it stands whole on a page of its own.
    const std::string longEntry = "M5 Ulkol\xE4mp\xF6tilan NTC-mittaus=0";
    // On a later page the head takes 18 characters, the leading mark 13 and this entry 31,
    // together 62, which is more than the page length of 60. This is the one case in which a page
    // may be longer than its limit.
    state.measurementNames[5] = "Ulkol\xE4mp\xF6tilan NTC-mittaus";
    int holding = 0;
    for (int page = 0; page < 99; ++page) {
        std::string answer = ask(state, "ACO " + std::to_string(page) + " MITTAUKSET");
        if (answer == "MITTAUKSET: #NA")
            break;
        holding += answer.find(longEntry) != std::string::npos ? 1 : 0;
        // 13 is the length of " ...jatkuu...". Once it is gone, the page must end with a complete
        // entry, and each complete entry here ends in "=0".
        if (answer.ends_with(" ...jatkuu..."))
            answer.resize(answer.size() - 13);
        EXPECT_TRUE(answer.ends_with("=0")) << "an entry cut at the page's end: " << answer;
    }
    EXPECT_EQ(holding, 1);
}

TEST_F(ControllerLanguageTest, SchemaToolCommands) {
    state.entities.push_back({"TK-01", "Lämmitys", "M1F01"});
    state.entities.push_back({"VA-01", "Valot", "R1F29"});
    // Only TK-01 gets settings. VA-01 is a known entity without any and answers with the bare
    // head, while XX-01 is no entity at all and is refused.
    state.settings.push_back({"TK-01", {{"T1", "21.5", "C"}, {"TILA", "ON", ""}}});
    EXPECT_EQ(ask(state, "ACO 1234 ASETUSARVOT TK-01"), "ASETUSARVOT TK-01: T1=21.5C TILA=ON");
    EXPECT_EQ(ask(state, "ACO 1 1234 ASETUSARVOT TK-01"), "ASETUSARVOT TK-01: #NA");
    EXPECT_EQ(ask(state, "ACO 1234 ASETUSARVOT VA-01"), "ASETUSARVOT VA-01: ");
    EXPECT_NE(ask(state, "ACO 1234 ASETUSARVOT XX-01").find("Virhe!"), std::string::npos);
    EXPECT_NE(ask(state, "ACO 9999 ASETUSARVOT TK-01").find("Huoltokoodi"), std::string::npos);

    // The bit number alone.
    state.statusPoints[0] = {1, 58, 3, 71};
    EXPECT_EQ(ask(state, "ACO 1234 MITTAUKSET: B13 Pumppu: BIT-NRO=0"),
              "MITTAUKSET: B13: INVERTOINTI=1 NV-INDEKSI=58 BIT-NRO=0");
    EXPECT_EQ(state.statusPoints[0], (SimStatusPoint{1, 58, 0, 71}));
    // B5 is a bus point but not one of the status points, which start at B13.
    EXPECT_NE(ask(state, "ACO 1234 MITTAUKSET: B5 X: BIT-NRO=0").find("Virhe!"), std::string::npos);

    // Transfers page by page, and the empty write.
    state.transfers = {{3, 5, 255, 56}, {5, 7, 255, 60}};
    EXPECT_EQ(ask(state, "ACO 1234 *SYS 485 BICT"), "*SYS 485 BICT: 3.5:255.56 5.7:255.60");
    EXPECT_EQ(ask(state, "ACO 1 1234 *SYS 485 BICT"), "*SYS 485 BICT: #NA");
    // The colon makes the difference: with it the command is a write, and a write without
    // transfers empties the table. Without it the command only reads.
    EXPECT_EQ(ask(state, "ACO 1234 *SYS 485 BICT:"), "*SYS 485 BICT:");
    EXPECT_TRUE(state.transfers.empty());
    EXPECT_EQ(ask(state, "ACO 1234 *SYS 485 BICT"), "*SYS 485 BICT: ");

    // Several alarm numbers in one write, "...jatkuu..." between them, and the centre number.
    const std::string head = "ACO 1234 H" + AE + "L.NUMEROT:  ";
    // The alarm numbers arrive in two commands, as a client sends them when one is too long. The
    // second starts with the continuation mark, which must be skipped, and it must not clear the
    // numbers set by the first.
    ask(state, head + "nro1: PALOLAITOS +358---/ nro2: VARTIOINTILIIKE +358---/ nro3: "
                      "KIINT.HOITAJA +358---");
    ask(state, head + "...jatkuu...  nro4: VARANUMERO +358---/ nro5: SANOMAKESKUS +35840");
    EXPECT_EQ(state.alarmNumbers[0], (SimAlarmNumber{"PALOLAITOS", "+358---"}));
    EXPECT_EQ(state.alarmNumbers[3], (SimAlarmNumber{"VARANUMERO", "+358---"}));
    // Position 5 is not in the alarmNumbers array, which holds nro1 to nro4, but in smsCentre.
    EXPECT_EQ(state.smsCentre, (SimAlarmNumber{"SANOMAKESKUS", "+35840"}));
    // The entry for nro1 is valid on its own, yet nro9 does not exist, so the command must be
    // checked as a whole before anything is stored.
    EXPECT_NE(ask(state, head + "nro1: A +1/ nro9: B +2").find("Virhe!"), std::string::npos);
    EXPECT_EQ(state.alarmNumbers[0].number, "+358---"); // nothing of a refused write

    // Refused writes change nothing.
    state.refusedWrites = {"MITTAUKSET", "H" + AE + "L.NUMEROT", "*SYS"};
    state.transfers = {{3, 5, 255, 56}};
    EXPECT_NE(ask(state, "ACO 1234 *SYS 485 BICT:").find("Virhe!"), std::string::npos);
    EXPECT_NE(ask(state, head + "nro1: A +1").find("Virhe!"), std::string::npos);
    EXPECT_NE(ask(state, "ACO 1234 MITTAUKSET: B13 P: BIT-NRO=2").find("Virhe!"),
              std::string::npos);
    EXPECT_EQ(state.transfers.size(), 1u);
    EXPECT_EQ(state.alarmNumbers[0].number, "+358---");
    EXPECT_EQ(state.statusPoints[0].bitNumber, 0);
}

TEST_F(ControllerLanguageTest, GeneralInfoParametersAlarmsAndProtection) {
    state.ownerName = "Oy";
    EXPECT_EQ(ask(state, "ACO YLEISTIEDOT"), "YLEISTIEDOT: VX-310 2.4.9/ 12345/ / Oy");
    // The first two fields, firmware and serial number, are left blank and stay as they were. Only
    // the address and the owner's name are taken over.
    EXPECT_EQ(ask(state, "ACO YLEISTIEDOT: / / Katu 1/Kiinteist\xF6"),
              "YLEISTIEDOT: VX-310 2.4.9/ 12345/ Katu 1/ Kiinteist\xF6");
    // Parameters read the same fields that the ACO commands change: 10 follows the owner's name
    // just written and 5 is the serial number. A parameter without a value answers with an empty
    // text, not with an error.
    EXPECT_EQ(ask(state, "PAR RD 10"), "PAR Kiinteist\xF6");
    EXPECT_EQ(ask(state, "PAR RD 5"), "PAR 12345");
    EXPECT_EQ(ask(state, "PAR RD 90"), "PAR ");
    EXPECT_EQ(ask(state, "ACO 1234 H" + AE + "L.NUMEROT: nro3: KOTI 12345"),
              "H" + AE + "L.NUMEROT: nro3: KOTI 12345");
    // Parameter 92 gives the number of nro3 written just above, and with 21 behind it the name of
    // the same entry.
    EXPECT_EQ(ask(state, "PAR RD 92"), "PAR 12345");
    EXPECT_EQ(ask(state, "PAR RD 92 21"), "PAR KOTI");
    // The byte 0x5B is the device's code for the capital letter, and the keyword is shortened as
    // well. The name may contain a blank because the number is what follows the last one.
    EXPECT_EQ(ask(state, "ACO 1234 H\x5BL.NUM: nro5: SANOMA KESKUS 555"),
              "H" + AE + "L.NUMEROT: nro5: SANOMA KESKUS 555");
    // The list takes two pages, and nro5 is the last entry of the second. Page 2 is therefore
    // already past the end.
    std::string list = ask(state, "ACO 1 1234 h" + ae + "l.num");
    EXPECT_TRUE(list.ends_with("nro5: SANOMA KESKUS 555")) << list;
    EXPECT_EQ(ask(state, "ACO 2 1234 h" + ae + "l.num"), "H" + AE + "L.NUMEROT: #NA");

    EXPECT_EQ(ask(state, "ACO 1234 SUOJA"), "SUOJAUS: LAITETUNNUS=AB12");
    EXPECT_NE(ask(state, "ACO 4321 SUOJA").find("Virhe!"), std::string::npos);
    // The answer shows the device id alone. The new PIN is stored but not repeated.
    EXPECT_EQ(ask(state, "ACO 1234 SUOJAUS: LAITETUNNUS=XY99/ HUOLTOKOODI=1234/ PIN=4321"),
              "SUOJAUS: LAITETUNNUS=XY99");
    EXPECT_EQ(state.deviceId, "XY99");
    EXPECT_EQ(state.pin, "4321");
    EXPECT_NE(
        ask(state, "ACO 1234 SUOJAUS: LAITETUNNUS=XY/ Huoltokoodi=1234/ PIN=1").find("Virhe!"),
        std::string::npos);
    EXPECT_EQ(state.deviceId, "XY99");

    // Parameter 7 is the service code, so this write changes the code that later ACO commands
    // would need.
    EXPECT_EQ(ask(state, "PAR WR 7 5678"), "PAR WR 7 OK");
    EXPECT_EQ(state.serviceCode, "5678");
    state.readOnlyParameters.insert(7);
    EXPECT_NE(ask(state, "PAR WR 7 1111").find("Virhe!"), std::string::npos);
    EXPECT_EQ(state.serviceCode, "5678");
}

TEST_F(ControllerLanguageTest, BusyEchoRepeatsTheCommandWithoutTerminator) {
    // Each echo uses up one of the count: two commands come back unchanged and the third gets its
    // real answer.
    state.busyEcho = 2;
    state.serial = "777";
    auto first = answerControllerCommand(state, "PAR RD 5");
    EXPECT_EQ(first, (ControllerAnswer{"PAR RD 5", false}));
    EXPECT_EQ(ask(state, "PAR RD 5"), "PAR RD 5");
    EXPECT_EQ(answerControllerCommand(state, "PAR RD 5"), (ControllerAnswer{"PAR 777", true}));
}

TEST_F(ControllerLanguageTest, OtherCommandsAreNotOurs) {
    // A known first word is not enough. "ACOX" has no blank after ACO and HUUHAA is no keyword,
    // and both give no answer object at all rather than a "Virhe!" text.
    EXPECT_FALSE(answerControllerCommand(state, "UNLOCK AB12 1234"));
    EXPECT_FALSE(answerControllerCommand(state, "ACOX"));
    EXPECT_FALSE(answerControllerCommand(state, "ACO 1234 HUUHAA"));
}

TEST(ControllerStateTest, ScenarioGivesTheStartingState) {
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // files.
    auto dir =
        std::filesystem::temp_directory_path() / ("controller_state_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = (dir / "scenario.ini").string();
    // The stream is a temporary, so it is closed and its text written out at the end of this
    // statement, before load opens the file.
    std::ofstream(path) << "[Controller]\r\nServiceCode=4711\r\nDip=127\r\nBusyEcho=3\r\n"
                           "ReadOnlyParameters=7 120\r\n"
                           "[Entities]\r\n1=VO-01 Valot=M1F01R1F29\r\n2=HA-01 H\xE4ly=M2F60\r\n"
                           "[Refusals]\r\nVO-02=taken\r\n"
                           "[MeasurementNames]\r\nM12=Sis\xE4\r\n"
                           "[BusDevices]\r\nCD34=7 VX-221 Pumppu 2\r\n"
                           "[Transfers]\r\n1=1.5:255.56\r\n"
                           "[StatusPoints]\r\nB14=1 58 2 71\r\n"
                           "[AlarmNumbers]\r\n2=VARTIOINTI LIIKE +358401\r\n";
    ControllerState state;
    std::string error;
    ASSERT_TRUE(state.load(path, &error)) << error;
    EXPECT_EQ(state.serviceCode, "4711");
    EXPECT_EQ(state.dip, 127);
    EXPECT_EQ(state.busyEcho, 3);
    EXPECT_EQ(state.readOnlyParameters, (std::set<int>{7, 120}));
    ASSERT_EQ(state.entities.size(), 2u);
    EXPECT_EQ(state.entities[1], (SimEntity{"HA-01", "H\xE4ly", "M2F60"}));
    EXPECT_EQ(state.refusals.at("VO-02"), EntityRefusal::Taken);
    EXPECT_EQ(state.measurementNames.at(12), "Sis\xE4");
    // The device name is the rest of the line after the model and may contain blanks. The alarm
    // entry below is split at its last blank for the same reason.
    EXPECT_EQ(state.busDevices.at(0), (SimBusDevice{"CD34", 7, "VX-221", "Pumppu 2"}));
    EXPECT_EQ(state.transfers.at(0), (SimTransfer{1, 5, 255, 56}));
    EXPECT_EQ(state.statusPoints[1], (SimStatusPoint{1, 58, 2, 71}));
    EXPECT_EQ(state.alarmNumbers[1], (SimAlarmNumber{"VARTIOINTI LIIKE", "+358401"}));

    std::ofstream(path) << "[Controller]\r\nColour=blue\r\n";
    ControllerState other;
    EXPECT_FALSE(other.load(path, &error));
    EXPECT_NE(error.find("Colour"), std::string::npos) << error;
    // 300 is above the highest bus address that load accepts, 254. The error has to name the key
    // so that the line can be found in the file.
    std::ofstream(path) << "[BusDevices]\r\nCD34=300 VX-221 Pumppu\r\n";
    EXPECT_FALSE(other.load(path, &error));
    EXPECT_NE(error.find("CD34"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

// Through the device's variables 251 and 252, as the serial side uses it.
std::vector<uint8_t> converse(Device& device, const std::string& command) {
    // Sends the command with its closing zero byte to the command variable, then reads the answer
    // variable. The reply to the write is ignored, and a missing reply to the read becomes an
    // empty result.
    Bytes data(command.begin(), command.end());
    data.push_back(0);
    device.answer(Frame{kWriteRequest, dataIndex(0, kTextCommandVariable), data});
    auto reply = device.answer(Frame{kReadRequest, dataIndex(0, kTextAnswerVariable), {}});
    return reply ? reply->data : Bytes{};
}

TEST(ControllerDeviceTest, AnswersGoOutInDeviceLettersAndBusyEchoesLackTheZeroByte) {
    auto dir = std::filesystem::temp_directory_path() /
               ("controller_device_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = (dir / "scenario.ini").string();
    std::ofstream(path) << "[Device]\r\nFirmware=VX-310 2.5.0\r\n"
                           "[Controller]\r\nBusyEcho=1\r\nServiceCode=4711\r\n";
    std::string error;
    auto scenario = Scenario::load(path, &error);
    ASSERT_TRUE(scenario) << error;
    Device device(*scenario);

    // BusyEcho=1 is used up by this first command, so the ones after it get real answers. The
    // compared text has no zero byte at its end.
    auto echo = converse(device, "PAR RD 92");
    EXPECT_EQ(std::string(echo.begin(), echo.end()), "PAR RD 92");
    // "Lisätty" with ä as the device's 0x7B, and the answer's zero byte.
    auto added = converse(device, "ACO 4711 +VO-01 V\x7Blot=M1F01");
    // The length is given because a plain literal would stop at the zero byte: 14 characters of
    // text and the zero make 15.
    EXPECT_EQ(std::string(added.begin(), added.end()), std::string("Lis\x7Btty: VO-01\0", 15));
    auto general = converse(device, "ACO YLEISTIEDOT");
    EXPECT_EQ(std::string(general.begin(), general.end()),
              std::string("YLEISTIEDOT: VX-310 2.5.0/ 12345/ / \0", 37));
    // The protection check reads what the protection write changed.
    auto text = [](const Bytes& b) { return std::string(b.begin(), b.end()); };
    EXPECT_NE(text(converse(device, "ACO 4711 SUOJA")).find("LAITETUNNUS=AB12"), std::string::npos);
    // This write also replaces the service code, so the next command must use 5555, and the old
    // 4711 is refused after it.
    converse(device, "ACO 4711 SUOJAUS: LAITETUNNUS=XY99/ HUOLTOKOODI=5555/ PIN=1234");
    EXPECT_NE(text(converse(device, "ACO 5555 SUOJA")).find("LAITETUNNUS=XY99"), std::string::npos);
    EXPECT_NE(text(converse(device, "ACO 4711 SUOJA")).find("Virhe!"), std::string::npos);
    // The assertion inside the lambda leaves only the lambda when it fails, which is enough to
    // keep entities[0] from being read in an empty list.
    device.withState([](DeviceState& d) {
        ASSERT_EQ(d.controller.entities.size(), 1u);
        // The command carried 0x7B, but the state holds the Windows-1252 letter: the conversion is
        // done at the device's edge, in both directions.
        EXPECT_EQ(d.controller.entities[0].longName, "V\xE4lot");
    });
    std::filesystem::remove_all(dir);
}

} // namespace

namespace {

TEST(ControllerClock, ReadsSetsAndRefusesImpossibleTimes) {
    ControllerState state;
    ASSERT_TRUE(state.setClock("07.03.2026 09:05"));
    const std::string read = ask(state, "ACO KELLO");
    // The clock runs on: at most a minute passed since it was set.
    EXPECT_TRUE(read == "ACO KELLO: 07.03.2026 09:05" || read == "ACO KELLO: 07.03.2026 09:06")
        << read;
    EXPECT_EQ(ask(state, "ACO KELLO: 31.12.2027 23:40"), "ACO KELLO: Muutettu");
    // The 25 characters end after "23:", so the minutes are not compared. Set to 23:40, the clock
    // has twenty minutes before the hour would change.
    EXPECT_EQ(ask(state, "ACO KELLO").substr(0, 25), "ACO KELLO: 31.12.2027 23:");
    // Covers a day that the month lacks, 29 February of a common year, a month, hour and minute
    // out of range, a text without leading zeros and an empty one. The empty text after the colon
    // is a refused write, not a read.
    for (const char* bad : {"31.04.2026 10:00", "29.02.2027 10:00", "01.13.2026 10:00",
                            "01.01.2026 24:00", "01.01.2026 10:60", "1.1.2026 10:00", ""}) {
        const std::string answer = ask(state, std::string("ACO KELLO: ") + bad);
        EXPECT_EQ(answer.find("Muutettu"), std::string::npos) << bad;
        EXPECT_NE(answer.find("Virhe"), std::string::npos) << bad;
    }
    // 2028 is a leap year, so the day refused for 2027 is accepted here.
    EXPECT_EQ(ask(state, "ACO KELLO: 29.02.2028 00:00"), "ACO KELLO: Muutettu");
    EXPECT_EQ(ask(state, "ACO KELLO").substr(0, 22), "ACO KELLO: 29.02.2028 ");
}

} // namespace

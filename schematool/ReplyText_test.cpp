// The schema tool's reading of answer texts, one table of reply texts per parser.

#include "schematool/ReplyText.h"

#include <gtest/gtest.h>

using namespace schematool;

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

TEST(ReplyText, PositionsAreOneBasedAndWholeNumbersEndAtANonDigit) {
    EXPECT_EQ(Pos("B1", "B12 B1 x"), 1);
    EXPECT_EQ(Pos("B1", "B12 B1 x", 2), 5);
    EXPECT_EQ(Pos("Q", "abc"), 0);
    // The hits at 1 and 5 are followed by the digits 2 and 0, so the search passes both.
    EXPECT_EQ(PosOfWholeNumber("B1", "B12 B10/B1"), 9);
    EXPECT_EQ(PosOfWholeNumber("B1", "B12"), 0);
    EXPECT_EQ(PosOfWholeNumber("Q1", "Q1"), 1); // the end counts as no digit
    QString t = "abcdef";
    DeleteFirst(t, 2);
    EXPECT_EQ(t, "cdef");
    DeleteFirst(t, 99);
    EXPECT_EQ(t, "");
    EXPECT_EQ(LeadingDigits("123ab"), "123");
    EXPECT_EQ(LeadingDigits("x1"), "");
}

TEST(ReplyText, FunctionListPages) {
    // Each row is one page and its names in page order. The marks "(#)" and "...jatkuu..." must
    // not end up in a name, and a blank after the "/" makes no difference.
    const struct {
        const char* page;
        QStringList names;
    } table[] = {
        {"TOIMINNOT: VO-01/VO-02/TK-01", {"VO-01", "VO-02", "TK-01"}},
        {"TOIMINNOT: VO-01/ VO-02/ TK-01", {"VO-01", "VO-02", "TK-01"}},
        {"TOIMINNOT: VO-01(#)/LV-02 ...jatkuu...", {"VO-01", "LV-02"}},
        {"ACO 1 TOIMINNOT: AB-01/ CD-", {"AB-01"}}, // a name cut short is none
        {"TOIMINNOT: ", {}},
        {"Ei toimintoja", {}},
        {"TOIMINNOT: Ä-001/Ö-002", {U("Ä-001"), U("Ö-002")}},
    };
    for (const auto& row : table)
        EXPECT_EQ(FunctionShortNames(U(row.page)), row.names) << row.page;
    EXPECT_TRUE(IsEmptyFunctionList("TOIMINNOT: Ei toimintoja"));
    EXPECT_FALSE(IsEmptyFunctionList("TOIMINNOT: VO-01"));
}

TEST(ReplyText, FunctionTextParts) {
    const struct {
        const char* text;
        const char* shortName;
        const char* longName;
        const char* code;
    } table[] = {
        {"VO-01 Ulkovalot=M1F01R1F29", "VO-01", "Ulkovalot", "M1F01R1F29"},
        {"TK-01 Lämmitys =Q1F01", "TK-01", "Lämmitys ", "Q1F01"}, // the blank stays in
        {"XX-01 Ei koodia", "XX-01", "", "XX-01 Ei koodia"},      // no '=': the whole text
    };
    for (const auto& row : table) {
        EXPECT_EQ(ShortName(U(row.text)), U(row.shortName));
        EXPECT_EQ(LongName(U(row.text)), U(row.longName));
        EXPECT_EQ(FunctionCode(U(row.text)), U(row.code));
    }
}

TEST(ReplyText, ProgrammingRepliesWithTheirEchoAreFunctionTexts) {
    using K = ProgrammingReply::Kind;
    // The last two rows do not start with the echo, so their marks decide the kind and the text
    // comes back whole. The first row loses both the echo and the "(#)".
    const struct {
        const char* reply;
        K kind;
        const char* text;
    } table[] = {
        {"ACO 4826 OHJELMOINTI: VO-01 Valot=M1F01(#)", K::FunctionText, "VO-01 Valot=M1F01"},
        // A function named after a fault is still a function.
        {"ACO 4826 OHJELMOINTI: HV-01 Virhe #NA=M1F60A1F01", K::FunctionText,
         "HV-01 Virhe #NA=M1F60A1F01"},
        {"Virhe! OHJELMOINTI: VO-09: Ei käytössä", K::Refused,
         "Virhe! OHJELMOINTI: VO-09: Ei käytössä"},
        {"OHJELMOINTI: #NA", K::End, "OHJELMOINTI: #NA"},
    };
    for (const auto& row : table) {
        // The code must be the one in the rows: with another, the echo would not match and the
        // second row would be read as the end because of its "#NA".
        const ProgrammingReply read = ReadProgrammingReply(U(row.reply), "4826");
        EXPECT_EQ(read.kind, row.kind) << row.reply;
        EXPECT_EQ(read.text, U(row.text)) << row.reply;
    }
}

TEST(ReplyText, MeasurementPagesLoseTheirHead) {
    // The first head carries no page number, so any page would do for that row. In the second row
    // the closing "...jatkuu..." stays, since only the one inside the head is removed.
    const struct {
        const char* reply;
        int page;
        const char* text;
    } table[] = {
        {"ACO MITTAUKSET: M1 Ulko=21.5/ B12 Paluu=40.0", 0, "M1 Ulko=21.5/ B12 Paluu=40.0"},
        {"ACO 3 MITTAUKSET: ...jatkuu... M2 Sisä=20 ...jatkuu...", 3, "M2 Sisä=20 ...jatkuu..."},
        {"ACO 12 MITTAUKSET: ...jatkuu... B7 X=1", 12, "B7 X=1"},
    };
    for (const auto& row : table)
        EXPECT_EQ(MeasurementPageText(U(row.reply), row.page), U(row.text)) << row.reply;
}

TEST(ReplyText, MeasurementAndBusPointNames) {
    // The second page begins with the continuation mark, so its M12 stands neither at the start
    // nor after "/ " and is not found, while B2 is. On the first page the search for B1 has to
    // pass B12.
    const QStringList pages = {
        U("M1 Ulkolämpö=21.5/ M2 Tulo, vesi =40.0/ B12 Paluu=40.0/ M3/ B1 Ensi=1"),
        U("...jatkuu... M12 Huone=20/ B2 Toinen=3"),
    };
    const struct {
        char letter;
        int n;
        const char* name;
    } table[] = {
        {'M', 1, "M1 Ulkolämpö"},
        {'M', 2, "M2 Tulo, vesi"}, // one trailing blank dropped
        {'B', 12, "B12 Paluu"},
        {'B', 1, "B1 Ensi"}, // B1 does not match the entry of B12
        {'B', 2, "B2 Toinen"},
        {'M', 12, ""}, // only entries at a page's start or after "/ " count
        {'M', 4, ""},
    };
    for (const auto& row : table)
        EXPECT_EQ(MeasurementName(pages, row.letter, row.n), U(row.name)) << row.letter << row.n;
    // A page whose entries start after "/ ".
    EXPECT_EQ(MeasurementName({"M9 A=1/ M12 Huone=20"}, 'M', 12), "M12 Huone");
    // Without a "=" after the entry the name is empty, but the token and its blank still come
    // back, unlike the empty string for an entry that is not found.
    EXPECT_EQ(MeasurementName({"M9 A=1/ M1 Ei yhtäsuuruutta"}, 'M', 1), "M1 ");
    EXPECT_EQ(MeasurementName({}, 'M', 1), "");
}

TEST(ReplyText, PointNamesFromFunctionTexts) {
    // Q1 is in both of the first two texts, and the first one wins. A blank before the "=" belongs
    // to the long name, so "Q1 Lämmitys " ends in one.
    const QStringList texts = {
        U("TK-01 Lämmitys =M1F01Q1F01Y1F01"),
        U("AO-01 Aikaohjelmat=Q1F01Q10F02R2F29"),
        U("EI-01 Ei koodia"),
    };
    const struct {
        char letter;
        int n;
        const char* name;
    } table[] = {
        {'Q', 1, "Q1 Lämmitys "},
        {'Q', 10, "Q10 Aikaohjelmat"}, // found after the Q1 of the same
                                       // text
        {'Y', 1, "Y1 Lämmitys "},
        {'R', 2, "R2 Aikaohjelmat"},
        {'R', 1, ""},
        {'Q', 2, ""},
    };
    for (const auto& row : table)
        EXPECT_EQ(FunctionPointName(texts, row.letter, row.n), U(row.name)) << row.letter << row.n;
    // The Q11 is rejected because a digit follows "Q1". In the second text Q1 ends the code and is
    // also the long name, hence the doubled result.
    EXPECT_EQ(FunctionPointName({"EI-01 Ei=Q11F01", "AB-01 Q1=Q1"}, 'Q', 1), "Q1 Q1");
}

TEST(ReplyText, FunctionCodesOfTokens) {
    // R3 has no "F" behind it and gives nothing, while R4 has one without digits and gives the
    // bare "F". The "R1F" in the second text stands before the "=" and is not searched.
    const QStringList texts = {"VO-01 Valot=M1F01R1F29", "LA-01 R1F=R3", "VV-02 X=B13F71R4F"};
    const struct {
        const char* token;
        const char* code;
    } table[] = {
        {"M1", "F01"}, {"R1", "F29"}, {"B13", "F71"}, {"R4", "F"}, {"R3", ""}, {"M11", ""},
    };
    for (const auto& row : table)
        EXPECT_EQ(FindFunctionCodeIn(texts, row.token), row.code) << row.token;
    EXPECT_EQ(FindFunctionCodeIn({"KOODI M2F05"}, "M2"), "F05"); // no '=': the whole text
}

TEST(ReplyText, BusBindings) {
    // B1 comes after B13 and B14, so a mere prefix match would return 58 for it instead of 7.
    const QString pages = "MITTAUKSET B: B13: INVERTOINTI=0 NV-INDEKSI=58 BIT-NRO=3/ B14: "
                          "INVERTOINTI=1 NV-INDEKSI=102 BIT-NRO=12/ B1: INVERTOINTI=0 "
                          "NV-INDEKSI=7 BIT-NRO=0 MITTAUKSET B: #NA";
    const struct {
        int n;
        bool found;
        int nv;
        int bit;
    } table[] = {
        {13, true, 58, 3},
        {14, true, 102, 12}, // all digits
        {1, true, 7, 0},     // B1 is not B13 or B14
        {15, false, 0, 0},
    };
    for (const auto& row : table) {
        const BusBinding b = ReadBinding(pages, row.n);
        EXPECT_EQ(b.found, row.found) << row.n;
        EXPECT_EQ(b.nvIndex, row.nv) << row.n;
        EXPECT_EQ(b.bitNumber, row.bit) << row.n;
    }
    EXPECT_EQ(ReadBinding("B13: INVERTOINTI=0", 13).nvIndex, 0);
    // Caught by hand because the message is checked as well as the type. A blank follows the "="
    // here, so there are no leading digits.
    try {
        ReadBinding("B13: NV-INDEKSI= BIT-NRO=1", 13);
        FAIL() << "no digits";
    } catch (const ReadFailure& e) {
        EXPECT_TRUE(e.message().contains("is not a valid integer value")) << e.what();
    }
    // The index 4 is read normally; the exception comes from the bit number.
    EXPECT_THROW(ReadBinding("B13: NV-INDEKSI=4 BIT-NRO=x", 13), ReadFailure);
}

TEST(ReplyText, AlarmTokens) {
    // M1 has one alarm and B20 two, the second of them in the next text. B20 stays current until
    // O2 replaces it.
    const QStringList texts = {
        U("HV-01 Hälytykset=M1F60A3F07B20F27A12F12"),
        U("HV-02 Jatko=A1F01O2F01A4F05"), // the current point carries over
    };
    // Builds the name from both arguments, so the table shows which point was looked up.
    auto lookup = [](char letter, int n) {
        return QChar::fromLatin1(letter) + QString::number(n) + " n";
    };
    const std::vector<TAlarm> alarms = ScanAlarms(texts, lookup);
    // Has to stop the test on a mismatch, because the loop below indexes the table by
    // alarms.size().
    ASSERT_EQ(alarms.size(), 4u);
    const struct {
        int number;
        const char* name;
        const char* code;
        int alarm;
        const char* function;
        const char* shortName;
    } table[] = {
        {1, "M1 n", "M1F60", 3, "F07", "HV-01"},
        {20, "B20 n", "B20F27", 12, "F12", "HV-01"}, // a code over 9 keeps its two digits
        {20, "B20 n", "B20F27", 1, "F01", "HV-02"},
        {2, "O2 n", "O2F01", 4, "F05", "HV-02"},
    };
    for (size_t i = 0; i < alarms.size(); ++i) {
        EXPECT_EQ(alarms[i].point.number, table[i].number) << i;
        EXPECT_EQ(alarms[i].point.name, table[i].name) << i;
        EXPECT_EQ(alarms[i].point.functionCode, table[i].code) << i;
        EXPECT_EQ(alarms[i].alarmNumber, table[i].alarm) << i;
        EXPECT_EQ(alarms[i].alarmFunction, table[i].function) << i;
        EXPECT_EQ(alarms[i].functionShortName, table[i].shortName) << i;
    }
    EXPECT_EQ(alarms[0].functionName, U("Hälytykset"));

    // Each text breaks the token form in a different way, yet all must give the same failure
    // message.
    const char* broken[] = {
        "HV-01 X=A1F01",      // an alarm before any point
        "HV-01 X=M1F60A1",    // no "F" before the end
        "HV-01 X=M1F60AxF01", // not a number
        "HV-01 X=M1F60A1F0",  // one digit of the code
        "HV-01 X=M1",         // a point without its "F"
    };
    for (const char* text : broken) {
        try {
            ScanAlarms({text}, lookup);
            ADD_FAILURE() << text;
        } catch (const ReadFailure& e) {
            EXPECT_EQ(e.message(), U(kAlarmScanError)) << text;
        }
    }
}

TEST(ReplyText, SettingNamesAndUnits) {
    // Empty brackets mark a number without a unit, as with 3 or "15.", whose dot belongs to the
    // number. "ON" is no number, so TILA gets no brackets. The heads hold no "=" and add no
    // setting.
    const struct {
        const char* pages;
        QStringList names;
    } table[] = {
        {"ASETUSARVOT TK-01: T1=21.5C T2=3 TILA=ON ASETUSARVOT TK-01: #NA",
         {"T1 (C)", "T2 ()", "Tila"}},
        {"ASETUSARVOT: ALARAJA=-20C YLÄRAJA=5.m_s", {U("Alaraja (C)"), U("Yläraja (m_s)")}},
        {"ASETUSARVOT: ÄÄNI=15. ", {U("Ääni ()")}},
        {"X: ...jatkuu... PV=1 ABC=x", {"PV ()", "Abc"}},
        {"ASETUSARVOT TK-01: #NA", {}},
    };
    for (const auto& row : table) {
        QStringList names;
        for (const TIoPoint& p : ScanSettings(U(row.pages)))
            names << p.name;
        EXPECT_EQ(names, row.names) << row.pages;
    }
}

TEST(ReplyText, AlarmNumberPages) {
    const QString head = U("HÄL.NUMEROT: ");
    // centre is nullptr where entry 5 is not on the pages. real depends on entries 1 to 4 alone,
    // so a centre number by itself leaves it false.
    const struct {
        QString pages;
        bool real;
        const char* centre;
    } table[] = {
        {head + "nro1: PALOLAITOS +358---/ nro2: X +358---/ nro3: Y +358---/ nro4: Z +358---/ "
                "nro5: SANOMAKESKUS +358405202999",
         false, "+358405202999"},
        {head + "nro1: PALOLAITOS +358401111111/ nro2: X +358--- ...jatkuu...", true, nullptr},
        // Numbers without the country prefix are numbers too.
        {head + "nro1: A +358---/ nro2: B +358---/ nro3: HUOLTO 0401234567/ nro4: C +358---", true,
         nullptr},
        {head + "nro1: A +358---/ nro2: B/ nro3: C +358---/ nro4: D +358---", false, nullptr},
        {head + "#NA", false, nullptr},
        {head + "nro4: VARA +358---/ ...jatkuu... nro5: KESKUS +4670000", false, "+4670000"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(HasRealAlarmNumbers(row.pages), row.real) << row.pages.toStdString();
        const auto centre = AlarmEntryNumber(row.pages, 5);
        EXPECT_EQ(centre.has_value(), row.centre != nullptr) << row.pages.toStdString();
        // Both must be there before either is used; a difference in presence has already been
        // reported above.
        if (centre && row.centre) {
            EXPECT_EQ(*centre, row.centre);
        }
    }
    const QStringList commands = AlarmClearingCommands("4826", "+358405202999");
    ASSERT_EQ(commands.size(), 2);
    // The exact wording is compared, including the two blanks after the colon and the mark that
    // opens the second command.
    EXPECT_EQ(commands[0], U("ACO 4826 HÄL.NUMEROT:  nro1: PALOLAITOS +358---/ nro2: "
                             "VARTIOINTILIIKE +358---/ nro3: KIINT.HOITAJA +358---"));
    EXPECT_EQ(commands[1], U("ACO 4826 HÄL.NUMEROT:  ...jatkuu...  nro4: VARANUMERO +358---/ "
                             "nro5: SANOMAKESKUS +358405202999"));
}

TEST(ReplyText, BusTransfersAndRefusals) {
    // The dots inside the transfer are what is detected; the head alone has none.
    EXPECT_TRUE(HasBusTransfers("*SYS 485 BICT: 1.5:255.56"));
    EXPECT_FALSE(HasBusTransfers("*SYS 485 BICT: "));
    // "F" serves as the caller's failure reply. The first answer is refused for its "Virhe", the
    // second for being equal to that reply.
    EXPECT_TRUE(WriteRefused("Virhe! MITTAUKSET: B13", "F"));
    EXPECT_TRUE(WriteRefused("F", "F"));
    EXPECT_FALSE(WriteRefused("MITTAUKSET: B13: BIT-NRO=0", "F"));
}

} // namespace

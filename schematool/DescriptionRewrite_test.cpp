// The ".xml" rule and the rewrite of a saved description file, on real files.

#include "schematool/DescriptionRewrite.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

namespace {

QString U(const char* s) {
    return QString::fromUtf8(s);
}

// The search covers the whole chosen text, so a folder called "a.xml" or a name ending in
// ".xml.bak" also counts as holding the extension, while ".XML" does not.
TEST(DescriptionRewrite, XmlIsAppendedUnlessTheNameHoldsIt) {
    const struct {
        const char* chosen;
        const char* saved;
    } table[] = {{"laite", "laite.xml"},
                 {"laite.xml", "laite.xml"},
                 {"laite.XML", "laite.XML.xml"},
                 {"laite.xml.bak", "laite.xml.bak"},
                 {"/tmp/a.xml/laite", "/tmp/a.xml/laite"}};
    for (const auto& row : table)
        EXPECT_EQ(WithXmlExtension(row.chosen), row.saved) << row.chosen;
}

// olderVXnet matters only together with VXnet: the Modbus row that sets it keeps "100% ä"
// unchanged. In the last row "%" is coded twice and the six letters once, and "ü", which has no
// code, stays.
TEST(DescriptionRewrite, TextRules) {
    using K = DescriptionKind;
    const struct {
        const char* text;
        K kind;
        bool older;
        const char* result;
    } table[] = {
        {"<a name = \"x\"/>", K::KelnetSms, false, "<a name=\"x\"/>"},
        {"a  =  b", K::KelnetModbus, false, "a = b"}, // one blank a side and occurrence
        {"1 = A; 2= B", K::VXnet, false, "1=A; 2=B"},
        {"100% ä", K::KelnetModbus, true, "100% ä"},
        {"100% ä", K::VXnet, false, "100%25 ä"},
        {"100% äÄöÖåÅ ü", K::VXnet, true, "100%2525 %E4%C4%F6%D6%E5%C5 ü"},
    };
    for (const auto& row : table)
        EXPECT_EQ(RewriteDescriptionText(U(row.text), row.kind, row.older), U(row.result))
            << row.text;
}

// Compares raw bytes, since a comparison of decoded text would miss a changed encoding. The
// letters outside ASCII are therefore written as byte escapes: "ä" is C3 A4 in UTF-8 and E4 in
// ISO-8859-1.
TEST(DescriptionRewrite, TheFileKeepsItsEncoding) {
    vxtest::TempFolder folder("rewrite");
    // The row without a declaration is read as UTF-8 and keeps its CR LF; the row with a
    // byte-order mark must get the mark back.
    const struct {
        const char* name;
        std::string before;
        DescriptionKind kind;
        bool older;
        std::string after;
    } table[] = {
        {"utf8.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a n = \"L\xc3\xa4mp\xc3\xb6\"/>\n",
         DescriptionKind::KelnetModbus, false,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a n=\"L\xc3\xa4mp\xc3\xb6\"/>\n"},
        {"none.xml", "<a n = \"\xc3\xbc 5%\"/>\r\n", DescriptionKind::VXnet, false,
         "<a n=\"\xc3\xbc 5%25\"/>\r\n"},
        {"latin.xml", "<?xml version='1.0' encoding='ISO-8859-1'?><a n = \"L\xe4mp\xf6\"/>",
         DescriptionKind::KelnetSms, false,
         "<?xml version='1.0' encoding='ISO-8859-1'?><a n=\"L\xe4mp\xf6\"/>"},
        {"bom.xml", "\xef\xbb\xbf<a n = \"\xc3\xa4\"/>", DescriptionKind::VXnet, true,
         "\xef\xbb\xbf<a n=\"%E4\"/>"},
    };
    for (const auto& row : table) {
        const std::string path = folder.file(row.name);
        vxtest::writeFile(path, row.before);
        QString error;
        EXPECT_TRUE(
            RewriteDescriptionFile(QString::fromStdString(path), row.kind, row.older, &error))
            << row.name << ": " << error.toStdString();
        EXPECT_EQ(vxtest::readFile(path), row.after) << row.name;
    }
}

// Covers a file that cannot be opened and one whose bytes break its declared encoding.
TEST(DescriptionRewrite, FailuresNameTheFileAndLeaveItAsItWas) {
    vxtest::TempFolder folder("rewrite");
    const QString missing = QString::fromStdString(folder.file("none.xml"));
    QString error;
    EXPECT_FALSE(RewriteDescriptionFile(missing, DescriptionKind::VXnet, false, &error));
    EXPECT_TRUE(error.startsWith("Tiedoston " + missing + U(" muokkaus epäonnistui: ")))
        << error.toStdString();

    const std::string bad = folder.file("bad.xml");
    // E4 starts a three-byte sequence in UTF-8, and the quote after it cannot continue one, so
    // decoding fails before anything is written.
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a n = \"\xe4\"/>";
    vxtest::writeFile(bad, text);
    EXPECT_FALSE(
        RewriteDescriptionFile(QString::fromStdString(bad), DescriptionKind::VXnet, false, &error));
    EXPECT_TRUE(error.contains("UTF-8")) << error.toStdString();
    EXPECT_EQ(vxtest::readFile(bad), text);
}

} // namespace

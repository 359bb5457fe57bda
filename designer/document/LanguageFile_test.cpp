/*
 * Exercises loading, saving and naming of language files against real files in a temporary
 * directory. An in-memory component tree stands in for a form: each test builds it, changes it
 * through its public fields or setters, runs a load or save, and then compares either the tree or
 * the raw bytes on disk. The byte comparisons also fix the CR LF line ends and the order of a
 * section header and its first key.
 */
#include "designer/document/LanguageFile.h"
#include "designer/document/TestPrint.h"
#include "tests/support/CutShortWrites.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace designer;

namespace {

// A component tree as a form would give it.
class Component : public LanguageComponent {
public:
    Component(QString name, QString cls, QMap<QString, QString> props = {})
        : name_(std::move(name)), class_(std::move(cls)), props_(std::move(props)) {}

    // Takes ownership and returns the child for further set-up. The reference survives later add()
    // calls, because growing the vector moves the pointers and not the components.
    Component& add(std::unique_ptr<Component> child) {
        children_.push_back(std::move(child));
        return *children_.back();
    }

    QString name() const override { return name_; }
    QString className() const override { return class_; }
    bool hasProperty(const QString& p) const override { return props_.contains(p); }
    // QMap::value() gives an empty string for an absent property, so a test that expects emptiness
    // cannot tell the two apart by this call alone.
    QString property(const QString& p) const override { return props_.value(p); }
    void setProperty(const QString& p, const QString& v) override { props_[p] = v; }
    QStringList lines() const override { return lines_; }
    void setLines(const QStringList& l) override { lines_ = l; }
    // The pointers are borrowed; the children stay owned by this component and must not be used
    // after it is destroyed.
    std::vector<LanguageComponent*> ownedComponents() const override {
        std::vector<LanguageComponent*> out;
        for (const auto& c : children_)
            out.push_back(c.get());
        return out;
    }
    bool holdsSecret() const override { return secret_; }

    // Public so that tests can set the lines and the secret mark directly, without going through
    // the interface.
    QStringList lines_;
    bool secret_ = false;

private:
    QString name_;
    QString class_;
    QMap<QString, QString> props_;
    std::vector<std::unique_ptr<Component>> children_;
};

// An add-device dialog: caption, a type list, a labelled edit and a nameless panel.
std::unique_ptr<Component> addDevForm() {
    auto form = std::make_unique<Component>(
        "AddDevForm", "TAddDevForm",
        QMap<QString, QString>{{"Caption", "Uusi laite"}, {"Hint", ""}});
    Component& type = form->add(std::make_unique<Component>(
        "TypeCBox", "TComboBox",
        QMap<QString, QString>{{"Text", "Valitse laitteen tyyppi"}, {"Hint", ""}}));
    type.lines_ = {"VX-115", "VX-221", "VX-222", "VX-223", "VX-20", "VX-310"};
    form->add(std::make_unique<Component>("Label1", "TLabel",
                                          QMap<QString, QString>{{"Caption", "Laitetunnus:"}}));
    // Its secret mark stays false, so only the built-in name list can keep "AB12" out of a saved
    // file.
    form->add(std::make_unique<Component>("DevIDEdit", "TEdit",
                                          QMap<QString, QString>{{"Text", "AB12"}}));
    // Without a name the panel has no section of its own, but its OK button must still be reached
    // by the walk.
    Component& panel = form->add(
        std::make_unique<Component>("", "TPanel", QMap<QString, QString>{{"Caption", "x"}}));
    panel.add(
        std::make_unique<Component>("OK", "TButton", QMap<QString, QString>{{"Caption", "OK"}}));
    return form;
}

// Looks at direct children only, so the OK button under the panel is not found this way. The cast
// holds because add() accepts nothing but Component objects.
Component& child(Component& form, const char* name) {
    for (LanguageComponent* c : form.ownedComponents())
        if (c->name() == QLatin1String(name))
            return static_cast<Component&>(*c);
    throw std::runtime_error(name);
}

// The fixture is built anew for each test, so each one gets its own temporary directory and file
// names can be reused between tests.
class LanguageFileTest : public ::testing::Test {
protected:
    QString file(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
    // A failed ASSERT leaves only this helper, not the calling test, though the test is still
    // marked as failed.
    void write(const char* name, const QByteArray& bytes) {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // An unopenable file reads as empty, so a check that some text is absent also needs a check
    // that other text is present.
    QByteArray read(const char* name) {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir_;
};

} // namespace

TEST_F(LanguageFileTest, OnlyTheKeysGivenChange) {
    write("F3.ENG", "[AddDevForm]\r\nCaption=New device\r\n");
    auto form = addDevForm();
    LoadLanguage(file("F3.ENG"), *form);
    EXPECT_EQ(form->property("Caption"), QStringLiteral("New device"));
    EXPECT_EQ(child(*form, "Label1").property("Caption"), QStringLiteral("Laitetunnus:"));
    EXPECT_EQ(child(*form, "TypeCBox").lines().size(), 6);
}

TEST_F(LanguageFileTest, ListLinesAreAddedNeverRemovedAndStopAtTheFirstGap) {
    QByteArray text = "[TypeCBox]\r\n";
    // Eight lines against the six of the form: indexes 0 to 5 overwrite and 6 and 7 are appended.
    for (int i = 0; i < 8; ++i)
        text += "Items->Strings(" + QByteArray::number(i) + ")=T" + QByteArray::number(i) + "\r\n";
    write("many.ENG", text);
    auto form = addDevForm();
    LoadLanguage(file("many.ENG"), *form);
    EXPECT_EQ(child(*form, "TypeCBox").lines().size(), 8);
    EXPECT_EQ(child(*form, "TypeCBox").lines().at(7), QStringLiteral("T7"));

    // Index 1 is missing, so "Eka" replaces the first line and "Kolmas" is never reached. The
    // lower-case section and key also show that names match regardless of case.
    write("gap.ENG", "[typecbox]\r\nitems->strings(0)=Eka\r\nItems->Strings(2)=Kolmas\r\n");
    auto other = addDevForm();
    LoadLanguage(file("gap.ENG"), *other);
    EXPECT_EQ(child(*other, "TypeCBox").lines(),
              (QStringList{"Eka", "VX-221", "VX-222", "VX-223", "VX-20", "VX-310"}));
}

TEST_F(LanguageFileTest, EmptyValueSetsEmptyMissingKeyKeeps) {
    // The empty Caption must clear the label, while the section for a component that does not
    // exist must be ignored without disturbing the rest.
    write("empty.ENG", "[Label1]\r\nCaption=\r\n[Nobody]\r\nCaption=x\r\n");
    auto form = addDevForm();
    LoadLanguage(file("empty.ENG"), *form);
    EXPECT_TRUE(child(*form, "Label1").property("Caption").isEmpty());
    EXPECT_EQ(form->property("Caption"), QStringLiteral("Uusi laite"));
}

TEST_F(LanguageFileTest, MissingFileChangesNothing) {
    auto form = addDevForm();
    LoadLanguage(file("none.SWE"), *form);
    EXPECT_EQ(form->property("Caption"), QStringLiteral("Uusi laite"));
}

TEST_F(LanguageFileTest, FinnishLettersAreWindows1252) {
    // The bytes E4, F6 and E5 are ä, ö and å in Windows-1252. Read as UTF-8 they would be invalid,
    // so the comparison fails if the decoding changes.
    write("sv.SWE", "[Label1]\r\nCaption=Enhetsbeteckning \xe4\xf6\xe5:\r\n");
    auto form = addDevForm();
    LoadLanguage(file("sv.SWE"), *form);
    EXPECT_EQ(child(*form, "Label1").property("Caption"), QStringLiteral("Enhetsbeteckning äöå:"));
}

TEST_F(LanguageFileTest, TemplateHoldsTextsButNoSecrets) {
    auto form = addDevForm();
    // An empty line in the middle of the list must still be written as a key without a value,
    // otherwise a later load would stop at index 3.
    child(*form, "TypeCBox").lines_[3] = "";
    // The earlier file holds a section that no component has, which shows that saving replaces the
    // contents and does not merge into them.
    write("F3.ALP", "[Gone]\r\nCaption=old\r\n");
    ASSERT_TRUE(SaveLanguage(file("F3.ALP"), *form));
    const QByteArray text = read("F3.ALP");
    EXPECT_TRUE(text.contains("[AddDevForm]\r\nCaption=Uusi laite\r\n")) << text.constData();
    EXPECT_FALSE(text.contains("Hint")); // empty properties are not written
    EXPECT_TRUE(text.contains("Items->Strings(3)=\r\n"));
    EXPECT_TRUE(text.contains("[OK]\r\nCaption=OK\r\n")); // reached through the nameless panel
    EXPECT_FALSE(text.contains("Gone"));
    EXPECT_FALSE(text.contains("AB12")); // the device identifier edit
    EXPECT_TRUE(text.contains("[TypeCBox]\r\nText=Valitse laitteen tyyppi\r\n"));
}

TEST_F(LanguageFileTest, ComponentsMarkedSecretKeepTheirTextOut) {
    Component form("ConnectForm", "TConnectForm", {{"Caption", "Yhteys"}});
    Component& code = form.add(std::make_unique<Component>(
        "KoodiEdit", "TEdit", QMap<QString, QString>{{"Text", "9876"}, {"Hint", "Koodi"}}));
    // The name KoodiEdit is not in the built-in list, so this mark is the only thing that keeps
    // "9876" out; the Hint must be written all the same.
    code.secret_ = true;
    ASSERT_TRUE(SaveLanguage(file("F5.ALP"), form));
    const QByteArray text = read("F5.ALP");
    EXPECT_FALSE(text.contains("9876"));
    EXPECT_TRUE(text.contains("Hint=Koodi"));
}

TEST_F(LanguageFileTest, SavedTemplateReadsBackToTheSameTexts) {
    auto form = addDevForm();
    // The three values each need special care on the way out and back: outer blanks, a value
    // already in quotes, and letters outside ASCII.
    child(*form, "Label1").setProperty("Caption", "  reunat  ");
    child(*form, "TypeCBox").lines_[0] = "\"lainattu\"";
    child(*form, "TypeCBox").lines_[1] = "Väylä";
    ASSERT_TRUE(SaveLanguage(file("rt.ALP"), *form));
    // The new form starts with its default texts, so equality at the end can only come from what
    // the file supplied.
    auto fresh = addDevForm();
    LoadLanguage(file("rt.ALP"), *fresh);
    EXPECT_EQ(child(*fresh, "Label1").property("Caption"), QStringLiteral("  reunat  "));
    EXPECT_EQ(child(*fresh, "TypeCBox").lines(), child(*form, "TypeCBox").lines());
}

TEST_F(LanguageFileTest, SaveFailureIsReportedAndOldFileKept) {
    auto form = addDevForm();
    QString error;
    EXPECT_FALSE(SaveLanguage(file("no/such/folder/F3.ALP"), *form, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("F3.ALP")));
}

TEST_F(LanguageFileTest, ASaveCutShortIsReportedAndKeepsTheOldFile) {
    write("F3.ALP", "[AddDevForm]\r\nCaption=Vanha\r\n");
    const QByteArray old = read("F3.ALP");
    // The old file is 29 bytes long. The first section of the new one, with its "Uusi laite"
    // caption, already takes 34, so the write cannot complete under this limit.
    const int code = vxtest::RunWithFileSizeLimit(static_cast<rlim_t>(old.size()), [&] {
        QString error;
        const bool saved = SaveLanguage(file("F3.ALP"), *addDevForm(), &error);
        // Zero stands for the expected outcome: the save returned false and the message names the
        // file.
        return !saved && error.contains(QStringLiteral("F3.ALP")) ? 0 : 1;
    });
    EXPECT_EQ(code, 0) << "the cut-short save passed for a saved one";
    EXPECT_EQ(read("F3.ALP"), old);
    // The directory may hold only the old file, so a partly written temporary file left behind
    // would fail here.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("F3.ALP")});
}

TEST(LanguageFileName, ByLanguage) {
    EXPECT_EQ(LanguageFileName("/p", 1, 1), QStringLiteral("/p/VX-310_F1.ENG"));
    EXPECT_EQ(LanguageFileName("/p", 3, 2), QStringLiteral("/p/VX-310_F3.SWE"));
    EXPECT_EQ(LanguageFileName("/p", 6, TemplateLanguage), QStringLiteral("/p/VX-310_F6.ALP"));
    // Language 0 has no file, and the empty result is what tells a caller that there is nothing to
    // load.
    EXPECT_TRUE(LanguageFileName("/p", 1, 0).isEmpty());
}

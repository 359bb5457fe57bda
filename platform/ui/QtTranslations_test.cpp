/*
 * Checks that installing a language changes the texts Qt itself puts on message-box buttons, and
 * that the numeric language setting maps to a language. The button text is read from a newly built
 * box after an installation, so it shows the translation in force at that moment. The installed
 * translation belongs to the whole application, which is why the fixture goes back to English
 * after each test.
 */
#include "platform/ui/QtTranslations.h"

#include "tests/support/QtTestApplication.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>

using namespace platform::ui;

namespace {

QString yesButtonText() {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text();
}

class QtTranslationsTest : public ::testing::Test {
protected:
    void TearDown() override { InstallQtTranslations(Language::English); }
};

} // namespace

TEST_F(QtTranslationsTest, FinnishTurnsQtsOwnButtonsFinnishAndEnglishTurnsThemBack) {
    ASSERT_TRUE(InstallQtTranslations(Language::Finnish));
    EXPECT_EQ(QtTranslationsLanguage(), Language::Finnish);
    EXPECT_EQ(yesButtonText(), QString::fromUtf8("&Kyllä"));

    ASSERT_TRUE(InstallQtTranslations(Language::English));
    EXPECT_EQ(QtTranslationsLanguage(), Language::English);
    EXPECT_EQ(yesButtonText(), "&Yes");
}

TEST_F(QtTranslationsTest, ALanguageWithoutATranslationLeavesQtsTextsEnglish) {
    ASSERT_TRUE(InstallQtTranslations(Language::Finnish));
    const bool found = InstallQtTranslations(Language::Swedish);
    EXPECT_EQ(QtTranslationsLanguage(), Language::Swedish);
    // Debian ships no Swedish catalogue of Qt's widgets: the Finnish one must not stay behind.
    if (!found) {
        EXPECT_EQ(yesButtonText(), "&Yes");
    } else {
        // With a Swedish translation present the exact word is left open; only the Finnish text is
        // ruled out.
        EXPECT_NE(yesButtonText(), QString::fromUtf8("&Kyllä"));
    }
}

TEST(LanguageFromSettingTest, MapsTheDesignersLanguageNumbers) {
    // 3 and -1 lie on either side of the known range 0 to 2, and both fall back to Finnish.
    const std::pair<int, Language> cases[] = {{0, Language::Finnish},
                                              {1, Language::English},
                                              {2, Language::Swedish},
                                              {3, Language::Finnish},
                                              {-1, Language::Finnish}};
    for (const auto& [setting, language] : cases) {
        EXPECT_EQ(LanguageFromSetting(setting), language) << setting;
    }
}

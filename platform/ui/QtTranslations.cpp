/*
 * Installs Qt's own texts in the chosen language and remembers that language for others to ask.
 * InstallQtTranslations removes the old translator, records the language, then loads and installs
 * the new one, which this file owns.
 */
#include "platform/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <atomic>
#include <memory>

namespace platform::ui {

namespace {

std::atomic<Language> installedLanguage{Language::Finnish};

std::unique_ptr<QTranslator>& installedTranslator() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

const char* localeName(Language language) {
    switch (language) {
    case Language::Finnish:
        return "fi";
    case Language::Swedish:
        return "sv";
    case Language::English:
        break;
    }
    return "en";
}

// qtbase_xx holds the widgets' texts; the older catalogue qt_xx pulls it in where it exists.
std::unique_ptr<QTranslator> loadTranslator(Language language) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const QLocale locale(QString::fromLatin1(localeName(language)));
    for (const char* catalogue : {"qtbase", "qt"}) {
        auto translator = std::make_unique<QTranslator>();
        // A catalogue counts only if it really translates "Cancel"; otherwise the next one is
        // tried.
        if (translator->load(locale, QString::fromLatin1(catalogue), QStringLiteral("_"), folder) &&
            !translator->isEmpty() &&
            !translator->translate("QPlatformTheme", "Cancel").isEmpty()) {
            return translator;
        }
    }
    return nullptr;
}

} // namespace

bool InstallQtTranslations(Language language) {
    auto& translator = installedTranslator();
    // The application holds a plain pointer, so the translator must be removed before it is
    // destroyed.
    if (translator) {
        QCoreApplication::removeTranslator(translator.get());
        translator.reset();
    }
    // Recorded before loading, so the language changes even when no catalogue is found and false
    // is returned.
    installedLanguage = language;
    // Qt's built-in texts are already English.
    if (language == Language::English) {
        return true;
    }
    translator = loadTranslator(language);
    if (!translator) {
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    return true;
}

Language QtTranslationsLanguage() {
    return installedLanguage;
}

Language LanguageFromSetting(int setting) {
    switch (setting) {
    case 1:
        return Language::English;
    case 2:
        return Language::Swedish;
    default:
        return Language::Finnish;
    }
}

} // namespace platform::ui

#pragma once

// Qt's own texts (the standard buttons of message boxes, the file dialogs) in the program's
// language, from the translations Qt ships (/usr/share/qt6/translations on Debian). The suite's
// own texts are not touched.

namespace platform::ui {

enum class Language { Finnish, English, Swedish };

// Installs Qt's translation for the language in the running application, in place of any
// installed before. English needs none. Returns false when the language's translation was not
// found; Qt's texts are then English.
bool InstallQtTranslations(Language language);

// The language last installed (Finnish before any): texts of the message-box facade follow it.
Language QtTranslationsLanguage();

// 0 Finnish, 1 English, 2 Swedish, as the designer's language setting; anything else is Finnish.
Language LanguageFromSetting(int setting);

} // namespace platform::ui

// Which catalog the settings window speaks from. Its texts are written in Japanese, as the
// Windows dialog's are, so gettext's own fallback (the text as written, in the C locale or in
// a language without a catalog) would give Japanese to everyone: the window therefore chooses
// itself, Japanese for a Japanese messages locale and English for every other.
#pragma once

#include <string_view>

namespace mirukiwa {

enum class Language { English, Japanese };

// The language for gettext's inputs: LANGUAGE (a colon-separated list, which gettext honours
// only when the messages locale is not C or POSIX) and the messages locale's name as
// setlocale reports it. The first of LANGUAGE's entries that names Japanese or English decides,
// then the locale.
Language ChooseLanguage(std::string_view languageList, std::string_view messagesLocale);

// Sets the process up so that gettext reads the chosen catalog: the text domain bound to
// `localeDir`, UTF-8 out, and for English the English catalog even where the locale is C.
// Call after setlocale(LC_ALL, "").
Language UseCatalog(const char* localeDir);

}  // namespace mirukiwa

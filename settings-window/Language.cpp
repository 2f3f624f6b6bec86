// The settings window's choice of catalog.
#include "Language.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace mirukiwa {
namespace {

constexpr char Domain[] = "mirukiwa-settings";

bool NamesLanguage(std::string_view name, std::string_view language) {
  return name.substr(0, language.size()) == language &&
         (name.size() == language.size() || name[language.size()] == '_' ||
          name[language.size()] == '.' || name[language.size()] == '@');
}

bool IsPlainLocale(std::string_view locale) {
  return locale.empty() || locale == "C" || locale == "POSIX";
}

}  // namespace

Language ChooseLanguage(std::string_view languageList, std::string_view messagesLocale) {
  if (!IsPlainLocale(messagesLocale)) {
    while (!languageList.empty()) {
      const size_t colon = languageList.find(':');
      const std::string_view entry = languageList.substr(0, colon);
      if (NamesLanguage(entry, "ja")) return Language::Japanese;
      if (NamesLanguage(entry, "en")) return Language::English;
      languageList = colon == std::string_view::npos ? "" : languageList.substr(colon + 1);
    }
  }
  return NamesLanguage(messagesLocale, "ja") ? Language::Japanese : Language::English;
}

Language UseCatalog(const char* localeDir) {
  const char* list = std::getenv("LANGUAGE");
  const char* locale = std::setlocale(LC_MESSAGES, nullptr);
  const Language language = ChooseLanguage(list ? list : "", locale ? locale : "");
  // gettext looks nothing up in the C and POSIX locales; in C.UTF-8 it does, and LANGUAGE then
  // names the catalog. Only the messages category changes: numbers and the rest stay the
  // user's.
  if (language == Language::English && IsPlainLocale(locale ? locale : "")) {
    std::setlocale(LC_MESSAGES, "C.UTF-8");
  }
  setenv("LANGUAGE", language == Language::Japanese ? "ja" : "en", 1);
  bindtextdomain(Domain, localeDir);
  bind_textdomain_codeset(Domain, "UTF-8");
  textdomain(Domain);
  return language;
}

}  // namespace mirukiwa

// The locale on POSIX systems, as the environment names it: the language of the messages, as
// gettext would choose it, the charset of the arguments and file names (the terminal's), and
// strerror's words for an error.
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "charset/charset.hpp"
#include "platform/locale.hpp"
#include "platform/terminal_posix.hpp"

TerminalCharset& Charset() {
  static TerminalCharset charset;
  return charset;
}

bool LocaleSpeaksUtf8() {
  return std::strcmp(Charset().codeset, "UTF-8") == 0;
}

std::string Converted(std::string_view text, const std::string& to, const char* from) {
  iconv_t converter = iconv_open(to.c_str(), from);
  if (!Opened(converter)) return std::string(text);
  std::string out;
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  while (inLeft > 0) {
    char buffer[4096];
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t result = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += '?';
      ++in;
      --inLeft;
    }
  }
  iconv_close(converter);
  return out;
}

namespace {

// The locale's name, as gettext takes the messages' one: the first of LC_ALL, LC_MESSAGES and
// LANG that is set, and C when none is.
const char* MessagesLocale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "C";
}

// "ru", "ru_RU", "ru_RU.KOI8-R", "ru@..."; a language's name, or a locale's.
bool NamesRussian(std::string_view name) {
  return name.starts_with("ru") && (name.size() == 2 || std::strchr("_.@", name[2]) != nullptr);
}

bool NamesEnglish(std::string_view name) {
  return name.starts_with("en") && (name.size() == 2 || std::strchr("_.@", name[2]) != nullptr);
}

}  // namespace

// LANGUAGE is a list of languages parted by ":", the first one with a translation taken; English
// needs none. gettext passes it over in the C or POSIX locale, but not in C.UTF-8, and when none
// of its languages has one, speaks English rather than fall back on the locale.
bool UserReadsRussian() {
  const std::string_view locale = MessagesLocale();
  const char* languages = std::getenv("LANGUAGE");
  if (!languages || !*languages || locale == "C" || locale == "POSIX") return NamesRussian(locale);
  for (std::string_view rest = languages; !rest.empty();) {
    const std::string_view language = rest.substr(0, rest.find(':'));
    if (NamesRussian(language)) return true;
    if (NamesEnglish(language)) return false;
    rest.remove_prefix(std::min(rest.size(), language.size() + 1));
  }
  return false;
}

bool DecodeSystemCharacter(std::string_view text, std::size_t& i, char32_t& codePoint) {
  if (LocaleSpeaksUtf8()) return DecodeUtf8(text, i, codePoint);
  std::size_t used = 0;
  if (Charset().DecodeOne(text.data() + i, text.size() - i, used, codePoint) !=
      TerminalCharset::Decoded::Character)
    return false;
  i += used;
  return true;
}

std::string SystemErrorText(int code) {
  // The locale's messages and charset, as the user's environment names them, in one locale
  // object made anew from the environment each time and kept for the run: the C library keeps
  // what it loads for a locale anyway. The program itself stays in the C locale.
  static locale_t user = nullptr;
  if (locale_t made = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "", user)) user = made;
  if (!user) return std::strerror(code);
  std::string text = strerror_l(code, user);
  const std::string codeset = nl_langinfo_l(CODESET, user);
  return codeset == "UTF-8" ? text : Converted(text, "UTF-8", codeset.c_str());
}

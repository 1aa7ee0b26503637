// The locale on POSIX systems, as the environment names it: its charset, which the terminal
// speaks and in which the arguments and file names come (terminal_posix.hpp), the language of
// the messages, as gettext would choose it, and strerror's words for an error.
#include <iconv.h>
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

namespace {

// iconv_open's failure, which the interface defines as the value -1 cast to iconv_t.
const auto kNotOpened = reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)

bool Opened(iconv_t converter) {
  return converter != kNotOpened;
}

// UTF-8's, known at compile time: the usual locale converts the menu's bytes through no iconv.
constexpr Cp866Forms kUtf8Forms = [] {
  Cp866Forms forms;
  for (int byte = 0; byte < 256; ++byte)
    forms.size[byte] = static_cast<unsigned char>(
        EncodeUtf8(Cp866ToUnicode(static_cast<unsigned char>(byte)), forms.bytes[byte]));
  return forms;
}();

// The name of the locale whose charset the terminal speaks, as setlocale takes it from the
// environment: the first of LC_ALL, LC_CTYPE and LANG that is set.
std::string_view CharsetLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return {};
}

// "ru_RU.UTF-8", "C.utf8": a name that says its charset is UTF-8 names a UTF-8 locale, or one
// that is not there, where the terminal is taken to speak UTF-8 all the same. Either way the
// locale need not be loaded to be known.
bool NamesUtf8Locale(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  std::string letters;
  for (char c : codeset)
    if (c != '-' && c != '_') letters += c;
  return EqualIgnoringAsciiCase(letters, "utf8");
}

}  // namespace

TerminalCharset::TerminalCharset() : encoder_(kNotOpened), decoder_(kNotOpened) {
  if (NamesUtf8Locale(CharsetLocaleName())) return;
  if (std::setlocale(LC_CTYPE, "")) {
    const char* name = nl_langinfo(CODESET);
    if (std::strcmp(name, "ANSI_X3.4-1968") != 0 && std::strlen(name) < sizeof codeset_)
      std::memcpy(codeset_, name, std::strlen(name) + 1);
  }
  std::setlocale(LC_CTYPE, "C");
  if (SpeaksUtf8()) return;
  encoder_ = iconv_open(codeset_, "UTF-32LE");
  decoder_ = iconv_open("UTF-32LE", codeset_);
  if (!Opened(encoder_) || !Opened(decoder_)) {
    // A charset iconv does not know: speak UTF-8, the common case, rather than nothing.
    if (Opened(encoder_)) iconv_close(encoder_);
    if (Opened(decoder_)) iconv_close(decoder_);
    encoder_ = decoder_ = kNotOpened;
    std::memcpy(codeset_, "UTF-8", sizeof "UTF-8");
  }
}

bool TerminalCharset::SpeaksUtf8() const {
  return std::strcmp(codeset_, "UTF-8") == 0;
}

const Cp866Forms& TerminalCharset::Forms() {
  if (!Opened(encoder_)) return forms_ ? *forms_ : kUtf8Forms;
  forms_.emplace();
  for (int byte = 0; byte < 256; ++byte)
    EncodeByte(static_cast<unsigned char>(byte));
  iconv_close(encoder_);
  encoder_ = kNotOpened;
  return *forms_;
}

TerminalCharset::Decoded TerminalCharset::DecodeOne(const char* in, std::size_t inSize,
                                                    std::size_t& used, char32_t& codePoint) {
  iconv_t decoder = Decoder();
  iconv(decoder, nullptr, nullptr, nullptr, nullptr);
  char* inPtr = const_cast<char*>(in);
  std::size_t inLeft = inSize;
  unsigned char utf32[4];
  char* outPtr = reinterpret_cast<char*>(utf32);
  std::size_t outLeft = sizeof utf32;
  const std::size_t result = iconv(decoder, &inPtr, &inLeft, &outPtr, &outLeft);
  if (outLeft == 0) {
    codePoint = char32_t{utf32[0]} | char32_t{utf32[1]} << 8 | char32_t{utf32[2]} << 16 |
                char32_t{utf32[3]} << 24;
    used = static_cast<std::size_t>(inPtr - in);
    return Decoded::Character;
  }
  return result == static_cast<std::size_t>(-1) && errno == EINVAL ? Decoded::CutShort
                                                                   : Decoded::NotACharacter;
}

std::size_t TerminalCharset::Decode(const char* in, std::size_t inSize, char* out, bool* lost,
                                    std::size_t& outSize, bool& anyLost) {
  std::size_t used = 0;
  outSize = 0;
  while (used < inSize) {
    std::size_t length = 1;
    char32_t codePoint = 0;
    const Decoded decoded = DecodeOne(in + used, inSize - used, length, codePoint);
    if (decoded == Decoded::CutShort) return used;
    const int byte = decoded == Decoded::Character ? UnicodeToCp866(codePoint) : -1;
    lost[outSize] = byte < 0;
    anyLost = anyLost || byte < 0;
    out[outSize++] = static_cast<char>(byte < 0 ? '?' : byte);
    used += length;
  }
  return used;
}

// Opened by the constructor for another charset; for UTF-8 only once a terminal types.
iconv_t TerminalCharset::Decoder() {
  if (!Opened(decoder_)) decoder_ = iconv_open("UTF-32LE", codeset_);
  return decoder_;
}

void TerminalCharset::EncodeByte(unsigned char byte) {
  char32_t codePoint = Cp866ToUnicode(byte);
  char in[4];
  for (int i = 0; i < 4; ++i)
    in[i] = static_cast<char>(codePoint >> (8 * i));
  char* inPtr = in;
  std::size_t inLeft = sizeof in;
  char* outPtr = forms_->bytes[byte];
  std::size_t outLeft = sizeof forms_->bytes[byte];
  bool converted = iconv(encoder_, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
  forms_->size[byte] =
      static_cast<unsigned char>(converted ? sizeof forms_->bytes[byte] - outLeft : 1);
  if (!converted) forms_->bytes[byte][0] = '?';
}

TerminalCharset& Charset() {
  static TerminalCharset charset;
  return charset;
}

bool LocaleSpeaksUtf8() {
  return Charset().SpeaksUtf8();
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

// The locale on Windows: the user's display language, UTF-8 arguments and names (the entry
// makes them from UTF-16), and FormatMessageW's words for an error.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <string_view>

#include "charset/charset.hpp"
#include "platform/locale.hpp"

bool UserReadsRussian() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_RUSSIAN;
}

bool DecodeSystemCharacter(std::string_view text, std::size_t& i, char32_t& codePoint) {
  return DecodeUtf8(text, i, codePoint);
}

// FormatMessageW's text ends its sentence with a period and a line end, which a message
// after a name does not.
std::string SystemErrorText(int code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words(text ? text : L"", length);
  LocalFree(text);
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' ||
                            words.back() == L' ' || words.back() == L'.'))
    words.pop_back();
  return Utf8FromUtf16(std::wstring_view(words));
}

// CP866, the charset of every text and record the program holds: its table, the conversions of
// one character each way, and the u8"..."_cp866 literal that writes a text once, readably, and
// holds it as CP866 bytes from compile time on.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// Unicode code points of the CP866 bytes 0x80 to 0xFF; the lower half is ASCII.
// Sixteen to a row, as code page tables are laid out.
// clang-format off
inline constexpr char16_t kCp866UpperHalf[128] = {
    u'А', u'Б', u'В', u'Г', u'Д', u'Е', u'Ж', u'З', u'И', u'Й', u'К', u'Л', u'М', u'Н', u'О', u'П',
    u'Р', u'С', u'Т', u'У', u'Ф', u'Х', u'Ц', u'Ч', u'Ш', u'Щ', u'Ъ', u'Ы', u'Ь', u'Э', u'Ю', u'Я',
    u'а', u'б', u'в', u'г', u'д', u'е', u'ж', u'з', u'и', u'й', u'к', u'л', u'м', u'н', u'о', u'п',
    u'░', u'▒', u'▓', u'│', u'┤', u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗', u'╝', u'╜', u'╛', u'┐',
    u'└', u'┴', u'┬', u'├', u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩', u'╦', u'╠', u'═', u'╬', u'╧',
    u'╨', u'╤', u'╥', u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘', u'┌', u'█', u'▄', u'▌', u'▐', u'▀',
    u'р', u'с', u'т', u'у', u'ф', u'х', u'ц', u'ч', u'ш', u'щ', u'ъ', u'ы', u'ь', u'э', u'ю', u'я',
    u'Ё', u'ё', u'Є', u'є', u'Ї', u'ї', u'Ў', u'ў', u'°', u'∙', u'·', u'√', u'№', u'¤', u'■', u'\u00A0',
};
// clang-format on

constexpr char32_t Cp866ToUnicode(unsigned char byte) {
  return byte < 0x80 ? char32_t{byte} : char32_t{kCp866UpperHalf[byte - 0x80]};
}

// The CP866 byte for a code point, or -1 where CP866 has none.
constexpr int UnicodeToCp866(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  for (int i = 0; i < 128; ++i)
    if (kCp866UpperHalf[i] == codePoint) return 0x80 + i;
  return -1;
}

// UTF-8, the charset of the program's sources and of the systems around it. Only well-formed
// UTF-8 is decoded here: the code point that starts at text[i], with i moved past it.
template <class Byte>
constexpr char32_t NextCodePoint(const Byte* text, std::size_t& i) {
  char32_t codePoint = static_cast<unsigned char>(text[i++]);
  int continuations = codePoint >= 0xF0 ? 3 : codePoint >= 0xE0 ? 2 : codePoint >= 0xC0 ? 1 : 0;
  if (continuations) codePoint &= 0x3Fu >> continuations;
  for (; continuations > 0; --continuations)
    codePoint = codePoint << 6 | (static_cast<unsigned char>(text[i++]) & 0x3Fu);
  return codePoint;
}

// Writes the UTF-8 form of a code point; returns how many bytes (1 to 4; every CP866 character
// lies in the Basic Multilingual Plane and takes at most 3, but a CSV's may take 4).
constexpr std::size_t EncodeUtf8(char32_t codePoint, char* out) {
  if (codePoint < 0x80) {
    out[0] = static_cast<char>(codePoint);
    return 1;
  }
  if (codePoint < 0x800) {
    out[0] = static_cast<char>(0xC0 | codePoint >> 6);
    out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 2;
  }
  if (codePoint < 0x10000) {
    out[0] = static_cast<char>(0xE0 | codePoint >> 12);
    out[1] = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | codePoint >> 18);
  out[1] = static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
  out[2] = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
  out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
  return 4;
}

// CP866 text in UTF-8; every CP866 character has a form there.
inline std::string Cp866ToUtf8(std::string_view cp866) {
  std::string utf8;
  for (char byte : cp866) {
    char form[4];
    utf8.append(form, EncodeUtf8(Cp866ToUnicode(static_cast<unsigned char>(byte)), form));
  }
  return utf8;
}

// Writes CP866 text, to its zero byte, with each byte in the form of another charset, then a zero
// byte. form(byte, bytes) writes one byte's form, at most 8 bytes, and returns how many. False
// when the whole does not fit in size bytes.
template <class Form>
bool ConvertCp866(const char* cp866, char* out, std::size_t size, Form form) {
  std::size_t length = 0;
  for (; *cp866 != '\0'; ++cp866) {
    char bytes[8];
    const std::size_t formSize = form(static_cast<unsigned char>(*cp866), bytes);
    if (length + formSize >= size) return false;
    std::memcpy(out + length, bytes, formSize);
    length += formSize;
  }
  out[length] = '\0';
  return true;
}

namespace cp866_literal {

template <std::size_t N>
struct Utf8 {
  char8_t bytes[N]{};
  consteval Utf8(const char8_t (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i)
      bytes[i] = text[i];
  }
};

template <std::size_t N>
consteval std::size_t CodePointCount(const Utf8<N>& text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < N; ++count)
    NextCodePoint(text.bytes, i);
  return count;
}

// Fails to compile (a throw in a constant expression) on a character that CP866 lacks.
template <Utf8 Text>
consteval auto Encode() {
  std::array<char, CodePointCount(Text)> out{};
  std::size_t size = 0;
  for (std::size_t i = 0; i < sizeof Text.bytes;) {
    int byte = UnicodeToCp866(NextCodePoint(Text.bytes, i));
    if (byte < 0) throw "character outside CP866";
    out[size++] = static_cast<char>(byte);
  }
  return out;
}

template <Utf8 Text>
inline constexpr auto kBytes = Encode<Text>();

}  // namespace cp866_literal

// u8"Текст"_cp866: no run-time conversion and no compiler charset option.
template <cp866_literal::Utf8 Text>
constexpr std::string_view operator""_cp866() {
  return {cp866_literal::kBytes<Text>.data(), cp866_literal::kBytes<Text>.size() - 1};
}

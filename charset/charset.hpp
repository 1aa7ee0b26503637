// The charsets the program meets, in one place: CP866, in which every text and record is held;
// CP1251, in which a spreadsheet's plain save on a Russian Windows writes Cyrillic; UTF-8, the
// charset of the sources, of the command line's texts and of the systems around. Their tables,
// one checked UTF-8 decoder and its encoder, the byte classes every layer asks about, caret
// notation, and the u8"..."_cp866 literal that writes a text once, readably, and holds it as
// CP866 bytes from compile time on. Nothing here touches a stream.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// ---------------------------------------------------------------------------------------------
// Byte classes

// ASCII's C0 controls and DEL: what a terminal may take as a command rather than a character.
constexpr bool IsControlByte(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

constexpr bool IsAsciiDigit(int c) {
  return c >= '0' && c <= '9';
}

constexpr bool IsAsciiLetter(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A character as texts are compared case apart, the one fold of the program: Latin and Cyrillic
// letters in lower case, and Ё, ё as е, as Russian readers take them for one letter.
constexpr char32_t FoldedCase(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c >= U'А' && c <= U'Я') return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) c += 0x50;  // Ѐ to Џ: Ё, Є, Ї, Ў among them
  return c == U'ё' ? U'е' : c;
}

// Names and keywords of ASCII, in any case; a byte of another charset is compared as it is.
constexpr bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldedCase(static_cast<unsigned char>(a[i])) !=
        FoldedCase(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A control byte's caret form, as terminals show them: ESC as "^[", DEL as "^?".
constexpr char CaretForm(unsigned char control) {
  return static_cast<char>(control ^ 0x40);
}

// Hands bytes to out (a callable taking a std::string_view) with every byte at which
// needsCaret(bytes, i) holds in caret notation; the runs between go out whole, as they are.
template <class NeedsCaret, class Out>
void InCaretNotation(std::string_view bytes, NeedsCaret needsCaret, Out out) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (!needsCaret(bytes, i)) continue;
    if (i > run) out(bytes.substr(run, i - run));
    const char caret[] = {'^', CaretForm(static_cast<unsigned char>(bytes[i]))};
    out(std::string_view(caret, sizeof caret));
    run = i + 1;
  }
  if (run < bytes.size()) out(bytes.substr(run));
}

// ---------------------------------------------------------------------------------------------
// Code page tables: the Unicode code points of the bytes 0x80 to 0xFF; the lower half is ASCII.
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

// 0x98 is no character of CP1251 and stands as U+FFFD.
inline constexpr char16_t kCp1251UpperHalf[128] = {
    u'Ђ', u'Ѓ', u'‚', u'ѓ', u'„', u'…', u'†', u'‡', u'€', u'‰', u'Љ', u'‹', u'Њ', u'Ќ', u'Ћ', u'Џ',
    u'ђ', u'‘', u'’', u'“', u'”', u'•', u'–', u'—', u'\uFFFD', u'™', u'љ', u'›', u'њ', u'ќ', u'ћ', u'џ',
    u'\u00A0', u'Ў', u'ў', u'Ј', u'¤', u'Ґ', u'¦', u'§', u'Ё', u'©', u'Є', u'«', u'¬', u'\u00AD', u'®', u'Ї',
    u'°', u'±', u'І', u'і', u'ґ', u'µ', u'¶', u'·', u'ё', u'№', u'є', u'»', u'ј', u'Ѕ', u'ѕ', u'ї',
    u'А', u'Б', u'В', u'Г', u'Д', u'Е', u'Ж', u'З', u'И', u'Й', u'К', u'Л', u'М', u'Н', u'О', u'П',
    u'Р', u'С', u'Т', u'У', u'Ф', u'Х', u'Ц', u'Ч', u'Ш', u'Щ', u'Ъ', u'Ы', u'Ь', u'Э', u'Ю', u'Я',
    u'а', u'б', u'в', u'г', u'д', u'е', u'ж', u'з', u'и', u'й', u'к', u'л', u'м', u'н', u'о', u'п',
    u'р', u'с', u'т', u'у', u'ф', u'х', u'ц', u'ч', u'ш', u'щ', u'ъ', u'ы', u'ь', u'э', u'ю', u'я',
};
// clang-format on

constexpr char32_t Cp866ToUnicode(unsigned char byte) {
  return byte < 0x80 ? char32_t{byte} : char32_t{kCp866UpperHalf[byte - 0x80]};
}

// The way back from a code point to its CP866 byte, made from the table above at compile time:
// the upper half's code points lie in a few pages of 256 (Latin-1, Cyrillic, the letter-like
// symbols, the mathematical operators, box drawing), so a character takes two lookups, where a
// scan of the table would take up to 128 comparisons.
namespace cp866_pages {

consteval std::size_t PageCount() {
  bool used[256]{};
  std::size_t count = 1;  // page 0 holds no upper-half byte: what every other page leads to
  for (char16_t codePoint : kCp866UpperHalf)
    if (!used[codePoint >> 8]) {
      used[codePoint >> 8] = true;
      ++count;
    }
  return count;
}

struct Pages {
  // For each page of the Basic Multilingual Plane, its place in bytes (0 where it has none); in
  // bytes, each code point's CP866 byte, 0 where CP866 has none.
  unsigned char pageOf[256]{};
  unsigned char bytes[PageCount()][256]{};
};

consteval Pages MakePages() {
  Pages pages;
  std::size_t made = 1;
  for (std::size_t i = 0; i < 128; ++i) {
    const char16_t codePoint = kCp866UpperHalf[i];
    unsigned char& page = pages.pageOf[codePoint >> 8];
    if (page == 0) page = static_cast<unsigned char>(made++);
    pages.bytes[page][codePoint & 0xFF] = static_cast<unsigned char>(0x80 + i);
  }
  return pages;
}

inline constexpr Pages kPages = MakePages();

}  // namespace cp866_pages

// The CP866 byte for a code point, or -1 where CP866 has none.
constexpr int UnicodeToCp866(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<int>(codePoint);
  if (codePoint > 0xFFFF) return -1;
  const unsigned char page = cp866_pages::kPages.pageOf[codePoint >> 8];
  const unsigned char byte = cp866_pages::kPages.bytes[page][codePoint & 0xFF];
  return byte != 0 ? byte : -1;
}

constexpr char32_t Cp1251ToUnicode(unsigned char byte) {
  return byte < 0x80 ? char32_t{byte} : char32_t{kCp1251UpperHalf[byte - 0x80]};
}

// ---------------------------------------------------------------------------------------------
// UTF-8

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The code point of the UTF-8 character that starts at text[i], with i moved past it. False,
// with both untouched, where the bytes are no well-formed character: a stray continuation byte,
// a character cut short, an over-long form, a surrogate, or a code point past U+10FFFF.
template <class Byte>
constexpr bool DecodeUtf8(const Byte* text, std::size_t size, std::size_t& i, char32_t& decoded) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t length = lead < 0x80   ? 1
                             : lead < 0xC2 ? 0
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                             : lead < 0xF5 ? 4
                                           : 0;
  if (length == 0 || size - i < length) return false;
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  char32_t codePoint = length == 1 ? lead : lead & (0x7Fu >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return false;
    codePoint = codePoint << 6 | (next & 0x3Fu);
  }
  if (codePoint < kLeast[length] || codePoint > 0x10FFFF ||
      (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return false;
  decoded = codePoint;
  i += length;
  return true;
}

constexpr bool DecodeUtf8(std::string_view text, std::size_t& i, char32_t& decoded) {
  return DecodeUtf8(text.data(), text.size(), i, decoded);
}

constexpr bool IsUtf8(std::string_view text) {
  char32_t codePoint = 0;
  for (std::size_t i = 0; i < text.size();)
    if (!DecodeUtf8(text, i, codePoint)) return false;
  return true;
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

inline void AppendUtf8(std::string& utf8, char32_t codePoint) {
  char form[4];
  utf8.append(form, EncodeUtf8(codePoint, form));
}

// ---------------------------------------------------------------------------------------------
// UTF-16

// The code point of the UTF-16 character whose first unit is unitAt(i), of count units, with i
// moved past it. False, with both untouched, where the unit is a surrogate without its partner.
template <class UnitAt>
constexpr bool DecodeUtf16(UnitAt unitAt, std::size_t count, std::size_t& i, char32_t& decoded) {
  const char32_t unit = unitAt(i);
  if (unit < 0xD800 || unit > 0xDFFF) {
    decoded = unit;
    ++i;
    return true;
  }
  if (unit >= 0xDC00 || i + 1 >= count) return false;
  const char32_t low = unitAt(i + 1);
  if (low < 0xDC00 || low > 0xDFFF) return false;
  decoded = 0x10000 + ((unit - 0xD800) << 10 | (low - 0xDC00));
  i += 2;
  return true;
}

// UTF-16, as Windows' wide strings hold it, in UTF-8; a surrogate without its pair stands as
// U+FFFD.
template <class Unit>
std::string Utf8FromUtf16(std::basic_string_view<Unit> units) {
  const auto unitAt = [&](std::size_t k) { return char32_t{static_cast<char16_t>(units[k])}; };
  std::string utf8;
  for (std::size_t i = 0; i < units.size();) {
    char32_t c = kReplacementCharacter;
    if (!DecodeUtf16(unitAt, units.size(), i, c)) ++i;
    AppendUtf8(utf8, c);
  }
  return utf8;
}

// CP866 text in UTF-8; every CP866 character has a form there.
inline std::string Cp866ToUtf8(std::string_view cp866) {
  std::string utf8;
  for (char byte : cp866)
    AppendUtf8(utf8, Cp866ToUnicode(static_cast<unsigned char>(byte)));
  return utf8;
}

// UTF-8 text in CP866; a character that CP866 lacks, or a byte that is no character, as "?".
inline std::string Utf8AsCp866(std::string_view utf8) {
  std::string cp866;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t codePoint = 0;
    const int byte = DecodeUtf8(utf8, i, codePoint) ? UnicodeToCp866(codePoint) : (++i, -1);
    cp866 += static_cast<char>(byte < 0 ? '?' : byte);
  }
  return cp866;
}

// ---------------------------------------------------------------------------------------------
// Text that a message shows, whatever it holds

// Characters that change or hide the text around them although they show nothing themselves:
// the soft hyphen, the bidirectional marks, embeddings, overrides and isolates, the zero-width
// ones, the line and paragraph separators, the byte-order mark and the interlinear annotations.
constexpr bool IsHidingCharacter(char32_t c) {
  return c == 0xAD || c == 0x61C || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
         (c >= 0xFFF9 && c <= 0xFFFB);
}

// "\xHH" for each byte, as a message shows bytes that make no character.
inline std::string HexBytes(std::string_view bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string shown;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    shown += {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0xF]};
  }
  return shown;
}

// UTF-8 text as a message shows it, so that nothing in it can drive the terminal or hide the
// message's own text: every C0 control and DEL in caret notation ("^[", "^M"), every byte that is
// no well-formed character, and every C1 control, as "\xHH", and a character that hides text as
// "\uHHHH"; everything else as it is.
inline std::string TextForMessage(std::string_view utf8) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string shown;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t start = i;
    char32_t c = 0;
    if (!DecodeUtf8(utf8, i, c)) {
      shown += HexBytes(utf8.substr(i++, 1));
    } else if (c < 0x80 && IsControlByte(static_cast<unsigned char>(c))) {
      shown += {'^', CaretForm(static_cast<unsigned char>(c))};
    } else if (c >= 0x80 && c < 0xA0) {
      shown += HexBytes(utf8.substr(start, i - start));
    } else if (IsHidingCharacter(c)) {
      shown += {'\\',
                'u',
                kDigits[c >> 12 & 0xF],
                kDigits[c >> 8 & 0xF],
                kDigits[c >> 4 & 0xF],
                kDigits[c & 0xF]};
    } else {
      shown += utf8.substr(start, i - start);
    }
  }
  return shown;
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

// ---------------------------------------------------------------------------------------------
// u8"Текст"_cp866: no run-time conversion and no compiler charset option.

namespace cp866_literal {

template <std::size_t N>
struct Utf8 {
  char8_t bytes[N]{};
  consteval Utf8(const char8_t (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i)
      bytes[i] = text[i];
  }
};

// Evaluated only at compile time, where a throw fails the literal's build.
constexpr char32_t NextCharacter(const char8_t* text, std::size_t size, std::size_t& i) {
  char32_t codePoint = 0;
  if (!DecodeUtf8(text, size, i, codePoint)) throw "not UTF-8";
  return codePoint;
}

template <std::size_t N>
consteval std::size_t CharacterCount(const Utf8<N>& text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < N; ++count)
    NextCharacter(text.bytes, N, i);
  return count;
}

template <Utf8 Text>
consteval auto Encode() {
  std::array<char, CharacterCount(Text)> out{};
  std::size_t size = 0;
  for (std::size_t i = 0; i < sizeof Text.bytes;) {
    const int byte = UnicodeToCp866(NextCharacter(Text.bytes, sizeof Text.bytes, i));
    if (byte < 0) throw "character outside CP866";
    out[size++] = static_cast<char>(byte);
  }
  return out;
}

template <Utf8 Text>
inline constexpr auto kBytes = Encode<Text>();

}  // namespace cp866_literal

template <cp866_literal::Utf8 Text>
constexpr std::string_view operator""_cp866() {
  return {cp866_literal::kBytes<Text>.data(), cp866_literal::kBytes<Text>.size() - 1};
}

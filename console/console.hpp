// The program's only way to the console: its texts out, the three reads in, the screen clear
// and the key wait. Everything that passes through here is CP866; a terminal's own charset is
// dealt with by the platform file and nowhere else.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// ---------------------------------------------------------------------------------------------
// CP866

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

namespace cp866_literal {

template <std::size_t N>
struct Utf8 {
  char8_t bytes[N]{};
  consteval Utf8(const char8_t (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i)
      bytes[i] = text[i];
  }
};

constexpr bool IsContinuation(char8_t byte) {
  return (byte & 0xC0) == 0x80;
}

template <std::size_t N>
consteval std::size_t CodePointCount(const Utf8<N>& text) {
  std::size_t count = 0;
  for (char8_t byte : text.bytes)
    count += IsContinuation(byte) ? 0 : 1;
  return count;
}

// Fails to compile (a throw in a constant expression) on a character that CP866 lacks.
template <Utf8 Text>
consteval auto Encode() {
  std::array<char, CodePointCount(Text)> out{};
  std::size_t size = 0;
  for (std::size_t i = 0; i < sizeof Text.bytes;) {
    char32_t codePoint = Text.bytes[i++];
    int continuations = codePoint >= 0xF0 ? 3 : codePoint >= 0xE0 ? 2 : codePoint >= 0xC0 ? 1 : 0;
    if (continuations) codePoint &= 0x3F >> continuations;
    for (; continuations > 0; --continuations)
      codePoint = codePoint << 6 | (Text.bytes[i++] & 0x3F);
    int byte = UnicodeToCp866(codePoint);
    if (byte < 0) throw "character outside CP866";
    out[size++] = static_cast<char>(byte);
  }
  return out;
}

template <Utf8 Text>
inline constexpr auto kBytes = Encode<Text>();

}  // namespace cp866_literal

// u8"Текст"_cp866: the text written once, readable, in the source, held as CP866 bytes from
// compile time on (no run-time conversion, no compiler charset option).
template <cp866_literal::Utf8 Text>
constexpr std::string_view operator""_cp866() {
  return {cp866_literal::kBytes<Text>.data(), cp866_literal::kBytes<Text>.size() - 1};
}

// ---------------------------------------------------------------------------------------------
// Output. Buffered here and flushed before any read has to wait, so a prompt stands on the
// screen while the operator types and a piped session makes few system calls.

void Write(std::string_view text);
// Bytes that came from a record: on a terminal a control byte is shown in caret notation
// ("^[") so that a damaged list file cannot drive the terminal; elsewhere they pass unchanged.
void WriteData(std::string_view bytes);
void WriteNumber(int value);
void FlushOutput();

// ---------------------------------------------------------------------------------------------
// Reads. Each skips the six white-space bytes (blank, \t, \n, \v, \f, \r) and nothing else;
// what it does not consume stays for the next read. At the end of input, or once a number
// could not be read, the input is failed and every read fails at once.

// Stores at most width - 1 bytes of the next word and a zero byte (the rest of an over-long
// word is dropped). Returns the length of the word as typed, 0 when it failed and stored nothing.
std::size_t ReadWord(char* field, std::size_t width);
template <std::size_t Width>
std::size_t ReadWord(char (&field)[Width]) {
  return ReadWord(field, Width);
}
// An optional sign and decimal digits that fit an int.
bool ReadNumber(int& value);
bool ReadChar(char& value);
// After a non-number: clears the failed state and drops the rest of that input line, so the
// operator can go on. The end of input stays final.
void RecoverInput();

// ---------------------------------------------------------------------------------------------
// Screen

// A line end, then the screen cleared.
void ClrScr();
// The press-any-key line, then one key from the keyboard itself; standard input is untouched.
void Pause();

// Forgets buffered input and output and the failed state, as at start; for tests.
void ResetConsole();

// ---------------------------------------------------------------------------------------------
// What each platform file provides (console_posix.cpp, console_windows.cpp).
namespace console_platform {

// Fills buffer with up to size CP866 bytes of standard input; 0 at its end.
std::size_t ReadInput(char* buffer, std::size_t size);
// Hands CP866 bytes to standard output, converted where it is a terminal.
void WriteOutput(const char* bytes, std::size_t size);
bool OutputIsTerminal();
// Called after the line end of ClrScr has been buffered.
void ClearScreen();
// Called after the press-any-key line has been buffered.
void WaitForKey();
// A name typed by the operator (CP866), as the system must be given it: in the charset the
// operator typed it in. False when it does not fit in size bytes with its zero byte. Only where
// the system takes names as bytes (POSIX): Windows opens them in UTF-16, made from the CP866.
bool ToTypedCharset(const char* cp866, char* out, std::size_t size);

}  // namespace console_platform

// The menu's only way to the console: its texts out, the three reads in, the screen clear and
// the key wait, all in CP866, on the device the platform gives (console_device.hpp).
#pragma once

#include <cstddef>
#include <string_view>

#include "charset/charset.hpp"
#include "console/output_buffer.hpp"
#include "platform/console_device.hpp"

// ---------------------------------------------------------------------------------------------
// Output. Buffered and flushed before any read has to wait, so a prompt stands on the screen
// while the operator types and a piped session makes few system calls. Write is inline, in
// output_buffer.hpp.

// Bytes that came from a record: on a terminal a control byte but the line feed is shown in
// caret notation ("^[") so that a damaged list file cannot drive the terminal; elsewhere they pass
// unchanged.
void WriteData(std::string_view bytes);
void FlushOutput();
// Why standard output took no more of the session's output, as the system's error code: 0 while
// it takes everything, and 0 too when its reader went away, which is no failure of the session.
int OutputError();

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
// A file name as the operator gives it. Typed at a terminal or a console, it is the rest of the
// line: blanks and empty lines before it skipped, blanks after it dropped, and a pair of quotes
// around it taken off (a name that Windows' "Copy as path" gives), so that a name may hold
// blanks and none of it is left to be taken as a menu choice. Through a pipe it is one word, as
// ReadWord reads it, so that scripts read as they always have. Stores and returns as ReadWord.
std::size_t ReadName(char* field, std::size_t width);
template <std::size_t Width>
std::size_t ReadName(char (&field)[Width]) {
  return ReadName(field, Width);
}
// A field's answer as the operator gives it. Typed at a terminal or a console, it is the rest of
// the line, as a name is: blanks and empty lines before it skipped, blanks inside kept, blanks
// after it dropped, so that "ООО Ромашка" is one customer and not a customer and the next
// field's answer. Through a pipe it is one word, as ReadWord reads it, so that scripts read as
// they always have. Stores and returns as ReadWord.
std::size_t ReadAnswer(char* field, std::size_t width);
template <std::size_t Width>
std::size_t ReadAnswer(char (&field)[Width]) {
  return ReadAnswer(field, Width);
}
// False when the last word or name read held a character typed that CP866 lacks, stored as
// "?": right for a field, but a name so changed would open some other file.
bool LastWordWasExact();
// An optional sign and decimal digits that fit an int.
bool ReadNumber(int& value);
bool ReadChar(char& value);
// After an answer refused (a non-number, or a number that names nothing): clears the failed
// state and drops the rest of that input line, so that the words typed after the answer act on
// nothing and the operator can go on. The end of input stays final.
void RecoverInput();

// ---------------------------------------------------------------------------------------------
// Screen

// A line end, then the screen cleared.
void ClrScr();
// The press-any-key line, then one key from the keyboard itself; standard input is untouched.
void Pause();
// That line, which Pause writes after three line ends; a wait may show it again.
inline constexpr std::string_view kPressAnyKey = u8"Для продолжения нажмите любую клавишу..."_cp866;

// ---------------------------------------------------------------------------------------------
// File names

// A name the operator typed (CP866) as the system must be given it: on POSIX the bytes of the
// charset the operator typed it in, on Windows UTF-8 (opened there in UTF-16). False when it
// does not fit in size bytes with its zero byte.
bool ToSystemName(const char* cp866, char* out, std::size_t size);

// From now on the console speaks to device, which must outlive its use; for tests.
void UseConsoleDevice(const ConsoleDevice& device);
// Forgets buffered input and output, the failed state and what the device remembers, as at
// start; for tests.
void ResetConsole();

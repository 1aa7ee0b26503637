// The program's only way to the console: its texts out, the three reads in, the screen clear
// and the key wait. Everything that passes through here is CP866; a terminal's own charset is
// dealt with by the platform file and nowhere else.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp866.hpp"

// ---------------------------------------------------------------------------------------------
// Output. Buffered here and flushed before any read has to wait, so a prompt stands on the
// screen while the operator types and a piped session makes few system calls.

inline void Write(std::string_view text);
// Bytes that came from a record: on a terminal a control byte is shown in caret notation
// ("^[") so that a damaged list file cannot drive the terminal; elsewhere they pass unchanged.
void WriteData(std::string_view bytes);
// The same with every control byte, a line feed too, in caret notation wherever the output goes:
// a listing that scripts read keeps to one line per record.
void WriteDataAsCarets(std::string_view bytes);
void FlushOutput();

// The output buffer, open to the inline Write: a screen is dozens of short texts, most of them
// of a length known where they are written, and a call apiece would cost more than the copy.
namespace console_buffer {

struct Output {
  char bytes[1 << 16];
  std::size_t size = 0;
};
extern Output output;

// Flushes, then buffers text or, when it is longer than the buffer, hands it on at once.
void WriteAfterFlush(std::string_view text);

}  // namespace console_buffer

inline void Write(std::string_view text) {
  console_buffer::Output& out = console_buffer::output;
  if (text.size() > sizeof out.bytes - out.size) return console_buffer::WriteAfterFlush(text);
  std::memcpy(out.bytes + out.size, text.data(), text.size());
  out.size += text.size();
}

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
// False when the last word read held a character typed that CP866 lacks, stored as "?": right
// for a field, but a name so changed would open some other file.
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

// ---------------------------------------------------------------------------------------------
// The console's far end: the system's own, which each platform file provides (console_posix.cpp,
// console_windows.cpp), or one that tests put in its place.

struct ConsoleDevice {
  // Fills buffer with up to size CP866 bytes of standard input and returns how many; 0 at its
  // end. Where a byte is the "?" of a character typed that CP866 lacks, anyLost is set and
  // lost[i] tells which bytes are; otherwise lost may be left as it was.
  std::size_t (*readInput)(char* buffer, bool* lost, bool& anyLost, std::size_t size);
  // Hands CP866 bytes to standard output, converted where it is a terminal.
  void (*writeOutput)(const char* bytes, std::size_t size);
  bool (*outputIsTerminal)();
  // Called after the line end of ClrScr has been buffered.
  void (*clearScreen)();
  // Called after the press-any-key line has been buffered.
  void (*waitForKey)();
  bool (*toSystemName)(const char* cp866, char* out, std::size_t size);
  // Forgets what the device remembers of the session, as at start.
  void (*reset)();
};

extern const ConsoleDevice kSystemConsole;

// From now on the console speaks to device, which must outlive its use; for tests.
void UseConsoleDevice(const ConsoleDevice& device);
// Forgets buffered input and output, the failed state and what the device remembers, as at
// start; for tests.
void ResetConsole();

// ---------------------------------------------------------------------------------------------
// The command line: the commands that run in place of the menu when the program is given
// arguments. They hold their texts in UTF-8 and speak to the streams directly; how the arguments
// arrive, which language the user reads and what each stream takes differs between the systems,
// and each platform file deals with it in a section of its own.

// Russian when the user's language is: on POSIX the first of LC_ALL, LC_MESSAGES and LANG that
// is set begins with "ru"; on Windows the user's display language.
bool UserReadsRussian();
// A name as the system takes it, as UTF-8 text for a message.
std::string NameAsText(const char* systemName);

enum class TextStream { Output, Error };

// UTF-8 text as the user reads it: on POSIX in the locale's charset (C, POSIX and unknown
// locales speak UTF-8), on Windows through the wide console API at a console and as UTF-8 with
// CR LF line ends when redirected. False when not all of it could be written.
bool WriteText(TextStream stream, std::string_view utf8);
// A file's bytes (UTF-8) on standard output, unchanged; a terminal or a console, where they are
// to be read rather than kept, is shown them as WriteText shows text, ShownAtTerminal.
bool WriteFileContent(std::string_view bytes);
// Each control byte but a line end in caret notation, so that a damaged list file cannot drive
// the terminal from a CSV either.
std::string ShownAtTerminal(std::string_view bytes);
// Standard input's bytes, unchanged, up to capacity; size is how many arrived. False on a read
// error.
bool ReadStandardInput(char* bytes, std::size_t capacity, std::size_t& size);

// The command line's streams on POSIX systems: its texts, UTF-8 inside, go out in the locale's
// charset, the terminal's, through iconv (its //TRANSLIT spells out what the charset lacks, as
// "No" for "№"); records go out byte by byte through the menu's table, "?" for what it lacks;
// a file's bytes and standard input's pass unchanged.
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/signals.hpp"
#include "platform/terminal_posix.hpp"
#include "platform/text_streams.hpp"

namespace {

// Why the last write or read of a stream failed.
int streamError = 0;

bool Told(bool done) {
  if (!done) streamError = errno;
  return done;
}

// Every charset a locale may have writes ASCII as ASCII: such a text, as the English help and
// messages are, goes out without the locale even read.
bool IsAscii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool WriteUserText(TextStream stream, std::string_view utf8) {
  int fd = stream == TextStream::Output ? STDOUT_FILENO : STDERR_FILENO;
  if (IsAscii(utf8) || LocaleSpeaksUtf8()) return Told(WriteAll(fd, utf8.data(), utf8.size()));
  std::string text = Converted(utf8, std::string(Charset().Codeset()) + "//TRANSLIT", "UTF-8");
  return Told(WriteAll(fd, text.data(), text.size()));
}

// Each byte as the menu's console shows it, through the same table.
bool WriteCp866Output(std::string_view cp866) {
  const Cp866Forms& forms = Charset().Forms();
  std::string text;
  text.reserve(cp866.size() * 2);
  for (char c : cp866) {
    const auto byte = static_cast<unsigned char>(c);
    text.append(forms.bytes[byte], forms.size[byte]);
  }
  return Told(WriteAll(STDOUT_FILENO, text.data(), text.size()));
}

bool WriteOutputBytes(std::string_view bytes) {
  return Told(WriteAll(STDOUT_FILENO, bytes.data(), bytes.size()));
}

bool ReadInputBytes(char* bytes, std::size_t capacity, std::size_t& size) {
  return Told(ReadAll(STDIN_FILENO, bytes, capacity, size));
}

int StreamError() {
  return streamError;
}

}  // namespace

const TextStreamDevice kSystemTextStreams = {WriteUserText,    WriteCp866Output, WriteOutputBytes,
                                             OutputIsTerminal, ReadInputBytes,   StreamError};

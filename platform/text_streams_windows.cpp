// The command line's streams on Windows; its texts are UTF-8 inside:
//   WriteConsoleW                      texts at a console, in UTF-16
//   _setmode(_O_TEXT / _O_BINARY)      redirected texts as UTF-8 with CR LF line ends; file
//                                      contents (a CSV) and standard input as bytes, unchanged
//   GetLastError, _doserrno            why a write or a read failed, in the system's codes
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>

#include "charset/charset.hpp"
#include "platform/console_windows.hpp"
#include "platform/text_streams.hpp"

namespace {

// With a CR before every LF, as a console line ends.
std::wstring ConsoleTextOf(std::string_view utf8) {
  int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(std::max(size, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  std::wstring text;
  for (wchar_t unit : wide) {
    if (unit == L'\n') text += L'\r';
    text += unit;
  }
  return text;
}

HANDLE ErrorConsole() {
  static const HANDLE console = ConsoleBehind(STD_ERROR_HANDLE);
  return console;
}

// Why the last write or read of a stream failed, in the system's codes: the runtime keeps the
// one beneath its errno in _doserrno.
int streamError = 0;

bool ToldBySystem(bool done) {
  if (!done) streamError = static_cast<int>(GetLastError());
  return done;
}

bool ToldByRuntime(bool done) {
  if (!done) streamError = static_cast<int>(_doserrno);
  return done;
}

bool WriteUserText(TextStream stream, std::string_view utf8) {
  HANDLE console = stream == TextStream::Output ? OutputConsole() : ErrorConsole();
  if (console) {
    std::wstring text = ConsoleTextOf(utf8);
    return ToldBySystem(WriteConsoleAll(console, text.data(), text.size()));
  }
  int fd = stream == TextStream::Output ? 1 : 2;
  _setmode(fd, _O_TEXT);
  return ToldByRuntime(WriteRedirected(fd, utf8.data(), utf8.size()));
}

// A console shows every CP866 character, and UTF-8 has them all.
bool WriteCp866Output(std::string_view cp866) {
  return WriteUserText(TextStream::Output, Cp866ToUtf8(cp866));
}

bool WriteOutputBytes(std::string_view bytes) {
  _setmode(1, _O_BINARY);
  return ToldByRuntime(WriteRedirected(1, bytes.data(), bytes.size()));
}

bool ReadInputBytes(char* bytes, std::size_t capacity, std::size_t& size) {
  _setmode(0, _O_BINARY);
  while (size < capacity) {
    int got = _read(0, bytes + size,
                    static_cast<unsigned>(std::min<std::size_t>(capacity - size, INT_MAX)));
    if (got < 0) return ToldByRuntime(false);
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  return true;
}

int StreamError() {
  return streamError;
}

}  // namespace

const TextStreamDevice kSystemTextStreams = {WriteUserText,    WriteCp866Output, WriteOutputBytes,
                                             OutputIsTerminal, ReadInputBytes,   StreamError};

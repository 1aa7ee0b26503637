// The console on Windows. A redirected stream carries raw CP866 bytes in the C runtime's text
// mode. A console is spoken to in UTF-16, so the texts show right whatever its code pages are;
// the program sets none and leaves them as it found them.
//
// Relies on:
//   _setmode(_O_TEXT), _read, _write   redirected streams: LF goes out as CR LF, CR LF comes in
//                                      as LF, and a Ctrl+Z byte ends the input
//   _doserrno                          the system's code for a write refused (a full disk)
//   GetConsoleMode                     tells a console from a redirected stream
//   WriteConsoleW, ReadConsoleW        texts out and typed lines in, in UTF-16; the console
//                                      echoes and edits the line until Enter
//   GetConsoleScreenBufferInfo, FillConsoleOutputCharacterW, FillConsoleOutputAttribute,
//   SetConsoleCursorPosition           the clear: the whole buffer blanked, the cursor at the top
//                                      left, as "cls" leaves it
//   CreateFileW(L"CONIN$"),            the key wait, only where standard output is a console:
//   ReadConsoleInputW,                 the console keyboard's own key events, never standard
//   PeekConsoleInputW                  input; no echo, no Enter, and one event a key whatever
//                                      the code page, an arrow as a letter (two for a character
//                                      beyond the BMP); the console's modes are left as they are
//   ERROR_OPERATION_ABORTED            a read that Ctrl+C or Ctrl+Break broke off; the console's
//                                      default handler ends the program with the status Windows
//                                      gives it, so the read is never taken for the end of input
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iterator>

#include "charset/charset.hpp"
#include "platform/console_device.hpp"
#include "platform/console_windows.hpp"

// The standard handle when it is a console, otherwise none.
HANDLE ConsoleBehind(DWORD standardHandle) {
  HANDLE handle = GetStdHandle(standardHandle);
  DWORD mode;
  return GetConsoleMode(handle, &mode) ? handle : nullptr;
}

HANDLE OutputConsole() {
  static const HANDLE console = ConsoleBehind(STD_OUTPUT_HANDLE);
  return console;
}

bool OutputIsTerminal() {
  return OutputConsole() != nullptr;
}

// False once the console is gone: the output is lost, not the session.
bool WriteConsoleAll(HANDLE console, const wchar_t* text, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    if (!WriteConsoleW(console, text, static_cast<DWORD>(size), &written, nullptr) || written == 0)
      return false;
    text += written;
    size -= written;
  }
  return true;
}

// False once nobody is left to read it: the output is lost, not the session.
bool WriteRedirected(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    int written = _write(fd, bytes, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

namespace {

constexpr wchar_t kCtrlZ = L'\x1A';

// What the console remembers during a run.
struct ConsoleState {
  bool textModeSet = false;
  bool inputEnded = false;
  // The system's code for the first write that redirected output refused, its reader gone apart.
  int outputError = 0;
};

ConsoleState state;

// The C runtime's text mode on standard input and output, whatever mode it started them in.
void UseTextMode() {
  if (state.textModeSet) return;
  _setmode(0, _O_TEXT);
  _setmode(1, _O_TEXT);
  state.textModeSet = true;
}

HANDLE InputConsole() {
  static const HANDLE console = ConsoleBehind(STD_INPUT_HANDLE);
  return console;
}

// The console keyboard, which answers the key wait even where standard input is redirected;
// none for a program started with no console at all.
HANDLE ConsoleKeyboard() {
  static const HANDLE keyboard = [] {
    HANDLE handle =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return HANDLE{nullptr};
    DWORD mode;
    if (GetConsoleMode(handle, &mode)) return handle;
    CloseHandle(handle);
    return HANDLE{nullptr};
  }();
  return keyboard;
}

// A console read that Ctrl+C or Ctrl+Break broke off: it succeeds with nothing read. The
// console's handler is ending the program meanwhile, or the program was started to ignore them;
// either way the read is simply made again.
bool BrokenOff(BOOL read, DWORD got) {
  return read && got == 0 && GetLastError() == ERROR_OPERATION_ABORTED;
}

void WriteToConsole(const char* bytes, std::size_t size) {
  wchar_t text[4096];
  std::size_t length = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (length + 2 > std::size(text)) {
      WriteConsoleAll(OutputConsole(), text, length);
      length = 0;
    }
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == '\n') text[length++] = L'\r';
    text[length++] = static_cast<wchar_t>(Cp866ToUnicode(byte));
  }
  WriteConsoleAll(OutputConsole(), text, length);
}

bool IsLowSurrogate(wchar_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Typed lines as CP866. The CR of each line end is dropped; a character that CP866 lacks becomes
// a "?" marked in lost, one for a character outside the BMP (two UTF-16 units) too; Ctrl+Z ends
// the input, as the C runtime takes it.
std::size_t ReadFromConsole(char* buffer, bool* lost, bool& anyLost, std::size_t size) {
  wchar_t typed[4096];
  while (!state.inputEnded) {
    DWORD got = 0;
    DWORD room = static_cast<DWORD>(std::min(size, std::size(typed)));
    SetLastError(ERROR_SUCCESS);
    BOOL read = ReadConsoleW(InputConsole(), typed, room, &got, nullptr);
    if (BrokenOff(read, got)) continue;
    if (!read || got == 0) break;
    std::size_t length = 0;
    for (DWORD i = 0; i < got && !state.inputEnded; ++i) {
      if (typed[i] == kCtrlZ)
        state.inputEnded = true;
      else if (typed[i] != L'\r' && !IsLowSurrogate(typed[i])) {
        int byte = UnicodeToCp866(typed[i]);
        lost[length] = byte < 0;
        anyLost = anyLost || byte < 0;
        buffer[length++] = static_cast<char>(byte < 0 ? '?' : byte);
      }
    }
    if (length > 0) return length;
  }
  state.inputEnded = true;
  return 0;
}

std::size_t ReadInput(char* buffer, bool* lost, bool& anyLost, std::size_t size) {
  anyLost = false;  // redirected bytes are CP866 as they come
  if (InputConsole()) return ReadFromConsole(buffer, lost, anyLost, size);
  UseTextMode();
  int got = _read(0, buffer, static_cast<unsigned>(std::min<std::size_t>(size, INT_MAX)));
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

// A pipe's reader that went away, as Windows tells it (wine's own way among them): no failure
// of the session.
bool ReaderWentAway(unsigned long code) {
  return code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA || code == ERROR_PIPE_NOT_CONNECTED;
}

void WriteOutput(const char* bytes, std::size_t size) {
  if (OutputConsole()) return WriteToConsole(bytes, size);
  UseTextMode();
  // The runtime keeps the system's own code beside errno, which is what FormatMessageW words.
  if (!WriteRedirected(1, bytes, size) && !ReaderWentAway(_doserrno) && state.outputError == 0)
    state.outputError = static_cast<int>(_doserrno);
}

int FirstWriteError() {
  return state.outputError;
}

bool InputIsTerminal() {
  return InputConsole() != nullptr;
}

void ClearScreen(const BufferedOutput& output) {
  if (!OutputConsole()) return;  // a redirected stream keeps just the line end
  output.flush();
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (!GetConsoleScreenBufferInfo(OutputConsole(), &screen)) return;
  DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
  COORD topLeft{0, 0};
  DWORD done;
  FillConsoleOutputCharacterW(OutputConsole(), L' ', cells, topLeft, &done);
  FillConsoleOutputAttribute(OutputConsole(), screen.wAttributes, cells, topLeft, &done);
  SetConsoleCursorPosition(OutputConsole(), topLeft);
}

// Keys that only change what another key means, or switch a lock: pressed alone they are no
// answer yet.
bool IsModifierOrLock(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

bool IsKeyPress(const INPUT_RECORD& event) {
  return event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown &&
         !IsModifierOrLock(event.Event.KeyEvent.wVirtualKeyCode);
}

bool IsHighSurrogate(wchar_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

// The next console event, waiting for it; false when the console is gone.
bool NextConsoleEvent(INPUT_RECORD& event) {
  for (;;) {
    DWORD got = 0;
    SetLastError(ERROR_SUCCESS);
    BOOL read = ReadConsoleInputW(ConsoleKeyboard(), &event, 1, &got);
    if (!BrokenOff(read, got)) return read && got == 1;
  }
}

// A character beyond the BMP is typed as two key presses, one for each UTF-16 unit: the second,
// already waiting, belongs to the same key and goes with it, with what comes between.
void TakeSecondHalf(const INPUT_RECORD& press) {
  if (!IsHighSurrogate(press.Event.KeyEvent.uChar.UnicodeChar)) return;
  INPUT_RECORD waiting[8];
  DWORD got = 0;
  if (!PeekConsoleInputW(ConsoleKeyboard(), waiting, static_cast<DWORD>(std::size(waiting)), &got))
    return;
  for (DWORD i = 0; i < got; ++i) {
    if (!IsKeyPress(waiting[i])) continue;
    if (IsLowSurrogate(waiting[i].Event.KeyEvent.uChar.UnicodeChar))
      ReadConsoleInputW(ConsoleKeyboard(), waiting, i + 1, &got);
    return;
  }
}

// One key press from the console keyboard, taken as the console reports it: whole, whatever the
// code page, and without echo. Key releases, mouse and window events, and a modifier or lock
// key pressed alone are passed over. Keys pressed after it stay for the next read.
void WaitForKey(const BufferedOutput& output, std::string_view) {
  output.flush();
  // Nobody sees the line where standard output is redirected, so nobody is waited for.
  if (!OutputConsole() || !ConsoleKeyboard()) return;
  INPUT_RECORD event;
  while (NextConsoleEvent(event))
    if (IsKeyPress(event)) return TakeSecondHalf(event);
}

// Windows opens names in UTF-16, which the list files make from this UTF-8; the CP866 bytes
// themselves would be taken in the ANSI code page and misname the file.
bool NameInUtf8(const char* cp866, char* out, std::size_t size) {
  return ConvertCp866(cp866, out, size, [](unsigned char byte, char* form) {
    return EncodeUtf8(Cp866ToUnicode(byte), form);
  });
}

void Reset() {
  state = {};
}

}  // namespace

const ConsoleDevice kSystemConsole = {ReadInput,       WriteOutput,      FirstWriteError,
                                      InputIsTerminal, OutputIsTerminal, ClearScreen,
                                      WaitForKey,      NameInUtf8,       Reset};

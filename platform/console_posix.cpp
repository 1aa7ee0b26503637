// The console on POSIX systems. A stream that is not a terminal carries raw CP866 bytes, both
// ways. A terminal speaks the locale's charset (UTF-8 where the locale is C/POSIX), converted
// through iconv and UTF-32.
//
// Relies on:
//   isatty, read, write               which streams are terminals; plain bytes otherwise
//   SIGPIPE ignored, from the menu's  a reader of the output that goes away (a pipe into head)
//   first write on, for its run       ends the output, not the session: once a write fails, no
//                                     more are tried; the program starts no other to inherit it.
//                                     The command line keeps SIGPIPE's default, as a filter
//                                     does: a reader that goes away ends it there
//   the locale's charset              the terminal's (terminal_posix.hpp)
//   ESC [ H, ESC [ 2 J, ESC [ 3 J     cursor home, clear the screen, clear the scroll-back
//   /dev/tty                          the key wait reads the controlling terminal, never stdin,
//                                     and only while standard output is a terminal too
//   termios ICANON/ECHO off, VMIN 1,  set with TCSANOW: TCSAFLUSH would throw away typed-ahead
//   VTIME 0                           answers still waiting in the terminal; ISIG stays on, so
//                                     Ctrl+C, Ctrl+\ and Ctrl+Z keep their meaning
//   read of one byte, poll            a key is taken byte by byte, and no further: the rest of
//                                     an escape sequence (ESC [ ... final byte, ESC O x, the
//                                     Linux console's ESC [ [ x) or of a multi-byte character
//                                     follows within 100 ms; Escape alone is told by silence
//   every ending signal               while waiting: restore the modes, then re-raise
//   SIGTSTP                           while waiting: restore the modes, stop, take the wait up
//                                     again on SIGCONT; a signal ignored at start stays ignored
//   \r ESC [ K                        back from a stop, the press-any-key line is shown again
//                                     over whatever the shell wrote: the handler interrupts the
//                                     key's read (EINTR), and the wait writes the line
//   The handlers call only tcsetattr, sigaction, sigprocmask and raise (async-signal-safe), and
//   the wait holds them back while it restores the modes.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "charset/charset.hpp"
#include "platform/console_device.hpp"
#include "platform/signals.hpp"
#include "platform/terminal_posix.hpp"

bool InputIsTerminal() {
  static const bool terminal = isatty(STDIN_FILENO);
  return terminal;
}

bool OutputIsTerminal() {
  static const bool terminal = isatty(STDOUT_FILENO);
  return terminal;
}

namespace {

constexpr char kClearTerminal[] = "\x1b[H\x1b[2J\x1b[3J";
constexpr std::string_view kLineAnew = "\r\x1b[K";

// What the console remembers during a run. The key wait's part is read by its signal handlers
// too, and is set before they are installed.
struct ConsoleState {
  // Bytes of a character that the terminal has begun to send but not finished.
  char pending[8];
  std::size_t pendingSize = 0;
  bool inputEnded = false;
  // Nobody reads the output any more; outputError says why, where it is no reader gone.
  bool outputGone = false;
  int outputError = 0;
  // No controlling terminal (cron, setsid): nobody to wait for, now or later, since the
  // program opens every terminal with O_NOCTTY and so never gains one.
  bool noControllingTerminal = false;
  int keyTerminal = -1;
  termios savedModes;
  volatile std::sig_atomic_t keyModeOn = 0;
  // The wait was stopped and resumed, and its line is to be shown again.
  volatile std::sig_atomic_t resumed = 0;
  // The console's output, and the line the wait shows, while it waits.
  const BufferedOutput* output = nullptr;
  std::string_view pressAnyKey;
};

ConsoleState state;

// SIGPIPE stays ignored from the first write on: see the top of the file.
struct PipeSignalIgnored {
  PipeSignalIgnored() { std::signal(SIGPIPE, SIG_IGN); }
};

// A write that fails for any reason but a full non-blocking stream means that standard output
// takes no more: the rest of the run writes nothing, rather than try again and again. A reader
// that went away is the documented end of a pipe into head; anything else (a full disk) is told
// when the session ends.
void WriteStandardOutput(const char* bytes, std::size_t size) {
  static const PipeSignalIgnored ignored;
  if (state.outputGone || WriteAll(STDOUT_FILENO, bytes, size) || errno == EAGAIN) return;
  state.outputGone = true;
  if (errno != EPIPE) state.outputError = errno;
}

std::size_t ReadTerminal(char* buffer, bool* lost, bool& anyLost, std::size_t size) {
  if (state.inputEnded) return 0;
  char raw[sizeof state.pending + 4096];
  for (;;) {
    std::memcpy(raw, state.pending, state.pendingSize);
    std::size_t room = std::min(size, sizeof raw) - state.pendingSize;
    ssize_t got = ReadRetrying(STDIN_FILENO, raw + state.pendingSize, room);
    if (got <= 0) {
      if (state.pendingSize == 0) return 0;
      // The input ended inside a character, which can no longer be completed. The end is kept
      // for the next call, where a terminal would otherwise wait for a second Ctrl+D.
      state.inputEnded = true;
      state.pendingSize = 0;
      buffer[0] = '?';
      lost[0] = anyLost = true;
      return 1;
    }
    std::size_t rawSize = state.pendingSize + static_cast<std::size_t>(got);
    std::size_t decoded = 0;
    std::size_t used = Charset().Decode(raw, rawSize, buffer, lost, decoded, anyLost);
    state.pendingSize = rawSize - used;
    std::memcpy(state.pending, raw + used, state.pendingSize);
    if (decoded > 0) return decoded;
  }
}

// --- the key wait --------------------------------------------------------------------------

// The one way back to the modes the wait found; safe to call twice, and from a signal handler.
void RestoreModes() {
  if (state.keyModeOn) tcsetattr(state.keyTerminal, TCSANOW, &state.savedModes);
  state.keyModeOn = 0;
}

void EnterKeyMode() {
  termios modes = state.savedModes;
  modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  // Marked first: a signal that comes while the modes change must still restore them.
  state.keyModeOn = 1;
  if (tcsetattr(state.keyTerminal, TCSANOW, &modes) != 0) state.keyModeOn = 0;
}

// The two handlers, and what they call, must stay async-signal-safe: plain system calls on
// state that is set before the handlers are.

void OnEndingSignal(int number) {
  RestoreModes();
  RaiseWithDefaultAction(number);
}

// Stop with the terminal as we found it; take up the wait again when resumed, which interrupts
// the wait's read so that it shows its line again.
void OnStopSignal(int) {
  int savedErrno = errno;
  bool waiting = state.keyModeOn;
  RestoreModes();
  SetSignalAction(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  SetSignalAction(SIGTSTP, OnStopSignal);
  if (waiting) {
    EnterKeyMode();
    state.resumed = 1;
  }
  errno = savedErrno;
}

constexpr int kStopSignals[] = {SIGTSTP};

// Holds the terminal in key mode, with its signal handlers, for one wait.
class KeyMode {
 public:
  KeyMode() { EnterKeyMode(); }
  // Held back, a stop cannot come between the modes restored and the wait marked over, where
  // the handler would put key mode back on resume for the rest of the session.
  ~KeyMode() {
    SignalsHeld held(EndingSignals(), kStopSignals);
    RestoreModes();
  }
  KeyMode(const KeyMode&) = delete;
  KeyMode& operator=(const KeyMode&) = delete;

 private:
  SignalActions ending_{EndingSignals(), OnEndingSignal};
  SignalActions stop_{kStopSignals, OnStopSignal};
};

constexpr unsigned char kEscape = 0x1B;
// A terminal sends the bytes of one key together; this is only how long Escape pressed alone
// makes the wait end later, since it is told from the start of a sequence by nothing following.
constexpr int kKeyGapMs = 100;

// The next byte of a key already begun; false when none follows within the gap.
bool NextKeyByte(unsigned char& byte) {
  pollfd more{state.keyTerminal, POLLIN, 0};
  int ready;
  do
    ready = poll(&more, 1, kKeyGapMs);
  while (ready < 0 && errno == EINTR);
  return ready > 0 && ReadRetrying(state.keyTerminal, reinterpret_cast<char*>(&byte), 1) == 1;
}

// The rest of ESC [ (a control sequence: parameter and intermediate bytes up to a final byte)
// or ESC O (one final byte, perhaps after parameters); the Linux console's F1 to F5 are
// ESC [ [ and one letter.
void TakeSequence(unsigned char introducer) {
  unsigned char byte;
  if (!NextKeyByte(byte)) return;
  if (introducer == '[' && byte == '[') {
    NextKeyByte(byte);
    return;
  }
  while (byte >= 0x20 && byte <= 0x3F && NextKeyByte(byte)) {
  }
}

// The rest of a character in the terminal's charset.
void TakeCharacter(unsigned char lead) {
  char bytes[8] = {static_cast<char>(lead)};
  std::size_t size = 1;
  char decoded[sizeof bytes];
  bool lost[sizeof bytes];
  bool anyLost = false;
  std::size_t decodedSize;
  unsigned char byte;
  while (Charset().Decode(bytes, size, decoded, lost, decodedSize, anyLost) == 0 &&
         size < sizeof bytes && NextKeyByte(byte))
    bytes[size++] = static_cast<char>(byte);
}

// The first byte of a key. Back from a stop, the shell has written over the screen, so the
// press-any-key line is shown again, at the start of a line cleared for it.
bool FirstKeyByte(unsigned char& byte) {
  for (;;) {
    if (state.resumed) {
      state.resumed = 0;
      state.output->write(kLineAnew);
      state.output->write(state.pressAnyKey);
      state.output->flush();
    }
    ssize_t got = read(state.keyTerminal, &byte, 1);
    if (got >= 0 || errno != EINTR) return got == 1;
  }
}

// One key, taken whole and nothing after it: keys typed after it stay for the next read.
// Escape alone, an escape sequence, Alt with a key (Escape and that key), or one character.
void ReadKey() {
  unsigned char byte;
  if (!FirstKeyByte(byte)) return;
  while (byte == kEscape) {
    if (!NextKeyByte(byte)) return;
    if (byte == '[' || byte == 'O') return TakeSequence(byte);
  }
  TakeCharacter(byte);
}

// --- the device ----------------------------------------------------------------------------

std::size_t ReadInput(char* buffer, bool* lost, bool& anyLost, std::size_t size) {
  anyLost = false;  // a pipe's bytes are CP866 as they come
  if (InputIsTerminal()) return ReadTerminal(buffer, lost, anyLost, size);
  ssize_t got = ReadRetrying(STDIN_FILENO, buffer, size);
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

void WriteOutput(const char* bytes, std::size_t size) {
  if (!OutputIsTerminal()) return WriteStandardOutput(bytes, size);
  const Cp866Forms& forms = Charset().Forms();
  char converted[4096];
  std::size_t convertedSize = 0;
  for (std::size_t i = 0; i < size; ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    if (convertedSize + sizeof forms.bytes[0] > sizeof converted) {
      WriteStandardOutput(converted, convertedSize);
      convertedSize = 0;
    }
    std::memcpy(converted + convertedSize, forms.bytes[byte], forms.size[byte]);
    convertedSize += forms.size[byte];
  }
  WriteStandardOutput(converted, convertedSize);
}

int FirstWriteError() {
  return state.outputError;
}

void ClearScreen(const BufferedOutput& output) {
  if (!OutputIsTerminal()) return output.write("\f");
  output.flush();
  WriteStandardOutput(kClearTerminal, sizeof kClearTerminal - 1);
}

// Nobody would see the line where standard output is not a terminal, so nobody is waited for.
void WaitForKey(const BufferedOutput& output, std::string_view pressAnyKey) {
  if (!OutputIsTerminal() || state.noControllingTerminal) return;
  state.output = &output;
  state.pressAnyKey = pressAnyKey;
  state.keyTerminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (state.keyTerminal < 0) {
    state.noControllingTerminal = errno == ENXIO;
    return;
  }
  if (tcgetattr(state.keyTerminal, &state.savedModes) == 0) {
    state.resumed = 0;
    KeyMode mode;
    // Only now the line shows: a key pressed the moment it appears is neither echoed nor
    // held back until Enter.
    output.flush();
    ReadKey();
  }
  close(state.keyTerminal);
  state.keyTerminal = -1;
}

// A name typed at a terminal goes to the system in the terminal's charset; one that came
// through a pipe keeps its CP866 bytes.
bool NameInTypedCharset(const char* cp866, char* out, std::size_t size) {
  if (!InputIsTerminal())
    return ConvertCp866(cp866, out, size, [](unsigned char byte, char* form) {
      form[0] = static_cast<char>(byte);
      return std::size_t{1};
    });
  const Cp866Forms& forms = Charset().Forms();
  return ConvertCp866(cp866, out, size, [&forms](unsigned char byte, char* form) {
    std::memcpy(form, forms.bytes[byte], forms.size[byte]);
    return std::size_t{forms.size[byte]};
  });
}

void Reset() {
  state = {};
}

}  // namespace

const ConsoleDevice kSystemConsole = {ReadInput,       WriteOutput,        FirstWriteError,
                                      InputIsTerminal, OutputIsTerminal,   ClearScreen,
                                      WaitForKey,      NameInTypedCharset, Reset};

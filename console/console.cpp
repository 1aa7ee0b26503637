// The reads, the output buffer and the screen calls, the same on every platform.
#include "console/console.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "charset/eight_bytes.hpp"

namespace {

// The input side; the output buffer is console_buffer::output, open to the inline Write.
struct ConsoleState {
  char inBuffer[1 << 16];
  bool inLost[sizeof inBuffer];
  // Whether any of the buffered bytes is lost; inLost means nothing otherwise.
  bool anyLost = false;
  std::size_t inPos = 0;
  std::size_t inEnd = 0;
  bool inputEnded = false;
  bool inputFailed = false;
  bool wordExact = true;
};

ConsoleState state;
const ConsoleDevice* device = &kSystemConsole;

// The six white-space bytes: blank, \t, \n, \v, \f and \r. A table, since every input byte is
// looked up.
constexpr auto kSpace = [] {
  std::array<bool, 256> space{};
  for (char c : {' ', '\t', '\n', '\v', '\f', '\r'})
    space[static_cast<unsigned char>(c)] = true;
  return space;
}();

// Fills the used-up input buffer; false at the end of input. Waiting for input is the moment the
// operator must see everything written so far.
bool Refill() {
  if (state.inputEnded) return false;
  FlushOutput();
  state.inPos = 0;
  state.inEnd =
      device->readInput(state.inBuffer, state.inLost, state.anyLost, sizeof state.inBuffer);
  state.inputEnded = state.inEnd == 0;
  return !state.inputEnded;
}

// The next input byte without taking it, or EOF.
inline int Peek() {
  if (state.inPos == state.inEnd && !Refill()) [[unlikely]]
    return EOF;
  return static_cast<unsigned char>(state.inBuffer[state.inPos]);
}

// How many of the buffered bytes from the next one on belong to a word. Every word byte of the
// input passes through here, so they are looked at eight at a time, which also spares a
// mispredicted branch at the end of most words.
std::size_t WordRun() {
  const char* begin = state.inBuffer + state.inPos;
  const char* end = state.inBuffer + state.inEnd;
  const char* stop = begin;
  for (; end - stop >= 8; stop += 8)
    if (const std::uint64_t spaces = eight_bytes::WhiteSpace(eight_bytes::Load(stop)); spaces != 0)
      return static_cast<std::size_t>(stop - begin) + eight_bytes::FirstMarked(spaces);
  while (stop != end && !kSpace[static_cast<unsigned char>(*stop)])
    ++stop;
  return static_cast<std::size_t>(stop - begin);
}

// Skips white space; false, with the input failed, when no character is left to read.
bool BeginRead() {
  if (state.inputFailed) return false;
  for (;;) {
    // Mostly a line end alone.
    std::size_t next = state.inPos;
    while (next != state.inEnd && kSpace[static_cast<unsigned char>(state.inBuffer[next])])
      ++next;
    state.inPos = next;
    if (next != state.inEnd) return true;
    if (!Refill()) {
      state.inputFailed = true;
      return false;
    }
  }
}

// A line feed from a record only breaks the line on a terminal; it cannot drive it.
bool RecordByteNeedsCaret(std::string_view bytes, std::size_t i) {
  const auto byte = static_cast<unsigned char>(bytes[i]);
  return IsControlByte(byte) && byte != '\n';
}

}  // namespace

console_buffer::Output console_buffer::output;

void console_buffer::WriteAfterFlush(std::string_view text) {
  FlushOutput();
  if (text.size() > sizeof output.bytes) return device->writeOutput(text.data(), text.size());
  std::memcpy(output.bytes, text.data(), text.size());
  output.size = text.size();
}

void WriteData(std::string_view bytes) {
  if (!device->outputIsTerminal()) return Write(bytes);
  InCaretNotation(bytes, RecordByteNeedsCaret, Write);
}

int OutputError() {
  return device->outputError();
}

void FlushOutput() {
  console_buffer::Output& out = console_buffer::output;
  if (out.size == 0) return;
  device->writeOutput(out.bytes, out.size);
  out.size = 0;
}

std::size_t ReadWord(char* field, std::size_t width) {
  if (!BeginRead()) return 0;
  bool exact = true;
  std::size_t length = 0;
  do {
    const std::size_t run = WordRun();
    const std::size_t kept = std::min(run, width - 1 - std::min(length, width - 1));
    std::memcpy(field + std::min(length, width - 1), state.inBuffer + state.inPos, kept);
    const bool* lost = state.inLost + state.inPos;
    exact = exact && !(state.anyLost && std::find(lost, lost + run, true) != lost + run);
    length += run;
    state.inPos += run;
  } while (state.inPos == state.inEnd && Refill());
  state.wordExact = exact;
  field[std::min(length, width - 1)] = '\0';
  return length;
}

namespace {

// White space that does not end the line: what a typed name's end is trimmed of.
constexpr bool IsBlankWithinLine(char c) {
  return c != '\n' && kSpace[static_cast<unsigned char>(c)];
}

std::string_view WithoutBlanksAfter(std::string_view text) {
  while (!text.empty() && IsBlankWithinLine(text.back()))
    text.remove_suffix(1);
  return text;
}

// Stores the line's bytes up to its end, the line end left for the next read; exact is false
// where one of them was a character typed that CP866 lacks.
std::size_t ReadRestOfLine(char* line, std::size_t width, bool& exact) {
  std::size_t length = 0;
  exact = true;
  for (int c; (c = Peek()) != EOF && c != '\n'; ++state.inPos, ++length) {
    exact = exact && !(state.anyLost && state.inLost[state.inPos]);
    if (length < width) line[length] = static_cast<char>(c);
  }
  return length;
}

// Room for what the longest name may be typed as: quotes and blanks around it.
constexpr std::size_t kTypedLineSize = 1024;

// The rest of a line typed at a terminal, blanks after it dropped, its first bytes in line;
// typed is its length as typed, which may pass the line's size.
std::string_view ReadTypedLine(char (&line)[kTypedLineSize], std::size_t& typed) {
  typed = ReadRestOfLine(line, sizeof line, state.wordExact);
  return WithoutBlanksAfter({line, std::min(typed, sizeof line)});
}

// At most width - 1 bytes of text and a zero byte.
void Store(char* field, std::size_t width, std::string_view text) {
  const std::string_view kept = text.substr(0, width - 1);
  std::memcpy(field, kept.data(), kept.size());
  field[kept.size()] = '\0';
}

}  // namespace

std::size_t ReadName(char* field, std::size_t width) {
  if (!device->inputIsTerminal()) return ReadWord(field, width);
  if (!BeginRead()) return 0;
  char line[kTypedLineSize];
  std::size_t typed = 0;
  std::string_view name = ReadTypedLine(line, typed);
  if (typed > sizeof line) return typed;  // too long to be a name, whatever it holds
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
    name = name.substr(1, name.size() - 2);
  Store(field, width, name);
  return name.size();
}

std::size_t ReadAnswer(char* field, std::size_t width) {
  if (!device->inputIsTerminal()) return ReadWord(field, width);
  if (!BeginRead()) return 0;
  char line[kTypedLineSize];
  std::size_t typed = 0;
  const std::string_view answer = ReadTypedLine(line, typed);
  // A field never ends in a blank, not even one that the cut laid bare.
  Store(field, width, WithoutBlanksAfter(answer.substr(0, width - 1)));
  return typed > sizeof line ? typed : answer.size();
}

bool LastWordWasExact() {
  return state.wordExact;
}

bool ReadNumber(int& value) {
  if (!BeginRead()) return false;
  bool negative = Peek() == '-';
  if (negative || Peek() == '+') ++state.inPos;
  // The magnitude of INT_MIN is one more than INT_MAX; beyond the limit only the digits are
  // consumed.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long magnitude = 0;
  bool anyDigit = false;
  for (; IsAsciiDigit(Peek()); ++state.inPos, anyDigit = true)
    magnitude = std::min(magnitude * 10 + (Peek() - '0'), limit + 1);
  state.inputFailed = !anyDigit || magnitude > limit;
  if (!state.inputFailed) value = static_cast<int>(negative ? -magnitude : magnitude);
  return !state.inputFailed;
}

bool ReadChar(char& value) {
  if (!BeginRead()) return false;
  value = state.inBuffer[state.inPos++];
  return true;
}

void RecoverInput() {
  for (int c; (c = Peek()) != EOF;) {
    ++state.inPos;
    if (c == '\n') {
      state.inputFailed = false;
      return;
    }
  }
}

namespace {

constexpr BufferedOutput kBufferedOutput = {Write, FlushOutput};

}  // namespace

void ClrScr() {
  Write("\n");
  device->clearScreen(kBufferedOutput);
}

void Pause() {
  Write("\n\n\n");
  Write(kPressAnyKey);
  device->waitForKey(kBufferedOutput, kPressAnyKey);
}

bool ToSystemName(const char* cp866, char* out, std::size_t size) {
  return device->toSystemName(cp866, out, size);
}

void UseConsoleDevice(const ConsoleDevice& newDevice) {
  device = &newDevice;
}

void ResetConsole() {
  state = {};
  console_buffer::output = {};
  device->reset();
}

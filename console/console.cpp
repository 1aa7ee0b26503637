// The reads, the output buffer and the screen calls, the same on every platform.
#include "console/console.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>

namespace {

struct ConsoleState {
  char outBuffer[1 << 16];
  std::size_t outSize = 0;

  char inBuffer[1 << 16];
  bool inLost[sizeof inBuffer];
  std::size_t inPos = 0;
  std::size_t inEnd = 0;
  bool inputEnded = false;
  bool inputFailed = false;
  bool wordExact = true;
};

ConsoleState state;
const ConsoleDevice* device = &kSystemConsole;

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}

// The next input byte without taking it, or EOF. Waiting for input is the moment the operator
// must see everything written so far.
int Peek() {
  if (state.inPos == state.inEnd) {
    if (state.inputEnded) return EOF;
    FlushOutput();
    state.inPos = 0;
    state.inEnd = device->readInput(state.inBuffer, state.inLost, sizeof state.inBuffer);
    if (state.inEnd == 0) {
      state.inputEnded = true;
      return EOF;
    }
  }
  return static_cast<unsigned char>(state.inBuffer[state.inPos]);
}

// Skips white space; false, with the input failed, when no character is left to read.
bool BeginRead() {
  if (state.inputFailed) return false;
  while (Peek() != EOF && IsSpace(Peek()))
    ++state.inPos;
  state.inputFailed = Peek() == EOF;
  return !state.inputFailed;
}

char CaretForm(unsigned char control) {
  return static_cast<char>(control ^ 0x40);
}

bool IsControl(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

// A line feed from a record only breaks the line on a terminal; it cannot drive it.
bool NeedsCaretAtTerminal(unsigned char byte) {
  return IsControl(byte) && byte != '\n';
}

void WriteInCarets(std::string_view bytes, bool (*needsCaret)(unsigned char)) {
  while (!bytes.empty()) {
    auto control = std::find_if(bytes.begin(), bytes.end(),
                                [&](char c) { return needsCaret(static_cast<unsigned char>(c)); });
    Write(bytes.substr(0, static_cast<std::size_t>(control - bytes.begin())));
    if (control == bytes.end()) return;
    const char caret[] = {'^', CaretForm(static_cast<unsigned char>(*control))};
    Write({caret, sizeof caret});
    bytes.remove_prefix(static_cast<std::size_t>(control - bytes.begin()) + 1);
  }
}

}  // namespace

void Write(std::string_view text) {
  if (text.size() > sizeof state.outBuffer - state.outSize) FlushOutput();
  if (text.size() > sizeof state.outBuffer) {
    device->writeOutput(text.data(), text.size());
    return;
  }
  std::copy(text.begin(), text.end(), state.outBuffer + state.outSize);
  state.outSize += text.size();
}

void WriteData(std::string_view bytes) {
  if (!device->outputIsTerminal()) return Write(bytes);
  WriteInCarets(bytes, NeedsCaretAtTerminal);
}

void WriteDataAsCarets(std::string_view bytes) {
  WriteInCarets(bytes, IsControl);
}

void WriteNumber(int value) {
  char digits[16];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  Write({digits, static_cast<std::size_t>(result.ptr - digits)});
}

void FlushOutput() {
  if (state.outSize == 0) return;
  device->writeOutput(state.outBuffer, state.outSize);
  state.outSize = 0;
}

std::size_t ReadWord(char* field, std::size_t width) {
  if (!BeginRead()) return 0;
  state.wordExact = true;
  std::size_t length = 0;
  for (int c; (c = Peek()) != EOF && !IsSpace(c); ++state.inPos, ++length) {
    if (state.inLost[state.inPos]) state.wordExact = false;
    if (length < width - 1) field[length] = static_cast<char>(c);
  }
  field[std::min(length, width - 1)] = '\0';
  return length;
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
  for (; IsDigit(Peek()); ++state.inPos, anyDigit = true)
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
  if (!state.inputFailed) return;
  for (int c; (c = Peek()) != EOF;) {
    ++state.inPos;
    if (c == '\n') {
      state.inputFailed = false;
      return;
    }
  }
}

void ClrScr() {
  Write("\n");
  device->clearScreen();
}

void Pause() {
  Write(u8"\n\n\nДля продолжения нажмите любую клавишу..."_cp866);
  device->waitForKey();
}

std::string ShownAtTerminal(std::string_view bytes) {
  std::string shown;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto byte = static_cast<unsigned char>(bytes[i]);
    const bool lineEnd =
        byte == '\n' || (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n');
    if (!IsControl(byte) || lineEnd) {
      shown += bytes[i];
      continue;
    }
    shown += '^';
    shown += CaretForm(byte);
  }
  return shown;
}

bool ToSystemName(const char* cp866, char* out, std::size_t size) {
  return device->toSystemName(cp866, out, size);
}

void UseConsoleDevice(const ConsoleDevice& newDevice) {
  device = &newDevice;
}

void ResetConsole() {
  state = {};
  device->reset();
}

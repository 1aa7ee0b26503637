// The reads, the output buffer and the screen calls, the same on every platform.
#include "console/console.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>

namespace {

char outBuffer[1 << 16];
std::size_t outSize = 0;

char inBuffer[1 << 16];
std::size_t inPos = 0;
std::size_t inEnd = 0;
bool inputEnded = false;
bool inputFailed = false;

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}

// The next input byte without taking it, or EOF. Waiting for input is the moment the operator
// must see everything written so far.
int Peek() {
  if (inPos == inEnd) {
    if (inputEnded) return EOF;
    FlushOutput();
    inPos = 0;
    inEnd = console_platform::ReadInput(inBuffer, sizeof inBuffer);
    if (inEnd == 0) {
      inputEnded = true;
      return EOF;
    }
  }
  return static_cast<unsigned char>(inBuffer[inPos]);
}

// Skips white space; false, with the input failed, when no character is left to read.
bool BeginRead() {
  if (inputFailed) return false;
  while (Peek() != EOF && IsSpace(Peek()))
    ++inPos;
  inputFailed = Peek() == EOF;
  return !inputFailed;
}

char CaretForm(unsigned char control) {
  return static_cast<char>(control ^ 0x40);
}

bool NeedsCaret(unsigned char byte) {
  return (byte < 0x20 && byte != '\n') || byte == 0x7F;
}

}  // namespace

void Write(std::string_view text) {
  if (text.size() > sizeof outBuffer - outSize) FlushOutput();
  if (text.size() > sizeof outBuffer) {
    console_platform::WriteOutput(text.data(), text.size());
    return;
  }
  std::copy(text.begin(), text.end(), outBuffer + outSize);
  outSize += text.size();
}

void WriteData(std::string_view bytes) {
  if (!console_platform::OutputIsTerminal()) return Write(bytes);
  while (!bytes.empty()) {
    auto control = std::find_if(bytes.begin(), bytes.end(),
                                [](char c) { return NeedsCaret(static_cast<unsigned char>(c)); });
    Write(bytes.substr(0, static_cast<std::size_t>(control - bytes.begin())));
    if (control == bytes.end()) return;
    const char caret[] = {'^', CaretForm(static_cast<unsigned char>(*control))};
    Write({caret, sizeof caret});
    bytes.remove_prefix(static_cast<std::size_t>(control - bytes.begin()) + 1);
  }
}

void WriteNumber(int value) {
  char digits[16];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  Write({digits, static_cast<std::size_t>(result.ptr - digits)});
}

void FlushOutput() {
  if (outSize == 0) return;
  console_platform::WriteOutput(outBuffer, outSize);
  outSize = 0;
}

std::size_t ReadWord(char* field, std::size_t width) {
  if (!BeginRead()) return 0;
  std::size_t length = 0;
  for (int c; (c = Peek()) != EOF && !IsSpace(c); ++inPos, ++length)
    if (length < width - 1) field[length] = static_cast<char>(c);
  field[std::min(length, width - 1)] = '\0';
  return length;
}

bool ReadNumber(int& value) {
  if (!BeginRead()) return false;
  bool negative = Peek() == '-';
  if (negative || Peek() == '+') ++inPos;
  // The magnitude of INT_MIN is one more than INT_MAX; beyond the limit only the digits are
  // consumed.
  const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
  long long magnitude = 0;
  bool anyDigit = false;
  for (; IsDigit(Peek()); ++inPos, anyDigit = true)
    magnitude = std::min(magnitude * 10 + (Peek() - '0'), limit + 1);
  inputFailed = !anyDigit || magnitude > limit;
  if (!inputFailed) value = static_cast<int>(negative ? -magnitude : magnitude);
  return !inputFailed;
}

bool ReadChar(char& value) {
  if (!BeginRead()) return false;
  value = inBuffer[inPos++];
  return true;
}

void RecoverInput() {
  if (!inputFailed) return;
  for (int c; (c = Peek()) != EOF;) {
    ++inPos;
    if (c == '\n') {
      inputFailed = false;
      return;
    }
  }
}

void ClrScr() {
  Write("\n");
  console_platform::ClearScreen();
}

void Pause() {
  Write(u8"\n\n\nДля продолжения нажмите любую клавишу..."_cp866);
  console_platform::WaitForKey();
}

void ResetConsole() {
  outSize = inPos = inEnd = 0;
  inputEnded = inputFailed = false;
}

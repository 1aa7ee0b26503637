#include "commands/report.hpp"

#include <cstdio>

#include "commands/messages.hpp"
#include "console/charset.hpp"
#include "console/text_streams.hpp"

void Complain(const std::string& message) {
  WriteText(TextStream::Error, "workreg: " + message + "\n");
}

int UsageError(const std::string& message) {
  Complain(message);
  WriteText(TextStream::Error, Say<Msg::TryHelp>() + "\n");
  return kFailed;
}

int FileError(const std::string& shownName, FileResult result) {
  if (const int cause = Files().lastError()) {
    Complain(Say<Msg::FileFailed>(shownName, SystemErrorText(cause)));
    return kFailed;
  }
  switch (result) {
    case FileResult::OpenFailed:
      Complain(Say<Msg::CannotOpen>(shownName));
      break;
    case FileResult::ReadFailed:
      Complain(Say<Msg::CannotRead>(shownName));
      break;
    case FileResult::WriteFailed:
    case FileResult::Done:
      Complain(Say<Msg::CannotWrite>(shownName));
      break;
    case FileResult::Changed:
      Complain(Say<Msg::ChangedMeanwhile>(shownName));
      break;
  }
  return kFailed;
}

int OutputFailed() {
  Complain(Say<Msg::CannotWrite>(Say<Msg::StandardOutput>()));
  return kFailed;
}

int Print(const std::string& text) {
  return WriteText(TextStream::Output, text) ? kDone : OutputFailed();
}

namespace {

// A byte as a C string writes it in octal, as GNU's quoting does.
void AppendOctal(std::string& out, unsigned char byte) {
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  out += static_cast<char>('0' + (byte >> 3 & 7));
  out += static_cast<char>('0' + (byte & 7));
}

constexpr bool IsControlCharacter(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// The C escape of a control character that has one, or '\0'.
constexpr char EscapeLetter(char32_t c) {
  constexpr std::string_view kLetters = "abtnvfr";
  return c >= '\a' && c <= '\r' ? kLetters[c - '\a'] : '\0';
}

// The name's characters in UTF-8, each control character and each byte that is none handed to
// escape, and a backslash and closingQuote escaped.
std::string EscapedName(std::string_view name, std::string_view closingQuote) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t start = i;
    char32_t c = 0;
    if (!DecodeSystemCharacter(name, i, c)) {
      AppendOctal(out, static_cast<unsigned char>(name[i++]));
      continue;
    }
    if (IsControlCharacter(c)) {
      if (const char letter = EscapeLetter(c)) {
        out += '\\';
        out += letter;
      } else {
        for (std::size_t k = start; k < i; ++k)
          AppendOctal(out, static_cast<unsigned char>(name[k]));
      }
      continue;
    }
    std::string character;
    AppendUtf8(character, c);
    if (c == '\\' || (!closingQuote.empty() && character == closingQuote)) out += '\\';
    out += character;
  }
  return out;
}

}  // namespace

std::string Shown(std::string_view systemName) {
  const std::string closing = Say<Msg::CloseQuote>();
  return Say<Msg::OpenQuote>() + EscapedName(systemName, closing) + closing;
}

std::string Escaped(std::string_view systemName) {
  return EscapedName(systemName, {});
}

std::string ShownFile(const std::string& operand) {
  return operand == "-" ? Say<Msg::StandardInput>() : Shown(operand);
}

std::string NameAsUtf8(std::string_view systemName) {
  std::string out;
  for (std::size_t i = 0; i < systemName.size();) {
    char32_t c = kReplacementCharacter;
    if (!DecodeSystemCharacter(systemName, i, c)) ++i;
    AppendUtf8(out, c);
  }
  return out;
}

std::string Hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

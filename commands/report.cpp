#include "commands/report.hpp"

#include <cstdio>

#include "commands/messages.hpp"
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

std::string Shown(const std::string& systemName) {
  return NameAsText(systemName.c_str());
}

std::string Hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

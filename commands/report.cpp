/*
 * Tells the user how a command ended and turns that end into its exit code. Update runs a change
 * on a list file, and its outcome goes through Refuse, Replaced or FileError, which write to the
 * error stream by way of Complain and return the code. File names and words from lock files are
 * escaped on their way into a message, so that control characters in them reach the terminal as
 * visible text.
 */
#include "commands/report.hpp"

#include <cstdio>
#include <ctime>
#include <utility>

#include "charset/charset.hpp"
#include "commands/messages.hpp"
#include "platform/locale.hpp"
#include "platform/text_streams.hpp"
#include "records/records.hpp"

void Complain(const std::string& message) {
  // The vector type is spelt out so that the other overload is chosen, and not this one again.
  Complain(std::vector<std::string>{message});
}

void Complain(const std::vector<std::string>& messages) {
  std::string told;
  for (const std::string& message : messages)
    told += "workreg: " + message + "\n";
  // The lines are joined first and written in one call; an empty list writes nothing.
  if (!told.empty()) WriteText(TextStream::Error, told);
}

namespace {

// A time of the Unix epoch in the local time zone, as "2027-01-04 13:51:22".
std::string LocalTimeText(std::int64_t seconds) {
  const std::time_t time = seconds;
  const std::tm* local = std::localtime(&time);
  char text[32];
  // localtime gives null for a time it cannot represent, and strftime gives 0 when the text does
  // not fit. The bare number of seconds is shown then, so the message still has a value.
  if (!local || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local) == 0)
    return std::to_string(seconds);
  return text;
}

}  // namespace

// The lock file's words escaped, as they come from anyone.
std::string HeldText(const std::string& shownName, const std::string& file, const Holder& holder) {
  // An empty token marks a lock file that names no holder of workreg's kind, so the message names
  // the file itself and not a user.
  if (holder.token.empty()) return Say<Msg::HeldByOther>(shownName, QuotedName(LockFileOf(file)));
  return Say<Msg::HeldBy>(shownName, EscapedName(holder.user), EscapedName(holder.machine),
                          std::to_string(holder.process), LocalTimeText(holder.since));
}

std::string HoldText(const std::string& shownName, const std::string& file, const HoldSeen& seen) {
  // Only a holder known to be gone gets the words about a lock left behind; otherwise HeldText
  // chooses the wording.
  if (!seen.holder || !seen.gone) return HeldText(shownName, file, seen.holder.value_or(Holder{}));
  const Holder& holder = *seen.holder;
  return Say<Msg::HoldLeft>(shownName, QuotedName(LockFileOf(file)), EscapedName(holder.user),
                            EscapedName(holder.machine), std::to_string(holder.process),
                            LocalTimeText(holder.since));
}

int Refuse(std::vector<std::string> problems, const std::string& shownFile) {
  // Added last, so that the reasons come first and the line saying the file is unchanged closes
  // them.
  problems.push_back(Say<Msg::NotWritten>(shownFile));
  Complain(problems);
  return kRefused;
}

int UsageError(const std::string& message) {
  Complain(message);
  WriteText(TextStream::Error, Say<Msg::TryHelp>() + "\n");
  return kFailed;
}

int FileError(const std::string& shownName, const FileFailure& failure) {
  // The system's words for a FIFO alone at its end ("No such device or address") name nothing
  // that the user can see.
  if (failure.refuser == Refuser::NoReader) {
    Complain(Say<Msg::FifoNoReader>(shownName));
    return kFailed;
  }
  if (failure.refuser == Refuser::NoWriter) {
    Complain(Say<Msg::FifoNoWriter>(shownName));
    return kFailed;
  }
  // A system code outranks failure.kind, as its text tells the actual reason. The switch below
  // serves failures that carry no code.
  if (failure.systemCode != 0) {
    const std::string reason = SystemErrorText(failure.systemCode);
    Complain(failure.refuser == Refuser::Folder ? Say<Msg::FolderRefused>(shownName, reason)
                                                : Say<Msg::FileFailed>(shownName, reason));
    return kFailed;
  }
  switch (failure.kind) {
    case FileResult::OpenFailed:
    case FileResult::Missing:
    case FileResult::Held:
      Complain(Say<Msg::CannotOpen>(shownName));
      break;
    case FileResult::ReadFailed:
      Complain(Say<Msg::CannotRead>(shownName));
      break;
    case FileResult::WriteFailed:
    // Done shares the words of a failed write, so that whatever the kind, a message goes with
    // kFailed.
    case FileResult::Done:
      Complain(Say<Msg::CannotWrite>(shownName));
      break;
    case FileResult::Changed:
      Complain(Say<Msg::ChangedMeanwhile>(shownName));
      break;
  }
  return kFailed;
}

std::vector<std::string> UnreadParts(const std::string& shownName, const FileExtent& extent) {
  const std::uint64_t total = extent.bytes;
  std::vector<std::string> parts;
  // The remainder means something only if the size is exact. With records of 220 bytes, 500 bytes
  // hold 2 records and a tail of 60.
  if (extent.exact && total % sizeof(TJes) != 0)
    parts.push_back(Say<Msg::ShortTail>(shownName, Counted<Msg::Bytes>(total % sizeof(TJes))));
  // The division drops the tail: 21999 bytes are 99 records and 219 bytes over, which is a short
  // tail but not past the capacity of 99. 22000 bytes are 100 records and are reported.
  if (total / sizeof(TJes) <= kCapacity) return parts;
  parts.push_back(
      extent.exact ? Say<Msg::PastCapacity>(shownName, Counted<Msg::Records>(total / sizeof(TJes)))
                   : Say<Msg::PastCapacityUntold>(shownName));
  return parts;
}

int Update(const std::string& file, Missing missing, const Request& request,
           const RegisterChange& change) {
  const std::string name = QuotedName(file);
  std::vector<std::string> problems;
  const UpdateOutcome outcome = UpdateList(
      file, missing,
      [&](Register& list) {
        problems.clear();  // of an attempt on a file that was changed under it
        change(list, name, problems);
        // The change reports through problems alone: a single entry makes UpdateList's callback
        // refuse.
        return problems.empty();
      },
      request.backup, request.wait);
  // Handled here because only this function holds the problems; Replaced returns kRefused for the
  // same outcome without a word.
  if (outcome.kind == UpdateOutcome::Refused) return Refuse(std::move(problems), name);
  return Replaced(file, outcome);
}

int Replaced(const std::string& file, const UpdateOutcome& outcome) {
  const std::string name = QuotedName(file);
  switch (outcome.kind) {
    case UpdateOutcome::Written:
      return kDone;
    case UpdateOutcome::Refused:
      return kRefused;
    case UpdateOutcome::TakenInPart:
      return Refuse(UnreadParts(name, outcome.extent), name);
    case UpdateOutcome::Held:
      return Refuse({HeldText(name, file, outcome.holder)}, name);
    case UpdateOutcome::Failed:
      break;
  }
  // A file changed by someone else counts as a refusal, with kRefused and the closing line, and
  // not as the kFailed that FileError would return. Failed must come with outcome.failure set, as
  // it is read here unchecked.
  if (outcome.failure->failure.kind == FileResult::Changed)
    return Refuse({Say<Msg::ChangedMeanwhile>(name)}, name);
  // The failure carries its own file name, which need not be the one the user gave.
  return FileError(QuotedName(outcome.failure->name), outcome.failure->failure);
}

int OutputFailed() {
  const std::string name = Say<Msg::StandardOutput>();
  const int cause = StandardStreamError();
  Complain(cause ? Say<Msg::WriteFailedBecause>(name, SystemErrorText(cause))
                 : Say<Msg::CannotWrite>(name));
  return kFailed;
}

int InputFailed() {
  const std::string name = Say<Msg::StandardInput>();
  const int cause = StandardStreamError();
  Complain(cause ? Say<Msg::FileFailed>(name, SystemErrorText(cause)) : Say<Msg::CannotRead>(name));
  return kFailed;
}

bool ReadsItsOwnOutput(const std::vector<std::string>& files) {
  const FileId output = Files().standardOutputId();
  for (const std::string& file : files)
    if (SameFile(file == "-" ? Files().standardInputId() : Files().fileId(file.c_str()), output)) {
      Complain(Say<Msg::InputIsOutput>(QuotedFile(file)));
      return true;
    }
  return false;
}

int Print(const std::string& text) {
  return WriteText(TextStream::Output, text) ? kDone : OutputFailed();
}

namespace {

// A byte as a C string writes it in octal, as GNU's quoting does.
void AppendOctal(std::string& out, unsigned char byte) {
  out += '\\';
  out += static_cast<char>('0' + (byte >> 6));
  // Three digits are written even for small values, so a digit that follows in the name cannot be
  // read as part of the escape. The shift binds tighter than &: for 0x1B the digits are 0, 3 and
  // 3, giving \033.
  out += static_cast<char>('0' + (byte >> 3 & 7));
  out += static_cast<char>('0' + (byte & 7));
}

constexpr bool IsControlCharacter(char32_t c) {
  // The second range is DEL and the C1 controls, U+007F to U+009F.
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

// The C escape of a control character that has one, or '\0'.
constexpr char EscapeLetter(char32_t c) {
  constexpr std::string_view kLetters = "abtnvfr";
  // The codes 7 to 13 run without a gap in the order of the letters: '\n' is 10, and 10 - 7 = 3
  // picks 'n'.
  return c >= '\a' && c <= '\r' ? kLetters[c - '\a'] : '\0';
}

// The name's characters in UTF-8, each control character and each byte that is none handed to
// escape, and a backslash and closingQuote escaped.
std::string EscapeName(std::string_view name, std::string_view closingQuote) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    // Decoding moves i past the character, so its bytes are those from start up to i.
    const std::size_t start = i;
    char32_t c = 0;
    if (!DecodeSystemCharacter(name, i, c)) {
      // A byte that does not decode is written alone, and the next attempt starts one byte later,
      // so one bad byte does not swallow the characters after it.
      AppendOctal(out, static_cast<unsigned char>(name[i++]));
      continue;
    }
    if (IsControlCharacter(c)) {
      if (const char letter = EscapeLetter(c)) {
        out += '\\';
        out += letter;
      } else {
        // The bytes of the system's own encoding are written, not the code point: in UTF-8, U+0085
        // comes out as \302\205.
        for (std::size_t k = start; k < i; ++k)
          AppendOctal(out, static_cast<unsigned char>(name[k]));
      }
      continue;
    }
    if (IsHidingCharacter(c)) {
      out += "\\u" + Hex(static_cast<std::uint32_t>(c), 4);
      continue;
    }
    std::string character;
    AppendUtf8(character, c);
    // The closing quote is compared as UTF-8 text because it comes from the message catalogue and
    // may be longer than one byte. With « and » as quotes, the name a»b is shown as «a\»b».
    if (c == '\\' || (!closingQuote.empty() && character == closingQuote)) out += '\\';
    out += character;
  }
  return out;
}

}  // namespace

std::string QuotedName(std::string_view systemName) {
  const std::string closing = Say<Msg::CloseQuote>();
  return Say<Msg::OpenQuote>() + EscapeName(systemName, closing) + closing;
}

std::string EscapedName(std::string_view systemName) {
  return EscapeName(systemName, {});
}

std::string QuotedFile(const std::string& operand) {
  return operand == "-" ? Say<Msg::StandardInput>() : QuotedName(operand);
}

std::string NameAsUtf8(std::string_view systemName) {
  std::string out;
  for (std::size_t i = 0; i < systemName.size();) {
    char32_t c = kReplacementCharacter;
    // On failure c keeps the replacement character it was set to, and i must be moved by hand or
    // the loop would not end.
    if (!DecodeSystemCharacter(systemName, i, c)) ++i;
    AppendUtf8(out, c);
  }
  return out;
}

std::string Hex(std::uint32_t value, int digits) {
  char text[16];
  // digits is a least width, not a limit: 0x41 with 4 gives "0041", while 0x1F600 gives "1F600". A
  // 32-bit value needs at most 8 digits, well within the buffer.
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

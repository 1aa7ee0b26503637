#include "listfile/backup.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "charset/charset.hpp"

namespace {

// N of an ending ".~N~", as its digits; none for any other ending. N begins with no 0, as the
// numbers a backup is given never do.
std::optional<std::string_view> BackupNumber(std::string_view ending) {
  if (!ending.starts_with(".~") || !ending.ends_with('~') || ending.size() < 4) return std::nullopt;
  const std::string_view digits = ending.substr(2, ending.size() - 3);
  if (digits[0] == '0' || !std::all_of(digits.begin(), digits.end(), [](char c) {
        return IsAsciiDigit(static_cast<unsigned char>(c));
      }))
    return std::nullopt;
  return digits;
}

// The greatest N of the numbered backups among the endings; none where there is none. Numbers
// are compared as digits, so that no count of backups runs past what a number holds.
std::optional<std::string> GreatestNumber(const std::vector<std::string>& endings) {
  std::optional<std::string> greatest;
  for (const std::string& ending : endings) {
    const std::optional<std::string_view> number = BackupNumber(ending);
    if (number && (!greatest || std::pair(number->size(), *number) >
                                    std::pair(greatest->size(), std::string_view(*greatest))))
      greatest = std::string(*number);
  }
  return greatest;
}

// The decimal digits of a number plus one.
std::string NextNumber(std::string digits) {
  auto digit = digits.rbegin();
  for (; digit != digits.rend() && *digit == '9'; ++digit)
    *digit = '0';
  if (digit == digits.rend()) return "1" + digits;
  ++*digit;
  return digits;
}

// The file's bytes, however many: read again, at the size the file system tells or twice the
// last, until it ends within what was asked for.
FileOutcome ReadWhole(const std::string& file, std::string& bytes) {
  constexpr std::size_t kFirstRead = std::size_t{1} << 16;
  bytes.resize(kFirstRead);
  for (;;) {
    FileExtent extent;
    std::size_t size = 0;
    if (FileOutcome failed =
            Files().readFile(file.c_str(), bytes.data(), bytes.size(), size, &extent))
      return failed;
    if (size < bytes.size()) {
      bytes.resize(size);
      return std::nullopt;
    }
    bytes.resize(std::max<std::uint64_t>(bytes.size() * 2, extent.bytes + 1));
  }
}

// A second name for the file where the system gives one; else a copy by the safe replace.
std::optional<WriteFailure> BackUp(const std::string& file, const Backup& backup) {
  const std::optional<std::string> name = BackupNameFor(file, backup);
  if (!name || Files().linkOver(file.c_str(), name->c_str())) return std::nullopt;
  std::string held;
  if (const FileOutcome read = ReadWhole(file, held)) return WriteFailure{file, *read};
  if (const FileOutcome written = Files().replaceFile(name->c_str(), held.data(), held.size()))
    return WriteFailure{*name, *written};
  return std::nullopt;
}

}  // namespace

std::optional<BackupControl> BackupControlNamed(std::string_view value) {
  constexpr std::pair<std::string_view, BackupControl> kNames[] = {
      {"none", BackupControl::None},         {"off", BackupControl::None},
      {"numbered", BackupControl::Numbered}, {"t", BackupControl::Numbered},
      {"existing", BackupControl::Existing}, {"nil", BackupControl::Existing},
      {"simple", BackupControl::Simple},     {"never", BackupControl::Simple}};
  std::optional<BackupControl> named;
  for (const auto& [name, control] : kNames) {
    if (name == value) return control;
    // A beginning shared by names of different kinds names none of them.
    if (!value.empty() && name.starts_with(value)) {
      if (named && *named != control) return std::nullopt;
      named = control;
    }
  }
  return named;
}

std::optional<std::string> BackupName(const std::string& file, const Backup& backup,
                                      const std::vector<std::string>& endings) {
  if (backup.control == BackupControl::None) return std::nullopt;
  const std::optional<std::string> greatest = GreatestNumber(endings);
  const bool numbered = backup.control == BackupControl::Numbered ||
                        (backup.control == BackupControl::Existing && greatest);
  if (!numbered) return file + backup.suffix;
  return file + ".~" + (greatest ? NextNumber(*greatest) : "1") + "~";
}

std::optional<std::string> BackupNameFor(const std::string& file, const Backup& backup) {
  if (backup.control == BackupControl::None || !Files().fileId(file.c_str()).known)
    return std::nullopt;
  return BackupName(file, backup, Files().endingsBeside(file.c_str()));
}

std::optional<WriteFailure> ReplaceBackingUp(const std::string& file, const Backup& backup,
                                             const char* bytes, std::size_t size,
                                             const AsRead* asRead) {
  if (std::optional<WriteFailure> failed = BackUp(file, backup)) return failed;
  const FileOutcome failed = asRead ? Files().replaceAsRead(file.c_str(), bytes, size, *asRead)
                                    : Files().replaceFile(file.c_str(), bytes, size);
  if (failed) return WriteFailure{file, *failed};
  return std::nullopt;
}

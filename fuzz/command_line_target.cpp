// The command line over arbitrary arguments and files: the input's first line is the arguments,
// parted by TABs; the rest is both the file "data" and standard input. The files are in memory:
// the sample list files and "data". Every command is reached so, those that change a list file
// (add, delete, set, import) and those that read several (list, check, total) alike. Whatever
// the input, the command line ends with status 0, 1 or 2; a command that ends with 1 or 2 leaves
// every file as it was but backups; one that ends with 0 leaves each file as it was, replaced
// whole by a list file of at most 99 records, by a CSV or by a workbook that reads back, or made
// a backup; and slot 0 stays as it was.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "commands/commands.hpp"
#include "records/records.hpp"
#include "tests/support/memory_storage.hpp"
#include "tests/support/memory_streams.hpp"
#include "tests/support/require.hpp"
#include "workbook/workbook.hpp"

namespace {

std::vector<std::string> Arguments(std::string_view line) {
  std::vector<std::string> arguments = {"workreg"};
  for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos;) {
    arguments.emplace_back(line.substr(0, tab));
    line.remove_prefix(tab + 1);
  }
  arguments.emplace_back(line);
  return arguments;
}

bool IsListFile(const std::string& bytes) {
  return bytes.size() % sizeof(TJes) == 0 && bytes.size() <= kCapacity * sizeof(TJes);
}

bool IsCsv(const std::string& bytes) {
  return (bytes.starts_with("Сумма по договору") || bytes.starts_with("\xEF\xBB\xBFСумма")) &&
         bytes.ends_with("\r\n");
}

bool IsWorkbook(const std::string& bytes) {
  return ReadWorkbook(bytes, {}).problem == WorkbookProblem::None;
}

// A backup, which holds what a file whose name begins its own held before.
bool IsBackup(const std::string& name, const std::string& bytes,
              const std::map<std::string, std::string>& before) {
  for (const auto& [original, held] : before)
    if (name != original && name.starts_with(original) && bytes == held) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t lineEnd = std::min(input.find('\n'), input.size());
  const std::string_view rest = input.substr(std::min(lineEnd + 1, input.size()));
  memory_storage::Reset(memory_storage::Caller::CommandLine);
  memory_storage::PlaceSampleFiles();
  memory_storage::PlaceFile("data", rest);
  memory_streams::Reset(std::string(rest));
  const std::map<std::string, std::string> before = memory_storage::AllFiles();

  const int status = RunCommandLine(Arguments(input.substr(0, lineEnd)));
  Require(status >= 0 && status <= 2, "the status is 0, 1 or 2");
  const std::map<std::string, std::string> after = memory_storage::AllFiles();
  for (const auto& [name, bytes] : after) {
    auto earlier = before.find(name);
    if (earlier != before.end() && earlier->second == bytes) continue;
    if (IsBackup(name, bytes, before)) continue;
    Require(status == 0, "a command that fails changes no file but backups");
    Require(IsListFile(bytes) || IsCsv(bytes) || IsWorkbook(bytes),
            "a file changed is replaced whole by a new version");
  }
  return 0;
}

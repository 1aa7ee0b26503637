// The whole program over arbitrary console input: the menu, every command, the reads, input
// typed ahead, input that ends anywhere. The files it may name are in memory, some of them
// placed beforehand: a small list, one of 101 records, one cut short, one of bytes that are no
// text, one that cannot be read and one that cannot be written. Whatever the input, the program
// ends, with status 1 exactly when a save or a load failed, n stays within 0 to 99, and slot 0
// stays as it was.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "menu/menu.hpp"
#include "platform/files.hpp"
#include "records/records.hpp"
#include "tests/support/memory_console.hpp"
#include "tests/support/memory_storage.hpp"
#include "tests/support/require.hpp"

namespace {

// The input arrives a line at a time, as from a terminal, and a long line in pieces, as a pipe
// may hand it over, so that words and numbers also run across two reads.
std::vector<std::string> Chunks(std::string_view input) {
  constexpr std::size_t kLongest = 16;
  std::vector<std::string> chunks;
  while (!input.empty()) {
    std::size_t end = std::min(std::min(input.find('\n'), input.size() - 1) + 1, kLongest);
    chunks.emplace_back(input.substr(0, end));
    input.remove_prefix(end);
  }
  return chunks;
}

// Whether a save or a load told the operator that it failed; a record's text cannot start a line.
bool FileCommandFailed() {
  const std::string& output = memory_console::Output();
  return std::ranges::any_of(
      std::initializer_list<const char*>{"\nОшибка открытия файла!", "\nОшибка записи в файл!",
                                         "\nОшибка чтения файла!"},
      [&](const char* told) { return output.find(Utf8ToCp866(told)) != std::string::npos; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  memory_console::Reset();
  memory_storage::Reset();
  memory_storage::PlaceSampleFiles();
  memory_console::SetInput(Chunks({reinterpret_cast<const char*>(data), size}));

  const int status = RunProgram();
  Require(status == (FileCommandFailed() ? 1 : 0),
          "the program ends with status 1 when a save or a load failed, 0 otherwise");
  Require(n >= 0 && n <= kCapacity, "0 <= n <= 99");
  RequireSlotZeroUntouched();
  return 0;
}

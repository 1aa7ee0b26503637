// The whole program over arbitrary console input: the menu, every command, the reads, input
// typed ahead, input that ends anywhere. The files it may name are in memory, some of them
// placed beforehand: a small list, one of 101 records, one cut short, one of bytes that are no
// text, one that cannot be read and one that cannot be written. Whatever the input, the program
// ends, n stays within 0 to 99, and slot 0 stays as it was.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "records/records.hpp"
#include "tests/support/memory_console.hpp"
#include "tests/support/memory_storage.hpp"
#include "tests/support/require.hpp"

namespace {

// count records of 220 bytes, each its number's byte repeated, with zero bytes here and there.
std::string Records(std::size_t count) {
  std::string bytes;
  for (std::size_t i = 1; i <= count; ++i) {
    std::string record(sizeof(TJes), static_cast<char>('0' + i % 10));
    for (std::size_t at = i % 7; at < record.size(); at += 23)
      record[at] = '\0';
    bytes += record;
  }
  return bytes;
}

// Every byte value in turn, over a whole table and a little past it.
std::string Garbage() {
  std::string bytes(kCapacity * sizeof(TJes) + 7, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i * 7 + 1);
  return bytes;
}

void PlaceFiles() {
  static const std::string small = Records(3), big = Records(101), cut = Records(2) + "x";
  static const std::string garbage = Garbage();
  memory_storage::PlaceFile("list", small);
  memory_storage::PlaceFile("big", big);
  memory_storage::PlaceFile("cut", cut);
  memory_storage::PlaceFile("junk", garbage);
  memory_storage::PlaceFile("unreadable", big, memory_storage::Fault::Read);
  memory_storage::PlaceFile("full", small, memory_storage::Fault::Write);
}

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  memory_console::Reset();
  memory_storage::Reset();
  PlaceFiles();
  memory_console::SetInput(Chunks({reinterpret_cast<const char*>(data), size}));

  Require(RunProgram() == 0, "the program ends with status 0");
  Require(n >= 0 && n <= kCapacity, "0 <= n <= 99");
  RequireSlotZeroUntouched();
  return 0;
}

// The list-file loader over arbitrary file bytes. After the load the table holds the file's first
// records, at most 99, and the listing shows each field only up to its zero byte or its width;
// saving the table back writes the very bytes that the records came from.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "fuzz/memory_storage.hpp"
#include "fuzz/require.hpp"
#include "records/records.hpp"
#include "storage/storage.hpp"
#include "tests/support/memory_console.hpp"
#include "tests/support/transcript.hpp"

namespace {

constexpr std::size_t kTableBytes = kCapacity * sizeof(TJes);
// What every slot held before the load: a full register, its fields without zero bytes, so that
// whatever the load leaves behind is seen.
constexpr unsigned char kEarlier = 0xA5;

char* Slots() {
  return reinterpret_cast<char*>(&T[1]);
}

std::string_view Field(const char* field, std::size_t width) {
  const void* end = std::memchr(field, '\0', width);
  return {field, end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : width};
}

// The listing of the records as they are in the file, worked out from its bytes alone: each
// field up to its zero byte, or its whole width where it has none.
std::string ExpectedListing(std::string_view file, int count) {
  std::string listing = Utf8ToCp866(transcript::kListHeading);
  if (count == 0) listing += Utf8ToCp866(" Записей нет!");
  for (int i = 1; i <= count; ++i) {
    const char* record = file.data() + static_cast<std::size_t>(i - 1) * sizeof(TJes);
    listing += ' ' + std::to_string(i) + ". ";
    listing.append(Field(record + offsetof(TJes, Pribil), 20)).append(" ");
    listing.append(Field(record + offsetof(TJes, Boss), 50)).append(" ");
    listing.append(Field(record + offsetof(TJes, Mater), 50)).append("  ");
    listing.append(Field(record + offsetof(TJes, Work), 50)).append(" ");
    listing.append(Field(record + offsetof(TJes, Contr), 50)).append("\n");
  }
  return listing + Utf8ToCp866(transcript::kPause);
}

// Runs a command and returns what it wrote.
std::string Screen(void (*command)()) {
  std::size_t before = memory_console::Output().size();
  command();
  FlushOutput();
  return memory_console::Output().substr(before);
}

void RequireLoaded(std::string_view file) {
  int records = static_cast<int>(std::min(file.size() / sizeof(TJes), std::size_t{kCapacity}));
  Require(n == records, "n is the number of whole records in the file, at most 99");
  std::size_t landed = std::min(file.size(), kTableBytes);
  Require(std::memcmp(Slots(), file.data(), landed) == 0, "slots from 1 on hold the file's bytes");
  Require(std::all_of(Slots() + landed, Slots() + kTableBytes,
                      [](char c) { return static_cast<unsigned char>(c) == kEarlier; }),
          "slots past the file's bytes keep what they held");
  RequireSlotZeroUntouched();
}

// At a terminal no byte of a record may reach it as a control character, a line end apart.
void RequireNoControlBytes(std::string_view listing) {
  listing.remove_prefix(Utf8ToCp866(transcript::kClear).size());
  Require(std::none_of(listing.begin(), listing.end(),
                       [](char c) {
                         auto byte = static_cast<unsigned char>(c);
                         return (byte < 0x20 && byte != '\n') || byte == 0x7F;
                       }),
          "a terminal is shown no control bytes from a record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  memory_console::Reset();
  memory_storage::Reset();
  std::memset(Slots(), kEarlier, kTableBytes);
  n = kCapacity;
  memory_storage::PlaceFile("list", file);
  // Load "list", list the records, save them as "copy".
  memory_console::SetInput({"list copy\n"});

  Screen(LoadListFromFile);
  RequireLoaded(file);
  Require(Screen(PrintList) == ExpectedListing(file, n), "the listing shows the file's records");
  memory_console::SetTerminal(true);
  RequireNoControlBytes(Screen(PrintList));
  memory_console::SetTerminal(false);
  Screen(SaveListToFile);
  const std::string* copy = memory_storage::Content("copy");
  Require(copy && *copy == file.substr(0, static_cast<std::size_t>(n) * sizeof(TJes)),
          "saving writes back the first 220 x n bytes of the file");
  return 0;
}

// The list-file loader over arbitrary file bytes. After the load the table holds the file's first
// records, at most 99, and the listing shows each field only up to its zero byte or its width,
// and no control byte of theirs to a terminal; saving the table back writes the very bytes that
// the records came from.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "menu/menu.hpp"
#include "platform/files.hpp"
#include "records/records.hpp"
#include "tests/support/memory_console.hpp"
#include "tests/support/memory_storage.hpp"
#include "tests/support/require.hpp"
#include "tests/support/transcript.hpp"

namespace {

constexpr std::size_t kTableBytes = kCapacity * sizeof(TJes);
// What every slot held before the load: a full register, its fields without zero bytes, so that
// whatever the load leaves behind is seen.
constexpr unsigned char kEarlier = 0xA5;

char* Slots() {
  return reinterpret_cast<char*>(&T[1]);
}

// A field as stored: up to its zero byte, or its whole width where it has none.
template <std::size_t Width>
std::string_view Stored(const char (&field)[Width]) {
  const void* end = std::memchr(field, '\0', Width);
  return {field, end ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : Width};
}

// What the listing must be, from what the listing code cannot share: between its heading and
// the key wait, exactly n lines, line i headed " i. ", holding every field of slot i as stored
// and, apart from the five blanks that part them, nothing else.
void RequireListing(std::string_view listing) {
  const std::string heading = Utf8ToCp866(transcript::kListHeading);
  const std::string pause = Utf8ToCp866(transcript::kPause);
  Require(listing.starts_with(heading) && listing.ends_with(pause), "the listing's frame");
  listing = listing.substr(heading.size(), listing.size() - heading.size() - pause.size());
  if (n == 0) return Require(listing == Utf8ToCp866(" Записей нет!"), "an empty list says so");
  for (int i = 1; i <= n; ++i) {
    const std::string head = " " + std::to_string(i) + ". ";
    const std::string_view fields[] = {Stored(T[i].Pribil), Stored(T[i].Mater), Stored(T[i].Work),
                                       Stored(T[i].Contr), Stored(T[i].Boss)};
    std::size_t length = head.size() + 5 + 1;
    for (std::string_view field : fields)
      length += field.size();
    const std::string_view line = listing.substr(0, length);
    Require(line.size() == length && line.starts_with(head) && line.ends_with('\n'),
            "record i is listed on a line of its own, headed by its number");
    Require(std::all_of(std::begin(fields), std::end(fields),
                        [&](std::string_view field) { return line.find(field) != line.npos; }),
            "each listed field is its slot's text, up to its zero byte or its width");
    listing.remove_prefix(length);
  }
  Require(listing.empty(), "the listing has exactly n record lines");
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
  RequireListing(Screen(PrintList));
  memory_console::SetTerminal(true);
  RequireNoControlBytes(Screen(PrintList));
  memory_console::SetTerminal(false);
  Screen(SaveListToFile);
  const std::string* copy = memory_storage::Content("copy");
  Require(copy && *copy == file.substr(0, static_cast<std::size_t>(n) * sizeof(TJes)),
          "saving writes back the first 220 x n bytes of the file");
  return 0;
}

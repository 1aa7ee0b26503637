#include "platform/files.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "charset/charset.hpp"
#include "platform/random.hpp"
#include "records/records.hpp"

namespace {

const FileStore* store = &kSystemFiles;

}  // namespace

const FileStore& Files() {
  return *store;
}

void UseFileStore(const FileStore& newStore) {
  store = &newStore;
}

namespace {

constexpr std::string_view kTemporaryTag = "tmp-";
// 32 characters, so that each takes 5 bits of a random byte evenly; lowercase, as names that
// differ only in case are one name on Windows.
constexpr std::string_view kRandomAlphabet = "0123456789abcdefghijklmnopqrstuv";
static_assert(sizeof(TemporarySuffix) == kTemporaryTag.size() + kRandomCharacters + 1);

// A decimal number as printf writes it: no sign, no leading zero, at most digits long.
bool IsNumber(std::string_view text, std::size_t digits) {
  return !text.empty() && text.size() <= digits &&
         std::ranges::all_of(text, [](char c) { return IsAsciiDigit(c); }) &&
         (text[0] != '0' || text.size() == 1);
}

// "<process id>-<k>", k from 0 to 99: the suffix of the saves before the random one.
bool IsEarlierSuffix(std::string_view text) {
  std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return false;
  std::string_view process = text.substr(0, dash);
  return IsNumber(process, 10) && process != "0" && IsNumber(text.substr(dash + 1), 2);
}

}  // namespace

bool MakeTemporarySuffix(TemporarySuffix& suffix) {
  unsigned char random[kRandomCharacters];
  if (!FillRandom(random, sizeof random)) return false;
  char* out = std::copy(kTemporaryTag.begin(), kTemporaryTag.end(), suffix);
  for (unsigned char byte : random)
    *out++ = kRandomAlphabet[byte % kRandomAlphabet.size()];
  *out = '\0';
  return true;
}

bool IsTemporarySuffix(std::string_view text) {
  if (!text.starts_with(kTemporaryTag)) return IsEarlierSuffix(text);
  std::string_view random = text.substr(kTemporaryTag.size());
  return random.size() == kRandomCharacters &&
         random.find_first_not_of(kRandomAlphabet) == std::string_view::npos;
}

bool IsTemporaryNameOf(std::string_view entry, std::string_view target) {
  std::string_view kept = target.substr(0, kNameKept);
  return !kept.empty() && entry.size() > kept.size() + 2 && entry[0] == '.' &&
         entry.substr(1, kept.size()) == kept && entry[kept.size() + 1] == '.' &&
         IsTemporarySuffix(entry.substr(kept.size() + 2));
}

FileResult ReadOpenFile(FileToRead& file, std::optional<std::uint64_t> regularSize, char* bytes,
                        std::size_t capacity, std::size_t& size, FileExtent* extent) {
  if (!ReadMore(file, bytes, capacity, size)) return FileResult::ReadFailed;
  if (!extent) return FileResult::Done;
  // A regular file that gives more than the file system says it holds (as those of /proc do) is
  // measured as a stream is.
  if (size == capacity && regularSize && *regularSize >= size) {
    *extent = {*regularSize, true};
    return FileResult::Done;
  }
  const bool measured = MeasureStream(size, capacity, *extent,
                                      [&](char* beyond, std::size_t room, std::size_t& more) {
                                        return ReadMore(file, beyond, room, more);
                                      });
  return measured ? FileResult::Done : FileResult::ReadFailed;
}

#include "storage/storage.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "console/console.hpp"
#include "records/records.hpp"

namespace {

constexpr std::size_t kMaxFileBytes = kCapacity * sizeof(TJes);

const FileStore* store = &kSystemFiles;

bool anyFailed = false;

// A load lands here first, so that a failed one leaves the table as it was.
char scratch[kMaxFileBytes];

// Room for the 99 characters of a typed name in any charset the system may want them in.
using SystemName = char[1024];

// The name typed, as the system takes it. False when no usable name came: the input ended, or
// the name was too long to hold whole, or it holds a zero byte or a character that CP866 lacks
// (a shortened or changed name would open some other file).
bool AskFileName(SystemName& name) {
  Write(u8" Введите имя файла: "_cp866);
  char FName[100];
  std::size_t length = ReadName(FName);
  return length > 0 && length < sizeof FName && std::strlen(FName) == length &&
         LastWordWasExact() && ToSystemName(FName, name, sizeof name);
}

void Report(FileResult result, std::string_view done) {
  anyFailed = anyFailed || result != FileResult::Done;
  switch (result) {
    case FileResult::Done:
      Write(done);
      break;
    case FileResult::OpenFailed:
      Write(u8"\nОшибка открытия файла!"_cp866);
      break;
    case FileResult::WriteFailed:
      Write(u8"\nОшибка записи в файл!"_cp866);
      break;
    case FileResult::ReadFailed:
      Write(u8"\nОшибка чтения файла!"_cp866);
      break;
    case FileResult::Changed:
      Write(
          u8"\nФайл изменён другим пользователем после загрузки! Ничего не записано.\n"
          u8"Сохраните список под другим именем или загрузите файл заново."_cp866);
      break;
  }
  Pause();
}

}  // namespace

void SaveListToFile() {
  ClrScr();
  Write(u8"Сохранение списка в файл:\n\n"_cp866);
  SystemName name;
  FileResult result = FileResult::OpenFailed;
  if (AskFileName(name))
    result = store->replaceFile(name, reinterpret_cast<const char*>(&T[1]),
                                static_cast<std::size_t>(n) * sizeof(TJes));
  Report(result, u8"\n Вывод в файл завершен."_cp866);
}

namespace {

constexpr std::string_view kLoadHeading = u8"Загрузка списка из файла:\n\n"_cp866;
constexpr std::string_view kLoaded = u8"\n Загрузка из файла завершена."_cp866;

FileResult LoadFrom(const char* name) {
  std::size_t size = 0;
  FileResult result = store->readFile(name, scratch, sizeof scratch, size, nullptr);
  if (result == FileResult::Done) {
    // A short last record still lands in the slot after the list, outside it.
    std::memcpy(&T[1], scratch, size);
    n = static_cast<int>(size / sizeof(TJes));
  }
  return result;
}

}  // namespace

void LoadListFromFile() {
  ClrScr();
  Write(kLoadHeading);
  SystemName name;
  Report(AskFileName(name) ? LoadFrom(name) : FileResult::OpenFailed, kLoaded);
}

void LoadListFileNamed(const char* name) {
  ClrScr();
  Write(kLoadHeading);
  Report(LoadFrom(name), kLoaded);
}

const FileStore& Files() {
  return *store;
}

bool AnyFileCommandFailed() {
  return anyFailed;
}

void ResetFileCommands() {
  anyFailed = false;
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
  // Short of capacity, the end has come; a regular file that gives more than the file system
  // says it holds (as those of /proc do) is measured as a stream is.
  if (size < capacity || (regularSize && *regularSize >= size)) {
    *extent = {size < capacity ? size : *regularSize, true};
    return FileResult::Done;
  }
  char beyond[sizeof(TJes)];
  std::size_t more = 0;
  if (!ReadMore(file, beyond, sizeof beyond, more)) return FileResult::ReadFailed;
  *extent = {size + more, more < sizeof beyond};
  return FileResult::Done;
}

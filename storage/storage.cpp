#include "storage/storage.hpp"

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

void LoadListFromFile() {
  ClrScr();
  Write(u8"Загрузка списка из файла:\n\n"_cp866);
  SystemName name;
  FileResult result = FileResult::OpenFailed;
  std::size_t size = 0;
  if (AskFileName(name)) result = store->readFile(name, scratch, sizeof scratch, size, nullptr);
  if (result == FileResult::Done) {
    // A short last record still lands in the slot after the list, outside it.
    std::memcpy(&T[1], scratch, size);
    n = static_cast<int>(size / sizeof(TJes));
  }
  Report(result, u8"\n Загрузка из файла завершена."_cp866);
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

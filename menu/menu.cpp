#include "menu/menu.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "commands/commands.hpp"
#include "console/console.hpp"
#include "listfile/list_file.hpp"

TJes T[kCapacity + 1];
int n;

namespace {

constexpr std::string_view kNoRecords = u8" Записей нет!"_cp866;

// Fields are read straight into the slot, in prompt order; at a terminal each is its own line.
void EnterFields(TJes& slot) {
  Write(u8" Введите сумму по договору: "_cp866);
  ReadAnswer(slot.Pribil);
  Write(u8"Введите наименование материала: "_cp866);
  ReadAnswer(slot.Mater);
  Write(u8"Вид работ: "_cp866);
  ReadAnswer(slot.Work);
  Write(u8"Заказчик: "_cp866);
  ReadAnswer(slot.Contr);
  Write(u8"Ответственное лицо: "_cp866);
  ReadAnswer(slot.Boss);
}

// A record number in 1 to n, or false once the operator has been told there is none.
bool AskRecordNumber(std::string_view prompt, std::string_view noSuchRecord, int& i) {
  Write(prompt);
  if (ReadNumber(i) && i >= 1 && i <= n) return true;
  Write(noSuchRecord);
  Pause();
  RecoverInput();
  return false;
}

}  // namespace

void AddRecord() {
  ClrScr();
  Write(u8"Добавление записи о работах.\n\n"_cp866);
  if (n == kCapacity) {
    Write(u8" Список заполнен (99 записей)!"_cp866);
    Pause();
    return;
  }
  n = n + 1;  // the record counts from here on, whatever the reads bring
  EnterFields(T[n]);
}

void EditRecord() {
  ClrScr();
  Write(u8"Редактирование записи о работах.\n\n"_cp866);
  int i;
  if (!AskRecordNumber(u8" Введите номер записи для редактирования: "_cp866,
                       u8"\nТакой записи нет в базе."_cp866, i))
    return;
  EnterFields(T[i]);
}

void DeleteRecord() {
  ClrScr();
  Write(u8"Удаление записи о работах.\n\n"_cp866);
  if (n == 0) {
    Write(kNoRecords);
    Pause();
    return;
  }
  int i;
  if (!AskRecordNumber(u8" Введите номер записи для удаления: "_cp866,
                       u8"\nЗаписи с таким номером не существует."_cp866, i))
    return;
  // One block move of whole slots; the slot that held the last record keeps its bytes.
  std::memmove(&T[i], &T[i + 1], static_cast<std::size_t>(n - i) * sizeof(TJes));
  n = n - 1;
}

void PrintList() {
  ClrScr();
  Write(u8"Список всех работ:\n\n"_cp866);
  if (n == 0) Write(kNoRecords);
  for (int i = 1; i <= n; ++i) {
    char line[kListLineSize];
    WriteData({line, ListLine(i, T[i], line)});
    Write("\n");
  }
  Pause();
}

namespace {

bool anyFailed = false;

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

// Records 1 to n, as the list file's module saves them.
Register TableAsRegister() {
  Register list;
  std::copy(T + 1, T + 1 + n, list.Slots().begin());
  list.SetCount(n);
  return list;
}

// The list file that the table was last loaded from or saved to, as it was then: a save to it
// writes only over what the operator has seen.
std::optional<ListSeen> seen;

void Report(FileResult result, std::string_view done) {
  anyFailed = anyFailed || result != FileResult::Done;
  switch (result) {
    case FileResult::Done:
      Write(done);
      break;
    case FileResult::OpenFailed:
    case FileResult::Missing:
      Write(u8"\nОшибка открытия файла!"_cp866);
      break;
    case FileResult::WriteFailed:
      Write(u8"\nОшибка записи в файл!"_cp866);
      break;
    case FileResult::ReadFailed:
      Write(u8"\nОшибка чтения файла!"_cp866);
      break;
    case FileResult::Held:
      Write(u8"\nФайл занят другим пользователем! Ничего не записано."_cp866);
      break;
    case FileResult::Changed:
      Write(
          u8"\nФайл изменён другим пользователем после загрузки! Ничего не записано.\n"
          u8"Сохраните список под другим именем или загрузите файл заново."_cp866);
      break;
  }
  Pause();
}

// The save under the hold; to the file last loaded or saved, only if nobody changed it since.
// What was saved is then the file seen.
FileResult SaveHeld(const char* name) {
  const Register list = TableAsRegister();
  const UpdateOutcome outcome = ReplaceList(name, list, seen ? &*seen : nullptr);
  if (outcome.kind == UpdateOutcome::Held) return FileResult::Held;
  if (outcome.failure) return outcome.failure->failure.kind;
  seen = SeenAs(name, list, static_cast<std::size_t>(n) * sizeof(TJes));
  return FileResult::Done;
}

}  // namespace

void SaveListToFile() {
  ClrScr();
  Write(u8"Сохранение списка в файл:\n\n"_cp866);
  SystemName name;
  Report(AskFileName(name) ? SaveHeld(name) : FileResult::OpenFailed,
         u8"\n Вывод в файл завершен."_cp866);
}

namespace {

constexpr std::string_view kLoadHeading = u8"Загрузка списка из файла:\n\n"_cp866;
constexpr std::string_view kLoaded = u8"\n Загрузка из файла завершена."_cp866;

// A failed load leaves the table as it was.
FileResult LoadFrom(const char* name) {
  const LoadedList loaded = LoadList(name, Measure::None);
  if (loaded.failure) return loaded.failure->kind;
  // A short last record still lands in the slot after the list, outside it.
  std::memcpy(&T[1], loaded.list.Slots().data(), loaded.bytes);
  n = loaded.list.Count();
  seen = SeenAs(name, loaded.list, loaded.bytes);
  return FileResult::Done;
}

}  // namespace

void LoadListFromFile() {
  ClrScr();
  Write(kLoadHeading);
  SystemName name;
  Report(AskFileName(name) ? LoadFrom(name) : FileResult::OpenFailed, kLoaded);
}

namespace {

// The load of choice 6 for a name given rather than typed, as the system takes it (a list file
// dropped on the program, or opened with it): its screen, without the prompt.
void LoadListFileNamed(const char* name) {
  ClrScr();
  Write(kLoadHeading);
  Report(LoadFrom(name), kLoaded);
}

struct MenuChoice {
  std::string_view line;
  void (*command)();  // none for "0", which ends the program
};

// Row k answers the choice character "0" + k.
constexpr MenuChoice kMenu[] = {
    {u8" 0. Выход\n\n"_cp866, nullptr},
    {u8" 1. Запись данных о работах\n"_cp866, AddRecord},
    {u8" 2. Редактирование данных о работах\n"_cp866, EditRecord},
    {u8" 3. Удаление записи о работах\n"_cp866, DeleteRecord},
    {u8" 4. Просмотр произведённых работ\n"_cp866, PrintList},
    {u8" 5. Сохранение списка работ в файл\n"_cp866, SaveListToFile},
    {u8" 6. Загрузка списка работ из файла\n"_cp866, LoadListFromFile},
};
constexpr unsigned kChoices = sizeof kMenu / sizeof kMenu[0];

constexpr std::string_view kMenuHeading = u8" --- МЕНЮ ---\n\n"_cp866;
constexpr std::string_view kMenuPrompt = "  ";

// The menu's rows in the order shown: 1 to 6, then 0.
constexpr std::size_t ShownRow(unsigned k) {
  return k + 1 < kChoices ? k + 1 : 0;
}

constexpr std::size_t MenuScreenSize() {
  std::size_t size = kMenuHeading.size() + kMenuPrompt.size();
  for (const MenuChoice& choice : kMenu)
    size += choice.line.size();
  return size;
}

// The menu screen as one text, put together from the rows at compile time: it is shown after
// every command, and one write of it costs a fraction of eight.
constexpr auto kMenuScreen = [] {
  std::array<char, MenuScreenSize()> screen{};
  auto end = std::copy(kMenuHeading.begin(), kMenuHeading.end(), screen.begin());
  for (unsigned k = 0; k < kChoices; ++k)
    end = std::copy(kMenu[ShownRow(k)].line.begin(), kMenu[ShownRow(k)].line.end(), end);
  std::copy(kMenuPrompt.begin(), kMenuPrompt.end(), end);
  return screen;
}();

void WriteBanner() {
  Write(u8"Реестр работ по договорам\n"_cp866);
  Write(u8"Авторы: разработчики программы workreg\n"_cp866);
  Write(u8"Сопровождение: команда проекта workreg\n"_cp866);
  Write(u8"Задача #4\n\n"_cp866);
  Write(
      u8"    Разработать подсистему регистрации и учета перевозок транспортной компанией.\n\n"_cp866);
  Write("---------------------------------------\n\n");
}

void WriteMenu() {
  Write({kMenuScreen.data(), kMenuScreen.size()});
}

}  // namespace

int RunProgram(const char* listFile) {
  WriteBanner();
  ClrScr();
  if (listFile) LoadListFileNamed(listFile);
  for (;;) {
    ClrScr();
    WriteMenu();
    char Key;
    // No choice can come any more once the input has ended: that ends the program as "0" does.
    if (!ReadChar(Key)) break;
    // Every character below "0" wraps around to a row number far past the table.
    unsigned row = static_cast<unsigned char>(Key - '0');
    if (row >= kChoices) continue;
    if (!kMenu[row].command) break;
    kMenu[row].command();
  }
  FlushOutput();
  // A transcript lost to a full disk is told, as a filter tells it; a reader gone is not.
  if (const int cause = OutputError()) return MenuOutputFailed(cause);
  return anyFailed ? 1 : 0;
}

void ResetMenu() {
  std::memset(T, 0, sizeof T);
  n = 0;
  anyFailed = false;
  seen.reset();
}

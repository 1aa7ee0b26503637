#include <algorithm>
#include <array>
#include <string_view>

#include "app/app.hpp"
#include "commands/commands.hpp"
#include "console/console.hpp"
#include "records/records.hpp"
#include "storage/storage.hpp"

namespace {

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
  return AnyFileCommandFailed() ? 1 : 0;
}

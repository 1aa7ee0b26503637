#include <string_view>

#include "app/app.hpp"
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

void WriteBanner() {
  Write(u8"Регистр работ по договорам\n"_cp866);
  Write(u8"Авторы: разработчики программы workreg\n"_cp866);
  Write(u8"Сопровождение: команда проекта workreg\n"_cp866);
  Write(u8"Задача #4\n\n"_cp866);
  Write(
      u8"    Разработать подсистему регистрации и учета перевозок транспортной компанией.\n\n"_cp866);
  Write("---------------------------------------\n\n");
}

void WriteMenu() {
  Write(u8" --- МЕНЮ ---\n\n"_cp866);
  for (unsigned k = 1; k < kChoices; ++k)
    Write(kMenu[k].line);
  Write(kMenu[0].line);
  Write("  ");
}

}  // namespace

int RunProgram() {
  WriteBanner();
  ClrScr();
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
  return 0;
}

// The program's fixed screens as the operator sees them (UTF-8), to build expected sessions.
#pragma once

#include <string>

namespace transcript {

inline const std::string kBanner =
    "Реестр работ по договорам\n"
    "Авторы: разработчики программы workreg\n"
    "Сопровождение: команда проекта workreg\n"
    "Задача #4\n\n"
    "    Разработать подсистему регистрации и учета перевозок транспортной компанией.\n\n"
    "---------------------------------------\n\n";

// What a clear leaves in a stream that is not a terminal.
inline const std::string kClear = "\n\f";

inline const std::string kMenu = kClear +
                                 " --- МЕНЮ ---\n\n"
                                 " 1. Запись данных о работах\n"
                                 " 2. Редактирование данных о работах\n"
                                 " 3. Удаление записи о работах\n"
                                 " 4. Просмотр произведённых работ\n"
                                 " 5. Сохранение списка работ в файл\n"
                                 " 6. Загрузка списка работ из файла\n"
                                 " 0. Выход\n\n"
                                 "  ";

inline const std::string kPause = "\n\n\nДля продолжения нажмите любую клавишу...";

// The start of every session: the banner, its clear, then the first menu.
inline const std::string kStart = kBanner + kClear + kMenu;

inline const std::string kAddHeading = kClear + "Добавление записи о работах.\n\n";
inline const std::string kFieldPrompts =
    " Введите сумму по договору: Введите наименование материала: Вид работ: Заказчик: "
    "Ответственное лицо: ";
inline const std::string kAdd = kAddHeading + kFieldPrompts;
inline const std::string kEditScreen =
    kClear + "Редактирование записи о работах.\n\n Введите номер записи для редактирования: ";
inline const std::string kDeleteHeading = kClear + "Удаление записи о работах.\n\n";
inline const std::string kDeletePrompt = kDeleteHeading + " Введите номер записи для удаления: ";
inline const std::string kListHeading = kClear + "Список всех работ:\n\n";
inline const std::string kEmptyList = kListHeading + " Записей нет!" + kPause;

// A scripted session: what is typed and, as UTF-8, the whole output expected.
struct SessionCase {
  const char* name;
  std::string input;
  std::string output;
};

}  // namespace transcript

// The menu's screen texts as the operator sees them (UTF-8), the one place the tests hold them:
// the pieces, the fixed screens they build, and the list of every text that the manual pages
// must tell.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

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

inline const std::string kPressAnyKey = "Для продолжения нажмите любую клавишу...";
inline const std::string kPause = "\n\n\n" + kPressAnyKey;

// The start of every session: the banner, its clear, then the first menu.
inline const std::string kStart = kBanner + kClear + kMenu;

inline const std::string kAddTitle = "Добавление записи о работах.\n\n";
inline const std::string kAddHeading = kClear + kAddTitle;
inline const std::vector<std::string> kFieldPromptList = {
    " Введите сумму по договору: ", "Введите наименование материала: ", "Вид работ: ", "Заказчик: ",
    "Ответственное лицо: "};
inline const std::string kSumPrompt = kFieldPromptList[0];
inline const std::string kFieldPrompts = [] {
  std::string prompts;
  for (const std::string& prompt : kFieldPromptList)
    prompts += prompt;
  return prompts;
}();
inline const std::string kAdd = kAddHeading + kFieldPrompts;
inline const std::string kListFull = " Список заполнен (99 записей)!";
inline const std::string kEditScreen =
    kClear + "Редактирование записи о работах.\n\n Введите номер записи для редактирования: ";
inline const std::string kNoSuchRecord = "\nТакой записи нет в базе." + kPause;
inline const std::string kDeleteHeading = kClear + "Удаление записи о работах.\n\n";
inline const std::string kDeletePrompt = kDeleteHeading + " Введите номер записи для удаления: ";
inline const std::string kNoSuchNumber = "\nЗаписи с таким номером не существует." + kPause;
inline const std::string kListTitle = "Список всех работ:\n\n";
inline const std::string kListHeading = kClear + kListTitle;
inline const std::string kNoRecords = " Записей нет!";
inline const std::string kEmptyList = kListHeading + kNoRecords + kPause;

// The list files' screens: the title and the name's prompt, then what came of it.
inline const std::string kSaveTitle = "Сохранение списка в файл:\n\n";
inline const std::string kLoadTitle = "Загрузка списка из файла:\n\n";
inline const std::string kFilePrompt = " Введите имя файла: ";
inline const std::string kSaveScreen = kClear + kSaveTitle + kFilePrompt;
inline const std::string kLoadScreen = kClear + kLoadTitle + kFilePrompt;
inline const std::string kSavedLine = "\n Вывод в файл завершен.";
inline const std::string kLoadedLine = "\n Загрузка из файла завершена.";
inline const std::string kSaved = kSaveScreen + kSavedLine + kPause;
inline const std::string kLoaded = kLoadScreen + kLoadedLine + kPause;
inline const std::string kOpenError = "\nОшибка открытия файла!" + kPause;
inline const std::string kWriteError = kSaveScreen + "\nОшибка записи в файл!" + kPause;
inline const std::string kReadError = kLoadScreen + "\nОшибка чтения файла!" + kPause;
// A save to a list file that someone else holds, or has changed since the menu loaded or saved it.
inline const std::string kHeldError =
    kSaveScreen + "\nФайл занят другим пользователем! Ничего не записано." + kPause;
inline const std::string kChangedError =
    kSaveScreen +
    "\nФайл изменён другим пользователем после загрузки! Ничего не записано.\n"
    "Сохраните список под другим именем или загрузите файл заново." +
    kPause;

// Every text of the menu's screens, one a line as the manual pages quote them: each must be in
// both.
inline std::vector<std::string> ScreenTexts() {
  std::vector<std::string> screens = {kMenu,         kAddTitle,     kListFull,     kEditScreen,
                                      kNoSuchRecord, kDeletePrompt, kNoSuchNumber, kListTitle,
                                      kNoRecords,    kSaved,        kLoaded,       kOpenError,
                                      kWriteError,   kReadError,    kHeldError,    kChangedError};
  screens.insert(screens.end(), kFieldPromptList.begin(), kFieldPromptList.end());
  std::vector<std::string> texts;
  for (const std::string& screen : screens)
    for (std::size_t start = 0; start < screen.size();) {
      std::size_t end = std::min(screen.find('\n', start), screen.size());
      std::string line = screen.substr(start, end - start);
      std::erase(line, '\f');
      line.erase(0, line.find_first_not_of(' '));
      line.erase(line.find_last_not_of(' ') + 1);
      if (!line.empty() && std::ranges::find(texts, line) == texts.end()) texts.push_back(line);
      start = end + 1;
    }
  return texts;
}

// A scripted session: what is typed and, as UTF-8, the whole output expected.
struct SessionCase {
  const char* name;
  std::string input;
  std::string output;
};

}  // namespace transcript

// The command line as its users and their scripts run it: the built program as a process, in a
// folder of its own holding the files a case puts there, its standard input from a file, and
// what it writes to each stream, its exit status and the files it leaves compared with the
// table. Every case runs in English (the C locale) and in Russian (ru_RU.UTF-8).
//
// With --windows the same table runs a Windows build under wine: "command_line_tests --windows
// wine workreg.exe". Redirected, it writes its texts as UTF-8 with CR LF line ends (each is
// checked and taken back to LF) and a CSV byte for byte. Wine gives the program the user's
// language and the UTF-16 command line from the locale, so there the English cases run in
// C.UTF-8, and the Russian ones need a ru_RU.UTF-8 locale, which the test builds. What wine
// cannot show is a real console: there the texts go through WriteConsoleW instead.
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/cp866_text.hpp"
#include "tests/support/files.hpp"
#include "tests/support/program_under_test.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> program;
bool windows = false;

// LOCPATH holding ru_RU.UTF-8, or empty when it could not be built.
const std::string& RussianLocalePath() {
  static TempDir locales;
  static const std::string path = [] {
    const std::string build = "localedef -i ru_RU -f UTF-8 " +
                              (locales.path / "ru_RU.UTF-8").string() + " >/dev/null 2>&1";
    return std::system(build.c_str()) == 0 ? locales.path.string() : std::string();
  }();
  return path;
}

enum class Language { English, Russian };

struct Locale {
  std::string name;
  std::string path;  // LOCPATH, where the test built it
};

Locale LocaleOf(Language language) {
  if (language == Language::Russian) return {"ru_RU.UTF-8", RussianLocalePath()};
  return {windows ? "C.UTF-8" : "C", ""};
}

struct Outcome {
  std::string out;
  std::string err;
  int status;
};

std::FILE* FileHolding(const std::string& bytes) {
  std::FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fflush(file);
  lseek(fileno(file), 0, SEEK_SET);
  return file;
}

std::string ContentOf(std::FILE* file) {
  std::string bytes;
  lseek(fileno(file), 0, SEEK_SET);
  char buffer[65536];
  for (ssize_t got; (got = read(fileno(file), buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(got));
  std::fclose(file);
  return bytes;
}

// Runs the program in folder with arguments; its text streams as written, CR LF and all. Its
// standard output goes to outputFd instead when one is given.
Outcome RunWorkreg(const fs::path& folder, const std::vector<std::string>& arguments,
                   const Locale& locale, const std::string& input = {}, int outputFd = -1) {
  std::vector<std::string> words = program;
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  std::FILE* in = FileHolding(input);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  pid_t child = fork();
  if (child == 0) {
    setsid();
    dup2(fileno(in), STDIN_FILENO);
    dup2(outputFd >= 0 ? outputFd : fileno(out), STDOUT_FILENO);
    dup2(fileno(err), STDERR_FILENO);
    if (chdir(folder.c_str()) != 0) _exit(126);
    unsetenv("LANG");
    unsetenv("LC_MESSAGES");
    setenv("LC_ALL", locale.name.c_str(), 1);
    if (!locale.path.empty()) setenv("LOCPATH", locale.path.c_str(), 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  std::fclose(in);
  int status = 0;
  waitpid(child, &status, 0);
  return {ContentOf(out), ContentOf(err), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// --- the files of the cases ------------------------------------------------------------------

// A field as a list file holds it: CP866, then zero bytes to its width.
std::string Field(const std::string& utf8, std::size_t width) {
  std::string bytes = Utf8ToCp866(utf8);
  bytes.resize(width, '\0');
  return bytes;
}

// A list file record from its five fields in the file's order.
std::string Record(const std::string& sum, const std::string& material, const std::string& work,
                   const std::string& customer, const std::string& boss) {
  return Field(sum, 20) + Field(material, 50) + Field(work, 50) + Field(customer, 50) +
         Field(boss, 50);
}

const std::string kBrick = Record("500", "Кирпич", "Кладка", "ООО", "Иванов");
const std::string kPlaster = Record("-7", "Цемент", "Штукатурка", "ООО Ромашка", "Петров");
const std::string kWorks = kBrick + kPlaster;
const std::string kBrickLine = " 1. 500 Иванов Кирпич  Кладка ООО\n";
const std::string kPlasterLine = " 2. -7 Петров Цемент  Штукатурка ООО Ромашка\n";

const std::string k50Ya = [] {
  std::string ya;
  for (int i = 0; i < 50; ++i)
    ya += "Я";
  return ya;
}();
// A control byte in the material, filler after the kind of work's zero byte, a responsible
// person without a zero byte, and ten bytes that make no record.
const std::string kDamaged = [] {
  std::string record = Record("1", "Цемент\x1b[31m", "Кладка", "ООО", "");
  record.replace(70 + 7, 3, "XYZ");
  record.replace(170, 50, Utf8ToCp866(k50Ya));
  return record + "0123456789";
}();

const std::string kHeader = "Сумма по договору,Материал,Вид работ,Заказчик,Ответственное лицо\r\n";
const std::string kWorksCsv =
    kHeader + "500,Кирпич,Кладка,ООО,Иванов\r\n-7,Цемент,Штукатурка,ООО Ромашка,Петров\r\n";
const std::string kBom = "\xEF\xBB\xBF";
const std::string kExcelCsv =
    kBom + "Сумма по договору;Материал;Вид работ;Заказчик;Ответственное лицо\r\n" +
    "500;Кирпич;Кладка;ООО;Иванов\r\n-7;Цемент;'=1+2;\"a;b\";Петров\r\n";
const std::string kFormulaWorks = kBrick + Record("-7", "Цемент", "=1+2", "a;b", "Петров");

// Problems in every way a data row can have them, one a line, after a header of field names.
const std::string kBadCsv =
    "pribil, MATER ,Work,Contr,Boss\n"
    "500,Кирпич,Кладка,ООО,Иванов\n"
    "1,2,3,4\n"
    "12345678901234567890,a,b,c,d\n"
    "1,«ёлка»,b,c,d\n"
    "1,a,\"x\"\"y\"z,c,d\n"
    "1,a,b,\"two\nlines\",d\n"
    "1,a,b,c,\"not closed\n";

const std::string kManyProblemsCsv = [] {
  std::string csv = kHeader;
  for (int row = 0; row < 25; ++row)
    csv += "x\r\n";
  return csv;
}();

// 101 records numbered from 1, and the listing of the 99 that a load takes.
const std::string kBigFile = [] {
  std::string file;
  for (int i = 1; i <= 101; ++i)
    file += Record(std::to_string(i), "м", "р", "з", "о");
  return file;
}();
const std::string kBigListing = [] {
  std::string listing;
  for (int i = 1; i <= 99; ++i)
    listing += " " + std::to_string(i) + ". " + std::to_string(i) + " о м  р з\n";
  return listing;
}();
const std::string kBigCsv = [] {
  std::string csv = kHeader;
  for (int i = 1; i <= 99; ++i)
    csv += std::to_string(i) + ",м,р,з,о\r\n";
  return csv;
}();

// --- the table -------------------------------------------------------------------------------

// The same in both languages, or each its own.
struct Localized {
  std::string english;
  std::string russian;
  Localized(const char* both = "") : english(both), russian(both) {}
  Localized(std::string both) : english(both), russian(std::move(both)) {}
  Localized(std::string en, std::string ru) : english(std::move(en)), russian(std::move(ru)) {}
  const std::string& In(Language language) const {
    return language == Language::Russian ? russian : english;
  }
};

using Files = std::vector<std::pair<std::string, std::string>>;

struct CommandCase {
  const char* name;
  std::vector<std::string> arguments;
  Files placed;
  Localized out;
  Localized err;
  int status;
  Files after = {};                      // what these files hold afterwards
  std::vector<std::string> absent = {};  // names that must not exist afterwards
  std::string input = {};
  bool csvOut = false;  // standard output is a CSV, byte for byte on every system
};

const Localized kTry("Try 'workreg --help'.\n", "Попробуйте «workreg --help».\n");

Localized UsageError(const std::string& english, const std::string& russian) {
  return {"workreg: " + english + "\n" + kTry.english, "workreg: " + russian + "\n" + kTry.russian};
}

const Localized kWorksUntouched("workreg: works.dat: nothing written, the file is as it was\n",
                                "workreg: works.dat: ничего не записано, файл остался прежним\n");

const CommandCase kCases[] = {
    // --- usage
    {"version",
     {"--version"},
     {},
     {"workreg " WORKREG_VERSION "\nLicense: MIT\n",
      "workreg " WORKREG_VERSION "\nЛицензия: MIT\n"},
     {},
     0},
    {"version, short and after a command",
     {"list", "-V"},
     {},
     {"workreg " WORKREG_VERSION "\nLicense: MIT\n",
      "workreg " WORKREG_VERSION "\nЛицензия: MIT\n"},
     {},
     0},
    {"no command", {"--excel"}, {}, {}, UsageError("no command given", "не указана команда"), 2},
    {"unknown command",
     {"lsit", "works.dat"},
     {},
     {},
     UsageError("unknown command 'lsit'", "неизвестная команда «lsit»"),
     2},
    {"unknown long option",
     {"list", "--all", "works.dat"},
     {},
     {},
     UsageError("unknown option '--all'", "неизвестный параметр «--all»"),
     2},
    {"unknown short option",
     {"-x", "list", "works.dat"},
     {},
     {},
     UsageError("unknown option '-x'", "неизвестный параметр «-x»"),
     2},
    {"a value where none belongs",
     {"export", "--excel=yes", "works.dat"},
     {},
     {},
     UsageError("option '--excel' takes no value", "параметр «--excel» не принимает значения"),
     2},
    {"no value after -o",
     {"export", "works.dat", "-o"},
     {},
     {},
     UsageError("option '-o' needs a value", "параметру «-o» нужно значение"),
     2},
    {"no value after --charset",
     {"import", "in.csv", "works.dat", "--charset"},
     {},
     {},
     UsageError("option '--charset' needs a value", "параметру «--charset» нужно значение"),
     2},
    {"an option of another command",
     {"list", "--excel", "works.dat"},
     {},
     {},
     UsageError("option '--excel' is not for 'list'", "параметр «--excel» не для команды «list»"),
     2},
    {"missing operand",
     {"import", "in.csv"},
     {},
     {},
     UsageError("missing operand: workreg import CSV FILE",
                "не хватает операнда: workreg import CSV ФАЙЛ"),
     2},
    {"extra operand",
     {"check", "works.dat", "more.dat"},
     {},
     {},
     UsageError("extra operand 'more.dat'", "лишний операнд «more.dat»"),
     2},
    {"unknown charset",
     {"import", "--charset=koi8-r", "in.csv", "works.dat"},
     {},
     {},
     UsageError("unknown charset 'koi8-r': utf-8, cp1251 or cp866",
                "неизвестная кодировка «koi8-r»: utf-8, cp1251 или cp866"),
     2},
    {"unusable separator",
     {"import", "--separator", "\"", "in.csv", "works.dat"},
     {},
     {},
     UsageError("unusable separator '\"': one character, not '\"'",
                "негодный разделитель «\"»: нужен один символ, не «\"»"),
     2},

    // --- list
    {"list", {"list", "works.dat"}, {{"works.dat", kWorks}}, kBrickLine + kPlasterLine, {}, 0},
    {"list, a name in Cyrillic", {"list", "ёлка.dat"}, {{"ёлка.dat", kBrick}}, kBrickLine, {}, 0},
    {"list an empty file", {"list", "empty.dat"}, {{"empty.dat", ""}}, {}, {}, 0},
    {"list a damaged file: carets, a field at its full width, no short record",
     {"list", "damaged.dat"},
     {{"damaged.dat", kDamaged}},
     " 1. 1 " + k50Ya + " Цемент^[[31m  Кладка ООО\n",
     {},
     0},
    {"list the 99 records a load takes",
     {"list", "big.dat"},
     {{"big.dat", kBigFile}},
     kBigListing,
     {},
     0},
    {"-- ends the options",
     {"list", "--", "-works.dat"},
     {{"-works.dat", kBrick}},
     kBrickLine,
     {},
     0},
    {"list a file that is not there",
     {"list", "none.dat"},
     {},
     {},
     {"workreg: none.dat: cannot open\n", "workreg: none.dat: не удаётся открыть\n"},
     2},
    {"list a folder",
     {"list", "folder"},
     {{"folder/x", ""}},
     {},
     {"workreg: folder: cannot open\n", "workreg: folder: не удаётся открыть\n"},
     2},

    // --- check
    {"check a sound file",
     {"check", "works.dat"},
     {{"works.dat", kWorks}},
     {"works.dat: 2 records, 0 problems\n", "works.dat: 2 записи, 0 проблем\n"},
     {},
     0},
    {"check an empty file",
     {"check", "empty.dat"},
     {{"empty.dat", ""}},
     {"empty.dat: 0 records, 0 problems\n", "empty.dat: 0 записей, 0 проблем\n"},
     {},
     0},
    {"check a damaged file",
     {"check", "damaged.dat"},
     {{"damaged.dat", kDamaged}},
     {"damaged.dat: the size is not a multiple of 220: a load does not read 10 bytes at the end\n"
      "damaged.dat: record 1, Материал: control byte 0x1B before the zero byte\n"
      "damaged.dat: record 1, Ответственное лицо: no zero byte, the field fills its width\n"
      "damaged.dat: 1 record, 3 problems\n",
      "damaged.dat: размер не кратен 220: загрузка не прочтёт 10 байт в конце файла\n"
      "damaged.dat: запись 1, Материал: управляющий байт 0x1B до нулевого байта\n"
      "damaged.dat: запись 1, Ответственное лицо: нет нулевого байта, поле заполнено до конца\n"
      "damaged.dat: 1 запись, 3 проблемы\n"},
     {},
     1},
    {"check a file of more than 99 records",
     {"check", "big.dat"},
     {{"big.dat", kBigFile}},
     {"big.dat: 101 records: a load does not read those past 99\n"
      "big.dat: 99 records, 1 problem\n",
      "big.dat: 101 запись: загрузка не прочтёт записи после 99-й\n"
      "big.dat: 99 записей, 1 проблема\n"},
     {},
     1},
    {"check a file that is not there",
     {"check", "none.dat"},
     {},
     {},
     {"workreg: none.dat: cannot open\n", "workreg: none.dat: не удаётся открыть\n"},
     2},

    // --- export
    {"export",
     {"export", "works.dat"},
     {{"works.dat", kWorks}},
     kWorksCsv,
     {},
     0,
     {},
     {},
     {},
     true},
    {"export an empty list",
     {"export", "empty.dat"},
     {{"empty.dat", ""}},
     kHeader,
     {},
     0,
     {},
     {},
     {},
     true},
    {"export for a spreadsheet, options after the operand",
     {"export", "formulas.dat", "--excel", "-o", "-"},
     {{"formulas.dat", kFormulaWorks}},
     kExcelCsv,
     {},
     0,
     {},
     {},
     {},
     true},
    {"export to a file",
     {"export", "--output=out.csv", "works.dat"},
     {{"works.dat", kWorks}, {"out.csv", "old"}},
     {},
     {},
     0,
     {{"out.csv", kWorksCsv}}},
    {"export a damaged file as a load sees it",
     {"export", "damaged.dat"},
     {{"damaged.dat", kDamaged}},
     kHeader + "1,Цемент\x1b[31m,Кладка,ООО," + k50Ya + "\r\n",
     {"workreg: damaged.dat: the size is not a multiple of 220: a load does not read 10 bytes "
      "at the end\n",
      "workreg: damaged.dat: размер не кратен 220: загрузка не прочтёт 10 байт в конце файла\n"},
     0,
     {},
     {},
     {},
     true},
    {"export the 99 records a load takes",
     {"export", "-o", "big.csv", "big.dat"},
     {{"big.dat", kBigFile}},
     {},
     {"workreg: big.dat: 101 records: a load does not read those past 99\n",
      "workreg: big.dat: 101 запись: загрузка не прочтёт записи после 99-й\n"},
     0,
     {{"big.csv", kBigCsv}}},
    {"export into a folder that is not there",
     {"export", "-o", "none/out.csv", "works.dat"},
     {{"works.dat", kWorks}},
     {},
     {"workreg: none/out.csv: cannot open\n", "workreg: none/out.csv: не удаётся открыть\n"},
     2},

    // --- import
    {"import into a new file",
     {"import", "in.csv", "new.dat"},
     {{"in.csv", kWorksCsv}},
     {},
     {},
     0,
     {{"new.dat", kWorks}}},
    {"import over a list file, from standard input, LF line ends, no last line end",
     {"import", "-", "works.dat"},
     {{"works.dat", kDamaged}},
     {},
     {},
     0,
     {{"works.dat", kBrick}},
     {},
     "Boss,Contr,Work,Mater,Pribil\nИванов,ООО,Кладка,Кирпич,500"},
    {"import a spreadsheet's CSV",
     {"import", "--excel", "excel.csv", "new.dat"},
     {{"excel.csv", kExcelCsv}},
     {},
     {},
     0,
     {{"new.dat", kFormulaWorks}}},
    {"import a spreadsheet's CSV without --excel keeps the guard",
     {"import", "excel.csv", "new.dat"},
     {{"excel.csv", kExcelCsv}},
     {},
     {},
     0,
     {{"new.dat", kBrick + Record("-7", "Цемент", "'=1+2", "a;b", "Петров")}}},
    {"import CP1251",
     {"import", "cp1251.csv", "new.dat"},
     {{"cp1251.csv", Utf8ToCharset("CP1251",
                                   "Заказчик;Сумма по договору;Материал;Вид работ;"
                                   "Ответственное лицо\r\nООО Ромашка;-7;Цемент;Штукатурка;"
                                   "Петров\r\n")}},
     {},
     {},
     0,
     {{"new.dat", Record("-7", "Цемент", "Штукатурка", "ООО Ромашка", "Петров")}}},
    {"import CP866, said outright",
     {"import", "--charset=CP866", "cp866.csv", "new.dat"},
     {{"cp866.csv",
       Utf8ToCp866("Pribil,Mater,Work,Contr,Boss\r\n500,Кирпич,Кладка,ООО,Иванов\r\n")}},
     {},
     {},
     0,
     {{"new.dat", kBrick}}},
    {"import refuses every problem of its rows and writes nothing",
     {"import", "bad.csv", "works.dat"},
     {{"bad.csv", kBadCsv}, {"works.dat", kWorks}},
     {},
     {"workreg: bad.csv:3: expected 5 fields, found 4\n"
      "workreg: bad.csv:4: pribil: 20 bytes, the field holds 19\n"
      "workreg: bad.csv:5: MATER: character '«' (U+00AB) is not in CP866\n"
      "workreg: bad.csv:6: Work: text after the closing quote\n"
      "workreg: bad.csv:7: Contr: control character U+000A\n"
      "workreg: bad.csv:9: Boss: the quoted field is not closed\n" +
          kWorksUntouched.english,
      "workreg: bad.csv:3: ожидалось 5 полей, а их 4\n"
      "workreg: bad.csv:4: pribil: байтов: 20, а поле вмещает 19\n"
      "workreg: bad.csv:5: MATER: символа ««» (U+00AB) нет в CP866\n"
      "workreg: bad.csv:6: Work: текст после закрывающей кавычки\n"
      "workreg: bad.csv:7: Contr: управляющий символ U+000A\n"
      "workreg: bad.csv:9: Boss: поле в кавычках не закрыто\n" +
          kWorksUntouched.russian},
     1,
     {{"works.dat", kWorks}}},
    {"import refuses a header row that names the columns wrongly",
     {"import", "header.csv", "new.dat"},
     {{"header.csv", "Сумма по договору,Материал,материал,Цена,Заказчик\r\n"}},
     {},
     {"workreg: header.csv:1: repeated column 'материал'\n"
      "workreg: header.csv:1: unknown column 'Цена'\n"
      "workreg: header.csv:1: no column 'Вид работ' (Work)\n"
      "workreg: header.csv:1: no column 'Ответственное лицо' (Boss)\n"
      "workreg: new.dat: nothing written, the file is as it was\n",
      "workreg: header.csv:1: столбец «материал» повторяется\n"
      "workreg: header.csv:1: неизвестный столбец «Цена»\n"
      "workreg: header.csv:1: нет столбца «Вид работ» (Work)\n"
      "workreg: header.csv:1: нет столбца «Ответственное лицо» (Boss)\n"
      "workreg: new.dat: ничего не записано, файл остался прежним\n"},
     1,
     {},
     {"new.dat"}},
    {"import tells 20 problems and counts the rest",
     {"import", "many.csv", "works.dat"},
     {{"many.csv", kManyProblemsCsv}, {"works.dat", kWorks}},
     {},
     [] {
       Localized told;
       for (int line = 2; line <= 21; ++line) {
         told.english +=
             "workreg: many.csv:" + std::to_string(line) + ": expected 5 fields, found 1\n";
         told.russian +=
             "workreg: many.csv:" + std::to_string(line) + ": ожидалось 5 полей, а их 1\n";
       }
       told.english += "workreg: many.csv: and 5 more problems\n" + kWorksUntouched.english;
       told.russian += "workreg: many.csv: и ещё 5 проблем\n" + kWorksUntouched.russian;
       return told;
     }(),
     1,
     {{"works.dat", kWorks}}},
    {"import an empty CSV",
     {"import", "-", "new.dat"},
     {},
     {},
     {"workreg: standard input: no header row\n"
      "workreg: new.dat: nothing written, the file is as it was\n",
      "workreg: стандартный ввод: нет строки заголовков\n"
      "workreg: new.dat: ничего не записано, файл остался прежним\n"},
     1,
     {},
     {"new.dat"}},
    {"import a CSV that is not there",
     {"import", "none.csv", "works.dat"},
     {{"works.dat", kWorks}},
     {},
     {"workreg: none.csv: cannot open\n", "workreg: none.csv: не удаётся открыть\n"},
     2,
     {{"works.dat", kWorks}}},
    {"import into a folder that is not there",
     {"import", "in.csv", "none/new.dat"},
     {{"in.csv", kWorksCsv}},
     {},
     {"workreg: none/new.dat: cannot open\n", "workreg: none/new.dat: не удаётся открыть\n"},
     2},
};

void Place(const fs::path& folder, const Files& files) {
  for (const auto& [name, bytes] : files) {
    fs::create_directories((folder / name).parent_path());
    WriteFileBytes(folder / name, bytes);
  }
}

// The text streams as the native build writes them.
std::string AsText(const std::string& written) {
  return windows ? WithLf(written) : written;
}

void RunCase(const CommandCase& c, Language language) {
  TempDir folder;
  Place(folder.path, c.placed);
  Outcome outcome = RunWorkreg(folder.path, c.arguments, LocaleOf(language), c.input);
  EXPECT_EQ(c.csvOut ? outcome.out : AsText(outcome.out), c.out.In(language));
  EXPECT_EQ(AsText(outcome.err), c.err.In(language));
  EXPECT_EQ(outcome.status, c.status);
  for (const auto& [name, bytes] : c.after)
    EXPECT_EQ(ReadFileBytes(folder.path / name), bytes) << name;
  for (const std::string& name : c.absent)
    EXPECT_FALSE(fs::exists(folder.path / name)) << name;
}

bool RussianUnavailable() {
  return windows && RussianLocalePath().empty();
}

TEST(CommandLine, CasesInEnglish) {
  for (const CommandCase& c : kCases) {
    SCOPED_TRACE(c.name);
    RunCase(c, Language::English);
  }
}

TEST(CommandLine, CasesInRussian) {
  if (RussianUnavailable()) GTEST_SKIP() << "no ru_RU.UTF-8 locale could be built for wine";
  for (const CommandCase& c : kCases) {
    SCOPED_TRACE(c.name);
    RunCase(c, Language::Russian);
  }
}

// What a spreadsheet gets back into the register: records whose fields hold the separator,
// quotes and formulas.
TEST(CommandLine, ExcelExportIsTakenBackByTheImport) {
  TempDir folder;
  const std::string works =
      kBrick + Record("=HYPERLINK(\"x\")", "-", "+7 (999) 123", "'=1", "@Петров; \"Пётр\"");
  Place(folder.path, {{"works.dat", works}});
  const Locale english = LocaleOf(Language::English);
  Outcome exported =
      RunWorkreg(folder.path, {"export", "--excel", "-o", "works.csv", "works.dat"}, english);
  EXPECT_EQ(exported.status, 0) << exported.err;
  Outcome imported =
      RunWorkreg(folder.path, {"import", "--excel", "works.csv", "back.dat"}, english);
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(ReadFileBytes(folder.path / "back.dat"), works);
}

TEST(CommandLine, HelpFitsOneScreen) {
  for (Language language : {Language::English, Language::Russian}) {
    if (language == Language::Russian && RussianUnavailable()) continue;
    TempDir folder;
    Outcome help = RunWorkreg(folder.path, {"--help"}, LocaleOf(language));
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    const std::string text = AsText(help.out);
    std::size_t lines = 0;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != text.npos; start = end + 1) {
      ++lines;
      const std::string line = text.substr(start, end - start);
      // Less than a full line of 80 columns, which a console would wrap before the line end.
      EXPECT_LT(std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }),
                80)
          << line;
    }
    EXPECT_LE(lines, 22u);
    for (const char* word :
         {"list", "check", "export", "import", "--excel", "--output", "--charset", "--separator",
          "--help", "--version", "utf-8", "cp1251", "cp866"})
      EXPECT_NE(text.find(word), text.npos) << word;
  }
}

// A listing or a report that cannot be written is an error, not a success with nothing said.
TEST(CommandLine, StandardOutputThatTakesNothingIsAWriteError) {
  if (windows) GTEST_SKIP() << "wine has no /dev/full";
  TempDir folder;
  Place(folder.path, {{"works.dat", kWorks}});
  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  for (const char* command : {"list", "check", "export"}) {
    Outcome outcome =
        RunWorkreg(folder.path, {command, "works.dat"}, LocaleOf(Language::English), {}, full);
    EXPECT_EQ(outcome.err, "workreg: standard output: write error\n") << command;
    EXPECT_EQ(outcome.status, 2) << command;
  }
  close(full);
}

// What a terminal is shown of a damaged list file: every control byte in caret notation, but
// the line ends of a CSV.
TEST(CommandLine, NoControlByteOfAListFileReachesATerminal) {
  if (windows) GTEST_SKIP() << "under wine the program's streams here are no console";
  TempDir folder;
  Place(folder.path, {{"works.dat", Record("1", "Цемент\x1b[31m", "\x07", "a\nb", "Петров")}});
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios modes;
  tcgetattr(slave, &modes);
  modes.c_oflag &= static_cast<tcflag_t>(~OPOST);  // the bytes as written, no CR added
  tcsetattr(slave, TCSANOW, &modes);
  fcntl(master, F_SETFL, O_NONBLOCK);  // what the program wrote is there once it has ended
  auto shown = [&](const std::vector<std::string>& arguments) {
    Outcome outcome = RunWorkreg(folder.path, arguments, {"C.UTF-8", ""}, {}, slave);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
  };
  EXPECT_EQ(shown({"list", "works.dat"}), " 1. 1 Петров Цемент^[[31m  ^G a^Jb\n");
  EXPECT_EQ(shown({"export", "works.dat"}), kHeader + "1,Цемент^[[31m,^G,\"a\nb\",Петров\r\n");
  close(slave);
  close(master);
}

// The locale's charset is the texts' charset, whatever the terminal or pipe.
TEST(CommandLine, TextsAreInTheLocalesCharset) {
  if (windows) GTEST_SKIP() << "Windows writes UTF-8 when redirected";
  TempDir locales;
  const std::string build = "localedef -i ru_RU -f KOI8-R " +
                            (locales.path / "ru_RU.KOI8-R").string() + " >/dev/null 2>&1";
  if (std::system(build.c_str()) != 0)
    GTEST_SKIP() << "no KOI8-R locale could be built (the locales package brings ru_RU)";
  const Locale koi8{"ru_RU.KOI8-R", locales.path.string()};
  TempDir folder;
  const std::string name = Utf8ToCharset("KOI8-R", "ёлка.dat");
  Place(folder.path, {{name, kBrick}});
  Outcome listed = RunWorkreg(folder.path, {"list", name}, koi8);
  EXPECT_EQ(listed.out, Utf8ToCharset("KOI8-R", kBrickLine));
  Outcome checked = RunWorkreg(folder.path, {"check", name}, koi8);
  EXPECT_EQ(checked.out, Utf8ToCharset("KOI8-R", "ёлка.dat: 1 запись, 0 проблем\n"));
  Outcome failed = RunWorkreg(folder.path, {"list", Utf8ToCharset("KOI8-R", "нет.dat")}, koi8);
  EXPECT_EQ(failed.err, Utf8ToCharset("KOI8-R", "workreg: нет.dat: не удаётся открыть\n"));
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const ProgramUnderTest underTest = ProgramFromArguments(argc, argv);
  windows = underTest.windows;
  program = underTest.command;
  return RUN_ALL_TESTS();
}

#include "tests/command_cases.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string_view>

#include "charset/charset.hpp"
#include "commands/sums.hpp"
#include "records/fields.hpp"
#include "tests/support/cp866_text.hpp"
#include "tests/support/files.hpp"
#include "tests/support/record_builder.hpp"
#include "workbook/workbook.hpp"

namespace {

Localized UsageError(const std::string& english, const std::string& russian) {
  return {"workreg: " + english + "\nTry 'workreg --help'.\n",
          "workreg: " + russian + "\nПопробуйте «workreg --help».\n"};
}

Localized Complaint(const std::string& english, const std::string& russian) {
  return {"workreg: " + english + "\n", "workreg: " + russian + "\n"};
}

const Localized kVersion("workreg " WORKREG_VERSION
                         "\nCopyright (C) 2026 the workreg developers\n"
                         "License: MIT <https://opensource.org/license/mit>.\n"
                         "This is free software: you are free to change and redistribute it.\n"
                         "There is NO WARRANTY, to the extent permitted by law.\n",
                         "workreg " WORKREG_VERSION
                         "\nCopyright (C) 2026 the workreg developers\n"
                         "Лицензия: MIT <https://opensource.org/license/mit>.\n"
                         "Это свободная программа: её можно изменять и распространять.\n"
                         "НИКАКИХ ГАРАНТИЙ в той мере, в какой это допускает закон.\n");

const Localized kWorksUntouched =
    Complaint("'works.dat': nothing written, the file is as it was",
              "«works.dat»: ничего не записано, файл остался прежним");

// A lock file of a holder on another machine, which no process holds any more: on a local disk
// its system lock, which nobody has, tells that at once.
const std::string kEndedHold =
    "workreg hold 1\nuser: ivanova\nmachine: buh-2\nprocess: 4242\nsince: 1700000000\n"
    "space: buh-2\nstarted: 1\ntoken: 00112233445566778899aabbccddeeff\nrefreshed: 3\n";
// Its since, as the messages tell it: in the local time zone.
const std::string kEndedSince = [] {
  const std::time_t since = 1700000000;
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&since));
  return std::string(text);
}();

const std::string kPlaster = Bytes(Record("-7", "Цемент", "Штукатурка", "ООО Ромашка", "Петров"));

std::string Repeated(std::string_view text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i)
    repeated += text;
  return repeated;
}

const std::string k50Ya = Repeated("Я", 50);
// Values that fill their fields to the last byte before the zero byte.
const std::string k49Ya = Repeated("Я", 49);
const std::string k19Digits = Repeated("9", 19);
// A control byte in the material, filler after the kind of work's zero byte, a responsible
// person without a zero byte, and ten bytes that make no record.
const std::string kDamaged = [] {
  std::string record = Bytes(Record("1", "Цемент\x1b[31m", "Кладка", "ООО", ""));
  record.replace(70 + 7, 3, "XYZ");
  record.replace(170, 50, Utf8ToCp866(k50Ya));
  return record + "0123456789";
}();

const std::string kBom = "\xEF\xBB\xBF";
const std::string kExcelCsv =
    kBom + "Сумма по договору;Материал;Вид работ;Заказчик;Ответственное лицо\r\n" +
    "500;Кирпич;Кладка;ООО;Иванов\r\n-7;Цемент;'=1+2;\"a;b\";Петров\r\n";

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

// A header and rows of one field each: each row a problem, told with its line.
std::string CsvOfProblems(int rows) {
  std::string csv = "Сумма по договору,Материал,Вид работ,Заказчик,Ответственное лицо\r\n";
  for (int row = 0; row < rows; ++row)
    csv += "x\r\n";
  return csv;
}

Localized ProblemsTold(int lines) {
  Localized told;
  for (int line = 2; line < 2 + lines; ++line) {
    told.english += "workreg: many.csv:" + std::to_string(line) + ": expected 5 fields, found 1\n";
    told.russian += "workreg: many.csv:" + std::to_string(line) + ": ожидалось 5 полей, а их 1\n";
  }
  return told;
}

// Numbered records from 1, as a list file, its listing and its CSV.
std::string NumberedFile(int count) {
  std::string file;
  for (int i = 1; i <= count; ++i)
    file += Bytes(Record(std::to_string(i), "м", "р", "з", "о"));
  return file;
}
std::string NumberedListing(int count) {
  std::string listing;
  for (int i = 1; i <= count; ++i)
    listing += " " + std::to_string(i) + ". " + std::to_string(i) + " о м  р з\n";
  return listing;
}
std::string NumberedCsv(int count) {
  std::string csv = "Сумма по договору,Материал,Вид работ,Заказчик,Ответственное лицо\r\n";
  for (int i = 1; i <= count; ++i)
    csv += std::to_string(i) + ",м,р,з,о\r\n";
  return csv;
}

// A workbook of one sheet, its first row the header, as another program may have made it: every
// cell text, and a total row under the rows, its sum a formula, which an import leaves out.
std::string Book(WorkbookFormat format, const char* sheetName,
                 const std::vector<std::vector<std::string>>& rows) {
  SheetToWrite sheet;
  sheet.name = sheetName;
  sheet.titles = rows.front();
  for (auto row = rows.begin() + 1; row != rows.end(); ++row) {
    sheet.rows.emplace_back();
    for (const std::string& text : *row)
      sheet.rows.back().push_back({text});
  }
  const auto sum = std::find_if(sheet.titles.begin(), sheet.titles.end(), [](const std::string& t) {
    return t == "Pribil" || t == "Сумма по договору";
  });
  sheet.sumColumn =
      sum == sheet.titles.end() ? 0 : static_cast<std::size_t>(sum - sheet.titles.begin());
  sheet.totalTitle = "Итого";
  sheet.total = {"0", 0};
  return *WriteWorkbook(sheet, format);
}

const std::vector<std::string> kTitles = {"Сумма по договору", "Материал", "Вид работ", "Заказчик",
                                          "Ответственное лицо"};

// The plaster's record and the third's as export writes them in a workbook, in each language:
// the fields' titles, each sum a number, and their total.
Localized ExportedBook(WorkbookFormat format) {
  Localized book;
  for (const bool russian : {false, true}) {
    const SumStyle style = russian ? SumStyle::Russian : SumStyle::English;
    SheetToWrite sheet;
    sheet.name = russian ? "Работы" : "Works";
    for (const RecordField& field : kFields)
      sheet.titles.emplace_back(russian ? field.title : field.englishHead);
    sheet.rows = {
        {{SumText(-700, style), -700}, {"Цемент"}, {"Штукатурка"}, {"ООО Ромашка"}, {"Петров"}},
        {{SumText(120050, style), 120050}, {"Ёлка"}, {"Монтаж"}, {"ооо ромашка"}, {"Сидоров"}}};
    sheet.sumColumn = kSumField;
    sheet.totalTitle = russian ? "Итого" : "Total";
    sheet.total = {SumText(119350, style), 119350};
    (russian ? book.russian : book.english) = *WriteWorkbook(sheet, format);
  }
  return book;
}

}  // namespace

const std::string kBrick = Bytes(Record("500", "Кирпич", "Кладка", "ООО", "Иванов"));
const std::string kWorks = kBrick + kPlaster;
const std::string kBrickLine = " 1. 500 Иванов Кирпич  Кладка ООО\n";
const std::string kPlasterLine = " 2. -7 Петров Цемент  Штукатурка ООО Ромашка\n";
const std::string kHeader = "Сумма по договору,Материал,Вид работ,Заказчик,Ответственное лицо\r\n";
const std::string kWorksCsv =
    kHeader + "500,Кирпич,Кладка,ООО,Иванов\r\n-7,Цемент,Штукатурка,ООО Ромашка,Петров\r\n";

namespace {

const std::string kFormulaWorks = kBrick + Bytes(Record("-7", "Цемент", "=1+2", "a;b", "Петров"));

// --- the CSV as offices exchange it: what the cases below are made of

// What a spreadsheet would split or run, in a list file, and its export for one.
const std::string kSplitWorks = Bytes(Record("1250,50", "x,=1+1", "x\t=1+1", " =1+1", "-5")) +
                                Bytes(Record("", "", "", "", "")) +
                                Bytes(Record("\r=1", "a\"b", "x;y", "@x", "-5x"));
const std::string kSplitCsv = kBom +
                              "Сумма по договору;Материал;Вид работ;Заказчик;Ответственное лицо\r\n"
                              "\"1250,50\";\"x,=1+1\";\"x\t=1+1\";' =1+1;-5\r\n"
                              "\"\";;;;\r\n"
                              "\"'\r=1\";\"a\"\"b\";\"x;y\";'@x;'-5x\r\n";

const std::string kNamedCsv =
    "Pribil;Mater;Work;Contr;Boss\r\n500;Кирпич;Кладка;ООО;Иванов\r\n"
    "-7;Цемент;Штукатурка;ООО Ромашка;Петров\r\n";
const std::string kTitledCsv =
    "Сумма по договору;Материал;Вид работ;Заказчик;Ответственное лицо\r\n"
    "500;Кирпич;Кладка;ООО;Иванов\r\n-7;Цемент;Штукатурка;ООО Ромашка;Петров\r\n";

std::string WithTabs(std::string text) {
  for (char& c : text)
    if (c == ';') c = '\t';
  return text;
}

// A refusal of the CSV named csv, each line of it in both languages, and works.dat untouched.
Localized Refused(const std::string& csv, const std::vector<Localized>& problems) {
  Localized told;
  for (const Localized& problem : problems) {
    told.english += "workreg: " + csv + ":" + problem.english + "\n";
    told.russian += "workreg: " + csv + ":" + problem.russian + "\n";
  }
  told.english += kWorksUntouched.english;
  told.russian += kWorksUntouched.russian;
  return told;
}

const Localized kUnknownCharset = {
    " cannot tell the charset: not UTF-8, and neither CP1251 nor CP866 reads it as Russian "
    "text; name it with --charset",
    " не удаётся определить кодировку: это не UTF-8, а ни CP1251, ни CP866 не дают русского "
    "текста; укажите её: --charset"};

}  // namespace

// --- asking the register and changing it: fixtures

namespace {

const std::string kThird = Bytes(Record("1 200,50", "Ёлка", "Монтаж", "ооо ромашка", "Сидоров"));
const std::string kThreeWorks = kWorks + kThird;
const std::string kThirdLine = " 3. 1 200,50 Сидоров Ёлка  Монтаж ооо ромашка\n";
const std::string kNoPerson = Bytes(Record("1", "Лес", "Монтаж", "", ""));
const std::string kNoPersonLine = " 3. 1  Лес  Монтаж \n";

// A record as add writes it: the values given, zero bytes after them.
const std::string kAdded = Bytes(Record("1 500,50", "Кирпич", "Кладка", "ООО Лютик", "Иванов"));

// A material "Цемент" with filler after its zero byte, as an earlier, longer value leaves it.
const std::string kWithFiller = [] {
  std::string record = kPlaster;
  record.replace(20 + 7, 3, "XYZ");
  return record;
}();

// A record's bytes with a field's text replaced as set replaces it: the new text and a zero byte,
// the filler after them as it was.
std::string WithField(std::string record, std::size_t offset, std::string_view utf8) {
  const std::string text = Utf8ToCp866(utf8) + '\0';
  return record.replace(offset, text.size(), text);
}

Localized NotWrittenTo(const std::string& name) {
  return Complaint("'" + name + "': nothing written, the file is as it was",
                   "«" + name + "»: ничего не записано, файл остался прежним");
}

// Localized texts joined, each language with its own.
Localized operator+(const Localized& a, const Localized& b) {
  return {a.english + b.english, a.russian + b.russian};
}

// Records for sorting: sums and materials in an order that neither the file nor the bytes give.
const std::string kUnsorted =
    Bytes(Record("500", "бетон", "р", "ООО", "о")) + Bytes(Record("abc", "Ель", "р", "ооо", "о")) +
    Bytes(Record("-7", "Zinc", "р", "з", "о")) + Bytes(Record("1 200,50", "ёлка", "р", "з", "о")) +
    Bytes(Record("12", "Яблоня", "р", "з", "о")) + Bytes(Record("7", "абрикос", "р", "ооо", "о"));

std::string SortedLine(int number, const std::string& sum, const std::string& material,
                       const std::string& customer) {
  return " " + std::to_string(number) + ". " + sum + " о " + material + "  р " + customer + "\n";
}

const std::string kLine1 = SortedLine(1, "500", "бетон", "ООО");
const std::string kLine2 = SortedLine(2, "abc", "Ель", "ооо");
const std::string kLine3 = SortedLine(3, "-7", "Zinc", "з");
const std::string kLine4 = SortedLine(4, "1 200,50", "ёлка", "з");
const std::string kLine5 = SortedLine(5, "12", "Яблоня", "з");
const std::string kLine6 = SortedLine(6, "7", "абрикос", "ооо");

// Fields that a damaged file or a CSV can hold, and that tsv and json must escape.
const std::string kEscapes = Bytes(Record("1", "a\tb", "c\\d", "e\nf", "\"g\"\x1b"));

// A name that would turn a message round and hide a character: "a", the right-to-left override,
// "b", a zero-width space.
const std::string kHidingName = [] {
  std::string name = "a";
  AppendUtf8(name, 0x202E);
  name += "b";
  AppendUtf8(name, 0x200B);
  return name + ".dat";
}();

// The greatest sum in roubles whose kopecks fit 64 bits, and one past them.
const std::string kHuge = Bytes(Record("92233720368547758", "м", "р", "з", "о"));
const std::string kTooHuge = Bytes(Record("9223372036854775808", "м", "р", "з", "о"));

}  // namespace

const std::vector<CommandCase> kCommandCases = {
    // --- usage
    {.name = "version", .arguments = {"--version"}, .out = kVersion, .runsAsProcess = true},
    {.name = "version, short and after a command", .arguments = {"list", "-V"}, .out = kVersion},
    {.name = "no command",
     .arguments = {"--excel"},
     .err = UsageError("no command given", "не указана команда"),
     .status = 2},
    {.name = "unknown command",
     .arguments = {"lsit", "works.dat"},
     .err = UsageError("unknown command 'lsit'", "неизвестная команда «lsit»"),
     .status = 2,
     .runsAsProcess = true},
    {.name = "a lone name that is neither a command nor a file",
     .arguments = {"missing.dat"},
     .err = UsageError("'missing.dat' is neither a command nor a list file to open",
                       "«missing.dat» — не команда и не файл списка, который можно открыть"),
     .status = 2},
    {.name = "a value that looks like an option is told to go after --",
     .arguments = {"add", "works.dat", "-100", "Цемент", "Штукатурка", "ООО", "Петров"},
     .placed = {{"works.dat", kBrick}},
     .err = Complaint("unknown option '-1'", "неизвестный параметр «-1»") +
            UsageError("an operand that begins with '-' goes after '--'",
                       "операнд, который начинается с «-», ставится после «--»"),
     .status = 2,
     .after = {{"works.dat", kBrick}}},
    {.name = "unknown long option",
     .arguments = {"list", "--all", "works.dat"},
     .err = UsageError("unknown option '--all'", "неизвестный параметр «--all»"),
     .status = 2},
    {.name = "unknown short option",
     .arguments = {"-x", "list", "works.dat"},
     .err = UsageError("unknown option '-x'", "неизвестный параметр «-x»"),
     .status = 2},
    {.name = "a value where none belongs",
     .arguments = {"export", "--excel=yes", "works.dat"},
     .err =
         UsageError("option '--excel' takes no value", "параметр «--excel» не принимает значения"),
     .status = 2},
    {.name = "no value after -o",
     .arguments = {"export", "works.dat", "-o"},
     .err = UsageError("option '-o' needs a value", "параметру «-o» нужно значение"),
     .status = 2},
    {.name = "no value after --charset",
     .arguments = {"import", "in.csv", "works.dat", "--charset"},
     .err = UsageError("option '--charset' needs a value", "параметру «--charset» нужно значение"),
     .status = 2},
    {.name = "an option of another command",
     .arguments = {"list", "--excel", "works.dat"},
     .err = UsageError("option '--excel' is not for 'list'",
                       "параметр «--excel» не для команды «list»"),
     .status = 2},
    {.name = "missing operand",
     .arguments = {"import", "in.csv"},
     .err = UsageError("missing operand: workreg import CSV FILE",
                       "не хватает операнда: workreg import CSV ФАЙЛ"),
     .status = 2},
    {.name = "extra operand",
     .arguments = {"export", "works.dat", "more.dat"},
     .err = UsageError("extra operand 'more.dat'", "лишний операнд «more.dat»"),
     .status = 2},
    {.name = "unknown charset",
     .arguments = {"import", "--charset=koi8-r", "in.csv", "works.dat"},
     .err = UsageError(
         "unknown charset 'koi8-r': utf-8, utf-16, utf-16le, utf-16be, cp1251 or cp866",
         "неизвестная кодировка «koi8-r»: utf-8, utf-16, utf-16le, utf-16be, cp1251 или cp866"),
     .status = 2},
    {.name = "unusable separator",
     .arguments = {"import", "--separator", "\"", "in.csv", "works.dat"},
     .err = UsageError("unusable separator '\"': one character, not '\"', or tab",
                       "негодный разделитель «\"»: нужен один символ, не «\"», или tab"),
     .status = 2},

    // --- list
    {.name = "list",
     .arguments = {"list", "works.dat"},
     .placed = {{"works.dat", kWorks}},
     .out = kBrickLine + kPlasterLine},
    {.name = "list, a name in Cyrillic",
     .arguments = {"list", "ёлка.dat"},
     .placed = {{"ёлка.dat", kBrick}},
     .out = kBrickLine},
    {.name = "list an empty file",
     .arguments = {"list", "empty.dat"},
     .placed = {{"empty.dat", ""}}},
    {.name = "list a damaged file: carets, a field at its full width, the short record told",
     .arguments = {"list", "damaged.dat"},
     .placed = {{"damaged.dat", kDamaged}},
     .out = " 1. 1 " + k50Ya + " Цемент^[[31m  Кладка ООО\n",
     .err = Complaint("'damaged.dat': the size is not a multiple of 220: a load does not read 10 "
                      "bytes at the end",
                      "«damaged.dat»: размер не кратен 220: загрузка не прочтёт 10 байт в конце "
                      "файла")},
    {.name = "list the 99 records a load takes, and tell those past them",
     .arguments = {"list", "big.dat"},
     .placed = {{"big.dat", NumberedFile(101)}},
     .out = NumberedListing(99),
     .err = Complaint("'big.dat': 101 records: a load does not read those past 99",
                      "«big.dat»: 101 запись: загрузка не прочтёт записи после 99-й")},
    {.name = "-- ends the options",
     .arguments = {"list", "--", "-works.dat"},
     .placed = {{"-works.dat", kBrick}},
     .out = kBrickLine},
    {.name = "list a file that is not there",
     .arguments = {"list", "none.dat"},
     .err = Complaint("'none.dat': {ENOENT}", "«none.dat»: {ENOENT}"),
     .status = 2,
     .runsAsProcess = true},
    {.name = "a name that would turn the message round is shown escaped",
     .arguments = {"list", kHidingName},
     .err = Complaint("'a\\u202Eb\\u200B.dat': {ENOENT}", "«a\\u202Eb\\u200B.dat»: {ENOENT}"),
     .status = 2},
    {.name = "list into the file it lists",
     .arguments = {"list", "none.dat", "works.dat"},
     .placed = {{"works.dat", kWorks}},
     .err = Complaint("'works.dat': input file is output file",
                      "«works.dat»: входной файл совпадает с выходным"),
     .status = 2,
     .after = {{"works.dat", kWorks}},
     .outputInto = "works.dat",
     .runsAsProcess = true},
    {.name = "list a folder",
     .arguments = {"list", "folder"},
     .placed = {{"folder/x", ""}},
     .err = Complaint("'folder': {EISDIR}", "«folder»: {EISDIR}"),
     .status = 2},

    // --- check
    {.name = "check a sound file",
     .arguments = {"check", "works.dat"},
     .placed = {{"works.dat", kWorks}},
     .out = {"'works.dat': 2 records, 0 problems\n", "«works.dat»: 2 записи, 0 проблем\n"}},
    {.name = "check an empty file",
     .arguments = {"check", "empty.dat"},
     .placed = {{"empty.dat", ""}},
     .out = {"'empty.dat': 0 records, 0 problems\n", "«empty.dat»: 0 записей, 0 проблем\n"}},
    {.name = "check a damaged file",
     .arguments = {"check", "damaged.dat"},
     .placed = {{"damaged.dat", kDamaged}},
     .out =
         {"'damaged.dat': the size is not a multiple of 220: a load does not read 10 bytes at "
          "the end\n"
          "'damaged.dat': record 1, Материал: control byte 0x1B before the zero byte\n"
          "'damaged.dat': record 1, Ответственное лицо: no zero byte, the field fills its width\n"
          "'damaged.dat': 1 record, 3 problems\n",
          "«damaged.dat»: размер не кратен 220: загрузка не прочтёт 10 байт в конце файла\n"
          "«damaged.dat»: запись 1, Материал: управляющий байт 0x1B до нулевого байта\n"
          "«damaged.dat»: запись 1, Ответственное лицо: нет нулевого байта, поле заполнено до "
          "конца\n"
          "«damaged.dat»: 1 запись, 3 проблемы\n"},
     .status = 1,
     .runsAsProcess = true},
    {.name = "check a file of more than 99 records",
     .arguments = {"check", "big.dat"},
     .placed = {{"big.dat", NumberedFile(101)}},
     .out = {"'big.dat': 101 records: a load does not read those past 99\n"
             "'big.dat': 99 records, 1 problem\n",
             "«big.dat»: 101 запись: загрузка не прочтёт записи после 99-й\n"
             "«big.dat»: 99 записей, 1 проблема\n"},
     .status = 1},
    {.name = "check a full file of exactly 99 records",
     .arguments = {"check", "full.dat"},
     .placed = {{"full.dat", NumberedFile(99)}},
     .out = {"'full.dat': 99 records, 0 problems\n", "«full.dat»: 99 записей, 0 проблем\n"}},
    {.name = "check tells a lock file whose holder has ended, and no save's leftover in it",
     .arguments = {"check", "works.dat"},
     .placed = {{"works.dat", kWorks},
                {".works.dat.lock", kEndedHold},
                {".works.dat.lock.break", kEndedHold}},
     .out = {"'works.dat': '.works.dat.lock' was left by ivanova on buh-2 (process 4242) since " +
                 kEndedSince +
                 ", which has ended; the next change takes it over\n"
                 "'works.dat': 2 records, 0 problems\n",
             "«works.dat»: «.works.dat.lock» оставил ivanova на buh-2 (процесс 4242) с " +
                 kEndedSince +
                 ", процесс завершился; следующее изменение снимет блокировку\n"
                 "«works.dat»: 2 записи, 0 проблем\n"},
     .after = {{".works.dat.lock", kEndedHold}, {".works.dat.lock.break", kEndedHold}},
     .trustsLocalLocks = true},
    {.name = "check tells a file in the lock file's place",
     .arguments = {"check", "works.dat"},
     .placed = {{"works.dat", kWorks}, {".works.dat.lock", "an editor's own\n"}},
     .out = {"'works.dat': in use: '.works.dat.lock' is there, and it is no lock file of "
             "workreg's\n'works.dat': 2 records, 0 problems\n",
             "«works.dat»: файл занят: есть «.works.dat.lock», и это не файл блокировки "
             "workreg\n«works.dat»: 2 записи, 0 проблем\n"}},
    {.name = "check names what saves cut off left beside the file, and nothing like it",
     .arguments = {"check", "works.dat"},
     .placed = {{"works.dat", kWorks},
                {".works.dat.tmp-0123456789ab", "x"},
                {".works.dat.4242-7", ""},
                {".works.dat.tmp-01234", ""},
                {".other.dat.tmp-0123456789ab", ""}},
     .out =
         {"'works.dat': '.works.dat.4242-7' (0 bytes) is left from a save that was cut off; it is "
          "safe to delete\n"
          "'works.dat': '.works.dat.tmp-0123456789ab' (1 byte) is left from a save that was cut "
          "off; it is safe to delete\n"
          "'works.dat': 2 records, 2 problems\n",
          "«works.dat»: «.works.dat.4242-7» (0 байт) остался от прерванного сохранения; его можно "
          "удалить\n"
          "«works.dat»: «.works.dat.tmp-0123456789ab» (1 байт) остался от прерванного сохранения; "
          "его можно удалить\n"
          "«works.dat»: 2 записи, 2 проблемы\n"},
     .status = 1},
    {.name = "check a file that is not there",
     .arguments = {"check", "none.dat"},
     .err = Complaint("'none.dat': {ENOENT}", "«none.dat»: {ENOENT}"),
     .status = 2},

    // --- export
    {.name = "export",
     .arguments = {"export", "works.dat"},
     .placed = {{"works.dat", kWorks}},
     .out = kWorksCsv,
     .csvOut = true,
     .runsAsProcess = true},
    {.name = "export into the file it exports",
     .arguments = {"export", "works.dat"},
     .placed = {{"works.dat", kWorks}},
     .err = Complaint("'works.dat': input file is output file",
                      "«works.dat»: входной файл совпадает с выходным"),
     .status = 2,
     .after = {{"works.dat", kWorks}},
     .outputInto = "works.dat"},
    {.name = "export an empty list",
     .arguments = {"export", "empty.dat"},
     .placed = {{"empty.dat", ""}},
     .out = kHeader,
     .csvOut = true},
    {.name = "export for a spreadsheet, options after the operand",
     .arguments = {"export", "formulas.dat", "--excel", "-o", "-"},
     .placed = {{"formulas.dat", kFormulaWorks}},
     .out = kExcelCsv,
     .csvOut = true},
    {.name = "export to a file",
     .arguments = {"export", "--output=out.csv", "works.dat"},
     .placed = {{"works.dat", kWorks}, {"out.csv", "old"}},
     .after = {{"out.csv", kWorksCsv}}},
    {.name = "export a damaged file as a load sees it",
     .arguments = {"export", "damaged.dat"},
     .placed = {{"damaged.dat", kDamaged}},
     .out = kHeader + "1,Цемент\x1b[31m,Кладка,ООО," + k50Ya + "\r\n",
     .err = Complaint("'damaged.dat': the size is not a multiple of 220: a load does not read 10 "
                      "bytes at the end",
                      "«damaged.dat»: размер не кратен 220: загрузка не прочтёт 10 байт в конце "
                      "файла"),
     .csvOut = true},
    {.name = "export the 99 records a load takes",
     .arguments = {"export", "-o", "big.csv", "big.dat"},
     .placed = {{"big.dat", NumberedFile(101)}},
     .err = Complaint("'big.dat': 101 records: a load does not read those past 99",
                      "«big.dat»: 101 запись: загрузка не прочтёт записи после 99-й"),
     .after = {{"big.csv", NumberedCsv(99)}}},
    {.name = "export a full file of exactly 99 records",
     .arguments = {"export", "-o", "full.csv", "full.dat"},
     .placed = {{"full.dat", NumberedFile(99)}},
     .after = {{"full.csv", NumberedCsv(99)}}},
    {.name = "export into a folder that is not there",
     .arguments = {"export", "-o", "none/out.csv", "works.dat"},
     .placed = {{"works.dat", kWorks}},
     .err = Complaint("'none/out.csv': {ENOENT}", "«none/out.csv»: {ENOENT}"),
     .status = 2},

    // --- import
    {.name = "import into a new file",
     .arguments = {"import", "in.csv", "new.dat"},
     .placed = {{"in.csv", kWorksCsv}},
     .after = {{"new.dat", kWorks}}},
    {.name = "import after the records of a list file, and into one not there yet",
     .arguments = {"import", "--append", "in.csv", "works.dat"},
     .placed = {{"in.csv", kWorksCsv}, {"works.dat", kBrick}},
     .after = {{"works.dat", kBrick + kWorks}}},
    {.name = "import after the records of a file that is not there",
     .arguments = {"import", "--append", "-", "new.dat"},
     .after = {{"new.dat", kWorks}},
     .input = kWorksCsv},
    {.name = "import after the records refused whole when they do not fit",
     .arguments = {"import", "--append", "in.csv", "works.dat"},
     .placed = {{"in.csv", NumberedCsv(98)}, {"works.dat", kWorks}},
     .err = Refused("in.csv", {{"99: 98 data rows, and the list has room for 97 more records",
                                "99: строк данных: 98, а свободных мест в списке: 97"}}),
     .status = 1,
     .after = {{"works.dat", kWorks}}},
    {.name = "import after the records of a file that a load takes only in part",
     .arguments = {"import", "--append", "in.csv", "works.dat"},
     .placed = {{"in.csv", kWorksCsv}, {"works.dat", kWorks + "abc"}},
     .err = Complaint("'works.dat': the size is not a multiple of 220: a load does not read 3 "
                      "bytes at the end",
                      "«works.dat»: размер не кратен 220: загрузка не прочтёт 3 байта в конце "
                      "файла") +
            kWorksUntouched,
     .status = 1,
     .after = {{"works.dat", kWorks + "abc"}}},
    {.name = "import leaves out the columns the register has no field for, each named",
     .arguments = {"import", "--ignore-unknown", "paid.csv", "works.dat"},
     .placed = {{"paid.csv",
                 "Дата;Сумма по договору;Материал;Вид работ;Заказчик;Ответственное "
                 "лицо;Оплачено\r\n01.02.2027;500;Кирпич;Кладка;ООО;Иванов;да\r\n"},
                {"works.dat", kWorks}},
     .err = Complaint("paid.csv:1: column 'Дата' left out: the register has no field for it",
                      "paid.csv:1: столбец «Дата» пропущен: в реестре нет такого поля") +
            Complaint("paid.csv:1: column 'Оплачено' left out: the register has no field for it",
                      "paid.csv:1: столбец «Оплачено» пропущен: в реестре нет такого поля"),
     .after = {{"works.dat", kBrick}}},
    {.name = "import without --ignore-unknown refuses a column the register has no field for",
     .arguments = {"import", "paid.csv", "works.dat"},
     .placed = {{"paid.csv", "Дата," + kWorksCsv.substr(0, kWorksCsv.find('\n') + 1) +
                                 "01.02.2027,500,Кирпич,Кладка,ООО,Иванов\r\n"},
                {"works.dat", kWorks}},
     .err = Refused("paid.csv", {{"1: unknown column 'Дата'", "1: неизвестный столбец «Дата»"}}),
     .status = 1,
     .after = {{"works.dat", kWorks}}},
    {.name = "import over a list file, from standard input, LF line ends, no last line end",
     .arguments = {"import", "-", "works.dat"},
     .placed = {{"works.dat", kDamaged}},
     .after = {{"works.dat", kBrick}},
     .input = "Boss,Contr,Work,Mater,Pribil\nИванов,ООО,Кладка,Кирпич,500",
     .runsAsProcess = true},
    {.name = "import a file named like an option, after --",
     .arguments = {"import", "--", "-in.csv", "new.dat"},
     .placed = {{"-in.csv", kWorksCsv}},
     .after = {{"new.dat", kWorks}},
     .input = "not a CSV"},
    {.name = "import a spreadsheet's CSV",
     .arguments = {"import", "--excel", "excel.csv", "new.dat"},
     .placed = {{"excel.csv", kExcelCsv}},
     .after = {{"new.dat", kFormulaWorks}}},
    {.name = "import a spreadsheet's CSV without --excel keeps the guard",
     .arguments = {"import", "excel.csv", "new.dat"},
     .placed = {{"excel.csv", kExcelCsv}},
     .after = {{"new.dat", kBrick + Bytes(Record("-7", "Цемент", "'=1+2", "a;b", "Петров"))}}},
    {.name = "import CP1251",
     .arguments = {"import", "cp1251.csv", "new.dat"},
     .placed = {{"cp1251.csv", Utf8ToCharset("CP1251",
                                             "Заказчик;Сумма по договору;Материал;Вид работ;"
                                             "Ответственное лицо\r\nООО Ромашка;-7;Цемент;"
                                             "Штукатурка;Петров\r\n")}},
     .after = {{"new.dat", kPlaster}}},
    {.name = "import CP1251, said outright, Ё and ё each as itself",
     .arguments = {"import", "--charset=cp1251", "cp1251.csv", "new.dat"},
     .placed = {{"cp1251.csv", Utf8ToCharset("CP1251",
                                             "Pribil;Mater;Work;Contr;Boss\r\n"
                                             "1;Ёлка;ёж;ООО Ёж;Пётр\r\n")}},
     .after = {{"new.dat", Bytes(Record("1", "Ёлка", "ёж", "ООО Ёж", "Пётр"))}}},
    {.name = "import CP866, said outright",
     .arguments = {"import", "--charset=CP866", "cp866.csv", "new.dat"},
     .placed = {{"cp866.csv",
                 Utf8ToCp866("Pribil,Mater,Work,Contr,Boss\r\n500,Кирпич,Кладка,ООО,Иванов\r\n")}},
     .after = {{"new.dat", kBrick}}},
    {.name = "import refuses a byte that is not UTF-8 after a byte-order mark, at its place",
     .arguments = {"import", "marked.csv", "works.dat"},
     .placed = {{"marked.csv",
                 kBom + kHeader + "500,Кирпич,Кладка,ООО,Иванов\r\n1,\xC0\xAF,,,\r\n"},
                {"works.dat", kWorks}},
     .err = {"workreg: marked.csv:3: Материал: invalid UTF-8 bytes '\\xC0'\n" +
                 kWorksUntouched.english,
             "workreg: marked.csv:3: Материал: недопустимые байты UTF-8: «\\xC0»\n" +
                 kWorksUntouched.russian},
     .status = 1,
     .after = {{"works.dat", kWorks}}},
    {.name = "import refuses every problem of its rows and writes nothing",
     .arguments = {"import", "bad.csv", "works.dat"},
     .placed = {{"bad.csv", kBadCsv}, {"works.dat", kWorks}},
     .err = {"workreg: bad.csv:3: expected 5 fields, found 4\n"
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
     .status = 1,
     .after = {{"works.dat", kWorks}}},
    {.name = "import refuses a header row that names the columns wrongly",
     .arguments = {"import", "header.csv", "new.dat"},
     .placed = {{"header.csv", "Сумма по договору,Материал,материал,Цена,Заказчик\r\n"}},
     .err = {"workreg: header.csv:1: repeated column 'материал'\n"
             "workreg: header.csv:1: unknown column 'Цена'\n"
             "workreg: header.csv:1: no column 'Вид работ' (Work)\n"
             "workreg: header.csv:1: no column 'Ответственное лицо' (Boss)\n"
             "workreg: 'new.dat': nothing written, the file is as it was\n",
             "workreg: header.csv:1: столбец «материал» повторяется\n"
             "workreg: header.csv:1: неизвестный столбец «Цена»\n"
             "workreg: header.csv:1: нет столбца «Вид работ» (Work)\n"
             "workreg: header.csv:1: нет столбца «Ответственное лицо» (Boss)\n"
             "workreg: «new.dat»: ничего не записано, файл остался прежним\n"},
     .status = 1,
     .absent = {"new.dat"}},
    {.name = "import tells 20 problems and counts the rest",
     .arguments = {"import", "many.csv", "works.dat"},
     .placed = {{"many.csv", CsvOfProblems(25)}, {"works.dat", kWorks}},
     .err =
         [] {
           Localized told = ProblemsTold(20);
           told.english += "workreg: many.csv: and 5 more problems\n" + kWorksUntouched.english;
           told.russian += "workreg: many.csv: и ещё 5 проблем\n" + kWorksUntouched.russian;
           return told;
         }(),
     .status = 1,
     .after = {{"works.dat", kWorks}}},
    {.name = "import tells exactly 20 problems with nothing more to count",
     .arguments = {"import", "many.csv", "works.dat"},
     .placed = {{"many.csv", CsvOfProblems(20)}, {"works.dat", kWorks}},
     .err =
         [] {
           Localized told = ProblemsTold(20);
           told.english += kWorksUntouched.english;
           told.russian += kWorksUntouched.russian;
           return told;
         }(),
     .status = 1,
     .after = {{"works.dat", kWorks}}},
    {.name = "import an empty CSV",
     .arguments = {"import", "-", "new.dat"},
     .err = {"workreg: standard input: no header row\n"
             "workreg: 'new.dat': nothing written, the file is as it was\n",
             "workreg: стандартный ввод: нет строки заголовков\n"
             "workreg: «new.dat»: ничего не записано, файл остался прежним\n"},
     .status = 1,
     .absent = {"new.dat"}},
    {.name = "import a CSV that is not there",
     .arguments = {"import", "none.csv", "works.dat"},
     .placed = {{"works.dat", kWorks}},
     .err = Complaint("'none.csv': {ENOENT}", "«none.csv»: {ENOENT}"),
     .status = 2,
     .after = {{"works.dat", kWorks}}},
    {.name = "import into a folder that is not there",
     .arguments = {"import", "in.csv", "none/new.dat"},
     .placed = {{"in.csv", kWorksCsv}},
     .err = Complaint("'none/new.dat': {ENOENT}", "«none/new.dat»: {ENOENT}"),
     .status = 2},

    // --- workbooks
    {.name = "export takes no format of list's",
     .arguments = {"export", "--format=json", "works.dat"},
     .err = UsageError("unknown format 'json': csv, xlsx or ods",
                       "неизвестный формат «json»: csv, xlsx или ods"),
     .status = 2},
    {.name = "list takes no format of export's",
     .arguments = {"list", "--format=xlsx", "works.dat"},
     .err = UsageError("unknown format 'xlsx': lines, table, tsv or json",
                       "неизвестный формат «xlsx»: lines, table, tsv или json"),
     .status = 2},
    {.name = "export --format=csv writes a CSV whatever OUT is called",
     .arguments = {"export", "--format=csv", "-o", "out.xlsx", "works.dat"},
     .placed = {{"works.dat", kWorks}},
     .after = {{"out.xlsx", kWorksCsv}}},
    {.name = "import --sheet of a CSV",
     .arguments = {"import", "--sheet=Работы", "in.csv", "works.dat"},
     .placed = {{"in.csv", kWorksCsv}, {"works.dat", kWorks}},
     .err = UsageError("--sheet: 'in.csv' is a CSV, not a workbook",
                       "--sheet: «in.csv» — CSV, а не книга"),
     .status = 2,
     .after = {{"works.dat", kWorks}}},
    {.name = "import a workbook's first sheet, its total row left out",
     .arguments = {"import", "book.xlsx", "new.dat"},
     .placed = {{"book.xlsx", Book(WorkbookFormat::Xlsx, "Лист1",
                                   {kTitles,
                                    {"500", "Кирпич", "Кладка", "ООО", "Иванов"},
                                    {"-7", "Цемент", "Штукатурка", "ООО Ромашка", "Петров"}})}},
     .after = {{"new.dat", kWorks}}},
    {.name = "import a workbook's named sheet, its columns in another order",
     .arguments = {"import", "--sheet=Second sheet", "book.ods", "new.dat"},
     .placed = {{"book.ods", Book(WorkbookFormat::Ods, "Second sheet",
                                  {{"Boss", "Contr", "Work", "Mater", "Pribil"},
                                   {"Иванов", "ООО", "Кладка", "Кирпич", "500"}})}},
     .after = {{"new.dat", kBrick}}},
    {.name = "import a workbook without the sheet named",
     .arguments = {"import", "--sheet=Works", "book.ods", "works.dat"},
     .placed = {{"book.ods", Book(WorkbookFormat::Ods, "Работы", {kTitles})},
                {"works.dat", kWorks}},
     .err = {"workreg: book.ods: no sheet 'Works'\n" + kWorksUntouched.english,
             "workreg: book.ods: нет листа «Works»\n" + kWorksUntouched.russian},
     .status = 1,
     .after = {{"works.dat", kWorks}}},
    {.name = "import tells a workbook's header's problems at their cells",
     .arguments = {"import", "book.xlsx", "works.dat"},
     .placed = {{"book.xlsx", Book(WorkbookFormat::Xlsx, "Мои работы",
                                   {{"Сумма по договору", "Материал", "Цена", "материал",
                                     "Заказчик", "Ответственное лицо"}})},
                {"works.dat", kWorks}},
     .err = {"workreg: book.xlsx:'Мои работы'!C1: unknown column 'Цена'\n"
             "workreg: book.xlsx:'Мои работы'!D1: repeated column 'материал'\n"
             "workreg: book.xlsx:'Мои работы'!1:1: no column 'Вид работ' (Work)\n" +
                 kWorksUntouched.english,
             "workreg: book.xlsx:'Мои работы'!C1: неизвестный столбец «Цена»\n"
             "workreg: book.xlsx:'Мои работы'!D1: столбец «материал» повторяется\n"
             "workreg: book.xlsx:'Мои работы'!1:1: нет столбца «Вид работ» (Work)\n" +
                 kWorksUntouched.russian},
     .status = 1,
     .after = {{"works.dat", kWorks}}},
    {.name = "import tells a workbook's fields' problems at their cells",
     .arguments = {"import", "book.ods", "works.dat"},
     .placed = {{"book.ods", Book(WorkbookFormat::Ods, "Работы",
                                  {kTitles,
                                   {"1", "две\nстроки", "b", "c", "d"},
                                   {"12345678901234567890", "a", "b", "c", "d"},
                                   {"1", "«ёлка»", "b", "c", "d"}})},
                {"works.dat", kWorks}},
     .err = {"workreg: book.ods:Работы!B2: control character U+000A\n"
             "workreg: book.ods:Работы!A3: 20 bytes, the field holds 19\n"
             "workreg: book.ods:Работы!B4: character '«' (U+00AB) is not in CP866\n" +
                 kWorksUntouched.english,
             "workreg: book.ods:Работы!B2: управляющий символ U+000A\n"
             "workreg: book.ods:Работы!A3: байтов: 20, а поле вмещает 19\n"
             "workreg: book.ods:Работы!B4: символа ««» (U+00AB) нет в CP866\n" +
                 kWorksUntouched.russian},
     .status = 1,
     .after = {{"works.dat", kWorks}}},
    {.name = "import after the records from a workbook, with a backup of the file replaced",
     .arguments = {"import", "--append", "-b", "book.xlsx", "works.dat"},
     .placed = {{"book.xlsx", Book(WorkbookFormat::Xlsx, "Лист1",
                                   {kTitles,
                                    {"500", "Кирпич", "Кладка", "ООО", "Иванов"},
                                    {"-7", "Цемент", "Штукатурка", "ООО Ромашка", "Петров"}})},
                {"works.dat", kBrick}},
     .after = {{"works.dat", kBrick + kWorks}, {"works.dat~", kBrick}}},
    {.name = "import leaves out a workbook's columns the register has no field for, at their cells",
     .arguments = {"import", "--ignore-unknown", "book.ods", "works.dat"},
     .placed = {{"book.ods", Book(WorkbookFormat::Ods, "Работы",
                                  {{"Сумма по договору", "Материал", "Вид работ", "Заказчик",
                                    "Ответственное лицо", "Оплачено"},
                                   {"500", "Кирпич", "Кладка", "ООО", "Иванов", "да"}})},
                {"works.dat", kWorks}},
     .err = Complaint(
         "book.ods:Работы!F1: column 'Оплачено' left out: the register has no field for it",
         "book.ods:Работы!F1: столбец «Оплачено» пропущен: в реестре нет такого поля"),
     .after = {{"works.dat", kBrick}}},
    {.name = "export -o a workbook with a backup of what it replaces",
     .arguments = {"export", "--backup=simple", "-o", "out.xlsx", "works.dat"},
     .placed = {{"works.dat", kWorks}, {"out.xlsx", "a,b\r\n"}},
     .after = {{"out.xlsx~", "a,b\r\n"}}},
    {.name = "export of the records chosen as a workbook",
     .arguments = {"export", "--where", "person!=иван", "--format=ods", "three.dat"},
     .placed = {{"three.dat", kThreeWorks}},
     .out = ExportedBook(WorkbookFormat::Ods),
     .csvOut = true},
    {.name = "import refuses a damaged workbook in one message",
     .arguments = {"import", "book.xlsx", "works.dat"},
     .placed = {{"book.xlsx", Book(WorkbookFormat::Xlsx, "Работы", {kTitles}).substr(0, 2000)},
                {"works.dat", kWorks}},
     .err = {"workreg: book.xlsx: not a workbook that can be read: a damaged zip, or a zip of "
             "something else\n" +
                 kWorksUntouched.english,
             "workreg: book.xlsx: не книга, которую можно прочесть: zip повреждён или содержит "
             "что-то другое\n" +
                 kWorksUntouched.russian},
     .status = 1,
     .after = {{"works.dat", kWorks}}},

    // --- add, delete, set
    {.name = "add a record, blanks and a decimal comma kept",
     .arguments = {"add", "works.dat", "1 500,50", "Кирпич", "Кладка", "ООО Лютик", "Иванов"},
     .placed = {{"works.dat", kWorks}},
     .after = {{"works.dat", kWorks + kAdded}}},
    {.name = "add creates a list file that is not there",
     .arguments = {"add", "new.dat", "1 500,50", "Кирпич", "Кладка", "ООО Лютик", "Иванов"},
     .after = {{"new.dat", kAdded}},
     .runsAsProcess = true},
    {.name = "add a sum that begins with a minus, after --",
     .arguments = {"add", "new.dat", "--", "-7", "Цемент", "Штукатурка", "ООО Ромашка", "Петров"},
     .after = {{"new.dat", kPlaster}}},
    {.name = "add refuses every value a field cannot hold and writes nothing",
     .arguments = {"add", "works.dat", "12345678901234567890", "«Кирпич»", "a\tb", "", k50Ya},
     .placed = {{"works.dat", kWorks}},
     .err = Complaint("'works.dat': Сумма по договору: 20 bytes, the field holds 19",
                      "«works.dat»: Сумма по договору: байтов: 20, а поле вмещает 19") +
            Complaint("'works.dat': Материал: character '«' (U+00AB) is not in CP866",
                      "«works.dat»: Материал: символа ««» (U+00AB) нет в CP866") +
            Complaint("'works.dat': Вид работ: control character U+0009",
                      "«works.dat»: Вид работ: управляющий символ U+0009") +
            Complaint("'works.dat': Ответственное лицо: 50 bytes, the field holds 49",
                      "«works.dat»: Ответственное лицо: байтов: 50, а поле вмещает 49") +
            NotWrittenTo("works.dat"),
     .status = 1,
     .after = {{"works.dat", kWorks}}},
    {.name = "add takes values that fill their fields to the last byte",
     .arguments = {"add", "new.dat", k19Digits, k49Ya, k49Ya, k49Ya, k49Ya},
     .after = {{"new.dat", Bytes(Record(k19Digits, k49Ya, k49Ya, k49Ya, k49Ya))}}},
    {.name = "add to a full list",
     .arguments = {"add", "full.dat", "1", "м", "р", "з", "о"},
     .placed = {{"full.dat", NumberedFile(99)}},
     .err = Complaint("'full.dat': the file holds 99 records, as many as a list takes",
                      "«full.dat»: в файле уже 99 записей, больше список не вмещает") +
            NotWrittenTo("full.dat"),
     .status = 1,
     .after = {{"full.dat", NumberedFile(99)}}},
    {.name = "add refuses a file that a load takes only in part",
     .arguments = {"add", "damaged.dat", "1", "м", "р", "з", "о"},
     .placed = {{"damaged.dat", kDamaged}},
     .err = Complaint("'damaged.dat': the size is not a multiple of 220: a load does not read 10 "
                      "bytes at the end",
                      "«damaged.dat»: размер не кратен 220: загрузка не прочтёт 10 байт в конце "
                      "файла") +
            NotWrittenTo("damaged.dat"),
     .status = 1,
     .after = {{"damaged.dat", kDamaged}}},
    {.name = "add into a folder that is not there",
     .arguments = {"add", "none/new.dat", "1", "м", "р", "з", "о"},
     .err = Complaint("'none/new.dat': {ENOENT}", "«none/new.dat»: {ENOENT}"),
     .status = 2},
    {.name = "add to a folder",
     .arguments = {"add", "folder", "1", "м", "р", "з", "о"},
     .placed = {{"folder/x", ""}},
     .err = Complaint("'folder': {EISDIR}", "«folder»: {EISDIR}"),
     .status = 2,
     .after = {{"folder/x", ""}}},
    {.name = "add with a value missing",
     .arguments = {"add", "works.dat", "1", "м", "р", "з"},
     .placed = {{"works.dat", kWorks}},
     .err = UsageError("missing operand: workreg add FILE SUM MATERIAL WORK CUSTOMER PERSON",
                       "не хватает операнда: workreg add ФАЙЛ СУММА МАТЕРИАЛ РАБОТА ЗАКАЗЧИК "
                       "ЛИЦО"),
     .status = 2,
     .after = {{"works.dat", kWorks}}},
    {.name = "delete by the numbers before the deletion, one named twice",
     .arguments = {"delete", "three.dat", "3", "1", "+3"},
     .placed = {{"three.dat", kThreeWorks}},
     .after = {{"three.dat", kPlaster}}},
    {.name = "delete the last record",
     .arguments = {"delete", "works.dat", "2"},
     .placed = {{"works.dat", kWorks}},
     .after = {{"works.dat", kBrick}}},
    {.name = "delete refuses what names no record and writes nothing",
     .arguments = {"delete", "works.dat", "x", "0", "1", "3", "99999999999"},
     .placed = {{"works.dat", kWorks}},
     .err = Complaint("'works.dat': 'x' is not a record number",
                      "«works.dat»: «x» — не номер записи") +
            Complaint("'works.dat': no record 0: the file holds 2 records",
                      "«works.dat»: нет записи 0: в файле 2 записи") +
            Complaint("'works.dat': no record 3: the file holds 2 records",
                      "«works.dat»: нет записи 3: в файле 2 записи") +
            Complaint("'works.dat': '99999999999' is not a record number",
                      "«works.dat»: «99999999999» — не номер записи") +
            NotWrittenTo("works.dat"),
     .status = 1,
     .after = {{"works.dat", kWorks}}},
    {.name = "delete from an empty list",
     .arguments = {"delete", "empty.dat", "1"},
     .placed = {{"empty.dat", ""}},
     .err = Complaint("'empty.dat': no record 1: the file holds 0 records",
                      "«empty.dat»: нет записи 1: в файле 0 записей") +
            NotWrittenTo("empty.dat"),
     .status = 1,
     .after = {{"empty.dat", ""}}},
    {.name = "delete from a file that is not there creates none",
     .arguments = {"delete", "none.dat", "1"},
     .err = Complaint("'none.dat': {ENOENT}", "«none.dat»: {ENOENT}"),
     .status = 2,
     .absent = {"none.dat"}},
    {.name = "set fields by any of their names, a value holding \"=\"",
     .arguments = {"set", "works.dat", "2", "ЗАКАЗЧИК=ООО Лютик", "Pribil=1 500,50", "work=a=b",
                   "ответственное лицо=Иванов"},
     .placed = {{"works.dat", kWorks}},
     .after = {{"works.dat",
                kBrick +
                    WithField(WithField(WithField(WithField(kPlaster, 0, "1 500,50"), 70, "a=b"),
                                        120, "ООО Лютик"),
                              170, "Иванов")}}},
    {.name = "set takes values that fill their fields to the last byte",
     .arguments = {"set", "brick.dat", "1", "Pribil=" + k19Digits, "Mater=" + k49Ya,
                   "Work=" + k49Ya, "Contr=" + k49Ya, "Boss=" + k49Ya},
     .placed = {{"brick.dat", kBrick}},
     .after = {{"brick.dat", Bytes(Record(k19Digits, k49Ya, k49Ya, k49Ya, k49Ya))}}},
    {.name = "set keeps the filler after the new text's zero byte",
     .arguments = {"set", "filler.dat", "1", "MATER=Лес"},
     .placed = {{"filler.dat", kWithFiller}},
     .after = {{"filler.dat", WithField(kWithFiller, 20, "Лес")}}},
    {.name = "set refuses every wrong operand and writes nothing",
     .arguments = {"set", "works.dat", "3", "цена=1", "material", "sum=1", "Сумма по договору=2",
                   "person=\x07"},
     .placed = {{"works.dat", kWorks}},
     .err = Complaint("'works.dat': no record 3: the file holds 2 records",
                      "«works.dat»: нет записи 3: в файле 2 записи") +
            Complaint("'works.dat': unknown field 'цена': sum, material, work, customer, person "
                      "or a title of the CSV",
                      "«works.dat»: неизвестное поле «цена»: sum, material, work, customer, "
                      "person или заголовок CSV") +
            Complaint("'works.dat': 'material' is not FIELD=VALUE",
                      "«works.dat»: «material» — не ПОЛЕ=ЗНАЧЕНИЕ") +
            Complaint("'works.dat': Сумма по договору given twice",
                      "«works.dat»: Сумма по договору указано дважды") +
            Complaint("'works.dat': Ответственное лицо: control character U+0007",
                      "«works.dat»: Ответственное лицо: управляющий символ U+0007") +
            NotWrittenTo("works.dat"),
     .status = 1,
     .after = {{"works.dat", kWorks}}},
    {.name = "set with no field",
     .arguments = {"set", "works.dat", "1"},
     .placed = {{"works.dat", kWorks}},
     .err = UsageError("missing operand: workreg set FILE N FIELD=VALUE...",
                       "не хватает операнда: workreg set ФАЙЛ N ПОЛЕ=ЗНАЧЕНИЕ..."),
     .status = 2},

    // --- backups of what a command replaces
    {.name = "add with a simple backup, the one there before replaced",
     .arguments = {"add", "--backup=simple", "works.dat", "1 500,50", "Кирпич", "Кладка",
                   "ООО Лютик", "Иванов"},
     .placed = {{"works.dat", kWorks}, {"works.dat~", kBrick}},
     .after = {{"works.dat", kWorks + kAdded}, {"works.dat~", kWorks}}},
    {.name = "delete with a numbered backup, one past the greatest number there",
     .arguments = {"delete", "--backup=t", "works.dat", "1"},
     .placed = {{"works.dat", kWorks},
                {"works.dat.~9~", ""},
                {"works.dat.~2~", ""},
                {"works.dat.~010~", ""},
                {"works.dat.~x~", ""}},
     .after = {{"works.dat", kPlaster}, {"works.dat.~10~", kWorks}},
     .absent = {"works.dat~", "works.dat.~11~"}},
    {.name = "set with -b: existing backups, numbered where a numbered one is there",
     .arguments = {"set", "-b", "works.dat", "1", "sum=1"},
     .placed = {{"works.dat", kWorks}, {"works.dat.~1~", ""}},
     .after = {{"works.dat", WithField(kBrick, 0, "1") + kPlaster}, {"works.dat.~2~", kWorks}},
     .absent = {"works.dat~"}},
    {.name = "import with -b and a suffix: existing backups, simple where none is numbered",
     .arguments = {"import", "-b", "-S", ".bak", "in.csv", "works.dat"},
     .placed = {{"in.csv", kWorksCsv}, {"works.dat", kBrick}},
     .after = {{"works.dat", kWorks}, {"works.dat.bak", kBrick}},
     .absent = {"works.dat~"}},
    {.name = "export -o with a suffix alone, which asks for a backup",
     .arguments = {"export", "--suffix=.old", "-o", "out.csv", "works.dat"},
     .placed = {{"works.dat", kWorks}, {"out.csv", "a,b\r\n"}},
     .after = {{"out.csv", kWorksCsv}, {"out.csv.old", "a,b\r\n"}}},
    {.name = "export -o refuses a backup that would replace the list file it reads",
     .arguments = {"export", "-S", ".dat", "-o", "works", "works.dat"},
     .placed = {{"works.dat", kWorks}, {"works", "a,b\r\n"}},
     .err = Complaint("'works.dat': the same file as 'works.dat'; nothing written",
                      "«works.dat»: тот же файл, что и «works.dat»; ничего не записано"),
     .status = 2,
     .after = {{"works.dat", kWorks}, {"works", "a,b\r\n"}}},
    {.name = "import refuses a backup that would replace the CSV it reads",
     .arguments = {"import", "--backup=simple", "works.dat~", "works.dat"},
     .placed = {{"works.dat", kBrick}, {"works.dat~", kWorksCsv}},
     .err = Complaint("'works.dat~': the same file as 'works.dat~'; nothing written",
                      "«works.dat~»: тот же файл, что и «works.dat~»; ничего не записано"),
     .status = 2,
     .after = {{"works.dat", kBrick}, {"works.dat~", kWorksCsv}}},
    {.name = "no backup of a file that is not there, nor with --backup=none",
     .arguments = {"add", "-S~", "--backup=none", "new.dat", "1", "2", "3", "4", "5"},
     .after = {{"new.dat", Bytes(Record("1", "2", "3", "4", "5"))}},
     .absent = {"new.dat~", "new.dat.~1~"}},
    {.name = "no backup when nothing is written",
     .arguments = {"delete", "-b", "works.dat", "3"},
     .placed = {{"works.dat", kWorks}},
     .err = Complaint("'works.dat': no record 3: the file holds 2 records",
                      "«works.dat»: нет записи 3: в файле 2 записи") +
            NotWrittenTo("works.dat"),
     .status = 1,
     .after = {{"works.dat", kWorks}},
     .absent = {"works.dat~"}},
    {.name = "a backup that cannot be made leaves the file as it was",
     .arguments = {"delete", "--backup=simple", "works.dat", "1"},
     .placed = {{"works.dat", kWorks}, {"works.dat~/inside", ""}},
     .err = Complaint("'works.dat~': {EISDIR}", "«works.dat~»: {EISDIR}"),
     .status = 2,
     .after = {{"works.dat", kWorks}}},
    {.name = "an unknown kind of backup",
     .arguments = {"add", "--backup=n", "works.dat", "1", "2", "3", "4", "5"},
     .err = UsageError("--backup: unknown kind of backup 'n': none (off), numbered (t), existing "
                       "(nil) or simple (never)",
                       "--backup: неизвестный вид резервной копии «n»: none (off), numbered (t), "
                       "existing (nil) или simple (never)"),
     .status = 2},
    {.name = "an empty suffix",
     .arguments = {"add", "--suffix=", "works.dat", "1", "2", "3", "4", "5"},
     .err = UsageError("option '--suffix' needs a value", "параметру «--suffix» нужно значение"),
     .status = 2},
    {.name = "a backup asked of a command that replaces nothing",
     .arguments = {"list", "-b", "works.dat"},
     .err = UsageError("option '--backup' is not for 'list'",
                       "параметр «--backup» не для команды «list»"),
     .status = 2},

    // --- the hold: a change waits for it as long as --wait says, then is refused
    {.name = "a file held by someone else is refused after the wait",
     .arguments = {"add", "--wait=0", "works.dat", "1", "2", "3", "4", "5"},
     .placed = {{"works.dat", kWorks}, {".works.dat.lock", "an editor's own\n"}},
     .err = Complaint("'works.dat': in use: '.works.dat.lock' is there, and it is no lock file of "
                      "workreg's",
                      "«works.dat»: файл занят: есть «.works.dat.lock», и это не файл блокировки "
                      "workreg") +
            kWorksUntouched,
     .status = 1,
     .after = {{"works.dat", kWorks}, {".works.dat.lock", "an editor's own\n"}},
     .runsAsProcess = true},
    {.name = "an import into a held file",
     .arguments = {"import", "--wait=0", "in.csv", "works.dat"},
     .placed = {{"in.csv", kWorksCsv}, {"works.dat", ""}, {".works.dat.lock", ""}},
     .err = Complaint("'works.dat': in use: '.works.dat.lock' is there, and it is no lock file of "
                      "workreg's",
                      "«works.dat»: файл занят: есть «.works.dat.lock», и это не файл блокировки "
                      "workreg") +
            kWorksUntouched,
     .status = 1,
     .after = {{"works.dat", ""}},
     .runsAsProcess = true},
    {.name = "a wait that is no number of seconds",
     .arguments = {"set", "--wait=soon", "works.dat", "1", "sum=2"},
     .err = UsageError("--wait: 'soon' is not a number of seconds",
                       "--wait: «soon» — не число секунд"),
     .status = 2},
    {.name = "a negative wait",
     .arguments = {"delete", "--wait=-1", "works.dat", "1"},
     .err = UsageError("--wait: '-1' is not a number of seconds", "--wait: «-1» — не число секунд"),
     .status = 2},
    {.name = "a wait asked of a command that changes no list file",
     .arguments = {"export", "--wait=1", "works.dat"},
     .err = UsageError("option '--wait' is not for 'export'",
                       "параметр «--wait» не для команды «export»"),
     .status = 2},

    // --- list: choices, orders, formats, several files
    {.name = "list the records whose field holds a text, case and Ё apart",
     .arguments = {"list", "--where", "customer=РОМАШКА", "--where=Материал=ел", "three.dat"},
     .placed = {{"three.dat", kThreeWorks}},
     .out = kThirdLine},
    {.name = "list keeps the records whose field holds an empty text, an empty field too",
     .arguments = {"list", "--where=sum=", "--where=person=", "empty fields.dat"},
     .placed = {{"empty fields.dat", kWorks + kNoPerson}},
     .out = kBrickLine + kPlasterLine + kNoPersonLine},
    {.name = "list the records whose field does not hold a text, or where any field holds one",
     .arguments = {"list", "--where", "material!=кирп", "--where=ромашка", "three.dat"},
     .placed = {{"three.dat", kThreeWorks}},
     .out = kPlasterLine + kThirdLine},
    {.name = "list the records whose sum compares so, an unreadable sum in no comparison",
     .arguments = {"list", "--where", "sum>=-7", "--where=Сумма по договору<1 200,50",
                   "unsorted.dat"},
     .placed = {{"unsorted.dat", kUnsorted}},
     .out = kLine1 + kLine3 + kLine5 + kLine6},
    {.name = "list sorted by each field in turn, ties in the file's order",
     .arguments = {"list", "--sort=customer", "--sort=sum", "unsorted.dat"},
     .placed = {{"unsorted.dat", kUnsorted}},
     .out = kLine3 + kLine5 + kLine4 + kLine6 + kLine1 + kLine2},
    {.name = "total and export of the records chosen",
     .arguments = {"total", "--where=customer=ромашка", "--where=sum>0", "three.dat"},
     .placed = {{"three.dat", kThreeWorks}},
     .out = {"In all: 1,200.50 (1 sum)\n", "Всего: 1 200,50 (1 сумма)\n"}},
    {.name = "total of the sums compared, an unreadable one neither chosen nor named",
     .arguments = {"total", "--where=sum>0", "--format=tsv", "unsorted.dat"},
     .placed = {{"unsorted.dat", kUnsorted}},
     .out = "group\tcount\tsum\tkopecks\n\\N\t4\t1719.50\t171950\n",
     .csvOut = true},
    {.name = "list as tsv, an unreadable sum's kopecks \\N",
     .arguments = {"list", "--format=tsv", "--where=ел", "unsorted.dat"},
     .placed = {{"unsorted.dat", kUnsorted}},
     .out = "number\tsum\tkopecks\tmaterial\twork\tcustomer\tperson\n"
            "2\tabc\t\\N\tЕль\tр\tооо\tо\n"
            "4\t1 200,50\t120050\tёлка\tр\tз\tо\n",
     .csvOut = true},
    {.name = "export of the records chosen",
     .arguments = {"export", "--where", "person!=иван", "three.dat"},
     .placed = {{"three.dat", kThreeWorks}},
     .out = kHeader + "-7,Цемент,Штукатурка,ООО Ромашка,Петров\r\n" +
            "\"1 200,50\",Ёлка,Монтаж,ооо ромашка,Сидоров\r\n",
     .csvOut = true},
    {.name = "list sorted by sum, the unreadable last",
     .arguments = {"list", "--sort=sum", "unsorted.dat"},
     .placed = {{"unsorted.dat", kUnsorted}},
     .out = kLine3 + kLine6 + kLine5 + kLine1 + kLine4 + kLine2},
    {.name = "list sorted by sum, turned round",
     .arguments = {"list", "--sort=Pribil", "--reverse", "unsorted.dat"},
     .placed = {{"unsorted.dat", kUnsorted}},
     .out = kLine2 + kLine4 + kLine1 + kLine5 + kLine6 + kLine3},
    {.name = "list sorted in Russian alphabetical order, Ё as Е, Latin first",
     .arguments = {"list", "--sort=material", "unsorted.dat"},
     .placed = {{"unsorted.dat", kUnsorted}},
     .out = kLine3 + kLine6 + kLine1 + kLine4 + kLine2 + kLine5},
    {.name = "list sorted with ties in the file's order",
     .arguments = {"list", "--sort=CUSTOMER", "unsorted.dat"},
     .placed = {{"unsorted.dat", kUnsorted}},
     .out = kLine3 + kLine4 + kLine5 + kLine1 + kLine2 + kLine6},
    {.name = "list turned round",
     .arguments = {"list", "--reverse", "works.dat"},
     .placed = {{"works.dat", kWorks}},
     .out = kPlasterLine + kBrickLine},
    {.name = "list as a table, aligned",
     .arguments = {"list", "--format=table", "three.dat"},
     .placed = {{"three.dat", kThreeWorks}},
     .out = {"No.  Sum       Material  Work        Customer     Person\n"
             "  1  500       Кирпич    Кладка      ООО          Иванов\n"
             "  2  -7        Цемент    Штукатурка  ООО Ромашка  Петров\n"
             "  3  1 200,50  Ёлка      Монтаж      ооо ромашка  Сидоров\n",
             "№  Сумма по договору  Материал  Вид работ   Заказчик     Ответственное лицо\n"
             "1  500                Кирпич    Кладка      ООО          Иванов\n"
             "2  -7                 Цемент    Штукатурка  ООО Ромашка  Петров\n"
             "3  1 200,50           Ёлка      Монтаж      ооо ромашка  Сидоров\n"},
     .runsAsProcess = true},
    {.name = "list as tsv, its escapes",
     .arguments = {"list", "--format=tsv", "escapes.dat"},
     .placed = {{"escapes.dat", kEscapes}},
     .out = "number\tsum\tkopecks\tmaterial\twork\tcustomer\tperson\n"
            "1\t1\t100\ta\\tb\tc\\\\d\te\\nf\t\"g\"\x1b\n",
     .csvOut = true},
    {.name = "list as json, its escapes",
     .arguments = {"list", "--format=json", "escapes.dat"},
     .placed = {{"escapes.dat", kEscapes}},
     .out = "[\n{\"number\":1,\"sum\":\"1\",\"kopecks\":100,\"material\":\"a\\tb\",\"work\":"
            "\"c\\\\d\","
            "\"customer\":\"e\\nf\",\"person\":\"\\\"g\\\"\\u001B\"}\n]\n",
     .csvOut = true},
    {.name = "list an empty list as json",
     .arguments = {"list", "--format=json", "empty.dat"},
     .placed = {{"empty.dat", ""}},
     .out = "[\n]\n",
     .csvOut = true},
    {.name = "list several files, each under its name, one of them not there",
     .arguments = {"list", "works.dat", "none.dat", "-"},
     .placed = {{"works.dat", kWorks}},
     .out = {"==> works.dat <==\n" + kBrickLine + kPlasterLine + "\n==> standard input <==\n" +
                 kBrickLine,
             "==> works.dat <==\n" + kBrickLine + kPlasterLine + "\n==> стандартный ввод <==\n" +
                 kBrickLine},
     .err = Complaint("'none.dat': {ENOENT}", "«none.dat»: {ENOENT}"),
     .status = 2,
     .input = kBrick,
     .runsAsProcess = true},
    {.name = "list several files as tsv, with their names",
     .arguments = {"list", "--format=tsv", "--where=person=ИВАН", "works.dat", "-"},
     .placed = {{"works.dat", kWorks}},
     .out = "file\tnumber\tsum\tkopecks\tmaterial\twork\tcustomer\tperson\n"
            "works.dat\t1\t500\t50000\tКирпич\tКладка\tООО\tИванов\n"
            "-\t1\t500\t50000\tКирпич\tКладка\tООО\tИванов\n",
     .input = kWorks,
     .csvOut = true},
    {.name = "list several files as json, with their names",
     .arguments = {"list", "--format=json", "works.dat", "empty.dat", "works.dat"},
     .placed = {{"works.dat", kBrick}, {"empty.dat", ""}},
     .out = "[\n{\"file\":\"works.dat\",\"number\":1,\"sum\":\"500\",\"kopecks\":50000,"
            "\"material\":\"Кирпич\","
            "\"work\":\"Кладка\",\"customer\":\"ООО\",\"person\":\"Иванов\"},\n"
            "{\"file\":\"works.dat\",\"number\":1,\"sum\":\"500\",\"kopecks\":50000,\"material\":"
            "\"Кирпич\","
            "\"work\":\"Кладка\",\"customer\":\"ООО\",\"person\":\"Иванов\"}\n]\n",
     .csvOut = true},
    {.name = "list as json, a file that is not there passed over",
     .arguments = {"list", "--format=json", "none.dat", "works.dat"},
     .placed = {{"works.dat", kBrick}},
     .out = "[\n{\"file\":\"works.dat\",\"number\":1,\"sum\":\"500\",\"kopecks\":50000,"
            "\"material\":\"Кирпич\","
            "\"work\":\"Кладка\",\"customer\":\"ООО\",\"person\":\"Иванов\"}\n]\n",
     .err = Complaint("'none.dat': {ENOENT}", "«none.dat»: {ENOENT}"),
     .status = 2,
     .csvOut = true},
    {.name = "list standard input with a short last record",
     .arguments = {"list", "-"},
     .out = kBrickLine,
     .err = Complaint("standard input: the size is not a multiple of 220: a load does not read 3 "
                      "bytes at the end",
                      "стандартный ввод: размер не кратен 220: загрузка не прочтёт 3 байта в "
                      "конце файла"),
     .input = kBrick + "abc"},
    {.name = "list standard input that goes on past 99 records",
     .arguments = {"list", "-"},
     .out = NumberedListing(99),
     .err = Complaint("standard input: more than 99 records: a load does not read those past 99",
                      "стандартный ввод: больше 99 записей: загрузка не прочтёт записи после "
                      "99-й"),
     .input = NumberedFile(100)},
    {.name = "list in an unknown format",
     .arguments = {"list", "--format=csv", "works.dat"},
     .err = UsageError("unknown format 'csv': lines, table, tsv or json",
                       "неизвестный формат «csv»: lines, table, tsv или json"),
     .status = 2},
    {.name = "list sorted by an unknown field",
     .arguments = {"list", "--sort=price", "works.dat"},
     .err = UsageError("unknown field 'price': sum, material, work, customer, person or a "
                       "title of the CSV",
                       "неизвестное поле «price»: sum, material, work, customer, person или "
                       "заголовок CSV"),
     .status = 2},
    {.name = "list where a comparison with no sum",
     .arguments = {"list", "--where", "Pribil>=1 500 руб", "--where=sum<1.500", "works.dat"},
     .err = UsageError("'1.500' is not a sum", "«1.500» — не сумма"),
     .status = 2},
    {.name = "list where an unknown field does not hold a text",
     .arguments = {"list", "--where", "price!=1", "works.dat"},
     .err = UsageError("unknown field 'price!': sum, material, work, customer, person or a "
                       "title of the CSV",
                       "неизвестное поле «price!»: sum, material, work, customer, person или "
                       "заголовок CSV"),
     .status = 2},
    {.name = "list where a text that CP866 lacks",
     .arguments = {"list", "--where", "customer=€", "works.dat"},
     .err = UsageError("--where: Заказчик: character '€' (U+20AC) is not in CP866",
                       "--where: Заказчик: символа «€» (U+20AC) нет в CP866"),
     .status = 2},
    {.name = "an option of list given to total",
     .arguments = {"total", "--sort=sum", "works.dat"},
     .err = UsageError("option '--sort' is not for 'total'",
                       "параметр «--sort» не для команды «total»"),
     .status = 2},
    {.name = "an empty name for the output",
     .arguments = {"export", "--output=", "works.dat"},
     .placed = {{"works.dat", kWorks}},
     .err = UsageError("option '--output' needs a value", "параметру «--output» нужно значение"),
     .status = 2},

    // --- check of several files
    {.name = "check several files, one damaged, one not there",
     .arguments = {"check", "works.dat", "damaged.dat", "none.dat"},
     .placed = {{"works.dat", kWorks}, {"damaged.dat", kDamaged}},
     .out = {"==> works.dat <==\n'works.dat': 2 records, 0 problems\n\n==> damaged.dat <==\n"
             "'damaged.dat': the size is not a multiple of 220: a load does not read 10 bytes at "
             "the end\n"
             "'damaged.dat': record 1, Материал: control byte 0x1B before the zero byte\n"
             "'damaged.dat': record 1, Ответственное лицо: no zero byte, the field fills its "
             "width\n"
             "'damaged.dat': 1 record, 3 problems\n",
             "==> works.dat <==\n«works.dat»: 2 записи, 0 проблем\n\n==> damaged.dat <==\n"
             "«damaged.dat»: размер не кратен 220: загрузка не прочтёт 10 байт в конце файла\n"
             "«damaged.dat»: запись 1, Материал: управляющий байт 0x1B до нулевого байта\n"
             "«damaged.dat»: запись 1, Ответственное лицо: нет нулевого байта, поле заполнено до "
             "конца\n"
             "«damaged.dat»: 1 запись, 3 проблемы\n"},
     .err = Complaint("'none.dat': {ENOENT}", "«none.dat»: {ENOENT}"),
     .status = 2},
    {.name = "check standard input and a file",
     .arguments = {"check", "-", "works.dat"},
     .placed = {{"works.dat", kWorks}},
     .out = {"==> standard input <==\nstandard input: 1 record, 0 problems\n\n"
             "==> works.dat <==\n'works.dat': 2 records, 0 problems\n",
             "==> стандартный ввод <==\nстандартный ввод: 1 запись, 0 проблем\n\n"
             "==> works.dat <==\n«works.dat»: 2 записи, 0 проблем\n"},
     .input = kBrick},

    // --- total
    {.name = "total",
     .arguments = {"total", "three.dat"},
     .placed = {{"three.dat", kThreeWorks}},
     .out = {"In all: 1,693.50 (3 sums)\n", "Всего: 1 693,50 (3 суммы)\n"}},
    {.name = "total into a file it reads",
     .arguments = {"total", "works.dat"},
     .placed = {{"works.dat", kWorks}},
     .err = Complaint("'works.dat': input file is output file",
                      "«works.dat»: входной файл совпадает с выходным"),
     .status = 2,
     .after = {{"works.dat", kWorks}},
     .outputInto = "works.dat"},
    {.name = "total of a folder: no file read, no total",
     .arguments = {"total", "folder"},
     .placed = {{"folder/x", ""}},
     .err = Complaint("'folder': {EISDIR}", "«folder»: {EISDIR}"),
     .status = 2},
    {.name = "total by a field, its values equal but for case, in descending order of total",
     .arguments = {"total", "--by=customer", "three.dat"},
     .placed = {{"three.dat", kThreeWorks}},
     .out = {"ООО Ромашка: 1,193.50 (2 sums)\nООО: 500.00 (1 sum)\nIn all: 1,693.50 (3 sums)\n",
             "ООО Ромашка: 1 193,50 (2 суммы)\nООО: 500,00 (1 сумма)\nВсего: 1 693,50 (3 суммы)\n"},
     .runsAsProcess = true},
    {.name = "total of several files and standard input",
     .arguments = {"total", "--by", "Boss", "works.dat", "-", "empty.dat"},
     .placed = {{"works.dat", kWorks}, {"empty.dat", ""}},
     .out = {"Иванов: 1,000.00 (2 sums)\nПетров: -7.00 (1 sum)\nIn all: 993.00 (3 sums)\n",
             "Иванов: 1 000,00 (2 суммы)\nПетров: -7,00 (1 сумма)\nВсего: 993,00 (3 суммы)\n"},
     .input = kBrick},
    {.name = "total as a table",
     .arguments = {"total", "--by=customer", "--format=table", "three.dat"},
     .placed = {{"three.dat", kThreeWorks}},
     .out = {"Customer     Sums     Total\n"
             "ООО Ромашка     2  1,193.50\n"
             "ООО             1    500.00\n"
             "In all          3  1,693.50\n",
             "Заказчик     Сумм     Итого\n"
             "ООО Ромашка     2  1 193,50\n"
             "ООО             1    500,00\n"
             "Всего           3  1 693,50\n"}},
    {.name = "total as a table, not grouped",
     .arguments = {"total", "--format=table", "works.dat"},
     .placed = {{"works.dat", kWorks}},
     .out = {"Sums   Total\n   2  493.00\n", "Сумм   Итого\n   2  493,00\n"}},
    {.name = "total as tsv, the grand total's group \\N",
     .arguments = {"total", "--by=material", "--format=tsv", "escapes.dat", "works.dat"},
     .placed = {{"escapes.dat", kEscapes}, {"works.dat", kWorks}},
     .out = "group\tcount\tsum\tkopecks\nКирпич\t1\t500.00\t50000\na\\tb\t1\t1.00\t100\n"
            "Цемент\t1\t-7.00\t-700\n\\N\t3\t494.00\t49400\n",
     .csvOut = true},
    {.name = "total as json, the grand total's group null",
     .arguments = {"total", "--format=json", "--by=work", "works.dat"},
     .placed = {{"works.dat", kWorks}},
     .out = "[\n{\"group\":\"Кладка\",\"count\":1,\"sum\":\"500.00\",\"kopecks\":50000},\n"
            "{\"group\":\"Штукатурка\",\"count\":1,\"sum\":\"-7.00\",\"kopecks\":-700},\n"
            "{\"group\":null,\"count\":2,\"sum\":\"493.00\",\"kopecks\":49300}\n]\n",
     .csvOut = true},
    {.name = "total leaves out a sum that cannot be read, and names it",
     .arguments = {"total", "unsorted.dat"},
     .placed = {{"unsorted.dat", kUnsorted}},
     .out = {"In all: 1,712.50 (5 sums)\n", "Всего: 1 712,50 (5 сумм)\n"},
     .err = Complaint("'unsorted.dat': record 2: the sum 'abc' cannot be read, and is left out",
                      "«unsorted.dat»: запись 2: сумма «abc» не читается и не учтена"),
     .status = 1},
    {.name = "total of the greatest sum that 64 bits of kopecks hold",
     .arguments = {"total", "--format=tsv", "huge.dat"},
     .placed = {{"huge.dat", kHuge}},
     .out = "group\tcount\tsum\tkopecks\n\\N\t1\t92233720368547758.00\t9223372036854775800\n",
     .csvOut = true},
    {.name = "total refuses a sum past 64 bits of kopecks",
     .arguments = {"total", "huge.dat"},
     .placed = {{"huge.dat", kTooHuge + kBrick}},
     .err = Complaint("'huge.dat': record 1: the sum '9223372036854775808' is past 64 bits of "
                      "kopecks",
                      "«huge.dat»: запись 1: сумма «9223372036854775808» больше 64 битов копеек"),
     .status = 1},
    {.name = "total adds exactly in any order, refusing only a total past 64 bits",
     .arguments = {"total", "--format=json", "huge.dat", "one.dat", "less huge.dat"},
     .placed = {{"huge.dat", kHuge},
                {"one.dat", Bytes(Record("1", "", "", "", ""))},
                {"less huge.dat", Bytes(Record("-92233720368547758", "", "", "", ""))}},
     .out = "[\n{\"group\":null,\"count\":3,\"sum\":\"1.00\",\"kopecks\":100}\n]\n",
     .csvOut = true},
    {.name = "total refuses a total past 64 bits of kopecks",
     .arguments = {"total", "huge.dat", "huge.dat"},
     .placed = {{"huge.dat", kHuge}},
     .err = Complaint("the total is past 64 bits of kopecks: no total given",
                      "итог больше 64 битов копеек: итога нет"),
     .status = 1},
    // --- the CSV as offices exchange it
    {.name = "export for a spreadsheet: nothing it would split, nothing it would run",
     .arguments = {"export", "--excel", "split.dat"},
     .placed = {{"split.dat", kSplitWorks}},
     .out = kSplitCsv,
     .csvOut = true},
    {.name = "import what an export for a spreadsheet wrote",
     .arguments = {"import", "--excel", "split.csv", "works.dat"},
     .placed = {{"split.csv", kSplitCsv}, {"works.dat", kWorks}},
     .err = Refused("split.csv", {{"2: Вид работ: control character U+0009",
                                   "2: Вид работ: управляющий символ U+0009"},
                                  {"4: Сумма по договору: control character U+000D",
                                   "4: Сумма по договору: управляющий символ U+000D"}}),
     .status = 1,
     .after = {{"works.dat", kWorks}}},
    {.name = "import a CP866 CSV typed at a console, under field names",
     .arguments = {"import", "-", "works.dat"},
     .placed = {{"works.dat", kDamaged}},
     .after = {{"works.dat", kWorks}},
     .input = Utf8ToCp866(kNamedCsv)},
    {.name = "import a CP866 CSV under Russian titles",
     .arguments = {"import", "cp866.csv", "works.dat"},
     .placed = {{"cp866.csv", Utf8ToCp866(kTitledCsv)}},
     .after = {{"works.dat", kWorks}}},
    {.name = "import a CSV under the keys that --where and set take, in any case",
     .arguments = {"import", "keys.csv", "works.dat"},
     .placed = {{"keys.csv",
                 "SUM;material;Work;Customer;person" + kNamedCsv.substr(kNamedCsv.find("\r\n"))}},
     .after = {{"works.dat", kWorks}}},
    {.name = "import a CP1251 CSV under field names",
     .arguments = {"import", "cp1251.csv", "works.dat"},
     .placed = {{"cp1251.csv", Utf8ToCharset("CP1251", kNamedCsv)}},
     .after = {{"works.dat", kWorks}}},
    {.name = "import a spreadsheet's Unicode text: UTF-16LE with its mark, TABs",
     .arguments = {"import", "unicode.txt", "works.dat"},
     .placed = {{"unicode.txt", "\xFF\xFE" + Utf8ToCharset("UTF-16LE", WithTabs(kTitledCsv))}},
     .after = {{"works.dat", kWorks}}},
    {.name = "import refuses a stray byte in UTF-8 on its own line",
     .arguments = {"import", "stray.csv", "works.dat"},
     .placed = {{"stray.csv", kNamedCsv + "1;Цем\xEAент;;;\r\n"}, {"works.dat", kWorks}},
     .err = Refused("stray.csv", {{"4: Mater: invalid UTF-8 bytes '\\xEA'",
                                   "4: Mater: недопустимые байты UTF-8: «\\xEA»"}}),
     .status = 1,
     .after = {{"works.dat", kWorks}}},
    {.name = "import refuses a CSV whose charset no reading tells, and names --charset",
     .arguments = {"import", "short.csv", "works.dat"},
     .placed = {{"short.csv", "Pribil,Mater,Work,Contr,Boss\r\n1," +
                                  Utf8ToCharset("CP1251", "вода") + ",,,\r\n"},
                {"works.dat", kWorks}},
     .err = Refused("short.csv", {kUnknownCharset}),
     .status = 1,
     .after = {{"works.dat", kWorks}}},
    {.name = "import the same CSV with its charset said, by an alias",
     .arguments = {"import", "--charset=Windows-1251", "short.csv", "new.dat"},
     .placed = {{"short.csv", "Pribil,Mater,Work,Contr,Boss\r\n1," +
                                  Utf8ToCharset("CP1251", "вода") + ",,,\r\n"}},
     .after = {{"new.dat", Bytes(Record("1", "вода", "", "", ""))}}},
    {.name = "import Excel's habits: sep=, a separator ending every line, blanks in titles",
     .arguments = {"import", "excel.csv", "works.dat"},
     .placed = {{"excel.csv",
                 "sep=;\r\nСумма  по договору;Материал;Вид\u00A0работ;Заказчик; Ответственное "
                 "лицо;\r\n500;Кирпич;Кладка;ООО;Иванов;\r\n-7;Цемент;Штукатурка;ООО "
                 "Ромашка;Петров;\r\n;;;;;\r\n;;;;;\r\n"}},
     .after = {{"works.dat", kWorks}}},
    {.name = "import a full table whose rows after it were cleared, not deleted",
     .arguments = {"import", "full.csv", "full.dat"},
     .placed = {{"full.csv", NumberedCsv(99) + ",,,,\r\n,,,,\r\n\r\n"}},
     .after = {{"full.dat", NumberedFile(99)}}},
    {.name = "import a TAB-separated CSV, and one said so by name",
     .arguments = {"import", "--separator=TAB", "tabs.csv", "works.dat"},
     .placed = {{"tabs.csv", WithTabs(kNamedCsv)}},
     .after = {{"works.dat", kWorks}}},
    {.name = "import with the separator said as \\t",
     .arguments = {"import", "--separator=\\t", "-", "works.dat"},
     .after = {{"works.dat", kWorks}},
     .input = "sep=,\n" + WithTabs(kNamedCsv)},
    {.name = "import shows what would clear the screen or hide a title, visibly",
     .arguments = {"import", "screen.csv", "works.dat"},
     .placed = {{"screen.csv",
                 "\x1b[2JPribil,\"Mater\rСумма по договору\",Work,Contr,Boss,"
                 "\xC2\x9B"
                 "2J\r\n"},
                {"works.dat", kWorks}},
     .err = Refused("screen.csv",
                    {{"1: unknown column '^[[2JPribil'", "1: неизвестный столбец «^[[2JPribil»"},
                     {"1: unknown column 'Mater^MСумма по договору'",
                      "1: неизвестный столбец «Mater^MСумма по договору»"},
                     {"1: unknown column '\\xC2\\x9B2J'", "1: неизвестный столбец «\\xC2\\x9B2J»"},
                     {"1: no column 'Сумма по договору' (Pribil)",
                      "1: нет столбца «Сумма по договору» (Pribil)"},
                     {"1: no column 'Материал' (Mater)", "1: нет столбца «Материал» (Mater)"}}),
     .status = 1,
     .after = {{"works.dat", kWorks}}},
    {.name = "import shows UTF-16 without its mark with no zero byte on the terminal",
     .arguments = {"import", "bare.txt", "works.dat"},
     .placed = {{"bare.txt", Utf8ToCharset("UTF-16LE", "Pribil\r\n")}, {"works.dat", kWorks}},
     .err = Refused("bare.txt",
                    {{"1: unknown column 'P^@r^@i^@b^@i^@l^@^M^@'",
                      "1: неизвестный столбец «P^@r^@i^@b^@i^@l^@^M^@»"},
                     {"1: no column 'Сумма по договору' (Pribil)",
                      "1: нет столбца «Сумма по договору» (Pribil)"},
                     {"1: no column 'Материал' (Mater)", "1: нет столбца «Материал» (Mater)"},
                     {"1: no column 'Вид работ' (Work)", "1: нет столбца «Вид работ» (Work)"},
                     {"1: no column 'Заказчик' (Contr)", "1: нет столбца «Заказчик» (Contr)"},
                     {"1: no column 'Ответственное лицо' (Boss)",
                      "1: нет столбца «Ответственное лицо» (Boss)"}}),
     .status = 1,
     .after = {{"works.dat", kWorks}}},
    {.name = "import refuses UTF-16 said without its mark, and names the byte orders",
     .arguments = {"import", "--charset=utf-16", "bare.txt", "works.dat"},
     .placed = {{"bare.txt", Utf8ToCharset("UTF-16LE", kNamedCsv)}, {"works.dat", kWorks}},
     .err = Refused("bare.txt",
                    {{" UTF-16 without a byte-order mark: name the byte order with "
                      "--charset=utf-16le or --charset=utf-16be",
                      " UTF-16 без метки порядка байтов: укажите порядок: --charset=utf-16le или "
                      "--charset=utf-16be"}}),
     .status = 1,
     .after = {{"works.dat", kWorks}}},
    {.name = "export over its own list file",
     .arguments = {"export", "-o", "works.dat", "works.dat"},
     .placed = {{"works.dat", kWorks}},
     .err = Complaint("'works.dat': the same file as 'works.dat'; nothing written",
                      "«works.dat»: тот же файл, что и «works.dat»; ничего не записано"),
     .status = 2,
     .after = {{"works.dat", kWorks}}},
    {.name = "export over its own list file, named another way",
     .arguments = {"export", "--excel", "--output=./folder/../works.dat", "works.dat"},
     .placed = {{"works.dat", kWorks}, {"folder/x", ""}},
     .err =
         Complaint("'./folder/../works.dat': the same file as 'works.dat'; nothing written",
                   "«./folder/../works.dat»: тот же файл, что и «works.dat»; ничего не записано"),
     .status = 2,
     .after = {{"works.dat", kWorks}}},
    {.name = "import a CSV into itself",
     .arguments = {"import", "in.csv", "./in.csv"},
     .placed = {{"in.csv", kWorksCsv}},
     .err = Complaint("'./in.csv': the same file as 'in.csv'; nothing written",
                      "«./in.csv»: тот же файл, что и «in.csv»; ничего не записано"),
     .status = 2,
     .after = {{"in.csv", kWorksCsv}}},
    {.name = "import names a CSV visibly where it tells a problem",
     .arguments = {"import", "in\x7f.csv", "works.dat"},
     .placed = {{"in\x7f.csv", kHeader + "1\r\n"}, {"works.dat", kWorks}},
     .err = Refused("in\\177.csv",
                    {{"2: expected 5 fields, found 1", "2: ожидалось 5 полей, а их 1"}}),
     .status = 1,
     .after = {{"works.dat", kWorks}}},
};

void PlaceFiles(const std::filesystem::path& folder, const FileSet& files) {
  for (const auto& [name, bytes] : files) {
    std::filesystem::create_directories((folder / name).parent_path());
    WriteFileBytes(folder / name, bytes);
  }
}

namespace {

// The C library's words for the errors that the cases meet.
const std::pair<std::string_view, Localized> kSystemWords[] = {
    {"{ENOENT}", {"No such file or directory", "Нет такого файла или каталога"}},
    {"{EISDIR}", {"Is a directory", "Это каталог"}},
};

// The expected text with the system's words in place of their markers; where the system's
// words are not known, whatever the text written holds there, to its line's end.
std::string WithSystemWords(std::string expected, const std::string& written, Language language,
                            SystemWords words) {
  for (std::size_t at = 0; (at = expected.find('{', at)) != std::string::npos;) {
    const auto known = std::find_if(
        std::begin(kSystemWords), std::end(kSystemWords),
        [&](const auto& w) { return expected.compare(at, w.first.size(), w.first) == 0; });
    if (known == std::end(kSystemWords)) {
      ++at;
      continue;
    }
    std::string said = known->second.In(language);
    if (words == SystemWords::Any)
      said = written.substr(
          std::min(at, written.size()),
          written.find('\n', std::min(at, written.size())) - std::min(at, written.size()));
    expected.replace(at, known->first.size(), said);
    at += said.size();
  }
  return expected;
}

}  // namespace

void CheckCase(const CommandCase& c, Language language, CaseRunner run, SystemWords words) {
  TempDir folder;
  PlaceFiles(folder.path, c.placed);
  const Outcome outcome = run(folder.path, c, language);
  EXPECT_EQ(outcome.out, c.out.In(language));
  EXPECT_EQ(outcome.err, WithSystemWords(c.err.In(language), outcome.err, language, words));
  EXPECT_EQ(outcome.status, c.status);
  for (const auto& [name, bytes] : c.after)
    EXPECT_EQ(ReadFileBytes(folder.path / name), bytes) << name;
  for (const std::string& name : c.absent)
    EXPECT_FALSE(std::filesystem::exists(folder.path / name)) << name;
}

const std::string& RussianLocalePath() {
  static TempDir locales;
  static const std::string path = [] {
    const std::string build = "localedef -i ru_RU -f UTF-8 " +
                              (locales.path / "ru_RU.UTF-8").string() + " >/dev/null 2>&1";
    return std::system(build.c_str()) == 0 ? locales.path.string() : std::string();
  }();
  return path;
}

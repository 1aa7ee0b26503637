// The commands of the command line: the options parsed by the system's getopt_long, the four
// commands on the table T and its count n, as the menu's commands use them, and every text in
// English and in Russian. List files reach the system through kSystemFiles, as the menu's do.
#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "commands/commands.hpp"
#include "console/console.hpp"
#include "storage/storage.hpp"

namespace {

// --- texts -----------------------------------------------------------------------------------

bool russian = false;

// Both wordings stand side by side and Say picks one when a message is made, so these constants
// can be constexpr although the language becomes known only at run time.
struct Text {
  std::string_view english;
  std::string_view russian;
};

// Reads the flag russian at the moment of the call. RunCommandLine sets the flag before it parses
// anything; a message made earlier would come out in English.
std::string_view Say(const Text& text) {
  return russian ? text.russian : text.english;
}

// The text with each "{}" replaced by the next of values.
std::string Fill(const Text& text, std::initializer_list<std::string_view> values) {
  // A view that is cut from the front as the placeholders are used up; the constant itself stays
  // untouched. With "{}: and {}" and the values "a.csv" and "3 more problems", the first pass
  // appends "a.csv" and leaves ": and {}", the second appends ": and 3 more problems".
  std::string_view pattern = Say(text);
  // The result owns its characters, so callers may pass views of temporaries such as Hex(...) or
  // Counted(...): those live until the call's full expression ends.
  std::string out;
  const std::string_view* value = values.begin();
  // Stops at whichever runs out first: values left over are dropped, and a "{}" without a value
  // stays in the text. The search goes through the pattern alone, so a file name that itself
  // contains "{}" is copied as it is.
  for (std::size_t at; (at = pattern.find("{}")) != std::string_view::npos && value != values.end();
       ++value) {
    out.append(pattern.substr(0, at)).append(*value);
    pattern.remove_prefix(at + 2);
  }
  return out.append(pattern);
}

// A count with its noun: Russian has a form for 1 (and 21, 31, ...), one for 2 to 4 (22 to 24,
// ...) and one for the rest, the teens included.
struct Noun {
  // The order is what Counted indexes by: English has the form for exactly 1 first; Russian has
  // the forms for 1, for 2 to 4 and for the rest.
  std::string_view english[2];
  std::string_view russian[3];
};

constexpr Noun kRecords{{"record", "records"}, {"запись", "записи", "записей"}};
constexpr Noun kProblems{{"problem", "problems"}, {"проблема", "проблемы", "проблем"}};
// The Russian forms are the same as in kProblems because the Russian text of kAndMore already
// carries the word for "more"; in English the noun brings it.
constexpr Noun kMoreProblems{{"more problem", "more problems"},
                             {"проблема", "проблемы", "проблем"}};
constexpr Noun kBytes{{"byte", "bytes"}, {"байт", "байта", "байт"}};

// For Russian the last digit decides unless the number is a teen: 21 has units 1 and takes
// russian[0], 3 takes russian[1], 0 and 25 take russian[2]. English looks at the whole count, so
// 21 is plural there.
std::string Counted(std::uint64_t count, const Noun& noun) {
  const std::uint64_t units = count % 10;
  // The tens digit, worked out left to right: 112 % 100 is 12, and 12 / 10 is 1, so 112 takes the
  // last form although its units digit is 2.
  const bool teen = count % 100 / 10 == 1;
  std::string_view word = !russian                          ? noun.english[count == 1 ? 0 : 1]
                          : teen || units == 0 || units > 4 ? noun.russian[2]
                          : units == 1                      ? noun.russian[0]
                                                            : noun.russian[1];
  return std::to_string(count) + " " + std::string(word);
}

// Upper-case hexadecimal padded with zeros; digits is the least width, not the greatest. Hex(7, 4)
// gives "0007", while 0x1F600 with 4 digits still comes out whole as "1F600". A 32-bit value has
// at most 8 digits, which leaves room in the buffer.
std::string Hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// Printed as it stands, without Fill. The raw strings begin right after the parenthesis, so no
// blank line comes first, and they end with a newline of their own, because Print adds none.
constexpr Text kHelp{
    R"(Usage: workreg                  the menu of the register
       workreg COMMAND [OPTION]... FILE...
Commands (FILE is a list file):
  list FILE            the records of FILE, one a line, as the menu lists them
  check FILE           what is damaged in FILE; status 1 when anything is
  export [--excel] [-o OUT] FILE
                       FILE as CSV (UTF-8) on standard output, or in OUT
  import [--excel] [--charset=NAME] [--separator=C] CSV FILE
                       FILE replaced by the records of CSV (-: standard input)
Options:
  -o, --output=OUT     where export writes the CSV (-: standard output)
      --excel          for a spreadsheet: byte-order mark, ";", and a "'" in
                       front of a field a spreadsheet would run as a formula
      --charset=NAME   the CSV's charset: utf-8, cp1251 or cp866 (by default
                       UTF-8, or CP1251 when the bytes are not UTF-8)
      --separator=C    the separator (by default the header row's , or ;)
  -h, --help           this help
  -V, --version        the version and the licence
Exit status: 0 done, 1 data refused or found damaged, 2 a usage error or a
file that could not be opened, read or written. More in: man workreg
)",
    R"(Запуск: workreg                 меню регистра
        workreg КОМАНДА [ПАРАМЕТР]... ФАЙЛ...
Команды (ФАЙЛ — файл списка работ):
  list ФАЙЛ            записи файла по одной в строке, как в меню
  check ФАЙЛ           что повреждено в файле; код 1, если хоть что-то
  export [--excel] [-o ВЫХОД] ФАЙЛ
                       ФАЙЛ как CSV (UTF-8) на стандартный вывод или в ВЫХОД
  import [--excel] [--charset=ИМЯ] [--separator=С] CSV ФАЙЛ
                       записи CSV (-: стандартный ввод) вместо записей ФАЙЛА
Параметры:
  -o, --output=ВЫХОД   куда export пишет CSV (-: стандартный вывод)
      --excel          для электронной таблицы: метка порядка байтов, «;»
                       и «'» перед полем, которое таблица сочла бы формулой
      --charset=ИМЯ    кодировка CSV: utf-8, cp1251 или cp866 (по умолчанию
                       UTF-8, а если байты не UTF-8, то CP1251)
      --separator=С    разделитель полей CSV (по умолчанию «,» или «;» из
                       строки заголовков)
  -h, --help           эта справка
  -V, --version        версия и лицензия
Код завершения: 0 — готово, 1 — данные отвергнуты или файл повреждён,
2 — ошибка в командной строке или файл не открылся, не прочёлся, не записался.
Подробнее: man workreg
)"};
constexpr Text kLicense{"License: MIT", "Лицензия: MIT"};

constexpr Text kTryHelp{"Try 'workreg --help'.", "Попробуйте «workreg --help»."};
constexpr Text kNoCommand{"no command given", "не указана команда"};
constexpr Text kUnknownCommand{"unknown command '{}'", "неизвестная команда «{}»"};
constexpr Text kUnknownOption{"unknown option '{}'", "неизвестный параметр «{}»"};
constexpr Text kNeedsValue{"option '{}' needs a value", "параметру «{}» нужно значение"};
constexpr Text kTakesNoValue{"option '{}' takes no value", "параметр «{}» не принимает значения"};
constexpr Text kForeignOption{"option '{}' is not for '{}'", "параметр «{}» не для команды «{}»"};
// Filled with the command's name and its operands from kCommands, for example "missing operand:
// workreg import CSV FILE".
constexpr Text kMissingOperand{"missing operand: workreg {} {}",
                               "не хватает операнда: workreg {} {}"};
constexpr Text kExtraOperand{"extra operand '{}'", "лишний операнд «{}»"};
constexpr Text kUnknownCharset{"unknown charset '{}': utf-8, cp1251 or cp866",
                               "неизвестная кодировка «{}»: utf-8, cp1251 или cp866"};
constexpr Text kUnusableSeparator{"unusable separator '{}': one character, not '\"'",
                                  "негодный разделитель «{}»: нужен один символ, не «\"»"};

constexpr Text kCannotOpen{"{}: cannot open", "{}: не удаётся открыть"};
constexpr Text kCannotRead{"{}: read error", "{}: ошибка чтения"};
constexpr Text kCannotWrite{"{}: write error", "{}: ошибка записи"};
constexpr Text kStandardInput{"standard input", "стандартный ввод"};
constexpr Text kStandardOutput{"standard output", "стандартный вывод"};

// The 220 is spelled out here while UnreadParts divides by sizeof(TJes): if the record's size
// changes, both wordings must be changed by hand.
constexpr Text kShortTail{
    "{}: the size is not a multiple of 220: a load does not read {} at the end",
    "{}: размер не кратен 220: загрузка не прочтёт {} в конце файла"};
// The count filled in is of all the whole records in the file, not of those beyond the limit: 105
// records give "105 records: a load does not read those past 99". The limit is spelled out here,
// while the test uses kCapacity.
constexpr Text kPastCapacity{"{}: {}: a load does not read those past 99",
                             "{}: {}: загрузка не прочтёт записи после 99-й"};
constexpr Text kNoZeroByte{"{}: record {}, {}: no zero byte, the field fills its width",
                           "{}: запись {}, {}: нет нулевого байта, поле заполнено до конца"};
constexpr Text kControlByte{"{}: record {}, {}: control byte 0x{} before the zero byte",
                            "{}: запись {}, {}: управляющий байт 0x{} до нулевого байта"};
// The same in both languages, since the nouns come from Counted.
constexpr Text kSummary{"{}: {}, {}", "{}: {}, {}"};

constexpr Text kAndMore{"{}: and {}", "{}: и ещё {}"};
constexpr Text kNotWritten{"{}: nothing written, the file is as it was",
                           "{}: ничего не записано, файл остался прежним"};

// What is wrong in a CSV, by CsvProblem::Kind.
constexpr Text kCsvProblems[] = {
    {"no header row", "нет строки заголовков"},
    {"more than {} bytes, far more than 99 rows take",
     "больше {} байтов — много больше, чем занимают 99 строк"},
    {"unknown column '{}'", "неизвестный столбец «{}»"},
    {"repeated column '{}'", "столбец «{}» повторяется"},
    {"no column '{}' ({})", "нет столбца «{}» ({})"},
    {"the quoted field is not closed", "поле в кавычках не закрыто"},
    {"text after the closing quote", "текст после закрывающей кавычки"},
    {"expected 5 fields, found {}", "ожидалось 5 полей, а их {}"},
    {"more than 99 data rows ({})", "строк данных больше 99 ({})"},
    {"not valid UTF-8", "недопустимые байты UTF-8"},
    {"control character U+{}", "управляющий символ U+{}"},
    {"character '{}' (U+{}) is not in CP866", "символа «{}» (U+{}) нет в CP866"},
    {"{} bytes, the field holds {}", "байтов: {}, а поле вмещает {}"},
};
// Describe indexes the table by kind, so a kind added before TooLong without a row stops the
// build. The assertion compares counts alone: rows in another order than the kinds would still
// compile and give the wrong text.
static_assert(std::size(kCsvProblems) == CsvProblem::TooLong + 1);

// --- messages --------------------------------------------------------------------------------

constexpr int kDone = 0;
// Also what Check returns when it found damage, though the command itself ran to its end.
constexpr int kRefused = 1;
constexpr int kFailed = 2;
// Refusals told one by one before the rest are only counted.
constexpr std::size_t kProblemsTold = 20;

// Adds the program's name and the newline, so messages are passed without either.
void Complain(const std::string& message) {
  WriteText(TextStream::Error, "workreg: " + message + "\n");
}

// Returns the status so that RunRequest can return the call itself. TakeValue and ParseArguments
// drop it and return false, which RunCommandLine turns into the same kFailed.
int UsageError(const std::string& message) {
  Complain(message);
  WriteText(TextStream::Error, std::string(Say(kTryHelp)) + "\n");
  return kFailed;
}

// For messages only; the calls to kSystemFiles take the name as it was given.
std::string Shown(const std::string& systemName) {
  return NameAsText(systemName.c_str());
}

// Takes a name already made fit for showing. A result other than OpenFailed and ReadFailed is told
// as a write error, Done included, so call it only after a failure.
int FileError(const std::string& shownName, FileResult result) {
  const Text& what = result == FileResult::OpenFailed   ? kCannotOpen
                     : result == FileResult::ReadFailed ? kCannotRead
                                                        : kCannotWrite;
  Complain(Fill(what, {shownName}));
  return kFailed;
}

int OutputFailed() {
  return FileError(std::string(Say(kStandardOutput)), FileResult::WriteFailed);
}

// Returns an exit status, not a success flag: zero means written. The text must bring its own
// newline.
int Print(const std::string& text) {
  return WriteText(TextStream::Output, text) ? kDone : OutputFailed();
}

// Builds "data.csv:3: column: what is wrong". A line of 0 means that the problem belongs to no
// single line, and then the number is left out: "data.csv: no header row".
std::string Describe(const std::string& csvName, const CsvProblem& problem) {
  std::string where = csvName + ":";
  if (problem.line > 0) where += std::to_string(problem.line) + ":";
  where += " ";
  // The text for MissingColumn names the column itself; with this prefix it would be named twice.
  if (!problem.column.empty() && problem.kind != CsvProblem::MissingColumn)
    where += problem.column + ": ";
  const Text& what = kCsvProblems[problem.kind];
  const std::string number = std::to_string(problem.number);
  // The cases exist to pass each text its values in the order of its "{}". A new kind whose text
  // needs more than one decimal number needs a case here.
  switch (problem.kind) {
    case CsvProblem::UnknownColumn:
    case CsvProblem::RepeatedColumn:
      return where + Fill(what, {problem.text});
    case CsvProblem::MissingColumn:
      return where + Fill(what, {problem.column, problem.text});
    case CsvProblem::ControlCharacter:
      return where + Fill(what, {Hex(problem.number, 4)});
    case CsvProblem::NotInCp866:
      return where + Fill(what, {problem.text, Hex(problem.number, 4)});
    case CsvProblem::TooLong:
      return where + Fill(what, {number, std::to_string(problem.limit)});
    // Serves the texts with one number and those with none: Fill ignores the number when the text
    // has no "{}" for it.
    default:
      return where + Fill(what, {number});
  }
}

// With 25 problems it tells 20, then "and 5 more problems", and ends by saying that the list file
// was left alone. That last line is true only while the caller has not yet replaced the file.
int Refuse(const std::string& csvName, const std::string& fileName,
           const std::vector<CsvProblem>& problems) {
  // Gathered first and written by one call, unlike Complain, which writes each message on its own.
  std::string told;
  for (std::size_t k = 0; k < std::min(problems.size(), kProblemsTold); ++k)
    told += "workreg: " + Describe(csvName, problems[k]) + "\n";
  if (problems.size() > kProblemsTold)
    told += "workreg: " +
            Fill(kAndMore, {csvName, Counted(problems.size() - kProblemsTold, kMoreProblems)}) +
            "\n";
  told += "workreg: " + Fill(kNotWritten, {fileName}) + "\n";
  WriteText(TextStream::Error, told);
  return kRefused;
}

// --- the list file ---------------------------------------------------------------------------

// The list file as a load takes it, into the table: at most 99 records, a short last record not
// counted; extent is how large the file is.
int LoadList(const std::string& file, FileExtent& extent) {
  std::size_t size = 0;
  // Reads straight into the table from T[1], as element 0 is not used for records. The limit keeps
  // a longer file from running past the table; what was cut off can then be learned from extent
  // alone.
  FileResult result = kSystemFiles.readFile(file.c_str(), reinterpret_cast<char*>(&T[1]),
                                            kCapacity * sizeof(TJes), size, &extent);
  if (result != FileResult::Done) return FileError(Shown(file), result);
  // The division drops an incomplete last record: of 500 bytes with records of 220, n becomes 2
  // and the remaining 60 bytes lie past n. On a failed read n is not touched.
  n = static_cast<int>(size / sizeof(TJes));
  return kDone;
}

// What a load leaves unread of a file of that extent; of one that goes on past what was read,
// the count of records is only a lower bound, and its end unknown.
std::vector<std::string> UnreadParts(const std::string& shownName, const FileExtent& extent) {
  std::vector<std::string> parts;
  // The remainder says something about the end of the file only when its size is known exactly.
  // 500 bytes give a tail of 60.
  if (extent.exact && extent.bytes % sizeof(TJes) != 0)
    parts.push_back(Fill(kShortTail, {shownName, Counted(extent.bytes % sizeof(TJes), kBytes)}));
  // Compares whole records, so a file of 99 records and 60 bytes more yields the short tail alone.
  // A file can have both findings.
  if (extent.bytes / sizeof(TJes) > kCapacity)
    parts.push_back(
        Fill(kPastCapacity, {shownName, Counted(extent.bytes / sizeof(TJes), kRecords)}));
  return parts;
}

// The cast matters where char is signed: bytes from 0x80 up, among them the Russian letters of
// CP866, would be negative there and count as below 0x20.
bool IsControl(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// --- the listing's console: the record lines, CP866, as the user's text on standard output ---

bool listingWritten = true;

std::size_t NoInput(char*, bool*, bool&, std::size_t) {
  return 0;
}
// The write stands before && on purpose: the other way round, one failure would skip all later
// writes. Once false, the flag stays false. CP866 has one byte to a character, so a piece can be
// converted on its own wherever the output was split.
void WriteListing(const char* bytes, std::size_t size) {
  listingWritten = WriteText(TextStream::Output, Cp866ToUtf8({bytes, size})) && listingWritten;
}
bool NotTerminal() {
  return false;
}
void Nothing() {}
bool NoName(const char*, char*, std::size_t) {
  return false;
}

// Filled by position, so the order must follow ConsoleDevice. WriteListing is the one entry that
// does any work.
const ConsoleDevice kListingConsole = {NoInput, WriteListing, NotTerminal, Nothing,
                                       Nothing, NoName,       Nothing};

// --- the commands ----------------------------------------------------------------------------

struct Request {
  std::vector<std::string> operands;  // the command's name first
  // OptionId values in the order given, repeats included. Help and version land here too, but
  // RunRequest answers them before it compares this list with the command's.
  std::vector<int> options;           // the options given, for the commands that take them
  bool help = false;
  bool version = false;
  // "-" stands for standard output, so an export without -o needs no case of its own.
  std::string output = "-";
  CsvOptions csv;  // the import's; its excel also the export's
};

// The statuses are such that a nonzero one from LoadList is a failure already told, and is passed
// on as it is. Unlike Check and Export, this command does not mention what a load leaves unread.
int List(const Request& request) {
  FileExtent extent;
  if (int status = LoadList(request.operands[1], extent)) return status;
  // Must come before the first WriteListLine, so that the lines go to WriteListing.
  UseConsoleDevice(kListingConsole);
  for (int i = 1; i <= n; ++i)
    WriteListLine(i, WriteDataAsCarets);
  // The last lines may still be held back; listingWritten tells the whole outcome only after this
  // call.
  FlushOutput();
  return listingWritten ? kDone : OutputFailed();
}

// Findings are the command's result and go to standard output, while a file that cannot be loaded
// is a complaint on standard error.
int Check(const Request& request) {
  FileExtent extent;
  if (int status = LoadList(request.operands[1], extent)) return status;
  const std::string name = Shown(request.operands[1]);
  std::vector<std::string> findings = UnreadParts(name, extent);
  for (int i = 1; i <= n; ++i)
    for (const Column& column : kColumns) {
      std::string_view text = FieldText(FieldOf(T[i], column), column.width);
      const std::string number = std::to_string(i);
      // A text as long as the column is wide means that no zero byte ended it. Such a field may
      // also hold a control byte, and then it gives two findings.
      if (text.size() == column.width)
        findings.push_back(Fill(kNoZeroByte, {name, number, column.title}));
      // One finding for a field at most: the first control byte is told, later ones are not. Bytes
      // after the zero byte are outside text and are not looked at.
      auto control = std::find_if(text.begin(), text.end(), IsControl);
      if (control != text.end())
        findings.push_back(Fill(kControlByte, {name, number, column.title,
                                               Hex(static_cast<unsigned char>(*control), 2)}));
    }
  std::string report;
  for (const std::string& finding : findings)
    report += finding + "\n";
  // Written even when nothing was found, as in "f: 12 records, 0 problems".
  report += Fill(kSummary, {name, Counted(static_cast<std::uint64_t>(n), kRecords),
                            Counted(findings.size(), kProblems)}) +
            "\n";
  // A report that could not be written takes precedence over its contents: the status is then
  // kFailed, whether or not there were findings.
  if (int status = Print(report)) return status;
  return findings.empty() ? kDone : kRefused;
}

// What a load leaves unread is told on standard error and does not change the status: the records
// that were loaded are exported all the same, and standard output carries nothing but the CSV.
int Export(const Request& request) {
  FileExtent extent;
  if (int status = LoadList(request.operands[1], extent)) return status;
  for (const std::string& part : UnreadParts(Shown(request.operands[1]), extent))
    Complain(part);
  // The whole CSV is built in memory before the output is touched.
  const std::string csv = ExportCsv(&T[1], n, request.csv.excel);
  // To write to a file that is really named "-", the user has to give it with a path, as "./-".
  if (request.output == "-") return WriteFileContent(csv) ? kDone : OutputFailed();
  FileResult result = kSystemFiles.replaceFile(request.output.c_str(), csv.data(), csv.size());
  return result == FileResult::Done ? kDone : FileError(Shown(request.output), result);
}

// Room for any CSV of 99 rows that could be taken, many times over.
constexpr std::size_t kMostCsvBytes = 1 << 20;
// The extra byte is how an overlong input shows itself: 1048576 bytes are accepted, while a read
// that fills the buffer gives 1048577 and is refused. Static, because a megabyte is much for a
// stack.
char csvBytes[kMostCsvBytes + 1];

// Reads the whole CSV, converts it into the table, and replaces the list file only when there is
// no problem at all. The old list is not loaded first: its records are replaced, not added to.
int Import(const Request& request) {
  const std::string& csvName = request.operands[1];
  const std::string& file = request.operands[2];
  const bool fromInput = csvName == "-";
  const std::string shownCsv = fromInput ? std::string(Say(kStandardInput)) : Shown(csvName);
  std::size_t size = 0;
  FileResult read = FileResult::Done;
  if (fromInput)
    read = ReadStandardInput(csvBytes, sizeof csvBytes, size) ? FileResult::Done
                                                              : FileResult::ReadFailed;
  else
    read = kSystemFiles.readFile(csvName.c_str(), csvBytes, sizeof csvBytes, size, nullptr);
  if (read != FileResult::Done) return FileError(shownCsv, read);
  std::vector<CsvProblem> problems;
  if (size > kMostCsvBytes)
    problems.push_back({CsvProblem::TooLarge, 0, {}, {}, kMostCsvBytes});
  else
    ImportCsv({csvBytes, size}, request.csv, &T[1], n, problems);
  // Has to stay ahead of replaceFile: whatever ImportCsv left in T after a problem must not reach
  // the list file.
  if (!problems.empty()) return Refuse(shownCsv, Shown(file), problems);
  // Writes the first n records from T[1] as raw bytes, the same layout that LoadList reads back.
  FileResult result = kSystemFiles.replaceFile(file.c_str(), reinterpret_cast<const char*>(&T[1]),
                                               static_cast<std::size_t>(n) * sizeof(TJes));
  return result == FileResult::Done ? kDone : FileError(Shown(file), result);
}

// --- the command line ------------------------------------------------------------------------

enum OptionId {
  // The ids with a short form are its letter, so that getopt_long returns the same id for "-o" and
  // "--output".
  kHelpOption = 'h',
  kVersionOption = 'V',
  kOutputOption = 'o',
  // Ids without a short form start above every value of an 8-bit character, so they cannot be
  // mistaken for a letter.
  kExcelOption = 0x100,
  kCharsetOption,
  kSeparatorOption
};

// The null flag makes getopt_long return the last member of the row. The row of zeros must stay
// last: it is where getopt_long stops searching.
constexpr option kOptions[] = {
    {"help", no_argument, nullptr, kHelpOption},
    {"version", no_argument, nullptr, kVersionOption},
    {"output", required_argument, nullptr, kOutputOption},
    {"excel", no_argument, nullptr, kExcelOption},
    {"charset", required_argument, nullptr, kCharsetOption},
    {"separator", required_argument, nullptr, kSeparatorOption},
    {nullptr, 0, nullptr, 0},
};
// A leading ":" tells a missing value from an unknown option.
constexpr char kShortOptions[] = ":hVo:";

// operandCount leaves out the command's own name, which Request::operands holds first; hence the +
// 1 in RunRequest. options lists OptionId values.
struct Command {
  std::string_view name;
  Text operands;  // as the usage writes them
  std::size_t operandCount;
  std::initializer_list<int> options;
  int (*run)(const Request&);
};

// Help and version are not listed for any command, because RunRequest answers them before it looks
// here.
const Command kCommands[] = {
    {"list", {"FILE", "ФАЙЛ"}, 1, {}, List},
    {"check", {"FILE", "ФАЙЛ"}, 1, {}, Check},
    {"export", {"FILE", "ФАЙЛ"}, 1, {kExcelOption, kOutputOption}, Export},
    {"import",
     {"CSV FILE", "CSV ФАЙЛ"},
     2,
     {kExcelOption, kCharsetOption, kSeparatorOption},
     Import},
};

// Lets a message name an option by its long form even if the user typed the short one: "-o" given
// to list is told as "--output". The id must not be 0, since that would match the closing row,
// whose name is null.
std::string LongName(int id) {
  for (const option& known : kOptions)
    if (known.val == id) return std::string("--") + known.name;
  return {};
}

// What getopt_long refused, as the user wrote it. Its implementations differ in the status
// they give a value where none belongs, but agree on optopt: the option's id, or 0 for an
// unknown long option.
std::string OptionError(int status, std::string_view written) {
  // One argument can hold several short options, so the refused letter is taken from optopt and
  // not from the argument. The two characters have no zero byte after them, hence the explicit
  // size below.
  if (!written.starts_with("--")) {
    const char shortName[] = {'-', static_cast<char>(optopt)};
    return Fill(status == ':' ? kNeedsValue : kUnknownOption, {{shortName, sizeof shortName}});
  }
  const std::size_t equals = written.find('=');
  // Cut at "=", so "--foo=bar" is told as "--foo". Without "=" the position is npos and substr
  // keeps the whole argument. This test must precede LongName, which cannot take 0.
  if (optopt == 0) return Fill(kUnknownOption, {written.substr(0, equals)});
  // For a known option the "=" tells the two errors apart: "--excel=1" has a value where none
  // belongs, "--charset" at the end of the line lacks one. LongName also completes a shortened
  // name, so "--char" is told as "--charset".
  return Fill(equals != std::string_view::npos ? kTakesNoValue : kNeedsValue, {LongName(optopt)});
}

// Folds the letters A to Z only, whatever the locale: 'U' is 85 and becomes 117, 'u'. std::equal
// is given both ends, so texts of different length are unequal.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
  });
}

// An option's value into the request; false, with the usage error told, when it is no value
// of the option's.
bool TakeValue(int id, std::string_view value, Request& request) {
  // Call it for the three options with a value only: an id that is neither the output nor the
  // charset is handled as the separator. When an option is repeated, the last value stands.
  if (id == kOutputOption) {
    request.output = value;
    return true;
  }
  if (id == kCharsetOption) {
    constexpr std::pair<std::string_view, CsvCharset> kCharsets[] = {
        {"utf-8", CsvCharset::Utf8}, {"cp1251", CsvCharset::Cp1251}, {"cp866", CsvCharset::Cp866}};
    for (const auto& [name, charset] : kCharsets)
      if (EqualIgnoringCase(value, name)) {
        request.csv.charset = charset;
        return true;
      }
    UsageError(Fill(kUnknownCharset, {value}));
    return false;
  }
  // The size is tested first, so an empty value is not indexed. It counts bytes: a Russian letter
  // takes two in UTF-8 and is refused. What passes is a tab or printable ASCII other than the
  // quote, which CSV needs for quoting.
  const bool usable = value.size() == 1 && value[0] != '"' &&
                      (value[0] == '\t' || (value[0] >= ' ' && value[0] <= '~'));
  if (!usable) {
    UsageError(Fill(kUnusableSeparator, {value}));
    return false;
  }
  request.csv.separator = value[0];
  return true;
}

// False, with the usage error told, on an option that is none of the program's.
bool ParseArguments(std::vector<std::string>& arguments, Request& request) {
  // Points into the strings of arguments, which must therefore not be resized or changed in number
  // during the parse. The first one is taken as the program's name, as getopt_long starts at index
  // 1, so at least that one must be there.
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  // getopt_long expects a null pointer after the last argument; it is left out again when the
  // operands are copied.
  argv.push_back(nullptr);
  const int argc = static_cast<int>(arguments.size());
  // Silences getopt_long's own messages, which would otherwise appear beside those of UsageError.
  opterr = 0;
  for (int id; (id = getopt_long(argc, argv.data(), kShortOptions, kOptions, nullptr)) != -1;) {
    if (id == '?' || id == ':') {
      // optind is already past the argument that was refused, so the one before it is what the
      // user wrote.
      UsageError(OptionError(id, argv[static_cast<std::size_t>(optind - 1)]));
      return false;
    }
    request.options.push_back(id);
    if (id == kHelpOption) request.help = true;
    if (id == kVersionOption) request.version = true;
    if (id == kExcelOption) request.csv.excel = true;
    const bool takesValue = id == kOutputOption || id == kCharsetOption || id == kSeparatorOption;
    // optarg is null for an option without a value, so the test of takesValue has to come first.
    if (takesValue && !TakeValue(id, optarg, request)) return false;
  }
  // By default getopt_long moves the operands behind the options, so "list FILE --help" leaves
  // FILE here as well. The strings are copied, and request does not depend on argv afterwards.
  request.operands.assign(argv.begin() + optind, argv.end() - 1);
  return true;
}

// Help comes before version, and both before any check of the command: "workreg --help nonsense"
// prints the help and succeeds.
int RunRequest(const Request& request) {
  if (request.help) return Print(std::string(Say(kHelp)));
  if (request.version)
    return Print(std::string("workreg " WORKREG_VERSION "\n") + std::string(Say(kLicense)) + "\n");
  if (request.operands.empty()) return UsageError(std::string(Say(kNoCommand)));
  const std::string& name = request.operands[0];
  const Command* command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                        [&](const Command& c) { return c.name == name; });
  if (command == std::end(kCommands)) return UsageError(Fill(kUnknownCommand, {name}));
  // Runs before the operands are counted, so a call with both a foreign option and a missing
  // operand is told of the option.
  for (int id : request.options)
    if (std::find(command->options.begin(), command->options.end(), id) == command->options.end())
      return UsageError(Fill(kForeignOption, {LongName(id), name}));
  // operands includes the command's name: for import, which needs 2, "import a.csv" has size 2 and
  // is one short, while size 3 is right.
  if (request.operands.size() <= command->operandCount)
    return UsageError(Fill(kMissingOperand, {name, Say(command->operands)}));
  // With size 4 for import, index 3 is the first operand too many, and it alone is named.
  if (request.operands.size() > command->operandCount + 1)
    return UsageError(Fill(kExtraOperand, {request.operands[command->operandCount + 1]}));
  return command->run(request);
}

}  // namespace

// The language is settled first, since parsing can already tell an error. The arguments come by
// value because getopt_long works on pointers to writable text. A failed parse has told its error
// by then, so only the status is left to return.
int RunCommandLine(std::vector<std::string> arguments) {
  russian = UserReadsRussian();
  Request request;
  if (!ParseArguments(arguments, request)) return kFailed;
  return RunRequest(request);
}

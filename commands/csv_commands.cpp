// export and import: a list file as a CSV or a workbook for a spreadsheet, and a spreadsheet's
// CSV or workbook as a list file. Both write with the safe save of the menu.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "charset/charset.hpp"
#include "commands/csv.hpp"
#include "commands/messages.hpp"
#include "commands/query.hpp"
#include "commands/report.hpp"
#include "commands/request.hpp"
#include "commands/workbook_io.hpp"
#include "listfile/backup.hpp"
#include "listfile/list_file.hpp"
#include "platform/text_streams.hpp"

namespace {

// Room for any CSV of 99 rows that could be taken, many times over.
constexpr std::size_t kMostCsvBytes = 1 << 20;
char csvBytes[kMostCsvBytes + 1];

std::string Described(const CsvProblem& problem) {
  const std::string number = std::to_string(problem.number);
  switch (problem.kind) {
    case CsvProblem::NoHeader:
      return Say<Msg::CsvNoHeader>();
    case CsvProblem::TooLarge:
      return Say<Msg::CsvTooLarge>(number);
    case CsvProblem::UnknownColumn:
      return Say<Msg::CsvUnknownColumn>(problem.text);
    case CsvProblem::RepeatedColumn:
      return Say<Msg::CsvRepeatedColumn>(problem.text);
    case CsvProblem::MissingColumn:
      return Say<Msg::CsvMissingColumn>(problem.column, problem.text);
    case CsvProblem::UnclosedQuote:
      return Say<Msg::CsvUnclosedQuote>();
    case CsvProblem::TextAfterQuote:
      return Say<Msg::CsvTextAfterQuote>();
    case CsvProblem::FieldCount:
      return Say<Msg::CsvFieldCount>(number);
    case CsvProblem::TooManyRows:
      return problem.limit == kCapacity
                 ? Say<Msg::CsvTooManyRows>(number)
                 : Say<Msg::CsvNoRoom>(number, std::to_string(problem.limit));
    case CsvProblem::NotInCharset:
      return Say<Msg::CsvNotInCharset>(problem.text, CsvCharsetName(problem.charset));
    case CsvProblem::ControlCharacter:
      return Say<Msg::CsvControlCharacter>(Hex(problem.number, 4));
    case CsvProblem::NotInCp866:
      return Say<Msg::CsvNotInCp866>(problem.text, Hex(problem.number, 4));
    case CsvProblem::TooLong:
      return Say<Msg::CsvTooLong>(number, std::to_string(problem.limit));
    case CsvProblem::UnknownCharset:
      return Say<Msg::CsvUnknownCharset>();
    case CsvProblem::NoByteOrderMark:
      return Say<Msg::CsvNoByteOrderMark>();
    case CsvProblem::OddUtf16Bytes:
      return Say<Msg::CsvOddUtf16Bytes>(CsvCharsetName(problem.charset));
    case CsvProblem::BadSepLine:
      return Say<Msg::CsvBadSepLine>();
    case CsvProblem::UntitledField:
      return Say<Msg::CsvUntitledField>(number);
  }
  return {};
}

// "in.csv:3: Материал: what is wrong", without what the problem has no place for; the CSV's
// name as the location of a compiler's message has it, but with nothing in it that could drive
// the terminal.
std::string Located(const std::string& csvName, const CsvProblem& problem) {
  std::string where = csvName + ":";
  if (problem.line > 0) where += std::to_string(problem.line) + ":";
  where += " ";
  if (!problem.column.empty() && problem.kind != CsvProblem::MissingColumn)
    where += problem.column + ": ";
  return where + Described(problem);
}

// Each problem told, and how many more were found than told.
std::vector<std::string> Told(const std::string& csvName, const CsvProblems& problems) {
  std::vector<std::string> told;
  for (const CsvProblem& problem : problems.told)
    told.push_back(Located(csvName, problem));
  if (problems.total > problems.told.size())
    told.push_back(Counted<Msg::AndMoreProblems>(problems.total - problems.told.size(), csvName));
  return told;
}

// "book.xlsx:Работы!B7: what is wrong": the cell's name holds the column the CSV's title would.
std::string LocatedInBook(const std::string& bookName, const std::string& place,
                          const std::string& what) {
  return bookName + ":" + (place.empty() ? "" : place + ":") + " " + what;
}

std::string Described(WorkbookProblem problem, const std::string& part, const std::string& sheet) {
  const std::string shownPart = TextForMessage(part);
  switch (problem) {
    case WorkbookProblem::NotAWorkbook:
      return Say<Msg::BookNotWorkbook>();
    case WorkbookProblem::Damaged:
      return Say<Msg::BookDamaged>(shownPart);
    case WorkbookProblem::TooLarge:
      return Say<Msg::BookTooLarge>();
    case WorkbookProblem::DocumentType:
      return Say<Msg::BookDocumentType>(shownPart);
    case WorkbookProblem::NoSuchSheet:
      return Say<Msg::BookNoSuchSheet>(TextForMessage(sheet));
    case WorkbookProblem::NoSheet:
      return Say<Msg::BookNoSheet>();
    case WorkbookProblem::Unavailable:
      return Say<Msg::BookUnavailable>();
    case WorkbookProblem::None:
      break;
  }
  return {};
}

// What keeps the workbook's records out: the workbook's own problem, or its sheet's, each at
// its cell, and how many more were found than told.
std::vector<std::string> Told(const std::string& bookName, const std::string& sheet,
                              const WorkbookImport& found) {
  if (found.problem != WorkbookProblem::None)
    return {bookName + ": " + Described(found.problem, found.part, sheet)};
  std::vector<std::string> told;
  for (std::size_t k = 0; k < found.places.size(); ++k)
    told.push_back(LocatedInBook(bookName, found.places[k], Described(found.problems.told[k])));
  if (found.problems.total > told.size())
    told.push_back(Counted<Msg::AndMoreProblems>(found.problems.total - told.size(), bookName));
  return told;
}

// What export writes: as --format says, else as OUT's suffix names it, else CSV.
ExportFormat FormatToWrite(const Request& request) {
  if (request.exportFormat) return *request.exportFormat;
  const std::optional<WorkbookFormat> named = WorkbookFormatOfName(request.output);
  if (!named) return ExportFormat::Csv;
  return *named == WorkbookFormat::Xlsx ? ExportFormat::Xlsx : ExportFormat::Ods;
}

// The CSV's bytes, from standard input for "-"; the failure, if any.
FileOutcome ReadCsv(const std::string& csvName, std::size_t& size) {
  if (csvName == "-") {
    if (ReadStandardInput(csvBytes, sizeof csvBytes, size)) return std::nullopt;
    return FileFailure{FileResult::ReadFailed};
  }
  return Files().readFile(csvName.c_str(), csvBytes, sizeof csvBytes, size, nullptr);
}

// Whether the file to be written is the one read ("-": standard input), under whatever name; told
// when it is.
bool WritesOverItsInput(const std::string& written, const std::string& read) {
  const bool standardInput = read == "-";
  const FileId readId = standardInput ? Files().standardInputId() : Files().fileId(read.c_str());
  if (!SameFile(Files().fileId(written.c_str()), readId)) return false;
  Complain(Say<Msg::CsvSameFile>(QuotedName(written),
                                 standardInput ? Say<Msg::StandardInput>() : QuotedName(read)));
  return true;
}

// The same for the file and the backup a command would make of it, as cp refuses a backup that
// would destroy its source.
bool WritesOverItsInput(const std::string& written, const Backup& backup, const std::string& read) {
  if (WritesOverItsInput(written, read)) return true;
  const std::optional<std::string> backupName = BackupNameFor(written, backup);
  return backupName && WritesOverItsInput(*backupName, read);
}

// The size bytes of the CSV read into csvBytes, as records after those the register holds; what
// is wrong with it is told into problems instead. The columns left out are warned of at once.
void TakeCsv(const std::string& csvName, std::size_t size, CsvOptions options, Register& list,
             std::vector<std::string>& problems) {
  options.room = kCapacity - list.Count();
  CsvProblems found;
  int count = 0;
  if (size > kMostCsvBytes)
    found.Add({CsvProblem::TooLarge, 0, {}, {}, kMostCsvBytes});
  else
    ImportCsv({csvBytes, size}, options, list.Slots().data() + list.Count(), count, found);
  std::vector<std::string> leftOut;
  for (const CsvProblem& column : found.leftOut)
    leftOut.push_back(csvName + ":" + std::to_string(column.line) + ": " +
                      Say<Msg::CsvColumnLeftOut>(column.text));
  Complain(leftOut);
  problems = Told(csvName, found);
  if (problems.empty()) list.SetCount(list.Count() + count);
}

// The same for the sheet of a workbook, its columns left out warned of at their titles' cells.
void TakeWorkbook(const std::string& bookName, std::string_view bytes, const Request& request,
                  Register& list, std::vector<std::string>& problems) {
  CsvOptions options = request.csv;
  options.room = kCapacity - list.Count();
  WorkbookImport found;
  int count = 0;
  const std::string sheet = request.sheet.value_or("");
  const bool taken =
      ImportWorkbook(bytes, sheet, options, list.Slots().data() + list.Count(), count, found);
  std::vector<std::string> leftOut;
  for (std::size_t k = 0; k < found.leftOutPlaces.size(); ++k)
    leftOut.push_back(LocatedInBook(bookName, found.leftOutPlaces[k],
                                    Say<Msg::CsvColumnLeftOut>(found.problems.leftOut[k].text)));
  Complain(leftOut);
  if (taken)
    list.SetCount(list.Count() + count);
  else
    problems = Told(bookName, sheet, found);
}

}  // namespace

int ExportCommand(const Request& request) {
  const ExportFormat format = FormatToWrite(request);
  const bool toStandardOutput = request.output == "-";
  if (format != ExportFormat::Csv && toStandardOutput && StandardOutputIsTerminal())
    return UsageError(Say<Msg::BookToTerminal>());
  if (!toStandardOutput && WritesOverItsInput(request.output, request.backup, request.operands[1]))
    return kFailed;
  if (request.output == "-" && ReadsItsOwnOutput({request.operands[1]})) return kFailed;
  const LoadedList loaded = LoadList(request.operands[1]);
  if (loaded.failure) return FileError(QuotedName(request.operands[1]), *loaded.failure);
  Complain(UnreadParts(QuotedName(request.operands[1]), loaded.extent));
  std::vector<TJes> chosen;
  for (int number : ChosenRecords(loaded.list, request))
    chosen.push_back(loaded.list.Record(number));
  const int count = static_cast<int>(chosen.size());
  const std::optional<std::string> bytes =
      format == ExportFormat::Csv
          ? ExportCsv(chosen.data(), count, request.csv.excel)
          : ExportWorkbook(
                chosen.data(), count,
                format == ExportFormat::Xlsx ? WorkbookFormat::Xlsx : WorkbookFormat::Ods);
  if (!bytes) {
    Complain(Say<Msg::BookNotMade>(toStandardOutput ? Say<Msg::StandardOutput>()
                                                    : QuotedName(request.output)));
    return kFailed;
  }
  if (toStandardOutput) return WriteFileContent(*bytes) ? kDone : OutputFailed();
  const std::optional<WriteFailure> failed =
      ReplaceBackingUp(request.output, request.backup, bytes->data(), bytes->size());
  return failed ? FileError(QuotedName(failed->name), failed->failure) : kDone;
}

int ImportCommand(const Request& request) {
  const std::string& csvName = request.operands[1];
  const std::string& file = request.operands[2];
  const bool standardInput = csvName == "-";
  if (WritesOverItsInput(file, request.backup, csvName)) return kFailed;
  std::size_t size = 0;
  if (const FileOutcome failure = ReadCsv(csvName, size))
    return standardInput ? InputFailed() : FileError(QuotedName(csvName), *failure);
  const std::string shownCsv = standardInput ? Say<Msg::StandardInput>() : EscapedName(csvName);
  const std::string_view bytes(csvBytes, size);
  const bool book = size <= kMostCsvBytes && IsWorkbook(bytes);
  if (!book && request.sheet) return UsageError(Say<Msg::SheetOfCsv>(QuotedName(csvName)));
  const RegisterChange take = [&](Register& list, const std::string&,
                                  std::vector<std::string>& problems) {
    if (book)
      TakeWorkbook(shownCsv, bytes, request, list, problems);
    else
      TakeCsv(shownCsv, size, request.csv, list, problems);
  };
  if (request.append) return Update(file, Missing::IsEmpty, request, take);
  Register list;
  std::vector<std::string> problems;
  take(list, file, problems);
  if (!problems.empty()) return Refuse(std::move(problems), QuotedName(file));
  return Replaced(file, ReplaceList(file, list, nullptr, request.backup, request.wait));
}

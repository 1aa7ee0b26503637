// export and import: a list file as a CSV for a spreadsheet, and a spreadsheet's CSV as a list
// file. Both write with the safe save of the menu.
#include <algorithm>
#include <string>
#include <vector>

#include "commands/csv.hpp"
#include "commands/list_file.hpp"
#include "commands/messages.hpp"
#include "commands/report.hpp"
#include "commands/request.hpp"
#include "console/charset.hpp"
#include "console/text_streams.hpp"
#include "storage/storage.hpp"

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
      return Say<Msg::CsvTooManyRows>(number);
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

int Refuse(const std::string& csvName, const std::string& fileName, const CsvProblems& problems) {
  std::string told;
  for (const CsvProblem& problem : problems.told)
    told += "workreg: " + Located(csvName, problem) + "\n";
  if (problems.total > problems.told.size())
    told += "workreg: " +
            Counted<Msg::AndMoreProblems>(problems.total - problems.told.size(), csvName) + "\n";
  told += "workreg: " + Say<Msg::NotWritten>(fileName) + "\n";
  WriteText(TextStream::Error, told);
  return kRefused;
}

// The CSV's bytes, from standard input for "-".
FileResult ReadCsv(const std::string& csvName, std::size_t& size) {
  if (csvName != "-")
    return Files().readFile(csvName.c_str(), csvBytes, sizeof csvBytes, size, nullptr);
  return ReadStandardInput(csvBytes, sizeof csvBytes, size) ? FileResult::Done
                                                            : FileResult::ReadFailed;
}

// Whether the file to be written is the one read ("-": standard input), under whatever name; told
// when it is.
bool WritesOverItsInput(const std::string& written, const std::string& read) {
  const bool standardInput = read == "-";
  const FileId readId = standardInput ? Files().standardInputId() : Files().fileId(read.c_str());
  if (!SameFile(Files().fileId(written.c_str()), readId)) return false;
  Complain(Say<Msg::CsvSameFile>(Shown(written),
                                 standardInput ? Say<Msg::StandardInput>() : Shown(read)));
  return true;
}

}  // namespace

int ExportCommand(const Request& request) {
  if (request.output != "-" && WritesOverItsInput(request.output, request.operands[1]))
    return kFailed;
  FileExtent extent;
  if (int status = LoadList(request.operands[1], extent)) return status;
  for (const std::string& part : UnreadParts(Shown(request.operands[1]), extent))
    Complain(part);
  const std::string csv = ExportCsv(&T[1], n, request.csv.excel);
  if (request.output == "-") return WriteFileContent(csv) ? kDone : OutputFailed();
  FileResult result = Files().replaceFile(request.output.c_str(), csv.data(), csv.size());
  return result == FileResult::Done ? kDone : FileError(Shown(request.output), result);
}

int ImportCommand(const Request& request) {
  const std::string& csvName = request.operands[1];
  const std::string& file = request.operands[2];
  const bool standardInput = csvName == "-";
  if (WritesOverItsInput(file, csvName)) return kFailed;
  std::size_t size = 0;
  if (FileResult read = ReadCsv(csvName, size); read != FileResult::Done)
    return standardInput ? InputFailed() : FileError(Shown(csvName), read);
  CsvProblems problems;
  if (size > kMostCsvBytes)
    problems.Add({CsvProblem::TooLarge, 0, {}, {}, kMostCsvBytes});
  else
    ImportCsv({csvBytes, size}, request.csv, &T[1], n, problems);
  if (!problems.Empty())
    return Refuse(standardInput ? Say<Msg::StandardInput>() : Escaped(csvName), Shown(file),
                  problems);
  FileResult result = Files().replaceFile(file.c_str(), reinterpret_cast<const char*>(&T[1]),
                                          static_cast<std::size_t>(n) * sizeof(TJes));
  return result == FileResult::Done ? kDone : FileError(Shown(file), result);
}

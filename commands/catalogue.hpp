// The command line's texts as ids, and how a language's table of them is made and checked when
// it is compiled: every id once, each text's values told by its numbered placeholders {1}, {2}
// ... (which a translation may put in any order), a counted text with one form for each of its
// language's plural forms. The English table (messages_en.hpp) says how many values each text
// takes; every other language's must agree with it.
//
// To add a text: an id in Msg, its text in messages_en.hpp and in every other language's table.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

enum class Msg : std::uint8_t {
  Help,
  License,
  TryHelp,
  NoCommand,
  UnknownCommand,
  NeitherCommandNorFile,
  OperandAfterDashes,
  UnknownOption,
  NeedsValue,
  TakesNoValue,
  ForeignOption,
  MissingOperand,
  FileOperand,
  CsvAndFileOperands,
  ExtraOperand,
  UnknownCharset,
  UnusableSeparator,

  CannotOpen,
  CannotRead,
  CannotWrite,
  WriteFailedBecause,
  FileFailed,
  StandardInput,
  StandardOutput,

  ShortTail,
  PastCapacity,
  PastCapacityUntold,
  Leftover,
  NoZeroByte,
  ControlByte,
  Summary,

  AndMoreProblems,
  NotWritten,
  // Several people on one register: a list file changed by someone else while a change was
  // written, and one that someone else holds.
  ChangedMeanwhile,
  HeldBy,
  HeldByOther,
  HoldLeft,

  CsvNoHeader,
  CsvTooLarge,
  CsvUnknownColumn,
  CsvRepeatedColumn,
  CsvMissingColumn,
  CsvUnclosedQuote,
  CsvTextAfterQuote,
  CsvFieldCount,
  CsvTooManyRows,
  CsvNoRoom,
  CsvColumnLeftOut,
  CsvNotInCharset,
  CsvControlCharacter,
  CsvNotInCp866,
  CsvTooLong,

  // The CSV as spreadsheets write it, and the command line's memory.
  CsvUnknownCharset,
  CsvNoByteOrderMark,
  CsvOddUtf16Bytes,
  CsvBadSepLine,
  CsvUntitledField,
  CsvSameFile,
  InputIsOutput,
  FolderRefused,
  FifoNoReader,
  FifoNoWriter,
  OutOfMemory,

  // Workbooks: export's sheet, and what keeps an import from reading one.
  SheetName,
  TotalRow,
  UnknownExportFormat,
  BookToTerminal,
  BookNotMade,
  SheetOfCsv,
  BookNotWorkbook,
  BookDamaged,
  BookTooLarge,
  BookDocumentType,
  BookNoSuchSheet,
  BookNoSheet,
  BookUnavailable,

  // Counted: the count is {1}.
  Records,
  Problems,
  Bytes,

  // Asking the register and changing it: add, delete, set, list's choices and formats, total.
  OpenQuote,
  CloseQuote,
  AddOperands,
  DeleteOperands,
  SetOperands,
  FilesOperand,
  UnknownFormat,
  UnknownField,
  NotSum,
  NotSeconds,
  UnknownBackup,
  AnyField,
  NotAssignment,
  ValueNotText,
  ValueControl,
  ValueNotInCp866,
  ValueTooLong,
  NotRecordNumber,
  NoSuchRecord,
  FieldTwice,
  TableFull,
  SumUnreadable,
  SumTooLarge,
  TotalTooLarge,
  InAll,
  EmptyValue,
  HeadNumber,
  HeadCount,
  HeadTotal,
  Sums,  // counted

  kCount
};

inline constexpr std::size_t kMessageCount = static_cast<std::size_t>(Msg::kCount);

// Whether a text is counted: its form follows the count, which is its value {1}.
constexpr bool IsCounted(Msg id) {
  return id == Msg::Records || id == Msg::Problems || id == Msg::Bytes ||
         id == Msg::AndMoreProblems || id == Msg::Sums;
}

// ---------------------------------------------------------------------------------------------
// A language's table

namespace messages {

inline constexpr std::size_t kMostForms = 3;
using Forms = std::array<std::string_view, kMostForms>;

struct Entry {
  Msg id;
  Forms forms;  // one for a text that is not counted
};

struct PluralRule {
  std::size_t forms;
  std::size_t (*formOf)(std::uint64_t count);
};

// How many values each text takes, {1} to {N}.
using Arities = std::array<std::size_t, kMessageCount>;

struct Catalogue {
  std::array<Forms, kMessageCount> texts;
  PluralRule plural;
  Arities values;
};

// How many values text takes: its highest placeholder. Throws, which in a constant expression
// fails the build, where one of {1} to that one is missing from it.
consteval std::size_t ValuesIn(std::string_view text) {
  std::array<bool, 10> seen{};
  std::size_t highest = 0;
  for (std::size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at + 1)) {
    if (at + 2 >= text.size() || text[at + 2] != '}') continue;
    const int k = text[at + 1] - '0';
    if (k < 1 || k > 9) continue;
    seen[static_cast<std::size_t>(k)] = true;
    highest = std::max(highest, static_cast<std::size_t>(k));
  }
  for (std::size_t k = 1; k <= highest; ++k)
    if (!seen[k]) throw "a value the text never shows";
  return highest;
}

// A language's table. Each text's placeholders say how many values it takes; every form of a
// counted text takes as many, and so does each text of a translation (given reference, the
// English table's arities).
consteval Catalogue MakeCatalogue(PluralRule plural, std::initializer_list<Entry> entries,
                                  std::optional<Arities> reference = std::nullopt) {
  Catalogue catalogue{{}, plural, {}};
  std::array<bool, kMessageCount> given{};
  for (const Entry& entry : entries) {
    const auto k = static_cast<std::size_t>(entry.id);
    if (given[k]) throw "a text given twice";
    given[k] = true;
    const std::size_t forms = IsCounted(entry.id) ? plural.forms : 1;
    const std::size_t values = ValuesIn(entry.forms[0]);
    if (reference && (*reference)[k] != values) throw "the translation takes other values";
    for (std::size_t form = 0; form < kMostForms; ++form) {
      if ((form < forms) != !entry.forms[form].empty()) throw "another number of forms";
      if (form < forms && ValuesIn(entry.forms[form]) != values) throw "forms with other values";
    }
    catalogue.texts[k] = entry.forms;
    catalogue.values[k] = values;
  }
  for (bool isGiven : given)
    if (!isGiven) throw "a text missing";
  return catalogue;
}

}  // namespace messages

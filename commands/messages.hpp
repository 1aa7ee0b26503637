// The command line's texts as a message catalogue: every text has an id; each language has a
// table of its own (messages_en.cpp, messages_ru.cpp) holding every id's text in UTF-8, with
// numbered placeholders {1}, {2} ... that a translation may put in any order, and one plural rule
// that picks the form of a counted text. A table is checked when it is compiled: every id once,
// each text with exactly the placeholders its id takes, a counted text with one form for each
// of its language's plural forms. A call that gives a text too few or too many values does not
// compile either. So a third language is one more table and one more rule.
//
// The menu's texts are not here: they are CP866 literals, written where they are shown.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

enum class Msg : std::uint8_t {
  Help,
  License,
  TryHelp,
  NoCommand,
  UnknownCommand,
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

  CsvNoHeader,
  CsvTooLarge,
  CsvUnknownColumn,
  CsvRepeatedColumn,
  CsvMissingColumn,
  CsvUnclosedQuote,
  CsvTextAfterQuote,
  CsvFieldCount,
  CsvTooManyRows,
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
  OutOfMemory,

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
  NotCondition,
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
  HeadSum,
  HeadMaterial,
  HeadWork,
  HeadCustomer,
  HeadPerson,
  HeadCount,
  HeadTotal,
  Sums,  // counted

  // Several people on one register: the hold of a list file, and a file changed meanwhile.
  HeldBy,
  HeldByOther,
  HoldLeft,
  ChangedMeanwhile,
  BadWait,

  kCount
};

inline constexpr std::size_t kMessageCount = static_cast<std::size_t>(Msg::kCount);

// Whether a text is counted: its form follows the count, which is its value {1}.
constexpr bool IsCounted(Msg id) {
  return id == Msg::Records || id == Msg::Problems || id == Msg::Bytes ||
         id == Msg::AndMoreProblems || id == Msg::Sums;
}

// How many values a text takes, {1} to {N}.
constexpr std::size_t ValuesOf(Msg id) {
  switch (id) {
    case Msg::Help:
    case Msg::License:
    case Msg::TryHelp:
    case Msg::NoCommand:
    case Msg::FileOperand:
    case Msg::CsvAndFileOperands:
    case Msg::StandardInput:
    case Msg::StandardOutput:
    case Msg::CsvNoHeader:
    case Msg::CsvUnclosedQuote:
    case Msg::CsvTextAfterQuote:
    case Msg::OpenQuote:
    case Msg::CloseQuote:
    case Msg::AddOperands:
    case Msg::DeleteOperands:
    case Msg::SetOperands:
    case Msg::FilesOperand:
    case Msg::TotalTooLarge:
    case Msg::InAll:
    case Msg::EmptyValue:
    case Msg::HeadNumber:
    case Msg::HeadSum:
    case Msg::HeadMaterial:
    case Msg::HeadWork:
    case Msg::HeadCustomer:
    case Msg::HeadPerson:
    case Msg::HeadCount:
    case Msg::HeadTotal:
    case Msg::CsvUnknownCharset:
    case Msg::CsvNoByteOrderMark:
    case Msg::CsvBadSepLine:
    case Msg::OutOfMemory:
    case Msg::kCount:
      return 0;
    case Msg::UnknownCommand:
    case Msg::UnknownOption:
    case Msg::NeedsValue:
    case Msg::TakesNoValue:
    case Msg::ExtraOperand:
    case Msg::UnknownCharset:
    case Msg::UnusableSeparator:
    case Msg::CannotOpen:
    case Msg::CannotRead:
    case Msg::CannotWrite:
    case Msg::NotWritten:
    case Msg::CsvTooLarge:
    case Msg::CsvUnknownColumn:
    case Msg::CsvRepeatedColumn:
    case Msg::CsvFieldCount:
    case Msg::CsvTooManyRows:
    case Msg::CsvControlCharacter:
    case Msg::CsvOddUtf16Bytes:
    case Msg::CsvUntitledField:
    case Msg::Records:
    case Msg::Problems:
    case Msg::Bytes:
    case Msg::PastCapacityUntold:
    case Msg::UnknownFormat:
    case Msg::UnknownField:
    case Msg::NotCondition:
    case Msg::TableFull:
    case Msg::Sums:
    case Msg::ChangedMeanwhile:
    case Msg::BadWait:
      return 1;
    case Msg::ForeignOption:
    case Msg::MissingOperand:
    case Msg::FileFailed:
    case Msg::ShortTail:
    case Msg::PastCapacity:
    case Msg::AndMoreProblems:
    case Msg::CsvMissingColumn:
    case Msg::CsvNotInCharset:
    case Msg::CsvSameFile:
    case Msg::CsvNotInCp866:
    case Msg::CsvTooLong:
    case Msg::NotAssignment:
    case Msg::ValueNotText:
    case Msg::NotRecordNumber:
    case Msg::FieldTwice:
    case Msg::HeldByOther:
      return 2;
    case Msg::NoZeroByte:
    case Msg::Summary:
    case Msg::Leftover:
    case Msg::ValueControl:
    case Msg::NoSuchRecord:
    case Msg::SumUnreadable:
    case Msg::SumTooLarge:
      return 3;
    case Msg::ControlByte:
    case Msg::ValueNotInCp866:
    case Msg::ValueTooLong:
      return 4;
    case Msg::HeldBy:
    case Msg::HoldLeft:
      return 5;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Saying a text in the language of the run

enum class Language { English, Russian };

// The language every text is said in from now on.
void UseLanguage(Language language);

namespace messages {

// The text with each {k} replaced by values[k - 1]; the count, for a counted text, picks its form.
std::string Fill(Msg id, std::uint64_t count, std::initializer_list<std::string_view> values);

}  // namespace messages

template <Msg Id, class... Values>
std::string Say(const Values&... values) {
  static_assert(!IsCounted(Id), "a counted text is said with Counted");
  static_assert(sizeof...(Values) == ValuesOf(Id), "the text takes another number of values");
  return messages::Fill(Id, 0, {std::string_view(values)...});
}

// A counted text: its count is {1}, the further values {2} on.
template <Msg Id, class... Values>
std::string Counted(std::uint64_t count, const Values&... values) {
  static_assert(IsCounted(Id), "only a counted text has forms for a count");
  static_assert(sizeof...(Values) + 1 == ValuesOf(Id), "the text takes another number of values");
  const std::string number = std::to_string(count);
  return messages::Fill(Id, count, {std::string_view(number), std::string_view(values)...});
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

struct Catalogue {
  std::array<Forms, kMessageCount> texts;
  PluralRule plural;
};

// Throws, which in a constant expression fails the build, when the text does not hold exactly
// the placeholders {1} to {values}, each at least once.
consteval void CheckPlaceholders(std::string_view text, std::size_t values) {
  std::array<bool, 10> seen{};
  for (std::size_t at = text.find('{'); at != std::string_view::npos; at = text.find('{', at + 1)) {
    if (at + 2 >= text.size() || text[at + 2] != '}') continue;
    const int k = text[at + 1] - '0';
    if (k < 1 || k > 9) continue;
    if (static_cast<std::size_t>(k) > values) throw "a placeholder past the text's values";
    seen[static_cast<std::size_t>(k)] = true;
  }
  for (std::size_t k = 1; k <= values; ++k)
    if (!seen[k]) throw "a value the text never shows";
}

consteval Catalogue MakeCatalogue(PluralRule plural, std::initializer_list<Entry> entries) {
  Catalogue catalogue{{}, plural};
  std::array<bool, kMessageCount> given{};
  for (const Entry& entry : entries) {
    const auto k = static_cast<std::size_t>(entry.id);
    if (given[k]) throw "a text given twice";
    given[k] = true;
    const std::size_t forms = IsCounted(entry.id) ? plural.forms : 1;
    for (std::size_t form = 0; form < kMostForms; ++form) {
      if ((form < forms) != !entry.forms[form].empty()) throw "another number of forms";
      if (form < forms) CheckPlaceholders(entry.forms[form], ValuesOf(entry.id));
    }
    catalogue.texts[k] = entry.forms;
  }
  for (bool isGiven : given)
    if (!isGiven) throw "a text missing";
  return catalogue;
}

extern const Catalogue kEnglish;
extern const Catalogue kRussian;

}  // namespace messages

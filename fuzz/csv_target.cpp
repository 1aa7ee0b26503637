// The CSV import over arbitrary bytes: the first byte chooses the options (charset, separator,
// spreadsheet flavour), the rest is the CSV. An import never crashes; what it refuses comes with
// its problems in line order, the first 20 told and the rest counted, each text in them fit for
// a terminal; what it takes is records of sound fields, which an export writes back and an import
// of that export takes as the very same records.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "charset/charset.hpp"
#include "commands/csv.hpp"
#include "tests/support/require.hpp"

namespace {

constexpr unsigned char kEarlier = 0xA5;

TJes records[kCapacity];
TJes again[kCapacity];

// Bits 0-1: the charset, unless bits 5-6 choose one of UTF-16's; bits 2-3: the separator; bit 4:
// the spreadsheet flavour; bit 7: unknown columns left out.
CsvOptions OptionsOf(unsigned char choice) {
  constexpr CsvCharset kCharsets[] = {CsvCharset::Detect, CsvCharset::Utf8, CsvCharset::Cp1251,
                                      CsvCharset::Cp866};
  constexpr CsvCharset kUtf16[] = {CsvCharset::Detect, CsvCharset::Utf16, CsvCharset::Utf16Le,
                                   CsvCharset::Utf16Be};
  constexpr char kSeparators[] = {'\0', ',', ';', '\t'};
  const unsigned utf16 = choice >> 5 & 3u;
  return {.charset = utf16 ? kUtf16[utf16] : kCharsets[choice & 3],
          .separator = kSeparators[choice >> 2 & 3],
          .excel = (choice & 0x10) != 0,
          .ignoreUnknown = (choice & 0x80) != 0};
}

bool IsFieldProblem(CsvProblem::Kind kind) {
  return kind == CsvProblem::NotInCharset || kind == CsvProblem::ControlCharacter ||
         kind == CsvProblem::NotInCp866 || kind == CsvProblem::TooLong;
}

bool IsWholeCsvProblem(CsvProblem::Kind kind) {
  return kind == CsvProblem::NoHeader || kind == CsvProblem::UnknownCharset ||
         kind == CsvProblem::NoByteOrderMark;
}

// UTF-8 without control bytes.
bool FitForTerminal(std::string_view text) {
  return IsUtf8(text) && std::none_of(text.begin(), text.end(), [](char c) {
           return IsControlByte(static_cast<unsigned char>(c));
         });
}

void RequireToldInOrder(const CsvProblems& problems) {
  Require(!problems.told.empty(), "a refusal tells its problems");
  Require(problems.told.size() == std::min(problems.total, kProblemsTold),
          "the first problems are told, the rest counted");
  for (std::size_t k = 0; k < problems.told.size(); ++k) {
    const CsvProblem& problem = problems.told[k];
    Require(k == 0 || problems.told[k - 1].line <= problem.line, "problems come in line order");
    Require(problem.line > 0 || IsWholeCsvProblem(problem.kind),
            "every problem but one of the whole CSV has its line");
    Require(!IsFieldProblem(problem.kind) || !problem.column.empty(),
            "a field's problem names its column");
    Require(FitForTerminal(problem.column) && FitForTerminal(problem.text),
            "a problem shows no byte that could drive a terminal");
  }
}

// Text, a zero byte, and zero bytes to the width; the text holds no control byte.
void RequireSoundFields(const TJes& record) {
  for (std::size_t k = 0; k < kFields.size(); ++k) {
    const char* field = FieldBytes(record, k);
    const std::size_t width = kFields[k].width;
    std::string_view text = FieldText(field, width);
    Require(text.size() < width, "every field ends with a zero byte within its width");
    Require(std::all_of(field + text.size(), field + width, [](char c) { return c == 0; }),
            "zero bytes fill the field after its text");
    Require(std::none_of(text.begin(), text.end(),
                         [](char c) {
                           auto byte = static_cast<unsigned char>(c);
                           return byte < 0x20 || byte == 0x7F;
                         }),
            "no field holds a control byte");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const CsvOptions options = OptionsOf(data[0]);
  std::string_view csv(reinterpret_cast<const char*>(data + 1), size - 1);
  std::memset(records, kEarlier, sizeof records);
  int count = -1;
  CsvProblems problems;
  const bool accepted = ImportCsv(csv, options, records, count, problems);
  Require(accepted == problems.Empty(), "a CSV is taken exactly when nothing is wrong with it");
  Require(options.ignoreUnknown || problems.leftOut.empty(), "a column is left out only if asked");
  if (!accepted) {
    RequireToldInOrder(problems);
    return 0;
  }
  Require(count >= 0 && count <= kCapacity, "at most 99 records are taken");
  for (int i = 0; i < count; ++i)
    RequireSoundFields(records[i]);

  const std::string exported = ExportCsv(records, count, options.excel);
  int againCount = -1;
  Require(ImportCsv(exported, {.excel = options.excel}, again, againCount, problems),
          "an export is taken back");
  Require(againCount == count &&
              std::memcmp(records, again, static_cast<std::size_t>(count) * sizeof(TJes)) == 0,
          "an export is taken back as the very records it was written from");
  Require(ExportCsv(again, againCount, options.excel) == exported,
          "the records taken back export as before");
  return 0;
}

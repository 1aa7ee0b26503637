// The import reads a sheet by turning its rows into the CSV that shows the same texts, every
// field quoted, and handing that to the CSV import: so the two can never take a header, a field
// or a sum differently, and every refusal reads the same. Only where a problem is told differs:
// at the CSV's line, the sheet's row, and at the header's title, its column.
#include "commands/workbook_io.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "charset/charset.hpp"
#include "commands/collation.hpp"
#include "commands/formats.hpp"
#include "commands/messages.hpp"
#include "commands/sums.hpp"
#include "platform/text_streams.hpp"
#include "records/fields.hpp"

namespace {

constexpr std::string_view kZipStart = "PK\x03\x04";

// The cells of one row of the sheet, by column.
struct SheetRow {
  std::size_t row;
  std::map<std::size_t, const CellRead*> cells;
};

std::vector<SheetRow> RowsOf(const SheetRead& sheet) {
  std::map<std::size_t, SheetRow> rows;
  for (const CellRead& cell : sheet.cells) {
    auto& row = rows.try_emplace(cell.row, SheetRow{cell.row, {}}).first->second;
    row.cells[cell.column] = &cell;
  }
  std::vector<SheetRow> ordered;
  ordered.reserve(rows.size());
  for (auto& [number, row] : rows)
    ordered.push_back(std::move(row));
  return ordered;
}

// Whether a header's title names the sum field as the CSV import would take it: by its title,
// its name or its key, case and Ё apart, blanks around it left out.
bool NamesSumField(std::string_view title) {
  const std::size_t first = title.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  const std::string cp866 =
      Utf8AsCp866(title.substr(first, title.find_last_not_of(' ') - first + 1));
  const RecordField& sum = kFields[kSumField];
  for (const std::string_view name : {sum.title, sum.name, sum.key, sum.englishHead})
    if (EqualFolded(cp866, Utf8AsCp866(name))) return true;
  return false;
}

std::optional<std::size_t> SumColumn(const SheetRow& header) {
  for (const auto& [column, cell] : header.cells)
    if (NamesSumField(cell->text)) return column;
  return std::nullopt;
}

// The total row under the records: the last, its sum a formula.
bool IsTotalRow(const SheetRow& row, std::optional<std::size_t> sumColumn) {
  if (!sumColumn) return false;
  const auto sum = row.cells.find(*sumColumn);
  return sum != row.cells.end() && sum->second->formula;
}

// The nearest whole number of kopecks, halves away from zero, as llround gives it, without the
// maths library, which llround alone would have every start of the program load. Exact for
// every sum: a double less its whole part is exact, so no half is misjudged.
long long NearestKopecks(double kopecks) {
  const auto whole = static_cast<long long>(kopecks);
  const double rest = kopecks - static_cast<double>(whole);
  return whole + static_cast<long long>(rest >= 0.5) - static_cast<long long>(rest <= -0.5);
}

// The text a cell gives the CSV: a number in the sum column as the program writes sums, and
// anything else as the spreadsheet shows it.
std::string CellText(const CellRead& cell, bool sumColumn) {
  constexpr double kMostKopecks = 9e17;
  if (!sumColumn || !cell.number || std::abs(*cell.number * 100) > kMostKopecks) return cell.text;
  return SumText(NearestKopecks(*cell.number * 100), PeoplesSumStyle());
}

void AppendQuoted(std::string& csv, std::string_view text) {
  csv += '"';
  for (const char c : text) {
    csv += c;
    if (c == '"') csv += '"';
  }
  csv += '"';
}

// The rows as CSV, and the sheet's row at which each CSV line begins, lines from 1.
struct SheetAsCsv {
  std::string csv;
  std::vector<std::size_t> rowOfLine{0};
};

SheetAsCsv AsCsv(const std::vector<SheetRow>& rows, std::optional<std::size_t> sumColumn) {
  std::size_t columns = 0;
  for (const SheetRow& row : rows)
    if (!row.cells.empty()) columns = std::max(columns, row.cells.rbegin()->first + 1);
  SheetAsCsv sheet;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    sheet.rowOfLine.push_back(rows[k].row);
    for (std::size_t column = 0; column < columns; ++column) {
      if (column > 0) sheet.csv += ',';
      const auto cell = rows[k].cells.find(column);
      const std::string text = cell == rows[k].cells.end()
                                   ? std::string{}
                                   : CellText(*cell->second, k > 0 && column == sumColumn);
      AppendQuoted(sheet.csv, text);
      // A line end inside a field goes on the same row.
      for (std::size_t ends = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
           ends > 0; --ends)
        sheet.rowOfLine.push_back(rows[k].row);
    }
    sheet.csv += "\r\n";
  }
  return sheet;
}

// The header's column whose title, as a message shows it, is title: the first, or the last.
std::optional<std::size_t> ColumnTitled(const SheetRow& header, const std::string& title,
                                        bool last) {
  std::optional<std::size_t> found;
  for (const auto& [number, cell] : header.cells)
    if (TextForMessage(cell->text) == title) {
      found = number;
      if (!last) break;
    }
  return found;
}

// Where a problem of the CSV lies in the sheet: the cell under the title it names (a header's
// unknown title itself; a repeated one where it comes again), or the row; none for the whole
// sheet.
std::string PlaceOf(const CsvProblem& problem, const SheetRead& sheet, const SheetAsCsv& csv,
                    const SheetRow& header) {
  if (problem.line == 0 || problem.line >= csv.rowOfLine.size()) return {};
  std::optional<std::size_t> column;
  if (problem.kind == CsvProblem::UnknownColumn || problem.kind == CsvProblem::RepeatedColumn)
    column = ColumnTitled(header, problem.text, problem.kind == CsvProblem::RepeatedColumn);
  else if (!problem.column.empty() && problem.kind != CsvProblem::MissingColumn)
    column = ColumnTitled(header, problem.column, false);
  return CellName(sheet.name, csv.rowOfLine[problem.line], column);
}

// total += kopecks, unless that takes it past 64 bits: a sum that would stays text in the sheet,
// so that the total row's stored value is the sum of the numbers above it.
bool AddedWithin64Bits(ExactTotal& total, std::int64_t kopecks) {
  ExactTotal added = total;
  added.Add(kopecks);
  if (!added.Kopecks()) return false;
  total = added;
  return true;
}

}  // namespace

std::optional<WorkbookFormat> WorkbookFormatOfName(std::string_view name) {
  const auto endsWith = [name](std::string_view suffix) {
    return name.size() > suffix.size() &&
           EqualIgnoringAsciiCase(name.substr(name.size() - suffix.size()), suffix);
  };
  if (endsWith(".xlsx")) return WorkbookFormat::Xlsx;
  if (endsWith(".ods")) return WorkbookFormat::Ods;
  return std::nullopt;
}

std::optional<std::string> ExportWorkbook(const TJes* records, int count, WorkbookFormat format) {
  const bool russian = LanguageInUse() == Language::Russian;
  const SumStyle style = PeoplesSumStyle();
  SheetToWrite sheet;
  sheet.name = Say<Msg::SheetName>();
  for (const RecordField& field : kFields)
    sheet.titles.emplace_back(russian ? field.title : field.englishHead);
  sheet.sumColumn = kSumField;
  sheet.totalTitle = Say<Msg::TotalRow>();
  ExactTotal total;
  for (int number = 0; number < count; ++number) {
    std::vector<CellToWrite> row;
    for (std::size_t field = 0; field < kFields.size(); ++field) {
      const std::string_view text = FieldTextOf(records[number], field);
      std::int64_t kopecks = 0;
      if (field == kSumField && ReadSum(text, kopecks) == SumReading::Read &&
          AddedWithin64Bits(total, kopecks))
        row.push_back({SumText(kopecks, style), kopecks});
      else
        row.push_back({Cp866ToUtf8(text)});
    }
    sheet.rows.push_back(std::move(row));
  }
  const std::int64_t kopecks = total.Kopecks().value_or(0);
  sheet.total = {SumText(kopecks, style), kopecks};
  return WriteWorkbookOnDemand(sheet, format);
}

bool IsWorkbook(std::string_view bytes) {
  return bytes.starts_with(kZipStart);
}

bool ImportWorkbook(std::string_view bytes, std::string_view sheetName, const CsvOptions& options,
                    TJes* records, int& count, WorkbookImport& found) {
  const SheetRead sheet = ReadWorkbookOnDemand(bytes, sheetName);
  found.problem = sheet.problem;
  found.part = sheet.part;
  if (sheet.problem != WorkbookProblem::None) return false;
  std::vector<SheetRow> rows = RowsOf(sheet);
  const SheetRow header = rows.empty() ? SheetRow{0, {}} : rows.front();
  const std::optional<std::size_t> sumColumn = SumColumn(header);
  if (rows.size() > 1 && IsTotalRow(rows.back(), sumColumn)) rows.pop_back();
  const SheetAsCsv csv = AsCsv(rows, sumColumn);
  CsvOptions asCsv = options;
  asCsv.charset = CsvCharset::Utf8;
  asCsv.separator = ',';
  asCsv.excel = false;
  const bool taken = ImportCsv(csv.csv, asCsv, records, count, found.problems);
  for (const CsvProblem& column : found.problems.leftOut)
    found.leftOutPlaces.push_back(PlaceOf(column, sheet, csv, header));
  for (const CsvProblem& problem : found.problems.told)
    found.places.push_back(PlaceOf(problem, sheet, csv, header));
  return taken;
}

// The register as a workbook and back: export's sheet of the records, and import's reading of a
// sheet as the CSV import reads a CSV, with the same header, the same field rules and the same
// problems, each told at its cell. Neither touches files nor streams.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/csv.hpp"
#include "workbook/workbook.hpp"

// The workbook format that a file name's suffix (.xlsx, .ods, in any case) names.
std::optional<WorkbookFormat> WorkbookFormatOfName(std::string_view name);

// The records as one sheet in the user's language: titles, sheet and total row. A sum that
// ReadSum reads is a number there, shown with two decimals; any other, and every other field,
// is text exactly as stored.
std::optional<std::string> ExportWorkbook(const TJes* records, int count, WorkbookFormat format);

// Whether the bytes are a zip, as every workbook is, and no CSV.
bool IsWorkbook(std::string_view bytes);

// What an import from a workbook found: the problem of the workbook itself, or those of its
// sheet's contents (as ImportCsv tells them), each with the cell, row or sheet where it is
// (places, one for each told problem; leftOutPlaces, one for each column left out).
struct WorkbookImport {
  WorkbookProblem problem = WorkbookProblem::None;
  std::string part;  // the zip's damaged part, where one was
  CsvProblems problems;
  std::vector<std::string> places;
  std::vector<std::string> leftOutPlaces;
};

// Takes the named sheet (the first for none) into records, as ImportCsv takes a CSV of its rows:
// each cell as the spreadsheet shows it, but a number in the sum column as the program writes
// sums (SumText in the user's style), and the total row that an export writes under the records
// (the last row, its sum a formula) left out. False when anything is refused.
bool ImportWorkbook(std::string_view bytes, std::string_view sheetName, const CsvOptions& options,
                    TJes* records, int& count, WorkbookImport& found);

// Workbooks, the files of Excel (.xlsx) and LibreOffice (.ods): one sheet written from rows of
// UTF-8 cells, and one sheet read back into them. This module knows neither the records nor the
// console; every text in and out is UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class WorkbookFormat { Xlsx, Ods };

// A cell to write: text, or a sum of money, an exact number of kopecks shown with two decimals
// and its thousands grouped as the reader's locale groups them.
struct CellToWrite {
  std::string text;
  std::optional<std::int64_t> kopecks{};
};

// One sheet: a header row of titles, bold, frozen above the rows and with a filter over them;
// then the rows; then, under them when there are any, a total row that holds totalTitle in its
// first column but the sum column and, in that, the formula adding up the sum column with its
// value (total) stored.
struct SheetToWrite {
  std::string name;
  std::vector<std::string> titles;
  std::vector<std::vector<CellToWrite>> rows;
  std::size_t sumColumn = 0;
  std::string totalTitle;
  CellToWrite total;
};

// The workbook's bytes, the same for the same sheet: every time stamp in it is fixed. None when
// the library could not write it (out of memory or temporary space).
std::optional<std::string> WriteWorkbook(const SheetToWrite& sheet, WorkbookFormat format);

// A cell read: its name in the spreadsheet's own terms ("Работы!B7"), its row and column from 0,
// the text the spreadsheet shows for it, and the number it holds where it holds one.
struct CellRead {
  std::string name;
  std::size_t row = 0;
  std::size_t column = 0;
  std::string text;
  std::optional<double> number{};
  bool formula = false;
};

// What stops a workbook from being read.
enum class WorkbookProblem {
  None,
  NotAWorkbook,  // not a zip, or a zip without a workbook's parts
  Damaged,       // a part unreadable: cut short, bad deflate data, XML not well-formed
  TooLarge,      // past the bounds below
  DocumentType,  // a part declares a document type, whose entities are never taken
  NoSuchSheet,
  NoSheet,      // a workbook without any sheet
  Unavailable,  // the workbook module could not be loaded
};

// The bounds a workbook is read in, so that any input is read in a few megabytes of memory and
// in time that follows its size: a zip bomb stops at the first part that inflates past
// kPartBytes, or once all parts together inflate past kInflatedBytes. A part's bound is also the
// most that expat holds of a token not yet closed. A register's workbook is a few kilobytes.
inline constexpr std::size_t kWorkbookBytes = 16u << 20;
inline constexpr std::size_t kWorkbookEntries = 1000;
inline constexpr std::uint64_t kPartBytes = 2u << 20;
inline constexpr std::uint64_t kInflatedBytes = 8u << 20;
inline constexpr std::size_t kTextBytes = 1u << 20;  // of every cell's and shared string's text
inline constexpr std::size_t kCells = 20000;

struct SheetRead {
  std::string name;
  std::vector<CellRead> cells;  // the cells that show any text, row by row, left to right
  WorkbookProblem problem = WorkbookProblem::None;
  std::string part{};  // the part of the zip that was damaged, where one was
};

// The spreadsheet's name of a column from 0: A to Z, then AA and on.
std::string ColumnLetters(std::size_t column);

// A cell's name in the spreadsheet's terms, its sheet's name first: "Работы!B7", quoted where
// the sheet's name holds anything but letters, digits and "_" ("'My works'!B7"); for no column,
// the whole row ("Работы!7:7").
std::string CellName(std::string_view sheet, std::size_t row, std::optional<std::size_t> column);

// Reads one sheet of a workbook, either format, told from its bytes: the named one, or the first
// without a name. Empty cells are left out; a formula's cell holds its stored value.
SheetRead ReadWorkbook(std::string_view bytes, std::string_view sheetName);

// The same two as the program reaches them: on POSIX from the workbook module, loaded the first
// time one is called, so that no other command's start loads its libraries (a write gives none
// and a read Unavailable where it cannot be); on Windows linked in.
std::optional<std::string> WriteWorkbookOnDemand(const SheetToWrite& sheet, WorkbookFormat format);
SheetRead ReadWorkbookOnDemand(std::string_view bytes, std::string_view sheetName);

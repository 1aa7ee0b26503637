// The CSV in which the register goes to spreadsheets and comes back, both ways. These functions
// touch neither files nor streams, so that tests and the fuzz target drive them directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/fields.hpp"

// The records as UTF-8 CSV after RFC 4180: a header row of the fields' titles, then a row per
// record holding each field's text; a field is quoted when it holds anything a spreadsheet splits a
// line at (",", ";", TAB, CR, LF) or '"', and a record whose fields are all empty is written
// with its first field quoted, so that it is no blank line; every row ends with CR LF. For a
// spreadsheet (excel), a byte-order mark first, ";" between fields, and a "'" before every field
// that a spreadsheet would run as a formula (FormulaGuardNeeded).
std::string ExportCsv(const TJes* records, int count, bool excel);

// Whether a spreadsheet would run the UTF-8 text as a formula, or could once it trims the blanks
// in front: its first character after any "'" is a TAB or a CR, or its first after the blanks
// (spaces, no-break spaces, TABs, CRs) is "=", "@", or "+" or "-" not followed by a plain number
// alone (digits, with at most one "." or "," between digits). A text that begins with "'" before
// such a text needs the guard too, so that an import can always tell the guard from the data.
bool FormulaGuardNeeded(std::string_view utf8);

enum class CsvCharset { Detect, Utf8, Utf16, Utf16Le, Utf16Be, Cp1251, Cp866 };

// The names --charset takes, in any case: each charset's own first, as the help and the
// completion offer it, then the others it is known by.
struct NamedCsvCharset {
  std::string_view name;
  CsvCharset charset;
};
inline constexpr NamedCsvCharset kCsvCharsetNames[] = {
    {"utf-8", CsvCharset::Utf8},       {"utf8", CsvCharset::Utf8},
    {"utf-16", CsvCharset::Utf16},     {"utf16", CsvCharset::Utf16},
    {"utf-16le", CsvCharset::Utf16Le}, {"utf16le", CsvCharset::Utf16Le},
    {"utf-16be", CsvCharset::Utf16Be}, {"utf16be", CsvCharset::Utf16Be},
    {"cp1251", CsvCharset::Cp1251},    {"windows-1251", CsvCharset::Cp1251},
    {"1251", CsvCharset::Cp1251},      {"cp866", CsvCharset::Cp866},
    {"ibm866", CsvCharset::Cp866},     {"866", CsvCharset::Cp866},
};

// The charset that a --charset value names: utf-8, utf-16 (with its byte-order mark), utf-16le,
// utf-16be, cp1251, cp866 and their usual aliases, in any case. False for any other.
bool CsvCharsetNamed(std::string_view name, CsvCharset& charset);
// The name a message calls the charset by.
std::string_view CsvCharsetName(CsvCharset charset);
// The separator that a --separator value or a "sep=" line names: TAB, said as it is, as "tab"
// in any case or as "\t", or one printable ASCII character but '"'. False for any other.
bool CsvSeparatorNamed(std::string_view value, char& separator);

struct CsvOptions {
  // Detect: from the header row's titles, else from a byte-order mark, else UTF-8 where the
  // bytes are, else whichever of UTF-8, CP1251 and CP866 reads them as Russian text.
  CsvCharset charset = CsvCharset::Detect;
  char separator = '\0';  // none: a "sep=" line's, else the first ",", ";" or TAB of the header
  bool excel = false;     // takes off the "'" that an export for a spreadsheet put in front
  bool ignoreUnknown = false;  // a column the register has no field for left out, not refused
  int room = kCapacity;        // how many records it may take: fewer after a register's own
};

struct CsvProblem {
  enum Kind {
    NoHeader,
    TooLarge,  // number: the most bytes a CSV may have
    UnknownColumn,
    RepeatedColumn,
    MissingColumn,  // column: the title, text: the field's name
    UnclosedQuote,
    TextAfterQuote,
    FieldCount,        // number: how many fields the row has
    TooManyRows,       // number: how many data rows the CSV has; limit: the room for them
    NotInCharset,      // text: the bytes, as a message shows them; charset: whose they are not
    ControlCharacter,  // number: the code point
    NotInCp866,        // text: the character, number: its code point
    TooLong,           // number: the field's CP866 bytes, limit: how many it holds
    UnknownCharset,    // none of the charsets reads the CSV as Russian text
    NoByteOrderMark,   // UTF-16 said without the byte order: the mark is missing
    OddUtf16Bytes,     // UTF-16 of an odd number of bytes; the line is the last one
    BadSepLine,        // a first line "sep=" that names no usable separator
    UntitledField,     // text under a column that the header row leaves untitled; number: which
  };
  Kind kind;
  std::size_t line = 0;  // the CSV line where the row or the field begins; 0 for the whole CSV
  std::string column{};  // as the header row names it; empty for a whole row
  std::string text{};
  std::uint32_t number = 0;
  std::uint32_t limit = 0;
  CsvCharset charset = CsvCharset::Detect;
};

// Refusals told one by one; the rest are only counted.
inline constexpr std::size_t kProblemsTold = 20;

// What is wrong with a CSV: the first kProblemsTold problems in the order of its lines, and how
// many there are in all. Every text in them is as a message shows it (TextForMessage).
struct CsvProblems {
  std::vector<CsvProblem> told;
  std::size_t total = 0;
  // No problems: the columns left out under ignoreUnknown, as UnknownColumn, to be warned of.
  std::vector<CsvProblem> leftOut;
  void Add(CsvProblem problem);
  bool Empty() const { return total == 0; }
};

// Takes a whole CSV into records, which has room for options.room of them, as CP866 fields
// followed by zero bytes to their widths, and sets count. It reads the CSV a row at a time and
// holds no more than the row at hand: any CSV is read within a few kilobytes besides its bytes
// (and, for UTF-16, their UTF-8). Blank rows (nothing but separators and blanks, no quote) at the
// end are no rows; a "sep=" first line is none either, and neither is a column that the header
// row leaves untitled and every row empty. False when anything is refused: then problems tells
// what, and records is not to be used.
bool ImportCsv(std::string_view bytes, const CsvOptions& options, TJes* records, int& count,
               CsvProblems& problems);

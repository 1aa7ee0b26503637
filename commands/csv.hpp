// The CSV in which the register goes to spreadsheets and comes back, both ways. These functions
// touch neither files nor streams, so that tests and the fuzz target drive them directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/records.hpp"

// A record's five fields in the list file's order, with the names a CSV knows them by.
struct Column {
  std::string_view title;  // as the header row of an export names it
  std::string_view name;   // the field's own name, which a header row may use instead
  std::size_t offset;
  std::size_t width;
};

inline constexpr Column kColumns[] = {
    {"Сумма по договору", "Pribil", offsetof(TJes, Pribil), sizeof TJes::Pribil},
    {"Материал", "Mater", offsetof(TJes, Mater), sizeof TJes::Mater},
    {"Вид работ", "Work", offsetof(TJes, Work), sizeof TJes::Work},
    {"Заказчик", "Contr", offsetof(TJes, Contr), sizeof TJes::Contr},
    {"Ответственное лицо", "Boss", offsetof(TJes, Boss), sizeof TJes::Boss},
};

inline char* FieldOf(TJes& record, const Column& column) {
  return reinterpret_cast<char*>(&record) + column.offset;
}
inline const char* FieldOf(const TJes& record, const Column& column) {
  return reinterpret_cast<const char*>(&record) + column.offset;
}

// The records as UTF-8 CSV after RFC 4180: a header row of the titles, then a row per record
// holding each field's text; a field is quoted only when it holds the separator, '"', CR or LF;
// every row ends with CR LF. For a spreadsheet (excel), a byte-order mark first, ";" between
// fields, and a "'" before every field that a spreadsheet would run as a formula.
std::string ExportCsv(const TJes* records, int count, bool excel);

enum class CsvCharset { Detect, Utf8, Cp1251, Cp866 };

struct CsvOptions {
  // Detect: UTF-8, or CP1251 when the bytes are not UTF-8; a byte-order mark says UTF-8.
  CsvCharset charset = CsvCharset::Detect;
  char separator = '\0';  // none: the first "," or ";" of the header row
  bool excel = false;     // takes off the "'" that an export for a spreadsheet put in front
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
    FieldCount,   // number: how many fields the row has
    TooManyRows,  // number: how many data rows the CSV has
    NotUtf8,
    ControlCharacter,  // number: the code point
    NotInCp866,        // text: the character, number: its code point
    TooLong,           // number: the field's CP866 bytes, limit: how many it holds
  };
  Kind kind;
  std::size_t line = 0;  // the CSV line where the row or the field begins; 0 for the whole CSV
  std::string column{};  // as the header row names it; empty for a whole row
  std::string text{};
  std::uint32_t number = 0;
  std::uint32_t limit = 0;
};

// Takes a whole CSV into records, which has room for kCapacity of them, as CP866 fields
// followed by zero bytes to their widths, and sets count. False when anything is refused:
// then problems holds every problem in the order of the CSV's lines, and records is not to be
// used.
bool ImportCsv(std::string_view bytes, const CsvOptions& options, TJes* records, int& count,
               std::vector<CsvProblem>& problems);

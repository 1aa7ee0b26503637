// What the command line hands a command: its operands and its options as parsed, and the
// commands themselves, each returning the exit status (report.hpp).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/csv.hpp"
#include "hold/hold.hpp"
#include "listfile/backup.hpp"

// How list and total write what they found.
enum class Format { Lines, Table, Tsv, Json };
// What export writes.
enum class ExportFormat { Csv, Xlsx, Ods };

// --where: a record kept when its field holds a text (case and Ё apart), or does not, or when
// any of its fields holds it; or when its sum compares so with a value.
struct Condition {
  enum Kind { Holds, Lacks, AnyHolds, Below, AtMost, Above, AtLeast };
  Kind kind = Holds;
  std::size_t field = 0;     // in kFields; not for AnyHolds
  std::string text;          // CP866
  std::int64_t kopecks = 0;  // what the sum is compared with
};

struct Request {
  std::vector<std::string> operands;         // the command's name first
  std::string output = "-";                  // export's -o
  CsvOptions csv;                            // the import's; its excel also the export's
  std::optional<std::string> sheet;          // the import's --sheet, UTF-8
  std::optional<ExportFormat> exportFormat;  // export's --format; none: from -o's suffix
  bool append = false;                       // import's records after the register's
  Backup backup;                             // of the file a command replaces
  std::chrono::seconds wait = kDefaultWait;  // for the hold of the list file a command changes

  // The choices and formats of list and total.
  std::vector<Condition> where;
  std::vector<std::size_t> sortFields;  // in kFields, the first given sorting first
  bool reverse = false;
  Format format = Format::Lines;
  std::optional<std::string> formatName;  // --format's value, where given
  std::optional<std::size_t> byField;     // total's groups
};

// The commands on the table T and its count n, as the menu's commands use them.
int ListCommand(const Request& request);
int CheckCommand(const Request& request);
int TotalCommand(const Request& request);
int AddCommand(const Request& request);
int DeleteCommand(const Request& request);
int SetCommand(const Request& request);
int ExportCommand(const Request& request);
int ImportCommand(const Request& request);

// What the command line hands a command: its operands and its options as parsed, and the
// commands themselves, each returning the exit status (report.hpp).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "commands/csv.hpp"
#include "hold/hold.hpp"

// How list and total write what they found.
enum class Format { Lines, Table, Tsv, Json };

// --where: the records whose field holds text, case and Ё apart.
struct Condition {
  std::size_t field;  // in kColumns
  std::string text;   // CP866
};

struct Request {
  std::vector<std::string> operands;  // the command's name first
  std::string output = "-";           // export's -o
  CsvOptions csv;                     // the import's; its excel also the export's

  // The choices and formats of list and total.
  std::vector<Condition> where;
  std::optional<std::size_t> sortField;  // in kColumns
  bool reverse = false;
  Format format = Format::Lines;
  std::optional<std::size_t> byField;  // total's groups

  // How long a change waits for a list file that someone else holds.
  std::chrono::seconds wait = kDefaultWait;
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

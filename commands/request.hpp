// What the command line hands a command: its operands and its options as parsed, and the
// commands themselves, each returning the exit status (report.hpp).
#pragma once

#include <string>
#include <vector>

#include "commands/csv.hpp"

struct Request {
  std::vector<std::string> operands;  // the command's name first
  std::string output = "-";           // export's -o
  CsvOptions csv;                     // the import's; its excel also the export's
};

// The four commands on the table T and its count n, as the menu's commands use them.
int ListCommand(const Request& request);
int CheckCommand(const Request& request);
int ExportCommand(const Request& request);
int ImportCommand(const Request& request);

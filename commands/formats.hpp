// What list and total found, in each format: lines and table for people, in CP866 that goes out
// in the locale's charset as the menu's console shows it; tsv and json for machines, in UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/request.hpp"
#include "commands/sums.hpp"
#include "records/records.hpp"

// Sums as people of the user's language write them: 1 500,50 or 1,500.50.
SumStyle PeoplesSumStyle();

// A field's CP866 text as people read it: every control byte, a line feed too, in caret
// notation, so that a record stays on its line and cannot drive the terminal.
std::string ControlsInCarets(std::string_view cp866);

// list's output over one file or several, written as each file's records come: the heads of
// lines and table name each of several files as head(1) does, tsv and json name it in a first
// column or key "file" instead. False once standard output takes no more.
class RecordOutput {
 public:
  RecordOutput(Format format, bool severalFiles) : format_(format), severalFiles_(severalFiles) {}
  // The register's records with these numbers, of the file named by its operand.
  bool Write(const std::string& file, const Register& list, const std::vector<int>& numbers);
  // The end of a json array.
  bool Finish();

 private:
  Format format_;
  bool severalFiles_;
  bool started_ = false;
  std::size_t objectsWritten_ = 0;
};

// "==> name <==" before a file's part of the output, after a blank line but for the first.
std::string FileHeading(const std::string& file, bool first);

// Contract sums added up: those of one value of the grouping field, or all of them.
struct SumGroup {
  std::string value;  // CP866; empty for the grand total
  std::size_t count = 0;
  std::int64_t kopecks = 0;
};

// total's output: the groups, if grouped, then the grand total. field is the grouping field.
bool WriteTotals(Format format, std::optional<std::size_t> field,
                 const std::vector<SumGroup>& groups, const SumGroup& all);

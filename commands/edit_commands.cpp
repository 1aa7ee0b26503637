// add, delete and set: one list file changed record by record, and written back whole with the
// safe save of the menu. Nothing is written unless every operand can be taken.
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "commands/arguments.hpp"
#include "commands/backup.hpp"
#include "commands/csv.hpp"
#include "commands/list_file.hpp"
#include "commands/messages.hpp"
#include "commands/report.hpp"
#include "commands/request.hpp"
#include "records/records.hpp"
#include "storage/storage.hpp"

int RefuseToWrite(const std::vector<std::string>& problems, const std::string& shownName) {
  for (const std::string& problem : problems)
    Complain(problem);
  Complain(Say<Msg::NotWritten>(shownName));
  return kRefused;
}

int LoadWhole(const std::string& file, const std::string& shownName) {
  FileExtent extent;
  if (int status = LoadList(file, extent)) return status;
  const std::vector<std::string> unread = UnreadParts(shownName, extent);
  return unread.empty() ? kDone : RefuseToWrite(unread, shownName);
}

int LoadWholeOrNone(const std::string& file, const std::string& shownName) {
  if (Files().fileId(file.c_str()).known) return LoadWhole(file, shownName);
  n = 0;
  return kDone;
}

namespace {

int SaveList(const std::string& file, const Backup& backup) {
  return ReplaceBackingUp(file, backup, reinterpret_cast<const char*>(&T[1]),
                          static_cast<std::size_t>(n) * sizeof(TJes));
}

// The value given for a field into the record: its text and a zero byte, the field's bytes
// after them left as they were. The refusal is told into problems instead when it cannot be.
void TakeValue(std::string_view value, std::size_t field, TJes& record, const std::string& name,
               std::vector<std::string>& problems) {
  const Column& column = kColumns[field];
  std::string cp866;
  if (auto refused = RefusedValue(value, cp866, name, column.title, column.width - 1)) {
    problems.push_back(std::move(*refused));
    return;
  }
  char* text = FieldOf(record, column);
  std::memcpy(text, cp866.data(), cp866.size());
  text[cp866.size()] = '\0';
}

// The record that an operand numbers, 1 to n; none, with the problem told, for any other.
std::optional<int> NumberedRecord(std::string_view operand, const std::string& name,
                                  std::vector<std::string>& problems) {
  const std::optional<int> number = RecordNumber(operand);
  if (!number)
    problems.push_back(Say<Msg::NotRecordNumber>(name, Shown(operand)));
  else if (*number < 1 || *number > n)
    problems.push_back(Say<Msg::NoSuchRecord>(
        name, std::to_string(*number), Counted<Msg::Records>(static_cast<std::uint64_t>(n))));
  else
    return number;
  return std::nullopt;
}

// set's FIELD=VALUE into the record, split at the first "=", so that a value may hold one;
// given marks the fields already set. What is wrong with it is told into problems.
void TakeAssignment(std::string_view operand, TJes& record, std::vector<bool>& given,
                    const std::string& name, std::vector<std::string>& problems) {
  const std::size_t equals = operand.find('=');
  if (equals == std::string_view::npos) {
    problems.push_back(Say<Msg::NotAssignment>(name, Shown(operand)));
    return;
  }
  const std::optional<std::size_t> field = FieldNamed(operand.substr(0, equals));
  if (!field) {
    problems.push_back(name + ": " + Say<Msg::UnknownField>(Shown(operand.substr(0, equals))));
    return;
  }
  if (given[*field])
    problems.push_back(Say<Msg::FieldTwice>(name, kColumns[*field].title));
  else
    TakeValue(operand.substr(equals + 1), *field, record, name, problems);
  given[*field] = true;
}

}  // namespace

int AddCommand(const Request& request) {
  const std::string& file = request.operands[1];
  const std::string name = Shown(file);
  if (int status = LoadWholeOrNone(file, name)) return status;
  if (n == kCapacity) return RefuseToWrite({Say<Msg::TableFull>(name)}, name);
  TJes record{};
  std::vector<std::string> problems;
  for (std::size_t field = 0; field < std::size(kColumns); ++field)
    TakeValue(request.operands[2 + field], field, record, name, problems);
  if (!problems.empty()) return RefuseToWrite(problems, name);
  T[++n] = record;
  return SaveList(file, request.backup);
}

// Every number counts in the numbering before the deletion; the records left keep their order.
int DeleteCommand(const Request& request) {
  const std::string& file = request.operands[1];
  const std::string name = Shown(file);
  if (int status = LoadWhole(file, name)) return status;
  std::vector<bool> deleted(static_cast<std::size_t>(n) + 1, false);
  std::vector<std::string> problems;
  for (auto operand = request.operands.begin() + 2; operand != request.operands.end(); ++operand)
    if (const std::optional<int> number = NumberedRecord(*operand, name, problems))
      deleted[static_cast<std::size_t>(*number)] = true;
  if (!problems.empty()) return RefuseToWrite(problems, name);
  int kept = 0;
  for (int i = 1; i <= n; ++i)
    if (!deleted[static_cast<std::size_t>(i)]) T[++kept] = T[i];
  n = kept;
  return SaveList(file, request.backup);
}

// FIELD=VALUE operands, each split at its first "=".
int SetCommand(const Request& request) {
  const std::string& file = request.operands[1];
  const std::string name = Shown(file);
  if (int status = LoadWhole(file, name)) return status;
  std::vector<std::string> problems;
  const std::optional<int> number = NumberedRecord(request.operands[2], name, problems);
  TJes record = number ? T[*number] : TJes{};
  std::vector<bool> given(std::size(kColumns), false);
  for (auto operand = request.operands.begin() + 3; operand != request.operands.end(); ++operand)
    TakeAssignment(*operand, record, given, name, problems);
  if (!problems.empty()) return RefuseToWrite(problems, name);
  T[*number] = record;
  return SaveList(file, request.backup);
}

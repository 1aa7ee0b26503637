// add, delete and set: one list file changed record by record, and written back whole with the
// safe save of the menu. Nothing is written unless every operand can be taken.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "commands/arguments.hpp"
#include "commands/messages.hpp"
#include "commands/report.hpp"
#include "commands/request.hpp"
#include "listfile/list_file.hpp"
#include "records/fields.hpp"

namespace {

// The value given for a field into the record: its text and a zero byte, the field's bytes
// after them left as they were. The refusal is told into problems instead when it cannot be.
void TakeValue(std::string_view value, std::size_t field, TJes& record, const std::string& name,
               std::vector<std::string>& problems) {
  std::string cp866;
  if (auto refused =
          RefusedValue(value, cp866, name, kFields[field].title, kFields[field].width - 1)) {
    problems.push_back(std::move(*refused));
    return;
  }
  char* text = FieldBytes(record, field);
  std::memcpy(text, cp866.data(), cp866.size());
  text[cp866.size()] = '\0';
}

// The record that an operand numbers, 1 to n; none, with the problem told, for any other.
std::optional<int> NumberedRecord(std::string_view operand, int count, const std::string& name,
                                  std::vector<std::string>& problems) {
  const std::optional<int> number = RecordNumber(operand);
  if (!number)
    problems.push_back(Say<Msg::NotRecordNumber>(name, QuotedName(operand)));
  else if (*number < 1 || *number > count)
    problems.push_back(Say<Msg::NoSuchRecord>(
        name, std::to_string(*number), Counted<Msg::Records>(static_cast<std::uint64_t>(count))));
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
    problems.push_back(Say<Msg::NotAssignment>(name, QuotedName(operand)));
    return;
  }
  const std::optional<std::size_t> field = FieldNamed(operand.substr(0, equals));
  if (!field) {
    problems.push_back(name + ": " + Say<Msg::UnknownField>(QuotedName(operand.substr(0, equals))));
    return;
  }
  if (given[*field])
    problems.push_back(Say<Msg::FieldTwice>(name, kFields[*field].title));
  else
    TakeValue(operand.substr(equals + 1), *field, record, name, problems);
  given[*field] = true;
}

}  // namespace

int AddCommand(const Request& request) {
  return Update(request.operands[1], Missing::IsEmpty, request,
                [&](Register& list, const std::string& name, std::vector<std::string>& problems) {
                  if (list.Full()) return problems.push_back(Say<Msg::TableFull>(name));
                  TJes record{};
                  for (std::size_t field = 0; field < kFields.size(); ++field)
                    TakeValue(request.operands[2 + field], field, record, name, problems);
                  if (problems.empty()) list.Append(record);
                });
}

// Every number counts in the numbering before the deletion; the records left keep their order.
int DeleteCommand(const Request& request) {
  return Update(request.operands[1], Missing::Fails, request,
                [&](Register& list, const std::string& name, std::vector<std::string>& problems) {
                  std::vector<bool> deleted(static_cast<std::size_t>(list.Count()) + 1, false);
                  for (auto operand = request.operands.begin() + 2;
                       operand != request.operands.end(); ++operand)
                    if (const std::optional<int> number =
                            NumberedRecord(*operand, list.Count(), name, problems))
                      deleted[static_cast<std::size_t>(*number)] = true;
                  for (int i = list.Count(); i >= 1; --i)
                    if (deleted[static_cast<std::size_t>(i)]) list.Remove(i);
                });
}

// FIELD=VALUE operands, each split at its first "=".
int SetCommand(const Request& request) {
  return Update(request.operands[1], Missing::Fails, request,
                [&](Register& list, const std::string& name, std::vector<std::string>& problems) {
                  const std::optional<int> number =
                      NumberedRecord(request.operands[2], list.Count(), name, problems);
                  TJes record = number ? list.Record(*number) : TJes{};
                  std::vector<bool> given(kFields.size(), false);
                  for (auto operand = request.operands.begin() + 3;
                       operand != request.operands.end(); ++operand)
                    TakeAssignment(*operand, record, given, name, problems);
                  if (number && problems.empty()) list.Record(*number) = record;
                });
}

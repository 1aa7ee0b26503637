// list and check: a list file shown as the menu lists it, and what is damaged in it.
#include <algorithm>
#include <string>
#include <vector>

#include "commands/list_file.hpp"
#include "commands/messages.hpp"
#include "commands/report.hpp"
#include "commands/request.hpp"
#include "console/charset.hpp"
#include "records/records.hpp"
#include "storage/storage.hpp"

int LoadList(const std::string& file, FileExtent& extent) {
  std::size_t size = 0;
  FileResult result = Files().readFile(file.c_str(), reinterpret_cast<char*>(&T[1]),
                                       kCapacity * sizeof(TJes), size, &extent);
  if (result != FileResult::Done) return FileError(Shown(file), result);
  n = static_cast<int>(size / sizeof(TJes));
  return kDone;
}

std::vector<std::string> UnreadParts(const std::string& shownName, const FileExtent& extent) {
  const std::uint64_t total = extent.bytes;
  std::vector<std::string> parts;
  if (extent.exact && total % sizeof(TJes) != 0)
    parts.push_back(Say<Msg::ShortTail>(shownName, Counted<Msg::Bytes>(total % sizeof(TJes))));
  if (total / sizeof(TJes) <= kCapacity) return parts;
  parts.push_back(
      extent.exact ? Say<Msg::PastCapacity>(shownName, Counted<Msg::Records>(total / sizeof(TJes)))
                   : Say<Msg::PastCapacityUntold>(shownName));
  return parts;
}

namespace {

// A listing that scripts read keeps to one line per record: every control byte of a field, a
// line feed too, is shown in caret notation wherever the output goes.
bool AnyControl(std::string_view bytes, std::size_t i) {
  return IsControlByte(static_cast<unsigned char>(bytes[i]));
}

}  // namespace

int ListCommand(const Request& request) {
  FileExtent extent;
  if (int status = LoadList(request.operands[1], extent)) return status;
  std::string listing;
  for (int i = 1; i <= n; ++i) {
    char line[kListLineSize];
    InCaretNotation({line, ListLine(i, T[i], line)}, AnyControl,
                    [&](std::string_view run) { listing += Cp866ToUtf8(run); });
    listing += '\n';
  }
  return Print(listing);
}

int CheckCommand(const Request& request) {
  FileExtent extent;
  if (int status = LoadList(request.operands[1], extent)) return status;
  const std::string name = Shown(request.operands[1]);
  std::vector<std::string> findings = UnreadParts(name, extent);
  for (const Leftover& leftover : Files().leftovers(request.operands[1].c_str()))
    findings.push_back(
        Say<Msg::Leftover>(name, Shown(leftover.name), Counted<Msg::Bytes>(leftover.size)));
  for (int i = 1; i <= n; ++i)
    for (const Column& column : kColumns) {
      std::string_view text = FieldText(FieldOf(T[i], column), column.width);
      const std::string number = std::to_string(i);
      if (text.size() == column.width)
        findings.push_back(Say<Msg::NoZeroByte>(name, number, column.title));
      auto control = std::find_if(text.begin(), text.end(), [](char c) {
        return IsControlByte(static_cast<unsigned char>(c));
      });
      if (control != text.end())
        findings.push_back(Say<Msg::ControlByte>(name, number, column.title,
                                                 Hex(static_cast<unsigned char>(*control), 2)));
    }
  std::string report;
  for (const std::string& finding : findings)
    report += finding + "\n";
  report += Say<Msg::Summary>(name, Counted<Msg::Records>(static_cast<std::uint64_t>(n)),
                              Counted<Msg::Problems>(findings.size())) +
            "\n";
  if (int status = Print(report)) return status;
  return findings.empty() ? kDone : kRefused;
}

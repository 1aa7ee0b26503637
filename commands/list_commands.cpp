// The commands that read list files, one or several, "-" for standard input: list, check and
// total. Each file is taken as the menu's load takes it.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "charset/charset.hpp"
#include "commands/collation.hpp"
#include "commands/formats.hpp"
#include "commands/messages.hpp"
#include "commands/query.hpp"
#include "commands/report.hpp"
#include "commands/request.hpp"
#include "commands/sums.hpp"
#include "hold/hold.hpp"
#include "listfile/list_file.hpp"
#include "platform/text_streams.hpp"
#include "records/fields.hpp"

namespace {

// The register of a file, or of standard input for "-"; none, with the error told, when it
// cannot be read.
std::optional<LoadedList> LoadListOrInput(const std::string& operand) {
  LoadedList loaded = operand == "-" ? LoadStandardInputList() : LoadList(operand);
  if (!loaded.failure) return loaded;
  if (operand == "-")
    InputFailed();
  else
    FileError(QuotedFile(operand), *loaded.failure);
  return std::nullopt;
}

}  // namespace

namespace {

// Whether the command reads more than one file, whose parts are then told apart.
bool SeveralFiles(const Request& request) {
  return request.operands.size() > 2;
}

// Loads each file that the command names in turn, and hands it to use(file, loaded), which
// returns a status; a file that cannot be read is told and passed over. kFailed at once when use
// fails so, as only its output can fail it; otherwise the worst status of the files. Nothing is
// read when one of them is the output's own file.
template <class Use>
int ForEachListFile(const Request& request, Use use) {
  if (ReadsItsOwnOutput({request.operands.begin() + 1, request.operands.end()})) return kFailed;
  int status = kDone;
  for (auto file = request.operands.begin() + 1; file != request.operands.end(); ++file) {
    const std::optional<LoadedList> loaded = LoadListOrInput(*file);
    if (!loaded) {
      status = kFailed;
      continue;
    }
    const int used = use(*file, *loaded);
    if (used == kFailed) return kFailed;
    status = std::max(status, used);
  }
  return status;
}

}  // namespace

int ListCommand(const Request& request) {
  RecordOutput output(request.format, SeveralFiles(request));
  bool outputFailed = false;
  const int status =
      ForEachListFile(request, [&](const std::string& file, const LoadedList& loaded) {
        // What a load leaves out is told, so that a CSV listed by mistake is at least noticed.
        Complain(UnreadParts(QuotedFile(file), loaded.extent));
        outputFailed = !output.Write(file, loaded.list, ChosenRecords(loaded.list, request));
        return outputFailed ? OutputFailed() : kDone;
      });
  if (outputFailed) return status;
  return output.Finish() ? status : OutputFailed();
}

namespace {

// What is damaged in the file loaded: what a load leaves out, what saves cut off left beside it,
// and the fields.
std::vector<std::string> Findings(const std::string& operand, const std::string& name,
                                  const LoadedList& loaded) {
  std::vector<std::string> findings = UnreadParts(name, loaded.extent);
  if (operand != "-")
    for (const Leftover& leftover : Files().leftovers(operand.c_str()))
      findings.push_back(
          Say<Msg::Leftover>(name, QuotedName(leftover.name), Counted<Msg::Bytes>(leftover.size)));
  for (int i = 1; i <= loaded.list.Count(); ++i)
    for (std::size_t field = 0; field < kFields.size(); ++field) {
      const std::string_view text = FieldTextOf(loaded.list.Record(i), field);
      const std::string_view title = kFields[field].title;
      const std::string number = std::to_string(i);
      if (text.size() == kFields[field].width)
        findings.push_back(Say<Msg::NoZeroByte>(name, number, title));
      auto control = std::find_if(text.begin(), text.end(), [](char c) {
        return IsControlByte(static_cast<unsigned char>(c));
      });
      if (control != text.end())
        findings.push_back(Say<Msg::ControlByte>(name, number, title,
                                                 Hex(static_cast<unsigned char>(*control), 2)));
    }
  return findings;
}

}  // namespace

int CheckCommand(const Request& request) {
  bool first = true;
  return ForEachListFile(request, [&](const std::string& file, const LoadedList& loaded) {
    const std::string name = QuotedFile(file);
    const std::vector<std::string> findings = Findings(file, name, loaded);
    std::string report =
        SeveralFiles(request) ? FileHeading(file, std::exchange(first, false)) : "";
    for (const std::string& finding : findings)
      report += finding + "\n";
    // A hold is no damage: it tells whom to ask, or that the next change takes it over.
    if (file != "-")
      if (const std::optional<HoldSeen> hold = LookAtHold(file))
        report += HoldText(name, file, *hold) + "\n";
    report += Say<Msg::Summary>(
                  name, Counted<Msg::Records>(static_cast<std::uint64_t>(loaded.list.Count())),
                  Counted<Msg::Problems>(findings.size())) +
              "\n";
    if (int failed = Print(report)) return failed;
    return findings.empty() ? kDone : kRefused;
  });
}

namespace {

// The sums added up so far, exactly: all of them, and those of each value of the grouping field,
// in the order the values first came.
struct RunningTotal {
  std::string value;  // CP866
  std::size_t count = 0;
  ExactTotal total;

  void Add(std::int64_t kopecks) {
    total.Add(kopecks);
    ++count;
  }
  // As a group of output; false past 64 bits of kopecks.
  bool Into(SumGroup& group) const {
    const std::optional<std::int64_t> kopecks = total.Kopecks();
    group = {value, count, kopecks.value_or(0)};
    return kopecks.has_value();
  }
};

struct Totals {
  RunningTotal all;
  std::vector<RunningTotal> groups;
  bool sumTooLarge = false;

  RunningTotal& GroupOf(std::string_view value) {
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const RunningTotal& g) { return EqualFolded(g.value, value); });
    if (group != groups.end()) return *group;
    RunningTotal& added = groups.emplace_back();
    added.value = value;
    return added;
  }
};

// The record's sum added, or why it cannot be, told; false when it cannot.
bool AddRecordSum(const std::string& name, const Register& list, int number,
                  std::optional<std::size_t> byField, Totals& totals) {
  const std::string_view text = FieldTextOf(list.Record(number), kSumField);
  std::int64_t kopecks = 0;
  const SumReading reading = ReadSum(text, kopecks);
  const std::string shown = Cp866ToUtf8(ControlsInCarets(text));
  if (reading == SumReading::Unreadable)
    Complain(Say<Msg::SumUnreadable>(name, std::to_string(number), shown));
  if (reading == SumReading::TooLarge) {
    Complain(Say<Msg::SumTooLarge>(name, std::to_string(number), shown));
    totals.sumTooLarge = true;
  }
  if (reading != SumReading::Read) return false;
  totals.all.Add(kopecks);
  if (byField) totals.GroupOf(FieldTextOf(list.Record(number), *byField)).Add(kopecks);
  return true;
}

// The totals to write, the groups in descending order of total; false when any is past 64 bits.
bool Finished(const Totals& totals, std::vector<SumGroup>& groups, SumGroup& all) {
  bool fit = totals.all.Into(all);
  groups.resize(totals.groups.size());
  for (std::size_t k = 0; k < groups.size(); ++k)
    fit = totals.groups[k].Into(groups[k]) && fit;
  std::stable_sort(groups.begin(), groups.end(),
                   [](const SumGroup& a, const SumGroup& b) { return a.kopecks > b.kopecks; });
  return fit;
}

}  // namespace

int TotalCommand(const Request& request) {
  Totals totals;
  bool anyFileRead = false;
  const int status =
      ForEachListFile(request, [&](const std::string& file, const LoadedList& loaded) {
        anyFileRead = true;
        const std::string name = QuotedFile(file);
        Complain(UnreadParts(name, loaded.extent));
        int added = kDone;
        for (int i : ChosenRecords(loaded.list, request))
          if (!AddRecordSum(name, loaded.list, i, request.byField, totals)) added = kRefused;
        return added;
      });
  std::vector<SumGroup> groups;
  SumGroup all;
  const bool fit = Finished(totals, groups, all);
  if (!fit) Complain(Say<Msg::TotalTooLarge>());
  if (totals.sumTooLarge || !fit) return std::max(status, kRefused);
  // A total of nothing read would pass for a register that holds no sums.
  if (!anyFileRead) return status;
  if (!WriteTotals(request.format, request.byField, groups, all)) return OutputFailed();
  return status;
}

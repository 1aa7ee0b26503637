// The command line: the options parsed by the system's getopt_long after the option table, the
// command that the first operand names, and its operands counted before it runs.
#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/arguments.hpp"
#include "commands/commands.hpp"
#include "commands/messages.hpp"
#include "commands/options.hpp"
#include "commands/report.hpp"
#include "commands/request.hpp"
#include "console/charset.hpp"
#include "console/text_streams.hpp"
#include "storage/storage.hpp"

namespace {

constexpr std::size_t kAnyNumber = SIZE_MAX;

struct Command {
  std::string_view name;
  std::string (*operands)();  // as the usage writes them
  std::size_t fewestOperands;
  std::size_t mostOperands;
  int (*run)(const Request&);
};

const Command kCommands[] = {
    {"list", Say<Msg::FilesOperand>, 1, kAnyNumber, ListCommand},
    {"check", Say<Msg::FilesOperand>, 1, kAnyNumber, CheckCommand},
    {"total", Say<Msg::FilesOperand>, 1, kAnyNumber, TotalCommand},
    {"add", Say<Msg::AddOperands>, 6, 6, AddCommand},
    {"delete", Say<Msg::DeleteOperands>, 2, kAnyNumber, DeleteCommand},
    {"set", Say<Msg::SetOperands>, 3, kAnyNumber, SetCommand},
    {"export", Say<Msg::FileOperand>, 1, 1, ExportCommand},
    {"import", Say<Msg::CsvAndFileOperands>, 2, 2, ImportCommand},
};

// What the arguments asked for: the request, and the options given, to be checked against the
// command.
struct Parsed {
  Request request;
  std::vector<Opt> given;
};

const OptionEntry& EntryOf(int id) {
  return *std::find_if(std::begin(kOptionTable), std::end(kOptionTable),
                       [id](const OptionEntry& entry) { return static_cast<int>(entry.id) == id; });
}

std::string LongName(int id) {
  return std::string("--") + EntryOf(id).name;
}

// getopt_long's view of the table; a leading ":" in the short options tells a missing value
// from an unknown option.
struct GetoptTable {
  std::vector<option> longOptions;
  std::string shortOptions = ":";
  GetoptTable() {
    for (const OptionEntry& entry : kOptionTable) {
      const int id = static_cast<int>(entry.id);
      longOptions.push_back(
          {entry.name, entry.takesValue ? required_argument : no_argument, nullptr, id});
      if (entry.shortName)
        shortOptions +=
            entry.takesValue ? std::string{entry.shortName, ':'} : std::string{entry.shortName};
    }
    longOptions.push_back({nullptr, 0, nullptr, 0});
  }
};

// What getopt_long refused, as the user wrote it. Its implementations differ in the status
// they give a value where none belongs, but agree on optopt: the option's id, or 0 for an
// unknown long option.
std::string OptionError(int status, std::string_view written) {
  if (!written.starts_with("--")) {
    const std::string shortName = {'-', static_cast<char>(optopt)};
    return status == ':' ? Say<Msg::NeedsValue>(shortName)
                         : Say<Msg::UnknownOption>(Shown(shortName));
  }
  const std::size_t equals = written.find('=');
  if (optopt == 0) return Say<Msg::UnknownOption>(Shown(written.substr(0, equals)));
  return equals != std::string_view::npos ? Say<Msg::TakesNoValue>(LongName(optopt))
                                          : Say<Msg::NeedsValue>(LongName(optopt));
}

bool TakeCharset(std::string_view value, CsvOptions& csv) {
  if (CsvCharsetNamed(value, csv.charset)) return true;
  UsageError(Say<Msg::UnknownCharset>(VisibleText(value)));
  return false;
}

bool TakeSeparator(std::string_view value, CsvOptions& csv) {
  if (CsvSeparatorNamed(value, csv.separator)) return true;
  UsageError(Say<Msg::UnusableSeparator>(VisibleText(value)));
  return false;
}

// A field named by an option's value, into field; false, with the usage error told, for none.
bool TakeField(std::string_view value, std::optional<std::size_t>& field) {
  field = FieldNamed(value);
  if (!field) UsageError(Say<Msg::UnknownField>(Shown(value)));
  return field.has_value();
}

// --where FIELD=TEXT, split at the first "=".
bool TakeCondition(std::string_view value, std::vector<Condition>& where) {
  const std::size_t equals = value.find('=');
  if (equals == std::string_view::npos) {
    UsageError(Say<Msg::NotCondition>(Shown(value)));
    return false;
  }
  std::optional<std::size_t> field;
  if (!TakeField(value.substr(0, equals), field)) return false;
  Condition condition{*field, {}};
  const std::optional<std::string> refused = RefusedValue(
      value.substr(equals + 1), condition.text, "--where", kColumns[*field].title, SIZE_MAX);
  if (refused) {
    UsageError(*refused);
    return false;
  }
  where.push_back(std::move(condition));
  return true;
}

bool TakeFormat(std::string_view value, Format& format) {
  constexpr std::pair<std::string_view, Format> kFormats[] = {{"lines", Format::Lines},
                                                              {"table", Format::Table},
                                                              {"tsv", Format::Tsv},
                                                              {"json", Format::Json}};
  for (const auto& [name, known] : kFormats)
    if (EqualIgnoringAsciiCase(value, name)) {
      format = known;
      return true;
    }
  UsageError(Say<Msg::UnknownFormat>(Shown(value)));
  return false;
}

// --wait: whole seconds, as many as a time of the steady clock can be put off by.
bool TakeWait(std::string_view value, std::chrono::seconds& wait) {
  std::uint32_t seconds = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  if (value.empty() || error != std::errc{} || end != value.data() + value.size()) {
    UsageError(Say<Msg::BadWait>(Shown(value)));
    return false;
  }
  wait = std::chrono::seconds{seconds};
  return true;
}

// A file name, which the system takes only when it has one character at least.
bool TakeFileName(std::string_view value, std::string& name) {
  if (value.empty()) {
    UsageError(Say<Msg::NeedsValue>(LongName(static_cast<int>(Opt::Output))));
    return false;
  }
  name = value;
  return true;
}

// An option into the request, with its value where it takes one; false, with the usage error
// told, when the value is none of the option's.
bool Take(Opt id, const char* value, Request& request) {
  switch (id) {
    case Opt::Output:
      return TakeFileName(value, request.output);
    case Opt::Charset:
      return TakeCharset(value, request.csv);
    case Opt::Separator:
      return TakeSeparator(value, request.csv);
    case Opt::Excel:
      request.csv.excel = true;
      return true;
    case Opt::Where:
      return TakeCondition(value, request.where);
    case Opt::Sort:
      return TakeField(value, request.sortField);
    case Opt::Reverse:
      request.reverse = true;
      return true;
    case Opt::Format:
      return TakeFormat(value, request.format);
    case Opt::By:
      return TakeField(value, request.byField);
    case Opt::Wait:
      return TakeWait(value, request.wait);
    case Opt::Help:
    case Opt::Version:
      return true;
  }
  return true;
}

// False, with the usage error told, on an option that is none of the program's.
bool ParseArguments(std::vector<std::string>& arguments, Parsed& parsed) {
  static const GetoptTable table;
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(arguments.size());
  // Each run parses afresh: 0 makes getopt start over, on glibc and MinGW-w64 alike.
  optind = 0;
  opterr = 0;
  for (int id; (id = getopt_long(argc, argv.data(), table.shortOptions.c_str(),
                                 table.longOptions.data(), nullptr)) != -1;) {
    if (id == '?' || id == ':') {
      UsageError(OptionError(id, argv[static_cast<std::size_t>(optind - 1)]));
      return false;
    }
    parsed.given.push_back(static_cast<Opt>(id));
    if (!Take(static_cast<Opt>(id), optarg, parsed.request)) return false;
  }
  parsed.request.operands.assign(argv.begin() + optind, argv.end() - 1);
  return true;
}

bool Given(const Parsed& parsed, Opt id) {
  return std::find(parsed.given.begin(), parsed.given.end(), id) != parsed.given.end();
}

int Run(const Parsed& parsed) {
  if (Given(parsed, Opt::Help)) return Print(Say<Msg::Help>());
  if (Given(parsed, Opt::Version))
    return Print("workreg " WORKREG_VERSION "\nCopyright (C) 2026 the workreg developers\n" +
                 Say<Msg::License>() + "\n");
  const std::vector<std::string>& operands = parsed.request.operands;
  if (operands.empty()) return UsageError(Say<Msg::NoCommand>());
  const std::string& name = operands[0];
  const Command* command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                        [&](const Command& c) { return c.name == name; });
  if (command == std::end(kCommands)) return UsageError(Say<Msg::UnknownCommand>(Shown(name)));
  for (Opt id : parsed.given) {
    const auto& takers = EntryOf(static_cast<int>(id)).commands;
    if (std::find(takers.begin(), takers.end(), name) == takers.end())
      return UsageError(Say<Msg::ForeignOption>(LongName(static_cast<int>(id)), name));
  }
  const std::size_t given = operands.size() - 1;
  if (given < command->fewestOperands)
    return UsageError(Say<Msg::MissingOperand>(name, command->operands()));
  if (given > command->mostOperands)
    return UsageError(Say<Msg::ExtraOperand>(Shown(operands[command->mostOperands + 1])));
  return command->run(parsed.request);
}

}  // namespace

bool OpensInTheMenu(const std::string& argument) {
  const bool command = std::any_of(std::begin(kCommands), std::end(kCommands),
                                   [&](const Command& c) { return c.name == argument; });
  return !command && !argument.starts_with('-') && Files().fileId(argument.c_str()).known;
}

int RunCommandLine(std::vector<std::string> arguments) try {
  UseLanguage(UserReadsRussian() ? Language::Russian : Language::English);
  Parsed parsed;
  if (!ParseArguments(arguments, parsed)) return kFailed;
  return Run(parsed);
} catch (const std::bad_alloc&) {
  // Every file is written whole or not at all, and no write is left to do once it is.
  Complain(Say<Msg::OutOfMemory>());
  return kFailed;
}

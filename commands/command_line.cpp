// The command line: the options parsed by the system's getopt_long after the option table, the
// command that the first operand names, and its operands counted before it runs.
#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "charset/charset.hpp"
#include "commands/arguments.hpp"
#include "commands/command_table.hpp"
#include "commands/commands.hpp"
#include "commands/messages.hpp"
#include "commands/query.hpp"
#include "commands/report.hpp"
#include "commands/request.hpp"
#include "listfile/backup.hpp"
#include "platform/files.hpp"
#include "platform/locale.hpp"
#include "platform/text_streams.hpp"
#include "records/fields.hpp"

namespace {

// What the arguments asked for: the request, and the options given, to be checked against the
// command.
struct Parsed {
  Request request;
  std::vector<Opt> given;
  // As given, to be made a Backup once every option is in: -b, -S and --backup=CONTROL.
  bool backupAsked = false;
  std::optional<std::string> backupControl;
  std::optional<std::string> suffix;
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
    constexpr int kHasArg[] = {no_argument, required_argument, optional_argument};
    for (const OptionEntry& entry : kOptionTable) {
      const int id = static_cast<int>(entry.id);
      longOptions.push_back({entry.name, kHasArg[static_cast<int>(entry.value)], nullptr, id});
      if (entry.shortName)
        shortOptions += entry.value == Value::Required ? std::string{entry.shortName, ':'}
                                                       : std::string{entry.shortName};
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
                         : Say<Msg::UnknownOption>(QuotedName(shortName));
  }
  const std::size_t equals = written.find('=');
  if (optopt == 0) return Say<Msg::UnknownOption>(QuotedName(written.substr(0, equals)));
  return equals != std::string_view::npos ? Say<Msg::TakesNoValue>(LongName(optopt))
                                          : Say<Msg::NeedsValue>(LongName(optopt));
}

// Every short option of the program is an ASCII letter: a "-1" of "-100", or the first byte of
// "-ремонт", can only be part of a value meant as an operand. optopt tells, since the argument
// that getopt is inside of is not always the one before optind; it is 0 for an unknown long
// option, past a byte for a known one, and a char's value, of either sign, for a short one.
bool RefusedAValue(int status) {
  return status == '?' && optopt != 0 && optopt < 0x100 && !IsAsciiLetter(optopt);
}

void RefuseOption(int status, std::string_view written) {
  const std::string refused = OptionError(status, written);
  if (!RefusedAValue(status)) {
    UsageError(refused);
    return;
  }
  Complain(refused);
  UsageError(Say<Msg::OperandAfterDashes>());
}

bool TakeCharset(std::string_view value, CsvOptions& csv) {
  if (CsvCharsetNamed(value, csv.charset)) return true;
  UsageError(Say<Msg::UnknownCharset>(TextForMessage(value)));
  return false;
}

bool TakeSeparator(std::string_view value, CsvOptions& csv) {
  if (CsvSeparatorNamed(value, csv.separator)) return true;
  UsageError(Say<Msg::UnusableSeparator>(TextForMessage(value)));
  return false;
}

// --wait's seconds, digits alone; beyond kMostWait a wait would outlast any holder and could
// run the clock's count over.
bool TakeWait(std::string_view value, std::chrono::seconds& wait) {
  constexpr std::int64_t kMostWait = 1'000'000'000;
  std::int64_t seconds = 0;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, seconds);
  if (value.empty() || value.front() == '-' || error != std::errc{} || stop != end ||
      seconds > kMostWait) {
    UsageError(Say<Msg::NotSeconds>(QuotedName(value)));
    return false;
  }
  wait = std::chrono::seconds{seconds};
  return true;
}

// A field named by an option's value, into field; false, with the usage error told, for none.
bool TakeField(std::string_view value, std::optional<std::size_t>& field) {
  field = FieldNamed(value);
  if (!field) UsageError(Say<Msg::UnknownField>(QuotedName(value)));
  return field.has_value();
}

bool TakeCondition(std::string_view value, std::vector<Condition>& where) {
  std::string refusal;
  const std::optional<Condition> condition = ConditionFrom(value, refusal);
  if (!condition) {
    UsageError(refusal);
    return false;
  }
  where.push_back(*condition);
  return true;
}

// A --sort field after those given before it.
bool TakeSortField(std::string_view value, std::vector<std::size_t>& fields) {
  std::optional<std::size_t> field;
  if (!TakeField(value, field)) return false;
  fields.push_back(*field);
  return true;
}

template <class Known, std::size_t N>
bool TakeNamed(std::string_view value, const std::pair<std::string_view, Known> (&formats)[N],
               Known& format) {
  for (const auto& [name, known] : formats)
    if (EqualIgnoringAsciiCase(value, name)) {
      format = known;
      return true;
    }
  return false;
}

// --format's value as the command takes it, known only once the command is; false, with the
// usage error told, for a value that is none of its formats.
bool TakeFormat(std::string_view command, Request& request) {
  if (!request.formatName) return true;
  const std::string& value = *request.formatName;
  if (command != "export") {
    if (TakeNamed(value, kFormatNames, request.format)) return true;
    UsageError(Say<Msg::UnknownFormat>(QuotedName(value)));
    return false;
  }
  ExportFormat format{};
  if (!TakeNamed(value, kExportFormatNames, format)) {
    UsageError(Say<Msg::UnknownExportFormat>(QuotedName(value)));
    return false;
  }
  request.exportFormat = format;
  return true;
}

// A file name, or a part of one, which the system takes only when it has one character at least.
bool TakeFileName(Opt id, std::string_view value, std::string& name) {
  if (value.empty()) {
    UsageError(Say<Msg::NeedsValue>(LongName(static_cast<int>(id))));
    return false;
  }
  name = value;
  return true;
}

// The kind of backup named by an option's value or the environment's, where told.
bool TakeBackupControl(std::string_view value, const std::string& where, BackupControl& control) {
  const std::optional<BackupControl> named = BackupControlNamed(value);
  if (!named) {
    UsageError(Say<Msg::UnknownBackup>(where, QuotedName(value)));
    return false;
  }
  control = *named;
  return true;
}

// The backup as cp makes it: none unless -b, --backup or -S asks for one; its kind from
// --backup=CONTROL, else from VERSION_CONTROL, else existing; a simple backup's suffix from -S,
// else from SIMPLE_BACKUP_SUFFIX where that is a file name's part, else "~".
bool TakeBackup(const Parsed& parsed, Backup& backup) {
  if (!parsed.backupAsked) return true;
  const char* fromEnvironment = std::getenv("SIMPLE_BACKUP_SUFFIX");
  if (parsed.suffix)
    backup.suffix = *parsed.suffix;
  else if (fromEnvironment && *fromEnvironment && !std::strchr(fromEnvironment, '/'))
    backup.suffix = fromEnvironment;
  const char* versionControl = std::getenv("VERSION_CONTROL");
  backup.control = BackupControl::Existing;
  if (parsed.backupControl)
    return TakeBackupControl(*parsed.backupControl, "--backup", backup.control);
  if (versionControl && *versionControl)
    return TakeBackupControl(versionControl, "VERSION_CONTROL", backup.control);
  return true;
}

// An option into the request, with its value where it takes one; false, with the usage error
// told, when the value is none of the option's.
bool Take(Opt id, const char* value, Parsed& parsed) {
  Request& request = parsed.request;
  switch (id) {
    case Opt::Output:
      return TakeFileName(id, value, request.output);
    case Opt::Backup:
      parsed.backupAsked = true;
      if (value) parsed.backupControl = value;
      return true;
    case Opt::Suffix:
      parsed.backupAsked = true;
      parsed.suffix.emplace();
      return TakeFileName(id, value, *parsed.suffix);
    case Opt::Charset:
      return TakeCharset(value, request.csv);
    case Opt::Separator:
      return TakeSeparator(value, request.csv);
    case Opt::Excel:
      request.csv.excel = true;
      return true;
    case Opt::Append:
      request.append = true;
      return true;
    case Opt::IgnoreUnknown:
      request.csv.ignoreUnknown = true;
      return true;
    case Opt::Where:
      return TakeCondition(value, request.where);
    case Opt::Sort:
      return TakeSortField(value, request.sortFields);
    case Opt::Reverse:
      request.reverse = true;
      return true;
    case Opt::Format:
      request.formatName = value;
      return true;
    case Opt::Sheet:
      request.sheet = NameAsUtf8(value);
      return true;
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
      RefuseOption(id, argv[static_cast<std::size_t>(optind - 1)]);
      return false;
    }
    parsed.given.push_back(static_cast<Opt>(id));
    if (!Take(static_cast<Opt>(id), optarg, parsed)) return false;
  }
  parsed.request.operands.assign(argv.begin() + optind, argv.end() - 1);
  return TakeBackup(parsed, parsed.request.backup);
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
  const CommandEntry* command =
      std::find_if(std::begin(kCommands), std::end(kCommands),
                   [&](const CommandEntry& entry) { return entry.name == name; });
  // A lone name may have been meant as a list file for the menu, which did not find it.
  if (command == std::end(kCommands) && operands.size() == 1 && parsed.given.empty())
    return UsageError(Say<Msg::NeitherCommandNorFile>(QuotedName(name)));
  if (command == std::end(kCommands)) return UsageError(Say<Msg::UnknownCommand>(QuotedName(name)));
  for (Opt id : parsed.given)
    if (std::ranges::find(command->options, id) == command->options.end())
      return UsageError(Say<Msg::ForeignOption>(LongName(static_cast<int>(id)), name));
  const std::size_t given = operands.size() - 1;
  if (given < command->fewestOperands)
    return UsageError(Say<Msg::MissingOperand>(name, command->operands()));
  if (given > command->mostOperands)
    return UsageError(Say<Msg::ExtraOperand>(QuotedName(operands[command->mostOperands + 1])));
  Request request = parsed.request;
  if (!TakeFormat(name, request)) return kFailed;
  return command->run(request);
}

}  // namespace

bool OpensInTheMenu(const std::string& argument) {
  const bool command =
      std::any_of(std::begin(kCommands), std::end(kCommands),
                  [&](const CommandEntry& entry) { return entry.name == argument; });
  return !command && !argument.starts_with('-') && Files().fileId(argument.c_str()).known;
}

int MenuOutputFailed(int cause) {
  UseLanguage(UserReadsRussian() ? Language::Russian : Language::English);
  Complain(Say<Msg::WriteFailedBecause>(Say<Msg::StandardOutput>(), SystemErrorText(cause)));
  return kFailed;
}

namespace {

// What the end of a run that ran out of memory takes: its bad_alloc and its message, a few
// hundred bytes, with room to spare.
constexpr std::size_t kReserveSize = std::size_t{8} << 10;
void* reserve = nullptr;

// operator new's last resort: the reserve is given back, once, so that the allocation can be
// tried again and, failing, throw a bad_alloc that can itself be allocated.
void GiveBackReserve() {
  std::free(std::exchange(reserve, nullptr));
  std::set_new_handler(nullptr);
}

[[noreturn]] void EndWithoutMessage() {
  std::_Exit(kFailed);
}

}  // namespace

bool SetMemoryAside() {
  reserve = std::malloc(kReserveSize);
  if (reserve) {
    std::set_new_handler(GiveBackReserve);
    return true;
  }
  OutOfMemory();
  return false;
}

int OutOfMemory() {
  // Nothing is left to give back: where even the message finds no memory, the program ends
  // without it, rather than abort on an exception that cannot be thrown.
  std::set_new_handler(EndWithoutMessage);
  UseLanguage(UserReadsRussian() ? Language::Russian : Language::English);
  // Every file is written whole or not at all, and no write is left to do once it is.
  Complain(Say<Msg::OutOfMemory>());
  return kFailed;
}

int RunCommandLine(std::vector<std::string> arguments) try {
  UseLanguage(UserReadsRussian() ? Language::Russian : Language::English);
  Parsed parsed;
  if (!ParseArguments(arguments, parsed)) return kFailed;
  return Run(parsed);
} catch (const std::bad_alloc&) {
  return OutOfMemory();
}

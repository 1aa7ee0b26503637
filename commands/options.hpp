// The command line's options, in one table: what the parser, the check of which command takes
// which option, and the help all go by.
#pragma once

#include <array>
#include <string_view>

enum class Opt {
  Help = 'h',
  Version = 'V',
  Output = 'o',
  Backup = 'b',
  Suffix = 'S',
  Excel = 0x100,
  Charset,
  Separator,
  Where = 0x200,
  Sort,
  Reverse,
  Format,
  By,
  Append = 0x300,
  IgnoreUnknown,
};

// Whether an option takes a value; an optional one only after "=" of its long name, as GNU
// tools take one.
enum class Value { None, Required, Optional };

struct OptionEntry {
  Opt id;
  char shortName;  // after "-"; '\0' for none; never with an optional value
  Value value;
  const char* name;  // the long name, after "--"
  // The commands that take it; none listed: it stands for itself, with any command or none.
  std::array<std::string_view, 5> commands;
};

// The commands that replace a list file, or a CSV, and so make backups.
inline constexpr std::array<std::string_view, 5> kReplacingCommands = {"add", "set", "delete",
                                                                       "import", "export"};

inline constexpr OptionEntry kOptionTable[] = {
    {Opt::Help, 'h', Value::None, "help", {}},
    {Opt::Version, 'V', Value::None, "version", {}},
    {Opt::Output, 'o', Value::Required, "output", {"export"}},
    {Opt::Backup, 'b', Value::Optional, "backup", kReplacingCommands},
    {Opt::Suffix, 'S', Value::Required, "suffix", kReplacingCommands},
    {Opt::Excel, '\0', Value::None, "excel", {"export", "import"}},
    {Opt::Charset, '\0', Value::Required, "charset", {"import"}},
    {Opt::Separator, '\0', Value::Required, "separator", {"import"}},
    {Opt::Where, '\0', Value::Required, "where", {"list", "total", "export"}},
    {Opt::Sort, '\0', Value::Required, "sort", {"list"}},
    {Opt::Reverse, '\0', Value::None, "reverse", {"list"}},
    {Opt::Format, '\0', Value::Required, "format", {"list", "total"}},
    {Opt::By, '\0', Value::Required, "by", {"total"}},
    {Opt::Append, '\0', Value::None, "append", {"import"}},
    {Opt::IgnoreUnknown, '\0', Value::None, "ignore-unknown", {"import"}},
};

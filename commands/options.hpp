// The command line's options, in one table: what the parser, the check of which command takes
// which option, and the help all go by.
#pragma once

#include <array>
#include <string_view>

enum class Opt {
  Help = 'h',
  Version = 'V',
  Output = 'o',
  Excel = 0x100,
  Charset,
  Separator,
  Where = 0x200,
  Sort,
  Reverse,
  Format,
  By,
  Wait = 0x300,
};

struct OptionEntry {
  Opt id;
  char shortName;  // after "-"; '\0' for none
  bool takesValue;
  const char* name;  // the long name, after "--"
  // The commands that take it; none listed: it stands for itself, with any command or none.
  std::array<std::string_view, 4> commands;
};

inline constexpr OptionEntry kOptionTable[] = {
    {Opt::Help, 'h', false, "help", {}},
    {Opt::Version, 'V', false, "version", {}},
    {Opt::Output, 'o', true, "output", {"export"}},
    {Opt::Excel, '\0', false, "excel", {"export", "import"}},
    {Opt::Charset, '\0', true, "charset", {"import"}},
    {Opt::Separator, '\0', true, "separator", {"import"}},
    {Opt::Where, '\0', true, "where", {"list"}},
    {Opt::Sort, '\0', true, "sort", {"list"}},
    {Opt::Reverse, '\0', false, "reverse", {"list"}},
    {Opt::Format, '\0', true, "format", {"list", "total"}},
    {Opt::By, '\0', true, "by", {"total"}},
    {Opt::Wait, '\0', true, "wait", {"add", "set", "delete", "import"}},
};

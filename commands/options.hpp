// The command line's options, in one table: what the parser, the check of which command takes
// which option, and the help all go by.
#pragma once

#include <array>
#include <string_view>

enum class Opt { Help = 'h', Version = 'V', Output = 'o', Excel = 0x100, Charset, Separator };

struct OptionSpec {
  Opt id;
  const char* name;  // the long name, after "--"
  char shortName;    // after "-"; '\0' for none
  bool takesValue;
  // The commands that take it; none listed: it stands for itself, with any command or none.
  std::array<std::string_view, 4> commands;
};

inline constexpr OptionSpec kOptionTable[] = {
    {Opt::Help, "help", 'h', false, {}},
    {Opt::Version, "version", 'V', false, {}},
    {Opt::Output, "output", 'o', true, {"export"}},
    {Opt::Excel, "excel", '\0', false, {"export", "import"}},
    {Opt::Charset, "charset", '\0', true, {"import"}},
    {Opt::Separator, "separator", '\0', true, {"import"}},
};

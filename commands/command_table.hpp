// The command line's commands and options, in one table each: what the parser, the check of
// which command takes which option, and the count of operands go by. The help (messages_*),
// both manual pages (doc/) and the bash completion (completion/workreg.bash) are written by
// hand and checked against these tables by command_table_test.cpp.
//
// To add an option: an Opt, a row in kOptionTable, the commands' rows that take it, its value
// taken in command_line.cpp's Take. To add a command: a row in kCommands and its function in
// request.hpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "commands/messages.hpp"
#include "commands/request.hpp"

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
};

struct OptionEntry {
  Opt id;
  char shortName;  // after "-"; '\0' for none
  bool takesValue;
  const char* name;  // the long name, after "--"
};

inline constexpr OptionEntry kOptionTable[] = {
    {Opt::Help, 'h', false, "help"},
    {Opt::Version, 'V', false, "version"},
    {Opt::Output, 'o', true, "output"},
    {Opt::Excel, '\0', false, "excel"},
    {Opt::Charset, '\0', true, "charset"},
    {Opt::Separator, '\0', true, "separator"},
    {Opt::Where, '\0', true, "where"},
    {Opt::Sort, '\0', true, "sort"},
    {Opt::Reverse, '\0', false, "reverse"},
    {Opt::Format, '\0', true, "format"},
    {Opt::By, '\0', true, "by"},
};

// The options that a command takes beside --help and --version, which stand for themselves with
// any command or none.
inline constexpr Opt kListOptions[] = {Opt::Where, Opt::Sort, Opt::Reverse, Opt::Format};
inline constexpr Opt kTotalOptions[] = {Opt::By, Opt::Format};
inline constexpr Opt kExportOptions[] = {Opt::Excel, Opt::Output};
inline constexpr Opt kImportOptions[] = {Opt::Excel, Opt::Charset, Opt::Separator};

inline constexpr std::size_t kAnyNumber = SIZE_MAX;

struct CommandEntry {
  std::string_view name;
  std::string (*operands)();  // as the usage writes them
  std::size_t fewestOperands;
  std::size_t mostOperands;
  std::span<const Opt> options;
  int (*run)(const Request&);
};

inline constexpr CommandEntry kCommands[] = {
    {"list", Say<Msg::FilesOperand>, 1, kAnyNumber, kListOptions, ListCommand},
    {"check", Say<Msg::FilesOperand>, 1, kAnyNumber, {}, CheckCommand},
    {"total", Say<Msg::FilesOperand>, 1, kAnyNumber, kTotalOptions, TotalCommand},
    {"add", Say<Msg::AddOperands>, 6, 6, {}, AddCommand},
    {"delete", Say<Msg::DeleteOperands>, 2, kAnyNumber, {}, DeleteCommand},
    {"set", Say<Msg::SetOperands>, 3, kAnyNumber, {}, SetCommand},
    {"export", Say<Msg::FileOperand>, 1, 1, kExportOptions, ExportCommand},
    {"import", Say<Msg::CsvAndFileOperands>, 2, 2, kImportOptions, ImportCommand},
};

// The names --format takes, in any case. A new format is a Format, its name here and its writing
// in formats.cpp.
inline constexpr std::pair<std::string_view, Format> kFormatNames[] = {{"lines", Format::Lines},
                                                                       {"table", Format::Table},
                                                                       {"tsv", Format::Tsv},
                                                                       {"json", Format::Json}};

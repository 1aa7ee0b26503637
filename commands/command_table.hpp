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
  Backup = 'b',
  Suffix = 'S',
  Excel = 0x100,
  Charset,
  Separator,
  Sheet,
  Where = 0x200,
  Sort,
  Reverse,
  Format,
  By,
  Append = 0x300,
  IgnoreUnknown,
  Wait = 0x400,
};

// Whether an option takes a value; an optional one only after "=" of its long name, as GNU
// tools take one.
enum class Value { None, Required, Optional };

struct OptionEntry {
  Opt id;
  char shortName;  // after "-"; '\0' for none; never with an optional value
  Value value;
  const char* name;  // the long name, after "--"
};

inline constexpr OptionEntry kOptionTable[] = {
    {Opt::Help, 'h', Value::None, "help"},
    {Opt::Version, 'V', Value::None, "version"},
    {Opt::Output, 'o', Value::Required, "output"},
    {Opt::Backup, 'b', Value::Optional, "backup"},
    {Opt::Suffix, 'S', Value::Required, "suffix"},
    {Opt::Excel, '\0', Value::None, "excel"},
    {Opt::Charset, '\0', Value::Required, "charset"},
    {Opt::Separator, '\0', Value::Required, "separator"},
    {Opt::Sheet, '\0', Value::Required, "sheet"},
    {Opt::Where, '\0', Value::Required, "where"},
    {Opt::Sort, '\0', Value::Required, "sort"},
    {Opt::Reverse, '\0', Value::None, "reverse"},
    {Opt::Format, '\0', Value::Required, "format"},
    {Opt::By, '\0', Value::Required, "by"},
    {Opt::Append, '\0', Value::None, "append"},
    {Opt::IgnoreUnknown, '\0', Value::None, "ignore-unknown"},
    {Opt::Wait, '\0', Value::Required, "wait"},
};

// The options that a command takes beside --help and --version, which stand for themselves with
// any command or none. Every command that replaces a file makes backups of it, and every one
// that changes a list file waits for its hold.
inline constexpr Opt kListOptions[] = {Opt::Where, Opt::Sort, Opt::Reverse, Opt::Format};
inline constexpr Opt kTotalOptions[] = {Opt::Where, Opt::By, Opt::Format};
inline constexpr Opt kEditOptions[] = {Opt::Backup, Opt::Suffix, Opt::Wait};
inline constexpr Opt kExportOptions[] = {Opt::Where,  Opt::Excel,  Opt::Format,
                                         Opt::Output, Opt::Backup, Opt::Suffix};
inline constexpr Opt kImportOptions[] = {Opt::Excel,  Opt::Charset, Opt::Separator,
                                         Opt::Sheet,  Opt::Append,  Opt::IgnoreUnknown,
                                         Opt::Backup, Opt::Suffix,  Opt::Wait};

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
    {"add", Say<Msg::AddOperands>, 6, 6, kEditOptions, AddCommand},
    {"delete", Say<Msg::DeleteOperands>, 2, kAnyNumber, kEditOptions, DeleteCommand},
    {"set", Say<Msg::SetOperands>, 3, kAnyNumber, kEditOptions, SetCommand},
    {"export", Say<Msg::FileOperand>, 1, 1, kExportOptions, ExportCommand},
    {"import", Say<Msg::CsvAndFileOperands>, 2, 2, kImportOptions, ImportCommand},
};

// The names --format takes, in any case. A new format is a Format, its name here and its writing
// in formats.cpp.
inline constexpr std::pair<std::string_view, Format> kFormatNames[] = {{"lines", Format::Lines},
                                                                       {"table", Format::Table},
                                                                       {"tsv", Format::Tsv},
                                                                       {"json", Format::Json}};
// The names export's --format takes, in any case.
inline constexpr std::pair<std::string_view, ExportFormat> kExportFormatNames[] = {
    {"csv", ExportFormat::Csv}, {"xlsx", ExportFormat::Xlsx}, {"ods", ExportFormat::Ods}};

// The command line's cases: the arguments, the files in the folder before, and what is expected
// on each stream, of the exit status and of the files after, in English and in Russian. The
// unit tests run them in-process; command_line_tests runs them as processes, under wine too.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "commands/messages.hpp"
#include "tests/support/outcome.hpp"

// The same in both languages, or each its own.
struct Localized {
  std::string english;
  std::string russian;
  Localized(const char* both = "") : english(both), russian(both) {}
  Localized(std::string both) : english(both), russian(std::move(both)) {}
  Localized(std::string en, std::string ru) : english(std::move(en)), russian(std::move(ru)) {}
  const std::string& In(Language language) const {
    return language == Language::Russian ? russian : english;
  }
};

// FileSet by name, relative to the case's folder, with their bytes.
using FileSet = std::vector<std::pair<std::string, std::string>>;

struct CommandCase {
  const char* name;
  std::vector<std::string> arguments;
  FileSet placed = {};
  Localized out = {};
  Localized err = {};
  int status = 0;
  FileSet after = {};                    // what these files hold afterwards
  std::vector<std::string> absent = {};  // names that must not exist afterwards
  std::string input = {};
  std::string outputInto = {};  // a file of the folder that standard output is appended to
  bool csvOut = false;  // standard output is a CSV or a workbook, byte for byte on every system
  // Run as a process by the native build's test too, which otherwise leaves the table to the
  // in-process run: the program itself parses its arguments, writes to each stream and ends
  // with each status. Under wine every case runs as a process.
  bool runsAsProcess = false;
  // The verdict rests on a local disk's own locks, which the Windows build does not trust (it
  // judges a holder on another machine by its refreshes alone): not run under wine.
  bool trustsLocalLocks = false;
};

extern const std::vector<CommandCase> kCommandCases;

// Runs the case's arguments in folder, in the language, on the case's input.
using CaseRunner = Outcome (*)(const std::filesystem::path& folder, const CommandCase& c,
                               Language language);

// An expected error message may hold the system's own words for an error, as a marker
// ("{ENOENT}"): the C library's, in the case's language, or, where the system is not the C
// library (wine's messages are not even Windows'), any words.
enum class SystemWords { CLibrary, Any };

// Places the case's files in a fresh folder, runs it there and checks everything it expects.
void CheckCase(const CommandCase& c, Language language, CaseRunner run,
               SystemWords words = SystemWords::CLibrary);
// LOCPATH holding a ru_RU.UTF-8 locale made for the tests, or empty when none could be made.
const std::string& RussianLocalePath();
void PlaceFiles(const std::filesystem::path& folder, const FileSet& files);

// FileSet of the cases, for the tests around them.
extern const std::string kBrick;
extern const std::string kWorks;
extern const std::string kBrickLine;
extern const std::string kPlasterLine;
extern const std::string kHeader;
extern const std::string kWorksCsv;

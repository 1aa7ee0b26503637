// The command line in-process: the cases of command_cases.cpp on real files in a folder of each
// case's own, its streams in memory; which language the environment asks for; the texts'
// catalogues; and every option where a user looks for it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_table.hpp"
#include "commands/commands.hpp"
#include "commands/messages.hpp"
#include "platform/files.hpp"
#include "records/records.hpp"
#include "tests/command_cases.hpp"
#include "tests/support/files.hpp"
#include "tests/support/memory_streams.hpp"

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 4> kLanguageVariables = {"LANGUAGE", "LC_ALL", "LC_MESSAGES",
                                                           "LANG"};

// The language variables as a case sets them, and back as they were afterwards.
class LanguageEnvironment {
 public:
  using Settings = std::vector<std::pair<const char*, const char*>>;
  explicit LanguageEnvironment(const Settings& set) {
    for (std::size_t k = 0; k < kLanguageVariables.size(); ++k) {
      const char* value = getenv(kLanguageVariables[k]);
      if (value) saved_[k] = value;
      unsetenv(kLanguageVariables[k]);
    }
    for (const auto& [name, value] : set)
      setenv(name, value, 1);
  }
  ~LanguageEnvironment() {
    for (std::size_t k = 0; k < kLanguageVariables.size(); ++k) {
      if (saved_[k])
        setenv(kLanguageVariables[k], saved_[k]->c_str(), 1);
      else
        unsetenv(kLanguageVariables[k]);
    }
  }
  LanguageEnvironment(const LanguageEnvironment&) = delete;
  LanguageEnvironment& operator=(const LanguageEnvironment&) = delete;

 private:
  std::array<std::optional<std::string>, kLanguageVariables.size()> saved_;
};

class CurrentFolder {
 public:
  explicit CurrentFolder(const fs::path& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~CurrentFolder() { fs::current_path(previous_); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  fs::path previous_;
};

Outcome RunInProcess(const std::vector<std::string>& arguments, const std::string& input = {}) {
  memory_streams::Reset(input);
  UseFileStore(kSystemFiles);
  std::vector<std::string> words = {"workreg"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  const int status = RunCommandLine(words);
  return {memory_streams::Output(), memory_streams::Error(), status};
}

// The process's standard output appended to a file for as long as it lives, as far as the
// system can tell: what the command writes goes to the streams in memory all the same.
class OutputInto {
 public:
  explicit OutputInto(const fs::path& file) : kept_(dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    const int fd = open(file.c_str(), O_WRONLY | O_APPEND);
    dup2(fd, STDOUT_FILENO);
    close(fd);
  }
  ~OutputInto() {
    dup2(kept_, STDOUT_FILENO);
    close(kept_);
  }
  OutputInto(const OutputInto&) = delete;
  OutputInto& operator=(const OutputInto&) = delete;

 private:
  int kept_;
};

Outcome RunCaseInProcess(const fs::path& folder, const CommandCase& c, Language language) {
  const char* locale = language == Language::Russian ? "ru_RU.UTF-8" : "C";
  LanguageEnvironment environment(LanguageEnvironment::Settings{{"LC_ALL", locale}});
  // Where the system's words for an error come from, in Russian.
  setenv("LOCPATH", RussianLocalePath().c_str(), 1);
  CurrentFolder inFolder(folder);
  if (c.outputInto.empty()) return RunInProcess(c.arguments, c.input);
  OutputInto into(c.outputInto);
  return RunInProcess(c.arguments, c.input);
}

TEST(CommandLine, CasesInEnglish) {
  for (const CommandCase& c : kCommandCases) {
    SCOPED_TRACE(c.name);
    CheckCase(c, Language::English, RunCaseInProcess);
  }
}

TEST(CommandLine, CasesInRussian) {
  for (const CommandCase& c : kCommandCases) {
    SCOPED_TRACE(c.name);
    CheckCase(c, Language::Russian, RunCaseInProcess);
  }
}

// A FIFO with no process at its other end is told as that, not in the system's words for it,
// which name no device the user has.
TEST(CommandLine, AFifoAloneAtItsEndIsToldSo) {
  TempDir folder;
  PlaceFiles(folder.path, {{"works.dat", kWorks}});
  ASSERT_EQ(mkfifo((folder.path / "fifo").c_str(), 0600), 0);
  LanguageEnvironment environment(LanguageEnvironment::Settings{{"LC_ALL", "C"}});
  CurrentFolder inFolder(folder.path);
  const struct {
    std::vector<std::string> arguments;
    const char* err;
  } cases[] = {
      {{"list", "fifo"}, "workreg: 'fifo': a FIFO that no process writes to\n"},
      {{"export", "-o", "fifo", "works.dat"}, "workreg: 'fifo': a FIFO that no process reads\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const Outcome outcome = RunInProcess(c.arguments);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.status, 2);
  }
}

// A device that never ends is read only as far as a load reads, and more than a load takes is
// told without a count.
TEST(CommandLine, ReadsOfADeviceThatNeverEndsEnd) {
  LanguageEnvironment environment(LanguageEnvironment::Settings{{"LC_ALL", "C"}});
  const std::string told = "'/dev/zero': more than 99 records: a load does not read those past 99";
  const Outcome listed = RunInProcess({"list", "/dev/zero"});
  EXPECT_EQ(listed.err, "workreg: " + told + "\n");
  EXPECT_EQ(listed.status, 0);
  const Outcome checked = RunInProcess({"check", "/dev/zero"});
  EXPECT_EQ(checked.out, told + "\n'/dev/zero': 99 records, 1 problem\n");
  EXPECT_EQ(checked.status, 1);
  const Outcome exported = RunInProcess({"export", "/dev/zero"});
  EXPECT_EQ(exported.err, "workreg: " + told + "\n");
  EXPECT_EQ(exported.status, 0);
}

// The arguments run in-process, the process's own standard input being file; the streams are
// in memory as ever, input on standard input.
Outcome RunOnStandardInput(const char* file, const std::vector<std::string>& arguments,
                           const std::string& input) {
  const int opened = open(file, O_RDONLY);
  const int saved = dup(STDIN_FILENO);
  dup2(opened, STDIN_FILENO);
  const Outcome outcome = RunInProcess(arguments, input);
  dup2(saved, STDIN_FILENO);
  close(saved);
  close(opened);
  return outcome;
}

// What the table of cases cannot hold: a file named through links, and standard input that is
// the file itself.
TEST(CommandLine, ExportAndImportNeverWriteOverTheirInput) {
  TempDir folder;
  CurrentFolder inFolder(folder.path);
  LanguageEnvironment environment(LanguageEnvironment::Settings{{"LC_ALL", "C"}});
  WriteFileBytes("works.dat", kWorks);
  WriteFileBytes("in.csv", kWorksCsv);
  fs::create_symlink("works.dat", "symbolic.dat");
  fs::create_hard_link("works.dat", "hard.dat");
  fs::create_symlink("in.csv", "symbolic.csv");
  const struct {
    std::vector<std::string> arguments;
    std::string written;
    std::string read;
  } cases[] = {
      {{"export", "-o", "symbolic.dat", "works.dat"}, "symbolic.dat", "works.dat"},
      {{"export", "-o", "works.dat", "hard.dat"}, "works.dat", "hard.dat"},
      {{"import", "symbolic.csv", "in.csv"}, "in.csv", "symbolic.csv"},
      {{"import", "-", "hard.dat"}, "hard.dat", "standard input"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written + " from " + c.read);
    // Standard input is works.dat itself for the last case, and a CSV for the others.
    const Outcome outcome =
        RunOnStandardInput(c.arguments[1] == "-" ? "works.dat" : "in.csv", c.arguments, kWorksCsv);
    EXPECT_EQ(outcome.status, 2);
    const std::string read = c.read == "standard input" ? c.read : "'" + c.read + "'";
    EXPECT_EQ(outcome.err,
              "workreg: '" + c.written + "': the same file as " + read + "; nothing written\n");
    EXPECT_EQ(ReadFileBytes("works.dat"), kWorks);
    EXPECT_EQ(ReadFileBytes("in.csv"), kWorksCsv);
    EXPECT_TRUE(fs::is_symlink("symbolic.dat") && fs::is_symlink("symbolic.csv"));
  }
  // Standard input that is some other file is no reason to refuse.
  const std::string oneRecord = kHeader + "500,Кирпич,Кладка,ООО,Иванов\r\n";
  WriteFileBytes("one.csv", oneRecord);
  const Outcome outcome = RunOnStandardInput("one.csv", {"import", "-", "hard.dat"}, oneRecord);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(ReadFileBytes("hard.dat"), kBrick);
  EXPECT_EQ(ReadFileBytes("works.dat"), kWorks) << "a replace gives hard.dat a file of its own";
}

// The language as gettext chooses it: LANGUAGE first, unless the locale is C or POSIX, then the
// first of LC_ALL, LC_MESSAGES and LANG that is set.
TEST(CommandLine, LanguageComesFromTheEnvironment) {
  constexpr bool kRussian = true;
  const struct {
    const char* name;
    LanguageEnvironment::Settings environment;
    bool russian;
  } cases[] = {
      {"nothing set", {}, !kRussian},
      {"LANG alone", {{"LANG", "ru_RU.UTF-8"}}, kRussian},
      {"LC_ALL over LANG", {{"LANG", "ru_RU.UTF-8"}, {"LC_ALL", "C"}}, !kRussian},
      {"LC_MESSAGES over LANG", {{"LANG", "C"}, {"LC_MESSAGES", "ru_RU.KOI8-R"}}, kRussian},
      {"an empty LC_ALL counts as unset", {{"LC_ALL", ""}, {"LANG", "ru_RU"}}, kRussian},
      {"LANGUAGE over the locale", {{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "ru"}}, kRussian},
      {"LANGUAGE passed over in the C locale", {{"LANGUAGE", "ru_RU"}}, !kRussian},
      {"LANGUAGE passed over in POSIX", {{"LC_ALL", "POSIX"}, {"LANGUAGE", "ru"}}, !kRussian},
      {"C.UTF-8 is not C", {{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "ru"}}, kRussian},
      {"the first language of the list with a translation",
       {{"LANG", "en_GB.UTF-8"}, {"LANGUAGE", "de:ru:en"}},
       kRussian},
      {"English first in the list", {{"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", "en_US:ru"}}, !kRussian},
      {"no language of the list translated",
       {{"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", "de"}},
       !kRussian},
      {"an empty LANGUAGE counts as unset", {{"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", ""}}, kRussian},
      {"a name that only begins like ru", {{"LANG", "rux_RU"}}, !kRussian},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LanguageEnvironment environment(c.environment);
    const Outcome outcome = RunInProcess({"--version"});
    EXPECT_NE(outcome.out.find(c.russian ? "Лицензия: MIT" : "License: MIT"), std::string::npos)
        << outcome.out;
  }
}

TEST(Messages, RussianCountsTakeTheirForms) {
  const struct {
    std::uint64_t count;
    const char* said;
  } cases[] = {
      {0, "0 записей"},     {1, "1 запись"},      {2, "2 записи"},     {4, "4 записи"},
      {5, "5 записей"},     {11, "11 записей"},   {12, "12 записей"},  {14, "14 записей"},
      {21, "21 запись"},    {22, "22 записи"},    {101, "101 запись"}, {111, "111 записей"},
      {112, "112 записей"}, {114, "114 записей"}, {121, "121 запись"}, {1004, "1004 записи"},
  };
  UseLanguage(Language::Russian);
  for (const auto& c : cases)
    EXPECT_EQ(Counted<Msg::Records>(c.count), c.said);
  UseLanguage(Language::English);
  EXPECT_EQ(Counted<Msg::Records>(1), "1 record");
  EXPECT_EQ(Counted<Msg::Records>(11), "11 records");
}

// A translation may put the values in another order than English has them.
TEST(Messages, PlaceholdersAreFilledByNumber) {
  UseLanguage(Language::English);
  EXPECT_EQ(Counted<Msg::AndMoreProblems>(3, "in.csv"), "in.csv: and 3 more problems");
  UseLanguage(Language::Russian);
  EXPECT_EQ(Counted<Msg::AndMoreProblems>(3, "in.csv"), "in.csv: и ещё 3 проблемы");
  EXPECT_EQ(Say<Msg::ForeignOption>("--excel", "list"), "параметр «--excel» не для команды «list»");
}

// Every option where a user looks for it: the help in both languages and both manual pages.
TEST(CommandLine, EveryOptionIsInTheHelpsAndTheManualPages) {
  std::vector<std::pair<std::string, std::string>> documents;
  for (Language language : {Language::English, Language::Russian}) {
    UseLanguage(language);
    documents.emplace_back(language == Language::English ? "English help" : "Russian help",
                           Say<Msg::Help>());
  }
  for (const char* page : {"doc/workreg.1", "doc/workreg.ru.1"}) {
    std::string text = ReadFileBytes(fs::path(WORKREG_SOURCE_DIR) / page);
    ASSERT_FALSE(text.empty()) << page;
    for (std::size_t at; (at = text.find("\\-")) != std::string::npos;)
      text.replace(at, 2, "-");
    documents.emplace_back(page, text);
  }
  for (const OptionEntry& entry : kOptionTable)
    for (const auto& [document, text] : documents) {
      EXPECT_NE(text.find(std::string("--") + entry.name), std::string::npos)
          << "--" << entry.name << " in " << document;
      if (entry.shortName) {
        EXPECT_NE(text.find(std::string{'-', entry.shortName}), std::string::npos)
            << "-" << entry.shortName << " in " << document;
      }
    }
}

}  // namespace

// The command line as its users and their scripts run it: the built program as a process, in a
// folder of its own holding the files a case puts there, its standard input from a file, and
// what it writes to each stream, its exit status and the files it leaves. The cases of
// command_cases.cpp run in-process among the unit tests; here a few of them run as processes,
// for the entry, the streams and the exit status, beside what only a process shows: a standard
// output that takes nothing, a reader that goes away, a terminal, a locale's charset.
//
// With --windows the whole table runs a Windows build under wine: "command_line_tests --windows
// wine workreg.exe". Redirected, it writes its texts as UTF-8 with CR LF line ends (each is
// checked and taken back to LF) and a CSV byte for byte. Wine gives the program the user's
// language and the UTF-16 command line from the locale, so there the English cases run in
// C.UTF-8, and the Russian ones need a ru_RU.UTF-8 locale, which the test builds. What wine
// cannot show is a real console: there the texts go through WriteConsoleW instead.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/command_cases.hpp"
#include "tests/support/cp866_text.hpp"
#include "tests/support/files.hpp"
#include "tests/support/process.hpp"
#include "tests/support/program_under_test.hpp"
#include "tests/support/record_builder.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> program;
bool windows = false;

struct Locale {
  std::string name;
  std::string path;  // LOCPATH, where the test built it
};

Locale LocaleOf(Language language) {
  if (language == Language::Russian) return {"ru_RU.UTF-8", RussianLocalePath()};
  return {windows ? "C.UTF-8" : "C", ""};
}

// Runs the program in folder with arguments; its text streams as written, CR LF and all. Its
// standard output goes to outputFd instead when one is given.
Outcome RunWorkreg(const fs::path& folder, const std::vector<std::string>& arguments,
                   const Locale& locale, const std::string& input = {}, int outputFd = -1) {
  std::vector<std::string> command = program;
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = {"LANG", "LC_MESSAGES", "LC_ALL=" + locale.name};
  if (!locale.path.empty()) environment.push_back("LOCPATH=" + locale.path);
  return RunProcess({.command = command,
                     .folder = folder,
                     .input = input,
                     .environment = environment,
                     .output = outputFd});
}

// The text streams as the native build writes them.
std::string AsText(const std::string& written) {
  return windows ? WithLf(written) : written;
}

Outcome RunCaseAsProcess(const fs::path& folder, const CommandCase& c, Language language) {
  const int into =
      c.outputInto.empty() ? -1 : open((folder / c.outputInto).c_str(), O_WRONLY | O_APPEND);
  Outcome outcome = RunWorkreg(folder, c.arguments, LocaleOf(language), c.input, into);
  if (into >= 0) close(into);
  if (!c.csvOut) outcome.out = AsText(outcome.out);
  outcome.err = AsText(outcome.err);
  return outcome;
}

bool RussianUnavailable() {
  return windows && RussianLocalePath().empty();
}

void RunCases(Language language) {
  for (const CommandCase& c : kCommandCases) {
    if (!windows && !c.runsAsProcess) continue;
    // Wine gives a file that standard output inherits no id that matches its name's, so the
    // program cannot tell them one file there.
    if (windows && !c.outputInto.empty()) continue;
    if (windows && c.trustsLocalLocks) continue;
    SCOPED_TRACE(c.name);
    CheckCase(c, language, RunCaseAsProcess, windows ? SystemWords::Any : SystemWords::CLibrary);
  }
}

TEST(CommandLine, CasesInEnglish) {
  RunCases(Language::English);
}

TEST(CommandLine, CasesInRussian) {
  if (RussianUnavailable()) GTEST_SKIP() << "no ru_RU.UTF-8 locale could be built for wine";
  RunCases(Language::Russian);
}

// What a spreadsheet gets back into the register: records whose fields hold the separator,
// quotes and formulas.
TEST(CommandLine, ExcelExportIsTakenBackByTheImport) {
  TempDir folder;
  const std::string works =
      kBrick + Bytes(Record("=HYPERLINK(\"x\")", "-", "+7 (999) 123", "'=1", "@Петров; \"Пётр\""));
  PlaceFiles(folder.path, {{"works.dat", works}});
  const Locale english = LocaleOf(Language::English);
  Outcome exported =
      RunWorkreg(folder.path, {"export", "--excel", "-o", "works.csv", "works.dat"}, english);
  EXPECT_EQ(exported.status, 0) << exported.err;
  Outcome imported =
      RunWorkreg(folder.path, {"import", "--excel", "works.csv", "back.dat"}, english);
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(ReadFileBytes(folder.path / "back.dat"), works);
}

TEST(CommandLine, HelpStaysShortAndNarrow) {
  for (Language language : {Language::English, Language::Russian}) {
    if (language == Language::Russian && RussianUnavailable()) continue;
    TempDir folder;
    Outcome help = RunWorkreg(folder.path, {"--help"}, LocaleOf(language));
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    const std::string text = AsText(help.out);
    std::size_t lines = 0;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != text.npos; start = end + 1) {
      ++lines;
      const std::string line = text.substr(start, end - start);
      // Less than a full line of 80 columns, which a console would wrap before the line end.
      EXPECT_LT(std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; }),
                80)
          << line;
    }
    EXPECT_LE(lines, 40u);
    for (const char* word :
         {"list",        "check",  "export",    "import",  "--excel", "--output",  "--charset",
          "--separator", "--help", "--version", "utf-8",   "cp1251",  "cp866",     "total",
          "add",         "delete", "set",       "--where", "--sort",  "--reverse", "--format",
          "--by",        "table",  "tsv",       "json"})
      EXPECT_NE(text.find(word), text.npos) << word;
  }
}

// A listing or a report that cannot be written is an error, not a success with nothing said, and
// the system's reason is told.
TEST(CommandLine, StandardOutputThatTakesNothingIsAWriteError) {
  if (windows) GTEST_SKIP() << "wine has no /dev/full";
  TempDir folder;
  PlaceFiles(folder.path, {{"works.dat", kWorks}});
  int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  for (const char* command : {"list", "check", "export"}) {
    Outcome outcome =
        RunWorkreg(folder.path, {command, "works.dat"}, LocaleOf(Language::English), {}, full);
    EXPECT_EQ(outcome.err,
              "workreg: standard output: write error: " + std::string(std::strerror(ENOSPC)) + "\n")
        << command;
    EXPECT_EQ(outcome.status, 2) << command;
  }
  close(full);
}

// Standard input that cannot be read, as a folder cannot, is told in the system's words.
TEST(CommandLine, StandardInputThatCannotBeReadIsToldWhy) {
  if (windows) GTEST_SKIP() << "a folder cannot be standard input on Windows";
  TempDir folder;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"list", "-"}, {"import", "-", "works.dat"}}) {
    std::vector<std::string> command = {"/bin/sh", "-c", "exec \"$0\" \"$@\" < .", program[0]};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const Outcome outcome = RunProcess(
        {.command = command, .folder = folder.path, .input = {}, .environment = {"LC_ALL=C"}});
    EXPECT_EQ(outcome.err, "workreg: standard input: " + std::string(std::strerror(EISDIR)) + "\n")
        << arguments[0];
    EXPECT_EQ(outcome.status, 2) << arguments[0];
  }
}

// A file that may be written in a folder that takes no new file, as /proc's, is refused by its
// folder, and the message says so rather than blame the file.
TEST(CommandLine, AFolderThatTakesNoNewFileIsNamed) {
  if (windows) GTEST_SKIP() << "no /proc under wine";
  TempDir folder;
  PlaceFiles(folder.path, {{"in.csv", kWorksCsv}});
  Outcome outcome =
      RunWorkreg(folder.path, {"import", "in.csv", "/proc/self/comm"}, LocaleOf(Language::English));
  EXPECT_TRUE(outcome.err.starts_with(
      "workreg: '/proc/self/comm': its folder takes no new file to replace it: "))
      << outcome.err;
  EXPECT_EQ(outcome.status, 2);
}

// The program run with its address space limited to bytes, its output thrown away; as the shell
// tells its end (128 and the signal's number for one that a signal ended).
int StatusWithin(rlim_t bytes, const fs::path& folder, std::vector<std::string> arguments) {
  std::vector<std::string> words = program;
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
      dup2(null, stream);
    if (chdir(folder.c_str()) != 0) _exit(126);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// However little memory there is, the program either cannot start (the loader's 127), does its
// work, or ends with status 2, and never aborts: its very first allocation may be the one that
// fails, when not even a bad_alloc could be thrown. (Below 3 MiB the loader itself may crash.)
TEST(CommandLine, NeverAbortsForWantOfMemory) {
  if (windows) GTEST_SKIP() << "wine's address space is no program's own";
  TempDir folder;
  PlaceFiles(folder.path, {{"works.dat", kWorks}});
  if (StatusWithin(rlim_t{256} << 20, folder.path, {"list", "works.dat"}) != 0)
    GTEST_SKIP() << "this build cannot run in a limited address space (a sanitizer's)";
  for (rlim_t kilobytes = 3072; kilobytes <= 8192; kilobytes += 8) {
    const int status = StatusWithin(kilobytes << 10, folder.path, {"list", "works.dat", "x"});
    // Where even --version ends on the same signal, the loader crashed before the program ran.
    if (status > 128 && StatusWithin(kilobytes << 10, folder.path, {"--version"}) == status)
      continue;
    EXPECT_TRUE(status == 2 || status == 127) << kilobytes << " KiB: status " << status;
  }
  EXPECT_EQ(ReadFileBytes(folder.path / "works.dat"), kWorks);
}

// A filter's convention, as cat's and grep's: the command line ends on SIGPIPE once the reader of
// its output has gone away (a pipe into head), with nothing said, where the menu goes on without
// its output.
TEST(CommandLine, EndsWhenTheReaderOfItsOutputGoesAway) {
  if (windows) GTEST_SKIP() << "Windows has no SIGPIPE: a write to a closed pipe fails there";
  TempDir folder;
  PlaceFiles(folder.path, {{"works.dat", kWorks}});
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  for (const char* command : {"list", "check", "export"}) {
    Outcome outcome =
        RunWorkreg(folder.path, {command, "works.dat"}, LocaleOf(Language::English), {}, ends[1]);
    EXPECT_EQ(outcome.status, 128 + SIGPIPE) << command;
    EXPECT_EQ(outcome.err, "") << command;
  }
  close(ends[1]);
}

// What a terminal is shown of a damaged list file: every control byte in caret notation, but
// the line ends of a CSV.
TEST(CommandLine, NoControlByteOfAListFileReachesATerminal) {
  if (windows) GTEST_SKIP() << "under wine the program's streams here are no console";
  TempDir folder;
  PlaceFiles(folder.path,
             {{"works.dat", Bytes(Record("1", "Цемент\x1b[31m", "\x07", "a\nb", "Петров"))}});
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios modes;
  tcgetattr(slave, &modes);
  modes.c_oflag &= static_cast<tcflag_t>(~OPOST);  // the bytes as written, no CR added
  tcsetattr(slave, TCSANOW, &modes);
  fcntl(master, F_SETFL, O_NONBLOCK);  // what the program wrote is there once it has ended
  auto shown = [&](const std::vector<std::string>& arguments) {
    Outcome outcome = RunWorkreg(folder.path, arguments, {"C.UTF-8", ""}, {}, slave);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
  };
  EXPECT_EQ(shown({"list", "works.dat"}), " 1. 1 Петров Цемент^[[31m  ^G a^Jb\n");
  EXPECT_EQ(shown({"export", "works.dat"}), kHeader + "1,Цемент^[[31m,^G,\"a\nb\",Петров\r\n");
  close(slave);
  close(master);
}

TEST(CommandLine, NoWorkbookGoesToATerminal) {
  if (windows) GTEST_SKIP() << "under wine the program's streams here are no console";
  TempDir folder;
  PlaceFiles(folder.path, {{"works.dat", Bytes(Record("1", "Цемент", "Кладка", "ООО", "Петров"))}});
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  fcntl(master, F_SETFL, O_NONBLOCK);
  for (const char* format : {"--format=xlsx", "--format=ods"}) {
    const Outcome outcome =
        RunWorkreg(folder.path, {"export", format, "works.dat"}, {"C.UTF-8", ""}, {}, slave);
    EXPECT_EQ(outcome.status, 2) << format;
    EXPECT_EQ(outcome.err,
              "workreg: a workbook is no text for a terminal: name a file with -o, or redirect "
              "standard output\nTry 'workreg --help'.\n");
    char buffer[64];
    EXPECT_LE(read(master, buffer, sizeof buffer), 0) << format;
  }
  close(slave);
  close(master);
}

// ru_RU.KOI8-R, built once; its path is empty when it could not be built.
const Locale& Koi8rLocale() {
  static TempDir locales;
  static const Locale locale = [] {
    const std::string build = "localedef -i ru_RU -f KOI8-R " +
                              (locales.path / "ru_RU.KOI8-R").string() + " >/dev/null 2>&1";
    return Locale{"ru_RU.KOI8-R", std::system(build.c_str()) == 0 ? locales.path.string() : ""};
  }();
  return locale;
}

// The locale's charset is the texts' charset, whatever the terminal or pipe.
TEST(CommandLine, TextsAreInTheLocalesCharset) {
  if (windows) GTEST_SKIP() << "Windows writes UTF-8 when redirected";
  const Locale& koi8 = Koi8rLocale();
  if (koi8.path.empty())
    GTEST_SKIP() << "no KOI8-R locale could be built (the locales package brings ru_RU)";
  TempDir folder;
  const std::string name = Utf8ToCharset("KOI8-R", "ёлка.dat");
  PlaceFiles(folder.path, {{name, kBrick}});
  Outcome listed = RunWorkreg(folder.path, {"list", name}, koi8);
  EXPECT_EQ(listed.out, Utf8ToCharset("KOI8-R", kBrickLine));
  // KOI8-R lacks the quotes, which a text spells out as iconv does.
  Outcome checked = RunWorkreg(folder.path, {"check", name}, koi8);
  EXPECT_EQ(checked.out, Utf8ToCharset("KOI8-R", "<<ёлка.dat>>: 1 запись, 0 проблем\n"));
  Outcome failed = RunWorkreg(folder.path, {"list", Utf8ToCharset("KOI8-R", "нет.dat")}, koi8);
  EXPECT_EQ(failed.err,
            Utf8ToCharset("KOI8-R", "workreg: <<нет.dat>>: Нет такого файла или каталога\n"));
}

// Values and field names come in the locale's charset, and records go out in it as the menu
// shows them: "?" for a character that the charset lacks, where a text's conversion would
// write "No" for "№".
TEST(CommandLine, RecordsComeAndGoInTheLocalesCharset) {
  if (windows) GTEST_SKIP() << "Windows takes its command line in UTF-16";
  const Locale& koi8 = Koi8rLocale();
  if (koi8.path.empty())
    GTEST_SKIP() << "no KOI8-R locale could be built (the locales package brings ru_RU)";
  TempDir folder;
  auto koi8r = [](const std::string& utf8) { return Utf8ToCharset("KOI8-R", utf8); };
  PlaceFiles(folder.path, {{"works.dat", Bytes(Record("500", "Ель", "№5", "ООО", "Иванов"))}});
  Outcome set = RunWorkreg(folder.path, {"set", "works.dat", "1", koi8r("материал=Ёлка")}, koi8);
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(ReadFileBytes(folder.path / "works.dat"),
            Bytes(Record("500", "Ёлка", "№5", "ООО", "Иванов")));
  Outcome listed = RunWorkreg(
      folder.path, {"list", "--where", koi8r("ВИД РАБОТ=5"), "--format=table", "works.dat"}, koi8);
  EXPECT_EQ(listed.out,
            koi8r("N  Сумма по договору  Материал  Вид работ  Заказчик  Ответственное лицо\n"
                  "1  500                Ёлка      ?5         ООО       Иванов\n")
                .replace(0, 1, "?"));
  Outcome lines = RunWorkreg(folder.path, {"list", "works.dat"}, koi8);
  EXPECT_EQ(lines.out, koi8r(" 1. 500 Иванов Ёлка  ?5 ООО\n"));
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const ProgramUnderTest underTest = ProgramFromArguments(argc, argv);
  windows = underTest.windows;
  program = underTest.command;
  return RUN_ALL_TESTS();
}

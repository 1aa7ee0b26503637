// The built program at a terminal: run on a pseudo-terminal, in a UTF-8 locale unless a case
// says otherwise, and driven by keys typed at the master side. Between the test and the program
// stands a tiny job-control shell of our own, so that Ctrl+Z really stops the program: the
// kernel does not stop a process group that has no parent in its session outside the group.
// Deadlines only keep a broken program from hanging the test; no case depends on speed.
//
// Usage: terminal_tests PROGRAM STOP_LIBRARY
// where STOP_LIBRARY is the stop_after_restore library, which a case loads into the program.
#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "tests/support/cp866_text.hpp"
#include "tests/support/files.hpp"
#include "tests/support/pseudo_terminal.hpp"
#include "tests/support/transcript.hpp"

namespace {

namespace fs = std::filesystem;

const char* program = nullptr;
const char* stopLibrary = nullptr;
constexpr auto kDeadline = std::chrono::seconds(10);

const std::string kClearTerminal = "\x1b[H\x1b[2J\x1b[3J";
// ClrScr at a terminal: its line end, then the clear.
const std::string kClear = "\n" + kClearTerminal;
const std::string kMenuBody = transcript::kMenu.substr(transcript::kClear.size());
const std::string kMenu = kClear + kMenuBody;
const std::string kEmptyList =
    kClear + transcript::kListTitle + transcript::kNoRecords + transcript::kPause;
using transcript::kFilePrompt;
using transcript::kOpenError;
// The press-any-key line shown again over what the shell wrote: from the start of the line,
// cleared.
const std::string kPauseLineAgain = "\r\x1b[K" + transcript::kPressAnyKey;

// What the shell tells the test about the program, over a pipe of its own.
struct JobEvent {
  enum Kind : char { kNone, kStopped, kContinued, kExited, kSignalled };
  Kind kind = kNone;
  int value = 0;  // the stop or end signal, or the exit status
  bool operator==(const JobEvent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const JobEvent& event) {
  const char* kinds[] = {"none", "stopped", "continued", "exited", "signalled"};
  return out << kinds[event.kind] << " " << event.value;
}

JobEvent EventOf(int status) {
  if (WIFSTOPPED(status)) return {JobEvent::kStopped, WSTOPSIG(status)};
  if (WIFCONTINUED(status)) return {JobEvent::kContinued, 0};
  if (WIFEXITED(status)) return {JobEvent::kExited, WEXITSTATUS(status)};
  return {JobEvent::kSignalled, WTERMSIG(status)};
}

struct SessionOptions {
  std::string locale = "C.UTF-8";
  std::string localePath;     // LOCPATH, for a locale built by the test
  bool ignoreHangup = false;  // as nohup starts a program
  // When set, standard input is a file of these bytes and standard output the file "output" in
  // the program's folder; the terminal stays the controlling one.
  std::optional<std::string> piped = std::nullopt;
  std::string preload = "";  // a library loaded into the program (LD_PRELOAD)
};

// The program in the foreground of its own terminal, typed at and read from the master side.
class TerminalSession {
 public:
  explicit TerminalSession(const SessionOptions& options = {}) : found_(terminal_.Modes()) {
    int report[2];
    if (pipe(report) != 0) ADD_FAILURE() << "no pipe";
    shell_ = fork();
    if (shell_ == 0) {
      close(report[0]);
      RunShell(report[1], options);
    }
    close(report[1]);
    report_ = report[0];
    if (!ReadReport(&job_, sizeof job_)) ADD_FAILURE() << "the shell did not start the program";
  }

  ~TerminalSession() {
    if (running_) kill(job_ > 0 ? job_ : shell_, SIGKILL);
    int status;
    waitpid(shell_, &status, 0);
    close(report_);
  }

  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // The output since the last call, up to and including text (with "\n" line ends, which the
  // terminal shows as "\r\n"), and with its line ends as "\n". Fails the test at the deadline.
  std::string Until(std::string_view text) {
    const std::string wanted = WithCrlf(text);
    const auto deadline = Clock::now() + kDeadline;
    std::size_t found;
    while ((found = output_.find(wanted, seen_)) == std::string::npos) {
      if (!terminal_.ReadInto(output_, deadline)) {
        ADD_FAILURE() << "never shown: \"" << text << "\"\nshown instead: \""
                      << output_.substr(seen_) << "\"";
        found = output_.size();
        break;
      }
    }
    std::size_t end = std::min(found + wanted.size(), output_.size());
    std::string shown = WithoutCr(std::string_view(output_).substr(seen_, end - seen_));
    seen_ = end;
    return shown;
  }

  void Type(std::string_view keys) const { terminal_.Type(keys); }

  void Signal(int number) const { kill(job_, number); }

  // The next change of the program's state, as the shell saw it.
  JobEvent NextEvent() {
    JobEvent event;
    if (!ReadReport(&event, sizeof event)) ADD_FAILURE() << "the program's state did not change";
    running_ = event.kind != JobEvent::kExited && event.kind != JobEvent::kSignalled;
    return event;
  }

  // The terminal's modes as the program found them: canonical, echoing.
  bool ModesAsFound() const {
    termios now = Modes();
    return now.c_lflag == found_.c_lflag && now.c_iflag == found_.c_iflag &&
           now.c_cc[VMIN] == found_.c_cc[VMIN] && now.c_cc[VTIME] == found_.c_cc[VTIME];
  }
  bool InKeyMode() const { return (Modes().c_lflag & (ICANON | ECHO)) == 0; }
  // For the moments the test cannot see from the output: waits until the program has changed
  // the modes as expected.
  bool BecomesKeyMode() const {
    const auto deadline = Clock::now() + kDeadline;
    while (!InKeyMode() && MillisecondsLeft(deadline) > 0)
      poll(nullptr, 0, 10);
    return InKeyMode();
  }

  // The program's working folder.
  const fs::path& dir() const { return dir_.path; }

 private:
  termios Modes() const { return terminal_.Modes(); }

  bool ReadReport(void* data, std::size_t size) {
    return Readable(report_, Clock::now() + kDeadline) &&
           read(report_, data, size) == static_cast<ssize_t>(size);
  }

  // The shell: leads the terminal's session, runs the program as its foreground job and
  // reports each change of the job's state. Never returns.
  [[noreturn]] void RunShell(int report, const SessionOptions& options) {
    if (!terminal_.TakeAsControllingTerminal()) _exit(126);
    pid_t job = fork();
    if (job == 0) RunJob(options);
    setpgid(job, job);
    if (write(report, &job, sizeof job) != sizeof job) _exit(1);
    for (;;) {
      int status;
      if (waitpid(job, &status, WUNTRACED | WCONTINUED) < 0) _exit(1);
      JobEvent event = EventOf(status);
      if (write(report, &event, sizeof event) != sizeof event) _exit(1);
      if (event.kind == JobEvent::kExited || event.kind == JobEvent::kSignalled) _exit(0);
    }
  }

  [[noreturn]] void RunJob(const SessionOptions& options) {
    setpgid(0, 0);
    std::signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(STDIN_FILENO, getpid());
    std::signal(SIGTTOU, SIG_DFL);
    if (options.ignoreHangup) std::signal(SIGHUP, SIG_IGN);
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    setenv("LANG", options.locale.c_str(), 1);
    setenv("LC_ALL", options.locale.c_str(), 1);
    if (!options.localePath.empty()) setenv("LOCPATH", options.localePath.c_str(), 1);
    if (chdir(dir_.path.c_str()) != 0) _exit(126);
    if (options.piped) {
      WriteFileBytes("input", *options.piped);
      if (!Redirect("input", O_RDONLY, STDIN_FILENO) ||
          !Redirect("output", O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO))
        _exit(126);
    }
    if (!options.preload.empty()) {
      setenv("LD_PRELOAD", options.preload.c_str(), 1);
      // A program built with AddressSanitizer wants its runtime loaded first; the library
      // loaded before it needs none.
      const char* asan = std::getenv("ASAN_OPTIONS");
      setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":verify_asan_link_order=0").c_str(),
             1);
    }
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }

  static bool Redirect(const char* file, int flags, int stream) {
    int fd = open(file, flags, 0600);
    return fd >= 0 && dup2(fd, stream) == stream && close(fd) == 0;
  }

  TempDir dir_;
  PseudoTerminal terminal_{24, 80};
  int report_ = -1;
  termios found_{};
  pid_t shell_ = -1;
  pid_t job_ = -1;
  bool running_ = true;
  std::string output_;
  std::size_t seen_ = 0;
};

// A session that has shown its first menu and is waiting at "4"'s listing for a key.
void StartAndPause(TerminalSession& session) {
  session.Until(kMenu);
  session.Type("4\n");
  EXPECT_EQ(session.Until(transcript::kPause), "4\n" + kEmptyList);
}

TEST(Terminal, MenuIsShownInUtf8AfterTheClear) {
  // The C/POSIX locale, or one the system lacks, is taken as UTF-8 too.
  for (const char* locale : {"C.UTF-8", "C", "POSIX", "xx_XX.NOSUCH"}) {
    SCOPED_TRACE(locale);
    TerminalSession session({.locale = locale, .localePath = "", .ignoreHangup = false});
    EXPECT_EQ(session.Until(kMenu), transcript::kBanner + kClear + kMenu);
    EXPECT_TRUE(session.ModesAsFound());
    session.Type("0\n");
    EXPECT_EQ(session.Until("0\n"), "0\n");
    EXPECT_EQ(session.NextEvent(), (JobEvent{JobEvent::kExited, 0}));
  }
}

// One key ends the wait, without Enter and without echo (nothing of it before the menu).
TEST(Terminal, PauseTakesEachKindOfKeyWhole) {
  const struct {
    const char* name;
    const char* key;
  } keys[] = {
      {"letter", "x"},
      {"Enter", "\r"},
      {"Cyrillic letter in UTF-8", "ж"},
      {"character outside CP866", "€"},
      {"up arrow", "\x1b[A"},
      {"Ctrl+up", "\x1b[1;5A"},
      {"F1 (SS3)", "\x1bOP"},
      {"F5", "\x1b[15~"},
      {"F1 on the Linux console", "\x1b[[A"},
      {"Alt+x", "\x1bx"},
      {"Escape alone", "\x1b"},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    TerminalSession session;
    StartAndPause(session);
    EXPECT_TRUE(session.InKeyMode());
    session.Type(k.key);
    EXPECT_EQ(session.Until(kMenu), kMenu);
    EXPECT_TRUE(session.ModesAsFound());
    // Had any of the key been left over, the menu would have taken it as a choice first.
    session.Type("4\n");
    EXPECT_EQ(session.Until(transcript::kPause), "4\n" + kEmptyList);
  }
}

TEST(Terminal, KeysTypedAfterThePauseKeyGoToTheNextRead) {
  TerminalSession session;
  StartAndPause(session);
  session.Type("x4\n");  // typed while the terminal did not echo: "4" is not shown
  EXPECT_EQ(session.Until(transcript::kPause), kMenu + kEmptyList);
  session.Type("\x1b[B4\n");
  EXPECT_EQ(session.Until(transcript::kPause), kMenu + kEmptyList);
}

TEST(Terminal, AnswersTypedAheadOnTheLineOutlastThePause) {
  TerminalSession session;
  session.Until(kMenu);
  session.Type("45\n");
  EXPECT_EQ(session.Until(transcript::kPause), "45\n" + kEmptyList);
  session.Type("x");
  EXPECT_EQ(session.Until(kFilePrompt), kMenu + kClear + transcript::kSaveTitle + kFilePrompt);
}

TEST(Terminal, EndingSignalWhileWaitingRestoresTheModes) {
  const struct {
    const char* name;
    const char* typed;  // or sent with kill
    int signal;
  } cases[] = {
      {"Ctrl+C", "\x03", SIGINT},
      {"Ctrl+\\", "\x1c", SIGQUIT},
      {"SIGTERM", nullptr, SIGTERM},
      {"SIGHUP", nullptr, SIGHUP},
      {"SIGUSR1", nullptr, SIGUSR1},
      {"SIGALRM", nullptr, SIGALRM},
      {"the first real-time signal", nullptr, SIGRTMIN},
      {"SIGSEGV sent by kill", nullptr, SIGSEGV},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalSession session;
    StartAndPause(session);
    ASSERT_TRUE(session.InKeyMode());
    if (c.typed) {
      session.Type(c.typed);
    } else {
      session.Signal(c.signal);
    }
    EXPECT_EQ(session.NextEvent(), (JobEvent{JobEvent::kSignalled, c.signal}));
    EXPECT_TRUE(session.ModesAsFound());
  }
}

// While waiting, and from a save on, when the program has handlers for the ending signals.
TEST(Terminal, IgnoredHangupStaysIgnored) {
  TerminalSession session({.locale = "C.UTF-8", .localePath = "", .ignoreHangup = true});
  StartAndPause(session);
  session.Signal(SIGHUP);
  session.Type("x");
  EXPECT_EQ(session.Until(kMenu), kMenu);
  EXPECT_TRUE(session.ModesAsFound());
  session.Type("5\nlist.dat\n");
  session.Until(transcript::kSavedLine + transcript::kPause);
  session.Type("x");
  session.Until(kMenu);
  session.Signal(SIGHUP);
  session.Type("0\n");
  EXPECT_EQ(session.NextEvent(), (JobEvent{JobEvent::kExited, 0}));
}

// Back from the stop, the shell has written its job lines over the screen: the press-any-key
// line is shown again.
TEST(Terminal, SuspendedWaitLeavesTheModesAndResumesWithItsLine) {
  TerminalSession session;
  StartAndPause(session);
  session.Type("\x1a");  // Ctrl+Z
  EXPECT_EQ(session.NextEvent(), (JobEvent{JobEvent::kStopped, SIGTSTP}));
  EXPECT_TRUE(session.ModesAsFound());
  session.Signal(SIGCONT);
  EXPECT_EQ(session.NextEvent(), (JobEvent{JobEvent::kContinued, 0}));
  EXPECT_EQ(session.Until(kPauseLineAgain), kPauseLineAgain);
  EXPECT_TRUE(session.BecomesKeyMode());
  session.Type("x");
  EXPECT_EQ(session.Until(kMenu), kMenu);
  EXPECT_TRUE(session.ModesAsFound());
}

// A Ctrl+Z that lands just as the wait gives the terminal its modes back, between the restore
// and the wait's end, made exact by the stop library: the terminal stays as found after fg.
TEST(Terminal, StopAsTheWaitEndsLeavesTheModesAsFound) {
  SessionOptions options;
  options.preload = stopLibrary;
  TerminalSession session(options);
  StartAndPause(session);
  session.Type("x");
  EXPECT_EQ(session.NextEvent(), (JobEvent{JobEvent::kStopped, SIGTSTP}));
  session.Signal(SIGCONT);
  EXPECT_EQ(session.NextEvent(), (JobEvent{JobEvent::kContinued, 0}));
  EXPECT_EQ(session.Until(kMenu), kMenu);
  EXPECT_TRUE(session.ModesAsFound());
}

// As in "printf ... | workreg | iconv" typed at a shell: nobody would see the press-any-key
// line, so although the program has a controlling terminal, it does not wait at it.
TEST(Terminal, NoKeyWaitWhereOutputIsNotATerminal) {
  SessionOptions options;
  options.piped = "4\n0\n";
  TerminalSession session(options);
  EXPECT_EQ(session.NextEvent(), (JobEvent{JobEvent::kExited, 0}));
  EXPECT_EQ(Cp866ToUtf8(ReadFileBytes(session.dir() / "output")),
            transcript::kStart + transcript::kEmptyList + transcript::kMenu);
  EXPECT_TRUE(session.ModesAsFound());
}

// A list file as the session saved it.
struct SavedRecord {
  std::string bytes;  // the whole file
  std::string Field(std::size_t offset, std::size_t width) const {
    std::string field = bytes.substr(offset, width);
    return field.substr(0, field.find('\0'));
  }
};

SavedRecord ReadSaved(const fs::path& file) {
  return {ReadFileBytes(file)};
}

const std::string kAlphabet = "абвгдеёжзийклмнопрстуфхцчшщъыьэюя";  // 33 letters
const std::string k49Letters = kAlphabet + "АБВГДЕЁЖЗИЙКЛМНО";
const std::string k50Letters = "Ж" + k49Letters;

TEST(Terminal, CyrillicTypedInUtf8IsHeldAsCp866) {
  TerminalSession session;
  session.Until(kMenu);
  session.Type("1\n");
  session.Until(transcript::kSumPrompt);
  session.Type("1000\n" + k49Letters + "\n" + k50Letters + "\nZürich\nПётр\n");
  session.Until(kMenu);
  session.Type("4\n");
  const std::string cut = k50Letters.substr(0, k50Letters.size() - std::string("О").size());
  EXPECT_EQ(session.Until(transcript::kPause),
            "4\n" + kClear + "Список всех работ:\n\n 1. 1000 Пётр " + k49Letters + "  " + cut +
                " Z?rich\n" + transcript::kPause);
  session.Type("x");
  session.Until(kMenu);
  session.Type("5\n");
  session.Until(kFilePrompt);
  session.Type("список.dat\n");
  session.Until(transcript::kSavedLine + transcript::kPause);

  SavedRecord saved = ReadSaved(session.dir() / "список.dat");
  ASSERT_EQ(saved.bytes.size(), 220u);
  EXPECT_EQ(saved.Field(0, 20), "1000");
  EXPECT_EQ(saved.Field(20, 50), Utf8ToCp866(k49Letters));
  EXPECT_EQ(saved.Field(70, 50), Utf8ToCp866(cut));
  EXPECT_EQ(saved.Field(120, 50), "Z?rich");
  EXPECT_EQ(saved.Field(170, 50), Utf8ToCp866("Пётр"));
}

// Typed at a terminal, each answer is the rest of its line: a customer, a person and a sum of
// several words stay whole, blanks around them dropped, and each prompt waits for its own line.
TEST(Terminal, EachAnswerIsTheRestOfItsTypedLine) {
  TerminalSession session;
  session.Until(kMenu);
  session.Type("1\n");
  session.Until(transcript::kSumPrompt);
  session.Type("  1 500,50 \n");
  session.Until("Введите наименование материала: ");
  session.Type("Щебень гранитный\nУкладка\n");
  session.Until("Заказчик: ");
  session.Type("ООО Ромашка\n");
  session.Until("Ответственное лицо: ");
  session.Type("ИП Петров\t\n");
  session.Until(kMenu);
  session.Type("5\n");
  session.Until(kFilePrompt);
  session.Type("works.dat\n");
  session.Until(transcript::kSavedLine + transcript::kPause);

  SavedRecord saved = ReadSaved(session.dir() / "works.dat");
  ASSERT_EQ(saved.bytes.size(), 220u);
  EXPECT_EQ(saved.Field(0, 20), "1 500,50");
  EXPECT_EQ(saved.Field(20, 50), Utf8ToCp866("Щебень гранитный"));
  EXPECT_EQ(saved.Field(70, 50), Utf8ToCp866("Укладка"));
  EXPECT_EQ(saved.Field(120, 50), Utf8ToCp866("ООО Ромашка"));
  EXPECT_EQ(saved.Field(170, 50), Utf8ToCp866("ИП Петров"));
}

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// A name holding a character that CP866 lacks would reach the system with "?" in its place, and
// two such names would open the same file: each is refused and nothing is opened. A field
// still stores the "?".
TEST(Terminal, NameWithACharacterCp866LacksOpensNothing) {
  TerminalSession session;
  session.Until(kMenu);
  session.Type("1\n1\n«x»\nw\nc\nb\n");
  session.Until(kMenu);
  for (const std::string name : {"€A", "«A"}) {
    SCOPED_TRACE(name);
    session.Type("5\n");
    session.Until(kFilePrompt);
    session.Type(name + "\n");
    EXPECT_EQ(session.Until(transcript::kPause), name + "\n" + kOpenError);
    session.Type("x");
    session.Until(kMenu);
  }
  session.Type("5\nok.dat\n");
  session.Until(transcript::kSavedLine + transcript::kPause);
  EXPECT_EQ(ReadSaved(session.dir() / "ok.dat").Field(20, 50), "?x?");
  EXPECT_EQ(Entries(session.dir()), std::set<std::string>{"ok.dat"});
}

// A byte that begins no UTF-8 character is one "?", and what follows it is read on.
TEST(Terminal, InvalidUtf8ByteIsAQuestionMark) {
  TerminalSession session;
  session.Until(kMenu);
  session.Type(
      "1\n1\na\xff"
      "b\nw\nc\nb\n");
  session.Until(kMenu);
  session.Type("4\n");
  EXPECT_EQ(session.Until(transcript::kPause),
            "4\n" + kClear + "Список всех работ:\n\n 1. 1 b a?b  w c\n" + transcript::kPause);
}

// Input that ends inside a character ends with that character's "?": a name so ended opens
// nothing, rather than the file of the name without it.
TEST(Terminal, InputEndingInsideACharacterEndsWithAQuestionMark) {
  TerminalSession session;
  session.Until(kMenu);
  session.Type("5\n");
  session.Until(kFilePrompt);
  // "A" and the first of the two bytes of "Ж", given to the program by Ctrl+D; then Ctrl+D at
  // the start of a line, the end of input.
  session.Type("A\xd0\x04");
  session.Type("\x04");
  session.Until(kOpenError);
  session.Type("x");
  EXPECT_EQ(session.Until(kMenu), kMenu);
  EXPECT_EQ(session.NextEvent(), (JobEvent{JobEvent::kExited, 1}));
  EXPECT_EQ(Entries(session.dir()), std::set<std::string>{});
}

// Typed at a terminal, a file name is the rest of its line, blanks and all; quotes around it
// are taken off; and no word of it is left to run as a menu choice: "31" would have deleted
// record 1 as choice 3, "2024" would have opened an edit of record 24.
TEST(Terminal, FileNameIsTheRestOfTheTypedLine) {
  TerminalSession session;
  session.Until(kMenu);
  session.Type("1\n1\n2\n3\n4\n5\n");
  session.Until(kMenu);
  const std::string saved = transcript::kSavedLine + transcript::kPause;
  for (const char* typed : {"5 архив 31\n", "5\n  \"Работы 2024.dat\"  \n"}) {
    session.Type(typed);
    session.Until(saved);
    session.Type("x");
    session.Until(kMenu);
  }
  session.Type("4\n");
  EXPECT_EQ(session.Until(transcript::kPause),
            "4\n" + kClear + "Список всех работ:\n\n 1. 1 5 2  3 4\n" + transcript::kPause);
  session.Type("x");
  session.Until(kMenu);
  session.Type("0\n");
  EXPECT_EQ(session.NextEvent(), (JobEvent{JobEvent::kExited, 0}));
  EXPECT_EQ(Entries(session.dir()), (std::set<std::string>{"архив 31", "Работы 2024.dat"}));
  EXPECT_EQ(ReadSaved(session.dir() / "архив 31").bytes.size(), 220u);
}

TEST(Terminal, ControlBytesFromAFileAreShownVisibly) {
  TerminalSession session;
  std::string record(220, '\0');
  record.replace(0, 1, "1");
  record.replace(20, 6, "\x1b[2J\x07x");
  record.replace(170, 4, Utf8ToCp866("Пётр"));
  WriteFileBytes(session.dir() / "damaged.dat", record);
  session.Until(kMenu);
  session.Type("6\ndamaged.dat\n");
  session.Until(transcript::kLoadedLine + transcript::kPause);
  session.Type("x");
  session.Until(kMenu);
  session.Type("4\n");
  EXPECT_EQ(session.Until(transcript::kPause),
            "4\n" + kClear + "Список всех работ:\n\n 1. 1 Пётр ^[[2J^Gx   \n" + transcript::kPause);
}

// --- a terminal that is not UTF-8 ---------------------------------------------------------

std::string Koi8(std::string_view utf8) {
  return Utf8ToCharset("KOI8-R", utf8);
}

TEST(Terminal, Koi8TerminalIsConvertedBothWays) {
  TempDir locales;
  const std::string build = "localedef -i ru_RU -f KOI8-R " +
                            (locales.path / "ru_RU.KOI8-R").string() + " >/dev/null 2>&1";
  if (std::system(build.c_str()) != 0)
    GTEST_SKIP() << "no KOI8-R locale could be built (the locales package brings ru_RU)";
  TerminalSession session(
      {.locale = "ru_RU.KOI8-R", .localePath = locales.path.string(), .ignoreHangup = false});
  EXPECT_EQ(session.Until(Koi8(kMenu)), Koi8(transcript::kBanner + kClear + kMenu));
  session.Type("1\n");
  session.Until(Koi8(transcript::kSumPrompt));
  session.Type(Koi8("1\n" + k49Letters + "\nработа\nзаказчик\nПётр\n"));
  session.Until(Koi8(kMenu));
  session.Type("4\n");
  EXPECT_EQ(session.Until(Koi8(transcript::kPause)),
            Koi8("4\n" + kClear + "Список всех работ:\n\n 1. 1 Пётр " + k49Letters +
                 "  работа заказчик\n" + transcript::kPause));
  session.Type(Koi8("ж"));
  EXPECT_EQ(session.Until(Koi8(kMenu)), Koi8(kMenu));
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: terminal_tests PROGRAM STOP_LIBRARY\n");
    return 2;
  }
  // Both are used from the program's own folder.
  static const std::string absolute = fs::absolute(argv[1]).string();
  static const std::string library = fs::absolute(argv[2]).string();
  program = absolute.c_str();
  stopLibrary = library.c_str();
  return RUN_ALL_TESTS();
}

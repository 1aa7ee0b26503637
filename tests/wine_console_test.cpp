// The Windows program at a console: workreg.exe under wine on a pseudo-terminal, in a UTF-8
// locale, where wine draws its console on the terminal. Wine's console repaints whole regions
// with cursor moves rather than writing the program's text as a stream, so the test reads the
// screen back through a terminal emulator (libvterm) and compares what an operator would see.
// Deadlines only keep a broken program from hanging the test; no case depends on speed.
//
// Wine is not Windows, and some of what matters here it cannot show:
// - Its console does not break off a read at Ctrl+C: the program is ended while the read still
//   waits, so the fault of taking a broken-off read for the end of input cannot appear here.
//   On Windows the read returns with nothing and ERROR_OPERATION_ABORTED; the program reads
//   again, and the console's default handler ends it.
// - Its default handler (wine 8) ends a program at Ctrl+C with status 0; Windows, and later
//   wine, give STATUS_CONTROL_C_EXIT. Either is taken; what tells Ctrl+C from an end of input
//   is that nothing more is drawn.
// - Its terminal input knows only the keys a terminal sends: a modifier pressed alone never
//   reaches the program.
// - Its C runtime's key read gives bytes from 0x80 up as negative numbers, so a byte-wise key
//   wait would not show here the Windows fault of taking "р" (0xE0 in CP866) for the first half
//   of an arrow key. The wait reads key events, whose character is the same on every code page;
//   the test presses such keys on each of them all the same.
//
// Usage: wine_console_tests WINE WORKREG.EXE (WINEPREFIX in the environment)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "tests/support/cp866_text.hpp"
#include "tests/support/files.hpp"
#include "tests/support/pseudo_terminal.hpp"
#include "tests/support/transcript.hpp"

namespace {

namespace fs = std::filesystem;

std::string wine;
std::string program;
// Generous: a wine program's start alone can take seconds on a loaded machine.
constexpr auto kDeadline = std::chrono::seconds(30);
constexpr int kRows = 30;
constexpr int kColumns = 100;

// Windows ends a program at Ctrl+C with STATUS_CONTROL_C_EXIT; a POSIX parent sees its low byte.
constexpr int kControlCExit = 0xC000013A & 0xFF;

// Text as the screen shows it: every line without its trailing blanks, and no empty lines at
// the end.
std::string AsShown(std::string_view text) {
  std::string shown;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    line.remove_suffix(line.size() - (line.find_last_not_of(' ') + 1));
    shown.append(line).append("\n");
    start = end + 1;
  }
  while (shown.size() > 1 && shown.ends_with("\n\n"))
    shown.pop_back();
  return shown == "\n" ? "" : shown;
}

struct SessionOptions {
  bool outputToFile = false;  // standard output redirected to the file "output" in the folder
  int codePage = 0;           // the console's input and output code page, set by chcp first
};

// The program as a Windows command line sees it, on wine's drive Z:, which is the root.
std::string WindowsPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

// workreg.exe on a terminal of its own, typed at and read from the master side.
class ConsoleSession {
 public:
  explicit ConsoleSession(SessionOptions options = {}) {
    child_ = fork();
    if (child_ == 0) Run(options);
    terminal_ = vterm_new(kRows, kColumns);
    vterm_set_utf8(terminal_, 1);
    // What the terminal answers (a cursor position report, say) goes back to wine.
    vterm_output_set_callback(terminal_, Answer, this);
    screen_ = vterm_obtain_screen(terminal_);
    vterm_screen_reset(screen_, 1);
  }

  ~ConsoleSession() {
    if (child_ > 0) {
      kill(-child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    vterm_free(terminal_);
  }

  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  // The whole screen, as AsShown gives text.
  std::string Screen() const {
    std::string text;
    for (int row = 0; row < kRows; ++row) {
      char line[kColumns * 4 + 1];
      VTermRect rect{row, row + 1, 0, kColumns};
      std::size_t size = vterm_screen_get_text(screen_, line, sizeof line - 1, rect);
      text.append(line, size).append("\n");
    }
    return AsShown(text);
  }

  // Takes in what the program draws until the screen is shown, as AsShown gives it; fails the
  // test at the deadline.
  void UntilScreen(std::string_view shown) {
    UntilScreenMatches([&](const std::string& screen) { return screen == AsShown(shown); }, shown);
  }
  // The same, for a screen that holds text somewhere.
  void UntilShown(std::string_view text) {
    UntilScreenMatches(
        [&](const std::string& screen) { return screen.find(text) != std::string::npos; }, text);
  }

  // Wine's console takes the terminal out of line mode only when the program first reads it:
  // keys typed before would go through the line discipline, Enter becoming a line feed.
  void Type(std::string_view keys) {
    const auto deadline = Clock::now() + kDeadline;
    while (InLineMode() && MillisecondsLeft(deadline) > 0)
      TakeOutput(10);
    pty_.Type(keys);
  }

  // The status the program ended with, taking in all it drew; -1 when it did not end in time.
  int ExitStatus() {
    const auto deadline = Clock::now() + kDeadline;
    int status = 0;
    while (waitpid(child_, &status, WNOHANG) == 0) {
      if (MillisecondsLeft(deadline) == 0) return -1;
      TakeOutput(100);
    }
    child_ = -1;
    TakeOutput(0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  const fs::path& dir() const { return dir_.path; }

 private:
  [[noreturn]] void Run(SessionOptions options) {
    if (!pty_.TakeAsControllingTerminal()) _exit(126);
    if (chdir(dir_.path.c_str()) != 0) _exit(126);
    if (options.outputToFile) {
      int output = open("output", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (output < 0 || dup2(output, STDOUT_FILENO) < 0) _exit(126);
      close(output);
    }
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("WINEDEBUG", "-all", 1);
    if (options.codePage == 0)
      execlp(wine.c_str(), wine.c_str(), program.c_str(), static_cast<char*>(nullptr));
    const std::string command =
        "chcp " + std::to_string(options.codePage) + " >nul & " + WindowsPath(program);
    execlp(wine.c_str(), wine.c_str(), "cmd", "/c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }

  bool InLineMode() const { return (pty_.Modes().c_lflag & ICANON) != 0; }

  static void Answer(const char* bytes, std::size_t size, void* user) {
    auto* session = static_cast<ConsoleSession*>(user);
    if (write(session->pty_.master(), bytes, size) != static_cast<ssize_t>(size))
      ADD_FAILURE() << "could not answer the program";
  }

  // Feeds the terminal what arrives within waitMs; false when nothing did.
  bool TakeOutput(int waitMs) {
    std::string bytes;
    if (!pty_.ReadInto(bytes, Clock::now() + std::chrono::milliseconds(waitMs))) return false;
    vterm_input_write(terminal_, bytes.data(), bytes.size());
    return true;
  }

  void UntilScreenMatches(const std::function<bool(const std::string&)>& wanted,
                          std::string_view what) {
    const auto deadline = Clock::now() + kDeadline;
    while (!wanted(Screen())) {
      if (MillisecondsLeft(deadline) == 0) {
        ADD_FAILURE() << "never shown:\n" << what << "\nshown instead:\n" << Screen();
        return;
      }
      TakeOutput(MillisecondsLeft(deadline));
    }
  }

  TempDir dir_;
  PseudoTerminal pty_{kRows, kColumns};
  pid_t child_ = -1;
  VTerm* terminal_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

// The screens as they stand after a clear: the text from the top left.
const std::string kMenuScreen = transcript::kMenu.substr(transcript::kClear.size());
const std::string kEmptyListScreen = transcript::kEmptyList.substr(transcript::kClear.size());
const std::string kSaveScreen = transcript::kSaveTitle + transcript::kFilePrompt;
// A row of the screen ends at its last character: the prompt without its blank.
const std::string kSumPromptShown =
    transcript::kSumPrompt.substr(0, transcript::kSumPrompt.size() - 1);

TEST(WineConsole, MenuIsReadableRussian) {
  ConsoleSession session;
  session.UntilScreen(kMenuScreen);
  session.Type("0\r");
  EXPECT_EQ(session.ExitStatus(), 0);
}

// One key press ends the wait, and nothing of it is left: not shown, not taken by the menu that
// follows, not ending the next wait; on the code page the console had, and on the three a
// Russian operator meets. "р" is 0xE0 in CP866 and "а" is 0xE0 in CP1251, the byte with which
// the runtime's key read begins an arrow key.
TEST(WineConsole, PauseTakesEachKeyInOnePress) {
  const struct {
    const char* name;
    const char* keys;
  } keys[] = {
      {"letter", "x"},
      {"Cyrillic р (0xE0 in CP866)", "р"},
      {"Cyrillic а (0xE0 in CP1251)", "а"},
      {"Cyrillic ж", "ж"},
      {"character outside the BMP", "😀"},
      {"Enter", "\r"},
      {"up arrow", "\x1b[A"},
      {"F1", "\x1bOP"},
      {"F5", "\x1b[15~"},
      {"Alt+x", "\x1bx"},
  };
  for (int codePage : {0, 866, 1251, 65001}) {
    SCOPED_TRACE("code page " + std::to_string(codePage));
    ConsoleSession session({.outputToFile = false, .codePage = codePage});
    session.UntilScreen(kMenuScreen);
    session.Type("4\r");
    session.UntilScreen(kEmptyListScreen);
    for (const auto& k : keys) {
      SCOPED_TRACE(k.name);
      session.Type(k.keys);
      session.UntilScreen(kMenuScreen);
      // The menu's read echoes what it takes: only the "4" typed now may stand after the prompt.
      session.Type("4");
      session.UntilScreen(kMenuScreen + "4");
      session.Type("\r");
      session.UntilScreen(kEmptyListScreen);
    }
    session.Type("x");
    session.UntilScreen(kMenuScreen);
    session.Type("0\r");
    EXPECT_EQ(session.ExitStatus(), 0);
  }
}

// Each field's answer, typed at its prompt; at the console it is the rest of its line.
void TypeAnswers(ConsoleSession& session, std::initializer_list<std::string_view> answers) {
  const char* prompts[] = {" Введите сумму по договору:", "Введите наименование материала:",
                           "Вид работ:", "Заказчик:", "Ответственное лицо:"};
  const char** prompt = prompts;
  for (std::string_view answer : answers) {
    session.UntilShown(*prompt++);
    session.Type(std::string(answer) + "\r");
  }
}

// Answers of several words, as a clerk types a sum or a customer, each stay in their own field.
TEST(WineConsole, CyrillicTypedAtTheConsoleIsStoredAndListed) {
  ConsoleSession session;
  session.UntilScreen(kMenuScreen);
  session.Type("1\r");
  TypeAnswers(session, {" 1 000 ", "Кирпич", "Кладка", "ООО Zürich", "Пётр"});
  session.UntilScreen(kMenuScreen);
  session.Type("4\r");
  session.UntilScreen("Список всех работ:\n\n 1. 1 000 Пётр Кирпич  Кладка ООО Z?rich\n" +
                      transcript::kPause);
  session.Type("x");
  session.UntilScreen(kMenuScreen);
  session.Type("5\r");
  session.UntilScreen(kSaveScreen);
  session.Type("список.dat\r");
  session.UntilScreen(kSaveScreen + "список.dat\n" + transcript::kSavedLine + transcript::kPause);
  std::string record = ReadFileBytes(session.dir() / "список.dat");
  ASSERT_EQ(record.size(), 220u);
  EXPECT_EQ(record.substr(0, 6), std::string("1 000\0", 6));
  EXPECT_EQ(record.substr(20, 7), Utf8ToCp866("Кирпич") + '\0');
  EXPECT_EQ(record.substr(120, 11), Utf8ToCp866("ООО Z?rich") + '\0');
  EXPECT_EQ(record.substr(170, 5), Utf8ToCp866("Пётр") + '\0');
}

// A Windows name as a user types it, blanks and all, or as Explorer's "Copy as path" gives it,
// in quotes: the whole of the line names the file, and none of it is left to run as a choice
// ("31" would have deleted record 1 as choice 3).
TEST(WineConsole, FileNameIsTheRestOfTheTypedLine) {
  ConsoleSession session;
  session.UntilScreen(kMenuScreen);
  session.Type("1\r");
  TypeAnswers(session, {"1", "2", "3", "4", "5"});
  session.UntilScreen(kMenuScreen);
  const std::string saved = "\n" + transcript::kSavedLine + transcript::kPause;
  session.Type("5 архив 31\r");
  // Typed ahead on the menu's line, the name was echoed there, before the clear.
  session.UntilScreen(kSaveScreen + transcript::kSavedLine + transcript::kPause);
  session.Type("x");
  session.UntilScreen(kMenuScreen);
  session.Type("5\r");
  session.UntilScreen(kSaveScreen);
  session.Type("\"Новая папка.dat\"\r");
  session.UntilScreen(kSaveScreen + "\"Новая папка.dat\"" + saved);
  session.Type("x");
  session.UntilScreen(kMenuScreen);
  session.Type("0\r");
  EXPECT_EQ(session.ExitStatus(), 0);
  EXPECT_EQ(ReadFileBytes(session.dir() / "архив 31").size(), 220u);
  EXPECT_EQ(ReadFileBytes(session.dir() / "Новая папка.dat").size(), 220u);
}

// A field keeps "?" for such a character, but a name so changed would open some other file.
TEST(WineConsole, FileNameWithACharacterCp866LacksIsRefused) {
  ConsoleSession session;
  session.UntilScreen(kMenuScreen);
  session.Type("5\r");
  session.UntilScreen(kSaveScreen);
  session.Type("€A\r");
  session.UntilScreen(kSaveScreen + "€A\n" + transcript::kOpenError);
  EXPECT_TRUE(fs::is_empty(session.dir()));
}

// Ctrl+C ends the program at once, as Windows ends any console program; it is never taken for
// the end of input, after which the command would run on and the menu be drawn again.
TEST(WineConsole, CtrlCEndsTheProgram) {
  const struct {
    const char* name;
    const char* typed;
    std::string screen;
  } cases[] = {
      {"at the menu", "", kMenuScreen},
      {"at a prompt", "1\r", transcript::kAddTitle + kSumPromptShown},
      {"at the key wait", "4\r", kEmptyListScreen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleSession session;
    session.UntilScreen(kMenuScreen);
    session.Type(c.typed);
    session.UntilScreen(c.screen);
    session.Type("\x03");
    int status = session.ExitStatus();
    EXPECT_TRUE(status == kControlCExit || status == 0) << status;
    EXPECT_EQ(session.Screen(), AsShown(c.screen));
  }
}

// Nobody sees the press-any-key line when standard output is redirected, so the program does
// not wait for a key even though the console could give one: the "0" typed next is the menu's.
TEST(WineConsole, NoKeyWaitWithStandardOutputRedirected) {
  ConsoleSession session({.outputToFile = true, .codePage = 0});
  const fs::path output = session.dir() / "output";
  // The redirected transcript: CP866 with CR LF line ends, a clear only its line end.
  auto asWritten = [](std::string transcript) {
    std::erase(transcript, '\f');
    return WithCrlf(Utf8ToCp866(transcript));
  };
  auto untilWritten = [&](const std::string& transcript) {
    const auto deadline = Clock::now() + kDeadline;
    while (ReadFileBytes(output) != asWritten(transcript) && MillisecondsLeft(deadline) > 0)
      poll(nullptr, 0, 50);
    EXPECT_EQ(Cp866ToUtf8(ReadFileBytes(output)), Cp866ToUtf8(asWritten(transcript)));
  };
  untilWritten(transcript::kStart);
  session.Type("4\r");
  untilWritten(transcript::kStart + transcript::kEmptyList + transcript::kMenu);
  session.Type("0\r");
  EXPECT_EQ(session.ExitStatus(), 0);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: wine_console_tests WINE WORKREG.EXE\n");
    return 2;
  }
  wine = argv[1];
  program = fs::absolute(argv[2]).string();  // the program runs in a folder of its own
  return RUN_ALL_TESTS();
}

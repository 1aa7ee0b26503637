// The built program as its operators' scripts run it: input piped in, output captured, and no
// controlling terminal (a new session), so the key waits return at once. Each session runs in a
// folder of its own. The program to run is given on the command line, e.g.
// "e2e_tests build/app/workreg" or, with --windows, a Windows build under wine:
// "e2e_tests --windows wine workreg.exe".
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/cp866_text.hpp"
#include "tests/support/files.hpp"
#include "tests/support/process.hpp"
#include "tests/support/program_under_test.hpp"
#include "tests/support/record_builder.hpp"
#include "tests/support/transcript.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> program;
// A Windows build: its line ends are CR LF both ways, and a clear leaves nothing but the line end
// in a redirected stream.
bool windows = false;

// An expected transcript as the program under test writes it.
std::string AsWritten(std::string transcript) {
  if (windows) std::erase(transcript, '\f');
  return transcript;
}

// The program with arguments on utf8Input, in folder: what it is given and writes as it would
// see and write it, on its platform and in CP866.
ProcessRun ProgramRun(const std::vector<std::string>& arguments, const std::string& utf8Input,
                      const fs::path& folder) {
  std::vector<std::string> command = program;
  command.insert(command.end(), arguments.begin(), arguments.end());
  const std::string bytes = Utf8ToCp866(utf8Input);
  return {.command = command, .folder = folder, .input = windows ? WithCrlf(bytes) : bytes};
}

// Its standard output as UTF-8 with LF line ends, read until it ends, or until outputWanted
// bytes have come, when the reader goes away.
Outcome RunProgramWith(const std::vector<std::string>& arguments, const std::string& utf8Input,
                       const fs::path& folder, std::size_t outputWanted = std::string::npos) {
  ProcessRun run = ProgramRun(arguments, utf8Input, folder);
  run.outputWanted = outputWanted;
  Outcome outcome = RunProcess(run);
  outcome.out = Cp866ToUtf8(windows ? WithLf(outcome.out) : outcome.out);
  return outcome;
}

Outcome RunProgram(const std::string& utf8Input, const fs::path& folder = fs::temp_directory_path(),
                   std::size_t outputWanted = std::string::npos) {
  return RunProgramWith({}, utf8Input, folder, outputWanted);
}

using transcript::kAdd;
using transcript::kDeletePrompt;
using transcript::kEditScreen;
using transcript::kEmptyList;
using transcript::kListHeading;
using transcript::kLoaded;
using transcript::kLoadScreen;
using transcript::kMenu;
using transcript::kOpenError;
using transcript::kPause;
using transcript::kSaved;
using transcript::kSaveScreen;
using transcript::kStart;

// What only a process shows of the menu: its entry, and its Cyrillic and its end through the
// pipes. The menu's own ways are the in-process tests'.
TEST(PipedSession, Transcripts) {
  const transcript::SessionCase cases[] = {
      {"banner and menu, then 0", "0\n", kStart},
      {"end of input", "", kStart},
      {"add, list, edit with a non-number, delete",
       "1\n500 Кирпич Кладка ООО Иванов\n12 м в з о\n4\n2\nx y\n3\n1 4\n0\n",
       kStart + kAdd + kMenu + kAdd + kMenu + kListHeading +
           " 1. 500 Иванов Кирпич  Кладка ООО\n 2. 2 о м  в з\n" + kPause + kMenu + kEditScreen +
           transcript::kNoSuchRecord + kMenu + kDeletePrompt + kMenu + kListHeading +
           " 1. 2 о м  в з\n" + kPause + kMenu},
      {"end of input in the middle of an add", "1\n500 Кирпич", kStart + kAdd + kMenu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = RunProgram(c.input);
    EXPECT_EQ(outcome.out, AsWritten(c.output));
    EXPECT_EQ(outcome.status, 0);
  }
}

// --- list files -----------------------------------------------------------------------------

// A folder's files, every one of them (hidden ones too), by name as the system holds it.
using Folder = std::map<std::string, std::string>;

Folder FilesIn(const fs::path& folder) {
  Folder files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = ReadFileBytes(entry.path());
  return files;
}

// A name typed in a piped session, as it lands in the folder: the CP866 bytes as they came on
// POSIX; on Windows the characters, which wine keeps in UTF-8.
std::string OnDisk(const std::string& utf8Name) {
  return windows ? utf8Name : Utf8ToCp866(utf8Name);
}

const std::string kBrick = Bytes(Record("500", "Кирпич", "Кладка", "ООО", "Иванов"));
const std::string kBrickListed = " 1. 500 Иванов Кирпич  Кладка ООО\n";
const std::string kAddBrick = "1\n500 Кирпич Кладка ООО Иванов\n";

// The list-file code of the platform, through whole sessions: what the operator sees and what
// is left in the folder afterwards, with no temporary file among it.
TEST(PipedSession, ListFiles) {
  using transcript::kEmptyList;
  const struct {
    const char* name;
    Folder before;
    std::string input;
    std::string output;
    Folder after;
    int status = 0;  // 1 once a save or a load failed
  } cases[] = {
      {"save to a new file",
       {},
       kAddBrick + "5\nlist.dat\n0\n",
       kStart + kAdd + kMenu + kSaved + kMenu,
       {{"list.dat", kBrick}}},
      {"save over an existing file",
       {{"list.dat", "the earlier list"}},
       kAddBrick + "5\nlist.dat\n0\n",
       kStart + kAdd + kMenu + kSaved + kMenu,
       {{"list.dat", kBrick}}},
      // A file whose name begins with a dot is a hidden one under wine: its mark must carry over.
      {"save over a hidden file",
       {{".list.dat", "the earlier list"}},
       kAddBrick + "5\n.list.dat\n0\n",
       kStart + kAdd + kMenu + kSaved + kMenu,
       {{".list.dat", kBrick}}},
      {"save an empty list over an existing file",
       {{"list.dat", kBrick}},
       "5\nlist.dat\n0\n",
       kStart + kSaved + kMenu,
       {{"list.dat", ""}}},
      {"load, then list",
       {{"list.dat", kBrick + Bytes(Record("7", "Лес", "Рубка", "АО", "Пётр"))}},
       "6\nlist.dat\n4\n0\n",
       kStart + kLoaded + kMenu + kListHeading + kBrickListed + " 2. 7 Пётр Лес  Рубка АО\n" +
           kPause + kMenu,
       {{"list.dat", kBrick + Bytes(Record("7", "Лес", "Рубка", "АО", "Пётр"))}}},
      {"load a missing file keeps the list",
       {},
       kAddBrick + "6\nnosuch.dat\n4\n0\n",
       kStart + kAdd + kMenu + kLoadScreen + kOpenError + kMenu + kListHeading + kBrickListed +
           kPause + kMenu,
       {},
       1},
      {"save into a missing folder",
       {},
       "5\nnosuch/list.dat\n0\n",
       kStart + kSaveScreen + kOpenError + kMenu,
       {},
       1},
      {"load a folder",
       {},
       "6\n.\n4\n0\n",
       kStart + kLoadScreen + kOpenError + kMenu + kEmptyList + kMenu,
       {},
       1},
      {"Cyrillic name, saved and loaded back",
       {},
       kAddBrick + "5\nсписок.dat\n3\n1\n6\nсписок.dat\n4\n0\n",
       kStart + kAdd + kMenu + kSaved + kMenu + kDeletePrompt + kMenu + kLoaded + kMenu +
           kListHeading + kBrickListed + kPause + kMenu,
       {{OnDisk("список.dat"), kBrick}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    for (const auto& [name, bytes] : c.before)
      WriteFileBytes(folder.path / name, bytes);
    Outcome outcome = RunProgram(c.input, folder.path);
    EXPECT_EQ(outcome.out, AsWritten(c.output));
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(FilesIn(folder.path), c.after);
  }
}

// A list file given alone, as Explorer gives one dropped on the program or opened with it: the
// menu starts with it loaded, its load told first. A name that is a command's, or no file's,
// stays a command line.
TEST(PipedSession, ListFileGivenAloneOpensInTheMenu) {
  using transcript::kBanner;
  const std::string loadedScreen = transcript::kClear + transcript::kLoadTitle;
  const struct {
    const char* name;
    std::string argument;
    std::string input;
    std::string output;
    int status;
  } cases[] = {
      {"loaded, then listed", "works.dat", "4\n0\n",
       kBanner + transcript::kClear + loadedScreen + transcript::kLoadedLine + kPause + kMenu +
           kListHeading + kBrickListed + kPause + kMenu,
       0},
      {"a folder cannot be loaded, and the session says so", "folder", "4\n0\n",
       kBanner + transcript::kClear + loadedScreen + kOpenError + kMenu + kEmptyList + kMenu, 1},
      {"a file named as a command is the command", "list", "", "", 2},
      {"a name of no file is an unknown command", "nosuch.dat", "", "", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    WriteFileBytes(folder.path / "works.dat", kBrick);
    WriteFileBytes(folder.path / "list", kBrick);
    fs::create_directory(folder.path / "folder");
    Outcome outcome = RunProgramWith({c.argument}, c.input, folder.path);
    EXPECT_EQ(outcome.out, AsWritten(c.output));
    EXPECT_EQ(outcome.status, c.status);
  }
}

// A script whose output goes to a reader that stops early (head -c100) still runs to its end:
// the output is lost, not the session and its save.
// As "| head -c100" would: the program must neither die of it nor stop short of the save that
// the script ends with.
TEST(PipedSession, ReaderThatGoesAwayTakesOnlyTheOutput) {
  std::string listings;
  for (int i = 0; i < 2000; ++i)
    listings += "4\n";
  TempDir folder;
  Outcome outcome = RunProgram(kAddBrick + listings + "5\nlist.dat\n0\n", folder.path, 100);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(FilesIn(folder.path), (Folder{{"list.dat", kBrick}}));
}

// A transcript lost to a full disk (/dev/full) is told, with the system's reason, and the status
// says so; the session itself still runs to its end and makes its save.
TEST(PipedSession, OutputToAFullDiskIsToldAndFails) {
  TempDir folder;
  ProcessRun run = ProgramRun({}, kAddBrick + "5\nlist.dat\n0\n", folder.path);
  run.environment = {"LANGUAGE", "LC_ALL=C"};
  run.output = open("/dev/full", O_WRONLY | O_CLOEXEC);
  const Outcome outcome = RunProcess(run);
  close(run.output);
  EXPECT_EQ(outcome.status, 2);
  EXPECT_TRUE(outcome.err.starts_with("workreg: standard output: write error: ")) << outcome.err;
  if (!windows) {
    EXPECT_TRUE(outcome.err.ends_with(std::string(std::strerror(ENOSPC)) + "\n"));
  }
  EXPECT_EQ(FilesIn(folder.path), (Folder{{"list.dat", kBrick}}));
}

// The lock file of the save's hold, which kill -9 leaves, as it leaves any lock, for the next
// change to take over.
const std::string kLockFile = ".list.dat.lock";

// How many bytes a file that some process holds open in folder has, the list file and its lock
// file apart; -1 when there is none. A file made without a name shows as one too.
off_t OpenTemporarySize(const fs::path& folder) {
  std::error_code ignored;
  for (const fs::directory_entry& process : fs::directory_iterator("/proc", ignored))
    for (const fs::directory_entry& fd : fs::directory_iterator(process.path() / "fd", ignored)) {
      const fs::path file = fs::read_symlink(fd.path(), ignored);
      struct stat status = {};
      if (file.parent_path() == folder && file.filename() != "list.dat" &&
          file.filename() != kLockFile && stat(fd.path().c_str(), &status) == 0 &&
          S_ISREG(status.st_mode))
        return status.st_size;
    }
  return -1;
}

// What a kill -9 in the middle of a save leaves: the earlier list file as it was, and nothing
// else where the file system makes files without a name, as Linux's local ones do: the new file
// gets its name only once its bytes are on the disk. Elsewhere, and on Windows, the temporary
// file, which tells what it was (named after the target; hidden on Windows) and holds the new
// records. strace holds the save at its flush to the disk, where it is then killed outright. On
// Windows the hold's lock file is flushed first, by the same call (natively it takes fdatasync),
// so the hold there is from the second flush on.
TEST(PipedSession, SaveCutOffLeavesTheEarlierFileAndNothingOrAHiddenTemporaryOne) {
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
  TempDir folder;
  WriteFileBytes(folder.path / "list.dat", "the earlier list");
  ProcessRun run = ProgramRun({}, kAddBrick + "5\nlist.dat\n0\n", folder.path);
  const std::string delay =
      std::string("-einject=fsync:delay_enter=600000000") + (windows ? ":when=2+" : "");
  run.command.insert(run.command.begin(),
                     {"strace", "-f", "-qq", "-o/dev/null", "-etrace=fsync", delay});
  int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t child = StartProcess(run, nowhere, nowhere);
  close(nowhere);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // All but the list file and its hold's lock file.
  auto othersIn = [&] {
    Folder files = FilesIn(folder.path);
    files.erase("list.dat");
    files.erase(kLockFile);
    return files;
  };
  // Held at the flush, with every record in the new file: a save that never got there, or that
  // went past it, would tell nothing of a cut-off one.
  bool held = false;
  bool ended = false;
  while (!(held = OpenTemporarySize(folder.path) == static_cast<off_t>(kBrick.size())) &&
         !(ended = waitpid(child, nullptr, WNOHANG) == child) &&
         std::chrono::steady_clock::now() < deadline)
    usleep(10000);
  kill(-child, SIGKILL);
  if (!ended) waitpid(child, nullptr, 0);
  ASSERT_TRUE(held) << "the save was never seen held at its flush";

  EXPECT_EQ(ReadFileBytes(folder.path / "list.dat"), "the earlier list");
  Folder others = othersIn();
  int nameless = open(folder.path.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (nameless >= 0) close(nameless);
  if (!windows && nameless >= 0) {
    EXPECT_EQ(others, Folder{});
    return;
  }
  ASSERT_EQ(others.size(), 1u);
  const auto& [temporary, bytes] = *others.begin();
  EXPECT_TRUE(std::regex_match(temporary, std::regex(R"(\.list\.dat\.tmp-[0-9a-v]{12})")))
      << temporary;
  EXPECT_EQ(bytes, kBrick);
  if (windows) {
    // Wine keeps a file's DOS attributes in this extended attribute, as Samba does; a name
    // beginning with a dot would show as hidden under wine anyway.
    char attributes[32] = {};
    getxattr((folder.path / temporary).c_str(), "user.DOSATTRIB", attributes,
             sizeof attributes - 1);
    EXPECT_TRUE(std::strtoul(attributes, nullptr, 16) & 0x2) << attributes;
  }
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const ProgramUnderTest underTest = ProgramFromArguments(argc, argv);
  windows = underTest.windows;
  program = underTest.command;
  return RUN_ALL_TESTS();
}

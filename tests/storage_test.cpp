// Saving and loading list files: the bytes that reach the file and the slots, the screens, and
// what is left in the folder after every outcome. Each test runs in a fresh temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "menu/menu.hpp"
#include "platform/files.hpp"
#include "records/records.hpp"
#include "tests/support/files.hpp"
#include "tests/support/memory_console.hpp"
#include "tests/support/memory_storage.hpp"
#include "tests/support/transcript.hpp"

namespace {

// The save's fsync of its new file is a moment inside the save where a test can make a signal
// arrive, always at the same point (after fsyncsToPass more), and the fsync of its folder, after
// the rename, one where a test can make it fail; this fsync stands in front of the C library's for
// the whole test program and only acts when a test asks it to. So do openat, which a test can
// make refuse a file without a name, as network file systems do, linkat, which a test can make
// refuse to name one, and getrandom, which a test can make predictable, so that it knows the
// names a save will try.
int signalAtFsync = 0;
int fsyncsToPass = 0;
int folderFsyncError = 0;
int linkError = 0;
bool namelessRefused = false;
std::optional<std::mt19937> predictableRandom;

bool IsFolder(int fd) {
  struct stat status = {};
  return fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

extern "C" int fsync(int fd) {
  if (signalAtFsync != 0 && !IsFolder(fd)) {
    if (fsyncsToPass > 0)
      --fsyncsToPass;
    else
      raise(std::exchange(signalAtFsync, 0));
  }
  if (folderFsyncError != 0 && IsFolder(fd)) {
    errno = folderFsyncError;
    return -1;
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" int openat(int folder, const char* name, int flags, ...) {
  const bool nameless = (flags & O_TMPFILE) == O_TMPFILE;
  if (namelessRefused && nameless) {
    errno = EOPNOTSUPP;
    return -1;
  }
  // The mode is there only for an open that may make a file.
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || nameless) {
    va_list rest;
    va_start(rest, flags);
    mode = va_arg(rest, mode_t);
    va_end(rest);
  }
  return static_cast<int>(syscall(SYS_openat, folder, name, flags, mode));
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to,
                      int flags) noexcept {
  if (linkError != 0) {
    errno = linkError;
    return -1;
  }
  return static_cast<int>(syscall(SYS_linkat, fromFolder, from, toFolder, to, flags));
}

extern "C" ssize_t getrandom(void* buffer, std::size_t length, unsigned flags) {
  if (!predictableRandom) return syscall(SYS_getrandom, buffer, length, flags);
  auto* bytes = static_cast<unsigned char*>(buffer);
  for (std::size_t k = 0; k < length; ++k)
    bytes[k] = static_cast<unsigned char>((*predictableRandom)());
  return static_cast<ssize_t>(length);
}

namespace {

namespace fs = std::filesystem;
using transcript::kListHeading;
using transcript::kMenu;
using transcript::kPause;
using transcript::kStart;

using transcript::kLoaded;
using transcript::kLoadScreen;
using transcript::kOpenError;
using transcript::kReadError;
using transcript::kSaved;
using transcript::kSaveScreen;
using transcript::kWriteError;

constexpr std::size_t kRecord = sizeof(TJes);

std::string Save(const std::string& name) {
  return RunCommand(SaveListToFile, name + "\n");
}
std::string Load(const std::string& name) {
  return RunCommand(LoadListFromFile, name + "\n");
}

std::set<std::string> Entries(const std::string& folder = ".") {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// Every slot of the table, 0 to 99, as bytes.
std::string TableBytes() {
  return {reinterpret_cast<const char*>(T), sizeof T};
}

// The bytes a save must write: slots 1 to n.
std::string ListBytes() {
  return {reinterpret_cast<const char*>(&T[1]), static_cast<std::size_t>(n) * kRecord};
}

// The saves an ending signal can meet: the menu's, under the hold of its list file, which holds
// the ending signals back until it is done and its lock file gone, and so ends the program only
// after it; and one outside any hold (as export makes its files), which the signal ends where it
// finds it, the earlier file left as it was.
struct SaveKind {
  const char* name;
  bool held;
};
constexpr SaveKind kSaveKinds[] = {{"the menu's save, held", true},
                                   {"a save outside a hold", false}};

void SaveAs(const SaveKind& kind, const std::string& name) {
  if (kind.held) {
    EXPECT_EQ(Save(name), kSaved);
  } else {
    const std::string bytes = ListBytes();
    EXPECT_FALSE(kSystemFiles.replaceFile(name.c_str(), bytes.data(), bytes.size()));
  }
}

template <std::size_t Width>
void Set(char (&field)[Width], const std::string& utf8) {
  const std::string cp866 = Utf8ToCp866(utf8);
  std::memcpy(field, cp866.c_str(), cp866.size() + 1);
}

// Records whose fields hold short values over the leftovers of longer ones, in a run of their
// own, which has seen no list file, and so none that the test changes behind its back.
void FillTable(int count) {
  ResetMenu();
  for (int i = 1; i <= count; ++i) {
    std::memset(&T[i], '~', kRecord);
    Set(T[i].Pribil, std::to_string(1500 * i));
    Set(T[i].Mater, "Кирпич-" + std::to_string(i));
    Set(T[i].Work, "Кладка");
    Set(T[i].Contr, "ООО-Ёлка");
    Set(T[i].Boss, "Иванов");
  }
  n = count;
}

// A file that is not made of zero bytes, so that every byte it puts into a slot shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t k = 0; k < size; ++k)
    bytes[k] = static_cast<char>(1 + k % 251);
  return bytes;
}

// Runs body in a child process, which ends with status 1 when an expectation failed in it.
template <class Body>
pid_t StartChild(Body body) {
  std::fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    body();
    std::fflush(stdout);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  return child;
}

// How the child ended, as waitpid tells it.
int WaitFor(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

template <class Body>
int InChild(Body body) {
  return WaitFor(StartChild(body));
}

// Ends a child that waits for ever, which a test takes as a failure.
constexpr unsigned kDeadlineSeconds = 10;

bool ExitedCleanly(int status) {
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What a save of that kind over "the earlier list" leaves once a signal met it in its middle: one
// that ends the program ended it, the held save done first and the other not done at all; any
// other signal left the save done. Never a temporary file, nor the hold's lock file.
void ExpectAfterSignal(const SaveKind& kind, int status, int signal, bool ends) {
  if (ends) {
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(ReadFileBytes("list.dat"), kind.held ? ListBytes() : "the earlier list");
  } else {
    EXPECT_TRUE(ExitedCleanly(status));
    EXPECT_EQ(ReadFileBytes("list.dat"), ListBytes());
  }
  EXPECT_EQ(Entries(), std::set<std::string>{"list.dat"});
}

class ListFile : public ::testing::Test {
 protected:
  void SetUp() override {
    memory_console::Reset();
    char folder[] = "/tmp/workreg-storage-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    previous_ = fs::current_path();
    fs::current_path(folder_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  fs::path folder_;
  fs::path previous_;
};

TEST_F(ListFile, SavedRecordsLoadBackFieldForField) {
  FillTable(3);
  T[2].Boss[40] = '\0';  // a zero byte in the leftovers, which must travel as it is
  const std::string table = TableBytes();
  EXPECT_EQ(Save("list.dat"), kSaved);
  EXPECT_EQ(ReadFileBytes("list.dat"), ListBytes()) << "every slot byte for byte, filler included";

  std::memset(T, 0, sizeof T);
  n = 0;
  EXPECT_EQ(Load("list.dat"), kLoaded);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(TableBytes().substr(kRecord, 3 * kRecord), table.substr(kRecord, 3 * kRecord));
  EXPECT_EQ(Entries(), std::set<std::string>{"list.dat"});
}

TEST_F(ListFile, NamesThatOpen) {
  fs::create_directory("sub");
  const struct {
    const char* name;
    std::string typed;
    std::string file;  // where the file must appear
  } cases[] = {
      {"plain name", "list.dat", "list.dat"},
      {"Cyrillic name from a pipe, as its CP866 bytes", "список.dat", Utf8ToCp866("список.dat")},
      {"99 characters, the most a name holds", std::string(99, 'n'), std::string(99, 'n')},
      {"a path into a folder", "sub/list.dat", "sub/list.dat"},
      {"an absolute path", (folder_ / "abs.dat").string(), "abs.dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FillTable(2);
    EXPECT_EQ(Save(c.typed), kSaved);
    EXPECT_EQ(ReadFileBytes(c.file), ListBytes());
    n = 0;
    EXPECT_EQ(RunCommand(LoadListFromFile, c.typed + "\n"), kLoaded);
    EXPECT_EQ(n, 2);
  }
}

TEST_F(ListFile, EmptyTableSavesEmptyFile) {
  EXPECT_EQ(Save("new.dat"), kSaved);
  EXPECT_EQ(ReadFileBytes("new.dat"), "");
  WriteFileBytes("old.dat", Pattern(3 * kRecord));
  EXPECT_EQ(Save("old.dat"), kSaved);
  EXPECT_EQ(ReadFileBytes("old.dat"), "");
  EXPECT_EQ(Entries(), (std::set<std::string>{"new.dat", "old.dat"}));
}

TEST_F(ListFile, LoadTakesWholeRecordsUpTo99) {
  const struct {
    std::size_t size;
    int n;
  } cases[] = {
      {0, 0},
      {219, 0},
      {220, 1},
      {221, 1},
      {2 * kRecord + 219, 2},
      {99 * kRecord, 99},
      {100 * kRecord, 99},
      {101 * kRecord, 99},
      {150 * kRecord + 7, 99},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string file = Pattern(c.size);
    WriteFileBytes("list.dat", file);
    std::memset(T, 0xEE, sizeof T);
    n = 5;
    EXPECT_EQ(Load("list.dat"), kLoaded);
    EXPECT_EQ(n, c.n);
    // From slot 1 on, the file's bytes up to 99 records; every other byte as it was, even in
    // the slot that a short last record reaches into.
    std::string expected(sizeof T, '\xEE');
    std::size_t landed = std::min(c.size, kCapacity * kRecord);
    expected.replace(kRecord, landed, file, 0, landed);
    EXPECT_EQ(TableBytes(), expected);
  }
}

TEST_F(ListFile, FieldWithoutZeroByteIsListedAtItsFullWidth) {
  const std::string record = std::string(20, '1') + std::string(50, 'M') + std::string(50, 'W') +
                             std::string(50, 'C') + std::string(50, 'B');
  WriteFileBytes("full.dat", record + "X");  // the X lands in slot 2, just past the last field
  EXPECT_EQ(Load("full.dat"), kLoaded);
  EXPECT_EQ(RunCommand(PrintList, ""), kListHeading + " 1. " + std::string(20, '1') + " " +
                                           std::string(50, 'B') + " " + std::string(50, 'M') +
                                           "  " + std::string(50, 'W') + " " +
                                           std::string(50, 'C') + "\n" + kPause);
}

TEST_F(ListFile, NamesThatCannotBeOpened) {
  fs::create_directory("sub");
  WriteFileBytes("sub/keep.dat", "kept");
  WriteFileBytes("plain.dat", "plain");
  fs::create_symlink("loop.dat", "loop.dat");
  const struct {
    const char* name;
    void (*command)();
    std::string input;
  } cases[] = {
      {"load: a missing file", LoadListFromFile, "missing.dat\n"},
      {"save: a folder", SaveListToFile, "sub\n"},
      {"load: a folder", LoadListFromFile, "sub\n"},
      {"save: a folder with a slash", SaveListToFile, "sub/\n"},
      {"save: a file taken as a folder", SaveListToFile, "plain.dat/\n"},
      {"save: a missing folder", SaveListToFile, "nowhere/list.dat\n"},
      {"load: a missing folder", LoadListFromFile, "nowhere/list.dat\n"},
      {"save: 100 characters, never cut", SaveListToFile, std::string(100, 'n') + "\n"},
      {"load: 100 characters, never cut", LoadListFromFile, std::string(99, 'n') + "x\n"},
      {"save: a link to itself", SaveListToFile, "loop.dat\n"},
      {"load: a link to itself", LoadListFromFile, "loop.dat\n"},
      {"save: no name before the input ends", SaveListToFile, " \n"},
      {"load: no name before the input ends", LoadListFromFile, ""},
  };
  WriteFileBytes(std::string(99, 'n'), "a file that the cut name would open");
  const std::set<std::string> entries = Entries();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FillTable(2);
    const std::string table = TableBytes();
    const std::string screen = c.command == SaveListToFile ? kSaveScreen : kLoadScreen;
    EXPECT_EQ(RunCommand(c.command, c.input), screen + kOpenError);
    EXPECT_EQ(TableBytes(), table);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(Entries(), entries);
    EXPECT_EQ(Entries("sub"), std::set<std::string>{"keep.dat"});
    EXPECT_EQ(ReadFileBytes("plain.dat"), "plain");
    EXPECT_EQ(ReadFileBytes(std::string(99, 'n')), "a file that the cut name would open");
  }
}

// Root may write anything, so the check runs as nobody when the tests run as root.
TEST_F(ListFile, NoPermissionIsAnOpenError) {
  fs::permissions(".", fs::perms::all);
  fs::create_directory("locked");
  WriteFileBytes("locked/list.dat", "old");
  fs::permissions("locked/list.dat", fs::perms::all);
  fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
  WriteFileBytes("readonly.dat", "old");
  fs::permissions("readonly.dat",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  WriteFileBytes("secret.dat", Pattern(kRecord));
  fs::permissions("secret.dat", fs::perms::none);
  FillTable(2);
  int status = InChild([&] {
    if (geteuid() == 0 && setuid(65534) != 0) ADD_FAILURE() << "cannot become nobody";
    EXPECT_EQ(Save("locked/list.dat"), kSaveScreen + kOpenError) << "a folder we may not write";
    EXPECT_EQ(Save("readonly.dat"), kSaveScreen + kOpenError) << "a file we may not write";
    EXPECT_EQ(Load("secret.dat"), kLoadScreen + kOpenError) << "a file we may not read";
    EXPECT_EQ(n, 2);
  });
  EXPECT_TRUE(ExitedCleanly(status));
  EXPECT_EQ(ReadFileBytes("locked/list.dat"), "old");
  EXPECT_EQ(ReadFileBytes("readonly.dat"), "old");
  EXPECT_EQ(Entries("locked"), std::set<std::string>{"list.dat"});
  EXPECT_EQ(Entries(), (std::set<std::string>{"locked", "readonly.dat", "secret.dat"}));
  fs::permissions("locked", fs::perms::owner_all);
}

// A terminal gives "?" for a character that CP866 lacks: fine in a field, but a name so changed
// would open some other file, and two such names the same one.
TEST_F(ListFile, NameWithACharacterCp866LacksIsRefused) {
  memory_console::SetLostStandIn('?');
  WriteFileBytes("?A", "kept");
  FillTable(1);
  EXPECT_EQ(Save("?A"), kSaveScreen + kOpenError);
  EXPECT_EQ(Load("?A"), kLoadScreen + kOpenError);
  EXPECT_EQ(ReadFileBytes("?A"), "kept");
  EXPECT_EQ(n, 1);
  EXPECT_EQ(Entries(), std::set<std::string>{"?A"});

  RunCommand(AddRecord, "? ?x y z w\n");
  EXPECT_EQ(std::string(T[2].Mater), "?x");
}

TEST_F(ListFile, TwoWordNameSavesToTheFirstAndLeavesTheRestAsChoices) {
  EXPECT_EQ(RunSession("5\nmy list\n0\n"), kStart + kSaved + kMenu + kMenu + kMenu + kMenu + kMenu);
  EXPECT_EQ(Entries(), std::set<std::string>{"my"});
}

// Whether the new file is made without a name or, where the file system makes no such files (as
// network ones), named from the start, a failed write leaves nothing of it.
TEST_F(ListFile, FailedSaveKeepsTheEarlierFile) {
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "named from the start" : "made without a name");
    WriteFileBytes("list.dat", "the earlier list");
    FillTable(10);
    // SIGXFSZ is left at its default here: the save itself must keep it from ending the program.
    int status = InChild([refused] {
      namelessRefused = refused;
      rlimit limit{1000, 1000};
      setrlimit(RLIMIT_FSIZE, &limit);
      EXPECT_EQ(Save("list.dat"), kWriteError);
      EXPECT_EQ(Save("new.dat"), kWriteError);
    });
    EXPECT_TRUE(ExitedCleanly(status));
    EXPECT_EQ(ReadFileBytes("list.dat"), "the earlier list");
    EXPECT_EQ(Entries(), std::set<std::string>{"list.dat"});
  }
}

// The devices are the test's own, so that a save that took one for a file to replace could harm
// nothing but the test: the far end of a pseudo-terminal, which takes the bytes, and a node of
// the device that takes none (as /dev/full), made beside the test's files.
TEST_F(ListFile, DevicesAreWrittenInPlace) {
  int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  char name[64];
  ASSERT_EQ(ptsname_r(terminal, name, sizeof name), 0);
  // Held open and raw, so that the bytes pass unchanged.
  int device = open(name, O_RDWR | O_NOCTTY);
  termios raw = {};
  ASSERT_EQ(tcgetattr(device, &raw), 0);
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(device, TCSANOW, &raw), 0);
  FillTable(4);
  EXPECT_EQ(Save(name), kSaved);
  std::string bytes(ListBytes().size(), '\0');
  std::size_t got = 0;
  for (ssize_t part = 1; got < bytes.size() && part > 0; got += static_cast<std::size_t>(part))
    part = read(terminal, bytes.data() + got, bytes.size() - got);
  EXPECT_EQ(bytes, ListBytes());
  EXPECT_TRUE(fs::is_character_file(name));
  close(device);
  close(terminal);

  if (mknod("full", S_IFCHR | 0600, makedev(1, 7)) != 0)
    GTEST_SKIP() << "no device node can be made here: " << std::strerror(errno);
  EXPECT_EQ(Save("full"), kWriteError);
  EXPECT_TRUE(fs::is_character_file("full"));
  EXPECT_EQ(Entries(), std::set<std::string>{"full"});
}

// A FIFO in the test's folder, with the test as the program's partner at its other end: a read
// end opened at once, without waiting for a writer, or a write end opened while a read end is
// held for a moment. The pipe is made a page small, so that a full list must wait for its
// reader.
class Fifo : public ListFile {
 protected:
  void SetUp() override {
    ListFile::SetUp();
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
  }
  void TearDown() override {
    EXPECT_TRUE(fs::is_fifo("fifo"));
    EXPECT_EQ(Entries(), std::set<std::string>{"fifo"});
    ListFile::TearDown();
  }

  static int ReadEnd() {
    int fd = open("fifo", O_RDONLY | O_NONBLOCK);
    fcntl(fd, F_SETPIPE_SZ, 4096);
    return fd;
  }
  static int WriteEnd() {
    int held = open("fifo", O_RDWR);
    int fd = open("fifo", O_WRONLY);
    close(held);
    return fd;
  }

  // The writer's bytes, from its first on, up to count of them or the writer's end.
  static std::string ReadFrom(int fd, std::size_t count) {
    pollfd first{fd, POLLIN, 0};
    if (poll(&first, 1, kDeadlineSeconds * 1000) != 1) return "<nothing came>";
    fcntl(fd, F_SETFL, 0);
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; bytes.size() < count &&
                      (got = read(fd, buffer, std::min(sizeof buffer, count - bytes.size()))) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
  }

  // Waits until the program has opened the FIFO's read end.
  static bool ReaderArrives(int writeEnd) {
    for (unsigned ms = 0; ms < kDeadlineSeconds * 1000; ++ms) {
      pollfd writable{writeEnd, POLLOUT, 0};
      if (poll(&writable, 1, 0) == 1 && (writable.revents & POLLERR) == 0) return true;
      usleep(1000);
    }
    return false;
  }

  // A save in a child of its own, with SIGPIPE at its default action, so that a save that does
  // not ignore it ends the child and not the test; the child leaves the test's end alone.
  static pid_t StartSave(int testsEnd, const std::string& screen) {
    return StartChild([=] {
      close(testsEnd);
      std::signal(SIGPIPE, SIG_DFL);
      alarm(kDeadlineSeconds);
      EXPECT_EQ(Save("fifo"), screen);
    });
  }
};

TEST_F(Fifo, SaveIsWrittenToTheReaderThere) {
  FillTable(kCapacity);
  int reader = ReadEnd();
  pid_t save = StartSave(reader, kSaved);
  EXPECT_EQ(ReadFrom(reader, std::string::npos), ListBytes());
  close(reader);
  EXPECT_TRUE(ExitedCleanly(WaitFor(save)));
}

// The reader takes the first bytes and goes: the rest cannot be written, which is a write
// error, and the program goes on.
TEST_F(Fifo, SaveWhoseReaderGoesIsAWriteError) {
  FillTable(kCapacity);
  int reader = ReadEnd();
  pid_t save = StartSave(reader, kWriteError);
  EXPECT_EQ(ReadFrom(reader, 100), ListBytes().substr(0, 100));
  close(reader);
  EXPECT_TRUE(ExitedCleanly(WaitFor(save)));
}

TEST_F(Fifo, LoadReadsTheWriterThere) {
  FillTable(3);
  const std::string file = ListBytes();
  n = 0;
  int writer = WriteEnd();
  pid_t load = StartChild([&] {
    close(writer);
    alarm(kDeadlineSeconds);
    EXPECT_EQ(Load("fifo"), kLoaded);
    EXPECT_EQ(ListBytes(), file);
  });
  EXPECT_TRUE(ReaderArrives(writer));
  EXPECT_EQ(write(writer, file.data(), file.size()), static_cast<ssize_t>(file.size()));
  close(writer);
  EXPECT_TRUE(ExitedCleanly(WaitFor(load)));
}

// Neither command waits for a partner that is not there: the FIFO is an open error, and the
// table stays as it was.
TEST_F(Fifo, WithNobodyAtTheOtherEndIsAnOpenError) {
  FillTable(2);
  const std::string table = TableBytes();
  int status = InChild([&] {
    alarm(kDeadlineSeconds);
    EXPECT_EQ(Save("fifo"), kSaveScreen + kOpenError);
    EXPECT_EQ(Load("fifo"), kLoadScreen + kOpenError);
    EXPECT_EQ(TableBytes(), table);
    EXPECT_EQ(n, 2);
  });
  EXPECT_TRUE(ExitedCleanly(status)) << status;
}

TEST_F(ListFile, SymbolicLinkIsFollowedAndStays) {
  const struct {
    const char* name;
    std::string link;  // what link.dat points to
    std::string hop;   // what hop.dat points to, if the chain goes through it
    std::set<std::string> entries;
  } cases[] = {
      {"relative link into a folder", "real/list.dat", "", {"link.dat", "real"}},
      {"absolute link", (folder_ / "real/list.dat").string(), "", {"link.dat", "real"}},
      {"chain of two links", "hop.dat", "real/list.dat", {"hop.dat", "link.dat", "real"}},
      {"relative link from within a folder", "real/hop.dat", "list.dat", {"link.dat", "real"}},
      {"absolute link from within a folder",
       "real/hop.dat",
       (folder_ / "real/list.dat").string(),
       {"link.dat", "real"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
      fs::remove_all(entry);
    fs::create_directory("real");
    for (bool existing : {true, false}) {
      SCOPED_TRACE(existing ? "over an existing file" : "dangling, making the file");
      fs::remove("real/list.dat");
      if (existing) WriteFileBytes("real/list.dat", "old");
      fs::remove("link.dat");
      fs::create_symlink(c.link, "link.dat");
      if (!c.hop.empty()) {
        fs::remove(c.link);
        fs::create_symlink(c.hop, c.link);
      }
      FillTable(existing ? 2 : 3);
      EXPECT_EQ(Save("link.dat"), kSaved);
      EXPECT_EQ(ReadFileBytes("real/list.dat"), ListBytes());
      EXPECT_TRUE(fs::is_symlink("link.dat"));
      EXPECT_EQ(fs::read_symlink("link.dat").string(), c.link);
      EXPECT_EQ(Entries(), c.entries);
      std::set<std::string> real{"list.dat"};
      if (c.link == "real/hop.dat") real.insert("hop.dat");
      EXPECT_EQ(Entries("real"), real);
    }
  }
}

TEST_F(ListFile, ReplacedFileKeepsItsPermissionBits) {
  const struct {
    const char* name;
    mode_t existing;  // 0: no file before the save
    mode_t umask;
    mode_t after;
  } cases[] = {
      {"existing 0640", 0640, 022, 0640},
      {"existing 0604, umask would not give it", 0604, 077, 0604},
      {"existing 0755", 0755, 022, 0755},
      {"new file, umask 022", 0, 022, 0644},
      {"new file, umask 027", 0, 027, 0640},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FillTable(1);
    std::remove("list.dat");
    if (c.existing) {
      WriteFileBytes("list.dat", "old");
      ASSERT_EQ(chmod("list.dat", c.existing), 0);
    }
    mode_t previous = umask(c.umask);
    EXPECT_EQ(Save("list.dat"), kSaved);
    umask(previous);
    struct stat status = {};
    ASSERT_EQ(stat("list.dat", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, c.after);
    EXPECT_EQ(ReadFileBytes("list.dat"), ListBytes());
  }
}

TEST_F(ListFile, ReadErrorLeavesTheTableUntouched) {
  FillTable(3);
  const std::string table = TableBytes();
  // Opens like any file, then fails its first read with EIO: nothing is mapped at address 0.
  EXPECT_EQ(Load("/proc/self/mem"), kReadError);
  EXPECT_EQ(TableBytes(), table);
  EXPECT_EQ(n, 3);
}

TEST_F(ListFile, EndingSignalInTheMiddleOfASaveLeavesNoTemporaryFile) {
  // A signal ignored at start (as under nohup), and one of a failed write, which the save itself
  // ignores, must leave the program be and the save go on; any other ends the program.
  enum Course { kEnds, kIgnoredAtStart, kIgnoredByTheSave };
  const struct {
    int signal;
    Course course;
  } cases[] = {
      {SIGINT, kEnds},
      {SIGTERM, kEnds},
      {SIGHUP, kEnds},
      {SIGQUIT, kEnds},
      {SIGUSR1, kEnds},
      {SIGUSR2, kEnds},
      {SIGALRM, kEnds},
      {SIGVTALRM, kEnds},
      {SIGPROF, kEnds},
      {SIGIO, kEnds},
      {SIGPWR, kEnds},
      {SIGXCPU, kEnds},
      {SIGSYS, kEnds},
      {SIGTRAP, kEnds},
      {SIGABRT, kEnds},
      {SIGSEGV, kEnds},
      {SIGRTMIN, kEnds},
      {SIGRTMAX, kEnds},
      {SIGHUP, kIgnoredAtStart},
      {SIGUSR1, kIgnoredAtStart},
      {SIGPIPE, kIgnoredByTheSave},
      {SIGXFSZ, kIgnoredByTheSave},
  };
  for (const SaveKind& kind : kSaveKinds)
    for (const auto& c : cases) {
      SCOPED_TRACE(kind.name + std::string(": ") + strsignal(c.signal) +
                   std::string(c.course == kIgnoredAtStart ? ", ignored" : ""));
      WriteFileBytes("list.dat", "the earlier list");
      FillTable(5);
      int status = InChild([&] {
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // As a program starts: outside a save nothing handles an ending signal, and the
        // sanitizers' own handler of SIGSEGV would take it in the program's stead.
        std::signal(c.signal, c.course == kIgnoredAtStart ? SIG_IGN : SIG_DFL);
        signalAtFsync = c.signal;
        SaveAs(kind, "list.dat");
      });
      ExpectAfterSignal(kind, status, c.signal, c.course == kEnds);
    }
}

// The rename has put the new content in place when the folder's sync fails: a file system that
// cannot sync folders has done what it can, and any other failure is reported, since the new
// name may not survive a power cut.
TEST_F(ListFile, FolderSyncAfterTheRename) {
  const struct {
    const char* name;
    int error;
    std::string screen;
  } cases[] = {
      {"no folder sync on this file system: EINVAL", EINVAL, kSaved},
      {"no folder sync on this file system: ENOTSUP", ENOTSUP, kSaved},
      {"any other error", EIO, kWriteError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes("list.dat", "the earlier list");
    FillTable(2);
    folderFsyncError = c.error;
    EXPECT_EQ(Save("list.dat"), c.screen);
    folderFsyncError = 0;
    EXPECT_EQ(ReadFileBytes("list.dat"), ListBytes());
    EXPECT_EQ(Entries(), std::set<std::string>{"list.dat"});
  }
}

// --- temporary names ---------------------------------------------------------------------------

// The ways a save's new file comes to have a name: made without one and linked in once its bytes
// are on the disk, or, where the system will not link such a file, named when made.
struct Naming {
  const char* name;
  int linkError;
};
constexpr Naming kNamings[] = {
    {"named once on the disk", 0},
    {"named when made: the system will not link a nameless file", ENOENT},
};

class TemporaryName : public ListFile {
 protected:
  void TearDown() override {
    linkError = 0;
    predictableRandom.reset();
    ListFile::TearDown();
  }

  // The suffixes that the next count saves draw from the random bytes of seed, worked out here
  // as the names are documented: "tmp-" and twelve characters, each a random byte's low five bits
  // as one of 0-9 and a-v.
  static std::vector<std::string> Suffixes(unsigned seed, int count) {
    constexpr std::string_view kAlphabet = "0123456789abcdefghijklmnopqrstuv";
    std::mt19937 random(seed);
    std::vector<std::string> suffixes;
    for (int k = 0; k < count; ++k) {
      std::string suffix = "tmp-";
      for (int c = 0; c < 12; ++c)
        suffix += kAlphabet[static_cast<unsigned char>(random()) % kAlphabet.size()];
      suffixes.push_back(suffix);
    }
    predictableRandom.emplace(seed);
    return suffixes;
  }
};

// Names taken beforehand, whether left by killed saves of earlier versions (as this very
// process, which is what a process id reused in a container gives) or planted under the very
// names that the save draws first, only make it draw again.
TEST_F(TemporaryName, NamesTakenBeforehandArePassedOver) {
  for (const Naming& naming : kNamings) {
    SCOPED_TRACE(naming.name);
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
      fs::remove_all(entry);
    WriteFileBytes("list.dat", "the earlier list");
    std::set<std::string> planted;
    for (int k = 0; k < 100; ++k)
      planted.insert(".list.dat." + std::to_string(getpid()) + "-" + std::to_string(k));
    for (const std::string& suffix : Suffixes(7, 100))
      planted.insert(".list.dat." + suffix);
    ASSERT_EQ(planted.size(), 200u);
    for (const std::string& name : planted)
      WriteFileBytes(name, "planted");
    FillTable(3);
    linkError = naming.linkError;
    EXPECT_EQ(Save("list.dat"), kSaved);
    EXPECT_EQ(ReadFileBytes("list.dat"), ListBytes());
    std::set<std::string> entries = planted;
    entries.insert("list.dat");
    EXPECT_EQ(Entries(), entries);
    EXPECT_EQ(ReadFileBytes(*planted.begin()), "planted");
  }
}

// As process 1, where every run of the program has the same process id: a hundred killed saves of
// earlier versions there made the list file one that could no longer be saved.
TEST_F(TemporaryName, SavesAsProcessOneOfItsOwnNamespace) {
  WriteFileBytes("list.dat", "the earlier list");
  for (int k = 0; k < 100; ++k)
    WriteFileBytes(".list.dat.1-" + std::to_string(k), "left by a killed save");
  FillTable(2);
  constexpr int kNoNamespace = 77;
  int status = InChild([] {
    if (unshare(CLONE_NEWPID) != 0) _exit(kNoNamespace);
    int saved = InChild([] {
      EXPECT_EQ(getpid(), 1);
      EXPECT_EQ(Save("list.dat"), kSaved);
    });
    _exit(ExitedCleanly(saved) ? 0 : 1);
  });
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace)
    GTEST_SKIP() << "no PID namespace can be made here (unshare -p needs CAP_SYS_ADMIN)";
  EXPECT_TRUE(ExitedCleanly(status));
  EXPECT_EQ(ReadFileBytes("list.dat"), ListBytes());
  EXPECT_EQ(Entries().size(), 101u);
}

// Whether the file system of folder makes files without a name, as Linux's local ones do.
bool MakesNamelessFiles(const char* folder) {
  int fd = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
  return fd >= 0;
}

// kill -9 cannot be caught. Made without a name, the new file goes with the process; made with
// one, it stays, is told as a leftover, and stands in the way of no later save.
TEST_F(TemporaryName, KillNineInTheMiddleOfASave) {
  const bool nameless = MakesNamelessFiles(".");
  const struct {
    Naming naming;
    int fsyncsBefore;  // of the new file, before the killed one: a nameless file's comes first
    bool leftBehind;
  } cases[] = {{kNamings[0], 0, !nameless}, {kNamings[1], nameless ? 1 : 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.naming.name);
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
      fs::remove_all(entry);
    WriteFileBytes("list.dat", "the earlier list");
    FillTable(5);
    int status = InChild([&] {
      linkError = c.naming.linkError;
      fsyncsToPass = c.fsyncsBefore;
      signalAtFsync = SIGKILL;
      Save("list.dat");
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(ReadFileBytes("list.dat"), "the earlier list");
    const std::vector<Leftover> leftovers = kSystemFiles.leftovers("list.dat");
    std::set<std::string> entries = Entries();
    entries.erase("list.dat");
    // kill -9 leaves the hold's lock file, as it leaves any lock; the next save takes it over.
    EXPECT_EQ(entries.erase(LockFileOf("list.dat")), 1u);
    ASSERT_EQ(entries.size(), c.leftBehind ? 1u : 0u);
    ASSERT_EQ(leftovers.size(), entries.size());
    if (!c.leftBehind) continue;
    EXPECT_TRUE(std::regex_match(*entries.begin(), std::regex(R"(\.list\.dat\.tmp-[0-9a-v]{12})")))
        << *entries.begin();
    EXPECT_EQ(leftovers[0].name, *entries.begin());
    EXPECT_EQ(leftovers[0].size, ListBytes().size());
    EXPECT_EQ(Save("list.dat"), kSaved);
    EXPECT_EQ(ReadFileBytes("list.dat"), ListBytes());
  }
}

// A file named from the start has a name from its first byte to its rename: a signal that ends
// the program in the meantime must remove it first, and one ignored at start must still be.
TEST_F(TemporaryName, EndingSignalRemovesAFileNamedFromTheStart) {
  const bool nameless = MakesNamelessFiles(".");
  const struct {
    int signal;
    bool ignoredAtStart;
  } cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGRTMAX, false}, {SIGHUP, true}};
  for (const SaveKind& kind : kSaveKinds)
    for (const auto& c : cases) {
      SCOPED_TRACE(kind.name + std::string(": ") + strsignal(c.signal) +
                   std::string(c.ignoredAtStart ? ", ignored" : ""));
      WriteFileBytes("list.dat", "the earlier list");
      FillTable(5);
      int status = InChild([&] {
        if (c.ignoredAtStart) std::signal(c.signal, SIG_IGN);
        linkError = kNamings[1].linkError;
        fsyncsToPass = nameless ? 1 : 0;
        signalAtFsync = c.signal;
        SaveAs(kind, "list.dat");
      });
      ExpectAfterSignal(kind, status, c.signal, !c.ignoredAtStart);
    }
}

// --- leftovers -------------------------------------------------------------------------------

// Exactly the names that saves make, of this version and of earlier ones, and only for files:
// never a name that merely looks alike.
TEST_F(ListFile, LeftoversAreTheTemporaryFilesOfSavesAndNothingElse) {
  const std::string kept(200, 'k');
  const struct {
    const char* name;
    std::vector<std::string> entries;
    std::vector<std::string> listed;
  } cases[] = {
      {"list.dat",
       {".list.dat.1-0", ".list.dat.4194304-99", ".list.dat.123-7", ".list.dat.tmp-0123456789uv",
        ".list.dat.tmp-abcdefghijkl"},
       {".list.dat.1-0", ".list.dat.123-7", ".list.dat.4194304-99", ".list.dat.tmp-0123456789uv",
        ".list.dat.tmp-abcdefghijkl"}},
      {"list.dat",
       {".list.dat.0-1",  // no process has number 0
        ".list.dat.012-1",
        ".list.dat.12-01",
        ".list.dat.12-100",
        ".list.dat.12-",
        ".list.dat.-1",
        ".list.dat.12",
        ".list.dat.12-3x",
        ".list.dat.12345678901-1",
        ".list.dat.tmp-0123456789u",
        ".list.dat.tmp-0123456789uvw",
        ".list.dat.tmp-0123456789uw",
        ".list.dat.tmp-0123456789UV",
        ".list.dat.TMP-0123456789uv",
        ".list.dat.tmp0123456789uv",
        "list.dat.1-0",
        ".list.dat1-0",
        ".list.dat..1-0",
        ".list.data.1-0",
        ".list.da.1-0",
        ".other.dat.1-0",
        ".list.dat.1-0.bak",
        "..list.dat.1-0"},
       {}},
      {"sub/list.dat", {"sub/.list.dat.5-0", ".list.dat.6-0"}, {"sub/.list.dat.5-0"}},
      {"missing.dat", {".missing.dat.5-0"}, {".missing.dat.5-0"}},
      // The name in a temporary one is cut to 200 bytes, so that the whole fits NAME_MAX.
      {"k250", {"." + kept + ".5-0", "." + kept + "k.6-0"}, {"." + kept + ".5-0"}},
      {"nowhere/list.dat", {".list.dat.5-0"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries.front());
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
      fs::remove_all(entry);
    fs::create_directory("sub");
    WriteFileBytes("list.dat", "a list file");
    for (const std::string& entry : c.entries)
      WriteFileBytes(entry, std::string(entry.size(), 'x'));  // a size of its own
    const std::string name = c.name == std::string("k250") ? kept + std::string(50, 'k') : c.name;
    std::vector<Leftover> found = kSystemFiles.leftovers(name.c_str());
    ASSERT_EQ(found.size(), c.listed.size());
    for (std::size_t k = 0; k < found.size(); ++k) {
      EXPECT_EQ(found[k].name, c.listed[k]);
      EXPECT_EQ(found[k].size, c.listed[k].size());
    }
  }
}

TEST_F(ListFile, LeftoversAreOnlyFilesAndStandBesideTheFileALinkLeadsTo) {
  fs::create_directory("real");
  WriteFileBytes("real/list.dat", "a list file");
  fs::create_symlink("real/list.dat", "link.dat");
  WriteFileBytes("real/.list.dat.5-0", "left");
  WriteFileBytes(".link.dat.6-0", "not of the file the link leads to");
  fs::create_directory("real/.list.dat.7-0");
  fs::create_symlink("list.dat", "real/.list.dat.8-0");
  ASSERT_EQ(mkfifo("real/.list.dat.9-0", 0600), 0);
  std::vector<Leftover> found = kSystemFiles.leftovers("link.dat");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "real/.list.dat.5-0");
  EXPECT_EQ(found[0].size, 4u);
}

TEST(MemoryFiles, LeftoversFileIdsAndStandardInput) {
  memory_storage::Reset();
  for (std::string_view name :
       {"list", ".list.9-0", ".list.tmp-abcdefghijkl", ".list.9-100", "other"})
    memory_storage::PlaceFile(name, "bytes");
  const FileStore& files = Files();
  std::vector<Leftover> found = files.leftovers("list");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, ".list.9-0");
  EXPECT_EQ(found[1].name, ".list.tmp-abcdefghijkl");
  EXPECT_EQ(found[1].size, 5u);

  EXPECT_TRUE(SameFile(files.fileId("list"), files.fileId("list")));
  EXPECT_FALSE(SameFile(files.fileId("list"), files.fileId("other")));
  EXPECT_FALSE(SameFile(files.fileId("missing"), files.fileId("missing")));
  EXPECT_FALSE(files.standardInputId().known);
  memory_storage::SetStandardInputFile("list");
  EXPECT_TRUE(SameFile(files.standardInputId(), files.fileId("list")));
  memory_storage::Reset();
  EXPECT_FALSE(files.standardInputId().known);
  UseFileStore(kSystemFiles);  // for the menu's commands in the tests that follow
}

// --- reads that end --------------------------------------------------------------------------

constexpr std::size_t kListCapacity = kCapacity * kRecord;

// The bytes this process has read so far, through any read call.
std::uint64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string field;
  std::uint64_t value = 0;
  while (io >> field >> value)
    if (field == "rchar:") return value;
  return 0;
}

struct Read {
  FileOutcome result;
  std::string bytes;
  FileExtent extent;
  std::uint64_t bytesRead;  // by the system's reads, whatever their buffer
};

Read ReadWithExtent(const char* name) {
  std::string bytes(kListCapacity, '\0');
  std::size_t size = 0;
  FileExtent extent{0, false};
  const std::uint64_t before = BytesReadSoFar();
  FileOutcome result = kSystemFiles.readFile(name, bytes.data(), bytes.size(), size, &extent);
  const std::uint64_t read = BytesReadSoFar() - before;
  bytes.resize(size);
  return {result, bytes, extent, read};
}

// Room for what a read of /proc/self/io itself adds.
constexpr std::uint64_t kSlack = 4096;

// A regular file's size is the file system's: nothing past the capacity is read, however large
// the file is (a sparse one of 5 GiB here).
TEST_F(ListFile, RegularFileTellsItsExactSizeWithoutBeingReadToItsEnd) {
  constexpr std::uint64_t kHuge = std::uint64_t{5} << 30;
  const std::uint64_t sizes[] = {
      0, 219, kListCapacity, kListCapacity + 1, kListCapacity + kRecord, 100 * kRecord + 7, kHuge};
  for (std::uint64_t size : sizes) {
    SCOPED_TRACE(size);
    const std::size_t stored = static_cast<std::size_t>(std::min<std::uint64_t>(size, 30000));
    WriteFileBytes("list.dat", Pattern(stored));
    ASSERT_EQ(truncate("list.dat", static_cast<off_t>(size)), 0);
    Read read = ReadWithExtent("list.dat");
    EXPECT_FALSE(read.result);
    EXPECT_EQ(read.bytes, Pattern(stored).substr(0, kListCapacity));
    EXPECT_EQ(read.extent.bytes, size);
    EXPECT_TRUE(read.extent.exact);
    EXPECT_LE(read.bytesRead, kListCapacity + kSlack);
  }
}

// A device that never ends is read one record past the capacity, which says that more whole
// records follow than a load takes.
TEST_F(ListFile, EndlessDeviceIsReadOneRecordPastTheCapacity) {
  for (const char* device : {"/dev/zero", "/dev/urandom"}) {
    SCOPED_TRACE(device);
    Read read = ReadWithExtent(device);
    EXPECT_FALSE(read.result);
    EXPECT_EQ(read.bytes.size(), kListCapacity);
    EXPECT_EQ(read.extent.bytes, kListCapacity + kRecord);
    EXPECT_FALSE(read.extent.exact);
    EXPECT_LE(read.bytesRead, kListCapacity + kRecord + kSlack);
  }
  EXPECT_EQ(ReadWithExtent("/dev/zero").bytes, std::string(kListCapacity, '\0'));
}

// Some files of /proc say they hold nothing and give far more: measured as a stream is.
TEST_F(ListFile, FileThatGivesMoreThanItsSizeIsMeasuredAsAStream) {
  struct stat status = {};
  if (stat("/proc/kallsyms", &status) != 0 || status.st_size != 0)
    GTEST_SKIP() << "no /proc/kallsyms of size 0 here";
  Read read = ReadWithExtent("/proc/kallsyms");
  EXPECT_FALSE(read.result);
  EXPECT_EQ(read.bytes.size(), kListCapacity);
  EXPECT_EQ(read.extent.bytes, kListCapacity + kRecord);
  EXPECT_FALSE(read.extent.exact);
}

// A stream that ends within one record past the capacity tells its exact size.
TEST_F(Fifo, StreamTellsItsSizeWhenItEndsSoonEnough) {
  auto pipeSignal = std::signal(SIGPIPE, SIG_IGN);
  const struct {
    std::size_t size;
    FileExtent extent;
  } cases[] = {
      {50, {50, true}},
      {kListCapacity, {kListCapacity, true}},
      {kListCapacity + kRecord - 1, {kListCapacity + kRecord - 1, true}},
      {kListCapacity + kRecord, {kListCapacity + kRecord, false}},
      {kListCapacity + 10 * kRecord, {kListCapacity + kRecord, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string file = Pattern(c.size);
    int writer = WriteEnd();
    fcntl(writer, F_SETPIPE_SZ, 1 << 16);
    pid_t load = StartChild([&] {
      close(writer);
      alarm(kDeadlineSeconds);
      Read read = ReadWithExtent("fifo");
      EXPECT_FALSE(read.result);
      EXPECT_EQ(read.bytes, file.substr(0, kListCapacity));
      EXPECT_EQ(read.extent.bytes, c.extent.bytes);
      EXPECT_EQ(read.extent.exact, c.extent.exact);
    });
    EXPECT_TRUE(ReaderArrives(writer));
    // The reader may go before a stream that goes on has all been written.
    ssize_t written = write(writer, file.data(), file.size());
    EXPECT_TRUE(!c.extent.exact || written == static_cast<ssize_t>(file.size())) << written;
    close(writer);
    EXPECT_TRUE(ExitedCleanly(WaitFor(load)));
  }
  std::signal(SIGPIPE, pipeSignal);
}

// --- which file a name is --------------------------------------------------------------------

TEST_F(ListFile, FileIdsTellOneFileUnderManyNames) {
  fs::create_directory("sub");
  WriteFileBytes("list.dat", "a list file");
  WriteFileBytes("other.dat", "a list file");  // the same bytes, another file
  fs::create_symlink("list.dat", "link.dat");
  fs::create_hard_link("list.dat", "sub/hard.dat");
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"list.dat", "list.dat", true},
      {"list.dat", "./list.dat", true},
      {"list.dat", "sub/../list.dat", true},
      {"list.dat", "link.dat", true},
      {"list.dat", "sub/hard.dat", true},
      {"list.dat", "other.dat", false},
      {"list.dat", "sub", false},
      {"missing.dat", "missing.dat", false},  // a name that leads nowhere is no file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " and " + c.b);
    EXPECT_EQ(SameFile(kSystemFiles.fileId(c.a), kSystemFiles.fileId(c.b)), c.same);
  }
  EXPECT_FALSE(kSystemFiles.fileId("missing.dat").known);
  EXPECT_FALSE(kSystemFiles.fileId("list.dat/").known);
}

TEST_F(ListFile, StandardInputIdTellsTheFileItComesFrom) {
  WriteFileBytes("list.dat", "a list file");
  WriteFileBytes("other.dat", "another");
  const int kept = dup(STDIN_FILENO);
  const struct {
    const char* from;
    bool isListFile;
  } cases[] = {{"list.dat", true}, {"link.dat", true}, {"other.dat", false}};
  fs::create_symlink("list.dat", "link.dat");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    int input = open(c.from, O_RDONLY);
    dup2(input, STDIN_FILENO);
    close(input);
    EXPECT_EQ(SameFile(kSystemFiles.standardInputId(), kSystemFiles.fileId("list.dat")),
              c.isListFile);
  }
  dup2(kept, STDIN_FILENO);
  close(kept);
}

}  // namespace

// A replace under the hold writes only over the file as it was read: one changed, made or gone
// since is left as it is, and nothing of the replace stays in the folder.
TEST_F(ListFile, ReplaceAsReadWritesOnlyOverTheFileAsItWasRead) {
  struct Case {
    const char* what;
    std::optional<std::string> there;  // the file's bytes now; none: no file
    AsRead asRead;
    FileResult result;
  };
  const Case cases[] = {
      {"still none", std::nullopt, {false, {}, {}}, FileResult::Done},
      {"still as read", "old", {true, "old", {}}, FileResult::Done},
      {"changed since", "new", {true, "old", {}}, FileResult::Changed},
      {"grown since", "oldest", {true, "old", {}}, FileResult::Changed},
      {"made since", "new", {false, {}, {}}, FileResult::Changed},
      {"gone since", std::nullopt, {true, "old", {}}, FileResult::Changed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove("list.dat");
    if (c.there) WriteFileBytes("list.dat", *c.there);
    const FileOutcome outcome = kSystemFiles.replaceAsRead("list.dat", "written", 7, c.asRead);
    EXPECT_EQ(outcome ? outcome->kind : FileResult::Done, c.result);
    const std::string expected = c.result == FileResult::Done ? "written" : c.there.value_or("");
    EXPECT_EQ(ReadFileBytes("list.dat"), expected);
    EXPECT_EQ(fs::exists("list.dat"), c.result == FileResult::Done || c.there.has_value());
    EXPECT_EQ(Entries().size(), fs::exists("list.dat") ? 1U : 0U);
  }
}

// Saving and loading list files: the bytes that reach the file and the slots, the screens, and
// what is left in the folder after every outcome. Each test runs in a fresh temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "records/records.hpp"
#include "storage/storage.hpp"
#include "tests/support/files.hpp"
#include "tests/support/memory_console.hpp"
#include "tests/support/transcript.hpp"

namespace {

// The save's fsync of its temporary file is a moment inside the save where a test can make a
// signal arrive, always at the same point, and the fsync of its folder, after the rename, one
// where a test can make it fail; this fsync stands in front of the C library's for the whole
// test program and only acts when a test asks it to.
int signalAtFsync = 0;
int folderFsyncError = 0;

bool IsFolder(int fd) {
  struct stat status = {};
  return fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

extern "C" int fsync(int fd) {
  if (signalAtFsync != 0) raise(std::exchange(signalAtFsync, 0));
  if (folderFsyncError != 0 && IsFolder(fd)) {
    errno = folderFsyncError;
    return -1;
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {

namespace fs = std::filesystem;
using transcript::kClear;
using transcript::kListHeading;
using transcript::kMenu;
using transcript::kPause;
using transcript::kStart;

const std::string kSaveScreen = kClear + "Сохранение списка в файл:\n\n Введите имя файла: ";
const std::string kLoadScreen = kClear + "Загрузка списка из файла:\n\n Введите имя файла: ";
const std::string kSaved = kSaveScreen + "\n Вывод в файл завершен." + kPause;
const std::string kLoaded = kLoadScreen + "\n Загрузка из файла завершена." + kPause;
const std::string kWriteError = kSaveScreen + "\nОшибка записи в файл!" + kPause;
const std::string kReadError = kLoadScreen + "\nОшибка чтения файла!" + kPause;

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

template <std::size_t Width>
void Set(char (&field)[Width], const std::string& utf8) {
  const std::string cp866 = Utf8ToCp866(utf8);
  std::memcpy(field, cp866.c_str(), cp866.size() + 1);
}

// Records whose fields hold short values over the leftovers of longer ones.
void FillTable(int count) {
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
  const std::string openError = "\nОшибка открытия файла!" + kPause;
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
    EXPECT_EQ(RunCommand(c.command, c.input), screen + openError);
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
  const std::string openError = "\nОшибка открытия файла!" + kPause;
  FillTable(2);
  int status = InChild([&] {
    if (geteuid() == 0 && setuid(65534) != 0) ADD_FAILURE() << "cannot become nobody";
    EXPECT_EQ(Save("locked/list.dat"), kSaveScreen + openError) << "a folder we may not write";
    EXPECT_EQ(Save("readonly.dat"), kSaveScreen + openError) << "a file we may not write";
    EXPECT_EQ(Load("secret.dat"), kLoadScreen + openError) << "a file we may not read";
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
  const std::string openError = "\nОшибка открытия файла!" + kPause;
  EXPECT_EQ(Save("?A"), kSaveScreen + openError);
  EXPECT_EQ(Load("?A"), kLoadScreen + openError);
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

TEST_F(ListFile, FailedSaveKeepsTheEarlierFile) {
  WriteFileBytes("list.dat", "the earlier list");
  FillTable(10);
  // SIGXFSZ is left at its default here: the save itself must keep it from ending the program.
  int status = InChild([] {
    rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_EQ(Save("list.dat"), kWriteError);
    EXPECT_EQ(Save("new.dat"), kWriteError);
  });
  EXPECT_TRUE(ExitedCleanly(status));
  EXPECT_EQ(ReadFileBytes("list.dat"), "the earlier list");
  EXPECT_EQ(Entries(), std::set<std::string>{"list.dat"});

  EXPECT_EQ(Save("/dev/full"), kWriteError);
}

TEST_F(ListFile, DevicesAreWrittenInPlace) {
  FillTable(4);
  EXPECT_EQ(Save("/dev/null"), kSaved);
  EXPECT_EQ(Entries(), std::set<std::string>{});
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
    EXPECT_EQ(Save("fifo"), kSaveScreen + "\nОшибка открытия файла!" + kPause);
    EXPECT_EQ(Load("fifo"), kLoadScreen + "\nОшибка открытия файла!" + kPause);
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
  FillTable(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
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
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.signal) + std::string(c.course == kIgnoredAtStart ? ", ignored" : ""));
    WriteFileBytes("list.dat", "the earlier list");
    FillTable(5);
    int status = InChild([&] {
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      if (c.course == kIgnoredAtStart) std::signal(c.signal, SIG_IGN);
      signalAtFsync = c.signal;
      EXPECT_EQ(Save("list.dat"), kSaved);
    });
    if (c.course != kEnds) {
      EXPECT_TRUE(ExitedCleanly(status));
      EXPECT_EQ(ReadFileBytes("list.dat"), ListBytes());
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
      EXPECT_EQ(ReadFileBytes("list.dat"), "the earlier list");
    }
    EXPECT_EQ(Entries(), std::set<std::string>{"list.dat"});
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

}  // namespace

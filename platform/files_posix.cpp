// List files on POSIX systems. A save never truncates the list file it replaces: the records go
// to a new file beside it, which takes the list file's name only once every byte is on the disk,
// so a failure at any point leaves the earlier file as it was.
//
// Relies on:
//   readlink                      a symbolic link is followed by hand, so that the file it names
//                                 is the one replaced and the link itself stays
//   openat O_WRONLY, no O_CREAT   the target tried as "wb" would: a folder or a file we may not
//                                 write is an open error before anything is created
//   O_NONBLOCK on every open      a FIFO with nobody at its other end is an open error (ENXIO
//                                 for a writer; for a reader, a first read that finds no writer)
//                                 instead of a wait for ever; cleared again before the bytes move
//   openat O_TMPFILE, linkat      the new file, made without a name in the target's folder (a
//                                 rename works only within one file system) and given one only
//                                 once its bytes are on the disk: a power cut or kill -9 before
//                                 then leaves nothing behind. The link goes through the file
//                                 itself (AT_EMPTY_PATH) or, where that is not allowed,
//                                 /proc/self/fd
//   openat O_CREAT | O_EXCL       where the file system makes no nameless files, or will not give
//                                 one a name, the new file has its name from the start
//   FillRandom (getrandom)        the name's random part: nobody can take a save's names in
//                                 advance, and a name in use is passed over for another
//   fchmod                        an existing target's permission bits carried over
//   write, fsync, close           each checked; then renameat over the target and fsync on the
//                                 folder, so that the new name itself survives a power cut; a
//                                 file system that cannot sync a folder at all (EINVAL, ENOTSUP)
//                                 has done what it can
//   sigprocmask, sigaction        no ending signal leaves a temporary file behind. One that comes
//                                 before a nameless file has its name ends the program, and the
//                                 file with it; from the name on, the ending signals are held
//                                 back until the file is renamed or removed, a few calls that do
//                                 not wait. A file named from the start has a handler that
//                                 removes it (unlinkat, async-signal-safe) and re-raises with the
//                                 default action, put in place once a run, by the first save
//                                 that needs it; a signal ignored then stays ignored. SIGXFSZ and
//                                 SIGPIPE are ignored first, so that an over-size file or a FIFO
//                                 whose reader left is a write error, not the end of the program
//                                 and of the register with it
//   fstat, stat, fdopendir        a file's size and identity, and the temporary files left in a
//                                 list file's folder
//   opendir                       the names beside a file as its name gives the folder, where
//                                 a numbered backup finds the numbers taken
//   linkat AT_SYMLINK_FOLLOW      a backup as a second name of the file a save then replaces,
//                                 renamed over the backup's name: its owner, permissions and
//                                 bytes as they were, whatever its size
//   openat O_RDONLY, read         a change's target read once more just before the rename, to
//                                 find it as the change read it
//   statx AT_STATX_FORCE_SYNC     a list file's size asked for afresh before every read: a FUSE
//                                 mount keeps it a while, and would cut a file replaced through
//                                 another mount at its old size
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.hpp"
#include "platform/signals.hpp"

struct FileToRead {
  int fd;
};

bool ReadMore(FileToRead& file, char* bytes, std::size_t capacity, std::size_t& size) {
  return ReadAll(file.fd, bytes, capacity, size);
}

namespace {

// What a folder's fsync fails with where the file system cannot sync folders at all.
constexpr int kNoFolderSync[] = {EINVAL, ENOTSUP, EOPNOTSUPP};
constexpr int kMaxLinks = 40;  // as the kernel allows, beyond that the links go round in a loop
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// A list file's opens never wait: one of a FIFO with nobody at its other end would wait for ever.
constexpr int kOpenFlags = O_NOCTTY | O_CLOEXEC | O_NONBLOCK;

// What refused the last save or load, beside errno's why; each sets it afresh.
Refuser refuser = Refuser::File;

// A failure of the refuser's, the system's cause kept for the message.
template <class Result>
Result RefusedBy(Refuser who, Result result) {
  refuser = who;
  return result;
}

// The temporary file as the signal handler sees it: named, or not yet.
int temporaryFolder = -1;
char temporaryName[NAME_MAX + 1];
volatile std::sig_atomic_t temporaryExists = 0;

// Async-signal-safe calls only. Outside a save there is nothing to remove, and the signal takes
// its course at once, as it would without the handler. A hold's lock file needs none: the ending
// signals are held back for as long as it exists.
void OnEndingSignal(int number) {
  if (temporaryExists) unlinkat(temporaryFolder, temporaryName, 0);
  RaiseWithDefaultAction(number);
}

// The handler is put in place by the first save that names its file from the start, and stays
// for the run, never put back: a call for each of the fifty-odd ending signals at every save
// would cost it more than its writes, and the end of the run needs no earlier action back. A save
// then only marks its temporary file. The signals of a failed write are ignored by then, and keep
// their own action outside a save.
void HandleEndingSignals() {
  static bool handled = false;
  if (!handled) HandleForTheRun(EndingSignals(), OnEndingSignal);
  handled = true;
}

// Tries random temporary names for target until take(name) makes a file of one: true when it
// did, false when no random bytes came or take failed for another reason than a name in use.
// The name tried last is left in temporaryName.
template <class Take>
bool TakeRandomName(const char* target, Take take) {
  for (;;) {
    TemporarySuffix suffix;
    if (!MakeTemporarySuffix(suffix)) return false;
    // The target's name is cut where needed, so that the whole stays within NAME_MAX.
    std::snprintf(temporaryName, sizeof temporaryName, ".%.*s.%s", static_cast<int>(kNameKept),
                  target, suffix);
    if (take(temporaryName)) return true;
    if (errno != EEXIST) return false;
  }
}

// A file made without a name, linked into folder as name.
bool LinkNameless(int fd, int folder, const char* name) {
  if (linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0) return true;
  if (errno == EEXIST) return false;
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  return linkat(AT_FDCWD, self, folder, name, AT_SYMLINK_FOLLOW) == 0;
}

// When the new content's file gets its name: once its bytes are on the disk, where the file
// system allows it, or from the start.
enum class Naming { Late, AtOnce };

// The new content's file beside the target: there until it is renamed over the target, removed
// by the destructor otherwise, or by the handler when an ending signal comes first. Without a
// name yet, the file goes with its descriptor, whatever ends the program. A file named late is
// named with the ending signals held back, and they stay held until it is renamed or removed: its
// bytes are on the disk by then, and nothing in between waits. A file named from the start has
// the handler; the signals are held back while it gets its name, is renamed or goes, so that the
// handler never meets a name it does not know of, nor removes a name that is no longer ours.
class TemporaryFile {
 public:
  TemporaryFile(int folder, const char* target, mode_t mode, Naming naming) {
    temporaryFolder = folder;
    if (naming == Naming::Late) fd_ = openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd_ >= 0) return;
    HandleEndingSignals();
    SignalsHeld held(EndingSignals());
    TakeRandomName(target, [&](const char* name) {
      fd_ = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      return fd_ >= 0;
    });
    temporaryExists = fd_ >= 0;
  }
  // The cause of a failure stays in errno through the cleanup, for the message that tells it.
  ~TemporaryFile() {
    const int cause = errno;
    Close();
    SignalsHeld held(EndingSignals());
    if (temporaryExists) unlinkat(temporaryFolder, temporaryName, 0);
    temporaryExists = 0;
    errno = cause;
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool Created() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // A file made without a name gets one beside the target; false when the system refuses it.
  bool Name(const char* target) {
    if (temporaryExists) return true;
    named_.emplace(EndingSignals());
    temporaryExists = TakeRandomName(
        target, [&](const char* name) { return LinkNameless(fd_, temporaryFolder, name); });
    return temporaryExists;
  }
  bool Close() {
    bool closed = fd_ < 0 || close(fd_) == 0;
    fd_ = -1;
    return closed;
  }
  bool RenameOver(const char* target) {
    {
      SignalsHeld held(EndingSignals());
      if (renameat(temporaryFolder, temporaryName, temporaryFolder, target) != 0) return false;
      temporaryExists = 0;
    }
    // A signal held back since the name takes its course now, before the folder's sync waits.
    named_.reset();
    return true;
  }

 private:
  int fd_ = -1;
  // Held from a late name on, and let go after the destructor's removal.
  std::optional<SignalsHeld> named_;
};

// Follows a chain of symbolic links to the name they end at, which need not exist yet (a
// dangling link makes its target, as "wb" would). False when the chain does not end.
bool FollowLinks(char* path, std::size_t size) {
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    char link[PATH_MAX];
    ssize_t length = readlink(path, link, sizeof link);
    if (length < 0) return true;  // not a link: whatever else is wrong, the opens will tell
    if (static_cast<std::size_t>(length) == sizeof link) return false;
    // A relative link is relative to the folder that holds it.
    const char* slash = std::strrchr(path, '/');
    std::size_t kept = link[0] == '/' || !slash ? 0 : static_cast<std::size_t>(slash - path + 1);
    if (kept + static_cast<std::size_t>(length) >= size) return false;
    std::memcpy(path + kept, link, static_cast<std::size_t>(length));
    path[kept + static_cast<std::size_t>(length)] = '\0';
  }
  return false;
}

// Opens the folder that holds path and points name at the last part of path.
int OpenFolder(char* path, const char*& name) {
  char* slash = std::strrchr(path, '/');
  name = slash ? slash + 1 : path;
  if (!slash) return open(".", kFolderFlags);
  if (slash == path) return open("/", kFolderFlags);
  *slash = '\0';
  return open(path, kFolderFlags);
}

// A failure of our own finding, told as the system would tell it.
template <class Result = FileResult>
Result Failed(int cause, Result result = FileResult::OpenFailed) {
  errno = cause;
  return result;
}

// Once open, the bytes move as they always do: a FIFO's partner may take its time.
bool MayWait(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// A device or a FIFO has no folder entry to replace; it takes the bytes where it is.
FileResult WriteInPlace(int fd, const char* bytes, std::size_t size) {
  bool written = MayWait(fd) && WriteAll(fd, bytes, size);
  return close(fd) == 0 && written ? FileResult::Done : FileResult::WriteFailed;
}

// Whether the target in folder still holds what asRead says: none, or the same bytes.
bool StillAsRead(int folder, const char* name, const AsRead& asRead) {
  const int fd = openat(folder, name, O_RDONLY | kOpenFlags);
  if (fd < 0) return errno == ENOENT && !asRead.exists;
  RefreshSize(fd);
  std::string now(asRead.bytes.size() + 1, '\0');
  std::size_t size = 0;
  const bool same = asRead.exists && ReadAll(fd, now.data(), now.size(), size) &&
                    std::string_view(now.data(), size) == asRead.bytes;
  close(fd);
  return same;
}

// The records in a new file beside the target, which replaces it once they are all on the disk,
// and, given asRead, only if the target is still as read. None when the file was made without a
// name and the system would not give it one.
std::optional<FileResult> WriteReplacement(int folder, const char* name,
                                           const struct stat* existing, const char* bytes,
                                           std::size_t size, Naming naming, const AsRead* asRead) {
  // A new list file gets what the umask leaves of 0666, as "wb" gives any new file.
  TemporaryFile temporary(folder, name, existing ? S_IRUSR | S_IWUSR : 0666, naming);
  if (!temporary.Created()) return RefusedBy(Refuser::Folder, FileResult::OpenFailed);
  bool written = (!existing || fchmod(temporary.fd(), existing->st_mode & 07777) == 0) &&
                 WriteAll(temporary.fd(), bytes, size) && fsync(temporary.fd()) == 0;
  if (written && !temporary.Name(name)) return std::nullopt;
  if (!temporary.Close() || !written) return FileResult::WriteFailed;
  if (asRead && !StillAsRead(folder, name, *asRead)) return Failed(0, FileResult::Changed);
  if (!temporary.RenameOver(name)) return FileResult::WriteFailed;
  // Where the file system cannot sync a folder, the rename is as safe as it gets. Any other
  // failure is reported, although the new content is in place: it may not survive a power cut.
  bool synced =
      fsync(folder) == 0 || std::ranges::find(kNoFolderSync, errno) != std::end(kNoFolderSync);
  return synced ? FileResult::Done : FileResult::WriteFailed;
}

FileResult ReplaceFile(int folder, const char* name, const struct stat* existing, const char* bytes,
                       std::size_t size, const AsRead* asRead) {
  std::optional<FileResult> result =
      WriteReplacement(folder, name, existing, bytes, size, Naming::Late, asRead);
  if (!result)
    result = WriteReplacement(folder, name, existing, bytes, size, Naming::AtOnce, asRead);
  return result.value_or(FileResult::WriteFailed);
}

// errno stays as it was, for the message.
bool IsFifo(int folder, const char* name) {
  const int cause = errno;
  struct stat status = {};
  const bool fifo = fstatat(folder, name, &status, 0) == 0 && S_ISFIFO(status.st_mode);
  errno = cause;
  return fifo;
}

FileResult SaveInFolder(int folder, const char* name, const char* bytes, std::size_t size,
                        const AsRead* asRead) {
  if (*name == '\0') return Failed(EISDIR);  // "name/" names a folder
  int target = openat(folder, name, O_WRONLY | kOpenFlags);
  if (target < 0) {
    if (errno == ENXIO && IsFifo(folder, name))
      return RefusedBy(Refuser::NoReader, FileResult::OpenFailed);
    if (errno != ENOENT) return FileResult::OpenFailed;
    return ReplaceFile(folder, name, nullptr, bytes, size, asRead);
  }
  struct stat status = {};
  if (fstat(target, &status) != 0) {
    close(target);
    return FileResult::OpenFailed;
  }
  if (!S_ISREG(status.st_mode)) return WriteInPlace(target, bytes, size);
  close(target);
  return ReplaceFile(folder, name, &status, bytes, size, asRead);
}

// The name, its links followed, in path; then its folder opened (the result, or -1) and target
// pointed at its last part.
int OpenTargetFolder(const char* name, char (&path)[PATH_MAX], const char*& target) {
  std::size_t length = std::strlen(name);
  if (length >= sizeof path) return Failed(ENAMETOOLONG, -1);  // the system would refuse it too
  std::memcpy(path, name, length + 1);
  if (!FollowLinks(path, sizeof path)) return Failed(ELOOP, -1);
  return OpenFolder(path, target);
}

FileResult ReplaceListFile(const char* name, const char* bytes, std::size_t size,
                           const AsRead* asRead) {
  // Ignored before the first save puts the ending signals' handler in place, which so leaves
  // them alone.
  SignalActions ignored(kWriteSignals, SIG_IGN);
  refuser = Refuser::File;
  char path[PATH_MAX];
  const char* target;
  int folder = OpenTargetFolder(name, path, target);
  if (folder < 0) return FileResult::OpenFailed;
  FileResult result = SaveInFolder(folder, target, bytes, size, asRead);
  close(folder);
  return result;
}

// A FIFO opened without a wait has a writer at its other end when its first read finds bytes or
// would have to wait for them; with none, that read finds the end at once. The bytes it finds
// are the file's first: they land in bytes, size of them.
bool ReadFirstBytesIfWriterPresent(int fd, char* bytes, std::size_t capacity, std::size_t& size) {
  ssize_t got = ReadRetrying(fd, bytes, capacity);
  if (got > 0) size = static_cast<std::size_t>(got);
  return got != 0;
}

// A file to read, or -1 when there is none: a folder opens but is no file, and a FIFO without a
// writer would never give a byte. A FIFO's first bytes may already be in bytes (size of them).
// Only what is not a regular file can wait, and is opened without a wait to be told apart.
int OpenToRead(const char* name, char* bytes, std::size_t capacity, std::size_t& size,
               struct stat& status) {
  int input = open(name, O_RDONLY | kOpenFlags);
  if (input < 0) return -1;
  size = 0;
  RefreshSize(input);
  const bool known = fstat(input, &status) == 0;
  int cause = known ? 0 : errno;
  if (known && S_ISDIR(status.st_mode)) cause = EISDIR;
  if (known && S_ISFIFO(status.st_mode) &&
      !ReadFirstBytesIfWriterPresent(input, bytes, capacity, size)) {
    cause = ENXIO;  // as a writer's open finds no reader
    refuser = Refuser::NoWriter;
  }
  if (known && cause == 0 && !S_ISREG(status.st_mode) && !MayWait(input)) cause = errno;
  if (cause == 0) return input;
  close(input);
  return Failed(cause, -1);
}

FileResult ReadListFile(const char* name, char* bytes, std::size_t capacity, std::size_t& size,
                        FileExtent* extent) {
  refuser = Refuser::File;
  struct stat status = {};
  FileToRead input{OpenToRead(name, bytes, capacity, size, status)};
  if (input.fd < 0) return errno == ENOENT ? FileResult::Missing : FileResult::OpenFailed;
  std::optional<std::uint64_t> regularSize;
  if (S_ISREG(status.st_mode)) regularSize = static_cast<std::uint64_t>(status.st_size);
  FileResult result = ReadOpenFile(input, regularSize, bytes, capacity, size, extent);
  close(input.fd);
  return result;
}

// Only regular files: a save makes no other kind, and nothing else is to be deleted as one.
std::vector<Leftover> LeftoversOf(const char* name) {
  char path[PATH_MAX];
  const char* target;
  int folder = OpenTargetFolder(name, path, target);
  if (folder < 0) return {};
  // The folder as the name gave it, for names that the user can hand to the system in turn;
  // OpenFolder has put a zero byte where its slash was.
  std::string shownFolder(path, static_cast<std::size_t>(target - path));
  if (!shownFolder.empty()) shownFolder.back() = '/';
  DIR* entries = fdopendir(folder);
  if (!entries) {
    close(folder);
    return {};
  }
  std::vector<Leftover> found;
  while (const dirent* entry = readdir(entries)) {
    struct stat status = {};
    if (IsTemporaryNameOf(entry->d_name, target) &&
        fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode))
      found.push_back({shownFolder + entry->d_name, static_cast<std::uint64_t>(status.st_size)});
  }
  closedir(entries);
  std::ranges::sort(found, {}, &Leftover::name);
  return found;
}

// Linked under a temporary name in linkName's folder and renamed over linkName itself (not a
// file it links to), so that linkName is never missing nor half made; the file name leads to,
// its links followed, so that the new name keeps what it holds once a save replaces it. The
// ending signals are held back until the temporary name is gone, which nothing in between waits
// for, so that none leaves it behind.
bool LinkOver(const char* name, const char* linkName) {
  char path[PATH_MAX];
  const std::size_t length = std::strlen(linkName);
  if (length >= sizeof path) return false;
  std::memcpy(path, linkName, length + 1);
  const char* target;
  const int folder = OpenFolder(path, target);
  if (folder < 0) return false;
  bool linked = false;
  {
    SignalsHeld held(EndingSignals());
    linked = TakeRandomName(target, [&](const char* temporary) {
      return linkat(AT_FDCWD, name, folder, temporary, AT_SYMLINK_FOLLOW) == 0;
    });
    if (linked && renameat(folder, temporaryName, folder, target) != 0) {
      unlinkat(folder, temporaryName, 0);
      linked = false;
    }
  }
  linked = linked && (fsync(folder) == 0 ||
                      std::ranges::find(kNoFolderSync, errno) != std::end(kNoFolderSync));
  close(folder);
  return linked;
}

// The folder as the name gives it, links not followed: a backup goes beside the name the user
// gave.
std::vector<std::string> EndingsBeside(const char* name) {
  const std::string_view path = name;
  const std::size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string_view::npos ? "." : std::string(path.substr(0, slash + 1));
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  DIR* entries = opendir(folder.c_str());
  if (!entries) return {};
  std::vector<std::string> endings;
  while (const dirent* entry = readdir(entries)) {
    const std::string_view entryName = entry->d_name;
    if (entryName.starts_with(last)) endings.emplace_back(entryName.substr(last.size()));
  }
  closedir(entries);
  return endings;
}

FileId IdOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino), 0,
          true};
}

FileId FileIdOf(const char* name) {
  struct stat status = {};
  return stat(name, &status) == 0 ? IdOf(status) : FileId{};
}

FileId StandardInputId() {
  struct stat status = {};
  return fstat(STDIN_FILENO, &status) == 0 ? IdOf(status) : FileId{};
}

// Only a regular file keeps what is written to it: /dev/null may well be read and written at once.
FileId StandardOutputId() {
  struct stat status = {};
  return fstat(STDOUT_FILENO, &status) == 0 && S_ISREG(status.st_mode) ? IdOf(status) : FileId{};
}

Refuser LastRefuser() {
  return refuser;
}

// A device or a FIFO is written in place, where nothing can be compared or held beside it.
HoldResult TakeListFileHold(const char* name, std::chrono::steady_clock::duration wait, Hold& hold,
                            Holder& holder, int& error) {
  struct stat status = {};
  if (stat(name, &status) == 0 && !S_ISREG(status.st_mode)) return HoldResult::Taken;
  return TakeHold(name, wait, hold, holder, error);
}

}  // namespace

int SystemError() {
  return errno;
}

using Told = FilesTellingWhy<ReplaceListFile, ReadListFile, SystemError, LastRefuser>;

const FileStore kSystemFiles = {
    Told::ReplaceFile, Told::ReplaceAsRead, Told::ReadFile,   LeftoversOf, FileIdOf,
    StandardInputId,   StandardOutputId,    TakeListFileHold, LinkOver,    EndingsBeside};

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
//   openat O_CREAT | O_EXCL       the temporary file, in the target's folder (a rename works only
//                                 within one file system)
//   fchmod                        an existing target's permission bits carried over
//   write, fsync, close           each checked; then renameat over the target and fsync on the
//                                 folder, so that the new name itself survives a power cut; a
//                                 file system that cannot sync a folder at all (EINVAL, ENOTSUP)
//                                 has done what it can
//   sigaction, sigprocmask        every ending signal during a save removes the temporary file
//                                 (unlinkat, async-signal-safe) and re-raises with the default
//                                 action, from the first save on; a signal ignored then stays
//                                 ignored; SIGXFSZ and SIGPIPE are ignored first, so that an
//                                 over-size file or a FIFO whose reader left is a write error,
//                                 not the end of the program and of the register with it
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

#include "console/posix_signals.hpp"
#include "storage/storage.hpp"

namespace {

constexpr int kWriteSignals[] = {SIGXFSZ, SIGPIPE};
// What a folder's fsync fails with where the file system cannot sync folders at all.
constexpr int kNoFolderSync[] = {EINVAL, ENOTSUP, EOPNOTSUPP};
constexpr int kMaxLinks = 40;  // as the kernel allows, beyond that the links go round in a loop
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// A list file's opens never wait: one of a FIFO with nobody at its other end would wait for ever.
constexpr int kOpenFlags = O_NOCTTY | O_CLOEXEC | O_NONBLOCK;

// The temporary file as the signal handler sees it.
int temporaryFolder = -1;
char temporaryName[NAME_MAX + 1];
volatile std::sig_atomic_t temporaryExists = 0;

// Async-signal-safe calls only. Outside a save there is nothing to remove, and the signal takes
// its course at once, as it would without the handler.
void OnEndingSignal(int number) {
  if (temporaryExists) unlinkat(temporaryFolder, temporaryName, 0);
  RaiseWithDefaultAction(number);
}

// The handler is put in place by the first save and stays for the run: putting it in place and
// back for each of the fifty-odd ending signals would cost every save more than its writes. The
// signals of a failed write are ignored by then, and keep their own action outside a save.
void HandleEndingSignals() {
  static const SignalActions handled(EndingSignals(), OnEndingSignal);
}

// The new content's file beside the target: there until it is renamed over the target, removed
// by the destructor otherwise, or by the handler when an ending signal comes first. The ending
// signals are held back while the file comes into being, is renamed or goes, so that the
// handler never meets a file it does not know of, nor removes a name that is no longer ours.
class TemporaryFile {
 public:
  TemporaryFile(int folder, const char* target, mode_t mode) {
    HandleEndingSignals();
    SignalsHeld held(EndingSignals());
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      // The target's name, cut where needed so that the whole stays within NAME_MAX.
      std::snprintf(temporaryName, sizeof temporaryName, ".%.200s.%ld-%d", target,
                    static_cast<long>(getpid()), attempt);
      fd_ = openat(folder, temporaryName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    temporaryFolder = folder;
    temporaryExists = fd_ >= 0;
  }
  ~TemporaryFile() {
    Close();
    SignalsHeld held(EndingSignals());
    if (temporaryExists) unlinkat(temporaryFolder, temporaryName, 0);
    temporaryExists = 0;
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool Created() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  bool Close() {
    bool closed = fd_ < 0 || close(fd_) == 0;
    fd_ = -1;
    return closed;
  }
  bool RenameOver(const char* target) {
    SignalsHeld held(EndingSignals());
    if (renameat(temporaryFolder, temporaryName, temporaryFolder, target) != 0) return false;
    temporaryExists = 0;
    return true;
  }

 private:
  int fd_ = -1;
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

FileResult ReplaceFile(int folder, const char* name, const struct stat* existing, const char* bytes,
                       std::size_t size) {
  // A new list file gets what the umask leaves of 0666, as "wb" gives any new file.
  TemporaryFile temporary(folder, name, existing ? S_IRUSR | S_IWUSR : 0666);
  if (!temporary.Created()) return FileResult::OpenFailed;
  bool written = (!existing || fchmod(temporary.fd(), existing->st_mode & 07777) == 0) &&
                 WriteAll(temporary.fd(), bytes, size) && fsync(temporary.fd()) == 0;
  if (!temporary.Close() || !written || !temporary.RenameOver(name)) return FileResult::WriteFailed;
  // Where the file system cannot sync a folder, the rename is as safe as it gets. Any other
  // failure is reported, although the new content is in place: it may not survive a power cut.
  bool synced =
      fsync(folder) == 0 || std::ranges::find(kNoFolderSync, errno) != std::end(kNoFolderSync);
  return synced ? FileResult::Done : FileResult::WriteFailed;
}

FileResult SaveInFolder(int folder, const char* name, const char* bytes, std::size_t size) {
  if (*name == '\0') return FileResult::OpenFailed;  // "name/" names a folder
  int target = openat(folder, name, O_WRONLY | kOpenFlags);
  if (target < 0) {
    if (errno != ENOENT) return FileResult::OpenFailed;
    return ReplaceFile(folder, name, nullptr, bytes, size);
  }
  struct stat status = {};
  if (fstat(target, &status) != 0) {
    close(target);
    return FileResult::OpenFailed;
  }
  if (!S_ISREG(status.st_mode)) return WriteInPlace(target, bytes, size);
  close(target);
  return ReplaceFile(folder, name, &status, bytes, size);
}

// A name of the system's, in a buffer of ours, where the links it goes through can be followed.
bool CopyName(const char* name, char (&path)[PATH_MAX]) {
  std::size_t length = std::strlen(name);
  if (length >= sizeof path) return false;
  std::memcpy(path, name, length + 1);
  return true;
}

FileResult ReplaceListFile(const char* name, const char* bytes, std::size_t size) {
  char path[PATH_MAX];
  if (!CopyName(name, path) || !FollowLinks(path, sizeof path)) return FileResult::OpenFailed;
  // Ignored before the first save puts the ending signals' handler in place, which so leaves
  // them alone.
  SignalActions ignored(kWriteSignals, SIG_IGN);
  const char* target;
  int folder = OpenFolder(path, target);
  if (folder < 0) return FileResult::OpenFailed;
  FileResult result = SaveInFolder(folder, target, bytes, size);
  close(folder);
  return result;
}

// A FIFO opened without a wait has a writer at its other end when its first read finds bytes or
// would have to wait for them; with none, that read finds the end at once.
bool WriterPresent(int fd, char* bytes, std::size_t capacity, std::size_t& size) {
  ssize_t got;
  do
    got = read(fd, bytes, capacity);
  while (got < 0 && errno == EINTR);
  if (got > 0) size = static_cast<std::size_t>(got);
  return got != 0;
}

// A file to read, or -1 when there is none: a folder opens but is no file, and a FIFO without a
// writer would never give a byte. A FIFO's first bytes may already be in bytes (size of them).
// Only what is not a regular file can wait, and is opened without a wait to be told apart.
int OpenToRead(const char* name, char* bytes, std::size_t capacity, std::size_t& size) {
  int input = open(name, O_RDONLY | kOpenFlags);
  if (input < 0) return -1;
  struct stat status = {};
  size = 0;
  if (fstat(input, &status) != 0 || S_ISDIR(status.st_mode) ||
      (S_ISFIFO(status.st_mode) && !WriterPresent(input, bytes, capacity, size)) ||
      (!S_ISREG(status.st_mode) && !MayWait(input))) {
    close(input);
    return -1;
  }
  return input;
}

// Reads on to the end, only to count the bytes: a pipe or a device tells no size.
bool CountRest(int fd, std::uint64_t& total) {
  char rest[1 << 16];
  for (std::size_t got = sizeof rest; got == sizeof rest; total += got) {
    got = 0;
    if (!ReadAll(fd, rest, sizeof rest, got)) return false;
  }
  return true;
}

FileResult ReadListFile(const char* name, char* bytes, std::size_t capacity, std::size_t& size,
                        std::uint64_t* total) {
  int input = OpenToRead(name, bytes, capacity, size);
  if (input < 0) return FileResult::OpenFailed;
  bool read = ReadAll(input, bytes, capacity, size);
  if (read && total) {
    *total = size;
    read = size < capacity || CountRest(input, *total);
  }
  close(input);
  return read ? FileResult::Done : FileResult::ReadFailed;
}

}  // namespace

const FileStore kSystemFiles = {ReplaceListFile, ReadListFile};

// The hold's lock files on POSIX systems (Linux).
//
// Relies on:
//   open O_CREAT | O_EXCL         the lock file made only where there is none; sshfs tells one
//                                 that is there as EPERM, which lstat then tells apart
//   fcntl F_OFD_SETLK, F_OFD_GETLK the system's lock, on one byte far past the text: held by the
//                                 open file itself, so that any other open, in this process or
//                                 another, and wine's LockFileEx, sees it, and freed by the
//                                 kernel when the holder dies
//   fstatfs                       the file systems whose locks are seen on one mount only
//                                 (FUSE, NFS, SMB/CIFS, 9p, Ceph): there a free lock proves
//                                 nothing
//   pwrite                        the text written, and written again by the refresher; its
//                                 bytes are what others must see, never synced (see below)
//   statx AT_STATX_FORCE_SYNC     a lock file's size asked for afresh before it is read: a FUSE
//                                 mount that last saw it empty, as it is while being made, would
//                                 read it empty for a second
//   sigprocmask                   the ending signals held back while a lock file of ours exists
//   kill(0), /proc/<pid>/stat     whether a process of this machine lives, and since when
//   /proc/sys/kernel/random/boot_id, /proc/self/ns/pid
//                                 which processes a process id is one of: this boot of this
//                                 machine, in this process id namespace
//   LOGNAME, getpwuid_r, gethostname
//                                 the holder's user and machine
//   pthread_sigmask               the refresher's thread takes no signal, which must reach the
//                                 thread that holds them back, or the save's handler there
#include <fcntl.h>
#include <linux/magic.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <new>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "hold/hold.hpp"
#include "platform/signals.hpp"

namespace {

// The ending signals but those of a failed write, which a save under the hold ignores while it
// writes: held back, one of those would stay pending past the save and end the program after it.
std::span<const int> HeldBackSignals() {
  static const std::vector<int> held = [] {
    std::vector<int> signals;
    for (int signal : EndingSignals())
      if (std::ranges::find(kWriteSignals, signal) == std::end(kWriteSignals))
        signals.push_back(signal);
    return signals;
  }();
  return held;
}

}  // namespace

// A lock file of ours, open, with the ending signals held back from before it is made until after
// it is closed: one that comes meanwhile ends the program once the file is removed, so that no
// handler is needed (a call for each of the fifty-odd signals), and none leaves the file behind
// but those no program can hold back, as kill -9 leaves it for the next change to take over.
struct OpenLockFile {
  SignalsHeld held{HeldBackSignals()};
  int fd = -1;
};

void LockFileClose::operator()(OpenLockFile* file) const {
  close(file->fd);
  delete file;
}

// One thread per process refreshes whichever hold is in force, started at the first hold and
// kept: starting and joining a thread for every hold cost as much as the save it held. Only a
// hold that finds it idle wakes it; else it looks when the hold it last saw would be due, so
// that short holds cost it nothing.
struct Refresher {
  std::mutex mutex;
  std::condition_variable_any wake;
  void (*tick)(void*) = nullptr;
  void* context = nullptr;
  std::chrono::steady_clock::time_point since;
  bool idle = false;
  pid_t process = 0;
  std::jthread thread;
};

void RefresherStop::operator()(Refresher* refresher) const {
  // Under the mutex, so that a refresh under way ends before the hold does.
  const std::scoped_lock lock(refresher->mutex);
  refresher->tick = nullptr;
}

const std::string_view kFolderSeparators = "/";

namespace {

constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
constexpr std::size_t kMostText = 4096;  // far more than a lock file of ours holds
// How often a lock file in the way may vanish between the open that found it and the look.
constexpr int kMostVanished = 3;
// Not in linux/magic.h: the SMB2/3 and CIFS clients' and Ceph's.
constexpr long kSmb2Magic = 0xFE534D42;
constexpr long kCifsMagic = 0xFF534D42;
constexpr long kCephMagic = 0x00C36400;
constexpr std::array<long, 7> kLocksOnOneMount = {
    FUSE_SUPER_MAGIC, NFS_SUPER_MAGIC, SMB_SUPER_MAGIC, kSmb2Magic,
    kCifsMagic,       V9FS_MAGIC,      kCephMagic};

struct flock SystemLock(short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(kSystemLockOffset);
  lock.l_len = 1;
  return lock;
}

bool WriteAt0(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote =
        pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// The first line of a small file of the system's, by a plain read: a stream of the C++ library
// would first set up its locale, which costs a process's first hold more than the hold itself.
std::string FirstLineOf(const std::string& path) {
  std::array<char, kMostText> text{};
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t got = ReadRetrying(fd, text.data(), text.size());
  close(fd);
  if (got <= 0) return {};
  const std::string_view read(text.data(), static_cast<std::size_t>(got));
  return std::string(read.substr(0, read.find('\n')));
}

// The name the user logged in with, as the system sets it at login; where it is not set (a
// service, a container), the user database's name of the process's user, whose look-up costs a
// command more than its hold.
std::string UserName() {
  if (const char* login = std::getenv("LOGNAME"); login && *login) return login;
  std::array<char, 4096> buffer{};
  struct passwd entry = {};
  struct passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return found->pw_name;
  return std::to_string(geteuid());
}

std::string MachineName() {
  std::array<char, 256> name{};
  if (gethostname(name.data(), name.size() - 1) != 0) return {};
  return name.data();
}

// This boot of this machine, and the process id namespace: none where the system does not say,
// and a holder is then never judged by its process.
std::string ProcessSpace() {
  const std::string boot = FirstLineOf("/proc/sys/kernel/random/boot_id");
  std::array<char, 64> ns{};
  const ssize_t length = readlink("/proc/self/ns/pid", ns.data(), ns.size() - 1);
  if (boot.empty() || length <= 0) return {};
  return "posix " + boot + " " + std::string(ns.data(), static_cast<std::size_t>(length));
}

// The process's start time, in clock ticks after the boot: the 22nd field of its stat, counted
// after the command's name in parentheses, which may itself hold spaces and parentheses.
std::optional<std::uint64_t> StartOf(std::uint64_t process) {
  const std::string stat = FirstLineOf("/proc/" + std::to_string(process) + "/stat");
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::string_view rest = std::string_view(stat).substr(close + 1);
  std::string_view field;
  for (int i = 3; i <= 22; ++i) {
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    field = rest.substr(0, rest.find(' '));
    rest.remove_prefix(field.size());
  }
  std::uint64_t start = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), start);
  if (field.empty() || error != std::errc{} || end != field.data() + field.size())
    return std::nullopt;
  return start;
}

}  // namespace

// Nothing to note: the ending signals are held back while any lock file of ours exists.
void NoteHeld(const std::string& /*lockName*/) {}
void NoteReleased() {}

// Looked up once per process, not per hold: the user's entry, the machine's name and the process's
// start each cost a file's read, more than the hold itself. Keyed on the process id, since a
// forked child is another holder.
Holder ThisProcess() {
  static Holder self;
  const auto process = static_cast<std::uint64_t>(getpid());
  if (self.process != process) {
    Holder fresh;
    fresh.user = UserName();
    fresh.machine = MachineName();
    fresh.process = process;
    fresh.space = ProcessSpace();
    fresh.started = StartOf(process).value_or(0);
    self = std::move(fresh);
  }
  return self;
}

ProcessState StateOf(std::string_view space, std::uint64_t process, std::uint64_t started) {
  static const std::string ours = ProcessSpace();
  if (ours.empty() || space != ours || process == 0 || process > INT32_MAX)
    return ProcessState::Unknown;
  if (kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH) return ProcessState::Gone;
  const std::optional<std::uint64_t> start = StartOf(process);
  if (!start) return ProcessState::Unknown;
  return *start == started ? ProcessState::Alive : ProcessState::Gone;
}

Made MakeLockFile(const std::string& name, std::string_view content, LockFilePtr& file,
                  int& error) {
  // Made before the file, so that running out of memory leaves none behind.
  auto made = std::make_unique<OpenLockFile>();
  int fd = -1;
  for (int vanished = 0;; ++vanished) {
    fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0644);
    if (fd >= 0) break;
    error = errno;
    if (error == EEXIST) return Made::Exists;
    if (error != EPERM) return Made::Failed;
    // sshfs's "it exists"; lstat tells it from a refusal, unless its holder removed it in
    // between: then it was there all the same, and making it is tried again. A refusal that
    // finds no file time after time is one.
    struct stat status = {};
    if (lstat(name.c_str(), &status) == 0) return Made::Exists;
    if (errno != ENOENT || vanished == kMostVanished) return Made::Failed;
  }
  made->fd = fd;
  file.reset(made.release());
  // The system's lock first: a text that can be read is then always under it.
  struct flock lock = SystemLock(F_WRLCK);
  fcntl(fd, F_OFD_SETLK, &lock);
  // Not synced: after a power cut or a crash of the machine its holder is gone, and a lock file
  // lost, cut short or empty is taken over like any other that a gone holder left; only its
  // bytes, which others read at once through the same file system, need be there.
  if (WriteAt0(fd, content)) return Made::Made;
  error = errno;
  unlink(name.c_str());
  file.reset();
  return Made::Failed;
}

bool RewriteLockFile(OpenLockFile& file, std::string_view content) {
  return WriteAt0(file.fd, content);
}

namespace {

void Refreshing(Refresher& shared, const std::stop_token& stop) {
  std::unique_lock lock(shared.mutex);
  while (!stop.stop_requested()) {
    if (!shared.tick) {
      shared.idle = true;
      shared.wake.wait(lock, stop, [&] { return shared.tick != nullptr; });
      shared.idle = false;
      continue;
    }
    const auto due = shared.since + kRefreshEvery;
    if (std::chrono::steady_clock::now() < due) {
      shared.wake.wait_until(lock, stop, due, [] { return false; });
      continue;
    }
    shared.tick(shared.context);
    shared.since = std::chrono::steady_clock::now();
  }
}

// A forked child has none of its parent's threads, and may have its mutex as the parent's thread
// had it at the fork: the child starts its own, leaving the parent's copy be.
Refresher* SharedRefresher() {
  static Refresher* shared = nullptr;
  if (shared && shared->process == getpid()) return shared;
  auto made = std::make_unique<Refresher>();
  made->process = getpid();
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    made->thread = std::jthread(
        [refresher = made.get()](const std::stop_token& stop) { Refreshing(*refresher, stop); });
  } catch (const std::exception&) {
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (!made->thread.joinable()) return nullptr;
  shared = made.release();
  return shared;
}

}  // namespace

std::unique_ptr<Refresher, RefresherStop> StartRefresher(void (*tick)(void*), void* context) {
  // Without its refresher a hold still holds; a waiter elsewhere may only take it for stale
  // sooner.
  Refresher* shared = nullptr;
  try {
    shared = SharedRefresher();
  } catch (const std::bad_alloc&) {
  }
  if (!shared) return nullptr;
  const std::scoped_lock lock(shared->mutex);
  shared->tick = tick;
  shared->context = context;
  shared->since = std::chrono::steady_clock::now();
  if (shared->idle) shared->wake.notify_all();
  return std::unique_ptr<Refresher, RefresherStop>(shared);
}

LockFileSeen ReadLockFile(const std::string& name) {
  LockFileSeen seen;
  const int fd = open(name.c_str(), O_RDONLY | kOpenFlags);
  if (fd < 0) {
    if (errno != ENOENT) seen.error = errno;
    return seen;
  }
  // Another mount's holder may have made and written it since this mount last asked its size.
  RefreshSize(fd);
  std::array<char, kMostText> text{};
  const ssize_t got = ReadRetrying(fd, text.data(), text.size());
  if (got < 0)
    seen.error = errno;
  else
    seen = {true, std::string(text.data(), static_cast<std::size_t>(got)), 0};
  close(fd);
  return seen;
}

bool SystemLockFree(const std::string& name) {
  const int fd = open(name.c_str(), O_RDONLY | kOpenFlags);
  if (fd < 0) return false;
  struct flock lock = SystemLock(F_WRLCK);
  const bool free = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_UNLCK;
  close(fd);
  return free;
}

namespace {

bool LocksSharedOn(const struct statfs& system) {
  for (long type : kLocksOnOneMount)
    if (system.f_type == type) return false;
  return true;
}

}  // namespace

bool LocksShared(const std::string& name) {
  struct statfs system = {};
  return statfs(name.c_str(), &system) == 0 && LocksSharedOn(system);
}

bool LocksShared(const OpenLockFile& file) {
  struct statfs system = {};
  return fstatfs(file.fd, &system) == 0 && LocksSharedOn(system);
}

bool RemoveLockFile(const std::string& name) {
  return unlink(name.c_str()) == 0;
}

void Nap(std::chrono::milliseconds time) {
  std::this_thread::sleep_for(time);
}

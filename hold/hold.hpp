// The hold: one changer of a list file at a time, wherever offices keep their registers.
//
// Why it is made as it is, from what was measured on each kind of folder:
//   - A lock file made atomically beside the list file (O_CREAT | O_EXCL, CREATE_NEW) is the one
//     thing exclusive on a local disk and across sshfs mounts (where "it exists" arrives as
//     EPERM); its content names the holder (user, machine, process, since when), so a refusal
//     can say who, and a person can ask them.
//   - The system's own lock on that file (fcntl OFD locks, LockFileEx; wine maps the one to the
//     other) is freed by the kernel the moment its holder dies, so on a local disk a killed
//     holder's file is taken over at once. Across sshfs or SMB client mounts it is seen on one
//     mount only, so it alone never says a holder is gone except where the file system is a
//     local one; it always says one is alive where it is held.
//   - On its own machine a holder is alive while its process is: its id and its start time, so
//     that an id used again by another process does not keep the file held.
//   - From another machine only the lock file itself tells: its holder writes it again every
//     kRefreshEvery; one that has not changed for kStaleAfter, by the waiter's own clock (the
//     machines' clocks need not agree), has a holder that is gone or cut off.
//   - Taking a gone holder's file over goes through a second lock file, made the same way: under
//     it the lock file is looked at again, and removed only if it is still the one judged gone,
//     so that of two waiters that judged it at once, the later never removes the earlier's.
//   - Where not even O_EXCL holds (the FUSE SMB client), two may believe they hold the file: the
//     writer then compares the list file with what it read just before it replaces it, and a
//     writer that finds it changed starts again from a fresh read. That compare is the list
//     file's own business; the hold only makes it rare.
//   - Every wait is bounded, and a file nobody holds any more is never left for a person to
//     delete: the next change takes it over. A file of the lock's name that is not one of ours
//     is never removed; it keeps the list file held, and the refusal names it.
// The lock file is "." + the list file's name (cut as a save's temporary name is) + ".lock",
// which no save's temporary name can be; the second one ends in ".lock.break".
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Who holds a list file, as the lock file names them. since is in seconds of the Unix epoch.
struct Holder {
  std::string user;
  std::string machine;
  std::uint64_t process = 0;
  std::int64_t since = 0;
  // Which processes process is one of (the machine and its process ids' kind), its start time
  // there, and the token of this one hold.
  std::string space;
  std::uint64_t started = 0;
  std::string token;
  std::uint64_t refreshed = 0;
};

inline constexpr std::chrono::seconds kRefreshEvery{2};
inline constexpr std::chrono::seconds kStaleAfter{6};
// A lock file's maker takes the system's lock before it writes the text: on a local disk a
// file without a whole text and without the lock for this long has lost its maker.
inline constexpr std::chrono::seconds kMakingTime{1};
inline constexpr std::chrono::seconds kDefaultWait{10};

// The lock file of a list file, and its second one, beside it; names as the system takes them.
std::string LockFileOf(std::string_view listFile);
std::string BreakerFileOf(std::string_view listFile);

// The lock file's text and back; none when text is not a whole lock file of ours.
std::string HolderText(const Holder& holder);
std::optional<Holder> HolderFrom(std::string_view text);

// What a lock file found in the way looks like to a waiter.
enum class ProcessState { Alive, Gone, Unknown };
struct LockLook {
  std::optional<Holder> holder;  // none when the file is damaged or not ours
  bool ours = true;              // false for a file of that name that is no lock of ours
  bool systemLockFree = false;   // nobody holds the system's lock on it
  bool locksShared = false;      // the file system's locks are seen by all its users
  ProcessState process = ProcessState::Unknown;  // of a holder among our own processes
  std::chrono::steady_clock::duration unchangedFor{};
};
// Whether the holder of a lock file so seen is gone, and the file may be taken over.
bool HolderGone(const LockLook& look);

// How a hold ended up: taken; refused because it is held (by holder, or by a file not ours
// when there is none); or failed, the system's code in error.
enum class HoldResult { Taken, Held, Failed };

struct OpenLockFile;
struct LockFileClose {
  void operator()(OpenLockFile* file) const;
};
using LockFilePtr = std::unique_ptr<OpenLockFile, LockFileClose>;
struct Refresher;
struct RefresherStop {
  void operator()(Refresher* refresher) const;
};

// A list file held: released when it goes. It stays where it was made, since its refresher
// keeps a pointer to it.
class Hold {
 public:
  Hold() = default;
  ~Hold() { Release(); }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

  bool Held() const { return file_ != nullptr; }
  // Removes the lock file, unless someone who judged us gone has taken it over meanwhile.
  void Release();

 private:
  friend HoldResult TakeHold(std::string_view, std::chrono::steady_clock::duration, Hold&, Holder&,
                             int&);
  static void Refresh(void* hold);
  std::string lockName_;
  bool locksShared_ = false;
  Holder holder_;
  LockFilePtr file_;
  std::unique_ptr<Refresher, RefresherStop> refresher_;
};

// Takes the hold of listFile, waiting up to wait while someone else has it. When Held, holder
// is who has it (empty when the file in the way is not ours); when Failed, error is why.
HoldResult TakeHold(std::string_view listFile, std::chrono::steady_clock::duration wait, Hold& hold,
                    Holder& holder, int& error);

// A look at listFile's lock file for check: none when there is none; otherwise who holds it
// and whether that holder is gone.
struct HoldSeen {
  std::optional<Holder> holder;
  bool gone = false;
};
std::optional<HoldSeen> LookAtHold(std::string_view listFile);

// ---------------------------------------------------------------------------------------------
// Provided by each platform file (hold_posix.cpp, hold_windows.cpp).

// The hold in force, noted for what ends the program meanwhile. On Windows, RemoveHeldLockFile
// removes its lock file, for the console's events that end the program, which so leave no lock
// file behind that kill -9 would not; one hold at a time is so known. POSIX holds the ending
// signals back while a lock file of ours exists instead (hold_posix.cpp), and notes nothing.
void RemoveHeldLockFile();
void NoteHeld(const std::string& lockName);
void NoteReleased();

// This process as a lock file names it; refreshed and token are left to the hold.
Holder ThisProcess();
ProcessState StateOf(std::string_view space, std::uint64_t process, std::uint64_t started);

enum class Made { Made, Exists, Failed };
// Makes name only where there is none, with content, under the system's lock; error is the
// system's code when Failed.
Made MakeLockFile(const std::string& name, std::string_view content, LockFilePtr& file, int& error);
bool RewriteLockFile(OpenLockFile& file, std::string_view content);
// Calls tick every kRefreshEvery until it is stopped; on a thread of its own, which takes no
// signal.
std::unique_ptr<Refresher, RefresherStop> StartRefresher(void (*tick)(void*), void* context);

// A lock file as it is now: none when there is no such file; exists false and error set when
// it cannot be read.
struct LockFileSeen {
  bool exists = false;
  std::string content;
  int error = 0;
};
LockFileSeen ReadLockFile(const std::string& name);
bool SystemLockFree(const std::string& name);
// Whether the file system's locks are seen by all its users, of a lock file by its name or of
// one just made.
bool LocksShared(const std::string& name);
bool LocksShared(const OpenLockFile& file);
bool RemoveLockFile(const std::string& name);
void Nap(std::chrono::milliseconds time);
// The characters that end a folder in a name.
extern const std::string_view kFolderSeparators;

// Where the system's lock goes: far past any lock file's text, since a Windows lock also keeps
// others from reading the bytes under it.
inline constexpr std::uint64_t kSystemLockOffset = 1ULL << 30;

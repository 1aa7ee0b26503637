#include "hold/hold.hpp"

#include <array>
#include <cerrno>
#include <charconv>
#include <new>
#include <random>

#include "platform/random.hpp"

namespace {

// As much of a list file's name as a save's temporary name keeps, so that the lock file's name
// stays within what a folder takes.
constexpr std::size_t kNameKept = 200;
constexpr std::string_view kFirstLine = "workreg hold 1\n";
constexpr std::size_t kTokenBytes = 16;

std::string BesideListFile(std::string_view listFile, std::string_view ending) {
  const std::size_t cut = listFile.find_last_of(kFolderSeparators);
  const std::size_t start = cut == std::string_view::npos ? 0 : cut + 1;
  std::string name(listFile.substr(0, start));
  name += '.';
  name += listFile.substr(start, kNameKept);
  name += ending;
  return name;
}

// A name or a machine's goes on one line of the lock file, whatever it holds.
std::string OneLine(std::string_view text) {
  std::string line(text);
  for (char& c : line)
    if (c == '\n' || c == '\r') c = '?';
  return line;
}

// None when the system gives no random bytes, as a save then has no temporary name either.
std::optional<std::string> NewToken() {
  std::array<unsigned char, kTokenBytes> random{};
  if (!FillRandom(random.data(), random.size())) return std::nullopt;
  std::string token;
  for (const unsigned byte : random) {
    constexpr std::string_view kHex = "0123456789abcdef";
    token += kHex[byte >> 4U];
    token += kHex[byte & 0xFU];
  }
  return token;
}

template <class Number>
bool TakeNumber(std::string_view text, Number& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc{} && end == text.data() + text.size();
}

// The lock file's lines after the first, in their order: a key, ": " and the value.
constexpr std::array<std::string_view, 8> kKeys = {"user",  "machine", "process", "since",
                                                   "space", "started", "token",   "refreshed"};

bool TakeValue(std::size_t key, std::string_view value, Holder& holder) {
  switch (key) {
    case 0:
      holder.user = value;
      return true;
    case 1:
      holder.machine = value;
      return true;
    case 2:
      return TakeNumber(value, holder.process);
    case 3:
      return TakeNumber(value, holder.since);
    case 4:
      holder.space = value;
      return true;
    case 5:
      return TakeNumber(value, holder.started);
    case 6:
      holder.token = value;
      return value.size() == 2 * kTokenBytes;
    default:
      return TakeNumber(value, holder.refreshed);
  }
}

// A lock file being made is empty for a moment, and one whose maker died then may stay so, or
// be cut short; anything else is somebody else's file.
bool MaybeOurs(std::string_view text) {
  return text.size() < kFirstLine.size() ? kFirstLine.starts_with(text)
                                         : text.starts_with(kFirstLine);
}

// The token of the hold this process has, if any: a lock file of this process with another token
// is one that a failure left behind (the memory ran out before it was removed), and is gone.
char heldToken[2 * kTokenBytes + 1] = "";

bool LeftByThisProcess(const Holder& holder) {
  static const Holder self = ThisProcess();
  return holder.space == self.space && holder.process == self.process &&
         holder.started == self.started && holder.token != heldToken;
}

// A lock file found in the way, as it stands now. watched and since are what this waiter saw of
// it before and since when; none when it has gone meanwhile. error is set when it cannot be read.
struct Watch {
  std::string content;
  std::chrono::steady_clock::time_point since;
};

std::optional<std::string> Look(const std::string& name, Watch& watch, LockLook& look, int& error) {
  LockFileSeen seen = ReadLockFile(name);
  error = seen.error;
  if (!seen.exists) return std::nullopt;
  const auto now = std::chrono::steady_clock::now();
  if (seen.content != watch.content || watch.since == std::chrono::steady_clock::time_point{})
    watch = {seen.content, now};
  look.holder = HolderFrom(seen.content);
  look.ours = look.holder || MaybeOurs(seen.content);
  look.systemLockFree = SystemLockFree(name);
  look.locksShared = LocksShared(name);
  look.process = look.holder
                     ? StateOf(look.holder->space, look.holder->process, look.holder->started)
                     : ProcessState::Unknown;
  if (look.holder && LeftByThisProcess(*look.holder)) look.process = ProcessState::Gone;
  look.unchangedFor = now - watch.since;
  return std::move(seen.content);
}

// Removes name only if it is still what was judged gone: a holder that came back wrote it
// again, or took the system's lock, and someone who took it over since wrote another.
bool RemoveIfStill(const std::string& name, const std::string& judged) {
  const LockFileSeen seen = ReadLockFile(name);
  return seen.exists && seen.content == judged && SystemLockFree(name) && RemoveLockFile(name);
}

// Takes a gone holder's lock file out of the way, under the second lock file; a second lock file
// in the way whose own maker is gone goes the same way, the next waiter then going on. True when
// the lock file is out of the way.
bool TakeOver(const std::string& lockName, const std::string& breakerName,
              const std::string& judged, const Holder& self, Watch& breakerWatch) {
  LockFilePtr breaker;
  int error = 0;
  const Made made = MakeLockFile(breakerName, HolderText(self), breaker, error);
  if (made == Made::Made) {
    const bool removed = RemoveIfStill(lockName, judged);
    RemoveLockFile(breakerName);
    return removed;
  }
  LockLook look;
  if (made == Made::Exists)
    if (auto content = Look(breakerName, breakerWatch, look, error); content && HolderGone(look))
      RemoveIfStill(breakerName, *content);
  return false;
}

// A little and a little more at random between looks, so that waiters do not come back in step.
std::chrono::milliseconds NextNap() {
  static std::minstd_rand random{std::random_device{}()};
  return std::chrono::milliseconds{10 + random() % 40};
}

// Where O_EXCL is not what it says, two may have made the file at once: the one whose text is
// in it has it.
bool StillOurs(const std::string& name, const std::string& token) {
  const LockFileSeen seen = ReadLockFile(name);
  const std::optional<Holder> holder = HolderFrom(seen.content);
  return seen.exists && holder && holder->token == token;
}

}  // namespace

std::string LockFileOf(std::string_view listFile) {
  return BesideListFile(listFile, ".lock");
}

std::string BreakerFileOf(std::string_view listFile) {
  return BesideListFile(listFile, ".lock.break");
}

std::string HolderText(const Holder& holder) {
  const std::string values[] = {OneLine(holder.user),
                                OneLine(holder.machine),
                                std::to_string(holder.process),
                                std::to_string(holder.since),
                                OneLine(holder.space),
                                std::to_string(holder.started),
                                holder.token,
                                std::to_string(holder.refreshed)};
  std::string text(kFirstLine);
  for (std::size_t key = 0; key < kKeys.size(); ++key) {
    text += kKeys[key];
    text += ": ";
    text += values[key];
    text += '\n';
  }
  return text;
}

std::optional<Holder> HolderFrom(std::string_view text) {
  if (!text.starts_with(kFirstLine)) return std::nullopt;
  text.remove_prefix(kFirstLine.size());
  Holder holder;
  for (std::size_t key = 0; key < kKeys.size(); ++key) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (!line.starts_with(kKeys[key]) || line.substr(kKeys[key].size(), 2) != ": " ||
        !TakeValue(key, line.substr(kKeys[key].size() + 2), holder))
      return std::nullopt;
  }
  if (!text.empty()) return std::nullopt;
  return holder;
}

// In this order: a system lock held is a holder alive wherever it is seen; our own machine knows
// its processes; a local file system's free lock is a dead holder's; elsewhere only a lock file
// left as it was for long enough tells. A file not ours is never judged.
bool HolderGone(const LockLook& look) {
  if (!look.ours || !look.systemLockFree || look.process == ProcessState::Alive) return false;
  if (look.process == ProcessState::Gone) return true;
  if (look.locksShared && (look.holder || look.unchangedFor >= kMakingTime)) return true;
  return look.unchangedFor >= kStaleAfter;
}

void Hold::Refresh(void* context) {
  auto* hold = static_cast<Hold*>(context);
  ++hold->holder_.refreshed;
  RewriteLockFile(*hold->file_, HolderText(hold->holder_));
}

void Hold::Release() {
  if (!file_) return;
  NoteReleased();
  heldToken[0] = '\0';
  refresher_.reset();
  // Where the system's locks are one for all, nobody takes over a lock file whose lock we hold,
  // and it is ours without a look. Without the memory to look, it is taken to be still ours, as
  // it almost surely is.
  bool ours = true;
  try {
    ours = locksShared_ || StillOurs(lockName_, holder_.token);
  } catch (const std::bad_alloc&) {
  }
  if (ours) RemoveLockFile(lockName_);
  file_.reset();
}

HoldResult TakeHold(std::string_view listFile, std::chrono::steady_clock::duration wait, Hold& hold,
                    Holder& holder, int& error) {
  const std::string lockName = LockFileOf(listFile);
  const std::string breakerName = BreakerFileOf(listFile);
  Holder self = ThisProcess();
  self.since = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
  std::optional<std::string> token = NewToken();
  if (!token) {
    error = errno;
    return HoldResult::Failed;
  }
  self.token = std::move(*token);
  const std::string text = HolderText(self);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  Watch lockWatch;
  Watch breakerWatch;
  for (;;) {
    LockFilePtr file;
    const Made made = MakeLockFile(lockName, text, file, error);
    if (made == Made::Failed) return HoldResult::Failed;
    // Where the system's locks are one for all who see the folder, so is O_EXCL, and the lock
    // file made is ours without reading it back.
    const bool locksShared = made == Made::Made && LocksShared(*file);
    if (made == Made::Made && (locksShared || StillOurs(lockName, self.token))) {
      hold.lockName_ = lockName;
      hold.locksShared_ = locksShared;
      hold.holder_ = std::move(self);
      hold.file_ = std::move(file);
      hold.refresher_ = StartRefresher(Hold::Refresh, &hold);
      NoteHeld(hold.lockName_);
      hold.holder_.token.copy(heldToken, sizeof heldToken - 1);
      heldToken[sizeof heldToken - 1] = '\0';
      return HoldResult::Taken;
    }
    file.reset();
    LockLook look;
    const std::optional<std::string> seen = Look(lockName, lockWatch, look, error);
    if (!seen && error != 0) return HoldResult::Failed;
    if (seen && HolderGone(look) && TakeOver(lockName, breakerName, *seen, self, breakerWatch))
      continue;
    if (std::chrono::steady_clock::now() >= deadline) {
      holder = look.holder.value_or(Holder{});
      return HoldResult::Held;
    }
    Nap(NextNap());
  }
}

std::optional<HoldSeen> LookAtHold(std::string_view listFile) {
  Watch watch;
  LockLook look;
  int error = 0;
  if (!Look(LockFileOf(listFile), watch, look, error)) return std::nullopt;
  return HoldSeen{look.holder, HolderGone(look)};
}

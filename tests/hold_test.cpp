// The hold of a list file: who is judged gone, the lock file's text, and holds taken in a real
// folder against live, dead, foreign and damaged holders, and by many at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "hold/hold.hpp"
#include "platform/files.hpp"
#include "tests/support/files.hpp"

namespace {

using namespace std::chrono_literals;

Holder SomeHolder() {
  Holder holder;
  holder.user = "ivanov";
  holder.machine = "buh-3";
  holder.process = 4242;
  holder.since = 1767534682;
  holder.space = "posix elsewhere";
  holder.started = 77;
  holder.token = std::string(32, 'a');
  holder.refreshed = 3;
  return holder;
}

struct GoneCase {
  const char* what;
  LockLook look;
  bool gone;
};

LockLook Looked(bool holder, bool ours, bool lockFree, bool shared, ProcessState process,
                std::chrono::milliseconds unchanged) {
  LockLook look;
  if (holder) look.holder = SomeHolder();
  look.ours = ours;
  look.systemLockFree = lockFree;
  look.locksShared = shared;
  look.process = process;
  look.unchangedFor = unchanged;
  return look;
}

constexpr auto kAlive = ProcessState::Alive;
constexpr auto kGone = ProcessState::Gone;
constexpr auto kUnknown = ProcessState::Unknown;

TEST(Hold, WhoIsJudgedGone) {
  const GoneCase cases[] = {
      {"its process alive here", Looked(true, true, true, true, kAlive, 60s), false},
      {"its process gone here", Looked(true, true, true, false, kGone, 0s), true},
      {"its process gone, the system lock still held", Looked(true, true, false, true, kGone, 0s),
       false},
      {"a free lock on a local disk", Looked(true, true, true, true, kUnknown, 0s), true},
      {"a free lock on a network folder", Looked(true, true, true, false, kUnknown, 0s), false},
      {"another machine's, refreshed lately", Looked(true, true, true, false, kUnknown, 5s), false},
      {"another machine's, not refreshed", Looked(true, true, true, false, kUnknown, 6s), true},
      {"a damaged one on a local disk, new", Looked(false, true, true, true, kUnknown, 500ms),
       false},
      {"a damaged one on a local disk, left", Looked(false, true, true, true, kUnknown, 1s), true},
      {"a damaged one on a network folder", Looked(false, true, true, false, kUnknown, 1s), false},
      {"a damaged one, left long enough", Looked(false, true, true, false, kUnknown, 6s), true},
      {"a file not ours, however old", Looked(false, false, true, true, kUnknown, 600s), false},
  };
  for (const GoneCase& row : cases)
    EXPECT_EQ(HolderGone(row.look), row.gone) << row.what;
}

TEST(Hold, LockFileTextBackAndForth) {
  const Holder holder = SomeHolder();
  const std::optional<Holder> back = HolderFrom(HolderText(holder));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->user, holder.user);
  EXPECT_EQ(back->machine, holder.machine);
  EXPECT_EQ(back->process, holder.process);
  EXPECT_EQ(back->since, holder.since);
  EXPECT_EQ(back->started, holder.started);
  EXPECT_EQ(back->token, holder.token);
  EXPECT_EQ(back->refreshed, holder.refreshed);

  Holder twoLines = holder;
  twoLines.user = "one\ntwo";
  EXPECT_EQ(HolderFrom(HolderText(twoLines))->user, "one?two");

  const std::string text = HolderText(holder);
  const std::string damaged[] = {"", text.substr(0, text.size() - 1), text + "more\n",
                                 "some list\n", text.substr(0, 20)};
  for (const std::string& bad : damaged)
    EXPECT_FALSE(HolderFrom(bad)) << bad;
}

// The lock file beside the list file is no save's leftover by any list file's name, nor is the
// second one; and it is named after the list file, cut as a temporary name is.
TEST(Hold, LockFileNames) {
  EXPECT_EQ(LockFileOf("works.dat"), ".works.dat.lock");
  EXPECT_EQ(LockFileOf("/srv/office/works.dat"), "/srv/office/.works.dat.lock");
  EXPECT_EQ(BreakerFileOf("a/b"), "a/.b.lock.break");
  EXPECT_EQ(LockFileOf(std::string(300, 'x')), "." + std::string(200, 'x') + ".lock");
  const std::string targets[] = {"works.dat", "works.dat.lock", ".works.dat", "lock", "x"};
  for (const std::string& target : targets)
    for (const std::string& entry : {LockFileOf(target), BreakerFileOf(target)})
      for (const std::string& other : targets)
        EXPECT_FALSE(IsTemporaryNameOf(entry, other)) << entry << " of " << other;
}

// A process that takes the hold and keeps it until it is killed or told to go on; its lock
// file then stays as it left it.
struct HolderProcess {
  pid_t pid = -1;
  int go = -1;
  explicit HolderProcess(const std::string& list) {
    int ready[2];
    int wait[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(wait), 0);
    pid = fork();
    if (pid == 0) {
      Hold hold;
      Holder holder;
      int error = 0;
      const bool taken = TakeHold(list, 0s, hold, holder, error) == HoldResult::Taken;
      char byte = taken ? 'y' : 'n';
      (void)write(ready[1], &byte, 1);
      (void)read(wait[0], &byte, 1);
      _exit(0);  // without a release: as a crash leaves it
    }
    close(ready[1]);
    close(wait[0]);
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
    close(ready[0]);
    go = wait[1];
  }
  void End(int signal) {
    if (signal != 0) kill(pid, signal);
    close(go);
    waitpid(pid, nullptr, 0);
  }
};

HoldResult Take(const std::string& list, std::chrono::milliseconds wait, Holder& holder) {
  Hold hold;
  int error = 0;
  return TakeHold(list, wait, hold, holder, error);
}

TEST(Hold, FreeAndHeldByThisProcess) {
  TempDir dir;
  const std::string list = (dir.path / "works.dat").string();
  Hold first;
  Holder holder;
  int error = 0;
  ASSERT_EQ(TakeHold(list, 0s, first, holder, error), HoldResult::Taken);
  EXPECT_TRUE(std::filesystem::exists(LockFileOf(list)));
  EXPECT_EQ(Take(list, 100ms, holder), HoldResult::Held);
  EXPECT_EQ(holder.process, static_cast<std::uint64_t>(getpid()));
  EXPECT_FALSE(holder.user.empty());
  const std::optional<HoldSeen> seen = LookAtHold(list);
  ASSERT_TRUE(seen);
  EXPECT_FALSE(seen->gone);
  first.Release();
  EXPECT_FALSE(std::filesystem::exists(LockFileOf(list)));
  EXPECT_FALSE(LookAtHold(list));
  EXPECT_EQ(Take(list, 0s, holder), HoldResult::Taken);
}

TEST(Hold, ALiveHolderRefusesUntilItIsKilled) {
  TempDir dir;
  const std::string list = (dir.path / "works.dat").string();
  HolderProcess other(list);
  Holder holder;
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(Take(list, 300ms, holder), HoldResult::Held);
  EXPECT_GE(std::chrono::steady_clock::now() - before, 300ms);
  EXPECT_EQ(holder.process, static_cast<std::uint64_t>(other.pid));
  other.End(SIGKILL);
  ASSERT_TRUE(std::filesystem::exists(LockFileOf(list)));
  EXPECT_TRUE(LookAtHold(list)->gone);
  EXPECT_EQ(Take(list, 1s, holder), HoldResult::Taken);
  EXPECT_FALSE(std::filesystem::exists(LockFileOf(list)));
  EXPECT_FALSE(std::filesystem::exists(BreakerFileOf(list)));
}

TEST(Hold, LeftByAnotherMachineOrDamagedOrNotOurs) {
  TempDir dir;
  const std::string list = (dir.path / "works.dat").string();
  Holder holder;
  // On a local disk a free system lock tells at once that the holder elsewhere is gone.
  WriteFileBytes(LockFileOf(list), HolderText(SomeHolder()));
  EXPECT_EQ(Take(list, 1s, holder), HoldResult::Taken);

  // A lock file its maker never finished is taken over once it has stayed so long enough.
  WriteFileBytes(LockFileOf(list), "workreg h");
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(Take(list, kMakingTime + 2s, holder), HoldResult::Taken);
  EXPECT_GE(std::chrono::steady_clock::now() - before, kMakingTime);

  // Somebody's own file of that name stays, and keeps the list file held.
  WriteFileBytes(LockFileOf(list), "my notes\n");
  EXPECT_EQ(Take(list, 100ms, holder), HoldResult::Held);
  EXPECT_TRUE(holder.token.empty());
  EXPECT_EQ(ReadFileBytes(LockFileOf(list)), "my notes\n");
}

// Many processes that find one dead holder's lock file at once each take the hold in turn, and
// no two at a time: each adds one to a count under the hold, read, a pause, written back.
TEST(Hold, ManyTakeOverOneDeadHolderInTurn) {
  TempDir dir;
  const std::string list = (dir.path / "works.dat").string();
  const std::filesystem::path count = dir.path / "count";
  WriteFileBytes(count, "0");
  HolderProcess dead(list);
  dead.End(SIGKILL);
  constexpr int kTakers = 12;
  std::vector<pid_t> takers;
  for (int i = 0; i < kTakers; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      Hold hold;
      Holder holder;
      int error = 0;
      if (TakeHold(list, 20s, hold, holder, error) != HoldResult::Taken) _exit(1);
      const int seen = std::stoi(ReadFileBytes(count));
      usleep(2000);
      WriteFileBytes(count, std::to_string(seen + 1));
      hold.Release();
      _exit(0);
    }
    takers.push_back(pid);
  }
  for (pid_t pid : takers) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(ReadFileBytes(count), std::to_string(kTakers));
  EXPECT_FALSE(std::filesystem::exists(LockFileOf(list)));
  EXPECT_FALSE(std::filesystem::exists(BreakerFileOf(list)));
}

// A holder's refresher writes its lock file again while it holds, so that a waiter elsewhere
// sees it alive.
TEST(Hold, AHolderRefreshesItsLockFile) {
  TempDir dir;
  const std::string list = (dir.path / "works.dat").string();
  Hold hold;
  Holder holder;
  int error = 0;
  ASSERT_EQ(TakeHold(list, 0s, hold, holder, error), HoldResult::Taken);
  std::this_thread::sleep_for(kRefreshEvery + 500ms);
  const std::optional<Holder> now = HolderFrom(ReadFileBytes(LockFileOf(list)));
  ASSERT_TRUE(now);
  EXPECT_GE(now->refreshed, 1U);
}

}  // namespace

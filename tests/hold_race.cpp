// A changer for the race tests: takes the hold of a list file a number of times, and each time
// adds one to the count that the list file holds, read, a pause, written back through a new
// file renamed over it, as a save replaces a list file. A change lost shows in the count; each
// change's line on standard output (process, count written, when the hold began and ended, in
// this machine's monotonic nanoseconds) tells whether two holds overlapped or a read was stale.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "hold/hold.hpp"
#include "platform/signals.hpp"
#include "tests/support/files.hpp"

namespace {

// The count as the file holds it now, read as the program reads a list file: a mount that kept
// the file's size from before another mount's change would cut it.
long CountIn(const std::string& list) {
  char text[32] = {};
  const int fd = open(list.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  RefreshSize(fd);
  std::size_t size = 0;
  ReadAll(fd, text, sizeof text - 1, size);
  close(fd);
  return std::strtol(text, nullptr, 10);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: hold_race LIST TIMES\n", stderr);
    return 2;
  }
  const std::string list = argv[1];
  const int times = std::stoi(argv[2]);
  const std::string next = list + ".next" + std::to_string(getpid());
  for (int i = 0; i < times; ++i) {
    Hold hold;
    Holder holder;
    int error = 0;
    if (TakeHold(list, std::chrono::seconds(120), hold, holder, error) != HoldResult::Taken) {
      std::fprintf(stderr, "hold_race: not taken (%d): held by %s\n", error, holder.user.c_str());
      return 1;
    }
    const auto taken = std::chrono::steady_clock::now();
    const long count = CountIn(list);
    usleep(1000);
    WriteFileBytes(next, std::to_string(count + 1));
    std::filesystem::rename(next, list);
    const auto done = std::chrono::steady_clock::now();
    std::printf("%d %ld %lld %lld\n", getpid(), count + 1,
                static_cast<long long>(taken.time_since_epoch().count()),
                static_cast<long long>(done.time_since_epoch().count()));
  }
  return 0;
}

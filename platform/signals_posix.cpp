#include "platform/signals.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

bool WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

std::span<const int> EndingSignals() {
  struct List {
    std::array<int, NSIG> numbers;
    std::size_t size = 0;
  };
  // The real-time signals are numbered only at run time.
  static const List list = [] {
    List made{};
    for (int number : {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                       SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                       SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS})
      made.numbers[made.size++] = number;
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
      made.numbers[made.size++] = number;
    return made;
  }();
  return {list.numbers.data(), list.size};
}

ssize_t ReadRetrying(int fd, char* bytes, std::size_t size) {
  ssize_t got;
  do
    got = read(fd, bytes, size);
  while (got < 0 && errno == EINTR);
  return got;
}

bool ReadAll(int fd, char* bytes, std::size_t capacity, std::size_t& size) {
  while (size < capacity) {
    ssize_t got = ReadRetrying(fd, bytes + size, capacity - size);
    if (got < 0) return false;
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  return true;
}

void RefreshSize(int fd) {
  // Where the system has no statx, there is no fresher size to ask for than the read will use.
  struct statx status = {};
  statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &status);
}

void SetSignalAction(int number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, nullptr);
}

void RaiseWithDefaultAction(int number) {
  SetSignalAction(number, SIG_DFL);
  raise(number);  // held until the handler returns, then it takes its course
}

SignalsHeld::SignalsHeld(std::span<const int> signals, std::span<const int> more) {
  sigset_t held;
  sigemptyset(&held);
  for (std::span<const int> set : {signals, more})
    for (int signal : set)
      sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld() {
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

namespace {

// One call a signal puts the handler in and tells the earlier action; a signal that was ignored
// gets its ignoring straight back. The signals are held back meanwhile, so that an ignored one
// that comes in between is thrown away with the handler gone, never handled.
void Handle(std::span<const int> signals, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int signal : signals)
    sigaddset(&action.sa_mask, signal);
  SignalsHeld held(signals);
  for (std::size_t i = 0; i < signals.size(); ++i) {
    sigaction(signals[i], &action, &previous[i]);
    if (previous[i].sa_handler == SIG_IGN && handler != SIG_IGN)
      sigaction(signals[i], &previous[i], nullptr);
  }
}

}  // namespace

void HandleForTheRun(std::span<const int> signals, void (*handler)(int)) {
  struct sigaction previous[NSIG];
  Handle(signals, handler, previous);
}

SignalActions::SignalActions(std::span<const int> signals, void (*handler)(int))
    : signals_(signals) {
  Handle(signals, handler, previous_);
}

SignalActions::~SignalActions() {
  for (std::size_t i = 0; i < signals_.size(); ++i)
    sigaction(signals_[i], &previous_[i], nullptr);
}

#include "console/posix_signals.hpp"

#include <unistd.h>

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

SignalsHeld::SignalsHeld(const int* signals, std::size_t count) {
  sigset_t held;
  sigemptyset(&held);
  for (std::size_t i = 0; i < count; ++i)
    sigaddset(&held, signals[i]);
  sigprocmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld() {
  sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

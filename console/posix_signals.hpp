// What the POSIX console and the POSIX list files share: scoped signal actions that keep an
// ignored signal ignored, a way out by the default action once a handler has tidied up, and a
// write that goes on until everything is written. Every function here is async-signal-safe, so
// handlers may call them.
#pragma once

#include <signal.h>

#include <cstddef>

// Writes all of bytes, going on after an interrupted call; false when the file takes no more.
bool WriteAll(int fd, const char* bytes, std::size_t size);

void SetSignalAction(int number, void (*handler)(int));
// From a handler whose cleanup is done: the signal then takes its default course (the end of
// the program, for the signals handled so), as soon as the handler returns.
void RaiseWithDefaultAction(int number);

// Holds the signals back while it lives, so that a handler never sees a change half made.
class SignalsHeld {
 public:
  SignalsHeld(const int* signals, std::size_t count);
  template <std::size_t Count>
  explicit SignalsHeld(const int (&signals)[Count]) : SignalsHeld(signals, Count) {}
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Gives signals a handler for as long as it lives, then puts the earlier actions back. A signal
// that the program was started with ignored (nohup, a background job) stays ignored. While the
// handler runs, the other signals of the set are held back.
template <std::size_t Count>
class SignalActions {
 public:
  SignalActions(const int (&signals)[Count], void (*handler)(int)) : signals_(signals) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int signal : signals)
      sigaddset(&action.sa_mask, signal);
    for (std::size_t i = 0; i < Count; ++i) {
      sigaction(signals[i], nullptr, &previous_[i]);
      if (previous_[i].sa_handler != SIG_IGN) sigaction(signals[i], &action, nullptr);
    }
  }
  ~SignalActions() {
    for (std::size_t i = 0; i < Count; ++i)
      sigaction(signals_[i], &previous_[i], nullptr);
  }
  SignalActions(const SignalActions&) = delete;
  SignalActions& operator=(const SignalActions&) = delete;

 private:
  const int (&signals_)[Count];
  struct sigaction previous_[Count];
};

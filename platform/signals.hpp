// What the POSIX console, the POSIX list files and the hold share: the signals that end the
// program, scoped signal actions that keep an ignored signal ignored, a way out by the default
// action once a handler has tidied up, a write and reads that go on after an interrupted call,
// and a file's size asked for afresh before it is read. Every function here but EndingSignals is
// async-signal-safe, so handlers may call them.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <span>

// Writes all of bytes, going on after an interrupted call; false when the file takes no more.
bool WriteAll(int fd, const char* bytes, std::size_t size);
// One read, made again when a signal interrupts it: what read returns otherwise.
ssize_t ReadRetrying(int fd, char* bytes, std::size_t size);
// Reads on from size up to capacity bytes, fewer only at the end of the file, going on after
// an interrupted call; false on a read error.
bool ReadAll(int fd, char* bytes, std::size_t capacity, std::size_t& size);
// Asks the file system for an open file's size and times afresh, for a read that must see the
// file as it is now: a FUSE mount (sshfs, the FUSE SMB client) keeps them for a while, a second
// unless mounted otherwise, and a file that another machine replaced meanwhile would be read cut
// at its old size. Elsewhere it costs one call that changes nothing.
void RefreshSize(int fd);

// Every signal whose default action ends the program and that a handler may catch (all but
// SIGKILL): the terminal's, kill's, the timers', the resource limits', the real-time ones and
// the faults. Whatever must be tidied up before the end is tidied up on each of them.
std::span<const int> EndingSignals();
// The signals of a failed write, which a save ignores while it writes.
inline constexpr int kWriteSignals[] = {SIGXFSZ, SIGPIPE};

void SetSignalAction(int number, void (*handler)(int));
// From a handler whose cleanup is done: the signal then takes its default course (the end of
// the program, for the signals handled so), as soon as the handler returns.
void RaiseWithDefaultAction(int number);

// Holds the signals back while it lives, so that a handler never sees a change half made.
class SignalsHeld {
 public:
  explicit SignalsHeld(std::span<const int> signals, std::span<const int> more = {});
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Gives signals a handler for the rest of the run, with one call for each. A signal that the
// program was started with ignored stays ignored; while the handler runs, the other signals of
// the set are held back, and it interrupts a system call that waits (EINTR).
void HandleForTheRun(std::span<const int> signals, void (*handler)(int));

// Gives signals a handler for as long as it lives, then puts the earlier actions back. A signal
// that the program was started with ignored (nohup, a background job) stays ignored. While the
// handler runs, the other signals of the set are held back. The handler interrupts a system
// call that waits (EINTR), rather than have it restarted.
class SignalActions {
 public:
  SignalActions(std::span<const int> signals, void (*handler)(int));
  ~SignalActions();
  SignalActions(const SignalActions&) = delete;
  SignalActions& operator=(const SignalActions&) = delete;

 private:
  std::span<const int> signals_;
  struct sigaction previous_[NSIG];
};

// A pseudo-terminal for the tests that run the built program at a terminal: the program gets
// the slave side as its controlling terminal, and the test types at and reads from the master
// side. Deadlines only keep a broken program from hanging a test; no case depends on speed.
#pragma once

#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline);
// Waits for fd to become readable, up to the deadline.
bool Readable(int fd, Clock::time_point deadline);

class PseudoTerminal {
 public:
  PseudoTerminal(unsigned short rows, unsigned short columns);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // In a forked child: the slave side becomes the controlling terminal of a new session and the
  // child's standard streams; false when it could not.
  bool TakeAsControllingTerminal() const;

  void Type(std::string_view keys) const;
  // Appends what the program wrote to bytes, waiting up to the deadline for something to come;
  // false when nothing came by then.
  bool ReadInto(std::string& bytes, Clock::time_point deadline) const;
  // The terminal's modes as the program has set them.
  termios Modes() const;
  // The master side, for what answers the program there.
  int master() const { return master_; }

 private:
  int master_ = -1;
  int slave_ = -1;
};

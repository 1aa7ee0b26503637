#include "tests/support/pseudo_terminal.hpp"

#include <poll.h>
#include <pty.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool Readable(int fd, Clock::time_point deadline) {
  pollfd ready{fd, POLLIN, 0};
  return poll(&ready, 1, MillisecondsLeft(deadline)) > 0;
}

// The slave side stays open here too, so that what the program wrote before it ended can still
// be read, and its modes looked at.
PseudoTerminal::PseudoTerminal(unsigned short rows, unsigned short columns) {
  winsize size{rows, columns, 0, 0};
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) ADD_FAILURE() << "no pty";
}

PseudoTerminal::~PseudoTerminal() {
  close(slave_);
  close(master_);
}

bool PseudoTerminal::TakeAsControllingTerminal() const {
  close(master_);
  return login_tty(slave_) == 0;
}

void PseudoTerminal::Type(std::string_view keys) const {
  if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
    ADD_FAILURE() << "could not type " << keys;
}

bool PseudoTerminal::ReadInto(std::string& bytes, Clock::time_point deadline) const {
  char buffer[4096];
  const ssize_t got = Readable(master_, deadline) ? read(master_, buffer, sizeof buffer) : 0;
  if (got <= 0) return false;
  bytes.append(buffer, static_cast<std::size_t>(got));
  return true;
}

termios PseudoTerminal::Modes() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

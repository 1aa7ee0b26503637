// The built program run as a process, as a script runs it: in a folder of its own, in a session
// of its own (no controlling terminal, so the key waits return at once), its standard input from
// a file, and what it writes to each stream captured.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/outcome.hpp"

struct ProcessRun {
  std::vector<std::string> command;
  std::filesystem::path folder;
  std::string input;  // the bytes on its standard input
  // Names put in its environment ("NAME=value") or taken out of it ("NAME").
  std::vector<std::string> environment = {};
  int output = -1;  // where standard output goes instead of being captured
  // Standard output is read until it ends, or until this many bytes have come, when the reader
  // goes away.
  std::size_t outputWanted = std::string::npos;
};

// Starts the run's command with its standard output and error going to output and error; the
// child leads a process group of its own, which kill(-child, ...) reaches whole.
pid_t StartProcess(const ProcessRun& run, int output, int error);
// Runs it to its end.
Outcome RunProcess(const ProcessRun& run);

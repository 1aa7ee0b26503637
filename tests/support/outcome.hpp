// What a run of the program left on its streams and its exit status, whether it ran as a process
// or in-process.
#pragma once

#include <string>

struct Outcome {
  std::string out;
  std::string err;
  int status;  // as a shell tells it: 128 and the signal's number for a program a signal ended
};

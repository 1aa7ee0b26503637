// Writes a long scripted session to standard output, for timing the built program as a whole
// process:
//   make_session [ROUNDS [LIST-FILE]] | workreg > transcript
//   make_session --output [ROUNDS [EMPTY-FILE]] | workreg > transcript
// 20 rounds by default. The first session saves and loads its list file, session.lst by default,
// relative to the program's current folder; an empty name leaves the file commands out. The
// second is the output path's own session (see OutputSession); it empties the table each round
// by loading EMPTY-FILE, empty.lst by default, which must be an empty file.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/session_script.hpp"

int main(int argc, char** argv) {
  const bool output = argc > 1 && std::string_view(argv[1]) == "--output";
  const int first = output ? 2 : 1;
  const int rounds = argc > first ? std::atoi(argv[first]) : 20;
  const char* file = argc > first + 1 ? argv[first + 1] : output ? "empty.lst" : "session.lst";
  if (rounds < 1) {
    std::fputs("usage: make_session [--output] [ROUNDS [LIST-FILE]]\n", stderr);
    return 2;
  }
  const std::string script = output ? OutputSession(rounds, file) : ScriptedSession(rounds, file);
  std::fwrite(script.data(), 1, script.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// Writes a long scripted session to standard output, for timing the built program as a whole
// process:
//   make_session [ROUNDS [LIST-FILE]] | workreg > transcript
// 20 rounds by default; the list file, session.lst by default, is saved and loaded relative to
// the program's current folder; an empty name leaves the file commands out.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/session_script.hpp"

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
  const char* listFile = argc > 2 ? argv[2] : "session.lst";
  if (rounds < 1) {
    std::fputs("usage: make_session [ROUNDS [LIST-FILE]]\n", stderr);
    return 2;
  }
  const std::string script = ScriptedSession(rounds, listFile);
  std::fwrite(script.data(), 1, script.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

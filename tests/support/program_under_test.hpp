// The program that a process test runs, as the test's own command line names it:
//   TEST PROGRAM [ARGS...]             the native build, e.g. "e2e_tests build/app/workreg"
//   TEST --windows PROGRAM [ARGS...]   a Windows build under wine: "--windows wine workreg.exe"
// The tests run it in folders of their own, so names of files that exist are made absolute.
#pragma once

#include <string>
#include <vector>

struct ProgramUnderTest {
  std::vector<std::string> command;
  // Its line ends are CR LF both ways.
  bool windows = false;
};

// After GoogleTest has taken its own options; ends the test with a usage line when no program
// is named.
ProgramUnderTest ProgramFromArguments(int argc, char** argv);

// For the tests that run the built program as a process (header only: they alone have
// GoogleTest). The program they run, as the test's own command line names it:
//   TEST PROGRAM [ARGS...]             the native build, e.g. "e2e_tests build/app/workreg"
//   TEST --windows PROGRAM [ARGS...]   a Windows build under wine: "--windows wine workreg.exe"
// The tests run it in folders of their own, so names of files that exist are made absolute.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/cp866_text.hpp"

struct ProgramUnderTest {
  std::vector<std::string> command;
  // Its line ends are CR LF both ways.
  bool windows = false;
};

// After GoogleTest has taken its own options; ends the test with a usage line when no program
// is named.
inline ProgramUnderTest ProgramFromArguments(int argc, char** argv) {
  ProgramUnderTest program;
  int first = 1;
  if (first < argc && std::string_view(argv[first]) == "--windows") {
    program.windows = true;
    ++first;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: %s [--windows] PROGRAM [ARGS...]\n", argv[0]);
    std::exit(2);
  }
  for (int i = first; i < argc; ++i) {
    const std::filesystem::path word = argv[i];
    program.command.push_back(
        std::filesystem::exists(word) ? std::filesystem::absolute(word).string() : word.string());
  }
  return program;
}

// A Windows build's output, CR LF back to LF; a line end written without its CR fails the test.
inline std::string WithLf(std::string_view text) {
  std::size_t bareLineEnds = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++bareLineEnds;
  EXPECT_EQ(bareLineEnds, 0u) << "line ends written without CR";
  return WithoutCr(text);
}

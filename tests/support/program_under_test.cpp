#include "tests/support/program_under_test.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

ProgramUnderTest ProgramFromArguments(int argc, char** argv) {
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

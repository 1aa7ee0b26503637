// The entry on Windows is wmain, with MinGW-w64's -municode, so that the command line arrives
// in UTF-16, whole: argv in the ANSI code page would have lost whatever that code page lacks.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>
#include <vector>

#include "app/app.hpp"
#include "commands/commands.hpp"

namespace {

std::string Utf8FromWide(const wchar_t* wide) {
  int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), size, nullptr, nullptr);
  utf8.pop_back();
  return utf8;
}

}  // namespace

// As on POSIX: the menu without arguments or with a list file alone, which Explorer gives for a
// file dropped on the program or opened with it; the command line otherwise, where "/?" alone
// asks for the help, as Windows programs take it.
int wmain(int argc, wchar_t** argv) {
  if (argc <= 1) return RunProgram();
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i)
    arguments.push_back(Utf8FromWide(argv[i]));
  if (argc == 2 && arguments[1] == "/?") arguments[1] = "--help";
  if (argc == 2 && OpensInTheMenu(arguments[1])) return RunProgram(arguments[1].c_str());
  return RunCommandLine(std::move(arguments));
}

// The entry on Windows is wmain, with MinGW-w64's -municode, so that the command line arrives
// in UTF-16, whole: argv in the ANSI code page would have lost whatever that code page lacks.
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "charset/charset.hpp"
#include "commands/commands.hpp"
#include "menu/menu.hpp"

// As on POSIX: the menu without arguments or with a list file alone, which Explorer gives for a
// file dropped on the program or opened with it; the command line otherwise, where "/?" alone
// asks for the help, as Windows programs take it.
int wmain(int argc, wchar_t** argv) try {
  if (argc <= 1) return RunProgram();
  if (!SetMemoryAside()) return 2;
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i)
    arguments.push_back(Utf8FromUtf16(std::wstring_view(argv[i])));
  if (argc == 2 && arguments[1] == "/?") arguments[1] = "--help";
  if (argc == 2 && OpensInTheMenu(arguments[1])) return RunProgram(arguments[1].c_str());
  return RunCommandLine(std::move(arguments));
} catch (const std::bad_alloc&) {
  return OutOfMemory();
}

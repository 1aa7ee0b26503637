#include <new>

#include "commands/commands.hpp"
#include "menu/menu.hpp"

// With no argument the program is its menu, and with a list file alone the menu with that file
// loaded; any other argument is for the command line, where one that names no command is an
// error rather than a menu started by mistake. File names in argv are bytes, as the system takes
// them. The menu needs no memory but its static table; the command line needs some from the
// start, and memory set aside to end well when there is no more.
int main(int argc, char** argv) try {
  if (argc == 1) return RunProgram();
  if (!SetMemoryAside()) return 2;
  if (argc == 2 && OpensInTheMenu(argv[1])) return RunProgram(argv[1]);
  return RunCommandLine({argv, argv + argc});
} catch (const std::bad_alloc&) {
  return OutOfMemory();
}

#include "app/app.hpp"
#include "commands/commands.hpp"

// With no argument the program is its menu; any argument is for the command line, where one
// that names no command is an error rather than a menu started by mistake. File names in argv
// are bytes, as the system takes them.
int main(int argc, char** argv) {
  return argc > 1 ? RunCommandLine({argv, argv + argc}) : RunProgram();
}

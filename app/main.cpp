#include "app/app.hpp"

// Command-line arguments are ignored: the program is driven from its menu alone.
int main() {
  return RunProgram();
}

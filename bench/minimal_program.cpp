// The floor that the program's start-up, exit and memory are measured against: a C++ program,
// built with the same compiler and options, that prints one line and ends.
#include <cstdio>

int main() {
  std::puts("workreg");
}

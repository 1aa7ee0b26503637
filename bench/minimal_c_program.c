/* The floor of the start-up of a command: a C program, built with the same compiler and
   optimisation, that prints one line and ends; it loads nothing but the C library. */
#include <stdio.h>

int main(void) {
  puts("workreg");
  return 0;
}

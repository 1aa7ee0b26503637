// Loaded into the program by a terminal test (LD_PRELOAD): the first time the program gives the
// terminal back its canonical modes, it is stopped right after, as by a Ctrl+Z that lands
// between the restore and whatever the program does next.
#include <dlfcn.h>
#include <termios.h>

#include <csignal>

extern "C" int tcsetattr(int fd, int action, const termios* modes) {
  using Call = int (*)(int, int, const termios*);
  static const auto real = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "tcsetattr"));
  static bool stopped = false;
  const int result = real(fd, action, modes);
  if (!stopped && (modes->c_lflag & ICANON) != 0) {
    stopped = true;
    std::raise(SIGTSTP);
  }
  return result;
}

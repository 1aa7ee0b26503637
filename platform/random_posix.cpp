// Random bytes on POSIX systems (Linux): getrandom, which waits only before the system's pool
// first has its entropy, never after.
#include <sys/random.h>

#include <cerrno>

#include "platform/random.hpp"

bool FillRandom(unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t got = getrandom(bytes, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// Random bytes on Windows: rand_s, the C runtime's door to the system's generator.
#define _CRT_RAND_S  // for rand_s
#include <cstdlib>

#include "platform/random.hpp"

bool FillRandom(unsigned char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    unsigned int value = 0;
    if (rand_s(&value) != 0) return false;
    bytes[i] = static_cast<unsigned char>(value);
  }
  return true;
}

// Random bytes from the system's own generator, for names and tokens that nobody may guess or
// take in advance. One call for any number of bytes: std::random_device spends a CPU instruction
// on every four, which some virtual machines trap, and then costs more than a save's whole hold.
#pragma once

#include <cstddef>

// Provided by each platform file (random_posix.cpp, random_windows.cpp); false when the system
// gives no random bytes.
bool FillRandom(unsigned char* bytes, std::size_t size);

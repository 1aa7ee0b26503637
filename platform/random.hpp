// Random bytes from the system's own generator, for names and tokens that nobody may guess or
// take in advance. Not std::random_device: it spends a CPU instruction on every four bytes, which
// some virtual machines trap, so that a hold's token cost more than the rest of the hold.
#pragma once

#include <cstddef>

// Provided by each platform file (random_posix.cpp, random_windows.cpp); false when the system
// gives no random bytes.
bool FillRandom(unsigned char* bytes, std::size_t size);

// What the fuzz targets check after each input. A broken invariant ends the process at once, so
// that libFuzzer keeps the input as a crash and the corpus replay fails its test.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "menu/menu.hpp"

inline void Require(bool holds, const char* invariant) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", invariant);
  std::abort();
}

// Slot 0 is never used: every fuzz target starts it zeroed and checks that it stayed so.
inline void RequireSlotZeroUntouched() {
  const char* bytes = reinterpret_cast<const char*>(&T[0]);
  Require(std::all_of(bytes, bytes + sizeof(TJes), [](char c) { return c == 0; }),
          "slot 0 is never touched");
}

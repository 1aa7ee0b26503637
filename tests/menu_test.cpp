// The start-up and the main menu, as whole sessions on the in-memory console.
#include <gtest/gtest.h>

#include "tests/support/session_cases.hpp"

namespace {

using transcript::kEmptyList;
using transcript::kMenu;
using transcript::kStart;

TEST(Menu, Sessions) {
  ExpectSessions({
      {"zero ends the program", "0\n", kStart},
      {"end of input ends it after one more menu", "", kStart},
      {"a character outside 0 to 6 redraws the menu", "x\n0\n", kStart + kMenu},
      {"characters below 0 select nothing", "/ \x01 0", kStart + kMenu + kMenu},
      {"leading blanks are skipped", "   4\n0\n", kStart + kEmptyList + kMenu},
      {"choices on one line are taken one at a time", "4x40",
       kStart + kEmptyList + kMenu + kMenu + kEmptyList + kMenu},
      {"end of input after a command", "4", kStart + kEmptyList + kMenu},
  });
}

}  // namespace

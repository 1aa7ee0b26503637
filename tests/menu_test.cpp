// The start-up and the main menu, as whole sessions on the in-memory console.
#include <gtest/gtest.h>

#include "tests/support/memory_console.hpp"
#include "tests/support/transcript.hpp"

namespace {

using transcript::kListHeading;
using transcript::kMenu;
using transcript::kPause;
using transcript::kStart;

TEST(Menu, Sessions) {
  const std::string emptyList = kListHeading + " Записей нет!" + kPause;
  const struct {
    const char* name;
    const char* input;
    std::string output;
  } cases[] = {
      {"zero ends the program", "0\n", kStart},
      {"end of input ends it after one more menu", "", kStart},
      {"a character outside 0 to 6 redraws the menu", "x\n0\n", kStart + kMenu},
      {"characters below 0 select nothing", "/ \x01 0", kStart + kMenu + kMenu},
      {"leading blanks are skipped", "   4\n0\n", kStart + emptyList + kMenu},
      {"choices on one line are taken one at a time", "4x40", kStart + emptyList + kMenu +
                                                                   kMenu + emptyList + kMenu},
      {"end of input after a command", "4", kStart + emptyList + kMenu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunSession(c.input), c.output);
  }
}

}  // namespace

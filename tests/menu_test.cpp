// The start-up and the main menu, as whole sessions on the in-memory console.
#include <gtest/gtest.h>

#include "menu/menu.hpp"
#include "records/records.hpp"
#include "tests/support/memory_storage.hpp"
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

// Typed at a terminal, a file name is the rest of its line: a Windows name with a blank saves
// under its whole name, and no word of it is left to run as a menu choice (a "3" and a "1"
// would have deleted record 1).
TEST(Menu, NameTypedAtATerminalTakesTheRestOfItsLine) {
  memory_console::Reset();
  memory_storage::Reset();
  memory_console::SetTypedAtTerminal(true);
  memory_console::SetInput({Utf8ToCp866("1\n1\n2\n3\n4\n5\n1\n6\n7\n8\n9\n10\n5 архив 31\n0\n")});
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(n, 2);
  const std::string* saved = memory_storage::Content(Utf8ToCp866("архив 31"));
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->size(), 2 * sizeof(TJes));
  EXPECT_EQ(memory_storage::Content(Utf8ToCp866("архив")), nullptr);
}

// A script learns from the status whether every save and load of its session went through.
TEST(Menu, StatusTellsWhetherAFileCommandFailed) {
  const std::string longName(100, 'x');
  const struct {
    const char* name;
    std::string input;
    int status;
  } cases[] = {
      {"none tried", "1\na b c d e\n4\n0\n", 0},
      {"a save and a load done", "1\na b c d e\n5\nlist\n6\nlist\n0\n", 0},
      {"a save that cannot be written", "1\na b c d e\n5\nfull\n0\n", 1},
      {"a load of a file that is not there, at the end of input", "6\nnone\n", 1},
      {"a load that cannot be read, then one done", "6\nunreadable\n6\nlist\n0\n", 1},
      {"a name refused: too long to hold whole", "5\n" + longName + "\n0\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    memory_console::Reset();
    memory_storage::Reset();
    memory_storage::PlaceSampleFiles();
    memory_console::SetInput({Utf8ToCp866(c.input)});
    EXPECT_EQ(RunProgram(), c.status);
  }
}

}  // namespace

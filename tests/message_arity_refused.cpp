// Must not compile: a text said with one value too many. The test that builds it passes only on
// the compiler's refusal, named by the message's static_assert.
#include "commands/messages.hpp"

int main() {
  return static_cast<int>(Say<Msg::CannotOpen>("works.dat", "one value too many").size());
}

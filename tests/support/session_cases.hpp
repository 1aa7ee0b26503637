// Tables of scripted sessions, run on the in-memory console and compared byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "tests/support/memory_console.hpp"
#include "tests/support/transcript.hpp"

inline void ExpectSessions(std::initializer_list<transcript::SessionCase> cases) {
  for (const transcript::SessionCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunSession(c.input), c.output);
  }
}

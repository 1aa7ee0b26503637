// Scripted sessions for the benchmarks: the operator's keystrokes, as CP866 bytes, the way a
// day's entries are piped into the program.
#pragma once

#include <string>
#include <string_view>

// Adds 99 records to an empty table, then "0".
std::string FillingSession();

inline constexpr int kEditsPerRound = 10;
inline constexpr int kDeletesPerRound = 50;

// Rounds of: add records until the table holds 99, list them, edit kEditsPerRound of them,
// delete kDeletesPerRound, and, when listFile is given, save the list to it and load it back;
// then list again. Ends with "0".
std::string ScriptedSession(int rounds, std::string_view listFile);

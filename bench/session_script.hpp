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

inline constexpr int kOutputDeletesPerRound = 10;

// The output path's own session: rounds of filling an empty table to 99 records, listing them,
// editing kEditsPerRound and deleting record 5 kOutputDeletesPerRound times; then emptyFile, an
// empty list file, is loaded to empty the table for the next round. Almost everything it makes
// the program do is writing screens. Ends with "0".
std::string OutputSession(int rounds, std::string_view emptyFile);

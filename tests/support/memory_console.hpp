// An in-memory console for tests and fuzzers: scripted input, captured output, and the
// sessions built on them. Texts on this side are UTF-8 and converted to and from CP866.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/cp866_text.hpp"

namespace memory_console {

// The input arrives in these chunks, one per read that has to wait.
void SetInput(std::vector<std::string> cp866Chunks);
// Standard output as a terminal: control bytes of records shown in caret notation.
void SetTerminal(bool terminal);
// Standard input typed at a terminal, line by line: a file name is the rest of its line.
void SetTypedAtTerminal(bool atTerminal);
// From now on every standIn byte of the input is taken as the "?" that a terminal gives for a
// character that CP866 lacks.
void SetLostStandIn(char standIn);
// Everything written so far, as raw CP866 bytes.
const std::string& Output();
// How much output had been flushed when each read began to wait.
const std::vector<std::size_t>& OutputAtEachRead();
int KeyWaits();
// Everything back as at start: table, console state, input, output, no file command failed.
void Reset();

}  // namespace memory_console

// Runs the whole program on UTF-8 input (one chunk) and returns its output as UTF-8.
std::string RunSession(std::string_view utf8Input);
// Runs one command from a fresh console on UTF-8 input; the table is left as it is.
std::string RunCommand(void (*command)(), std::string_view utf8Input);

// The command line's text streams in memory, for tests and fuzz targets: standard input from a
// string, standard output and standard error captured as the UTF-8 the commands write.
#pragma once

#include <string>

namespace memory_streams {

// Puts the in-memory streams in place, empty: standard input holds input.
void Reset(std::string input = {});
// Standard output as a terminal would be it, for the caret notation of file contents.
void SetTerminal(bool terminal);
// From now on standard output takes nothing: every write to it fails.
void SetOutputFull();
const std::string& Output();
const std::string& Error();

}  // namespace memory_streams

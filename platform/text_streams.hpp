// The command line's streams: texts for the user on standard output and standard error, a
// file's bytes on standard output, and standard input's bytes. Unlike the menu's console, which
// is CP866 throughout, everything here is UTF-8 inside; how each system, and each kind of stream
// on it, takes that is the platform file's (console_posix.cpp, console_windows.cpp, in a section
// of their own), or a device's that a test puts in its place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class TextStream { Output, Error };

// UTF-8 text as the user reads it: on POSIX in the locale's charset (C, POSIX and unknown
// locales speak UTF-8), on Windows through the wide console API at a console and as UTF-8 with
// CR LF line ends when redirected. False when not all of it could be written.
bool WriteText(TextStream stream, std::string_view utf8);
// CP866 text (records as people read them) on standard output as WriteText writes a text, but
// each byte shown as the menu's console shows it: "?" for a character the charset lacks, where a
// text's conversion would spell it out in other characters.
bool WriteCp866Text(std::string_view cp866);
// A file's bytes (UTF-8) on standard output, unchanged; a terminal or a console, where they are
// to be read rather than kept, is shown them as text, every control byte but a line end in caret
// notation, so that a damaged list file cannot drive the terminal from a CSV either.
bool WriteFileContent(std::string_view bytes);
// Whether standard output is a terminal or a console, where bytes that are no text do not go.
bool StandardOutputIsTerminal();
// Standard input's bytes, unchanged, up to capacity; size is how many arrived. False on a read
// error.
bool ReadStandardInput(char* bytes, std::size_t capacity, std::size_t& size);
// Why the last of these writes or reads that failed did: the system's own code, for its words
// (SystemErrorText); 0 where it gave none.
int StandardStreamError();

// ---------------------------------------------------------------------------------------------
// The streams' far end: the system's own, which each platform file provides, or one that tests
// and fuzz targets put in its place.

struct TextStreamDevice {
  bool (*writeText)(TextStream stream, std::string_view utf8);
  bool (*writeCp866)(std::string_view cp866);
  // Standard output's bytes exactly as given.
  bool (*writeBytes)(std::string_view bytes);
  bool (*outputIsTerminal)();
  bool (*readStandardInput)(char* bytes, std::size_t capacity, std::size_t& size);
  int (*lastError)();
};

extern const TextStreamDevice kSystemTextStreams;

// From now on the streams are device's, which must outlive its use; for tests.
void UseTextStreamDevice(const TextStreamDevice& device);

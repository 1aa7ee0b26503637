// The menu's console's far end: the system's own, which each platform file provides
// (console_posix.cpp, console_windows.cpp), or one that tests put in its place. Everything that
// passes through here is CP866; a terminal's own charset is dealt with behind it and nowhere
// else.
#pragma once

#include <cstddef>
#include <string_view>

// What the console lends its device for the screen calls: its buffered output, to add to, or to
// flush before the device writes or waits itself.
struct BufferedOutput {
  void (*write)(std::string_view cp866);
  void (*flush)();
};

struct ConsoleDevice {
  // Fills buffer with up to size CP866 bytes of standard input and returns how many; 0 at its
  // end. Where a byte is the "?" of a character typed that CP866 lacks, anyLost is set and
  // lost[i] tells which bytes are; otherwise lost may be left as it was.
  std::size_t (*readInput)(char* buffer, bool* lost, bool& anyLost, std::size_t size);
  // Hands CP866 bytes to standard output, converted where it is a terminal.
  void (*writeOutput)(const char* bytes, std::size_t size);
  // The system's code for the first write that standard output refused, but for a reader that
  // went away; 0 for none.
  int (*outputError)();
  // Where a person types the input, line by line: a terminal or a console.
  bool (*inputIsTerminal)();
  bool (*outputIsTerminal)();
  // Called after the line end of the clear has been buffered.
  void (*clearScreen)(const BufferedOutput& output);
  // Called after the press-any-key line, pressAnyKey, has been buffered; a wait that the
  // screen lost meanwhile (a stop and a resume) shows it again.
  void (*waitForKey)(const BufferedOutput& output, std::string_view pressAnyKey);
  // A name the operator typed (CP866) as the system must be given it; false when it does not
  // fit in size bytes with its zero byte.
  bool (*toSystemName)(const char* cp866, char* out, std::size_t size);
  // Forgets what the device remembers of the session, as at start.
  void (*reset)();
};

extern const ConsoleDevice kSystemConsole;

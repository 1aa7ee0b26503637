// The command line: what the program does when it is given arguments rather than its menu.
#pragma once

#include <string>
#include <vector>

// Runs the command that the arguments name and returns the exit status: 0 done, 1 the data was
// refused or found damaged, 2 a usage error or a file that could not be opened, read or written.
// The arguments come as the system names files, the program's name first: on POSIX argv's
// bytes, on Windows the UTF-16 command line in UTF-8. It may run any number of times in one
// process, as tests and the fuzz target run it.
int RunCommandLine(std::vector<std::string> arguments);

// Sets aside the memory that telling of memory run out takes, so that the program ends with that
// message and status 2, never an abort, however little memory it has; to be called before the
// first allocation. False, the user told where that could be done, when not even that memory
// could be had.
bool SetMemoryAside();
// Tells that memory ran out, in the user's language; returns the exit status for it, 2.
int OutOfMemory();

// Tells, in the user's language, that the menu's output could not be written, in the system's
// words for cause, its error code; returns the exit status for it, 2.
int MenuOutputFailed(int cause);

// Whether a lone argument is a list file to open in the menu rather than a command line: what
// a file dropped on the program, or opened with it, gives. It must be an existing file and no
// command's name or option.
bool OpensInTheMenu(const std::string& argument);

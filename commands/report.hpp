// How the commands of the command line end and tell the user why: the exit statuses, and the
// messages on standard error that every command words the same way.
#pragma once

#include <cstdint>
#include <string>

#include "storage/storage.hpp"

inline constexpr int kDone = 0;
inline constexpr int kRefused = 1;  // data refused, or found damaged
inline constexpr int kFailed = 2;   // a usage error, or a file that could not be used

// "workreg: message" on standard error.
void Complain(const std::string& message);
// The message, then the hint at --help; kFailed.
int UsageError(const std::string& message);
// What went wrong with the file, in the system's own words where it gave a reason; kFailed.
int FileError(const std::string& shownName, FileResult result);
// Text on standard output; kDone, or kFailed when it could not be written.
int Print(const std::string& text);
int OutputFailed();

// A file name as the system takes it, as the user reads it in a message.
std::string Shown(const std::string& systemName);
// value in upper-case hexadecimal, at least digits wide.
std::string Hex(std::uint32_t value, int digits);

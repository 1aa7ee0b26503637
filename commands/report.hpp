// How the commands of the command line end and tell the user why: the exit statuses, and the
// messages on standard error that every command words the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/request.hpp"
#include "hold/hold.hpp"
#include "listfile/list_file.hpp"
#include "platform/files.hpp"

inline constexpr int kDone = 0;
inline constexpr int kRefused = 1;  // data refused, or found damaged
inline constexpr int kFailed = 2;   // a usage error, or a file that could not be used

// "workreg: message" on standard error: the one place a message gets the program's name. Several
// go out in one write, each on a line of its own.
void Complain(const std::string& message);
void Complain(const std::vector<std::string>& messages);
// The problems found, then that the file (as QuotedName quotes it) was not written; kRefused.
int Refuse(std::vector<std::string> problems, const std::string& shownFile);
// What a write under the hold of file came to, told as Update tells it; its problems, when it
// was Refused, are its caller's to tell.
int Replaced(const std::string& file, const UpdateOutcome& outcome);
// The message, then the hint at --help; kFailed.
int UsageError(const std::string& message);
// What went wrong with the file, in the system's own words where it gave a reason; kFailed.
int FileError(const std::string& shownName, const FileFailure& failure);
// What a load leaves unread of a file of that extent, as findings about shownName; of one that
// goes on past what was read, the count of records is only a lower bound, and its end unknown.
std::vector<std::string> UnreadParts(const std::string& shownName, const FileExtent& extent);

// What change(list, shownName, problems) does to a register, which tells what it refuses into
// problems.
using RegisterChange =
    std::function<void(Register&, const std::string&, std::vector<std::string>&)>;
// The list file changed by UpdateList, and what came of it told: nothing is written unless the
// change refuses nothing, and a file that a load takes only in part is refused, since writing it
// back would lose the rest; the request's backup made and its wait for the hold kept. The status.
int Update(const std::string& file, Missing missing, const Request& request,
           const RegisterChange& change);
// Who holds file (shown as shownName) and since when: someone else's change in progress, a
// file in the way that is none of the program's lock files, or a lock file whose holder has
// ended, which the next change takes over.
std::string HeldText(const std::string& shownName, const std::string& file, const Holder& holder);
std::string HoldText(const std::string& shownName, const std::string& file, const HoldSeen& seen);
// Text on standard output; kDone, or kFailed when it could not be written.
int Print(const std::string& text);
// Standard output, or input, that could not be written or read, in the system's words where it
// gave a reason; kFailed.
int OutputFailed();
int InputFailed();

// Whether one of the files read ("-": standard input) is the file that standard output goes to,
// told when it is: a listing appended to the file it lists would grow it with every run, so
// nothing is read or written then.
bool ReadsItsOwnOutput(const std::vector<std::string>& files);

// A file name, or another argument, as the system takes it, as GNU tools quote one in a message:
// in the quotes of the user's language ('name', «name»), with a backslash before a backslash and
// the closing quote, control characters as C escapes (\n, \t) or in octal (\033), and each
// byte that is no character of the system's charset in octal too, a character that hides text
// (bidirectional, zero-width) as \uHHHH. Nothing in it can drive the terminal, turn the message
// round or hide where the name ends.
std::string QuotedName(std::string_view systemName);
// The same without the quotes, as a heading shows a name.
std::string EscapedName(std::string_view systemName);
// A list file that a command reads, as QuotedName quotes it, or as "standard input" for "-".
std::string QuotedFile(const std::string& operand);
// A name as UTF-8 text for a machine to read, each byte that is no character of the system's
// charset as U+FFFD.
std::string NameAsUtf8(std::string_view systemName);
// value in upper-case hexadecimal, at least digits wide.
std::string Hex(std::uint32_t value, int digits);

// What the user's locale tells the program, which itself stays in the C locale throughout: the
// language the user reads, the charset of the arguments and names, and the system's words for
// an error. Each platform's console file answers (console_posix.cpp, console_windows.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Russian when the user's language is, as gettext would choose it: on POSIX the first entry
// of LANGUAGE that names English or Russian, unless the locale is C or POSIX, and otherwise the
// locale, the first of LC_ALL, LC_MESSAGES and LANG that is set; on Windows the user's display
// language.
bool UserReadsRussian();
// The code point of the character of the system's charset that starts at text[i], with i moved
// past it: the locale's on POSIX (UTF-8 for C, POSIX and unknown locales), UTF-8 on Windows, as
// the command line's arguments and file names come. False, with both untouched, where the bytes
// are no character.
bool DecodeSystemCharacter(std::string_view text, std::size_t& i, char32_t& codePoint);
// The system's own words, in UTF-8 and in the user's language where the system has them, for
// one of its error codes: strerror's on POSIX, FormatMessageW's on Windows.
std::string SystemErrorText(int code);

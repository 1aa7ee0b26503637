// Test texts are written in UTF-8; the program speaks CP866. CP866 maps each of its 256 bytes
// to a distinct character, so comparing converted texts is comparing the bytes.
#pragma once

#include <string>
#include <string_view>

#include "charset/charset.hpp"

std::string Utf8ToCp866(std::string_view utf8);
// Into another charset by the C library's iconv, for texts of the files that users bring.
std::string Utf8ToCharset(const char* charset, std::string_view utf8);

// Line ends as a terminal or a Windows stream carries them, and back: every LF as CR LF, and
// every CR LF as LF.
std::string WithCrlf(std::string_view text);
std::string WithoutCr(std::string_view text);

// What the POSIX platform files share of the terminal: the locale's charset, in which a
// terminal is spoken to and in which the arguments and file names come, and which standard
// streams are terminals. The program itself stays in the C locale: setlocale and
// nl_langinfo(CODESET) read the charset once, and iconv converts through UTF-32. UTF-8's forms
// of CP866 are made at compile time; iconv makes another charset's when first needed, and
// decodes what a terminal types.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Every CP866 byte as a charset writes it.
struct Cp866Forms {
  char bytes[256][8]{};
  unsigned char size[256]{};
};

// The terminal's charset. Start-up reads only its name; iconv is opened, and another charset's
// forms made, when first needed: most runs convert nothing, or speak UTF-8.
class TerminalCharset {
 public:
  TerminalCharset();

  const char* Codeset() const { return codeset_; }
  bool SpeaksUtf8() const;
  const Cp866Forms& Forms();

  enum class Decoded { Character, NotACharacter, CutShort };

  // The character that starts at in, and how many bytes it took.
  Decoded DecodeOne(const char* in, std::size_t inSize, std::size_t& used, char32_t& codePoint);
  // Decodes terminal bytes into CP866; a character that CP866 lacks, or a byte that is not a
  // character at all, becomes "?", marked in lost. Returns how many bytes of in were used: an
  // incomplete character at the end waits for the rest.
  std::size_t Decode(const char* in, std::size_t inSize, char* out, bool* lost,
                     std::size_t& outSize, bool& anyLost);

 private:
  iconv_t Decoder();
  void EncodeByte(unsigned char byte);

  char codeset_[64] = "UTF-8";
  // Open until the forms are made.
  iconv_t encoder_;
  iconv_t decoder_;
  std::optional<Cp866Forms> forms_;
};

// The one charset of the run, read when first asked for.
TerminalCharset& Charset();
bool LocaleSpeaksUtf8();
// text converted from the charset from to the charset to; bytes that are no character of from
// come out as "?".
std::string Converted(std::string_view text, const std::string& to, const char* from);

// Which streams are terminals is a fact of how the program was started: asked once.
bool InputIsTerminal();
bool OutputIsTerminal();

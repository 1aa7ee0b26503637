// What the POSIX platform files share of the terminal: the locale's charset, in which a
// terminal is spoken to and in which the arguments and file names come, and which standard
// streams are terminals. The program itself stays in the C locale: the charset is read once,
// from the environment, and converted through iconv and UTF-32.
#pragma once

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "charset/charset.hpp"

// iconv_open's failure, which the interface defines as the value -1 cast to iconv_t.
inline bool Opened(iconv_t converter) {
  return converter != reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
}

// The terminal's charset, and every CP866 byte as the terminal shows it.
struct TerminalCharset {
  char codeset[64] = "UTF-8";
  char encoded[256][8]{};
  unsigned char encodedSize[256]{};
  iconv_t decoder;

  TerminalCharset() {
    if (std::setlocale(LC_CTYPE, "")) {
      const char* name = nl_langinfo(CODESET);
      if (std::strcmp(name, "ANSI_X3.4-1968") != 0 && std::strlen(name) < sizeof codeset)
        std::memcpy(codeset, name, std::strlen(name) + 1);
    }
    std::setlocale(LC_CTYPE, "C");
    iconv_t encoder = iconv_open(codeset, "UTF-32LE");
    decoder = iconv_open("UTF-32LE", codeset);
    if (!Opened(encoder) || !Opened(decoder)) {
      // A charset iconv does not know: speak UTF-8, the common case, rather than nothing.
      if (Opened(encoder)) iconv_close(encoder);
      if (Opened(decoder)) iconv_close(decoder);
      std::memcpy(codeset, "UTF-8", sizeof "UTF-8");
      encoder = iconv_open(codeset, "UTF-32LE");
      decoder = iconv_open("UTF-32LE", codeset);
    }
    for (int byte = 0; byte < 256; ++byte)
      EncodeByte(encoder, static_cast<unsigned char>(byte));
    iconv_close(encoder);
  }

  void EncodeByte(iconv_t encoder, unsigned char byte) {
    char32_t codePoint = Cp866ToUnicode(byte);
    char in[4];
    for (int i = 0; i < 4; ++i)
      in[i] = static_cast<char>(codePoint >> (8 * i));
    char* inPtr = in;
    std::size_t inLeft = sizeof in;
    char* outPtr = encoded[byte];
    std::size_t outLeft = sizeof encoded[byte];
    bool converted = iconv(encoder, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
    encodedSize[byte] = static_cast<unsigned char>(converted ? sizeof encoded[byte] - outLeft : 1);
    if (!converted) encoded[byte][0] = '?';
  }

  enum class Decoded { Character, NotACharacter, CutShort };

  // The character that starts at in, and how many bytes it took.
  Decoded DecodeOne(const char* in, std::size_t inSize, std::size_t& used, char32_t& codePoint) {
    iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in);
    std::size_t inLeft = inSize;
    unsigned char utf32[4];
    char* outPtr = reinterpret_cast<char*>(utf32);
    std::size_t outLeft = sizeof utf32;
    const std::size_t result = iconv(decoder, &inPtr, &inLeft, &outPtr, &outLeft);
    if (outLeft == 0) {
      codePoint = char32_t{utf32[0]} | char32_t{utf32[1]} << 8 | char32_t{utf32[2]} << 16 |
                  char32_t{utf32[3]} << 24;
      used = static_cast<std::size_t>(inPtr - in);
      return Decoded::Character;
    }
    return result == static_cast<std::size_t>(-1) && errno == EINVAL ? Decoded::CutShort
                                                                     : Decoded::NotACharacter;
  }

  // Decodes terminal bytes into CP866; a character that CP866 lacks, or a byte that is not a
  // character at all, becomes "?", marked in lost. Returns how many bytes of in were used: an
  // incomplete character at the end waits for the rest.
  std::size_t Decode(const char* in, std::size_t inSize, char* out, bool* lost,
                     std::size_t& outSize, bool& anyLost) {
    std::size_t used = 0;
    outSize = 0;
    while (used < inSize) {
      std::size_t length = 1;
      char32_t codePoint = 0;
      const Decoded decoded = DecodeOne(in + used, inSize - used, length, codePoint);
      if (decoded == Decoded::CutShort) return used;
      const int byte = decoded == Decoded::Character ? UnicodeToCp866(codePoint) : -1;
      lost[outSize] = byte < 0;
      anyLost = anyLost || byte < 0;
      out[outSize++] = static_cast<char>(byte < 0 ? '?' : byte);
      used += length;
    }
    return used;
  }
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

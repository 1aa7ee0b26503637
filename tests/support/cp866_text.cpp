#include "tests/support/cp866_text.hpp"

#include <iconv.h>

#include <stdexcept>

#include "charset/charset.hpp"

std::string Utf8ToCp866(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t codePoint = 0;
    if (!DecodeUtf8(utf8, i, codePoint)) throw std::invalid_argument("test text not UTF-8");
    int byte = UnicodeToCp866(codePoint);
    if (byte < 0) throw std::invalid_argument("test text outside CP866");
    out += static_cast<char>(byte);
  }
  return out;
}

std::string WithCrlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string WithoutCr(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

std::string Utf8ToCharset(const char* charset, std::string_view utf8) {
  iconv_t converter = iconv_open(charset, "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) throw std::invalid_argument(charset);
  std::string out(4 * utf8.size(), '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  if (iconv(converter, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
    throw std::invalid_argument(std::string("test text outside ") + charset);
  iconv_close(converter);
  out.resize(out.size() - outLeft);
  return out;
}

#include "tests/support/cp866_text.hpp"

#include <stdexcept>

#include "console/cp866.hpp"

std::string Utf8ToCp866(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    int byte = UnicodeToCp866(NextCodePoint(utf8.data(), i));
    if (byte < 0) throw std::invalid_argument("test text outside CP866");
    out += static_cast<char>(byte);
  }
  return out;
}

std::string Cp866ToUtf8(std::string_view cp866) {
  std::string out;
  for (char byte : cp866) {
    char utf8[3];
    out.append(utf8, EncodeUtf8(Cp866ToUnicode(static_cast<unsigned char>(byte)), utf8));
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

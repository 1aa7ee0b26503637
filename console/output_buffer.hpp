// The console's output buffer, behind the inline Write of console.hpp: a screen is dozens of
// short texts, most of them of a length known where they are written, and a call apiece would
// cost more than the copy. Nothing but the console itself has business here.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace console_buffer {

struct Output {
  char bytes[1 << 16];
  std::size_t size = 0;
};
extern Output output;

// Flushes, then buffers text or, when it is longer than the buffer, hands it on at once.
void WriteAfterFlush(std::string_view text);

}  // namespace console_buffer

inline void Write(std::string_view text) {
  console_buffer::Output& out = console_buffer::output;
  if (text.size() > sizeof out.bytes - out.size) return console_buffer::WriteAfterFlush(text);
  std::memcpy(out.bytes + out.size, text.data(), text.size());
  out.size += text.size();
}

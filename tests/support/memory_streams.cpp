#include "tests/support/memory_streams.hpp"

#include <algorithm>

#include "charset/charset.hpp"
#include "platform/text_streams.hpp"

namespace {

struct Streams {
  std::string input;
  std::size_t inputTaken = 0;
  std::string output;
  std::string error;
  bool terminal = false;
  bool outputFull = false;
};

Streams streams;

bool WriteStream(TextStream stream, std::string_view utf8) {
  if (stream == TextStream::Error) {
    streams.error += utf8;
    return true;
  }
  if (streams.outputFull) return false;
  streams.output += utf8;
  return true;
}

bool WriteCp866(std::string_view cp866) {
  return WriteStream(TextStream::Output, Cp866ToUtf8(cp866));
}

bool WriteBytes(std::string_view bytes) {
  return WriteStream(TextStream::Output, bytes);
}

bool OutputIsTerminal() {
  return streams.terminal;
}

bool ReadInput(char* bytes, std::size_t capacity, std::size_t& size) {
  const std::size_t count = std::min(capacity - size, streams.input.size() - streams.inputTaken);
  std::copy_n(streams.input.data() + streams.inputTaken, count, bytes + size);
  streams.inputTaken += count;
  size += count;
  return true;
}

// Streams in memory fail for no reason a system would give.
int NoSystemError() {
  return 0;
}

const TextStreamDevice kMemoryStreams = {WriteStream,      WriteCp866, WriteBytes,
                                         OutputIsTerminal, ReadInput,  NoSystemError};

}  // namespace

namespace memory_streams {

void Reset(std::string input) {
  UseTextStreamDevice(kMemoryStreams);
  streams = {};
  streams.input = std::move(input);
}

void SetTerminal(bool terminal) {
  streams.terminal = terminal;
}

void SetOutputFull() {
  streams.outputFull = true;
}

const std::string& Output() {
  return streams.output;
}

const std::string& Error() {
  return streams.error;
}

}  // namespace memory_streams

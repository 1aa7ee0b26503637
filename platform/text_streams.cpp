// What the command line's streams do the same on every platform.
#include "platform/text_streams.hpp"

#include "charset/charset.hpp"

namespace {

const TextStreamDevice* device = &kSystemTextStreams;

// A CSV's rows end in CR LF, which a terminal takes as the line ends they are.
bool FileByteNeedsCaret(std::string_view bytes, std::size_t i) {
  const auto byte = static_cast<unsigned char>(bytes[i]);
  const bool lineEnd =
      byte == '\n' || (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n');
  return IsControlByte(byte) && !lineEnd;
}

}  // namespace

bool WriteText(TextStream stream, std::string_view utf8) {
  return device->writeText(stream, utf8);
}

bool WriteCp866Text(std::string_view cp866) {
  return device->writeCp866(cp866);
}

bool WriteFileContent(std::string_view bytes) {
  if (!device->outputIsTerminal()) return device->writeBytes(bytes);
  std::string shown;
  InCaretNotation(bytes, FileByteNeedsCaret, [&](std::string_view run) { shown += run; });
  return device->writeText(TextStream::Output, shown);
}

bool StandardOutputIsTerminal() {
  return device->outputIsTerminal();
}

bool ReadStandardInput(char* bytes, std::size_t capacity, std::size_t& size) {
  size = 0;
  return device->readStandardInput(bytes, capacity, size);
}

int StandardStreamError() {
  return device->lastError();
}

void UseTextStreamDevice(const TextStreamDevice& newDevice) {
  device = &newDevice;
}

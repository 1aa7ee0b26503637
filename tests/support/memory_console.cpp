#include "tests/support/memory_console.hpp"

#include <algorithm>
#include <cstring>

#include "app/app.hpp"
#include "console/console.hpp"
#include "records/records.hpp"

namespace {

std::vector<std::string> chunks;
std::size_t nextChunk = 0;
std::size_t chunkPos = 0;
std::string output;
std::vector<std::size_t> outputAtEachRead;
bool terminal = false;
int keyWaits = 0;

}  // namespace

namespace memory_console {

void SetInput(std::vector<std::string> cp866Chunks) {
  chunks = std::move(cp866Chunks);
  nextChunk = chunkPos = 0;
}
void SetTerminal(bool isTerminal) {
  terminal = isTerminal;
}
const std::string& Output() {
  return output;
}
const std::vector<std::size_t>& OutputAtEachRead() {
  return outputAtEachRead;
}
int KeyWaits() {
  return keyWaits;
}

void Reset() {
  ResetTable();
  ResetConsole();
  SetInput({});
  output.clear();
  outputAtEachRead.clear();
  terminal = false;
  keyWaits = 0;
}

}  // namespace memory_console

namespace console_platform {

std::size_t ReadInput(char* buffer, std::size_t size) {
  outputAtEachRead.push_back(output.size());
  if (nextChunk == chunks.size()) return 0;
  const std::string& chunk = chunks[nextChunk];
  std::size_t count = std::min(size, chunk.size() - chunkPos);
  std::memcpy(buffer, chunk.data() + chunkPos, count);
  chunkPos += count;
  if (chunkPos == chunk.size()) {
    ++nextChunk;
    chunkPos = 0;
  }
  return count;
}

void WriteOutput(const char* bytes, std::size_t size) {
  output.append(bytes, size);
}
bool OutputIsTerminal() {
  return terminal;
}
void ClearScreen() {
  Write("\f");
}
void WaitForKey() {
  ++keyWaits;
}

bool ToTypedCharset(const char* cp866, char* out, std::size_t size) {
  std::size_t length = std::strlen(cp866);
  if (length >= size) return false;
  std::memcpy(out, cp866, length + 1);
  return true;
}

}  // namespace console_platform

std::string RunSession(std::string_view utf8Input) {
  memory_console::Reset();
  memory_console::SetInput({Utf8ToCp866(utf8Input)});
  RunProgram();
  return Cp866ToUtf8(output);
}

std::string RunCommand(void (*command)(), std::string_view utf8Input) {
  ResetConsole();
  memory_console::SetInput({Utf8ToCp866(utf8Input)});
  output.clear();
  command();
  FlushOutput();
  return Cp866ToUtf8(output);
}

#include "tests/support/memory_console.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

#include "console/console.hpp"
#include "menu/menu.hpp"
#include "platform/files.hpp"
#include "records/records.hpp"

namespace {

// What the device remembers of a session; forgotten by ResetConsole, as the system console's is.
struct MemoryState {
  std::vector<std::string> chunks;
  std::size_t nextChunk = 0;
  std::size_t chunkPos = 0;
  std::string output;
  std::vector<std::size_t> outputAtEachRead;
  int keyWaits = 0;
};

MemoryState state;
// How the test set the device up: kept until memory_console::Reset.
bool terminal = false;
bool typedAtTerminal = false;
std::optional<char> lostStandIn;

std::size_t ReadInput(char* buffer, bool* lost, bool& anyLost, std::size_t size) {
  anyLost = false;
  state.outputAtEachRead.push_back(state.output.size());
  if (state.nextChunk == state.chunks.size()) return 0;
  const std::string& chunk = state.chunks[state.nextChunk];
  std::size_t count = std::min(size, chunk.size() - state.chunkPos);
  std::copy_n(chunk.data() + state.chunkPos, count, buffer);
  for (std::size_t i = 0; i < count; ++i) {
    lost[i] = lostStandIn && buffer[i] == *lostStandIn;
    anyLost = anyLost || lost[i];
  }
  state.chunkPos += count;
  if (state.chunkPos == chunk.size()) {
    ++state.nextChunk;
    state.chunkPos = 0;
  }
  return count;
}

void WriteOutput(const char* bytes, std::size_t size) {
  state.output.append(bytes, size);
}
int FirstWriteError() {
  return 0;
}
bool InputIsTerminal() {
  return typedAtTerminal;
}
bool OutputIsTerminal() {
  return terminal;
}
void ClearScreen(const BufferedOutput& output) {
  output.write("\f");
}
void WaitForKey(const BufferedOutput&, std::string_view) {
  ++state.keyWaits;
}

bool NameAsTyped(const char* cp866, char* out, std::size_t size) {
  std::size_t length = std::strlen(cp866);
  if (length >= size) return false;
  std::memcpy(out, cp866, length + 1);
  return true;
}

void Forget() {
  state = {};
}

const ConsoleDevice kMemoryConsole = {ReadInput,       WriteOutput,      FirstWriteError,
                                      InputIsTerminal, OutputIsTerminal, ClearScreen,
                                      WaitForKey,      NameAsTyped,      Forget};

}  // namespace

namespace memory_console {

void SetInput(std::vector<std::string> cp866Chunks) {
  state.chunks = std::move(cp866Chunks);
  state.nextChunk = state.chunkPos = 0;
}
void SetTerminal(bool isTerminal) {
  terminal = isTerminal;
}
void SetTypedAtTerminal(bool atTerminal) {
  typedAtTerminal = atTerminal;
}
void SetLostStandIn(char standIn) {
  lostStandIn = standIn;
}
const std::string& Output() {
  return state.output;
}
const std::vector<std::size_t>& OutputAtEachRead() {
  return state.outputAtEachRead;
}
int KeyWaits() {
  return state.keyWaits;
}

void Reset() {
  UseConsoleDevice(kMemoryConsole);
  ResetMenu();
  ResetConsole();
  terminal = false;
  typedAtTerminal = false;
  lostStandIn.reset();
}

}  // namespace memory_console

std::string RunSession(std::string_view utf8Input) {
  memory_console::Reset();
  memory_console::SetInput({Utf8ToCp866(utf8Input)});
  RunProgram();
  return Cp866ToUtf8(state.output);
}

std::string RunCommand(void (*command)(), std::string_view utf8Input) {
  ResetConsole();
  memory_console::SetInput({Utf8ToCp866(utf8Input)});
  command();
  FlushOutput();
  return Cp866ToUtf8(state.output);
}

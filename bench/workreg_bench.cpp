// What the operators pay for, measured on the in-memory console of the tests: a listing of a
// full table, a save and a load of a full list file (in a folder of its own under the system's
// temporary folder), and a whole scripted dialogue. The built program as a process is measured
// by measure.sh.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/app.hpp"
#include "bench/session_script.hpp"
#include "console/console.hpp"
#include "records/records.hpp"
#include "storage/storage.hpp"
#include "tests/support/memory_console.hpp"

namespace {

// Where the save and load benchmarks keep their list file; set up by main.
std::string listFile;

// Set when a benchmark found the program not doing what it measures; the run then fails.
bool anyFailed = false;

void Fail(benchmark::State& state, const char* what) {
  state.SkipWithError(what);
  anyFailed = true;
}

// The captured output is dropped, with everything else, once it has grown past this.
constexpr std::size_t kOutputLimit = std::size_t{1} << 24;

// 99 records, entered through the program's own dialogue.
bool FillTable() {
  memory_console::Reset();
  memory_console::SetInput({FillingSession()});
  RunProgram();
  return n == kCapacity;
}

void ListFullTable(benchmark::State& state) {
  const bool terminal = state.range(0) != 0;
  if (!FillTable()) return Fail(state, "the table could not be filled");
  memory_console::SetTerminal(terminal);
  PrintList();
  FlushOutput();
  if (memory_console::Output().find(" 99. ") == std::string::npos)
    return Fail(state, "the listing is not the full table");
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::size_t before = memory_console::Output().size();
    PrintList();
    FlushOutput();
    bytes += memory_console::Output().size() - before;
    if (memory_console::Output().size() > kOutputLimit) {
      state.PauseTiming();
      FillTable();
      memory_console::SetTerminal(terminal);
      state.ResumeTiming();
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(ListFullTable)->ArgName("terminal")->Arg(0)->Arg(1);

// Runs a file command on the list file; false unless it reported success.
bool RunFileCommand(void (*command)()) {
  return RunCommand(command, listFile + "\n").find("завершен") != std::string::npos;
}

constexpr auto kFullFileBytes = static_cast<std::int64_t>(kCapacity * sizeof(TJes));

void SaveFullTable(benchmark::State& state) {
  if (!FillTable()) return Fail(state, "the table could not be filled");
  for (auto _ : state)
    if (!RunFileCommand(SaveListToFile)) return Fail(state, "the save failed");
  state.SetBytesProcessed(state.iterations() * kFullFileBytes);
}
BENCHMARK(SaveFullTable);

void LoadFullFile(benchmark::State& state) {
  if (!FillTable() || !RunFileCommand(SaveListToFile)) return Fail(state, "no list file to load");
  for (auto _ : state) {
    n = 0;
    if (!RunFileCommand(LoadListFromFile) || n != kCapacity) return Fail(state, "the load failed");
  }
  state.SetBytesProcessed(state.iterations() * kFullFileBytes);
}
BENCHMARK(LoadFullFile);

// One round of the long session, without the file commands: 99 records added, two listings,
// 10 edits and 50 deletions, each with its menu screen.
void ScriptedDialogue(benchmark::State& state) {
  const std::string script = ScriptedSession(1, {});
  std::size_t bytes = 0;
  for (auto _ : state) {
    memory_console::Reset();
    memory_console::SetInput({script});
    RunProgram();
    bytes += memory_console::Output().size();
  }
  if (n != kCapacity - kDeletesPerRound) return Fail(state, "the dialogue went astray");
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(ScriptedDialogue);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::string folder = (std::filesystem::temp_directory_path() / "workreg-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    std::perror("workreg_bench: no temporary folder");
    return 1;
  }
  listFile = folder + "/full.lst";
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);
  return anyFailed ? 1 : 0;
}

// What the operators pay for, measured on the in-memory console of the tests: a listing of a
// full table, a save and a load of a full list file (in a folder of its own under the system's
// temporary folder), a full list file put in place with and without the hold, a whole scripted
// dialogue, and the import of box drawing against that of Cyrillic; and the memory that an import
// of the largest CSVs takes, in a process of its own. The built program as a process is measured
// by measure.sh.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "bench/session_script.hpp"
#include "commands/commands.hpp"
#include "commands/csv.hpp"
#include "console/console.hpp"
#include "hold/hold.hpp"
#include "listfile/list_file.hpp"
#include "menu/menu.hpp"
#include "platform/files.hpp"
#include "records/records.hpp"
#include "tests/support/files.hpp"
#include "tests/support/memory_console.hpp"
#include "tests/support/memory_streams.hpp"
#include "workbook/workbook.hpp"

namespace {

// Where the save and load benchmarks keep their list file, and the import its files; set up by
// main.
std::string folder;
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

// The same bytes put in place without the hold (held: 0); under it (1); and between the making
// and the removal of a lock file with a holder's text, the least that any hold by a lock file
// adds (2). What the hold adds to a save should be a tenth at most; what it adds beyond its lock
// file's own making and removal, nothing to speak of.
enum Held { kBare, kUnderHold, kLockFileAlone };

bool ReplaceBetweenLockFile(const char* bytes) {
  static const std::string lockFile = LockFileOf(listFile);
  static const std::string text = HolderText(ThisProcess());
  const int fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = pwrite(fd, text.data(), text.size(), 0) == std::ssize(text) &&
                       !Files().replaceFile(listFile.c_str(), bytes, kFullFileBytes);
  unlink(lockFile.c_str());
  close(fd);
  return written;
}

void ReplaceFullFile(benchmark::State& state) {
  Register full;
  full.SetCount(kCapacity);
  const auto* bytes = reinterpret_cast<const char*>(full.Slots().data());
  for (auto _ : state) {
    bool done = false;
    switch (state.range(0)) {
      case kBare:
        done = !Files().replaceFile(listFile.c_str(), bytes, kFullFileBytes);
        break;
      case kUnderHold:
        done = ReplaceList(listFile, full, nullptr).kind == UpdateOutcome::Written;
        break;
      default:
        done = ReplaceBetweenLockFile(bytes);
    }
    if (!done) return Fail(state, "the replace failed");
  }
  state.SetBytesProcessed(state.iterations() * kFullFileBytes);
}
BENCHMARK(ReplaceFullFile)->ArgName("held")->Arg(kUnderHold)->Arg(kBare)->Arg(kLockFileAlone);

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

// A full table's CSV whose four text fields are full, each of one character repeated; the sum
// field's "500" as ever. In CP866, or else in UTF-8.
std::string FullCsv(std::string_view character, bool cp866) {
  std::string field;
  for (std::size_t i = 0; i < sizeof TJes::Mater - 1; ++i)
    field += character;
  std::string csv = "Сумма по договору,Материал,Вид работ,Заказчик,Ответственное лицо\r\n";
  for (int row = 0; row < kCapacity; ++row)
    csv += "500," + field + "," + field + "," + field + "," + field + "\r\n";
  return cp866 ? Utf8AsCp866(csv) : csv;
}

// Box drawing lies far from Cyrillic in Unicode and near it in CP866: a CSV of it must import at
// the cost of a Cyrillic one. In CP866 both take a byte a character, and the ratio is the
// lookup's own, within 1.2 times; in UTF-8 box drawing takes 3 bytes to Cyrillic's 2, which every
// byte's reading pays for. The two take turns, so that the machine's drift weighs on both alike.
void ImportBoxDrawingAgainstCyrillic(benchmark::State& state) {
  const bool cp866 = state.range(0) != 0;
  const std::string csvs[] = {FullCsv("Ж", cp866), FullCsv("╬", cp866)};
  const CsvOptions options{cp866 ? CsvCharset::Cp866 : CsvCharset::Utf8};
  std::vector<TJes> records(kCapacity);
  using Clock = std::chrono::steady_clock;
  Clock::duration spent[2]{};
  for (auto _ : state) {
    for (int kind = 0; kind < 2; ++kind) {
      int count = 0;
      CsvProblems problems;
      const auto start = Clock::now();
      const bool imported = ImportCsv(csvs[kind], options, records.data(), count, problems);
      spent[kind] += Clock::now() - start;
      if (!imported || count != kCapacity) return Fail(state, "the CSV was not imported whole");
    }
  }
  const auto microseconds = [&](int kind) {
    return std::chrono::duration<double, std::micro>(spent[kind]).count() /
           static_cast<double>(state.iterations());
  };
  state.counters["cyrillic_us"] = microseconds(0);
  state.counters["box_drawing_us"] = microseconds(1);
  state.counters["ratio"] = microseconds(1) / microseconds(0);
  state.counters["bytes_ratio"] =
      static_cast<double>(csvs[1].size()) / static_cast<double>(csvs[0].size());
}
BENCHMARK(ImportBoxDrawingAgainstCyrillic)->ArgName("cp866")->Arg(1)->Arg(0);

// The CSVs of nearly 1 MiB, the most an import reads, that hold the most of what could grow with
// them, a full table for comparison, and workbooks, a zip bomb among them, with the status of
// their import.
const std::string kHeader = "Сумма по договору,Материал,Вид работ,Заказчик,Ответственное лицо\r\n";
const std::string kRow = "500,Кирпич,Кладка,ООО Ромашка,Иванов\r\n";
constexpr std::size_t kMillion = 1'000'000;

struct LargeCsv {
  const char* name;
  std::string bytes;
  int status;
};

std::string Repeated(std::string_view text, std::size_t size) {
  std::string out;
  while (out.size() < size)
    out += text;
  return out;
}

// A workbook of the rows' texts, under the CSV's titles.
std::string Workbook(WorkbookFormat format, std::size_t rows, const std::string& material) {
  SheetToWrite sheet;
  sheet.name = "Работы";
  sheet.titles = {"Сумма по договору", "Материал", "Вид работ", "Заказчик", "Ответственное лицо"};
  for (std::size_t row = 0; row < rows; ++row)
    sheet.rows.push_back({{"500,00", 50000}, {material}, {"Кладка"}, {"ООО Ромашка"}, {"Иванов"}});
  sheet.totalTitle = "Итого";
  sheet.total = {"0,00", 0};
  return WriteWorkbook(sheet, format).value_or("");
}

const LargeCsv kLargeCsvs[] = {
    {"a full table", kHeader + Repeated(kRow, kCapacity* kRow.size()), 0},
    {"a header of a million commas", std::string(kMillion, ',') + "\r\n" + kRow, 1},
    {"a million blank rows, then a row", kHeader + std::string(kMillion, '\n') + kRow, 1},
    {"a million blank rows at the end", kHeader + kRow + std::string(kMillion, '\n'), 0},
    {"a row of a million fields", kHeader + "x" + std::string(kMillion, ',') + "\r\n", 1},
    {"a million unknown columns", kHeader + Repeated(",x", kMillion) + "\r\n", 1},
    {"a full table as .xlsx", Workbook(WorkbookFormat::Xlsx, kCapacity, "Кирпич"), 0},
    {"a full table as .ods", Workbook(WorkbookFormat::Ods, kCapacity, "Кирпич"), 0},
    {"a zip bomb: a part that unpacks past its bound",
     Workbook(WorkbookFormat::Ods, 1, std::string(kPartBytes + 1, 'x')), 1},
};

// The most memory a child process held, in KiB, as the system counts it: the pages it shares
// with its parent from the fork on, and those it touched.
long PeakOfChild(pid_t child, int& status) {
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return -1;
  return usage.ru_maxrss;
}

// The import of one of them as the command line runs it, in a child, and how much more memory
// the child took than one that does nothing: "peak_KiB" and "above_idle_KiB".
void ImportPeakMemory(benchmark::State& state) {
  const LargeCsv& csv = kLargeCsvs[state.range(0)];
  state.SetLabel(csv.name);
  const std::string csvFile = folder + "/large.csv";
  WriteFileBytes(csvFile, csv.bytes);
  long peak = 0;
  long idle = 0;
  for (auto _ : state) {
    int status = 0;
    const pid_t doingNothing = fork();
    if (doingNothing == 0) _exit(0);
    idle = PeakOfChild(doingNothing, status);
    const pid_t importing = fork();
    if (importing == 0) {
      memory_streams::Reset();
      _exit(RunCommandLine({"workreg", "import", csvFile, folder + "/large.dat"}));
    }
    peak = PeakOfChild(importing, status);
    if (idle < 0 || peak < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != csv.status)
      return Fail(state, "the import did not end as it should");
  }
  state.counters["peak_KiB"] = static_cast<double>(peak);
  state.counters["above_idle_KiB"] = static_cast<double>(peak - idle);
}
BENCHMARK(ImportPeakMemory)->DenseRange(0, std::size(kLargeCsvs) - 1)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  folder = (std::filesystem::temp_directory_path() / "workreg-bench-XXXXXX").string();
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

// The command line when memory runs out: each allocation that each command makes fails in turn,
// and every time the command ends with the one message and status 2, or does its work as if
// nothing had failed; the list file is never left half written. This executable replaces the
// global allocation functions, so it is one of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "commands/commands.hpp"
#include "platform/files.hpp"
#include "records/records.hpp"
#include "tests/support/files.hpp"
#include "tests/support/memory_streams.hpp"
#include "tests/support/record_builder.hpp"

namespace {

// Counts allocations down from failAt; the one at which it reaches zero fails, once.
long failAt = 0;
bool failed = false;

// Null for the allocation that is to fail.
void* Allocate(std::size_t size) {
  if (failAt > 0 && --failAt == 0) {
    failed = true;
    return nullptr;
  }
  return std::malloc(size ? size : 1);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* memory = Allocate(size)) return memory;
  throw std::bad_alloc();
}

// What std::stable_sort asks its buffer of, doing without it when none comes.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}

void operator delete(void* memory) noexcept {
  std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}

namespace {

const std::string kWorks = Bytes(Record("500", "Кирпич", "Кладка", "ООО", "Иванов")) +
                           Bytes(Record("-7", "Цемент", "=1+2", "a;b", "Петров"));
const std::string kCsv =
    "Сумма по договору;Материал;Вид работ;Заказчик;Ответственное лицо\r\n"
    "1;Песок;Засыпка;ИП;Сидоров\r\n";

struct Outcome {
  int status;
  std::string error;
  bool failed;  // an allocation failed on the way
};

Outcome RunFailingAt(long allocation, const std::vector<std::string>& arguments,
                     const std::string& input) {
  memory_streams::Reset(input);
  UseFileStore(kSystemFiles);
  std::vector<std::string> words = {"workreg"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  failed = false;
  failAt = allocation;
  const int status = RunCommandLine(std::move(words));
  failAt = 0;
  return {status, memory_streams::Error(), failed};
}

namespace fs = std::filesystem;

// The files of each run, as they were before it.
void PlaceFiles() {
  WriteFileBytes("works.dat", kWorks);
  WriteFileBytes("in.csv", kCsv);
  WriteFileBytes("bad.csv", kCsv + "x\r\n");
  fs::remove("works.csv");
}

TEST(OutOfMemory, EveryAllocationFailingInTurnEndsCleanly) {
  const std::vector<std::vector<std::string>> commands = {
      {"import", "in.csv", "works.dat"},
      {"import", "-", "works.dat"},
      {"import", "bad.csv", "works.dat"},
      {"export", "--excel", "-o", "works.csv", "works.dat"},
      {"export", "works.dat"},
      {"list", "works.dat"},
      {"list", "--where", "Boss=Иванов", "--sort=sum", "--reverse", "--format=table", "works.dat"},
      {"check", "works.dat"},
      {"total", "works.dat"},
      {"total", "--by=customer", "--format=json", "works.dat"},
      {"add", "works.dat", "1 500,50", "Кирпич", "Кладка", "ООО Лютик", "Иванов"},
      {"delete", "works.dat", "1"},
      {"set", "works.dat", "2", "Boss=Сидоров", "sum=12"},
  };
  TempDir folder;
  const fs::path previous = fs::current_path();
  fs::current_path(folder.path);
  for (const std::vector<std::string>& arguments : commands) {
    SCOPED_TRACE(arguments[0] + " " + arguments[1]);
    PlaceFiles();
    const Outcome unfailing = RunFailingAt(0, arguments, kCsv);
    const std::string done = ReadFileBytes("works.dat");
    long allocation = 1;
    for (;; ++allocation) {
      SCOPED_TRACE("allocation " + std::to_string(allocation));
      PlaceFiles();
      const Outcome run = RunFailingAt(allocation, arguments, kCsv);
      if (!run.failed) break;
      if (run.status == 2) {
        EXPECT_EQ(run.error, "workreg: out of memory; no file was changed\n");
        EXPECT_EQ(ReadFileBytes("works.dat"), kWorks);
        EXPECT_FALSE(fs::exists("works.csv"));
      } else {
        EXPECT_EQ(run.status, unfailing.status);
        EXPECT_EQ(ReadFileBytes("works.dat"), done);
      }
    }
    EXPECT_GT(allocation, 1) << "the command allocates";
  }
  fs::current_path(previous);
}

}  // namespace

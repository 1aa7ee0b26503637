// The built program as its operators' scripts run it: input piped in, output captured, and no
// controlling terminal (a new session), so the key waits return at once. The program to run is
// given on the command line, e.g. "e2e_tests build/app/workreg" or, with --windows, a Windows
// build under wine: "e2e_tests --windows wine workreg.exe".
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/cp866_text.hpp"
#include "tests/support/file_bytes.hpp"
#include "tests/support/transcript.hpp"

namespace {

std::vector<char*> program;
// A Windows build: its line ends are CR LF both ways, and a clear leaves nothing but the line end
// in a redirected stream.
bool windows = false;

struct Outcome {
  std::string output;  // as UTF-8, with LF line ends
  int status;
};

// An expected transcript as the program under test writes it.
std::string AsWritten(std::string transcript) {
  if (windows) std::erase(transcript, '\f');
  return transcript;
}

// CR LF back to LF; a line end written without its CR fails the test.
std::string WithLf(const std::string& text) {
  std::size_t bareLineEnds = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++bareLineEnds;
  EXPECT_EQ(bareLineEnds, 0u) << "line ends written without CR";
  return WithoutCr(text);
}

// Runs the program on the input; the test reads at most outputKept bytes of its output and then
// goes away, closing its end of the pipe.
Outcome RunProgram(const std::string& utf8Input, std::size_t outputKept = std::string::npos) {
  std::FILE* input = std::tmpfile();
  std::string bytes = Utf8ToCp866(utf8Input);
  if (windows) bytes = WithCrlf(bytes);
  std::fwrite(bytes.data(), 1, bytes.size(), input);
  std::fflush(input);
  lseek(fileno(input), 0, SEEK_SET);
  int pipeFds[2];
  EXPECT_EQ(pipe(pipeFds), 0);
  pid_t child = fork();
  if (child == 0) {
    setsid();
    dup2(fileno(input), STDIN_FILENO);
    dup2(pipeFds[1], STDOUT_FILENO);
    // Only standard output may hold the pipe: a process that outlives the program (wine's
    // server) would otherwise keep it open and the read below waiting.
    close(pipeFds[0]);
    close(pipeFds[1]);
    execvp(program[0], program.data());
    _exit(127);
  }
  close(pipeFds[1]);
  std::fclose(input);
  std::string output;
  char buffer[65536];
  for (ssize_t got;
       output.size() < outputKept && (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    output.append(buffer, static_cast<std::size_t>(got));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (windows) output = WithLf(output);
  return {Cp866ToUtf8(output), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

using transcript::kAdd;
using transcript::kDeletePrompt;
using transcript::kEditScreen;
using transcript::kEmptyList;
using transcript::kListHeading;
using transcript::kMenu;
using transcript::kPause;
using transcript::kStart;

TEST(PipedSession, Transcripts) {
  const transcript::SessionCase cases[] = {
      {"banner and menu, then 0", "0\n", kStart},
      {"x redraws the menu", "x\n0\n", kStart + kMenu},
      {"choice after blanks", "   4\n0\n", kStart + kEmptyList + kMenu},
      {"end of input", "", kStart},
      {"end of input after a listing", "4\n", kStart + kEmptyList + kMenu},
      {"add, list, edit with a non-number, delete",
       "1\n500 Кирпич Кладка ООО Иванов\n12 м в з о\n4\n2\nx y\n3\n1 4\n0\n",
       kStart + kAdd + kMenu + kAdd + kMenu + kListHeading +
           " 1. 500 Иванов Кирпич  Кладка ООО\n 2. 2 о м  в з\n" + kPause + kMenu + kEditScreen +
           "\nТакой записи нет в базе." + kPause + kMenu + kDeletePrompt + kMenu + kListHeading +
           " 1. 2 о м  в з\n" + kPause + kMenu},
      {"end of input in the middle of an add", "1\n500 Кирпич", kStart + kAdd + kMenu},
      {"a record number that names no record drops the rest of its line",
       "1\nа б в г д\n1\nе ж з и к\n3\n7 3 1\n4\n0\n",
       kStart + kAdd + kMenu + kAdd + kMenu + kDeletePrompt +
           "\nЗаписи с таким номером не существует." + kPause + kMenu + kListHeading +
           " 1. а д б  в г\n 2. е к ж  з и\n" + kPause + kMenu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = RunProgram(c.input);
    EXPECT_EQ(outcome.output, AsWritten(c.output));
    EXPECT_EQ(outcome.status, 0);
  }
}

// As "| head -c100" would: the program must neither die of it nor stop short of the save that
// the script ends with.
TEST(PipedSession, ReaderThatGoesAwayEndsTheOutputNotTheSession) {
  const std::string file = "reader-gone-" + std::to_string(getpid()) + ".dat";
  std::string input = "1\n500 Кирпич Кладка ООО Иванов\n";
  for (int i = 0; i < 2000; ++i)
    input += "4\n";
  input += "5\n" + file + "\n0\n";
  Outcome outcome = RunProgram(input, 100);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(ReadFileBytes(file).size(), 220u);
  std::remove(file.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  int first = 1;
  if (first < argc && std::string(argv[first]) == "--windows") {
    windows = true;
    ++first;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: e2e_tests [--windows] PROGRAM [ARGS...]\n");
    return 2;
  }
  program.assign(argv + first, argv + argc);
  program.push_back(nullptr);
  return RUN_ALL_TESTS();
}

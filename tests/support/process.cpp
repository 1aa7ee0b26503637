#include "tests/support/process.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

std::FILE* FileHolding(const std::string& bytes) {
  std::FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fflush(file);
  lseek(fileno(file), 0, SEEK_SET);
  return file;
}

void ReadFrom(int fd, std::string& bytes, std::size_t wanted = std::string::npos) {
  char buffer[65536];
  for (ssize_t got; bytes.size() < wanted && (got = read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(got));
}

std::string ContentOf(std::FILE* file) {
  std::string bytes;
  lseek(fileno(file), 0, SEEK_SET);
  ReadFrom(fileno(file), bytes);
  std::fclose(file);
  return bytes;
}

void SetEnvironment(const std::vector<std::string>& environment) {
  for (const std::string& entry : environment) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos)
      unsetenv(entry.c_str());
    else
      setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
  }
}

}  // namespace

pid_t StartProcess(const ProcessRun& run, int output, int error) {
  std::vector<std::string> words = run.command;
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  std::FILE* input = FileHolding(run.input);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    if (chdir(run.folder.c_str()) != 0) _exit(126);
    dup2(fileno(input), STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(error, STDERR_FILENO);
    SetEnvironment(run.environment);
    signal(SIGPIPE, SIG_DFL);  // as a shell starts a program, whatever the test runner ignores
    execvp(argv[0], argv.data());
    _exit(127);
  }
  std::fclose(input);
  return child;
}

Outcome RunProcess(const ProcessRun& run) {
  int ends[2] = {-1, -1};
  // Only the child's standard output may hold the pipe's far end: a process that outlived the
  // program (wine's server) would otherwise keep it open and its reader waiting.
  if (run.output < 0 && pipe2(ends, O_CLOEXEC) != 0) return {"", "no pipe", -1};
  std::FILE* error = std::tmpfile();
  const pid_t child = StartProcess(run, run.output < 0 ? ends[1] : run.output, fileno(error));
  Outcome outcome{"", "", -1};
  if (run.output < 0) {
    close(ends[1]);
    ReadFrom(ends[0], outcome.out, run.outputWanted);
    close(ends[0]);
  }
  int status = 0;
  waitpid(child, &status, 0);
  outcome.err = ContentOf(error);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

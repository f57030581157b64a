// What the purge benchmarks share: running a program as a whole process,
// start-up included, with its wall time and peak memory, and setting up each
// round's working copy of the sample file.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct Run {
  double seconds = 0;
  long peakKilobytes = 0;
};

// Runs argv (found on PATH) with standard output to `output`. Exits the
// benchmark, saying "<benchmark>: <program> failed", unless it exits with 0.
inline Run timed(const char* benchmark, const std::vector<std::string>& argv, const char* output) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    int fd = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(126);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s: %s failed\n", benchmark, argv[0].c_str());
    std::exit(1);
  }
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKilobytes = usage.ru_maxrss;
  return run;
}

// Clears what a round leaves in the current folder (`name`, its .old and
// .new files, CP.DAT) and copies `sample` to `name`, untimed.
inline void freshCopy(const std::string& sample, const std::string& name) {
  namespace fs = std::filesystem;
  for (const std::string& left : {name, name + ".old", name + ".new", std::string("CP.DAT")}) fs::remove(left);
  fs::copy_file(sample, name);
}

// Seconds to fsync `file` and then its folder, as the programs do with a
// file they made: what durability alone costs on this disk.
inline double syncSeconds(const std::filesystem::path& file) {
  const auto start = std::chrono::steady_clock::now();
  for (const std::filesystem::path& path : {file, file.has_parent_path() ? file.parent_path() : "."}) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
      std::perror(path.c_str());
      std::exit(1);
    }
    ::close(fd);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The "verdict:" line of a ratio against its aim: "verdict: WHAT: met" or
// "verdict: WHAT: NOT met (3.40x, aim 3.00x)".
inline std::string ratioVerdict(const std::string& what, double ratio, double aim) {
  char line[256];
  if (ratio <= aim)
    std::snprintf(line, sizeof line, "verdict: %s: met", what.c_str());
  else
    std::snprintf(line, sizeof line, "verdict: %s: NOT met (%.2fx, aim %.2fx)", what.c_str(), ratio, aim);
  return line;
}

}  // namespace bench

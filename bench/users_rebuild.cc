// users-rebuild: times a user purge that rebuilds the users file (bx-sweep
// USERS /USR:DELD365/10/100) against cp of the same file, in the same run,
// and reports the purge's peak memory.
//
//   users-rebuild BX-SWEEP SAMPLE [ROUNDS]
//
// Runs in the current folder. Each round copies SAMPLE to USERS (not timed),
// then times `cp SAMPLE CP.DAT` and the purge twice: with screen output and
// with remote output (REMOTE), each going to a file. All are whole
// processes, start-up included; the best round of each counts.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Run {
  double seconds = 0;
  long peakKilobytes = 0;
};

// Runs argv with standard output to `output`; exits on failure.
Run timed(const std::vector<std::string>& argv, const char* output) {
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
    std::fprintf(stderr, "users-rebuild: %s failed\n", argv[0].c_str());
    std::exit(1);
  }
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKilobytes = usage.ru_maxrss;
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: users-rebuild BX-SWEEP SAMPLE [ROUNDS]\n");
    return 2;
  }
  const std::string sweep = argv[1], sample = argv[2];
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  namespace fs = std::filesystem;
  double bestCp = 1e9, bestScreen = 1e9, bestRemote = 1e9;
  long peak = 0;
  for (int round = 0; round < rounds; ++round) {
    for (const char* remote : {"", " REMOTE"}) {
      for (const char* name : {"USERS", "USERS.old", "USERS.new", "CP.DAT"}) fs::remove(name);
      fs::copy_file(sample, "USERS");
      bestCp = std::min(bestCp, timed({"cp", sample, "CP.DAT"}, "/dev/null").seconds);
      Run purge = timed({sweep, "USERS", std::string("/USR:DELD365") + remote + "/10/100"}, "purge.out");
      double& best = *remote ? bestRemote : bestScreen;
      best = std::min(best, purge.seconds);
      peak = std::max(peak, purge.peakKilobytes);
      if (!fs::exists("USERS.old")) {
        std::fprintf(stderr, "users-rebuild: the purge left no backup; it did not rebuild\n");
        return 1;
      }
    }
  }
  const auto bytes = fs::file_size(sample);
  std::printf("users file:         %llu slots of 128 bytes (%.1f MB)\n",
              static_cast<unsigned long long>(bytes / 128), static_cast<double>(bytes) / 1e6);
  std::printf("cp:                 %8.2f ms\n", bestCp * 1e3);
  std::printf("rebuild, screen:    %8.2f ms   ratio to cp %6.2f\n", bestScreen * 1e3, bestScreen / bestCp);
  std::printf("rebuild, remote:    %8.2f ms   ratio to cp %6.2f\n", bestRemote * 1e3, bestRemote / bestCp);
  std::printf("peak memory:        %8ld KB\n", peak);
  return 0;
}

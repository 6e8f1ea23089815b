// Times a scripted teacher session on large rosters, beside two baselines
// run on the same file: cat (the I/O floor) and an awk program that does the
// same parse, table and rewrite.
//
//   run_bench [N ...]      (default: 10000 100000 1000000)

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Measure {
  double seconds;
  long peakKiB;
};

// Runs `argv` in `directory` with `input` on standard input and standard
// output thrown away; returns its wall time and peak resident memory.
Measure run(const std::string& directory, const std::vector<std::string>& argv,
            const std::string& input) {
  const std::string keys = directory + "/keys";
  std::ofstream(keys) << input;
  auto started = std::chrono::steady_clock::now();
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(::open(keys.c_str(), O_RDONLY), STDIN_FILENO);
    ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage = {};
  ::wait4(child, &status, 0, &usage);
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << argv[0] << " failed\n";
    std::exit(1);
  }
  return {took.count(), usage.ru_maxrss};
}

// The best of three, so that a stray disturbance does not count.
Measure best(const std::string& directory, const std::vector<std::string>& argv,
             const std::string& input) {
  Measure fastest = run(directory, argv, input);
  for (int i = 0; i < 2; ++i) {
    Measure again = run(directory, argv, input);
    if (again.seconds < fastest.seconds) fastest = again;
  }
  return fastest;
}

std::string capture(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[256];
  while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  if (pipe != nullptr) ::pclose(pipe);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string tools = std::filesystem::canonical("/proc/self/exe").parent_path();
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h" || *end != '\0' ||
        size <= 0) {
      std::printf("usage: run_bench [N ...]\n"
                  "Times a scripted teacher session on rosters of N records (default: 10000\n"
                  "100000 1000000) beside its I/O floor and an awk baseline.\n");
      return std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h" ? 0 : 2;
    }
    sizes.push_back(size);
  }
  if (sizes.empty()) sizes = {10000, 100000, 1000000};

  std::printf("%9s %9s %10s %9s %9s %9s %9s %9s %8s\n", "records", "roster MB", "session s",
              "MB/s", "peak MiB", "B/record", "cat s", "awk s", "vs cat");
  double previousSeconds = 0;
  long previousSize = 0;
  for (long size : sizes) {
    char pattern[] = "/tmp/qingwu-bench-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    const std::string roster = dir + "/Student.txt";
    const std::string lastNumber =
        capture(tools + "/make_roster " + std::to_string(size) + " " + roster);
    const double megabytes = static_cast<double>(std::filesystem::file_size(roster)) / 1e6;

    // Menu 1 (the table and its pause), a search by number for the last
    // record, menu 6, log out, quit.
    const std::string keys = "1\n123456\n1\n\n3\n2\n" + lastNumber + "\n1\n6\n0\n0\n";
    ::setenv("QINGWU_TEACHER_PASSWORD", "123456", 1);
    ::setenv("LC_ALL", "C", 1);
    Measure session = best(dir, {tools + "/../qingwu"}, keys);
    Measure cat = best(dir, {"cat", "Student.txt"}, "");
    Measure awk = best(dir, {"awk", "-v", "OUT=" + dir + "/awk.txt", "-v", "KEY=" + lastNumber,
                             "-f", tools + "/table.awk", "Student.txt"},
                       "");
    const double bytesPerRecord =
        static_cast<double>(session.peakKiB) * 1024.0 / static_cast<double>(size);
    std::printf("%9ld %9.1f %10.3f %9.1f %9.1f %9.0f %9.3f %9.3f %7.1fx\n", size, megabytes,
                session.seconds, megabytes / session.seconds, static_cast<double>(session.peakKiB) / 1024.0,
                bytesPerRecord, cat.seconds, awk.seconds, session.seconds / cat.seconds);
    if (size == 1000000) {
      std::printf("  goals at 10^6: faster than awk %s, within 4x cat %s, <=150 B/record %s\n",
                  session.seconds < awk.seconds ? "met" : "NOT met",
                  session.seconds <= 4 * cat.seconds ? "met" : "NOT met",
                  bytesPerRecord <= 150 ? "met" : "NOT met");
    }
    if (previousSize > 0 && size == previousSize * 10) {
      const double growth = session.seconds / previousSeconds;
      std::printf("  10x the records: %.1fx the time (goal at most 12x: %s)\n", growth,
                  growth <= 12 ? "met" : "NOT met");
    }
    previousSeconds = session.seconds;
    previousSize = size;
    std::filesystem::remove_all(dir);
  }
  return 0;
}

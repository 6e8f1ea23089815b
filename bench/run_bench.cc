// Times a scripted teacher session on large rosters beside the I/O floor of
// the same session and an awk program doing the same parses, table and
// rewrites, and times the spreadsheet export and import beside one load and
// one save. All figures are medians of interleaved runs.
//
//   run_bench [N ...]      (default: 10000 100000 1000000)
//
// The rosters lie in $TMPDIR (else /tmp).

#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "io_floor.h"
#include "process_run.h"
#include "spreadsheet/export/xlsx_export.h"

namespace {

namespace fs = std::filesystem;

// The session: menu 1 (the table and its pause), a search by number for the
// last record, a change of its dorm (menu 5), menu 6, log out, quit. Four
// commands load the roster; five saves, of which the change makes one
// write.
const bench::SessionIo kSessionIo = {4, 5, 0};

// The record number goes in twice, for the search and for the change, and the 555 typed as the new
// dorm is the value awkPasses() gives awk as DORM. If the menus change, these keys and the counts
// in kSessionIo must change together.
std::string sessionKeys(const std::string& last) {
  return "1\n123456\n1\n\n3\n2\n" + last + "\n1\n5\n2\n" + last + "\n0\n4\n555\n1\n1\n6\n0\n0\n";
}

// Takes a copy, so sorting leaves the caller's samples in round order. Five values give the third
// and three the second; four, possible when an xlsx import was refused once, give the higher of
// the middle two. REQUIRES: at least one value.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Trailing newlines are stripped because the result is pasted into the key script and into awk's
// KEY, where an extra line end would be another keystroke.
std::string capture(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[256];
  while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  if (pipe != nullptr) ::pclose(pipe);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

const char* met(bool goal) { return goal ? "met" : "NOT met"; }

// One row of the report: times are medians in seconds, megabytes are millions of bytes.
struct Figures {
  long records = 0;
  double megabytes = 0;
  double session = 0;
  double utf8Session = 0;
  double floor = 0;
  double awk = 0;
  double bytesPerRecord = 0;
  double loadSave = 0;
  double exported = 0;
  double imported = 0;
  // Not measured (negative) for more records than a sheet holds.
  double xlsxExported = -1;
  // Stays negative beside a measured xlsxExported when every import was refused; main() then
  // prints "refused" instead of a dash.
  double xlsxImported = -1;
};

class Bench {
 public:
  Bench(std::string tools, long records) : tools_(std::move(tools)), records_(records) {
    // In TMPDIR, so that the disk it measures can be chosen.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") +
                          "/qingwu-bench-XXXXXX";
    // mkdtemp writes the unique name over the X's in place, so the pattern has to be a writable
    // string.
    dir_ = ::mkdtemp(pattern.data());
    // Must come before the key script, which contains the number that make_roster prints.
    last_ = capture(tools_ + "/make_roster " + std::to_string(records) + " " + path("orig.txt"));
    // The unnamed stream closes at the end of the statement, so the keys are on file before a
    // child process reads them.
    std::ofstream(path("keys")) << sessionKeys(last_);
    std::ofstream(path("save-keys")) << "1\n123456\n6\n0\n0\n";
    // The same records with blanks for tabs: menu 6 then rewrites all.
    std::ifstream original(path("orig.txt"), std::ios::binary);
    std::ofstream handMade(path("handmade.txt"), std::ios::binary);
    std::string line;
    while (std::getline(original, line)) {
      std::replace(line.begin(), line.end(), '\t', ' ');
      handMade << line << '\n';
    }
  }
  ~Bench() { fs::remove_all(dir_); }

  const std::string& directory() const { return dir_; }

  // Each round runs every contender once, so a slow spell of the machine touches all of them
  // instead of one. The roster is put back before most runs because sessions, saves and imports
  // change Student.txt.
  Figures measure(int rounds) {
    restore("orig.txt");
    bench::SessionIo io = kSessionIo;
    // An extra run, outside the timings, that counts the session's output through a pipe. The
    // floor then writes as many bytes as the screen got, while the timed sessions write to
    // /dev/null without the cost of counting.
    io.screen = session("C", true).out;
    std::vector<double> session, utf8, floor, awk, loadSave, exported, imported, xlsxOut, xlsxIn;
    long peakKiB = 0;
    for (int round = 0; round < rounds; ++round) {
      restore("orig.txt");
      // The local vector hides the method of the same name, hence this->.
      const bench::Measure inC = this->session("C", false);
      session.push_back(inC.seconds);
      // The largest peak of the C-locale rounds, not a median: the memory goal has to hold in
      // every round.
      peakKiB = std::max(peakKiB, inC.peakKiB);
      restore("orig.txt");
      utf8.push_back(this->session("C.UTF-8", false).seconds);
      restore("orig.txt");
      floor.push_back(bench::timeIoFloor(path("Student.txt"), io));
      restore("orig.txt");
      awk.push_back(awkPasses());
      // With the tab-separated roster the save would have nothing to rewrite; this form makes the
      // run one full load and one full save, the yardstick for export and import.
      restore("handmade.txt");
      loadSave.push_back(qingwu({}, "save-keys").seconds);
      restore("orig.txt");
      exported.push_back(qingwu({"--export", "out.csv"}, "").seconds);
      // Emptied, so the import's time does not include reading an old roster. It reads the out.csv
      // that the export has just written, so the two must stay in this order.
      std::ofstream(path("Student.txt"), std::ios::trunc).close();
      imported.push_back(qingwu({"--import", "out.csv", "--replace"}, "").seconds);
      if (static_cast<uint64_t>(records_) <= qingwu::kMostRecordsInASheet) {
        // Starts from the roster that the CSV import left in Student.txt, and writes the workbook
        // that the next run imports.
        xlsxOut.push_back(qingwu({"--export", "out.xlsx"}, "").seconds);
        // A workbook reader may refuse a sheet this large: shown as refused.
        const bench::Measure in = qingwu({"--import", "out.xlsx", "--replace"}, "", "C", false, true);
        if (!in.failed) xlsxIn.push_back(in.seconds);
      }
    }
    Figures figures;
    figures.records = records_;
    // Taken from orig.txt, which no run changes, rather than from Student.txt, which by now holds
    // imported records.
    figures.megabytes = static_cast<double>(fs::file_size(path("orig.txt"))) / 1e6;
    figures.session = median(session);
    figures.utf8Session = median(utf8);
    figures.floor = median(floor);
    figures.awk = median(awk);
    // The peak of the whole process shared among the records: 50000 KiB over 1000000 records is
    // 51.2 bytes each. The program's fixed memory is included, so small rosters show a much higher
    // figure.
    figures.bytesPerRecord = static_cast<double>(peakKiB) * 1024.0 / static_cast<double>(records_);
    figures.loadSave = median(loadSave);
    figures.exported = median(exported);
    figures.imported = median(imported);
    if (!xlsxOut.empty()) {
      figures.xlsxExported = median(xlsxOut);
      if (!xlsxIn.empty()) figures.xlsxImported = median(xlsxIn);
    }
    return figures;
  }

 private:
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // Also removes Student.txt~, so that no run finds one left by the run before; removing a file
  // that is not there is no error.
  void restore(const std::string& from) {
    fs::copy_file(path(from), path("Student.txt"), fs::copy_options::overwrite_existing);
    fs::remove(path("Student.txt~"));
  }

  // Runs the program in the bench directory, where Student.txt and relative names such as out.csv
  // are found. Empty `keys` means standard input from /dev/null, otherwise it names a key file
  // there. With `mayFail` the caller must look at Measure::failed before using the time.
  bench::Measure qingwu(std::vector<std::string> args, const std::string& keys,
                        const std::string& locale = "C", bool count = false,
                        bool mayFail = false) {
    bench::Command command;
    command.argv = {tools_ + "/../qingwu"};
    command.argv.insert(command.argv.end(), args.begin(), args.end());
    command.directory = dir_;
    command.input = keys.empty() ? "" : path(keys);
    command.environment = {{"QINGWU_TEACHER_PASSWORD", "123456"}, {"LC_ALL", locale}};
    command.countOutput = count;
    command.mayFail = mayFail;
    return bench::run(command);
  }

  bench::Measure session(const std::string& locale, bool count) {
    return qingwu({}, "keys", locale, count);
  }

  // One awk pass per command of the session, each writing the roster back.
  double awkPasses() {
    double seconds = 0;
    // Four passes for the four loads in kSessionIo. The sum includes starting awk four times,
    // where the session is one process. The first list names its type so that the type of the
    // others can be deduced.
    for (const std::vector<std::string>& pass :
         {std::vector<std::string>{"-v", "MODE=table"}, {"-v", "MODE=search"},
          {"-v", "MODE=modify", "-v", "SAVES=2"}, {"-v", "MODE=save"}}) {
      bench::Command command;
      command.argv = {"awk", "-v", "KEY=" + last_, "-v", "DORM=555", "-v", "OUT=" + path("awk.txt")};
      command.argv.insert(command.argv.end(), pass.begin(), pass.end());
      command.argv.insert(command.argv.end(), {"-f", tools_ + "/table.awk", "Student.txt"});
      command.directory = dir_;
      seconds += bench::run(command).seconds;
    }
    return seconds;
  }

  std::string tools_;
  long records_;
  std::string dir_;
  std::string last_;
};

// Whether the rosters lie on tmpfs, where a sync costs nothing and the
// floor is little more than copying memory.
bool onTmpfs(const std::string& directory) {
  // The word struct is needed, since the function statfs hides the type of that name. If the call
  // fails the answer is false, and the goal for a disk applies.
  struct statfs info;
  return ::statfs(directory.c_str(), &info) == 0 && info.f_type == TMPFS_MAGIC;
}

// Ratios are compared unrounded: against a limit of 2.5, a ratio of 2.504 prints as 2.50x and NOT
// met.
void printGoals(const Figures& f, const Figures* tenthSize, bool tmpfs) {
  const double ratio = f.session / f.floor;
  // On a disk the limit is 4 at any size; on tmpfs it is 2.5, or 3 from ten million records.
  const double goal = !tmpfs ? 4 : f.records >= 10000000 ? 3 : 2.5;
  std::printf("  session within %.1fx the floor (%s): %.2fx, %s\n", goal,
              tmpfs ? "tmpfs" : "a disk", ratio, met(ratio <= goal));
  std::printf("  peak at most 56 B a record: %.0f B, %s\n", f.bytesPerRecord,
              met(f.bytesPerRecord <= 56));
  std::printf("  UTF-8 locale at most 1.3x the C locale: %.2fx, %s\n", f.utf8Session / f.session,
              met(f.utf8Session <= 1.3 * f.session));
  std::printf("  export at most 2x one load and one save: %.2fx, %s\n", f.exported / f.loadSave,
              met(f.exported <= 2 * f.loadSave));
  std::printf("  import at most 2x one load and one save: %.2fx, %s\n", f.imported / f.loadSave,
              met(f.imported <= 2 * f.loadSave));
  if (tenthSize != nullptr) {
    // For example, 0.30 s for 100000 records and 3.2 s for 1000000 is 10.7x, which meets the goal.
    const double growth = f.session / tenthSize->session;
    std::printf("  10x the records at most 11x the time: %.1fx, %s\n", growth, met(growth <= 11));
  }
}

int usage(int status) {
  std::printf("usage: run_bench [N ...]\n"
              "Times a scripted teacher session on rosters of N records (default: 10000\n"
              "100000 1000000) beside its I/O floor and an awk baseline, and the spreadsheet\n"
              "export and import beside one load and one save.\n");
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // An absolute path, because the child processes run in another directory and would not find the
  // tools by a relative one.
  const std::string tools = fs::canonical("/proc/self/exe").parent_path();
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return usage(0);
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    // "10k" stops strtol at the k and is turned away; an empty argument parses as 0 and is turned
    // away by the second test.
    if (*end != '\0' || size <= 0) return usage(2);
    sizes.push_back(size);
  }
  if (sizes.empty()) sizes = {10000, 100000, 1000000};

  std::printf("%9s %7s %8s %8s %8s %8s %7s %6s %8s %9s %8s %8s %8s %8s\n", "records", "MB",
              "session", "floor", "awk", "ses/flr", "awk/flr", "B/rec", "UTF-8", "load+save",
              "export", "import", "xlsx-out", "xlsx-in");
  std::vector<Figures> done;
  for (long size : sizes) {
    // Lives for one turn of the loop, so one size's files are deleted before the next size's are
    // made.
    Bench bench(tools, size);
    // Odd numbers of rounds, so that the median is a true middle value.
    const Figures f = bench.measure(size >= 10000000 ? 3 : 5);
    std::printf("%9ld %7.1f %8.3f %8.3f %8.3f %7.2fx %6.2fx %6.0f %8.3f %9.3f %8.3f %8.3f",
                f.records, f.megabytes, f.session, f.floor, f.awk, f.session / f.floor,
                f.awk / f.floor, f.bytesPerRecord, f.utf8Session, f.loadSave, f.exported,
                f.imported);
    if (f.xlsxExported < 0) {
      std::printf(" %8s %8s\n", "-", "-");  // more records than a sheet holds
    } else {
      std::printf(" %8.3f", f.xlsxExported);
      if (f.xlsxImported < 0) {
        std::printf(" %8s\n", "refused");
      } else {
        std::printf(" %8.3f\n", f.xlsxImported);
      }
    }
    const Figures* tenth = nullptr;
    for (const Figures& earlier : done) {
      // Finds only sizes already run: with "1000000 100000" the growth line is left out, so sizes
      // should be given in ascending order.
      if (earlier.records * 10 == size) tenth = &earlier;
    }
    if (size >= 1000000) printGoals(f, tenth, onTmpfs(bench.directory()));
    // Must follow printGoals(), since growing the vector may move the element that `tenth` points
    // to.
    done.push_back(f);
    // Shows each row as soon as it is done, even when the output goes to a file or pipe.
    std::fflush(stdout);
  }
  return 0;
}

// Wall-clock seconds and peak resident memory for the end-to-end figures.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using KrBenchClock = std::chrono::steady_clock;

inline double KrSecondsSince(KrBenchClock::time_point t) {
  return std::chrono::duration<double>(KrBenchClock::now() - t).count();
}

inline long KrPeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Resident memory now, in KiB.
inline long KrRssNowKiB() {
  long pages = 0, resident = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

#include <cstdio>
#include <string>

#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvSession.h"

// Opens the file in a started session and times it: seconds to the first
// screen the engine delivers (the whole open when none came before it) and
// to the end of the open, which waits for the whole load. False, with the
// error printed, when the open fails.
inline bool KrBenchTimedOpen(KmvSession& session, const std::string& path, double* firstPage,
                             double* load) {
  std::string error;
  *firstPage = -1;
  const auto openedAt = KrBenchClock::now();
  session.setTickListener([&] {
    if (*firstPage < 0 && session.screenCount() > 0) *firstPage = KrSecondsSince(openedAt);
  });
  const bool opened = session.open(path, nullptr, error);
  *load = KrSecondsSince(openedAt);
  if (*firstPage < 0 && session.screenCount() > 0) *firstPage = *load;
  session.setTickListener(nullptr);
  if (!opened) std::fprintf(stderr, "%s\n", error.c_str());
  return opened;
}

// A session of its own around one timed open: started at 1240 x 1754
// pixels, the file opened and timed, its page count taken, finished. The
// file is removed afterwards. False, with the error printed, on failure.
inline bool KrBenchSessionOpen(KmvEngine& engine, const std::string& root, const std::string& path,
                               double* firstPage, double* load, int* pages) {
  std::string error;
  bool ok = false;
  {
    KmvSession session(engine);
    if (!session.start(root, 1240, 1754, 0, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
    } else {
      ok = KrBenchTimedOpen(session, path, firstPage, load);
      *pages = session.pageCount();
      session.finish();
    }
  }
  std::remove(path.c_str());
  return ok;
}

// The folder the end-to-end benchmarks write their documents to: TMPDIR,
// else /tmp.
inline std::string KrBenchTempRoot() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

// Loads the shipped library into the engine; false with the reason printed.
inline bool KrBenchLoadEngine(KmvEngine& engine, const std::string& lib) {
  std::string error;
  if (engine.load(lib.c_str(), error)) return true;
  std::fprintf(stderr, "%s: %s\n", lib.c_str(), error.c_str());
  return false;
}

// A word quoted for the shell.
inline std::string KrShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Seconds a shell command takes; negative when it fails.
inline double KrTimedCommand(const std::string& command) {
  const auto at = KrBenchClock::now();
  const int status = std::system(command.c_str());
  const double seconds = KrSecondsSince(at);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// The whole-process figures of one run of a shell command: wall seconds,
// user and system CPU seconds of the process and the children it waited
// for, and its peak resident memory (the largest of them). The command is
// run by `exec` in a child shell, so the figures are its own; `ok` is false
// when it fails.
struct KrChildRun {
  bool ok = false;
  double wall = 0, user = 0, sys = 0;
  long peakKiB = 0;
  double cpu() const { return user + sys; }
};

inline KrChildRun KrRunChild(const std::string& command) {
  KrChildRun r;
  const auto at = KrBenchClock::now();
  const pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return r;
  r.wall = KrSecondsSince(at);
  r.user = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6;
  r.sys = usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
  r.peakKiB = usage.ru_maxrss;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

// The median of each figure over the runs (all of them ok; else not ok).
inline KrChildRun KrMedianRun(std::vector<KrChildRun> runs) {
  KrChildRun m;
  if (runs.empty()) return m;
  for (const KrChildRun& r : runs) {
    if (!r.ok) return m;
  }
  auto median = [&runs](auto field) {
    std::vector<double> v;
    for (const KrChildRun& r : runs) v.push_back(field(r));
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  };
  m.ok = true;
  m.wall = median([](const KrChildRun& r) { return r.wall; });
  m.user = median([](const KrChildRun& r) { return r.user; });
  m.sys = median([](const KrChildRun& r) { return r.sys; });
  m.peakKiB = static_cast<long>(median([](const KrChildRun& r) { return double(r.peakKiB); }));
  return m;
}

// The median of the ratios a / b, run by run (runs taken in turn, so that a
// drift of the machine's speed hits both alike).
inline double KrMedianRatio(const std::vector<KrChildRun>& a, const std::vector<KrChildRun>& b,
                            double (*figure)(const KrChildRun&)) {
  std::vector<double> v;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i].ok && b[i].ok && figure(b[i]) > 0) v.push_back(figure(a[i]) / figure(b[i]));
  }
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Keeps the shorter of a run's time and the best so far (negative: none
// yet, or a failed run, which never counts).
inline void KrKeepBest(double seconds, double* best) {
  if (seconds >= 0 && (*best < 0 || seconds < *best)) *best = seconds;
}

// The options of the end-to-end figures that time a library kept from
// before a change beside the current one: --keep DIR (the files stay
// there) and --before LIB.
struct KrBenchKeepBefore {
  std::string keep, before;
};

inline KrBenchKeepBefore KrBenchParseKeepBefore(int argc, char** argv) {
  KrBenchKeepBefore o;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--keep") o.keep = argv[i + 1];
    if (std::string(argv[i]) == "--before") o.before = argv[i + 1];
  }
  return o;
}

// The folder a run writes to: `keep` (made when missing), else a new one
// named after `name` in TMPDIR (else /tmp); empty when it cannot be made.
inline std::string KrBenchWorkFolder(const std::string& keep, const std::string& name) {
  if (!keep.empty()) {
    std::system(("mkdir -p '" + keep + "'").c_str());
    return keep;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/" + name + "-XXXXXX";
  return mkdtemp(&pattern[0]) != nullptr ? pattern : std::string();
}

// The fuzz host: drives the shipped library through its exported entry
// points, as a hostile host would, and watches what comes back.
//
// A case is a list of lines, the same form for generated cases and for the
// replays kept in tests/fuzz/replay/:
//
//   open <bytes> <seed>              writes a prose-like text file and sends the
//                                    open record (the load then runs under steps)
//   step <n>                         n timer steps
//   rec <type> <size> [<off>=<v>]... a GUI-event record of <size> bytes, zero but
//                                    for the 32-bit words given (little-endian)
//
// Every call into the engine runs under a watchdog; a call that does not
// return, a message 8 whose block is not the host's screen notice, or a crash
// ends the run with the case's seed and every line sent so far on stderr
// (the lines are also kept in $TMPDIR/kr-fuzz-current.seq while the case runs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class KmvEngine;

struct FuzzOutcome {
  bool ok = true;
  std::string why;  // the first fault seen
};

class FuzzHost {
 public:
  // `engine` is loaded; `folder` is a private folder for files and the
  // engine's temporary files.
  FuzzHost(KmvEngine& engine, std::string folder);

  // Runs one case from start-up to finish; `label` names it in reports
  // (the seed, or the replay file).
  FuzzOutcome run(const std::string& label, const std::vector<std::string>& lines);

  // Opens a text file as the command-line host does (the whole load under
  // the timer), then shows its first and last pages.
  FuzzOutcome openText(const std::string& label, const std::string& path);

  // Cases from seeds: an open, a few steps, then `events` records of the
  // view, navigation, search and print families filled with random words,
  // mixed with timer steps.
  static std::vector<std::string> eventCase(uint32_t seed, int events);

  // Reads a replay file: its non-empty lines that are not comments.
  static std::vector<std::string> readLines(const std::string& path);

  // Writes `bytes` of prose-like text made from `seed` to `path`.
  static bool writeProse(const std::string& path, long bytes, uint32_t seed);

 private:
  KmvEngine& m_engine;
  std::string m_folder;
};

// Seconds one engine call may take before the run counts as hung.
int FuzzCallLimitSeconds();
// Cases to run: `ciDefault`, or KR_FUZZ_CASES from the environment (the long
// mode for a developer's machine); the first seed is KR_FUZZ_SEED or 1.
int FuzzCaseCount(int ciDefault);
uint32_t FuzzFirstSeed();

// The event-sequence fuzzer: seeded sequences of full-size GUI-event records
// with random words between timer steps, sent through KrSetGUIEvent of the
// shipped library, and the replays of sequences that once broke the engine.
//
//   KR_FUZZ_CASES=5000 KR_FUZZ_SEED=1000 test_fuzz --gtest_filter='EventFuzz.*'
//
// runs the long mode; a failure prints its seed and every line sent, which
// pasted into tests/fuzz/replay/<what-broke>.seq replays on every CI run.
#include <dirent.h>

#include <algorithm>
#include <set>

#include "tests/fuzz/FuzzTestSupport.h"

namespace {

class EventFuzz : public FuzzTest {
 protected:
  void Replay(const std::string& file) {
    const std::vector<std::string> lines = FuzzHost::readLines(FuzzReplayDir() + "/" + file);
    ASSERT_FALSE(lines.empty()) << file;
    const FuzzOutcome outcome = host().run(file, lines);
    EXPECT_TRUE(outcome.ok) << file << ": " << outcome.why;
  }
};

// The replays named by the faults they caught; every other file of the
// replay folder runs in ReplaysOfOtherSequences.
const std::set<std::string>& NamedReplays() {
  static const std::set<std::string> names = {
      "message8-after-rotate-zoom-scroll.seq", "cancel-after-search-and-zoom.seq",
      "print-thumbnail-word-overflow.seq", "rotated-drag-y-int-min.seq", "drag-x-int-min.seq"};
  return names;
}

// Message 8 of the view poster carried {zoom, a, b, c, page}; a host that
// reads the screen notice took the zoom for the pixel pointer.
TEST_F(EventFuzz, MessageEightAfterRotateZoomAndScrollCarriesTheScreenNotice) {
  Replay("message8-after-rotate-zoom-scroll.seq");
}

// The job slot's holder pointed at a record that was no longer live: the
// cancel read it through an invalid vptr, and the plain build never returned.
TEST_F(EventFuzz, CancelAfterSearchAndZoomReturns) { Replay("cancel-after-search-and-zoom.seq"); }

// The print record's thumbnail-flag word was multiplied by 100 unchecked.
TEST_F(EventFuzz, PrintThumbnailWordDoesNotOverflow) {
  Replay("print-thumbnail-word-overflow.seq");
}

// Rotated by 90 degrees, a drag of y = INT_MIN computed 0 - INT_MIN.
TEST_F(EventFuzz, RotatedDragOfIntMinDoesNotOverflow) { Replay("rotated-drag-y-int-min.seq"); }

// std::abs of a drag with x = INT_MIN.
TEST_F(EventFuzz, DragOfIntMinDoesNotOverflow) { Replay("drag-x-int-min.seq"); }

TEST_F(EventFuzz, ReplaysOfOtherSequences) {
  std::vector<std::string> files;
  if (DIR* d = opendir(FuzzReplayDir().c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".seq") == 0 && !NamedReplays().count(n)) {
        files.push_back(n);
      }
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  for (const std::string& f : files) Replay(f);
}

TEST_F(EventFuzz, SeededSequences) {
  const uint32_t first = FuzzFirstSeed();
  const int cases = FuzzCaseCount(120);
  FuzzHost fuzz = host();
  int failed = 0;
  for (int i = 0; i < cases && failed < 3; ++i) {
    const uint32_t seed = first + static_cast<uint32_t>(i);
    const FuzzOutcome outcome = fuzz.run("seed " + std::to_string(seed), FuzzHost::eventCase(seed, 48));
    if (!outcome.ok) ++failed;
    EXPECT_TRUE(outcome.ok) << "seed " << seed << ": " << outcome.why;
  }
}

}  // namespace

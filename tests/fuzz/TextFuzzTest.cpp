// The text-file mutator: seeded plain-text files (prose, bare line feeds,
// CR/LF mixes, one endless line, byte-order marks, broken UTF-8, control
// bytes, NULs), mutated by flips, inserts, deletes, copies and cuts, then
// opened through the shipped library with their first and last pages shown.
//
//   KR_FUZZ_CASES=5000 KR_FUZZ_SEED=1000 test_fuzz --gtest_filter='TextFuzz.*'
#include <cstdio>
#include <string>

#include "tests/fuzz/FuzzTestSupport.h"

namespace {

struct Rng {
  uint32_t state;
  uint32_t next() {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  }
  uint32_t below(uint32_t n) { return n ? next() % n : 0; }
};

std::string Base(Rng& rng, const std::string& prosePath, uint32_t seed) {
  std::string text;
  switch (rng.below(9)) {
    case 0: {  // prose from the host's generator
      FuzzHost::writeProse(prosePath, 500 + rng.below(30000), seed);
      if (FILE* f = std::fopen(prosePath.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
      }
      break;
    }
    case 1:
      text.assign(1 + rng.below(6000), '\n');
      break;
    case 2:
      for (uint32_t i = 0, n = rng.below(3000); i < n; ++i) text += (i % 3) ? "ab\r\n" : "\r\r\n";
      break;
    case 3:
      for (uint32_t i = 0, n = rng.below(40000); i < n; ++i) text += char('a' + i % 26);
      break;
    case 4:
      text = "\xFF\xFE";  // UTF-16LE mark, then UTF-16 text
      for (uint32_t i = 0, n = rng.below(4000); i < n; ++i) text += (i % 40 == 39) ? "\n\0" : "x\0";
      break;
    case 5:
      text = "\xEF\xBB\xBF";
      for (uint32_t i = 0, n = rng.below(2000); i < n; ++i) text += "\xC3\xA9t\xE2\x82\xAC \n";
      break;
    case 6:
      for (uint32_t i = 0, n = rng.below(8000); i < n; ++i) text += char(0x80 + rng.below(128));
      break;
    case 7:
      for (uint32_t i = 0, n = rng.below(8000); i < n; ++i) text += char(rng.below(32));
      break;
    default:
      for (uint32_t i = 0, n = rng.below(8000); i < n; ++i) text += char(rng.below(256));
      break;
  }
  return text;
}

void Mutate(Rng& rng, std::string& text) {
  for (uint32_t m = 0, n = rng.below(9); m < n; ++m) {
    const size_t at = text.empty() ? 0 : rng.below(static_cast<uint32_t>(text.size()));
    switch (rng.below(5)) {
      case 0:
        if (!text.empty()) text[at] = char(text[at] ^ (1 << rng.below(8)));
        break;
      case 1:
        text.insert(at, std::string(1 + rng.below(64), char(rng.below(256))));
        break;
      case 2:
        text.erase(at, rng.below(256));
        break;
      case 3:
        text.insert(at, text.substr(at, rng.below(2048)));
        break;
      default:
        text.resize(at);
        break;
    }
  }
}

class TextFuzz : public FuzzTest {};

TEST_F(TextFuzz, MutatedTextFiles) {
  const uint32_t first = FuzzFirstSeed();
  const int cases = FuzzCaseCount(100);
  FuzzHost fuzz = host();
  int failed = 0;
  for (int i = 0; i < cases && failed < 3; ++i) {
    const uint32_t seed = first + static_cast<uint32_t>(i);
    Rng rng{seed * 2246822519u + 3u};
    std::string text = Base(rng, dir() + "/prose.txt", seed);
    Mutate(rng, text);
    const std::string path = dir() + "/case-" + std::to_string(seed) + ".txt";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    const FuzzOutcome outcome = fuzz.openText("text seed " + std::to_string(seed), path);
    if (!outcome.ok) ++failed;
    EXPECT_TRUE(outcome.ok) << "text seed " << seed << " (" << text.size() << " bytes): "
                            << outcome.why;
    std::remove(path.c_str());
  }
}

// Once 45 s for 200,000 line feeds (the heap walked its arena ring on every
// allocation). The long mode replays the full file; CI a tenth of it.
TEST_F(TextFuzz, ManyLineFeedsLoad) {
  const long feeds = std::getenv("KR_FUZZ_CASES") ? 200000 : 20000;
  const std::string path = dir() + "/feeds.txt";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  for (long i = 0; i < feeds; ++i) std::fputc('\n', f);
  std::fclose(f);
  const FuzzOutcome outcome = host().openText(std::to_string(feeds) + " line feeds", path);
  EXPECT_TRUE(outcome.ok) << outcome.why;
}

}  // namespace

// A footnote-heavy HWP 5.0 report against the same prose without notes:
// generated documents of 41 sections and about 1,000 pages, one with a
// footnote every tenth paragraph (about 3,400 notes), laid out whole through
// the word-processor open. Printed: milliseconds a page of each and the
// ratio (goal: the notes' pages cost what prose pages cost). The measurer
// is the fixed-cell stand-in, so the figures are the typesetter's and the
// note placement's, not the fonts'.
//
//   bench_hwp_notes_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/HwpBenchOpen.h"
#include "bench/KrBenchEngine.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "tests/hwp/Hwp50Fixture.h"

namespace {

using namespace hwpfix;

constexpr int kSections = 41;
constexpr int kParagraphsPerSection = 830;  // about 25 pages a section
constexpr int kNoteEvery = 10;

// The document's path: with a footnote every tenth paragraph, or none.
const std::string& sample(bool notes) {
  static std::string paths[2];
  std::string& path = paths[notes ? 1 : 0];
  if (!path.empty()) return path;
  static const char16_t* const kWords[] = {
      u"한글",  u"문서의", u"본문입니다", u"가나다라", u"마바사",  u"아자차카", u"타파하", u"the",
      u"quick", u"brown",  u"fox",        u"jumps",    u"over",    u"lazy",     u"dog",    u"표",
      u"보고서", u"각주",  u"꼬리말",     u"쪽",       u"section", u"report",   u"2024"};
  uint32_t seed = 12345;
  auto text = [&seed](int least, int spread) {
    std::u16string t;
    const int words = least + static_cast<int>(seed % static_cast<uint32_t>(spread));
    for (int w = 0; w < words; ++w) {
      seed = seed * 1103515245u + 12345u;
      if (!t.empty()) t.push_back(u' ');
      t += kWords[(seed >> 16) % (sizeof kWords / sizeof kWords[0])];
    }
    return t;
  };
  const uint32_t fn = Id('f', 'n', ' ', ' ');
  DocInfo info;
  info.sections = kSections;
  std::vector<std::string> sections;
  for (int k = 0; k < kSections; ++k) {
    std::string section = Paragraph(0, Control(2, Id('s', 'e', 'c', 'd')) + text(8, 12), {{0, 0}}, 0, 0,
                                    SectionDef(1, 59528, 84188, 7200));
    for (int i = 1; i < kParagraphsPerSection; ++i) {
      const std::u16string body = text(8, 12);
      // The note's text is drawn either way, so both documents hold the
      // same body words.
      const std::u16string note = text(6, 20);
      if (notes && i % kNoteEvery == 0) {
        section += Paragraph(0, body + Control(17, fn), {{0, 0}}, 0, 0, ListControl(1, fn, note));
      } else {
        section += Paragraph(0, body);
      }
    }
    sections.push_back(section);
  }
  path = "/tmp/hwp-notes-bench-" + std::to_string(getpid()) + (notes ? "-notes" : "-prose") + ".hwp";
  const std::string bytes = Document(info.bytes(), sections, 1);
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

// Lays the document out whole: seconds and its page count.
double layOut(const std::string& path, int32_t* pages) {
  KwpDoc* doc = new KwpDoc();
  KwpLayoutDocState::reset(doc);
  KwpLayoutEnv::resetCurrent();
  const auto at = std::chrono::steady_clock::now();
  if (doc->openFile(nullptr, path.c_str(), 7, 1) == 1) {
    for (int i = 0; i < 100000 && !doc->isLoaded(); ++i) doc->continueLoading(doc->getPageCount() + 1);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - at).count();
  *pages = doc->isLoaded() ? doc->getPageCount() : 0;
  KwpLayoutDocState::forget(doc);
  delete doc;
  return seconds;
}

// Both documents in turn, the best of the iterations of each.
void BM_NotesAgainstProse(benchmark::State& state) {
  const std::string& prose = sample(false);
  const std::string& notes = sample(true);
  KrBenchHeap heap(int64_t{1} << 30);
  HwpBenchOpen engine;
  double best[2] = {1e30, 1e30};
  int32_t pages[2] = {0, 0};
  for (auto _ : state) {
    best[0] = std::min(best[0], layOut(prose, &pages[0]));
    best[1] = std::min(best[1], layOut(notes, &pages[1]));
  }
  if (pages[0] == 0 || pages[1] == 0) {
    state.SkipWithError("a document did not open");
    return;
  }
  const double proseMs = best[0] * 1e3 / pages[0], notesMs = best[1] * 1e3 / pages[1];
  state.counters["prose_pages"] = pages[0];
  state.counters["notes_pages"] = pages[1];
  state.counters["prose_ms_per_page"] = proseMs;
  state.counters["notes_ms_per_page"] = notesMs;
  state.counters["ratio"] = notesMs / proseMs;
}
BENCHMARK(BM_NotesAgainstProse)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

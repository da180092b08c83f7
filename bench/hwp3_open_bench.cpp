// Opening a generated HWP 3.0 document of about 100 pages (one deflated body
// of Korean and Latin text) through the word-processor open switch, against
// an HWP 5.0 document of the same paragraphs in the same run: the time to the
// first page (the open, which stops a few pages past it) and the whole load.
// Also the rate of the character conversion (codes a second) against a plain
// table lookup over the same codes. The measurer is the fixed-cell stand-in,
// so layout figures do not depend on fonts.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/HwpBenchOpen.h"
#include "bench/KrBenchEngine.h"
#include "common/context/KrHeap.h"
#include "hwp/Hwp30Char.h"
#include "hwp/HwpImporter.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/layout/KwpCharMeasurer.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "tests/hwp/Hwp30Fixture.h"
#include "tests/hwp/Hwp50Fixture.h"

namespace {

constexpr int kParagraphs = 3400;  // about 100 pages

struct Sample {
  std::string path3, path5;
  std::vector<uint16_t> codes;  // the HWP codes of the text
};

// Words as HWP codes (Johab syllables and ASCII) and as UTF-16.
struct Word {
  std::vector<uint16_t> hwp;
  std::u16string unicode;
};

const Sample& sample() {
  static Sample s = [] {
    Sample out;
    const std::vector<Word> words = {
        {{0xD065, 0x8B69}, u"한글"},
        {{0xA285, 0xACE1, 0xB781}, u"문서의"},
        {{0x8861, 0x9061, 0x9461, 0x9C61}, u"가나다라"},
        {{0xA061, 0xA461, 0xAC61}, u"마바사"},
        {{'t', 'h', 'e'}, u"the"},
        {{'q', 'u', 'i', 'c', 'k'}, u"quick"},
        {{'b', 'r', 'o', 'w', 'n'}, u"brown"},
        {{'f', 'o', 'x'}, u"fox"},
        {{'2', '0', '2', '4'}, u"2024"},
    };
    uint32_t seed = 12345;
    std::string body3;
    std::vector<std::string> paragraphs5;
    hwp3fix::ParaShape plain;
    std::string section;
    for (int i = 0; i < kParagraphs; ++i) {
      std::vector<hwp3fix::Item> items;
      std::u16string text5;
      const int n = 8 + static_cast<int>(seed % 12);
      for (int w = 0; w < n; ++w) {
        seed = seed * 1103515245u + 12345u;
        const Word& word = words[(seed >> 16) % words.size()];
        if (w > 0) {
          items.push_back(hwp3fix::Hwp(' '));
          text5.push_back(u' ');
          out.codes.push_back(' ');
        }
        for (uint16_t c : word.hwp) {
          items.push_back(hwp3fix::Hwp(c));
          out.codes.push_back(c);
        }
        text5 += word.unicode;
      }
      body3 += hwp3fix::Paragraph(items, i == 0 ? &plain : nullptr);
      if (i == 0) {
        using namespace hwpfix;
        section += Paragraph(0, Control(2, Id('s', 'e', 'c', 'd')) + text5, {{0, 0}}, 0, 0,
                             SectionDef(1, 59528, 84188, 7200));
      } else {
        section += hwpfix::Paragraph(0, text5);
      }
    }
    body3 += hwp3fix::ListEnd();
    const int pid = getpid();
    out.path3 = "/tmp/hwp3-open-bench-" + std::to_string(pid) + ".hwp";
    out.path5 = "/tmp/hwp3-open-bench-" + std::to_string(pid) + "-v5.hwp";
    const std::string bytes3 = hwp3fix::File(hwp3fix::Body(body3));
    hwpfix::DocInfo info;
    const std::string bytes5 = hwpfix::Document(info.bytes(), {section}, 1);
    for (const auto& [path, bytes] : {std::pair{out.path3, bytes3}, std::pair{out.path5, bytes5}}) {
      FILE* f = std::fopen(path.c_str(), "wb");
      if (f != nullptr) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
      }
    }
    return out;
  }();
  return s;
}

// Argument 0: version (3 or 5); argument 1: 0 the first page, 1 the whole.
void BM_HwpOpen(benchmark::State& state) {
  const Sample& s = sample();
  const std::string& path = state.range(0) == 3 ? s.path3 : s.path5;
  const bool whole = state.range(1) != 0;
  KrBenchHeap heap(int64_t{512} << 20);
  HwpBenchOpen engine;
  int32_t pages = 0;
  for (auto _ : state) {
    KwpDoc* doc = new KwpDoc();
    KwpLayoutDocState::reset(doc);
    KwpLayoutEnv::resetCurrent();
    if (doc->openFile(nullptr, path.c_str(), 7, 1) != 1) {
      state.SkipWithError("the document did not open");
      delete doc;
      break;
    }
    for (int i = 0; whole && i < 1000 && !doc->isLoaded(); ++i) {
      doc->continueLoading(doc->getPageCount() + 1);
    }
    state.PauseTiming();
    pages = doc->getPageCount();
    KwpLayoutDocState::forget(doc);
    delete doc;
    state.ResumeTiming();
  }
  state.counters["pages"] = pages;
}
BENCHMARK(BM_HwpOpen)
    ->ArgNames({"version", "whole"})
    ->Args({3, 0})
    ->Args({5, 0})
    ->Args({3, 1})
    ->Args({5, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Argument 0: the conversion; 1: a plain lookup in a 64 Ki table.
void BM_HwpCharConvert(benchmark::State& state) {
  const Sample& s = sample();
  static std::vector<uint16_t> table(65536);
  for (uint32_t c = 0; c < 65536; ++c) table[c] = static_cast<uint16_t>(c ^ 0x5A5A);
  const bool lookup = state.range(0) != 0;
  for (auto _ : state) {
    uint32_t sum = 0;
    if (lookup) {
      for (uint16_t c : s.codes) sum += table[c];
    } else {
      for (uint16_t c : s.codes) sum += HwpCharToUnicode(c);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(s.codes.size()));
}
BENCHMARK(BM_HwpCharConvert)->ArgName("lookup")->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(sample().path3.c_str());
  std::remove(sample().path5.c_str());
  return 0;
}

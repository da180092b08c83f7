// The record stream: 1,000 page lists serialised the way the page cache
// keeps them and read back, beside zlib's own compress and uncompress of
// the same bytes (the blocks of the stream are zlib data: the ratio shows
// what the record framing adds). And the reflow of one dense page against
// painting it.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "common/streams/KrMemStream.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "kwp/records/KrDrawRecords.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/records/KrRunList.h"
#include "platform/KrSystemFontList.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/extent/KrReflow.h"
#include "viewer/screen/paint/ViewerPaint.h"

namespace {

// Every figure that works per list divides by this count, so the number of lists built and the
// number of zlib slices have to stay equal.
constexpr int kLists = 1000;
constexpr int kLinesPerList = 40;

KrBenchEngine& engine() { return KrBenchEngine::get(int64_t{512} << 20); }

const char16_t kWords[] =
    u"La lecture d'une page ne demande pas de defilement horizontal; chaque ligne garde sa police. ";

// Returns a raw allocation that Page hands straight to append, keeping no pointer of its own. Text
// and length follow from index alone, so each run of the benchmark gets the same page. The length
// goes from 60 to 76 units: index 20 gives 60 + 3 = 63.
KrRunList* Line(int32_t index, int32_t y) {
  auto* line = new KrRunList();
  line->x = 1440;
  line->y = y;
  line->h = 240;
  KrTextRun* run = line->appendRun();
  const int32_t n = 60 + index % 17;
  std::vector<uint16_t> units;
  // The - 1 leaves out the terminating NUL, so the text wraps over 93 units. Index 20 starts at
  // 140 % 93 = 47, which makes neighbouring lines begin at different places.
  for (int32_t i = 0; i < n; ++i) units.push_back(kWords[(index * 7 + i) % (sizeof kWords / 2 - 1)]);
  run->setUnits(units.data(), n);
  return line;
}

std::unique_ptr<KrObjectList> Page(int32_t seed, int32_t lines) {
  auto list = std::make_unique<KrObjectList>();
  list->width = 11906;
  list->height = 16838;
  for (int32_t i = 0; i < lines; ++i) list->append(Line(seed + i, 1440 + 300 * i));
  return list;
}

// The same records in two forms: as lists for the record stream, and as one run of bytes for zlib.
// raw keeps no list boundaries, so its readers cut it into equal slices instead.
struct Pages {
  std::vector<std::unique_ptr<KrObjectList>> lists;
  std::vector<uint8_t> raw;  // every list's records, serialised without blocks
  Pages() {
    for (int i = 0; i < kLists; ++i) {
      lists.push_back(Page(i, kLinesPerList));
      KrMemStream s(nullptr, 4096);
      for (int32_t k = 0; k < lists.back()->count(); ++k) lists.back()->storedAt(k)->write(&s);
      raw.insert(raw.end(), s.data(), s.data() + s.tell());
    }
  }
};

Pages& pages() {
  // Runs before the static below is first constructed, so the engine is already set up when the
  // records are allocated.
  engine();
  static Pages p;
  return p;
}

void BM_PageListsSerialiseAndReadBack(benchmark::State& state) {
  Pages& p = pages();
  std::vector<uint8_t> buffer;
  int64_t stored = 0;
  for (auto _ : state) {
    // Reset on every pass, so that after the loop it holds the total of one pass and the ratio
    // doesn't depend on the iteration count.
    stored = 0;
    for (const auto& list : p.lists) {
      const int32_t capacity = KrObjectListSerialSize(list.get()) + 1024;
      buffer.resize(static_cast<size_t>(capacity));
      const int32_t n = KrObjectListSerialise(list.get(), buffer.data(), capacity);
      stored += n;
      // The list read back is owned here and freed at the end of each turn, so its destruction is
      // part of the measured time.
      std::unique_ptr<KrObjectList> back(KrObjectListFromBytes(buffer.data(), n));
      benchmark::DoNotOptimize(back->count());
    }
  }
  // Counts the raw bytes once per pass, though a pass both writes and reads them: the rate is that
  // of the round trip.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(p.raw.size()));
  state.counters["ratio"] = static_cast<double>(p.raw.size()) / static_cast<double>(stored);
}
BENCHMARK(BM_PageListsSerialiseAndReadBack)->Unit(benchmark::kMillisecond);

void BM_ZlibCompressSameBytes(benchmark::State& state) {
  Pages& p = pages();
  // The division drops a tail of fewer than kLists bytes. With 1,234,567 raw bytes, per is 1,234
  // and 567 bytes stay out, which is why the totals below use per * kLists.
  const size_t per = p.raw.size() / kLists;
  std::vector<uint8_t> out(compressBound(static_cast<uLong>(per)) + 64);
  int64_t stored = 0;
  for (auto _ : state) {
    stored = 0;
    for (int i = 0; i < kLists; ++i) {
      // compress takes the room in n and overwrites it with the packed length, so it must be set
      // back to the full size before each call.
      uLongf n = static_cast<uLongf>(out.size());
      compress(out.data(), &n, p.raw.data() + i * per, static_cast<uLong>(per));
      stored += static_cast<int64_t>(n);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(per * kLists));
  state.counters["ratio"] = static_cast<double>(per * kLists) / static_cast<double>(stored);
}
BENCHMARK(BM_ZlibCompressSameBytes)->Unit(benchmark::kMillisecond);

void BM_ZlibUncompressSameBytes(benchmark::State& state) {
  Pages& p = pages();
  const size_t per = p.raw.size() / kLists;
  std::vector<std::vector<uint8_t>> packed(kLists);
  // Packing happens ahead of the timed loop, so only uncompress is measured. Each buffer starts at
  // the worst-case size and is then cut to the packed length, which uncompress needs as its input
  // size.
  for (int i = 0; i < kLists; ++i) {
    uLongf n = compressBound(static_cast<uLong>(per));
    packed[i].resize(n);
    compress(packed[i].data(), &n, p.raw.data() + i * per, static_cast<uLong>(per));
    packed[i].resize(n);
  }
  std::vector<uint8_t> out(per);
  for (auto _ : state) {
    for (int i = 0; i < kLists; ++i) {
      uLongf n = static_cast<uLongf>(per);
      uncompress(out.data(), &n, packed[i].data(), static_cast<uLong>(packed[i].size()));
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(per * kLists));
}
BENCHMARK(BM_ZlibUncompressSameBytes)->Unit(benchmark::kMillisecond);

// A dense page on a 360 x 640 screen, the view at 100 %.
struct DensePage {
  FontEngineHandle* fonts = nullptr;
  std::unique_ptr<KrRecordView> doc;
  std::unique_ptr<KrObjectList> list;
  // Holds plain pointers into doc and list. Being declared after them, it is destroyed first.
  KrDocView view;
  DensePage() {
    engine();
    KrSystemFontListSet(nullptr);
    fonts = FontEngine::Get();
    KrGetContext()->m_nCurScreenWidth = 360;
    KrGetContext()->m_nCurScreenHeight = 640;
    doc = std::make_unique<KrRecordView>("");
    doc->appendFont(KrFontEntry::plainText());
    list = Page(7, 52);
    view.m_nResX = view.m_nResY = 96;
    view.m_nZoom = 10000;
    view.m_pDocModel = doc.get();
    view.m_pPageRecord = list.get();
  }
};

DensePage& dense() {
  static DensePage d;
  return d;
}

void BM_ReflowDensePage(benchmark::State& state) {
  DensePage& d = dense();
  // The view is shared with BM_PaintDensePage, so the flags set for reflow are replaced again
  // after the loop.
  d.view.m_wFlags = 2;
  for (auto _ : state) {
    KrReflowPage(&d.view, 0, 0);
    benchmark::DoNotOptimize(d.list->reflowHeight);
  }
  d.view.m_wFlags = 9;
  state.SetItemsProcessed(state.iterations() * d.list->count());
}
BENCHMARK(BM_ReflowDensePage)->Unit(benchmark::kMillisecond);

void BM_PaintDensePage(benchmark::State& state) {
  DensePage& d = dense();
  KrDib target;
  // At 1440 units an inch and 96 dpi, the 11906 x 16838 page comes to about 794 x 1123 pixels, so
  // the target and the update rectangle cover all of it.
  target.create(800, 1130, 16);
  KrPainter painter;
  painter.begin(&target);
  d.view.m_pPainter = &painter;
  d.view.m_rcUpdate = KrRect(0, 0, 800, 1130);
  for (auto _ : state) {
    ViewerDrawPageObjects(&d.view, d.list.get(), 0, 1, 0);
    benchmark::DoNotOptimize(target.bits());
  }
  // The painter is local while the view lives on in a static, so the pointer must not outlast this
  // function.
  d.view.m_pPainter = nullptr;
  state.SetItemsProcessed(state.iterations() * d.list->count());
}
BENCHMARK(BM_PaintDensePage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

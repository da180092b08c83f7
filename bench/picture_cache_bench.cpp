// A page of 20 pictures: the first draw decodes each one at its frame size
// (cached pictures over JPEG data in memory), the redraw takes them from the
// picture cache.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/KrBenchEngine.h"
#include "common/context/KrHeap.h"
#include "image/ImageDecoder.h"
#include "image/ImageKind.h"
#include "image/KrDibLoad.h"
#include "image/KrDib.h"
#include "image/KrPictureTarget.h"
#include "image/PictureCache.h"
#include "image/PictureDataObjects.h"

namespace {

// Sets both the number of photos a Page builds and the items each pass reports, so the per-item
// figures stay per picture when it changes.
constexpr int kPictures = 20;

// A data object over encoded bytes in memory.
class MemoryPicture : public ObjDataBase {
 public:
  // Takes over bytes: the destructor hands them to KrFree, so they must come from the engine heap,
  // as the buffer from KrDib::encode does here.
  MemoryPicture(uint8_t* bytes, int32_t size) : m_pBytes(bytes), m_nSize(size) {}
  ~MemoryPicture() override { KrFree(m_pBytes); }
  int32_t objectKind() const override { return 0; }
  // The request's rectangle gives the size to decode at; with no request, 0 by 0 is passed on.
  int32_t decode(KrDib* image, KrPictureTarget* request, const ObjDataAttr* attributes) override {
    KrImageInfo info;
    // If the header can't be read, the request keeps the width and height it came with.
    if (request && KrImageInfoFromMemory(m_pBytes, m_nSize, &info)) {
      request->width = info.width;  // the natural size, as the readers' objects report it
      request->height = info.height;
    }
    return image->decodeMemory(m_pBytes, m_nSize, request ? request->rectWidth() : 0,
                               request ? request->rectHeight() : 0, 100, attributes, nullptr);
  }

 private:
  uint8_t* m_pBytes;
  int32_t m_nSize;
};

struct Page {
  PictureCache cache;
  std::vector<MemoryPicture*> sources;
  std::vector<CachedPicture*> pictures;
  Page() {
    for (int i = 0; i < kPictures; ++i) {
      KrDib photo;
      photo.create(1600, 1200, 16);
      // Colour and rectangle vary with i, so the JPEGs differ: for i = 2 the fill is 0x00306090
      // and the first rectangle coordinate is 120.
      photo.fill(0x00102030u * static_cast<uint32_t>(i + 1), -1);
      photo.fillRect(0x00FFFFFF, 100 + i * 10, 100, 900, 700, 0);
      int32_t size = 0;
      uint8_t* jpeg = photo.encode(kImageJpeg, &size, 0);
      sources.push_back(new MemoryPicture(jpeg, size));
      pictures.push_back(new CachedPicturePlain(&cache, sources.back(), 0));
    }
  }
  // Pictures go before the sources they were built on. The cache is a member, so it outlives this
  // body and is still there while they are deleted.
  ~Page() {
    for (CachedPicture* p : pictures) delete p;
    for (MemoryPicture* s : sources) delete s;
  }
  // The target and the bitmap are new for each picture and gone after it, so between two draws
  // pixels can survive in the page's cache alone.
  void draw() {
    for (CachedPicture* p : pictures) {
      KrPictureTarget frame;
      frame.right = 400;
      frame.bottom = 300;
      KrDib shown;
      p->load(&frame, &shown, 0);
      benchmark::DoNotOptimize(shown.dib());
    }
  }
};

void BM_PageFirstDraw(benchmark::State& state) {
  KrBenchEngine::get(int64_t{512} << 20);
  for (auto _ : state) {
    state.PauseTiming();
    // A new page brings an empty cache, so no pass profits from the one before. Its 20 JPEG
    // encodes and its deletion fall in the paused stretches.
    auto* page = new Page();
    state.ResumeTiming();
    page->draw();
    state.PauseTiming();
    delete page;
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_PageFirstDraw)->Unit(benchmark::kMillisecond);

void BM_PageRedrawFromCache(benchmark::State& state) {
  KrBenchEngine::get(int64_t{512} << 20);
  Page page;
  // This untimed draw fills the cache; without it the first timed pass would include the decodes.
  page.draw();
  for (auto _ : state) page.draw();
  state.SetItemsProcessed(state.iterations() * kPictures);
}
BENCHMARK(BM_PageRedrawFromCache)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

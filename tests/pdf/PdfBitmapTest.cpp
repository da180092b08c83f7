// The renderer's bitmap helpers and the render context's generation key.
#include <gtest/gtest.h>

#include <cmath>
#include <zlib.h>

#include <algorithm>
#include <memory>

#include "pdf/render/PdfBitmap.h"
#include "pdf/render/PdfDisplayItem.h"
#include "pdf/render/PdfDisplayList.h"
#include "pdf/render/PdfPathItem.h"
#include "pdf/render/PdfRenderContext.h"
#include "pdf/render/PdfRenderPage.h"
#include "pdf/render/PdfThumbnailRenderer.h"
#include "skia/SkiaCanvas.h"
#include "skia/SkiaPaint.h"
#include "tests/common/KrTestHeap.h"

using krskia::SkiaConfig;
using krskia::SkiaMatrix;

namespace {

class PdfBitmapTest : public KrTestHeap {};

TEST_F(PdfBitmapTest, GenerationIsTheCrcOfZoomAndOriginBytes) {
  const uint8_t bytes[8] = {0x58, 0x02, 0x2C, 0x01, 0, 0, 0, 0};
  EXPECT_EQ(PdfRenderGeneration(600.0, 300.0, 0, 0), uint32_t(crc32(0L, bytes, 8)));
  EXPECT_NE(PdfRenderGeneration(600.0, 300.0, 1, 0), PdfRenderGeneration(600.0, 300.0, 0, 0));
  PdfRenderContext rc;
  rc.setup(150, 300, 7, 9, krskia::SkiaIRect::make(0, 0, 10, 10), 0xFFFFFFFFu, 0xFF000000u,
           nullptr);
  EXPECT_DOUBLE_EQ(rc.zoom(), 0.5);
  EXPECT_EQ(rc.originX, 7);
  EXPECT_FALSE(rc.hasBackground);
  EXPECT_EQ(rc.generation, PdfRenderGeneration(150, 300, 7, 9));
}

TEST_F(PdfBitmapTest, PixelsReadAsUnpremultipliedColours) {
  std::unique_ptr<PdfBitmap> b(PdfBitmap::create(4, 1, SkiaConfig::rgb565));
  ASSERT_NE(b, nullptr);
  auto* row = reinterpret_cast<uint16_t*>(b->bitmap().row(0));
  const struct {
    uint16_t stored;
    uint32_t read;
  } rows[] = {
      {0xF800, 0xFFFF0000u}, {0x001F, 0xFF0000FFu}, {0x07E0, 0xFF00FF00u}, {0, 0xFF000000u}};
  for (int i = 0; i < 4; ++i) row[i] = rows[i].stored;
  uint32_t out[4] = {};
  ASSERT_TRUE(b->readPixels(out, 0, 4, 0, 0, 4, 1));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(b->getPixel(i, 0), rows[i].read) << i;
    EXPECT_EQ(out[i], rows[i].read) << i;
  }
  EXPECT_EQ(b->getPixel(4, 0), 0u);
  EXPECT_FALSE(b->readPixels(out, 0, 4, 1, 0, 4, 1));  // leaves the bitmap
  std::unique_ptr<PdfBitmap> c(PdfBitmap::create(1, 1, SkiaConfig::argb8888));
  c->setPixel(0, 0, 0x80FF0000u);
  EXPECT_EQ(c->getPixel(0, 0) >> 24, 0x80u);
  EXPECT_NEAR(double((c->getPixel(0, 0) >> 16) & 0xFF), 255.0, 1.0);
}

// Writing through the dither keeps a block's mean colour close to the colour
// asked for, and pure black and white stay exact.
TEST_F(PdfBitmapTest, DitheredWritesKeepTheMeanColour) {
  std::unique_ptr<PdfBitmap> b(PdfBitmap::create(4, 4, SkiaConfig::rgb565));
  ASSERT_NE(b, nullptr);
  for (uint32_t colour : {0xFF808080u, 0xFF123456u, 0xFFC8641Eu}) {
    std::vector<uint32_t> src(16, colour);
    ASSERT_EQ(b->writePixels(src.data(), 0, 4, 0, 0, 4, 4), 1);
    for (int shift : {16, 8, 0}) {
      double sum = 0;
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) sum += (b->getPixel(x, y) >> shift) & 0xFF;
      EXPECT_NEAR(sum / 16, double((colour >> shift) & 0xFF), 4.0) << std::hex << colour;
    }
  }
  b->setPixel(1, 2, 0xFFFFFFFFu);
  b->setPixel(2, 1, 0xFF000000u);
  EXPECT_EQ(b->getPixel(1, 2), 0xFFFFFFFFu);
  EXPECT_EQ(b->getPixel(2, 1), 0xFF000000u);
}

TEST_F(PdfBitmapTest, SizesAreCheckedAgainstTheCap) {
  // 60,000 pixels square (200 inches at 300 dpi) is 7.2 GB: refused.
  EXPECT_EQ(PdfBitmap::create(60000, 60000, SkiaConfig::rgb565), nullptr);
  EXPECT_EQ(PdfBitmap::create(0, 10, SkiaConfig::rgb565), nullptr);
  EXPECT_LE(PdfBitmap::maxBytes(), uint64_t(64 << 20) / 4);
  const uint32_t colours[2] = {0xFFFF0000u, 0xFF0000FFu};
  std::unique_ptr<PdfBitmap> b(PdfBitmap::createFromColors(colours, 2, 1, SkiaConfig::argb8888));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getPixel(1, 0), 0xFF0000FFu);
  EXPECT_EQ(PdfBitmap::createFromColors(nullptr, 2, 1, SkiaConfig::argb8888), nullptr);
}

TEST_F(PdfBitmapTest, TransformKeepsMovesAndResamplesScales) {
  std::unique_ptr<PdfBitmap> b(PdfBitmap::create(4, 2, SkiaConfig::argb8888));
  for (int x = 0; x < 4; ++x) {
    b->setPixel(x, 0, x < 2 ? 0xFFFF0000u : 0xFF00FF00u);
    b->setPixel(x, 1, 0xFF0000FFu);
  }
  EXPECT_EQ(b->transform(0, 0, 4, 2, nullptr, false), b.get());
  const SkiaMatrix move = SkiaMatrix::translate(3, 4);
  EXPECT_EQ(b->transform(0, 0, 4, 2, &move, false), b.get());
  EXPECT_EQ(b->transform(2, 0, 4, 2, nullptr, false), nullptr);
  std::unique_ptr<PdfBitmap> part(b->transform(2, 0, 2, 2, nullptr, false));
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->width(), 2);
  EXPECT_EQ(part->getPixel(0, 0), 0xFF00FF00u);
  std::unique_ptr<PdfBitmap> big(b->scaleTo(8, 4, false));
  ASSERT_NE(big, nullptr);
  ASSERT_NE(big.get(), b.get());
  EXPECT_EQ(big->width(), 8);
  EXPECT_EQ(big->height(), 4);
  EXPECT_EQ(big->getPixel(3, 1), 0xFFFF0000u);
  EXPECT_EQ(big->getPixel(4, 1), 0xFF00FF00u);
  EXPECT_EQ(big->getPixel(7, 3), 0xFF0000FFu);
}

// A filtered scale blends neighbouring pixels; an unfiltered one keeps
// each source colour whole. Edge pixels keep their own colour either way.
TEST_F(PdfBitmapTest, FilteredScalesBlendNeighbours) {
  std::unique_ptr<PdfBitmap> b(PdfBitmap::create(2, 1, SkiaConfig::argb8888));
  b->setPixel(0, 0, 0xFF000000u);
  b->setPixel(1, 0, 0xFFFFFFFFu);
  const struct {
    bool filter;
    uint32_t at[4];  // the four target pixels of the 4 x 1 scale
  } cases[] = {
      {false, {0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu}},
      {true, {0xFF000000u, 0xFF404040u, 0xFFBFBFBFu, 0xFFFFFFFFu}},
  };
  for (const auto& c : cases) {
    std::unique_ptr<PdfBitmap> big(b->scaleTo(4, 1, c.filter));
    ASSERT_NE(big, nullptr);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(big->getPixel(x, 0), c.at[x]) << c.filter << " x " << x;
  }
}

// A quarter-slanted (rotated) copy draws its inner pixels whole and gives
// the pixels its edges cross part of their alpha; none stays fully opaque
// where the area covers only part of it.
TEST_F(PdfBitmapTest, TurnedCopiesSoftenTheirEdges) {
  std::unique_ptr<PdfBitmap> b(PdfBitmap::create(8, 8, SkiaConfig::argb8888));
  b->erase(0xFFFF0000u);
  const double r = std::sqrt(0.5);
  const SkiaMatrix turn = SkiaMatrix::make(r, r, -r, r, 0, 0);
  std::unique_ptr<PdfBitmap> out(b->transform(0, 0, 8, 8, &turn, false));
  ASSERT_NE(out, nullptr);
  int whole = 0, partial = 0;
  for (int y = 0; y < out->height(); ++y)
    for (int x = 0; x < out->width(); ++x) {
      const uint32_t a = out->getPixel(x, y) >> 24;
      whole += a == 0xFF;
      partial += a > 0 && a < 0xFF;
    }
  EXPECT_GT(whole, 20);
  EXPECT_GT(partial, 8);
  // The centre is inside; the corner of the box outside the turned square.
  EXPECT_EQ(out->getPixel(out->width() / 2, out->height() / 2), 0xFFFF0000u);
  EXPECT_EQ(out->getPixel(0, 0), 0u);
}

TEST_F(PdfBitmapTest, MasksShrinkByAreaAveraging) {
  std::unique_ptr<PdfBitmap> src(PdfBitmap::create(10, 2, SkiaConfig::a8));
  std::unique_ptr<PdfBitmap> dst(PdfBitmap::create(3, 1, SkiaConfig::a8));
  ASSERT_NE(src, nullptr);
  ASSERT_NE(dst, nullptr);
  // Column k holds 10 x k: the targets average columns 0-2, 3-5 and 6-9.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x) src->bitmap().row(y)[x] = uint8_t(10 * x);
  ASSERT_EQ(src->downscaleMask(dst.get(), 0, 1, nullptr, false), 1);
  EXPECT_EQ(dst->bitmap().row(0)[0], 10);
  EXPECT_EQ(dst->bitmap().row(0)[1], 40);
  EXPECT_EQ(dst->bitmap().row(0)[2], 75);
  src->erase(0xFF000000u);
  ASSERT_EQ(src->downscaleMask(dst.get(), 0, 1, nullptr, true), 1);
  EXPECT_EQ(dst->bitmap().row(0)[0], 0);
  src->erase(0x00000000u);
  ASSERT_EQ(src->downscaleMask(dst.get(), 0, 1, nullptr, true), 1);
  EXPECT_EQ(dst->bitmap().row(0)[2], 255);
  // The sliced form wants a smaller target both ways and more than one row.
  EXPECT_EQ(src->downscaleMaskSliced(dst.get()), 0);
  std::unique_ptr<PdfBitmap> tall(PdfBitmap::create(20, 20, SkiaConfig::a8));
  std::unique_ptr<PdfBitmap> small(PdfBitmap::create(5, 4, SkiaConfig::a8));
  tall->erase(0x80000000u);
  ASSERT_EQ(tall->downscaleMaskSliced(small.get()), 1);
  EXPECT_EQ(small->bitmap().row(3)[4], 0x80);
}

TEST_F(PdfBitmapTest, MasksAreNotDrawnInto) {
  std::unique_ptr<PdfBitmap> mask(PdfBitmap::create(8, 8, SkiaConfig::a8));
  krskia::SkiaCanvas canvas(&mask->bitmap());
  EXPECT_TRUE(canvas.isClipEmpty());
  krskia::SkiaPaint paint;
  paint.setColor(0xFFFFFFFFu);
  canvas.drawRect(krskia::SkiaRect::make(0, 0, 8, 8), paint);
  EXPECT_EQ(mask->bitmap().row(4)[4], 0);
}

// ---- Display-item base -----------------------------------------------------

// A base item that draws nothing of its own.
class PlainItem : public PdfDisplayItem {
 public:
  void draw(const PdfRenderContext&) const override {}
};

TEST_F(PdfBitmapTest, OpacityAndBlendModeReachThePaint) {
  PlainItem item;
  item.setFillOpacity(1.0f);
  EXPECT_EQ(item.attributes(), nullptr);  // nothing to record
  item.setBlendMode(0);
  EXPECT_EQ(item.attributes(), nullptr);
  PdfRenderContext ctx;
  struct Row {
    float opacity;
    int32_t mode;
    bool visible;
    uint32_t alpha;
  } rows[] = {{0.5f, 0, true, 127},
              {0.5f, 1, true, 127},
              {1.0f, 1, true, 255},
              {1.0f, 12, false, 255},
              {0.25f, 12, true, 63}};
  for (const Row& r : rows) {
    PlainItem it;
    it.setFillOpacity(r.opacity);
    it.setBlendMode(r.mode);
    krskia::SkiaPaint paint;
    paint.setColor(0xFF112233u);
    EXPECT_EQ(it.applyAttributes(&paint, ctx), r.visible) << r.mode;
    EXPECT_EQ(paint.color() >> 24, r.alpha) << r.opacity;
  }
  // Difference paints the item's colour inverted.
  PlainItem diff;
  diff.colour = 0x0000FF;  // red
  diff.setBlendMode(10);
  krskia::SkiaPaint paint;
  EXPECT_TRUE(diff.applyAttributes(&paint, ctx));
  EXPECT_EQ(paint.color(), 0xFF00FFFFu);
}

TEST_F(PdfBitmapTest, ItemSizesAndZoomedBounds) {
  PlainItem item;
  EXPECT_EQ(item.byteSize(), 20);  // no width: the small base
  item.bounds[0] = 10, item.bounds[1] = 20, item.bounds[2] = 30, item.bounds[3] = 40;
  EXPECT_EQ(item.byteSize(), 44);
  const int32_t clip[4] = {0, 0, 5, 5};
  ASSERT_TRUE(item.setClipRect(clip));
  EXPECT_EQ(item.byteSize(), 68);
  PdfRenderContext ctx;
  ctx.setup(600, 300, 5, -5, krskia::SkiaIRect::make(0, 0, 100, 100), 0xFFFFFFFFu, 0xFF000000u,
            nullptr);
  item.itemFlags = 1;
  item.refreshBounds(ctx);
  EXPECT_FLOAT_EQ(item.zoomedBounds[0], 25);
  EXPECT_FLOAT_EQ(item.zoomedBounds[1], 35);
  EXPECT_FLOAT_EQ(item.zoomedBounds[2], 85);
  EXPECT_FLOAT_EQ(item.zoomedBounds[3], 115);
  EXPECT_EQ(item.generation, ctx.generation);
  EXPECT_EQ(item.itemFlags, 0u);
  EXPECT_EQ(item.byteSize(), 92);
  // A dash of one entry 3 at zoom 2 is drawn as (6, 6).
  float* dash = static_cast<float*>(PdfMem::alloc(sizeof(float)));
  dash[0] = 3;
  item.setDash(dash, 1);
  krskia::SkiaPaint paint;
  EXPECT_TRUE(item.applyAttributes(&paint, ctx));
  EXPECT_EQ(item.byteSize(), 92 + 10 + 4 * 5);
}

TEST_F(PdfBitmapTest, SoftMaskListsShareTheirItems) {
  PdfItemList* list = new PdfItemList();
  auto* a = new PlainItem();
  auto* b = new PlainItem();
  list->add(a);
  list->add(b);
  {
    PlainItem owner;
    owner.setSoftMask(list);
    EXPECT_EQ(a->refCount, 2);
    ASSERT_NE(owner.softMask(), nullptr);
    EXPECT_EQ(owner.softMask()->size(), 2u);
    ++a->refCount;  // held by a second list too
  }
  // The owner's release dropped one reference of each: b, which only the
  // mask held, was destroyed (ASan sees it otherwise); a is still held.
  EXPECT_EQ(a->refCount, 2);
  list->remove_all();
  list->add(a);
  a->refCount = 1;  // the list is its only holder now
  PdfDestroyItemList(&list);
  EXPECT_EQ(list, nullptr);
}

TEST_F(PdfBitmapTest, SoftMasksScaleTheDestination) {
  std::unique_ptr<PdfBitmap> dst(PdfBitmap::create(2, 1, SkiaConfig::argb8888));
  std::unique_ptr<PdfBitmap> alpha(PdfBitmap::create(2, 1, SkiaConfig::a8));
  auto* px = reinterpret_cast<uint32_t*>(dst->bitmap().row(0));
  px[0] = 0xFFC86400u;  // (255, 200, 100, 0)
  px[1] = 0xFFC86400u;
  alpha->bitmap().row(0)[0] = 128;
  alpha->bitmap().row(0)[1] = 255;
  PdfApplyMask(&dst->bitmap(), &alpha->bitmap(), false, nullptr);
  EXPECT_EQ(px[0], 0x80643200u);  // (128, 100, 50, 0)
  EXPECT_EQ(px[1], 0xFFC86400u);
  PdfApplyMask(&dst->bitmap(), &alpha->bitmap(), true, nullptr);
  EXPECT_EQ(px[0], 0xFF000000u);
  // Luminosity: pure green weighs 150.
  std::unique_ptr<PdfBitmap> lum(PdfBitmap::create(2, 1, SkiaConfig::argb8888));
  reinterpret_cast<uint32_t*>(lum->bitmap().row(0))[0] = 0xFF00FF00u;
  reinterpret_cast<uint32_t*>(lum->bitmap().row(0))[1] = 0xFF00FF00u;
  px[0] = px[1] = 0xFFFFFFFFu;
  const int32_t rect[4] = {0, 0, 1, 1};
  PdfApplyMask(&dst->bitmap(), &lum->bitmap(), false, rect);
  EXPECT_EQ(px[0], 0x96969696u);
  EXPECT_EQ(px[1], 0xFFFFFFFFu);  // outside the rectangle
}

TEST_F(PdfBitmapTest, MultiplyMasksReplaceAlphaAndScaleTheColour) {
  std::unique_ptr<PdfBitmap> dst(PdfBitmap::create(4, 1, SkiaConfig::argb8888));
  auto* px = reinterpret_cast<uint32_t*>(dst->bitmap().row(0));
  const uint32_t start[4] = {0xFFC86400u, 0x00C86400u, 0x40C86400u, 0xFFC86400u};
  // A wide mask reads its alpha byte; transparent destination pixels stay.
  std::unique_ptr<PdfBitmap> wide(PdfBitmap::create(4, 1, SkiaConfig::argb8888));
  auto* mw = reinterpret_cast<uint32_t*>(wide->bitmap().row(0));
  const uint32_t wideMask[4] = {0x80FFFFFFu, 0x80FFFFFFu, 0x00123456u, 0xFF000000u};
  // An 8-bit mask changes every pixel under a value below 255.
  std::unique_ptr<PdfBitmap> narrow(PdfBitmap::create(4, 1, SkiaConfig::a8));
  const uint8_t narrowMask[4] = {128, 128, 0, 255};
  struct Row {
    const PdfBitmap* mask;
    uint32_t expect[4];
  } rows[] = {
      {wide.get(), {0x80643200u, 0x00C86400u, 0x00000000u, 0xFFC86400u}},
      {narrow.get(), {0x80643200u, 0x80643200u, 0x00000000u, 0xFFC86400u}},
  };
  for (int k = 0; k < 4; ++k) mw[k] = wideMask[k], narrow->bitmap().row(0)[k] = narrowMask[k];
  for (const Row& r : rows) {
    for (int k = 0; k < 4; ++k) px[k] = start[k];
    PdfMultiplyMask(&dst->bitmap(), &r.mask->bitmap(), nullptr);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(px[k], r.expect[k]) << "pixel " << k;
  }
  // A rectangle and a smaller mask limit the area; a 5-6-5 destination and
  // a 5-6-5 mask are left alone.
  for (int k = 0; k < 4; ++k) px[k] = start[k];
  const int32_t rect[4] = {0, 0, 1, 1};
  PdfMultiplyMask(&dst->bitmap(), &narrow->bitmap(), rect);
  EXPECT_EQ(px[0], 0x80643200u);
  EXPECT_EQ(px[1], start[1]);
  std::unique_ptr<PdfBitmap> small(PdfBitmap::create(1, 1, SkiaConfig::a8));
  small->bitmap().row(0)[0] = 0;
  for (int k = 0; k < 4; ++k) px[k] = start[k];
  PdfMultiplyMask(&dst->bitmap(), &small->bitmap(), nullptr);
  EXPECT_EQ(px[0], 0u);
  EXPECT_EQ(px[3], start[3]);
  std::unique_ptr<PdfBitmap> rgb(PdfBitmap::create(4, 1, SkiaConfig::rgb565));
  PdfMultiplyMask(&dst->bitmap(), &rgb->bitmap(), nullptr);
  PdfMultiplyMask(&rgb->bitmap(), &narrow->bitmap(), nullptr);
  PdfMultiplyMask(nullptr, &narrow->bitmap(), nullptr);
  EXPECT_EQ(px[3], start[3]);
}

// ---- Page passes -------------------------------------------------------------

// Fills its bounds with its colour and counts its draws.
class BoxItem : public PdfDisplayItem {
 public:
  explicit BoxItem(uint32_t argb) : PdfDisplayItem(0), m_argb(argb) {}
  void draw(const PdfRenderContext& ctx) const override {
    ++draws;
    krskia::SkiaPaint paint;
    paint.setColor(m_argb);
    const double z = ctx.zoom();
    ctx.canvas->drawRect(krskia::SkiaRect::make(float(bounds[0] * z), float(bounds[1] * z),
                                                float((bounds[0] + bounds[2]) * z),
                                                float((bounds[1] + bounds[3]) * z)),
                         paint);
  }
  mutable int draws = 0;

 private:
  uint32_t m_argb;
};

class CountingNotifier : public PdfRenderNotifier {
 public:
  bool isHandled(int32_t page) override { return page == handled; }
  void onRenderEvent(int32_t event, int32_t page) override { events.push_back({event, page}); }
  int32_t handled = 0;
  std::vector<std::pair<int32_t, int32_t>> events;
};

TEST_F(PdfBitmapTest, PagePassesDrawBatchesAndWholePages) {
  PdfDisplayList list(300, 600);
  auto* red = new BoxItem(0xFFFF0000u);
  red->bounds[2] = 150, red->bounds[3] = 600;
  auto* blue = new BoxItem(0xFF0000FFu);
  blue->bounds[0] = 150, blue->bounds[2] = 150, blue->bounds[3] = 300;
  list.append(red);
  list.append(blue);
  PdfRenderPage target;
  target.setBackground(0xFF00FF00u);
  ASSERT_TRUE(target.prepare(3, 50.0f, 300, 600, 30, 60));
  EXPECT_DOUBLE_EQ(target.scale(), 0.1);
  EXPECT_EQ(target.bitmap()->getPixel(20, 50), 0xFF00FF00u);  // the background
  CountingNotifier notifier;
  target.setNotifier(&notifier);
  target.drawBatch(&list, 0, 0, false, true);
  EXPECT_EQ(red->draws, 1);
  EXPECT_EQ(blue->draws, 0);
  ASSERT_EQ(notifier.events.size(), 1u);
  EXPECT_EQ(notifier.events[0], std::make_pair(16, 3));
  notifier.handled = 3;
  target.drawBatch(&list, 1, 5, true, true);  // the last index is limited
  EXPECT_EQ(blue->draws, 1);
  EXPECT_EQ(notifier.events.size(), 1u);
  target.drawAll(&list, nullptr);
  EXPECT_EQ(target.bitmap()->getPixel(5, 50), 0xFFFF0000u);
  EXPECT_EQ(target.bitmap()->getPixel(20, 10), 0xFF0000FFu);
  EXPECT_EQ(target.bitmap()->getPixel(20, 50), 0xFF00FF00u);
}

// A page box of 200 inches at 300 dpi would be 7 GB of pixels: the bitmap
// is made at the largest scale under the cap instead.
TEST_F(PdfBitmapTest, AHugePageIsDrawnSmallerNotRefused) {
  PdfRenderPage target;
  ASSERT_TRUE(target.prepare(1, 100.0f, 60000, 60000, 60000, 60000));
  const uint64_t bytes = uint64_t(target.bitmap()->width()) * target.bitmap()->height() * 2;
  EXPECT_LE(bytes, PdfBitmap::maxBytes());
  EXPECT_GT(bytes, PdfBitmap::maxBytes() / 2);
  EXPECT_LT(target.scale(), 1.0);
  EXPECT_FALSE(target.prepare(1, 100.0f, 0, 10, 10, 10));
}

TEST_F(PdfBitmapTest, PageFrameGeometryHelpers) {
  // A 612 x 792 point page in a 1080 x 1920 view at 72 dpi, scale 1.
  EXPECT_NEAR(PdfFitZoom(1080, 1920, 0, 1.0, 612, 792, 72), 1070.0 * 100 / 612, 1e-9);
  EXPECT_EQ(PdfFitZoom(100, 100, 0, 1.0, 0, 10, 72), 0);
  const krskia::SkiaRect n = PdfNormaliseRect(krskia::SkiaRect::make(10, 20, 2, 4));
  EXPECT_EQ(n.left, 2);
  EXPECT_EQ(n.bottom, 20);
  const krskia::SkiaIRect r = PdfRoundRect(krskia::SkiaRect::make(1.5f, 2.4f, -1.5f, 9.6f));
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.right, -2);
  EXPECT_EQ(r.bottom, 10);
  float xs[4], ys[4];
  PdfRectCorners(krskia::SkiaRect::make(0, 1, 2, 3), xs, ys);
  EXPECT_EQ(xs[1], 2);
  EXPECT_EQ(ys[1], 1);
  EXPECT_EQ(xs[3], 0);
  EXPECT_EQ(ys[3], 3);
  const krskia::SkiaRect b = PdfPointsBounds(xs, ys, 4);
  EXPECT_EQ(b.right, 2);
  EXPECT_EQ(b.bottom, 3);
  EXPECT_TRUE(PdfPointsBounds(xs, ys, 0).isEmpty());
  std::unique_ptr<PdfBitmap> page(PdfBitmap::create(20, 20, SkiaConfig::argb8888));
  page->erase(0xFFFFFFFFu);
  krskia::SkiaCanvas canvas(&page->bitmap());
  PdfDrawPageFrame(&canvas, krskia::SkiaRect::make(2.5f, 2.5f, 15.5f, 15.5f), true);
  EXPECT_EQ(page->getPixel(2, 8), 0xFF000000u);
  EXPECT_EQ(page->getPixel(8, 8), 0xFFFFFFFFu);
  EXPECT_EQ(page->getPixel(17, 10), 0xFF444444u);
  // A dashed frame: its sides alternate between drawn and skipped runs.
  page->erase(0xFFFFFFFFu);
  PdfDrawDashedRect(&canvas, krskia::SkiaRect::make(2.5f, 2.5f, 17.5f, 17.5f), 0xFF000000u, 4);
  int drawn = 0, skipped = 0;
  for (int x = 3; x < 17; ++x) (page->getPixel(x, 2) == 0xFF000000u ? drawn : skipped) += 1;
  EXPECT_GT(drawn, 3);
  EXPECT_GT(skipped, 3);
  EXPECT_EQ(page->getPixel(9, 9), 0xFFFFFFFFu);
}

TEST_F(PdfBitmapTest, ImageAreasFallIntoTheirSamplingClasses) {
  const struct {
    int64_t area;
    int32_t cls;
  } cases[] = {{0, 1}, {-5, 1}, {1, 2}, {250000, 2}, {250001, 4}, {1000000, 4}, {1000001, 8},
               {int64_t(1) << 40, 8}};
  for (const auto& c : cases) EXPECT_EQ(PdfImageAreaClass(c.area), c.cls) << c.area;
}

// ---- Thumbnail renderer --------------------------------------------------------

// A filled square path item of `side` page units at (x, y).
PdfPathItem* Square(int32_t x, int32_t y, int32_t side, uint32_t colour) {
  auto* holder = new SkiaPathHolder();
  holder->path.moveTo(x, y);
  holder->path.lineTo(x + side, y);
  holder->path.lineTo(x + side, y + side);
  holder->path.lineTo(x, y + side);
  holder->path.close();
  holder->bounds[0] = float(x), holder->bounds[1] = float(y);
  holder->bounds[2] = float(x + side), holder->bounds[3] = float(y + side);
  auto* item = new PdfPathItem(holder);
  item->bounds[0] = x, item->bounds[1] = y, item->bounds[2] = side, item->bounds[3] = side;
  item->colour = colour;
  item->flags = kPathItemFill;
  return item;
}

// A fill less than a view pixel high or wide is drawn as a one-pixel line,
// also when its clip is its own bounds (as the device records every item):
// the clip cut the line back to the sliver, which vanished wherever it
// missed a pixel's centre.
TEST_F(PdfBitmapTest, SliverFillsShowAsOnePixelLines) {
  struct Case {
    int32_t x, y, w, h;  // page pixels, drawn at 16 %
    int32_t px, py;      // a view pixel on the line
  } cases[] = {
      {100, 798, 800, 2, 60, 127},  // 0.32 view pixels high, between two centres
      {416, 100, 2, 600, 66, 60},   // as wide
  };
  for (const Case& c : cases) {
    std::unique_ptr<PdfBitmap> page(PdfBitmap::create(200, 200, SkiaConfig::argb8888));
    ASSERT_NE(page, nullptr);
    page->erase(0xFFFFFFFFu);
    krskia::SkiaCanvas canvas(&page->bitmap());
    auto* holder = new SkiaPathHolder();
    holder->path.moveTo(c.x, c.y);
    holder->path.lineTo(c.x + c.w, c.y);
    holder->path.lineTo(c.x + c.w, c.y + c.h);
    holder->path.lineTo(c.x, c.y + c.h);
    holder->path.close();
    holder->bounds[0] = float(c.x), holder->bounds[1] = float(c.y);
    holder->bounds[2] = float(c.x + c.w), holder->bounds[3] = float(c.y + c.h);
    PdfPathItem item(holder);
    item.bounds[0] = c.x, item.bounds[1] = c.y, item.bounds[2] = c.w, item.bounds[3] = c.h;
    item.colour = 0;
    item.flags = kPathItemFill;
    const int32_t clip[4] = {c.x, c.y, c.w, c.h};
    ASSERT_TRUE(item.setClipRect(clip));
    PdfRenderContext ctx;
    ctx.setup(16, 100, 0, 0, krskia::SkiaIRect::make(0, 0, 200, 200), 0xFFFFFFFFu, 0xFF000000u, nullptr);
    ctx.canvas = &canvas;
    ctx.bitmap = &page->bitmap();
    item.draw(ctx);
    uint32_t darkest = 255;
    for (int32_t d = -1; d <= 1; ++d) {
      const uint32_t p = c.w < c.h ? page->getPixel(c.px + d, c.py) : page->getPixel(c.px, c.py + d);
      darkest = std::min(darkest, p & 0xFF);
    }
    EXPECT_LT(darkest, 128u) << c.w << "x" << c.h;
  }
}

TEST_F(PdfBitmapTest, ThumbnailSurfaceIsTwoPointOneTimesTheSize) {
  PdfThumbnailRenderer r;
  ASSERT_TRUE(r.resize(100, 50, 0xFFFFFFFFu, 0xFF000000u));
  EXPECT_EQ(r.width(), 210);
  EXPECT_EQ(r.height(), 105);
  EXPECT_EQ(r.bitmap()->getPixel(5, 5), 0u);  // transparent
  EXPECT_FALSE(r.resize(0, 50, 0xFFFFFFFFu, 0xFF000000u));
  EXPECT_EQ(r.bitmap(), nullptr);
}

TEST_F(PdfBitmapTest, ThumbnailRecolouringFollowsTheMode) {
  PdfThumbnailRenderer r;
  ASSERT_TRUE(r.resize(300, 300, 0xFFFFFFFFu, 0xFF000000u));
  // One item in mode 3: index 1 does not exist, nothing to recolour.
  PdfDisplayList one(300, 300);
  one.append(Square(0, 0, 40, 0x0000FF));
  EXPECT_EQ(r.dominantColour(&one, 3), 0xFFFFFFu);
  EXPECT_EQ(r.dominantColour(&one, 0), 0xFF0000FFu);
  // Three items in mode 10: the third item's corner lands on the origin.
  PdfDisplayList three(300, 300);
  three.append(Square(0, 0, 20, 0x0000FF));
  three.append(Square(100, 100, 20, 0x00FF00));
  three.append(Square(200, 120, 40, 0xFF0000));
  r.drawRecoloured(&three, 0x00FFFF, 10);
  EXPECT_EQ(three.item(0)->colour, 0x00FFFFu);
  EXPECT_EQ(three.item(1)->colour, 0x00FF00u);         // the second item keeps its colour
  EXPECT_EQ(r.bitmap()->getPixel(5, 5), 0xFFFFFF00u);  // at half scale from (0, 0)
  EXPECT_EQ(r.dominantColour(&three, 3), 0xFF00FF00u);
  EXPECT_EQ(r.dominantColour(nullptr, 3), 0xFFFFFFu);
}

}  // namespace

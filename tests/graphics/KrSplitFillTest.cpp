// Fills split over the worker thread: the same pixels as on one thread, the
// row split, the worker's reservation by one fill at a time, and the
// thread-use thresholds. Runs under ThreadSanitizer (label tsan).
#include <agg_ellipse.h>
#include <agg_path_storage.h>
#include <agg_scanline_p.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "common/context/KrThreadUse.h"
#include "common/context/WorkerThread.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrBrushFillDriver.h"
#include "graphics/fills/KrFillBand.h"
#include "graphics/fills/KrFillJob.h"
#include "graphics/fills/KrFillPipeline.h"
#include "graphics/sources/KrImageAccessor.h"
#include "graphics/raster/KrRasterContext.h"
#include "image/KrDib.h"
#include "tests/common/KrTestHeap.h"

namespace {

// What the test bands paint: one colour, or colours made per pixel.
struct BandPaint {
  // With generated set, PaintBand takes only the alpha from this colour; red, green and blue then
  // come from RampGenerator.
  agg::rgba8 colour;
  bool generated = false;
};

// Colours that change with x and y (a stand-in for a gradient brush).
struct RampGenerator {
  uint8_t alpha;
  // Each colour depends only on its pixel's position and the fixed alpha, never on earlier calls,
  // so a row gets the same colours whichever half generates it. The casts keep the low byte: px =
  // 100 gives red 300, stored as 44.
  bool generate(agg::rgba8* out, int x, int y, unsigned n) const {
    for (unsigned i = 0; i < n; ++i) {
      const int px = x + static_cast<int>(i);
      out[i] = agg::rgba8(static_cast<uint8_t>(px * 3), static_cast<uint8_t>(y * 5),
                          static_cast<uint8_t>((px + y) * 7), alpha);
    }
    return true;
  }
};

// A band as the fill drivers build them: its own scanline, allocator, mask
// buffer and generator over the shared sorted cells.
void PaintBand(const KrFillJob& job) {
  // Both halves can be in here at once. They share the paint, which is only read, and the context,
  // while everything used as scratch below is local to the call.
  const BandPaint& paint = *static_cast<const BandPaint*>(job.data);
  KrRasterContext& ctx = *job.painter;
  agg::scanline_p8 sl;
  // When the scanline cannot be prepared the band paints nothing, and no buffer has been allocated
  // yet.
  if (!KrPrepareScanline(ctx.m_rasterizer, sl)) return;
  if (paint.generated) {
    agg::span_allocator<agg::rgba8> alloc;
    RampGenerator gen{paint.colour.a};
    // The range is half open: endRow belongs to the next band, so neighbouring halves neither
    // overlap nor leave a gap.
    renderScanlinesGeneratedRange(ctx.m_rasterizer, sl, ctx.m_renderer, alloc, gen, job.firstRow,
                                  job.endRow);
    return;
  }
  // Allocated per band because two halves writing coverage into one buffer would corrupt each
  // other. It stays null when the renderer has no mask.
  uint8_t* mask = ctx.m_renderer.hasMask() ? KrAllocMaskBuffer(ctx.m_rasterizer) : nullptr;
  KrRenderRows(ctx.m_rasterizer, sl, ctx.m_renderer, paint.colour, job.firstRow, job.endRow, mask);
  KrFree(mask);
}

// Failure traces print these as numbers, from 0 for kRect to 5 for kOdd101, so inserting a shape
// in the middle renumbers the traces.
enum Shape { kRect, kEllipse, kStar, kSliver, kOffTop, kOdd101 };
struct Mode {
  uint8_t mix;
  uint32_t rop;
};

// Renders one shape into a freshly seeded target and hands back the raw bytes, so a test can
// compare a kSplitNever run with a kSplitAlways run. The split policy and split counter are static
// in KrFillJob and outlive a single render, which is why the policy is put back around each test.
class SplitFillTest : public KrTestHeap {
 protected:
  static constexpr int kW = 240, kH = 180;
  void SetUp() override {
    KrTestHeap::SetUp();
    KrFillJob::setSplitPolicy(KrFillJob::kSplitByPolicy);
  }
  void TearDown() override {
    KrFillJob::setSplitPolicy(KrFillJob::kSplitByPolicy);
    // The worker goes before the pools are released and before the base fixture tears down. Each
    // test that needs the worker therefore asks WorkerThread::instance for it again.
    KrDestroyWorker();
    KrAuxRelease();
    KrHeapReleaseMainPool();
    KrTestHeap::TearDown();
  }

  // One fill into a fresh target; answers pixels followed by the alpha plane.
  std::vector<uint8_t> render(Shape shape, const BandPaint& paint, Mode mode, bool alphaPlane,
                              bool mask, KrFillJob::SplitPolicy policy) {
    // No row range is set on this job, unlike the jobs that tests pass straight to runSplit. The
    // job lives on the stack and points at the caller's paint, so execute has to be finished with
    // both halves when it returns.
    return renderWith(shape, mode, alphaPlane, mask, policy, [&](KrRasterContext& ctx) {
      KrFillJob job;
      job.kind = KrFillJob::kGradient;
      job.data = &paint;
      job.runBand = &PaintBand;
      EXPECT_TRUE(KrFillJob::execute(ctx, job));
      EXPECT_EQ(job.done, 1u);
    });
  }

  // Sets up target, optional alpha plane, optional mask, modes and shape the same way for each
  // call, then lets paintShape do the fill. Two calls with equal arguments start from identical
  // bytes, so a difference in the result comes from the fill itself.
  template <class Paint>
  std::vector<uint8_t> renderWith(Shape shape, Mode mode, bool alphaPlane, bool mask,
                                  KrFillJob::SplitPolicy policy, Paint&& paintShape) {
    KrDib target;
    EXPECT_EQ(target.create(kW, kH, 16), 1);
    auto* px = reinterpret_cast<uint16_t*>(target.bits());
    // Neighbouring pixels get different starting values, so raster ops that read the destination,
    // and pixels painted in error, show up in the comparison. Pixel 1 starts as 0x1234 + 37 =
    // 0x1259.
    for (int i = 0; i < kW * kH; ++i) px[i] = static_cast<uint16_t>(0x1234 + i * 37);
    std::vector<uint8_t> alpha(static_cast<size_t>(kW) * kH);
    // Every third pixel starts at alpha 0 and the others at the low byte of their index: pixel 5
    // gets 5, pixel 6 gets 0.
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<uint8_t>(i % 3 == 0 ? 0 : i);
    std::vector<uint8_t> coverage(static_cast<size_t>(kW) * kH);
    // Low byte of i * 13, so i = 20 gives 260, stored as 4. As 13 is odd, 256 consecutive pixels
    // run through every coverage value from 0 to 255.
    for (size_t i = 0; i < coverage.size(); ++i) coverage[i] = static_cast<uint8_t>(i * 13);
    auto ctx = std::make_unique<KrRasterContext>();
    EXPECT_TRUE(ctx->attach(&target));
    if (alphaPlane) {
      ctx->m_view.alphaPlane = alpha.data();
      ctx->m_view.alphaStride = kW;
    }
    if (mask) {
      EXPECT_TRUE(ctx->m_renderer.setMask(coverage.data(), kW, kH));
    }
    ctx->m_writer.setMixMode(mode.mix);
    ctx->m_writer.setRasterOp(mode.rop);
    addShape(ctx->m_rasterizer, shape);
    KrFillJob::setSplitPolicy(policy);
    // The counter runs on across renders, so only its change during paintShape tells whether this
    // fill was split.
    const uint32_t splitsBefore = KrFillJob::splitCount();
    paintShape(*ctx);
    m_lastSplit = KrFillJob::splitCount() != splitsBefore;
    ctx->m_rasterizer.reset();
    // Rows are read as contiguous, 240 * 2 = 480 bytes each, which makes 86400 bytes of pixels.
    // With the alpha plane another 43200 follow.
    std::vector<uint8_t> out(target.bits(), target.bits() + kW * kH * 2);
    if (alphaPlane) out.insert(out.end(), alpha.begin(), alpha.end());
    // The context refers to the target, the alpha plane and the coverage, so it is dropped while
    // those are still alive.
    ctx.reset();
    return out;
  }

  static void addShape(KrCellRasterizer& ras, Shape shape) {
    agg::path_storage p;
    switch (shape) {
      case kRect:
        // Fractional edges give partly covered border pixels: the left edge at 10.5 covers half of
        // column 10, and the top at 7.25 covers three quarters of row 7.
        p.move_to(10.5, 7.25);
        p.line_to(230.75, 7.25);
        p.line_to(230.75, 170.5);
        p.line_to(10.5, 170.5);
        p.close_polygon();
        ras.addPath(p);
        return;
      case kEllipse: {
        agg::ellipse e(120.3, 90.7, 100.2, 80.9, 200);
        ras.addPath(e);
        return;
      }
      case kStar:  // self-intersecting: winding and even-odd differ
        p.move_to(120, 2);
        p.line_to(190, 178);
        p.line_to(5, 60);
        p.line_to(235, 60);
        p.line_to(50, 178);
        p.close_polygon();
        ras.addPath(p);
        return;
      case kSliver:
        // A thin diagonal wedge: each row holds a short span at a different x, and the shape runs
        // through nearly all 180 rows.
        p.move_to(0, 0.2);
        p.line_to(240, 179.3);
        p.line_to(238.5, 179.9);
        p.close_polygon();
        ras.addPath(p);
        return;
      case kOffTop:  // starts above the target: clipped rows
        // Vertices run from y = -60 to 120.5 and from x = -40 to 260, so the shape is cut at the
        // top and at both sides, and only rows 0 to 120 can be painted.
        p.move_to(-40, -60);
        p.line_to(260, -20);
        p.line_to(130, 120.5);
        p.close_polygon();
        ras.addPath(p);
        return;
      case kOdd101:  // exactly 101 rows
        // Whole-number edges from 30 to 131 fill rows 30 to 130, an odd count that cannot be
        // halved evenly.
        p.move_to(20, 30);
        p.line_to(200, 30);
        p.line_to(200, 131);
        p.line_to(20, 131);
        p.close_polygon();
        ras.addPath(p);
        return;
    }
  }

  // Overwritten by each renderWith call, so it must be read before the next render.
  bool m_lastSplit = false;
};

TEST_F(SplitFillTest, SplitGivesTheSamePixelsAsOneThread) {
  const BandPaint paints[] = {
      {agg::rgba8(200, 100, 50, 255), false},
      {agg::rgba8(20, 200, 150, 128), false},
      {agg::rgba8(0, 0, 0, 255), true},
      {agg::rgba8(0, 0, 0, 90), true},
  };
  // The first four entries vary the mix mode under a plain copy; the rest keep mix 13 and vary the
  // raster op.
  const Mode modes[] = {
      {13, KrPixelWriter565::kSrcCopy},    {7, KrPixelWriter565::kSrcCopy},
      {9, KrPixelWriter565::kSrcCopy},     {17, KrPixelWriter565::kSrcCopy},
      {13, KrPixelWriter565::kSrcInvert},  {13, KrPixelWriter565::kSrcAnd},
      {13, KrPixelWriter565::kBlackness},  {13, KrPixelWriter565::kDarker},
      {13, KrPixelWriter565::kMergePaint}, {13, 0x40660046},
  };
  // 6 shapes, 4 paints, 10 modes and 3 surfaces make 720 cases, each rendered twice.
  int splits = 0, cases = 0;
  for (Shape shape : {kRect, kEllipse, kStar, kSliver, kOffTop, kOdd101}) {
    for (const BandPaint& paint : paints) {
      for (const Mode& mode : modes) {
        // Surface 0 is the bare target, 1 adds the alpha plane and 2 adds the mask; the two are
        // never combined.
        for (int surface = 0; surface < 3; ++surface) {
          const bool alphaPlane = surface == 1, mask = surface == 2;
          SCOPED_TRACE(testing::Message() << "shape " << shape << " paint " << (&paint - paints)
                                          << " mix " << int(mode.mix) << " rop " << std::hex
                                          << mode.rop << " surface " << surface);
          const auto one = render(shape, paint, mode, alphaPlane, mask, KrFillJob::kSplitNever);
          // Guards the reference image: if this run had split too, the comparison would only set
          // one split fill against another.
          EXPECT_FALSE(m_lastSplit);
          const auto two = render(shape, paint, mode, alphaPlane, mask, KrFillJob::kSplitAlways);
          splits += m_lastSplit ? 1 : 0;
          ++cases;
          // Must stop the test on a mismatch, since memcmp reads one.size() bytes from both
          // buffers.
          ASSERT_EQ(one.size(), two.size());
          EXPECT_EQ(std::memcmp(one.data(), two.data(), one.size()), 0);
        }
      }
    }
  }
  // Every one of them really ran on two threads.
  EXPECT_EQ(splits, cases);
}

TEST_F(SplitFillTest, GradientAndPictureFillsSplitLikeOneThread) {
  // A 60 x 40 picture stretched over the target, sampled bilinearly.
  std::vector<uint16_t> picture(60 * 40);
  // Wraps at 16 bits, so i = 68 gives 66436, stored as 900, and adjacent picture pixels differ
  // strongly enough for sampling errors to show.
  for (int i = 0; i < 60 * 40; ++i)
    picture[static_cast<size_t>(i)] = static_cast<uint16_t>(i * 977);
  KrImageView view;
  // The 120 is the row stride in bytes: 60 pixels of 2 bytes.
  view.init(reinterpret_cast<uint8_t*>(picture.data()), 60, 40, 120, 16, nullptr, 0, 0, 60, 40);
  KrImageAccessor accessor(&view);
  // 60 * 4.0 = 240 and 40 * 4.5 = 180 fill the target exactly. The inverse maps a target position
  // back to the picture: (120, 90) becomes (30, 20).
  agg::trans_affine toPicture = agg::trans_affine_scaling(4.0, 4.5);
  toPicture.invert();
  const Mode modes[] = {{13, KrPixelWriter565::kSrcCopy},
                        {7, KrPixelWriter565::kSrcCopy},
                        {17, KrPixelWriter565::kSrcCopy},
                        {13, KrPixelWriter565::kSrcInvert},
                        {13, KrPixelWriter565::kDarker}};
  int splits = 0, cases = 0;
  // Fills 0 to 2 are the gradients and 3 is the picture. With 4 shapes, 5 modes and 3 surfaces
  // that makes 240 cases.
  for (int fill = 0; fill < 4; ++fill) {
    for (Shape shape : {kRect, kEllipse, kStar, kOdd101}) {
      for (const Mode& mode : modes) {
        for (int surface = 0; surface < 3; ++surface) {
          SCOPED_TRACE(testing::Message()
                       << "fill " << fill << " shape " << shape << " mix " << int(mode.mix)
                       << " rop " << std::hex << mode.rop << " surface " << surface);
          auto paint = [&](KrRasterContext& ctx) {
            if (fill == 3) {
              KrFillBand band;
              band.imageTransform = &toPicture;
              band.accessor = &accessor;
              band.destWidth = kW;
              band.destHeight = kH;
              // The scales are the forward ones, picture to target, while imageTransform above
              // holds the inverse.
              band.scaleX = 4.0;
              band.scaleY = 4.5;
              KrFillBand::execute(ctx, KrFillJob::kStretchedImage, band);
              ctx.m_rasterizer.reset();
              return;
            }
            // Linear, radial and rectangular two-colour gradients.
            const uint8_t kinds[3] = {2, 6, 7};
            KrBrush brush;
            // The picture fill has already returned, so fill is 0, 1 or 2 here and stays inside
            // kinds.
            brush.setTwoColorGradient(kinds[fill], 1, 0x2040F0, 0xF0C020, nullptr, nullptr);
            KrBrushFillDriver::Brush b;
            b.kind = brush.m_nKind;
            // Only a pointer is stored, so brush has to stay alive until fillOutline returns.
            b.source = &brush;
            agg::scanline_p8 sl;
            // renderWith sets the raster op on the writer only; the brush path also gets it
            // through the context's own field.
            ctx.m_nRasterOp = mode.rop;
            KrBrushFillDriver::fillOutline(ctx, b, sl, 3, 5, 236, 177, fill == 1);
          };
          const bool alphaPlane = surface == 1, mask = surface == 2;
          const auto one = renderWith(shape, mode, alphaPlane, mask, KrFillJob::kSplitNever, paint);
          const auto two =
              renderWith(shape, mode, alphaPlane, mask, KrFillJob::kSplitAlways, paint);
          // Has to come before the blank render below, which runs with kSplitNever and would clear
          // m_lastSplit.
          splits += m_lastSplit ? 1 : 0;
          ++cases;
          ASSERT_EQ(one.size(), two.size());
          EXPECT_EQ(std::memcmp(one.data(), two.data(), one.size()), 0);
          if (mode.mix == 13 && mode.rop == KrPixelWriter565::kSrcCopy) {
            // The fill really painted (equal blank targets would prove nothing).
            const auto blank = renderWith(shape, mode, alphaPlane, mask, KrFillJob::kSplitNever,
                                          [](KrRasterContext& ctx) { ctx.m_rasterizer.reset(); });
            EXPECT_NE(one, blank);
          }
        }
      }
    }
  }
  EXPECT_EQ(splits, cases);
}

// Records which rows each half ran and on which thread.
struct RowLog {
  // Atomic because both threads add to it. The arrays can be plain: slot 0 is written by the
  // worker and slot 1 by the calling thread, and the test reads them after runSplit has returned.
  std::atomic<int> runs{0};
  int32_t first[2] = {0, 0}, end[2] = {0, 0};
  bool onWorker[2] = {false, false};
};

void LogBand(const KrFillJob& job) {
  auto& log = *const_cast<RowLog*>(static_cast<const RowLog*>(job.data));
  // The result reads backwards: IsWorkerThread returns 0 when called on the worker thread.
  const bool worker = IsWorkerThread() == 0;
  const int slot = worker ? 0 : 1;
  log.first[slot] = job.firstRow;
  log.end[slot] = job.endRow;
  log.onWorker[slot] = worker;
  log.runs.fetch_add(1);
}

TEST_F(SplitFillTest, OddRowCountGivesTheLargerHalfToTheWorker) {
  WorkerThread* worker = WorkerThread::instance(true);
  ASSERT_NE(worker, nullptr);
  RowLog log;
  KrFillJob job;
  job.kind = KrFillJob::kPattern;
  job.firstRow = 10;
  job.endRow = 111;  // 101 rows
  job.data = &log;
  job.runBand = &LogBand;
  // Calling runSplit directly bypasses execute, so the rows come from the job itself. Of 101 rows
  // the worker takes 51, from 10 up to but not including 61.
  ASSERT_TRUE(KrFillJob::runSplit(worker, &job));
  EXPECT_EQ(job.done, 1u);
  EXPECT_EQ(log.runs.load(), 2);
  EXPECT_TRUE(log.onWorker[0]);
  EXPECT_EQ(log.first[0], 10);
  EXPECT_EQ(log.end[0], 61);  // 51 rows on the worker
  EXPECT_EQ(log.first[1], 61);
  EXPECT_EQ(log.end[1], 111);  // the last 50 here
  // The worker is idle again and kept for the next fill (waited, not stopped).
  EXPECT_FALSE(worker->isJobActive());
  EXPECT_TRUE(worker->testFlags(WorkerThread::kCreated));
  // Kinds other than the four bands are not split and run nothing.
  KrFillJob other = job;
  // run still returns the address of done for an unknown kind, so the pointer does not tell
  // whether anything was painted; done staying 0 does.
  other.kind = 7;
  other.done = 0;
  EXPECT_FALSE(KrFillJob::runSplit(worker, &other));
  EXPECT_EQ(KrFillJob::run(&other), &other.done);
  EXPECT_EQ(other.done, 0u);
}

void ThrowingBand(const KrFillJob& job) {
  // Only the caller's half throws. If the exception left runSplit early, the worker could still be
  // using job and log, which live on the test's stack.
  if (IsWorkerThread() != 0) throw std::bad_alloc();  // the calling thread's half
  auto& log = *const_cast<RowLog*>(static_cast<const RowLog*>(job.data));
  log.runs.fetch_add(1);
}

TEST_F(SplitFillTest, AFailingHalfNeverUnwindsPastTheWait) {
  WorkerThread* worker = WorkerThread::instance(true);
  ASSERT_NE(worker, nullptr);
  RowLog log;
  KrFillJob job;
  job.kind = KrFillJob::kTiledImage;
  job.firstRow = 0;
  job.endRow = 40;
  job.data = &log;
  job.runBand = &ThrowingBand;
  // The call still reports a split although one half threw: true means the worker took its share,
  // not that both halves succeeded.
  EXPECT_TRUE(KrFillJob::runSplit(worker, &job));
  EXPECT_EQ(log.runs.load(), 1);  // the worker's half ran and was waited for
  EXPECT_FALSE(worker->isJobActive());
}

// Marks the rows it ran; a row marked twice or never is a lost or doubled half.
struct RowMarks {
  // Atomics can be neither copied nor moved, so the vector gets its full size in the constructor
  // and cannot grow later. The counts start at zero.
  std::vector<std::atomic<int>> rows;
  explicit RowMarks(size_t n) : rows(n) {}
};

void MarkBand(const KrFillJob& job) {
  // Row numbers index the vector directly, so the job's range must lie within 0 and the size given
  // to RowMarks.
  auto& marks = *const_cast<RowMarks*>(static_cast<const RowMarks*>(job.data));
  for (int32_t y = job.firstRow; y < job.endRow; ++y)
    marks.rows[static_cast<size_t>(y)].fetch_add(1);
}

TEST_F(SplitFillTest, TwoCallersNeverLoseAHalf) {
  WorkerThread* worker = WorkerThread::instance(true);
  ASSERT_NE(worker, nullptr);
  // Bring the thread up first: the racing callers then touch no heap.
  RowMarks warm(4);
  KrFillJob w;
  w.kind = KrFillJob::kGradient;
  w.endRow = 4;
  w.data = &warm;
  w.runBand = &MarkBand;
  ASSERT_TRUE(KrFillJob::runSplit(worker, &w));
  constexpr int kRounds = 200;
  constexpr int kRows = 64;
  std::atomic<int> split{0}, whole{0}, bad{0};
  // Runs on two threads at once. Marks and job are local to each round, so the callers compete for
  // nothing but the worker.
  auto caller = [&] {
    for (int round = 0; round < kRounds; ++round) {
      RowMarks marks(kRows);
      KrFillJob job;
      job.kind = KrFillJob::kGradient;
      job.firstRow = 0;
      job.endRow = kRows;
      job.data = &marks;
      job.runBand = &MarkBand;
      // True means both halves are done, so the marks can be checked at once. False means nothing
      // was run, and running the whole job here cannot mark a row twice.
      if (KrFillJob::runSplit(worker, &job)) {
        split.fetch_add(1);
      } else {
        KrFillJob::run(&job);  // the loser runs its whole fill itself
        whole.fetch_add(1);
      }
      for (auto& r : marks.rows) {
        if (r.load() != 1) bad.fetch_add(1);
      }
    }
  };
  std::thread a(caller), b(caller);
  a.join();
  b.join();
  EXPECT_EQ(bad.load(), 0);
  // Each of the 400 rounds ends in exactly one of the two ways. Only split must be above zero,
  // because the callers may happen never to collide.
  EXPECT_EQ(split.load() + whole.load(), 2 * kRounds);
  EXPECT_GT(split.load(), 0);
  EXPECT_FALSE(worker->isJobActive());
}

TEST(KrThreadUseTest, ThresholdsByKind) {
  // Many rows come in pairs around a limit: for kind 1, 320 x 320 = 102400 passes and 300 x 340 =
  // 102000 does not. In the last row 65536 x 65536 is 2^32, which would become 0 in 32 bits and
  // wrongly fall below the limit.
  struct Case {
    int32_t cores, kind, a, b, sub;
    bool expect;
  } cases[] = {
      {1, 1, 1000, 1000, 0, false},  // one core: never
      {4, 0, 1000, 1000, 0, false},
      {4, 17, 1000, 1000, 0, false},
      {4, 1, 320, 320, 0, true},
      {4, 1, 300, 340, 0, false},
      {4, 3, 116, 100, 0, true},
      {4, 3, 115, 100, 0, false},
      {4, 14, 11501, 1, 0, true},
      {4, 4, 50001, 1, 0, true},
      {4, 4, 50000, 1, 0, false},
      {4, 5, 20001, 1, 0, true},
      {4, 6, 81801, 1, 0, true},
      {4, 6, 81800, 1, 0, false},
      {4, 7, 35001, 1, 1, true},
      {4, 7, 99999, 9, 3, false},
      {4, 8, 10001, 1, 4, true},
      {4, 8, 10000, 99, 4, false},
      {4, 8, 100, 101, 0x106, true},  // sub-kinds compare as bytes: 6
      {4, 8, 99999, 99, 17, false},
      {4, 9, 12000, 11001, 0, true},
      {4, 9, 12000, 11000, 0, false},
      {4, 11, 5, 601, 0, true},
      {4, 11, 91, 401, 1, true},
      {4, 11, 90, 401, 1, false},
      {4, 12, 21, 501, 2, true},
      {4, 15, 17001, 9, 0, true},
      {4, 15, 17001, 9, 1, false},
      {4, 16, 11, 10, 0, true},
      // Areas beyond 32 bits do not wrap negative.
      {4, 1, 70000, 70000, 0, true},
      {4, 10, 65536, 65536, 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KrUseThreadsForCores(c.cores, c.kind, c.a, c.b, c.sub), c.expect)
        << c.kind << " " << c.a << "x" << c.b << " sub " << c.sub << " cores " << c.cores;
  }
}

}  // namespace

// KrFillJob: one band of a gradient, stretched-image, tiled-image or pattern
// fill. A large fill is split once by rows: the first (larger) half runs on
// the engine's worker thread, the second on the calling thread, which then
// waits for the worker. Both halves read the same painter, sorted scan
// converter and band record and write disjoint rows of the target; each
// builds its own scanline, span allocator and generator inside `runBand`.
//
// Band code never throws past KrFillJob::run: a half that runs out of memory
// draws less, but the other half is always waited for.
#pragma once

#include <cstdint>

class KrRasterContext;
class WorkerThread;
struct KrFillBand;

struct KrFillJob {
  enum Kind : uint8_t { kGradient = 3, kStretchedImage = 4, kTiledImage = 5, kPattern = 6 };
  // How band execution decides on a split (tests and benchmarks pin it).
  enum SplitPolicy : int8_t { kSplitByPolicy = 0, kSplitNever = 1, kSplitAlways = 2 };

  uint8_t kind = 0;
  uint32_t done = 0;
  int32_t firstRow = 0;
  int32_t endRow = 0;                  // exclusive
  KrRasterContext* painter = nullptr;  // borrowed
  // What the band reads besides the head (gradient transform, colour table
  // with its length, sources); shared read-only by both halves.
  const KrFillBand* band = nullptr;
  const void* data = nullptr;  // a band function's own read-only record
  // Renders rows firstRow..endRow of the painter's sorted scan converter.
  // Must not throw; run() still catches anything that does.
  void (*runBand)(const KrFillJob& job) = nullptr;

  // Runs the band and answers &done (done set to 1); kinds other than 3..6
  // or a job without a band function run nothing and leave done unchanged.
  static uint32_t* run(KrFillJob* job);
  // The split callback handed to CallIfSet: copies the job twice and runs
  // the halves. False (nothing ran; the caller runs the whole job) for other
  // kinds, when the worker is held by another fill, or cannot start.
  static bool runSplit(WorkerThread* worker, KrFillJob* job);
  static bool runHalves(WorkerThread* worker, KrFillJob* job, KrFillJob* first, KrFillJob* second);

  // Band execution: rows from the painter's scan converter (nothing runs
  // without cells); split over two threads when KrUseThreadsFor allows it
  // for the job's kind, width and rows and an idle worker can be had,
  // otherwise the whole job runs here. True when the band ran.
  static bool execute(KrRasterContext& ctx, KrFillJob& job);

  static void setSplitPolicy(SplitPolicy policy);
  static SplitPolicy splitPolicy();
  // Number of fills that ran split since start-up (for tests).
  static uint32_t splitCount();
};

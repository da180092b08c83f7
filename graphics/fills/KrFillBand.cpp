/*
 * Routes a fill band to the renderer for its kind. A driver calls execute, which wraps the band in
 * a job and installs RunBandOf; the job code calls that back with a row range, and run picks the
 * renderer.
 */
#include "graphics/fills/KrFillBand.h"

#include "graphics/fills/KrGradientFill.h"
#include "graphics/fills/KrImageFill.h"
#include "graphics/fills/KrImageJob.h"
#include "graphics/fills/KrPatternFill.h"
#include "graphics/raster/KrRasterContext.h"

bool KrFillBand::run(const KrFillJob& job, const KrFillBand& band) {
  switch (job.kind) {
    case KrFillJob::kGradient:
      KrGradientFill::runBand(job, band);
      return true;
    case KrFillJob::kStretchedImage:
      if (band.imageFlags & 4) {
        renderImageJobPerspective(job, band);
      } else {
        renderImageJob(job, band);
      }
      return true;
    case KrFillJob::kTiledImage:
      KrImageFill::runBand(job, band);
      return true;
    case KrFillJob::kPattern:
      KrPatternFill::runBand(job, band);
      return true;
    default:
      return false;
  }
}

namespace {

void RunBandOf(const KrFillJob& job) {
  if (job.band != nullptr) KrFillBand::run(job, *job.band);
}

}  // namespace

void KrFillBand::execute(KrRasterContext& ctx, uint8_t kind, const KrFillBand& band) {
  KrFillJob job;
  job.kind = kind;
  // Only the address is kept, so the band must outlive the job; it does, because a split fill
  // waits for its worker before returning.
  job.band = &band;
  job.runBand = &RunBandOf;
  KrFillJob::execute(ctx, job);
}

// KrImageFill: the band worker of tiled-image brushes
// (the tiled family of the image span generator; the repeat family in draft
// quality).
#pragma once

struct KrFillJob;
struct KrFillBand;

class KrImageFill {
 public:
  static void runBand(const KrFillJob& job, const KrFillBand& band);
};

// KrPatternFill: the band worker of pattern brushes (an RGB565 pattern
// repeated from the pattern origin).
#pragma once

struct KrFillJob;
struct KrFillBand;

class KrPatternFill {
 public:
  static void runBand(const KrFillJob& job, const KrFillBand& band);
};

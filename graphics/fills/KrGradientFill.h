// KrGradientFill: the gradient band worker. Builds the gradient function of
// the gradient kind, the generator over it and renders the band's rows.
#pragma once

struct KrFillJob;
struct KrFillBand;

class KrGradientFill {
 public:
  static void runBand(const KrFillJob& job, const KrFillBand& band);
};

// The image job runners: one band of a stretched-image job (destination
// rectangle already in the painter's scan converter) drawn with the image
// span generator, smooth or nearest by the painter's draft-quality flag.
// renderImageJob maps through an affine transform, renderImageJobPerspective
// through a projective one (always the transformed sampling kinds).
#pragma once

struct KrFillJob;
struct KrFillBand;

void renderImageJob(const KrFillJob& job, const KrFillBand& band);
void renderImageJobPerspective(const KrFillJob& job, const KrFillBand& band);

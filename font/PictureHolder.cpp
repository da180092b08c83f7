/*
 * Keeps one owned KrDib and edits it in place or replaces it. Replacement goes through take, which
 * frees the old picture; setCopy and the emptying branches of scale and crop rely on that.
 * Emptying the holder counts as success there and answers 1. repeat leaves the held picture alone:
 * it reads the two repeat factors and writes to the caller's target.
 */
#include "font/PictureHolder.h"

#include <cfloat>
#include <cmath>

#include "image/KrDib.h"

namespace {

// The largest side a scaled fill picture may take.
constexpr double kMaxSide = 32767;

}  // namespace

PictureHolder::~PictureHolder() { delete m_pImage; }

void PictureHolder::take(KrDib* image) {
  // Without this test, taking the image already held would delete the picture about to be kept.
  if (image == m_pImage) return;
  delete m_pImage;
  m_pImage = image;
}

int32_t PictureHolder::repeat(const KrDib* source, KrDib* target) const {
  if (source == nullptr || target == nullptr || source == target || source->dib() == nullptr) {
    return 0;
  }
  if (source->bitCount() != 8 || (source->dib()->biClrImportant & KrDib::kDibIsMask) == 0) return 0;
  if (target->copy(source, 0, 1) != 1) return 0;
  if (repeatX <= 1 && repeatY <= 1) return target->copy(source, 0, 1) == 1 ? 1 : 0;
  int32_t w = 0, h = 0;
  source->size(&w, &h);
  const int64_t nw = repeatX > 1 ? int64_t(w) * repeatX : w;
  const int64_t nh = repeatY > 1 ? int64_t(h) * repeatY : h;
  // The products are 64-bit, so a large factor cannot wrap past this limit: 20000 wide repeated
  // twice is 40000 and is refused.
  if (nw > kMaxSide || nh > kMaxSide) return 0;
  KrDib* work = KrDibNew();
  if (work == nullptr) return 0;
  int32_t ok = work->copy(source, 0, 1) == 1;
  // Across first, then down.
  if (ok && repeatX > 1) ok = work->scaleTo(int32_t(nw), h) == 1;
  if (ok && repeatY > 1) ok = work->scaleTo(int32_t(nw), int32_t(nh)) == 1;
  if (ok) ok = target->copy(work, 0, 1) == 1;
  delete work;
  return ok ? 1 : 0;
}

bool PictureHolder::setCopy(const KrDib* image) {
  if (image == nullptr || image->dib() == nullptr) return false;
  KrDib* copy = KrDibNew();
  if (copy == nullptr) return false;
  // The old image is released only after the copy succeeds, so image may be the held picture
  // itself.
  if (copy->copy(image, 0, 1) != 1) {
    delete copy;
    return false;
  }
  take(copy);
  return true;
}

int32_t PictureHolder::scale(double fx, double fy) {
  if (!std::isfinite(fx) || !std::isfinite(fy)) return 0;
  // Tested before the empty-holder check, so a zero factor answers 1 even with nothing held.
  if (std::fabs(fx) < DBL_EPSILON || std::fabs(fy) < DBL_EPSILON) {
    take(nullptr);
    return 1;
  }
  if (m_pImage == nullptr || m_pImage->dib() == nullptr) return 0;
  int32_t w = 0, h = 0;
  m_pImage->size(&w, &h);
  // Rounding up keeps a thin picture: width 3 by 0.1 is 0.3, which becomes 1.
  const double nw = std::ceil(std::fabs(fx) * w), nh = std::ceil(std::fabs(fy) * h);
  if (nw < 1 || nh < 1 || nw > kMaxSide || nh > kMaxSide) return 0;
  if (m_pImage->scaleTo(int32_t(nw), int32_t(nh)) != 1) return 0;
  if (fx < 0 || fy < 0) m_pImage->flip(fy < 0 ? 1 : 0, fx < 0 ? 1 : 0);
  return 1;
}

int32_t PictureHolder::crop(double left, double right, double top, double bottom) {
  if (m_pImage == nullptr || m_pImage->dib() == nullptr) return 0;
  if (!(left >= 0 && right >= 0 && top >= 0 && bottom >= 0)) return 0;  // also NaN
  if (!(right >= left && bottom >= top) || !std::isfinite(right) || !std::isfinite(bottom)) {
    return 0;
  }
  int32_t w = 0, h = 0;
  m_pImage->size(&w, &h);
  if (w > 0 && h > 0 &&
      (std::trunc((right - left) * w) == 0 || std::trunc((bottom - top) * h) == 0)) {
    take(nullptr);
    return 1;
  }
  // The far edges are passed as the share to cut off: right 0.75 becomes 0.25.
  return m_pImage->cropByFractions(left, 1 - right, top, 1 - bottom);
}

int32_t PictureHolder::adjust(const KrPictureAdjustments& adjustments) {
  if (m_pImage == nullptr) return 0;
  return adjustments.apply(m_pImage);
}

PictureMeasure::PictureMeasure(const PictureMeasureSource* s, int32_t k)
    : source(s), key(k), value(s != nullptr ? s->valueFor(k) : 0.0) {}

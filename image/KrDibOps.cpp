// The image operations of KrDib that change or produce pixels: a careful
// layer over the converters, scalers, rotators and blitters of this folder
// that picks the routine for the bit count, keeps the mask in step with the
// image and keeps ownership straight.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "image/KrBitmapTransformer.h"
#include "image/KrDib.h"
#include "image/KrDibBlit.h"
#include "image/DibAlloc.h"
#include "image/DibFill.h"
#include "image/KrPixelFormat.h"
#include "image/KrDibPixels_p.h"
#include "image/KrDibResample.h"
#include "image/KrDibRotate.h"
#include "image/KrDibScale.h"
#include "image/KrDibShear.h"
#include "image/KrPictureRecords.h"

namespace {

// An 8-bit picture whose palette is the grey ramp reads the same as levels.
bool HasGreyPalette(const KrBitmapInfoHeader* dib) {
  // From 257 up the word is a record handle rather than flags, so its mask bit means nothing
  // there.
  if (dib->biClrImportant & KrDib::kDibIsMask && dib->biClrImportant < 257) return true;
  // A shorter palette cannot hold the whole ramp, and the loop below would read past its end.
  if (DibPaletteEntries(dib) < 256) return false;
  const uint8_t* pal = DibPalette(dib);
  for (int i = 0; i < 256; ++i) {
    if (pal[4 * i] != i || pal[4 * i + 1] != i || pal[4 * i + 2] != i) return false;
  }
  return true;
}

// The bounding size of a width x height rectangle turned by the angle about
// its centre, in whole pixels as the shears make it (a hair of rounding
// noise does not lose one).
void TurnedSize(int32_t width, int32_t height, double degrees, int32_t* w, int32_t* h) {
  // For 100 x 50 at 90 degrees the cosine is nearly 0 and the sine 1, giving 50 x 100. At 45
  // degrees both sides are about 106.07, so 106.
  const double r = degrees * (3.14159265358979323846 / 180.0);
  const double c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
  *w = KrClampToInt32(width * c + height * s + 1e-9);
  *h = KrClampToInt32(width * s + height * c + 1e-9);
}

// The bounding size of the rectangle sheared about its centre, each angle
// (whole degrees) in radians the shear factor of the other coordinate.
void ShearedSize(int32_t width, int32_t height, int32_t angleX, int32_t angleY, int32_t* w,
                 int32_t* h) {
  // The radians themselves are the factor, not the tangent: 100 x 50 with angleX 30 has kx 0.5236,
  // so the width grows by 26.18 to 126.
  const double kx = std::fabs(angleX * (3.14159265358979323846 / 180.0));
  const double ky = std::fabs(angleY * (3.14159265358979323846 / 180.0));
  *w = KrClampToInt32(width + height * kx + 1e-9);
  *h = KrClampToInt32(height + width * ky + 1e-9);
}

// A 16-bit copy of a picture of another depth (palette, 24 bits), or null.
KrBitmapInfoHeader* To16(const KrBitmapInfoHeader* dib) {
  // The caller frees the copy with KrFree. No mask takes part in the conversion.
  KrBitmapInfoHeader* out = DibAlloc(dib->biWidth, dib->biHeight, 16);
  if (out) DibBlitToSurface(out, nullptr, 0, 0, dib, nullptr, 0, 0, dib->biWidth, dib->biHeight, 1);
  return out;
}

// The whole of `dib` drawn centred into `out` under the transformer's turn or
// shear, then its mask the same way into out's mask, or (without one) the
// landing rectangle filled opaque there, so the corners uncovered stay
// transparent.
void DrawCentred(KrBitmapTransformer& transformer, KrDib* out, KrBitmapInfoHeader* dib,
                 KrBitmapInfoHeader* mask, int32_t newW, int32_t newH, int32_t W, int32_t H) {
  // The turn or shear must already be set on the transformer, and it is left pointing at out's
  // mask when there is one.
  transformer.setTarget(out->dib());
  // The offsets may be negative, because the rectangle is placed unturned: 100 x 50 going into 50
  // x 100 starts at x -25, y 25, and the turn about its centre brings it inside.
  const int32_t x = (newW - W) / 2, y = (newH - H) / 2;
  transformer.drawBlt(x, y, W, H, dib, 0, 0, W, H, -1, 0xCC0020, 0);
  if (!out->maskDib()) return;
  transformer.setTarget(out->maskDib());
  if (mask) {
    transformer.drawBlt(x, y, W, H, mask, 0, 0, W, H, -1, 0xCC0020, 0);
  } else {
    transformer.fillRect(x, y, x + W, y + H, 0xFF, 0xFF, 0xFF, 0xFF, 0);
  }
}

}  // namespace

KrDib* KrDibNew() {
  // A failed allocation becomes null here, so callers test the pointer and need no handler of
  // their own.
  try {
    return new KrDib();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void KrDibScaleMemo::clear() {
  KrDibFreeBlock(&image);
  KrDibFreeBlock(&mask);
  width = height = 0;
}

int KrDib::scaleTo(int32_t width, int32_t height, KrDibScaleMemo* memo) {
  // Pictures on the host heap and borrowed blocks are refused, as this method replaces the blocks
  // with engine-heap ones. Everything new is built before setDib, so a failure leaves the picture
  // as it was.
  if (!m_pDib || m_bHostHeap || (m_nFlags & kDibBorrowed) || width < 1 || height < 1) return 0;
  if (m_pDib->biWidth == width && m_pDib->biHeight == height) return 1;
  // Read before the blocks are exchanged and set again afterwards, so the adopt flag survives
  // whatever setDib and setMaskDib do to the flags.
  const uint8_t adopt = m_nFlags & kAdoptMask;
  // Only the size and the presence of a mask are compared, not the pixels, so a memo must be used
  // for one source picture only.
  if (memo != nullptr && !memo->empty() && memo->width == width && memo->height == height &&
      (memo->mask != nullptr) == (m_pMask != nullptr)) {
    // The memo keeps its blocks for the next call; the picture gets duplicates of its own.
    KrBitmapInfoHeader* scaled = KrDibDuplicateBlock(this, memo->image, 0);
    KrBitmapInfoHeader* mask = m_pMask ? KrDibDuplicateBlock(this, memo->mask, 0) : nullptr;
    if (!scaled || (m_pMask && !mask)) {
      KrDibFreeBlock(&scaled);
      KrDibFreeBlock(&mask);
      return 0;
    }
    setDib(scaled);
    setMaskDib(mask);
    m_nFlags |= adopt;
    return 1;
  }
  const int32_t bits = m_pDib->biBitCount;
  KrBitmapInfoHeader* scaled = nullptr;
  if (bits == 8 && HasGreyPalette(m_pDib)) {
    // Levels (masks, grey pictures) through the tent filter, palette kept.
    scaled = DibResampleGreyAll(m_pDib, width, height);
    // The grey test has established 256 entries for a picture that is no mask, so 1024 bytes can
    // be read. A mask block needs no palette, its flag says that it holds levels.
    if (scaled && !(m_pDib->biClrImportant & kDibIsMask)) {
      std::memcpy(DibPalette(scaled), DibPalette(m_pDib), 1024);
    }
  } else if (bits >= 8) {
    // Indices of a coloured palette cannot be interpolated: such 8-bit
    // pictures become 16-bit ones, like every deeper picture.
    scaled = DibScale(m_pDib, width, height);
  } else {
    // Pictures of 1 and 4 bits are not scaled here; the caller gets 0 and an unchanged picture.
    return 0;
  }
  if (!scaled) return 0;
  // The mask flag describes 8-bit levels, so it is dropped when the scaled block has another
  // depth.
  scaled->biClrImportant = DibCarriedFlags(m_pDib) & (scaled->biBitCount == 8 ? ~0u : ~kDibIsMask);
  KrBitmapInfoHeader* mask = nullptr;
  if (m_pMask) {
    mask = DibResampleGreyAll(m_pMask, width, height);
    if (!mask) {
      KrFree(scaled);
      return 0;
    }
    mask->biClrImportant = kDibIsMask;
  }
  // A memo already filled for another size is left alone. It needs copies because the picture
  // takes over the scaled blocks below.
  if (memo != nullptr && memo->empty()) {
    // Kept only whole: a memo without the mask would give another picture.
    memo->image = KrDibDuplicateBlock(nullptr, scaled, 0);
    memo->mask = mask ? KrDibDuplicateBlock(nullptr, mask, 0) : nullptr;
    if (memo->image && (!mask || memo->mask)) {
      memo->width = width, memo->height = height;
    } else {
      // A failed memo costs only the shortcut next time; the scaling itself still succeeds.
      memo->clear();
    }
  }
  setDib(scaled);
  setMaskDib(mask);
  m_nFlags |= adopt;
  return 1;
}

int KrDib::scaledCopyInto(int32_t width, int32_t height, KrDib* target) const {
  if (!m_pDib || !target || target->m_bHostHeap || width < 1 || height < 1) return 0;
  KrBitmapInfoHeader* image = nullptr;
  KrBitmapInfoHeader* mask = nullptr;
  if (m_pDib->biWidth == width && m_pDib->biHeight == height) {
    // At equal size nothing is resampled, so the pixels and the bit count are not put through a
    // scaler.
    return target->copy(this, 0, 1);
  }
  if (m_pMask) {
    ScaleResult result;
    // Colour and mask are scaled in one call, and takeMask moves the mask out of the result, which
    // would otherwise keep it.
    image = DibResampleColor(&result, m_pDib, width, height, 0, 0, 0, 0, m_pMask);
    mask = result.takeMask();
  } else {
    image = DibScale(m_pDib, width, height);
  }
  // The target is touched only after both blocks exist, so a failure here leaves its old picture
  // in place.
  if (!image || (m_pMask && !mask)) {
    KrFree(image);
    KrFree(mask);
    return 0;
  }
  target->attach(image, 0);
  target->setMaskDib(mask);
  return 1;
}

// The caller owns the returned picture and deletes it; null means that an allocation or the
// scaling failed.
KrDib* KrDib::clone(int32_t width, int32_t height) const {
  KrDib* copy = KrDibNew();
  if (!copy) return nullptr;
  if (!scaledCopyInto(width, height, copy)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

// The rectangle may reach beyond the picture, which then grows by a transparent border. The old
// blocks are replaced at the very end, so a failed crop keeps the picture.
int KrDib::crop(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!m_pDib) return 0;
  m_nStatus = kStatusOk;
  const int32_t W = m_pDib->biWidth, H = m_pDib->biHeight;
  if (left == 0 && top == 0 && right == W && bottom == H) return 1;
  // An empty or reversed rectangle counts as success and changes nothing.
  if (left >= right || top >= bottom) return 1;
  const bool outside = left < 0 || top < 0 || right > W || bottom > H;
  // The sides are taken in 64 bits, because a left of -10 with a right of 2147483647 would
  // overflow a 32-bit difference.
  const int64_t nw64 = static_cast<int64_t>(right) - left, nh64 = static_cast<int64_t>(bottom) - top;
  if (nw64 > INT32_MAX || nh64 > INT32_MAX) {
    m_nStatus = kStatusNoMemory;
    return 0;
  }
  const int32_t nw = static_cast<int32_t>(nw64), nh = static_cast<int32_t>(nh64);
  // The intersection in old coordinates and its place in the new picture.
  const int32_t il = std::max(left, 0), it = std::max(top, 0);
  const int32_t ir = std::min(right, W), ib = std::min(bottom, H);
  // For a picture 100 wide cropped from -20 to 50, nw is 70, il is 0, ir is 50 and px is 20: the
  // fifty old columns land in new columns 20 to 69.
  const int32_t px = il - left, py = it - top;
  // False when the rectangle lies wholly beside the picture; the result is then all border.
  const bool meets = il < ir && it < ib;
  const int32_t bits = m_pDib->biBitCount;
  // Palette pictures keep their depth, while anything deeper comes out with 16 bits.
  KrBitmapInfoHeader* out = DibAlloc(nw, nh, bits <= 8 ? bits : 16);
  if (!out) {
    m_nStatus = kStatusNoMemory;
    return 0;
  }
  if (bits <= 8) {
    // The limit keeps a source palette with surplus entries from running over the new block's
    // palette.
    const int32_t entries = std::min(DibPaletteEntries(m_pDib), 1 << bits);
    std::memcpy(DibPalette(out), DibPalette(m_pDib), static_cast<size_t>(entries) * 4);
    // Border pixels get index 0, whatever colour that is; the mask is what hides them.
    if (outside) std::memset(DibPixels(out), 0, out->biSizeImage);
    for (int32_t y = it; meets && y < ib; ++y) {
      const uint8_t* s = DibRow(m_pDib, y);
      uint8_t* d = DibRow(out, py + y - it);
      if (bits == 8) {
        std::memcpy(d + px, s + il, static_cast<size_t>(ir - il));
        continue;
      }
      for (int32_t x = il; x < ir; ++x) {
        const int32_t tx = px + x - il;
        if (bits == 4) {
          // Even columns sit in the high half of the byte. Old column 3 is the low half of byte 1;
          // moved to new column 0 it goes into the high half of byte 0, the other half being kept.
          const uint32_t v = (x & 1) ? s[x / 2] & 0x0F : s[x / 2] >> 4;
          d[tx / 2] = static_cast<uint8_t>((tx & 1) ? (d[tx / 2] & 0xF0) | v : (d[tx / 2] & 0x0F) | v << 4);
        } else {
          // The leftmost pixel is the top bit: column 10 is in byte 1, shifted right by 5.
          const uint32_t v = (s[x / 8] >> (7 - (x & 7))) & 1;
          const uint8_t bit = static_cast<uint8_t>(0x80 >> (tx & 7));
          d[tx / 8] = static_cast<uint8_t>(v ? d[tx / 8] | bit : d[tx / 8] & ~bit);
        }
      }
    }
  } else {
    if (outside) DibFill16(out, 0xFFFFFF, 255, 1);
    if (meets) DibBlitToSurface(out, nullptr, px, py, m_pDib, nullptr, il, it, ir - il, ib - it, 1);
  }
  KrBitmapInfoHeader* mask = nullptr;
  // A border needs a mask even if the picture had none; then the part that meets the old picture
  // is filled opaque.
  if (m_pMask || outside) {
    mask = DibAllocLevelPlane(nw, nh, 0);
    // Losing an existing mask fails the crop, but a picture that had none is still cropped when
    // the plane for its border cannot be allocated.
    if (!mask && m_pMask) {
      KrFree(out);
      m_nStatus = kStatusNoMemory;
      return 0;
    }
    if (mask && meets) {
      if (m_pMask) {
        DibCopyRect8(mask, px, py, m_pMask, il, it, ir - il, ib - it);
      } else {
        DibFillRectBlend(mask, px, py, ir - il, ib - it, 0xFFFFFF, 255);
      }
    }
  }
  setDib(out);
  setMaskDib(mask);
  return 1;
}

// The arguments run left, right, top, bottom, unlike those of crop. They are shares of the
// picture's sides to cut away, and negative ones add a border.
int KrDib::cropByFractions(double left, double right, double top, double bottom) {
  if (!m_pDib) return 0;
  m_nStatus = kStatusOk;
  if (left == 0 && right == 0 && top == 0 && bottom == 0) return 1;
  const double keepW = 1 - left - right, keepH = 1 - top - bottom;
  // Written as a negated comparison so that a NaN also ends here. The return value is still 1;
  // only the status tells the caller that nothing was cropped.
  if (!(keepW > 0) || !(keepH > 0)) {
    // Nothing would be left: the picture stays as it is.
    m_nStatus = kStatusUndecodable;
    return 1;
  }
  const double W = m_pDib->biWidth, H = m_pDib->biHeight;
  // With W 200, left 0.25 and right 0.125, keepW is 0.625, x is 50 and the kept width 125, so r is
  // 175.
  const int32_t x = KrClampToInt32(W * left), y = KrClampToInt32(H * top);
  // Each term fits in 32 bits after clamping but their sum may not, hence the 64-bit addition.
  const int64_t r = static_cast<int64_t>(x) + KrClampToInt32(W * keepW);
  const int64_t b = static_cast<int64_t>(y) + KrClampToInt32(H * keepH);
  if (r > INT32_MAX || b > INT32_MAX) {
    m_nStatus = kStatusNoMemory;
    return 0;
  }
  return crop(x, y, static_cast<int32_t>(r), static_cast<int32_t>(b));
}

// The picture itself is not changed; the caller owns the new one. The transformer is tried first,
// then a plain copy for no turn, then the shears.
KrDib* KrDib::rotate(int32_t degrees) const {
  if (!m_pDib) return nullptr;
  // One turn either way is the same turn; angles above 315 are the small
  // negative ones.
  int32_t angle = degrees % 360;
  // For example -450 leaves a remainder of -90 and becomes 270, while 350 becomes -10 and 315
  // stays.
  if (angle < 0) angle += 360;
  if (angle > 315) angle -= 360;
  KrDib* out = KrDibNew();
  if (!out) return nullptr;
  KrBitmapTransformer transformer;
  if (transformer.acceptsSource(m_pDib, m_pMask != nullptr)) {
    const int32_t W = m_pDib->biWidth, H = m_pDib->biHeight;
    int32_t newW = 0, newH = 0;
    TurnedSize(W, H, angle, &newW, &newH);
    // The corners the turn uncovers need a mask.
    const int withMask = angle % 180 != 0 || m_pMask ? 1 : 0;
    if (!out->allocate(newW, newH, 16, withMask, 0)) {
      delete out;
      return nullptr;
    }
    // White goes in before the drawing, since the turned picture does not cover the corners.
    out->fill(0xFFFFFF, 255);
    transformer.filter = static_cast<uint8_t>(KrIsModeBit12() != 0);
    transformer.rotation = angle;
    DrawCentred(transformer, out, m_pDib, m_pMask, newW, newH, W, H);
    return out;
  }
  if (angle == 0) {
    if (!scaledCopyInto(m_pDib->biWidth, m_pDib->biHeight, out)) {
      delete out;
      return nullptr;
    }
    return out;
  }
  // Without the transformer the shears (exact for quarter turns) do the work.
  KrBitmapInfoHeader* source = m_pDib;
  KrBitmapInfoHeader* converted = nullptr;
  // Quarter turns only move whole pixels, so they work at the picture's own depth and skip the
  // conversion.
  if (angle % 90 != 0 && m_pDib->biBitCount != 16) {
    // The shears blend RGB565 pixels: other depths are brought to 16 bits.
    converted = To16(m_pDib);
    if (!converted) {
      delete out;
      return nullptr;
    }
    source = converted;
  }
  ShearRotation rotation;
  const int32_t ok = DibRotateByAngle(&rotation, source, angle, m_pMask);
  // Only the temporary copy is freed; it stays null when the shears read m_pDib directly.
  KrFree(converted);
  if (!ok || !rotation.image) {
    delete out;
    return nullptr;
  }
  // The take calls pass ownership from the rotation result to the new picture.
  out->setDib(rotation.takeImage());
  out->setMaskDib(rotation.takeMask());
  return out;
}

KrDib* KrDib::skew(double angleX, double angleY, int withMask) const {
  // A picture with a mask but no image can be skewed too, by the second path below.
  const KrBitmapInfoHeader* sizeFrom = m_pDib ? m_pDib : m_pMask;
  if (!sizeFrom) return nullptr;
  const int32_t W = sizeFrom->biWidth, H = sizeFrom->biHeight;
  const double ax = -angleX, ay = -angleY;
  KrDib* out = KrDibNew();
  if (!out) return nullptr;
  KrBitmapTransformer transformer;
  // The range test guards the casts to int32_t, which are undefined for larger values. A NaN fails
  // it as well and goes to the second path.
  if (m_pDib && transformer.acceptsSource(m_pDib, m_pMask != nullptr) &&
      std::fabs(ax) < 2147483647.0 && std::fabs(ay) < 2147483647.0) {
    // The transformer works in whole degrees, so 12.7 becomes 12; DibSkew further down gets the
    // fraction.
    const int32_t degX = static_cast<int32_t>(ax), degY = static_cast<int32_t>(ay);
    int32_t newW = 0, newH = 0;
    ShearedSize(W, H, degX, degY, &newW, &newH);
    transformer.setSkew(degX, degY);
    // Set before anything is allocated, so the new picture's blocks come from the same heap as
    // this one's.
    if (m_bHostHeap) out->init(1);
    const bool isMask = m_pDib->biBitCount == 8 && (m_pDib->biClrImportant & kDibIsMask) &&
                        m_pDib->biClrImportant < 257;
    if (isMask) {
      KrBitmapInfoHeader* plane =
          m_bHostHeap ? DibAllocLevelPlaneHost(newW, newH, 0) : DibAllocLevelPlane(newW, newH, 0);
      if (!plane) {
        delete out;
        return nullptr;
      }
      plane->biClrImportant |= kDibIsMask;
      out->setDib(plane);
    } else {
      if (!out->allocate(newW, newH, m_pDib->biBitCount, withMask ? 1 : 0, 0)) {
        delete out;
        return nullptr;
      }
      // What lies between the 40-byte header and the pixels is the palette: an offset of 1064
      // means 1024 bytes. If the old one has just 16 entries, 64 bytes are copied and the other
      // 960 cleared.
      const int32_t oldPalette = KrDibPixelOffset(m_pDib) - 40;
      const int32_t newPalette = KrDibPixelOffset(out->m_pDib) - 40;
      if (m_pDib->biBitCount == 8 && oldPalette <= newPalette) {
        // An 8-bit picture keeps its palette: the drawing copies indices.
        std::memcpy(DibPalette(out->m_pDib), DibPalette(m_pDib), static_cast<size_t>(oldPalette));
        std::memset(DibPalette(out->m_pDib) + oldPalette, 0,
                    static_cast<size_t>(newPalette - oldPalette));
      }
      if (out->m_pMask) out->m_pDib->biClrImportant |= 4;
      out->fill(0xFFFFFF, 255);
    }
    DrawCentred(transformer, out, m_pDib, m_pMask, newW, newH, W, H);
    return out;
  }
  KrBitmapInfoHeader* image = nullptr;
  KrBitmapInfoHeader* mask = nullptr;
  bool ok = true;
  if (m_pDib) {
    const bool isMask = m_pDib->biBitCount == 8 && (m_pDib->biClrImportant & kDibIsMask) &&
                        m_pDib->biClrImportant < 257;
    KrBitmapInfoHeader* converted = nullptr;
    const KrBitmapInfoHeader* from = m_pDib;
    // A level plane is skewed as 8-bit levels, because turning it into colours would lose its
    // meaning as a mask.
    if (!isMask && m_pDib->biBitCount != 16) {
      // The skews blend RGB565 pixels: other depths are brought to 16 bits.
      converted = To16(m_pDib);
      from = converted;
    }
    // A failed conversion leaves from null, which makes the image null and ends in the common
    // clean-up.
    image = from ? DibSkew(ax, ay, W, H, isMask ? 8 : 16, from, m_bHostHeap) : nullptr;
    KrFree(converted);
    ok = image != nullptr;
  }
  if (ok && (withMask == 1 || m_pMask)) {
    // Without a mask of its own the picture counts as fully opaque; skewing such a plane marks
    // exactly the area that the picture covers afterwards.
    KrBitmapInfoHeader* opaque = m_pMask ? nullptr : DibAllocLevelPlane(W, H, 1);
    const KrBitmapInfoHeader* from = m_pMask ? m_pMask : opaque;
    mask = from ? DibSkew(ax, ay, W, H, 8, from, 0) : nullptr;
    KrFree(opaque);
    ok = mask != nullptr;
  }
  if (!ok) {
    // The image may be a host-heap block and goes through the member that frees either sort, while
    // the mask was made on the engine heap.
    freeDibBlock(image);
    KrFree(mask);
    delete out;
    return nullptr;
  }
  if (m_bHostHeap) out->init(1);
  out->setDib(image);
  out->setMaskDib(mask);
  return out;
}

int KrDib::rotateInPlace(int32_t angle, KrDib* work) {
  // Depths below 16 bits are refused before anything is touched.
  if (!m_pDib || m_pDib->biBitCount < 16) return 0;
  KrBitmapInfoHeader* turnedMask = nullptr;
  // Made ahead of the image's turn, because that overwrites the pixels: were the mask to fail
  // afterwards, image and mask would no longer match.
  if (m_pMask && angle != 180) {
    // The mask keeps the image's size.
    turnedMask = DibRotateNew(m_pMask, angle);
    if (!turnedMask) return 0;
  }
  if (!DibRotateInPlace(m_pDib, angle, work ? work->m_pDib : nullptr)) {
    KrFree(turnedMask);
    return 0;
  }
  // A half turn equals a flip along both axes, done within the mask's own block once the image has
  // succeeded.
  if (m_pMask && angle == 180) {
    DibFlip(m_pMask, 1, 1);
  } else if (turnedMask) {
    setMaskDib(turnedMask);
  }
  return 1;
}

int KrDib::flip(int vertical, int horizontal) {
  if (!m_pDib) return 0;
  // The mask is mirrored along with the image so that both stay aligned; the result is that of the
  // image.
  if (m_pMask) DibFlip(m_pMask, vertical, horizontal);
  return DibFlip(m_pDib, vertical, horizontal);
}

int KrDib::fillRect(uint32_t color, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                    int32_t index) {
  if (!m_pDib) return 0;
  // The corners may come in any order, and the larger ones are exclusive: x from 10 to 5 fills
  // columns 5 to 9. The mask is not changed.
  DibFillRect(m_pDib, std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0),
              color, index);
  return 1;
}

int KrDib::setColorKeyMask(uint32_t color, uint8_t value) {
  // Only 16-bit pictures compare pixels with a colour soundly.
  if (!m_pDib || color == 0xFFFFFFFF || m_pDib->biBitCount != 16) return 0;
  if (!m_pMask && !createMask(nullptr, 1)) return 0;
  // Several 24-bit colours share one RGB565 value, so near neighbours of the key colour match too.
  const uint16_t key = ColorRefToRgb565(color);
  for (int32_t y = 0; y < m_pDib->biHeight; ++y) {
    const uint16_t* p = reinterpret_cast<const uint16_t*>(DibRow(m_pDib, y));
    uint8_t* m = DibRow(m_pMask, y);
    for (int32_t x = 0; x < m_pDib->biWidth; ++x) {
      // Other pixels keep their mask level, so repeated calls can key out several colours.
      if (p[x] == key) m[x] = value;
    }
  }
  return 1;
}

int KrDib::adoptMaskFrom(const KrDib* source) {
  // A mask already present is never replaced; the answer is then 0, which the drawing methods
  // ignore.
  if (!m_pDib || m_pMask || !source || !source->m_pMask) return 0;
  const KrBitmapInfoHeader* from = source->m_pMask;
  // The whole source mask is fitted to this picture's size, wherever a blit placed the source.
  KrBitmapInfoHeader* mask = from->biWidth == m_pDib->biWidth && from->biHeight == m_pDib->biHeight
                                 ? DibDuplicate(from)
                                 : DibResampleGreyAll(from, m_pDib->biWidth, m_pDib->biHeight);
  if (!mask) return 0;
  mask->biClrImportant = kDibIsMask;
  setMaskDib(mask);
  return 1;
}

int KrDib::dropOpaqueMask() {
  if (!m_pMask) return 1;
  const int32_t W = m_pMask->biWidth, H = m_pMask->biHeight;
  for (int32_t y = 0; y < H; ++y) {
    const uint8_t* m = DibRow(m_pMask, y);
    for (int32_t x = 0; x < W; ++x) {
      // The first level below 255 ends the search and keeps the mask. A result of 1 means that the
      // picture has no mask now.
      if (m[x] != 255) return 0;
    }
  }
  dropMask();
  return 1;
}

int KrDib::blitFrom(int32_t x, int32_t y, const KrDib* source, int32_t srcX, int32_t srcY,
                    int32_t width, int32_t height) {
  if (!m_pDib || !source || !source->m_pDib) return 0;
  const KrBitmapInfoHeader* s = source->m_pDib;
  // The shortcut needs equal depth, size and pixel offset, since it copies palette and rows as one
  // run of bytes.
  if (s->biBitCount == m_pDib->biBitCount && s->biWidth == m_pDib->biWidth &&
      s->biHeight == m_pDib->biHeight && x == 0 && y == 0 && srcX == 0 && srcY == 0 &&
      width == s->biWidth && height == s->biHeight && !source->m_pMask &&
      KrDibPixelOffset(s) == KrDibPixelOffset(m_pDib)) {
    // The whole picture: palette, masks and rows in one copy (this block's
    // header and flags stay).
    std::memcpy(DibPalette(m_pDib), DibPalette(s),
                static_cast<size_t>(KrDibPixelOffset(s) - 40) + s->biSizeImage);
  } else {
    DibBlitToSurface(m_pDib, m_pMask, x, y, s, source->m_pMask, srcX, srcY, width, height, 0);
  }
  if (m_nFlags & kAdoptMask) adoptMaskFrom(source);
  return 1;
}

int KrDib::blitFromExact(int32_t x, int32_t y, const KrDib* source, int32_t srcX, int32_t srcY,
                         int32_t width, int32_t height) {
  if (!m_pDib || !source || !source->m_pDib) return 0;
  // Goes through the blitter even for a whole picture, without the block copy that blitFrom takes,
  // and passes 1 as the last argument where blitFrom passes 0.
  DibBlitToSurface(m_pDib, m_pMask, x, y, source->m_pDib, source->m_pMask, srcX, srcY, width,
                   height, 1);
  if (m_nFlags & kAdoptMask) adoptMaskFrom(source);
  return 1;
}

int KrDib::drawScaledFrom(int32_t x, int32_t y, int32_t width, int32_t height,
                          const KrDib* source, int32_t srcX, int32_t srcY, int32_t srcWidth,
                          int32_t srcHeight) {
  if (!m_pDib || !source || !source->m_pDib) return 0;
  DibStretchBlit(m_pDib, m_pMask, x, y, width, height, source->m_pDib, source->m_pMask, srcX, srcY,
                 srcWidth, srcHeight, 0);
  if (m_nFlags & kAdoptMask) adoptMaskFrom(source);
  return 1;
}

int KrDib::drawClippedFrom(int32_t x, int32_t y, int32_t width, int32_t height, const KrRect* clip,
                           const KrRect* secondClip, const KrDib* source, int withoutSourceMask) {
  if (!m_pDib || !source || !source->m_pDib) return 0;
  // The transformer draws into the image alone, so it is used only when there is no mask here to
  // keep in step.
  if (!m_pMask) {
    KrBitmapTransformer transformer;
    if (transformer.acceptsSource(source->m_pDib, source->m_pMask != nullptr)) {
      transformer.filter = static_cast<uint8_t>(KrIsModeBit12() != 0);
      transformer.setTarget(m_pDib);
      // Declared outside the branch because the transformer is handed its address and draws after
      // the branch has ended.
      KrClipList both;
      if (clip && secondClip) {
        // The second rectangle adds to the first.
        both.addRect(*clip, 5);
        both.addRect(*secondClip, 0);
        transformer.selectClipList(&both);
      } else if (clip || secondClip) {
        transformer.setClipRect(clip ? clip : secondClip);
      }
      const KrBitmapInfoHeader* s = source->m_pDib;
      const int32_t drawn =
          withoutSourceMask
              ? transformer.maskedStretchBltFlagged(x, y, width, height, s, 0, 0, s->biWidth,
                                                    s->biHeight, nullptr, -1, 0xCC0020, 0)
              : transformer.maskedStretchBlt(x, y, width, height, s, 0, 0, s->biWidth,
                                             s->biHeight, source->m_pMask, -1, 0xCC0020, 0);
      // If the transformer drew nothing, the general routine below does the work.
      if (drawn) return 1;
    }
  }
  // Without a clip the whole target rectangle is drawn.
  const KrRect whole(x, y, x + width, y + height);
  if (!clip && !secondClip) clip = &whole;
  DibDrawScaledClipped(m_pDib, m_pMask, x, y, width, height, clip, secondClip, source->m_pDib,
                       withoutSourceMask ? nullptr : source->m_pMask, withoutSourceMask);
  if (m_nFlags & kAdoptMask) adoptMaskFrom(source);
  return 1;
}

int KrDib::composite(int32_t x, int32_t y, const KrDib* source, int32_t srcX, int32_t srcY,
                     int32_t width, int32_t height) {
  if (!m_pDib || !m_pMask || !source || !source->m_pDib || !source->m_pMask) return 0;
  // Both images must be 16-bit and both masks present; otherwise nothing is drawn.
  if (m_pDib->biBitCount != 16 || source->m_pDib->biBitCount != 16) return 0;
  DibCompositeWithAlpha(m_pDib, m_pMask, x, y, source->m_pDib, source->m_pMask, srcX, srcY, width,
                        height);
  return 1;
}

int KrDib::blitMaskFrom(int32_t x, int32_t y, const KrDib* source, int32_t srcX, int32_t srcY,
                        int32_t width, int32_t height) {
  if (!m_pMask || !source || !source->m_pMask) return 0;
  // The levels are copied over the old ones, not blended with them, and the image stays as it is.
  DibCopyRect8(m_pMask, x, y, source->m_pMask, srcX, srcY, width, height);
  return 1;
}

// Gives a factor of at most 1 that brings both sides within a cap chosen by document type and heap
// size. With type 16 and 8 MiB the cap is 800, so 1600 x 1200 gives 0.5.
double KrDibMaxScaleFor(int32_t width, int32_t height, int32_t documentType, int32_t kind,
                        int32_t heapMiB) {
  if (width < 1 || height < 1 || kind == 13) return 1.0;
  // The type is compared by its low 12 bits; higher bits do not affect the cap.
  const int32_t t = documentType & 0xFFF;
  const int32_t M = heapMiB;
  int32_t cap;
  if (t == 16) {
    cap = M > 10 ? 1280 : M >= 7 ? 800 : M >= 4 ? 640 : M >= 2 ? 360 : 176;
  } else if (t == 8 && M > 19) {
    cap = 1400;
  } else if (t == 1 || t == 2 || t == 4 || t == 64 || t == 8) {
    cap = M >= 12 ? 800 : M >= 8 ? 480 : M >= 5 ? 320 : M >= 2 ? 240 : 176;
  } else {
    cap = M > 9 ? 640 : M >= 5 ? 320 : M >= 2 ? 240 : 176;
  }
  double s = cap > width ? 1.0 : static_cast<double>(cap) / width;
  // The height counts only if it asks for the smaller factor: with a cap of 800, 1200 x 1600 first
  // gives 0.667 from the width, then 0.5.
  if (cap <= height && static_cast<double>(cap) / height <= s) s = static_cast<double>(cap) / height;
  return s >= 1.0 ? 1.0 : s;
}

double KrDibMaxScale(int32_t width, int32_t height, int32_t documentType, int32_t kind) {
  KrEngineContext* ctx = KrGetContext();
  // Without a context or heap the size counts as 0 MiB, which leads to the smallest cap, 176.
  const int64_t bytes = ctx && ctx->m_pHeap ? ctx->m_pHeap->limit : 0;
  return KrDibMaxScaleFor(width, height, documentType, kind, static_cast<int32_t>(bytes >> 20));
}

/*
 * Draws, copies, tiles and fills pictures on a target image by turning each request into a clip
 * region, a matrix and a paint for the Skia canvas. The eight draw and copy methods all funnel
 * into draw, which normalises the rectangles, optionally makes an adjusted copy and a mask-merged
 * copy of the source, builds the matrix and hands a Job to KrDibRunTask, whose parts run runPart
 * on their own bands of rows. fillWithImage and fillRect go to the canvas directly, without that
 * split. A target must be set first; rotation, skew, placement, flags and clips are state that the
 * next drawing reads.
 */
#include "skia/KrSkiaImageBlitter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/context/KrHeap.h"
#include "image/KrDib.h"
#include "image/KrDibSplit.h"
#include "skia/SkiaBitmap.h"
#include "skia/SkiaCanvas.h"
#include "skia/SkiaPaint.h"
#include "skia/SkiaPath.h"
#include "skia/SkiaPerspective.h"
#include "skia/SkiaRegion.h"
#include "skia/SkiaShader.h"

// ---- the base -------------------------------------------------------------------------

bool KrImageBlitter::setTargetHolder(KrDib** holder, int32_t) {
  // Both the holder and the image behind it are checked before setTarget is reached, so a refusal
  // here leaves the former target in place, whereas setTarget(nullptr) forgets it.
  if (holder == nullptr || *holder == nullptr) return false;
  return setTarget(*holder);
}

bool KrImageBlitter::setTarget(KrDib* image) {
  // Resetting first means a null image leaves no stale pointer or size behind. The size is read
  // once, here: fillWithImage and draw clamp to these cached numbers, so an image that changes its
  // size has to be set again.
  resetTarget();
  if (image == nullptr) return false;
  m_pTarget = image;
  image->size(&m_nTargetWidth, &m_nTargetHeight);
  return true;
}

void KrImageBlitter::resetTarget() {
  m_pTarget = nullptr;
  m_nTargetWidth = m_nTargetHeight = 0;
}

// ---- wrapping, matrices, clips --------------------------------------------------------

namespace {

using namespace krskia;

// Sizes and positions beyond this are refused: their sums would overflow.
constexpr int64_t kMaxExtent = int64_t{1} << 28;

constexpr double kPi = 3.141592653589793;

// The image's pixels as a drawing-layer bitmap (borrowed): 32 bits ARGB,
// 8 bits an alpha image when its important-colours word is set, 16 bits
// RGB 565. Other forms are not wrapped.
bool wrapImage(const KrDib* image, SkiaBitmap* out) {
  // Runs again inside each part of a split drawing, so it only reads the image. A bitmap header,
  // pixels and a size of at least 1 by 1 are all required before the format is looked at.
  if (image == nullptr || image->dib() == nullptr || image->bits() == nullptr) return false;
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  if (w < 1 || h < 1) return false;
  SkiaConfig config;
  switch (image->bitCount()) {
    case 32:
      config = SkiaConfig::argb8888;
      break;
    case 8:
      if (image->dib()->biClrImportant == 0) return false;
      config = SkiaConfig::a8;
      break;
    case 16:
      config = SkiaConfig::rgb565;
      break;
    default:
      return false;
  }
  // The row stride is exactly width times bytes per pixel, with no padding: a 5 pixel wide RGB 565
  // row takes 10 bytes. mergeRows steps through its pictures by the same rule, so the two must
  // change together.
  return out->setExternalPixels(config, w, h, w * SkiaBitmap::bytesPerPixel(config),
                                image->bits());
}

SkiaPerspective affine(const SkiaMatrix& m) { return SkiaPerspective::fromAffine(m); }

// x' = x + kx (y - py), y' = y + ky (x - px).
SkiaMatrix skewAbout(double kx, double ky, double px, double py) {
  // The arguments run column by column: x scale, y skew, x skew, y scale, then the two
  // translations. The translations cancel the skew at (px, py), so that point stays where it is.
  return SkiaMatrix::make(1, ky, kx, 1, -kx * py, -ky * px);
}

SkiaMatrix rotateAbout(double degrees, double px, double py) {
  // With y growing downwards a positive angle turns clockwise. A turn of 90 degrees about (10, 10)
  // gives c = 0 and s = 1, so (20, 10) goes to (10, 20), from right of the centre to below it.
  const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a);
  return SkiaMatrix::make(c, s, -s, c, px - c * px + s * py, py - s * px - c * py);
}

bool finite(double v) { return std::isfinite(v); }

}  // namespace

// Built by draw on its own stack and read by runPart. By then the source is the adjusted or merged
// picture where one was made, the sizes are positive, and the matrix takes points of the
// destination rectangle to their final target pixels.
struct KrSkiaImageBlitter::Job {
  KrWorkerRange range;  // target rows [first, end) this part draws
  WorkerThread* worker;
  KrDib* target;
  const KrDib* source;
  double sx, sy, sw, sh;  // source pixels
  double dx, dy, dw, dh;  // destination rectangle
  uint8_t mirror;         // 1 horizontal, 2 vertical
  uint8_t copy;
  uint8_t antiAlias;
  uint8_t filter;
  SkiaPerspective matrix;
  const KrBlitClipList* clips;
};

namespace {

// The clip of the list over the whole target, by the region operations.
bool clipOfList(const KrBlitClipList* list, int32_t w, int32_t h, SkiaRegion* out) {
  // The clip starts as the whole target, so a null or empty list clips nothing, and a leading
  // union adds nothing inside the target. A list meant to leave only one rectangle has to begin
  // with an intersection or a replacement.
  out->setRect(SkiaIRect::make(0, 0, w, h));
  if (list == nullptr) return true;
  for (uint32_t i = 0; i < list->count(); ++i) {
    const KrBlitClip& c = *list->elementAt(i);
    SkiaIRect r = SkiaIRect::make(c.left, c.top, c.right, c.bottom);
    SkiaRegion piece;
    piece.setRect(r);
    switch (c.op) {
      case 0:
        out->op(piece, SkiaRegionOp::unite);
        break;
      case 1:
        out->op(piece, SkiaRegionOp::intersect);
        break;
      case 2: {
        // Exclusive or is put together as union minus overlap, and the overlap must be taken
        // before the union changes the clip. A clip covering columns 0 to 10 with a piece covering
        // 5 to 15 leaves 0 to 5 and 10 to 15.
        SkiaRegion both = *out;
        both.op(piece, SkiaRegionOp::intersect);
        out->op(piece, SkiaRegionOp::unite);
        out->op(both, SkiaRegionOp::difference);
        break;
      }
      case 3:
        out->op(piece, SkiaRegionOp::difference);
        break;
      default:
        *out = piece;
        break;
    }
  }
  return true;
}

// Thread entry for one band of a drawing: it builds its own bitmaps, clip and canvas from the Job,
// so the parts share only the pixels and the read-only record. An alpha-only target is refused; an
// empty clip counts as success with nothing drawn.
int32_t runPart(void* argument) {
  auto* job = static_cast<KrSkiaImageBlitter::Job*>(argument);
  SkiaBitmap target, source;
  if (!wrapImage(job->target, &target) || target.config() == SkiaConfig::a8) return 0;
  if (!wrapImage(job->source, &source)) return 0;
  SkiaCanvas canvas(&target);
  // The clip rectangles are target pixels: they apply before the matrix.
  SkiaRegion clip;
  clipOfList(job->clips, target.width(), target.height(), &clip);
  if (clip.isEmpty()) return 1;
  canvas.clipRegion(clip, SkiaClipOp::intersect);
  // The band keeps this part to its own rows. Without it both halves of a split drawing would
  // write the same pixels, and a translucent picture would be blended twice.
  canvas.setRowBand(job->range.first, job->range.end);
  SkiaPaint paint;
  paint.setAntiAlias(job->antiAlias != 0);
  paint.setFilterBitmap(job->filter != 0);
  // src overwrites the target's pixels, alpha included, while srcOver blends by the source's
  // alpha; this one choice is the whole difference between the copy and the draw methods.
  paint.setXfermode(job->copy ? SkiaXfermode::src : SkiaXfermode::srcOver);
  const SkiaRect src = SkiaRect::make(float(job->sx), float(job->sy), float(job->sx + job->sw),
                                      float(job->sy + job->sh));
  const SkiaRect dst = SkiaRect::make(float(job->dx), float(job->dy), float(job->dx + job->dw),
                                      float(job->dy + job->dh));
  return canvas.drawBitmapRect(source, src, dst, paint, job->matrix) ? 1 : 0;
}

// The merged picture of a masked drawing: the source's colours with the
// mask as alpha, premultiplied (but for 16-bit pictures whose
// important-colours bit 4 asks for straight colours), in 32 bits.
struct MergeTask {
  // mergeMask fills this record by position, so moving or inserting a field means changing that
  // initialiser too. All three pictures have the same width and height, which lets mergeRows use
  // one offset for them.
  KrWorkerRange range;  // rows
  WorkerThread* worker;
  const KrDib* source;
  const KrDib* mask;
  KrDib* out;
};

int32_t mergeRows(void* argument) {
  auto* t = static_cast<MergeTask*>(argument);
  int32_t w = 0, h = 0;
  t->source->size(&w, &h);
  const KrBitmapInfoHeader* header = t->source->dib();
  const int32_t bits = t->source->bitCount();
  // Colour data follow the 40-byte header, after three 4-byte channel masks when the compression
  // is 3 (bit fields). The pointer is followed for 8-bit sources only.
  const uint8_t* palette = reinterpret_cast<const uint8_t*>(header) + 40 +
                           (header->biCompression == 3 ? 12 : 0);
  // A used-colours count of 0 or above 256 is read as a full table of 256. Pixels whose index is
  // past the count come out black with the mask's alpha instead of reading beyond the table.
  const int32_t colours = bits == 8 ? (header->biClrUsed != 0 && header->biClrUsed <= 256
                                           ? int32_t(header->biClrUsed)
                                           : 256)
                                    : 0;
  const bool straight = bits == 16 && (header->biClrImportant & 0x10) != 0;
  // Shifts a 5 or 6 bit channel up to 8 bits and lifts only the top value to 255, so that white
  // stays white: 31 becomes 248 and then 255, while 30 stays 240.
  auto widen = [](uint32_t v, int shift, uint32_t top) {
    const uint32_t c = v << shift;
    return c >= top ? 255u : c;
  };
  for (int32_t y = t->range.first; y < t->range.end; ++y) {
    // Asked once a row, so a cancelled half stops at a row boundary and leaves its remaining rows
    // unwritten.
    if (KrDibHalfCancelled(t->worker)) return 0;
    const uint8_t* m = t->mask->bits() + size_t(y) * size_t(w);
    uint32_t* o = reinterpret_cast<uint32_t*>(t->out->bits()) + size_t(y) * size_t(w);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t a = m[x];
      uint32_t r = 0, g = 0, b = 0;
      if (bits == 8) {
        const uint32_t index = t->source->bits()[size_t(y) * size_t(w) + x];
        if (int32_t(index) < colours) {
          b = palette[4 * index], g = palette[4 * index + 1], r = palette[4 * index + 2];
        }
      } else if (bits == 16) {
        const uint32_t p = reinterpret_cast<const uint16_t*>(t->source->bits())[size_t(y) * w + x];
        r = widen((p >> 11) & 31, 3, 248), g = widen((p >> 5) & 63, 2, 252), b = widen(p & 31, 3, 248);
      } else {
        // The source's own alpha byte is dropped here; the opacity of the result comes from the
        // mask alone.
        const uint32_t p = reinterpret_cast<const uint32_t*>(t->source->bits())[size_t(y) * w + x];
        r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      }
      // Integer division rounds down: a channel of 200 under a mask value of 128 becomes 100.
      // Because a never exceeds 255, a product cannot spill into the neighbouring channel when the
      // pixel is packed.
      if (!straight) r = r * a / 255, g = g * a / 255, b = b * a / 255;
      o[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return 1;
}

// A new 32-bit picture of the source with the mask's alpha, or null.
KrDib* mergeMask(const KrDib* source, const KrDib* mask) {
  // The mask must match the full size of the source, not just the rectangle being drawn, because
  // the whole picture is merged before the source rectangle is applied. The caller owns the result
  // and deletes it.
  if (mask == nullptr || mask->bitCount() != 8 || mask->bits() == nullptr) return nullptr;
  int32_t w = 0, h = 0, mw = 0, mh = 0;
  source->size(&w, &h);
  mask->size(&mw, &mh);
  if (w != mw || h != mh || w < 1 || h < 1) return nullptr;
  KrDib* out = KrDibNew();
  if (out == nullptr) return nullptr;
  if (out->create(w, h, 32) != 1) {
    delete out;
    return nullptr;
  }
  MergeTask task{{2, 0, 0, 0, h}, nullptr, source, mask, out};
  KrDibRunTask(&task, mergeRows, w, h);
  return out;
}

}  // namespace

// ---- the blitter ----------------------------------------------------------------------

KrSkiaImageBlitter::~KrSkiaImageBlitter() { KrFree(m_pPlacement); }

// The gate in front of draw and fillWithImage. For 8-bit pictures it wants bit 0 of the
// important-colours word, which is stricter than wrapImage, where any non-zero value passes.
bool KrSkiaImageBlitter::canDraw(const KrDib* source) {
  if (source == nullptr || source->dib() == nullptr || source->bits() == nullptr) return false;
  switch (source->bitCount()) {
    case 16:
    case 32:
      return true;
    case 8:
      return (source->dib()->biClrImportant & 1) != 0;
    default:
      return false;
  }
}

void KrSkiaImageBlitter::setSkew(int32_t x, int32_t y, int32_t* previousX, int32_t* previousY) {
  // The old pair is handed out before the new one is stored, so a caller can set a skew for one
  // drawing and put the former one back afterwards.
  if (previousX != nullptr) *previousX = m_nSkewX;
  if (previousY != nullptr) *previousY = m_nSkewY;
  m_nSkewX = x;
  m_nSkewY = y;
}

bool KrSkiaImageBlitter::setPlacement(const KrImageAttributes* placement) {
  // The old record goes first, so when memory runs out the blitter is left with no placement and
  // later drawings fall back to rotation and skew.
  KrFree(m_pPlacement);
  m_pPlacement = nullptr;
  if (placement == nullptr) return true;
  void* block = KrMalloc(static_cast<int32_t>(sizeof(KrImageAttributes)));
  if (block == nullptr) return false;
  // A byte-for-byte copy with no constructor run: KrImageAttributes has to stay a plain record for
  // this, and for the release without a destructor, to hold.
  std::memcpy(block, placement, sizeof(KrImageAttributes));
  m_pPlacement = static_cast<KrImageAttributes*>(block);
  return true;
}

bool KrSkiaImageBlitter::setClip(const KrBlitClip* records, int32_t count) {
  // A list of its own: other holders of the old block keep theirs.
  m_clips = KrBlitClipList();
  if (records == nullptr || count <= 0) return true;
  // The limit keeps the byte count well inside 32 bits: 1048576 records of 20 bytes are about 21
  // million bytes. A refused count has already emptied the own list, so drawings that use it are
  // then limited by the target alone.
  if (count > (1 << 20)) return false;
  if (!m_clips.duplicate(reinterpret_cast<const uint8_t*>(records),
                         static_cast<uint32_t>(count) * sizeof(KrBlitClip))) {
    m_clips = KrBlitClipList();
    return false;
  }
  return true;
}

const KrBlitClipList* KrSkiaImageBlitter::swapClipList(const KrBlitClipList* list) {
  // The answer may be the blitter's own list. Passing that back clears the override, so the usual
  // pattern is to keep the answer, draw, and swap it in again. While an override is set, setClip
  // still changes the own list, but that shows only once the override is gone.
  const KrBlitClipList* previous = activeClips();
  m_pClipOverride = list == &m_clips ? nullptr : list;
  return previous;
}

namespace {

// The matrix of a drawing: the placement's quadrilateral, or mirroring,
// rotation and skew about the destination's centre. Answers whether one was
// set that turns pixel edges (so the edges want anti-aliasing): 1, else 0;
// -1 when the placement's quadrilateral gives no matrix (nothing is drawn).
int32_t buildMatrix(double l, double t, double r, double bot, uint8_t mirror, int16_t rotation,
                 int32_t skewX, int32_t skewY, const KrImageAttributes* placement,
                 SkiaPerspective* out) {
  *out = SkiaPerspective();
  // A placement takes over completely: mirroring, rotation and skew are not looked at in this
  // branch. The quadrilateral is worked out on a local copy, so the caller's const record stays as
  // it was.
  if (placement != nullptr) {
    KrImageAttributes copy = *placement;
    const KrImageQuad* q = copy.quadForRect(l, t, r, bot);
    const KrImageQuad* from = copy.source();
    SkiaPoint src[4], dst[4];
    const double rx[4] = {l, r, r, l}, ry[4] = {t, t, bot, bot};
    for (int i = 0; i < 4; ++i) {
      // Without a source quadrilateral the rectangle's own corners are used, clockwise from the
      // top left. Corner i of one set is paired with corner i of the other, so both must keep that
      // order.
      src[i] = from != nullptr ? SkiaPoint{from->x[i], from->y[i]} : SkiaPoint{rx[i], ry[i]};
      dst[i] = SkiaPoint{q->x[i], q->y[i]};
    }
    SkiaPerspective p;
    if (!p.setPolyToPoly(src, dst)) return -1;
    *out = p;
    return 1;
  }
  double hx = (r - l) / 2, hy = (bot - t) / 2;
  // For quarter turns the centre is moved to a whole pixel so that pixel edges land on pixel
  // edges. A 5 by 4 rectangle at the origin turns about (2, 2) instead of (2.5, 2), and 90 degrees
  // then sends (x, y) to (4 - y, x), with no half pixels.
  if (rotation % 90 == 0) hx = std::floor(hx), hy = std::floor(hy);
  const double cx = l + hx, cy = t + hy;
  SkiaMatrix m;
  if (mirror != 0) {
    // Mirrored about the destination's centre lines.
    const double fx = (mirror & 1) ? -1 : 1, fy = (mirror & 2) ? -1 : 1;
    m = SkiaMatrix::make(fx, 0, 0, fy, cx - fx * cx, cy - fy * cy);
  }
  bool turned = false;
  if (rotation != 0) {
    m = m.after(rotateAbout(rotation, cx, cy));
    // Every non-zero rotation counts as turned, a quarter turn or 360 degrees included, and so
    // asks for anti-aliasing.
    turned = true;
  }
  // At 90 or 270 degrees the tangent has no usable value, yet in floating point it comes out huge
  // but finite, so the finite test below would not catch it. The remainder keeps its sign in C++,
  // hence the negative cases. One such angle drops the skew of both axes.
  const bool skewed = !(skewX == 0 && skewY == 0) && skewX % 360 != 90 && skewX % 360 != 270 &&
                      skewX % 360 != -90 && skewX % 360 != -270 && skewY % 360 != 90 &&
                      skewY % 360 != 270 && skewY % 360 != -90 && skewY % 360 != -270;
  if (skewed) {
    // The angles are negated so that a positive x skew leans the top to the right: 45 degrees
    // gives kx = -1, and a point 10 rows above the centre moves 10 pixels right.
    const double kx = std::tan(-skewX * kPi / 180.0), ky = std::tan(-skewY * kPi / 180.0);
    if (finite(kx) && finite(ky)) {
      m = m.after(skewAbout(kx, ky, cx, cy));
      turned = true;
    }
  }
  *out = affine(m);
  // Mirroring alone keeps pixel edges on pixel edges.
  return turned ? 1 : 0;
}

// Signed sizes: a negative source size mirrors and moves the source origin
// so that the same pixels are covered; a destination size counts by its
// magnitude; negative in both rectangles flips both and mirrors nothing.
void normalise(int64_t* o, int64_t* s, int64_t* d, uint8_t* mirror, uint8_t bit) {
  // An origin of 10 with size -4 becomes origin 6 with size 4, the pixels 6 to 9, and the mirror
  // bit is set if the destination size is not negative. A negative destination size leaves the
  // destination origin where it is.
  if (*s < 0) {
    *o += *s;
    *s = -*s;
    if (*d >= 0) *mirror |= bit;
  }
  if (*d < 0) *d = -*d;
}

void clipAxis(int64_t* o, int64_t* s, int64_t e) {
  if (*o >= 0 && *s >= 0) {
    // With an extent of 100, origin 90 and size 20 are cut to size 10, and an origin of 100 or
    // more leaves size 0, which draw then refuses. The destination size is not reduced along with
    // it.
    if (*o >= e) {
      *s = 0;
    } else if (*o + *s > e) {
      *s = e - *o;
    }
  } else if (*o >= 0) {
    *o = std::min(*o, e);
    *s = -*o;
  } else if (*s >= 0) {
    *s = std::min(*o + *s, e);
  } else {
    *s = 0;
  }
}

}  // namespace

// The common path of all eight picture methods. `scaled` decides whether dw32 and dh32 count,
// `clipSource` whether the source rectangle is first cut to the picture, `copy` whether the target
// is replaced. False means the request was refused or a temporary picture could not be made.
bool KrSkiaImageBlitter::draw(int32_t dx32, int32_t dy32, int32_t dw32, int32_t dh32, bool scaled,
                              const KrDib* source, int32_t sx32, int32_t sy32, int32_t sw32,
                              int32_t sh32, bool clipSource, const KrImageAttributes* placement,
                              const KrDib* mask, bool copy) {
  if (m_pTarget == nullptr || !canDraw(source)) return false;
  if (placement == nullptr) placement = m_pPlacement;
  if (placement != nullptr) {
    // The placement is tried on a unit rectangle so that infinite or NaN corners are refused
    // before any picture is copied.
    KrImageAttributes check = *placement;
    if (!check.quadForRect(0, 0, 1, 1)->isFinite()) return false;
  }
  // The values are widened to 64 bits before their magnitude is taken, because the magnitude of
  // the smallest 32-bit integer does not fit in 32 bits.
  for (int64_t v : {int64_t(dx32), int64_t(dy32), int64_t(dw32), int64_t(dh32), int64_t(sx32),
                    int64_t(sy32), int64_t(sw32), int64_t(sh32)}) {
    if (std::llabs(v) > kMaxExtent) return false;
  }
  int32_t iw = 0, ih = 0;
  source->size(&iw, &ih);
  int64_t sx = sx32, sy = sy32, sw = sw32, sh = sh32;
  if (clipSource) {
    clipAxis(&sx, &sw, iw);
    clipAxis(&sy, &sh, ih);
  }
  // An unscaled drawing takes its destination size from the source rectangle. This must precede
  // normalise, which needs a non-negative destination size to record mirroring for a negative
  // source size.
  int64_t dw = scaled ? dw32 : std::llabs(sw), dh = scaled ? dh32 : std::llabs(sh);
  uint8_t mirror = 0;
  const int64_t dx = dx32, dy = dy32;
  normalise(&sx, &sw, &dw, &mirror, 1);
  normalise(&sy, &sh, &dh, &mirror, 2);
  if (sw == 0 || sh == 0 || dw == 0 || dh == 0) return false;

  // The picture's colour adjustments go onto a copy of it.
  KrDib* adjusted = nullptr;
  // The adjustments run before the mask is merged, so they see the source's colours and not ones
  // already multiplied by the mask. The caller's picture is never changed; from here on, each way
  // out has to delete the copies made so far.
  if (m_adjust.any() && source->bitCount() != 8) {
    adjusted = KrDibNew();
    if (adjusted == nullptr || adjusted->copy(source, 0, 0) != 1) {
      delete adjusted;
      return false;
    }
    m_adjust.apply(adjusted);
    source = adjusted;
  }
  KrDib* merged = nullptr;
  if (mask != nullptr) {
    merged = mergeMask(source, mask);
    if (merged == nullptr) {
      delete adjusted;
      return false;
    }
    source = merged;
  }
  Job job{};
  job.target = m_pTarget;
  job.source = source;
  job.sx = double(sx), job.sy = double(sy), job.sw = double(sw), job.sh = double(sh);
  job.dx = double(dx), job.dy = double(dy), job.dw = double(dw), job.dh = double(dh);
  job.mirror = mirror;
  job.copy = copy ? 1 : 0;
  job.clips = activeClips();
  const bool quality = m_bLowQuality == 0;
  const int32_t matrix =
      buildMatrix(job.dx, job.dy, job.dx + job.dw, job.dy + job.dh, mirror, m_nRotation,
                  m_nSkewX, m_nSkewY, placement, &job.matrix);
  if (matrix < 0) {
    delete merged;
    delete adjusted;
    return true;  // a flat quadrilateral: nothing to draw
  }
  // Anti-aliasing needs a matrix that turns edges, normal quality and no veto flag. Filtering
  // below does not depend on the matrix, so it is on for plain drawings too unless low quality or
  // its own flag turns it off.
  job.antiAlias = matrix > 0 && quality && (m_nFlags & kNoAntiAlias) == 0;
  job.filter = quality && (m_nFlags & kNoFilter) == 0;
  // The rows the drawing can touch, for the split.
  double top = 1e18, bottom = -1e18;
  const double xs[4] = {job.dx, job.dx + job.dw, job.dx + job.dw, job.dx};
  const double ys[4] = {job.dy, job.dy, job.dy + job.dh, job.dy + job.dh};
  bool mapped = true;
  for (int i = 0; i < 4; ++i) {
    double x, y;
    // Under perspective a corner may have no position on the target; the drawing is then given up
    // and the answer is false.
    if (!job.matrix.map(xs[i], ys[i], &x, &y)) {
      mapped = false;
      break;
    }
    top = std::min(top, y), bottom = std::max(bottom, y);
  }
  bool ok = false;
  if (mapped) {
    // Rows are rounded outwards with one spare row below: a top of 10.3 and a bottom of 20.6 give
    // rows 10 up to, not including, 22. Clamping to the target can leave the end above the start,
    // and the minimum in the range then makes it empty.
    const int32_t first = int32_t(std::max(0.0, std::floor(top)));
    const int32_t end = int32_t(std::min(double(m_nTargetHeight), std::ceil(bottom) + 1));
    job.range = KrWorkerRange{1, 0, 0, std::min(first, end), end};
    if (job.range.first < job.range.end) {
      // The Job lives on this stack and the temporary pictures are deleted right after, so the
      // parts must be finished when this call returns.
      KrDibRunTask(&job, runPart, int32_t(std::min<int64_t>(dw, INT32_MAX)),
                   int32_t(std::min<int64_t>(dh, INT32_MAX)));
    }
    // A drawing that lies wholly above or below the target also answers true: there was nothing to
    // do, but nothing was refused.
    ok = true;
  }
  delete merged;
  delete adjusted;
  return ok;
}

// The zeros stand for a destination size that draw ignores when `scaled` is false. The source
// rectangle is passed on without being cut to the picture.
bool KrSkiaImageBlitter::drawImage(int32_t dx, int32_t dy, const KrDib* source, int32_t sx,
                                   int32_t sy, int32_t sw, int32_t sh, int32_t, int32_t,
                                   const KrImageAttributes* placement) {
  return draw(dx, dy, 0, 0, false, source, sx, sy, sw, sh, false, placement, nullptr, false);
}

bool KrSkiaImageBlitter::drawImageMasked(int32_t dx, int32_t dy, const KrDib* source, int32_t sx,
                                         int32_t sy, int32_t sw, int32_t sh, int32_t, int32_t,
                                         const KrImageAttributes* placement, const KrDib* mask) {
  // Refused here because draw takes a null mask to mean no mask and would paint the picture
  // unmasked.
  if (mask == nullptr) return false;
  return draw(dx, dy, 0, 0, false, source, sx, sy, sw, sh, false, placement, mask, false);
}

bool KrSkiaImageBlitter::drawImageClipped(int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                                          const KrDib* source, int32_t sx, int32_t sy, int32_t sw,
                                          int32_t sh, int32_t, int32_t,
                                          const KrImageAttributes* placement) {
  return draw(dx, dy, dw, dh, true, source, sx, sy, sw, sh, true, placement, nullptr, false);
}

bool KrSkiaImageBlitter::drawImageClippedMasked(int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                                                const KrDib* source, int32_t sx, int32_t sy,
                                                int32_t sw, int32_t sh, int32_t, int32_t,
                                                const KrImageAttributes* placement,
                                                const KrDib* mask) {
  if (mask == nullptr) return false;
  return draw(dx, dy, dw, dh, true, source, sx, sy, sw, sh, true, placement, mask, false);
}

// Takes the same path as drawImage except for the last argument, which makes the source's alpha
// overwrite the target's instead of blending.
bool KrSkiaImageBlitter::copyImage(int32_t dx, int32_t dy, const KrDib* source, int32_t sx,
                                   int32_t sy, int32_t sw, int32_t sh, int32_t, int32_t,
                                   const KrImageAttributes* placement) {
  return draw(dx, dy, 0, 0, false, source, sx, sy, sw, sh, false, placement, nullptr, true);
}

// Where the mask is 0 a premultiplied merged pixel is 0 as well, and it still replaces the
// target's pixel; drawImageMasked would leave that pixel showing.
bool KrSkiaImageBlitter::copyImageMasked(int32_t dx, int32_t dy, const KrDib* source, int32_t sx,
                                         int32_t sy, int32_t sw, int32_t sh, int32_t, int32_t,
                                         const KrImageAttributes* placement, const KrDib* mask) {
  if (mask == nullptr) return false;
  return draw(dx, dy, 0, 0, false, source, sx, sy, sw, sh, false, placement, mask, true);
}

bool KrSkiaImageBlitter::copyImageClipped(int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                                          const KrDib* source, int32_t sx, int32_t sy, int32_t sw,
                                          int32_t sh, int32_t, int32_t,
                                          const KrImageAttributes* placement) {
  return draw(dx, dy, dw, dh, true, source, sx, sy, sw, sh, true, placement, nullptr, true);
}

bool KrSkiaImageBlitter::copyImageClippedMasked(int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                                                const KrDib* source, int32_t sx, int32_t sy,
                                                int32_t sw, int32_t sh, int32_t, int32_t,
                                                const KrImageAttributes* placement,
                                                const KrDib* mask) {
  if (mask == nullptr) return false;
  return draw(dx, dy, dw, dh, true, source, sx, sy, sw, sh, true, placement, mask, true);
}

namespace {

// The turn and skew about the rectangle's centre (fills: no mirroring).
SkiaMatrix fillMatrix(int16_t rotation, int32_t skewX, int32_t skewY, const KrRect& r) {
  // The difference is taken in 64 bits so that extreme coordinates cannot overflow, and the
  // integer halving puts the centre on a whole pixel for all angles: a span of 0 to 5 has its
  // centre at 2. buildMatrix rounds only for multiples of 90 degrees.
  const double cx = r.left + (int64_t(r.right) - r.left) / 2,
               cy = r.top + (int64_t(r.bottom) - r.top) / 2;
  SkiaMatrix m;
  if (rotation != 0) m = rotateAbout(rotation, cx, cy);
  if (!(skewX == 0 && skewY == 0) && skewX % 180 != 90 && skewX % 180 != -90 &&
      skewY % 180 != 90 && skewY % 180 != -90) {
    const double kx = std::tan(-skewX * kPi / 180.0), ky = std::tan(-skewY * kPi / 180.0);
    if (finite(kx) && finite(ky)) m = m.after(skewAbout(kx, ky, cx, cy));
  }
  return m;
}

}  // namespace

// Tiles on the calling thread in a single pass. Rotation, skew, clips and quality flags apply; the
// placement and the colour adjustments do not take part.
bool KrSkiaImageBlitter::fillWithImage(const KrDib* source, const KrRect* dest,
                                       int32_t zoomPercent) {
  if (m_pTarget == nullptr || !canDraw(source) || zoomPercent < 1 || zoomPercent > 100000) {
    return false;
  }
  KrRect r(0, 0, m_nTargetWidth, m_nTargetHeight);
  if (dest != nullptr) {
    // The rectangle is clamped before the shader and the matrix are built, so both use the clamped
    // one: a left edge of -20 starts the first tile at column 0, and the turning centre moves with
    // it.
    r = KrRect(std::max(dest->left, 0), std::max(dest->top, 0),
               std::min(dest->right, m_nTargetWidth), std::min(dest->bottom, m_nTargetHeight));
  }
  if (r.left >= r.right || r.top >= r.bottom) return false;
  SkiaBitmap target, tile;
  if (!wrapImage(m_pTarget, &target) || target.config() == SkiaConfig::a8) return false;
  if (!wrapImage(source, &tile)) return false;
  const double z = zoomPercent / 100.0;
  // The shader's matrix scales the tile and moves it to the rectangle's corner: at 150 percent a
  // 10 pixel wide picture repeats every 15 pixels. The shader is given the address of `tile`,
  // which is declared before the paint and so outlives it.
  SkiaShader* shader = SkiaShader::makeBitmapRepeat(
      &tile, SkiaMatrix::make(z, 0, 0, z, r.left, r.top),
      m_bLowQuality == 0 && (m_nFlags & kNoFilter) == 0);
  if (shader == nullptr) return false;
  SkiaCanvas canvas(&target);
  SkiaRegion clip;
  clipOfList(activeClips(), target.width(), target.height(), &clip);
  canvas.clipRegion(clip, SkiaClipOp::intersect);
  canvas.setMatrix(fillMatrix(m_nRotation, m_nSkewX, m_nSkewY, r));
  SkiaPaint paint;
  paint.setShader(shader);
  shader->unref();  // the paint holds the one reference now
  paint.setAntiAlias(m_bLowQuality == 0 && (m_nFlags & kNoAntiAlias) == 0 &&
                     (m_nRotation != 0 || m_nSkewX != 0 || m_nSkewY != 0));
  return canvas.drawRect(SkiaRect::make(float(r.left), float(r.top), float(r.right),
                                        float(r.bottom)),
                         paint);
}

// Fills by mapping the four corners and drawing the result as a path, on the calling thread. Like
// draw it falls back to the blitter's own placement, and it answers true without painting when the
// quadrilateral gives no matrix. An empty or inverted rectangle is refused.
bool KrSkiaImageBlitter::fillRect(const KrRect& rect, uint8_t a, uint8_t r, uint8_t g, uint8_t b,
                                  const KrImageAttributes* placement) {
  if (m_pTarget == nullptr) return false;
  if (placement == nullptr) placement = m_pPlacement;
  SkiaBitmap target;
  if (!wrapImage(m_pTarget, &target) || target.config() == SkiaConfig::a8) return false;
  const double l = rect.left, t = rect.top, rr = rect.right, bb = rect.bottom;
  if (!(l < rr && t < bb)) return false;
  SkiaPerspective m;
  const int32_t matrix =
      buildMatrix(l, t, rr, bb, 0, m_nRotation, m_nSkewX, m_nSkewY, placement, &m);
  if (matrix < 0) return true;
  const bool wantsAntiAlias = matrix > 0;
  // The rectangle's corners through the matrix (perspective included).
  const double xs[4] = {l, rr, rr, l}, ys[4] = {t, t, bb, bb};
  SkiaPath path;
  try {
    for (int i = 0; i < 4; ++i) {
      double x, y;
      // Corners without a position, or more than 1e9 pixels away, end the fill before anything is
      // painted.
      if (!m.map(xs[i], ys[i], &x, &y) || std::fabs(x) > 1e9 || std::fabs(y) > 1e9) return false;
      if (i == 0) {
        path.moveTo(x, y);
      } else {
        path.lineTo(x, y);
      }
    }
    path.close();
  } catch (const std::bad_alloc&) {
    return false;
  }
  SkiaCanvas canvas(&target);
  SkiaRegion clip;
  clipOfList(activeClips(), target.width(), target.height(), &clip);
  canvas.clipRegion(clip, SkiaClipOp::intersect);
  SkiaPaint paint;
  paint.setStyle(SkiaPaintStyle::fill);
  paint.setColor((uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b);
  paint.setAntiAlias(wantsAntiAlias && m_bLowQuality == 0 && (m_nFlags & kNoAntiAlias) == 0);
  return canvas.drawPath(path, paint);
}

// Images of the Skia output device: each becomes one image item holding the
// decoded bitmap and the matrix from its pixels to page pixels.
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "pdf/base/PdfFoundation.h"
#include "pdf/gfx/PdfGfxState.h"
#include "pdf/gfx/PdfImageColorMap.h"
#include "pdf/render/PdfBitmap.h"
#include "pdf/render/PdfDecodedImage.h"
#include "pdf/render/PdfImageDecoder.h"
#include "pdf/render/PdfImageItem.h"
#include "pdf/render/PdfSkiaOutputDevice.h"
#include "pdf/base/PdfDict.h"
#include "pdf/stream/PdfJPXStream.h"
#include "pdf/stream/PdfStream.h"

using krskia::SkiaBitmap;
using krskia::SkiaMatrix;

namespace {

// The image's unit square under the CTM: pixel (x, y) of a w × h bitmap
// sits at (x / w, 1 - y / h) of the unit square (row 0 on top).
SkiaMatrix UnitToPage(const float* ctm, int32_t w, int32_t h) {
  SkiaMatrix c = SkiaMatrix::make(ctm[0], ctm[1], ctm[2], ctm[3], ctm[4], ctm[5]);
  // The inner matrix acts first: pixel (0, 0) goes to (0, 1) of the unit square and (0, h) to (0,
  // 0), then the CTM places them. The caller passes the decoded size, so a bitmap reduced by a
  // step still covers the same area. Neither w nor h may be 0.
  return c.after(SkiaMatrix::make(1.0 / w, 0, 0, -1.0 / h, 0, 1));
}

// The sampling step that keeps at least the placed resolution (page pixels
// are 300 dpi, beyond what a screen shows at ordinary zooms).
int32_t StepFor(const float* ctm, int32_t width, int32_t height) {
  // The lengths of the CTM's two axis vectors are the placed width and height, whatever the
  // rotation.
  double dw = std::hypot(double(ctm[0]), double(ctm[1]));
  double dh = std::hypot(double(ctm[2]), double(ctm[3]));
  // Written as a negation so that NaN also becomes 1; no placed side counts as less than one
  // pixel.
  if (!(dw >= 1)) dw = 1;
  if (!(dh >= 1)) dh = 1;
  // The smaller ratio decides, so neither axis falls below its placed size: 4000 x 3000 placed on
  // 1000 x 1000 gives ratios 4 and 3, hence step 3. Anything under 2 stays at full size, and 4096
  // is the limit.
  double r = std::min(width / dw, height / dh);
  return r >= 2 ? int32_t(std::min(r, 4096.0)) : 1;
}

}  // namespace

// Fills rect with x, y, width and height of the whole-pixel box around the image's four corners.
// For the CTM [100.5 0 0 -50 10.2 80] the corners span 10.2..110.7 and 30..80, so rect is 10, 30,
// 101, 50. False for a CTM that squashes the image to a line or a point.
bool PdfSkiaOutputDevice::imagePlacement(PdfGfxState* state, int32_t* rect) const {
  const float* m = state->m_ctm;
  double det = double(m[0]) * m[3] - double(m[1]) * m[2];
  if (det == 0 || !std::isfinite(det)) return false;
  double xs[4] = {m[4], m[4] + m[0], m[4] + m[2], m[4] + m[0] + m[2]};
  double ys[4] = {m[5], m[5] + m[1], m[5] + m[3], m[5] + m[1] + m[3]};
  double x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, xs[i]), x1 = std::max(x1, xs[i]);
    y0 = std::min(y0, ys[i]), y1 = std::max(y1, ys[i]);
  }
  // Far beyond any page: no placement.
  if (!(x0 > -1e8 && y0 > -1e8 && x1 < 1e8 && y1 < 1e8)) return false;
  rect[0] = int32_t(std::floor(x0));
  rect[1] = int32_t(std::floor(y0));
  // At least one pixel each way, so that a very thin image still has a box and later divisions by
  // the width hold.
  rect[2] = std::max(1, int32_t(std::ceil(x1)) - rect[0]);
  rect[3] = std::max(1, int32_t(std::ceil(y1)) - rect[1]);
  return true;
}

// Makes an item with placement, clip, opacity and blend mode but no pixels yet. The caller owns
// it, decodes into its bitmap and then hands it on. Null when there is no state, no placement,
// nothing to show under the clip, or a clip that cannot be stored.
PdfImageItem* PdfSkiaOutputDevice::newImageItem(PdfGfxState* state) {
  if (m_state == nullptr) return nullptr;
  int32_t rect[4], c[4];
  if (!imagePlacement(state, rect) || !itemClip(rect, c)) return nullptr;
  PdfImageItem* item = new PdfImageItem();
  if (item == nullptr) return nullptr;
  for (int k = 0; k < 4; ++k) item->bounds[k] = rect[k];
  // Four zeros from itemClip mean that no clip rectangle is needed, so none is stored.
  if ((c[0] != 0 || c[1] != 0 || c[2] != 0 || c[3] != 0) && !item->setClipRect(c)) {
    PdfSetError(-1);
    delete item;
    return nullptr;
  }
  if (!item->setClipRecord(m_state->clipPaths)) {
    delete item;
    return nullptr;
  }
  item->setFillOpacity(state->m_fillOpacity);
  item->setBlendMode(state->m_blendMode);
  return item;
}

// Compares the diagonal of the matrix with the other two terms to tell a picture that lies
// straight from one on its side; a tie counts as straight. [100 0 0 -50] is upright, while [0 -200
// -100 0] has 0 against 300 and both terms negative, so it is turned left.
int32_t PdfImageOrientationOf(const float m[6]) {
  const double a = m[0], b = m[1], c = m[2], d = m[3];
  if (std::fabs(a) + std::fabs(d) >= std::fabs(b) + std::fabs(c)) {
    // The picture's rows run across the page: its up (d) is the page's up
    // when d < 0 (y grows downwards).
    if (a > 0 && d > 0) return kPdfImageFlippedVertically;
    if (a < 0 && d < 0) return kPdfImageFlippedHorizontally;
    return kPdfImageUpright;
  }
  // A quarter turn: the picture's rows run up (b < 0) or down the page.
  if (b < 0 && c < 0) return kPdfImageTurnedLeft;
  if (b > 0 && c > 0) return kPdfImageTurnedRight;
  return kPdfImageUpright;
}

// Call this once the bitmap is decoded: the matrix is built from the bitmap's own size. The item
// passes to the list here, so callers let go of it first.
void PdfSkiaOutputDevice::finishImageItem(PdfImageItem* item, PdfGfxState* state) {
  const SkiaBitmap& b = item->bitmap();
  item->toPage = UnitToPage(state->m_ctm, b.width(), b.height());
  item->orientation = PdfImageOrientationOf(state->m_ctm);
  registerImageItem(item);
  appendItem(item);
}

void PdfSkiaOutputDevice::registerImageItem(const PdfImageItem* item) {
  if (item == nullptr) return;
  ++m_imageItems;
  m_imageBytes += item->byteSize();
}

namespace {

// Reaching this number joins what is waiting: 1000 strips in a row become four joined images of
// 250 rows of source each.
constexpr unsigned kMaxStrips = 250;
constexpr int32_t kStripHeight = 11;  // placed strips are thinner than this

// The same clip paths, and clip rectangles on both or on neither (an item's
// rectangle is its placement cut by the clip: the run takes their union).
bool SameClip(const PdfDisplayItem* a, const PdfDisplayItem* b) {
  if ((a->clipRect() == nullptr) != (b->clipRect() == nullptr)) return false;
  // The joined or merged item takes over the clip of the first one alone, so the paths have to
  // agree.
  return SkiaSamePaths(a->clipRecord(), b->clipRecord());
}

bool SameLook(const PdfDisplayItem* a, const PdfDisplayItem* b) {
  const PdfItemAttributes *x = a->attributes(), *y = b->attributes();
  // An item without attributes counts as fully opaque, the same as one whose alpha is 255.
  const uint8_t xa = x != nullptr ? x->fillAlpha : 255, ya = y != nullptr ? y->fillAlpha : 255;
  return xa == ya && a->blendMode() == b->blendMode() && a->softMask() == nullptr &&
         b->softMask() == nullptr;
}

}  // namespace

// Takes ownership of the item; if the list cannot grow, the item is deleted here because the
// caller has already let go.
void PdfSkiaOutputDevice::addStrip(PdfImageItem* item) {
  try {
    m_strips.add(item);
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    delete item;
    return;
  }
  if (m_strips.size() >= kMaxStrips) joinStrips();
}

void PdfSkiaOutputDevice::joinStrips() {
  if (m_strips.size() == 0) return;
  unsigned first = 0;
  while (first < m_strips.size()) {
    // A run: same clip and look, each strip touching what the run covers,
    // all going the same way (down or up the page).
    const PdfImageItem* f = m_strips[first];
    int32_t top = f->bounds[1], bottom = f->bounds[1] + f->bounds[3];
    int32_t direction = 0;
    unsigned end = first + 1;
    for (; end < m_strips.size(); ++end) {
      const PdfImageItem* prev = m_strips[end - 1];
      const PdfImageItem* next = m_strips[end];
      if (!SameClip(f, next) || !SameLook(f, next)) break;
      const int32_t nt = next->bounds[1], nb = next->bounds[1] + next->bounds[3];
      // Touching is enough: with rows 10..16 covered, a strip that starts at 16 joins the run and
      // one that starts at 17 ends it.
      if (nt > bottom || nb < top) break;  // a gap
      // Tops at 10, 12, 14 set the direction to 1; a next top at 12 gives -1 and starts a new run.
      // Strips with equal tops fit either direction and leave it as it was.
      const int32_t d = nt > prev->bounds[1] ? 1 : nt < prev->bounds[1] ? -1 : 0;
      if (d != 0 && direction != 0 && d != direction) break;
      if (d != 0) direction = d;
      top = std::min(top, nt);
      bottom = std::max(bottom, nb);
    }
    // Runs are handed on in the order they came, which keeps the painting order.
    appendJoined(first, end);
    first = end;
  }
  // appendJoined has passed on or deleted each strip and nulled its entry, so only empty slots are
  // dropped.
  m_strips.remove_all();
}

// Replaces strips first..end-1 by one 32-bit image in page pixels. The strips stay intact until
// everything that can stop the join has succeeded, so each earlier failure can still fall back to
// adding them one by one.
void PdfSkiaOutputDevice::appendJoined(unsigned first, unsigned end) {
  // The strips go to the page list as they are (a run of one, or when the
  // joined image cannot be made).
  auto asTheyAre = [&]() {
    for (unsigned i = first; i < end; ++i) {
      registerImageItem(m_strips[i]);
      try {
        m_currentList->add(m_strips[i]);
      } catch (const std::bad_alloc&) {
        PdfSetError(-1);
        delete m_strips[i];
      }
      m_strips[i] = nullptr;
    }
  };
  if (end - first < 2) {
    asTheyAre();
    return;
  }
  // The sums are made in 64 bits, so that an edge plus a width cannot overflow before the range
  // checks.
  int64_t l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
  for (unsigned i = first; i < end; ++i) {
    const int32_t* bb = m_strips[i]->bounds;
    l = std::min<int64_t>(l, bb[0]), t = std::min<int64_t>(t, bb[1]);
    r = std::max<int64_t>(r, int64_t(bb[0]) + bb[2]), b = std::max<int64_t>(b, int64_t(bb[1]) + bb[3]);
  }
  PdfImageItem* joined = new PdfImageItem();
  if (joined == nullptr || r - l <= 0 || b - t <= 0 || r - l > INT32_MAX || b - t > INT32_MAX ||
      !joined->bitmap().allocPixels(krskia::SkiaConfig::argb8888, int32_t(r - l), int32_t(b - t))) {
    delete joined;
    asTheyAre();
    return;
  }
  // Each strip's row stretched over its placement, on its rows.
  SkiaBitmap& dst = joined->bitmap();
  for (unsigned i = first; i < end; ++i) {
    const PdfImageItem* s = m_strips[i];
    const SkiaBitmap& src = s->bitmap();
    if (src.isEmpty()) continue;
    const int32_t x0 = int32_t(s->bounds[0] - l), y0 = int32_t(s->bounds[1] - t);
    const int32_t w = s->bounds[2], h = s->bounds[3];
    for (int32_t x = 0; x < w && x0 + x < dst.width(); ++x) {
      // Nearest source column: a 100-pixel row over 300 pixels reads column 99 at x = 299. The
      // product is widened to 64 bits before the division.
      const int32_t sx = int32_t(int64_t(x) * src.width() / w);
      // Only row 0 is read, since drawImage queues nothing but one-row images. The colour is
      // premultiplied because it is written straight into the pixel memory.
      const uint32_t c = krskia::SkiaPremultiply(src.getColor(sx, 0));
      for (int32_t y = 0; y < h && y0 + y < dst.height(); ++y) {
        // Plain replacement: where strips overlap, the later one wins, with no blending between
        // them.
        reinterpret_cast<uint32_t*>(dst.row(y0 + y))[x0 + x] = c;
      }
    }
  }
  for (int32_t k = 0; k < 4; ++k) joined->bounds[k] = 0;
  joined->bounds[0] = int32_t(l), joined->bounds[1] = int32_t(t);
  joined->bounds[2] = int32_t(r - l), joined->bounds[3] = int32_t(b - t);
  const PdfImageItem* f = m_strips[first];
  int32_t clip[4] = {0, 0, 0, 0};
  if (f->clipRect() != nullptr) {
    int64_t cl = INT32_MAX, ct = INT32_MAX, cr = INT32_MIN, cb = INT32_MIN;
    for (unsigned i = first; i < end; ++i) {
      // Not null here: SameClip ends a run at a strip that lacks a rectangle when the first one
      // has it.
      const int32_t* c = m_strips[i]->clipRect();
      cl = std::min<int64_t>(cl, c[0]), ct = std::min<int64_t>(ct, c[1]);
      cr = std::max<int64_t>(cr, int64_t(c[0]) + c[2]), cb = std::max<int64_t>(cb, int64_t(c[1]) + c[3]);
    }
    clip[0] = int32_t(cl), clip[1] = int32_t(ct);
    clip[2] = int32_t(std::min<int64_t>(cr - cl, INT32_MAX)), clip[3] = int32_t(std::min<int64_t>(cb - ct, INT32_MAX));
  }
  if (!joined->setClipRect(f->clipRect() != nullptr ? clip : nullptr) ||
      !joined->setClipRecord(f->clipRecord())) {
    delete joined;
    asTheyAre();
    return;
  }
  const PdfItemAttributes* a = f->attributes();
  // The stored alpha is a byte and the setter takes a fraction: 128 becomes about 0.502.
  if (a != nullptr && a->fillAlpha < 255) joined->setFillOpacity(a->fillAlpha / 255.0f);
  joined->setBlendMode(f->blendMode());
  // The joined bitmap is already in page pixels, so its matrix only moves it to the corner of the
  // box.
  joined->toPage = SkiaMatrix::translate(double(l), double(t));
  // From here on there is no way back to the single strips. f and a point into the first of them,
  // so their last use has to come before this loop.
  for (unsigned i = first; i < end; ++i) {
    delete m_strips[i];
    m_strips[i] = nullptr;
  }
  registerImageItem(joined);
  try {
    m_currentList->add(joined);
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    delete joined;
  }
}

void PdfSkiaOutputDevice::drawStencilMask(PdfGfxState* state, PdfObject* ref, PdfStream* str,
                                          int32_t width, int32_t height, bool invert,
                                          bool inlineImg) {
  PdfImageItem* item = newImageItem(state);
  if (item == nullptr) {
    PdfOutputDevice::drawStencilMask(state, ref, str, width, height, invert, inlineImg);
    return;
  }
  // Deletes the item on each early return; setting p to null hands it over instead.
  struct Hold {
    PdfImageItem* p;
    ~Hold() { delete p; }
  } hold{item};
  // The third argument is the bytes per pixel, one for a mask; a result of 0 means that no step is
  // usable and the image is dropped.
  int32_t step = PdfImageDecoder::fitStep(width, height, 1, StepFor(state->m_ctm, width, height));
  if (step == 0 || !PdfImageDecoder::decodeStencil(str, width, height, invert, step, &item->bitmap()))
    return;
  item->isStencil = true;
  PdfColorSpace* cs = state->m_fillColorSpace;
  if (cs != nullptr) {
    PdfRGB rgb;
    cs->getRGB(&state->m_fillColor, &rgb);
    // Just the 24 colour bits are kept, so stackMask compares colours alone; opacity is compared
    // by SameLook.
    item->colour = PdfPackRGB(rgb) & 0xFFFFFF;
  }
  {
    const SkiaBitmap& b = item->bitmap();
    // Needed before stackMask, which inverts this matrix to read the new mask.
    item->toPage = UnitToPage(state->m_ctm, b.width(), b.height());
  }
  // A stencil a pattern fills stays an item of its own: it becomes the
  // pattern's mask.
  const bool patterned = cs != nullptr && cs->getMode() == csPattern;
  if (!patterned && stackMask(item, state)) return;  // `hold` frees the merged-in item
  hold.p = nullptr;
  finishImageItem(item, state);
}

// Merges a stencil into the stencil just before it in the list, so that a picture sent as many
// small masks becomes one item. True means that the previous item now holds both and the caller
// still owns the new one; false leaves the new one to be added on its own.
bool PdfSkiaOutputDevice::stackMask(PdfImageItem* item, PdfGfxState* state) {
  // A plain scale: no turn or skew, and not large both ways.
  const float* m = state->m_ctm;
  // The cast drops the fraction, so a skew of 0.005 passes and 0.02 is refused.
  if (int32_t(m[1] * 100) != 0 || int32_t(m[2] * 100) != 0) return false;
  // The limit is 16 page pixels: 500 x 10 may be merged, 20 x 20 may not.
  if (std::fabs(m[0] * 100) > 1600 && std::fabs(m[3] * 100) > 1600) return false;
  // Waiting strips were painted after the last list item; merging past them would put this mask
  // underneath.
  if (m_currentList->size() == 0 || m_strips.size() > 0) return false;
  // Glyph procedures keep their items apart: they are recorded once and
  // drawn wherever the glyph is shown.
  if (m_type3Depth > 0) return false;
  PdfDisplayItem* last = (*m_currentList)[m_currentList->size() - 1];
  // The kind has to be checked before the cast below.
  if (last->kind() != 1) return false;
  auto* prev = static_cast<PdfImageItem*>(last);
  // Neither may be cut by the clip: their clip rectangles are their placements.
  auto uncut = [](const PdfDisplayItem* i) {
    const int32_t* c = i->clipRect();
    return c == nullptr || (c[0] == i->bounds[0] && c[1] == i->bounds[1] &&
                            c[2] == i->bounds[2] && c[3] == i->bounds[3]);
  };
  if (!prev->isStencil || prev->bitmap().isEmpty() || !uncut(prev) || !uncut(item) ||
      prev->colour != item->colour || !SameClip(prev, item) || !SameLook(prev, item) ||
      (m_state != nullptr && m_state->softMask != nullptr)) {
    return false;
  }
  const int32_t* pb = prev->bounds;
  const int32_t* nb = item->bounds;
  // The new mask must start within the previous one's rows or right at their end: for rows
  // 100..110, a top from 100 to 110 is accepted, 99 and 111 are not.
  if (nb[1] < pb[1] || nb[1] > pb[1] + pb[3]) return false;
  // The union, drawn in page pixels.
  const int32_t l = std::min(pb[0], nb[0]), t = std::min(pb[1], nb[1]);
  const int32_t r = std::max(pb[0] + pb[2], nb[0] + nb[2]), b = std::max(pb[1] + pb[3], nb[1] + nb[3]);
  SkiaBitmap merged;
  if (!merged.allocPixels(krskia::SkiaConfig::a8, r - l, b - t, PdfBitmap::maxBytes())) return false;
  SkiaMatrix toPrev, toItem;
  // The loop walks over page pixels and looks back into each mask, so both matrices must be
  // invertible.
  if (!prev->toPage.invert(&toPrev) || !item->toPage.invert(&toItem)) return false;
  const PdfImageItem* parts[2] = {prev, item};
  const SkiaMatrix* inverse[2] = {&toPrev, &toItem};
  for (int32_t y = 0; y < merged.height(); ++y) {
    uint8_t* row = merged.row(y);
    for (int32_t x = 0; x < merged.width(); ++x) {
      // The centre of the pixel is sampled, which keeps the lookup off the borders between source
      // pixels.
      const double px = l + x + 0.5, py = t + y + 0.5;
      uint8_t v = 0;
      for (int k = 0; k < 2; ++k) {
        double u, w;
        inverse[k]->map(px, py, &u, &w);
        const SkiaBitmap& src = parts[k]->bitmap();
        // Points outside a mask add nothing; the test also keeps the casts below inside the
        // bitmap.
        if (u < 0 || w < 0 || u >= src.width() || w >= src.height()) continue;
        const uint8_t s = src.row(int32_t(w))[int32_t(u)];
        // The stronger coverage wins instead of a sum: 200 and 90 give 200, so an overlap does not
        // grow darker.
        if (s > v) v = s;
      }
      row[x] = v;
    }
  }
  const int32_t u[4] = {l, t, r - l, b - t};
  // The last step that can fail comes before the previous item's pixels, matrix and bounds are
  // touched.
  if (prev->clipRect() != nullptr && !prev->setClipRect(u)) return false;
  // The old pixels move into the local bitmap and go away with it on return.
  prev->bitmap().swap(merged);
  prev->toPage = SkiaMatrix::translate(l, t);
  for (int k = 0; k < 4; ++k) prev->bounds[k] = u[k];
  return true;
}

void PdfSkiaOutputDevice::drawImage(PdfGfxState* state, PdfObject* ref, PdfStream* str,
                                    int32_t width, int32_t height, PdfImageColorMap* colorMap,
                                    const int32_t* maskColors, bool inlineImg) {
  // Without a colour map no item is made and the base class takes the call, as it does when the
  // placement fails.
  PdfImageItem* item = colorMap != nullptr ? newImageItem(state) : nullptr;
  if (item == nullptr) {
    PdfOutputDevice::drawImage(state, ref, str, width, height, colorMap, maskColors, inlineImg);
    return;
  }
  struct Hold {
    PdfImageItem* p;
    ~Hold() { delete p; }
  } hold{item};
  // A JPEG 2000 picture may carry its own soft mask (SMaskInData).
  bool inDataMask = false;
  if (str->getKind() == strJPX && str->getDict() != nullptr) {
    PdfObject inData;
    str->getDict()->lookup("SMaskInData", &inData);
    inDataMask = inData.isInt() && inData.intg > 0;
    inData.free();
  }
  // Colour-key and embedded masks need alpha, which these formats lack, and one-row images go on
  // to the strip test below.
  if (height > 1 && maskColors == nullptr && !inDataMask) {
    // Opaque pictures: 5-6-5 colour or 8-bit grey, a half or a quarter of
    // the memory of 32-bit pixels.
    const bool grey = PdfImageWantsGrey(colorMap);
    PdfImageDecodeRequest request;
    request.stream = str;
    request.width = width, request.height = height;
    request.colourMap = colorMap;
    request.grey = grey;
    request.step =
        PdfImageDecoder::fitStep(width, height, grey ? 1 : 2, StepFor(state->m_ctm, width, height));
    if (request.step == 0) return;
    PdfDecodedImage* decoded = decodePdfImage(request);
    if (decoded == nullptr || decoded->image == nullptr) {
      freeDecodedImage(decoded);
      return;
    }
    // The swap moves the pixels into the item, so freeing the decoded image afterwards does not
    // take them along.
    item->bitmap().swap(*decoded->image);
    // The decoder's answer counts here, not the grey that was asked for.
    item->isGrey = decoded->useGray != 0;
    freeDecodedImage(decoded);
    hold.p = nullptr;
    finishImageItem(item, state);
    return;
  }
  // Four bytes per pixel, since this path keeps alpha.
  int32_t step = PdfImageDecoder::fitStep(width, height, 4, StepFor(state->m_ctm, width, height));
  if (step == 0 || !PdfImageDecoder::decodeColor(str, width, height, colorMap, maskColors, step,
                                                 &item->bitmap())) {
    return;
  }
  if (inDataMask) {
    bool wanted = true;
    // The cast rests on the kind check above: inDataMask is set only for a JPEG 2000 stream.
    PdfJPXStream* jpx = static_cast<PdfJPXStream*>(str);
    const uint8_t* alpha = jpx->alphaPlane();
    SkiaBitmap mask;
    // The mask is laid over the stream's own alpha plane, one byte per pixel, so the row length
    // equals the width. Without a plane the picture stays as decoded.
    if (wanted && alpha != nullptr &&
        mask.setExternalPixels(krskia::SkiaConfig::a8, jpx->width(), jpx->height(), jpx->width(),
                               const_cast<uint8_t*>(alpha))) {
      PdfImageDecoder::applyAlpha(&item->bitmap(), mask);
    }
  }
  hold.p = nullptr;
  // A one-row image placed thinner than a strip waits to be joined.
  const float* m = state->m_ctm;
  // Upright means a positive width and skew terms below a thousandth of it: for a width of 600,
  // under 0.6.
  const bool upright = m[0] > 0 && std::fabs(m[1]) < 1e-3f * m[0] && std::fabs(m[2]) < 1e-3f * m[0];
  if (height == 1 && upright && item->bounds[3] < kStripHeight && m_state != nullptr &&
      m_state->softMask == nullptr) {
    const SkiaBitmap& b = item->bitmap();
    // Strips skip finishImageItem and may still reach the list one by one, so the matrix is set
    // here.
    item->toPage = UnitToPage(state->m_ctm, b.width(), b.height());
    addStrip(item);
    return;
  }
  finishImageItem(item, state);
}

void PdfSkiaOutputDevice::drawImageWithMask(PdfGfxState* state, PdfObject* ref, PdfStream* str,
                                            int32_t width, int32_t height,
                                            PdfImageColorMap* colorMap, PdfStream* maskStr,
                                            int32_t maskWidth, int32_t maskHeight,
                                            bool maskInvert) {
  PdfImageItem* item = newImageItem(state);
  if (item == nullptr) return;
  struct Hold {
    PdfImageItem* p;
    ~Hold() { delete p; }
  } hold{item};
  int32_t step = PdfImageDecoder::fitStep(width, height, 4, StepFor(state->m_ctm, width, height));
  if (step == 0 ||
      !PdfImageDecoder::decodeColor(str, width, height, colorMap, nullptr, step, &item->bitmap())) {
    return;
  }
  SkiaBitmap mask;
  // The mask is asked for at full size, whatever the step of the picture, because fine edges show
  // in it.
  int32_t mstep = PdfImageDecoder::fitStep(maskWidth, maskHeight, 1, 1);
  // An explicit mask paints where its samples are 0 (1 with Decode [1 0]);
  // the stencil decoder's "paints" is exactly that opacity.
  if (mstep == 0 ||
      !PdfImageDecoder::decodeStencil(maskStr, maskWidth, maskHeight, maskInvert, mstep, &mask)) {
    // A mask that cannot be decoded drops the whole image, so it is not painted as an opaque
    // block.
    return;
  }
  PdfImageDecoder::applyAlpha(&item->bitmap(), mask);
  hold.p = nullptr;
  finishImageItem(item, state);
}

void PdfSkiaOutputDevice::drawImageWithSoftMask(PdfGfxState* state, PdfObject* ref,
                                                PdfStream* str, int32_t width, int32_t height,
                                                PdfImageColorMap* colorMap, PdfStream* maskStr,
                                                int32_t maskWidth, int32_t maskHeight,
                                                PdfImageColorMap* maskColorMap, PdfRGB* matte) {
  PdfImageItem* item = newImageItem(state);
  if (item == nullptr) return;
  struct Hold {
    PdfImageItem* p;
    ~Hold() { delete p; }
  } hold{item};
  int32_t step = PdfImageDecoder::fitStep(width, height, 4, StepFor(state->m_ctm, width, height));
  if (step == 0 ||
      !PdfImageDecoder::decodeColor(str, width, height, colorMap, nullptr, step, &item->bitmap())) {
    return;
  }
  SkiaBitmap mask;
  if (!PdfImageDecoder::decodeSoftMask(maskStr, maskWidth, maskHeight, maskColorMap, &mask)) return;
  if (matte != nullptr) {
    uint32_t packed = PdfPackRGB(*matte);  // 0xFFBBGGRR
    // Swaps the red and blue bytes and drops the alpha: pure red arrives as 0xFF0000FF and leaves
    // as 0xFF0000.
    uint32_t rgb = ((packed & 0xFF) << 16) | (packed & 0xFF00) | ((packed >> 16) & 0xFF);
    // The matte has to come out while the pixels still hold the colours blended with it, so this
    // runs before the alpha is applied.
    PdfImageDecoder::removeMatte(&item->bitmap(), mask, rgb);
  }
  PdfImageDecoder::applyAlpha(&item->bitmap(), mask);
  hold.p = nullptr;
  finishImageItem(item, state);
}

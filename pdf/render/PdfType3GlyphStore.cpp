// Type 3 glyphs recorded once per code: the glyph procedure runs through a
// fresh output device and a nested interpreter off the page; a procedure
// whose result is a single opaque, unclipped fill in the colour it
// inherited keeps that path, in recording space, for every later glyph.
#include <cmath>
#include <cstring>
#include <new>

#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfObject.h"
#include "pdf/font/PdfFont.h"
#include "pdf/font/PdfSimpleFont.h"
#include "pdf/gfx/PdfColorSpace.h"
#include "pdf/gfx/PdfGfx.h"
#include "pdf/gfx/PdfGfxState.h"
#include "pdf/render/PdfGlyphStore.h"
#include "pdf/render/PdfImageItem.h"
#include "pdf/render/PdfPathItem.h"
#include "pdf/render/PdfSkiaOutputDevice.h"
#include "skia/SkiaPath.h"

namespace {

// The recording page: room for glyphs reaching four ems from their origin.
constexpr float kRecordPage = 8000;

// The fill colour a procedure inherits while it is recorded (unlikely to be
// chosen by one): a fill in it takes the text's colour when drawn.
constexpr PdfColorComp kInheritR = 3 * 257, kInheritG = 5 * 257, kInheritB = 7 * 257;

// True when the item's clip rectangle (the glyph box of d1, the font box)
// leaves the whole path.
bool ClipKeepsAll(const PdfPathItem* item) {
  const int32_t* c = item->clipRect();
  if (c == nullptr) return true;
  const SkiaPathHolder* h = item->pathHolder();
  if (h == nullptr) return false;
  // The clip is x, y, width, height while the bounds are left, top, right, bottom. The bounds are
  // rounded outwards to whole pixels, so a path spanning 10.2 to 20.7 needs a clip that starts at
  // 10 or less and ends at 21 or more. The 64-bit sums keep x plus width from overflowing.
  return c[0] <= std::floor(h->bounds[0]) && c[1] <= std::floor(h->bounds[1]) &&
         int64_t(c[0]) + c[2] >= std::ceil(h->bounds[2]) &&
         int64_t(c[1]) + c[3] >= std::ceil(h->bounds[3]);
}

}  // namespace

// The null entries let the destructor walk the full arrays, whichever codes were recorded.
PdfType3GlyphStore::PdfType3GlyphStore(PdfFont* font) : PdfGlyphStore(font) {
  std::memset(m_kinds, 0, sizeof m_kinds);
  std::memset(m_paths, 0, sizeof m_paths);
  std::memset(m_masks, 0, sizeof m_masks);
}

PdfType3GlyphStore::~PdfType3GlyphStore() {
  for (krskia::SkiaPath* p : m_paths) delete p;
  // A mask owns two bitmaps: the recorded stencil and the one scaled copy that scaledMask() may
  // have made.
  for (Mask* m : m_masks) {
    if (m == nullptr) continue;
    delete m->bitmap;
    delete m->scaled;
    delete m;
  }
}

// Does not record: it answers null until glyphKind() has found the code to be a mask. `toRecord`
// is written only when a bitmap is returned.
const krskia::SkiaBitmap* PdfType3GlyphStore::glyphMask(uint32_t code,
                                                        krskia::SkiaMatrix* toRecord) const {
  if (code > 255 || m_kinds[code] != kMask || m_masks[code] == nullptr) return nullptr;
  *toRecord = m_masks[code]->toRecord;
  return m_masks[code]->bitmap;
}

// Bounds of a kept glyph in recording space; false, with `box` untouched, for a code that has
// neither a path nor a mask.
bool PdfType3GlyphStore::recordBounds(uint32_t code, double* box) const {
  if (const krskia::SkiaPath* p = glyphPath(code)) {
    krskia::SkiaRect r = p->bounds();
    box[0] = r.left, box[1] = r.top, box[2] = r.right, box[3] = r.bottom;
    return true;
  }
  krskia::SkiaMatrix m;
  const krskia::SkiaBitmap* bm = glyphMask(code, &m);
  if (bm == nullptr) return false;
  box[0] = box[1] = 1e30, box[2] = box[3] = -1e30;
  // The bits of k pick the corners: 0 is (0, 0), 1 is (width, 0), 2 is (0, height), 3 is (width,
  // height). The matrix may flip or rotate the stencil, so the box is the least and greatest of
  // the four mapped corners.
  for (int k = 0; k < 4; ++k) {
    double x, y;
    m.map((k & 1) ? bm->width() : 0, (k & 2) ? bm->height() : 0, &x, &y);
    box[0] = x < box[0] ? x : box[0], box[2] = x > box[2] ? x : box[2];
    box[1] = y < box[1] ? y : box[1], box[3] = y > box[3] ? y : box[3];
  }
  return true;
}

// Keeps one scaled copy per code. A call with another size deletes the former copy, so a pointer
// answered earlier for the same code must not be used after it.
const krskia::SkiaBitmap* PdfType3GlyphStore::scaledMask(uint32_t code, int32_t w, int32_t h) {
  if (code > 255 || m_kinds[code] != kMask || m_masks[code] == nullptr) return nullptr;
  Mask* m = m_masks[code];
  const krskia::SkiaBitmap* src = m->bitmap;
  if (w < 1 || h < 1 || int64_t(w) * h > (int64_t(1) << 22)) return nullptr;
  if (m->scaled != nullptr && m->scaled->width() == w && m->scaled->height() == h) return m->scaled;
  // The new copy takes the place of the old one, so the old one's bytes are taken off before the
  // shared budget is checked.
  int64_t old = m->scaled != nullptr ? int64_t(m->scaled->width()) * m->scaled->height() : 0;
  if (m_bytes - old + int64_t(w) * h > kMaxBytes) return nullptr;  // drawn from the stencil
  auto* out = new (std::nothrow) krskia::SkiaBitmap();
  if (out == nullptr || !out->allocPixels(krskia::SkiaConfig::a8, w, h)) {
    delete out;
    PdfSetError(-1);
    return nullptr;
  }
  // Each target pixel averages the source pixels its area covers (whole
  // source pixels; enough for glyphs drawn smaller than they were made).
  const int32_t sw = src->width(), sh = src->height();
  for (int32_t y = 0; y < h; ++y) {
    // Rows sh * y / h up to the next target row's start are averaged. In the same way, 10 source
    // columns shrunk to 4 give target column 1 the source columns 2 to 4 (10 / 4 = 2, 20 / 4 = 5).
    // When enlarging, the range can be empty and is widened to one pixel, which also keeps the
    // divisor from being zero.
    int32_t y0 = int32_t(int64_t(y) * sh / h), y1 = int32_t((int64_t(y) + 1) * sh / h);
    if (y1 <= y0) y1 = y0 + 1;
    uint8_t* dst = out->row(y);
    for (int32_t x = 0; x < w; ++x) {
      int32_t x0 = int32_t(int64_t(x) * sw / w), x1 = int32_t((int64_t(x) + 1) * sw / w);
      if (x1 <= x0) x1 = x0 + 1;
      uint64_t sum = 0;
      for (int32_t sy = y0; sy < y1 && sy < sh; ++sy) {
        const uint8_t* r = src->row(sy);
        for (int32_t sx = x0; sx < x1 && sx < sw; ++sx) sum += r[sx];
      }
      dst[x] = uint8_t(sum / (uint64_t(y1 - y0) * uint64_t(x1 - x0)));
    }
  }
  // The old copy is dropped only now, so a failed allocation above leaves it in place.
  delete m->scaled;
  m->scaled = out;
  m_bytes += int64_t(w) * h - old;
  return out;
}

// Records at the first request for a code and answers from the table afterwards. Codes above 255
// have no entry and count as procedures.
uint8_t PdfType3GlyphStore::glyphKind(uint32_t code, int32_t depth) {
  if (code > 255) return kProcedure;
  if (m_kinds[code] == kUnknown) record(code, depth);
  return m_kinds[code];
}

const krskia::SkiaPath* PdfType3GlyphStore::glyphPath(uint32_t code) const {
  return code <= 255 && m_kinds[code] == kPath ? m_paths[code] : nullptr;
}

void PdfType3GlyphStore::record(uint32_t code, int32_t depth) {
  // Set before the procedure runs, so a nested request for the same code answers kProcedure
  // instead of recording again without end. Every failure below also leaves this value, and the
  // recording is not tried a second time.
  m_kinds[code] = kProcedure;  // until the recording shows better
  auto* font = static_cast<PdfSimpleFont*>(this->font());
  PdfObject proc;
  font->getCharProc(int32_t(code), &proc);
  if (!proc.isStream() || font->m_xref == nullptr) {
    proc.free();
    m_kinds[code] = kEmpty;  // no procedure: nothing to draw
    return;
  }
  PdfSkiaOutputDevice* dev = new PdfSkiaOutputDevice();
  PdfGfx* gfx = dev != nullptr ? new PdfGfx() : nullptr;
  float page[4] = {0, 0, kRecordPage, kRecordPage};
  PdfGfxState* pageState =
      gfx != nullptr ? new PdfGfxState(72, 72, page, 0, true, nullptr) : nullptr;
  // Each allocation depends on the one before, so this one test covers all three; deleting the
  // null ones does nothing.
  if (pageState == nullptr) {
    PdfSetError(-1);
    delete gfx;
    delete dev;
    proc.free();
    return;
  }
  uint32_t inherit = 0;
  bool ran = false;
  try {
    // The nested device is one level deeper than the caller, which lets the depth of glyphs within
    // glyphs be followed.
    dev->setType3Depth(depth + 1);
    dev->startPage(1, pageState);
    float box[4] = {font->m_fontBBox[0], font->m_fontBBox[1], font->m_fontBBox[2],
                    font->m_fontBBox[3]};
    gfx->initForm(font->m_xref, dev, font->getResources(), nullptr, box, nullptr, nullptr, nullptr,
                  nullptr);
    PdfGfxState* gs = gfx->getState();
    PdfColorSpace* rgb = PdfDeviceRGBColorSpace::create();
    if (gfx->isOk() && gs != nullptr && rgb != nullptr) {
      // Glyph space -> text space (the font matrix) -> recording space.
      const float* f = font->m_fontMatrix;
      const double s = kScale, o = kOrigin;
      // The vertical terms are negated because recording space has y running down. With a font
      // matrix of 0.001 0 0 0.001 0 0, the glyph point (500, 700) lands at (o + 0.5 s, o - 0.7 s).
      gs->m_ctm[0] = float(f[0] * s), gs->m_ctm[1] = float(-f[1] * s);
      gs->m_ctm[2] = float(f[2] * s), gs->m_ctm[3] = float(-f[3] * s);
      gs->m_ctm[4] = float(f[4] * s + o), gs->m_ctm[5] = float(o - f[5] * s);
      // The state takes over the colour space here; clearing `rgb` keeps the delete below for the
      // case where it was not handed over.
      gs->setFillColorSpace(rgb);
      rgb = nullptr;
      gs->m_fillColor.c[0] = kInheritR, gs->m_fillColor.c[1] = kInheritG;
      gs->m_fillColor.c[2] = kInheritB;
      PdfRGB c;
      gs->m_fillColorSpace->getRGB(&gs->m_fillColor, &c);
      // Taken through the same colour space as the recorded fills, so that an item's packed colour
      // can be compared with it exactly.
      inherit = PdfPackRGB(c) & 0xFFFFFF;
      ran = gfx->runContent(&proc, false) != 0;
      dev->endPage();
    }
    delete rgb;
  } catch (...) {
    // A damaged procedure is run again at every glyph (and fails there as it
    // would have).
    ran = false;
  }
  // The interpreter and page state go first. The device stays until the end because its items are
  // read below, and what is kept of them is copied.
  delete gfx;
  delete pageState;
  proc.free();
  if (ran && dev->itemCount() == 0) {
    m_kinds[code] = kEmpty;
  } else if (ran && dev->itemCount() == 1 && dev->item(0)->kind() == 3) {
    const auto* item = static_cast<const PdfPathItem*>(dev->item(0));
    const PdfItemAttributes* a = item->attributes();
    // A kept path stores the shape alone and is filled in the text's colour. A stroke, a colour of
    // its own, a cutting clip, transparency, a blend mode or a soft mask would be lost, so such a
    // glyph stays a procedure.
    bool plain =
        (item->flags & (kPathItemFill | kPathItemStroke)) == kPathItemFill &&
        item->colour == inherit && ClipKeepsAll(item) && item->clipRecord() == nullptr &&
        item->pathHolder() != nullptr &&
        (a == nullptr || (a->fillAlpha == 255 && a->blendMode == 0 && a->softMask == nullptr));
    // An estimate for the budget: a path of 100 points counts as 2464 bytes. The holder is read
    // only when `plain` has shown it is not null.
    int64_t bytes = plain ? 24 * int64_t(item->pathHolder()->path.countPoints()) + 64 : 0;
    if (plain && m_bytes + bytes <= kMaxBytes) {
      auto* path = new (std::nothrow) krskia::SkiaPath();
      if (path != nullptr && !item->pathHolder()->path.toSkia(path)) {
        delete path;
        path = nullptr;
      }
      if (path == nullptr) {
        PdfSetError(-1);
      } else {
        m_paths[code] = path;
        m_kinds[code] = kPath;
        m_bytes += bytes;
      }
    }
  } else if (ran && dev->itemCount() == 1 && dev->item(0)->kind() == 1) {
    // A single image may still serve as a stencil; keepMask() leaves the kind at kProcedure when
    // it does not.
    keepMask(static_cast<const PdfImageItem*>(dev->item(0)), inherit, code);
  }
  delete dev;
}

// Applies to a stencil image the same conditions as record() applies to a path: inherited colour,
// full opacity, no clip that cuts. Over budget or out of memory, nothing is kept and the code
// remains a procedure.
void PdfType3GlyphStore::keepMask(const PdfImageItem* item, uint32_t inherit, uint32_t code) {
  const PdfItemAttributes* a = item->attributes();
  const krskia::SkiaBitmap& bm = item->bitmap();
  const int32_t* c = item->clipRect();
  bool plain =
      item->isStencil && item->colour == inherit && item->clipRecord() == nullptr &&
      bm.config() == krskia::SkiaConfig::a8 && !bm.isEmpty() &&
      (a == nullptr || (a->fillAlpha == 255 && a->blendMode == 0 && a->softMask == nullptr)) &&
      (c == nullptr || (c[0] <= item->bounds[0] && c[1] <= item->bounds[1] &&
                        int64_t(c[0]) + c[2] >= int64_t(item->bounds[0]) + item->bounds[2] &&
                        int64_t(c[1]) + c[3] >= int64_t(item->bounds[1]) + item->bounds[3]));
  // One byte per pixel and a fixed 64: a stencil of 40 by 50 counts as 2064.
  int64_t bytes = int64_t(bm.width()) * bm.height() + 64;
  if (!plain || m_bytes + bytes > kMaxBytes) return;
  Mask* m = new (std::nothrow) Mask();
  auto* copy = m != nullptr ? new (std::nothrow) krskia::SkiaBitmap() : nullptr;
  if (copy == nullptr || !copy->allocPixels(krskia::SkiaConfig::a8, bm.width(), bm.height())) {
    delete copy;
    delete m;
    PdfSetError(-1);
    return;
  }
  // Copied because the item goes with the device at the end of record(). Going row by row makes no
  // assumption that both bitmaps have the same row stride.
  for (int32_t y = 0; y < bm.height(); ++y)
    std::memcpy(copy->row(y), bm.row(y), size_t(bm.width()));
  m->bitmap = copy;
  m->toRecord = item->toPage;
  m_masks[code] = m;
  m_kinds[code] = kMask;
  m_bytes += bytes;
}

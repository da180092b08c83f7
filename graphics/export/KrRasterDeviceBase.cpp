/*
 * Gathers painter drawing for an export. In vector mode lines, rectangles and pictures go to the
 * emit functions, which a derived device fills in; in the other modes they are painted into a
 * 16-bit backing image, the raster layer. The layer is sent later as a picture of just the pixels
 * that differ from the background, then wiped for reuse. Waiting work is flushed before a new
 * shape is emitted, so that the output keeps the drawing order. Horizontal lines are also held
 * back and merged into one run while they share a row and a pen. The mode flags, the drawn bounds
 * and the placement tie these parts together.
 */
#include "graphics/export/KrRasterDeviceBase.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "common/geometry/KrBitmapInfoHeader.h"
#include "common/geometry/KrMath.h"
#include "common/text/KrString.h"
#include "font/KrFontContext.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPen.h"
#include "graphics/raster/KrCellRasterizer.h"
#include "graphics/export/KrOutputAdapter.h"
#include "image/KrDib.h"
#include "image/KrPixelFormat.h"

namespace {

// In vector mode a pen of this style makes drawLine return without emitting or touching the
// pending run.
constexpr uint8_t kNullPenStyle = 255;
constexpr int32_t kCopyMix = 13;           // the pen's colour as it is
constexpr uint32_t kCopyRop = 0x00CC0020;  // the source as it is

// Whole turns count as upright, negative ones too: 0, 360 and -720 pass, 90 does not.
bool Upright(int32_t angle) { return angle % 360 == 0; }

// Packs the colour with red in the lowest byte: red 255, green 128, blue 0 gives 0x0080FF.
uint32_t BrushColour(const KrBrush* brush) {
  return brush->m_nRed | (static_cast<uint32_t>(brush->m_nGreen) << 8) |
         (static_cast<uint32_t>(brush->m_nBlue) << 16);
}

// The painter's flag bits that survive a resize (the four high bits).
constexpr uint16_t kKeptPainterFlags = 0xF000;

// The first pixel of row[from, to) that is not `background` (`to` when
// none): four pixels a compare while they all are.
int32_t FirstOther(const uint16_t* row, int32_t from, int32_t to, uint16_t background) {
  // Repeats the pixel in each 16-bit lane: 0x1234 becomes 0x1234123412341234. No lane carries into
  // the next, and all lanes are equal, so byte order does not matter.
  const uint64_t four = 0x0001000100010001ull * background;
  int32_t x = from;
  for (; x + 4 <= to; x += 4) {
    uint64_t w;
    std::memcpy(&w, row + x, sizeof w);
    // x stays at the start of the group that differs; the single steps below find the exact pixel
    // in it, and also cover a tail of fewer than four pixels.
    if (w != four) break;
  }
  while (x < to && row[x] == background) ++x;
  return x;
}

// alpha[x] = 0 where row[x] is `background`, else 255: eight pixels a step.
void ClearWhereBackground(const uint16_t* row, int32_t count, uint16_t background, uint8_t* alpha) {
  typedef uint16_t Pixels __attribute__((vector_size(16)));
  typedef uint8_t Levels __attribute__((vector_size(8)));
  // One copy of the background for each of the eight lanes, so that a single compare settles eight
  // pixels.
  const Pixels ground = {background, background, background, background,
                         background, background, background, background};
  int32_t x = 0;
  for (; x + 8 <= count; x += 8) {
    Pixels p;
    std::memcpy(&p, row + x, sizeof p);
    // Lanes that differ read all ones, which narrow to 255.
    const Levels a = __builtin_convertvector(p != ground, Levels);
    std::memcpy(alpha + x, &a, sizeof a);
  }
  // The same result for the tail without a branch: a background pixel gives 1 - 1 = 0, another
  // gives 0 - 1 = -1, which narrows to 255.
  for (; x < count; ++x) alpha[x] = static_cast<uint8_t>((row[x] == background) - 1);
}

// The last pixel of row[from, to) that is not `background`; the row holds
// one.
int32_t LastOther(const uint16_t* row, int32_t from, int32_t to, uint16_t background) {
  const uint64_t four = 0x0001000100010001ull * background;
  int32_t x = to;
  // x is one past the pixels still in question. With from 2, to 10 and only pixel 2 drawn, group
  // 6..9 is skipped, group 2..5 stops the loop at x = 6, and the single steps end at x = 3,
  // returning 2. Those steps have no lower bound, so a row of pure background would run them past
  // `from`.
  for (; x - 4 >= from; x -= 4) {
    uint64_t w;
    std::memcpy(&w, row + x - 4, sizeof w);
    if (w != four) break;
  }
  while (row[x - 1] == background) --x;
  return x - 1;
}

}  // namespace

KrRasterDeviceBase::KrRasterDeviceBase() {
  // The flag tells drawing code that it paints for an export (equations take
  // their print route by it); it is one of the high bits that detaching,
  // resizing and resetting the painter keep.
  m_nFlags |= kFlagLayerOverWhite;
  resetPageState();
}

KrRasterDeviceBase::~KrRasterDeviceBase() {
  // The derived constructor makes the emitter, but it is released here. It is unlinked from its
  // font context before it goes.
  if (m_pEmitter != nullptr) m_pEmitter->unlinkFont(m_pEmitter->font());
  delete m_pEmitter;
  m_pEmitter = nullptr;
}

// Puts placement, export pen and line run back to their starting values. Clearing the mode flags
// also forgets a pending run, a dirty layer and the output mode without sending anything, so a
// caller flushes first, as endPage does.
void KrRasterDeviceBase::resetPageState() {
  m_placement = KrPlacement{m_nOriginX, m_nOriginY, 0, 0, 0, 0};
  m_nPenColour = 0;
  m_nPenWidth = 1;
  m_nPenStyle = 1;
  m_nPenKind = 1;
  m_nModeFlags = 0;
  std::fill(std::begin(m_run), std::end(m_run), 0.0f);
  m_nUserWord = 0;
  m_pageRect = KrRect(0, 0, 0, 0);
}

// True only when a backing image was made or re-created and attached again. An image that already
// has the asked size gives false, just as a failure does, so false alone does not mean that there
// is no surface.
bool KrRasterDeviceBase::setSize(int32_t width, int32_t height) {
  if (m_pTarget == nullptr) {
    KrDib* image = nullptr;
    try {
      image = new KrDib();
    } catch (const std::bad_alloc&) {
      image = nullptr;
    }
    if (image == nullptr) {
      m_nFlags &= kKeptPainterFlags;
      return false;
    }
    if (!image->create(width, height, 16) || !begin(image)) {
      delete image;
      detachTarget();
      m_nFlags &= kKeptPainterFlags;
      m_nModeFlags = 0;
      return false;
    }
    // From here on a failure goes through detachTarget instead of deleting the image directly.
    m_bTargetOwned = 1;
    // The layer must start as pure background, because takeDrawnArea takes each pixel of another
    // colour for drawing.
    m_pTarget->fill(m_nBkColor, 255);
    m_drawn = KrRect(0, 0, 0, 0);
    m_nFlags &= kKeptPainterFlags;
    m_nModeFlags = 0;
    if (!reattachTarget()) {
      detachTarget();
      return false;
    }
    return true;
  }
  // The mark is dropped without a flush: raster drawing still waiting is not sent on its account.
  // A caller who wants it in the export flushes before resizing.
  m_nModeFlags &= static_cast<uint8_t>(~kRasterDirty);
  int32_t w = 0, h = 0;
  m_pTarget->size(&w, &h);
  bool recreated = false;
  if (w != width || h != height) {
    recreated = m_pTarget->create(width, height, 16) != 0;
    if (recreated) {
      m_pTarget->fill(m_nBkColor, 255);
      m_drawn = KrRect(0, 0, 0, 0);
    }
  }
  // Alpha mode and the layer are ended through their own calls while the flags still tell that
  // they are on; the mask below comes after.
  if (m_nFlags & kFlagAlphaMode) setAlphaMode(false, true);
  if (m_nFlags & kFlagLayer) setTransparencyLayer(false);
  m_nFlags &= kKeptPainterFlags;
  // Only the raster layer starts clean: the output mode and a pending line
  // run belong to the caller's drawing and stay.
  if (!recreated) return false;
  if (!reattachTarget()) {
    detachTarget();
    return false;
  }
  return true;
}

// ---- output modes and placement ----

int32_t KrRasterDeviceBase::getOutputMode() const {
  // 2 is vector, 3 is raster text, 1 is the plain raster mode. setOutputMode clears one of the two
  // bits whenever it sets the other.
  if (m_nModeFlags & kVectorMode) return 2;
  if (m_nModeFlags & kRasterText) return 3;
  return 1;
}

// Returns the mode that was on, so that a caller can put it back afterwards. Any value other than
// 2 or 3 selects mode 1.
int32_t KrRasterDeviceBase::setOutputMode(int32_t mode) {
  const int32_t previous = getOutputMode();
  if (mode == 2) {
    if (previous == 2) return previous;
    // What was rasterised so far must reach the export before the vector shapes that follow, or it
    // would cover them.
    flushPending();
    m_nModeFlags = static_cast<uint8_t>((m_nModeFlags & ~kRasterText) | kVectorMode);
    setSurfaceOption(1, 1);
  } else if (mode == 3) {
    if (previous == 2) {
      // Only the run has to go out. Modes 1 and 3 keep painting into the same layer, so raster
      // drawing may go on waiting.
      flushLineRun();
      m_nModeFlags &= static_cast<uint8_t>(~kVectorMode);
      setSurfaceOption(1, 0);
    }
    m_nModeFlags |= kRasterText;
  } else {
    if (previous == 2) {
      flushLineRun();
      m_nModeFlags &= static_cast<uint8_t>(~kVectorMode);
      setSurfaceOption(1, 0);
    } else if (previous == 3) {
      // Text painted into the layer is sent before text goes back to being emitted as runs.
      flushPending();
      m_nModeFlags &= static_cast<uint8_t>(~kRasterText);
    }
  }
  return previous;
}

void KrRasterDeviceBase::getPlacement(KrPlacement* out) const {
  if (out == nullptr) return;
  *out = m_placement;
  // The stored placement includes the origin and the caller's does not. With origin x 10,
  // setPlacement(5, ...) stores 15 and this gives back 5, so the record can be passed to
  // setPlacementRecord unchanged.
  out->x -= m_nOriginX;
  out->y -= m_nOriginY;
}

void KrRasterDeviceBase::setPlacement(int32_t x, int32_t y, int32_t width, int32_t height,
                                      int32_t angle, const int32_t* textAngle) {
  // A pending run holds coordinates without the placement, which the derived emitLine adds when
  // the run is flushed. It must therefore go out before the position or angle changes, or it would
  // land at the new place. Width and height do not matter to it: a line turns about its own
  // middle.
  const int32_t nx = x + m_nOriginX, ny = y + m_nOriginY;
  if ((m_nModeFlags & kVectorMode) && (m_nModeFlags & kLineRunPending) &&
      (nx != m_placement.x || ny != m_placement.y || angle != m_placement.angle)) {
    flushPending();
  }
  // Without a text angle of its own, text turns with the placement.
  m_placement = KrPlacement{nx, ny, width, height, angle, textAngle ? *textAngle : angle};
}

void KrRasterDeviceBase::setPlacementRecord(const KrPlacement* r) {
  if (r == nullptr) return;
  // Works as setPlacement does, except that a changed text angle alone also flushes, and the
  // record's text angle is taken as it stands.
  const int32_t nx = r->x + m_nOriginX, ny = r->y + m_nOriginY;
  if ((m_nModeFlags & kVectorMode) && (m_nModeFlags & kLineRunPending) &&
      (nx != m_placement.x || ny != m_placement.y || r->angle != m_placement.angle ||
       r->textAngle != m_placement.textAngle)) {
    flushPending();
  }
  m_placement = KrPlacement{nx, ny, r->width, r->height, r->angle, r->textAngle};
}

// ---- flushing ----

bool KrRasterDeviceBase::flushPending() { return flushRasterLayer(0, 0, true, nullptr); }

// Flushes with the layer shifted by (dx, dy). `centre` is relative to the placement and is used
// only when the placement is turned.
bool KrRasterDeviceBase::flushPendingAt(int32_t dx, int32_t dy, const KrPoint* centre) {
  return flushRasterLayer(dx, dy, true, centre);
}

// Sends the raster layer as one picture and makes it background again. (dx, dy) is where the
// layer's corner lies within the placement: rasteriseRect passes its rectangle's corner. With
// flushRun false a pending line run stays open. A clean layer counts as success; otherwise the
// result is that of emitting the picture, and the layer is wiped even when that failed.
bool KrRasterDeviceBase::flushRasterLayer(int32_t dx, int32_t dy, bool flushRun,
                                          const KrPoint* centre) {
  if (m_pTarget == nullptr || m_pTarget->dib() == nullptr) return false;
  if (flushRun) flushLineRun();
  if ((m_nModeFlags & kRasterDirty) == 0) return true;
  m_nModeFlags &= static_cast<uint8_t>(~kRasterDirty);
  int32_t w = 0, h = 0;
  m_pTarget->size(&w, &h);
  const int32_t left = m_placement.x + dx, top = m_placement.y + dy;
  // Only what was drawn goes out, and the untouched background stays clear
  // in it: a whole backing image would cover the text and shapes the export
  // received before, and weigh a page's worth of pixels each time.
  KrDib drawn;
  KrRect area;
  bool emitted = true;
  KrRect looked = drawnBounds();
  const bool took = takeDrawnArea(&drawn, &area);
  if (took) {
    // The cut's place on the page: with placement x 100, dx 10 and a cut from 5 to 25, the picture
    // spans 115 to 135.
    const KrRect rect(left + area.left, top + area.top, left + area.right, top + area.bottom);
    if (centre != nullptr) {
      // Turned about the backing image's point, which is the cut's own
      // point less the cut's corner.
      const KrPoint shifted(centre->x + m_placement.x, centre->y + m_placement.y);
      emitted = emitImageRotated(&drawn, rect, m_placement.angle, &shifted);
    } else if (!Upright(m_placement.angle)) {
      const KrPoint middle(left + w / 2, top + h / 2);
      emitted = emitImageRotated(&drawn, rect, m_placement.angle, &middle);
    } else {
      emitted = emitImageRotated(&drawn, rect, m_placement.angle, nullptr);
    }
  }
  // Outside the area looked over the image is the background already, and
  // outside the cut within it too.
  const bool whole = looked.left == 0 && looked.top == 0 && looked.right == w && looked.bottom == h;
  // The cut holds every pixel that differed from the background, so repainting it alone restores
  // the image. `whole` was worked out before this narrowing.
  if (took && m_pTarget->bitCount() == 16) looked = area;
  if (whole || m_pTarget->bitCount() != 16 || m_pTarget->maskBits() != nullptr ||
      (m_nFlags & (kFlagAlphaMode | kFlagLayer)) != 0) {
    // The row loop below writes 565 pixels and nothing else. Another depth, an alpha plane, or
    // alpha and layer drawing need the full clear.
    clear();
  } else {
    const uint16_t background = ColorRefToRgb565(m_nBkColor);
    const int32_t stride = m_pTarget->bytesPerLine(8);
    uint8_t* bits = m_pTarget->bits();
    for (int32_t y = looked.top; y < looked.bottom; ++y) {
      uint16_t* row = reinterpret_cast<uint16_t*>(bits + static_cast<int64_t>(y) * stride);
      std::fill(row + looked.left, row + looked.right, background);
    }
  }
  // The image is background again, so the next marks start from nothing and drawnBounds can rely
  // on them.
  m_drawn = KrRect(0, 0, 0, 0);
  m_bDirectPixels = 0;
  return emitted;
}

// Grows the drawn bounds to the smallest rectangle around old and new: (0, 0, 10, 10) and (20, 5,
// 30, 15) give (0, 0, 30, 15). An empty area still sets the dirty bit but leaves the bounds alone.
// The area may reach outside the image, since drawnBounds clips it. Marking too little loses
// drawing from the export; marking too much only costs a longer search.
void KrRasterDeviceBase::markDrawn(const KrRect& area) {
  m_nModeFlags |= kRasterDirty;
  if (area.right <= area.left || area.bottom <= area.top) return;
  if (m_drawn.right <= m_drawn.left || m_drawn.bottom <= m_drawn.top) {
    m_drawn = area;
    return;
  }
  m_drawn = KrRect(std::min(m_drawn.left, area.left), std::min(m_drawn.top, area.top),
                   std::max(m_drawn.right, area.right), std::max(m_drawn.bottom, area.bottom));
}

void KrRasterDeviceBase::markOutlineDrawn() {
  const KrCellRasterizer& r = m_raster.m_rasterizer;
  // A minimum above the maximum means that the rasterizer holds no cells and has no bounds to
  // offer.
  if (r.minX() > r.maxX() || r.minY() > r.maxY()) {
    markRasterDirty();
    return;
  }
  // A pixel of margin about the edges' cells: the coverage of a cell at the
  // edge's end reaches no further.
  markDrawn(KrRect(r.minX() - 1, r.minY() - 1, r.maxX() + 2, r.maxY() + 2));
}

KrRect KrRasterDeviceBase::drawnBounds() const {
  int32_t w = 0, h = 0;
  if (m_pTarget != nullptr) m_pTarget->size(&w, &h);
  // Alpha-plane and layer drawing, and pixels written past the slots, are
  // not where the marks say: the whole image.
  if ((m_nFlags & (kFlagAlphaMode | kFlagLayer)) != 0 || m_bDirectPixels) return KrRect(0, 0, w, h);
  const KrRect r(std::max(m_drawn.left, 0), std::max(m_drawn.top, 0), std::min(m_drawn.right, w),
                 std::min(m_drawn.bottom, h));
  // Marks wholly outside the image come out as the empty rectangle, so that takeDrawnArea looks at
  // no row and reports nothing drawn.
  if (r.right <= r.left || r.bottom <= r.top) return KrRect(0, 0, 0, 0);
  return r;
}

// Cuts the smallest rectangle of non-background pixels out of the layer. It needs a target with a
// bitmap, which flushRasterLayer has checked. False means that nothing was found or the copy could
// not be made, and `area` is then not set. Something drawn in the background colour itself cannot
// be told from untouched pixels.
bool KrRasterDeviceBase::takeDrawnArea(KrDib* out, KrRect* area) const {
  const KrBitmapInfoHeader* dib = m_pTarget->dib();
  if (dib->biBitCount != 16) {
    // Not the device's own format: the image as it is.
    int32_t w = 0, h = 0;
    m_pTarget->size(&w, &h);
    *area = KrRect(0, 0, w, h);
    return out->copy(m_pTarget, 0, 1) != 0;
  }
  const KrRect looked = drawnBounds();
  const int32_t stride = m_pTarget->bytesPerLine(8);
  const uint8_t* bits = m_pTarget->bits();
  const uint16_t background = ColorRefToRgb565(m_nBkColor);
  const int32_t x0 = looked.left, x1 = looked.right;
  // The bounds start inside out, so that the first drawn row sets all four, and r stays -1 when no
  // row has any drawing.
  int32_t l = x1, t = looked.bottom, r = -1, b = -1;
  for (int32_t y = looked.top; y < looked.bottom; ++y) {
    const uint16_t* row = reinterpret_cast<const uint16_t*>(bits + static_cast<int64_t>(y) * stride);
    const int32_t first = FirstOther(row, x0, x1, background);
    if (first == x1) continue;
    // Starting at `first` guarantees the drawn pixel that LastOther relies on to stop.
    const int32_t last = LastOther(row, first, x1, background);
    l = std::min(l, first), r = std::max(r, last);
    t = std::min(t, y), b = y;
  }
  if (r < 0) return false;
  // Both ends are inclusive here: l = 3 and r = 7 make a cut 5 pixels wide. `area` goes back with
  // exclusive right and bottom edges.
  const int32_t cw = r - l + 1, ch = b - t + 1;
  auto rowOf = [&](int32_t y) {
    return reinterpret_cast<const uint16_t*>(bits + static_cast<int64_t>(t + y) * stride) + l;
  };
  // The cut's corners are mostly clear: the look ends at the first.
  bool clearSomewhere = false;
  for (int32_t y = 0; y < ch && !clearSomewhere; ++y) {
    const uint16_t* from = rowOf(y);
    for (int32_t x = 0; x < cw && !clearSomewhere; ++x) clearSomewhere = from[x] == background;
  }
  if (!clearSomewhere) {
    // A cut drawn all over (a picture) needs no plane, and goes to the
    // export as a picture of its own kind.
    if (!out->create(cw, ch, 16)) return false;
    // The cut is usually narrower than the layer and has its own line length, so it is copied row
    // by row.
    const int32_t outStride = out->bytesPerLine(8);
    for (int32_t y = 0; y < ch; ++y) {
      std::memcpy(out->bits() + static_cast<int64_t>(y) * outStride, rowOf(y),
                  static_cast<size_t>(cw) * sizeof(uint16_t));
    }
  } else {
    // The export's own form: red-first colour and the alpha plane, clear
    // where the image is background.
    if (!out->create(cw, ch, 24) || !out->createMask(nullptr, 0)) return false;
    const int32_t outStride = out->bytesPerLine(8);
    uint8_t* pixels = out->bits();
    // The mask is written as rows of exactly cw bytes, without the line length that the colour
    // rows follow.
    uint8_t* mask = out->maskBits();
    for (int32_t y = 0; y < ch; ++y) {
      const uint16_t* from = rowOf(y);
      Rgb565RowToRgb888(pixels + static_cast<int64_t>(y) * outStride, from, cw);
      ClearWhereBackground(from, cw, background, mask + static_cast<int64_t>(y) * cw);
    }
  }
  *area = KrRect(l, t, l + cw, t + ch);
  return true;
}

bool KrRasterDeviceBase::emitImageRotated(const KrDib* image, const KrRect& rect, int32_t angle,
                                          const KrPoint* centre) {
  KrPoint c;
  // Without a turn the centre has no effect on the picture, so the rectangle's own middle serves.
  // Odd sizes round down: 10 to 15 gives 12.
  if (centre == nullptr || Upright(angle)) {
    c = KrPoint(rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2);
  } else {
    c = *centre;
  }
  return emitImage(image, rect, angle, c);
}

// The base has nowhere to send a picture. A derived device that does not override this loses its
// raster drawing, because the flush wipes the layer all the same.
bool KrRasterDeviceBase::emitImage(const KrDib*, const KrRect&, int32_t, const KrPoint&) {
  return false;
}

// ---- line runs ----

void KrRasterDeviceBase::takeExportPen() {
  // The export pen fields also hold the pen of a pending run, so a caller flushes that run first;
  // otherwise it would be stroked with the new pen. Without a pen the earlier values stay.
  const KrPen* pen = m_pPen;
  if (pen == nullptr) return;
  m_nPenColour = pen->colorRef();
  m_nPenWidth = pen->m_nWidth;
  m_nPenStyle = static_cast<uint8_t>(pen->m_nStyle);
  m_nPenKind = pen->m_nCompound;
}

void KrRasterDeviceBase::startLineRun(int32_t x1, int32_t y, int32_t x2, uint32_t colour,
                                      int32_t width, uint8_t style, uint8_t kind) {
  m_nPenColour = colour;
  m_nPenWidth = width;
  m_nPenStyle = style;
  m_nPenKind = kind;
  // The ends are stored left to right whatever way the line was drawn; the overlap test in
  // extendLineRun depends on that.
  m_run[0] = static_cast<float>(std::min(x1, x2));
  m_run[1] = static_cast<float>(y);
  m_run[2] = static_cast<float>(std::max(x1, x2));
  m_run[3] = static_cast<float>(y);
  m_nModeFlags |= kLineRunPending;
}

void KrRasterDeviceBase::extendLineRun(int32_t x1, int32_t y1, int32_t x2, int32_t, uint32_t colour,
                                       int32_t width, uint8_t style, uint8_t kind) {
  // Merges a horizontal line into the run when pen and row match and the two touch or overlap: a
  // run 10 to 20 takes in 20 to 30 and becomes 10 to 30. A line from 21 to 30 leaves a gap, so the
  // old run is sent and a new one starts. The second y is ignored, since drawLine passes only
  // level lines.
  const float lo = static_cast<float>(std::min(x1, x2));
  const float hi = static_cast<float>(std::max(x1, x2));
  if (colour != m_nPenColour || width != m_nPenWidth || style != m_nPenStyle ||
      kind != m_nPenKind || static_cast<float>(y1) != m_run[1] || m_run[2] < lo || hi < m_run[0]) {
    flushLineRun();
    startLineRun(x1, y1, x2, colour, width, style, kind);
    return;
  }
  m_run[0] = std::min(m_run[0], lo);
  m_run[2] = std::max(m_run[2], hi);
}

int32_t KrRasterDeviceBase::flushLineRun() {
  if ((m_nModeFlags & kLineRunPending) == 0) return 0;
  // Cleared before the line is emitted, so that a run goes out once.
  m_nModeFlags &= static_cast<uint8_t>(~kLineRunPending);
  return emitLine(KrPdfExportPoint{m_run[0], m_run[1]}, KrPdfExportPoint{m_run[2], m_run[3]});
}

int32_t KrRasterDeviceBase::emitLine(const KrPdfExportPoint&, const KrPdfExportPoint&) { return 0; }
void KrRasterDeviceBase::emitRect(int32_t, int32_t, int32_t, int32_t, int64_t) {}
void KrRasterDeviceBase::emitFilledRect(int32_t, int32_t, int32_t, int32_t, uint32_t) {}
void KrRasterDeviceBase::emitSolidRect(int32_t, int32_t, int32_t, int32_t, uint32_t) {}

// ---- painter overrides ----

KrFontContext* KrRasterDeviceBase::selectFont(KrFontContext* font) {
  // The base call comes first, so that m_pFont is already the new context when the emitter is
  // synced to it.
  KrFontContext* previous = KrPainter::selectFont(font);
  if (font != nullptr && m_pEmitter != nullptr) {
    // Selecting the same context again must not unlink it; it is only synced once more.
    if (previous != nullptr && previous != font) m_pEmitter->unlinkFont(previous);
    m_pEmitter->syncFont(m_pFont);
  }
  return previous;
}

int32_t KrRasterDeviceBase::drawText(const KrString* text, int32_t x, int32_t y, int32_t flags) {
  if (m_nModeFlags & kRasterText) {
    markRasterDirty();
    return KrPainter::drawText(text, x, y, flags);
  }
  // Modes 1 and 2 emit text as runs. Raster drawing made earlier goes out first, so that its
  // picture lies under the text.
  if (m_nModeFlags & kRasterDirty) flushPending();
  return emitText(text, x, y, flags);
}

void KrRasterDeviceBase::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if ((m_nModeFlags & kVectorMode) == 0) {
    KrPainter::drawLine(x1, y1, x2, y2);
    return;
  }
  // Raster drawing goes out but the line run stays open, since this line may extend it.
  flushRasterLayer(0, 0, false, nullptr);
  const KrPen* pen = m_pPen;
  if (pen == nullptr || pen->m_nStyle == kNullPenStyle) return;
  // Swapping one pair of ends mirrors the line within its own box: with mirror 1, (0, 0)-(10, 5)
  // is emitted as (10, 0)-(0, 5).
  if (m_nMirror == 1) {
    std::swap(x1, x2);
  } else if (m_nMirror == 2) {
    std::swap(y1, y2);
  }
  const uint32_t colour = pen->colorRef();
  const uint8_t style = static_cast<uint8_t>(pen->m_nStyle);
  // Only level, unmirrored lines are collected into runs.
  if (y1 == y2 && m_nMirror == 0) {
    if (m_nModeFlags & kLineRunPending) {
      extendLineRun(x1, y1, x2, y2, colour, pen->m_nWidth, style, pen->m_nCompound);
    } else {
      startLineRun(x1, y1, x2, colour, pen->m_nWidth, style, pen->m_nCompound);
    }
    return;
  }
  // The run goes out before takeExportPen overwrites the pen it was started with; this also keeps
  // the two lines in order.
  flushLineRun();
  takeExportPen();
  emitLine(KrPdfExportPoint{static_cast<float>(x1), static_cast<float>(y1)},
           KrPdfExportPoint{static_cast<float>(x2), static_cast<float>(y2)});
}

void KrRasterDeviceBase::rasteriseRect(int32_t l, int32_t t, int32_t r, int32_t b, bool outline,
                                       uint8_t fill) {
  // Paints one rectangle on an off-screen surface of its own size and sends it as a picture at (l,
  // t). The callers have ordered the corners, ruled out an empty rectangle and flushed what was
  // waiting.
  const int32_t w = r - l, h = b - t;
  KrRect savedOverride, savedFill;
  // The off-screen flush settles the surface's marks; the backing image's
  // stay for its own flush.
  const KrRect drawn = m_drawn;
  if (!beginOffscreen(true, w, h, &savedOverride, &savedFill)) {
    // No surface: drawn into the backing image as in raster mode.
    markRasterDirty();
    if (outline) {
      KrPainter::drawRectOutline(l, t, r, b, fill);
    } else {
      KrPainter::fillRect(l, t, r, b);
    }
    return;
  }
  // The surface's corner is (0, 0), so both rectangles move by the same amount as the shape. The
  // saved copies are handed back when the off-screen drawing ends.
  if (m_pBrushOverride != nullptr) m_pBrushOverride->offset(-l, -t);
  if (m_pFillBounds != nullptr) m_pFillBounds->offset(-l, -t);
  const bool alpha = outline && m_nConstAlpha < 255;
  if (alpha) setAlphaMode(true, false);
  if (outline) {
    KrPainter::drawRectOutline(0, 0, w, h, fill);
  } else {
    KrPainter::fillRect(0, 0, w, h);
  }
  markRasterDirty();
  // Must run before alpha mode and the surface are given up: it reads the surface's pixels, and in
  // alpha mode drawnBounds looks at the whole image.
  flushRasterLayer(l, t, false, nullptr);
  if (alpha) setAlphaMode(false, true);
  beginOffscreen(false, 0, 0, &savedOverride, &savedFill);
  // The flush emptied the marks, so those of the backing image are put back.
  m_drawn = drawn;
}

bool KrRasterDeviceBase::fillRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  if ((m_nModeFlags & kVectorMode) == 0) return KrPainter::fillRect(l, t, r, b);
  const KrBrush* brush = m_pBrush;
  // With no brush there is nothing to paint, which counts as done.
  if (brush == nullptr || brush->m_nKind == KrBrush::kNone) return true;
  KrNormalizeCoords(l, t, r, b);
  flushRasterLayer(0, 0, true, nullptr);
  // Only a solid, unturned fill can be emitted as a shape; patterns and turned rectangles go
  // through the off-screen surface.
  if (brush->m_nKind == KrBrush::kSolid && Upright(m_placement.angle)) {
    emitSolidRect(l, t, r, b, BrushColour(brush));
    return true;
  }
  if (r > l && b > t) rasteriseRect(l, t, r, b, false, 0);
  return true;
}

void KrRasterDeviceBase::fillSolidRectRGB(int32_t l, int32_t t, int32_t r, int32_t b, uint8_t red,
                                          uint8_t green, uint8_t blue) {
  if (m_nModeFlags & kVectorMode) {
    flushPending();
    emitSolidRect(l, t, r, b,
                  red | (static_cast<uint32_t>(green) << 8) | (static_cast<uint32_t>(blue) << 16));
    return;
  }
  // The background painted over a clean backing image changes nothing (a
  // page's white fill): the layer stays clean, with nothing to flush.
  if ((m_nModeFlags & kRasterDirty) == 0 && !m_bPathOpen && m_nMixMode == kCopyMix &&
      m_nRasterOp == kCopyRop && m_pTarget != nullptr &&
      ColorRefToRgb565(red | (uint32_t(green) << 8) | (uint32_t(blue) << 16)) ==
          ColorRefToRgb565(m_nBkColor)) {
    // Colours are compared as 565 pixels, the form in which the layer stores them and
    // takeDrawnArea compares them. An open path, another mix or another raster operation might do
    // more than lay down the background, so those cases are painted.
    return;
  }
  if (m_nRotation == 0 && m_nMirror == 0) {
    // Upright, the fill (or the hairline of a flat rectangle) stays within
    // a pixel of the rectangle.
    markDrawn(KrRect(std::min(l, r) - 1, std::min(t, b) - 1, std::max(l, r) + 2,
                     std::max(t, b) + 2));
  } else {
    markRasterDirty();
  }
  KrPainter::fillSolidRectRGB(l, t, r, b, red, green, blue);
}

void KrRasterDeviceBase::drawRectOutline(int32_t l, int32_t t, int32_t r, int32_t b, uint8_t fill) {
  if ((m_nModeFlags & kVectorMode) == 0) {
    KrPainter::drawRectOutline(l, t, r, b, fill);
    return;
  }
  KrNormalizeCoords(l, t, r, b);
  flushRasterLayer(0, 0, true, nullptr);
  takeExportPen();
  const bool upright = Upright(m_placement.angle);
  if (!fill && upright) {
    // -1 stands for no fill. The 64-bit parameter keeps it apart from every 32-bit colour,
    // 0xFFFFFFFF included.
    emitRect(l, t, r, b, -1);
    return;
  }
  const KrBrush* brush = m_pBrush;
  if (brush != nullptr && brush->m_nKind == KrBrush::kSolid && upright) {
    emitRect(l, t, r, b, BrushColour(brush));
    return;
  }
  if (r > l && b > t) rasteriseRect(l, t, r, b, true, fill);
}

void KrRasterDeviceBase::fillOutlineWith(agg::scanline_p8* sl, double x1, double y1, double x2,
                                         double y2) {
  // A pen that collects its outline paints the collected path, not the
  // scan converter's.
  if (m_pPen != nullptr && m_pPen->patternView() != nullptr && m_pPen->collectsPath()) {
    markRasterDirty();
  } else {
    markOutlineDrawn();
  }
  KrPainter::fillOutlineWith(sl, x1, y1, x2, y2);
}

void KrRasterDeviceBase::fillOutline(agg::scanline_p8* sl, double x1, double y1, double x2,
                                     double y2, bool roundShape) {
  // The bounds are taken from the rasterizer's cells before the base call paints them.
  markOutlineDrawn();
  KrPainter::fillOutline(sl, x1, y1, x2, y2, roundShape);
}

void KrRasterDeviceBase::markBlitDrawn(int32_t dx, int32_t dy, int32_t dw, int32_t dh) {
  if (m_nRotation != 0) {
    markRasterDirty();
    return;
  }
  // Summed in 64 bits, because a position plus an extent may not fit in 32. A negative extent is
  // allowed: dx 100 and dw -40 span 60 to 100 and are marked from 59 to 102 with the margin.
  const int64_t x2 = int64_t{dx} + dw, y2 = int64_t{dy} + dh;
  const int64_t l = std::min<int64_t>(dx, x2) - 1, t = std::min<int64_t>(dy, y2) - 1;
  const int64_t r = std::max<int64_t>(dx, x2) + 2, b = std::max<int64_t>(dy, y2) + 2;
  auto clamp = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
  };
  markDrawn(KrRect(clamp(l), clamp(t), clamp(r), clamp(b)));
}

bool KrRasterDeviceBase::blitImage(int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                                   const KrBitmapInfoHeader* bitmap, int32_t sx, int32_t sy,
                                   int32_t sw, int32_t sh, uint8_t stretch, uint32_t transparent,
                                   uint32_t rop, const KrImageAttributes* attributes,
                                   const uint8_t* alphaMask) {
  if ((m_nModeFlags & kVectorMode) == 0 || bitmap == nullptr) {
    const bool drawn = KrPainter::blitImage(dx, dy, dw, dh, bitmap, sx, sy, sw, sh, stretch,
                                            transparent, rop, attributes, alphaMask);
    // Only a picture that was really painted marks the layer.
    if (drawn) markBlitDrawn(dx, dy, dw, dh);
    return drawn;
  }
  KrDib image;
  const uint8_t* bits = blitBits();
  bool wrapped;
  if (bits == nullptr) {
    wrapped = image.attach(const_cast<KrBitmapInfoHeader*>(bitmap), 1) != 0;
  } else if (bitmap->biBitCount >= 16 && bitmap->biWidth > 0) {
    // Pixels kept apart from the header: a copy of them (no palette needed).
    const int32_t height = bitmap->biHeight < 0 ? -bitmap->biHeight : bitmap->biHeight;
    // A negative height in the header means rows stored top-down; the size needs its absolute
    // value.
    wrapped = image.createFromBits(bitmap->biWidth, height, bits, bitmap->biBitCount) != 0;
  } else {
    // Separate pixels below 16 bits would need the palette, so the painter draws them instead.
    wrapped = false;
  }
  if (!wrapped) {
    // A picture the export cannot take as it is goes through the raster layer.
    const bool drawn = KrPainter::blitImage(dx, dy, dw, dh, bitmap, sx, sy, sw, sh, stretch,
                                            transparent, rop, attributes, alphaMask);
    if (drawn) markBlitDrawn(dx, dy, dw, dh);
    return drawn;
  }
  if (alphaMask != nullptr) {
    image.setMask(reinterpret_cast<KrBitmapInfoHeader*>(const_cast<uint8_t*>(alphaMask)), 1, 0);
  }
  const int32_t left = m_placement.x + dx, top = m_placement.y + dy;
  // emitImage takes page coordinates, so the placement is added here; emitRect and emitLine add it
  // themselves.
  const KrRect rect(left, top, left + dw, top + dh);
  // Everything drawn before, the line run included, goes out ahead of the picture so that it stays
  // beneath it.
  flushRasterLayer(0, 0, true, nullptr);
  const bool emitted = emitImageRotated(&image, rect, m_placement.angle, nullptr);
  return emitted;
}

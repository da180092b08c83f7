/*
 * Draws lines, shapes, picture fills, plain text and rich text through a KrPainter, turning
 * palette indexes into colours and shifting logical points by the origin. The line format, fill
 * format and font are shared state that the drawing methods read; the tint is used up by the first
 * colour or fill that takes it. Shapes get their brush from shapeBrush, which sends shades and
 * tiled pictures back through fillRect. Plain text goes through breakLines and drawWrappedPiece;
 * rich text is laid out in twips, positioned and drawn run by run. attach, which the constructor
 * calls too, sets device, resolution, zoom and origin.
 */
#include "sheet/paint/xlsGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "common/services/KrUnits.h"
#include "equation/KrTextBoxSeam.h"
#include "font/KrBidi.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "image/KrDib.h"
#include "image/PictureCache.h"
#include "sheet/paint/xlsFillDrawing.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsCellFormat.h"
#include "sheet/base/xlsPalette.h"

namespace {

constexpr int64_t kUnitScale = 14400000;  // twips per inch x 10000

// Zoom counts 10000 as 100 %. 200 twips at 10000 and 96 dpi give 200 x 10000 x 96 / 14400000 = 13
// pixels, the fraction dropped. The result is held to half the int32 range, so that adding two of
// them cannot overflow.
int32_t ScaleToPixels(int64_t units, int32_t zoom, int32_t resolution) {
  const int64_t v = units * zoom * resolution / kUnitScale;
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
}

bool IsWhiteSpace(uint16_t c) { return c == 0x20 || c == 9 || c == 13 || c == 10 || c == 0x3000; }

// Drops the top byte, where sheet colours carry their direct-colour mark, and leaves 0x00BBGGRR.
uint32_t DeviceColour(uint32_t c) { return c & 0xFFFFFF; }

}  // namespace

// With y growing downward a positive angle turns counter-clockwise: (10, 0) about (0, 0) by a
// quarter turn goes to (0, -10). The casts cut the offsets toward zero, so a turned point can lie
// up to a pixel nearer the centre.
KrPoint RotatePoint(KrPoint point, int32_t cx, int32_t cy, double angle) {
  const double dx = point.x - cx, dy = point.y - cy;
  const double s = std::sin(angle), c = std::cos(angle);
  return KrPoint(cx + static_cast<int32_t>(dy * s + dx * c),
                 cy + static_cast<int32_t>(dy * c - dx * s));
}

xlsGraphics::xlsGraphics(xlsBook* book, KrPainter* device, int32_t resolution, int32_t zoom)
    : m_pBook(book), m_pDevice(device) {
  // attach goes first because resetFormats reads the resolution that it sets.
  attach(device, resolution, zoom);
  resetFormats();
  // The save slot starts with an automatic fill, so restoreFillFormat has something valid to copy
  // even before the first save.
  m_pSavedFill = std::make_unique<xlsFillFormat>();
  m_pSavedFill->setAutomatic(1);
  m_aLineStart.reserve(3);
  m_aLineEnd.reserve(3);
  m_aLineWidth.reserve(3);
}

xlsGraphics::~xlsGraphics() {
  // The device may still have a font context of this object selected; its own font goes back
  // before that context is destroyed.
  if (m_bFontSelected && m_pDevice != nullptr) m_pDevice->selectFont(m_pPrevDeviceFont);
}

void xlsGraphics::attach(KrPainter* device, int32_t resolution, int32_t zoom) {
  // The old device gets its font back before m_pDevice changes; afterwards there would be no way
  // to reach it.
  if (m_bFontSelected && m_pDevice != nullptr) m_pDevice->selectFont(m_pPrevDeviceFont);
  m_bFontSelected = false;
  m_pDevice = device;
  // A resolution outside 1-4800 becomes 96 and a zoom outside 1-400000 becomes 10000, so later
  // divisions by either cannot meet a zero.
  m_nResX = m_nResY = resolution > 0 && resolution <= 4800 ? resolution : 96;
  m_nZoomX = m_nZoomY = zoom > 0 && zoom <= 400000 ? zoom : 10000;
  m_nOrgX = m_nOrgY = 0;
  m_nWindowX = m_nWindowY = 0;
  m_nCurX = m_nCurY = 0;
  // The formats survive a change of device and are created here only when they do not exist yet.
  if (!m_pLineFormat || !m_pFillFormat) resetFormats();
}

void xlsGraphics::resetFormats() {
  m_pLineFormat = std::make_unique<xlsLineFormat>();
  m_pLineFormat->setAutoFlags(1);
  m_pLineFormat->setAutomatic(1, m_nResX);
  m_pFillFormat = std::make_unique<xlsFillFormat>();
  m_pFillFormat->setAutomatic(1);
}

// There is one save slot, so saves do not nest: a second save overwrites the first. fillSolidRect
// uses the same slot.
void xlsGraphics::saveFillFormat() { m_pSavedFill->copyFrom(m_pFillFormat.get(), nullptr); }

void xlsGraphics::restoreFillFormat(const xlsFillFormat* saved) {
  m_pFillFormat->copyFrom(saved != nullptr ? saved : m_pSavedFill.get(), nullptr);
}

void xlsGraphics::setLineColor(int32_t c) {
  // After beginFillOnly the line colour is locked, and calls to change it are ignored.
  if (m_bForceFill == 0) m_pLineFormat->setColor(c);
}

void xlsGraphics::beginFillOnly() {
  // Both colours are set directly on the formats before the flag goes up, since setLineColor would
  // refuse the change afterwards.
  m_pFillFormat->setForeColor(23);
  m_pLineFormat->setColor(5);
  m_bForceFill = 1;
}

// Moving the window by (5, 0) turns a current x of 10 into 15 and the origin from 0 into -5, so
// the device x is still 10.
void xlsGraphics::offsetWindowOrigin(int32_t dx, int32_t dy) {
  m_nWindowX += dx;
  m_nWindowY += dy;
  // The current point keeps its device position.
  m_nCurX += dx;
  m_nCurY += dy;
  m_nOrgX -= dx;
  m_nOrgY -= dy;
}

uint32_t xlsGraphics::mapColor(uint32_t c) const {
  // A direct colour is returned with its mark still on; callers that hand it to the device strip
  // it with DeviceColour. An index without a palette gives 0, which is black.
  if ((c & kXlsDirectColourMask) != 0) return c;
  xlsPalette* palette = m_pBook != nullptr ? m_pBook->getPalette() : nullptr;
  if (palette == nullptr) return 0;
  return palette->getColorRef(c);
}

// Applies the pending tint to one colour and clears it. When a shape is filled and then outlined,
// the fill takes the tint and the outline is drawn untinted.
uint32_t xlsGraphics::tinted(uint32_t c) {
  c = DeviceColour(c);
  if (m_nTint != 0) {
    c = ScaleColorBrightness(c, m_nTint);
    m_nTint = 0;
  }
  return c;
}

int32_t xlsGraphics::penWidth() const {
  // Lines never grow above 100 %.
  const int32_t w =
      ScaleToPixels(std::max(0, m_pLineFormat->weight), std::min(m_nZoomX, 10000), m_nResX);
  return std::clamp<int32_t>(w, 1, KrPen::kMaxWidth);
}

bool xlsGraphics::lineVisible() const { return m_pLineFormat->style != 255; }

// A forced fill counts as visible even when the format's kind is none; fillRect then paints it
// solid.
bool xlsGraphics::fillVisible() const { return m_pFillFormat->pattern != 0 || m_bForceFill != 0; }

namespace {

// The box of a point list, one past its right and bottom pixels.
KrRect BoundsOf(const std::vector<KrPoint>& points) {
  if (points.empty()) return KrRect(0, 0, 0, 0);
  // The extra pixel to the right and below keeps a flat or single-point outline from having an
  // empty box, for which no shape image could be made.
  KrRect r(points[0].x, points[0].y, points[0].x + 1, points[0].y + 1);
  for (const KrPoint& p : points) {
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x + 1);
    r.bottom = std::max(r.bottom, p.y + 1);
  }
  return r;
}

}  // namespace

// Sets the brush up for the current fill and answers false for kind none, even under a forced
// fill. `box` is in device pixels. When an image is made it passes to the caller, who holds it
// while the brush is in use.
bool xlsGraphics::shapeBrush(KrBrush* brush, const KrRect& box, std::unique_ptr<KrDib>* image) {
  const int32_t kind = m_pFillFormat->pattern;
  if (kind <= 0) return false;
  // Shades (62-75) and tiled pictures (76) are painted as the rectangle
  // fill paints them, into an image of the shape's box that the brush
  // stretches over it; a box too large for that fills solid.
  const int32_t w = box.right - box.left, h = box.bottom - box.top;
  if (((kind >= 62 && kind <= 75) || kind == 76) && m_pDevice != nullptr && w > 0 && h > 0 &&
      int64_t{w} * h <= kMaxShapeImagePixels) {
    auto dib = std::make_unique<KrDib>();
    KrPainter offscreen;
    if (dib->create(w, h, 16) != 0 && offscreen.begin(dib.get())) {
      // fillRect paints to m_pDevice at the origin, so both are swapped for the off-screen painter
      // and put back right after. The image starts at 0, 0 whatever the shape's position, and
      // fillRect uses up the tint, so the shade gets it.
      KrPainter* device = m_pDevice;
      const int32_t orgX = m_nOrgX, orgY = m_nOrgY;
      m_pDevice = &offscreen;
      m_nOrgX = m_nOrgY = 0;
      fillRect(0, 0, w, h);
      m_pDevice = device;
      m_nOrgX = orgX;
      m_nOrgY = orgY;
      if (brush->setStretchedImage(dib.get(), 0, 0xFFFFFFFFu, 0x00CC0020)) {
        *image = std::move(dib);
        return true;
      }
    }
  }
  // Reached by solid fills and hatches, and by shades and pictures whose image was too large or
  // could not be made.
  const uint32_t fore = tinted(mapColor(static_cast<uint32_t>(m_pFillFormat->foreColor)));
  brush->setColorRef(fore);
  // The hatches the rectangles draw, as an 8 x 8 brush over the background
  // colour (the table's rows run top down, the brush's bottom up); kinds
  // past the table fill solid, as rectangles do.
  const uint8_t* rows = kind >= 2 && kind <= 60 ? xlsHatchPattern(kind) : nullptr;
  if (rows != nullptr) {
    uint8_t bottomUp[8];
    // Row 7 of the table becomes row 0 of the brush, row 6 becomes row 1, and so on. The tint has
    // gone to the fore colour, so the back colour stays as it is.
    for (int32_t i = 0; i < 8; ++i) bottomUp[i] = rows[7 - i];
    brush->setPattern(bottomUp, fore, DeviceColour(mapColor(static_cast<uint32_t>(m_pFillFormat->backColor))), 8, 8);
  }
  return true;
}

// The brush rectangle ties a stretched image to the shape's box. A call must be matched by
// releaseShapeBrush with the same `image` value, before the brush goes out of scope.
KrBrush* xlsGraphics::selectShapeBrush(KrBrush* brush, bool image, const KrRect& box) {
  KrBrush* old = m_pDevice->selectBrush(brush);
  if (image) m_pDevice->setBrushRects(box.left, box.top, box.right, box.bottom);
  return old;
}

void xlsGraphics::releaseShapeBrush(KrBrush* old, bool image) {
  // The rectangles are freed while the image brush is still selected, and then the earlier brush
  // returns.
  if (image) m_pDevice->freeBrushRects();
  m_pDevice->selectBrush(old);
}

// Clipping.

void xlsGraphics::setDeviceClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (m_pDevice == nullptr) return;
  KrRect r(x1, y1, x2, y2);
  m_pDevice->setClipRect(&r);
}

void xlsGraphics::setClipRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Logical coordinates become device ones by adding the origin; setDeviceClip expects them
  // already shifted.
  setDeviceClip(x1 + m_nOrgX, y1 + m_nOrgY, x2 + m_nOrgX, y2 + m_nOrgY);
}

KrRect xlsGraphics::getClipBounds() const {
  if (m_pDevice == nullptr) return KrRect();
  KrRect r = m_pDevice->getClipRect();
  // A null rectangle means no clip and is passed on unshifted, because subtracting the origin
  // could make it look like a real one.
  if (r.isNull()) return r;
  return KrRect(r.left - m_nOrgX, r.top - m_nOrgY, r.right - m_nOrgX, r.bottom - m_nOrgY);
}

void xlsGraphics::saveClip() {
  // The clip is stored in device pixels, so it can be put back correctly even if the origin moves
  // between push and pop. Without a device or a clip the entry is marked `none`.
  m_savedClip = SavedClip{0, 0, 0, 0, true};
  if (m_pDevice != nullptr) {
    const KrRect r = m_pDevice->getClipRect();
    if (!r.isNull()) m_savedClip = SavedClip{r.left, r.top, r.right, r.bottom, false};
  }
  m_aClipStack.push_back(m_savedClip);
}

void xlsGraphics::pushClipRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  saveClip();
  setClipRect(x1, y1, x2, y2);
}

void xlsGraphics::popClip() {
  // With an empty stack the clip saved last is used again, so one pop too many still has a defined
  // result.
  SavedClip c = m_savedClip;
  if (!m_aClipStack.empty()) {
    c = m_aClipStack.back();
    m_aClipStack.pop_back();
  }
  if (m_pDevice == nullptr) return;
  if (c.none) {
    m_pDevice->setClipRect(nullptr);
  } else {
    // The saved values are device pixels, so they bypass setClipRect, which would add the origin a
    // second time.
    setDeviceClip(c.left, c.top, c.right, c.bottom);
  }
}

void xlsGraphics::resetBounds() {
  m_bounds[0] = -32000, m_bounds[1] = -32000, m_bounds[2] = 64000, m_bounds[3] = 64000;
}

// The answer is 3 for any rectangle, and the bounds go back to their wide default along with the
// new clip.
int32_t xlsGraphics::setClipAndTest(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  setClipRect(x1, y1, x2, y2);
  resetBounds();
  return 3;
}

// Shapes.

void xlsGraphics::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (m_pDevice == nullptr) return;
  KrPen pen(static_cast<uint32_t>(std::max<int16_t>(0, m_pLineFormat->style)), penWidth(),
            tinted(mapColor(static_cast<uint32_t>(m_pLineFormat->color))));
  KrPen* old = m_pDevice->selectPen(&pen);
  m_pDevice->drawLine(x1 + m_nOrgX, y1 + m_nOrgY, x2 + m_nOrgX, y2 + m_nOrgY);
  m_pDevice->selectPen(old);
}

void xlsGraphics::drawLineIfVisible(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (lineVisible()) drawLine(x1, y1, x2, y2);
  // The current point moves even when the line is hidden, so the next segment of a chain starts in
  // the right place.
  moveTo(x2, y2);
}

void xlsGraphics::frameRect(int32_t x, int32_t y, int32_t w, int32_t h) { frameRectWidth(x, y, w, h, penWidth()); }

void xlsGraphics::frameRectWidth(int32_t x, int32_t y, int32_t w, int32_t h, int32_t width) {
  if (m_pDevice == nullptr || !lineVisible() || w <= 0 || h <= 0) return;
  const int32_t l = x + m_nOrgX, t = y + m_nOrgY;
  // The frame is no wider than the rectangle: with w = 2 and a width of 5 it becomes 2, which
  // keeps the filled bands inside.
  const int32_t pw = std::min({width, w, h});
  const uint32_t c = tinted(mapColor(static_cast<uint32_t>(m_pLineFormat->color)));
  if (m_pLineFormat->style <= 1) {
    // Solid frames are filled exactly, inside the rectangle.
    m_pDevice->fillSolidRect(l, t, l + w, t + pw, c);
    m_pDevice->fillSolidRect(l, t + h - pw, l + w, t + h, c);
    m_pDevice->fillSolidRect(l, t, l + pw, t + h, c);
    m_pDevice->fillSolidRect(l + w - pw, t, l + w, t + h, c);
    return;
  }
  // Other styles need a pen, since dashes cannot be made from filled bands.
  KrPen pen(static_cast<uint32_t>(m_pLineFormat->style), pw, c);
  KrPen* old = m_pDevice->selectPen(&pen);
  m_pDevice->frameRect(l, t, l + w, t + h);
  m_pDevice->selectPen(old);
}

// Fills with the current format. It works on a copy, so the kind changes below do not reach the
// shared format.
void xlsGraphics::fillRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (m_pDevice == nullptr || w <= 0 || h <= 0 || !fillVisible()) return;
  xlsFillFormat fill;
  fill.copyFrom(m_pFillFormat.get(), nullptr);
  if (fill.pattern == 0) fill.pattern = 1;  // a forced fill of kind none fills solid
  if (fill.pattern == 76 || fill.pattern == 77) {
    if (fillPicture(fill.pattern, x + m_nOrgX, y + m_nOrgY, x + m_nOrgX + w, y + m_nOrgY + h)) {
      // The picture takes no tint, but the tint is cleared all the same so that it does not carry
      // over to the next drawing.
      m_nTint = 0;
      return;
    }
    fill.pattern = 1;  // a picture that cannot be shown leaves the fore colour
  }
  // The tint is moved into a local first, because the colour callback can run more than once for a
  // fill. Fore and back colour thus get the same tint.
  const int32_t tint = m_nTint;
  m_nTint = 0;
  FillShape(&fill, m_pDevice, x + m_nOrgX, y + m_nOrgY, x + m_nOrgX + w, y + m_nOrgY + h, 0,
            [this, tint](int32_t c) {
              uint32_t v = DeviceColour(mapColor(static_cast<uint32_t>(c)));
              return tint != 0 ? ScaleColorBrightness(v, tint) : v;
            });
}

// Keeps the image of one picture number, counted from 1. The returned pointer belongs to this
// object and holds until a different number is asked for.
KrDib* xlsGraphics::pictureFillImage(int32_t number) {
  if (m_pBook == nullptr || number <= 0) return nullptr;
  if (m_pPictureFill != nullptr && m_nPictureFillId == number) return m_pPictureFill.get();
  // The old image is dropped before the new one is tried. After a failure the stored number is 0,
  // so the next call tries again instead of returning a wrong picture.
  m_pPictureFill.reset();
  m_nPictureFillId = 0;
  PictureCache* cache = m_pBook->peekPictures();
  if (cache == nullptr || static_cast<uint32_t>(number) > cache->count()) return nullptr;
  const PictureCacheEntry* entry = cache->find(static_cast<uint32_t>(number));
  KrDib* source = entry != nullptr ? entry->m_pImage : nullptr;
  if (source == nullptr) return nullptr;
  auto image = std::make_unique<KrDib>();
  // An entry that already holds a bitmap is copied; otherwise its picture is loaded into the new
  // image, which has to end up with a bitmap.
  if (source->dib() != nullptr) {
    if (image->copy(source, 1, 1) != 1) return nullptr;
  } else if (source->loadPicture(&entry->m_attr, nullptr, 0, 0, 0, 100, image.get()) <= 0 ||
             image->dib() == nullptr) {
    return nullptr;
  }
  m_pPictureFill = std::move(image);
  m_nPictureFillId = number;
  return m_pPictureFill.get();
}

bool xlsGraphics::fillPicture(int32_t kind, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // A false answer leaves the area unpainted, and fillRect then falls back to the fore colour. The
  // picture number comes from the shared format, while `kind` comes from the caller's copy.
  KrDib* image = pictureFillImage(m_pFillFormat->pictureId);
  if (image == nullptr) return false;
  int32_t w = 0, h = 0;
  image->size(&w, &h);
  if (w <= 0 || h <= 0) return false;
  const KrRect area(left, top, right, bottom);
  if (kind == 76) {
    m_pDevice->fillRectWithDib(image, &area, 100);  // tiles at 100 %
    return true;
  }
  // Copied once from the area's top left, cut at the area.
  const KrRect kept = m_pDevice->getClipRect();
  m_pDevice->intersectClipRect(left, top, right, bottom);
  m_pDevice->drawImage(left, top, image, 0, 0, std::min(w, right - left), std::min(h, bottom - top), 0x00CC0020,
                       nullptr);
  m_pDevice->setClipRect(&kept);
  return true;
}

void xlsGraphics::setAuxRectA(const KrRect* rect) {
  // A null pointer and a null rectangle are both handed on as a null pointer; setAuxRectB does the
  // same.
  if (m_pDevice != nullptr) m_pDevice->setSecondaryClipRectA(rect != nullptr && !rect->isNull() ? rect : nullptr);
}

void xlsGraphics::setAuxRectB(const KrRect* rect) {
  if (m_pDevice != nullptr) m_pDevice->setSecondaryClipRectB(rect != nullptr && !rect->isNull() ? rect : nullptr);
}

KrRect xlsGraphics::getAuxRectA() const {
  KrRect r(0, 0, 0, 0);
  if (m_pDevice != nullptr) m_pDevice->getSecondaryClipRectA(&r);
  return r;
}

KrRect xlsGraphics::getAuxRectB() const {
  KrRect r(0, 0, 0, 0);
  if (m_pDevice != nullptr) m_pDevice->getSecondaryClipRectB(&r);
  return r;
}

int32_t xlsGraphics::simpleFillKind(int32_t kind) {
  // Kinds 2-18 take these rows of the hatch table (row 6 is the 50 % grey
  // checker); the others fill solid. The fill kind that draws row r is r + 2.
  static constexpr int32_t kEntries[] = {6, 7, 3, 9, 10, 38, 39, 13, 14, 15, 16, 17, 18, 19, 4, 2, 1};
  if (kind <= 0) return 0;
  // Kind 2 takes row 6 and so becomes kind 8; kind 5 takes row 9 and becomes 11. The largest
  // result is 39 + 2 = 41, still inside the hatch range of 2-55.
  if (kind >= 2 && kind <= 18) return kEntries[kind - 2] + 2;
  return 1;
}

void xlsGraphics::fillRectFormat(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (m_pDevice == nullptr || w <= 0 || h <= 0) return;
  if (fillVisible()) {
    xlsFillFormat saved;
    saved.copyFrom(m_pFillFormat.get(), nullptr);
    // The kind is changed in the shared format because fillRect reads it from there, and the saved
    // copy goes back afterwards. max(1, ...) turns a forced fill of kind none into a solid one.
    m_pFillFormat->pattern = static_cast<decltype(m_pFillFormat->pattern)>(std::max(1, simpleFillKind(saved.pattern)));
    fillRect(x, y, w, h);
    m_pFillFormat->copyFrom(&saved, nullptr);
  }
  // The simple pen is as wide as at 100 %, whatever the zoom.
  const int32_t pw = ScaleToPixels(std::max(0, m_pLineFormat->weight), 10000, m_nResX);
  frameRectWidth(x, y, w, h, std::clamp<int32_t>(pw, 1, KrPen::kMaxWidth));
}

void xlsGraphics::drawRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  // Tests the kind itself, not fillVisible, so a forced fill of kind none draws just the frame
  // here.
  if (m_pFillFormat->pattern != 0) fillRect(x, y, w, h);
  frameRect(x, y, w, h);
}

// The colour may be a palette index or a marked direct colour, as fillRect maps it. An earlier
// saveFillFormat is lost, since this takes over the save slot.
void xlsGraphics::fillSolidRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  saveFillFormat();
  m_pFillFormat->set(1, static_cast<int32_t>(colour), m_pFillFormat->backColor, 0);
  fillRect(x, y, w, h);
  restoreFillFormat();
}

void xlsGraphics::drawRoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t rx,
                                int32_t ry) {
  if (m_pDevice == nullptr) return;
  const int32_t l = x1 + m_nOrgX, t = y1 + m_nOrgY, r = x2 + m_nOrgX, b = y2 + m_nOrgY;
  KrBrush brush;
  std::unique_ptr<KrDib> image;
  // The fill comes before the outline, so the pen covers the edge of the filled area. The box is
  // already in device pixels, as shapeBrush expects.
  if (shapeBrush(&brush, KrRect(l, t, r, b), &image)) {
    KrBrush* old = selectShapeBrush(&brush, image != nullptr, KrRect(l, t, r, b));
    m_pDevice->fillRoundRect(l, t, r, b, rx, ry);
    releaseShapeBrush(old, image != nullptr);
  }
  if (lineVisible()) {
    KrPen pen(static_cast<uint32_t>(std::max<int16_t>(0, m_pLineFormat->style)), penWidth(),
              tinted(mapColor(static_cast<uint32_t>(m_pLineFormat->color))));
    KrPen* old = m_pDevice->selectPen(&pen);
    m_pDevice->frameRoundRect(l, t, r, b, rx, ry);
    m_pDevice->selectPen(old);
  }
}

void xlsGraphics::fillEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // A forced fill of kind none draws nothing: its brush is empty.
  KrBrush brush;
  std::unique_ptr<KrDib> image;
  const KrRect box(x1 + m_nOrgX, y1 + m_nOrgY, x2 + m_nOrgX, y2 + m_nOrgY);
  if (m_pDevice == nullptr || !shapeBrush(&brush, box, &image)) return;
  KrBrush* old = selectShapeBrush(&brush, image != nullptr, box);
  m_pDevice->fillEllipse(box.left, box.top, box.right, box.bottom);
  releaseShapeBrush(old, image != nullptr);
}

void xlsGraphics::draw3DFrame(int32_t x, int32_t y, int32_t w, int32_t h, bool sunken) {
  if (m_pDevice == nullptr || w <= 0 || h <= 0) return;
  const int32_t l = x + m_nOrgX, t = y + m_nOrgY, r = l + w, b = t + h;
  const uint32_t light = DeviceColour(mapColor(71)), dark = DeviceColour(mapColor(67));
  const uint32_t topLeft = sunken ? dark : light, bottomRight = sunken ? light : dark;
  if (w > 2 && h > 2)
    m_pDevice->fillSolidRect(l + 1, t + 1, r - 1, b - 1, DeviceColour(mapColor(2)));
  // The order decides the corners: the bottom and right bands come last, so the top right and
  // bottom left pixels take their colour.
  m_pDevice->fillSolidRect(l, t, r, t + 1, topLeft);
  m_pDevice->fillSolidRect(l, t, l + 1, b, topLeft);
  m_pDevice->fillSolidRect(l, b - 1, r, b, bottomRight);
  m_pDevice->fillSolidRect(r - 1, t, r, b, bottomRight);
}

// Takes points that are already in device pixels and adds no origin, so callers have to shift them
// first.
void xlsGraphics::strokePoints(const std::vector<KrPoint>& points) {
  if (m_pDevice == nullptr || points.size() < 2 || !lineVisible()) return;
  KrPen pen(static_cast<uint32_t>(std::max<int16_t>(0, m_pLineFormat->style)), penWidth(),
            tinted(mapColor(static_cast<uint32_t>(m_pLineFormat->color))));
  KrPen* old = m_pDevice->selectPen(&pen);
  m_pDevice->drawPolyline(points.data(), static_cast<uint32_t>(points.size()));
  m_pDevice->selectPen(old);
}

void xlsGraphics::drawPolygon(const std::vector<KrPoint>& points) {
  if (m_pDevice == nullptr || points.size() < 2) return;
  std::vector<KrPoint> closed;
  closed.reserve(points.size() + 1);
  for (const KrPoint& p : points) closed.emplace_back(p.x + m_nOrgX, p.y + m_nOrgY);
  // The first point is repeated so that the stroke closes the figure. Three corners give four
  // points, the least that is filled; two points are stroked there and back without a fill.
  closed.push_back(closed.front());
  KrBrush brush;
  std::unique_ptr<KrDib> image;
  const KrRect box = BoundsOf(closed);
  if (closed.size() >= 4 && shapeBrush(&brush, box, &image)) {
    KrBrush* old = selectShapeBrush(&brush, image != nullptr, box);
    m_pDevice->fillPolygon(closed.data(), static_cast<uint32_t>(closed.size()));
    releaseShapeBrush(old, image != nullptr);
  }
  strokePoints(closed);
}

void xlsGraphics::setPolygon(const KrPoint* points, int32_t n, bool closed) {
  // The old polygon is cleared first, so a null or empty list leaves none stored. Points are kept
  // in logical units, and drawStoredPolygon adds the origin current at drawing time.
  m_aPolyX.clear();
  m_aPolyY.clear();
  if (points == nullptr || n <= 0) return;
  for (int32_t i = 0; i < n; ++i) {
    m_aPolyX.push_back(points[i].x);
    m_aPolyY.push_back(points[i].y);
  }
  if (closed) {
    m_aPolyX.push_back(points[0].x);
    m_aPolyY.push_back(points[0].y);
  }
}

void xlsGraphics::drawStoredPolygon() {
  if (m_pDevice == nullptr || m_aPolyX.size() < 2) return;
  std::vector<KrPoint> points;
  points.reserve(m_aPolyX.size());
  for (size_t i = 0; i < m_aPolyX.size(); ++i)
    points.emplace_back(m_aPolyX[i] + m_nOrgX, m_aPolyY[i] + m_nOrgY);
  // A forced fill of kind none leaves just the outline, unlike fillRect, which paints it solid.
  const bool outlineOnly = m_bForceFill != 0 && m_pFillFormat->pattern == 0;
  KrBrush brush;
  std::unique_ptr<KrDib> image;
  const KrRect box = BoundsOf(points);
  if (!outlineOnly && points.size() >= 3 && shapeBrush(&brush, box, &image)) {
    KrBrush* old = selectShapeBrush(&brush, image != nullptr, box);
    m_pDevice->fillPolygon(points.data(), static_cast<uint32_t>(points.size()));
    releaseShapeBrush(old, image != nullptr);
  }
  strokePoints(points);
}

// Draws a cardinal spline through the given points, with `t` as its tension. The neighbours on
// both sides of a segment set its slopes, so adjoining pieces meet smoothly.
void xlsGraphics::drawSpline(const KrPoint* points, int32_t n, int32_t steps, double t,
                             std::vector<KrPoint>* out) {
  if (points == nullptr || n < 2) return;
  // At most this many points a curve, whatever the step count asks.
  constexpr int64_t kMaxCurvePoints = 1 << 20;
  const int32_t k = std::max(steps, 2);
  // The limit is tested before memory is reserved. 1,000 points at 2,000 steps would give
  // 2,000,000 and are refused; `out` then stays as it was.
  if (static_cast<int64_t>(n) * k > kMaxCurvePoints) return;
  const bool closed = n >= 3 && points[0].x == points[n - 1].x && points[0].y == points[n - 1].y;
  std::vector<KrPoint> p;
  p.reserve(static_cast<size_t>(n) + 2);
  // A segment needs a neighbour on each side. A closed curve borrows them from across the seam,
  // the last but one point and the second; an open curve repeats its end points.
  p.push_back(closed ? points[n - 2] : points[0]);
  for (int32_t i = 0; i < n; ++i) p.push_back(points[i]);
  p.push_back(closed ? points[1] : points[n - 1]);
  std::vector<KrPoint> curve;
  curve.reserve(static_cast<size_t>(n - 1) * k + 1);
  auto at = [&](double a, double b, double c, double d, double u) {
    // At u = 0 this gives b and at u = 1 it gives c, so the curve passes through both ends of the
    // segment between them.
    return b + (t * (c - a)) * u + (2 * t * a + (t - 3) * b + (3 - 2 * t) * c - t * d) * u * u +
           (-t * a + (2 - t) * b + (t - 2) * c + t * d) * u * u * u;
  };
  for (int32_t s = 1; s + 2 < static_cast<int32_t>(p.size()); ++s) {
    const KrPoint &p0 = p[s - 1], &p1 = p[s], &p2 = p[s + 1], &p3 = p[s + 2];
    // A segment emits its start but not its end, which is the next segment's start. The last point
    // is appended after the loop: 4 points at 10 steps give 3 x 10 + 1 = 31.
    for (int32_t i = 0; i < k; ++i) {
      const double u = static_cast<double>(i) / k;
      // Adding 0.5 before the cast rounds coordinates of 0 and above to the nearest whole number.
      curve.emplace_back(static_cast<int32_t>(at(p0.x, p1.x, p2.x, p3.x, u) + 0.5),
                         static_cast<int32_t>(at(p0.y, p1.y, p2.y, p3.y, u) + 0.5));
    }
  }
  curve.push_back(points[n - 1]);
  // The caller gets the curve in logical units; the origin is added afterwards, for drawing alone.
  if (out != nullptr) *out = curve;
  if (m_pDevice != nullptr && lineVisible()) {
    for (KrPoint& q : curve) q = KrPoint(q.x + m_nOrgX, q.y + m_nOrgY);
    strokePoints(curve);
  }
}

std::vector<uint8_t> xlsGraphics::makePatternTable() {
  // 48 bytes are a 40-byte bitmap info header and two 4-byte colours; the pixel rows are not part
  // of it. Zero filling already makes the second colour black.
  std::vector<uint8_t> head(48, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      head[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(0, 40);     // info header size
  put32(4, 8);      // width
  put32(8, 8);      // height
  head[12] = 1;     // planes
  head[14] = 1;     // bits per pixel
  // A one-bit line of 8 pixels is padded to 4 bytes, so 8 lines take 32.
  put32(20, 32);    // image size
  put32(24, 2953);  // pixels per metre, both ways
  put32(28, 2953);
  put32(32, 2);                           // colours used
  head[40] = head[41] = head[42] = 0xFF;  // white, then black
  return head;
}

int32_t xlsGraphics::findPattern(const uint8_t rows[8]) {
  if (rows == nullptr) return -1;
  // `rows` has to run top line first, as in the table. The answer is the fill kind, not the table
  // row, and the lowest kind wins if two rows are the same.
  for (int32_t kind = 2; kind <= 55; ++kind) {
    const uint8_t* entry = xlsHatchPattern(kind);
    if (entry != nullptr && std::memcmp(entry, rows, 8) == 0) return kind;
  }
  return -1;
}

// Text.

void xlsGraphics::setFont(const xlsFont* font) {
  // One earlier font is remembered, for restoreFont. A second setFont before that replaces it.
  m_pPrevFont = m_pFont;
  m_pFont = font;
  const xlsFont* f = font;
  if (f == nullptr && m_pBook != nullptr) f = m_pBook->getDefaultFont();
  // Without a usable height the font is 200 twips (10 points) high: 13 pixels at 96 dpi and 100 %.
  const int32_t heightTwips = f != nullptr && f->height > 0 ? f->height : 200;
  m_nLineHeight = std::max(1, ScaleToPixels(heightTwips, m_nZoomX, m_nResX));
  // A font without a face name leaves the context with the face it had before.
  if (f != nullptr && f->faceName.length() > 0)
    m_fontCtx.setFaceName(reinterpret_cast<const uint16_t*>(f->faceName.unicode()),
                          f->faceName.length());
  // Underline and strike-out are drawn here, not by the font engine.
  m_fontCtx.setFont(m_nLineHeight, f != nullptr && f->bold ? 1 : 0, 0, 0,
                    f != nullptr && f->italic ? 1 : 0, -1, 0, 0);
  if (m_pDevice != nullptr) {
    // Selected again after selectFontEx put another context in.
    KrFontContext* previous = m_pDevice->selectFont(&m_fontCtx);
    // The device's own font is noted on the first selection only. Later calls get one of our
    // contexts back as `previous`, and storing that would lose the font to restore.
    if (!m_bFontSelected) {
      m_pPrevDeviceFont = previous;
      m_bFontSelected = true;
    }
  }
  m_nDescent = std::abs(m_fontCtx.descent());
  // The ascent is cut so that ascent and descent fit the line height: with a height of 13 and a
  // descent of 3 it is at most 10.
  m_nAscent = std::min(std::abs(m_fontCtx.ascent()), m_nLineHeight - m_nDescent);
}

// Sets up a context of the caller's and selects it into the device, answering the height used, or
// 0 for a null context. m_fontCtx and the current font stay as they are, so text widths still come
// from the font set by setFont. The context has to live until another font is selected.
int32_t xlsGraphics::selectFontEx(KrFontContext* context, int32_t index, int32_t scriptMode, int32_t zoom,
                                  int32_t size, bool scaled) {
  if (context == nullptr) return 0;
  const xlsFont* f = nullptr;
  if (m_pBook != nullptr) {
    if (index < 0 || index >= m_pBook->getFontCount()) index = 0;
    f = m_pBook->getFontAt(index);
    if (f == nullptr) f = m_pBook->getDefaultFont();
  }
  // A positive `size` overrides the font's own height. Raised and lowered fonts shrink to two
  // thirds when asked for: 200 becomes 133.
  int64_t height = size > 0 ? size : f != nullptr && f->height > 0 ? f->height : 200;
  if (scriptMode != 0 && f != nullptr && (f->script == 1 || f->script == 2)) height = height * 2 / 3;
  if (scaled) {
    // A zoom outside the valid range falls back to the current one. Without `scaled` the height
    // goes to the font in its own units.
    const int32_t z = zoom > 0 && zoom <= 400000 ? zoom : m_nZoomX;
    height = ScaleToPixels(height, z, m_nResX);
  }
  // At least 1, since rounding down at a small zoom can give 0.
  const int32_t h = static_cast<int32_t>(std::clamp<int64_t>(height, 1, 1 << 20));
  if (f != nullptr && f->faceName.length() > 0)
    context->setFaceName(reinterpret_cast<const uint16_t*>(f->faceName.unicode()), f->faceName.length());
  context->setFont(h, f != nullptr && f->bold ? 1 : 0, 0, 0, f != nullptr && f->italic ? 1 : 0, -1, 0, 0);
  if (m_pDevice != nullptr) {
    KrFontContext* previous = m_pDevice->selectFont(context);
    if (!m_bFontSelected) {
      m_pPrevDeviceFont = previous;
      m_bFontSelected = true;
    }
  }
  return h;
}

void xlsGraphics::restoreFont() {
  const xlsFont* previous = m_pPrevFont;
  if (previous != nullptr) {
    setFont(previous);
    // setFont has just noted the font being left, so the memory is cleared. A second restoreFont
    // then goes back to the device's own font instead of switching to and fro.
    m_pPrevFont = nullptr;
    return;
  }
  m_pFont = nullptr;
  if (m_bFontSelected && m_pDevice != nullptr) m_pDevice->selectFont(m_pPrevDeviceFont);
  m_bFontSelected = false;
}

int32_t xlsGraphics::charWidth(KrChar c) { return m_fontCtx.charWidth(c.ucs); }

int32_t xlsGraphics::substringWidth(const KrChar* text, int32_t start, int32_t length) {
  if (text == nullptr || length <= 0) return 0;
  // The cast relies on KrChar being laid out as one 16-bit unit. The range is not checked against
  // the text, so callers must pass one that lies inside it.
  return m_fontCtx.rangeWidth(reinterpret_cast<const uint16_t*>(text), start, length);
}

int32_t xlsGraphics::textWidth(const KrString& text) {
  // Right-to-left text is measured as it is drawn: in display order, its
  // Arabic letters in their joined forms.
  if (StartsRtl(&text, 0)) {
    const KrString shown = shapeText(text, 2);
    return substringWidth(shown.unicode(), 0, shown.length());
  }
  return substringWidth(text.unicode(), 0, text.length());
}

void xlsGraphics::drawTextRunRotated(const KrString& text, int32_t start, int32_t length, int32_t x,
                                     int32_t y, int32_t escapement) {
  if (m_pDevice == nullptr || length <= 0 || start < 0 || start + length > text.length()) return;
  // Start and length have been checked against the text, so the part can be copied from the raw
  // characters.
  const KrString part(text.unicode() + start, static_cast<uint32_t>(length));
  m_fontCtx.setColor(DeviceColour(mapColor(m_nTextColor)));
  const int32_t oldRotation = m_fontCtx.getRotation();
  // The font's rotation runs the opposite way to `escapement`: 90 becomes 270 and -45 becomes 45.
  // The old rotation is put back after drawing, because widths and later text use the same
  // context.
  if (escapement != 0) m_fontCtx.setRotation(((360 - escapement) % 360 + 360) % 360);
  m_fontCtx.drawString(m_pDevice, x + m_nOrgX, y + m_nOrgY, &part, length, nullptr);
  if (escapement != 0) m_fontCtx.setRotation(oldRotation);
  if (m_pFont == nullptr || (m_pFont->underline == 0 && m_pFont->strikeout == 0)) return;
  const int32_t w = substringWidth(text.unicode(), start, length);
  const uint32_t c = DeviceColour(mapColor(m_nTextColor));
  const int32_t l = x + m_nOrgX, t = y + m_nOrgY;
  if (m_pFont->underline != 0) {
    // With an ascent of 10 and a descent of 3 the underline lies 12 pixels below the top, and the
    // strike-out below lies at 5.
    const int32_t ly = t + m_nAscent + (2 * m_nDescent) / 3;
    m_pDevice->fillSolidRect(l, ly, l + w, ly + 1, c);
  }
  if (m_pFont->strikeout != 0) {
    const int32_t ly = t + m_nAscent / 2;
    m_pDevice->fillSolidRect(l, ly, l + w, ly + 1, c);
  }
}

void xlsGraphics::drawTextLine(const KrString& text, int32_t start, int32_t length, int32_t x,
                               int32_t y) {
  // Script 1 lifts the text by half the font's height and script 2 lowers it by as much.
  if (m_pFont != nullptr && m_pFont->script == 1) y -= (m_nAscent + m_nDescent) / 2;
  if (m_pFont != nullptr && m_pFont->script == 2) y += (m_nAscent + m_nDescent) / 2;
  drawTextRunRotated(text, start, length, x, y, 0);
}

// Splits text into lines and leaves them in three parallel arrays: start, end (one past the last
// character) and pixel width. Line-end characters are in none of the wrapped lines.
// drawTextWrapped reads the arrays, so nothing may refill them while it draws.
void xlsGraphics::breakLines(const KrString& text, int32_t width, bool wrap) {
  m_aLineStart.clear();
  m_aLineEnd.clear();
  m_aLineWidth.clear();
  const uint16_t* u = reinterpret_cast<const uint16_t*>(text.unicode());
  const int32_t n = text.length();
  auto w = [&](int32_t from, int32_t to) {
    return to <= from ? 0 : substringWidth(text.unicode(), from, to - from);
  };
  auto store = [&](int32_t s, int32_t e) {
    m_aLineStart.push_back(s);
    m_aLineEnd.push_back(e);
    m_aLineWidth.push_back(w(s, e));
  };
  // Without wrapping the text is one line, including any CR or LF in it.
  if (!wrap) {
    store(0, n);
    return;
  }
  int32_t s = 0;
  while (s < n) {
    // The paragraph end: the nearer of the next CR and the next LF.
    int32_t e = s;
    while (e < n && u[e] != 13 && u[e] != 10) ++e;
    int32_t end = e;
    bool exact = false;
    // A paragraph that fits goes out whole; the search below is for one that is too wide.
    if (w(s, e) > width) {
      // Break candidates: after each hyphen, and after spaces once no hyphen remains.
      int32_t kept = -1, over = -1;
      int32_t pos = s;
      while (pos < e) {
        int32_t c = pos;
        while (c < e && u[c] != '-') ++c;
        // Spaces are looked at only when no hyphen is left between here and the paragraph's end.
        // An earlier space is thus passed over while a hyphen still follows.
        if (c >= e) {
          c = pos;
          while (c < e && u[c] != ' ') ++c;
        }
        if (c >= e) break;
        // The break falls after the hyphen or space, which stays on the line. A candidate must be
        // narrower than the width; one exactly as wide counts as too wide.
        const int32_t candidate = c + 1;
        if (w(s, candidate) < width) {
          kept = candidate;
          pos = candidate;
        } else {
          over = candidate;
          break;
        }
      }
      if (kept > s) {
        end = kept;
      } else {
        // A proportional guess inside the first candidate that does not fit,
        // moved a character at a time until it just fits.
        const int32_t limit = over > s ? over : e;
        const int32_t full = std::max(1, w(s, limit));
        // With 20 characters 200 pixels wide and a width of 70 the guess is 20 x 70 / 200 = 7
        // characters. The steps after it correct for uneven letter widths.
        int32_t cut = s + static_cast<int32_t>(static_cast<int64_t>(limit - s) * width / full);
        // At least one character stays on the line, so a very narrow width still makes progress.
        cut = std::clamp(cut, s + 1, limit);
        while (cut > s + 1 && w(s, cut) > width) --cut;
        while (cut < limit && w(s, cut + 1) <= width) ++cut;
        // A cut that fills the width exactly is kept, even inside a word. Otherwise the line goes
        // back to the start of the last word, or stays cut when it holds no usable white space.
        exact = w(s, cut) == width;
        end = cut;
        if (!exact) {
          // Back to just after the last white space that a word follows.
          for (int32_t i = cut - 1; i > s; --i) {
            if (IsWhiteSpace(u[i - 1]) && !IsWhiteSpace(u[i])) {
              end = i;
              break;
            }
          }
        }
      }
    }
    store(s, end);
    // CR LF together count as one line end. Spaces and tabs after any break are skipped, so no
    // line after the first starts with them.
    int32_t next = end;
    if (next < n && u[next] == 13) {
      ++next;  // a lone CR ends the line; the next character stays
      if (next < n && u[next] == 10) ++next;
    } else if (next < n && u[next] == 10) {
      ++next;
    }
    while (next < n && (u[next] == ' ' || u[next] == 9)) ++next;
    if (next <= s) next = s + 1;  // always move on
    s = next;
  }
  // Empty text still yields one empty line, so the arrays hold at least one entry.
  if (m_aLineStart.empty()) store(0, 0);
}

// Breaks the text, places the block and draws it line by line, answering the number of lines.
// Empty text or a width below 1 gives 0 and clears the line arrays.
int32_t xlsGraphics::drawTextWrapped(const KrString& text, int32_t x1, int32_t y1, int32_t x2,
                                     int32_t y2, int32_t flags, const KrRect* clip,
                                     int32_t escapement) {
  const int32_t width = x2 - x1;
  if (text.length() == 0 || width < 1) {
    m_aLineStart.clear(), m_aLineEnd.clear(), m_aLineWidth.clear();
    return 0;
  }
  // The line height is 0 until a font has been set; setting the current one, or the default when
  // it is null, gives the metrics used below.
  if (m_nLineHeight == 0) setFont(m_pFont);
  breakLines(text, width, (flags & kWrap) != 0);
  const int32_t lines = static_cast<int32_t>(m_aLineStart.size());
  // Measuring stops before any drawing, but the line arrays stay filled for the caller to read.
  if ((flags & kMeasureOnly) != 0) return lines;
  const int32_t total = lines * m_nLineHeight;
  const int32_t floorTop = y1 + (2 * m_nDescent) / 3;
  int32_t top = floorTop;
  const int32_t vertical = flags & kVerticalMask;
  // One line is centred by its ascent, so the letters look centred; several lines are centred by
  // their full height.
  const int32_t centred = lines == 1 ? (y1 + y2) / 2 - m_nAscent / 2 : (y1 + y2) / 2 - total / 2;
  if (vertical == kVerticalCentre) {
    top = centred;
  } else if (vertical == kVerticalBottom) {
    top = y2 - total;
    if (m_pFont != nullptr && m_pFont->underline != 0) top -= (2 * m_nDescent) / 3;
    // This matters when the text is taller than the box: it then starts no higher than centred
    // text would, and the next step keeps it from starting above the top edge.
    top = std::max(top, centred);
  }
  top = std::max(top, floorTop);
  if (clip != nullptr) pushClipRect(clip->left, clip->top, clip->right, clip->bottom);
  const int32_t horizontal = flags & kHorizontalMask;
  int32_t y = top;
  const uint16_t* u = reinterpret_cast<const uint16_t*>(text.unicode());
  for (int32_t i = 0; i < lines; ++i) {
    const int32_t s = m_aLineStart[static_cast<size_t>(i)], e = m_aLineEnd[static_cast<size_t>(i)];
    const int32_t lw = m_aLineWidth[static_cast<size_t>(i)];
    int32_t x = x1;
    if (horizontal == kAlignCentre) x = (x1 + x2) / 2 - lw / 2;
    if (horizontal == kAlignRight) {
      x = x2 - lw;
      // Slanted letters lean past their measured width, so right-aligned italic text moves left by
      // a third of the ascent.
      if (m_pFont != nullptr && m_pFont->italic != 0) x -= m_nAscent / 3;
    }
    // Spaces between words share the room; trailing ones take none.
    int32_t te = e;
    while (te > s && u[te - 1] == ' ') --te;
    int32_t spaces = 0;
    if ((flags & kJustify) != 0 && i + 1 < lines)
      for (int32_t k = s; k < te; ++k) spaces += u[k] == ' ' ? 1 : 0;
    if (spaces > 0) {
      // Every line but the last spreads the room left over its spaces.
      const int32_t inner = substringWidth(text.unicode(), s, te - s);
      // With a width of 100, an inner width of 88 and 3 spaces, a space gains 4 pixels. The
      // running position stays a double, so rounding does not add up along the line.
      const double share = static_cast<double>(width - inner) / spaces;
      double run = x1;
      int32_t word = s;
      // k runs up to te itself so that the last word, which has no space after it, is drawn too.
      // The other pieces include their space.
      for (int32_t k = s; k <= te; ++k) {
        if (k < te && u[k] != ' ') continue;
        const int32_t wordEnd = k < te ? k + 1 : te;
        drawWrappedPiece(text, word, wordEnd - word, static_cast<int32_t>(run + 0.5), y, escapement);
        run += substringWidth(text.unicode(), word, wordEnd - word) + (k < te ? share : 0);
        word = wordEnd;
      }
    } else {
      drawWrappedPiece(text, s, e - s, x, y, escapement);
    }
    y += m_nLineHeight;
  }
  // Must match the push above, or the caller's clip would stay narrowed.
  if (clip != nullptr) popClip();
  return lines;
}

// Rich text.

int32_t xlsRichTextLine::textLength() const {
  int32_t n = 0;
  // Counts the zero marks that layoutRichText adds after hanging white space as well, so it can
  // exceed the characters drawn.
  for (const xlsRichTextRun& r : runs) n += static_cast<int32_t>(r.units.size());
  return n;
}

bool xlsOpensBracket(uint16_t c) {
  switch (c) {
    case '(': case '[': case '{':
    case 0x3008: case 0x300A: case 0x300E: case 0x3010: case 0x3014: case 0x3016: case 0x3018: case 0x301A:
    case 0xFE35: case 0xFE37: case 0xFE39: case 0xFE3B: case 0xFE3D: case 0xFE3F: case 0xFE41: case 0xFE43:
    case 0xFE47:
    case 0xFF08: case 0xFF3B: case 0xFF5B: case 0xFF5F:
      return true;
    default:
      return false;
  }
}

namespace {

// Characters a line may break after: Hangul jamo, the CJK radicals, the
// ideographic comma and full stop, corner brackets, kana and ideographs
// (also the upper ideographs, Hangul syllables and fullwidth forms but
// their opening brackets), arrows and a few box and shape signs.
bool BreaksAfter(uint16_t c) {
  // This test has to come first, because the ranges below include fullwidth opening brackets such
  // as 0xFF08, which must stay with what follows them.
  if (xlsOpensBracket(c)) return false;
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) || c == 0x3001 ||
         c == 0x3002 || c == 0x300C || c == 0x300D || (c >= 0x3040 && c <= 0x9FFF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x2190 && c <= 0x2193) || c == 0x2502 || c == 0x25A0 || c == 0x25CB;
}

bool IsRichWhite(uint16_t c) { return c == 0x20 || c == 9 || c == 0x3000; }

}  // namespace

// Sets up the context used for layout and answers the font's height in twips. It is separate from
// the drawing font, so measuring does not disturb the font selected in the device.
int32_t xlsGraphics::selectMeasureFont(int32_t index) {
  const xlsFont* f = fontTableEntry(index);
  if (f == nullptr && m_pBook != nullptr) {
    if (index < 0 || index >= m_pBook->getFontCount()) index = 0;
    f = m_pBook->getFontAt(index);
  }
  const int32_t h = f != nullptr && f->height > 0 ? f->height : 200;
  // Measured at most 1,000 units high and scaled: widths grow with the height.
  m_nMeasureSize = std::min(h, 1000);
  if (f != nullptr && f->faceName.length() > 0)
    m_measureCtx.setFaceName(reinterpret_cast<const uint16_t*>(f->faceName.unicode()),
                             f->faceName.length());
  m_measureCtx.setFont(m_nMeasureSize, f != nullptr && f->bold ? 1 : 0, 0, 0,
                       f != nullptr && f->italic ? 1 : 0, -1, 0, 0);
  m_nMeasureHeight = h;
  return h;
}

int32_t xlsGraphics::measureAdvance(uint16_t c) {
  const int64_t w = m_measureCtx.charWidth(c);
  // A font 2000 high is measured at 1000, so a character 600 wide there counts as 600 x 2000 /
  // 1000 = 1200.
  return static_cast<int32_t>(m_nMeasureSize > 0 ? w * m_nMeasureHeight / m_nMeasureSize : w);
}

// Lays the text out in twips and appends to `lines`, which is not cleared first. The loop takes
// one character at a time, remembers the last place the line may break and goes back there when a
// character does not fit. Lines get runs, width and height here; positionRichText adds their
// places.
void xlsGraphics::layoutRichText(std::vector<xlsRichTextLine>* lines,
                                 const std::vector<uint32_t>& runs, const KrString& text,
                                 const KrRect& box, int32_t defaultFont, int32_t flags,
                                 const std::vector<KrTextBox*>* objects) {
  if (lines == nullptr) return;
  // The font table has to be current before fonts are measured, as selectMeasureFont looks there
  // first.
  syncFontTable();
  const uint16_t* u = reinterpret_cast<const uint16_t*>(text.unicode());
  const int32_t n = text.length();
  if (u == nullptr || n <= 0) return;
  const bool wrap = (flags & kRichWrap) != 0, overflow = (flags & kRichOverflow) != 0;
  // The right and bottom edges belong to the box, hence the + 1; 64 bits keep the subtraction from
  // overflowing.
  const int64_t boxW = static_cast<int64_t>(box.right) - box.left + 1;
  const int64_t boxH = static_cast<int64_t>(box.bottom) - box.top + 1;

  // Segments: the default font before the first run, then each run up to the next.
  struct Segment {
    int32_t start, end, font;
    KrTextBox* object;
  };
  std::vector<Segment> segs;
  std::vector<Segment> starts;
  // A run's inline object (an equation), when it has one, gives each of its
  // characters the object's extent for an advance.
  for (size_t k = 0; k + 1 < runs.size(); k += 3) {
    const int32_t first =
        static_cast<int32_t>(std::min<uint32_t>(runs[k + 1], static_cast<uint32_t>(INT32_MAX)));
    if (starts.empty() && first > 0) starts.push_back(Segment{0, 0, defaultFont, nullptr});
    // A run that starts before the one ahead of it is moved up to that start, so the segments stay
    // in order.
    const int32_t from = starts.empty() ? 0 : std::max(first, starts.back().start);
    KrTextBox* object = objects != nullptr && k / 3 < objects->size() ? (*objects)[k / 3] : nullptr;
    starts.push_back(
        Segment{from, 0, static_cast<int32_t>(std::min<uint32_t>(runs[k], INT32_MAX)), object});
  }
  if (starts.empty()) starts.push_back(Segment{0, 0, defaultFont, nullptr});
  const int32_t fontCount = m_pBook != nullptr ? m_pBook->getFontCount() : 0;
  for (size_t i = 0; i < starts.size(); ++i) {
    Segment s = starts[i];
    // A font number outside the book's table uses font 0.
    if (s.font < 0 || s.font >= fontCount) s.font = 0;
    // A segment ends where the next one starts, or at the end of the text. It may be empty; the
    // main loop steps over it.
    s.end = std::min(i + 1 < starts.size() ? starts[i + 1].start : n, n);
    s.start = std::min(s.start, n);
    segs.push_back(s);
  }

  xlsRichTextLine* line = nullptr;
  bool runOpen = false;
  bool segmentOnLine = false;  // this segment added characters to the open line
  // W is the width of the open line and T the height taken by the lines begun so far, both in
  // twips.
  int64_t W = 0, T = 0;
  int32_t lineStart = 0;
  int32_t prev = -1;
  struct Opportunity {
    bool set = false;
    size_t runs = 0, units = 0;  // what the line keeps
    int32_t resume = 0;
    int64_t width = 0;
    int32_t height = 0;
  } opp;
  bool breakAfter = false, whiteOnly = false;
  int32_t h = 0;
  size_t si = 0;

  // Records what the line would keep if it broke here, and where the next line would resume.
  // `resume` can be past what is kept, which leaves the space between two words out.
  auto snapshot = [&](int32_t resume) {
    opp.set = true;
    opp.runs = line != nullptr ? line->runs.size() : 0;
    opp.units = line != nullptr && !line->runs.empty() ? line->runs.back().units.size() : 0;
    opp.resume = resume;
    opp.width = line != nullptr ? W : 0;
    opp.height = line != nullptr ? line->height : h;
  };
  auto beginLine = [&](int32_t at) -> bool {
    // A full box refuses the new line, and the main loop then ends, dropping the rest of the text,
    // unless overflow is allowed.
    if (T >= boxH && !overflow) return false;
    T += h;
    lines->emplace_back();
    // This pointer holds until the next append to `lines`, so the places that append another line
    // also reset it.
    line = &lines->back();
    line->height = std::max(h, 0);
    W = 0;
    opp.set = false;
    runOpen = false;
    segmentOnLine = false;
    lineStart = at;
    return true;
  };
  auto addUnit = [&](uint16_t c, int32_t advance) {
    // A run is opened only when a character arrives, so a segment that adds nothing to a line
    // leaves no empty run there.
    if (!runOpen) {
      line->runs.emplace_back();
      line->runs.back().fontIndex = segs[si].font;
      line->runs.back().object = segs[si].object;
      runOpen = true;
    }
    line->runs.back().units.push_back(c);
    // The line grows to its tallest font, and T is not raised along with it.
    line->height = std::max(line->height, h);
    W += advance;
    segmentOnLine = true;
  };
  // When the line ends in spaces its width is taken from before the first of them: two letters of
  // 100 and two spaces of 50 count as 200, not 300. Alignment then ignores the trailing spaces.
  auto closeWidth = [&]() {
    if (line != nullptr)
      line->width =
          static_cast<int32_t>(std::min<int64_t>(opp.set && whiteOnly ? opp.width : W, INT32_MAX));
  };
  auto enterSegment = [&](size_t index) {
    si = index;
    // The measuring font must follow the segment, since h and the advances depend on it.
    h = selectMeasureFont(segs[si].font);
    runOpen = false;
    segmentOnLine = false;
  };
  auto segmentOf = [&](int32_t at) {
    size_t k = 0;
    while (k + 1 < segs.size() && segs[k + 1].start <= at) ++k;
    return k;
  };

  enterSegment(0);
  int32_t pos = segs[0].start;
  if (pos >= n) return;
  while (true) {
    // The segment is used up. The line stays open across the change, so that differently formatted
    // runs share it.
    if (pos >= segs[si].end) {
      closeWidth();
      if (wrap && T >= boxH) break;
      if (si + 1 >= segs.size()) break;
      if (segs[si + 1].start >= n) {
        if (line != nullptr) line->width = static_cast<int32_t>(std::min<int64_t>(W, INT32_MAX));
        break;
      }
      enterSegment(si + 1);
      pos = std::max(pos, segs[si].start);
      continue;
    }
    const uint16_t c = u[pos];
    if (c == 13 || c == 10) {
      if (wrap) {
        if (line != nullptr) line->width = static_cast<int32_t>(std::min<int64_t>(W, INT32_MAX));
        // A break at the start of the text or straight after another break makes an empty line in
        // the current font's height. A break after characters merely ends their line.
        if (pos == 0 || prev == 13 || prev == 10 || prev == 0) {
          T += h;
          lines->emplace_back();
          lines->back().height = h;
        }
        line = nullptr;
        runOpen = false;
        opp.set = false;
        breakAfter = whiteOnly = false;
      }
      prev = c;
      ++pos;
      continue;
    }
    const int32_t advance =
        segs[si].object != nullptr ? std::max(0, segs[si].object->extent()) : measureAdvance(c);
    // The test needs an open line, so the first character of a line is accepted however wide it
    // is. That keeps the loop moving in a box narrower than one character.
    if (wrap && line != nullptr && W + advance > boxW) {
      int32_t resume = pos;
      if (IsRichWhite(c) && segmentOnLine) {
        // White space hangs past the edge and counts in no width.
        int32_t end = pos;
        while (end < segs[si].end && IsRichWhite(u[end])) ++end;
        for (int32_t k = pos; k < end; ++k) line->runs.back().units.push_back(u[k]);
        // The zero marks where the line ended inside a segment; drawRichText leaves it out when
        // drawing.
        if (end < segs[si].end) line->runs.back().units.push_back(0);
        resume = end;
        closeWidth();
      } else if (opp.set && !whiteOnly && opp.resume > lineStart) {
        // Back to the recorded opportunity: what follows it leaves the line.
        line->runs.resize(opp.runs);
        if (!line->runs.empty()) line->runs.back().units.resize(opp.units);
        line->width = static_cast<int32_t>(std::min<int64_t>(opp.width, INT32_MAX));
        line->height = opp.height;
        resume = opp.resume;
      } else {
        // Without an earlier place to break, the line ends right before this character, even
        // inside a word.
        closeWidth();
      }
      line = nullptr;
      runOpen = false;
      opp.set = false;
      breakAfter = whiteOnly = false;
      // The place to resume may lie in an earlier segment, or after this one, so its font has to
      // be selected again before measuring goes on.
      if (resume < segs[si].start || resume >= segs[si].end) {
        const size_t k = segmentOf(resume);
        if (k != si) enterSegment(k);
      }
      // A resumed run opens afresh on the next line.
      runOpen = false;
      prev = resume > 0 ? u[resume - 1] : -1;
      pos = resume;
      if (pos >= n) break;
      continue;
    }
    if (wrap) {
      if (BreaksAfter(c)) {
        // Clearing the opportunity makes an overflow at the next character break directly before
        // it, which is just after this one. Later characters use the snapshot taken when the next
        // ordinary character arrives.
        opp.set = false;
        breakAfter = true;
      } else if (c == 0x20 || c == 0x3000) {
        breakAfter = false;
        // The first space of a group takes the snapshot, before it is added, so the kept width
        // ends at the word. Further spaces leave the snapshot as it is.
        if (!whiteOnly) snapshot(pos + 1);
        whiteOnly = true;
      } else {
        if (breakAfter) snapshot(pos);
        breakAfter = whiteOnly = false;
      }
    }
    // Lines open on their first character, so a break at the very end of the text adds no line
    // after it.
    if (line == nullptr && !beginLine(pos)) break;
    addUnit(c, advance);
    prev = c;
    ++pos;
  }
}

// Grows `rect`, in pixels, until the text fits, and never shrinks it. It needs at least one run,
// given by two values.
bool xlsGraphics::measureRichText(const KrString& text, const std::vector<uint32_t>& runs,
                                  KrRect* rect, int32_t defaultFont, int32_t flags) {
  if (runs.size() < 2 || rect == nullptr) return false;
  // Layout works in twips at 100 %. The bottom is set to 32767 so that the given height does not
  // cut the text short; the real bottom comes back in further down.
  KrRect box(KrPixelToLog(rect->left, m_nResX, 10000), KrPixelToLog(rect->top, m_nResY, 10000),
             KrPixelToLog(rect->right, m_nResX, 10000), 32767);
  std::vector<xlsRichTextLine> lines;
  layoutRichText(&lines, runs, text, box, defaultFont, flags);
  int64_t widest = 0, total = 0;
  for (const xlsRichTextLine& l : lines) {
    widest = std::max<int64_t>(widest, l.width);
    total += l.height;
  }
  const int64_t right = std::max<int64_t>(box.right, box.left + widest);
  const int64_t bottom =
      std::max<int64_t>(KrPixelToLog(rect->bottom, m_nResY, 10000), box.top + total);
  // Taking the maximum in pixels guards against the trip through twips making the rectangle a
  // pixel smaller.
  rect->right = std::max(
      rect->right,
      KrLogToPixel(static_cast<int32_t>(std::min<int64_t>(right, INT32_MAX / 2)), m_nResX, 10000));
  rect->bottom = std::max(
      rect->bottom,
      KrLogToPixel(static_cast<int32_t>(std::min<int64_t>(bottom, INT32_MAX / 2)), m_nResY, 10000));
  return true;
}

// Lays the text out and gives the lines their places in twips. The alignment sits in textFlags:
// the low four bits are horizontal, the next four vertical.
std::vector<xlsRichTextLine> xlsGraphics::positionRichText(const xlsRichTextSource& object,
                                                           int32_t x1, int32_t y1, int32_t x2,
                                                           int32_t y2, int32_t defaultFont) {
  std::vector<xlsRichTextLine> lines;
  if (object.text.length() == 0) return lines;
  layoutRichText(&lines, object.runs, object.text, KrRect(x1, y1, x2, y2), defaultFont, kRichWrap,
                 &object.objects);
  if (lines.empty()) return lines;
  int64_t total = 0;
  for (const xlsRichTextLine& l : lines) total += l.height;
  const int32_t H = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX / 2));
  // Text starts a quarter of the first line's height below the top edge. Centring applies only
  // when the text and this gap fit the box; otherwise it stays at the top.
  const int32_t q = lines[0].height / 4;
  int32_t top = y1 + q;
  const int32_t vertical = (object.textFlags >> 4) & 0xF;
  if (vertical == 1 && static_cast<int64_t>(H) + q <= static_cast<int64_t>(y2) - y1)
    top = y1 + (y2 - y1) / 2 - H / 2;
  if (vertical == 2) top = y2 - H;
  const bool rtl = ContainsRtl(&object.text);
  // Text that contains right-to-left characters is set against the right edge, whatever alignment
  // the flags ask for.
  const int32_t horizontal = rtl ? 3 : object.textFlags & 0xF;
  const int32_t cx = x1 + (x2 - x1) / 2, cy = y1 + (y2 - y1) / 2;
  for (xlsRichTextLine& l : lines) {
    l.rightToLeft = rtl;
    for (xlsRichTextRun& r : l.runs) {
      const KrString part(reinterpret_cast<const KrChar*>(r.units.data()),
                          static_cast<uint32_t>(r.units.size()));
      r.rightToLeft = ContainsRtl(&part);
    }
    if (horizontal == 2 || horizontal == 5 || horizontal == 7) {
      l.x = x1 + ((x2 - x1 + 1) - l.width) / 2 + 2;
    } else if (horizontal == 3) {
      l.x = x2 - l.width + 2;
    } else {
      l.x = x1 + 2;
    }
    top += l.height;
    // y is the bottom of the line, not its top. In a box from 0 to 1000 with two centred lines of
    // 240, the block starts at 500 - 240 = 260 and the lines get 500 and 740.
    l.y = top;
    if (object.rotation != 0) {
      l.angle = object.rotation;
      l.centreX = cx;
      l.centreY = cy;
    }
  }
  return lines;
}

bool xlsFontTableBuilder::appendFont(std::vector<std::unique_ptr<xlsFont>>* table, const xlsFont& font) {
  // The limit is tested before copying; the table owns the copies, independent of the book's
  // fonts.
  if (table == nullptr || table->size() >= static_cast<size_t>(xlsGraphics::kMaxFontTable)) return false;
  auto entry = std::make_unique<xlsFont>();
  entry->copyFrom(&font, nullptr);
  table->push_back(std::move(entry));
  return true;
}

void xlsGraphics::syncFontTable() {
  if (m_pBook == nullptr) return;
  const int32_t count = std::min(m_pBook->getFontCount(), kMaxFontTable);
  // A table that already has enough entries is left alone, so pointers into it stay valid until
  // the book has gained fonts.
  if (getFontTableCount() >= count) return;
  // The current font may be an entry: it is kept by value meanwhile.
  const bool current = m_pFont != nullptr && std::any_of(m_aFontTable.begin(), m_aFontTable.end(),
                                                          [&](const auto& f) { return f.get() == m_pFont; });
  // Clearing the table destroys its entries, so a current or previous font that points at one is
  // set to null first.
  if (current) m_pFont = nullptr;
  if (m_pPrevFont != nullptr &&
      std::any_of(m_aFontTable.begin(), m_aFontTable.end(), [&](const auto& f) { return f.get() == m_pPrevFont; }))
    m_pPrevFont = nullptr;
  m_aFontTable.clear();
  m_aFontTable.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const xlsFont* f = m_pBook->getFontAt(i);
    xlsFont blank;
    // A missing font gets a blank entry, so that table positions stay equal to the book's font
    // numbers.
    if (!xlsFontTableBuilder::appendFont(&m_aFontTable, f != nullptr ? *f : blank)) break;
  }
}

const xlsFont* xlsGraphics::fontTableEntry(int32_t index) const {
  if (m_aFontTable.empty()) return nullptr;
  // A bad index uses entry 0; null comes back only for an empty table. The pointer holds until
  // syncFontTable rebuilds the table.
  if (index < 0 || index >= getFontTableCount()) index = 0;
  return m_aFontTable[static_cast<size_t>(index)].get();
}

int32_t xlsGraphics::drawRichText(const xlsRichTextSource* object, int32_t x1, int32_t y1,
                                  int32_t x2, int32_t y2) {
  syncFontTable();
  if (object == nullptr || object->text.length() == 0) return 0;
  // The text box: the insets, then in twips at the zoom less the margins.
  auto part = [](int32_t span, double fraction) {
    // Insets are thousandths of the span: 50 of 400 pixels is 20. The clamp keeps the cast to
    // int32 in range for extreme values.
    const double v = static_cast<double>(span) * fraction / 1000.0;
    return static_cast<int32_t>(std::clamp(v, -1e9, 1e9));
  };
  const int32_t ix1 = x1 + part(x2 - x1, object->insets[0]);
  const int32_t iy1 = y1 + part(y2 - y1, object->insets[1]);
  // The right and bottom insets are shares of what is left after the first inset, not distances
  // from the far edge. With x from 0 to 400 and insets 50 and 1000, ix1 is 20 and ix2 is 20 + 380
  // = 400.
  const int32_t ix2 = ix1 + part(x2 - ix1, object->insets[2]);
  const int32_t iy2 = iy1 + part(y2 - iy1, object->insets[3]);
  const int32_t tx1 = KrPixelToLog(ix1, m_nResX, m_nZoomX) + object->margins[0];
  const int32_t ty1 = KrPixelToLog(iy1, m_nResY, m_nZoomX) + object->margins[1];
  const int32_t tx2 = KrPixelToLog(ix2, m_nResX, m_nZoomX) - object->margins[2];
  const int32_t ty2 = KrPixelToLog(iy2, m_nResY, m_nZoomX) - object->margins[3];
  std::vector<xlsRichTextLine> lines = positionRichText(*object, tx1, ty1, tx2, ty2, 0);
  // Without a top margin the text moves up a little: at 100 % and 96 dpi by 40000 / 9600 = 4
  // pixels.
  const int32_t dy = object->margins[1] == 0 ? (-4 * m_nZoomX) / (100 * std::max(1, m_nResY)) : 0;
  // Read after syncFontTable, which may have cleared a font that pointed into the old table.
  const xlsFont* before = m_pFont;
  int32_t drawn = 0;
  for (const xlsRichTextLine& l : lines) {
    // Empty lines are neither drawn nor counted, but their height is already in the positions of
    // the lines below.
    if (l.textLength() == 0) continue;
    ++drawn;
    int32_t x = KrLogToPixel(l.x, m_nResX, m_nZoomX);
    const int32_t bottom = KrLogToPixel(l.y, m_nResY, m_nZoomX) + dy;
    for (const xlsRichTextRun& r : l.runs) {
      if (r.object != nullptr) {
        // An inline object draws itself, one extent for each of its characters.
        auto* box = static_cast<KrTextBox*>(r.object);
        const int64_t span = int64_t{std::max(0, box->extent())} * static_cast<int64_t>(r.units.size());
        const int32_t spanTwips = static_cast<int32_t>(std::min<int64_t>(span, INT32_MAX / 2));
        if (m_pDevice != nullptr) {
          const KrTextBoxDrawContext context{m_nResX, m_nResY, m_nZoomX};
          // The object is given its top in twips, reached by going up from the line's bottom by
          // its ascent and its further metric, with negative values counted as 0.
          box->paint(m_pDevice, KrPixelToLog(x, m_nResX, m_nZoomX),
                     KrPixelToLog(bottom, m_nResY, m_nZoomX) -
                         std::max(0, box->fontAscent()) - std::max(0, box->fontMetric()),
                     context);
        }
        x += KrLogToPixel(spanTwips, m_nResX, m_nZoomX);
        continue;
      }
      setFont(fontTableEntry(r.fontIndex));
      std::vector<uint16_t> units;
      for (uint16_t c : r.units)
        if (c != 0) units.push_back(c);  // the break marks of hanging white space
      const KrString text(reinterpret_cast<const KrChar*>(units.data()),
                          static_cast<uint32_t>(units.size()));
      // Going up from the shared bottom by each run's own line height lets fonts of different
      // sizes stand on the same lower edge.
      drawTextRunRotated(text, 0, text.length(), x, bottom - m_nLineHeight, l.angle);
      x += textWidth(text);
    }
  }
  if (before != m_pFont) setFont(before);
  return drawn;
}

KrString xlsGraphics::shapeText(const KrString& text, int32_t mode) {
  KrString out("");
  ReorderText(&text, &out, mode, 0);
  // An empty result is taken as nothing to change, and the text comes back as it was given.
  return out.length() > 0 ? out : text;
}

int32_t xlsGraphics::drawTextWrappedBidi(const KrString& text, int32_t x1, int32_t y1, int32_t x2,
                                         int32_t y2, int32_t flags, const KrRect* clip,
                                         int32_t escapement) {
  // The upper 16 bits of `flags` carry the direction and the lower 16 the drawing flags, so the
  // direction is masked off before the plain path gets them.
  if (!ContainsRtl(&text))
    return drawTextWrapped(text, x1, y1, x2, y2, flags & 0xFFFF, clip, escapement);
  const int32_t direction = (flags >> 16) & 0xFFFF;
  KrString visual("");
  ReorderText(&text, &visual, 0, direction);
  if (visual.length() == 0) visual = text;
  // The pieces go through drawTextLine (so a raised or lowered font keeps
  // its shift); a right-to-left paragraph draws each piece reversed.
  const PieceMode before = m_pieceMode;
  m_pieceMode = direction == 2 ? PieceMode::kLineReversed : PieceMode::kLine;
  const int32_t lines = drawTextWrapped(visual, x1, y1, x2, y2, flags & 0xFFFF, clip, escapement);
  m_pieceMode = before;
  return lines;
}

void xlsGraphics::drawWrappedPiece(const KrString& text, int32_t start, int32_t length, int32_t x,
                                   int32_t y, int32_t escapement) {
  // Only this mode passes the escapement on; the two line modes draw level text through
  // drawTextLine.
  if (m_pieceMode == PieceMode::kTurned) {
    drawTextRunRotated(text, start, length, x, y, escapement);
    return;
  }
  if (m_pieceMode == PieceMode::kLine || length <= 1) {
    drawTextLine(text, start, length, x, y);
    return;
  }
  // The reversed piece is a string of its own, so it is drawn from index 0, not from `start`.
  std::vector<KrChar> reversed(text.unicode() + start, text.unicode() + start + length);
  std::reverse(reversed.begin(), reversed.end());
  const KrString piece(reversed.data(), static_cast<uint32_t>(reversed.size()));
  drawTextLine(piece, 0, length, x, y);
}

// Draws lines that have already been broken, given by start and end, in a box that may be turned.
// Widths come from the current font, so that has to be selected first.
void xlsGraphics::drawTextBox(const KrString& text, const std::vector<int32_t>& starts,
                              const std::vector<int32_t>& ends, int32_t lines, int32_t h,
                              int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t flags,
                              int32_t angle, bool upright) {
  const int32_t n = std::min<int32_t>(std::min(lines, static_cast<int32_t>(starts.size())),
                                      static_cast<int32_t>(ends.size()));
  const int32_t horizontal = flags & kHorizontalMask;
  const int32_t cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  // RotatePoint turns counter-clockwise for positive angles; the minus sign makes a positive
  // `angle` clockwise.
  const double radians = -angle * 3.14159265358979323846 / 180.0;
  int32_t y = y1;
  for (int32_t i = 0; i < n; ++i) {
    // The ranges come from the caller, so they are cut to the text, and an end before its start
    // gives an empty line.
    const int32_t s = std::clamp(starts[static_cast<size_t>(i)], 0, text.length());
    const int32_t e = std::clamp(ends[static_cast<size_t>(i)], s, text.length());
    const int32_t w = substringWidth(text.unicode(), s, e - s);
    int32_t x = x1;
    if (horizontal == kAlignCentre) x = (x1 + x2) / 2 - w / 2;
    if (horizontal == kAlignRight) x = x2 - w;
    KrPoint at(x, y);
    if (angle != 0) {
      const KrPoint turned = RotatePoint(KrPoint(x + 3 * h / 4, y + 3 * h / 4), cx, cy, radians);
      // `upright` gives set places for quarter and eighth turns instead of turning the start
      // point; at other angles both ways agree. The text itself is still drawn at the angle.
      if (!upright) {
        at = turned;
      } else if (angle == -90) {
        at = KrPoint(x + 3 * h / 4, y + h / 2);
      } else if (angle == 90) {
        at = e - s < 2 ? KrPoint(x, y + h) : KrPoint(x - (y2 - y1), y + h);
      } else if (angle == 45 || angle == -45) {
        at = KrPoint(x2 - w, y1);
      } else {
        at = turned;
      }
    }
    const bool justify = (flags & kJustify) != 0 && i + 1 < n;
    int32_t spaces = 0;
    if (justify)
      for (int32_t k = s; k < e; ++k) spaces += text.at(k).ucs == ' ' ? 1 : 0;
    // Turned lines are not justified, as the spread moves the words along x alone.
    if (spaces > 0 && angle == 0) {
      const double share = static_cast<double>((x2 - x1) - w) / spaces;
      double run = at.x;
      int32_t word = s;
      for (int32_t k = s; k <= e; ++k) {
        if (k < e && text.at(k).ucs != ' ') continue;
        const int32_t wordEnd = k < e ? k + 1 : e;
        drawTextRunRotated(text, word, wordEnd - word, static_cast<int32_t>(run + 0.5), at.y, 0);
        run += substringWidth(text.unicode(), word, wordEnd - word) + (k < e ? share : 0);
        word = wordEnd;
      }
    } else {
      drawTextRunRotated(text, s, e - s, at.x, at.y, angle);
    }
    y += m_nLineHeight > 0 ? m_nLineHeight : h;
  }
}

void xlsGraphics::fillRectColor(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour,
                                int32_t mode) {
  if (m_pDevice == nullptr || w <= 0 || h <= 0) return;
  const uint32_t c =
      (colour & 0xFF000000u) != 0 ? colour & 0xFFFFFF : DeviceColour(mapColor(colour));
  const int32_t old = m_pDevice->setMixMode(mode);
  m_pDevice->fillSolidRect(x + m_nOrgX, y + m_nOrgY, x + m_nOrgX + w, y + m_nOrgY + h, c);
  // The mix mode belongs to the device, so it is put back to keep later drawing unaffected.
  m_pDevice->setMixMode(old);
}

void xlsGraphics::fillRectList(const std::vector<KrRect>& rects, int32_t x, int32_t y, int32_t w,
                               int32_t h) {
  for (const KrRect& r : rects) {
    const int32_t l = std::max(r.left, x), t = std::max(r.top, y);
    const int32_t rr = std::min(r.right, x + w), b = std::min(r.bottom, y + h);
    // The rectangles are cut to the given area, and those wholly outside it are skipped.
    // Coordinates stay logical, because fillRect adds the origin.
    if (rr > l && b > t) fillRect(l, t, rr - l, b - t);
  }
}

// The fill format stays changed after the call, so a caller that still needs the old one has to
// save it first. The tint of 150 is used up by the fill. An ellipse whose box is too large for a
// shade image is filled with the tinted fore colour.
void xlsGraphics::fillEllipseShaded(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  m_pFillFormat->pattern = 72;
  m_pFillFormat->param1 = 7;
  m_pFillFormat->param2 = 4;
  m_pFillFormat->backColor = 1;
  m_nTint = 150;
  fillEllipse(x1, y1, x2, y2);
}

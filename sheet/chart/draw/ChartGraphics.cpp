/*
 * Turns the model's twips, palette slots, line formats and area elements into fills, pen strokes
 * and text on a KrPainter. Sizes go through px and palette colours through colourRef; solid
 * upright and level lines and solid frames end in fillRect. Text works on shared state: selectFont
 * sets up font_ and fontPx_, which the measuring and drawing methods read, so until it has run
 * they return 0 and draw nothing. The painter keeps a pointer to font_ from the first selection
 * until the destructor hands it the earlier font.
 */
#include "sheet/chart/draw/ChartGraphics.h"

#include <algorithm>
#include <cstring>

#include "common/text/KrString.h"
#include "font/KrFontContext.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "image/KrDib.h"
#include "sheet/chart/draw/ChartShapes.h"
#include "sheet/chart/model/xlsChartArea.h"
#include "sheet/base/xlsPalette.h"

// A resolution or zoom of zero or less falls back to 96 dpi and 10000, the zoom at which px leaves
// sizes unscaled.
ChartGraphics::ChartGraphics(KrPainter* painter, xlsPalette* palette, int32_t dpi, int32_t zoom)
    : painter_(painter), palette_(palette), dpi_(dpi > 0 ? dpi : 96), zoom_(zoom > 0 ? zoom : 10000) {}

// Runs before font_ is destroyed, so the painter is not left holding a freed font. The painter
// must therefore outlive this object.
ChartGraphics::~ChartGraphics() {
  if (painter_ != nullptr && selected_) painter_->selectFont(previousFont_);
}

// There are 1440 twips to the inch: 200 twips at 96 dpi and zoom 10000 are 13.33, giving 13.
// Halves round away from zero. The clamp to a million keeps the narrowing to 32 bits in range, and
// the minimum is applied last, so with the default of 0 a negative length comes out as 0.
int32_t ChartGraphics::px(int32_t twips, int32_t minimum) const {
  const int64_t scaled = static_cast<int64_t>(twips) * dpi_ * zoom_;
  const int64_t den = 1440LL * 10000;
  int64_t v = (scaled + (scaled >= 0 ? den / 2 : -den / 2)) / den;
  if (v > 1000000) v = 1000000;
  if (v < -1000000) v = -1000000;
  return std::max(minimum, static_cast<int32_t>(v));
}

// A negative index or a missing palette gives black.
uint32_t ChartGraphics::colourRef(int32_t index) const {
  if (index < 0) return 0;
  if (palette_ == nullptr) return 0;
  return palette_->getColorRef(static_cast<uint32_t>(index)) & 0xFFFFFF;
}

// Empty and inverted boxes are dropped here, so callers may pass them unchecked.
void ChartGraphics::fillRect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t bgr) {
  if (painter_ == nullptr || r <= l || b <= t) return;
  painter_->fillSolidRect(l, t, r, b, bgr);
}

// A visible line is at least one pixel wide, however thin or zoomed out; that leaves 0 to mean "no
// line", which line and frame test for.
int32_t ChartGraphics::lineWidth(const xlsLineFormat& format) const {
  if (format.style == kChartNoLine) return 0;
  return px(format.weight, 1);
}

void ChartGraphics::line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const xlsLineFormat& format) {
  const int32_t w = lineWidth(format);
  if (painter_ == nullptr || w == 0) return;
  const uint32_t c = colourRef(format.color);
  // Axis-parallel solid lines are filled exactly; dashed ones and the others
  // go through the pen.
  const uint32_t style = penStyle(format.style);
  if (style != 1) {
    // The pen lives on the stack, so the old one must be selected again before this block ends.
    KrPen pen(style, w, c);
    KrPen* old = painter_->selectPen(&pen);
    painter_->drawLine(x1, y1, x2, y2);
    painter_->selectPen(old);
  } else if (y1 == y2) {
    // The width is centred on the coordinate: 3 covers y1 - 1 to y1 + 1, 2 covers y1 - 1 and y1.
    // The + 1 takes in the end pixel, as fillRect excludes its right edge.
    fillRect(std::min(x1, x2), y1 - w / 2, std::max(x1, x2) + 1, y1 - w / 2 + w, c);
  } else if (x1 == x2) {
    fillRect(x1 - w / 2, std::min(y1, y2), x1 - w / 2 + w, std::max(y1, y2) + 1, c);
  } else {
    KrPen pen(0, w, c);
    KrPen* old = painter_->selectPen(&pen);
    painter_->drawLine(x1, y1, x2, y2);
    painter_->selectPen(old);
  }
}

void ChartGraphics::frame(int32_t l, int32_t t, int32_t r, int32_t b, const xlsLineFormat& format) {
  const int32_t w = lineWidth(format);
  if (painter_ == nullptr || w == 0 || r <= l || b <= t) return;
  const uint32_t c = colourRef(format.color);
  if (penStyle(format.style) != 1) {
    // A dashed outline: the four sides through the pen, inside the box.
    const int32_t x0 = l + w / 2, y0 = t + w / 2, x1 = r - 1 - (w - 1) / 2,
                  y1 = b - 1 - (w - 1) / 2;
    // The sides run along the middle of the border: in a box from 0 to 10 a width of 3 puts them
    // at 1 and 8, one pixel in from the outermost pixels 0 and 9.
    line(x0, y0, x1, y0, format);
    line(x1, y0, x1, y1, format);
    line(x1, y1, x0, y1, format);
    line(x0, y1, x0, y0, format);
    return;
  }
  // Each strip is clamped to the box, so a border thicker than the box fills it and does not spill
  // out.
  fillRect(l, t, r, std::min(b, t + w), c);
  fillRect(l, std::max(t, b - w), r, b, c);
  fillRect(l, t, std::min(r, l + w), b, c);
  fillRect(std::max(l, r - w), t, r, b, c);
}

// Paints from back to front: shadow, fill, border.
void ChartGraphics::drawArea(int32_t l, int32_t t, int32_t r, int32_t b, const xlsChartArea& area) {
  ChartGradient gradient;
  ChartHatch hatch;
  if (area.shadow && r > l && b > t) {
    // The shadow: the box moved by half its distance (toward zero) in the
    // shadow's colour; an unfilled box over it is filled so that the shadow
    // does not show through.
    const int32_t d = px(area.shadow->distance * 15, 1) / 2;
    // A distance unit is 15 twips, one pixel at 96 dpi and zoom 10000: there a distance of 4 moves
    // the shadow by 2 pixels, and a distance of 1 by 0, which leaves it directly under the box.
    fillRect(l + d, t + d, r + d, b + d, colourRef(area.shadow->color));
    if (area.fill.pattern == 0) fillRect(l, t, r, b, colourRef(area.fill.foreColor));
  }
  // A gradient is tried first, then a hatch, then the plain colour. The polygons get an all-zero
  // pen because the border is left to frame below.
  if (area.fill.pattern != 0 && r > l && b > t && ChartShapes::gradientOf(this, area.fill, &gradient)) {
    ChartShapes::gradientPolygon(this, {KrPoint(l, t), KrPoint(r, t), KrPoint(r, b), KrPoint(l, b)}, gradient,
                                 ChartPen{0, 0, 0});
  } else if (r > l && b > t && ChartShapes::hatchOf(this, area.fill, &hatch)) {
    ChartShapes::hatchPolygon(this, {KrPoint(l, t), KrPoint(r, t), KrPoint(r, b), KrPoint(l, b)},
                              hatch, ChartPen{0, 0, 0});
  } else if (area.fill.pattern != 0) {
    fillRect(l, t, r, b, colourRef(area.fill.foreColor));
  }
  frame(l, t, r, b, area.line);
}

// Reuses one font context for every selection. The default italic is read here, so a change to it
// shows only after the next call. A height of zero or less counts as 200 twips (10 points).
void ChartGraphics::selectFont(int32_t heightTwips, bool bold, int32_t colorIndex, const std::string& face) {
  if (!font_) font_ = std::make_unique<KrFontContext>();
  fontPx_ = px(heightTwips > 0 ? heightTwips : 200, 1);
  const std::string& name = faceFor(face);
  // The face is converted and set again only when its resolved name changes; size, weight and
  // colour are set on every call.
  if (name != selectedFace_ || !fontUsable_) {
    // Faces are at most 31 UTF-16 units; an empty one is the font
    // context's own default face.
    uint16_t units[32] = {};
    int32_t n = 0;
    if (name.empty()) {
      // font_ may still carry an earlier face, so the default name is read from a new context.
      const KrFontContext fresh;
      n = std::min<int32_t>(fresh.faceNameLength, 31);
      for (int32_t i = 0; i < n; ++i) units[i] = fresh.faceName[i];
    } else {
      KrString text = KrString::fromCodePage(65001, name.c_str());
      n = std::min<int32_t>(text.length(), 31);
      for (int32_t i = 0; i < n; ++i) units[i] = text.at(i).ucs;
    }
    font_->setFaceName(n > 0 ? units : nullptr, n);
    selectedFace_ = name;
  }
  font_->setFont(fontPx_, bold ? 1 : 0, 0, 0, defaultItalic_ ? 1 : 0, -1, 0, 0);
  font_->setColor(colourRef(colorIndex < 0 ? 8 : colorIndex));
  fontUsable_ = true;
  if (painter_ != nullptr) {
    KrFontContext* previous = painter_->selectFont(font_.get());
    // Only the first selection records the painter's own font; a later one would normally get
    // font_ itself back, and the destructor would then restore the wrong font.
    if (!selected_) previousFont_ = previous, selected_ = true;
  }
}

// Returns a reference to a member or to the argument itself, so a caller passing a temporary must
// not keep it. Only "+mj" is compared, so "+mj-ea" also gives the major latin face and any other
// "+" name the minor one.
const std::string& ChartGraphics::faceFor(const std::string& face) const {
  const std::string& given = face.empty() ? defaultFace_ : face;
  // "+mj-lt", "+mn-ea", ...: the theme's heading or body face.
  if (!given.empty() && given[0] == '+') return given.compare(0, 3, "+mj") == 0 ? themeMajor_ : themeMinor_;
  if (given.empty()) return themeMinor_;
  return given;
}

bool ChartGraphics::hasFont() const { return font_ != nullptr && fontUsable_; }

int32_t ChartGraphics::textWidth(const std::string& utf8) {
  if (!hasFont() || utf8.empty()) return 0;
  KrString text = KrString::fromCodePage(65001, utf8.c_str());
  return font_->textWidth(&text);
}

// The size plus a quarter, rounded up: 13 pixels give 13 + 4 = 17.
int32_t ChartGraphics::lineHeight() const {
  if (!hasFont()) return 0;
  return fontPx_ + (fontPx_ + 3) / 4;
}

int32_t ChartGraphics::ascent() const { return hasFont() ? fontPx_ * 9 / 10 : 0; }

void ChartGraphics::drawText(int32_t x, int32_t y, const std::string& utf8) {
  if (painter_ == nullptr || !hasFont() || utf8.empty()) return;
  KrString text = KrString::fromCodePage(65001, utf8.c_str());
  font_->drawString(painter_, x, y, &text, static_cast<int32_t>(text.length()), nullptr);
  if (defaultUnderline_ || defaultStrike_) drawTextLines(x, y, font_->textWidth(&text));
}

void ChartGraphics::drawTextLines(int32_t x, int32_t y, int32_t w) {
  if (painter_ == nullptr || w <= 0) return;
  // The font draws the letters only: the lines go in the text's colour, a
  // fourteenth of its size thick, from its baseline (four fifths down).
  const uint32_t colour = font_->colorRGB();
  // At 28 pixels the lines are 2 thick and the baseline is at y + 22; the underline starts at y +
  // 24 and the strike-out at y + 14.
  const int32_t thick = std::max(1, fontPx_ / 14);
  const int32_t baseline = y + fontPx_ * 4 / 5;
  if (defaultUnderline_) {
    const int32_t under = baseline + std::max(1, fontPx_ / 10);
    fillRect(x, under, x + w, under + thick, colour);
  }
  if (defaultStrike_) {
    const int32_t through = baseline - fontPx_ * 3 / 10;
    fillRect(x, through, x + w, through + thick, colour);
  }
}

void ChartGraphics::drawTextCentred(int32_t cx, int32_t cy, const std::string& utf8, int32_t rotation, int32_t* inkW,
                                    int32_t* inkH) {
  // Cleared first, so every early return reports an empty ink size.
  if (inkW) *inkW = 0;
  if (inkH) *inkH = 0;
  if (!hasFont() || utf8.empty()) return;
  KrString text = KrString::fromCodePage(65001, utf8.c_str());
  const int32_t n = static_cast<int32_t>(text.length());
  if (rotation == 255) rotation = 90;
  // Rotations outside 1 to 180 are drawn upright and centred by text width and line height,
  // without measuring the ink.
  if (rotation <= 0 || rotation > 180) {
    const int32_t w = font_->textWidth(&text);
    if (inkW) *inkW = w;
    if (inkH) *inkH = lineHeight();
    if (painter_ != nullptr) {
      font_->drawString(painter_, cx - w / 2, cy - lineHeight() / 2, &text, n, nullptr);
      if (defaultUnderline_ || defaultStrike_) drawTextLines(cx - w / 2, cy - lineHeight() / 2, w);
    }
    return;
  }
  // The font engine turns clockwise; where the turned ink lands is found by
  // drawing it once into a scratch image.
  const int32_t angle = rotation <= 90 ? 360 - rotation : rotation - 90;
  const int32_t width = font_->textWidth(&text);
  // The text starts at the middle of the square, leaving room for its width plus two font sizes in
  // any direction: 100 wide at 13 pixels gives 260, 130 each way. The cap bounds the memory taken.
  const int32_t size = std::min<int32_t>(2 * (width + 2 * std::max(1, fontPx_)) + 8, 2048);
  KrDib scratch;
  // Leaves before the font is turned, so a failure draws nothing and needs no undoing.
  if (scratch.create(size, size, 16) != 1 || scratch.bits() == nullptr) return;
  const int32_t stride = scratch.bytesPerLine(32);
  std::memset(scratch.bits(), 0xFF, static_cast<size_t>(stride) * static_cast<size_t>(size));
  // A chart rotation of 30 becomes 330 here, and 120 becomes 30.
  font_->setRotation(angle);
  {
    // The inner scope ends the measuring painter before the pixels are read.
    KrPainter measuring;
    if (measuring.begin(&scratch)) {
      KrFontContext* old = measuring.selectFont(font_.get());
      font_->drawString(&measuring, size / 2, size / 2, &text, n, nullptr);
      measuring.selectFont(old);
    }
  }
  // Starts as an inverted box: maxX stays -1 when no pixel differs from the 0xFFFF background, and
  // nothing is then drawn.
  int32_t minX = size, minY = size, maxX = -1, maxY = -1;
  for (int32_t y = 0; y < size; ++y) {
    const auto* row = reinterpret_cast<const uint16_t*>(scratch.bits() + static_cast<size_t>(y) * stride);
    for (int32_t x = 0; x < size; ++x) {
      if (row[x] == 0xFFFF) continue;
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  if (maxX >= 0) {
    // minX - size / 2 is how far the ink lies from the drawing origin. With size 260 and ink from
    // 120 to 139, the offset is -10 and w is 20, so for cx = 50 the origin is 50 and the ink
    // covers 40 to 59.
    const int32_t w = maxX - minX + 1, h = maxY - minY + 1;
    if (inkW) *inkW = w;
    if (inkH) *inkH = h;
    if (painter_ != nullptr)
      font_->drawString(painter_, cx - w / 2 - (minX - size / 2), cy - h / 2 - (minY - size / 2), &text, n, nullptr);
  }
  // font_ stays selected after this call, and later upright texts would otherwise come out turned.
  font_->setRotation(0);
}

/*
 * Holds the fill and line formats a drawing carries, the workbook palette and the HSV arithmetic
 * that lightens or darkens a colour. In both formats the setters for one property store the value
 * and clear the flags that mark it automatic, while set() compares first and reports whether
 * anything changed. A format owns its extrusion records or line ends, so copyFrom() makes deep
 * copies and clone() is built on it. The palette keeps colours with red in bits 16-23, and
 * getColorRef() turns a slot into the painter's order, which is also the order the HSV functions
 * read. Changing a slot does not tell the listeners; notify() is a separate call.
 */
#include "sheet/base/xlsPalette.h"

#include <algorithm>

#include "graphics/shape/KrShapeRecords.h"
#include "sheet/base/xlsLineEnds.h"

// ---- fill format ----

xlsFillFormat::xlsFillFormat() = default;

// Defined here, where ShapeExtrusion and ShapeExtrusionView are complete types: the header only
// declares them, and unique_ptr cannot delete an incomplete type.
xlsFillFormat::~xlsFillFormat() = default;

void xlsFillFormat::setExtrusion(ShapeExtrusion* record) {
  extrusion_.reset(record);
  if (record == nullptr) {
    has3D = 0;
    return;
  }
  // Either depth alone is enough; bit 8 of the flags decides only when both depths are 0.
  has3D = record->m_nForeDepth != 0 || record->m_nBackDepth != 0 || (record->m_nFlags & 8) != 0 ? 1 : 0;
}

void xlsFillFormat::setExtrusionView(ShapeExtrusionView* record) { extrusionView_.reset(record); }

// Both records are dropped first, so a record the other format lacks ends up null here too. The
// copies are new objects because each format deletes its own.
void xlsFillFormat::copyExtrusion(const xlsFillFormat* other) {
  if (other == nullptr || other == this) return;
  extrusion_.reset();
  extrusionView_.reset();
  if (other->extrusion_ != nullptr) {
    extrusion_.reset(new ShapeExtrusion());
    extrusion_->assign(*other->extrusion_);
  }
  if (other->extrusionView_ != nullptr) {
    extrusionView_.reset(new ShapeExtrusionView());
    extrusionView_->assign(*other->extrusionView_);
  }
  has3D = other->has3D;
}

xlsFillFormat::xlsFillFormat(int32_t p, int32_t fore, int32_t back, int8_t autoFlag) {
  pattern = -1;  // so that set() stores every value
  set(p, fore, back, autoFlag);
  // Runs after set(), which clears both flags for autoFlag 0, so they start at 1 whatever autoFlag
  // was.
  percentage = 100;
  colorAuto = patternAuto = 1;
}

int32_t xlsFillFormat::set(int32_t p, int32_t fore, int32_t back, int8_t autoFlag) {
  // Nothing is touched when all four values match, the auto flags included: set(1, 1, 0, 1) on a
  // default-built format returns 0.
  if (p == pattern && fore == foreColor && back == backColor && autoFlag == automatic) return 0;
  pattern = p, foreColor = fore, backColor = back, automatic = autoFlag;
  // Only an explicit format clears the flags; a nonzero autoFlag leaves them as they were.
  if (autoFlag == 0) colorAuto = patternAuto = 0;
  return 1;
}

void xlsFillFormat::setAutomatic(int8_t flag) {
  automatic = flag;
  if (flag != 0) {
    automatic = 0;  // set() compares against the stored flag
    set(1, 1, 0, flag);
  }
}

// colorAuto covers both colours, so setting either one ends the automatic state of the pair;
// patternAuto keeps its value.
void xlsFillFormat::setForeColor(int32_t c) {
  foreColor = c;
  automatic = 0;
  colorAuto = 0;
}

void xlsFillFormat::setBackColor(int32_t c) {
  backColor = c;
  automatic = 0;
  colorAuto = 0;
}

void xlsFillFormat::setPattern(int32_t p) {
  pattern = p;
  automatic = 0;
  patternAuto = 0;
}

// Patterns outside 2 to 60 keep their colours in place. The swap is its own inverse, so a second
// call restores the order.
void xlsFillFormat::swapColorsForPattern() {
  if (pattern >= 2 && pattern <= 60) std::swap(foreColor, backColor);
}

// Compares eight fields only: formats that differ just in name, percentage, lists, extra or
// extrusion count as equal, and compareTo() returns 0 for them.
bool xlsFillFormat::equals(const xlsFillFormat* o) const {
  return o != nullptr && foreColor == o->foreColor && backColor == o->backColor && pattern == o->pattern &&
         automatic == o->automatic && param1 == o->param1 && param2 == o->param2 && styleIndex == o->styleIndex &&
         pictureId == o->pictureId;
}

// The cast is unchecked: source must be a fill format or null. A null source or the format itself
// leaves everything unchanged.
void xlsFillFormat::copyFrom(const xlsObj* source, void*) {
  const xlsFillFormat* s = static_cast<const xlsFillFormat*>(source);
  if (s == nullptr || s == this) return;
  foreColor = s->foreColor, backColor = s->backColor, pattern = s->pattern, automatic = s->automatic;
  param1 = s->param1, param2 = s->param2, styleIndex = s->styleIndex, index2 = s->index2;
  flag1 = s->flag1, flag2 = s->flag2, name = s->name, list1 = s->list1, list2 = s->list2;
  for (int i = 0; i < 4; ++i) extra[i] = s->extra[i];
  colorAuto = s->colorAuto, patternAuto = s->patternAuto, pair = s->pair;
  percentage = s->percentage;
  pictureId = s->pictureId;
  copyExtrusion(s);
}

// The caller owns the returned object.
xlsObj* xlsFillFormat::clone(void* context) const {
  xlsFillFormat* copy = new xlsFillFormat();
  copy->copyFrom(this, context);
  return copy;
}

// ---- line format ----

xlsLineFormat::~xlsLineFormat() { delete lineEnds; }

void xlsLineFormat::setLineEnds(xlsLineEnds* ends) {
  // Without this test, handing back the pointer already held would delete it and then keep it.
  if (ends == lineEnds) return;
  delete lineEnds;
  lineEnds = ends;
}

// Works as the fill's set() does: 0 when the four values match, else 1, with the three auto flags
// cleared for an explicit format.
int32_t xlsLineFormat::set(int16_t s, int32_t c, int32_t w, uint8_t autoFlag) {
  if (s == style && c == color && w == weight && autoFlag == automatic) return 0;
  style = s, color = c, weight = w, automatic = autoFlag;
  if (autoFlag == 0) colorAuto = weightAuto = styleAuto = 0;
  return 1;
}

void xlsLineFormat::setAutomatic(uint8_t flag, int32_t dpi) {
  automatic = flag;
  if (flag != 0) {
    int32_t resolution = dpi <= 0 ? 96 : dpi;
    // One pixel at 1440 units to the inch, rounded by adding half the divisor: 96 dpi gives 15,
    // and 168 dpi gives 9 where plain division would give 8.
    int32_t onePixel = (1440 + resolution / 2) / resolution;
    // Any nonzero flag is stored as 1. With flag 0 the style, colour and weight stay as they are.
    style = 1, color = 0, weight = onePixel, automatic = 1;
  }
}

void xlsLineFormat::setColor(int32_t c) {
  color = c;
  automatic = 0;
  colorAuto = 0;
}

void xlsLineFormat::setStyle(int16_t s) {
  style = s;
  automatic = 0;
  styleAuto = 0;
}

void xlsLineFormat::setWeight(int32_t w) {
  weight = w;
  automatic = 0;
  weightAuto = 0;
}

bool xlsLineFormat::equals(const xlsLineFormat* o) const {
  return o != nullptr && color == o->color && style == o->style && weight == o->weight &&
         automatic == o->automatic && value1 == o->value1;
}

void xlsLineFormat::copyFrom(const xlsObj* source, void*) {
  const xlsLineFormat* s = static_cast<const xlsLineFormat*>(source);
  if (s == nullptr || s == this) return;
  color = s->color, style = s->style, weight = s->weight, automatic = s->automatic;
  value1 = s->value1, value2 = s->value2;
  colorAuto = s->colorAuto, weightAuto = s->weightAuto, styleAuto = s->styleAuto;
  if (s->lineEnds == nullptr) {
    setLineEnds(nullptr);
  } else {
    // An existing object is reused and filled. The pointer itself must not be shared, since each
    // line format deletes its own in the destructor.
    if (lineEnds == nullptr) lineEnds = new xlsLineEnds();
    lineEnds->copyFrom(*s->lineEnds);
  }
}

xlsObj* xlsLineFormat::clone(void* context) const {
  xlsLineFormat* copy = new xlsLineFormat();
  copy->copyFrom(this, context);
  return copy;
}

// ---- palette ----

namespace {
// The BIFF8 default palette, slots 8 to 63 (red in bits 16-23).
const uint32_t kBiff8Palette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
const uint32_t kFirstEight[8] = {0x000000, 0xFFFFFF, 0x808080, 0xC0C0C0, 0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00};
const uint32_t kXlsxTail[2] = {0x000000, 0xFFFFFF};
const uint32_t kXlsTail[9] = {0x0000FF, 0x808080, 0xC0C0C0, 0x404040, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x404040, 0x404040};

void fillDefaults(std::vector<uint32_t>& colors, bool largeGrid) {
  size_t n = largeGrid ? 66 : 73;
  // The vector only grows here, so colours appended past the default slots survive a reset(): with
  // 73 defaults, slot 80 keeps its colour while 0 to 72 are rewritten.
  if (colors.size() < n) colors.resize(n);
  for (int i = 0; i < 8; ++i) colors[static_cast<size_t>(i)] = kFirstEight[i];
  for (int i = 0; i < 56; ++i) colors[static_cast<size_t>(8 + i)] = kBiff8Palette[i];
  if (largeGrid) {
    colors[64] = kXlsxTail[0], colors[65] = kXlsxTail[1];
  } else {
    for (int i = 0; i < 9; ++i) colors[static_cast<size_t>(64 + i)] = kXlsTail[i];
  }
}

// Squared distance over the three low bytes; bits 24 and up are ignored. Both colours must have
// the same byte order.
int64_t distance(uint32_t a, uint32_t b) {
  int64_t d0 = static_cast<int64_t>(a & 0xFF) - (b & 0xFF);
  int64_t d1 = static_cast<int64_t>((a >> 8) & 0xFF) - ((b >> 8) & 0xFF);
  int64_t d2 = static_cast<int64_t>((a >> 16) & 0xFF) - ((b >> 16) & 0xFF);
  return d0 * d0 + d1 * d1 + d2 * d2;
}
}  // namespace

xlsPalette::xlsPalette(bool largeGrid) : largeGrid_(largeGrid) {
  fillDefaults(colors_, largeGrid_);
  notify(0, getCount());
}

uint32_t xlsPalette::getColorRef(uint32_t ref) const {
  // A direct colour passes through with its marker bits still set.
  if ((ref & kXlsDirectColourMask) != 0) return ref;
  uint32_t c = getColor(static_cast<int32_t>(ref));
  // Swaps red and blue: default slot 10 holds 0xFF0000 and comes out as 0x0000FF. A slot out of
  // range reads as 0, black.
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

void xlsPalette::setColor(int32_t slot, uint32_t c) {
  if (slot >= 0 && slot < getCount()) colors_[static_cast<size_t>(slot)] = c;
}

int32_t xlsPalette::append(uint32_t c) {
  colors_.push_back(c);
  return getCount() - 1;
}

int32_t xlsPalette::indexOf(uint32_t c, bool reuse) {
  if (reuse) {
    // Searches from the end, so the highest slot wins among duplicates: in the default palette
    // 0xFF0000 is in slots 6 and 10, and 10 is returned.
    for (int32_t i = getCount() - 1; i >= 0; --i) {
      if (colors_[static_cast<size_t>(i)] == c) return i;
    }
  }
  return append(c);
}

int32_t xlsPalette::findIndex(uint32_t c, int32_t hint, bool fixedRange) const {
  // A hint counts only outside 8 to 63 and only on an exact match. This is the one way a slot
  // below 8 can be returned, as the search starts at 8.
  if ((hint < 8 || hint > 63) && hint >= 0 && hint < getCount() && getColor(hint) == c) return hint;
  int32_t last = fixedRange ? 63 : getCount() - 1;
  if (last >= getCount()) last = getCount() - 1;
  int32_t best = 8;
  int64_t bestDistance = distance(getColor(8), c);
  if (bestDistance == 0 || last < 9) return best;
  for (int32_t i = 9; i <= last; ++i) {
    int64_t d = distance(getColor(i), c);
    // Strictly less, so the lowest slot wins a tie: 0x000080 is in default slots 18 and 32, and
    // the result is 18.
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
      if (d == 0) break;
    }
  }
  return best;
}

void xlsPalette::reset() {
  fillDefaults(colors_, largeGrid_);
  notify(0, getCount());
}

void xlsPalette::removeListener(xlsPaletteListener* l) {
  // The entry is nulled, not erased, so a listener can remove itself inside paletteChanged() while
  // notify() is walking the vector.
  for (auto& e : listeners_) {
    if (e == l) e = nullptr;
  }
}

void xlsPalette::notify(int32_t first, int32_t last) {
  if (listeners_.empty()) return;
  change_.palette = this;
  // The range is cut to slots 8 to 63. One wholly outside arrives with first above last, as
  // notify(64, 70) gives 64 and 63, and listeners are still called.
  change_.first = std::max(first, 8);
  change_.last = std::min(last, 63);
  for (xlsPaletteListener* l : listeners_) {
    if (l != nullptr) l->paletteChanged(change_);
  }
}

// ---- colour functions ----

void RgbToHsv(uint32_t c, int32_t* hue, int32_t* saturation, int32_t* value) {
  int32_t r = static_cast<int32_t>(c & 0xFF), g = static_cast<int32_t>((c >> 8) & 0xFF);
  int32_t b = static_cast<int32_t>((c >> 16) & 0xFF);
  int dominant = g > r ? 1 : 0;  // 0 r, 1 g, 2 b
  int32_t v = g > r ? g : r;
  // Blue must beat both others; on a tie red or green stays dominant.
  if (b > r && b > g) dominant = 2, v = b;
  *value = v;
  if (v == 0) {
    *saturation = 0;
    *hue = -1;
    return;
  }
  int32_t mn = std::min(r, std::min(g, b));
  int32_t delta = v - mn;
  // 255 * delta / v, rounded. For r 200, g 100, b 50, delta is 150 and s is 76700 / 400 = 191.
  int32_t s = (v + 510 * delta) / (2 * v);
  *saturation = s;
  if (s == 0 || delta == 0) {
    *hue = -1;
    return;
  }
  int32_t h;
  if (dominant == 1) {
    // Each channel covers 120 degrees in two halves. Where the difference is negative, delta is
    // added and the base lowered by 60, which keeps the numerator positive so that integer
    // division rounds properly. The colour 200, 100, 50 gets hue 6150 / 300 = 20.
    h = r >= b ? (delta + 120 * (b - r + delta)) / (2 * delta) + 60 : (delta + 120 * (b - r)) / (2 * delta) + 120;
  } else if (dominant == 2) {
    h = r > g ? (delta + 120 * (r - g)) / (2 * delta) + 240 : (delta + 120 * (r - g + delta)) / (2 * delta) + 180;
  } else {
    h = g < b ? (delta + 120 * (g - b + delta)) / (2 * delta) + 300 : (delta + 120 * (g - b)) / (2 * delta);
  }
  *hue = h;
}

uint32_t HsvToRgb(int32_t h, int32_t s, int32_t v) {
  auto pack = [](int32_t r, int32_t g, int32_t b) {
    return static_cast<uint32_t>(r & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) |
           (static_cast<uint32_t>(b & 0xFF) << 16);
  };
  // Hue -1 means grey and must be caught before the wrap below, which would turn it into 359.
  if (s == 0 || h == -1) return pack(v, v, v);
  h = ((h % 360) + 360) % 360;
  int32_t sector = h / 60;
  int32_t p = ((255 - s) * 2 * v + 255) / 510;
  if (sector & 1) {
    // 30600 is 2 * 255 * 60, so this rounds in a single division. Odd sectors use the falling
    // channel q, even ones the rising t: hue 20, saturation 191, value 200 gives p 50 and t 100,
    // the colour 200, 100, 50 again.
    int32_t q = (v * (30600 - 2 * s * (h - 60 * sector)) + 15300) / 30600;
    if (sector == 1) return pack(q, v, p);
    if (sector == 3) return pack(p, q, v);
    return pack(v, p, q);
  }
  int32_t t = (v * (30600 - 2 * s * (60 * sector - h + 60)) + 15300) / 30600;
  if (sector == 0) return pack(v, t, p);
  if (sector == 2) return pack(p, v, t);
  return pack(t, p, v);
}

uint32_t ScaleColorBrightness(uint32_t c, int32_t percent) {
  if (percent < 1) return 0;
  // The two functions hand over to each other below 100, at most once, since 10000 / percent is
  // then at least 101. Here 50 becomes a shade of 200, half the value.
  if (percent < 100) return ShadeColor(c, 10000 / percent);
  int32_t h, s, v;
  RgbToHsv(c, &h, &s, &v);
  int32_t v2 = v * percent / 100;
  if (v2 > 255) {
    // Brightness beyond 255 is taken from the saturation, moving the colour towards white: value
    // 200 at 150 percent gives 300, so saturation 191 drops to 146.
    s = std::max(0, s - (v2 - 255));
    v2 = 255;
  }
  return HsvToRgb(h, s, v2);
}

uint32_t ShadeColor(uint32_t c, int32_t percent) {
  if (percent < 1) return 0;
  if (percent < 100) return ScaleColorBrightness(c, 10000 / percent);
  int32_t h, s, v;
  RgbToHsv(c, &h, &s, &v);
  // Larger percentages darken: 200 turns value 200 into 100.
  return HsvToRgb(h, s, 100 * v / percent);
}

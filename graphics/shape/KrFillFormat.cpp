/*
 * Holds how a shape's interior is painted and turns that state into numbers or a brush a painter
 * can use. Setters store colours, a pattern number or a gradient style, and the colour and pattern
 * setters also move the fill type, so the order of calls matters. Readers go from preset names or
 * bitmaps to pattern numbers through the same hatch table that later supplies the brush rows.
 * Drawing code then asks for the display colour, alpha, gradient kind and variant, or has the
 * legacy brush built and selected in one call. The fill owns its picture, so copying and clearing
 * have to keep that pointer valid.
 */
#include "graphics/shape/KrFillFormat.h"

#include <algorithm>
#include <cstring>

#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/shape/KrLineFormat.h"
#include "graphics/shape/KrPictureFormat.h"

// Indexed by the low byte of a colour reference: 0x1000000F resolves to entry 15, 0xFFFFFF.
const uint32_t KrSystemColors[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                     0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                     0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Entry order is the pattern number, so rows must not be moved or inserted. Some rows occur twice:
// patterns 9 and 21 to 25 repeat patterns 4, 5, 3, 2, 1 and 6.
const uint8_t KrHatchPatterns[kHatchPatternCount][8] = {
    {0xFF, 0xFF, 0xFF, 0xF7, 0xFF, 0xFF, 0xFF, 0x7F},
    {0xFF, 0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF, 0x7F},
    {0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF, 0x77},
    {0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77},
    {0xEE, 0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55},
    {0xEA, 0x55, 0xAA, 0x55, 0xAE, 0x55, 0xAA, 0x55},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88},
    {0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77},
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},
    {0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33},
    {0x7C, 0xF8, 0xF1, 0xE3, 0xC7, 0x8F, 0x1F, 0x3E},
    {0x3E, 0x1F, 0x8F, 0xC7, 0xE3, 0xF1, 0xF8, 0x7C},
    {0x66, 0x99, 0x99, 0x66, 0x66, 0x99, 0x99, 0x66},
    {0x66, 0x00, 0x99, 0x00, 0x66, 0x00, 0x99, 0x00},
    {0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00},
    {0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77},
    {0xEE, 0xDD, 0xBB, 0x77, 0xEE, 0xDD, 0xBB, 0x77},
    {0x77, 0xBB, 0xDD, 0xEE, 0x77, 0xBB, 0xDD, 0xEE},
    {0x77, 0x77, 0x77, 0x00, 0x77, 0x77, 0x77, 0x00},
    {0xEE, 0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55},
    {0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF, 0x77},
    {0xFF, 0xF7, 0xFF, 0x7F, 0xFF, 0xF7, 0xFF, 0x7F},
    {0xFF, 0xFF, 0xFF, 0xF7, 0xFF, 0xFF, 0xFF, 0x7F},
    {0xEA, 0x55, 0xAA, 0x55, 0xAE, 0x55, 0xAA, 0x55},
    {0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA, 0x11},
    {0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00, 0x88},
    {0x00, 0x01, 0x00, 0x10, 0x00, 0x01, 0x00, 0x10},
    {0x80, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00},
    {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F},
    {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x00},
    {0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x55},
    {0xF7, 0xF7, 0xF7, 0x00, 0x7F, 0x7F, 0x7F, 0x00},
    {0x7E, 0xBD, 0xDB, 0xE7, 0xF7, 0xFB, 0xFD, 0xFE},
    {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA},
    {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00},
    {0xF7, 0xF7, 0xF7, 0xF7, 0x7F, 0x7F, 0x7F, 0x7F},
    {0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF, 0x0F},
    {0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99, 0x33},
    {0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99, 0xCC},
    {0xFF, 0xFF, 0xEE, 0xDD, 0xBB, 0x77, 0xFF, 0xFF},
    {0xFF, 0xFF, 0x77, 0xBB, 0xDD, 0xEE, 0xFF, 0xFF},
    {0xFF, 0xEF, 0xC7, 0x83, 0x01, 0x83, 0xC7, 0xEF},
    {0xFE, 0x7D, 0xBB, 0xD7, 0xEF, 0xD7, 0xBB, 0x7D},
    {0xFF, 0xDD, 0xFF, 0xF7, 0xFF, 0xDD, 0xFF, 0x7F},
    {0x72, 0xF3, 0x3F, 0x27, 0xE4, 0xFC, 0xCF, 0x4E},
    {0xFB, 0xDF, 0xFE, 0xEF, 0xFD, 0xBF, 0xF7, 0x7F},
    {0xE7, 0xDB, 0xBD, 0x7E, 0xE7, 0xDB, 0xBD, 0x7E},
    {0x7F, 0xFE, 0x7F, 0xFF, 0xEF, 0xF7, 0xEF, 0xFF},
    {0x3F, 0xDA, 0xE7, 0xFF, 0x3F, 0xDA, 0xE7, 0xFF},
    {0xFE, 0xFE, 0xFD, 0xF3, 0xCF, 0xB7, 0x7B, 0xFC},
    {0xAE, 0xDD, 0xEB, 0x77, 0xBA, 0xDD, 0xAB, 0x77},
    {0x0F, 0x0F, 0x0F, 0x0F, 0xAA, 0x55, 0xAA, 0x55},
    {0x07, 0x07, 0x67, 0x88, 0x70, 0x70, 0x76, 0x88},
};

namespace {
// The colour a fresh fill starts with. isNoColor does not match it, so a fill made solid without a
// colour being set still gets a brush, in this colour.
constexpr uint32_t kNoColor = 0xFCFCFC;
bool isNoColor(uint32_t c) { return c == 0xFFFFFFFFu || c == 0xFFFFFFFEu; }
}  // namespace

// The value -1 has bit 28 set as well, so it is tested first; otherwise "no colour" would be
// looked up as index 255 and come back as black.
uint32_t KrResolveColorRef(uint32_t color) {
  if (color == 0xFFFFFFFFu || (color & 0x10000000u) == 0) return color;
  uint32_t index = color & 255;
  return index < 16 ? KrSystemColors[index] : 0;
}

KrFillFormat::KrFillFormat(int32_t type) : m_pPicture(nullptr) { setDefaults(type); }

// The picture pointer has to be null before assign runs, because assign calls clear, which deletes
// whatever the pointer holds.
KrFillFormat::KrFillFormat(const KrFillFormat& other) : m_pPicture(nullptr) {
  setDefaults(kFillNone);
  assign(other);
}

KrFillFormat::~KrFillFormat() {
  delete m_pPicture;
  m_pPicture = nullptr;
}

// Leaves the picture and the gradient stops alone; clear releases those before calling this.
void KrFillFormat::setDefaults(int32_t type) {
  m_nType = type;
  m_nPattern = -1;
  m_crColor = kNoColor;
  m_crBackColor = kNoColor;
  m_ptGradientX = 0;
  m_ptGradientY = 0;
  m_nAngle = 0;
  m_nGradientStyle = -1;
  m_nAlpha = 255;
  m_bTile = 0;
  m_bAlphaToggle = 0;
  m_bRotateWithShape = 1;
  m_nTileScaleX = 100;
  m_nTileScaleY = 100;
}

// Pointers obtained earlier from picture() or addGradientStop() must not be used after this.
void KrFillFormat::clear() {
  delete m_pPicture;
  m_pPicture = nullptr;
  m_aStops = KrTypedArray<KrGradientStop>();
  setDefaults(kFillNone);
}

void KrFillFormat::reset(int32_t type) {
  clear();
  m_nType = type;
}

// Without the self test, clear would wipe the source before its fields were read.
void KrFillFormat::assign(const KrFillFormat& o) {
  if (&o == this) return;
  // Copied before clear, so a copy that throws leaves this fill as it was.
  KrPictureFormat* picture = o.m_pPicture != nullptr ? new KrPictureFormat(*o.m_pPicture) : nullptr;
  // Cleared first: the alpha toggle is not copied and goes back to off.
  clear();
  m_nType = o.m_nType;
  m_nPattern = o.m_nPattern;
  m_crColor = o.m_crColor;
  m_crBackColor = o.m_crBackColor;
  m_ptGradientX = o.m_ptGradientX;
  m_ptGradientY = o.m_ptGradientY;
  m_nAngle = o.m_nAngle;
  m_nGradientStyle = o.m_nGradientStyle;
  m_nAlpha = o.m_nAlpha;
  m_bTile = o.m_bTile;
  m_bRotateWithShape = o.m_bRotateWithShape;
  m_nTileScaleX = o.m_nTileScaleX;
  m_nTileScaleY = o.m_nTileScaleY;
  m_aStops.duplicate(o.m_aStops);
  m_pPicture = picture;
}

// Only moves between none and solid: a pattern or gradient fill keeps its type when it gets a real
// colour. The value -1 turns any type into none, and a later real colour then gives solid, not the
// earlier type; m_nPattern keeps its number but is no longer used.
void KrFillFormat::setColor(uint32_t color) {
  m_crColor = KrResolveColorRef(color);
  if (isNoColor(m_crColor)) {
    m_nType = kFillNone;
  } else if (m_nType == kFillNone) {
    m_nType = kFillSolid;
  }
}

// Does not touch the type, unlike setColor.
void KrFillFormat::setBackColor(uint32_t color) { m_crBackColor = KrResolveColorRef(color); }

// The rectangle runs from l to 100,000 - r, so its middle is (l + 100,000 - r) / 2, and a further
// 1,000 turns 1/100,000 into percent. A null rectangle gives (50,000 + 100,000 - 50,000) / 2,000 =
// 50; l = 100,000 with r = 0 gives 100, the right edge.
void KrFillFormat::pathGradientFocus(const int32_t* fillToRect, int32_t* x, int32_t* y) {
  auto side = [fillToRect](int i) {
    if (fillToRect == nullptr) return int64_t{50000};
    return std::max<int64_t>(-100000, std::min<int64_t>(fillToRect[i], 200000));
  };
  // Sides may lie outside the box, so the middle can too: l = 200,000 with r = -100,000 gives 200,
  // held to 100.
  auto percent = [](int64_t v) { return static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(v, 100))); };
  *x = percent((side(0) + 100000 - side(2)) / 2000);
  *y = percent((side(1) + 100000 - side(3)) / 2000);
}

// Leaves m_nType as it is, so the caller has to make the fill a gradient. Style 55 reads back as
// kind 8 and style 25 as kind 5, both with variant 6. A null path or any name but exactly "circle"
// takes 25.
void KrFillFormat::setPathGradient(const char* path, const int32_t* fillToRect) {
  const bool circle = path != nullptr && std::strcmp(path, "circle") == 0;
  m_nGradientStyle = circle ? 55 : 25;
  m_nAngle = 0;
  pathGradientFocus(fillToRect, &m_ptGradientX, &m_ptGradientY);
}

// Pattern numbers count from 1 here. Any value but -1 makes the fill a pattern, even one outside
// the table, which KrSetHatchBrush later draws as pattern 1. With -1 only a pattern fill changes,
// to solid; other types stay.
void KrFillFormat::setPattern(int32_t pattern) {
  m_nPattern = pattern;
  if (pattern != -1) {
    m_nType = kFillPattern;
  } else if (m_nType == kFillPattern) {
    m_nType = kFillSolid;
  }
}

// The order of calls matters: displayColor and displayAlpha read the first stop appended. The
// colour is stored as given, without resolving a colour reference. The answer points into
// m_aStops.
KrGradientStop* KrFillFormat::addGradientStop(uint8_t position, uint32_t color,
                                              uint8_t transparency, int8_t brightness) {
  // The stop's fields start with the colour, unlike the parameters, which start with the position.
  KrGradientStop stop{color, position, transparency, brightness, 0};
  if (!m_aStops.append(stop)) return nullptr;
  return m_aStops.elementAt(m_aStops.count() - 1);
}

// Creates the picture on first use and does not change the type. Test m_pPicture instead to learn
// whether there is one without making it.
KrPictureFormat* KrFillFormat::picture() {
  if (m_pPicture == nullptr) m_pPicture = new KrPictureFormat;
  return m_pPicture;
}

int32_t KrFillFormat::effectiveAlpha() const { return KrToggledAlpha(m_nAlpha, m_bAlphaToggle); }

// The fill's own alpha wins unless it is fully opaque; only then does a gradient's first stop
// count. A transparency of 25 percent gives 255 - 63.75, cut to 191. The stop's value has to be
// within 0..100 for the result to stay in 0..255.
int32_t KrFillFormat::displayAlpha() const {
  int32_t alpha = effectiveAlpha();
  if (alpha == 255 && m_nType == kFillGradient && m_aStops.count() > 0) {
    float t = m_aStops.elementAt(0)->transparency;
    return static_cast<int32_t>(255.0f - t / 100.0f * 255.0f);
  }
  return alpha;
}

uint32_t KrFillFormat::displayColor() const {
  if (m_nType == kFillGradient && m_aStops.count() > 0) return m_aStops.elementAt(0)->color;
  return m_crColor;
}

// Pairs with gradientVariant, which reads the same style: style 10 is kind 4, variant 2.
int32_t KrFillFormat::gradientKind() const {
  int32_t s = m_nGradientStyle;
  switch (s) {
    case 0:
    case 1:
    case 4:
    case 5:
      return 2;
    case 2:
    case 3:
    case 6:
    case 7:
      return 1;
    case 8:
    case 9:
    case 12:
    case 13:
      return 3;
    case 10:
    case 11:
    case 14:
    case 15:
      return 4;
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 90:
      return 5;
    case 40:
    case 41:
      return 6;
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
    case 55:
    case 80:
      return 8;
    case 60:
    case 70:
      return 9;
    default:
      // A style not listed above, such as the default -1, counts as kind 9 once an angle is set
      // and as 0 without one.
      return m_nAngle != 0 ? 9 : 0;
  }
}

// Looks at the style alone, so a gradient that is kind 9 only through its angle has variant 0.
int32_t KrFillFormat::gradientVariant() const {
  static const uint8_t kLow[16] = {1, 2, 1, 2, 3, 4, 3, 4, 1, 2, 2, 1, 3, 4, 3, 4};
  int32_t s = m_nGradientStyle;
  if (s >= 0 && s <= 15) return kLow[s];
  if (s >= 20 && s <= 25) return s - 19;
  if (s == 40) return 2;
  if (s == 41) return 1;
  if (s >= 50 && s <= 55) return s - 49;
  if (s == 60) return 1;
  if (s == 70 || s == 90) return 6;
  if (s == 80) return 5;
  return 0;
}

// Answers a table index, one less than the number setPattern and KrSetHatchBrush take. Test for -1
// before adding 1, since the sum 0 would be drawn as pattern 1. Where rows occur twice in the
// table the lower index wins, so pattern 24's rows give 0.
int32_t KrPatternFromRows(const uint8_t rows[8]) {
  for (int32_t i = 0; i < kHatchPatternCount; ++i) {
    if (std::memcmp(KrHatchPatterns[i], rows, 8) == 0) return i;
  }
  // No entry matches: no pattern, so the reader keeps a solid fill.
  return -1;
}

// The stride counts pixels, not bytes. Larger images are accepted, but only their top left 8x8
// pixels are read.
int32_t KrPatternFromBitmap32(const uint32_t* pixels, int32_t width, int32_t height,
                              int32_t stride) {
  if (pixels == nullptr || width < 8 || height < 8 || stride < 8) return -1;
  uint8_t rows[8];
  for (int32_t r = 0; r < 8; ++r) {
    uint8_t b = 0;
    for (int32_t x = 0; x < 8; ++x) {
      // The whole 32-bit value is tested, so opaque black, 0xFF000000, counts as set. The leftmost
      // pixel goes to bit 0x80.
      if (pixels[static_cast<size_t>(r) * stride + x] != 0) b |= static_cast<uint8_t>(0x80 >> x);
    }
    rows[r] = b;
  }
  return KrPatternFromRows(rows);
}

// One bit per pixel with the stride in bytes: the first byte of a row holds its eight leftmost
// pixels. The bits are taken as stored, without a palette.
int32_t KrPatternFromBitmap8(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride) {
  if (pixels == nullptr || width < 8 || height < 8 || stride < 1) return -1;
  uint8_t rows[8];
  for (int32_t r = 0; r < 8; ++r) {
    // Bottom-up rows: the picture's top row is stored last.
    rows[r] = pixels[static_cast<size_t>(height - 1 - r) * stride];
  }
  return KrPatternFromRows(rows);
}

bool KrSetHatchBrush(KrBrush* brush, int32_t pattern, uint32_t ink, uint32_t ground) {
  if (brush == nullptr) return false;
  const int32_t n = pattern >= 1 && pattern <= kHatchPatternCount ? pattern : 1;
  // The brush reads its rows bottom-up and paints its set bits in its
  // first colour; the table holds the rows top-down.
  uint8_t rows[8];
  // For pattern 1 the table's last row, 0x7F, becomes rows[0].
  for (int i = 0; i < 8; ++i) rows[i] = KrHatchPatterns[n - 1][7 - i];
  return brush->setPattern(rows, ground, ink, 8, 8);
}

// Names are matched exactly, case included. No name leads to 9 or 21 to 25, the numbers whose rows
// repeat an earlier pattern.
int32_t KrHatchPatternFromPreset(const char* prst) {
  static const struct {
    const char* name;
    int32_t number;
  } kPresets[] = {
      {"pct5", 1},        {"pct10", 2},      {"pct20", 3},       {"pct25", 4},
      {"pct30", 5},       {"pct40", 6},      {"pct50", 7},       {"pct70", 8},
      {"dkHorz", 10},     {"dkVert", 11},    {"wdDnDiag", 12},   {"wdUpDiag", 13},
      {"smCheck", 14},    {"trellis", 15},   {"ltHorz", 16},     {"ltVert", 17},
      {"ltDnDiag", 18},   {"ltUpDiag", 19},  {"smGrid", 20},     {"pct60", 26},
      {"pct75", 27},      {"pct80", 28},     {"pct90", 29},      {"lgCheck", 30},
      {"lgGrid", 31},     {"dotGrid", 32},   {"horzBrick", 33},  {"diagBrick", 34},
      {"narVert", 35},    {"narHorz", 36},   {"dashVert", 37},   {"dashHorz", 38},
      {"dkDnDiag", 39},   {"dkUpDiag", 40},  {"dashDnDiag", 41}, {"dashUpDiag", 42},
      {"solidDmnd", 43},  {"openDmnd", 44},  {"dotDmnd", 45},    {"lgConfetti", 46},
      {"smConfetti", 47}, {"zigZag", 48},    {"divot", 49},      {"wave", 50},
      {"shingle", 51},    {"weave", 52},     {"plaid", 53},      {"sphere", 54},
      {"horz", 16},       {"vert", 17},      {"dnDiag", 18},     {"upDiag", 19},
      {"cross", 20},      {"diagCross", 20},
  };
  if (prst == nullptr) return -1;
  for (const auto& p : kPresets) {
    if (std::strcmp(prst, p.name) == 0) return p.number;
  }
  return -1;
}

// The caller supplies the brush and selects the answered one again when done. The early null
// returns leave the painter untouched.
KrBrush* KrFillFormat::selectBrush(KrPainter* painter, KrBrush* brush) const {
  if (painter == nullptr || brush == nullptr) return nullptr;
  // This test covers gradients too: they are drawn from m_crColor and m_crBackColor, not from the
  // stops.
  if (m_nType == kFillNone || isNoColor(m_crColor)) return nullptr;
  // The colour fields are public and can be set without the setters, so references are resolved
  // here again before the top byte is dropped.
  uint32_t color = KrResolveColorRef(m_crColor) & 0xFFFFFF;
  uint32_t back = KrResolveColorRef(m_crBackColor) & 0xFFFFFF;
  switch (m_nType) {
    case kFillSolid:
      brush->setColorRef(color);
      break;
    case kFillPattern:
      // The pattern's dots in the fill colour, as shape fills draw them.
      KrSetHatchBrush(brush, m_nPattern, color, back);
      break;
    case kFillGradient: {
      static const uint8_t kKind[42] = {2, 2, 1, 1, 2, 2, 1, 1, 3, 3, 4, 4, 3, 3,
                                        4, 4, 0, 0, 0, 0, 5, 5, 5, 5, 0, 0, 0, 0,
                                        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 6};
      static const uint8_t kVariant[42] = {1, 2, 1, 2, 3, 4, 3, 4, 1, 2, 2, 1, 3, 4,
                                           3, 4, 0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0,
                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1};
      int32_t style = m_nGradientStyle;
      // These tables end at style 41 and hold 0 for 24 and 25, so both styles setPathGradient
      // sets, 25 and 55, reach the brush as kind 0, variant 0, unlike in gradientKind.
      uint8_t kind = style >= 0 && style <= 41 ? kKind[style] : 0;
      uint8_t variant = style >= 0 && style <= 41 ? kVariant[style] : 0;
      brush->setTwoColorGradient(kind, variant, color, back, nullptr, nullptr);
      break;
    }
    case kFillPicture:
      return nullptr;
    default:
      // Other types, kFillViewPicture among them, still select a brush, one of kind kNone, so here
      // the previous brush has to be put back as well.
      brush->setRGB(0, 0, 0);
      brush->m_nKind = KrBrush::kNone;
      break;
  }
  return painter->selectBrush(brush);
}

// The glyph cache in use: measuring, rendering and blitting characters.
#include <cmath>
#include <cstring>

#include "common/context/KrEngineContext.h"
#include "common/text/KrString.h"
#include "common/text/KrSurrogates.h"
#include "font/FontEngine.h"
#include "font/FontFreeType_p.h"
#include "graphics/painter/KrPainter.h"

namespace {

// The character at units[k]: a surrogate pair's code point, else the unit.
uint32_t CodePointAt(const KrChar* units, int32_t k, int32_t n) {
  const uint32_t c = units[k].ucs;
  if (KrIsHighSurrogate(c) && k + 1 < n && KrIsLowSurrogate(units[k + 1].ucs)) {
    return KrCombineSurrogates(c, units[k + 1].ucs);
  }
  return c;
}

bool IsCombiningMark(uint32_t c) {
  return c == 0x0300 || c == 0x0301 || c == 0x0303 || c == 0x0309 || c == 0x0323;
}

bool IsArabicMark(uint32_t c) {
  return (c >= 0x0610 && c <= 0x0615) || (c >= 0x064B && c <= 0x065E) || c == 0x0670 ||
         (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 ||
         c == 0x06E8 || (c >= 0x06EA && c <= 0x06ED);
}

bool IsDevanagariMark(uint32_t c) {
  return (c >= 0x0900 && c <= 0x0902) || c == 0x093A || c == 0x093C ||
         (c >= 0x0941 && c <= 0x0948) || c == 0x094D || (c >= 0x0951 && c <= 0x0957);
}

// Symbols whose glyph in the Korean faces carries the full-width advance.
bool IsFullWidthSymbol(uint32_t c) {
  static const uint16_t kRanges[][2] = {
      {0xFF01, 0xFF0F}, {0xFF1A, 0xFF20}, {0xFF3B, 0xFF40}, {0xFF5B, 0xFF5E}, {0xFFE0, 0xFFE6},
      {0x2160, 0x2169}, {0x2460, 0x2473}, {0x2500, 0x254B}, {0x3001, 0x3003}, {0x3008, 0x3011},
      {0x3013, 0x3015}, {0x2227, 0x222A}, {0x32A4, 0x32A8}, {0x337B, 0x337E}, {0x339C, 0x339E}};
  static const uint16_t kSingles[] = {
      0x2010, 0x2015, 0x2025, 0x2030, 0x203B, 0x2103, 0x2116, 0x2121, 0x212B, 0x2190, 0x2192,
      0x21D2, 0x21D4, 0x2200, 0x2203, 0x2207, 0x2208, 0x220B, 0x221D, 0x221F, 0x2220, 0x2234,
      0x2235, 0x223D, 0x2252, 0x2261, 0x2266, 0x2267, 0x226A, 0x226B, 0x2282, 0x2283, 0x2286,
      0x2287, 0x22A5, 0x22BF, 0x2312, 0x25CE, 0x25EF, 0x2605, 0x2606, 0x266D, 0x3012, 0x301D,
      0x301F, 0x308E, 0x3231, 0x3232, 0x3239, 0x3303, 0x330D, 0x3314, 0x3318, 0x3322, 0x3323,
      0x3326, 0x3327, 0x332B, 0x3336, 0x333B, 0x3349, 0x334A, 0x334D, 0x3351, 0x3357, 0x338E,
      0x338F, 0x33A1, 0x33C4, 0x33CD, 0x4EDD};
  for (const auto& r : kRanges) {
    if (c >= r[0] && c <= r[1]) return true;
  }
  for (uint16_t s : kSingles) {
    if (c == s) return true;
  }
  return false;
}

bool IsSkippedControl(uint32_t c) {
  if (c == 0x0D || c == 0x09 || c == 0x0A || c == 0xA0) return true;
  // The invisible format characters (the byte-order mark, the zero-width
  // space, joiners and direction marks, the word joiner, the variation
  // selectors) have no width and draw nothing: they came out as a space or
  // as the missing-glyph box.
  return c == 0xFEFF || c == 0x034F || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
         (c >= 0x2066 && c <= 0x2069) || (c >= 0xFE00 && c <= 0xFE0F);
}

bool IsXlsDocument() { return KrGetFileFormat() == 10; }

// Restores a byte of engine state when the scope ends.
class ByteRestore {
 public:
  ByteRestore(uint8_t& slot, uint8_t value) : m_slot(slot), m_saved(slot) { slot = value; }
  ~ByteRestore() { m_slot = m_saved; }
  ByteRestore(const ByteRestore&) = delete;
  ByteRestore& operator=(const ByteRestore&) = delete;

 private:
  uint8_t& m_slot;
  uint8_t m_saved;
};

bool SlotHasBitmap(FT_Face face) {
  const FT_Bitmap& b = face->glyph->bitmap;
  return b.width > 0 && b.rows > 0 && b.buffer != nullptr;
}

}  // namespace

void* FontEngine::Alloc(FontEngine* engine, long bytes) {
  if (bytes <= 0 || bytes > 0x7FFFFFFFL) return nullptr;
  void* p = FontTryAuxAlloc(static_cast<int32_t>(bytes));
  while (p == nullptr && engine != nullptr && engine->cache != nullptr &&
         engine->cache->EvictOldest()) {
    p = FontTryAuxAlloc(static_cast<int32_t>(bytes));
  }
  return p;
}

void* FontEngine::Realloc(FontEngine* engine, void* block, long bytes) {
  if (bytes <= 0 || bytes > 0x7FFFFFFFL) return nullptr;
  if (block == nullptr) return Alloc(engine, bytes);
  void* p = FontTryAuxRealloc(block, static_cast<int32_t>(bytes));
  while (p == nullptr && engine != nullptr && engine->cache != nullptr &&
         engine->cache->EvictOldest()) {
    p = FontTryAuxRealloc(block, static_cast<int32_t>(bytes));
  }
  return p;
}

const GlyphCacheKey& FontEngine::MakeCacheKey(uint32_t c, int32_t widthDiff, int32_t faceIndex) {
  uint8_t* k = keyBuffer.bytes;
  k[0] = static_cast<uint8_t>(c);
  k[1] = static_cast<uint8_t>(c >> 8);
  k[2] = static_cast<uint8_t>(c >> 16);
  k[3] = static_cast<uint8_t>(c >> 24);
  k[4] = static_cast<uint8_t>(pixelHeight);
  k[5] = static_cast<uint8_t>(pixelHeight >> 8);
  k[6] = static_cast<uint8_t>(pixelWidth);
  k[7] = static_cast<uint8_t>(((pixelWidth >> 8) & 0x7F) | (italic ? 0x80 : 0));
  k[8] = static_cast<uint8_t>(rotation);
  k[9] = static_cast<uint8_t>(static_cast<uint16_t>(rotation) >> 8);
  k[10] = bold;
  k[11] = renderFlag;
  k[12] = static_cast<uint8_t>(widthDiff);
  k[13] = static_cast<uint8_t>(scalePercent);
  k[14] = static_cast<uint8_t>(faceIndex);
  k[15] = static_cast<uint8_t>(nameFaceIndex);
  k[16] = static_cast<uint8_t>(builtinIndex);
  k[17] = static_cast<uint8_t>(static_cast<uint16_t>(scalePercent) >> 8);
  return keyBuffer;
}

CachedGlyph* FontEngine::CacheGlyphBitmap(FT_Face face) {
  if (face == nullptr || cache == nullptr) return nullptr;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& b = slot->bitmap;
  if (b.width == 0 || b.rows == 0 || b.buffer == nullptr) return nullptr;
  const int32_t mode = b.pixel_mode;
  if (mode != FT_PIXEL_MODE_MONO && mode != FT_PIXEL_MODE_GRAY && mode != FT_PIXEL_MODE_LCD) {
    return nullptr;
  }
  auto* g = static_cast<CachedGlyph*>(cache->Allocate(GlyphCache::kGlyphCost));
  if (g == nullptr) return nullptr;
  g->width = static_cast<int32_t>(b.width);
  g->rows = static_cast<int32_t>(b.rows);
  g->left = slot->bitmap_left;
  g->top = pixelHeight - slot->bitmap_top;
  g->format = mode;
  const uint32_t bytes = CachedGlyphPixelBytes(mode, g->width, g->rows);
  g->pixels = static_cast<uint8_t*>(cache->Allocate(bytes));
  if (g->pixels == nullptr) {
    cache->Release(g, GlyphCache::kGlyphCost);
    return nullptr;
  }
  const uint32_t rowBytes = bytes / static_cast<uint32_t>(g->rows);
  const int32_t pitch = b.pitch;
  for (int32_t r = 0; r < g->rows; ++r) {
    const uint8_t* src = pitch >= 0 ? b.buffer + static_cast<ptrdiff_t>(r) * pitch
                                    : b.buffer + static_cast<ptrdiff_t>(g->rows - 1 - r) * (-pitch);
    std::memcpy(g->pixels + static_cast<size_t>(r) * rowBytes, src, rowBytes);
  }
  return g;
}

// A glyph straight from the slot, one row at a time: no copy, so a glyph too
// large for the cache (or a rotated one, which is never cached) still draws.
void FontEngine::DrawSlotGlyph(KrPainter* device, FT_Face face, int32_t x, int32_t y, int32_t inset,
                               uint32_t color, const uint16_t* rgb565) {
  if (device == nullptr || face == nullptr || !SlotHasBitmap(face)) return;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& b = slot->bitmap;
  const int32_t mode = b.pixel_mode;
  if (mode != FT_PIXEL_MODE_MONO && mode != FT_PIXEL_MODE_GRAY && mode != FT_PIXEL_MODE_LCD) {
    return;
  }
  const int32_t rows = static_cast<int32_t>(b.rows);
  for (int32_t r = 0; r < rows; ++r) {
    KrGlyphBitmap row;
    row.width = static_cast<int32_t>(b.width);
    row.rows = 1;
    row.left = slot->bitmap_left;
    row.top = pixelHeight - slot->bitmap_top + r;
    row.format = mode;
    row.pixels = b.pitch >= 0 ? b.buffer + static_cast<ptrdiff_t>(r) * b.pitch
                              : b.buffer + static_cast<ptrdiff_t>(rows - 1 - r) * (-b.pitch);
    device->drawGlyph(x, y, inset, &row, color, rgb565);
  }
}

void FontEngine::BlitGlyph(KrPainter* device, const CachedGlyph* glyph, FT_Face slotFace, int32_t x,
                           int32_t y, int32_t inset, uint32_t color) {
  if (device == nullptr) return;
  if (glyph != nullptr) {
    device->drawGlyph(x, y, inset, glyph, color, nullptr);
  } else {
    DrawSlotGlyph(device, slotFace, x, y, inset, color, nullptr);
  }
}

int32_t FontEngine::ShadowOffset(int32_t* x, int32_t* y) const {
  if (shadowColor == -1 || x == nullptr || y == nullptr) return 0;
  const int32_t step = pixelHeight / 30 + 1;
  switch (shadowDirection) {
    case 0:
      break;
    case 1:
      *x += step;
      break;
    case 2:
      *x -= step;
      break;
    case 3:
      *y += step;
      break;
    case 4:
      *y -= step;
      break;
    case 5:
      *x += step;
      *y -= step;
      break;
    case 6:
      *x -= step;
      *y -= step;
      break;
    case 8:
      *x -= step;
      *y += step;
      break;
    default:
      *x += step;
      *y += step;
      break;
  }
  return 1;
}

void FontEngine::RotatePoint(const int32_t origin[2], int32_t point[2], int32_t angle) {
  const float r = static_cast<float>(angle) * 0.017453292f;
  const float x = static_cast<float>(point[0] - origin[0]);
  const float y = static_cast<float>(point[1] - origin[1]);
  const float c = std::cos(r), s = std::sin(r);
  point[0] = static_cast<int32_t>(x * c - y * s) + origin[0];
  point[1] = static_cast<int32_t>(x * s + y * c) + origin[1];
}

namespace {

int32_t AdvanceRules(uint32_t c, int32_t a, int32_t inkWidth, bool devanagari) {
  if (a < 0 && IsCombiningMark(c)) a = inkWidth;
  if (a < 0 && c >= 0x0E01 && c <= 0x0E5B) a = 0;
  if (IsArabicMark(c)) a = 0;
  if (devanagari && IsDevanagariMark(c)) a = 0;
  return a;
}

}  // namespace

int32_t FontEngine::ProportionalSymbolAdvance(uint32_t c, int32_t index) {
  // Measured by their ink alone, the comma and full stop, whose ink sits in
  // the em's corner, took half the width the face gives them.
  if (!IsJapaneseProportionalFace() || !IsFullWidthSymbol(c)) return -1;
  const int32_t w = OwnWidth200(index, c);
  if (w <= 0) return -1;
  const int32_t logical = scalePercent == 100
                              ? size * w / 200
                              : static_cast<int32_t>(size * ((scalePercent / 100.0) * w) / 200.0);
  return ConvertX(logical, true);
}

// CharWidth, CharAdvance and StringCharWidth share one measuring road.
namespace {
enum class Measure { kWidth, kAdvance, kString };

// The typographic spaces: blank glyphs, which faces often lack; they are
// never the missing-glyph box.
bool IsFixedSpace(uint32_t c) { return c >= 0x2000 && c <= 0x200A; }

// Kana, the CJK symbols and the full-width forms: set in a full em whatever
// their ink (measured by their ink, a kana ran into the Latin after it and
// full-width letters stood half an em apart).
bool IsFullWidthForm(uint32_t c) {
  return (c >= 0x3001 && c <= 0x303F) || (c >= 0x3041 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) ||
         (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
}
}

int32_t FontEngine::FullWidthAdvance() const {
  return static_cast<int32_t>(static_cast<int64_t>(pixelWidth) * (scalePercent > 0 ? scalePercent : 100) / 100);
}

int32_t FontEngine::FixedSpaceWidth(uint32_t c) {
  if (c == 0x2007 || c == 0x2008) return ConvertX(StringCharWidth(c == 0x2007 ? '0' : '.'), true);
  static const uint8_t kPerEm[] = {2, 1, 2, 1, 3, 4, 6, 0, 0, 5, 10};
  const uint32_t i = c - 0x2000;
  if (i >= sizeof kPerEm || kPerEm[i] == 0) return 0;
  const int64_t em = static_cast<int64_t>(pixelWidth) * (scalePercent > 0 ? scalePercent : 100) / 100;
  return static_cast<int32_t>((em + kPerEm[i] / 2) / kPerEm[i]);
}

static int32_t MeasureChar(FontEngine& e, uint32_t c, Measure kind) {
  const uint8_t styledItalic = e.italic;
  ByteRestore upright(e.italic, 0);
  if (IsFixedSpace(c)) return e.ConvertX(e.FixedSpaceWidth(c), false);
  // The proportional Japanese faces keep their own advances. The em is
  // taken in the caller's units, not through the whole pixels of the face's
  // size: measured in twips at a screen's resolution, a kana at 10 pt came
  // out 195 twips where it is drawn 200 wide.
  if (IsFullWidthForm(c) && !e.IsJapaneseProportionalFace()) {
    const int64_t em = static_cast<int64_t>(e.size) * (e.scalePercent > 0 ? e.scalePercent : 100) / 100;
    return static_cast<int32_t>(em) + e.ConvertX(e.extraSpacing, false);
  }
  if (kind == Measure::kAdvance && !e.IsJapaneseProportionalFace() && IsFullWidthSymbol(c)) {
    c = 0x2030;
  }
  const bool wing23 = e.IsWingdings23Name();
  const bool symbolFamily = e.familyCode == 107 || e.familyCode == 108;
  int32_t target = 0, actual = 0;
  bool fitted = false;
  if (!wing23) {
    if (FontEngine::HasReferenceWidth(c) || (symbolFamily && kind == Measure::kWidth)) {
      if (kind == Measure::kWidth || (kind == Measure::kAdvance && !e.fixedPitchDefault)) {
        return e.ReferenceWidth(c, false);
      }
      if (kind == Measure::kString) {
        const int32_t t = e.ConvertX(e.ReferenceWidth(c, e.fixedPitchDefault != 0), true);
        if (c == 0x20) return e.ConvertX(t, false);
        target = t;
        fitted = true;
      }
    }
    if (IsSkippedControl(c)) return 0;
  }
  if (wing23) c = (c == 0x23 || c == 0xA4) ? e.RemapWingdings23(c) : 0x6C;
  if (kind != Measure::kAdvance && !e.IsJapaneseProportionalFace() && IsFullWidthSymbol(c)) {
    c = 0x2030;
  }
  // The glyph is measured upright, but in the face that draws it: an italic
  // run draws with the family's italic face where one is installed, whose
  // advances differ from the upright face's (an em dash measured upright
  // left a gap after it in italic text).
  int32_t index = 0;
  FT_Face face = nullptr;
  {
    ByteRestore styled(e.italic, styledItalic);
    face = e.FaceForChar(c, &index, nullptr);
  }
  if (face == nullptr) return 0;
  const bool known = index >= 0 && index < e.faceCount && e.knownFamily[index];
  if (kind == Measure::kAdvance && e.fixedPitchDefault && c == 0x20) {
    return e.ReferenceWidth(' ', !known);
  }
  if (e.cache == nullptr) return e.ReferenceWidth(' ', kind == Measure::kAdvance && !known);
  if (fitted) actual = e.ConvertX(e.DrawnReferenceWidth(c, index), true);
  FontSetSlotBold(face, e.bold != 0 && !FontEngine::IsBoldFace(face));
  FT_Set_Transform(face, nullptr, nullptr);
  const int32_t diff = fitted ? target - actual : 0;
  const int32_t symbolAdvance = e.ProportionalSymbolAdvance(c, index);
  // The key tells an italic face's upright measure apart: the compiled-in
  // faces share one face index, so without the flag the italic face's
  // advance answered for the upright face's (and the other way round),
  // whichever of the two was measured first in the process.
  e.italic = styledItalic != 0 && FontEngine::IsItalicFace(face) ? 1 : 0;
  const GlyphCacheKey key = e.MakeCacheKey(c, diff, index);
  e.italic = 0;
  if (CachedGlyph* hit = e.cache->Lookup(key)) {
    int32_t sum = hit->width + hit->left + e.extraSpacing;
    if (symbolAdvance > sum) sum = symbolAdvance;
    const int32_t a = e.ConvertX(sum, false);
    return AdvanceRules(c, a, e.ConvertX(hit->width, false), kind != Measure::kAdvance);
  }
  const bool fit = fitted ? (target != actual || e.scalePercent != 100) : e.scalePercent != 100;
  if (fit) e.FitWidth(c, fitted ? actual : 0, fitted ? target : 0, e.scalePercent != 100 ? face : nullptr);
  uint32_t drawn = c;
  if (e.LoadChar(face, c, e.loadFlags, index) != 0 || !SlotHasBitmap(face)) {
    drawn = FontEngine::kMissingGlyph;
    face = e.FaceForChar(drawn, &index, nullptr);
    // The box's face is set up as the character's was: the bold and the
    // transform that another text left on it widened the box.
    if (face != nullptr) {
      FontSetSlotBold(face, e.bold != 0 && !FontEngine::IsBoldFace(face));
      if (!fit) FT_Set_Transform(face, nullptr, nullptr);
    }
    if (face == nullptr || e.LoadChar(face, drawn, e.loadFlags, index) != 0) return 0;
  }
  const FT_GlyphSlot slot = face->glyph;
  const int32_t width = static_cast<int32_t>(slot->bitmap.width);
  int32_t sum = width + slot->bitmap_left + e.extraSpacing;
  if (drawn == c && symbolAdvance > sum) sum = symbolAdvance;
  if (drawn == c && SlotHasBitmap(face)) {
    if (CachedGlyph* g = e.CacheGlyphBitmap(face))
      e.cache->Insert(key, g);
  }
  int32_t a = e.ConvertX(sum, false);
  a = AdvanceRules(c, a, e.ConvertX(width, false), kind != Measure::kAdvance);
  if (kind == Measure::kWidth && e.pixelHeight != e.lastPixelHeight) {
    e.lastPixelHeight = e.pixelHeight;
    e.lastAdvance = a;
  }
  return a;
}

int32_t FontEngine::CharWidth(uint32_t c) { return MeasureChar(*this, c, Measure::kWidth); }
int32_t FontEngine::CharAdvance(uint32_t c) { return MeasureChar(*this, c, Measure::kAdvance); }
int32_t FontEngine::StringCharWidth(uint32_t c) { return MeasureChar(*this, c, Measure::kString); }

bool FontEngine::FaceLine(uint32_t c, int32_t* ascent, int32_t* descent, int32_t* baseline) {
  int32_t index = 0;
  // Choosing the face also sets the baseline offset its glyphs are drawn with.
  FT_Face face = FaceForChar(c, &index, nullptr);
  if (face == nullptr || face->size == nullptr) return false;
  if (ascent != nullptr) *ascent = static_cast<int32_t>((face->size->metrics.ascender + 32) >> 6);
  if (descent != nullptr) *descent = static_cast<int32_t>((32 - face->size->metrics.descender) >> 6);
  if (baseline != nullptr) *baseline = pixelHeight - baselineOffset;
  return true;
}

int32_t FontEngine::GlyphBox(int32_t box[4], uint32_t c) {
  if (box == nullptr) return 0;
  box[0] = box[1] = box[2] = box[3] = 0;
  ByteRestore upright(italic, 0);
  int32_t index = 0;
  FT_Face face = FaceForChar(c, &index, nullptr);
  if (face == nullptr) return 0;
  int32_t left, top, width, rows;
  if (CachedGlyph* hit = cache != nullptr ? cache->Lookup(MakeCacheKey(c, 0, index)) : nullptr) {
    left = hit->left;
    top = hit->top;
    width = hit->width;
    rows = hit->rows;
  } else {
    if (LoadChar(face, c, loadFlags, index) != 0 || !SlotHasBitmap(face)) return 0;
    left = face->glyph->bitmap_left;
    top = pixelHeight - face->glyph->bitmap_top;
    width = static_cast<int32_t>(face->glyph->bitmap.width);
    rows = static_cast<int32_t>(face->glyph->bitmap.rows);
  }
  box[0] = ConvertX(left, false);
  box[1] = ConvertX(top, false);
  box[2] = ConvertX(left + width, false);
  box[3] = ConvertX(top + rows, false);
  return 1;
}

int32_t FontEngine::DrawChar(KrPainter* device, int32_t x, int32_t y, uint32_t c) {
  int32_t index = 0;
  FT_Face face = FaceForChar(c, &index, nullptr);
  if (face == nullptr) return 0;
  const uint16_t rgb565 = static_cast<uint16_t>(((textRGB[0] >> 3) << 11) |
                                                ((textRGB[1] >> 2) << 5) | (textRGB[2] >> 3));
  const bool hasRef = HasReferenceWidth(c);
  int32_t t = 0, a = 0, T = 0, A = 0;
  if (hasRef) {
    t = ReferenceWidth(c, fixedPitchDefault != 0);
    if (c == 0x20) return t;
    a = DrawnReferenceWidth(c, index);
    T = ConvertX(t, true);
    A = ConvertX(a, true);
  } else {
    if (IsSkippedControl(c) || c == 0xE5E5) return 0;
    if (c == 0x3000) return ReferenceWidth(' ', false);
    if (IsFixedSpace(c)) return ConvertX(FixedSpaceWidth(c), false);
  }
  if (cache == nullptr) return ReferenceWidth(' ', false);
  if (rotation != 0) ApplyRotation(0, 0);
  const CachedGlyph* glyph = nullptr;
  FT_Face slotFace = nullptr;
  if (rotation == 0) glyph = cache->Lookup(MakeCacheKey(c, T - A, index));
  if (glyph == nullptr) {
    if (T != A || scalePercent != 100) FitWidth(c, a, t, scalePercent != 100 ? face : nullptr);
    uint32_t drawn = c;
    int32_t drawnIndex = index;
    if (LoadChar(face, c, loadFlags, index) != 0 || !SlotHasBitmap(face)) {
      drawn = kMissingGlyph;
      face = FaceForChar(drawn, &drawnIndex, nullptr);
      if (face == nullptr || LoadChar(face, drawn, loadFlags, drawnIndex) != 0 ||
          !SlotHasBitmap(face)) {
        return 0;
      }
    }
    slotFace = face;
    // Rotated glyphs are drawn from the slot and never cached: a rotated
    // bitmap is never looked up, so caching it would only flood the cache.
    if (rotation == 0) {
      CachedGlyph* fresh = CacheGlyphBitmap(face);
      if (fresh != nullptr && cache->Insert(MakeCacheKey(drawn, T - A, drawnIndex), fresh)) {
        glyph = fresh;
      }
    }
  }
  const int32_t width =
      glyph != nullptr ? glyph->width : static_cast<int32_t>(slotFace->glyph->bitmap.width);
  const int32_t left = glyph != nullptr ? glyph->left : slotFace->glyph->bitmap_left;
  const int32_t dx =
      (familyCode != defaultFamilyCode && rotation == 0 && T > width) ? (T - width) / 2 : 0;
  if (shadowColor != -1) {
    int32_t sx = x + dx, sy = y;
    ShadowOffset(&sx, &sy);
    BlitGlyph(device, glyph, slotFace, sx, sy, baselineOffset, static_cast<uint32_t>(shadowColor));
  }
  if (device != nullptr) {
    if (glyph != nullptr) {
      device->drawGlyph(x + dx, y, baselineOffset, glyph, textColor, &rgb565);
    } else {
      DrawSlotGlyph(device, slotFace, x + dx, y, baselineOffset, textColor, &rgb565);
    }
  }
  if (hasRef && italic) return t;
  int32_t sum = width + left + extraSpacing;
  const int32_t symbolAdvance = ProportionalSymbolAdvance(c, index);
  if (symbolAdvance > sum) sum = symbolAdvance;
  if (IsFullWidthForm(c) && !IsJapaneseProportionalFace()) sum = FullWidthAdvance() + extraSpacing;
  return ConvertX(sum, false);
}

int32_t FontEngine::DrawString(KrPainter* device, int32_t x, int32_t y, const KrString* text,
                               int32_t count, const int16_t* advances) {
  if (text == nullptr || text->unicode() == nullptr) return 0;
  int32_t n = count < text->length() ? count : text->length();
  if (n <= 0) return 0;
  const KrChar* units = text->unicode();
  const int32_t devW = device != nullptr ? device->m_raster.width() : 0;
  const int32_t devH = device != nullptr ? device->m_raster.height() : 0;
  const bool xls = IsXlsDocument();
  baselineOffset = 0;
  int32_t* upright = nullptr;
  if (italic && n > 1) {
    upright = static_cast<int32_t*>(FontTryAuxAlloc(n * static_cast<int32_t>(sizeof(int32_t))));
    if (upright != nullptr) {
      for (int32_t k = 0; k < n; ++k) upright[k] = ConvertX(StringCharWidth(CodePointAt(units, k, n)), true);
    }
  }
  if (verticalMode == 1) rotation = 0;
  if (resetAdvance == 1) lastAdvance = 0;
  const bool rotated = rotation != 0;
  const int32_t spaceDev = ConvertX(ReferenceWidth(' ', false), true);
  const uint16_t rgb565 = static_cast<uint16_t>(((textRGB[0] >> 3) << 11) |
                                                ((textRGB[1] >> 2) << 5) | (textRGB[2] >> 3));
  int32_t p = 0;
  int32_t vy = 0;
  for (int32_t k = 0; k < n; ++k) {
    // A character outside the BMP is one glyph: its second unit was drawn
    // with the first and takes no room of its own.
    if (KrIsLowSurrogate(units[k].ucs) && k > 0 && KrIsHighSurrogate(units[k - 1].ucs)) continue;
    uint32_t c = CodePointAt(units, k, n);
    int32_t index = 0;
    FT_Face face = FaceForChar(c, &index, nullptr);
    if (face == nullptr) continue;
    FontSetSlotRender(face, renderFlag != 0);
    // A bold or italic face draws its style itself; others are emboldened
    // and slanted.
    FontSetSlotBold(face, bold != 0 && !IsBoldFace(face));
    // b. Transform.
    if (rotated && (rotation == 90 || rotation == 270) && italic) {
      ApplyRotation(0, 0);
      FT_Matrix m = rotation == 90 ? FT_Matrix{0, -0x10000, 0x10000, 0x4000}
                                   : FT_Matrix{0, 0x10000, -0x10000, -0x4000};
      SetTransformAll(&m, nullptr);
    } else if (rotated) {
      ApplyRotation(0, 0);
    } else if (italic && !IsItalicFace(face)) {
      FT_Matrix m{0x10000, 0x4000, 0, 0x10000};
      FT_Set_Transform(face, &m, nullptr);
    } else {
      FT_Set_Transform(face, nullptr, nullptr);
    }
    // c. Widths.
    const bool hasRef = HasReferenceWidth(c);
    int32_t t = 0, a = 0, T = 0, A = 0;
    if (!hasRef) {
      if (IsSkippedControl(c) || c == 0xE5E5) continue;
      if (c == 0x3000) {
        p += spaceDev;
        continue;
      }
      if (IsFixedSpace(c)) {
        p += advances != nullptr && advances[k] != 0 ? advances[k] : FixedSpaceWidth(c);
        continue;
      }
    } else {
      t = ReferenceWidth(c, fixedPitchDefault != 0);
      a = DrawnReferenceWidth(c, index);
      T = ConvertX(t, true);
      A = ConvertX(a, true);
      if (c == 0x20) {
        p += T;
        if (verticalMode == 1) vy += 2 * T;
        continue;
      }
    }
    // d.
    if (cache == nullptr) {
      p += spaceDev;
      continue;
    }
    // e. Substitutes, then the glyph.
    if (IsWingdings23Name()) {
      c = (c == 0x23 || c == 0xA4) ? RemapWingdings23(c) : 0x6C;
    } else if (IsWebdingsName()) {
      c = c == 0xF072 ? 0xFB : 0x6C;
    }
    const CachedGlyph* glyph = nullptr;
    FT_Face slotFace = nullptr;
    if (!rotated) glyph = cache->Lookup(MakeCacheKey(c, T - A, index));
    if (glyph == nullptr) {
      // Fixed-pitch families keep their glyphs unstretched when their own
      // face (or its stand-in) draws; another face's glyphs are fitted to
      // the cell, or they would overlap or leave gaps.
      const bool fits = familyCode < 107;
      if ((T != A || scalePercent != 100) && fits) FitWidth(c, a, t, scalePercent != 100 ? face : nullptr);
      if (LoadChar(face, c, loadFlags, index) != 0 || !SlotHasBitmap(face)) {
        // A character no face draws shows the missing-glyph box, as it is
        // measured (it was left out, a gap in the line).
        int32_t boxIndex = 0;
        FT_Face box = !hasRef && c > 0x20 && c != kMissingGlyph
                          ? FaceForChar(kMissingGlyph, &boxIndex, nullptr)
                          : nullptr;
        if (box != nullptr && !rotated) glyph = cache->Lookup(MakeCacheKey(kMissingGlyph, 0, boxIndex));
        if (glyph == nullptr &&
            (box == nullptr || LoadChar(box, kMissingGlyph, loadFlags, boxIndex) != 0 ||
             !SlotHasBitmap(box))) {
          p += spaceDev;
          continue;
        }
        face = box;
        index = boxIndex;
        c = kMissingGlyph;
      }
      if (glyph == nullptr) {
        slotFace = face;
        if (!rotated) {
          CachedGlyph* fresh = CacheGlyphBitmap(face);
          if (fresh != nullptr && cache->Insert(MakeCacheKey(c, T - A, index), fresh)) glyph = fresh;
        }
      }
    }
    const FT_GlyphSlot slot = slotFace != nullptr ? slotFace->glyph : nullptr;
    const int32_t width =
        glyph != nullptr ? glyph->width : static_cast<int32_t>(slot->bitmap.width);
    const int32_t rows = glyph != nullptr ? glyph->rows : static_cast<int32_t>(slot->bitmap.rows);
    const int32_t left = glyph != nullptr ? glyph->left : slot->bitmap_left;
    const int32_t top = glyph != nullptr ? glyph->top : pixelHeight - slot->bitmap_top;
    // f. The next pen position.
    int32_t next;
    if (advances != nullptr && advances[k] != 0) {
      next = p + advances[k];
    } else if (!rotated && !bold && !italic) {
      // A character with a reference width advances by it in every
      // document, workbooks included: the widths texts are measured with
      // (CharWidth) are the widths they are drawn with, so a text fitted to
      // a cell stays inside it.
      if (!hasRef) {
        int32_t sum = left + width + extraSpacing;
        if (IsCombiningMark(c) && left < 0) sum = width;
        const int32_t symbolAdvance = ProportionalSymbolAdvance(c, index);
        if (symbolAdvance > sum) sum = symbolAdvance;
        next = p + (sum < 0 ? 0 : sum);
      } else {
        next = p + T;
      }
    } else if (!rotated) {
      if (hasRef) {
        next = p + T;
      } else if (upright != nullptr) {
        next = p + upright[k] + extraSpacing;
      } else {
        int32_t sum = left + width + extraSpacing;
        const int32_t symbolAdvance = ProportionalSymbolAdvance(c, index);
        if (symbolAdvance > sum) sum = symbolAdvance;
        next = p + sum;
      }
    } else if (A != 0) {
      next = p + A;
    } else if (!hasRef && lastAdvance == 0) {
      next = p + ((rotation == 90 || rotation == 270) ? rows : width);
    } else {
      next = p + ConvertX(lastAdvance, true);
    }
    if (IsFullWidthForm(c) && !IsJapaneseProportionalFace() && !rotated &&
        (advances == nullptr || advances[k] == 0)) {
      next = p + FullWidthAdvance() + extraSpacing;
    }
    // h. Where it goes.
    int32_t gx = x + p;
    int32_t gy = y - baselineOffset;
    if (verticalMode == 1) {
      gx = x;
      gy = y - baselineOffset + vy;
      vy += rows - baselineOffset;
    } else if (rotated && (rotation == 90 || rotation == 270)) {
      gx = x + p - baselineOffset;
      gy = y;
    }
    if (rotated) {
      const int32_t origin[2] = {x, y};
      int32_t pt[2] = {gx, gy};
      RotatePoint(origin, pt, 360 - rotation);
      gx = pt[0];
      gy = pt[1];
      if (n == 1 && !xls) gy -= top;
      if (rotationOrigin[0] != 0 && rotationOrigin[1] != 0) {
        int32_t pen[2] = {x + p, y};
        RotatePoint(rotationOrigin, pen, 360 - rotation);
        int32_t below[2] = {pen[0], pen[1] + pixelHeight + 1};
        RotatePoint(pen, below, 360 - rotation);
        gx = below[0];
        gy = below[1] - pixelHeight + 1;
      }
    }
    // g. Skip what cannot reach the device.
    bool skip;
    if (!rotated) {
      skip = gy + top + rows < 0 || gy + top >= devH || (x + p < 0 && x + next < 0) ||
             x + p + left > devW;
    } else {
      skip = gx > devW || gy > devH;
    }
    if (!skip && device != nullptr) {
      const int32_t inset = xls ? 0 : baselineOffset;
      const int32_t bx = IsCombiningMark(c) ? gx - left : gx;
      if (shadowColor != -1) {
        int32_t sx = bx, sy = gy;
        ShadowOffset(&sx, &sy);
        BlitGlyph(device, glyph, slotFace, sx, sy, inset, static_cast<uint32_t>(shadowColor));
      }
      const bool effect = emboss || engrave;
      const uint32_t main = effect ? 0 : textColor;
      if (glyph != nullptr) {
        device->drawGlyph(bx, gy, inset, glyph, main, effect ? nullptr : &rgb565);
      } else {
        DrawSlotGlyph(device, slotFace, bx, gy, inset, main, effect ? nullptr : &rgb565);
      }
      if (effect) {
        const uint32_t light = (effectMode == 0 && textColor != 0) ? textColor : 0xFFFFFF;
        const int32_t d = emboss ? -1 : 1;
        BlitGlyph(device, glyph, slotFace, bx + d, gy + d, inset, light);
      }
    }
    p = next;
  }
  if (rotated) {
    for (int32_t i = 0; i < faceCount; ++i) {
      if (faces[i] != nullptr) FT_Set_Transform(faces[i], nullptr, nullptr);
    }
  }
  FontAuxFree(upright);
  baselineOffset = 0;
  return ConvertX(p, false);
}

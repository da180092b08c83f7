// Sizes, units, transforms, reference widths and the fixed-fraction metrics.
#include <freetype/ftadvanc.h>
#include <freetype/ftoutln.h>
#include <ft2build.h>

#include <cmath>
#include <cstring>

#include "common/geometry/KrMath.h"
#include "common/services/KrUnits.h"
#include "font/FontEngine.h"
#include "font/FontEngine_p.h"
#include "font/FontFreeType_p.h"
#include "font/FontReferenceWidthTables.h"

namespace {

// Inclusive ranges. Characters accepted here share width column 96 and entry 1 of the fixed-pitch
// rows, so widening a range changes how the added characters measure.
bool IsHan(uint32_t c) {
  return (c >= 0x4E00 && c <= 0x9FAF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0xF900 && c <= 0xFAFF);
}
// Syllables and compatibility letters map to width column 97 and entry 2. Conjoining jamo at
// 0x1100 are outside both ranges and have no reference width.
bool IsHangul(uint32_t c) { return (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7A3); }

// The narrow characters whose stretch is capped by the ratio of "a".
bool IsNarrow(uint32_t c) {
  switch (c) {
    case 0x21:
    case 0x27:
    case 0x28:
    case 0x29:
    case 0x2A:
    case 0x2C:
    case 0x2E:
    case 0x31:
    case 0x3A:
    case 0x3B:
    case 0x49:
    case 0x5B:
    case 0x5D:
    case 0x60:
    case 0x66:
    case 0x69:
    case 0x6A:
    case 0x6C:
    case 0x72:
    case 0x74:
    case 0x7B:
    case 0x7C:
    case 0x7D:
      return true;
    default:
      return false;
  }
}

// Converts to FreeType's 16.16 format, cutting toward zero: 0.25 becomes 0x4000 and 1.0 becomes
// 0x10000.
FT_Fixed ToFixed(double v) { return static_cast<FT_Fixed>(v * 65536.0); }

}  // namespace

int32_t FontEngine::ConvertX(int32_t v, bool toDevice) const {
  switch (unitMode) {
    case 1:
      return toDevice ? KrMulDiv(v, 1, 20) : KrPixelToLog(v, dpiX, zoom);
    case 2:
      return toDevice ? KrLogToPixel(v, dpiX, zoom) : KrPixelToLog(v, dpiX, zoom);
    default:
      // Any other mode passes values through, which MeasureDefaultFace relies on to get a pixel
      // height equal to the size it sets.
      return v;
  }
}

int32_t FontEngine::ConvertY(int32_t v, bool toDevice) const {
  switch (unitMode) {
    case 1:
      return toDevice ? KrLogToPixelEx(v, dpiY, false, zoom) : v * 20;
    case 2:
      return toDevice ? KrLogToPixelEx(v, dpiY, false, zoom) : KrPixelToLog(v, dpiY, zoom);
    default:
      return v;
  }
}

// Only the conversion inputs change here. pixelHeight keeps its old value until SetSize runs
// again, so a new scale has to be followed by a SetSize call.
void FontEngine::SetDeviceScale(int32_t mode, int32_t zoomValue, int32_t x, int32_t y) {
  unitMode = static_cast<uint8_t>(mode);
  zoom = zoomValue;
  dpiX = static_cast<int16_t>(x);
  dpiY = static_cast<int16_t>(y);
  // Zero marks the ratio as not computed. FitWidth fills it again on demand, so each setter that
  // changes an input of ReferenceWidth clears it.
  cachedRatio = 0;
}

void FontEngine::SetScale(int32_t percent) {
  // Zero percent means unscaled, which also keeps the width formulas from collapsing to nothing.
  scalePercent = static_cast<int16_t>(percent == 0 ? 100 : percent);
  cachedRatio = 0;
}

void FontEngine::SetSize(int32_t s) {
  size = s;
  pixelHeight = pixelWidth = ConvertY(s, true);
  cachedRatio = 0;
  ResetStyleVariant();
  // Just the first host face and the selected built-in face are sized here. RawAdvance, which may
  // land on another face, sets the pixel size itself before loading.
  if (firstHostFace < faceCount) SetFacePixelSize(faces[firstHostFace]);
  if (builtinIndex >= 0) SetFacePixelSize(builtinFaces[builtinIndex]);
}

void FontEngine::SetBold(int32_t flag) {
  askedBold = static_cast<uint8_t>(flag != 0);
  // Bit 0 of nameStyle makes the font bold by name, so SetBold(0) leaves bold set for such a name.
  // The request is kept apart in askedBold.
  bold = static_cast<uint8_t>(askedBold != 0 || (nameStyle & 1) != 0);
  if (builtinIndex >= 0) FontSetSlotBold(builtinFaces[builtinIndex], bold != 0);
  ResetStyleVariant();
  cachedRatio = 0;
}

void FontEngine::SetItalic(int32_t flag) {
  askedItalic = static_cast<uint8_t>(flag != 0);
  italic = static_cast<uint8_t>(askedItalic != 0 || (nameStyle & 2) != 0);
  if (builtinIndex >= 0 && builtinFaces[builtinIndex] != nullptr) {
    if (italic) {
      // The xy term shears by a quarter: a point 400 units above the baseline moves 100 units to
      // the right. Host faces get their slant per face in SetTransformAllSlanted.
      FT_Matrix m{0x10000, 0x4000, 0, 0x10000};
      FT_Set_Transform(builtinFaces[builtinIndex], &m, nullptr);
    } else {
      FT_Set_Transform(builtinFaces[builtinIndex], nullptr, nullptr);
    }
  }
  ResetStyleVariant();
  cachedRatio = 0;
}

void FontEngine::SetRotation(int32_t angle) {
  // Stores the complement, so 30 becomes 330, which ApplyRotation turns into a 30 degree clockwise
  // turn. Zero stays 0 rather than 360 because callers test rotation != 0 to skip the work.
  rotation = static_cast<int16_t>(angle == 0 ? 0 : 360 - angle);
}

void FontEngine::SetColor(uint8_t r, uint8_t g, uint8_t b) {
  textRGB[0] = r;
  textRGB[1] = g;
  textRGB[2] = b;
  // Red sits in the lowest byte: 1, 2, 3 packs to 0x030201.
  textColor = r + g * 256u + b * 65536u;
}

void FontEngine::SetSecondColor(uint8_t r, uint8_t g, uint8_t b) {
  secondRGB[0] = r;
  secondRGB[1] = g;
  secondRGB[2] = b;
  secondColor = r + g * 256u + b * 65536u;
}

void FontEngine::SetRenderFlag(int32_t v) {
  // Only the value 1 switches the flag on; other nonzero values switch it off.
  renderFlag = static_cast<uint8_t>(v == 1);
  if (builtinIndex >= 0) FontSetSlotRender(builtinFaces[builtinIndex], renderFlag != 0);
}

namespace {
// Gives 0 when there is no host face or it has no size, so the three metrics below become 0
// instead of failing.
int32_t DefaultPpem(const FontEngine* e) {
  if (e->firstHostFace >= e->faceCount) return 0;
  FT_Face f = e->faces[e->firstHostFace];
  return f != nullptr && f->size != nullptr ? f->size->metrics.x_ppem : 0;
}
}  // namespace

int32_t FontEngine::CellHeight() const { return 12864 * DefaultPpem(this) / 12800; }
// Works in 1/64 pixel and rounds to the nearest pixel. At 20 ppem, 220160 / 200 = 1100, and (1100
// + 32) >> 6 = 17; Descent gives 185 and then 3, so the two add up to 20.
int32_t FontEngine::Ascent() const { return ((11008 * DefaultPpem(this)) / 200 + 32) >> 6; }
int32_t FontEngine::Descent() const { return ((1856 * DefaultPpem(this)) / 200 + 32) >> 6; }

bool FontEngine::HasReferenceWidth(uint32_t c) {
  return (c >= 0x20 && c <= 0x7F) || IsHan(c) || IsHangul(c);
}

// ReferenceWidth reads the family from the member, so the code is swapped in for one call and put
// back. The engine must not be used by other code in between.
int32_t FontEngine::ReferenceWidthOfFamily(uint32_t c, int32_t code) {
  const int16_t saved = familyCode;
  familyCode = static_cast<int16_t>(code);
  const int32_t w = ReferenceWidth(c, false);
  familyCode = saved;
  return w;
}

// Returns the face's unscaled advance in 1/200 em, or -1 when the face or glyph is unavailable.
// With 2048 units per em, an advance of 1139 gives (227800 + 1024) / 2048 = 111. Being unscaled,
// memo entries stay valid across size changes.
int32_t FontEngine::OwnWidth200(int32_t index, uint32_t c) {
  FT_Face face = Face(index);
  if (face == nullptr || face->units_per_EM == 0) return -1;
  AdvanceSlot* slot = nullptr;
  // The memo is created on first use and zeroed so that no slot reads as used. If the allocation
  // fails, widths are simply computed on each call.
  if (advanceMemo == nullptr) {
    advanceMemo = static_cast<AdvanceSlot*>(
        FontTryAuxAlloc(static_cast<int32_t>(sizeof(AdvanceSlot) * kAdvanceSlots)));
    if (advanceMemo != nullptr) std::memset(advanceMemo, 0, sizeof(AdvanceSlot) * kAdvanceSlots);
  }
  if (advanceMemo != nullptr) {
    // Each key has one possible slot and a collision overwrites it, so both the character and the
    // face index must match before the width is trusted. Failures are stored as -1 too, which
    // saves repeating the lookup.
    slot = &advanceMemo[(c * 31u + static_cast<uint32_t>(index)) % kAdvanceSlots];
    if (slot->used && slot->c == c && slot->face == index) return slot->width;
  }
  int32_t w = -1;
  const FT_UInt glyph = FT_Get_Char_Index(face, c);
  FT_Fixed advance = 0;
  if (glyph != 0 && FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) == 0) {
    w = static_cast<int32_t>((advance * 200 + face->units_per_EM / 2) / face->units_per_EM);
  }
  if (slot != nullptr) {
    slot->c = c;
    slot->face = static_cast<int16_t>(index);
    slot->width = static_cast<int16_t>(w);
    slot->used = 1;
  }
  return w;
}

int32_t FontEngine::DrawnReferenceWidth(uint32_t c, int32_t index) {
  const bool known = index >= 0 && index < faceCount && knownFamily[index];
  // The substitutes and the default face are what the tables hold.
  if (lastFaceBuiltin || index < 0 || index >= faceCount || index == defaultFaceIndex ||
      familyCode == 107 || familyCode == 108 || !HasReferenceWidth(c)) {
    // A face not marked as known measures with the default face's widths, unless a built-in face
    // is selected, as ReferenceWidth then ignores the request.
    return ReferenceWidth(c, !known);
  }
  // Any other face keeps its own advance: its glyph is fitted from that to
  // the reference width, so that it neither overlaps nor leaves a gap.
  const int32_t w = OwnWidth200(index, c);
  if (w < 0) return ReferenceWidth(c, !known);
  if (scalePercent == 100) return size * w / 200;
  return static_cast<int32_t>(size * ((scalePercent / 100.0) * w) / 200.0);
}

// A result of -1 tells ReferenceWidth to go on to its tables; 0 or more is a width in 1/200 em.
int32_t FontEngine::NamedFaceWidth(uint32_t c) {
  if (builtinIndex != -1 || !HasReferenceWidth(c) || SymbolKind() != 0) return -1;
  if (!resolvedIsFaceName) ResolveNameFaces();
  // A stand-in family measures as the family it stands for.
  if (!nameInstalled && cachedFaceIndex != -1) return -1;
  const int32_t style = (bold ? 1 : 0) | (italic ? 2 : 0);
  int32_t index = nameInstalled ? NameFaceForStyle(style) : -1;
  // The face for the style may lack this character, in which case the fallback face that would
  // supply it is measured instead.
  if (index < 0 || !FaceMaps(index, c, false)) index = FallbackFace(c, style);
  // The default face was already measured into defaultWidths, so the tables answer for it.
  if (index < 0 || index == defaultFaceIndex) return -1;
  return OwnWidth200(index, c);
}

// Looks up a width in 1/200 em and scales it by size and character scaling. Columns 0 to 95 are
// 0x20 to 0x7F, 96 is Han and 97 Hangul. Outside the symbol families, a character in none of these
// ranges keeps column 0 and measures as a space.
int32_t FontEngine::ReferenceWidth(uint32_t c, bool useDefault) {
  if (builtinIndex != -1) useDefault = false;
  int32_t column = 0;
  int32_t entry = 0;
  if (c >= 0x20 && c <= 0x7F) {
    column = static_cast<int32_t>(c) - 32;
  } else if (IsHan(c)) {
    column = 96;
    entry = 1;
  } else if (IsHangul(c)) {
    column = 97;
    entry = 2;
  }
  int32_t w = 0;
  if (familyCode == 107 || familyCode == 108) {
    const int16_t(*table)[223] = bold ? kFontSymbolBoldWidths : kFontSymbolWidths;
    int32_t index = column;
    // Symbol fonts may be addressed through 0xF000 to 0xF0FF, so 0xF041 and 0x41 both give index
    // 33. The clamp below catches codes such as 0xF010, whose index would be -16.
    if (c >= 0xF000 && c <= 0xF0FF) {
      index = static_cast<int32_t>(c & 0xFF) - 32;
    } else if (c >= 0x20 && c <= 0xFE) {
      index = static_cast<int32_t>(c) - 32;
    }
    if (index < 0) index = 0;
    if (index > 222) index = 222;
    w = table[familyCode - 107][index];
  } else if (!useDefault && familyCode <= 0 && (w = NamedFaceWidth(c)) >= 0) {
    // An unclassified family measures with the advances of the face that
    // draws it: fitted to the default face's, its glyphs were squeezed
    // until they collided.
  } else if (!useDefault && familyCode != defaultFamilyCode) {
    // Codes 100 to 106 pick a fixed-pitch row, where one entry serves all of 0x20 to 0x7F. Codes 1
    // to 66 pick a proportional row at code - 1; those between the two groups use the default
    // face's widths.
    if (familyCode > 99) {
      const int32_t row = familyCode - 100;
      w = row >= 0 && row < 7 ? kFontFixedPitchWidths[row][entry] : defaultWidths[column];
    } else if (familyCode <= 0 || familyCode > 66) {
      w = bold ? defaultBoldWidths[column] : defaultWidths[column];
    } else {
      w = (bold ? kFontProportionalBoldWidths : kFontProportionalWidths)[familyCode - 1][column];
    }
  } else {
    w = bold ? defaultBoldWidths[column] : defaultWidths[column];
  }
  if (scalePercent == 100) return size * w / 200;
  // With size 30, w 111 and 80 percent, 30 * 88.8 / 200 = 13.32 gives 13. The 100 percent case
  // above stays in integers.
  return static_cast<int32_t>(size * ((scalePercent / 100.0) * w) / 200.0);
}

void FontEngine::MeasureDefaultFace() {
  // Mode 0 with size 200 makes one pixel equal 1/200 em, so measured pixels go into the tables
  // unconverted. Both settings remain afterwards, so the real scale and size must be set again
  // before drawing.
  unitMode = 0;
  SetSize(200);
  defaultFaceIndex = nameFaceIndex < faceCount ? nameFaceIndex : -1;
  if (nameFaceIndex < faceCount) {
    uint16_t name[257];
    const int32_t n = FontNameToUnicode(FaceFamilyName(nameFaceIndex), name, 257);
    defaultFamilyCode = familyCode = static_cast<int16_t>(SetFaceName(name, n));
  } else {
    defaultFamilyCode = familyCode;
  }
  // A space has no ink for RawAdvance to measure, so it gets a quarter em: 50, or 51 in bold.
  defaultWidths[0] = static_cast<int16_t>(pixelHeight / 4);
  defaultBoldWidths[0] = static_cast<int16_t>(pixelHeight / 4 + 1);
  for (uint32_t c = 0x21; c <= 0x7F; ++c) {
    defaultWidths[c - 32] = static_cast<int16_t>(RawAdvance(c, false));
    defaultBoldWidths[c - 32] = static_cast<int16_t>(RawAdvance(c, true));
  }
  defaultWidths[96] = defaultWidths[97] = 200;
  defaultBoldWidths[96] = defaultBoldWidths[97] = 200;
  // W and L differing by less than a tenth of an em marks the default face as fixed pitch, and
  // FitWidth then applies only the character scaling.
  fixedPitchDefault = (defaultWidths['W' - 32] - defaultWidths['L' - 32]) < 20;
}

// Measures the rendered bitmap's right edge plus extraSpacing, not the advance stored in the font.
// A missing face or failed load counts as 0.
int32_t FontEngine::RawAdvance(uint32_t c, bool boldFlag) {
  int32_t index = 0;
  FT_Face face = FaceForChar(c, &index, nullptr);
  if (face == nullptr) return 0;
  SetFacePixelSize(face);
  FontSetSlotBold(face, boldFlag && !IsBoldFace(face));
  const int32_t r = LoadChar(face, c, loadFlags, index);
  // Emboldening is cleared before the result is checked, so a failed load cannot leave the face
  // bold for later glyphs.
  FontSetSlotBold(face, false);
  if (r != 0) return 0;
  return face->glyph->bitmap.width + face->glyph->bitmap_left + extraSpacing;
}

// A null matrix with a null delta restores the identity. FreeType copies both arguments, so
// callers can pass locals.
void FontEngine::SetTransformAll(FT_Matrix* matrix, FT_Vector* delta) {
  for (int32_t i = 0; i < faceCount; ++i) {
    if (faces[i] != nullptr) FT_Set_Transform(faces[i], matrix, delta);
  }
  if (builtinIndex >= 0 && builtinFaces[builtinIndex] != nullptr) {
    FT_Set_Transform(builtinFaces[builtinIndex], matrix, delta);
  }
}

void FontEngine::SetTransformAllSlanted(FT_Matrix matrix, bool slant, FT_Face also) {
  auto apply = [&](FT_Face f) {
    FT_Matrix m = matrix;
    // The shear is decided per face and replaces whatever xy the caller passed, so a face that is
    // already italic is not slanted twice.
    m.xy = slant && !IsItalicFace(f) ? 0x4000 : 0;
    FT_Set_Transform(f, &m, nullptr);
  };
  for (int32_t i = 0; i < faceCount; ++i) {
    if (faces[i] != nullptr) apply(faces[i]);
  }
  if (builtinIndex >= 0 && builtinFaces[builtinIndex] != nullptr) apply(builtinFaces[builtinIndex]);
  // Covers a face outside both lists; for one already handled it just sets the same transform
  // again.
  if (also != nullptr) apply(also);
}

void FontEngine::ApplyRotation(int32_t x, int32_t y) {
  const double r = rotation * M_PI / 180.0;
  FT_Matrix m{ToFixed(std::cos(r)), ToFixed(-std::sin(r)), ToFixed(std::sin(r)),
              ToFixed(std::cos(r))};
  FT_Vector delta{x, y};
  SetTransformAll(&m, (x != 0 || y != 0) ? &delta : nullptr);
}

// Sets the horizontal stretch that brings a glyph from its actual width to the target. Actual 20
// and target 15 give 0.75, an xx of 0xC000 at 100 percent.
double FontEngine::FitWidth(uint32_t c, int32_t actual, int32_t target, FT_Face face) {
  const FT_Fixed s = static_cast<FT_Fixed>(scalePercent) * 65536 / 100;
  double answer = 1.0;
  if (target != actual) {
    double ratio = actual != 0 ? static_cast<double>(target) / actual : 1.0;
    FT_Matrix m{0x10000, italic ? 0x4000 : 0, 0, 0x10000};
    // Both widths carry the character scaling, the outline does not.
    const double scale = scalePercent / 100.0;
    if (fixedPitchDefault) {
      m.xx = scalePercent == 100 ? 0x10000 : s;
    } else if (!IsNarrow(c)) {
      // Bold stretching is damped by a tenth: 24 over 20 is 1.2 and becomes 1.08. Shrinking ratios
      // are left alone so the glyph still fits.
      if (bold && zoom <= 9999 && ratio > 1.0) ratio *= 0.9;
      ratio *= scale;
      m.xx = ToFixed(ratio);
    } else {
      if (cachedRatio == 0) {
        const int32_t on = ReferenceWidth('a', true);
        cachedRatio = on != 0 ? static_cast<double>(ReferenceWidth('a', false)) / on : 1.0;
      }
      // A narrow character may shrink freely but stretches no further than "a" does: 1.6 against a
      // cached 1.1 becomes 1.1.
      if (cachedRatio < ratio) ratio = cachedRatio;
      ratio *= scale;
      m.xx = ToFixed(ratio);
    }
    SetTransformAllSlanted(m, italic != 0, face);
    answer = ratio;
  } else if (scalePercent == 100) {
    if (italic) {
      SetItalic(1);
    } else {
      // Transforms persist on a face, so the stretch left by the previous character has to be
      // cleared.
      SetTransformAll(nullptr, nullptr);
    }
    answer = 1.0;
  } else {
    FT_Matrix m{s, 0, 0, 0x10000};
    SetTransformAllSlanted(m, italic != 0, face);
    answer = scalePercent / 100.0;
  }
  // Rotation comes last because each FT_Set_Transform call replaces the face's previous transform.
  if (rotation != 0) ApplyRotation(0, 0);
  return answer;
}

int32_t FontEngine::OutlineWidth(uint32_t c) {
  if (c == 0x20) return ReferenceWidth(c, false);
  if (c == 0x0D || c == 0x09 || c == 0x0A || c == 0xA0) return 0;
  if (rotation != 0) ApplyRotation(0, 0);
  int32_t index = 0;
  FT_Face face = FaceForChar(c, &index, nullptr);
  if (face == nullptr) return 0;
  // Rendering and embedded bitmaps are turned off so that the glyph slot holds an outline to
  // measure.
  if (LoadChar(face, c, (loadFlags & ~FT_LOAD_RENDER) | FT_LOAD_NO_BITMAP, index) != 0) return 0;
  FT_BBox box;
  FT_Outline_Get_CBox(&face->glyph->outline, &box);
  // The box is in 1/64 pixel. The left edge rounds down and the width to nearest: xMin 70 and xMax
  // 710 give 1 and 10, so 11 plus extraSpacing is converted to logical units.
  const int32_t left = static_cast<int32_t>(box.xMin >> 6);
  const int32_t width = static_cast<int32_t>(((box.xMax - box.xMin) + 32) >> 6);
  return ConvertX(left + width + extraSpacing, false);
}

int32_t FontEngine::GlyphOutline(FontGlyphOutline* record, uint32_t c) {
  if (record == nullptr) return 0;
  if (c == 0x20 || c == 0x0D || c == 0x09 || c == 0x0A || c == 0xA0) return 0;
  if (rotation != 0) ApplyRotation(0, 0);
  int32_t index = 0;
  FT_Face face = FaceForChar(c, &index, nullptr);
  if (face == nullptr || face->size == nullptr) return 0;
  record->lineHeight =
      static_cast<int32_t>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
  uint32_t code = c;
  // The index is used only if it really names this host face, since the face may have come from
  // elsewhere.
  if (index >= 0 && index < faceCount && face == faces[index] &&
      charmapIndex[index] < face->num_charmaps) {
    FT_Set_Charmap(face, face->charmaps[charmapIndex[index]]);
    if (face->charmap->encoding == FT_ENCODING_MS_SYMBOL && c >= 0x21 && c <= 0xFE) {
      // Symbol charmaps keep their glyphs at 0xF000 and up, so 0x41 is looked up as 0xF041.
      code = c | 0xF000;
    }
  }
  // Stops before the load, so a missing character does not return the font's placeholder glyph.
  if (FT_Get_Char_Index(face, code) == 0) return 0;
  if (LoadGlyphInto(face, code, (loadFlags & ~FT_LOAD_RENDER) | FT_LOAD_NO_BITMAP, true) != 0) {
    return 0;
  }
  const FT_Outline& o = face->glyph->outline;
  // An outline over either limit is rejected whole, which keeps the copies below within the
  // record. By now lineHeight has been written, so a failed call can still change the record.
  if (o.n_points > FontGlyphOutline::kMaxPoints || o.n_contours > 512) return 0;
  record->pointCount = o.n_points;
  record->contourCount = o.n_contours;
  for (int32_t k = 0; k < o.n_points; ++k) {
    record->points[k][0] = static_cast<int32_t>(o.points[k].x);
    record->points[k][1] = static_cast<int32_t>(o.points[k].y);
    record->tags[k] = static_cast<uint8_t>(o.tags[k]);
  }
  // Each entry is the index of the contour's last point, not a point count.
  for (int32_t k = 0; k < o.n_contours; ++k) record->contourEnds[k] = o.contours[k];
  FT_BBox box;
  FT_Outline_Get_CBox(&o, &box);
  const int32_t left = static_cast<int32_t>(box.xMin >> 6);
  const int32_t width = static_cast<int32_t>(((box.xMax - box.xMin) + 32) >> 6);
  return ConvertX(left + width + extraSpacing, false);
}

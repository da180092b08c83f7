// The ready-made looks of the host's galleries on a sheet's drawing
// objects: 72 shape styles (twelve colour families of six variants), 24
// line styles (four families of six) and the picture styles 2-9, each put
// together from the group appliers of the shape-property record after the
// object's formats are reset; and the line style an object has, read back.
// Colours are the engine's 0x00BBGGRR.
#include <cmath>
#include <cstring>
#include <string>

#include "graphics/shape/KrFrameFormatApply.h"
#include "graphics/shape/KrFrameFormatRecords.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

// The colours the six variants of a shape style draw on: accent fills variants 2 to 6, outline and
// darkOutline are the lines of variants 1 and 2, and gradientLight is the far end of variant 6's
// gradient.
struct Family {
  uint32_t accent, outline, darkOutline, gradientLight;
};
// The order is part of the style numbers: style 49, the one used for a number out of range, is (49
// - 1) / 6 = row 8, first variant.
constexpr Family kFamilies[12] = {
    {0x4D50C0, 0x4D50C0, 0x36388C, 0xBFC1FF}, {0x0000FF, 0x0005DC, 0x00038C, 0xBFC0FF},
    {0x008AFF, 0x0073D4, 0x005093, 0xBFE1FF}, {0x00FFFF, 0x009BA9, 0x008793, 0xBFFFFF},
    {0x45E0CC, 0x00A594, 0x008173, 0xC0FFF7}, {0x59BB9B, 0x009368, 0x00815B, 0xBEFFEA},
    {0xC6AC4B, 0xB6A157, 0x917D35, 0xFFF1BE}, {0xF0B000, 0xC49000, 0x966E00, 0xFFEEBE},
    {0xBD814F, 0xB0815B, 0x8A5D38, 0xFFDDC0}, {0xA26480, 0xA26480, 0x76435A, 0xFFBFDC},
    {0x828282, 0x6E6E6E, 0x464646, 0xE6E6E6}, {0x000000, 0x000000, 0x000000, 0xB2B2B2},
};

// The line styles' family colours and variants.
constexpr uint32_t kLineColours[4] = {0x000000, 0x5A4DFF, 0xFF9A69, 0x27C986};
struct LineVariant {
  int32_t width, compound, dash, cap, join;
};
// Two widths for each of three dashes. getLineQuickStyle finds a style by comparing all five
// fields, so the rows must stay different from one another.
constexpr LineVariant kLineVariants[6] = {{20, 1, 1, 1, 3}, {40, 1, 1, 1, 3}, {20, 1, 2, 1, 3},
                                          {40, 1, 2, 1, 3}, {20, 1, 4, 1, 3}, {40, 1, 4, 1, 3}};

// The rest of the record stays zero; a zero transparency is also what getLineQuickStyle asks for
// before it recognises a style.
KR_FRAME_FORMAT_LINE_COLOR SolidLine(uint32_t colour) {
  KR_FRAME_FORMAT_LINE_COLOR g;
  std::memset(&g, 0, sizeof g);
  g.nLineColorSelector = 1;
  g.nSolidColor = colour;
  return g;
}

// The arrows are left zero. A caller that wants to keep an object's arrows copies them in
// afterwards, as applyLineQuickStyle does.
KR_FRAME_FORMAT_LINE_STYLE LineStyle(int32_t width, int32_t compound, int32_t dash, int32_t cap, int32_t join) {
  KR_FRAME_FORMAT_LINE_STYLE g;
  std::memset(&g, 0, sizeof g);
  g.nWidth = width;
  g.nCompoundType = compound;
  g.nDashType = dash;
  g.nCapType = cap;
  g.nJoinType = join;
  return g;
}

const KR_FRAME_FORMAT_LINE_STYLE kOutline = LineStyle(40, 1, 1, 3, 1);
constexpr KR_FRAME_FORMAT_SHADOW kSoftShadow = {1, 0x000000, 62, 100.0f, 3.15f, 90.0f, 3.0f};

}  // namespace

// A number outside 1..72 becomes 49 rather than being refused. Style 20 gives family 19 / 6 = 3
// and variant 19 % 6 + 1 = 2: a fill of 0x00FFFF with an outline of 0x008793.
int32_t xlsFrame::applyShapeQuickStyle(xlsSheetObj* object, int32_t index) {
  if (!hasShapeFormat(object)) return 0;
  if (index < 1 || index > 72) index = 49;
  const int32_t family = (index - 1) / 6, variant = (index - 1) % 6 + 1;
  const Family& f = kFamilies[family];
  if (object->isLineShape()) {
    // A line takes the family's outline colour only.
    KR_FRAME_FORMAT_LINE_COLOR now;
    // The present record is read first and only its selector and colour are changed, so the line's
    // other colour settings survive. Nothing is reset on this path.
    std::memset(&now, 0, sizeof now);
    KrFrameGetLineColor(*object->shape(), &now);
    now.nLineColorSelector = 1;
    now.nSolidColor = family == 8 ? 0xB0815B : f.outline;
    return applyLineColor(object, &now);
  }
  // The groups are cleared first because the variants do not set them all: variants 4 to 6 give no
  // line, and 1, 2 and 4 no shadow, so those of an earlier style would remain. The fill is not
  // among the groups reset; it is set below for every variant.
  resetQuickStyleGroups(object, false);
  KR_FRAME_FORMAT_FILL fill;
  std::memset(&fill, 0, sizeof fill);
  fill.nFillSelector = 1;
  fill.nSolidColor = variant == 1 ? 0xFFFFFF : f.accent;
  // The gradient runs from the accent at 0 to the light colour at 100.
  if (variant == 6) {
    fill.nFillSelector = 2;
    fill.nGradientType = 1;
    fill.nGradientDirection = 2;
    fill.nGradientPresetColors = -1;
    fill.nGradientAngle = 270;
    fill.nGradientStopCount = 2;
    fill.reserved0 = 1;
    fill.stops[0] = {f.accent, 0, 0, 0};
    fill.stops[1] = {f.gradientLight, 100, 0, 0};
  }
  applyFill(object, &fill);
  // Variant 1 is white with a coloured outline, 2 the accent with a dark outline, 3 the accent
  // with a white one. The others keep the line the reset left.
  if (variant <= 3) {
    const KR_FRAME_FORMAT_LINE_COLOR line =
        SolidLine(variant == 1 ? f.outline : variant == 2 ? f.darkOutline : 0xFFFFFF);
    applyLineColor(object, &line);
    applyLineStyle(object, &kOutline);
  }
  if (variant == 3 || variant == 6) applyShadow(object, &kSoftShadow);
  if (variant == 5) {
    const KR_FRAME_FORMAT_SHADOW shadow = {1, 0x000000, 60, 100.0f, 4.0f, 45.0f, 3.0f};
    applyShadow(object, &shadow);
  }
  return 1;
}

int32_t xlsFrame::applyLineQuickStyle(xlsSheetObj* object, int32_t index) {
  if (!hasShapeFormat(object)) return 0;
  // The arrows stay as they were.
  KR_FRAME_FORMAT_LINE_STYLE kept;
  std::memset(&kept, 0, sizeof kept);
  // Read before the reset below, which is given no record and so has no arrows to keep.
  KrFrameGetLineStyle(*object->shape(), &kept, KrDashNumbering::kSheet);
  applyLineColor(object, nullptr);
  applyLineStyle(object, nullptr);
  // A number out of range has already taken the line back to its reset state, and that counts as
  // done.
  if (index < 1 || index > 24) return 1;
  const int32_t family = (index - 1) / 6;
  const LineVariant& v = kLineVariants[(index - 1) % 6];
  const KR_FRAME_FORMAT_LINE_COLOR line = SolidLine(kLineColours[family]);
  applyLineColor(object, &line);
  KR_FRAME_FORMAT_LINE_STYLE style = LineStyle(v.width, v.compound, v.dash, v.cap, v.join);
  style.stArrow = kept.stArrow;
  applyLineStyle(object, &style);
  return 1;
}

// Styles 2 to 9 are the rows of the table in order, so style 5 is the fourth row. Any other number
// only resets the object and still returns 1; getPictureQuickStyle passes 0 for just that.
int32_t xlsFrame::applyPictureQuickStyle(xlsSheetObj* object, int32_t index) {
  if (!hasShapeFormat(object)) return 0;
  resetQuickStyleGroups(object, true);
  struct Style {
    int32_t width;  // 0: no line
    KR_FRAME_FORMAT_SHADOW shadow;
    bool reflection;
    int32_t cropTo;  // the insert-menu shape the picture is cut to (0: none)
  };
  static const Style kStyles[8] = {
      {200, {1, 0x000000, 60, 100.0f, 4.33f, 90.0f, 1.4f}, false, 0},
      {140, {1, 0x000000, 57, 100.0f, 20.0f, 0.0f, 0.0f}, false, 209},
      {100, {26, 0x000000, 70, 100.0f, 5.12f, 215.0f, 4.0f}, false, 0},
      {700, {27, 0x000000, 60, 100.0f, 20.0f, 45.0f, 15.0f}, false, 0},
      {0, {0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f}, true, 202},
      {0, {1, 0x333333, 35, 100.0f, 23.0f, 45.0f, 11.0f}, false, 0},
      {0, {0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f}, false, 202},
      {0, {0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f}, false, 301},
  };
  if (index < 2 || index > 9) return 1;
  const Style& s = kStyles[index - 2];
  if (s.width != 0) {
    // Style 5 alone has a black line; styles 2 to 4 have white ones.
    const KR_FRAME_FORMAT_LINE_COLOR line = SolidLine(index == 5 ? 0x000000 : 0xFFFFFF);
    applyLineColor(object, &line);
    const KR_FRAME_FORMAT_LINE_STYLE style = LineStyle(s.width, 1, 1, 1, 3);
    applyLineStyle(object, &style);
  }
  // Preset 0 marks a row without a shadow; the reset above has already taken the old one away.
  if (s.shadow.nPreset != 0) applyShadow(object, &s.shadow);
  if (s.reflection) {
    const KR_FRAME_FORMAT_REFLECTION reflection = {1, 62, 28.0f, 0.0f, 1.0f};
    applyReflection(object, &reflection);
  }
  if (s.cropTo != 0) {
    KR_FRAME_FORMAT_CROPPING crop;
    std::memset(&crop, 0, sizeof crop);
    crop.nCropSelector = 2;
    crop.nShape = s.cropTo;
    applyCropping(object, &crop);
  }
  return 1;
}

// A null record puts a group back to its reset state. The fill is left alone, so a picture style
// keeps the object's own. `picture` adds the three groups that only picture styles clear, cropping
// among them, so that a cut shape does not carry over to the next style.
void xlsFrame::resetQuickStyleGroups(xlsSheetObj* object, bool picture) {
  applyLineColor(object, nullptr);
  applyLineStyle(object, nullptr);
  applyShadow(object, nullptr);
  applyReflection(object, nullptr);
  applyGlow(object, nullptr);
  apply3DFormat(object, nullptr);
  apply3DRotation(object, nullptr);
  if (picture) {
    applyPictureCorrection(object, nullptr);
    applyPictureColor(object, nullptr);
    applyCropping(object, nullptr);
  }
}

// The frame type decides which of the three preset numbers is read; the other two are ignored. An
// unknown type changes nothing and gives 0.
int32_t xlsFrame::applyQuickStyle(xlsSheetObj* object, const KR_FRAME_FORMAT_QUICK_STYLE* g) {
  if (g == nullptr || !hasShapeFormat(object)) return 0;
  switch (g->nQuickStyleFrameType) {
    case KR_QUICK_STYLE_FRAME_SHAPE: return applyShapeQuickStyle(object, g->nShapePreset);
    case KR_QUICK_STYLE_FRAME_LINE: return applyLineQuickStyle(object, g->nLinePreset);
    case KR_QUICK_STYLE_FRAME_PICTURE: return applyPictureQuickStyle(object, g->nPicturePreset);
    default: return 0;
  }
}

// The reverse of applyLineQuickStyle: 1 to 24, or 0 when no style matches exactly. The arrows are
// not compared, since applying a style keeps them. Colour 0x5A4DFF with width 40 and dash 4 is
// family 1, variant index 5, so 6 + 5 + 1 = 12.
int32_t xlsFrame::getLineQuickStyle(const xlsSheetObj* object) {
  if (!hasShapeFormat(object)) return 0;
  KR_FRAME_FORMAT_LINE_COLOR colour;
  std::memset(&colour, 0, sizeof colour);
  KrFrameGetLineColor(*object->shape(), &colour);
  KR_FRAME_FORMAT_LINE_STYLE style;
  std::memset(&style, 0, sizeof style);
  KrFrameGetLineStyle(*object->shape(), &style, KrDashNumbering::kSheet);
  if (colour.nLineColorSelector != 1 || colour.nSolidTransparency != 0) return 0;
  for (int32_t family = 0; family < 4; ++family) {
    if ((colour.nSolidColor & 0xFFFFFF) != kLineColours[family]) continue;
    for (int32_t v = 0; v < 6; ++v) {
      const LineVariant& l = kLineVariants[v];
      if (style.nWidth == l.width && style.nCompoundType == l.compound && style.nDashType == l.dash &&
          style.nCapType == l.cap && style.nJoinType == l.join)
        return 6 * family + v + 1;
    }
  }
  return 0;
}

namespace {

// What a quick style sets of an object, as the property records read it.
std::string Look(const xlsSheetObj& o) {
  // The raw bytes of the records are strung together, to be compared only with another result of
  // this function. Each record must be zeroed before it is read: a field the reader leaves unset,
  // or padding, would otherwise make equal looks differ.
  std::string out;
  const KrShape* shape = o.shape();
  if (shape == nullptr) return out;
  auto add = [&out](const void* record, size_t size) {
    out.append(static_cast<const char*>(record), size);
  };
  KR_FRAME_FORMAT_FILL fill;
  std::memset(&fill, 0, sizeof fill);
  KrFrameGetFill(*shape, &fill);
  add(&fill, sizeof fill);
  KR_FRAME_FORMAT_LINE_COLOR colour;
  std::memset(&colour, 0, sizeof colour);
  KrFrameGetLineColor(*shape, &colour);
  add(&colour, sizeof colour);
  KR_FRAME_FORMAT_LINE_STYLE style;
  std::memset(&style, 0, sizeof style);
  KrFrameGetLineStyle(*shape, &style, KrDashNumbering::kSheet);
  add(&style, sizeof style);
  KR_FRAME_FORMAT_SHADOW shadow;
  std::memset(&shadow, 0, sizeof shadow);
  // The reader's result is added too, so that a missing shadow is told from one whose record is
  // all zero. Reflection and glow go the same way.
  const int32_t hasShadow = KrFrameGetShadow(*shape, &shadow);
  add(&hasShadow, sizeof hasShadow);
  add(&shadow, sizeof shadow);
  KR_FRAME_FORMAT_REFLECTION reflection;
  std::memset(&reflection, 0, sizeof reflection);
  const int32_t hasReflection = KrFrameGetReflection(*shape, &reflection);
  add(&hasReflection, sizeof hasReflection);
  add(&reflection, sizeof reflection);
  KR_FRAME_FORMAT_GLOW glow;
  std::memset(&glow, 0, sizeof glow);
  const int32_t hasGlow = KrFrameGetGlow(*shape, &glow);
  add(&hasGlow, sizeof hasGlow);
  add(&glow, sizeof glow);
  // The preset number makes a change of outline count, as when a picture style cuts the picture to
  // a shape.
  const int32_t outline[2] = {shape->presetNumber(), shape->m_pExtrusion != nullptr ? 1 : 0};
  add(outline, sizeof outline);
  // Added only when present, so having this format or not already changes the length of the
  // result.
  if (const KrShadowFormat* legacy = shape->m_pShadow) {
    const int32_t fields[6] = {legacy->m_nShadowType, legacy->m_nOffsetX, legacy->m_nOffsetY,
                               static_cast<int32_t>(legacy->m_crColor), legacy->m_nAlpha, legacy->m_nScaleXToX};
    add(fields, sizeof fields);
  }
  return out;
}

}  // namespace

// Finds the style by trial: each one is applied to a copy of the shape and the looks are compared,
// so the object itself stays unchanged. The lowest match wins. A line takes only its family's
// outline colour, so one given style 20 reads back as 19, the first of that family.
int32_t xlsFrame::getShapeQuickStyle(const xlsSheetObj* object) {
  if (!hasShapeFormat(object)) return 0;
  const std::string now = Look(*object);
  xlsSheetObj scratch(nullptr);
  scratch.setShapeType(object->getShapeType());
  for (int32_t index = 1; index <= 72; ++index) {
    // Every try starts from a fresh copy of the object's own shape, so nothing of the style tried
    // before is left in it, and whatever a style does not set compares equal.
    KrShape* copy = object->shape()->clone();
    if (copy == nullptr) return 0;
    scratch.setShape(copy);
    applyShapeQuickStyle(&scratch, index);
    if (Look(scratch) == now) return index;
  }
  return 0;
}

int32_t xlsFrame::getPictureQuickStyle(const xlsSheetObj* object) {
  if (!hasShapeFormat(object)) return 0;
  const std::string now = Look(*object);
  xlsSheetObj scratch(nullptr);
  scratch.setShapeType(object->getShapeType());
  // The reset alone on a rectangle is style 1.
  KrShape* plain = object->shape()->clone();
  if (plain == nullptr) return 0;
  scratch.setShape(plain);
  // Number 0 is outside the table, so this only resets the copy.
  applyPictureQuickStyle(&scratch, 0);
  // An object that already looks reset is answered here: 1 when its outline is preset 1, otherwise
  // 0, without trying the other styles.
  if (Look(scratch) == now) return scratch.shape()->presetNumber() == 1 ? 1 : 0;
  for (int32_t index = 2; index <= 9; ++index) {
    KrShape* copy = object->shape()->clone();
    if (copy == nullptr) return 0;
    scratch.setShape(copy);
    applyPictureQuickStyle(&scratch, index);
    if (Look(scratch) == now) return index;
  }
  return 0;
}

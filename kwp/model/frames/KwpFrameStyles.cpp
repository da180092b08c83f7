// The styles and kinds a frame shows the host: the fill's transparency, the
// shape code of its preset, and which line of the line gallery its outline
// is.
//
// Line gallery: style n (1 to 24) has colour column (n - 1) / 6 (black,
// (255, 77, 90), (105, 154, 255), (134, 201, 39)) and row (n - 1) % 6: the
// width is 20 for even rows and 40 for odd ones, the end kind 1, 2 or 4 for
// row / 2 = 0, 1, 2; every style has line style 1 and end sizes 3 and 3.
#include "kwp/model/frames/KwpFrameStyles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/shape/KrFrameFormatApply.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "kwp/model/frames/KrDrawShape.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/frames/KwpPolyShape.h"
#include "kwp/model/document/KwpAnimation.h"
#include "kwp/model/frames/KwpLineShape.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"

namespace {

KwpNeighbours& nb() { return KwpNeighbours::current(); }

// Colours 0x00BBGGRR.
constexpr uint32_t kLineColours[4] = {0x000000, 0x5A4DFF, 0xFF9A69, 0x27C986};

// The host's codes of the text-box presets that the editing screens name.
struct PresetCode {
  int32_t preset;
  int32_t code;
};
constexpr PresetCode kTextBoxCodes[] = {
    {1, 201},  {2, 205},  {4, 204},  {5, 207},  {6, 208},   {7, 202},   {8, 203},
    {9, 210},  {11, 211}, {12, 504}, {13, 301}, {15, 319},  {16, 214},  {55, 320},
    {61, 601}, {62, 602}, {63, 603}, {99, 328}, {188, 513}, {326, 506},
};

}  // namespace

// Turns a percentage into the fill's alpha, dropping the fraction: 50 gives 127.5 and is stored as
// 127. A value outside 0 to 100 becomes 0, which is opaque, instead of the nearest limit, so 150
// stores alpha 255.
void KwpFrame::setTransparency(int32_t percent) {
  KrShapeFormat* format = getShapeFormat();
  if (format == nullptr) return;
  if (percent > 100 || percent < 0) percent = 0;
  format->m_fill.m_nAlpha =
      static_cast<int32_t>(255.0f - static_cast<float>(percent) / 100.0f * 255.0f);
}

int32_t KwpFrame::getTransparency() {
  KrShapeFormat* format = getShapeFormat();
  if (format == nullptr) return 0;
  const float alpha = static_cast<float>(format->m_fill.m_nAlpha);
  // Truncates as well: alpha 127 reads back as 50, while alpha 128, used by the half-clear gallery
  // styles, reads as 49. Callers should not expect each percentage to survive a round trip
  // exactly.
  return static_cast<int32_t>((255.0f - alpha) / 255.0f * 100.0f);
}

// Frames of the poly type qualify without a look at their format. Others need preset 100 or 206
// and a KwpPolyShape with a count of at least 2, so a single point is not a path.
bool KwpFrame::hasPolyPath() {
  if (m_nType == kKwpFramePoly) return true;
  const int32_t preset = nb().shapePresetKind(this);
  if (preset != 100 && preset != 206) return false;
  const auto* poly = dynamic_cast<const KwpPolyShape*>(getShapeFormat());
  return poly != nullptr && poly->count() >= 2;
}

bool KwpFrame::isNonTextShape() {
  if (m_nType == kKwpFramePoly) return true;
  KrShapeFormat* format = getShapeFormat();
  if (format == nullptr) return false;
  const int32_t preset = nb().shapePresetKind(this);
  if (preset != 100 && preset != 206) return false;
  // Both representations share one threshold: a count of 8 or more makes the shape non-text. A
  // KwpPolyShape is decided by its own count, and the segments of a KrShape are looked at when the
  // format is not one.
  if (const auto* poly = dynamic_cast<const KwpPolyShape*>(format)) return poly->count() > 7;
  const auto* shape = dynamic_cast<const KrShape*>(format);
  return shape != nullptr && shape->m_geometry.segments.count() > 7;
}

bool KwpFrame::hasOpenPath() {
  KrShapeFormat* format = getShapeFormat();
  if (format == nullptr) return false;
  // A KwpPolyShape answers from its own closed flag, so it has to be tried before the general
  // outline test of KrShape. With no format, or one of neither type, the path counts as not open.
  if (const auto* poly = dynamic_cast<const KwpPolyShape*>(format)) return poly->m_bClosed == 0;
  const auto* shape = dynamic_cast<const KrShape*>(format);
  return shape != nullptr && !shape->isClosedOutline();
}

int32_t KwpFrame::getShapeCode() {
  // Tested before lines and text boxes, so a frame with a poly path reports 13 whatever its preset
  // is.
  if (hasPolyPath()) return 13;
  const int32_t preset = nb().shapePresetKind(this);
  if (isLine()) {
    // The base leaves room for the number of ends that carry a head: preset 34 gives 104 with
    // none, 105 with one and 106 with both. Which end has the head is not told apart, and other
    // line presets give 0.
    const int32_t base = preset == 32 ? 101 : preset == 34 ? 104 : preset == 38 ? 107 : 0;
    if (base == 0) return 0;
    KrShapeFormat* format = getShapeFormat();
    const int32_t heads = format == nullptr ? 0
                                            : (format->m_line.startKind() != 0 ? 1 : 0) +
                                                  (format->m_line.endKind() != 0 ? 1 : 0);
    return base + heads;
  }
  if (m_nType != kKwpFrameTextBox || preset < 0) return 0;
  // Preset 3 is handled apart from the table because its code depends on the frame's proportions.
  if (preset == 3) {
    // A square ellipse is a circle.
    return m_rect.right - m_rect.left == m_rect.bottom - m_rect.top ? 206 : 209;
  }
  for (const PresetCode& p : kTextBoxCodes) {
    if (p.preset == preset) return p.code;
  }
  return 0;
}

// Works the gallery formula backwards. It returns -1 without a document, 0 when the outline is not
// a gallery style, and 1 to 24 otherwise. For example, colour (105, 154, 255), end kind 2 and
// width 40 give column 2, pair 1 and row 3, so 2 * 6 + 3 + 1 = 16.
int32_t KwpFrame::getLineStyleIndex() {
  // The gallery belongs to the document's view: the frame's document, or
  // the current one for a frame not yet placed.
  if (getDoc() == nullptr && KwpDoc::current() == nullptr) return -1;
  KrShapeFormat* format = getShapeFormat();
  if (format == nullptr) return 0;
  const KrLineFormat& line = format->m_line;
  if (line.m_nStyle != 1 || line.startSize() != 3 || line.endSize() != 3) return 0;
  int32_t column = -1;
  for (int32_t c = 0; c < 4; ++c) {
    // The top byte is not part of the colour, so it is masked off before the comparison.
    if ((line.m_crColor & 0x00FFFFFFu) == kLineColours[c]) column = c;
  }
  if (column < 0) return 0;
  const int32_t kind = line.endKind();
  const int32_t pair = kind == 1 ? 0 : kind == 2 ? 1 : kind == 4 ? 2 : -1;
  if (pair < 0 || (line.m_nWidth != 20 && line.m_nWidth != 40)) return 0;
  const int32_t row = pair * 2 + (line.m_nWidth == 40 ? 1 : 0);
  return column * 6 + row + 1;
}

// ---- the shape gallery ----
//
// Style n (1 to 72) has colour column (n - 1) / 6 and row (n - 1) % 6:
//  row 0 outline only, in the column colour;
//  row 1 column fill, outlined in the column's darker colour;
//  row 2 column fill half clear (alpha 128), no outline;
//  row 3 column fill, white outline;
//  row 4 as row 1 with a shadow (4 pt at 45 degrees, 60 % clear);
//  row 5 the darker colour filled, outlined in the column colour.
// Outlines are 40 wide (15 on line frames); the black column has no darker
// colour, so its rows 1 and 4 have no outline and its row 5 fills black.

namespace {

// Packs red into the lowest byte, the order in which the formats store colours: Rgb(255, 138, 0)
// is 0x008AFF.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }
// The top byte is set, so this value cannot equal a packed colour or a masked one; 0 could not
// serve because it is black.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// StyleOf builds its rows from fill and dark; line is the colour that applyShapeStyle gives to
// line frames.
struct GalleryColumn {
  uint32_t fill, dark, line;
};
constexpr GalleryColumn kGallery[12] = {
    {Rgb(192, 80, 77), Rgb(140, 56, 54), Rgb(192, 80, 77)},
    {Rgb(255, 0, 0), Rgb(140, 3, 0), Rgb(220, 5, 0)},
    {Rgb(255, 138, 0), Rgb(147, 80, 0), Rgb(212, 115, 0)},
    {Rgb(255, 255, 0), Rgb(147, 135, 0), Rgb(169, 155, 0)},
    {Rgb(204, 224, 69), Rgb(115, 129, 0), Rgb(148, 165, 0)},
    {Rgb(155, 187, 89), Rgb(91, 129, 0), Rgb(104, 147, 0)},
    {Rgb(75, 172, 198), Rgb(53, 125, 145), Rgb(87, 161, 182)},
    {Rgb(0, 176, 240), Rgb(0, 110, 150), Rgb(0, 144, 196)},
    {Rgb(79, 129, 189), Rgb(56, 93, 138), Rgb(91, 129, 176)},
    {Rgb(128, 100, 162), Rgb(90, 67, 118), Rgb(128, 100, 162)},
    {Rgb(130, 130, 130), Rgb(70, 70, 70), Rgb(110, 110, 110)},
    {Rgb(0, 0, 0), kNone, Rgb(0, 0, 0)},
};

struct GalleryStyle {
  uint32_t fill;     // kNone: no fill
  uint32_t outline;  // kNone: no outline
  int32_t width;
  bool shadow;
  int32_t alpha;  // of the fill
};

// Any number outside the gallery becomes 49 instead of the nearest end, so -3 and 80 both give
// column 8, row 0. The result is a valid index for StyleOf.
int32_t ClampStyle(int32_t n) { return n < 1 || n > 72 ? 49 : n; }

// Expects n from 1 to 72, since the column indexes kGallery unchecked. Style 45 has column 44 / 6
// = 7 and row 44 % 6 = 2, which is a half-clear fill of (0, 176, 240) without outline. Applying
// and recognising styles both use this function, so a change here affects both.
GalleryStyle StyleOf(int32_t n, bool lineFrame) {
  const GalleryColumn& c = kGallery[(n - 1) / 6];
  const int32_t width = lineFrame ? 15 : 40;
  switch ((n - 1) % 6) {
    case 0:
      return {kNone, c.fill, width, false, 255};
    case 1:
      return {c.fill, c.dark, width, false, 255};
    case 2:
      return {c.fill, kNone, width, false, 128};
    case 3:
      return {c.fill, Rgb(255, 255, 255), width, false, 255};
    case 4:
      return {c.fill, c.dark, width, true, 255};
    default:
      return {c.dark == kNone ? c.fill : c.dark, c.fill, width, false, 255};
  }
}

// applyShapeStyle writes this shadow and getShapeStyleIndex compares against it, so the two stay
// in step. Fields not assigned here are zero.
KR_FRAME_FORMAT_SHADOW GalleryShadow() {
  KR_FRAME_FORMAT_SHADOW s{};
  s.nPreset = 1;
  s.nColor = 0;
  s.nTransparency = 60;
  s.nSize = 100.0f;
  s.nBlur = 4.0f;
  s.nAngle = 45.0f;
  s.nDistance = 4.0f;
  return s;
}

bool Near(float a, float b) { return std::fabs(a - b) < 0.0001f; }

}  // namespace

// Returns 0 and changes nothing for style 0 or a frame without a format. A line frame takes just
// the column's line colour, so styles 1 to 6 look the same on it; other frames have fill, outline
// and effects replaced.
int32_t KwpFrame::applyShapeStyle(int32_t n) {
  KrShapeFormat* format = getShapeFormat();
  if (format == nullptr || n == 0) return 0;
  n = ClampStyle(n);
  if (isLine()) {
    format->m_line.m_crColor = kGallery[(n - 1) / 6].line;
    return 1;
  }
  const GalleryStyle style = StyleOf(n, false);
  format->resetParts();
  // Earlier effects are cleared before the style is written. A shadow left over from the previous
  // style would otherwise remain under a style without one, and getShapeStyleIndex would no longer
  // recognise the result.
  KrFrameSetShapeShadow(*format, nullptr);
  KrFrameSetGlow(*format, nullptr);
  KrFrameSetReflection(*format, nullptr);
  KrFillFormat& fill = format->m_fill;
  if (style.fill == kNone) {
    fill.reset(kFillNone);
  } else {
    fill.reset(kFillSolid);
    fill.setColor(style.fill);
    fill.m_nAlpha = style.alpha;
  }
  KrLineFormat& line = format->m_line;
  line.m_nWidth = style.width;
  line.m_nStyle = 1;
  if (style.outline == kNone) {
    // A zero compound value marks the missing outline; width and style are still written.
    // getShapeStyleIndex therefore tests the compound value too when it decides whether there is
    // an outline.
    line.m_nCompound = 0;
  } else {
    line.m_nCompound = 1;
    line.m_crColor = style.outline;
  }
  if (style.shadow) {
    const KR_FRAME_FORMAT_SHADOW shadow = GalleryShadow();
    KrFrameSetShapeShadow(*format, &shadow);
  }
  return 1;
}

// Finds the style by comparing the frame with all 72 candidates and returns 0 when none fits. Line
// frames and fills other than solid or none are ruled out first. A shape edited after
// applyShapeStyle, say with another outline width, is no longer a gallery style.
int32_t KwpFrame::getShapeStyleIndex() {
  KrShapeFormat* format = getShapeFormat();
  if (format == nullptr || isLine()) return 0;
  const KrFillFormat& fill = format->m_fill;
  const KrLineFormat& line = format->m_line;
  const bool filled = fill.m_nType == kFillSolid;
  if (!filled && fill.m_nType != kFillNone) return 0;
  const bool outlined = line.m_nCompound != 0 && line.m_nStyle != 0;
  KR_FRAME_FORMAT_SHADOW shadow{};
  // The transparency is compared for exact equality below, so it has to be read back as a whole
  // 60; angle, distance and blur are floats and get a small tolerance.
  KrFrameGetShapeShadow(*format, &shadow, KrPercentReading::kRounded);
  const KR_FRAME_FORMAT_SHADOW want = GalleryShadow();
  const bool shadowed = shadow.nPreset != 0;
  // The classic record of a binary document's shape keeps its own grey
  // and no blur.
  const bool package = format->m_bOoxmlSource == 1;
  const bool galleryShadow =
      shadowed && (!package || shadow.nColor == want.nColor) && shadow.nTransparency == want.nTransparency &&
      Near(shadow.nAngle, want.nAngle) && Near(shadow.nDistance, want.nDistance) &&
      (!package || Near(shadow.nBlur, want.nBlur));
  // A shadow that is not the gallery's rules out all styles: the shadowed row needs the gallery's
  // own, and the other rows need none.
  if (shadowed && !galleryShadow) return 0;
  for (int32_t n = 1; n <= 72; ++n) {
    const GalleryStyle s = StyleOf(n, false);
    if (s.shadow != shadowed) continue;
    if ((s.fill != kNone) != filled) continue;
    // Alpha is part of the match, which is what separates row 2 from the opaque rows of the same
    // colour. For an unfilled shape, colour and alpha are ignored because they are not visible.
    if (filled && ((fill.m_crColor & 0x00FFFFFFu) != s.fill || fill.m_nAlpha != s.alpha)) continue;
    if ((s.outline != kNone) != outlined) continue;
    if (outlined && ((line.m_crColor & 0x00FFFFFFu) != s.outline || line.m_nWidth != s.width))
      continue;
    return n;
  }
  return 0;
}

// ---- the graphic-attribute record ----

int32_t KwpHostBorderStyle(uint32_t lineWord) {
  // A zero second byte means no border whatever the low byte holds: 0x0005 gives 0, while 0x0105
  // gives 3.
  if (((lineWord >> 8) & 0xFFu) == 0) return 0;
  switch (lineWord & 0xFFu) {
    case 0:
      return 0;
    case 2:
    case 3:
      return 4;
    case 5:
    case 8:
      return 3;
    case 6:
    case 9:
      return 9;
    case 10:
    case 11:
      return 11;
    default:
      return 15;  // 1, 4, 7 and 12 up
  }
}

// Packs the start into the low four bits and the end into the next four: start kind 2 with end
// kind 4 gives 0x2 | 0x40 = 0x42. Kinds 2 and 3 share a bit, so they cannot be told apart
// afterwards, and an unlisted kind adds nothing.
int32_t KwpHostArrowBits(int32_t startKind, int32_t endKind) {
  auto bit = [](int32_t kind) -> int32_t {
    switch (kind) {
      case 1:
        return 0x1;
      case 2:
      case 3:
        return 0x2;
      case 4:
        return 0x4;
      case 5:
        return 0x8;
      default:
        return 0;
    }
  };
  return bit(startKind) | (bit(endKind) << 4);
}

// The preset range is 33 to 40 inclusive. The argument has no effect, and a text box without
// content gives 0.
int32_t KwpFrame::isShapeKind33to40(int32_t /*argument*/) const {
  if (m_nType != kKwpFrameTextBox || content() == nullptr) return 0;
  const int32_t kind = nb().shapePresetKind(this);
  return kind >= 33 && kind < 41 ? 1 : 0;
}

bool KwpIsShapeFrame(const KwpFrame* frame) {
  if (frame == nullptr) return false;
  if (frame->m_nType == kKwpFrameLine) return true;
  return frame->m_nType == kKwpFrameTextBox && frame->content() != nullptr &&
         nb().shapeIsLineOrConnector(frame);
}

namespace {

bool HoldsPicture(KwpFrame* frame) {
  KrShapeFormat* format = frame->getShapeFormat();
  if (format == nullptr) return false;
  // The format's own picture takes precedence. If it is there but has id 0, the answer is false
  // even when the fill has a picture.
  const KrPictureFormat* picture =
      format->m_pPicture != nullptr ? format->m_pPicture : format->m_fill.m_pPicture;
  return picture != nullptr && picture->m_nPictureId != 0;
}

// Groups show their first member's attributes (nesting bounded).
KwpFrame* AttributeFrame(KwpFrame* f) {
  // Descends until it meets a frame that is not a group, so nested groups show the innermost first
  // member. An empty group is returned itself, and the depth limit of 64 ends the walk.
  for (int depth = 0; f != nullptr && depth < 64 && f->isGroup(); ++depth) {
    KwpFrameList* members = f->memberList();
    KwpFrame* inner = members != nullptr ? members->first() : nullptr;
    if (inner == nullptr) break;
    f = inner;
  }
  return f;
}

void PutFrameAttributes(KwpFrame* frame, KrGrapAttrInfo* r) {
  KwpFrame* source = AttributeFrame(frame);
  KrShapeFormat* format = source != nullptr ? source->getShapeFormat() : nullptr;
  // Without a format nothing is written, and the line and fill fields keep the values the caller
  // passed in.
  if (format != nullptr) KwpPutLineAndFill(format->m_line, format->m_fill, r);
}

}  // namespace

void KwpPutLineAndFill(const KrLineFormat& line, const KrFillFormat& fill, KrGrapAttrInfo* r) {
  const uint32_t word = line.styleWord();
  r->nBorderStyle = KwpHostBorderStyle(word);
  r->nBorderColor = static_cast<int32_t>(line.m_crColor & 0x00FFFFFFu);
  r->nBorderWidth = line.m_nWidth;
  // A visible line of width 0 is reported as 1, so that the host does not take it for no border.
  if (r->nBorderWidth == 0 && (word & 0xFFu) != 0 && ((word >> 8) & 0xFFu) != 0)
    r->nBorderWidth = 1;
  // -1 stands for no fill, because 0 is the colour black.
  r->nFillColor =
      fill.m_nType == kFillNone ? -1 : static_cast<int32_t>(fill.m_crColor & 0x00FFFFFFu);
  r->nGradient = fill.m_nType == kFillGradient ? fill.gradientKind() : 0;
  r->nArrowType = KwpHostArrowBits(line.startKind(), line.endKind());
  r->nWidth = 0;
  r->nHeight = 0;
  r->nRate = 0;
}

void KwpPutNothingSelected(KrGrapAttrInfo* r) {
  r->nFrameByte = 0;
  r->nRotationState = 0;
  r->bRotationAllowed = 0;
  r->bReplacementAllowed = 0;
  r->bHyperlinkAllowed = 1;
  r->bMedia = 0;
}

// The order of the tests decides the kind. An embedded frame that also has the 0x80 flag stays 5,
// and a text box that holds a line is caught by the shape test as 9 before the text test could
// make it 7.
int32_t KwpHostObjectKind(KwpFrame* frame) {
  if (frame == nullptr) return 0;
  const uint8_t t = frame->m_nType;
  if (t == kKwpFrameEmbedded) return 5;
  if (t == kKwpFramePicture || (frame->m_nFlags1 & 0x80) != 0) return HoldsPicture(frame) ? 15 : 96;
  if (t == kKwpFrameTable) return 4;
  if (KwpIsShapeFrame(frame)) return 9;
  if (t == kKwpFrameBody || t == kKwpFrameTextBox || t == kKwpFrameCell || t == kKwpFrameNotes ||
      t == kKwpFrameHeader || t == kKwpFrameFooter || frame->m_nSubKind == 31 ||
      frame->m_nTextLike != 0)
    return 7;
  if (t == kKwpFrameChart) return 8;
  if (frame->isGroup() && frame->m_nGroupMarker != 0) return 19;
  return 6;
}

// Describes the selection, with a block of table cells taking precedence over selected frames.
// With kindOnly the detailed attributes are left out, but the permission fields at the end are
// still filled for a selected frame. The record is not cleared first, so a field without a source
// keeps what the caller put there.
int32_t KwpFillGrapAttrInfo(KwpDoc* doc, KrGrapAttrInfo* r, bool kindOnly) {
  if (doc == nullptr || r == nullptr) return 0;
  KwpTableSelection& cells = doc->m_tableSel;
  if (cells.hasBlock()) {
    r->eObjectType = 2;
    if (!kindOnly) {
      const std::vector<KwpObjRing*>& rings = cells.rings();
      // The first item of the first ring stands for the whole block; an empty block still reports
      // kind 2.
      KwpFrame* first =
          !rings.empty() && rings.front() != nullptr ? rings.front()->firstItem() : nullptr;
      if (first != nullptr) PutFrameAttributes(first, r);
    }
    return 1;
  }
  KwpFrame* frame = doc->m_selFrames.firstItem();
  if (frame == nullptr) {
    r->eObjectType = 0;
    if (!kindOnly) {
      // The document's drawing defaults: a thin black single line, no fill.
      const KrLineFormat line;
      const KrFillFormat fill;
      KwpPutLineAndFill(line, fill, r);
    }
    KwpPutNothingSelected(r);
    return 1;
  }
  r->eObjectType = KwpHostObjectKind(frame);
  if (!kindOnly) {
    PutFrameAttributes(frame, r);
    if (frame->m_nType == kKwpFrameTable) {
      const KwpTable* table = frame->table();
      if (table != nullptr) {
        r->nTableStyleID = table->m_nStyleId;
        r->nTableStyleOption = table->m_nStyleOptions;
      }
    }
    KrShapeFormat* format = frame->getShapeFormat();
    if (format != nullptr) {
      const KrPictureFormat* picture = format->m_pPicture;
      // Brightness and contrast come from the format's own picture; a picture in the fill does not
      // supply them.
      if (picture != nullptr) {
        r->nBright = picture->m_nBrightness;
        r->nContrast = picture->m_nContrast;
      }
      r->nTransparency = frame->getTransparency();
    }
    r->bFlip = frame->isFlippedV() ? 1 : 0;
    r->bMirror = frame->isFlippedH() ? 1 : 0;
    r->nShapeType = frame->getShapeCode();
    // Lines show their line gallery style, other shapes their shape style.
    const int32_t style =
        frame->isLine() ? frame->getLineStyleIndex() : frame->getShapeStyleIndex();
    // getLineStyleIndex can return -1 when there is no document; the host gets 0 for that as for
    // no match.
    r->nShapeStyle = style > 0 ? style : 0;
    if (format != nullptr) {
      KR_FRAME_FORMAT_SHADOW shadow{};
      KrFrameGetShapeShadow(*format, &shadow, KrPercentReading::kRounded);
      r->nShadowStyle = shadow.nPreset;
    }
  }
  // The host's frame byte names a signed field of the frame without saying
  // which one, and no frame field answers to it: 0, so an embedded object
  // is kind 5.
  r->nFrameByte = 0;
  const int32_t rotatable = frame->isRotatable() ? 1 : 0;
  r->nRotationState = rotatable;
  r->bRotationAllowed = rotatable;
  r->bReplacementAllowed = frame->acceptsPicture() ? 1 : 0;
  r->bHyperlinkAllowed =
      frame->m_nType != kKwpFrameTable && frame->m_nType != kKwpFrameCell ? 1 : 0;
  r->bMedia = frame->m_nType == kKwpFrameEmbedded ||
                      (frame->m_nType == kKwpFramePicture && frame->m_nVideoCover != 0)
                  ? 1
                  : 0;
  return 1;
}

// ---- picture value, format flags and the selected-object record ----

void KwpFrame::setPictureValue(int32_t value) {
  KrShapeFormat* format = getShapeFormat();
  if (format == nullptr) return;
  // Values outside 0 to 255 become 0. Without this check the cast would wrap, turning 300 into 44.
  if (value > 255 || value < 0) value = 0;
  format->picture()->m_nThreshold = static_cast<uint8_t>(value);
}

int32_t KwpFrame::getPictureValue() {
  KrShapeFormat* format = getShapeFormat();
  if (format == nullptr || format->m_pPicture == nullptr) return 0;
  const int32_t value = format->m_pPicture->m_nThreshold;
  // In bilevel mode the stored threshold is not returned: values below 128 report 255 and the rest
  // 50. What setPictureValue stored is therefore not what a caller reads back in that mode.
  if (format->m_pPicture->m_bBilevel != 0) return value < 128 ? 255 : 50;
  return value;
}

// Adds its bits to the caller's value and clears none, so the caller must start from a known
// value; fillObjectInfo passes a field it has just zeroed. Without a format the value stays
// unchanged.
void KwpFrame::getFormatFlags(int32_t* flags) {
  if (flags == nullptr) return;
  KrShapeFormat* format = getShapeFormat();
  if (format == nullptr) return;
  int32_t f = 0;
  if (format->m_bOoxmlSource != 0) f |= 1;
  if (format->m_bDocxSource != 0) f |= 2;
  if (format->hasShadow()) f |= 4;
  if (format->m_pGlow != nullptr) f |= 8;
  if (hasPolyPath()) f |= 16;
  if (const auto* shape = dynamic_cast<const KrShape*>(format)) {
    if (shape->m_pTextPath != nullptr) f |= 32;
  }
  *flags |= f;
}

int32_t KwpTwipsToMm(int64_t twips) {
  const int64_t n = twips * 254;
  // An inch is 1440 twips or 25.4 mm, so twips * 254 / 14400 gives millimetres. Adding or
  // subtracting half the divisor rounds to the nearest whole one on both sides of zero: 1440 gives
  // 25 and -1440 gives -25. The product is 64-bit and the result is clamped to the 32-bit range.
  const int64_t q = (n < 0 ? n - 7200 : n + 7200) / 14400;
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, q)));
}

namespace {

bool isPictureFrame(const KwpFrame* f) { return f->m_nType == kKwpFramePicture || (f->m_nFlags1 & 0x80) != 0; }

bool isTextFrameType(uint8_t t) {
  return t == kKwpFrameBody || t == kKwpFrameTextBox || t == kKwpFrameCell || t == 18 || t == 19 || t == 20;
}

}  // namespace

// Classifies by the first test that fits, so the order matters. The codes are not interchangeable
// with those of KwpHostObjectKind: an ordinary text box is 7 there but 6 here, where 7 needs sub
// kind 31.
int32_t KwpObjectInfoKind(KwpFrame* f) {
  if (f == nullptr) return 0;
  const uint8_t t = f->m_nType;
  if (t == kKwpFrameTable) return 4;
  if (KwpIsShapeFrame(f)) return 9;
  if (f->hasPolyPath()) {
    const auto* poly = dynamic_cast<const KwpPolyShape*>(f->getShapeFormat());
    // A closed path gives 15 and an open one 96; a poly frame whose format is not a KwpPolyShape
    // also gives 96.
    return poly != nullptr && poly->m_bClosed != 0 ? 15 : 96;
  }
  const KwpDoc* doc = f->getDoc() != nullptr ? f->getDoc() : KwpDoc::current();
  if (doc != nullptr && f->showsContentIcons(doc)) {
    return f->m_nPlaceholderKind == 6 || f->m_nPlaceholderKind == 14 ? 18 : 17;
  }
  if (isPictureFrame(f) && (f->m_nFlags5 & 0x08) != 0) return 17;
  if ((isTextFrameType(t) || f->m_nTextLike != 0) && !isPictureFrame(f)) return f->m_nSubKind == 31 ? 7 : 6;
  if (f->isGroup()) return f->m_nGroupMarker != 0 ? 19 : 10;
  if (t == kKwpFrameChart) return 8;
  if (t == kKwpFrameInk) return 19;
  if (isPictureFrame(f)) {
    const KrShapeFormat* format = f->getShapeFormat();
    const KrPictureFormat* picture = format != nullptr ? format->m_pPicture : nullptr;
    const KrPictureFormat* fill = format != nullptr ? format->m_fill.m_pPicture : nullptr;
    // Mode 50 in either the own picture or the fill's wins over the wrap and anchor tests that
    // follow.
    if ((picture != nullptr && picture->m_nMode == 50) || (fill != nullptr && fill->m_nMode == 50)) return 13;
    if (f->m_nWrapWord == 3) return 16;
    if (f->m_nAnchorLock != 0) return 14;
    return f->isTextBearing() ? 7 : 5;
  }
  return 6;
}

int32_t KwpFrame::fillObjectInfo(KrSelectedObjectInfo* r) {
  if (r == nullptr) return 0;
  // The options are the caller's input inside the same record, so they are saved across the
  // clearing. The zeroing also gives the flags and the animation count their starting values.
  const uint32_t options = r->nOptions;
  std::memset(r, 0, sizeof(*r));
  r->nOptions = options;
  KwpDoc* doc = getDoc() != nullptr ? getDoc() : KwpDoc::current();
  KwpPage* page = getPage();
  // Works on a normalised copy, so m_rect keeps its direction for the line ends below. Without a
  // document or a page the edges stay in document units.
  KrRect rect = m_rect;
  rect.normalize();
  KrRect device = rect;
  if (doc != nullptr && page != nullptr) nb().viewDocToScreenRect(&doc->m_view, page, &device);
  r->nLeft = device.left;
  r->nTop = device.top;
  r->nRight = device.right;
  r->nBottom = device.bottom;
  r->nKind = KwpObjectInfoKind(this);
  // The caller's 0x1000 option is passed back as a bit on top of the kind, so code that compares
  // kinds has to mask it.
  if ((options & 0x1000u) != 0) r->nKind |= 0x1000;
  getFormatFlags(&r->nFlags);
  if (KwpIsShapeFrame(this)) {
    r->bStartGlued = isStartGlued() ? 1 : 0;
    r->bEndGlued = isEndGlued() ? 1 : 0;
    // The two ends on the screen stand for the rectangle.
    KrPoint a(m_rect.left, m_rect.top), b(m_rect.right, m_rect.bottom);
    if (const auto* line = dynamic_cast<const KwpLineShape*>(KrDrawShape::ofFrame(this))) {
      // The line's points are offsets from the frame's left and top edge, so these are added to
      // get page positions.
      a = KrPoint(m_rect.left + line->m_start.x, m_rect.top + line->m_start.y);
      b = KrPoint(m_rect.left + line->m_end.x, m_rect.top + line->m_end.y);
    }
    if (doc != nullptr && page != nullptr) {
      KrRect ends(a.x, a.y, b.x, b.y);
      nb().viewDocToScreenRect(&doc->m_view, page, &ends);
      a = KrPoint(ends.left, ends.top);
      b = KrPoint(ends.right, ends.bottom);
    }
    r->nLeft = a.x;
    r->nTop = a.y;
    r->nRight = b.x;
    r->nBottom = b.y;
  }
  // The sizes come from the page rectangle, so they do not depend on the view. The subtraction is
  // done in 64 bits because the difference of two 32-bit edges may not fit in 32.
  r->nWidthMm = KwpTwipsToMm(int64_t(rect.right) - rect.left);
  r->nHeightMm = KwpTwipsToMm(int64_t(rect.bottom) - rect.top);
  r->nLeftMm = KwpTwipsToMm(rect.left);
  r->nTopMm = KwpTwipsToMm(rect.top);
  r->nRotation = NormalizeAngle360(this);
  r->nId = m_nId;
  r->nLastHandle = m_nLastHandle;
  r->bMovable = isMovable() ? 1 : 0;
  r->bRotatable = isRotatable() ? 1 : 0;
  r->bAcceptsPicture = acceptsPicture() ? 1 : 0;
  r->bHasUserText = hasUserText() ? 1 : 0;
  r->nAnchorLock = m_nAnchorLock;
  // Needs both the type and the 0x80 flag, unlike isPictureFrame, where either the picture type or
  // the flag is enough.
  r->bPictureObject = (m_nType == kKwpFramePicture || m_nType == kKwpFrameEmbedded) && (m_nFlags1 & 0x80) != 0;
  // A presentation's animations of this frame, outside the drawing and
  // dragging pointer modes.
  if (doc != nullptr && page != nullptr && doc->m_nViewKind == 3) {
    const int32_t mode = nb().viewPointerMode(&doc->m_view);
    if (mode != 6 && mode != 7 && mode != 18 && page->m_pAnimTiming != nullptr) {
      const KwpAnimTree* tree = page->m_pAnimTiming;
      const int32_t count = tree->effectCount();
      // Effects are numbered from 1. The loop also ends when the fixed array is full, so further
      // effects of the frame are dropped instead of being written past its end.
      for (int32_t n = 1; n <= count && r->nAnimationCount < kKrObjectInfoMaxAnimations; ++n) {
        const KwpAnimEffect* e = tree->effectAt(n);
        if (e == nullptr || e->frameId != m_nId) continue;
        r->animationExits[r->nAnimationCount++] = e->category == kKwpAnimExit ? 1 : 0;
      }
    }
  }
  return 1;
}

// Unlike the overload it calls, this one needs a document, because the results live in its view.
// It fills the view's single record, or appends to the list and returns 0 once the list has
// reached its limit.
int32_t KwpFrame::fillObjectInfo(bool intoList) {
  KwpDoc* doc = getDoc() != nullptr ? getDoc() : KwpDoc::current();
  if (doc == nullptr) return 0;
  KwpView& view = doc->m_view;
  if (!intoList) return fillObjectInfo(&view.selectedObjectInfo);
  if (view.objectInfoList.size() >= KwpView::kMaxObjectInfoList) return 0;
  // The entry starts zeroed, so its options are 0 and its kind comes without the 0x1000 bit. It is
  // built locally and joins the list after the fill has succeeded.
  KrSelectedObjectInfo r = {};
  if (fillObjectInfo(&r) == 0) return 0;
  view.objectInfoList.push_back(r);
  return 1;
}

// The styles and kinds a frame shows the host: the fill's transparency, the
// shape code of its preset, and which line of the line gallery its outline
// is.
//
// Line gallery: style n (1 to 24) has colour column (n - 1) / 6 (black,
// (255, 77, 90), (105, 154, 255), (134, 201, 39)) and row (n - 1) % 6: the
// width is 20 for even rows and 40 for odd ones, the end kind 1, 2 or 4 for
// row / 2 = 0, 1, 2; every style has line style 1 and end sizes 3 and 3.
#include "kwp/KwpFrameStyles.h"

#include <cmath>
#include <cstring>

#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "kwp/KrDrawShape.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpFrameList.h"
#include "kwp/KwpNeighbours.h"
#include "kwp/KwpObjRing.h"
#include "kwp/KwpPolyShape.h"
#include "kwp/KwpTable.h"

namespace {

// Asked for afresh at each use, so neighbours installed later take effect at once.
KwpNeighbours& nb() { return KwpNeighbours::current(); }

// Colours 0x00BBGGRR.
constexpr uint32_t kLineColours[4] = {0x000000, 0x5A4DFF, 0xFF9A69, 0x27C986};

// The host's codes of the text-box presets that the editing screens name.
struct PresetCode {
  int32_t preset;
  int32_t code;
};
// A preset missing here gets code 0 from getShapeCode; preset 3 is missing because its code
// depends on the frame's proportions.
constexpr PresetCode kTextBoxCodes[] = {
    {1, 201},  {2, 205},  {4, 204},  {5, 207},  {6, 208},   {7, 202},   {8, 203},
    {9, 210},  {11, 211}, {12, 504}, {13, 301}, {15, 319},  {16, 214},  {55, 320},
    {61, 601}, {62, 602}, {63, 603}, {99, 328}, {188, 513}, {326, 506},
};

}  // namespace

void KwpFrame::setTransparency(int32_t percent) {
  KrShapeFormat* format = getShapeFormat();
  if (format == nullptr) return;
  // Out-of-range values become opaque instead of being clamped to the nearer end: 150 gives 0
  // percent, alpha 255.
  if (percent > 100 || percent < 0) percent = 0;
  // Alpha runs opposite to transparency and loses its fraction: 50 percent gives 127.5, stored as
  // 127.
  format->m_fill.m_nAlpha =
      static_cast<int32_t>(255.0f - static_cast<float>(percent) / 100.0f * 255.0f);
}

int32_t KwpFrame::getTransparency() {
  KrShapeFormat* format = getShapeFormat();
  if (format == nullptr) return 0;
  const float alpha = static_cast<float>(format->m_fill.m_nAlpha);
  // The fraction is dropped here too, which makes up for the one lost in storing: alpha 127 gives
  // 50.2 and so 50 again.
  return static_cast<int32_t>((255.0f - alpha) / 255.0f * 100.0f);
}

bool KwpFrame::hasPolyPath() {
  // A poly frame counts by its type alone; the point count matters only for the two presets below.
  if (m_nType == kKwpFramePoly) return true;
  const int32_t preset = nb().shapePresetKind(this);
  if (preset != 100 && preset != 206) return false;
  // The cast of a null format gives null, so a frame without a format ends as false.
  const auto* poly = dynamic_cast<const KwpPolyShape*>(getShapeFormat());
  return poly != nullptr && poly->count() >= 2;
}

int32_t KwpFrame::getShapeCode() {
  // Tested first, so a path wins over the line and text-box codes below.
  if (hasPolyPath()) return 13;
  const int32_t preset = nb().shapePresetKind(this);
  if (isLine()) {
    // Each line preset has three successive codes, for no, one or two arrow heads: preset 34 with
    // one head gives 104 + 1 = 105. Which end carries the single head makes no difference.
    const int32_t base = preset == 32 ? 101 : preset == 34 ? 104 : preset == 38 ? 107 : 0;
    if (base == 0) return 0;
    KrShapeFormat* format = getShapeFormat();
    const int32_t heads = format == nullptr ? 0
                                            : (format->m_line.startKind() != 0 ? 1 : 0) +
                                                  (format->m_line.endKind() != 0 ? 1 : 0);
    return base + heads;
  }
  // Beyond paths and lines only text boxes have a code; a negative preset matches nothing.
  if (m_nType != kKwpFrameTextBox || preset < 0) return 0;
  if (preset == 3) {
    // A square ellipse is a circle.
    return m_rect.right - m_rect.left == m_rect.bottom - m_rect.top ? 206 : 209;
  }
  for (const PresetCode& p : kTextBoxCodes) {
    if (p.preset == preset) return p.code;
  }
  return 0;
}

int32_t KwpFrame::getLineStyleIndex() {
  // The gallery belongs to the document's view: the frame's document, or
  // the current one for a frame not yet placed.
  if (getDoc() == nullptr && KwpDoc::current() == nullptr) return -1;
  // From here on 0 means that the line is not a gallery style; a match gives 1 to 24, and -1 is
  // kept for the case without a document.
  KrShapeFormat* format = getShapeFormat();
  if (format == nullptr) return 0;
  const KrLineFormat& line = format->m_line;
  if (line.m_nStyle != 1 || line.startSize() != 3 || line.endSize() != 3) return 0;
  int32_t column = -1;
  for (int32_t c = 0; c < 4; ++c) {
    // The top byte is masked off, so only the colour itself has to match.
    if ((line.m_crColor & 0x00FFFFFFu) == kLineColours[c]) column = c;
  }
  if (column < 0) return 0;
  const int32_t kind = line.endKind();
  // Turns the end kind into the row pair; kind 3 and the rest have no place in the gallery.
  const int32_t pair = kind == 1 ? 0 : kind == 2 ? 1 : kind == 4 ? 2 : -1;
  if (pair < 0 || (line.m_nWidth != 20 && line.m_nWidth != 40)) return 0;
  const int32_t row = pair * 2 + (line.m_nWidth == 40 ? 1 : 0);
  // Colour 0xFF9A69 (column 2) with end kind 2 and width 40 (row 3) gives 2 * 6 + 3 + 1 = 16.
  return column * 6 + row + 1;
}

// ---- the graphic-attribute record ----

int32_t KwpHostBorderStyle(uint32_t lineWord) {
  // The second byte must be non-zero for a border to show at all; only then does the low byte
  // choose the style. 0x0103 gives 4, while 0x0003 gives 0.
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

// Kinds 2 and 3 share a bit, so the host cannot tell them apart.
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
  // Start in the low four bits, end in the next four: start kind 2 and end kind 4 give 0x02 | 0x40
  // = 0x42.
  return bit(startKind) | (bit(endKind) << 4);
}

bool KwpIsShapeFrame(const KwpFrame* frame) {
  if (frame == nullptr) return false;
  if (frame->m_nType == kKwpFrameLine) return true;
  // The content is checked before the neighbour is asked, so a text box without content is never
  // passed on.
  return frame->m_nType == kKwpFrameTextBox && frame->content() != nullptr &&
         nb().shapeIsLineOrConnector(frame);
}

namespace {

bool HoldsPicture(KwpFrame* frame) {
  KrShapeFormat* format = frame->getShapeFormat();
  if (format == nullptr) return false;
  // The format's own picture takes precedence; if it has id 0, the fill's picture is not tried.
  const KrPictureFormat* picture =
      format->m_pPicture != nullptr ? format->m_pPicture : format->m_fill.m_pPicture;
  return picture != nullptr && picture->m_nPictureId != 0;
}

// Groups show their first member's attributes (nesting bounded).
KwpFrame* AttributeFrame(KwpFrame* f) {
  // An empty group ends the descent and stands for itself; after 64 levels the group reached so
  // far is used.
  for (int depth = 0; f != nullptr && depth < 64 && f->isGroup(); ++depth) {
    KwpFrameList* members = f->memberList();
    KwpFrame* inner = members != nullptr ? members->first() : nullptr;
    if (inner == nullptr) break;
    f = inner;
  }
  return f;
}

void PutLineAndFill(const KrLineFormat& line, const KrFillFormat& fill, KrGrapAttrInfo* r) {
  const uint32_t word = line.styleWord();
  r->nBorderStyle = KwpHostBorderStyle(word);
  r->nBorderColor = static_cast<int32_t>(line.m_crColor & 0x00FFFFFFu);
  r->nBorderWidth = line.m_nWidth;
  // A visible line of width 0 is reported as 1, so that the host does not take it for no border.
  if (r->nBorderWidth == 0 && (word & 0xFFu) != 0 && ((word >> 8) & 0xFFu) != 0)
    r->nBorderWidth = 1;
  // -1 stands for no fill, since 0 is already black.
  r->nFillColor =
      fill.m_nType == kFillNone ? -1 : static_cast<int32_t>(fill.m_crColor & 0x00FFFFFFu);
  r->nGradient = fill.m_nType == kFillGradient ? fill.gradientKind() : 0;
  r->nArrowType = KwpHostArrowBits(line.startKind(), line.endKind());
  r->nWidth = 0;
  r->nHeight = 0;
  r->nRate = 0;
}

void PutFrameAttributes(KwpFrame* frame, KrGrapAttrInfo* r) {
  KwpFrame* source = AttributeFrame(frame);
  KrShapeFormat* format = source != nullptr ? source->getShapeFormat() : nullptr;
  // Without a source or format the record's line and fill fields keep what the caller put there.
  if (format != nullptr) PutLineAndFill(format->m_line, format->m_fill, r);
}

}  // namespace

// The first matching test decides, so the order matters: a frame can meet several of these
// conditions.
int32_t KwpHostObjectKind(KwpFrame* frame) {
  if (frame == nullptr) return 0;
  const uint8_t t = frame->m_nType;
  if (t == kKwpFrameEmbedded) return 5;
  // A set flag 0x80 makes any frame but an embedded one count as a picture; 96 tells the host that
  // no picture id is set yet.
  if (t == kKwpFramePicture || (frame->m_nFlags1 & 0x80) != 0) return HoldsPicture(frame) ? 15 : 96;
  if (t == kKwpFrameTable) return 4;
  // Must come before the text test, or a text box that is a line or connector would be reported as
  // 7.
  if (KwpIsShapeFrame(frame)) return 9;
  if (t == kKwpFrameBody || t == kKwpFrameTextBox || t == kKwpFrameCell || t == kKwpFrameNotes ||
      t == kKwpFrameHeader || t == kKwpFrameFooter || frame->m_nSubKind == 31 ||
      frame->m_nTextLike != 0)
    return 7;
  if (t == kKwpFrameChart) return 8;
  // A group without the marker falls through to 6.
  if (frame->isGroup() && frame->m_nGroupMarker != 0) return 19;
  return 6;
}

int32_t KwpFillGrapAttrInfo(KwpDoc* doc, KrGrapAttrInfo* r, bool kindOnly) {
  // A missing document or record is the only case answered with 0; an empty selection still fills
  // the record and gives 1.
  if (doc == nullptr || r == nullptr) return 0;
  KwpTableSelection& cells = doc->m_tableSel;
  // A cell block wins over selected frames. It sets the kind and, unless kindOnly, the first
  // cell's line and fill; the permission fields below are not written.
  if (cells.hasBlock()) {
    r->eObjectType = 2;
    if (!kindOnly) {
      const std::vector<KwpObjRing*>& rings = cells.rings();
      KwpFrame* first =
          !rings.empty() && rings.front() != nullptr ? rings.front()->firstItem() : nullptr;
      if (first != nullptr) PutFrameAttributes(first, r);
    }
    return 1;
  }
  KwpFrame* frame = doc->m_selFrames.firstItem();
  // With nothing selected the record still gets usable values, so the host can show the defaults.
  if (frame == nullptr) {
    r->eObjectType = 0;
    if (!kindOnly) {
      // The document's drawing defaults: a thin black single line, no fill.
      const KrLineFormat line;
      const KrFillFormat fill;
      PutLineAndFill(line, fill, r);
    }
    r->nFrameByte = 0;
    r->nRotationState = 0;
    r->bRotationAllowed = 0;
    r->bReplacementAllowed = 0;
    r->bHyperlinkAllowed = 1;
    r->bMedia = 0;
    return 1;
  }
  r->eObjectType = KwpHostObjectKind(frame);
  // kindOnly skips the attributes alone; the rotation, replacement, hyperlink and media fields
  // after this block are filled either way.
  if (!kindOnly) {
    PutFrameAttributes(frame, r);
    if (frame->m_nType == kKwpFrameTable) {
      const KwpTable* table = frame->table();
      if (table != nullptr) {
        r->nTableStyleID = table->m_nStyleId;
        r->nTableStyleOption = table->m_nStyleOptions;
      }
    }
    // This is the frame's own format, whereas PutFrameAttributes takes a group's line and fill
    // from its first member.
    KrShapeFormat* format = frame->getShapeFormat();
    if (format != nullptr) {
      const KrPictureFormat* picture = format->m_pPicture;
      // Without a picture, brightness and contrast keep the caller's values.
      if (picture != nullptr) {
        r->nBright = picture->m_nBrightness;
        r->nContrast = picture->m_nContrast;
      }
      r->nTransparency = frame->getTransparency();
    }
    r->bFlip = frame->isFlippedV() ? 1 : 0;
    r->bMirror = frame->isFlippedH() ? 1 : 0;
    r->nShapeType = frame->getShapeCode();
    // Both -1 and 0 reach the host as 0, no gallery style.
    r->nShapeStyle = frame->getLineStyleIndex() > 0 ? frame->getLineStyleIndex() : 0;
  }
  // No frame field stands behind the host's frame byte yet: it stays 0.
  r->nFrameByte = 0;
  const int32_t rotatable = frame->isRotatable() ? 1 : 0;
  r->nRotationState = rotatable;
  r->bRotationAllowed = rotatable;
  r->bReplacementAllowed = frame->acceptsPicture() ? 1 : 0;
  // The condition covers both comparisons: 0 for a table or a cell, 1 for the rest.
  r->bHyperlinkAllowed =
      frame->m_nType != kKwpFrameTable && frame->m_nType != kKwpFrameCell ? 1 : 0;
  r->bMedia = frame->m_nType == kKwpFrameEmbedded ||
                      (frame->m_nType == kKwpFramePicture && frame->m_nVideoCover != 0)
                  ? 1
                  : 0;
  return 1;
}

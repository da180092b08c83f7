// Slide placeholders: when a placeholder frame counts as empty, its prompt
// ("Double tap to add title" and its siblings), the light outline that
// marks it in the editing view and the icons of empty content placeholders.
//
// The prompt is painted over the placeholder's empty first line instead of
// being put into the line as text: the document's text never holds it, so
// saving, counting, finding and undo never meet it, and the next paint
// (the user typed, the show started) simply does not paint it again.
#include <cstdint>
#include <cstring>

#include "common/text/KrString.h"
#include "common/text/KrUtf8.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "image/KrDib.h"
#include "kwp/records/KrViewport.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/base/KwpPaintViewport_p.h"
#include "kwp/slides/KwpSlidePlaceholder.h"
#include "kwp/model/caret/KwpView.h"

namespace {

KwpNeighbours& nb() { return KwpNeighbours::current(); }

KwpPromptStringFn g_pPromptSource = nullptr;

constexpr uint32_t kSourceCopy = 0x00CC0020;
// Room the host's prompt strings get (UTF-16 units, the end included).
constexpr int32_t kPromptCapacity = 50;

bool isLocked(const KwpDoc* doc) { return (doc->m_flags[1] & 0x08) != 0; }

bool isContentKind(int32_t k) { return k == 6 || k == 14; }
bool isTextKind(int32_t k) { return (k >= 2 && k <= 5) || k == 12 || k == 13; }
bool hasPromptBit(const KwpFrame* f) { return (f->m_nFlags5 & 0x08) != 0; }

// The frame's text has exactly one line and that line holds `count`
// characters at most (`exact`: exactly `count`).
bool singleLineHolding(const KwpFrame* f, int32_t count, bool exact) {
  if (f->content() == nullptr) return false;
  const KwpLine* first = KwpFrame::firstLine(f);
  if (first == nullptr || KwpFrame::lastLine(f) != first) return false;
  const int32_t n = first->getCount();
  return exact ? n == count : n <= count;
}

// The text counts as empty: no content or no first line, or one line with
// fewer than two characters.
bool textIsEmpty(const KwpFrame* f) {
  if (f->content() == nullptr || KwpFrame::firstLine(f) == nullptr) return true;
  return singleLineHolding(f, 1, false);
}

// A frame painted as a layer member whose saved layout byte is clear.
bool insideBareLayer(const KwpFrame* f) { return f->m_layoutFlags[1] != 0 && f->m_layoutFlags[2] == 0; }

// The frame the user is editing: the caret's frame while the caret is in it.
bool isBeingEdited(const KwpFrame* f, const KwpDoc* doc) {
  return doc->m_caret.frame == f && doc->m_caret.caretLine != nullptr;
}

// The show (its state byte) or a view drawing as the show does (pointer
// mode 15): prompts and their marks belong to the editing view only. Pages
// painted for output are kept free of them by the output mode.
bool viewRendersImage(KwpView* view) {
  return nb().viewPointerMode(view) == 15 || nb().viewStateByte(view) != 0;
}

class RotationScope {
 public:
  RotationScope(KrPainter* painter, int32_t angle) : m_pPainter(painter) {
    m_nSaved = painter->m_nRotation;
    painter->m_nRotation = static_cast<int16_t>(angle % 360);
  }
  ~RotationScope() { m_pPainter->m_nRotation = m_nSaved; }
  RotationScope(const RotationScope&) = delete;
  RotationScope& operator=(const RotationScope&) = delete;

 private:
  KrPainter* m_pPainter;
  int16_t m_nSaved;
};

int32_t dibSize(const KrDib* dib, bool height) {
  int32_t w = 0, h = 0;
  if (dib != nullptr) dib->size(&w, &h);
  return height ? h : w;
}

struct BuiltInPrompt {
  int32_t resourceId;
  const char* text;
};

// The resource id and English text of a kind's prompt; null text for none.
BuiltInPrompt promptOf(int32_t kind) {
  switch (kind) {
    case 2:
    case 4:
    case 12:
      return {1, "Double tap to add title"};
    case 5:
      return {2, "Double tap to add subtitle"};
    case 3:
    case 13:
    case 6:
    case 14:
      return {3, "Double tap to add text"};
    default:
      return {0, nullptr};
  }
}

}  // namespace

void KwpSetPromptStringSource(KwpPromptStringFn source) { g_pPromptSource = source; }

bool KwpFrame::placeholderPrompt(int32_t kind, KrString* out) {
  if (out == nullptr) return false;
  const BuiltInPrompt p = promptOf(kind);
  if (p.text == nullptr) return false;
  uint16_t units[kPromptCapacity];
  int32_t length = 0;
  if (g_pPromptSource != nullptr) length = g_pPromptSource(p.resourceId, units, kPromptCapacity);
  if (length >= 1) {
    if (length > kPromptCapacity) length = kPromptCapacity;
  } else {
    length = KrUtf8ToWide(reinterpret_cast<const uint8_t*>(p.text),
                          static_cast<int32_t>(std::strlen(p.text)), units, kPromptCapacity);
    if (length < 0) length = 0;
  }
  KrString text;
  for (int32_t i = 0; i < length && units[i] != 0; ++i) text += KrChar(units[i]);
  *out = text;
  return true;
}

bool KwpFrame::isPlaceholderEmpty() const {
  const int32_t k = m_nPlaceholderKind;
  if (k == 11) return hasPromptBit(this);
  if (isTextKind(k)) return textIsEmpty(this);
  if (isContentKind(k)) return hasPromptBit(this) && textIsEmpty(this);
  return false;
}

bool KwpFrame::showsPrompt(const KwpDoc* doc, bool checkEditing) const {
  if (doc == nullptr || insideBareLayer(this)) return false;
  const int32_t k = m_nPlaceholderKind;
  if (isContentKind(k) && !hasPromptBit(this)) return false;
  if (!isContentKind(k) && !isTextKind(k)) return false;
  if (m_nAnchorLock != 0) return false;
  if (checkEditing && isBeingEdited(this, doc)) return false;
  // Only the paragraph end: an empty line or any typed character ends it.
  return singleLineHolding(this, 1, true);
}

bool KwpFrame::hasUserText() const { return !showsPrompt(KwpDoc::current(), true); }

bool KwpFrame::showsContentIcons(const KwpDoc* doc) const {
  const int32_t k = m_nPlaceholderKind;
  if (k == 11) return hasPromptBit(this);
  if (!isContentKind(k) || doc == nullptr) return false;
  if (insideBareLayer(this) || m_nAnchorLock != 0 || (m_nFlags6 & 0x02) != 0) return false;
  if (isBeingEdited(this, doc) || linkedText() == nullptr) return false;
  return hasPromptBit(this) && singleLineHolding(this, 1, true);
}

int32_t KwpFrame::insertPrompt(KwpView* view, KrPainter* painter, const KwpDoc* doc,
                               const KrRect* /*clip*/) {
  if (doc == nullptr || painter == nullptr || doc->m_nViewKind != 3 || isLocked(doc) ||
      nb().envOutputMode() == 1) {
    return 0;
  }
  if (!showsPrompt(doc, true)) return 0;
  if (viewRendersImage(view)) return 1;
  KrString prompt;
  if (!placeholderPrompt(m_nPlaceholderKind, &prompt)) return 0;
  KwpLine* first = firstLine(this);
  if (first == nullptr) return 0;
  KrRect insets;
  getTextArea(&insets);
  KrRect area(m_rect.left + insets.left, m_rect.top + insets.top, m_rect.right - insets.right,
              m_rect.bottom - insets.bottom);
  if (area.right < area.left) area.right = area.left;
  if (area.bottom < area.top) area.bottom = area.top;
  if (const KrViewport* vp = KwpPaintViewport()) vp->rectToDevice(&area, true);
  RotationScope rotation(painter, NormalizeAngle360(this));
  KrRect line = area;
  // The first line's band: its own height where layout placed it.
  const int32_t height = first->m_nTop != kKwpLineUnplaced ? nb().layoutLineHeight(first) : 0;
  if (height > 0) {
    KrRect band(0, 0, 0, height);
    if (const KrViewport* vp = KwpPaintViewport()) vp->rectToDevice(&band, false);
    if (band.bottom - band.top > 0 && band.bottom - band.top < area.bottom - area.top) {
      line.bottom = line.top + (band.bottom - band.top);
    }
  }
  // The prompt takes the size and colour of the line's paragraph end, as
  // text typed there would.
  const KwpChar* end = first->getFirst();
  const KwpCharProps& props = doc->m_charProps.recordAt(end != nullptr ? end->propIndex : 0);
  nb().drawCentredText(painter, line, prompt, props.size, props.textColour & 0x00FFFFFF);
  m_nFlags6 = static_cast<uint8_t>(m_nFlags6 | 0x02);
  return 1;
}

void KwpFrame::drawPlaceholderOutline(KwpView* view, KrPainter* painter, const KrRect* /*clip*/,
                                      const KrRect& rect, bool keepAngle) {
  const KwpDoc* doc = KwpDoc::current();
  if (painter == nullptr || doc == nullptr) return;
  if ((m_nFlags4 & 0x20) != 0 || isLocked(doc) || nb().envOutputMode() != 0) return;
  if (viewRendersImage(view) || (doc->m_flags[0] & 0x02) != 0) return;
  if (m_pPage == nullptr || m_pPage->getOwner() == &doc->m_printPages) return;
  if (m_nType != kKwpFrameTextBox && m_nType != kKwpFramePicture) return;
  if (!isPlaceholderEmpty()) {
    // A filled placeholder keeps its outline only while the user works in
    // it and only when its own shape draws no border.
    if (!nb().hasShapeFormat(this)) return;
    const int32_t preset = nb().shapePresetKind(this);
    if ((preset != 1 && preset != 202) || nb().shapeOutlineDrawn(this)) return;
    const bool current = doc->m_caret.frame == this || doc->m_selFrames.firstItem() == this;
    if (!current) return;
  }
  const int16_t savedAngle = painter->m_nRotation;
  if (!keepAngle) painter->m_nRotation = static_cast<int16_t>(NormalizeAngle360(this));
  KrPen pen(1, 2, 230, 230, 230);
  KrPen* old = painter->selectPen(&pen);
  painter->frameRect(rect.left, rect.top, rect.right, rect.bottom);
  painter->selectPen(old);
  painter->m_nRotation = savedAngle;
}

int32_t KwpFrame::drawPlaceholderIcons(KwpView* view, KrPainter* painter, const KwpDoc* doc,
                                       const KrRect* /*clip*/, bool useRenderScale) {
  if (painter == nullptr || !showsContentIcons(doc)) return 0;
  if (viewRendersImage(view)) return 1;
  RotationScope rotation(painter, NormalizeAngle360(this));
  KrRect dev;
  getDeviceRect(&dev);
  if (dev.right < 0 || dev.bottom < 0) return 1;
  const double cx = (dev.left + dev.right) / 2.0;
  const double cy = (dev.top + dev.bottom) / 2.0;
  const float zoomFactor = nb().viewZoomFactor(view);
  double s = zoomFactor != 0.0f ? zoomFactor / 2.0 : 1.0;
  if (useRenderScale && m_fRenderScale > 0.0f) s *= m_fRenderScale;
  struct Place {
    int32_t picture;  // 0..3: A..D
    double dx, dy;
  };
  static const Place kPptPair[] = {{0, -65, -25}, {1, 14, -25}};
  static const Place kSquare[] = {{0, -65, -66}, {1, 14, -66}, {2, -65, 13}, {3, 14, 13}};
  static const Place kSingle[] = {{0, -26, -26}};
  const Place* places = kSingle;
  int32_t count = 1;
  if (isContentKind(m_nPlaceholderKind)) {
    if (doc->m_nDocType == kKwpDocPpt) {
      places = kPptPair;
      count = 2;
    } else {
      places = kSquare;
      count = 4;
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    KrDib* picture = nb().embeddedImage(3 + places[i].picture);
    if (picture == nullptr) continue;
    const int32_t w = dibSize(picture, false), h = dibSize(picture, true);
    const int32_t x = static_cast<int32_t>(cx + places[i].dx * s);
    const int32_t y = static_cast<int32_t>(cy + places[i].dy * s);
    painter->stretchImage(x, y, static_cast<int32_t>(w * s), static_cast<int32_t>(h * s), picture,
                          0, 0, w, h, kSourceCopy, nullptr);
  }
  return 1;
}

int32_t KwpFrame::drawPlaceholderIconsIfShown(KwpView* view, KrPainter* painter,
                                              const KwpDoc* doc, const KrRect* clip,
                                              bool useRenderScale) {
  if (doc == nullptr || doc->m_nViewKind != 3 || isLocked(doc) || nb().envOutputMode() == 1) {
    return 0;
  }
  return drawPlaceholderIcons(view, painter, doc, clip, useRenderScale);
}

/*
 * Places a line below its predecessor and uses that rule to slide the following lines by one
 * common distance while their breaks stay valid. The distance is found once, from the first
 * following line, then applied line by line until one needs a real layout. That line goes back to
 * the caller, and the lines before it have already been moved and marked. A separate step
 * stretches a measured extent over floating frames anchored in a run of lines.
 */
#include "kwp/layout/KwpLineShift.h"

#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "kwp/model/document/KwpWrapRectList.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpLineState.h"

namespace KwpLayout {

namespace {

// Needs a document; the callers here check for one or fall back to the current one first.
const KwpParaProps& paraOf(KwpDoc* doc, const KwpLine* line) {
  return doc->m_paraProps.getAt(line->m_nParaIndex);
}

// The break kind of a line that ends with a break character; 0 otherwise.
uint8_t breakKindOf(KwpDoc* doc, const KwpLine* line) {
  const KwpChar* last = line->getLast();
  if (last == nullptr || last->code != 10) return 0;
  const KwpCharProps& r = KwpChar::recordIn(&doc->m_charProps, last->propIndex);
  return r.kind == kKwpCharText ? r.kindFlags : 0;
}

bool pageHasWrap(KwpPage* page) {
  KwpWrapRectList* list = page != nullptr ? page->wrapRects() : nullptr;
  return list != nullptr && list->count() > 0;
}

// Lines that may simply move: laid out, not pending, anchoring nothing.
bool movable(const KwpLine* l) {
  return KwpLineState::laidOut(l) && !KwpLineState::pending(l) && !KwpLineState::holdsAnchor(l);
}

// A frame 5000 high with insets of 100 and 150 leaves 4750. It bounds both the shifting and the
// object extent.
int32_t textHeight(KwpFrame* frame) {
  int32_t ml, mt, mr, mb;
  frameTextMargins(frame, &ml, &mt, &mr, &mb);
  return frame->m_rect.bottom - frame->m_rect.top - mt - mb;
}

}  // namespace

int32_t lineTopAfter(KwpPage* /*page*/, KwpFrame* frame, KwpLine* line) {
  if (frame == nullptr || line == nullptr) return 0;
  KwpDoc* doc = frame->getDoc();
  if (doc == nullptr) doc = KwpDoc::current();
  KwpLinkedText* list = frame->linkedText();
  KwpLine* prev = list != nullptr ? list->prevInList(line) : nullptr;
  if (doc == nullptr || prev == nullptr) {
    int32_t ml, mt, mr, mb;
    frameTextMargins(frame, &ml, &mt, &mr, &mb);
    return mt;
  }
  // The same rule as the line placement of the typesetter, so that a shifted
  // line lands where laying it out again would put it.
  return lineTopBelow(doc, prev, paraOf(doc, line));
}

// Answers a top edge, not a baseline; the caller adds the line's upper extent. Both doc and prev
// must be non-null.
int32_t lineTopBelow(KwpDoc* doc, const KwpLine* prev, const KwpParaProps& cur) {
  int32_t t = prev->m_nTop + prev->m_nExtentB +
              getLineSpacing(doc, const_cast<KwpLine*>(prev), false, true);
  if (prev->isParaEnd()) {
    const KwpParaProps& before = paraOf(doc, prev);
    if (KwpLayoutDocState::wordLayout(doc) && cur.spaceBefore > 0 && before.spaceAfter > 0) {
      // The spacing above already holds prev's space after, so only the excess is added and the
      // larger one wins. With 120 after and 200 before, 80 more makes 200; other layouts add both
      // and get 320.
      if (cur.spaceBefore > before.spaceAfter) t += cur.spaceBefore - before.spaceAfter;
    } else {
      t += cur.spaceBefore;
    }
    const bool a = (before.borderSides & 0xFF) != 0;
    const bool b = (cur.borderSides & 0xFF) != 0;
    // Border space is due only where a bordered and an unbordered paragraph meet, and the bordered
    // one supplies it.
    if (a != b) t += a ? before.borderSpace : cur.borderSpace;
  }
  return t;
}

KwpLine* shiftFollowingLines(KwpLine* line) {
  if (line == nullptr) return nullptr;
  KwpLinkedText* list = line->m_pOwner;
  KwpFrame* frame = list != nullptr ? list->ownerFrame() : nullptr;
  KwpLine* first = list != nullptr ? list->nextInList(line) : nullptr;
  // Nothing follows in this frame, so the next line in the flow is handed over for layout.
  if (frame == nullptr || first == nullptr) return line->nextInFlow();
  if (!movable(first)) return first;
  KwpDoc* doc = frame->getDoc();
  if (doc == nullptr) doc = KwpDoc::current();
  if (doc == nullptr) return first;
  KwpPage* page = frame->storedPage();
  // Wrap areas can change a body line's width with its height on the page, so its old breaks
  // cannot be relied on.
  if (frame->m_nType == kKwpFrameBody && pageHasWrap(page)) return first;
  // Converts the new top to a baseline before comparing. A top of 1100 and an upper extent of 200
  // give 1300; against a stored 1240, the lines move down by 60.
  int32_t delta = lineTopAfter(page, frame, first) + first->m_nExtentA - first->m_nTop;
  // Nothing moved: the following lines are where they were.
  if (delta == 0) return first;
  const int32_t limit = textHeight(frame);
  KwpLine* prev = line;
  KwpLine* l = first;
  while (l != nullptr && movable(l)) {
    if (l->getFlag(kKwpLineHasNoteRefs) != 0) return l;
    if ((breakKindOf(doc, l) & 0x06) != 0) return l;
    // The last line of the list is laid out again: it may have to flow on.
    if (list->nextInList(l) == nullptr) return l;
    int32_t position = l->m_nTop + delta;
    // A line that would pass the limit keeps its old position and goes to the caller.
    if (position + l->m_nExtentB > limit) return l;
    // Keeps baselines in order when the shift is upwards.
    if (position < prev->m_nTop) return l;
    l->m_nTop = position;
    KwpLineState::setPending(l, false);
    KwpLineState::set(l, KwpLineState::kMoved, true);
    prev = l;
    l = list->nextInList(l);
  }
  return l;
}

void extentWithLineObjects(KwpDoc* doc, KwpFrame* frame, KwpLine* first, KwpLine* last, int32_t top,
                           int32_t* extent) {
  if (doc == nullptr || frame == nullptr || first == nullptr || extent == nullptr) return;
  if (frame->m_nVertical != 0) return;
  KwpLinkedText* list = frame->linkedText();
  if (list == nullptr || first->m_pOwner != list) return;
  for (KwpLine* l = first; l != nullptr; l = list->nextInList(l)) {
    if (KwpLineState::holdsAnchor(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        if (KwpChar::recordIn(&doc->m_charProps, c->propIndex).kind != kKwpCharObject) continue;
        KwpFrame* f = doc->findFrameById(c->code);
        // Inline objects already count in their line's extent, and the frame being measured must
        // not count itself.
        if (f == nullptr || f == frame || f->isInline() || f->m_nType == kKwpFrameInk) continue;
        if (f->m_nVAnchor != 2 && f->m_nVAnchor != 3) continue;
        // Measured from the line's top edge. With a baseline of 1000, upper extent 200, offset
        // 100, height 1500 and top 300, the reach is 800 + 100 + 1500 - 300 = 2100.
        int32_t reach = l->m_nTop - l->m_nExtentA + f->m_nAnchorOffsetY +
                        (f->m_rect.bottom - f->m_rect.top) - top;
        if (reach > *extent) *extent = reach;
      }
    }
    // Tested after the line is handled, so last is included; a null last runs to the end of the
    // list.
    if (l == last) break;
  }
  // The cap also applies to the extent passed in, so the result can be smaller than it was.
  int32_t cap = textHeight(frame);
  if (*extent > cap) *extent = cap;
}

}  // namespace KwpLayout

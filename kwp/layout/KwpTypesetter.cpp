#include "kwp/layout/KwpTypesetter.h"

#include <algorithm>
#include <cmath>

#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/layout/KwpBreakMarks.h"
#include "kwp/layout/KwpFontExtents.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/layout/KwpLayoutSeams.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/layout/KwpLineShift.h"
#include "kwp/layout/KwpNotes.h"
#include "kwp/layout/KwpWrap.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpWrapRectList.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"

namespace {

const KwpCharProps& recordOf(const KwpDoc* doc, const KwpChar* c) {
  return KwpChar::recordIn(doc != nullptr ? &doc->m_charProps : nullptr, c->propIndex);
}

// The frame's vertical text alignment (0 top, 1 centre, 2 bottom).
int32_t verticalAlignOf(const KwpFrame* f) { return f->verticalAlignment(); }

// The frame carries the spacing flag of the fit test (text may grow).
bool hasSpacingFlag(const KwpFrame* f) { return (f->m_nFlags3 & 0x10) != 0; }

// A frame whose text area has no bottom: reflow body frames, and a slide's
// text boxes that do not grow with their text, whose text shows past the
// box where it does not fit (the slide builder places it by the box's
// anchor once laid out).
bool isUnbounded(const KwpDoc* doc, const KwpFrame* f) {
  if (f->m_nType == kKwpFrameTextBox && doc->isPresentation() && !hasSpacingFlag(f)) return true;
  return KwpLayoutDocState::reflow(doc) && f->m_nType == kKwpFrameBody;
}

// The frame's rectangle turned by its rotation about its centre (its
// bounding box).
KrRect turnedBox(const KwpFrame* f) {
  KrRect r = f->m_rect;
  const int32_t angle = NormalizeAngle360(f);
  if (angle == 0 || angle == 180) return r;
  const double rad = angle * 3.14159265358979323846 / 180.0;
  const double c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
  const double w = static_cast<double>(r.right) - r.left, h = static_cast<double>(r.bottom) - r.top;
  const double cx = (static_cast<double>(r.left) + r.right) / 2.0;
  const double cy = (static_cast<double>(r.top) + r.bottom) / 2.0;
  const double bw = (w * c + h * s) / 2.0, bh = (w * s + h * c) / 2.0;
  return KrRect(
      static_cast<int32_t>(std::lround(cx - bw)), static_cast<int32_t>(std::lround(cy - bh)),
      static_cast<int32_t>(std::lround(cx + bw)), static_cast<int32_t>(std::lround(cy + bh)));
}

int32_t frameHeight(const KwpFrame* f) {
  int32_t h = f->m_rect.bottom - f->m_rect.top;
  return h < 0 ? -h : h;
}

int32_t frameWidth(const KwpFrame* f) {
  int32_t w = f->m_rect.right - f->m_rect.left;
  return w < 0 ? -w : w;
}

}  // namespace

KwpTypesetter::KwpTypesetter() { reset(); }

KwpTypesetter::~KwpTypesetter() {
  advances.resize(0);
  spacing.resize(0);
  heights.resize(0);
  positions.resize(0);
  segmentStarts.resize(0);
  shapedCodes.resize(0);
  inlineObjects.resize(0);
  wordStarts.resize(0);
}

void KwpTypesetter::reset() {
  textRect = KrRect();
  xStart = availWidth = top = availHeight = lineHeight = extraHeight = 0;
  vertical = direction = overlap = 0;
  minHeight = maxHeight = objectHeight = equationDescent = 0;
  segmentCount = currentSegment = 0;
  snapPosition = snapExtent = snapCount = snapNextCount = 0;
  snapParaEnd = false;
  firstNoteRef = lastNoteRef = prevNoteRef = noteExtent = 0;
  hasInlineTable = tableMoved = continuedTable = wrappingBreak = breakHandled = frameGrown = 0;
  tableRetry = 1;
}

bool KwpTypesetter::isBodyFrame() const {
  return frame != nullptr && frame->m_nType == kKwpFrameBody;
}

bool KwpTypesetter::isCellFrame() const {
  return frame != nullptr && frame->m_nType == kKwpFrameCell;
}

bool KwpTypesetter::cellCannotGrow() const {
  if (!isCellFrame() || frame->m_pCell == nullptr) return false;
  return !KwpTable::canCellGrow(frame->m_pCell->getTable(), frame->m_pCell);
}

KwpLine* KwpTypesetter::previousLine() const {
  return line != nullptr ? line->prevInFlow() : nullptr;
}

KwpLine* KwpTypesetter::followingLine() const {
  return line != nullptr ? line->nextInFlow() : nullptr;
}

void KwpTypesetter::publishHeights() {
  if (minHeight < 1) minHeight = 1;
  lineHeight = maxHeight != 0 ? maxHeight : minHeight;
  extraHeight = objectHeight - lineHeight;
  if (extraHeight < equationDescent) extraHeight = equationDescent;
  if (extraHeight < 0) extraHeight = 0;
}

bool KwpTypesetter::bind(KwpDoc* d, KwpPage* p, KwpFrame* f, KwpLine* l) {
  if (d == nullptr || p == nullptr || f == nullptr || l == nullptr) return false;
  if (l->cells() == nullptr || l->getCount() == 0) return false;
  doc = d;
  page = p;
  frame = f;
  line = l;
  lineList = f->linkedText();
  if (lineList == nullptr) return false;
  KwpLine* prevInList = lineList->prevInList(l);
  if (prevInList != nullptr && KwpLineState::unplaced(prevInList)) {
    KwpLayout::unplaceRest(d, f, l);
    return false;
  }
  KwpLine* prev = l->prevInFlow();
  if (prev != nullptr && !KwpLineState::unplaced(prev) && !KwpLineState::pending(prev) &&
      !prev->isParaEnd()) {
    // A continuation line belongs to its paragraph, whatever an edit left.
    l->m_nParaIndex = prev->m_nParaIndex;
    l->m_nNumberingId = prev->m_nNumberingId;
  }
  chars = l->cells();
  charPool = &d->m_charProps;
  paraProps = &d->m_paraProps.getAt(l->m_nParaIndex);
  caret = &d->m_caret;
  vertical = f->m_nVertical;
  direction = f->m_nDirection2;
  KrRect r = f->m_rect;
  if (r.left > r.right || r.top > r.bottom) {
    r.normalize();
    f->m_rect = r;
  }
  textRect = r;
  return true;
}

int32_t KwpTypesetter::findLineTop() { return lineTopFor(line, *paraProps); }

int32_t KwpTypesetter::lineTopFor(KwpLine* l, const KwpParaProps& cur) {
  KwpLine* prevInList = lineList != nullptr ? lineList->prevInList(l) : nullptr;
  if (prevInList != nullptr) return KwpLayout::lineTopBelow(doc, prevInList, cur);
  const bool word = KwpLayoutDocState::wordLayout(doc);
  int32_t t;
  int32_t ml, mt, mr, mb;
  KwpLayout::frameTextMargins(frame, &ml, &mt, &mr, &mb);
  if (vertical != 0) {
    t = (direction == 4 || direction == 6) ? ml : mr;
  } else {
    t = mt;
  }
  if (isBodyFrame()) {
    int32_t header = KwpNotes::headerIntrusion(page, frame);
    if (header > t) t = header;
  }
  if (!KwpLayoutDocState::layout1120Of(doc)) {
    KwpLine* prev = l->prevInFlow();
    bool add = prev == nullptr || (!word && prev->isParaEnd());
    if (word && prev != nullptr && (cur.paraAttr & 0x0001) != 0) add = true;
    // A paragraph that a page, column or new-page section break put at the
    // top keeps its space before, as Word keeps it; only one that the text
    // before pushed there loses it.
    if (word && prev != nullptr && isBodyFrame() &&
        (prev->endsWithPageOrColumnBreak() || prev->endsWithNewPageSection())) {
      add = true;
    }
    if (add && l->isParaStart()) t += cur.spaceBefore;
  }
  if ((cur.borderSides & 0xFF) != 0 && l->isParaStart()) t += cur.borderSpace;
  return t;
}

bool KwpTypesetter::paragraphObjectTop(KwpFrame* f, int32_t* outTop) {
  if (f == nullptr || f->isInline() || (f->m_nFlags3 & 0x60) != 0x60 || line->m_pOwner == nullptr)
    return false;
  // The paragraph's first line: this one, or the earlier placed line of the
  // list that starts the paragraph. Whether this line starts it is read from
  // the line before, as the line's own flag is reset while it is laid out.
  KwpLine* first = line;
  KwpLine* before = line->prevInFlow();
  if (before != nullptr && !before->isParaEnd()) {
    KwpLine* p = line->m_pOwner->prevInList(line);
    for (int32_t guard = 0; guard < 4096 && p != nullptr && p->m_nTop != kKwpLineUnplaced; ++guard) {
      if (p->isParaStart()) {
        first = p;
        break;
      }
      p = line->m_pOwner->prevInList(p);
    }
  }
  // The paragraph begins above its space before: the offset counts from
  // there. The top that line begins at before it wraps is taken: a line
  // pushed below the object does not move the object with it.
  KwpParaProps pp = first == line ? *paraProps : doc->m_paraProps.getAt(first->m_nParaIndex);
  pp.spaceBefore = 0;
  const int64_t paragraphTop = static_cast<int64_t>(textRect.top) + lineTopFor(first, pp);
  if (f->m_bParagraphOffsetFromRect) {
    // Moved or anchored again: the offset is taken from where it stands.
    const int64_t offset = int64_t(f->m_rect.top) - paragraphTop;
    if (offset > -0x1000000 && offset < 0x1000000) f->m_nParagraphOffsetY = static_cast<int32_t>(offset);
    f->m_bParagraphOffsetFromRect = false;
  }
  const int64_t t = paragraphTop + f->m_nParagraphOffsetY;
  if (t <= -0x1000000 || t >= 0x1000000) return false;
  *outTop = static_cast<int32_t>(t);
  // By Word's rules such an object does not stand over one wrapped around
  // before it on the page: it goes down below it.
  if (KwpLayoutDocState::wordLayout(doc) && isBodyFrame()) {
    *outTop = KwpLayout::clearOfEarlierObjects(doc, line->m_pOwner, first, f, page, *outTop);
  }
  return true;
}

bool KwpTypesetter::columnObjectLeft(const KwpFrame* f, int32_t* outLeft) {
  // A column of the body, or a table cell standing for one.
  if (f == nullptr || f->isInline() || f->m_nColumnAlign == 0 || vertical != 0 ||
      !(isBodyFrame() || isCellFrame())) {
    return false;
  }
  int32_t ml, mt, mr, mb;
  KwpLayout::frameTextMargins(frame, &ml, &mt, &mr, &mb);
  const int64_t left = static_cast<int64_t>(textRect.left) + ml;
  const int64_t right = static_cast<int64_t>(textRect.right) - mr;
  const int64_t width = static_cast<int64_t>(f->m_rect.right) - f->m_rect.left;
  int64_t x = left + f->m_nColumnOffsetX;
  if (f->m_nColumnAlign == 2) x = left;
  if (f->m_nColumnAlign == 3) x = left + (right - left - width) / 2;
  if (f->m_nColumnAlign == 4) x = right - width;
  if (x <= -0x1000000 || x >= 0x1000000) return false;
  *outLeft = static_cast<int32_t>(x);
  return true;
}

void KwpTypesetter::keepOnPage(const KwpFrame* f, KrRect* r) const {
  // By Word's rules a picture or a group the body text wraps round stays
  // on its page: one its paragraph would put past the page's foot (or
  // beside its edges) is shifted back in, as far as its size allows.
  if (!KwpLayoutDocState::wordLayout(doc) || !isBodyFrame() || page == nullptr) return;
  if ((f->m_nFlags1 & 0x80) == 0 && !f->isGroup()) return;
  const int32_t wrap = KwpLayout::frameWrapMode(f);
  if (wrap != 1 && wrap != 2) return;
  auto shiftInto = [](int32_t lo, int32_t size, int32_t end) {
    if (lo < 0) return 0;
    if (static_cast<int64_t>(lo) + size > end) return std::max(0, end - size);
    return lo;
  };
  const int32_t w = r->right - r->left, h = r->bottom - r->top;
  const int32_t x = shiftInto(r->left, w, page->getWidth());
  const int32_t y = shiftInto(r->top, h, page->getHeight());
  r->offset(x - r->left, y - r->top);
}

void KwpTypesetter::placeParagraphObjects() {
  // Lines are told they hold anchors by their reader or their last layout.
  if (!KwpLineState::holdsAnchor(line)) return;
  const int32_t n = line->getCount();
  uint32_t seenProps = 0xFFFFFFFFu;
  bool object = false;
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* c = line->getAt(i);
    // The record is looked up when the cells' properties change.
    if (c->propIndex != seenProps) {
      seenProps = c->propIndex;
      object = recordOf(doc, c).kind == kKwpCharObject;
    }
    if (!object) continue;
    KwpFrame* f = doc->findFrameById(c->code);
    int32_t t = 0, x = 0;
    const bool down = paragraphObjectTop(f, &t);
    const bool across = columnObjectLeft(f, &x);
    if (!down && !across) continue;
    KrRect placed = f->m_rect;
    placed.offset(across ? x - placed.left : 0, down ? t - placed.top : 0);
    keepOnPage(f, &placed);
    if (down) f->m_nAnchorOffsetY = placed.top;
    if (across) f->m_nAnchorOffsetX = placed.left;
    KwpLayout::placeFrameAt(doc, page, f, placed);
  }
}

bool KwpTypesetter::paragraphObjectRunsPastBottom() {
  if (!isBodyFrame() || vertical != 0 || !KwpLayoutDocState::wordLayout(doc) ||
      KwpLayoutDocState::reflow(doc) || !KwpLineState::holdsAnchor(line)) {
    return false;
  }
  // The line's own start flag is reset while it is laid out: the line
  // before says whether this one starts its paragraph.
  const KwpLine* before = line->prevInFlow();
  if (before != nullptr && !before->isParaEnd()) return false;
  const int32_t n = line->getCount();
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* c = line->getAt(i);
    if (recordOf(doc, c).kind != kKwpCharObject) continue;
    KwpFrame* f = doc->findFrameById(c->code);
    if (f == nullptr || f->isInline() || (f->m_nFlags3 & 0x60) != 0x60) continue;
    const int32_t wrap = KwpLayout::frameWrapMode(f);
    if (wrap != 1 && wrap != 2) continue;
    // Where the paragraph puts it (the frame itself may not be placed yet:
    // a line learns that it anchors objects from its first layout).
    int32_t objectTop = 0;
    if (!paragraphObjectTop(f, &objectTop)) continue;
    const int64_t height = static_cast<int64_t>(f->m_rect.bottom) - f->m_rect.top;
    const int64_t bottom = objectTop + height + f->m_outerMargins[3] - textRect.top;
    if (bottom > availHeight && height <= availHeight) return true;
  }
  return false;
}

int32_t KwpTypesetter::availableHeight() {
  int32_t ml, mt, mr, mb;
  KwpLayout::frameTextMargins(frame, &ml, &mt, &mr, &mb);
  int32_t h;
  if (vertical != 0) {
    h = frameWidth(frame) - ((direction == 4 || direction == 6) ? mr : ml);
  } else {
    h = frameHeight(frame) - mb;
  }
  if (h < 0) h = 0;
  if (isBodyFrame() && !KwpLayoutDocState::reflow(doc)) {
    h -= KwpNotes::bottomIntrusion(page, frame);
    if (h < 0) h = 0;
  }
  return h;
}

void KwpTypesetter::checkFloatingOverlap() {
  overlap = 0;
  // Web pages too: a table aligned to a side floats there and its text goes
  // round it (left out, the text ran over the table). An HWP table cell's
  // text goes round the objects floating in it, but a line of nothing but
  // their anchors and its paragraph mark stays at the top, as its writer
  // leaves it. A web page's cell text goes round the pictures set to its
  // sides.
  const KwpLayoutDocState* st = KwpLayoutDocState::of(doc);
  const bool webCell = isCellFrame() && (doc->m_nDocType == kKwpDocHtml || doc->m_nDocType == kKwpDocMht) &&
                       st != nullptr && st->sideFloats != 0;
  if (isCellFrame() && KwpLayoutDocState::hwpLayout(doc)) {
    bool text = false;
    for (int32_t i = 0; i < line->getCount() && !text; ++i) {
      const KwpChar* c = line->getAt(i);
      text = c->code != 10 && recordOf(doc, c).kind != kKwpCharObject;
    }
    if (!text) return;
  } else if (!isBodyFrame() && !webCell) {
    return;
  }
  // A page that keeps wrap records: 2 while some record has no frame of the
  // page's second ring behind it yet (the band must be looked at), 4 when
  // all have one.
  if (const KwpWrapRectList* records = page->wrapRects();
      records != nullptr && records->count() > 0) {
    const KwpFrameList* ring = page->secondRing();
    uint32_t frames = 0;
    for (const KwpFrame* f = ring != nullptr ? ring->first() : nullptr; f != nullptr;
         f = ring->next(f)) {
      ++frames;
    }
    overlap = ring == nullptr || frames < records->count() ? 2 : 4;
  }
  // In Word layout the objects anchored in the page's first column count
  // for every column: one of them may reach down beside this line.
  KwpFrame* firstColumn = page->getFirstFrame();
  if (KwpLayoutDocState::wordLayout(doc) && isBodyFrame() && firstColumn != nullptr &&
      firstColumn != frame && firstColumn->m_nType == kKwpFrameBody) {
    KwpLinkedText* lines = firstColumn->linkedText();
    for (KwpLine* l = lines != nullptr ? lines->first() : nullptr; l != nullptr && (overlap & 1) == 0;
         l = lines->nextInList(l)) {
      if (!KwpLineState::holdsAnchor(l)) continue;
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        if (recordOf(doc, c).kind != kKwpCharObject) continue;
        const KwpFrame* f = doc->findFrameById(c->code);
        if (f == nullptr || f->isInline() || (f->m_nFlags0 & 0x30) == 0) continue;
        const KrRect box = turnedBox(f);
        const int32_t bottom = vertical != 0 ? textRect.right - box.left : box.bottom - textRect.top;
        if (bottom > top) overlap |= 1;
      }
    }
  }
  // Floating objects anchored in the lines of the frame up to this line,
  // and those below it that wrap from the frame's first line. Their wrap
  // geometry is the text-wrap code's; here only the overlap with the line
  // band is noted.
  bool after = false;
  const uint8_t aboveAnchors = st != nullptr ? st->wrapsFromFrameTop : 0;
  for (KwpLine* l = lineList->first(); l != nullptr; l = lineList->nextInList(l)) {
    if (KwpLineState::holdsAnchor(l)) {
      int32_t n = l->getCount();
      for (int32_t i = 0; i < n; ++i) {
        const KwpChar* c = l->getAt(i);
        if (recordOf(doc, c).kind != kKwpCharObject) continue;
        KwpFrame* f = doc->findFrameById(c->code);
        if (f == nullptr || f->isInline() || (f->m_nFlags0 & 0x30) == 0) continue;
        if (after && f->m_bWrapsFromFrameTop == 0) continue;
        // How far the object reaches into the frame along its lines: a
        // turned object by its turned box (a tall picture turned on its side
        // reaches down only its width); in vertical frames from the right.
        const KrRect box = turnedBox(f);
        int32_t bottom = vertical != 0 ? textRect.right - box.left : box.bottom - textRect.top;
        // An HWP table of this line that starts at most 34 above the line's
        // foot (or below it) stands under the line, not beside it.
        const bool tableBelow =
            l == line && f->m_nType == kKwpFrameTable && KwpLayoutDocState::hwpLayout(doc) &&
            (vertical != 0 ? textRect.right - box.right : box.top - textRect.top) >=
                static_cast<int64_t>(top) + lineHeight + extraHeight - 34;
        // An HWP table set top and bottom that stands alone on this line
        // with its paragraph mark is its own line's content, not beside it.
        const bool aloneTable = l == line && i == 0 && n == 2 && f->m_nType == kKwpFrameTable &&
                                KwpLayoutDocState::hwpLayout(doc) && ((f->m_nFlags0 >> 4) & 0x03) == 2 &&
                                l->getAt(1)->code == 10 && recordOf(doc, l->getAt(1)).kind == kKwpCharText;
        if (bottom > top && !tableBelow && !aloneTable &&
            !(l == line && bottom - top == 23 && KwpLayoutDocState::wordLayout(doc))) {
          overlap |= 1;
        }
      }
    }
    if (l == line) {
      if (aboveAnchors == 0) break;
      after = true;
    }
  }
}

bool KwpTypesetter::firstFloatsFarOffPage() const {
  const KwpChar* c = line != nullptr ? line->getFirst() : nullptr;
  if (c == nullptr || recordOf(doc, c).kind != kKwpCharObject) return false;
  const KwpFrame* f = doc->findFrameById(c->code);
  return f != nullptr && !f->isInline() && page != nullptr &&
         static_cast<int64_t>(f->m_rect.right) > static_cast<int64_t>(page->getWidth()) + 4000;
}

bool KwpTypesetter::laterFrameSitsHigher() const {
  KwpFrameList* ring = frame != nullptr ? frame->m_pOwner : nullptr;
  if (ring == nullptr) return false;
  for (KwpFrame* f = ring->next(frame); f != nullptr; f = ring->next(f)) {
    if (f->m_nType == kKwpFrameBody && f->m_rect.top < frame->m_rect.top) return true;
  }
  return false;
}

bool KwpTypesetter::growFrame() {
  if (frame->m_nType != kKwpFrameTextBox || (frame->m_nFlags3 & 0x10) == 0) return false;
  if (lineList->first() != line) return false;
  if (lineList->nextInList(line) != nullptr && KwpLayoutEnv::current().growthLock == 0) {
    const KwpChar* c = line->getFirst();
    int32_t ml, mt, mr, mb;
    KwpLayout::frameTextMargins(frame, &ml, &mt, &mr, &mb);
    if (c != nullptr && recordOf(doc, c).size + mt + mb + 99 < frameHeight(frame)) return false;
  }
  if (vertical != 0) {
    int32_t edge = page->getHeight();
    if (frame->m_rect.bottom < edge) frame->m_rect.bottom = edge;
  } else {
    int32_t edge = page->getWidth();
    if (frame->m_rect.right < edge) frame->m_rect.right = edge;
  }
  textRect = frame->m_rect;
  frameGrown = 1;
  return true;
}

bool KwpTypesetter::recomputeHeights() {
  minHeight = maxHeight = objectHeight = equationDescent = 0;
  hasInlineTable = 0;
  int32_t n = line->getCount();
  for (int32_t i = 0; i < n && i < static_cast<int32_t>(heights.count()); ++i) {
    const KwpChar* c = line->getAt(i);
    int32_t* h = heights.elementAt(static_cast<uint32_t>(i));
    if (recordOf(doc, c).kind == kKwpCharObject) {
      KwpFrame* f = doc->findFrameById(c->code);
      if (f == nullptr) return false;
      int32_t above = 0, below = 0, descent = 0;
      if (vertical == 0 && f->isInline() &&
          KwpLayout::inlineEquationSplit(f, &above, &below, &descent) &&
          below - descent > equationDescent) {
        equationDescent = below - descent;
      }
      if (f->m_nType == kKwpFrameTable) {
        if (f->isInline()) {
          *h = vertical != 0 ? f->getWidth(true, false, false) : f->getHeight(true, false, false);
          hasInlineTable = 1;
        } else {
          *h = 0;
        }
      }
    }
    if (*h > maxHeight) maxHeight = *h;
    if (*h != 0 && (minHeight == 0 || *h < minHeight)) minHeight = *h;
  }
  publishHeights();
  return true;
}

bool KwpTypesetter::inlineTableTooTall() {
  if (hasInlineTable == 0) return false;
  return lineHeight + extraHeight > (vertical != 0 ? frameWidth(frame) : frameHeight(frame));
}

bool KwpTypesetter::prepare() {
  growFrame();
  if (KwpLayout::getLineStartAndWidth(doc, frame, line, &xStart, &availWidth) == 0 ||
      availWidth == 0) {
    KwpLayout::unplaceRest(doc, frame, line);
    return false;
  }
  top = findLineTop();
  const bool anchorsKnown = KwpLineState::holdsAnchor(line);
  placeParagraphObjects();
  if (!measureLine(0)) return false;
  // A line laid out for the first time learns from its measuring that it
  // anchors objects: those against its paragraph are placed before its
  // wrap is found, or the first line ran under them.
  if (!anchorsKnown) placeParagraphObjects();
  if (KwpLayoutDocState::wordLayout(doc)) {
    KwpLine* prev = line->prevInFlow();
    const KwpChar* last = prev != nullptr ? prev->getLast() : nullptr;
    wrappingBreak = last != nullptr && last->code == 11 &&
                    recordOf(doc, last).kindFlags == kKwpBreakClearsWrap;
  }
  checkFloatingOverlap();
  availHeight = availableHeight();
  // The room a table's notes need below it (afterLine).
  if (noteExtent > 0) availHeight = std::max<int32_t>(0, availHeight - noteExtent);
  // A cell's only line taller than its row rises into it; the lines of a
  // longer text stay below one another (the row grows to them).
  if (doc->m_nDocType == kKwpDocPptx && isCellFrame() && lineList->nextInList(line) == nullptr &&
      lineList->prevInList(line) == nullptr) {
    int32_t height = lineHeight + extraHeight;
    if (top + height > availHeight) {
      top = availHeight - height - (height > 5 ? height / 5 : 0);
    }
  }
  return true;
}

int32_t KwpTypesetter::placeVertically() {
  bool word = KwpLayoutDocState::wordLayout(doc);
  bool hwp = KwpLayoutDocState::hwpLayout(doc);
  if (top < 0 && (isBodyFrame() || verticalAlignOf(frame) == 0)) top = 0;
  int32_t height = lineHeight + extraHeight;
  if (height < 1) height = 1;

  // A page or column break mark alone on its line (or after the anchor of
  // a floating object other than a table) takes no height in Word layout
  // while the page holds no frame in its second ring. A letter before the
  // mark keeps its line's height: it is drawn there.
  bool zeroHeight = false;
  if (word && isBodyFrame() && line->getCount() <= 2) {
    int32_t kind = KwpLayout::breakKindOf(doc, line, line->getCount() - 1);
    bool secondEmpty = page->secondRing() == nullptr || page->secondRing()->first() == nullptr;
    bool onlyMark = line->getCount() == 1;
    if (!onlyMark) {
      const KwpChar* c = line->getAt(0);
      if (recordOf(doc, c).kind == kKwpCharObject) {
        const KwpFrame* f = doc->findFrameById(c->code);
        onlyMark = f != nullptr && !f->isInline() && f->m_nType != kKwpFrameTable;
      }
    }
    if ((kind == 1 || kind == 2) && secondEmpty && onlyMark) zeroHeight = true;
  }

  KwpLine* prevInList = lineList->prevInList(line);
  if (top >= availHeight && !isUnbounded(doc, frame)) {
    if (word && zeroHeight) {
      top = availHeight - 1;
    } else if (!isBodyFrame() && !isCellFrame()) {
      KwpLayout::unplaceRest(doc, frame, line);
      return kKwpTsFrameFull;
    } else if (prevInList != nullptr) {
      return kKwpTsMoveOn;
    } else {
      availHeight = top;
    }
  }

  int32_t bandSpacing = hwp ? 0 : KwpLayout::getLineSpacing(doc, line, true, true);
  for (int32_t guard = 0;; ++guard) {
    KrRect band;
    if (vertical == 0) {
      band.left = textRect.left + xStart;
      band.right = band.left + availWidth;
      band.top = textRect.top + top;
      band.bottom = band.top + height + bandSpacing;
    } else {
      band.top = textRect.top + xStart;
      band.bottom = band.top + availWidth;
      if (direction == 4 || direction == 6) {
        band.left = textRect.left + top;
        band.right = band.left + height + bandSpacing;
      } else {
        band.right = textRect.right - top;
        band.left = band.right - height - bandSpacing;
      }
    }
    if (overlap != 0 && overlap != 4) {
      segmentCount = KwpLayout::computeWrapSegments(doc, page, frame, line, band, wrappingBreak);
    } else {
      if (vertical == 0) {
        KwpLayout::setBandSegment(band.left, band.right);
      } else {
        KwpLayout::setBandSegment(band.top, band.bottom);
      }
      segmentCount = 1;
    }
    if (segmentCount > kMaxSegments) segmentCount = kMaxSegments;
    currentSegment = segmentCount > 0 ? KwpLayout::nextSegment(segmentCount, 0) : -1;
    if (hasInlineTable != 0 && tableRetry == 0) recomputeHeights();

    // Fit test. The line's extents are stored first: the spacing rules of
    // the paragraph read the line's own height.
    line->m_nExtentA = zeroHeight ? 0 : lineHeight;
    line->m_nExtentB = zeroHeight ? 0 : extraHeight;
    int32_t lineSpacing = KwpLayout::getLineSpacing(doc, line, true, true);
    int32_t testExtent = height;
    bool wordBody = word && isBodyFrame();
    if (wordBody) testExtent = static_cast<int32_t>(0.8 * (height + lineSpacing));
    int32_t counted = 0;
    uint8_t t = frame->m_nType;
    if (t == kKwpFrameCell || t == kKwpFrameHeader || t == kKwpFrameFooter || t == kKwpFrameNotes ||
        hasSpacingFlag(frame)) {
      counted = KwpLayout::getLineSpacing(doc, line, true, false);
      KwpLayoutDocState* st = KwpLayoutDocState::of(doc);
      if (hwp || (st != nullptr && st->spacingCompat != 0)) counted = 0;
      if (doc->m_nDocType == kKwpDocPptx && t == kKwpFrameCell &&
          lineList->nextInList(line) == nullptr) {
        counted = 0;
      }
    }
    if (t == kKwpFrameTextBox && word) {
      int32_t ml, mt, mr, mb;
      KwpLayout::frameTextMargins(frame, &ml, &mt, &mr, &mb);
      counted -= mb;
      if (counted < 0) counted = 0;
    }
    if (t == kKwpFrameTextBox && !hasSpacingFlag(frame) && availHeight > top &&
        availHeight < top + testExtent) {
      availHeight = top + testExtent + 60;
    }
    if (hwp && isBodyFrame()) height += hwpObjectReserve();
    bool fits = top + (zeroHeight ? 0 : height) + counted <= availHeight;
    if (wordBody && fits) fits = top + testExtent <= availHeight;
    if (vertical != 0 && isBodyFrame() && inlineTableTooTall()) fits = false;
    if (isUnbounded(doc, frame)) fits = true;

    if (currentSegment < 0) {
      // No free segment in this band.
      if (!fits) break;
      if (guard > 1000) break;  // a band blocked all the way down
      top += 100;
      continue;
    }
    // An object that floats against the paragraph this line starts, and
    // would run past the page's foot, takes the paragraph to the next
    // frame, as Word moves it (the first line of a frame stays).
    if (fits && prevInList != nullptr && paragraphObjectRunsPastBottom()) fits = false;
    if (!fits) {
      // The line is measured again with the table's new height.
      if (hasInlineTable != 0 && tableRetry != 0 && splitInlineTable(availHeight, 1) != 0) {
        return kKwpTsRetry;
      }
      if (KwpLayoutDocState::layout1120Of(doc) && prevInList == nullptr) return kKwpTsDone;
      break;
    }
    // In Word layout a line of objects near the column's foot whose first
    // character floats far out past the page's right edge goes on to the
    // next frame of the page when that frame sits higher.
    if (wordBody && line->getFlag(kKwpLineHasObjects) != 0 && availHeight - (top + height) <= 299 &&
        firstFloatsFarOffPage() && laterFrameSitsHigher()) {
      return kKwpTsMoveOn;
    }
    // A table is not split round floating objects: its line goes down
    // below them while it still fits.
    if (hasInlineTable != 0 && segmentCount > 1 && guard <= 1000) {
      top += 100;
      continue;
    }
    if (hasInlineTable != 0 && tableRetry != 0 && (line->getFlag(kKwpLineTables) & 4) != 0 &&
        rejoinTable(availHeight - top - height, 0) != 0) {
      return kKwpTsRetry;
    }
    return kKwpTsDone;
  }

  // Overflow.
  if (isBodyFrame()) {
    if (prevInList == nullptr) {
      // A first line taller than the whole frame stands at the frame's top,
      // its space before dropped: kept below it, it would lie wholly under
      // the frame's foot and not be seen at all.
      if (top > availHeight || height >= availHeight) {
        int32_t t = availHeight - height;
        top = t < 0 ? 0 : t;
      }
      if (segmentCount < 1 || currentSegment < 0) {
        KwpLayout::setBandSegment(textRect.left + xStart, textRect.left + xStart + availWidth);
        segmentCount = 1;
        currentSegment = 0;
      }
      return kKwpTsDone;
    }
    return kKwpTsMoveOn;
  }
  if (cellCannotGrow() && (prevInList == nullptr || top < availHeight)) {
    // A cell held to its height keeps a line that starts inside it (its
    // first line wherever it starts), even when the line reaches past the
    // cell's foot: the cell's painter clips it, and the text stays on the
    // page.
    if (segmentCount < 1 || currentSegment < 0) {
      KwpLayout::setBandSegment(textRect.left + xStart, textRect.left + xStart + availWidth);
      segmentCount = 1;
      currentSegment = 0;
    }
    return kKwpTsDone;
  }
  KwpLayout::unplaceRest(doc, frame, line);
  return kKwpTsFrameFull;
}

bool KwpTypesetter::beginFormat() {
  if (line == nullptr) return false;
  snapPosition = line->m_nTop;
  snapExtent = line->m_nExtentA + line->m_nExtentB;
  snapCount = line->getCount();
  snapParaEnd = line->isParaEnd();
  nextLine = nullptr;
  snapNextCount = 0;
  for (KwpLine* l = line->nextInFlow(); l != nullptr; l = l->nextInFlow()) {
    if (l->getCount() > 0) {
      nextLine = l;
      snapNextCount = l->getCount();
      break;
    }
  }
  firstNoteRef = lastNoteRef = 0;
  int32_t n = line->getCount();
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* c = line->getAt(i);
    const KwpCharProps& r = recordOf(doc, c);
    if (r.kind == kKwpCharMark && r.kindFlags == 1) {
      if (firstNoteRef == 0) firstNoteRef = c->code;
      lastNoteRef = c->code;
    }
  }
  static const int32_t kCleared[] = {1, 2, 3, 4, 5, 6, 8, 10, 11, 12, 13};
  for (int32_t a : kCleared) line->setFlag(a, 0);
  line->setFlag(8, 1);
  line->setFlag(9, 1);
  return true;
}

int32_t KwpTypesetter::notesCarriedOff(int32_t first, int32_t last) {
  if (first <= 0 || last < first || page == nullptr) return 0;
  int32_t need = 0;
  for (int32_t n = first; n <= last; ++n) {
    KwpLine* l = KwpNotes::findNoteLine(doc, KwpNotes::kFootnote, n);
    for (int32_t guard = 0; l != nullptr && l->m_nGroupRef == n && guard < 4096; ++guard) {
      KwpFrame* holder = l->ownerFrame();
      KwpPage* at = holder != nullptr ? holder->storedPage() : nullptr;
      if (at != page) {
        need += l->m_nExtentA + l->m_nExtentB + KwpLayout::getLineSpacing(doc, l, false, false);
      }
      l = l->m_pOwner != nullptr ? l->m_pOwner->nextInList(l) : nullptr;
    }
  }
  return need;
}

int32_t KwpTypesetter::afterLine() {
  // A table's line places the notes its cells reference, the table laid
  // out with the line; so does the line a floating table is anchored in.
  if (isBodyFrame() &&
      (line->getFlag(kKwpLineTables) != 0 || line->getFlag(kKwpLineHasObjects) != 0)) {
    int32_t first = 0, last = 0;
    KwpNotes::tableReferences(doc, line, &first, &last);
    if (first != 0) {
      // The line holds note references now, as a line with its own does.
      line->setFlag(kKwpLineHasNoteRefs, 1);
      if (firstNoteRef == 0) firstNoteRef = first;
      if (last > lastNoteRef) lastNoteRef = last;
    }
  }
  if ((isBodyFrame() || isCellFrame()) && firstNoteRef != 0) {
    if (KwpLayout::placeNoteArea(doc, frame, line, firstNoteRef, lastNoteRef,
                                 top + lineHeight + extraHeight) == 0) {
      return kKwpTsFailed;
    }
    if (hasInlineTable == 0) return kKwpTsNextLine;
    // Notes of the table's rows that found no room below it went on to the
    // next page: the table is split again above the room they need, and the
    // rows that go with it take their references along.
    const int32_t carried = isBodyFrame() ? notesCarriedOff(firstNoteRef, lastNoteRef) : 0;
    if (carried > 0 && noteExtent == 0) {
      noteExtent = carried;
      tableRetry = 1;
      return kKwpTsRetry;
    }
    if (top < availHeight) return kKwpTsNextLine;
    tableRetry = 1;
    return kKwpTsRetry;
  }
  if (hasInlineTable != 0 || verticalAlignOf(frame) != 0) return kKwpTsNextLine;

  KwpLayoutDocState* st = KwpLayoutDocState::of(doc);
  KwpLine* next = nullptr;
  for (KwpLine* l = line->nextInFlow(); l != nullptr; l = l->nextInFlow()) {
    if (l->getCount() > 0) {
      next = l;
      break;
    }
  }
  if (next == nullptr) {
    if (isBodyFrame() && st != nullptr) st->pageTarget = 0;
    return kKwpTsFrameFull;
  }
  if (frame->m_nType == kKwpFrameNotes && KwpLayoutEnv::current().noteLayout != 0) {
    KwpPage* p = next->getPage();
    int32_t n = p != nullptr ? p->m_nPageNumber : 0;
    return n > KwpLayoutEnv::current().currentPage ? kKwpTsFrameFull : kKwpTsNextLine;
  }
  bool sameNext = next == nextLine && next->getCount() == snapNextCount &&
                  KwpLineState::laidOut(next) && !KwpLineState::pending(next);
  bool unchanged =
      (line->m_nTop == snapPosition && line->m_nExtentA + line->m_nExtentB == snapExtent) ||
      breakHandled != 0;
  if (unchanged && line->isParaEnd() && extraHeight == 0 && sameNext &&
      line->getCount() == snapCount) {
    if (!isBodyFrame()) return kKwpTsFrameFull;
    if (st == nullptr || st->pageTarget == 0) return kKwpTsFrameFull;
    KwpPage* p = line->getPage();
    int32_t n = p != nullptr ? p->m_nPageNumber : 0;
    if (n < st->pageTarget) return kKwpTsNextLine;
    st->pageTarget = 0;
    return kKwpTsFrameFull;
  }
  if ((overlap & 1) == 0 && line->getCount() == snapCount && sameNext) return kKwpTsUnchanged;
  return kKwpTsNextLine;
}

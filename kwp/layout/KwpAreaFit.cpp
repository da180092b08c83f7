/*
 * Fits header and footer frames to their text and asks for a page refresh where a note area needs
 * one. Whether the last line has a place decides the direction: unplaced means grow, placed means
 * try to shrink. Both measure the text by laying it out in a temporarily taller frame, then set
 * the new rectangle in one shared step that also lays out the body and redraws. The test must come
 * before the measuring, because measuring places the lines anew.
 */
#include "kwp/layout/KwpAreaFit.h"

#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpNotes.h"
#include "kwp/layout/KwpRedrawRegions.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/layout/KwpWrap.h"

namespace KwpLayout {

namespace {

// The top of a line that layout could not place; on the last line it shows that the text does not
// fit.
constexpr int32_t kNotPlaced = -9999;

bool isArea(const KwpFrame* f) {
  return f != nullptr && (f->m_nType == kKwpFrameHeader || f->m_nType == kKwpFrameFooter);
}

bool lastLineUnplaced(const KwpFrame* frame) {
  KwpLine* last = KwpFrame::lastLine(frame);
  return last != nullptr && last->m_nTop == kNotPlaced;
}

KwpDoc* docOf(KwpFrame* frame) {
  KwpPage* page = frame != nullptr ? frame->getPage() : nullptr;
  return page != nullptr ? page->getDoc() : nullptr;
}

// How far the page's header or footer reaches into its first body frame.
int32_t intrusion(KwpPage* page, bool header) {
  KwpFrame* body = page->getFirstFrame();
  if (body == nullptr || body->m_nType != kKwpFrameBody) return 0;
  return header ? KwpNotes::headerIntrusion(page, body) : KwpNotes::bottomIntrusion(page, body);
}

// Gives the area its new rectangle and lays the page's body out again.
void applyAreaRect(KwpDoc* doc, KwpFrame* frame, const KrRect& rect) {
  KwpPage* page = frame->getPage();
  const KrRect old = frame->m_rect;
  if (page == nullptr || (rect.left == old.left && rect.top == old.top && rect.right == old.right &&
                          rect.bottom == old.bottom)) {
    return;
  }
  const bool header = frame->m_nType == kKwpFrameHeader;
  // Has to be taken while the old rectangle is still set, since it is compared with the new state
  // below.
  const int32_t before = intrusion(page, header);
  frame->m_rect = rect;
  // A footer changes at its top, so what hangs on it moves along: a top going from 14000 to 13800
  // shifts its floating frames by -200, and the note frames are placed against 13800.
  if (!header) {
    offsetFrameContent(doc, frame, 0, rect.top - old.top);
    KwpNotes::placeNoteFrames(page, rect.top);
  }
  // In other view kinds only the rectangle, the footer content and the note frames change.
  if (doc->m_nViewKind != 1 && doc->m_nViewKind != 3) return;
  rebuildWrapList(page);
  if (doc->m_nViewKind == 3) {
    relayoutPage(doc, page, true);
  } else if (intrusion(page, header) > 0 || before > 0) {
    // Also when the area reached in before: the body takes the room back.
    KwpLine* first = page->getFirstTextLine();
    KwpPage* next = doc->getPageSet()->getAt(page->m_nPageNumber + 1);
    KwpLine* nextFirst = next != nullptr ? next->getFirstTextLine() : nullptr;
    // The line before the next page's first line is the last one of this page; without a next page
    // it stays null.
    KwpLine* last = nextFirst != nullptr ? nextFirst->prevInFlow() : nullptr;
    if (first != nullptr) relayoutRange(doc, first, last, 2, true);
  }
  // Starts from the old rectangle and grows by the new one with its margins, so a strip the area
  // has given up is repainted too.
  KrRect area = old;
  KrRect margins(frame->m_outerMargins[0], frame->m_outerMargins[1], frame->m_outerMargins[2],
                 frame->m_outerMargins[3]);
  growUnion(&area, rect, margins);
  doc->redrawPageRect(page, &area);
}

}  // namespace

// Lays the text out with room to spare and then restores the bottom edge. The rectangle is
// unchanged afterwards, but the lines keep the positions of the tall layout.
void layoutAreaTall(KwpFrame* frame) {
  KwpPage* page = frame != nullptr ? frame->getPage() : nullptr;
  KwpDoc* doc = docOf(frame);
  KwpLine* first = KwpFrame::firstLine(frame);
  if (page == nullptr || doc == nullptr || first == nullptr || !frame->isTextBearing()) return;
  int32_t own =
      first->m_nExtentA + 2 * first->m_nExtentB + getLineSpacing(doc, first, false, false);
  // With a page height of 16000 this gives 7280; a first line that needs more gets its own height.
  int32_t half = page->getHeight() / 2 - 720;
  int32_t height = own > half ? own : half;
  const int32_t bottom = frame->m_rect.bottom;
  frame->m_rect.bottom = frame->m_rect.top + height;
  layoutText(doc, first, nullptr, false, 0, false, false);
  frame->m_rect.bottom = bottom;
  if (KwpLine* bodyFirst = page->getFirstTextLine()) KwpLineState::setPending(bodyFirst, false);
}

// Positive when the text is higher than the frame, negative by the room left over.
int32_t areaOverflow(KwpFrame* frame) {
  if (frame == nullptr) return 0;
  layoutAreaTall(frame);
  return getFrameContentHeight(frame) - (frame->m_rect.bottom - frame->m_rect.top);
}

int32_t areaContentHeight(KwpFrame* frame) {
  if (frame == nullptr || frame->linkedText() == nullptr) return -1;
  layoutAreaTall(frame);
  KwpLinkedText* text = frame->linkedText();
  KwpLine* line = text->last();
  while (line != nullptr && line->m_nTop == kNotPlaced) line = text->prevInList(line);
  // Lines at the end that found no place even in the tall layout are not counted; -1 means that no
  // line was placed, and the caller then leaves the frame alone.
  if (line == nullptr) return -1;
  int32_t ml, mt, mr, mb;
  frameTextMargins(frame, &ml, &mt, &mr, &mb);
  return getLineBottom(frame, line) + mb;
}

void shrinkHeaderFooter(KwpDoc* doc, KwpFrame* frame) {
  if (doc == nullptr || !isArea(frame) || KwpFrame::lastLine(frame) == nullptr ||
      lastLineUnplaced(frame)) {
    return;
  }
  int32_t d = areaOverflow(frame);
  if (d >= 0) return;
  doc->m_caret.clearMark();
  KrRect r = frame->m_rect;
  // d is negative here: with -300 a header's bottom moves up by 300 and a footer's top moves down
  // by 300, so the edge towards the body gives way.
  if (frame->m_nType == kKwpFrameHeader) {
    r.bottom += d;
  } else {
    r.top -= d;
  }
  applyAreaRect(doc, frame, r);
  if (!lastLineUnplaced(frame)) doc->m_view.clearHeaderFooterNotice();
}

void growHeaderFooter(KwpDoc* doc, KwpFrame* frame) {
  if (doc == nullptr || !isArea(frame) || !lastLineUnplaced(frame)) return;
  int32_t h = areaContentHeight(frame);
  if (h == -1) return;
  doc->m_caret.clearMark();
  KrRect r = frame->m_rect;
  // The outer edge stays: a header keeps its top and a footer its bottom.
  if (frame->m_nType == kKwpFrameHeader) {
    r.bottom = r.top + h;
  } else {
    r.top = r.bottom - h;
  }
  applyAreaRect(doc, frame, r);
  // Tested again after the resize, since the text may still not fit.
  if (lastLineUnplaced(frame)) {
    doc->m_view.notifyHeaderFooterEditOnce();
  } else {
    doc->m_view.clearHeaderFooterNotice();
  }
}

void fitAreaFrame(KwpDoc* doc, KwpFrame* frame) {
  if (doc == nullptr || frame == nullptr) return;
  if (isArea(frame)) {
    if (lastLineUnplaced(frame)) {
      growHeaderFooter(doc, frame);
    } else {
      shrinkHeaderFooter(doc, frame);
    }
  } else if (frame->m_nType == kKwpFrameNotes) {
    KwpLine* last = KwpFrame::lastLine(frame);
    if (last == nullptr) return;
    if (last->m_nTop != kNotPlaced) {
      requestPageRefreshIfShort(doc, frame, last->m_nGroupRef);
    } else {
      KwpLine* unplaced = firstUnplacedLine(frame);
      requestPageRefresh(doc, frame, unplaced != nullptr ? unplaced->m_nGroupRef : 0);
    }
  }
}

// Moves the rectangles of floating frames anchored directly in this text. Inline frames are left
// out, and so is the frame itself should its own text name it.
void offsetFrameContent(KwpDoc* doc, KwpFrame* frame, int32_t dx, int32_t dy) {
  KwpLinkedText* text = frame != nullptr ? frame->linkedText() : nullptr;
  if (doc == nullptr || text == nullptr || (dx == 0 && dy == 0)) return;
  for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharObject) continue;
      KwpFrame* f = doc->findFrameById(c->code);
      if (f != nullptr && f != frame && !f->isInline()) f->m_rect.offset(dx, dy);
    }
  }
}

}  // namespace KwpLayout

// Relayout after edits (see KwpRelayout.h).
#include "kwp/layout/KwpRelayout.h"

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/base/KwpLineWatch.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/layout/KwpAreaFit.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpRedrawRegions.h"
#include "kwp/layout/KwpTableCode.h"

namespace KwpLayout {
namespace {

// A deep inline object may reach below the lines that follow it; at most
// this many of them are marked (bounded work for a hostile descent).
constexpr int32_t kMaxOverlapped = 1000;
constexpr int32_t kMaxAnchorDepth = 16;

KwpLine* firstWithChars(KwpLine* line) {
  while (line != nullptr && line->getCount() == 0) line = line->nextInFlow();
  return line;
}

bool redrawAllowedNow() { return KwpLayoutEnv::current().busy == 0; }

bool isTextBearing(const KwpFrame* f) {
  uint8_t t = f->m_nType;
  return t == kKwpFrameBody || t == kKwpFrameTextBox || t == kKwpFrameCell || t == kKwpFrameNotes ||
         t == kKwpFrameHeader || t == kKwpFrameFooter;
}

}  // namespace

KwpLine* relayoutRange(KwpDoc* doc, KwpLine* firstLine, KwpLine* lastLine, int32_t flags,
                       bool doLayout) {
  if (doc == nullptr || firstLine == nullptr) return nullptr;
  KwpLine* probe = firstWithChars(firstLine);
  int32_t oldTop = probe != nullptr ? probe->m_nTop : 0;
  KwpPage* oldPage = probe != nullptr ? probe->getPage() : nullptr;

  // The area the range covered before it moves. A slide's edited range
  // also remembers where its last paragraph starts, redrawn after the pass
  // when nothing follows the range.
  bool remembered = false;
  KrRect paraStartRect;
  if ((flags & kRedrawFromStart) != 0) {
    invalidateLines(doc, firstLine->firstInFlow(), nullptr, false);
  } else if ((flags & kRedrawBelow) != 0) {
    if (doLayout && doc->isPresentation() && lastLine != nullptr) {
      KwpLine* start = lastLine->getParaStart();
      if (start != nullptr && start->m_pOwner != nullptr &&
          getLineRedrawRect(doc, start->ownerFrame(), start, &paraStartRect, false) != 0) {
        remembered = true;
      }
    }
    invalidateLineRange(doc, firstLine, lastLine, flags);
  }

  // A deep first line overlaps the tops of the lines below it.
  if (firstLine->m_nExtentB > 0 && !KwpLineState::unplaced(firstLine) &&
      firstLine->m_pOwner != nullptr) {
    int32_t bottom = firstLine->m_nTop + firstLine->m_nExtentB;
    KwpLinkedText* list = firstLine->m_pOwner;
    int32_t n = 0;
    for (KwpLine* l = list->nextInList(firstLine); l != nullptr && n < kMaxOverlapped;
         l = list->nextInList(l), ++n) {
      if (KwpLineState::unplaced(l) || l->m_nTop - l->m_nExtentA >= bottom) break;
      if (n == 0) KwpLineState::setPending(firstLine, true);
      KwpLineState::setPending(l, true);
      flags |= kRedrawBelow;
    }
  }

  KwpLine* end = lastLine;
  if (doLayout && KwpLineState::test(firstLine, KwpLineState::kLayoutToEnd)) {
    KwpLine* last = doc->getLastBodyLine();
    if (last != nullptr) lastLine = last;
  }
  if (doLayout) {
    // The pass may remove lines of the range, the probe among them (its
    // characters drawn into the line before it).
    KwpLineWatch firstWatch(firstLine);
    KwpLineWatch probeWatch(probe);
    if (lastLine == firstLine) {
      end = relayoutFrom(doc, firstLine);
    } else {
      end = layoutText(doc, firstLine, lastLine, false, 0, false, false);
    }
    // The pass removed the lines left without characters at its start.
    probe = probeWatch.line();
    firstLine = probe != nullptr ? probe : firstWatch.line() != nullptr ? firstWatch.line() : end;
    if (firstLine == nullptr) return end;
  }
  if (probe != nullptr && probe->m_pOwner != nullptr && !KwpLineState::unplaced(probe) &&
      probe->getPage() == oldPage && probe->m_nTop < oldTop) {
    flags |= kRedrawBelow;
  }
  invalidateLineRange(doc, firstLine, end, flags);
  if (remembered) {
    KwpLine* after = end != nullptr ? end->nextInFlow() : nullptr;
    if (after != nullptr) return after;
    if (redrawAllowedNow() && oldPage != nullptr) doc->redrawPageRect(oldPage, &paraStartRect);
  }
  return end;
}

void relayoutPage(KwpDoc* doc, KwpPage* page, bool doLayout) {
  if (doc == nullptr || page == nullptr) return;
  KwpFrame* first = page->getFirstFrame();
  KwpLinkedText* list = first != nullptr && isTextBearing(first) ? first->linkedText() : nullptr;
  if (list != nullptr && list->first() != nullptr) {
    relayoutRange(doc, list->first(), page->getLastTextLine(), kRedrawBelow, doLayout);
    return;
  }
  KwpLine* line = page->getFirstTextLine();
  if (line != nullptr) relayoutRange(doc, line, line->nextInFlow(), kRedrawBelow, doLayout);
}

int32_t relayoutAnchor(KwpDoc* doc, KwpFrame* frame, bool respectPageTarget) {
  if (doc == nullptr || frame == nullptr) return 0;
  int32_t result = 0;
  // A table relaid round its anchor moves its cells: a caret standing in a
  // cell takes its new place once the text is relaid.
  KwpLine* caretLine = doc->m_caret.line();
  KwpFrame* caretFrame = caretLine != nullptr ? caretLine->ownerFrame() : nullptr;
  bool resyncCaret = frame->m_nType == kKwpFrameTable && caretFrame != nullptr &&
                     caretFrame->m_nType == kKwpFrameCell;
  // Outward through the frames that are themselves anchored in text; the
  // depth bound stops an anchor cycle of a hostile file.
  for (int32_t depth = 0; frame != nullptr && depth < kMaxAnchorDepth; ++depth) {
    KwpLine* anchor = frame->m_pAnchorLine;
    if (anchor == nullptr || anchor->m_pOwner == nullptr) break;
    KwpFrame* outer = anchor->ownerFrame();
    if (outer == nullptr || outer == frame) break;
    KwpLine* start = anchor->getParaStart();
    if (start == nullptr || start->m_pOwner != anchor->m_pOwner) start = anchor;
    if (respectPageTarget && outer->m_nType == kKwpFrameBody) {
      // A layout that runs towards a target page leaves anchors on that
      // page or beyond it to the run; others relay their page's text from
      // its top.
      const KwpLayoutDocState* st = KwpLayoutDocState::of(doc);
      const KwpPage* page = outer->storedPage();
      if (st != nullptr && st->pageTarget != 0 && frame->storedPage() != nullptr && page != nullptr &&
          st->pageTarget <= page->m_nPageNumber) {
        return result;
      }
      start = anchor->m_pOwner->first();
    }
    KwpLineState::setPending(start, true);
    if (outer->m_nType == kKwpFrameCell) {
      // Anchored in a table cell: the cell takes the height of its text
      // and the rows below follow.
      relayoutTableRange(doc, outer, start, anchor, 0, kRedrawBelow);
      return 1;
    }
    relayoutRange(doc, start, anchor, kRedrawBelow, true);
    if (resyncCaret) {
      doc->m_caret.syncToView();
      resyncCaret = false;
    }
    result = 1;
    frame = outer;
  }
  return result;
}

int32_t relayoutTableRange(KwpDoc* doc, KwpFrame* cellFrame, KwpLine* firstLine, KwpLine* lastLine,
                           int32_t /*mode*/, int32_t flags) {
  if (doc == nullptr || cellFrame == nullptr || firstLine == nullptr) return 0;
  relayoutRange(doc, firstLine, lastLine, flags, true);
  // The cell takes the height of its text; when the table's height changed
  // with it, the line anchoring the table is laid out again.
  KwpTableCode& tables = KwpTableCode::current();
  KwpFrame* table = tables.tableFrameOf(cellFrame);
  if (tables.refitCell(cellFrame) && table != nullptr && table->m_pAnchorLine != nullptr) {
    KwpLineState::setPending(table->m_pAnchorLine, true);
    relayoutRange(doc, table->m_pAnchorLine, table->m_pAnchorLine, flags, true);
  }
  // The refit's redraw (a flowing table's re-pagination) runs now that the
  // cell and its anchor are laid out.
  tables.flushRedraw(doc);
  return 1;
}

int32_t relayoutForObjects(KwpDoc* doc, KwpObjRing* objects) {
  if (doc == nullptr || objects == nullptr || objects->firstNode() == nullptr) return 0;
  KwpFrame* first = objects->firstNode()->item;
  if (first == nullptr) return 0;
  if (first->m_pAnchorLine == nullptr) {
    redrawFrameRing(doc, objects);
    return 1;
  }
  KwpLine* from = nullptr;
  KwpLine* to = nullptr;
  bool wholePage = false;
  KwpFrame* anchorFrame = first->m_pAnchorLine->ownerFrame();
  KwpPage* page = first->storedPage();
  int32_t guard = 0;
  for (KwpObjNode* n = objects->firstNode(); n != nullptr && guard < kMaxOverlapped * 100;
       n = objects->nextNode(n), ++guard) {
    KwpFrame* f = n->item;
    if (f == nullptr) continue;
    if ((f->m_nFlags0 & 0x30) != 0 || f->storedPage() != page ||
        (f->m_pAnchorLine != nullptr && f->m_pAnchorLine->ownerFrame() != anchorFrame)) {
      wholePage = true;  // wrapping objects move text anywhere on the page
    }
    KwpLine* a = f->m_pAnchorLine;
    if (a == nullptr) continue;
    if (from == nullptr || a->m_nTop < from->m_nTop) from = a;
    if (to == nullptr || a->m_nTop > to->m_nTop) to = a;
  }
  if (wholePage && page != nullptr) {
    KwpLine* pf = page->getFirstTextLine();
    KwpLine* pl = page->getLastTextLine();
    if (pf != nullptr) {
      from = pf;
      to = pl;
    }
  }
  if (from == nullptr) return 0;
  for (KwpLine* l = from; l != nullptr; l = l->nextInFlow()) {
    KwpLineState::setPending(l, true);
    if (l == to) break;
  }
  KwpLine* end = layoutText(doc, from, to, false, 0, false, false);
  if (doc->m_nViewKind == 1 || doc->m_nViewKind == 3) {
    invalidateLineRange(doc, from, end, kRedrawBelow);
  }
  uint8_t t = anchorFrame != nullptr ? anchorFrame->m_nType : 0;
  if (t == kKwpFrameCell || t == kKwpFrameNotes || t == kKwpFrameHeader || t == kKwpFrameFooter) {
    KwpLinkedText* list = anchorFrame->linkedText();
    if (list != nullptr && list->first() != nullptr) {
      relayoutEdit(doc, list->first(), list->last(), 3, kRedrawBelow, 0);
    }
  }
  // Objects in front of the text and behind it (no wrap) may cover anything.
  if ((first->m_nWrapWord & 0xFF) == 2) {
    doc->requestRedraw(nullptr, true);
  } else {
    redrawFrameRing(doc, objects);
  }
  return 1;
}

int32_t relayoutEdit(KwpDoc* doc, KwpLine* firstLine, KwpLine* lastLine, int32_t mode,
                     int32_t flags, int32_t /*extra*/) {
  if (doc == nullptr || firstLine == nullptr || firstLine->m_pOwner == nullptr) return 0;
  KwpFrame* frame = firstLine->ownerFrame();
  if (frame == nullptr) return 0;
  if (frame->m_nType == kKwpFrameCell) {
    return relayoutTableRange(doc, frame, firstLine, lastLine, mode, flags);
  }
  relayoutRange(doc, firstLine, lastLine, flags, true);
  const KwpLayoutDocState* st = KwpLayoutDocState::of(doc);
  if (st != nullptr && st->batchPlacement != 0) return 1;
  switch (frame->m_nType) {
    case kKwpFrameNotes:
      if (firstUnplacedLine(frame) != nullptr) {
        requestPageRefresh(doc, frame, 0);
      } else {
        requestPageRefreshIfShort(doc, frame, 0);
      }
      return 1;
    case kKwpFrameHeader:
    case kKwpFrameFooter:
      fitAreaFrame(doc, frame);
      return 1;
    case kKwpFrameTextBox:
      if (frame->m_pAnchorLine != nullptr) return relayoutAnchor(doc, frame, false);
      // A turned or upside-down box is drawn from a cached image that must
      // be made again: the image goes, and the box is redrawn whole.
      if (frame->getRotation() % 360 != 0 || frame->isFlippedV()) {
        frame->releaseCache(1, 0);
        invalidateFrame(doc, frame);
      }
      return 0;
    default:
      break;
  }
  if (frame->m_nType != kKwpFrameBody && frame->m_pAnchorLine != nullptr) {
    return relayoutAnchor(doc, frame, false);
  }
  return 1;
}

}  // namespace KwpLayout

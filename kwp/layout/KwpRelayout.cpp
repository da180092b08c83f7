// Relayout after edits (see KwpRelayout.h).
#include "kwp/layout/KwpRelayout.h"

#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpLine.h"
#include "kwp/KwpLinkedText.h"
#include "kwp/KwpPage.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineState.h"
#include "kwp/layout/KwpRedrawRegions.h"

namespace KwpLayout {
namespace {

// A deep inline object may reach below the lines that follow it; at most
// this many of them are marked (bounded work for a hostile descent).
constexpr int32_t kMaxOverlapped = 1000;

KwpLine* firstWithChars(KwpLine* line) {
  while (line != nullptr && line->getCount() == 0) line = line->nextInFlow();
  return line;
}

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

  // The area the range covered before it moves.
  if ((flags & kRedrawFromStart) != 0) {
    invalidateLines(doc, firstLine->firstInFlow(), nullptr, false);
  } else if ((flags & kRedrawBelow) != 0) {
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
  if (doLayout) {
    if (lastLine == firstLine) {
      end = relayoutFrom(doc, firstLine);
    } else {
      end = layoutText(doc, firstLine, lastLine, false, 0, false, false);
    }
  }
  if (probe != nullptr && probe->m_pOwner != nullptr && !KwpLineState::unplaced(probe) &&
      probe->getPage() == oldPage && probe->m_nTop < oldTop) {
    flags |= kRedrawBelow;
  }
  invalidateLineRange(doc, firstLine, end, flags);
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

int32_t relayoutEdit(KwpDoc* doc, KwpLine* firstLine, KwpLine* lastLine, int32_t /*mode*/,
                     int32_t flags, int32_t /*extra*/) {
  if (doc == nullptr || firstLine == nullptr || firstLine->m_pOwner == nullptr) return 0;
  KwpFrame* frame = firstLine->ownerFrame();
  if (frame == nullptr) return 0;
  // Anchored frames, header and footer fitting, note areas and the table
  // row walk are not built yet: every frame relays its own range.
  relayoutRange(doc, firstLine, lastLine, flags, true);
  return 1;
}

}  // namespace KwpLayout

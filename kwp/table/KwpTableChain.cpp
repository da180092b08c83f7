// The part chain as the text sees it: every part of a split table is
// anchored by an object character whose code is its frame id, the parts of
// one chain in consecutive object characters. The neighbouring part is found
// by reading the characters next to a part's anchor; removing a part takes
// its anchor character (and a line left empty) out of the text.
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/layout/KwpAnchorSearch.h"
#include "kwp/layout/KwpLineEdit.h"

namespace {

// A line ring holds at most this many lines; the count ends a corrupt ring.
constexpr int32_t kMaxLines = 32768;
constexpr int32_t kMaxParts = 1 << 20;

bool isObjectChar(const KwpChar* c) { return c != nullptr && c->getKind() == kKwpCharObject; }

bool namesFrame(const KwpChar* c, const KwpFrame* f) {
  return isObjectChar(c) && f != nullptr && c->code == static_cast<uint16_t>(f->m_nId);
}

// The table of a type-15 frame, or null.
KwpTable* partOf(KwpFrame* f) {
  return f != nullptr && f->m_nType == kKwpFrameTable ? f->table() : nullptr;
}

// The candidate answers only when it is another part of the same table.
KwpTable* acceptCandidate(KwpFrame* f, const KwpTable* start, KwpLine* line, int32_t index) {
  KwpTable* t = partOf(f);
  if (t == nullptr || t == start) return nullptr;
  if (start != nullptr && (start->m_nTableId <= 0 || t->m_nTableId != start->m_nTableId))
    return nullptr;
  if (index <= 0xFFFF) {
    f->m_pAnchorLine = line;
    f->m_nAnchorIndex = static_cast<uint16_t>(index);
  }
  return t;
}

// The caret's ends that point past a removed character of the line move
// back by one.
void caretLosesChar(KwpDoc* doc, KwpLine* line, int32_t index) {
  KwpCaret& c = doc->m_caret;
  if (c.caretLine == line && c.caretOffset > index) --c.caretOffset;
  if (c.anchorLine == line && c.anchorOffset > index) --c.anchorOffset;
}

// Takes the caret off a line that is about to go: to the end of the line
// before, else to the start of the line after, else nowhere.
void caretLeavesLine(KwpDoc* doc, KwpLine* line) {
  KwpCaret& c = doc->m_caret;
  if (c.caretLine != line && c.anchorLine != line) return;
  KwpLine* prev = line->m_pOwner != nullptr ? line->m_pOwner->prevInList(line) : nullptr;
  KwpLine* next = line->m_pOwner != nullptr ? line->m_pOwner->nextInList(line) : nullptr;
  KwpLine* to = prev != nullptr ? prev : next;
  const int32_t at = prev != nullptr ? prev->getCount() : 0;
  if (c.caretLine == line) {
    c.caretLine = to;
    c.caretOffset = to != nullptr ? at : 0;
    c.frame = to != nullptr ? to->ownerFrame() : nullptr;
  }
  if (c.anchorLine == line) {
    c.anchorLine = to;
    c.anchorOffset = to != nullptr ? at : 0;
  }
  if (c.caretLine == nullptr) c.mode = kKwpCaretNone;
}

// Takes a part's frame out of the document's frame list; unless kept it
// leaves the chain and is destroyed. The selection forgets the part.
void dropPartFrame(KwpDoc* doc, KwpFrame* f, bool keepFrame) {
  KwpTable* t = partOf(f);
  if (t != nullptr) doc->m_tableSel.forgetPart(t);
  if (f->m_pOwner != nullptr) f->m_pOwner->unlink(f);
  f->m_pOwner = nullptr;
  if (keepFrame) return;
  if (t != nullptr) t->unlinkPart();
  delete f;
}

}  // namespace

namespace {

// Reads the object characters from (line, index) on, forwards or backwards
// over the lines of the list; the first table part found answers (when it
// is another part of `start`'s table). Going back, anchors of frames that
// are gone leave the text.
KwpTable* scanAnchors(KwpDoc* doc, KwpLine* line, int32_t index, const KwpTable* start,
                      bool forward) {
  if (doc == nullptr || line == nullptr) return nullptr;
  KwpLinkedText* list = line->m_pOwner;
  int32_t budget = kMaxLines;
  for (KwpLine* l = line; l != nullptr && budget-- > 0; l = list == nullptr ? nullptr
                                                            : forward       ? list->nextInList(l)
                                                                            : list->prevInList(l),
                index = forward ? 0 : INT32_MAX) {
    const int32_t n = l->getCount();
    int32_t i = forward ? (index < 0 ? 0 : index) : (index >= n ? n - 1 : index);
    for (; forward ? i < n : i >= 0; forward ? ++i : --i) {
      const KwpChar* c = l->getAt(i);
      if (!isObjectChar(c)) return nullptr;
      KwpFrame* f = doc->findFrameById(c->code);
      if (f == nullptr && !forward) {
        KwpLayout::deleteChars(doc, l, i, 1, false, false);
        caretLosesChar(doc, l, i);
        continue;
      }
      // Anchors of other objects (or, forwards, of frames that are gone)
      // are passed.
      if (f != nullptr && f->m_nType == kKwpFrameTable) return acceptCandidate(f, start, l, i);
    }
  }
  return nullptr;
}

}  // namespace

KwpTable* KwpTable::findAnchorAfter(KwpDoc* doc, KwpLine* line, int32_t index,
                                    const KwpTable* start) {
  return scanAnchors(doc, line, index, start, true);
}

KwpTable* KwpTable::findAnchorBefore(KwpDoc* doc, KwpLine* line, int32_t index,
                                     const KwpTable* start) {
  return scanAnchors(doc, line, index, start, false);
}

namespace {

// Where a part's frame is anchored: its recorded anchor when the text still
// holds it there, else searched on its page and then in the whole document.
bool locateAnchor(KwpDoc* doc, KwpFrame* f, KwpLine** line, int32_t* index) {
  KwpLine* l = f->m_pAnchorLine;
  if (l != nullptr && l->ownerFrame() != nullptr && namesFrame(l->getAt(f->m_nAnchorIndex), f)) {
    *line = l;
    *index = f->m_nAnchorIndex;
    return true;
  }
  KwpTextPos pos;
  if (KwpLayout::findFrameAnchorOnPage(doc, f->storedPage(), f->m_nId, &pos,
                                       KwpLayout::kScopeInPage) == 0 &&
      KwpLayout::findFrameAnchor(doc, f->m_nId, &pos, KwpLayout::kScopeAll) == 0) {
    return false;
  }
  if (pos.line == nullptr) return false;
  *line = pos.line;
  *index = pos.offset;
  if (pos.offset <= 0xFFFF) {
    f->m_pAnchorLine = pos.line;
    f->m_nAnchorIndex = static_cast<uint16_t>(pos.offset);
  }
  return true;
}

}  // namespace

KwpTable* KwpTable::adjacentPart(KwpDoc* doc, bool forward) {
  KwpLine* line = nullptr;
  int32_t index = 0;
  if (doc == nullptr || m_pFrame == nullptr || !m_pFrame->isInline() ||
      !locateAnchor(doc, m_pFrame, &line, &index)) {
    return nullptr;
  }
  return scanAnchors(doc, line, forward ? index + 1 : index - 1, this, forward);
}

KwpTable* KwpTableSelection::adjacentPart(KwpTable* table, bool previous) const {
  KwpDoc* doc = document();
  if (doc == nullptr || table == nullptr || table->m_pFrame == nullptr ||
      !table->m_pFrame->isInline()) {
    return nullptr;
  }
  KwpTextPos pos;
  if (KwpLayout::findFrameAnchor(doc, table->m_pFrame->m_nId, &pos, KwpLayout::kScopeAll) == 0 ||
      pos.line == nullptr) {
    return nullptr;
  }
  // One character on (or back) in the text, into the next (previous) line
  // at a line's end.
  KwpLine* line = pos.line;
  int32_t index = pos.offset + (previous ? -1 : 1);
  KwpLinkedText* list = line->m_pOwner;
  if (index < 0) {
    line = list != nullptr ? list->prevInList(line) : nullptr;
    index = line != nullptr ? line->getCount() - 1 : -1;
  } else if (index >= line->getCount()) {
    line = list != nullptr ? list->nextInList(line) : nullptr;
    index = 0;
  }
  const KwpChar* c = line != nullptr && index >= 0 ? line->getAt(index) : nullptr;
  if (!isObjectChar(c)) return nullptr;
  KwpTable* t = partOf(doc->findFrameById(c->code));
  return t != nullptr && t != table && t->m_nTableId == table->m_nTableId ? t : nullptr;
}

KwpTable* KwpTable::nextPart(KwpDoc* doc) { return adjacentPart(doc, true); }

KwpTable* KwpTable::prevPart(KwpDoc* doc) { return adjacentPart(doc, false); }

KwpLine* KwpTable::findFrameAnchorOnPage(KwpDoc* doc, KwpFrame* frame, int32_t* index) {
  if (index != nullptr) *index = -1;
  KwpPage* page = frame != nullptr ? frame->storedPage() : nullptr;
  if (doc == nullptr || page == nullptr) return nullptr;
  KwpPageArray* pages = doc->getPageSet();
  if (pages == nullptr || pages->getCount() == 0) return nullptr;
  // The frame's own page first, then the others of the shown page set.
  KwpTextPos pos;
  if (KwpLayout::findFrameAnchorOnPage(doc, page, frame->m_nId, &pos, KwpLayout::kScopeInPage) ==
      0) {
    bool found = false;
    for (int32_t n = 1; n <= pages->getCount() && !found; ++n) {
      KwpPage* p = pages->getAt(n);
      if (p == nullptr || p == page) continue;
      found = KwpLayout::findFrameAnchorOnPage(doc, p, frame->m_nId, &pos,
                                               KwpLayout::kScopeInPage) != 0;
    }
    if (!found) return nullptr;
  }
  if (index != nullptr) *index = pos.offset;
  return pos.line;
}

KwpLine* KwpCell::firstTextLine() const {
  if (m_nPieceState == 0) return KwpFrame::firstLine(m_pFrame);
  int32_t n = 0;
  for (const KwpCell* c = findMasterPiece(); c != nullptr && n < kMaxParts;
       c = c->findNextPiece(), ++n) {
    if (KwpLine* l = KwpFrame::firstLine(c->m_pFrame)) return l;
  }
  return nullptr;
}

int32_t KwpTable::removePart(KwpDoc* doc, KwpLine* line, bool keepFrame) {
  if (doc == nullptr || line == nullptr || line->getCount() != 1) return 0;
  const KwpChar* c = line->getAt(0);
  KwpFrame* f = isObjectChar(c) ? doc->findFrameById(c->code) : nullptr;
  if (partOf(f) == nullptr) return 0;
  dropPartFrame(doc, f, keepFrame);
  KwpLayout::deleteChars(doc, line, 0, 1, false, false);
  caretLeavesLine(doc, line);
  line->destroy();
  return 1;
}

int32_t KwpTable::removePartAnchor(KwpDoc* doc, KwpTable* part, KwpLine* line, int32_t index,
                                   bool keepFrame) {
  if (doc == nullptr || part == nullptr || part->m_pFrame == nullptr) return 0;
  KwpFrame* f = part->m_pFrame;
  if (line == nullptr) line = f->m_pAnchorLine;
  if (line == nullptr) return 0;
  if (!namesFrame(line->getAt(index), f)) {
    // The index is stale: the line is searched for the part's anchor.
    index = -1;
    for (int32_t i = 0; i < line->getCount() && index < 0; ++i) {
      if (namesFrame(line->getAt(i), f)) index = i;
    }
    if (index < 0) return 0;
  }
  KwpLayout::deleteChars(doc, line, index, 1, false, false);
  caretLosesChar(doc, line, index);
  if (f->m_pAnchorLine == line) f->m_pAnchorLine = nullptr;
  dropPartFrame(doc, f, keepFrame);
  return 1;
}

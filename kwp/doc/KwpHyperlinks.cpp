// Hyperlinks in the text: records of the document's list, the marker cells
// around the linked text, and the targets that lead to a page or a slide.
// Memo lookups by text position and by id.
#include <algorithm>
#include <new>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/base/KwpHyperlinkList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// The flow of a document holds far fewer lines; the count ends a ring that
// loops.
constexpr int32_t kMaxFlowLines = 1 << 22;
// Bounds the climb from nested frames to their anchors in computeMemoDepth, so that anchors
// leading back to each other cannot keep it running.
constexpr int32_t kMaxNesting = 64;

// Bit 1 marks the start of a link and bit 2 its end; one cell may carry both. The id is compared
// in 16 bits because that is all a cell's code holds.
bool isMarker(const KwpChar* c, int32_t id, uint8_t bit) {
  return c != nullptr && c->getKind() == kKwpCharHyperlink && (c->getFlags() & bit) != 0 &&
         c->code == static_cast<uint16_t>(id);
}

// Whether `text` holds `what` at `at`.
bool holdsAt(const KrString& text, int32_t at, const char* what) {
  for (int32_t i = 0; what[i] != 0; ++i) {
    if (at + i >= text.length() || text.at(at + i).ucs != static_cast<uint8_t>(what[i])) return false;
  }
  return true;
}

int32_t find(const KrString& text, const char* what, int32_t from) {
  for (int32_t i = from; i < text.length(); ++i) {
    if (holdsAt(text, i, what)) return i;
  }
  return -1;
}

// A marker cell copied from the cell before `at` (its code and look),
// changed to a link marker.
KwpChar markerFrom(KwpDoc* doc, KwpLine* line, int32_t at, int32_t id, uint8_t flags) {
  // At the start of a line there is no cell before, so the one at `at` is copied instead. On an
  // empty line the marker starts from a cleared cell.
  const KwpChar* before = at > 0 ? line->getAt(at - 1) : line->getAt(at);
  KwpChar c;
  c.clear();
  if (before != nullptr) c = *before;
  c.set(static_cast<uint16_t>(id), c.propIndex, kKwpCharHyperlink, flags);
  (void)doc;
  return c;
}

// Takes a marker out of its line; the caret's and the anchor's offsets after
// it on that line move back.
void removeMarker(KwpDoc* doc, KwpLine* line, int32_t at) {
  KwpLayout::deleteChars(doc, line, at, 1, false, false);
  KwpCaret& caret = doc->m_caret;
  // Only offsets past the marker move. With the marker at 4, a caret at 7 goes to 6, while a caret
  // at 4 stays.
  if (caret.caretLine == line && caret.caretOffset > at) --caret.caretOffset;
  if (caret.anchorLine == line && caret.anchorOffset > at) --caret.anchorOffset;
  KwpLineState::setPending(line, true);
}

// Records the marker pair for undo; a pair that cannot be recorded leaves
// a history that no longer matches the text, which is dropped.
void recordPair(KwpDoc* doc, int32_t kind, KwpLine* startLine, int32_t from, KwpLine* endLine,
                int32_t to) {
  const KwpEnvState* env = KwpEnvState::current();
  // While undo is switched off, nothing is recorded and the existing history is kept.
  if (env != nullptr && env->m_bUndoOff != 0) return;
  KwpUndoCharPair* pair = KwpUndoManager::captureCharPair(doc, startLine, from, endLine, to);
  if (pair == nullptr || !doc->m_undo.record(kind, pair)) doc->m_undo.resetUndoData();
}

}  // namespace

// The list owns its records, so they are deleted here. The id counter goes on, and ids of cleared
// records are not given out again.
void KwpHyperlinkList::clear() {
  for (KwpLinkRecord* r : m_records) delete r;
  m_records.clear();
}

KwpLinkRecord* KwpHyperlinkList::add(const KrString& target, const KwpTextPos& start,
                                     const KwpTextPos& end) {
  KwpLinkRecord* r = nullptr;
  try {
    // Both the allocation and the growth of the list can fail. The record is deleted in either
    // case, which does nothing if it was never made. The id is taken only afterwards, so a failed
    // call uses none up.
    r = new KwpLinkRecord();
    m_records.push_back(r);
  } catch (const std::bad_alloc&) {
    delete r;
    return nullptr;
  }
  r->id = m_nCounter++;
  r->target = target;
  r->start = start;
  r->end = end;
  return r;
}

// Adds a target by name and returns its id, or -1 for an empty name, a name already listed or an
// id that no longer fits a marker. The record has no text positions yet; `start` and `end` are
// plain numbers kept in word1 and word2.
int32_t KwpHyperlinkList::add(const uint16_t* name, int32_t length, int32_t start, int32_t end) {
  if (name == nullptr || length <= 0) return -1;
  // The name is cut to 255 characters before the search for duplicates, so two names that differ
  // only after that count as the same.
  const KrString target(reinterpret_cast<const KrChar*>(name), static_cast<uint32_t>(std::min(length, 255)));
  if (findByTarget(target, nullptr) != nullptr) return -1;
  // A marker's code holds 16 bits.
  if (m_nCounter > 0xFFFF) return -1;
  KwpLinkRecord* r = add(target, KwpTextPos(), KwpTextPos());
  if (r == nullptr) return -1;
  r->word1 = start;
  r->word2 = end;
  return r->id;
}

// Deletes the record only if it is in this list; any other pointer is left alone.
void KwpHyperlinkList::removeRecord(KwpLinkRecord* record) {
  auto it = std::find(m_records.begin(), m_records.end(), record);
  if (it == m_records.end()) return;
  m_records.erase(it);
  delete record;
}

// Takes the record out without deleting it, so the caller owns it from here on. removeRecord is
// the variant that deletes.
KwpLinkRecord* KwpHyperlinkList::takeRecord(int32_t id) {
  for (auto it = m_records.begin(); it != m_records.end(); ++it) {
    if ((*it)->id != id) continue;
    KwpLinkRecord* record = *it;
    m_records.erase(it);
    return record;
  }
  return nullptr;
}

KwpLinkRecord* KwpHyperlinkList::findById(int32_t id) const {
  for (KwpLinkRecord* r : m_records) {
    if (r->id == id) return r;
  }
  return nullptr;
}

KwpLinkRecord* KwpHyperlinkList::findByTarget(const KrString& name, int32_t* outIndex) const {
  for (size_t i = 0; i < m_records.size(); ++i) {
    if (m_records[i]->target == name) {
      if (outIndex != nullptr) *outIndex = static_cast<int32_t>(i);
      return m_records[i];
    }
  }
  if (outIndex != nullptr) *outIndex = -1;
  return nullptr;
}

// Walks forward from the given line and refreshes the record's positions from the markers in the
// text. Success depends on the end marker alone: if the start marker lies before `fromLine`, the
// record keeps its earlier start. Callers therefore check the start themselves.
bool KwpHyperlinkList::locateMarkers(KwpLine* fromLine, KwpLinkRecord* record) const {
  if (record == nullptr) return false;
  int32_t budget = kMaxFlowLines;
  for (KwpLine* l = fromLine; l != nullptr && budget-- > 0; l = l->nextInFlow()) {
    // A line without the links flag is passed over, unless it still needs layout; then its cells
    // are searched whatever the flag says.
    if (l->getFlag(kKwpLineHasLinks) == 0 && l->getFlag(kKwpLineNeedsLayout) == 0) continue;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      // Both tests run on every cell, so a single cell that marks start and end sets both
      // positions.
      if (isMarker(c, record->id, 1)) record->start.set(l, i);
      if (isMarker(c, record->id, 2)) {
        record->end.set(l, i);
        return true;
      }
    }
  }
  return false;
}

// Turns a link target into a page number, with 0 for no destination. A target recorded in the list
// leads to the page of its start marker; otherwise the target is read as the path of a slide.
int32_t KwpHyperlinkList::resolveTarget(KwpDoc* doc, const KrString& target,
                                        int32_t currentSlide) const {
  if (doc == nullptr) return 0;
  if (KwpLinkRecord* r = findByTarget(target, nullptr)) {
    KwpPage* first = doc->getPageAt(1);
    KwpLinkedText* text = first != nullptr ? first->firstBodyText() : nullptr;
    // Without body text on the first page, the search starts from the line stored in the record.
    KwpLine* from = text != nullptr ? text->first() : r->start.line;
    if (!locateMarkers(from, r) || r->start.line == nullptr) return 0;
    KwpPage* page = r->start.line->getPage();
    return page != nullptr ? page->m_nPageNumber : 0;
  }
  const int32_t path = find(target, "ppt/slides/slide", 0);
  const int32_t xml = find(target, ".xml", 1);
  if (target.length() == 0 || path < 0 || xml < 1) return 0;
  // The prefix is 16 characters long. In "ppt/slides/slide12.xml" the extension is found at 18, so
  // the name is "12" and the result is 12.
  const int32_t from = path + 16;
  if (xml < from) return 0;
  const KrString name = target.mid(from, xml - from);
  const int32_t pages = doc->getPageCount();
  if (name == "firstslide") return 1;
  if (name == "lastslide") return pages;
  // On the last slide, next stays where it is, as previous does on the first.
  if (name == "nextslide") return currentSlide < pages ? currentSlide + 1 : currentSlide;
  if (name == "previousslide") return currentSlide > 1 ? currentSlide - 1 : currentSlide;
  int64_t n = 0;
  for (int32_t i = 0; i < name.length(); ++i) {
    const int32_t c = name.at(i).ucs;
    // Reading stops at the first character that is not a digit, so "7a" gives 7 and a name without
    // leading digits gives 0.
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    // Checked after each digit, so the 64-bit sum cannot overflow however long the name is.
    if (n > INT32_MAX) return 0;
  }
  return static_cast<int32_t>(n);
}

// Moves the caret to the link with this target, selects the linked text and scrolls to it.
// Selection and caret are left untouched, and 0 is returned, when the record or its markers are
// not found.
int32_t KwpHyperlinkList::gotoLink(KwpDoc* doc, KwpView* view, const KrString& name) {
  KwpLinkRecord* r = doc != nullptr ? findByTarget(name, nullptr) : nullptr;
  if (r == nullptr) return 0;
  KwpPage* first = doc->getPageAt(1);
  KwpLinkedText* text = first != nullptr ? first->firstBodyText() : nullptr;
  if (!locateMarkers(text != nullptr ? text->first() : r->start.line, r) ||
      r->start.line == nullptr) {
    return 0;
  }
  // A gesture in progress is over (a drag in marking mode keeps its state).
  if (view != nullptr && view->mode() != 1) view->resetPointerState();
  KwpCaret& caret = doc->m_caret;
  KwpTableSelection& sel = doc->m_tableSel;
  if (caret.mode == kKwpCaretText) {
    // The old selection is drawn away.
    caret.invalidateSelection();
  } else if (caret.mode == kKwpCaretNone && sel.currentTable() != nullptr && sel.hasBlock()) {
    sel.setBlockFlag(0);
    doc->m_selFrames.clear(false);
    caret.setMode(kKwpCaretNone);
  }
  caret.clearMark();
  // With at most one cell between the markers, as for a start at 5 and an end at 7, the caret is
  // only placed at the start marker. A longer link, or one over several lines, is selected.
  if (r->start.line == r->end.line && r->end.offset - r->start.offset <= 2) {
    // The editing lock does not hold the caret back here.
    const uint8_t lock = doc->m_flags[1];
    doc->m_flags[1] = static_cast<uint8_t>(lock & ~0x08);
    caret.setLine(r->start.line, r->start.offset, kKwpCaretInsert, true, false);
    doc->m_flags[1] = lock;
  } else {
    // The caret goes to the end marker and the start marker becomes the other end of the
    // selection.
    caret.setLine(r->end.line, r->end.offset, kKwpCaretText, true, false);
    caret.setSelection(r->start.line, r->start.offset, -1);
    caret.mode = kKwpCaretText;
  }
  caret.refresh();
  if (view != nullptr) view->scrollToCaret(caret.caretLine, caret.caretOffset, 0, false);
  return 1;
}

// Puts a start and an end marker around the selection, or around the one cell after the caret when
// no text is selected. The id is written into the markers as given; the record has to be added
// separately.
int32_t KwpHyperlinkList::insertLink(KwpDoc* doc, int32_t id) {
  if (doc == nullptr) return 0;
  KwpCaret& caret = doc->m_caret;
  KwpLine* startLine = nullptr;
  KwpLine* endLine = nullptr;
  int32_t from = 0, to = 0;
  if (caret.mode == kKwpCaretInsert || caret.mode == kKwpCaretObjects) {
    startLine = endLine = caret.caretLine;
    from = caret.caretOffset;
    to = from + 1;
  } else if (caret.mode == kKwpCaretText && caret.anchorLine != nullptr) {
    // A selection can be made in either direction, so its two ends are first put in text order.
    const bool anchorFirst = caret.isAnchorFirst();
    startLine = anchorFirst ? caret.anchorLine : caret.caretLine;
    endLine = anchorFirst ? caret.caretLine : caret.anchorLine;
    from = anchorFirst ? caret.anchorOffset : caret.caretOffset;
    to = anchorFirst ? caret.caretOffset : caret.anchorOffset;
  } else {
    return 0;
  }
  if (startLine == nullptr || endLine == nullptr || from < 0 || from > startLine->getCount())
    return 0;
  if (KwpLayout::insertChar(doc, startLine, from, markerFrom(doc, startLine, from, id, 1), false) ==
      0) {
    return 0;
  }
  // The start marker has pushed the rest of its line along by one. A selection from 3 to 8 on one
  // line gets its start at 3 and its end at 9.
  if (endLine == startLine) ++to;
  // With the caret at the end of a line of 10 cells, `to` has become 12 while the line now holds
  // 11, so the end marker goes directly behind the start marker.
  if (to > endLine->getCount()) to = endLine->getCount();
  if (KwpLayout::insertChar(doc, endLine, to, markerFrom(doc, endLine, to, id, 2), false) == 0) {
    // Without its end the start goes again.
    KwpLayout::deleteChars(doc, startLine, from, 1, false, false);
    return 0;
  }
  startLine->setFlag(kKwpLineHasLinks, 1);
  endLine->setFlag(kKwpLineHasLinks, 1);
  KwpLineState::setPending(startLine, true);
  KwpLineState::setPending(endLine, true);
  // Recorded only after both insertions, so that the offsets are those the markers really have.
  recordPair(doc, kKwpUndoMarkerPairInserted, startLine, from, endLine, to);
  return 1;
}

// Takes the link's markers out of the text; the record stays in the list.
int32_t KwpHyperlinkList::removeLink(KwpDoc* doc, int32_t id) {
  KwpLinkRecord* r = doc != nullptr ? findById(id) : nullptr;
  if (r == nullptr || r->start.line == nullptr || !locateMarkers(r->start.line, r)) return 0;
  KwpLine* startLine = r->start.line;
  int32_t startAt = r->start.offset;
  KwpLine* endLine = r->end.line;
  int32_t endAt = r->end.offset;
  // locateMarkers can succeed on the end marker alone and leave an old start position, so both
  // cells are checked before anything is deleted.
  if (!isMarker(startLine->getAt(startAt), id, 1) || !isMarker(endLine->getAt(endAt), id, 2))
    return 0;
  // The pair has to be captured while the cells are still in the text, so this comes before the
  // removal, the reverse of insertLink.
  recordPair(doc, kKwpUndoMarkerPairRemoved, startLine, startAt, endLine, endAt);
  if (startLine == endLine && startAt == endAt) {
    // One cell marks both ends.
    removeMarker(doc, startLine, startAt);
    return 1;
  }
  removeMarker(doc, startLine, startAt);
  // Removing the start marker moved the end back by one on the same line: markers at 3 and 9 are
  // removed at 3 and then at 8.
  if (endLine == startLine && endAt > startAt) --endAt;
  removeMarker(doc, endLine, endAt);
  return 1;
}

// Works out how many memos are open at a position and whether the memo m_nMemoId is one of them.
// Without a position the given count is taken over, with negative values as 0.
void KwpDoc::computeMemoDepth(int32_t count, const KwpTextPos* position) {
  m_nOpenMemos = 0;
  m_bInMemo = 0;
  if (position == nullptr || position->line == nullptr) {
    m_nOpenMemos = count > 0 ? count : 0;
    return;
  }
  // Out of text boxes and cells to the body text, remembering the frame
  // the position lies in.
  KwpLine* line = position->line;
  int32_t offset = position->offset;
  KwpFrame* nested = nullptr;
  KwpTextPos inner = *position;
  for (int32_t depth = 0; depth < kMaxNesting; ++depth) {
    KwpFrame* f = line->ownerFrame();
    if (f == nullptr || f->m_nType == kKwpFrameBody) break;
    KwpFrame* anchored = f;
    // A cell has no anchor of its own here; the way out leads through the frame of its table.
    if (f->m_nType == kKwpFrameCell && f->m_pCell != nullptr) anchored = f->m_pCell->getTableFrame();
    // A frame that is anchored nowhere has no place in the body text, so both results stay 0.
    if (anchored == nullptr || anchored->m_pAnchorLine == nullptr) {
      line = nullptr;
      break;
    }
    if (nested == nullptr) nested = anchored;
    line = anchored->m_pAnchorLine;
    offset = anchored->m_nAnchorIndex;
  }
  if (line == nullptr) return;
  KwpFrame* body = line->ownerFrame();
  KwpLinkedText* text = body != nullptr ? body->linkedText() : nullptr;
  int32_t open = 0;
  int32_t in = 0;
  int32_t budget = kMaxFlowLines;
  for (KwpLine* l = text != nullptr ? text->first() : line; l != nullptr && budget-- > 0;
       l = l->nextInFlow()) {
    // On the line of the position only the cells before the offset count; earlier lines count in
    // full.
    const int32_t end = l == line ? offset : l->getCount();
    for (int32_t i = 0; i < end && i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c == nullptr || c->getKind() != kKwpCharMemo) continue;
      const uint8_t flags = c->getFlags() & 0x03;
      // Value 1 opens a memo and 2 closes it. Opening A and B and then closing A leaves one open.
      if (flags == 1) {
        ++open;
        if (c->code == static_cast<uint16_t>(m_nMemoId)) in = 1;
      } else if (flags == 2) {
        --open;
        if (c->code == static_cast<uint16_t>(m_nMemoId)) in = 0;
      }
    }
    if (l == line) break;
  }
  // The body was counted only up to the anchor. Memos inside the nested frame are added here,
  // using the position as it was before the climb.
  if (nested != nullptr) countOpenMemosOfFrame(nested, inner, &open, &in);
  m_bInMemo = static_cast<uint8_t>(in);
  // Memos closed without having been opened could take the count below zero; it is held at 0.
  m_nOpenMemos = open > 0 ? open : 0;
}

// Returns 1 with both ends set, 0 if the memo is not found or an output is null, and -1 for the id
// -1, which the searches below use for "no more memos". After a 0 outStart may already have been
// moved.
int32_t KwpDoc::findMemoRange(int32_t id, KwpTextPos* outStart, KwpTextPos* outEnd) {
  if (id == -1) return -1;
  if (outStart == nullptr || outEnd == nullptr) return 0;
  bool found = false;
  KwpCaret& caret = m_caret;
  if ((caret.mode == kKwpCaretInsert || caret.mode == kKwpCaretText) &&
      caret.caretLine != nullptr) {
    outStart->set(caret.caretLine, caret.caretOffset);
    found = outStart->enclosingMemoId() == id;
    // With a caret in the text the search runs forward from it and then backward; otherwise it
    // runs forward from the start of the body.
    for (int32_t n = 0; !found && n < kMaxFlowLines; ++n) {
      const int32_t at = outStart->nextMemoStart(this);
      if (at == -1) break;
      found = at == id;
    }
    if (!found) {
      // The forward search has moved outStart, so it is set back to the caret before the search
      // turns round.
      outStart->set(caret.caretLine, caret.caretOffset);
      for (int32_t n = 0; !found && n < kMaxFlowLines; ++n) {
        const int32_t at = outStart->prevMemoStart(this);
        if (at == -1) break;
        found = at == id;
      }
    }
  } else {
    KwpPage* first = getPageAt(1);
    KwpLinkedText* text = first != nullptr ? first->firstBodyText() : nullptr;
    KwpLine* line = text != nullptr ? text->first() : nullptr;
    if (line == nullptr) return 0;
    outStart->set(line, 0);
    found = outStart->enclosingMemoId() == id;
    for (int32_t n = 0; !found && n < kMaxFlowLines; ++n) {
      const int32_t at = outStart->nextMemoStart(this);
      if (at == -1) break;
      found = at == id;
    }
  }
  if (!found) return 0;
  outStart->findMemoStart(id, 1);
  // The search for the end starts from the start just found, so that it runs over the same memo.
  outEnd->set(outStart->line, outStart->offset);
  outEnd->findMemoEnd(id, 1);
  return 1;
}

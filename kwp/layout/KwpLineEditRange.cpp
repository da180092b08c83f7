// Range editing for cut, delete and paste: cutting a range into its own
// line ring, deleting it with what it carries (anchored objects, paired
// range marks, note references) and deep copies of frames and lines.
#include <cstring>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/layout/KwpFrameBuild.h"
#include "kwp/layout/KwpLayoutSeams.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/base/KwpHtmlControl.h"
#include "kwp/layout/KwpNotes.h"

namespace {

void markPending(KwpLine* line) {
  line->setFlag(kKwpLineNeedsLayout, 1);
  line->setFlag(kKwpLinePositionsValid, 0);
}

bool isRangeMark(const KwpChar* c) {
  return c != nullptr && c->getKind() == kKwpCharHyperlink && c->getFlags() != 0;
}
bool isNoteRef(const KwpChar* c, uint8_t role) {
  return c != nullptr && c->getKind() == kKwpCharMark && c->getFlags() == role;
}

// A copy of the line's record (paragraph, flags, numbering) with cells
// [from, to) of it; null when the copy cannot be made.
KwpLine* copyPart(KwpLine* line, int32_t from, int32_t to) {
  KwpLine* copy = new KwpLine(*line);
  KwpItemList* cells = new KwpItemList();
  if (to > from && cells->copyRange(line->cells(), from, to, true) == 0) {
    delete cells;
    delete copy;
    return nullptr;
  }
  copy->setCells(cells);
  copy->m_cellX.clear();
  // The start of a paragraph goes with cell 0, its end with the last cell.
  const bool start = from == 0 && line->isParaStart();
  const bool end = to >= line->getCount() && line->isParaEnd();
  copy->m_nFlags0 = static_cast<uint8_t>((copy->m_nFlags0 & ~0xC0) | (start ? 0x40 : 0) |
                                         (end ? 0x80 : 0));
  copy->m_nTop = 0;
  markPending(copy);
  return copy;
}

bool eraseCells(KwpLine* line, int32_t from, int32_t to) {
  KwpItemList* list = line->cells();
  const int32_t n = list != nullptr ? static_cast<int32_t>(list->count()) : 0;
  if (from < 0 || to > n || from > to) return false;
  if (from == to) return true;
  KwpChar* d = list->elementAt(0);
  std::memmove(d + from, d + to, static_cast<size_t>(n - to) * sizeof(KwpChar));
  list->resize(static_cast<uint32_t>(n - (to - from)) * sizeof(KwpChar));
  markPending(line);
  return true;
}

bool insertAt(KwpLine* line, int32_t at, const KwpItemList* src) {
  if (src == nullptr || src->count() == 0) return true;
  if (line->cells() == nullptr) line->setCells(new KwpItemList());
  KwpItemList* list = line->cells();
  const uint32_t n = list->count(), k = src->count();
  if (!list->insertGap((n + k) * sizeof(KwpChar), static_cast<uint32_t>(at) * sizeof(KwpChar),
                       k * sizeof(KwpChar)))
    return false;
  std::memcpy(list->elementAt(static_cast<uint32_t>(at)), src->elementAt(0), k * sizeof(KwpChar));
  markPending(line);
  return true;
}

bool appendCell(KwpItemList* list, const KwpChar& c) {
  const uint32_t n = list->count();
  if (!list->resize((n + 1) * sizeof(KwpChar))) return false;
  *list->elementAt(n) = c;
  return true;
}

// Takes the frame out of the document: its owning list deletes it, and the
// selection ring forgets it first so that nothing points at it.
void removeFrame(KwpDoc* doc, KwpFrame* frame) {
  if (frame == nullptr) return;
  doc->m_selFrames.remove(frame);
  if (doc->m_caret.highlightedFrame == frame) doc->m_caret.highlightedFrame = nullptr;
  if (doc->m_caret.frame == frame) doc->m_caret.frame = nullptr;
  if (frame->m_pOwner != nullptr) {
    frame->m_pOwner->remove(frame);
  } else {
    delete frame;
  }
}

// Keeps the caret and its anchor out of the lines that left the document.
void moveCaretOff(KwpDoc* doc, const KwpLinkedText* cut, KwpLine* first, int32_t from,
                  KwpLine* last, int32_t to) {
  KwpCaret& c = doc->m_caret;
  // Ends on the kept part of the last line move with its cells; ends in the
  // cut part fall back to where the cut began.
  if (last != first) {
    if (c.caretLine == last) {
      if (c.caretOffset >= to) {
        c.caretOffset -= to;
      } else {
        c.caretLine = first;
        c.caretOffset = from;
      }
    }
    if (c.anchorLine == last) {
      if (c.anchorOffset >= to) {
        c.anchorOffset -= to;
      } else {
        c.anchorLine = first;
        c.anchorOffset = from;
      }
    }
  } else {
    if (c.caretLine == first && c.caretOffset > from)
      c.caretOffset = c.caretOffset >= to ? c.caretOffset - (to - from) : from;
    if (c.anchorLine == first && c.anchorOffset > from)
      c.anchorOffset = c.anchorOffset >= to ? c.anchorOffset - (to - from) : from;
  }
  for (KwpLine* l = cut->first(); l != nullptr; l = cut->nextInList(l)) {
    if (c.caretLine == l) c.caretLine = nullptr;
    if (c.anchorLine == l) c.anchorLine = nullptr;
  }
  if (c.caretLine == nullptr || (last != first && c.caretLine == first && c.caretOffset > from)) {
    c.caretLine = first;
    c.caretOffset = from;
  }
  if (c.anchorLine == nullptr ||
      (last != first && c.anchorLine == first && c.anchorOffset > from)) {
    c.anchorLine = first;
    c.anchorOffset = from;
  }
  c.caretIndex = -1;
  c.anchorIndex = -1;
  if (c.mode == kKwpCaretText && c.caretLine == c.anchorLine && c.caretOffset == c.anchorOffset)
    c.mode = kKwpCaretInsert;
}

}  // namespace

namespace KwpLayout {

int32_t cutRange(KwpLine* first, KwpLine* last, int32_t from, int32_t to, KwpLinkedText* out) {
  if (first == nullptr || last == nullptr || out == nullptr) return 0;
  if (from < 0 || from > first->getCount() || to < 0 || to > last->getCount()) return 0;
  if (first == last) {
    if (from > to) return 0;
    if (from == to) return 1;
    KwpLine* part = copyPart(first, from, to);
    if (part == nullptr) return 0;
    const bool tookEnd = to >= first->getCount() && first->isParaEnd();
    eraseCells(first, from, to);
    if (tookEnd) first->m_nFlags0 = static_cast<uint8_t>(first->m_nFlags0 & ~0x80);
    out->append(part);
    return 1;
  }
  // The lines between must follow first; checked before anything changes.
  int32_t middle = 0;
  KwpLine* l = first->nextInFlow();
  for (; l != nullptr && l != last; l = l->nextInFlow()) ++middle;
  if (l == nullptr) return 0;
  KwpLine* head = copyPart(first, from, first->getCount());
  if (head == nullptr) return 0;
  const bool lastWhole = to >= last->getCount();
  KwpLine* tail = lastWhole || to == 0 ? nullptr : copyPart(last, 0, to);
  if (!lastWhole && to > 0 && tail == nullptr) {
    delete head;
    return 0;
  }
  const bool tookEnd = first->isParaEnd();
  eraseCells(first, from, first->getCount());
  if (tookEnd) first->m_nFlags0 = static_cast<uint8_t>(first->m_nFlags0 & ~0x80);
  out->append(head);
  // Unlinking a line does not change the successor of the lines not yet
  // visited: take the successor first.
  l = first->nextInFlow();
  for (int32_t k = 0; k < middle; ++k) {
    KwpLine* next = l->nextInFlow();
    if (l->m_pOwner != nullptr) l->m_pOwner->unlink(l);
    l->m_nTop = 0;
    markPending(l);
    out->append(l);
    l = next;
  }
  if (lastWhole) {
    if (last->m_pOwner != nullptr) last->m_pOwner->unlink(last);
    last->m_nTop = 0;
    markPending(last);
    out->append(last);
  } else {
    eraseCells(last, 0, to);
    // The rest of the last line now continues the first line's paragraph.
    last->m_nFlags0 = static_cast<uint8_t>(last->m_nFlags0 & ~0x40);
    if (tail != nullptr) out->append(tail);
  }
  return 1;
}

int32_t removeRangeMarks(KwpDoc* doc, KwpItemList* cells,
                         std::vector<KwpLinkRecord*>* outRecords) {
  if (cells == nullptr) return 0;
  const int32_t n = static_cast<int32_t>(cells->count());
  KwpItemList kept;
  int32_t removed = 0;
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* c = cells->cellAt(i);
    if (!isRangeMark(c)) continue;
    // Paired: a mark with the same code and the other role in the cells.
    const uint8_t role = c->getFlags();
    bool paired = false;
    for (int32_t j = 0; j < n && !paired; ++j) {
      const KwpChar* o = cells->cellAt(j);
      paired = j != i && isRangeMark(o) && o->code == c->code && o->getFlags() != role;
    }
    if (paired) {
      ++removed;
      // The pair's record goes once, with its start mark.
      KwpLinkRecord* record =
          doc != nullptr && (role & 0x01) != 0 ? doc->m_linkStore.m_hyperlinks.takeRecord(c->code) : nullptr;
      if (record != nullptr && outRecords != nullptr) {
        outRecords->push_back(record);
      } else {
        delete record;
      }
    } else {
      appendCell(&kept, *c);
    }
  }
  cells->resize(0);
  for (uint32_t i = 0; i < kept.count(); ++i) appendCell(cells, *kept.elementAt(i));
  return removed;
}

int32_t removeNoteRefs(KwpDoc* doc, KwpItemList* cells, KwpLine* after, int32_t* outFirstNote,
                       int32_t* outFirstEndnote, int32_t* outCount, KwpLinkedText* footnoteLines,
                       KwpLinkedText* endnoteLines) {
  int32_t firstNote = 0, firstEnd = 0, count = 0;
  KrTypedArray<int32_t> removedFoot, removedEnd;
  const int32_t n = cells != nullptr ? static_cast<int32_t>(cells->count()) : 0;
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* c = cells->cellAt(i);
    if (isNoteRef(c, 1)) {
      if (firstNote == 0 || c->code < firstNote) firstNote = c->code;
      removedFoot.append(c->code);
      ++count;
    } else if (isNoteRef(c, 4)) {
      if (firstEnd == 0 || c->code < firstEnd) firstEnd = c->code;
      removedEnd.append(c->code);
      ++count;
    }
  }
  // The text of the removed notes goes with them (into the lines given,
  // else it is deleted), and the later notes' texts close the gap.
  if (doc != nullptr && removedFoot.count() > 0)
    KwpNotes::takeNotesOut(doc, KwpNotes::kFootnote, removedFoot.elementAt(0), static_cast<int32_t>(removedFoot.count()),
                           footnoteLines);
  if (doc != nullptr && removedEnd.count() > 0)
    KwpNotes::takeNotesOut(doc, KwpNotes::kEndnote, removedEnd.elementAt(0), static_cast<int32_t>(removedEnd.count()),
                           endnoteLines);
  // Every later reference (and number mark) drops by the removed notes
  // numbered below it.
  for (KwpLine* l = after; count > 0 && l != nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharMark) continue;
      const uint8_t f = c->getFlags();
      const KrTypedArray<int32_t>* removed =
          (f == 1 || f == 2) ? &removedFoot : (f == 4 || f == 8) ? &removedEnd : nullptr;
      if (removed == nullptr) continue;
      int32_t below = 0;
      for (uint32_t k = 0; k < removed->count(); ++k)
        if (*removed->elementAt(k) < c->code) ++below;
      if (below > 0) {
        c->code = static_cast<uint16_t>(c->code - below);
        markPending(l);
      }
    }
  }
  if (outFirstNote != nullptr) *outFirstNote = firstNote;
  if (outFirstEndnote != nullptr) *outFirstEndnote = firstEnd;
  if (outCount != nullptr) *outCount = count;
  return count;
}

KwpSection* keepCutSection(KwpDoc* doc, KwpLinkedText* cut, KwpLine* following,
                           KwpLine** outCarrier) {
  if (outCarrier != nullptr) *outCarrier = nullptr;
  if (doc == nullptr || cut == nullptr || following == nullptr || following->getSection() != nullptr)
    return nullptr;
  // Only the section nearest the remaining text had any of it; the ones
  // before it lost all their text to the cut.
  KwpLine* carrier = nullptr;
  for (KwpLine* l = cut->first(); l != nullptr; l = cut->nextInList(l)) {
    if (l->getSection() != nullptr) carrier = l;
  }
  if (carrier == nullptr) return nullptr;
  KwpSection* section = carrier->getSection();
  if (!doc->moveSection(carrier, following)) return nullptr;
  markPending(following);
  if (outCarrier != nullptr) *outCarrier = carrier;
  return section;
}

int32_t deleteRange(KwpDoc* doc, KwpLine* first, KwpLine* last, int32_t from, int32_t to,
                    bool keepFrame) {
  if (doc == nullptr || first == nullptr || last == nullptr) return 0;
  if (first == last && from == to) return 0;
  KwpLinkedText cut;
  if (cutRange(first, last, from, to, &cut) == 0) {
    cut.clear();
    return 0;
  }
  (void)keepFrame;  // the frame learns of the change through its pending lines
  moveCaretOff(doc, &cut, first, from, last, to);
  // One scan into anchors, range marks and note references.
  KwpItemList anchors, marks, notes;
  for (KwpLine* l = cut.first(); l != nullptr; l = cut.nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      const uint8_t kind = c->getKind();
      if (kind == kKwpCharObject) {
        appendCell(&anchors, *c);
      } else if (isRangeMark(c)) {
        appendCell(&marks, *c);
      } else if (isNoteRef(c, 1) || isNoteRef(c, 4)) {
        appendCell(&notes, *c);
      }
    }
  }
  for (uint32_t i = 0; i < anchors.count(); ++i)
    removeFrame(doc, doc->findFrameById(anchors.elementAt(i)->code));
  removeRangeMarks(doc, &marks);
  // Unpaired marks go back where the text was so that their partner keeps
  // a range to close.
  insertAt(first, from, &marks);
  removeNoteRefs(doc, &notes, first, nullptr, nullptr, nullptr, nullptr, nullptr);
  // A section whose first line went with the cut goes on with the text
  // that followed the cut, instead of going with the lines.
  keepCutSection(doc, &cut, first->nextInFlow());
  cut.clear();
  markPending(first);
  doc->setModified(true);
  return 1;
}

void removeRangeMarkChars(KwpFrame* frame) {
  KwpLinkedText* list = frame != nullptr ? frame->linkedText() : nullptr;
  if (list == nullptr) return;
  for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
    KwpItemList* cells = l->cells();
    if (cells == nullptr) continue;
    bool laidOut = l->getFlag(kKwpLinePositionsValid) != 0 && !l->needsLayout() &&
                   l->m_cellX.count() == cells->count() + 1;
    // The positions are closed up with the cells in a copy of them; a line
    // whose copy cannot be made is laid out again instead.
    KrTypedArray<int32_t> xs;
    if (laidOut) {
      const KwpCellPositions::Values now(l->m_cellX);
      laidOut = now.data() != nullptr && xs.duplicate(reinterpret_cast<const uint8_t*>(now.data()),
                                                      now.count() * sizeof(int32_t));
    }
    int32_t w = 0;
    const int32_t n = static_cast<int32_t>(cells->count());
    for (int32_t r = 0; r < n; ++r) {
      if (isRangeMark(cells->cellAt(r))) continue;
      *cells->elementAt(static_cast<uint32_t>(w)) = *cells->elementAt(static_cast<uint32_t>(r));
      if (laidOut)
        *xs.elementAt(static_cast<uint32_t>(w)) = *xs.elementAt(static_cast<uint32_t>(r));
      ++w;
    }
    if (w == n) continue;
    cells->resize(static_cast<uint32_t>(w) * sizeof(KwpChar));
    if (laidOut) {
      // The entry after the last cell holds the line's end.
      *xs.elementAt(static_cast<uint32_t>(w)) = *xs.elementAt(static_cast<uint32_t>(n));
      laidOut = l->m_cellX.assign(xs.elementAt(0), static_cast<uint32_t>(w + 1));
    }
    if (!laidOut) {
      markPending(l);
    }
  }
}

int32_t removeAnchorChar(KwpDoc* doc, KwpLine* line, int32_t index, int32_t mode) {
  (void)mode;
  if (doc == nullptr || line == nullptr) return 0;
  const KwpChar* c = line->getAt(index);
  if (c == nullptr || c->getKind() != kKwpCharObject) return 0;
  KwpFrame* owner = line->ownerFrame();
  const bool headerFooter =
      owner != nullptr && (owner->m_nType == kKwpFrameHeader || owner->m_nType == kKwpFrameFooter);
  KwpFrameList* list = headerFooter ? &doc->m_extraFrames : &doc->m_floatFrames;
  KwpFrame* frame = list->findById(c->code);
  eraseCells(line, index, index + 1);
  if (frame != nullptr) removeFrame(doc, frame);
  doc->m_caret.mode = kKwpCaretNone;
  doc->setModified(true);
  return 1;
}

int32_t cloneLines(KwpDoc* doc, const KwpLinkedText* list, KwpLinkedText* out,
                   const KwpCloneContext* context) {
  if (doc == nullptr || list == nullptr || out == nullptr) return 0;
  for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
    KwpLine* copy = copyPart(l, 0, l->getCount());
    if (copy == nullptr) return 0;
    // A copy keeps its paragraph edges exactly.
    copy->m_nFlags0 = l->m_nFlags0;
    out->append(copy);
    for (int32_t i = 0; i < copy->getCount(); ++i) {
      KwpChar* c = copy->getAt(i);
      if (c->getKind() != kKwpCharObject) continue;
      const KwpFrameList* lookIn = context != nullptr ? context->lookIn : nullptr;
      KwpFrame* src = lookIn != nullptr ? lookIn->findById(c->code) : doc->findFrameById(c->code);
      if (src == nullptr) continue;
      KwpFrame* f = cloneFrame(doc, src, context);
      if (f == nullptr) return 0;
      f->setId(doc->issueFrameId(), 4);
      KwpFrameList* home = context != nullptr && context->placeIn != nullptr ? context->placeIn
                           : src->m_pOwner == &doc->m_extraFrames          ? &doc->m_extraFrames
                                                                            : &doc->m_floatFrames;
      home->insertByOrder(f, kKwpOrderAppend);
      if (context != nullptr && context->placed != nullptr) context->placed->push_back(f);
      c->code = static_cast<uint16_t>(f->m_nId);
    }
  }
  return 1;
}

int32_t cloneFrameRing(KwpDoc* doc, const KwpFrameList* ring, KwpFrameList* out,
                       const KwpCloneContext* context) {
  if (ring == nullptr || out == nullptr) return 0;
  for (KwpFrame* f = ring->first(); f != nullptr; f = ring->next(f)) {
    KwpFrame* c = cloneFrame(doc, f, context);
    if (c == nullptr) return 0;
    out->insertByOrder(c, c->m_nOrderKey);
  }
  return 1;
}

namespace {

// The object anchors in the cells of a table copy (a group's member
// tables too) name copies of their own. The objects are found through
// lookIn (else the document); their copies go into placeIn (else the
// document's list of the object) and placed. False when a copy cannot be
// made.
bool cloneCellObjects(KwpDoc* doc, KwpFrame* f, const KwpFrameList* lookIn, KwpFrameList* placeIn,
                      std::vector<KwpFrame*>* placed, int32_t depth) {
  if (f == nullptr || depth > 32) return true;
  if (f->isGroup()) {
    KwpFrameList* members = f->memberList();
    for (KwpFrame* m = members != nullptr ? members->first() : nullptr; m != nullptr; m = members->next(m)) {
      if (!cloneCellObjects(doc, m, lookIn, placeIn, placed, depth + 1)) return false;
    }
    return true;
  }
  KwpTable* t = f->m_nType == kKwpFrameTable ? f->table() : nullptr;
  for (KwpRow* r = t != nullptr ? t->m_pFirstRow : nullptr; r != nullptr; r = r->m_pNext) {
    for (KwpCell* cell = r->m_pFirstCell; cell != nullptr; cell = cell->m_pNext) {
      KwpLinkedText* text = cell->m_pFrame != nullptr ? cell->m_pFrame->linkedText() : nullptr;
      int32_t guard = 0;
      for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr && guard < (1 << 20);
           l = text->nextInList(l), ++guard) {
        for (int32_t i = 0; i < l->getCount(); ++i) {
          KwpChar* c = l->getAt(i);
          if (c->getKind() != kKwpCharObject) continue;
          KwpFrame* source = lookIn != nullptr ? lookIn->findById(c->code) : doc->findFrameById(c->code);
          if (source == nullptr || source == f) continue;
          KwpCloneContext context;
          context.lookIn = lookIn;
          context.placeIn = placeIn;
          context.placed = placed;
          KwpFrame* copy = cloneFrame(doc, source, &context);
          if (copy == nullptr) return false;
          copy->setId(doc->issueFrameId(), 4);
          KwpFrameList* home = placeIn != nullptr                              ? placeIn
                               : source->m_pOwner == &doc->m_extraFrames ? &doc->m_extraFrames
                                                                          : &doc->m_floatFrames;
          home->insertByOrder(copy, kKwpOrderAppend);
          if (placed != nullptr) placed->push_back(copy);
          c->code = static_cast<uint16_t>(copy->m_nId);
        }
      }
    }
  }
  return true;
}

}  // namespace

bool cloneTableObjects(KwpDoc* doc, KwpFrame* copy, KwpFrameList* placeIn, std::vector<KwpFrame*>* placed,
                       const KwpFrameList* lookIn) {
  if (doc == nullptr || copy == nullptr) return false;
  std::vector<KwpFrame*> own;
  if (placed == nullptr) placed = &own;
  const size_t first = placed->size();
  if (!cloneCellObjects(doc, copy, lookIn, placeIn, placed, 0)) return false;
  // Tables inside the objects copied so far (a box in a cell) are walked
  // too; the list grows as they are met.
  for (size_t k = 0; k < placed->size() && k < first + 4096; ++k) {
    if (!cloneCellObjects(doc, (*placed)[k], lookIn, placeIn, placed, 0)) return false;
  }
  return true;
}

KwpFrame* cloneFrame(KwpDoc* doc, KwpFrame* frame, const KwpCloneContext* context) {
  if (doc == nullptr || frame == nullptr) return nullptr;
  const uint8_t type = frame->m_nType;
  const KwpCloneContext none;
  const KwpCloneContext& ctx = context != nullptr ? *context : none;
  KwpFrame* copy = nullptr;
  if (type == 4 || (type >= 6 && type <= 10) || type == kKwpFramePicture ||
      type == kKwpFrameInk) {
    // Own content (for shapes) and own shape format.
    copy = frame->duplicate();
    if (copy != nullptr && copy->contentBorrowed()) {
      // A content the model cannot copy is never shared with the source.
      copy->releaseContent();
      copy->setContent(copy->createContent(type));
    }
  } else if (frame->isGroup()) {
    copy = frame->duplicate();
    KwpFrameList* members = new KwpFrameList();
    copy->setContent(members);
    if (cloneFrameRing(doc, frame->memberList(), members, &ctx) == 0) {
      delete copy;
      return nullptr;
    }
  } else if (frame->isTextBearing()) {
    copy = frame->duplicate();
    KwpLinkedText* text = static_cast<KwpLinkedText*>(copy->createContent(type));
    copy->setContent(text);
    if (text == nullptr || cloneLines(doc, frame->linkedText(), text, &ctx) == 0) {
      delete copy;
      return nullptr;
    }
    if (!ctx.keepRangeMarks) removeRangeMarkChars(copy);
  } else if (type == kKwpFrameTable) {
    // The table with its rows, its cells and the cells' text.
    copy = frame->duplicate();
    if (copy != nullptr && copy->table() == nullptr) {
      delete copy;
      return nullptr;
    }
  } else if (type == kKwpFrameEmbedded) {
    // The object's record by its class; a kind that is not copied leaves
    // the copy its preview alone, never the source's record.
    copy = frame->duplicate();
    if (copy != nullptr) {
      void* record = frame->content();
      copy->releaseContent();
      KwpObject* own = record != nullptr ? copyObjectRecord(record) : nullptr;
      if (own != nullptr) copy->setContent(own);
    }
  } else if (type == kKwpFrameChart) {
    // The chart frame's own copy carries a chart of its own.
    copy = frame->duplicate();
    if (copy != nullptr && copy->contentBorrowed()) copy->releaseContent();
  } else if (type == kKwpFrameHtmlControl) {
    // A control record of its own; without one the copy is not made.
    const auto* control = dynamic_cast<const KwpHtmlControl*>(static_cast<KwpObject*>(frame->content()));
    KwpHtmlControl* own = control != nullptr ? control->copy() : nullptr;
    if (own == nullptr) return nullptr;
    copy = frame->duplicate();
    if (copy == nullptr) {
      delete own;
      return nullptr;
    }
    copy->releaseContent();
    copy->setContent(static_cast<KwpObject*>(own));
  } else {
    return nullptr;
  }
  if (copy == nullptr) return nullptr;
  copy->m_pOwner = nullptr;
  copy->m_pNext = copy->m_pPrev = nullptr;
  copy->m_pAnchorLine = nullptr;
  // A copy showing a picture is one more holder of it in the document's
  // picture cache, and the caller learns which picture it carries.
  if ((copy->m_nFlags1 & 0x80) != 0 && copy->m_nWordA != 0) {
    const uint32_t picture = static_cast<uint32_t>(copy->m_nWordA);
    if (doc->m_pictures.find(picture) != nullptr) doc->m_pictures.addUse(picture);
    if (ctx.pictures != nullptr) ctx.pictures->push_back(picture);
  }
  return copy;
}

}  // namespace KwpLayout

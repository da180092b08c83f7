// Undo and redo: the bounded stacks, step grouping and the ten-step
// history, saved positions, the capture functions of text spans, marker
// pairs and replaced strings, and the routines that take those edits back
// and do them again.
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/model/undo/KwpUndoObjects.h"
#include "kwp/model/undo/KwpUndoFormat.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/undo/KwpChartUndo.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/base/KwpHyperlinkList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/undo/KwpTableUndo.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/undo/KwpUndoSlides.h"
#include "kwp/model/document/KwpLayoutNeeds.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/model/caret/KwpView.h"
#include "platform/BTrace.h"

namespace {

// A flow holds far fewer lines; the count ends a ring that loops.
constexpr int32_t kMaxFlowLines = 1 << 22;
// One recorded character span; larger edits are not merged or copied.
constexpr int32_t kMaxSpan = 1 << 24;

// The first line of the text a saved position counts from.
KwpLine* firstLineOf(KwpDoc* doc, uint8_t type, KwpFrame* frame) {
  if (type == kKwpFrameBody && doc != nullptr) {
    if (KwpLine* l = doc->getFirstBodyLine()) return l;
  }
  if (frame == nullptr) return nullptr;
  if (frame->m_nType == kKwpFrameCell && frame->m_pCell != nullptr) {
    if (KwpLine* l = frame->m_pCell->firstTextLine()) return l;
  }
  return KwpFrame::firstLine(frame);
}

// Paragraph and offset of (line, index) counted from first; 0 when line is
// not in first's flow.
int32_t paragraphOffsetFrom(KwpLine* first, KwpLine* line, int32_t index, int32_t* para,
                            int32_t* offset) {
  int32_t p = 0, o = 0, budget = kMaxFlowLines;
  KwpLine* l = first;
  for (; l != nullptr && l != line && budget-- > 0; l = l->nextInFlow()) {
    if (l->isParaEnd()) {
      ++p;
      o = 0;
    } else {
      o += l->getCount();
    }
  }
  if (l != line || l == nullptr) return 0;
  *para = p;
  *offset = o + index;
  return 1;
}

// Note text moves between the note areas of pages as the body is laid out
// again: its positions count from the first note line carrying the saved
// key, searched through the note areas of the pages in order.
KwpLine* noteLineWithKey(KwpDoc* doc, int32_t key) {
  const int32_t pages = doc->getPageCount();
  for (int32_t p = 1; p <= pages; ++p) {
    KwpPage* page = doc->getPageAt(p);
    KwpFrameList* ring = page != nullptr ? page->secondRing() : nullptr;
    if (ring == nullptr) continue;
    for (KwpFrame* f = ring->first(); f != nullptr; f = ring->next(f)) {
      if (f->m_nType != kKwpFrameNotes) continue;
      int32_t budget = kMaxFlowLines;
      for (KwpLine* l = KwpFrame::firstLine(f); l != nullptr && budget-- > 0; l = l->nextInFlow()) {
        if (l->m_nGroupRef == key) return l;
      }
    }
  }
  return nullptr;
}

KwpFrame* frameOfPosition(KwpDoc* doc, const KwpUndoItem& item) {
  KwpFrame* f = nullptr;
  if (KwpPage* page = doc->getPageAt(item.pageNumber)) f = page->findFrameById(item.frameId);
  if (f == nullptr) f = KwpLayout::findFrameById(doc, item.frameId);
  return f;
}

bool isTextFrameType(uint8_t type) {
  return type == kKwpFrameBody || type == kKwpFrameTextBox || type == kKwpFrameCell ||
         type == kKwpFrameNotes || type == kKwpFrameHeader || type == kKwpFrameFooter;
}

// A new model object, null when the engine heap refuses it.
template <class T, class... Args>
T* make(Args&&... args) {
  try {
    return new T(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void dropFindAll() { KwpEnvState::dropPendingInputOf(KwpEnvState::current()); }

// Inserts the cells at the position, in order; the number inserted.
int32_t insertCellsAt(KwpDoc* doc, const KwpTextPos& pos, const KwpItemList* cells) {
  if (cells == nullptr || pos.line == nullptr) return 0;
  const int32_t n = static_cast<int32_t>(cells->count());
  int32_t done = 0;
  for (; done < n; ++done) {
    if (KwpLayout::insertChar(doc, pos.line, pos.offset + done, *cells->cellAt(done), false) == 0)
      break;
  }
  return done;
}

void placeCaret(KwpDoc* doc, KwpLine* line, int32_t offset) {
  if (line == nullptr) return;
  doc->m_caret.setLine(line, std::min(offset, line->getCount()), kKwpCaretInsert, false, false);
}

// Takes the span's characters out of the text into its copy.
int32_t takeSpanOut(KwpDoc* doc, KwpUndoTextSpan* span) {
  KwpTextPos pos;
  if (span->count <= 0 || span->position.resolve(doc, &pos, 0) == 0) return 0;
  KwpItemList* out = make<KwpItemList>();
  if (out == nullptr) return 0;
  if (KwpLayout::extractChars(pos.line, pos.offset, span->count, out, false) == 0 ||
      KwpLayout::extractChars(pos.line, pos.offset, span->count, nullptr, true) == 0) {
    delete out;
    return 0;
  }
  delete span->text;
  span->text = out;
  KwpLineState::setPending(pos.line, true);
  placeCaret(doc, pos.line, pos.offset);
  return 1;
}

// Puts the span's saved characters back at its position and forgets them.
int32_t redoInsertChar(KwpDoc* doc, KwpUndoTextSpan* span) {
  KwpTextPos pos;
  if (span->text == nullptr || span->position.resolve(doc, &pos, 0) == 0) return 0;
  const int32_t n = static_cast<int32_t>(span->text->count());
  const int32_t done = insertCellsAt(doc, pos, span->text);
  if (done != n) {
    if (done > 0) KwpLayout::extractChars(pos.line, pos.offset, done, nullptr, true);
    return 0;
  }
  bool links = false;
  bool notes = false;
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* c = span->text->cellAt(i);
    links |= c->getKind() == kKwpCharHyperlink;
    // Note references register with their line again, so that layout and
    // the view find them.
    notes |= c->getKind() == kKwpCharMark && (c->getFlags() == 1 || c->getFlags() == 4);
  }
  if (links) pos.line->setFlag(kKwpLineHasLinks, 1);
  if (notes) {
    pos.line->setFlag(kKwpLineHasNoteRefs, 1);
    KwpLineState::setPending(pos.line, true);
    if (doc->m_view.caret != nullptr) doc->m_view.repaintBetween(pos.line, pos.offset, pos.line, pos.offset + n);
  }
  delete span->text;
  span->text = nullptr;
  placeCaret(doc, pos.line, pos.offset + n);
  return 1;
}

int32_t removeCellAt(KwpDoc* doc, const KwpUndoItem& at, const KwpChar& expect) {
  KwpTextPos pos;
  if (at.resolve(doc, &pos, 0) == 0) return 0;
  const KwpChar* c = pos.line->getAt(pos.offset);
  if (c == nullptr || c->code != expect.code || c->getKind() != expect.getKind()) return 0;
  // Not through deleteChars: with recording off that drops the history,
  // which would fail this very undo.
  if (KwpLayout::extractChars(pos.line, pos.offset, 1, nullptr, true) == 0) return 0;
  KwpCaret& caret = doc->m_caret;
  if (caret.caretLine == pos.line && caret.caretOffset > pos.offset) --caret.caretOffset;
  if (caret.anchorLine == pos.line && caret.anchorOffset > pos.offset) --caret.anchorOffset;
  return 1;
}

int32_t insertCellAt(KwpDoc* doc, const KwpUndoItem& at, const KwpChar& cell) {
  KwpTextPos pos;
  if (at.resolve(doc, &pos, 0) == 0) return 0;
  if (KwpLayout::insertChar(doc, pos.line, pos.offset, cell, false) == 0) return 0;
  if (cell.getKind() == kKwpCharHyperlink) pos.line->setFlag(kKwpLineHasLinks, 1);
  KwpCaret& caret = doc->m_caret;
  if (caret.caretLine == pos.line && caret.caretOffset >= pos.offset) ++caret.caretOffset;
  if (caret.anchorLine == pos.line && caret.anchorOffset >= pos.offset) ++caret.anchorOffset;
  return 1;
}

// Takes both markers out (the end first, so the start's place holds).
int32_t removePair(KwpDoc* doc, const KwpUndoCharPair* pair) {
  if (pair->single != 0) return removeCellAt(doc, pair->start, pair->startChar);
  KwpTextPos endPos;
  if (pair->end.resolve(doc, &endPos, 0) == 0 || pair->start.resolve(doc, &endPos, 0) == 0)
    return 0;
  if (removeCellAt(doc, pair->end, pair->endChar) == 0) return 0;
  if (removeCellAt(doc, pair->start, pair->startChar) == 0) {
    insertCellAt(doc, pair->end, pair->endChar);
    return 0;
  }
  return 1;
}

// Puts both markers back (the start first: the end's place was saved with
// the start in the text).
int32_t insertPair(KwpDoc* doc, const KwpUndoCharPair* pair) {
  if (pair->single != 0) return insertCellAt(doc, pair->start, pair->startChar);
  if (insertCellAt(doc, pair->start, pair->startChar) == 0) return 0;
  if (insertCellAt(doc, pair->end, pair->endChar) == 0) {
    removeCellAt(doc, pair->start, pair->startChar);
    return 0;
  }
  return 1;
}

// Exchanges the characters now at the overwrite's position with the saved
// ones: what was typed over comes back, and the record keeps what it took
// out for the other direction.
int32_t exchangeOverwrite(KwpDoc* doc, KwpUndoOverwrite* r) {
  KwpTextPos pos;
  if (r->saved == nullptr || r->position.resolve(doc, &pos, 0) == 0) return 0;
  KwpItemList* present = make<KwpItemList>();
  if (present == nullptr) return 0;
  if (r->presentCount > 0 &&
      (pos.line->getCount() < pos.offset + r->presentCount ||
       KwpLayout::extractChars(pos.line, pos.offset, r->presentCount, present, false) == 0 ||
       KwpLayout::extractChars(pos.line, pos.offset, r->presentCount, nullptr, true) == 0)) {
    delete present;
    return 0;
  }
  const int32_t n = static_cast<int32_t>(r->saved->count());
  const int32_t done = insertCellsAt(doc, pos, r->saved);
  if (done != n) {
    // Put the text back as it was.
    if (done > 0) KwpLayout::extractChars(pos.line, pos.offset, done, nullptr, true);
    insertCellsAt(doc, pos, present);
    delete present;
    return 0;
  }
  delete r->saved;
  r->saved = present;
  r->savedCount = r->presentCount;
  r->presentCount = n;
  KwpLineState::setPending(pos.line, true);
  placeCaret(doc, pos.line, pos.offset + n);
  return 1;
}

// Exchanges the string now at the position with the saved one.
int32_t exchangeString(KwpDoc* doc, KwpUndoReplaceString* r) {
  KwpTextPos pos;
  if (r->position.resolve(doc, &pos, 0) == 0) return 0;
  KwpItemList present;
  if (r->newLength > 0 &&
      KwpLayout::extractChars(pos.line, pos.offset, r->newLength, &present, false) == 0)
    return 0;
  KwpChar look{0, 0};
  if (present.count() > 0) {
    look = *present.cellAt(0);
  } else if (const KwpChar* before = pos.offset > 0 ? pos.line->getAt(pos.offset - 1) : nullptr) {
    look = *before;
  }
  KwpItemList replacement(r->oldLength);
  for (int32_t i = 0; i < r->oldLength; ++i) {
    KwpChar* c = replacement.cellAt(i);
    *c = look;
    c->code = r->oldText[i];
  }
  if (r->newLength > 0 &&
      KwpLayout::extractChars(pos.line, pos.offset, r->newLength, nullptr, true) == 0)
    return 0;
  insertCellsAt(doc, pos, &replacement);
  uint16_t keep[KwpUndoReplaceString::kMaxUnits + 1] = {};
  const int32_t keepLength = r->newLength;
  std::copy(r->newText, r->newText + keepLength, keep);
  std::copy(r->oldText, r->oldText + r->oldLength, r->newText);
  r->newLength = r->oldLength;
  std::copy(keep, keep + keepLength, r->oldText);
  r->oldLength = keepLength;
  r->newText[r->newLength] = 0;
  r->oldText[r->oldLength] = 0;
  placeCaret(doc, pos.line, pos.offset + r->newLength);
  return 1;
}

// Frames that float without an anchor cell but name a line that left with
// the cut text stay in the document, anchored where the range began.
void keepFloatingAnchors(KwpDoc* doc, const KwpLinkedText* cut, KwpLine* at, int32_t index) {
  std::vector<const KwpLine*> gone;
  try {
    int32_t budget = kMaxFlowLines;
    for (KwpLine* l = cut->first(); l != nullptr && budget-- > 0; l = cut->nextInList(l))
      gone.push_back(l);
  } catch (const std::bad_alloc&) {
    gone.clear();
  }
  std::sort(gone.begin(), gone.end());
  const int32_t count = at != nullptr ? at->getCount() : 0;
  for (KwpFrameList* list : {&doc->m_floatFrames, &doc->m_extraFrames}) {
    for (KwpFrame* f = list->first(); f != nullptr; f = list->next(f)) {
      if (f->m_pAnchorLine == nullptr ||
          !std::binary_search(gone.begin(), gone.end(), f->m_pAnchorLine)) {
        continue;
      }
      f->m_pAnchorLine = at;
      f->m_nAnchorIndex = static_cast<uint16_t>(std::clamp(index, 0, count));
    }
  }
}

// The state a frame anchored at the cell (line, index) is put back in; null
// when a position cannot be saved or memory ran out.
KwpUndoFrameState* captureFrameState(KwpDoc* doc, const KwpFrame* f, KwpLine* line,
                                     int32_t index) {
  KwpUndoFrameState* s = make<KwpUndoFrameState>();
  if (s == nullptr) return nullptr;
  s->frameId = f->m_nId;
  s->anchored = 1;
  if (s->anchor.init(doc, line->ownerFrame(), line, index) == 0) {
    delete s;
    return nullptr;
  }
  s->wrap = static_cast<uint8_t>((f->m_nFlags0 >> 4) & 0x03);
  KwpLine* named = f->m_pAnchorLine;
  if ((s->wrap == 1 || s->wrap == 2) && named != nullptr && named->ownerFrame() != nullptr) {
    // Unset when the named line or offset cannot be saved: the cell serves.
    s->second.init(doc, named->ownerFrame(), named, f->m_nAnchorIndex);
  }
  const KwpPage* page = f->storedPage();
  s->pageNumber = page != nullptr ? page->m_nPageNumber : 0;
  s->paragraphOffsetY = f->m_nParagraphOffsetY;
  s->anchorOffsetX = f->m_nAnchorOffsetX;
  s->anchorOffsetY = f->m_nAnchorOffsetY;
  s->rect = f->m_rect;
  return s;
}

// The anchor cell of the frame id at a resolved position, or at the start of
// the next line when the position is the end of its line.
bool anchorCellAt(const KwpTextPos& at, int32_t id, KwpLine** line, int32_t* index) {
  KwpLine* l = at.line;
  int32_t i = at.offset;
  if (l != nullptr && i >= l->getCount()) {
    l = l->nextInFlow();
    i = 0;
  }
  if (l == nullptr || i < 0 || i >= l->getCount()) return false;
  const KwpChar* c = l->getAt(i);
  if (c->getKind() != kKwpCharObject || c->code != id) return false;
  *line = l;
  *index = i;
  return true;
}

// A frame back where its state says: anchored at its cell (a wrapping frame
// at the line and offset it named), on its page (the page of its anchor
// text when that page is gone), with its offsets, rectangle and wrap bits.
void restoreFrameState(KwpDoc* doc, KwpFrame* f, const KwpUndoFrameState& s) {
  KwpTextPos at;
  KwpLine* cellLine = nullptr;
  int32_t cellIndex = 0;
  if (s.anchored != 0 && s.anchor.resolve(doc, &at, 0) != 0)
    anchorCellAt(at, f->m_nId, &cellLine, &cellIndex);
  KwpLine* anchorLine = cellLine;
  int32_t anchorIndex = cellIndex;
  if ((s.wrap == 1 || s.wrap == 2) && s.second.isSet() && s.second.resolve(doc, &at, 0) != 0) {
    anchorLine = at.line;
    anchorIndex = at.offset;
  }
  if (cellLine != nullptr) cellLine->setFlag(kKwpLineHasObjects, 1);
  if (anchorLine != nullptr) {
    f->m_pAnchorLine = anchorLine;
    f->m_nAnchorIndex = static_cast<uint16_t>(std::clamp(anchorIndex, 0, anchorLine->getCount()));
  }
  KwpPage* page = s.pageNumber > 0 ? doc->getPageAt(s.pageNumber) : nullptr;
  if (page == nullptr && anchorLine != nullptr && anchorLine->ownerFrame() != nullptr)
    page = anchorLine->ownerFrame()->getPage();
  f->setPage(page, 0);
  f->m_nParagraphOffsetY = s.paragraphOffsetY;
  f->m_bParagraphOffsetFromRect = false;
  f->m_nAnchorOffsetX = s.anchorOffsetX;
  f->m_nAnchorOffsetY = s.anchorOffsetY;
  f->m_rect = s.rect;
  f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x30) | ((s.wrap & 0x03) << 4));
}

void deleteFrameStates(std::vector<KwpUndoFrameState*>* states) {
  std::vector<KwpUndoFrameState*> gone;
  gone.swap(*states);
  for (KwpUndoFrameState* s : gone) delete s;
}

// The record's floating frames back into the document (the header and
// footer list when the range starts in one), each as its state says.
void returnFrames(KwpDoc* doc, KwpUndoRange* r) {
  if (r->frames == nullptr) {
    deleteFrameStates(&r->frameStates);
    return;
  }
  KwpTextPos from;
  const KwpFrame* holder = r->start.resolve(doc, &from, 0) != 0 ? from.line->ownerFrame() : nullptr;
  const bool headerFooter = holder != nullptr && (holder->m_nType == kKwpFrameHeader ||
                                                  holder->m_nType == kKwpFrameFooter);
  KwpFrameList& target = headerFooter ? doc->m_extraFrames : doc->m_floatFrames;
  while (KwpFrame* f = r->frames->first()) {
    r->frames->unlink(f);
    target.insertByOrder(f, kKwpOrderAppend);
    for (const KwpUndoFrameState* s : r->frameStates) {
      if (s->frameId != f->m_nId) continue;
      restoreFrameState(doc, f, *s);
      break;
    }
  }
  delete r->frames;
  r->frames = nullptr;
  deleteFrameStates(&r->frameStates);
}

// Note references (kind 2, flags 1 footnotes, 4 endnotes) and their number
// marks (2 and 8) count in document order; a cut or restored reference
// moves the numbers of those after it.
struct NoteCounts {
  int32_t foot = 0;
  int32_t end = 0;
};

NoteCounts countNotes(const KwpLinkedText* lines) {
  NoteCounts n;
  int32_t budget = kMaxFlowLines;
  for (KwpLine* l = lines != nullptr ? lines->first() : nullptr; l != nullptr && budget-- > 0;
       l = lines->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharMark) continue;
      if (c->getFlags() == 1) ++n.foot;
      if (c->getFlags() == 4) ++n.end;
    }
  }
  return n;
}

void shiftNotes(KwpLine* from, int32_t fromIndex, const NoteCounts& n, int32_t sign) {
  int32_t budget = kMaxFlowLines;
  for (KwpLine* l = from; l != nullptr && budget-- > 0; l = l->nextInFlow()) {
    bool changed = false;
    for (int32_t i = l == from ? fromIndex : 0; i < l->getCount(); ++i) {
      KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharMark) continue;
      const uint8_t f = c->getFlags();
      const int32_t by = f == 1 || f == 2 ? n.foot : f == 4 || f == 8 ? n.end : 0;
      if (by == 0) continue;
      c->code = static_cast<uint16_t>(std::max(1, c->code + sign * by));
      changed = true;
    }
    if (changed) KwpLineState::setPending(l, true);
  }
}

// The codes of the footnote (flags 1) or endnote (flags 4) references of
// the lines, in their order.
std::vector<int32_t> noteCodes(const KwpLinkedText* lines, uint8_t flags) {
  std::vector<int32_t> codes;
  int32_t budget = kMaxFlowLines;
  for (KwpLine* l = lines != nullptr ? lines->first() : nullptr; l != nullptr && budget-- > 0;
       l = lines->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() == kKwpCharMark && c->getFlags() == flags) codes.push_back(c->code);
    }
  }
  return codes;
}

// The texts of the notes that cut references name, out of the document
// into new lists (null where there are none).
void takeNoteTexts(KwpDoc* doc, const KwpLinkedText* cut, KwpLinkedText* out[2]) {
  const int32_t kinds[2] = {KwpNotes::kFootnote, KwpNotes::kEndnote};
  const uint8_t flags[2] = {1, 4};
  for (int k = 0; k < 2; ++k) {
    out[k] = nullptr;
    const std::vector<int32_t> codes = noteCodes(cut, flags[k]);
    if (codes.empty()) continue;
    out[k] = make<KwpLinkedText>();
    KwpNotes::takeNotesOut(doc, kinds[k], codes.data(), static_cast<int32_t>(codes.size()), out[k]);
    if (out[k] != nullptr && out[k]->first() == nullptr) {
      delete out[k];
      out[k] = nullptr;
    }
  }
}

// The note texts of a range put back for its references (the first of
// each kind numbered as the text stands now), as notes of those numbers.
void putNoteTextsBack(KwpDoc* doc, KwpUndoRange* r, const KwpTextPos& from) {
  KwpLinkedText* texts[2] = {r->footnotes, r->endnotes};
  const uint8_t flags[2] = {1, 4};
  for (int k = 0; k < 2; ++k) {
    if (texts[k] == nullptr || texts[k]->first() == nullptr) continue;
    // The first reference of the kind from the range's start.
    KwpLine* refLine = nullptr;
    int32_t first = 0, count = 0;
    int32_t budget = kMaxFlowLines;
    for (KwpLine* l = from.line; l != nullptr && budget-- > 0 && first == 0; l = l->nextInFlow()) {
      for (int32_t i = l == from.line ? from.offset : 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        if (c->getKind() == kKwpCharMark && c->getFlags() == flags[k]) {
          refLine = l;
          first = c->code;
          break;
        }
      }
    }
    for (KwpLine* l = texts[k]->first(); l != nullptr; l = texts[k]->nextInList(l)) count = std::max(count, l->m_nGroupRef);
    if (refLine != nullptr && first > 0 && count > 0) {
      if (k == 0)
        KwpNotes::insertFootnotes(refLine, first, count, texts[k]);
      else
        KwpNotes::insertEndnotesLaidOut(refLine, first, count, texts[k]);
    }
    delete texts[k];
  }
  r->footnotes = r->endnotes = nullptr;
}

void renumberNotesAfter(const KwpLinkedText* cut, KwpLine* at, int32_t index) {
  const NoteCounts n = countNotes(cut);
  if (n.foot + n.end > 0 && at != nullptr) shiftNotes(at, index, n, -1);
}

// An object cell of the range whose frame cannot leave with the text (it
// is found nowhere, or not held by the floating or extra frames).
bool holdsDanglingAnchor(KwpDoc* doc, KwpLine* startLine, KwpLine* endLine, int32_t startIndex,
                         int32_t endIndex) {
  int32_t budget = kMaxFlowLines;
  for (KwpLine* l = startLine; l != nullptr && budget-- > 0; l = l->nextInFlow()) {
    const int32_t from = l == startLine ? startIndex : 0;
    const int32_t to = l == endLine ? std::min(endIndex, l->getCount()) : l->getCount();
    for (int32_t i = std::max(from, 0); i < to; ++i) {
      const KwpChar* c = l->getAt(i);
      if (c->getKind() != kKwpCharObject) continue;
      const KwpFrame* f = doc->findFrameById(c->code);
      if (f == nullptr || (f->m_pOwner != &doc->m_floatFrames && f->m_pOwner != &doc->m_extraFrames)) {
        return true;
      }
    }
    if (l == endLine) break;
  }
  return false;
}

void raiseNotesAfter(const KwpTextPos& end, const NoteCounts& n) { shiftNotes(end.line, end.offset, n, 1); }

// Puts the range's lines back at its start through the view's insertion
// and selects them when asked.
// The section that stayed with the text after the range goes back to the
// line it started on, now in the document again. The lines that came back
// may have taken it along already (an insertion at the start of a section
// line gives the section to the inserted text): it is looked for from the
// start of the range on.
void giveSectionBack(KwpDoc* doc, KwpUndoRange* r) {
  KwpSection* section = r->keptSection;
  KwpLine* home = r->sectionHome;
  r->keptSection = nullptr;
  r->sectionHome = nullptr;
  if (section == nullptr || home == nullptr || home->m_pOwner == nullptr) return;
  KwpTextPos start;
  if (r->start.resolve(doc, &start, 0) == 0 || start.line == nullptr) return;
  int32_t budget = kMaxFlowLines;
  for (KwpLine* l = start.line; l != nullptr && budget-- > 0; l = l->nextInFlow()) {
    if (l->getSection() != section) continue;
    if (l != home && home->getSection() == nullptr) {
      doc->moveSection(l, home);
      KwpLineState::setPending(l, true);
      KwpLineState::setPending(home, true);
    }
    return;
  }
}

int32_t putRangeBack(KwpDoc* doc, KwpUndoRange* r, bool select) {
  if (!r->start.isSet() || !r->end.isSet() || r->removed == nullptr ||
      r->removed->first() == nullptr) {
    return 0;
  }
  doc->m_view.resetEditingState();
  KwpTextPos at;
  if (r->start.resolve(doc, &at, 0) == 0) return 0;
  KwpCaret& caret = doc->m_caret;
  caret.setLine(at.line, at.offset, kKwpCaretInsert, false, false);
  // The count of note references of each kind that come back, taken
  // before the lines move into the text.
  NoteCounts notes = countNotes(r->removed);
  if (doc->m_view.insertLineSet(r->removed, false, false, 4, true, false) == 0) return 0;
  delete r->removed;
  r->removed = nullptr;
  giveSectionBack(doc, r);
  returnFrames(doc, r);
  KwpTextPos from, to;
  if (notes.foot + notes.end > 0 && r->end.resolve(doc, &to, 0) != 0) raiseNotesAfter(to, notes);
  if ((r->footnotes != nullptr || r->endnotes != nullptr) && r->start.resolve(doc, &from, 0) != 0)
    putNoteTextsBack(doc, r, from);
  if (select && r->start.resolve(doc, &from, 0) != 0 && r->end.resolve(doc, &to, 0) != 0) {
    caret.setLine(to.line, to.offset, kKwpCaretText, false, false);
    caret.setSelection(from.line, from.offset, -1);
    caret.mode = kKwpCaretText;
  } else if (!select && r->start.resolve(doc, &from, 0) != 0 && r->end.resolve(doc, &to, 0) != 0) {
    // An insertion made again: what follows moves down behind it (the line
    // before may take the range's first characters back).
    KwpLine* first = from.line->prevInFlow() != nullptr ? from.line->prevInFlow() : from.line;
    KwpLayout::relayoutEdit(doc, first, to.line, 2, 2, 0);
  }
  return 1;
}

// Takes the range out again into its record.
int32_t takeRangeOut(KwpDoc* doc, KwpUndoRange* r) {
  KwpTextPos from, to;
  if (r->start.resolve(doc, &from, 0) == 0 || r->end.resolve(doc, &to, 0) == 0) return 0;
  doc->m_view.resetEditingState();
  const KwpUndoItem start = r->start, end = r->end;
  if (!KwpUndoManager::captureRange(doc, from.line, to.line, from.offset, to.offset, r)) return 0;
  r->start = start;
  r->end = end;
  placeCaret(doc, from.line, from.offset);
  // What followed the range moves up to where it began.
  KwpLine* first = from.line->prevInFlow() != nullptr ? from.line->prevInFlow() : from.line;
  KwpLayout::relayoutEdit(doc, first, from.line, 2, 2, 0);
  return 1;
}

// Exchanges the memo's present content with the saved one.
int32_t exchangeMemo(KwpDoc* doc, KwpUndoMemo* r) {
  KwpMemo* memo = doc->m_memos.findById(r->memo.id);
  if (memo == nullptr) return 0;
  KwpMemo present;
  present.copyFrom(*memo);
  memo->copyFrom(r->memo);
  r->memo.copyFrom(present);
  doc->setModified(true);
  return 1;
}

int32_t copyUnits(uint16_t* to, const uint16_t* from, int32_t length) {
  const int32_t n = from == nullptr ? 0 : std::clamp(length, 0, KwpUndoReplaceString::kMaxUnits);
  if (n > 0) std::copy(from, from + n, to);
  to[n] = 0;
  return n;
}

}  // namespace

// ---- BoundedStack ----

KwpObject* BoundedStack::push(KwpObject* element) {
  if (element == nullptr) return nullptr;
  while (count() >= m_nLimit && !m_items.empty()) {
    delete m_items.front();
    m_items.erase(m_items.begin());
  }
  try {
    m_items.push_back(element);
  } catch (const std::bad_alloc&) {
    delete element;
    return nullptr;
  }
  return element;
}

KwpObject* BoundedStack::pop(bool deleteIt) {
  if (m_items.empty()) return nullptr;
  KwpObject* e = m_items.back();
  m_items.pop_back();
  if (deleteIt) delete e;
  return e;
}

void BoundedStack::removeRange(int32_t index, int32_t n) {
  if (index < 0 || index >= count() || n <= 0) return;
  const int32_t end = std::min(count(), index + n);
  m_items.erase(m_items.begin() + index, m_items.begin() + end);
}

void BoundedStack::deleteAll() {
  std::vector<KwpObject*> items;
  items.swap(m_items);
  for (KwpObject* e : items) delete e;
}

// ---- KwpUndoItem ----

int32_t KwpUndoItem::init(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t index) {
  clear();
  if (doc == nullptr || frame == nullptr || line == nullptr || index < 0) return 0;
  KwpFrame* idFrame = frame;
  if (frame->m_nType == kKwpFrameCell && frame->m_pCell != nullptr &&
      (frame->m_pCell->m_nPieceState == 2 || frame->m_pCell->m_nPieceState == 3)) {
    KwpCell* master = frame->m_pCell->findMasterPiece();
    if (master == nullptr || master->m_pFrame == nullptr) return 0;
    idFrame = master->m_pFrame;
  }
  KwpPage* page = idFrame->storedPage();
  int32_t para = 0, offset = 0;
  KwpLine* first = nullptr;
  if (frame->m_nType == kKwpFrameNotes) first = noteLineWithKey(doc, line->m_nGroupRef);
  if (first == nullptr) first = firstLineOf(doc, frame->m_nType, idFrame);
  if (paragraphOffsetFrom(first, line, index, &para, &offset) == 0) return 0;
  frameType = frame->m_nType;
  pageNumber = page != nullptr && page->m_nPageNumber > 0 ? page->m_nPageNumber : 1;
  frameId = idFrame->m_nId;
  lineKey = line->m_nGroupRef;
  lineIndex = para;
  charOffset = offset;
  return 1;
}

int32_t KwpUndoPlaceTracker::place(KwpDoc* doc, KwpLine* line, int32_t index, KwpUndoItem* out) {
  KwpFrame* frame = line != nullptr ? line->ownerFrame() : nullptr;
  const bool body = frame != nullptr && frame->m_nType == kKwpFrameBody;
  if (body && m_line != nullptr && doc != nullptr && index >= 0) {
    int32_t para = m_para, base = m_base, budget = kMaxFlowLines;
    KwpLine* l = m_line;
    for (; l != nullptr && l != line && budget-- > 0; l = l->nextInFlow()) {
      if (l->isParaEnd()) {
        ++para;
        base = 0;
      } else {
        base += l->getCount();
      }
    }
    if (l == line) {
      KwpPage* page = frame->storedPage();
      out->clear();
      out->frameType = kKwpFrameBody;
      out->pageNumber = page != nullptr && page->m_nPageNumber > 0 ? page->m_nPageNumber : 1;
      out->frameId = frame->m_nId;
      out->lineKey = line->m_nGroupRef;
      out->lineIndex = para;
      out->charOffset = base + index;
      m_line = line;
      m_para = para;
      m_base = base;
      return 1;
    }
  }
  m_line = nullptr;
  if (out->init(doc, frame, line, index) == 0) return 0;
  if (body) {
    m_line = line;
    m_para = out->lineIndex;
    m_base = out->charOffset - index;
  }
  return 1;
}

int32_t KwpUndoItem::resolve(KwpDoc* doc, KwpTextPos* out, int32_t flags) const {
  (void)flags;
  if (doc == nullptr || out == nullptr || frameType == 0) return 0;
  KwpLine* first = nullptr;
  if (frameType == kKwpFrameBody) {
    first = doc->getFirstBodyLine();
  } else if (frameType == kKwpFrameNotes && (first = noteLineWithKey(doc, lineKey)) != nullptr) {
    // found by its key
  } else {
    KwpFrame* f = frameOfPosition(doc, *this);
    if (f == nullptr || !isTextFrameType(f->m_nType)) return 0;
    first = firstLineOf(doc, f->m_nType, f);
  }
  if (first == nullptr) return 0;
  KwpTextPos pos;
  if (KwpLayout::paragraphOffsetToPosition(first, lineIndex, charOffset, &pos, true) == 0 ||
      pos.line == nullptr) {
    return 0;
  }
  *out = pos;
  return 1;
}

bool KwpUndoItem::equals(const KwpUndoItem& o) const {
  return frameType == o.frameType && pageNumber == o.pageNumber && frameId == o.frameId &&
         lineKey == o.lineKey && lineIndex == o.lineIndex;
}

int32_t KwpUndoItem::compareSpan(const KwpUndoItem& other, int32_t length) const {
  if (length > 29999 || !equals(other)) return 0;
  const int64_t o = charOffset, p = other.charOffset;
  if (o == p) return 1;
  if (o == p + length) return 2;
  if (p < o && o < p + length) return 3;
  if (o == p - length) return 4;
  return 0;
}

// ---- records ----

KwpUndoTextSpan::~KwpUndoTextSpan() { delete text; }

KwpUndoOverwrite::~KwpUndoOverwrite() { delete saved; }

KwpUndoRange::~KwpUndoRange() {
  delete removed;
  delete footnotes;
  delete endnotes;
  delete frames;  // the frames it holds go with it
  deleteFrameStates(&frameStates);
}

// ---- KwpUndoManager ----

KwpUndoManager::KwpUndoManager(int32_t limit) {
  m_undo.setLimit(limit);
  m_redo.setLimit(limit);
}

KwpUndoManager::~KwpUndoManager() { delete m_pBatch; }

KwpUndoBatch::~KwpUndoBatch() {
  for (KwpUndoEntry* e : entries) delete e;
}

void KwpUndoManager::beginBatch() {
  if (m_nBatchDepth++ > 0) return;
  m_pBatch = make<KwpUndoBatch>();
  m_bBatchBroken = 0;
}

void KwpUndoManager::endBatch() {
  if (m_nBatchDepth <= 0 || --m_nBatchDepth > 0) return;
  KwpUndoBatch* batch = m_pBatch;
  m_pBatch = nullptr;
  if (batch == nullptr) return;
  if (batch->entries.empty() || m_bBatchBroken != 0) {
    delete batch;
    return;
  }
  if (!record(kKwpUndoBatch, batch)) resetUndoData();
}

void KwpUndoManager::popTop(bool deleteIt) {
  if (m_pBatch != nullptr) {
    if (m_pBatch->entries.empty()) return;
    KwpUndoEntry* e = m_pBatch->entries.back();
    m_pBatch->entries.pop_back();
    if (deleteIt) delete e;
    return;
  }
  m_undo.pop(deleteIt);
}

void KwpUndoManager::resetUndoData() {
  BTrace("PALTREN resetUndoData");
  if (m_bBusy != 0) {
    m_bResetRequested = 1;
    return;
  }
  m_undo.deleteAll();
  m_redo.deleteAll();
  m_bProvisionalTop = 0;
  if (m_pBatch != nullptr) {
    // The open batch no longer matches the text either.
    for (KwpUndoEntry* e : m_pBatch->entries) delete e;
    m_pBatch->entries.clear();
    m_bBatchBroken = 1;
  }
}

void KwpUndoManager::trimHistory() {
  int32_t steps = 0;
  for (int32_t i = 0; i < m_undo.count(); ++i) {
    if (static_cast<KwpUndoEntry*>(m_undo.at(i))->continues == 0) ++steps;
  }
  if (m_undo.count() <= kMaxSteps - 1 || steps <= kMaxSteps - 1) return;
  // The oldest step: its first entry and those continuing it.
  int32_t n = 1;
  while (n < m_undo.count() && static_cast<KwpUndoEntry*>(m_undo.at(n))->continues == 1) ++n;
  for (int32_t i = 0; i < n; ++i) delete m_undo.at(i);
  m_undo.removeRange(0, n);
}

bool KwpUndoManager::record(int32_t kind, KwpObject* rec) {
  dropFindAll();
  if (rec == nullptr) return false;
  KwpUndoEntry* entry = make<KwpUndoEntry>(kind, rec);
  if (entry == nullptr) {
    delete rec;
    return false;
  }
  if (m_pBatch != nullptr) {
    try {
      m_pBatch->entries.push_back(entry);
    } catch (const std::bad_alloc&) {
      delete entry;
      return false;
    }
    return true;
  }
  m_redo.deleteAll();
  entry->continues = m_bGrouping != 0 && m_bGroupStartPending == 0 ? 1 : 0;
  m_bGroupStartPending = 0;
  m_bProvisionalTop = 0;
  if (entry->continues == 0) trimHistory();
  return m_undo.push(entry) != nullptr;
}

bool KwpUndoManager::push(int32_t kind, KwpObject* rec) {
  if (rec == nullptr) return false;
  if (m_bProvisionalTop != 0) m_undo.pop(true);
  KwpUndoEntry* entry = make<KwpUndoEntry>(kind, rec);
  if (entry == nullptr) {
    delete rec;
    return false;
  }
  m_redo.deleteAll();
  m_bProvisionalTop = 1;
  return m_undo.push(entry) != nullptr;
}

bool KwpUndoManager::setGrouping(bool on) {
  const bool previous = m_bGrouping != 0;
  if (!previous) m_bGroupStartPending = on ? 1 : 0;
  m_bGrouping = on ? 1 : 0;
  return previous;
}

bool KwpUndoManager::canCancel() const {
  const KwpUndoEntry* top = topUndo();
  if (top == nullptr || !isIdle() || top->record == nullptr) return false;
  switch (top->kind) {
    case 2025:
    case 2034:
    case 2035:
    case 2065:
    case 2075:
    case 2080:
      return true;
    default:
      return false;
  }
}

int32_t KwpUndoManager::apply(KwpDoc* doc, KwpView* view, KwpUndoEntry* entry, bool redo) {
  KwpObject* rec = entry->record;
  switch (entry->kind) {
    case 2102:
    case 2103:
    case 2104:
      return 1;
    case kKwpUndoStepMarker: {
      // The marker of an adjustment-handle drag carries the shape's values.
      const int32_t adjusted = KwpUndoApplyAdjust(doc, rec);
      if (adjusted >= 0) return adjusted;
      return view != nullptr ? 1 : 0;
    }
    default:
      break;
  }
  if (doc == nullptr) return 0;
  switch (entry->kind) {
    case kKwpUndoTyping: {
      auto* span = static_cast<KwpUndoTextSpan*>(rec);
      return redo ? redoInsertChar(doc, span) : takeSpanOut(doc, span);
    }
    case kKwpUndoDeleteChars: {
      auto* span = static_cast<KwpUndoTextSpan*>(rec);
      return redo ? takeSpanOut(doc, span) : redoInsertChar(doc, span);
    }
    case kKwpUndoDeleteRange: {
      auto* range = static_cast<KwpUndoRange*>(rec);
      return redo ? takeRangeOut(doc, range) : putRangeBack(doc, range, true);
    }
    case kKwpUndoInsertRange:
    case kKwpUndoTableInserted: {
      auto* range = static_cast<KwpUndoRange*>(rec);
      return redo ? putRangeBack(doc, range, false) : takeRangeOut(doc, range);
    }
    case kKwpUndoMarkerPairInserted: {
      auto* pair = static_cast<KwpUndoCharPair*>(rec);
      return redo ? insertPair(doc, pair) : removePair(doc, pair);
    }
    case kKwpUndoMarkerPairRemoved: {
      auto* pair = static_cast<KwpUndoCharPair*>(rec);
      return redo ? removePair(doc, pair) : insertPair(doc, pair);
    }
    case kKwpUndoMemo:
      return exchangeMemo(doc, static_cast<KwpUndoMemo*>(rec));
    case kKwpUndoReplaceString:
      return exchangeString(doc, static_cast<KwpUndoReplaceString*>(rec));
    case kKwpUndoOverwrite:
      return exchangeOverwrite(doc, static_cast<KwpUndoOverwrite*>(rec));
    case kKwpUndoBatch: {
      auto* batch = static_cast<KwpUndoBatch*>(rec);
      const int32_t n = static_cast<int32_t>(batch->entries.size());
      for (int32_t i = 0; i < n; ++i) {
        KwpUndoEntry* e = batch->entries[static_cast<size_t>(redo ? i : n - 1 - i)];
        if (e->record == nullptr || apply(doc, view, e, redo) == 0) return 0;
      }
      return 1;
    }
    default: {
      bool known = false;
      const int32_t r = KwpTableUndo::apply(doc, view, entry->kind, rec, redo, &known);
      if (known) return r;
      // The slide kinds, the chart frames' own kinds, then the formatting
      // records.
      const int32_t slide = KwpUndoSlides::apply(doc, view, entry->kind, rec, redo);
      if (slide >= 0) return slide;
      const int32_t chart = KwpChartUndoApply(doc, entry, redo);
      if (chart >= 0) return chart;
      const int32_t objects = KwpUndoApplyObjects(doc, entry->kind, rec);
      if (objects >= 0) return objects;
      return KwpUndoApplyFormat(doc, entry->kind, rec, redo);
    }
  }
}

void KwpUndoManager::markChanged(KwpDoc* doc) {
  if (doc == nullptr) return;
  if (doc->m_nViewKind == 3) {
    KwpFrame* f = doc->m_caret.mode != kKwpCaretNone ? doc->m_caret.currentFrame() : nullptr;
    if (f == nullptr) f = doc->m_selFrames.firstItem();
    if (f == nullptr && doc->m_tableSel.currentTable() != nullptr)
      f = KwpLayout::findFrameById(doc, doc->m_tableSel.currentTableId());
    if (KwpPage* page = f != nullptr ? f->storedPage() : nullptr) {
      page->setContentChanged(true);
      return;
    }
  }
  doc->setModified(true);
}

// The last step of an undo or redo: the caret's composition ends and the
// selection display follows the selected frames (the pointer-selection flag
// was cleared before the step ran).
void KwpUndoManager::finishView(KwpDoc* doc, KwpView* view) {
  if (doc != nullptr) doc->m_caret.composeLength = 0;
  // The selection display follows the selected frames (or the text).
  if (view != nullptr) view->showSelection(doc != nullptr ? doc->m_selFrames.firstItem() : nullptr);
}

int32_t KwpUndoManager::undo(KwpDoc* doc, KwpView* view) {
  if (!canUndo()) return 0;
  if (view != nullptr && view->pointerSelection != 0) view->setPointerSelection(false);
  dropFindAll();
  KwpUndoEntry* entry = topUndo();
  if (entry == nullptr || entry->record == nullptr) return 0;
  m_bBusy = 1;
  m_bProvisionalTop = 0;
  const int32_t ok = apply(doc, view, entry, false);
  m_bBusy = 0;
  if (ok == 0 || m_bResetRequested != 0) {
    m_bResetRequested = 0;
    return 0;
  }
  markChanged(doc);
  const bool continued = entry->continues == 1;
  if (m_bDiscard != 0) {
    m_undo.pop(true);
    if (continued && canCancel()) undo(doc, view);
  } else {
    m_undo.pop(false);
    m_redo.push(entry);
    if (continued && canUndo()) undo(doc, view);
  }
  finishView(doc, view);
  return 1;
}

int32_t KwpUndoManager::redo(KwpDoc* doc, KwpView* view) {
  if (!canRedo()) return 0;
  if (view != nullptr && view->pointerSelection != 0) view->setPointerSelection(false);
  dropFindAll();
  KwpUndoEntry* entry = topRedo();
  if (entry == nullptr || entry->record == nullptr) return 0;
  m_bBusy = 1;
  m_bProvisionalTop = 0;
  m_bRedoMark = 1;
  const int32_t ok = apply(doc, view, entry, true);
  m_bBusy = 0;
  if (ok == 0 || m_bResetRequested != 0) {
    m_bResetRequested = 0;
    return 0;
  }
  markChanged(doc);
  m_redo.pop(false);
  m_undo.push(entry);
  const KwpUndoEntry* next = topRedo();
  if (next != nullptr && isIdle() && next->record != nullptr && next->continues == 1)
    redo(doc, view);
  finishView(doc, view);
  return 1;
}

// ---- capture functions ----

bool KwpUndoManager::recordTyping(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t index,
                                  int32_t count, bool mayMerge) {
  KwpUndoItem at;
  if (count == 0 || at.init(doc, frame, line, index) == 0) return false;
  KwpUndoEntry* top = topUndo();
  if (mayMerge && top != nullptr && top->kind == kKwpUndoTyping && top->record != nullptr) {
    auto* span = static_cast<KwpUndoTextSpan*>(top->record);
    if (span->mergeable != 0 && at.compareSpan(span->position, span->count) == 2 &&
        static_cast<int64_t>(span->count) + count <= kMaxSpan) {
      dropFindAll();
      m_redo.deleteAll();
      span->count += count;
      if (span->count <= 0) popTop(true);
      return true;
    }
  }
  if (count < 0) return false;
  KwpUndoTextSpan* span = make<KwpUndoTextSpan>();
  if (span == nullptr) return false;
  span->position = at;
  span->count = count;
  span->mergeable = 1;
  return record(kKwpUndoTyping, span);
}

int32_t KwpUndoManager::savePlace(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t index,
                                  KwpUndoItem* out) {
  if (m_pPlaces != nullptr && line != nullptr && frame == line->ownerFrame())
    return m_pPlaces->place(doc, line, index, out);
  return out->init(doc, frame, line, index);
}

bool KwpUndoManager::recordInsert(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t index,
                                  int32_t count) {
  KwpUndoItem at;
  if (count <= 0 || savePlace(doc, frame, line, index, &at) == 0) return false;
  KwpUndoTextSpan* span = make<KwpUndoTextSpan>();
  if (span == nullptr) return false;
  span->position = at;
  span->count = count;
  span->mergeable = 0;
  return record(kKwpUndoTyping, span);
}

bool KwpUndoManager::recordDeleteChars(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t index,
                                       int32_t count, bool forward) {
  if (line == nullptr || count <= 0 || count > kMaxSpan || index < 0 || index > line->getCount())
    return false;
  KwpUndoItem at;
  if (savePlace(doc, frame, line, index, &at) == 0) return false;
  KwpItemList* copy = make<KwpItemList>();
  if (copy == nullptr) return false;
  if (KwpLayout::extractChars(line, index, count, copy, false) == 0) {
    delete copy;
    return false;
  }
  KwpUndoEntry* top = topUndo();
  auto* span = top != nullptr && top->kind == kKwpUndoDeleteChars
                   ? static_cast<KwpUndoTextSpan*>(top->record)
                   : nullptr;
  bool merged = false;
  if (span != nullptr && span->text != nullptr &&
      static_cast<int64_t>(span->count) + count <= kMaxSpan) {
    if (forward && span->mergeable == 1 && at.compareSpan(span->position, count) == 1) {
      KwpLayout::appendCells(span->text, copy);
      span->count += count;
      merged = true;
    } else if (!forward && span->mergeable == 0 && at.compareSpan(span->position, count) == 4) {
      KwpItemList* joined = make<KwpItemList>();
      if (joined != nullptr) {
        KwpLayout::appendCells(joined, copy);
        KwpLayout::appendCells(joined, span->text);
        delete span->text;
        span->text = joined;
        span->position.charOffset -= count;
        span->count += count;
        merged = true;
      }
    }
  }
  if (KwpLayout::extractChars(line, index, count, nullptr, true) == 0) {
    // Not removed: a merge would claim characters still in the text.
    delete copy;
    if (merged) resetUndoData();
    return false;
  }
  if (merged) {
    dropFindAll();
    m_redo.deleteAll();
    delete copy;
    return true;
  }
  span = make<KwpUndoTextSpan>();
  if (span == nullptr) {
    delete copy;
    resetUndoData();  // the characters are gone without a record
    return true;
  }
  span->position = at;
  span->count = count;
  span->mergeable = forward ? 1 : 0;
  span->text = copy;
  if (!record(kKwpUndoDeleteChars, span)) resetUndoData();
  return true;
}

bool KwpUndoManager::foldOverwrite(int32_t countBefore) {
  if (m_pBatch != nullptr || !isIdle() || m_undo.count() != countBefore + 2) return false;
  auto* deleted = static_cast<KwpUndoEntry*>(m_undo.at(countBefore));
  auto* typed = static_cast<KwpUndoEntry*>(m_undo.at(countBefore + 1));
  if (deleted == nullptr || typed == nullptr || deleted->kind != kKwpUndoDeleteChars ||
      typed->kind != kKwpUndoTyping || typed->continues != 0 || deleted->record == nullptr ||
      typed->record == nullptr) {
    return false;
  }
  auto* gone = static_cast<KwpUndoTextSpan*>(deleted->record);
  auto* put = static_cast<KwpUndoTextSpan*>(typed->record);
  // A forward deletion and typing at its very place.
  if (gone->text == nullptr || gone->mergeable != 1 || put->count <= 0 ||
      put->position.compareSpan(gone->position, 0) != 1) {
    return false;
  }
  KwpUndoOverwrite* r = make<KwpUndoOverwrite>();
  if (r == nullptr) return false;
  r->position = gone->position;
  r->saved = gone->text;
  gone->text = nullptr;
  r->savedCount = gone->count;
  r->presentCount = put->count;
  const int8_t continues = deleted->continues;
  m_undo.pop(true);
  m_undo.pop(true);
  if (!record(kKwpUndoOverwrite, r)) {
    // Neither step is left to match the text.
    resetUndoData();
    return false;
  }
  // The step goes with the step below it as the deletion did.
  if (KwpUndoEntry* top = topUndo()) top->continues = continues;
  return true;
}

bool KwpUndoManager::recordReplaceString(KwpDoc* doc, KwpFrame* frame, KwpLine* line,
                                         int32_t index, const uint16_t* oldText,
                                         int32_t oldLength, const uint16_t* newText,
                                         int32_t newLength) {
  KwpUndoItem where;
  if (where.init(doc, frame, line, index) == 0) return false;
  return recordReplaceString(where, oldText, oldLength, newText, newLength);
}

bool KwpUndoManager::recordReplaceString(const KwpUndoItem& where, const uint16_t* oldText,
                                         int32_t oldLength, const uint16_t* newText,
                                         int32_t newLength) {
  if (!where.isSet()) return false;
  KwpUndoReplaceString* r = make<KwpUndoReplaceString>();
  if (r == nullptr) return false;
  r->position = where;
  r->oldLength = copyUnits(r->oldText, oldText, oldLength);
  r->newLength = copyUnits(r->newText, newText, newLength);
  return record(kKwpUndoReplaceString, r);
}

KwpUndoCharPair* KwpUndoManager::captureCharPair(KwpDoc* doc, KwpLine* startLine,
                                                 int32_t startIndex, KwpLine* endLine,
                                                 int32_t endIndex) {
  if (doc == nullptr || startLine == nullptr || endLine == nullptr) return nullptr;
  const KwpChar* s = startLine->getAt(startIndex);
  const KwpChar* e = endLine->getAt(endIndex);
  if (s == nullptr || e == nullptr) return nullptr;
  KwpUndoCharPair* pair = make<KwpUndoCharPair>();
  if (pair == nullptr) return nullptr;
  if (pair->start.init(doc, startLine->ownerFrame(), startLine, startIndex) == 0 ||
      pair->end.init(doc, endLine->ownerFrame(), endLine, endIndex) == 0) {
    delete pair;
    return nullptr;
  }
  pair->startChar = *s;
  pair->endChar = *e;
  pair->single = startLine == endLine && startIndex == endIndex ? 1 : 0;
  if (s->getKind() == kKwpCharHyperlink) {
    const KwpHyperlinkList& links = doc->m_linkStore.m_hyperlinks;
    for (int32_t i = 0; i < links.count(); ++i) {
      if (links.at(i)->id == s->code) {
        pair->namedIndex = i;
        break;
      }
    }
  }
  return pair;
}

bool KwpUndoManager::captureRange(KwpDoc* doc, KwpLine* startLine, KwpLine* endLine,
                                  int32_t startIndex, int32_t endIndex, KwpUndoRange* record) {
  if (doc == nullptr || startLine == nullptr || endLine == nullptr || record == nullptr)
    return false;
  // The start must come first; an empty range records nothing.
  if (startLine == endLine ? startIndex >= endIndex
                           : KwpLayout::comparePositions(startLine, startIndex, endLine,
                                                         endIndex) == 0) {
    return false;
  }
  KwpUndoItem start, end;
  if (start.init(doc, startLine->ownerFrame(), startLine, startIndex) == 0 ||
      end.init(doc, endLine->ownerFrame(), endLine, endIndex) == 0) {
    return false;
  }
  // Floating frames anchored in the range go into the record with it; link
  // marks, note references and other objects need records of their own.
  struct Anchored {
    KwpFrame* frame;
    KwpLine* line;  // its anchor cell
    int32_t index;
  };
  std::vector<Anchored> anchored;
  int32_t budget = kMaxFlowLines;
  try {
    for (KwpLine* l = startLine; l != nullptr && budget-- > 0; l = l->nextInFlow()) {
      const int32_t from = l == startLine ? startIndex : 0;
      const int32_t to = l == endLine ? std::min(endIndex, l->getCount()) : l->getCount();
      for (int32_t i = from; i < to; ++i) {
        const KwpChar* c = l->getAt(i);
        const uint8_t kind = c->getKind();
        // Link marks, note marks, field marks and memo anchors are plain
        // cells of the cut text and come back with it.
        if (kind != kKwpCharObject) continue;
        KwpFrame* f = doc->findFrameById(c->code);
        if (f == nullptr || (f->m_pOwner != &doc->m_floatFrames && f->m_pOwner != &doc->m_extraFrames))
          return false;
        if (std::none_of(anchored.begin(), anchored.end(),
                         [f](const Anchored& a) { return a.frame == f; })) {
          anchored.push_back({f, l, i});
        }
      }
      if (l == endLine) break;
      if (budget <= 0) return false;
    }
    // The frames anchored in the text of those frames (a box's picture)
    // leave with them, or they would stay on the page without their box.
    // The same for the objects of a table's cells.
    for (size_t k = 0; k < anchored.size() && anchored.size() < 4096; ++k) {
      const KwpFrame* holder = anchored[k].frame;
      auto scan = [&](const KwpLinkedText* text) {
        int32_t lines = kMaxFlowLines;
        for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr && lines-- > 0;
             l = text->nextInList(l)) {
          for (int32_t i = 0; i < l->getCount(); ++i) {
            const KwpChar* c = l->getAt(i);
            if (c->getKind() != kKwpCharObject) continue;
            KwpFrame* f = doc->findFrameById(c->code);
            if (f == nullptr || f == holder ||
                (f->m_pOwner != &doc->m_floatFrames && f->m_pOwner != &doc->m_extraFrames)) {
              continue;
            }
            if (std::none_of(anchored.begin(), anchored.end(),
                             [f](const Anchored& a) { return a.frame == f; })) {
              anchored.push_back({f, l, i});
            }
          }
        }
      };
      if (holder->isTextBearing()) scan(holder->linkedText());
      const KwpTable* table = holder->m_nType == kKwpFrameTable ? holder->table() : nullptr;
      for (const KwpRow* r = table != nullptr ? table->m_pFirstRow : nullptr; r != nullptr; r = r->m_pNext) {
        for (const KwpCell* cell = r->m_pFirstCell; cell != nullptr; cell = cell->m_pNext) {
          if (cell->m_pFrame != nullptr) scan(cell->m_pFrame->linkedText());
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Their states are saved while their cells are still in the document.
  std::vector<KwpUndoFrameState*> states;
  KwpFrameList* held = nullptr;
  KwpLinkedText* out = nullptr;
  auto fail = [&]() {
    deleteFrameStates(&states);
    delete held;
    delete out;
    return false;
  };
  try {
    for (const Anchored& a : anchored) {
      KwpUndoFrameState* state = captureFrameState(doc, a.frame, a.line, a.index);
      if (state == nullptr) return fail();
      states.push_back(state);
    }
  } catch (const std::bad_alloc&) {
    return fail();
  }
  if (!anchored.empty()) {
    held = make<KwpFrameList>();
    if (held == nullptr) return fail();
  }
  out = make<KwpLinkedText>();
  if (out == nullptr) return fail();
  if (KwpLayout::cutRange(startLine, endLine, startIndex, endIndex, out) == 0) return fail();
  // The text after the range keeps its section while the range is out.
  KwpLine* home = nullptr;
  KwpSection* kept = KwpLayout::keepCutSection(doc, out, startLine->nextInFlow(), &home);
  for (const Anchored& a : anchored) {
    KwpFrame* f = a.frame;
    // Out of the document: nothing there may point at it any more.
    doc->m_selFrames.remove(f);
    if (doc->m_caret.highlightedFrame == f) doc->m_caret.highlightedFrame = nullptr;
    if (doc->m_caret.frame == f) doc->m_caret.frame = nullptr;
    // The table editor lets go of a table that leaves: the record may
    // destroy it while the editor still names it.
    if (KwpTable* current = doc->m_tableSel.currentTable()) {
      for (KwpTable* p = current->firstPart(); p != nullptr; p = p->m_pNextPart) {
        if (p->m_pFrame != f) continue;
        doc->m_tableSel.leaveTable();
        break;
      }
    }
    f->m_pOwner->unlink(f);
    f->m_pAnchorLine = nullptr;
    f->setPage(nullptr, 0);
    held->insertByOrder(f, kKwpOrderAppend);
  }
  keepFloatingAnchors(doc, out, startLine, startIndex);
  // The notes of the cut references leave with them; later note
  // references close the gap the cut ones leave.
  KwpLinkedText* noteTexts[2] = {nullptr, nullptr};
  takeNoteTexts(doc, out, noteTexts);
  renumberNotesAfter(out, startLine, startIndex);
  KwpLineState::setPending(startLine, true);
  delete record->removed;
  record->removed = out;
  delete record->frames;
  record->frames = held;
  deleteFrameStates(&record->frameStates);
  record->frameStates.swap(states);
  record->start = start;
  record->end = end;
  delete record->footnotes;
  delete record->endnotes;
  record->footnotes = noteTexts[0];
  record->endnotes = noteTexts[1];
  record->keptSection = kept;
  record->sectionHome = home;
  return true;
}

int32_t KwpUndoManager::deleteRangeRecorded(KwpDoc* doc, KwpLine* startLine, KwpLine* endLine,
                                            int32_t startIndex, int32_t endIndex) {
  if (doc == nullptr) return 0;
  // A frame that cannot come back with the text would leave its cell
  // dangling in the history: such a delete is refused.
  if (startLine != nullptr && endLine != nullptr &&
      holdsDanglingAnchor(doc, startLine, endLine, startIndex, endIndex)) {
    return 0;
  }
  KwpUndoRange* r = make<KwpUndoRange>();
  if (r != nullptr && captureRange(doc, startLine, endLine, startIndex, endIndex, r)) {
    doc->setModified(true);
    if (!record(kKwpUndoDeleteRange, r)) resetUndoData();
    return 1;
  }
  delete r;
  if (KwpLayout::deleteRange(doc, startLine, endLine, startIndex, endIndex, false) == 0) return 0;
  resetUndoData();
  return 1;
}

bool KwpUndoManager::recordInsertedRange(KwpDoc* doc, const KwpUndoItem& start, KwpLine* endLine,
                                         int32_t endIndex, int32_t kind) {
  if (doc == nullptr || endLine == nullptr || !start.isSet()) return false;
  KwpUndoRange* r = make<KwpUndoRange>();
  if (r == nullptr) return false;
  r->start = start;
  if (r->end.init(doc, endLine->ownerFrame(), endLine, endIndex) == 0) {
    delete r;
    return false;
  }
  return record(kind, r);
}

bool KwpUndoManager::recordMemo(KwpDoc* doc, int32_t memoId) {
  const KwpMemo* memo = doc != nullptr ? doc->m_memos.findById(memoId) : nullptr;
  if (memo == nullptr) return false;
  KwpUndoMemo* r = make<KwpUndoMemo>();
  if (r == nullptr) return false;
  r->memo.copyFrom(*memo);
  const KwpUndoEntry* top = topUndo();
  bool joins = false;
  if (top != nullptr && top->record != nullptr && isIdle()) {
    if (top->kind == kKwpUndoMemo)
      joins = static_cast<const KwpUndoMemo*>(top->record)->memo.id == memoId;
  }
  const bool previous = joins ? setGrouping(true) : grouping();
  if (joins) m_bGroupStartPending = 0;
  const bool ok = record(kKwpUndoMemo, r);
  if (joins) setGrouping(previous);
  return ok;
}

// Copy, cut and paste through the engine's clipboard block, and the drop at
// the end of a text drag, which takes the selection out into a block and
// inserts it again at the drop caret.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "common/geometry/KrMath.h"
#include "common/text/KrCodePage.h"
#include "common/context/KrFileSystem.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShapeFormat.h"
#include "image/JpegCodec.h"
#include "image/KrDib.h"
#include "image/KrPictureRecords.h"
#include "image/PngCodec.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameImage.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/base/KwpLayoutCalls_p.h"
#include "kwp/layout/KwpFrameSearch.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpNotes.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/model/caret/KwpClipBlock.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// The memos named in a pasted frame's text (a box's lines, each cell's
// lines of a table, a group's members) become memos of their own.
void adoptFrameMemos(KwpDoc* doc, KwpFrame* f, int32_t depth) {
  if (f == nullptr || depth > 32) return;
  if (f->isGroup()) {
    KwpFrameList* members = f->memberList();
    for (KwpFrame* m = members != nullptr ? members->first() : nullptr; m != nullptr; m = members->next(m))
      adoptFrameMemos(doc, m, depth + 1);
    return;
  }
  if (f->isTextBearing()) {
    doc->adoptPastedMemos(f->linkedText());
    return;
  }
  KwpTable* t = f->m_nType == kKwpFrameTable ? f->table() : nullptr;
  for (KwpRow* r = t != nullptr ? t->m_pFirstRow : nullptr; r != nullptr; r = r->m_pNext) {
    for (KwpCell* cell = r->m_pFirstCell; cell != nullptr; cell = cell->m_pNext) {
      if (cell->m_pFrame != nullptr) doc->adoptPastedMemos(cell->m_pFrame->linkedText());
    }
  }
}

}  // namespace

namespace {

// Takes the note references out of lines about to go where notes cannot.
void dropNoteReferences(KwpLinkedText* lines) {
  for (KwpLine* l = lines->first(); l != nullptr; l = lines->nextInList(l)) {
    KwpItemList* cells = l->cells();
    if (cells == nullptr) continue;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < cells->count(); ++i) {
      const KwpChar* c = cells->cellAt(static_cast<int32_t>(i));
      if (c->getKind() == kKwpCharMark && (c->getFlags() == 1 || c->getFlags() == 4)) continue;
      if (kept != i) *cells->elementAt(kept) = *cells->elementAt(i);
      ++kept;
    }
    if (kept != cells->count()) cells->resize(kept * sizeof(KwpChar));
  }
}

bool band(const KwpFrame* f) {
  return f != nullptr && (f->m_nType == kKwpFrameHeader || f->m_nType == kKwpFrameFooter);
}

bool undoOff() {
  const KwpEnvState* env = KwpEnvState::current();
  return env != nullptr && env->m_bUndoOff != 0;
}

// The object anchors of the ordered range from (a, ao) to (c, co).
int32_t rangeObjects(KwpLine* a, int32_t ao, KwpLine* c, int32_t co) {
  constexpr int32_t kMaxLines = 1 << 20;
  int32_t walked = 0, count = 0;
  for (KwpLine* l = a; l != nullptr && walked < kMaxLines; l = l->nextInFlow(), ++walked) {
    const int32_t from = l == a ? std::max(ao, 0) : 0;
    const int32_t to = l == c ? std::min(co, l->getCount()) : l->getCount();
    for (int32_t i = from; i < to; ++i) {
      const KwpChar* ch = l->getAt(i);
      if (ch != nullptr && ch->getKind() == kKwpCharObject) ++count;
    }
    if (l == c) break;
  }
  return count;
}

// The object anchors a block's lines carry.
int32_t blockObjects(const KwpClipBlock* block) {
  int32_t count = 0;
  const KwpLinkedText* lines = block != nullptr ? block->lines : nullptr;
  for (KwpLine* l = lines != nullptr ? lines->first() : nullptr; l != nullptr; l = lines->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (l->getAt(i)->getKind() == kKwpCharObject) ++count;
    }
  }
  return count;
}

// Whether a block made of the caret's range would carry every object
// anchored in it: a block leaves out what it cannot copy, so removing the
// range after such a copy would lose those objects.
bool blockCarriesRangeObjects(KwpDoc* doc, KwpCaret* caret) {
  KwpLine* a = caret->anchorLine;
  int32_t ao = caret->anchorOffset, ai = -1;
  KwpLine* c = caret->caretLine;
  int32_t co = caret->caretOffset, ci = -1;
  if (a == nullptr || c == nullptr) return true;
  KwpLayoutCalls::orderPositions(&a, &ao, &ai, &c, &co, &ci);
  const int32_t objects = rangeObjects(a, ao, c, co);
  if (objects == 0) return true;
  KwpClipBlock* trial = KwpClipBlock::fromSelection(doc);
  const int32_t carried = blockObjects(trial);
  delete trial;
  return carried >= objects;
}

}  // namespace

int32_t KwpView::copySelection() {
  if (m_pDoc == nullptr) return 0;
  // A text range over too many pages (-1) or cutting through a field (0)
  // is not copied: the clipboard keeps what it held.
  const int32_t check = KwpLayout::checkCopyRange(caret != nullptr ? caret : &m_pDoc->m_caret);
  if (check != 1) return check;
  // Selected cells go as a table of their own.
  KwpClipBlock* block =
      m_pDoc->m_tableSel.hasBlock() ? captureSelection() : KwpClipBlock::fromSelection(m_pDoc);
  if (block == nullptr) return 0;
  KwpClipBlock::setCurrent(block);
  return 1;
}

int32_t KwpView::cutSelection() {
  if (m_pDoc == nullptr || caret == nullptr || caret->mode != kKwpCaretText) return 0;
  if (!caret->canDeleteSelection()) return 0;
  // Text holding an object the clipboard cannot carry stays where it is.
  if (!m_pDoc->m_tableSel.hasBlock() && !blockCarriesRangeObjects(m_pDoc, caret)) return 0;
  if (copySelection() == 0) return 0;
  return caret->deleteSelection(!undoOff()) != 0 ? 1 : 0;
}

int32_t KwpView::pasteClipboard(const char* utf8) {
  if (m_pDoc == nullptr || caret == nullptr) return 0;
  if (utf8 == nullptr || utf8[0] == 0) {
    const KwpClipBlock* cells = KwpClipBlock::current();
    if (cells != nullptr && cells->kind == KwpClipBlock::kCells) return pasteCells(cells);
  }
  if (caret->mode != kKwpCaretInsert && caret->mode != kKwpCaretText) return 0;
  if (utf8 != nullptr && utf8[0] != 0) {
    const size_t bytes = std::strlen(utf8);
    std::vector<uint16_t> units(bytes + 1, 0);
    const int32_t n = KrMultiByteToWideChar(65001, utf8, static_cast<int32_t>(bytes), units.data(),
                                            static_cast<int32_t>(bytes + 1));
    if (n <= 0) return 0;
    // Host text: CR LF and CR become paragraph ends.
    std::vector<uint16_t> text;
    text.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      if (units[static_cast<size_t>(i)] == 13) {
        text.push_back(10);
        if (i + 1 < n && units[static_cast<size_t>(i) + 1] == 10) ++i;
      } else {
        text.push_back(units[static_cast<size_t>(i)]);
      }
    }
    if (caret->mode == kKwpCaretText && caret->deleteSelection(!undoOff()) == 0) return 0;
    return insertText(text.data(), static_cast<int32_t>(text.size()), !undoOff(), true, 0);
  }
  const KwpClipBlock* block = KwpClipBlock::current();
  if (block == nullptr || !block->isConsistent()) return 0;
  if (caret->mode == kKwpCaretText && caret->deleteSelection(!undoOff()) == 0) return 0;
  dropCaretLine = nullptr;
  return insertBlock(block, false);
}

int32_t KwpView::pasteCells(const KwpClipBlock* block) {
  const KwpFrame* holder = block != nullptr && block->frames != nullptr ? block->frames->first() : nullptr;
  KwpTable* source = holder != nullptr ? holder->table() : nullptr;
  int32_t rows = 0, columns = 0;
  if (m_pDoc == nullptr || caret == nullptr || source == nullptr ||
      !KwpTable::getDimensions(source, &rows, &columns) || rows < 1 || columns < 1) {
    return 0;
  }
  KwpTableSelection& sel = m_pDoc->m_tableSel;
  sel.setView(this);
  // Selected cells, or the caret in a cell, take them; a caret in other
  // text makes a new table even while cells of a table are still marked.
  const KwpFrame* f = caret->mode != kKwpCaretNone ? caret->currentFrame() : nullptr;
  KwpTable* at = f != nullptr && f->m_nType == kKwpFrameCell && f->m_pCell != nullptr ? f->m_pCell->getTable() : nullptr;
  if (at != nullptr && sel.currentTable() == nullptr) {
    sel.selectTable(at);
  } else if (at == nullptr && caret->mode != kKwpCaretNone && sel.currentTable() != nullptr) {
    sel.leaveTable();
  }
  const bool undo = !undoOff();
  // A new table and the cells that fill it are one step.
  KwpUndoGroup grouped(undo ? &m_pDoc->m_undo : nullptr);
  bool ok = true;
  if (sel.currentTable() == nullptr) {
    // Outside a table the cells make a table of their own at the caret.
    if (caret->mode != kKwpCaretInsert && caret->mode != kKwpCaretText) ok = false;
    if (ok && caret->mode == kKwpCaretText && caret->deleteSelection(undo) == 0) ok = false;
    if (ok) {
      sel.m_nNextRows = rows;
      sel.m_nNextColumns = columns;
      sel.pendingSize() = KwpTableSelection::PendingSize();
      ok = sel.insertPendingTable(m_pDoc, 0, 1, 0) == 0 && sel.currentTable() != nullptr;
    }
  }
  if (ok) ok = sel.pasteTableIntoCells(m_pDoc, source);
  if (!ok) return 0;
  m_pDoc->setModified(true);
  return 1;
}

KwpClipBlock* KwpView::takeSelectionBlock() {
  if (m_pDoc == nullptr || caret == nullptr || caret->mode != kKwpCaretText) return nullptr;
  KwpClipBlock* block = KwpClipBlock::fromSelection(m_pDoc);
  if (block == nullptr) return nullptr;
  if (caret->deleteSelection(!undoOff()) == 0) {
    delete block;
    return nullptr;
  }
  return block;
}

int32_t KwpView::insertBlock(const KwpClipBlock* block, bool select) {
  if (m_pDoc == nullptr || caret == nullptr || block == nullptr) return 0;
  if (dropCaretLine != nullptr) {
    if (dropCaretLine->m_pOwner == nullptr) return 0;
    const int32_t at = std::clamp(dropCaretOffset, 0, dropCaretLine->getCount());
    caret->setLine(dropCaretLine, at, kKwpCaretInsert, true, false);
  }
  if (caret->mode != kKwpCaretInsert || caret->caretLine == nullptr) return 0;
  KwpLinkedText* lines = block->linesFor(m_pDoc);
  if (lines == nullptr) return 0;
  // Notes go into body text only: pasted into a note, a header or a box,
  // the text comes without its note references.
  const KwpFrame* into = caret->caretLine->ownerFrame();
  const bool withNotes = (block->footnotes != nullptr || block->endnotes != nullptr) &&
                         caret->caretLine->m_nGroupRef == 0 && into != nullptr && into->m_nType == kKwpFrameBody;
  if (!withNotes) dropNoteReferences(lines);
  // The objects of the text arrive as copies of the block's frames.
  std::vector<KwpFrame*> placed;
  if (block->placeFrames(m_pDoc, lines, band(into), &placed) < 0) {
    delete lines;
    return 0;
  }
  auto unplace = [&]() {
    for (KwpFrame* f : placed) {
      if (f->m_pOwner != nullptr) f->m_pOwner->remove(f);
    }
  };
  // Memos that come with the text become memos of their own, those in the
  // text of its boxes and tables too (which come from another document only
  // without memos).
  m_pDoc->adoptPastedMemos(lines);
  if (block->sourceStamp == m_pDoc->m_nSerial) {
    for (KwpFrame* f : placed) adoptFrameMemos(m_pDoc, f, 0);
  }
  KwpLine* startLine = caret->caretLine;
  const int32_t startOffset = caret->caretOffset;
  // The line before the insertion point stays where it is: the start of
  // the inserted text is found again from it after the lines go in.
  KwpLine* before = startOffset == 0 ? startLine->prevInFlow() : nullptr;
  const int32_t tag = startLine->m_nGroupRef;
  int32_t lineCount = 0;
  for (KwpLine* l = lines->first(); l != nullptr && lineCount <= (1 << 20); l = lines->nextInList(l)) ++lineCount;
  const int32_t inserted = insertLineSet(lines, true, !undoOff(), 1, true, false);
  delete lines;  // what is left of it (the lines moved into the text)
  if (inserted == 0) {
    unplace();
    return 0;
  }
  // The inserted lines belong to the item of the line they went into (the
  // note they were pasted in, or none in body text).
  {
    KwpLine* first = startOffset > 0 ? startLine : before != nullptr ? before->nextInFlow() : nullptr;
    if (first == nullptr && tag == 0) first = m_pDoc->getFirstBodyLine();
    // Laid out, a pasted paragraph may take several lines: the walk ends
    // at the caret, the end of the paste.
    const int64_t limit = int64_t(std::max(lineCount, 1)) * 256;
    int64_t steps = 0;
    for (KwpLine* l = first; l != nullptr && steps <= limit; l = l->nextInFlow(), ++steps) {
      l->m_nGroupRef = tag;
      if (l == caret->caretLine) break;
    }
  }
  if (withNotes) {
    KwpLine* from = startOffset > 0 ? startLine : before != nullptr ? before->nextInFlow() : m_pDoc->getFirstBodyLine();
    placeBlockNotes(block, from, startOffset > 0 ? startOffset : 0, caret->caretLine, caret->caretOffset);
  }
  if (select && caret->caretLine != nullptr) {
    KwpLine* first = startOffset > 0 ? startLine : before != nullptr ? before->nextInFlow() : nullptr;
    if (first == nullptr) first = m_pDoc->getFirstBodyLine();
    if (first != nullptr) {
      KwpLine* endLine = caret->caretLine;
      const int32_t endOffset = caret->caretOffset;
      caret->setLine(endLine, endOffset, kKwpCaretText, true, false);
      caret->setSelection(first, startOffset > 0 ? startOffset : 0, -1);
      caret->setMode(kKwpCaretText);
    }
  }
  m_pDoc->setModified(true);
  return 1;
}

void KwpView::placeBlockNotes(const KwpClipBlock* block, KwpLine* from, int32_t fromOffset, KwpLine* to,
                              int32_t toOffset) {
  if (m_pDoc == nullptr || from == nullptr || block == nullptr) return;
  const uint8_t refs[2] = {KwpNotes::kFootnoteRef, KwpNotes::kEndnoteRef};
  const int32_t kinds[2] = {KwpNotes::kFootnote, KwpNotes::kEndnote};
  for (int k = 0; k < 2; ++k) {
    KwpLinkedText* notes = block->notesFor(m_pDoc, kinds[k]);
    if (notes == nullptr) continue;
    // The first inserted reference of the kind and how many there are.
    KwpLine* refLine = nullptr;
    int32_t refIndex = 0, count = 0;
    for (KwpLine* l = from; l != nullptr; l = l->nextInFlow()) {
      const int32_t end = l == to ? std::min(toOffset, l->getCount()) : l->getCount();
      for (int32_t i = l == from ? fromOffset : 0; i < end; ++i) {
        const KwpChar* c = l->getAt(i);
        if (c->getKind() != kKwpCharMark || c->getFlags() != refs[k]) continue;
        if (refLine == nullptr) refLine = l, refIndex = i;
        ++count;
        // Layout places the notes of the lines that say they refer to some.
        l->setFlag(k == 0 ? kKwpLineHasNoteRefs : kKwpLineHasMarks4, 1);
        KwpLineState::setPending(l, true);
      }
      if (l == to) break;
    }
    int32_t noteCount = 0;
    for (KwpLine* l = notes->first(); l != nullptr; l = notes->nextInList(l)) noteCount = std::max(noteCount, l->m_nGroupRef);
    if (refLine != nullptr && count == noteCount) {
      // The notes take the numbers of their new place; those after follow.
      if (k == 0) {
        const int32_t first = KwpNotes::nextFootnoteNumber(refLine, refIndex, nullptr);
        if (KwpNotes::insertFootnotes(refLine, first, count, notes) != 0) {
          m_pDoc->m_state[0] |= 0x01;
          int32_t running = first, extra = 0;
          KwpNotes::renumberFootnotes(refLine, nullptr, refIndex, &running, &extra);
        }
      } else {
        const int32_t first = KwpNotes::nextEndnoteNumber(refLine, refIndex, nullptr);
        if (KwpNotes::insertEndnotesLaidOut(refLine, first, count, notes) != 0)
          KwpNotes::renumberEndnotes(refLine, nullptr, refIndex, first);
      }
    }
    delete notes;  // what found no place
  }
}


void KwpView::dropText(KrPainter* target, int32_t, bool copy) {
  if (m_pDoc == nullptr || caret == nullptr || dropCaretPending == 0) return;
  if (target != nullptr) drawDropCaret(target);
  dropCaretPending = 0;
  KwpLine* dropLine = dropCaretLine;
  int32_t dropOffset = dropCaretOffset;
  auto clear = [this]() {
    dropCaretLine = nullptr;
    dropCaretOffset = 0;
    dropCaretIndex = -1;
  };
  if (dropLine == nullptr || dropLine->m_pOwner == nullptr || dropOffset < 0 || dropOffset > dropLine->getCount()) {
    clear();
    return;
  }
  if (caret->mode == kKwpCaretObjects && !copy && headerFooterEditing == 0) {
    dropInlineObject(dropLine, dropOffset);
    clear();
    return;
  }
  if (caret->mode != kKwpCaretText || caret->anchorLine == nullptr || caret->caretLine == nullptr ||
      headerFooterEditing != 0) {
    clear();
    return;
  }
  KwpFrame* dropFrame = dropLine->ownerFrame();
  KwpFrame* sourceFrame = caret->caretLine->ownerFrame();
  if (band(dropFrame) != band(sourceFrame)) {
    clear();
    return;
  }
  // The range in document order.
  KwpLine* a = caret->anchorLine;
  int32_t ao = caret->anchorOffset, ai = -1;
  KwpLine* c = caret->caretLine;
  int32_t co = caret->caretOffset, ci = -1;
  KwpLayoutCalls::orderPositions(&a, &ao, &ai, &c, &co, &ci);
  // A drop inside the selection (or on its edges) moves nothing.
  if (!copy && isPositionOutsideRange(a, c, ao, co, dropLine, dropOffset, false) == 0) {
    clear();
    return;
  }
  // A block carries pictures, shapes and boxes, not every object (charts,
  // controls, embedded objects): moved, the text would leave those behind,
  // deleted with the range. Such a move is refused.
  if (!copy && !blockCarriesRangeObjects(m_pDoc, caret)) {
    clear();
    return;
  }
  // A copy of text that refers to a note, or that the document does not
  // copy (it cuts through a field, or spans too many pages), only moves the
  // caret to the drop.
  if (copy && (caret->selectionContains(kKwpCharMark, 1) || caret->selectionContains(kKwpCharMark, 4) ||
               KwpLayout::checkCopyRange(caret) != 1)) {
    caret->setLine(dropLine, dropOffset, kKwpCaretInsert, true, false);
    scrollToCaret(dropLine, dropOffset, 0, false);
    clear();
    return;
  }
  // The text leaving its place and arriving at the drop is one step.
  KwpUndoGroup grouped(undoOff() ? nullptr : &m_pDoc->m_undo);
  KwpClipBlock* block = nullptr;
  if (copy) {
    block = KwpClipBlock::fromSelection(m_pDoc);
    caret->setLine(c, co, kKwpCaretInsert, true, false);
  } else {
    // The drop behind the range on its last line moves back by what leaves.
    const bool onEndLine = dropLine == c && dropOffset >= co;
    const int32_t afterEnd = dropOffset - co;
    block = takeSelectionBlock();
    if (block != nullptr && onEndLine) {
      dropLine = caret->caretLine;
      dropOffset = caret->caretOffset + afterEnd;
    }
  }
  if (block == nullptr) {
    clear();
    return;
  }
  block->sourceStamp = m_pDoc->m_nSerial;
  if (dropLine == nullptr || dropLine->m_pOwner == nullptr) {
    delete block;
    clear();
    return;
  }
  dropCaretLine = dropLine;
  dropCaretOffset = std::clamp(dropOffset, 0, dropLine->getCount());
  const int32_t inserted = insertBlock(block, true);
  // A move ends without a selection: no objects, and the caret off unless
  // an object stands at it, which becomes the selection instead. A copy
  // keeps the copied text selected.
  if (inserted != 0 && !copy) {
    m_pDoc->m_selFrames.clear(false);
    const KwpChar* at = caret->caretLine != nullptr ? caret->caretLine->getAt(caret->caretOffset) : nullptr;
    KwpFrame* object = at != nullptr && at->getKind() == kKwpCharObject ? m_pDoc->findFrameById(at->code) : nullptr;
    if (object != nullptr) {
      m_pDoc->m_selFrames.append(object);
      m_pDoc->redrawFrame(object);
    } else {
      caret->setMode(kKwpCaretNone);
    }
  }
  delete block;
  m_pDoc->setModified(true);
  clear();
}

int32_t KwpView::dropInlineObject(KwpLine* dropLine, int32_t dropOffset) {
  KwpFrame* f = m_pDoc->m_selFrames.getCount() == 1 ? m_pDoc->m_selFrames.firstItem() : nullptr;
  if (f == nullptr || !f->isInline() || f->m_pAnchorLine == nullptr || f->m_pAnchorLine->m_pOwner == nullptr)
    return 0;
  // The selected object's own character, where its frame says.
  KwpLine* line = f->m_pAnchorLine;
  const int32_t index = f->m_nAnchorIndex;
  const KwpChar* cell = line->getAt(index);
  if (cell == nullptr || cell->getKind() != kKwpCharObject || cell->code != static_cast<uint16_t>(f->m_nId)) return 0;
  if (dropLine == nullptr || dropLine->m_pOwner == nullptr || dropOffset < 0 || dropOffset > dropLine->getCount())
    return 0;
  // Onto its own place: nothing moves. Between a header or footer and any
  // other text: refused.
  if (dropLine == line && (dropOffset == index || dropOffset == index + 1)) return 0;
  if (band(dropLine->ownerFrame()) != band(line->ownerFrame())) return 0;
  // A table goes neither right before nor right after a table, at the end
  // of the line before one or at the start of the line after one.
  if (f->m_nType == kKwpFrameTable) {
    auto startsTable = [this](const KwpLine* l) {
      const KwpChar* c = l != nullptr && l->getCount() > 0 ? l->getAt(0) : nullptr;
      const KwpFrame* at = c != nullptr && c->getKind() == kKwpCharObject ? m_pDoc->findFrameById(c->code) : nullptr;
      return at != nullptr && at->m_nType == kKwpFrameTable;
    };
    if ((dropOffset >= dropLine->getCount() && startsTable(dropLine->nextInFlow())) ||
        (dropOffset == 0 && startsTable(dropLine->prevInFlow()))) {
      return 0;
    }
  }
  // The object leaves its place and a copy of it arrives at the drop in one
  // step, so undo puts the frame itself back where it was.
  KwpFrame* moved = KwpLayout::cloneFrame(m_pDoc, f, nullptr);
  if (moved == nullptr) return 0;
  // An embedded object whose record cannot be copied would arrive as its
  // preview alone: it stays where it is.
  if (f->m_nType == kKwpFrameEmbedded && f->content() != nullptr && moved->content() == nullptr) {
    delete moved;
    return 0;
  }
  // A table's cells come with objects of their own (the frame's own ones
  // leave with it into the undo record); a move that does not happen takes
  // them out again with the copy.
  std::vector<KwpFrame*> cellObjects;
  auto discard = [&]() {
    for (KwpFrame* o : cellObjects) {
      if (o->m_pOwner != nullptr) o->m_pOwner->remove(o);
    }
    delete moved;
    return 0;
  };
  if (!KwpLayout::cloneTableObjects(m_pDoc, moved, nullptr, &cellObjects, nullptr)) return discard();
  for (KwpFrame* o : cellObjects) o->setPage(nullptr, 7);
  moved->setPage(nullptr, 7);
  const bool undo = !undoOff();
  // The copy goes on under the object's own id: links and animations name
  // the object by it. The frame itself is gone from the text (into the
  // undo record) before the copy arrives, so the two never meet.
  const int32_t id = f->m_nId;
  KwpUndoGroup grouped(undo ? &m_pDoc->m_undo : nullptr);
  m_pDoc->m_selFrames.clear(false);
  const int32_t taken = undo ? m_pDoc->m_undo.deleteRangeRecorded(m_pDoc, line, line, index, index + 1)
                             : KwpLayout::deleteRange(m_pDoc, line, line, index, index + 1, false);
  if (taken == 0 || dropLine->m_pOwner == nullptr) return discard();
  if (dropLine == line && dropOffset > index) --dropOffset;
  moved->setId(id, 4);
  caret->setLine(dropLine, std::clamp(dropOffset, 0, dropLine->getCount()), kKwpCaretInsert, true, false);
  dropCaretLine = nullptr;
  dropCaretPending = 0;
  if (insertObjectAtCaret(moved, nullptr, 0, nullptr, false, kKwpOrderAppend, false) == 0) return discard();
  m_pDoc->setModified(true);
  return 1;
}

int32_t KwpView::writeClipImage(char* path, size_t capacity) {
  if (path == nullptr || capacity == 0) return 0;
  path[0] = '\0';
  if (m_pDoc == nullptr || m_pDoc->m_selFrames.getCount() != 1) return 0;
  KwpFrame* f = m_pDoc->m_selFrames.firstItem();
  const KrShapeFormat* s = f != nullptr ? f->shapeFormat() : nullptr;
  const bool picture = f != nullptr && (f->m_nType == kKwpFramePicture ||
                                        (s != nullptr && s->m_pPicture != nullptr && s->m_pPicture->m_nPictureId != 0));
  if (!picture) return 0;
  KrDib image;
  bool jpeg = false;
  // The picture as the document keeps it, at the frame's size at 100 %: a
  // picture of few colours stays a PNG. Without its pixels the frame is
  // drawn; the drawn picture keeps its pixels after its header: JPEG above
  // 8 bits.
  const uint32_t pictureId = s != nullptr && s->m_pPicture != nullptr ? s->m_pPicture->m_nPictureId : 0;
  const PictureCacheEntry* entry = pictureId != 0 ? m_pDoc->m_pictures.find(pictureId) : nullptr;
  const KrDib* kept = entry != nullptr && entry->m_pImage != nullptr && entry->m_pImage->dib() != nullptr &&
                              entry->m_pImage->bits() != nullptr
                          ? entry->m_pImage
                          : nullptr;
  const int32_t dpiX = resX > 0 ? resX : 96, dpiY = resY > 0 ? resY : dpiX;
  const int32_t width = std::max(1, KrMulDiv(std::abs(f->m_rect.right - f->m_rect.left), dpiX, 1440));
  const int32_t height = std::max(1, KrMulDiv(std::abs(f->m_rect.bottom - f->m_rect.top), dpiY, 1440));
  // A size no clipboard needs (a hostile frame) is left to the drawing path
  // and its own bounds.
  constexpr int32_t kMaxClipPixels = 16384;
  // A cached picture that let its pixels go is decoded again from the
  // bytes it keeps, at the clip's size (a bare bitmap too: it is scaled to
  // that size anyway, and a hostile one's own size is never allocated).
  KrDib* stored = entry != nullptr && kept == nullptr ? entry->m_pImage : nullptr;
  KrDib decoded;
  if (stored != nullptr && stored->hasSourceData() != 0 && width <= kMaxClipPixels && height <= kMaxClipPixels) {
    uint32_t size = 0;
    const uint8_t* bytes = stored->sourceData(&size, 1);
    if (bytes != nullptr && size > 0 && size <= INT32_MAX &&
        decoded.loadMemory(bytes, static_cast<int32_t>(size), width, height, 100, &entry->m_attr, nullptr) != 0 &&
        decoded.dib() != nullptr && decoded.bits() != nullptr) {
      kept = &decoded;
    }
  }
  if (kept != nullptr && width <= kMaxClipPixels && height <= kMaxClipPixels &&
      kept->scaledCopyInto(width, height, &image) != 0 && image.dib() != nullptr) {
    jpeg = kept->bitCount() > 8;
  } else {
    if (KwpRenderFrameToImage(f, &image, dpiX) == 0 || image.dib() == nullptr) return 0;
    jpeg = image.bitCount() > 8;
  }
  char folder[512];
  if (KrMakeClipboardSlot(folder, sizeof folder) != 1) return 0;
  char name[640];
  const int n = std::snprintf(name, sizeof name, "%s/clipimg%02ld.%s", folder, static_cast<long>(std::max(0, f->m_nId)),
                              jpeg ? "jpg" : "png");
  if (n <= 0 || static_cast<size_t>(n) >= sizeof name || static_cast<size_t>(n) >= capacity) return 0;
  const bool saved = jpeg ? JpegSaveDibToFile(name, image.dib()) != 0
                          : PngSaveDibToFile(name, image.dib(), -1, image.maskDib());
  if (!saved) {
    std::remove(name);
    return 0;
  }
  std::memcpy(path, name, static_cast<size_t>(n) + 1);
  return 1;
}

/*
 * Walks, measures and edits the text from start up to, but not including, end. Queries step a copy
 * of start forward with moveNext until it reaches end, so start has to come before end in the
 * text. Deleting a range works through the document's caret: the range is handed to it, the caret
 * does the work, and the ends are read back from it. Inserting and overwriting call KwpLayout cell
 * by cell. replaceText and applyToView move the document's caret as well, so a caller that needs
 * the old caret must keep it.
 */
#include "kwp/model/caret/KwpParaRange.h"

#include <algorithm>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/model/document/KwpLayoutNeeds.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// Walks never take more steps than this (a range over a hostile document).
constexpr int32_t kMaxSteps = 1 << 22;
// countChars gives up once its count gets here, so 100000 is the largest result; a cell of kind 6
// adds two, so one met at 99999 also ends in 0.
constexpr int32_t kCountLimit = 100001;
// trimToText looks at no more places than this: in a longer range the end lands after the last
// text found among them, and text that begins later is not found.
constexpr int32_t kTrimLimit = 693;

// A field cell counts as text only with flag 0x04 set; other kinds are objects or marks to the
// counts below.
bool isTextCell(const KwpChar* c) {
  if (c == nullptr) return false;
  const uint8_t kind = c->getKind();
  return kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 0x04) != 0);
}

// The character that follows the place (across the end of a line that
// continues its paragraph); null at the end of a paragraph's last line.
const KwpChar* following(const KwpTextPos& p) {
  // Null means only that no character follows here, not that the text is over: callers still step
  // on to get into the next paragraph.
  if (!p.isValid()) return nullptr;
  if (p.offset >= p.line->getCount() && p.line->isParaEnd()) return nullptr;
  return p.charAround(2);
}

// On end's own line an offset past the end also counts, so a step that jumps over the end place
// still stops the walk. On other lines only the exact place does.
bool reached(const KwpTextPos& p, const KwpTextPos& end) {
  return p.samePlace(end) || (p.line == end.line && p.offset >= end.offset);
}

// Calls visit(cell) for every character from start to end; false from
// visit stops the walk.
template <class Visit>
void walk(const KwpTextPos& start, const KwpTextPos& end, bool enter, Visit visit) {
  KwpTextPos p = start;
  for (int32_t steps = 0; steps < kMaxSteps && !reached(p, end); ++steps) {
    const KwpChar* c = following(p);
    if (c != nullptr && !visit(*c)) return;
    if (p.moveNext(enter) == kKwpStepNone) return;
  }
}

}  // namespace

void KwpParaRange::clear() {
  start.clear();
  end.clear();
}

void KwpParaRange::setCollapsed(KwpLine* line, int32_t offset) {
  end.setWithIndex(line, offset, -1);
  start = end;
}

void KwpParaRange::setEnds(const KwpTextPos& from, const KwpTextPos& to) {
  start.copyLineOffset(from);
  end.copyLineOffset(to);
}

bool KwpParaRange::setToDocStart(KwpDoc* doc) {
  if (doc == nullptr) doc = KwpDoc::current();
  if (end.setToDocStart(doc) == 0) return false;
  start.copyLineOffset(end);
  return true;
}

void KwpParaRange::setFromSelection(const KwpCaret* caret) {
  if (caret == nullptr) {
    clear();
    return;
  }
  // The logical index wins when it is set; a negative one means the caret has only its offset.
  auto logical = [](int32_t index, int32_t offset) { return index >= 0 ? index : offset; };
  if (caret->mode == kKwpCaretInsert) {
    end.setWithIndex(caret->caretLine, logical(caret->caretIndex, caret->caretOffset), -1);
    start = end;
  } else if (caret->mode == kKwpCaretText) {
    start.setWithIndex(caret->anchorLine, logical(caret->anchorIndex, caret->anchorOffset), -1);
    end.setWithIndex(caret->caretLine, logical(caret->caretIndex, caret->caretOffset), -1);
  } else {
    clear();
  }
}

int32_t KwpParaRange::state() const {
  if (!isValid()) return kInvalid;
  // Only sameness is tested, not order: ends that are swapped still give kRange.
  return start.samePlace(end) ? kCollapsed : kRange;
}

int32_t KwpParaRange::stepForward(int32_t which, bool enter) {
  if (which == 0) return start.moveNext(enter);
  const int32_t code = end.moveNext(enter);
  // The other end follows only a successful step, so a failed one leaves the range as it was.
  if (which == 2 && code != kKwpStepNone) start = end;
  return code;
}

int32_t KwpParaRange::stepBackward(int32_t which, bool enter) {
  if (which == 1) {
    // With both ends at one place, moving the end back would put it before the start, so the start
    // steps back instead and the range opens up backward.
    if (end.samePlace(start)) return start.movePrevAcrossPages(enter);
    return end.movePrevAcrossPages(enter);
  }
  const int32_t code = start.movePrevAcrossPages(enter);
  if (which == 2 && code != kKwpStepNone) end = start;
  return code;
}

int32_t KwpParaRange::findForward(uint16_t code, bool caseSensitive) {
  const int32_t r = end.findCharForward(code, caseSensitive);
  // start moves only on a match; end is whatever the search left.
  if (r != kKwpStepNone) start.copyLineOffset(end);
  return r;
}

bool KwpParaRange::selectField(bool outside) { return selectFields(outside, outside); }

bool KwpParaRange::selectFields(bool startOutside, bool endOutside) {
  if (!isValid()) return false;
  if (start.skipToFieldStart(startOutside) == 0) return false;
  // The search for the field's end sets out from the start just found. If it fails, start has
  // already moved, so a false result does not mean an unchanged range.
  end = start;
  return end.skipToFieldEnd(endOutside) != 0;
}

void KwpParaRange::invalidate(KwpView* view) {
  if (view != nullptr && isValid()) view->repaintBetween(start.line, start.offset, end.line, end.offset);
}

bool KwpParaRange::applyToCaret(KwpCaret* caret) const {
  if (caret == nullptr || !end.isValid()) return false;
  const int32_t s = state();
  // The caret goes to the end of the range and the anchor to its start, the same layout
  // setFromSelection reads back. Lines with flag 0x10 need their bidi places resolved after that.
  caret->setLine(end.line, end.offset, s == kRange ? kKwpCaretText : kKwpCaretInsert, true, false);
  // The caret takes the range's state as its mode: an invalid range none.
  if (s == kInvalid) caret->mode = kKwpCaretNone;
  if (s == kRange) {
    caret->setSelection(start.line, start.offset, -1);
    caret->mode = kKwpCaretText;
    if ((start.line->m_nFlags1 & 0x10) != 0 || (end.line->m_nFlags1 & 0x10) != 0) caret->resolveBidiEnds();
  } else if ((end.line->m_nFlags1 & 0x10) != 0) {
    caret->resolveBidiPosition(false);
  }
  return true;
}

int32_t KwpParaRange::getText(uint16_t* buffer, int32_t capacity, uint16_t replacement, bool enter,
                              bool includeMarked) const {
  if (state() != kRange) return 0;
  if (buffer != nullptr && capacity < 1) return 0;
  int32_t count = 0;
  walk(start, end, enter, [&](const KwpChar& c) {
    // One unit is kept for the terminator: a capacity of 5 gives at most 4 units. Without a buffer
    // nothing limits the count, so a first call with null tells the size to allocate, less the
    // terminator.
    if (buffer != nullptr && count >= capacity - 1) return false;
    uint16_t unit = 0;
    const bool text = isTextCell(&c) && (includeMarked || !c.isMarkedText());
    if (text) {
      unit = c.code;
    } else if (replacement != 0) {
      unit = replacement;
    } else {
      return true;
    }
    if (buffer != nullptr) buffer[count] = unit;
    ++count;
    return true;
  });
  if (buffer != nullptr) buffer[count] = 0;
  return count;
}

int32_t KwpParaRange::countChars(bool includeObjects, bool enter) const {
  if (state() != kRange) return 0;
  int32_t count = 0;
  walk(start, end, enter, [&](const KwpChar& c) {
    // Kind 6 counts as two units even without includeObjects; replaceText skips by the same
    // measure, so offsets counted here fit its skip.
    if (c.getKind() == 6) {
      count += 2;
    } else if (includeObjects || isTextCell(&c)) {
      ++count;
    }
    return count < kCountLimit;
  });
  return count >= kCountLimit ? 0 : count;
}

bool KwpParaRange::applyToView(KwpDoc* doc) {
  if (doc == nullptr || !isValid()) return false;
  applyToCaret(&doc->m_caret);
  KwpLayout::relayoutFrom(doc, start.line);
  // The ends are read back before the caret goes to insert mode, because in that mode
  // setFromSelection would collapse both onto the caret.
  setFromSelection(&doc->m_caret);
  doc->m_caret.setMode(kKwpCaretInsert);
  doc->m_caret.syncToView();
  return true;
}

bool KwpParaRange::deleteSelection() {
  const int32_t s = state();
  if (s == kInvalid) return false;
  if (s == kCollapsed) return true;
  KwpDoc* doc = start.getDoc();
  if (doc == nullptr) return false;
  applyToCaret(&doc->m_caret);
  const int32_t r = doc->m_caret.deleteSelection(true);
  setFromSelection(&doc->m_caret);
  return r != 0;
}

bool KwpParaRange::insertData(const uint16_t* text, int32_t length, uint8_t kind, uint8_t flags) {
  const int32_t s = state();
  if (s == kInvalid) return false;
  if (s == kRange && !deleteSelection()) return false;
  if (length <= 0 || text == nullptr) return true;
  KwpDoc* doc = end.getDoc();
  KwpLine* line = end.line;
  // New text takes its properties from the cell before the end, or from the line's first cell at
  // offset 0. In a line of one cell the kind and flags are cleared, and the caller's nonzero
  // values are applied last so that they win.
  const KwpChar* base = end.offset > 0 ? line->getAt(end.offset - 1) : line->getFirst();
  KwpChar templ = base != nullptr ? *base : KwpChar{0, 0};
  if (line->getCount() == 1) templ.setKindAndFlags(0, 0);
  if (kind != 0) templ.setKind(kind);
  if (flags != 0) templ.setFlags(flags);
  for (int32_t i = 0; i < length; ++i) {
    templ.code = text[i];
    // Only end advances, one offset a unit. When an insert fails, the units before it stay in the
    // document.
    if (KwpLayout::insertChar(doc, end.line, end.offset, templ, true) == 0) return false;
    ++end.offset;
  }
  return true;
}

bool KwpParaRange::replaceText(const uint16_t* text, int32_t skip, int32_t matchLength, int32_t textLength,
                               bool countObjects, bool stepMode, bool editFlag) {
  KwpDoc* doc = start.getDoc();
  if (doc == nullptr || !isValid()) return false;
  KwpUndoItem saved;
  // The edits and the layout below can move text between lines, so the start is recorded as an
  // undo position and resolved again at the end.
  saved.init(doc, start.line->ownerFrame(), start.line, start.offset);
  auto counted = [countObjects](const KwpChar* c) {
    if (c == nullptr) return 0;
    if (c->getKind() == 6) return 2;
    return countObjects || isTextCell(c) ? 1 : 0;
  };
  KwpTextPos p = start;
  int32_t units = 0;
  int32_t steps = 0;
  while (units < skip && !p.samePlace(end) && steps++ < kMaxSteps) {
    units += counted(following(p));
    if (p.moveNext(stepMode) == kKwpStepNone) break;
  }
  if (units < skip) return false;
  const KwpChar* at = following(p);
  const KwpChar* templPtr = at != nullptr ? at : p.charAround(1);
  if (templPtr == nullptr) return false;
  // Copied by value, since the cells it may come from are deleted and replaced below.
  const KwpChar templ = *templPtr;
  // matchLength counts from the range's start, skipped units included. With skip 1, matchLength 4
  // and textLength 2, remaining is 3: two text cells are overwritten and one is deleted
  // afterwards. With textLength 5, three are overwritten and two inserted with the template.
  int32_t remaining = matchLength - skip;
  auto toLineStart = [](KwpTextPos* q) {
    // A place after the last cell of a line is the same as the head of the next one, but getAt and
    // deleteChars need the line that really holds the cell.
    if (q->offset >= q->line->getCount()) {
      KwpLine* next = q->line->nextInFlow();
      if (next != nullptr) q->setWithIndex(next, 0, -1);
    }
  };
  // Every step of the walk must succeed for it to go on: an object that
  // cannot be stepped past (the end of the text) ends the overwrite.
  bool stepped = true;
  for (int32_t i = 0; i < textLength && text != nullptr && stepped; ++i) {
    if (remaining <= 0) {
      KwpChar c = templ;
      c.code = text[i];
      if (KwpLayout::insertChar(doc, p.line, p.offset, c, editFlag) == 0) return false;
      stepped = p.moveNext(stepMode) != kKwpStepNone;
      continue;
    }
    const KwpChar* c = following(p);
    if (c == nullptr) {
      stepped = p.moveNext(stepMode) != kKwpStepNone;
      continue;
    }
    if (isTextCell(c)) {
      toLineStart(&p);
      // Taking the old cell and changing only its code keeps the formatting of each overwritten
      // character.
      KwpChar copy = *p.line->getAt(p.offset);
      copy.code = text[i];
      KwpLayout::deleteChars(doc, p.line, p.offset, 1, true, editFlag);
      KwpLayout::insertChar(doc, p.line, p.offset, copy, editFlag);
      --remaining;
      stepped = p.moveNext(stepMode) != kKwpStepNone;
    } else {
      if (countObjects) --remaining;
      stepped = p.moveNext(stepMode) != kKwpStepNone;
      --i;  // the unit is written at the next place
    }
  }
  steps = 0;
  while (remaining > 0 && stepped && steps++ < kMaxSteps) {
    const KwpChar* c = following(p);
    if (c == nullptr) {
      if (p.moveNext(stepMode) == kKwpStepNone) break;
      continue;
    }
    if (isTextCell(c)) {
      toLineStart(&p);
      // No step follows a deletion: the next cell has moved into this place.
      KwpLayout::deleteChars(doc, p.line, p.offset, 1, true, editFlag);
      --remaining;
    } else {
      if (countObjects) --remaining;
      if (p.moveNext(stepMode) == kKwpStepNone) break;
    }
  }
  doc->m_caret.setLine(p.line, p.offset, kKwpCaretInsert, false, false);
  KwpLine* from = start.line;
  // An edit at the head of a continued line can let its text fit on the line before, so the layout
  // starts there.
  if (start.offset == 0 && !from->isParaStart() && from->prevInFlow() != nullptr) from = from->prevInFlow();
  KwpLayout::layoutText(doc, from, end.line, false, 0, false, false);
  // The caret was put at p before the layout, so the end is taken from where it stands now.
  end.setWithIndex(doc->m_caret.caretLine, doc->m_caret.caretOffset, -1);
  KwpTextPos found;
  if (saved.isSet() && saved.resolve(doc, &found, 0) != 0) start = found;
  return true;
}

bool KwpParaRange::trimToText() {
  if (!start.isValid() && !end.isValid()) return false;
  if (!isValid()) return false;
  KwpTextPos p = start;
  KwpTextPos firstText, lastText;
  bool any = false;
  for (int32_t n = 0; n < kTrimLimit && !reached(p, end); ++n) {
    const KwpChar* c = following(p);
    // Marked text stops the scan only on a line after the start's; on the first line it is merely
    // passed over.
    if (c != nullptr && c->isMarkedText() && p.line != start.line) {
      if (p.offset == 0) {
        KwpLine* prev = p.line->prevInFlow();
        if (prev != nullptr && prev->isParaEnd() && any) {
          lastText.setWithIndex(prev, std::max(prev->getCount() - 1, 0), -1);
        }
      }
      break;
    }
    if (c != nullptr && isTextCell(c) && !c->isMarkedText()) {
      if (!any) firstText = p;
      any = true;
      lastText = p;
      // The end is exclusive, so it goes one step past the last text cell. For an object, a, b and
      // an object at offsets 0 to 3, the range becomes 1 to 3.
      lastText.moveNext(false);
    }
    if (p.moveNext(false) == kKwpStepNone) break;
  }
  if (!any) return false;
  start = firstText;
  end = lastText;
  return true;
}

// The end place itself is not contained, so a collapsed range contains nothing. The cost grows
// with the length of the range, as each place is compared in turn.
bool KwpParaRange::contains(const KwpTextPos& position) const {
  KwpTextPos p = start;
  for (int32_t steps = 0; steps < kMaxSteps && !reached(p, end); ++steps) {
    if (p.samePlace(position)) return true;
    if (p.moveNext(false) == kKwpStepNone) return false;
  }
  return false;
}

/*
 * Saves formatting state ahead of a change and swaps it with the document's state when a step is
 * undone or redone. The record functions turn line pointers into saved positions, copy the present
 * values into a new record and hand it to the document's undo manager. KwpUndoApplyFormat later
 * picks the exchange routine by kind; it finds the position again, trades values cell by cell or
 * paragraph by paragraph, and, when text was touched, lays it out again. As the record then holds
 * what it replaced, the manager can move the same record between its undo and redo stacks.
 */
#include "kwp/model/undo/KwpUndoFormat.h"

#include <algorithm>
#include <new>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/model/document/KwpLayoutNeeds.h"
#include "kwp/model/text/KwpLineState.h"

namespace {

// A flow holds far fewer lines; the count ends a ring that loops.
constexpr int32_t kMaxLines = 1 << 22;

// Turns a refused allocation into null, so the record functions can answer false instead of
// throwing into the edit that called them.
template <class T>
T* make() {
  try {
    return new T();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// ASCII letters only. A letter in a field cell counts just when flag 0x04 is set.
bool isLetter(const KwpChar& c) {
  const uint16_t u = c.code;
  if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))) return false;
  const uint8_t kind = c.getKind();
  return kind == kKwpCharText || (kind == kKwpCharField && (c.getFlags() & 0x04) != 0);
}

// Calls visit(cell) for the cells from (line, index) on along the flow
// until visit answers false or the flow ends.
template <class Visit>
void forEachCell(KwpLine* line, int32_t index, Visit visit) {
  int32_t budget = kMaxLines;
  for (KwpLine* l = line; l != nullptr && budget-- > 0; l = l->nextInFlow()) {
    const int32_t n = l->getCount();
    // The index applies to the first line alone; later lines start at cell 0, and a negative index
    // is taken as 0.
    for (int32_t i = l == line ? std::max(index, 0) : 0; i < n; ++i) {
      if (!visit(l, i)) return;
    }
  }
}

// The paragraph state of the paragraph starting at `start`.
KwpUndoParaState stateOf(KwpLine* start) {
  // The attributes are read from the paragraph's first line; only the record index is kept for
  // each line, the end line included.
  KwpUndoParaState s;
  s.styleId = start->m_nParaStyleId;
  s.listId = start->m_nNumberingId;
  // The level sits in the upper four bits: flags 0x35 give level 3.
  s.level = static_cast<uint8_t>((start->m_nFlags2 >> 4) & 15);
  s.number = start->m_nListNumber;
  s.restart = start->m_bListRestart;
  KwpLine* end = start->getParaEnd();
  int32_t budget = kMaxLines;
  for (KwpLine* l = start; l != nullptr && budget-- > 0; l = l->nextInFlow()) {
    s.lineIndexes.push_back(l->m_nParaIndex);
    if (l == end) break;
  }
  return s;
}

void applyState(KwpLine* start, const KwpUndoParaState& s) {
  KwpLine* end = start->getParaEnd();
  std::vector<KwpLine*> lines;
  int32_t budget = kMaxLines;
  for (KwpLine* l = start; l != nullptr && budget-- > 0; l = l->nextInFlow()) {
    lines.push_back(l);
    if (l == end) break;
  }
  // Saved indexes match lines one to one only while the counts agree. With {7, 7, 9} saved, three
  // lines get 7, 7 and 9, but a paragraph now wrapped into two gets 7 on both.
  const bool perLine = lines.size() == s.lineIndexes.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    KwpLine* l = lines[i];
    l->m_nParaIndex = s.lineIndexes.empty() ? l->m_nParaIndex : s.lineIndexes[perLine ? i : 0];
    l->m_nParaStyleId = s.styleId;
    l->m_nNumberingId = s.listId;
    // The lower four bits belong to the line and stay: flags 0x25 with level 3 become 0x35.
    l->m_nFlags2 = static_cast<uint8_t>((l->m_nFlags2 & 0x0F) | (s.level << 4));
    l->m_nListNumber = s.number;
    l->m_bListRestart = s.restart;
    KwpLineState::setPending(l, true);
  }
}

bool resolve(KwpDoc* doc, const KwpUndoItem& item, KwpTextPos* out) {
  return item.isSet() && item.resolve(doc, out, 0) != 0 && out->line != nullptr;
}

void relayout(KwpDoc* doc, KwpLine* line) {
  if (line == nullptr) return;
  // Goes back to the paragraph's first line, and does nothing for a line that no list owns.
  KwpLine* from = line->getParaStart();
  if (from != nullptr && from->m_pOwner != nullptr) KwpLayout::relayoutFrom(doc, from);
}

// The number of saved indexes, not an end position, sets how far the swap runs. Five indexes from
// offset 3 of a six-cell line take cells 3 to 5 there and two on the next line, so the caret ends
// at offset 2 of that line.
int32_t exchangeCharFormat(KwpDoc* doc, KwpUndoCharFormat* r) {
  KwpTextPos at;
  if (!resolve(doc, r->start, &at)) return 0;
  size_t k = 0;
  KwpLine* last = at.line;
  int32_t lastIndex = at.offset;
  forEachCell(at.line, at.offset, [&](KwpLine* l, int32_t i) {
    if (k >= r->indexes.size()) return false;
    KwpChar* c = l->getAt(i);
    std::swap(c->propIndex, r->indexes[k++]);
    KwpLineState::setPending(l, true);
    last = l;
    lastIndex = i + 1;
    return true;
  });
  if (k != r->indexes.size()) return 0;
  relayout(doc, at.line);
  KwpCaret& caret = doc->m_caret;
  if (last != nullptr && last->m_pOwner != nullptr && at.line->m_pOwner != nullptr && k > 0) {
    // Offsets are clamped because the layout just run may have left these lines with fewer cells.
    caret.setLine(last, std::min(lastIndex, last->getCount()), kKwpCaretText, false, false);
    caret.setSelection(at.line, std::min(at.offset, at.line->getCount()), -1);
    caret.mode = kKwpCaretText;
  }
  return 1;
}

int32_t exchangeTypingProps(KwpDoc* doc, KwpUndoTypingProps* r) {
  KwpCaret& caret = doc->m_caret;
  KwpTextPos at;
  // A position that no longer resolves does not fail the step: the caret stays put and the
  // properties are still swapped.
  if (resolve(doc, r->position, &at)) {
    caret.setLine(at.line, std::min(at.offset, at.line->getCount()), kKwpCaretInsert, false, false);
  }
  // Read after the caret has moved, so the record keeps what the caret holds at that place.
  KwpCharProps present = caret.props;
  caret.props = r->props;
  r->props = present;
  return 1;
}

int32_t exchangeParaFormat(KwpDoc* doc, KwpUndoParaFormat* r) {
  KwpTextPos at;
  if (!resolve(doc, r->start, &at)) return 0;
  KwpLine* first = at.line->getParaStart();
  KwpLine* p = first;
  for (KwpUndoParaState& saved : r->paragraphs) {
    if (p == nullptr) return 0;
    // The present state and the next paragraph are both taken before the saved state is written
    // over the lines.
    KwpUndoParaState present = stateOf(p);
    KwpLine* next = p->getParaEnd()->nextInFlow();
    applyState(p, saved);
    saved = std::move(present);
    p = next;
  }
  // Layout runs once, after the walk, so no line is laid out while p and next still point into the
  // flow.
  relayout(doc, first);
  return 1;
}

int32_t exchangeLetterCase(KwpDoc* doc, KwpUndoRangeBuffer* r) {
  KwpTextPos at;
  if (!resolve(doc, r->start, &at)) return 0;
  size_t k = 0;
  forEachCell(at.line, at.offset, [&](KwpLine* l, int32_t i) {
    if (k >= r->codes.size()) return false;
    KwpChar* c = l->getAt(i);
    // Other cells are passed over without using up a code: on "a1b", codes {A, B} go to the first
    // and third cells. A case change leaves a letter a letter, so the opposite direction meets the
    // same cells.
    if (!isLetter(*c)) return true;
    std::swap(c->code, r->codes[k++]);
    KwpLineState::setPending(l, true);
    return true;
  });
  if (k != r->codes.size()) return 0;
  relayout(doc, at.line);
  return 1;
}

// The item stores a paragraph and an offset within it instead of the line pointer, so the place
// can be found after lines wrap differently.
bool initAt(KwpDoc* doc, KwpUndoItem* item, KwpLine* line, int32_t index) {
  return line != nullptr && item->init(doc, line->ownerFrame(), line, index) != 0;
}

}  // namespace

namespace KwpUndoFormat {

bool recordingOff() {
  const KwpEnvState* env = KwpEnvState::current();
  // Without an environment, recording counts as on.
  return env != nullptr && env->m_bUndoOff != 0;
}

bool recordCharFormat(KwpDoc* doc, KwpLine* startLine, int32_t startIndex, KwpLine* endLine,
                      int32_t endIndex) {
  if (doc == nullptr || startLine == nullptr || endLine == nullptr || recordingOff()) return false;
  KwpUndoCharFormat* r = make<KwpUndoCharFormat>();
  if (r == nullptr) return false;
  if (!initAt(doc, &r->start, startLine, startIndex)) {
    delete r;
    return false;
  }
  bool ok = true;
  forEachCell(startLine, startIndex, [&](KwpLine* l, int32_t i) {
    if (l == endLine && i >= endIndex) return false;
    try {
      r->indexes.push_back(l->getAt(i)->propIndex);
    } catch (const std::bad_alloc&) {
      // The failure is noted and the walk stopped, so that a half-filled record is dropped below,
      // not recorded.
      ok = false;
      return false;
    }
    return true;
  });
  if (!ok || r->indexes.empty()) {
    delete r;
    return false;
  }
  // From here the manager owns r and deletes it itself if no entry can be made, so r must not be
  // touched after the call.
  return doc->m_undo.record(kKwpUndoCharFormat, r);
}

bool recordTypingProps(KwpDoc* doc) {
  if (doc == nullptr || recordingOff()) return false;
  KwpUndoTypingProps* r = make<KwpUndoTypingProps>();
  if (r == nullptr) return false;
  const KwpCaret& caret = doc->m_caret;
  // The result is ignored on purpose: without a position the properties can still be exchanged.
  initAt(doc, &r->position, caret.caretLine, caret.caretOffset);
  r->props = caret.props;
  return doc->m_undo.record(kKwpUndoTypingProps, r);
}

bool recordParaFormat(KwpDoc* doc, KwpLine* firstLine, KwpLine* lastLine) {
  if (doc == nullptr || firstLine == nullptr || recordingOff()) return false;
  KwpUndoParaFormat* r = make<KwpUndoParaFormat>();
  if (r == nullptr) return false;
  KwpLine* first = firstLine->getParaStart();
  // Both ends widen to whole paragraphs; a null lastLine means the paragraph of firstLine alone.
  KwpLine* lastEnd = (lastLine != nullptr ? lastLine : firstLine)->getParaEnd();
  if (!initAt(doc, &r->start, first, 0)) {
    delete r;
    return false;
  }
  int32_t budget = kMaxLines;
  try {
    for (KwpLine* p = first; p != nullptr && budget-- > 0;) {
      r->paragraphs.push_back(stateOf(p));
      KwpLine* end = p->getParaEnd();
      if (end == lastEnd || end == nullptr) break;
      p = end->nextInFlow();
    }
  } catch (const std::bad_alloc&) {
    delete r;
    return false;
  }
  return doc->m_undo.record(kKwpUndoParaFormat, r);
}

bool recordLetterCase(KwpDoc* doc, KwpLine* startLine, int32_t startIndex, KwpLine* endLine,
                      int32_t endIndex, const uint16_t* codes, int32_t count) {
  if (doc == nullptr || codes == nullptr || count <= 0 || recordingOff()) return false;
  KwpUndoRangeBuffer* r = make<KwpUndoRangeBuffer>();
  if (r == nullptr) return false;
  if (!initAt(doc, &r->start, startLine, startIndex) || !initAt(doc, &r->end, endLine, endIndex)) {
    delete r;
    return false;
  }
  try {
    // Copied, so the caller keeps its array. The codes must follow the letters from the start
    // position in order, since the exchange pairs them one by one.
    r->codes.assign(codes, codes + count);
  } catch (const std::bad_alloc&) {
    delete r;
    return false;
  }
  return doc->m_undo.record(kKwpUndoLetterCase, r);
}

}  // namespace KwpUndoFormat

// The direction is not needed, as each exchange is its own inverse. The kind must match the
// record's class, because the casts below check nothing.
int32_t KwpUndoApplyFormat(KwpDoc* doc, int32_t kind, KwpObject* record, bool /*redo*/) {
  if (doc == nullptr || record == nullptr) return 0;
  switch (kind) {
    case kKwpUndoCharFormat:
      return exchangeCharFormat(doc, static_cast<KwpUndoCharFormat*>(record));
    case kKwpUndoTypingProps:
      return exchangeTypingProps(doc, static_cast<KwpUndoTypingProps*>(record));
    case kKwpUndoParaFormat:
      return exchangeParaFormat(doc, static_cast<KwpUndoParaFormat*>(record));
    case kKwpUndoLetterCase:
      return exchangeLetterCase(doc, static_cast<KwpUndoRangeBuffer*>(record));
    default:
      return 0;
  }
}

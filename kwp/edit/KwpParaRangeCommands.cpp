// Range commands: selecting a unit of text (the document, a frame, the
// paragraphs, the word, a memo), counting letters, changing letter case
// with an undo step, marking style ids and applying a named style.
#include <algorithm>
#include <optional>
#include <vector>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharChange.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/styles/KwpParaChange.h"
#include "kwp/model/caret/KwpParaRange.h"
#include "kwp/model/styles/KwpStyle.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "kwp/model/styles/KwpStyleSheet.h"
#include "kwp/model/undo/KwpUndoFormat.h"
#include "kwp/model/undo/KwpUndoManager.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/layout/KwpTextPositions.h"
#include "kwp/model/caret/KwpView.h"

namespace {

// Bounds every walk over lines or cells, so that a chain of lines that never ends cannot hang a
// command.
constexpr int32_t kMaxSteps = 1 << 22;
// countLetters stops here and answers 0, so up to 100000 letters can be changed in one command and
// a longer range is declined.
constexpr int32_t kCountLimit = 100001;

// A field cell counts as text only with flag bit 0x04 set.
bool isTextCell(const KwpChar* c) {
  if (c == nullptr) return false;
  const uint8_t kind = c->getKind();
  return kind == kKwpCharText || (kind == kKwpCharField && (c->getFlags() & 0x04) != 0);
}

bool isAsciiLetter(uint16_t u) { return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'); }
// Upper and lower case lie 32 apart in ASCII. Every other code, Hangul included, comes back
// unchanged.
uint16_t toUpper(uint16_t u) { return u >= 'a' && u <= 'z' ? static_cast<uint16_t>(u - 32) : u; }
uint16_t toLower(uint16_t u) { return u >= 'A' && u <= 'Z' ? static_cast<uint16_t>(u + 32) : u; }

bool isTextFrame(const KwpFrame* f) {
  if (f == nullptr) return false;
  const uint8_t t = f->m_nType;
  return t == kKwpFrameBody || t == kKwpFrameTextBox || t == kKwpFrameCell || t == kKwpFrameNotes ||
         t == kKwpFrameHeader || t == kKwpFrameFooter;
}

// The cells of a range in order: visit(line, index) for each.
template <class Visit>
void forEachCell(const KwpTextPos& from, const KwpTextPos& to, Visit visit) {
  // The end is exclusive, and the ends must be in text order, or the walk runs on to the end of
  // the flow. Callers put their ends through ordered() or build them in order.
  int32_t budget = kMaxSteps;
  for (KwpLine* l = from.line; l != nullptr && budget-- > 0; l = l->nextInFlow()) {
    const int32_t a = l == from.line ? from.offset : 0;
    // The cell count is taken once per line, so a visitor may change cells but must not add or
    // remove any.
    const int32_t b = l == to.line ? std::min(to.offset, l->getCount()) : l->getCount();
    for (int32_t i = a; i < b; ++i) {
      if (!visit(l, i)) return;
    }
    if (l == to.line) return;
  }
}

// The range in text order.
void ordered(const KwpParaRange& r, KwpTextPos* a, KwpTextPos* b) {
  // orderPositions works in place through pointers, so it is given local copies and the range
  // itself keeps its direction.
  KwpLine* al = r.start.line;
  int32_t ai = r.start.offset;
  KwpLine* bl = r.end.line;
  int32_t bi = r.end.offset;
  KwpLayout::orderPositions(&al, &ai, &bl, &bi, nullptr, nullptr);
  a->set(al, ai);
  b->set(bl, bi);
}

}  // namespace

// ---- steps ----

int32_t KwpTextPos::toParagraphStart() {
  if (!isValid()) return 0;
  KwpLine* l = line;
  int32_t budget = kMaxSteps;
  // If the flow begins before a line that starts a paragraph is found, the result is 0 and the
  // position stays where it was.
  while (!l->isParaStart()) {
    KwpLine* p = l->prevInFlow();
    if (p == nullptr || budget-- <= 0) return 0;
    l = p;
  }
  set(l, 0);
  return 1;
}

// The position ends on the last cell, not after it: a last line of 8 cells gives offset 7, so a
// range with an exclusive end leaves that cell out. An empty line gives 0. Unlike
// toParagraphStart, a flow that ends early is accepted at the last line reached.
int32_t KwpTextPos::toParagraphEnd() {
  if (!isValid()) return 0;
  KwpLine* l = line;
  int32_t budget = kMaxSteps;
  while (!l->isParaEnd()) {
    KwpLine* n = l->nextInFlow();
    if (n == nullptr || budget-- <= 0) break;
    l = n;
  }
  set(l, std::max(l->getCount() - 1, 0));
  return 1;
}

int32_t KwpTextPos::toFrameStart(KwpFrame* frame) {
  KwpFrame* f = frame != nullptr ? frame : (line != nullptr ? line->ownerFrame() : nullptr);
  if (!isTextFrame(f)) return 0;
  KwpLine* first = KwpFrame::firstLine(f);
  if (first == nullptr) return 0;
  set(first, 0);
  return 1;
}

int32_t KwpTextPos::toWordStart() {
  if (!isValid()) return 0;
  for (int32_t n = 0; n < kMaxSteps; ++n) {
    if (offset == 0) break;  // lines of a paragraph: a word that wraps starts on its own line
    const KwpChar* c = line->getAt(offset - 1);
    // A word goes on for as long as isTextKind(false) answers false. The first cell for which it
    // answers true stays outside the word, and toWordEnd uses the same test.
    if (c == nullptr || c->isTextKind(false)) break;
    --offset;
  }
  return 1;
}

int32_t KwpTextPos::toWordEnd() {
  if (!isValid()) return 0;
  for (int32_t n = 0; n < kMaxSteps; ++n) {
    const KwpChar* c = line->getAt(offset);
    // No cell at the offset means the end of the line was reached. A word may run on into the next
    // line of the same paragraph, but not past the paragraph's end or into an empty line.
    if (c == nullptr) {
      // Into the next line of the paragraph.
      KwpLine* next = line->isParaEnd() ? nullptr : line->nextInFlow();
      if (next == nullptr || next->getCount() == 0) break;
      set(next, 0);
      continue;
    }
    if (c->isTextKind(false)) break;
    ++offset;
  }
  return 1;
}

namespace {

bool isMarkerWith(const KwpChar* c, uint8_t value) {
  if (c == nullptr) return false;
  const bool marker = c->getKind() == kKwpCharMark;
  // A nonzero value asks for a mark with exactly those flags. Zero is far wider: any cell that is
  // not a mark matches, and so does a mark without flags.
  return value != 0 ? marker && c->getFlags() == value : !marker || c->getFlags() == 0;
}

bool isTextCharacter(const KwpChar* c) {
  return c->getKind() == kKwpCharText || (c->getKind() == kKwpCharField && (c->getFlags() & 0x04) != 0);
}

// Whether a cell matches kind, flags and code (255, 255, 65535: any).
bool cellMatches(const KwpChar* c, uint8_t kind, uint8_t flags, uint16_t code, bool negate,
                 bool forward) {
  if (c == nullptr) return false;
  const uint8_t k = c->getKind();
  const uint8_t f = c->getFlags();
  // Kind and flags match when each is equal or a wildcard, or when the kind is equal and at least
  // one flag bit is shared. Asking for flags 0x03 thus also finds a cell of that kind with flags
  // 0x01.
  if (!negate) {
    const bool kindAndFlags = ((kind == 255 || k == kind) && (flags == 255 || f == flags)) ||
                              (k == kind && (f & flags) != 0);
    if (!kindAndFlags || (code != 65535 && c->code != code)) return false;
    // Other cells keep ids or different data in the code, as memo anchors do, so a search by code
    // alone accepts text cells only.
    return !(kind == 255 && code != 65535 && flags == 255) || isTextCharacter(c);
  }
  // Negated, every criterion given must differ, so a cell of the same kind with other flags does
  // not qualify. The line below adds an exception for forward searches with kind 4, where sharing
  // no flag bit is enough.
  bool kindAndFlags = (kind == 255 || k != kind) && (flags == 255 || f != flags);
  if (forward && kind == 4 && (f & flags) == 0) kindAndFlags = true;
  return kindAndFlags && (code == 65535 || c->code != code);
}

}  // namespace

// The position itself walks along, so when 0 is returned it may stand somewhere else. A caller
// that needs the old place must copy it first. On success it stands just after the marker.
int32_t KwpTextPos::skipPastMarker(uint8_t value) {
  if (!isValid()) return 0;
  for (int32_t n = 0; n < kMaxSteps; ++n) {
    const KwpChar* c = line->getAt(offset);
    if (c != nullptr && isMarkerWith(c, value)) {
      ++offset;
      return 1;
    }
    if (c != nullptr) {
      ++offset;
      continue;
    }
    if (moveNext(false) == 0) return 0;
    // A step onto a new line passes its first cell: look at it too.
    if (offset > 0 && isMarkerWith(line->getAt(offset - 1), value)) return 1;
  }
  return 0;
}

int32_t KwpTextPos::backToMarker(uint8_t value) {
  if (!isValid()) return 0;
  if (isMarkerWith(line->getAt(offset), value) && offset > 1) --offset;
  for (int32_t n = 0; n < kMaxSteps; ++n) {
    // The look backwards is done on a copy, so that this position moves only through movePrev.
    KwpTextPos probe = *this;
    const KwpChar* before = probe.charAround(1);
    if (before != nullptr && isMarkerWith(before, value)) return 1;
    if (movePrev(false) == 0) return 0;
  }
  return 0;
}

int32_t KwpTextPos::findMatchingForward(uint8_t kind, uint8_t flags, uint16_t code, bool negate) {
  if (!isValid()) return 0;
  // The search runs on a copy, and this position changes only on a hit, where it stands on the
  // matching cell.
  KwpTextPos p = *this;
  for (int32_t n = 0; n < kMaxSteps; ++n) {
    if (cellMatches(p.line->getAt(p.offset), kind, flags, code, negate, true)) {
      *this = p;
      return 1;
    }
    // Inside the line the offset goes up to the cell count, where no cell matches. Only from there
    // does moveNext cross to another line.
    if (p.offset < p.line->getCount()) {
      ++p.offset;
      continue;
    }
    if (p.moveNext(true) == 0) return 0;
    // The step may pass the first cell of a line: it is tested too.
    if (p.offset > 0 && cellMatches(p.line->getAt(p.offset - 1), kind, flags, code, negate, true)) {
      --p.offset;
      *this = p;
      return 1;
    }
  }
  return 0;
}

// On a hit the position stands just after the matching cell, where findMatchingForward stops on
// it. Without one it does not move.
int32_t KwpTextPos::findMatchingBackward(uint8_t kind, uint8_t flags, uint16_t code, bool negate) {
  if (!isValid()) return 0;
  KwpTextPos p = *this;
  for (int32_t n = 0; n < kMaxSteps; ++n) {
    if (p.offset > 0 && cellMatches(p.line->getAt(p.offset - 1), kind, flags, code, negate, false)) {
      *this = p;
      return 1;
    }
    // The line is remembered to tell a step within it from a step onto another line, which needs
    // the extra test below.
    KwpLine* from = p.line;
    if (p.movePrev(true) == 0) return 0;
    // A step onto another line stops before its last cell, which it passed:
    // that cell is tested as the one before the place after it.
    if (p.line != from && p.offset < p.line->getCount() &&
        cellMatches(p.line->getAt(p.offset), kind, flags, code, negate, false)) {
      ++p.offset;
      *this = p;
      return 1;
    }
  }
  return 0;
}

// ---- selections ----

bool KwpParaRange::selectAll(KwpDoc* doc) {
  if (start.setToDocStart(doc) == 0) return false;
  return end.setToDocEnd(doc) != 0;
}

bool KwpParaRange::selectFrame(KwpFrame* frame) {
  if (frame == nullptr && !isValid()) return false;
  // Both ends are worked out on copies, so a failure leaves the range as it was. With no frame
  // given, the frame of the start's line is taken.
  KwpTextPos s = start;
  if (s.toFrameStart(frame) == 0) return false;
  KwpTextPos e = s;
  if (e.setToFrameEnd(frame) == 0) return false;
  start = s;
  end = e;
  return true;
}

bool KwpParaRange::selectParagraphs() {
  if (!isValid()) return false;
  KwpTextPos a, b;
  // The range may run backwards. Ordering comes first so that the earlier end goes to its
  // paragraph's start and the later one to its paragraph's end.
  ordered(*this, &a, &b);
  if (a.toParagraphStart() == 0) return false;
  b.toParagraphEnd();
  start = a;
  end = b;
  return true;
}

bool KwpParaRange::selectWord() {
  if (!isValid()) return false;
  KwpTextPos a, b;
  // With both ends at one place this gives the word around it, which is how changeCase treats a
  // plain caret.
  ordered(*this, &a, &b);
  a.toWordStart();
  b.toWordEnd();
  start = a;
  end = b;
  return true;
}

bool KwpParaRange::selectMemo(int32_t id, bool withAnchors) {
  if (!isValid()) return false;
  KwpTextPos s = start;
  if (s.findMemoStart(id, withAnchors ? 1 : 0) == 0) return false;
  // The end is searched for from the start just found, and the range changes only if both are
  // found. The flag has opposite senses in the two calls: with anchors it is 1 for the start and 0
  // for the end.
  KwpTextPos e = s;
  if (e.findMemoEnd(id, withAnchors ? 0 : 1) == 0) return false;
  start = s;
  end = e;
  return true;
}

int32_t KwpParaRange::countLetters(bool anyKind, bool) const {
  if (state() != kRange) return 0;
  KwpTextPos a, b;
  ordered(*this, &a, &b);
  int32_t n = 0;
  forEachCell(a, b, [&](KwpLine* l, int32_t i) {
    const KwpChar* c = l->getAt(i);
    // With anyKind false this must accept the same cells as changeLetters, because changeCase
    // passes the count on as the limit and as the size of the undo data. The unnamed second
    // parameter has no effect.
    if (isAsciiLetter(c->code) && (anyKind || isTextCell(c))) ++n;
    return n < kCountLimit;
  });
  return n >= kCountLimit ? 0 : n;
}

int32_t KwpParaRange::countSteps() const {
  if (state() != kRange) return 0;
  KwpTextPos a, b;
  ordered(*this, &a, &b);
  int32_t n = 0;
  KwpTextPos p = a;
  // A step can jump over cells and pass the end without landing on it, so reaching or passing the
  // end's offset on its line stops the count too.
  while (n < kMaxSteps && !p.samePlace(b) && !(p.line == b.line && p.offset >= b.offset)) {
    if (p.moveNext(false) == kKwpStepNone) break;
    ++n;
  }
  return n;
}

bool KwpParaRange::isAllUpperCase() const {
  if (state() != kRange) return false;
  KwpTextPos a, b;
  ordered(*this, &a, &b);
  bool upper = true;
  forEachCell(a, b, [&](KwpLine* l, int32_t i) {
    const KwpChar* c = l->getAt(i);
    // Only the letters a to z count against the result, so a range of digits or Hangul alone is
    // reported as upper case.
    if (isTextCell(c) && c->code < 256 && c->code >= 'a' && c->code <= 'z') upper = false;
    return upper;
  });
  return upper;
}

bool KwpParaRange::plainSpecialChars() {
  if (state() != kRange) return false;
  KwpTextPos a, b;
  ordered(*this, &a, &b);
  forEachCell(a, b, [&](KwpLine* l, int32_t i) {
    KwpChar* c = l->getAt(i);
    if (c->getKind() == kKwpCharField && c->getFlags() != 0) c->setKindAndFlags(0, 0);
    return true;
  });
  return true;
}

void KwpParaRange::setCharStyleIds(KwpView* view, int32_t styleId) {
  KwpDoc* doc = view != nullptr ? view->doc() : nullptr;
  if (doc == nullptr || !isValid()) return;
  KwpTextPos a, b;
  ordered(*this, &a, &b);
  forEachCell(a, b, [&](KwpLine* l, int32_t i) {
    KwpChar* c = l->getAt(i);
    // Cells refer to their properties by index, and several may share a record. The change is made
    // on a copy that is looked up or added, and only this cell is pointed at it.
    KwpCharProps p = c->record();
    p.charStyleId = static_cast<uint16_t>(styleId);
    c->propIndex = doc->m_charProps.findOrAdd(p);
    return true;
  });
}

void KwpParaRange::setParagraphStyleIds(int32_t styleId) {
  if (!isValid()) return;
  KwpTextPos a, b;
  ordered(*this, &a, &b);
  int32_t budget = kMaxSteps;
  // The style id belongs to lines, so the offsets play no part and both end lines are marked in
  // full.
  for (KwpLine* l = a.line; l != nullptr && budget-- > 0; l = l->nextInFlow()) {
    l->m_nParaStyleId = styleId;
    if (l == b.line) break;
  }
}

// ---- letter case ----

namespace {

// A text position kept as paragraph offsets across a relayout, which may
// make the lines anew.
struct KeptPos {
  // The item must stay declared before ok: members are initialised in that order, and ok comes
  // from calling init on the item. Build a KeptPos before the lines can change and call get
  // afterwards.
  KwpUndoItem item;
  bool ok = false;
  KeptPos(KwpDoc* doc, KwpLine* line, int32_t offset)
      : ok(line != nullptr && item.init(doc, line->ownerFrame(), line, offset) != 0) {}
  bool get(KwpDoc* doc, KwpTextPos* out) const { return ok && item.resolve(doc, out, 0) != 0; }
};

// Changes the letters of the cells from a to b: mode 2 to upper case, any
// other mode to lower case; their former codes go to `old`.
void changeLetters(const KwpTextPos& a, const KwpTextPos& b, int32_t mode, int32_t limit,
                   std::vector<uint16_t>* old) {
  forEachCell(a, b, [&](KwpLine* l, int32_t i) {
    KwpChar* c = l->getAt(i);
    if (isAsciiLetter(c->code) && isTextCell(c)) {
      // Every letter is stored, even one already in the wanted case, so the codes line up with the
      // letters of the range. "aB" to upper case stores 'a' and 'B', though only 'a' changes.
      old->push_back(c->code);
      const uint16_t u = mode == 2 ? toUpper(c->code) : toLower(c->code);
      if (u != c->code) {
        c->code = u;
        // Only lines where a letter really changed are marked, and relayoutPendingLines in
        // applyCase then works from these marks.
        KwpLineState::setPending(l, true);
      }
    }
    return static_cast<int32_t>(old->size()) < limit;
  });
}

bool applyCase(KwpDoc* doc, const KwpTextPos& a, const KwpTextPos& b, int32_t mode, int32_t letters) {
  std::vector<uint16_t> old;
  try {
    // The memory is reserved before any letter changes. If that fails the text is still untouched,
    // and afterwards storing up to that many codes cannot run out of memory.
    old.reserve(static_cast<size_t>(letters));
  } catch (...) {
    return false;
  }
  changeLetters(a, b, mode, letters, &old);
  if (old.empty()) return false;
  // The step is recorded before the relayout, while the lines of a and b are still those that were
  // changed.
  if (!KwpUndoFormat::recordLetterCase(doc, a.line, a.offset, b.line, b.offset, old.data(),
                                      static_cast<int32_t>(old.size())) &&
      !KwpUndoFormat::recordingOff()) {
    // The text changed without a step the history could follow.
    doc->m_undo.resetUndoData();
  }
  KwpLayout::relayoutPendingLines(doc, a.line, 8);
  doc->setModified(true);
  return true;
}

}  // namespace

bool KwpParaRange::changeCase(KwpView* view, int32_t mode) {
  KwpDoc* doc = view != nullptr ? view->doc() : nullptr;
  KwpCaret* caret = doc != nullptr ? &doc->m_caret : nullptr;
  if (caret == nullptr) return false;
  // Whatever the range held before is replaced by the caret's selection.
  setFromSelection(caret);
  if (!isValid()) return false;
  // The mode is noted now because setting the caret again below changes it, and the last steps
  // depend on what it was.
  const uint8_t caretMode = caret->mode;
  if (caretMode == kKwpCaretInsert) selectWord();
  const int32_t n = countLetters(false, false);
  if (n < 1) return false;
  KwpTextPos a, b;
  ordered(*this, &a, &b);
  // The relayout after the change may make the lines anew: the range and
  // the caret are found again after it.
  const KeptPos keptStart(doc, start.line, start.offset), keptEnd(doc, end.line, end.offset),
      keptCaret(doc, caret->caretLine, caret->caretOffset);
  // If a position could not be kept, the command stops here, before any letter has been changed.
  if (!keptStart.ok || !keptEnd.ok || !keptCaret.ok || !applyCase(doc, a, b, mode, n)) return false;
  KwpTextPos at;
  // The letters have already changed at this point, so the answer is still true. The caret merely
  // loses its mode, because there is no sure place to put it.
  if (!keptStart.get(doc, &start) || !keptEnd.get(doc, &end) || !keptCaret.get(doc, &at)) {
    caret->setMode(kKwpCaretNone);
    return true;
  }
  // A selection is selected again over the same text. A plain caret returns to its own place and
  // not to the end of the word that was changed, with the offset limited to the cells of the line.
  if (caretMode == kKwpCaretText) {
    applyToCaret(caret);
  } else {
    caret->setLine(at.line, std::min(at.offset, at.line->getCount()), kKwpCaretInsert, true, false);
  }
  if (KwpFrame* f = caret->currentFrame()) f->setViewBit4(true, false);
  if (caretMode == kKwpCaretInsert) caret->syncToView();
  return true;
}

bool KwpParaRange::changeCaseOfFrame(KwpView* view, KwpFrame* frame, int32_t mode) {
  KwpDoc* doc = view != nullptr ? view->doc() : nullptr;
  KwpLine* first = frame != nullptr ? KwpFrame::firstLine(frame) : nullptr;
  KwpLine* last = frame != nullptr ? KwpFrame::lastLine(frame) : nullptr;
  if (doc == nullptr || first == nullptr || last == nullptr) return false;
  start.set(first, 0);
  // The end stands on the last cell, which the exclusive walk leaves out: a last line of 10 cells
  // gives offset 9.
  end.set(last, std::max(last->getCount() - 1, 0));
  const int32_t n = countLetters(false, false);
  if (n < 1) return false;
  if (!applyCase(doc, start, end, mode, n)) return false;
  frame->setViewBit4(true, false);
  return true;
}

// ---- style application ----

namespace {

// A character style T that applying `applied` re-applies: the applied style
// itself, or one whose parent's own parent is not the applied style.
bool reapplies(const KwpStyleSheet& sheet, const KwpStyle* t, int32_t applied) {
  if (t == nullptr) return false;
  if (t->id == applied) return true;
  const KwpStyle* parent = t->basedOn != 0 ? sheet.findById(t->basedOn) : nullptr;
  // Say style 12 is based on 10, and 10 on nothing (0). Applying 5 then re-applies 12, as 5
  // differs from 0. A style without a parent qualifies only if it is the applied one.
  return parent != nullptr && applied != parent->basedOn;
}

}  // namespace

// Marks the range with the style id if asked, then submits the resolved properties through the
// view. The submissions act on the caret's selection, so the range is put into the caret before
// each of them, and caret and range are restored at the end.
bool KwpParaRange::applyStyle(KwpView* view, int32_t styleId, bool markRange, bool keepSelection) {
  KwpDoc* doc = view != nullptr ? view->doc() : nullptr;
  if (doc == nullptr || !isValid()) return false;
  const KwpStyle* style = doc->m_styles.findById(styleId);
  if (style == nullptr) return false;
  KwpCaret& caret = doc->m_caret;
  KwpCharChange chars;
  KwpParaChange para;
  // The ends, kept as paragraph offsets: the submissions may make the lines
  // anew.
  std::optional<KeptPos> keptStart(std::in_place, doc, start.line, start.offset);
  // Both ends are optionals so that they can be built anew with emplace once list labels have been
  // removed.
  std::optional<KeptPos> keptEnd(std::in_place, doc, end.line, end.offset);
  const bool paragraphStyle = style->kindByte == 0;
  // Marking comes first because the paragraph branch below reads the style back from the start
  // line. Without the mark, the properties submitted there are those of the style the line already
  // has.
  if (markRange && state() != kInvalid) {
    if (paragraphStyle) {
      selectParagraphs();
      setParagraphStyleIds(styleId);
      end.copyLineOffset(start);
    } else {
      setCharStyleIds(view, styleId);
    }
  }
  if (!keepSelection) {
    setToDocStart(doc);
  } else {
    end.copyLineOffset(start);
  }
  // Whether the caret's paragraph starts with a list label (with a
  // selection the caret line's answer is the last one taken).
  const bool label = caret.caretLine != nullptr && caret.caretLine->paraStartsWithLabel();
  // Every change below is one undo step.
  KwpUndoBatchScope step(&doc->m_undo);
  // Noted before applyToCaret and the submissions change the caret.
  const bool selection = caret.mode == kKwpCaretText;
  setFromSelection(&caret);
  if (!selection) start.copyLineOffset(end);
  if (!isValid()) return false;
  selectParagraphs();
  if (paragraphStyle) {
    const KwpStyle* named = start.line != nullptr ? doc->m_styles.findById(start.line->m_nParaStyleId) : nullptr;
    if (named == nullptr) return false;
    doc->m_styles.resolveCharProps(named, &chars);
    doc->m_styles.resolveParaProps(named, &para);
    // A paragraph without a label takes both character and paragraph properties. One with a label
    // takes only the character properties, so its paragraph settings are not overwritten here,
    // unless the style centres it (value 2 in the low four bits of align).
    if (!label) {
      applyToCaret(&caret);
      view->submitCharProps(chars.props, chars.mask, 0);
      view->submitParaProps(para, 0);
    } else if ((para.props.align & 0x0F) == 2) {
      // A centred list paragraph loses its label first.
      view->removeNumbering();
      view->removeBullets();
      // Removing the label may make the lines anew, so the range is read again from the caret and
      // the kept ends are taken afresh.
      setFromSelection(&caret);
      selectParagraphs();
      keptStart.emplace(doc, start.line, start.offset);
      keptEnd.emplace(doc, end.line, end.offset);
      applyToCaret(&caret);
      view->submitCharProps(chars.props, chars.mask, 0);
      view->submitParaProps(para, 0);
    } else {
      applyToCaret(&caret);
      view->submitCharProps(chars.props, chars.mask, 0);
    }
    // Flag 1 puts bullets on, 2 numbers, and 3 takes both off. Flags 1 and 2 do nothing without a
    // list. Where a list was changed, the former selection is not restored at the end.
    const KwpNumbering* list = style->numbering();
    if (style->flagByte == 1 && list != nullptr) {
      view->applyBullets(list, true);
      keepSelection = false;
    } else if (style->flagByte == 2 && list != nullptr) {
      // Numbers at the style's level.
      KwpLine* first = caret.caretLine != nullptr ? caret.caretLine->getParaStart() : nullptr;
      // The level goes into the upper four bits before applyNumbering is called, and the lower
      // four are kept: flags 0x05 with a level of 2 become 0x25.
      if (first != nullptr)
        first->m_nFlags2 = static_cast<uint8_t>((first->m_nFlags2 & 0x0F) | ((style->numberingByte & 15) << 4));
      view->applyNumbering(list, 0, false, true);
      keepSelection = false;
    } else if (style->flagByte == 3) {
      view->removeBullets();
      view->removeNumbering();
      keepSelection = false;
    }
    setFromSelection(&caret);
    start.copyLineOffset(end);
    applyToCaret(&caret);
    if (end.isValid()) KwpLayout::relayoutRange(doc, end.line, end.line, 0, true);
  } else {
    // Cells whose character style qualifies take it again, each as a
    // one-character change that carries the applied id.
    KwpTextPos at, last;
    ordered(*this, &at, &last);
    // The walk's end, kept across the submissions.
    const KeptPos keptLast(doc, last.line, last.offset);
    int32_t budget = kMaxSteps;
    while (at.isValid() && budget-- > 0 && !(at.line == last.line && at.offset >= last.offset)) {
      // Past the last cell the walk moves to the next line and checks the end again before it
      // reads a cell there.
      if (at.offset >= at.line->getCount()) {
        KwpLine* next = at.line->nextInFlow();
        if (next == nullptr) break;
        at.set(next, 0);
        continue;
      }
      KwpChar* c = at.line->getAt(at.offset);
      const KwpCharProps record = c->record();
      const KwpStyle* t = record.charStyleId != 0 ? doc->m_styles.findById(record.charStyleId) : nullptr;
      if (t != nullptr && reapplies(doc->m_styles, t, styleId)) {
        KwpCharChange change;
        // The properties are those of the cell's own style t, while the id stored is the applied
        // one. Bit 20 is set in the mask along with that id.
        doc->m_styles.resolveCharProps(t, &change);
        change.props.charStyleId = static_cast<uint16_t>(styleId);
        change.mask |= 1u << 20;
        KwpParaRange one;
        one.start = at;
        one.end.set(at.line, at.offset + 1);
        one.applyToCaret(&caret);
        view->submitCharProps(change.props, change.mask, 0);
        // The walk goes on from the caret's anchor.
        if (caret.anchorLine == nullptr || !keptLast.get(doc, &last)) break;
        at.set(caret.anchorLine, caret.anchorOffset);
      }
      ++at.offset;
    }
    end = at.isValid() ? at : end;
  }
  // The caret goes to the range's end.
  if (caret.mode == kKwpCaretText) caret.invalidateSelection();
  caret.setMode(kKwpCaretInsert);
  if (end.isValid()) caret.setLine(end.line, std::min(end.offset, end.line->getCount()), kKwpCaretInsert, true, false);
  KwpTextPos a, b;
  // The kept ends are resolved only now, after the last submission and relayout. An end that
  // cannot be found again keeps the value it has.
  if (keptStart->get(doc, &a)) start = a;
  if (keptEnd->get(doc, &b)) end = b;
  // With keepSelection still set, the caret gets the original range back. Otherwise it stays an
  // insertion point at the place set above.
  if (keepSelection && isValid()) applyToCaret(&caret);
  caret.clearMark();
  caret.syncToView();
  return true;
}

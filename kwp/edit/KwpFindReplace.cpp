#include "kwp/edit/KwpFindReplace.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/text/KrCharType.h"
#include "common/text/KrCodePage.h"
#include "font/KrVietText.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/base/KwpTimeSlice.h"
#include "kwp/model/undo/KwpUndoFormat.h"
#include "kwp/layout/KwpFrameOrder.h"
#include "kwp/layout/KwpFrameSearch.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpRelayout.h"
#include "kwp/layout/KwpTableCode.h"
#include "kwp/layout/KwpTextPositions.h"
#include "kwp/model/caret/KwpView.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

// A walk over a hostile document never takes more line steps than this.
constexpr int64_t kMaxLineSteps = int64_t{1} << 26;

bool isCombiningMark(uint16_t u) { return u >= 0x0300 && u <= 0x036F; }

// KrToLowerW with its ASCII part inline: the search folds every cell it
// passes.
inline uint16_t foldCode(uint16_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? static_cast<uint16_t>(c + 32) : c;
  return KrToLowerW(c);
}

// A text character: kind 0, or a field cell that carries text.
bool isTextCell(const KwpChar* c) {
  if (c == nullptr) return false;
  const KwpCharProps& r = c->record();
  return r.kind == kKwpCharText || (r.kind == kKwpCharField && (r.kindFlags & 0x04) != 0);
}

// A cell a pattern may match: a text character (kind 0, not a numbering
// label) or a field cell that carries text.
bool isMatchableCell(const KwpChar* c) {
  if (c == nullptr) return false;
  const KwpCharProps& r = c->record();
  if (r.kind == kKwpCharText) return r.kindFlags != 8;
  return r.kind == kKwpCharField && (r.kindFlags & 0x04) != 0;
}

// The next line of the ring that holds cells (an edit may leave empty
// lines until layout removes them), or null.
KwpLine* nextLine(const KwpLine* line) {
  if (line == nullptr || line->m_pOwner == nullptr) return nullptr;
  KwpLine* n = line->m_pOwner->next(const_cast<KwpLine*>(line));
  for (int32_t skip = 0; n != nullptr && n->getCount() == 0 && skip < 4096; ++skip) {
    n = n->m_pOwner != nullptr ? n->m_pOwner->next(n) : nullptr;
  }
  return n != nullptr && n->getCount() > 0 ? n : nullptr;
}

KwpLine* prevLine(const KwpLine* line) {
  if (line == nullptr || line->m_pOwner == nullptr) return nullptr;
  KwpLine* p = line->m_pOwner->prev(const_cast<KwpLine*>(line));
  for (int32_t skip = 0; p != nullptr && p->getCount() == 0 && skip < 4096; ++skip) {
    p = p->m_pOwner != nullptr ? p->m_pOwner->prev(p) : nullptr;
  }
  return p != nullptr && p->getCount() > 0 ? p : nullptr;
}

// The cells from one place to another along the ring.
int32_t cellsBetween(const KwpTextPos& from, const KwpTextPos& to) {
  if (from.line == to.line) return to.offset - from.offset;
  int32_t n = from.line->getCount() - from.offset;
  int64_t budget = kMaxLineSteps;
  for (KwpLine* l = nextLine(from.line); l != nullptr && budget-- > 0; l = nextLine(l)) {
    if (l == to.line) return n + to.offset;
    n += l->getCount();
  }
  return -1;
}


// A cell position of a line ring: the cells follow each other across the
// ends of lines (not into other frames).
struct Cursor {
  KwpLine* line;
  int32_t index;

  const KwpChar* cell() const { return line != nullptr ? line->getAt(index) : nullptr; }
  bool forward() {
    if (line == nullptr) return false;
    if (++index < line->getCount()) return true;
    line = nextLine(line);
    index = 0;
    return line != nullptr;
  }
  bool backward() {
    if (line == nullptr) return false;
    if (--index >= 0) return true;
    line = prevLine(line);
    index = line != nullptr ? line->getCount() - 1 : 0;
    return line != nullptr;
  }
  // The cell after this one in the same line only.
  const KwpChar* nextInLine() const {
    return line != nullptr && index + 1 < line->getCount() ? line->getAt(index + 1) : nullptr;
  }
};

// The frame an object cell anchors, when the search goes through its text
// at the anchor: tables and inline frames. Floating text boxes come after
// the body text instead.
KwpFrame* frameToEnter(KwpDoc* doc, const KwpChar* c) {
  if (doc == nullptr) return nullptr;
  KwpFrame* f = doc->findFrameById(c->code);
  if (f == nullptr) return nullptr;
  if (f->m_nType == kKwpFrameTable) return f;
  if (f->m_nType == kKwpFrameTextBox && f->isInline()) return f;
  return nullptr;
}

// Where the search goes on after the text of a frame it entered at its
// anchor: a cell's next cell in the same table (or the same part of a table
// split over pages), and after the last one, or after an inline text box,
// the place after the anchor in the text around. False for other frames.
bool leaveEntered(KwpFrame* frame, KwpTextPos* at) {
  KwpFrame* outer = nullptr;
  if (frame->m_nType == kKwpFrameCell) {
    KwpTableCode& tables = KwpTableCode::current();
    int32_t cells = 0;
    for (KwpFrame* c = tables.nextCellFrame(frame); c != nullptr && cells < (1 << 20);
         c = tables.nextCellFrame(c), ++cells) {
      KwpLine* first = KwpFrameOrder::firstLineInside(c, true);
      if (first != nullptr && first->ownerFrame() != frame) {
        at->set(first, 0);
        return true;
      }
    }
    outer = tables.tableFrameOf(frame);
  } else if (frame->m_nType == kKwpFrameTextBox && frame->isInline()) {
    outer = frame;
  }
  KwpTextPos anchor;
  if (outer == nullptr || anchor.setToFrameAnchor(outer) == 0 || !anchor.isValid()) return false;
  at->set(anchor.line, anchor.offset + 1);
  return true;
}

void copyUtf16(uint16_t* to, const uint16_t* from, int32_t length, int32_t* outLength) {
  const int32_t n = from == nullptr ? 0 : std::clamp(length, 0, KwpFindReplace::kMaxPattern);
  if (n > 0) std::memcpy(to, from, static_cast<size_t>(n) * sizeof(uint16_t));
  to[n] = 0;
  *outLength = n;
}

KwpCharProps formatFromHost(uint32_t f) {
  KwpCharProps p;
  uint16_t s = 0;
  if (f & 0x20) s |= kKwpStyleBold;
  if (f & 0x40) s |= kKwpStyleItalic;
  if (f & 0x80) s |= kKwpStyleUnderline;
  if (f & 0x1000) s |= kKwpStyleSubscript;
  if (f & 0x2000) s |= kKwpStyleSuperscript;
  if (f & 0x100) s |= kKwpStyleStrike;
  if (f & 0x200) s |= kKwpStyleOutline;
  if (f & 0x10000) s |= kKwpStyleEmbossed;
  if (f & 0x20000) s |= kKwpStyleEngraved;
  p.style = s;
  p.strikeKind = 0;
  return p;
}

// Gives the engine's turn back when the time slice is spent. The host may
// lay text out meanwhile, which rebuilds lines: the place is kept free of
// line addresses across the yield and found again after it (cleared when
// it no longer resolves). Saving and finding the place walk the text from
// its start, so they are done only when the turn is really given on:
// true then.
bool yieldKeeping(KwpDoc* doc, KwpTextPos* pos) {
  if (!KrContainerTimeSpent()) return false;
  KwpUndoItem item;
  const bool kept = pos->line != nullptr && item.init(doc, pos->line->ownerFrame(), pos->line, pos->offset) != 0;
  KrContainerTimeCheck();
  KwpTextPos found;
  if (kept && item.resolve(doc, &found, 0) != 0) {
    *pos = found;
  } else {
    pos->clear();
  }
  return true;
}

}  // namespace

KwpFindReplace::KwpFindReplace() {
  std::memset(findText8, 0, sizeof findText8);
  std::memset(replaceText8, 0, sizeof replaceText8);
  pad[0] = pad[1] = 0;
  findText[0] = 0;
  replaceText[0] = 0;
  reset();
}

KwpFindReplace::~KwpFindReplace() = default;

void KwpFindReplace::reset() {
  findText[0] = 0;
  replaceText[0] = 0;
  findName = KrString();
  replaceName = KrString();
  findLength = replaceLength = 0;
  wrapped = 0;
  searchMode = 0;
  progressStep = 0;
  lastWord = 0;
  stopPos.clear();
  wholeWord = matchCase = backward = replacingAll = matchSelected = spare = 0;
  findFormat.reset();
  replaceFormat.reset();
  findFormatMask = replaceFormatMask = 0;
  m_startMark.clear();
  m_currentMark.clear();
  range.clear();
}

void KwpFindReplace::setFindText(const uint16_t* text, int32_t length) {
  copyUtf16(findText, text, length, &findLength);
}

void KwpFindReplace::setReplaceText(const uint16_t* text, int32_t length) {
  copyUtf16(replaceText, text, length, &replaceLength);
}

void KwpFindReplace::setFindFormat(uint32_t hostFlags) {
  findFormat = formatFromHost(hostFlags);
  findFormatMask = hostFlags;
}

void KwpFindReplace::setReplaceFormat(uint32_t hostFlags) {
  replaceFormat = formatFromHost(hostFlags);
  replaceFormatMask = hostFlags;
}

void KwpFindReplace::resetAndDeselect(KwpDoc* doc) {
  reset();
  if (doc != nullptr && doc->m_caret.mode == kKwpCaretText) {
    doc->m_caret.setLine(doc->m_caret.caretLine, doc->m_caret.caretOffset, kKwpCaretInsert, true,
                         false);
  }
}

namespace {

// The first line of the first text frame (a text box, cell, header or
// footer, or a table's first cell) on the view's current page.
KwpLine* firstTextOfShownPage(KwpDoc* doc) {
  const KwpPage* page = doc->getPageAt(doc->m_view.currentPage);
  if (page == nullptr) return nullptr;
  const KwpFrameList& ring = doc->m_floatFrames;
  for (KwpFrame* f = ring.first(); f != nullptr; f = ring.next(f)) {
    if (f->storedPage() != page) continue;
    const KwpFrame* text = f;
    if (f->m_nType == kKwpFrameTable) {
      const KwpCell* cell = f->table() != nullptr ? f->table()->firstCell() : nullptr;
      text = cell != nullptr ? cell->m_pFrame : nullptr;
    } else if (f->m_nType != kKwpFrameTextBox && f->m_nType != kKwpFrameCell &&
               f->m_nType != kKwpFrameHeader && f->m_nType != kKwpFrameFooter) {
      continue;
    }
    if (KwpLine* line = text != nullptr ? KwpFrame::firstLine(text) : nullptr) return line;
  }
  return nullptr;
}

}  // namespace

void KwpFindReplace::initFromCaret(KwpDoc* doc) {
  KwpCaret* caret = doc != nullptr ? &doc->m_caret : nullptr;
  if (caret != nullptr && (caret->mode == kKwpCaretInsert || caret->mode == kKwpCaretText)) {
    KwpParaRange sel;
    sel.setFromSelection(caret);
    const bool selection = caret->mode == kKwpCaretText && sel.state() == KwpParaRange::kRange;
    if (selection) {
      KwpLine* a = sel.start.line;
      int32_t ai = sel.start.offset;
      KwpLine* b = sel.end.line;
      int32_t bi = sel.end.offset;
      KwpLayout::orderPositions(&a, &ai, &b, &bi, nullptr, nullptr);
      sel.start.set(a, ai);
      sel.end.set(b, bi);
    }
    const bool sameAsMatch = matchSelected != 0 && range.isValid() &&
                             range.start.samePlace(sel.start) && range.end.samePlace(sel.end);
    range = sel;
    if (selection && findLength == 0) {
      uint16_t units[130] = {};
      const int32_t n = sel.getText(units, 130, 0, false, false);
      setFindText(units, n);
      matchSelected = 1;
    } else {
      matchSelected = selection && sameAsMatch ? 1 : 0;
    }
  } else {
    range.clear();
    // A slide document without a caret searches from the slide shown.
    KwpLine* first = doc != nullptr && doc->m_nViewKind == 3 ? firstTextOfShownPage(doc) : nullptr;
    if (first != nullptr) {
      range.setCollapsed(first, 0);
    } else {
      range.setToDocStart(doc);
    }
    matchSelected = 0;
  }
  searchOrigin = range.start;
}

bool KwpFindReplace::matchesForward(KwpLine* line, int32_t index, KwpTextPos* end) const {
  Cursor cur{line, index};
  int32_t k = 0;
  auto same = [this](uint16_t a, uint16_t b) {
    return a == b || (matchCase == 0 && foldCode(a) == foldCode(b));
  };
  // Inside one line, and away from combining marks, the codes are
  // compared first and each run of cells sharing a record is looked up
  // once; anything else takes the walk below.
  const int32_t n = line != nullptr ? line->getCount() : 0;
  if (index >= 0 && index + findLength < n) {
    const KwpChar* cells = line->getAt(index);
    int32_t matched = 0;
    while (matched < findLength && same(cells[matched].code, findText[matched]) &&
           !(matched + 1 < findLength && isCombiningMark(findText[matched + 1]))) {
      ++matched;
    }
    if (matched == findLength) {
      uint32_t looked = 0x10000;
      for (int32_t i = 0; i < findLength; ++i) {
        if (cells[i].propIndex == looked) continue;
        looked = cells[i].propIndex;
        if (!isMatchableCell(cells + i)) return false;
      }
      end->set(line, index + findLength);
      return true;
    }
  }
  // Each cell's code is compared before its record is looked at: most
  // candidates fail on their codes.
  while (k < findLength) {
    const KwpChar* c = cur.cell();
    if (c == nullptr) return false;
    const uint16_t u = findText[k];
    const uint16_t code = c->code;
    // The pattern's letter and combining mark against a precomposed letter.
    if (k + 1 < findLength && isCombiningMark(findText[k + 1])) {
      const uint16_t composed = ComposeVietnamese(u, 0, findText[k + 1]);
      if (composed != 0 && same(code, composed)) {
        if (!isMatchableCell(c)) return false;
        k += 2;
        if (!cur.forward() && k < findLength) return false;
        continue;
      }
    }
    if (same(code, u)) {
      if (!isMatchableCell(c)) return false;
      ++k;
      if (!cur.forward() && k < findLength) return false;
      continue;
    }
    // The text's letter and combining mark against a precomposed pattern letter.
    const KwpChar* mark = cur.nextInLine();
    if (mark != nullptr && isCombiningMark(mark->code)) {
      const uint16_t composed = ComposeVietnamese(code, 0, mark->code);
      if (composed != 0 && same(composed, u)) {
        if (!isMatchableCell(c)) return false;
        ++k;
        cur.forward();
        if (!cur.forward() && k < findLength) return false;
        continue;
      }
    }
    return false;
  }
  if (cur.line == nullptr) {
    // The match ended the ring: the place after the last cell.
    KwpLine* l = line;
    for (KwpLine* n = nextLine(l); n != nullptr; n = nextLine(n)) l = n;
    end->set(l, l->getCount());
  } else {
    end->set(cur.line, cur.index);
  }
  return true;
}

bool KwpFindReplace::matchesBackward(KwpLine* line, int32_t index, KwpTextPos* begin) const {
  // The cell before the place (line, index).
  Cursor cur{line, index};
  if (!cur.backward()) return false;
  for (int32_t k = findLength - 1; k >= 0; --k) {
    const KwpChar* c = cur.cell();
    if (!isMatchableCell(c)) return false;
    const uint16_t u = findText[k];
    if (!(c->code == u || (matchCase == 0 && foldCode(c->code) == foldCode(u)))) return false;
    if (k == 0) {
      begin->set(cur.line, cur.index);
      return true;
    }
    if (!cur.backward()) return false;
  }
  return false;
}

bool KwpFindReplace::wordBounded(const KwpTextPos& begin, const KwpTextPos& end) const {
  Cursor before{begin.line, begin.offset};
  if (before.backward()) {
    const KwpChar* c = before.cell();
    if (c != nullptr && !c->isWordBreak(false)) return false;
  }
  Cursor after{end.line, end.offset};
  if (after.line != nullptr && after.index >= after.line->getCount()) {
    after.line = nextLine(after.line);
    after.index = 0;
  }
  const KwpChar* c = after.cell();
  return c == nullptr || c->isWordBreak(false);
}

void KwpFindReplace::reportProgress(KwpDoc* doc, const KwpLine* line) {
  if ((searchMode != 2 && searchMode != 3) || doc == nullptr || line == nullptr || progressStep >= 15) return;
  const KwpFrame* owner = line->ownerFrame();
  const KwpPage* page = owner != nullptr ? owner->storedPage() : nullptr;
  const KwpPage* first = doc->getPageAt(1);
  if (page == nullptr || first == nullptr || first->m_size.height <= 0 || KwpLineState::unplaced(line)) return;
  // The document's height as its pages stacked; the line's top on it.
  const int64_t pageHeight = first->m_size.height;
  const int64_t height = pageHeight * std::max(doc->getPageCount(), 1);
  const int64_t step = height / 15;
  if (step <= 0) return;
  const int64_t top = pageHeight * (std::max(page->m_nPageNumber, 1) - 1) + owner->m_rect.top + line->m_nTop -
                      line->m_nExtentA;
  while (progressStep < 15 && top >= step * (progressStep + 1)) {
    ++progressStep;
    KwpAdvanceProgress(8);
  }
}

int32_t KwpFindReplace::searchForward(KwpDoc* doc, const KwpTextPos& from) {
  if (!from.isValid()) return 0;
  const uint16_t first = findText[0];
  const uint16_t firstLower = matchCase != 0 ? first : foldCode(first);
  // Candidates other than a plain first letter: the pattern opens with a
  // letter and its mark, or with a letter a base and mark may compose to.
  const bool composedFirst = findLength > 1 && isCombiningMark(findText[1]);
  const bool maybeComposite = first >= 0x00C0;
  // Without those, an ASCII first letter has at most two codes that may
  // start a match (no other letter folds to ASCII), and the lines without
  // objects are scanned for them alone.
  const bool twoCodes = !composedFirst && !maybeComposite && (matchCase != 0 || first < 0x80);
  const uint16_t codeA = firstLower;
  const uint16_t codeB = matchCase == 0 && codeA >= 'a' && codeA <= 'z' ? static_cast<uint16_t>(codeA - 32) : first;
  KwpTextPos pos = from;
  int32_t candidates = 0;
  int32_t sinceCheck = 0;
  bool leftBody = false;
  for (int64_t steps = 0; steps < kMaxLineSteps; ++steps) {
    KwpLine* l = pos.line;
    if (l == nullptr) return 0;
    KwpFrame* owner = l->ownerFrame();
    // Past the body's end come the floating text boxes; the body once more
    // means the search went round.
    if (owner != nullptr && owner->m_nType == kKwpFrameTextBox && !owner->isInline()) leftBody = true;
    if (leftBody && owner != nullptr && owner->m_nType == kKwpFrameBody) return 0;
    const int32_t n = l->getCount();
    const bool objects = l->mayHoldObjects();
    // A line's cells lie in one array.
    const KwpChar* cells = n > 0 ? l->getAt(0) : nullptr;
    // Neighbouring cells mostly share their record: its kind is looked up
    // once a run.
    uint32_t kindOf = 0x10000;
    uint8_t kind = 0;
    bool jumped = false;
    for (int32_t i = std::max(pos.offset, 0); i < n; ++i) {
      if (twoCodes && !objects) {
        while (i < n && cells[i].code != codeA && cells[i].code != codeB) ++i;
        if (i == n) break;
      }
      const KwpChar* c = cells + i;
      const uint16_t code = c->code;
      if (objects && c->propIndex != kindOf) {
        kindOf = c->propIndex;
        kind = c->getKind();
      }
      if (objects && kind == kKwpCharObject) {
        if (frameToEnter(doc, c) == nullptr) continue;
        KwpTextPos at;
        at.set(l, i);
        if (at.moveNext(true) == kKwpStepNone) return 0;
        if (at.line == l) continue;  // nothing to enter after all
        pos = at;
        jumped = true;
        break;
      }
      bool candidate = code == first || (matchCase == 0 && foldCode(code) == firstLower);
      if (!candidate && composedFirst) candidate = code >= 0x00C0;
      if (!candidate && maybeComposite && i + 1 < n) candidate = isCombiningMark(cells[i + 1].code);
      if (!candidate) continue;
      if (++candidates > kMaxCandidates) return 0;
      KwpTextPos end;
      if (!matchesForward(l, i, &end)) continue;
      KwpTextPos begin;
      begin.set(l, i);
      if (wholeWord != 0 && !wordBounded(begin, end)) continue;
      range.start = begin;
      range.end = end;
      matchSelected = 1;
      return 1;
    }
    if (jumped) continue;
    if (KwpLine* next = nextLine(l)) {
      reportProgress(doc, next);
      pos.set(next, 0);
      if ((++sinceCheck & 4095) == 0) yieldKeeping(doc, &pos);
      continue;
    }
    KwpTextPos at;
    if (owner != nullptr && leaveEntered(owner, &at)) {
      pos = at;
      continue;
    }
    at.set(l, n);
    if (at.moveNext(true) == kKwpStepNone || at.line == nullptr) return 0;
    if (owner != nullptr && owner->m_nType == kKwpFrameBody) leftBody = true;
    pos = at;
  }
  return 0;
}

int32_t KwpFindReplace::searchBackward(KwpDoc*, const KwpTextPos& from) {
  if (!from.isValid()) return 0;
  const uint16_t last = findText[findLength - 1];
  const uint16_t lastLower = matchCase != 0 ? last : foldCode(last);
  int32_t candidates = 0;
  // Places are tried from `from` back: the place after a candidate's last cell.
  Cursor cur{from.line, from.offset};
  int64_t steps = 0;
  while (steps++ < (int64_t{1} << 30)) {
    if (!cur.backward()) return 0;
    const KwpChar* c = cur.cell();
    if (c == nullptr) return 0;
    if (!(c->code == last || (matchCase == 0 && foldCode(c->code) == lastLower))) continue;
    if (++candidates > kMaxCandidates) return 0;
    KwpTextPos begin;
    if (!matchesBackward(cur.line, cur.index + 1, &begin)) continue;
    KwpTextPos end;
    end.set(cur.line, cur.index + 1);
    if (wholeWord != 0 && !wordBounded(begin, end)) continue;
    range.start = begin;
    range.end = end;
    matchSelected = 1;
    return 1;
  }
  return 0;
}

int32_t KwpFindReplace::findNext(KwpDoc* doc) {
  if (doc == nullptr) doc = KwpDoc::current();
  if (!range.isValid()) initFromCaret(doc);
  if (findLength <= 0) return -1;
  if (!range.isValid()) return 0;
  // Past a selected match, or from the end of the range that lies in the
  // search direction.
  const KwpTextPos from = backward == 0 ? range.end : range.start;
  matchSelected = 0;
  return backward == 0 ? searchForward(doc, from) : searchBackward(doc, from);
}

int32_t KwpFindReplace::findNextFormat(KwpDoc* doc) {
  if (doc == nullptr) doc = KwpDoc::current();
  if (!range.isValid()) initFromCaret(doc);
  if (!range.isValid()) return 0;
  Cursor cur{backward == 0 ? range.end.line : range.start.line,
             backward == 0 ? range.end.offset : range.start.offset};
  matchSelected = 0;
  KwpCharProps wanted = findFormat;
  for (int64_t steps = 0; steps < kMaxLineSteps; ++steps) {
    if (backward != 0 ? !cur.backward() : false) return 0;
    const KwpChar* c = cur.cell();
    if (c == nullptr) return 0;
    if (isTextCell(c) && c->code != 10 && c->code != 11 && wanted.matchesFindFormat(c->record())) {
      range.start.set(cur.line, cur.index);
      range.end.set(cur.line, cur.index + 1);
      matchSelected = 1;
      return 1;
    }
    if (backward == 0 && !cur.forward()) return 0;
  }
  return 0;
}

// ---- the search run's start ----

void KwpFindReplace::noteRunStart(KwpDoc* doc) {
  if (!range.start.isValid()) return;
  m_startMark.init(doc, range.start.line->ownerFrame(), range.start.line, range.start.offset);
}

bool KwpFindReplace::reachedRunStart(KwpDoc* doc) {
  if (wrapped == 0 || !m_startMark.isSet() || !range.start.isValid()) return false;
  if (m_currentMark.init(doc, range.start.line->ownerFrame(), range.start.line,
                         range.start.offset) == 0) {
    return false;
  }
  const KwpUndoItem& s = m_startMark;
  const KwpUndoItem& c = m_currentMark;
  const bool sameText = s.frameType == c.frameType && s.frameId == c.frameId &&
                        (s.frameType == kKwpFrameBody || s.pageNumber == c.pageNumber);
  if (sameText) {
    // Backwards a wrapped search reaches the start from beyond it.
    if (backward == 0) {
      return c.lineIndex > s.lineIndex || (c.lineIndex == s.lineIndex && c.charOffset >= s.charOffset);
    }
    return c.lineIndex < s.lineIndex || (c.lineIndex == s.lineIndex && c.charOffset <= s.charOffset);
  }
  // Another text: the order of the two places decides.
  KwpTextPos start;
  if (s.resolve(doc, &start, 0) == 0) return false;
  const int32_t before = KwpLayout::comparePositions(start.line, start.offset, range.start.line,
                                                     range.start.offset);
  return backward == 0 ? before != 0 : before == 0;
}

void KwpFindReplace::shiftRunStart(const KwpUndoItem& at, int32_t delta) {
  if (delta == 0 || !m_startMark.isSet()) return;
  KwpUndoItem& s = m_startMark;
  if (at.frameType == s.frameType && at.frameId == s.frameId && at.lineIndex == s.lineIndex &&
      at.charOffset < s.charOffset) {
    s.charOffset = std::max(at.charOffset, s.charOffset + delta);
  }
}

// ---- commands ----

int32_t KwpFindReplace::findCommand(KwpView* view, bool formatOnly, bool keepSelection) {
  KwpDoc* doc = view != nullptr ? view->doc() : KwpDoc::current();
  if (doc == nullptr) return 2;
  KwpCaret& caret = doc->m_caret;
  initFromCaret(doc);
  if (caret.mode == kKwpCaretNone) {
    m_startMark.clear();
    wrapped = 0;
  }
  if (replacingAll == 0) {
    caret.clearMark();
    // The match shown so far loses its highlight.
    if (matchSelected != 0) range.invalidate(&doc->m_view);
  }
  auto search = [&]() { return formatOnly ? findNextFormat(doc) : findNext(doc); };
  int32_t r = search();
  if (r == -1) return 2;
  if (r != 1) {
    if (wrapped != 0) {
      if (replacingAll == 0) caret.syncToView();
      return 16;
    }
    // Once round: from the other end of the text.
    wrapped = 1;
    range.clear();
    if (backward == 0) {
      range.setToDocStart(doc);
    } else {
      KwpTextPos last;
      if (last.setToDocEnd(doc) != 0) {
        // The place after the final paragraph mark.
        last.offset = last.line->getCount();
        range.setCollapsed(last.line, last.offset);
      }
    }
    matchSelected = 0;
    r = search();
    if (r != 1) {
      if (replacingAll == 0) caret.syncToView();
      return m_startMark.isSet() ? 16 : 2;
    }
  }
  if (replacingAll != 0) return 0;
  if (reachedRunStart(doc)) {
    // Round once: the search is over; the match stays selected.
    range.applyToCaret(&caret);
    return 16;
  }
  if (!m_startMark.isSet()) noteRunStart(doc);
  (void)keepSelection;
  range.applyToCaret(&caret);
  caret.syncToView();
  if (view != nullptr && caret.mode != kKwpCaretNone && caret.caretLine != nullptr) {
    view->scrollToCaret(caret.caretLine, caret.caretOffset, 0, true);
  }
  return 1;
}

int32_t KwpFindReplace::replaceOne(KwpDoc* doc, bool show, const KwpUndoItem* saved) {
  if (doc == nullptr || matchSelected == 0 || range.state() != KwpParaRange::kRange) return 0;
  KwpLine* line = range.start.line;
  const int32_t at = range.start.offset;
  const int32_t count = cellsBetween(range.start, range.end);
  if (count <= 0 || at >= line->getCount()) return 0;
  KwpUndoItem where;
  if (saved != nullptr) {
    where = *saved;
  } else {
    where.init(doc, line->ownerFrame(), line, at);
  }
  {
    uint16_t old[kMaxPattern + 2] = {};
    int32_t oldLength = range.getText(old, kMaxPattern + 1, 0, false, true);
    if (oldLength <= 0 || oldLength != count) {
      std::copy(findText, findText + findLength, old);
      oldLength = findLength;
    }
    if (!KwpUndoFormat::recordingOff() &&
        !doc->m_undo.recordReplaceString(where, old, oldLength, replaceText, replaceLength)) {
      doc->m_undo.resetUndoData();
    }
  }
  if (!replacingAll && show) range.invalidate(&doc->m_view);
  // The replacement takes the record of the match's first character.
  const KwpChar look = *line->getAt(at);
  if (KwpLayout::extractChars(line, at, count, nullptr, true) == 0) {
    matchSelected = 0;
    doc->m_undo.resetUndoData();
    return 0;
  }
  for (int32_t i = 0; i < replaceLength; ++i) {
    KwpChar c = look;
    c.code = replaceText[i];
    if (KwpLayout::insertChar(doc, line, at + i, c, false) == 0) {
      doc->m_undo.resetUndoData();
      break;
    }
  }
  matchSelected = 0;
  if (wrapped != 0 && where.isSet()) shiftRunStart(where, replaceLength - count);
  // Forwards the search goes on after the replacement, backwards before it.
  if (backward != 0) {
    range.setCollapsed(line, at);
  } else {
    range.setCollapsed(line, std::min(at + replaceLength, line->getCount()));
  }
  if (replacingAll == 0) {
    // The relayout may make the lines anew: the place is found again after it.
    KwpUndoItem kept;
    const bool held = kept.init(doc, range.start.line->ownerFrame(), range.start.line, range.start.offset) != 0;
    KwpLayout::relayoutPendingLines(doc, line, 32);
    KwpTextPos again;
    if (held && kept.resolve(doc, &again, 0) != 0) {
      range.setCollapsed(again.line, again.offset);
    } else {
      range.clear();
    }
  }
  return 1;
}

int32_t KwpFindReplace::replaceCommand(KwpView* view, bool formatOnly) {
  KwpDoc* doc = view != nullptr ? view->doc() : KwpDoc::current();
  if (doc == nullptr) return 2;
  initFromCaret(doc);
  if (replacingAll == 0 && matchSelected != 0) range.invalidate(&doc->m_view);
  bool replaced = false;
  if (!formatOnly && matchSelected != 0) {
    replaced = replaceOne(doc, true) == 1;
    if (replaced) range.applyToCaret(&doc->m_caret);
  }
  const int32_t r = findCommand(view, formatOnly, false);
  if (r == 1) stopPos = range.start;
  if (replaced) {
    doc->setModified(true);
    return r == 16 ? 16 : 51;
  }
  return r == 1 ? 1 : r == 16 ? 16 : 2;
}

int32_t KwpFindReplace::replaceAll(KwpView* view) {
  KwpDoc* doc = view != nullptr ? view->doc() : KwpDoc::current();
  if (doc == nullptr || findLength <= 0) return 0;
  KwpCaret& caret = doc->m_caret;
  caret.clearMark();
  range.clear();
  range.setToDocStart(doc);
  matchSelected = 0;
  wrapped = 0;
  replacingAll = 1;
  KwpSetProgress(0);
  int32_t replaced = 0;
  KwpUndoItem firstTouched;
  {
    // One undo step for every replacement, however many.
    KwpUndoBatchScope batch(&doc->m_undo);
    // The matches come in text order, so their saved places are counted on
    // from each other; a replacement edits only cells of lines that stay.
    KwpUndoPlaceTracker places;
    int32_t rounds = 0;
    while (findNext(doc) == 1) {
      if (!firstTouched.isSet()) {
        firstTouched.init(doc, range.start.line->ownerFrame(), range.start.line->getParaStart(), 0);
      }
      KwpUndoItem where;
      places.place(doc, range.start.line, range.start.offset, &where);
      if (replaceOne(doc, false, &where) != 1) break;
      ++replaced;
      if (++rounds == kReplaceRounds) {
        rounds = 0;
        KwpAdvanceProgress(1);
        KwpTextPos at = range.end;
        if (yieldKeeping(doc, &at)) {
          places.forget();
          if (!at.isValid()) break;
          range.setCollapsed(at.line, at.offset);
        }
      }
    }
  }
  replacingAll = 0;
  progressStep = 0;
  KwpSetProgress(100);
  if (replaced > 0) {
    // The relayout may free the line the last replacement ends on: the
    // caret goes back to that place by paragraph and offset.
    KwpUndoItem last;
    if (range.end.isValid()) {
      last.init(doc, range.end.line->ownerFrame(), range.end.line, range.end.offset);
    }
    KwpTextPos from;
    if (firstTouched.isSet() && firstTouched.resolve(doc, &from, 0) != 0) {
      KwpLayout::relayoutPendingLines(doc, from.line, -1);
    }
    range.clear();
    doc->setModified(true);
    KwpTextPos at;
    if (last.isSet() && last.resolve(doc, &at, 0) != 0 && at.isValid()) {
      caret.setLine(at.line, at.offset, kKwpCaretInsert, true, false);
    }
    caret.syncToView();
  }
  return replaced;
}

// ---- find all ----

int32_t KwpFindAllReplace::findAll(const KwpFindRequest& request) {
  uint16_t units[kMaxPattern + 2] = {};
  const size_t bytes = strnlen(request.pattern, sizeof request.pattern);
  int32_t n = bytes == 0 ? 0
                         : KrMultiByteToWideChar(kKrCodePageUtf8, request.pattern,
                                                 static_cast<int32_t>(bytes), units, kMaxPattern + 1);
  if (n < 0) n = 0;
  return findAll(units, std::min(n, kMaxPattern), request.matchCase != 0, request.wholeWord != 0);
}

int32_t KwpFindAllReplace::findAll(const uint16_t* pattern, int32_t length, bool caseSensitive,
                                   bool wholeWords) {
  clearResults();
  setFindText(pattern, length);
  matchCase = caseSensitive ? 1 : 0;
  wholeWord = wholeWords ? 1 : 0;
  backward = 0;
  if (findLength <= 0) return -1;
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return -1;
  KwpCaret& caret = doc->m_caret;
  KwpUndoItem noted;
  if (caret.mode == kKwpCaretInsert && caret.caretLine != nullptr) {
    noted.init(doc, caret.caretLine->ownerFrame(), caret.caretLine, caret.caretOffset);
  } else if (caret.mode == kKwpCaretText && caret.anchorLine != nullptr) {
    noted.init(doc, caret.anchorLine->ownerFrame(), caret.anchorLine, caret.anchorOffset);
  }
  range.clear();
  range.setToDocStart(doc);
  matchSelected = 0;
  // The saved place of each hit, counted on from the last one.
  KwpUndoPlaceTracker places;
  int32_t inPass = 0;
  while (findNext(doc) == 1) {
    KwpFindResult hit;
    hit.length = cellsBetween(range.start, range.end);
    if (places.place(doc, range.start.line, range.start.offset, &hit.start) == 0) continue;
    try {
      m_results.push_back(hit);
    } catch (const std::bad_alloc&) {
      break;
    }
    if (++inPass == kHitsPerPass) {
      inPass = 0;
      KwpSetProgress(std::min<int32_t>(99, resultCount() / kHitsPerPass));
      KwpTextPos at = range.end;
      if (yieldKeeping(doc, &at)) {
        places.forget();
        if (!at.isValid()) break;
        range.setCollapsed(at.line, at.offset);
      }
    }
  }
  KwpSetProgress(100);
  matchSelected = 0;
  if (m_results.empty()) return -1;
  if (m_results.size() == 1) return 0;
  if (!noted.isSet()) return 0;
  // The hit shown first is the match the search finds next from the
  // caret's selection, wherever it lies (a table's cell or a text box after
  // the caret's paragraph as well).
  range.clear();
  initFromCaret(doc);
  matchSelected = 0;
  int32_t first = 0;
  KwpUndoItem next;
  if (findNext(doc) == 1 &&
      next.init(doc, range.start.line->ownerFrame(), range.start.line, range.start.offset) != 0) {
    for (size_t i = 0; i < m_results.size(); ++i) {
      if (m_results[i].start.equals(next) && m_results[i].start.charOffset == next.charOffset) {
        first = static_cast<int32_t>(i);
        break;
      }
    }
  }
  range.clear();
  matchSelected = 0;
  return first;
}

bool KwpFindAllReplace::resolveHit(KwpDoc* doc, int32_t i, KwpTextPos* start, KwpTextPos* end) const {
  const KwpFindResult* h = resultAt(i);
  if (h == nullptr || doc == nullptr) return false;
  KwpTextPos s;
  if (h->start.resolve(doc, &s, 0) == 0 || !s.isValid()) return false;
  // The place `length` cells on along the ring.
  Cursor cur{s.line, s.offset};
  int32_t left = h->length;
  KwpTextPos e = s;
  while (left > 0) {
    if (cur.line == nullptr || cur.index >= cur.line->getCount()) {
      cur.line = nextLine(cur.line);
      cur.index = 0;
      if (cur.line == nullptr) return false;
    }
    const int32_t take = std::min(left, cur.line->getCount() - cur.index);
    cur.index += take;
    left -= take;
    e.set(cur.line, cur.index);
  }
  if (start != nullptr) *start = s;
  if (end != nullptr) *end = e;
  return true;
}

const KwpFindResult* KwpFindAllReplace::resultAt(int32_t i) const {
  if (i < 0 || i >= resultCount()) return nullptr;
  return &m_results[static_cast<size_t>(i)];
}

void KwpFindAllReplace::clearResults() {
  std::vector<KwpFindResult>().swap(m_results);
  currentHit = 0;
}

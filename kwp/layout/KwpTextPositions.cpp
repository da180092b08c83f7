// Text positions, word and paragraph steps and range helpers.
#include "kwp/layout/KwpTextPositions.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/document/KwpPage.h"

#include <utility>

#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/styles/KwpNumberingList.h"
#include "kwp/layout/KwpFormatBits_p.h"
#include "kwp/layout/KwpLayoutDriver.h"

namespace KwpLayout {

// A field cell is text only with flag bit 4; without that bit it can be an opening or closing
// marker.
bool isTextCell(const KwpChar* c) {
  if (c == nullptr) return false;
  const uint8_t k = c->getKind();
  return k == kKwpCharText || (k == kKwpCharField && (c->getFlags() & 4) != 0);
}

// The flags must equal 8 exactly; a text cell with 8 and another bit set is no marker.
bool isRtlMarkerCell(const KwpChar* c) {
  return c != nullptr && c->getKind() == kKwpCharText && c->getFlags() == 8;
}

// Code 128 breaks only when the cell's flags are 1, so the flags must come from the same cell as
// the code.
bool isBreakSpace(uint16_t code, uint8_t flags) {
  switch (code) {
    case 32:
    case 9:
    case 10:
    case 11:
    case 12:
    case 129:
    case 130:
    case 131:
      return true;
    case 128:
      return flags == 1;
    default:
      return false;
  }
}

// Takes every code that isBreakSpace takes and adds punctuation. The break codes are listed in
// both functions, so a new one has to go into both.
bool isWordDelimiter(uint16_t code, uint8_t flags) {
  if ((code >= 9 && code <= 12) || code == 32) return true;
  switch (code) {
    case '"':
    case ',':
    case '.':
    case ':':
    case ';':
    case '?':
    case '[':
    case ']':
    case '{':
    case '}':
    case 129:
    case 130:
    case 131:
    case 0x3002:
    case 0xFF0C:
      return true;
    case 128:
      return flags == 1;
    default:
      return false;
  }
}

namespace {

int32_t countOf(const KwpLine* l) { return l != nullptr ? l->getCount() : 0; }

// Null and non-text cells count as separators, so a marker or an object between two letters ends a
// word.
bool isSeparator(const KwpChar* c) {
  return c == nullptr || !isTextCell(c) || isBreakSpace(c->code, c->getFlags());
}

// Bit 1 opens a range and bit 2 closes it. Bit 4 rules both out, because such a cell is text for
// isTextCell.
bool isOpenMarker(const KwpChar* c) {
  return c != nullptr && c->getKind() == kKwpCharField && (c->getFlags() & 1) != 0 &&
         (c->getFlags() & 4) == 0;
}
bool isCloseMarker(const KwpChar* c) {
  return c != nullptr && c->getKind() == kKwpCharField && (c->getFlags() & 2) != 0 &&
         (c->getFlags() & 4) == 0;
}
bool isLinkMark(const KwpChar* c) {
  return c != nullptr && c->getKind() == kKwpCharHyperlink && c->getFlags() != 0;
}

}  // namespace

// Returns the cell in front of the position and, with move, steps over it. At offset 0 that is the
// last cell of the previous line, and the position lands in front of it: a line of 8 cells gives
// offset 7. With no previous line, or an empty one, the result is null and the position stays.
const KwpChar* charBefore(KwpTextPos* pos, bool move) {
  if (pos == nullptr || pos->line == nullptr) return nullptr;
  if (pos->offset > 0) {
    const KwpChar* c = pos->line->getAt(pos->offset - 1);
    if (move) pos->offset -= 1;
    return c;
  }
  KwpLine* p = pos->line->prevInFlow();
  if (p == nullptr || p->getCount() == 0) return nullptr;
  if (move) pos->set(p, p->getCount() - 1);
  return p->getLast();
}

const KwpChar* charAfter(KwpTextPos* pos, bool move) {
  if (pos == nullptr || pos->line == nullptr) return nullptr;
  if (pos->offset < pos->line->getCount()) {
    const KwpChar* c = pos->line->getAt(pos->offset);
    if (move) pos->offset += 1;
    return c;
  }
  KwpLine* nx = pos->line->nextInFlow();
  if (nx == nullptr || nx->getCount() == 0) return nullptr;
  // The cell just passed is the first of the new line, so the position goes behind it, to offset 1
  // and not 0.
  if (move) pos->set(nx, 1);
  return nx->getFirst();
}

int32_t paragraphStart(KwpTextPos* pos) {
  if (pos == nullptr || pos->line == nullptr) return 0;
  KwpLine* l = pos->line;
  // From a line's first place the step starts in the line before: at the
  // start of a paragraph it goes on to the start of the one before.
  if (pos->offset == 0) {
    KwpLine* p = l->prevInFlow();
    if (p != nullptr) l = p;
  }
  // If the flow begins without a line marked as a paragraph start, its first line serves as the
  // start.
  while (!l->isParaStart()) {
    KwpLine* p = l->prevInFlow();
    if (p == nullptr) break;
    l = p;
  }
  pos->set(l, 0);
  return 1;
}

int32_t paragraphEnd(KwpTextPos* pos) {
  if (pos == nullptr || pos->line == nullptr) return 0;
  KwpLine* l = pos->line;
  // The end of a paragraph is the place in front of its last cell, offset 7 in a closing line of
  // 8. A position already there or behind it goes on to the next paragraph's end, so repeated
  // calls advance. In the last paragraph there is no next line and it stays.
  if (l->isParaEnd() && pos->offset >= l->getCount() - 1) {
    KwpLine* nx = l->nextInFlow();
    if (nx != nullptr) l = nx;
  }
  while (!l->isParaEnd()) {
    KwpLine* nx = l->nextInFlow();
    if (nx == nullptr) break;
    l = nx;
  }
  const int32_t n = l->getCount();
  pos->set(l, n > 0 ? n - 1 : 0);
  return 1;
}

// Searches backward from index, that cell included, to the nearest opening marker; without one the
// range is taken to start at 0. No nesting depth is kept.
int32_t rangeStartBefore(const KwpItemList* chars, int32_t index) {
  if (chars == nullptr) return 0;
  for (int32_t i = index; i >= 0; --i)
    if (isOpenMarker(chars->cellAt(i))) return i;
  return 0;
}

// The result is exclusive, one past the closing marker, or the cell count when none follows. From
// an opening marker it is thus greater than index, which nextWordStart needs to make progress.
int32_t rangeEndAfter(const KwpItemList* chars, int32_t index) {
  if (chars == nullptr) return 0;
  const int32_t n = static_cast<int32_t>(chars->count());
  for (int32_t i = index < 0 ? 0 : index; i < n; ++i)
    if (isCloseMarker(chars->cellAt(i))) return i + 1;
  return n;
}

// Leaves the word the position is in, passes separators and stops at the next text cell: in "ab
// cd", offset 1 goes to 3. When the text runs out, the position goes in front of the last cell and
// the result is still 1.
int32_t nextWordStart(KwpTextPos* pos) {
  if (pos == nullptr || pos->line == nullptr) return 0;
  KwpLine* l = pos->line;
  int32_t i = pos->offset;
  bool inWord = i < l->getCount() && !isSeparator(l->getAt(i));
  // Bounded by the text: every step moves forward by one cell or one line.
  for (;;) {
    if (i >= l->getCount()) {
      KwpLine* nx = l->nextInFlow();
      if (nx == nullptr) {
        const int32_t n = l->getCount();
        pos->set(l, n > 0 ? n - 1 : 0);
        return 1;
      }
      const bool paraEnd = l->isParaEnd();
      l = nx;
      i = 0;
      // A new paragraph is a stop of its own, even if it opens with a space. Within a paragraph
      // inWord is carried over to the next line, so a word broken between lines is not entered
      // twice.
      if (paraEnd) {
        pos->set(l, 0);
        return 1;
      }
      continue;
    }
    const KwpChar* c = l->getAt(i);
    // A field range is jumped as a whole, and clearing inWord makes text directly behind it count
    // as a new word. This test must come before isSeparator, which would also accept the marker
    // and step into the range.
    if (isOpenMarker(c)) {
      i = rangeEndAfter(l->cells(), i);
      inWord = false;
      continue;
    }
    if (isSeparator(c)) {
      inWord = false;
      ++i;
      continue;
    }
    if (!inWord) {
      pos->set(l, i);
      return 1;
    }
    ++i;
  }
}

// Passes separators backward, then the word, and stops behind the separator before it: in "ab cd",
// offset 5 goes to 3. Unlike nextWordStart it ends a word at the start of its line.
int32_t prevWordStart(KwpTextPos* pos) {
  if (pos == nullptr || pos->line == nullptr) return 0;
  KwpLine* l = pos->line;
  int32_t i = pos->offset - 1;
  bool seenWord = false;
  for (;;) {
    if (i < 0) {
      if (seenWord) {
        pos->set(l, 0);
        return 1;
      }
      KwpLine* p = l->prevInFlow();
      if (p == nullptr) {
        pos->set(l, 0);
        return 1;
      }
      l = p;
      // An empty line gives -1 here, so the next turn moves on to the line before it.
      i = l->getCount() - 1;
      continue;
    }
    const KwpChar* c = l->getAt(i);
    // Text behind a closing marker starts at that marker's far side. If no word has been seen yet,
    // the whole range is jumped and the position goes in front of its opening marker, or to 0 when
    // this line holds none.
    if (isCloseMarker(c)) {
      if (seenWord) {
        pos->set(l, i + 1);
        return 1;
      }
      const int32_t open = rangeStartBefore(l->cells(), i);
      pos->set(l, open);
      return 1;
    }
    if (isSeparator(c)) {
      if (seenWord) {
        pos->set(l, i + 1);
        return 1;
      }
      --i;
      continue;
    }
    seenWord = true;
    --i;
  }
}

// Counts the cells from index that trail the text: spaces, closing markers, some link marks and,
// with withRtl, right-to-left markers. A code 10 or 11 is counted and ends the run. Two spaces and
// a code 10 give 3, but 0 under the hwp layout, where a space stops the count.
int32_t trailingRun(KwpDoc* doc, const KwpItemList* chars, int32_t index, bool withRtl) {
  if (chars == nullptr) return 0;
  const int32_t n = static_cast<int32_t>(chars->count());
  if (index < 0 || index >= n) return 0;
  const bool hwp = KwpFormatBits::hwpLayout(doc);
  for (int32_t i = index; i < n; ++i) {
    const KwpChar* c = chars->cellAt(i);
    if (isTextCell(c)) {
      if (c->code == 10 || c->code == 11) return i + 1 - index;
      if (c->code == 32) {
        if (hwp) return i - index;
        continue;
      }
      if (withRtl && isRtlMarkerCell(c)) continue;
      return i - index;
    }
    if (isCloseMarker(c)) continue;
    if (c->getKind() == kKwpCharHyperlink) {
      const uint8_t f = c->getFlags();
      if ((f & 2) != 0) continue;
      // A mark with bit 1 is passed only together with a link mark right behind it, as a pair with
      // nothing between; otherwise it ends the run.
      if ((f & 1) != 0 && isLinkMark(chars->cellAt(i + 1))) {
        ++i;
        continue;
      }
    }
    return i - index;
  }
  return n - index;
}

// Moves a position off the edge of a field range: in front of an opening marker that stands just
// before it, or else past the markers that follow. When the cell before is no field cell, the
// position is left alone.
void skipMarkersAtPosition(KwpTextPos* pos) {
  if (pos == nullptr || pos->line == nullptr) return;
  KwpTextPos probe = *pos;
  const KwpChar* before = charBefore(&probe, false);
  if (isOpenMarker(before)) {
    charBefore(pos, true);
    return;
  }
  if (before == nullptr || before->getKind() != kKwpCharField) return;
  // Past the run of markers that follows, across lines (bounded by the text).
  for (;;) {
    KwpTextPos next = *pos;
    const KwpChar* c = charAfter(&next, false);
    // Field cells with flag bit 4 are text and stop the run, although their kind is also field.
    if (c == nullptr || c->getKind() != kKwpCharField || isTextCell(c)) return;
    charAfter(pos, true);
  }
}

namespace {

// The frame's place among the frames of its page's two rings (the body ring
// first); false for a frame in neither.
bool ringPlace(const KwpFrame* frame, int32_t* out) {
  const KwpPage* page = frame != nullptr ? frame->storedPage() : nullptr;
  if (page == nullptr) return false;
  int32_t place = 0;
  // The count runs on from the body ring into the second one: with three body frames, the first
  // frame of the second ring has place 3.
  for (const KwpFrameList* ring : {page->bodyRing(), page->secondRing()}) {
    for (const KwpFrame* f = ring != nullptr ? ring->first() : nullptr; f != nullptr;
         f = ring->next(f), ++place) {
      if (f == frame) {
        *out = place;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// Answers 1 when a is not behind b, equal offsets included. Cheap evidence comes first: page
// numbers, places in the page's rings, line tops within one frame. The walk along the flow settles
// the rest. A single null line also gives 1, so orderPositions leaves such a pair as it is.
int32_t comparePositions(KwpLine* a, int32_t ia, KwpLine* b, int32_t ib) {
  if (a == b) return ia <= ib ? 1 : 0;
  if (a == nullptr || b == nullptr) return 1;
  KwpFrame* fa = a->ownerFrame();
  KwpFrame* fb = b->ownerFrame();
  KwpDoc* doc = a->getDoc();
  if (fa != fb && doc != nullptr) {
    const int32_t pa = linePageNumber(doc, a), pb = linePageNumber(doc, b);
    // Page numbers count only when both are above zero; otherwise the later tests decide.
    if (pa != pb && pa > 0 && pb > 0) return pa < pb ? 1 : 0;
    // Frames of one page: by their place in its rings, the body frames
    // before the note areas.
    int32_t ra = 0, rb = 0;
    if (pa == pb && pa > 0 && ringPlace(fa, &ra) && ringPlace(fb, &rb)) return ra < rb ? 1 : 0;
  }
  // An unplaced line has no usable top, and equal tops say nothing about order, so both cases are
  // left to the walk.
  if (fa == fb && a->m_nTop != b->m_nTop && a->m_nTop != kKwpLineUnplaced &&
      b->m_nTop != kKwpLineUnplaced)
    return a->m_nTop < b->m_nTop ? 1 : 0;
  for (KwpLine* l = a->nextInFlow(); l != nullptr; l = l->nextInFlow())
    if (l == b) return 1;
  return 0;
}

int32_t orderPositions(KwpLine** startLine, int32_t* startIndex, KwpLine** endLine,
                       int32_t* endIndex, int32_t* startSub, int32_t* endSub) {
  if (startLine == nullptr || endLine == nullptr || startIndex == nullptr || endIndex == nullptr)
    return 0;
  // The result is 1 only when the ends were swapped. The sub-positions are swapped along, but only
  // if both pointers are given.
  if (comparePositions(*startLine, *startIndex, *endLine, *endIndex) != 0) return 0;
  KwpLine* l = *startLine;
  *startLine = *endLine;
  *endLine = l;
  int32_t i = *startIndex;
  *startIndex = *endIndex;
  *endIndex = i;
  if (startSub != nullptr && endSub != nullptr) {
    i = *startSub;
    *startSub = *endSub;
    *endSub = i;
  }
  return 1;
}

// Counts paragraphs from zero, and cells from the paragraph's start across its lines. With a first
// paragraph of one line and a second whose first line has 5 cells, index 2 in the second line of
// the latter gives paragraph 1, offset 7. paragraphOffsetToPosition goes the other way and has to
// count from the same first line.
int32_t positionToParagraphOffset(KwpDoc* doc, KwpFrame* frame, KwpLine* line, int32_t index,
                                  int32_t* outParagraph, int32_t* outOffset) {
  if (line == nullptr) return 0;
  KwpLine* first = nullptr;
  // Body text counts from the document's first body line, so the numbers run on through all body
  // frames; other frames count from their own first line.
  if (frame != nullptr && frame->m_nType == kKwpFrameBody && doc != nullptr)
    first = doc->getFirstBodyLine();
  if (first == nullptr && frame != nullptr) first = KwpFrame::firstLine(frame);
  if (first == nullptr) first = line->firstInFlow();
  int32_t para = 0, offset = 0;
  KwpLine* l = first;
  for (; l != nullptr && l != line; l = l->nextInFlow()) {
    if (l->isParaEnd()) {
      ++para;
      offset = 0;
    } else {
      offset += l->getCount();
    }
  }
  // The line was not met on the way from the first line; the outputs stay untouched.
  if (l == nullptr) return 0;
  if (outParagraph != nullptr) *outParagraph = para;
  if (outOffset != nullptr) *outOffset = offset + index;
  return 1;
}

int32_t paragraphOffsetToPosition(KwpLine* firstLine, int32_t paragraph, int32_t offset,
                                  KwpTextPos* out, bool clamp) {
  if (firstLine == nullptr || out == nullptr) return 0;
  KwpLine* l = firstLine;
  while (paragraph > 0 && l != nullptr) {
    if (l->isParaEnd()) --paragraph;
    l = l->nextInFlow();
  }
  if (l == nullptr) return 0;
  // An offset on the seam between two lines goes to the start of the later one: with lines of 10
  // and 6 cells, offset 10 is cell 0 of the second line.
  while (offset >= l->getCount() && !l->isParaEnd()) {
    KwpLine* nx = l->nextInFlow();
    if (nx == nullptr) break;
    offset -= l->getCount();
    l = nx;
  }
  const int32_t n = l->getCount();
  if (offset > n) offset = n;
  // Without clamp the place behind a paragraph's last cell is moved in front of it. In the example
  // above offset 16 becomes 5 in the second line, with clamp it stays 6.
  if (offset == n && !clamp && n > 0 && l->isParaEnd()) offset = n - 1;
  out->set(l, offset);
  return 1;
}

// Saving and restoring pair codes with cells purely by order, so both calls need the same range
// with no text cells added or removed between them. Writing a code does not disturb this, as
// isTextCell looks at kind and flags only. The range must run forward, or the walk goes on to the
// end of the flow.
int32_t saveOrRestoreCodes(const KwpTextPos& start, const KwpTextPos& end,
                           KrTypedArray<uint16_t>* codes, bool restore) {
  if (codes == nullptr || start.line == nullptr || end.line == nullptr) return 0;
  uint32_t next = 0;
  for (KwpLine* l = start.line; l != nullptr; l = l->nextInFlow()) {
    const int32_t from = l == start.line ? start.offset : 0;
    const int32_t to = l == end.line ? end.offset : l->getCount();
    for (int32_t i = from; i < to; ++i) {
      KwpChar* c = l->getAt(i);
      if (!isTextCell(c)) continue;
      if (restore) {
        // A list that is too short ends the restoring early, still with 1; the cells after it keep
        // their codes.
        if (next >= codes->count()) return 1;
        c->code = *codes->elementAt(next++);
      } else if (!codes->append(c->code)) {
        return 0;
      }
    }
    if (l == end.line) break;
  }
  return 1;
}

int32_t saveOrRestoreParaIndexes(const KwpTextPos& start, const KwpTextPos& end,
                                 KrTypedArray<uint16_t>* indexes, bool restore) {
  if (indexes == nullptr || start.line == nullptr || end.line == nullptr) return 0;
  int32_t entry = -1;
  for (KwpLine* l = start.line; l != nullptr; l = l->nextInFlow()) {
    // One entry serves a whole paragraph, and the first line opens one even in mid-paragraph. A
    // range from a paragraph's second line through two more paragraphs has three entries. This
    // also lifts entry from -1 to 0 before it is first used.
    if (l == start.line || l->isParaStart()) {
      ++entry;
      if (!restore && !indexes->append(static_cast<uint16_t>(l->m_nParaIndex))) return 0;
    }
    if (restore) {
      if (static_cast<uint32_t>(entry) >= indexes->count()) return 1;
      // Every line of the paragraph within the range gets the index, not just its first.
      l->m_nParaIndex = *indexes->elementAt(static_cast<uint32_t>(entry));
    }
    if (l == end.line) break;
  }
  return 1;
}

// The range is half open: the cell at ia is looked at, the one at ib is not.
int32_t hasRtlBetween(KwpLine* a, int32_t ia, KwpLine* b, int32_t ib) {
  for (KwpLine* l = a; l != nullptr; l = l->nextInFlow()) {
    const int32_t from = l == a ? ia : 0;
    const int32_t to = l == b ? ib : l->getCount();
    for (int32_t i = from; i < to; ++i)
      if (isRtlMarkerCell(l->getAt(i))) return 1;
    if (l == b) break;
  }
  return 0;
}

// The cell at index is included, and an index past the end is drawn back to the last cell.
// Non-text cells do not matter, so an empty line answers 1.
int32_t onlyRtlBefore(KwpLine* line, int32_t index) {
  if (line == nullptr) return 0;
  for (int32_t i = index < line->getCount() ? index : line->getCount() - 1; i >= 0; --i) {
    const KwpChar* c = line->getAt(i);
    if (isTextCell(c) && !isRtlMarkerCell(c)) return 0;
  }
  return 1;
}

// Needs a marker on both sides of the position, so the two edges of a run do not count as inside.
int32_t isInsideRtlRun(KwpLine* line, int32_t index) {
  if (line == nullptr || index <= 0 || index >= line->getCount()) return 0;
  return isRtlMarkerCell(line->getAt(index - 1)) && isRtlMarkerCell(line->getAt(index)) ? 1 : 0;
}

// Leading link marks stay in front of a number, and the searches for the right-to-left run start
// here. A null line gives 0 through countOf.
int32_t numberInsertIndex(KwpLine* line) {
  const int32_t n = countOf(line);
  int32_t i = 0;
  while (i < n && isLinkMark(line->getAt(i))) ++i;
  return i;
}

int32_t firstTextAfterNumber(KwpLine* line) {
  const int32_t n = countOf(line);
  int32_t i = 0;
  while (i < n && (isLinkMark(line->getAt(i)) || line->getAt(i)->getKind() == kKwpCharObject)) ++i;
  return i;
}

// Finds the first marker cell anywhere in the line, even behind ordinary text. Callers that want
// an opening run must therefore check the cells before it, as adjustRtlCaret and openingRtlRun do.
// Without a marker the position is unchanged.
int32_t moveToRtlAfterNumber(KwpTextPos* pos) {
  if (pos == nullptr || pos->line == nullptr) return 0;
  const int32_t n = pos->line->getCount();
  for (int32_t i = numberInsertIndex(pos->line); i < n; ++i) {
    if (isRtlMarkerCell(pos->line->getAt(i))) {
      pos->offset = i;
      return 1;
    }
  }
  return 0;
}

// The first text or field cell supplies the properties and a full mask, and each later cell
// narrows the mask. The walk ends with the frame's first paragraph.
int32_t commonCharPropsOfFrame(KwpDoc* doc, KwpFrame* frame, KwpCharProps* props, uint32_t* mask) {
  if (doc == nullptr || frame == nullptr || props == nullptr || mask == nullptr) return -1;
  bool first = true;
  for (KwpLine* l = KwpFrame::firstLine(frame); l != nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (!isTextCell(c) && c->getKind() != kKwpCharField) continue;
      const KwpCharProps& r = doc->m_charProps.recordAt(c->propIndex);
      if (first) {
        *props = r;
        *mask = kKwpCharMaskAll;
        first = false;
      } else if (props->narrowCommonMask(r, mask) < 0) {
        return -1;
      }
    }
    if (l->isParaEnd()) break;
  }
  return 1;
}

namespace {

// End of the right-to-left run that starts at index (exclusive).
int32_t rtlRunEnd(KwpLine* line, int32_t start) {
  int32_t i = start;
  while (i < line->getCount() && isRtlMarkerCell(line->getAt(i))) ++i;
  return i;
}

}  // namespace

// Handles a caret that stands within the right-to-left run at the start of a line; 1 means it was
// moved. Positions before the run or at its end are left alone.
int32_t adjustRtlCaret(KwpTextPos* pos) {
  if (pos == nullptr || pos->line == nullptr) return 0;
  KwpLine* line = pos->line;
  KwpTextPos probe;
  probe.set(line, 0);
  if (moveToRtlAfterNumber(&probe) == 0) return 0;
  const int32_t start = probe.offset;
  // Only the run that opens the paragraph (after its number marks).
  for (int32_t i = numberInsertIndex(line); i < start; ++i)
    if (isTextCell(line->getAt(i))) return 0;
  const int32_t end = rtlRunEnd(line, start);
  if (pos->offset < start || pos->offset >= end) return 0;
  const uint32_t np = line->m_cellX.count();
  // Without right-to-left order, or without a stored x for each cell up to the end of the run, the
  // caret simply goes behind the run.
  if (!line->isRightToLeft() || np <= static_cast<uint32_t>(end)) {
    pos->offset = end;
    return 1;
  }
  // The object must live as long as x is read, since x points to its data.
  const KwpCellPositions::Values positions(line->m_cellX);
  const int32_t* x = positions.data();
  if (x == nullptr) return 0;
  const int32_t at = x[pos->offset];
  int32_t best = -1;
  // Picks the nearest cell to the left on screen, the largest x below the caret's own. With x
  // values 30, 20 and 10 for a run at 0, offset 0 goes to 1, and offset 2 finds nothing further
  // left and stays.
  for (int32_t k = start; k < end; ++k)
    if (x[k] < at && (best < 0 || x[k] > x[best])) best = k;
  if (best < 0 || best == pos->offset) return 0;
  pos->offset = best;
  return 1;
}

namespace {

// The right-to-left run that opens a paragraph line: [start, end), or false.
bool openingRtlRun(KwpLine* line, int32_t* start, int32_t* end) {
  if (line == nullptr || !line->isParaStart()) return false;
  KwpTextPos probe;
  probe.set(line, 0);
  if (moveToRtlAfterNumber(&probe) == 0) return false;
  for (int32_t i = numberInsertIndex(line); i < probe.offset; ++i)
    if (isTextCell(line->getAt(i))) return false;
  *start = probe.offset;
  *end = rtlRunEnd(line, probe.offset);
  return *end > *start;
}

}  // namespace

// Makes one line for each source line, so the copies can be matched by place; a line without an
// opening run gets an empty one. A null lastLine means up to the end of the flow. On failure the
// result is -1, and lines appended earlier remain in out.
int32_t copyRtlNumberRuns(KwpLine* firstLine, KwpLine* lastLine, KwpLinkedText* out) {
  if (firstLine == nullptr || out == nullptr) return -1;
  int32_t made = 0;
  for (KwpLine* l = firstLine; l != nullptr; l = l->nextInFlow()) {
    KwpLine* copy = new KwpLine();
    KwpItemList* cells = new KwpItemList();
    copy->setCells(cells);
    int32_t start = 0, end = 0;
    // start and end are read only after openingRtlRun has succeeded; a short copy counts as
    // failure.
    if (openingRtlRun(l, &start, &end) &&
        cells->copyRange(l->cells(), start, end, false) != end - start) {
      delete copy;
      return -1;
    }
    copy->m_nParaIndex = l->m_nParaIndex;
    copy->m_nNumberingId = l->m_nNumberingId;
    // The list level lives in the high nibble of the third flag byte.
    copy->m_nFlags2 = static_cast<uint8_t>((copy->m_nFlags2 & 0x0F) | (l->m_nFlags2 & 0xF0));
    // Only the top two bits are taken over; the others are zero in the copy.
    copy->m_nFlags0 = static_cast<uint8_t>(l->m_nFlags0 & 0xC0);
    copy->m_nState = l->m_nState;
    out->append(copy);
    ++made;
    if (l == lastLine) break;
  }
  return made;
}

const KwpNumbering* lineNumbering(KwpDoc* doc, const KwpLine* line) {
  // Numbering ids start at 1 and 0 or less means none, so id 3 reads entry 2.
  if (doc == nullptr || line == nullptr || line->m_nNumberingId <= 0) return nullptr;
  for (int32_t i = 0; i < line->getCount(); ++i) {
    const KwpChar* c = line->getAt(i);
    if (!isTextCell(c)) continue;
    // The first text cell decides: an id alone is not enough, the line must also open with a
    // marker cell.
    return isRtlMarkerCell(c) ? doc->m_numbering.getAt(line->m_nNumberingId - 1) : nullptr;
  }
  return nullptr;
}

// Works on copies that are put in order first, so the ends may come either way round. The result
// is 1 with common properties, 0 when the range holds no text or field cell, which leaves props
// and mask untouched, and -1 on failure.
int32_t commonCharPropsOfSelection(KwpDoc* doc, const KwpTextPos& start, const KwpTextPos& end,
                                   KwpCharProps* props, uint32_t* mask) {
  if (doc == nullptr || start.line == nullptr || end.line == nullptr || props == nullptr ||
      mask == nullptr)
    return -1;
  KwpTextPos a = start, b = end;
  if (comparePositions(a.line, a.offset, b.line, b.offset) == 0) std::swap(a, b);
  bool first = true;
  for (KwpLine* l = a.line; l != nullptr; l = l->nextInFlow()) {
    const int32_t from = l == a.line ? a.offset : 0;
    const int32_t to = l == b.line ? b.offset : l->getCount();
    for (int32_t i = from; i < to; ++i) {
      const KwpChar* c = l->getAt(i);
      if (c == nullptr) break;
      if (!isTextCell(c) && c->getKind() != kKwpCharField) continue;
      const KwpCharProps& r = doc->m_charProps.recordAt(c->propIndex);
      if (first) {
        *props = r;
        *mask = kKwpCharMaskAll;
        first = false;
      } else if (props->narrowCommonMask(r, mask) < 0) {
        return -1;
      }
    }
    if (l == b.line) break;
  }
  return first ? 0 : 1;
}

int32_t applyCharPropsToFrame(KwpDoc* doc, KwpFrame* frame, const KwpCharProps& props,
                              uint32_t mask, int32_t flag) {
  (void)flag;
  KwpLinkedText* list = frame != nullptr ? frame->linkedText() : nullptr;
  if (doc == nullptr || list == nullptr) return 0;
  const bool wordBits = KwpFormatBits::layout1120(doc);
  int32_t changed = 0;
  // Stays within this frame's own list, where the other walks here follow the flow.
  for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
    bool touched = false;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      KwpChar* c = l->getAt(i);
      if (!isTextCell(c) && c->getKind() != kKwpCharField) continue;
      uint32_t m = mask;
      // Right-to-left markers keep their script attributes.
      if (isRtlMarkerCell(c)) m = wordBits ? (m & 0xFFF3877Cu) : (m & ~0xC3883u);
      // A copy is changed and then looked up, because other cells may refer to the same record by
      // its index.
      KwpCharProps r = doc->m_charProps.recordAt(c->propIndex);
      r.applyMasked(props, m, 0);
      const uint16_t index = doc->m_charProps.findOrAdd(r);
      // A line is marked for layout only if one of its cells got another index, so applying
      // properties that are already there costs no new layout. The return value counts cells, not
      // lines.
      if (index != c->propIndex) {
        c->propIndex = index;
        touched = true;
        ++changed;
      }
    }
    if (touched) {
      l->setFlag(kKwpLineNeedsLayout, 1);
      l->setFlag(kKwpLinePositionsValid, 0);
    }
  }
  return changed;
}

}  // namespace KwpLayout

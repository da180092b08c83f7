// Searches over memo anchors. A position in nested text climbs to the body
// text first: out of a text box through its anchor (the nested place is
// forgotten), out of a table cell through its table's anchor (the place in
// the cell is remembered, the outermost cell's for nested tables). The
// climb stops after kMaxDepth steps, so a cycle of anchors ends the search.
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/base/KwpTextPos.h"

namespace {

// Each round of climb handles one frame, the body included, so a place may lie at most fifteen
// anchors deep and still resolve.
constexpr int32_t kMaxDepth = 16;

bool isMemo(const KwpChar* c) { return c->getKind() == kKwpCharMemo; }
// Bit 1 marks a start and bit 2 an end, and one cell may carry both. Such a cell passes isStart
// and isEnd but neither of the pure tests, so the walks that pair starts with ends ignore it.
bool isStart(const KwpChar* c) { return isMemo(c) && (c->getFlags() & 1) != 0; }
bool isEnd(const KwpChar* c) { return isMemo(c) && (c->getFlags() & 2) != 0; }
bool isPureStart(const KwpChar* c) { return isMemo(c) && (c->getFlags() & 3) == 1; }
bool isPureEnd(const KwpChar* c) { return isMemo(c) && (c->getFlags() & 3) == 2; }

// The two memo flags let a search skip whole lines. Most searches here also scan a line that
// awaits layout, whatever its memo flags say; the InFlow searches go by the memo flags alone.
bool needsLayout(const KwpLine* l) { return l->getFlag(kKwpLineNeedsLayout) != 0; }
bool hasStarts(const KwpLine* l) { return l->getFlag(kKwpLineMemoStarts) != 0; }
bool hasEnds(const KwpLine* l) { return l->getFlag(kKwpLineMemoEnds) != 0; }

// line and index are meaningful only when ok is set. A failed climb can still leave cellLine
// filled, so callers test ok first.
struct Climb {
  KwpLine* line = nullptr;
  int32_t index = 0;
  KwpLine* cellLine = nullptr;  // the place left in a table cell
  int32_t cellIndex = 0;
  bool ok = false;
};

// Example: from a text box anchored in a cell of a body table, the first round clears the cell
// place, the second records the box's anchor as the cell place, and the third finds the table's
// anchor in the body. With a table inside a text box the order is reversed, and the cell place is
// dropped when the box is left.
Climb climb(KwpLine* line, int32_t index) {
  Climb c;
  for (int32_t depth = 0; line != nullptr && depth < kMaxDepth; ++depth) {
    KwpFrame* frame = line->ownerFrame();
    if (frame == nullptr) return c;
    if (frame->m_nType == kKwpFrameBody) {
      c.line = line;
      c.index = index;
      c.ok = true;
      return c;
    }
    KwpFrame* anchored = frame;
    if (frame->m_nType == kKwpFrameCell) {
      // Written again at each cell met on the way up, so the outermost one remains.
      c.cellLine = line;
      c.cellIndex = index;
      anchored = frame->m_pCell != nullptr ? frame->m_pCell->getTableFrame() : nullptr;
      if (anchored == nullptr) return c;
    } else {
      c.cellLine = nullptr;
    }
    line = anchored->m_pAnchorLine;
    index = anchored->m_nAnchorIndex;
  }
  return c;
}

// A place may stand after the last cell, where there is nothing to read. With 5 cells, index 5
// becomes 4; on an empty line the result is -1 and the callers' downward loops do not run.
int32_t clampIndex(const KwpLine* l, int32_t i) {
  if (i >= l->getCount()) i = l->getCount() - 1;
  return i;
}

// Backward from (line, index) along the flow for a start anchor of the id.
bool searchStartBack(KwpLine* line, int32_t index, int32_t id, KwpTextPos* out) {
  // Only the first line begins at the given index, and the cell at that index is tested too;
  // earlier lines are read from their last cell.
  for (KwpLine* l = line; l != nullptr; l = l->prevInFlow()) {
    if (!hasStarts(l) && !needsLayout(l)) continue;
    for (int32_t i = l == line ? clampIndex(l, index) : l->getCount() - 1; i >= 0; --i) {
      const KwpChar* c = l->getAt(i);
      if (isStart(c) && c->code == id) {
        out->set(l, i);
        return true;
      }
    }
  }
  return false;
}

bool searchEndForward(KwpLine* line, int32_t index, int32_t id, KwpTextPos* out) {
  for (KwpLine* l = line; l != nullptr; l = l->nextInFlow()) {
    if (!hasEnds(l) && !needsLayout(l)) continue;
    for (int32_t i = l == line ? index : 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (isEnd(c) && c->code == id) {
        out->set(l, i);
        return true;
      }
    }
  }
  return false;
}

// One step forward without entering nested text.
void stepForward(KwpTextPos* pos) {
  // With 5 cells, offset 4 becomes 5, the place after the last cell, and the next step goes to
  // offset 0 of the following line. At the end of the last line the position stays put.
  if (pos->offset < pos->line->getCount()) {
    ++pos->offset;
  } else if (KwpLine* next = pos->line->nextInFlow()) {
    pos->set(next, 0);
  }
}

bool textBearing(const KwpFrame* f) {
  uint8_t t = f->m_nType;
  return t == 2 || t == 3 || t == 16 || t == 18 || t == 19 || t == 20;
}

// The first start anchor at or after (line, index) within a cell's own flow.
bool startInCellFrom(KwpLine* line, int32_t index, KwpTextPos* pos, int32_t* id) {
  KwpLinkedText* text = line->m_pOwner;
  for (KwpLine* l = line; l != nullptr; l = text->nextInList(l)) {
    if (!needsLayout(l) && !hasStarts(l)) continue;
    for (int32_t i = l == line ? index : 0; i < l->getCount(); ++i) {
      if (isStart(l->getAt(i))) {
        pos->setWithIndex(l, i, -1);
        *id = l->getAt(i)->code;
        return true;
      }
    }
  }
  return false;
}

bool startInCellBack(KwpLine* line, int32_t index, KwpTextPos* pos, int32_t* id) {
  KwpLinkedText* text = line->m_pOwner;
  for (KwpLine* l = line; l != nullptr; l = text->prevInList(l)) {
    if (!needsLayout(l) && !hasStarts(l)) continue;
    for (int32_t i = l == line ? clampIndex(l, index) : l->getCount() - 1; i >= 0; --i) {
      if (isStart(l->getAt(i))) {
        pos->setWithIndex(l, i, -1);
        *id = l->getAt(i)->code;
        return true;
      }
    }
  }
  return false;
}

// Gives null when the cell has no frame or its frame fails textBearing; the table walks then go on
// to the next cell.
KwpLine* cellFirstLine(const KwpCell* cell) {
  KwpFrame* f = cell->m_pFrame;
  return f != nullptr && textBearing(f) ? KwpFrame::firstLine(f) : nullptr;
}

KwpLine* cellLastLine(const KwpCell* cell) {
  KwpFrame* f = cell->m_pFrame;
  return f != nullptr && textBearing(f) ? KwpFrame::lastLine(f) : nullptr;
}

// A body walk's step: a start anchor at the cell answers its id, an object
// cell of a table frame is searched forward (backward) through its cells;
// the position moves onto what is found. -1 otherwise.
int32_t startAtCell(KwpDoc* doc, KwpLine* l, int32_t i, bool forward, KwpTextPos* pos) {
  const KwpChar* cell = l->getAt(i);
  if (isStart(cell)) {
    pos->set(l, i);
    return cell->code;
  }
  if (cell->getKind() != kKwpCharObject) return -1;
  KwpFrame* f = doc->m_floatFrames.findById(cell->code);
  // Only tables are entered. Memo starts inside other objects, such as text boxes, are not
  // reported by the body walk.
  if (f == nullptr || f->m_nType != kKwpFrameTable) return -1;
  // The table search works on a copy, so the caller's position changes only when an id comes back.
  KwpTextPos inTable = *pos;
  int32_t id =
      forward ? doc->nextMemoStartInTable(f, &inTable) : doc->prevMemoStartInTable(f, &inTable);
  if (id != -1) *pos = inTable;
  return id;
}

}  // namespace

// An offset equal to the cell count is valid, so code that reads the cell at the offset must first
// check that it is below the count.
bool KwpTextPos::isValid() const {
  return line != nullptr && line->cells() != nullptr && offset >= 0 && offset <= line->getCount();
}

// Looks backward from the place in the cell first, then in the body from the table's anchor. On
// failure it returns 0 and the position is unchanged. With atAnchor zero the result is the place
// just after the start anchor, otherwise the anchor itself.
int32_t KwpTextPos::findMemoStart(int32_t id, int32_t atAnchor) {
  if (!isValid()) return 0;
  Climb c = climb(line, offset);
  if (!c.ok) return 0;
  KwpTextPos found;
  bool hit = c.cellLine != nullptr && searchStartBack(c.cellLine, c.cellIndex, id, &found);
  if (!hit) hit = searchStartBack(c.line, c.index, id, &found);
  if (!hit) return 0;
  *this = found;
  if (atAnchor == 0) stepForward(this);
  return 1;
}

// The forward counterpart of findMemoStart, with the flag in the other sense: zero leaves the
// position on the end anchor, non-zero moves it one step past.
int32_t KwpTextPos::findMemoEnd(int32_t id, int32_t pastAnchor) {
  if (!isValid()) return 0;
  Climb c = climb(line, offset);
  if (!c.ok) return 0;
  KwpTextPos found;
  bool hit = c.cellLine != nullptr && searchEndForward(c.cellLine, c.cellIndex, id, &found);
  if (!hit) hit = searchEndForward(c.line, c.index, id, &found);
  if (!hit) return 0;
  *this = found;
  if (pastAnchor != 0) stepForward(this);
  return 1;
}

// Does not climb: the search stays in the line list of the text that owns the line.
// balanceMemoAnchors relies on this, since a start and its end must be paired within one text.
int32_t KwpTextPos::findMemoStartInFlow(int32_t id, int32_t atAnchor) {
  if (!isValid() || line->m_pOwner == nullptr) return 0;
  KwpLinkedText* text = line->m_pOwner;
  for (KwpLine* l = line; l != nullptr; l = text->prevInList(l)) {
    if (!hasStarts(l)) continue;
    for (int32_t i = l == line ? clampIndex(l, offset) : l->getCount() - 1; i >= 0; --i) {
      const KwpChar* c = l->getAt(i);
      if (isStart(c) && c->code == id) {
        set(l, i);
        if (atAnchor == 0) stepForward(this);
        return 1;
      }
    }
  }
  return 0;
}

int32_t KwpTextPos::findMemoEndInFlow(int32_t id, int32_t pastAnchor) {
  if (!isValid() || line->m_pOwner == nullptr) return 0;
  KwpLinkedText* text = line->m_pOwner;
  for (KwpLine* l = line; l != nullptr; l = text->nextInList(l)) {
    if (!hasEnds(l)) continue;
    for (int32_t i = l == line ? offset : 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (isEnd(c) && c->code == id) {
        set(l, i);
        if (pastAnchor != 0) stepForward(this);
        return 1;
      }
    }
  }
  return 0;
}

int32_t KwpTextPos::nextMemoStart(KwpDoc* doc) {
  if (doc == nullptr || !isValid()) return -1;
  Climb c = climb(line, offset);
  if (!c.ok) return -1;
  int32_t index = c.index;
  if (c.cellLine != nullptr) {
    int32_t cellIndex = c.cellIndex;
    // A start at the place itself is stepped over, or repeated calls would keep returning the same
    // memo. The index may then equal the cell count, which is still a valid place.
    if (cellIndex < c.cellLine->getCount() && isStart(c.cellLine->getAt(cellIndex))) ++cellIndex;
    KwpTextPos inCell;
    inCell.set(c.cellLine, cellIndex);
    int32_t id = doc->nextMemoStartInTable(nullptr, &inCell);
    if (id != -1) {
      *this = inCell;
      return id;
    }
    // Without this step the body walk would meet the table's anchor, search the table again from
    // its first cell and could return a start that lies before the place.
    ++index;  // after the table's anchor
  } else if (index < c.line->getCount() && isStart(c.line->getAt(index))) {
    ++index;
  }
  // index applies to the first line only; the loop step resets it to 0, also after a skipped line.
  for (KwpLine* l = c.line; l != nullptr; l = l->nextInFlow(), index = 0) {
    // A line without memo starts of its own may still hold a table whose cells have some, hence
    // the test for objects.
    if (!needsLayout(l) && !hasStarts(l) && l->getFlag(kKwpLineHasObjects) == 0) continue;
    for (int32_t i = index; i < l->getCount(); ++i) {
      int32_t id = startAtCell(doc, l, i, true, this);
      if (id != -1) return id;
    }
  }
  return -1;
}

int32_t KwpTextPos::prevMemoStart(KwpDoc* doc) {
  if (doc == nullptr || !isValid()) return -1;
  KwpTextPos from = *this;
  // The backward search includes the cell it begins at. If memo 7 starts at index 5 and the place
  // is at 9, the search moves to 5 and then to 4, so a start at 4 is found and memo 7 is not
  // returned again.
  int32_t enclosing = enclosingMemoId();
  if (enclosing != -1) {
    // Past the enclosing memo's own start, so that it is not found again.
    if (from.findMemoStart(enclosing, 1) == 0) return -1;
    if (from.offset > 0) {
      --from.offset;
    } else if (KwpLine* prev = from.line->prevInFlow()) {
      // The offset after the last cell is reduced to the last cell by clampIndex when the scan
      // begins.
      from.set(prev, prev->getCount());
    } else {
      return -1;
    }
  }
  Climb c = climb(from.line, from.offset);
  if (!c.ok) return -1;
  int32_t index = c.index;
  if (c.cellLine != nullptr) {
    KwpTextPos inCell;
    inCell.set(c.cellLine, c.cellIndex);
    int32_t id = doc->prevMemoStartInTable(nullptr, &inCell);
    if (id != -1) {
      *this = inCell;
      return id;
    }
    // May give -1 when the anchor is the line's first cell. clampIndex leaves that value alone,
    // the scan of this line is then empty, and the walk goes on to the previous line.
    --index;  // before the table's anchor
  }
  for (KwpLine* l = c.line; l != nullptr; l = l->prevInFlow()) {
    int32_t start = l == c.line ? clampIndex(l, index) : l->getCount() - 1;
    if (!needsLayout(l) && !hasStarts(l) && l->getFlag(kKwpLineHasObjects) == 0) continue;
    for (int32_t i = start; i >= 0; --i) {
      int32_t id = startAtCell(doc, l, i, false, this);
      if (id != -1) return id;
    }
  }
  return -1;
}

namespace {

// The backward walk of enclosingMemoId over one flow: a pure end closes its
// memo, a pure start of a closed memo reopens nothing, any other pure
// start encloses the place. Closed memos are compared by the low 8 bits
// of id + 1.
int32_t openStartBack(KwpLine* line, int32_t index, uint8_t* closed, int32_t* closedCount) {
  for (KwpLine* l = line; l != nullptr; l = l->prevInFlow()) {
    if (!needsLayout(l) && !hasStarts(l) && !hasEnds(l)) continue;
    for (int32_t i = l == line ? clampIndex(l, index) : l->getCount() - 1; i >= 0; --i) {
      const KwpChar* c = l->getAt(i);
      const uint8_t key = static_cast<uint8_t>(c->code + 1);
      if (isPureEnd(c)) {
        if (*closedCount < 256) closed[(*closedCount)++] = key;
      } else if (isPureStart(c)) {
        int32_t k = 0;
        while (k < *closedCount && closed[k] != key) ++k;
        if (k == *closedCount) return c->code;
        // The last key fills the gap, as order does not matter: keys 3, 8, 5 with 3 removed become
        // 5, 8.
        closed[k] = closed[--*closedCount];
      }
    }
  }
  return -1;
}

}  // namespace

int32_t KwpTextPos::enclosingMemoId() const {
  if (!isValid()) return -1;
  Climb c = climb(line, offset);
  if (!c.ok) return -1;
  // Right after a memo's end the place still belongs to it.
  if (offset > 0) {
    const KwpChar* before = line->getAt(offset - 1);
    // Between an end and a start that directly follows it, the place belongs to the memo that
    // starts, so the end does not answer here.
    bool startHere = offset < line->getCount() && isStart(line->getAt(offset));
    if (isEnd(before) && !startHere) return before->code;
  }
  uint8_t closed[256];
  int32_t closedCount = 0;
  if (c.cellLine != nullptr) {
    if (c.cellIndex < c.cellLine->getCount() && isStart(c.cellLine->getAt(c.cellIndex))) {
      return c.cellLine->getAt(c.cellIndex)->code;
    }
    int32_t id = openStartBack(c.cellLine, c.cellIndex, closed, &closedCount);
    if (id != -1) return id;
    // Ends met in the cell must not cancel starts in the body, so the body walk begins with an
    // empty list.
    closedCount = 0;
  }
  if (c.index < c.line->getCount() && isStart(c.line->getAt(c.index))) {
    return c.line->getAt(c.index)->code;
  }
  return openStartBack(c.line, c.index, closed, &closedCount);
}

// Works in two ways. With a table frame it searches from the first cell and uses pos for output
// only. With null it continues from pos, which must lie directly in a table cell, through the rest
// of that cell and the cells after it.
int32_t KwpDoc::nextMemoStartInTable(KwpFrame* tableFrame, KwpTextPos* pos) {
  if (pos == nullptr) return -1;
  int32_t id = -1;
  if (tableFrame != nullptr) {
    if (tableFrame->m_nType != kKwpFrameTable || tableFrame->table() == nullptr) return -1;
    for (KwpCell* cell = tableFrame->table()->firstCell(); cell != nullptr;
         cell = cell->nextCell(true)) {
      KwpLine* first = cellFirstLine(cell);
      if (first != nullptr && startInCellFrom(first, 0, pos, &id)) return id;
    }
    return -1;
  }
  if (!pos->isValid()) return -1;
  KwpFrame* f = pos->line->ownerFrame();
  KwpCell* cell = f != nullptr && f->m_nType == kKwpFrameCell ? f->m_pCell : nullptr;
  if (cell == nullptr || cell->m_pRow == nullptr || pos->line->m_pOwner == nullptr) return -1;
  if (startInCellFrom(pos->line, pos->offset, pos, &id)) return id;
  for (KwpCell* c = cell->nextCell(true); c != nullptr; c = c->nextCell(true)) {
    KwpLine* first = cellFirstLine(c);
    if (first != nullptr && startInCellFrom(first, 0, pos, &id)) return id;
  }
  return -1;
}

// Mirrors nextMemoStartInTable: with a table frame it begins at the last cell, with null at pos
// and then the cells before it. An empty last line passes -1 as the index, which simply moves the
// search to the line before.
int32_t KwpDoc::prevMemoStartInTable(KwpFrame* tableFrame, KwpTextPos* pos) {
  if (pos == nullptr) return -1;
  int32_t id = -1;
  KwpCell* from = nullptr;
  if (tableFrame != nullptr) {
    if (tableFrame->m_nType != kKwpFrameTable || tableFrame->table() == nullptr) return -1;
    from = tableFrame->table()->lastCell();
  } else {
    if (!pos->isValid()) return -1;
    KwpFrame* f = pos->line->ownerFrame();
    KwpCell* cell = f != nullptr && f->m_nType == kKwpFrameCell ? f->m_pCell : nullptr;
    if (cell == nullptr || cell->m_pRow == nullptr || pos->line->m_pOwner == nullptr) return -1;
    if (startInCellBack(pos->line, pos->offset, pos, &id)) return id;
    from = cell->prevCell(cell->m_pRow, true);
  }
  for (KwpCell* c = from; c != nullptr; c = c->prevCell(c->m_pRow, true)) {
    KwpLine* last = cellLastLine(c);
    if (last != nullptr && startInCellBack(last, last->getCount() - 1, pos, &id)) return id;
  }
  return -1;
}

// Adds to the caller's count, so the caller sets the starting value. Returns 1 once stop is
// reached, which also ends the walk over a table's cells, and 0 when the frame ends first.
// Example: from 0, starts of 3 and 5 and then the end of 3 give 1, 2, 1. inMemo follows only the
// memo whose id is m_nMemoId.
int32_t KwpDoc::countOpenMemosOfFrame(KwpFrame* frame, const KwpTextPos& stop, int32_t* count,
                                      int32_t* inMemo) {
  if (frame == nullptr || count == nullptr || inMemo == nullptr) return 0;
  if (frame->m_nType == kKwpFrameTable) {
    if (frame->table() == nullptr) return 0;
    for (KwpCell* cell = frame->table()->firstCell(); cell != nullptr;
         cell = cell->nextCell(true)) {
      if (cell->m_pFrame != nullptr && countOpenMemosOfFrame(cell->m_pFrame, stop, count, inMemo)) {
        return 1;
      }
    }
    return 0;
  }
  if (frame->m_nType != kKwpFrameCell || frame->linkedText() == nullptr) return 0;
  KwpLinkedText* text = frame->linkedText();
  for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
    if (needsLayout(l) || hasStarts(l) || hasEnds(l)) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        // Tested before the cell is counted, so an anchor at the stop place itself is left out.
        if (l == stop.line && i == stop.offset) return 1;
        const KwpChar* c = l->getAt(i);
        if (isPureStart(c)) {
          ++*count;
          if (c->code == m_nMemoId) *inMemo = 1;
        } else if (isPureEnd(c)) {
          --*count;
          if (c->code == m_nMemoId) *inMemo = 0;
        }
      }
    }
    // Needed when stop is after the last cell or its line was skipped for having no memo anchors;
    // the inner test is not met in either case.
    if (l == stop.line) return 1;
  }
  return 0;
}

namespace {

// index must be below the cell count. Removing index 2 of 5 moves cells 3 and 4 down by one and
// cuts the list to 4 cells; resize takes bytes, not cells.
void removeCell(KwpLine* line, int32_t index) {
  KwpItemList* cells = line->cells();
  const int32_t n = line->getCount();
  cells->detach();
  for (int32_t i = index; i + 1 < n; ++i) *cells->cellAt(i) = *cells->cellAt(i + 1);
  cells->resize(static_cast<uint32_t>(n - 1) * sizeof(KwpChar));
  line->setFlag(kKwpLineNeedsLayout, 1);
}

bool insertCellAtStart(KwpLine* line, const KwpChar& cell) {
  KwpItemList* cells = line->cells();
  const uint32_t n = static_cast<uint32_t>(line->getCount());
  if (!cells->insertGap((n + 1) * sizeof(KwpChar), 0, sizeof(KwpChar))) return false;
  *cells->cellAt(0) = cell;
  line->setFlag(kKwpLineNeedsLayout, 1);
  // findMemoStartInFlow skips lines without this flag. If it were not set, a later end of the same
  // id would miss the new start and get a second one.
  line->setFlag(kKwpLineMemoStarts, 1);
  return true;
}

}  // namespace

// A start without a later end in this text is removed, while an end without an earlier start gets
// one at the very beginning of the text. Lone ends of 4 and then 7 leave starts 7, 4 at the front,
// so the memos nest.
void KwpLinkedText::balanceMemoAnchors() {
  KwpLine* first = this->first();
  for (KwpLine* l = first; l != nullptr; l = nextInList(l)) {
    if (!hasStarts(l) && !hasEnds(l)) continue;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      KwpChar* c = l->getAt(i);
      if (isStart(c)) {
        KwpTextPos p;
        p.set(l, i);
        if (p.findMemoEndInFlow(c->code, 0) == 0) {
          removeCell(l, i);
          --i;  // the same index again
          // The cell c pointed to has been removed, so the end test below must not run on it.
          continue;
        }
      }
      if (isEnd(c)) {
        KwpTextPos p;
        p.set(l, i);
        // Both searches include the cell they begin at, so a cell that is start and end at once
        // can be its own partner.
        if (p.findMemoStartInFlow(c->code, 1) == 0) {
          KwpChar start;
          // The new start takes the end's id and property index, copied before the insertion
          // shifts the cells that c may point into.
          start.set(c->code, c->propIndex, kKwpCharMemo, 1);
          // An insertion into the line being read moves the current end up by one, say from 3 to
          // 4, and i follows it so that the end is not examined twice.
          if (insertCellAtStart(first, start) && l == first) ++i;
        }
      }
    }
  }
}

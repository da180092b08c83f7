// Tables at the end of a frame: an inline table that reaches past the
// frame's bottom is split between rows, the rows below the split continuing
// in a table anchored in the next line; when room comes back, rows of the
// continuation are pulled back. The row work is the table code's
// (KwpTableCode); this half of the typesetter ties it to lines, pages and
// the caret.
#include <algorithm>

#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutSeams.h"
#include "kwp/layout/KwpLineEdit.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpPageFlow.h"
#include "kwp/layout/KwpTableCode.h"
#include "kwp/layout/KwpTypesetter.h"
#include "kwp/layout/KwpWrap.h"

namespace {

constexpr int32_t kUnsplittable = 2;
constexpr int32_t kContinuesBit = 4;     // line attribute 7: the table goes on in the next line
constexpr int32_t kContinuationBit = 2;  // line attribute 7: the line holds a continuation
constexpr int32_t kRedrawGrowth = 180;
constexpr int32_t kMaxAnchorIndex = 0xFFFF;

KwpFrame* objectAt(KwpDoc* doc, const KwpLine* line, int32_t index) {
  const KwpChar* c = line != nullptr ? line->getAt(index) : nullptr;
  if (c == nullptr) return nullptr;
  if (KwpChar::recordIn(&doc->m_charProps, c->propIndex).kind != kKwpCharObject) return nullptr;
  return doc->findFrameById(c->code);
}

bool sameTable(KwpFrame* a, KwpFrame* b) {
  KwpTableCode& tables = KwpTableCode::current();
  int32_t id = tables.tableId(a);
  return id != 0 && id == tables.tableId(b);
}

// The continuation of the table at the start of the line, or null.
KwpFrame* continuationIn(KwpDoc* doc, KwpLine* next, KwpFrame* table) {
  KwpFrame* f = objectAt(doc, next, 0);
  return f != nullptr && f != table && f->m_nType == kKwpFrameTable && sameTable(f, table)
             ? f
             : nullptr;
}

void setTableBits(KwpLine* line, int32_t set, int32_t clear) {
  int32_t v = line->getFlag(kKwpLineTables);
  line->setFlag(kKwpLineTables, (v & ~clear) | set);
}

void moveFrameVertically(KwpFrame* table, int32_t dy) {
  table->m_rect.top += dy;
  table->m_rect.bottom += dy;
  KwpTableCode::current().moveCells(table, dy);
}

void invalidate(KwpDoc* doc, KwpPage* page, KrRect rect) {
  if (doc != nullptr && page != nullptr) doc->redrawPageRect(page, &rect);
}

// The caret (or the selection's other end) in a row that moved follows it
// to the same cell of the continuation.
void followMovedRows(KwpCaret* caret, KwpFrame* table, int32_t splitRow, KwpFrame* continuation) {
  if (caret == nullptr) return;
  KwpTableCode& tables = KwpTableCode::current();
  auto follow = [&](KwpLine** line, int32_t* offset) {
    KwpFrame* cell = *line != nullptr ? (*line)->ownerFrame() : nullptr;
    if (cell == nullptr || cell->m_nType != kKwpFrameCell) return false;
    int32_t row = tables.rowOfCell(table, cell);
    if (row < splitRow) return false;
    KwpFrame* target = tables.cellAt(continuation, row - splitRow, tables.columnOfCell(cell));
    if (target == nullptr || target == cell) return false;
    KwpLine* first = KwpFrame::firstLine(target);
    if (first == nullptr) return false;
    int32_t n = first->getCount();
    *line = first;
    if (*offset > n) *offset = n;
    return true;
  };
  if (follow(&caret->caretLine, &caret->caretOffset)) caret->frame = caret->caretLine->ownerFrame();
  follow(&caret->anchorLine, &caret->anchorOffset);
}

}  // namespace

int32_t KwpTypesetter::splitInlineTable(int32_t room, int32_t mode) {
  if (doc == nullptr || frame == nullptr || line == nullptr || page == nullptr) return 0;
  if (frame->m_nType == kKwpFrameCell) return 0;
  KwpTableCode& tables = KwpTableCode::current();
  int32_t bottom = vertical != 0 ? textRect.bottom : textRect.top + room;

  int32_t index = -1;
  KwpFrame* table = tables.splittableTable(doc, line, &index);
  // The frame keeps its anchor index in 16 bits: a table anchored further
  // into a line is not split (it stays whole).
  if (table == nullptr || index > kMaxAnchorIndex) return 0;
  table->setPage(page, 1);
  table->m_pAnchorLine = line;
  table->m_nAnchorIndex = static_cast<uint16_t>(index);
  if (!tables.hasRecord(table)) {
    // A table frame without its record cannot be laid out: it goes with its anchor.
    KwpLayout::deleteChars(doc, line, index, 1, false, false);
    doc->m_floatFrames.remove(table);
    return 1;  // the line changed: it is laid out again
  }
  if (tables.rowCount(table) <= 0) {
    tables.repairRows(table);
    return 0;
  }
  if (tables.splitKind(table) == kUnsplittable) return 0;

  int32_t expectedTop = textRect.top + top + table->m_outerMargins[1];
  const int32_t dy = vertical == 0 ? expectedTop - table->m_rect.top : 0;
  bottom -= table->m_outerMargins[3];
  // The split is looked for where the table is to stand; the table (every
  // cell of a long one) is moved there only when it stays on this page.
  int32_t row = tables.findSplitRow(table, bottom - dy, mode);
  // Row 0 would leave nothing behind: then the whole line moves on instead;
  // in the body text it lands on a later page, and the table is moved there.
  if (row == 0 && isBodyFrame()) return 0;
  if (dy != 0) moveFrameVertically(table, dy);
  if (row <= 0 || row >= tables.rowCount(table) || tables.rowBottom(table, row) <= bottom) return 0;

  if (isBodyFrame()) {
    KwpFrame* following = KwpFrame::nextInFlow(frame);
    bool followsOnPage = following != nullptr && following->storedPage() == page;
    if (!followsOnPage && pageSetupDiffers(page)) {
      KwpLayout::insertPage(doc, page->m_nPageNumber, false, true, false);
    }
  }

  // The continuation may already start the next line, in this frame or in
  // the next one of the flow.
  KwpLine* next = line->nextInFlow();
  KwpFrame* continuation = continuationIn(doc, next, table);
  bool created = false;
  if (continuation == nullptr) {
    continuation = tables.createContinuation(doc, page, table, row);
    if (continuation == nullptr) return 0;
    created = true;
    // The continuation's anchor starts a new line after the table's anchor
    // (and takes the rest of the table's line with it).
    next = KwpTable::insertPartAnchor(doc, continuation, line, index);
    if (next == nullptr) {
      tables.removeContinuation(continuation);
      delete continuation;
      return 0;
    }
  } else if (index + 1 < line->getCount()) {
    // Characters after the table follow the continuation's anchor, so that
    // the two parts stay in consecutive lines.
    KwpItemList tail;
    int32_t count = line->getCount() - (index + 1);
    if (KwpLayout::extractChars(line, index + 1, count, &tail, true) != 0) {
      for (int32_t i = 0; i < count; ++i)
        KwpLayout::insertChar(doc, next, 1 + i, *tail.cellAt(i), false);
      if (line->isParaEnd()) {
        line->m_nFlags0 = static_cast<uint8_t>(line->m_nFlags0 & ~0x80);
        next->m_nFlags0 = static_cast<uint8_t>(next->m_nFlags0 | 0x80);
      }
    }
  }

  setTableBits(line, kContinuesBit, 0);
  const int32_t moved = tables.rowCount(table) - row;
  if (!tables.moveRowsToContinuation(table, row, continuation)) {
    setTableBits(line, 0, kContinuesBit);
    if (created) {
      // Nothing moved: the new continuation and its anchor go again.
      KwpLayout::deleteChars(doc, next, 0, 1, false, false);
      tables.removeContinuation(continuation);
      doc->m_floatFrames.remove(continuation);
    }
    return 0;
  }
  int32_t width = table->m_rect.right - table->m_rect.left;
  if (continuation->m_rect.right - continuation->m_rect.left != width) {
    continuation->m_rect.right = continuation->m_rect.left + width;
  }
  int32_t gap =
      tables.firstCellTop(continuation) - continuation->m_rect.top - tables.headerGap(continuation);
  if (gap > 0) {
    tables.moveCells(continuation, -gap);
    continuation->m_rect.bottom -= gap;
  }
  setTableBits(next, kContinuationBit, 0);
  KwpLineState::setPending(next, true);
  KwpPage* nextPage = next->getPage();
  continuation->setPage(nextPage != nullptr ? nextPage : page, 1);
  tableMoved = 1;
  followMovedRows(caret, table, row, continuation);
  // A note whose reference went with the rows follows it to its page.
  if (isBodyFrame()) {
    const int32_t note = tables.firstNoteMark(continuation, moved);
    if (note >= 0 && KwpLayout::relocateNote(doc, page, frame, note) != 0) {
      availHeight = availableHeight();
    }
  }
  KrRect area = table->m_rect;
  if (continuation->m_rect.bottom > area.bottom) area.bottom = continuation->m_rect.bottom;
  invalidate(doc, page, area);
  return 1;
}

int32_t KwpTypesetter::rejoinTable(int32_t room, int32_t extra) {
  if (doc == nullptr || frame == nullptr || line == nullptr || page == nullptr) return 0;
  if (frame->m_nType == kKwpFrameCell) return 0;
  int32_t last = line->getCount() - 1;
  KwpFrame* table = objectAt(doc, line, last);
  if (table == nullptr || table->m_nType != kKwpFrameTable || last > kMaxAnchorIndex) return 0;
  table->setPage(page, 1);
  table->m_pAnchorLine = line;
  table->m_nAnchorIndex = static_cast<uint16_t>(last);
  KwpTableCode& tables = KwpTableCode::current();
  int32_t rejoined = 0;
  // A continuation that gives back every row may be followed by a further
  // part of the table: the room still left goes on to that one. Each pass
  // removes a part, so the walk ends after the table's parts.
  for (int32_t pass = 0; pass < kMaxAnchorIndex; ++pass) {
    KwpLine* next = lineList->nextInList(line);
    if (next == nullptr) next = line->nextInFlow();
    KwpFrame* continuation = continuationIn(doc, next, table);
    if (continuation == nullptr) break;

    int32_t tableHeight = table->m_rect.bottom - table->m_rect.top;
    int32_t space = availHeight - top - tableHeight;
    int32_t rows = space > room + extra ? space : room;
    int32_t result = tables.moveRowsBack(table, continuation, &rows);
    if (result == 3) result = tables.moveRowsBack(table, continuation, &rows);
    if (result != 1) {
      if (pass == 0) return result == 3 ? 0 : result;
      break;
    }
    rejoined = 1;
    room = rows;
    extra = 0;

    KrRect area = table->m_rect;
    bool lastFrame = continuation == doc->m_floatFrames.last();
    KwpLineState::setPending(next, true);
    const bool emptied = tables.rowCount(continuation) == 0;
    if (emptied) {
      // Every row came back: the table no longer goes on, and the emptied
      // continuation goes with its anchor (and its line when that is all).
      setTableBits(line, next->getFlag(kKwpLineTables) & kContinuesBit, kContinuesBit);
      if (next->getCount() <= 1) {
        if (caret != nullptr && (caret->caretLine == next || caret->anchorLine == next)) {
          caret->setLine(line, line->getCount(), caret->mode, false, false);
        }
        next->destroy();
      } else {
        KwpLayout::deleteChars(doc, next, 0, 1, false, false);
        setTableBits(next, 0, kContinuationBit);
        // The line's height was the continuation's. Until it is laid out
        // again it counts the height of the text it keeps, so that a page
        // with room for that text takes it back.
        int32_t kept = 0;
        for (int32_t i = 0; i < next->getCount(); ++i) {
          kept = std::max(kept, KwpLayout::getCharHeight(doc, next, i));
        }
        next->m_nExtentA = kept;
        next->m_nExtentB = 0;
      }
      tables.removeContinuation(continuation);
      doc->m_floatFrames.remove(continuation);
    }
    if (lastFrame) {
      area.left -= kRedrawGrowth;
      area.top -= kRedrawGrowth;
      area.right += kRedrawGrowth;
      area.bottom += kRedrawGrowth;
    }
    invalidate(doc, page, area);
    if (!emptied || (line->getFlag(kKwpLineTables) & kContinuesBit) == 0) break;
  }
  return rejoined;
}

int32_t KwpTypesetter::hwpObjectReserve() {
  if (doc == nullptr || line == nullptr || !KwpLayoutDocState::hwpLayout(doc) || !isBodyFrame()) {
    return 0;
  }
  KwpLine* prev = lineList != nullptr ? lineList->prevInList(line) : nullptr;
  if (prev == nullptr) return 0;
  KwpFrame* f = objectAt(doc, line, 0);
  if (f == nullptr || f->isInline() || KwpLayout::frameWrapMode(f) != 2) return 0;
  int32_t prevBottom = textRect.top + prev->m_nTop;
  if (f->m_rect.top <= textRect.top || f->m_rect.bottom > prevBottom) return 0;
  int32_t height = f->m_rect.bottom - f->m_rect.top;
  return height + prev->m_nTop > availHeight ? height : 0;
}

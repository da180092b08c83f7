// Tables continued across lines (see KwpContinuedTables.h).
#include "kwp/layout/KwpContinuedTables.h"

#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/layout/KwpTableCode.h"

namespace KwpLayout {
namespace {

// The table frame an object-anchor cell names, or null.
KwpFrame* tableOf(KwpDoc* doc, const KwpChar* cell) {
  // For an object cell the code is a frame id, not a character. Anchored frames of other types
  // give null, so callers treat them like plain text.
  if (doc == nullptr || cell == nullptr || cell->getKind() != kKwpCharObject) return nullptr;
  KwpFrame* f = doc->findFrameById(cell->code);
  return f != nullptr && f->m_nType == kKwpFrameTable ? f : nullptr;
}

// The table id that all parts of one split table share (0: none known).
int32_t tableIdOf(const KwpFrame* f) {
  return KwpTableCode::current().tableId(const_cast<KwpFrame*>(f));
}

}  // namespace

// Id 0 must not match: two tables without a known id would otherwise pass for parts of one table.
bool isSameTable(const KwpFrame* a, const KwpFrame* b) {
  if (a == nullptr || b == nullptr || a->m_nType != kKwpFrameTable ||
      b->m_nType != kKwpFrameTable) {
    return false;
  }
  int32_t id = tableIdOf(a);
  return id != 0 && id == tableIdOf(b);
}

// The index is a position between cells, so the cell count itself is allowed. In a line of 3
// cells, index 3 compares cell 2 with the first cell of the next line that has any, and index 0
// looks back in the same way.
int32_t isInContinuedTable(KwpDoc* doc, KwpLine* line, int32_t index) {
  if (line == nullptr || line->getCount() == 0 || index < 0 || index > line->getCount()) return 0;
  const KwpChar* before = nullptr;
  const KwpChar* after = nullptr;
  if (index == 0) {
    KwpLine* prev = prevNonEmptyLine(line);
    before = prev != nullptr ? prev->getLast() : nullptr;
    after = line->getFirst();
  } else if (index == line->getCount()) {
    KwpLine* next = nextNonEmptyLine(line);
    before = line->getLast();
    after = next != nullptr ? next->getFirst() : nullptr;
  } else {
    before = line->getAt(index - 1);
    after = line->getAt(index);
  }
  return isSameTable(tableOf(doc, before), tableOf(doc, after)) ? 1 : 0;
}

// Only the touching cells count, the last of one line and the first of the other. The result is
// the part that ends, not the one that continues.
KwpFrame* tableContinuesAcross(KwpDoc* doc, KwpLine* line, KwpLine* following) {
  if (line == nullptr || following == nullptr) return nullptr;
  KwpFrame* ending = tableOf(doc, line->getLast());
  return isSameTable(ending, tableOf(doc, following->getFirst())) ? ending : nullptr;
}

KwpLine* firstLineOfTableChain(KwpDoc* doc, KwpLine* line) {
  if (line == nullptr) return nullptr;
  for (KwpLine* prev = line->prevInFlow();
       prev != nullptr && tableContinuesAcross(doc, prev, line) != nullptr; prev = line->prevInFlow()) {
    line = prev;
  }
  return line;
}

KwpLine* lastLineOfTableChain(KwpDoc* doc, KwpLine* line) {
  if (line == nullptr) return nullptr;
  // Every step goes one line on: the walk ends with the text at the latest.
  while (continuedTableAfter(doc, line) != nullptr) {
    KwpLine* next = nextNonEmptyLine(line);
    // continuedTableAfter can also answer from two parts inside this one line, in which case there
    // may be no line to go on to.
    if (next == nullptr) break;
    line = next;
  }
  return line;
}

// Looks first for two successive parts of one table within the line, then compares the line's last
// table with the first table of the next non-empty line. Later tables on that next line are not
// considered.
KwpFrame* continuedTableAfter(KwpDoc* doc, KwpLine* line) {
  if (doc == nullptr || line == nullptr) return nullptr;
  KwpFrame* last = nullptr;
  for (int32_t i = 0; i < line->getCount(); ++i) {
    KwpFrame* f = tableOf(doc, line->getAt(i));
    if (f == nullptr) continue;
    if (last != nullptr && isSameTable(last, f)) return f;
    last = f;
  }
  if (last == nullptr) return nullptr;
  KwpLine* next = nextNonEmptyLine(line);
  if (next == nullptr) return nullptr;
  for (int32_t i = 0; i < next->getCount(); ++i) {
    KwpFrame* f = tableOf(doc, next->getAt(i));
    if (f == nullptr) continue;
    // The anchor is refreshed before the comparison, so this query changes the frame it finds even
    // when it belongs to another table and null is returned. lastLineOfTableChain has the same
    // effect through its calls.
    f->m_pAnchorLine = next;
    f->m_nAnchorIndex = static_cast<uint16_t>(i);
    return isSameTable(last, f) ? f : nullptr;
  }
  return nullptr;
}

// Single-row tables are passed over, so the result need not be the first table on the line.
KwpFrame* firstMultiRowTable(KwpDoc* doc, KwpLine* line) {
  if (doc == nullptr || line == nullptr) return nullptr;
  for (int32_t i = 0; i < line->getCount(); ++i) {
    KwpFrame* f = tableOf(doc, line->getAt(i));
    if (f != nullptr && KwpTableCode::current().rowCount(f) > 1) return f;
  }
  return nullptr;
}

KwpLine* prevNonEmptyLine(KwpLine* line) {
  for (KwpLine* l = line != nullptr ? line->prevInFlow() : nullptr; l != nullptr;
       l = l->prevInFlow()) {
    if (l->getCount() > 0) return l;
  }
  return nullptr;
}

KwpLine* nextNonEmptyLine(KwpLine* line) {
  for (KwpLine* l = line != nullptr ? line->nextInFlow() : nullptr; l != nullptr;
       l = l->nextInFlow()) {
    if (l->getCount() > 0) return l;
  }
  return nullptr;
}

// Unlike isSameTable, this compares the ids stored in the tables themselves and takes only ids
// above 0. The first table on the next non-empty line decides; if it does not match, the search
// ends there.
KwpFrame* findContinuedTable(KwpDoc* doc, KwpFrame* tableFrame, KwpLine* line) {
  KwpTable* table = tableFrame != nullptr && tableFrame->m_nType == kKwpFrameTable
                        ? tableFrame->table()
                        : nullptr;
  KwpLine* next = nextNonEmptyLine(line);
  if (doc == nullptr || table == nullptr || next == nullptr) return nullptr;
  for (int32_t i = 0; i < next->getCount(); ++i) {
    KwpFrame* f = tableOf(doc, next->getAt(i));
    if (f == nullptr) continue;
    KwpPage* page = next->getPage();
    // The frame follows its line to that line's page before the ids are compared, so a table that
    // turns out not to be the continuation is moved as well.
    if (page != nullptr && f->storedPage() != page) f->setPage(page, 7);
    KwpTable* t = f->table();
    // A part without a first row is refused even when its id matches, so a frame returned from
    // here has at least one row.
    return t != nullptr && table->m_nTableId > 0 && t->m_nTableId == table->m_nTableId &&
                   t->m_pFirstRow != nullptr
               ? f
               : nullptr;
  }
  return nullptr;
}

}  // namespace KwpLayout

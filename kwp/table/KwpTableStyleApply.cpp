// Applying a table style: the borders, the shading and some character
// formats of every cell are rewritten from the style's parts (whole table,
// then odd and even bands, first column, header row and last row, later
// ones overwriting earlier ones), over the whole chain of parts of a table
// split over pages.
#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "graphics/shape/KrShapeFormat.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/tables/KwpTableStyle.h"

namespace {

constexpr uint32_t kNoFill = 0xFFFFFFFF;
constexpr int32_t kMaxParts = 1 << 20;

KrRect partRect(const KwpCell* c) {
  KwpFrame* f = c->getTableFrame();
  return f != nullptr ? f->m_rect : KrRect(0, 0, 0, 0);
}

KwpTable* lastPartOf(KwpTable* t) {
  int32_t n = 0;
  while (t->m_pNextPart != nullptr && n++ < kMaxParts) t = t->m_pNextPart;
  return t;
}

// The row after `row` over the chain.
KwpRow* nextRow(KwpRow* row) {
  if (row->m_pNext != nullptr) return row->m_pNext;
  KwpTable* t = row->m_pTable;
  return t != nullptr && t->m_pNextPart != nullptr ? t->m_pNextPart->m_pFirstRow : nullptr;
}

// The rows of the chain from `first` in order.
template <typename Visit>
void forEachRow(KwpTable* first, Visit visit) {
  int32_t n = 0;
  for (KwpTable* t = first; t != nullptr && n++ < kMaxParts; t = t->m_pNextPart) {
    for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) visit(r);
  }
}

// Edges of styled cells merged into runs: on one line of one part, each
// run from `from` to `to` along the line.
using EdgeRun = KwpEdgeRun;

std::vector<EdgeRun> mergeRuns(std::vector<EdgeRun> edges) { return KwpMergeEdgeRuns(std::move(edges)); }

bool isStyled(const std::vector<KwpCell*>& styled, const KwpCell* c) {
  return std::find(styled.begin(), styled.end(), c) != styled.end();
}

// The cells just below the styled cells take the part's bottom border as
// their top: the bottoms merged into runs, every cell of the part whose top
// lies on a run and which lies across within it; at the part frame's bottom
// the cells at the top of the next part (by their offset from its left).
void borderCellsBelow(const std::vector<KwpCell*>& styled, const KwpBorder& b) {
  std::vector<EdgeRun> edges;
  for (KwpCell* s : styled) {
    if (s->m_pRow == nullptr || s->m_pRow->m_pTable == nullptr) continue;
    edges.push_back({s->m_pRow->m_pTable, s->getBottom(), s->getLeft(), s->getRight()});
  }
  for (const EdgeRun& run : mergeRuns(edges)) {
    const KwpTable* part = run.part;
    const KwpFrame* pf = part->m_pFrame;
    const KwpTable* into = part;
    int32_t y = run.at, dx = 0;
    if (pf != nullptr && run.at >= pf->m_rect.bottom && part->m_pNextPart != nullptr &&
        part->m_pNextPart->m_pFrame != nullptr) {
      // The run closes the part: it goes on at the top of the next one.
      into = part->m_pNextPart;
      const KwpCell* head = into->firstCell();
      y = head != nullptr && head->m_pFrame != nullptr ? head->getTop() : into->m_pFrame->m_rect.top;
      dx = into->m_pFrame->m_rect.left - pf->m_rect.left;
    }
    for (KwpRow* r = into->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame == nullptr || isStyled(styled, c) || c->getTop() != y) continue;
        if (c->getLeft() >= run.from + dx && c->getRight() <= run.to + dx) c->m_borders.top() = b;
      }
    }
  }
}

// The cells just right of the styled cells take the part's right border as
// their left: the right edges merged into runs, every cell of the part whose
// left lies on a run and which lies within it.
void borderCellsRightOf(const std::vector<KwpCell*>& styled, const KwpBorder& b) {
  std::vector<EdgeRun> edges;
  for (KwpCell* s : styled) {
    if (s->m_pRow == nullptr || s->m_pRow->m_pTable == nullptr) continue;
    edges.push_back({s->m_pRow->m_pTable, s->getRight(), s->getTop(), s->getBottom()});
  }
  for (const EdgeRun& run : mergeRuns(edges)) {
    for (KwpRow* r = run.part->m_pFirstRow; r != nullptr; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c->m_pFrame == nullptr || isStyled(styled, c)) continue;
        if (c->getLeft() != run.at || c->getTop() < run.from || c->getBottom() > run.to) continue;
        c->m_borders.left() = b;
      }
    }
  }
}

void styleDiagonals(const KwpTableStylePart& p, KwpCell* c) {
  if (p.diagonals != nullptr) {
    c->setDiagonals(p.diagonals);
  } else if (c->m_pDiagonals != nullptr) {
    c->m_pDiagonals->mask = 0;
  }
}

// Every part of a row: left and right from the part at the row's ends,
// inside vertical between; top and bottom from the part.
void styleRow(KwpDoc* doc, const KwpTableStylePart& p, KwpRow* row, bool setTop) {
  for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    if (c->m_pFrame == nullptr) continue;
    if (p.charMask != 0) KwpTableStylePart::applyCharProps(doc, p, c);
    KwpTableStylePart::applyShading(p, c);
    c->m_borders.left() = c == row->m_pFirstCell ? p.left : p.insideVertical;
    c->m_borders.right() = c->m_pNext == nullptr ? p.right : p.insideVertical;
    if (setTop) c->m_borders.top() = p.top;
    c->m_borders.bottom() = p.bottom;
  }
}

std::vector<KwpCell*> cellsOf(KwpRow* row) {
  std::vector<KwpCell*> out;
  for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
    if (c->m_pFrame != nullptr) out.push_back(c);
  }
  return out;
}

}  // namespace

void KwpTableStylePart::applyCharProps(KwpDoc* doc, const KwpTableStylePart& p, KwpCell* c) {
  KwpFrame* f = c->m_pFrame;
  if (doc == nullptr || f == nullptr || !f->isTextBearing()) return;
  KwpLinkedText* text = f->linkedText();
  int32_t budget = 32768;
  for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr && budget-- > 0;
       l = text->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      KwpChar* ch = l->getAt(i);
      KwpCharProps r = KwpChar::recordIn(&doc->m_charProps, ch->propIndex);
      if (p.charMask & kKwpStyleMaskColour) r.textColour = p.charProps.textColour;
      if (p.charMask & kKwpStyleMaskClearAttrs) {
        r.style = 0;
      } else if (p.charMask & kKwpStyleMaskBold) {
        r.style =
            static_cast<uint16_t>((r.style & ~kKwpStyleBold) | (p.charProps.style & kKwpStyleBold));
      }
      ch->propIndex = doc->m_charProps.findOrAdd(r);
    }
  }
}

void KwpTableStylePart::applyShading(const KwpTableStylePart& p, KwpCell* c) {
  KwpFrame* f = c->m_pFrame;
  if (f == nullptr) return;
  const uint32_t colour = p.shading;
  KrShapeFormat* format = f->shapeFormat();
  if (format != nullptr && format->m_fill.m_nType == kFillSolid &&
      format->m_fill.m_crColor == colour) {
    return;
  }
  if (format == nullptr) {
    if (colour == kNoFill) return;
    format = KwpLinkCreateShapeFormat(&f->m_rect);
    if (format == nullptr) return;
    format->m_line.m_crColor = kNoFill;
    f->setShapeFormat(format);
  }
  format->m_fill.m_nType = colour != kNoFill ? kFillSolid : kFillNone;
  format->m_fill.setColor(colour);
  format->m_fill.setBackColor(colour);
}

KwpTableStyleList* KwpTableSelection::styles() {
  if (m_pStyles == nullptr) {
    try {
      m_pStyles = new KwpTableStyleList();
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  return m_pStyles;
}

void KwpTableSelection::applyWholeTablePart(KwpDoc* doc, const KwpTableStylePart* p,
                                            KwpTable* table) {
  if (p == nullptr || table == nullptr) return;
  // Only the list of cells to refit starts again; the table, the block
  // and the caret's place in the editing state stay.
  clearRefit();
  KwpTable* last = lastPartOf(table);
  forEachRow(table, [&](KwpRow* row) {
    for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      if (c->m_pFrame == nullptr) continue;
      const KrRect pr = partRect(c);
      if (p->charMask != 0) KwpTableStylePart::applyCharProps(doc, *p, c);
      KwpTableStylePart::applyShading(*p, c);
      c->m_borders.left() = c->getLeft() == pr.left ? p->left : p->insideVertical;
      c->m_borders.right() = c->getRight() == pr.right ? p->right : p->insideVertical;
      c->m_borders.top() =
          c->getTop() == pr.top && row->m_pTable == table ? p->top : p->insideHorizontal;
      c->m_borders.bottom() =
          c->getBottom() == pr.bottom && row->m_pTable == last ? p->bottom : p->insideHorizontal;
      styleDiagonals(*p, c);
      if (c->m_nPieceState != 2 && c->m_nPieceState != 3) m_refit.push_back(c);
    }
  });
}

void KwpTableSelection::applyHeaderRowPart(KwpDoc* doc, const KwpTableStylePart* p,
                                           KwpTable* table) {
  if (p == nullptr || table == nullptr) return;
  KwpRow* row = table->firstPart()->m_pFirstRow;
  if (row == nullptr) return;
  styleRow(doc, *p, row, true);
  if (nextRow(row) != nullptr) borderCellsBelow(cellsOf(row), p->bottom);
}

void KwpTableSelection::applyLastRowPart(KwpDoc* doc, const KwpTableStylePart* p, KwpTable* table) {
  if (p == nullptr || table == nullptr) return;
  KwpRow* row = lastPartOf(table->firstPart())->lastRow();
  if (row != nullptr) styleRow(doc, *p, row, true);
}

void KwpTableSelection::applyOddBandPart(KwpDoc* doc, const KwpTableStylePart* part,
                                          KwpTable* table, bool withHeader, bool withLastRow) {
  applyBandPart(doc, part, table, true, withHeader, withLastRow);
}

void KwpTableSelection::applyEvenBandPart(KwpDoc* doc, const KwpTableStylePart* part,
                                           KwpTable* table, bool withHeader, bool withLastRow) {
  applyBandPart(doc, part, table, false, withHeader, withLastRow);
}

void KwpTableSelection::applyBandPart(KwpDoc* doc, const KwpTableStylePart* p, KwpTable* table,
                                      bool odd, bool withHeader, bool withLastRow) {
  if (p == nullptr || table == nullptr) return;
  KwpTable* first = table->firstPart();
  KwpRow* lastRow = withLastRow ? lastPartOf(first)->lastRow() : nullptr;
  std::vector<KwpCell*> styled;
  int32_t number = 0;  // rows counted from 1
  bool firstStyled = true;
  bool stopped = false;  // at the last row, which the last-row part styles
  forEachRow(first, [&](KwpRow* row) {
    ++number;
    if (row == lastRow) stopped = true;
    if (stopped) return;
    bool styleIt;
    if (odd) {
      int32_t counted = withHeader ? number - 1 : number;
      styleIt = counted >= 1 && counted % 2 == 1;
    } else {
      styleIt = number >= 2 && (withHeader ? number % 2 == 1 : number % 2 == 0);
    }
    if (!styleIt) return;
    bool keepTop = odd && withHeader && firstStyled;
    styleRow(doc, *p, row, !keepTop);
    firstStyled = false;
    std::vector<KwpCell*> cells = cellsOf(row);
    styled.insert(styled.end(), cells.begin(), cells.end());
  });
  borderCellsBelow(styled, p->bottom);
}

void KwpTableSelection::applyFirstColumnPart(KwpDoc* doc, const KwpTableStylePart* p,
                                             KwpTable* table) {
  if (p == nullptr || table == nullptr) return;
  KwpTable* first = table->firstPart();
  KwpRow* firstRow = first->m_pFirstRow;
  KwpRow* lastRow = lastPartOf(first)->lastRow();
  const bool mirrored = (first->m_nFlags & 0x10) != 0;
  std::vector<KwpCell*> styled;
  forEachRow(first, [&](KwpRow* row) {
    KwpCell* c = row->m_pFirstCell;
    if (c == nullptr || c->m_pFrame == nullptr) return;
    const KrRect pr = partRect(c);
    if (mirrored ? c->getRight() != pr.right : c->getLeft() != pr.left) return;
    if (p->charMask != 0) KwpTableStylePart::applyCharProps(doc, *p, c);
    KwpTableStylePart::applyShading(*p, c);
    c->m_borders.left() = p->left;
    c->m_borders.top() = row == firstRow ? p->top : p->insideHorizontal;
    c->m_borders.bottom() = row == lastRow ? p->bottom : p->insideHorizontal;
    c->m_borders.right() = p->right;
    styled.push_back(c);
  });
  // The cells right of the column, also those beside a cell spanning rows.
  borderCellsRightOf(styled, p->right);
}

int32_t KwpTableSelection::applyTableStyle(KwpTable* table, int32_t id, int32_t options) {
  KwpTableStyleList* list = styles();
  if (list == nullptr || table == nullptr || id < 1 || id > list->count() ||
      table->m_pFirstRow == nullptr) {
    return 0;
  }
  KwpTableStyle* style = list->findById(id);
  if (style == nullptr) return 0;
  KwpDoc* doc = table->m_pFrame != nullptr ? table->m_pFrame->getDoc() : nullptr;
  if (doc == nullptr) doc = KwpDoc::current();
  style->setOptions(options < 0 ? KwpTableStyle::defaultOptions(id) : static_cast<uint32_t>(options));
  const uint32_t o = style->getOptions();
  const bool header = (o & 1) != 0, lastRow = (o & 2) != 0;
  applyWholeTablePart(doc, &style->m_whole, table);
  if (o & 4) applyOddBandPart(doc, style->part(kKwpStyleOddBands), table, header, lastRow);
  if (o & 8) applyEvenBandPart(doc, style->part(kKwpStyleEvenBands), table, header, lastRow);
  if (o & 16) applyFirstColumnPart(doc, style->part(kKwpStyleFirstColumn), table);
  if (header) applyHeaderRowPart(doc, style->part(kKwpStyleHeaderRow), table);
  if (lastRow) applyLastRowPart(doc, style->part(kKwpStyleLastRow), table);
  int32_t n = 0;
  for (KwpTable* t = table; t != nullptr && n++ < kMaxParts; t = t->m_pNextPart) {
    t->m_nStyleId = id;
    t->m_nStyleOptions = static_cast<int32_t>(o);
    if (doc != nullptr && t->m_pFrame != nullptr) doc->redrawFrame(t->m_pFrame);
  }
  return 1;
}

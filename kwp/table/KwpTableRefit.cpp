// Cell refit: each cell frame is given the height its text needs and its row
// grows or shrinks with it (the cells sharing the row's bottom edge, the
// rows below and the table frame follow). The refit list of the table
// editing state is worked under the time slice and resumes where a spent
// slice stopped it, so a long table is never refitted from its first cell
// again.
#include <algorithm>
#include <functional>
#include <vector>

#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShapeFormat.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/base/KwpTimeSlice.h"
#include "kwp/layout/KwpAnchorSearch.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/document/KwpLayoutDocState.h"

namespace {

constexpr int32_t kMinCellHeight = 20;
constexpr int32_t kMeasureBound = 168380000;
constexpr int32_t kCheckEvery = 20;
// The preparation after loading checks the slice every kLoadCheckEvery
// cells of an importer-placed document, and calls its tables large past
// kLargeTableCells cells.
constexpr int32_t kLoadCheckEvery = 200;
constexpr int32_t kLargeTableCells = 500;

// The height the laid-out lines of a frame take, insets included; 0 when
// none is placed.
int32_t placedTextHeight(const KwpFrame* f) {
  KwpLinkedText* text = f->linkedText();
  KwpLine* first = text != nullptr ? text->first() : nullptr;
  if (first == nullptr || first->m_nTop == kKwpLineUnplaced) return 0;
  // Layout's own measure: the last placed line's bottom (a line's position
  // is its baseline, its descent and spacing below it) and the bottom
  // margin.
  int32_t height = KwpLayout::getFrameContentHeight(const_cast<KwpFrame*>(f));
  // Text centred or at the bottom of its cell sits lower than the top inset;
  // the room above it is not content (else the cell would grow by it on
  // every pass). An object floating above the first line is content.
  if (((f->m_nFlags0 >> 2) & 0x03) != 0) {
    int32_t ml, mt, mr, mb;
    KwpLayout::frameTextMargins(f, &ml, &mt, &mr, &mb);
    KwpDoc* doc = KwpDoc::current();
    int32_t gap = KwpLayout::textBlockTop(doc, const_cast<KwpFrame*>(f),
                                          first->m_nTop - first->m_nExtentA) - mt;
    if (doc != nullptr) gap -= doc->m_paraProps.getAt(first->m_nParaIndex).spaceBefore;
    if (gap > 0) height -= gap;
  }
  // A web page's cell holds the pictures its text goes round.
  KwpDoc* doc = const_cast<KwpFrame*>(f)->getDoc();
  const KwpLayoutDocState* st = KwpLayoutDocState::of(doc);
  if (doc != nullptr && (doc->m_nDocType == kKwpDocHtml || doc->m_nDocType == kKwpDocMht) && st != nullptr &&
      st->sideFloats != 0) {
    int32_t ml, mt, mr, mb;
    KwpLayout::frameTextMargins(f, &ml, &mt, &mr, &mb);
    for (KwpLine* l = first; l != nullptr && l->m_nTop != kKwpLineUnplaced; l = text->nextInList(l)) {
      if (!KwpLineState::holdsAnchor(l)) continue;
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        if (c->getKind() != kKwpCharObject) continue;
        const KwpFrame* g = doc->findFrameById(c->code);
        if (g == nullptr || g == f || g->isInline() || (g->m_nFlags3 & 0x60) != 0x60 || (g->m_nFlags0 & 0x30) == 0)
          continue;
        const int64_t bottom = int64_t{g->m_rect.bottom} + g->m_outerMargins[3] - f->m_rect.top + mb;
        if (bottom > height && bottom < kMeasureBound) height = static_cast<int32_t>(bottom);
      }
    }
  }
  return height;
}

// Text centred or at the bottom of a cell, placed again in its height.
void alignCellText(KwpDoc* doc, KwpFrame* f) {
  if (doc == nullptr || f == nullptr || ((f->m_nFlags0 >> 2) & 0x03) == 0) return;
  KwpLayout::resetFrameTop(doc, f, true);
  KwpLayout::alignFrameText(doc, f, true);
}

int32_t withMinimum(const KwpCell* cell, int32_t needed, bool respectSpec) {
  if (respectSpec && cell != nullptr && cell->m_nPieceState == 0 && cell->heightIsMinimum() &&
      needed < cell->m_nSpecHeight) {
    needed = cell->m_nSpecHeight;
  }
  return std::max(needed, kMinCellHeight);
}

}  // namespace

int32_t KwpTable::cellContentHeight(KwpDoc* doc, KwpFrame* cellFrame, bool respectSpec,
                                    bool paginating) {
  if (doc == nullptr || cellFrame == nullptr) return 0;
  KwpLinkedText* text = cellFrame->linkedText();
  if (text == nullptr || text->first() == nullptr) return kMinCellHeight;
  if (cellFrame->m_nVertical != 0) {
    // Vertical text runs down the cell and wraps at its height: laid out in
    // a frame stretched to the bound its lines would not wrap (and would
    // stay laid out so, past the cell). It is laid out in the cell as it
    // is, and needs what its first line takes across.
    KwpLayout::relayoutLinkedFrames(doc, cellFrame, false);
    const KwpLine* first = text->first();
    return first->m_nTop == kKwpLineUnplaced ? 0 : first->m_nExtentA + first->m_nExtentB;
  }
  const KrRect saved = cellFrame->m_rect;
  const int32_t bound = kMeasureBound;
  const KwpTable* table = cellFrame->m_pCell != nullptr ? cellFrame->m_pCell->getTable() : nullptr;
  const KwpFrame* tableFrame = table != nullptr ? table->m_pFrame : nullptr;
  // A cell's text is measured whole, also while pages are made: a bound of
  // ten page heights left a long cell's text unplaced (a web page saved as
  // one big table showed none of it on its first pages). Outside pagination
  // a table kept whole that already reaches past the bound is not measured.
  if (saved.bottom - saved.top >= kMeasureBound) return -1;
  if (!paginating && tableFrame != nullptr && !tableFrame->isInline() && tableFrame->m_rect.bottom >= kMeasureBound)
    return -1;
  // Laid out once into a frame stretched to the bound, then measured; the
  // text stays at the top meanwhile and takes its alignment in the cell's
  // own height afterwards.
  const uint8_t flags = cellFrame->m_nFlags0;
  cellFrame->m_nFlags0 = static_cast<uint8_t>(flags & ~0x0C);
  cellFrame->m_rect.bottom = static_cast<int32_t>(std::min<int64_t>(int64_t{saved.top} + bound, INT32_MAX));
  KwpLayout::relayoutLinkedFrames(doc, cellFrame, false);
  cellFrame->m_rect = saved;
  cellFrame->m_nFlags0 = flags;
  const int32_t height = withMinimum(cellFrame->m_pCell, placedTextHeight(cellFrame), respectSpec);
  alignCellText(doc, cellFrame);
  return height;
}

bool KwpTable::resizeRowOf(KwpCell* cell, int32_t needed) {
  KwpTable* t = cell != nullptr ? cell->getTable() : nullptr;
  if (t == nullptr || cell->m_pFrame == nullptr || needed <= 0) return false;
  const int32_t edge = cell->getBottom();
  int32_t delta = needed - cell->getHeight();
  if (delta == 0) return false;
  if (delta < 0) {
    // A row shrinks only as far as every cell ending at its bottom edge, or
    // spanning down across it, can give back.
    int32_t give = -delta;
    for (KwpRow* r = t->m_pFirstRow; r != nullptr && give > 0; r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        if (c == cell || c->m_pFrame == nullptr || c->getTop() >= edge || c->getBottom() < edge)
          continue;
        give = std::min(give, c->getHeight() - withMinimum(c, placedTextHeight(c->m_pFrame), true));
      }
    }
    if (give <= 0) return false;
    delta = -give;
  }
  int32_t anchors = -1;  // whether moved cells carry objects, looked up once
  // A row of no height yet has its top at the edge: its own cells grow with
  // it and those spanning across it, while cells of earlier rows that end
  // at its top stay and those of the rows after it move.
  const bool noHeight = cell->getTop() == edge;
  bool pastOwnRow = false;
  for (KwpRow* r = t->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    const bool ownRow = r == cell->m_pRow;
    const bool beforeOwnRow = noHeight && !ownRow && !pastOwnRow;
    if (ownRow) pastOwnRow = true;
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      KrRect* rc = c->getRect();
      if (rc == nullptr) continue;
      const bool grows = noHeight ? (ownRow && rc->top == edge) || (rc->top < edge && rc->bottom > edge)
                                  : rc->top < edge && rc->bottom >= edge;
      if (grows) {
        // Ending at the edge, or spanning rows down across it: a spanning
        // cell ends where the last row it spans ends.
        rc->bottom += delta;
        alignCellText(KwpDoc::current(), c->m_pFrame);
      } else if (rc->top >= edge && !beforeOwnRow) {
        rc->top += delta;
        rc->bottom += delta;
        if (anchors < 0) anchors = t->cellsAnchorObjects() ? 1 : 0;
        if (anchors == 1) moveAnchoredObjects(c->m_pFrame, nullptr, 0, delta);
      }
    }
  }
  if (t->m_pFrame != nullptr && t->m_pFrame->m_rect.bottom >= edge) {
    t->m_pFrame->m_rect.bottom += delta;
  }
  return true;
}

bool KwpTableSelection::refitCells(bool redraw, bool paginating) {
  bool changed = false;
  KwpFrame* first = nullptr;
  const size_t n = m_refit.size();
  for (size_t i = m_nRefitNext; i < n; ++i) {
    // Where a spent slice stops the walk, the next call goes on.
    m_nRefitNext = i;
    if (i > 0 && i % kCheckEvery == 0) KwpCheckTimeSlice();
    KwpCell* c = m_refit[i];
    KwpTable* t = c != nullptr ? c->getTable() : nullptr;
    if (t == nullptr || c->m_pFrame == nullptr) break;
    // The edited text may anchor new objects.
    t->m_nAnchorsInCells = -1;
    if (first == nullptr) first = t->m_pFrame;
    KwpDoc* doc = c->m_pFrame->getDoc();
    if (doc == nullptr) doc = KwpDoc::current();
    if (!KwpTable::canCellGrow(t, c)) {
      KwpLayout::relayoutLinkedFrames(doc, c->m_pFrame, false);
      continue;
    }
    int32_t needed = KwpTable::cellContentHeight(doc, c->m_pFrame, true, paginating);
    if (needed > 0 && needed != c->getHeight() && KwpTable::resizeRowOf(c, needed)) {
      changed = true;
      KwpLayout::relayoutLinkedFrames(doc, c->m_pFrame, false);
    }
  }
  m_refit.clear();
  m_nRefitNext = 0;
  if (redraw && first != nullptr) {
    KwpDoc* doc = first->getDoc();
    if (doc == nullptr) {
      // A table off the document is not drawn.
    } else if (doc->m_nViewKind != 1 && doc->m_nViewKind != 3) {
      doc->redrawFrame(first);
    } else if (m_nRedrawSuppressed == 0) {
      m_nPendingRedraw = first->m_nId;
      m_pRedrawDoc = doc;
      if (m_nRedrawHold == 0) flushRedraw();
    }
  }
  return changed;
}

int32_t KwpTableSelection::flushRedraw() {
  if (m_nRedrawHold > 0 || m_nPendingRedraw == 0) return 0;
  const int32_t id = m_nPendingRedraw;
  m_nPendingRedraw = 0;
  KwpDoc* doc = m_pRedrawDoc;
  m_pRedrawDoc = nullptr;
  KwpFrame* f = doc != nullptr ? doc->findFrameById(id) : nullptr;
  KwpTable* t = f != nullptr && f->m_nType == kKwpFrameTable ? f->table() : nullptr;
  if (t == nullptr) return 0;
  return KwpTable::redrawOrRepaginate(doc, t);
}

bool KwpTableSelection::refitCell(KwpCell* cell, bool redraw) {
  m_refit.clear();
  m_nRefitNext = 0;
  if (cell == nullptr) return false;
  m_refit.push_back(cell);
  return refitCells(redraw);
}

void KwpTableSelection::addToRefit(KwpCell* cell) {
  if (cell != nullptr) m_refit.push_back(cell);
}

// ---- pieces, enclosing cells, unplaced cells and the load preparation ----

namespace {

constexpr int32_t kMaxNesting = 64;
constexpr int32_t kMaxParts = 1 << 20;

// The frame holding the anchor of an inline table, or null.
KwpFrame* anchorHolder(KwpDoc* doc, KwpTable* table) {
  KwpFrame* f = table != nullptr ? table->m_pFrame : nullptr;
  if (f == nullptr || !f->isInline()) return nullptr;
  KwpLine* anchor = f->m_pAnchorLine;
  if ((anchor == nullptr || anchor->ownerFrame() == nullptr) &&
      KwpLayout::recordInlineAnchor(doc, f) == 0) {
    return nullptr;
  }
  return f->m_pAnchorLine != nullptr ? f->m_pAnchorLine->ownerFrame() : nullptr;
}

// The cell frame holding the anchor of a nested table, or null.
KwpCell* enclosingCell(KwpDoc* doc, KwpTable* table) {
  KwpFrame* holder = anchorHolder(doc, table);
  return holder != nullptr && holder->m_nType == kKwpFrameCell ? holder->m_pCell : nullptr;
}

// The text box holding the anchor of a table that may split, or null.
KwpFrame* anchoringTextBox(KwpDoc* doc, KwpTable* table) {
  KwpFrame* holder = anchorHolder(doc, table);
  return holder != nullptr && holder->m_nType == kKwpFrameTextBox ? holder : nullptr;
}

}  // namespace

bool KwpTable::refitPieceChain(KwpDoc* doc, KwpCell* cell, bool paginating) {
  bool changed = false;
  for (int32_t depth = 0; doc != nullptr && cell != nullptr && depth < kMaxNesting; ++depth) {
    KwpTable* t = cell->getTable();
    if (t == nullptr || cell->m_pFrame == nullptr) break;
    if (canCellGrow(t, cell)) {
      int32_t needed = cellContentHeight(doc, cell->m_pFrame, true, paginating);
      if (needed == 0) break;
      if (cell->m_nPieceState == 3 && cell->m_nSpecHeight > 0 && !cell->heightIsMinimum()) {
        // The pieces of the cell share its specified height: the last piece
        // takes what the earlier ones leave.
        int32_t sum = needed;
        KwpCell* p = cell;
        for (int32_t n = 0; n < kMaxParts; ++n) {
          KwpCell* prev = p->findPrevPiece();
          if (prev == nullptr) break;
          p = prev;
          sum += p->getHeight();
          if (p->m_nPieceState == 1) break;
        }
        if (p != cell && p->m_nSpecHeight > sum) needed += p->m_nSpecHeight - sum;
      }
      if (needed > 0 && needed != cell->getHeight() && resizeRowOf(cell, needed)) changed = true;
      KwpLayout::relayoutLinkedFrames(doc, cell->m_pFrame, false);
    } else {
      KwpLayout::relayoutLinkedFrames(doc, cell->m_pFrame, false);
    }
    // A nested table: the cell holding it follows.
    cell = enclosingCell(doc, t);
  }
  return changed;
}

bool KwpTableSelection::refitEnclosingCells(KwpDoc* doc, KwpFrame* tableFrame) {
  KwpTable* t = tableFrame != nullptr ? tableFrame->table() : nullptr;
  bool changed = false;
  for (int32_t depth = 0; t != nullptr && depth < kMaxNesting; ++depth) {
    // A table in a text box: the box's text flows round the table's new
    // height; a text box has no parts, so the walk ends with it.
    if (KwpFrame* box = anchoringTextBox(doc, t)) {
      KwpLayout::relayoutLinkedFrames(doc, box, false);
      break;
    }
    KwpCell* c = enclosingCell(doc, t);
    if (c == nullptr) break;
    if (refitCell(c, false)) changed = true;
    t = c->getTable();
  }
  return changed;
}

int32_t KwpTable::refitUnplacedCells(KwpDoc* doc, KwpLine* line) {
  if (doc == nullptr || line == nullptr) return 0;
  std::vector<KwpCell*> cells;
  for (int32_t i = 0; i < line->getCount(); ++i) {
    const KwpChar* ch = line->getAt(i);
    if (ch->getKind() != kKwpCharObject) continue;
    KwpFrame* f = doc->findFrameById(ch->code);
    KwpTable* t = f != nullptr && f->m_nType == kKwpFrameTable ? f->table() : nullptr;
    if (t == nullptr || !f->isInline() || (t->m_nFlags & 0x08) != 0) continue;
    for (KwpRow* r = t->lastRow(); r != nullptr; r = r->m_pPrev) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        KwpLine* last = KwpFrame::lastLine(c->m_pFrame);
        if (!c->exactHeight() && last != nullptr && last->m_nTop == kKwpLineUnplaced)
          cells.push_back(c);
      }
    }
  }
  if (cells.empty()) return 0;
  KwpTableSelection& sel = doc->m_tableSel;
  sel.clearRefit();
  for (KwpCell* c : cells) sel.addToRefit(c);
  // Layout is making the pages: the cells are measured over ten pages.
  sel.refitCells(false, true);
  return 1;
}

namespace {

// The body line holding the outermost table around a table frame (the frame
// itself when not nested), or null.
KwpLine* bodyAnchorOf(KwpDoc* doc, KwpFrame* f) {
  for (int32_t depth = 0; f != nullptr && depth < kMaxNesting; ++depth) {
    KwpLine* anchor = f->m_pAnchorLine;
    if (!f->isInline()) {
      // A floating table of the body: the text round it is laid out again
      // from its anchor on.
      KwpFrame* holder = anchor != nullptr ? anchor->ownerFrame() : nullptr;
      return holder != nullptr && holder->m_nType == kKwpFrameBody ? anchor : nullptr;
    }
    if (anchor == nullptr || anchor->ownerFrame() == nullptr) {
      if (KwpLayout::recordInlineAnchor(doc, f) == 0) return nullptr;
      anchor = f->m_pAnchorLine;
    }
    KwpFrame* holder = anchor != nullptr ? anchor->ownerFrame() : nullptr;
    if (holder == nullptr) return nullptr;
    if (holder->m_nType == kKwpFrameBody) return anchor;
    if (holder->m_nType != kKwpFrameCell || holder->m_pCell == nullptr) return nullptr;
    KwpTable* outer = holder->m_pCell->getTable();
    f = outer != nullptr ? outer->m_pFrame : nullptr;
  }
  return nullptr;
}

}  // namespace

int32_t KwpTableSelection::prepareTablesAfterLoad(KwpDoc* doc, KwpLine** firstChanged) {
  if (firstChanged != nullptr) *firstChanged = nullptr;
  if (doc == nullptr) return 0;
  // The body lines of the tables whose rows the refit changed.
  std::vector<KwpLine*> changedAt;
  std::vector<KwpFrame*> frames;
  for (KwpFrameList* list : {&doc->m_floatFrames, &doc->m_extraFrames}) {
    for (KwpFrame* f = list->first(); f != nullptr; f = list->next(f)) {
      if (f->m_nType == kKwpFrameTable && f->table() != nullptr &&
          (f->m_nFlags6 & kKwpTablePrepared) == 0) {
        frames.push_back(f);
      }
    }
  }
  int32_t prepared = 0;
  // Documents whose importer lays out the pages itself (type 20) measure
  // only the cells left without a place; past kLargeTableCells of them the
  // document is marked as holding very large tables.
  const bool placedByImporter = doc->m_nDocType == 20;
  int32_t importedCells = 0;
  for (KwpFrame* f : frames) {
    KwpTable* t = f->table();
    t->m_nAnchorsInCells = -1;
    KwpTable::mirrorColumns(t);
    for (KwpRow* r = t->m_pFirstRow; r != nullptr;) {
      KwpRow* next = r->m_pNext;
      if (r->m_pFirstCell == nullptr) {
        t->unlinkRow(r);
        delete r;
      }
      r = next;
    }
    clearRefit();
    int32_t multiLine = 0;
    // The walk of one table stops at the cell that passes either limit.
    auto full = [&] { return multiLine > 200 || m_refit.size() > 400; };
    for (KwpRow* r = t->m_pFirstRow; r != nullptr && !full(); r = r->m_pNext) {
      for (KwpCell* c = r->m_pFirstCell; c != nullptr && !full(); c = c->m_pNext) {
        if (c->m_pFrame == nullptr) continue;
        KwpLayout::relayoutLinkedFrames(doc, c->m_pFrame, false);
        KwpLinkedText* text = c->m_pFrame->linkedText();
        if (placedByImporter) {
          // The importer placed the cells' text: only cells whose text did
          // not get a place, or not all of it, are measured again.
          KwpLine* last = text != nullptr ? text->last() : nullptr;
          if (last != nullptr && last->m_nTop == kKwpLineUnplaced) addToRefit(c);
          if (++importedCells % kLoadCheckEvery == 0) KwpCheckTimeSlice();
          continue;
        }
        addToRefit(c);
        if (text != nullptr && text->getCount() > 1) ++multiLine;
      }
    }
    f->m_nFlags6 = static_cast<uint8_t>(f->m_nFlags6 | kKwpTablePrepared);
    // A table that may split is measured as one being paginated.
    bool changed = !m_refit.empty() && refitCells(false, f->isInline());
    // A web page's text after the outer table moves down with the rows a
    // nested table made grow (it ran under them).
    const bool web = doc->m_nDocType == kKwpDocHtml || doc->m_nDocType == kKwpDocMht;
    if (f->isInline() && refitEnclosingCells(doc, f) && web) changed = true;
    if (changed && firstChanged != nullptr) {
      if (KwpLine* at = bodyAnchorOf(doc, f)) changedAt.push_back(at);
    }
    ++prepared;
  }
  if (placedByImporter && importedCells > kLargeTableCells) doc->m_docOptions |= KwpDoc::kOptionLargeTables;
  if (firstChanged != nullptr && !changedAt.empty()) {
    // The first of them in the text flow.
    std::sort(changedAt.begin(), changedAt.end(), std::less<KwpLine*>());
    for (KwpLine* l = doc->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      if (std::binary_search(changedAt.begin(), changedAt.end(), l, std::less<KwpLine*>())) {
        *firstChanged = l;
        break;
      }
    }
  }
  return prepared;
}

// ---- the redraw extent ----

namespace {

constexpr int32_t kRedrawMargin = 240;
constexpr int32_t kScreenRightPad = 26;

// The frame rectangle grown by the margin and by the shadow of its shape.
KrRect grownFrame(KwpFrame* f) {
  KrRect r = f->m_rect;
  r.left -= kRedrawMargin;
  r.top -= kRedrawMargin;
  r.right += kRedrawMargin;
  r.bottom += kRedrawMargin;
  KrShapeFormat* format = f->shapeFormat();
  // Read without making a shadow record where there is none.
  const KrShadowFormat* shadow = format != nullptr ? format->m_pShadow : nullptr;
  if (shadow != nullptr) {
    switch (shadow->m_nShadowType) {
      case 3:
      case 5:
        r.right -= shadow->m_nOffsetX;
        r.bottom += shadow->m_nOffsetY;
        break;
      case 4:
      case 6:
        r.left -= shadow->m_nOffsetX;
        r.bottom += shadow->m_nOffsetY;
        break;
      default:
        break;
    }
  }
  return r;
}

}  // namespace

void KwpTable::resetRedrawExtent() {
  if (m_pFrame != nullptr) m_outerRect = grownFrame(m_pFrame);
}

void KwpTable::growRedrawExtent() {
  if (m_pFrame == nullptr) return;
  const KrRect g = grownFrame(m_pFrame);
  if (m_outerRect.isEmpty()) {
    m_outerRect = g;
    return;
  }
  m_outerRect.left = std::min(m_outerRect.left, g.left);
  m_outerRect.top = std::min(m_outerRect.top, g.top);
  m_outerRect.right = std::max(m_outerRect.right, g.right);
  m_outerRect.bottom = std::max(m_outerRect.bottom, g.bottom);
}

namespace {

// Requests the redraw of a document rectangle of the page; false when it
// reaches beyond the page.
bool requestIfInsidePage(KwpDoc* doc, KwpPage* page, KrRect r, bool always) {
  doc->m_view.docToScreenRect(page, &r);
  r.right += kScreenRightPad;
  KrRect whole(0, 0, page->getWidth(), page->getHeight());
  doc->m_view.docToScreenRect(page, &whole);
  const bool inside = r.left >= whole.left && r.top >= whole.top && r.right <= whole.right &&
                      r.bottom <= whole.bottom;
  if (!inside && !always) return false;
  doc->requestRedraw(&r, true);
  return true;
}

}  // namespace

void KwpTable::redraw(KwpDoc* doc, KwpTable* table) {
  if (doc == nullptr || table == nullptr || table->m_pFrame == nullptr) return;
  KwpPage* page = table->m_pFrame->storedPage();
  if (page != nullptr) {
    table->growRedrawExtent();
    // An extent beyond the page asks for a whole repaint.
    if (!requestIfInsidePage(doc, page, table->m_outerRect, false))
      doc->requestRedraw(nullptr, true);
  }
  table->resetRedrawExtent();
}

void KwpTable::redrawFromRow(KwpDoc* doc, KwpTable* table, KwpCell* cell) {
  if (doc == nullptr || table == nullptr || table->m_pFrame == nullptr || cell == nullptr ||
      cell->m_pFrame == nullptr) {
    return;
  }
  KwpPage* page = table->m_pFrame->storedPage();
  if (page == nullptr) return;
  table->growRedrawExtent();
  KrRect r = table->m_outerRect;
  r.top = cell->getTop();
  requestIfInsidePage(doc, page, r, true);
  table->resetRedrawExtent();
}

int32_t KwpTable::redrawOrRepaginate(KwpDoc* doc, KwpTable* table) {
  if (doc == nullptr || table == nullptr || table->m_pFrame == nullptr) return 0;
  KwpFrame* f = table->m_pFrame;
  if (!f->isInline()) {
    redraw(doc, table);
    return 1;
  }
  KwpTextPos pos;
  if (KwpLayout::findFrameAnchor(doc, f->m_nId, &pos, KwpLayout::kScopeAll) == 0 ||
      pos.line == nullptr) {
    return 0;
  }
  KwpLineState::setPending(pos.line, true);
  KwpLayout::relayoutFrom(doc, pos.line);
  return 1;
}

void KwpTable::relayoutCells(KwpDoc* doc, const std::vector<KwpCell*>& cells, bool refit) {
  if (doc == nullptr) return;
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
    KwpCell* c = *it;
    if (c == nullptr || c->m_pFrame == nullptr) continue;
    if (refit && (c->m_nPieceState == 0 || c->m_nPieceState == 3)) {
      refitPieceChain(doc, c);
    } else {
      KwpLayout::relayoutLinkedFrames(doc, c->m_pFrame, false);
    }
  }
}

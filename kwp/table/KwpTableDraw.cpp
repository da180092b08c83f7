// Table drawing: cell frames with their text, diagonals, and the border
// segments between and around cells. Interior edges are drawn once, as the
// left or top side of the following cell, with the border the shared-edge
// rules pick; right and bottom sides only at the table's outer edges or
// where no neighbour follows. Every segment goes through one line object,
// set immediately before it is stroked, so segments are drawn one at a time;
// the environment's line shape strokes it.
#include <cstdint>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/frames/KwpLineShape.h"
#include "kwp/model/document/KwpNeighbours.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/base/KwpPaintViewport_p.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/base/KwpTimeSlice.h"
#include "kwp/model/caret/KwpView.h"

namespace {

constexpr int64_t kPixelUnits = 14400000;

constexpr int32_t kCellGrowth = 60;
constexpr uint32_t kGuideColour = 0xCCCCCC;

// The line object every segment is stroked through (engine thread only).
struct LineObject {
  uint32_t colour = 0;
  int32_t width = 0;
  uint32_t lineType = 0x0101;
  uint32_t compound = 1;
  uint32_t dash = 1;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;

  // Width in document units: a pen of two or three strokes is at least 3
  // (double), 4 (thick-thin, thin-thick) or 6 (triple) pixels wide, so that
  // its strokes and gaps stay visible.
  int32_t strokeWidth(int32_t scale) const {
    static const int32_t kMinPixels[4] = {3, 4, 4, 6};
    if (compound < 2 || compound > 5) return width;
    if (scale <= 0) return width;
    const int64_t need = (kMinPixels[compound - 2] * kPixelUnits + scale - 1) / scale;
    return width >= need ? width : static_cast<int32_t>(need);
  }

  // Width in device pixels: at least one, at most the pen's limit.
  int32_t devicePixels(int32_t scale) const {
    int64_t px = scale > 0 ? static_cast<int64_t>(strokeWidth(scale)) * scale / kPixelUnits : 1;
    if (px < 1) px = 1;
    if (px > KrPen::kMaxWidth) px = KrPen::kMaxWidth;
    return static_cast<int32_t>(px);
  }

  // Strokes the segment through the environment's line shape: its line
  // format takes the colour, the width and the dash kind, its points the
  // ends, its compound kind the strokes of a double, thick-thin or triple
  // line, and it draws plain (no turn, no arrowheads); the stroke extensions
  // stay on the line. Without an environment the segment is stroked here.
  void draw(KrPainter* painter, KwpView* view) const {
    KwpEnvState* env = KwpEnvState::current();
    KwpLineShape* shape = env != nullptr ? env->m_pLineShape : nullptr;
    if (shape == nullptr) {
      strokeHere(painter, view);
      return;
    }
    KrLineFormat& line = shape->m_line;
    line.m_crColor = colour;
    line.m_nStyle = static_cast<uint8_t>(dash == 0 ? 1 : dash);
    line.m_nCompound = static_cast<uint8_t>(compound >= 1 && compound <= 5 ? compound : 1);
    line.m_bHasWidth = 1;
    // With the painting viewport the shape converts the points and the
    // width itself; without one they are given in device pixels.
    const KrViewport* vp = KwpPaintViewport();
    const int32_t scale = KwpTable::deviceScale(view);
    line.m_nWidth = vp != nullptr ? strokeWidth(scale) : devicePixels(scale);
    shape->setPoints(KrPoint(static_cast<int32_t>(x1), static_cast<int32_t>(y1)),
                     KrPoint(static_cast<int32_t>(x2), static_cast<int32_t>(y2)));
    shape->drawPlain(painter, vp);
  }

  void strokeHere(KrPainter* painter, KwpView* view) const {
    const KrViewport* vp = KwpPaintViewport();
    const int32_t px = devicePixels(KwpTable::deviceScale(view));
    KrRect r(static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2),
             static_cast<int32_t>(y2));
    if (vp != nullptr) {
      KrViewport v = *vp;
      KrRect a(r.left, r.top, r.left, r.top), b(r.right, r.bottom, r.right, r.bottom);
      v.rectToDevice(&a, true);
      v.rectToDevice(&b, true);
      r = KrRect(a.left, a.top, b.left, b.top);
    }
    KrPen pen;
    pen.setPen(dash == 0 ? 1 : dash, px, colour);
    if (compound >= 2 && compound <= 5) pen.setCompoundKind(static_cast<uint8_t>(compound));
    KrPen* old = painter->selectPen(&pen);
    painter->drawLine(r.left, r.top, r.right, r.bottom);
    painter->selectPen(old);
  }
};

LineObject g_line;

int32_t half(int32_t w) { return w / 2; }
int32_t minOf(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t maxOf(int32_t a, int32_t b) { return a > b ? a : b; }

// The cell's rectangle grown by 60, in device pixels, meets the area being
// redrawn.
bool cellInRedraw(KwpDoc* doc, const KwpFrame* cellFrame) {
  if (doc == nullptr) return true;
  KrRect r = cellFrame->m_rect;
  r.left -= kCellGrowth;
  r.top -= kCellGrowth;
  r.right += kCellGrowth;
  r.bottom += kCellGrowth;
  if (const KrViewport* vp = KwpPaintViewport()) vp->rectToDevice(&r, true);
  return doc->isInRedraw(r, nullptr, true);
}

}  // namespace

int32_t KwpTable::deviceScale(KwpView* view) {
  if (const KrViewport* vp = KwpPaintViewport()) {
    if (vp->dpiX > 0 && vp->zoom > 0) return vp->dpiX * vp->zoom;
  }
  return view != nullptr ? view->scaleX() : 0;
}

void KwpTable::drawBorderLine(KrPainter* painter, KwpView* view, int32_t x1, int32_t y1, int32_t x2,
                              int32_t y2, const KwpBorder& border, bool* flag) {
  if (painter == nullptr) return;
  g_line.x1 = x1;
  g_line.y1 = y1;
  g_line.x2 = x2;
  g_line.y2 = y2;
  if (isDrawable(border)) {
    g_line.colour = border.colour;
    g_line.width = border.width;
    g_line.lineType = border.lineType;
    g_line.compound = border.compoundKind();
    g_line.dash = border.dashKind();
    // Patterned lines: the painters need no preparation of the view; the
    // flag still records that one was drawn.
    if (flag != nullptr && !*flag && (g_line.compound >= 2 || g_line.dash >= 2)) *flag = true;
    g_line.draw(painter, view);
    return;
  }
  int32_t mode = KwpNeighbours::current().viewMode(view);
  if (mode != 3 && mode != 4) return;
  // A grey guide shows an invisible cell edge while editing.
  g_line.colour = kGuideColour;
  g_line.width = 5;
  g_line.lineType = 0x0101;
  g_line.compound = 1;
  g_line.dash = 1;
  g_line.draw(painter, view);
}

void KwpTable::drawDiagonals(KrPainter* painter, KwpView* view, const KwpCellDiagonals* d,
                             const KrRect& r, bool* flag) {
  if (d == nullptr || d->mask == 0) return;
  if ((d->mask & 2) != 0 && d->falling.lineType != 0) {
    drawBorderLine(painter, view, r.left, r.top, r.right, r.bottom, d->falling, flag);
  }
  if ((d->mask & 1) != 0 && d->rising.lineType != 0) {
    drawBorderLine(painter, view, r.right, r.top, r.left, r.bottom, d->rising, flag);
  }
}

void KwpTable::drawOwnSide(KrPainter* painter, KwpView* view, int32_t side, KwpCell* cell,
                           bool* flag, const KrRect& table) {
  if (cell == nullptr || cell->m_pFrame == nullptr) return;
  KwpBorderStroke stroke{};
  KrRect r = resolveBorder(cell, side, deviceScale(view), &stroke);
  const KwpBorderSet& b = cell->m_borders;
  switch (side) {
    case kKwpSideLeft:
      drawBorderLine(painter, view, r.left, r.top, r.left, r.bottom, b.left(), flag);
      break;
    case kKwpSideTop:
      drawBorderLine(painter, view, r.left, r.top, r.right, r.top, b.top(), flag);
      break;
    case kKwpSideRight: {
      int32_t e = half(b.top().width) + 1;
      int32_t top = r.top, bottom = r.bottom;
      if (cell->getTop() == table.top) {
        bottom += e;
      } else if (cell->getBottom() == table.bottom) {
        top -= e;
      } else {
        top -= e;
        bottom += e;
      }
      drawBorderLine(painter, view, r.right, top, r.right, bottom, b.right(), flag);
      break;
    }
    case kKwpSideBottom: {
      int32_t bw = b.bottom().width, lw = b.left().width, rw = b.right().width;
      int32_t left = r.left, right = r.right;
      if (cell->getLeft() == table.left) {
        if (cell->getRight() != table.right && bw != rw) right += half(rw) + 1;
      } else if (cell->getRight() == table.right) {
        if (bw != lw) left -= half(lw) + 1;
      } else {
        if (bw != lw) left -= half(lw) + 1;
        if (bw != rw) right += half(rw) + 1;
      }
      drawBorderLine(painter, view, right, r.bottom, left, r.bottom, b.bottom(), flag);
      break;
    }
    default:
      break;
  }
}

void KwpTable::drawSharedSide(KrPainter* painter, KwpView* view, int32_t side, KwpCell* cell,
                              KwpRow* row, bool* flag) {
  if (cell == nullptr || cell->m_pFrame == nullptr) return;
  KwpTable* table = cell->getTable();
  KwpFrame* tf = cell->getTableFrame();
  if (table == nullptr || tf == nullptr) return;
  const KrRect t = tf->m_rect;
  const KrRect c = cell->m_pFrame->m_rect;
  const int32_t scale = deviceScale(view);
  const KwpBorderSet& own = cell->m_borders;
  KwpBorderStroke stroke{};

  if (side == kKwpSideLeft) {
    if (c.left == t.left) {
      KrRect r = resolveBorder(cell, kKwpSideLeft, scale, &stroke);
      int32_t e = half(own.left().width) + 1;
      if (r.top == t.top) {
        r.bottom += e;
      } else if (r.bottom == t.bottom) {
        r.top -= e;
      } else {
        r.top -= e;
        r.bottom += e;
      }
      drawBorderLine(painter, view, r.left, r.top, r.left, r.bottom, own.left(), flag);
      return;
    }
    auto against = [&](KwpCell* n) {
      if (n == nullptr || n == cell || n->m_pFrame == nullptr || n->getRight() != c.left) return;
      if (minOf(c.bottom, n->getBottom()) - maxOf(c.top, n->getTop()) < 2) return;
      KrRect r = resolveBorder(cell, kKwpSideLeft, scale, &stroke);
      drawBorderLine(painter, view, r.left, maxOf(n->getTop(), r.top), r.left,
                     minOf(r.bottom, n->getBottom()), sharedVerticalBorder(n, cell), flag);
    };
    for (KwpRow* rw = table->m_pFirstRow; rw != nullptr; rw = rw->m_pNext) {
      if (rw == cell->m_pRow) {
        // Cells of one row do not overlap: in its own row only the cell
        // before it (after it in a mirrored table) can touch its left edge.
        against(cell->m_pPrev);
        against(cell->m_pNext);
        continue;
      }
      for (KwpCell* n = rw->m_pFirstCell; n != nullptr; n = n->m_pNext) against(n);
    }
    return;
  }
  if (side != kKwpSideTop) return;
  if (c.top == t.top) {
    KrRect r = resolveBorder(cell, kKwpSideTop, scale, &stroke);
    drawBorderLine(painter, view, r.left, r.top, r.right, r.top, own.top(), flag);
    return;
  }
  int32_t segLeft = c.left, segRight = c.right;
  if (c.left == t.left && leftWinsCorner(own.left(), own.top())) {
    segLeft = t.left + half(own.left().width) + 1;
  } else if (c.right == t.right && rightLosesCorner(own.right(), own.top())) {
    segRight = t.right + half(own.right().width);
  }
  KwpRow* from = row != nullptr ? row : cell->m_pRow;
  for (KwpRow* rw = from != nullptr ? from->m_pPrev : nullptr; rw != nullptr; rw = rw->m_pPrev) {
    for (KwpCell* n = rw->m_pFirstCell; n != nullptr; n = n->m_pNext) {
      if (n->m_pFrame == nullptr || n->getBottom() != c.top) continue;
      int32_t l = maxOf(segLeft, n->getLeft()), r = minOf(segRight, n->getRight());
      if (r - l < 2) continue;
      KrRect res = resolveBorder(cell, kKwpSideTop, scale, &stroke);
      drawBorderLine(painter, view, l, res.top, r, res.top, sharedHorizontalBorder(n, cell), flag);
    }
  }
}

bool KwpTable::draw(KwpFrame* frame, KrPainter* painter, KwpView* view, const KrRect* clip,
                    int32_t yLimit) {
  if (painter == nullptr || frame == nullptr || frame->m_nType != kKwpFrameTable) return false;
  KwpTable* table = frame->table();
  if (table == nullptr || table->m_pFirstRow == nullptr) return false;
  KwpPage* page = frame->storedPage();
  KwpDoc* doc = page != nullptr ? page->getDoc() : nullptr;
  if (doc == nullptr) return false;

  bool flag = false;
  const KrRect tr = frame->m_rect;
  auto withinLimit = [yLimit](const KwpFrame* f) {
    return yLimit == 0 || f->m_rect.bottom <= yLimit;
  };
  KIB_TRY(KrGetContext()) {
    if ((table->m_nFlags & 0x20) != 0) {
      for (KwpRow* row = table->m_pFirstRow; row != nullptr; row = row->m_pNext) {
        KwpCheckTimeSlice();
        for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
          KwpFrame* cf = c->m_pFrame;
          if (cf == nullptr || !cellInRedraw(doc, cf) || !withinLimit(cf)) continue;
          KrRect dev;
          cf->getDeviceRect(&dev);
          cf->drawShape(view, painter, clip, dev, true);
        }
      }
    }
    for (KwpRow* row = table->m_pFirstRow; row != nullptr; row = row->m_pNext) {
      KwpCheckTimeSlice();
      for (KwpCell* c = row->m_pFirstCell; c != nullptr; c = c->m_pNext) {
        KwpFrame* cf = c->m_pFrame;
        if (cf == nullptr || !cellInRedraw(doc, cf) || !withinLimit(cf)) continue;
        if (canCellGrow(table, c)) {
          cf->draw(view, painter, clip);
        } else {
          // A cell held to its height keeps its text inside it: a line
          // taller than the cell is laid out all the same and cut off here.
          KwpPaintClipScope held(painter, cf->m_rect);
          if (!held.hidden()) cf->draw(view, painter, clip);
        }
        drawDiagonals(painter, view, c->m_pDiagonals, cf->m_rect, &flag);
        drawSharedSide(painter, view, kKwpSideLeft, c, row, &flag);
        drawSharedSide(painter, view, kKwpSideTop, c, row, &flag);
        KwpCell* n = c->m_pNext;
        if (cf->m_rect.right == tr.right || n == nullptr || n->m_pFrame == nullptr ||
            n->getLeft() != cf->m_rect.right) {
          drawOwnSide(painter, view, kKwpSideRight, c, &flag, tr);
        }
        if (cf->m_rect.bottom == tr.bottom || (yLimit != 0 && cf->m_rect.bottom == yLimit)) {
          drawOwnSide(painter, view, kKwpSideBottom, c, &flag, tr);
        }
      }
    }
    KwpCell* first = table->firstCell();
    if (yLimit == 0 && table->m_nHeaderRow > 0 && frame->isInline() && first != nullptr &&
        first->m_pFrame != nullptr && tr.top < first->getTop()) {
      table->drawRepeatedHeader(painter, view, clip);
    }
  }
  KIB_CATCH(failure) {
    // A spent drawing budget abandons the table; the pass is redone later.
    if (failure.code() != kKwpTimeSliceCode) failure.release();
  }
  return true;
}

void KwpTable::drawRepeatedHeader(KrPainter* painter, KwpView* view, const KrRect* clip) {
  KwpFrame* frame = m_pFrame;
  if (frame == nullptr || frame->storedPage() == nullptr) return;
  KwpLine* anchor = frame->m_pAnchorLine;
  KwpFrame* holder = anchor != nullptr ? anchor->ownerFrame() : nullptr;
  if (holder == nullptr || holder->m_nType != kKwpFrameBody) return;
  KwpTable* f = firstPart();
  if (f == nullptr || f == this || f->m_nTableId != m_nTableId || f->m_pFrame == nullptr) return;
  KwpFrame* ff = f->m_pFrame;
  KwpPage* savedPage = ff->storedPage();
  const KrRect savedRect = ff->m_rect;
  int32_t height = f->getHeaderHeight();
  if (height <= 0) return;
  int32_t dx = frame->m_rect.left - savedRect.left;
  int32_t dy = frame->m_rect.top - savedRect.top;
  // The header rows of the first part are lent to this page for the
  // drawing and put back afterwards, also when the drawing unwinds.
  struct Loan {
    KwpTable* part;
    KwpPage* page;
    KwpPage* savedPage;
    KrRect savedRect;
    int32_t rows, dx, dy;
    KwpRow* edgeRow;  // starts right at the header's end: moved without its objects
    void move(KwpPage* to, int32_t mx, int32_t my) const {
      int32_t n = 0;
      for (KwpRow* row = part->m_pFirstRow; row != nullptr && n < rows; row = row->m_pNext, ++n)
        moveRowCells(to, row, mx, my);
      if (edgeRow != nullptr) moveRowCells(to, edgeRow, mx, my, false);
    }
    ~Loan() {
      move(savedPage, -dx, -dy);
      part->m_pFrame->m_pPage = savedPage;
      part->m_pFrame->m_rect = savedRect;
    }
  };
  // The rows whose first cell starts above the first part's top plus the
  // header height. The row starting right there comes along (without the
  // objects anchored in it), so that the header's lower corners meet it as
  // they do in the first part.
  int32_t rows = 0;
  KwpRow* edgeRow = nullptr;
  for (KwpRow* row = f->m_pFirstRow; row != nullptr; row = row->m_pNext, ++rows) {
    KwpCell* c = row->m_pFirstCell;
    if (c == nullptr || c->m_pFrame == nullptr) break;
    if (c->getTop() >= savedRect.top + height) {
      if (c->getTop() == savedRect.top + height) edgeRow = row;
      break;
    }
  }
  if (rows == 0) return;
  Loan loan{f, frame->storedPage(), savedPage, savedRect, rows, dx, dy, edgeRow};
  loan.move(loan.page, dx, dy);
  ff->m_pPage = loan.page;
  ff->m_rect.offset(dx, dy);
  draw(ff, painter, view, clip, height + ff->m_rect.top);
}

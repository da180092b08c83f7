// The page reflow's stacking pass and its text lines, shapes and the
// flattening of workbook pages. Text boxes are in KrReflowTextBox.cpp.
#include "viewer/screen/extent/KrReflow.h"

#include <algorithm>
#include <new>
#include <vector>

#include "common/text/KrCharType.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "font/KrFontContext.h"
#include "font/KrThaiText.h"
#include "kwp/records/KrCellGrid.h"
#include "kwp/records/KrGlyphText.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/records/KrRunList.h"
#include "kwp/records/KrShapeObject.h"
#include "pdf/PdfViewer.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/records/RecordPainters.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/paint/V6Needs.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/extent/RecordNeeds.h"
#include "viewer/screen/paint/ViewerPaintAccess_p.h"
#include "viewer/screen/records/RecordDocument.h"

namespace {

// Lower zoom limit in KrReflowPage when the engine context is absent or holds no positive minimum.
constexpr int32_t kMinimumZoom = 7500;
constexpr uint16_t kNone = 65535;

// A resolution of zero or less falls back to 96, so the unit conversions get a positive value.
int32_t Res(const KrDocView* v, bool vertical) {
  const int32_t r = vertical ? v->m_nResY : v->m_nResX;
  return r > 0 ? r : 96;
}

int32_t ToLog(const KrDocView* v, int32_t px) {
  return KrPixelToLog(px, Res(v, false), v->m_nZoom > 0 ? v->m_nZoom : 10000);
}

int32_t ScreenW(const KrDocView* v) { return KrGetRotatedScreenWidth(v->m_nRotation); }
int32_t ScreenH(const KrDocView* v) { return KrGetRotatedScreenHeight(v->m_nRotation); }

// Callers widen one operand to 64 bits before adding, so a sum past the 32-bit range stops at the
// limit here instead of wrapping round.
int32_t Sat(int64_t v) {
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}

// Fitting a record placed at (margin, y) to the available width (and, but
// for kind 75, height); products in double precision, truncated.
void Fit(int32_t* w, int32_t* h, int32_t availW, int32_t availH, bool heightToo) {
  // The width is fitted first and the height then works on the reduced size, so the proportions
  // hold. A 4000 x 3000 record in 2000 x 1000 becomes 2000 x 1500, then 1333 x 1000. Smaller
  // records are never enlarged.
  if (*w > availW && *w > 0) {
    *h = static_cast<int32_t>(static_cast<double>(*h) * availW / *w);
    *w = availW;
  }
  if (heightToo && *h > availH && *h > 0) {
    *w = static_cast<int32_t>(static_cast<double>(*w) * availH / *h);
    *h = availH;
  }
}

// Null when the view has no record document, so callers must be ready for a missing font.
const KrFontEntry* FontOf(KrDocView* view, int32_t index) {
  const KrRecordView* doc = ViewerGetRecordDocument(view);
  return doc != nullptr ? doc->fontAt(index) : nullptr;
}

// The moved rectangle of a record in a keep block.
void KeepPlace(KrDrawRecord* r, KrReflowState* s) {
  // The block's offsets move the record without scaling it. blockRight and y only grow, so records
  // that overlap or come out of order still leave y at the lowest bottom edge.
  const int32_t l = Sat(int64_t{r->left(false)} + s->keepX);
  const int32_t t = Sat(int64_t{r->top(false)} + s->keepY);
  r->setAltRect(l, t, r->width(false), r->height(false));
  s->blockRight = std::max(s->blockRight, Sat(int64_t{l} + r->width(false)));
  s->y = std::max(s->y, Sat(int64_t{t} + r->height(false)));
}

// Grows the left, top, right and bottom edges, where -1 marks an edge not yet set. A 200 x 20
// record at (100, 50) gives 100, 50, 300, 70; a 100 x 30 one at (80, 60) then makes it 80, 50,
// 300, 90.
void MergeBounds(KrReflowState* s, const KrDrawRecord* r) {
  const int32_t l = r->left(false), t = r->top(false);
  const int32_t rr = Sat(int64_t{l} + r->width(false)), b = Sat(int64_t{t} + r->height(false));
  if (s->bounds[0] == -1 || l < s->bounds[0]) s->bounds[0] = l;
  if (s->bounds[1] == -1 || t < s->bounds[1]) s->bounds[1] = t;
  if (s->bounds[2] == -1 || rr > s->bounds[2]) s->bounds[2] = rr;
  if (s->bounds[3] == -1 || b > s->bounds[3]) s->bounds[3] = b;
}

}  // namespace

// Flag 0x20 cancels the alternate-mode flag, but a mode word of 256 selects the reflow whatever
// the flags say.
bool KrIsReflowView(const KrDocView* view) {
  if (view == nullptr) return false;
  return ((view->m_wFlags & kDocViewAltMode) != 0 && (view->m_wFlags & 0x20) == 0) || view->m_nModeWord == 256;
}

// Replaces the line's pieces, each naming the run and unit where a screen line starts. A kept line
// gets one piece; otherwise units are measured one by one and the line is broken at the last
// opportunity before the overflow. y moves down by the height used.
void KrReflowTextLine(KrDocView* view, KrObjectList*, KrRunList* line, int32_t* right, int32_t* y,
                      int32_t offsetX, int32_t offsetY, bool keep) {
  if (view == nullptr || line == nullptr || right == nullptr || y == nullptr) return;
  // Cleared before the early exits, so that a repeated reflow does not add to old pieces and a
  // line without runs ends with none.
  line->pieces.resize(0);
  line->wrapCount = 0;
  if (keep) {
    // The line keeps its place in the block, moved with it.
    const int32_t l = Sat(int64_t{line->x} + offsetX);
    const int32_t base = Sat(int64_t{line->y} + offsetY);
    line->pieces.append(KrReflowPiece{l, base, line->w, line->h, 0, 0});
    *right = std::max(*right, Sat(int64_t{l} + line->w));
    *y = std::max(*y, base);
    return;
  }
  if (line->runCount() == 0) return;
  // Three pixels stay free on each side, so 6 come off the screen width: a 480-pixel screen leaves
  // 474 pixels, converted at the current zoom.
  const int32_t margin = ToLog(view, 3);
  const int32_t available = ToLog(view, ScreenW(view) - 6);
  KrFontContext ctx;
  int32_t fontIndex = -1;
  int32_t height = 0, advanceOfLine = 0;
  int64_t total = 0;
  int64_t width = 0;
  // The latest place on the current screen line where it may be broken; -1 means there is none
  // yet.
  int32_t optRun = -1, optPos = -1;
  int32_t top = *y;
  // The first piece waits until a unit is found, so leading empty runs are not named as its start.
  bool startLine = true;
  // The font of run `r` in the context (selected only when it changes).
  auto selectRunFont = [&](int32_t r) {
    const KrTextRun* run = line->runAt(r);
    if (run->fontIndex != fontIndex || fontIndex < 0) {
      fontIndex = run->fontIndex;
      height = ViewerSelectEntryFont(view, &ctx, FontOf(view, fontIndex), 0);
      // Line spacing is the font height and a third more: a height of 30 gives 40. Both values
      // follow the run selected last.
      advanceOfLine = height + height / 3;
    }
  };
  // A line piece starting at unit p of run r (past a run's end: the next
  // run's start).
  auto startPiece = [&](int32_t r, int32_t p) {
    // A break after a run's last character points one past its end. With a space at unit 4 of a
    // 5-unit run, position 5 becomes unit 0 of the next run.
    if (r + 1 < line->runCount() && p >= line->runAt(r)->unitCount()) {
      ++r;
      p = 0;
    }
    // top is the upper edge of the screen line; the piece stores top plus the font height, the
    // same kind of y that a kept line takes from its own position.
    line->pieces.append(KrReflowPiece{margin, Sat(int64_t{top} + height), available, advanceOfLine,
                                      static_cast<int16_t>(r), static_cast<int16_t>(p)});
  };
  uint32_t previous = 0;
  int32_t r = 0, p = 0;
  // Selected before the loop, so the spacing is known even when the runs turn out to be empty.
  if (line->runCount() > 0) selectRunFont(0);
  while (r < line->runCount()) {
    KrTextRun* run = line->runAt(r);
    if (p >= run->unitCount()) {
      if (++r < line->runCount()) selectRunFont(r);
      p = 0;
      // The first unit of a run is measured without a neighbour, since the one before it belongs
      // to another run.
      previous = 0;
      continue;
    }
    const uint16_t u = run->unitAt(p);
    if (startLine) {
      startPiece(r, p);
      startLine = false;
    }
    const int32_t advance = TextCharWidthThai(&ctx, previous, u, 0);
    width += advance;
    // Units below 256 can be parted only at spaces, while a unit from 256 up may itself start a
    // new line. This is noted before the overflow test, so the overflowing unit can be the
    // opportunity; it then fails the "earlier than here" test below and takes the plain break.
    if (KrIsSpaceW(u) || u >= 256) {
      optRun = r;
      optPos = p;
    }
    // True for the unit at which the last piece starts. Without this test a unit wider than the
    // screen would add a second piece at the same place and an extra line of height.
    const bool onlyUnit = line->pieces.count() > 0 &&
                          line->pieces.elementAt(line->pieces.count() - 1)->run == r &&
                          line->pieces.elementAt(line->pieces.count() - 1)->unit == p;
    if (width > available && !onlyUnit) {
      ++line->wrapCount;
      // The finished line is counted with the spacing of the font in use at the overflow, before
      // going back can select another one.
      total += advanceOfLine;
      top = Sat(int64_t{top} + advanceOfLine);
      // Going back: if "ab cde" overflows at "d" (unit 4), the opportunity is the space at 2, the
      // new piece starts at 3 and "c" is measured again.
      if (optRun >= 0 && (optRun < r || optPos < p)) {
        // The new line begins at the opportunity (in its own run, an
        // earlier one too), measured with its advance (a space too);
        // measuring goes on after it.
        const int32_t atRun = optRun, atPos = optPos;
        // Cleared so that one opportunity is used once; otherwise a word longer than the screen
        // would send the loop back to the same place for ever.
        optRun = optPos = -1;
        // The font must be that of the opportunity's run before its unit is measured and before
        // the new piece takes its height.
        if (atRun != r) selectRunFont(atRun);
        const KrTextRun* at = line->runAt(atRun);
        const uint16_t o = at->unitAt(atPos);
        width = TextCharWidthThai(&ctx, atPos > 0 ? at->unitAt(atPos - 1) : 0, o, 0);
        startPiece(atRun, KrIsSpaceW(o) ? atPos + 1 : atPos);
        r = atRun;
        p = atPos + 1;
        previous = o;
        continue;
      }
      // A word with no earlier opportunity is cut in the middle: the overflowing unit starts the
      // new line and its advance is the width so far.
      optRun = optPos = -1;
      width = advance;
      startPiece(r, p);
    }
    previous = u;
    ++p;
  }
  // Breaks count only the lines they end, so the last one is added here: two breaks at a spacing
  // of 40 give 120. A line whose runs are all empty still takes one spacing, without a piece.
  total += advanceOfLine;
  *y = Sat(int64_t{*y} + total);
  *right = std::max(*right, Sat(int64_t{margin} + std::min<int64_t>(width, available)));
}

// Only shapes in a keep block take room. Outside one the shape gets an empty rectangle, and right
// and y stay as they were.
void KrReflowShape(KrDocView*, KrObjectList*, KrBasicShape* shape, int32_t* right, int32_t* y, int32_t offsetX,
                   int32_t offsetY, bool keep) {
  if (shape == nullptr || right == nullptr || y == nullptr) return;
  if (!keep) {
    // Outside keep blocks a basic shape is not shown.
    shape->setAltRect(0, 0, 0, 0);
    return;
  }
  const int32_t l = Sat(int64_t{shape->left(false)} + offsetX);
  const int32_t t = Sat(int64_t{shape->top(false)} + offsetY);
  if (shape->shapeKind == KrBasicShape::kLine) {
    // A line's width and height are its second point: it moves too.
    const int32_t x2 = Sat(int64_t{shape->width(false)} + offsetX);
    const int32_t y2 = Sat(int64_t{shape->height(false)} + offsetY);
    // A line from (100, 100) to (300, 200) with offsets 50 and 20 is stored as 150, 120, 350, 220:
    // the last two values are a point, not a size.
    shape->setAltRect(l, t, x2, y2);
    *right = std::max(*right, x2);
    *y = std::max(*y, y2);
    return;
  }
  // For other shapes the last two values are a real size, so only the corner moves.
  shape->setAltRect(l, t, shape->width(false), shape->height(false));
  *right = std::max(*right, Sat(int64_t{l} + shape->width(false)));
  *y = std::max(*y, Sat(int64_t{t} + shape->height(false)));
}

// Walks the records in list order with y as the running position. Records in a keep block move
// together by one offset, those in a text box are measured and laid out at its closing mark, and
// the others are stacked at the left margin. The records' own order therefore decides the result.
void KrReflowRecords(KrDocView* view, KrObjectList* list, int32_t* pageRight, int32_t* y) {
  if (view == nullptr || list == nullptr || pageRight == nullptr || y == nullptr) return;
  KrReflowState s;
  s.margin = ToLog(view, 3);
  s.y = *y;
  s.pageRight = *pageRight;
  const int32_t availW = ToLog(view, ScreenW(view)) - 2 * s.margin;
  const int32_t availH = ToLog(view, ScreenH(view)) - 2 * s.margin;
  const int32_t host = KrGetHostFormatCode();
  for (int32_t i = 0; i < list->count(); ++i) {
    KrDrawRecord* r = list->itemAt(i);
    if (r == nullptr) continue;
    const int32_t type = r->typeId();
    // Kind boxes are brackets around other records; they switch the state and get no rectangle
    // themselves.
    if (type == KrKindBox::kType) {
      const auto* box = static_cast<const KrKindBox*>(r);
      switch (box->kind) {
        case 0:
        case 2:
          s.keep = true;
          // The offsets bring the box's corner to the margin and the current y. With a margin of
          // 40 and y at 200, a box at (500, 900) gives -460 and -700, so a record at (520, 950)
          // lands at (60, 250).
          s.keepX = Sat(int64_t{s.margin} - box->x);
          s.keepY = Sat(int64_t{s.y} - box->y);
          break;
        case 1:
        case 3:
          s.keep = false;
          // The page widens only here, by the block's right edge plus two margins; blockRight then
          // goes back to the margin so that the next block starts afresh.
          s.pageRight = std::max(s.pageRight, Sat(int64_t{s.blockRight} + 2 * s.margin));
          s.blockRight = s.margin;
          break;
        case KrKindBox::kTextBoxOpen:
          // A text box inside a keep block is not collected: its records move with the block, and
          // its closing mark finds textBlock false and does nothing.
          if (!s.keep) {
            s.textBlock = true;
            s.textFirst = i + 1;
            s.textStartY = s.y;
            s.bounds[0] = s.bounds[1] = s.bounds[2] = s.bounds[3] = -1;
            s.format = box->format;
          }
          break;
        case KrKindBox::kTextBoxClose:
          if (s.textBlock) {
            s.textBlock = false;
            // A copy, so that what the text box layout does to x does not reach blockRight.
            int32_t x = s.blockRight;
            KrReflowTextBox(view, list, s.format, &x, &s.y, s.keepX, s.keepY, s.keep, s.textFirst, i - 1, s.bounds,
                            s.largestFont);
            // The text box may not pull y above the place where it opened, or later records would
            // be stacked over earlier ones.
            s.y = std::max(s.y, s.textStartY);
            s.largestFont = 0;
          }
          break;
        default:
          break;
      }
      continue;
    }
    // Records between the marks only add to the bounds and the largest font size; KrReflowTextBox
    // receives their index range, textFirst to i - 1, once the box closes.
    if (s.textBlock) {
      MergeBounds(&s, r);
      if (type == KrRunList::kType) {
        const auto* line = static_cast<const KrRunList*>(r);
        for (int32_t k = 0; k < line->runCount(); ++k) {
          if (const KrFontEntry* f = FontOf(view, line->runAt(k)->fontIndex)) {
            s.largestFont = std::max<int32_t>(s.largestFont, f->size);
          }
        }
      }
      continue;
    }
    switch (type) {
      case KrRunList::kType: {
        // Only a keep block's lines widen the block.
        int32_t lineRight = 0;
        KrReflowTextLine(view, list, static_cast<KrRunList*>(r), s.keep ? &s.blockRight : &lineRight, &s.y, s.keepX,
                         s.keepY, s.keep);
        break;
      }
      case KrStyledBox::kType: {
        // A styled box with this index gets no rectangle here and takes no height.
        if (r->index == kNone) break;
        if (s.keep) {
          KeepPlace(r, &s);
        } else {
          int32_t w = r->width(false), h = r->height(false);
          Fit(&w, &h, availW, availH, true);
          r->setAltRect(s.margin, s.y, w, h);
          // y moves by the fitted height, not the original one, so no gap is left under a reduced
          // box.
          s.y = Sat(int64_t{s.y} + h);
        }
        break;
      }
      case KrBasicShape::kType:
        KrReflowShape(view, list, static_cast<KrBasicShape*>(r), &s.blockRight, &s.y, s.keepX, s.keepY, s.keep);
        break;
      case KrPointText::kType:
        // An empty rectangle at the current position; y stays, so the next record starts at the
        // same height.
        r->setAltRect(s.margin, s.y, 0, 0);
        break;
      case KrShapeObject::kType: {
        const uint16_t kind = r->index;
        // These two kinds are left untouched, inside a keep block as well.
        if (kind == 202 || kind == 401) break;
        if (s.keep) {
          KeepPlace(r, &s);
        } else if (host == 35) {
          r->setAltRect(0, 0, 0, 0);
        } else if (kind == 75) {
          // Outside a keep block only this kind is stacked. Its height is not limited, so it may
          // run past the bottom of the screen.
          int32_t w = r->width(false), h = r->height(false);
          Fit(&w, &h, availW, availH, false);
          r->setAltRect(s.margin, s.y, w, h);
          s.y = Sat(int64_t{s.y} + h);
        }
        break;
      }
      default:
        break;
    }
  }
  *pageRight = s.pageRight;
  *y = s.y;
}

// ---- workbook pages

namespace {

// KrCountFlatSlots and KrFlattenSheetPage both rely on this test: the array sized by the first has
// room for the second's row lines only while they agree.
bool RowHasText(const KrCellGrid* grid, int32_t r) {
  if (grid->isRowHidden(r)) return false;
  const KrGridRow* row = grid->rowAt(r);
  for (int32_t c = 0; row != nullptr && c < row->count(); ++c) {
    const KrGridCell* cell = row->cellAt(c);
    if (cell != nullptr && !cell->text.isEmpty() && !grid->isColumnHidden(c)) return true;
  }
  return false;
}

// A text line of the row's visible cells, each followed by a space.
KrRunList* RowLine(const KrCellGrid* grid, int32_t r, int32_t y) {
  // Cells "A1", an empty one and "B" give "A1 B " with the closing space. The caller owns the
  // returned line; null means no text or a failed run.
  const KrGridRow* row = grid->rowAt(r);
  KrTypedArray<uint16_t> units;
  for (int32_t c = 0; row != nullptr && c < row->count(); ++c) {
    const KrGridCell* cell = row->cellAt(c);
    if (cell == nullptr || cell->text.isEmpty() || grid->isColumnHidden(c)) continue;
    for (int32_t i = 0; i < cell->text.length(); ++i) units.append(cell->text.at(i).unicode());
    units.append(0x20);
  }
  if (units.count() == 0) return nullptr;
  auto* line = new KrRunList();
  if (line == nullptr) return nullptr;
  line->y = y;
  line->h = grid->rowExtent;
  KrTextRun* run = line->appendRun();
  if (run == nullptr || !run->setUnits(units.elementAt(0), static_cast<int32_t>(units.count()))) {
    delete line;
    return nullptr;
  }
  run->syncArrays();
  return line;
}

// Moves the text of all runs into the first, with nothing between them: "Hel" and "lo" become
// "Hello". The other runs are dropped only after copying, and syncArrays follows the change of
// units.
void JoinRuns(KrRunList* line) {
  if (line->runCount() < 2) return;
  KrTextRun* first = line->runAt(0);
  for (int32_t r = 1; r < line->runCount(); ++r) {
    const KrTextRun* more = line->runAt(r);
    for (int32_t i = 0; i < more->unitCount(); ++i) first->units.append(more->unitAt(i));
  }
  line->resize(1);
  first->syncArrays();
}

void JoinGlyphLines(KrGlyphText* block) {
  if (block->count() < 2) return;
  KrGlyphLine* first = block->lineAt(0);
  for (int32_t k = 1; k < block->count(); ++k) {
    const KrGlyphLine* more = block->lineAt(k);
    for (int32_t i = 0; i < more->unitCount(); ++i) first->units.append(*more->units.elementAt(i));
  }
  block->resize(1);
  // The marks must match the joined units in number, so they are resized before being cleared.
  first->marks.resize(first->units.count());
  first->clearMarks();
}

}  // namespace

namespace {

// The shape case of KrFlattenSheetPage tests the same two kinds; change both together.
bool IsAnchoredShape(const KrDrawRecord* r) {
  return r != nullptr && r->typeId() == KrShapeObject::kType && (r->index == 211 || r->index == 75);
}

// The row of the grid under a point's y (document units from the grid's
// top, each row its span's extent or the default): -1 above or below it.
int32_t GridRowAt(const KrCellGrid* grid, int32_t y) {
  int64_t top = grid->y;
  if (y < top) return -1;
  for (int32_t row = 0; row < grid->rowSlots(); ++row) {
    const KrGridSpan* span = grid->spanAt(row, KrGridSpan::kRows);
    const int64_t bottom = top + (span != nullptr ? span->extent : grid->rowExtent);
    // A row's lower edge belongs to the next row: with the grid at 100 and rows of 20, y 119 is
    // row 0 and y 120 is row 1.
    if (y < bottom) return row;
    top = bottom;
  }
  return -1;
}

// The anchored shapes whose top-left corner lies in the rows [from, to):
// taken from the list into the slots, scanning on from where the last scan
// stopped, up to the first anchored shape outside the rows.
void TakeAnchoredShapes(KrObjectList* list, const KrCellGrid* grid, bool dropBoxes, int32_t from,
                        int32_t to, int32_t* scan, KrDrawRecord** slots, int32_t* n) {
  if (from == to || dropBoxes) return;
  for (int32_t i = *scan; i < list->count(); ++i) {
    KrDrawRecord* r = list->storedAt(i);
    if (!IsAnchoredShape(r)) continue;
    const int32_t row = GridRowAt(grid, r->top(false));
    // Stopping here relies on the shapes being sorted from top to bottom. The shape stays in the
    // list, for a later call with lower rows or for the main loop of KrFlattenSheetPage.
    if (row < from || row >= to) {
      *scan = i;
      return;
    }
    // The list keeps an empty place, so indexes do not shift and the main loop skips it; the slots
    // now own the shape.
    slots[(*n)++] = list->replaceAt(i, nullptr);
    *scan = i + 1;
  }
  *scan = list->count();
}

}  // namespace

// Sorts the shapes by top, then left, among the places they already hold; other records do not
// move. Shapes with tops 50, 20 and 30 at places 3, 7 and 9 end up as 20, 30 and 50.
void ViewerSortAnchoredShapes(KrObjectList* list) {
  if (list == nullptr || KrGetFileFormat() != 10) return;
  bool hasGrid = false;
  std::vector<int32_t> slots;
  std::vector<KrDrawRecord*> shapes;
  for (int32_t i = 0; i < list->count(); ++i) {
    KrDrawRecord* r = list->storedAt(i);
    if (r != nullptr && r->typeId() == KrCellGrid::kType) hasGrid = true;
    if (!IsAnchoredShape(r)) continue;
    slots.push_back(i);
    shapes.push_back(r);
  }
  if (!hasGrid || shapes.size() < 2) return;
  // Stable, so shapes at the same position keep their list order.
  std::stable_sort(shapes.begin(), shapes.end(), [](const KrDrawRecord* a, const KrDrawRecord* b) {
    const int32_t at = a->top(false), bt = b->top(false);
    return at != bt ? at < bt : a->left(false) < b->left(false);
  });
  // Each displaced pointer is still held in shapes and is put back at its own turn, so the
  // returned ones need no deleting.
  for (size_t k = 0; k < slots.size(); ++k) list->replaceAt(slots[k], shapes[k]);
}

// An upper bound: one slot per record and one more per grid row with text, so 5 records with 3
// such rows give 8. Joined and dropped records leave slots unused.
int32_t KrCountFlatSlots(const KrObjectList* list) {
  if (list == nullptr) return 0;
  int64_t n = list->count();
  for (int32_t i = 0; i < list->count(); ++i) {
    const KrDrawRecord* r = list->itemAt(i);
    if (r == nullptr || r->typeId() != KrCellGrid::kType) continue;
    const auto* grid = static_cast<const KrCellGrid*>(r);
    for (int32_t row = 0; row < grid->rowSlots(); ++row) n += RowHasText(grid, row) ? 1 : 0;
  }
  return Sat(n);
}

// Moves the records from the list into the slots from start on, adding a text line for each grid
// row with text, and returns how many were added. Taken records belong to the slots; joined and
// unwanted ones are deleted. The array must have the size KrCountFlatSlots gives.
int32_t KrFlattenSheetPage(KrDocView* view, KrObjectList* list, KrDrawRecord** slots, int32_t start) {
  if (list == nullptr || slots == nullptr) return 0;
  const bool dropBoxes = view != nullptr && (view->m_wFlags & 0x0004) != 0;
  int32_t n = start;
  // The last text record taken, which short text after it may join. Boxes, grids and shapes do not
  // reset it, so text can join across them.
  KrDrawRecord* target = nullptr;
  int32_t scan = 0;  // where the anchored-shape scan goes on
  auto take = [&](int32_t i) { return list->replaceAt(i, nullptr); };
  for (int32_t i = 0; i < list->count(); ++i) {
    KrDrawRecord* r = list->storedAt(i);
    if (r == nullptr) continue;
    switch (r->typeId()) {
      case KrRunList::kType: {
        auto* line = static_cast<KrRunList*>(r);
        auto* into = target != nullptr && target->typeId() == KrRunList::kType ? static_cast<KrRunList*>(target) : nullptr;
        // Only the earlier line's length counts, measured before joining: "Name" and "Address"
        // become "Name Address", 12 units, which can still take another line; from 20 units on a
        // new one starts.
        if (into != nullptr && line->rangeCount() == 0 && into->rangeCount() == 0 && into->textLength() < 20 &&
            !into->endsWithNbsp() && into->runCount() > 0) {
          // A short line joins the one before it.
          KrTextRun* run = into->runAt(0);
          run->units.append(0x20);
          for (int32_t k = 0; k < line->runCount(); ++k) {
            const KrTextRun* part = line->runAt(k);
            for (int32_t u = 0; u < part->unitCount(); ++u) run->units.append(part->unitAt(u));
          }
          run->syncArrays();
          // Its units are copied by now; taking it first leaves no pointer to a deleted record in
          // the list.
          delete take(i);
        } else {
          // Joined into one run because later short lines are appended to run 0, which must
          // therefore hold the whole text.
          JoinRuns(line);
          slots[n++] = take(i);
          target = line;
        }
        break;
      }
      case KrGlyphText::kType: {
        auto* block = static_cast<KrGlyphText*>(r);
        auto* into = target != nullptr && target->typeId() == KrGlyphText::kType ? static_cast<KrGlyphText*>(target) : nullptr;
        // Glyph text follows the same 20-unit limit, without the range and no-break-space tests.
        if (into != nullptr && into->unitCount() < 20 && into->count() > 0) {
          KrGlyphLine* first = into->lineAt(0);
          first->units.append(0x20);
          for (int32_t k = 0; k < block->count(); ++k) {
            const KrGlyphLine* part = block->lineAt(k);
            for (int32_t u = 0; u < part->unitCount(); ++u) first->units.append(*part->units.elementAt(u));
          }
          first->marks.resize(first->units.count());
          first->clearMarks();
          delete take(i);
        } else {
          JoinGlyphLines(block);
          slots[n++] = take(i);
          target = block;
        }
        break;
      }
      case KrStyledBox::kType:
      case KrIndexedBox::kType:
        if (dropBoxes) {
          delete take(i);
        } else {
          slots[n++] = take(i);
        }
        break;
      case KrCellGrid::kType: {
        auto* grid = static_cast<KrCellGrid*>(r);
        // The grid goes before its own text lines. It stays valid for the loop below, since only
        // its owner changes.
        slots[n++] = take(i);
        int64_t y = 0;
        int32_t previousRow = 0;
        for (int32_t row = 0; row < grid->rowSlots(); ++row) {
          const KrGridSpan* span = grid->spanAt(row, KrGridSpan::kRows);
          // Rows without text count too, so y is the lower edge of the row measured from the
          // grid's top: rows of 20, 30 and 20 put the third line at 70.
          y += span != nullptr ? span->extent : grid->rowExtent;
          if (!RowHasText(grid, row)) continue;
          KrRunList* line = RowLine(grid, row, Sat(y));
          if (line == nullptr) continue;
          slots[n++] = line;
          // The shapes anchored in the rows since the last text row follow.
          TakeAnchoredShapes(list, grid, dropBoxes, previousRow, row, &scan, slots, &n);
          // With text in rows 2 and 5, the shapes of rows 0 and 1 follow the first line and those
          // of rows 2 to 4 the second. Shapes further down are left to the main loop.
          previousRow = row;
        }
        break;
      }
      case KrPointText::kType:
        slots[n++] = take(i);
        break;
      case KrShapeObject::kType:
        if (!dropBoxes && (r->index == 211 || r->index == 75)) {
          slots[n++] = take(i);
        } else {
          delete take(i);
        }
        break;
      default:
        // Kinds not named above have no place in the flattened page.
        delete take(i);
        break;
    }
  }
  return n - start;
}

// Raises the zoom to the minimum, flattens a workbook page once, stacks the records and stores the
// page size with the zoom and screen it was made for. The two numbers are not used.
void KrReflowPage(KrDocView* view, int32_t, int32_t) {
  KrEngineContext* ctx = KrGetContext();
  if (view == nullptr || view->m_pPageRecord == nullptr) return;
  auto* list = static_cast<KrObjectList*>(view->m_pPageRecord);
  const int32_t minimum = ctx != nullptr && ctx->m_nZoomMin > 0 ? ctx->m_nZoomMin : kMinimumZoom;
  // The view's own zoom changes, before any conversion uses it, so the layout and the zoom stored
  // with it agree.
  if (view->m_nZoom < minimum) view->m_nZoom = minimum;
  // Flattening replaces the list's records, so it happens once per list; a second pass would add
  // the grid's row lines again.
  if (KrGetFileFormat() == 10 && !list->flattened) {
    const int32_t slots = KrCountFlatSlots(list);
    // At least one element is requested, so an empty page is not taken for a failed allocation. On
    // failure the list is still unchanged.
    auto** order = static_cast<KrDrawRecord**>(KrCalloc(slots > 0 ? slots : 1, static_cast<int32_t>(sizeof(void*))));
    if (order == nullptr) return;
    // Must come before flattening, whose shape scan only moves forward.
    ViewerSortAnchoredShapes(list);
    const int32_t n = KrFlattenSheetPage(view, list, order, 0);
    list->resize(0);  // whatever was not taken is deleted
    list->clearItems();
    for (int32_t i = 0; i < n; ++i) list->append(order[i]);
    // Frees the pointer array only; the records belong to the list again.
    KrFree(order);
    list->flattened = 1;
  }
  const int32_t margin = ToLog(view, 3);
  int32_t y = margin, right = 0;
  KrReflowRecords(view, list, &right, &y);
  // The page is never smaller than the screen, even with little or no content.
  list->reflowWidth = std::max(right, ToLog(view, ScreenW(view)));
  list->reflowHeight = std::max(Sat(int64_t{y} + margin), ToLog(view, ScreenH(view)));
  if (ViewerLayoutMode(view) == 1) {
    // The strip's entry takes the reflowed size in pixels, rounded up even.
    const int32_t zoom = view->m_nZoom > 0 ? view->m_nZoom : 10000;
    const int32_t w = KrLogToPixel(list->reflowWidth, Res(view, false), zoom);
    const int32_t h = KrLogToPixelEx(list->reflowHeight, Res(view, true), false, zoom);
    // 481 pixels become 482, while 480 stay 480.
    ViewerSetPageEntrySize(view, list, (w + 1) & ~1, (h + 1) & ~1);
  }
  // KrReflowIfNeeded compares these values; anything new that the layout depends on has to be
  // stored and compared there too.
  list->reflowed = 1;
  list->reflowZoom = view->m_nZoom;
  list->reflowScreen[0] = ScreenW(view);
  list->reflowScreen[1] = ScreenH(view);
}

// Returns 1 when the page was laid out again, and 0 when the view does not reflow, lacks a page or
// document, or its layout still fits the zoom and the rotated screen size.
int32_t KrReflowIfNeeded(KrDocView* view) {
  if (!KrIsReflowView(view) || view->m_pPageRecord == nullptr || view->m_pDocModel == nullptr) return 0;
  const auto* list = static_cast<const KrObjectList*>(view->m_pPageRecord);
  if (list->reflowed && list->reflowZoom == view->m_nZoom && list->reflowScreen[0] == ScreenW(view) &&
      list->reflowScreen[1] == ScreenH(view)) {
    return 0;
  }
  KrReflowPage(view, 0, 0);
  return 1;
}

// A turn, a zoom or a zoom to a rectangle in the alternate display mode:
// the page's lines are broken again for the new screen and zoom.
void ViewerRelayoutTextObjects(KrDocView* view) {
  if (view != nullptr) KrReflowIfNeeded(view);
}

// ---- The display-mode services the view's mode switch calls.

int32_t ViewerIsPageReady(KrDocView* view) {
  if (view == nullptr) return 0;
  // A PDF's pages are the PDF viewer's, never a page list of the view: its
  // text-fit mode follows the view's mode flag.
  if (ViewerIsPdfDocument()) return ViewerIsDocumentReady(view) ? 1 : 0;
  // Other documents need a page list as well as a ready document.
  return view->m_pPageRecord != nullptr && ViewerIsDocumentReady(view) ? 1 : 0;
}

void ViewerRefreshForMode(KrDocView* view) {
  if (view == nullptr) return;
  // A PDF fits its text to the screen in the alternate mode and its page
  // otherwise: the PDF viewer is told at once.
  if (ViewerIsPdfDocument()) {
    PdfViewerQuery(10, (view->m_wFlags & 2) != 0 ? 2 : 1, 0, -1, nullptr);
    // Tiles and page lists are left alone for a PDF.
    return;
  }
  // Tiles drawn for the other view are no use in this one.
  ViewerInvalidateTiles(view);
  // Does nothing when the new mode is not a reflow view or the page already has a layout for this
  // zoom and screen.
  KrReflowIfNeeded(view);
}

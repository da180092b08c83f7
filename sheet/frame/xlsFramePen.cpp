// The pen's tools over a sheet's ink drawings: the eraser takes away what
// its stroke goes over, the lasso selects the drawings its stroke goes
// round; and the ink of the whole workbook found, deleted, hidden or shown.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "kwp/view/KwpInkContent.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsFrameTouch_p.h"
#include "sheet/paint/xlsObjectImage.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "sheet/book/xlsSheetOperations.h"

namespace {

// The history record of an object change: the sheet's objects as they were.
constexpr uint32_t kInkEdit = 0x4a0005;
// recordEdit takes this together with kInkEdit, both when the eraser first changes something and
// when the ink of a sheet is deleted.
constexpr uint32_t kInkCommand = 1101;

// Squared distance from (px, py) to the segment a-b.
double SegmentDistance2(double px, double py, const KrPoint& a, const KrPoint& b) {
  // The point is projected on the line through a and b, and t is held to 0..1 so that the nearest
  // place stays on the segment. When a and b coincide len2 is 0 and t stays 0, which gives the
  // distance to a. For a (0, 0), b (10, 0) and the point (13, 4), t is 1.3, held to 1, and the
  // result is 9 + 16 = 25.
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - px, ey = a.y + t * dy - py;
  return ex * ex + ey * ey;
}

// Whether (px, py) lies inside the closed polygon (even-odd rule).
bool InsidePolygon(double px, double py, const std::vector<KrPoint>& poly) {
  bool inside = false;
  const size_t n = poly.size();
  // j starts at the last point, so the edge that closes the polygon is tested too. With no points
  // the loop never runs and the answer is false.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
    // The first test is true only when the edge crosses the height of py, so yj - yi is not 0 in
    // the division. Horizontal edges drop out the same way.
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

// Where the drawing's stored points stand on the screen: a point of the
// stored stroke (document units from the box's corner) at `rect`.
struct InkMapping {
  KrRect rect;
  double fx = 1, fy = 1;
  double x(float v) const { return rect.left + v * fx; }
  double y(float v) const { return rect.top + v * fy; }
};

// False when the object has no ink or the painter has no rectangle for it; `out` is then not to be
// used. The scale is the rectangle on the screen over the stored size: a stroke 2000 wide in a 100
// pixel rectangle gives fx 0.05, and a stored x of 400 lands 20 pixels from the left edge. A
// stored size of 0 puts every point on the left or top edge instead of dividing by zero.
bool MappingOf(xlsPainter& painter, const xlsSheetObj* o, InkMapping* out) {
  const KwpInkContent* ink = o->ink();
  if (ink == nullptr || !painter.objectRect(o, &out->rect)) return false;
  const int32_t w = ink->m_strokeParams[0], h = ink->m_strokeParams[1];
  out->fx = w > 0 ? double(out->rect.width()) / w : 0.0;
  out->fy = h > 0 ? double(out->rect.height()) / h : 0.0;
  return true;
}

// The stored points of `ink` kept where `keep` says, with their pressures
// and times; the outline is built again at the next paint.
void KeepPoints(KwpInkContent* ink, const std::vector<bool>& keep, size_t from, size_t to) {
  auto cut = [&](auto& v) {
    // The lengths are compared with `keep`, not with the points, because the points are cut first
    // and are shorter by then. An array of another length cannot be matched to the points and is
    // emptied.
    if (v.size() != keep.size()) {
      v.clear();
      return;
    }
    std::remove_reference_t<decltype(v)> out;
    // The range is half open, and from == to leaves no points at all, which is how eraseAlong
    // empties a drawing.
    for (size_t i = from; i < to; ++i)
      if (keep[i]) out.push_back(v[i]);
    v.swap(out);
  };
  cut(ink->m_pointBuffer);
  cut(ink->m_widths);
  cut(ink->m_times);
  ink->m_rawPoints.clear();
  ink->m_stroke.reset();
  // Not the size it was laid out at: the next paint makes it again.
  ink->m_strokeParams[2] = -1;
  ink->m_strokeParams[3] = -1;
}

// Hidden ink counts as well, so hasPenData and hasPenDataOnSheet still answer true after
// setPenDataHidden(true).
bool IsInkOn(xlsSheet* sheet) {
  const xlsSheetObjList* list = sheet != nullptr ? sheet->getObjects() : nullptr;
  if (list == nullptr) return false;
  for (int32_t i = 0; i < list->count(); ++i)
    if (list->at(i) != nullptr && list->at(i)->isInk()) return true;
  return false;
}

}  // namespace

// Tool 0 ends pen drawing. With another tool drawing is switched on first, and the tool is kept
// only if that gave 1; any other result goes back to the caller with the old tool in place.
int32_t xlsFrame::setPenTool(int32_t tool) {
  if (tool == 0) return setPenDrawing(false);
  const int32_t result = setPenDrawing(true);
  if (result == 1) m_nPenTool = tool;
  // Drawn again for the tool they are seen with.
  if (result == 1 && m_nPenDrawMode != 1 && tool != kEraserTool) refreshPenData();
  return result;
}

// Erases along one step of the eraser's stroke, in two passes: the first only marks the points
// that are met, the second cuts the drawings. New pieces go into the same list, so cutting during
// the first pass would move the indices it walks by.
void xlsFrame::eraseAlong(const KrPoint& from, const KrPoint& to) {
  xlsSheet* sheet = getCurrentSheet();
  xlsSheetObjList* list = sheet != nullptr ? sheet->getObjects() : nullptr;
  if (list == nullptr || m_pPenStroke == nullptr) return;
  // Kept squared because SegmentDistance2 gives a squared distance.
  const double r2 = double(kEraserRadius) * kEraserRadius;
  // Pieces of a stroke the eraser cut through become drawings of their own,
  // placed after the drawing they came from.
  std::vector<std::pair<xlsSheetObj*, std::vector<bool>>> pieces;
  for (int32_t i = 0; i < list->count(); ++i) {
    xlsSheetObj* o = list->at(i);
    if (o == nullptr || !o->isInk() || o->inkHidden != 0) continue;
    InkMapping m;
    if (!MappingOf(m_painter, o, &m)) continue;
    const KrRect& b = m.rect;
    // Drawings whose rectangle, widened by the radius, is not reached by this step are passed over
    // before their points are measured one by one.
    if (std::max(from.x, to.x) + kEraserRadius < b.left ||
        std::min(from.x, to.x) - kEraserRadius > b.right ||
        std::max(from.y, to.y) + kEraserRadius < b.top ||
        std::min(from.y, to.y) - kEraserRadius > b.bottom)
      continue;
    KwpInkContent* ink = o->ink();
    const std::vector<KwpInkPoint>& pts = ink->m_pointBuffer;
    std::vector<bool> keep(pts.size(), true);
    bool met = false;
    for (size_t k = 0; k < pts.size(); ++k) {
      if (SegmentDistance2(m.x(pts[k].x), m.y(pts[k].y), from, to) <= r2)
        keep[k] = false, met = true;
    }
    if (met) pieces.emplace_back(o, std::move(keep));
  }
  if (pieces.empty()) return;
  // The record must be taken before the first change, while the objects are still as they were.
  // The flag lets one stroke record only once, however many steps it erases in, and tells
  // finishEraser that there is something to clear up.
  if (!m_pPenStroke->erased) {
    recordEdit(kInkEdit, kInkCommand);
    m_pPenStroke->erased = true;
  }
  for (auto& [o, keep] : pieces) {
    // The runs of kept points: the first stays in the drawing.
    std::vector<std::pair<size_t, size_t>> runs;
    // Each run is a half-open pair: kept, kept, gone, kept, kept, kept, gone gives (0, 2) and (3,
    // 6).
    for (size_t k = 0; k < keep.size();) {
      if (!keep[k]) {
        ++k;
        continue;
      }
      size_t e = k;
      while (e < keep.size() && keep[e]) ++e;
      runs.emplace_back(k, e);
      k = e;
    }
    const xlsSheetObj* after = o;
    // The later runs are cloned while `o` still has all its points, since `keep` is indexed by the
    // uncut stroke. Cutting `o` to its first run before this loop would leave the copies nothing
    // to take their points from.
    for (size_t r = 1; r < runs.size() && !list->isFull(); ++r) {
      auto* copy = static_cast<xlsSheetObj*>(o->clone(nullptr));
      if (copy == nullptr) break;
      KeepPoints(copy->ink(), keep, runs[r].first, runs[r].second);
      copy->setId(list->nextFreeId());
      copy->setBook(getBook());
      if (!list->insertAfter(after, copy)) break;
      // The next piece goes behind this one, so the pieces stand in the list in the order of the
      // stroke.
      after = copy;
    }
    if (runs.empty()) {
      // The drawing stays in the list without points, so pointers to it hold while the eraser
      // moves; finishEraser removes it.
      KeepPoints(o->ink(), keep, 0, 0);
    } else {
      KeepPoints(o->ink(), keep, runs[0].first, runs[0].second);
    }
    // The screen shows what is left while the eraser moves on.
    dropCachedImage(o);
  }
  setModified(true);
  m_painter.screenPicture().invalidate();
  if (xlsSheetView* view = getSheetView()) view->invalidate();
}

// Removes the drawings that the stroke left without points. They are gathered first because
// removal changes the list being walked. No record is made here: the one eraseAlong took at its
// first change was made before any of this.
void xlsFrame::finishEraser() {
  xlsSheet* sheet = getCurrentSheet();
  xlsSheetObjList* list = sheet != nullptr ? sheet->getObjects() : nullptr;
  if (list == nullptr || m_pPenStroke == nullptr || !m_pPenStroke->erased) return;
  std::vector<xlsSheetObj*> empty;
  for (int32_t i = 0; i < list->count(); ++i) {
    xlsSheetObj* o = list->at(i);
    if (o != nullptr && o->isInk() && o->ink()->m_pointBuffer.empty()) empty.push_back(o);
  }
  xlsSelection* selection = getSelection();
  for (xlsSheetObj* o : empty) {
    // The selection and the m_forgetObject callback are dealt with before the removal, so that
    // neither is left with a pointer to an object that is gone.
    if (selection != nullptr && selection->containsObject(o)) selection->clearObjects();
    if (m_forgetObject) m_forgetObject(o);
    xlsRemoveSheetObject(sheet, o);
  }
  if (xlsSheetView* view = getSheetView()) view->invalidate();
}

void xlsFrame::finishLasso() {
  xlsSheet* sheet = getCurrentSheet();
  xlsSheetObjList* list = sheet != nullptr ? sheet->getObjects() : nullptr;
  xlsSelection* selection = getSelection();
  if (list == nullptr || selection == nullptr || m_pPenStroke == nullptr) return;
  const std::vector<KrPoint>& path = m_pPenStroke->path;
  // The old selection goes even if the path turns out too short, so a mere tap with the lasso
  // deselects. Fewer than three points enclose nothing.
  selection->clearObjects();
  if (path.size() < 3) return;
  for (int32_t i = 0; i < list->count(); ++i) {
    xlsSheetObj* o = list->at(i);
    if (o == nullptr || !o->isInk() || o->inkHidden != 0) continue;
    InkMapping m;
    if (!MappingOf(m_painter, o, &m)) continue;
    const std::vector<KwpInkPoint>& pts = o->ink()->m_pointBuffer;
    // Without this a drawing with no points would count as inside, as no point of it could fail
    // the test.
    if (pts.empty()) continue;
    // Inside when every point of its stroke is.
    bool inside = true;
    for (const KwpInkPoint& p : pts) {
      if (!InsidePolygon(m.x(p.x), m.y(p.y), path)) {
        inside = false;
        break;
      }
    }
    if (inside) selection->addObject(o);
  }
  if (xlsSheetView* view = getSheetView()) view->invalidate();
}

bool xlsFrame::hasPenData() const {
  xlsBook* book = getBook();
  if (book == nullptr) return false;
  for (int32_t i = 0; i < book->getCount(); ++i)
    if (IsInkOn(book->getSheet(i))) return true;
  return false;
}

bool xlsFrame::hasPenDataOnSheet() const { return IsInkOn(getCurrentSheet()); }

// Takes the ink off the current sheet only, hidden drawings included. Gives kProtected on a
// protected sheet group, 0 when there is no ink and 1 when it was deleted. Protection is asked
// first, so a protected group answers kProtected even without ink.
int32_t xlsFrame::deletePenData() {
  xlsSheet* sheet = getCurrentSheet();
  xlsSheetObjList* list = sheet != nullptr ? sheet->getObjects() : nullptr;
  if (list == nullptr) return 0;
  if (isGroupProtected()) return kProtected;
  if (!IsInkOn(sheet)) return 0;
  // The stroke under way and the tracking end before the objects they may concern are removed.
  m_pPenStroke.reset();
  endObjectTracking();
  recordEdit(kInkEdit, kInkCommand);
  std::vector<xlsSheetObj*> gone;
  for (int32_t i = 0; i < list->count(); ++i)
    if (list->at(i) != nullptr && list->at(i)->isInk()) gone.push_back(list->at(i));
  if (xlsSelection* selection = getSelection()) selection->clearObjects();
  for (xlsSheetObj* o : gone) xlsRemoveSheetObject(sheet, o);
  setModified(true);
  if (xlsSheetView* view = getSheetView()) view->invalidate();
  return 1;
}

// Sets the flag on the ink of every sheet in the book; the eraser and the lasso pass over drawings
// that carry it. No undo record is made. m_bPenBusy takes the opposite of `hide`, even when there
// is no book.
void xlsFrame::setPenDataHidden(bool hide) {
  m_bPenBusy = hide ? 0 : 1;
  xlsBook* book = getBook();
  if (book == nullptr) return;
  for (int32_t i = 0; i < book->getCount(); ++i) {
    xlsSheet* sheet = book->getSheet(i);
    xlsSheetObjList* list = sheet != nullptr ? sheet->getObjects() : nullptr;
    if (list == nullptr) continue;
    for (int32_t k = 0; k < list->count(); ++k)
      if (list->at(k) != nullptr && list->at(k)->isInk()) list->at(k)->inkHidden = hide ? 1 : 0;
  }
  if (xlsSheetView* view = getSheetView()) view->invalidate();
}

int32_t xlsFrame::setPenColor(uint32_t color) {
  // The top byte is dropped: 0xFF112233 is kept as 0x112233. Opacity has its own setter.
  m_nPenColor = color & 0x00FFFFFFu;
  return 1;
}

int32_t xlsFrame::setPenWidth(int32_t width) {
  // A pen at most ten inches wide.
  m_nPenWidth = std::clamp(width, 0, 14400);
  return 1;
}

int32_t xlsFrame::setPenWidth2(int32_t width) {
  m_nPenWidth2 = std::clamp(width, 0, 14400);
  return 1;
}

int32_t xlsFrame::setPenAlpha(int32_t alpha) {
  // The low byte is taken, not the nearest value in range as for the widths: 300 becomes 44 and
  // 256 becomes 0.
  m_nPenAlpha = alpha & 0xFF;
  return 1;
}

// Mode 1 remembers the active cell and narrows the selection to it; any other mode selects the
// remembered cell again. A saved row of -1 means nothing is remembered, so leaving the mode twice
// restores only once.
int32_t xlsFrame::setPenDrawMode(int32_t mode) {
  xlsSelection* selection = getSelection();
  if (getCurrentSheet() == nullptr || selection == nullptr) return 0;
  m_nPenDrawMode = mode;
  m_pPenStroke.reset();
  endObjectTracking();
  selection->clearObjects();
  if (mode == 1) {
    const xlsCellPosition cell = selection->getActiveCell();
    m_nPenSavedRow = cell.row;
    m_nPenSavedCol = cell.col;
    // Only the active cell stays marked while the pen works.
    selection->selectCell(cell.row, cell.col);
  } else if (m_nPenSavedRow >= 0) {
    selection->selectCell(m_nPenSavedRow, m_nPenSavedCol);
    m_nPenSavedRow = m_nPenSavedCol = -1;
  }
  if (xlsSheetView* view = getSheetView()) view->invalidate();
  m_painter.screenPicture().invalidate();
  return 1;
}

// Drops the built outline and the cached image of each ink drawing on the current sheet, so both
// are made anew. The stored points are not touched, and neither an undo record nor the modified
// flag is set.
void xlsFrame::refreshPenData() {
  xlsSheet* sheet = getCurrentSheet();
  xlsSheetObjList* list = sheet != nullptr ? sheet->getObjects() : nullptr;
  if (list == nullptr) return;
  bool any = false;
  for (int32_t i = 0; i < list->count(); ++i) {
    xlsSheetObj* o = list->at(i);
    if (o == nullptr || !o->isInk()) continue;
    KwpInkContent* ink = o->ink();
    ink->m_stroke.reset();
    ink->m_strokeParams[2] = -1;
    ink->m_strokeParams[3] = -1;
    dropCachedImage(o);
    any = true;
  }
  if (!any) return;
  m_painter.screenPicture().invalidate();
  if (xlsSheetView* view = getSheetView()) view->invalidate();
}

// One pixel beyond the headings, so that the pen's area starts after their edge.
KrPoint xlsFrame::penDrawingOrigin() const {
  return KrPoint(m_painter.headerEndPx(false) + 1, m_painter.headerEndPx(true) + 1);
}

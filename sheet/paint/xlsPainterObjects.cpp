// The drawing layer of a sheet paint: the objects over the cells in drawing
// order (shapes and pictures through the shape engine, the text of text
// boxes and shapes, groups with their members, chart frames through the
// chart hook) and the marks of cells with comments.
#include <algorithm>
#include <memory>
#include <vector>

#include "common/geometry/KrRect.h"
#include "common/text/KrString.h"
#include "equation/OmmlEquation.h"
#include "font/KrBidi.h"
#include "font/KrFontContext.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapePaint.h"
#include "kwp/records/KrViewport.h"
#include "kwp/view/KwpInkContent.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "sheet/import/XlsxReadHelpers.h"
#include "sheet/paint/xlsGraphics.h"
#include "sheet/paint/xlsObjectImage.h"
#include "sheet/paint/xlsPainter.h"
#include "sheet/book/xlsBook.h"
#include "sheet/notes/xlsComment.h"
#include "sheet/base/xlsRowColInfoList.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/paint/xlsSheetWindow.h"
#include "sheet/book/xlsSelection.h"
#include "sheet/book/xlsSheetObj.h"

namespace {
constexpr int64_t kFar = int64_t{1} << 29;

int32_t ClampPx(int64_t v) { return static_cast<int32_t>(std::max(-kFar, std::min(v, kFar))); }
}  // namespace

// Where an index starts in the frame of a pane (left to right): in the
// frozen part its own record, else the pixels from the frozen end; in the
// scrolling part its own record, else the pixels from the first scrolling
// record (negative sizes for indexes scrolled away under the frozen part).
static int64_t PaneFramePx(const rclist& rc, const xlsRowColInfoList* info, int32_t index, bool scrolling,
                           bool screen) {
  auto startOf = [&](int32_t i) -> int64_t {
    return rc.isMirrored() ? int64_t{rc.getStartPx()} + rc.getEndPx() - rc.at(i).endPx : rc.at(i).startPx;
  };
  const int32_t frozen = rc.getFrozenRecords();
  const int32_t i = rc.find(index);
  if (i >= 0 && (scrolling ? i >= frozen : i < frozen)) return startOf(i);
  // A screen lays only what it shows: the walk its scrolling records
  // were laid by places the others.
  if (scrolling && screen) return rc.walkPx(index);
  int64_t base = rc.getFrozenEndPx();
  int32_t baseIndex = rc.getFirstScrollIndex();
  if (scrolling && frozen < rc.count()) {
    base = startOf(frozen);
    baseIndex = rc.at(frozen).index;
  }
  const int64_t twips = info->positionOf(index) - info->positionOf(baseIndex);
  return base + rc.getMetrics().pixelsOf(twips);
}

int64_t xlsPainter::columnPx(int32_t col, int32_t offset, bool fraction) const {
  const xlsRowColInfoList* list = m_pSheet->getColumnInfoList();
  if (list == nullptr) return 0;
  int64_t start;
  const int32_t i = m_cols.find(col);
  if (m_bPanes) {
    start = PaneFramePx(m_cols, list, col, m_pane.scrollingCols, m_bScreen);
  } else if (i >= 0) {
    // Places are worked out left to right; objectRect mirrors them back.
    start = m_cols.isMirrored() ? int64_t{m_cols.getStartPx()} + m_cols.getEndPx() - m_cols.at(i).endPx
                                : m_cols.at(i).startPx;
  } else if (m_bScreen) {
    start = m_cols.walkPx(col);
  } else {
    start = m_cols.getStartPx() + m_cols.getMetrics().pixelsOf(list->positionOf(col) - list->positionOf(m_area.col1));
  }
  // A fraction is of the column's pixel size.
  if (fraction) return start + fractionToPx(0, m_cols.sizeInPixels(col), std::max(0, std::min(offset, 1024)), 1024);
  return start + rclist::twipsToPx(offset, m_nResX);
}

int64_t xlsPainter::rowPx(int32_t row, int32_t offset, bool fraction) const {
  const xlsRowColInfoList* list = m_pSheet->getRowInfoList();
  if (list == nullptr) return 0;
  int64_t start;
  const int32_t i = m_rows.find(row);
  if (m_bPanes) {
    start = PaneFramePx(m_rows, list, row, m_pane.scrollingRows, m_bScreen);
  } else if (i >= 0) {
    start = m_rows.at(i).startPx;
  } else if (m_bScreen) {
    start = m_rows.walkPx(row);
  } else {
    start = m_rows.getStartPx() + m_rows.getMetrics().pixelsOf(list->positionOf(row) - list->positionOf(m_area.row1));
  }
  if (fraction) return start + fractionToPx(0, m_rows.sizeInPixels(row), std::max(0, std::min(offset, 256)), 256);
  return start + rclist::twipsToPx(offset, m_nResY);
}

bool xlsPainter::objectRect(const xlsSheetObj* o, KrRect* out) const {
  if (o == nullptr || out == nullptr || m_pSheet == nullptr || m_pSheet->getRowInfoList() == nullptr ||
      m_pSheet->getColumnInfoList() == nullptr) {
    return false;
  }
  const xlsAnchor& a = o->anchor;
  const bool fraction = !o->ooxmlOffsets;
  int64_t left = columnPx(a.col1, a.dx1, fraction);
  const int64_t top = rowPx(a.row1, a.dy1, fraction);
  int64_t right, bottom;
  if (o->anchorKind != 2) {
    right = left + rclist::twipsToPx(o->extWidth, m_nResX);
    bottom = top + rclist::twipsToPx(o->extHeight, m_nResY);
  } else {
    right = columnPx(a.col2, a.dx2, fraction);
    bottom = rowPx(a.row2, a.dy2, fraction);
  }
  right = std::max(left, right);
  if (m_cols.isMirrored()) {
    // A right-to-left sheet shows its objects mirrored (their contents are not).
    const int64_t both = int64_t{m_cols.getStartPx()} + m_cols.getEndPx();
    const int64_t l = both - right;
    right = both - left;
    left = l;
  }
  *out = KrRect(ClampPx(left), ClampPx(top), ClampPx(right), ClampPx(std::max(top, bottom)));
  return true;
}

void xlsPainter::paintObjects(KrPainter* painter, const KrRect& clip, int32_t shiftX, int32_t shiftY) {
  if (m_bZoomChanged) {
    paintObjectsAfterZoom(painter, clip, shiftX, shiftY);
    return;
  }
  for (const xlsObjectItem* item = m_pItems; item != nullptr; item = item->next) {
    xlsSheetObj* o = item->object;
    if (o == nullptr || o->visible == 0) continue;
    paintPlacedObject(painter, o, item->rect, item->rowsFrozen, item->colsFrozen, clip, shiftX, shiftY, false);
  }
}

void xlsPainter::paintObjectsAfterZoom(KrPainter* painter, const KrRect& clip, int32_t shiftX, int32_t shiftY) {
  const xlsSheetObjList* list = m_pSheet->peekObjects();
  for (int32_t i = 0; list != nullptr && i < list->count(); ++i) {
    xlsSheetObj* o = list->at(i);
    if (!showsOnLayout(o)) continue;
    KrRect placed;
    bool rowsFrozen = false, colsFrozen = false;
    if (!objectItemRect(o, &placed, &rowsFrozen, &colsFrozen)) continue;
    // Clear of the frozen parts, an object that keeps an image of itself
    // is drawn from it at the new size; the others draw themselves.
    const bool fromImage = !rowsFrozen && !colsFrozen && o->imageCached != 0 && o->cachedImage != nullptr;
    paintPlacedObject(painter, o, placed, rowsFrozen, colsFrozen, clip, shiftX, shiftY, fromImage);
  }
}

void xlsPainter::paintPlacedObject(KrPainter* painter, xlsSheetObj* o, const KrRect& placed, bool rowsFrozen,
                                   bool colsFrozen, const KrRect& clip, int32_t shiftX, int32_t shiftY,
                                   bool fromImage) {
  // With frozen panes the object stands in the pane it belongs to (or
  // across the boundary) and is cut at what that placement shows.
  ObjectPlacement place;
  KrRect rect;
  if (m_bPanes) {
    if (!placeObject(placed, rowsFrozen, colsFrozen, clip, shiftX, shiftY, &place)) return;
    rect = place.rect;
  } else {
    rect = mirroredForSheet(placed);
  }
  const KrRect shown = m_bPanes ? place.box() : clip;
  if (rect.right < shown.left || rect.left > shown.right || rect.bottom < shown.top || rect.top > shown.bottom) {
    // A turned object may reach out of its rectangle: only far ones are left out.
    if (o->getRotation() == 0) return;
  }
  // An object over hidden rows or columns only shows nothing: no note,
  // no shadow, no drawing.
  if (isCollapsed(o, placed)) return;
  if (m_bPanes && (place.crossesRows || place.crossesCols)) m_bCrossingDrawn = true;
  if (m_overlayNote) m_overlayNote(rect);
  paintObjectShadow(painter, o, rect, shown);
  auto draw = [&] {
    if (o->commentFlag != 0 && o->commentRow >= 0) paintCommentLeader(painter, o, rect);
    if (fromImage && drawCachedImage(this, o, painter, rect, false)) return;
    paintObjectInto(painter, o, rect);
  };
  if (m_bPanes) {
    withObjectClip(painter, place, draw);
  } else {
    draw();
  }
}

void xlsPainter::paintObjectInto(KrPainter* painter, xlsSheetObj* o, const KrRect& rect) {
  if (painter == nullptr || o == nullptr || isCollapsed(o, rect)) return;
  paintObject(painter, o, rect, 0);
  if (o->isGroupObject() && !o->isChart()) {
    const auto* g = static_cast<const xlsGroup*>(o);
    g->layoutChildren(rect, 0, [&](xlsSheetObj* child, const KrRect& r, int32_t, int32_t turn) {
      if (child->visible != 0) paintObject(painter, child, r, turn);
    });
  }
}

void xlsPainter::paintObject(KrPainter* painter, xlsSheetObj* o, const KrRect& rect, int32_t addRotation) {
  if (o->isChart()) {
    paintChartFrame(painter, static_cast<xlsChartFrame*>(o), rect);
    return;
  }
  if (o->control.kind != xlsControlState::kNone) {
    paintControl(painter, o, rect);
    return;
  }
  if (o->isInk()) {
    paintInk(painter, o, rect);
    return;
  }
  KrShape* shape = o->shape();
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (shape != nullptr && (w > 0 || h > 0)) {
    ShapeDrawView view{static_cast<int16_t>(std::min(m_nResX, 32767)), static_cast<int16_t>(std::min(m_nResY, 32767)),
                       10000, 0};
    view.pPainter = painter;
    const KrRect box(0, 0, static_cast<int32_t>(static_cast<int64_t>(w) * 1440 / m_nResX),
                     static_cast<int32_t>(static_cast<int64_t>(h) * 1440 / m_nResY));
    if (shape->isVisible() || o->pictureId != 0) {
      // A member of a turned group turns with it for this paint.
      const int32_t own = shape->m_nRotation;
      shape->m_nRotation = (own + addRotation) % 360;
      // The outline is built again when the box changed, or when the
      // object's geometry changed in its box (a new outline, adjust values).
      if (o->geometryChanged != 0 || !shape->isGeometryCurrent(box))
        shape->buildGeometry(box, view.zoom, view.resX, view.resY);
      shape->draw(&view, painter, box, rect.left, rect.top, 0);
      shape->m_nRotation = own;
    }
  }
  if (o->hasText != 0) paintShapeText(painter, o, rect);
  if (o->equation != nullptr) paintEquation(painter, o, rect);
  if (shape != nullptr && (w > 0 || h > 0)) o->geometryChanged = 0;
}

void xlsPainter::paintSparklines(KrPainter* painter, const KrRect& visible) {
  if (painter == nullptr || m_pSheet == nullptr || m_pSheet->sparklines().empty()) return;
  xlsGraphics gfx(m_pBook, painter, m_nDpiX, m_nZoom);
  for (const auto& spark : m_pSheet->sparklines()) {
    if (spark == nullptr || spark->location.empty()) continue;
    const char* text = spark->location.c_str();
    const int32_t row = ParseRowNumber(text) - 1, col = ParseColumnLetters(text);
    if (row < 0 || col < 0) continue;
    int32_t row2 = row, col2 = col;
    if (const xlsRange* m = m_pSheet->getMergedRange(row, col)) {
      row2 = std::max(row2, m->row2);
      col2 = std::max(col2, m->col2);
    }
    if (!inPane(m_rows.find(row), m_cols.find(col))) continue;
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (!m_cols.getSpan(col, col2, &x0, &x1) || !m_rows.getSpan(row, row2, &y0, &y1)) continue;
    const KrRect cell(x0, y0, x1, y1);
    const int32_t h = y1 - y0;
    const int32_t inset = h < 20 ? h / 4 : h / 50 + 5;
    const KrRect rect(x0, y0 + inset, x1, y1 - inset);
    if (rect.right <= rect.left || rect.bottom <= rect.top || rect.right <= visible.left ||
        rect.left >= visible.right || rect.bottom <= visible.top || rect.top >= visible.bottom) {
      continue;
    }
    const KrRect kept = painter->getClipRect();
    painter->intersectClipRect(cell.left, cell.top, cell.right, cell.bottom);
    // The drawing context's (0, 0) at the rectangle's top-left.
    gfx.offsetWindowOrigin(-rect.left, -rect.top);
    spark->draw(&gfx, KrRect(0, 0, rect.right - rect.left, rect.bottom - rect.top));
    gfx.offsetWindowOrigin(rect.left, rect.top);
    painter->setClipRect(&kept);
  }
}

// An ink drawing: its strokes scaled from the size they were recorded in to
// the object's rectangle, in place of the shape.
void xlsPainter::paintInk(KrPainter* painter, xlsSheetObj* o, const KrRect& rect) {
  if (o->inkHidden != 0) return;
  if (m_nResX <= 0 || m_nResY <= 0 || rect.right <= rect.left || rect.bottom <= rect.top) return;
  KrViewport viewport;
  viewport.dpiX = m_nResX;
  viewport.dpiY = m_nResY;
  viewport.zoom = 10000;
  auto twips = [](int32_t px, int32_t res) {
    return static_cast<int32_t>(std::max(-kFar, std::min(static_cast<int64_t>(px) * 1440 / res, kFar)));
  };
  const KrRect box(twips(rect.left, m_nResX), twips(rect.top, m_nResY), twips(rect.right, m_nResX),
                   twips(rect.bottom, m_nResY));
  o->ink()->drawStroke(painter, box, &viewport, false);
}

// The equation at the top of the text insets, placed across them as its
// paragraph says (left, right, else centred).
void xlsPainter::paintEquation(KrPainter* painter, const xlsSheetObj* o, const KrRect& rect) {
  OmmlEquation* eq = o->equation.get();
  if (eq == nullptr || m_nResX <= 0 || m_nResY <= 0) return;
  const xlsShapeText& t = o->text;
  const int64_t left = static_cast<int64_t>(rect.left) * 1440 / m_nResX + t.insets[0];
  const int64_t right = static_cast<int64_t>(rect.right) * 1440 / m_nResX - t.insets[2];
  const int64_t top = static_cast<int64_t>(rect.top) * 1440 / m_nResY + t.insets[1];
  const int32_t w = eq->width(), h = eq->height();
  if (w <= 0 || h <= 0) return;
  const int32_t align = eq->alignmentForShape();
  int64_t x = align == 0 ? left : align == 1 ? right - w : left + (right - left - w) / 2;
  x = std::max<int64_t>(x, left);
  if (x < INT32_MIN / 2 || x > INT32_MAX / 2 || top < INT32_MIN / 2 || top > INT32_MAX / 2) return;
  MathDevice device;
  device.dpiX = m_nResX;
  device.dpiY = m_nResY;
  const int32_t x32 = static_cast<int32_t>(x), y32 = static_cast<int32_t>(top);
  eq->draw(painter, device, KrRect(x32, y32, x32 + w, y32 + h));
}

namespace {
struct RunFont {
  KrFontContext font;
  int32_t px = 1;
  int32_t start = 0;
  int32_t end = 0;
  // The lines drawn with the letters (underline 2: double).
  xlsFont lines;
  uint32_t colour = 0;
};
}  // namespace

void xlsPainter::paintShapeText(KrPainter* painter, const xlsSheetObj* o, const KrRect& rect) {
  if (o->text.vertical != xlsShapeText::kAcross) {
    paintVerticalText(painter, o->text, rect);
    return;
  }
  paintTextBlock(painter, o->text, rect);
}

void xlsPainter::paintTextBlock(KrPainter* painter, const xlsShapeText& t, const KrRect& rect) {
  const int32_t il = static_cast<int32_t>(rclist::twipsToPx(t.insets[0], m_nResX));
  const int32_t it = static_cast<int32_t>(rclist::twipsToPx(t.insets[1], m_nResY));
  const int32_t ir = static_cast<int32_t>(rclist::twipsToPx(t.insets[2], m_nResX));
  const int32_t ib = static_cast<int32_t>(rclist::twipsToPx(t.insets[3], m_nResY));
  const KrRect inner(rect.left + il, rect.top + it, rect.right - ir, rect.bottom - ib);
  const int32_t width = std::max(1, inner.right - inner.left);
  const xlsFont* base = m_pBook != nullptr ? m_pBook->getDefaultFont() : nullptr;

  struct Para {
    std::u16string units;
    std::vector<std::unique_ptr<RunFont>> fonts;
    std::vector<std::pair<int32_t, int32_t>> lines;
    std::vector<int32_t> heights;
    uint8_t align = 0;
  };
  std::vector<Para> paras;
  int64_t total = 0;
  constexpr int32_t kMaxLines = 2000;
  int32_t lineCount = 0;
  // A text holding right-to-left letters reads from the right edge.
  bool rightToLeft = false;
  for (const xlsShapeParagraph& p : t.paragraphs) {
    for (const xlsShapeTextRun& r : p.runs) {
      rightToLeft = rightToLeft || std::any_of(r.text.begin(), r.text.end(), [](char16_t c) { return IsRtlChar(c); });
    }
  }
  for (const xlsShapeParagraph& p : t.paragraphs) {
    if (lineCount >= kMaxLines) break;
    Para para;
    para.align = rightToLeft ? 2 : p.align;
    for (const xlsShapeTextRun& r : p.runs) {
      auto f = std::make_unique<RunFont>();
      const int32_t size = r.sizeTwips > 0 ? r.sizeTwips : 220;
      f->px = std::max(1, static_cast<int32_t>(rclist::twipsToPx(size, m_nResY)));
      if (!r.face.empty()) {
        const KrString face = KrString::fromCodePage(65001, r.face.c_str());
        f->font.setFaceName(reinterpret_cast<const uint16_t*>(face.unicode()), face.length());
      } else if (base != nullptr && base->faceName.length() > 0) {
        f->font.setFaceName(reinterpret_cast<const uint16_t*>(base->faceName.unicode()), base->faceName.length());
      }
      f->font.setFont(f->px, r.bold, r.underline, r.strikeout, r.italic, r.shadowColour, 0, 0);
      f->colour = r.hasColour ? r.colour : 0;
      f->font.setColor(f->colour);
      f->lines.underline = r.underline;
      f->lines.strikeout = r.strikeout;
      f->start = static_cast<int32_t>(para.units.size());
      para.units += r.text;
      f->end = static_cast<int32_t>(para.units.size());
      para.fonts.push_back(std::move(f));
    }
    const auto* units = reinterpret_cast<const uint16_t*>(para.units.data());
    auto measure = [&para, units](int32_t start, int32_t count) {
      int32_t sum = 0;
      for (auto& f : para.fonts) {
        const int32_t s = std::max(start, f->start), e = std::min(start + count, f->end);
        if (e > s) sum += f->font.rangeWidth(units, s, e - s);
      }
      return sum;
    };
    if (para.units.empty()) {
      para.lines.emplace_back(0, 0);
    } else {
      BreakLines(units, static_cast<int32_t>(para.units.size()), t.wrap != 0 ? width : 0,
                 kMaxLines - lineCount, measure, &para.lines);
      if (para.lines.empty()) para.lines.emplace_back(0, 0);
    }
    for (const auto& l : para.lines) {
      int32_t px = 0;
      for (auto& f : para.fonts) {
        if (f->end > l.first && f->start < l.first + std::max(1, l.second)) px = std::max(px, f->px);
      }
      if (px == 0) px = para.fonts.empty() ? static_cast<int32_t>(rclist::twipsToPx(220, m_nResY)) : para.fonts.back()->px;
      para.heights.push_back(px + (px + 4) / 5);
      total += para.heights.back();
    }
    lineCount += static_cast<int32_t>(para.lines.size());
    paras.push_back(std::move(para));
  }
  int64_t y = inner.top;
  const int64_t room = inner.bottom - inner.top;
  const KrRect saved = painter->getClipRect();
  // Centred text taller than its box runs out of it evenly above and
  // below, as the producer shows a button label in a low shape; only where
  // that would put its first line above the painted area does it start no
  // higher than that area's top.
  if (t.anchor == 1) {
    y = inner.top + (room - total) / 2;
    if (total > room && !saved.isNull() && y < saved.top) y = std::min<int64_t>(inner.top, saved.top);
  }
  if (t.anchor == 2) y = inner.bottom - total;

  // The text stays inside the shape across; up and down it may run out of
  // a shape too low for it, as the producer shows it.
  KrRect textClip(rect.left, static_cast<int32_t>(std::min<int64_t>(rect.top, y)), rect.right,
                  static_cast<int32_t>(std::max<int64_t>(rect.bottom, y + total)));
  if (!saved.isNull()) {
    textClip.left = std::max(textClip.left, saved.left);
    textClip.top = std::max(textClip.top, saved.top);
    textClip.right = std::min(textClip.right, saved.right);
    textClip.bottom = std::min(textClip.bottom, saved.bottom);
  }
  if (textClip.right <= textClip.left || textClip.bottom <= textClip.top) return;
  painter->setClipRect(&textClip);
  KrFontContext* previous = nullptr;
  bool selected = false;
  for (Para& para : paras) {
    const auto* units = reinterpret_cast<const uint16_t*>(para.units.data());
    for (size_t li = 0; li < para.lines.size(); ++li) {
      const auto& l = para.lines[li];
      const int32_t lh = para.heights[li];
      int32_t lineWidth = 0;
      for (auto& f : para.fonts) {
        const int32_t s = std::max(l.first, f->start), e = std::min(l.first + l.second, f->end);
        if (e > s) lineWidth += f->font.rangeWidth(units, s, e - s);
      }
      int64_t x = inner.left;
      if (para.align == 1) x = inner.left + (width - lineWidth) / 2;
      if (para.align == 2) x = inner.right - lineWidth;
      // The line's faces, ascent over descent, sit in the middle of the
      // line on one baseline.
      int32_t ascent = 0, descent = 0;
      bool faces = true;
      for (auto& f : para.fonts) {
        const int32_t s = std::max(l.first, f->start), e = std::min(l.first + l.second, f->end);
        if (e <= s) continue;
        int32_t a = 0, d = 0, b = 0;
        faces = faces && f->font.faceLine(units[s], &a, &d, &b);
        ascent = std::max(ascent, a), descent = std::max(descent, d);
      }
      const int64_t baseline = y + (lh - ascent - descent) / 2 + ascent;
      for (auto& f : para.fonts) {
        const int32_t s = std::max(l.first, f->start), e = std::min(l.first + l.second, f->end);
        if (e <= s) continue;
        KrString piece(reinterpret_cast<const KrChar*>(units) + s, static_cast<uint32_t>(e - s));
        KrFontContext* before = painter->selectFont(&f->font);
        if (!selected) {
          previous = before;
          selected = true;
        }
        int32_t a = 0, d = 0, b = 0;
        const int32_t top = faces && f->font.faceLine(units[s], &a, &d, &b)
                                ? static_cast<int32_t>(baseline - b)
                                : static_cast<int32_t>(y) + (lh - f->px) * 2 / 3;
        f->font.drawString(painter, static_cast<int32_t>(x), top, &piece, e - s, nullptr);
        const int32_t advance = f->font.rangeWidth(units, s, e - s);
        // The font draws the letters only: the underline and the line
        // through them go under and over the piece in the text's colour.
        const int32_t pieceBaseline = faces ? static_cast<int32_t>(baseline) : top + f->px * 4 / 5;
        DrawRunDecorations(painter, &f->lines, static_cast<int32_t>(x), pieceBaseline - f->px, advance, f->px,
                           f->colour);
        x += advance;
      }
      y += lh;
    }
  }
  if (selected) painter->selectFont(previous);
  painter->setClipRect(saved.isNull() ? nullptr : &saved);
}

void xlsPainter::paintCommentLeader(KrPainter* painter, const xlsSheetObj* box, const KrRect& rect) {
  // A line from the commented cell's corner to the box's corner, pointing
  // at the cell with a triangle arrowhead.
  const int32_t ri = m_rows.find(box->commentRow), ci = m_cols.find(box->commentCol);
  if (ri < 0 || ci < 0) return;
  const int32_t x1 = m_cols.isMirrored() ? m_cols.at(ci).startPx : m_cols.at(ci).endPx - 1;
  const int32_t y1 = m_rows.at(ri).startPx + 1;
  const int32_t x2 = m_cols.isMirrored() ? rect.right : rect.left, y2 = rect.top;
  KrPen pen(0, 1, 0u);
  // The pen's end decoration stands at the line's first point.
  pen.m_endEnd.kind = kCommentArrowKind;
  pen.m_endEnd.size = kCommentArrowSize;
  KrPen* previous = painter->selectPen(&pen);
  painter->drawLine(x1, y1, x2, y2);
  painter->selectPen(previous);
}

void xlsPainter::paintCommentMarks(KrPainter* painter) {
  if (!m_bCommentMarks) return;
  const xlsCommentList* comments = m_pSheet->peekComments();
  if (comments == nullptr || comments->count() == 0) return;
  for (int32_t i = 0; i < comments->count(); ++i) {
    const xlsComment* c = comments->at(i);
    // A merged area carries its mark on its last cell.
    int32_t row = c->row, col = c->col;
    if (const xlsRange* merged = m_pSheet->getMergedRange(c->row, c->col)) row = merged->row2, col = merged->col2;
    const int32_t ri = m_rows.find(row), ci = m_cols.find(col);
    if (ri < 0 || ci < 0 || !inPane(ri, ci)) continue;
    const int32_t top = m_rows.at(ri).startPx;
    const int32_t left = std::min(m_cols.at(ci).startPx, m_cols.at(ci).endPx);
    const int32_t right = std::max(m_cols.at(ci).startPx, m_cols.at(ci).endPx);
    // A triangle of eight pixels in the corner: its top edge from right - 8
    // to right - 1 two pixels down, its side down to top + 9. On a sheet
    // read from the right the corner is the mirrored one.
    const bool atLeft = m_cols.isMirrored();
    for (int32_t k = 0; k < 8; ++k) {
      if (atLeft) {
        painter->fillSolidRect(left, top + 2 + k, left + 8 - k, top + 3 + k, kCommentMarkColour);
      } else {
        painter->fillSolidRect(right - 8 + k, top + 2 + k, right, top + 3 + k, kCommentMarkColour);
      }
    }
  }
}

void xlsPainter::paintSelectionPart(KrPainter* painter, const KrRect& rect, const KrRect& clip) {
  if (painter == nullptr) return;
  const KrRect cut = clip;
  if (cut.right <= cut.left || cut.bottom <= cut.top) return;
  const KrRect kept = painter->getClipRect();
  painter->setClipRect(&cut);
  const int32_t l = rect.left, t = rect.top, r = std::max(rect.left + 1, rect.right),
                b = std::max(rect.top + 1, rect.bottom);
  // The outline on the object's edges.
  painter->fillSolidRect(l, t, r, t + 1, kObjectFrameColour);
  painter->fillSolidRect(l, b - 1, r, b, kObjectFrameColour);
  painter->fillSolidRect(l, t, l + 1, b, kObjectFrameColour);
  painter->fillSolidRect(r - 1, t, r, b, kObjectFrameColour);
  // The handles: corners and side centres, light squares with a dark edge.
  const int32_t xs[3] = {l, l + (r - l) / 2, r - 1}, ys[3] = {t, t + (b - t) / 2, b - 1};
  const int32_t h = kObjectHandleHalf;
  for (int32_t yi = 0; yi < 3; ++yi) {
    for (int32_t xi = 0; xi < 3; ++xi) {
      if (xi == 1 && yi == 1) continue;
      const int32_t x = xs[xi], y = ys[yi];
      painter->fillSolidRect(x - h, y - h, x + h + 1, y + h + 1, kObjectFrameColour);
      painter->fillSolidRect(x - h + 1, y - h + 1, x + h, y + h, kObjectHandleColour);
    }
  }
  painter->setClipRect(kept.isNull() ? nullptr : &kept);
}

void xlsPainter::paintSplitSelection(KrPainter* painter, const xlsSheetObj* object, const KrRect& clip) {
  if (painter == nullptr || object == nullptr || !m_bPanes) return;
  // The frame follows the object: placed where the object is drawn and
  // cut, pane by pane, at what the object's placement shows there.
  ObjectPlacement place;
  if (!placeObject(object, clip, 0, 0, &place)) return;
  const KrRect rect = SelectionBounds(object, place.rect);
  const KrRect shown = place.box();
  for (int32_t pane = 0; pane < 4; ++pane) {
    KrRect paneRect;
    if (!getPaneRect(pane, &paneRect)) continue;
    const KrRect cut(std::max(paneRect.left, shown.left), std::max(paneRect.top, shown.top),
                     std::min(paneRect.right, shown.right), std::min(paneRect.bottom, shown.bottom));
    if (cut.right <= cut.left || cut.bottom <= cut.top) continue;
    // Handles stand out of the rectangle by their half size.
    const int32_t h = kObjectHandleHalf;
    if (rect.right + h < cut.left || rect.left - h >= cut.right || rect.bottom + h < cut.top ||
        rect.top - h >= cut.bottom) {
      continue;
    }
    paintSelectionPart(painter, rect, cut);
  }
}

void xlsPainter::paintObjectSelection(KrPainter* painter, const KrRect& clip) {
  if (!m_bHighlightSelection || painter == nullptr || m_pSheet == nullptr) return;
  const xlsSheetWindow* w = windowOf();
  const xlsSelection* sel = w != nullptr ? w->peekSelection() : nullptr;
  if (sel == nullptr || sel->getObjectCount() == 0) return;
  xlsSheetObjList* list = m_pSheet->getObjects();
  // In drawing order, so a later object's frame lies over an earlier one's.
  for (int32_t i = 0; list != nullptr && i < list->count(); ++i) {
    const xlsSheetObj* o = list->at(i);
    if (o == nullptr || o->visible == 0 || !sel->containsObject(o)) continue;
    if (m_bPanes) {
      paintSplitSelection(painter, o, clip);
      continue;
    }
    // On the rectangle the object was drawn on: its item's when the items
    // belong to this layout (two-cell rectangles kept on their range).
    KrRect rect;
    const xlsObjectItem* item = itemsCurrent() ? findItemByObject(o) : nullptr;
    if (item != nullptr) {
      rect = mirroredForSheet(item->rect);
    } else if (!objectRect(o, &rect)) {
      continue;
    }
    paintSelectionPart(painter, SelectionBounds(o, rect), clip);
    // On the object's own, unturned rectangle, as the press tests them.
    KrRect own;
    if (sel->getObjectCount() == 1 && objectRect(o, &own)) paintAdjustHandles(painter, o, own, clip);
  }
}

void xlsPainter::paintAdjustHandles(KrPainter* painter, const xlsSheetObj* object, const KrRect& rect,
                                    const KrRect& clip) {
  const int32_t count = object != nullptr ? object->getAdjustHandleCount() : 0;
  if (painter == nullptr || count == 0 || clip.right <= clip.left || clip.bottom <= clip.top) return;
  const KrRect kept = painter->getClipRect();
  painter->setClipRect(&clip);
  // Where a press takes them: yellow squares with a dark edge on the
  // shape's own geometry, turned and flipped with it.
  const int32_t h = kObjectHandleHalf;
  for (int32_t i = 1; i <= count; ++i) {
    KrPoint c;
    if (!object->getAdjustHandleCenter(rect, i, &c)) continue;
    painter->fillSolidRect(c.x - h, c.y - h, c.x + h + 1, c.y + h + 1, kObjectFrameColour);
    painter->fillSolidRect(c.x - h + 1, c.y - h + 1, c.x + h, c.y + h, kAdjustHandleColour);
  }
  painter->setClipRect(kept.isNull() ? nullptr : &kept);
}

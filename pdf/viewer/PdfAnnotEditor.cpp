/*
 * Turns pointer events into annotations: a drawing tool collects points and finishDrawing() builds
 * an entry for the store; without such a tool, takeMove() drags an existing annotation. During a
 * drag at most m_copy moves, and the store's entry changes on release. m_points has two layouts:
 * drawing keeps four floats a sample (page x, y, then view x, y), while moving keeps the start
 * point and the last offset. Action 0 starts a gesture, 2 continues it, 1 ends it and other values
 * cancel it.
 */
#include "pdf/viewer/PdfAnnotEditor.h"

#include <cmath>
#include <cstring>
#include <new>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "pdf/annot/PdfAnnot.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/viewer/PdfAnnotStore.h"
#include "pdf/viewer/PdfDocBackend.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfTextPage.h"
#include "platform/BTime.h"

namespace {

// Page units per point.
constexpr float kUnit = 300.0f / 72.0f;
// A drag shorter than this (view pixels) is a tap.
constexpr float kTapSlop = 6.0f;

// Tools without a case here, such as ink, strike-out and the shapes, take the default colour.
uint32_t ToolColor(int32_t tool) {
  switch (tool) {
    case kPdfToolHighlight:
    case kPdfToolNote:
      return 0xFFFFFF00u;
    case kPdfToolUnderline:
      return 0xFF00FF00u;
    case kPdfToolFreeText:
      return 0xFF000000u;
    default:
      return 0xFFFF0000u;
  }
}

// 0 marks a tool that draws nothing; takeEvent() relies on it to let the event go on to moving.
int32_t ToolKind(int32_t tool) {
  switch (tool) {
    case kPdfToolInk: return kPdfAnnotInk;
    case kPdfToolHighlight: return kPdfAnnotHighlight;
    case kPdfToolUnderline: return kPdfAnnotUnderline;
    case kPdfToolStrikeOut: return kPdfAnnotStrikeOut;
    case kPdfToolSquare: return kPdfAnnotSquare;
    case kPdfToolCircle: return kPdfAnnotCircle;
    case kPdfToolLine: return kPdfAnnotLine;
    case kPdfToolNote: return kPdfAnnotText;
    case kPdfToolFreeText: return kPdfAnnotFreeText;
    default: return 0;
  }
}

// A paths list (kind 5) of one point list.
bool OnePath(const float* xy, int32_t count, PdfValueArray* paths) {
  PdfValueArray::init(paths, kPdfValueObjects);
  auto* list = static_cast<PdfValueArray*>(PdfMem::alloc(sizeof(PdfValueArray)));
  if (list == nullptr) return false;
  PdfValueArray::init(list, kPdfValueBlock);
  for (int32_t i = 0; i < count; ++i) {
    const PdfAnnotPoint p = {xy[2 * i], xy[2 * i + 1]};
    if (!PdfValueArray::append(list, &p, sizeof p)) break;
  }
  // Until paths holds the pointer, list belongs to this function, so a failed append must destroy
  // and free it here.
  if (!PdfValueArray::append(paths, &list, sizeof list)) {
    PdfValueArray::destroy(list);
    PdfMem::free(list);
    return false;
  }
  return true;
}

}  // namespace

PdfAnnotEditor::~PdfAnnotEditor() { drop(); }

bool PdfAnnotEditor::release() {
  drop();
  return true;
}

// Clears the selection and the gesture together; page 0 with index -1 stands for no annotation.
void PdfAnnotEditor::drop() {
  delete m_copy;
  m_copy = nullptr;
  m_page = 0, m_index = -1;
  m_dragging = m_moving = false;
  m_drawPage = 0;
  m_points.clear();
}

bool PdfAnnotEditor::takeEvent(int32_t action, float x, float y) {
  if (m_view == nullptr) return false;
  const int32_t tool = m_view->hostEditTool();
  // Drawing goes first, so with a drawing tool chosen a press does not grab an annotation.
  if (ToolKind(tool) != 0) return takeDrawing(tool, action, x, y);
  // m_dragging lets a drag that has begun reach its end even if annotsMovable is switched off
  // midway.
  if (m_view->annotsMovable || m_dragging) return takeMove(action, x, y);
  return false;
}

bool PdfAnnotEditor::takeDrawing(int32_t tool, int32_t action, float x, float y) {
  int32_t page = 0;
  float px = 0, py = 0;
  const bool onPage = m_view->pointOnPage(x, y, &page, &px, &py);
  try {
    switch (action) {
      case 0:
        m_points.clear();
        // A press off the page stores 0, which makes the later moves and the release of this
        // gesture do nothing, though they are still taken.
        m_drawPage = onPage ? page : 0;
        if (onPage) m_points.insert(m_points.end(), {px, py, x, y});
        m_dragging = onPage;
        m_moving = false;
        return true;
      case 2:
        // Points of the same page only; a stroke keeps its first points.
        if (m_drawPage > 0 && onPage && page == m_drawPage &&
            m_points.size() / 4 < kMaxStrokePoints) {
          m_points.insert(m_points.end(), {px, py, x, y});
        }
        return true;
      case 1:
        if (m_drawPage > 0 && onPage && page == m_drawPage &&
            m_points.size() / 4 < kMaxStrokePoints) {
          // The release point is added before finishDrawing() runs, so that the stroke ends where
          // the pointer was lifted.
          m_points.insert(m_points.end(), {px, py, x, y});
        }
        if (m_drawPage > 0) finishDrawing(tool);
        m_points.clear();
        m_drawPage = 0;
        m_dragging = false;
        return true;
      default:
        m_points.clear();
        m_drawPage = 0;
        m_dragging = false;
        return true;
    }
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    // Running out of memory ends the gesture: its points are dropped and the event still counts as
    // taken.
    m_points.clear();
    m_drawPage = 0;
    m_dragging = false;
    return true;
  }
}

void PdfAnnotEditor::made(const PdfAnnotEntry* entry) {
  m_lastPage = entry->page();
  m_lastObject = entry->objectNumber();
}

void PdfAnnotEditor::finishDrawing(int32_t tool) {
  PdfDocBackend* backend = m_view->backend();
  PdfAnnotStore* store = backend != nullptr ? backend->annotStore() : nullptr;
  const size_t n = m_points.size() / 4;
  if (store == nullptr || n == 0) return;
  const int32_t page = m_drawPage;
  const float x0 = m_points[0], y0 = m_points[1];
  const float x1 = m_points[4 * (n - 1)], y1 = m_points[4 * (n - 1) + 1];
  // Measured in view pixels, not page units, so the tap threshold does not change with the zoom.
  const float dragged = std::hypot(m_points[4 * (n - 1) + 2] - m_points[2],
                                   m_points[4 * (n - 1) + 3] - m_points[3]);
  const int32_t kind = ToolKind(tool);
  const uint32_t color = ToolColor(tool);
  const int32_t created = int32_t(BGetTickCount());
  char* name = PdfAnnotStore::uniqueName(page, kind, 0);
  PdfAnnotEntry* e = nullptr;
  PdfValueArray paths;
  // Set up before the switch, since destroy() below runs for every tool, whether or not it fills
  // paths.
  PdfValueArray::init(&paths, kPdfValueObjects);
  switch (tool) {
    case kPdfToolNote: {
      // The note is placed at the last point, and a plain tap is enough; kUnit turns its side from
      // points into page units.
      const PdfAnnotRect r = {x1, y1, x1 + kNoteSide * kUnit, y1 + kNoteSide * kUnit};
      e = PdfAnnotEntry::makeNote(page, r, color, 1.0f, name, created);
      if (e != nullptr) e->setAttribute(0, 3);  // the Comment icon
      break;
    }
    case kPdfToolHighlight:
    case kPdfToolUnderline:
    case kPdfToolStrikeOut: {
      if (dragged < kTapSlop) break;
      e = new PdfAnnotEntry(page, kPdfAnnotGeometryText, kind, color);
      if (e == nullptr) break;
      e->setName(name);
      // The lines of text the drag covers; without text, the dragged box.
      const PdfTextPage* text = nullptr;
      // A failure while reading the text costs only the fit to its lines; the drag still becomes a
      // plain box.
      KIB_TRY(KrGetContext()) { text = backend->textPage(page); }
      KIB_CATCH(failure) {
        (void)failure;
        text = nullptr;
      }
      int32_t first = 0, end = 0;
      if (text != nullptr) text->rangeBetween(x0, y0, x1, y1, false, &first, &end);
      if (end > first) {
        // The range's direction: that of its first character.
        for (int32_t i = first; i < end; ++i) {
          // Indexes without a character are passed over; the first one that has a character
          // decides.
          if (const PdfTextChar* c = text->charOfIndex(i)) {
            e->setVerticalText(c->mode != 0);
            break;
          }
        }
        agg::pod_bvector<float> rects;
        text->lineRects(first, end, &rects);
        for (unsigned i = 0; i + 3 < rects.size(); i += 4) {
          // lineRects() answers x, y, width and height while addRect() takes edges: 10, 20, 30, 5
          // becomes 10, 20, 40, 25.
          e->addRect({rects[i], rects[i + 1], rects[i] + rects[i + 2], rects[i + 1] + rects[i + 3]});
        }
      }
      if (e->rectCount() == 0) {
        // The corners are sorted because a drag may run up or to the left, which would give a
        // reversed box.
        e->addRect({std::fmin(x0, x1), std::fmin(y0, y1), std::fmax(x0, x1), std::fmax(y0, y1)});
      }
      break;
    }
    case kPdfToolSquare:
    case kPdfToolCircle:
    case kPdfToolLine:
    case kPdfToolFreeText: {
      if (dragged < kTapSlop) break;
      const float corners[4] = {x0, y0, x1, y1};
      if (tool == kPdfToolFreeText) {
        e = PdfAnnotEntry::makeRect(page,
                                    {std::fmin(x0, x1), std::fmin(y0, y1), std::fmax(x0, x1),
                                     std::fmax(y0, y1)},
                                    kPdfAnnotGeometryRects, kind, color, 0);
        if (e != nullptr) e->setName(name);
        break;
      }
      // The two points keep the order of the drag, so a line runs from the press to the release.
      if (!OnePath(corners, 2, &paths)) break;
      e = PdfAnnotEntry::makePaths(page, &paths, kind, color, kPenWidth, 1.0f, name, created, 0);
      break;
    }
    case kPdfToolInk: {
      std::vector<float> xy;
      xy.reserve(n * 2);
      for (size_t i = 0; i < n; ++i) xy.insert(xy.end(), {m_points[4 * i], m_points[4 * i + 1]});
      // A tap draws a dot: the point twice.
      if (n == 1) xy.insert(xy.end(), {x0, y0});
      if (!OnePath(xy.data(), int32_t(xy.size() / 2), &paths)) break;
      e = PdfAnnotEntry::makePaths(page, &paths, kind, color, kPenWidth, 1.0f, name, created, 0);
      break;
    }
    default:
      break;
  }
  PdfValueArray::destroy(&paths);
  PdfMem::free(name);
  if (e == nullptr) return;
  if (store->addEntry(e)) {
    made(e);
    m_view->invalidateAndRedraw();
  }
}

bool PdfAnnotEditor::takeMove(int32_t action, float x, float y) {
  int32_t page = 0;
  float px = 0, py = 0;
  const bool onPage = m_view->pointOnPage(x, y, &page, &px, &py);
  switch (action) {
    case 0: {
      m_dragging = false;
      PdfAnnotInfo hit, previous, next;
      std::memset(&hit, 0, sizeof hit);
      // False tells the caller that the press hit nothing and starts no drag.
      if (!onPage || !m_view->hitTestAnnotations(x, y, &hit, &previous, &next) || !hit.valid) {
        return false;
      }
      m_view->selectAnnotation(hit.page, hit.index);
      m_page = hit.page, m_index = hit.index;
      m_drawPage = page;
      // This start point stays fixed during the drag; each later offset is measured from it.
      m_points.assign({px, py});
      m_dragging = m_moving = true;
      return true;
    }
    case 2:
      if (!m_dragging) return false;
      if (onPage && page == m_drawPage && m_points.size() >= 2) {
        const float dx = px - m_points[0], dy = py - m_points[1];
        if (m_copy != nullptr) {
          // moveBy() is relative, so the offset already applied is taken off: totals of 5 and then
          // 8 move the copy by 5, then 3.
          m_copy->moveBy(dx - (m_points.size() >= 4 ? m_points[2] : 0),
                         dy - (m_points.size() >= 4 ? m_points[3] : 0));
        }
        m_points.resize(4);
        m_points[2] = dx, m_points[3] = dy;
        m_view->invalidateAndRedraw();
      }
      return true;
    case 1: {
      if (!m_dragging) return false;
      m_dragging = m_moving = false;
      // A release off the page, or on another one, leaves both at 0, and the store's entry stays
      // where it was.
      float dx = 0, dy = 0;
      if (onPage && page == m_drawPage && m_points.size() >= 2) {
        dx = px - m_points[0], dy = py - m_points[1];
      }
      PdfDocBackend* backend = m_view->backend();
      PdfAnnotStore* store = backend != nullptr ? backend->annotStore() : nullptr;
      PdfValueArray list;
      bool exists = false;
      if (store != nullptr) {
        KIB_TRY(KrGetContext()) { exists = store->getPageAnnots(m_page, true, false, &list); }
        KIB_CATCH(failure) {
          (void)failure;
          exists = false;
        }
      }
      if (exists && m_index >= 0 && m_index < list.count && (dx != 0 || dy != 0)) {
        PdfAnnotEntry* e = static_cast<PdfAnnotEntry**>(list.data)[m_index];
        store->moveEntry(e, dx, dy);
        made(e);
        // The copy follows the moved entry.
        setCurrent(m_page, m_index, e);
      }
      // e was taken from list, so the clear comes after made() and setCurrent() are done with it.
      PdfValueArray::clear(&list);
      m_points.clear();
      m_view->invalidateAndRedraw();
      return true;
    }
    default:
      m_dragging = m_moving = false;
      m_points.clear();
      return m_copy != nullptr;
  }
}

bool PdfAnnotEditor::setCurrent(int32_t page, int32_t index, const PdfAnnotEntry* entry) {
  const bool dragging = m_dragging, moving = m_moving;
  std::vector<float> points;
  points.swap(m_points);
  const int32_t drawPage = m_drawPage;
  // The old copy goes before entry is read, so entry must not be the pointer that liveCopy()
  // answers.
  delete m_copy;
  m_copy = nullptr;
  m_page = 0, m_index = -1;
  // A move under way keeps its state.
  m_dragging = dragging, m_moving = moving;
  m_points.swap(points);
  m_drawPage = drawPage;
  if (entry == nullptr) return true;
  // The kinds listed get a copy that can follow the pointer; the others are tracked by page and
  // index alone, and liveCopy() answers null for them.
  switch (entry->kind()) {
    case kPdfAnnotInk:
    case kPdfAnnotText:
    case kPdfAnnotCircle:
    case kPdfAnnotSquare:
    case kPdfAnnotLine:
    case kPdfAnnotPolygon:
    case kPdfAnnotPolyLine:
      break;
    default:
      m_page = page, m_index = index;  // moved by index; no copy of its own
      return true;
  }
  m_copy = PdfAnnotEntry::clone(*entry);
  if (m_copy == nullptr) {
    PdfSetError(-1);
    // No annotation is current after this failure, as m_page and m_index were reset above.
    return false;
  }
  m_page = page, m_index = index;
  return true;
}

const PdfAnnotEntry* PdfAnnotEditor::liveCopy(int32_t page, int32_t index) const {
  return m_copy != nullptr && page == m_page && index == m_index ? m_copy : nullptr;
}

bool PdfAnnotEditor::copyBounds(float out[4]) const {
  if (m_copy == nullptr) return false;
  if (m_copy->rectCount() > 0) {
    const PdfAnnotRect* r = m_copy->rectAt(0);
    out[0] = r->left, out[1] = r->top, out[2] = r->right, out[3] = r->bottom;
    // A first rectangle without area is no use as a box, so the path points below are tried
    // instead and overwrite out.
    if (out[2] > out[0] && out[3] > out[1]) return true;
  }
  // Strokes and shapes: round every point.
  bool any = false;
  for (int32_t i = 0; i < m_copy->pathCount(); ++i) {
    int32_t n = 0;
    const PdfAnnotPoint* p = m_copy->pathAt(i, &n);
    for (int32_t k = 0; p != nullptr && k < n; ++k) {
      if (!any) {
        // The first point seeds all four edges; starting from zeros would stretch the box to the
        // page origin.
        out[0] = out[2] = p[k].x, out[1] = out[3] = p[k].y;
        any = true;
      }
      out[0] = std::fmin(out[0], p[k].x), out[2] = std::fmax(out[2], p[k].x);
      out[1] = std::fmin(out[1], p[k].y), out[3] = std::fmax(out[3], p[k].y);
    }
  }
  if (!any) return false;
  // The box holds the stroke itself: half its width (in points) around
  // the points, so that a straight stroke has a box too.
  const float half = std::fmax(float(m_copy->borderWidth()), 1.0f) * 300.0f / 72.0f / 2;
  // A width of 2 points gives half = 2 * 300 / 72 / 2, about 4.17 page units; widths below 1 count
  // as 1.
  out[0] -= half, out[1] -= half, out[2] += half, out[3] += half;
  return true;
}

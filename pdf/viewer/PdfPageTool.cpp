/*
 * Implements stopping a page tool and the bookkeeping of the annotation selection. The selection
 * holds one reference per entry, taken in select and given back when an entry is replaced, when
 * the tool stops or when it is destroyed. Entries may be null for a while; find, countShapes and
 * select call dropEmpty first, so their loops can rely on real pointers.
 */
#include "pdf/viewer/PdfPageTool.h"

#include <cmath>
#include <new>

#include "pdf/annot/PdfAnnot.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/viewer/PdfDocView.h"

namespace {

bool IsShape(int32_t kind) {
  return kind == kPdfAnnotPolygon || kind == kPdfAnnotPolyLine || kind == kPdfAnnotInk ||
         kind == kPdfAnnotLine || kind == kPdfAnnotSquare || kind == kPdfAnnotCircle;
}

}  // namespace

void PdfPageTool::stop(bool cancel) {
  m_state = 4;
  if (cancel && m_view != nullptr && m_view->layout() != nullptr) m_view->layout()->setCancelled(true);
}

PdfPageObj::~PdfPageObj() {
  for (unsigned i = 0; i < m_selection.size(); ++i) {
    if (m_selection[i] != nullptr) m_selection[i]->release();
  }
}

bool PdfPageObj::Same(const PdfAnnot* a, const PdfAnnot* b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  // The object number must be above 0, so two separate annotations that both have number 0 are not
  // taken for the same one.
  return a->refNum() > 0 && a->refNum() == b->refNum() && a->refGen() == b->refGen();
}

void PdfPageObj::dropEmpty() {
  unsigned out = 0;
  for (unsigned i = 0; i < m_selection.size(); ++i) {
    // Packs in place and keeps the order: [a, null, b] becomes [a, b] with out = 2, and the tail
    // is cut off.
    if (m_selection[i] != nullptr) m_selection[out++] = m_selection[i];
  }
  if (out < m_selection.size()) m_selection.free_tail(out);
}

// Unlike the base method this leaves m_state alone, and painting under way is not cancelled.
void PdfPageObj::stop(bool clear) {
  for (unsigned i = 0; i < m_selection.size(); ++i) {
    if (m_selection[i] != nullptr) m_selection[i]->release();
  }
  m_selection.remove_all();
  if (!clear) return;
  for (int32_t& b : m_bounds) b = 0;
  m_selectMode = 0;
  if (m_view != nullptr) m_view->redraw();
}

void PdfPageObj::getShapeBounds(int32_t out[4], const PdfAnnot* annot) {
  for (int k = 0; k < 4; ++k) out[k] = 0;
  if (annot == nullptr || !IsShape(annot->kind())) return;
  const float* r = annot->rect();
  for (int k = 0; k < 4; ++k) {
    // Bounds the values before the conversion to int32_t, which is undefined out of range; the box
    // stays all zero then. The growth below is under 2,000,000, so the sums fit as well.
    if (!std::isfinite(r[k]) || std::fabs(r[k]) > 1e9f) return;
  }
  for (int k = 0; k < 4; ++k) out[k] = int32_t(std::trunc(r[k]));
  const float w = annot->borderWidth();
  if (w > 1 && w < 1e6f) {
    // A border of 1.5 grows the box by 3: (10.7, 20.2, 30.9, 40.5) becomes (7, 17, 33, 43).
    const int32_t grow = int32_t(2 * w);
    out[0] -= grow, out[1] -= grow, out[2] += grow, out[3] += grow;
  }
}

int32_t PdfPageObj::countShapes() {
  dropEmpty();
  int32_t n = 0;
  for (unsigned i = 0; i < m_selection.size(); ++i) n += IsShape(m_selection[i]->kind()) ? 1 : 0;
  return n;
}

PdfAnnot* PdfPageObj::find(const PdfAnnot* annot) {
  dropEmpty();
  for (unsigned i = 0; i < m_selection.size(); ++i) {
    if (Same(m_selection[i], annot)) return m_selection[i];
  }
  return nullptr;
}

bool PdfPageObj::select(PdfAnnot* annot, bool replace) {
  if (annot == nullptr) return false;
  dropEmpty();
  if (replace) {
    for (unsigned i = 0; i < m_selection.size(); ++i) {
      if (!Same(m_selection[i], annot)) continue;
      m_selection[i]->release();
      m_selection[i] = nullptr;
      dropEmpty();
      break;
    }
  }
  try {
    // Added before the reference is taken, so a failed allocation leaves no reference behind.
    m_selection.add(annot);
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    return false;
  }
  annot->addRef();
  return true;
}

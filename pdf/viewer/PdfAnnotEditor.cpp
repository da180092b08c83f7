#include "pdf/viewer/PdfAnnotEditor.h"

#include <cmath>

#include "pdf/annot/PdfAnnot.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/viewer/PdfAnnotStore.h"

PdfAnnotEditor::~PdfAnnotEditor() { drop(); }

bool PdfAnnotEditor::release() {
  drop();
  return true;
}

void PdfAnnotEditor::drop() {
  delete m_copy;
  m_copy = nullptr;
  m_page = 0, m_index = -1;
  m_dragging = m_moving = false;
}

bool PdfAnnotEditor::takeEvent(int32_t action, float x, float y) {
  (void)action, (void)x, (void)y;
  return false;
}

bool PdfAnnotEditor::setCurrent(int32_t page, int32_t index, const PdfAnnotEntry* entry) {
  drop();
  if (entry == nullptr) return true;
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
      return true;  // not edited here
  }
  m_copy = PdfAnnotEntry::clone(*entry);
  if (m_copy == nullptr) {
    PdfSetError(-1);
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
    if (out[2] > out[0] && out[3] > out[1]) return true;
  }
  // Strokes and shapes: round every point.
  bool any = false;
  for (int32_t i = 0; i < m_copy->pathCount(); ++i) {
    int32_t n = 0;
    const PdfAnnotPoint* p = m_copy->pathAt(i, &n);
    for (int32_t k = 0; p != nullptr && k < n; ++k) {
      if (!any) {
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
  out[0] -= half, out[1] -= half, out[2] += half, out[3] += half;
  return true;
}

/*
 * Sends a painter's drawing to the PDF export service. A document runs from beginDocument through
 * pairs of startPage and endPage to finishDocument, and bits of m_nExportState remember what is
 * open, so a stray endPage or finishDocument sends nothing. Each shape is one object: openShape
 * begins it with pen, fill and alpha, then the caller adds the geometry and ends it. Text goes
 * through the owned m_pTextWriter, which selectFont keeps linked to the current font context.
 */
#include "graphics/export/KrPdfExportDevice.h"

#include <cmath>
#include <initializer_list>

#include "common/services/KrPdfExport.h"
#include "common/text/KrString.h"
#include "graphics/painter/KrPen.h"
#include "graphics/export/KrExportAdapter.h"

namespace {

constexpr uint32_t kDoublePen = 2;

}  // namespace

KrPdfExportDevice::KrPdfExportDevice() : m_pTextWriter(new KrExportAdapter(m_pFont)) {}

KrPdfExportDevice::~KrPdfExportDevice() {
  // The writer's destructor reads the font context it is linked to, so it is deleted here, before
  // the base painter is torn down.
  delete m_pTextWriter;
  m_pTextWriter = nullptr;
}

void KrPdfExportDevice::setViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  m_viewport = KrRect(x, y, width, height);
}

int32_t KrPdfExportDevice::beginDocument(const char* name, const void* arguments, int32_t value) {
  m_nExportState |= kDocumentOpen;
  return KrPdfExportBeginDocument(name, arguments, value);
}

int32_t KrPdfExportDevice::startPage(int32_t width, int32_t height) {
  const int32_t accepted = KrPdfExportStartPage(width, height);
  if (accepted != 0) {
    m_pageRect = KrRect(0, 0, width, height);
    m_nExportState |= kPageOpen;
  }
  return accepted;
}

void KrPdfExportDevice::endPage() {
  if (m_nExportState & kPageOpen) KrPdfExportFinishPage();
  m_nExportState &= ~kPageOpen;
}

int32_t KrPdfExportDevice::finishDocument(intptr_t file) {
  if ((m_nExportState & kDocumentOpen) == 0) return 0;
  const int32_t result = KrPdfExportEndDocument(file);
  m_nExportState &= ~kDocumentOpen;
  return result;
}

int32_t KrPdfExportDevice::drawTextRun(const uint16_t* text, int32_t count, float x, float y,
                                       int32_t width, float scale) {
  return KrPdfExportDrawTextRun(text, count, x, y, width, scale);
}

void KrPdfExportDevice::openShape(int64_t fill) {
  KrPdfExportBeginObject();
  const KrPen* pen = m_pPen;
  if (pen != nullptr) {
    KrPdfExportSetStroke(pen->m_nWidth, pen->colorRef(), static_cast<int32_t>(pen->m_nStyle));
  }
  // -1 means no fill; in 64 bits it stays distinct from the colour word 0xFFFFFFFF, which is
  // 4294967295.
  if (fill != -1) KrPdfExportSetFillColor(static_cast<uint32_t>(fill));
  KrPdfExportSetAlpha(m_nConstAlpha, 255);
}

void KrPdfExportDevice::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  drawLine(x1, y1, x2, y2, 0);
}

void KrPdfExportDevice::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t) {
  openShape(-1);
  KrPdfExportLine(fx(x1), fy(y1), fx(x2), fy(y2));
  KrPdfExportEndObject();
}

void KrPdfExportDevice::drawRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int64_t fill) {
  openShape(fill);
  KrPdfExportRectangle(fx(x1), fy(y1), fx(x2), fy(y2), fill != -1);
  KrPdfExportEndObject();
}

void KrPdfExportDevice::drawEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int64_t fill) {
  openShape(fill);
  KrPdfExportEllipse(fx(x1), fy(y1), fx(x2), fy(y2), fill != -1);
  KrPdfExportEndObject();
}

void KrPdfExportDevice::drawLineWithEnds(const KrPdfExportPoint& from, const KrPdfExportPoint& to) {
  const float ox = static_cast<float>(m_viewport.left), oy = static_cast<float>(m_viewport.top);
  const KrPdfExportPoint a{from.x + ox, from.y + oy}, b{to.x + ox, to.y + oy};
  const KrPen* pen = m_pPen;
  openShape(-1);
  if (pen != nullptr && pen->m_nStyle == kDoublePen) {
    // Both strokes run parallel to the line, a third of the width away.
    const float third = static_cast<float>(pen->m_nWidth / 3);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // The unit normal of the line. From (0, 0) to (10, 0) with width 6 it is (0, 1) and third is
    // 2, so the strokes lie at y -2 and 2. A zero length takes (0, 1) instead of dividing by zero.
    const float nx = length > 0 ? static_cast<float>(-dy / length) : 0.0f;
    const float ny = length > 0 ? static_cast<float>(dx / length) : 1.0f;
    for (const float side : {-third, third}) {
      KrPdfExportMoveTo(a.x + nx * side, a.y + ny * side);
      KrPdfExportLineTo(b.x + nx * side, b.y + ny * side);
    }
  } else {
    KrPdfExportMoveTo(a.x, a.y);
    KrPdfExportLineTo(b.x, b.y);
  }
  KrPdfExportEndObject();
}

KrFontContext* KrPdfExportDevice::selectFont(KrFontContext* font) {
  KrFontContext* previous = KrPainter::selectFont(font);
  if (font != nullptr) {
    if (previous != nullptr && previous != font) m_pTextWriter->unlinkFont(previous);
    // Runs even when the same font is selected again, so that changes since the last hand-over
    // reach the target. A null font leaves the writer's link as it was.
    m_pTextWriter->syncFont(m_pFont);
  }
  return previous;
}

int32_t KrPdfExportDevice::drawText(const KrString* text, int32_t x, int32_t y, int32_t flags) {
  if (text == nullptr || text->length() <= 0) return 0;
  KrPoint at(static_cast<int32_t>(fx(x)), static_cast<int32_t>(fy(y)));
  const KrPoint centre(m_viewport.left + m_viewport.right / 2,
                       m_viewport.top + m_viewport.bottom / 2);
  // The extra angle is 0, so the run turns only by the font's own rotation; drawRun moves the
  // local point down to the baseline and does not turn it about centre.
  return m_pTextWriter->drawRun(reinterpret_cast<const uint16_t*>(text->unicode()), &at, centre,
                                text->length(), 0, flags);
}

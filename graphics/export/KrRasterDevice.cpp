#include "graphics/export/KrRasterDevice.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "common/context/KrHeap.h"
#include "common/services/KrPdfExport.h"
#include "common/text/KrString.h"
#include "font/KrFontContext.h"
#include "graphics/export/KrExportAdapter.h"
#include "graphics/painter/KrPen.h"

namespace {

// (x, y) turned by `degrees` about (cx, cy); unchanged for an upright angle.
KrPdfExportPoint Turned(float x, float y, float cx, float cy, int32_t degrees) {
  if (degrees % 360 == 0) return KrPdfExportPoint{x, y};
  const double a = degrees * 3.14159 / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  const double dx = static_cast<double>(x) - cx, dy = static_cast<double>(y) - cy;
  return KrPdfExportPoint{static_cast<float>(cx + c * dx - s * dy),
                          static_cast<float>(cy + s * dx + c * dy)};
}

}  // namespace

KrRasterDevice::KrRasterDevice() {
  // The emitter follows the painter's font contexts from the first selection
  // on (a new painter has none of its own).
  m_pEmitter = new KrExportAdapter(m_pDefaultFont);
}

KrRasterDevice::~KrRasterDevice() = default;

bool KrRasterDevice::beginDocument(const char* name, const void* info, int32_t option) {
  m_nExportState |= kDocumentOpen;
  return KrPdfExportBeginDocument(name, info, option) != 0;
}

int32_t KrRasterDevice::endDocument(intptr_t value) {
  if ((m_nExportState & kDocumentOpen) == 0) return 0;
  const int32_t result = KrPdfExportEndDocument(value);
  m_nExportState &= ~kDocumentOpen;
  return result;
}

void KrRasterDevice::abortDocument() {
  if ((m_nExportState & kDocumentOpen) == 0) return;
  KrPdfExportEndDocument(0);
  m_nExportState &= ~kDocumentOpen;
}

bool KrRasterDevice::beginPage(int32_t width, int32_t height) {
  if (KrPdfExportStartPage(width, height) == 0) return false;
  m_pageRect = KrRect(0, 0, width, height);
  m_nExportState |= kPageOpen;
  return true;
}

void KrRasterDevice::endPage() {
  if (m_nExportState & kPageOpen) {
    // Rasterised drawing still waiting for a flush belongs to this page.
    flushPending();
    KrPdfExportFinishPage();
  }
  m_nExportState &= ~kPageOpen;
  resetPageState();
}

int32_t KrRasterDevice::emitLine(const KrPdfExportPoint& from, const KrPdfExportPoint& to) {
  const float px = static_cast<float>(m_placement.x), py = static_cast<float>(m_placement.y);
  const KrPdfExportPoint a{from.x + px, from.y + py}, b{to.x + px, to.y + py};
  const float cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
  const int32_t angle = m_placement.angle;
  // A double, thick-thin, thin-thick or triple pen strokes each of its
  // lines beside the line, across it whatever its direction (an upright
  // double border came out one line). The export places whole pixels: the
  // pen is at least a pixel a stroke and a pixel a gap wide, so that its
  // strokes stay apart.
  const int32_t strokes = KrPainter::compoundCount(m_nPenKind);
  double* compound =
      strokes > 0 ? KrPainter::compoundLineOf(m_nPenKind, std::max(m_nPenWidth, 2 * strokes - 1),
                                              false, a.x, a.y, b.x, b.y)
                  : nullptr;
  if (compound != nullptr) {
    for (int32_t i = 0; i < strokes; ++i) {
      const double* r = compound + 5 * i;
      KrPdfExportBeginObject();
      KrPdfExportSetStroke(std::max(1, static_cast<int32_t>(std::lround(r[4]))), m_nPenColour,
                           m_nPenStyle);
      const KrPdfExportPoint s =
          Turned(static_cast<float>(r[0]), static_cast<float>(r[1]), cx, cy, angle);
      const KrPdfExportPoint e =
          Turned(static_cast<float>(r[2]), static_cast<float>(r[3]), cx, cy, angle);
      KrPdfExportMoveTo(s.x, s.y);
      KrPdfExportLineTo(e.x, e.y);
      KrPdfExportEndObject();
    }
    KrFree(compound);
    return 1;
  }
  KrPdfExportBeginObject();
  KrPdfExportSetStroke(m_nPenWidth, m_nPenColour, m_nPenStyle);
  const KrPdfExportPoint s = Turned(a.x, a.y, cx, cy, angle);
  const KrPdfExportPoint e = Turned(b.x, b.y, cx, cy, angle);
  KrPdfExportMoveTo(s.x, s.y);
  KrPdfExportLineTo(e.x, e.y);
  KrPdfExportEndObject();
  return 1;
}

void KrRasterDevice::emitRect(int32_t l, int32_t t, int32_t r, int32_t b, int64_t fill) {
  const float x = static_cast<float>(m_placement.x), y = static_cast<float>(m_placement.y);
  KrPdfExportBeginObject();
  KrPdfExportSetStroke(m_nPenWidth, m_nPenColour, m_nPenStyle);
  KrPdfExportSetAlpha(m_nConstAlpha, m_pPen != nullptr ? m_pPen->m_nAlpha : 255);
  if (fill != -1) KrPdfExportSetFillColor(static_cast<uint32_t>(fill));
  KrPdfExportRectangle(l + x, t + y, r + x, b + y, fill != -1);
  KrPdfExportEndObject();
}

void KrRasterDevice::emitFilledRect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour) {
  const float x = static_cast<float>(m_placement.x), y = static_cast<float>(m_placement.y);
  KrPdfExportBeginObject();
  KrPdfExportSetStroke(m_nPenWidth, m_nPenColour, m_nPenStyle);
  KrPdfExportSetFillColor(colour);
  KrPdfExportSetAlpha(m_nConstAlpha, 255);
  KrPdfExportFilledRect(l + x, t + y, r + x, b + y);
  KrPdfExportEndObject();
}

void KrRasterDevice::emitSolidRect(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t colour) {
  const float x = static_cast<float>(m_placement.x), y = static_cast<float>(m_placement.y);
  KrPdfExportBeginObject();
  KrPdfExportSetStroke(m_nPenWidth, m_nPenColour, m_nPenStyle);
  KrPdfExportSetAlpha(m_nConstAlpha, 255);
  KrPdfExportSolidRect(l + x, t + y, r + x, b + y, colour);
  KrPdfExportEndObject();
}

int32_t KrRasterDevice::emitText(const KrString* text, int32_t x, int32_t y, int32_t flags) {
  if (text == nullptr || text->length() <= 0 || m_pEmitter == nullptr) return 0;
  static_assert(sizeof(KrChar) == sizeof(uint16_t), "UTF-16 units");
  const uint16_t* units = reinterpret_cast<const uint16_t*>(text->unicode());
  KrPoint at(m_placement.x + x, m_placement.y + y);
  const KrPoint centre(m_placement.x + m_placement.width / 2,
                       m_placement.y + m_placement.height / 2);
  KrRect clip;
  const bool clipped = clipOfRun(units, text->length(), at, &clip);
  if (clipped) {
    const float px = static_cast<float>(m_placement.x), py = static_cast<float>(m_placement.y);
    KrPdfExportBeginClip(clip.left + px, clip.top + py, clip.right + px, clip.bottom + py);
  }
  const int32_t width =
      m_pEmitter->drawRun(units, &at, centre, text->length(), m_placement.textAngle, flags);
  if (clipped) KrPdfExportEndClip();
  return width;
}

bool KrRasterDevice::clipOfRun(const uint16_t* units, int32_t count, const KrPoint& at,
                               KrRect* clip) {
  if (!m_bTextClipping || m_clip.right == 0 || m_clip.bottom == 0) return false;
  // A turned run or placement would need the clip turned with it.
  const KrFontContext* font = m_pEmitter->font();
  if (font == nullptr || font->rotation % 360 != 0 || m_placement.angle % 360 != 0 ||
      m_placement.textAngle % 360 != 0) {
    return false;
  }
  const int32_t left = at.x - m_placement.x;
  const int32_t right = left + m_pEmitter->advanceOf(units, count);
  if (left >= m_clip.left && right <= m_clip.right) return false;
  // A run wholly beside the rectangle is written all the same, cut away: a
  // reader takes the text of a line that goes on over a page's edge from
  // the page it starts on.
  // Only across: the export's faces stand higher or lower in their line
  // than the screen's, and a cut at the row would take their tops or
  // descenders.
  const int32_t top = at.y - m_placement.y, line = m_pEmitter->lineHeight();
  *clip = KrRect(m_clip.left, std::min(m_clip.top, top) - line, m_clip.right,
                 std::max(m_clip.bottom, top + line) + line);
  return true;
}

bool KrRasterDevice::emitImage(const KrDib* image, const KrRect& rect, int32_t angle,
                               const KrPoint& centre) {
  return KrPdfExportDrawImage(image, rect, angle, centre) != 0;
}

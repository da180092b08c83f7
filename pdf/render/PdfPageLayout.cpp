#include "pdf/render/PdfPageLayout.h"

#include <cstring>

#include "pdf/base/PdfFoundation.h"

PdfPageLayout::PdfPageLayout(const PdfPageSizeSource* source, int32_t viewWidth, int32_t viewHeight,
                             int32_t displayDpi, int32_t reservedWidth, uint32_t flags,
                             uint32_t gapSetting)
    : m_source(source),
      m_flags(flags),
      m_reservedWidth(reservedWidth),
      m_pageCount(source != nullptr ? source->layoutPageCount() : 0),
      m_viewWidth(viewWidth > 0 ? viewWidth : 1),
      m_viewHeight(viewHeight > 0 ? viewHeight : 1),
      m_displayDpi(displayDpi > 0 ? displayDpi : 72) {
  if (m_pageCount < 0) m_pageCount = 0;
  rebuildBoxes();
  if (gapSetting != 0) m_gapSetting = gapSetting;
  m_resolution = resolutionFor(fitPageZoom());
  recomputeMargins();
}

PdfPageLayout::~PdfPageLayout() {
  if (m_boxes == nullptr) return;
  for (int32_t p = 0; p <= m_pageCount; ++p) PdfMem::free(m_boxes[p]);
  PdfMem::free(m_boxes);
}

void PdfPageLayout::rebuildBoxes() {
  if (m_boxes != nullptr) {
    for (int32_t p = 0; p <= m_pageCount; ++p) PdfMem::free(m_boxes[p]);
    PdfMem::free(m_boxes);
    m_boxes = nullptr;
  }
  m_docWidth = m_docHeight = 0;
  if (m_pageCount == 0) return;
  const int64_t slots = int64_t(m_pageCount) + 1;
  m_boxes = static_cast<PdfLayoutBox**>(PdfMem::allocArray(slots, sizeof(PdfLayoutBox*)));
  if (m_boxes == nullptr) {
    PdfSetError(-1);
    return;
  }
  std::memset(m_boxes, 0, size_t(slots) * sizeof(PdfLayoutBox*));
  const PdfLayoutBox* first = pageBox(1, true);
  if (first != nullptr) {
    m_minWidth = m_maxWidth = m_defaultWidth = first->width;
    m_minHeight = m_maxHeight = m_defaultHeight = first->height;
  }
  for (int32_t p = 2; p <= m_pageCount && p <= 10; ++p) pageBox(p, true);
}

void PdfPageLayout::restack() {
  int32_t y = 0;
  for (int32_t p = 1; p <= m_pageCount; ++p) {
    if (m_boxes[p] != nullptr) {
      m_boxes[p]->y = y;
      y += m_boxes[p]->height;
    } else {
      y += m_defaultHeight;
    }
  }
}

const PdfLayoutBox* PdfPageLayout::pageBox(int32_t page, bool create) {
  if (m_boxes == nullptr || page < 1 || page > m_pageCount) return nullptr;
  if (m_boxes[page] != nullptr) return m_boxes[page];
  int32_t w = m_defaultWidth, h = m_defaultHeight;
  if (create && m_source != nullptr) m_source->layoutPageSize(page, 300, 300, &w, &h);
  if (w <= 0 || h <= 0) w = m_defaultWidth, h = m_defaultHeight;
  // Unknown pages above this one count at the default height.
  int32_t y = 0;
  for (int32_t p = 1; p < page; ++p)
    y += m_boxes[p] != nullptr ? m_boxes[p]->height : m_defaultHeight;
  static thread_local PdfLayoutBox scratch;
  if (!create) {
    scratch = {0, y, w, h};
    return &scratch;
  }
  auto* box = static_cast<PdfLayoutBox*>(PdfMem::alloc(sizeof(PdfLayoutBox)));
  if (box == nullptr) {
    PdfSetError(-1);
    scratch = {0, y, w, h};
    return &scratch;
  }
  *box = {0, y, w, h};
  m_boxes[page] = box;
  if (h != m_defaultHeight && m_defaultHeight != 0) restack();
  bool changed = false;
  if (m_defaultWidth != 0) {
    if (w < m_minWidth) m_minWidth = w, changed = true;
    if (w > m_maxWidth) m_maxWidth = w, changed = true;
    if (h < m_minHeight) m_minHeight = h, changed = true;
    if (h > m_maxHeight) m_maxHeight = h, changed = true;
  }
  if (changed) {
    recomputeMargins();
    m_docWidth = m_docHeight = 0;
  }
  return box;
}

PdfLayoutRect PdfPageLayout::pageRect(int32_t page, bool create) {
  const PdfLayoutBox* box = pageBox(page, create);
  if (box == nullptr) return {0, 0, 0, 0};
  const PdfLayoutBox b = *box;
  const int32_t w = scaled(b.width), h = scaled(b.height);
  int32_t x = static_cast<int32_t>((m_maxWidth - b.width) / 2.0 * m_resolution / 300.0) + m_marginX;
  const int32_t centred = (m_viewWidth - m_reservedWidth - w) / 2;
  if (centred > x) x = centred;
  int32_t y = scaled(b.y) + m_marginY * page;
  if ((isSinglePage() || m_pageCount == 1) && h + 2 * m_marginY < m_viewHeight) {
    y += (m_viewHeight - 2 * m_marginY - h) / 2;
  }
  return {x, y, x + w, y + h};
}

void PdfPageLayout::documentSize(int32_t* width, int32_t* height) {
  if (m_docWidth == 0 && m_docHeight == 0 && m_pageCount > 0) {
    const PdfLayoutRect last = pageRect(m_pageCount, false);
    m_docWidth = scaled(m_maxWidth) + 2 * m_marginX;
    m_docHeight = last.bottom + m_marginY;
    if (m_pageCount == 1) m_docHeight += last.top - m_marginY;
  }
  if (width != nullptr) *width = m_docWidth;
  if (height != nullptr) *height = m_docHeight;
}

int32_t PdfPageLayout::pageAt(int32_t y) {
  if (m_pageCount < 1) return 1;
  int32_t docHeight = 0;
  documentSize(nullptr, &docHeight);
  if (y <= m_marginY) return 1;
  if (y >= docHeight - m_viewHeight - m_marginY) return m_pageCount;
  const int32_t probe = y + m_viewHeight / 2;
  for (int32_t p = 1; p <= m_pageCount; ++p) {
    const PdfLayoutRect r = pageRect(p, false);
    if (probe >= r.top - m_marginY / 2 && probe <= r.bottom + m_marginY / 2) return p;
  }
  return m_pageCount;
}

int32_t PdfPageLayout::firstVisiblePage(int32_t y) {
  for (int32_t p = 1; p <= m_pageCount; ++p) {
    if (pageRect(p, false).bottom > y) return p;
  }
  return 1;
}

int32_t PdfPageLayout::lastVisiblePage(int32_t first, int32_t y) {
  int32_t last = first;
  for (int32_t p = first + 1; p <= m_pageCount; ++p) {
    if (pageRect(p, false).top >= y + m_viewHeight) break;
    last = p;
  }
  return last;
}

double PdfPageLayout::fitPageZoom() {
  const int32_t a = m_viewWidth - 10 - m_reservedWidth;
  const int32_t b = m_viewHeight - 10 - m_reservedWidth;
  int32_t w = m_maxWidth, h = m_maxHeight;
  if (const PdfLayoutBox* box = pageBox(pageAt(m_scrollY), false)) w = box->width, h = box->height;
  if (w <= 0 || h <= 0) return 72.0 / m_displayDpi;
  const double zx = double(a) * 300 * 100 / w, zy = double(b) * 300 * 100 / h;
  return (zx < zy ? zx : zy) * 72 / m_displayDpi;
}

double PdfPageLayout::fitWidthZoom() {
  const int64_t a = m_viewWidth - 10 - m_reservedWidth;
  const int64_t narrower = m_viewWidth - 10 - 2 * int64_t(m_reservedWidth);
  const PdfLayoutBox* box = pageBox(pageAt(m_scrollY), false);
  double z = 0;
  if (isSinglePage() && box != nullptr && box->width > 0) {
    z = double(a) * 30000 / box->width;
    if (m_maxHeight * z / 30000 > box->height) z = double(narrower) * 30000 / box->width;
  } else if (m_maxWidth > 0) {
    z = double(a * 30000 / m_maxWidth);
    if (m_maxHeight * z / 30000 > m_viewHeight) z = double(narrower * 30000 / m_maxWidth);
  }
  return z * 72 / m_displayDpi;
}

double PdfPageLayout::fitHeightZoom() {
  const int64_t b = m_viewHeight - 10 - m_reservedWidth;
  const int64_t shorter = m_viewHeight - 10 - 2 * int64_t(m_reservedWidth);
  const PdfLayoutBox* box = pageBox(pageAt(m_scrollY), false);
  double z = 0;
  if (isSinglePage() && box != nullptr && box->height > 0) {
    z = double(b) * 30000 / box->height;
    if (m_maxWidth * z / 30000 > box->width) z = double(shorter) * 30000 / box->height;
  } else if (m_maxHeight > 0) {
    z = double(b * 30000 / m_maxHeight);
    if (m_maxWidth * z / 30000 > m_viewWidth) z = double(shorter * 30000 / m_maxHeight);
  }
  return z * 72 / m_displayDpi;
}

void PdfPageLayout::setZoom(double zoom, int32_t page) {
  m_currentPage = page;
  m_resolution = resolutionFor(zoom);
  recomputeMargins();
  m_docWidth = m_docHeight = 0;
}

void PdfPageLayout::setViewMode(uint32_t flags) {
  m_flags = flags;
  rebuildBoxes();
  recomputeMargins();
  m_docWidth = m_docHeight = 0;
}

void PdfPageLayout::recomputeMargins() {
  m_marginX = m_marginY = 5;
  if (isSinglePage()) {
    const int32_t m = (m_viewHeight - scaled(m_minHeight)) / 2 + 4;
    m_marginY = m > 40 ? m : 40;
  }
  if (m_gapSetting == 0) m_marginY = 0;
}

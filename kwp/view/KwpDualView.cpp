/*
 * Keeps a bitmap for a second display that shows the running slide show's current slide and
 * repeats the pen strokes made on the first display. begin() chooses a zoom that fits the slide
 * into the display and calls renderPage(), which paints the slide and records where it landed.
 * mapPoint() and mirrorStroke() depend on that zoom, origin and slide rectangle, so strokes are
 * drawn only after a successful begin(). Each stroke is redrawn whole over a backup of the
 * display, and end() frees both bitmaps.
 */
#include "kwp/model/caret/KwpDualView.h"

#include <algorithm>
#include <new>

#include "common/services/KrUnits.h"
#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "image/KrDib.h"
#include "kwp/records/KrViewport.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpViewportZoom.h"
#include "kwp/view/KwpInkContent.h"
#include "kwp/view/KwpSlideShow.h"
#include "kwp/model/caret/KwpView.h"

namespace {

constexpr uint32_t kSourceCopy = 0x00CC0020;
// A highlighter's ink is half transparent.
constexpr uint8_t kHighlighterAlpha = 128;

// The caller owns the image. Null covers a failed allocation, a failed create() and an image
// without pixel memory.
KrDib* newImage(int32_t w, int32_t h) {
  KrDib* dib;
  try {
    dib = new KrDib();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (!dib->create(w, h, 16) || dib->bits() == nullptr) {
    delete dib;
    return nullptr;
  }
  return dib;
}

int32_t dibSize(const KrDib* dib, bool height) {
  int32_t w = 0, h = 0;
  if (dib != nullptr) dib->size(&w, &h);
  return height ? h : w;
}

KwpPage* shownSlide(KwpDoc* doc) {
  if (doc == nullptr || !KwpSlideShow::running(doc)) return nullptr;
  return doc->getPageAt(KwpSlideShow::state(doc)->slide);
}

}  // namespace

KwpDualView::~KwpDualView() { end(); }

// Resets the pointers along with the sizes, so it can run twice; begin() calls it first to drop an
// earlier display.
void KwpDualView::end() {
  delete m_pBitmap;
  delete m_pBackup;
  m_pBitmap = m_pBackup = nullptr;
  m_nWidth = m_nHeight = m_nZoom = 0;
  m_origin = KrPoint(0, 0);
  m_slide = KrRect(0, 0, 0, 0);
  m_stroke.clear();
}

bool KwpDualView::begin(KwpDoc* doc, int32_t width, int32_t height) {
  end();
  KwpPage* page = shownSlide(doc);
  if (page == nullptr || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    return false;
  }
  const int32_t dpiX = std::max(doc->m_viewport.dpiX, 1), dpiY = std::max(doc->m_viewport.dpiY, 1);
  const int64_t pw = std::max(KrLogToPixel(page->getWidth(), dpiX, 10000), 1);
  const int64_t ph = std::max(KrLogToPixel(page->getHeight(), dpiY, 10000), 1);
  // The smaller ratio keeps the whole slide visible. A page of 960 x 720 pixels at 10000 (100%) on
  // a 1920 x 1080 display gives 20000 and 15000, so 15000 is used and the slide becomes 1440 x
  // 1080.
  const int64_t zoom = std::min(10000LL * width / pw, 10000LL * height / ph);
  if (zoom < 1) return false;
  m_pBitmap = newImage(width, height);
  if (m_pBitmap == nullptr) return false;
  // renderPage() reads the size and zoom, so they are set before it runs.
  m_nWidth = width;
  m_nHeight = height;
  // At the cap of 400% a small slide may not fill the display; renderPage() then leaves black on
  // all sides.
  m_nZoom = static_cast<int32_t>(std::min<int64_t>(zoom, 40000));
  if (renderPage(doc) == 0) {
    end();
    return false;
  }
  return true;
}

int32_t KwpDualView::renderPage(KwpDoc* doc) {
  KwpPage* page = shownSlide(doc);
  if (!on() || page == nullptr) return 0;
  KrDib slide;
  {
    KwpViewportZoomScope zoom(doc, m_nZoom);
    if (page->renderToImage(&doc->m_view, &slide, true) == 0) return 0;
  }
  const int32_t sw = dibSize(&slide, false), sh = dibSize(&slide, true);
  // Centred on black; a slide larger than the display starts at its corner.
  const int32_t x = std::max((m_nWidth - sw) / 2, 0), y = std::max((m_nHeight - sh) / 2, 0);
  KrPainter painter;
  if (!painter.begin(m_pBitmap)) return 0;
  painter.fillSolidRect(0, 0, m_nWidth, m_nHeight, 0x00000000);
  painter.drawImage(x, y, &slide, 0, 0, std::min(sw, m_nWidth), std::min(sh, m_nHeight), kSourceCopy,
                    nullptr);
  // Stored negated because mapPoint() subtracts it: a left margin of 240 gives -240, which moves
  // mapped points 240 to the right.
  m_origin = KrPoint(-x, -y);
  m_slide = KrRect(x, y, std::min(x + sw, m_nWidth), std::min(y + sh, m_nHeight));
  m_stroke.clear();
  return 1;
}

KrPoint KwpDualView::mapPoint(const KwpDoc* doc, const KrPoint& screen, const KrPoint& scroll) const {
  if (doc == nullptr) return screen;
  // The first display's pixels per twip against the second display's: the
  // view's resolution and zoom, the bitmap's resolution and zoom.
  const KwpView& v = doc->m_view;
  const double dpi = std::max(doc->m_viewport.dpiX, 1);
  const double screenRes = v.resX > 0 ? v.resX : dpi;
  const double screenZoom = v.zoom > 0 ? v.zoom : 10000;
  // With equal resolutions, m_nZoom 15000 and a view zoom of 10000, s is 1.5. Screen x 200 with
  // scroll 40 becomes 360, and an origin of -240 makes it 600.
  const double s = (dpi * m_nZoom) / (screenRes * screenZoom);
  // Converting a double outside the int32_t range is undefined, hence the clamp.
  auto toInt = [](double d) {
    return static_cast<int32_t>(std::max(-2.0e9, std::min(2.0e9, d)));
  };
  return KrPoint(toInt((static_cast<double>(screen.x) + scroll.x) * s) - m_origin.x,
                 toInt((static_cast<double>(screen.y) + scroll.y) * s) - m_origin.y);
}

// The arrays hold the stroke from its first point on each call, and a count of 1 starts a new
// stroke.
int32_t KwpDualView::mirrorStroke(KwpDoc* doc, const int32_t* xs, const int32_t* ys, int32_t count,
                                  bool dot, const KrPoint& scroll) {
  if (!on() || doc == nullptr || xs == nullptr || ys == nullptr || count < 1) return 0;
  if (count == 1 || m_pBackup == nullptr) {
    // A new stroke: what the display shows now is what later points of
    // the stroke are drawn over.
    if (m_pBackup == nullptr) m_pBackup = newImage(m_nWidth, m_nHeight);
    if (m_pBackup != nullptr) m_pBackup->copy(m_pBitmap, 0, 0);
    m_stroke.clear();
  } else {
    // Wipes the stroke drawn by the previous call; drawing translucent ink over itself would make
    // it denser.
    m_pBitmap->copy(m_pBackup, 0, 0);
  }
  // Only the points the caller has not handed over before are mapped.
  const int32_t known = static_cast<int32_t>(std::min<size_t>(m_stroke.size(), static_cast<size_t>(count)));
  for (int32_t i = known; i < count; ++i) {
    m_stroke.push_back(mapPoint(doc, KrPoint(xs[i], ys[i]), scroll));
  }
  const uint32_t c = doc->m_pen.colour;
  const uint8_t r = static_cast<uint8_t>(c), g = static_cast<uint8_t>(c >> 8), b = static_cast<uint8_t>(c >> 16);
  const int32_t dpi = std::max(doc->m_viewport.dpiX, 1);
  const int32_t width = std::max(KrLogToPixel(std::max(doc->m_pen.width, 0), dpi, m_nZoom), 1);
  // The stroke shows as on the first display: in the pen's alpha, a
  // highlighter's at half.
  const uint8_t alpha = doc->m_pen.mode == KwpInkContent::kHighlighter
                            ? kHighlighterAlpha
                            : static_cast<uint8_t>(std::clamp(doc->m_pen.alpha, 0, 255));
  KrPainter painter;
  if (!painter.begin(m_pBitmap)) return 0;
  // Ink stays on the slide, as on the first display.
  painter.setClipRect(&m_slide);
  if (dot) {
    painter.m_nConstAlpha = alpha;
    const KrPoint& p = m_stroke.back();
    KrBrush brush(r, g, b);
    KrBrush* oldBrush = painter.selectBrush(&brush);
    // Adding the full width to the left edge keeps odd sizes exact: width 5 spans p.x - 2 to p.x +
    // 3.
    painter.fillEllipse(p.x - width / 2, p.y - width / 2, p.x - width / 2 + width, p.y - width / 2 + width);
    painter.selectBrush(oldBrush);
    return 1;
  }
  KrPen pen(1, width, r, g, b);
  pen.setAlpha(alpha);
  KrPen* old = painter.selectPen(&pen);
  if (m_stroke.size() == 1) {
    painter.drawLine(m_stroke[0].x, m_stroke[0].y, m_stroke[0].x, m_stroke[0].y);
  } else {
    painter.polyline(m_stroke.data(), static_cast<uint32_t>(m_stroke.size()));
  }
  painter.selectPen(old);
  return 1;
}

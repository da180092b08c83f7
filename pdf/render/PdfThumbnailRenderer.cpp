/*
 * Draws a display list into an owned bitmap at 2.1 pixels per size unit and reports the colour of
 * its first recolourable filled path, optionally replacing that colour in the list's own items.
 * Start with init, then a successful resize, before drawing; otherwise drawing does nothing and
 * reports no colour. Both public drawing calls share drawList, so even a colour query paints the
 * bitmap.
 */
#include "pdf/render/PdfThumbnailRenderer.h"

#include <new>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/render/PdfBitmap.h"
#include "pdf/render/PdfDisplayList.h"
#include "pdf/render/PdfPathItem.h"
#include "skia/SkiaCanvas.h"

using krskia::SkiaConfig;

// Overwrites the pointers without deleting, so it suits only an object that owns nothing yet.
void PdfThumbnailRenderer::init() {
  m_bitmap = nullptr;
  m_canvas = nullptr;
  m_context = nullptr;
  m_width = m_height = 0;
  m_paper = 0xFFFFFFFFu;
  m_paper2 = 0xFF000000u;
}

// The canvas draws into the bitmap's pixels, so it goes first.
void PdfThumbnailRenderer::release() {
  delete m_context;
  m_context = nullptr;
  delete m_canvas;
  m_canvas = nullptr;
  delete m_bitmap;
  m_bitmap = nullptr;
}

bool PdfThumbnailRenderer::resize(int32_t w, int32_t h, uint32_t paper, uint32_t paper2) {
  // Widened to 64 bits so the product cannot overflow: w = 100 gives 63000 / 300 = 210.
  m_width = static_cast<int32_t>(int64_t(630) * w / 300);
  m_height = static_cast<int32_t>(int64_t(630) * h / 300);
  release();
  m_bitmap = PdfBitmap::create(m_width, m_height, SkiaConfig::argb8888);
  if (m_bitmap != nullptr) {
    m_bitmap->erase(0);
    m_canvas = new (std::nothrow) krskia::SkiaCanvas(&m_bitmap->bitmap());
    m_context = new (std::nothrow) PdfRenderContext();
  }
  // All three objects exist or none does, which lets drawList skip testing m_canvas.
  if (m_bitmap == nullptr || m_canvas == nullptr || m_context == nullptr) {
    PdfSetError(-1);
    release();
    return false;
  }
  m_paper = paper;
  m_paper2 = paper2;
  return true;
}

namespace {

// Mode 3 recolours only the second item, the other modes all but the second.
bool Recolourable(const PdfDisplayItem* item, int32_t index, int32_t mode) {
  if (item == nullptr || item->kind() != 3) return false;
  if ((static_cast<const PdfPathItem*>(item)->flags & kPathItemFill) == 0) return false;
  return mode == 3 ? index == 1 : index != 1;
}

}  // namespace

uint32_t PdfThumbnailRenderer::drawList(const PdfDisplayList* list, int32_t mode, bool recolour,
                                        uint32_t colour) {
  // A zero top byte means no match; a found colour carries 0xFF there.
  uint32_t found = 0xFFFFFF;
  if (list == nullptr || list->count() == 0 || m_context == nullptr || m_bitmap == nullptr) {
    return found;
  }
  KrEngineContext* ctx = KrGetContext();
  const int32_t saved = m_canvas->saveCount();
  KIB_TRY(ctx) {
    m_context->canvas = m_canvas;
    m_context->bitmap = &m_bitmap->bitmap();
    m_context->setup(150, 300, 0, 0, krskia::SkiaIRect::make(0, 0, m_width, m_height), m_paper,
                     m_paper2, nullptr);
    const int32_t n = list->count();
    const int32_t ref = mode == 10 ? (n > 2 ? 2 : 0) : (n == 1 ? 0 : 1);
    const PdfDisplayItem* anchor = list->item(ref);
    m_canvas->save();
    // Moves the anchor's corner to the origin at half scale, as 150 / 300: bounds starting at (40,
    // 60) shift by (-20, -30).
    if (anchor != nullptr) m_canvas->translate(-anchor->bounds[0] * 0.5, -anchor->bounds[1] * 0.5);
    bool first = true;
    for (int32_t i = 0; i < n; ++i) {
      PdfDisplayItem* item = const_cast<PdfDisplayList*>(list)->item(i);
      if (item == nullptr) continue;
      PdfCheckTimeBudget();
      if (Recolourable(item, i, mode)) {
        // Written before the colour is read, so the result is the new colour, and the list keeps
        // it.
        if (recolour) item->colour = colour & 0xFFFFFF;
        if (first) found = 0xFF000000u | (item->colour & 0xFFFFFF);
        first = false;
      }
      item->draw(*m_context);
    }
    m_canvas->restore();
  }
  KIB_CATCH(failure) {
    // Drops any saves a failed item left open; the failure ends here and the partial drawing
    // stays.
    m_canvas->restoreToCount(saved);
    failure.release();
  }
  return found;
}

uint32_t PdfThumbnailRenderer::dominantColour(const PdfDisplayList* list, int32_t mode) {
  return drawList(list, mode, false, 0);
}

void PdfThumbnailRenderer::drawRecoloured(PdfDisplayList* list, uint32_t colour, int32_t mode) {
  drawList(list, mode, true, colour);
}

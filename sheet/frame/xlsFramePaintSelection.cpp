// The selection overlay painted over the screen: the translucent fill, the
// frames of the selection and of the active cell, and the row-height
// guide, from the regions of the overlay.
#include <algorithm>

#include "graphics/painter/KrPainter.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsFrameTouch_p.h"
#include "sheet/frame/xlsSelectionOverlay.h"
#include "sheet/window/xlsSheetView.h"

namespace {

using O = xlsSelectionOverlay;

// Paints a region in a direct colour (red in the low byte) at an alpha.
void FillRegion(KrPainter* painter, const std::vector<KrRect>& region, uint32_t colour, uint8_t alpha) {
  const uint8_t saved = painter->m_nConstAlpha;
  painter->m_nConstAlpha = alpha;
  for (const KrRect& r : region) {
    if (r.right <= r.left || r.bottom <= r.top) continue;
    painter->fillSolidRectRGB(r.left, r.top, r.right, r.bottom, colour & 255, (colour >> 8) & 255, (colour >> 16) & 255);
  }
  painter->m_nConstAlpha = saved;
}

}  // namespace

void xlsFrame::setSelectionPainting(bool on) {
  if ((m_bPaintSelection != 0) == on) return;
  m_bPaintSelection = on ? 1 : 0;
  m_painter.screenPicture().invalidate();
}

void xlsFrame::paintSelection(KrPainter* painter, const KrRect* clip) {
  if (m_bPaintSelection == 0 || painter == nullptr || painter->m_pTarget == nullptr) return;
  const O& o = rebuildOverlay();
  if (!o.laidOut) return;
  const KrRect saved = painter->getClipRect();
  if (clip != nullptr) painter->setClipRect(clip);
  if (m_pFind != nullptr) {
    // While a search is open its hit shows in the fill and a darker frame.
    FillRegion(painter, o.selectionFill, O::kFillColour, O::kFillAlpha);
    FillRegion(painter, o.innerFrame, O::kFindFrameColour, 255);
  } else if ((!isCapturingReference() || hasActiveReference()) && o.objects.empty()) {
    const xlsSheetView* view = getSheetView();
    const bool held = (view != nullptr && view->getFlagA()) ||
                      (m_pTouch != nullptr && m_pTouch->captured == &m_pTouch->handle);
    FillRegion(painter, o.selectionFill, O::kFillColour, O::kFillAlpha);
    FillRegion(painter, o.activeOuter, O::kBandColour, 255);
    FillRegion(painter, o.activeInner, O::kActiveColour, 255);
    FillRegion(painter, o.outerFrame, O::kBandColour, 255);
    FillRegion(painter, o.innerFrame, held ? O::kFrameHeldColour : O::kFrameColour, 255);
  }
  paintResizeGuide(painter);
  painter->setClipRect(saved.isNull() ? nullptr : &saved);
}

void xlsFrame::paintResizeGuide(KrPainter* painter) {
  const O& o = *m_pOverlay;
  if (painter == nullptr || !o.laidOut || (m_nResizeMode != 1 && m_nResizeMode != 2)) return;
  // A 2-pixel band at the guide across the cells (and their headings).
  const int32_t left = std::min(o.rowHeadingLeft, o.cells.left), top = std::min(o.columnHeadingTop, o.cells.top);
  const std::vector<KrRect> band = {m_nResizeMode == 2
                                        ? KrRect(left, m_nResizeGuide - 1, o.cells.right, m_nResizeGuide + 1)
                                        : KrRect(m_nResizeGuide - 1, top, m_nResizeGuide + 1, o.cells.bottom)};
  FillRegion(painter, band, O::kGuideColour, O::kGuideAlpha);
}

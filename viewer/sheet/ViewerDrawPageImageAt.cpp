// The page drawn from what is already rendered of it, at a zoom and an
// offset that a gesture in progress gives.
#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "viewer/screen/cache/TileGrid.h"
#include "viewer/screen/cache/ViewerPageFrame.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/paint/ViewerPaintAccess_p.h"
#include "viewer/sheet/ViewerScreenCompose.h"
#include "viewer/state/KrDocView.h"

void ViewerDrawPageImageAt(KrDocView* document, int32_t zoom, int32_t dx, int32_t dy) {
  if (document == nullptr || zoom <= 0) return;
  KrDib* output = ViewerOutputImage(document);
  KrPainter* painter = document->m_pPainter;
  TileGrid* grid = document->m_pPageGrid;
  if (output == nullptr || output->bits() == nullptr || painter == nullptr || grid == nullptr)
    return;
  int32_t pw = 0, ph = 0;
  ViewerPageSizeAt(document, zoom, document->m_nCurPage, &pw, &ph);
  if (pw <= 0 || ph <= 0) return;
  const KrRect screen(0, 0, KrGetRotatedScreenWidth(document->m_nRotation),
                      KrGetRotatedScreenHeight(document->m_nRotation));
  const KrRect page(dx, dy, ViewerSaturate(int64_t{dx} + pw), ViewerSaturate(int64_t{dy} + ph));
  const bool covers =
      page.left <= 0 && page.top <= 0 && page.right >= screen.right && page.bottom >= screen.bottom;
  if (!covers) ViewerFillBackground(KrGetContext(), document, output);
  painter->begin(output);
  // The grid's area is stretched over the page rectangle: tiles rendered at
  // another zoom come out scaled.
  grid->drawInto(painter, page, screen, ViewerGridTurnInto(document, output, screen));
  if (!covers)
    ViewerDrawPageEdge(painter, screen.right, screen.bottom, pw, ph, page.left, page.top);
}

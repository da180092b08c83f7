/*
 * Renders one frame into the caller's bitmap under a temporary viewport, whose zoom stays at 10000
 * while the resolution varies from 1 to 1200.
 */
#include "kwp/model/frames/KwpFrameImage.h"

#include "kwp/records/KrViewport.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/base/KwpPaintViewport_p.h"

int32_t KwpRenderFrameToImage(KwpFrame* frame, KrDib* image, int32_t dpi) {
  if (frame == nullptr || image == nullptr || dpi <= 0 || dpi > 1200) return 0;
  KrViewport viewport;
  viewport.dpiX = viewport.dpiY = dpi;
  viewport.zoom = 10000;
  KwpPaintViewportScope scope(&viewport);
  return frame->renderToImage(nullptr, image);
}

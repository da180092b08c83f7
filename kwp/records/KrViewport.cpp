/*
 * Maps twips to device pixels, for single lengths and for rectangles shifted by page offset and
 * scroll.
 */
#include "kwp/records/KrViewport.h"

#include "common/services/KrUnits.h"

int32_t KrViewport::toDevice(int32_t twips, bool horizontal) const {
  int32_t dpi = horizontal ? dpiX : dpiY;
  return KrLogToPixel(twips, dpi, zoom);
}

void KrViewport::rectToDevice(KrRect* rect, bool withPageOffset) const {
  if (rect == nullptr) return;
  int32_t dx = (withPageOffset ? offsetX : 0) - scrollX;
  int32_t dy = (withPageOffset ? offsetY : 0) - scrollY;
  rect->left = toDevice(rect->left, true) + dx;
  rect->top = toDevice(rect->top, false) + dy;
  // An empty edge must stay the exact marker, so it is neither scaled nor shifted.
  if (rect->right != KrRect::kEmptyEdge) rect->right = toDevice(rect->right, true) + dx;
  if (rect->bottom != KrRect::kEmptyEdge) rect->bottom = toDevice(rect->bottom, false) + dy;
}

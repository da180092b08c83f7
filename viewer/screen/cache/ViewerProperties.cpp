#include "viewer/screen/cache/ViewerProperties.h"

#include "common/context/KrEngineContext.h"
#include "viewer/state/KrStateTable_p.h"

namespace {
KrStateTable<ViewerProperties, 4> g_properties;
ViewerProperties g_spare;  // answered without a context; reset on every such call
}  // namespace

ViewerProperties* ViewerGetProperties() {
  KrEngineContext* ctx = KrGetContext();
  if (ViewerProperties* p = g_properties.find(ctx, true)) return p;
  g_spare = ViewerProperties{};
  return &g_spare;
}

void ViewerResetProperties() { *ViewerGetProperties() = ViewerProperties{}; }

void ViewerForgetProperties(const KrEngineContext* ctx) { g_properties.forget(ctx); }

// What the tile grid and the page frame ask of the engine's viewer defaults.
#include "viewer/screen/cache/TilesNeeds.h"
#include "viewer/screen/cache/ViewerPageFrame.h"

namespace {
// A colour whose top four bits are not all zero counts as unset.
uint32_t ColourOr(uint32_t colour, uint32_t fallback) {
  return (colour & 0xF0000000u) ? fallback : colour;
}
}  // namespace

uint32_t ViewerGetTileBackground() { return ViewerGetProperties()->dwTileBgColor; }

void ViewerGetPageFrameStyle(ViewerPageFrameStyle* out) {
  if (!out) return;
  const ViewerProperties* p = ViewerGetProperties();
  *out = ViewerPageFrameStyle{};
  out->edgeWidth = p->byPageEdgeWidth;
  out->edgePosition = p->byPageEdgePosition;
  out->outline = p->bPageOutline != 0;
  out->bgColor = ColourOr(p->dwBgColor, 0xDCDCDC);
  out->edgeColor = ColourOr(p->dwEdgeColor, 0x787878);
  out->outlineColor = ColourOr(p->dwOutlineColor, 0xBEBEBE);
}

int32_t ViewerGetDisplayModeWord() { return ViewerGetProperties()->nDisplayMode; }

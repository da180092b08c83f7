/*
 * Copies one host record to and from three stores: the viewer properties, the text and zoom
 * settings, and the engine context. The setter normalises many fields on the way in, while the
 * getter applies no range checks, so reading back after a write can give other values than were
 * written. Setting the zoom phase also updates the open document's step count.
 */
#include "viewer/engine/KrViewerProperties.h"

#include <algorithm>

#include "common/context/KrEngineContext.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/cache/ViewerProperties.h"

namespace {

// The order is tied to the index passed to Colour: background, edge, outline, page map, page map
// view.
constexpr uint32_t kDefaultColours[5] = {0xDCDCDC, 0x787878, 0xBEBEBE, 0x808080, 0x975300};

// The heap and the font engine exist from start-up to finalise.
KrEngineContext* StartedContext() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr && ctx->m_pHeap != nullptr && ctx->m_pFontEngine != nullptr ? ctx : nullptr;
}

// Zero is kept as a colour, so a zeroed record does not select the defaults; 0xFF000000 does.
uint32_t Colour(uint32_t value, int index) { return value < 0x10000000u ? value : kDefaultColours[index]; }
// Stricter than a non-zero test: 2 or -1 becomes 0.
uint8_t OnlyOne(int32_t value) { return value == 1 ? 1 : 0; }

}  // namespace

KR_EXPORT void KrGetViewerProperties(KrViewerPropertiesRecord* r) {
  KrEngineContext* ctx = StartedContext();
  if (r == nullptr || ctx == nullptr) return;
  const ViewerProperties* p = ViewerGetProperties();
  const ViewerTextZoomSettings* z = ViewerGetTextZoomSettings();
  r->byPageEdgeWidth = p->byPageEdgeWidth;
  r->byPageEdgePosition = p->byPageEdgePosition;
  r->bPageOutline = p->bPageOutline;
  r->dwBgColor = p->dwBgColor;
  r->dwEdgeColor = p->dwEdgeColor;
  r->dwOutlineColor = p->dwOutlineColor;
  r->dwPageMapColor = p->dwPageMapColor;
  r->dwPageMapViewColor = p->dwPageMapViewColor;
  r->nUseBookmark = ctx->m_nUseBookmark;
  r->nBookmarkType = static_cast<uint8_t>(ctx->m_nBookmarkType);
  r->nScrollType = ctx->m_nScrollType;
  r->nFrameBufferSwap = static_cast<uint8_t>(ctx->m_nFrameBufferSwap);
  r->bMakeThumbnailImage = z->bMakeThumbnailImage;
  r->nMakeThumbnailPages = ctx->m_nMakeThumbnailPages;
  r->nThumbnailProgress = p->nProgress[0];
  r->bVariableScale = static_cast<uint8_t>(z->bVariableScale);
  r->bFixedWidth = p->bFixedWidth;
  r->nThumbnailPercent = p->nThumbnailPercent;
  r->nSearchMarkingMode = p->nSearchMarkingMode;
  r->bDrawDirtyBitmap = p->bDrawDirtyBitmap;
  r->bExternalPagemap = p->nPagemap[0];
  r->bBluringPagemap = p->nPagemap[1];
  r->nPagemapWidth = p->nPagemap[2];
  r->nPagemapHeight = p->nPagemap[3];
  r->bDualDisplay = p->bDualDisplay;
  r->nZoomPhase = z->nZoomPhase;
  r->nGrayLevelForImage = p->nTextDefaults[0];
  r->nDefLineSpace = p->nTextDefaults[1];
  r->nTextDefault = p->nTextDefaults[2];
  r->nDefAlignment = p->nTextDefaults[3];
  r->nDefCharSpace = p->nTextDefaults[4];
  r->nEngineValue = p->nHostEngineValue;
  std::copy(p->nHostValues, p->nHostValues + 4, r->nValues);
  r->nMaxBookclipValue = p->nMaxBookclipValue;
  r->nPageMargin = p->nPageMargin;
  r->nSeperateModeAtComics = p->nComics[0];
  r->bUseOriginImageAtComics = p->nComics[1];
  r->nDirectionAtComics = p->nComics[2];
}

KR_EXPORT void KrSetViewerProperties(const KrViewerPropertiesRecord* r) {
  KrEngineContext* ctx = StartedContext();
  if (r == nullptr || ctx == nullptr) return;
  ViewerProperties* p = ViewerGetProperties();
  ViewerTextZoomSettings* z = ViewerGetTextZoomSettings();
  // Widths snap upwards to a supported one: 1 gives 2, 3 gives 4, and 200 also gives 4.
  p->byPageEdgeWidth = r->byPageEdgeWidth == 0 ? 0 : (r->byPageEdgeWidth <= 2 ? 2 : 4);
  // Too large a position is clamped, not reset: 9 gives 3.
  p->byPageEdgePosition = std::min<uint8_t>(r->byPageEdgePosition, 3);
  p->bPageOutline = r->bPageOutline;
  p->dwBgColor = Colour(r->dwBgColor, 0);
  p->dwEdgeColor = Colour(r->dwEdgeColor, 1);
  p->dwOutlineColor = Colour(r->dwOutlineColor, 2);
  p->dwPageMapColor = Colour(r->dwPageMapColor, 3);
  p->dwPageMapViewColor = Colour(r->dwPageMapViewColor, 4);
  ctx->m_nUseBookmark = r->nUseBookmark != 0 ? 1 : 0;
  ctx->m_nBookmarkType = r->nBookmarkType;
  ctx->m_nScrollType = r->nScrollType;
  ctx->m_nFrameBufferSwap = r->nFrameBufferSwap;
  z->bMakeThumbnailImage = r->bMakeThumbnailImage;
  // Only the upper end is limited here: 250 is stored as 100, but -5 stays -5 and is read back so.
  ctx->m_nMakeThumbnailPages = std::min(r->nMakeThumbnailPages, 100);
  // Thumbnail making switches the host's thumbnail strip (IThumbnail) on,
  // for at most the make-thumbnail pages at a time.
  ctx->m_bThumbnailsEnabled = r->bMakeThumbnailImage != 0 ? 1 : 0;
  // Uses the count limited just above and raises negatives to 0, so the strip's maximum stays
  // within 0 to 100.
  ctx->m_nMaxThumbnailPage = std::max(ctx->m_nMakeThumbnailPages, 0);
  z->bVariableScale = static_cast<int8_t>(OnlyOne(r->bVariableScale));
  p->bFixedWidth = OnlyOne(r->bFixedWidth);
  // Out-of-range percentages fall back to 25 instead of the nearest limit: both 0 and 100 give 25.
  p->nThumbnailPercent = r->nThumbnailPercent >= 1 && r->nThumbnailPercent <= 99 ? r->nThumbnailPercent : 25;
  p->nSearchMarkingMode = r->nSearchMarkingMode != 0 ? 1 : 0;
  p->bDrawDirtyBitmap = r->bDrawDirtyBitmap != 0 ? 1 : 0;
  p->nPagemap[0] = r->bExternalPagemap;
  p->nPagemap[1] = r->bBluringPagemap;
  p->nPagemap[2] = r->nPagemapWidth;
  p->nPagemap[3] = r->nPagemapHeight;
  // The record's value is ignored, so the getter reports 0 after any successful set.
  p->bDualDisplay = 0;
  z->nZoomPhase = r->nZoomPhase;
  // The test keeps the division below from dividing by zero; a zero phase is stored, but the
  // document keeps its previous step count.
  if (r->nZoomPhase != 0) {
    if (KrDocView* doc = KrGetDocument()) {
      // Counts the zoom levels with both ends included: a range of 1000 to 5000 with phase 500
      // gives 4000 / 500 + 1 = 9. The 64-bit arithmetic keeps the subtraction and the added 1 from
      // overflowing before the result is clamped to 32 bits.
      const int64_t steps = (int64_t{ctx->m_nZoomMax} - ctx->m_nZoomMin) / r->nZoomPhase + 1;
      doc->m_nZoomStep = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, steps)));
    }
  }
  p->nTextDefaults[0] = r->nGrayLevelForImage;
  p->nTextDefaults[1] = r->nDefLineSpace;
  p->nTextDefaults[2] = r->nTextDefault;
  p->nTextDefaults[3] = r->nDefAlignment;
  p->nTextDefaults[4] = r->nDefCharSpace;
  p->nHostEngineValue = r->nEngineValue;
  std::copy(r->nValues, r->nValues + 4, p->nHostValues);
  p->nMaxBookclipValue = r->nMaxBookclipValue;
  // A margin must be less than half the shorter screen side, so margins on both sides still leave
  // room for the page. On a 1080 by 1920 screen, 0 to 539 is accepted; any other value leaves the
  // stored margin unchanged, as does every value while a screen side is 0.
  const int32_t half = std::min(ctx->m_nCurScreenWidth, ctx->m_nCurScreenHeight) / 2;
  if (r->nPageMargin >= 0 && r->nPageMargin < half) p->nPageMargin = r->nPageMargin;
  p->nComics[0] = OnlyOne(r->nSeperateModeAtComics);
  p->nComics[1] = OnlyOne(r->bUseOriginImageAtComics);
  p->nComics[2] = OnlyOne(r->nDirectionAtComics);
}

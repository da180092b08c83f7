// The viewer's values kept per engine context: the defaults that engine
// start-up sets for the painters (colours, page edges, margins) and the
// engine words the page extents, the scrolling and the view lifecycle share.
// The engine context has no room for them, so they live in one record per
// context, looked up by the context's address.
#pragma once

#include <cstdint>

struct KrEngineContext;

// The text-object painter's and the zoom rules' settings, with their
// defaults.
struct ViewerTextZoomSettings {
  int32_t nZoomPhase = 0;        // nZoomPhase: zoom levels, 0 none
  int8_t bVariableScale = 0;     // bVariableScale
  int32_t nPendingOpenZoom = 0;  // the open request's zoom while opening
  uint8_t bOpening = 0;          // the view is still opening
  uint8_t bMakeThumbnailImage = 0;
  int32_t nCacheWindow = 10;  // pages of the page cache window
  uint32_t nTextColour = 0;   // the engine's text colour (0xBBGGRR)
  uint8_t bMarkAllHits = 0;   // all search hits are marked
  uint32_t nCurrentHitColour = 0x969600;
  uint8_t nTextMarkMode = 0;            // the text-mark mode byte
  int32_t nFirstMark[3] = {-1, 0, -1};  // object, reserved, character
  // Current-hit boxes of the document (pixels), set by the painter.
  int32_t nHitStart[4] = {0, 0, 0, 0};
  int32_t nHitEnd[4] = {0, 0, 0, 0};
  uint8_t bHitStartSet = 0;
};

struct ViewerProperties {
  uint32_t dwTileBgColor = 0xFFFFFF;  // background of new tile bitmaps, 0x00BBGGRR
  uint32_t dwFurtherColor = 0;
  uint32_t dwBgColor = 0xDCDCDC;  // around the pages and behind print images
  uint32_t dwEdgeColor = 0x787878;
  uint32_t dwOutlineColor = 0xBEBEBE;
  uint32_t dwPageMapColor = 0x808080;
  uint32_t dwPageMapViewColor = 0x975300;
  uint8_t byPageEdgeWidth = 4;  // pixels
  uint8_t byPageEdgePosition = 0;
  uint8_t bPageOutline = 1;
  int32_t nViewValues[2] = {25, 40};
  int32_t nStartupFlags = 1;
  uint8_t bStartupByte = 1;
  uint8_t bShowPageOverlays = 1;
  uint32_t dwSecondColor = 0xFFFFFF;
  uint16_t wEngineFlags = 4;  // 0x4000 keeps drawing interruptible inside page overlays
  int16_t nViewWords[3] = {180, 100, 3};
  int16_t nViewWord = 100;
  int32_t nPageMargin = 4;  // pixels
  uint8_t bMarginBytes[2] = {0, 1};
  // Bookclips of one document the bookclip scans look at (nMaxBookclipValue);
  // the store's own limit until the host sets another.
  int16_t nMaxBookclipValue = 100;
  // The rest of the host's properties record (KrSetViewerProperties).
  uint8_t bFixedWidth = 0;
  int32_t nThumbnailPercent = 25;
  int32_t nSearchMarkingMode = 0;
  int32_t bDrawDirtyBitmap = 0;
  int32_t nPagemap[4] = {0, 0, 0, 0};  // external, blurring, width, height
  int32_t bDualDisplay = 0;
  int16_t nTextDefaults[5] = {0, 0, 0, 0, 0};  // grey level, line space, -, alignment, char space
  int32_t nHostEngineValue = 0;
  int16_t nHostValues[4] = {0, 0, 0, 0};
  uint8_t nComics[3] = {0, 0, 0};  // separate mode, original images, direction
  // The three style values of the last highlighter stroke (the mark drawing
  // and the host decide what they mean).
  int32_t nMarkStyle[3] = {0, 0, 0};
  // The reading cursor of the record pages' reading text: page (0 none),
  // three words of the word-start search, object, run and character where
  // the next read starts, two words of the sheet variant, two counters.
  // The focus reading mode's text size (20-30 points) and scroll delay
  // level (1-5), kept from one document to the next.
  int16_t nFocusFontSize = 24;
  int16_t nFocusDelayLevel = 3;
  // The match rules of the last search of a record document (bit 0 case,
  // bit 1 whole words; -1 none yet).
  int32_t nLastFindRules = -1;
  int32_t nReadCursor[11] = {0, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0};

  // Engine words of the page extents and the view lifecycle.
  int32_t nDefaultPageW = 0;  // current page size in document units
  int32_t nDefaultPageH = 0;
  int32_t nDisplayMode = 0;             // 1: page images are drawn into the page image only
  int32_t nFitZoom = 0;                 // the engine's fit zoom (0: none yet)
  uint32_t dwAltBgColor = 0xFFFFFF;     // background of the alternate display mode
  int32_t nProgress[2] = {0, 0};        // the two load-progress words
  int32_t nFindProgress = 0;            // 16 after a find reset
  uint8_t bPageComplete = 0;            // the page renderer finished a page image
  uint8_t bKeepZoom = 0;                // leaving the continuous view keeps the zoom
  int32_t nKwpScreenMode = 0;           // the word-processor view's screen-mode word
  uint8_t bCompressImages[2] = {0, 0};  // both set: page images are re-encoded
  uint16_t wOpenOption = 0;             // the open request's option word after the host format code
  int16_t nPersistent[3] = {0, 0, 0};   // view settings that survive from one document to the next
  ViewerTextZoomSettings textZoom;
};

// The record of the current engine context (a spare default record without
// one); never null.
ViewerProperties* ViewerGetProperties();
// Puts the current context's record back to its defaults.
void ViewerResetProperties();
// Drops the record of `ctx` (the context is being destroyed).
void ViewerForgetProperties(const KrEngineContext* ctx);

// Engine-wide values of the view painting, the screen composition, the
// screen handlers and the document binding that neither the engine context
// nor the viewer properties (ViewerProperties.h: colours, page margin, the
// engine flag word, the display mode, the load-progress words) carry. One record per engine context
// (looked up by its address, so that switching engine handles keeps each one's values); the values
// start at the viewer's defaults.
#pragma once

#include <cstdint>

struct KrEngineContext;

struct ViewerPaintSettings {
  uint16_t nNoRotation = 0;       // 1 keeps every view at rotation 0 and draws into the first image
  uint32_t dwPageTextColour = 0;  // the page text colour of the engine
  uint32_t dwTextBgColour = 0xFFFFFF;  // background of text in display mode 1
  int16_t nPendingZoom = 0;            // applied before the next composition, then cleared
  int32_t nReferenceZoom = 0;          // the engine's reference zoom (shared layer reset)
  int32_t nThumbBoxW = 0;              // thumbnail box of the thumbnail loop
  int32_t nThumbBoxH = 0;
  int32_t nThumbBorder = 0;  // thumbnail border width at screen scale
  // Load state and results of a bind or a new document.
  int32_t nLoadState = 0;      // 0x1002 while a document is being created
  uint16_t nOpenMode = 0;      // the open-mode word of the open request
  uint16_t nPrintFlags = 0;    // print flag word (bit 5 current page, bit 8 image fit)
  uint16_t nPrintOptions = 0;  // print-option word (bits 4-7)
  uint16_t nSheetFitMask = 0;  // bits 0x500: 0x400 prints sheets at page size
  int32_t nPendingRedraw = 0;  // non-zero: a redraw is queued, scrolling does not paint
  // Screen sizes the screen handlers request and remember.
  int32_t nRequestedW = 0;
  int32_t nRequestedH = 0;
  int32_t nPreviousW = 0;
  int32_t nPreviousH = 0;
  // The open request's start position (page 0: none) and its host format code.
  int32_t nStartPage = 0;
  int32_t nStartZoom = 0;
  int32_t nStartRotation = 0;
  int32_t nStartX = 0;
  int32_t nStartY = 0;
  // Page cache: pages kept around the current one. Positive, so that the
  // records of pages read long ago are freed and memory stays bounded.
  int32_t nCacheWindow = 10;
  uint8_t bThumbCache = 0;  // the thumbnail-cache switch
  int32_t nThumbW = 0;      // 0: a fifth of the page image
  int32_t nThumbH = 0;
  int32_t nJobKind = 0;  // while 8194 pages are neither stored nor evicted
  // View switches of the host: master pages shown (KrShowMasterPage), and
  // whether animated pictures may play at all (off: KrPlayAniGif is ignored).
  uint8_t bShowMasterPage = 0;
  uint8_t bAnimatedPictures = 0;
};

// The record of the current engine context (a spare default record without
// one); never null.
ViewerPaintSettings* ViewerGetPaintSettings();
// Puts the current context's record back to its defaults (start-up).
void ViewerResetPaintSettings();
// Drops the record of `ctx` (the context is being destroyed).
void ViewerForgetPaintSettings(const KrEngineContext* ctx);

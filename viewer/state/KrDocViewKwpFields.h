// Fields of the view record used by the word-processor screen: the editing
// refresh, screen preparation, view modes, fit zoom, zoom and page turns.
// The document model keeps most of the word-processor state itself; these
// are the words it has no room for and that live with the view instead.
#pragma once

#include <cstdint>

#include "common/geometry/KrRect.h"

// The selected-object record the host reads to place selection handles:
// the handle rectangles (screen pixels), a kind word, a flags word (bit 0:
// the caret is in a text box) and the handle count (at most 100).
struct KwpSelectionRecord {
  static constexpr int32_t kMaxHandles = 100;
  KrRect rcHandles[kMaxHandles];
  int32_t nKind = 0;  // 1 text range, 2 frames, 3 cells, 4 table
  uint32_t nFlags = 0;
  int32_t nCount = 0;
};

struct KrDocViewKwpFields {
  // The strip uncovered by the last scroll; the second is always cleared.
  KrRect m_rcExposed[2];
  // When not 0 the next refresh reports no invalid rectangle (then cleared).
  int32_t m_nSuppressInvalid = 0;
  // The last scroll deltas handed to the refresh.
  int32_t m_nKwpScrollDx = 0;
  int32_t m_nKwpScrollDy = 0;
  // The selected-object record of the word-processor view.
  KwpSelectionRecord m_kwpSelection;
  // Zooms remembered across view modes: the zoom given back when leaving the
  // continuous view, the continuous view's own zoom, the zoom a landscape
  // screen replaced (restored once in portrait; 0 none) and the zoom
  // remembered before a fit.
  int32_t m_nWebSavedZoom = 0;
  int32_t m_nContinuousZoom = 0;
  int32_t m_nLandscapeSavedZoom = 0;
  int32_t m_nZoomBeforeFit = 0;
  int32_t m_nLastZoomSet = 0;
  // 1 while the view lays pages out itself (the layout-view word).
  int32_t m_nLayoutView = 0;
  int32_t m_nLoadPending = 0;
  // The web view ended a reading view; the print layout turns it on again.
  uint8_t m_bReadingEnded = 0;
  // Pinch state: zooming byte, gesture anchor (scroll origin, zoom).
  uint8_t m_bZooming = 0;
  int32_t m_nPinchScrollX = 0;
  int32_t m_nPinchScrollY = 0;
  int32_t m_nPinchZoom = 0;
  // The page count the page table was last grown for.
  int32_t m_nGrownPageCount = 0;
  // The saved layout flags of a pivot (-1 unset).
  int32_t m_nSavedLayoutFlags = -1;
  // Set while a cached page image must not be made.
  int32_t m_nImageSuppress = 0;
  // The paint handlers report -1 here when painting stopped for lack of memory.
  int32_t m_nKwpPaintFailure = 0;
  // Pixels kept free on each side when a fit zoom fits a height.
  int32_t m_nFitMargin = 0;
  // The replacements of the last replace-all of the find driver.
  int32_t m_nReplaceCount = 0;
};

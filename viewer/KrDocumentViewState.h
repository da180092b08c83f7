// The view-side state of a document that the command dispatcher, the job
// processor and the gesture steps keep: zoom, scroll position, the cached
// page image, the layout state and the small per-document bytes they test.
// The painters and views fill and read the same fields once they exist.
//
// The record belongs to the document. Until the document record carries it
// itself, the records live in a small table keyed by the document's address
// (KrViewStateOf); the open job re-initialises the record of the document it
// opens and KrForgetViewState drops it, so an address reused by a later
// document never inherits old state.
#pragma once

#include <cstdint>

struct KrDocView;

struct KrDocumentViewState {
  int32_t nZoom = 10000;     // hundredths of a percent
  int32_t nZoomStep = 1000;  // fixed step, or per-mille of the zoom (x 10000)
  int32_t nScrollX = 0;      // scroll position, pixels at the current zoom
  int32_t nScrollY = 0;
  float fScrollFraction = -1.0f;  // vertical position / page height; -1 unset
  int32_t nPageWidth = 0;         // page size at zoom 10000, pixels (0 unknown)
  int32_t nPageHeight = 0;
  // The cached page image: an opaque viewer object (borrowed from the viewer;
  // released through ViewerReleasePageImage), its zoom and pixel size.
  void* pPageImage = nullptr;
  int32_t nImageZoom = 0;
  int32_t nImageWidth = 0;
  int32_t nImageHeight = 0;
  uint8_t bImageStale = 0;
  int32_t imageRect[4] = {0, 0, 0, 0};
  int32_t repaintRect[4] = {0, 0, 0, 0};  // (-1, -1, -1, -1): repaint everything
  void* pCurrentPageList = nullptr;       // the page's KrObjectList, viewer-owned
  int32_t nLayoutState = 0;               // 2 when the layout is complete
  int32_t nLaidOutWidth = 0;              // screen size at which the document was laid out
  int32_t nLaidOutHeight = 0;
  int32_t nPlaceholderSwitch = 1;  // 0 disables zoom placeholders
  int32_t nScrollAnchor[2] = {-1, -1};
  int32_t nViewerMode = 0;  // the viewer's job-queue mode (1: own job queue)
  uint8_t bViewFreeze = 0;
  uint8_t bDisplayScale = 0;
  uint8_t bRelayoutPending = 0;
  uint8_t bSheetViewMode = 0;
};

// The record of `document`, made with its start values on first use; null
// for a null document or when the table is full of live documents.
KrDocumentViewState* KrViewStateOf(const KrDocView* document);
// Starts the record of `document` afresh (a newly opened document).
void KrResetViewState(const KrDocView* document);
// Drops the record of `document` (the document is being freed).
void KrForgetViewState(const KrDocView* document);

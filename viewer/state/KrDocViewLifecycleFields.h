// Fields of the view record used by the view lifecycle, the display modes,
// page navigation and the mode switch; and the event core's view state
// (zoom placeholders, the cached page image, layout state), which the
// dispatcher, the job processor and the gesture steps reach through
// KrViewStateOf.
#pragma once

#include <cstdint>

class KrDib;
class KrString;
struct FocusTtsState;

struct KrDocViewLifecycleFields {
  // Render buffer: engine-heap pixel store of the screen images, its
  // recorded size in pixels and its capacity in bytes. Owned.
  uint8_t* m_pRenderBuffer = nullptr;
  int32_t m_nRenderW = 0;
  int32_t m_nRenderH = 0;
  int32_t m_nRenderBytes = 0;
  char m_szSearchText[256] = {};           // text of the current find
  uint8_t m_findBytes[5] = {};             // state bytes of the current find
  int32_t m_nFindWords[2] = {};            // the view's two find words
  KrString* m_pAnchorName = nullptr;       // pending anchor name, owned (null: none)
  FocusTtsState* m_pFocusState = nullptr;  // borrowed from the focus mode
  uint8_t m_bBlankScreen = 0;              // the screen background is black
  uint8_t m_nStepWord = 0;                 // cleared by the single-page switch
  uint8_t m_bViewInitDone = 0;             // ViewerInitDocView filled this record
  KrDib* m_pFinishedPage = nullptr;        // image of the last completely rendered page, owned
  // Find hits of the view: count, 16-bit marker (65535 none) and mark record.
  int32_t m_nHitCount = 0;
  uint16_t m_wHitMarker = 0;
  int32_t m_markRecord[7] = {};

  // Event-core view state (folded from the former side table).
  float m_fScrollFraction = -1.0f;  // vertical position / page height; -1 unset
  void* m_pPageImage = nullptr;     // the cached page image, borrowed
  int32_t m_nImageZoom = 0;
  int32_t m_nImageWidth = 0;
  int32_t m_nImageHeight = 0;
  uint8_t m_bImageStale = 0;
  int32_t m_rcImageWords[4] = {0, 0, 0, 0};
  int32_t m_rcRepaintWords[4] = {0, 0, 0, 0};  // (-1, -1, -1, -1): repaint everything
  void* m_pCurrentPageList = nullptr;          // the page's KrObjectList, viewer-owned
  int32_t m_nLayoutState = 0;                  // 2 when the layout is complete
  int32_t m_nPlaceholderSwitch = 1;            // 0 disables zoom placeholders
  int32_t m_nScrollAnchor[2] = {-1, -1};
  int32_t m_nViewerMode = 0;  // the viewer's job-queue mode (1: own job queue)
  // The viewer's own job queue (job-queue mode 1): the area of the queued job
  // (the visible part of the page, left, top, right, bottom in pixels at the
  // zoom), the work its entries left for the next job (kKrViewerJob* bits)
  // and the items the running job's list still yields.
  int32_t m_jobArea[4] = {0, 0, 0, 0};
  uint8_t m_nJobWork = 0;
  uint8_t m_nJobListItems = 0;
  uint8_t m_bViewFreeze = 0;
  uint8_t m_bDisplayScale = 0;
  uint8_t m_bRelayoutPending = 0;
  uint8_t m_bSheetViewMode = 0;
};

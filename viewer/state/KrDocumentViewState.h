// The event core's names for the view state of a document: zoom, scroll
// position, the cached page image, the layout state and the small bytes the
// command dispatcher, the job processor and the gesture steps test.
//
// The state lives in the view record itself (KrDocView); this record only
// names its fields, each member a reference to the view's own field, so the
// event core and the painters read and write the same words. KrViewStateOf
// hands out the record of a view; the names stay valid as long as the view.
#pragma once

#include <cstdint>

struct KrDocView;

struct KrDocumentViewState {
  explicit KrDocumentViewState(KrDocView& view);
  KrDocumentViewState(const KrDocumentViewState&) = delete;
  KrDocumentViewState& operator=(const KrDocumentViewState&) = delete;

  int32_t& nZoom;      // hundredths of a percent (m_nZoom)
  int32_t& nZoomStep;  // fixed step, or per-mille of the zoom (x 10000)
  int32_t& nScrollX;   // scroll position, pixels at the current zoom
  int32_t& nScrollY;
  float& fScrollFraction;  // vertical position / page height; -1 unset
  int32_t& nPageWidth;     // page size at zoom 10000, pixels (0 unknown)
  int32_t& nPageHeight;
  // The cached page image: an opaque viewer object (borrowed from the viewer;
  // released through ViewerReleasePageImage), its zoom and pixel size.
  void*& pPageImage;
  int32_t& nImageZoom;
  int32_t& nImageWidth;
  int32_t& nImageHeight;
  uint8_t& bImageStale;
  int32_t (&imageRect)[4];
  int32_t (&repaintRect)[4];  // (-1, -1, -1, -1): repaint everything
  void*& pCurrentPageList;    // the page's KrObjectList, viewer-owned
  int32_t& nLayoutState;      // 2 when the layout is complete
  int32_t& nLaidOutWidth;     // screen size at which the document was laid out
  int32_t& nLaidOutHeight;
  int32_t& nPlaceholderSwitch;  // 0 disables zoom placeholders
  int32_t (&nScrollAnchor)[2];
  int32_t& nViewerMode;  // the viewer's job-queue mode (1: own job queue)
  uint8_t& bViewFreeze;
  uint8_t& bDisplayScale;
  uint8_t& bRelayoutPending;
  uint8_t& bSheetViewMode;
};

// The names of `document`'s view state. A view that ViewerInitDocView has not
// filled gets the event core's start values on first use (zoom 10000).
// Null for a null document or when every slot holds a live view.
KrDocumentViewState* KrViewStateOf(const KrDocView* document);
// Starts the event core's state of `document` afresh (a newly opened
// document); the zoom and scroll set up by the view record stay.
void KrResetViewState(const KrDocView* document);
// Drops the names of `document` (the document is being freed).
void KrForgetViewState(const KrDocView* document);
// The event core's start values of the view state in `view`.
void KrApplyViewStateDefaults(KrDocView* view, bool includeGeometry);

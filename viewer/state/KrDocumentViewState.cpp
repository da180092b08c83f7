#include "viewer/state/KrDocumentViewState.h"

#include <new>

#include "viewer/state/KrDocView.h"

KrDocumentViewState::KrDocumentViewState(KrDocView& v)
    : nZoom(v.m_nZoom),
      nZoomStep(v.m_nZoomStep),
      nScrollX(v.m_nScrollX),
      nScrollY(v.m_nScrollY),
      fScrollFraction(v.m_fScrollFraction),
      nPageWidth(v.m_nPageW100),
      nPageHeight(v.m_nPageH100),
      pPageImage(v.m_pPageImage),
      nImageZoom(v.m_nImageZoom),
      nImageWidth(v.m_nImageWidth),
      nImageHeight(v.m_nImageHeight),
      bImageStale(v.m_bImageStale),
      imageRect(v.m_rcImageWords),
      repaintRect(v.m_rcRepaintWords),
      pCurrentPageList(v.m_pCurrentPageList),
      nLayoutState(v.m_nLayoutState),
      nLaidOutWidth(v.m_nOldScreenW),
      nLaidOutHeight(v.m_nOldScreenH),
      nPlaceholderSwitch(v.m_nPlaceholderSwitch),
      nScrollAnchor(v.m_nScrollAnchor),
      nViewerMode(v.m_nViewerMode),
      bViewFreeze(v.m_bViewFreeze),
      bDisplayScale(v.m_bDisplayScale),
      bRelayoutPending(v.m_bRelayoutPending),
      bSheetViewMode(v.m_bSheetViewMode) {}

namespace {

// The names are built in place for each view; only the thread that holds the
// engine's turn touches the table. When every slot is taken the oldest is
// given up: there is one document per engine handle and few handles.
constexpr int kSlots = 8;

struct Slot {
  const KrDocView* key = nullptr;
  uint32_t stamp = 0;
  alignas(KrDocumentViewState) unsigned char storage[sizeof(KrDocumentViewState)];
  KrDocumentViewState* names() { return reinterpret_cast<KrDocumentViewState*>(storage); }
};

Slot g_slots[kSlots];
uint32_t g_nextStamp = 1;

void Drop(Slot& slot) {
  if (slot.key) slot.names()->~KrDocumentViewState();
  slot.key = nullptr;
  slot.stamp = 0;
}

}  // namespace

void KrApplyViewStateDefaults(KrDocView* view, bool includeGeometry) {
  if (!view) return;
  if (includeGeometry) {
    view->m_nZoom = 10000;
    view->m_nZoomStep = 1000;
    view->m_nScrollX = view->m_nScrollY = 0;
    view->m_nPageW100 = view->m_nPageH100 = 0;
    view->m_nOldScreenW = view->m_nOldScreenH = 0;
  }
  view->m_fScrollFraction = -1.0f;
  view->m_pPageImage = nullptr;
  view->m_nImageZoom = view->m_nImageWidth = view->m_nImageHeight = 0;
  view->m_bImageStale = 0;
  for (int i = 0; i < 4; ++i) view->m_rcImageWords[i] = view->m_rcRepaintWords[i] = 0;
  view->m_pCurrentPageList = nullptr;
  view->m_nLayoutState = 0;
  view->m_nPlaceholderSwitch = 1;
  view->m_nScrollAnchor[0] = view->m_nScrollAnchor[1] = -1;
  view->m_nViewerMode = 0;
  for (int32_t& word : view->m_jobArea) word = 0;
  view->m_nJobWork = view->m_nJobListItems = 0;
  view->m_bViewFreeze = view->m_bDisplayScale = 0;
  view->m_bRelayoutPending = view->m_bSheetViewMode = 0;
}

KrDocumentViewState* KrViewStateOf(const KrDocView* document) {
  if (!document) return nullptr;
  Slot* oldest = &g_slots[0];
  for (Slot& s : g_slots) {
    if (s.key == document) return s.names();
    if (!s.key) {
      if (oldest->key) oldest = &s;
    } else if (oldest->key && s.stamp < oldest->stamp) {
      oldest = &s;
    }
  }
  Drop(*oldest);
  auto* view = const_cast<KrDocView*>(document);
  new (oldest->storage) KrDocumentViewState(*view);
  oldest->key = document;
  oldest->stamp = g_nextStamp++;
  // A record the viewer has not set up (a bare record of the event core's
  // tests) starts from the event core's values.
  if (!view->m_bViewInitDone) KrApplyViewStateDefaults(view, true);
  return oldest->names();
}

void KrResetViewState(const KrDocView* document) {
  if (!document) return;
  auto* view = const_cast<KrDocView*>(document);
  KrApplyViewStateDefaults(view, !view->m_bViewInitDone);
  (void)KrViewStateOf(document);
}

void KrForgetViewState(const KrDocView* document) {
  if (!document) return;
  for (Slot& s : g_slots) {
    if (s.key == document) Drop(s);
  }
}

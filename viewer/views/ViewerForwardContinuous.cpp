// The continuous layout under the names other viewer areas and the event
// core call it by.
#include <algorithm>

#include "common/context/KrEngineContext.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrSavedPosition.h"
#include "viewer/screen/zoom/PageEntry.h"
#include "viewer/screen/extent/RecordNeeds.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/cache/TilesNeeds.h"
#include "viewer/screen/paint/V6Needs.h"

// Answers questions about the view's page layout and passes changes on to it, so that callers need
// not touch the layout object themselves. The page entries in m_pLayout are the shared state:
// lookups go by page number, by page list or by screen point. Some functions demand mode 1, while
// others need only a layout to exist, whatever its mode. Without a usable layout they fall back to
// a neutral answer (false, 0, null or a zero point) or do nothing.
bool ViewerIsContinuous(KrDocView* view) {
  return view != nullptr && view->m_pLayout != nullptr && view->m_pLayout->mode == 1;
}

// Succeeds only for a page whose record is present; on false neither output is written. The
// rectangle handed out has inclusive edges, unlike the stored one: a stored right of 100 comes
// back as 99.
bool ViewerContinuousPage(KrDocView* view, int32_t page, KrRect* pageRect, void** record) {
  if (!ViewerIsContinuous(view)) return false;
  const PageEntry* entry = view->m_pLayout->entries.find(page);
  if (entry == nullptr || entry->record == nullptr) return false;
  if (pageRect != nullptr) {
    *pageRect = KrRect(entry->pageRect.left, entry->pageRect.top, entry->pageRect.right - 1,
                       entry->pageRect.bottom - 1);
  }
  if (record != nullptr) *record = entry->record;
  return true;
}

KrPoint ViewerPlaceCurrentPage(KrDocView* view) {
  if (view == nullptr) return KrPoint(0, 0);
  if (ViewerIsContinuous(view)) {
    if (const PageEntry* entry = view->m_pLayout->entries.find(view->m_nCurPage)) {
      return KrPoint(entry->pageRect.left, entry->pageRect.top);
    }
  }
  // Also reached in continuous mode when the current page has no entry. The scroll offset is
  // negated because scrolling down by 30 puts the page's top at -30.
  return KrPoint(-view->m_nScrollX, -view->m_nScrollY);
}

ContinuousLayout* ViewerNewContinuousLayout(KrDocView* view, KrEngineContext* ctx) {
  return new ContinuousLayout(view, ctx);  // null when the heap refuses
}

void ViewerDeleteContinuousLayout(ContinuousLayout* layout) { delete layout; }

int32_t ViewerLayoutMode(KrDocView* view) {
  return view != nullptr && view->m_pLayout != nullptr ? view->m_pLayout->mode : 0;
}

void ViewerSetPageEntrySize(KrDocView* view, const void* pageList, int32_t width, int32_t height) {
  if (!ViewerIsContinuous(view) || pageList == nullptr) return;
  PageEntry* entry = view->m_pLayout->entries.holding(pageList);
  if (entry == nullptr) return;
  KrRect& r = entry->pageRect;
  // The sum is made in 64 bits and capped, so a huge width cannot wrap to a negative edge; a
  // negative width counts as 0 and leaves the rectangle empty.
  r.right = static_cast<int32_t>(std::min<int64_t>(int64_t{r.left} + std::max(width, 0), INT32_MAX));
  r.bottom = static_cast<int32_t>(std::min<int64_t>(int64_t{r.top} + std::max(height, 0), INT32_MAX));
}

KrPoint ViewerLayoutMoveTest(KrDocView* view, int32_t dx, int32_t dy) {
  if (view == nullptr || view->m_pLayout == nullptr) return KrPoint(0, 0);
  return view->m_pLayout->clampScroll(KrPoint(dx, dy));
}

// Returns the page under the point, or 0 with the outputs untouched. The record may be null even
// on a hit, so callers must check it.
int32_t ViewerLayoutPageAt(KrDocView* view, int32_t x, int32_t y, KrRect* rect, void** record, int32_t widen) {
  if (view == nullptr || view->m_pLayout == nullptr) return 0;
  const PageEntryList& entries = view->m_pLayout->entries;
  const int64_t px = x, py = y, w = widen > 0 ? widen : 0;
  for (int32_t i = 0; i < entries.entryCount(); ++i) {
    const PageEntry* entry = entries.entryAt(i);
    const KrRect& r = entry->pageRect;
    // Left and top are inclusive, right and bottom exclusive: with edges 0 and 100 and widen 5, x
    // from -5 to 104 hits. Where widened pages overlap, the earlier entry wins.
    if (px >= r.left - w && px < r.right + w && py >= r.top - w && py < r.bottom + w) {
      if (rect != nullptr) *rect = r;
      if (record != nullptr) *record = entry->record;
      return entry->page;
    }
  }
  return 0;
}

int32_t ViewerGetPageBoxExtent(KrDocView* view) {
  if (view == nullptr || view->m_pLayout == nullptr) return 0;
  return view->m_pLayout->scaledGap(view->m_nZoom);
}

void* ViewerLayoutPageRecord(KrDocView* view, int32_t page) {
  if (view == nullptr || view->m_pLayout == nullptr) return nullptr;
  const PageEntry* entry = view->m_pLayout->entries.find(page);
  return entry ? entry->record : nullptr;
}

void ViewerLayoutClearMarks(KrDocView* view) {
  if (view == nullptr || view->m_pLayout == nullptr) return;
  PageEntryList& entries = view->m_pLayout->entries;
  for (int32_t i = 0; i < entries.entryCount(); ++i) entries.entryAt(i)->resetRecordMarks(view);
}

int32_t ViewerContinuousFitZoom(KrDocView* view) {
  if (view == nullptr || view->m_pLayout == nullptr) return 0;
  ContinuousLayout* layout = view->m_pLayout;
  return ContinuousLayout::fitZoom(layout->pageSizeInfo, view, layout->rotatedScreen());
}

void ViewerLayoutPlaceCurrentPage(KrDocView* view, const KrSavedPosition* saved) {
  if (view == nullptr || view->m_pLayout == nullptr) return;
  if (saved != nullptr && saved->bFound) {
    const KrPoint position(saved->nX, saved->nY);
    view->m_pLayout->placeCurrentPage(&position);
  } else {
    // Null tells the layout that there is no saved position to use.
    view->m_pLayout->placeCurrentPage(nullptr);
  }
}

// Here saved only has to be non-null; its own coordinates and bFound are not read.
void ViewerLayoutApplySaved(KrDocView* view, const KrSavedPosition* saved) {
  if (view == nullptr || view->m_pLayout == nullptr || saved == nullptr) return;
  // The saved origin was already applied to the view and clamped there.
  const KrPoint position(view->m_nScrollX, view->m_nScrollY);
  view->m_pLayout->placeCurrentPage(&position);
}

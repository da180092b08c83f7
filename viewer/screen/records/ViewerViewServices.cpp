/*
 * Serves a document view's needs around its record: copying and tearing down the view, holding
 * lists attached to it, filling the page cache, reporting links and load progress, and bringing
 * marked text into view. The attached names, title, hit regions, fonts and notes sit behind raw
 * pointers on the engine heap, so each has its own free function. Cache filling picks a page
 * range, orders it and asks ViewerPageNeedsRender about each page until one needs work. Marking
 * sets marks on text runs, lays out character boxes on a scratch view copy, unites the current
 * ones and turns the result into a scroll origin.
 */
#include "viewer/screen/records/ViewerGridWindow.h"
#include "viewer/screen/records/ViewerViewServices.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/arrays/KrArray.h"
#include "common/text/KrCodePage.h"
#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "font/FontEngine.h"
#include "font/FontEngineHandle.h"
#include "kwp/records/KrObjectList.h"
#include "sheet/seams/SheetViewSeam.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "kwp/records/KrDrawRecords.h"
#include "kwp/records/KrRunList.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"
#include "viewer/screen/extent/ViewerDocView.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/extent/ViewerExtentMath.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/extent/KrReflow.h"
#include "viewer/screen/records/RecordPainters.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/screen/records/ViewerTextObject.h"

namespace {

// Either pointer is enough: a view with only m_pLoaded set also counts as having a document.
bool HasDocument(const KrDocView* view) {
  return view != nullptr && (view->m_pDocModel != nullptr || view->m_pLoaded != nullptr);
}

bool IsSheetFormat() {
  const int32_t f = KrGetFileFormat();
  return f == 10 || f == 19;
}

// After the byte copy in ViewerCopyViewFrom both views hold the same bitmap pointers. The flags
// mark the copy's four bitmaps as belonging to another view; a bitmap added to KrDocView needs the
// same treatment here.
void BorrowAll(KrDocView* view) {
  view->m_dibRender.bBorrowed = 1;
  view->m_dibScreen.bBorrowed = 1;
  view->m_dibScreen2.bBorrowed = 1;
  view->m_dibZoomBack.bBorrowed = 1;
}

KrArray* FontList(const KrDocView* view) { return static_cast<KrArray*>(view->m_pFontList); }

// The view's own count wins when it is positive; otherwise the count comes from the engine's
// global state.
int32_t PageCount(const KrDocView* view) {
  return view->m_nPageCount > 0 ? view->m_nPageCount : KrGetPageCount();
}

// The visiting order of the page-cache filler: pages of [first, last]
// around `current`.
int32_t BuildOrder(int32_t* order, int32_t capacity, int32_t first, int32_t last, int32_t current,
                   bool alternate) {
  int32_t n = 0;
  const auto push = [&](int32_t i) {
    // Pages outside the range are dropped here, so the loops below may step past either end. Once
    // the array is full, further pages are dropped too, which leaves those nearest the front of
    // the order.
    if (i >= first && i <= last && n < capacity) order[n++] = i;
  };
  // The caller must pass first <= last. A current page outside the range starts at the nearest end
  // instead.
  current = std::min(std::max(current, first), last);
  push(current);
  // With first 2, last 6 and current 3, alternating gives 3, 2, 4, 5, 6, while the other order
  // gives 3, 4, 5, 6, 2: everything ahead first, then back towards the start.
  if (alternate) {
    for (int32_t d = 1; d <= last - first; ++d) {
      push(current - d);
      push(current + d);
    }
  } else {
    for (int32_t i = current + 1; i <= last; ++i) push(i);
    for (int32_t i = current - 1; i >= first; --i) push(i);
  }
  return n;
}

}  // namespace

// A shallow copy: the destination's former contents are overwritten without being released, and
// each pointer in the copy refers to the source's object. The copy must therefore not be torn down
// as an owner and must not outlive what it points to.
KrDocView* ViewerCopyViewFrom(KrDocView* destination, const KrDocView* source) {
  if (destination == nullptr || source == nullptr || destination == source) return destination;
  std::memcpy(static_cast<void*>(destination), static_cast<const void*>(source), sizeof(KrDocView));
  BorrowAll(destination);
  return destination;
}

void ViewerCopyView(KrDocView* destination, const KrDocView* source, int32_t detach) {
  if (destination == nullptr || source == nullptr || destination == source) return;
  ViewerCopyViewFrom(destination, source);
  // Detaching clears only the copy's pointers to the page record and object list; the source keeps
  // both objects.
  if (detach) {
    destination->m_pPageRecord = nullptr;
    destination->m_pObjList = nullptr;
  }
}

// The KrDocView block itself stays valid throughout, since its fields are still used after
// ViewerReleaseViewRecord. The free functions called last clear their pointers and counts, so the
// record can be filled again afterwards.
void ViewerTeardownView(KrDocView* view) {
  if (view == nullptr) return;
  ViewerProperties* props = ViewerGetProperties();
  // The three persistent values are saved to the shared properties before anything is released, so
  // they outlast this view.
  for (int i = 0; i < 3; ++i) props->nPersistent[i] = view->m_nPersistent[i];
  view->nBookmarkCount = 0;
  view->nBookmarkIndex = 0;
  ViewerCloseDocumentState(view);
  ViewerReleasePageImage(view);
  ViewerFreeClipRegions(view);
  ViewerFreeObjectLists(view);
  // The layout, page table, render buffer and images, painter, tile grid,
  // counter, typed array and font list belong to the record itself.
  ViewerReleaseViewRecord(view);
  view->m_kwpSelection = KwpSelectionRecord();
  ViewerFreeFrameNames(view);
  ViewerFreeTitle(view);
  ViewerClearHitRegions(view);
  ViewerFreeSlideNotes(view);
}

// ---- Frame names, title and hit regions ----

struct ViewerHitRegionList {
  KrHitRegion* pRegions = nullptr;  // engine heap
  int32_t nCount = 0;
  int32_t nCapacity = 0;
  void clear() {
    if (pRegions) KrFree(pRegions);
    pRegions = nullptr;
    nCount = nCapacity = 0;
  }
};

// Adds a name or replaces the one with the same id. A name longer than kViewerFrameNameMax bytes
// is refused, not cut. The copy is made before the table is touched, so a failure leaves the
// existing names as they were.
bool ViewerSetFrameName(KrDocView* view, int32_t id, const char* name) {
  if (view == nullptr || name == nullptr) return false;
  // Reading stops one byte past the limit, which is enough to tell a name that fits from one that
  // is too long without scanning an unterminated string further.
  const size_t length = strnlen(name, kViewerFrameNameMax + 1);
  if (length > static_cast<size_t>(kViewerFrameNameMax)) return false;
  char* copy = static_cast<char*>(KrMalloc(static_cast<int32_t>(length + 1)));
  if (copy == nullptr) return false;
  std::memcpy(copy, name, length);
  copy[length] = '\0';
  for (int32_t i = 0; i < view->m_nFrameNameCount; ++i) {
    if (view->m_pFrameNames[i].nId == id) {
      KrFree(view->m_pFrameNames[i].pName);
      view->m_pFrameNames[i].pName = copy;
      return true;
    }
  }
  const int32_t n = view->m_nFrameNameCount;
  if (n >= kViewerFrameNamesMax) {
    KrFree(copy);
    return false;
  }
  // The table grows by exactly one entry per new id. The byte copy moves the name pointers over,
  // so only the old array is freed and not the names it pointed to.
  auto* grown = static_cast<ViewerFrameName*>(
      KrMalloc(static_cast<int32_t>((n + 1) * sizeof(ViewerFrameName))));
  if (grown == nullptr) {
    KrFree(copy);
    return false;
  }
  if (n > 0) std::memcpy(grown, view->m_pFrameNames, n * sizeof(ViewerFrameName));
  grown[n] = ViewerFrameName{id, copy};
  if (view->m_pFrameNames) KrFree(view->m_pFrameNames);
  view->m_pFrameNames = grown;
  view->m_nFrameNameCount = n + 1;
  return true;
}

// The returned string still belongs to the view. It becomes invalid when the same id is set again
// or the names are freed, so a caller that keeps it must copy it.
const char* ViewerGetFrameName(const KrDocView* view, int32_t id) {
  if (view == nullptr) return nullptr;
  for (int32_t i = 0; i < view->m_nFrameNameCount; ++i) {
    if (view->m_pFrameNames[i].nId == id) return view->m_pFrameNames[i].pName;
  }
  return nullptr;
}

void ViewerFreeFrameNames(KrDocView* view) {
  if (view == nullptr) return;
  for (int32_t i = 0; i < view->m_nFrameNameCount; ++i) KrFree(view->m_pFrameNames[i].pName);
  if (view->m_pFrameNames) KrFree(view->m_pFrameNames);
  view->m_pFrameNames = nullptr;
  view->m_nFrameNameCount = 0;
}

// The first title is constructed in an engine-heap block and later ones are assigned to that same
// object. Because of the placement new, ViewerFreeTitle has to call the destructor before handing
// back the block.
bool ViewerSetTitle(KrDocView* view, const KrString& title) {
  if (view == nullptr) return false;
  if (view->m_pTitle != nullptr) {
    *view->m_pTitle = title;
    return true;
  }
  void* block = KrMalloc(static_cast<int32_t>(sizeof(KrString)));
  if (block == nullptr) return false;
  view->m_pTitle = ::new (block) KrString(title);
  return true;
}

// Returns a KrString by value, empty when there is no view or no title, so the caller cannot tell
// an unset title from an empty one.
KrString ViewerGetTitle(const KrDocView* view) {
  return view != nullptr && view->m_pTitle != nullptr ? *view->m_pTitle : KrString();
}

void ViewerFreeTitle(KrDocView* view) {
  if (view == nullptr || view->m_pTitle == nullptr) return;
  view->m_pTitle->~KrString();
  KrFree(view->m_pTitle);
  view->m_pTitle = nullptr;
}

bool KrHitRegion::contains(int32_t x, int32_t y) const {
  // The rectangle is half open: left and top are inside, right and bottom are not. An empty or
  // inverted rectangle fails here for every point, which keeps w and h above zero for the
  // divisions below.
  if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) return false;
  if (kind != 1) return true;
  // Inside the inscribed ellipse, measured from the rectangle's centre in
  // doubled units so that even and odd sizes are exact.
  const int64_t w = static_cast<int64_t>(rect.right) - rect.left;
  const int64_t h = static_cast<int64_t>(rect.bottom) - rect.top;
  // The pixel's centre is scaled to the range -1 to 1. With a width of 4, offsets 0, 1, 2 and 3
  // give -0.75, -0.25, 0.25 and 0.75. In a 4 by 4 region the corner pixel sums to 1.125 and is
  // outside; the pixel beside it sums to 0.625 and is inside.
  const double dx = static_cast<double>(2 * (static_cast<int64_t>(x) - rect.left) + 1 - w) / w;
  const double dy = static_cast<double>(2 * (static_cast<int64_t>(y) - rect.top) + 1 - h) / h;
  return dx * dx + dy * dy <= 1.0;
}

// The region is copied into the list, which is created on first use. False means no view, a full
// list or no memory, and regions added earlier are kept in each case.
bool ViewerAddHitRegion(KrDocView* view, const KrHitRegion& region) {
  if (view == nullptr) return false;
  if (view->m_pHitRegions == nullptr) {
    void* block = KrMalloc(static_cast<int32_t>(sizeof(ViewerHitRegionList)));
    if (block == nullptr) return false;
    view->m_pHitRegions = new (block) ViewerHitRegionList();
  }
  ViewerHitRegionList* list = view->m_pHitRegions;
  if (list->nCount >= kViewerHitRegionsMax) return false;
  if (list->nCount == list->nCapacity) {
    // Capacity starts at 8 and doubles, held to kViewerHitRegionsMax. The count test above
    // guarantees there is still room to grow, so the new capacity exceeds the old one.
    const int32_t capacity = std::min(std::max(8, list->nCapacity * 2), kViewerHitRegionsMax);
    auto* grown =
        static_cast<KrHitRegion*>(KrMalloc(static_cast<int32_t>(capacity * sizeof(KrHitRegion))));
    if (grown == nullptr) return false;
    if (list->nCount > 0) std::memcpy(grown, list->pRegions, list->nCount * sizeof(KrHitRegion));
    if (list->pRegions) KrFree(list->pRegions);
    list->pRegions = grown;
    list->nCapacity = capacity;
  }
  list->pRegions[list->nCount++] = region;
  return true;
}

int32_t ViewerHitRegionAt(const KrDocView* view, int32_t x, int32_t y) {
  const ViewerHitRegionList* list = view ? view->m_pHitRegions : nullptr;
  if (list == nullptr) return -1;
  // Searched from the end, so where regions overlap the one added last wins. Returns -1 when
  // nothing is hit, which a region whose own id is -1 could not be told apart from.
  for (int32_t i = list->nCount - 1; i >= 0; --i) {
    if (list->pRegions[i].contains(x, y)) return list->pRegions[i].id;
  }
  return -1;
}

int32_t ViewerHitRegionCount(const KrDocView* view) {
  return view != nullptr && view->m_pHitRegions != nullptr ? view->m_pHitRegions->nCount : 0;
}

void ViewerClearHitRegions(KrDocView* view) {
  if (view == nullptr || view->m_pHitRegions == nullptr) return;
  view->m_pHitRegions->clear();
  view->m_pHitRegions->~ViewerHitRegionList();
  KrFree(view->m_pHitRegions);
  view->m_pHitRegions = nullptr;
}

// The list stores pointers as raw bytes, so its size is divided by the pointer size to get the
// number of names. The result points into the list's own storage and is good only until the list
// changes or is freed.
uint16_t* const* ViewerGetSystemFontList(KrDocView* view, int32_t* count) {
  KrArray* list = view ? FontList(view) : nullptr;
  const int32_t n = list ? static_cast<int32_t>(list->size() / sizeof(void*)) : 0;
  if (count) *count = n;
  return n > 0 ? reinterpret_cast<uint16_t* const*>(list->at(0)) : nullptr;
}

void ViewerBuildFontList(KrDocView* view) {
  if (view == nullptr) return;
  if (view->m_pFontList == nullptr) {
    void* block = KrMalloc(static_cast<int32_t>(sizeof(KrArray)));
    if (block == nullptr) return;
    view->m_pFontList = new (block) KrArray();
  }
  KrArray* list = FontList(view);
  FontEngineHandle* handle = FontEngine::Current();
  // Faces are collected only into an empty list, so repeated calls add no duplicates. Without a
  // running font engine the list stays empty and a later call can still fill it.
  if (list->size() == 0 && handle != nullptr && handle->engine != nullptr) {
    handle->engine->BuildFaceList(list);
  }
}

void ViewerFreeFontList(KrDocView* view) {
  if (view == nullptr || view->m_pFontList == nullptr) return;
  KrArray* list = FontList(view);
  const uint32_t n = list->size() / sizeof(void*);
  // The list owns its names, so each is freed before the array that holds them. Each pointer is
  // copied out of the byte storage, which makes no demand on its alignment.
  for (uint32_t i = 0; i < n; ++i) {
    void* name = nullptr;
    std::memcpy(&name, list->at(i * sizeof(void*)), sizeof(void*));
    if (name) KrFree(name);
  }
  list->~KrArray();
  KrFree(list);
  view->m_pFontList = nullptr;
}

// Replaces the whole set of notes, and a count of 0 clears it. The new array is fully built before
// the old one is freed, so a failure keeps the old notes and the input may even be the view's
// current array.
bool ViewerSetSlideNotes(KrDocView* view, const ViewerSlideNote* notes, int32_t count) {
  if (view == nullptr || count < 0 || (count > 0 && notes == nullptr)) return false;
  ViewerSlideNote* copy = nullptr;
  if (count > 0) {
    const int64_t bytes = static_cast<int64_t>(count) * sizeof(ViewerSlideNote);
    if (bytes > INT32_MAX) return false;
    void* block = KrMalloc(static_cast<int32_t>(bytes));
    if (block == nullptr) return false;
    copy = static_cast<ViewerSlideNote*>(block);
    for (int32_t i = 0; i < count; ++i)
      new (&copy[i]) ViewerSlideNote{notes[i].nSlideId, notes[i].text};
  }
  ViewerFreeSlideNotes(view);
  view->m_pSlideNotes = copy;
  view->m_nSlideNoteCount = count;
  return true;
}

// The result must already be a constructed KrString, since it is assigned to. It is emptied first,
// so an unknown slide gives an empty string rather than a leftover; if two notes share an id, the
// first is returned.
KrString* ViewerGetSlideNoteString(KrString* result, KrDocView* view, int32_t slideId) {
  if (result == nullptr) return nullptr;
  *result = KrString();
  if (view == nullptr) return result;
  for (int32_t i = 0; i < view->m_nSlideNoteCount; ++i) {
    if (view->m_pSlideNotes[i].nSlideId == slideId) {
      *result = view->m_pSlideNotes[i].text;
      break;
    }
  }
  return result;
}

void ViewerFreeSlideNotes(KrDocView* view) {
  if (view == nullptr) return;
  for (int32_t i = 0; i < view->m_nSlideNoteCount; ++i) view->m_pSlideNotes[i].~ViewerSlideNote();
  if (view->m_pSlideNotes) KrFree(view->m_pSlideNotes);
  view->m_pSlideNotes = nullptr;
  view->m_nSlideNoteCount = 0;
}

// The three values are plain fields of the view, so a call made on a scratch copy leaves the
// original view's values alone. The same holds for ViewerSetStrikeEnd.
void ViewerSetUnderlineEnd(KrDocView* view, int32_t decoration, int32_t x, int32_t y) {
  if (view == nullptr) return;
  view->m_nUnderlineByte = decoration;
  view->m_nUnderlineEndX = x;
  view->m_nUnderlineEndY = y;
}

void ViewerSetStrikeEnd(KrDocView* view, int32_t decoration, int32_t x, int32_t y) {
  if (view == nullptr) return;
  view->m_nStrikeByte = decoration;
  view->m_nStrikeEndX = x;
  view->m_nStrikeEndY = y;
}

// Being weak, this definition gives way to an ordinary one elsewhere in the program. Otherwise all
// callers share the one static state.
__attribute__((weak)) ViewerLoadProgressState* ViewerGetLoadProgressState() {
  static ViewerLoadProgressState state;
  return &state;
}

// Returns 1 when the value differs from the last one reported and 0 when it is the same;
// *percentage is written either way. It is also an input: where no progress applies, the caller's
// own number is handed back and compared.
int32_t ViewerGetLoadProgress(int32_t* percentage, int32_t* page) {
  ViewerLoadProgressState* s = ViewerGetLoadProgressState();
  const KrEngineContext* ctx = KrGetContext();
  const KrDocView* view = ctx ? ctx->m_pDocument : nullptr;
  int32_t value = percentage ? *percentage : 0;
  const bool loadingState = s->nLoadState == kViewerLoadingA || s->nLoadState == kViewerLoadingB;
  const int64_t total = s->nTotal;
  const auto clamp = [](int64_t v) {
    return static_cast<int32_t>(std::min<int64_t>(100, std::max<int64_t>(0, v)));
  };
  // Record documents still loading and word documents report the caller's value.
  const bool passThrough =
      view == nullptr || view->m_wDocKind == 1 || (view->m_wDocKind == 32 && loadingState);
  if (s->nLoadKind == kViewerLoadSheet && loadingState) {
    const int64_t span = static_cast<int64_t>(s->nLastSheet) - s->nFirstSheet + 1;
    const int64_t done = static_cast<int64_t>(s->nSheet) - s->nFirstSheet + 1;
    // The share of the sheet range is multiplied by the share of work done. With sheets 0 to 3,
    // current sheet 1, and 50 of 100 done, this is 100 * 50 * 2 / (100 * 4) = 25. A zero total or
    // an empty range gives 0 instead of a division by zero.
    value = total > 0 && span > 0 ? clamp(100 * s->nDone * done / (total * span)) : 0;
    if (page) *page = s->nSheet;
  } else if (s->nLoadKind == kViewerLoadWord && loadingState) {
    value = total > 0 ? clamp(100 * static_cast<int64_t>(s->nDone) / total) : 0;
    if (page) *page = s->nLoadedPages;
  } else if (!passThrough) {
    value = total > 0 ? clamp(100 * static_cast<int64_t>(s->nDone) / total) : 0;
  }
  if (percentage) *percentage = value;
  if (value == s->nLastReported) return 0;
  s->nLastReported = value;
  return 1;
}

// Returns the index when the page still needs work and -1 when it does not. *needsFull is set to 1
// only for a loaded slide whose pictures are to be decoded, which ViewerFillPageCache handles by a
// separate path.
int32_t ViewerPageNeedsRender(KrDocView* view, int32_t index, int32_t* needsFull) {
  if (needsFull) *needsFull = 0;
  if (view == nullptr || index < 0) return -1;
  if (view->m_nViewKind == 3) {
    if (!ViewerSlideLoaded(view, index)) return index;
    if (ViewerSlideHidden(view, index)) return -1;
    const int32_t current = ViewerCurrentSlide(view);
    // Eleven slides count as near. With the current slide at 4 or below these are slides 0 to 10;
    // at 5 the distance test gives the same 0 to 10, and at 20 it gives 15 to 25.
    const bool near = current <= 4 ? index <= 10 : std::abs(index - current) <= 5;
    // A slide whose pictures are already decoded is done.
    if (near && !ViewerSlidePicturesReady(view, index)) {
      if (needsFull) *needsFull = 1;
      return index;
    }
    return -1;
  }
  bool hasImage = false;
  int32_t second = 0, renderPass = 0;
  if (!ViewerPageCacheEntryState(view, index, &hasImage, &second, &renderPass) || !hasImage)
    return index;
  // From here on the page has an image. It is rendered again only while thumbnails are wanted, it
  // has no second image state, and it has had fewer than two render passes.
  if (!ViewerGetTextZoomSettings()->bMakeThumbnailImage) return -1;
  if (second != 0) return -1;
  if (renderPass >= 2) return -1;
  return index;
}

uint32_t ViewerHeapUsage() {
  const KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr && ctx->m_pHeap != nullptr ? ctx->m_pHeap->inUse : 0;
}

// Does at most one page of work per call, so the caller has to call again to finish. Returns 2
// while pages in the range still need work, 1 when none does, and 0 when there is nothing to fill,
// a render fails or the heap limit is passed.
int32_t ViewerFillPageCache(KrDocView* view) {
  if (view == nullptr || view->m_nViewKind == 1 || !HasDocument(view)) return 0;
  const int32_t count = PageCount(view);
  if (count <= 1) return 0;
  int32_t first = 0, last = count - 1, current = 0;
  bool alternate = false;
  if (view->m_nViewKind == 3) {
    const int32_t slides = std::max(ViewerSlideCount(view), 1);
    current = ViewerCurrentSlide(view);
    int32_t lo = 0, hi = 0;
    if (ViewerSlidesOnDemand(view, &lo, &hi)) {
      // Slides loaded on demand stop being filled once heap use exceeds 0xF00000 (15,728,640).
      // Otherwise the loaded range is widened by one slide at each end.
      if (ViewerHeapUsage() > 0xF00000u) return 0;
      first = std::max(lo - 1, 0);
      last = std::min(hi + 1, slides - 1);
    } else {
      // A window of up to 35 slides, shifted rather than shortened at the ends. Of 100 slides,
      // current slide 50 gives 33 to 67 and current slide 95 gives 65 to 99; a deck of 20 gives 0
      // to 19.
      first = std::max(0, std::min(current - 17, slides - 35));
      last = std::min(slides - 1, first + 34);
    }
    alternate = true;
  } else {
    current = std::max(view->m_nCurPage - 1, 0);
    const int32_t window = std::max(1, std::min(count, ViewerGetPaintSettings()->nCacheWindow));
    // The same shifting for pages: with 10 pages and a window of 5, current page 0 gives 0 to 4
    // and current page 9 gives 5 to 9.
    first = std::max(0, std::min(current - window / 2, count - window));
    last = first + window - 1;
  }
  if (last < first) return 0;
  int32_t order[64];
  const int32_t n = BuildOrder(order, 64, first, last, current, alternate);
  for (int32_t i = 0; i < n; ++i) {
    int32_t full = 0;
    if (ViewerPageNeedsRender(view, order[i], &full) < 0) continue;
    if (view->m_nViewKind == 3 && full) {
      // A loaded slide near the current one: its shape pictures are decoded
      // ahead, so that its paint finds them ready.
      if (PrerenderPagePictures_KWP(nullptr, order[i] + 1) == 0) return 0;
    } else if (!ViewerRenderCachePage(view, order[i], full)) {
      return 0;
    }
    // One page has been worked on, so the loop ends here. The state is then asked again from the
    // start, because that page may itself need another pass.
    break;
  }
  for (int32_t i = 0; i < n; ++i) {
    int32_t full = 0;
    if (ViewerPageNeedsRender(view, order[i], &full) >= 0) return 2;
  }
  return 1;
}

// The engine API's report of the page's text areas is the link list.
int32_t ViewerReportTextAreas(KrDocView* document, KrEventProcessFn callback) {
  return ViewerPostHyperlinkList(document, callback);
}

// Reports the page's links through the callback even when there are none, with a count of 0 and a
// null array. The records and their texts are freed as soon as PostEngineCall returns, so the
// receiver must copy what it wants to keep.
int32_t ViewerPostHyperlinkList(KrDocView* view, KrEventProcessFn callback) {
  const KrObjectList* list = view ? static_cast<const KrObjectList*>(view->m_pPageRecord) : nullptr;
  int32_t links = 0;
  for (int32_t i = 0; list && i < list->count(); ++i) {
    if (list->itemAt(i)->typeId() == kViewerLinkObjectKind) ++links;
  }
  ViewerHyperlinkRecord** records = nullptr;
  int32_t made = 0;
  if (links > 0) {
    records = static_cast<ViewerHyperlinkRecord**>(
        KrMalloc(static_cast<int32_t>(sizeof(ViewerHyperlinkRecord*) * links)));
  }
  for (int32_t i = 0; records && i < list->count(); ++i) {
    const KrDrawRecord* item = list->itemAt(i);
    if (item->typeId() != kViewerLinkObjectKind) continue;
    const auto* link = static_cast<const KrTextBoxRecord*>(item);
    auto* r = static_cast<ViewerHyperlinkRecord*>(KrMalloc(sizeof(ViewerHyperlinkRecord)));
    // A record that cannot be allocated is skipped. `made` counts only those stored, so the array
    // has no gaps and can be shorter than `links`.
    if (r == nullptr) continue;
    r->left = item->x;
    r->top = item->y;
    r->right = item->x + item->w;
    r->bottom = item->y + item->h;
    r->nValue = link->value;
    const int32_t units = link->text.length();
    const int64_t bytes = (static_cast<int64_t>(units) + 16) * 2;
    r->pText =
        bytes <= INT32_MAX ? static_cast<char*>(KrMalloc(static_cast<int32_t>(bytes))) : nullptr;
    if (r->pText) {
      std::memset(r->pText, 0, static_cast<size_t>(bytes));
      if (units > 0) {
        KrWideCharToMultiByte(kKrCodePageUtf8, reinterpret_cast<const uint16_t*>(link->text.unicode()), units, r->pText,
                              static_cast<int32_t>(bytes) - 1);
      }
    }
    records[made++] = r;
  }
  PostEngineCall(59, 29, made, callback, made > 0 ? records : nullptr);
  for (int32_t i = 0; i < made; ++i) {
    if (records[i]->pText) KrFree(records[i]->pText);
    KrFree(records[i]);
  }
  if (records) KrFree(records);
  return 1;
}

int32_t ViewerAppendRecordChar(KrDocView* view, KrTypedArray<uint16_t>* text, int32_t objectIndex,
                               int32_t reserved, uint16_t character, KrRunList* object,
                               int32_t charIndex, int32_t* minX, int32_t* maxY, int32_t mark) {
  (void)reserved;
  // A no-break space goes into the collected text as a line feed.
  if (text) text->append(character == 0x00A0 ? uint16_t{0x000A} : character);
  KrRunList* textObject = object;
  if (mark && textObject && charIndex >= 0) {
    // The object's character index runs across its runs.
    int32_t start = 0;
    for (int32_t r = 0; r < textObject->runCount(); ++r) {
      const KrTextRun* run = textObject->runAt(r);
      const int32_t len = run ? run->unitCount() : 0;
      // With runs of 5 and 3 characters, index 6 falls in the second run at position 1. The mark
      // is written only if the run's mark array reaches that far, since it may be shorter than the
      // text.
      if (charIndex < start + len) {
        KrTextRun* extra = textObject->runAt(r);
        const int32_t at = charIndex - start;
        if (extra && at < static_cast<int32_t>(extra->marks.count())) {
          *extra->marks.elementAt(static_cast<uint32_t>(at)) = kTextMarkCurrent;
        }
        break;
      }
      start += len;
    }
    ViewerTextZoomSettings* s = ViewerGetTextZoomSettings();
    // -1 means no first mark yet. Later marks leave the entry alone, so it keeps the first marked
    // position until it is reset.
    if (s->nFirstMark[0] == -1) {
      s->nFirstMark[0] = objectIndex;
      s->nFirstMark[1] = 0;
      s->nFirstMark[2] = charIndex;
    }
  }
  if (object && view) {
    const bool alt = (view->m_wFlags & kDocViewAltMode) != 0;
    const int32_t x = KrLogToPixel(object->left(alt), view->m_nResX, view->m_nZoom);
    const int32_t y = KrLogToPixel(object->top(alt), view->m_nResY, view->m_nZoom);
    // -1 stands for not set yet, so callers start both values at -1. Over several calls they
    // gather the leftmost x and the greatest y in pixels.
    if (minX && (*minX == -1 || x < *minX)) *minX = x;
    if (maxY && (*maxY == -1 || y > *maxY)) *maxY = y;
  }
  // Packs the object index into the upper 16 bits and the character index into the lower: object
  // 3, character 7 gives 0x00030007. Only the low 16 bits of the character index survive.
  return static_cast<int32_t>((static_cast<uint32_t>(objectIndex) << 16) |
                              (static_cast<uint32_t>(charIndex) & 0xFFFFu));
}

namespace {

// Adds the boxes of the object's current-hit characters to `bounds`.
void AddHitBoxes(KrRunList* text, KrRect* bounds) {
  for (int32_t r = 0; text && r < text->runCount(); ++r) {
    const KrTextRun* e = text->runAt(r);
    if (e == nullptr) continue;
    // Marks and boxes are separate arrays and may differ in length, so only characters that have
    // both are considered.
    const uint32_t n = std::min(e->marks.count(), e->charBoxes.count());
    for (uint32_t i = 0; i < n; ++i) {
      if (*e->marks.elementAt(i) != kTextMarkCurrent) continue;
      const KrCharBox& c = *e->charBoxes.elementAt(i);
      const KrRect box(c.left, c.top, c.right, c.bottom);
      if (bounds->isEmpty()) {
        *bounds = box;
      } else {
        bounds->extend(box);
      }
    }
  }
}

// Looks at the marks alone, so it can be asked before a layout has produced any boxes.
bool HasCurrentHit(const KrRunList* text) {
  for (int32_t r = 0; r < text->runCount(); ++r) {
    const KrTextRun* e = text->runAt(r);
    if (e == nullptr) continue;
    for (uint32_t i = 0; i < e->marks.count(); ++i) {
      if (*e->marks.elementAt(i) == kTextMarkCurrent) return true;
    }
  }
  return false;
}

}  // namespace

// Unites the current-hit boxes of all text objects in the list, in twips. Objects without a
// current hit are passed over and cost no layout. False means there is no such box, or no memory
// for the scratch view.
bool ViewerCurrentHitBounds(KrDocView* view, KrObjectList* list, KrRect* bounds) {
  if (view == nullptr || list == nullptr || bounds == nullptr) return false;
  *bounds = KrRect();
  void* block = nullptr;
  for (int32_t i = 0; i < list->count(); ++i) {
    KrDrawRecord* item = list->itemAt(i);
    if (item == nullptr || item->typeId() != KrRunList::kType) continue;
    auto* text = static_cast<KrRunList*>(item);
    if (!HasCurrentHit(text)) continue;
    // The boxes are laid out on a scratch copy, so the view's own state
    // (painter, fonts, decoration continuation) stays as it was.
    if (block == nullptr) {
      // One scratch view, made when first needed, serves all objects. It shares the view's
      // pointers, so at the end only its block is freed; tearing it down would release what the
      // real view still uses.
      block = KrMalloc(static_cast<int32_t>(sizeof(KrDocView)));
      if (block == nullptr) return false;
      ViewerCopyView(static_cast<KrDocView*>(block), view, 0);
    }
    auto* scratch = static_cast<KrDocView*>(block);
    // Runs read from a file carry no boxes until a layout gives them room.
    for (int32_t r = 0; r < text->runCount(); ++r) {
      if (KrTextRun* run = text->runAt(r)) run->syncArrays();
    }
    // A reflowed page's line has its boxes where the reflow placed it.
    if (!KrIsReflowView(view) || !ViewerLayoutReflowedBoxes(view, text)) {
      LayoutTextObjectBoxes(scratch, scratch->m_pPainter, text, list, KrPoint(0, 0), 0);
    }
    AddHitBoxes(text, bounds);
  }
  KrFree(block);
  return !bounds->isEmpty();
}

namespace {

// The scroll origin along one axis that centres a hit of `size` pixels at
// `at` on a screen of `screen` pixels over a page of `page` pixels: the
// page's end when the hit lies in its last half screen; 0 for a page that
// fits; never negative.
int32_t CentreOn(int32_t at, int32_t size, int32_t screen, int32_t page) {
  if (page <= screen) return 0;
  // For a screen of 800, a page of 2000 and a hit 20 high: at 1000 the origin is 1000 - 390 = 610,
  // at 1700 it is the page's end, 1200, and at 100 the result of -290 becomes 0.
  const int32_t origin = at >= page - screen / 2 ? page - screen : at - (screen - size) / 2;
  return std::max(origin, 0);
}

}  // namespace

void ViewerScrollToFoundText(KrDocView* view) {
  if (!view || KrGetFileFormat() == 10) return;
  const int32_t W = KrGetRotatedScreenWidth(view->m_nRotation);
  const int32_t H = KrGetRotatedScreenHeight(view->m_nRotation);
  const int32_t pw = ViewerGetPageWidth(view, view->m_nZoom, 0);
  const int32_t ph = ViewerGetPageHeight(view, view->m_nZoom, 0);
  KrRect hit;
  if (!ViewerCurrentHitBounds(view, static_cast<KrObjectList*>(view->m_pPageRecord), &hit)) {
    // Nothing found on the page: only a page that fits goes to its top.
    if (ph <= H) view->m_nScrollY = 0;
    return;
  }
  const auto px = [view](int32_t twips, bool vertical) {
    return ViewerRecordTwipsToPx(twips, vertical ? view->m_nResY : view->m_nResX, view->m_nZoom);
  };
  const int32_t top = px(hit.top, true), left = px(hit.left, false);
  view->m_nScrollY = CentreOn(top, px(hit.bottom, true) - top, H, ph);
  view->m_nScrollX = CentreOn(left, px(hit.right, false) - left, W, pw);
}

// Moves the view only vertically. A page that fits goes to its top without looking for a hit; on a
// longer page with no hit the scroll position is left as it is.
void ViewerScrollToFoundLine(KrDocView* view) {
  if (!view) return;
  const int32_t H = KrGetRotatedScreenHeight(view->m_nRotation);
  const int32_t ph = ViewerGetPageHeight(view, view->m_nZoom, 0);
  if (ph <= H) {
    view->m_nScrollY = 0;
    return;
  }
  KrRect hit;
  if (!ViewerCurrentHitBounds(view, static_cast<KrObjectList*>(view->m_pPageRecord), &hit)) return;
  // The hit's line in the middle of the screen; a line within one line
  // height of the page's top shows from the top.
  const int32_t lineHeight = hit.bottom - hit.top;
  const int32_t top = hit.top < lineHeight ? 5 : hit.top;
  const int32_t y = ViewerRecordTwipsToPx(top, view->m_nResY, view->m_nZoom);
  // For a screen of 800 and a page of 2000, a line at 1000 gives 600, one at 1700 gives the page's
  // end, 1200, and one at 100 gives 0.
  view->m_nScrollY = std::max(y < ph - H / 2 ? y - H / 2 : ph - H, 0);
}

// Operation 3 marks the text at a screen point; other operations are stored as the mark mode and
// applied to the current page record. Returns 1 when something was marked and 0 otherwise.
int32_t ViewerMarkRecordText(KrDocView* view, int32_t operation, int32_t argument, int32_t x,
                             int32_t y) {
  if (view == nullptr) return 0;
  if (operation == 3) {
    int32_t page = 0, px = x, py = y;
    // The point goes in as screen pixels and is replaced in place by its position on the page
    // found, which is what the object test below compares with.
    void* record = ViewerScreenToPage(view, &page, &px, &py, 0);
    auto* list = static_cast<KrObjectList*>(record);
    if (list == nullptr) return 0;
    const bool alt = (view->m_wFlags & kDocViewAltMode) != 0;
    KrRunList* hit = nullptr;
    for (int32_t i = 0; i < list->count() && hit == nullptr; ++i) {
      KrDrawRecord* item = list->itemAt(i);
      if (item->typeId() != KrRunList::kType) continue;
      const int32_t l = item->left(alt), b = item->top(alt);
      // The object's top() value serves as the lower edge here, and the height extends upwards
      // from it. All four edges count as inside, and the first object that contains the point is
      // taken.
      const int32_t r = l + item->width(alt), t = b - item->height(alt);
      if (px >= l && px <= r && py >= t && py <= b) hit = static_cast<KrRunList*>(item);
    }
    if (hit == nullptr) return 0;
    // The boxes are laid out on a scratch copy, so the view's own state
    // (painter, fonts, decoration continuation) stays as it was.
    void* block = KrMalloc(static_cast<int32_t>(sizeof(KrDocView)));
    if (block == nullptr) return 0;
    auto* scratch = static_cast<KrDocView*>(block);
    ViewerCopyView(scratch, view, 0);
    // The boxes are stored in the object's runs, not in the scratch view, so they are still there
    // for AddHitBoxes after the scratch block is freed.
    LayoutTextObjectBoxes(scratch, scratch->m_pPainter, hit, list, KrPoint(0, 0), 0);
    KrFree(block);
    if (!ViewerRecordMarkAtPoint(view, record, hit, px, py)) return 0;
    ViewerResetPageState(view, 0);
    KrRect bounds;
    AddHitBoxes(hit, &bounds);
    view->m_rcTextMark = bounds;
    return 1;
  }
  if (view->m_pPageRecord == nullptr || view->m_wDocKind == 16) return 0;
  ViewerTextZoomSettings* s = ViewerGetTextZoomSettings();
  const uint8_t before = s->nTextMarkMode;
  s->nTextMarkMode = static_cast<uint8_t>(operation);
  // Switching from mode 0 to operation 1 passes 3 in place of the caller's argument. The earlier
  // mode therefore has to be read before the new one is stored.
  const int32_t mode = before == 0 && operation == 1 ? 3 : argument;
  if (!ViewerRecordMarkText(view, mode)) return 0;
  view->m_nLayoutMode = 1;
  // The zoom is raised to at least 10000 before scrolling, because the scroll functions convert
  // the hit's position with the zoom then in force.
  if (view->m_nZoom < 10000) {
    view->m_nZoom = 10000;
    if (view->m_wFlags & kDocViewAltMode) ViewerRelayoutTextObjects(view);
  }
  // A workbook page's marked cell is brought into view by its grid window,
  // as a search hit there is.
  if (!ViewerGridScrollToSelection(view)) ViewerScrollToFoundText(view);
  ViewerResetPageState(view, 1);
  return 1;
}

// Does nothing in mark mode 0. As the mode is already non-zero, ViewerMarkRecordText passes the
// arguments 1 and then 0 through unchanged instead of replacing the first with 3.
void ViewerRefreshRecordMarks(KrDocView* view) {
  if (view == nullptr || ViewerGetTextZoomSettings()->nTextMarkMode == 0) return;
  ViewerMarkRecordText(view, 1, 1, 0, 0);
  ViewerMarkRecordText(view, 1, 0, 0, 0);
}

// Each table is a flat array of inclusive low and high pairs, so it holds twice as many numbers as
// its pair count; a null table is skipped. The first table wins: with a = {1, 3} and b = {2, 5}, 3
// gives 1, 5 gives 2 and 6 gives 0.
int32_t ViewerValueInRanges(int32_t value, const int32_t* a, int32_t aPairs, const int32_t* b,
                            int32_t bPairs) {
  for (int32_t i = 0; a && i < aPairs; ++i) {
    if (value >= a[2 * i] && value <= a[2 * i + 1]) return 1;
  }
  for (int32_t i = 0; b && i < bPairs; ++i) {
    if (value >= b[2 * i] && value <= b[2 * i + 1]) return 2;
  }
  return 0;
}

// Print jobs exist only for the two sheet formats and only outside the alternate mode. Starting
// and fetching a job use the same test, so both return null under the same conditions.
void* ViewerSheetPrintJobStart(KrDocView* view, int32_t a, int32_t b) {
  if (view == nullptr || !IsSheetFormat() || (view->m_wFlags & kDocViewAltMode)) return nullptr;
  return SheetPrintJobStart(view, a, b);
}

void* ViewerGetSheetPrintJob(KrDocView* view) {
  if (view == nullptr || !IsSheetFormat() || (view->m_wFlags & kDocViewAltMode)) return nullptr;
  return SheetGetPrintJob(view);
}

int8_t ViewerGetKeepZoomFlag() { return static_cast<int8_t>(ViewerGetProperties()->bKeepZoom); }

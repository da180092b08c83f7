// Highlighter strokes on the page-record views: each stroke (event 71) is a
// horizontal segment in screen pixels that becomes a mark of the page under
// it, kept in the view's mark list once and reported to the host in twips.
//
// The mark list is one engine-heap block: a count, a capacity and seven
// 32-bit words a mark (id, page, 0, left, right, top, bottom; twips from
// the page's top-left corner, pixels for preview marks).
#include <cstring>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/services/KrUnits.h"
#include "viewer/screen/zoom/ContinuousLayout.h"
#include "viewer/screen/zoom/ContinuousNeeds.h"
#include "viewer/state/KrDocView.h"
#include "viewer/host/KrHostMessagePosters.h"
#include "viewer/state/KrViewEntryNeeds.h"
#include "viewer/screen/extent/RecordNeeds.h"
#include "viewer/screen/cache/TilesNeeds.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/cache/ViewerProperties.h"
#include "viewer/screen/zoom/ViewerViewGeometry.h"

namespace {

constexpr int32_t kMarkWords = 7;
// A view keeps at most this many marks; further strokes are not added.
constexpr int32_t kMaxMarks = 4096;

struct MarkList {
  int32_t count;
  int32_t capacity;
  int32_t words[1];  // count x kMarkWords
};

MarkList* ListOf(KrDocView* view) { return static_cast<MarkList*>(view->m_pMarks); }

size_t BlockSize(int32_t capacity) {
  return offsetof(MarkList, words) + sizeof(int32_t) * static_cast<size_t>(kMarkWords) * capacity;
}

// Appends one record, growing the block; false when the list is full or
// the heap has no room (the list stays as it was).
bool AppendMark(KrDocView* view, const int32_t record[kMarkWords]) {
  MarkList* list = ListOf(view);
  if (list == nullptr || list->count == list->capacity) {
    const int32_t count = list != nullptr ? list->count : 0;
    const int32_t capacity = count == 0 ? 16 : count * 2;
    if (capacity > kMaxMarks) return false;
    auto* grown = static_cast<MarkList*>(KrMallocOrNull(static_cast<int32_t>(BlockSize(capacity))));
    if (grown == nullptr) return false;
    grown->count = count;
    grown->capacity = capacity;
    if (list != nullptr) {
      std::memcpy(grown->words, list->words, sizeof(int32_t) * kMarkWords * static_cast<size_t>(count));
      KrFree(list);
    }
    view->m_pMarks = grown;
    list = grown;
  }
  std::memcpy(list->words + kMarkWords * list->count, record, sizeof(int32_t) * kMarkWords);
  ++list->count;
  return true;
}

const int32_t* MarkRecord(const MarkList* list, int32_t i) { return list->words + kMarkWords * i; }

}  // namespace

void ViewerFreeMarks(KrDocView* view) {
  if (view == nullptr || view->m_pMarks == nullptr) return;
  KrFree(view->m_pMarks);
  view->m_pMarks = nullptr;
}

bool ViewerAddMarkSegment(KrDocView* view, int32_t flags, int32_t x1, int32_t y, int32_t x2,
                          const int32_t style[3], KrEventProcessFn callback) {
  if (view == nullptr || view->m_pDocModel == nullptr || view->m_pPageRecord == nullptr) return false;
  const bool preview = (flags & 0xF0) == 0x10;
  const bool result = (flags & 0xF00) != 0x100;
  ViewerProperties* props = ViewerGetProperties();
  for (int i = 0; i < 3; ++i) props->nMarkStyle[i] = style[i];

  int32_t page = 0;
  KrPoint origin(0, 0);
  if (ViewerLayoutMode(view) == 1) {
    KrRect rect;
    void* record = nullptr;
    page = ViewerLayoutPageAt(view, x1, y, &rect, &record);
    if (page == 0) return false;
    // A page of the strip not loaded yet gets its objects first.
    if (record == nullptr && view->m_pLayout != nullptr) {
      void* loaded = nullptr;
      if (KrLoadPage(view, page, &loaded, nullptr) && loaded != nullptr) view->m_pLayout->setPageRecord(loaded, page);
    }
    origin = KrPoint(rect.left, rect.top);
  } else {
    page = view->m_nCurPage;
    const KrPoint extent = ViewerGetPageExtent(view, view->m_nZoom, page);
    origin = KrPoint(-view->m_nScrollX, -view->m_nScrollY);
    KrEngineContext* ctx = KrGetContext();
    const int32_t sw = ctx != nullptr ? ctx->m_nCurScreenWidth : 0;
    const int32_t sh = ctx != nullptr ? ctx->m_nCurScreenHeight : 0;
    const KrPoint centre = ViewerPageCentringOffset(ctx, extent.x, extent.y, sw, sh);
    if (extent.x < sw) origin.x = centre.x;
    if (extent.y < sh) origin.y = centre.y;
  }

  const int32_t lo = x1 < x2 ? x1 : x2;
  const int32_t hi = x1 < x2 ? x2 : x1;
  int32_t left = lo, right = hi, top = y;
  if (!preview) {
    left = KrPixelToLog(lo - origin.x, view->m_nResX, view->m_nZoom);
    right = KrPixelToLog(hi - origin.x, view->m_nResX, view->m_nZoom);
    top = KrPixelToLog(y - origin.y, view->m_nResY, view->m_nZoom);
  }
  if (const MarkList* list = ListOf(view)) {
    for (int32_t i = 0; i < list->count; ++i) {
      const int32_t* m = MarkRecord(list, i);
      if (m[1] == page && m[3] == left && m[4] == right && m[5] == top && m[5] == m[6]) return false;
    }
  }
  const int32_t record[kMarkWords] = {view->m_nNextMarkId, page, 0, left, right, top, top};
  if (!AppendMark(view, record)) return false;
  ++view->m_nNextMarkId;
  if (!preview) {
    int32_t notice[4] = {left, top, right, top};
    PostEngineCall(71, 50, 0, callback, notice);
  }
  return result;
}

uint8_t ViewerRunPointRequest(KrDocView* document, const int32_t values[8], KrEventProcessFn callback) {
  if (document == nullptr || values == nullptr) return 0;
  return ViewerAddMarkSegment(document, values[0], values[1], values[2], values[3], values + 4, callback) ? 1 : 0;
}

// The mark lines are drawn in the style of the last stroke: its three
// values are the pen's mode word (1 dashed), the pen colour and the fill
// colour.
void ViewerGetMarkingStyle(int32_t* mode, uint32_t* penColor, uint32_t* fillColor) {
  const ViewerProperties* props = ViewerGetProperties();
  if (mode != nullptr) *mode = props->nMarkStyle[0];
  if (penColor != nullptr) *penColor = static_cast<uint32_t>(props->nMarkStyle[1]);
  if (fillColor != nullptr) *fillColor = static_cast<uint32_t>(props->nMarkStyle[2]);
}

int32_t ViewerMarkCount(KrDocView* view, int32_t page) {
  const MarkList* list = view != nullptr ? ListOf(view) : nullptr;
  if (list == nullptr) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < list->count; ++i) n += MarkRecord(list, i)[1] == page ? 1 : 0;
  return n;
}

bool ViewerMarkAt(KrDocView* view, int32_t page, int32_t index, KrRect* rect) {
  const MarkList* list = view != nullptr ? ListOf(view) : nullptr;
  if (list == nullptr || rect == nullptr || index < 0) return false;
  for (int32_t i = 0; i < list->count; ++i) {
    const int32_t* m = MarkRecord(list, i);
    if (m[1] != page) continue;
    if (index-- == 0) {
      *rect = KrRect(m[3], m[5], m[4], m[6]);
      return true;
    }
  }
  return false;
}

// The hyperlink tap on a record page: the link area under the point and
// the target it leaves in the view.
#include <climits>
#include <cstdint>

#include "common/text/KrCodePage.h"
#include "common/context/KrHeap.h"
#include "kwp/records/KrDrawRecords.h"
#include "kwp/records/KrObjectList.h"
#include "viewer/screen/extent/ViewerExtent.h"
#include "viewer/screen/records/ViewerViewServices.h"
#include "viewer/state/KrDocView.h"

// Drops the stored target and puts the view back to having no link, index -1. The pointer is
// cleared after the free, so a second call frees nothing; the hit test relies on this and calls it
// before it stores a new target.
void ViewerForgetHyperlink(KrDocView* view) {
  if (view == nullptr) return;
  if (view->m_pLinkTarget != nullptr) KrFree(view->m_pLinkTarget);
  view->m_pLinkTarget = nullptr;
  view->m_nLinkTargetLength = 0;
  view->m_nLastLink = -1;
}

int32_t ViewerHyperlinkHitTest(KrDocView* view, int32_t x, int32_t y, int32_t, int32_t, int32_t,
                               int32_t) {
  if (view == nullptr) return 0;
  if (view->m_pDocModel == nullptr || view->m_pPageRecord == nullptr) {
    ViewerForgetHyperlink(view);
    return 0;
  }
  int32_t page = 0, px = x, py = y;
  // When the point leads to no page, the page record of the view is searched instead.
  const auto* list = static_cast<const KrObjectList*>(ViewerScreenToPage(view, &page, &px, &py, 0));
  if (list == nullptr) list = static_cast<const KrObjectList*>(view->m_pPageRecord);
  const KrTextBoxRecord* hit = nullptr;
  int32_t index = -1;
  for (int32_t i = 0; i < list->count() && hit == nullptr; ++i) {
    const KrDrawRecord* item = list->itemAt(i);
    if (item == nullptr || item->typeId() != kViewerLinkObjectKind) continue;
    // The edges are summed in 64 bits because x + w can pass the int32_t range. The right and
    // bottom edges lie outside the area: x 100 with w 50 takes 100 to 149.
    const int64_t right = int64_t{item->x} + item->w;
    const int64_t bottom = int64_t{item->y} + item->h;
    if (px >= item->x && px < right && py >= item->y && py < bottom) {
      hit = static_cast<const KrTextBoxRecord*>(item);
      index = i;
    }
  }
  // The old target goes even when nothing was hit, so a tap beside a link leaves none behind.
  ViewerForgetHyperlink(view);
  if (hit == nullptr) return 0;
  // The target as UTF-8: at most three bytes a unit, and the terminator.
  const int32_t units = hit->text.length();
  const int64_t room = int64_t{units} * 3 + 1;
  if (room > INT32_MAX) return 0;
  auto* target = static_cast<char*>(KrMalloc(static_cast<int32_t>(room)));
  if (target == nullptr) return 0;
  int32_t length = 0;
  if (units > 0) {
    length = KrWideCharToMultiByte(kKrCodePageUtf8, reinterpret_cast<const uint16_t*>(hit->text.unicode()), units,
                                   target, static_cast<int32_t>(room) - 1);
    // A failed conversion leaves an empty target, and the tap still counts as a hit.
    if (length < 0) length = 0;
  }
  target[length] = 0;
  view->m_pLinkTarget = target;
  view->m_nLinkTargetLength = length;
  view->m_nLastLink = index;
  return 1;
}

#include "viewer/screen/zoom/PageEntry.h"

#include "common/context/KrHeap.h"
#include "kwp/records/KrObjectList.h"
#include "viewer/screen/extent/RecordNeeds.h"
#include "viewer/screen/zoom/ContinuousGeometry_p.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/cache/TilePaintRequest.h"

PageEntry::~PageEntry() { freeRecord(owner); }

void PageEntry::freeRecord(KrDocView* view) {
  if (record == nullptr) return;
  if (view != nullptr && view->m_pPageRecord == record) view->m_pPageRecord = nullptr;
  // A record document's page records belong to their entries; a view
  // without its own model (word processor, slides) borrows its pages from
  // the document, which frees them itself.
  if (view == nullptr || view->m_pDocModel != nullptr) delete static_cast<KrObjectList*>(record);
  record = nullptr;
}

void PageEntry::resetRecordMarks(KrDocView* view) {
  if (record != nullptr) ViewerResetRecordMarks(view, record);
}

bool PageEntry::isRenderedWithin(const KrRect& rect) const {
  const KrRect cut = continuous::Intersect(pageRect, rect);
  if (continuous::IsEmpty(cut)) return true;
  return TileGridIsRenderedWithin(
      &grid, continuous::Offset(cut, -int64_t{pageRect.left}, -int64_t{pageRect.top}));
}

// Bookkeeping of the screen strips a scroll uncovers: the refresh moves the
// screen image and repaints only these strips (or the region of both).
#include <algorithm>

#include "graphics/fills/KrRegion.h"
#include "kwp/model/document/KwpDoc.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/PaintKwp_p.h"

using namespace paintkwp;

KrRect* ScrollStripRect_KWP(KrRect* out, int32_t dx, int32_t dy) {
  if (out == nullptr) return nullptr;
  const int32_t w = ScreenW();
  const int32_t h = ScreenH();
  // 64-bit so that a scroll by INT32_MIN still gives a strip inside the screen.
  if (dx == 0) {
    if (dy >= 1) {
      *out = KrRect(0, Sat32(std::max<int64_t>(static_cast<int64_t>(h) - dy - 1, 0)), w, h);
    } else {
      *out = KrRect(0, 0, w, Sat32(std::min<int64_t>(1 - static_cast<int64_t>(dy), h)));
    }
  } else if (dy == 0) {
    if (dx > 0) {
      *out = KrRect(Sat32(std::max<int64_t>(static_cast<int64_t>(w) - dx - 1, 0)), 0, w, h);
    } else {
      *out = KrRect(0, 0, Sat32(std::min<int64_t>(1 - static_cast<int64_t>(dx), w)), h);
    }
  } else {
    *out = KrRect(0, 0, w, h);
  }
  return out;
}

void RecordScrollStrips_KWP(int32_t dx, int32_t dy) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr) return;
  if (dy != 0) {
    ScrollStripRect_KWP(&doc->m_clip1, 0, dy);
    SetStrip1Valid(doc, true);
  }
  if (dx != 0) {
    ScrollStripRect_KWP(&doc->m_clip2, dx, 0);
    SetStrip2Valid(doc, true);
  }
}

void ScrollInvalidate_KWP(int32_t dx, int32_t dy) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || (dx == 0 && dy == 0)) return;
  SetRedrawAll(doc, false);
  RecordScrollStrips_KWP(dx, dy);
  if (dx == 0) {
    doc->requestRedraw(&doc->m_clip1, false);
  } else if (dy == 0) {
    doc->requestRedraw(&doc->m_clip2, false);
  }
}

// The document model never frees a region it holds, so the refresh lends
// one of its own for the duration of the call (m_pClipRegion is null
// otherwise) and nothing is created here.
void ScrollRegion_KWP(int32_t first, int32_t second) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || doc->m_pClipRegion == nullptr) return;
  KrRegion* region = static_cast<KrRegion*>(doc->m_pClipRegion);
  region->clear();
  region->setSize(ScreenW(), ScreenH());
  if (first != 0 && Strip1Valid(doc)) {
    const KrRect& r = doc->m_clip1;
    region->addRect(r.left, r.top, r.right, r.bottom, KrRegion::kUnion);
  }
  if (second != 0 && Strip2Valid(doc)) {
    const KrRect& r = doc->m_clip2;
    region->addRect(r.left, r.top, r.right, r.bottom, KrRegion::kUnion);
  }
}

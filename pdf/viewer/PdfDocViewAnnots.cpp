// The controller's walk through the annotation entries of the document
// (first, next, previous, by index), their rectangles and the entry under a
// view point. The walk covers the kinds the viewer shows, links left out.
#include <cmath>
#include <cstring>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "pdf/annot/PdfAnnot.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/viewer/PdfAnnotEditor.h"
#include "pdf/viewer/PdfAnnotStore.h"
#include "pdf/viewer/PdfDocBackend.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfNoteIcon.h"

namespace {

// The shown entries of one page, as a block the holder frees.
class PageEntries {
 public:
  // The third argument, false, leaves link entries out, and every index in the walk counts
  // positions in this filtered list. A missing backend or store returns early with m_exists still
  // false. The list is initialised before that return because the destructor clears it in every
  // case.
  PageEntries(PdfDocBackend* backend, int32_t page) {
    PdfValueArray::init(&m_list, kPdfValueView);
    PdfAnnotStore* store = backend != nullptr ? backend->annotStore() : nullptr;
    if (store == nullptr) return;
    KIB_TRY(KrGetContext()) { m_exists = store->getPageAnnots(page, true, false, &m_list); }
    KIB_CATCH(failure) {
      (void)failure;
      m_exists = false;  // a page that cannot be read has no entries
    }
  }
  ~PageEntries() { PdfValueArray::clear(&m_list); }
  PageEntries(const PageEntries&) = delete;
  PageEntries& operator=(const PageEntries&) = delete;

  bool exists() const { return m_exists; }
  // A failed read counts as zero entries whatever the list holds, so loops over count() need no
  // separate check of exists().
  int32_t count() const { return m_exists ? m_list.count : 0; }
  // Any index outside 0 to count() - 1 gives null, which lets the walk probe one past the end to
  // learn that a page is finished.
  const PdfAnnotEntry* at(int32_t i) const {
    return i >= 0 && i < count() ? static_cast<PdfAnnotEntry* const*>(m_list.data)[i] : nullptr;
  }

 private:
  PdfValueArray m_list;
  bool m_exists = false;
};

// Whether the segment (x0, y0)-(x1, y1) meets the rectangle (clipping of
// the segment's parameter range against each side).
bool SegmentMeetsRect(float x0, float y0, float x1, float y1, const PdfAnnotRect& r) {
  double t0 = 0.0, t1 = 1.0;
  const double dx = double(x1) - x0, dy = double(y1) - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {double(x0) - r.left, double(r.right) - x0, double(y0) - r.top,
                       double(r.bottom) - y0};
  for (int k = 0; k < 4; ++k) {
    // The segment runs parallel to this side, so it is either wholly outside it (q below zero) or
    // not limited by it. Skipping also avoids dividing by zero. A segment of zero length takes
    // this branch four times and becomes a point-in-rectangle test.
    if (p[k] == 0.0) {
      if (q[k] < 0.0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0.0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
  }
  return true;
}

// Even-odd test of a point against the closed path through `pts`.
bool InsideClosedPath(const PdfAnnotPoint* pts, int32_t n, float x, float y) {
  bool inside = false;
  // j trails i by one and starts at the last point, so the edge that closes the path is tested
  // too.
  for (int32_t i = 0, j = n - 1; i < n; j = i++) {
    // One end must lie above y and the other not, so a vertex at exactly y is not counted twice.
    // Edges with equal y values never reach the division below.
    if ((pts[i].y > y) != (pts[j].y > y) &&
        x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x) {
      inside = !inside;
    }
  }
  return inside;
}

bool IsShape(int32_t kind) {
  switch (kind) {
    case kPdfAnnotInk:
    case kPdfAnnotCircle:
    case kPdfAnnotSquare:
    case kPdfAnnotLine:
    case kPdfAnnotPolygon:
    case kPdfAnnotPolyLine:
      return true;
    default:
      return false;
  }
}

// Whether a tap at (x, y) in page units touches `e`; a note the viewer
// draws is hit on its icon, `iconSide` page units square.
bool EntryHit(const PdfAnnotEntry* e, float x, float y, float iconSide) {
  const float radius = PdfDocView::kStrokeHitRadius;
  if (IsShape(e->kind())) {
    // The touch area is a square around the point, so a thin stroke can be hit from up to the
    // radius away on either axis.
    const PdfAnnotRect area = {x - radius, y - radius, x + radius, y + radius};
    for (int32_t i = 0; i < e->pathCount(); ++i) {
      int32_t n = 0;
      const PdfAnnotPoint* p = e->pathAt(i, &n);
      if (n == 0) continue;
      // Fewer than three points enclose nothing, so such paths rely on the segment test alone.
      if (n >= 3 && InsideClosedPath(p, n, x, y)) return true;
      for (int32_t k = 0; k < n; ++k) {
        const PdfAnnotPoint& a = p[k];
        // The index wraps to the first point. With a single point both ends are the same, and the
        // test asks whether that dot lies in the touch area.
        const PdfAnnotPoint& b = p[(k + 1) % n];
        if (SegmentMeetsRect(a.x, a.y, b.x, b.y, area)) return true;
      }
    }
    // A shape with no path hit, or with no paths at all, can still be hit by its first rectangle,
    // widened by twice the border width. A border of 3 adds 6 units on each side.
    const PdfAnnotRect* r = e->rectAt(0);
    if (r == nullptr) return false;
    const float grow = 2.0f * float(e->borderWidth());
    return x >= r->left - grow && x <= r->right + grow && y >= r->top - grow &&
           y <= r->bottom + grow;
  }
  if (e->kind() == kPdfAnnotText) {
    const PdfAnnotRect* r = e->rectAt(0);
    if (r == nullptr) return false;
    if (e->hasAppearance()) return x >= r->left && x <= r->right && y >= r->top && y <= r->bottom;
    // The icon hangs from the rectangle's top left corner, and the rectangle's own right and
    // bottom are not consulted.
    return x >= r->left && x <= r->left + iconSide && y >= r->top && y <= r->top + iconSide;
  }
  // Markups and the rest: only those with a colour.
  if (e->color() <= 0xFFFFFFu) return false;
  for (int32_t i = 0; i < e->rectCount(); ++i) {
    const PdfAnnotRect* r = e->rectAt(i);
    if (x >= r->left && x <= r->right && y >= r->top && y <= r->bottom) return true;
  }
  return false;
}

}  // namespace

// Zeroing first means a null entry leaves valid at 0. The info keeps the bare entry pointer, and
// callers read it after the page list has been cleared, so the entry must not depend on that list
// for its lifetime.
void PdfDocView::fillAnnotInfo(PdfAnnotInfo* out, const PdfAnnotEntry* e, int32_t index) {
  if (out == nullptr) return;
  std::memset(out, 0, sizeof *out);
  if (e == nullptr) return;
  out->page = e->page();
  out->index = index;
  out->geometryKind = e->geometryKind();
  if (const PdfAnnotRect* r = e->rectAt(0)) out->rect = *r;
  out->entry = e;
  out->valid = 1;
  // Attribute 0 is the icon for a text note. For other kinds it goes to words[3] instead, and the
  // icon stays 0.
  out->icon = e->kind() == kPdfAnnotText ? e->attribute(0) : 0;
  out->state = 0;
  out->color = e->color();
  out->interiorColor = uint32_t(e->attribute(2));
  out->kind = e->kind();
  out->opacity = e->opacity();
  out->words[0] = e->attribute(1);
  out->words[1] = e->borderWidth();
  out->words[2] = e->creationTime();
  out->words[3] = e->kind() == kPdfAnnotText ? 0 : e->attribute(0);
}

// Pages count from 1 and entries from 0. On false, out is left untouched, so callers must check
// the result before reading it.
bool PdfDocView::annotAt(int32_t page, int32_t index, PdfAnnotInfo* out) {
  if (page < 1 || page > getPageCount()) return false;
  PageEntries entries(backend(), page);
  const PdfAnnotEntry* e = entries.at(index);
  if (e == nullptr) return false;
  fillAnnotInfo(out, e, index);
  return true;
}

bool PdfDocView::annotRect(int32_t page, int32_t index, float out[4]) {
  PdfAnnotInfo info;
  if (out == nullptr || !annotAt(page, index, &info)) return false;
  out[0] = info.rect.left, out[1] = info.rect.top;
  out[2] = info.rect.right, out[3] = info.rect.bottom;
  return true;
}

bool PdfDocView::firstAnnotFrom(int32_t page, int32_t index, PdfAnnotInfo* out) {
  if (page < 1 || index < 0) return false;
  const int32_t count = getPageCount();
  for (int32_t p = page; p <= count; ++p) {
    if (m_host != nullptr && m_host->isAborted()) return false;
    // The index applies to the starting page only. Starting at page 2, index 5, when page 2 has
    // three entries, the search goes on with entry 0 of page 3.
    const int32_t wanted = p == page ? index : 0;
    if (annotAt(p, wanted, out)) return true;
  }
  return false;
}

bool PdfDocView::lastAnnotBefore(int32_t page, int32_t index, PdfAnnotInfo* out) {
  if (page > getPageCount()) page = getPageCount();
  for (int32_t p = page; p >= 1; --p) {
    if (m_host != nullptr && m_host->isAborted()) return false;
    PageEntries entries(backend(), p);
    const int32_t n = entries.count();
    if (n == 0) continue;
    // An index of -1 asks for the last entry of the nearest page, going back, that has any. If
    // page 5 is empty and page 4 has three entries, the answer is page 4, index 2.
    if (index == -1) {
      fillAnnotInfo(out, entries.at(n - 1), n - 1);
      return true;
    }
    if (n > index && index >= 0) {
      fillAnnotInfo(out, entries.at(index), index);
      return true;
    }
  }
  return false;
}

bool PdfDocView::nextAnnot(int32_t page, int32_t index, PdfAnnotInfo* out) {
  if (page < 1 || page > getPageCount()) return false;
  // An index of -1 gives the page's first entry. When index + 1 is past the end, the probe fails
  // and the search moves to later pages.
  if (annotAt(page, index + 1, out)) return true;
  return page < getPageCount() && firstAnnotFrom(page + 1, 0, out);
}

bool PdfDocView::previousAnnot(int32_t page, int32_t index, PdfAnnotInfo* out) {
  if (page < 1 || page > getPageCount()) return false;
  if (index > 0) {
    PageEntries entries(backend(), page);
    if (!entries.exists()) return lastAnnotBefore(page, index - 1, out);
    // With three entries, index 3 yields entry 2, while index 4 yields false without turning to an
    // earlier page.
    if (index - 1 < entries.count()) {
      fillAnnotInfo(out, entries.at(index - 1), index - 1);
      return true;
    }
    return false;
  }
  return page > 1 && lastAnnotBefore(page - 1, -1, out);
}

void PdfDocView::reportAnnotNeighbours(int32_t page, int32_t index) {
  if (m_host == nullptr) return;
  PdfAnnotInfo current, previous, next;
  if (!annotAt(page, index, &current)) return;
  const bool hasPrevious = previousAnnot(page, index, &previous);
  const bool hasNext = nextAnnot(page, index, &next);
  // The host receives pointers to locals of this method, so they are good only during the call. A
  // neighbour that was not found goes as null because its info was never filled.
  m_host->reportAnnotations(&current, hasPrevious ? &previous : nullptr,
                            hasNext ? &next : nullptr);
}

bool PdfDocView::hitTestAnnotations(float x, float y, PdfAnnotInfo* hit, PdfAnnotInfo* previous,
                                    PdfAnnotInfo* next) {
  int32_t page = 0;
  float px = 0, py = 0;
  if (!pagePoint(x, y, &page, &px, &py)) return false;
  PageEntries entries(backend(), page);
  // The icon's side in page units (300 dpi).
  const double resolution =
      m_doc != nullptr && m_doc->layout != nullptr ? m_doc->layout->resolution() : 0;
  // The icon has a fixed pixel size, so its side in page units shrinks as resolution grows: at 150
  // it is twice kSide, at 300 exactly kSide. Without a layout it is 0.
  const float iconSide = resolution > 0 ? float(PdfNoteIcons::kSide * 300.0 / resolution) : 0.0f;
  // The first hit in list order wins. If nothing is hit, none of the three outputs is written.
  for (int32_t i = 0; i < entries.count(); ++i) {
    if (!EntryHit(entries.at(i), px, py, iconSide)) continue;
    fillAnnotInfo(hit, entries.at(i), i);
    PdfAnnotInfo scratch;
    // A failed search leaves its output as it was, so the caller's info is zeroed and its valid
    // field reads 0.
    if (!previousAnnot(page, i, previous != nullptr ? previous : &scratch) && previous != nullptr) {
      std::memset(previous, 0, sizeof *previous);
    }
    if (!nextAnnot(page, i, next != nullptr ? next : &scratch) && next != nullptr) {
      std::memset(next, 0, sizeof *next);
    }
    return true;
  }
  return false;
}

bool PdfDocView::linkAnnotAtPoint(float x, float y, const PdfAnnotEntry** out) {
  if (out != nullptr) *out = nullptr;
  int32_t page = 0;
  float px = 0, py = 0;
  // Only the page number is used from here on. The comparison below is made in view coordinates
  // against converted rectangles.
  if (!pagePoint(x, y, &page, &px, &py)) return false;
  PdfAnnotStore* store = backend() != nullptr ? backend()->annotStore() : nullptr;
  if (store == nullptr) return false;
  PdfValueArray list;
  bool exists = false;
  // Here the third argument is true so that links are in the list, and the loop then skips every
  // other kind. Positions in this list therefore differ from the indices used by the walk.
  KIB_TRY(KrGetContext()) { exists = store->getPageAnnots(page, true, true, &list); }
  KIB_CATCH(failure) {
    (void)failure;
    exists = false;
  }
  const PdfAnnotEntry* found = nullptr;
  auto* const* entries = static_cast<PdfAnnotEntry* const*>(list.data);
  for (int32_t i = 0; exists && found == nullptr && i < list.count; ++i) {
    const PdfAnnotEntry* e = entries[i];
    if (e == nullptr || e->kind() != kPdfAnnotLink || e->color() < 0x1000000u) continue;
    for (int32_t k = 0; k < e->rectCount(); ++k) {
      const PdfAnnotRect* r = e->rectAt(k);
      // The rectangle is rounded outwards before conversion: 10.2 to 19.5 becomes left 10 and
      // width 10, so no part of the link is lost.
      const int32_t left = int32_t(std::floor(r->left)), top = int32_t(std::floor(r->top));
      int32_t v[4];
      pageRectToView(page, left, top, int32_t(std::ceil(r->right)) - left,
                     int32_t(std::ceil(r->bottom)) - top, v);
      if (x >= v[0] && x < v[2] && y >= v[1] && y < v[3]) {
        found = e;
        break;
      }
    }
  }
  PdfValueArray::clear(&list);
  if (out != nullptr) *out = found;
  return found != nullptr;
}

// The selection is recorded before any check, so it holds even without an editor or a store. A
// page below 1 or a negative index leaves the editor with nothing current.
void PdfDocView::selectAnnotation(int32_t page, int32_t index) {
  m_selectedAnnot[0] = page;
  m_selectedAnnot[1] = index;
  // A new selection drops the handles shown for the old one, except those
  // of a text selection or search hit.
  clearHandleRecords();
  // The editor takes the annotation when it is of a kind it edits.
  if (m_editor == nullptr) return;
  // Dropping comes before the lookup, so the editor does not keep the old annotation when the new
  // one cannot be found.
  m_editor->drop();
  PdfAnnotStore* store = backend() != nullptr ? backend()->annotStore() : nullptr;
  if (store == nullptr || page < 1 || index < 0) return;
  // Indices count the entries the viewer shows, as the overlays draw them.
  PdfValueArray list;
  bool exists = false;
  KIB_TRY(KrGetContext()) { exists = store->getPageAnnots(page, true, false, &list); }
  KIB_CATCH(failure) {
    (void)failure;
    exists = false;
  }
  if (exists && index < list.count) {
    m_editor->setCurrent(page, index, static_cast<PdfAnnotEntry* const*>(list.data)[index]);
  }
  PdfValueArray::clear(&list);
}

PdfAnnotEditor* PdfDocView::resetAnnotEditor(bool flag) {
  (void)flag;
  annotHandle = PdfAnnotHandleRecord();
  // An editor that releases its work is reused. Otherwise it is deleted and replaced, so pointers
  // to the earlier editor must not be kept across this call. With no editor yet, the first one is
  // made here.
  if (m_editor != nullptr && m_editor->release()) return m_editor;
  // It will not let go: a fresh editor instead.
  if (m_editor != nullptr) m_editor->drop();
  delete m_editor;
  m_editor = new PdfAnnotEditor(this);
  if (m_editor == nullptr) PdfSetError(-1);
  return m_editor;
}

// Always 0: the annotation state this query names is not kept.
int32_t PdfDocView::queryAnnotState(int32_t a, int32_t b, int32_t c, int32_t d) const {
  (void)a, (void)b, (void)c, (void)d;
  return 0;
}

int32_t PdfDocView::commitPendingInk() {
  if (m_doc == nullptr || m_doc->backend == nullptr) return 0;
  // Every bit of the page-flip mask must be set, not just one of them.
  if ((m_doc->viewMode & kPdfViewPageFlip) != kPdfViewPageFlip) return 0;
  PdfAnnotStore* ink = m_doc->backend->flipInkStore();
  PdfAnnotStore* store = m_doc->backend->annotStore();
  if (ink == nullptr || store == nullptr) return 0;
  int32_t made = 0;
  for (int32_t page = 1; page <= getPageCount(); ++page) {
    const PdfValueArray* list = ink->pageList(page);
    if (list == nullptr) continue;
    auto* const* entries = static_cast<PdfAnnotEntry* const*>(list->data);
    for (int32_t i = 0; i < list->count; ++i) {
      if (entries[i] == nullptr || entries[i]->kind() != kPdfAnnotInk) continue;
      // A copy of its own (point lists and all) joins the page's annotations.
      PdfAnnotEntry* copy = PdfAnnotEntry::clone(*entries[i]);
      if (copy == nullptr) {
        PdfSetError(-1);
        // Copies already added stay in the store, and the count returned covers just those.
        return made;
      }
      if (store->addEntry(copy)) ++made;
    }
  }
  return made;
}

// False comes back without asking the editor when there is no layout or editor, or in reflow mode.
// Otherwise the editor's own answer is passed on.
bool PdfDocView::offerToEditor(int32_t action, float x, float y) {
  if (m_doc == nullptr || m_doc->layout == nullptr || isReflowMode() || m_editor == nullptr) {
    return false;
  }
  return m_editor->takeEvent(action, x, y);
}

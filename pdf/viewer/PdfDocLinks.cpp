// Links of PDF pages: reading them from the pages' Link annotations, the
// index of the visible pages' links, the link under the pointer, following
// a link, and turning an author's link target into an address a host opens.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/text/KrUtf8.h"
#include "pdf/annot/PdfAnnot.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfObject.h"
#include "pdf/base/PdfString.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/doc/PdfLink.h"
#include "pdf/doc/PdfPage.h"
#include "pdf/gfx/PdfGfxState.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/viewer/PdfAnnotStore.h"
#include "pdf/viewer/PdfDocBackend.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfTextPage.h"
#include "pdf/viewer/PdfTextReflow.h"

namespace {

// Reads a page's Link annotations into link items and converts their rectangles to page units of
// 300 dpi with the top-left corner as origin. The view keeps the items of its visible pages in an
// index, and press, release and tap look up links there by position, so the index must be built
// before a point is tested. Following a link either moves the view to a destination or hands an
// address to the host. A second path matches the same items to the page's kept text, giving links
// as character ranges for result lists. Addresses are owned strings passed from holder to holder,
// and whoever does not pass one on frees it.
constexpr int32_t kMaxLinksPerPage = 1000;
// Web addresses longer than this are cut (the host's buffers hold 2,083 bytes).
constexpr int32_t kMaxUriBytes = 2082;

using Obj = PdfObjectHolder;

// Only `s` is folded to lower case, so `prefix` must be written in lower case already. Just the
// ASCII letters A to Z are folded: 'H' (72) becomes 'h' (104).
bool StartsWithNoCase(const KrString& s, const char* prefix) {
  const int32_t n = int32_t(std::strlen(prefix));
  if (s.length() < n) return false;
  for (int32_t i = 0; i < n; ++i) {
    uint32_t c = s.unicode()[i].ucs;
    if (c >= 'A' && c <= 'Z') c += 32;
    if (c != uint32_t(uint8_t(prefix[i]))) return false;
  }
  return true;
}

// Works on a copy, so the caller's string stays as it was.
KrString Prefixed(const char* prefix, const KrString& s) {
  KrString out(s);
  out.prepend(KrString(prefix));
  return out;
}

}  // namespace

KrString PdfNormaliseUri(const KrString& s) {
  for (const char* p : {"http:", "https:", "mailto:", "tel:"}) {
    if (StartsWithNoCase(s, p)) return s;
  }
  bool colon = false, at = false, phone = true;
  for (int32_t i = 0; i < s.length(); ++i) {
    const uint32_t c = s.unicode()[i].ucs;
    colon = colon || c == ':';
    at = at || c == '@';
    const bool phoneChar = (c >= '0' && c <= '9') || c == '-' || c == ' ' || c == '(' ||
                           c == '.' || c == ')';
    phone = phone && phoneChar;
  }
  // This comes before the other tests, so a scheme outside the list is refused even when the text
  // also holds an '@'.
  if (colon) return KrString("");
  if (at) return Prefixed("mailto:", s);
  if (phone) return Prefixed("tel:", s);
  return Prefixed("http://", s);
}

// Takes the matrix from a graphics state set up for the crop box at 300 dpi. On an unturned page
// with a crop box of 0,0 to 612,792 the point (72, 720) lands on (300, 300): 72 x 300 / 72 across,
// and (792 - 720) x 300 / 72 down.
bool PdfDocBackend::pageUnitsMatrix(int32_t page, float m[6]) const {
  PdfPage* p = getPage(page);
  if (p == nullptr) return false;
  const PdfBox* box = p->getCropBox();
  const float b[4] = {box->x1, box->y1, box->x2, box->y2};
  int32_t rotate = p->getRotate() % 360;
  // C++ keeps the sign of a remainder, so a rotation of -90 is still -90 here and becomes 270.
  if (rotate < 0) rotate += 360;
  PdfGfxState state(300, 300, b, rotate, true, nullptr);
  for (int k = 0; k < 6; ++k) m[k] = state.m_ctm[k];
  return true;
}

// Walks the annotation array once and keeps those links that have a usable rectangle and something
// to follow; a malformed entry is skipped without ending the walk. `*count` is set to 0 first, so
// it is valid on the early returns too.
PdfLinkItem* PdfDocBackend::getPageLinks(int32_t page, int32_t* count) {
  *count = 0;
  PdfPage* p = getPage(page);
  float m[6];
  if (m_document == nullptr || p == nullptr || !pageUnitsMatrix(page, m)) return nullptr;
  PdfXRef* xref = m_document->getXRef();
  PdfCatalog* catalog = m_document->getCatalog();
  Obj annots;
  // The entry may be a reference to the array; fetching through the cross-reference table gives
  // the array itself.
  p->getAnnotsNF()->fetch(xref, annots.get());
  if (!annots->isArray()) return nullptr;
  const int32_t n = annots->array->getLength();
  PdfLinkItem* items = nullptr;
  int32_t used = 0;
  for (int32_t i = 0; i < n && used < kMaxLinksPerPage; ++i) {
    Obj dict;
    annots->array->get(i, dict.get());
    if (!dict->isDict()) continue;
    Obj subtype, rect;
    dict->dict->lookup("Subtype", subtype.get());
    if (!subtype->isName("Link")) continue;
    dict->dict->lookup("Rect", rect.get());
    float r[4];
    int32_t got = 0;
    // `got` counts the leading numbers of the rectangle. An entry that is no number ends the loop,
    // so a short or mixed array leaves it below 4 and the link is skipped.
    for (; rect->isArray() && got < 4 && got < rect->array->getLength(); ++got) {
      Obj e;
      rect->array->get(got, e.get());
      if (!e->isNum()) break;
      r[got] = float(e->getNum());
    }
    if (got < 4) continue;
    // The action, or a bare destination.
    PdfLinkAction* action = nullptr;
    Obj a;
    dict->dict->lookup("A", a.get());
    // An action dictionary wins over a destination; "Dest" is looked up only without one.
    if (a->isDict()) {
      action = PdfLinkAction::parse(a.get(), nullptr);
    } else {
      Obj dest;
      dict->dict->lookup("Dest", dest.get());
      if (!dest->isNull()) action = PdfLinkGoTo::make(dest.get());
    }
    if (action == nullptr) continue;
    // Kind 0 means nothing to follow, and items still at 0 further down are dropped. The two -1
    // values stand for a destination without a top or left, which activateLink tests for.
    PdfLinkItem item = {{0, 0, 0, 0}, 0, 0, -1, nullptr, -1};
    if (action->isOk() && action->getKind() == actionURI) {
      const PdfString* uri = static_cast<PdfLinkURI*>(action)->m_uri;
      KrString text(uri->getCString(), uri->getLength() < kMaxUriBytes ? uri->getLength()
                                                                      : kMaxUriBytes);
      KrString normal = PdfNormaliseUri(text);
      if (normal.length() > 0) {
        std::string utf8;
        KrAppendUtf16AsUtf8(&utf8, reinterpret_cast<const uint16_t*>(normal.unicode()),
                            size_t(normal.length()));
        if (utf8.size() > size_t(kMaxUriBytes)) utf8.resize(size_t(kMaxUriBytes));
        item.kind = 4;
        item.uri = PdfMem::copyBytes(utf8.data(), int64_t(utf8.size()));
        // Without memory for the address the link goes back to kind 0 and is left out; the other
        // links are still read.
        if (item.uri == nullptr) item.kind = 0;
      }
    } else if (action->isOk() && action->getKind() == actionGoTo) {
      auto* go = static_cast<PdfLinkGoTo*>(action);
      PdfLinkDest* dest = go->m_dest;
      PdfLinkDest* named = nullptr;
      // A named destination is looked up in the catalog, and only when the action carries no
      // explicit one.
      if (dest == nullptr && go->m_namedDest != nullptr && catalog != nullptr) {
        named = catalog->findDest(go->m_namedDest);
        dest = named;
      }
      if (dest != nullptr && dest->isOk()) {
        // A destination names its page by object reference or by number. Either way the result
        // must lie in 1..m_pageCount, or the link is dropped.
        int32_t target = dest->m_isPageRef && catalog != nullptr
                             ? catalog->findPage(dest->m_pageRef.num, dest->m_pageRef.gen)
                             : dest->m_pageNum;
        if (target >= 1 && target <= m_pageCount) {
          item.kind = 3;
          item.destPage = target;
          // The destination point in page units: both coordinates of the
          // point go through the page's matrix (a turned page mixes them).
          float tm[6];
          if ((dest->m_changeTop || dest->m_changeLeft) && pageUnitsMatrix(target, tm)) {
            const double left = dest->m_changeLeft ? dest->m_left : 0;
            const double top = dest->m_changeTop ? dest->m_top : 0;
            if (dest->m_changeTop) item.destTop = float(tm[1] * left + tm[3] * top + tm[5]);
            if (dest->m_changeLeft) item.destLeft = float(tm[0] * left + tm[2] * top + tm[4]);
          }
        }
      }
      // Only the destination found by name is freed here; an explicit one belongs to the action
      // and goes with it. `dest` may point to either, so it must not be used past this point.
      delete named;
    }
    delete action;
    if (item.kind == 0) continue;
    // The rectangle's corners in page units.
    double xs[4], ys[4];
    // All four corners are transformed and the extremes taken, because the matrix flips the y
    // axis, a turned page swaps the axes, and a file may give the corners in any order. Left and
    // top are then the smallest values, and width and height are never negative.
    const float cx[4] = {r[0], r[2], r[0], r[2]}, cy[4] = {r[1], r[1], r[3], r[3]};
    for (int k = 0; k < 4; ++k) {
      xs[k] = m[0] * cx[k] + m[2] * cy[k] + m[4];
      ys[k] = m[1] * cx[k] + m[3] * cy[k] + m[5];
    }
    double l = xs[0], t = ys[0], rr = xs[0], b = ys[0];
    for (int k = 1; k < 4; ++k) {
      l = std::fmin(l, xs[k]), rr = std::fmax(rr, xs[k]);
      t = std::fmin(t, ys[k]), b = std::fmax(b, ys[k]);
    }
    // Extreme numbers in the file can make an edge infinite or undefined. The address is freed
    // here because the item never reaches the array.
    if (!std::isfinite(l) || !std::isfinite(t) || !std::isfinite(rr) || !std::isfinite(b)) {
      PdfMem::free(item.uri);
      continue;
    }
    item.rect[0] = float(l), item.rect[1] = float(t);
    item.rect[2] = float(rr - l), item.rect[3] = float(b - t);
    // The array grows by 16 whenever it is full: at 0, 16, 32 items and so on. This holds only
    // because `used` rises by one per stored item.
    if (used % 16 == 0) {
      void* grown = PdfMem::reallocArray(items, int64_t(used) + 16, sizeof(PdfLinkItem));
      // When growing fails, the links gathered so far are still returned; only the current item's
      // address has to be freed.
      if (grown == nullptr) {
        PdfMem::free(item.uri);
        PdfSetError(-1);
        break;
      }
      items = static_cast<PdfLinkItem*>(grown);
    }
    items[used++] = item;
  }
  *count = used;
  if (used == 0) {
    PdfMem::free(items);
    return nullptr;
  }
  return items;
}

// ---- the controller's links -----------------------------------------------------------------

void PdfDocView::buildLinkIndex() {
  if (m_doc == nullptr || m_doc->backend == nullptr || m_doc->layout == nullptr) return;
  if (m_links == nullptr) {
    m_links = new PdfLinkIndex();
    if (m_links == nullptr) return;
  }
  PdfDocBackend* b = m_doc->backend;
  KIB_TRY(KrGetContext()) {
    for (int32_t page = firstVisiblePage(); page <= lastVisiblePage(); ++page) {
      int32_t first = 0, end = 0;
      if (m_links->findPage(page, &first, &end)) continue;
      int32_t count = 0;
      PdfLinkItem* items = b->getPageLinks(page, &count);
      m_links->addPage(page, items, count);
      // Frees the array alone; the addresses inside were handed on to the index.
      PdfMem::free(items);
    }
    // A link under the pointer is shown hovered: the page is drawn again.
    if (m_links->itemCount() > 0 && m_hoveredLink >= 0 && m_doc->sink != nullptr) {
      m_doc->sink->notify(18, m_doc->currentPage);
    }
  }
  KIB_CATCH(failure) {
    (void)failure;  // a page whose annotations cannot be read has no links
  }
}

// Returns the link's position in the index, or -1. It reads only what buildLinkIndex has gathered,
// and where links overlap the first in index order wins. m_linkPage is set only on a hit, so after
// a miss it still names an earlier link's page.
int32_t PdfDocView::linkAtPoint(float x, float y) {
  if (m_doc == nullptr || m_doc->layout == nullptr || m_links == nullptr) return -1;
  for (int32_t page = firstVisiblePage(); page <= lastVisiblePage(); ++page) {
    int32_t first = 0, end = 0;
    if (!m_links->findPage(page, &first, &end)) continue;
    for (int32_t i = first; i < end; ++i) {
      const PdfLinkItem* item = m_links->getItem(i);
      int32_t r[4];
      // The corner is rounded down and the size up to get whole page units.
      pageRectToView(page, int32_t(std::floor(item->rect[0])), int32_t(std::floor(item->rect[1])),
                     int32_t(std::ceil(item->rect[2])), int32_t(std::ceil(item->rect[3])), r);
      // The right and bottom edges are outside, so two links that share an edge never both claim a
      // point on it.
      if (x >= r[0] && x < r[2] && y >= r[1] && y < r[3]) {
        m_linkPage = page;
        return i;
      }
    }
  }
  return -1;
}

// Remembers the link under the pointer, with its page, as the hovered one and arms it for
// releaseOnLink. Nothing is drawn when the point is off any link, was so before, and the press is
// not a long one.
bool PdfDocView::pressOnLink(float x, float y, int32_t kind) {
  buildLinkIndex();
  const int32_t link = linkAtPoint(x, y);
  const bool changed = link != m_hoveredLink;
  if (changed) {
    m_hoveredLink = link;
    if (m_doc != nullptr) m_doc->hoverPage = link >= 0 ? m_linkPage : -1;
  }
  m_linkPressed = link >= 0 ? 1 : 0;
  if (link < 0 && kind == kLongPressKind) {
    // A long press away from a link picks the word under it; longPress
    // marks the press as a long one where it finds text.
    longPress(x, y);
  } else if (link < 0 && !changed) {
    return true;
  }
  composeView();
  return true;
}

// Follows the link only when the pointer comes up over the one it went down on. The press is
// disarmed before that comparison, so a release elsewhere cancels it.
bool PdfDocView::releaseOnLink(float x, float y) {
  if (!m_linkPressed || m_hoveredLink < 0) return true;
  const int32_t hovered = m_hoveredLink;
  const int32_t page = m_doc != nullptr ? m_doc->hoverPage : -1;
  m_linkPressed = 0;
  if (linkAtPoint(x, y) != hovered) return true;
  // The hover is cleared and drawn before the link is followed, since following it may move the
  // view; `hovered` keeps the index for the call below.
  m_hoveredLink = -1;
  composeView();
  activateLink(hovered, page);
  return true;
}

// `page` is the page the link lies on, not its target, and serves only to place a web link's
// rectangle for the host. An index outside the list is ignored.
void PdfDocView::activateLink(int32_t index, int32_t page) {
  if (m_links == nullptr || index < 0 || index >= m_links->itemCount() || m_doc == nullptr) return;
  // The item is copied, but its address pointer is shared with the indexed item and must not be
  // freed here.
  const PdfLinkItem item = *m_links->getItem(index);
  if (item.kind == 3) {
    // The destination's point (its top, the page's top without one) comes
    // to the view's corner as a destination does, recorded in the history.
    const int32_t top = item.destTop >= 0 ? int32_t(std::lround(item.destTop)) : 0;
    const int32_t left = item.destLeft >= 0 ? int32_t(std::lround(item.destLeft)) : 0;
    gotoDestination(item.destPage, 1, left, top, true);
    redraw();
  } else if (item.kind == 4 && item.uri != nullptr && m_host != nullptr) {
    int32_t r[4];
    pageRectToView(page, int32_t(item.rect[0]), int32_t(item.rect[1]), int32_t(item.rect[2]),
                   int32_t(item.rect[3]), r);
    m_host->reportLink(item.uri, r);
  }
}

// Tries the possible meanings of a tap in a fixed order and stops at the first that applies: end a
// selection, follow a link, then report an annotation. A link therefore wins over an annotation at
// the same point. The result is false when the tap met none of them.
bool PdfDocView::tap(float x, float y) {
  // A tap on a selection with handles lets the selection go, nothing more.
  if (handlesEnabled && selectionMode != 0 && selectionMode != 8) {
    endSelection(true);
    return true;
  }
  // A tap starts with no annotation selected.
  const bool wasSelected = m_selectedAnnot[0] > 0;
  selectAnnotation(0, 0);
  buildLinkIndex();
  const int32_t link = linkAtPoint(x, y);
  if (link >= 0) {
    activateLink(link, m_linkPage);
    return true;
  }
  // Then the annotation under the point goes to the host; notes and text
  // markups are selected.
  PdfAnnotInfo hit, previous, next;
  const bool found = hitTestAnnotations(x, y, &hit, &previous, &next);
  if (found && m_host != nullptr) {
    m_host->reportAnnotations(&hit, previous.valid ? &previous : nullptr,
                              next.valid ? &next : nullptr);
  }
  const bool select = found && (hit.kind == kPdfAnnotText || hit.kind == kPdfAnnotHighlight ||
                                hit.kind == kPdfAnnotUnderline || hit.kind == kPdfAnnotStrikeOut);
  if (select) selectAnnotation(hit.page, hit.index);
  if (select || wasSelected) invalidateAndRedraw();
  return found;
}

// Finds the first web link whose text overlaps the selection or, without one, the current search
// hit. Both buffers must hold kLinkBufferSize bytes and receive the same address; they are left
// untouched when the result is false.
bool PdfDocView::findLinkInSelection(char* first, char* second, int32_t* word) {
  if (m_doc == nullptr || m_doc->backend == nullptr || first == nullptr || second == nullptr) {
    return false;
  }
  // The selected range, else the hit in view.
  int32_t page = 0, start = 0, end = 0;
  if (m_selEnd > m_selFirst) {
    page = m_selPage, start = m_selFirst, end = m_selEnd;
  } else if (const PdfTextHit* hit = currentHit()) {
    page = hit->page, start = hit->first, end = hit->end;
  } else {
    return false;
  }
  PdfDocBackend* b = m_doc->backend;
  const PdfTextPage* text = nullptr;
  int32_t count = 0;
  PdfLinkItem* items = nullptr;
  KIB_TRY(KrGetContext()) {
    text = b->textPage(page);
    items = b->getPageLinks(page, &count);
  }
  KIB_CATCH(failure) {
    (void)failure;
    // Without the text no link can be matched, so the loop below is skipped; the clean-up after it
    // still runs.
    text = nullptr;
  }
  bool found = false;
  for (int32_t i = 0; text != nullptr && i < count && !found; ++i) {
    const PdfLinkItem& it = items[i];
    if (it.kind != 4 || it.uri == nullptr) continue;
    // The text along the link rectangle's middle line.
    const float mid = it.rect[1] + it.rect[3] / 2;
    int32_t a = 0, z = 0;
    text->rangeBetween(it.rect[0], mid, it.rect[0] + it.rect[2], mid, false, &a, &z);
    // Both ranges exclude their end. A link over characters 10..20 misses a selection starting at
    // 20 but meets one starting at 19; an empty link range never matches.
    if (z <= a || !(a < end && z > start)) continue;
    found = true;
    std::memset(first, 0, size_t(kLinkBufferSize));
    std::memset(second, 0, size_t(kLinkBufferSize));
    // At most kLinkBufferSize - 1 bytes are copied into the zeroed buffers, so the last byte stays
    // 0 and ends the string.
    const size_t n = std::min(std::strlen(it.uri), size_t(kLinkBufferSize - 1));
    std::memcpy(first, it.uri, n);
    std::memcpy(second, it.uri, n);
    if (word != nullptr) *word = 0;
  }
  for (int32_t i = 0; i < count; ++i) PdfMem::free(items[i].uri);
  PdfMem::free(items);
  return found;
}

// Deletes the results and empties the list; the list object itself stays with the caller.
void PdfFreeLinkResults(agg::pod_bvector<PdfLinkResult*>* results) {
  if (results == nullptr) return;
  for (unsigned i = 0; i < results->size(); ++i) delete (*results)[i];
  results->remove_all();
}

// Works only on text already among the kept pages, so callers fetch it with textPage first. Links
// whose rectangle covers no text are left out. Kinds are renumbered on the way: a web item of kind
// 4 becomes an entry of kind 3, and a page item of kind 3 becomes kind 0.
void PdfDocBackend::buildLinkList(int32_t page) {
  PdfTextPage* text = nullptr;
  for (int32_t i = 0; i < kTextPages && text == nullptr; ++i) {
    if (m_textPages[i] != nullptr && m_textPages[i]->page() == page) text = m_textPages[i];
  }
  if (text == nullptr || text->hasLinkList()) return;
  int32_t count = 0;
  PdfLinkItem* items = getPageLinks(page, &count);
  agg::pod_bvector<PdfTextLink> entries;
  bool stopped = false;
  for (int32_t i = 0; i < count; ++i) {
    // The sink is asked before each link, so a long list can be given up midway.
    if (queryState(0) != 0) {
      stopped = true;
      break;
    }
    PdfLinkItem& it = items[i];
    const bool web = it.kind == 4 && it.uri != nullptr && it.uri[0] != 0;
    if (!web && it.kind != 3) continue;
    int32_t first = 0, end = 0;
    text->selectRect(it.rect[0], it.rect[1], it.rect[0] + it.rect[2], it.rect[1] + it.rect[3], &first,
                     &end);
    if (end <= first) continue;
    PdfTextLink link = {web ? 3 : 0, web ? 0 : it.destPage, web ? it.uri : nullptr, first, end};
    if (web) it.uri = nullptr;  // the entry owns it now
    entries.add(link);
  }
  // Frees the addresses that no entry took over; those that moved are null by now.
  for (int32_t i = 0; i < count; ++i) PdfMem::free(items[i].uri);
  PdfMem::free(items);
  // A list cut short by a stop is not kept: the next ask makes it whole.
  if (stopped) {
    // These addresses had already moved to the entries, so the loop above did not free them.
    for (unsigned i = 0; i < entries.size(); ++i) PdfMem::free(entries[i].uri);
    return;
  }
  text->setLinkList(&entries);
}

// Appends to `out` and leaves what it already holds in place. True means at least one result was
// added, so a page without links gives false just as a failed read does.
bool PdfDocView::getLinkResults(int32_t page, agg::pod_bvector<PdfLinkResult*>* out) {
  if (out == nullptr || m_doc == nullptr || m_doc->backend == nullptr) return false;
  PdfDocBackend* b = m_doc->backend;
  const PdfTextPage* text = nullptr;
  KIB_TRY(KrGetContext()) {
    text = b->textPage(page);
    // The list is attached to the same kept text page that `text` points to, which is why it can
    // be read through `text` afterwards.
    if (text != nullptr && !text->hasLinkList()) b->buildLinkList(page);
  }
  KIB_CATCH(failure) {
    (void)failure;
    text = nullptr;  // a page that cannot be read shows no links
  }
  if (text == nullptr || !text->hasLinkList()) return false;
  const unsigned before = out->size();
  // Web addresses (kind 3 entries), then places in the document (kind 0).
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t i = 0; i < text->linkCount(); ++i) {
      // The view has moved to another page meanwhile: its links would not
      // be where they are asked for.
      if (!b->isCurrentPage(page)) {
        // Only this call's results are deleted and cut off; those before index `before` belong to
        // earlier calls.
        for (unsigned k = before; k < out->size(); ++k) delete (*out)[k];
        out->cut_at(before);
        return false;
      }
      const PdfTextLink& it = text->linkAt(i);
      const bool web = it.kind == 3;
      if (pass == 0 ? !web : it.kind != 0) continue;
      // A telephone link is shown only when the text it covers looks like a number itself.
      if (web && std::strncmp(it.uri, "tel", 3) == 0 && !text->looksLikeTelephone(it.first, it.end)) {
        continue;
      }
      auto* r = new PdfLinkResult();
      if (r == nullptr) {
        PdfSetError(-1);
        break;
      }
      // Results return to the numbering of the page's link items: 4 for a web address, 3 for a
      // place in the document.
      r->kind = web ? 4 : 3;
      r->value = web ? 0 : it.destPage;
      // The address is copied so that the result does not depend on the text page, which is kept
      // only for the last few pages asked for.
      if (web) r->uri = PdfMem::copyString(it.uri);
      text->lineRects(it.first, it.end, &r->rects);
      if (web && r->uri == nullptr) {
        delete r;
        PdfSetError(-1);
        break;
      }
      out->add(r);
    }
  }
  return out->size() > before;
}

// Outside reflow mode, or without a reflow or layout, this is the whole text of the current page
// and `nextScreen` has no effect.
KrString PdfDocView::getVisibleText(bool nextScreen) {
  if (m_doc == nullptr || m_doc->backend == nullptr) return KrString();
  const int32_t page = getCurrentPage();
  const PdfTextPage* text = nullptr;
  KIB_TRY(KrGetContext()) { text = m_doc->backend->textPage(page); }
  KIB_CATCH(failure) {
    (void)failure;
    text = nullptr;
  }
  if (text == nullptr) return KrString();
  const PdfTextReflow* reflow = isReflowMode() ? reflowOf(page, true) : nullptr;
  if (reflow == nullptr || m_doc->layout == nullptr) return text->text();
  // Reflowed text: what lies between the view's corners (the next screen:
  // one view further along the flow), in the page's reflow coordinates.
  PdfPageLayout* l = m_doc->layout;
  const PdfLayoutRect r = l->pageRect(page, false);
  // The scroll position less the page's corner gives the view's corner within the page. With
  // scrollY 1500, a page top of 1000 and a view height of 800 the window is 500..1300, and the
  // next screen is 1300..2100.
  double x0 = l->scrollX() - r.left, y0 = l->scrollY() - r.top;
  if (nextScreen && l->isHorizontal()) x0 += m_viewWidth;
  if (nextScreen && !l->isHorizontal()) y0 += m_viewHeight;
  const double x1 = x0 + m_viewWidth, y1 = y0 + m_viewHeight;
  int32_t first = -1, last = -1;
  for (int32_t i = 0; i < text->textLength(); ++i) {
    float c[4];
    if (!reflow->charRect(text->charIndexOfText(i), c)) continue;
    const double cx = (c[0] + c[2]) / 2, cy = (c[1] + c[3]) / 2;
    // A character belongs to the window that holds its centre. The far edges are excluded, so one
    // centred at 1300 counts for the next screen only.
    if (cx < x0 || cx >= x1 || cy < y0 || cy >= y1) continue;
    if (first < 0) first = i;
    last = i;
  }
  // The text runs from the first to the last character in view, including any between them that
  // lie outside; the end passed is exclusive, hence the + 1.
  return first < 0 ? KrString() : text->rangeText(first, last + 1);
}

// Acts only in state 3 and moves to state 2 once there is text. An empty result changes nothing,
// so a later call tries again.
void PdfDocView::refreshVisibleText() {
  if (visibleTextState != 3) return;
  KrString text = getVisibleText(false);
  if (text.length() == 0) return;
  visibleText = text;
  visibleTextState = 2;
}

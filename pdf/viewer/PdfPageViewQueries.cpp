// The page view's answers to the host's document queries: annotations of a
// page, saving, page text, selection and rectangles for the view.
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/text/KrUtf8.h"
#include "pdf/annot/PdfAnnot.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"
#include "pdf/doc/PdfOutline.h"
#include "pdf/doc/PdfPage.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/viewer/PdfNoteIcon.h"
#include "pdf/viewer/PdfPageView.h"

#include "pdf/viewer/PdfAnnotStore.h"
#include "pdf/viewer/PdfTextPage.h"
#include "pdf/viewer/PdfTextReflow.h"

PdfViewAnnotList::~PdfViewAnnotList() { PdfMem::free(m_entries); }

// Capacity runs 0, 16, 32, 64. The members change only once the larger block is there, so after a
// failed growth the count and capacity still describe the old one.
bool PdfViewAnnotList::append(const PdfViewAnnotEntry& entry) {
  if (m_count == m_capacity) {
    const int32_t grown = m_capacity < 16 ? 16 : m_capacity * 2;
    if (grown <= m_capacity) return false;
    void* p = PdfMem::reallocArray(m_entries, grown, sizeof(PdfViewAnnotEntry));
    if (p == nullptr) {
      PdfSetError(-1);
      return false;
    }
    m_entries = static_cast<PdfViewAnnotEntry*>(p);
    m_capacity = grown;
  }
  m_entries[m_count++] = entry;
  return true;
}

// The capacity is reset with the pointer; otherwise the next append would write through null
// instead of allocating.
void PdfViewAnnotList::clear() {
  PdfMem::free(m_entries);
  m_entries = nullptr;
  m_count = m_capacity = 0;
}

// Pages count from 1. The caller owns the result and must delete it. Null covers a bad page
// number, a page without annotations and an array that could not be read.
PdfPageAnnots* PdfPageView::loadPageAnnots(int32_t page) const {
  if (m_backend == nullptr || m_backend->document() == nullptr || page < 1 || page > pageCount()) {
    return nullptr;
  }
  PdfPage* p = m_backend->getPage(page);
  PdfDocument* doc = m_backend->document();
  if (p == nullptr || p->getAnnotsNF()->isNull()) return nullptr;
  PdfPageAnnots* list = nullptr;
  KIB_TRY(KrGetContext()) {
    list = new PdfPageAnnots(doc->getXRef(), doc->getCatalog(), p->getAnnotsNF());
  }
  KIB_CATCH(failure) {
    (void)failure;
    list = nullptr;  // a damaged array: the partly read list went with the frame
  }
  // An empty list becomes null too, so callers need one test and may take it that a list holds at
  // least one annotation.
  if (list != nullptr && list->getCount() == 0) {
    delete list;
    list = nullptr;
  }
  return list;
}

// Only links are left out here, while collectAnnotations also skips popups and widgets. A page
// holding just a form widget gives true here and adds no entry there.
bool PdfPageView::hasAnnotsOnPage(int32_t page) const {
  PdfPageAnnots* list = loadPageAnnots(page);
  if (list == nullptr) return false;
  bool found = false;
  for (int32_t i = 0; i < list->getCount() && !found; ++i)
    found = list->get(i)->kind() != kPdfAnnotLink;
  delete list;
  return found;
}

// Entries are added behind what the list already holds. A page without annotations is a success
// with nothing added; false means a null list or a failed append, after which the entries added so
// far remain.
bool PdfPageView::collectAnnotations(int32_t page, PdfViewAnnotList* out) const {
  if (out == nullptr) return false;
  PdfPageAnnots* list = loadPageAnnots(page);
  if (list == nullptr) return true;
  // The viewer's entries of the page give the words the PDF object lacks.
  PdfAnnotStore* store = m_backend->annotStore();
  PdfValueArray entries;
  PdfValueArray::init(&entries, kPdfValueView);
  if (store != nullptr) {
    KIB_TRY(KrGetContext()) { store->getPageAnnots(page, false, false, &entries); }
    KIB_CATCH(failure) {
      (void)failure;  // no entries: the words stay 0
      PdfValueArray::init(&entries, kPdfValueView);
    }
  }
  // Pairs a PDF annotation with the viewer's entry by object number and generation. Both must
  // agree, since a number can be reused under a new generation. An annotation with no object
  // number of its own has no match.
  auto entryOf = [&](const PdfAnnot* a) -> const PdfAnnotEntry* {
    if (a->refNum() <= 0) return nullptr;
    for (int32_t k = 0; k < entries.count; ++k) {
      const PdfAnnotEntry* e = static_cast<PdfAnnotEntry* const*>(entries.data)[k];
      if (e->objectNumber() == a->refNum() && e->objectGeneration() == a->refGen()) return e;
    }
    return nullptr;
  };
  bool ok = true;
  for (int32_t i = 0; i < list->getCount() && ok; ++i) {
    const PdfAnnot* a = list->get(i);
    const int32_t kind = a->kind();
    if (kind == kPdfAnnotLink || kind == kPdfAnnotPopup || kind == kPdfAnnotWidget) continue;
    PdfViewAnnotEntry e;
    e.page = page;
    e.kind = kind;
    for (int k = 0; k < 4; ++k) e.rect[k] = a->rect()[k];
    e.flags = a->flags();
    e.objNum = a->refNum(), e.objGen = a->refGen();
    if (const PdfAnnotEntry* v = entryOf(a)) {
      e.time = v->creationTime();
      // Attribute 0 depends on the kind: for a text note it is the subtype, for the other kinds
      // the line style. The field that does not apply is set to 0.
      e.subType = kind == kPdfAnnotText ? v->attribute(0) : 0;
      e.lineStyle = kind == kPdfAnnotText ? 0 : v->attribute(0);
      e.style = v->attribute(1);
    }
    ok = out->append(e);
  }
  PdfValueArray::clear(&entries);
  delete list;
  return ok;
}

// The index counts from 0 over the annotations left after the skipped kinds. On a page with a
// link, a note, a popup and a highlight, index 0 is the note and index 1 the highlight. An index
// out of range gives an empty string.
std::string PdfPageView::annotationText(int32_t page, int32_t indexInPage) const {
  std::string utf8;
  PdfPageAnnots* list = loadPageAnnots(page);
  if (list == nullptr) return utf8;
  // The annotations counted as collectAnnotations counts them.
  int32_t n = 0;
  for (int32_t i = 0; i < list->getCount(); ++i) {
    const PdfAnnot* a = list->get(i);
    const int32_t kind = a->kind();
    if (kind == kPdfAnnotLink || kind == kPdfAnnotPopup || kind == kPdfAnnotWidget) continue;
    // The counter moves on for each annotation that passes the filter, matched or not, so the
    // filter above must stay the same as in collectAnnotations or indexes would point to other
    // annotations.
    if (n++ != indexInPage) continue;
    const PdfString* text = a->contents();
    if (text == nullptr) break;
    const auto* b = reinterpret_cast<const uint8_t*>(text->getCString());
    const int32_t length = text->getLength();
    uint16_t chunk[256];
    int32_t count = 0;
    auto flush = [&] {
      KrAppendUtf16AsUtf8(&utf8, chunk, static_cast<size_t>(count));
      count = 0;
    };
    // The leading bytes choose the encoding. FE FF 00 41 is read as the single unit 0x0041, the
    // letter A; the loop starts behind the two marker bytes and ignores an odd byte at the end.
    if (length >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
      // UTF-16, high byte first.
      for (int32_t k = 2; k + 1 < length; k += 2) {
        chunk[count++] = static_cast<uint16_t>(b[k] << 8 | b[k + 1]);
        if (count == 256) flush();
      }
    } else if (length >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
      // The text is UTF-8 already, so it is copied without its three marker bytes. The chunk stays
      // empty and the flush below has nothing to add.
      utf8.assign(reinterpret_cast<const char*>(b + 3), static_cast<size_t>(length - 3));
    } else {
      // Without a marker each byte is one character of PDFDocEncoding and gives one unit.
      for (int32_t k = 0; k < length; ++k) {
        chunk[count++] = static_cast<uint16_t>(PdfDocEncodingToUnicode(b[k]));
        if (count == 256) flush();
      }
    }
    // Writes the units left from the last partly filled chunk; a text of 300 single bytes leaves
    // 44 for this call.
    flush();
    break;
  }
  delete list;
  // The host's text ends at its first terminator.
  const size_t end = utf8.find('\0');
  if (end != std::string::npos) utf8.resize(end);
  return utf8;
}

bool PdfPageView::saveDocument(const char* path) {
  if (m_controller == nullptr || m_backend == nullptr || !isOpen()) return false;
  BusyScope busy(this);
  // Only 1 counts as success. The store's modified mark is cleared after that, so a failed save
  // leaves the changes marked as unsaved.
  if (m_backend->saveDocument(path) != 1) return false;
  if (PdfAnnotStore* store = m_backend->annotStore()) store->clearModified();
  return true;
}

// Both ends of the range are included: 3 to 5 becomes the list {3, 4, 5} for savePageList. A range
// outside the document gives 0 and nothing is written.
int32_t PdfPageView::savePages(const char* name, int32_t first, int32_t last) {
  if (m_backend == nullptr || !isOpen() || first < 1 || last < first || last > pageCount()) {
    return 0;
  }
  PdfValueArray pages;
  PdfValueArray::init(&pages, kPdfValueBlock);
  for (int32_t p = first; p <= last; ++p) {
    if (!PdfValueArray::append(&pages, &p, sizeof p)) {
      PdfValueArray::clear(&pages);
      return 0;
    }
  }
  // The callee reads the array's own memory, so the array may be cleared only after it returns.
  const int32_t r = savePageList(name, static_cast<const int32_t*>(pages.data), pages.count);
  PdfValueArray::clear(&pages);
  return r;
}

int32_t PdfPageView::savePageList(const char* name, const int32_t* pages, int32_t count) {
  if (m_backend == nullptr || !isOpen() || pages == nullptr || count < 1) return 0;
  BusyScope busy(this);
  return m_backend->saveAsPages(name, count, pages);
}

// The second parameter has no effect. An empty string stands for a closed document, a page out of
// range and a page that cannot be read alike.
KrString PdfPageView::getPageText(int32_t page, int32_t) const {
  if (m_backend == nullptr || !isOpen() || page < 1 || page > pageCount()) return KrString();
  const PdfTextPage* text = nullptr;
  KIB_TRY(KrGetContext()) { text = m_backend->textPage(page); }
  KIB_CATCH(failure) {
    (void)failure;
    text = nullptr;  // a page that cannot be read has no text
  }
  return text != nullptr ? text->text() : KrString();
}

// An unknown code changes nothing but still returns 1; 0 means only that no document is ready.
// Just code 0 redraws at once.
int32_t PdfPageView::selectionCommand(int32_t code) {
  if (m_controller == nullptr || !isOpen()) return 0;
  switch (code) {
    case 0:
      m_controller->selectionMode = 0;
      m_controller->redraw();
      break;
    case 1:
      m_controller->selectionMode = 4;
      break;
    case 2:
      m_controller->selectionMode = 3;
      break;
    default:
      break;
  }
  return 1;
}

// Each input rectangle is two corners, x0, y0, x1, y1. The result counts the rectangles written,
// and out needs room for four floats for each one up to capacity. It can differ from the input
// count: one area may cover several lines, and rectangles that are not finite are skipped.
int32_t PdfPageView::getTextRectsForArea(int32_t page, const float* rects, int32_t count,
                                         int32_t mode, float* out, int32_t capacity) {
  BusyScope busy(this);
  if (m_controller == nullptr || !isOpen() || rects == nullptr || out == nullptr || count < 1 ||
      page < 1 || page > pageCount()) {
    return 0;
  }
  int32_t written = 0;
  // Words (mode 1) or lines (mode 2) of the page's text under the
  // rectangles; none on a page without text there.
  if (mode == 1 || mode == 2) {
    agg::pod_bvector<float> area, found;
    for (int32_t i = 0; i < count; ++i) {
      // The index is widened before the multiplication, since four times a large 32-bit count
      // would overflow.
      const float* r = rects + int64_t(i) * 4;
      if (!std::isfinite(r[0]) || !std::isfinite(r[1]) || !std::isfinite(r[2]) ||
          !std::isfinite(r[3])) {
        continue;
      }
      area.add(r[0]);
      area.add(r[1]);
      // The text page takes origin and size, not corners: {10, 20, 110, 50} is stored as {10, 20,
      // 100, 30}.
      area.add(r[2] - r[0]);
      area.add(r[3] - r[1]);
    }
    if (area.size() == 0) return 0;
    const PdfTextPage* text = nullptr;
    KIB_TRY(KrGetContext()) { text = m_backend->textPage(page); }
    KIB_CATCH(failure) {
      (void)failure;
      text = nullptr;  // a page that cannot be read has no text
    }
    if (text == nullptr) return 0;
    // The vector keeps its values in separate blocks, but the text page wants one plain array. The
    // size test above makes sure element 0 exists.
    agg::pod_array<float> flat(area.size());
    area.serialize(reinterpret_cast<agg::int8u*>(&flat[0]));
    // In text reflow the text stands where the reflow put it: the covered
    // words or lines give the rectangles of their reflowed lines.
    const PdfTextReflow* reflow =
        m_controller->isReflowMode() ? m_controller->reflowOf(page, true) : nullptr;
    if (reflow != nullptr) {
      agg::pod_bvector<int32_t> ranges;
      text->coveredRanges(&flat[0], int32_t(area.size() / 4), mode == 1, &ranges);
      // The ranges come as pairs of numbers, hence the step of two.
      for (unsigned r = 0; r + 1 < ranges.size(); r += 2) {
        reflow->lineRects(*text, ranges[r], ranges[r + 1], &found);
      }
    } else {
      text->coveredRects(&flat[0], int32_t(area.size() / 4), mode == 1, &found);
    }
    // Four floats make one rectangle. Fractions are dropped before the change to view coordinates,
    // and rectangles beyond the capacity are left out without an error.
    for (unsigned i = 0; i + 3 < found.size() && written < capacity; i += 4) {
      int32_t v[4];
      m_controller->pageRectToView(page, int32_t(found[i]), int32_t(found[i + 1]),
                                   int32_t(found[i + 2]), int32_t(found[i + 3]), v);
      float* o = out + int64_t(written) * 4;
      for (int k = 0; k < 4; ++k) o[k] = static_cast<float>(v[k]);
      ++written;
    }
    return written;
  }
  // In any other mode the text is not consulted: the given rectangles themselves are changed to
  // view coordinates.
  for (int32_t i = 0; i < count && written < capacity; ++i) {
    const float* r = rects + int64_t(i) * 4;
    if (!std::isfinite(r[0]) || !std::isfinite(r[1]) || !std::isfinite(r[2]) ||
        !std::isfinite(r[3])) {
      continue;
    }
    // Page units stay far inside 32 bits (a 200-inch page is 60,000).
    auto clampUnit = [](float v) { return v < -1e8f ? -1e8f : v > 1e8f ? 1e8f : v; };
    const int32_t x = static_cast<int32_t>(clampUnit(r[0]));
    const int32_t y = static_cast<int32_t>(clampUnit(r[1]));
    // The clamp must come before the cast, because casting a float outside the 32-bit range is
    // undefined. Two finite corners can still differ by infinity: 3e38 minus -3e38 overflows, and
    // the clamp turns it into 1e8.
    const int32_t w = static_cast<int32_t>(clampUnit(r[2] - r[0]));
    const int32_t h = static_cast<int32_t>(clampUnit(r[3] - r[1]));
    int32_t v[4];
    m_controller->pageRectToView(page, x, y, w, h, v);
    float* o = out + int64_t(written) * 4;
    for (int k = 0; k < 4; ++k) o[k] = static_cast<float>(v[k]);
    ++written;
  }
  return written;
}

// Handles mode 3 for kinds up to 26 itself and passes everything else to getTextRectsForArea. Here
// only the first rectangle is used, and one output rectangle is reported.
int32_t PdfPageView::getAnnotRectsForView(const PdfAnnotRectRequest& request, float* out,
                                          int32_t capacity) {
  if (request.mode != 3 || request.kind > 26)
    return getTextRectsForArea(request.page, request.rects, request.count, request.mode, out,
                               capacity);
  if (m_controller == nullptr || !isOpen() || request.rects == nullptr || out == nullptr ||
      request.count < 1 || capacity < 1 || request.page < 1 || request.page > pageCount()) {
    return 0;
  }
  // Zeroed first because the early returns below still report one rectangle. A kind other than a
  // text note, or a corner that is not finite, therefore gives four zeros.
  for (int k = 0; k < 4; ++k) out[k] = 0;
  if (request.kind != kPdfAnnotText) return 1;
  const float* r = request.rects;
  if (!std::isfinite(r[0]) || !std::isfinite(r[1])) return 1;
  auto clampUnit = [](float v) { return v < -1e8f ? -1e8f : v > 1e8f ? 1e8f : v; };
  int32_t v[4];
  // Only the corner is mapped, with no width or height. The icon's side is added afterwards in
  // view units, so the box keeps its size at any zoom.
  m_controller->pageRectToView(request.page, static_cast<int32_t>(clampUnit(r[0])),
                               static_cast<int32_t>(clampUnit(r[1])), 0, 0, v);
  out[0] = float(v[0]);
  out[1] = float(v[1]);
  out[2] = float(v[0] + PdfNoteIcons::kSide);
  out[3] = float(v[1] + PdfNoteIcons::kSide);
  return 1;
}

// ---- search ---------------------------------------------------------------------------------

namespace {

bool SentenceMark(uint16_t c) { return c == '.' || c == '?' || c == '!'; }

// The start of the sentence holding position p: after a line feed, or two
// after a full stop, question or exclamation mark followed by a space.
int32_t SentenceStart(const KrChar* s, int32_t n, int32_t p) {
  // Walks back from the character before p. In "Hi. Yes no" with p at 8, the full stop at 2
  // followed by a space gives 4, the Y. If p is that space at 3, then 4 would lie behind it and p
  // itself is returned. With no boundary found, the sentence starts at 0.
  for (int32_t i = p - 1; i >= 0; --i) {
    if (s[i].ucs == 10) return i + 1;
    if (SentenceMark(s[i].ucs) && i + 1 < n && s[i + 1].ucs == ' ') return i + 2 <= p ? i + 2 : p;
  }
  return 0;
}

// The last character of the sentence holding position q.
int32_t SentenceEnd(const KrChar* s, int32_t n, int32_t q) {
  // The search begins behind q, so a mark inside the hit does not end the sentence. In "It is 3.5
  // m. Go" the point at 7 is passed over because a digit follows, and the one at 11 is the end. A
  // line feed is left out of the sentence, a mark is kept.
  for (int32_t i = q + 1; i < n; ++i) {
    if (s[i].ucs == 10) return i - 1;
    if (SentenceMark(s[i].ucs) && (i + 1 >= n || s[i + 1].ucs == ' ' || s[i + 1].ucs == 10)) return i;
  }
  return n - 1;
}

}  // namespace

// Each snippet owns its two strings and the vector does not free them, so a list must be emptied
// through this function.
void PdfFreeSnippets(agg::pod_bvector<PdfSearchSnippet>* list) {
  for (unsigned i = 0; i < list->size(); ++i) {
    PdfMem::free((*list)[i].text);
    PdfMem::free((*list)[i].snippet);
  }
  list->remove_all();
}

// True with an empty list means there was nothing to search or nothing found. False means the
// search or an allocation failed; the list may then hold the snippets made so far, which the
// caller still has to free.
bool PdfPageView::searchPageSnippets(const char* text, int32_t page,
                                     agg::pod_bvector<PdfSearchSnippet>* out, bool wholeWord,
                                     bool matchCase) {
  BusyScope busy(this);
  if (out == nullptr) return true;
  // Frees the results of an earlier search before any other test, so no early return below leaves
  // old hits in the list.
  PdfFreeSnippets(out);
  if (text == nullptr || m_backend == nullptr || !isOpen()) return true;
  const int32_t bytes = int32_t(strnlen(text, 4096));
  uint16_t units[129];
  const int32_t length = KrUtf8ToWide(reinterpret_cast<const uint8_t*>(text), bytes, units, 129);
  if (length <= 0) return true;
  const PdfTextPage* t = nullptr;
  KIB_TRY(KrGetContext()) { t = m_backend->textPage(page); }
  KIB_CATCH(failure) {
    (void)failure;
    t = nullptr;
  }
  if (t == nullptr || t->text().length() == 0) return true;
  KrChar needle[129];
  for (int32_t i = 0; i < length; ++i) needle[i] = KrChar(units[i]);
  agg::pod_bvector<PdfTextHit*> hits;
  bool ok = t->findAll(needle, length, matchCase, wholeWord, &hits);
  const KrChar* s = t->text().unicode();
  const int32_t n = t->text().length();
  for (unsigned i = 0; ok && i < hits.size(); ++i) {
    // A hit's end lies one past its last character, so q is the last character itself.
    const int32_t p = hits[i]->first, q = hits[i]->end - 1;
    const int32_t from = SentenceStart(s, n, p), to = SentenceEnd(s, n, q);
    std::string utf8;
    // The cast relies on KrChar being exactly one 16-bit unit. Both ends belong to the sentence,
    // hence the + 1.
    KrAppendUtf16AsUtf8(&utf8, reinterpret_cast<const uint16_t*>(s + from), size_t(to - from + 1));
    PdfSearchSnippet r;
    r.page = page;
    r.index = int32_t(i);
    // Counted in 16-bit units from the start of the sentence, not in bytes of the UTF-8 snippet: a
    // hit at 8 in a sentence starting at 4 has offset 4, whatever the letters before it take in
    // UTF-8.
    r.offset = p - from;
    // Every snippet gets its own copy of the searched text, because PdfFreeSnippets frees it once
    // for each element.
    r.text = PdfMem::copyBytes(text, bytes);
    r.snippet = PdfMem::copyBytes(utf8.data(), int64_t(utf8.size()));
    if (r.text == nullptr || r.snippet == nullptr) {
      PdfMem::free(r.text);
      PdfMem::free(r.snippet);
      PdfSetError(-1);
      ok = false;
      break;
    }
    try {
      // Adding may allocate a new block and throw. The snippet is not in the list then, so its
      // strings are freed here; once added, they belong to the list.
      out->add(r);
    } catch (const std::bad_alloc&) {
      PdfMem::free(r.text);
      PdfMem::free(r.snippet);
      PdfSetError(-1);
      ok = false;
    }
  }
  // Reached on success and failure alike. The loop reads the hits, so they cannot be freed
  // earlier.
  PdfFreeTextHits(&hits);
  return ok;
}

bool PdfPageView::showSearchResult(const PdfSearchSnippet& result) {
  BusyScope busy(this);
  // The text is decoded with the same limits as in searchPageSnippets, 4096 bytes and 129 units,
  // so both look for the same characters.
  if (m_controller == nullptr || !isOpen() || result.text == nullptr) return false;
  uint16_t units[129];
  const int32_t length =
      KrUtf8ToWide(reinterpret_cast<const uint8_t*>(result.text),
                   int32_t(strnlen(result.text, 4096)), units, 129);
  if (length <= 0) return false;
  KrChar needle[129];
  for (int32_t i = 0; i < length; ++i) needle[i] = KrChar(units[i]);
  // Occurrences are counted as the snippets were: without the case.
  const bool shown = m_controller->showOccurrence(result.page, result.index, needle, length, false);
  m_controller->redraw();
  return shown;
}

bool PdfPageView::findText(const char* text, int32_t direction, bool wholeWord, bool matchCase) {
  BusyScope busy(this);
  if (m_controller == nullptr || !isOpen()) return false;
  const bool shown = m_controller->findText(text, direction, wholeWord, matchCase);
  // The search may have moved the controller to another page. The view and the backend take over
  // its page number, found or not, before the redraw.
  m_currentPage = m_controller->getCurrentPage();
  m_backend->setCurrentPage(m_currentPage);
  m_controller->redraw();
  return shown;
}

void PdfPageView::clearSearch() {
  if (m_controller == nullptr || !isOpen()) return;
  m_controller->clearSearch();
  // Outside the laid-out modes the screen is this view's own page image and
  // the controller's picture is never shown: painting it on every page move
  // cost as much as the page itself. The notice owed after a paint still
  // goes out.
  if (isLaidOut()) {
    m_controller->redraw();
  } else {
    m_controller->flushHostNotification();
  }
}

int32_t PdfPageView::getFirstHitPage() const {
  return m_controller != nullptr ? m_controller->getFirstHitPage() : 0;
}

// Returns a borrowed pointer to the store's entry, or null if the page has none with this number
// and generation. The callers use it after the page list has been cleared, so clearing the list
// must not free the entries.
PdfAnnotEntry* PdfPageView::findEntry(int32_t page, int32_t num, int32_t gen) const {
  PdfAnnotStore* store = m_backend != nullptr ? m_backend->annotStore() : nullptr;
  if (store == nullptr || num <= 0 || page < 1 || page > pageCount()) return nullptr;
  PdfValueArray list;
  PdfAnnotEntry* found = nullptr;
  KIB_TRY(KrGetContext()) {
    if (store->getPageAnnots(page, false, true, &list)) {
      for (int32_t i = 0; i < list.count && found == nullptr; ++i) {
        auto* e = static_cast<PdfAnnotEntry**>(list.data)[i];
        if (e->objectNumber() == num && e->objectGeneration() == gen) found = e;
      }
    }
  }
  KIB_CATCH(failure) {
    (void)failure;
    // After a failure even an entry already matched is dropped, and the callers then change
    // nothing.
    found = nullptr;
  }
  PdfValueArray::clear(&list);
  return found;
}

bool PdfPageView::editAnnotText(int32_t page, int32_t num, int32_t gen, int32_t which,
                                const char* utf8) {
  PdfAnnotEntry* e = findEntry(page, num, gen);
  if (e == nullptr) return false;
  BusyScope busy(this);
  // A found entry proves that the backend and its store exist, so neither is tested again. The
  // controller may be missing, and then the text is changed without a redraw.
  m_backend->annotStore()->setEntryText(e, which, utf8);
  if (m_controller != nullptr) m_controller->invalidateAndRedraw();
  return true;
}

bool PdfPageView::removeAnnot(int32_t page, int32_t num, int32_t gen) {
  PdfAnnotEntry* e = findEntry(page, num, gen);
  if (e == nullptr) return false;
  BusyScope busy(this);
  // The selection is dropped before the entry goes, so the controller is not left with a removed
  // annotation selected. Pages count from 1, so page 0 names none.
  if (m_controller != nullptr) m_controller->selectAnnotation(0, 0);
  // From here on e must not be used; only the redraw is left to do.
  m_backend->annotStore()->removeEntry(e);
  if (m_controller != nullptr) m_controller->invalidateAndRedraw();
  return true;
}

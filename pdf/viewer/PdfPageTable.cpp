/*
 * Holds one lazily made record per page and keeps the charge for lists and bitmaps in
 * m_memoryInUse. Both setters take ownership, delete what they replace and adjust the charge.
 * Storing a list also widens the range m_firstCached..m_lastCached; keepWindow and trimToBudget
 * work on that range, freeing a page with dropPage for its list and flags and then setBitmap with
 * null for its bitmap. Lookups go through record(), which creates nothing, so asking about an
 * untouched page leaves the table unchanged.
 */
#include "pdf/viewer/PdfPageTable.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "pdf/base/PdfFoundation.h"
#include "pdf/render/PdfDisplayList.h"
#include "skia/SkiaBitmap.h"

namespace {

int64_t BitmapBytes(const krskia::SkiaBitmap* bitmap) {
  // Both factors are widened before the multiplication: 40000 bytes a row times 60000 rows is
  // 2,400,000,000, more than an int32_t holds.
  return bitmap != nullptr ? int64_t(bitmap->rowBytes()) * int64_t(bitmap->height()) : 0;
}

// Never 0, never the same twice in the process.
uint64_t NextListStamp() {
  static std::atomic<uint64_t> last{0};
  // The atomic pre-increment hands out 1 first, which leaves 0 free to mean that a page has no
  // record.
  return ++last;
}

}  // namespace

PdfPageRecord::~PdfPageRecord() {
  delete displayList;
  delete bitmap;
}

PdfPageTable::PdfPageTable(int32_t pageCount, int32_t xrefEntries)
    : m_pageCount(pageCount > 0 ? pageCount : 0), m_firstCached(m_pageCount) {
  // The starting charge: 1000 cross-reference entries and 10 pages give 7000 + 12000 = 19000
  // bytes. Trimming cannot win this part back, as no drop subtracts it.
  m_memoryInUse = 7 * int64_t(xrefEntries > 0 ? xrefEntries : 0) + 1200 * int64_t(m_pageCount);
  if (m_pageCount == 0) return;
  // One slot more than there are pages, so that a page number is its own index; slot 0 stays null.
  const int64_t slots = int64_t(m_pageCount) + 1;
  m_records = static_cast<PdfPageRecord**>(PdfMem::allocArray(slots, sizeof(PdfPageRecord*)));
  if (m_records == nullptr) {
    PdfSetError(-1);
    return;
  }
  // Null marks a page without a record, and the destructor deletes whatever the slots hold, so
  // they must be cleared before any use.
  std::memset(m_records, 0, size_t(slots) * sizeof(PdfPageRecord*));
}

PdfPageTable::~PdfPageTable() {
  if (m_records == nullptr) return;
  for (int32_t p = 0; p <= m_pageCount; ++p) delete m_records[p];
  PdfMem::free(m_records);
}

PdfPageRecord* PdfPageTable::record(int32_t page) const {
  if (m_records == nullptr || page < 1 || page > m_pageCount) return nullptr;
  return m_records[page];
}

PdfPageRecord* PdfPageTable::getRecord(int32_t page, bool create) {
  if (m_records == nullptr || page < 1 || page > m_pageCount) return nullptr;
  if (m_records[page] == nullptr && create) {
    m_records[page] = new PdfPageRecord();
    if (m_records[page] == nullptr) PdfSetError(-1);
  }
  return m_records[page];
}

void PdfPageTable::setDisplayList(int32_t page, PdfDisplayList* list, int64_t bytes, int32_t width,
                                  int32_t height) {
  PdfPageRecord* r = getRecord(page, true);
  if (r == nullptr) {
    // The list already belongs to the table, so it is deleted even when no record can be had for
    // it.
    delete list;
    return;
  }
  if (r->displayList != list) {
    delete r->displayList;
    m_memoryInUse -= r->displayListBytes;
    r->displayList = nullptr;
    r->displayListBytes = 0;
  }
  r->flagA = 0;
  // The stamp moves on with each call, since a new list may be given the address of a deleted one
  // and the pointer alone would not show the change.
  r->listStamp = NextListStamp();
  r->displayList = list;
  r->displayListBytes = list != nullptr ? bytes : 0;
  m_memoryInUse += r->displayListBytes;
  r->width = width;
  r->height = height;
  // The range starts out empty, with first = pageCount and last = 0. In a 10-page document,
  // storing page 4 makes it 4..4, and storing page 6 then makes it 4..6.
  if (m_firstCached > page) m_firstCached = page;
  if (m_lastCached < page) m_lastCached = page;
  if (list != nullptr) r->hasDisplayList = 1;
}

void PdfPageTable::dropDisplayList(int32_t page) {
  PdfPageRecord* r = record(page);
  if (r == nullptr) return;
  delete r->displayList;
  r->displayList = nullptr;
  r->listStamp = NextListStamp();
  m_memoryInUse -= r->displayListBytes;
  r->displayListBytes = 0;
  r->hasDisplayList = 0;
  // The bitmap object stays in the record and stays charged; it merely stops counting as ready
  // until setBitmap or setReady raises the flag again.
  r->hasBitmap = 0;
}

void PdfPageTable::setBitmap(int32_t page, krskia::SkiaBitmap* bitmap) {
  // A null bitmap does not create a record, so clearing an untouched page costs nothing.
  PdfPageRecord* r = getRecord(page, bitmap != nullptr);
  if (r == nullptr) {
    delete bitmap;
    return;
  }
  if (r->bitmap != nullptr) {
    // The charge is worked out from the bitmap itself and not stored, so it has to be subtracted
    // before the bitmap is deleted.
    m_memoryInUse -= BitmapBytes(r->bitmap);
    delete r->bitmap;
    r->bitmap = nullptr;
    r->hasBitmap = 0;
  }
  r->bitmap = bitmap;
  if (bitmap != nullptr) {
    m_memoryInUse += BitmapBytes(bitmap);
    r->hasBitmap = 1;
  }
}

const PdfDisplayList* PdfPageTable::getDisplayList(int32_t page) const {
  const PdfPageRecord* r = record(page);
  return r != nullptr ? r->displayList : nullptr;
}

uint64_t PdfPageTable::displayListStamp(int32_t page) const {
  const PdfPageRecord* r = record(page);
  return r != nullptr ? r->listStamp : 0;
}

void PdfPageTable::setMatrix(int32_t page, const float m[6]) {
  PdfPageRecord* r = getRecord(page, true);
  if (r != nullptr) std::memcpy(r->matrix, m, sizeof r->matrix);
}

const float* PdfPageTable::getMatrix(int32_t page) const {
  const PdfPageRecord* r = record(page);
  return r != nullptr ? r->matrix : nullptr;
}

bool PdfPageTable::pageToDevice(int32_t page, float x, float y, int32_t* outX,
                                int32_t* outY) const {
  // With the matrix {2, 0, 0, 2, 10, 0}, x = 5.3 gives 10.6 + 10 + 0.5 = 21.1, stored as 21. The
  // outputs are left alone when the page has no record.
  const float* m = getMatrix(page);
  if (m == nullptr) return false;
  *outX = static_cast<int32_t>(m[0] * x + m[2] * y + m[4] + 0.5f);
  *outY = static_cast<int32_t>(m[1] * x + m[3] * y + m[5] + 0.5f);
  return true;
}

bool PdfPageTable::percentToDevice(int32_t page, float xPercent, float yPercent, int32_t* outX,
                                   int32_t* outY) const {
  // Percentages become fractions of 1, so this suits a matrix that maps the unit square to the
  // page: with {600, 0, 0, 800, 0, 0}, 50 and 25 percent land on 300 and 200.
  return pageToDevice(page, xPercent / 100, yPercent / 100, outX, outY);
}

bool PdfPageTable::deviceToPage(int32_t page, float out[6]) const {
  const float* m = getMatrix(page);
  return m != nullptr && invertMatrix(m, out);
}

bool PdfPageTable::invertMatrix(const float m[6], float out[6]) {
  // Worked in double to limit cancellation. For {2, 0, 0, 4, 10, 20} the determinant is 8 and the
  // inverse {0.5, 0, 0, 0.25, -5, -5}. `out` must not be `m`, because out[0] is written before
  // m[0] is read for the last time.
  const double det = double(m[0]) * m[3] - double(m[1]) * m[2];
  if (det == 0.0 || !std::isfinite(det)) return false;
  out[0] = float(m[3] / det);
  out[1] = float(-m[1] / det);
  out[2] = float(-m[2] / det);
  out[3] = float(m[0] / det);
  out[4] = float((double(m[2]) * m[5] - double(m[3]) * m[4]) / det);
  out[5] = float((double(m[1]) * m[4] - double(m[0]) * m[5]) / det);
  return true;
}

bool PdfPageTable::isReady(int32_t page, int32_t which) const {
  const PdfPageRecord* r = record(page);
  if (r == nullptr) return false;
  return which == 0 ? r->hasBitmap != 0 : r->hasDisplayList != 0;
}

void PdfPageTable::setReady(int32_t page, int32_t which, bool value) {
  PdfPageRecord* r = getRecord(page, true);
  if (r == nullptr) return;
  if (which != 1) r->hasBitmap = value ? 1 : 0;
  if (which != 0) r->hasDisplayList = value ? 1 : 0;
}

// Leaves the bitmap in place; a caller that wants the page's whole charge back follows with
// setBitmap(page, nullptr).
void PdfPageTable::dropPage(int32_t page) {
  PdfPageRecord* r = record(page);
  if (r == nullptr) return;
  dropDisplayList(page);
  r->flagA = r->flagB = r->scaledDone = 0;
}

void PdfPageTable::keepWindow(int32_t current, int32_t first, int32_t last, int32_t keptPage) {
  (void)current;
  if (m_firstCached <= m_lastCached) {
    for (int32_t p = m_firstCached; p <= m_lastCached; ++p) {
      if (p >= first && p <= last) continue;
      if (record(p) == nullptr || p == m_pinnedPage || p == keptPage) continue;
      dropPage(p);
      setBitmap(p, nullptr);
    }
  }
  // The window becomes the new range even if some of its pages have nothing cached yet.
  m_firstCached = first;
  m_lastCached = last;
}

bool PdfPageTable::trimToBudget(int32_t current, int64_t budget, int32_t* cachedPages) {
  if (cachedPages != nullptr) *cachedPages = m_lastCached - m_firstCached + 1;
  while (m_memoryInUse > budget) {
    // The farther end goes first, the upper one on a tie. With pages 2..9 cached and page 5
    // current, the order is 9, 8, 2, 7, 3; then 4..6 remain, neither distance reaches 2, and the
    // loop ends even if the charge is still over budget.
    const int32_t up = m_lastCached - current;
    const int32_t down = current - m_firstCached;
    if (up >= 2 && up >= down) {
      dropPage(m_lastCached);
      setBitmap(m_lastCached, nullptr);
      --m_lastCached;
    } else if (down >= 2 && down > up) {
      dropPage(m_firstCached);
      setBitmap(m_firstCached, nullptr);
      ++m_firstCached;
    } else {
      break;
    }
    if (cachedPages != nullptr) --*cachedPages;
  }
  return m_memoryInUse <= budget;
}

void PdfPageTable::dropPagesOutside(int32_t first, int32_t last) {
  for (int32_t p = 1; p <= m_pageCount; ++p) {
    if (p < first || p > last) {
      // Display lists are kept, so these pages can be drawn again from their lists.
      if (record(p) != nullptr) setBitmap(p, nullptr);
    }
  }
}

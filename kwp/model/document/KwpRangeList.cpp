/*
 * Holds the page ranges in one heap array of raw records and answers which range a page falls in
 * and what number it shows. Lookup goes through the records in list order and takes the first that
 * fits, so the order of appending matters. pageNumberFor builds on that lookup, while the parity
 * test uses only the two mode bytes.
 */
#include "kwp/model/document/KwpRangeList.h"

#include <cstring>

#include "common/context/KrHeap.h"

KwpRangeList::KwpRangeList() { reset(); }

KwpRangeList::~KwpRangeList() { freeRecords(); }

void KwpRangeList::freeRecords() {
  KrFree(m_pRecords);
  m_pRecords = nullptr;
  m_nCount = 0;
}

// The old records are freed before the new one is requested, so on failure they are gone too and
// both mode bytes are already 0.
bool KwpRangeList::reset() {
  m_bParityMode = 0;
  m_bOddFirst = 0;
  m_nRecordSize = static_cast<int32_t>(sizeof(KwpRangeRecord));
  freeRecords();
  m_pRecords = static_cast<KwpRangeRecord*>(KrCalloc(1, m_nRecordSize));
  if (m_pRecords == nullptr) return false;
  m_nCount = 1;
  m_pRecords[0].setDefaults();
  return true;
}

void KwpRangeList::resetRecord(int32_t i) {
  if (i >= 0 && i < m_nCount) m_pRecords[i].setDefaults();
}

KwpRangeRecord* KwpRangeList::getAt(int32_t i) const {
  return i >= 0 && i < m_nCount ? &m_pRecords[i] : nullptr;
}

// The copy is made before the old records are freed, so a failed allocation leaves this list as it
// was. An empty source empties this list.
bool KwpRangeList::assign(const KwpRangeList& other) {
  if (&other == this) return true;
  KwpRangeRecord* copy = nullptr;
  if (other.m_nCount > 0) {
    copy = static_cast<KwpRangeRecord*>(KrCalloc(other.m_nCount, m_nRecordSize));
    if (copy == nullptr) return false;
    std::memcpy(copy, other.m_pRecords, static_cast<size_t>(other.m_nCount) * m_nRecordSize);
  }
  freeRecords();
  m_bParityMode = other.m_bParityMode;
  m_bOddFirst = other.m_bOddFirst;
  m_pRecords = copy;
  m_nCount = copy != nullptr ? other.m_nCount : 0;
  return true;
}

bool KwpRangeList::append(const KwpRangeRecord& record) {
  // Copied first: the record may be one of the list's own, which the
  // resize moves.
  const KwpRangeRecord value = record;
  KwpRangeRecord* grown =
      static_cast<KwpRangeRecord*>(KrRealloc(m_pRecords, (m_nCount + 1) * m_nRecordSize));
  if (grown == nullptr) return false;
  m_pRecords = grown;
  m_pRecords[m_nCount++] = value;
  return true;
}

const KwpRangeRecord* KwpRangeList::findContaining(int32_t page) const {
  if (m_nCount <= 0 || m_pRecords == nullptr) return nullptr;
  for (int32_t i = 0; i < m_nCount; ++i) {
    const KwpRangeRecord& r = m_pRecords[i];
    // A first page below 1 marks no usable range and ends the search with the first record.
    if (r.firstPage < 1) return &m_pRecords[0];
    // An open-ended record matches without a look at its first page, so records after it are never
    // reached. With ranges 1 to 3 and then 4 onwards, page 9 fails the first and stops here at the
    // second.
    if (r.pageCount == 0) return &r;
    // The sum is taken in 64 bits because a large first page plus count could overflow 32.
    if (page >= r.firstPage &&
        static_cast<int64_t>(page) < static_cast<int64_t>(r.firstPage) + r.pageCount) {
      return &r;
    }
  }
  return &m_pRecords[0];
}

// 0 means no number. A range from page 4 with first number 1 gives page 6 the number 3. A page
// beyond all ranges falls back to the first record and counts on from there.
int32_t KwpRangeList::pageNumberFor(int32_t page, int32_t pageCount) const {
  if (page < 1 || pageCount < 1) return 0;
  const KwpRangeRecord* r = findContaining(page);
  if (r == nullptr) return 0;
  // Needed because the lookup can answer a record that starts after the page.
  if (r->firstNumber < 0 || r->firstPage < 1 || page < r->firstPage) return 0;
  return r->firstNumber + (page - r->firstPage);
}

int32_t KwpRangeList::isParityPage(int32_t page) const {
  if (m_bParityMode == 0) return 0;
  if (m_bOddFirst == 1) return page % 2 != 0 ? 1 : 0;
  return page % 2 == 0 ? 1 : 0;
}

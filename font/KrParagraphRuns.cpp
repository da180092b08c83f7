/*
 * Stores a paragraph as an array of separately allocated runs plus an array of language ranges,
 * all on the engine heap. Both arrays grow through grow, while a run's text grows through its own
 * reserve, which keeps characters and attribute bytes in one block. Allocation failure comes back
 * as false or null and leaves the stored counts usable.
 */
#include "font/KrParagraphRuns.h"

#include <cstring>

#include "common/context/KrHeap.h"
#include "font/KrBidi.h"
#include "font/KrParagraphRun.h"

namespace {
// Grows an engine-heap array to hold at least need items.
bool grow(void** block, int32_t* capacity, int32_t need, int32_t itemSize) {
  if (need <= *capacity) return true;
  // The cap keeps the doubling and the byte size within int32_t. Capacity goes 8, 16, 32, so a
  // need of 9 allocates 16 items.
  if (need > (1 << 24)) return false;
  int32_t cap = *capacity < 8 ? 8 : *capacity;
  while (cap < need) cap *= 2;
  void* p = KrRealloc(*block, cap * itemSize);
  if (p == nullptr) return false;
  *block = p;
  *capacity = cap;
  return true;
}
}  // namespace

// ---------------------------------------------------------------- KrParagraphRun

KrParagraphRun::~KrParagraphRun() { KrFree(m_pChars); }

// Being noexcept, a null from here makes the new expression yield null without running the
// constructor; addRun relies on that.
void* KrParagraphRun::operator new(size_t size) noexcept {
  return KrMalloc(static_cast<int32_t>(size));
}

void KrParagraphRun::operator delete(void* p) { KrFree(p); }

bool KrParagraphRun::reserve(int32_t n) {
  if (n <= m_nCapacity) return true;
  if (n > (1 << 24)) return false;
  int32_t cap = m_nCapacity < 16 ? 16 : m_nCapacity;
  while (cap < n) cap *= 2;
  // Characters, then the attribute bytes, in one block.
  uint16_t* block = static_cast<uint16_t*>(KrMalloc(cap * 3));
  if (block == nullptr) return false;
  // With a capacity of 32 the block is 96 bytes and the attributes start at byte 64. Their offset
  // depends on the capacity, so growing copies both parts separately instead of resizing the
  // block. m_pAttrs points inside the block and must not be freed.
  uint8_t* attrs = reinterpret_cast<uint8_t*>(block + cap);
  if (m_nLength > 0) {
    std::memcpy(block, m_pChars, static_cast<size_t>(m_nLength) * 2);
    std::memcpy(attrs, m_pAttrs, static_cast<size_t>(m_nLength));
  }
  KrFree(m_pChars);
  m_pChars = block;
  m_pAttrs = attrs;
  m_nCapacity = cap;
  return true;
}

bool KrParagraphRun::assign(const uint16_t* units, int32_t count, const uint8_t* attrs) {
  // Clearing the length first means reserve copies no old text and a failure leaves the run empty.
  m_nLength = 0;
  m_bAttrs = attrs != nullptr;
  if (count <= 0 || units == nullptr) return true;
  if (!reserve(count)) return false;
  std::memcpy(m_pChars, units, static_cast<size_t>(count) * 2);
  if (attrs != nullptr) {
    std::memcpy(m_pAttrs, attrs, static_cast<size_t>(count));
  } else {
    // Zeroed so that the bytes are defined if setHasAttrs turns them on later.
    std::memset(m_pAttrs, 0, static_cast<size_t>(count));
  }
  m_nLength = count;
  return true;
}

bool KrParagraphRun::append(uint16_t c, uint8_t attr) {
  if (!reserve(m_nLength + 1)) return false;
  m_pChars[m_nLength] = c;
  // Stored even while hasAttrs is false, which keeps both halves of the block filled to the same
  // length.
  m_pAttrs[m_nLength] = attr;
  ++m_nLength;
  return true;
}

void KrParagraphRun::truncate(int32_t n) {
  if (n >= 0 && n < m_nLength) m_nLength = n;
}

// ---------------------------------------------------------------- KrParagraphRuns

KrParagraphRuns::~KrParagraphRuns() {
  for (int32_t i = 0; i < m_nRuns; ++i) delete m_pRuns[i];
  KrFree(m_pRuns);
  KrFree(m_pRanges);
}

void* KrParagraphRuns::operator new(size_t size) noexcept {
  return KrMalloc(static_cast<int32_t>(size));
}

void KrParagraphRuns::operator delete(void* p) { KrFree(p); }

KrParagraphRun* KrParagraphRuns::addRun() {
  void* block = m_pRuns;
  if (!grow(&block, &m_nRunCapacity, m_nRuns + 1, static_cast<int32_t>(sizeof(void*))))
    return nullptr;
  // Stored before the run is allocated, because grow may have moved the array even if the next
  // step fails.
  m_pRuns = static_cast<KrParagraphRun**>(block);
  KrParagraphRun* r = new KrParagraphRun;
  if (r == nullptr) return nullptr;
  m_pRuns[m_nRuns++] = r;
  return r;
}

int32_t KrParagraphRuns::textLength() const {
  int32_t n = 0;
  for (int32_t i = 0; i < m_nRuns; ++i) n += m_pRuns[i]->length();
  return n;
}

bool KrParagraphRuns::setLanguage(uint16_t language, int32_t first, int32_t last) {
  void* block = m_pRanges;
  if (!grow(&block, &m_nRangeCapacity, m_nRanges + 1, static_cast<int32_t>(sizeof(LanguageRange))))
    return false;
  m_pRanges = static_cast<LanguageRange*>(block);
  // Ranges are appended as given, without merging or checking for overlap.
  m_pRanges[m_nRanges++] = {language, first, last};
  return true;
}

bool KrParagraphRuns::hasRtlLanguage() {
  if (rtl && m_nRanges == 0) {
    // The last position is inclusive: 10 characters give the range 0 to 9. The paragraph is
    // changed here, so later calls take the loop below.
    setLanguage(1, 0, textLength() - 1);
    return true;
  }
  for (int32_t i = 0; i < m_nRanges; ++i) {
    if (IsRtlLanguage(m_pRanges[i].language)) return true;
  }
  return false;
}

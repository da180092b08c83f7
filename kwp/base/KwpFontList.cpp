#include "kwp/base/KwpFontList.h"

#include <cstring>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"

namespace {

// Nothing in the engine says where a font list's records come from, so no
// start-up makes one: an empty list would send every face name to its
// default record. A filled list (the tests make one) is registered here with
// the context it belongs to and answered only while that context is current;
// without one the font tables keep the face names they are given.
KwpFontList* g_pFontList = nullptr;
KrEngineContext* g_pFontListContext = nullptr;

uint16_t foldAscii(uint16_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint16_t>(c + 32) : c; }

const uint16_t kTimes[] = {'T', 'i', 'm', 'e', 's', ' ', 'N', 'e',
                           'w', ' ', 'R', 'o', 'm', 'a', 'n', 0};

bool isEmptyName(const uint16_t* s) { return s == nullptr || s[0] == 0; }

}  // namespace

KwpFontList::KwpFontList() { m_default.clear(); }

KwpFontList::~KwpFontList() { release(); }

KwpFontList* KwpFontList::current() {
  return g_pFontListContext == KrGetContext() ? g_pFontList : nullptr;
}

void KwpFontList::setCurrent(KwpFontList* list) {
  g_pFontList = list;
  g_pFontListContext = list != nullptr ? KrGetContext() : nullptr;
}

void KwpFontList::release() {
  KrFree(m_pRecords);
  m_pRecords = nullptr;
  m_nCount = 0;
}

int32_t KwpFontList::compareNames(const uint16_t* a, const uint16_t* b) {
  bool ea = isEmptyName(a);
  bool eb = isEmptyName(b);
  if (ea || eb) return ea == eb ? 0 : (ea ? 1 : -1);
  bool va = a[0] == '@';
  bool vb = b[0] == '@';
  if (va != vb) return va ? 1 : -1;
  if (a[0] != b[0]) return a[0] < b[0] ? -1 : 1;
  for (int32_t i = 0; i < 32; ++i) {
    uint16_t ca = i < KwpFontRecord::kMaxNameUnits ? foldAscii(a[i]) : 0;
    uint16_t cb = i < KwpFontRecord::kMaxNameUnits ? foldAscii(b[i]) : 0;
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

bool KwpFontList::add(const KwpFontRecord& record) {
  int32_t lo = 0;
  int32_t hi = m_nCount;
  while (lo < hi) {
    int32_t mid = (lo + hi) / 2;
    if (compareNames(m_pRecords[mid].faceName, record.faceName) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo < m_nCount && compareNames(m_pRecords[lo].faceName, record.faceName) == 0) {
    m_pRecords[lo] = record;
    return true;
  }
  KwpFontRecord* grown = static_cast<KwpFontRecord*>(
      KrRealloc(m_pRecords, (m_nCount + 1) * static_cast<int32_t>(sizeof(KwpFontRecord))));
  if (grown == nullptr) return false;
  m_pRecords = grown;
  std::memmove(m_pRecords + lo + 1, m_pRecords + lo, (m_nCount - lo) * sizeof(KwpFontRecord));
  m_pRecords[lo] = record;
  ++m_nCount;
  return true;
}

const KwpFontRecord* KwpFontList::find(const uint16_t* faceName) const {
  if (isEmptyName(faceName)) return nullptr;
  int32_t lo = 0;
  int32_t hi = m_nCount - 1;
  while (lo <= hi) {
    int32_t mid = (lo + hi) / 2;
    int32_t c = compareNames(m_pRecords[mid].faceName, faceName);
    if (c == 0) return &m_pRecords[mid];
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return nullptr;
}

const KwpFontRecord* KwpFontList::defaultRecord() const {
  const KwpFontRecord* r = find(kTimes);
  if (r != nullptr) return r;
  r = find(m_default.faceName);
  return r != nullptr ? r : &m_default;
}

const KwpFontRecord* KwpFontList::lookup(const uint16_t* faceName) const {
  const KwpFontRecord* r = faceName != nullptr ? find(faceName) : nullptr;
  return r != nullptr ? r : defaultRecord();
}

bool KwpFontList::copyDefault(KwpFontRecord* out) const {
  if (out == nullptr) return false;
  *out = *lookup(nullptr);
  return true;
}

const KwpFontRecord* KwpFontList::timesRecord() {
  const KwpFontRecord* r = find(kTimes);
  if (r != nullptr) return r;
  m_default.setFaceName(kTimes);
  return &m_default;
}

KwpFontRecord* KwpFontList::findOrAddName(const uint16_t* faceName) {
  if (isEmptyName(faceName)) return nullptr;
  const KwpFontRecord* r = find(faceName);
  if (r == nullptr) {
    KwpFontRecord record;
    record.clear();
    record.setFaceName(faceName);
    if (!add(record)) return nullptr;
    r = find(faceName);
  }
  return const_cast<KwpFontRecord*>(r);
}

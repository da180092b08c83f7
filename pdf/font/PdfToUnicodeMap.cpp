#include "pdf/font/PdfToUnicodeMap.h"

#include <cstdio>
#include <cstring>

#include "pdf/base/PdfFoundation.h"
#include "pdf/font/PdfCMapText_p.h"

namespace {

constexpr uint32_t kRunFlag = 0x80000000u;
// A bfrange wider than this is cut: a hostile range must not cost 64K
// entries per line beyond the code space.
constexpr uint32_t kMaxRange = 0x10000;

uint32_t BytesToCode(const uint8_t* b, int32_t n) {
  uint32_t v = 0;
  for (int32_t i = 0; i < n && i < 4; ++i) v = v << 8 | b[i];
  return v;
}

// UTF-16BE bytes -> values (surrogate pairs joined).
int32_t Utf16ToUnits(const uint8_t* b, int32_t n, uint32_t* out) {
  int32_t k = 0;
  for (int32_t i = 0; i + 1 < n && k < kPdfMaxUnicodeUnits; i += 2) {
    uint32_t u = uint32_t(b[i]) << 8 | b[i + 1];
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < n) {
      uint32_t lo = uint32_t(b[i + 2]) << 8 | b[i + 3];
      if (lo >= 0xDC00 && lo < 0xE000) {
        u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        i += 2;
      }
    }
    out[k++] = u;
  }
  if (n == 1 && k == 0) out[k++] = b[0];
  return k;
}

}  // namespace

PdfToUnicodeMap::PdfToUnicodeMap() = default;

PdfToUnicodeMap::~PdfToUnicodeMap() {
  PdfMem::free(m_map);
  PdfMem::free(m_runs);
}

bool PdfToUnicodeMap::grow(uint32_t length) {
  if (length <= m_length) return true;
  if (length > kPdfMaxMappedCode + 1) return false;
  uint32_t cap = m_length < 256 ? 256 : m_length;
  while (cap < length) cap *= 2;
  if (cap > kPdfMaxMappedCode + 1) cap = kPdfMaxMappedCode + 1;
  uint32_t* m = static_cast<uint32_t*>(PdfMem::reallocArray(m_map, cap, sizeof(uint32_t)));
  if (m == nullptr) {
    PdfSetError(-1);
    return false;
  }
  std::memset(m + m_length, 0, (cap - m_length) * sizeof(uint32_t));
  m_map = m;
  m_length = cap;
  return true;
}

PdfToUnicodeMap* PdfToUnicodeMap::makeFrom256(const uint32_t* values) {
  PdfToUnicodeMap* map = new PdfToUnicodeMap();
  if (map == nullptr || !map->grow(256)) {
    if (map != nullptr) map->decRefCnt();
    PdfSetError(-1);
    return nullptr;
  }
  for (int32_t c = 0; c < 256; ++c) map->m_map[c] = values[c] & ~kRunFlag;
  return map;
}

namespace {

// The hexadecimal token at *p (skipping blanks); false when there is none
// or it is not hexadecimal up to the next blank. Values past 32 bits clamp.
bool HexToken(const char** p, uint32_t* value) {
  const char* s = *p;
  while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n') ++s;
  uint64_t v = 0;
  const char* start = s;
  for (;; ++s) {
    char c = *s;
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) break;
    v = v * 16 + uint64_t(d);
    if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;
  }
  if (s == start || (*s != 0 && *s != ' ' && *s != '\t' && *s != '\r' && *s != '\n')) return false;
  *p = s;
  *value = uint32_t(v);
  return true;
}

}  // namespace

PdfToUnicodeMap* PdfToUnicodeMap::readUnicodeToUnicode(const char* fileName) {
  if (fileName == nullptr || fileName[0] == 0) return nullptr;
  FILE* f = std::fopen(fileName, "r");
  if (f == nullptr) return nullptr;
  PdfToUnicodeMap* map = new PdfToUnicodeMap();
  if (map == nullptr || !map->grow(4096)) {
    if (map != nullptr) map->decRefCnt();
    std::fclose(f);
    PdfSetError(-1);
    return nullptr;
  }
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    size_t n = std::strlen(line);
    bool whole = n > 0 && line[n - 1] == '\n';
    // A longer line is read on in pieces; only its first piece counts.
    if (!whole && n == sizeof line - 1) {
      int c;
      while ((c = std::fgetc(f)) != EOF && c != '\n') {
      }
    }
    const char* p = line;
    uint32_t code, units[kPdfMaxUnicodeUnits];
    if (!HexToken(&p, &code)) continue;
    int32_t k = 0;
    while (k < kPdfMaxUnicodeUnits && HexToken(&p, &units[k])) ++k;
    if (k == 0 || code > kPdfMaxMappedCode) continue;
    map->setMapping(code, units, k);
  }
  std::fclose(f);
  map->setTag(fileName);
  return map;
}

void PdfToUnicodeMap::setMapping(uint32_t code, const uint32_t* units, int32_t n) {
  if (code > kPdfMaxMappedCode) return;
  if (n <= 0) {
    if (code < m_length) m_map[code] = 0;
    return;
  }
  if (!grow(code + 1)) return;
  if (n > kPdfMaxUnicodeUnits) n = kPdfMaxUnicodeUnits;
  if (n == 1 && (units[0] & kRunFlag) == 0) {
    m_map[code] = units[0];
    return;
  }
  if (m_runsLen + uint32_t(n) > 0xFFFFFFu) return;
  if (m_runsLen + uint32_t(n) > m_runsCap) {
    uint32_t cap = m_runsCap == 0 ? 64 : m_runsCap * 2;
    while (cap < m_runsLen + uint32_t(n)) cap *= 2;
    uint32_t* r = static_cast<uint32_t*>(PdfMem::reallocArray(m_runs, cap, sizeof(uint32_t)));
    if (r == nullptr) {
      PdfSetError(-1);
      return;
    }
    m_runs = r;
    m_runsCap = cap;
  }
  std::memcpy(m_runs + m_runsLen, units, size_t(n) * sizeof(uint32_t));
  m_map[code] = kRunFlag | uint32_t(n) << 24 | m_runsLen;
  m_runsLen += uint32_t(n);
}

PdfToUnicodeMap* PdfToUnicodeMap::copy() const {
  PdfToUnicodeMap* map = new PdfToUnicodeMap();
  if (map == nullptr || !map->grow(m_length)) {
    if (map != nullptr) map->decRefCnt();
    PdfSetError(-1);
    return nullptr;
  }
  if (m_length > 0) std::memcpy(map->m_map, m_map, m_length * sizeof(uint32_t));
  if (m_runsLen > 0) {
    map->m_runs = static_cast<uint32_t*>(PdfMem::reallocArray(nullptr, m_runsLen, sizeof(uint32_t)));
    if (map->m_runs == nullptr) {
      map->decRefCnt();
      PdfSetError(-1);
      return nullptr;
    }
    std::memcpy(map->m_runs, m_runs, m_runsLen * sizeof(uint32_t));
    map->m_runsLen = map->m_runsCap = m_runsLen;
  }
  map->m_refNum = m_refNum, map->m_refGen = m_refGen;
  return map;
}

int32_t PdfToUnicodeMap::mapToUnicode(uint32_t code, uint32_t* out, int32_t capacity) const {
  if (code >= m_length) return 0;
  uint32_t e = m_map[code];
  if (e == 0) return 0;
  if ((e & kRunFlag) == 0) {
    if (capacity > 0) out[0] = e;
    return 1;
  }
  int32_t n = int32_t(e >> 24 & 0xF);
  uint32_t at = e & 0xFFFFFF;
  for (int32_t i = 0; i < n && i < capacity; ++i) out[i] = m_runs[at + uint32_t(i)];
  return n;
}

PdfToUnicodeMap* PdfToUnicodeMap::parseString(const char* text, int32_t length,
                                              int32_t bitsPerCode) {
  PdfToUnicodeMap* map = new PdfToUnicodeMap();
  if (map == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  map->mergeString(text, length, bitsPerCode);
  return map;
}

void PdfToUnicodeMap::mergeString(const char* text, int32_t length, int32_t bitsPerCode) {
  if (text == nullptr || length <= 0) return;
  PdfCMapText t{text, text + length};
  uint8_t a[64], b[64], d[64];
  int32_t na = 0, nb = 0, nd = 0;
  char word[64];
  uint32_t units[kPdfMaxUnicodeUnits];
  int kind;
  while ((kind = t.next(a, &na, word, sizeof(word))) != 0) {
    if (kind != 2) continue;
    if (std::strcmp(word, "beginbfchar") == 0) {
      for (;;) {
        kind = t.next(a, &na, word, sizeof(word));
        if (kind != 1) break;
        if (t.next(d, &nd, word, sizeof(word)) != 1) break;
        setMapping(BytesToCode(a, na), units, Utf16ToUnits(d, nd, units));
      }
    } else if (std::strcmp(word, "beginbfrange") == 0) {
      for (;;) {
        kind = t.next(a, &na, word, sizeof(word));
        if (kind != 1) break;
        if (t.next(b, &nb, word, sizeof(word)) != 1) break;
        uint32_t lo = BytesToCode(a, na), hi = BytesToCode(b, nb);
        if (hi > kPdfMaxMappedCode) hi = kPdfMaxMappedCode;
        kind = t.next(d, &nd, word, sizeof(word));
        if (kind == 1) {
          int32_t n = Utf16ToUnits(d, nd, units);
          for (uint32_t c = lo; c <= hi && n > 0 && c - lo < kMaxRange; ++c) {
            setMapping(c, units, n);
            ++units[n - 1];  // the last value counts up through the range
          }
        } else if (kind == 3) {
          uint32_t c = lo;
          while ((kind = t.next(d, &nd, word, sizeof(word))) == 1) {
            if (c <= hi) setMapping(c, units, Utf16ToUnits(d, nd, units));
            ++c;
          }
        } else {
          break;
        }
      }
    }
  }
  (void)bitsPerCode;
}

void PdfToUnicodeMap::setTag(const char* tag) {
  size_t n = tag != nullptr ? std::strlen(tag) : 0;
  if (n >= sizeof m_tag) n = sizeof m_tag - 1;
  if (n > 0) std::memcpy(m_tag, tag, n);
  m_tag[n] = 0;
}

PdfToUnicodeCache::PdfToUnicodeCache(int32_t slots)
    : m_slots(slots < 1 ? 1 : slots > kMaxSlots ? kMaxSlots : slots) {}

PdfToUnicodeCache::~PdfToUnicodeCache() {
  for (int32_t i = 0; i < m_count; ++i) m_maps[i]->decRefCnt();
}

PdfToUnicodeMap* PdfToUnicodeCache::moveToFront(int32_t i) {
  PdfToUnicodeMap* m = m_maps[i];
  std::memmove(m_maps + 1, m_maps, size_t(i) * sizeof(PdfToUnicodeMap*));
  m_maps[0] = m;
  m->incRefCnt();
  return m;
}

PdfToUnicodeMap* PdfToUnicodeCache::getByTag(const char* key) {
  if (key == nullptr || key[0] == 0) return nullptr;
  for (int32_t i = 0; i < m_count; ++i) {
    const char* t = m_maps[i]->tag();
    if (t[0] != 0 && std::strcmp(t, key) == 0) return moveToFront(i);
  }
  return nullptr;
}

PdfToUnicodeMap* PdfToUnicodeCache::getByRef(int32_t num, int32_t gen) {
  if (num < 0 || gen < 0) return nullptr;
  for (int32_t i = 0; i < m_count; ++i)
    if (m_maps[i]->m_refNum == num && m_maps[i]->m_refGen == gen) return moveToFront(i);
  return nullptr;
}

void PdfToUnicodeCache::add(PdfToUnicodeMap* map) {
  if (map == nullptr) return;
  for (int32_t i = 0; i < m_count; ++i)
    if (m_maps[i] == map) return;
  map->incRefCnt();
  if (m_count == m_slots) m_maps[--m_count]->decRefCnt();
  std::memmove(m_maps + 1, m_maps, size_t(m_count) * sizeof(PdfToUnicodeMap*));
  m_maps[0] = map;
  ++m_count;
}

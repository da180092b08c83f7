/*
 * Keeps the table from a font's character codes to Unicode text, fills it from an array, a CMap
 * text or a plain hexadecimal file, and looks it up in both directions. CMap text runs through the
 * tokenizer in mergeText, which hands each well-formed entry to addMapping; that decodes the hex
 * digits and calls setMapping, which grows the dense table and stores either a value in place or a
 * run in the side table. A new map carries one reference that belongs to its creator, and the
 * cache at the end takes further references for itself and for the callers it hands a map to.
 */
#include "pdf/font/PdfToUnicodeMap.h"

#include <cstdio>
#include <cstring>

#include "pdf/base/PdfFoundation.h"
#include "pdf/font/PdfCMap.h"
#include "pdf/parse/PdfTokenizer.h"

namespace {

// Marks an entry that points into m_runs. Unicode ends at 0x10FFFF, so an ordinary code point
// leaves this bit clear.
constexpr uint32_t kRunFlag = 0x80000000u;
// A bfrange wider than this is cut: a hostile range must not cost 64K
// entries per line beyond the code space.
constexpr uint32_t kMaxRange = 0x10000;

}  // namespace

PdfToUnicodeMap::PdfToUnicodeMap() = default;

// Private, so a map is given up through decRefCnt, which deletes it with its last reference.
PdfToUnicodeMap::~PdfToUnicodeMap() {
  PdfMem::free(m_map);
  PdfMem::free(m_runs);
}

// Makes room for `length` codes. m_length is the allocated size, doubled from 256, and not the
// highest code plus one: asking for 300 codes in an empty map gives 512. The members change only
// once the allocation has succeeded.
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
  // Entries past the old length must read as 0, which means unmapped, or lookups would take stray
  // bits for values or runs.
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
  // Bit 31 is cleared so that no input value can be taken for a run index.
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
    // The clamp acts after each digit, so v * 16 + 15 stays far inside 64 bits however long the
    // token is.
    if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;
  }
  // Stopping on anything but a blank or the end means the token was not pure hex: "41G" is refused
  // whole and *p stays where it was.
  if (s == start || (*s != 0 && *s != ' ' && *s != '\t' && *s != '\r' && *s != '\n')) return false;
  *p = s;
  *value = uint32_t(v);
  return true;
}

}  // namespace

// Each line goes through HexToken: the first number is the code, the rest its values, so "0041
// 0066 0069" maps 0x41 to a run of two. Lines that start with no hex token, such as comments or
// blanks, drop out there.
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
    // A code with no value after it is ignored here; passing k = 0 on would erase an earlier
    // mapping of that code.
    if (k == 0 || code > kPdfMaxMappedCode) continue;
    map->setMapping(code, units, k);
  }
  std::fclose(f);
  map->setTag(fileName);
  return map;
}

// Stores one mapping, replacing what the code had. Memory failure shows only through PdfSetError,
// as nothing is returned. A single value of 0 has the same effect as unmapping, because 0 is the
// unmapped entry.
void PdfToUnicodeMap::setMapping(uint32_t code, const uint32_t* units, int32_t n) {
  if (code > kPdfMaxMappedCode) return;
  if (n <= 0) {
    // Unmapping a code beyond the table needs no growth, since such codes already read as
    // unmapped.
    if (code < m_length) m_map[code] = 0;
    return;
  }
  if (!grow(code + 1)) return;
  if (n > kPdfMaxUnicodeUnits) n = kPdfMaxUnicodeUnits;
  // A single value with bit 31 set cannot be held in place and goes on as a run of length 1.
  if (n == 1 && (units[0] & kRunFlag) == 0) {
    m_map[code] = units[0];
    return;
  }
  // The entry has 24 bits for the run's position, so the side table may not grow past what they
  // can address.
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
  // For example, three values appended at position 10 give 0x80000000 | 0x03000000 | 0x0A =
  // 0x8300000A. Runs are only ever appended, so positions held by other entries stay right when
  // the table is reallocated.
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
  // Entries can be copied bit for bit, run entries too, because they hold positions in m_runs
  // rather than pointers and the runs are copied in the same order.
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

// Reads the entry as setMapping packed it. A run longer than `capacity` is cut to it without
// notice, so pass room for kPdfMaxUnicodeUnits values to get the whole text.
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
  if (n > capacity) n = capacity < 0 ? 0 : capacity;
  for (int32_t i = 0; i < n; ++i) out[i] = m_runs[at + uint32_t(i)];
  return n;
}

// Null or empty text still gives a map, one with no codes; null comes back only when the map
// object itself cannot be made.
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

// The resource text is needed only while it is parsed, so it is freed before returning. The map
// leaves here without a tag.
PdfToUnicodeMap* PdfToUnicodeMap::parseResource(const char* name, int32_t bitsPerCode) {
  int32_t length = 0;
  char* text = PdfCMap::readResource(name, &length);
  if (text == nullptr) return nullptr;
  PdfToUnicodeMap* map = parseString(text, length, bitsPerCode);
  PdfMem::free(text);
  return map;
}

namespace {

constexpr int32_t kMaxToken = 256;
// usecmap chains deeper than this (or looping) stop there.
constexpr int32_t kMaxUseDepth = 8;

// Byte source for the tokenizer: `pos` is the address of the byte itself. Reading it as unsigned
// keeps bytes from 0x80 up from turning negative.
int MemoryByte(void* pos) { return *static_cast<const unsigned char*>(pos); }

int HexDigit(char c) {
  return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// A code token of d hex digits, "<" first and ">" after them; with
// `zeroPrefix` also d + 2 digits of which the first two are "00". False for
// anything else.
bool CodeToken(const char* tok, int32_t len, int32_t d, bool zeroPrefix, uint32_t* code) {
  bool good = len == d + 2 && tok[0] == '<' && tok[d + 1] == '>';
  if (!good && zeroPrefix) {
    good = len == d + 4 && tok[0] == '<' && tok[d + 3] == '>' && tok[1] == '0' && tok[2] == '0';
  }
  if (!good) return false;
  unsigned int v = 0;
  // The scan stops by itself at the closing ">", which is no hex digit.
  if (std::sscanf(tok + 1, "%x", &v) != 1) return false;
  *code = v;
  return true;
}

// Checks the brackets only; addMapping counts a character that is no hex digit as 0.
bool TargetToken(const char* tok, int32_t len) { return len >= 2 && tok[0] == '<' && tok[len - 1] == '>'; }

}  // namespace

// `digits` points past the "<" and n leaves out both brackets. With n up to 4, "0041" and offset 2
// give 0x43.
void PdfToUnicodeMap::addMapping(uint32_t code, const char* digits, int32_t n, uint32_t offset) {
  uint32_t units[kPdfMaxUnicodeUnits];
  if (n <= 4) {
    uint32_t v = 0;
    for (int32_t i = 0; i < n; ++i) {
      int h = HexDigit(digits[i]);
      v = v * 16 + uint32_t(h < 0 ? 0 : h);
    }
    units[0] = v + offset;
    setMapping(code, units, 1);
    return;
  }
  // UTF-16 units, four digits each; the offset counts up the last one.
  uint32_t utf16[kPdfMaxUnicodeUnits];
  // Digits left over after the last full group of four are dropped, and units past the eighth are
  // too.
  int32_t count = n / 4 > kPdfMaxUnicodeUnits ? kPdfMaxUnicodeUnits : n / 4;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t v = 0;
    for (int32_t k = 0; k < 4; ++k) {
      int h = HexDigit(digits[4 * i + k]);
      v = v * 16 + uint32_t(h < 0 ? 0 : h);
    }
    utf16[i] = v;
  }
  // Added before the pairs are joined, so a range that starts at a surrogate pair counts up
  // through its low half.
  utf16[count - 1] += offset;
  // Surrogate pairs become the one value they stand for.
  int32_t k = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint32_t u = utf16[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < count && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000) {
      // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without
      // its partner is kept as its own value.
      u = 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    }
    units[k++] = u;
  }
  setMapping(code, units, k);
}

void PdfToUnicodeMap::mergeString(const char* text, int32_t length, int32_t bitsPerCode) {
  mergeText(text, length, bitsPerCode, 0);
}

// Walks the text with a window of two tokens, because "usecmap" follows the name it applies to. A
// base map is merged at the point where it is named, so entries that come later in this text
// override it.
void PdfToUnicodeMap::mergeText(const char* text, int32_t length, int32_t bitsPerCode, int32_t depth) {
  if (text == nullptr || length <= 0) return;
  // Hex digits in one code: 16-bit codes have 4, 8-bit codes have 2.
  const int32_t d = bitsPerCode / 4;
  PdfTokenizer t(MemoryByte, const_cast<char*>(text), true, length);
  char prev[kMaxToken], next[kMaxToken], a[kMaxToken], b[kMaxToken], c[kMaxToken];
  int32_t np = 0, nn = 0, na = 0, nb = 0, nc = 0;
  if (!t.getToken(prev, kMaxToken, &np)) return;
  while (t.getToken(next, kMaxToken, &nn)) {
    if (std::strcmp(next, "usecmap") == 0 && prev[0] == '/') {
      // The top text has depth 0, so at most 8 resources are nested; past that the usecmap is
      // skipped and the rest of the text still counts.
      if (depth < kMaxUseDepth) {
        int32_t used = 0;
        if (char* base = PdfCMap::readResource(prev + 1, &used)) {
          mergeText(base, used, bitsPerCode, depth + 1);
          PdfMem::free(base);
        }
      }
    } else if (std::strcmp(next, "beginbfchar") == 0) {
      // A malformed pair is passed over; the pairs after it still count.
      while (t.getToken(a, kMaxToken, &na) && std::strcmp(a, "endbfchar") != 0 &&
             t.getToken(b, kMaxToken, &nb) && std::strcmp(b, "endbfchar") != 0) {
        uint32_t code = 0;
        if (CodeToken(a, na, d, true, &code) && TargetToken(b, nb)) addMapping(code, b + 1, nb - 2, 0);
      }
    } else if (std::strcmp(next, "beginbfrange") == 0) {
      while (t.getToken(a, kMaxToken, &na) && std::strcmp(a, "endbfrange") != 0 &&
             t.getToken(b, kMaxToken, &nb) && std::strcmp(b, "endbfrange") != 0 &&
             t.getToken(c, kMaxToken, &nc) && std::strcmp(c, "endbfrange") != 0) {
        uint32_t lo = 0, hi = 0;
        // `range` is only remembered here, not acted on, so that the target or array of a bad
        // entry is still consumed and the next entry starts at the right token.
        const bool range = CodeToken(a, na, d, false, &lo) && CodeToken(b, nb, d, false, &hi) && lo <= hi;
        if (hi > kPdfMaxMappedCode) hi = kPdfMaxMappedCode;
        if (std::strcmp(c, "[") == 0) {
          // The whole array is read, so that a longer one than its range
          // does not make its last targets the next entry.
          uint32_t i = 0;
          bool ended = false;
          while (t.getToken(c, kMaxToken, &nc) && std::strcmp(c, "]") != 0) {
            if (std::strcmp(c, "endbfrange") == 0) {
              ended = true;
              break;
            }
            // The index moves on for a malformed target too, so the targets after it keep their
            // codes. With codes 5 to 6 and three targets, the third is read and dropped.
            if (range && lo + i <= hi && TargetToken(c, nc)) addMapping(lo + i, c + 1, nc - 2, 0);
            ++i;
          }
          // "endbfrange" inside an array closes the section as well; reading on would take the
          // following text for ranges.
          if (ended) break;
        } else if (range && TargetToken(c, nc)) {
          for (uint32_t code = lo; code <= hi && code - lo < kMaxRange; ++code)
            addMapping(code, c + 1, nc - 2, code - lo);
        }
      }
    } else {
      // Slides the window by one token; the extra byte is the terminating zero.
      std::memcpy(prev, next, size_t(nn) + 1);
      continue;
    }
    // After a section (or a usecmap) the next token starts afresh.
    if (!t.getToken(prev, kMaxToken, &np)) return;
  }
}

// Scans the codes upwards, so the lowest matching one wins and a miss costs a pass over the whole
// table. Runs match only when both length and values agree.
bool PdfToUnicodeMap::mapToCharCode(const uint32_t* units, int32_t count, uint32_t* code) const {
  if (units == nullptr || count <= 0 || code == nullptr) return false;
  for (uint32_t c = 0; c < m_length; ++c) {
    const uint32_t e = m_map[c];
    if (e == 0) continue;
    if ((e & kRunFlag) == 0) {
      if (count == 1 && e == units[0]) {
        *code = c;
        return true;
      }
      continue;
    }
    const int32_t n = int32_t(e >> 24 & 0xF);
    if (n == count && std::memcmp(m_runs + (e & 0xFFFFFF), units, size_t(n) * sizeof(uint32_t)) == 0) {
      *code = c;
      return true;
    }
  }
  return false;
}

void PdfToUnicodeMap::setTag(const char* tag) {
  size_t n = tag != nullptr ? std::strlen(tag) : 0;
  // Keeps one byte for the terminating zero. A null tag clears the name.
  if (n >= sizeof m_tag) n = sizeof m_tag - 1;
  if (n > 0) std::memcpy(m_tag, tag, n);
  m_tag[n] = 0;
}

PdfToUnicodeCache::PdfToUnicodeCache(int32_t slots)
    : m_slots(slots < 1 ? 1 : slots > kMaxSlots ? kMaxSlots : slots) {}

PdfToUnicodeCache::~PdfToUnicodeCache() {
  // Gives up the cache's own references only; maps that others still hold live on.
  for (int32_t i = 0; i < m_count; ++i) m_maps[i]->decRefCnt();
}

// Shifts slots 0 to i - 1 up by one over slot i, so with i = 2 the order A B C D becomes C A B D.
// The added reference is the caller's, to be given back with decRefCnt.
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
  // Maps that came from no object carry -1 as their reference, so a negative key must not match
  // them.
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
  // The map in the last slot has gone unused longest. Dropping it first lowers m_count, which
  // keeps the shift below inside the slots.
  if (m_count == m_slots) m_maps[--m_count]->decRefCnt();
  std::memmove(m_maps + 1, m_maps, size_t(m_count) * sizeof(PdfToUnicodeMap*));
  m_maps[0] = map;
  ++m_count;
}

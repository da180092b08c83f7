/*
 * Parses CMap text into sorted ranges from character codes to CIDs and uses them to cut strings
 * into codes. Text comes from a stream of the document or from the installed CMap folders; a
 * usecmap in it loads a parent map, so parse and LoadNamed call each other and build a chain.
 * Lookups try a map's own ranges before its parent's. getCID reads forwards, from bytes to a CID,
 * while setReverseMap collects the codes that lead to each CID. PdfCMapCache keeps recently used
 * named maps, and reference counts let fonts, children and the cache share them.
 */
#include "pdf/font/PdfCMap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfObject.h"
#include "pdf/font/PdfCMapText_p.h"
#include "pdf/font/PdfFont.h"
#include "pdf/font/PdfPathHelpers.h"
#include "pdf/stream/PdfStream.h"

namespace {

// The most CMaps that one usecmap chain may load, the first included.
constexpr int32_t kMaxChain = 8;
constexpr int32_t kMaxCMapText = 8 << 20;
const char kCMapDir[] = "/usr/share/poppler/cMap";

// Joins bytes with the first one highest: 81 40 becomes 0x8140. Only the first four bytes count,
// as many as fit the result.
uint32_t BytesToCode(const uint8_t* b, int32_t n) {
  uint32_t v = 0;
  for (int32_t i = 0; i < n && i < 4; ++i) v = v << 8 | b[i];
  return v;
}

// A CMap name is a plain file name: no separators, no dots first.
bool SafeName(const char* n) {
  if (n == nullptr || n[0] == 0 || n[0] == '.') return false;
  for (const char* p = n; *p != 0; ++p) {
    if (*p == '/' || *p == '\\') return false;
  }
  // With both names under 128 characters, the folder, the collection and the name stay far below
  // the 512 bytes of the path buffers, so a path is never cut into a different one.
  return std::strlen(n) < 128;
}

// Loads a CMap by name and parses it. chain lists the names already being loaded, outermost first,
// and depth is their number. Null, when the file is missing or the chain closes on itself or grows
// too long, just leaves the map that asked without a parent.
PdfCMap* LoadNamed(const char* collection, const char* name, const char* const* chain,
                   int32_t depth) {
  if (!SafeName(name) || !SafeName(collection)) return nullptr;
  for (int32_t i = 0; i < depth; ++i) {
    if (std::strcmp(chain[i], name) == 0) return nullptr;  // a cycle
  }
  if (depth >= kMaxChain) return nullptr;
  // The collection's own folder first, then every folder of the package:
  // a font of another (or the Identity) collection may name any of them.
  static const char* const kFolders[] = {"Adobe-Japan1", "Adobe-GB1", "Adobe-CNS1",
                                         "Adobe-Korea1", "Adobe-KR",  "Adobe-Japan2"};
  char path[512];
  std::snprintf(path, sizeof(path), "%s/%s/%s", kCMapDir, collection, name);
  int32_t len = 0;
  // A missing file is not an error yet: null here starts the search through the other folders,
  // which ends at the first one that has the name.
  char* text = PdfReadFileAll(path, kMaxCMapText, &len);
  for (size_t i = 0; text == nullptr && i < sizeof(kFolders) / sizeof(kFolders[0]); ++i) {
    if (std::strcmp(kFolders[i], collection) == 0) continue;
    std::snprintf(path, sizeof(path), "%s/%s/%s", kCMapDir, kFolders[i], name);
    text = PdfReadFileAll(path, kMaxCMapText, &len);
  }
  if (text == nullptr) return nullptr;
  // The names so far plus this one go down to parse, which hands them back here for a nested
  // usecmap. depth is at most 7 at this point, so the array has room.
  const char* names[kMaxChain + 1];
  for (int32_t i = 0; i < depth; ++i) names[i] = chain[i];
  names[depth] = name;
  PdfCMap* m = PdfCMap::parse(collection, text, len, names, depth + 1);
  // The ranges hold numbers, not pointers into the text, so the text can go once parsing is done.
  PdfMem::free(text);
  return m;
}

}  // namespace

// Returns the raw text without parsing it. The empty folder name comes first and stands for the
// CMap directory itself. The caller frees the text.
char* PdfCMap::readResource(const char* name, int32_t* length) {
  *length = 0;
  if (!SafeName(name)) return nullptr;
  static const char* const kFolders[] = {"",           "Adobe-Japan1", "Adobe-GB1", "Adobe-CNS1",
                                         "Adobe-Korea1", "Adobe-KR",   "Adobe-Japan2"};
  char path[512];
  for (const char* folder : kFolders) {
    std::snprintf(path, sizeof(path), "%s/%s%s%s", kCMapDir, folder, folder[0] != 0 ? "/" : "", name);
    if (char* text = PdfReadFileAll(path, kMaxCMapText, length)) return text;
  }
  return nullptr;
}

// Dropping the reference to the parent may delete it too, and so on up the chain, unless something
// else still holds it.
PdfCMap::~PdfCMap() {
  PdfMem::free(m_space);
  PdfMem::free(m_ranges);
  if (m_parent != nullptr) m_parent->decRefCnt();
}

// The identity maps need no file, only a flag that getCID and setReverseMap test first. Other
// names are loaded from the installed folders, and null means none was found. The collection and
// name are recorded so that match can recognise the map later.
PdfCMap* PdfCMap::makePredefined(const char* collection, const char* name) {
  if (name == nullptr) return nullptr;
  // "Identity" is the horizontal identity as well.
  if (std::strcmp(name, "Identity-H") == 0 || std::strcmp(name, "Identity-V") == 0 ||
      std::strcmp(name, "Identity") == 0) {
    PdfCMap* m = new PdfCMap();
    if (m == nullptr) {
      PdfSetError(-1);
      return nullptr;
    }
    m->m_identity = true;
    m->m_wMode = std::strcmp(name, "Identity-V") == 0 ? 1 : 0;
    std::snprintf(m->m_collection, sizeof m->m_collection, "%s", collection != nullptr ? collection : "");
    std::snprintf(m->m_name, sizeof m->m_name, "%s", name);
    return m;
  }
  PdfCMap* m = LoadNamed(collection, name, nullptr, 0);
  if (m != nullptr) {
    std::snprintf(m->m_collection, sizeof m->m_collection, "%s", collection);
    std::snprintf(m->m_name, sizeof m->m_name, "%s", name);
  }
  return m;
}

// A map without a name, such as one parsed from a stream, matches nothing.
bool PdfCMap::match(const char* collection, const char* name) const {
  return collection != nullptr && name != nullptr && m_name[0] != 0 &&
         std::strcmp(m_collection, collection) == 0 && std::strcmp(m_name, name) == 0;
}

PdfCMapCache::~PdfCMapCache() {
  for (int32_t i = 0; i < m_count; ++i) m_maps[i]->decRefCnt();
}

// Keeps the maps with the most recently used one first. The caller receives its own reference in
// addition to the one the cache holds, so a map pushed out of the cache lives on while a font uses
// it.
PdfCMap* PdfCMapCache::getCMap(const char* collection, const char* name) {
  if (collection == nullptr || name == nullptr) return nullptr;
  for (int32_t i = 0; i < m_count; ++i) {
    PdfCMap* m = m_maps[i];
    if (!m->match(collection, name)) continue;
    // Moves the hit to the front by shifting those before it down one place: A B C with a hit on C
    // becomes C A B.
    for (int32_t k = i; k > 0; --k) m_maps[k] = m_maps[k - 1];
    m_maps[0] = m;
    m->incRefCnt();
    return m;
  }
  PdfCMap* m = PdfCMap::makePredefined(collection, name);
  if (m == nullptr) return nullptr;
  // A cut name would never compare equal, so each request would add another copy and push useful
  // maps out. The map goes to the caller with the single reference it was created with.
  if (std::strlen(name) >= sizeof m->m_name || std::strlen(collection) >= sizeof m->m_collection)
    return m;  // a name too long to match again: not kept
  // A full cache drops its last entry, the one unused for longest.
  if (m_count == kSlots) m_maps[--m_count]->decRefCnt();
  for (int32_t k = m_count; k > 0; --k) m_maps[k] = m_maps[k - 1];
  m_maps[0] = m;
  ++m_count;
  // The reference from creation now belongs to the cache; this one is the caller's.
  m->incRefCnt();
  return m;
}

// Text that is empty or could not be read still gives a map, one without ranges, so a result other
// than null does not show that anything was parsed.
PdfCMap* PdfCMap::makeFromStream(const char* collection, PdfStream* str) {
  int32_t len = 0;
  uint8_t* text = PdfReadStreamAll(str, kMaxCMapText, &len);
  PdfCMap* m = parse(collection, reinterpret_cast<char*>(text), len, nullptr, 0);
  PdfMem::free(text);
  return m;
}

// Capacity starts at 64 and doubles. When memory runs out the list keeps what it has, and the
// parser leaves the current section.
bool PdfCMap::addRange(PdfCMapRange** list, int32_t* count, int32_t* cap, const PdfCMapRange& r) {
  if (*count == *cap) {
    int32_t n = *cap == 0 ? 64 : *cap * 2;
    auto* grown = static_cast<PdfCMapRange*>(PdfMem::reallocArray(*list, n, sizeof(PdfCMapRange)));
    if (grown == nullptr) {
      PdfSetError(-1);
      return false;
    }
    *list = grown;
    *cap = n;
  }
  (*list)[(*count)++] = r;
  return true;
}

// Goes through the tokens once and acts on the few operators it knows. next returns 0 at the end,
// 1 for a code string, whose bytes go to the first buffer, and 2 for a word. The section loops end
// at the first token that does not fit, normally the closing operator.
PdfCMap* PdfCMap::parse(const char* collection, const char* text, int32_t length,
                        const char* const* chain, int32_t depth) {
  PdfCMap* m = new PdfCMap();
  if (m == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  if (text == nullptr || length <= 0) return m;
  PdfCMapText t{text, text + length};
  uint8_t a[64], b[64];
  int32_t na = 0, nb = 0;
  char word[128], prev[128] = "";
  int kind;
  while ((kind = t.next(a, &na, word, sizeof(word))) != 0) {
    // prev is the word directly before the current one, since the name comes ahead of usecmap. Any
    // other token in between clears it.
    if (kind != 2) {
      prev[0] = 0;
      continue;
    }
    // Only the first usecmap that loads counts; once a parent is set, later ones are passed over.
    if (std::strcmp(word, "usecmap") == 0 && prev[0] != 0 && m->m_parent == nullptr) {
      m->m_parent = LoadNamed(collection, prev, chain, depth);
    } else if (std::strcmp(word, "WMode") == 0) {
      if (t.next(a, &na, word, sizeof(word)) == 2) m->m_wMode = std::atoi(word) == 1 ? 1 : 0;
    } else if (std::strcmp(word, "begincodespacerange") == 0) {
      while (t.next(a, &na, word, sizeof(word)) == 1 && t.next(b, &nb, word, sizeof(word)) == 1) {
        // Both ends of a code space need the same length, from 1 to 4 bytes, because they are
        // compared byte by byte.
        if (na < 1 || na > 4 || nb != na) continue;
        PdfCMapRange r{BytesToCode(a, na), BytesToCode(b, nb), 0, uint8_t(na)};
        if (!m->addRange(&m->m_space, &m->m_spaceCount, &m->m_spaceCap, r)) break;
      }
    } else if (std::strcmp(word, "begincidrange") == 0) {
      // The third token is the CID, read as a word. Its byte buffer argument is the upper half of
      // b, so the last code in the lower half stays intact, but nb may be overwritten; the length
      // is therefore taken from na.
      while (t.next(a, &na, word, sizeof(word)) == 1 && t.next(b, &nb, word, sizeof(word)) == 1 &&
             t.next(b + 32, &nb, word, sizeof(word)) == 2) {
        if (na < 1 || na > 4) continue;
        uint32_t lo = BytesToCode(a, na);
        PdfCMapRange r{lo, BytesToCode(b, na), uint32_t(std::strtoul(word, nullptr, 10)),
                       uint8_t(na)};
        // Only the last byte runs through a range, under the first code's
        // upper bytes (those of the last code are not looked at).
        if (na >= 2) r.hi = (lo & ~0xFFu) | (r.hi & 0xFFu);
        // With the upper bytes taken from the first code, <8180> <8240> would end at 0x8140, below
        // its start, and is dropped.
        if (r.hi < r.lo) continue;
        if (!m->addRange(&m->m_ranges, &m->m_rangeCount, &m->m_rangeCap, r)) break;
      }
    } else if (std::strcmp(word, "begincidchar") == 0) {
      while (t.next(a, &na, word, sizeof(word)) == 1 && t.next(b, &nb, word, sizeof(word)) == 2) {
        if (na < 1 || na > 4) continue;
        uint32_t c = BytesToCode(a, na);
        // A single code is stored as a range of one, so lookup needs no second list.
        PdfCMapRange r{c, c, uint32_t(std::strtoul(word, nullptr, 10)), uint8_t(na)};
        if (!m->addRange(&m->m_ranges, &m->m_rangeCount, &m->m_rangeCap, r)) break;
      }
    }
    std::snprintf(prev, sizeof(prev), "%s", word);
  }
  // lookup searches by halves, so the ranges must be sorted before the map is handed out.
  m->sortRanges();
  return m;
}

void PdfCMap::sortRanges() {
  if (m_rangeCount > 1) {
    // Stable: of two ranges starting at the same code the later one wins
    // (lookup takes the last candidate).
    std::stable_sort(m_ranges, m_ranges + m_rangeCount,
                     [](const PdfCMapRange& x, const PdfCMapRange& y) {
                       // The byte count comes first because <41> and <0041> are different codes
                       // with the same value.
                       return x.nBytes != y.nBytes ? x.nBytes < y.nBytes : x.lo < y.lo;
                     });
  }
}

// Tests each byte against its own bounds, not the code as a number. In the space <8140> <9FFC> the
// code 0x8530 lies between the ends numerically, yet it is outside because 0x30 is below 0x40.
bool PdfCMap::inCodeSpace(uint32_t code, int32_t nBytes) const {
  for (int32_t i = 0; i < m_spaceCount; ++i) {
    const PdfCMapRange& r = m_space[i];
    if (r.nBytes != nBytes) continue;
    // Byte by byte: each byte within the bounds' byte.
    bool in = true;
    for (int32_t k = 0; k < nBytes && in; ++k) {
      uint32_t shift = uint32_t(8 * (nBytes - 1 - k));
      uint32_t c = code >> shift & 0xFF, lo = r.lo >> shift & 0xFF, hi = r.hi >> shift & 0xFF;
      in = c >= lo && c <= hi;
    }
    if (in) return true;
  }
  return m_parent != nullptr && m_parent->inCodeSpace(code, nBytes);
}

// A code matches only ranges of its own byte length. *cid is written only when a range holds the
// code.
bool PdfCMap::lookup(uint32_t code, int32_t nBytes, uint32_t* cid) const {
  // The last range whose (nBytes, lo) is not above (nBytes, code).
  int32_t lo = 0, hi = m_rangeCount - 1, found = -1;
  while (lo <= hi) {
    int32_t mid = (lo + hi) / 2;
    const PdfCMapRange& r = m_ranges[mid];
    bool notAbove = r.nBytes < nBytes || (r.nBytes == nBytes && r.lo <= code);
    if (notAbove) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  // Ranges may nest; look back a few for one that holds the code.
  for (int32_t i = found, k = 0; i >= 0 && k < 64; --i, ++k) {
    const PdfCMapRange& r = m_ranges[i];
    if (r.nBytes != nBytes) break;
    // The CID advances with the code: in a range from 0x8140 that starts at CID 633, the code
    // 0x8143 gives 636.
    if (code >= r.lo && code <= r.hi) {
      *cid = r.cid + (code - r.lo);
      return true;
    }
  }
  // The parent is asked only about codes this map does not cover, so a child's ranges override it.
  return m_parent != nullptr && m_parent->lookup(code, nBytes, cid);
}

namespace {

// Each CID has a row of k slots, filled from the left, with 0 meaning free. A code already present
// is not stored twice, and once the row is full further codes are dropped, so the order of calls
// decides which ones stay. cid must be below the table's length.
void PutReverse(uint32_t* table, uint32_t cid, int32_t k, uint32_t code) {
  uint32_t* row = table + size_t(cid) * size_t(k);
  for (int32_t i = 0; i < k; ++i) {
    if (row[i] == code) return;
    if (row[i] == 0) {
      row[i] = code;
      return;
    }
  }
}

}  // namespace

// Adds to what the table already holds, so several CMaps can be gathered in one table. The caller
// provides length times k entries and zeroes them before the first call.
void PdfCMap::setReverseMap(uint32_t* table, uint32_t length, int32_t k) const {
  if (table == nullptr || length == 0 || k <= 0) return;
  if (m_identity) {
    for (uint32_t c = 0; c < length && c < 0x10000; ++c) PutReverse(table, c, k, c);
    return;
  }
  // The ranges of the whole chain in byte order of their first codes.
  std::vector<const PdfCMapRange*> all;
  try {
    for (const PdfCMap* m = this; m != nullptr; m = m->m_parent) {
      for (int32_t i = 0; i < m->m_rangeCount; ++i) all.push_back(&m->m_ranges[i]);
    }
  } catch (const std::bad_alloc&) {
    PdfSetError(-1);
    return;
  }
  // Shifts a code to the top of 32 bits so that codes of different lengths sort like byte strings:
  // <41> becomes 0x41000000 and comes before <8140>, 0x81400000.
  auto aligned = [](const PdfCMapRange* r) {
    return uint64_t(r->lo) << (8 * (4 - r->nBytes));
  };
  std::stable_sort(all.begin(), all.end(), [&](const PdfCMapRange* x, const PdfCMapRange* y) {
    return aligned(x) < aligned(y);
  });
  for (const PdfCMapRange* r : all) {
    if (r->cid >= length) continue;
    // Codes past the table's end are not walked: at most `length` a range.
    uint64_t span = uint64_t(r->hi) - r->lo;
    // The highest offset that still stays inside the table. With length 65,536, a range of 100
    // codes starting at CID 65,530 has room 5, so six codes are walked.
    uint64_t room = uint64_t(length) - r->cid - 1;
    uint64_t last = span < room ? span : room;
    for (uint64_t off = 0; off <= last; ++off) {
      uint32_t code = r->lo + uint32_t(off), cid = 0;
      // A code another range (or the child of a parent) takes over is
      // recorded there.
      if (!lookup(code, r->nBytes, &cid) || cid != r->cid + uint32_t(off)) continue;
      PutReverse(table, cid, k, code);
    }
  }
}

// Returns the number of bytes the next code takes, 0 only when there are none, and sets *cid to 0
// for a code without a mapping.
int32_t PdfCMap::getCID(const uint8_t* s, int32_t len, uint32_t* cid) const {
  *cid = 0;
  if (len <= 0) return 0;
  if (m_identity) {
    // A single byte left over in a two-byte encoding is used up with CID 0.
    if (len < 2) return 1;
    *cid = uint32_t(s[0]) << 8 | s[1];
    return 2;
  }
  bool hasSpace = m_spaceCount > 0 || m_parent != nullptr;
  if (!hasSpace) {
    // A CMap without code space: the code its ranges know, else one byte.
    for (int32_t n = 1; n <= 4 && n <= len; ++n) {
      if (lookup(BytesToCode(s, n), n, cid)) return n;
    }
    return 1;
  }
  // The code goes on while its first bytes lie in a longer code space
  // (byte by byte); its last byte is not checked. Bytes that end inside a
  // code are used up and give CID 0.
  int32_t n = 1;
  // With the spaces <00> <80> and <8140> <9FFC>, the byte 41 starts no longer code and stands
  // alone, while 81 does, so 81 40 is read as one code of two bytes.
  while (n < 4 && prefixInCodeSpace(s, n)) {
    if (n == len) return len;
    ++n;
  }
  if (!lookup(BytesToCode(s, n), n, cid)) *cid = 0;
  return n;
}

// Tells whether the first k bytes could begin a code longer than k. Spaces of k bytes or fewer are
// passed over, as such a code would already be complete. The parent's spaces count too.
bool PdfCMap::prefixInCodeSpace(const uint8_t* s, int32_t k) const {
  for (int32_t i = 0; i < m_spaceCount; ++i) {
    const PdfCMapRange& r = m_space[i];
    if (r.nBytes <= k) continue;
    bool in = true;
    for (int32_t j = 0; j < k && in; ++j) {
      // Picks the bound's byte at the same position, counted from the front: for j = 0 in a
      // two-byte space the shift is 8, the upper byte.
      const uint32_t shift = uint32_t(8 * (r.nBytes - 1 - j));
      in = s[j] >= (r.lo >> shift & 0xFF) && s[j] <= (r.hi >> shift & 0xFF);
    }
    if (in) return true;
  }
  return m_parent != nullptr && m_parent->prefixInCodeSpace(s, k);
}

/*
 * Builds a composite font from its dictionary and turns the bytes of shown strings into CIDs,
 * Unicode values and advances. The constructor parses in a fixed order (descendant, collection,
 * Unicode map, encoding CMap, metrics) and sets m_ok only when it reaches its end. After that
 * getNextChar handles one character per call: m_cMap yields the CID, which is the key into both
 * m_toUnicode and the sorted metric lists. For a font without an embedded program,
 * getSubstCIDToGIDMap finds glyphs through Unicode values instead. The CMap and the Unicode map
 * are reference counted and can be shared through the document's font cache.
 */
#include "pdf/font/PdfCIDFont.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfObject.h"
#include "pdf/base/PdfString.h"
#include "pdf/font/PdfCMap.h"
#include "pdf/font/PdfFontDict.h"
#include "pdf/font/PdfFontProgram.h"
#include "pdf/font/PdfPathHelpers.h"
#include "pdf/font/PdfToUnicodeMap.h"
#include "pdf/stream/PdfStream.h"
#include "platform/BFile.h"

namespace {

// W and W2 arrays beyond this many ranges are cut.
constexpr int32_t kMaxMetricRanges = 1 << 20;
// The CID-to-Unicode tables of the collections (poppler-data).
const char kCidToUnicodeDir[] = "/usr/share/poppler/cidToUnicode";

// Appends v, growing the list by 16 entries when it is full. On failure the list and its length
// stay as they were, so what was collected so far remains usable; the metric readers ignore the
// result and simply lose the later ranges.
template <typename T>
bool Push(T** list, int32_t* len, int32_t* cap, const T& v) {
  if (*len >= kMaxMetricRanges) return false;
  if (*len == *cap) {
    int32_t n = *cap + 16;
    T* grown = static_cast<T*>(PdfMem::reallocArray(*list, n, sizeof(T)));
    if (grown == nullptr) {
      PdfSetError(-1);
      return false;
    }
    *list = grown;
    *cap = n;
  }
  (*list)[(*len)++] = v;
  return true;
}

}  // namespace

// Each early return leaves m_ok unset, which is how a font that cannot be used is told from a
// finished one.
PdfCIDFont::PdfCIDFont(PdfXRef* xref, const char* tag, int32_t num, int32_t gen, PdfString* name,
                       PdfDict* fontDict)
    : PdfFont(tag, num, gen, name) {
  m_type = fontCIDType0;
  if (m_tag == nullptr) {
    PdfSetError(-1);
    return;
  }
  // d points into desc, so desc has to stay alive until the last lookup and each return from here
  // on frees it. The array itself can go as soon as its first element has been fetched.
  PdfObject arr, desc;
  if (!fontDict->lookup("DescendantFonts", &arr)->isArray() ||
      !arr.array->get(0, &desc)->isDict()) {
    arr.free();
    desc.free();
    return;
  }
  arr.free();
  PdfDict* d = desc.dict;
  PdfObject obj;
  d->lookup("Subtype", &obj);
  bool ok = true;
  if (obj.isName("CIDFontType0")) {
    m_type = fontCIDType0;
  } else if (obj.isName("CIDFontType2")) {
    m_type = fontCIDType2;
  } else {
    ok = false;
  }
  obj.free();
  if (!ok) {
    desc.free();
    return;
  }
  readFontDescriptor(xref, d);

  // The collection.
  PdfObject info, reg, ord;
  // The tests run left to right and stop at the first failure, so info.dict is read only once info
  // is known to be a dictionary.
  if (!d->lookup("CIDSystemInfo", &info)->isDict() ||
      !info.dict->lookup("Registry", &reg)->isString() ||
      !info.dict->lookup("Ordering", &ord)->isString()) {
    info.free(), reg.free(), ord.free(), desc.free();
    return;
  }
  // Registry and Ordering joined by a hyphen: "Adobe" and "Japan1" give "Adobe-Japan1", the form
  // that the table files, the CMap folders and the comparisons below use. Text beyond 63
  // characters is cut. The strings are freed next, so this copy is all that is kept.
  std::snprintf(m_collection, sizeof(m_collection), "%.*s-%.*s", int(reg.string->getLength()),
                reg.string->getCString(), int(ord.string->getLength()), ord.string->getCString());
  info.free(), reg.free(), ord.free();

  // Unicode: ToUnicode, else the collection's table.
  m_toUnicode = readToUnicode(xref, fontDict, 16, nullptr);
  // Identity and UCS name no character collection with a table to load, so such a font has just
  // its ToUnicode map or none.
  if (m_toUnicode == nullptr && std::strcmp(m_collection, "Adobe-Identity") != 0 &&
      std::strcmp(m_collection, "Adobe-UCS") != 0) {
    loadCollectionUnicode(xref);
  }
  if (m_toUnicode == nullptr) {
    // The five CJK collections are not drawn without their Unicode.
    static const char* const kNeedUnicode[] = {"Adobe-CNS1", "Adobe-GB1", "Adobe-Japan1",
                                               "Adobe-Japan2", "Adobe-Korea1"};
    for (const char* c : kNeedUnicode) {
      if (std::strcmp(m_collection, c) == 0) {
        desc.free();
        return;
      }
    }
  }
  // A remap the configuration names for the font: CIDs it has nothing for
  // keep their values.
  remapUnicode(xref, &m_toUnicode, kPdfMaxMappedCode + 1, true);

  // The encoding CMap.
  PdfObject enc;
  // A named CMap comes from the document's cache when there is one, while a stream is parsed for
  // this font alone. Either way m_cMap holds one reference, which the destructor gives back.
  fontDict->lookup("Encoding", &enc);
  if (enc.isName()) {
    PdfFontCache* cache = PdfFontCache::of(xref);
    m_cMap = cache != nullptr ? cache->cmaps().getCMap(m_collection, enc.name)
                              : PdfCMap::makePredefined(m_collection, enc.name);
  } else if (enc.isStream()) {
    m_cMap = PdfCMap::makeFromStream(m_collection, enc.stream);
  } else if (std::strcmp(m_collection, "Adobe-WinCharSetFFFF") == 0) {
    m_cMap = PdfCMap::makePredefined(m_collection, "Identity-H");
  }
  enc.free();
  // Without a CMap the string bytes cannot be split into codes, so the font is given up here,
  // before any metrics are read.
  if (m_cMap == nullptr) {
    desc.free();
    return;
  }

  // A CIDFontType0 descendant gets no CIDToGIDMap, even if its dictionary has one.
  if (m_type == fontCIDType2 || m_type == fontCIDType2OT) readCIDToGID(d);
  // Metrics are given in thousandths of the font size and kept as fractions of it: DW 500 becomes
  // 0.5. A missing DW leaves the default of 1.0 from the class.
  if (d->lookup("DW", &obj)->isInt()) m_defWidth = obj.intg * 0.001f;
  obj.free();
  readWidths(d);
  // DW2 holds the vertical origin first and the vertical advance second. [880 -1000] gives m_defVY
  // 0.88 and m_defHeight -1.0, the same as the class defaults. The advance is negative because
  // vertical text runs down the page.
  if (d->lookup("DW2", &obj)->isArray() && obj.array->getLength() == 2) {
    PdfObject v;
    if (obj.array->get(0, &v)->isNum()) m_defVY = float(v.getNum() * 0.001);
    v.free();
    if (obj.array->get(1, &v)->isNum()) m_defHeight = float(v.getNum() * 0.001);
    v.free();
  }
  obj.free();
  readVMetrics(d);
  desc.free();
  m_ok = true;
}

// The CMap and the Unicode map may have other holders, so only this font's reference is dropped.
// The metric lists and the glyph map belong to the font and are freed; the glyph budget and the
// font cache are borrowed and left alone.
PdfCIDFont::~PdfCIDFont() {
  if (m_cMap != nullptr) m_cMap->decRefCnt();
  if (m_toUnicode != nullptr) m_toUnicode->decRefCnt();
  PdfMem::free(m_widthsH);
  PdfMem::free(m_widthsV);
  PdfMem::free(m_cidToGID);
  PdfFontProgram::release(m_program);
}

void PdfCIDFont::loadCollectionUnicode(PdfXRef* xref) {
  // The document's fonts of one collection share its table.
  PdfFontCache* cache = xref != nullptr ? PdfFontCache::of(xref) : nullptr;
  m_toUnicode = cache != nullptr ? cache->collectionUnicode(m_collection)
                                 : readCollectionUnicode(m_collection);
}

// The collection name comes from the document and becomes the last part of a path. A slash,
// backslash or dot anywhere in it gives null, which keeps the lookup inside kCidToUnicodeDir.
PdfToUnicodeMap* PdfCIDFont::readCollectionUnicode(const char* collection) {
  for (const char* p = collection; *p != 0; ++p) {
    if (*p == '/' || *p == '\\' || *p == '.') return nullptr;
  }
  char path[256];
  std::snprintf(path, sizeof(path), "%s/%s", kCidToUnicodeDir, collection);
  void* f = BFopen(path, "rb");
  if (f == nullptr) return nullptr;
  PdfToUnicodeMap* map = new PdfToUnicodeMap();
  if (map == nullptr) {
    BFclose(f);
    PdfSetError(-1);
    return nullptr;
  }
  map->setTag(collection);
  // One line per CID: the Unicode value in hex (0 or empty: none).
  char line[64];
  uint32_t cid = 0;
  // The position of a line is its CID, counted from 0: if the third line reads 0041, CID 2 maps to
  // U+0041. The counter therefore has to advance for lines without a value as well.
  while (cid <= kPdfMaxMappedCode && PdfFileGetLine(line, sizeof(line), f) != nullptr) {
    size_t n = std::strlen(line);
    // The rest of a long line is read into the second half of the buffer, so that the hex digits
    // at its front survive for strtoul below. A last line without a line end also comes here, and
    // the inner loop then stops at the end of the file.
    if (n == 0 || (line[n - 1] != '\n' && line[n - 1] != '\r')) {
      // A line longer than the buffer: the rest is not a new CID.
      while (PdfFileGetLine(line + 32, 32, f) != nullptr) {
        size_t k = std::strlen(line + 32);
        if (k > 0 && (line[32 + k - 1] == '\n' || line[32 + k - 1] == '\r')) break;
      }
    }
    uint32_t u = uint32_t(std::strtoul(line, nullptr, 16));
    if (u != 0) map->setMapping(cid, &u, 1);
    ++cid;
  }
  BFclose(f);
  return map;
}

// Leaves m_cidToGID null unless the entry is a stream; the name Identity, for example, sets up no
// table.
void PdfCIDFont::readCIDToGID(PdfDict* desc) {
  PdfObject obj;
  if (desc->lookup("CIDToGIDMap", &obj)->isStream()) {
    int32_t len = 0;
    // 1 << 17 bytes are 65,536 entries of two bytes, one for each 16-bit CID.
    uint8_t* data = PdfReadStreamAll(obj.stream, 1 << 17, &len);
    if (data != nullptr && len >= 2) {
      // Entry i is the glyph of CID i, high byte first: bytes 01 2C at offset 10 make CID 5 glyph
      // 300. An odd byte at the end is dropped by the division.
      int32_t n = len / 2;
      m_cidToGID = static_cast<uint16_t*>(PdfMem::allocArray(n, sizeof(uint16_t)));
      if (m_cidToGID != nullptr) {
        for (int32_t i = 0; i < n; ++i)
          m_cidToGID[i] = uint16_t(data[2 * i] << 8 | data[2 * i + 1]);
        m_cidToGIDLen = n;
      } else {
        PdfSetError(-1);
      }
    }
    PdfMem::free(data);
  }
  obj.free();
}

// Flattens both forms of W into ranges, "first last width" and "first [w1 w2 ...]". For [1 3 500
// 10 [600 700]] the list becomes 1-3 at 0.5, 10-10 at 0.6 and 11-11 at 0.7. The index moves on by
// 3, by 2, or by 1 past an element that starts neither form, so reading picks up again after
// malformed entries.
void PdfCIDFont::readWidths(PdfDict* desc) {
  PdfObject w;
  if (!desc->lookup("W", &w)->isArray()) {
    w.free();
    return;
  }
  PdfArray* a = w.array;
  int32_t cap = 0;
  int32_t i = 0;
  while (i + 1 < a->getLength()) {
    PdfObject o1, o2;
    a->get(i, &o1);
    a->get(i + 1, &o2);
    if (o1.isInt() && o2.isInt() && i + 2 < a->getLength()) {
      PdfObject o3;
      // A negative or reversed range is skipped whole. The sign is checked before the casts below,
      // which would turn -1 into a huge CID.
      if (a->get(i + 2, &o3)->isNum() && o1.intg >= 0 && o2.intg >= o1.intg) {
        Push(&m_widthsH, &m_widthsHLen, &cap,
             PdfCIDWidth{uint32_t(o1.intg), uint32_t(o2.intg), float(o3.getNum() * 0.001)});
      }
      o3.free();
      i += 3;
    } else if (o1.isInt() && o2.isArray()) {
      uint32_t c = uint32_t(o1.intg);
      for (int32_t k = 0; k < o2.array->getLength() && o1.intg >= 0; ++k) {
        PdfObject v;
        if (o2.array->get(k, &v)->isNum()) {
          Push(&m_widthsH, &m_widthsHLen, &cap, PdfCIDWidth{c, c, float(v.getNum() * 0.001)});
          ++c;
        }
        v.free();
      }
      i += 2;
    } else {
      i += 1;
    }
    o1.free();
    o2.free();
  }
  w.free();
  // FindRange does a binary search and needs this order. The sort is stable so that of two entries
  // with the same first CID the later one in the array stays last, and that is the one found.
  std::stable_sort(m_widthsH, m_widthsH + m_widthsHLen,
                   [](const PdfCIDWidth& x, const PdfCIDWidth& y) { return x.first < y.first; });
}

// Works like readWidths, but with three numbers per entry: the vertical advance, then the x and y
// of the vertical origin. The forms are "first last h x y" and "first [h x y h x y ...]". [120
// [-1000 250 772]] gives CID 120 a height of -1.0, vx 0.25 and vy 0.772.
void PdfCIDFont::readVMetrics(PdfDict* desc) {
  PdfObject w;
  if (!desc->lookup("W2", &w)->isArray()) {
    w.free();
    return;
  }
  PdfArray* a = w.array;
  int32_t cap = 0, i = 0;
  while (i + 1 < a->getLength()) {
    PdfObject o1, o2;
    a->get(i, &o1);
    a->get(i + 1, &o2);
    if (o1.isInt() && o2.isInt() && i + 4 < a->getLength()) {
      PdfObject h, x, y;
      if (a->get(i + 2, &h)->isNum() && a->get(i + 3, &x)->isNum() && a->get(i + 4, &y)->isNum() &&
          o1.intg >= 0 && o2.intg >= o1.intg) {
        Push(&m_widthsV, &m_widthsVLen, &cap,
             PdfCIDVMetrics{uint32_t(o1.intg), uint32_t(o2.intg), float(h.getNum() * 0.001),
                            float(x.getNum() * 0.001), float(y.getNum() * 0.001)});
      }
      h.free(), x.free(), y.free();
      i += 5;
    } else if (o1.isInt() && o2.isArray()) {
      uint32_t c = uint32_t(o1.intg);
      float v3[3];
      int32_t got = 0;
      for (int32_t k = 0; k < o2.array->getLength() && o1.intg >= 0; ++k) {
        PdfObject v;
        if (o2.array->get(k, &v)->isNum()) {
          v3[got++] = float(v.getNum() * 0.001);
          // An entry is stored once its three numbers are together, so one or two left over at the
          // end of the array are dropped.
          if (got == 3) {
            Push(&m_widthsV, &m_widthsVLen, &cap, PdfCIDVMetrics{c, c, v3[0], v3[1], v3[2]});
            ++c;
            got = 0;
          }
        }
        v.free();
      }
      i += 2;
    } else {
      i += 1;
    }
    o1.free();
    o2.free();
  }
  w.free();
  std::stable_sort(
      m_widthsV, m_widthsV + m_widthsVLen,
      [](const PdfCIDVMetrics& x, const PdfCIDVMetrics& y) { return x.first < y.first; });
}

// The caller gets a reference of its own and has to release it with decRefCnt; null when the font
// has no map.
PdfToUnicodeMap* PdfCIDFont::getToUnicode() {
  if (m_toUnicode != nullptr) m_toUnicode->incRefCnt();
  return m_toUnicode;
}

int32_t PdfCIDFont::getWMode() const { return m_cMap != nullptr ? m_cMap->getWMode() : 0; }

namespace {

// Finds the last range whose first is not above cid, then checks that the range reaches it. The
// list must be sorted by first. With firsts 1, 10 and 20 and CID 12, the search settles on the
// second range, which is returned if its last is at least 12. Null tells the caller to use the
// default metrics.
template <typename T>
const T* FindRange(const T* list, int32_t len, uint32_t cid) {
  if (len == 0 || cid < list[0].first) return nullptr;
  int32_t lo = 0, hi = len - 1;
  while (lo < hi) {
    // Rounding up matters: with lo and hi adjacent, rounding down would give mid equal to lo, and
    // lo = mid would loop forever.
    int32_t mid = (lo + hi + 1) / 2;
    if (list[mid].first <= cid) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return cid <= list[lo].last ? &list[lo] : nullptr;
}

}  // namespace

// Decodes one character from s and returns the bytes it took. *code receives the CID, not the code
// found in the string. Advances and origin are fractions of the font size, for the caller to
// scale.
int32_t PdfCIDFont::getNextChar(const uint8_t* s, int32_t len, uint32_t* code, uint32_t* units,
                                int32_t capacity, int32_t* nUnits, float* dx, float* dy, float* ox,
                                float* oy) {
  *nUnits = 0;
  *dx = *dy = *ox = *oy = 0;
  if (m_cMap == nullptr) {
    *code = 0;
    return 1;
  }
  uint32_t cid = 0;
  int32_t n = m_cMap->getCID(s, len, &cid);
  // The result is at least 1, so that a caller stepping through a string always moves forward.
  if (n < 1) n = 1;
  *code = cid;
  if (m_toUnicode != nullptr) {
    *nUnits = m_toUnicode->mapToUnicode(cid, units, capacity);
    // Keeps the count within the caller's array, whatever length the map reports.
    if (*nUnits > capacity) *nUnits = capacity;
  }
  // Horizontal text sets only *dx. Vertical text sets *dy and the origin offset, and where W2 has
  // no entry the origin lies at half the default width: with DW 1000 that is 0.5.
  if (m_cMap->getWMode() == 0) {
    const PdfCIDWidth* r = FindRange(m_widthsH, m_widthsHLen, cid);
    *dx = r != nullptr ? r->width : m_defWidth;
  } else {
    const PdfCIDVMetrics* r = FindRange(m_widthsV, m_widthsVLen, cid);
    if (r != nullptr) {
      *dy = r->height, *ox = r->vx, *oy = r->vy;
    } else {
      *dy = m_defHeight;
      *ox = m_defWidth * 0.5f;
      *oy = m_defVY;
    }
  }
  return n;
}

// Compares the font's own name, not its Encoding entry.
bool PdfCIDFont::hasIdentityName() const {
  if (m_name == nullptr) return false;
  static const char* const kNames[] = {"Identity-H",        "Identity-V",
                                       "H2gtrE-Identity-H", "H2gtrE-Identity-V",
                                       "H2hdrM-Identity-H", "H2hdrM-Identity-V"};
  for (const char* n : kNames) {
    if (m_name->cmp(n) == 0) return true;
  }
  return false;
}

namespace {

// The collections whose substitutes go through their Unicode CMaps.
struct CollectionRow {
  const char* collection;
  // Order matters here. The reverse tables keep the codes stored first, so the UTF32 CMaps take
  // the slots and the UCS2 ones only fill what is still empty. The writing mode of the loaded
  // CMap, not its place in the row, decides which table it goes to.
  const char* unicodeCMaps[4];
};
const CollectionRow kCollectionRows[] = {
    {"Adobe-CNS1", {"UniCNS-UTF32-V", "UniCNS-UCS2-V", "UniCNS-UTF32-H", "UniCNS-UCS2-H"}},
    {"Adobe-GB1", {"UniGB-UTF32-V", "UniGB-UCS2-V", "UniGB-UTF32-H", "UniGB-UCS2-H"}},
    {"Adobe-Japan1", {"UniJIS-UTF32-V", "UniJIS-UCS2-V", "UniJIS-UTF32-H", "UniJIS-UCS2-H"}},
    {"Adobe-Japan2", {"UniHojo-UTF32-V", "UniHojo-UCS2-V", "UniHojo-UTF32-H", "UniHojo-UCS2-H"}},
    {"Adobe-Korea1", {"UniKS-UTF32-V", "UniKS-UCS2-V", "UniKS-UTF32-H", "UniKS-UCS2-H"}},
};

constexpr uint32_t kSubstCIDs = 0x10000;

// Blank characters other than U+0020 itself; a substitute program that lacks them can show its
// ordinary space glyph instead.
bool IsSpaceChar(uint32_t u) {
  return (u >= 0x2000 && u <= 0x200A) || u == 0x00A0 || u == 0x200B || u == 0x2060 ||
         u == 0x3000 || u == 0xFEFF;
}

}  // namespace

uint32_t PdfCIDFont::mapCodeToGID(PdfFontProgram* program, int32_t cmapIndex, uint32_t code,
                                  bool vertical) {
  // Code 0 marks an empty table slot and glyph 0 a missing glyph, so callers can pass unfilled
  // slots and chain attempts by testing for 0.
  if (program == nullptr || code == 0) return 0;
  uint32_t g = program->lookupCmapAt(cmapIndex, code);
  if (g != 0 && vertical) g = program->mapToVertGID(g);
  return g;
}

uint16_t* PdfCIDFont::getSubstCIDToGIDMap(PdfFontProgram* program, int32_t* length) {
  *length = 0;
  if (m_toUnicode == nullptr || program == nullptr) return nullptr;
  // An embedded program has its own glyph numbering, so Unicode plays no part. The array returned
  // here is freed by the destructor, so the caller must not free it.
  if (m_embFontNum != -1) {
    *length = m_cidToGIDLen;
    return m_cidToGID;
  }
  int32_t cmap = program->unicodeCmapIndex();
  if (cmap < 0) return nullptr;
  const CollectionRow* row = nullptr;
  for (const CollectionRow& r : kCollectionRows) {
    if (std::strcmp(r.collection, m_collection) == 0) row = &r;
  }
  // Working tables indexed by CID: h holds one value from the collection's Unicode table, u two
  // candidate codes, v one code from the vertical CMaps. v exists only for the five listed
  // collections, which is why its null check below depends on row.
  auto* h = static_cast<uint32_t*>(PdfMem::allocArray(kSubstCIDs, sizeof(uint32_t)));
  auto* u = static_cast<uint32_t*>(PdfMem::allocArray(2 * kSubstCIDs, sizeof(uint32_t)));
  uint32_t* v = row != nullptr
                    ? static_cast<uint32_t*>(PdfMem::allocArray(kSubstCIDs, sizeof(uint32_t)))
                    : nullptr;
  auto* map = static_cast<uint16_t*>(PdfMem::allocArray(kSubstCIDs, sizeof(uint16_t)));
  if (h == nullptr || u == nullptr || map == nullptr || (row != nullptr && v == nullptr)) {
    PdfSetError(-1);
    PdfMem::free(h);
    PdfMem::free(u);
    PdfMem::free(v);
    PdfMem::free(map);
    return nullptr;
  }
  // The tables must start at zero, because zero is what marks a slot as free when the reverse maps
  // are filled.
  std::memset(h, 0, kSubstCIDs * sizeof(uint32_t));
  std::memset(u, 0, 2 * kSubstCIDs * sizeof(uint32_t));
  if (v != nullptr) std::memset(v, 0, kSubstCIDs * sizeof(uint32_t));
  uint32_t units[2];
  if (row != nullptr) {
    // h: the collection's own CID-to-Unicode table, single values only.
    PdfToUnicodeMap* cid2u = readCollectionUnicode(row->collection);
    if (cid2u != nullptr) {
      uint32_t n = std::min<uint32_t>(cid2u->getLength(), kSubstCIDs);
      for (uint32_t c = 0; c < n; ++c) {
        // A CID that stands for several characters has no single code to look up in a charmap, so
        // its entry stays 0.
        if (cid2u->mapToUnicode(c, units, 2) == 1) h[c] = units[0];
      }
      cid2u->decRefCnt();
    }
    for (const char* name : row->unicodeCMaps) {
      PdfCMap* m = PdfCMap::makePredefined(row->collection, name);
      if (m == nullptr) continue;
      if (m->getWMode() == 0)
        m->setReverseMap(u, kSubstCIDs, 2);
      else
        m->setReverseMap(v, kSubstCIDs, 1);
      m->decRefCnt();
    }
  } else {
    for (uint32_t c = 0; c < kSubstCIDs; ++c) {
      // Tries the mapped character first and the CID itself as a code second. If CID 5 maps to
      // U+0041, u[10] is 0x41 and u[11] is 5. Of several units only the first is used.
      u[2 * c] = m_toUnicode->mapToUnicode(c, units, 2) > 0 ? units[0] : c;
      u[2 * c + 1] = c;
    }
  }
  bool vertical = getWMode() == 1;
  // The first glyph found wins: the two codes in u, then the vertical code and the collection's
  // own value in their vertical forms, then that value in its plain form, and last the space glyph
  // for blanks. The vertical attempts do not depend on the font's writing mode; they serve CIDs
  // whose horizontal codes led to no glyph. A CID that fails every attempt gets glyph 0.
  for (uint32_t c = 0; c < kSubstCIDs; ++c) {
    uint32_t g = mapCodeToGID(program, cmap, u[2 * c], false);
    if (g == 0) g = mapCodeToGID(program, cmap, u[2 * c + 1], false);
    if (g == 0 && v != nullptr) {
      g = mapCodeToGID(program, cmap, v[c], true);
      if (g == 0) g = mapCodeToGID(program, cmap, h[c], true);
    }
    if (g == 0) g = mapCodeToGID(program, cmap, h[c], false);
    if (g == 0 && IsSpaceChar(u[2 * c])) g = mapCodeToGID(program, cmap, 0x20, vertical);
    map[c] = uint16_t(g);
  }
  PdfMem::free(h);
  PdfMem::free(u);
  PdfMem::free(v);
  *length = int32_t(kSubstCIDs);
  return map;
}

#include "word/DocFib.h"

#include <cstring>

namespace {

// A bounded little-endian reader: a value the buffer ends inside reads as 0
// and marks the cursor short.
struct Cursor {
  const uint8_t* bytes;
  uint32_t size;
  uint32_t pos;
  bool shortRead = false;

  bool has(uint32_t n) const { return pos <= size && size - pos >= n; }
  uint16_t u16() {
    if (!has(2)) {
      shortRead = true;
      pos = size;
      return 0;
    }
    uint16_t v = static_cast<uint16_t>(bytes[pos] | (bytes[pos + 1] << 8));
    pos += 2;
    return v;
  }
  uint32_t u32() {
    if (!has(4)) {
      shortRead = true;
      pos = size;
      return 0;
    }
    uint32_t v = static_cast<uint32_t>(bytes[pos]) | (static_cast<uint32_t>(bytes[pos + 1]) << 8) |
                 (static_cast<uint32_t>(bytes[pos + 2]) << 16) |
                 (static_cast<uint32_t>(bytes[pos + 3]) << 24);
    pos += 4;
    return v;
  }
  void skip(uint64_t n) { pos = n > size - pos ? size : pos + static_cast<uint32_t>(n); }
};

}  // namespace

bool DocFib::read(const uint8_t* bytes, uint32_t size, int32_t pass) {
  if (bytes == nullptr || size < static_cast<uint32_t>(kBaseSize)) return false;
  Cursor c{bytes, size, 0};
  if (pass == 0) {
    wIdent = c.u16();
    nFib = c.u16();
    c.u16();
    lid = c.u16();
    pnNext = c.u16();
    flags = c.u16();
    nFibBack = c.u16();
    lKey = c.u32();
    envr = bytes[18];
    flags2 = bytes[19];
  }
  c.pos = kBaseSize;
  if (pass == 0) {
    csw = c.u16();
    // A word count this large is no Word 97 FIB: the rest stays absent.
    if (csw >= 29 && !encrypted()) return true;
  } else {
    c.skip(2);
  }
  // Words beyond the kept ones are skipped; those the buffer lacks stay 0.
  for (uint32_t i = 0; i < csw; ++i) {
    const uint16_t w = c.u16();
    if (pass == 0 && i < static_cast<uint32_t>(kRgWCount)) rgW[i] = w;
  }
  if (pass == 0) {
    cslw = c.u16();
  } else {
    c.skip(2);
  }
  // An encrypted FIB is plain up to cslw only in the first pass.
  if (pass == 0 && encrypted()) {
    for (uint32_t i = 0; i < cslw; ++i) {
      const uint32_t v = c.u32();
      if (i < static_cast<uint32_t>(kRgLwCount)) rgLw[i] = v;
    }
    cbRgFcLcb = c.u16();
    return true;
  }
  std::memset(rgLw, 0, sizeof(rgLw));
  for (uint32_t i = 0; i < cslw && !c.shortRead; ++i) {
    const uint32_t v = c.u32();
    if (i < static_cast<uint32_t>(kRgLwCount)) rgLw[i] = v;
  }
  cbRgFcLcb = c.u16();
  std::memset(rgFcLcb, 0, sizeof(rgFcLcb));
  for (uint32_t i = 0; i < cbRgFcLcb && !c.shortRead; ++i) {
    const uint32_t f = c.u32();
    const uint32_t l = c.u32();
    if (i < static_cast<uint32_t>(kPairCount) && !c.shortRead) {
      rgFcLcb[i * 2] = f;
      rgFcLcb[i * 2 + 1] = l;
    }
  }
  cswNew = c.u16();
  nFibNew = kWord97;
  std::memset(newData, 0, sizeof(newData));
  if (cswNew != 0 && !c.shortRead) {
    const uint16_t v = c.u16();
    if (!c.shortRead) nFibNew = v;
    const uint32_t rest = (static_cast<uint32_t>(cswNew) - 1) * 2;
    for (uint32_t i = 0; i < rest && i < sizeof(newData) && c.has(1); ++i)
      newData[i] = bytes[c.pos + i];
  }
  return true;
}

#include "kwp/base/KwpFontRecord.h"

#include <cstring>

namespace {
uint16_t foldAscii(uint16_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint16_t>(c + 32) : c; }
}  // namespace

void KwpFontRecord::clear() { std::memset(this, 0, sizeof(*this)); }

void KwpFontRecord::setFaceName(const uint16_t* name) {
  int32_t n = 0;
  if (name != nullptr) {
    for (; n < kMaxNameUnits && name[n] != 0; ++n) faceName[n] = name[n];
  }
  for (int32_t i = n; i < 32; ++i) faceName[i] = 0;
}

void KwpFontRecord::setFaceName(const char* latin1) {
  uint16_t units[32] = {};
  for (int32_t i = 0; latin1 != nullptr && i < kMaxNameUnits && latin1[i] != 0; ++i) {
    units[i] = static_cast<uint8_t>(latin1[i]);
  }
  setFaceName(units);
}

int32_t KwpFontRecord::faceNameLength() const {
  int32_t n = 0;
  while (n < 32 && faceName[n] != 0) ++n;
  return n;
}

bool KwpFontRecord::sameFaceName(const uint16_t* name) const {
  static const uint16_t kEmpty = 0;
  if (name == nullptr) name = &kEmpty;
  for (int32_t i = 0; i < 32; ++i) {
    uint16_t a = i < kMaxNameUnits ? faceName[i] : 0;
    uint16_t b = name[i];
    if (i >= kMaxNameUnits) b = 0;  // a stored name holds at most 31 units
    if (foldAscii(a) != foldAscii(b)) return false;
    if (a == 0) return true;
  }
  return true;
}

/*
 * Decodes one variable-length record, each mask deciding which of the fields after it are present.
 * Fields whose bit is clear keep their earlier value, so a reused object needs clear() first.
 */
#include "sheet/seams/PptMaskedTextProps.h"

void PptMaskedTextProps::clear() { *this = PptMaskedTextProps(); }

bool PptMaskedTextProps::read(const uint8_t* d, size_t n, size_t* offset) {
  if (d == nullptr || offset == nullptr) return false;
  size_t at = *offset;
  auto take = [&](size_t width, uint32_t* out) {
    // Testing `at > n` first keeps `n - at` from wrapping around. A failed take moves nothing, so
    // *offset ends after the last complete field.
    if (at > n || width > n - at) return false;
    uint32_t v = 0;
    for (size_t i = 0; i < width; ++i) v |= static_cast<uint32_t>(d[at + i]) << (8 * i);
    at += width;
    *out = v;
    return true;
  };
  uint32_t v = 0;
  bool ok = take(4, &maskA);
  if (ok && (maskA & (1u << 23)) != 0 && (ok = take(2, &v))) a1 = static_cast<uint16_t>(v);
  if (ok && (maskA & (1u << 25)) != 0 && (ok = take(2, &v))) a2 = static_cast<uint16_t>(v);
  if (ok && (maskA & (1u << 24)) != 0) ok = take(4, &a3);
  if (ok && (maskA & (1u << 26)) != 0) ok = take(4, &a4);
  ok = ok && take(4, &maskB);
  if (ok && (maskB & (1u << 20)) != 0) ok = take(4, &b);
  ok = ok && take(4, &maskC);
  if (ok && (maskC & 0x20) != 0) ok = take(4, &c1);
  if (ok && (maskC & 0x40) != 0 && (ok = take(2, &v))) c2 = static_cast<uint16_t>(v);
  *offset = at;
  return ok;
}

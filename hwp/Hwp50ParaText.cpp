#include "hwp/Hwp50ParaText.h"

namespace {

constexpr uint32_t kControlUnits = 8;

bool IsInlineControl(uint16_t c) {
  return (c >= 1 && c <= 9) || c == 11 || c == 12 || (c >= 14 && c <= 23);
}

}  // namespace

uint32_t Hwp50ParaTextToPlain(const uint8_t* data, uint32_t size, uint16_t* out) {
  const uint32_t count = size / 2;
  uint32_t written = 0;
  for (uint32_t i = 0; i < count;) {
    const uint16_t c = static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    if (c >= 32) {
      out[written++] = c;
      ++i;
      continue;
    }
    if (IsInlineControl(c)) {
      if (count - i < kControlUnits) break;
      if (c == 9) out[written++] = u'\t';
      i += kControlUnits;
      continue;
    }
    if (c == 13) break;
    if (c == 10)
      out[written++] = u'\n';
    else if (c == 24)
      out[written++] = u'-';
    else if (c == 30)
      out[written++] = 0x00A0;
    else if (c == 31)
      out[written++] = u' ';
    ++i;
  }
  return written;
}

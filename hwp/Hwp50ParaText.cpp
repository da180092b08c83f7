/*
 * Reduces a paragraph record to plain 16-bit text in one forward pass, and separately maps
 * private-use indexes to characters through a short table. The two functions share no state, and
 * the text pass leaves surrogates as they are.
 */
#include "hwp/Hwp50ParaText.h"

namespace {

constexpr uint32_t kControlUnits = 8;

bool IsInlineControl(uint16_t c) {
  return (c >= 1 && c <= 9) || c == 11 || c == 12 || (c >= 14 && c <= 23);
}

// The entries of the private-use table whose characters are known, by
// index; every other index of the table has none.
struct PrivateUseEntry {
  uint16_t index;
  uint16_t code;
};
constexpr PrivateUseEntry kPrivateUse[] = {
    {0, 0x9262},    {1, 0x9268},    {2, 0x9269},    {3, 0x926A},    {4, 0x926B},
    {5, 0x927A},    {2128, 0x2018}, {2129, 0x2019}, {2130, 0x201C}, {2131, 0x201D},
    {2132, 0x300E}, {2133, 0x300F},
};

}  // namespace

uint16_t HwpPrivateUseChar(uint32_t index) {
  if (index >= kHwpPrivateUseEntries) return kHwpNoPrivateUseChar;
  for (const PrivateUseEntry& e : kPrivateUse) {
    if (e.index == index) return e.code;
  }
  return kHwpNoPrivateUseChar;
}

uint32_t Hwp50ParaTextToPlain(const uint8_t* data, uint32_t size, uint16_t* out) {
  // An odd last byte is ignored.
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
      // Checked before skipping, so a cut control, even a tab, writes nothing.
      if (count - i < kControlUnits) break;
      if (c == 9) out[written++] = u'\t';
      // Skips the code and its seven further units, which would otherwise be read as text.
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
    // Codes 0 and 25 to 29 get here without output and take one unit.
    ++i;
  }
  return written;
}

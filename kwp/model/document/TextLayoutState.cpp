/*
 * Seeds three zero-terminated character tables with built-in marks, answers membership by linear
 * scan and lets a caller replace a table whole. The writes here go through fill, which leaves a 0
 * after the last unit, where scan stops. The state is reached through the current context's
 * defaults, so current() is null when those are not part of a layout state.
 */
#include "kwp/model/document/TextLayoutState.h"

#include <algorithm>
#include <cstring>

namespace {

const char kStops[] = ".,!?";
const uint16_t kClosing[] = {0x002E, 0x002C, 0x0029, 0x005D, 0x007D, 0x003E, 0x003A,
                             0x003B, 0x2019, 0x201D, 0x3015, 0x3009, 0x300B, 0x300D,
                             0x300F, 0x3011, 0xFF09, 0xFF3D, 0xFF5D};
const uint16_t kOpening[] = {0x0060, 0x0028, 0x005B, 0x007B, 0x003C, 0x2018,
                             0x201C, 0x3014, 0x3008, 0x300A, 0x300C, 0x300E,
                             0x3010, 0xFF08, 0xFF1C, 0xFF3B, 0xFF5B};

int32_t scan(const uint16_t* table, int32_t size, uint16_t code) {
  for (int32_t i = 0; i < size && table[i] != 0; ++i) {
    if (table[i] == code) return 1;
  }
  return 0;
}

// table needs room for size + 1 units. With size 16 and count 20, all 17 entries are cleared and
// 16 copied, so the last stays 0. Null units or a zero count empty the table. The clearing comes
// first, so units must not point into the same table.
void fill(uint16_t* table, int32_t size, const uint16_t* units, int32_t count) {
  const int32_t n = std::min(count, size);
  std::fill(table, table + size + 1, 0);
  if (units != nullptr && n > 0) std::copy(units, units + n, table);
}

}  // namespace

TextLayoutState::TextLayoutState() {
  m_fontName = KrString("Times New Roman");
  // The size less one leaves out the string's closing 0.
  uint16_t stops[sizeof(kStops) - 1];
  for (size_t i = 0; i + 1 < sizeof(kStops); ++i) stops[i] = static_cast<uint8_t>(kStops[i]);
  fill(m_table1, kTable1Size, stops, static_cast<int32_t>(sizeof(stops) / sizeof(stops[0])));
  fill(m_table2, kTable2Size, kClosing, static_cast<int32_t>(sizeof(kClosing) / 2));
  fill(m_table3, kTable3Size, kOpening, static_cast<int32_t>(sizeof(kOpening) / 2));
  m_bConstructed = 1;
}

TextLayoutState* TextLayoutState::current() {
  KwpTextLayoutDefaults* defaults = KwpTextLayoutDefaults::current();
  return defaults != nullptr ? defaults->layoutState() : nullptr;
}

int32_t TextLayoutState::inKinsokuTable1(uint16_t code) const {
  return scan(m_table1, kTable1Size, code);
}
int32_t TextLayoutState::inKinsokuTable2(uint16_t code) const {
  return scan(m_table2, kTable2Size, code);
}
int32_t TextLayoutState::inKinsokuTable3(uint16_t code) const {
  return scan(m_table3, kTable3Size, code);
}

bool TextLayoutState::setKinsokuTable(int32_t n, const uint16_t* units, int32_t count) {
  if (count < 0) return false;
  switch (n) {
    case 1:
      fill(m_table1, kTable1Size, units, count);
      return true;
    case 2:
      fill(m_table2, kTable2Size, units, count);
      return true;
    case 3:
      fill(m_table3, kTable3Size, units, count);
      return true;
    default:
      return false;
  }
}

const uint16_t* TextLayoutState::kinsokuTable(int32_t n) const {
  return n == 1 ? m_table1 : n == 2 ? m_table2 : n == 3 ? m_table3 : nullptr;
}

/*
 * Answers whether a character may begin or end a line, or hang past the margin. The three kinsoku
 * tests and the first-table switch use the current TextLayoutState when there is one and local
 * data otherwise, so their answers can change with the context. The CJK tests read constant tables
 * only and depend on no state.
 */
#include "kwp/layout/KwpBreakTables.h"

#include <cstddef>

#include "kwp/model/document/TextLayoutState.h"

namespace {

// Entries not listed are zero, and inTable stops at the first of them, so 4 of the 16 places are
// in use here.
const uint16_t kTable1[KwpBreakTables::kTable1Size] = {0x002E, 0x002C, 0x0021, 0x003F};
const uint16_t kTable2[KwpBreakTables::kTable2Size] = {
    0x002E, 0x002C, 0x0029, 0x005D, 0x007D, 0x003E, 0x003A, 0x003B, 0x2019, 0x201D,
    0x3015, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0xFF09, 0xFF3D, 0xFF5D};
const uint16_t kTable3[KwpBreakTables::kTable3Size] = {
    0x0060, 0x0028, 0x005B, 0x007B, 0x003C, 0x2018, 0x201C, 0x3014, 0x3008,
    0x300A, 0x300C, 0x300E, 0x3010, 0xFF08, 0xFF1C, 0xFF3B, 0xFF5B};

// Ordered: searched by halving.
const uint16_t kNoStartCjk[] = {
    0x0021, 0x0025, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D, 0x00A2,
    0x00B0, 0x2019, 0x201D, 0x2025, 0x2026, 0x2030, 0x2032, 0x2033, 0x2103, 0x3001, 0x3002,
    0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x3019, 0x301B, 0x301E,
    0x301F, 0x309B, 0x309C, 0x309D, 0x309E, 0x30FB, 0x30FD, 0x30FE, 0xFE50, 0xFE51, 0xFE52,
    0xFE54, 0xFE55, 0xFE56, 0xFE57, 0xFE5A, 0xFE5C, 0xFE5E, 0xFF01, 0xFF05, 0xFF09, 0xFF0C,
    0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF60, 0xFF61, 0xFF63, 0xFF64, 0xFF65,
    0xFF9E, 0xFF9F, 0xFFE0};
// Must stay in ascending order like the table above, or inSorted misses codes that are present; a
// new code goes in at its sorted place.
const uint16_t kNoEndCjk[] = {0x0024, 0x0028, 0x005B, 0x007B, 0x00A3, 0x00A5, 0x2018, 0x201C,
                              0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0x3016, 0x3018,
                              0x301A, 0x301D, 0xFE59, 0xFE5B, 0xFE5D, 0xFF04, 0xFF08, 0xFF3B,
                              0xFF5B, 0xFF5F, 0xFF62, 0xFFE1, 0xFFE5};

// Searches the half-open range from lo to hi. In kNoEndCjk with its 29 entries, 0x3010 is found by
// probing 14, 7, 11, 13 and 12. N comes from the array type, so adding an entry needs no size
// changed.
template <size_t N>
bool inSorted(const uint16_t (&table)[N], uint16_t code) {
  size_t lo = 0, hi = N;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (table[mid] == code) return true;
    if (table[mid] < code) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return false;
}

bool g_firstSwitch = true;

// Code 0 is the end mark and so never a member. The size bound lets a completely filled table do
// without an end mark.
bool inTable(const uint16_t* table, int32_t size, uint16_t code) {
  if (code == 0) return false;
  for (int32_t i = 0; i < size && table[i] != 0; ++i)
    if (table[i] == code) return true;
  return false;
}

}  // namespace

// The context's text-layout state holds the tables; without one (a model
// used outside a loading session) the built-in tables stand in.
bool KwpBreakTables::inKinsokuTable1(uint16_t c) {
  const TextLayoutState* state = TextLayoutState::current();
  return state != nullptr ? state->inKinsokuTable1(c) != 0 : inTable(kTable1, kTable1Size, c);
}
bool KwpBreakTables::inKinsokuTable2(uint16_t c) {
  const TextLayoutState* state = TextLayoutState::current();
  return state != nullptr ? state->inKinsokuTable2(c) != 0 : inTable(kTable2, kTable2Size, c);
}
bool KwpBreakTables::inKinsokuTable3(uint16_t c) {
  const TextLayoutState* state = TextLayoutState::current();
  return state != nullptr ? state->inKinsokuTable3(c) != 0 : inTable(kTable3, kTable3Size, c);
}
bool KwpBreakTables::noLineStartCjk(uint16_t c) { return inSorted(kNoStartCjk, c); }
bool KwpBreakTables::noLineEndCjk(uint16_t c) { return inSorted(kNoEndCjk, c); }
// These four are also in kNoStartCjk, so noLineStartCjk is true for them as well; a caller that
// lets them hang has to ask here separately.
bool KwpBreakTables::hangsCjk(uint16_t c) {
  return c == 0x3001 || c == 0x3002 || c == 0xFF0C || c == 0xFF0E;
}

bool KwpBreakTables::firstTableSwitch() {
  const TextLayoutState* state = TextLayoutState::current();
  return state != nullptr ? state->m_bTable1Enabled != 0 : g_firstSwitch;
}
void KwpBreakTables::setFirstTableSwitch(bool on) {
  TextLayoutState* state = TextLayoutState::current();
  if (state != nullptr) state->m_bTable1Enabled = on ? 1 : 0;
  // Kept even when a state took the value, so the last setting made here still answers once no
  // state is current.
  g_firstSwitch = on;
}

#include "kwp/layout/KwpBreakTables.h"

#include "kwp/model/document/TextLayoutState.h"

namespace {

const uint16_t kTable1[KwpBreakTables::kTable1Size] = {0x002E, 0x002C, 0x0021, 0x003F};
const uint16_t kTable2[KwpBreakTables::kTable2Size] = {
    0x002E, 0x002C, 0x0029, 0x005D, 0x007D, 0x003E, 0x003A, 0x003B, 0x2019, 0x201D,
    0x3015, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0xFF09, 0xFF3D, 0xFF5D};
const uint16_t kTable3[KwpBreakTables::kTable3Size] = {
    0x0060, 0x0028, 0x005B, 0x007B, 0x003C, 0x2018, 0x201C, 0x3014, 0x3008,
    0x300A, 0x300C, 0x300E, 0x3010, 0xFF08, 0xFF1C, 0xFF3B, 0xFF5B};

bool g_firstSwitch = true;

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
bool KwpBreakTables::firstTableSwitch() {
  const TextLayoutState* state = TextLayoutState::current();
  return state != nullptr ? state->m_bTable1Enabled != 0 : g_firstSwitch;
}
void KwpBreakTables::setFirstTableSwitch(bool on) {
  TextLayoutState* state = TextLayoutState::current();
  if (state != nullptr) state->m_bTable1Enabled = on ? 1 : 0;
  g_firstSwitch = on;
}

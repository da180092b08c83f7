/*
 * Reads and writes packed option fields by id through one shift-and-width table, so getter and
 * setter agree on where a field lies.
 */
#include "kwp/base/KwpOptionWord.h"

namespace {

struct Field {
  int8_t shift;  // -1: the id names no field
  int8_t width;
};

// By id 0-23: the first bit and the width of each field.
constexpr Field kFields[24] = {
    {-1, 0}, {0, 1},  {-1, 0}, {-1, 0}, {3, 1},  {4, 1},   {5, 1},   {-1, 0},
    {-1, 0}, {8, 1},  {9, 1},  {10, 1}, {21, 4}, {11, 1},  {17, 4},  {13, 4},
    {-1, 0}, {-1, 0}, {-1, 0}, {27, 1}, {-1, 0}, {29, 1},  {30, 1},  {31, 1},
};

const Field* FieldOf(int32_t id) {
  // The range test must come before the table lookup, which has 24 entries.
  if (id < 1 || id > 23 || kFields[id].shift < 0) return nullptr;
  return &kFields[id];
}

}  // namespace

int32_t GetPropFlag(const KwpOptionWord& option, int32_t id) {
  const Field* f = FieldOf(id);
  if (f == nullptr) return 0;
  const uint32_t mask = (1u << f->width) - 1;
  return static_cast<int32_t>(option.word >> f->shift & mask);
}

void SetPropFlag(KwpOptionWord* option, int32_t id, int32_t value) {
  const Field* f = FieldOf(id);
  if (option == nullptr || f == nullptr) return;
  const uint32_t mask = ((1u << f->width) - 1) << f->shift;
  // For id 12 the mask is 0x1E00000; a value of 18 is stored as 2, and bit 25 stays untouched.
  option->word = (option->word & ~mask) | ((static_cast<uint32_t>(value) << f->shift) & mask);
}

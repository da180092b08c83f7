// DocSprm: the property modifiers of Word 97 formatting. A modifier is a
// 16-bit code and its operand; lists of them (grpprl) are applied in order
// to a default record.
//
//   bits 0-8    ispmd   the modifier within its group
//   bit 9       fSpec
//   bits 10-12  sgc     1 paragraph, 2 character, 3 picture, 4 section, 5 table
//   bits 13-15  spra    operand size: 0, 1 -> 1; 2, 4, 5 -> 2; 3 -> 4; 7 -> 3;
//                       6 -> a length byte n and n bytes (the table
//                       definition 0xD608 and its older form 0xD606 take a
//                       16-bit length word n and n - 1 bytes)
#pragma once

#include <cstdint>

namespace DocSprm {

constexpr int32_t kParagraph = 1;
constexpr int32_t kCharacter = 2;
constexpr int32_t kPicture = 3;
constexpr int32_t kSection = 4;
constexpr int32_t kTable = 5;

inline int32_t group(uint16_t sprm) { return (sprm >> 10) & 7; }
inline uint16_t ispmd(uint16_t sprm) { return sprm & 0x1FF; }

inline uint16_t U16(const uint8_t* b) { return static_cast<uint16_t>(b[0] | (b[1] << 8)); }
inline int16_t S16(const uint8_t* b) { return static_cast<int16_t>(U16(b)); }
inline uint32_t U32(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// The operand size of the modifier whose operand starts at `pos` of a list
// ending at `end`; 0 when the operand does not fit in the list.
uint32_t operandSize(uint16_t sprm, const uint8_t* bytes, uint32_t pos, uint32_t end);

// One modifier found by a walk: its code, operand and the operand's size.
struct Item {
  uint16_t sprm;
  const uint8_t* operand;
  uint32_t size;
};

// Walks [bytes, bytes + size): calls visit(item) for every modifier whose
// operand lies wholly inside the list. The walk ends when fewer than
// `minLeft` bytes remain (3 for the lists of styles and formatting pages,
// 2 for lists read to their length) or at an operand that runs past the end.
template <typename Visit>
void walk(const uint8_t* bytes, uint32_t size, uint32_t minLeft, Visit visit) {
  if (bytes == nullptr) return;
  uint32_t pos = 0;
  while (size - pos >= minLeft && size - pos >= 2) {
    const uint16_t sprm = U16(bytes + pos);
    const uint32_t n = operandSize(sprm, bytes, pos + 2, size);
    if (n == 0) return;
    visit(Item{sprm, bytes + pos + 2, n});
    pos += 2 + n;
  }
}

}  // namespace DocSprm

/*
 * Works out operand sizes from a modifier's top three bits, or from a stored length.
 */
#include "word/DocSprm.h"

namespace DocSprm {

uint32_t operandSize(uint16_t sprm, const uint8_t* bytes, uint32_t pos, uint32_t end) {
  // Checked first because the unsigned subtraction below would wrap.
  if (pos > end) return 0;
  const uint32_t left = end - pos;
  uint32_t n = 0;
  switch (sprm >> 13) {
    case 0:
    case 1:
      n = 1;
      break;
    case 2:
    case 4:
    case 5:
      n = 2;
      break;
    case 3:
      n = 4;
      break;
    case 7:
      n = 3;
      break;
    default:
      if (sprm == 0xD608 || sprm == 0xD606) {
        if (left < 2) return 0;
        // A length word of 25 gives 26 bytes, the word itself included.
        n = static_cast<uint32_t>(U16(bytes + pos)) + 1;
      } else {
        if (left < 1) return 0;
        n = static_cast<uint32_t>(bytes[pos]) + 1;
      }
      break;
  }
  return n <= left ? n : 0;
}

}  // namespace DocSprm

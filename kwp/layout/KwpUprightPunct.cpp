/*
 * Tests the character code first against explicit cases, then against one range, and reads the
 * class bits only when neither decides.
 */
#include "kwp/layout/KwpUprightPunct.h"

namespace KwpLayout {

int32_t isUprightPunctuation(uint32_t code, uint32_t classBits, int32_t mode) {
  switch (code) {
    case 0x2025:
    case 0x2026:
    case 0x00B0:
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
    case 0x00A8:
    case 0x3014:
    case 0x3015:
    case 0x223C:
    case 0x2103:
    case 0x212B:
    case 0x2032:
    case 0x2033:
    case 0xFF08:
    case 0xFF09:
    case 0x30FC:
    case 0xFFE0:
    case 0xFFE1:
    case 0xFFE5:
    case 41680:
    case 41681:
      return 1;
    case 0x00B7:
    case 0x3001:
    case 0x3002:
      return 0;
    case 0x22:
    case 0x27:
    case 0x28:
    case 0x29:
    case 0x2D:
    case 0x3C:
    case 0x3D:
    case 0x3E:
    case 0x5B:
    case 0x5D:
    case 0x5F:
    case 0x60:
    case 0x7B:
    case 0x7D:
    case 0x7E:
      // Any nonzero mode returns 0 here at once, even with bit 7 set.
      return mode == 0 ? 1 : 0;
    default:
      break;
  }
  // Both ends are included; 0x3014 and 0x3015 lie outside and need their own cases, while 0x3012
  // falls through to bit 7.
  if (code >= 0x3008 && code <= 0x3011) return 1;
  return (classBits & 0x80) != 0 ? 1 : 0;
}

}  // namespace KwpLayout

#include "storage/XorObfuscation.h"

#include <string.h>

namespace {

// Fills the array after a password shorter than 16 bytes.
const uint8_t kPad[15] = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80,
                          0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};

uint16_t Rotl16(uint16_t v) { return static_cast<uint16_t>((v << 1) | (v >> 15)); }

// Rotates the 8-bit value left by n bits (n taken modulo 8).
uint8_t Rotl8(uint8_t v, int32_t n) {
  n &= 7;
  return n == 0 ? v : static_cast<uint8_t>((v << n) | (v >> (8 - n)));
}

}  // namespace

XorObfuscation::~XorObfuscation() { explicit_bzero(m_array, sizeof m_array); }

void XorObfuscation::init(const uint8_t* password) {
  uint32_t length = 0;
  while (password != nullptr && length < 16 && password[length] != 0) ++length;

  // Two 16-bit feedback registers run over the password from its last byte
  // to its first; the key gathers A wherever a password bit is set.
  uint16_t a = 0x8000, b = 0xFFFF, r = 0;
  for (uint32_t k = length; k-- > 0;) {
    uint8_t c = password[k] & 0x7F;
    for (int bit = 0; bit < 8; ++bit) {
      a = Rotl16(a);
      if ((a & 1) != 0) a ^= 0x1020;
      if ((c & 1) != 0) r ^= a;
      c >>= 1;
      b = Rotl16(b);
      if ((b & 1) != 0) b ^= 0x1020;
    }
  }
  m_key = length == 0 ? 0 : static_cast<uint16_t>(r ^ b);

  uint16_t verifier = 0;
  if (length > 0) {
    verifier = static_cast<uint16_t>(length ^ 0xCE4B);
    for (uint32_t i = 1; i <= length; ++i) {
      uint32_t n = i % 15;
      uint32_t c = password[i - 1];
      verifier ^= static_cast<uint16_t>(((c << n) | (c >> (15 - n))) & 0x7FFF);
    }
  }
  m_verifier = verifier;

  for (uint32_t i = 0; i < 16; ++i) {
    // An empty password would read one byte past the pad: 0 stands there.
    uint8_t v = i < length ? password[i] : (i - length < sizeof kPad ? kPad[i - length] : 0);
    v ^= (i % 2 == 0) ? static_cast<uint8_t>(m_key) : static_cast<uint8_t>(m_key >> 8);
    m_array[i] = Rotl8(v, m_rotation);
  }
}

void XorObfuscationMethod1::decode(uint8_t* data, uint32_t count) {
  if (data == nullptr) return;
  for (uint32_t k = 0; k < count; ++k) {
    data[k] = Rotl8(data[k], 3) ^ m_array[m_position];
    m_position = static_cast<uint16_t>((m_position + 1) % 16);
  }
}

// XOR obfuscation of workbook streams: the 16-bit key and password verifier
// a workbook's FilePass record carries, and the 16-byte array that decodes
// the record data after it. The reader decides which bytes are decoded and
// positions the decoder before each run of them.
#pragma once

#include <cstdint>

class XorObfuscation {
 public:
  // `rotation`: the left rotation of each array byte at initialisation
  // (workbooks use 2).
  explicit XorObfuscation(int32_t rotation) : m_rotation(rotation) {}
  virtual ~XorObfuscation();

  // `password`: at most 16 bytes, ending at the first NUL when shorter.
  void init(const uint8_t* password);
  // True when the key and verifier of the password are the given ones.
  bool matches(uint16_t key, uint16_t verifier) const {
    return m_key == key && m_verifier == verifier;
  }
  void reset() { m_position = 0; }
  void advance(uint32_t n) { m_position = static_cast<uint16_t>((m_position + n) % 16); }
  // Decodes `count` bytes in place and advances the position by as many.
  virtual void decode(uint8_t* data, uint32_t count) = 0;

  uint16_t key() const { return m_key; }
  uint16_t verifier() const { return m_verifier; }
  uint16_t position() const { return m_position; }

 protected:
  uint8_t m_array[16] = {};
  uint16_t m_position = 0;  // the array index of the next byte, 0..15
  uint16_t m_key = 0;
  uint16_t m_verifier = 0;
  int32_t m_rotation;
};

// Decoding method 1: each byte rotated left by 3 bits, then XORed with the
// array byte at the position.
class XorObfuscationMethod1 final : public XorObfuscation {
 public:
  explicit XorObfuscationMethod1(int32_t rotation) : XorObfuscation(rotation) {}
  void decode(uint8_t* data, uint32_t count) override;
};

// XOR obfuscation of workbook streams: keys and verifiers against the
// FilePass records of real workbooks, the array through decoded zeros, the
// position arithmetic, and a record of a real obfuscated workbook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/XorObfuscation.h"

namespace {

std::vector<uint8_t> Hex(const char* text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; text[i] != '\0' && text[i + 1] != '\0'; i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoul(std::string(text + i, 2), nullptr, 16)));
  }
  return out;
}

// The array shows through decoding zeros from position 0.
std::vector<uint8_t> ArrayOf(XorObfuscation& x) {
  std::vector<uint8_t> zeros(16, 0);
  x.reset();
  x.decode(zeros.data(), 16);
  return zeros;
}

struct PasswordCase {
  const char* password;
  uint16_t key;
  uint16_t verifier;
  const char* array;
};
// The first two keys and verifiers are those of the FilePass records of
// corpus workbooks (encrypted/poi-xor-encryption-abc.xls and
// encrypted/msoffcrypto-xor_password_123456789012345.xls).
const PasswordCase kPasswords[] = {
    {"abc", 0x514A, 0xCC1A, "accca4abd6bac3bad6a32b45d37929bb"},
    {"123456789012345", 0x8265, 0x9EB1, "51c259da41d249ea71ca51c259da41e4"},
    {"a", 0x9D77, 0xCE88, "5898228937892290df76274add88e176"},                 // 15 pad bytes
    {"0123456789abcdef", 0x82AF, 0xB717, "7ece76c66ede66d65eee3b83339b2b93"},  // no pad
};

TEST(XorObfuscationTest, KeyVerifierAndArray) {
  for (const PasswordCase& c : kPasswords) {
    XorObfuscationMethod1 x(2);
    x.init(reinterpret_cast<const uint8_t*>(c.password));
    EXPECT_EQ(x.key(), c.key) << c.password;
    EXPECT_EQ(x.verifier(), c.verifier) << c.password;
    EXPECT_TRUE(x.matches(c.key, c.verifier)) << c.password;
    EXPECT_EQ(ArrayOf(x), Hex(c.array)) << c.password;
  }
}

TEST(XorObfuscationTest, OtherPasswordDoesNotMatch) {
  XorObfuscationMethod1 x(2);
  x.init(reinterpret_cast<const uint8_t*>("abd"));
  EXPECT_FALSE(x.matches(0x514A, 0xCC1A));
  EXPECT_FALSE(x.matches(x.key(), 0xCC1A));
  EXPECT_FALSE(x.matches(0x514A, x.verifier()));
}

// Bytes past the sixteenth and after a NUL are not part of the password;
// an empty one gives key and verifier 0.
TEST(XorObfuscationTest, PasswordEnds) {
  XorObfuscationMethod1 longer(2), cut(2), empty(2);
  longer.init(reinterpret_cast<const uint8_t*>("0123456789abcdefXYZ"));
  EXPECT_TRUE(longer.matches(0x82AF, 0xB717));
  const uint8_t withNul[] = {'a', 'b', 'c', 0, 'z', 'z'};
  cut.init(withNul);
  EXPECT_TRUE(cut.matches(0x514A, 0xCC1A));
  empty.init(reinterpret_cast<const uint8_t*>(""));
  EXPECT_TRUE(empty.matches(0, 0));
}

TEST(XorObfuscationTest, PositionWrapsModulo16) {
  XorObfuscationMethod1 x(2);
  x.init(reinterpret_cast<const uint8_t*>("abc"));
  const std::vector<uint8_t> array = ArrayOf(x);
  EXPECT_EQ(x.position(), 0);
  x.reset();
  x.advance(30);  // 30 mod 16
  EXPECT_EQ(x.position(), 14);
  std::vector<uint8_t> zeros(20, 0);
  x.decode(zeros.data(), 20);
  for (uint32_t k = 0; k < 20; ++k) EXPECT_EQ(zeros[k], array[(14 + k) % 16]) << k;
  EXPECT_EQ(x.position(), 2);
}

// The first FONT record of encrypted/poi-xor-encryption-abc.xls (password
// "abc"): 26 bytes of data ending at stream offset 130; that workbook's
// reader starts at (data offset + data size) mod 16 = 2.
TEST(XorObfuscationTest, DecodesWorkbookRecord) {
  XorObfuscationMethod1 x(2);
  x.init(reinterpret_cast<const uint8_t*>("abc"));
  std::vector<uint8_t> data = Hex("8d75da5787b8c85465a87a6f257735b9bc7594575557f674e8a8");
  x.reset();
  x.advance(104 + 26);
  // Decoded in two runs: the position carries over.
  x.decode(data.data(), 10);
  x.decode(data.data() + 10, 16);
  EXPECT_EQ(data, Hex("c8000000ff7f9001000000020000050141007200690061006c00"));  // ... "Arial"
}

}  // namespace

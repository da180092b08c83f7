// RC4 cipher descriptors: the RFC 6229 keystreams, keystream continuation
// across calls of any size, re-keying, the result codes, and the base
// document-cipher interface.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/CipherDescriptor.h"
#include "storage/OffCryptCipher.h"
#include "tests/common/KrTestHeap.h"

namespace {

// Checks the RC4 descriptor functions against published vectors and against a small RC4 written
// here, then checks the answers of the base document cipher. The fixture creates an unkeyed
// descriptor for each of its tests; Key starts a stream on it and Keystream reads on from wherever
// the last call stopped. Most tests therefore depend on call order, since every successful
// CipherCall moves the shared stream forward. Hex turns the expected values into bytes.
std::vector<uint8_t> Hex(const char* text) {
  std::vector<uint8_t> out;
  // A trailing odd digit is dropped. Testing text[i] first keeps text[i + 1] from being read past
  // the terminator.
  for (size_t i = 0; text[i] != '\0' && text[i + 1] != '\0'; i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoul(std::string(text + i, 2), nullptr, 16)));
  }
  return out;
}

// Plain RC4, the reference the descriptor is compared with.
std::vector<uint8_t> ReferenceKeystream(const std::vector<uint8_t>& key, size_t n) {
  uint8_t s[256];
  for (int k = 0; k < 256; ++k) s[k] = static_cast<uint8_t>(k);
  uint8_t j = 0;
  for (int k = 0; k < 256; ++k) {
    // The key must not be empty, since its size is the divisor. Short keys repeat, and bytes past
    // the 256th are never reached. The cast wraps j modulo 256.
    j = static_cast<uint8_t>(j + s[k] + key[k % key.size()]);
    std::swap(s[k], s[j]);
  }
  std::vector<uint8_t> out(n);
  uint8_t i = 0;
  j = 0;
  for (size_t k = 0; k < n; ++k) {
    // The counter moves before it is used, so the first output byte works with s[1], not s[0].
    i = static_cast<uint8_t>(i + 1);
    j = static_cast<uint8_t>(j + s[i]);
    std::swap(s[i], s[j]);
    // The sum is computed as int and can exceed 255, so the cast keeps the index in the table: 200
    // + 100 gives 44.
    out[k] = s[static_cast<uint8_t>(s[i] + s[j])];
  }
  return out;
}

class CipherDescriptorTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    m_rc4 = CipherCreate(kCipherKindRc4, kCipherModeStream);
    ASSERT_NE(m_rc4, nullptr);
  }
  void TearDown() override {
    // The release comes before the base teardown, the reverse of SetUp. TearDown also runs when
    // the assertion in SetUp fails, so the pointer can be null here.
    CipherRelease(m_rc4);
    KrTestHeap::TearDown();
  }
  // The next n keystream bytes (RC4 of zeros).
  std::vector<uint8_t> Keystream(size_t n) {
    std::vector<uint8_t> zeros(n, 0), out(n, 0);
    // XOR with zero leaves the keystream itself. The call also advances the stream by n. EXPECT is
    // used because ASSERT cannot return from a function with a result.
    EXPECT_EQ(CipherCall(m_rc4, zeros.data(), static_cast<int32_t>(n), out.data(),
                         static_cast<int32_t>(n)),
              kCipherOk);
    return out;
  }
  void Key(const std::vector<uint8_t>& key) {
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(CipherSetKey(m_rc4, 0, key.data(), static_cast<int32_t>(key.size())), kCipherOk);
  }

  CipherDescriptor* m_rc4 = nullptr;
};

// RFC 6229, section 2: keystream bytes at the given offsets.
struct KeystreamVector {
  const char* key;
  uint32_t offset;
  const char* bytes;
};
// The keys are 5, 16 and 32 bytes long. Offsets 240 and 256 together cover the point where RC4's
// 8-bit counter wraps.
const KeystreamVector kRfc6229[] = {
    {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
    {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
    {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
    {"0102030405", 256, "1cfcf62b03eddb641d77dfcf7f8d8c93"},
    {"0102030405", 1008, "45129048e6a0ed0b56b490338f078da5"},
    {"0102030405", 4080, "068326a2118416d21f9d04b2cd1ca050"},
    {"0102030405", 4096, "ff25b58995996707e51fbdf08b34d875"},
    {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
    {"0102030405060708090a0b0c0d0e0f10", 1520, "b40110c4190b5622a96116b0017ed297"},
    {"0102030405060708090a0b0c0d0e0f10", 4096, "a36a4c301ae8ac13610ccbc12256cacc"},
    {"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20", 0,
     "eaa6bd25880bf93d3f5d1e4ca2611d91"},
    {"0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20", 3072,
     "625a1ab00ee39a5327346bddb01a9c18"},
    {"833222772a", 0, "80ad97bdc973df8a2e879e92a497efda"},
    {"833222772a", 768, "75d5ef262b44c41a9cf63ae14568e1b9"},
    {"833222772a", 4080, "6349d126a37afcba89794f9804914fdc"},
};

TEST_F(CipherDescriptorTest, KeystreamMatchesRfc6229) {
  for (const KeystreamVector& v : kRfc6229) {
    // Offsets count from the start of the stream, so each vector needs a fresh key setup;
    // otherwise it would continue where the previous one ended.
    Key(Hex(v.key));
    // Skip to the offset in one call, then read the 16 bytes in a second:
    // the vector only matches when the second call continues the stream.
    if (v.offset > 0) Keystream(v.offset);
    std::vector<uint8_t> got = Keystream(16);
    EXPECT_EQ(got, Hex(v.bytes)) << v.key << " @" << v.offset;
  }
}

// The classic plaintext vectors, encrypted in place.
TEST_F(CipherDescriptorTest, EncryptsInPlace) {
  struct {
    const char* key;
    const char* plain;
    const char* cipher;
  } const cases[] = {
      {"Key", "Plaintext", "bbf316e8d940af0ad3"},
      {"Wiki", "pedia", "1021bf0420"},
      {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
  };
  for (const auto& c : cases) {
    // strlen leaves the terminating zero out of the key; including it would change the keystream.
    Key(std::vector<uint8_t>(c.key, c.key + strlen(c.key)));
    std::vector<uint8_t> data(c.plain, c.plain + strlen(c.plain));
    int32_t n = static_cast<int32_t>(data.size());
    // Input and output are the same buffer, so each byte has to be read before its result is
    // stored.
    ASSERT_EQ(CipherCall(m_rc4, data.data(), n, data.data(), n), kCipherOk);
    EXPECT_EQ(data, Hex(c.cipher)) << c.key;
  }
}

// One stream decrypted in calls of uneven sizes equals the reference.
TEST_F(CipherDescriptorTest, KeystreamContinuesAcrossCalls) {
  const std::vector<uint8_t> key = Hex("0102030405060708090a0b0c0d0e0f10");
  const std::vector<uint8_t> expected = ReferenceKeystream(key, 5000);
  // One pass adds up to 1823 bytes. Two passes give 3646, and the third reaches 4468 before the
  // 1000-byte chunk is cut to 532 to end at 5000.
  const size_t chunks[] = {1, 2, 3, 15, 16, 17, 255, 256, 257, 1000, 1};
  Key(key);
  std::vector<uint8_t> got;
  while (got.size() < expected.size()) {
    for (size_t c : chunks) {
      size_t n = std::min(c, expected.size() - got.size());
      // Leaves only the inner loop; the outer condition then ends as well.
      if (n == 0) break;
      std::vector<uint8_t> part = Keystream(n);
      got.insert(got.end(), part.begin(), part.end());
    }
  }
  EXPECT_EQ(got, expected);
}

// Every key setup restarts the keystream, on a fresh or a used state.
TEST_F(CipherDescriptorTest, RekeyingRestartsTheKeystream) {
  const std::vector<uint8_t> a = Hex("0102030405"), b = Hex("833222772a");
  Key(a);
  // Moves the state away from its start, so the next key setup works on a used permutation.
  Keystream(100);
  Key(b);
  EXPECT_EQ(Keystream(32), ReferenceKeystream(b, 32));
  Key(a);
  EXPECT_EQ(Keystream(32), ReferenceKeystream(a, 32));
  // The same key again midway through its own stream.
  Key(a);
  EXPECT_EQ(Keystream(32), ReferenceKeystream(a, 32));
}

// Keys of 256 bytes or more use their first 256; a one-byte key works.
TEST_F(CipherDescriptorTest, KeyLengthBounds) {
  std::vector<uint8_t> longKey(300);
  // The cast wraps the values: k = 36 gives 253 and k = 37 gives 260, stored as 4.
  for (size_t k = 0; k < longKey.size(); ++k) longKey[k] = static_cast<uint8_t>(k * 7 + 1);
  Key(longKey);
  std::vector<uint8_t> first256(longKey.begin(), longKey.begin() + 256);
  EXPECT_EQ(Keystream(64), ReferenceKeystream(first256, 64));
  // With one byte the key index is 0 at every setup step.
  Key(Hex("ab"));
  EXPECT_EQ(Keystream(64), ReferenceKeystream(Hex("ab"), 64));
}

TEST_F(CipherDescriptorTest, ResultCodes) {
  uint8_t in[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t out[8];
  // The fill value makes any write by a refused call visible in the loops below.
  memset(out, 0xEE, sizeof out);
  const uint8_t key[5] = {1, 2, 3, 4, 5};

  // Never keyed: 3, and the output stays as it was.
  EXPECT_EQ(CipherCall(m_rc4, in, 8, out, 8), kCipherNoKey);
  for (uint8_t b : out) EXPECT_EQ(b, 0xEE);

  // The key is valid here; the requested state is what gets refused.
  EXPECT_EQ(CipherSetKey(m_rc4, kCipherStateNoKey, key, 5), kCipherNoKey);
  EXPECT_EQ(CipherSetKey(m_rc4, 0, nullptr, 5), kCipherNullArgument);
  EXPECT_EQ(CipherSetKey(m_rc4, 0, key, 0), kCipherBadLength);
  EXPECT_EQ(CipherSetKey(nullptr, 0, key, 5), kCipherNullArgument);
  // None of the refused setups may leave the descriptor looking keyed.
  EXPECT_EQ(m_rc4->state, kCipherStateNoKey);
  // The second argument becomes the descriptor's state on success.
  ASSERT_EQ(CipherSetKey(m_rc4, 1, key, 5), kCipherOk);
  EXPECT_EQ(m_rc4->state, 1);

  EXPECT_EQ(CipherCall(m_rc4, in, 0, out, 8), kCipherBadLength);
  // Nine input bytes do not fit the eight-byte output.
  EXPECT_EQ(CipherCall(m_rc4, in, 9, out, 8), kCipherBadLength);
  EXPECT_EQ(CipherCall(m_rc4, nullptr, 8, out, 8), kCipherNullArgument);
  EXPECT_EQ(CipherCall(m_rc4, in, 8, nullptr, 8), kCipherNullArgument);
  EXPECT_EQ(CipherCall(nullptr, in, 8, out, 8), kCipherNullArgument);
  for (uint8_t b : out) EXPECT_EQ(b, 0xEE);
  // The refused calls consumed no keystream.
  ASSERT_EQ(CipherCall(m_rc4, in, 8, out, 8), kCipherOk);
  // These are the first keystream bytes for this key, b2 39 63 05 f0, XORed with 1 to 5: b2 ^ 01 =
  // b3, 39 ^ 02 = 3b. A consumed byte would shift them all.
  EXPECT_EQ(std::vector<uint8_t>(out, out + 5), Hex("b33b6001f5"));

  // Another kind, and a descriptor without operations.
  CipherDescriptor other = *m_rc4;
  other.kind = 4;
  EXPECT_EQ(CipherCall(&other, in, 8, out, 8), kCipherWrongKind);
  EXPECT_EQ(CipherSetKey(&other, 0, key, 5), kCipherWrongKind);
  CipherDescriptor bare = {};
  EXPECT_EQ(CipherCall(&bare, in, 8, out, 8), kCipherNoOperation);
  EXPECT_EQ(CipherSetKey(&bare, 0, key, 5), kCipherNoOperation);
  CipherRelease(&bare);  // no release operation: nothing happens
  CipherRelease(nullptr);
}

TEST_F(CipherDescriptorTest, CreateAcceptsOnlyRc4InStreamMode) {
  EXPECT_EQ(CipherCreate(kCipherKindRc4, 1), nullptr);
  EXPECT_EQ(CipherCreate(2, kCipherModeStream), nullptr);
  EXPECT_EQ(m_rc4->kind, kCipherKindRc4);
  EXPECT_EQ(m_rc4->mode, kCipherModeStream);
  EXPECT_EQ(m_rc4->state, kCipherStateNoKey);
}

TEST_F(CipherDescriptorTest, AllocIsZeroFilledAndFreeIgnoresNull) {
  auto* block = static_cast<uint8_t*>(CipherAlloc(100));
  ASSERT_NE(block, nullptr);
  for (int k = 0; k < 100; ++k) EXPECT_EQ(block[k], 0);
  memset(block, 0x5A, 100);
  // The caller passes the block's size. The block is filled with nonzero bytes beforehand and is
  // not read after the free.
  CipherFreeSecure(block, 100);
  CipherFreeSecure(nullptr, 100);
}

TEST(OffCryptCipherBase, AnswersFailureButAcceptsEveryBlock) {
  OffCryptCipher base;
  EXPECT_FALSE(base.isSupported());
  EXPECT_TRUE(base.setBlock(0));
  EXPECT_TRUE(base.setBlock(12345));
  EXPECT_EQ(base.getKey(), nullptr);
  EXPECT_FALSE(base.isPasswordVerified());
  const uint16_t password[] = {'p', 'w'};
  // The length counts 16-bit units, and the array has no terminator.
  EXPECT_FALSE(base.verifyPassword(password, 2));
  // The base class has to answer false even for null and negative arguments.
  EXPECT_FALSE(base.readEncryptionInfo(nullptr));
  EXPECT_FALSE(base.decryptPackage(-1, nullptr));
}

}  // namespace

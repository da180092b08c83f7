// Digest descriptors: the published test vectors of each kind, reuse after
// a final, short outputs, HMAC keys longer than a block, and the chaining
// state taken from MD5 after padded blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/DigestDescriptor.h"
#include "tests/common/KrTestHeap.h"

namespace {

std::string Hex(const uint8_t* data, size_t n) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

std::string Digest(DigestDescriptor* d, const std::string& message) {
  uint8_t out[20] = {};
  EXPECT_EQ(kDigestOk,
            DigestUpdate(d, reinterpret_cast<const uint8_t*>(message.data()), message.size()));
  EXPECT_EQ(kDigestOk, DigestFinal(d, out, sizeof out));
  return Hex(out, static_cast<size_t>(d->size));
}

class DigestDescriptorTest : public KrTestHeap {};

TEST_F(DigestDescriptorTest, PlainKindsGiveTheStandardVectorsAndRestartAfterFinal) {
  struct Case {
    int32_t kind;
    const char* message;
    const char* expected;
  } cases[] = {
      {kDigestMd5, "", "d41d8cd98f00b204e9800998ecf8427e"},
      {kDigestMd5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {kDigestSha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {kDigestSha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {kDigestMd2, "", "8350e5a3e24c153df2275c9f80692773"},
      {kDigestMd2, "abc", "da853b0d3f88d99b30283a69e6ded6bb"},
      {kDigestMd2, "abcdefghijklmnopqrstuvwxyz", "4e8ddff3650292ab5a4108c3aa47940b"},
      {kDigestSha0, "abc", "0164b8a914cd2a5e74c4f7ff082c4d97f1edf880"},
      {kDigestSha0, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "d2516ee1acfa5baf33dfc1c471e438449ef134c8"},
  };
  for (int32_t kind : {kDigestMd2, kDigestMd5, kDigestSha0, kDigestSha1}) {
    // One descriptor for every message of its kind: each final restarts it.
    DigestDescriptor* d = DigestCreate(kind);
    ASSERT_NE(nullptr, d);
    for (const Case& c : cases) {
      if (c.kind != kind) continue;
      EXPECT_EQ(c.expected, Digest(d, c.message)) << kind << " '" << c.message << "'";
    }
    DigestRelease(d);
  }
  uint8_t out[20];
  EXPECT_EQ(kDigestOk, DigestSha1Once(reinterpret_cast<const uint8_t*>("abc"), 3, out, 20));
  EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", Hex(out, 20));
}

TEST_F(DigestDescriptorTest, UnknownKindsAndBadArgumentsAreRefused) {
  EXPECT_EQ(nullptr, DigestCreate(6));
  EXPECT_EQ(nullptr, DigestCreate(-1));

  DigestDescriptor* d = DigestCreate(kDigestMd5);
  ASSERT_NE(nullptr, d);
  uint8_t out[16];
  std::memset(out, 0xAB, sizeof out);
  EXPECT_EQ(kDigestShortOutput, DigestFinal(d, out, 15));
  for (uint8_t b : out) EXPECT_EQ(0xAB, b);  // nothing written
  EXPECT_EQ(kDigestNullArgument, DigestFinal(d, nullptr, 16));
  EXPECT_EQ(kDigestNullArgument, DigestUpdate(d, nullptr, 3));
  EXPECT_EQ(kDigestOk, DigestUpdate(d, nullptr, 0));
  EXPECT_EQ(kDigestWrongKind, DigestSetKey(d, out, 4));
  EXPECT_EQ(kDigestNullArgument, DigestUpdate(nullptr, out, 1));
  // The refused calls left the message empty.
  EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", Digest(d, ""));
  DigestRelease(d);
  DigestRelease(nullptr);
}

TEST_F(DigestDescriptorTest, HmacKindsGiveTheRfcVectorsAndKeepTheirKey) {
  // RFC 2202 cases 2 and 6: "Jefe", and a key of 80 bytes 0xAA.
  const std::string jefe = "Jefe";
  const std::string question = "what do ya want for nothing?";
  const std::string longMessage = "Test Using Larger Than Block-Size Key - Hash Key First";
  const std::vector<uint8_t> longKey(80, 0xAA);
  struct Case {
    int32_t kind;
    const char* jefe;
    const char* longKey;
  } cases[] = {
      {kDigestHmacMd5, "750c783e6ab0b503eaa86e310a5db738", "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
      {kDigestHmacSha1, "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
  };
  for (const Case& c : cases) {
    DigestDescriptor* d = DigestCreate(c.kind);
    ASSERT_NE(nullptr, d);
    uint8_t out[20];
    EXPECT_EQ(kDigestNullArgument, DigestUpdate(d, out, 1)) << "no key yet";
    ASSERT_EQ(kDigestOk, DigestSetKey(d, reinterpret_cast<const uint8_t*>(jefe.data()), 4));
    EXPECT_EQ(c.jefe, Digest(d, question));
    EXPECT_EQ(c.jefe, Digest(d, question)) << "the final restarts with the same key";
    ASSERT_EQ(kDigestOk, DigestSetKey(d, longKey.data(), longKey.size()));
    EXPECT_EQ(c.longKey, Digest(d, longMessage));
    DigestRelease(d);
  }
  // A key longer than the block equals its digest used as the key.
  const std::vector<uint8_t> key65(65, 0x5A);
  uint8_t keyDigest[16];
  ASSERT_EQ(kDigestOk, DigestOnce(kDigestMd5, key65.data(), key65.size(), keyDigest, 16));
  DigestDescriptor* a = DigestCreate(kDigestHmacMd5);
  DigestDescriptor* b = DigestCreate(kDigestHmacMd5);
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  DigestSetKey(a, key65.data(), key65.size());
  DigestSetKey(b, keyDigest, sizeof keyDigest);
  EXPECT_EQ(Digest(a, "message"), Digest(b, "message"));
  DigestRelease(a);
  DigestRelease(b);
}

TEST_F(DigestDescriptorTest, Md5StateAfterPaddedBlocksIsTheDigest) {
  // "abc" padded by hand to one 64-byte block: the chaining words are then
  // MD5("abc"), and the state restarts for the next message.
  uint8_t block[64] = {'a', 'b', 'c', 0x80};
  block[56] = 24;  // the bit count, little-endian
  DigestDescriptor* d = DigestCreate(kDigestMd5);
  ASSERT_NE(nullptr, d);
  ASSERT_EQ(kDigestOk, DigestUpdate(d, block, sizeof block));
  uint8_t out[16];
  EXPECT_EQ(kDigestShortOutput, Md5TakeState(d, out, 8));
  ASSERT_EQ(kDigestOk, Md5TakeState(d, out, sizeof out));
  EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", Hex(out, 16));
  EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", Digest(d, ""));
  DigestRelease(d);
  DigestDescriptor* sha = DigestCreate(kDigestSha1);
  ASSERT_NE(nullptr, sha);
  EXPECT_EQ(kDigestWrongKind, Md5TakeState(sha, out, sizeof out));
  DigestRelease(sha);
}

}  // namespace

// The RC4 CryptoAPI cipher of binary presentations against a plain
// reference (SHA-1 from libcrypto, RC4 written out here): password checks,
// block keys of 40, 56 and 128 bits, the keystream across calls, and
// EncryptionInfo records whose sizes do not fit.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "storage/PptRc4CryptoApi.h"
#include "tests/common/KrTestHeap.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Hashes `a` followed by `b` as one message, which spares the callers from joining salt and
// password themselves.
Bytes sha1(const Bytes& a, const Bytes& b = Bytes()) {
  Bytes out(20);
  unsigned int n = 0;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_sha1(), nullptr);
  EVP_DigestUpdate(ctx, a.data(), a.size());
  if (!b.empty()) EVP_DigestUpdate(ctx, b.data(), b.size());
  EVP_DigestFinal_ex(ctx, out.data(), &n);
  EVP_MD_CTX_free(ctx);
  return out;
}

// The published RC4 over `data` with `key`.
Bytes rc4(const Bytes& key, Bytes data) {
  // `data` is a by-value copy, so the caller's bytes stay as they were. The same function encrypts
  // and decrypts, since it only XORs the keystream in.
  uint8_t s[256];
  for (int k = 0; k < 256; ++k) s[k] = static_cast<uint8_t>(k);
  for (int k = 0, j = 0; k < 256; ++k) {
    // The key repeats through the 256 steps, so its length matters: five bytes padded with zeros
    // to 16 give another keystream than the five bytes alone.
    j = (j + s[k] + key[k % key.size()]) & 255;
    std::swap(s[k], s[j]);
  }
  int i = 0, j = 0;
  for (uint8_t& byte : data) {
    i = (i + 1) & 255;
    j = (j + s[i]) & 255;
    std::swap(s[i], s[j]);
    byte ^= s[(s[i] + s[j]) & 255];
  }
  return data;
}

// Low byte first and no terminator: U+4E2D becomes 2D 4E.
Bytes units(const std::u16string& password) {
  Bytes out;
  for (char16_t c : password) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

// The RC4 key of a block as the format defines it.
Bytes blockKey(const std::u16string& password, const Bytes& salt, uint32_t block, uint32_t bits) {
  // The salt comes before the password; the block number is then hashed behind this result as four
  // bytes, low byte first.
  const Bytes h0 = sha1(salt, units(password));
  const Bytes hb = sha1(h0, Bytes{uint8_t(block), uint8_t(block >> 8), uint8_t(block >> 16), uint8_t(block >> 24)});
  // A size of 0 lands here too and gives the same key as 40. Larger sizes take bits / 8 bytes
  // without padding: 7 for 56, 16 for 128.
  if (bits <= 40) {
    Bytes key(16, 0);
    std::memcpy(key.data(), hb.data(), 5);
    return key;
  }
  return Bytes(hb.begin(), hb.begin() + bits / 8);
}

Bytes testSalt() {
  Bytes salt(16);
  for (int k = 0; k < 16; ++k) salt[k] = static_cast<uint8_t>(k * 7 + 1);
  return salt;
}

void put32(Bytes* b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b->push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// An EncryptionInfo for the password; `hashSize` bytes of verifier hash.
Bytes encryptionInfo(const std::u16string& password, uint32_t bits, uint32_t flags = 0x04,
                     uint32_t hashSize = 20) {
  const Bytes salt = testSalt();
  Bytes verifier(16);
  for (int k = 0; k < 16; ++k) verifier[k] = static_cast<uint8_t>(0xA0 + k);
  Bytes plain = verifier;
  Bytes hash = sha1(verifier);
  hash.resize(hashSize, 0);
  plain.insert(plain.end(), hash.begin(), hash.end());
  // The verifier and its hash are encrypted in one run, so the hash continues the keystream at
  // byte 16. Two separate runs would give a record that the right password does not open.
  const Bytes secret = rc4(blockKey(password, salt, 0, bits), plain);
  Bytes b;
  put32(&b, 0x00020004);  // version 4.2
  put32(&b, flags);
  const uint32_t h = 32 + 8;  // fields and a short provider name
  put32(&b, h);
  put32(&b, flags);
  put32(&b, 0);
  put32(&b, 0x6801);  // RC4
  put32(&b, 0x8004);  // SHA-1
  put32(&b, bits);
  put32(&b, 1);
  put32(&b, 0);
  put32(&b, 0);
  // Fills the provider name with zeros up to offset 52. The salt size follows there, the salt at
  // 56, the encrypted verifier at 72, the hash size at 88 and the encrypted hash at 92.
  b.resize(12 + h, 0);
  put32(&b, 16);
  b.insert(b.end(), salt.begin(), salt.end());
  b.insert(b.end(), secret.begin(), secret.begin() + 16);
  put32(&b, hashSize);
  b.insert(b.end(), secret.begin() + 16, secret.end());
  return b;
}

std::unique_ptr<PptRc4CryptoApiCipher> cipherFor(const Bytes& info) {
  PptEncryptionInfo parsed;
  // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
  // function that returns one.
  EXPECT_EQ(PptReadEncryptionInfo(info.data(), static_cast<uint32_t>(info.size()), &parsed), 1);
  auto cipher = std::make_unique<PptRc4CryptoApiCipher>();
  cipher->setEncryptionInfo(parsed);
  return cipher;
}

// The length is in 16-bit units without a terminator.
bool tryPassword(PptRc4CryptoApiCipher* cipher, const std::u16string& p) {
  return cipher->verifyPassword(reinterpret_cast<const uint16_t*>(p.data()), static_cast<uint32_t>(p.size()));
}

}  // namespace

class PptRc4CryptoApiTest : public KrTestHeap {};

TEST_F(PptRc4CryptoApiTest, PasswordsAndBlockKeysMatchTheReference) {
  const std::u16string password = u"p\u00e4ssw\u00f6rd\u4e2d";
  for (uint32_t bits : {0u, 40u, 56u, 128u}) {
    auto cipher = cipherFor(encryptionInfo(password, bits));
    EXPECT_TRUE(cipher->isSupported());
    // Has to come before the right password: once that is verified, a wrong try returns true as
    // well.
    EXPECT_FALSE(tryPassword(cipher.get(), u"passwort")) << bits;
    EXPECT_FALSE(cipher->isPasswordVerified());
    ASSERT_TRUE(tryPassword(cipher.get(), password)) << bits;
    // A later wrong try keeps the verified keys.
    EXPECT_TRUE(tryPassword(cipher.get(), u"wrong"));
    ASSERT_TRUE(cipher->setBlock(7));
    const Bytes key = blockKey(password, testSalt(), 7, bits);
    // 3000 bytes in one call, then in two: the same keystream.
    Bytes data(3000);
    for (size_t k = 0; k < data.size(); ++k) data[k] = static_cast<uint8_t>(k * 13);
    const Bytes expected = rc4(key, data);
    Bytes once = data;
    ASSERT_TRUE(cipher->decrypt(once.data(), 3000));
    EXPECT_EQ(once, expected) << bits;
    // Goes back to the start of the block; without it the keystream would go on at byte 3000.
    ASSERT_TRUE(cipher->setBlock(7));
    Bytes twice = data;
    ASSERT_TRUE(cipher->decrypt(twice.data(), 1000));
    ASSERT_TRUE(cipher->decrypt(twice.data() + 1000, 2000));
    EXPECT_EQ(twice, expected) << bits;
    // Reset per call: every call starts at the block's start.
    cipher->resetPerCall = true;
    ASSERT_TRUE(cipher->setBlock(7));
    Bytes reset(data.begin(), data.begin() + 2000);
    ASSERT_TRUE(cipher->decrypt(reset.data(), 1000));
    ASSERT_TRUE(cipher->decrypt(reset.data() + 1000, 1000));
    EXPECT_TRUE(std::equal(reset.begin(), reset.begin() + 1000, expected.begin()));
    // The second half is compared with a fresh RC4 run over bytes 1000 to 1999, not with
    // `expected`, whose keystream had already moved on by 1000 bytes.
    EXPECT_TRUE(std::equal(reset.begin() + 1000, reset.end(), rc4(key, Bytes(data.begin() + 1000, data.begin() + 2000)).begin()));
  }
}

TEST_F(PptRc4CryptoApiTest, PasswordLengthsAndBlocksBeforeAPassword) {
  const std::u16string longest(244, u'x');
  auto cipher = cipherFor(encryptionInfo(longest, 128));
  EXPECT_FALSE(cipher->setBlock(0));  // no password hashed yet
  // The failing tries come first, because after a verified password their result would no longer
  // tell anything.
  EXPECT_FALSE(tryPassword(cipher.get(), u""));
  EXPECT_FALSE(tryPassword(cipher.get(), longest + u"x"));
  EXPECT_TRUE(tryPassword(cipher.get(), longest));
}

TEST_F(PptRc4CryptoApiTest, EncryptionInfoSizesMustFitTheRecord) {
  const Bytes good = encryptionInfo(u"a", 128);
  PptEncryptionInfo info;
  ASSERT_EQ(PptReadEncryptionInfo(good.data(), uint32_t(good.size()), &info), 1);
  EXPECT_EQ(info.keySize, 128u);
  EXPECT_EQ(info.verifierHashSize, 20u);
  EXPECT_EQ(info.cipherKind(), 1);
  // The header size encryptionInfo writes, so 12 + h = 52 is the salt size and 48 + h = 88 the
  // hash size.
  const uint32_t h = 40;
  // The good record has 20 bytes behind the hash size, so a hash of 32 runs 12 bytes past its end.
  // Cutting to 60 bytes ends the record inside the salt.
  struct Case {
    const char* what;
    uint32_t at;  // the word to overwrite (-1: cut the record instead)
    uint32_t value;
  } cases[] = {
      {"header past the record", 8, 0x7FFFFFFF}, {"header below 8", 8, 4},
      {"verifier hash of 19", 48 + h, 19},      {"verifier hash of 33", 48 + h, 33},
      {"hash past the record", 48 + h, 32},     {"salt of 15", 12 + h, 15},
      {"record cut", 0xFFFFFFFF, 60},
  };
  for (const Case& c : cases) {
    // A fresh copy for every case, so that only one word is wrong at a time.
    Bytes bad = good;
    if (c.at == 0xFFFFFFFF) {
      bad.resize(c.value);
    } else {
      for (int k = 0; k < 4; ++k) bad[c.at + k] = static_cast<uint8_t>(c.value >> (8 * k));
    }
    EXPECT_EQ(PptReadEncryptionInfo(bad.data(), uint32_t(bad.size()), &info), -25) << c.what;
  }
  EXPECT_EQ(PptReadEncryptionInfo(nullptr, 0, &info), -25);
  // The kind depends on both fields: 0x6610 gives 4 with flags 0x24 but 1 with 0x34, and 0x6801
  // gives 1 or 0 depending on flag 0x04.
  struct Kind {
    uint32_t flags;
    uint32_t algId;
    int32_t kind;
  } kinds[] = {{0x04, 0x6801, 1}, {0x00, 0x6801, 0}, {0x24, 0x6610, 4}, {0x24, 0x660F, 3},
               {0x24, 0x660E, 2}, {0x34, 0x6610, 1}};
  for (const Kind& k : kinds) {
    PptEncryptionInfo e;
    e.flags = k.flags;
    e.algId = k.algId;
    EXPECT_EQ(e.cipherKind(), k.kind) << k.flags << "/" << k.algId;
  }
}

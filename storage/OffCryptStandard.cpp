/*
 * Reads the binary encryption parameters, tests a password against the stored verifier and
 * decrypts the package with the resulting key. The calls build on each other: verifyPassword
 * refuses to run until readEncryptionInfo has filled the fields and isSupported accepts them, and
 * decryptPackage refuses until a password has matched. The key reaches the shared stream loop as
 * the callback's `self` pointer.
 */
#include "storage/OffCryptStandard.h"

#include <cstring>

#include "storage/KrStream.h"
#include "storage/OffCryptPrimitives_p.h"

using namespace offcrypt;

// EncryptionInfo, standard form (little-endian):
//   +0  u16 major, u16 minor      +4  u32 Flags       +8  u32 HeaderSize
//   +12 EncryptionHeader (HeaderSize bytes): u32 Flags, u32 SizeExtra,
//       u32 AlgID, u32 AlgIDHash, u32 KeySize (bits), then provider type,
//       two reserved words and the provider name
//   then EncryptionVerifier: u32 SaltSize, 16 salt, 16 encrypted verifier,
//       u32 VerifierHashSize, 32 encrypted verifier hash
namespace {

constexpr uint32_t kFlagCryptoApi = 0x04;
constexpr uint32_t kFlagExternal = 0x10;
constexpr uint32_t kFlagAes = 0x20;
constexpr uint32_t kAlgAes128 = 0x660E;
constexpr uint32_t kAlgSha1 = 0x8004;
constexpr uint32_t kSpinCount = 50000;

bool readWord(KrStream* s, uint32_t* out) {
  uint8_t b[4];
  if (s->read(b, 4) != 4) return false;
  *out = le32(b);
  return true;
}

// ECB blocks do not depend on each other, so the piece number is not needed and the piece size
// does not affect the plain text.
bool decryptPiece(void* self, uint32_t index, uint8_t* data, size_t length) {
  (void)index;
  return aesDecrypt(Aes::Ecb128, static_cast<const uint8_t*>(self), nullptr, data, length);
}

}  // namespace

OffCryptStandard::~OffCryptStandard() {
  wipe(m_key, sizeof m_key);
  wipe(m_encryptedVerifier, sizeof m_encryptedVerifier);
  wipe(m_encryptedVerifierHash, sizeof m_encryptedVerifierHash);
}

bool OffCryptStandard::readEncryptionInfo(KrStream* info) {
  // Cleared first, so a read that fails halfway leaves the object unsupported even if an earlier
  // one succeeded.
  m_read = 0;
  if (info == nullptr || info->seek(4) != 1) return false;
  uint32_t headerSize = 0;
  uint32_t headerFlags = 0;
  uint32_t sizeExtra = 0;
  if (!readWord(info, &m_flags) || (m_flags & kFlagExternal) != 0) return false;
  if (!readWord(info, &headerSize) || !readWord(info, &headerFlags)) return false;
  // 20 bytes cover the five header words read here, and the flags stored before and inside the
  // header must agree.
  if (headerSize < 20 || headerFlags != m_flags) return false;
  // The header must leave room for the 72-byte verifier.
  if (headerSize > info->size() || info->size() - headerSize < 12 + 72) return false;
  if (!readWord(info, &sizeExtra) || !readWord(info, &m_algId) || !readWord(info, &m_algIdHash) ||
      !readWord(info, &m_keySize))
    return false;
  // Jumps over the provider fields, whose length varies, to the verifier; a header of 20 bytes
  // puts it at offset 32.
  if (info->seek(12 + headerSize) != 1) return false;
  if (!readWord(info, &m_saltSize) || m_saltSize != 16) return false;
  if (info->read(m_salt, 16) != 16 || info->read(m_encryptedVerifier, 16) != 16) return false;
  if (!readWord(info, &m_verifierHashSize)) return false;
  if (info->read(m_encryptedVerifierHash, 32) != 32) return false;
  m_read = 1;
  return true;
}

bool OffCryptStandard::isSupported() const {
  // Only AES-128 is decrypted: the key is cut from one 20-byte SHA-1 result.
  return m_read != 0 && (m_flags & kFlagCryptoApi) != 0 && (m_flags & kFlagAes) != 0 &&
         (m_algId == kAlgAes128 || m_algId == 0) && (m_algIdHash == kAlgSha1 || m_algIdHash == 0) &&
         m_keySize == 128 && m_verifierHashSize == 20;
}

bool OffCryptStandard::verifyPassword(const uint16_t* password, uint32_t length) {
  if (!isSupported() || (password == nullptr && length != 0)) return false;
  uint8_t units[2 * 1024];
  // Checked before the conversion because `units` holds 1,024 code units.
  if (length > 1024) return false;
  passwordBytes(password, length, units);
  uint8_t h[20];
  uint8_t round[4];
  bool ok = digest(Hash::Sha1, m_salt, 16, units, 2 * length, h);
  wipe(units, sizeof units);
  // Each round hashes the round number followed by the previous digest, 24 bytes in all. The order
  // of the two parts matters; the last step below reverses it and uses block number 0.
  for (uint32_t i = 0; ok && i < kSpinCount; ++i) {
    putLe32(round, i);
    ok = digest(Hash::Sha1, round, 4, h, 20, h);
  }
  putLe32(round, 0);
  uint8_t final[20];
  ok = ok && digest(Hash::Sha1, h, 20, round, 4, final);
  uint8_t buffer[64];
  // The digest is XORed into the first 20 of 64 bytes of 0x36, the other 44 stay 0x36, and the
  // hash of the whole gives the key in its first 16 bytes. A digest byte of 0x5A becomes 0x6C.
  std::memset(buffer, 0x36, sizeof buffer);
  for (int i = 0; i < 20; ++i) buffer[i] ^= final[i];
  uint8_t x1[20];
  ok = ok && digest(Hash::Sha1, buffer, 64, nullptr, 0, x1);
  uint8_t key[16];
  std::memcpy(key, x1, 16);
  uint8_t verifier[16];
  uint8_t verifierHash[32];
  std::memcpy(verifier, m_encryptedVerifier, 16);
  std::memcpy(verifierHash, m_encryptedVerifierHash, 32);
  uint8_t check[20];
  // The stored hash takes 32 bytes because AES works in blocks of 16; only its first 20 are the
  // SHA-1 value, so only those are compared.
  ok = ok && aesDecrypt(Aes::Ecb128, key, nullptr, verifier, 16) &&
       aesDecrypt(Aes::Ecb128, key, nullptr, verifierHash, 32) &&
       digest(Hash::Sha1, verifier, 16, nullptr, 0, check) &&
       std::memcmp(check, verifierHash, 20) == 0;
  // The key is kept only after a match, so a wrong password leaves the members as they were.
  if (ok) {
    std::memcpy(m_key, key, 16);
    m_verified = 1;
  }
  wipe(h, sizeof h);
  wipe(final, sizeof final);
  wipe(buffer, sizeof buffer);
  wipe(x1, sizeof x1);
  wipe(key, sizeof key);
  wipe(verifier, sizeof verifier);
  wipe(verifierHash, sizeof verifierHash);
  wipe(check, sizeof check);
  return ok;
}

bool OffCryptStandard::decryptPackage(int fd, KrStream* package) {
  if (m_verified == 0) return false;
  return decryptStream(fd, package, 1024, decryptPiece, m_key);
}

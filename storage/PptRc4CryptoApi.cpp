/*
 * Parses the encryption record of a binary presentation and turns a password into RC4 keys, one
 * per block. PptReadEncryptionInfo checks the sizes inside the record before it copies fields.
 * verifyPassword hashes salt and password, keys block 0 and compares the decrypted verifier with
 * its decrypted hash. setBlock derives a block's key from the kept password hash, keyed loads it
 * into the cipher, and decrypt runs on from there. The calls go in that order: setBlock fails
 * until a password was hashed, and decrypt fails until a cipher exists.
 */
#include "storage/PptRc4CryptoApi.h"

#include <cstring>

#include "storage/CipherDescriptor.h"
#include "storage/OffCryptPrimitives_p.h"

int32_t PptEncryptionInfo::cipherKind() const {
  if ((flags & 0x04) == 0) return 0;
  // AES needs bit 5 set and bit 4 clear: flags 0x24 with algorithm 0x660F give 3, while flags 0x34
  // give 1.
  if ((flags & 0x30) == 0x20) return algId == 0x660F ? 3 : algId == 0x6610 ? 4 : 2;
  return 1;
}

int32_t PptReadEncryptionInfo(const uint8_t* bytes, uint32_t size, PptEncryptionInfo* out) {
  using offcrypt::le32;
  if (bytes == nullptr || out == nullptr || size < 12) return -25;
  const uint32_t h = le32(bytes + 8);
  if (h < 8 || h > size) return -25;
  // Summed in 64 bits so a large h cannot wrap. It also proves that the four bytes at 48 + h exist
  // before n is read.
  if (uint64_t(52) + h > size) return -25;
  const uint32_t n = le32(bytes + 48 + h);
  // The smallest accepted record has 52 + 8 + 20 = 80 bytes, so the fixed fields copied below,
  // which end at offset 36, lie inside it for every accepted h.
  if (n < 20 || n > 32 || uint64_t(52) + h + n > size) return -25;
  const uint32_t saltSize = le32(bytes + 12 + h);
  if (saltSize != 16) return -25;
  PptEncryptionInfo info;
  info.version = le32(bytes);
  info.flags = le32(bytes + 4);
  info.headerSize = h;
  info.sizeExtra = le32(bytes + 16);
  info.algId = le32(bytes + 20);
  info.algIdHash = le32(bytes + 24);
  info.keySize = le32(bytes + 28);
  if (info.keySize == 0) info.keySize = 40;
  info.providerType = le32(bytes + 32);
  info.saltSize = saltSize;
  std::memcpy(info.salt, bytes + 16 + h, 16);
  std::memcpy(info.encryptedVerifier, bytes + 32 + h, 16);
  info.verifierHashSize = n;
  std::memcpy(info.encryptedVerifierHash, bytes + 52 + h, n);
  *out = info;
  return 1;
}

PptRc4CryptoApiCipher::~PptRc4CryptoApiCipher() {
  CipherRelease(m_rc4);
  offcrypt::wipe(m_passwordHash, sizeof m_passwordHash);
  offcrypt::wipe(m_key, sizeof m_key);
}

bool PptRc4CryptoApiCipher::verifyPassword(const uint16_t* password, uint32_t length) {
  if (password == nullptr || length == 0 || length > kMaxPasswordUnits) return false;
  uint8_t units[2 * kMaxPasswordUnits];
  offcrypt::passwordBytes(password, length, units);
  uint8_t hash[20];
  const bool hashed = offcrypt::digest(offcrypt::Hash::Sha1, m_info.salt, 16, units, 2 * length, hash);
  offcrypt::wipe(units, sizeof units);
  if (!hashed) return false;
  // A failed try leaves an earlier success in place.
  uint8_t savedHash[20];
  std::memcpy(savedHash, m_passwordHash, 20);
  const bool savedHashed = m_bHashed;
  // setBlock reads the member, so the candidate hash has to be installed before it can be tested.
  std::memcpy(m_passwordHash, hash, 20);
  m_bHashed = true;
  offcrypt::wipe(hash, sizeof hash);
  bool match = false;
  if (setBlock(0)) {
    uint8_t verifier[16];
    uint8_t verifierHash[32];
    std::memcpy(verifier, m_info.encryptedVerifier, 16);
    std::memcpy(verifierHash, m_info.encryptedVerifierHash, m_info.verifierHashSize);
    uint8_t expected[20];
    // Unless resetPerCall is set, the hash continues the keystream at byte 16, where the verifier
    // ended, so the order of these calls matters. Of the n decrypted bytes the first 20 are
    // compared.
    match = decrypt(verifier, 16) && decrypt(verifierHash, m_info.verifierHashSize) &&
            offcrypt::digest(offcrypt::Hash::Sha1, verifier, 16, nullptr, 0, expected) &&
            std::memcmp(expected, verifierHash, 20) == 0;
    offcrypt::wipe(verifier, sizeof verifier);
    offcrypt::wipe(verifierHash, sizeof verifierHash);
    offcrypt::wipe(expected, sizeof expected);
  }
  if (match) {
    m_bVerified = true;
  } else if (m_bVerified) {
    std::memcpy(m_passwordHash, savedHash, 20);
    m_bHashed = savedHashed;
  }
  offcrypt::wipe(savedHash, sizeof savedHash);
  return m_bVerified;
}

bool PptRc4CryptoApiCipher::setBlock(uint32_t block) {
  if (!m_bHashed) return false;
  uint8_t number[4];
  offcrypt::putLe32(number, block);
  uint8_t hash[20];
  if (!offcrypt::digest(offcrypt::Hash::Sha1, m_passwordHash, 20, number, 4, hash)) return false;
  // Clearing first leaves zeros behind a short key: 40 bits copy 5 hash bytes and keep 11 zeros.
  std::memset(m_key, 0, sizeof m_key);
  uint32_t bytes = m_info.keySize / 8;
  if (bytes > 16) bytes = 16;
  std::memcpy(m_key, hash, bytes);
  offcrypt::wipe(hash, sizeof hash);
  return keyed(&m_rc4);
}

bool PptRc4CryptoApiCipher::keyed(CipherDescriptor** rc4) {
  if (*rc4 == nullptr) *rc4 = CipherCreate(kCipherKindRc4, kCipherModeStream);
  // A 40-bit key keys RC4 as 16 bytes (the 11 zeros after it included);
  // longer keys key it with their own length, so 56-bit files open.
  const uint32_t bits = m_info.keySize;
  const int32_t length = bits <= 40 || bits >= 128 ? 16 : static_cast<int32_t>(bits / 8);
  return *rc4 != nullptr && CipherSetKey(*rc4, 0, m_key, length) == kCipherOk;
}

bool PptRc4CryptoApiCipher::decrypt(uint8_t* buffer, uint32_t length) {
  if (m_rc4 == nullptr || (buffer == nullptr && length != 0)) return false;
  if (resetPerCall && !keyed(&m_rc4)) return false;
  // 2,500 bytes go through as 1024, 1024 and 452. When a piece fails, the earlier ones stay
  // decrypted in the buffer.
  for (uint32_t done = 0; done < length;) {
    const uint32_t n = length - done < kPiece ? length - done : kPiece;
    if (CipherCall(m_rc4, buffer + done, static_cast<int32_t>(n), buffer + done, static_cast<int32_t>(n)) !=
        kCipherOk) {
      return false;
    }
    done += n;
  }
  return true;
}

// The RC4 CryptoAPI encryption of binary presentations: the EncryptionInfo
// of the document's crypt session, and the cipher that checks a password
// against its verifier and decrypts with a key derived afresh per block.
//
//   EncryptionInfo (offsets from its start, h the header size)
//   0       u16 u16  version
//   4       u32      flags (bit 2 CryptoAPI, bit 5 AES)
//   8       u32      header size h
//   12      h        header: flags, size extra, algorithm, hash algorithm,
//                    key size in bits (0: 40), provider type, reserved, name
//   12+h    u32      salt size (16)
//   16+h    16       salt
//   32+h    16       encrypted verifier
//   48+h    u32      verifier hash size n (20..32)
//   52+h    n        encrypted verifier hash
#pragma once

#include <cstdint>

#include "storage/OffCryptCipher.h"

struct CipherDescriptor;

struct PptEncryptionInfo {
  uint32_t version = 0;
  uint32_t flags = 0;
  uint32_t headerSize = 0;
  uint32_t sizeExtra = 0;
  uint32_t algId = 0;
  uint32_t algIdHash = 0;
  uint32_t keySize = 0;  // bits
  uint32_t providerType = 0;
  uint32_t saltSize = 0;
  uint8_t salt[16] = {};
  uint8_t encryptedVerifier[16] = {};
  uint32_t verifierHashSize = 0;
  uint8_t encryptedVerifierHash[32] = {};

  // 0 without CryptoAPI, 2-4 AES (0x660F: 3, 0x6610: 4), 1 RC4.
  int32_t cipherKind() const;
};

// Fills `out` from the bytes: 1, or -25 when the sizes inside do not fit
// the bytes (52 + h + n beyond them, h below 8 or past them, n outside 20..32, a salt
// other than 16 bytes).
int32_t PptReadEncryptionInfo(const uint8_t* bytes, uint32_t size, PptEncryptionInfo* out);

class PptRc4CryptoApiCipher : public OffCryptCipher {
 public:
  static constexpr uint32_t kMaxPasswordUnits = 244;
  static constexpr uint32_t kPiece = 1024;

  PptRc4CryptoApiCipher() = default;
  ~PptRc4CryptoApiCipher() override;
  PptRc4CryptoApiCipher(const PptRc4CryptoApiCipher&) = delete;
  PptRc4CryptoApiCipher& operator=(const PptRc4CryptoApiCipher&) = delete;

  void setEncryptionInfo(const PptEncryptionInfo& info) { m_info = info; }
  bool isSupported() const override { return m_info.cipherKind() == 1; }
  // False for an empty password or one of more than 244 units.
  bool verifyPassword(const uint16_t* password, uint32_t length) override;
  bool isPasswordVerified() const override { return m_bVerified; }
  const uint8_t* getKey() const override { return m_key; }
  // Derives the block's key and restarts the keystream; false before a
  // password was hashed.
  bool setBlock(uint32_t block) override;
  // Decrypts in place, continuing the block's keystream (or from the
  // block's start every call when resetPerCall is set).
  bool decrypt(uint8_t* buffer, uint32_t length);
  bool resetPerCall = false;

 private:
  bool keyed(CipherDescriptor** rc4);

  PptEncryptionInfo m_info;
  uint8_t m_passwordHash[20] = {};
  bool m_bHashed = false;
  uint8_t m_key[16] = {};
  CipherDescriptor* m_rc4 = nullptr;  // owned
  bool m_bVerified = false;
};

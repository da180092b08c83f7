// OffCryptAgile: agile encryption of OOXML packages (an XML descriptor after
// an 8-byte header, keys derived with the hash it names, the package in AES
// CBC with one initialisation vector per 4,096-byte segment).
//
// The password is not kept: the check derives the package key at once and
// wipes every intermediate value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "storage/OffCryptCipher.h"

constexpr size_t kAgileTextCapacity = 256;  // base64 of at most 190 bytes

struct AgileKeyData {
  char cipherAlgorithm[32] = {};
  char cipherChaining[32] = {};
  char hashAlgorithm[32] = {};
  char saltValue[kAgileTextCapacity] = {};
  int64_t saltSize = 0;
  int64_t blockSize = 0;
  int64_t keyBits = 0;
  int64_t hashSize = 0;
};

struct AgileKeyEncryptor : AgileKeyData {
  char encryptedVerifierHashInput[kAgileTextCapacity] = {};
  char encryptedVerifierHashValue[kAgileTextCapacity] = {};
  char encryptedKeyValue[kAgileTextCapacity] = {};
  int64_t spinCount = 0;
};

// What the descriptor's elements filled; `overflow` is set when an attribute
// did not fit its field (the descriptor is then unsupported).
struct AgileEncryptionInfo {
  AgileKeyData keyData;
  AgileKeyEncryptor encryptor;
  uint8_t hasKeyData = 0;
  uint8_t hasEncryptor = 0;
  uint8_t hasDataIntegrity = 0;
  uint8_t overflow = 0;
};

class OffCryptAgile : public OffCryptCipher {
 public:
  OffCryptAgile() = default;
  ~OffCryptAgile() override;
  OffCryptAgile(const OffCryptAgile&) = delete;
  OffCryptAgile& operator=(const OffCryptAgile&) = delete;

  bool readEncryptionInfo(KrStream* info) override;
  bool isSupported() const override;
  bool verifyPassword(const uint16_t* password, uint32_t length) override;
  bool isPasswordVerified() const override { return m_verified != 0; }
  bool decryptPackage(int fd, KrStream* package) override;

  const AgileEncryptionInfo& info() const { return m_info; }

 private:
  static bool decryptSegment(void* self, uint32_t index, uint8_t* data, size_t length);

  AgileEncryptionInfo m_info;
  uint8_t m_read = 0;
  uint8_t m_verified = 0;
  uint8_t m_packageKey[32] = {};
  uint8_t m_keyDataSalt[64] = {};
  uint32_t m_keyDataSaltLength = 0;
};

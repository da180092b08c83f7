// OffCryptStandard: standard encryption of OOXML packages (binary
// EncryptionInfo, an AES-128 key derived with SHA-1 over 50,000 rounds, the
// package in AES-128-ECB).
#pragma once

#include <cstdint>

#include "storage/OffCryptCipher.h"

class OffCryptStandard : public OffCryptCipher {
 public:
  OffCryptStandard() = default;
  ~OffCryptStandard() override;
  OffCryptStandard(const OffCryptStandard&) = delete;
  OffCryptStandard& operator=(const OffCryptStandard&) = delete;

  bool readEncryptionInfo(KrStream* info) override;
  bool isSupported() const override;
  bool verifyPassword(const uint16_t* password, uint32_t length) override;
  bool isPasswordVerified() const override { return m_verified != 0; }
  bool decryptPackage(int fd, KrStream* package) override;
  // The derived key (16 bytes) once a password verified, else null.
  const uint8_t* getKey() const override { return m_verified != 0 ? m_key : nullptr; }

 private:
  uint8_t m_salt[16] = {};
  uint8_t m_encryptedVerifier[16] = {};
  uint8_t m_encryptedVerifierHash[32] = {};
  uint32_t m_flags = 0;
  uint32_t m_algId = 0;
  uint32_t m_algIdHash = 0;
  uint32_t m_keySize = 0;  // bits
  uint32_t m_saltSize = 0;
  uint32_t m_verifierHashSize = 0;
  uint8_t m_read = 0;
  uint8_t m_key[16] = {};
  uint8_t m_verified = 0;
};

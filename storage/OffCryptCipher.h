// OffCryptCipher: the document-cipher interface the encrypted-package opener
// drives (read the parameters, check them, try passwords, decrypt). Every
// operation answers true for success; the base answers failure throughout.
#pragma once

#include <cstdint>

class KrStream;

class OffCryptCipher {
 public:
  virtual ~OffCryptCipher() = default;

  virtual bool readEncryptionInfo(KrStream* info) {
    (void)info;
    return false;
  }
  virtual bool isSupported() const { return false; }
  // `password` holds UTF-16 code units (not terminated); the cipher wipes
  // whatever it derives or copies from them once it no longer needs it.
  virtual bool verifyPassword(const uint16_t* password, uint32_t length) {
    (void)password;
    (void)length;
    return false;
  }
  virtual bool isPasswordVerified() const { return false; }
  // The key derived from the verified password (owned by the cipher), or
  // null.
  virtual const uint8_t* getKey() const { return nullptr; }
  // Restarts the decryption at block `block` (binary formats re-key per
  // block); ciphers without blocks accept every number.
  virtual bool setBlock(uint32_t block) {
    (void)block;
    return true;
  }
  // Writes the plain package to the open file descriptor `fd`.
  virtual bool decryptPackage(int fd, KrStream* package) {
    (void)fd;
    (void)package;
    return false;
  }
};

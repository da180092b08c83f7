// The RC4 encryption of Word 97 documents and BIFF8 workbooks: an MD5-derived
// 40-bit intermediate key, and RC4 keyed afresh for every block with
// MD5(intermediate key, block number). The DOC reader checks the password and
// takes decrypted copies of its streams in 512-byte blocks; the XLS reader
// drives one of these per workbook with 1,024-byte blocks.
//
// The key material is wiped when it is replaced and at release.
#pragma once

#include <cstdint>

struct CipherDescriptor;
class KrStream;

class OfficeRc4 {
 public:
  static constexpr uint32_t kSaltSize = 16;
  static constexpr uint32_t kMaxPasswordUnits = 16;
  static constexpr uint32_t kDocBlockSize = 512;

  // Creates the cipher and clears the intermediate key.
  void init();
  // Clears the key and frees the cipher (wiped first). init may follow.
  void release();

  // `password`: UTF-16 code units up to the first 0 or 16 units; `salt`: 16
  // bytes.
  void deriveKey(const uint16_t* password, const uint8_t* salt);
  // Keys the cipher for `block`; the keystream starts afresh.
  bool setBlock(uint32_t block);
  // RC4 over `length` bytes with the current keystream; `in` may be `out`.
  bool decrypt(const uint8_t* in, uint32_t length, uint8_t* out, uint32_t outLength);
  bool skip(uint32_t count);
  // The password check over the 16-byte encrypted verifier and its
  // 16-byte encrypted MD5.
  bool verify(const uint8_t* encryptedVerifier, const uint8_t* encryptedVerifierHash);
  // A decrypted memory copy of `stream` (same name and size) positioned at
  // 0, owned by the caller; null when it cannot be made or a block could not
  // be keyed or read.
  KrStream* decryptStream(KrStream* stream);

 private:
  CipherDescriptor* m_cipher = nullptr;  // owned
  uint8_t m_key[16] = {};                // the first 5 bytes are used
};

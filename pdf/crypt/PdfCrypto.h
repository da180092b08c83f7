// Digests and ciphers of encrypted PDF files, through OpenSSL's libcrypto.
// RC4 comes from the legacy provider the storage layer loads once
// (storage/CipherDescriptor.h).
#pragma once

#include <cstdint>

// Digests of len bytes (in and out may overlap: the message is consumed
// before the digest is stored). False when the digest failed.
bool PdfMd5(const uint8_t* msg, int32_t len, uint8_t out[16]);
bool PdfSha256(const uint8_t* msg, int32_t len, uint8_t out[32]);
bool PdfSha384(const uint8_t* msg, int32_t len, uint8_t out[48]);
bool PdfSha512(const uint8_t* msg, int32_t len, uint8_t out[64]);

struct evp_cipher_ctx_st;
// A cipher context: RC4 (either direction), AES-128/256-CBC decryption
// without padding, or AES-128-CBC encryption without padding.
class PdfCipher {
 public:
  enum Kind { kRc4, kAes128Decrypt, kAes256Decrypt, kAes128Encrypt };
  PdfCipher();
  ~PdfCipher();
  PdfCipher(const PdfCipher&) = delete;
  PdfCipher& operator=(const PdfCipher&) = delete;

  // iv: 16 bytes for AES, ignored for RC4. False when the cipher is missing.
  bool init(Kind kind, const uint8_t* key, int32_t keyLength, const uint8_t* iv);
  // n bytes (a multiple of 16 for AES) from in to out; false on failure.
  bool update(const uint8_t* in, int32_t n, uint8_t* out);

 private:
  evp_cipher_ctx_st* ctx;
};

// One-shot RC4 of n bytes with a fresh state.
bool PdfRc4(const uint8_t* key, int32_t keyLength, const uint8_t* in, int32_t n, uint8_t* out);

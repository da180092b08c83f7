/*
 * Wraps OpenSSL's one-shot digests and a reusable cipher context. init picks cipher, direction and
 * key and must succeed before update, which can then be called repeatedly, as the context carries
 * the keystream or chaining state on. There is no final step, since nothing is held back with
 * padding off.
 */
#include "pdf/crypt/PdfCrypto.h"

#include <openssl/evp.h>

#include "storage/CipherDescriptor.h"

namespace {

bool Digest(const EVP_MD* md, const uint8_t* msg, int32_t len, uint8_t* out) {
  // A negative length would turn into a huge size_t.
  if (len < 0) return false;
  unsigned int n = 0;
  return EVP_Digest(msg, static_cast<size_t>(len), out, &n, md, nullptr) == 1;
}

}  // namespace

bool PdfMd5(const uint8_t* msg, int32_t len, uint8_t out[16]) {
  return Digest(EVP_md5(), msg, len, out);
}
bool PdfSha256(const uint8_t* msg, int32_t len, uint8_t out[32]) {
  return Digest(EVP_sha256(), msg, len, out);
}
bool PdfSha384(const uint8_t* msg, int32_t len, uint8_t out[48]) {
  return Digest(EVP_sha384(), msg, len, out);
}
bool PdfSha512(const uint8_t* msg, int32_t len, uint8_t out[64]) {
  return Digest(EVP_sha512(), msg, len, out);
}

PdfCipher::PdfCipher() : ctx(EVP_CIPHER_CTX_new()) {}

PdfCipher::~PdfCipher() { EVP_CIPHER_CTX_free(ctx); }

bool PdfCipher::init(Kind kind, const uint8_t* key, int32_t keyLength, const uint8_t* iv) {
  if (ctx == nullptr || keyLength < 1) return false;
  EVP_CIPHER_CTX_reset(ctx);
  switch (kind) {
    case kRc4: {
      const EVP_CIPHER* rc4 = CipherLegacyRc4();
      if (rc4 == nullptr || EVP_DecryptInit_ex(ctx, rc4, nullptr, nullptr, nullptr) != 1)
        return false;
      // RC4 keys vary in length, so the cipher is chosen first, then the length, and the key comes
      // last: OpenSSL reads as many key bytes as the length in force.
      if (EVP_CIPHER_CTX_set_key_length(ctx, keyLength) != 1) return false;
      return EVP_DecryptInit_ex(ctx, nullptr, nullptr, key, nullptr) == 1;
    }
    case kAes128Decrypt:
    case kAes256Decrypt: {
      const EVP_CIPHER* c = kind == kAes128Decrypt ? EVP_aes_128_cbc() : EVP_aes_256_cbc();
      if (keyLength != (kind == kAes128Decrypt ? 16 : 32)) return false;
      if (EVP_DecryptInit_ex(ctx, c, nullptr, key, iv) != 1) return false;
      // With padding on, decryption would hold back the last block and update would fail its
      // length test.
      return EVP_CIPHER_CTX_set_padding(ctx, 0) == 1;
    }
    case kAes128Encrypt:
      if (keyLength != 16 || EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key, iv) != 1) {
        return false;
      }
      return EVP_CIPHER_CTX_set_padding(ctx, 0) == 1;
  }
  return false;
}

bool PdfCipher::update(const uint8_t* in, int32_t n, uint8_t* out) {
  if (n == 0) return true;
  int outLen = 0;
  // The length test also catches partial AES blocks: from a fresh state, 20 bytes in give 16 out,
  // and the call fails.
  return EVP_CipherUpdate(ctx, out, &outLen, in, n) == 1 && outLen == n;
}

bool PdfRc4(const uint8_t* key, int32_t keyLength, const uint8_t* in, int32_t n, uint8_t* out) {
  PdfCipher c;
  return c.init(PdfCipher::kRc4, key, keyLength, nullptr) && c.update(in, n, out);
}

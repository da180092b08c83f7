/*
 * Runs RC4 through libcrypto behind a descriptor whose function pointers carry out key setup,
 * crypting and release. CipherCreate fills in the pointers and leaves the descriptor without a
 * key; the generic calls check for null and jump through them. A key must be set before data is
 * passed, and the context then carries the keystream position from one call to the next.
 */
#include "storage/CipherDescriptor.h"

#include <openssl/evp.h>
#include <openssl/provider.h>
#include <string.h>

#include "common/context/KrHeap.h"

namespace {

// The key schedule reads at most 256 key bytes; longer keys give the same
// permutation as their first 256.
constexpr int32_t kRc4MaxKey = 256;

// The direction is only recorded: RC4 is the same operation both ways, so the context is always
// set up for encryption. A call refused by the argument checks leaves the earlier key in force.
int32_t Rc4SetKey(CipherDescriptor* cipher, int32_t direction, const uint8_t* key, int32_t length) {
  if (cipher == nullptr || key == nullptr) return kCipherNullArgument;
  if (cipher->kind != kCipherKindRc4) return kCipherWrongKind;
  if (direction == kCipherStateNoKey) return kCipherNoKey;
  if (length < 1) return kCipherBadLength;
  if (length > kRc4MaxKey) length = kRc4MaxKey;
  // Marked as keyless before the context is touched, so that after a failed setup Rc4Crypt refuses
  // to run.
  cipher->state = kCipherStateNoKey;
  const EVP_CIPHER* rc4 = CipherLegacyRc4();
  // The cipher goes in first without a key, because the length has to be set before the key is
  // scheduled.
  EVP_CIPHER_CTX* ctx = cipher->ctx;
  // Re-keying restarts the keystream: the context is set up from scratch.
  if (rc4 == nullptr || ctx == nullptr || EVP_CIPHER_CTX_reset(ctx) != 1 ||
      EVP_CipherInit_ex(ctx, rc4, nullptr, nullptr, nullptr, 1) != 1 ||
      EVP_CIPHER_CTX_set_key_length(ctx, length) != 1 ||
      EVP_CipherInit_ex(ctx, nullptr, nullptr, key, nullptr, 1) != 1) {
    if (ctx != nullptr) EVP_CIPHER_CTX_reset(ctx);
    return kCipherNoKey;
  }
  cipher->state = direction;
  return kCipherOk;
}

int32_t Rc4Crypt(CipherDescriptor* cipher, const uint8_t* in, int32_t length, uint8_t* out,
                 int32_t capacity) {
  if (cipher == nullptr) return kCipherNullArgument;
  if (cipher->kind != kCipherKindRc4) return kCipherWrongKind;
  if (cipher->state == kCipherStateNoKey) return kCipherNoKey;
  if (in == nullptr || out == nullptr) return kCipherNullArgument;
  if (length < 1 || length > capacity) return kCipherBadLength;
  // A stream cipher holds nothing back: 5 bytes in must give 5 out, and the next call goes on at
  // the sixth keystream byte.
  int produced = 0;
  if (EVP_CipherUpdate(cipher->ctx, out, &produced, in, length) != 1 || produced != length) {
    return kCipherNoKey;
  }
  return kCipherOk;
}

void Rc4Release(CipherDescriptor* cipher) {
  EVP_CIPHER_CTX_free(cipher->ctx);  // clears the cipher state before freeing it
  CipherFreeSecure(cipher, sizeof *cipher);
}

}  // namespace

CipherDescriptor* CipherCreate(int32_t kind, int32_t mode) {
  if (kind != kCipherKindRc4 || mode != kCipherModeStream) return nullptr;
  auto* cipher = static_cast<CipherDescriptor*>(CipherAlloc(sizeof(CipherDescriptor)));
  if (cipher == nullptr) return nullptr;
  cipher->ctx = EVP_CIPHER_CTX_new();
  if (cipher->ctx == nullptr) {
    CipherFreeSecure(cipher, sizeof *cipher);
    return nullptr;
  }
  cipher->kind = kind;
  cipher->state = kCipherStateNoKey;
  cipher->mode = mode;
  cipher->keySetup = Rc4SetKey;
  cipher->decrypt = Rc4Crypt;
  cipher->release = Rc4Release;
  return cipher;
}

int32_t CipherSetKey(CipherDescriptor* cipher, int32_t direction, const uint8_t* key,
                     int32_t length) {
  if (cipher == nullptr) return kCipherNullArgument;
  if (cipher->keySetup == nullptr) return kCipherNoOperation;
  return cipher->keySetup(cipher, direction, key, length);
}

int32_t CipherCall(CipherDescriptor* cipher, const uint8_t* in, int32_t length, uint8_t* out,
                   int32_t capacity) {
  if (cipher == nullptr) return kCipherNullArgument;
  if (cipher->decrypt == nullptr) return kCipherNoOperation;
  return cipher->decrypt(cipher, in, length, out, capacity);
}

void CipherRelease(CipherDescriptor* cipher) {
  if (cipher != nullptr && cipher->release != nullptr) cipher->release(cipher);
}

void* CipherAlloc(size_t size) {
  if (size == 0 || size > INT32_MAX) return nullptr;
  void* block = KrMalloc(static_cast<int32_t>(size));
  if (block != nullptr) memset(block, 0, size);
  return block;
}

void CipherFreeSecure(void* block, size_t size) {
  if (block == nullptr) return;
  // Unlike a plain memset, this is not optimised away although the block is freed right after.
  explicit_bzero(block, size);
  KrFree(block);
}

const evp_cipher_st* CipherLegacyRc4() {
  // Kept for the life of the process; the providers stay loaded with it.
  static const EVP_CIPHER* rc4 = []() -> const EVP_CIPHER* {
    // A failure is kept as well: the null result is stored and later calls do not try again.
    if (OSSL_PROVIDER_load(nullptr, "default") == nullptr ||
        OSSL_PROVIDER_load(nullptr, "legacy") == nullptr) {
      return nullptr;
    }
    return EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
  }();
  return rc4;
}

// Cipher descriptors: a small record with a kind, a state and a table of
// operations, driven through the generic calls below. The one kind is RC4
// (binary-format document decryption); its state lives in a libcrypto
// cipher context, so consecutive calls continue one keystream and every key
// setup restarts it.
//
// RC4 is in OpenSSL's legacy provider. It is loaded once into the default
// library context, beside the default provider (loading any provider
// explicitly stops libcrypto from loading the default one on its own), and
// shared by every caller in the engine (PDF decryption included).
#pragma once

#include <cstddef>
#include <cstdint>

struct evp_cipher_st;
struct evp_cipher_ctx_st;

// Result codes of the descriptor operations.
enum : int32_t {
  kCipherOk = 0,
  kCipherNullArgument = 1,  // null descriptor, key, input or output
  kCipherWrongKind = 2,     // the descriptor is of another kind
  kCipherNoKey = 3,         // no key set, or a key setup with direction 3
  kCipherBadLength = 5,     // length 0, or larger than the output capacity
  kCipherNoOperation = 7,   // the descriptor lacks the operation
};

enum : int32_t {
  kCipherKindRc4 = 1,
  kCipherModeStream = 2,  // the only mode RC4 accepts
  kCipherStateNoKey = 3,  // the state until a key is set
};

struct CipherDescriptor;
using CipherKeySetupFn = int32_t (*)(CipherDescriptor* cipher, int32_t direction,
                                     const uint8_t* key, int32_t length);
using CipherDecryptFn = int32_t (*)(CipherDescriptor* cipher, const uint8_t* in, int32_t length,
                                    uint8_t* out, int32_t capacity);
using CipherReleaseFn = void (*)(CipherDescriptor* cipher);

struct CipherDescriptor {
  int32_t kind;
  int32_t state;  // kCipherStateNoKey, or the direction of the last key setup
  int32_t mode;
  CipherKeySetupFn keySetup;
  CipherDecryptFn decrypt;
  CipherReleaseFn release;
  evp_cipher_ctx_st* ctx;  // owned; the RC4 permutation and indices
};

// An RC4 descriptor without a key (owned by the caller, released with
// CipherRelease), or null when the heap or libcrypto fails, the kind is not
// RC4 or the mode is not kCipherModeStream.
CipherDescriptor* CipherCreate(int32_t kind, int32_t mode);
int32_t CipherSetKey(CipherDescriptor* cipher, int32_t direction, const uint8_t* key,
                     int32_t length);
// Encrypts or decrypts `length` bytes from `in` to `out` (they may be the
// same buffer), continuing the keystream of the earlier calls.
int32_t CipherCall(CipherDescriptor* cipher, const uint8_t* in, int32_t length, uint8_t* out,
                   int32_t capacity);
// Wipes and frees the descriptor; a null one is ignored.
void CipherRelease(CipherDescriptor* cipher);

// A zero-filled block from the engine heap, or null.
void* CipherAlloc(size_t size);
// Overwrites the block with zeros, then frees it; a null block is ignored.
void CipherFreeSecure(void* block, size_t size);

// libcrypto's RC4 from the legacy provider (loaded on the first call, kept
// for the life of the process), or null when the provider cannot be loaded.
const evp_cipher_st* CipherLegacyRc4();

// Message digest descriptors: a record with a kind, the digest size and a
// table of operations, created by kind and driven through the generic calls
// below, like the cipher descriptors. MD5 and SHA-1 serve binary RC4 and
// CryptoAPI decryption; HMAC-MD5 and HMAC-SHA-1 take a key first.
//
// The digests are libcrypto's, but for MD2 and SHA-0, which it does not
// provide and which are computed here. MD5 keeps its state in the plain MD5 context
// so that the chaining words can be taken without padding (Md5TakeState).
#pragma once

#include <cstddef>
#include <cstdint>

enum : int32_t {
  kDigestMd2 = 0,
  kDigestMd5 = 1,
  kDigestSha0 = 2,
  kDigestSha1 = 3,
  kDigestHmacMd5 = 4,
  kDigestHmacSha1 = 5,
};

// Result codes of the descriptor operations.
enum : int32_t {
  kDigestOk = 0,
  kDigestNullArgument = 1,  // null descriptor, input or output; or a missing operation
  kDigestWrongKind = 2,     // the descriptor is of another kind
  kDigestShortOutput = 3,   // the output is smaller than the digest size
};

struct DigestDescriptor;
struct DigestState;
using DigestKeyFn = int32_t (*)(DigestDescriptor* digest, const uint8_t* key, size_t length);
using DigestUpdateFn = int32_t (*)(DigestDescriptor* digest, const uint8_t* data, size_t length);
using DigestFinalFn = int32_t (*)(DigestDescriptor* digest, uint8_t* out, size_t capacity);
using DigestReleaseFn = void (*)(DigestDescriptor* digest);

struct DigestDescriptor {
  int32_t kind;
  int32_t size;          // digest size in bytes
  DigestKeyFn setKey;    // HMAC kinds only
  DigestReleaseFn release;
  DigestUpdateFn update;
  DigestFinalFn final;
  DigestState* state;    // owned
};

// A descriptor ready for its first message (HMAC kinds: after DigestSetKey),
// or null for an unknown kind, or when the heap or libcrypto
// fails. Released with DigestRelease.
DigestDescriptor* DigestCreate(int32_t kind);
// A length of 0 does nothing.
int32_t DigestUpdate(DigestDescriptor* digest, const uint8_t* data, size_t length);
// Pads, writes the digest and starts the next message (HMAC: with the same
// key). Nothing is written when the capacity is short.
int32_t DigestFinal(DigestDescriptor* digest, uint8_t* out, size_t capacity);
// HMAC kinds: stores the key (longer than a block: its digest) and starts the
// message; other kinds answer kDigestWrongKind.
int32_t DigestSetKey(DigestDescriptor* digest, const uint8_t* key, size_t length);
// Wipes and frees the descriptor; a null one is ignored.
void DigestRelease(DigestDescriptor* digest);

// SHA-1 of one buffer.
int32_t DigestSha1Once(const uint8_t* data, size_t length, uint8_t* out, size_t capacity);
// The digest of one buffer with a descriptor of the kind (MD2, MD5, SHA-0 or SHA-1).
int32_t DigestOnce(int32_t kind, const uint8_t* data, size_t length, uint8_t* out,
                   size_t capacity);
// MD5 only: writes the current chaining words as 16 bytes (little-endian,
// no padding) and restarts the state; for callers that fed padded blocks.
int32_t Md5TakeState(DigestDescriptor* digest, uint8_t* out, size_t capacity);

/*
 * Computes message digests and HMACs through a record of function pointers that DigestCreate fills
 * in by kind. The generic calls check their arguments and then go through those pointers to
 * functions that work on the DigestState the record owns. MD2 and SHA-0 gather input in a block
 * buffer and run their own compression here, while MD5, SHA-1 and HMAC hand it to libcrypto.
 * Finishing a digest also restarts the state, so one descriptor can serve several messages, but an
 * HMAC kind refuses data until a key is set.
 */
#include "storage/DigestDescriptor.h"

// The plain MD5 context is the one way to reach its chaining words; it is
// deprecated in libcrypto 3 but still provided.
#define OPENSSL_SUPPRESS_DEPRECATED 1
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/md5.h>
#include <openssl/params.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "storage/CipherDescriptor.h"

// The two digests libcrypto does not provide, kept in the descriptor.
struct Md2State {
  // Bytes 0..15 carry the running digest, 16..31 the current block and 32..47 the XOR of the two;
  // only the first 16 outlive a block, since md2Block fills the rest anew.
  uint8_t state[48];
  uint8_t checksum[16];
  uint8_t buffer[16];
  size_t fill;
};
struct Sha0State {
  uint32_t h[5];
  uint32_t bitsLow, bitsHigh;  // the message length in bits, with carry
  uint8_t buffer[64];
  size_t fill;
};

// One record serves every kind, and only the member of the descriptor's own kind is used. The two
// pointers stay null for the other kinds, which lets releaseDigest free both without asking the
// kind.
struct DigestState {
  Md2State md2;             // kDigestMd2
  Sha0State sha0;           // kDigestSha0
  MD5_CTX md5;              // kDigestMd5
  EVP_MD_CTX* md = nullptr; // kDigestSha1
  EVP_MAC_CTX* mac = nullptr;
  bool keyed = false;
};

namespace {

bool isHmac(int32_t kind) { return kind == kDigestHmacMd5 || kind == kDigestHmacSha1; }

// MD2's substitution table, the permutation of 0..255 made from the digits
// of pi that the algorithm's definition gives.
const uint8_t kMd2S[256] = {
    41,  46,  67,  201, 162, 216, 124, 1,   61,  54,  84,  161, 236, 240, 6,   19,  98,  167, 5,
    243, 192, 199, 115, 140, 152, 147, 43,  217, 188, 76,  130, 202, 30,  155, 87,  60,  253, 212,
    224, 22,  103, 66,  111, 24,  138, 23,  229, 18,  190, 78,  196, 214, 218, 158, 222, 73,  160,
    251, 245, 142, 187, 47,  238, 122, 169, 104, 121, 145, 21,  178, 7,   63,  148, 194, 16,  137,
    11,  34,  95,  33,  128, 127, 93,  154, 90,  144, 50,  39,  53,  62,  204, 231, 191, 247, 151,
    3,   255, 25,  48,  179, 72,  165, 181, 209, 215, 94,  146, 42,  172, 86,  170, 198, 79,  184,
    56,  210, 150, 164, 125, 182, 118, 252, 107, 226, 156, 116, 4,   241, 69,  157, 112, 89,  100,
    113, 135, 32,  134, 91,  207, 101, 230, 45,  168, 2,   27,  96,  37,  173, 174, 176, 185, 246,
    28,  70,  97,  105, 52,  64,  126, 15,  85,  71,  163, 35,  221, 81,  175, 58,  195, 92,  249,
    206, 186, 197, 234, 38,  44,  83,  13,  110, 133, 40,  132, 9,   211, 223, 205, 244, 65,  129,
    77,  82,  106, 220, 55,  200, 108, 193, 171, 250, 36,  225, 123, 8,   12,  189, 177, 74,  120,
    136, 149, 139, 227, 99,  232, 109, 233, 203, 213, 254, 59,  0,   29,  57,  242, 239, 183, 14,
    102, 88,  208, 228, 166, 119, 114, 248, 235, 117, 75,  10,  49,  68,  80,  180, 143, 237, 31,
    26,  219, 153, 141, 51,  159, 17,  131, 20};

void md2Reset(Md2State* m) { std::memset(m, 0, sizeof *m); }

void md2Block(Md2State* m, const uint8_t* block) {
  for (int i = 0; i < 16; ++i) {
    m->state[16 + i] = block[i];
    m->state[32 + i] = static_cast<uint8_t>(block[i] ^ m->state[i]);
  }
  uint8_t t = 0;
  for (int round = 0; round < 18; ++round) {
    // Each byte is changed through the table by way of the byte just before it, so t chains
    // through all 48 bytes and on into the next round; the loops cannot be reordered.
    for (int k = 0; k < 48; ++k) t = m->state[k] ^= kMd2S[t];
    t = static_cast<uint8_t>(t + round);
  }
  t = m->checksum[15];
  for (int i = 0; i < 16; ++i) t = m->checksum[i] ^= kMd2S[block[i] ^ t];
}

int32_t updateMd2(DigestDescriptor* digest, const uint8_t* data, size_t length) {
  Md2State* m = &digest->state->md2;
  while (length > 0) {
    const size_t take = std::min(length, sizeof m->buffer - m->fill);
    std::memcpy(m->buffer + m->fill, data, take);
    m->fill += take, data += take, length -= take;
    if (m->fill == sizeof m->buffer) {
      md2Block(m, m->buffer);
      m->fill = 0;
    }
  }
  return kDigestOk;
}

int32_t finalMd2(DigestDescriptor* digest, uint8_t* out, size_t) {
  Md2State* m = &digest->state->md2;
  // Padding is always added, each byte holding the pad count: 13 waiting bytes get three bytes of
  // 3, and an empty buffer gets a whole block of 16s.
  const uint8_t pad = static_cast<uint8_t>(16 - m->fill);
  for (size_t i = m->fill; i < 16; ++i) m->buffer[i] = pad;
  md2Block(m, m->buffer);
  uint8_t checksum[16];
  std::memcpy(checksum, m->checksum, sizeof checksum);
  md2Block(m, checksum);
  std::memcpy(out, m->state, 16);
  md2Reset(m);
  return kDigestOk;
}

// SHA-0 is SHA-1 without the one-bit rotation in the message schedule.
void sha0Reset(Sha0State* s) {
  static const uint32_t kStart[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u,
                                     0xC3D2E1F0u};
  std::memset(s, 0, sizeof *s);
  std::memcpy(s->h, kStart, sizeof kStart);
}

uint32_t rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// Compresses one 64-byte block into h. The calls in this file pass false, the SHA-0 schedule; true
// would give SHA-1's, the only difference between the two.
void sha0Block(Sha0State* s, const uint8_t* block, bool scheduleRotates) {
  uint32_t w[80];
  for (int i = 0; i < 16; ++i)
    w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 |
           uint32_t(block[4 * i + 2]) << 8 | uint32_t(block[4 * i + 3]);
  for (int i = 16; i < 80; ++i) {
    const uint32_t x = w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16];
    w[i] = scheduleRotates ? rotl(x, 1) : x;
  }
  uint32_t a = s->h[0], b = s->h[1], c = s->h[2], d = s->h[3], e = s->h[4];
  for (int i = 0; i < 80; ++i) {
    uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d), k = 0x5A827999u;
    } else if (i < 40) {
      f = b ^ c ^ d, k = 0x6ED9EBA1u;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d, k = 0xCA62C1D6u;
    }
    const uint32_t t = rotl(a, 5) + f + e + k + w[i];
    // The shift runs from e back to a so that each word is copied before it is overwritten; t is
    // computed first because it needs the old a and e.
    e = d, d = c, c = rotl(b, 30), b = a, a = t;
  }
  s->h[0] += a, s->h[1] += b, s->h[2] += c, s->h[3] += d, s->h[4] += e;
}

int32_t updateSha0(DigestDescriptor* digest, const uint8_t* data, size_t length) {
  Sha0State* s = &digest->state->sha0;
  const uint64_t bits = uint64_t(length) * 8;
  const uint32_t low = s->bitsLow + uint32_t(bits);
  // A sum smaller than the old low word has wrapped: 0xFFFFFFF8 plus 8 bits gives 0, and 1 is
  // carried. bitsLow must still hold its old value here, so it is stored afterwards.
  s->bitsHigh += uint32_t(bits >> 32) + (low < s->bitsLow ? 1 : 0);
  s->bitsLow = low;
  while (length > 0) {
    const size_t take = std::min(length, sizeof s->buffer - s->fill);
    std::memcpy(s->buffer + s->fill, data, take);
    s->fill += take, data += take, length -= take;
    if (s->fill == sizeof s->buffer) {
      sha0Block(s, s->buffer, false);
      s->fill = 0;
    }
  }
  return kDigestOk;
}

int32_t finalSha0(DigestDescriptor* digest, uint8_t* out, size_t) {
  Sha0State* s = &digest->state->sha0;
  uint8_t length[8];
  for (int i = 0; i < 4; ++i) {
    length[i] = uint8_t(s->bitsHigh >> (24 - 8 * i));
    length[4 + i] = uint8_t(s->bitsLow >> (24 - 8 * i));
  }
  // There is always room for this byte, as fill is at most 63 between calls.
  s->buffer[s->fill++] = 0x80;
  // The last 8 bytes of the final block belong to the length. A 55-byte message reaches fill 56
  // and fits in one block; a 56-byte one reaches 57, so this block is zero-filled and compressed
  // and the length goes into another.
  if (s->fill > 56) {
    std::memset(s->buffer + s->fill, 0, 64 - s->fill);
    sha0Block(s, s->buffer, false);
    s->fill = 0;
  }
  std::memset(s->buffer + s->fill, 0, 56 - s->fill);
  std::memcpy(s->buffer + 56, length, 8);
  sha0Block(s, s->buffer, false);
  for (int i = 0; i < 5; ++i)
    for (int b = 0; b < 4; ++b) out[4 * i + b] = uint8_t(s->h[i] >> (24 - 8 * b));
  sha0Reset(s);
  return kDigestOk;
}

// Also the way out for DigestCreate when a setup fails, so md or mac may still be null, which
// libcrypto's free functions accept. The contexts go first, because their pointers live in the
// state that is wiped next.
void releaseDigest(DigestDescriptor* digest) {
  DigestState* state = digest->state;
  if (state != nullptr) {
    EVP_MD_CTX_free(state->md);
    EVP_MAC_CTX_free(state->mac);
    CipherFreeSecure(state, sizeof *state);
  }
  CipherFreeSecure(digest, sizeof *digest);
}

int32_t updateMd5(DigestDescriptor* digest, const uint8_t* data, size_t length) {
  // MD5_Update answers 1 on success; a libcrypto failure is reported as kDigestNullArgument here
  // and in the functions below.
  return MD5_Update(&digest->state->md5, data, length) == 1 ? kDigestOk : kDigestNullArgument;
}

int32_t finalMd5(DigestDescriptor* digest, uint8_t* out, size_t) {
  int32_t ok = MD5_Final(out, &digest->state->md5) == 1 ? kDigestOk : kDigestNullArgument;
  MD5_Init(&digest->state->md5);
  return ok;
}

int32_t updateSha1(DigestDescriptor* digest, const uint8_t* data, size_t length) {
  return EVP_DigestUpdate(digest->state->md, data, length) == 1 ? kDigestOk : kDigestNullArgument;
}

int32_t finalSha1(DigestDescriptor* digest, uint8_t* out, size_t) {
  unsigned int n = 0;
  int32_t ok = EVP_DigestFinal_ex(digest->state->md, out, &n) == 1 ? kDigestOk
                                                                    : kDigestNullArgument;
  // A finished EVP context takes no more data until it is initialised again; if that fails, the
  // call reports failure although out may already hold the digest.
  if (EVP_DigestInit_ex(digest->state->md, EVP_sha1(), nullptr) != 1) ok = kDigestNullArgument;
  return ok;
}

int32_t keyHmac(DigestDescriptor* digest, const uint8_t* key, size_t length) {
  // libcrypto's parameter takes a non-const char pointer, hence the local copy; the size of 0
  // given below makes it measure the string itself.
  char name[8];
  std::strcpy(name, digest->kind == kDigestHmacMd5 ? "MD5" : "SHA1");
  OSSL_PARAM params[2] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, name, 0),
                          OSSL_PARAM_construct_end()};
  // EVP_MAC_init takes a null key to mean that the present key stays, so an empty key is passed as
  // a non-null pointer with length 0.
  static const uint8_t kNoKey = 0;
  if (EVP_MAC_init(digest->state->mac, length == 0 ? &kNoKey : key, length, params) != 1) {
    digest->state->keyed = false;
    return kDigestNullArgument;
  }
  digest->state->keyed = true;
  return kDigestOk;
}

int32_t updateHmac(DigestDescriptor* digest, const uint8_t* data, size_t length) {
  if (!digest->state->keyed) return kDigestNullArgument;
  return EVP_MAC_update(digest->state->mac, data, length) == 1 ? kDigestOk : kDigestNullArgument;
}

int32_t finalHmac(DigestDescriptor* digest, uint8_t* out, size_t capacity) {
  if (!digest->state->keyed) return kDigestNullArgument;
  size_t n = 0;
  if (EVP_MAC_final(digest->state->mac, out, &n, capacity) != 1) return kDigestNullArgument;
  // Restart with the same key: libcrypto keeps it when init gets none.
  if (EVP_MAC_init(digest->state->mac, nullptr, 0, nullptr) != 1) digest->state->keyed = false;
  // The digest is already written, so a failed restart does not fail this call; it clears keyed,
  // and later calls answer an error until a key is set again.
  return kDigestOk;
}

}  // namespace

DigestDescriptor* DigestCreate(int32_t kind) {
  if (kind < kDigestMd2 || kind > kDigestHmacSha1) return nullptr;
  auto* digest = static_cast<DigestDescriptor*>(CipherAlloc(sizeof(DigestDescriptor)));
  if (digest == nullptr) return nullptr;
  auto* state = static_cast<DigestState*>(CipherAlloc(sizeof(DigestState)));
  if (state == nullptr) {
    CipherFreeSecure(digest, sizeof *digest);
    return nullptr;
  }
  // Raw memory needs the constructor: it sets md and mac to null, and releaseDigest depends on
  // that.
  new (state) DigestState();
  digest->kind = kind;
  digest->state = state;
  digest->release = releaseDigest;
  bool ok = true;
  if (kind == kDigestMd2) {
    digest->size = 16;
    digest->update = updateMd2;
    digest->final = finalMd2;
    md2Reset(&state->md2);
  } else if (kind == kDigestSha0) {
    digest->size = 20;
    digest->update = updateSha0;
    digest->final = finalSha0;
    sha0Reset(&state->sha0);
  } else if (kind == kDigestMd5) {
    digest->size = 16;
    digest->update = updateMd5;
    digest->final = finalMd5;
    ok = MD5_Init(&state->md5) == 1;
  } else if (kind == kDigestSha1) {
    digest->size = 20;
    digest->update = updateSha1;
    digest->final = finalSha1;
    state->md = EVP_MD_CTX_new();
    ok = state->md != nullptr && EVP_DigestInit_ex(state->md, EVP_sha1(), nullptr) == 1;
  } else {
    digest->size = kind == kDigestHmacMd5 ? 16 : 20;
    digest->setKey = keyHmac;
    digest->update = updateHmac;
    digest->final = finalHmac;
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    state->mac = mac != nullptr ? EVP_MAC_CTX_new(mac) : nullptr;
    EVP_MAC_free(mac);  // the context holds its own reference
    ok = state->mac != nullptr;
  }
  if (!ok) {
    releaseDigest(digest);
    return nullptr;
  }
  return digest;
}

int32_t DigestUpdate(DigestDescriptor* digest, const uint8_t* data, size_t length) {
  if (digest == nullptr || digest->update == nullptr) return kDigestNullArgument;
  // Tested before data, so a null pointer with length 0 is accepted.
  if (length == 0) return kDigestOk;
  if (data == nullptr) return kDigestNullArgument;
  return digest->update(digest, data, length);
}

int32_t DigestFinal(DigestDescriptor* digest, uint8_t* out, size_t capacity) {
  if (digest == nullptr || out == nullptr || digest->final == nullptr) return kDigestNullArgument;
  // Only finalHmac looks at capacity; the other finals write size bytes unasked and rely on this
  // test. The message is untouched, so the caller can try again with a larger buffer.
  if (capacity < static_cast<size_t>(digest->size)) return kDigestShortOutput;
  return digest->final(digest, out, capacity);
}

int32_t DigestSetKey(DigestDescriptor* digest, const uint8_t* key, size_t length) {
  if (digest == nullptr || (key == nullptr && length != 0)) return kDigestNullArgument;
  // The kind is asked before setKey is read, as DigestCreate fills setKey in for HMAC kinds only.
  if (!isHmac(digest->kind)) return kDigestWrongKind;
  if (digest->setKey == nullptr) return kDigestNullArgument;
  return digest->setKey(digest, key, length);
}

void DigestRelease(DigestDescriptor* digest) {
  if (digest != nullptr && digest->release != nullptr) digest->release(digest);
}

int32_t DigestOnce(int32_t kind, const uint8_t* data, size_t length, uint8_t* out,
                   size_t capacity) {
  // HMAC kinds are turned away because no key can be given here.
  if (kind != kDigestMd2 && kind != kDigestMd5 && kind != kDigestSha0 && kind != kDigestSha1)
    return kDigestWrongKind;
  if (out == nullptr || (data == nullptr && length != 0)) return kDigestNullArgument;
  DigestDescriptor* digest = DigestCreate(kind);
  if (digest == nullptr) return kDigestNullArgument;
  // An empty message is fine: DigestUpdate answers kDigestOk and DigestFinal gives the digest of
  // no data.
  int32_t rc = DigestUpdate(digest, data, length);
  if (rc == kDigestOk) rc = DigestFinal(digest, out, capacity);
  DigestRelease(digest);
  return rc;
}

int32_t DigestSha1Once(const uint8_t* data, size_t length, uint8_t* out, size_t capacity) {
  return DigestOnce(kDigestSha1, data, length, out, capacity);
}

int32_t Md5TakeState(DigestDescriptor* digest, uint8_t* out, size_t capacity) {
  if (digest == nullptr || out == nullptr) return kDigestNullArgument;
  if (digest->kind != kDigestMd5) return kDigestWrongKind;
  if (capacity < 16) return kDigestShortOutput;
  // Bytes still waiting for a full 64-byte block are not in these words and are lost in the
  // restart below, so callers feed whole blocks.
  const MD5_LONG words[4] = {digest->state->md5.A, digest->state->md5.B, digest->state->md5.C,
                             digest->state->md5.D};
  for (int i = 0; i < 4; ++i) {
    // Lowest byte first: 0x67452301 is written as 01 23 45 67.
    for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<uint8_t>(words[i] >> (8 * b));
  }
  MD5_Init(&digest->state->md5);
  return kDigestOk;
}

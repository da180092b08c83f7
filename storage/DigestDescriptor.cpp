#include "storage/DigestDescriptor.h"

// The plain MD5 context is the one way to reach its chaining words; it is
// deprecated in libcrypto 3 but still provided.
#define OPENSSL_SUPPRESS_DEPRECATED 1
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/md5.h>
#include <openssl/params.h>
#include <nettle/md2.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "storage/CipherDescriptor.h"

// SHA-0: the 1993 Secure Hash Standard, SHA-1 without the one-bit rotation
// in its message schedule. No library here provides it any more.
struct Sha0State {
  uint32_t h[5];
  uint64_t bits;
  uint8_t block[64];
  uint32_t fill;
};

struct DigestState {
  MD5_CTX md5;              // kDigestMd5
  EVP_MD_CTX* md = nullptr; // kDigestSha1
  EVP_MAC_CTX* mac = nullptr;
  bool keyed = false;
  md2_ctx md2;              // kDigestMd2 (nettle)
  Sha0State sha0;           // kDigestSha0
};

namespace {

bool isHmac(int32_t kind) { return kind == kDigestHmacMd5 || kind == kDigestHmacSha1; }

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
  if (EVP_DigestInit_ex(digest->state->md, EVP_sha1(), nullptr) != 1) ok = kDigestNullArgument;
  return ok;
}

int32_t updateMd2(DigestDescriptor* digest, const uint8_t* data, size_t length) {
  md2_update(&digest->state->md2, length, data);
  return kDigestOk;
}

int32_t finalMd2(DigestDescriptor* digest, uint8_t* out, size_t) {
  md2_digest(&digest->state->md2, MD2_DIGEST_SIZE, out);  // also starts the next message
  return kDigestOk;
}

void sha0Start(Sha0State* s) {
  static const uint32_t kInit[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
  std::memcpy(s->h, kInit, sizeof kInit);
  s->bits = 0;
  s->fill = 0;
  std::memset(s->block, 0, sizeof s->block);
}

uint32_t rotl(uint32_t v, int n) { return v << n | v >> (32 - n); }

void sha0Block(Sha0State* s, const uint8_t* block) {
  uint32_t w[80];
  for (int t = 0; t < 16; ++t) {
    w[t] = uint32_t{block[4 * t]} << 24 | uint32_t{block[4 * t + 1]} << 16 |
           uint32_t{block[4 * t + 2]} << 8 | block[4 * t + 3];
  }
  for (int t = 16; t < 80; ++t) w[t] = w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16];  // no rotation
  uint32_t a = s->h[0], b = s->h[1], c = s->h[2], d = s->h[3], e = s->h[4];
  for (int t = 0; t < 80; ++t) {
    uint32_t f, k;
    if (t < 20) {
      f = (b & c) | (~b & d), k = 0x5A827999u;
    } else if (t < 40) {
      f = b ^ c ^ d, k = 0x6ED9EBA1u;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d, k = 0xCA62C1D6u;
    }
    const uint32_t next = rotl(a, 5) + f + e + k + w[t];
    e = d, d = c, c = rotl(b, 30), b = a, a = next;
  }
  s->h[0] += a, s->h[1] += b, s->h[2] += c, s->h[3] += d, s->h[4] += e;
}

int32_t updateSha0(DigestDescriptor* digest, const uint8_t* data, size_t length) {
  Sha0State* s = &digest->state->sha0;
  s->bits += static_cast<uint64_t>(length) * 8;
  while (length > 0) {
    if (s->fill == 0 && length >= 64) {
      sha0Block(s, data);
      data += 64, length -= 64;
      continue;
    }
    const size_t take = std::min<size_t>(64 - s->fill, length);
    std::memcpy(s->block + s->fill, data, take);
    s->fill += static_cast<uint32_t>(take);
    data += take, length -= take;
    if (s->fill == 64) {
      sha0Block(s, s->block);
      s->fill = 0;
    }
  }
  return kDigestOk;
}

int32_t finalSha0(DigestDescriptor* digest, uint8_t* out, size_t) {
  Sha0State* s = &digest->state->sha0;
  const uint64_t bits = s->bits;
  uint8_t pad[72] = {0x80};
  const size_t padLength = (s->fill < 56 ? 56 : 120) - s->fill;
  for (int i = 0; i < 8; ++i) pad[padLength + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  updateSha0(digest, pad, padLength + 8);
  for (int i = 0; i < 5; ++i) {
    for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<uint8_t>(s->h[i] >> (24 - 8 * b));
  }
  sha0Start(s);
  return kDigestOk;
}

int32_t keyHmac(DigestDescriptor* digest, const uint8_t* key, size_t length) {
  char name[8];
  std::strcpy(name, digest->kind == kDigestHmacMd5 ? "MD5" : "SHA1");
  OSSL_PARAM params[2] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, name, 0),
                          OSSL_PARAM_construct_end()};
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
  new (state) DigestState();
  digest->kind = kind;
  digest->state = state;
  digest->release = releaseDigest;
  bool ok = true;
  if (kind == kDigestMd2) {
    digest->size = 16;
    digest->update = updateMd2;
    digest->final = finalMd2;
    md2_init(&state->md2);
  } else if (kind == kDigestSha0) {
    digest->size = 20;
    digest->update = updateSha0;
    digest->final = finalSha0;
    sha0Start(&state->sha0);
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
  if (length == 0) return kDigestOk;
  if (data == nullptr) return kDigestNullArgument;
  return digest->update(digest, data, length);
}

int32_t DigestFinal(DigestDescriptor* digest, uint8_t* out, size_t capacity) {
  if (digest == nullptr || out == nullptr || digest->final == nullptr) return kDigestNullArgument;
  if (capacity < static_cast<size_t>(digest->size)) return kDigestShortOutput;
  return digest->final(digest, out, capacity);
}

int32_t DigestSetKey(DigestDescriptor* digest, const uint8_t* key, size_t length) {
  if (digest == nullptr || (key == nullptr && length != 0)) return kDigestNullArgument;
  if (!isHmac(digest->kind)) return kDigestWrongKind;
  if (digest->setKey == nullptr) return kDigestNullArgument;
  return digest->setKey(digest, key, length);
}

void DigestRelease(DigestDescriptor* digest) {
  if (digest != nullptr && digest->release != nullptr) digest->release(digest);
}

int32_t DigestOnce(int32_t kind, const uint8_t* data, size_t length, uint8_t* out,
                   size_t capacity) {
  if (kind < kDigestMd2 || kind > kDigestSha1) return kDigestWrongKind;
  if (out == nullptr || (data == nullptr && length != 0)) return kDigestNullArgument;
  DigestDescriptor* digest = DigestCreate(kind);
  if (digest == nullptr) return kDigestNullArgument;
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
  const MD5_LONG words[4] = {digest->state->md5.A, digest->state->md5.B, digest->state->md5.C,
                             digest->state->md5.D};
  for (int i = 0; i < 4; ++i) {
    for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<uint8_t>(words[i] >> (8 * b));
  }
  MD5_Init(&digest->state->md5);
  return kDigestOk;
}

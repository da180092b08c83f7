/*
 * Wraps libcrypto for the package ciphers and turns an encrypted package stream into plain bytes
 * on a file descriptor. decryptStream drives that work: it reads the size header, pulls cipher
 * text piece by piece, lets the caller's callback decrypt each piece in place and passes the
 * result to writeAll. The callback carries the key and mode, so the loop knows neither. The
 * remaining helpers turn passwords, salts and descriptor text into the bytes that digests and AES
 * work on. No state is kept between calls, and failure is reported through the return value.
 */
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <new>

#include "storage/OffCryptPrimitives_p.h"

namespace offcrypt {

namespace {

// Hash::None maps to null, which digest turns into a failure. A new hash needs an entry here and
// in digestSize, because digest compares the two.
const EVP_MD* mdOf(Hash hash) {
  switch (hash) {
    case Hash::Sha1:
      return EVP_sha1();
    case Hash::Sha512:
      return EVP_sha512();
    default:
      return nullptr;
  }
}

const EVP_CIPHER* cipherOf(Aes mode) {
  switch (mode) {
    case Aes::Cbc128:
      return EVP_aes_128_cbc();
    case Aes::Cbc192:
      return EVP_aes_192_cbc();
    case Aes::Cbc256:
      return EVP_aes_256_cbc();
    case Aes::Ecb128:
      return EVP_aes_128_ecb();
    default:
      return nullptr;
  }
}

}  // namespace

size_t digestSize(Hash hash) {
  switch (hash) {
    case Hash::Sha1:
      return 20;
    case Hash::Sha512:
      return 64;
    default:
      return 0;
  }
}

// Either part may be empty and is then skipped, so its pointer may be null. The result is written
// only after both inputs have been absorbed, so `out` may overlap them; the spin loop in the
// standard cipher relies on this to hash a value onto itself.
bool digest(Hash hash, const uint8_t* a, size_t aLength, const uint8_t* b, size_t bLength,
            uint8_t* out) {
  const EVP_MD* md = mdOf(hash);
  if (md == nullptr) return false;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (ctx == nullptr) return false;
  unsigned int length = 0;
  const bool ok = EVP_DigestInit_ex(ctx, md, nullptr) == 1 &&
                  (aLength == 0 || EVP_DigestUpdate(ctx, a, aLength) == 1) &&
                  (bLength == 0 || EVP_DigestUpdate(ctx, b, bLength) == 1) &&
                  EVP_DigestFinal_ex(ctx, out, &length) == 1;
  EVP_MD_CTX_free(ctx);  // clears the digest state
  return ok && length == digestSize(hash);
}

// The input check comes first because libcrypto takes the length as an int and, with padding off,
// fails on a partial block. On failure `data` may already be partly overwritten.
bool aesDecrypt(Aes mode, const uint8_t* key, const uint8_t* iv, uint8_t* data, size_t length) {
  const EVP_CIPHER* cipher = cipherOf(mode);
  if (cipher == nullptr || length % 16 != 0 || length > static_cast<size_t>(INT_MAX)) return false;
  if (length == 0) return true;
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (ctx == nullptr) return false;
  int outLength = 0;
  int finalLength = 0;
  // Padding is switched off before the first update; otherwise libcrypto would hold back the last
  // block and try to strip padding from it.
  bool ok =
      EVP_DecryptInit_ex(ctx, cipher, nullptr, key, mode == Aes::Ecb128 ? nullptr : iv) == 1 &&
      EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
      EVP_DecryptUpdate(ctx, data, &outLength, data, static_cast<int>(length)) == 1 &&
      EVP_DecryptFinal_ex(ctx, data + outLength, &finalLength) == 1;
  ok = ok && static_cast<size_t>(outLength + finalLength) == length;
  EVP_CIPHER_CTX_free(ctx);  // clears the key schedule
  return ok;
}

// The slack of 2 allows for '=' padding: 64 bytes take 88 characters, and 88 / 4 * 3 = 66 must
// still pass for a capacity of 64. The exact limit is enforced while copying.
int32_t base64Decode(const char* text, size_t textLength, uint8_t* out, size_t capacity) {
  // Base64 never decodes to more than 3/4 of its text; refuse text whose
  // result could not fit before decoding anything.
  if (text == nullptr || textLength == 0 || textLength > static_cast<size_t>(INT_MAX) ||
      textLength / 4 * 3 > capacity + 2)
    return -1;
  for (size_t i = 0; i < textLength; ++i) {
    const char c = text[i];
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '+' || c == '/' || c == '=';
    if (!ok) return -1;
  }
  BIO* source = BIO_new_mem_buf(text, static_cast<int>(textLength));
  BIO* filter = BIO_new(BIO_f_base64());
  if (source == nullptr || filter == nullptr) {
    BIO_free(source);
    BIO_free(filter);
    return -1;
  }
  // Without this flag the filter expects text broken into lines ending in a newline.
  BIO_set_flags(filter, BIO_FLAGS_BASE64_NO_NL);
  BIO* chain = BIO_push(filter, source);
  size_t total = 0;
  uint8_t piece[64];
  for (;;) {
    const int n = BIO_read(chain, piece, sizeof piece);
    if (n <= 0) break;
    if (total + static_cast<size_t>(n) > capacity) {
      // SIZE_MAX marks the overflow so that the wipe and the release below still run before -1 is
      // returned.
      total = SIZE_MAX;
      break;
    }
    memcpy(out + total, piece, static_cast<size_t>(n));
    total += static_cast<size_t>(n);
  }
  wipe(piece, sizeof piece);
  BIO_free_all(chain);
  if (total == SIZE_MAX) return -1;
  return static_cast<int32_t>(total);
}

// A write may take only part of the data, so the loop advances by what was accepted. An
// interrupted call is retried, and a result of 0 counts as failure so the loop cannot spin.
bool writeAll(int fd, const uint8_t* data, size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// `out` needs room for 2 * length bytes; the unit 0x20AC becomes AC 20 on any host byte order.
void passwordBytes(const uint16_t* password, uint32_t length, uint8_t* out) {
  for (uint32_t i = 0; i < length; ++i) {
    out[2 * i] = static_cast<uint8_t>(password[i]);
    out[2 * i + 1] = static_cast<uint8_t>(password[i] >> 8);
  }
}

// explicit_bzero is used because a plain memset of a buffer that is about to die may be optimised
// away.
void wipe(void* data, size_t length) {
  if (data != nullptr && length > 0) explicit_bzero(data, length);
}

}  // namespace offcrypt

#include "storage/KrStream.h"

namespace offcrypt {

bool decryptStream(int fd, KrStream* package, uint32_t pieceSize, PieceFn fn, void* self) {
  // Pieces must be whole AES blocks, since each is decrypted by a separate call.
  if (package == nullptr || fd < 0 || pieceSize == 0 || pieceSize % 16 != 0) return false;
  const uint32_t size = package->size();
  if (size < 8 || package->seek(0) != 1) return false;
  uint8_t head[8];
  if (package->read(head, 8) != 8) return false;
  const uint64_t streamSize =
      static_cast<uint64_t>(le32(head)) | (static_cast<uint64_t>(le32(head + 4)) << 32);
  // Only the blocks that cover StreamSize are decrypted: producers may leave
  // bytes past them (a stream padded to its sector).
  const uint64_t needed = (streamSize + 15) / 16 * 16;
  if (needed > size - 8) return false;
  const uint32_t cipherBytes = static_cast<uint32_t>(needed);
  uint8_t* piece = new (std::nothrow) uint8_t[pieceSize];
  if (piece == nullptr) return false;
  uint64_t left = streamSize;
  uint32_t remaining = cipherBytes;
  bool ok = true;
  // With a StreamSize of 4,100 and pieces of 4,096, 4,112 bytes are read as 4,096 and 16, and
  // 4,096 and 4 are written. Plain text written before a failure stays in `fd`.
  for (uint32_t index = 0; ok && left > 0; ++index) {
    const uint32_t n = remaining < pieceSize ? remaining : pieceSize;
    ok = package->read(piece, n) == n && fn(self, index, piece, n);
    const size_t keep = left < n ? static_cast<size_t>(left) : n;
    ok = ok && writeAll(fd, piece, keep);
    left -= keep;
    remaining -= n;
  }
  wipe(piece, pieceSize);
  delete[] piece;
  return ok;
}

int32_t utf8ToUtf16(const char* text, uint16_t* out, uint32_t capacity) {
  if (text == nullptr) return -1;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  uint32_t count = 0;
  while (*p != 0) {
    uint32_t cp;
    int extra;
    if (*p < 0x80) {
      cp = *p, extra = 0;
    } else if ((*p & 0xE0) == 0xC0) {
      cp = *p & 0x1F, extra = 1;
    } else if ((*p & 0xF0) == 0xE0) {
      cp = *p & 0x0F, extra = 2;
    } else if ((*p & 0xF8) == 0xF0) {
      cp = *p & 0x07, extra = 3;
    } else {
      return -1;
    }
    ++p;
    for (int i = 0; i < extra; ++i, ++p) {
      // The terminating 0 is no continuation byte, so a sequence cut off by the end of the text
      // stops here and is not read past.
      if ((*p & 0xC0) != 0x80) return -1;
      cp = (cp << 6) | (*p & 0x3F);
    }
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    if (cp >= 0x10000) {
      if (count + 2 > capacity) return -1;
      // U+1F600 leaves 0xF600, which splits into the pair D83D DE00.
      cp -= 0x10000;
      out[count++] = static_cast<uint16_t>(0xD800 + (cp >> 10));
      out[count++] = static_cast<uint16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      if (count + 1 > capacity) return -1;
      out[count++] = static_cast<uint16_t>(cp);
    }
  }
  return static_cast<int32_t>(count);
}

}  // namespace offcrypt

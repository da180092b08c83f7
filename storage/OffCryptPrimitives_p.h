// Digests, AES without padding and base64 over libcrypto for the package
// decryptors. Buffers holding keys or hashes are wiped by their owners.
#pragma once

#include <cstddef>
#include <cstdint>

namespace offcrypt {

enum class Hash { None, Sha1, Sha512 };
enum class Aes { None, Cbc128, Cbc192, Cbc256, Ecb128 };

constexpr size_t kMaxDigest = 64;

size_t digestSize(Hash hash);
// H(a || b) into `out` (digestSize bytes); false when libcrypto fails.
bool digest(Hash hash, const uint8_t* a, size_t aLength, const uint8_t* b, size_t bLength,
            uint8_t* out);
// Decrypts `length` bytes (a multiple of 16) in place; `iv` is ignored for ECB.
bool aesDecrypt(Aes mode, const uint8_t* key, const uint8_t* iv, uint8_t* data, size_t length);
// Decodes one line of base64 into `out` (at most `capacity` bytes); the
// decoded length, or -1 when the text is not base64 or does not fit.
int32_t base64Decode(const char* text, size_t textLength, uint8_t* out, size_t capacity);
// Writes all bytes to `fd`; false on any failure.
bool writeAll(int fd, const uint8_t* data, size_t length);
// Reads the little-endian word at `p`.
inline uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void putLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
void wipe(void* data, size_t length);
// The password's UTF-16 code units as little-endian bytes (2 * length).
void passwordBytes(const uint16_t* password, uint32_t length, uint8_t* out);

}  // namespace offcrypt

class KrStream;

namespace offcrypt {

// Decrypts one piece in place; `index` counts pieces from 0.
using PieceFn = bool (*)(void* self, uint32_t index, uint8_t* data, size_t length);

// The "EncryptedPackage" stream: an 8-byte StreamSize, then the cipher text
// in 16-byte blocks. Reads the blocks that cover StreamSize in pieces of
// `pieceSize` bytes, decrypts each through `fn` and writes the plain text to
// `fd`, cut to StreamSize. False when the stream is shorter than its header
// or than StreamSize claims, or a read, decryption or write fails.
bool decryptStream(int fd, KrStream* package, uint32_t pieceSize, PieceFn fn, void* self);

// UTF-8 to UTF-16 code units; the count, or -1 when the text is malformed or
// longer than `capacity` units.
int32_t utf8ToUtf16(const char* text, uint16_t* out, uint32_t capacity);

}  // namespace offcrypt

/*
 * Derives an intermediate key from a password and salt, and decrypts data with RC4 keyed anew for
 * each block. init and deriveKey come first; verify then tests the password, and decryptStream or
 * setBlock with decrypt handles the data. All of them share one cipher object, whose keystream
 * position moves with every byte processed, so the order of calls decides the result.
 */
#include "storage/OfficeRc4.h"

#include <cstring>

#include "storage/CipherDescriptor.h"
#include "storage/DigestDescriptor.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"

namespace {

constexpr uint32_t kTruncatedKey = 5;  // the 40-bit key of the scheme

bool Md5(const uint8_t* data, size_t length, uint8_t* out) {
  return DigestOnce(kDigestMd5, data, length, out, 16) == kDigestOk;
}

}  // namespace

void OfficeRc4::init() {
  release();
  m_cipher = CipherCreate(kCipherKindRc4, kCipherModeStream);
}

void OfficeRc4::release() {
  explicit_bzero(m_key, sizeof m_key);
  CipherRelease(m_cipher);
  // Reset so that a second release, or the one inside init, does not see the freed cipher.
  m_cipher = nullptr;
}

// Only the first 5 bytes of the password's MD5 are used: joined with the 16-byte salt they make 21
// bytes, repeated 16 times to 336 and hashed again. Null input or a failed digest leaves the key
// cleared.
void OfficeRc4::deriveKey(const uint16_t* password, const uint8_t* salt) {
  explicit_bzero(m_key, sizeof m_key);
  if (password == nullptr || salt == nullptr) return;
  uint8_t units[kMaxPasswordUnits * 2];
  uint32_t n = 0;
  while (n < kMaxPasswordUnits && password[n] != 0) {
    units[2 * n] = static_cast<uint8_t>(password[n]);
    units[2 * n + 1] = static_cast<uint8_t>(password[n] >> 8);
    ++n;
  }
  uint8_t h0[16];
  uint8_t repeated[16 * (kTruncatedKey + kSaltSize)];
  if (Md5(units, 2 * n, h0)) {
    for (uint32_t i = 0; i < 16; ++i) {
      std::memcpy(repeated + i * (kTruncatedKey + kSaltSize), h0, kTruncatedKey);
      std::memcpy(repeated + i * (kTruncatedKey + kSaltSize) + kTruncatedKey, salt, kSaltSize);
    }
    if (!Md5(repeated, sizeof repeated, m_key)) explicit_bzero(m_key, sizeof m_key);
  }
  explicit_bzero(units, sizeof units);
  explicit_bzero(h0, sizeof h0);
  explicit_bzero(repeated, sizeof repeated);
}

// The hash input is 9 bytes, 5 of key and 4 of block number in little-endian order; block 0x0102
// adds 02 01 00 00. All 16 bytes of the digest key the cipher.
bool OfficeRc4::setBlock(uint32_t block) {
  uint8_t input[kTruncatedKey + 4];
  std::memcpy(input, m_key, kTruncatedKey);
  for (uint32_t i = 0; i < 4; ++i)
    input[kTruncatedKey + i] = static_cast<uint8_t>(block >> (8 * i));
  uint8_t blockKey[16];
  bool ok = Md5(input, sizeof input, blockKey) &&
            CipherSetKey(m_cipher, 0, blockKey, sizeof blockKey) == kCipherOk;
  explicit_bzero(input, sizeof input);
  explicit_bzero(blockKey, sizeof blockKey);
  return ok;
}

bool OfficeRc4::decrypt(const uint8_t* in, uint32_t length, uint8_t* out, uint32_t outLength) {
  // The cipher takes signed 32-bit lengths, so longer input is refused, while a larger output
  // capacity is merely capped.
  if (length > 0x7FFFFFFFu || outLength < length) return false;
  const int32_t capacity = outLength > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(outLength);
  return CipherCall(m_cipher, in, static_cast<int32_t>(length), out, capacity) == kCipherOk;
}

// Runs zeros through the cipher to advance the keystream; a count of 2,500 takes steps of 1,024,
// 1,024 and 452.
bool OfficeRc4::skip(uint32_t count) {
  uint8_t scratch[1024];
  while (count != 0) {
    const uint32_t piece = count < sizeof scratch ? count : sizeof scratch;
    std::memset(scratch, 0, piece);
    if (!decrypt(scratch, piece, scratch, piece)) return false;
    count -= piece;
  }
  explicit_bzero(scratch, sizeof scratch);
  return true;
}

bool OfficeRc4::verify(const uint8_t* encryptedVerifier, const uint8_t* encryptedVerifierHash) {
  if (encryptedVerifier == nullptr || encryptedVerifierHash == nullptr || !setBlock(0))
    return false;
  uint8_t verifier[16];
  uint8_t hash[16];
  uint8_t expected[16];
  // The hash continues the keystream where the verifier ended, at byte 16 of block 0, so the two
  // must be decrypted in this order without rekeying between them.
  bool ok = decrypt(encryptedVerifier, 16, verifier, 16) && Md5(verifier, 16, expected) &&
            decrypt(encryptedVerifierHash, 16, hash, 16) && std::memcmp(hash, expected, 16) == 0;
  explicit_bzero(verifier, sizeof verifier);
  explicit_bzero(hash, sizeof hash);
  explicit_bzero(expected, sizeof expected);
  return ok;
}

KrStream* OfficeRc4::decryptStream(KrStream* stream) {
  if (stream == nullptr) return nullptr;
  const uint32_t size = stream->size();
  KrStream* copy = new KrStream(stream->name(), size);
  if (copy == nullptr) return nullptr;
  if (copy->storage() == nullptr || (size != 0 && copy->storage()->sourceSize() == 0)) {
    delete copy;
    return nullptr;
  }
  uint8_t block[kDocBlockSize];
  bool ok = stream->seek(0) != 0 || size == 0;
  uint32_t done = 0;
  // The block number is the offset divided by 512: 1,300 bytes give blocks 0, 1 and 2, the last
  // with 276 bytes. Afterwards the cipher stays keyed for the last block, so other use must begin
  // with setBlock.
  for (uint32_t n = 0; ok && done < size; ++n) {
    const uint32_t want = size - done < kDocBlockSize ? size - done : kDocBlockSize;
    ok = stream->read(block, want) == want && setBlock(n) && decrypt(block, want, block, want) &&
         copy->write(block, want) == want;
    done += want;
  }
  explicit_bzero(block, sizeof block);
  // One failed block discards the whole copy, so the caller does not receive a partly decrypted
  // stream.
  if (!ok) {
    delete copy;
    return nullptr;
  }
  copy->seek(0);
  return copy;
}

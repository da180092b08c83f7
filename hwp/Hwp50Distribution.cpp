#include "hwp/Hwp50Distribution.h"

#include <openssl/evp.h>

#include <cstring>

#include "common/context/KrHeap.h"
#include "hwp/Hwp50FileHeader.h"
#include "hwp/Hwp50Inflate.h"

namespace {

constexpr uint32_t kRecordHeader = 4;
constexpr uint32_t kBlock = 16;

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The C library's rand() after srand(seed).
class LcgRandom {
 public:
  explicit LcgRandom(uint32_t seed) : m_state(seed) {}
  uint32_t next() {
    m_state = m_state * 214013u + 2531011u;
    return (m_state >> 16) & 0x7FFFu;
  }

 private:
  uint32_t m_state;
};

// Decrypts whole blocks in place; false when libcrypto fails.
bool DecryptBlocks(const uint8_t key[16], uint8_t* data, uint32_t length) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  if (ctx == nullptr) return false;
  bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key, nullptr) == 1 &&
            EVP_CIPHER_CTX_set_padding(ctx, 0) == 1;
  int written = 0;
  uint32_t done = 0;
  // In pieces: the cipher's length argument is an int.
  while (ok && done < length) {
    const uint32_t piece = length - done < (1u << 24) ? length - done : (1u << 24);
    ok = EVP_DecryptUpdate(ctx, data + done, &written, data + done, static_cast<int>(piece)) == 1 &&
         written == static_cast<int>(piece);
    done += piece;
  }
  EVP_CIPHER_CTX_free(ctx);
  return ok;
}

}  // namespace

void Hwp50DistributionKey(const uint8_t data[kHwpDistributionDataSize], uint8_t key[16]) {
  const uint32_t seed = Le32(data);
  LcgRandom random(seed);
  uint8_t plain[kHwpDistributionDataSize];
  uint32_t i = 0;
  while (i < kHwpDistributionDataSize) {
    const uint8_t value = static_cast<uint8_t>(random.next() & 0xFF);
    uint32_t run = (random.next() & 0x0F) + 1;
    for (; run > 0 && i < kHwpDistributionDataSize; --run, ++i) {
      plain[i] = static_cast<uint8_t>(data[i] ^ value);
    }
  }
  // 4 + 15 + 16 stays inside the 256 bytes.
  std::memcpy(key, plain + 4 + (seed & 0x0F), 16);
  OPENSSL_cleanse(plain, sizeof plain);
}

int32_t Hwp50DecryptViewText(const uint8_t* bytes, uint32_t size, bool compressed, uint8_t** out,
                             uint32_t* outSize, bool keepPartial) {
  *out = nullptr;
  *outSize = 0;
  constexpr uint32_t kHead = kRecordHeader + kHwpDistributionDataSize;
  if (bytes == nullptr || size < kHead + kBlock) return kHwpCorrupt;
  const uint32_t header = Le32(bytes);
  if ((header & 0x3FF) != kHwpDistributionTag || (header >> 20) != kHwpDistributionDataSize) {
    return kHwpCorrupt;
  }
  uint8_t key[16];
  Hwp50DistributionKey(bytes + kRecordHeader, key);
  const uint32_t length = (size - kHead) / kBlock * kBlock;
  uint8_t* plain = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(length)));
  if (plain == nullptr) {
    OPENSSL_cleanse(key, sizeof key);
    return kHwpNoMemory;
  }
  std::memcpy(plain, bytes + kHead, length);
  const bool decrypted = DecryptBlocks(key, plain, length);
  OPENSSL_cleanse(key, sizeof key);
  if (!decrypted) {
    KrFree(plain);
    return kHwpCorrupt;
  }
  if (!compressed) {
    *out = plain;
    *outSize = length;
    return kHwpOk;
  }
  const int32_t status = Hwp50InflateRaw(plain, length, out, outSize, keepPartial);
  KrFree(plain);
  return status;
}

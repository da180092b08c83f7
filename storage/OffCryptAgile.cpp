#include "storage/OffCryptAgile.h"

#include <expat.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "storage/KrStream.h"
#include "storage/OffCryptPrimitives_p.h"

using namespace offcrypt;

namespace {

constexpr uint32_t kMaxDescriptor = 1u << 20;
constexpr int64_t kMaxSpinCount = 10000000;
constexpr uint8_t kBlockVerifierInput[8] = {0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79};
constexpr uint8_t kBlockVerifierValue[8] = {0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e};
constexpr uint8_t kBlockKeyValue[8] = {0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6};

const char* localName(const char* name) {
  const char* colon = std::strrchr(name, ':');
  return colon != nullptr ? colon + 1 : name;
}

void copyText(AgileEncryptionInfo* info, char* field, size_t capacity, const char* value) {
  const size_t n = std::strlen(value);
  if (n >= capacity) {
    info->overflow = 1;
    field[0] = 0;
    return;
  }
  std::memcpy(field, value, n + 1);
}

int64_t decimal(AgileEncryptionInfo* info, const char* value) {
  char* end = nullptr;
  const long long v = std::strtoll(value, &end, 10);
  if (end == value || *end != 0 || v < 0 || v > 0x7FFFFFFFLL) {
    info->overflow = 1;
    return 0;
  }
  return v;
}

// Fills the fields both record kinds share; true when the attribute was one of them.
bool keyDataAttribute(AgileEncryptionInfo* info, AgileKeyData* d, const char* name,
                      const char* value) {
  if (std::strcmp(name, "cipherAlgorithm") == 0) {
    copyText(info, d->cipherAlgorithm, sizeof d->cipherAlgorithm, value);
  } else if (std::strcmp(name, "cipherChaining") == 0) {
    copyText(info, d->cipherChaining, sizeof d->cipherChaining, value);
  } else if (std::strcmp(name, "hashAlgorithm") == 0) {
    copyText(info, d->hashAlgorithm, sizeof d->hashAlgorithm, value);
  } else if (std::strcmp(name, "saltValue") == 0) {
    copyText(info, d->saltValue, sizeof d->saltValue, value);
  } else if (std::strcmp(name, "saltSize") == 0) {
    d->saltSize = decimal(info, value);
  } else if (std::strcmp(name, "blockSize") == 0) {
    d->blockSize = decimal(info, value);
  } else if (std::strcmp(name, "keyBits") == 0) {
    d->keyBits = decimal(info, value);
  } else if (std::strcmp(name, "hashSize") == 0) {
    d->hashSize = decimal(info, value);
  } else {
    return false;
  }
  return true;
}

// Runs inside expat: no allocation, nothing thrown.
void XMLCALL startElement(void* user, const XML_Char* name, const XML_Char** attributes) {
  auto* info = static_cast<AgileEncryptionInfo*>(user);
  const char* local = localName(name);
  if (std::strcmp(local, "keyData") == 0) {
    if (info->hasKeyData != 0) return;  // the first one describes the package
    info->hasKeyData = 1;
    for (int i = 0; attributes[i] != nullptr; i += 2)
      keyDataAttribute(info, &info->keyData, attributes[i], attributes[i + 1]);
  } else if (std::strcmp(local, "encryptedKey") == 0) {
    info->hasEncryptor = 1;
    AgileKeyEncryptor* e = &info->encryptor;
    for (int i = 0; attributes[i] != nullptr; i += 2) {
      const char* a = attributes[i];
      const char* v = attributes[i + 1];
      if (keyDataAttribute(info, e, a, v)) continue;
      if (std::strcmp(a, "encryptedVerifierHashInput") == 0) {
        copyText(info, e->encryptedVerifierHashInput, sizeof e->encryptedVerifierHashInput, v);
      } else if (std::strcmp(a, "encryptedVerifierHashValue") == 0) {
        copyText(info, e->encryptedVerifierHashValue, sizeof e->encryptedVerifierHashValue, v);
      } else if (std::strcmp(a, "encryptedKeyValue") == 0) {
        copyText(info, e->encryptedKeyValue, sizeof e->encryptedKeyValue, v);
      } else if (std::strcmp(a, "spinCount") == 0) {
        e->spinCount = decimal(info, v);
      }
    }
  } else if (std::strcmp(local, "dataIntegrity") == 0) {
    // Kept as seen only: the integrity HMAC is not checked.
    info->hasDataIntegrity = 1;
  }
}

Hash hashOf(const char* name) {
  if (std::strcmp(name, "SHA1") == 0) return Hash::Sha1;
  if (std::strcmp(name, "SHA512") == 0) return Hash::Sha512;
  return Hash::None;
}

Aes aesOf(int64_t keyBits) {
  switch (keyBits) {
    case 128:
      return Aes::Cbc128;
    case 192:
      return Aes::Cbc192;
    case 256:
      return Aes::Cbc256;
    default:
      return Aes::None;
  }
}

bool recordSupported(const AgileKeyData& d, const char* saltText) {
  const Hash hash = hashOf(d.hashAlgorithm);
  if (std::strcmp(d.cipherAlgorithm, "AES") != 0 ||
      std::strcmp(d.cipherChaining, "ChainingModeCBC") != 0)
    return false;
  if (hash == Hash::None || aesOf(d.keyBits) == Aes::None) return false;
  if (d.hashSize != static_cast<int64_t>(digestSize(hash)) || d.blockSize != 16) return false;
  if (d.saltSize < 16 || d.saltSize > 64) return false;
  uint8_t salt[64];
  const int32_t n = base64Decode(saltText, std::strlen(saltText), salt, sizeof salt);
  return n == d.saltSize;
}

// Decodes an encrypted field: whole blocks, at most `capacity` bytes.
int32_t decodeBlocks(const char* text, uint8_t* out, size_t capacity) {
  const int32_t n = base64Decode(text, std::strlen(text), out, capacity);
  return n > 0 && n % 16 == 0 ? n : -1;
}

// The key of a block: H(H(...H(salt, password)...), block), cut or padded
// with 0x36 to keyBits / 8 bytes.
bool deriveKey(Hash hash, const uint8_t* pwHash, size_t hashLength, const uint8_t* block,
               size_t keyBytes, uint8_t* key) {
  uint8_t final[kMaxDigest];
  const bool ok = digest(hash, pwHash, hashLength, block, 8, final);
  if (ok) {
    std::memset(key, 0x36, keyBytes);
    std::memcpy(key, final, keyBytes < hashLength ? keyBytes : hashLength);
  }
  wipe(final, sizeof final);
  return ok;
}

}  // namespace

OffCryptAgile::~OffCryptAgile() { wipe(m_packageKey, sizeof m_packageKey); }

bool OffCryptAgile::readEncryptionInfo(KrStream* info) {
  m_read = 0;
  m_info = AgileEncryptionInfo();
  if (info == nullptr || info->size() <= 8 || info->size() - 8 > kMaxDescriptor ||
      info->seek(8) != 1)
    return false;
  const uint32_t length = info->size() - 8;
  char* text = new (std::nothrow) char[length];
  if (text == nullptr) return false;
  bool ok = info->read(text, length) == length;
  if (ok) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    ok = parser != nullptr;
    if (ok) {
      XML_SetUserData(parser, &m_info);
      XML_SetStartElementHandler(parser, startElement);
      ok = XML_Parse(parser, text, static_cast<int>(length), 1) == XML_STATUS_OK;
      XML_ParserFree(parser);
    }
  }
  delete[] text;
  m_read = ok ? 1 : 0;
  return ok;
}

bool OffCryptAgile::isSupported() const {
  const AgileEncryptionInfo& i = m_info;
  if (m_read == 0 || i.overflow != 0 || i.hasKeyData == 0 || i.hasEncryptor == 0) return false;
  if (!recordSupported(i.keyData, i.keyData.saltValue) ||
      !recordSupported(i.encryptor, i.encryptor.saltValue))
    return false;
  // A hostile spin count would hold the engine for hours.
  if (i.encryptor.spinCount > kMaxSpinCount) return false;
  uint8_t scratch[kAgileTextCapacity];
  const bool ok =
      decodeBlocks(i.encryptor.encryptedVerifierHashInput, scratch, sizeof scratch) > 0 &&
      decodeBlocks(i.encryptor.encryptedVerifierHashValue, scratch, sizeof scratch) > 0 &&
      decodeBlocks(i.encryptor.encryptedKeyValue, scratch, sizeof scratch) >= i.keyData.keyBits / 8;
  return ok;
}

bool OffCryptAgile::verifyPassword(const uint16_t* password, uint32_t length) {
  if (!isSupported() || (password == nullptr && length != 0) || length > 1024) return false;
  const AgileKeyEncryptor& e = m_info.encryptor;
  const Hash hash = hashOf(e.hashAlgorithm);
  const size_t hashLength = digestSize(hash);
  const size_t keyBytes = static_cast<size_t>(e.keyBits / 8);
  const Aes aes = aesOf(e.keyBits);

  uint8_t salt[64];
  const int32_t saltLength = base64Decode(e.saltValue, std::strlen(e.saltValue), salt, sizeof salt);
  if (saltLength != e.saltSize) return false;

  uint8_t units[2 * 1024];
  passwordBytes(password, length, units);
  uint8_t h[kMaxDigest];
  bool ok = digest(hash, salt, static_cast<size_t>(saltLength), units, 2 * length, h);
  wipe(units, sizeof units);
  uint8_t round[4];
  for (int64_t i = 0; ok && i < e.spinCount; ++i) {
    putLe32(round, static_cast<uint32_t>(i));
    ok = digest(hash, round, 4, h, hashLength, h);
  }

  uint8_t key[32];
  uint8_t input[kAgileTextCapacity];
  uint8_t value[kAgileTextCapacity];
  uint8_t expected[kMaxDigest];
  const int32_t inputLength = decodeBlocks(e.encryptedVerifierHashInput, input, sizeof input);
  const int32_t valueLength = decodeBlocks(e.encryptedVerifierHashValue, value, sizeof value);
  ok = ok && inputLength > 0 && valueLength >= static_cast<int32_t>(hashLength);
  ok = ok && deriveKey(hash, h, hashLength, kBlockVerifierInput, keyBytes, key) &&
       aesDecrypt(aes, key, salt, input, static_cast<size_t>(inputLength));
  // The verifier input is saltSize bytes before its block padding.
  const size_t hashed = static_cast<size_t>(inputLength < saltLength ? inputLength : saltLength);
  ok = ok && digest(hash, input, hashed, nullptr, 0, expected);
  ok = ok && deriveKey(hash, h, hashLength, kBlockVerifierValue, keyBytes, key) &&
       aesDecrypt(aes, key, salt, value, static_cast<size_t>(valueLength));
  ok = ok && std::memcmp(expected, value, hashLength) == 0;

  if (ok) {
    // The package key, derived now so that the password need not be kept.
    const int32_t keyLength = decodeBlocks(e.encryptedKeyValue, value, sizeof value);
    const size_t packageKeyBytes = static_cast<size_t>(m_info.keyData.keyBits / 8);
    ok = keyLength >= static_cast<int32_t>(packageKeyBytes) &&
         packageKeyBytes <= sizeof m_packageKey &&
         deriveKey(hash, h, hashLength, kBlockKeyValue, keyBytes, key) &&
         aesDecrypt(aes, key, salt, value, static_cast<size_t>(keyLength));
    const int32_t dataSalt =
        base64Decode(m_info.keyData.saltValue, std::strlen(m_info.keyData.saltValue), m_keyDataSalt,
                     sizeof m_keyDataSalt);
    ok = ok && dataSalt == m_info.keyData.saltSize;
    if (ok) {
      std::memcpy(m_packageKey, value, packageKeyBytes);
      m_keyDataSaltLength = static_cast<uint32_t>(dataSalt);
      m_verified = 1;
    }
  }
  wipe(h, sizeof h);
  wipe(key, sizeof key);
  wipe(input, sizeof input);
  wipe(value, sizeof value);
  wipe(expected, sizeof expected);
  return ok;
}

bool OffCryptAgile::decryptSegment(void* self, uint32_t index, uint8_t* data, size_t length) {
  auto* agile = static_cast<OffCryptAgile*>(self);
  const AgileKeyData& d = agile->m_info.keyData;
  uint8_t block[4];
  putLe32(block, index);
  uint8_t iv[kMaxDigest];
  const bool ok = digest(hashOf(d.hashAlgorithm), agile->m_keyDataSalt, agile->m_keyDataSaltLength,
                         block, 4, iv) &&
                  aesDecrypt(aesOf(d.keyBits), agile->m_packageKey, iv, data, length);
  return ok;
}

bool OffCryptAgile::decryptPackage(int fd, KrStream* package) {
  if (m_verified == 0) return false;
  return decryptStream(fd, package, 4096, decryptSegment, this);
}

// Encrypted Word 97 documents. The table stream starts with the encryption
// header; "WordDocument", the table stream and "Data" are enciphered from
// their first byte in 512-byte blocks, each block keyed afresh with its
// number (counted per stream), except the first 68 bytes of "WordDocument"
// (the FIB's base), which stay in clear.
//
//   header version 1.1       RC4: salt (16) at 4, encrypted verifier (16)
//                            at 20 and its encrypted MD5 (16) at 36
//
// Other headers (RC4 CryptoAPI, AES) are refused as unsupported.
//
// The default password setting is tried first, then the user's. Password
// units are copied only into buffers wiped after use; nothing of them is
// traced.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/text/KrString.h"
#include "storage/KrDecryptContext.h"
#include "storage/OfficeRc4.h"
#include "storage/PptRc4CryptoApi.h"
#include "word/DocImporter.h"
#include "word/DocSprm.h"

namespace {

constexpr uint32_t kBlock = OfficeRc4::kDocBlockSize;
constexpr uint32_t kClearBytes = 68;

// A password's UTF-16 units in a buffer of its own, wiped when it goes.
struct Password {
  uint16_t units[PptRc4CryptoApiCipher::kMaxPasswordUnits + 2] = {};
  uint32_t length = 0;
  bool given = false;
  ~Password() { explicit_bzero(units, sizeof units); }

  // An empty password counts as none; a longer one than the room keeps
  // one unit more than the room, so that it never verifies.
  void take(const uint16_t* from, uint32_t n) {
    given = from != nullptr && n > 0;
    length = n < PptRc4CryptoApiCipher::kMaxPasswordUnits + 1
                 ? n
                 : PptRc4CryptoApiCipher::kMaxPasswordUnits + 1;
    for (uint32_t i = 0; given && i < length; ++i) units[i] = from[i];
  }
};

void DefaultPassword(Password* out) {
  const KrString text = KrString::fromCodePage(65001, KrOffCryptDefaultPassword());
  out->take(reinterpret_cast<const uint16_t*>(text.unicode()),
            static_cast<uint32_t>(text.length()));
}

void UserPassword(Password* out) {
  KrDecryptContext* context = KrGetDecryptContext(1);
  if (context != nullptr && context->hasPassword())
    out->take(context->password(), context->passwordLength());
}

// RC4 of version 1.1: at most 15 units take part.
bool Rc4Matches(OfficeRc4* rc4, const Password& p, const uint8_t* header) {
  if (!p.given || p.length > 15) return false;
  uint16_t units[OfficeRc4::kMaxPasswordUnits + 1] = {};
  for (uint32_t i = 0; i < p.length; ++i) units[i] = p.units[i];
  rc4->deriveKey(units, header + 4);
  explicit_bzero(units, sizeof units);
  return rc4->verify(header + 20, header + 36);
}

template <typename Decrypt>
bool DecryptBlocks(std::vector<uint8_t>* bytes, Decrypt decrypt) {
  for (size_t at = 0, block = 0; at < bytes->size(); at += kBlock, ++block) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(kBlock, bytes->size() - at));
    if (!decrypt(static_cast<uint32_t>(block), bytes->data() + at, n)) return false;
  }
  return true;
}

}  // namespace

int32_t DocImporter::decrypt(std::vector<uint8_t>* word, std::vector<uint8_t>* table,
                             std::vector<uint8_t>* data) {
  if (word->size() < kClearBytes || table->size() < 4) return kStatusBroken;
  const uint16_t major = DocSprm::U16(table->data());
  const uint16_t minor = DocSprm::U16(table->data() + 2);
  // The FIB's base stays in clear.
  uint8_t base[kClearBytes];
  std::memcpy(base, word->data(), kClearBytes);
  Password fallback, user;
  DefaultPassword(&fallback);
  UserPassword(&user);
  bool ok = false;
  if (major == 1 && minor == 1) {
    if (table->size() < 52) return kStatusBroken;
    OfficeRc4 rc4;
    rc4.init();
    const uint8_t* header = table->data();
    bool open = Rc4Matches(&rc4, fallback, header);
    if (!open) {
      if (!user.given) {
        rc4.release();
        return kStatusEncrypted;
      }
      // More than 15 units never verify.
      if (!Rc4Matches(&rc4, user, header)) {
        rc4.release();
        return kStatusBadPassword;
      }
    }
    auto run = [&rc4](uint32_t block, uint8_t* p, uint32_t n) {
      return rc4.setBlock(block) && rc4.decrypt(p, n, p, n);
    };
    ok = DecryptBlocks(word, run) && DecryptBlocks(table, run) && DecryptBlocks(data, run);
    rc4.release();
  } else {
    // RC4 CryptoAPI, AES and other encryptions of later versions.
    return kStatusUnsupported;
  }
  if (!ok) return kStatusBroken;
  std::memcpy(word->data(), base, kClearBytes);
  m_decrypted = true;
  return kStatusOk;
}

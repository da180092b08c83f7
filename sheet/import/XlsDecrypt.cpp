/*
 * Checks a password against the FILEPASS values and turns an enciphered workbook stream into plain
 * bytes in place. The default password is tried first, and the one held by the decryption context
 * is used only when that fails. Both ways go through one routine, which checks the password itself
 * before it touches the stream. A shared walk over the record headers picks the byte ranges to
 * change, so it relies on those headers being readable in the stream. The local password arrays
 * are zeroed after use.
 */
#include "sheet/import/XlsDecrypt.h"

#include <algorithm>
#include <cstring>

#include "common/text/KrString.h"
#include "storage/KrDecryptContext.h"
#include "storage/OfficeRc4.h"
#include "storage/XorObfuscation.h"

namespace {
// Records whose data stays in clear.
bool IsClearRecord(uint16_t id) {
  return id == 0x0809 || id == 0x002F || id == 0x00E1 || id == 0x0194 || id == 0x0195 ||
         id == 0x0196 || id == 0x0138;
}

void XorPassword(const uint16_t* password, uint32_t length, uint8_t out[17]) {
  std::memset(out, 0, 17);
  for (uint32_t i = 0; i < length && i < 16; ++i) {
    const uint16_t c = password[i];
    out[i] = static_cast<uint8_t>(c > 0xFF ? 0 : c);
  }
}

// Zeroes a buffer on each way out of the scope. Declare it after the buffer, so that its
// destructor runs while the array still exists.
struct Wipe {
  uint8_t* p;
  size_t n;
  ~Wipe() { explicit_bzero(p, n); }
};

// Walks the record headers after FILEPASS and marks the bytes to decipher.
template <typename Fn>
void ForEachEnciphered(const std::vector<uint8_t>& s, Fn fn) {
  size_t at = 0;
  bool after = false;
  // A header needs four bytes. A length that runs past the stream is clipped for the data, while
  // the step to the next header uses it in full and so ends the loop.
  while (at + 4 <= s.size()) {
    const uint16_t id = static_cast<uint16_t>(s[at] | (s[at + 1] << 8));
    const size_t length = static_cast<size_t>(s[at + 2] | (s[at + 3] << 8));
    const size_t data = at + 4;
    const size_t end = std::min(s.size(), data + length);
    if (after && !IsClearRecord(id)) {
      // A BOUNDSHEET's stream position is left in clear.
      const size_t from = id == 0x0085 ? std::min(end, data + 4) : data;
      // The callback gets the declared length unclipped, because the XOR array index depends on
      // it, and the clipped range as the bytes it may touch.
      fn(data, length, from, end);
    }
    if (id == 0x002F) after = true;
    at = data + length;
  }
}
}  // namespace

bool XlsPasswordMatches(const XlsFilePass& params, const uint16_t* password, uint32_t length) {
  if (password == nullptr || length == 0 || length >= 16) return false;
  if (params.method == 1) {
    uint8_t bytes[17];
    Wipe w{bytes, sizeof bytes};
    XorPassword(password, length, bytes);
    XorObfuscationMethod1 x(2);
    x.init(bytes);
    return x.matches(params.xorKey, params.xorVerifier);
  }
  if (params.method == 2) {
    // The length is at most 15 here, so the zero-filled array keeps a terminating zero after the
    // password.
    uint16_t units[17] = {};
    for (uint32_t i = 0; i < length; ++i) units[i] = password[i];
    OfficeRc4 rc4;
    rc4.init();
    rc4.deriveKey(units, params.salt);
    const bool ok = rc4.verify(params.verifier, params.verifierHash);
    rc4.release();
    explicit_bzero(units, sizeof units);
    return ok;
  }
  return false;
}

int32_t XlsDecipherStreamWith(std::vector<uint8_t>* stream, bool biff8, const XlsFilePass& params,
                              const uint16_t* password, uint32_t length) {
  (void)biff8;
  if (!XlsPasswordMatches(params, password, length)) return -22;
  std::vector<uint8_t>& s = *stream;
  if (params.method == 1) {
    uint8_t bytes[17];
    Wipe w{bytes, sizeof bytes};
    XorPassword(password, length, bytes);
    XorObfuscationMethod1 x(2);
    x.init(bytes);
    ForEachEnciphered(s, [&](size_t data, size_t len, size_t from, size_t end) {
      x.reset();
      // For data at offset 100 with length 10 the index starts at 110 mod 16 = 14; for a
      // BOUNDSHEET the next step moves it 4 further, to 2.
      x.advance(static_cast<uint32_t>((data + len) % 16));
      // Bytes left in clear still move the array index.
      x.advance(static_cast<uint32_t>((from - data) % 16));
      if (end > from) x.decode(s.data() + from, static_cast<uint32_t>(end - from));
    });
    return 1;
  }
  // RC4: a deciphered copy of the whole stream, then the enciphered bytes
  // taken from it.
  uint16_t units[17] = {};
  for (uint32_t i = 0; i < length && i < 16; ++i) units[i] = password[i];
  OfficeRc4 rc4;
  rc4.init();
  rc4.deriveKey(units, params.salt);
  explicit_bzero(units, sizeof units);
  std::vector<uint8_t> plain(s.size());
  // The key is set anew for each 1,024-byte block and runs over headers and clear records too.
  // Deciphering the whole stream keeps it in step; the last block may be shorter.
  for (size_t block = 0; block * 1024 < s.size(); ++block) {
    const size_t at = block * 1024;
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(1024, s.size() - at));
    if (!rc4.setBlock(static_cast<uint32_t>(block)) ||
        !rc4.decrypt(s.data() + at, n, plain.data() + at, n)) {
      rc4.release();
      return -4;
    }
  }
  rc4.release();
  // The walk reads the headers from the stream, not from the copy, where deciphering has garbled
  // them.
  ForEachEnciphered(s, [&](size_t, size_t, size_t from, size_t end) {
    if (end > from) std::memcpy(s.data() + from, plain.data() + from, end - from);
  });
  explicit_bzero(plain.data(), plain.size());
  return 1;
}

int32_t XlsDecipherStream(std::vector<uint8_t>* stream, bool biff8, const XlsFilePass& params) {
  if (params.method != 1 && params.method != 2) return -4;
  // Files protected only against writing use the default password.
  {
    const KrString fallback = KrString::fromCodePage(65001, KrOffCryptDefaultPassword());
    const uint16_t* units = reinterpret_cast<const uint16_t*>(fallback.unicode());
    if (XlsPasswordMatches(params, units, fallback.length()))
      return XlsDecipherStreamWith(stream, biff8, params, units, fallback.length());
  }
  KrDecryptContext* context = KrGetDecryptContext(1);
  if (context == nullptr || !context->hasPassword() || context->passwordLength() == 0) return -5;
  return XlsDecipherStreamWith(stream, biff8, params, context->password(), context->passwordLength());
}

/*
 * Derives the file key of an encrypted PDF from a password and tells whether the password fits.
 * makeFileKey branches on the revision: 5 and 6 go to CheckAesPassword, which compares a salted
 * hash and then decrypts the stored key; 2 and 3 go to makeRc4FileKey, which leaves the proof to
 * makeFileKey2. The owner password is tried before the user password. Failed tries can write to
 * fileKey, so its bytes count only when the answer is true.
 */
#include "pdf/crypt/PdfDecrypt.h"

#include <cstring>
#include <string>

#include "pdf/base/PdfString.h"
#include "pdf/crypt/PdfCrypto.h"

namespace {

// Fills short passwords up to 32 bytes, and is also the known plaintext against which makeFileKey2
// checks a user entry.
const uint8_t kPasswordPad[32] = {0x28, 0xbf, 0x4e, 0x5e, 0x4e, 0x75, 0x8a, 0x41, 0x64, 0x00, 0x4e,
                                  0x56, 0xff, 0xfa, 0x01, 0x08, 0x2e, 0x2e, 0x00, 0xb6, 0xd0, 0x68,
                                  0x3e, 0x80, 0x2f, 0x0c, 0xa9, 0xfe, 0x64, 0x53, 0x69, 0x7a};

const uint8_t* Bytes(const PdfString* s) {
  return reinterpret_cast<const uint8_t*>(s->getCString());
}

// A 3-byte password is followed by the first 29 pad bytes, one of 32 or more gets none, and an
// empty one yields the pad alone.
void PadPassword(const uint8_t* pw, int32_t len, uint8_t out[32]) {
  if (len > 32) len = 32;
  if (len < 0) len = 0;
  if (len > 0) std::memcpy(out, pw, static_cast<size_t>(len));
  std::memcpy(out + len, kPasswordPad, static_cast<size_t>(32 - len));
}

// The revision 5 (SHA-256) or 6 (algorithm 2.B) hash.
bool AesHash(int32_t revision, const uint8_t* pw, int32_t pwLen, const uint8_t* salt,
             const uint8_t* udata, int32_t udataLen, uint8_t out[32]) {
  if (revision == 6) return PdfDecrypt::hash2B(pw, pwLen, salt, udata, udataLen, out);
  // Room for the longest input: CheckAesPassword caps the password at 127 bytes and passes 0 or 48
  // bytes of user data.
  uint8_t buf[127 + 8 + 48];
  std::memcpy(buf, pw, static_cast<size_t>(pwLen));
  std::memcpy(buf + pwLen, salt, 8);
  if (udataLen > 0) std::memcpy(buf + pwLen + 8, udata, static_cast<size_t>(udataLen));
  return PdfSha256(buf, pwLen + 8 + udataLen, out);
}

// Checks one password of revision 5 or 6 against O (owner) or U (user) and
// decrypts the file key from OE or UE.
bool CheckAesPassword(int32_t revision, const PdfString* pwStr, const PdfString* key,
                      const PdfString* enc, const PdfString* userKey, bool owner,
                      uint8_t* fileKey) {
  const uint8_t* pw = pwStr != nullptr ? Bytes(pwStr) : reinterpret_cast<const uint8_t*>("");
  int32_t pwLen = pwStr != nullptr ? pwStr->getLength() : 0;
  if (pwLen > 127) pwLen = 127;
  // key holds a 32-byte hash, then an 8-byte salt for the check at 32 and another for the file key
  // at 40, so it must have 48 bytes; enc must have 32.
  const uint8_t* k = Bytes(key);
  // Owner hashes also cover the 48 bytes of the user entry, so an owner entry matches only
  // together with its user entry.
  const uint8_t* udata = owner ? Bytes(userKey) : nullptr;
  int32_t udataLen = owner ? 48 : 0;
  uint8_t hash[32];
  if (!AesHash(revision, pw, pwLen, k + 32, udata, udataLen, hash)) return false;
  if (std::memcmp(hash, k, 32) != 0) return false;
  // The password is proven, so the second salt now yields the AES key that decrypts the file key.
  // The first hash cannot serve for this, as it stands in key itself.
  if (!AesHash(revision, pw, pwLen, k + 40, udata, udataLen, hash)) return false;
  uint8_t iv[16] = {0};
  PdfCipher aes;
  return aes.init(PdfCipher::kAes256Decrypt, hash, 32, iv) && aes.update(Bytes(enc), 32, fileKey);
}

}  // namespace

// K starts as the SHA-256 of password, salt and user data; each round then encrypts 64 repeats of
// password, K and user data and hashes the ciphertext into the next K. The result is the first 32
// bytes of the last K, whatever its length. User data may have at most 48 bytes, which is what the
// buffers allow for.
bool PdfDecrypt::hash2B(const uint8_t* password, int32_t passwordLength, const uint8_t* salt,
                        const uint8_t* userData, int32_t userDataLength, uint8_t out[32]) {
  if (passwordLength > 127) passwordLength = 127;
  uint8_t k[64];
  uint8_t first[127 + 8 + 48];
  std::memcpy(first, password, static_cast<size_t>(passwordLength));
  std::memcpy(first + passwordLength, salt, 8);
  if (userDataLength > 0) {
    std::memcpy(first + passwordLength + 8, userData, static_cast<size_t>(userDataLength));
  }
  if (!PdfSha256(first, passwordLength + 8 + userDataLength, k)) return false;
  int32_t kLen = 32;
  // K1 is (password, K, user data) 64 times: at most 64 * (127 + 64 + 48).
  static const int32_t kMaxK1 = 64 * (127 + 64 + 48);
  uint8_t* k1 = new uint8_t[kMaxK1];
  uint8_t* e = new uint8_t[kMaxK1];
  bool ok = true;
  for (int32_t round = 0;; ++round) {
    // With a 4-byte password, a 32-byte K and no user data, seq is 36 and n is 2304, or 144 AES
    // blocks.
    int32_t seq = passwordLength + kLen + userDataLength;
    for (int32_t i = 0; i < 64; ++i) {
      uint8_t* p = k1 + i * seq;
      std::memcpy(p, password, static_cast<size_t>(passwordLength));
      std::memcpy(p + passwordLength, k, static_cast<size_t>(kLen));
      if (userDataLength > 0) {
        std::memcpy(p + passwordLength + kLen, userData, static_cast<size_t>(userDataLength));
      }
    }
    int32_t n = 64 * seq;  // a multiple of 16: 64 * seq
    PdfCipher aes;
    // The first 16 bytes of K are the key and the next 16 the IV; K never has fewer than 32 bytes.
    if (!aes.init(PdfCipher::kAes128Encrypt, k, 16, k + 16) || !aes.update(k1, n, e)) {
      ok = false;
      break;
    }
    int sum = 0;
    // 256 leaves 1 when divided by 3, so the byte sum has the same remainder as the 16 bytes read
    // as one big-endian number: 1, 2 reads as 258 and sums to 3, and both leave 0.
    for (int i = 0; i < 16; ++i) sum += e[i];
    switch (sum % 3) {
      case 0: ok = PdfSha256(e, n, k), kLen = 32; break;
      case 1: ok = PdfSha384(e, n, k), kLen = 48; break;
      default: ok = PdfSha512(e, n, k), kLen = 64; break;
    }
    if (!ok) break;
    // At least 64 rounds run. Round 63 ends the loop if the last byte is at most 32, and each
    // further round raises that limit by one. At round 286 it reaches 255, which any byte meets,
    // so the loop must end.
    if (round >= 63 && e[n - 1] <= round - 31) break;
  }
  if (ok) std::memcpy(out, k, 32);
  delete[] k1;
  delete[] e;
  return ok;
}

// fileKey needs room for 16 bytes even when keyLength is smaller, because MD5 writes its whole
// digest there.
bool PdfDecrypt::makeFileKey2(int32_t encVersion, int32_t encRevision, int32_t keyLength,
                              const PdfString* ownerKey, const PdfString* userKey,
                              int32_t permissions, const PdfString* fileID,
                              const uint8_t* userPassword, int32_t userPasswordLength,
                              uint8_t* fileKey, bool encryptMetadata) {
  if (keyLength < 1 || keyLength > 16) keyLength = 16;
  int32_t idLen = fileID != nullptr ? fileID->getLength() : 0;
  int32_t n = 32 + 32 + 4 + idLen + 4;
  uint8_t* buf = new uint8_t[n];
  PadPassword(userPassword, userPasswordLength, buf);
  std::memcpy(buf + 32, Bytes(ownerKey), 32);
  // Low byte first: -4 is stored as fc ff ff ff.
  buf[64] = static_cast<uint8_t>(permissions);
  buf[65] = static_cast<uint8_t>(permissions >> 8);
  buf[66] = static_cast<uint8_t>(permissions >> 16);
  buf[67] = static_cast<uint8_t>(permissions >> 24);
  if (idLen > 0) std::memcpy(buf + 68, Bytes(fileID), static_cast<size_t>(idLen));
  int32_t len = 68 + idLen;
  if (!encryptMetadata) {
    std::memset(buf + len, 0xff, 4);
    len += 4;
  }
  bool ok = PdfMd5(buf, len, fileKey);
  if (ok && encRevision == 3) {
    // Only the first keyLength bytes enter each further digest, so a different keyLength gives a
    // different key, not just a shorter one.
    for (int i = 0; i < 50 && ok; ++i) ok = PdfMd5(fileKey, keyLength, fileKey);
  }
  bool match = false;
  if (ok && encRevision == 2) {
    uint8_t test[32];
    // The revision 2 user entry is the pad encrypted with the file key, so the right key brings
    // the pad back.
    match = PdfRc4(fileKey, keyLength, Bytes(userKey), 32, test) &&
            std::memcmp(test, kPasswordPad, 32) == 0;
  } else if (ok && encRevision == 3) {
    uint8_t test[32], tmpKey[16];
    std::memcpy(test, Bytes(userKey), 32);
    bool good = true;
    // Undoes twenty RC4 passes whose keys are the file key with each byte xored with 19 down to 0;
    // the last pass uses the key as it is.
    for (int i = 19; i >= 0 && good; --i) {
      for (int j = 0; j < keyLength; ++j) tmpKey[j] = static_cast<uint8_t>(fileKey[j] ^ i);
      good = PdfRc4(tmpKey, keyLength, test, 32, test);
    }
    std::memcpy(buf, kPasswordPad, 32);
    if (idLen > 0) std::memcpy(buf + 32, Bytes(fileID), static_cast<size_t>(idLen));
    uint8_t digest[16];
    // The digest has 16 bytes, so only the first half of the user entry is compared.
    match = good && PdfMd5(buf, 32 + idLen, digest) && std::memcmp(test, digest, 16) == 0;
  }
  delete[] buf;
  return match;
}

// The Latin-1 bytes of a UTF-8 password holding letters above U+007F (all
// at most U+00FF), or null when there is nothing to convert.
static PdfString* Latin1Of(const PdfString* pw) {
  if (pw == nullptr) return nullptr;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(pw->getCString());
  int32_t n = pw->getLength();
  std::string out;
  bool wide = false;
  for (int32_t i = 0; i < n; ++i) {
    if (p[i] < 0x80) {
      out += static_cast<char>(p[i]);
    } else if ((p[i] == 0xC2 || p[i] == 0xC3) && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
      // C3 A9 gives (3 << 6) | 0x29, which is E9.
      out += static_cast<char>(((p[i] & 0x03) << 6) | (p[i + 1] & 0x3F));
      ++i;
      wide = true;
    } else {
      return nullptr;
    }
  }
  // For plain ASCII the answer is null, as a second try would use the same bytes. The caller
  // deletes a non-null result.
  return wide ? new PdfString(out.data(), static_cast<int32_t>(out.size())) : nullptr;
}

bool PdfDecrypt::makeFileKey(int32_t encVersion, int32_t encRevision, int32_t keyLength,
                             const PdfString* ownerKey, const PdfString* userKey,
                             const PdfString* ownerEnc, const PdfString* userEnc,
                             int32_t permissions, const PdfString* fileID,
                             const PdfString* ownerPassword, const PdfString* userPassword,
                             uint8_t* fileKey, bool encryptMetadata, bool* ownerPasswordOk) {
  *ownerPasswordOk = false;
  if (encRevision == 5 || encRevision == 6) {
    if (ownerPasswordOk != nullptr && ownerPassword != nullptr &&
        CheckAesPassword(encRevision, ownerPassword, ownerKey, ownerEnc, userKey, true, fileKey)) {
      *ownerPasswordOk = true;
      return true;
    }
    // No user password counts as the empty one, as for the older revisions.
    return CheckAesPassword(encRevision, userPassword, userKey, userEnc, userKey, false, fileKey);
  }
  if (encRevision != 2 && encRevision != 3) return false;
  if (makeRc4FileKey(encVersion, encRevision, keyLength, ownerKey, userKey, permissions, fileID,
                     ownerPassword, userPassword, fileKey, encryptMetadata, ownerPasswordOk)) {
    return true;
  }
  // Passwords of these revisions are single bytes (PDFDocEncoding, Latin-1
  // for the letters of Western languages); one typed as UTF-8 is tried again
  // in those bytes.
  PdfString* owner = Latin1Of(ownerPassword);
  PdfString* user = Latin1Of(userPassword);
  // One converted password is enough for the second try; the other then goes in unchanged.
  bool ok = (owner != nullptr || user != nullptr) &&
            makeRc4FileKey(encVersion, encRevision, keyLength, ownerKey, userKey, permissions,
                           fileID, owner != nullptr ? owner : ownerPassword,
                           user != nullptr ? user : userPassword, fileKey, encryptMetadata,
                           ownerPasswordOk);
  delete owner;
  delete user;
  return ok;
}

// The digest of the padded owner password is an RC4 key that decrypts the owner entry into the
// padded user password, from which makeFileKey2 goes on as if the user had typed it.
bool PdfDecrypt::makeRc4FileKey(int32_t encVersion, int32_t encRevision, int32_t keyLength,
                                const PdfString* ownerKey, const PdfString* userKey,
                                int32_t permissions, const PdfString* fileID,
                                const PdfString* ownerPassword, const PdfString* userPassword,
                                uint8_t* fileKey, bool encryptMetadata, bool* ownerPasswordOk) {
  if (keyLength < 1 || keyLength > 16) keyLength = 16;
  if (ownerPassword != nullptr) {
    uint8_t padded[32], key[16];
    PadPassword(Bytes(ownerPassword), ownerPassword->getLength(), padded);
    bool good = PdfMd5(padded, 32, key);
    if (encRevision == 3) {
      for (int i = 0; i < 50 && good; ++i) good = PdfMd5(key, keyLength, key);
    }
    uint8_t user[32];
    if (good && encRevision == 2) {
      good = PdfRc4(key, keyLength, Bytes(ownerKey), 32, user);
    } else if (good) {
      std::memcpy(user, Bytes(ownerKey), 32);
      uint8_t tmpKey[16];
      for (int i = 19; i >= 0 && good; --i) {
        for (int j = 0; j < keyLength; ++j) tmpKey[j] = static_cast<uint8_t>(key[j] ^ i);
        good = PdfRc4(tmpKey, keyLength, user, 32, user);
      }
    }
    // user is already padded, so its full 32 bytes are passed and no pad is added. The owner
    // password has no check of its own: a wrong one decrypts to a wrong user password,
    // makeFileKey2 refuses it, and the user password is tried next.
    if (good && makeFileKey2(encVersion, encRevision, keyLength, ownerKey, userKey, permissions,
                             fileID, user, 32, fileKey, encryptMetadata)) {
      *ownerPasswordOk = true;
      return true;
    }
  }
  // A null user password goes on with length 0 and becomes the pad alone, the same as an empty
  // one.
  const uint8_t* up = userPassword != nullptr ? Bytes(userPassword) : nullptr;
  int32_t upLen = userPassword != nullptr ? userPassword->getLength() : 0;
  return makeFileKey2(encVersion, encRevision, keyLength, ownerKey, userKey, permissions, fileID,
                      up, upLen, fileKey, encryptMetadata);
}

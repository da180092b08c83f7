// Password checks and file keys of the standard security handler
// (ISO 32000-1 7.6.3 algorithms 2 to 7, the AES-256 revisions 5 and 6).
#pragma once

#include <cstdint>

class PdfString;

struct PdfDecrypt {
  // Tries the owner password first (ownerPasswordOk then set), then the user
  // password; an absent password counts as the empty one. fileKey receives
  // 16 bytes (revisions 2 and 3; keyLength of them are used) or 32 (5, 6).
  static bool makeFileKey(int32_t encVersion, int32_t encRevision, int32_t keyLength,
                          const PdfString* ownerKey, const PdfString* userKey,
                          const PdfString* ownerEnc, const PdfString* userEnc, int32_t permissions,
                          const PdfString* fileID, const PdfString* ownerPassword,
                          const PdfString* userPassword, uint8_t* fileKey, bool encryptMetadata,
                          bool* ownerPasswordOk);
  // Algorithm 2 with the check of algorithm 4 (R2) or 5 (R3): true when the
  // user password matches U; the key is left in fileKey either way.
  static bool makeFileKey2(int32_t encVersion, int32_t encRevision, int32_t keyLength,
                           const PdfString* ownerKey, const PdfString* userKey,
                           int32_t permissions, const PdfString* fileID, const uint8_t* userPassword,
                           int32_t userPasswordLength, uint8_t* fileKey, bool encryptMetadata);
  // The owner then the user password of revisions 2 and 3 as given.
  static bool makeRc4FileKey(int32_t encVersion, int32_t encRevision, int32_t keyLength,
                             const PdfString* ownerKey, const PdfString* userKey,
                             int32_t permissions, const PdfString* fileID,
                             const PdfString* ownerPassword, const PdfString* userPassword,
                             uint8_t* fileKey, bool encryptMetadata, bool* ownerPasswordOk);
  // The hash of revision 6 (ISO 32000-2 algorithm 2.B) into 32 bytes.
  static bool hash2B(const uint8_t* password, int32_t passwordLength, const uint8_t* salt,
                     const uint8_t* userData, int32_t userDataLength, uint8_t out[32]);
};

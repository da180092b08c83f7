// The decryption stream of an encrypted document: placed under the decode
// filters of every stream and used for every string.
#pragma once

#include <cstdint>

#include "pdf/parse/PdfParser.h"

class PdfStream;

class PdfDecryptStream {
 public:
  // A decryption stream over str (taken over on success) with the object key
  // of (objNum, objGen); null when it cannot be made. The ciphers are not
  // part of this build yet, so every call answers null and encrypted strings
  // and streams read as errors.
  static PdfStream* create(PdfStream* str, const uint8_t* fileKey, PdfCryptAlgorithm algorithm,
                           int32_t keyLength, int32_t objNum, int32_t objGen);
};

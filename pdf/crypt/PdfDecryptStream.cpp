#include "pdf/crypt/PdfDecryptStream.h"

PdfStream* PdfDecryptStream::create(PdfStream* str, const uint8_t* fileKey,
                                    PdfCryptAlgorithm algorithm, int32_t keyLength,
                                    int32_t objNum, int32_t objGen) {
  return nullptr;
}

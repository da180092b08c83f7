// The decryption stream of an encrypted document: placed under the decode
// filters of every stream and used for every string. RC4 and AES-CBC (the
// first 16 bytes are the initialisation vector; the last block's padding is
// removed). Data are decrypted in runs of up to 4 KiB.
#pragma once

#include <cstdint>

#include "pdf/crypt/PdfCrypto.h"
#include "pdf/parse/PdfParser.h"
#include "pdf/stream/PdfStream.h"

class PdfDecryptStream : public PdfFilterStream {
 public:
  // Takes over str; the object key of (objNum, objGen) is derived from the
  // file key.
  PdfDecryptStream(PdfStream* str, const uint8_t* fileKey, PdfCryptAlgorithm algorithm,
                   int32_t keyLength, int32_t objNum, int32_t objGen);
  // A new decryption stream, or null (str then stays the caller's).
  static PdfStream* create(PdfStream* str, const uint8_t* fileKey, PdfCryptAlgorithm algorithm,
                           int32_t keyLength, int32_t objNum, int32_t objGen);

  PdfStreamKind getKind() override { return strOther; }
  void reset() override;
  int getChar() override {
    if (outPos >= outEnd && !fill()) return -1;
    ++byteCount;
    return outBuf[outPos++];
  }
  int lookChar() override { return (outPos >= outEnd && !fill()) ? -1 : outBuf[outPos]; }
  int64_t getPos() override { return byteCount; }
  int getBlock(char* buf, int n) override;
  bool isBinary(bool last = true) override { return str->isBinary(last); }
  PdfStream* getUndecodedStream() override { return this; }
  const uint8_t* getObjectKey(int32_t* len) const {
    *len = keyLength;
    return objKey;
  }

 private:
  bool fill();

  PdfCryptAlgorithm algorithm;
  int32_t keyLength;
  uint8_t objKey[32];
  int64_t byteCount;
  PdfCipher cipher;
  bool cipherOk;
  bool eof;
  // AES: raw bytes held back until it is known whether they end the data.
  uint8_t held[16];
  int32_t heldLen;
  uint8_t inBuf[4096];
  uint8_t outBuf[4096 + 16];
  int32_t outPos;
  int32_t outEnd;
};

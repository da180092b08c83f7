#include "pdf/crypt/PdfDecryptStream.h"

#include <cstring>

#include "pdf/base/PdfFoundation.h"

PdfDecryptStream::PdfDecryptStream(PdfStream* strA, const uint8_t* fileKey,
                                   PdfCryptAlgorithm algorithmA, int32_t keyLengthA,
                                   int32_t objNum, int32_t objGen)
    : PdfFilterStream(strA),
      algorithm(algorithmA),
      keyLength(0),
      byteCount(0),
      cipherOk(false),
      eof(true),
      heldLen(0),
      outPos(0),
      outEnd(0) {
  std::memset(objKey, 0, sizeof(objKey));
  if (keyLengthA < 0) keyLengthA = 0;
  if (algorithm == cryptRC4 || algorithm == cryptAES) {
    if (keyLengthA > 16) keyLengthA = 16;
    uint8_t buf[16 + 9];
    std::memcpy(buf, fileKey, static_cast<size_t>(keyLengthA));
    int32_t n = keyLengthA;
    buf[n++] = static_cast<uint8_t>(objNum);
    buf[n++] = static_cast<uint8_t>(objNum >> 8);
    buf[n++] = static_cast<uint8_t>(objNum >> 16);
    buf[n++] = static_cast<uint8_t>(objGen);
    buf[n++] = static_cast<uint8_t>(objGen >> 8);
    if (algorithm == cryptAES) {
      std::memcpy(buf + n, "sAlT", 4);
      n += 4;
    }
    uint8_t digest[16];
    if (PdfMd5(buf, n, digest)) {
      keyLength = keyLengthA + 5 < 16 ? keyLengthA + 5 : 16;
      std::memcpy(objKey, digest, static_cast<size_t>(keyLength));
    }
  } else if (algorithm == cryptAES256) {
    keyLength = 32;
    std::memcpy(objKey, fileKey, 32);
  }
}

PdfStream* PdfDecryptStream::create(PdfStream* str, const uint8_t* fileKey,
                                    PdfCryptAlgorithm algorithm, int32_t keyLength,
                                    int32_t objNum, int32_t objGen) {
  PdfDecryptStream* s = new PdfDecryptStream(str, fileKey, algorithm, keyLength, objNum, objGen);
  return s;
}

void PdfDecryptStream::reset() {
  str->reset();
  byteCount = 0;
  outPos = outEnd = 0;
  heldLen = 0;
  eof = false;
  cipherOk = false;
  if (keyLength == 0) {
    eof = true;
    return;
  }
  if (algorithm == cryptRC4) {
    cipherOk = cipher.init(PdfCipher::kRc4, objKey, keyLength, nullptr);
  } else {
    uint8_t iv[16];
    if (str->getBlock(reinterpret_cast<char*>(iv), 16) != 16) {
      eof = true;
      return;
    }
    cipherOk = cipher.init(algorithm == cryptAES ? PdfCipher::kAes128Decrypt
                                                 : PdfCipher::kAes256Decrypt,
                           objKey, keyLength, iv);
  }
  if (!cipherOk) eof = true;
}

bool PdfDecryptStream::fill() {
  outPos = outEnd = 0;
  if (eof) return false;
  if (algorithm == cryptRC4) {
    int n = str->getBlock(reinterpret_cast<char*>(inBuf), sizeof(inBuf));
    if (n <= 0 || !cipher.update(inBuf, n, outBuf)) {
      eof = true;
      return false;
    }
    outEnd = n;
    return true;
  }
  // AES: decrypt every complete block but the last one read, which is held
  // back until the data are known to go on (the final block loses its
  // padding; a partial block at the end is dropped).
  for (;;) {
    std::memcpy(inBuf, held, static_cast<size_t>(heldLen));
    int n = str->getBlock(reinterpret_cast<char*>(inBuf + heldLen),
                          static_cast<int>(sizeof(inBuf)) - heldLen);
    if (n < 0) n = 0;
    int32_t total = heldLen + n;
    bool atEnd = n == 0 || str->lookChar() == -1;
    int32_t whole = total / 16 * 16;
    if (!atEnd && whole == total) whole -= 16;
    if (!cipher.update(inBuf, whole, outBuf)) {
      eof = true;
      return false;
    }
    heldLen = atEnd ? 0 : total - whole;
    std::memcpy(held, inBuf + whole, static_cast<size_t>(heldLen));
    outEnd = whole;
    if (atEnd) {
      eof = true;
      if (whole >= 16) {
        int last = outBuf[whole - 1];
        int drop;
        if (algorithm == cryptAES) {
          drop = last <= 15 ? last : 16;
        } else {
          drop = (last >= 1 && last <= 15) ? last : 16;
        }
        outEnd = whole - drop;
      }
    }
    if (outEnd > 0) return true;
    if (eof) return false;
  }
}

int PdfDecryptStream::getBlock(char* buf, int n) {
  int got = 0;
  while (got < n) {
    if (outPos >= outEnd && !fill()) break;
    int take = outEnd - outPos;
    if (take > n - got) take = n - got;
    if (buf != nullptr) std::memcpy(buf + got, outBuf + outPos, static_cast<size_t>(take));
    outPos += take;
    got += take;
  }
  byteCount += got;
  return got;
}

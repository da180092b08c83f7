/*
 * Turns predicted rows back into plain bytes, pulling input from owner->getRawChar().
 * getNextLine() rebuilds one row in predLine on top of the row before it, which serves as the row
 * above, and the read calls hand it out through predIdx. When predIdx equals rowBytes no decoded
 * byte is left and the next read must fetch a row.
 */
#include "pdf/stream/PdfPredictor.h"

#include <cstdlib>
#include <cstring>

#include "pdf/base/PdfFoundation.h"
#include "pdf/stream/PdfStream.h"

PdfPredictor::PdfPredictor(PdfStream* ownerA, int32_t predictorA, int32_t widthA, int32_t nCompsA,
                           int32_t nBitsA)
    : owner(ownerA),
      predictor(predictorA),
      width(widthA),
      nComps(nCompsA),
      nBits(nBitsA),
      nVals(0),
      pixBytes(0),
      rowBytes(0),
      predLine(nullptr),
      predIdx(0),
      ok(false) {
  // The bounds keep nVals and the bit count within 32 bits and hold a pixel to at most 32 * 16 / 8
  // = 64 bytes, which the size of upLeftBuf relies on.
  if (width < 1 || nComps < 1 || nComps > 32 || nBits < 1 || nBits > 16 ||
      width >= 2147483647 / nComps) {
    return;
  }
  nVals = width * nComps;
  if (nVals >= 2147483640 / nBits) return;
  pixBytes = (nComps * nBits + 7) >> 3;
  // The extra pixBytes in front stay zero and act as the pixel left of the first: 10 pixels of 3
  // components at 8 bits give 30 + 3 = 33.
  int64_t rb = ((static_cast<int64_t>(nVals) * nBits + 7) >> 3) + pixBytes;
  if (rb > 0x7FFFFFF0) return;
  rowBytes = static_cast<int32_t>(rb);
  predLine = static_cast<uint8_t*>(PdfMem::alloc(rowBytes));
  if (predLine == nullptr) {
    PdfSetError(-1);
    return;
  }
  std::memset(predLine, 0, static_cast<size_t>(rowBytes));
  predIdx = rowBytes;
  ok = true;
}

void PdfPredictor::reset() {
  if (predLine == nullptr) return;
  std::memset(predLine, 0, static_cast<size_t>(rowBytes));
  predIdx = rowBytes;
}

PdfPredictor::~PdfPredictor() { PdfMem::free(predLine); }

int PdfPredictor::lookChar() {
  if (predIdx >= rowBytes && !getNextLine()) return -1;
  return predLine[predIdx];
}

int PdfPredictor::getChar() {
  if (predIdx >= rowBytes && !getNextLine()) return -1;
  return predLine[predIdx++];
}

int PdfPredictor::getBlock(char* buf, int n) {
  int got = 0;
  while (got < n) {
    if (predIdx >= rowBytes && !getNextLine()) break;
    int take = rowBytes - predIdx;
    if (take > n - got) take = n - got;
    if (buf != nullptr) std::memcpy(buf + got, predLine + predIdx, static_cast<size_t>(take));
    predIdx += take;
    got += take;
  }
  return got;
}

bool PdfPredictor::getNextLine() {
  int curPred;
  if (predictor >= 10) {
    int tag = owner->getRawChar();
    if (tag == -1) return false;
    // Each row picks its own filter by this tag, so tag 4 selects case 14 whatever PNG predictor
    // was declared.
    curPred = tag + 10;
  } else {
    curPred = predictor;
  }
  uint8_t upLeftBuf[65];
  std::memset(upLeftBuf, 0, sizeof(upLeftBuf));
  for (int32_t i = pixBytes; i < rowBytes; ++i) {
    // upLeftBuf keeps old bytes of the row above, since predLine[i] is overwritten below; entry
    // pixBytes is the one a pixel back.
    for (int32_t j = pixBytes; j > 0; --j) upLeftBuf[j] = upLeftBuf[j - 1];
    upLeftBuf[0] = predLine[i];
    int c = owner->getRawChar();
    if (c == -1) {
      if (i == pixBytes) return false;
      // A PNG row cut short is still served; its tail keeps the bytes of the row above.
      break;
    }
    int left = predLine[i - pixBytes];
    int up = predLine[i];
    int upLeft = upLeftBuf[pixBytes];
    switch (curPred) {
      case 11:
        predLine[i] = static_cast<uint8_t>(left + c);
        break;
      case 12:
        predLine[i] = static_cast<uint8_t>(up + c);
        break;
      case 13:
        predLine[i] = static_cast<uint8_t>(((left + up) >> 1) + c);
        break;
      case 14: {
        // With left 10, up 20 and upLeft 12, p is 18 and the distances are 8, 2 and 6, so up wins;
        // ties favour left, then up.
        int p = left + up - upLeft;
        int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
        int pred = (pa <= pb && pa <= pc) ? left : (pb <= pc ? up : upLeft);
        predLine[i] = static_cast<uint8_t>(pred + c);
        break;
      }
      default:
        predLine[i] = static_cast<uint8_t>(c);
        break;
    }
  }
  if (predictor == 2) {
    if (nBits == 8) {
      for (int32_t i = pixBytes + nComps; i < rowBytes; ++i) {
        predLine[i] = static_cast<uint8_t>(predLine[i] + predLine[i - nComps]);
      }
    } else if (nBits == 16) {
      for (int32_t i = pixBytes + 2 * nComps; i + 1 < rowBytes; i += 2) {
        // Samples are added as big-endian pairs so that a carry crosses the bytes: 0x01FF + 0x0001
        // gives 0x0200.
        int sum = ((predLine[i] << 8) | predLine[i + 1]) +
                  ((predLine[i - 2 * nComps] << 8) | predLine[i + 1 - 2 * nComps]);
        predLine[i] = static_cast<uint8_t>(sum >> 8);
        predLine[i + 1] = static_cast<uint8_t>(sum);
      }
    } else {
      // Unpack samples most significant bit first, add, pack back.
      uint32_t mask = (1u << nBits) - 1;
      uint32_t inBuf = 0, outBuf = 0;
      int inBits = 0, outBits = 0;
      int32_t j = pixBytes, k = pixBytes;
      uint32_t prev[32] = {0};
      for (int32_t i = 0; i < width; ++i) {
        for (int32_t kk = 0; kk < nComps; ++kk) {
          while (inBits < nBits) {
            inBuf = (inBuf << 8) | (predLine[j++] & 0xff);
            inBits += 8;
          }
          // Four-bit samples 1, 2, 3, 4 of one component (0x12 0x34) sum to 1, 3, 6, 10 and are
          // packed as 0x13 0x6A.
          prev[kk] = (prev[kk] + (inBuf >> (inBits - nBits))) & mask;
          inBits -= nBits;
          outBuf = (outBuf << nBits) | prev[kk];
          outBits += nBits;
          if (outBits >= 8) {
            predLine[k++] = static_cast<uint8_t>(outBuf >> (outBits - 8));
            outBits -= 8;
          }
        }
      }
      if (outBits > 0 && k < rowBytes) {
        predLine[k] = static_cast<uint8_t>((outBuf << (8 - outBits)) +
                                           (inBuf & ((1u << (8 - outBits)) - 1)));
      }
    }
  }
  predIdx = pixBytes;
  return true;
}

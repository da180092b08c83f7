/*
 * Turns the bytes of a decoded stream into rows of one byte per sample, reusing a single line
 * buffer. The constructor checks the geometry and sizes the buffer, getLine fills it from the
 * current stream position, and the next getLine overwrites the row returned before.
 */
#include "pdf/stream/PdfImageStream.h"

#include <cstring>

#include "pdf/base/PdfFoundation.h"
#include "pdf/stream/PdfStream.h"

PdfImageStream::PdfImageStream(PdfStream* strA, int32_t widthA, int32_t nCompsA, int32_t nBitsA)
    : str(strA), width(widthA), nComps(nCompsA), nBits(nBitsA) {
  int64_t vals = int64_t(width) * nComps;
  if (width < 1 || nComps < 1 || nBits < 1 || nBits > 16 || vals > 0x7FFFFFFF ||
      vals * nBits / 8 > 0x7FFFFFF0) {
    PdfSetError(-1);
    return;
  }
  nVals = int32_t(vals);
  // A row is rounded up to whole bytes: 5 samples of 4 bits are 20 bits and take 3 bytes.
  rowBytes = int32_t((vals * nBits + 7) / 8);
  // The 1-bit unpacker writes 8 samples at a time, so a row of 10 samples needs room for 16.
  int64_t alloc = nBits == 1 ? (vals + 7) & ~int64_t(7) : vals;
  // 16-bit rows are read raw into the second half before unpacking.
  if (nBits == 16) alloc = vals * 2;
  line = static_cast<uint8_t*>(PdfMem::alloc(alloc));
  if (line == nullptr) {
    PdfSetError(-1);
    return;
  }
  std::memset(line, 0, size_t(alloc));
}

PdfImageStream::~PdfImageStream() {
  PdfMem::free(line);
  delete owned;
}

void PdfImageStream::reset() { str->reset(); }

void PdfImageStream::close() { str->close(); }

uint8_t* PdfImageStream::getLine(int32_t polarity, int32_t oneValue) {
  if (line == nullptr) return nullptr;
  if (nBits == 8) {
    int got = str->getBlock(reinterpret_cast<char*>(line), nVals);
    if (got < nVals) std::memset(line + (got > 0 ? got : 0), 0, size_t(nVals - (got > 0 ? got : 0)));
  } else if (nBits == 16) {
    int got = str->getBlock(reinterpret_cast<char*>(line), rowBytes);
    if (got < 0) got = 0;
    if (got < rowBytes) std::memset(line + got, 0, size_t(rowBytes - got));
    // Packs the high bytes forward in place; 2 * i is never behind i, so no byte is overwritten
    // before it is read.
    for (int32_t i = 0; i < nVals; ++i) line[i] = line[2 * i];
  } else if (nBits == 1) {
    uint8_t on = static_cast<uint8_t>(oneValue);
    int prev = -1;
    for (int32_t i = 0; i < nVals; i += 8) {
      int c = str->getChar();
      uint8_t* p = line + i;
      // Equal neighbouring bytes unpack alike, so the last 8 samples are copied; i > 0 keeps an
      // end of data at the first byte from matching the initial -1.
      if (c == prev && i > 0) {
        std::memcpy(p, p - 8, 8);
        continue;
      }
      prev = c;
      for (int b = 0; b < 8; ++b) {
        int bit = ((c & 0xFF) >> (7 - b)) & 1;
        p[b] = polarity < 0 ? uint8_t(bit) : (bit == polarity ? 0 : on);
      }
    }
  } else {
    uint32_t buf = 0;
    // Starting from 0 on each call drops the padding bits of the previous row.
    int bits = 0;
    uint32_t mask = (1u << nBits) - 1;
    for (int32_t i = 0; i < nVals; ++i) {
      if (bits < nBits) {
        buf = (buf << 8) | uint32_t(str->getChar() & 0xFF);
        bits += 8;
      }
      line[i] = uint8_t((buf >> (bits - nBits)) & mask);
      bits -= nBits;
    }
  }
  return line;
}

PdfImageStream* PdfImageStream::copy() {
  PdfStream* s = str->copy();
  if (s == nullptr) return nullptr;
  PdfImageStream* r = new PdfImageStream(s, width, nComps, nBits);
  if (r == nullptr || !r->isOk()) {
    delete r;
    // r does not own s yet, so both are deleted.
    delete s;
    return nullptr;
  }
  r->owned = s;
  return r;
}

bool PdfImageStream::skipRows(int32_t row) {
  if (str->getKind() == strFile) return str->skipRows(row, rowBytes);
  return str->seekRow(row);
}

/*
 * Expands LZW data one code at a time. processNextCode reads a code, rebuilds its string in seqBuf
 * and usually adds a table entry; the raw readers hand out seqBuf until seqIndex reaches
 * seqLength, then ask for the next code. When there is a predictor, built over this same stream,
 * the public readers go through it instead.
 */
#include "pdf/stream/PdfLZWStream.h"

#include <cstring>

#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"
#include "pdf/stream/PdfPredictor.h"

PdfLZWStream::PdfLZWStream(PdfStream* strA, int32_t predictor, int32_t columns, int32_t colors,
                           int32_t bits, int32_t earlyA)
    : PdfFilterStream(strA), pred(nullptr), early(earlyA), eof(false), inputBuf(0), inputBits(0) {
  if (predictor != 1) {
    pred = new PdfPredictor(this, predictor, columns, colors, bits);
    // A predictor that rejects its parameters is dropped, and the data are delivered unpredicted.
    if (pred != nullptr && !pred->isOk()) {
      delete pred;
      pred = nullptr;
    }
  }
  for (int i = 0; i < 256; ++i) {
    table[i].length = 1;
    table[i].head = i;
    table[i].tail = static_cast<uint8_t>(i);
  }
  table[256].length = table[257].length = 1;
  clearTable();
  prevCode = 0;
  newChar = 0;
}

PdfLZWStream::~PdfLZWStream() { delete pred; }

// Old entries stay in the table; lowering nextCode puts them out of reach. Unread input bits are
// kept, as the next code follows directly.
void PdfLZWStream::clearTable() {
  nextCode = 258;
  nextBits = 9;
  seqIndex = seqLength = 0;
  first = true;
}

void PdfLZWStream::reset() {
  str->reset();
  if (pred != nullptr) pred->reset();
  eof = false;
  inputBits = 0;
  inputBuf = 0;
  clearTable();
}

int PdfLZWStream::getCode() {
  while (inputBits < nextBits) {
    int c = str->getChar();
    if (c == -1) return -1;
    inputBuf = (inputBuf << 8) | static_cast<uint32_t>(c & 0xff);
    inputBits += 8;
  }
  // The unread bits are the low inputBits of inputBuf. Bytes 0x80 0x0B at width 9 give 0x800B >> 7
  // = 256 and leave 7 bits.
  int code = static_cast<int>((inputBuf >> (inputBits - nextBits)) & ((1u << nextBits) - 1));
  inputBits -= nextBits;
  return code;
}

bool PdfLZWStream::processNextCode() {
  if (eof) return false;
  for (;;) {
    int code = getCode();
    if (code == -1 || code == 257) {
      eof = true;
      return false;
    }
    if (code == 256) {
      clearTable();
      continue;
    }
    if (nextCode >= 4097) clearTable();
    if (code < 256) {
      seqBuf[0] = static_cast<uint8_t>(code);
      seqLength = 1;
    } else if (code < nextCode) {
      // Filled from the back, since each entry knows its last byte and the code of the rest.
      seqLength = table[code].length;
      int j = code;
      for (int i = seqLength - 1; i > 0; --i) {
        seqBuf[i] = table[j].tail;
        j = table[j].head;
      }
      seqBuf[0] = static_cast<uint8_t>(j);
    } else if (code == nextCode) {
      // The code about to be defined: the previous string, still in seqBuf, plus its own first
      // byte. After 65, code 258 gives 65 65.
      seqBuf[seqLength] = static_cast<uint8_t>(newChar);
      ++seqLength;
    } else {
      eof = true;
      return false;
    }
    newChar = seqBuf[0];
    // The first code after a clear has no previous string to extend.
    if (first) {
      first = false;
    } else if (nextCode < 4097) {
      table[nextCode].length = table[prevCode].length + 1;
      table[nextCode].head = prevCode;
      table[nextCode].tail = static_cast<uint8_t>(newChar);
      ++nextCode;
      // With early 1 the width becomes 10 once nextCode is 511, with early 0 at 512.
      if (nextCode + early == 512) nextBits = 10;
      else if (nextCode + early == 1024) nextBits = 11;
      else if (nextCode + early == 2048) nextBits = 12;
    }
    prevCode = code;
    seqIndex = 0;
    return true;
  }
}

int PdfLZWStream::getRawChar() {
  if (seqIndex >= seqLength && !processNextCode()) return -1;
  return seqBuf[seqIndex++];
}

int PdfLZWStream::getChar() {
  if (pred != nullptr) return pred->getChar();
  return getRawChar();
}

int PdfLZWStream::lookChar() {
  if (pred != nullptr) return pred->lookChar();
  if (seqIndex >= seqLength && !processNextCode()) return -1;
  return seqBuf[seqIndex];
}

// Returns fewer than n bytes only when the data end; a null buf skips them.
int PdfLZWStream::getRawBlock(char* buf, int n) {
  int got = 0;
  while (got < n) {
    if (seqIndex >= seqLength && !processNextCode()) break;
    int take = seqLength - seqIndex;
    if (take > n - got) take = n - got;
    if (buf != nullptr) std::memcpy(buf + got, seqBuf + seqIndex, static_cast<size_t>(take));
    seqIndex += take;
    got += take;
  }
  return got;
}

int PdfLZWStream::getBlock(char* buf, int n) {
  if (pred != nullptr) return pred->getBlock(buf, n);
  return getRawBlock(buf, n);
}

PdfString* PdfLZWStream::getPSFilter(int psLevel, const char* indent) {
  if (psLevel < 2 || pred != nullptr) return nullptr;
  PdfString* s = str->getPSFilter(psLevel, indent);
  if (s == nullptr) return nullptr;
  s->append(indent)->append("<< ");
  // The filter's default is 1, so only 0 is written out.
  if (!early) s->append("/EarlyChange 0 ");
  s->append(">> /LZWDecode filter\n");
  return s;
}

/*
 * Serves reads from a window of a memory buffer: start and length bound it, bufPtr walks it and
 * bufEnd stops it. Positions count from buf itself, not from the window. Copies and sub-streams
 * share the buffer, so it must outlive them.
 */
#include "pdf/stream/PdfMemStream.h"

#include <cstring>

PdfMemStream::PdfMemStream(const char* bufA, int64_t startA, int64_t lengthA, PdfObject* dictObj)
    : PdfBaseStream(dictObj, lengthA < 0 ? 0 : lengthA),
      buf(bufA),
      start(startA < 0 ? 0 : startA),
      needFree(false) {
  bufEnd = buf + start + length;
  bufPtr = buf + start;
}

PdfMemStream::~PdfMemStream() {
  if (needFree && !isCopy) PdfMem::free(const_cast<char*>(buf));
}

void PdfMemStream::close() {
  if (isCopy) {
    buf = bufPtr = bufEnd = nullptr;
    start = length = 0;
  }
}

void PdfMemStream::setPos(int64_t pos, int dir) {
  // With start 100 and length 50, pos 20 and dir -1 give 130; the clamps then hold p within
  // 100..150.
  int64_t p = dir >= 0 ? pos : start + length - pos;
  if (p < start) p = start;
  if (p > start + length) p = start + length;
  bufPtr = buf + p;
}

int PdfMemStream::getBlock(char* out, int n) {
  if (n <= 0) return 0;
  int64_t left = bufEnd - bufPtr;
  int take = left < n ? static_cast<int>(left) : n;
  if (out != nullptr && take > 0) std::memcpy(out, bufPtr, static_cast<size_t>(take));
  bufPtr += take;
  return take;
}

PdfStream* PdfMemStream::copy() {
  if (buf == nullptr) return nullptr;
  PdfMemStream* s = new PdfMemStream(buf, start, length, nullptr);
  if (s == nullptr) return nullptr;
  s->isCopy = 1;
  s->scaleNum = scaleNum;
  return s;
}

PdfBaseStream* PdfMemStream::makeSubStream(int64_t startA, bool limited, int64_t lengthA,
                                           PdfObject* dictObj) {
  int64_t end = start + length;
  if (startA < 0) startA = 0;
  if (startA > end) startA = end;
  int64_t n = limited ? lengthA : end - startA;
  if (n < 0) n = 0;
  // A start of 120 in a window ending at 150 leaves 30 bytes, so a request for 60 shrinks to 30.
  if (startA + n > end) n = end - startA;
  PdfMemStream* s = new PdfMemStream(buf, startA, n, dictObj);
  if (s == nullptr && dictObj != nullptr) dictObj->free();
  return s;
}

void PdfMemStream::moveStart(int64_t delta) {
  if (delta > length) delta = length;
  // start + length keeps its value here, so bufEnd needs no update.
  start += delta;
  length -= delta;
  bufPtr = buf + start;
}

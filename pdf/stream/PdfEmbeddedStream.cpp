#include "pdf/stream/PdfEmbeddedStream.h"

PdfEmbeddedStream::PdfEmbeddedStream(PdfStream* strA, PdfObject* dictObj, bool limitedA,
                                     int64_t lengthA)
    : PdfBaseStream(dictObj, lengthA < 0 ? 0 : lengthA), str(strA), limited(limitedA) {}

int PdfEmbeddedStream::getChar() {
  if (limited) {
    if (length <= 0) return -1;
    --length;
  }
  return str->getChar();
}

int PdfEmbeddedStream::lookChar() {
  if (limited && length <= 0) return -1;
  return str->lookChar();
}

int PdfEmbeddedStream::getBlock(char* out, int n) {
  if (n <= 0) return 0;
  if (limited && length < n) n = static_cast<int>(length);
  if (n <= 0) return 0;
  int got = str->getBlock(out, n);
  if (got < 0) got = 0;
  if (limited) length -= got;
  return got;
}

PdfBaseStream* PdfEmbeddedStream::makeSubStream(int64_t start, bool limitedA, int64_t lengthA,
                                                PdfObject* dictObj) {
  if (dictObj != nullptr) dictObj->free();
  return nullptr;
}

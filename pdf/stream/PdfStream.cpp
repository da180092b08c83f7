/*
 * Gives streams their default behaviour and ties decoders into a chain. A filter forwards close(),
 * getPos(), the dictionary and unfiltered reads to str, hop by hop, until a base stream answers
 * them. Deleting the top filter deletes the chain below it. Defaults that cannot do a job answer
 * null, false or -1, so a decoder overrides what it supports.
 */
#include "pdf/stream/PdfStream.h"

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"

PdfStream::PdfStream() : scaleNum(8), isCopy(0), refCount(1), ok(1) {}

PdfStream::~PdfStream() = default;

void PdfStream::close() {}

int PdfStream::getRawChar() { return -1; }

char* PdfStream::getLine(char* buf, int size) {
  if (lookChar() == -1 || size < 1) return nullptr;
  int i = 0;
  // One byte is kept for the NUL. With size 5, a line "abcdefg" comes back as "abcd" and then, on
  // the next call, "efg".
  while (i < size - 1) {
    int c = getChar();
    if (c == -1 || c == '\n') break;
    if (c == '\r') {
      if (lookChar() == '\n') getChar();
      break;
    }
    buf[i++] = static_cast<char>(c);
  }
  buf[i] = 0;
  return buf;
}

PdfString* PdfStream::getPSFilter(int psLevel, const char* indent) {
  PdfString* s = new PdfString();
  if (s == nullptr) PdfSetError(-1);
  return s;
}

bool PdfStream::isEncoder() { return false; }

void PdfStream::getImageParams(int32_t* bitsPerComponent, int32_t* csMode) {}

PdfStream* PdfStream::getNextStream() { return nullptr; }

PdfStream* PdfStream::copy() { return nullptr; }

// Nothing is moved here, so just a request for row 0 can succeed.
bool PdfStream::seekRow(int32_t row) { return ok && row == 0; }

bool PdfStream::skipRows(int32_t count, int32_t rowBytes) { return ok && count == 0; }

int PdfStream::getBlock(char* buf, int n) {
  int i = 0;
  while (i < n) {
    int c = getChar();
    if (c == -1) break;
    if (buf != nullptr) buf[i] = static_cast<char>(c);
    ++i;
  }
  return i;
}

uint64_t PdfStream::imageByteCap() {
  uint64_t cap = uint64_t(256) << 20;
  KrEngineContext* ctx = KrGetContext();
  // A heap limit of 512 MiB gives 128 MiB; 1 GiB or more gives the 256 MiB ceiling, as does a
  // missing context, heap or limit.
  if (ctx != nullptr && ctx->m_pHeap != nullptr && ctx->m_pHeap->limit > 0) {
    const uint64_t quarter = uint64_t(ctx->m_pHeap->limit) / 4;
    if (quarter < cap) cap = quarter;
  }
  return cap;
}

// ---- base streams -------------------------------------------------------------------------

PdfBaseStream::PdfBaseStream(PdfObject* dictObj, int64_t lengthA) : length(lengthA) {
  if (dictObj != nullptr && !dictObj->isNone()) {
    // dict now holds the reference that the destructor releases, so the caller must not free
    // dictObj as well.
    dict = *dictObj;
  } else {
    dict.initNull();
  }
}

PdfBaseStream::~PdfBaseStream() { dict.free(); }

PdfString* PdfBaseStream::getSourceName() { return nullptr; }

// ---- filter streams -----------------------------------------------------------------------

PdfFilterStream::PdfFilterStream(PdfStream* strA) : str(strA) {}

PdfFilterStream::~PdfFilterStream() { delete str; }

void PdfFilterStream::close() { str->close(); }

// Reports the position of the stream below, not the count of bytes decoded here.
int64_t PdfFilterStream::getPos() { return str->getPos(); }

void PdfFilterStream::setPos(int64_t pos, int dir) {}

PdfBaseStream* PdfFilterStream::getBaseStream() { return str->getBaseStream(); }

PdfStream* PdfFilterStream::getUndecodedStream() { return str->getUndecodedStream(); }

PdfDict* PdfFilterStream::getDict() { return str->getDict(); }

int PdfFilterStream::getUnfilteredChar() { return str->getUnfilteredChar(); }

void PdfFilterStream::unfilteredReset() { str->unfilteredReset(); }
